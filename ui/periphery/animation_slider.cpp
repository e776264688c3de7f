// The animation slider.
#include <orva/ui/animation_slider.h>

#include <orva/ui/color_controls.h>
#include <orva/ui/control_base.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::RGB;

namespace
{
constexpr unsigned kSpriteId = 2014;
// The sprite's two areas, right and bottom outside.
const CRect kGrooveArea(0, 2, 16, 9);
// 19 x 9 pixels in the sprite; calc_track_rect gives it 19 x 10 scaled units on screen, so it is
// stretched a little.
const CRect kThumbArea(16, 1, 35, 10);
} // namespace

CORVAAnimationSlider::CORVAAnimationSlider()
    : m_limit_band(RGB(150, 150, 150)), m_limit_stripe(RGB(168, 168, 168)), m_pos_band(RGB(127, 201, 250)),
      m_pos_stripe(RGB(1, 76, 182)), m_thumb_tint(RGB(150, 221, 250)), m_background(get_iconbar_color())
{
    // The redraw styles invalidate the whole window when its size changes, which is needed because
    // the bar and thumb are placed from the client size.
    ORVARegisterWndClass(kClassName, nullptr, arrow_cursor(),
                         platform::CS_VREDRAW | platform::CS_HREDRAW | platform::CS_DBLCLKS | platform::CS_GLOBALCLASS);
}

CORVAAnimationSlider::~CORVAAnimationSlider()
{
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CORVAAnimationSlider::Create(const CRect &rect, CWnd *parent, unsigned id)
{
    if (!CreateEx(0, kClassName, L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPCHILDREN, rect,
                  parent, id))
        return false;
    // Does nothing if PreSubclassWindow has already done the setup; m_attached lets whichever
    // comes first do it.
    attach();
    return true;
}

void CORVAAnimationSlider::PreSubclassWindow()
{
    attach();
    CWnd::PreSubclassWindow();
}

// One-time setup that needs a live window, since the DPI is read from it. The margins and the
// sprite are set here, so the geometry methods give useful results only afterwards.
void CORVAAnimationSlider::attach()
{
    if (m_attached || m_hWnd == nullptr)
        return;
    m_attached = true;
    m_dpi = GetDPI(m_hWnd);
    m_left_margin = m_right_margin = scaled(12);
    reload_sprite(view_module_handle());
}

// Loads and tints the sprite and returns whether that worked. On failure the slider still works:
// draw leaves out the groove and the thumb and paints the coloured bands alone.
bool CORVAAnimationSlider::reload_sprite(HMODULE module)
{
    m_sprite = CORVAImageDraw();
    m_sprite_ok = m_sprite.LoadImageW(module, kSpriteId, L"GZ", true);
    if (m_sprite_ok)
    {
        // Grey thumb pixels take the tint's hue and saturation.
        const color_3<unsigned char> tint{platform::ui::GetRValue(m_thumb_tint), platform::ui::GetGValue(m_thumb_tint),
                                          platform::ui::GetBValue(m_thumb_tint)};
        // Only the thumb's columns are tinted, so the groove keeps its neutral grey. The tint goes
        // into the loaded pixels themselves, which is why each reload applies it again.
        m_sprite.ConvColor(tint, CRect(16, 0, 35, 11));
    }
    else
        m_sprite = CORVAImageDraw();
    return m_sprite_ok;
}

// ---- values ----

void CORVAAnimationSlider::SetMax(uint32_t maximum)
{
    // Lowering the maximum pulls the limit down with it: from 100 to 50, a limit of 80 becomes 50,
    // and raising the maximum later doesn't bring 80 back. m_pos isn't touched; pos2tracking caps
    // its fraction at 1.
    const uint32_t old_max = m_max, old_limit = m_limit;
    m_max = maximum;
    m_limit = std::min(m_limit, m_max);
    if (m_hWnd != nullptr && (old_max != m_max || old_limit != m_limit))
        Invalidate(false);
}

// Capped by the current maximum, so SetMax must come first: with a maximum of 0 each limit becomes
// 0, and SetPos is capped by the limit in turn.
void CORVAAnimationSlider::SetLimit(uint32_t limit)
{
    const uint32_t old = m_limit;
    m_limit = std::min(limit, m_max);
    if (m_hWnd != nullptr && old != m_limit)
        Invalidate(false);
}

// Repaints at once instead of waiting for the queue to run empty, so that frequent position
// changes show. The parent isn't notified, so it can call this from its own kPosChanged handler
// without a loop.
void CORVAAnimationSlider::SetPos(uint32_t position)
{
    const uint32_t old = m_pos;
    m_pos = std::min(position, m_limit);
    if (m_hWnd != nullptr && old != m_pos)
        repaint_now();
}

void CORVAAnimationSlider::repaint_now()
{
    Invalidate(false);
    UpdateWindow();
}

// ---- geometry ----

int CORVAAnimationSlider::calc_inner_width() const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    return calc_inner_width(client);
}

// The distance the thumb's centre can travel: the bar less 2 pixels at each end. A client 200 wide
// with margins of 12 gives 172. A narrow client gives a negative value.
int CORVAAnimationSlider::calc_inner_width(const CRect &r) const
{
    return r.right - m_right_margin - r.left - m_left_margin - 4;
}

CRect CORVAAnimationSlider::calc_bar_rect(const CRect &r) const
{
    const int bar = scaled(7);
    const int top = r.top + (r.Height() - bar) / 2;
    return CRect(r.left + m_left_margin, top, r.right - m_right_margin, top + bar);
}

int CORVAAnimationSlider::pos2tracking(uint32_t position) const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    return pos2tracking(position, client);
}

// Gives the x of the thumb's centre. With a maximum of 100, margins of 12 and a client 200 wide,
// position 25 gives 14 + 43 = 57. A maximum of 0 puts the thumb at the start instead of dividing
// by zero.
int CORVAAnimationSlider::pos2tracking(uint32_t position, const CRect &r) const
{
    const double fraction = m_max == 0 ? 0.0 : std::min(double(position) / m_max, 1.0);
    return m_left_margin + 2 + static_cast<int>(calc_inner_width(r) * fraction + 0.5);
}

// The inverse of pos2tracking: in the same client, x = 57 gives 25 again. An x beyond either end
// counts as that end, and the result never passes m_limit.
uint32_t CORVAAnimationSlider::tracking2pos(int x) const
{
    const int w = calc_inner_width();
    // Besides giving up on a bar too short to aim at, this keeps a zero or negative width out of
    // the clamp and the division.
    if (w <= 24)
        return 0;
    const int c = std::clamp(x - m_left_margin - 2, 0, w);
    const auto position = static_cast<uint32_t>(static_cast<double>(c) / w * m_max + 0.5);
    return std::min(position, m_limit);
}

CRect CORVAAnimationSlider::calc_track_rect(int x) const
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    return calc_track_rect(x, client);
}

CRect CORVAAnimationSlider::calc_track_rect(int x, const CRect &r) const
{
    const CRect bar = calc_bar_rect(r);
    // Half the thumb's width, scaled and rounded in one step: at 96 DPI it is 9, so a centre of 57
    // gives a thumb starting at 48.
    const int left = x - (19 * m_dpi + 48) / 192;
    const int top = bar.top - scaled(1);
    return CRect(left, top, left + scaled(19), top + scaled(10));
}

// ---- painting ----

void CORVAAnimationSlider::draw_background(CDC *dc, const CRect &rect) const
{
    // Fills the area under the slider, either by having the parent print itself or with the plain
    // background colour.
    CWnd *parent = GetParent();
    if (!m_draw_background_self && parent != nullptr)
    {
        // The parent (a toolbar) paints itself under the slider.
        CRect mine;
        GetWindowRect(&mine);
        parent->ScreenToClient(&mine);
        // The origin is moved so that the parent can draw in its own coordinates: if the slider
        // sits at x = 30 in the parent, the parent's column 30 lands in column 0 here.
        const CPoint old = dc->OffsetViewportOrg(-mine.left, -mine.top);
        parent->SendMessage(platform::WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), 6);
        dc->SetViewportOrg(old);
        return;
    }
    dc->FillSolidRect(&rect, m_background);
}

// Paints from back to front: background, groove, limit band, position band, thumb. The dc must
// have m_buffer selected, because the bands go through GDI while the sprite parts are written to
// the buffer's memory.
void CORVAAnimationSlider::draw(CDC *dc, const CRect &rect) const
{
    draw_background(dc, rect);
    // GDI may hold calls back in a batch. Without the flush the background could land on top of
    // the groove.
    platform::ui::GdiFlush();
    const CRect bar = calc_bar_rect(rect);
    const CSize size = m_buffer.size();
    // Sprite parts go straight into the buffer's memory: only where they fit whole.
    auto fits = [&](const CRect &r) {
        // A DIB's height is negative when its top row comes first, so the magnitude is compared.
        return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && r.right <= size.cx &&
               r.bottom <= std::abs(size.cy);
    };
    if (m_sprite_ok && fits(bar))
        m_sprite.DrawStretch(m_buffer, kGrooveArea, bar, 0.5f);
    // A disabled slider, or one with nothing to show, is just the groove. The test also keeps a
    // zero maximum out of the division below.
    if (!IsWindowEnabled() || m_max == 0)
        return;

    const int hb = scaled(7);
    const int g = (2 * hb) / 7;
    // The bands take the middle of the groove. With hb = 7 this gives g = 2 and b = 3, so one
    // stripe row runs between two band rows. The stripe takes the remainder of b / 3, which keeps
    // the rows above and below it equal.
    const int b = hb - 2 * g;
    const int y1 = bar.top + g;
    const int y2 = y1 + b / 3;
    const int stripe = b - 2 * (b / 3);
    const int start = m_left_margin + 2;
    const int w = calc_inner_width(rect);
    const double limit = std::min(double(m_limit) / m_max, 1.0);
    if (limit != 0)
    {
        // Rounded in the same way as pos2tracking, so both bands end at the same x when the
        // position is at the limit.
        const int width = static_cast<int>(w * limit + 0.5);
        dc->FillSolidRect(start, y1, width, b, m_limit_band);
        dc->FillSolidRect(start, y2, width, stripe, m_limit_stripe);
    }
    const int x = pos2tracking(m_pos, rect);
    dc->FillSolidRect(start, y1, x - start, b, m_pos_band);
    dc->FillSolidRect(start, y2, x - start, stripe, m_pos_stripe);
    platform::ui::GdiFlush();
    if (m_sprite_ok)
    {
        // The thumb stays inside the picture however small the client is.
        const CRect thumb = calc_track_rect(x, rect);
        if (fits(thumb))
            m_sprite.DrawStretch(m_buffer, kThumbArea, thumb, 1.0f);
    }
}

void CORVAAnimationSlider::paint()
{
    // Constructed before the early returns, because it is what validates the window; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const CSize have = m_buffer.size();
    // The buffer only grows: a smaller client reuses it, and the copy to the window takes just the
    // client's part.
    if (m_buffer.bits() == nullptr || have.cx < client.Width() || std::abs(have.cy) < client.Height())
    {
        m_buffer.DeleteObject();
        if (!m_buffer.create24(CSize(client.Width(), client.Height())))
            return;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    platform::ui::CBitmap *old = memory.SelectObject(&m_buffer);
    draw(&memory, client);
    platform::ui::GdiFlush();
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, platform::ui::SRCCOPY);
    // m_buffer outlives this device context, and a bitmap that is still selected can't be deleted
    // or selected elsewhere.
    memory.SelectObject(old);
}

// ---- input ----

void CORVAAnimationSlider::notify_poschanged(int reason)
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return;
    // Lives on the stack, so the parent may use it only while it handles the message. m_pos must
    // be set before the call, as it is copied in here.
    notify_info info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = static_cast<unsigned>(kPosChanged);
    info.reason = reason;
    info.position = m_pos;
    parent->SendMessage(platform::WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

bool CORVAAnimationSlider::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // The coordinates are signed: during a drag the pointer can be left of the client, and
    // tracking2pos then has to see a negative x.
    const CPoint point(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
    switch (message)
    {
    case platform::WM_PAINT:
        paint();
        *result = 0;
        return true;
    // Reported as erased without drawing, since draw covers the whole client; erasing first would
    // flicker.
    case platform::WM_ERASEBKGND:
        *result = 1;
        return true;
    case platform::WM_LBUTTONDOWN:
        if (!IsWindowEnabled())
        {
            *result = 0;
            return true;
        }
        // Pressing on the thumb starts a drag without moving it. Pressing elsewhere jumps there
        // once and starts no drag.
        if (calc_track_rect(pos2tracking(m_pos)).PtInRect(point))
        {
            m_tracking = true;
            // With the capture, moves and the button's release arrive even when the pointer has
            // left the slider.
            SetCapture();
        }
        else
        {
            m_pos = tracking2pos(point.x);
            // tracking2pos stops at the limit, so a click at 70 with a limit of 40 sets 40 and
            // reports kReasonLimit. A click exactly on the limit reports the same.
            notify_poschanged(m_pos < m_limit ? kReasonTrack : kReasonLimit);
            repaint_now();
        }
        break;
    case platform::WM_MOUSEMOVE:
        if (m_tracking)
        {
            m_pos = tracking2pos(point.x);
            notify_poschanged(kReasonTrack);
            repaint_now();
        }
        break;
    case platform::WM_LBUTTONUP:
        if (m_tracking)
        {
            m_tracking = false;
            platform::ui::table().release_capture();
        }
        break;
    case platform::WM_CANCELMODE:
    {
        const bool handled = CWnd::OnWndMsg(message, wparam, lparam, result);
        // The drag ends where it is: the last position stays and no further notification is sent.
        if (m_tracking)
        {
            m_tracking = false;
            platform::ui::table().release_capture();
            repaint_now();
        }
        return handled;
    }
    case platform::WM_SYSCOLORCHANGE:
    {
        const bool handled = CWnd::OnWndMsg(message, wparam, lparam, result);
        repaint_now();
        return handled;
    }
    case platform::WM_ENABLE:
        // draw leaves out the bands and the thumb on a disabled slider, so a change of state needs
        // a new picture.
        repaint_now();
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
