// The front-end protocol, with this test program as the front end: it makes eventfds, starts the
// staged pvxsolve with them inherited and its own process id (or one of a stand-in parent that it
// can end), follows the drawing and resume events, and stops the run by abort, by the parent's
// death or by a signal; and it hands over descriptors that are closed or of the wrong kind.
#include "run_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"
#include <orva_test_paths.h>

#include <pvx/qrvs_log.h>

#include <platform/front_end.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace run_test;
namespace msg = pvxsolve_msg;

// Long enough for any machine; the waits end as soon as the event comes.
constexpr int kPatienceMs = 120000;

// An eventfd that a child inherits, closed with the object.
struct Event
{
    Event() : fd(::eventfd(0, 0)) {}
    ~Event()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    // Waits for the signal while the child runs; false when it did not come.
    bool Await(pid_t child) const
    {
        const int process = platform::open_process(uint32_t(child));
        pollfd p[2] = {{fd, POLLIN, 0}, {process, POLLIN, 0}};
        const bool signalled = ::poll(p, 2, kPatienceMs) > 0 && (p[0].revents & POLLIN) != 0;
        if (process >= 0)
            ::close(process);
        return signalled;
    }
    // How often it was signalled (the count is read, so the event is reset).
    uint64_t Count() const
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return 0;
        uint64_t count = 0;
        return ::read(fd, &count, sizeof count) == ssize_t(sizeof count) ? count : 0;
    }
    void Signal() const
    {
        const uint64_t one = 1;
        ASSERT_EQ(::write(fd, &one, sizeof one), ssize_t(sizeof one));
    }
    std::string Handle() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", fd);
        return text;
    }

    int fd;
};

// A process that only waits to be killed, standing in for the front end.
struct StandInParent
{
    StandInParent() : pid(::fork())
    {
        if (pid == 0)
        {
            for (;;)
                ::pause();
        }
    }
    ~StandInParent() { Kill(); }
    void Kill()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    pid_t pid;
};

class CalcRunProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_FALSE(bowl_dataset().empty());
        // The program runs under a Japanese locale: the texts compared are those, whatever an
        // earlier test of this process loaded.
        static_cast<void>(PvxsolveMessages());
        pvx_test::load_messages("JPN");
        root = scratch.path() + "/";
        for (const char *folder : {"home", "data", "config"})
            ASSERT_TRUE(::mkdir((root + folder).c_str(), 0755) == 0 || errno == EEXIST);
        pvx_test::write_file(root + "p.xml", rain_project(square(200), 36));
    }

    // Starts pvxsolve on an endless run (calcTime 0) with the protocol options; the descriptors
    // of the test are inherited.
    pid_t Start(const std::vector<std::string> &protocol)
    {
        std::vector<std::string> args{orva_test::build_path("PVXSOLVE_PROGRAM"),
                                      "-d",
                                      bowl_dataset() + "/dataset.def",
                                      "-o",
                                      "run",
                                      "-O",
                                      root + "logs",
                                      "-t",
                                      "0",
                                      "-I",
                                      "60"};
        args.insert(args.end(), protocol.begin(), protocol.end());
        args.push_back("p.xml");
        std::vector<std::string> env{"HOME=" + root + "home", "XDG_DATA_HOME=" + root + "data",
                                     "XDG_CONFIG_HOME=" + root + "config", "LANG=ja_JP.UTF-8"};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        std::vector<char *> argv, envp;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = root + "out.txt";

        const pid_t pid = ::fork();
        if (pid == 0)
        {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::chdir(root.c_str()) != 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    // The exit code, or 128 + the signal that ended it.
    static int Finish(pid_t pid)
    {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }

    // Waits until the index lists two records: the loop has then switched its conditions on, and a
    // stop lands between passes. False when the child ended first.
    bool AwaitLoop(pid_t child) const
    {
        const int process = platform::open_process(uint32_t(child));
        bool looping = false;
        for (int waited = 0; !looping && waited < kPatienceMs; waited += 10)
        {
            struct stat st
            {
            };
            looping = ::stat(Logs(".zvqidx").c_str(), &st) == 0 && st.st_size >= 16 + 2 * 8;
            pollfd p{process, POLLIN, 0};
            if (!looping && ::poll(&p, 1, 10) != 0)
                break;
        }
        if (process >= 0)
            ::close(process);
        return looping;
    }

    std::string Output() const { return pvx_test::read_file(root + "out.txt"); }
    std::string Logs(const char *suffix) const { return root + "logs/run" + suffix; }

    // The main set is closed and whole: it opens, and every record it lists reads.
    void ExpectReadableSet() const
    {
        CQrvsLogReader reader;
        int error = 0;
        ASSERT_TRUE(reader.Open(ORVA::pathname(pvx_test::wide(Logs("")).c_str()), true, error)) << error;
        ASSERT_GE(reader.RecordCount(), 1);
        for (int64_t n = 0; n < reader.RecordCount(); ++n)
        {
            QrvsRecordHeader header;
            ASSERT_TRUE(reader.SeekRecord(n) && reader.ReadRecordHeader(header)) << n;
            EXPECT_EQ(header.time, start_time() + n * 60000);
        }
    }

    static std::string Pid(pid_t pid) { return "--parent-process-id=" + std::to_string(pid); }

    platform_test::scratch_folder scratch;
    std::string root;
};

TEST_F(CalcRunProtocol, DrawingAndResumeComeOnceAndAbortEndsTheRunCleanly)
{
    const Event abort, resume, drawing;
    const pid_t child =
        Start({Pid(::getpid()), "--abort-event-handle=" + abort.Handle(),
               "--resume-event-handle=" + resume.Handle(), "--drawing-event-handle=" + drawing.Handle()});

    // The display set exists when the drawing event comes.
    ASSERT_TRUE(drawing.Await(child));
    EXPECT_TRUE(present(Logs(".zvbidx")));
    EXPECT_TRUE(present(Logs(".zvbdat")));
    // The extension file holds its ending section when the resume event comes.
    ASSERT_TRUE(resume.Await(child));
    const std::string extension = pvx_test::read_file(Logs(".zvqext"));
    ASSERT_GE(extension.size(), 24u);
    EXPECT_EQ(extension.substr(extension.size() - 8), std::string(8, '\0'));

    ASSERT_TRUE(AwaitLoop(child));
    abort.Signal();
    EXPECT_EQ(Finish(child), 0) << Output();
    EXPECT_TRUE(shows_message(Output(), msg::simulationInterrupted)) << Output();
    EXPECT_FALSE(shows_message(Output(), msg::simulationTerminated)) << Output();
    EXPECT_EQ(drawing.Count(), 1u);
    EXPECT_EQ(resume.Count(), 1u);
    EXPECT_FALSE(present(Logs(".zvbidx")));
    EXPECT_FALSE(present(Logs(".zvbdat")));
    ExpectReadableSet();
}

TEST_F(CalcRunProtocol, TheParentsDeathStopsTheRun)
{
    // With an abort event the parent is the third descriptor waited for and its death fails the
    // run; without one it is the second and the thread's result decides.
    for (const bool withAbort : {true, false})
    {
        SCOPED_TRACE(withAbort);
        SetUp();
        StandInParent parent;
        ASSERT_GT(parent.pid, 0);
        const Event abort, resume;
        std::vector<std::string> protocol{Pid(parent.pid), "--resume-event-handle=" + resume.Handle()};
        if (withAbort)
            protocol.push_back("--abort-event-handle=" + abort.Handle());
        const pid_t child = Start(protocol);
        ASSERT_TRUE(resume.Await(child));
        ASSERT_TRUE(AwaitLoop(child));
        parent.Kill();
        EXPECT_EQ(Finish(child), withAbort ? 10 : 0) << Output();
        EXPECT_TRUE(shows_message(Output(), msg::parentProcessTerminated)) << Output();
        ExpectReadableSet();
        ASSERT_EQ(std::system(("rm -rf " + root + "*").c_str()), 0);
    }
}

TEST_F(CalcRunProtocol, InterruptAndTerminateSignalsTakeTheAbortPath)
{
    // With a front end, and from a console, where no protocol option is given.
    struct Case
    {
        int signal;
        bool frontEnd;
    };
    for (const Case &c : {Case{SIGINT, true}, Case{SIGTERM, true}, Case{SIGINT, false}})
    {
        SCOPED_TRACE(c.signal);
        SCOPED_TRACE(c.frontEnd);
        SetUp();
        const Event resume;
        const pid_t child = Start(
            c.frontEnd ? std::vector<std::string>{Pid(::getpid()), "--resume-event-handle=" + resume.Handle()}
                       : std::vector<std::string>{});
        if (c.frontEnd)
        {
            ASSERT_TRUE(resume.Await(child));
        }
        ASSERT_TRUE(AwaitLoop(child));
        ASSERT_EQ(::kill(child, c.signal), 0);
        EXPECT_EQ(Finish(child), 0) << Output();
        EXPECT_TRUE(shows_message(Output(), msg::simulationInterrupted)) << Output();
        ExpectReadableSet();
        ASSERT_EQ(std::system(("rm -rf " + root + "*").c_str()), 0);
    }
}

TEST_F(CalcRunProtocol, DescriptorsThatAreNotEventsAndMissingParentsAreRefused)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const Event event;
    // A descriptor number that this process (and so the child) does not have open.
    int closed = 250;
    while (::fcntl(closed, F_GETFD) != -1)
        ++closed;
    char closedText[16], pipeText[16];
    std::snprintf(closedText, sizeof closedText, "%x", closed);
    std::snprintf(pipeText, sizeof pipeText, "%x", pipeEnds[0]);
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);

    struct Case
    {
        std::vector<std::string> protocol;
        int exitCode;
        uint32_t message;
    };
    const std::string self = Pid(::getpid());
    const Case cases[] = {
        {{self, std::string("--abort-event-handle=") + closedText}, 12, msg::openAbortEventFailed},
        {{self, std::string("--abort-event-handle=") + pipeText}, 12, msg::openAbortEventFailed},
        {{self, std::string("--resume-event-handle=") + closedText}, 13, msg::openResumeEventFailed},
        {{self, std::string("--resume-event-handle=") + pipeText}, 13, msg::openResumeEventFailed},
        {{self, std::string("--drawing-event-handle=") + closedText}, 28, msg::openDrawingEventFailed},
        {{self, std::string("--drawing-event-handle=") + pipeText}, 28, msg::openDrawingEventFailed},
        {{Pid(gone), "--abort-event-handle=" + event.Handle()}, 11, msg::openProcessFailed},
        {{"--drawing-event-handle=" + event.Handle()}, 11, msg::openProcessFailed},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.protocol.back());
        EXPECT_EQ(Finish(Start(c.protocol)), c.exitCode) << Output();
        EXPECT_TRUE(shows_message(Output(), c.message)) << Output();
        EXPECT_FALSE(present(Logs(".zvqdat")));
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}
} // namespace
