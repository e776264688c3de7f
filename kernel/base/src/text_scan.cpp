// White space, single numbers and points, bounded copies, counted fields and natural order.
#include <orva/text_scan.h>

#include <orva/geometry/values.h>
#include <platform/codepage.h>

#include "number_scan.h"

#include <cstring>

namespace ORVA
{

using scan::is_digit;
using scan::is_white;

namespace
{

// Scans text of either character type: white space, numbers, points, bounded copies and
// comparisons. Each job is a template over the character type, and the public overloads forward to
// it, so narrow and wide text behave alike except where double-byte code pages matter. The number
// readers come in three kinds: strict ones that demand the whole text, ones that report where they
// stopped, and counted ones that need no terminator. Apart from the strict parse functions,
// integers are built modulo 2^32 and not checked for overflow.
template <class Ch> Ch *skip_white_in(Ch *first, Ch *last)
{
    while (first != last && is_white(*first))
        ++first;
    return first;
}

// The terminator ends the scan as well, so text without white space gives a pointer to its end.
template <class Ch> Ch *skip_non_white_z(Ch *text)
{
    while (*text && !is_white(*text))
        ++text;
    return text;
}

template <class Ch> Ch *skip_non_white_in(Ch *first, Ch *last)
{
    while (first != last && !is_white(*first))
        ++first;
    return first;
}

const char *rskip_white_narrow(const char *text)
{
    // Walking forward keeps the lead/trail state of double-byte text; a lead byte swallows the
    // next byte only when that can be a trail byte, and white space never can, so UTF-8 and ASCII
    // text give the same answer under any code page.
    const uint32_t code_page = platform::get_ansi_code_page();
    // Start of the white run being crossed, or null after any other character. Whatever is left at
    // the terminator is the trailing run, so text that is all white gives back its own start.
    const char *run = nullptr;
    const char *p = text;
    while (*p)
    {
        if (is_white(*p))
        {
            if (!run)
                run = p;
            ++p;
            continue;
        }
        run = nullptr;
        if (platform::is_lead_byte(code_page, static_cast<unsigned char>(*p)) && p[1] && !is_white(p[1]))
            p += 2;
        else
            ++p;
    }
    return run ? run : p;
}

// Can walk backwards, unlike the narrow form, because a wide unit is never the trail byte of
// another.
const wchar_t *rskip_white_wide(const wchar_t *text)
{
    const wchar_t *end = text + std::wcslen(text);
    while (end != text && is_white(end[-1]))
        --end;
    return end;
}

// Accepts a number with white space around it and nothing else: " 42 " passes and "42x" fails. The
// result is read into a local first, so value keeps its old content on failure.
template <class Ch, class T> bool parse_number_impl(const Ch *text, T &value, int radix)
{
    if (!text)
        return false;
    const Ch *end = text;
    T v{};
    if (scan::read_value(scan::skip_white(text), &end, v, radix) != scan::status::ok)
        return false;
    if (*scan::skip_white(end))
        return false;
    value = v;
    return true;
}

template <class Ch, class P> bool parse_point_impl(const Ch *text, P &point)
{
    if (!text)
        return false;
    const Ch *end = text;
    P p{};
    if (scan::read_point(scan::skip_white(text), &end, p) != scan::status::ok)
        return false;
    if (*scan::skip_white(end))
        return false;
    point = p;
    return true;
}

// Reads a decimal integer after optional white space and a sign, which must touch the digits.
// Overflow wraps: 4294967297 gives 1.
template <class Ch> int32_t xstrtol_impl(const Ch *text, const Ch **end)
{
    const Ch *p = scan::skip_white(text);
    bool negative = false;
    if (*p == Ch('-') || *p == Ch('+'))
        negative = *p++ == Ch('-');
    const Ch *digits = p;
    uint32_t v = 0;
    for (; is_digit(*p); ++p)
        v = v * 10u + static_cast<uint32_t>(*p - Ch('0'));
    // Without digits the end is the original start, before any white space or sign, so the caller
    // can tell that nothing was read.
    if (end)
        *end = p == digits ? text : p;
    // Negating in unsigned arithmetic lets -2147483648 through without signed overflow.
    if (negative)
        v = 0u - v;
    return static_cast<int32_t>(v);
}

// Exact doubles for 1e-20 .. 1e20 (the negative ones are the nearest doubles, as a literal gives).
constexpr double kPowersOfTen[41] = {
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
    1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20};

// Gathers all digits as one whole number and counts the decimal places in power, then scales once
// at the end. Leading white space is not skipped. Scaling rounds again, so "0.3" comes out as 3 *
// 1e-1, the double next to the literal 0.3.
template <class Ch> double xstrtod_impl(const Ch *text, const Ch **end)
{
    const Ch *p = text;
    bool negative = false;
    if (*p == Ch('-') || *p == Ch('+'))
        negative = *p++ == Ch('-');
    double value = 0.0;
    // The power counter and the exponent accumulate modulo 2^32, so absurd exponents cannot
    // overflow a signed integer; they end in pow() and its range error like any large exponent.
    uint32_t power = 0;
    bool any_digit = false;
    for (; is_digit(*p); ++p)
    {
        value = value * 10.0 + static_cast<double>(*p - Ch('0'));
        any_digit = true;
    }
    // A point counts only with a digit on at least one side: "5." and ".5" are numbers, a lone "."
    // is not.
    if (*p == Ch('.') && (any_digit || is_digit(p[1])))
    {
        for (++p; is_digit(*p); ++p)
        {
            value = value * 10.0 + static_cast<double>(*p - Ch('0'));
            // Each decimal place lowers the power by one. "12.34e1" gathers 1234 with power -2,
            // the exponent brings it to -1, and the result is 123.4.
            --power;
            any_digit = true;
        }
    }
    if (!any_digit)
    {
        if (end)
            *end = text;
        return 0.0;
    }
    if (*p == Ch('e') || *p == Ch('E'))
    {
        // White space is allowed between the 'e' and the exponent, so "1e 5" is read whole.
        const Ch *q = scan::skip_white(p + 1);
        bool exp_negative = false;
        if (*q == Ch('-') || *q == Ch('+'))
            exp_negative = *q++ == Ch('-');
        // p moves past the 'e' only when exponent digits follow. In "2em" the number ends before
        // "em", which stays for the caller.
        if (is_digit(*q))
        {
            uint32_t exponent = 0;
            for (; is_digit(*q); ++q)
                exponent = exponent * 10u + static_cast<uint32_t>(*q - Ch('0'));
            power += exp_negative ? 0u - exponent : exponent;
            p = q;
        }
    }
    if (end)
        *end = p;
    if (negative)
        value = -value;
    const int32_t exp10 = static_cast<int32_t>(power);
    if (exp10 != 0)
    {
        // Common powers come from the table, where index 20 is 1e0. Others go through pow, whose
        // range error in errno is what xparse_number_impl looks at.
        if (exp10 >= -20 && exp10 <= 20)
            value *= kPowersOfTen[exp10 + 20];
        else
            value *= std::pow(10.0, static_cast<double>(exp10));
    }
    return value;
}

// The whole text must be a number, as in parse_number_impl, but text must not be null here.
template <class Ch> bool xparse_number_impl(const Ch *text, double &value)
{
    const Ch *start = scan::skip_white(text);
    const Ch *end = start;
    // Cleared first, since an old ERANGE would reject a good number. Afterwards it shows whether
    // pow left the range, as for "1e400".
    errno = 0;
    double v = xstrtod_impl(start, &end);
    if (end == start || errno == ERANGE)
        return false;
    if (*scan::skip_white(end))
        return false;
    value = v;
    return true;
}

template <class Ch> const Ch *skip_white_counted(const Ch *p, const Ch *last)
{
    while (p != last && is_white(*p))
        ++p;
    return p;
}

// Moves p past the digits, so the caller sees where they ended. No digits give 0.
template <class Ch> uint32_t digits_counted(const Ch *&p, const Ch *last)
{
    uint32_t v = 0;
    for (; p != last && is_digit(*p); ++p)
        v = v * 10u + static_cast<uint32_t>(*p - Ch('0'));
    return v;
}

// Never reads beyond length characters, so the field needs no terminator. White space may also
// stand between sign and digits: "- 5" gives -5. What follows the digits is ignored.
template <class Ch> int natoi_impl(const Ch *text, unsigned length)
{
    const Ch *last = text + length;
    const Ch *p = skip_white_counted(text, last);
    bool negative = false;
    if (p != last && (*p == Ch('-') || *p == Ch('+')))
    {
        negative = *p++ == Ch('-');
        p = skip_white_counted(p, last);
    }
    uint32_t v = digits_counted(p, last);
    return static_cast<int>(negative ? 0u - v : v);
}

// Takes no sign, so "-5" stops at once and gives 0.
template <class Ch> unsigned natoui_impl(const Ch *text, unsigned length)
{
    const Ch *last = text + length;
    const Ch *p = skip_white_counted(text, last);
    return digits_counted(p, last);
}

// True if every character is a digit, which also holds for an empty field with value 0. On false
// the value still has the leading digits: "12a" leaves 12.
template <class Ch> bool natoui_all(const Ch *text, unsigned length, unsigned &value)
{
    const Ch *last = text + length;
    const Ch *p = text;
    value = digits_counted(p, last);
    return p == last;
}

// The C conversion needs a terminator that a counted field may lack, so the field is copied first.
// The copy ends at a zero character or after 4095 characters.
template <class Ch> double natof_impl(const Ch *text, unsigned length)
{
    constexpr size_t kBuffer = 4096;
    Ch buffer[kBuffer];
    size_t n = 0;
    const size_t limit = length < kBuffer - 1 ? length : kBuffer - 1;
    while (n < limit && text[n])
    {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    // atof's own space class would also skip characters such as U+3000; only ours are skipped.
    const Ch *p = scan::skip_white(static_cast<const Ch *>(buffer));
    // What remains in front must not be a space in the C library's view either, or the conversion
    // would skip it and read the number behind it.
    if (scan::crt_would_skip(*p))
        return 0.0;
    const Ch *end = p;
    return scan::crt_strtod(p, &end);
}

// Returns the full length of the source, so a result of size or more means the copy was cut:
// "hello" into size 4 stores "hel" and returns 5. With size 0 nothing is written.
template <class Ch> size_t strlcpy_impl(Ch *destination, const Ch *source, size_t size)
{
    size_t n = 0;
    for (; source[n]; ++n)
    {
        // Written as n + 1 < size because size - 1 would wrap to a huge value when size is 0.
        if (n + 1 < size)
            destination[n] = source[n];
    }
    if (size > 0)
        destination[n < size ? n : size - 1] = 0;
    return n;
}

// The bound is tested before the character, so nothing at or past max is read.
template <class Ch> size_t strllen_impl(const Ch *text, size_t max)
{
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// Appends within a total size that includes the terminator. "cdef" after "ab" with size 5 stores
// "abcd" and returns 6, the length that was wanted.
template <class Ch> size_t strlcat_impl(Ch *destination, const Ch *source, size_t size)
{
    const size_t used = strllen_impl(destination, size);
    // No terminator within size means there is no end to append to. The destination stays as it is
    // and the result is at least size, which signals truncation.
    if (used == size)
        return size + strllen_impl(source, SIZE_MAX);
    return used + strlcpy_impl(destination + used, source, size - used);
}

} // namespace

const char *skip_white(const char *text)
{
    return scan::skip_white(text);
}
char *skip_white(char *text)
{
    // The cast only restores what the caller passed in: the result points into the same writable
    // text.
    return const_cast<char *>(scan::skip_white<char>(text));
}
const wchar_t *skip_white(const wchar_t *text)
{
    return scan::skip_white(text);
}
wchar_t *skip_white(wchar_t *text)
{
    return const_cast<wchar_t *>(scan::skip_white<wchar_t>(text));
}
// The range forms stop at last without reading it, and a zero character does not end them.
const char *skip_white(const char *first, const char *last)
{
    return skip_white_in(first, last);
}
char *skip_white(char *first, char *last)
{
    return skip_white_in(first, last);
}
const wchar_t *skip_white(const wchar_t *first, const wchar_t *last)
{
    return skip_white_in(first, last);
}
wchar_t *skip_white(wchar_t *first, wchar_t *last)
{
    return skip_white_in(first, last);
}

const char *skip_non_white(const char *text)
{
    return skip_non_white_z(text);
}
char *skip_non_white(char *text)
{
    return skip_non_white_z(text);
}
const wchar_t *skip_non_white(const wchar_t *text)
{
    return skip_non_white_z(text);
}
wchar_t *skip_non_white(wchar_t *text)
{
    return skip_non_white_z(text);
}
const char *skip_non_white(const char *first, const char *last)
{
    return skip_non_white_in(first, last);
}
char *skip_non_white(char *first, char *last)
{
    return skip_non_white_in(first, last);
}
const wchar_t *skip_non_white(const wchar_t *first, const wchar_t *last)
{
    return skip_non_white_in(first, last);
}
wchar_t *skip_non_white(wchar_t *first, wchar_t *last)
{
    return skip_non_white_in(first, last);
}

const char *rskip_white(const char *text)
{
    return rskip_white_narrow(text);
}
char *rskip_white(char *text)
{
    return const_cast<char *>(rskip_white_narrow(text));
}
const wchar_t *rskip_white(const wchar_t *text)
{
    return rskip_white_wide(text);
}
wchar_t *rskip_white(wchar_t *text)
{
    return const_cast<wchar_t *>(rskip_white_wide(text));
}

// Puts the terminator on the first trailing white character, in place, so text must be writable.
// Without trailing white space the old terminator is simply written again.
char *erase_trailing_spaces(char *text)
{
    *rskip_white(text) = 0;
    return text;
}

wchar_t *erase_trailing_spaces(wchar_t *text)
{
    *rskip_white(text) = 0;
    return text;
}

CStringT<wchar_t> &erase_trailing_spaces(CStringT<wchar_t> &text)
{
    const wchar_t *s = text.GetString();
    // Measured up to the first zero character, so anything behind an embedded zero is cut off
    // along with the trailing white space.
    const int keep = static_cast<int>(rskip_white(s) - s);
    if (keep < text.GetLength())
        text.Truncate(keep);
    return text;
}

// Compares exactly count units and does not stop at a zero, so both sides must have that many.
int wmemicmp(const wchar_t *a, const wchar_t *b, size_t count)
{
    // Folds only a to z, and to upper case, which decides the order against the characters between
    // the two alphabets: 'a' sorts before '_' because 0x41 is below 0x5F.
    auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    for (size_t i = 0; i < count; ++i)
    {
        const wchar_t ca = fold(a[i]);
        const wchar_t cb = fold(b[i]);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

size_t count_digits(const wchar_t *text)
{
    size_t n = 0;
    while (is_digit(text[n]))
        ++n;
    return n;
}

// Natural order: runs of digits are compared as numbers, everything else unit by unit. The result
// is -1, 0 or 1.
int compare_as_number(const wchar_t *a, const wchar_t *b)
{
    for (;;)
    {
        if (is_digit(*a) && is_digit(*b))
        {
            const size_t la = count_digits(a);
            const size_t lb = count_digits(b);
            // The longer run is the larger number, so "file9" sorts before "file10". Nothing is
            // converted, so no run is too long. Leading zeros count towards the length, which puts
            // "007" after "10".
            if (la != lb)
                return la < lb ? -1 : 1;
            // With equal lengths the first differing digit decides, just as it does for the
            // numbers themselves.
            for (size_t i = 0; i < la; ++i)
            {
                if (a[i] != b[i])
                    return a[i] < b[i] ? -1 : 1;
            }
            a += la;
            b += lb;
            continue;
        }
        // The terminator is the smallest unit, so a text sorts before any longer one that begins
        // with it.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
        ++a;
        ++b;
    }
}

size_t strlcpy(char *destination, const char *source, size_t size)
{
    return strlcpy_impl(destination, source, size);
}
size_t wcslcpy(wchar_t *destination, const wchar_t *source, size_t size)
{
    return strlcpy_impl(destination, source, size);
}
size_t strlcat(char *destination, const char *source, size_t size)
{
    return strlcat_impl(destination, source, size);
}
size_t wcslcat(wchar_t *destination, const wchar_t *source, size_t size)
{
    return strlcat_impl(destination, source, size);
}
size_t strllen(const char *text, size_t max)
{
    return strllen_impl(text, max);
}
size_t wcsllen(const wchar_t *text, size_t max)
{
    return strllen_impl(text, max);
}

// The template body is visible only in this source file, so other code can use just the types
// instantiated below. A new type needs both a narrow and a wide line there.
template <scanned_number T> bool parse_number(const char *text, T &value, int radix)
{
    return parse_number_impl(text, value, radix);
}
template <scanned_number T> bool parse_number(const wchar_t *text, T &value, int radix)
{
    return parse_number_impl(text, value, radix);
}

template bool parse_number<char>(const char *, char &, int);
template bool parse_number<char>(const wchar_t *, char &, int);
template bool parse_number<signed char>(const char *, signed char &, int);
template bool parse_number<signed char>(const wchar_t *, signed char &, int);
template bool parse_number<unsigned char>(const char *, unsigned char &, int);
template bool parse_number<unsigned char>(const wchar_t *, unsigned char &, int);
template bool parse_number<short>(const char *, short &, int);
template bool parse_number<short>(const wchar_t *, short &, int);
template bool parse_number<unsigned short>(const char *, unsigned short &, int);
template bool parse_number<unsigned short>(const wchar_t *, unsigned short &, int);
template bool parse_number<int>(const char *, int &, int);
template bool parse_number<int>(const wchar_t *, int &, int);
template bool parse_number<unsigned int>(const char *, unsigned int &, int);
template bool parse_number<unsigned int>(const wchar_t *, unsigned int &, int);
template bool parse_number<long>(const char *, long &, int);
template bool parse_number<long>(const wchar_t *, long &, int);
template bool parse_number<unsigned long>(const char *, unsigned long &, int);
template bool parse_number<unsigned long>(const wchar_t *, unsigned long &, int);
template bool parse_number<long long>(const char *, long long &, int);
template bool parse_number<long long>(const wchar_t *, long long &, int);
template bool parse_number<unsigned long long>(const char *, unsigned long long &, int);
template bool parse_number<unsigned long long>(const wchar_t *, unsigned long long &, int);
template bool parse_number<float>(const char *, float &, int);
template bool parse_number<float>(const wchar_t *, float &, int);
template bool parse_number<double>(const char *, double &, int);
template bool parse_number<double>(const wchar_t *, double &, int);

bool parse_point(const char *text, point_2<float> &point)
{
    return parse_point_impl(text, point);
}
bool parse_point(const char *text, point_2<double> &point)
{
    return parse_point_impl(text, point);
}
bool parse_point(const wchar_t *text, point_2<float> &point)
{
    return parse_point_impl(text, point);
}
bool parse_point(const wchar_t *text, point_2<double> &point)
{
    return parse_point_impl(text, point);
}

// text must not be null, while end may be null if the stopping point is of no interest.
int32_t xstrtol(const char *text, const char **end)
{
    return xstrtol_impl(text, end);
}
int32_t xstrtol(const wchar_t *text, const wchar_t **end)
{
    return xstrtol_impl(text, end);
}
double xstrtod(const char *text, const char **end)
{
    return xstrtod_impl(text, end);
}
double xstrtod(const wchar_t *text, const wchar_t **end)
{
    return xstrtod_impl(text, end);
}
bool xparse_number(const char *text, double &value)
{
    return xparse_number_impl(text, value);
}
bool xparse_number(const wchar_t *text, double &value)
{
    return xparse_number_impl(text, value);
}

int natoi(const char *text, unsigned length)
{
    return natoi_impl(text, length);
}
int natoi(const wchar_t *text, unsigned length)
{
    return natoi_impl(text, length);
}
unsigned natoui(const char *text, unsigned length)
{
    return natoui_impl(text, length);
}
unsigned natoui(const wchar_t *text, unsigned length)
{
    return natoui_impl(text, length);
}
bool natoui(const char *text, unsigned length, unsigned &value)
{
    return natoui_all(text, length, value);
}
bool natoui(const wchar_t *text, unsigned length, unsigned &value)
{
    return natoui_all(text, length, value);
}

// Strict counted form: an optional sign and then nothing but digits, with no white space. Value is
// set even on false, to the digits read so far.
bool natoi(const wchar_t *text, unsigned length, int &value)
{
    // Returns before *text is read, as an empty field may have no character there. Unlike the
    // unsigned form, this one reports an empty field as false.
    if (length == 0)
    {
        value = 0;
        return false;
    }
    const bool negative = *text == L'-';
    const unsigned skip = (*text == L'-' || *text == L'+') ? 1 : 0;
    unsigned digits = 0;
    const bool all = natoui_all(text + skip, length - skip, digits);
    value = static_cast<int>(negative ? 0u - digits : digits);
    return all;
}

double natof(const char *text, unsigned length)
{
    return natof_impl(text, length);
}
double natof(const wchar_t *text, unsigned length)
{
    return natof_impl(text, length);
}

int digit_char(int character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'A' && character <= 'Z')
        return character - 'A' + 10;
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 10;
    // 36 is above every digit value, so the test against a radix of up to 36 rejects it without a
    // separate check.
    return 36;
}

// Reads at most count characters and stops at the first that is no digit in this radix: "1G" in
// radix 16 leaves 1 and returns false. A terminator inside count stops it the same way.
bool strtoulong(const wchar_t *text, int count, uint32_t *value, int radix)
{
    uint32_t v = 0;
    bool all = true;
    for (int i = 0; i < count; ++i)
    {
        const int d = digit_char(text[i]);
        if (d >= radix)
        {
            all = false;
            break;
        }
        // Wraps modulo 2^32 when there are too many digits, and the result is still true.
        v = v * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
    }
    *value = v;
    return all;
}

} // namespace ORVA
