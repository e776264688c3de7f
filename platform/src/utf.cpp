/*
 * Converts wide text to and from UTF-8 and UTF-16; malformed input does not stop it, since what
 * cannot be converted becomes replacement_character and the work goes on. The two append functions
 * do the UTF-8 work and keep what the output already holds, while to_utf8 and from_utf8 wrap them
 * around a fresh string. A decoded code point goes into one wide character, so wchar_t must hold
 * values up to 0x10FFFF. No state is kept between calls, so a sequence split over two calls is not
 * joined.
 */
#include "ascii_run.h"

#include <platform/utf.h>

#include <cstdint>

namespace platform
{
namespace
{
bool is_high_surrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Does no checking of its own: the caller replaces surrogates and values above 0x10FFFF first. The
// lead byte carries the length and the top bits, each further byte six bits: 0x20AC becomes E2 82
// AC.
void put_utf8(std::string &out, uint32_t c)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, 2);
    }
    else if (c < 0x10000)
    {
        const char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, 3);
    }
    else
    {
        const char b[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(b, 4);
    }
}
} // namespace

void append_utf8(std::string &out, std::wstring_view text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        // Runs of ASCII are the common case in paths, numbers and XML.
        i = append_ascii_run(out, text.data(), i, n);
        // The run may have reached the end, where text[i] must not be read.
        if (i == n)
            break;
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (is_high_surrogate(c) && i + 1 < n && is_low_surrogate(static_cast<uint32_t>(text[i + 1])))
        {
            // A surrogate pair in the wide text is joined to one code point: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (is_high_surrogate(c) || is_low_surrogate(c) || c > 0x10FFFF)
        {
            c = replacement_character;
        }
        put_utf8(out, c);
        ++i;
    }
}

void append_from_utf8(std::wstring &out, std::string_view bytes)
{
    // Unsigned, because where plain char is signed, bytes from 0x80 up would compare as negative.
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char b = s[i];
        if (b < 0x80)
        {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        // The lead byte fixes the sequence length and the allowed range of the second byte,
        // which excludes overlong forms, surrogates and values above U+10FFFF.
        size_t need;
        unsigned char lo = 0x80, hi = 0xBF;
        uint32_t c;
        if (b >= 0xC2 && b <= 0xDF)
        {
            need = 1;
            c = b & 0x1F;
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        else
        {
            out.push_back(replacement_character);
            ++i;
            continue;
        }
        size_t k = i + 1;
        bool ok = true;
        for (size_t m = 0; m < need; ++m, ++k)
        {
            const unsigned char lower = m == 0 ? lo : 0x80;
            const unsigned char upper = m == 0 ? hi : 0xBF;
            if (k >= n || s[k] < lower || s[k] > upper)
            {
                ok = false;
                break;
            }
            c = (c << 6) | (s[k] & 0x3F);
        }
        out.push_back(ok ? static_cast<wchar_t>(c) : replacement_character);
        // After a failure k stands on the byte that was refused, which is read again as a possible
        // lead: E2 82 41 gives one replacement and then 'A'. It is at least i + 1, so the loop
        // advances.
        i = k;
    }
}

std::string to_utf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    append_utf8(out, text);
    return out;
}

std::wstring from_utf8(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    append_from_utf8(out, bytes);
    return out;
}

std::u16string to_utf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t w : text)
    {
        uint32_t c = static_cast<uint32_t>(w);
        // Unlike in append_utf8, a surrogate pair in the wide text is not joined here; each half
        // becomes its own replacement.
        if (is_high_surrogate(c) || is_low_surrogate(c) || c > 0x10FFFF)
            c = replacement_character;
        if (c >= 0x10000)
        {
            // The remaining 20 bits are split ten and ten: 0x1F600 leaves 0xF600, giving D83D and
            // DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring from_utf16(std::u16string_view units)
{
    std::wstring out;
    out.reserve(units.size());
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t c = units[i];
        if (is_high_surrogate(c) && i + 1 < n && is_low_surrogate(units[i + 1]))
        {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else if (is_high_surrogate(c) || is_low_surrogate(c))
        {
            out.push_back(replacement_character);
        }
        else
        {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}
} // namespace platform
