// Calendar arithmetic of time points.
//
// The conversions are the Julian-day algorithms of J. Meeus, Astronomical Algorithms (2nd ed.,
// 1998), chapter 7, with the factors 30.6001 and 365.25 replaced by the exact integer ratios
// 306001 / 10000 and 1461 / 4, so that no floating point is involved:
//
//   fields -> day:  (Y, M) = (Y - 1, M + 12) when M <= 2
//                   J = D + (M + 1) * 306001 / 10000 + (Y + 4716) * 1461 / 4 - 1524
//                   Gregorian dates add 2 + Y / 400 - Y / 100
//   day -> fields:  for J > 2299160, a = (4J - 7468865) / 146097, J += 1 + a - a / 4; then
//                   B = J + 1524, C = (20B - 2442) / 7305, D = 1461C / 4,
//                   E = (B - D) * 10000 / 306001, day = B - D - E * 306001 / 10000
//
// Divisions truncate toward zero. Julian day 2299160 is 1582-10-04 (Julian), 2299161 is
// 1582-10-15 (Gregorian); the dates 1582-10-05 to 1582-10-14 that never existed are read as Julian
// dates and so come back ten days later.
#include <orva/systime.h>

#include "systime_fields.h"

namespace ORVA
{

namespace
{
constexpr int16_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint64_t kMsPerDay = 86400000;
// 1601-01-01 00:00 UTC, the origin of file times.
constexpr int64_t kFileTimeOrigin = 199222329600000;

bool non_negative_below(int16_t value, int limit)
{
    return value >= 0 && value < limit;
}
} // namespace

namespace detail
{

int64_t from_fields(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                    int64_t millisecond, int64_t bias)
{
    const bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day > 14)));
    if (month <= 2)
    {
        year -= 1;
        month += 12;
    }
    int64_t j = day + ((month + 1) * 306001) / 10000 + ((year + 4716) * 1461) / 4 - 1524;
    if (gregorian)
        j += 2 + year / 400 - year / 100;
    // The day number is 32-bit; everything after it wraps in 64 bits (fields are not validated).
    const auto day_number = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(j)));
    const uint64_t seconds_of_day = day_number * 86400 + static_cast<uint64_t>(hour) * 3600 +
                                    static_cast<uint64_t>(minute) * 60 + static_cast<uint64_t>(second);
    return static_cast<int64_t>(seconds_of_day * 1000 + static_cast<uint64_t>(millisecond) +
                                static_cast<uint64_t>(bias));
}

int64_t from_fields(const dt &f, int64_t bias)
{
    return from_fields(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, bias);
}

int64_t standard_zone_bias(bool *known)
{
    int64_t bias = 0;
    const bool ok = platform::standard_time_bias(bias);
    if (known)
        *known = ok;
    return ok ? bias : 0;
}

dt to_dt(int64_t value)
{
    const auto v = static_cast<uint64_t>(value);
    auto j = static_cast<uint32_t>(v / kMsPerDay);
    const auto r = static_cast<uint32_t>(v % kMsPerDay);
    dt f;
    f.day_of_week = static_cast<int16_t>(j % 7);
    if (j > 2299160u)
    {
        const uint32_t a = (4u * j - 7468865u) / 146097u;
        j = j + 1 + a - a / 4;
    }
    const uint32_t b = j + 1524;
    const uint32_t c = (20u * b - 2442u) / 7305u;
    const uint32_t d = (1461u * c) / 4u;
    const uint32_t e = ((b - d) * 10000u) / 306001u;
    f.day = static_cast<int16_t>(b - d - (e * 306001u) / 10000u);
    f.month = static_cast<int16_t>(e < 14 ? e - 1 : e - 13);
    f.year = static_cast<int16_t>(static_cast<int64_t>(c) - (e < 14 ? 4716 : 4715));
    f.hour = static_cast<int16_t>(r / 3600000u);
    f.minute = static_cast<int16_t>((r / 60000u) % 60u);
    f.second = static_cast<int16_t>((r / 1000u) % 60u);
    f.millisecond = static_cast<int16_t>(r % 1000u);
    return f;
}

} // namespace detail

dt dt::from_systemtime(const SYSTEMTIME &st)
{
    return dt{static_cast<int16_t>(st.wYear),      static_cast<int16_t>(st.wMonth),
              static_cast<int16_t>(st.wDayOfWeek), static_cast<int16_t>(st.wDay),
              static_cast<int16_t>(st.wHour),      static_cast<int16_t>(st.wMinute),
              static_cast<int16_t>(st.wSecond),    static_cast<int16_t>(st.wMilliseconds)};
}

SYSTEMTIME dt::to_systemtime() const
{
    return SYSTEMTIME{static_cast<uint16_t>(year),        static_cast<uint16_t>(month),
                      static_cast<uint16_t>(day_of_week), static_cast<uint16_t>(day),
                      static_cast<uint16_t>(hour),        static_cast<uint16_t>(minute),
                      static_cast<uint16_t>(second),      static_cast<uint16_t>(millisecond)};
}

int Compare(const dt &a, const dt &b)
{
    const int16_t dt::*const order[] = {&dt::year,   &dt::month,  &dt::day,        &dt::hour,
                                        &dt::minute, &dt::second, &dt::millisecond};
    for (const auto field : order)
    {
        if (a.*field != b.*field)
            return int(a.*field) - int(b.*field);
    }
    return 0;
}

int Compare(const dtEx &a, const dtEx &b)
{
    if (const int fields = Compare(a.dt, b.dt))
        return fields;
    if (a.zone != b.zone)
        return static_cast<int32_t>(
            static_cast<uint32_t>(static_cast<uint64_t>(a.zone) - static_cast<uint64_t>(b.zone)));
    if (a.fraction < b.fraction)
        return -1;
    return a.fraction > b.fraction ? 1 : 0;
}

systime &systime::init()
{
    return init(platform::get_system_time_as_file_time());
}

systime &systime::init(const FILETIME &ft)
{
    m_value = static_cast<int64_t>(platform::file_time_count(ft) / 10000) + kFileTimeOrigin;
    return *this;
}

systime &systime::init(const SYSTEMTIME &st, milliseconds bias)
{
    // The unsigned fields go in as they are, so a year above 32767 does not turn negative.
    m_value = detail::from_fields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                  st.wMilliseconds, bias);
    return *this;
}

systime &systime::init(const dt &f, milliseconds bias)
{
    m_value = detail::from_fields(f, bias);
    return *this;
}

systime &systime::init(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       milliseconds bias)
{
    m_value = detail::from_fields(year, month, day, hour, minute, second, millisecond, bias);
    return *this;
}

systime &systime::operator+=(milliseconds d)
{
    m_value = static_cast<int64_t>(static_cast<uint64_t>(m_value) + static_cast<uint64_t>(int64_t(d)));
    return *this;
}

systime &systime::operator-=(milliseconds d)
{
    m_value = static_cast<int64_t>(static_cast<uint64_t>(m_value) - static_cast<uint64_t>(int64_t(d)));
    return *this;
}

dt &systime::zone_time(dt &fields, milliseconds bias) const
{
    fields = detail::to_dt(
        static_cast<int64_t>(static_cast<uint64_t>(m_value) - static_cast<uint64_t>(int64_t(bias))));
    return fields;
}

dt systime::zone_time(milliseconds bias) const
{
    dt fields;
    return zone_time(fields, bias);
}

bool systime::reset_timezone()
{
    bool known = false;
    g_timezone = detail::standard_zone_bias(&known);
    return known;
}

bool systime::is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool systime::validate_date(const dt &f)
{
    if (f.month < 1 || f.month > 12 || f.day < 1)
        return false;
    const int length = kMonthLength[f.month - 1] + (f.month == 2 && is_leap_year(f.year) ? 1 : 0);
    return f.day <= length;
}

bool systime::validate_time(const dt &f)
{
    return non_negative_below(f.hour, 24) && validate_interval(f);
}

bool systime::validate_interval(const dt &f)
{
    return non_negative_below(f.minute, 60) && non_negative_below(f.second, 60) &&
           non_negative_below(f.millisecond, 1000);
}

} // namespace ORVA
