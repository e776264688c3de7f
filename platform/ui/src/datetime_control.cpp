// Date-time pickers and their display formats.
#include <platform/ui/controls.h>

#include "control_helpers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform::ui
{
namespace
{
// Implements the date-time picker: it splits a display format into literal and field segments,
// formats a time through them, and lets keys or a spin button change one field at a time. The
// segments are worked out afresh from the current format whenever they are needed, and m_field is
// an index into them, so a format change must go through format_changed. User edits build a
// changed copy of m_time and pass it to set_by_user, which checks it, stores it and notifies the
// parent. Messages that set the value store it without that notification.
constexpr const wchar_t *k_datetime_months[12] = {L"January",   L"February", L"March",    L"April",
                                                  L"May",       L"June",     L"July",     L"August",
                                                  L"September", L"October",  L"November", L"December"};
constexpr const wchar_t *k_datetime_days[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                               L"Thursday", L"Friday", L"Saturday"};

// The width is a minimum padded with zeros: 5 at width 2 gives "05", and 12 at width 1 still gives
// "12".
std::wstring datetime_number(int value, int width)
{
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"%0*d", width, value);
    return buffer;
}

bool datetime_is_field(wchar_t c)
{
    return c == L'd' || c == L'M' || c == L'y' || c == L'h' || c == L'H' || c == L'm' || c == L's' ||
           c == L't';
}

// The ordering key of a picker value (milliseconds are left out, as the picker shows none).
uint64_t datetime_key(const SYSTEMTIME &t)
{
    // Each multiplier is larger than the greatest value of the field added after it (13 over month
    // 12, 32 over day 31), so a later field cannot outweigh an earlier one. The last second of 1
    // January therefore stays below midnight of 2 January.
    return ((((static_cast<uint64_t>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 +
            t.wMinute) *
               60 +
           t.wSecond;
}

bool datetime_valid(const SYSTEMTIME &t)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked here before it indexes the day table below.
    if (t.wYear < 1601 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return false;
    const bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    return t.wDay <= days[t.wMonth - 1] + (t.wMonth == 2 && leap ? 1 : 0);
}
} // namespace

int day_of_week(int year, int month, int day)
{
    // Zeller's congruence, turned to 0 = Sunday.
    if (month < 3)
    {
        // January and February count as months 13 and 14 of the year before, which puts the leap
        // day at the end of the counted year.
        month += 12;
        year -= 1;
    }
    const int k = year % 100, j = year / 100;
    // For 1 March 2024, k is 24 and j is 20: 1 + 10 + 24 + 6 + 5 + 100 = 146, and 146 % 7 = 6.
    const int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    // The congruence counts from Saturday as 0, so the 6 of that example becomes 5, a Friday.
    return (h + 6) % 7;
}

namespace
{
bool datetime_letter(wchar_t c)
{
    return datetime_is_field(c) || c == L'X';
}

// Gives the parts in display order: "M/d/yyyy" makes five segments, the fields at 0, 2 and 4 and
// the slashes at 1 and 3. Those positions are what m_field refers to.
std::vector<datetime_model::segment> split_date_time_format(std::wstring_view format)
{
    std::vector<datetime_model::segment> out;
    // Neighbouring literal characters join one segment, whether quoted or not; a new one starts
    // only at the beginning or after a field.
    auto literal = [&out](wchar_t c)
    {
        if (out.empty() || out.back().field)
            out.push_back(datetime_model::segment{});
        out.back().text.push_back(c);
    };
    for (size_t i = 0; i < format.size();)
    {
        const wchar_t c = format[i];
        if (c == L'\'')
        {
            // A quoted literal; two quotes in a row are one quote, inside or outside.
            if (i + 1 < format.size() && format[i + 1] == L'\'')
            {
                literal(L'\'');
                i += 2;
                continue;
            }
            ++i;
            // A quote that is not closed runs to the end of the format, making the rest literal.
            while (i < format.size())
            {
                if (format[i] == L'\'')
                {
                    if (i + 1 < format.size() && format[i + 1] == L'\'')
                    {
                        literal(L'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(format[i++]);
            }
            continue;
        }
        if (!datetime_letter(c))
        {
            literal(c);
            ++i;
            continue;
        }
        // A field is a run of one and the same letter, so "MMdd" splits into two fields without a
        // separator.
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        datetime_model::segment field;
        field.field = true;
        field.letter = c;
        field.run = run;
        // The letters are kept as text because the parent is given them when a callback field is
        // asked about.
        field.text.assign(run, c);
        out.push_back(std::move(field));
        i += run;
    }
    return out;
}

// The run length picks the form: for days and months, one or two letters give a number, three a
// short name, and more the full name.
std::wstring format_field(const SYSTEMTIME &time, wchar_t letter, size_t run)
{
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
    switch (letter)
    {
    case L'd':
        if (run <= 2)
            return datetime_number(time.wDay, static_cast<int>(run));
        else
        {
            // The weekday is worked out from the date, not read from wDayOfWeek, so a caller may
            // leave that member unset.
            std::wstring day = k_datetime_days[day_of_week(time.wYear, time.wMonth, time.wDay)];
            return run == 3 ? day.substr(0, 3) : day;
        }
    case L'M':
        if (run <= 2)
            return datetime_number(time.wMonth, static_cast<int>(run));
        else
        {
            // The clamp keeps the table index valid even for a month of 0, since format_date_time
            // does not check its time.
            std::wstring month = k_datetime_months[std::clamp<int>(time.wMonth, 1, 12) - 1];
            return run == 3 ? month.substr(0, 3) : month;
        }
    case L'y':
        if (run == 1)
            return datetime_number(time.wYear % 10, 1);
        if (run == 2)
            return datetime_number(time.wYear % 100, 2);
        return datetime_number(time.wYear, 4);
    case L'h':
        return datetime_number(hour12, run >= 2 ? 2 : 1);
    case L'H':
        return datetime_number(time.wHour, run >= 2 ? 2 : 1);
    case L'm':
        return datetime_number(time.wMinute, run >= 2 ? 2 : 1);
    case L's':
        return datetime_number(time.wSecond, run >= 2 ? 2 : 1);
    case L't':
        return run == 1 ? (time.wHour < 12 ? L"A" : L"P") : (time.wHour < 12 ? L"AM" : L"PM");
    default:
        // A callback field without a parent to ask shows its letters.
        return std::wstring(run, letter);
    }
}

// The month is clamped for the table lookup, so an out-of-range month does not read outside it.
int days_in_month(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[std::clamp(month, 1, 12) - 1] + (month == 2 && leap ? 1 : 0);
}

// A field stepped by delta, wrapping within its range, or set to its first or last value.
// The virtual key of the numeric pad's 0; its other digits follow.
constexpr int kNumpad0 = 0x60;

// A digit or Backspace, which type into the current field.
bool typed_key(int key)
{
    // The pad's digits end at 0x69, which leaves its plus and minus keys to step the field.
    return key == VK_BACK || (key >= L'0' && key <= L'9') || (key >= kNumpad0 && key <= kNumpad0 + 9);
}

int stepped(int value, int low, int high, int delta, int end)
{
    if (end < 0)
        return low;
    if (end > 0)
        return high;
    const int span = high - low + 1;
    // Adding the span before the second remainder turns a negative result positive. Day 1 of a
    // 31-day month stepped by -1: -1 % 31 = -1, then 30, so day 31. Minute 59 stepped by 1 gives
    // 60 % 60 = 0.
    return low + (((value - low + delta) % span) + span) % span;
}
} // namespace

// Works without a window, so callback fields come out as their own letters.
std::wstring format_date_time(const SYSTEMTIME &time, std::wstring_view format)
{
    std::wstring out;
    for (const datetime_model::segment &part : split_date_time_format(format))
        out += part.field ? format_field(time, part.letter, part.run) : part.text;
    return out;
}

// Both ends belong to the range, and an end whose flag is not set does not limit. Milliseconds
// play no part, as the keys leave them out.
bool datetime_model::in_range(const SYSTEMTIME &time) const
{
    if ((m_range_flags & GDTR_MIN) != 0 && datetime_key(time) < datetime_key(m_range[0]))
        return false;
    if ((m_range_flags & GDTR_MAX) != 0 && datetime_key(time) > datetime_key(m_range[1]))
        return false;
    return true;
}

std::wstring datetime_model::effective_format(window_table &table) const
{
    if (!m_format.empty())
        return m_format;
    const uint32_t style = table.style(m_window);
    // The whole mask is compared because DTS_TIMEFORMAT includes the bit of DTS_UPDOWN; testing
    // for a nonzero result would turn a date picker with a spin into a time picker.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        return L"h:mm:ss tt";
    if ((style & DTS_LONGDATEFORMAT) != 0)
        return L"dddd, MMMM d, yyyy";
    return L"M/d/yyyy";
}

std::vector<datetime_model::segment> datetime_model::segments(window_table &table) const
{
    return split_date_time_format(effective_format(table));
}

// Asks the parent for the text of each callback field on every call, so painting and reading the
// text both send notifications. An empty picker shows nothing and asks nothing.
std::wstring datetime_model::text(window_table &table) const
{
    if (m_none)
        return {};
    std::wstring out;
    for (const segment &part : segments(table))
    {
        if (!part.field)
            out += part.text;
        else if (part.letter != L'X')
            out += format_field(m_time, part.letter, part.run);
        else
        {
            NMDATETIMEFORMATW ask;
            // Points into the segment, so the parent may use it only while the notification lasts.
            ask.pszFormat = part.text.c_str();
            ask.st = m_time;
            send_notify(m_window, ask.nmhdr, DTN_FORMATW);
            // The parent may fill the built-in buffer or point to text of its own; a null pointer
            // falls back to the buffer.
            const wchar_t *shown = ask.pszDisplay != nullptr ? ask.pszDisplay : ask.szDisplay;
            // The answer's own buffer is read within its size whatever the parent wrote.
            if (shown == ask.szDisplay)
                ask.szDisplay[std::size(ask.szDisplay) - 1] = L'\0';
            out += shown;
        }
    }
    return out;
}

// Brings the state that depends on the format up to date: one size per callback field, in display
// order, and a current field that exists. The old index is kept if it still names a field;
// otherwise the first field is taken, or -1 when the format has none.
void datetime_model::format_changed(window_table &table)
{
    const std::vector<segment> parts = segments(table);
    m_callback_sizes.clear();
    int first = -1;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (!parts[i].field)
            continue;
        if (first < 0)
            first = static_cast<int>(i);
        if (parts[i].letter == L'X')
        {
            NMDATETIMEFORMATQUERYW ask;
            ask.pszFormat = parts[i].text.c_str();
            send_notify(m_window, ask.nmhdr, DTN_FORMATQUERYW);
            m_callback_sizes.push_back(ask.szMax);
        }
    }
    if (m_field < 0 || m_field >= static_cast<int>(parts.size()) ||
        !parts[static_cast<size_t>(m_field)].field)
        m_field = first;
}

bool datetime_model::select_field(window_table &table, int index)
{
    const std::vector<segment> parts = segments(table);
    if (index < 0 || index >= static_cast<int>(parts.size()) || !parts[static_cast<size_t>(index)].field)
        return false;
    // Digits typed so far belong to the field being left; choosing the same field again keeps
    // them.
    if (index != m_field)
        m_typed.clear();
    m_field = index;
    table.invalidate(m_window);
    return true;
}

// Changes the copy it is given and the typed digits, not m_time. A false result may still have
// changed m_typed, which is how the first three digits of a year are kept until the fourth
// arrives.
bool datetime_model::type_into(SYSTEMTIME &next, wchar_t letter, int key)
{
    // The digits typed so far make the field's value; Backspace takes the last one back, and a
    // field without digits holds its lowest value.
    uint16_t *field = nullptr;
    int low = 0, high = 59;
    size_t width = 2;
    switch (letter)
    {
    case L'd':
        // The upper limit follows the month and year of the copy, so 30 can be typed in April but
        // not in February.
        field = &next.wDay, low = 1, high = days_in_month(next.wYear, next.wMonth);
        break;
    case L'M':
        field = &next.wMonth, low = 1, high = 12;
        break;
    case L'y':
        field = &next.wYear, low = 1601, high = 9999, width = 4;
        break;
    case L'h':
    case L'H':
        field = &next.wHour, high = 23;
        break;
    case L'm':
        field = &next.wMinute;
        break;
    case L's':
        field = &next.wSecond;
        break;
    default:
        return false;
    }
    if (key == VK_BACK)
    {
        // The first Backspace starts from the value on show: 25 becomes "25", then "2".
        if (m_typed.empty())
            m_typed = std::to_wstring(*field);
        m_typed.pop_back();
    }
    else
    {
        // A full field starts over: after "12" in a two-digit field, a 5 begins a new value.
        if (m_typed.size() >= width)
            m_typed.clear();
        m_typed += static_cast<wchar_t>(L'0' + (key >= kNumpad0 ? key - kNumpad0 : key - L'0'));
    }
    // With the digits limited to the field's width, the number stays well inside an int.
    const int typed = m_typed.empty() ? low : std::stoi(m_typed);
    // A year is taken once it has all its digits.
    if (letter == L'y' && m_typed.size() < width)
        return false;
    *field = static_cast<uint16_t>(std::clamp(typed, low, high));
    // What is typed on goes on from what the field shows.
    if (*field != typed && !m_typed.empty())
        m_typed = std::to_wstring(*field);
    // Keeps the date real: with 31 March 2024 on show, typing month 2 gives 29 February.
    if (letter == L'M' || letter == L'y')
        next.wDay = static_cast<uint16_t>(std::min<int>(next.wDay, days_in_month(next.wYear, next.wMonth)));
    return true;
}

// Key 0 stands for the spin button, which brings just a delta. Work is done on a copy, so a
// refused step leaves m_time as it was.
bool datetime_model::step_field(window_table &table, int key, int delta)
{
    if (m_none || !table.is_enabled(m_window))
        return false;
    const std::vector<segment> parts = segments(table);
    if (m_field < 0 || m_field >= static_cast<int>(parts.size()))
        return false;
    const segment &part = parts[static_cast<size_t>(m_field)];
    SYSTEMTIME next = m_time;
    // Home asks for a field's lowest value and End for its highest; for the other keys the delta
    // counts.
    const int end = key == VK_HOME ? -1 : (key == VK_END ? 1 : 0);
    // Digits on a callback field are not typed in here but go to the parent below, like its other
    // keys.
    if (typed_key(key) && part.letter != L'X')
    {
        if (!type_into(next, part.letter, key))
            return false;
    }
    else
        switch (part.letter)
        {
        case L'X':
        {
            if (key == 0)
                return false; // a spin over a callback field is the owner's to handle
            NMDATETIMEWMKEYDOWNW ask;
            ask.nVirtKey = key;
            ask.pszFormat = part.text.c_str();
            ask.st = m_time;
            send_notify(m_window, ask.nmhdr, DTN_WMKEYDOWNW);
            // The parent answers by changing the time in the notification; it is checked like
            // other user input before it is stored.
            next = ask.st;
            break;
        }
        case L'd':
            next.wDay = static_cast<uint16_t>(
                stepped(next.wDay, 1, days_in_month(next.wYear, next.wMonth), delta, end));
            break;
        case L'M':
            next.wMonth = static_cast<uint16_t>(stepped(next.wMonth, 1, 12, delta, end));
            next.wDay =
                static_cast<uint16_t>(std::min<int>(next.wDay, days_in_month(next.wYear, next.wMonth)));
            break;
        case L'y':
            // Years stop at the ends under a step instead of wrapping: 9999 plus 1 stays 9999, and
            // the comparison below then reports no change.
            next.wYear = static_cast<uint16_t>(end != 0 ? stepped(next.wYear, 1601, 9999, delta, end)
                                                        : std::clamp(next.wYear + delta, 1601, 9999));
            // A leap day stepped to a common year falls back to the 28th.
            next.wDay =
                static_cast<uint16_t>(std::min<int>(next.wDay, days_in_month(next.wYear, next.wMonth)));
            break;
        case L'h':
        case L'H':
            next.wHour = static_cast<uint16_t>(stepped(next.wHour, 0, 23, delta, end));
            break;
        case L'm':
            next.wMinute = static_cast<uint16_t>(stepped(next.wMinute, 0, 59, delta, end));
            break;
        case L's':
            next.wSecond = static_cast<uint16_t>(stepped(next.wSecond, 0, 59, delta, end));
            break;
        case L't':
            // An odd delta swaps the half of the day and an even one cancels out. Home moves to
            // the morning and End to the afternoon only if the hour is not already there: End at 9
            // gives 21, while End at 15 changes nothing.
            if (end == 0 ? (delta % 2 != 0) : ((end < 0) != (next.wHour < 12)))
                next.wHour = static_cast<uint16_t>((next.wHour + 12) % 24);
            break;
        default:
            return false;
        }
    // An unchanged value ends here, so the parent is not told of a change that did not happen.
    if (datetime_key(next) == datetime_key(m_time))
        return false;
    return set_by_user(table, next);
}

void datetime_model::place_spin(window_table &table)
{
    if (m_spin == nullptr)
        return;
    RECT client;
    table.client_rect(m_window, client);
    // The spin takes 16 units at the right edge, or the whole width of a narrower picker.
    const int width = std::min<int>(16, client.right);
    table.set_window_pos(m_spin, nullptr, client.right - width, 0, width, client.bottom,
                         SWP_NOZORDER | SWP_NOACTIVATE);
}

// Stores a value on the user's behalf, and only if the picker is enabled. Emptying it needs
// DTS_SHOWNONE; a time must be a real date within the range. The parent hears of it after the new
// state is in place, so a handler that reads the picker back sees the new value.
bool datetime_model::set_by_user(window_table &table, const SYSTEMTIME &time, bool none)
{
    if (!table.is_enabled(m_window))
        return false;
    if (none && (table.style(m_window) & DTS_SHOWNONE) == 0)
        return false;
    if (!none && (!datetime_valid(time) || !in_range(time)))
        return false;
    m_none = none;
    // Emptying leaves m_time alone, so the notification still carries the last time along with
    // GDT_NONE.
    if (!none)
    {
        m_time = time;
        m_time.wDayOfWeek = static_cast<uint16_t>(day_of_week(time.wYear, time.wMonth, time.wDay));
    }
    table.invalidate(m_window);
    NMDATETIMECHANGE change;
    change.dwFlags = none ? static_cast<uint32_t>(GDT_NONE) : static_cast<uint32_t>(GDT_VALID);
    change.st = m_time;
    send_notify(m_window, change.nmhdr, DTN_DATETIMECHANGE);
    return true;
}

LRESULT datetime_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam,
                               LPARAM lparam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        // The field shows the value in its format, as an edit shows its text.
        const std::wstring shown = m_none ? std::wstring() : text(table);
        detail::paint_text_control(table, window, WM_CTLCOLOREDIT, COLOR_WINDOW, &shown);
        return 0;
    }
    case DTM_GETSYSTEMTIME:
    {
        auto *out = reinterpret_cast<SYSTEMTIME *>(lparam);
        if (out == nullptr)
            return GDT_ERROR;
        // The caller's structure is left untouched when the picker is empty.
        if (m_none)
            return GDT_NONE;
        *out = m_time;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME:
    {
        if (static_cast<int>(wparam) == GDT_NONE)
        {
            if ((table.style(window) & DTS_SHOWNONE) == 0)
                return 0;
            m_none = true;
            table.invalidate(window);
            return 1;
        }
        const auto *in = reinterpret_cast<const SYSTEMTIME *>(lparam);
        // A refused time returns 0 and changes nothing, so an empty picker stays empty.
        if (in == nullptr || !datetime_valid(*in) || !in_range(*in))
            return 0;
        m_time = *in;
        // The caller's weekday is ignored and worked out again from the date.
        m_time.wDayOfWeek = static_cast<uint16_t>(day_of_week(in->wYear, in->wMonth, in->wDay));
        m_time.wMilliseconds = 0;
        m_none = false;
        table.invalidate(window);
        return 1;
    }
    case DTM_SETFORMATW:
    {
        const auto *format = reinterpret_cast<const wchar_t *>(lparam);
        // A null format clears the custom one, and the format implied by the window's style
        // applies again.
        m_format = format != nullptr ? format : L"";
        // The callback fields are measured again, as their widths may have changed.
        format_changed(table);
        table.invalidate(window);
        return 1;
    }
    case WM_CREATE:
    {
        // The spin is made before the format is measured; if its creation fails the picker goes on
        // without one, and the keys still work.
        if ((table.style(window) & DTS_UPDOWN) != 0)
        {
            window_params params;
            params.class_name = UPDOWN_CLASS;
            params.style = WS_CHILD | WS_VISIBLE;
            params.parent = window;
            params.id = 1;
            m_spin = table.create_window(params);
            if (m_spin != nullptr)
            {
                // Centred in a range that runs upwards, so every arrow press gives a delta of
                // its own sign and the spin never stops at an end.
                table.send(m_spin, UDM_SETRANGE32, 0, 100);
                table.send(m_spin, UDM_SETPOS32, 0, 50);
                place_spin(table);
            }
        }
        format_changed(table);
        return table.def_window_proc(window, message, wparam, lparam);
    }
    case WM_SIZE:
        place_spin(table);
        return table.def_window_proc(window, message, wparam, lparam);
    case WM_NOTIFY:
    {
        const auto *header = reinterpret_cast<const NMHDR *>(lparam);
        // Sender and code are both checked first, because only this notification makes the cast to
        // NMUPDOWN valid.
        if (header != nullptr && m_spin != nullptr && header->hwndFrom == m_spin &&
            header->code == UDN_DELTAPOS)
        {
            const auto *spin = reinterpret_cast<const NMUPDOWN *>(lparam);
            step_field(table, 0, spin->iDelta);
            return 1; // the spin keeps its place
        }
        return table.def_window_proc(window, message, wparam, lparam);
    }
    case WM_KEYDOWN:
    {
        const auto key = static_cast<int>(wparam);
        if (key == VK_LEFT || key == VK_RIGHT)
        {
            const std::vector<segment> parts = segments(table);
            const int count = static_cast<int>(parts.size());
            if (m_field < 0 || count == 0)
                return 0;
            const int direction = key == VK_LEFT ? -1 : 1;
            // Walks past literals and around the ends. In "M/d/yyyy", Right from 0 skips the slash
            // at 1 and lands on 2, and Left from 0 gives (-1 % 5 + 5) % 5 = 4. With a single field
            // the walk comes back to it on the last step.
            for (int i = 1; i <= count; ++i)
            {
                const int index = ((m_field + direction * i) % count + count) % count;
                if (parts[static_cast<size_t>(index)].field)
                {
                    select_field(table, index);
                    break;
                }
            }
            return 0;
        }
        // Must come before the clearing below, or each digit would start the field anew.
        if (typed_key(key))
        {
            step_field(table, key, 0);
            return 0;
        }
        // Another key ends the typing, so the next digit begins a fresh value.
        m_typed.clear();
        int delta = 0;
        if (key == VK_UP || key == VK_ADD)
            delta = 1;
        else if (key == VK_DOWN || key == VK_SUBTRACT)
            delta = -1;
        else if (key != VK_HOME && key != VK_END)
            return table.def_window_proc(window, message, wparam, lparam);
        // Home and End arrive with a delta of 0; step_field tells them apart by the key.
        step_field(table, key, delta);
        return 0;
    }
    case DTM_GETRANGE:
    {
        auto *out = reinterpret_cast<SYSTEMTIME *>(lparam);
        if (out != nullptr)
        {
            // The caller's array must hold two times; an end that is not limited is returned as
            // zeros.
            out[0] = (m_range_flags & GDTR_MIN) != 0 ? m_range[0] : SYSTEMTIME{};
            out[1] = (m_range_flags & GDTR_MAX) != 0 ? m_range[1] : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(m_range_flags);
    }
    case DTM_SETRANGE:
    {
        const auto *in = reinterpret_cast<const SYSTEMTIME *>(lparam);
        const auto flags = static_cast<unsigned>(wparam) & (GDTR_MIN | GDTR_MAX);
        // A null array is allowed only when no end is named, which lifts the range altogether.
        if (in == nullptr && flags != 0)
            return 0;
        m_range_flags = flags;
        if ((flags & GDTR_MIN) != 0)
            m_range[0] = in[0];
        if ((flags & GDTR_MAX) != 0)
            m_range[1] = in[1];
        // A value outside the new range moves to its nearer end.
        if ((flags & GDTR_MIN) != 0 && datetime_key(m_time) < datetime_key(m_range[0]))
            m_time = m_range[0];
        if ((flags & GDTR_MAX) != 0 && datetime_key(m_time) > datetime_key(m_range[1]))
            m_time = m_range[1];
        return 1;
    }
    case WM_GETTEXTLENGTH:
        // Builds the whole text to measure it, so callback fields are asked for here too.
        return static_cast<LRESULT>(text(table).size());
    case WM_GETTEXT:
    {
        if (wparam == 0 || lparam == 0)
            return 0;
        const std::wstring shown = text(table);
        auto *buffer = reinterpret_cast<wchar_t *>(lparam);
        // The count includes the terminator: room for 5 cuts "1/2/2024" to "1/2/" and returns 4.
        const size_t n = std::min(shown.size(), static_cast<size_t>(wparam) - 1);
        std::copy_n(shown.begin(), n, buffer);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETDLGCODE:
        // Tells a dialog to leave arrows and characters to the picker; otherwise they would not
        // reach the key handling above.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}
} // namespace platform::ui
