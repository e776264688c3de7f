#include <platform/file_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{
int lock_exclusive_nowait(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

bool is_locked_elsewhere(const std::string &os_name)
{
    const int fd = ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool locked = lock_exclusive_nowait(fd) == EWOULDBLOCK;
    ::close(fd); // also lets go of a lock this call took
    return locked;
}
} // namespace platform
