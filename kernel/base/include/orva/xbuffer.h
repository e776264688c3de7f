// The kernel's byte buffers: xbuffer, the reference-counted copy-on-write blob that carries
// files, resources, downloads and compressed members through the system, and xaligned_buffer,
// whose blocks are whole pages recycled through a process-wide cache.
//
// A buffer holds one pointer to a block: a header (count, capacity, size) followed by the bytes
// and 8 spare bytes. Every empty buffer shares one static block that is never counted or freed.
// Block counts change atomically, so buffers sharing a block may live on different threads; one
// buffer object is used by one thread at a time. Sizes of 0x7FFFFFDE bytes or more, and failed
// allocations, go to ORVA::no_memory, which does not return.
#pragma once

#include <platform/win32_codes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ORVA
{
class pathname;
class binary_resource;
struct DownloadDetail;
using platform::HMODULE;
using platform::HWND;

namespace detail
{
struct xbuffer_rep
{
    std::atomic<int32_t> refcount; // buffers sharing the block; 0 in the empty blocks
    uint64_t capacity;             // bytes available for data
    uint64_t size;                 // bytes in use

    char *bytes() noexcept { return reinterpret_cast<char *>(this + 1); }
};
static_assert(sizeof(xbuffer_rep) == 24);

// The aligned buffers' blocks have the same header, so the accessors below serve both.
using xaligned_buffer_rep = xbuffer_rep;

struct empty_block
{
    xbuffer_rep rep;
    char spare[8];
};
extern empty_block xbuffer_empty_block;
extern empty_block xaligned_empty_block;

// The read-only accessors of both buffer types.
class buffer_handle
{
public:
    size_t size() const noexcept { return m_rep->size; }
    size_t capacity() const noexcept { return m_rep->capacity; }
    int32_t refcount() const noexcept { return m_rep->refcount.load(std::memory_order_relaxed); }
    bool empty() const noexcept { return m_rep->size == 0; }
    const char *cdata() const noexcept { return m_rep->bytes(); }
    const char *data() const noexcept { return m_rep->bytes(); }
    const char &operator[](size_t index) const noexcept { return m_rep->bytes()[index]; }

protected:
    explicit buffer_handle(xbuffer_rep *rep) noexcept : m_rep(rep) {}
    // Whether p lies in this buffer's own block (its bytes and spare bytes).
    bool holds(const void *p) const noexcept;

    xbuffer_rep *m_rep;
};
} // namespace detail

class xbuffer : public detail::buffer_handle
{
public:
    xbuffer() noexcept : buffer_handle(&detail::xbuffer_empty_block.rep) {}
    // Empty, then resize(size, hint).
    explicit xbuffer(size_t size, size_t hint = 0);
    xbuffer(const xbuffer &other) noexcept;
    xbuffer(xbuffer &&other) noexcept;
    xbuffer &operator=(const xbuffer &other) noexcept;
    xbuffer &operator=(xbuffer &&other) noexcept;
    ~xbuffer() { release(); }

    void swap(xbuffer &other) noexcept;

    // True when the buffer holds a block of its own, even one of size 0.
    explicit operator bool() const noexcept { return m_rep != &detail::xbuffer_empty_block.rep; }
    // Whether both buffers hold the same block (identity, not contents).
    bool operator==(const xbuffer &other) const noexcept { return m_rep == other.m_rep; }
    bool operator!=(const xbuffer &other) const noexcept { return m_rep != other.m_rep; }

    // Writing access: the block is made private first. No bounds check.
    using buffer_handle::data;
    using buffer_handle::operator[];
    char *data();
    char &operator[](size_t index) { return data()[index]; }

    // Makes room for capacity bytes without changing the size. When the capacity already
    // suffices nothing happens, not even unsharing. Returns the bytes.
    char *reserve(size_t capacity, size_t hint = 0);
    // Sets the size. Hint 0 doubles the capacity (from capacity + 40) until size + 40 fits,
    // hint 1 gives exactly size, any other hint h gives size + h (at most 0x7FFFFFDE). A private
    // block that holds size keeps its place (also for size 0); size 0 on any other block takes the
    // empty block. Bytes beyond the old size are zeros. Returns the bytes.
    char *resize(size_t size, size_t hint = 0);
    void append(char byte);
    void append(unsigned char byte) { append(static_cast<char>(byte)); }
    xbuffer &operator+=(char byte)
    {
        append(byte);
        return *this;
    }
    xbuffer &operator+=(unsigned char byte)
    {
        append(byte);
        return *this;
    }
    void append(const void *bytes, size_t count);
    // Takes the empty block.
    void clear() noexcept;
    // A private copy of other's bytes (other may be this buffer).
    void deep_copy(const xbuffer &other);

    // --- Files --------------------------------------------------------------------------------
    // Reads a whole existing file. False when it cannot be opened, is a folder, is too large for
    // a buffer (4 GiB and more, or 0x7FFFFFDE bytes and more: ERROR_OUTOFMEMORY; the buffer is
    // then unchanged) or cannot be read whole (the buffer then has the file's size).
    bool load(const pathname &path);
    bool load(const wchar_t *path);
    // The same from an open descriptor, which this call takes over and always closes.
    bool load(int fd);
    // Writes through a new uniquely named ".tmp" file beside the target, then moves it over the
    // target; on failure the target is as it was and the temporary file is removed.
    bool save(const pathname &path) const;
    bool save(const wchar_t *path) const;
    // Creates or truncates the file and writes the bytes.
    bool save_direct(const pathname &path) const;
    bool save_direct(const wchar_t *path) const;

    // --- Module resources ---------------------------------------------------------------------
    // Replaces the bytes with a copy of the resource's; false (buffer unchanged) when the module
    // has no such resource. A name or type pointer below 0x10000 is an integer id.
    bool load(HMODULE module, const char *name, const char *type);
    bool load(HMODULE module, const wchar_t *name, const wchar_t *type);
    // The integer name is the low 16 bits of id.
    bool load(HMODULE module, int id, const char *type);
    bool load(HMODULE module, int id, const wchar_t *type);
    bool load(const binary_resource &resource);

    // --- Web addresses ------------------------------------------------------------------------
    // Downloads the address into this buffer through wininet_download (orva/http_download.h),
    // with no expiry output; the first form drops the detail.
    bool load_http(const wchar_t *address, HWND window, bool use_cache, bool remember_missing);
    bool load_http(const wchar_t *address, DownloadDetail &detail, HWND window, bool use_cache,
                   bool remember_missing);

    // --- gzip members -------------------------------------------------------------------------
    // Whether the bytes begin with a gzip member header this buffer can decode (deflate, no
    // header CRC, no reserved flags).
    bool is_gzipped() const;
    // Decodes the first gzip member of this buffer into out, which may be this buffer. False on
    // any header, stream, length or checksum failure (out then holds unspecified bytes).
    bool inflate(xbuffer &out) const;
    bool inflate(const void *bytes, size_t count);
    // Encodes the bytes as one gzip member; levels below 0 are the default, above 9 are 9.
    bool deflate(xbuffer &out, int level = -1) const;
    bool deflate(const void *bytes, size_t count, int level = -1);

    // --- Text ---------------------------------------------------------------------------------
    // Multibyte text in the code page (0: the ANSI code page) to the kernel's wide units (4 bytes
    // each) in out, and back from size / 4 units (trailing bytes ignored). Undecodable bytes
    // become U+FFFD. False, with out empty, for an unknown code page; no terminator is added.
    bool towcs(xbuffer &out, uint32_t code_page) const;
    bool tombs(xbuffer &out, uint32_t code_page) const;

private:
    explicit xbuffer(detail::xbuffer_rep *rep) noexcept : buffer_handle(rep) {}
    static detail::xbuffer_rep *allocate(uint64_t old_capacity, uint64_t new_size, size_t hint);
    void take(detail::xbuffer_rep *rep) noexcept;
    void release() noexcept;
    void add_ref() noexcept;
    void tidy();
    void tidy1();
    // Inflate and deflate start on an output of size 0: a private block keeps its capacity.
    void empty_output() noexcept;
};

inline void swap(xbuffer &a, xbuffer &b) noexcept
{
    a.swap(b);
}

class xaligned_buffer : public detail::buffer_handle
{
public:
    xaligned_buffer() noexcept : buffer_handle(&detail::xaligned_empty_block.rep) {}
    explicit xaligned_buffer(size_t size);
    xaligned_buffer(const xaligned_buffer &other) noexcept;
    xaligned_buffer &operator=(const xaligned_buffer &other) noexcept;
    // Copies the bytes of an xbuffer into a block of this buffer's own.
    xaligned_buffer &operator=(const xbuffer &other);
    ~xaligned_buffer() { release(); }

    explicit operator bool() const noexcept { return m_rep != &detail::xaligned_empty_block.rep; }

    // No copy-on-write: a write through these is seen by every copy.
    using buffer_handle::data;
    using buffer_handle::operator[];
    char *data() noexcept { return m_rep->bytes(); }
    char &operator[](size_t index) noexcept { return m_rep->bytes()[index]; }

    void clear() noexcept;
    void append(char byte);
    void append(unsigned char byte) { append(static_cast<char>(byte)); }
    xaligned_buffer &operator+=(char byte)
    {
        append(byte);
        return *this;
    }
    xaligned_buffer &operator+=(unsigned char byte)
    {
        append(byte);
        return *this;
    }
    void append(const void *bytes, size_t count);
    // As for xbuffer, with the aligned growth (old capacity + at most 16 MiB, at least the size);
    // the hint is not used, and bytes beyond the old size are left as they are.
    char *reserve(size_t capacity, size_t hint = 0);
    char *resize(size_t size, size_t hint = 0);

private:
    static detail::xaligned_buffer_rep *allocate(uint64_t capacity, uint64_t size);
    void take(detail::xaligned_buffer_rep *rep) noexcept;
    void release() noexcept;
    void add_ref() noexcept;
};
} // namespace ORVA
