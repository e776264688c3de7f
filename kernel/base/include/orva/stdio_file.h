// C stream files: stdio_file, the owner of a C stream with virtual open overloads, and
// gzip_file, a gzip stream over zlib or a plain stream when opened as direct.
//
// Names go through platform/os_path.h (narrow names are UTF-8); modes are "r", "w" or "a" with
// "+", "b" and "t" (platform/c_stream.h): without "b" a stream is in text mode, writing LF as
// CR LF and reading CR LF as LF, and is sequential (seek to the start or the end only). Open
// flags and permissions are the POSIX values; share flags are accepted and have no effect.
// Failures are reported by the results, with errno as the C library set it. Formatted text goes
// through the kernel's formatter (stdio_file_ex::printf), never fprintf or fwprintf on the raw
// stream, which read formats by glibc's rules and set a stream's wide orientation.
// One object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ORVA
{
class pathname;

class stdio_file
{
public:
    stdio_file() noexcept = default;
    // Takes the other's stream; the other is closed afterwards.
    stdio_file(stdio_file &&other) noexcept;
    // Closes this file (through close) and takes the other's stream.
    stdio_file &operator=(stdio_file &&other);
    stdio_file(const stdio_file &) = delete;
    stdio_file &operator=(const stdio_file &) = delete;

    // The virtual operations keep this order, which derived classes of other libraries rely on.
    // Every open closes first through close, so a derived close runs; the pathname forms call
    // the wide-name forms through the table, so an override of a wide-name form serves both.
    virtual ~stdio_file();
    virtual bool open(const pathname &path, const wchar_t *mode, int open_flags, int permission,
                      int share_flags);
    // Opens a descriptor, then a stream on it with the mode; when the stream cannot be made the
    // descriptor is closed and errno kept.
    virtual bool open(const wchar_t *name, const wchar_t *mode, int open_flags, int permission,
                      int share_flags);
    virtual bool open(const pathname &path, const wchar_t *mode, int share_flags);
    virtual bool open(const wchar_t *name, const wchar_t *mode, int share_flags);
    virtual bool open(const pathname &path, const wchar_t *mode);
    virtual bool open(const wchar_t *name, const wchar_t *mode);
    virtual bool open(const char *name, const char *mode);
    // True when nothing is open or fclose succeeded; the stream is gone either way.
    virtual bool close();
    virtual bool seek(int32_t offset, int origin);
    virtual bool seek64(int64_t offset, int origin);
    // The position, -1 when it fails or does not fit in 32 bits.
    virtual int32_t getpos();
    virtual void rewind();
    // The length of the open file as the system has it; -1 when it cannot be had.
    virtual int64_t file_length();

    operator std::FILE *() const noexcept { return m_stream; }
    std::FILE *operator->() const noexcept { return m_stream; }

protected:
    std::FILE *m_stream = nullptr;
};

class gzip_file
{
public:
    gzip_file() noexcept = default;
    ~gzip_file() { close(); }
    gzip_file(const gzip_file &) = delete;
    gzip_file &operator=(const gzip_file &) = delete;

    // Closes what is open, then opens. Direct: a plain stream with the mode. Otherwise a zlib
    // stream: the wide forms open a descriptor (open_descriptor) and hand it to zlib with the
    // mode, so level and strategy letters reach zlib ("wb9"); the narrow form lets zlib open the
    // name.
    bool open(const wchar_t *name, const wchar_t *mode, bool direct = false);
    bool open(const char *name, const char *mode, bool direct = false);
    bool open(const pathname &path, const wchar_t *mode, bool direct = false);
    // True when closing succeeded or nothing was open.
    bool close();

    // Bytes read or written; -1 on failure.
    int read(void *buffer, unsigned count);
    int write(const void *buffer, unsigned count);
    bool seek(int32_t offset, int origin);
    bool seek64(int64_t offset, int origin);
    // Direct streams, and zlib streams over files that are not gzip data, read bytes as they are.
    bool is_direct() const;
    // The uncompressed position (direct: the stream's), -1 on failure.
    int64_t getpos() const;
    // The raw file offset (direct: the stream's position).
    int64_t get_offset() const;
    explicit operator bool() const noexcept { return m_handle != nullptr; }

    // The descriptor for a zlib stream: the mode's last 'r' (read), 'w' (write, create,
    // truncate) or 'a' (write, create, append) decides; a '+' or none of the three refuses the
    // mode before the file system is touched (EINVAL). -1 on failure.
    static int open_descriptor(const wchar_t *name, const wchar_t *mode);

private:
    void *m_handle = nullptr; // a gzFile, or a FILE* when direct
    bool m_direct = false;
};
} // namespace ORVA
