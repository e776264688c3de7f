#include <orva/encoding.h>

#include <platform/codepage.h>
#include <platform/text_case.h>
#include <platform/utf.h>

#include <array>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

namespace ORVA
{
namespace
{
template <class Ch> size_t input_length(const Ch *text, int length)
{
    if (text == nullptr)
        return 0;
    if (length >= 0)
        return static_cast<size_t>(length);
    if constexpr (sizeof(Ch) == 1)
        return std::strlen(text);
    else
        return std::wcslen(text);
}

template <class Ch> CStringT<Ch> to_kernel_string(const std::basic_string<Ch> &s)
{
    if (s.size() > static_cast<size_t>(INT_MAX))
        AtlThrow(platform::E_OUTOFMEMORY);
    return CStringT<Ch>(s.data(), static_cast<int>(s.size()));
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

CStringW url_decode_bytes(const char *s, size_t n)
{
    std::string bytes;
    bytes.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (s[i] == '+')
        {
            bytes.push_back(' ');
            continue;
        }
        // A "%" needs two more characters, both hexadecimal digits.
        if (s[i] == '%' && i + 2 < n)
        {
            const int hi = hex_value(s[i + 1]);
            const int lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0)
            {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(s[i]);
    }
    std::wstring text;
    platform::append_from_utf8(text, bytes);
    return to_kernel_string(text);
}

constexpr std::array<uint32_t, 256> make_crc_table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

template <class Ch> size_t http_scheme(const Ch *text)
{
    if (text == nullptr)
        return 0;
    constexpr char http[] = "http://";
    constexpr char https[] = "https://";
    auto starts = [text](const char *prefix)
    {
        for (size_t i = 0; prefix[i]; ++i)
            if (text[i] != static_cast<Ch>(prefix[i]))
                return false;
        return true;
    };
    if (starts(http))
        return 7;
    if (starts(https))
        return 8;
    return 0;
}
} // namespace

CStringA UnicodeToUTF8(const wchar_t *text, int length)
{
    std::string bytes;
    platform::append_utf8(bytes, std::wstring_view(text ? text : L"", input_length(text, length)));
    return to_kernel_string(bytes);
}

CStringW UTF8ToUnicode(const char *text, int length)
{
    std::wstring wide;
    platform::append_from_utf8(wide, std::string_view(text ? text : "", input_length(text, length)));
    return to_kernel_string(wide);
}

CStringA UrlEncode(const CStringA &text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    const char *s = text.GetString();
    const size_t n = static_cast<size_t>(text.GetLength());
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("!()*-._", c) != nullptr)
        {
            out.push_back(static_cast<char>(c));
        }
        else if (c == ' ')
        {
            out.push_back('+');
        }
        else
        {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return to_kernel_string(out);
}

CStringW UrlDecode(const CStringA &text)
{
    return url_decode_bytes(text.GetString(), static_cast<size_t>(text.GetLength()));
}

CStringW UrlDecode(const CStringW &text)
{
    const std::string bytes =
        platform::to_utf8(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
    return url_decode_bytes(bytes.data(), bytes.size());
}

CStringW LCMapStringW(uint32_t flags, const wchar_t *text, int length)
{
    std::wstring mapped;
    if (!platform::map_string(flags, std::wstring_view(text ? text : L"", input_length(text, length)),
                              mapped))
        return CStringW();
    // The result ends at its first terminator.
    const size_t end = mapped.find(L'\0');
    if (end != std::wstring::npos)
        mapped.resize(end);
    return to_kernel_string(mapped);
}

size_t IsHttpScheme(const wchar_t *text)
{
    return http_scheme(text);
}

size_t IsHttpScheme(const char *text)
{
    return http_scheme(text);
}

bool IsDBCSTrailPtr(unsigned int code_page, const char *start, const char *position)
{
    if (start == nullptr || position == nullptr || position <= start)
        return false;
    size_t leads = 0;
    for (const char *p = position;
         p > start && platform::is_lead_byte(code_page, static_cast<unsigned char>(p[-1])); --p)
        ++leads;
    return (leads & 1) != 0;
}

unsigned int calc_crc32(const void *data, size_t size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void calc_crc32(std::FILE *stream, unsigned int &crc, size_t &count)
{
    uint32_t c = 0xFFFFFFFFu;
    size_t n = 0;
    if (stream != nullptr)
    {
        for (int byte = std::getc(stream); byte != EOF; byte = std::getc(stream))
        {
            c = kCrcTable[(c ^ static_cast<unsigned>(byte)) & 0xFF] ^ (c >> 8);
            ++n;
        }
    }
    crc = ~c;
    count = n;
}
} // namespace ORVA
