// Number, point and string lists, integer sets and splitting.
#include <orva/number_list.h>

#include <orva/geometry/values.h>

#include "number_scan.h"
#include "text_length.h"

#include <cstring>
#include <stdexcept>

namespace ORVA
{

using scan::is_white;
using scan::skip_white;
using scan::status;

namespace
{

// One item reader per list kind, so the list loops below serve numbers and points alike.
template <class T> struct number_item
{
    template <class Ch> static status read(const Ch *p, const Ch **end, T &v)
    {
        return scan::read_value(p, end, v, 10);
    }
};
template <class P> struct point_item
{
    template <class Ch> static status read(const Ch *p, const Ch **end, P &v)
    {
        return scan::read_point(p, end, v);
    }
};
struct fast_item
{
    template <class Ch> static status read(const Ch *p, const Ch **end, double &v)
    {
        errno = 0;
        v = xstrtod(p, end);
        if (*end == p)
            return status::none;
        return errno == ERANGE ? status::range : status::ok;
    }
};

// The white-space list loop; sink(value) stores one item.
template <class Item, class T, class Ch, class Sink>
size_t read_white_list(const Ch *text, size_t max, Sink sink)
{
    if (!text)
        return 0;
    const Ch *p = text;
    size_t n = 0;
    while (n < max)
    {
        p = skip_white(p);
        const Ch *end = p;
        T v{};
        const status s = Item::read(p, &end, v);
        if (s == status::range)
            return 0;
        if (s == status::none)
            break;
        sink(v);
        ++n;
        p = end;
    }
    return *skip_white(p) ? 0 : n;
}

template <class Item, class T, class Ch> size_t read_white_array(const Ch *text, T *values, size_t max)
{
    size_t i = 0;
    return read_white_list<Item, T>(text, max, [&](const T &v) { values[i++] = v; });
}

template <class Item, class T, class Ch>
size_t read_white_vector(const Ch *text, std::vector<T> &values, size_t max)
{
    if (!text)
        return 0;
    if (max != SIZE_MAX && values.capacity() < max)
    {
        if (max > values.max_size())
            return 0;
        // Every item takes at least one character, so the text bounds what can be appended; a
        // maximum taken from a file never turns into a huge allocation.
        const size_t bound = detail::text_length(text);
        values.reserve(values.size() + (max < bound ? max : bound));
    }
    return read_white_list<Item, T>(text, max, [&](const T &v) { values.push_back(v); });
}

template <class Item, class T, class Ch>
size_t read_separated(const Ch *text, T *values, size_t max, bool allow_rest, Ch separator)
{
    if (!text)
        return 0;
    const Ch *p = text;
    size_t n = 0;
    while (n < max)
    {
        p = skip_white(p);
        const Ch *end = p;
        T v{};
        const status s = Item::read(p, &end, v);
        if (s == status::range)
            return 0;
        if (s == status::none)
            break;
        values[n++] = v;
        p = skip_white(end);
        // A separator of 0 must not step over the terminator.
        if (*p && *p == separator)
            ++p;
    }
    if (allow_rest)
        return n;
    return *skip_white(p) ? 0 : n;
}

template <class Ch> size_t tokens(const Ch *text, std::vector<CStringT<Ch>> &strings)
{
    if (!text)
        return 0;
    size_t n = 0;
    for (const Ch *p = skip_white(text); *p; p = skip_white(p))
    {
        const Ch *start = p;
        while (*p && !is_white(*p))
            ++p;
        strings.emplace_back(start, static_cast<int>(p - start));
        ++n;
    }
    return n;
}

template <class Ch> size_t separated_strings(const Ch *text, std::vector<CStringT<Ch>> &strings, Ch separator)
{
    if (!text || !*skip_white(text))
        return 0;
    size_t n = 0;
    const Ch *p = text;
    for (;;)
    {
        const Ch *start = p;
        while (*p && *p != separator)
            ++p;
        CStringT<Ch> piece(start, static_cast<int>(p - start));
        piece.Trim();
        strings.push_back(piece);
        ++n;
        if (!*p)
            return n;
        ++p;
    }
}

template <class Ch> bool read_list_int(const Ch *&p, int32_t minimum, int32_t maximum, int64_t &value)
{
    p = skip_white(p);
    const Ch *end = p;
    long long v = 0;
    if (scan::read_value(p, &end, v, 10) != status::ok || v < minimum || v > maximum)
        return false;
    value = v;
    p = skip_white(end);
    return true;
}

void set_list_bit(bitvec &bits, int64_t bit)
{
    if (bit < 0 || static_cast<uint64_t>(bit) >= bits.size())
        throw std::out_of_range("parse_int_list: bit outside the vector");
    bits.data()[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
}

template <class Ch>
bool int_list(const Ch *text, int32_t minimum, int32_t maximum, bitvec &bits, int32_t offset)
{
    if (!text)
        return true;
    const Ch *p = text;
    for (;;)
    {
        // An empty text, and a comma at the very end, list nothing more.
        if (!*skip_white(p))
            return true;
        int64_t first = 0;
        if (!read_list_int(p, minimum, maximum, first))
            return false;
        int64_t last = first;
        if (*p == Ch('-'))
        {
            ++p;
            if (!read_list_int(p, minimum, maximum, last))
                return false;
        }
        for (int64_t v = first; v <= last; ++v)
            set_list_bit(bits, v + offset);
        if (!*p)
            return true;
        if (*p != Ch(','))
            return false;
        ++p;
    }
}

} // namespace

template <listed_number T> size_t parse_numbers(const char *text, T *values, size_t max)
{
    return read_white_array<number_item<T>>(text, values, max);
}
template <listed_number T> size_t parse_numbers(const wchar_t *text, T *values, size_t max)
{
    return read_white_array<number_item<T>>(text, values, max);
}
template <listed_number T> size_t parse_numbers(const char *text, std::vector<T> &values, size_t max)
{
    return read_white_vector<number_item<T>>(text, values, max);
}
template <listed_number T> size_t parse_numbers(const wchar_t *text, std::vector<T> &values, size_t max)
{
    return read_white_vector<number_item<T>>(text, values, max);
}

template <listed_point P> size_t parse_points(const char *text, P *points, size_t max)
{
    return read_white_array<point_item<P>>(text, points, max);
}
template <listed_point P> size_t parse_points(const wchar_t *text, P *points, size_t max)
{
    return read_white_array<point_item<P>>(text, points, max);
}
template <listed_point P> size_t parse_points(const char *text, std::vector<P> &points, size_t max)
{
    return read_white_vector<point_item<P>>(text, points, max);
}
template <listed_point P> size_t parse_points(const wchar_t *text, std::vector<P> &points, size_t max)
{
    return read_white_vector<point_item<P>>(text, points, max);
}

template <separated_number T>
size_t parse_separated_numbers(const char *text, T *values, size_t max, bool allow_rest, char separator)
{
    return read_separated<number_item<T>>(text, values, max, allow_rest, separator);
}
template <separated_number T>
size_t parse_separated_numbers(const wchar_t *text, T *values, size_t max, bool allow_rest, wchar_t separator)
{
    return read_separated<number_item<T>>(text, values, max, allow_rest, separator);
}

size_t xparse_separated_numbers(const char *text, double *values, size_t max, bool allow_rest, char separator)
{
    return read_separated<fast_item>(text, values, max, allow_rest, separator);
}
size_t xparse_separated_numbers(const wchar_t *text, double *values, size_t max, bool allow_rest,
                                wchar_t separator)
{
    return read_separated<fast_item>(text, values, max, allow_rest, separator);
}

size_t parse_strings(const char *text, std::vector<CStringT<char>> &strings)
{
    return tokens(text, strings);
}
size_t parse_strings(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings)
{
    return tokens(text, strings);
}
size_t parse_strings(const char *text, std::vector<CStringT<char>> &strings, int separator)
{
    return separated_strings(text, strings, static_cast<char>(separator));
}
size_t parse_strings(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings, wchar_t separator)
{
    return separated_strings(text, strings, separator);
}

bool parse_int_list(const char *text, int32_t minimum, int32_t maximum, bitvec &bits, int32_t offset)
{
    return int_list(text, minimum, maximum, bits, offset);
}
bool parse_int_list(const wchar_t *text, int32_t minimum, int32_t maximum, bitvec &bits, int32_t offset)
{
    return int_list(text, minimum, maximum, bits, offset);
}

bool parse_string_list(const wchar_t *text, std::vector<CStringT<wchar_t>> &strings)
{
    const wchar_t *p = text;
    for (;;)
    {
        p = skip_white(p);
        if (!*p)
            return true;
        const wchar_t *start = p;
        while (*p && *p != L',')
            ++p;
        const wchar_t *end = p;
        while (end != start && is_white(end[-1]))
            --end;
        if (end != start)
            strings.emplace_back(start, static_cast<int>(end - start));
        if (*p)
            ++p;
    }
}

void split(const wchar_t *text, wchar_t separator, std::vector<CStringT<wchar_t>> &strings)
{
    strings.clear();
    const wchar_t *p = text;
    for (;;)
    {
        const wchar_t *start = p;
        while (*p && *p != separator)
            ++p;
        strings.emplace_back(start, static_cast<int>(p - start));
        if (!*p)
            return;
        ++p;
    }
}

void bitvec::set(size_t n, bool value)
{
    if (n >= m_size)
        throw std::out_of_range("bitvec::set: bit outside the vector");
    const uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    if (value)
        m_bytes[n / 8] |= mask;
    else
        m_bytes[n / 8] &= static_cast<uint8_t>(~mask);
}

bool bitvec::test(size_t n) const
{
    if (n >= m_size)
        throw std::out_of_range("bitvec::test: bit outside the vector");
    return (m_bytes[n / 8] >> (n % 8)) & 1u;
}

template size_t parse_numbers<int>(const char *, int *, size_t);
template size_t parse_numbers<int>(const wchar_t *, int *, size_t);
template size_t parse_numbers<int>(const char *, std::vector<int> &, size_t);
template size_t parse_numbers<int>(const wchar_t *, std::vector<int> &, size_t);
template size_t parse_numbers<unsigned int>(const char *, unsigned int *, size_t);
template size_t parse_numbers<unsigned int>(const wchar_t *, unsigned int *, size_t);
template size_t parse_numbers<unsigned int>(const char *, std::vector<unsigned int> &, size_t);
template size_t parse_numbers<unsigned int>(const wchar_t *, std::vector<unsigned int> &, size_t);
template size_t parse_numbers<long>(const char *, long *, size_t);
template size_t parse_numbers<long>(const wchar_t *, long *, size_t);
template size_t parse_numbers<long>(const char *, std::vector<long> &, size_t);
template size_t parse_numbers<long>(const wchar_t *, std::vector<long> &, size_t);
template size_t parse_numbers<unsigned long>(const char *, unsigned long *, size_t);
template size_t parse_numbers<unsigned long>(const wchar_t *, unsigned long *, size_t);
template size_t parse_numbers<unsigned long>(const char *, std::vector<unsigned long> &, size_t);
template size_t parse_numbers<unsigned long>(const wchar_t *, std::vector<unsigned long> &, size_t);
template size_t parse_numbers<long long>(const char *, long long *, size_t);
template size_t parse_numbers<long long>(const wchar_t *, long long *, size_t);
template size_t parse_numbers<long long>(const char *, std::vector<long long> &, size_t);
template size_t parse_numbers<long long>(const wchar_t *, std::vector<long long> &, size_t);
template size_t parse_numbers<unsigned long long>(const char *, unsigned long long *, size_t);
template size_t parse_numbers<unsigned long long>(const wchar_t *, unsigned long long *, size_t);
template size_t parse_numbers<unsigned long long>(const char *, std::vector<unsigned long long> &, size_t);
template size_t parse_numbers<unsigned long long>(const wchar_t *, std::vector<unsigned long long> &, size_t);
template size_t parse_numbers<float>(const char *, float *, size_t);
template size_t parse_numbers<float>(const wchar_t *, float *, size_t);
template size_t parse_numbers<float>(const char *, std::vector<float> &, size_t);
template size_t parse_numbers<float>(const wchar_t *, std::vector<float> &, size_t);
template size_t parse_numbers<double>(const char *, double *, size_t);
template size_t parse_numbers<double>(const wchar_t *, double *, size_t);
template size_t parse_numbers<double>(const char *, std::vector<double> &, size_t);
template size_t parse_numbers<double>(const wchar_t *, std::vector<double> &, size_t);

template size_t parse_points<point_2<float>>(const char *, point_2<float> *, size_t);
template size_t parse_points<point_2<float>>(const wchar_t *, point_2<float> *, size_t);
template size_t parse_points<point_2<float>>(const char *, std::vector<point_2<float>> &, size_t);
template size_t parse_points<point_2<float>>(const wchar_t *, std::vector<point_2<float>> &, size_t);
template size_t parse_points<point_2<double>>(const char *, point_2<double> *, size_t);
template size_t parse_points<point_2<double>>(const wchar_t *, point_2<double> *, size_t);
template size_t parse_points<point_2<double>>(const char *, std::vector<point_2<double>> &, size_t);
template size_t parse_points<point_2<double>>(const wchar_t *, std::vector<point_2<double>> &, size_t);

template size_t parse_separated_numbers<short>(const char *, short *, size_t, bool, char);
template size_t parse_separated_numbers<short>(const wchar_t *, short *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<unsigned short>(const char *, unsigned short *, size_t, bool, char);
template size_t parse_separated_numbers<unsigned short>(const wchar_t *, unsigned short *, size_t, bool,
                                                        wchar_t);
template size_t parse_separated_numbers<int>(const char *, int *, size_t, bool, char);
template size_t parse_separated_numbers<int>(const wchar_t *, int *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<unsigned int>(const char *, unsigned int *, size_t, bool, char);
template size_t parse_separated_numbers<unsigned int>(const wchar_t *, unsigned int *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<long>(const char *, long *, size_t, bool, char);
template size_t parse_separated_numbers<long>(const wchar_t *, long *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<unsigned long>(const char *, unsigned long *, size_t, bool, char);
template size_t parse_separated_numbers<unsigned long>(const wchar_t *, unsigned long *, size_t, bool,
                                                       wchar_t);
template size_t parse_separated_numbers<long long>(const char *, long long *, size_t, bool, char);
template size_t parse_separated_numbers<long long>(const wchar_t *, long long *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<unsigned long long>(const char *, unsigned long long *, size_t, bool,
                                                            char);
template size_t parse_separated_numbers<unsigned long long>(const wchar_t *, unsigned long long *, size_t,
                                                            bool, wchar_t);
template size_t parse_separated_numbers<float>(const char *, float *, size_t, bool, char);
template size_t parse_separated_numbers<float>(const wchar_t *, float *, size_t, bool, wchar_t);
template size_t parse_separated_numbers<double>(const char *, double *, size_t, bool, char);
template size_t parse_separated_numbers<double>(const wchar_t *, double *, size_t, bool, wchar_t);

} // namespace ORVA
