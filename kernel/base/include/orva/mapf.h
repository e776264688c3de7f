// A read (or read-write) window of an existing file mapped into memory. The view starts at the
// requested offset rounded down to 65,536 bytes, so base() lies offset % 65536 bytes into it.
// A mapf belongs to one thread; several objects may map the same file.
#pragma once

#include <orva/pathname.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
class mapf
{
public:
    // 1 maps for reading; any other value for reading and writing.
    enum map_mode : int
    {
        map_read = 1,
        map_write = 2
    };

    mapf() = default;
    ~mapf() { close(); }
    mapf(const mapf &) = delete;
    mapf &operator=(const mapf &) = delete;

    // Opens the existing file for reading (narrow names are UTF-8) and, without defer, maps it
    // whole for reading. flags are accepted for the callers' sake and have no effect here.
    bool open(const char *path, uint32_t flags = 0, bool defer = false);
    bool open(const wchar_t *path, uint32_t flags = 0, bool defer = false);
    bool open(const pathname &path, uint32_t flags = 0, bool defer = false)
    {
        return open(path.c_str(), flags, defer);
    }
    // Maps length bytes from offset (0: to the end; a window past the end is shortened). An
    // offset at or past the end, or a whole-file window of 4 GiB or more, fails with
    // ERROR_INVALID_PARAMETER. The same arguments again keep the view. An empty file maps to
    // size 0 without a view.
    bool map(map_mode mode, uint64_t offset, uint64_t length);
    void *base() const noexcept { return m_data; }
    size_t size() const noexcept { return m_size; }
    explicit operator bool() const noexcept { return m_data != nullptr; }
    // Removes the view; the file stays open.
    void unmap();
    void close();

private:
    int m_fd = -1;
    int m_mapping = 0; // 0 none yet, else the mode the first view fixed (read-only or read-write)
    size_t m_size = 0;
    void *m_data = nullptr;
    void *m_view = nullptr;
    size_t m_view_length = 0;
    int m_mode = 0;
    uint64_t m_offset = 0;
    uint64_t m_length = 0;
    bool m_mapped = false; // a call succeeded and is remembered (also an empty file)
};
} // namespace ORVA
