// C stream files that keep the reason of their last failure: stdio_file_ex records a Win32 code
// and a message made of the file name, a line break and the text, shown on demand through the
// kernel's message-box hook; CHugeFileReader reads very large files in whole aligned blocks
// without the system's cache. The fixed texts are kernel strings (kernel_strings.h), the texts
// of codes come from ORVAGetWin32ErrorMessage. One object is used by one thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
class stdio_file_ex : public stdio_file
{
public:
    stdio_file_ex() = default;
    // Move the stream (assignment closes its own first) and copy the record.
    stdio_file_ex(stdio_file_ex &&other) noexcept;
    stdio_file_ex &operator=(stdio_file_ex &&other);
    ~stdio_file_ex() override;

    using stdio_file::open;
    // Records failures of closing and seeking.
    bool close() override;
    bool seek(int32_t offset, int origin) override;
    bool seek64(int64_t offset, int origin) override;

    // Opens through the share-flag open, remembering the path for messages. Share flags -1 are
    // the default (others may read) and make a sharing or lock violation, with ask set, ask
    // Abort/Retry/Ignore: Retry tries again, Ignore tries again without sharing restriction and
    // asks Retry/Cancel from then on, any other answer gives up. Given share flags ask
    // Retry/Cancel. Success clears the failed flag.
    virtual bool open(const pathname &path, const wchar_t *mode, bool ask, int share_flags = -1);
    virtual bool open(const wchar_t *name, const wchar_t *mode, bool ask, int share_flags = -1);

    // Items in and out. True for an item size or count of 0, else only when every item moved; a
    // failure is recorded. Writes go out in chunks of at most 4 MiB; an item size x count that
    // does not fit in 64 bits records EINVAL and writes nothing.
    bool read(void *buffer, size_t item_size, size_t count);
    bool write(const void *buffer, size_t item_size, size_t count);
    // Bytes read; an error is recorded only when the stream reports one.
    size_t read_bytes(void *buffer, size_t count);
    // The byte, or EOF (recorded when the stream reports an error).
    int get();
    bool put(int byte);
    // The kernel's printf dialect. printf writes its bytes as they come (narrow kernel text is
    // ANSI-code-page text); wprintf writes its text in the ANSI code page. The count of units
    // formatted, or -1 (recorded) when the format is refused or the bytes cannot be written.
    int printf(const char *format, ...);
    int wprintf(const wchar_t *format, ...);
    bool flush();

    // --- The record ---------------------------------------------------------------------------
    void set_filename(const pathname &path) { m_filename = path; }
    // Stores the code and the text, sets the failed flag; the message is the file name, a line
    // break and the text when a file name is known, else the text.
    void set_error_message(const wchar_t *text, uint32_t code);
    // 0: "unknownError" with 0; 8 and 14: "notEnoughMemory"; others: the system's text.
    void set_win32_error(uint32_t code);
    // The Win32 code of a C error number; one outside the run time's table gives "unknownError"
    // with 0.
    void set_crt_error(int crt_errno);
    // The DOS error when it is not 0, else the C error number.
    void set_crt_error(int crt_errno, uint32_t dos_error);
    // The thread's current errno and DOS error.
    void set_crt_error();
    void set_out_of_memory();
    void set_invalid_format();
    void set_read_error();
    void set_write_error();
    // Empties both texts; the code and the failed flag stay.
    void clear_error_message();
    bool has_error_message() const { return !m_message.IsEmpty(); }
    void clear_failed() noexcept { m_failed = false; }
    bool is_failed() const noexcept { return m_failed; }
    // Without a message returns 1 and shows nothing; else shows it with the message-box style,
    // empties both texts and returns the answer.
    int show_error_message(unsigned style);

    const pathname &get_filename() const noexcept { return m_filename; }
    const CStringW &get_error_message() const noexcept { return m_message; }
    const CStringW &get_raw_error_message() const noexcept { return m_raw_message; }
    uint32_t get_os_error() const noexcept { return m_os_error; }

private:
    void set_kernel_error(unsigned text_id, uint32_t code);
    // The byte count of items; false (recorded) when it overflows or nothing is open. A count of
    // 0 bytes is true whether or not a stream is open.
    bool items_total(size_t item_size, size_t count, size_t &total);
    // Writes formatted bytes; units is the count printf reports.
    int put_formatted(const char *bytes, size_t count, int units);

    pathname m_filename;
    CStringW m_message;
    CStringW m_raw_message;
    uint32_t m_os_error = 0;
    bool m_failed = false;
};

class CHugeFileReader
{
public:
    // A page-aligned block of anonymous memory.
    class CBuffer
    {
    public:
        CBuffer() noexcept = default;
        ~CBuffer() { deallocate(); }
        CBuffer(const CBuffer &) = delete;
        // A block of the other's size holding a copy of its bytes.
        CBuffer &operator=(const CBuffer &other);

        // Keeps a block of exactly size bytes, else replaces it; false (block empty) when the
        // system has no memory.
        bool allocate(uint32_t size);
        void deallocate() noexcept;
        uint32_t size() const noexcept { return m_size; }
        operator void *() const noexcept { return m_data; }

    private:
        void *m_data = nullptr;
        uint32_t m_size = 0;
    };

    CHugeFileReader() = default;
    ~CHugeFileReader() { Close(); }
    CHugeFileReader(const CHugeFileReader &) = delete;
    CHugeFileReader &operator=(const CHugeFileReader &) = delete;

    // Opens an existing file for reading in blocks of block_size bytes (a power of two and a
    // multiple of the device's sector size), bypassing the system's cache where the file system
    // allows it. False with the last error and the message on failure.
    bool Open(const pathname &path, uint32_t block_size);
    bool Open(const wchar_t *name, uint32_t block_size);
    // Keeps the block for the next Open.
    void Close();
    // -1 when closed or when the size cannot be had.
    int64_t GetFileSize() const;
    // The next byte to deliver; clears the state, errors included.
    void SetOffset(uint64_t offset);
    // Copies up to count bytes from the offset on and advances it; after a failure or once the
    // end has been passed, nothing until SetOffset.
    uint64_t ReadBytes(void *destination, uint64_t count) const;
    // All item_size x count bytes or false with the message.
    bool Read(void *destination, size_t item_size, size_t count) const;
    explicit operator bool() const noexcept { return m_file >= 0; }

    const pathname &GetFileName() const noexcept { return m_filename; }
    const CStringW &GetMessageW() const noexcept { return m_message; }
    void SetMessage(const wchar_t *text) { m_message = text; }
    void ClearMessage() { m_message.Empty(); }

private:
    enum state_flags : uint8_t
    {
        state_failed = 1,
        state_past_end = 2,
        state_last_block_short = 4
    };
    // The file name, a line break and the system's text of code (of fallback when code is 0).
    void UpdateErrorMessage(uint32_t code, uint32_t fallback) const;
    // One block-size read at the block end; false with the state and message on failure.
    bool read_block() const;

    mutable CBuffer m_block;
    int m_file = -1;
    mutable uint64_t m_block_end = 0;
    mutable uint64_t m_offset = 0;
    mutable uint32_t m_block_bytes = 0;
    mutable uint32_t m_last_error = 0;
    mutable uint8_t m_state = 0;
    pathname m_filename;
    mutable CStringW m_message;
};
} // namespace ORVA
