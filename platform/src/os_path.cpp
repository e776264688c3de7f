#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <cstdint>

namespace platform
{
namespace
{
constexpr uint32_t escape_base = 0xDC00; // U+DC80..U+DCFF carry the bytes 0x80..0xFF

bool is_sep(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

bool is_ascii_letter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool refuse(uint32_t code, std::string &out)
{
    out.clear();
    set_last_error(code);
    return false;
}

bool is_continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at bytes[i] and its character, 0 when the byte at i
// does not start one. The second-byte ranges exclude overlong forms, surrogates and values above
// U+10FFFF, so no decoded character falls into the escape range.
size_t decode_one(std::string_view bytes, size_t i, uint32_t &c)
{
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const size_t left = bytes.size() - i;
    if (b0 < 0x80)
    {
        c = b0;
        return 1;
    }
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        n = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        n = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    }
    else
        return 0;
    if (left < n)
        return 0;
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    if (b1 < lo || b1 > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (!is_continuation(static_cast<unsigned char>(bytes[i + k])))
            return 0;
    c = b0 & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    return n;
}
} // namespace

bool to_os_name(std::wstring_view path, std::string &out)
{
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == L':')
        return refuse(ERROR_PATH_NOT_FOUND, out);
    if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1]))
        return refuse(ERROR_BAD_NETPATH, out);
    if (path.find(L'\0') != std::wstring_view::npos)
        return refuse(ERROR_INVALID_NAME, out);

    out.clear();
    out.reserve(path.size());
    size_t run = 0; // start of the units not yet written
    auto flush = [&](size_t end) {
        if (end > run)
            append_utf8(out, path.substr(run, end - run));
    };
    for (size_t i = 0; i < path.size(); ++i)
    {
        const auto c = static_cast<uint32_t>(path[i]);
        if (c == L'\\')
        {
            flush(i);
            out.push_back('/');
            run = i + 1;
        }
        else if (c >= escape_base + 0x80 && c <= escape_base + 0xFF)
        {
            flush(i);
            out.push_back(static_cast<char>(c - escape_base));
            run = i + 1;
        }
    }
    flush(path.size());
    return true;
}

void show_linux_separators(std::wstring &text)
{
    for (wchar_t &c : text)
        if (c == L'\\')
            c = L'/';
}

std::wstring from_os_name(std::string_view name)
{
    std::wstring out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();)
    {
        uint32_t c = 0;
        const size_t n = decode_one(name, i, c);
        if (n == 0)
        {
            out.push_back(static_cast<wchar_t>(escape_base + static_cast<unsigned char>(name[i])));
            ++i;
        }
        else
        {
            out.push_back(static_cast<wchar_t>(c));
            i += n;
        }
    }
    return out;
}
} // namespace platform
