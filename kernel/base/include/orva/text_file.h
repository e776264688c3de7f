// Text and CSV files: text_file_reader and text_file_writer read and write text in a chosen
// encoding and hand it to their callers as the kernel's wide units; csv_file_reader and
// csv_file_writer split records into fields and write fields, quoting where needed.
//
// Encoding codes: a code page number (0: the process ANSI code page) goes through the platform's
// code-page conversion; 65001 is UTF-8 (written with a byte-order mark), 100004 UTF-8 without a
// mark; 100000 / 100002 UTF-16 little-endian with / without a mark; 100001 / 100003 UTF-16
// big-endian with / without a mark; -2 (reading only) detects UTF-8 by its mark, else the ANSI
// code page. Reading with a UTF code drops a leading U+FEFF whether the code names a mark or not;
// a code page keeps it. Readers turn CR LF into LF, writers LF into CR LF. Decoding never fails:
// malformed input becomes '?'. Files are opened in binary mode; failures are recorded on the
// underlying stdio_file_ex. One object is used by one thread at a time.
#pragma once

#include <orva/stdio_file_ex.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
namespace text_encoding
{
inline constexpr int32_t ansi = 0;
inline constexpr int32_t detect = -2;
inline constexpr int32_t utf8 = 65001;
inline constexpr int32_t utf8_no_mark = 100004;
inline constexpr int32_t utf16le = 100000;
inline constexpr int32_t utf16le_no_mark = 100002;
inline constexpr int32_t utf16be = 100001;
inline constexpr int32_t utf16be_no_mark = 100003;
} // namespace text_encoding

class text_file_reader : public stdio_file_ex
{
public:
    // What get delivers at the end of the text (U+FFFF in the text itself is delivered as '?').
    static constexpr wchar_t end_of_text = 0xFFFF;
    static constexpr int buffer_units = 4096;

    text_file_reader() noexcept;
    // Takes the stream and continues exactly where the other stood.
    text_file_reader(text_file_reader &&other) noexcept;
    text_file_reader(const text_file_reader &) = delete;
    text_file_reader &operator=(const text_file_reader &) = delete;
    ~text_file_reader() override;

    // Opens for reading ("rb") through stdio_file_ex's asking open; encoding -2 then detects
    // UTF-8 by its mark. An encoding the platform cannot convert fails with
    // ERROR_INVALID_PARAMETER recorded.
    bool open(int32_t encoding, const pathname &path, bool ask = false, int share_flags = -1);
    bool open(int32_t encoding, const wchar_t *name, bool ask = false, int share_flags = -1);
    // Reads the caller's text (to its terminator, or length units), which is not copied and must
    // stay alive while it is read.
    void from_string(const wchar_t *text);
    void from_string(const wchar_t *text, size_t length);

    // The next unit, or end_of_text.
    wchar_t get();
    // Steps back one unit (the unit given is not stored: the one last read comes again); false at
    // the very start of the buffer, before anything was read and after the end.
    bool unget(wchar_t unit);
    // The next line without its LF; false only when the text has ended and nothing was read.
    bool read_line(CStringW &text);
    // The next run of units that are not ASCII white space, after skipping such units; false at
    // the end. With keep_delimiter the white-space unit that ended the token is read next.
    bool read_token(CStringW &text, bool keep_delimiter);
    // Back to the start: a string source to its first unit, a file through the stream (decoder
    // chosen again). False when nothing is open.
    bool rewind_text();
    // The stream's rewind through the table rewinds the text as well.
    void rewind() override { rewind_text(); }
    // A string source: true, nothing else happens; else the stream's close.
    bool close() override;

    explicit operator bool() const noexcept { return m_stream != nullptr || (m_flags & flag_string) != 0; }
    int32_t encoding() const noexcept { return m_encoding; }
    // Raw bytes consumed so far, for progress displays (0 for a string source).
    uint64_t approximate_bytes() const noexcept { return m_approximate_bytes; }
    int64_t file_size() { return file_length(); }
    stdio_file_ex &file() noexcept { return *this; }

protected:
    void init(int32_t encoding);

private:
    enum : uint8_t
    {
        flag_carried_cr = 1,
        flag_carried_lead = 2,
        flag_drop_mark = 4,
        flag_string = 8
    };
    enum class decoder : uint8_t
    {
        utf8,
        utf16le,
        utf16be,
        code_page,
        string
    };

    wchar_t read_char();
    wchar_t fill_buf();
    wchar_t fill_buf_utf16(bool big_endian);
    wchar_t fill_buf_utf8();
    wchar_t fill_buf_mbcs();
    wchar_t fill_buf_string();
    wchar_t convert_eol(int n);
    void detect_codepage();
    void rewind_string();
    void reset_buffer() noexcept;
    void choose_decoder();

    int32_t m_encoding = 0;
    decoder m_fill = decoder::code_page;
    // Unit 0 is reserved for a carried CR; decoded text goes to units 1 to 4,096.
    wchar_t m_buffer[buffer_units + 1] = {};
    wchar_t *m_cursor = m_buffer;
    int32_t m_remaining = 0;
    uint64_t m_approximate_bytes = 0;
    uint8_t m_flags = 0;
    uint8_t m_carried_lead = 0;
    // UTF-16: bytes of a unit, or of a high surrogate, cut by the chunk end.
    uint8_t m_carried_bytes[3] = {};
    uint8_t m_carried_count = 0;
    // UTF-8: the byte that cut a sequence, decoded as the start of the next character.
    int m_pending_byte = -1;
    const wchar_t *m_string_begin = nullptr;
    const wchar_t *m_string_end = nullptr;
    const wchar_t *m_string_position = nullptr;
};

class csv_file_reader : public text_file_reader
{
public:
    // Separator ',' and line number 1.
    csv_file_reader() noexcept;
    // The separator and line number 0.
    explicit csv_file_reader(wchar_t separator) noexcept;
    csv_file_reader(csv_file_reader &&other) noexcept;

    // As the text reader's, setting the line number to 0.
    bool open(int32_t encoding, const pathname &path, bool ask = false, int share_flags = -1);
    bool open(int32_t encoding, const wchar_t *name, bool ask = false, int share_flags = -1);
    void from_string(const wchar_t *text);
    void from_string(const wchar_t *text, size_t length);
    bool reset();

    // One record. Quotes only toggle quoting (a doubled quote inside quotes gives one quote);
    // separators, CR and LF inside quotes are kept; unquoted leading and trailing blanks go.
    // False when the input has ended and no field was read; a record of blanks gives true and
    // no fields.
    bool get_fields(std::vector<CStringW> &fields);
    int32_t linenum() const noexcept { return m_linenum; }
    bool set_separator(wchar_t separator) noexcept
    {
        m_separator = separator;
        return true;
    }

private:
    int32_t m_linenum;
    wchar_t m_separator;
};

class text_file_writer : public stdio_file_ex
{
public:
    static constexpr int buffer_units = 4096;

    text_file_writer() noexcept;
    text_file_writer(const text_file_writer &) = delete;
    text_file_writer &operator=(const text_file_writer &) = delete;
    ~text_file_writer() override;

    // Writes what is buffered for an open file, then opens for writing ("wb") through
    // stdio_file_ex's asking open. An encoding the platform cannot convert fails with
    // ERROR_INVALID_PARAMETER recorded.
    bool open(int32_t encoding, const pathname &path, bool ask = false, int share_flags = -1);
    bool open(int32_t encoding, const wchar_t *name, bool ask = false, int share_flags = -1);

    // LF is stored as CR LF; a full buffer is written first (false when that fails).
    bool put(wchar_t unit);
    // The unit as it is: LF stays a lone LF (a line feed inside a quoted value).
    bool put_verbatim(wchar_t unit);
    bool put(const wchar_t *text);
    // The kernel's printf dialect, formatted with 4,096 inline characters.
    bool format(const wchar_t *format, ...);
    bool formatV(const wchar_t *format, va_list args);
    // Writes the buffered units (with a pending mark first); the C stream is not flushed.
    bool flush();
    // Writes the buffered units, final, then closes the stream; false when either fails.
    bool close() override;

    explicit operator bool() const noexcept { return m_stream != nullptr; }
    int32_t encoding() const noexcept { return m_encoding; }
    stdio_file_ex &file() noexcept { return *this; }

protected:
    void init(int32_t encoding);

private:
    enum class encoder : uint8_t
    {
        utf8,
        utf16le,
        utf16be,
        code_page
    };

    bool flush_buf(bool final);
    bool flush_buf_utf8(const wchar_t *begin, const wchar_t *end, bool final, const wchar_t *&kept);
    bool flush_buf_utf16(const wchar_t *begin, const wchar_t *end, bool big_endian);
    bool flush_buf_mbcs(const wchar_t *begin, const wchar_t *end);
    bool write_bytes(const void *bytes, size_t count);

    int32_t m_encoding = 0;
    encoder m_flush = encoder::code_page;
    // Unit 0 holds a pending byte-order mark; units 1 to 4,096 are the buffer, plus one spare
    // unit for a CR LF pair that arrives with one unit left.
    wchar_t m_buffer[buffer_units + 2] = {};
    wchar_t *m_cursor = m_buffer + 1;
    uint8_t m_flags = 0;
};

class csv_file_writer : public text_file_writer
{
public:
    csv_file_writer() noexcept : m_separator(L',') {}
    explicit csv_file_writer(wchar_t separator) noexcept : m_separator(separator) {}

    enum : unsigned
    {
        separator_before = 1,
        separator_after = 2,
        newline_after = 4,
        force_quote = 8
    };

    // A quote is written twice, any other unit once.
    bool put(wchar_t unit);
    // Without force an empty text writes nothing and a text that needs no quoting is written as it
    // is; otherwise the text is written in quotes with every quote doubled.
    bool put(const wchar_t *text, bool force_quote = false);
    // Flag 1: separator before; the field (flag 8: forced quotes); flag 2: separator after; flag
    // 4: line end after. Stops at the first failure.
    bool put(unsigned flags, const wchar_t *text);
    bool format(const wchar_t *format, ...);
    bool formatV(const wchar_t *format, va_list args);
    bool format(unsigned flags, const wchar_t *format, ...);
    bool formatV(unsigned flags, const wchar_t *format, va_list args);
    bool putraw(const wchar_t *text) { return text_file_writer::put(text); }
    bool putraw(wchar_t unit) { return text_file_writer::put(unit); }
    bool put_separator() { return text_file_writer::put(m_separator); }
    bool put_newline() { return text_file_writer::put(L'\n'); }
    bool set_separator(wchar_t separator) noexcept
    {
        m_separator = separator;
        return true;
    }
    // The text holds a quote, the separator, LF or CR, or starts or ends with a space or a tab.
    bool is_escape_required(const wchar_t *text) const noexcept;

private:
    wchar_t m_separator;
};
} // namespace ORVA
