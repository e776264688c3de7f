#include <platform/front_end.h>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
bool descriptor_open(int fd)
{
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

int fail(int err)
{
    errno = err;
    return -1;
}
} // namespace

int inherited_descriptor(uint64_t handle)
{
    if (handle > static_cast<uint64_t>(INT_MAX) || !descriptor_open(static_cast<int>(handle)))
        return fail(EBADF);
    return static_cast<int>(handle);
}

int open_process(uint32_t pid)
{
#ifdef SYS_pidfd_open
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
        return fail(ESRCH);
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    static_cast<void>(pid);
    return fail(ENOSYS);
#endif
}

bool process_exists(uint32_t pid)
{
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
    {
        errno = ESRCH;
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int take_over_event(uint64_t handle)
{
    const int fd = inherited_descriptor(handle);
    if (fd < 0)
        return -1;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[64] = {};
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    static constexpr char kEventfd[] = "anon_inode:[eventfd]";
    if (n != static_cast<ssize_t>(sizeof kEventfd - 1) ||
        std::memcmp(target, kEventfd, sizeof kEventfd - 1) != 0)
        return fail(EINVAL);
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags == -1 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == -1)
        return -1;
    return fd;
}

bool signal_event(int fd)
{
    const uint64_t one = 1;
    for (;;)
    {
        const ssize_t n = ::write(fd, &one, sizeof one);
        if (n == static_cast<ssize_t>(sizeof one))
            return true;
        // A counter at its maximum is signalled already.
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n >= 0 || errno != EINTR)
            return false;
    }
}

bool event_signalled(int fd)
{
    return wait_any(&fd, 1, 0) == 0;
}

int wait_any(const int *fds, size_t count, int timeout_ms)
{
    std::vector<pollfd> list(count);
    for (size_t i = 0; i < count; ++i)
        list[i] = pollfd{fds[i], POLLIN, 0};
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline =
        clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;)
    {
        int wait = timeout_ms;
        if (timeout_ms > 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        const int n = ::poll(list.data(), list.size(), wait);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return kWaitFailed;
        }
        if (n == 0)
            return kWaitTimeout;
        for (size_t i = 0; i < count; ++i)
        {
            if ((list[i].revents & POLLNVAL) != 0)
            {
                errno = EBADF;
                return kWaitFailed;
            }
            if (list[i].revents != 0)
                return static_cast<int>(i);
        }
    }
}

int progress_descriptor(uint64_t handle)
{
    const int fd = inherited_descriptor(handle);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return -1;
    if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode))
        return fail(EINVAL);
    const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    if (access != O_WRONLY && access != O_RDWR)
        return fail(EACCES);
    ::signal(SIGPIPE, SIG_IGN);
    return fd;
}

bool post_progress(int fd, uint32_t message, int64_t wparam, int64_t lparam)
{
    char line[80];
    const int length = std::snprintf(line, sizeof line, "%u %lld %lld\n", message,
                                     static_cast<long long>(wparam), static_cast<long long>(lparam));
    static_assert(sizeof line < PIPE_BUF);
    pollfd ready{fd, POLLOUT, 0};
    int n;
    while ((n = ::poll(&ready, 1, 0)) < 0 && errno == EINTR)
    {
    }
    if (n <= 0 || (ready.revents & POLLOUT) == 0 || (ready.revents & (POLLERR | POLLNVAL)) != 0)
        return false;
    ssize_t written;
    while ((written = ::write(fd, line, static_cast<size_t>(length))) < 0 && errno == EINTR)
    {
    }
    return written == length;
}
} // namespace platform
