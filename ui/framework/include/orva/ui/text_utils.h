// Texts and sizes that dialogs and controls compute: time texts, printf-style strings and
// scaling by the screen's dots per inch.
#pragma once

#include <orva/string_type.h>

#include <platform/gdi_records.h>

#include <chrono>
#include <ctime>

namespace ORVA
{
// A text formatted printf-style with the kernel's formatter.
CStringW PrintfString(const wchar_t *format, ...);

// "1 h 5.25 s": a part for each non-zero field of hours, minutes and seconds, joined by one
// blank, from the library's texts 20 "hours", 21 "minutes" and 22 "seconds". With milliseconds
// >= 0 the seconds carry a fraction without trailing zeros; zero seconds give no part.
CStringW to_time_string(int hours, int minutes, int seconds, int milliseconds);
// The duration split into hours, minutes and seconds with the milliseconds left over.
CStringW to_time_string(const std::chrono::milliseconds &duration);

// A point in time in whole seconds since 1970 (UTC), as dialogs take it from clocks and files.
class CTime
{
public:
    CTime() noexcept = default;
    explicit CTime(std::time_t time) noexcept : m_time(time) {}
    std::time_t GetTime() const noexcept { return m_time; }

private:
    std::time_t m_time = 0;
};
// The local hours, minutes and seconds of the time (each -1 when it has no local form), without
// milliseconds.
CStringW to_time_string(const CTime &time);

// A size at 96 dots per inch scaled to dpi: (v * dpi + 48) / 96 per component.
platform::SIZE ScaleDPI(const platform::SIZE &size, int dpi);
int ScaleDPI(int value, int dpi);
// Left and top scaled so; right and bottom are the scaled left and top plus the scaled width
// and height.
platform::RECT ScaleDPI(const platform::RECT &rect, int dpi);
} // namespace ORVA
