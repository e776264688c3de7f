// The 48 date and time text forms: their table, the formatter, the parsers and the pattern
// formatter. Narrow and wide text share one template over the character type; only ASCII digits,
// ASCII white space and ASCII punctuation have a meaning, so a byte of a multibyte character or a
// wide character from 128 up is never taken for one of them.
//
// The parsers read texts from settings, projects and the command line: each reads a character
// once, keeps at most nine digits of a group (longer groups are read and their further digits
// ignored), never reads past the terminator and allocates nothing.
#include <orva/systime.h>

#include "number_scan.h"
#include "systime_fields.h"

#include <cwchar>
#include <iterator>

namespace ORVA
{
// Only ASCII digits and the six ASCII white-space characters count; nothing from 128 up (signed
// chars included).
using scan::is_digit;
using scan::is_white;
using scan::skip_white;

namespace
{

// Bits of a field-flag word.
constexpr int kSeparatorMask = 0x003; // 1 '/', 2 '-', 3 time without date, 0 compact digits
constexpr int kUnfilled = 0x004;
constexpr int kYear = 0x008;
constexpr int kMonth = 0x010;
constexpr int kDay = 0x020;
constexpr int kHour = 0x040;
constexpr int kMinute = 0x080;
constexpr int kSecond = 0x100;
constexpr int kMillisecond = 0x200;
constexpr int kZone = 0x400;
constexpr int kDateFields = kYear | kMonth | kDay;
constexpr int kTimeFields = kHour | kMinute | kSecond | kMillisecond;

struct form_entry
{
    const wchar_t *represent;
    int length;
    int layout;
};

constexpr form_entry kForms[] = {
    {L"YYYY/MM/DD hh:mm", 16, 0x0F9},
    {L"YYYY/M/D h:m", 12, 0x0FD},
    {L"YYYY/MM/DD hh:mm:ss", 19, 0x1F9},
    {L"YYYY/M/D h:m:s", 14, 0x1FD},
    {L"YYYY/MM/DD hh:mm:ss.SSS", 23, 0x3F9},
    {L"YYYY/M/D h:m:s.SSS", 18, 0x3FD},
    {L"YYYY/MM/DD", 10, 0x039},
    {L"YYYY/M/D", 8, 0x03D},
    {L"MM/DD", 5, 0x031},
    {L"M/D", 3, 0x035},
    {L"YYYY-MM-DD hh:mm", 16, 0x0FA},
    {L"YYYY-M-D h:m", 12, 0x0FE},
    {L"YYYY-MM-DD hh:mm:ss", 19, 0x1FA},
    {L"YYYY-M-D h:m:s", 14, 0x1FE},
    {L"YYYY-MM-DD hh:mm:ss.SSS", 23, 0x3FA},
    {L"YYYY-M-D h:m:s.SSS", 18, 0x3FE},
    {L"YYYY-MM-DD", 10, 0x03A},
    {L"YYYY-M-D", 8, 0x03E},
    {L"MM-DD", 5, 0x032},
    {L"M-D", 3, 0x036},
    {L"hh:mm", 5, 0x0C3},
    {L"h:m", 3, 0x0C7},
    {L"hh:mm:ss", 8, 0x1C3},
    {L"h:m:s", 5, 0x1C7},
    {L"hh:mm:ss.SSS", 12, 0x3C3},
    {L"h:m:s.SSS", 9, 0x3C7},
    {L"YYYYMMDD", 8, 0x038},
    {L"YYYYMMDDhhmm", 12, 0x0F8},
    {L"YYYYMMDDhhmmss", 14, 0x1F8},
    {L"YYYYMMDDhhmmssSSS", 17, 0x3F8},
    {L"hhmm", 4, 0x0C0},
    {L"hhmmss", 6, 0x1C0},
    {L"hhmmssSSS", 9, 0x3C0},
    {L"YYYY/MM/DD hh:mm Z", 18, 0x4F9},
    {L"YYYY/M/D h:m Z", 14, 0x4FD},
    {L"YYYY/MM/DD hh:mm:ss Z", 21, 0x5F9},
    {L"YYYY/M/D h:m:s Z", 16, 0x5FD},
    {L"YYYY/MM/DD hh:mm:ss.SSS Z", 25, 0x7F9},
    {L"YYYY/M/D h:m:s.SSS Z", 20, 0x7FD},
    {L"YYYY-MM-DD hh:mm Z", 18, 0x4FA},
    {L"YYYY-M-D h:m Z", 14, 0x4FE},
    {L"YYYY-MM-DD hh:mm:ss Z", 21, 0x5FA},
    {L"YYYY-M-D h:m:s Z", 16, 0x5FE},
    {L"YYYY-MM-DD hh:mm:ss.SSS Z", 25, 0x7FA},
    {L"YYYY-M-D h:m:s.SSS Z", 20, 0x7FE},
    {L"YYYYMMDDhhmm Z", 14, 0x4F8},
    {L"YYYYMMDDhhmmss Z", 16, 0x5F8},
    {L"YYYYMMDDhhmmssSSS Z", 19, 0x7F8},
};
constexpr int kFormCount = static_cast<int>(sizeof(kForms) / sizeof(kForms[0]));
static_assert(kFormCount == 48);

bool known_form(dtfmt form)
{
    return form >= 0 && form < kFormCount;
}

dtfmt form_of_spec(int layout)
{
    for (int i = 0; i < kFormCount; ++i)
    {
        if (kForms[i].layout == layout)
            return i;
    }
    return -1;
}

// "%0*u": the decimal digits of value, zero-filled to width (at most 9) digits; the count.
int zero_filled(uint32_t value, int width, char (&text)[10])
{
    char reversed[10];
    int n = 0;
    do
    {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int length = 0;
    for (int i = n; i < width; ++i)
        text[length++] = '0';
    while (n > 0)
        text[length++] = reversed[--n];
    return length;
}

// Fields are written as unsigned numbers: the forms have no sign except the year's.
uint32_t unsigned_field(int16_t value)
{
    return static_cast<uint32_t>(static_cast<int>(value));
}

// ---- Formatting a form -------------------------------------------------------------------------

// Appends to a caller's buffer while room remains and remembers whether anything was cut.
template <class Ch> class bounded_text
{
public:
    bounded_text(Ch *buffer, size_t size) : m_buffer(buffer), m_size(size)
    {
        if (m_size != 0)
            m_buffer[0] = Ch(0);
    }

    void put(char c)
    {
        if (m_length + 1 < m_size)
            m_buffer[m_length++] = Ch(c);
        else
            m_cut = true;
    }

    void number(uint32_t value, int width)
    {
        char digits[10];
        const int n = zero_filled(value, width, digits);
        for (int i = 0; i < n; ++i)
            put(digits[i]);
    }

    // "%04d": the sign counts toward the width.
    void year(int value)
    {
        if (value < 0)
        {
            put('-');
            number(static_cast<uint32_t>(-static_cast<int64_t>(value)), 3);
        }
        else
        {
            number(static_cast<uint32_t>(value), 4);
        }
    }

    bool finish()
    {
        if (m_size == 0)
            return false;
        m_buffer[m_length] = Ch(0);
        return !m_cut;
    }

private:
    Ch *m_buffer;
    size_t m_size;
    size_t m_length = 0;
    bool m_cut = false;
};

// The fields after the year in the order they are written, each with the character written before
// it when the form has the field named by `after`: the date separator for the date (none in compact
// forms), the given character for the time unless the form is compact.
struct form_piece
{
    int bit;
    int16_t dt::*field;
    bool time;
    char prefix;
    int after;
};

constexpr form_piece kFormPieces[] = {
    {kMonth, &dt::month, false, '\0', kYear},   {kDay, &dt::day, false, '\0', kMonth},
    {kHour, &dt::hour, true, ' ', kDateFields}, {kMinute, &dt::minute, true, ':', kHour},
    {kSecond, &dt::second, true, ':', kMinute}, {kMillisecond, &dt::millisecond, true, '.', kSecond},
};

template <class Ch> bool format_form(dtfmt form, const dt &f, Ch *buffer, size_t size)
{
    bounded_text<Ch> out(buffer, size);
    if (!known_form(form))
        return false;
    const int layout = kForms[form].layout;
    const char separator = (layout & 1) ? '/' : (layout & 2) ? '-' : '\0';
    const int width = (layout & kUnfilled) ? 1 : 2;
    const bool compact = (layout & kSeparatorMask) == 0;
    if (layout & kYear)
        out.year(f.year);
    for (const form_piece &piece : kFormPieces)
    {
        if (!(layout & piece.bit))
            continue;
        const char prefix = piece.time ? (compact ? '\0' : piece.prefix) : separator;
        if (prefix && (layout & piece.after))
            out.put(prefix);
        out.number(unsigned_field(f.*piece.field), piece.bit == kMillisecond ? 3 : width);
    }
    // The zone bit writes nothing: the text of a form with " Z" is that of its counterpart.
    return out.finish();
}

// ---- Pattern formatter -------------------------------------------------------------------------

constexpr uint32_t kDecimalScales[10] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};

// The field codes of the pattern formatter and their default widths; 'f' and 'F' are the fraction.
struct pattern_field
{
    char code;
    int16_t dt::*field;
    int width;
};

constexpr pattern_field kPatternFields[] = {
    {'y', &dt::year, 4}, {'m', &dt::month, 2},  {'d', &dt::day, 2},
    {'H', &dt::hour, 2}, {'M', &dt::minute, 2}, {'S', &dt::second, 2},
};

uint32_t nanoseconds_of(const dt &f)
{
    return static_cast<uint32_t>(static_cast<int64_t>(f.millisecond) * 1000000);
}

uint32_t nanoseconds_of(const dtEx &f)
{
    const double ns = f.fraction * 1e9 + 0.5;
    if (!(ns >= 0)) // also a NaN
        return 0;
    return ns >= 999999999.0 ? 999999999u : static_cast<uint32_t>(ns);
}

template <class Ch> CStringT<Ch> format_pattern(const Ch *pattern, const dt &f, uint32_t nanoseconds)
{
    CStringT<Ch> text;
    if (pattern == nullptr)
        return text;
    const auto append_number = [&text](uint32_t value, int width)
    {
        char digits[10];
        const int n = zero_filled(value, width, digits);
        Ch run[10];
        for (int i = 0; i < n; ++i)
            run[i] = Ch(digits[i]);
        text.Append(run, n);
    };

    const Ch *run = pattern;
    const Ch *p = pattern;
    while (*p != Ch(0))
    {
        if (*p != Ch('%'))
        {
            ++p;
            continue;
        }
        if (p != run)
            text.Append(run, static_cast<int>(p - run));
        ++p;
        int width = 0;
        if (is_digit(*p))
            width = static_cast<int>(*p++ - Ch('0'));
        const Ch code = *p;
        if (code == Ch(0))
            return text;
        ++p;
        run = p;
        if (code == Ch('f') || code == Ch('F'))
        {
            const int digits = width ? width : (code == Ch('f') ? 3 : 6);
            append_number(nanoseconds / kDecimalScales[9 - digits], digits);
            continue;
        }
        const pattern_field *entry = std::begin(kPatternFields);
        while (entry != std::end(kPatternFields) && Ch(entry->code) != code)
            ++entry;
        if (entry == std::end(kPatternFields))
            text.Append(&code, 1);
        else
            append_number(unsigned_field(f.*(entry->field)), width ? width : entry->width);
    }
    if (p != run)
        text.Append(run, static_cast<int>(p - run));
    return text;
}

// ---- Parsing ------------------------------------------------------------------------------------

// A run of digits: the value of its first nine digits and its digit count, where 10 stands for
// any count above nine.
struct digit_group
{
    uint32_t value = 0;
    int digits = 0;
};

template <class Ch> const Ch *read_group(const Ch *p, digit_group &g)
{
    g = digit_group{};
    for (; is_digit(*p); ++p)
    {
        if (g.digits < 9)
            g.value = g.value * 10 + static_cast<uint32_t>(*p - Ch('0'));
        if (g.digits < 10)
            ++g.digits;
    }
    return p;
}

// Up to four groups joined by single separator characters. A separator is taken only when a digit
// follows it, so the list ends with p at the first character that does not continue it.
struct group_list
{
    digit_group groups[4];
    char separators[3] = {};
    int count = 0;
};

template <class Ch> bool is_one_of(Ch c, const char *set)
{
    for (; *set; ++set)
    {
        if (c == Ch(*set))
            return true;
    }
    return false;
}

template <class Ch> const Ch *read_groups(const Ch *p, const char *separators, group_list &list)
{
    list = group_list{};
    if (!is_digit(*p))
        return p;
    p = read_group(p, list.groups[list.count++]);
    while (list.count < 4 && is_one_of(*p, separators) && is_digit(p[1]))
    {
        list.separators[list.count - 1] = static_cast<char>(*p);
        p = read_group(p + 1, list.groups[list.count++]);
    }
    return p;
}

template <class Ch> bool is_end_or_blank(Ch c)
{
    return c == Ch(0) || c == Ch('\t') || c == Ch(' ');
}

// The fraction of a second from a group: milliseconds truncated, and the exact fraction.
void take_fraction(const digit_group &g, dtEx &out)
{
    const int n = g.digits < 9 ? g.digits : 9;
    if (n < 3)
        out.dt.millisecond = static_cast<int16_t>(g.value * kDecimalScales[3 - n]);
    else
        out.dt.millisecond = static_cast<int16_t>(g.value / kDecimalScales[n - 3]);
    out.fraction = static_cast<double>(g.value) / static_cast<double>(kDecimalScales[n]);
}

// Hour, minute, optional second and optional fraction of a list of groups: the time bits of the
// flag word, or -1. The hour may have up to max_hour_digits digits.
int read_time_groups(const group_list &list, int max_hour_digits, dtEx &out)
{
    const int n = list.count;
    if (n < 2 || list.separators[0] != ':')
        return -1;
    if (n >= 3 && list.separators[1] != ':')
        return -1;
    if (n == 4 && list.separators[2] != '.' && list.separators[2] != ',')
        return -1;
    const digit_group &hour = list.groups[0];
    const digit_group &minute = list.groups[1];
    if (hour.digits > max_hour_digits || minute.digits > 2 || (n >= 3 && list.groups[2].digits > 2))
        return -1;
    bool unfilled = hour.digits == 1 || minute.digits != 2;
    int bits = kHour | kMinute;
    if (hour.value > 32767)
        return -1;
    out.dt.hour = static_cast<int16_t>(hour.value);
    out.dt.minute = static_cast<int16_t>(minute.value);
    if (n >= 3)
    {
        unfilled = unfilled || list.groups[2].digits != 2;
        out.dt.second = static_cast<int16_t>(list.groups[2].value);
        bits |= kSecond;
    }
    if (n == 4)
    {
        take_fraction(list.groups[3], out);
        bits |= kMillisecond;
    }
    return unfilled ? bits | kUnfilled : bits;
}

// An optional zone designator ("Z", "+h", "+hh", "+hmm", "+hhmm", "+h:m", "+hh:mm", or with '-')
// followed by nothing but white space: the zone bit, 0 without a designator, or -1.
template <class Ch> int read_zone(const Ch *p, dtEx &out)
{
    p = skip_white(p);
    if (*p == Ch(0))
        return 0;
    if (*p == Ch('Z'))
    {
        out.zone = 0;
        ++p;
    }
    else if (*p == Ch('+') || *p == Ch('-'))
    {
        const bool east = *p == Ch('+');
        digit_group first;
        p = read_group(p + 1, first);
        uint32_t h = 0;
        uint32_t m = 0;
        if (first.digits == 0)
            return -1;
        if (*p == Ch(':') && is_digit(p[1]))
        {
            digit_group second;
            p = read_group(p + 1, second);
            if (first.digits > 2 || second.digits > 2)
                return -1;
            h = first.value;
            m = second.value;
        }
        else if (first.digits <= 2)
        {
            h = first.value;
        }
        else if (first.digits <= 4)
        {
            h = first.value / 100;
            m = first.value % 100;
        }
        else
        {
            return -1;
        }
        if (!is_end_or_blank(*p) || h > 23 || m > 59)
            return -1;
        const int64_t amount = static_cast<int64_t>(h) * 3600000 + static_cast<int64_t>(m) * 60000;
        out.zone = east ? -amount : amount;
    }
    else
    {
        return -1;
    }
    return *skip_white(p) == Ch(0) ? kZone : -1;
}

// Runs of digits without separators: "hhmm", "hhmmss", "YYYYMMDD", "hhmmssSSS", and the date with
// a time of 4, 6 or 9 digits (optionally after a 'T'), the last followed by an optional zone.
template <class Ch> dtfmt read_compact(const Ch *p, dtEx &out)
{
    if (!is_digit(*p))
        return -1;
    char digits[17];
    int count = 0;
    // A run longer than any layout is counted only as far as 18, which selects none.
    const auto take_run = [&]()
    {
        int run = 0;
        for (; is_digit(*p); ++p)
        {
            if (count + run < 17)
                digits[count + run] = static_cast<char>(*p);
            if (run < 18)
                ++run;
        }
        return run;
    };
    count = take_run();
    if (*p == Ch('T'))
    {
        if (count != 8)
            return -1;
        ++p;
        const int time_digits = take_run();
        if (time_digits != 4 && time_digits != 6 && time_digits != 9)
            return -1;
        count += time_digits;
    }
    int layout = 0;
    switch (count)
    {
    case 4:
        layout = kHour | kMinute;
        break;
    case 6:
        layout = kHour | kMinute | kSecond;
        break;
    case 8:
        layout = kDateFields;
        break;
    case 9:
        layout = kHour | kMinute | kSecond | kMillisecond;
        break;
    case 12:
        layout = kDateFields | kHour | kMinute;
        break;
    case 14:
        layout = kDateFields | kHour | kMinute | kSecond;
        break;
    case 17:
        layout = kDateFields | kTimeFields;
        break;
    default:
        return -1;
    }
    const auto number = [&digits](int at, int length)
    {
        int value = 0;
        for (int i = at; i < at + length; ++i)
            value = value * 10 + (digits[i] - '0');
        return static_cast<int16_t>(value);
    };
    if (layout & kYear)
    {
        out.dt.year = number(0, 4);
        out.dt.month = number(4, 2);
        out.dt.day = number(6, 2);
    }
    // The time is taken from the end of the digits.
    int end = count;
    if (layout & kMillisecond)
    {
        end -= 3;
        out.dt.millisecond = number(end, 3);
        out.fraction = out.dt.millisecond / 1000.0;
    }
    if (layout & kSecond)
    {
        end -= 2;
        out.dt.second = number(end, 2);
    }
    if (layout & kHour)
    {
        out.dt.minute = number(end - 2, 2);
        out.dt.hour = number(end - 4, 2);
    }
    if ((layout & kYear) && (layout & kHour))
    {
        const int zone = read_zone(p, out);
        if (zone < 0)
            return -1;
        layout |= zone;
    }
    else if (*skip_white(p) != Ch(0))
    {
        return -1;
    }
    return form_of_spec(layout);
}

// Groups of digits with separators: a date "M/D" or "Y/M/D" ('/' or '-'), optionally followed by
// a time and a zone designator, or a time of day alone. short_year tells whether the year had
// fewer than three digits.
template <class Ch> dtfmt read_separated(const Ch *p, dtEx &out, bool &short_year)
{
    group_list list;
    p = read_groups(p, "/-:.,", list);
    if (list.count < 2)
        return -1;
    if (!is_end_or_blank(*p) && *p != Ch('T'))
        return -1;
    const char first = list.separators[0];
    if (first != '/' && first != '-')
    {
        // A time of day; it takes no zone designator.
        const int bits = read_time_groups(list, 2, out);
        if (bits < 0 || *skip_white(p) != Ch(0))
            return -1;
        return form_of_spec(3 | bits);
    }

    int layout = first == '/' ? 1 : 2;
    const digit_group *month = &list.groups[0];
    const digit_group *day = &list.groups[1];
    if (list.count == 2)
    {
        layout |= kMonth | kDay;
    }
    else if (list.count == 3)
    {
        if (list.separators[1] != first || list.groups[0].digits > 4)
            return -1;
        out.dt.year = static_cast<int16_t>(list.groups[0].value);
        short_year = list.groups[0].digits < 3;
        month = &list.groups[1];
        day = &list.groups[2];
        layout |= kDateFields;
    }
    else
    {
        return -1;
    }
    if (month->digits > 2 || day->digits > 2)
        return -1;
    if (month->digits != 2 || day->digits != 2)
        layout |= kUnfilled;
    out.dt.month = static_cast<int16_t>(month->value);
    out.dt.day = static_cast<int16_t>(day->value);

    if (*p == Ch('T'))
    {
        ++p;
    }
    else
    {
        p = skip_white(p);
        if (*p == Ch(0))
            return form_of_spec(layout);
    }
    p = read_groups(p, ":.,", list);
    if (list.count < 2)
        return -1;
    if (!is_end_or_blank(*p) && *p != Ch('+') && *p != Ch('-') && *p != Ch('Z'))
        return -1;
    const int bits = read_time_groups(list, 2, out);
    if (bits < 0)
        return -1;
    const int zone = read_zone(p, out);
    if (zone < 0)
        return -1;
    return form_of_spec(layout | bits | zone);
}

template <class Ch> dtfmt parse_text(const Ch *text, dtEx &out, int64_t bias)
{
    out = dtEx{};
    if (text == nullptr)
        return -1;
    const Ch *p = skip_white(text);
    if (*p == Ch(0))
        return -1;
    const bool negative = *p == Ch('-');
    if (negative)
        ++p;
    bool short_year = false;
    dtfmt form = read_compact(p, out);
    if (form < 0)
    {
        out = dtEx{};
        form = read_separated(p, out, short_year);
    }
    if (form < 0)
        return -1;

    // Checked before the year is completed, so a date without a year is checked as year 0 (a leap
    // year) and "02/29" gets as far as the completion.
    const int layout = kForms[form].layout;
    const bool has_date = (layout & kDateFields) != 0;
    if (has_date && !systime::validate_date(out.dt))
        return -1;
    if ((layout & kTimeFields) && !systime::validate_time(out.dt))
        return -1;

    if (negative)
    {
        if (!(layout & kYear) || out.dt.year > 4712)
            return -1;
        out.dt.year = static_cast<int16_t>(-out.dt.year);
    }
    else if (has_date && (!(layout & kYear) || short_year))
    {
        const int year_now = detail::to_dt(systime::current_time().value() - bias).year;
        if (!(layout & kYear))
        {
            out.dt.year = static_cast<int16_t>(year_now);
        }
        else
        {
            const int yy = out.dt.year;
            out.dt.year = static_cast<int16_t>(yy + (year_now - year_now % 100) - (yy >= 50 ? 100 : 0));
        }
        // 29 February completed with a year that has none would silently become 1 March.
        if (!systime::validate_date(out.dt))
            return -1;
    }
    return form;
}

template <class Ch> dtfmt parse_text(const Ch *text, dt &out, int64_t bias)
{
    dtEx fields;
    const dtfmt form = parse_text(text, fields, bias);
    out = fields.dt;
    return form;
}

template <class Ch> dtfmt parse_interval_text(const Ch *text, dtEx &out)
{
    out = dtEx{};
    if (text == nullptr)
        return -1;
    group_list list;
    const Ch *p = read_groups(skip_white(text), ":.,", list);
    if (list.count < 2 || *skip_white(p) != Ch(0))
        return -1;
    // The hour is stored in a signed 16-bit field: a count above 32767 is refused, not wrapped.
    const int bits = read_time_groups(list, 9, out);
    if (bits < 0 || !systime::validate_interval(out.dt))
        return -1;
    return form_of_spec(3 | bits);
}

template <class Ch> dtfmt parse_interval_text(const Ch *text, dt &out)
{
    dtEx fields;
    const dtfmt form = parse_interval_text(text, fields);
    out = fields.dt;
    return form;
}

template <class Ch> dtfmt parse_into(const Ch *text, int64_t bias, int64_t &value)
{
    dt f;
    const dtfmt form = parse_text(text, f, bias);
    if (form < 0)
        return -1;
    if (kForms[form].layout & kDateFields)
        value = detail::from_fields(f, bias);
    else
        value = static_cast<int64_t>(f.hour) * 3600000 + static_cast<int64_t>(f.minute) * 60000 +
                static_cast<int64_t>(f.second) * 1000 + f.millisecond;
    return form;
}

} // namespace

bool systime::format(dtfmt form, const dt &fields, char *buffer, size_t size)
{
    return format_form(form, fields, buffer, size);
}

bool systime::format(dtfmt form, const dt &fields, wchar_t *buffer, size_t size)
{
    return format_form(form, fields, buffer, size);
}

bool systime::format(dtfmt form, char *buffer, size_t size, milliseconds bias) const
{
    return format_form(form, zone_time(bias), buffer, size);
}

bool systime::format(dtfmt form, wchar_t *buffer, size_t size, milliseconds bias) const
{
    return format_form(form, zone_time(bias), buffer, size);
}

CStringT<wchar_t> systime::format(const wchar_t *pattern, const dt &fields)
{
    return format_pattern(pattern, fields, nanoseconds_of(fields));
}

CStringT<wchar_t> systime::format(const wchar_t *pattern, const dtEx &fields)
{
    return format_pattern(pattern, fields.dt, nanoseconds_of(fields));
}

CStringT<char> systime::format(const char *pattern, const dt &fields)
{
    return format_pattern(pattern, fields, nanoseconds_of(fields));
}

CStringT<char> systime::format(const char *pattern, const dtEx &fields)
{
    return format_pattern(pattern, fields.dt, nanoseconds_of(fields));
}

dtfmt systime::parse(const char *text, dt &fields)
{
    return parse_text(text, fields, g_timezone);
}
dtfmt systime::parse(const wchar_t *text, dt &fields)
{
    return parse_text(text, fields, g_timezone);
}
dtfmt systime::parse(const char *text, dtEx &fields)
{
    return parse_text(text, fields, g_timezone);
}
dtfmt systime::parse(const wchar_t *text, dtEx &fields)
{
    return parse_text(text, fields, g_timezone);
}
dtfmt systime::parse(const char *text, dt &fields, milliseconds bias)
{
    return parse_text(text, fields, bias);
}
dtfmt systime::parse(const wchar_t *text, dt &fields, milliseconds bias)
{
    return parse_text(text, fields, bias);
}
dtfmt systime::parse(const char *text, dtEx &fields, milliseconds bias)
{
    return parse_text(text, fields, bias);
}
dtfmt systime::parse(const wchar_t *text, dtEx &fields, milliseconds bias)
{
    return parse_text(text, fields, bias);
}

dtfmt systime::parse(const char *text, milliseconds bias)
{
    return parse_into(text, bias, m_value);
}
dtfmt systime::parse(const wchar_t *text, milliseconds bias)
{
    return parse_into(text, bias, m_value);
}

dtfmt systime::parse_interval(const char *text, dt &fields)
{
    return parse_interval_text(text, fields);
}
dtfmt systime::parse_interval(const wchar_t *text, dt &fields)
{
    return parse_interval_text(text, fields);
}
dtfmt systime::parse_interval(const char *text, dtEx &fields)
{
    return parse_interval_text(text, fields);
}
dtfmt systime::parse_interval(const wchar_t *text, dtEx &fields)
{
    return parse_interval_text(text, fields);
}

int systime::get_dtfmt_spec(dtfmt form)
{
    return known_form(form) ? kForms[form].layout : 0;
}

dtfmt systime::dtspec2dtfmt(int layout)
{
    return form_of_spec(layout);
}

const wchar_t *systime::represent_string(dtfmt form)
{
    return known_form(form) ? kForms[form].represent : L"";
}

int systime::represent_string_length(dtfmt form)
{
    return known_form(form) ? kForms[form].length : 0;
}

dtfmt systime::from_represent_string(const wchar_t *text)
{
    if (text == nullptr)
        return -1;
    for (int i = 0; i < kFormCount; ++i)
    {
        if (std::wcscmp(kForms[i].represent, text) == 0)
            return i;
    }
    return -1;
}

} // namespace ORVA
