// The flat combo box, edit, spin buttons and static: their painting in the system colour
// record's colours and the one-to-one look link between an edit and a spin.
//
// The window system here has no non-client area: the flat edit's 1-pixel frame is painted over
// the border pixels of its client area after the edit painted itself.
#include <orva/ui/flat_controls.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
// Draws a frame one pixel wide just inside the rectangle, which is why callers shrink their
// rectangle by 1 before filling the inside.
void flat_frame(CDC &dc, const CRect &rect, COLORREF colour)
{
    platform::ui::CBrush brush(colour);
    dc.FrameRect(&rect, &brush);
}

// Selects the window's own font, or the stock GUI font if it reports none, and returns the object
// selected before. Callers select that one back when they are done, so the device context does not
// keep hold of the font.
platform::ui::CGdiObject *select_window_font(CDC &dc, const CWnd &window)
{
    auto font = reinterpret_cast<platform::ui::HGDIOBJ>(window.SendMessage(platform::WM_GETFONT));
    return font != nullptr ? dc.SelectObject(platform::ui::CGdiObject::FromHandle(font))
                           : dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
}
} // namespace

// ---- flat combo box ----

bool CORVAFlatComboBox::PreCreateWindow(CREATESTRUCTW &cs)
{
    if (!CORVACtrl_Base<CORVAFlatControl<CComboBox>>::PreCreateWindow(cs))
        return false;
    auto style = static_cast<uint32_t>(cs.style);
    // A box without owner drawing gets the fixed kind, so that DrawItem is asked to paint. It
    // needs CBS_HASSTRINGS with it, since DrawItem fetches the words with GetLBText and an
    // owner-drawn box without that style stores no text. A caller's own choice of owner drawing is
    // left as it is.
    if ((style & (platform::CBS_OWNERDRAWFIXED | platform::CBS_OWNERDRAWVARIABLE)) == 0)
        style |= platform::CBS_OWNERDRAWFIXED | platform::CBS_HASSTRINGS;
    // paint fills the whole client area; clipping the children keeps it from painting over the
    // edit field.
    style |= platform::WS_CLIPCHILDREN;
    cs.style = static_cast<int32_t>(style);
    return true;
}

// Fits the edit field to the narrow flat button and takes it over as m_edit, unless m_plain_edit
// is set. A box with no edit field has no child window, and there is nothing to do.
void CORVAFlatComboBox::OnInitOnce()
{
    CWnd *child = GetWindow(platform::GW_CHILD);
    if (child == nullptr)
        return;
    CRect client, own;
    GetClientRect(&client);
    child->GetWindowRect(&own);
    ScreenToClient(&own);
    // The button takes the last 11 pixels, and the 12 leaves one more free. In a client area 100
    // wide with the field starting at 3, the width is 85: the field ends at 88 and the button
    // starts at 89. The zero position is ignored because of SWP_NOMOVE.
    child->SetWindowPos(nullptr, 0, 0, client.Width() - own.left - 12, client.Height(),
                        platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    if (!m_plain_edit)
        m_edit.SubclassWindow(child->m_hWnd);
}

// Paints the button from the state passed in; when active, an open list gives a different fill
// from mere highlighting.
void CORVAFlatComboBox::drawButton(CDC &dc, const CRect &rect, bool active)
{
    const ORVASysConf &colours = ORVAGetSysConf();
    window_table &table = platform::ui::table();
    COLORREF fill, frame, arrow;
    if (active)
    {
        fill = m_dropped ? colours.back9 : colours.back1;
        frame = colours.selection;
        arrow = colours.highlighted_text;
    }
    else
    {
        fill = colours.face;
        frame = colours.window;
        arrow = IsWindowEnabled() ? table.sys_color(platform::COLOR_WINDOWTEXT) : colours.grey_text;
    }
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, fill);
    flat_frame(dc, rect, frame);
    // The arrow is three rows of 5, 3 and 1 pixels about the centre. For a button from 89 to 100
    // the centre is 94, so the top row covers 92 to 96 and the tip is at 94.
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    dc.FillSolidRect(cx - 2, cy - 1, 5, 1, arrow);
    dc.FillSolidRect(cx - 1, cy, 3, 1, arrow);
    dc.FillSolidRect(cx, cy + 1, 1, 1, arrow);
}

// Draws the frame, the background and the button first, then lets the default procedure ask for
// the selection field, so the text lands on top of the fresh background.
void CORVAFlatComboBox::paint()
{
    CPaintDC dc(this);
    const ORVASysConf &colours = ORVAGetSysConf();
    const bool active = m_dropped || m_state != 0;
    CRect client;
    GetClientRect(&client);
    flat_frame(dc, client, active ? colours.selection : colours.window);
    CRect inside = client;
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, colours.window);
    CRect button = client;
    button.left = std::max(client.left, client.right - 11);
    drawButton(dc, button, active);
    // The control's own painting draws nothing itself here: it asks for the selection field
    // (WM_DRAWITEM), which DrawItem paints with the clip removed.
    const int saved = dc.SaveDC();
    // With an empty clip nothing the default procedure draws itself can appear. It works on the
    // same device context, so the clip has to be undone by RestoreDC afterwards.
    dc.IntersectClipRect(0, 0, 0, 0);
    DefWindowProc(platform::WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    dc.RestoreDC(saved);
}

void CORVAFlatComboBox::DrawItem(platform::ui::DRAWITEMSTRUCT *item)
{
    CDC *dc = item != nullptr ? CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC)) : nullptr;
    if (dc == nullptr)
        return;
    window_table &table = platform::ui::table();
    const bool selected = (item->itemState & platform::ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & platform::ODS_DISABLED) != 0;
    // Selection wins over the disabled state, for the text as for the background.
    const COLORREF back = selected ? table.sys_color(platform::COLOR_HIGHLIGHT) : ORVAGetSysConf().window;
    const COLORREF text = selected   ? table.sys_color(platform::COLOR_HIGHLIGHTTEXT)
                          : disabled ? table.sys_color(platform::COLOR_GRAYTEXT)
                                     : table.sys_color(platform::COLOR_WINDOWTEXT);
    CRect opaque = item->rcItem;
    CPoint origin(item->rcItem.left + 2, item->rcItem.top);
    // The selection field is painted over the box's own area, not over the item rectangle. In a
    // client area of 100 by 20 the filled part runs from 2 to 88 across and 2 to 18 down, which
    // stays clear of the frame and of the button at 89.
    if ((item->itemState & platform::ODS_COMBOBOXEDIT) != 0)
    {
        dc->SelectClipRgn(nullptr);
        GetClientRect(&opaque);
        opaque.right -= 10;
        opaque.DeflateRect(2, 2);
        origin = CPoint(item->rcItem.left, item->rcItem.top);
    }
    CStringW words;
    // An item number of -1 means that nothing is selected; the words then stay empty, but the
    // background is still filled below.
    if (static_cast<int>(item->itemID) >= 0)
        GetLBText(static_cast<int>(item->itemID), words);
    platform::ui::CGdiObject *old_font = select_window_font(*dc, *this);
    dc->SetBkColor(back);
    dc->SetTextColor(text);
    // ETO_OPAQUE fills the rectangle and ETO_CLIPPED cuts the text to it, so one call both erases
    // the old words and keeps long ones off the button.
    dc->ExtTextOut(origin.x, origin.y, platform::ui::ETO_CLIPPED | platform::ui::ETO_OPAQUE, &opaque,
                   std::wstring_view(words.GetString(), static_cast<size_t>(words.GetLength())));
    if (old_font != nullptr)
        dc->SelectObject(old_font);
}

// Takes the item height from the parent's font, because a fixed-height box is asked for it while
// it is being created, before it has been given a font of its own. If the metrics cannot be read,
// the height passed in stays.
void CORVAFlatComboBox::measureItem(CWnd &window, platform::ui::MEASUREITEMSTRUCT *measure)
{
    if (measure == nullptr)
        return;
    CWnd *parent = window.GetParent();
    const CWnd &source = parent != nullptr ? *parent : window;
    CClientDC dc(&window);
    platform::ui::CGdiObject *old_font = select_window_font(dc, source);
    platform::ui::TEXTMETRICW metrics{};
    if (dc.GetTextMetrics(&metrics))
        measure->itemHeight = static_cast<unsigned>(metrics.tmHeight);
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}

void CORVAFlatComboBox::MeasureItem(platform::ui::MEASUREITEMSTRUCT *measure)
{
    measureItem(*this, measure);
}

bool CORVAFlatComboBox::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_COMMAND)
    {
        const unsigned code = platform::HIWORD(wparam);
        if (code == platform::CBN_DROPDOWN || code == platform::CBN_CLOSEUP)
        {
            // Remembers whether the list is open, since drawButton and the frame colour depend on
            // it, and has the box redrawn. Other notifications go on to the base class.
            m_dropped = code == platform::CBN_DROPDOWN;
            InvalidateRect(nullptr, false);
            if (result != nullptr)
                *result = 1;
            return true;
        }
    }
    return CORVACtrl_Base<CORVAFlatControl<CComboBox>>::OnChildNotify(message, wparam, lparam, result);
}

bool CORVAFlatComboBox::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::WM_PAINT)
    {
        paint();
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (message == platform::WM_CTLCOLORSTATIC)
    {
        // A read-only or disabled edit field shows the window colour, as the box does.
        const COLORREF colour = ORVAGetSysConf().window;
        // The brush is a member because its handle is returned and used after this call ends. The
        // old one is deleted first, as the object can hold one brush at a time; making it anew
        // also follows a change of the system colours.
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(colour);
        m_brush_color = colour;
        if (CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)))
            dc->SetBkColor(colour);
        if (result != nullptr)
            *result = reinterpret_cast<LRESULT>(m_brush.GetSafeHandle());
        return true;
    }
    return CORVACtrl_Base<CORVAFlatControl<CComboBox>>::OnWndMsg(message, wparam, lparam, result);
}

// ---- flat edit ----

CORVAFlatEditCtrl::~CORVAFlatEditCtrl()
{
    // Unhooks the spin by clearing its pointer directly, without calling back into an edit that is
    // going away. The check that the spin still points here leaves a newer link of the spin alone.
    if (link_valid() && m_spin != nullptr)
    {
        CORVAFlatSpinButtonCtrl *spin = m_spin;
        m_spin = kChanging;
        if (spin->m_edit == this)
            spin->m_edit = nullptr;
    }
    m_spin = nullptr;
}

// Keeps the link one to one from both sides. A side being changed holds kChanging, and link_valid
// then turns nested calls away. Moving edit A from spin S1 to S2, which edit B holds: S1 is
// cleared, B is told to let go, S2 gets A, and A stores S2 last.
void CORVAFlatEditCtrl::SetBuddySpin(CORVAFlatSpinButtonCtrl *spin)
{
    if (spin == m_spin || !link_valid())
        return;
    CORVAFlatSpinButtonCtrl *old = m_spin;
    m_spin = kChanging;
    if (old != nullptr && old->m_edit != nullptr && old->link_valid())
    {
        // The partner is normally this edit, whose own kChanging makes the nested call return at
        // once.
        CORVAFlatEditCtrl *partner = old->m_edit;
        old->m_edit = CORVAFlatSpinButtonCtrl::kChanging;
        partner->SetBuddySpin(nullptr);
        old->m_edit = nullptr;
    }
    if (spin != nullptr && spin->m_edit != this && spin->link_valid())
    {
        CORVAFlatEditCtrl *previous = spin->m_edit;
        // Marked before the previous edit is told to let go, so that its call skips this spin and
        // does not clear the link being set up.
        spin->m_edit = CORVAFlatSpinButtonCtrl::kChanging;
        if (previous != nullptr)
            previous->SetBuddySpin(nullptr);
        spin->m_edit = this;
    }
    m_spin = spin;
}

// Edit and spin light up as one: highlighting either of them activates the edit's frame, provided
// the edit is enabled.
bool CORVAFlatEditCtrl::frame_active() const
{
    const CORVAFlatSpinButtonCtrl *spin = GetBuddySpin();
    return IsWindowEnabled() && (m_state != 0 || (spin != nullptr && spin->state() != 0));
}

// An active frame has the selection colour; an idle one takes the window colour and so blends in,
// and a disabled one takes the shadow colour.
void CORVAFlatEditCtrl::frame_colours(COLORREF &frame, COLORREF &fill) const
{
    const ORVASysConf &colours = ORVAGetSysConf();
    const bool enabled = IsWindowEnabled();
    frame = frame_active() ? colours.selection : enabled ? colours.window : colours.shadow;
    fill = enabled ? colours.window : colours.face;
}

// Uses a client device context, not a paint one, so it can run outside WM_PAINT and after the edit
// has finished its own painting.
void CORVAFlatEditCtrl::paint_frame()
{
    if (m_hWnd == nullptr)
        return;
    COLORREF frame = 0, fill = 0;
    frame_colours(frame, fill);
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    flat_frame(dc, client, frame);
}

// Refreshes this edit alone. The zero position and size are ignored through the flags;
// SWP_FRAMECHANGED is what makes the window recompute its frame.
void CORVAFlatEditCtrl::OnFrameChanged()
{
    if (m_hWnd == nullptr)
        return;
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 platform::SWP_FRAMECHANGED | platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    InvalidateRect(nullptr, false);
}

// Also redraws the linked spin, whose look depends on this edit's state and on whether it is
// enabled.
void CORVAFlatEditCtrl::FrameChanged()
{
    OnFrameChanged();
    if (CORVAFlatSpinButtonCtrl *spin = GetBuddySpin(); spin != nullptr && spin->m_hWnd != nullptr)
        spin->InvalidateRect(nullptr, false);
}

// The base class keeps the state and says whether it really changed, so repeated events cause no
// redraw. Before a window exists only the state is stored.
bool CORVAFlatEditCtrl::OnStateChange(int clear, int set)
{
    const bool changed = CORVAFlatControl_Base<CORVAEditCtrl>::OnStateChange(clear, set);
    if (changed && m_hWnd != nullptr)
        FrameChanged();
    return changed;
}

bool CORVAFlatEditCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_ERASEBKGND:
        // Reporting the background as erased keeps the default erase from wiping the edit before
        // it is painted, which would flicker.
        if (result != nullptr)
            *result = 1;
        return true;
    case platform::WM_NCPAINT:
        paint_frame();
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::WM_PAINT: {
        // The default painting comes first because it covers the border pixels; a frame drawn
        // before it would be lost.
        const LRESULT answer = DefWindowProc(message, wparam, lparam);
        paint_frame();
        if (result != nullptr)
            *result = answer;
        return true;
    }
    case platform::WM_ENABLE: {
        const LRESULT answer = DefWindowProc(message, wparam, lparam);
        FrameChanged();
        if (result != nullptr)
            *result = answer;
        return true;
    }
    case platform::WM_DESTROY: {
        // The base class, or failing that the default procedure, sees the message before the link
        // is cut. The message is then reported as handled, so that it does not reach the default
        // procedure twice.
        const bool handled = CORVAFlatControl<CORVAEditCtrl>::OnWndMsg(message, wparam, lparam, result);
        if (!handled)
            DefWindowProc(message, wparam, lparam);
        if (link_valid() && m_spin != nullptr)
        {
            CORVAFlatSpinButtonCtrl *spin = m_spin;
            m_spin = kChanging;
            // The spin calls SetBuddySpin back on this edit, which returns at once because m_spin
            // holds kChanging.
            spin->SetBuddyEdit(nullptr);
        }
        m_spin = nullptr;
        return true;
    }
    default:
        return CORVAFlatControl<CORVAEditCtrl>::OnWndMsg(message, wparam, lparam, result);
    }
}

// ---- flat spin ----

CORVAFlatSpinButtonCtrl::~CORVAFlatSpinButtonCtrl()
{
    // The mirror of the edit's destructor: the edit's pointer is cleared only if it still points
    // to this spin.
    if (link_valid() && m_edit != nullptr)
    {
        CORVAFlatEditCtrl *edit = m_edit;
        m_edit = kChanging;
        if (edit->m_spin == this)
            edit->m_spin = nullptr;
    }
    m_edit = nullptr;
}

// Leaves the work on the other side to SetBuddySpin. While m_edit holds kChanging, both the old
// and the new edit skip this spin, and its own pointer is set at the end. Passing nullptr just
// cuts the link, and passing the present edit does nothing.
void CORVAFlatSpinButtonCtrl::SetBuddyEdit(CORVAFlatEditCtrl *edit)
{
    if (edit == m_edit || !link_valid())
        return;
    CORVAFlatEditCtrl *old = m_edit;
    m_edit = kChanging;
    if (old != nullptr)
        old->SetBuddySpin(nullptr);
    if (edit != nullptr)
        edit->SetBuddySpin(this);
    m_edit = edit;
}

bool CORVAFlatSpinButtonCtrl::frame_active() const
{
    const CORVAFlatEditCtrl *edit = GetBuddyEdit();
    // A disabled edit makes its spin look disabled too, even if the spin itself is enabled.
    const bool enabled = IsWindowEnabled() && (edit == nullptr || edit->IsWindowEnabled());
    return enabled && (m_state != 0 || (edit != nullptr && edit->state() != 0));
}

void CORVAFlatSpinButtonCtrl::OnFrameChanged()
{
    if (m_hWnd != nullptr)
        InvalidateRect(nullptr, false);
}

// Calls the edit's OnFrameChanged and not its FrameChanged, which would invalidate this spin a
// second time.
void CORVAFlatSpinButtonCtrl::FrameChanged()
{
    OnFrameChanged();
    if (CORVAFlatEditCtrl *edit = GetBuddyEdit())
        edit->OnFrameChanged();
}

bool CORVAFlatSpinButtonCtrl::OnStateChange(int clear, int set)
{
    const bool changed = CORVAFlatControl_Base<CSpinButtonCtrl>::OnStateChange(clear, set);
    if (changed && m_hWnd != nullptr)
        FrameChanged();
    return changed;
}

// Works inwards from the frame: the inside is cut into two halves, the pressed one is found, then
// the separator, fills and arrows are drawn. A vertical spin of 16 by 20 without an edit has its
// inside from 1 to 19 down, halves meeting at 10 and the separator on row 10.
void CORVAFlatSpinButtonCtrl::paint()
{
    CPaintDC dc(this);
    window_table &table = platform::ui::table();
    const ORVASysConf &colours = ORVAGetSysConf();
    CORVAFlatEditCtrl *edit = GetBuddyEdit();
    const bool enabled = IsWindowEnabled() && (edit == nullptr || edit->IsWindowEnabled());
    const bool active = frame_active();
    const uint32_t style = GetStyle();
    CRect rect;
    GetClientRect(&rect);
    if (edit != nullptr && IsWindowEnabled())
    {
        // The side next to the edit gives up its pixel to the edit's frame.
        if ((style & platform::UDS_ALIGNRIGHT) != 0)
            rect.left += 1;
        else if ((style & platform::UDS_ALIGNLEFT) != 0)
            rect.right -= 1;
    }
    const COLORREF frame = active ? colours.selection : enabled ? colours.window : colours.shadow;
    flat_frame(dc, rect, frame);
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    const bool horizontal = (style & platform::UDS_HORZ) != 0;
    CRect first = inside, second = inside;
    if (horizontal)
        first.right = second.left = (inside.left + inside.right) / 2;
    else
        first.bottom = second.top = (inside.top + inside.bottom) / 2;
    int pressed = -1;
    // A half counts as pressed only while the spin holds the mouse capture and the pointer is over
    // that half. The message position is in screen coordinates and must be converted first. The
    // test runs before the separator takes its pixel, so that pixel counts as part of the second
    // half.
    if (active && table.get_capture() == m_hWnd)
    {
        POINT at = table.message_pos();
        table.screen_to_client(m_hWnd, at);
        pressed = first.PtInRect(at) ? 0 : second.PtInRect(at) ? 1 : -1;
    }
    // The separator in the frame colour at the start of the second half.
    if (horizontal)
    {
        dc.FillSolidRect(second.left, second.top, 1, second.Height(), frame);
        second.left += 1;
    }
    else
    {
        dc.FillSolidRect(second.left, second.top, second.Width(), 1, frame);
        second.top += 1;
    }
    dc.FillSolidRect(&first, active ? (pressed == 0 ? colours.back9 : colours.back1) : colours.face);
    dc.FillSolidRect(&second, active ? (pressed == 1 ? colours.back9 : colours.back1) : colours.face);
    const COLORREF arrow = enabled ? colours.text : colours.grey_text;
    if (!horizontal)
    {
        const int cx = (inside.left + inside.right) / 2;
        const int up = (first.top + first.bottom) / 2;
        const int down = (second.top + second.bottom) / 2 - 1;
        // Rows of 5, 3 and 1 pixels, going up for the first arrow and down for the second. With a
        // client area of 16 by 20 the upper arrow has its base on row 6 and its tip on row 4, the
        // lower one its base on row 14 and its tip on row 16.
        for (int i = 0; i < 3; ++i)
        {
            const int width = 5 - 2 * i;
            dc.FillSolidRect(cx - 2 + i, up + 1 - i, width, 1, arrow);
            dc.FillSolidRect(cx - 2 + i, down + i, width, 1, arrow);
        }
    }
    else
    {
        const int cy = (inside.top + inside.bottom) / 2;
        const int left = (first.left + first.right) / 2 + 1;
        const int right = (second.left + second.right) / 2 - 1;
        // The same arrows turned sideways: columns of 5, 3 and 1 pixels that move left in the
        // first half and right in the second.
        for (int i = 0; i < 3; ++i)
        {
            const int height = 5 - 2 * i;
            dc.FillSolidRect(left - i, cy - 3 + i, 1, height, arrow);
            dc.FillSolidRect(right + i, cy - 3 + i, 1, height, arrow);
        }
    }
}

bool CORVAFlatSpinButtonCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_ERASEBKGND:
        if (result != nullptr)
            *result = 1;
        return true;
    case platform::WM_PAINT:
        paint();
        if (result != nullptr)
            *result = 0;
        return true;
    case platform::WM_DESTROY: {
        if (!CORVAFlatControl<CSpinButtonCtrl>::OnWndMsg(message, wparam, lparam, result))
            DefWindowProc(message, wparam, lparam);
        if (link_valid() && m_edit != nullptr)
        {
            CORVAFlatEditCtrl *edit = m_edit;
            m_edit = kChanging;
            // The edit drops its pointer and skips this spin, which is marked as changing; the
            // spin's own pointer is cleared right after.
            edit->SetBuddySpin(nullptr);
        }
        m_edit = nullptr;
        return true;
    }
    default:
        return CORVAFlatControl<CSpinButtonCtrl>::OnWndMsg(message, wparam, lparam, result);
    }
}

// ---- flat static ----

void CORVAFlatStatic::take_style(uint32_t style)
{
    // Keeps the low five bits, the static's type, because SS_OWNERDRAW takes their place in the
    // window style and DrawItem still needs the type to choose the text layout.
    m_initial_type = style & 0x1F;
}

bool CORVAFlatStatic::PreCreateWindow(CREATESTRUCTW &cs)
{
    take_style(static_cast<uint32_t>(cs.style));
    // Only the type bits are replaced, after take_style has read them; flags such as SS_NOPREFIX
    // stay in the style, where DrawItem looks them up.
    cs.style = static_cast<int32_t>((static_cast<uint32_t>(cs.style) & ~platform::SS_TYPEMASK) | platform::SS_OWNERDRAW);
    return CStatic::PreCreateWindow(cs);
}

void CORVAFlatStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    const uint32_t style = GetStyle();
    // A window that already exists did not go through PreCreateWindow, so its type is read from
    // the live style, again before that style is overwritten.
    take_style(style);
    platform::ui::table().set_style(m_hWnd, (style & ~platform::SS_TYPEMASK) | platform::SS_OWNERDRAW);
}

void CORVAFlatStatic::DrawItem(platform::ui::DRAWITEMSTRUCT *item)
{
    CDC *dc = item != nullptr ? CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC)) : nullptr;
    if (dc == nullptr)
        return;
    using namespace platform::ui;
    UINT format = 0;
    // Rebuilds the layout from the remembered type: the left, centred and right types wrap at
    // words, the no-wrap type expands tabs, and other types get a single line.
    switch (m_initial_type)
    {
    case platform::SS_LEFT:
        format = DT_WORDBREAK;
        break;
    case platform::SS_CENTER:
        format = DT_WORDBREAK | DT_CENTER;
        break;
    case platform::SS_RIGHT:
        format = DT_WORDBREAK | DT_RIGHT;
        break;
    case platform::SS_LEFTNOWORDWRAP:
        format = DT_EXPANDTABS;
        break;
    default:
        format = DT_SINGLELINE;
        break;
    }
    const uint32_t style = GetStyle();
    if ((style & platform::SS_NOPREFIX) != 0)
        format |= DT_NOPREFIX;
    if ((style & platform::SS_EDITCONTROL) != 0)
        format |= DT_EDITCONTROL;
    // The ellipsis kinds share one group of style bits, so they are compared as a value under the
    // mask and not tested bit by bit.
    switch (style & platform::SS_ELLIPSISMASK)
    {
    case platform::SS_ENDELLIPSIS:
        format |= DT_END_ELLIPSIS;
        break;
    case platform::SS_PATHELLIPSIS:
        format |= DT_PATH_ELLIPSIS;
        break;
    case platform::SS_WORDELLIPSIS:
        format |= DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    const ORVASysConf &colours = ORVAGetSysConf();
    CRect rect = item->rcItem;
    // The text is drawn with a transparent background, so the old words have to be covered first,
    // or a changed text would show on top of them.
    dc->FillSolidRect(&rect, colours.face);
    CStringW words;
    GetWindowText(words);
    CGdiObject *old_font = select_window_font(*dc, *this);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(IsWindowEnabled() ? colours.text : colours.grey_text);
    dc->DrawText(std::wstring_view(words.GetString(), static_cast<size_t>(words.GetLength())), &rect, format);
    if (old_font != nullptr)
        dc->SelectObject(old_font);
}
} // namespace ORVA
