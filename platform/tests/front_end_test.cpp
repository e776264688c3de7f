// The front-end protocol layer on real descriptors: events stay signalled, the wait reports the
// lowest ready index, a pidfd follows its process, and progress lines are dropped rather than
// blocking.
#include <platform/file_lock.h>
#include <platform/front_end.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace
{
// Owns the descriptors added to it and closes them even when an ASSERT leaves the test early.
// Negative values are skipped, so the result of a failed call can be added unchecked.
struct Descriptors
{
    ~Descriptors()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    int add(int fd)
    {
        fds.push_back(fd);
        return fd;
    }
    std::vector<int> fds;
};

TEST(FrontEnd, EventsStaySignalledAndTheWaitTakesTheLowestReadyIndex)
{
    Descriptors d;
    const int a = d.add(::eventfd(0, 0));
    const int b = d.add(::eventfd(0, 0));
    const int c = d.add(::eventfd(0, 0));
    ASSERT_GE(platform::take_over_event(static_cast<uint64_t>(a)), 0);
    EXPECT_NE(::fcntl(a, F_GETFD) & FD_CLOEXEC, 0) << "taken over: not passed on to further children";
    const int list[] = {a, b, c};
    // With a timeout of 0 the call only polls; the next one really waits, and both end the same
    // way when nothing is signalled.
    EXPECT_EQ(platform::wait_any(list, 3, 0), platform::kWaitTimeout);
    EXPECT_EQ(platform::wait_any(list, 3, 20), platform::kWaitTimeout);
    ASSERT_TRUE(platform::signal_event(c));
    EXPECT_EQ(platform::wait_any(list, 3, platform::kWaitInfinite), 2);
    // Now b and c are both signalled, and index 1 wins over 2.
    ASSERT_TRUE(platform::signal_event(b));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::wait_any(list, 3, 1000), 1) << "polling reads nothing: the signal stays";
    EXPECT_TRUE(platform::event_signalled(b));
    EXPECT_FALSE(platform::event_signalled(a));
    // Signalled twice, still one signalled event.
    ASSERT_TRUE(platform::signal_event(b));
    EXPECT_TRUE(platform::event_signalled(b));

    // The number is assumed to be unused, and the fcntl check proves it before the wait has to
    // report failure instead of a timeout.
    const int closed = 1000;
    ASSERT_EQ(::fcntl(closed, F_GETFD), -1);
    const int with_closed[] = {closed};
    EXPECT_EQ(platform::wait_any(with_closed, 1, 0), platform::kWaitFailed);
}

TEST(FrontEnd, OnlyInheritedDescriptorsOfTheirKindAreTakenOver)
{
    Descriptors d;
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    d.add(p[0]);
    d.add(p[1]);
    int s[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    d.add(s[0]);
    d.add(s[1]);
    const int file = d.add(::open("/dev/null", O_WRONLY));
    const int event = d.add(::eventfd(0, 0));

    struct Case
    {
        uint64_t handle;
        int event_errno;    // 0: taken over as an event
        int progress_errno; // 0: accepted as a progress descriptor
    };
    // A progress descriptor must be a writable pipe or socket: the read end of the pipe fails with
    // EACCES, /dev/null with EINVAL. The last handle does not fit an int; cut to 32 bits it would
    // become 0, which is standard input.
    const Case cases[] = {
        {static_cast<uint64_t>(event), 0, EINVAL},
        {static_cast<uint64_t>(p[1]), EINVAL, 0},
        {static_cast<uint64_t>(p[0]), EINVAL, EACCES},
        {static_cast<uint64_t>(s[0]), EINVAL, 0},
        {static_cast<uint64_t>(file), EINVAL, EINVAL},
        {1000, EBADF, EBADF},
        {uint64_t{1} << 40, EBADF, EBADF},
    };
    for (const Case &c : cases)
    {
        errno = 0;
        const int taken = platform::take_over_event(c.handle);
        // errno means something only after a failure, so success is counted as 0.
        EXPECT_EQ(taken < 0 ? errno : 0, c.event_errno) << c.handle;
        errno = 0;
        const int progress = platform::progress_descriptor(c.handle);
        EXPECT_EQ(progress < 0 ? errno : 0, c.progress_errno) << c.handle;
    }
}

TEST(FrontEnd, APidfdBecomesReadableWhenItsProcessEnds)
{
    int go[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child blocks until a byte arrives, then leaves through _exit, which skips the exit
    // handlers and stream buffers copied from the parent.
    if (child == 0)
    {
        char c;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    const int process = platform::open_process(static_cast<uint32_t>(child));
    if (process < 0 && errno == ENOSYS)
    {
        ::close(go[1]);
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "the kernel has no pidfds";
    }
    ASSERT_GE(process, 0);
    EXPECT_TRUE(platform::process_exists(static_cast<uint32_t>(child)));
    // The child is still waiting for its byte, so the descriptor must not be ready yet.
    EXPECT_EQ(platform::wait_any(&process, 1, 50), platform::kWaitTimeout);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    // A pidfd turns readable when the process ends, before waitpid has collected it.
    EXPECT_EQ(platform::wait_any(&process, 1, 10000), 0);
    ::waitpid(child, nullptr, 0);
    ::close(process);
    ::close(go[0]);
    ::close(go[1]);

    // Linux process ids stay far below this number, so no process can have it.
    EXPECT_FALSE(platform::process_exists(0x7FFFFFFF));
    EXPECT_EQ(platform::open_process(0x7FFFFFFF), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(FrontEnd, ProgressLinesAreWholeAndDroppedWhenThePipeIsFull)
{
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    // Two pages: lines share a page until the pipe has no free page left.
    ASSERT_GT(::fcntl(p[1], F_SETPIPE_SZ, 8192), 0);
    ASSERT_EQ(platform::progress_descriptor(static_cast<uint64_t>(p[1])), p[1]);
    const int flags = ::fcntl(p[1], F_GETFL);
    int posted = 0, dropped = 0;
    // Nobody reads meanwhile. All 1000 lines would take 14891 bytes, more than the 8192 the pipe
    // was set to, so some must be dropped. The first line carries -1 to show that negative values
    // keep their sign.
    for (int i = 0; i < 1000; ++i)
        (platform::post_progress(p[1], 0x8001, i == 0 ? -1 : i, 1000) ? posted : dropped)++;
    EXPECT_GT(posted, 100);
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(::fcntl(p[1], F_GETFL), flags) << "the flags the parent shares stay";
    // The buffer is larger than the pipe, so one read takes everything that was queued.
    std::string text(16384, '\0');
    const ssize_t n = ::read(p[0], text.data(), text.size());
    ASSERT_GT(n, 0);
    text.resize(static_cast<size_t>(n));
    // 0x8001 is 32769 in decimal, and rfind from position 0 tests for a prefix only.
    EXPECT_EQ(text.rfind("32769 -1 1000\n32769 1 1000\n", 0), 0u) << text.substr(0, 60);
    EXPECT_EQ(text.back(), '\n') << "no line is cut";

    // A reader that went away drops the messages; the writer lives on.
    ::close(p[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default would end the process
    // before false could be returned.
    EXPECT_FALSE(platform::post_progress(p[1], 0x8001, 1, 2));
    ::close(p[1]);
}

TEST(FileLock, ALockHeldElsewhereIsSeen)
{
    // mkstemp writes the final name into this array, so it cannot be a literal.
    char name[] = "/tmp/orva_lock_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(platform::is_locked_elsewhere(name));
    EXPECT_EQ(platform::lock_exclusive_nowait(fd), 0);
    // The lock is taken in this very process, yet the query by name sees it, so "elsewhere"
    // includes other descriptors of the same process.
    EXPECT_TRUE(platform::is_locked_elsewhere(name));
    ::close(fd);
    // Closing the descriptor gives up the lock; a file that no longer exists counts as not locked
    // either.
    EXPECT_FALSE(platform::is_locked_elsewhere(name));
    ::unlink(name);
    EXPECT_FALSE(platform::is_locked_elsewhere(name));
}
} // namespace
