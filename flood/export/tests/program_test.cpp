// The staged pvxexport program as its own process: the frame's usage and log placement, console
// progress on a pseudo-terminal, and the front-end protocol driven as a front end drives it, with
// eventfds and pipes that the program inherits.
#include <orva_test_paths.h>
#include "export_test_util.h"
#include "scratch_folder.h"

#include <pvx/pvx_error_text.h>
#include <pvx/pvxexport_messages.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace program_tests
{
namespace
{
using export_test::LogRecord;
using export_test::LogSetContents;

// Runs the built program in child processes inside a scratch folder and judges it by its exit
// code, its captured output, its log and the files it leaves. The fixture prepares folders and an
// environment, start forks and redirects, exec_child replaces the child, and finish waits and
// collects a Result; run is start followed by finish. Tests that must act while the program works,
// by signalling an event or sending SIGINT, call start and finish themselves. Expected messages
// are formatted in the test process, so its language must be the one the child speaks.
struct Result
{
    int exit_code = -1; // -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Lower case and without a prefix, the form the tests use for descriptors and process ids in
// option values: 100 becomes "64".
std::string hex(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

// Uses lstat, so a symbolic link counts as present even if its target is missing.
bool present(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

// A missing file counts as size 0, so a caller that polls for output treats "not created yet" and
// "still empty" alike.
off_t size_of(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Reads what is in the descriptor now, waiting at most timeout_ms for the first bytes.
std::string read_some(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    std::string text;
    // An empty text stands for a timeout, the end of the stream and a read error alike; the
    // reading loops below stop on it.
    if (::poll(&p, 1, timeout_ms) <= 0)
        return text;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
        text.assign(buffer, static_cast<size_t>(n));
    return text;
}

class PvxexportProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        // These three become HOME and the XDG folders of the child, which keeps its log and
        // settings out of the real user's folders.
        for (const char *folder : {"home", "data", "config"})
            ASSERT_EQ(::mkdir((root + folder).c_str(), 0700), 0);
        static_cast<void>(PvxexportMessages());
        // The console programs speak the product's default language.
        pvx_test::load_language("JPN");
        // This is the child's whole environment, since execve passes only this list. The data
        // folder given here is also where log() looks.
        environment = {"HOME=" + root + "home", "XDG_DATA_HOME=" + root + "data",
                       "XDG_CONFIG_HOME=" + root + "config", "LANG=ja_JP.UTF-8"};
        // Sanitizer settings of the test run are handed on when set; otherwise the closed
        // environment would drop them.
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
    }

    // In the child: the working folder, the inherited descriptors and the program.
    [[noreturn]] void exec_child(const std::vector<std::string> &arguments,
                                 const std::vector<int> &inherited) const
    {
        // Relative names such as "run" and "t.txt" in the tests resolve in the scratch folder
        // because of this. Exit code 126 marks a failed preparation, 127 a failed execve, so
        // neither looks like a code the tests expect.
        if (::chdir(root.c_str()) != 0)
            ::_exit(126);
        // Clears close-on-exec for the listed descriptors. It happens after the fork, so the
        // parent's own flags stay set, and descriptors opened with O_CLOEXEC but not listed vanish
        // at execve.
        for (int fd : inherited)
            ::fcntl(fd, F_SETFD, 0);
        const std::string program = orva_test::build_path("PVXEXPORT_PROGRAM");
        std::vector<std::string> texts{program};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        // The pointers refer into texts and environment, so both vectors must be complete before
        // the first pointer is taken and must not change before execve. Each array ends with the
        // null pointer that execve requires.
        std::vector<char *> argv, envp;
        for (const std::string &t : texts)
            argv.push_back(const_cast<char *>(t.c_str()));
        argv.push_back(nullptr);
        for (const std::string &e : environment)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }

    // Starts the program with its output and errors in files; the descriptors listed stay open
    // in it.
    pid_t start(const std::vector<std::string> &arguments, const std::vector<int> &inherited = {}) const
    {
        // The parent leaves here with the process id; the lines below run only in the child, which
        // never returns from this method.
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        // O_TRUNC drops what an earlier run of the same test wrote. The copies made by dup2 do not
        // carry close-on-exec, so 1 and 2 survive execve.
        const int out = ::open((root + "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((root + "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        exec_child(arguments, inherited);
    }

    // Waits at most a minute; a program still running then is killed.
    Result finish(pid_t pid) const
    {
        Result result;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop looks every 5 ms
        // and can enforce the deadline.
        while (::waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // The status now tells of a death by signal, so WIFEXITED is false below and
                // exit_code keeps its -1.
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        // Read only after the child has ended, when both files are complete.
        result.out = pvx_test::read_file(root + "out.txt");
        result.err = pvx_test::read_file(root + "err.txt");
        return result;
    }

    Result run(const std::vector<std::string> &arguments, const std::vector<int> &inherited = {}) const
    {
        return finish(start(arguments, inherited));
    }

    // The folder follows from XDG_DATA_HOME in the environment; a run with a leading
    // "--local-syslog" writes to the working folder instead and is not seen here.
    std::vector<std::string> log() const
    {
        return pvx_test::log_lines(root + "data/Kestrow/Rivora/log/pvxexport.log");
    }

    // Compares whole lines, so the text must include its "Info: " or "Error: " prefix.
    bool logged(const std::string &line) const
    {
        const std::vector<std::string> lines = log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The texts take the program's name as argument; the added line feed is the one that ends the
    // usage on the error output.
    static std::string usage(uint32_t key)
    {
        return pvx_test::utf8(PvxFormatMessage(key, L"pvxexport")) + "\n";
    }

    // A key without arguments picks this overload, because a plain function is preferred to the
    // template below.
    static std::string error(uint32_t key) { return "Error: " + pvx_test::utf8(PvxFormatMessage(key)); }
    template <class... Args> static std::string error(uint32_t key, const Args &...args)
    {
        return "Error: " + pvx_test::utf8(PvxFormatMessage(key, args...));
    }

    // A set of records without tiles, or a long one of many tiles.
    void write_set(int records, int tiles = 0) const
    {
        // Records lie 60000 ms apart, starting at kStartTime, and repeat one and the same tile.
        // Zero tiles keep the set small where only the number of records matters, as for progress
        // lines.
        LogSetContents contents;
        const export_test::Bytes tile = export_test::fixture_tile(1, 1);
        for (int n = 0; n < records; ++n)
            contents.records.push_back(
                LogRecord{export_test::kStartTime + n * 60000,
                          std::vector<export_test::Bytes>(static_cast<size_t>(tiles), tile)});
        export_test::write_log_set(root + "run", contents);
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::vector<std::string> environment;
};

TEST_F(PvxexportProgram, UsageAndTheLogsPlace)
{
    Result none = run({});
    EXPECT_EQ(none.exit_code, 4);
    EXPECT_EQ(none.err, usage(pvxexport_msg::mainUsage));
    EXPECT_TRUE(logged("Info: pvxexport start."));

    // Sub-commands are matched with their case: "TXT" is unknown, and so gets the main usage
    // instead of that of "txt".
    Result upper = run({"TXT"});
    EXPECT_EQ(upper.exit_code, 4);
    EXPECT_EQ(upper.err, usage(pvxexport_msg::mainUsage));
    EXPECT_TRUE(logged(error(pvxexport_msg::unknownOption, L"TXT")));
    // "csv" without input prints its own usage; "Csv" is unknown.
    Result csv = run({"csv", "-s", "d.def", "-o", "out", "-d", "20"});
    EXPECT_EQ(csv.exit_code, 4);
    EXPECT_EQ(csv.err, usage(pvxexport_msg::csvUsage));
    EXPECT_TRUE(logged(error(pvxexport_msg::noInputName)));
    EXPECT_EQ(run({"Csv"}).exit_code, 4);
    EXPECT_TRUE(logged(error(pvxexport_msg::unknownOption, L"Csv")));
    // "max2nc" and "max2csv" print their own usage texts.
    for (const auto &[command, key] :
         {std::pair{"max2nc", pvxexport_msg::max2ncUsage}, {"max2csv", pvxexport_msg::max2csvUsage}})
    {
        Result max = run({command, "-o", "out", "-d", "20", "run"});
        EXPECT_EQ(max.exit_code, 4) << command;
        EXPECT_EQ(max.err, usage(key)) << command;
    }
    EXPECT_TRUE(logged(error(pvxexport_msg::noDataSetPath)));
    // "nc" refuses a deflate level beyond 9 with its own usage.
    Result nc = run({"nc", "-s", "d.def", "-o", "out", "-d", "20", "-l", "10", "run"});
    EXPECT_EQ(nc.exit_code, 4);
    EXPECT_EQ(nc.err, usage(pvxexport_msg::ncUsage));
    EXPECT_TRUE(logged(error(pvxexport_msg::invalidCompressionLevel)));
    // None of the runs so far asked for the local log, so nothing may have appeared in the working
    // folder.
    EXPECT_FALSE(present(root + "pvxexport.log"));

    // The option alone is still a command line without a sub-command: the result is the main usage
    // and code 4, but the log is already the local one.
    Result local = run({"--local-syslog"});
    EXPECT_EQ(local.exit_code, 4);
    EXPECT_EQ(local.err, usage(pvxexport_msg::mainUsage));
    const std::vector<std::string> lines = pvx_test::log_lines(root + "pvxexport.log");
    // Compares the complete log, so an additional line fails too.
    EXPECT_EQ(lines, (std::vector<std::string>{"Info: pvxexport start.", "Info: Using local syslog.",
                                               "Info: pvxexport terminated."}));
    // Removed so that the check for its absence after the next run means something.
    ASSERT_EQ(std::remove((root + "pvxexport.log").c_str()), 0);

    // Anywhere else it is an ordinary argument: an option "txt" does not know.
    Result second = run({"txt", "--local-syslog"});
    EXPECT_EQ(second.exit_code, 4);
    // Searched for, not compared, since other text may stand before the usage on the error output.
    EXPECT_NE(second.err.find(usage(pvxexport_msg::txtUsage)), std::string::npos) << second.err;
    EXPECT_FALSE(present(root + "pvxexport.log"));

    write_set(2);
    // The output goes into a subfolder, which is made beforehand.
    ASSERT_EQ(::mkdir((root + "out").c_str(), 0700), 0);
    const Result good = run({"--local-syslog", "txt", "-o", "out/x.txt", "run"});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_EQ(good.out, "Using local syslog.\n");
    EXPECT_TRUE(present(root + "out/x.txt"));
}

TEST_F(PvxexportProgram, ConsoleProgressOnlyOnATerminal)
{
    write_set(12);
    int master = -1;
    // The child gets the pseudo-terminal as its standard input, output and error, which makes it
    // see a terminal. It calls exec_child directly, because start would redirect the output to
    // files.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0)
        exec_child({"txt", "-v", "-o", "t.txt", "run"}, {});
    std::string screen;
    // The terminal is drained before waitpid; waiting first could hang both sides once the
    // terminal's buffer is full. The loop ends when the child has closed its side and the read
    // yields nothing more.
    for (std::string part; !(part = read_some(master, 30000)).empty();)
        screen += part;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    // Position 0 means that nothing is printed before the first counter. The carriage return sends
    // the cursor back, so each counter overwrites the last.
    EXPECT_EQ(screen.find("[1/12]\r"), 0u) << screen;
    EXPECT_NE(screen.find("[12/12]\r"), std::string::npos) << screen;

    // The same command with its output in a file must print nothing, although "-v" is given.
    const Result redirected = run({"txt", "-v", "-o", "t.txt", "run"});
    EXPECT_EQ(redirected.exit_code, 0);
    EXPECT_EQ(redirected.out, "");
}

TEST_F(PvxexportProgram, ProgressLinesReachTheFrontEnd)
{
    write_set(12);
    int progress[2];
    ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
    // The value is the descriptor and the message number, both hexadecimal. The number comes back
    // in decimal at the start of each line: 8001 is 32769.
    const Result result = run({"txt", "-$", hex(progress[1]) + ":8001", "-o", "t.txt", "run"}, {progress[1]});
    ::close(progress[1]);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // One line with -1 and the total comes first, then one per record: 13 lines for 12 records.
    // They are few enough to wait in the pipe until the program has ended and the test reads them.
    std::string expected = "32769 -1 12\n";
    for (int i = 1; i <= 12; ++i)
        expected += "32769 " + std::to_string(i) + " 12\n";
    std::string lines;
    for (std::string part; !(part = read_some(progress[0], 1000)).empty();)
        lines += part;
    ::close(progress[0]);
    EXPECT_EQ(lines, expected);
}

TEST_F(PvxexportProgram, AFullProgressPipeNeverBlocks)
{
    write_set(2000);
    int progress[2];
    ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
    // Shrinks the pipe to 4096 bytes. The 2000 records make at least 2000 lines of 13 bytes, such
    // as "32769 1 2000", over 26000 bytes, and nobody reads them. A blocking write would run into
    // the limit in finish and give exit code -1.
    ASSERT_GT(::fcntl(progress[1], F_SETPIPE_SZ, 4096), 0);
    const Result result = run({"txt", "-$", hex(progress[1]) + ":8001", "-o", "t.txt", "run"}, {progress[1]});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    ::close(progress[0]);
    ::close(progress[1]);
}

TEST_F(PvxexportProgram, RefusedFrontEndValues)
{
    write_set(1);
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    const std::string me = hex(::getpid());
    const std::string closed = hex(100);
    // The closed-descriptor cases need 100 to be unused; this stops the test if it happens to be
    // open.
    ASSERT_EQ(::fcntl(100, F_GETFD), -1);
    struct Case
    {
        // An empty line stands for the general format error of the option, which the loop builds
        // from the value; the other cases carry a message with a system error text.
        std::string option, value, line;
    };
    const std::string ebadf = pvx_test::utf8(PvxErrnoText(EBADF).GetString());
    const std::string einval = pvx_test::utf8(PvxErrnoText(EINVAL).GetString());
    const std::string esrch = pvx_test::utf8(PvxErrnoText(ESRCH).GetString());
    // 7FFF and 10000 lie just below and just above the accepted message numbers, and the third
    // value has no number. For "-#" the value is process and descriptor: a malformed one gives the
    // format error, while a well-formed one that cannot be opened names the cause. That is EBADF
    // for a closed descriptor, EINVAL for a pipe in place of an event, and ESRCH for process
    // 7fffffff, shown in decimal as 2147483647.
    const std::vector<Case> cases = {
        {"-$", hex(pipe_fds[1]) + ":7FFF", ""},
        {"-$", hex(pipe_fds[1]) + ":10000", ""},
        {"-$", hex(pipe_fds[1]), ""},
        {"-$", hex(pipe_fds[0]) + ":8001", ""}, // the reading end
        {"-$", closed + ":8001", ""},
        {"-#", me, ""},
        {"-#", me + ":" + closed, error(pvxexport_msg::openAbortEventFailed, pvx_test::wide(ebadf).c_str())},
        {"-#", me + ":" + hex(pipe_fds[1]),
         error(pvxexport_msg::openAbortEventFailed, pvx_test::wide(einval).c_str())},
        {"-#", "7fffffff:" + hex(event),
         error(pvxexport_msg::openProcessFailed, L"2147483647", pvx_test::wide(esrch).c_str())},
    };
    for (const Case &c : cases)
    {
        const std::string value = c.value;
        // The child inherits the same three descriptors in each case, so only the option value
        // decides the outcome.
        const Result result =
            run({"txt", c.option, value, "-o", "t.txt", "run"}, {pipe_fds[0], pipe_fds[1], event});
        EXPECT_EQ(result.exit_code, 4) << c.option << " " << value;
        EXPECT_NE(result.err.find(usage(pvxexport_msg::txtUsage)), std::string::npos) << value;
        const std::string expected =
            !c.line.empty() ? c.line
            : c.option == "-$"
                ? error(pvxexport_msg::invalidWindowMessageFormat, pvx_test::wide(value).c_str())
                : error(pvxexport_msg::invalidAbortEventFormat, pvx_test::wide(value).c_str());
        // The last line of the log is an "Info: " line, which is why the error is looked for one
        // line before the end.
        EXPECT_EQ(log().back().substr(0, 6), "Info: ");
        const std::vector<std::string> lines = log();
        EXPECT_EQ(lines[lines.size() - 2], expected) << value;
        // The refusal must come before the output file is created.
        EXPECT_FALSE(present(root + "t.txt")) << value;
    }
    for (int fd : {pipe_fds[0], pipe_fds[1], event})
        ::close(fd);
}

TEST_F(PvxexportProgram, TheParentsEventStopsALongExport)
{
    write_set(300, 10);
    int progress[2];
    ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    const pid_t pid = start({"txt", "-$", hex(progress[1]) + ":8001", "-#",
                             hex(::getpid()) + ":" + hex(event), "-o", "t.txt", "run"},
                            {progress[1], event});
    ::close(progress[1]);
    std::string lines;
    // Waits for the report of record 2 of 300, which proves that the export is under way with most
    // of it still to come. Parts are collected because a read can end in the middle of a line. The
    // parent closed its writing end above, so a child that dies early ends the stream and fails
    // the assertion.
    while (lines.find("32769 2 300\n") == std::string::npos)
    {
        const std::string part = read_some(progress[0], 30000);
        ASSERT_FALSE(part.empty()) << lines;
        lines += part;
    }
    // An eventfd takes exactly eight bytes, which are added to its counter. The child inherited
    // the same event, so its copy becomes readable. The test reads no more progress from here on,
    // which must not stall the program.
    const uint64_t one = 1;
    ASSERT_EQ(::write(event, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    const Result result = finish(pid);
    EXPECT_EQ(result.exit_code, 3) << result.err;
    // What was written stays, and the export stopped long before its end.
    const std::string text = pvx_test::read_file(root + "t.txt");
    // rfind with position 0 tests for the beginning of the text only.
    EXPECT_EQ(text.rfind("-0,30,0,0,139,45,0,0,30,30,10,10,60,", 0), 0u);
    // The limit is 24,000,000 bytes: 300 records of 10 tiles at 8000 bytes each.
    EXPECT_LT(text.size(), 300u * 10 * 8000);
    ::close(progress[0]);
    ::close(event);
}

TEST_F(PvxexportProgram, ANormalEndLeavesTheParentsEventSignalled)
{
    write_set(3);
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(event, 0);
    const Result result =
        run({"txt", "-#", hex(::getpid()) + ":" + hex(event), "-o", "t.txt", "run"}, {event});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Nothing in the test writes to the event, so a readable one was signalled by the program. The
    // timeout of 0 suffices because the program has already ended.
    pollfd p{event, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    ::close(event);
}

TEST_F(PvxexportProgram, InterruptStopsAnExportWithItsOutputClosed)
{
    write_set(300, 10);
    const pid_t pid = start({"txt", "-o", "t.txt", "run"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The signal is sent once the output file holds bytes, so that it meets a running export and
    // not the start of the program. After 30 seconds the test goes on regardless and the checks
    // below decide.
    while (size_of(root + "t.txt") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const Result result = finish(pid);
    EXPECT_EQ(result.exit_code, 3) << result.err;
    const std::string text = pvx_test::read_file(root + "t.txt");
    // Guards the subtraction below, which would wrap around for a shorter text.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the output ends with a whole line";
    EXPECT_LT(text.size(), 300u * 10 * 8000);
}
// The MCC sub-commands print their usage texts; "mcc2mcc" has none of its own and prints
// "mcc2ncUsage".
TEST_F(PvxexportProgram, MccSubCommandsPrintTheirUsage)
{
    struct Case
    {
        const char *command;
        uint32_t usage;
    };
    for (const Case &c : {Case{"mcc2mcc", pvxexport_msg::mcc2ncUsage}, Case{"mcc2nc", pvxexport_msg::mcc2ncUsage},
                          Case{"mcc2csv", pvxexport_msg::mcc2csvUsage}, Case{"mcc", pvxexport_msg::mccUsage}})
    {
        // "-Q" is an option that these sub-commands do not know, so parsing fails before the
        // folder matters.
        const Result bad = run({c.command, "-Q", "folder"});
        EXPECT_EQ(bad.exit_code, 4) << c.command;
        // The option parser's own complaint comes first.
        const std::string text = usage(c.usage);
        // The usage is compared with the end of the output, and the size check keeps the unsigned
        // subtraction from wrapping.
        ASSERT_GE(bad.err.size(), text.size()) << c.command;
        EXPECT_EQ(bad.err.substr(bad.err.size() - text.size()), text) << c.command;
    }
    // Without a location folder the reader refuses before anything is read.
    const Result noLocation = run({"mcc2mcc", "-o", "out", "folder"});
    EXPECT_EQ(noLocation.exit_code, 4);
    EXPECT_TRUE(logged(error(pvxexport_msg::noLocationFolder)));
}
} // namespace
} // namespace program_tests
