// Time points of the kernel, their durations and calendar fields, and the 48 text forms of a time.
//
// A time point is one signed 64-bit count of milliseconds since 00:00 UTC at the start of Julian
// day 0 (1 January 4713 BC, proleptic Julian calendar); midnight UTC of a date is its Julian day
// number times 86400000. Dates up to 1582-10-04 are Julian, from 1582-10-15 Gregorian.
//
// Local time in the whole system is the zone's standard time: the kernel keeps one process-wide
// bias (UTC = local time + bias; UTC+9 is -9 h), read when the library loads, and never applies
// daylight saving time. Every operation without a bias argument uses it.
//
// Every text operation has a narrow and a wide form with one behaviour. All operations are
// reentrant and allocate nothing, except the pattern formatter, which returns a new kernel
// string. The bias is a plain value: reset_timezone() while other threads convert gives them
// either the old or the new bias.
#pragma once

#include <cstddef>
#include <cstdint>

#include <platform/clock.h>

#include <orva/string_type.h>

namespace ORVA
{

using platform::FILETIME;
using platform::SYSTEMTIME;

// A duration in milliseconds; also the type of every time-zone bias.
class milliseconds
{
public:
    constexpr milliseconds(int64_t count) : m_count(count) {}
    constexpr operator int64_t() const { return m_count; }

protected:
    // Unit constructors wrap like the rest of the arithmetic: there is no overflow check.
    static constexpr int64_t scaled(int64_t count, uint64_t unit)
    {
        return static_cast<int64_t>(static_cast<uint64_t>(count) * unit);
    }

    int64_t m_count;
};

// The other durations hold the same millisecond count and differ only in their constructor.
class seconds : public milliseconds
{
public:
    constexpr seconds(int64_t count) : milliseconds(scaled(count, 1000)) {}
};

class minutes : public milliseconds
{
public:
    constexpr minutes(int64_t count) : milliseconds(scaled(count, 60000)) {}
};

class hours : public milliseconds
{
public:
    constexpr hours(int64_t count) : milliseconds(scaled(count, 3600000)) {}
};

class days : public milliseconds
{
public:
    constexpr days(int64_t count) : milliseconds(scaled(count, 86400000)) {}
};

// Calendar fields, in the order and widths of SYSTEMTIME. The year is astronomical (0 is 1 BC).
// day_of_week counts from Monday = 0 (the Julian day number modulo 7), unlike SYSTEMTIME, and is
// written only by the conversion from a time point; conversions into a time point ignore it. In
// an interval the hour is any count.
struct dt
{
    int16_t year = 0;
    int16_t month = 0;
    int16_t day_of_week = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
    int16_t millisecond = 0;

    // Field by field; the weekday is copied as it is.
    static dt from_systemtime(const SYSTEMTIME &st);
    SYSTEMTIME to_systemtime() const;
};

// Fields of a parsed text that carries more than milliseconds or a zone designator.
struct dtEx
{
    ORVA::dt dt;
    double fraction = 0; // of the second, 0 <= fraction < 1, up to nine digits of the text
    int64_t zone = 0;    // bias of the zone designator in milliseconds; 0 for "Z" or none
};

static_assert(sizeof(dt) == sizeof(SYSTEMTIME));

// Field by field, year to millisecond (not the weekday): the difference of the first field that
// differs, 0 when all are equal. Only the sign is meant to be used.
int Compare(const dt &a, const dt &b);
// As above; then the low 32 bits of a.zone - b.zone, then the sign of the fraction difference.
// Two texts of one instant in different zones do not compare equal.
int Compare(const dtEx &a, const dtEx &b);

// The number of a date and time text form, 0 to 47; -1 stands for no form.
using dtfmt = int;

class systime
{
public:
    // The process-wide standard-time bias, read when the kernel library loads.
    static milliseconds g_timezone;

    // Value 0.
    systime() = default;
    systime(int64_t value) : m_value(value) {}
    systime(milliseconds value) : m_value(value) {}
    // The 100-ns count since 1601 to whole milliseconds.
    systime(const FILETIME &ft) { init(ft); }
    // Fields taken as local time of the process bias, or of the given bias.
    systime(const SYSTEMTIME &st) { init(st); }
    systime(const SYSTEMTIME &st, milliseconds bias) { init(st, bias); }
    systime(const dt &fields) { init(fields); }
    systime(const dt &fields, milliseconds bias) { init(fields, bias); }
    systime(int year, int month, int day) { init(year, month, day); }
    systime(int year, int month, int day, milliseconds bias) { init(year, month, day, bias); }
    systime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    {
        init(year, month, day, hour, minute, second, millisecond);
    }
    systime(int year, int month, int day, int hour, int minute, int second, int millisecond,
            milliseconds bias)
    {
        init(year, month, day, hour, minute, second, millisecond, bias);
    }

    // The current time (system clock, UTC).
    systime &init();
    systime &init(int64_t value)
    {
        m_value = value;
        return *this;
    }
    systime &init(milliseconds value) { return init(static_cast<int64_t>(value)); }
    systime &init(const FILETIME &ft);
    systime &init(const SYSTEMTIME &st) { return init(st, g_timezone); }
    systime &init(const SYSTEMTIME &st, milliseconds bias);
    systime &init(const dt &fields) { return init(fields, g_timezone); }
    systime &init(const dt &fields, milliseconds bias);
    systime &init(int year, int month, int day) { return init(year, month, day, 0, 0, 0, 0, g_timezone); }
    systime &init(int year, int month, int day, milliseconds bias)
    {
        return init(year, month, day, 0, 0, 0, 0, bias);
    }
    systime &init(int year, int month, int day, int hour, int minute, int second, int millisecond)
    {
        return init(year, month, day, hour, minute, second, millisecond, g_timezone);
    }
    systime &init(int year, int month, int day, int hour, int minute, int second, int millisecond,
                  milliseconds bias);

    systime &operator=(int64_t value) { return init(value); }
    systime &operator=(milliseconds value) { return init(value); }
    systime &operator=(const FILETIME &ft) { return init(ft); }
    systime &operator=(const SYSTEMTIME &st) { return init(st); }
    systime &operator=(const dt &fields) { return init(fields); }

    static systime current_time() { return systime().init(); }

    // No overflow check.
    systime &operator+=(milliseconds d);
    systime &operator-=(milliseconds d);

    int64_t value() const { return m_value; }
    operator int64_t() const { return m_value; }

    // -1 marks a missing time; every other value is valid.
    bool is_valid() const { return m_value != -1; }

    // Fields of the value minus the process bias, minus the given bias, or of the value (UTC).
    // Values before the epoch give unspecified fields.
    dt &localtime(dt &fields) const { return zone_time(fields, g_timezone); }
    dt localtime() const { return zone_time(g_timezone); }
    dt &zone_time(dt &fields, milliseconds bias) const;
    dt zone_time(milliseconds bias) const;
    dt &universal_time(dt &fields) const { return zone_time(fields, 0); }
    dt universal_time() const { return zone_time(0); }

    static milliseconds &get_timezone() { return g_timezone; }
    // Re-reads the standard-time bias; on a failed query the bias becomes 0 (UTC) and the result
    // is false. Takes no lock.
    static bool reset_timezone();

    // The Gregorian rule, for every year (also before 1582).
    static bool is_leap_year(int year);
    // Month 1 to 12 and a day of that month (29 February in leap years).
    static bool validate_date(const dt &fields);
    // Hour 0 to 23, minute and second 0 to 59, millisecond 0 to 999.
    static bool validate_time(const dt &fields);
    static bool validate_datetime(const dt &fields) { return validate_date(fields) && validate_time(fields); }
    // Minute, second and millisecond as for a time; the hour and the date are not checked.
    static bool validate_interval(const dt &fields);

    // --- Text forms -------------------------------------------------------------------------
    // Writes the fields in a form into buffer (size in characters, terminator included). True when
    // the whole text and its terminator fit; otherwise false with the part that fit, terminated.
    // A form outside 0 to 47 gives false (and an empty buffer when size is not 0). Allocates
    // nothing.
    static bool format(dtfmt form, const dt &fields, char *buffer, size_t size);
    static bool format(dtfmt form, const dt &fields, wchar_t *buffer, size_t size);
    // This time point in the process zone, or in the given one.
    bool format(dtfmt form, char *buffer, size_t size) const
    {
        return format(form, buffer, size, g_timezone);
    }
    bool format(dtfmt form, wchar_t *buffer, size_t size) const
    {
        return format(form, buffer, size, g_timezone);
    }
    bool format(dtfmt form, char *buffer, size_t size, milliseconds bias) const;
    bool format(dtfmt form, wchar_t *buffer, size_t size, milliseconds bias) const;

    // The pattern formatter: '%' with an optional digit N (0: the default width) and a code, y
    // year (4), m month, d day, H hour, M minute, S second (2 each), f and F the fraction of the
    // second with N digits (3 and 6), numbers zero-filled to N digits; any other character after
    // '%' is copied ("%%" gives "%"), a final '%' ends the text. Fractions are truncated; from a
    // dtEx the fraction is first rounded to nanoseconds. Throws the kernel string's exception when
    // memory runs out.
    static CStringT<wchar_t> format(const wchar_t *pattern, const dt &fields);
    static CStringT<wchar_t> format(const wchar_t *pattern, const dtEx &fields);
    static CStringT<char> format(const char *pattern, const dt &fields);
    static CStringT<char> format(const char *pattern, const dtEx &fields);

    // Recognises the form of a text and fills the fields: the form, or -1. A date without a year or
    // with a one- or two-digit year is completed from the current year of the bias (the process
    // bias when none is given). The record is cleared first; on failure it is left cleared or
    // partly filled. Reads each character once, never past the terminator, allocates nothing.
    static dtfmt parse(const char *text, dt &fields);
    static dtfmt parse(const wchar_t *text, dt &fields);
    static dtfmt parse(const char *text, dtEx &fields);
    static dtfmt parse(const wchar_t *text, dtEx &fields);
    static dtfmt parse(const char *text, dt &fields, milliseconds bias);
    static dtfmt parse(const wchar_t *text, dt &fields, milliseconds bias);
    static dtfmt parse(const char *text, dtEx &fields, milliseconds bias);
    static dtfmt parse(const wchar_t *text, dtEx &fields, milliseconds bias);

    // Sets this time point from a text: a date as local time of the bias, a time of day as the
    // count of milliseconds from 0 without any bias. A zone designator is accepted but does not
    // change the value. On -1 the time point is unchanged.
    dtfmt parse(const char *text) { return parse(text, g_timezone); }
    dtfmt parse(const wchar_t *text) { return parse(text, g_timezone); }
    dtfmt parse(const char *text, milliseconds bias);
    dtfmt parse(const wchar_t *text, milliseconds bias);

    // A duration "h:mm", "h:mm:ss" or "h:mm:ss.fff" with up to 32767 hours: form 20 to 25, or -1.
    static dtfmt parse_interval(const char *text, dt &fields);
    static dtfmt parse_interval(const wchar_t *text, dt &fields);
    static dtfmt parse_interval(const char *text, dtEx &fields);
    static dtfmt parse_interval(const wchar_t *text, dtEx &fields);

    // The field-flag word of a form (0 outside 0 to 47), and the form of a word (-1 when none).
    static int get_dtfmt_spec(dtfmt form);
    static dtfmt dtspec2dtfmt(int layout);
    // The display string of a form ("YYYY/MM/DD hh:mm"; empty outside 0 to 47), its length, and
    // the form whose display string equals a text exactly (-1 when none).
    static const wchar_t *represent_string(dtfmt form);
    static int represent_string_length(dtfmt form);
    static dtfmt from_represent_string(const wchar_t *text);

private:
    int64_t m_value = 0;
};

} // namespace ORVA
