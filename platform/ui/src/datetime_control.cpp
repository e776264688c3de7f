// Date-time pickers and their display formats.
#include <platform/ui/controls.h>

#include "control_helpers.h"

#include <algorithm>
#include <cstdio>

namespace platform::ui
{
namespace
{
constexpr const wchar_t *k_datetime_months[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};
constexpr const wchar_t *k_datetime_days[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

std::wstring datetime_number(int value, int width)
{
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"%0*d", width, value);
    return buffer;
}

bool datetime_is_field(wchar_t c)
{
    return c == L'd' || c == L'M' || c == L'y' || c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't';
}

// The ordering key of a picker value (milliseconds are left out, as the picker shows none).
uint64_t datetime_key(const SYSTEMTIME &t)
{
    return ((((static_cast<uint64_t>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 +
           t.wSecond;
}

bool datetime_valid(const SYSTEMTIME &t)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
        month += 12;
        year -= 1;
    }
    const int k = year % 100, j = year / 100;
    const int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    return (h + 6) % 7;
}

std::wstring format_date_time(const SYSTEMTIME &time, std::wstring_view format)
{
    std::wstring out;
    for (size_t i = 0; i < format.size();)
    {
        const wchar_t c = format[i];
        if (c == L'\'')
        {
            // A quoted literal; two quotes in a row are one quote, inside or outside.
            if (i + 1 < format.size() && format[i + 1] == L'\'')
            {
                out.push_back(L'\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < format.size())
            {
                if (format[i] == L'\'')
                {
                    if (i + 1 < format.size() && format[i + 1] == L'\'')
                    {
                        out.push_back(L'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.push_back(format[i++]);
            }
            continue;
        }
        if (!datetime_is_field(c))
        {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        const int hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
        switch (c)
        {
        case L'd':
            if (run <= 2)
                out += datetime_number(time.wDay, static_cast<int>(run));
            else
            {
                std::wstring day = k_datetime_days[day_of_week(time.wYear, time.wMonth, time.wDay)];
                out += run == 3 ? day.substr(0, 3) : day;
            }
            break;
        case L'M':
            if (run <= 2)
                out += datetime_number(time.wMonth, static_cast<int>(run));
            else
            {
                std::wstring month = k_datetime_months[std::clamp<int>(time.wMonth, 1, 12) - 1];
                out += run == 3 ? month.substr(0, 3) : month;
            }
            break;
        case L'y':
            if (run == 1)
                out += datetime_number(time.wYear % 10, 1);
            else if (run == 2)
                out += datetime_number(time.wYear % 100, 2);
            else
                out += datetime_number(time.wYear, 4);
            break;
        case L'h':
            out += datetime_number(hour12, run >= 2 ? 2 : 1);
            break;
        case L'H':
            out += datetime_number(time.wHour, run >= 2 ? 2 : 1);
            break;
        case L'm':
            out += datetime_number(time.wMinute, run >= 2 ? 2 : 1);
            break;
        case L's':
            out += datetime_number(time.wSecond, run >= 2 ? 2 : 1);
            break;
        case L't':
            out += run == 1 ? (time.wHour < 12 ? L"A" : L"P") : (time.wHour < 12 ? L"AM" : L"PM");
            break;
        default:
            break;
        }
    }
    return out;
}

bool datetime_model::in_range(const SYSTEMTIME &time) const
{
    if ((m_range_flags & GDTR_MIN) != 0 && datetime_key(time) < datetime_key(m_range[0]))
        return false;
    if ((m_range_flags & GDTR_MAX) != 0 && datetime_key(time) > datetime_key(m_range[1]))
        return false;
    return true;
}

std::wstring datetime_model::text(window_table &table) const
{
    if (m_none)
        return {};
    std::wstring format = m_format;
    if (format.empty())
    {
        const uint32_t style = table.style(m_window);
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            format = L"h:mm:ss tt";
        else if ((style & DTS_LONGDATEFORMAT) != 0)
            format = L"dddd, MMMM d, yyyy";
        else
            format = L"M/d/yyyy";
    }
    return format_date_time(m_time, format);
}

bool datetime_model::set_by_user(window_table &table, const SYSTEMTIME &time, bool none)
{
    if (!table.is_enabled(m_window))
        return false;
    if (none && (table.style(m_window) & DTS_SHOWNONE) == 0)
        return false;
    if (!none && (!datetime_valid(time) || !in_range(time)))
        return false;
    m_none = none;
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

LRESULT datetime_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case WM_PAINT: {
        // The field shows the value in its format, as an edit shows its text.
        const std::wstring shown = m_none ? std::wstring() : text(table);
        detail::paint_text_control(table, window, WM_CTLCOLOREDIT, COLOR_WINDOW, &shown);
        return 0;
    }
    case DTM_GETSYSTEMTIME: {
        auto *out = reinterpret_cast<SYSTEMTIME *>(lparam);
        if (out == nullptr)
            return GDT_ERROR;
        if (m_none)
            return GDT_NONE;
        *out = m_time;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (static_cast<int>(wparam) == GDT_NONE)
        {
            if ((table.style(window) & DTS_SHOWNONE) == 0)
                return 0;
            m_none = true;
            table.invalidate(window);
            return 1;
        }
        const auto *in = reinterpret_cast<const SYSTEMTIME *>(lparam);
        if (in == nullptr || !datetime_valid(*in) || !in_range(*in))
            return 0;
        m_time = *in;
        m_time.wDayOfWeek = static_cast<uint16_t>(day_of_week(in->wYear, in->wMonth, in->wDay));
        m_time.wMilliseconds = 0;
        m_none = false;
        table.invalidate(window);
        return 1;
    }
    case DTM_SETFORMATW: {
        const auto *format = reinterpret_cast<const wchar_t *>(lparam);
        m_format = format != nullptr ? format : L"";
        table.invalidate(window);
        return 1;
    }
    case DTM_GETRANGE: {
        auto *out = reinterpret_cast<SYSTEMTIME *>(lparam);
        if (out != nullptr)
        {
            out[0] = (m_range_flags & GDTR_MIN) != 0 ? m_range[0] : SYSTEMTIME{};
            out[1] = (m_range_flags & GDTR_MAX) != 0 ? m_range[1] : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(m_range_flags);
    }
    case DTM_SETRANGE: {
        const auto *in = reinterpret_cast<const SYSTEMTIME *>(lparam);
        const auto flags = static_cast<unsigned>(wparam) & (GDTR_MIN | GDTR_MAX);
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
        return static_cast<LRESULT>(text(table).size());
    case WM_GETTEXT: {
        if (wparam == 0 || lparam == 0)
            return 0;
        const std::wstring shown = text(table);
        auto *buffer = reinterpret_cast<wchar_t *>(lparam);
        const size_t n = std::min(shown.size(), static_cast<size_t>(wparam) - 1);
        std::copy_n(shown.begin(), n, buffer);
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return table.def_window_proc(window, message, wparam, lparam);
    }
}
} // namespace platform::ui
