// Replacing a file whole: a temporary file beside it, flushed, renamed over it.
#include <platform/file_replace.h>

#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>

namespace platform
{
namespace
{
constexpr int kMaxLinks = 40; // as the kernel's own limit on links in one lookup
constexpr int kNameTries = 100;
constexpr std::chrono::milliseconds kMovePause{50};
constexpr size_t kWriteChunk = size_t(1) << 30;

std::string folder_of(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links leads to (name itself when it is no link); empty, with
// errno set, when the chain is too long or cannot be read.
std::string resolve_links(const std::string &name)
{
    std::string path = name;
    for (int hop = 0; hop <= kMaxLinks; ++hop)
    {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) >= target.size())
        {
            errno = ENAMETOOLONG;
            return std::string();
        }
        target.resize(static_cast<size_t>(n));
        path = target.empty() || target[0] == '/' ? target : folder_of(path) + "/" + target;
    }
    errno = ELOOP;
    return std::string();
}

// A name for the temporary file; the counter makes names of one process differ, the time and
// the process id names of different processes.
std::string temporary_name(const std::string &folder)
{
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t value = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    value ^= static_cast<uint64_t>(::getpid()) << 40;
    value += counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    std::string digits;
    do
    {
        digits += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
        value /= 36;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return folder + "/tvt" + digits + ".tmp";
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Flushes a folder's entries; some file systems cannot, which changes nothing about the rename.
void flush_folder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary file is removed and the failure recorded; false.
bool give_up(const std::string &temporary, int err, errno_target target)
{
    ::unlink(temporary.c_str());
    set_last_error_from_errno(err, target);
    return false;
}
} // namespace

bool replace_file(const std::string &name, std::string_view bytes, int move_attempts)
{
    const std::string target = resolve_links(name);
    if (target.empty())
    {
        set_last_error_from_errno(errno != 0 ? errno : ENOENT);
        return false;
    }
    const std::string folder = folder_of(target);

    // The replacement keeps the permission bits of the file it replaces.
    struct stat st
    {
    };
    const bool replaces = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string temporary;
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; ++i)
    {
        temporary = temporary_name(folder);
        do
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
        {
            // The file is new, so a missing entry is the folder.
            if (errno == ENOENT)
            {
                set_last_error(ERROR_PATH_NOT_FOUND);
                return false;
            }
            set_last_error_from_errno(errno);
            return false;
        }
    }
    if (fd < 0)
    {
        set_last_error_from_errno(EEXIST);
        return false;
    }
    if (replaces)
        ::fchmod(fd, st.st_mode & 07777);

    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int write_error = errno;
    // A failed close can be the first report of a failed write.
    if (::close(fd) != 0 && written)
        return give_up(temporary, errno, errno_target::file);
    if (!written)
        return give_up(temporary, write_error, errno_target::file);

    int move_error = 0;
    for (int attempt = 0; attempt < std::max(move_attempts, 1); ++attempt)
    {
        if (attempt != 0)
            std::this_thread::sleep_for(kMovePause);
        if (::rename(temporary.c_str(), target.c_str()) == 0)
        {
            flush_folder(folder);
            return true;
        }
        move_error = errno;
        if (move_error == ENOENT || move_error == ENOTDIR)
            break;
    }
    return give_up(temporary, move_error, errno_target::folder_or_move);
}
} // namespace platform
