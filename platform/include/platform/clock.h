// The wall clock and the zone's standard-time bias, in the two records that time values of files,
// pickers and settings arrive in.
//
// A file time counts 100-ns intervals since 1601-01-01 00:00 UTC. The clock is CLOCK_REALTIME (no
// monotonic clock is involved, so it follows the system's adjustments). Tests may replace the
// clock for the whole process, since code that completes dates, purges logs or rolls them over
// asks "now" deep inside.
#pragma once

#include <cstdint>

namespace platform
{

// A file time as two 32-bit halves, the low half first.
struct FILETIME
{
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

// Calendar fields as eight 16-bit values; wDayOfWeek counts from Sunday = 0.
struct SYSTEMTIME
{
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

static_assert(sizeof(FILETIME) == 8 && sizeof(SYSTEMTIME) == 16);

constexpr uint64_t file_time_count(const FILETIME &ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

constexpr FILETIME make_file_time(uint64_t count)
{
    return FILETIME{static_cast<uint32_t>(count), static_cast<uint32_t>(count >> 32)};
}

// The file-time count of a POSIX time (seconds and nanoseconds since 1970-01-01 UTC), such as a
// clock reading or a file's st_mtim: (seconds + 11644473600) x 10^7 + nanoseconds / 100.
constexpr uint64_t file_time_from_unix(int64_t seconds, int64_t nanoseconds)
{
    return static_cast<uint64_t>(seconds + 11644473600LL) * 10000000u +
           static_cast<uint64_t>(nanoseconds / 100);
}

// The current UTC time as a file-time count. Thread-safe.
uint64_t current_file_time();

inline FILETIME get_system_time_as_file_time()
{
    return make_file_time(current_file_time());
}

// Replaces the clock of current_file_time() for the whole process and returns the previous
// replacement (null for the system clock); null restores the system clock. The source must be
// callable from any thread.
using file_time_source = uint64_t (*)();
file_time_source set_file_time_source(file_time_source source);

// The bias of the zone's standard time in milliseconds, UTC = local time + bias (a zone east of
// Greenwich has a negative bias), read from TZ and the system's zone data. Daylight saving time is
// never part of it. False when the system cannot say; the bias is then 0.
bool standard_time_bias(int64_t &bias_ms);

} // namespace platform
