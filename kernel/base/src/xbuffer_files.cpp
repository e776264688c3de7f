// xbuffer: whole files read and written.
#include "file_helpers.h"
#include "xbuffer_limits.h"

#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <platform/file_replace.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace ORVA
{
namespace
{
constexpr uint64_t kMaxFileSize = 0x100000000ull;

// Creates or truncates the file and writes every byte.
bool write_file(const std::string &name, const char *bytes, uint64_t size)
{
    // The old content is gone from here on, so a later failure leaves a partial file. An empty
    // buffer skips the loop and gives an empty file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return detail::fail_errno();
    uint64_t written = 0;
    while (written < size)
    {
        // One call may write less than asked, so the loop goes on from what was accepted; 10 MiB
        // takes at least three calls of 4, 4 and 2 MiB.
        const ssize_t n = ::write(fd, bytes + written, std::min<uint64_t>(size - written, kIoChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The error is recorded before close() can change errno. A write of zero bytes sets no
            // errno and needs a code of its own.
            if (n < 0)
                platform::set_last_error_from_errno(errno);
            else
                platform::set_last_error(platform::ERROR_WRITE_FAULT);
            break;
        }
        written += static_cast<uint64_t>(n);
    }
    // A failed close can be the first report of a failed write.
    if (::close(fd) != 0 && written == size)
        return detail::fail_errno();
    return written == size;
}
} // namespace

bool xbuffer::load(const pathname &path)
{
    return load(path.c_str());
}

bool xbuffer::load(const wchar_t *path)
{
    std::string name;
    // A null path is treated as an empty one.
    if (!platform::to_os_name(path ? path : L"", name))
        return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return detail::fail_errno();
    // The descriptor now belongs to the called overload, which closes it.
    return load(fd);
}

// Takes ownership of fd and closes it on success and failure alike. The buffer keeps its content
// until the size has been accepted; a failure while reading leaves it resized.
bool xbuffer::load(int fd)
{
    if (fd < 0)
    {
        platform::set_last_error(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    struct closer
    {
        int fd;
        ~closer() { ::close(fd); }
    } const owned{fd};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return detail::fail_errno();
    // A directory can be opened for reading, so it has to be refused here.
    if (S_ISDIR(st.st_mode))
    {
        platform::set_last_error(platform::ERROR_ACCESS_DENIED);
        return false;
    }
    // The size is fixed at this point: bytes added to the file later are not read. A negative size
    // would turn into a huge one and be refused below.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Refused before anything is allocated: no size read from the file system goes to the
    // out-of-memory handler.
    if (size >= kMaxFileSize || size >= kMaxBufferSize)
    {
        platform::set_last_error(platform::ERROR_OUTOFMEMORY);
        return false;
    }
    // Hint 1 gives a new block no room for growth.
    char *bytes = resize(size, 1);
    if (size != 0)
        bytes = data();
    uint64_t total = 0;
    while (total < size)
    {
        const size_t ask = std::min<uint64_t>(size - total, kIoChunk);
        const ssize_t n = ::read(fd, bytes + total, ask);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return detail::fail_errno();
        }
        total += static_cast<uint64_t>(n);
        // A short read is taken as the end of the file. If the file shrank after fstat(), total
        // stays below size and the load fails.
        if (static_cast<size_t>(n) < ask)
            break;
    }
    return total == size;
}

bool xbuffer::save_direct(const pathname &path) const
{
    return save_direct(path.c_str());
}

// Writes over the target itself, unlike save(), which hands the name and bytes to replace_file().
bool xbuffer::save_direct(const wchar_t *path) const
{
    std::string name;
    if (!platform::to_os_name(path ? path : L"", name))
        return false;
    return write_file(name, cdata(), size());
}

bool xbuffer::save(const pathname &path) const
{
    return save(path.c_str());
}

bool xbuffer::save(const wchar_t *path) const
{
    std::string target;
    if (!platform::to_os_name(path ? path : L"", target))
        return false;
    // The view points into this buffer's block, so the bytes are not copied to make the call.
    return platform::replace_file(target, std::string_view(cdata(), size()));
}
} // namespace ORVA
