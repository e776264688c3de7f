// The text writer: a buffer of wide units flushed through the UTF-8, UTF-16 or code-page
// encoder, and the CSV field writer on top of it.
#include "text_encoding_codes.h"

#include <orva/format.h>
#include <orva/text_file.h>

#include <platform/codepage.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>

namespace ORVA
{
namespace
{
// Collects wide units in a buffer and encodes them as UTF-8, UTF-16 or code-page bytes when the
// buffer fills, on flush and on close. Text starts at m_buffer + 1; slot 0 holds the byte order
// mark, which the first flush includes if it is pending. The CSV writer passes its units through
// the same put calls and adds quoting, separators and line ends. Opening must first close the
// previous file, since setting up the new encoding discards the buffer.
constexpr uint8_t kMarkPending = 1;
constexpr size_t kFormatInline = 4096;

bool is_high_surrogate(uint32_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(uint32_t c) noexcept
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Expects c to be at most 0x10FFFF. For 0x20AC the three-byte form gives E2, 82, AC; for 0x1F600
// the four-byte form gives F0, 9F, 98, 80.
void append_utf8(std::string &out, uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Expects a unit of at most 0xFFFF; larger characters must be split into surrogates first.
void append_utf16(std::string &out, uint32_t unit, bool big_endian)
{
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    if (big_endian)
    {
        out += high;
        out += low;
    }
    else
    {
        out += low;
        out += high;
    }
}
} // namespace

text_file_writer::text_file_writer() noexcept = default;

text_file_writer::~text_file_writer()
{
    // The buffered units have to be encoded while this object's buffer still exists. The result is
    // lost here, so a caller who needs to know about write errors must call close first.
    close();
}

void text_file_writer::init(int32_t encoding)
{
    m_encoding = encoding;
    m_cursor = m_buffer + 1;
    m_flags = 0;
    switch (detail::utf_family(encoding))
    {
    case detail::utf_kind::utf8:
        m_flush = encoder::utf8;
        break;
    case detail::utf_kind::utf16le:
        m_flush = encoder::utf16le;
        break;
    case detail::utf_kind::utf16be:
        m_flush = encoder::utf16be;
        break;
    case detail::utf_kind::none:
        m_flush = encoder::code_page;
        break;
    }
    // Only the codes without "no_mark" get a mark. It is not written now but goes out with the
    // first flush, so a file closed without any text still receives it.
    if (encoding == text_encoding::utf8 || encoding == text_encoding::utf16le ||
        encoding == text_encoding::utf16be)
    {
        m_buffer[0] = 0xFEFF;
        m_flags |= kMarkPending;
    }
}

bool text_file_writer::open(int32_t encoding, const pathname &path, bool ask, int share_flags)
{
    // What is buffered belongs to the file open so far.
    close();
    // Runs before the check of the code, so the buffer and flags are reset even when the open is
    // refused.
    init(encoding);
    if (!detail::is_known_encoding(encoding))
    {
        set_filename(path);
        set_win32_error(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    return stdio_file_ex::open(path, L"wb", ask, share_flags);
}

bool text_file_writer::open(int32_t encoding, const wchar_t *name, bool ask, int share_flags)
{
    return open(encoding, pathname(name), ask, share_flags);
}

// Writes a line feed as CR LF; put_verbatim stores the unit as it is.
bool text_file_writer::put(wchar_t unit)
{
    // Tested once although a line feed stores two units, so m_buffer needs a spare slot beyond
    // buffer_units and the mark's slot.
    if (m_cursor - (m_buffer + 1) >= buffer_units && !flush_buf(false))
        return false;
    if (unit == L'\n')
        *m_cursor++ = L'\r';
    *m_cursor++ = unit;
    return true;
}

bool text_file_writer::put_verbatim(wchar_t unit)
{
    if (m_cursor - (m_buffer + 1) >= buffer_units && !flush_buf(false))
        return false;
    *m_cursor++ = unit;
    return true;
}

// Stops at the first unit that fails, so a false result can leave part of the text written. Null
// writes nothing and succeeds.
bool text_file_writer::put(const wchar_t *text)
{
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text)
        if (!put(*text))
            return false;
    return true;
}

bool text_file_writer::format(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = formatV(format, args);
    va_end(args);
    return ok;
}

bool text_file_writer::formatV(const wchar_t *format, va_list args)
{
    // The formatted text lives in this local buffer, so it must be put before the function
    // returns. Its line feeds become CR LF like those of any other text.
    small_format_buffer<kFormatInline> text;
    return put(text.vformat(format, args));
}

bool text_file_writer::flush()
{
    // Not final: for UTF-8 a high surrogate at the end stays in the buffer, since its other half
    // may come with the next put.
    return flush_buf(false);
}

bool text_file_writer::close()
{
    if (m_stream == nullptr)
        return stdio_file_ex::close();
    // Final, so nothing is held back any longer. The stream is closed even if this fails, and the
    // result is true only when both steps succeed.
    const bool written = flush_buf(true);
    m_cursor = m_buffer + 1;
    m_flags = 0;
    const bool closed = stdio_file_ex::close();
    return closed && written;
}

// Encodes the buffered units and empties the buffer. That happens on failure too, so the same
// units are not tried again.
bool text_file_writer::flush_buf(bool final)
{
    const wchar_t *begin = (m_flags & kMarkPending) != 0 ? m_buffer : m_buffer + 1;
    const wchar_t *end = m_cursor;
    const wchar_t *kept = end;
    // Cleared before encoding, so the mark goes out at most once.
    m_flags &= ~kMarkPending;
    bool ok;
    switch (m_flush)
    {
    case encoder::utf8:
        ok = flush_buf_utf8(begin, end, final, kept);
        break;
    case encoder::utf16le:
        ok = flush_buf_utf16(begin, end, false);
        break;
    case encoder::utf16be:
        ok = flush_buf_utf16(begin, end, true);
        break;
    default:
        ok = flush_buf_mbcs(begin, end);
        break;
    }
    // A high surrogate that ended a partial flush waits for its low half.
    const size_t left = static_cast<size_t>(end - kept);
    // The kept units move to the front, where the next put continues after them. Without a kept
    // surrogate the range is empty.
    std::copy(kept, end, m_buffer + 1);
    m_cursor = m_buffer + 1 + left;
    return ok;
}

// Joins surrogate pairs into one character before encoding. kept is changed only when a high
// surrogate has to wait; otherwise it remains at end as the caller set it.
bool text_file_writer::flush_buf_utf8(const wchar_t *begin, const wchar_t *end, bool final,
                                      const wchar_t *&kept)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(end - begin) * 3);
    for (const wchar_t *p = begin; p < end; ++p)
    {
        uint32_t c = static_cast<uint32_t>(*p);
        if (is_high_surrogate(c))
        {
            if (p + 1 == end)
            {
                // With more text to come the half is left in the buffer; in the final flush no
                // partner can follow, so it becomes '?'.
                if (!final)
                {
                    kept = p;
                    break;
                }
                c = L'?';
            }
            else if (is_low_surrogate(static_cast<uint32_t>(p[1])))
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
                ++p;
            }
            else
                c = L'?'; // the unit after it is written on its own
        }
        else if (c > 0x10FFFF)
            c = L'?';
        append_utf8(bytes, c);
    }
    return write_bytes(bytes.data(), bytes.size());
}

// Surrogate halves already in the text pass through unchanged, so a pair split between two flushes
// still comes out whole and nothing needs keeping.
bool text_file_writer::flush_buf_utf16(const wchar_t *begin, const wchar_t *end, bool big_endian)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(end - begin) * 2);
    for (const wchar_t *p = begin; p < end; ++p)
    {
        uint32_t c = static_cast<uint32_t>(*p);
        if (c > 0x10FFFF)
            c = L'?';
        if (c >= 0x10000)
        {
            // Splits a character above 0xFFFF: 0x1F600 leaves 0xF600, whose upper ten bits give
            // D83D and lower ten DE00.
            c -= 0x10000;
            append_utf16(bytes, 0xD800 + (c >> 10), big_endian);
            append_utf16(bytes, 0xDC00 + (c & 0x3FF), big_endian);
        }
        else
            append_utf16(bytes, c, big_endian);
    }
    return write_bytes(bytes.data(), bytes.size());
}

bool text_file_writer::flush_buf_mbcs(const wchar_t *begin, const wchar_t *end)
{
    // The whole flush is converted, however many bytes a unit needs; characters the code page
    // lacks become '?'.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(end - begin) * 2 + 4);
    if (!platform::append_encoded(static_cast<uint32_t>(m_encoding),
                                  std::wstring_view(begin, static_cast<size_t>(end - begin)), bytes))
    {
        // A failed conversion writes nothing of this flush and is reported as an invalid
        // parameter.
        set_win32_error(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    return write_bytes(bytes.data(), bytes.size());
}

bool text_file_writer::write_bytes(const void *bytes, size_t count)
{
    return write(bytes, 1, count);
}

// --- CSV fields -------------------------------------------------------------------------------

bool csv_file_writer::put(wchar_t unit)
{
    // Doubles a quote, which is how the reader recognises one inside a quoted field.
    if (unit == L'"' && !text_file_writer::put(unit))
        return false;
    return text_file_writer::put(unit);
}

// Tells whether the text would read back differently without quotes. An empty text needs none, as
// nothing between two separators already reads as an empty field.
bool csv_file_writer::is_escape_required(const wchar_t *text) const noexcept
{
    if (text == nullptr || *text == 0)
        return false;
    // The reader drops a CR and the blanks at either end of a field outside quotes.
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    if (blank(*text))
        return true;
    for (; *text != 0; ++text)
        if (*text == L'"' || *text == m_separator || *text == L'\n' || *text == L'\r' || (text[1] == 0 && blank(*text)))
            return true;
    return false;
}

// Writes one field, quoted if forced or needed: a"b goes out as "a""b". An empty or null text
// writes nothing unless forced, and then it gives a bare pair of quotes.
bool csv_file_writer::put(const wchar_t *text, bool force)
{
    if (text == nullptr)
        text = L"";
    if (!force)
    {
        if (*text == 0)
            return true;
        if (!is_escape_required(text))
            return text_file_writer::put(text);
    }
    // The base put is named on purpose: this class's own would double the enclosing quotes.
    if (!text_file_writer::put(L'"'))
        return false;
    for (; *text != 0; ++text)
        if (!put(*text))
            return false;
    return text_file_writer::put(L'"');
}

// Runs in a fixed order: separator before, field, separator after, line end. The first failure
// stops the rest.
bool csv_file_writer::put(unsigned flags, const wchar_t *text)
{
    if ((flags & separator_before) != 0 && !put_separator())
        return false;
    if (!put(text, (flags & force_quote) != 0))
        return false;
    if ((flags & separator_after) != 0 && !put_separator())
        return false;
    return (flags & newline_after) == 0 || put_newline();
}

bool csv_file_writer::format(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = formatV(format, args);
    va_end(args);
    return ok;
}

bool csv_file_writer::formatV(const wchar_t *format, va_list args)
{
    small_format_buffer<kFormatInline> text;
    // Formatted text is quoted only where its content needs it; the overload with flags can force
    // the quotes.
    return put(text.vformat(format, args), false);
}

bool csv_file_writer::format(unsigned flags, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = formatV(flags, format, args);
    va_end(args);
    return ok;
}

bool csv_file_writer::formatV(unsigned flags, const wchar_t *format, va_list args)
{
    small_format_buffer<kFormatInline> text;
    return put(flags, text.vformat(format, args));
}
} // namespace ORVA
