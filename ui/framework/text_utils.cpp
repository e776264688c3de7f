// Time texts, printf-style strings and scaling by dots per inch.
#include <orva/ui/text_utils.h>
#include <orva/ui/view_resources.h>

#include <cstdarg>

namespace ORVA
{
// The arguments must match the conversions in format, because variadic arguments are passed
// without type checks.
CStringW PrintfString(const wchar_t *format, ...)
{
    CStringW text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

namespace
{
// One part of a time text: the library's text of id with the number in place of {0}.
void append_time_part(CStringW &text, uint32_t id, const CStringW &number)
{
    // A space goes only between parts, so the text has none at its start.
    if (!text.IsEmpty())
        text += L" ";
    text += view_resource_mgr().formatString(id, number.GetString());
}
} // namespace

// Parts that are zero are left out, so 1, 0, 5 gives hours and seconds only. Negative milliseconds
// mean that no fraction is wanted.
CStringW to_time_string(int hours, int minutes, int seconds, int milliseconds)
{
    CStringW text;
    if (hours != 0)
        append_time_part(text, 20, PrintfString(L"%d", hours));
    if (minutes != 0)
        append_time_part(text, 21, PrintfString(L"%d", minutes));
    if (seconds != 0)
    {
        if (milliseconds < 0)
            append_time_part(text, 22, PrintfString(L"%d", seconds));
        else
        {
            // The fraction keeps only the digits it needs: .005, .25 or .5.
            int digits = 1;
            int fraction = milliseconds / 100;
            if (milliseconds % 10 != 0)
            {
                digits = 3;
                fraction = milliseconds;
            }
            else if (milliseconds % 100 != 0)
            {
                digits = 2;
                fraction = milliseconds / 10;
            }
            // The star takes the width from digits and pads with zeros: 50 ms gives digits 2 and
            // fraction 5, hence ".05". Zero milliseconds give ".0".
            append_time_part(text, 22, PrintfString(L"%d.%0*d", seconds, digits, fraction));
        }
    }
    return text;
}

CStringW to_time_string(const std::chrono::milliseconds &duration)
{
    const long long total_ms = duration.count();
    // For 3725250 ms this is 3725 with 250 left over, which becomes 1 hour, 2 minutes and 5.25
    // seconds.
    const long long whole_seconds = total_ms / 1000; // toward zero
    const int milliseconds = static_cast<int>(total_ms - whole_seconds * 1000);
    return to_time_string(static_cast<int>(whole_seconds / 3600), static_cast<int>(whole_seconds / 60 % 60),
                          static_cast<int>(whole_seconds % 60), milliseconds);
}

CStringW to_time_string(const CTime &time)
{
    const std::time_t t = time.GetTime();
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        return to_time_string(-1, -1, -1, -1);
    // Clock times have no fraction, hence the -1.
    return to_time_string(local.tm_hour, local.tm_min, local.tm_sec, -1);
}

int ScaleDPI(int value, int dpi)
{
    // Adding half of 96 rounds a non-negative product to the nearest: 5 at 144 dpi is 768 / 96 =
    // 8.
    return (value * dpi + 48) / 96;
}

platform::SIZE ScaleDPI(const platform::SIZE &size, int dpi)
{
    return platform::SIZE{ScaleDPI(size.cx, dpi), ScaleDPI(size.cy, dpi)};
}

platform::RECT ScaleDPI(const platform::RECT &rect, int dpi)
{
    const int left = ScaleDPI(rect.left, dpi);
    const int top = ScaleDPI(rect.top, dpi);
    // The size is scaled on its own, so equal widths stay equal wherever the rectangle lies. At
    // 144 dpi, edges 1 and 4 become 2 and 7, while scaling the right edge directly would give 6.
    return platform::RECT{left, top, left + ScaleDPI(rect.right - rect.left, dpi),
                          top + ScaleDPI(rect.bottom - rect.top, dpi)};
}
} // namespace ORVA
