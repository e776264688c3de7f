// The about box: credit entries from blocks of text, their layout, the panel blended onto the
// splash picture, and scrolling by the bar, the keys and the wheel.
#include <orva/ui/about_box.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/winapp.h>

#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>

namespace ORVA
{
namespace
{
using platform::ui::RGB;

constexpr platform::ui::COLORREF kSeparatorColour = RGB(192, 192, 192);

// The one source for the bar's width: OnInitDialog places the bar and wraps the credits with it,
// and paint clips with it. If these differed, text would run under the bar or wrap too early.
int about_scroll_width()
{
    return shell_draw::system_metric(platform::SM_CXVSCROLL);
}

// Halves each channel on its own, so no bit slides into the neighbouring channel; the division
// rounds down, so 255 becomes 127.
platform::ui::COLORREF half_intensity(platform::ui::COLORREF c)
{
    return RGB(platform::ui::GetRValue(c) / 2, platform::ui::GetGValue(c) / 2, platform::ui::GetBValue(c) / 2);
}
} // namespace

CORVAAboutBox::CORVAAboutBox(CWnd *parent) : CORVADialog(IDD_ABOUT_BOX, parent, false) {}

CORVAAboutBox::~CORVAAboutBox() = default;

intptr_t CORVAAboutBox::DoModal()
{
    return DoModalWithViewResources();
}

// Turns one block of text into entries, one per line. The first line opens the block and is stored
// even when empty; later empty lines only widen the gap before the next text. The rectangles stay
// empty until layout_credits runs in OnInitDialog, so blocks must be added before the dialog
// opens.
void CORVAAboutBox::add_credit(const CStringW &text, bool indented)
{
    // Byte order marks and carriage returns go first, so that a line holding nothing but "\r"
    // counts as empty below.
    std::wstring clean;
    clean.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != L'\xFEFF' && text[i] != L'\r')
            clean.push_back(text[i]);
    const unsigned indent = indented ? kIndent : 0;
    bool first = true, after_empty = false;
    size_t start = 0;
    for (;;)
    {
        const size_t end = clean.find(L'\n', start);
        const std::wstring line = clean.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (first)
        {
            // The opening line of an unindented block carries both gap flags. layout_credits tests
            // the separator first, so 14 pixels win over 8.
            m_credits.push_back({CStringW(line.c_str()), CRect(), indented ? kIndent : kGap8 | kGap14Separator});
            first = false;
        }
        else if (line.empty())
            after_empty = true;
        else
        {
            // A run of empty lines counts once: "A\n\n\nB" gives A and then B with kGap8. Empty
            // lines at the end of the block leave no trace.
            m_credits.push_back({CStringW(line.c_str()), CRect(), indent | (after_empty ? kGap8 : 0u)});
            after_empty = false;
        }
        // This must come before the step to the next line: npos + 1 wraps to 0, and the loop would
        // start again from the first line.
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
}

int CORVAAboutBox::line_step() const
{
    return uiConfig().ui_metrics().tmHeight;
}

// Without a bar the position is 0, so paint still shows the credits from the top.
int CORVAAboutBox::scroll_pos() const
{
    return m_scroll.m_hWnd != nullptr ? m_scroll.GetScrollPos() : 0;
}

// The panel's place in client coordinates, used both to hit-test the wheel and to invalidate after
// scrolling.
CRect CORVAAboutBox::panel_area() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(kPanelLeft, kPanelTop, client.Width() - 32, client.Height() - 80);
}

void CORVAAboutBox::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_SCROLL, m_scroll);
}

bool CORVAAboutBox::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // The client area is the picture's size, centred where the main window is.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Window size less client size is what the frame and caption take. A window 300 wide with a
    // client of 284 needs 16 pixels on top of kWidth.
    const int width = kWidth + window.Width() - client.Width();
    const int height = kHeight + window.Height() - client.Height();
    RECT work{0, 0, 0, 0};
    CWnd *main = AfxGetMainWnd();
    if (!(main != nullptr && main->m_hWnd != nullptr && GetWorkArea(main->m_hWnd, work)))
        GetWorkArea(m_hWnd, work);
    SetWindowPos(nullptr, work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2,
                 width, height, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);

    m_splash.Create(m_hWnd, CSize(kWidth, kHeight));
    // The panel is created after the splash because WM_ERASEBKGND takes the panel's bits as the
    // sign that paint may run, and paint needs both.
    m_panel.create(CSize(kWidth - 64, kHeight - 208));

    const int bar = about_scroll_width();
    if (CWnd *close = GetDlgItem(platform::IDOK))
        close->SetWindowPos(nullptr, 32, 320, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    // The right edge stays at 447 whatever the system's bar width is; a wider bar grows to the
    // left.
    if (m_scroll.m_hWnd != nullptr)
        m_scroll.SetWindowPos(nullptr, 447 - bar, 129, bar, 150, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);

    // Must run before the scroll range is set, since it computes m_total_height. The area is in
    // the panel's own coordinates, not the client's.
    layout_credits(CRect(4, 4, 408 - bar, 144));
    if (m_scroll.m_hWnd != nullptr)
    {
        platform::ui::SCROLLINFO info;
        info.fMask = platform::SIF_RANGE | platform::SIF_PAGE | platform::SIF_POS;
        info.nMin = 0;
        info.nMax = m_total_height;
        // The page is the height of the text area, 4 to 144. Windows stops the thumb at nMax -
        // nPage + 1, so credits 500 high scroll to 361 at most.
        info.nPage = 140;
        info.nPos = 0;
        m_scroll.SetScrollInfo(&info, true);
    }
    return true;
}

// Stacks the entries downwards in unscrolled panel coordinates. It measures with the same font and
// wrapping flags as paint draws with; a change to one of them alone would make lines overlap or be
// cut off.
void CORVAAboutBox::layout_credits(const CRect &area)
{
    m_layout = area;
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont *old = dc.SelectObject(&uiConfig().ui_font());
    int top = area.top;
    for (credit_entry &entry : m_credits)
    {
        // No gap goes before the first entry. If an entry ends at 20, a separator entry after it
        // starts at 34, and paint draws its line at 30.
        if (top != area.top)
            top += (entry.flags & kGap14Separator) != 0 ? 14 : (entry.flags & kGap8) != 0 ? 8 : 4;
        // The rectangle starts with no height; DT_CALCRECT draws nothing and moves the bottom down
        // to fit the wrapped text.
        entry.rect = CRect(area.left + ((entry.flags & kIndent) != 0 ? 12 : 0), top, area.right, top);
        dc.DrawText(std::wstring_view(entry.text.GetString()), &entry.rect,
                    platform::ui::DT_CALCRECT | platform::ui::DT_WORDBREAK | platform::ui::DT_NOPREFIX);
        top = entry.rect.bottom;
    }
    m_total_height = m_credits.empty() ? 0 : m_credits.back().rect.bottom;
    dc.SelectObject(old);
}

// Composes the whole picture off screen and copies it to the window in one step, so scrolling
// doesn't flicker. It reads the scroll position anew each time, so a scroll needs no more than a
// new position and an invalidation.
void CORVAAboutBox::paint(platform::ui::CDC &dc)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const platform::ui::COLORREF selection = ORVAGetSysConf().selection;

    // The panel: half-intensity selection colour framed in the full one, the credits over it.
    const CRect panel(0, 0, w - 64, h - 208);
    m_panel.FillSolidRect(&panel, half_intensity(selection));
    m_panel.Draw3dRect(&panel, selection, selection);
    // With a 480 x 360 client and a bar 17 wide this is (4, 4, 391, 144), the same area the
    // credits were laid out in.
    const CRect clip(4, 4, w - 64 - about_scroll_width() - 8, h - 216);
    const int position = scroll_pos();
    CFont *old = m_panel.SelectObject(&uiConfig().ui_font());
    m_panel.SetTextColor(RGB(255, 255, 255));
    m_panel.SetBkMode(platform::ui::TRANSPARENT);
    m_panel.IntersectClipRect(&clip);
    for (const credit_entry &entry : m_credits)
    {
        // A copy is shifted, so the stored rectangle stays unscrolled for the next paint.
        CRect at = entry.rect;
        at.OffsetRect(0, -position);
        if (at.bottom <= clip.top || at.top >= clip.bottom)
            continue;
        // The test for the first entry uses the unscrolled top, because at.top changes with the
        // scroll position.
        if ((entry.flags & kGap14Separator) != 0 && entry.rect.top != m_layout.top)
            m_panel.FillSolidRect(m_layout.left, at.top - 4, m_layout.Width(), 1, kSeparatorColour);
        m_panel.DrawText(std::wstring_view(entry.text.GetString()), &at,
                         platform::ui::DT_WORDBREAK | platform::ui::DT_NOPREFIX);
    }
    // The panel's device context lives on between paints and IntersectClipRect can only shrink a
    // region, so the clip is removed here.
    m_panel.SelectClipRgn(nullptr);
    m_panel.SelectObject(old);
    // Set after all drawing, because GDI's fills and text don't keep an alpha channel.
    m_panel.fill_alpha(kPanelAlpha);

    // Onto the splash picture with the panel's own alpha.
    CORVAAlphaDC &work = m_splash.frame();
    // The background is copied afresh each time; blending over the last result would make the
    // panel denser with each paint.
    work.BitBlt(0, 0, kWidth, kHeight, &m_splash.background(), 0, 0, platform::ui::SRCCOPY);
    platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 255, platform::ui::AC_SRC_ALPHA};
    work.AlphaBlend(kPanelLeft, kPanelTop, panel.Width(), panel.Height(), &m_panel, 0, 0, panel.Width(),
                    panel.Height(), blend);
    dc.BitBlt(0, 0, w, h, &work, 0, 0, platform::ui::SRCCOPY);
    platform::ui::GdiFlush();
    // The close button's patterned background needs visual styles, which are not here.
}

// Moves the bar and has the panel redrawn. The new position isn't bounded here; that is left to
// the bar, and paint reads back what the bar accepted.
void CORVAAboutBox::on_vscroll(unsigned code, int track)
{
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    m_scroll.GetScrollInfo(&info);
    int position = info.nPos;
    switch (code)
    {
    case platform::SB_LINEUP:
        position -= line_step();
        break;
    case platform::SB_LINEDOWN:
        position += line_step();
        break;
    case platform::SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case platform::SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case platform::SB_THUMBTRACK:
        position = track;
        break;
    // Other codes, such as the end of a scroll, change nothing and cause no redraw.
    default:
        return;
    }
    m_scroll.SetScrollPos(position, true);
    const CRect area = panel_area();
    // The erase flag must be true, since all drawing happens in WM_ERASEBKGND.
    InvalidateRect(&area, true);
}

// Takes the wheel only over the panel. Each message moves three lines by the sign of delta, so 240
// scrolls no further than 120.
bool CORVAAboutBox::on_mouse_wheel(short delta, const CPoint &screen)
{
    CPoint at = screen;
    ScreenToClient(&at);
    if (delta == 0 || !panel_area().PtInRect(at))
        return false;
    for (int i = 0; i < 3; ++i)
        on_vscroll(delta > 0 ? platform::SB_LINEUP : platform::SB_LINEDOWN, 0);
    return true;
}

bool CORVAAboutBox::PreTranslateMessage(MSG *message)
{
    if (message != nullptr && message->message == platform::WM_KEYDOWN && m_scroll.m_hWnd != nullptr)
    {
        const WPARAM key = message->wParam;
        const bool scrolling_key = key == platform::VK_PRIOR || key == platform::VK_NEXT || key == platform::VK_UP ||
                                   key == platform::VK_DOWN;
        CWnd *focus = CWnd::GetFocus();
        if (scrolling_key && (focus == nullptr || focus->m_hWnd != m_scroll.m_hWnd))
        {
            // The bar gets the focus and a posted copy of the key, and the original is swallowed.
            // When the copy comes through here the bar has the focus, so it goes on to the base
            // class and isn't posted again.
            m_scroll.SetFocus();
            m_scroll.PostMessage(message->message, message->wParam, message->lParam);
            return true;
        }
    }
    return CORVADialog::PreTranslateMessage(message);
}

bool CORVAAboutBox::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_ERASEBKGND: {
        platform::ui::CDC *dc = platform::ui::CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
        if (dc != nullptr && m_panel.bits() != nullptr)
            paint(*dc);
        if (result != nullptr)
            *result = 1;
        return true;
    }
    case platform::WM_PAINT: {
        // Beginning the paint erases the background, where everything is drawn.
        CPaintDC dc(this);
        if (result != nullptr)
            *result = 0;
        return true;
    }
    case platform::WM_VSCROLL:
        if (m_scroll.m_hWnd != nullptr && reinterpret_cast<HWND>(lparam) == m_scroll.m_hWnd)
        {
            // The high word is the thumb position as a signed 16-bit value, so tracking reaches
            // 32767 at most.
            on_vscroll(platform::LOWORD(static_cast<uintptr_t>(wparam)),
                       static_cast<short>(platform::HIWORD(static_cast<uintptr_t>(wparam))));
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    case platform::WM_MOUSEWHEEL: {
        const short delta = static_cast<short>(platform::HIWORD(static_cast<uintptr_t>(wparam)));
        const CPoint screen(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam));
        const bool handled = on_mouse_wheel(delta, screen);
        if (result != nullptr)
            *result = handled ? 1 : 0;
        // Wheel messages end here even when the pointer is outside the panel; the result then is
        // 0.
        return true;
    }
    default:
        break;
    }
    return CORVADialog::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
