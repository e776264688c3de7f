// Buttons, edit controls, static controls and dialog windows.
#include <platform/ui/clipboard_model.h>
#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/utf.h>

#include "control_helpers.h"

#include <algorithm>
#include <cwctype>

namespace platform::ui
{
namespace
{
// The masked bits hold one kind number and not separate flags, so callers compare the result with
// ==. The style is read anew each time, so a kind set through BM_SETSTYLE counts from the next
// message on.
unsigned button_kind(window_table &table, HWND window)
{
    return table.style(window) & BS_TYPEMASK;
}

bool button_is_radio(unsigned kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// The siblings of a radio button in its group: from the last window with WS_GROUP before it (in
// z-order) to the next one.
std::vector<HWND> button_group(window_table &table, HWND button)
{
    std::vector<HWND> siblings = table.children(table.parent(button));
    auto at = std::find(siblings.begin(), siblings.end(), button);
    // A button not found among its parent's children is a group of its own. The result therefore
    // contains the button in either case, and next_dialog_group_item relies on that when it
    // computes an index from the search.
    if (at == siblings.end())
        return {button};
    auto first = at;
    // The walk back starts at the button itself, so a button with WS_GROUP opens its own group.
    // With siblings A (WS_GROUP), B, C (WS_GROUP), D, button B gives {A, B} and C gives {C, D}. If
    // none before it has the style, the group starts at the first sibling.
    while (first != siblings.begin() && (table.style(*first) & WS_GROUP) == 0)
        --first;
    // Starts one past the button, otherwise the button's own WS_GROUP would end the group at once.
    auto last = at + 1;
    while (last != siblings.end() && (table.style(*last) & WS_GROUP) == 0)
        ++last;
    return std::vector<HWND>(first, last);
}

// A child that holds controls of its dialog as its own: a page (DS_CONTROL dialog) or any window
// marked WS_EX_CONTROLPARENT. Its controls take part in the dialog's Tab order and keys.
bool is_control_parent(window_table &table, HWND window)
{
    // A top-level window is not a control parent even with the other styles set, which also stops
    // the climb in keys_dialog there.
    if ((table.style(window) & WS_CHILD) == 0)
        return false;
    if ((table.ex_style(window) & WS_EX_CONTROLPARENT) != 0)
        return true;
    // The low style bits mean different things in different window classes, so the DS_CONTROL bit
    // counts only on a window whose model is a dialog.
    return (table.style(window) & DS_CONTROL) != 0 && table.model_as<dialog_model>(window) != nullptr;
}

// The dialog whose keys these are: a page hands them on to the dialog that holds it.
HWND keys_dialog(window_table &table, HWND dialog)
{
    // Nested pages are climbed one level at a time. The climb ends at a dialog that is no control
    // parent, or at one whose parent is missing or is not a dialog.
    while (is_control_parent(table, dialog))
    {
        HWND holder = table.parent(dialog);
        if (holder == nullptr || table.model_as<dialog_model>(holder) == nullptr)
            break;
        dialog = holder;
    }
    return dialog;
}

// The dialog's controls in Tab order: those of a control parent in its place, the holder itself not.
void tab_order(window_table &table, HWND container, std::vector<HWND> &out)
{
    // Depth first, appending to what the vector already holds. Children OK, page {a, b}, Cancel
    // come out as OK, a, b, Cancel. Hidden and disabled controls and those without WS_TABSTOP are
    // included; next_dialog_tab_item filters them and needs the full list to find its starting
    // place.
    for (HWND child : table.children(container))
        if (is_control_parent(table, child))
            tab_order(table, child, out);
        else
            out.push_back(child);
}

// Painting of statics and edits: the parent chooses the colours with WM_CTLCOLOR... (its answer
// a brush, the text and background colours set on the context), as the platform's controls ask;
// with no brush the standard colour fills. An owner-drawn static asks its parent to draw it.
} // namespace

// Paints in a fixed order: font, default colours, the parent's answer, background, then text. A
// non-null shown string is drawn in place of the window's stored text. Both ways out after the
// font is selected must put the old one back.
void detail::paint_text_control(window_table &table, HWND window, unsigned colour_message,
                                int fallback_colour, const std::wstring *shown)
{
    CDC dc;
    if (!dc.CreateWindowDC(window))
    {
        // Validated even though nothing could be drawn, so the window does not stay marked as
        // needing a paint that has just failed.
        table.validate(window);
        return;
    }
    // Validated before the parent is asked for anything, so that an invalidation made by the
    // parent's handler is not wiped out afterwards.
    table.validate(window);
    RECT client{0, 0, 0, 0};
    table.client_rect(window, client);
    const uint32_t style = table.style(window);
    auto font = table.stored_font(window);
    CGdiObject *old_font = font != nullptr
                               ? dc.SelectObject(CGdiObject::FromHandle(static_cast<HGDIOBJ>(font)))
                               : dc.SelectStockObject(DEFAULT_GUI_FONT);
    HWND parent = table.parent(window);
    // The message alone does not tell a static, because read-only and disabled edits send
    // WM_CTLCOLORSTATIC too. Without the class check their style bits would be read as a static's
    // type: ES_CENTER (1), ES_MULTILINE (4) and ES_UPPERCASE (8) add up to 13, which is
    // SS_OWNERDRAW.
    const bool is_static = colour_message == WM_CTLCOLORSTATIC && table.class_name(window) == STATIC_CLASS;
    if (is_static && (style & SS_TYPEMASK) == SS_OWNERDRAW)
    {
        // The structure and its context live on this stack frame, so the parent may use them only
        // while it handles WM_DRAWITEM.
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<unsigned>(table.id(window));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = table.is_enabled(window) ? 0 : ODS_DISABLED;
        item.hwndItem = window;
        item.hDC = dc.GetSafeHdc();
        item.rcItem = client;
        if (parent != nullptr)
            table.send(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
        if (old_font != nullptr)
            dc.SelectObject(old_font);
        return;
    }
    // Set before the parent is asked, so its handler can replace either colour and whatever it
    // leaves alone keeps these defaults.
    dc.SetTextColor(table.sys_color(table.is_enabled(window) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(table.sys_color(fallback_colour));
    LRESULT brush = 0;
    if (parent != nullptr)
        brush = table.send(parent, colour_message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                           reinterpret_cast<LPARAM>(window));
    // Three outcomes: a brush handle that already has a CBrush object is used through it, a bare
    // handle is wrapped for one fill, and no brush at all fills with the fallback colour.
    if (CBrush *chosen = brush != 0 ? CBrush::FromHandle(reinterpret_cast<HGDIOBJ>(brush)) : nullptr)
        dc.FillRect(&client, chosen);
    else if (brush != 0)
    {
        CBrush temporary;
        temporary.Attach(reinterpret_cast<HGDIOBJ>(brush));
        dc.FillRect(&client, &temporary);
        // The brush belongs to the parent. Without the detach, the destructor of the temporary
        // object would delete it, and the parent's next answer would name a dead handle.
        temporary.Detach();
    }
    else
        dc.FillSolidRect(&client, table.sys_color(fallback_colour));
    // The background is already filled, so the text must not paint its own background boxes over
    // the parent's brush.
    dc.SetBkMode(TRANSPARENT);
    const std::wstring text = shown != nullptr ? *shown : table.stored_text(window);
    // An edit shows an ampersand as it was typed. A static reads it as the mark of an underlined
    // access key unless SS_NOPREFIX is set.
    UINT format = DT_NOPREFIX;
    if (is_static)
    {
        const uint32_t kind = style & SS_TYPEMASK;
        format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        if (kind == SS_CENTER)
            format |= DT_CENTER | DT_WORDBREAK;
        else if (kind == SS_RIGHT)
            format |= DT_RIGHT | DT_WORDBREAK;
        else if (kind == SS_LEFTNOWORDWRAP)
            format |= DT_EXPANDTABS;
        else
            format |= DT_WORDBREAK;
        // DT_VCENTER works only together with DT_SINGLELINE, so word wrapping is taken out again.
        // SS_CENTER with SS_CENTERIMAGE ends as DT_CENTER, DT_SINGLELINE and DT_VCENTER.
        if ((style & SS_CENTERIMAGE) != 0)
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    }
    else
    {
        // An edit's text starts one pixel in, scrolled to the start.
        client.left += 1;
        format |= (style & ES_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
        if ((style & ES_RIGHT) != 0)
            format |= DT_RIGHT;
        else if ((style & ES_CENTER) != 0)
            format |= DT_CENTER;
    }
    if (!text.empty() && (table.style(window) & SS_TYPEMASK) != SS_ICON)
        dc.DrawText(text, &client, format);
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}
// Mouse release, Space and BM_CLICK all end here. Only the automatic kinds change their own check
// state; the manual ones just notify, and their parent sets the state with BM_SETCHECK. A disabled
// button or a group box does nothing and sends nothing.
void button_model::click(window_table &table)
{
    const HWND window = m_window;
    if (!table.is_enabled(window))
        return;
    const unsigned kind = button_kind(table, window);
    if (kind == BS_GROUPBOX)
        return;
    // A value other than BST_CHECKED becomes checked, while the three-state kind cycles 0, 1, 2
    // and back to 0, that is unchecked, checked, indeterminate.
    if (kind == BS_AUTOCHECKBOX)
        m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (kind == BS_AUTO3STATE)
        m_check = (m_check + 1) % 3;
    else if (kind == BS_AUTORADIOBUTTON)
    {
        // Siblings are unchecked by message and not by touching their models, so each also gives
        // up WS_TABSTOP and repaints. Other kinds of control inside the group are passed over.
        for (HWND other : button_group(table, window))
            if (other != window && button_kind(table, other) == BS_AUTORADIOBUTTON)
                table.send(other, BM_SETCHECK, BST_UNCHECKED, 0);
        m_check = BST_CHECKED;
    }
    table.invalidate(window);
    // Sent last, because the parent's handler runs inside this call and may ask for the new check
    // state with BM_GETCHECK.
    send_command_notification(window, BN_CLICKED);
}

LRESULT button_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    const unsigned kind = button_kind(table, window);
    switch (message)
    {
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK:
        // These kinds have no check mark, so the request is ignored and the stored state stays as
        // it was.
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_GROUPBOX || kind == BS_OWNERDRAW)
            return 0;
        // Only the three-state kinds can hold the indeterminate value. A plain check box that is
        // sent 2 stores 1, checked, instead.
        m_check = static_cast<int>(wparam) == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE
                      ? BST_CHECKED
                      : static_cast<int>(wparam);
        if (button_is_radio(kind))
        {
            // A checked radio button is the tab stop of its group.
            uint32_t style = table.style(window);
            table.set_style(window, m_check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
        }
        table.invalidate(window);
        return 0;
    case BM_GETSTATE:
        // The check state takes the values 0 to 2 and so leaves the higher bits free for the
        // flags. A checked, pushed and focused button answers 1 | 4 | 8 = 13.
        return m_check | (m_pushed ? BST_PUSHED : 0) | (m_focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        m_pushed = wparam != 0;
        table.invalidate(window);
        return 0;
    // The low word, which holds the class's own bits, is replaced as a whole; the high word with
    // WS_CHILD, WS_VISIBLE and the like is kept. The caller asks for a repaint through the low
    // word of LPARAM.
    case BM_SETSTYLE:
        // Through GWL_STYLE, so the window may refuse the change in WM_STYLECHANGING.
        table.set_window_long(window, GWL_STYLE,
                              (table.style(window) & 0xFFFF0000u) | static_cast<uint32_t>(wparam & 0xFFFF));
        if (LOWORD(static_cast<uintptr_t>(lparam)) != 0)
            table.invalidate(window);
        return 0;
    case BM_CLICK:
        click(table);
        return 0;
    case BM_SETIMAGE:
    {
        // The handles are merely swapped and nothing is deleted; the previous one goes back to the
        // sender.
        auto previous = m_image;
        m_image = reinterpret_cast<HGDIOBJ>(lparam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(m_image);
    case WM_LBUTTONDOWN:
        if (kind != BS_GROUPBOX)
        {
            // Through the window's procedure, as the platform's button sends it to itself.
            table.send(window, BM_SETSTATE, 1, 0);
            table.set_focus(window);
            // With the capture the release arrives here even when the mouse has left the button,
            // so the pushed state can be ended.
            table.set_capture(window);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release counts only if the press began on this button; one that follows a press
        // elsewhere is ignored.
        if (m_pushed)
        {
            table.send(window, BM_SETSTATE, 0, 0);
            // Cleared here as well, since the window's own procedure may have kept BM_SETSTATE
            // from reaching this handler.
            m_pushed = false;
            // The capture goes before the click, so the parent's BN_CLICKED handler, which may
            // open another window, does not run with the mouse still held here.
            table.release_capture();
            const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
            RECT r;
            table.client_rect(window, r);
            // Letting go outside the button cancels the click. The right and bottom edges are
            // outside: in a button 80 wide, x = 79 clicks and x = 80 does not. Positions left of
            // or above the button arrive as negative numbers.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                click(table);
        }
        return 0;
    case WM_KEYUP:
        if (wparam == static_cast<WPARAM>(VK_SPACE))
            click(table);
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        // The focus flag is kept in any case, but the parent hears of focus changes only if the
        // button has BS_NOTIFY.
        if ((table.style(window) & BS_NOTIFY) != 0)
            send_command_notification(window, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        if ((table.style(window) & BS_NOTIFY) != 0)
            send_command_notification(window, BN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // The dialog code depends on these answers: is_dialog_message lets Enter press a focused
        // push button of either kind, and WM_NEXTDLGCTL uses the two push button codes to find
        // which button to mark as default and which to unmark.
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (button_is_radio(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_PAINT:
        // An owner-drawn button asks its parent to draw it, with its pushed, focus and enable
        // states; the others are the native backend's to draw.
        if (kind == BS_OWNERDRAW)
            if (HWND parent = table.parent(window))
            {
                CDC dc;
                if (dc.CreateWindowDC(window))
                {
                    DRAWITEMSTRUCT item;
                    item.CtlType = ODT_BUTTON;
                    item.CtlID = static_cast<unsigned>(table.id(window));
                    item.itemAction = ODA_DRAWENTIRE;
                    item.itemState = (m_pushed ? ODS_SELECTED : 0) | (m_focused ? ODS_FOCUS : 0) |
                                     (table.is_enabled(window) ? 0 : ODS_DISABLED);
                    item.hwndItem = window;
                    item.hDC = dc.GetSafeHdc();
                    table.client_rect(window, item.rcItem);
                    table.send(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
                }
            }
        table.validate(window);
        return 0;
    case WM_NCHITTEST:
        // A group box lies around other controls, so it lets the mouse through to what is beneath
        // it.
        return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETTEXT:
        table.invalidate(window);
        return table.def_window_proc(window, message, wparam, lparam);
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

// Runs after the new text and selection are stored, since the parent's handlers for both
// notifications may read them back. EN_UPDATE goes first, then EN_CHANGE.
void edit_model::changed(window_table &table)
{
    m_modified = true;
    table.invalidate(m_window);
    send_command_notification(m_window, EN_UPDATE);
    send_command_notification(m_window, EN_CHANGE);
}

// Typing, deleting, pasting and EM_REPLACESEL all change the text here, so the length limit and
// the case styles are applied in one place. It answers false when there was text to insert but no
// room for it and no selection to remove. Callers check ES_READONLY themselves, as this method
// does not.
bool edit_model::replace_selection(window_table &table, std::wstring_view text, bool by_user)
{
    std::wstring value = table.stored_text(m_window);
    // The text can become shorter without the selection being updated, so both ends are clamped to
    // its present length, and the end is never before the start.
    const size_t start = std::min(m_start, value.size());
    const size_t end = std::min(std::max(m_end, start), value.size());
    const size_t kept = value.size() - (end - start);
    // The selected part is about to go and does not count against the limit. With "abcd", the
    // caret at its end and a limit of 5, inserting "xyz" has room for 1 and adds "x". Text already
    // over the limit gives 0, where a plain unsigned subtraction would wrap round to a huge
    // number.
    const size_t room = m_limit > kept ? m_limit - kept : 0;
    std::wstring insert(text.substr(0, std::min(text.size(), room)));
    const uint32_t style = table.style(m_window);
    // Case is changed unit by unit, so the length stays the same and the comparison with the
    // requested text below still tells whether it was cut.
    if ((style & ES_UPPERCASE) != 0)
        std::transform(insert.begin(), insert.end(), insert.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    if ((style & ES_LOWERCASE) != 0)
        std::transform(insert.begin(), insert.end(), insert.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    if (insert.size() < text.size())
        send_command_notification(m_window, EN_MAXTEXT);
    // Nothing to insert and nothing to remove: the text is neither marked as modified nor reported
    // as changed. A selection is still deleted when there is no room for its replacement.
    if (insert.empty() && start == end)
        return !text.empty() ? false : true;
    value.replace(start, end - start, insert);
    table.store_text(m_window, std::move(value));
    // The caret lands behind the inserted text. It is set before the notifications, so a handler
    // that asks for the selection gets the new one.
    m_start = m_end = start + insert.size();
    (void)by_user;
    changed(table);
    return true;
}

void edit_model::type(window_table &table, std::wstring_view characters)
{
    // Each character goes through the window's procedure as a real key would, so a procedure that
    // filters WM_CHAR sees it, and the read-only, number and limit rules of the handler apply.
    for (wchar_t c : characters)
        table.send(m_window, WM_CHAR, static_cast<WPARAM>(c), 1);
}

LRESULT edit_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    const uint32_t style = table.style(window);
    const bool read_only = (style & ES_READONLY) != 0;
    switch (message)
    {
    case WM_NCCREATE:
    {
        LRESULT answer = table.def_window_proc(window, message, wparam, lparam);
        return answer;
    }
    case WM_PAINT:
        detail::paint_text_control(
            table, window, read_only || !table.is_enabled(window) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
            read_only || !table.is_enabled(window) ? COLOR_BTNFACE : COLOR_WINDOW);
        return 0;
    case WM_SETTEXT:
    {
        table.def_window_proc(window, message, wparam, lparam);
        // The old offsets mean nothing in the new text, so the caret returns to the start. Text
        // set by the program does not count as a modification by the user.
        m_start = m_end = 0;
        m_modified = false;
        table.invalidate(window);
        // A multi-line edit stays silent when its text is set by message, as on the platform.
        if ((style & ES_MULTILINE) == 0)
        {
            send_command_notification(window, EN_UPDATE);
            send_command_notification(window, EN_CHANGE);
        }
        return 1;
    }
    case EM_GETSEL:
    {
        const size_t length = table.stored_text(window).size();
        const auto start = static_cast<uint32_t>(std::min(m_start, length));
        const auto end = static_cast<uint32_t>(std::min(m_end, length));
        if (wparam != 0)
            *reinterpret_cast<uint32_t *>(wparam) = start;
        if (lparam != 0)
            *reinterpret_cast<uint32_t *>(lparam) = end;
        // The result has 16 bits for each end, so positions beyond 65535 are reported as 65535.
        // The two optional pointers receive the full values.
        return MAKELRESULT(static_cast<uint16_t>(std::min<uint32_t>(start, 0xFFFF)),
                           static_cast<uint16_t>(std::min<uint32_t>(end, 0xFFFF)));
    }
    case WM_LBUTTONDOWN:
    {
        // The caret goes to the character boundary nearest the click, on the text as painted
        // (one pixel in, in the window's font); single-line edits only measure their one line.
        table.set_focus(window);
        // Read after the focus change, since that may run the parent's EN_SETFOCUS handler, which
        // can change the text.
        const std::wstring &text = table.stored_text(window);
        CDC dc;
        size_t at = text.size();
        // A memory context is enough for measuring. If it cannot be made, the caret goes to the
        // end of the text.
        if (dc.CreateCompatibleDC(nullptr))
        {
            auto font = table.stored_font(window);
            if (font != nullptr)
                dc.SelectObject(CGdiObject::FromHandle(static_cast<HGDIOBJ>(font)));
            else
                dc.SelectStockObject(DEFAULT_GUI_FONT);
            const int x = GET_X_LPARAM(lparam) - 1;
            int previous = 0;
            // Whole prefixes are measured, and the caret goes to the nearer side of the character
            // clicked. If the first two prefixes are 10 and 18 wide, x = 12 is past the first
            // middle, 5, but before the second, 14, so the caret goes to 1. A click past the last
            // middle keeps the end of the text.
            for (size_t i = 1; i <= text.size(); ++i)
            {
                const int width = dc.GetTextExtent(std::wstring_view(text).substr(0, i)).cx;
                if (x < (previous + width) / 2)
                {
                    at = i - 1;
                    break;
                }
                previous = width;
            }
            if (text.empty() || x <= 0)
                at = 0;
        }
        m_start = m_end = at;
        table.invalidate(window);
        return 0;
    }
    case EM_SETSEL:
    {
        const size_t length = table.stored_text(window).size();
        const auto start = static_cast<intptr_t>(wparam);
        const auto end = static_cast<intptr_t>(lparam);
        if (start < 0)
        {
            // Only the selection goes; the caret stays where the selection ended.
            m_start = m_end = std::min(m_end, length);
            return 0;
        }
        size_t s = std::min(static_cast<size_t>(start), length);
        // A negative end means the end of the text, so 0 and -1 select everything; the dialog uses
        // this when focus arrives by WM_NEXTDLGCTL.
        size_t e = end < 0 ? length : std::min(static_cast<size_t>(end), length);
        // The ends may come in either order: 5 and 2 select 2 to 5. Other handlers, such as
        // copying, subtract the start from the end and need it to be the smaller one.
        if (s > e)
            std::swap(s, e);
        m_start = s;
        m_end = e;
        return 0;
    }
    case EM_REPLACESEL:
    {
        const auto *text = reinterpret_cast<const wchar_t *>(lparam);
        // A null text counts as empty and so deletes the selection. The read-only style is not
        // checked here: it stops the user, not the program.
        replace_selection(table, text != nullptr ? std::wstring_view(text) : std::wstring_view(), false);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already present is not shortened, and WM_SETTEXT
        // is not held to the limit; it counts when text is inserted through replace_selection.
        m_limit = wparam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wparam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(m_limit);
    case EM_GETMODIFY:
        return m_modified ? 1 : 0;
    case EM_SETMODIFY:
        m_modified = wparam != 0;
        return 0;
    case EM_SETREADONLY:
        table.set_style(window, wparam != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY));
        table.invalidate(window);
        return 1;
    case EM_CANUNDO:
        return 0;
    case EM_GETLINECOUNT:
    {
        const std::wstring &text = table.stored_text(window);
        // Lines are counted by line feeds alone, so "\r\n" is one break and an empty text has one
        // line.
        return 1 + static_cast<LRESULT>(std::count(text.begin(), text.end(), L'\n'));
    }
    case EM_LINEINDEX:
    {
        const std::wstring &text = table.stored_text(window);
        intptr_t line = static_cast<intptr_t>(wparam);
        // A negative line number asks for the line of the caret, found by counting the breaks
        // before the end of the selection.
        if (line < 0)
            line = static_cast<intptr_t>(
                std::count(text.begin(), text.begin() + std::min(m_end, text.size()), L'\n'));
        size_t at = 0;
        for (intptr_t i = 0; i < line; ++i)
        {
            at = text.find(L'\n', at);
            if (at == std::wstring::npos)
                return -1;
            ++at;
        }
        return static_cast<LRESULT>(at);
    }
    case EM_LINELENGTH:
    {
        const std::wstring &text = table.stored_text(window);
        size_t at = std::min(static_cast<size_t>(wparam), text.size());
        // Looks for the last break before the position, whose line then begins one past it. In
        // "ab\r\ncd" position 5 finds the break at 3, so the line is 4 to 6 and its length 2.
        size_t begin = text.rfind(L'\n', at == 0 ? 0 : at - 1);
        // At position 0 the search still looks at the first character, so a break found there is
        // not before the position and must not move the beginning.
        begin = (begin == std::wstring::npos || text[begin] != L'\n' || begin >= at) ? 0 : begin + 1;
        if (at > 0 && text[at - 1] == L'\n')
            begin = at;
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos)
            end = text.size();
        // The carriage return belongs to the line break and is not counted: the first line of
        // "ab\r\ncd" ends at 2, not at 3.
        if (end > begin && text[end - 1] == L'\r')
            --end;
        return static_cast<LRESULT>(end - begin);
    }
    case EM_LINEFROMCHAR:
    {
        const std::wstring &text = table.stored_text(window);
        const auto at = static_cast<intptr_t>(wparam);
        const size_t upto = std::min(at < 0 ? m_start : static_cast<size_t>(at), text.size());
        return static_cast<LRESULT>(
            std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(upto), L'\n'));
    }
    case EM_GETLINE:
    {
        // The buffer's first unit holds its size; the line is copied without a terminator.
        auto *buffer = reinterpret_cast<wchar_t *>(lparam);
        if (buffer == nullptr)
            return 0;
        // Read before the copy, which overwrites this first unit. A longer line is cut to the
        // given size, and the caller must use the returned count, as nothing marks the end.
        const auto room = static_cast<size_t>(static_cast<uint16_t>(buffer[0]));
        const std::wstring &text = table.stored_text(window);
        size_t begin = 0;
        for (WPARAM line = 0; line < wparam; ++line)
        {
            begin = text.find(L'\n', begin);
            // A line past the last one answers 0, the same as an empty line.
            if (begin == std::wstring::npos)
                return 0;
            ++begin;
        }
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > begin && text[end - 1] == L'\r')
            --end;
        const size_t n = std::min(end - begin, room);
        std::copy_n(text.begin() + static_cast<ptrdiff_t>(begin), n, buffer);
        return static_cast<LRESULT>(n);
    }
    case WM_CHAR:
    {
        const auto c = static_cast<wchar_t>(wparam);
        // A read-only edit still takes the characters for copying (0x03) and selecting all (0x01);
        // anything else, Backspace and Enter included, beeps.
        if (read_only && c != 0x03 && c != 0x01)
        {
            table.message_beep(MB_OK);
            return 0;
        }
        if (c == VK_BACK)
        {
            // Without a selection the character before the caret becomes the selection and is then
            // deleted the same way as any other. At the start of the text nothing happens.
            if (m_start == m_end && m_start > 0)
                --m_start;
            if (m_start != m_end)
                replace_selection(table, L"", true);
            return 0;
        }
        if (c == L'\r' || c == L'\n')
        {
            // Enter adds a line only in a multi-line edit with ES_WANTRETURN. In other edits it is
            // dropped without a beep.
            if ((style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0)
                replace_selection(table, L"\r\n", true);
            return 0;
        }
        // The control characters of the clipboard keys, as the platform's edit takes them.
        if (c == 0x03 || c == 0x16 || c == 0x18)
        {
            // Sent to the window and not handled in place, so a procedure that intercepts WM_COPY,
            // WM_PASTE or WM_CUT sees the keyboard's requests too.
            table.send(window, c == 0x03 ? WM_COPY : c == 0x16 ? WM_PASTE : WM_CUT, 0, 0);
            return 0;
        }
        if (c == 0x01)
        {
            m_start = 0;
            m_end = table.stored_text(window).size();
            return 0;
        }
        // The remaining control characters, Tab and Escape among them, never become text.
        if (c < 0x20)
            return 0;
        // The digits rule applies to typed characters alone; pasted text and EM_REPLACESEL do not
        // pass through here.
        if ((style & ES_NUMBER) != 0 && (c < L'0' || c > L'9'))
        {
            table.message_beep(MB_OK);
            return 0;
        }
        // The terminator is needed because the string view takes its length from it. A beep
        // follows when the limit is reached and no selection makes room.
        const wchar_t one[2] = {c, L'\0'};
        if (!replace_selection(table, one, true))
            table.message_beep(MB_OK);
        return 0;
    }
    case WM_KEYDOWN:
    {
        const size_t length = table.stored_text(window).size();
        switch (static_cast<int>(wparam))
        {
        case VK_DELETE:
            if (read_only)
                return 0;
            // The counterpart of Backspace: without a selection the character after the caret is
            // taken, and at the end of the text nothing is deleted.
            if (m_start == m_end && m_end < length)
                ++m_end;
            if (m_start != m_end)
                replace_selection(table, L"", true);
            return 0;
        case VK_LEFT:
            // A selection collapses to its left end without a further step: 2 to 5 becomes 2,
            // while a bare caret at 3 moves to 2. The right arrow works the same way towards the
            // right end.
            m_start = m_end = m_start > 0 ? (m_start == m_end ? m_start - 1 : m_start) : 0;
            return 0;
        case VK_RIGHT:
            m_start = m_end = m_end < length ? (m_start == m_end ? m_end + 1 : m_end) : length;
            return 0;
        case VK_HOME:
            m_start = m_end = 0;
            return 0;
        case VK_END:
            m_start = m_end = length;
            return 0;
        default:
            return 0;
        }
    }
    case WM_COPY:
    case WM_CUT:
    {
        // The text of a password edit is not put on the clipboard, and cutting it deletes nothing
        // either.
        if ((style & ES_PASSWORD) != 0)
            return 0;
        const std::wstring &value = table.stored_text(window);
        const size_t start = std::min(m_start, value.size());
        const size_t end = std::min(m_end, value.size());
        // Checked before the clipboard is opened, so copying with nothing selected leaves its
        // present contents alone.
        if (start == end)
            return 0;
        clipboard_provider *board = get_clipboard_provider();
        // If the clipboard cannot be opened, a cut stops here too, so text is not removed without
        // having been copied.
        if (board == nullptr || !board->open(window))
            return 0;
        const std::u16string units = to_utf16(std::wstring_view(value).substr(start, end - start));
        board->empty();
        // The size is in bytes and includes the terminator: "ab" is stored as 3 units, 6 bytes.
        board->set_data(CF_UNICODETEXT, units.c_str(), (units.size() + 1) * sizeof(char16_t));
        board->close();
        // Deleting comes after the clipboard is closed, because it notifies the parent, whose
        // handler may want to open the clipboard. Cutting from a read-only edit only copies.
        if (message == WM_CUT && !read_only)
            replace_selection(table, L"", true);
        return 0;
    }
    case WM_PASTE:
    {
        if (read_only)
            return 0;
        clipboard_provider *board = get_clipboard_provider();
        if (board == nullptr || !board->open(window))
            return 0;
        std::u16string units;
        const bool has_text = read_clipboard_text(*board, units);
        // Closed before the text is inserted, for the same reason as in a cut.
        board->close();
        if (has_text)
        {
            std::wstring text = from_utf16(units);
            if ((style & ES_MULTILINE) == 0)
            {
                // A single line takes the text up to its first line break, as the platform's does.
                const size_t stop = text.find_first_of(L"\r\n");
                // "ab\r\ncd" pastes as "ab". Text that begins with a break becomes empty, and
                // pasting it just deletes the selection.
                if (stop != std::wstring::npos)
                    text.resize(stop);
            }
            replace_selection(table, text, true);
        }
        return 0;
    }
    case WM_CLEAR:
        if (!read_only && m_start != m_end)
            replace_selection(table, L"", true);
        return 0;
    case WM_SETFOCUS:
        send_command_notification(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        send_command_notification(window, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
    {
        // A multi-line edit with ES_WANTRETURN asks for Enter (the message asked about comes
        // in LPARAM); Tab and Escape stay the dialog's.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // LPARAM is zero when the question concerns no particular key, as when WM_NEXTDLGCTL asks,
        // hence the null check before use.
        const auto *asked = reinterpret_cast<const MSG *>(lparam);
        if (asked != nullptr && (style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0 &&
            (asked->message == WM_KEYDOWN || asked->message == WM_CHAR) &&
            asked->wParam == static_cast<WPARAM>(VK_RETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

LRESULT static_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case STM_SETIMAGE:
    case STM_SETICON:
    {
        auto previous = m_image;
        // The two messages carry the handle in different places: STM_SETICON in WPARAM,
        // STM_SETIMAGE in LPARAM with the image type in WPARAM. The icon flag is kept because
        // painting draws the image only if it is an icon.
        m_image = reinterpret_cast<HGDIOBJ>(message == STM_SETICON ? static_cast<LPARAM>(wparam) : lparam);
        m_image_is_icon = message == STM_SETICON || wparam == IMAGE_ICON;
        table.invalidate(window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_image);
    case WM_NCHITTEST:
        // Without SS_NOTIFY a static lets the mouse through to the window beneath; with it, clicks
        // arrive here and are passed on to the parent.
        return (table.style(window) & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if ((table.style(window) & SS_NOTIFY) != 0)
            send_command_notification(window, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if ((table.style(window) & SS_NOTIFY) != 0)
            send_command_notification(window, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        // This fills the whole client area, so the icon has to be drawn afterwards or it would be
        // painted over.
        detail::paint_text_control(table, window, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
        // An icon static shows its icon at its top-left corner, over the face.
        if ((table.style(window) & SS_TYPEMASK) == SS_ICON && m_image != nullptr && m_image_is_icon)
        {
            CDC dc;
            if (dc.CreateWindowDC(window))
                dc.DrawIcon(0, 0, static_cast<HICON>(m_image));
        }
        return 0;
    case WM_SETTEXT:
        table.invalidate(window);
        return table.def_window_proc(window, message, wparam, lparam);
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

LRESULT dialog_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case DM_GETDEFID:
        // An id of 0 stands for no default button. Callers recognise a real answer by DC_HASDEFID
        // in the high word, with the id in the low 16 bits.
        if (m_default_id == 0)
            return 0;
        return MAKELRESULT(static_cast<uint16_t>(m_default_id), static_cast<uint16_t>(DC_HASDEFID));
    case DM_SETDEFID:
        m_default_id = static_cast<int>(wparam);
        return 1;
    case WM_NEXTDLGCTL:
    {
        HWND target = nullptr;
        // The low word of LPARAM decides what WPARAM is: the handle of the control to focus, or a
        // direction, where nonzero means the previous tab stop.
        if (LOWORD(static_cast<uintptr_t>(lparam)) != 0)
            target = reinterpret_cast<HWND>(wparam);
        else
            target = next_dialog_tab_item(table, window, table.get_focus(), wparam != 0);
        if (target != nullptr)
        {
            table.set_focus(target);
            const LRESULT wants = table.send(target, WM_GETDLGCODE, 0, 0);
            // An edit control gets its whole text selected, as the platform's dialogs do.
            if ((wants & DLGC_HASSETSEL) != 0)
                table.send(target, EM_SETSEL, 0, -1);
            // A focused push button is drawn as the default one; otherwise the dialog's default
            // button is.
            HWND default_button = target;
            // The default look follows the focus, but the stored default id does not change. When
            // focus goes from OK to Cancel, Cancel gets the look; when it goes on to an edit, the
            // button with the stored id gets it back. With no such button, no child keeps it.
            if ((wants & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0)
            {
                const LRESULT defined = table.send(window, DM_GETDEFID, 0, 0);
                default_button = HIWORD(static_cast<uintptr_t>(defined)) == DC_HASDEFID
                                     ? table.child_by_id(window, LOWORD(static_cast<uintptr_t>(defined)))
                                     : nullptr;
            }
            // Only direct children are restyled. The style message goes just to a button whose
            // look must change, so the others are not repainted.
            for (HWND child : table.children(window))
            {
                const LRESULT code = table.send(child, WM_GETDLGCODE, 0, 0);
                if (child != default_button && (code & DLGC_DEFPUSHBUTTON) != 0)
                    table.send(child, BM_SETSTYLE, BS_PUSHBUTTON, 1);
                else if (child == default_button && (code & DLGC_UNDEFPUSHBUTTON) != 0)
                    table.send(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
            }
        }
        return 0;
    }
    case WM_PAINT:
    {
        // The dialog's face, as the system erases a dialog the program does not paint itself.
        CDC dc;
        if (dc.CreateWindowDC(window))
        {
            RECT r{};
            table.client_rect(window, r);
            dc.FillSolidRect(0, 0, r.right, r.bottom, table.sys_color(COLOR_3DFACE));
            GdiFlush();
        }
        table.validate(window);
        return 0;
    }
    // The dialog is not destroyed here; what happens is up to the program's handler for IDCANCEL.
    // Without a cancel button the command is still sent, with a null handle, and a disabled one
    // makes closing do nothing.
    case WM_CLOSE:
        // Closing a dialog is its cancel button, when that exists and is enabled.
        if (HWND cancel = table.child_by_id(window, IDCANCEL); cancel == nullptr || table.is_enabled(cancel))
            table.send(window, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(IDCANCEL), 0),
                       reinterpret_cast<LPARAM>(cancel));
        return 0;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

// True means the message has been dealt with, either as a dialog key or by dispatching it below,
// so the caller must not dispatch it again. False means it belongs to some other window.
bool is_dialog_message(window_table &table, HWND dialog, const MSG &message)
{
    if (message.hwnd == nullptr || (message.hwnd != dialog && !table.is_child(dialog, message.hwnd)))
        return false;
    dialog = keys_dialog(table, dialog);
    const auto key = static_cast<int>(message.wParam);
    // One comparison serves both messages, because the key codes of Tab, Enter and Escape (9, 13,
    // 27) are also the characters they produce.
    const bool dialog_key = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
    if ((message.message == WM_KEYDOWN || message.message == WM_CHAR) && dialog_key)
    {
        MSG copy = message;
        const LRESULT wants =
            table.send(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&copy));
        // The focused control may claim the key first. A multi-line edit with ES_WANTRETURN does
        // so for Enter, which then goes to the ordinary dispatch below and becomes a new line.
        const bool taken_by_control = (wants & DLGC_WANTALLKEYS) != 0 ||
                                      (key == VK_TAB && (wants & DLGC_WANTTAB) != 0) ||
                                      (key != VK_TAB && (wants & DLGC_WANTMESSAGE) != 0);
        if (!taken_by_control)
        {
            // The key press has already done the dialog's work, so its character is swallowed and
            // one stroke does not act twice.
            if (message.message == WM_CHAR)
                return true;
            if (key == VK_TAB)
                table.send(dialog, WM_NEXTDLGCTL, table.get_key_state(VK_SHIFT) < 0 ? 1 : 0, 0);
            else if (key == VK_RETURN)
            {
                // Enter means OK when no push button has the focus and the dialog names no default
                // id.
                int id = IDOK;
                // A focused push button is the one Enter presses; it tells its own parent, which
                // may be a page of the dialog.
                HWND owner = dialog;
                if ((wants & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 &&
                    table.parent(message.hwnd) != nullptr)
                {
                    id = table.id(message.hwnd);
                    owner = table.parent(message.hwnd);
                }
                else
                {
                    const LRESULT defined = table.send(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(static_cast<uintptr_t>(defined)) == DC_HASDEFID)
                        id = LOWORD(static_cast<uintptr_t>(defined));
                }
                HWND button = table.child_by_id(owner, id);
                // The command goes out even if no button has the id, with a null handle, so a
                // dialog without an OK button can still answer Enter. A disabled button blocks it
                // with a beep.
                if (button == nullptr || table.is_enabled(button))
                    table.send(owner, WM_COMMAND,
                               MAKEWPARAM(static_cast<uint16_t>(id), static_cast<uint16_t>(BN_CLICKED)),
                               reinterpret_cast<LPARAM>(button));
                else
                    table.message_beep(MB_OK);
            }
            else
            {
                HWND cancel = table.child_by_id(dialog, IDCANCEL);
                // Escape follows the same rule as closing the dialog, and a disabled cancel button
                // swallows the key without a beep.
                if (cancel == nullptr || table.is_enabled(cancel))
                    table.send(dialog, WM_COMMAND,
                               MAKEWPARAM(static_cast<uint16_t>(IDCANCEL), static_cast<uint16_t>(BN_CLICKED)),
                               reinterpret_cast<LPARAM>(cancel));
            }
            return true;
        }
    }
    // Translation is what turns key presses into WM_CHAR, so edits in the dialog would receive no
    // typed text without it.
    table.translate_message(message);
    table.dispatch(message);
    return true;
}

HWND next_dialog_tab_item(window_table &table, HWND dialog, HWND control, bool previous)
{
    std::vector<HWND> all;
    // Two lists are kept: all controls give the starting position, while the stops are the
    // possible targets. The starting control may itself be disabled, hidden or no tab stop and
    // still has a place in the order.
    tab_order(table, dialog, all);
    std::vector<HWND> stops;
    for (HWND child : all)
        if ((table.style(child) & WS_TABSTOP) != 0 && table.is_visible(child) && table.is_enabled(child))
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    // The control may be a grandchild (the edit of a combo box): the item that holds it counts.
    HWND own = control;
    while (own != nullptr && own != dialog && std::find(all.begin(), all.end(), own) == all.end())
        own = table.parent(own);
    auto at = std::find(all.begin(), all.end(), own);
    // With no focused control, or one outside the dialog, the search begins at the first stop, or
    // at the last when going backwards.
    if (at == all.end())
        return previous ? stops.back() : stops.front();
    const size_t n = all.size();
    size_t index = static_cast<size_t>(at - all.begin());
    for (size_t step = 1; step <= n; ++step)
    {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: from
        // index 0 of 4, one step back is (0 + 4 - 1) % 4 = 3. The last step comes back to the
        // start, so a lone tab stop is its own successor.
        const size_t i = previous ? (index + n - step) % n : (index + step) % n;
        HWND candidate = all[i];
        if (std::find(stops.begin(), stops.end(), candidate) != stops.end())
            return candidate;
    }
    return nullptr;
}

HWND next_dialog_group_item(window_table &table, HWND dialog, HWND control, bool previous)
{
    // Only direct children of the given dialog have a group here; a control inside one of its
    // pages needs that page passed as the dialog.
    if (control == nullptr || table.parent(control) != dialog)
        return nullptr;
    const std::vector<HWND> group = button_group(table, control);
    auto at = std::find(group.begin(), group.end(), control);
    const size_t n = group.size();
    const size_t index = static_cast<size_t>(at - group.begin());
    // Moves round the group in a circle, so in {A, B, C} the one after C is A. WS_TABSTOP plays no
    // part, since the unchecked radio buttons of a group lack it. If no other member is visible
    // and enabled, the control itself is returned.
    for (size_t step = 1; step < n; ++step)
    {
        HWND candidate = group[previous ? (index + n - step) % n : (index + step) % n];
        if (table.is_visible(candidate) && table.is_enabled(candidate))
            return candidate;
    }
    return control;
}

void erase_with_class_brush(HWND window, void *dc, void *brush)
{
    CDC *target = CDC::FromHandle(static_cast<HDC>(dc));
    window_table *table = window_table::current();
    if (target == nullptr || table == nullptr)
        return;
    RECT client{0, 0, 0, 0};
    table->client_rect(window, client);
    const auto value = reinterpret_cast<uintptr_t>(brush);
    // A window class may give a system colour index plus one in place of a brush handle, and such
    // small numbers are told apart by their size. COLOR_WINDOW is 5, so it arrives as 6 and is
    // turned back into 5.
    if (value != 0 && value < 0x100)
        target->FillSolidRect(&client, table->sys_color(static_cast<int>(value) - 1));
    else if (CBrush *owner = CBrush::FromHandle(static_cast<HGDIOBJ>(brush)))
        target->FillRect(&client, owner);
}

void erase_on_default_paint(window_table &table, HWND window)
{
    CDC dc;
    // The erasing goes by message, so a window with its own WM_ERASEBKGND handler paints its
    // background itself. The context lasts only for the send; if it cannot be made, nothing is
    // erased.
    if (dc.CreateWindowDC(window))
        table.send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
}
} // namespace platform::ui
