// Buttons: the default-refusing push button and its repeating form, the owner-drawn base with
// its own pressed and checked states and radio groups, the gradient colour button with tinted
// images, the icon button and the group box.
#include <orva/ui/buttons.h>
#include <orva/ui/control_base.h>
#include <orva/ui/window_dc.h>

#include <orva/color_conversion.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <algorithm>

#include <orva/ui/control_helpers.h>

namespace ORVA
{
using platform::ui::window_table;

namespace
{
// The plain and auto variants fold into one kind, since this class does the toggling itself. Every
// other type, such as a three-state box, counts as a push button.
unsigned char button_kind_of(uint32_t style) noexcept
{
    switch (style & platform::BS_TYPEMASK)
    {
    case platform::BS_CHECKBOX:
    case platform::BS_AUTOCHECKBOX:
        return CORVAOwnerDrawButton::kind_check;
    case platform::BS_RADIOBUTTON:
    case platform::BS_AUTORADIOBUTTON:
        return CORVAOwnerDrawButton::kind_radio;
    default:
        return CORVAOwnerDrawButton::kind_push;
    }
}

// Per channel (a x wa + b x wb) / (wa + wb) in integers.
COLORREF button_mix(COLORREF a, int wa, COLORREF b, int wb) noexcept
{
    using platform::ui::GetBValue;
    using platform::ui::GetGValue;
    using platform::ui::GetRValue;
    // The weights must not add up to 0, as the sum is the divisor. A channel of 200 with weight 1
    // and 100 with weight 2 gives 400 / 3 = 133.
    const int total = wa + wb;
    return platform::ui::RGB((GetRValue(a) * wa + GetRValue(b) * wb) / total,
                             (GetGValue(a) * wa + GetGValue(b) * wb) / total,
                             (GetBValue(a) * wa + GetBValue(b) * wb) / total);
}

// Per channel c x num / den.
COLORREF button_scale(COLORREF c, int num, int den) noexcept
{
    // Multiplying first keeps the fraction alive in integers: 200 x 5 / 6 is 166, while 5 / 6
    // worked out first would be 0.
    return platform::ui::RGB(platform::ui::GetRValue(c) * num / den, platform::ui::GetGValue(c) * num / den,
                             platform::ui::GetBValue(c) * num / den);
}
} // namespace

// ---- CORVAButton ----

bool CORVAButton::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // The style record can still be written while WM_STYLECHANGING is handled, so the type is put
    // back before the new style takes effect and before the base sees the message.
    if (message == platform::WM_STYLECHANGING && static_cast<int>(wparam) == platform::GWL_STYLE && lparam != 0 &&
        m_prevent_default)
    {
        auto *change = reinterpret_cast<platform::ui::STYLESTRUCT *>(lparam);
        // The dialog manager's default-button look is refused: the old type stays.
        if ((change->styleNew & 0xF) == platform::BS_DEFPUSHBUTTON)
            change->styleNew = (change->styleNew & ~0xFu) | (change->styleOld & 0xF);
    }
    return CButton::OnWndMsg(message, wparam, lparam, result);
}

// ---- CORVAOwnerDrawButton ----

void CORVAOwnerDrawButton::setup_style(uint32_t style) noexcept
{
    m_kind = button_kind_of(style);
}

bool CORVAOwnerDrawButton::PreCreateWindow(CREATESTRUCTW &cs)
{
    // The kind has to be read before the type bits give way to BS_OWNERDRAW; read afterwards, a
    // check or radio button would come out as a push button.
    setup_style(static_cast<uint32_t>(cs.style));
    uint32_t style = static_cast<uint32_t>(cs.style) & ~0x4u;
    style = (style & ~platform::BS_TYPEMASK) | platform::BS_OWNERDRAW;
    cs.style = static_cast<int32_t>(style);
    return CButton::PreCreateWindow(cs);
}

void CORVAOwnerDrawButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    const uint32_t style = GetStyle();
    setup_style(style);
    // The mark is asked for while the original type bits are still in the window style, because
    // the next step overwrites them. From then on m_checked holds the mark.
    if (m_kind != kind_push)
        m_checked = SendMessage(platform::BM_GETCHECK) == platform::BST_CHECKED;
    if (window_table *table = control_helpers::table())
        table->set_style(m_hWnd, (style & ~platform::BS_TYPEMASK) | platform::BS_OWNERDRAW);
}

// The high word of the WM_COMMAND is 0, which is the code of a plain click; the mask keeps a
// negative id from spilling into it. The message is posted, so on_button_up finishes its own work
// before the parent acts on the click.
void CORVAOwnerDrawButton::button_click()
{
    if (CWnd *parent = GetParent())
        parent->PostMessage(platform::WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF), 0);
}

// Presses the button from code. The point is not looked at on the way down, but the capture rule
// of a real press still applies.
void CORVAOwnerDrawButton::button_down()
{
    on_button_down(0, CPoint(0, 0));
}

// Completes a press from code. The client's top left corner lies inside any non-empty button, so
// this counts as a click, provided the button holds the capture.
void CORVAOwnerDrawButton::button_up()
{
    on_button_up(CPoint(0, 0));
}

void CORVAOwnerDrawButton::notify_pressed(int pressed)
{
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return;
    // The record lives on this stack frame. It is sent and not posted, so it stays valid while the
    // parent reads it, and the parent must not keep the pointer.
    NMORVAOWNERDRAWBUTTON record;
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<unsigned>(kPressedNotification);
    record.pressed = pressed;
    parent->SendMessage(platform::WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void CORVAOwnerDrawButton::on_button_down(unsigned, CPoint)
{
    // A capture held by any window, this one included, makes the press a no-op, so a second press
    // during a running one neither notifies the parent again nor restarts the tracking.
    window_table *table = control_helpers::table();
    if (table == nullptr || table->get_capture() != nullptr)
        return;
    SetCapture();
    m_item_state |= platform::ODS_SELECTED;
    m_tracking = true;
    notify_pressed(1);
    Invalidate(false);
}

// The change goes through BM_SETCHECK and not straight into m_checked, so that unchecking the rest
// of a radio group and the redraw happen in one place, in OnWndMsg. A radio button can be set here
// but not cleared, and a push button ignores the call.
void CORVAOwnerDrawButton::toggle_by_user()
{
    if (m_kind == kind_check)
        SendMessage(platform::BM_SETCHECK, m_checked ? platform::BST_UNCHECKED : platform::BST_CHECKED);
    else if (m_kind == kind_radio)
        SendMessage(platform::BM_SETCHECK, platform::BST_CHECKED);
}

void CORVAOwnerDrawButton::on_button_up(CPoint point)
{
    // A release counts when this button still owns the capture. One that follows a cancelled press
    // or a lost focus finds no capture and does nothing.
    window_table *table = control_helpers::table();
    if (table == nullptr || table->get_capture() != m_hWnd)
        return;
    table->release_capture();
    // The mark changes before button_click posts its command, so a parent that asks for the state
    // on the click gets the new one. m_tracking is tested here and therefore cleared further down.
    if (m_kind != kind_push && m_tracking)
    {
        POINT screen = point;
        table->client_to_screen(m_hWnd, screen);
        // The toggle wants this button to be the window found at the screen point, whereas the
        // click below tests the client rectangle. That rectangle excludes its right and bottom
        // edges: in a button 20 wide, x = 19 is a click and x = 20 is not.
        if (table->window_from_point(screen) == m_hWnd)
            toggle_by_user();
    }
    m_item_state &= ~platform::ODS_SELECTED;
    m_tracking = false;
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        button_click();
    notify_pressed(0);
    Invalidate(false);
}

// The base gets each message first, and what it takes never reaches the switch. Cases that break
// out store their answer in result; the default case returns false and leaves result alone, so the
// message counts as not handled.
bool CORVAOwnerDrawButton::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (CButton::OnWndMsg(message, wparam, lparam, result))
        return true;
    window_table *table = control_helpers::table();
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_PAINT: {
        CPaintDC dc(this);
        // Painting reuses the owner-draw entry point with a record made up here. Just the state,
        // the device context and the rectangle are filled in; the other fields are zero, so a
        // DrawItem override must not depend on them.
        DRAWITEMSTRUCT item{};
        item.itemState = m_item_state;
        item.hDC = dc.GetSafeHdc();
        CRect client;
        GetClientRect(&client);
        item.rcItem = client;
        DrawItem(&item);
        break;
    }
    case platform::WM_ERASEBKGND:
        // Reports the background as erased without drawing anything, which avoids a flash before
        // DrawItem paints the face.
        answer = 1;
        break;
    case platform::WM_MOUSEACTIVATE:
        // The click is still delivered, but it does not activate the window.
        answer = platform::MA_NOACTIVATE;
        break;
    // The second press of a quick pair arrives as a double-click message. Treating it as an
    // ordinary press keeps fast clicking from losing every other click.
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
        on_button_down(static_cast<unsigned>(wparam), control_helpers::message_point(lparam));
        break;
    case platform::WM_MOUSEMOVE:
        // Dragging off the button lifts its pressed look and dragging back restores it, while
        // m_tracking stays set and the parent hears nothing. The state is compared first, so moves
        // that change nothing cause no redraw.
        if (m_tracking && table != nullptr && table->get_capture() == m_hWnd)
        {
            CRect client;
            GetClientRect(&client);
            const unsigned before = m_item_state;
            if (client.PtInRect(control_helpers::message_point(lparam)))
                m_item_state |= platform::ODS_SELECTED;
            else
                m_item_state &= ~platform::ODS_SELECTED;
            if (m_item_state != before)
                Invalidate(false);
        }
        break;
    case platform::WM_LBUTTONUP:
        on_button_up(control_helpers::message_point(lparam));
        break;
    case platform::WM_CANCELMODE:
        // A cancelled press ends without button_click and without a toggle. The capture is given
        // up first, so a later release is ignored by on_button_up.
        if (table != nullptr && table->get_capture() == m_hWnd)
            table->release_capture();
        m_item_state &= ~platform::ODS_SELECTED;
        m_tracking = false;
        if (IsWindowEnabled())
            notify_pressed(0);
        Invalidate(false);
        answer = Default();
        break;
    case platform::WM_SETFOCUS:
        answer = Default();
        Invalidate(false);
        break;
    case platform::WM_KILLFOCUS:
        if (table != nullptr && table->get_capture() == m_hWnd)
            table->release_capture();
        m_tracking = false;
        answer = Default();
        break;
    case platform::WM_KEYDOWN:
        // The key press itself toggles a check button or sets a radio button; a push button is
        // left as it is.
        if (wparam == static_cast<WPARAM>(platform::VK_SPACE))
            toggle_by_user();
        answer = Default();
        break;
    case platform::BM_SETCHECK: {
        // Any non-zero value counts as checked, so there is no third state.
        const bool checked = wparam != 0;
        if (checked && m_kind == kind_radio)
        {
            // The other radio buttons of the group, whatever their class, are unchecked.
            CWnd *parent = GetParent();
            // The walk goes round the group until it is back at this button. With A, B and C in a
            // group and B being set, C and then A are told to uncheck, and reaching B ends the
            // loop.
            CWnd *other = parent != nullptr ? GetNextDlgGroupItem(parent, this) : nullptr;
            while (other != nullptr && other->m_hWnd != m_hWnd)
            {
                // Both bits must be present, as DLGC_BUTTON alone also fits buttons of other
                // kinds. The WM_GETDLGCODE case below returns both for a radio button, which is
                // how members of this class are found. An uncheck message does not walk the group
                // itself, so the buttons cannot set each other off in a circle.
                const LRESULT code = other->SendMessage(platform::WM_GETDLGCODE);
                if ((code & (platform::DLGC_BUTTON | platform::DLGC_RADIOBUTTON)) ==
                    (platform::DLGC_BUTTON | platform::DLGC_RADIOBUTTON))
                    other->PostMessage(platform::BM_SETCHECK, platform::BST_UNCHECKED);
                other = GetNextDlgGroupItem(parent, other);
            }
        }
        // The group is walked even if this button was already checked, but a redraw is spent on a
        // real change alone.
        if (checked != m_checked)
        {
            m_checked = checked;
            Invalidate(false);
        }
        break;
    }
    case platform::BM_GETCHECK:
        answer = m_checked ? 1 : 0;
        break;
    case platform::WM_GETDLGCODE:
        answer = m_kind == kind_radio ? (platform::DLGC_BUTTON | platform::DLGC_RADIOBUTTON) : Default();
        break;
    default:
        return false;
    }
    if (result != nullptr)
        *result = answer;
    return true;
}

// ---- CORVARepeatableButton ----

void CORVARepeatableButton::post_repeat()
{
    // The repeat code in the high word lets the parent tell a repeat from a plain click, and the
    // window handle goes along in lparam. Posting keeps the timer handler from waiting on the
    // parent's work.
    if (CWnd *parent = GetParent())
        parent->PostMessage(platform::WM_COMMAND,
                            platform::MAKEWPARAM(static_cast<uint16_t>(GetDlgCtrlID()), kRepeatCode),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

bool CORVARepeatableButton::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == platform::BM_SETSTATE)
    {
        const bool held = wparam != 0;
        // The same state sent twice is ignored here, so it neither restarts the delay nor posts
        // another command. The base still gets the message below and shows the state.
        if (held != m_held)
        {
            m_held = held;
            if (held)
            {
                // Counted from the press, so the click at the release can still tell how many
                // repeats came before it.
                m_repeat_count = 0;
                // The first command goes out at the press, the next after 300 ms and the rest
                // every 30 ms. Held for 400 ms, the button posts at about 0, 300, 330, 360 and 390
                // ms: five commands, with m_repeat_count at 4, since the one at the press is not
                // counted.
                SetTimer(kRepeatTimer, 300);
                post_repeat();
            }
            else
                KillTimer(kRepeatTimer);
        }
        return CORVAButton::OnWndMsg(message, wparam, lparam, result);
    }
    if (message == platform::WM_TIMER && wparam == kRepeatTimer)
    {
        ++m_repeat_count;
        // The timer is set anew to replace the long first delay with the short period.
        KillTimer(kRepeatTimer);
        post_repeat();
        SetTimer(kRepeatTimer, 30);
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAButton::OnWndMsg(message, wparam, lparam, result);
}

// ---- CORVAColorButtonEx ----

void CORVAColorButtonEx::invalidate_if_window()
{
    // Colours may be set before the window exists; they are then simply stored and used by the
    // first paint.
    if (m_hWnd != nullptr)
        Invalidate(false);
}

void CORVAColorButtonEx::set_text_color(COLORREF colour)
{
    m_text_color = colour;
    invalidate_if_window();
}

void CORVAColorButtonEx::set_back_color(COLORREF colour1, COLORREF colour2)
{
    m_back_color1 = colour1;
    m_back_color2 = colour2;
    invalidate_if_window();
}

void CORVAColorButtonEx::set_image_color(COLORREF colour)
{
    m_image_color = colour;
    invalidate_if_window();
}

void CORVAColorButtonEx::set_checked_color(COLORREF text, COLORREF colour1, COLORREF colour2)
{
    m_checked_text_color = text;
    m_checked_back_color1 = colour1;
    m_checked_back_color2 = colour2;
    invalidate_if_window();
}

void CORVAColorButtonEx::set_frame_color(COLORREF colour)
{
    m_frame_color = colour;
    invalidate_if_window();
}

void CORVAColorButtonEx::set_image(image_buffer *image, const CPoint &origin, const CSize &size) noexcept
{
    // Just the pointer is kept, and DrawItem reads through it at every paint, so the buffer must
    // stay alive while it is set here. Unlike the colour setters this requests no redraw.
    m_image = image;
    m_image_origin = origin;
    m_image_size = size;
}

// Paints in layers: gradient, frame, focus rectangle, then either the tinted image or the caption.
// A button whose image has been drawn returns before the caption is reached.
void CORVAColorButtonEx::DrawItem(DRAWITEMSTRUCT *item)
{
    window_table *table = control_helpers::table();
    if (item == nullptr || table == nullptr || GetParent() == nullptr)
        return;
    const CRect rect(item->rcItem);
    const int width = rect.Width(), height = rect.Height();
    if (width <= 0 || height <= 0)
        return;
    CDC *window_dc = CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC));
    CClientDC client_dc(this);
    CDC *target_dc = window_dc != nullptr ? window_dc : &client_dc;

    // With an image everything is drawn into a 24-bit section first, where the image is blended.
    const bool with_image = m_image != nullptr && !m_image->empty();
    CORVADIBSection section;
    CDC memory;
    CDC *dc = target_dc;
    platform::ui::CBitmap *old_bitmap = nullptr;
    // If the section or the memory context cannot be made, dc stays the target and the button is
    // drawn directly, with its caption in place of the image.
    if (with_image && section.create24(CSize(width, height)) && memory.CreateCompatibleDC(target_dc))
    {
        old_bitmap = memory.SelectObject(&section);
        dc = &memory;
        // Shifts the memory context so that the button's own coordinates work in it: with
        // rect.left at 5, x = 5 lands on column 0 of the section. The final copy uses the same
        // coordinates on both sides for this reason.
        dc->SetWindowOrg(rect.left, rect.top);
    }

    const bool checked = m_checked;
    const COLORREF c1 = checked ? m_checked_back_color1 : m_back_color1;
    const COLORREF c2 = checked ? m_checked_back_color2 : m_back_color2;
    // With a channel of 240 in c1 and 120 in c2, top becomes (120 + 480) / 3 = 200 and lower (240
    // + 480) / 5 = 144.
    COLORREF top = button_mix(c2, 1, c1, 2);
    COLORREF lower = button_mix(c1, 1, c2, 4);
    COLORREF middle = m_back_color2;
    COLORREF bottom = m_back_color1;
    COLORREF text = checked ? m_checked_text_color : m_text_color;
    COLORREF image_colour = m_image_color;
    int offset = 0;
    // Being disabled wins over being pressed, so a disabled button gets neither the highlight nor
    // the shift by one pixel.
    if (!IsWindowEnabled())
    {
        const COLORREF grey = table->sys_color(platform::COLOR_GRAYTEXT);
        text = button_scale(button_mix(grey, 1, text, 1), 1, 2);
        image_colour = button_scale(button_mix(grey, 1, image_colour, 1), 1, 2);
        // Taken before middle is halved: a middle of 200 gives lower 50 and then middle 100. In
        // the other order lower would be 25.
        lower = button_scale(middle, 1, 4);
        middle = button_scale(middle, 1, 2);
    }
    else if ((item->itemState & platform::ODS_SELECTED) != 0)
    {
        const COLORREF h = table->sys_color(platform::COLOR_HIGHLIGHT);
        // The order counts, because lower and bottom are mixed from the top and middle changed
        // just before. With a highlight channel of 0 and a top of 200, top becomes 100 and lower
        // 50.
        top = button_mix(h, 1, top, 1);
        middle = button_mix(h, 1, middle, 1);
        lower = button_mix(h, 1, top, 1);
        bottom = button_mix(h, 1, middle, 1);
        offset = 1;
    }

    // The gradient: 8 rows from the top colour to the middle, 32 bands to the lower colour,
    // 8 rows from the lower colour to the bottom.
    for (int i = 0; i < 8; ++i)
        dc->FillSolidRect(rect.left, rect.top + i, width, 1, button_mix(middle, i, top, 8 - i));
    // A band is a whole number of rows plus one, so that rounded starts leave no gaps. At height
    // 56 the step is 1.25 and bands are 2 rows high: they start at rows 8, 9, 10, 11 and 13, and
    // the one at 11 also covers 12.
    const double d = (height - 16) / 32.0;
    for (int j = 0; j < 32; ++j)
        dc->FillSolidRect(rect.left, rect.top + static_cast<int>(j * d) + 8, width, static_cast<int>(d) + 1,
                          button_mix(lower, j, middle, 32 - j));
    // Drawn after the bands, since the last of them can reach one row into this strip: at height
    // 48 it covers rows 39 and 40, and the strip starts at 40.
    for (int k = 0; k < 8; ++k)
        dc->FillSolidRect(rect.left, rect.bottom - 8 + k, width, 1, button_mix(lower, 8 - k, bottom, k));

    {
        platform::ui::CBrush frame(m_frame_color);
        dc->FrameRect(&rect, &frame);
    }
    if ((item->itemState & platform::ODS_FOCUS) != 0)
    {
        CRect focus(rect.left + 4, rect.top + 4, rect.right - 3, rect.bottom - 3);
        dc->DrawFocusRect(&focus);
    }

    if (dc == &memory)
    {
        // GDI may hold drawing calls back in a batch. The tinting writes to the section's memory
        // directly, so the gradient has to be finished there first.
        platform::ui::GdiFlush();
        draw_tinted_image(section, (width - m_image_size.cx) / 2 + offset, (height - m_image_size.cy) / 2 + offset,
                          *m_image, m_image_origin, m_image_size, image_colour);
        target_dc->BitBlt(rect.left, rect.top, width, height, &memory, rect.left, rect.top, platform::ui::SRCCOPY);
        // The section has to be out of the memory context before it is destroyed at the end of the
        // method, as a selected bitmap cannot be deleted.
        memory.SelectObject(old_bitmap);
        return;
    }

    CStringW caption;
    GetWindowText(caption);
    platform::HFONT font = GetFontHandle();
    platform::ui::CGdiObject *old_font =
        font != nullptr ? dc->SelectObject(platform::ui::CGdiObject::FromHandle(static_cast<platform::ui::HGDIOBJ>(font)))
                        : dc->SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    const std::wstring_view words(caption.GetString(), static_cast<size_t>(caption.GetLength()));
    // DT_CALCRECT draws nothing and rewrites the rectangle it is given, hence the copy. Its height
    // alone is used, for the vertical centring.
    CRect measured = rect;
    dc->DrawText(words, &measured, platform::ui::DT_CALCRECT | platform::ui::DT_CENTER |
                                       platform::ui::DT_END_ELLIPSIS);
    const int text_height = measured.Height();
    // This is the place of the shadow, one pixel right of and below the text. With height 30 and
    // text height 14 the shadow starts at row 9, and the OffsetRect below brings the text itself
    // to row 8.
    CRect text_rect(rect.left + 1 + offset, rect.top + (height - text_height) / 2 + 1 + offset,
                    rect.right + 1 + offset, rect.bottom + 1);
    // Without a transparent background the second DrawText would paint over the shadow drawn by
    // the first.
    dc->SetBkMode(platform::ui::TRANSPARENT);
    dc->SetTextColor(button_scale(middle, 5, 6));
    dc->DrawText(words, &text_rect, platform::ui::DT_CENTER | platform::ui::DT_END_ELLIPSIS);
    text_rect.OffsetRect(-1, -1);
    dc->SetTextColor(text);
    dc->DrawText(words, &text_rect, platform::ui::DT_CENTER | platform::ui::DT_END_ELLIPSIS);
    if (old_font != nullptr)
        dc->SelectObject(old_font);
}

void draw_tinted_image(CORVADIBSection &target, int x, int y, const image_buffer &image, const CPoint &origin,
                       const CSize &size, COLORREF colour)
{
    // Anything but a 32-bit image on a 24-bit section is left undrawn without a report, because
    // the byte steps of 4 and 3 below depend on these formats.
    if (image.empty() || target.bits() == nullptr || target.bih().biBitCount != 24 || image.bi()->biBitCount != 32)
        return;
    // Hue and saturation are worked out once for the whole image; from pixel to pixel just the
    // lightness varies.
    int hue = 0, lightness = 0, saturation = 0;
    RGB2HLS(colour, hue, lightness, saturation);
    const int target_width = target.size().cx;
    const int target_height = std::abs(target.size().cy);
    const int image_width = image.bi()->biWidth;
    const int image_height = std::abs(image.bi()->biHeight);
    // A positive height means the rows are stored from the bottom up. In such a picture 20 rows
    // high, row 0 from the top is stored as row 19.
    const bool image_bottom_up = image.bi()->biHeight > 0;
    const bool target_bottom_up = target.size().cy > 0;
    const uint32_t image_stride = image.scanline_bytes();
    const uint32_t target_stride = target.stride();
    auto *target_bits = static_cast<unsigned char *>(target.bits());
    const unsigned char *source_bits = image.pixels();
    for (int i = 0; i < size.cy; ++i)
    {
        // Rows counted from the top on both sides; a row outside either picture is skipped.
        const int ty = y + i, sy = origin.y + i;
        if (ty < 0 || ty >= target_height || sy < 0 || sy >= image_height)
            continue;
        unsigned char *trow =
            target_bits + static_cast<size_t>(target_bottom_up ? target_height - 1 - ty : ty) * target_stride;
        const unsigned char *srow =
            source_bits + static_cast<size_t>(image_bottom_up ? image_height - 1 - sy : sy) * image_stride;
        for (int j = 0; j < size.cx; ++j)
        {
            const int tx = x + j, sx = origin.x + j;
            if (tx < 0 || tx >= target_width || sx < 0 || sx >= image_width)
                continue;
            const unsigned char *s = srow + static_cast<size_t>(sx) * 4;
            const int alpha = s[3];
            // The tint is for grey pixels. A fully transparent or a coloured one leaves the
            // background as it was.
            if (alpha == 0 || s[0] != s[1] || s[1] != s[2])
                continue;
            // The grey level scales the lightness: white keeps the full lightness of the colour,
            // black gives 0, and a grey of 128 turns a lightness of 120 into 60.
            const COLORREF tint = HLS2RGB(hue, lightness * s[0] / 255, saturation);
            unsigned char *t = trow + static_cast<size_t>(tx) * 3;
            // The bytes of a 24-bit pixel run blue, green, red. With alpha 128, a background of
            // 200 and a tint of 0, the result is 127 x 200 / 255 = 99; alpha 255 gives the tint
            // exactly.
            t[0] = static_cast<unsigned char>(((255 - alpha) * t[0] + alpha * platform::ui::GetBValue(tint)) / 255);
            t[1] = static_cast<unsigned char>(((255 - alpha) * t[1] + alpha * platform::ui::GetGValue(tint)) / 255);
            t[2] = static_cast<unsigned char>(((255 - alpha) * t[2] + alpha * platform::ui::GetRValue(tint)) / 255);
        }
    }
}

// ---- CORVAIconButton ----

CORVAIconButton::~CORVAIconButton()
{
    // The button owns its icon from SetIcon on, so the caller must neither destroy the handle nor
    // give it to a second owner.
    if (m_icon != nullptr)
        platform::ui::DestroyIcon(m_icon);
}

void CORVAIconButton::SetIcon(platform::HICON icon, const CSize &size)
{
    // Setting the same handle again must stop here, or the icon would be destroyed and then kept.
    // A different size passed with the same handle is ignored too.
    if (icon == m_icon)
        return;
    if (m_icon != nullptr)
        platform::ui::DestroyIcon(m_icon);
    m_icon = icon;
    m_icon_size = size;
    // Negative means no hot spot. The old one was scaled to the previous icon's size, so hot spots
    // have to be set after the icon.
    m_hot_spot = CPoint(-1, -1);
    invalidate_if_window();
}

void CORVAIconButton::SetHotSpot(const CSize &reference, const CPoint &point)
{
    if (reference.cx <= 0 || reference.cy <= 0)
        return;
    // Scales the point from the reference size to the icon size: x = 20 in a reference 64 wide
    // becomes 10 on an icon 32 wide.
    const CPoint spot(m_icon_size.cx * point.x / reference.cx, m_icon_size.cy * point.y / reference.cy);
    if (spot == m_hot_spot)
        return;
    m_hot_spot = spot;
    invalidate_if_window();
}

void CORVAIconButton::SetHotSpotX(int reference_width, int x)
{
    if (reference_width <= 0)
        return;
    const int spot = m_icon_size.cx * x / reference_width;
    if (spot == m_hot_spot.x)
        return;
    // The other axis keeps its value. After SetIcon both are -1, so the cross does not appear
    // until y has been set as well.
    m_hot_spot.x = spot;
    invalidate_if_window();
}

void CORVAIconButton::SetHotSpotY(int reference_height, int y)
{
    if (reference_height <= 0)
        return;
    const int spot = m_icon_size.cy * y / reference_height;
    if (spot == m_hot_spot.y)
        return;
    m_hot_spot.y = spot;
    invalidate_if_window();
}

void CORVAIconButton::DrawItem(DRAWITEMSTRUCT *item)
{
    window_table *table = control_helpers::table();
    CDC *dc = item != nullptr ? CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC)) : nullptr;
    if (dc == nullptr || table == nullptr)
        return;
    const bool pressed = (item->itemState & platform::ODS_SELECTED) != 0;
    const COLORREF light = table->sys_color(platform::COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = table->sys_color(platform::COLOR_BTNSHADOW);
    CRect rect(item->rcItem);
    // Swapping the light and dark edges is what makes the button look sunken while it is pressed.
    dc->Draw3dRect(&rect, pressed ? shadow : light, pressed ? light : shadow);
    rect.DeflateRect(1, 1);
    dc->FillSolidRect(&rect, table->sys_color(platform::COLOR_BTNFACE));
    if (m_icon == nullptr)
        return;
    const int p = pressed ? 1 : 0;
    const int left = (rect.left + rect.right - m_icon_size.cx) / 2 + p;
    const int top = (rect.top + rect.bottom - m_icon_size.cy) / 2 + p;
    dc->DrawIcon(left, top, m_icon);
    if (m_hot_spot.x < 0 || m_hot_spot.y < 0)
        return;
    // A dotted cross through the hot spot that shows on any icon.
    platform::ui::CPen pen(platform::ui::PS_ALTERNATE, 1, platform::ui::RGB(128, 128, 128));
    platform::ui::CPen *old_pen = dc->SelectObject(&pen);
    // The result is the inverse of pen OR picture. With the pen at 128, a black channel becomes
    // 127 and a white one 0, so the dots differ from both.
    const int old_mode = dc->SetROP2(platform::ui::R2_NOTMERGEPEN);
    // The gaps stay untouched, so the cross is dotted over any picture.
    const int old_background = dc->SetBkMode(platform::ui::TRANSPARENT);
    // The hot spot's y is counted upwards from the icon's last row: with top at 10 and an icon 32
    // high, y = 0 is drawn at row 41.
    const int hy = top + m_icon_size.cy - 1 - m_hot_spot.y;
    const int hx = left + m_hot_spot.x;
    dc->MoveTo(rect.left, hy);
    dc->LineTo(rect.right, hy);
    dc->MoveTo(hx, rect.top);
    dc->LineTo(hx, rect.bottom);
    dc->SetBkMode(old_background);
    dc->SetROP2(old_mode);
    // The pen is destroyed on return, so it has to leave the context first; the modes are put back
    // because the context belongs to the caller.
    dc->SelectObject(old_pen);
}

// ---- CORVAGroupBox ----

bool CORVAGroupBox::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (CButton::OnWndMsg(message, wparam, lparam, result))
        return true;
    if (message == platform::WM_PAINT)
    {
        // The box has no face of its own: painting shows what the parent's erase left.
        CPaintDC dc(this);
        // Creating the paint context has already validated the area; without that WM_PAINT would
        // keep coming back.
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (message != platform::WM_ERASEBKGND)
        return false;
    CWnd *parent = GetParent();
    CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
    LRESULT answer = 0;
    // Without a parent or a context nothing is drawn, and the answer 0 says that the background
    // was not erased.
    if (parent != nullptr && dc != nullptr)
    {
        CRect client;
        GetClientRect(&client);
        // The clip keeps the parent, which erases as if for its whole area, inside this box.
        // RestoreDC takes the clip off again.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&client);
        CRect in_parent = client;
        ClientToScreen(&in_parent);
        parent->ScreenToClient(&in_parent);
        // Makes the parent's coordinates fit this context: for a box at (30, 40) in its parent,
        // the parent's point (30, 40) falls on the box's top left corner, so a pattern or gradient
        // continues without a seam.
        const CPoint old_origin = dc->SetWindowOrg(in_parent.left, in_parent.top);
        parent->SendMessage(platform::WM_ERASEBKGND, wparam, 0);
        dc->SetWindowOrg(old_origin);
        dc->RestoreDC(saved);
        answer = 1;
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
