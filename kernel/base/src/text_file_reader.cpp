// The text reader: chunk decoders for UTF-8, UTF-16 and code pages, the line-end conversion and
// the line and token readers, and the CSV record splitter on top of them.
#include "text_encoding_codes.h"

#include <orva/text_file.h>

#include <platform/codepage.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace ORVA
{
namespace
{
// Turns files, or text held in memory, into wide units that callers take one at a time, by line,
// by token or as CSV fields. Opening picks a decoder; whenever the buffer runs dry, fill_buf runs
// that decoder, which stores its units from m_buffer + 1 and ends in convert_eol. There the byte
// order mark is dropped, CR LF becomes a single line feed, and the cursor and count used by
// read_char and unget are set. Whatever a chunk cuts in two, such as a character or a CR LF pair,
// is carried in members to the next fill, so each new source must start from cleared state.
constexpr size_t kUtf16ChunkBytes = 8192;
constexpr size_t kCodePageChunkBytes = 4096;
// UTF-8 decodes this many units per chunk.
constexpr int kUtf8ChunkUnits = 4095;

// Covers the blank and codes 9 to 13, tab through carriage return. Wider Unicode spaces are not
// matched, so they stay inside a token.
bool is_ascii_space(wchar_t c) noexcept
{
    return c == L' ' || (c >= 9 && c <= 13);
}
} // namespace

text_file_reader::text_file_reader() noexcept = default;

// The cursor points into the other object's own buffer, so it is rebased by its offset instead of
// being copied. The base is moved first, but that touches only the base part, so the members read
// afterwards still hold their values. The string pointers are copied, and both objects then refer
// to the same text.
text_file_reader::text_file_reader(text_file_reader &&other) noexcept
    : stdio_file_ex(std::move(other)), m_encoding(other.m_encoding), m_fill(other.m_fill),
      m_cursor(m_buffer + (other.m_cursor - other.m_buffer)), m_remaining(other.m_remaining),
      m_approximate_bytes(other.m_approximate_bytes), m_flags(other.m_flags),
      m_carried_lead(other.m_carried_lead), m_carried_count(other.m_carried_count),
      m_pending_byte(other.m_pending_byte), m_string_begin(other.m_string_begin),
      m_string_end(other.m_string_end), m_string_position(other.m_string_position)
{
    std::memcpy(m_buffer, other.m_buffer, sizeof m_buffer);
    std::memcpy(m_carried_bytes, other.m_carried_bytes, sizeof m_carried_bytes);
}

text_file_reader::~text_file_reader() = default;

// Forgets everything tied to the old read position, including half characters. The carried-CR and
// carried-lead flags live in m_flags, which the callers reset themselves.
void text_file_reader::reset_buffer() noexcept
{
    // Nothing has been read: unget has nothing to step back to.
    m_cursor = m_buffer;
    m_remaining = 0;
    m_approximate_bytes = 0;
    m_carried_lead = 0;
    m_carried_count = 0;
    m_pending_byte = -1;
}

// Works from m_encoding, which must be set first. The UTF decoders also arm the flag that lets
// convert_eol drop one leading mark; a code page has no mark to drop.
void text_file_reader::choose_decoder()
{
    switch (detail::utf_family(m_encoding))
    {
    case detail::utf_kind::utf8:
        m_fill = decoder::utf8;
        m_flags |= flag_drop_mark;
        break;
    case detail::utf_kind::utf16le:
        m_fill = decoder::utf16le;
        m_flags |= flag_drop_mark;
        break;
    case detail::utf_kind::utf16be:
        m_fill = decoder::utf16be;
        m_flags |= flag_drop_mark;
        break;
    case detail::utf_kind::none:
        m_fill = decoder::code_page;
        break;
    }
}

void text_file_reader::init(int32_t encoding)
{
    m_encoding = encoding;
    reset_buffer();
    m_flags = 0;
    m_string_begin = m_string_end = m_string_position = nullptr;
    choose_decoder();
}

bool text_file_reader::open(int32_t encoding, const pathname &path, bool ask, int share_flags)
{
    // This also clears flag_string, so a reader that last served a string goes back to using the
    // stream.
    init(encoding);
    if (encoding != text_encoding::detect && !detail::is_known_encoding(encoding))
    {
        // The name and the error are recorded although nothing is opened, so the caller can report
        // the failure like any other failed open.
        stdio_file_ex::close();
        set_filename(path);
        set_win32_error(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!stdio_file_ex::open(path, L"rb", ask, share_flags))
        return false;
    if (encoding == text_encoding::detect)
        detect_codepage();
    return true;
}

bool text_file_reader::open(int32_t encoding, const wchar_t *name, bool ask, int share_flags)
{
    return open(encoding, pathname(name), ask, share_flags);
}

// Only the three-byte UTF-8 mark EF BB BF is recognised; any other start, or a file shorter than
// three bytes, is read as ANSI.
void text_file_reader::detect_codepage()
{
    unsigned char mark[3] = {};
    const size_t n = read_bytes(mark, sizeof mark);
    m_encoding = (n == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) ? text_encoding::utf8
                                                                                   : text_encoding::ansi;
    // Must come after m_encoding is set, because the rewind picks the decoder from it. The mark is
    // then read a second time and dropped by convert_eol.
    rewind_text();
}

void text_file_reader::from_string(const wchar_t *text)
{
    from_string(text, text != nullptr ? std::wcslen(text) : 0);
}

void text_file_reader::from_string(const wchar_t *text, size_t length)
{
    if (m_stream != nullptr)
        stdio_file_ex::close();
    // Only pointers are kept, so the text must outlive the reading and any later rewind. Null
    // counts as empty text.
    m_string_begin = text;
    m_string_end = text != nullptr ? text + length : nullptr;
    rewind_string();
}

void text_file_reader::rewind_string()
{
    m_encoding = text_encoding::utf16le_no_mark;
    reset_buffer();
    // A leading 0xFEFF is dropped from a string too, and again after each rewind, since the flag
    // is armed anew here.
    m_flags = flag_string | flag_drop_mark;
    m_fill = decoder::string;
    m_string_position = m_string_begin;
}

bool text_file_reader::rewind_text()
{
    if ((m_flags & flag_string) != 0)
    {
        rewind_string();
        return true;
    }
    if (m_stream == nullptr)
        return false;
    stdio_file_ex::rewind();
    reset_buffer();
    // Clears a carried CR or lead byte, which would otherwise turn up in front of the first
    // character. choose_decoder follows because it sets the mark flag again.
    m_flags = 0;
    choose_decoder();
    return true;
}

bool text_file_reader::close()
{
    // A string source has no stream to close. Its text stays set, so rewind_text can still start
    // it over.
    if ((m_flags & flag_string) != 0)
        return true;
    return stdio_file_ex::close();
}

// --- Delivering units -------------------------------------------------------------------------

wchar_t text_file_reader::get()
{
    return read_char();
}

wchar_t text_file_reader::read_char()
{
    // The count goes below zero just when the buffer is used up, and the fill then returns the
    // first unit itself and sets a new count.
    if (--m_remaining < 0)
        return fill_buf();
    return *m_cursor++;
}

// The argument is ignored: the unit is still in the buffer, so moving the cursor back is enough.
// After the end of the text the cursor sits at m_buffer and nothing can be put back.
bool text_file_reader::unget(wchar_t)
{
    if (m_cursor <= m_buffer)
        return false;
    --m_cursor;
    ++m_remaining;
    return true;
}

bool text_file_reader::read_line(CStringW &text)
{
    text.Empty();
    for (;;)
    {
        const wchar_t c = read_char();
        // A last line without a line feed still counts if it holds anything. So "a\n" gives one
        // line, while "a\n\n" gives "a" and then an empty line, both with true.
        if (c == end_of_text)
            return !text.IsEmpty();
        if (c == L'\n')
            return true;
        text.AppendChar(c);
    }
}

// Skips leading space, then collects up to the next space or the end. The delimiter is consumed
// unless keep_delimiter is set, which lets a caller see whether a line feed ended the token.
bool text_file_reader::read_token(CStringW &text, bool keep_delimiter)
{
    text.Empty();
    wchar_t c;
    do
        c = read_char();
    while (c != end_of_text && is_ascii_space(c));
    if (c == end_of_text)
        return false;
    for (;;)
    {
        text.AppendChar(c);
        c = read_char();
        if (c == end_of_text)
            return true;
        if (is_ascii_space(c))
        {
            if (keep_delimiter)
                unget(c);
            return true;
        }
    }
}

// --- Fill operations --------------------------------------------------------------------------

wchar_t text_file_reader::fill_buf()
{
    // Tested before the stream, because a string source is read with no stream open.
    if (m_fill == decoder::string)
        return fill_buf_string();
    if (m_stream == nullptr)
    {
        // read_char has just taken the count to -1. Resetting it makes the next call arrive here
        // again and get the end once more.
        m_remaining = 0;
        return end_of_text;
    }
    switch (m_fill)
    {
    case decoder::utf8:
        return fill_buf_utf8();
    case decoder::utf16le:
        return fill_buf_utf16(false);
    case decoder::utf16be:
        return fill_buf_utf16(true);
    default:
        return fill_buf_mbcs();
    }
}

// Decodes up to 4096 units per chunk, so the buffer must hold that many after its first slot. A
// surrogate pair becomes a single wide unit, and an unpaired half becomes '?'.
wchar_t text_file_reader::fill_buf_utf16(bool big_endian)
{
    unsigned char raw[kUtf16ChunkBytes];
    size_t total = m_carried_count;
    std::memcpy(raw, m_carried_bytes, total);
    m_carried_count = 0;
    const size_t asked = kUtf16ChunkBytes - total;
    const size_t got = read_bytes(raw + total, asked);
    m_approximate_bytes += got;
    total += got;
    // A short read is taken as the end of the file, after which nothing more is carried over.
    const bool at_end = got < asked;

    const size_t units = total / 2;
    size_t used = units * 2;
    auto unit_at = [&](size_t i) -> uint32_t {
        const unsigned char a = raw[2 * i], b = raw[2 * i + 1];
        return big_endian ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
    };
    wchar_t *out = m_buffer + 1;
    int n = 0;
    for (size_t i = 0; i < units; ++i)
    {
        uint32_t c = unit_at(i);
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            // With a full chunk of 8192 bytes whose last unit is a high surrogate, used drops to
            // 8190. The two bytes left are carried, and the next call asks for 8190 more.
            if (i + 1 == units && !at_end)
            {
                // The pair continues in the next chunk.
                used -= 2;
                break;
            }
            // Zero stands for a missing second half, so a high surrogate at the very end of the
            // file fails the range test and becomes '?'.
            const uint32_t low = i + 1 < units ? unit_at(i + 1) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step
                // of i skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
            else
                c = L'?';
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
            c = L'?';
        out[n++] = static_cast<wchar_t>(c);
    }
    // A unit cut by the chunk end waits for its other bytes; an odd last byte of the file goes.
    if (!at_end)
    {
        m_carried_count = static_cast<uint8_t>(total - used);
        std::memcpy(m_carried_bytes, raw + used, m_carried_count);
    }
    return convert_eol(n);
}

// Reads byte by byte, so a chunk ends only between characters and just one byte ever has to be
// held back. Malformed input becomes '?' and decoding goes on.
wchar_t text_file_reader::fill_buf_utf8()
{
    auto next_byte = [this]() -> int {
        if (m_pending_byte >= 0)
        {
            const int b = m_pending_byte;
            m_pending_byte = -1;
            return b;
        }
        const int b = stdio_file_ex::get();
        // Counted when it comes from the stream; a byte handed back through m_pending_byte is not
        // counted twice.
        if (b != EOF)
            ++m_approximate_bytes;
        return b;
    };

    wchar_t *out = m_buffer + 1;
    int n = 0;
    while (n < kUtf8ChunkUnits)
    {
        const int lead = next_byte();
        if (lead == EOF)
            break;
        if (lead < 0x80)
        {
            out[n++] = static_cast<wchar_t>(lead);
            continue;
        }
        int length;
        uint32_t c;
        // A continuation byte with no lead before it, or FE or FF, is replaced on its own. The
        // five- and six-byte forms are still read through as one sequence, so their tails do not
        // each turn into a '?'.
        if (lead < 0xC0 || lead >= 0xFE)
            length = 0;
        else if (lead < 0xE0)
            length = 2, c = lead & 0x1F;
        else if (lead < 0xF0)
            length = 3, c = lead & 0x0F;
        else if (lead < 0xF8)
            length = 4, c = lead & 0x07;
        else if (lead < 0xFC)
            length = 5, c = lead & 0x03;
        else
            length = 6, c = lead & 0x01;
        if (length == 0)
        {
            out[n++] = L'?';
            continue;
        }
        bool whole = true;
        for (int k = 1; k < length; ++k)
        {
            const int b = next_byte();
            if (b == EOF || (b & 0xC0) != 0x80)
            {
                // The byte that cut the sequence starts the next character.
                if (b != EOF)
                    m_pending_byte = b;
                whole = false;
                break;
            }
            // Each step adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (b & 0x3F);
        }
        if (!whole || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = L'?';
        out[n++] = static_cast<wchar_t>(c);
    }
    return convert_eol(n);
}

// Decodes a chunk through the platform's code page conversion, after making sure the chunk does
// not end between a lead byte and its trail byte.
wchar_t text_file_reader::fill_buf_mbcs()
{
    char raw[kCodePageChunkBytes];
    size_t total = 0;
    if ((m_flags & flag_carried_lead) != 0)
    {
        raw[total++] = static_cast<char>(m_carried_lead);
        m_flags &= ~flag_carried_lead;
    }
    const size_t got = read_bytes(raw + total, kCodePageChunkBytes - total);
    m_approximate_bytes += got;
    total += got;
    const auto code_page = static_cast<uint32_t>(m_encoding);
    // A single byte is not held back. A stray lead byte that ends the file is carried once and
    // then decoded alone, instead of being carried again on each call.
    if (total > 1)
    {
        // A run of lead bytes at the end pairs up from its start; an odd run leaves the last
        // lead byte without its trail byte, which comes with the next chunk.
        size_t run = 0;
        while (run < total && platform::is_lead_byte(code_page, static_cast<unsigned char>(raw[total - 1 - run])))
            ++run;
        // A run of three lead bytes is one pair and one open lead, so the last is carried; a run
        // of two is a complete pair and stays.
        if (run % 2 == 1)
        {
            m_carried_lead = static_cast<uint8_t>(raw[total - 1]);
            m_flags |= flag_carried_lead;
            --total;
        }
    }
    std::wstring text;
    text.reserve(total);
    platform::append_decoded(code_page, std::string_view(raw, total), text);
    const size_t n = std::min<size_t>(text.size(), buffer_units);
    std::copy_n(text.data(), n, m_buffer + 1);
    return convert_eol(static_cast<int>(n));
}

// Copies the next slice of the caller's text and moves on; once none is left, n is 0 and
// convert_eol reports the end.
wchar_t text_file_reader::fill_buf_string()
{
    const size_t left = m_string_position != nullptr ? static_cast<size_t>(m_string_end - m_string_position) : 0;
    const size_t n = std::min<size_t>(left, buffer_units);
    if (n > 0)
        std::copy_n(m_string_position, n, m_buffer + 1);
    m_string_position += n;
    return convert_eol(static_cast<int>(n));
}

// Common last step of the decoders: takes n units from m_buffer + 1, fixes marks and line ends in
// place, and returns the first unit while leaving the rest for read_char.
wchar_t text_file_reader::convert_eol(int n)
{
    wchar_t *p = m_buffer + 1;
    if ((m_flags & flag_drop_mark) != 0)
    {
        m_flags &= ~flag_drop_mark;
        if (n > 0 && *p == 0xFEFF)
        {
            ++p;
            --n;
        }
    }
    // The CR goes in front of the new units, where the loop below can join it to a leading line
    // feed. Slot 0 of the buffer is kept free for this, which is why the decoders write from
    // m_buffer + 1.
    if ((m_flags & flag_carried_cr) != 0)
    {
        m_flags &= ~flag_carried_cr;
        *--p = L'\r';
        ++n;
    }
    if (n == 0)
    {
        m_cursor = m_buffer;
        m_remaining = 0;
        return end_of_text;
    }
    const wchar_t *r = p;
    const wchar_t *const last = p + n - 1;
    wchar_t *w = p;
    // Stops before the last unit so that *r can be looked at without leaving the data. The write
    // pointer never passes the read pointer, so the work needs no second buffer.
    while (r < last)
    {
        wchar_t c = *r++;
        if (c == 0xFFFF)
            c = L'?';
        else if (c == L'\r' && *r == L'\n')
        {
            ++r;
            c = L'\n';
        }
        *w++ = c;
    }
    if (r == last)
    {
        const wchar_t c = *r;
        // A CR in last place waits, as its line feed may open the next chunk. When it is the only
        // unit it is delivered at once; this is how a CR that ends the file gets out.
        if (c == L'\r' && n > 1)
            m_flags |= flag_carried_cr;
        else
            *w++ = c == 0xFFFF ? L'?' : c;
    }
    m_cursor = p + 1;
    // One less than the units kept, because the first is returned here.
    m_remaining = static_cast<int32_t>(w - p) - 1;
    return *p;
}

// --- CSV records ------------------------------------------------------------------------------

csv_file_reader::csv_file_reader() noexcept : m_linenum(1), m_separator(L',') {}

csv_file_reader::csv_file_reader(wchar_t separator) noexcept : m_linenum(0), m_separator(separator) {}

csv_file_reader::csv_file_reader(csv_file_reader &&other) noexcept
    : text_file_reader(std::move(other)), m_linenum(other.m_linenum), m_separator(other.m_separator)
{
}

bool csv_file_reader::open(int32_t encoding, const pathname &path, bool ask, int share_flags)
{
    m_linenum = 0;
    return text_file_reader::open(encoding, path, ask, share_flags);
}

bool csv_file_reader::open(int32_t encoding, const wchar_t *name, bool ask, int share_flags)
{
    m_linenum = 0;
    return text_file_reader::open(encoding, name, ask, share_flags);
}

void csv_file_reader::from_string(const wchar_t *text)
{
    m_linenum = 0;
    text_file_reader::from_string(text);
}

void csv_file_reader::from_string(const wchar_t *text, size_t length)
{
    m_linenum = 0;
    text_file_reader::from_string(text, length);
}

bool csv_file_reader::reset()
{
    m_linenum = 0;
    return rewind_text();
}

// Reads one record, which spans several lines when a quoted field holds line feeds. A blank line
// gives true with no fields; false means the input ended without yielding one.
bool csv_file_reader::get_fields(std::vector<CStringW> &fields)
{
    fields.clear();
    if (!*this)
        return false;
    CStringW field;
    bool quoted = false;
    wchar_t previous = end_of_text;
    // Length of the field before its current run of trailing blanks, or -1 if there is none. For
    // "ab  ," it is 2 and the field is cut to "ab"; in "a b" the 'b' sets it back to -1 and the
    // blank stays.
    int trim = -1;
    bool any = false;
    bool input_ended = false;

    auto end_field = [&] {
        if (trim >= 0)
            field.Truncate(trim);
        fields.push_back(field);
        field.Empty();
        quoted = false;
        trim = -1;
    };

    for (;;)
    {
        const wchar_t c = get();
        if (c == end_of_text)
        {
            input_ended = true;
            break;
        }
        any = true;
        const wchar_t before = previous;
        previous = c;
        if (c == L'\n')
        {
            // Counts physical lines, so a line feed inside quotes counts as well.
            ++m_linenum;
            if (!quoted)
                break;
            field.AppendChar(c);
            trim = -1;
        }
        else if (c == L'"')
        {
            quoted = !quoted;
            // A quote directly after a closing quote reopens the field and stands for itself:
            // "a""b" in quotes gives a"b.
            if (quoted && before == L'"')
                field.AppendChar(c);
            trim = -1;
        }
        else if (c == L'\r')
        {
            if (quoted)
                field.AppendChar(c);
            trim = -1;
        }
        else if (c != L' ' && c == m_separator)
        {
            if (quoted)
            {
                field.AppendChar(c);
                trim = -1;
            }
            else
                end_field();
        }
        else if (c == L' ' || c == L'\t')
        {
            if (quoted)
            {
                field.AppendChar(c);
                trim = -1;
            }
            else if (!field.IsEmpty())
            {
                if (trim < 0)
                    trim = field.GetLength();
                field.AppendChar(c);
            }
        }
        else
        {
            field.AppendChar(c);
            trim = -1;
        }
    }
    // Counts a last line that has no line feed; a further call at the end reads nothing and counts
    // nothing.
    if (input_ended && any)
        ++m_linenum;
    if (trim >= 0)
        field.Truncate(trim);
    // The last field has no separator after it and is added here. "a," gives "a" and an empty
    // field, while an empty line adds none.
    if (!fields.empty() || !field.IsEmpty())
        fields.push_back(field);
    return !(input_ended && fields.empty());
}
} // namespace ORVA
