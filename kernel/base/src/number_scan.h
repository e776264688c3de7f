// Shared core of the kernel's number readers: the white-space rule, one conversion per value type
// with the range rules of its row, and point reading. The single-number, list and counted readers
// are all built from these pieces so that they accept exactly the same texts.
#pragma once

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <type_traits>

namespace ORVA::scan
{

// Space and the control characters 9 to 13, nothing else: the C library's classes also take
// characters such as U+3000 or U+00A0 whose meaning depends on the locale.
template <class Ch> constexpr bool is_white(Ch c)
{
    return c == Ch(' ') || (c >= Ch(9) && c <= Ch(13));
}

template <class Ch> constexpr bool is_digit(Ch c)
{
    return c >= Ch('0') && c <= Ch('9');
}

template <class Ch> inline const Ch *skip_white(const Ch *p)
{
    while (is_white(*p))
        ++p;
    return p;
}

// The C conversions skip what their own locale calls space before the number. Our callers have
// skipped our white space already, so anything else the C library would still skip is not the
// start of a number.
inline bool crt_would_skip(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
inline bool crt_would_skip(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

inline long long crt_strtoll(const char *p, const char **end, int radix)
{
    char *e = const_cast<char *>(p); // glibc leaves it unset for a bad radix
    long long v = std::strtoll(p, &e, radix);
    *end = e;
    return v;
}
inline long long crt_strtoll(const wchar_t *p, const wchar_t **end, int radix)
{
    wchar_t *e = const_cast<wchar_t *>(p);
    long long v = std::wcstoll(p, &e, radix);
    *end = e;
    return v;
}
inline unsigned long long crt_strtoull(const char *p, const char **end, int radix)
{
    char *e = const_cast<char *>(p); // glibc leaves it unset for a bad radix
    unsigned long long v = std::strtoull(p, &e, radix);
    *end = e;
    return v;
}
inline unsigned long long crt_strtoull(const wchar_t *p, const wchar_t **end, int radix)
{
    wchar_t *e = const_cast<wchar_t *>(p);
    unsigned long long v = std::wcstoull(p, &e, radix);
    *end = e;
    return v;
}
inline double crt_strtod(const char *p, const char **end)
{
    char *e = const_cast<char *>(p); // glibc leaves it unset for a bad radix
    double v = std::strtod(p, &e);
    *end = e;
    return v;
}
inline double crt_strtod(const wchar_t *p, const wchar_t **end)
{
    wchar_t *e = const_cast<wchar_t *>(p);
    double v = std::wcstod(p, &e);
    *end = e;
    return v;
}

enum class status
{
    ok,    // a value was read and passed its range test
    none,  // nothing was read; *end is the start
    range, // a value was read but is out of range (or a '-' met an unsigned type)
};

// Reads one value of type T at p, without skipping white space. On ok, value holds it and *end
// points after it; on none or range, value is untouched. errno is cleared first and left as the
// conversion set it.
template <class T, class Ch> status read_value(const Ch *p, const Ch **end, T &value, int radix)
{
    *end = p;
    if (crt_would_skip(*p))
        return status::none;
    // A radix the C library does not take reads nothing. It is refused here rather than handed on:
    // the C library leaves the end pointer unset then, and wrappers around it (the sanitizers'
    // among them) may fill it with anything.
    if constexpr (!std::is_floating_point_v<T>)
    {
        if (radix != 0 && (radix < 2 || radix > 36))
            return status::none;
    }
    errno = 0;
    const Ch *e = p;
    if constexpr (std::is_floating_point_v<T>)
    {
        double v = crt_strtod(p, &e);
        if (e == p)
            return status::none;
        *end = e;
        if (errno == ERANGE)
            return status::range;
        if constexpr (std::is_same_v<T, float>)
        {
            // Infinity, NaN and values beyond the float range all fail once narrowed.
            float f = static_cast<float>(v);
            if (!std::isfinite(f))
                return status::range;
            value = f;
        }
        else
        {
            value = v;
        }
        return status::ok;
    }
    else if constexpr (std::is_signed_v<T>)
    {
        long long v = crt_strtoll(p, &e, radix);
        if (e == p)
            return status::none;
        *end = e;
        // glibc converts in 64 bits; the narrower rows test their own range, which is also where
        // a 32-bit C library would have reported its range error.
        if (errno == ERANGE || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return status::range;
        value = static_cast<T>(v);
        return status::ok;
    }
    else
    {
        // strtoul negates a leading '-' silently; a negative text is never an unsigned number.
        if (*p == Ch('-'))
            return status::range;
        unsigned long long v = crt_strtoull(p, &e, radix);
        if (e == p)
            return status::none;
        *end = e;
        if (errno == ERANGE || v > std::numeric_limits<T>::max())
            return status::range;
        value = static_cast<T>(v);
        return status::ok;
    }
}

// x, white space, y; the point is written only when both coordinates pass. An x without a y reads
// nothing.
template <class P, class Ch> status read_point(const Ch *p, const Ch **end, P &point)
{
    using T = decltype(point.x);
    T x{}, y{};
    const Ch *e = p;
    status s = read_value(p, &e, x, 10);
    if (s != status::ok)
    {
        *end = p;
        return s;
    }
    s = read_value(skip_white(e), &e, y, 10);
    if (s != status::ok)
    {
        *end = p;
        return s;
    }
    point.x = x;
    point.y = y;
    *end = e;
    return status::ok;
}

} // namespace ORVA::scan
