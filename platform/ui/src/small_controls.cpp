// Tab controls, progress bars, up-down controls, scroll bars and tooltips.
#include <platform/ui/controls.h>

#include "control_helpers.h"

#include <platform/ui/dc.h>

#include <algorithm>
#include <string>

namespace platform::ui
{
namespace
{
// A number with thousands separators, as an up-down control writes into its buddy.
std::wstring small_grouped_number(int value, bool group)
{
    // Widened to 64 bits before the sign is turned, since the lowest int has no positive
    // counterpart in 32.
    std::wstring digits = std::to_wstring(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    // Works from the right so that positions still to come stay valid: "1234567" gets a comma at 4
    // and then at 1, giving "1,234,567". Three digits or fewer get none.
    if (group)
        for (ptrdiff_t at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), 1, L',');
    // The sign is added last, so it never counts as a digit in the grouping.
    return value < 0 ? L"-" + digits : digits;
}
} // namespace

// At least as high as the native tab widget needs. Rectangles, hit tests and the display area all
// use this one height and so agree with each other.
int tab_model::strip_height(const window_table &table) const
{
    return std::max<int>(tab_height, table.native_least_size(m_window, TABCONTROL_CLASS).cy);
}

// A choice made by the user, unlike TCM_SETCURSEL: the parent hears of it twice and can refuse it
// at the first notice. False means that nothing changed.
bool tab_model::pick(window_table &table, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_tabs.size() || index == m_current)
        return false;
    NMHDR changing;
    // A nonzero answer to TCN_SELCHANGING keeps the old tab.
    if (send_notify(m_window, changing, TCN_SELCHANGING) != 0)
        return false;
    // Stored before TCN_SELCHANGE goes out, so that a parent asking for the selection in its
    // handler gets the new tab.
    m_current = index;
    m_focus = index;
    table.invalidate(m_window);
    NMHDR change;
    send_notify(m_window, change, TCN_SELCHANGE);
    return true;
}

LRESULT tab_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    // The cast through a signed type turns a wparam of -1 back into -1, which then fails the range
    // test.
    const auto index = static_cast<int>(static_cast<intptr_t>(wparam));
    const bool valid = index >= 0 && static_cast<size_t>(index) < m_tabs.size();
    // Measured only by the messages that need it, as it asks the table for the native size.
    const auto strip = [&] { return strip_height(table); };
    switch (message)
    {
    case TCM_INSERTITEMW: {
        const auto *item = reinterpret_cast<const TCITEMW *>(lparam);
        if (item == nullptr || index < 0)
            return -1;
        tab t;
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr)
            t.text = item->pszText;
        if ((item->mask & TCIF_IMAGE) != 0)
            t.image = item->iImage;
        if ((item->mask & TCIF_PARAM) != 0)
            t.data = item->lParam;
        // An index past the end appends: with 3 tabs, index 10 inserts at 3 and returns 3.
        const size_t at = std::min(static_cast<size_t>(index), m_tabs.size());
        m_tabs.insert(m_tabs.begin() + static_cast<ptrdiff_t>(at), std::move(t));
        // With no tab selected, the first one becomes current without a notification. Otherwise
        // the selection stays on the same tab: current 2 becomes 3 when a tab goes in at 1.
        if (m_current < 0)
            m_current = 0;
        else if (m_current >= static_cast<int>(at) && m_tabs.size() > 1)
            ++m_current;
        table.invalidate(window);
        return static_cast<LRESULT>(at);
    }
    case TCM_DELETEITEM:
        if (!valid)
            return 0;
        m_tabs.erase(m_tabs.begin() + index);
        // Deleting the current tab leaves none selected, and the program has to choose one.
        // Deleting one before it moves the index along: current 3 becomes 2 when tab 1 goes.
        if (m_current == index)
            m_current = -1;
        else if (m_current > index)
            --m_current;
        table.invalidate(window);
        return 1;
    case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_current = -1;
        m_focus = -1;
        table.invalidate(window);
        return 1;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(m_tabs.size());
    case TCM_GETITEMW: {
        auto *item = reinterpret_cast<TCITEMW *>(lparam);
        if (item == nullptr || !valid)
            return 0;
        const tab &t = m_tabs[static_cast<size_t>(index)];
        // The mask says which fields the caller wants; the others stay as they were.
        if ((item->mask & TCIF_TEXT) != 0)
            detail::copy_to_buffer(t.text, item->pszText, item->cchTextMax);
        if ((item->mask & TCIF_IMAGE) != 0)
            item->iImage = t.image;
        if ((item->mask & TCIF_PARAM) != 0)
            item->lParam = t.data;
        if ((item->mask & TCIF_STATE) != 0)
            item->dwState = t.state & item->dwStateMask;
        return 1;
    }
    case TCM_SETITEMW: {
        const auto *item = reinterpret_cast<const TCITEMW *>(lparam);
        if (item == nullptr || !valid)
            return 0;
        tab &t = m_tabs[static_cast<size_t>(index)];
        // A null text with the text bit set empties the label.
        if ((item->mask & TCIF_TEXT) != 0)
            t.text = item->pszText != nullptr ? item->pszText : L"";
        if ((item->mask & TCIF_IMAGE) != 0)
            t.image = item->iImage;
        if ((item->mask & TCIF_PARAM) != 0)
            t.data = item->lParam;
        // Only bits named in the state mask change: state 1 with mask 2 and new bits 3 gives 3,
        // and the first bit comes from the old state.
        if ((item->mask & TCIF_STATE) != 0)
            t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        table.invalidate(window);
        return 1;
    }
    case TCM_GETCURSEL:
        return m_current;
    case TCM_SETCURSEL: {
        // Set by the program: no notifications.
        const int previous = m_current;
        // An index out of range returns -1 and keeps the current selection; it does not clear it.
        if (!valid)
            return -1;
        m_current = index;
        table.invalidate(window);
        return previous;
    }
    case TCM_GETCURFOCUS:
        // Until a focus has been set, the current tab counts as the focused one.
        return m_focus >= 0 ? m_focus : m_current;
    case TCM_SETCURFOCUS:
        if (valid)
            m_focus = index;
        return 0;
    case TCM_GETITEMRECT: {
        auto *r = reinterpret_cast<RECT *>(lparam);
        if (r == nullptr || !valid)
            return 0;
        *r = RECT{index * tab_width, 0, (index + 1) * tab_width, strip()};
        return 1;
    }
    case TCM_HITTEST: {
        auto *hit = reinterpret_cast<TCHITTESTINFO *>(lparam);
        if (hit == nullptr)
            return -1;
        const int x = hit->pt.x, y = hit->pt.y;
        // x is tested for being negative because the division rounds toward zero: with tabs 80
        // wide, -5 / 80 is 0 and would hit the first tab.
        if (y >= 0 && y < strip() && x >= 0 && static_cast<size_t>(x / tab_width) < m_tabs.size())
        {
            hit->flags = TCHT_ONITEM;
            return x / tab_width;
        }
        hit->flags = TCHT_NOWHERE;
        return -1;
    }
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
        // pick() itself turns down an index behind the last tab and a click on the current one.
        if (y >= 0 && y < strip() && x >= 0)
            pick(table, x / tab_width);
        return 0;
    }
    case TCM_ADJUSTRECT: {
        auto *r = reinterpret_cast<RECT *>(lparam);
        if (r == nullptr)
            return 0;
        // The display area lies below the tabs inside a border of 2 pixels (wparam: the other way).
        if (wparam != 0)
        {
            // Exactly undoes the branch below, so a rectangle sent through both comes back
            // unchanged.
            r->left -= 2;
            r->right += 2;
            r->top -= strip() + 2;
            r->bottom += 2;
        }
        else
        {
            r->left += 2;
            r->right -= 2;
            // With a strip of 24 pixels, a top of 0 becomes 26.
            r->top += strip() + 2;
            r->bottom -= 2;
        }
        return 0;
    }
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

int progress_model::clamp(int position) const noexcept
{
    // The range may run backwards, while std::clamp needs its lower bound first.
    return std::clamp(position, std::min(m_low, m_high), std::max(m_low, m_high));
}

LRESULT progress_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Taken before the change. Each end has 16 bits in the result, so a wider range comes back
        // cut.
        const LRESULT previous = MAKELRESULT(static_cast<uint16_t>(m_low), static_cast<uint16_t>(m_high));
        if (message == PBM_SETRANGE)
        {
            // The short form packs both ends into lparam as signed words; the cast to int16_t
            // keeps -1 from becoming 65535.
            m_low = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
            m_high = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
        }
        else
        {
            m_low = static_cast<int>(static_cast<intptr_t>(wparam));
            m_high = static_cast<int>(lparam);
        }
        // The position is pulled into the new range, so it never lies outside between messages.
        m_position = clamp(m_position);
        table.invalidate(window);
        return previous;
    }
    case PBM_GETRANGE: {
        // The caller's structure is optional and is filled as two ints, the low end first.
        if (lparam != 0)
        {
            auto *range = reinterpret_cast<int *>(lparam);
            range[0] = m_low;
            range[1] = m_high;
        }
        // wparam picks which end is returned: the low one when it is nonzero.
        return wparam != 0 ? m_low : m_high;
    }
    case PBM_SETPOS: {
        const int previous = m_position;
        m_position = clamp(static_cast<int>(static_cast<intptr_t>(wparam)));
        table.invalidate(window);
        return previous;
    }
    case PBM_DELTAPOS: {
        const int previous = m_position;
        // Stops at the ends, unlike PBM_STEPIT, which starts over.
        m_position = clamp(m_position + static_cast<int>(static_cast<intptr_t>(wparam)));
        table.invalidate(window);
        return previous;
    }
    case PBM_SETSTEP: {
        const int previous = m_step;
        m_step = static_cast<int>(static_cast<intptr_t>(wparam));
        return previous;
    }
    case PBM_STEPIT: {
        const int previous = m_position;
        // In a range of 0 to 100, a step of 10 from 95 reaches 105 and goes on at 5; a step of -10
        // from 3 reaches -7 and goes on at 93.
        int next = m_position + m_step;
        // Past the end the bar starts over from the beginning.
        if (next > m_high)
            next = m_low + (next - m_high);
        else if (next < m_low)
            next = m_high - (m_low - next);
        // A step longer than the range is still outside after one turn: 95 plus 250 is 345, turns
        // into 245 and ends at 100.
        m_position = clamp(next);
        table.invalidate(window);
        return previous;
    }
    case PBM_GETPOS:
        return m_position;
    case PBM_SETBARCOLOR: {
        const COLORREF previous = m_bar;
        m_bar = static_cast<COLORREF>(lparam);
        table.invalidate(window);
        return static_cast<LRESULT>(previous);
    }
    case PBM_SETBKCOLOR: {
        const COLORREF previous = m_background;
        m_background = static_cast<COLORREF>(lparam);
        table.invalidate(window);
        return static_cast<LRESULT>(previous);
    }
    case PBM_SETMARQUEE:
        m_marquee = wparam != 0;
        return 1;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

// Stores the position as given, so callers bring it into the range first. With UDS_SETBUDDYINT the
// buddy's text follows in the same call.
void updown_model::set_position(window_table &table, int position)
{
    m_position = position;
    if (m_buddy != nullptr && (table.style(m_window) & UDS_SETBUDDYINT) != 0)
    {
        std::wstring text;
        if (m_base == 16)
        {
            wchar_t buffer[16];
            // At least four hex digits: 255 is written as 0x00FF. Eight digits with the prefix and
            // terminator fit into the 16 characters.
            swprintf(buffer, std::size(buffer), L"0x%04X", static_cast<unsigned>(position));
            text = buffer;
        }
        else
            text = small_grouped_number(position, (table.style(m_window) & UDS_NOTHOUSANDS) == 0);
        table.set_window_text(m_buddy, text);
    }
}

void updown_model::attach(window_table &table, HWND buddy, int width)
{
    // Set before the windows are moved, because the arrows' WM_WINDOWPOSCHANGING handler looks at
    // the buddy to decide which way to grow.
    m_buddy = buddy;
    // A null buddy just ends the pairing; no window is moved.
    if (buddy == nullptr || !table.exists(buddy))
        return;
    const uint32_t style = table.style(m_window);
    // The arrows take the given width off the field's side and sit there, beside the field: a
    // native arrow pair wider than that grows away from the field, never over its text.
    if ((style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0)
    {
        const RECT field = table.window_rect(buddy);
        RECT shrunk = field;
        // At most half of the field is taken: from a field 50 wide, a width of 40 takes 25.
        const int taken = std::clamp(width, 0, static_cast<int>(field.right - field.left) / 2);
        int x = 0;
        if ((style & UDS_ALIGNLEFT) != 0)
        {
            x = field.left;
            shrunk.left += taken;
        }
        else
        {
            // A field from 100 to 200 that gives up 18 ends at 182, and the arrows start there.
            shrunk.right -= taken;
            x = shrunk.right;
        }
        table.set_window_pos(buddy, nullptr, shrunk.left, shrunk.top, shrunk.right - shrunk.left,
                             shrunk.bottom - shrunk.top, SWP_NOZORDER | SWP_NOACTIVATE);
        table.set_window_pos(m_window, nullptr, x, field.top, taken, field.bottom - field.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Up and Down in the field move the arrows' value, as the arrows do.
    if ((style & UDS_ARROWKEYS) != 0)
    {
        // The procedure keeps the handle, not the model, because the field can outlive the arrows;
        // the model is looked up again at each key.
        const HWND arrows = m_window;
        table.set_procedure(buddy,
                            [&table, arrows](HWND window, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT
                            {
                                // The procedure stays on a field after the arrows have moved to
                                // another buddy. The buddy test lets such a field handle its keys
                                // as usual.
                                if (message == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN))
                                    if (auto *model = table.exists(arrows) ? table.model_as<updown_model>(arrows)
                                                                           : nullptr;
                                        model != nullptr && model->buddy() == window)
                                    {
                                        model->spin(table, wparam == VK_UP ? 1 : -1);
                                        return 0;
                                    }
                                return table.default_handling(window, message, wparam, lparam);
                            });
    }
}

// One step by the user, from the arrows or from the field's keys. The parent can refuse or change
// it before it counts and gets a scroll message once the position has moved.
void updown_model::spin(window_table &table, int delta)
{
    if (!table.is_enabled(m_window) || delta == 0)
        return;
    // The value the field shows is where the step starts: the program may have written it there.
    if (m_buddy != nullptr && (table.style(m_window) & UDS_SETBUDDYINT) != 0)
        handle(table, m_window, UDM_GETPOS32, 0, 0);
    // The arrows go from the low end to the high end, whichever way the range runs.
    const int step = m_high >= m_low ? delta : -delta;
    NMUPDOWN info;
    info.iPos = m_position;
    info.iDelta = step;
    // The parent may stop the step with a nonzero answer or write another iDelta, which is why the
    // sum below uses info and not step.
    if (send_notify(m_window, info.hdr, UDN_DELTAPOS) != 0)
        return;
    const int lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
    // In a range of 0 to 10, a step of 1 from 10 gives 11: with UDS_WRAP it lands on 0, otherwise
    // it stays at 10. Wrapping goes to the other end itself, however far the step went past.
    int next = m_position + info.iDelta;
    if (next > hi)
        next = (table.style(m_window) & UDS_WRAP) != 0 ? lo : hi;
    else if (next < lo)
        next = (table.style(m_window) & UDS_WRAP) != 0 ? hi : lo;
    // At a closed end nothing moves, so there is no repaint and no scroll message.
    if (next == m_position)
        return;
    // The position and the buddy's text are up to date before the parent is told.
    set_position(table, next);
    table.invalidate(m_window);
    const unsigned scroll = (table.style(m_window) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
    // The message has only 16 bits for the position; a parent with a wider range reads it by
    // UDM_GETPOS32.
    if (HWND up = table.parent(m_window))
        table.send(up, scroll, MAKEWPARAM(static_cast<uint16_t>(SB_THUMBPOSITION), static_cast<uint16_t>(next)),
                   reinterpret_cast<LPARAM>(m_window));
}

LRESULT updown_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    // The ends in ascending order, for tests and clamping; m_low and m_high keep the direction the
    // program gave them.
    const int lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
    switch (message)
    {
    case UDM_SETRANGE:
        // The high end sits in the low word. Both words are signed, so negative ends survive.
        m_high = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
        m_low = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<uint16_t>(m_high), static_cast<uint16_t>(m_low));
    case UDM_SETRANGE32:
        m_low = static_cast<int>(static_cast<intptr_t>(wparam));
        m_high = static_cast<int>(lparam);
        return 0;
    case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants one end only.
        if (wparam != 0)
            *reinterpret_cast<int *>(wparam) = m_low;
        if (lparam != 0)
            *reinterpret_cast<int *>(lparam) = m_high;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        // The position last stored, not what the user may have typed into the buddy since.
        const int previous = m_position;
        const int wanted = message == UDM_SETPOS ? static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)))
                                                 : static_cast<int>(lparam);
        set_position(table, std::clamp(wanted, lo, hi));
        table.invalidate(window);
        return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // With a buddy that shows the number, the position is what the buddy says.
        bool error = false;
        if (m_buddy != nullptr && (table.style(window) & UDS_SETBUDDYINT) != 0)
        {
            std::wstring text = table.get_window_text(m_buddy);
            // Removes the separators that set_position put in, so "1,234" is read as 1234.
            std::erase(text, L',');
            try
            {
                size_t used = 0;
                // Base 16 also accepts the "0x" that set_position writes. Text without a number,
                // or with one too large for an int, throws and ends as an error.
                const int value = std::stoi(text, &used, m_base == 16 ? 16 : 10);
                // "12a" uses 2 of its 3 characters and is an error, as is a number outside the
                // range. In both cases m_position keeps its last good value.
                if (used != text.size() || value < lo || value > hi)
                    error = true;
                else
                    m_position = value;
            }
            catch (const std::exception &)
            {
                error = true;
            }
        }
        // The 32-bit form reports the error through the optional pointer, the short form in the
        // high word of its result.
        if (message == UDM_GETPOS32)
        {
            if (lparam != 0)
                *reinterpret_cast<int *>(lparam) = error ? 1 : 0;
            return m_position;
        }
        return MAKELRESULT(static_cast<uint16_t>(m_position), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        HWND previous = m_buddy;
        // The present width of the arrows is what the new field gives up.
        const RECT r = table.window_rect(window);
        attach(table, reinterpret_cast<HWND>(wparam), r.right - r.left);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(m_buddy);
    case UDM_SETBASE: {
        // Other bases are refused with 0. A new base shows in the buddy when the position is next
        // written.
        if (wparam != 10 && wparam != 16)
            return 0;
        const int previous = m_base;
        m_base = static_cast<int>(wparam);
        return previous;
    }
    case UDM_GETBASE:
        return m_base;
    case WM_CREATE: {
        // Made smaller than the native arrows: grown to them at once.
        // The window made just before is the field, when the arrows take it by themselves.
        if ((table.style(window) & UDS_AUTOBUDDY) != 0)
            if (const HWND before = table.get_window(window, GW_HWNDPREV); before != nullptr)
            {
                // Measured before the arrows are grown, so the field gives up the width the
                // program asked for and not the native one.
                const RECT asked = table.window_rect(window);
                attach(table, before, asked.right - asked.left);
            }
        // Read again, since attach may have moved and resized the window.
        const RECT r = table.window_rect(window);
        const SIZE least = table.native_least_size(window, UPDOWN_CLASS);
        // The size passed is the unchanged one; the call is there to bring on
        // WM_WINDOWPOSCHANGING, which raises it to the native least.
        if (r.right - r.left < least.cx || r.bottom - r.top < least.cy)
            table.set_window_pos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        return table.def_window_proc(window, message, wparam, lparam);
    }
    case WM_WINDOWPOSCHANGING: {
        // Never smaller than the native widget with both arrows, which stays whole; the arrows
        // keep the side they sit on beside their field (the right one unless UDS_ALIGNLEFT).
        auto *pos = reinterpret_cast<WINDOWPOS *>(lparam);
        // A move without a new size has nothing to correct.
        if (pos != nullptr && (pos->flags & SWP_NOSIZE) == 0)
        {
            const SIZE least = table.native_least_size(window, UPDOWN_CLASS);
            // Beside a field the arrows grow away from it; alone they keep their right edge.
            const bool aligned = m_buddy != nullptr && (table.style(window) & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0;
            const bool grow_left = aligned ? (table.style(window) & UDS_ALIGNLEFT) != 0
                                           : (table.style(window) & UDS_ALIGNLEFT) == 0;
            if (pos->cx < least.cx)
            {
                if (grow_left)
                {
                    // Under SWP_NOMOVE the x and y fields carry no position. The current one is
                    // filled in and the flag cleared, or the shift to the left would be ignored.
                    if ((pos->flags & SWP_NOMOVE) != 0)
                    {
                        const RECT r = table.window_rect(window);
                        pos->x = r.left;
                        pos->y = r.top;
                        pos->flags &= ~SWP_NOMOVE;
                    }
                    // At x 100 with a width of 10 and a least width of 30, x becomes 80, so the
                    // right edge stays at 110.
                    pos->x -= least.cx - pos->cx;
                }
                pos->cx = least.cx;
            }
            // Extra height goes downward; the top edge is kept.
            pos->cy = std::max<int>(pos->cy, least.cy);
        }
        return table.def_window_proc(window, message, wparam, lparam);
    }
    case UDM_SETACCEL: {
        const auto *accel = reinterpret_cast<const UDACCEL *>(lparam);
        // A null list with a count is refused, while a null list with a count of zero clears the
        // table.
        if (accel == nullptr && wparam != 0)
            return 0;
        m_accel.assign(accel, accel + wparam);
        return 1;
    }
    case UDM_GETACCEL: {
        auto *out = reinterpret_cast<UDACCEL *>(lparam);
        // Copies no more than the caller has room for but returns the full count, so a call with a
        // null pointer asks for the size.
        const size_t n = std::min<size_t>(wparam, m_accel.size());
        if (out != nullptr)
            std::copy_n(m_accel.begin(), n, out);
        return static_cast<LRESULT>(m_accel.size());
    }
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

int scrollbar_model::clamp(int position) const noexcept
{
    // The last position still shows a full page: with a maximum of 100 and a page of 10 it is 91.
    // A page of 0 counts like one of 1, and the top is then 100.
    const int top = m_info.nMax - std::max(static_cast<int>(m_info.nPage) - 1, 0);
    // A page larger than the range puts the top below the minimum, and the position then stays at
    // nMin: a range of 0 to 5 with a page of 10 gives -4 and so 0.
    return std::clamp(position, m_info.nMin, std::max(m_info.nMin, top));
}

// Only reports what the user did; nPos stays where it is until the program answers, for example
// with SBM_SETPOS.
void scrollbar_model::scroll(window_table &table, unsigned code, int thumb)
{
    if (!table.is_enabled(m_window))
        return;
    // Kept here in full, since the message below carries only 16 bits of it.
    if (code == SB_THUMBTRACK)
        m_info.nTrackPos = clamp(thumb);
    const unsigned message = (table.style(m_window) & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    // Only the two thumb codes carry a position; the others send 0.
    const int position = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? clamp(thumb) : 0;
    if (HWND up = table.parent(m_window))
        table.send(up, message, MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(position)),
                   reinterpret_cast<LPARAM>(m_window));
}

LRESULT scrollbar_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case SBM_SETPOS: {
        const int previous = m_info.nPos;
        m_info.nPos = clamp(static_cast<int>(static_cast<intptr_t>(wparam)));
        // lparam says whether to redraw.
        if (lparam != 0)
            table.invalidate(window);
        return previous;
    }
    case SBM_GETPOS:
        return m_info.nPos;
    case SBM_SETRANGE: {
        // The result is the previous position, not the previous range. The position is then
        // clamped to the new ends.
        const int previous = m_info.nPos;
        m_info.nMin = static_cast<int>(static_cast<intptr_t>(wparam));
        m_info.nMax = static_cast<int>(lparam);
        m_info.nPos = clamp(m_info.nPos);
        return previous;
    }
    case SBM_GETRANGE:
        if (wparam != 0)
            *reinterpret_cast<int *>(wparam) = m_info.nMin;
        if (lparam != 0)
            *reinterpret_cast<int *>(lparam) = m_info.nMax;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto *info = reinterpret_cast<const SCROLLINFO *>(lparam);
        if (info == nullptr)
            return m_info.nPos;
        // The position returned below is the one after the new values were applied.
        detail::apply_scroll_info(m_info, *info);
        if (wparam != 0)
            table.invalidate(window);
        return m_info.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto *info = reinterpret_cast<SCROLLINFO *>(lparam);
        if (info == nullptr)
            return 0;
        detail::read_scroll_info(m_info, *info);
        return 1;
    }
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}

// A tool is known by its window and id together. The pointer leads into m_tools and goes stale
// when a tool is added or removed, so a tool is remembered by its key between messages.
tooltip_model::tool *tooltip_model::find(HWND window, UINT_PTR id)
{
    for (tool &t : m_tools)
        if (t.window == window && t.id == id)
            return &t;
    return nullptr;
}

// The point is in client coordinates of the window given. Where tools overlap, the one added first
// wins; right and bottom edges lie outside.
tooltip_model::tool *tooltip_model::hit(window_table &table, HWND window, POINT point)
{
    for (tool &t : m_tools)
    {
        bool inside = false;
        if ((t.flags & TTF_IDISHWND) != 0)
        {
            // With TTF_IDISHWND the id is itself a window handle, and the tool covers that
            // window's whole client area instead of its rectangle.
            HWND tool_window = reinterpret_cast<HWND>(t.id);
            RECT r;
            inside = tool_window == window && table.client_rect(tool_window, r) && point.x >= r.left &&
                     point.x < r.right && point.y >= r.top && point.y < r.bottom;
        }
        else
            inside = t.window == window && point.x >= t.rect.left && point.x < t.rect.right &&
                     point.y >= t.rect.top && point.y < t.rect.bottom;
        if (inside)
            return &t;
    }
    return nullptr;
}

std::wstring tooltip_model::text_of(window_table &table, tool &t)
{
    if (!t.callback)
        return t.text;
    // A text the tool's window gives when asked (TTN_GETDISPINFOW), its header naming the tool.
    NMTTDISPINFOW info;
    // The tool's window can either write into szText or point lpszText at a text of its own; both
    // are read through lpszText.
    info.lpszText = info.szText;
    info.uFlags = t.flags;
    info.lParam = t.data;
    info.hdr.hwndFrom = m_window;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFOW;
    table.send(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    // LPSTR_TEXTCALLBACKW is a marker and not a string, so it must not be read. A real text is
    // copied before info, which may hold it, goes away.
    if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACKW)
        return info.lpszText;
    return std::wstring();
}

// Looks a tip up without showing it or touching the timers. A tool with an empty text still counts
// as found.
bool tooltip_model::tip_at(window_table &table, HWND window, POINT point, std::wstring &text)
{
    text.clear();
    if (!m_active)
        return false;
    tool *t = hit(table, window, point);
    if (t == nullptr)
        return false;
    text = text_of(table, *t);
    return true;
}

// Searches by key every time, so a tool deleted meanwhile gives null and not a stale pointer.
const tooltip_model::tool *tooltip_model::shown() const noexcept
{
    if (!m_shown.set)
        return nullptr;
    for (const tool &t : m_tools)
        if (t.window == m_shown.window && t.id == m_shown.id)
            return &t;
    return nullptr;
}

namespace
{
constexpr intptr_t kShowTimer = 1;
// While a tip waits or shows, how often the pointer is looked at: the tip goes once it has left
// the tool, also for a window that relays nothing.
constexpr intptr_t kLeaveTimer = 2;
constexpr uint32_t kLeaveCheck = 100;
// The tip's border, inside which its text starts.
constexpr int kTipMargin = 1;
} // namespace

// Brings the tip in line with the last known pointer position, after a pointer move, an added tool
// or an activation. A tool newly under the pointer becomes pending, and its timer leads to show().
void tooltip_model::track(window_table &table)
{
    tool *t = m_active && m_pointer_window != nullptr ? hit(table, m_pointer_window, m_pointer) : nullptr;
    const auto is = [&](const tool_key &k) { return t != nullptr && k.set && k.window == t->window && k.id == t->id; };
    // The same tool again changes nothing; otherwise each small move inside it would restart the
    // delay.
    if (is(m_shown) || is(m_pending))
        return;
    // Comes before the new key and timers are set, because pop() clears m_pending and stops both
    // timers.
    pop(table);
    if (t == nullptr)
        return;
    m_pending = tool_key{t->window, t->id, true};
    table.set_timer(m_window, kShowTimer, m_initial_delay);
    table.set_timer(m_window, kLeaveTimer, kLeaveCheck);
}

// Runs when the delay is over: turns the pending tool into the shown one, with its window sized to
// the text.
void tooltip_model::show(window_table &table)
{
    // The timer would fire again, while one showing per wait is wanted.
    table.kill_timer(m_window, kShowTimer);
    const tool_key key = m_pending;
    m_pending = tool_key{};
    // Looked up anew, since the tool may have been removed during the delay.
    tool *t = key.set ? find(key.window, key.id) : nullptr;
    if (t == nullptr || !m_active)
        return;
    m_text = text_of(table, *t);
    // A tool without text gets no tip, and no TTN_SHOW goes out.
    if (m_text.empty())
        return;
    CDC dc;
    if (!dc.CreateWindowDC(m_window))
        return;
    // Measured in the font that paint() selects, or the text would not fit the window.
    const auto font = table.stored_font(m_window);
    CGdiObject *old_font = font != nullptr ? dc.SelectObject(CGdiObject::FromHandle(static_cast<HGDIOBJ>(font)))
                                           : dc.SelectStockObject(DEFAULT_GUI_FONT);
    // Without a width limit the text is measured as one line with ample room.
    RECT measured{0, 0, m_max_width > 0 ? m_max_width : 0x7FFF, 0};
    dc.DrawText(m_text, &measured, DT_CALCRECT | DT_NOPREFIX | (m_max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    // A calculated rectangle of broken lines keeps the width limit: a text that needs no break
    // is as wide as its extent.
    const int extent = static_cast<int>(dc.GetTextExtent(m_text.c_str(), static_cast<int>(m_text.size())).cx);
    // Under a limit of 300, a text 120 wide gets 120, and one 500 wide is broken and keeps 300 at
    // most.
    measured.right = measured.left + std::min<int>(measured.right - measured.left, extent);
    if (old_font != nullptr)
        dc.SelectObject(old_font);
    // The margin counts on both sides: a text 120 wide makes a window 122 wide.
    const int width = measured.right - measured.left + 2 * kTipMargin;
    const int height = measured.bottom - measured.top + 2 * kTipMargin;
    // Below the pointer, kept on the screen.
    const POINT pointer = table.cursor_pos();
    const RECT work = table.work_area();
    int x = pointer.x, y = pointer.y + 20;
    // An empty work area gives no edges to keep to, so the tip stays where the pointer puts it.
    if (work.right > work.left)
    {
        // On a screen from 0 to 1920, a tip 100 wide at 1900 moves to 1820. The left edge is
        // applied last, so a tip wider than the screen shows its beginning.
        x = std::max<int>(work.left, std::min<int>(x, work.right - width));
        // With no room below, the tip goes above the pointer with a gap of 2 pixels.
        if (y + height > work.bottom)
            y = pointer.y - height - 2;
    }
    table.set_window_pos(m_window, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    // Set before TTN_SHOW is sent, so a handler that asks already finds this tool as the shown
    // one.
    m_shown = key;
    NMHDR header{m_window, key.id, TTN_SHOW};
    table.send(key.window, WM_NOTIFY, key.id, reinterpret_cast<LPARAM>(&header));
    table.show_window(m_window, SW_SHOWNOACTIVATE);
    table.invalidate(m_window);
}

// Ends both a waiting tip and a visible one. It works from keys alone and so can run after the
// tool has been erased.
void tooltip_model::pop(window_table &table)
{
    table.kill_timer(m_window, kShowTimer);
    table.kill_timer(m_window, kLeaveTimer);
    m_pending = tool_key{};
    // A tip that was only waiting never sent TTN_SHOW, so it sends no TTN_POP either.
    if (!m_shown.set)
        return;
    const tool_key key = m_shown;
    // Cleared before the window is hidden and the notice sent: if a handler gets back here, the
    // test above ends the call.
    m_shown = tool_key{};
    table.show_window(m_window, SW_HIDE);
    // The tool's window may have been destroyed while its tip was up.
    if (table.exists(key.window))
    {
        NMHDR header{m_window, key.id, TTN_POP};
        table.send(key.window, WM_NOTIFY, key.id, reinterpret_cast<LPARAM>(&header));
    }
}

void tooltip_model::paint(window_table &table)
{
    CDC dc;
    if (!dc.CreateWindowDC(m_window))
    {
        // Validated even without a context, because an invalid window would be asked to paint
        // again and again.
        table.validate(m_window);
        return;
    }
    table.validate(m_window);
    RECT client{0, 0, 0, 0};
    table.client_rect(m_window, client);
    dc.FillSolidRect(&client, table.sys_color(COLOR_INFOBK));
    CBrush frame(table.sys_color(COLOR_WINDOWFRAME));
    dc.FrameRect(&client, &frame);
    // Font, margin and break flags match those in show(), which sized the window; change them in
    // both places.
    const auto font = table.stored_font(m_window);
    CGdiObject *old_font = font != nullptr ? dc.SelectObject(CGdiObject::FromHandle(static_cast<HGDIOBJ>(font)))
                                           : dc.SelectStockObject(DEFAULT_GUI_FONT);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(table.sys_color(COLOR_INFOTEXT));
    RECT text{client.left + kTipMargin, client.top + kTipMargin, client.right - kTipMargin, client.bottom - kTipMargin};
    dc.DrawText(m_text, &text, DT_NOPREFIX | (m_max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}

LRESULT tooltip_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    // Meaningful for the tool messages only; the other cases read lparam in their own way.
    auto *info = reinterpret_cast<TOOLINFOW *>(lparam);
    switch (message)
    {
    case TTM_ADDTOOLW: {
        // A second tool with the same window and id is refused, which keeps the key unique for
        // find().
        if (info == nullptr || find(info->hwnd, info->uId) != nullptr)
            return 0;
        tool t;
        t.flags = info->uFlags;
        t.window = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        // Tested before the text is copied, since the marker does not point to characters.
        t.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
        if (!t.callback && info->lpszText != nullptr)
            t.text = info->lpszText;
        t.data = info->lParam;
        m_tools.push_back(std::move(t));
        // A tool added under a pointer that is already there waits for its delay from now.
        track(table);
        return 1;
    }
    case TTM_DELTOOLW:
        if (info != nullptr)
        {
            std::erase_if(m_tools, [&](const tool &t) { return t.window == info->hwnd && t.id == info->uId; });
            // The tool is already erased here, so the tip is matched by key. Other tools' tips
            // stay up.
            const auto gone = [&](const tool_key &k) { return k.set && k.window == info->hwnd && k.id == info->uId; };
            if (gone(m_shown) || gone(m_pending))
                pop(table);
        }
        return 0;
    case TTM_NEWTOOLRECTW:
        if (info != nullptr)
            if (tool *t = find(info->hwnd, info->uId))
                t->rect = info->rect;
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (info != nullptr)
            if (tool *t = find(info->hwnd, info->uId))
            {
                // A tip already on screen keeps its old text, because m_text is filled only in
                // show().
                t->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
                t->text = !t->callback && info->lpszText != nullptr ? info->lpszText : L"";
            }
        return 0;
    case TTM_GETTOOLINFOW:
    case TTM_SETTOOLINFOW: {
        if (info == nullptr)
            return 0;
        tool *t = find(info->hwnd, info->uId);
        if (t == nullptr)
            return 0;
        if (message == TTM_GETTOOLINFOW)
        {
            info->uFlags = t->flags;
            info->rect = t->rect;
            info->lParam = t->data;
            // A callback tool returns the marker. A stored text is copied only when the caller
            // supplies a buffer, which must have room for 80 characters.
            if (t->callback)
                info->lpszText = LPSTR_TEXTCALLBACKW;
            else if (info->lpszText != nullptr)
                detail::copy_to_buffer(t->text, info->lpszText, 80);
            return 1;
        }
        // Replaces everything but the window and id, which served to find the tool.
        t->flags = info->uFlags;
        t->rect = info->rect;
        t->data = info->lParam;
        t->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
        t->text = !t->callback && info->lpszText != nullptr ? info->lpszText : L"";
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(m_tools.size());
    case TTM_ACTIVATE:
        m_active = wparam != 0;
        // Switching on uses the last relayed pointer position, so a tip can begin its wait without
        // another mouse move.
        if (m_active)
            track(table);
        else
            pop(table);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = m_max_width;
        // Zero or less means a single line without breaks. The limit counts from the next showing
        // on.
        m_max_width = static_cast<int>(lparam);
        return previous;
    }
    case TTM_SETDELAYTIME:
        // Only the delay before showing is kept; other kinds and negative times are ignored.
        if ((wparam == TTDT_INITIAL || wparam == TTDT_AUTOMATIC) && static_cast<int>(lparam) >= 0)
            m_initial_delay = static_cast<unsigned>(lparam);
        return 0;
    case TTM_RELAYEVENT: {
        const auto *relayed = reinterpret_cast<const MSG *>(lparam);
        if (relayed == nullptr)
            return 0;
        // Moves steer the tip through track(), while button and wheel messages take it down or
        // cancel its wait.
        if (relayed->message == WM_MOUSEMOVE)
        {
            // The position is in client coordinates of the window the message was for, so the two
            // are stored together.
            m_pointer_window = relayed->hwnd;
            m_pointer = POINT{GET_X_LPARAM(relayed->lParam), GET_Y_LPARAM(relayed->lParam)};
            track(table);
        }
        else if (relayed->message != WM_MOUSELEAVE && relayed->message >= WM_LBUTTONDOWN &&
                 relayed->message <= WM_MOUSEWHEEL)
            pop(table);
        return 0;
    }
    case TTM_POP:
        pop(table);
        return 0;
    case WM_TIMER:
        if (wparam == kShowTimer)
            show(table);
        else if (wparam == kLeaveTimer && (m_pending.set || m_shown.set))
        {
            // The pointer on the screen, in the client coordinates of the tool's window.
            const tool_key key = m_shown.set ? m_shown : m_pending;
            POINT at = table.cursor_pos();
            tool *t = find(key.window, key.id);
            // The tip goes when its tool was removed, when the position cannot be converted for
            // its window, or when another tool or none lies under the pointer.
            if (t == nullptr || !table.screen_to_client(key.window, at) || hit(table, key.window, at) != t)
                pop(table);
        }
        return 0;
    case WM_PAINT:
        paint(table);
        return 0;
    case WM_ERASEBKGND:
        // Tells the system that erasing is done, as paint() fills the whole client area itself.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        // The tip lies over its tool: what the pointer does on it is done on the tool's window.
        const tool_key key = m_shown;
        if (!key.set || !table.exists(key.window))
            return 0;
        POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        // Goes by way of screen coordinates, since the tip and the tool's window have different
        // origins.
        table.client_to_screen(window, at);
        table.screen_to_client(key.window, at);
        // A click takes the tip down, while a mere move leaves it up.
        if (message != WM_MOUSEMOVE)
            pop(table);
        // Posted and not sent, so the tool's window handles it after this message has been dealt
        // with.
        table.post(key.window, message, wparam, MAKELPARAM(at.x, at.y));
        return 0;
    }
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}
} // namespace platform::ui
