/*
 * Maps a file, or a window of it, into memory for reading or shared writing. Opening takes a
 * descriptor and, unless deferred, maps the whole file at once; a later map call replaces the
 * current view. The descriptor outlives views, so mapping can be repeated until close. The
 * protection chosen by the first successful view stays in force across replacements and is cleared
 * only by unmap, which close also runs.
 */
#include <orva/mapf.h>

#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ORVA
{
namespace
{
// Views start on this boundary, the allocation granularity the callers' offsets were planned for.
constexpr uint64_t kGranularity = 65536;
// Applies only to requests of length 0; an explicit length can still map a window of a larger
// file.
constexpr uint64_t kWholeFileLimit = 0x100000000ull;

bool invalid_parameter()
{
    platform::set_last_error(platform::ERROR_INVALID_PARAMETER);
    return false;
}
} // namespace

bool mapf::open(const char *path, uint32_t flags, bool defer)
{
    // Narrow names are what the system sees: the bytes go through the boundary unchanged.
    const std::wstring wide = platform::from_os_name(path ? path : "");
    return open(wide.c_str(), flags, defer);
}

bool mapf::open(const wchar_t *path, uint32_t, bool defer)
{
    close();
    std::string name;
    if (!platform::to_os_name(path ? path : L"", name))
        return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        platform::set_last_error_from_errno(errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        ::close(fd);
        platform::set_last_error(platform::ERROR_ACCESS_DENIED);
        return false;
    }
    m_fd = fd;
    if (defer)
        return true;
    return map(map_read, 0, 0);
}

bool mapf::map(map_mode mode, uint64_t offset, uint64_t length)
{
    if (m_mapped)
    {
        // Compared with the request as given, before clipping, so repeating a length of 0 keeps
        // the view and its pointers.
        if (mode == m_mode && offset == m_offset && length == m_length)
            return true;
        if (m_view != nullptr)
            ::munmap(m_view, m_view_length);
        m_view = nullptr;
        m_data = nullptr;
        m_view_length = 0;
        m_size = 0;
        m_mapped = false;
    }
    if (m_fd < 0)
    {
        platform::set_last_error(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    struct stat st{};
    if (::fstat(m_fd, &st) != 0)
    {
        platform::set_last_error_from_errno(errno);
        return false;
    }
    const auto file_size = static_cast<uint64_t>(st.st_size);
    uint64_t n = length;
    if (n == 0)
    {
        if (file_size >= kWholeFileLimit)
            return invalid_parameter();
        // An empty file counts as mapped with null data and size 0, since mmap refuses a zero
        // length.
        if (file_size == 0)
        {
            m_mode = mode;
            m_offset = offset;
            m_length = length;
            m_mapped = true;
            return true;
        }
        n = file_size;
    }
    if (offset >= file_size)
        return invalid_parameter();
    // Clipped by subtraction, so offset plus length cannot overflow: offset 100000 and length 200
    // in a file of 100050 bytes give 50.
    if (n > file_size - offset)
        n = file_size - offset;

    const bool writable = mode != map_read;
    // The first view fixes the mapping's protection, as one mapping object serves every view.
    const bool new_mapping = m_mapping == 0;
    if (new_mapping)
        m_mapping = writable ? map_write : map_read;
    if (writable && m_mapping == map_read)
    {
        platform::set_last_error(platform::ERROR_ACCESS_DENIED);
        return false;
    }
    // Offset 70000 with n = 100 maps 4564 bytes from 65536, and the data pointer starts 4464 bytes
    // into the view.
    const uint64_t view_offset = offset - offset % kGranularity;
    const uint64_t view_length = n + offset % kGranularity;
    const int protection = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void *view = ::mmap(nullptr, static_cast<size_t>(view_length), protection, MAP_SHARED, m_fd,
                        static_cast<off_t>(view_offset));
    if (view == MAP_FAILED)
    {
        platform::set_last_error_from_errno(errno);
        // A mapping that could not be made leaves none behind (a read-only file refuses a
        // writable one).
        if (new_mapping)
            m_mapping = 0;
        return false;
    }
    // The view's own start and length are kept apart from the data pointer because munmap needs
    // them.
    m_view = view;
    m_view_length = static_cast<size_t>(view_length);
    m_data = static_cast<char *>(view) + offset % kGranularity;
    m_size = static_cast<size_t>(n);
    m_mode = mode;
    m_offset = offset;
    m_length = length;
    m_mapped = true;
    return true;
}

// Leaves the descriptor open, and forgetting the protection lets the next map call choose either
// mode.
void mapf::unmap()
{
    if (m_view != nullptr)
        ::munmap(m_view, m_view_length);
    m_view = nullptr;
    m_view_length = 0;
    m_data = nullptr;
    m_size = 0;
    m_mode = 0;
    m_offset = 0;
    m_length = 0;
    m_mapping = 0;
    m_mapped = false;
}

void mapf::close()
{
    unmap();
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}
} // namespace ORVA
