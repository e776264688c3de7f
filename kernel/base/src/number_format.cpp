// Thousands separators, metric distances and areas, significant places, rounding through text,
// GUID text and bit counts.
#include <orva/number_format.h>

#include <orva/format.h>
#include <orva/text_scan.h>
#include <platform/text_format.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ORVA
{

namespace
{

template <class Ch> Ch *comma_digits(uint32_t magnitude, bool negative, Ch *buffer, size_t size)
{
    Ch *p = buffer + size - 1;
    *p = 0;
    int digits = 0;
    do
    {
        if (digits > 0 && digits % 3 == 0)
            *--p = Ch(',');
        *--p = static_cast<Ch>(Ch('0') + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude);
    if (negative)
        *--p = Ch('-');
    return p;
}

uint32_t magnitude_of(int value)
{
    // Through unsigned arithmetic, so the most negative value has its magnitude too.
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

CStringT<wchar_t> metric(double value, double threshold, const wchar_t *small_unit, const wchar_t *large_unit,
                         bool with_unit)
{
    if (value < threshold)
        return format_fixed_string(L"%.2f%s", value, with_unit ? small_unit : L"");
    return format_fixed_string(L"%.2f%s", value / threshold, with_unit ? large_unit : L"");
}

CStringT<wchar_t> float_string(double x, int places, int infinite_exponent)
{
    int d = 0;
    if (x != 0.0)
    {
        const double l = std::log10(std::fabs(x));
        if (std::isinf(l))
            d = infinite_exponent;
        else if (!std::isnan(l))
            d = static_cast<int>(std::floor(l));
    }
    int decimals = places;
    if (d < -1)
        decimals = places + (-1 - d);
    else if (d > 0)
        decimals = places - d;
    if (decimals < 0)
        decimals = 0;
    CStringT<wchar_t> text = format_fixed_string(L"%.*f", decimals, x);
    if (text.Find(L'.') >= 0)
    {
        int length = text.GetLength();
        while (length > 0 && text[length - 1] == L'0')
            --length;
        if (length > 0 && text[length - 1] == L'.')
            --length;
        text.Truncate(length);
    }
    return text;
}

template <class T> void round_through_text(T &value, const wchar_t *format, int precision)
{
    // Zero of either sign is its own text form; grids read from files are mostly zeros, and each
    // trip through the formatter costs far more than the test.
    if (value == T{})
        return;
    // Written back into XML by the thousand, so the text stays on the stack.
    const small_format_buffer<64> text(format, precision, static_cast<double>(value));
    T v{};
    if (parse_number(text.text, v, 10))
        value = v;
}

constexpr wchar_t kGuidFormatW[] = L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
constexpr char kGuidFormatA[] = "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
constexpr size_t kGuidLength = 36;

template <class Ch> void format_guid(Ch *buffer, size_t size, const Ch *format, const GUID &g)
{
    if (size == 0)
        return;
    platform::format_text(buffer, size, format, static_cast<unsigned>(g.Data1),
                          static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0],
                          g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

template <class Ch> void format_guid(CStringT<Ch> &text, const Ch *format, const GUID &g)
{
    Ch buffer[kGuidLength + 1];
    format_guid(buffer, kGuidLength + 1, format, g);
    text = buffer;
}

int hex_value(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// count hexadecimal digits at text, most significant first.
bool hex_field(const wchar_t *text, int count, uint32_t &value)
{
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
    {
        const int h = hex_value(text[i]);
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(h);
    }
    value = v;
    return true;
}

} // namespace

char *format_comma(unsigned int value, char *buffer, size_t size)
{
    return comma_digits(value, false, buffer, size);
}
char *format_comma(int value, char *buffer, size_t size)
{
    return comma_digits(magnitude_of(value), value < 0, buffer, size);
}
wchar_t *format_comma(unsigned int value, wchar_t *buffer, size_t size)
{
    return comma_digits(value, false, buffer, size);
}
wchar_t *format_comma(int value, wchar_t *buffer, size_t size)
{
    return comma_digits(magnitude_of(value), value < 0, buffer, size);
}

CStringT<wchar_t> format_distance(double metres, bool with_unit)
{
    return metric(metres, 1000.0, L"m", L"km", with_unit);
}

CStringT<wchar_t> format_area(double square_metres, bool with_unit)
{
    return metric(square_metres, 1000000.0, L"m\u00B2", L"km\u00B2", with_unit);
}

CStringT<wchar_t> FloatString(double value, int places)
{
    return float_string(value, places, 308);
}
CStringT<wchar_t> FloatString(float value, int places)
{
    return float_string(value, places, 38);
}

void canonicalize_number(float &value)
{
    round_through_text(value, L"%.*g", 6);
}
void canonicalize_number(double &value)
{
    round_through_text(value, L"%.*g", 15);
}
void canonicalize_number(float &value, int decimals)
{
    round_through_text(value, L"%.*f", decimals);
}
void canonicalize_number(double &value, int decimals)
{
    round_through_text(value, L"%.*f", decimals);
}

void FormatGuid(wchar_t *buffer, size_t size, const GUID &guid)
{
    format_guid(buffer, size, kGuidFormatW, guid);
}
void FormatGuid(char *buffer, size_t size, const GUID &guid)
{
    format_guid(buffer, size, kGuidFormatA, guid);
}
void FormatGuid(CStringT<wchar_t> &text, const GUID &guid)
{
    format_guid(text, kGuidFormatW, guid);
}
void FormatGuid(CStringT<char> &text, const GUID &guid)
{
    format_guid(text, kGuidFormatA, guid);
}

bool ParseGuid(const wchar_t *text, GUID &guid)
{
    if (!text || wcsllen(text, kGuidLength + 1) != kGuidLength)
        return false;
    if (text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-')
        return false;
    uint32_t v = 0;
    if (!hex_field(text, 8, v))
        return false;
    guid.Data1 = v;
    if (!hex_field(text + 9, 4, v))
        return false;
    guid.Data2 = static_cast<uint16_t>(v);
    if (!hex_field(text + 14, 4, v))
        return false;
    guid.Data3 = static_cast<uint16_t>(v);
    static constexpr int kBytePositions[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
    {
        if (!hex_field(text + kBytePositions[i], 2, v))
            return false;
        guid.Data4[i] = static_cast<uint8_t>(v);
    }
    return true;
}

int calc_digits10(int value)
{
    return calc_digits10(magnitude_of(value)) + 1;
}

int calc_digits10(unsigned int value)
{
    int digits = 1;
    while (value >= 10)
    {
        value /= 10;
        ++digits;
    }
    return digits;
}

int bitcount(unsigned int value)
{
    return std::popcount(value);
}
int count_leading_zeros(unsigned int value)
{
    return std::countl_zero(value);
}
int count_trailing_zeros(unsigned int value)
{
    return std::countr_zero(value);
}

} // namespace ORVA
