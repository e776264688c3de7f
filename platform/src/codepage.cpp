#include "ascii_run.h"

#include <platform/codepage.h>
#include <platform/utf.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <vector>

namespace platform
{
namespace
{
std::atomic<uint32_t> g_ansi_code_page{932};

uint32_t resolve(uint32_t code_page)
{
    return code_page == CP_ACP ? get_ansi_code_page() : code_page;
}

void iconv_name(uint32_t code_page, char (&name)[24])
{
    switch (code_page)
    {
    case 1200:
        std::snprintf(name, sizeof name, "UTF-16LE");
        break;
    case 1201:
        std::snprintf(name, sizeof name, "UTF-16BE");
        break;
    default:
        // Windows numbers the parts of ISO 8859 from 28591; iconv knows them by their names.
        if (code_page >= 28591 && code_page <= 28605)
        {
            std::snprintf(name, sizeof name, "ISO-8859-%u", code_page - 28590);
            break;
        }
        // "SHIFT_JIS" would turn 0x5C into a yen sign; "CP932" keeps it a backslash.
        std::snprintf(name, sizeof name, "CP%u", code_page);
        break;
    }
}

// Code pages whose bytes below 0x80 are ASCII in both directions, so ASCII runs skip iconv.
bool ascii_compatible(uint32_t code_page)
{
    return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 || code_page == 874 ||
           (code_page >= 1250 && code_page <= 1258) || (code_page >= 28591 && code_page <= 28605);
}

// iconv descriptors are not thread-safe, so each thread keeps its own, opened on first use and
// closed when the thread ends.
struct converter
{
    uint32_t code_page;
    bool to_wide;
    iconv_t cd;
};

class converter_cache
{
public:
    ~converter_cache()
    {
        for (const converter &c : m_items)
            if (c.cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(c.cd);
    }

    // The descriptor for the direction, or (iconv_t)-1 when iconv does not know the code page.
    iconv_t get(uint32_t code_page, bool to_wide)
    {
        for (const converter &c : m_items)
            if (c.code_page == code_page && c.to_wide == to_wide)
                return c.cd;
        char name[24];
        iconv_name(code_page, name);
        // The room comes first: a descriptor opened and then not kept would never be closed.
        m_items.reserve(m_items.size() + 1);
        const iconv_t cd = to_wide ? iconv_open("WCHAR_T", name) : iconv_open(name, "WCHAR_T");
        m_items.push_back({code_page, to_wide, cd});
        return cd;
    }

private:
    std::vector<converter> m_items;
};

thread_local converter_cache t_converters;

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

void decode_run(iconv_t cd, const char *in, size_t in_left, std::wstring &out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    wchar_t chunk[256];
    char *src = const_cast<char *>(in);
    while (in_left > 0)
    {
        char *dst = reinterpret_cast<char *>(chunk);
        size_t dst_left = sizeof chunk;
        const size_t r = iconv(cd, &src, &in_left, &dst, &dst_left);
        out.append(chunk, (sizeof chunk - dst_left) / sizeof(wchar_t));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An invalid byte (EILSEQ) or a sequence cut off by the end (EINVAL) becomes one
        // replacement character; decoding goes on after the offending byte.
        out.push_back(replacement_character);
        if (errno != EILSEQ)
            break;
        ++src;
        --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

void encode_run(iconv_t cd, const wchar_t *in, size_t count, std::string &out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char chunk[512];
    char *src = reinterpret_cast<char *>(const_cast<wchar_t *>(in));
    size_t in_left = count * sizeof(wchar_t);
    while (in_left > 0)
    {
        char *dst = chunk;
        size_t dst_left = sizeof chunk;
        const size_t r = iconv(cd, &src, &in_left, &dst, &dst_left);
        out.append(chunk, sizeof chunk - dst_left);
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // A character the code page cannot hold becomes '?'.
        out.push_back('?');
        if (errno != EILSEQ)
            break;
        src += sizeof(wchar_t);
        in_left -= sizeof(wchar_t);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}
} // namespace

bool set_ansi_code_page(uint32_t code_page)
{
    if (code_page == CP_ACP || !is_code_page_known(code_page))
        return false;
    g_ansi_code_page.store(code_page, std::memory_order_relaxed);
    return true;
}

uint32_t get_ansi_code_page()
{
    return g_ansi_code_page.load(std::memory_order_relaxed);
}

bool is_code_page_known(uint32_t code_page)
{
    code_page = resolve(code_page);
    if (code_page == CP_UTF8)
        return true;
    return t_converters.get(code_page, true) != no_converter &&
           t_converters.get(code_page, false) != no_converter;
}

bool append_decoded(uint32_t code_page, std::string_view bytes, std::wstring &out)
{
    code_page = resolve(code_page);
    if (code_page == CP_UTF8)
    {
        append_from_utf8(out, bytes);
        return true;
    }
    const iconv_t cd = t_converters.get(code_page, true);
    if (cd == no_converter)
        return false;
    if (!ascii_compatible(code_page))
    {
        decode_run(cd, bytes.data(), bytes.size(), out);
        return true;
    }
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n)
    {
        size_t j = i;
        while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80)
            ++j;
        for (size_t k = i; k < j; ++k)
            out.push_back(static_cast<wchar_t>(bytes[k]));
        i = j;
        while (j < n && static_cast<unsigned char>(bytes[j]) >= 0x80)
        {
            // A trail byte may lie in the ASCII range; keep it with its lead byte.
            j += (is_lead_byte(code_page, static_cast<unsigned char>(bytes[j])) && j + 1 < n) ? 2 : 1;
        }
        if (j > i)
            decode_run(cd, bytes.data() + i, j - i, out);
        i = j;
    }
    return true;
}

bool append_encoded(uint32_t code_page, std::wstring_view text, std::string &out)
{
    code_page = resolve(code_page);
    if (code_page == CP_UTF8)
    {
        append_utf8(out, text);
        return true;
    }
    const iconv_t cd = t_converters.get(code_page, false);
    if (cd == no_converter)
        return false;
    if (!ascii_compatible(code_page))
    {
        encode_run(cd, text.data(), text.size(), out);
        return true;
    }
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        i = append_ascii_run(out, text.data(), i, n);
        size_t j = i;
        while (j < n && static_cast<uint32_t>(text[j]) >= 0x80)
            ++j;
        if (j > i)
            encode_run(cd, text.data() + i, j - i, out);
        i = j;
    }
    return true;
}

bool is_lead_byte(uint32_t code_page, unsigned char byte)
{
    switch (resolve(code_page))
    {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}
} // namespace platform
