/*
 * Exercises ORVA::syslog by writing through it and reading the files back as bytes, since the text
 * of a line and the presence of a file are both under test. The fixture gives each test its own
 * scratch folder; lines_of splits a file into lines, which are matched against kLine or compared
 * from offset 24, just past the time. Dated tests install injected_now first and then move the
 * clock with set_now. The KernelLog tests run copies of a separate program instead, because the
 * kernel's own log takes its name and folder from the running program.
 */
#include <orva_test_paths.h>
#include "files_test_util.h"
#include "scratch_folder.h"

#include <orva/frame.h>
#include <orva/syslog.h>
#include <orva/systime.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

extern char **environ;

using namespace files_test;
using ORVA::pathname;
using ORVA::syslog;

namespace
{
// The date, a blank and the time take 23 characters and another blank follows, so the rest starts
// at offset 24, the number used with substr below. The eight hex digits are the optional thread
// id. The empty last alternative is for the plain priority, whose line goes straight on with a
// colon. The dot matches no carriage return, so a line passes only with exactly one, at its very
// end.
const std::regex kLine(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} ([0-9a-f]{8} )?)"
                       R"((Alert|Critical|Error|Warning|Notice|Info|Debug|Debug2|Debug3|): .*\r$)");

// Splits at line feeds and leaves the carriage return on each line for the callers to check. Text
// after the last line feed is not returned but fails the expectation: "a\r\nb" gives one line and
// ends with start 3 against size 4. An empty text gives no lines and passes.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    EXPECT_EQ(start, text.size()) << "the last line must end";
    return lines;
}

// The injected clock of the dated tests: a local standard time, as the file-time count.
uint64_t g_now = 0;
uint64_t injected_now()
{
    return g_now;
}
void set_now(int year, int month, int day, int hour, int minute, int second, int ms)
{
    // Both values are milliseconds, and the subtraction moves the origin to file time zero. A
    // millisecond holds 10000 units of 100 ns, so one second past that origin gives 10,000,000. A
    // date before it would wrap in the unsigned cast.
    const int64_t t = ORVA::systime(year, month, day, hour, minute, second, ms).value();
    const int64_t file_time_zero = ORVA::systime(platform::FILETIME{0, 0}).value();
    g_now = static_cast<uint64_t>(t - file_time_zero) * 10000u;
}

class SysLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        folder = pathname(wide(scratch.path() + "/logs").c_str());
    }
    void TearDown() override { platform::set_file_time_source(nullptr); }
    std::string file(const std::string &name) const { return scratch.path() + "/logs/" + name; }

    platform_test::scratch_folder scratch;
    pathname folder;
};

TEST_F(SysLog, LinesCarryTimeNameAndCrLf)
{
    syslog log(folder, syslog::option_quiet, L"t", L".log");
    ASSERT_TRUE(log);
    ASSERT_TRUE(log.set_priority(ORVA::syslog_debug3));
    const char *names[] = {"Alert", "Critical", "Error", "Warning", "Notice", "Info", "", "Debug", "Debug2", "Debug3"};
    for (int p = 0; p <= 9; ++p)
        log.format(static_cast<ORVA::syslog_priority>(p), L"message %d\n", p);
    log.format(L"default\n");
    log.debug("narrow %s\n", "text");
    const auto lines = lines_of(read_file(file("t.log")));
    ASSERT_EQ(lines.size(), 12u);
    for (int p = 0; p <= 9; ++p)
    {
        EXPECT_TRUE(std::regex_match(lines[p], kLine)) << lines[p];
        // The blank before the name and the colon after it make the match exact: "Debug" is not
        // found in a "Debug2" line. For plain, number 6, the text looked for is " : message 6".
        EXPECT_NE(lines[p].find(std::string(" ") + names[p] + ": message " + std::to_string(p) + "\r"), std::string::npos)
            << lines[p];
    }
    EXPECT_NE(lines[10].find(" Info: default\r"), std::string::npos);
    EXPECT_NE(lines[11].find(" Debug: narrow text\r"), std::string::npos);
}

TEST_F(SysLog, DefaultsAndThreshold)
{
    syslog log(folder, syslog::option_quiet, L"t", L".log");
    // A message passes when its number is not above the threshold: plain, 6, is written and debug,
    // 7, is dropped.
    EXPECT_EQ(log.get_priority(), ORVA::syslog_plain);
    EXPECT_EQ(log.get_default_priority(), ORVA::syslog_info);
    log.format(ORVA::syslog_debug, L"dropped\n");
    log.format(ORVA::syslog_plain, L"plain\n");
    EXPECT_FALSE(log.set_priority(static_cast<ORVA::syslog_priority>(10)));
    EXPECT_FALSE(log.set_default_priority(static_cast<ORVA::syslog_priority>(-1)));
    EXPECT_EQ(log.get_priority(), ORVA::syslog_plain);
    log.set_disable_output(true);
    log.alert(L"disabled\n");
    const auto lines = lines_of(read_file(file("t.log")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], kLine));
    EXPECT_EQ(lines[0].substr(24), ": plain\r");
}

TEST_F(SysLog, EchoWithoutFileAndQuietMode)
{
    syslog log;
    EXPECT_FALSE(log);
    ::testing::internal::CaptureStdout();
    log.info(L"echo %s\n", L"\u00e9t\u00e9");
    log.set_quiet_mode(true);
    log.info(L"silent\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "echo \xc3\xa9t\xc3\xa9\n");
    EXPECT_TRUE(log.get_quiet_mode());
}

TEST_F(SysLog, ChoosingTheFile)
{
    syslog log;
    // Fails for want of a name: the pointer is null and option_program_name is not given. The next
    // call has a name but an empty folder. Neither leaves the log with a file.
    EXPECT_FALSE(log.init_path(folder, 0, nullptr, L".log"));
    EXPECT_FALSE(log.init_path(pathname(), 0, L"x", L".log"));
    EXPECT_FALSE(log);
    ASSERT_TRUE(log.init_path(folder, syslog::option_program_name | syslog::option_quiet, nullptr, L".log"));
    log.info(L"named\n");
    EXPECT_TRUE(present(file("kernel_syslog_test.log")));

    // Options only add flags: the quiet mode of the first call stays.
    ASSERT_TRUE(log.init_path(folder, syslog::option_thread_id, L"second", L".log"));
    EXPECT_TRUE(log.get_quiet_mode());
    EXPECT_TRUE(log.get_output_thread_id());
    log.info(L"with thread\n");
    const auto lines = lines_of(read_file(file("second.log")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(^.{24}[0-9a-f]{8} Info: with thread\r$)"))) << lines[0];
}

TEST_F(SysLog, OldFileDeletedUnlessKept)
{
    ::mkdir((scratch.path() + "/logs").c_str(), 0777);
    write_file(file("run.log"), "previous\r\n");
    syslog keep(folder, syslog::option_quiet | syslog::option_keep, L"run", L".log");
    EXPECT_EQ(read_file(file("run.log")), "previous\r\n");

    syslog fresh(folder, syslog::option_quiet | syslog::option_report, L"run", L".log");
    const auto lines = lines_of(read_file(file("run.log")));
    // A single line shows that the old text is gone. It is the Info report of the removal, asked
    // for by option_report and written to the new file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Info: "), std::string::npos);
    EXPECT_NE(lines[0].find("run.log removed\r"), std::string::npos);
}

TEST_F(SysLog, LinesShowLinuxSeparatorsAndFileOnlyLinesAreNeverEchoed)
{
    // Standard output goes to a file for the log's life, so the echo can be read back.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    const std::string echo = scratch.path() + "/echo.txt";
    const int target = ::open(echo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(target, 0);
    ASSERT_EQ(::dup2(target, STDOUT_FILENO), STDOUT_FILENO);
    ::close(target);
    {
        syslog log(folder, 0, L"shown", L".log");
        log.info(L"Load %s.\n", L"\\srv\\flood\\valley.xml");
        log.file_only(ORVA::syslog_warning, L"notice %s\n", L"a\\b");
    }
    // The echo may still sit in the stdio buffer. Without a flush before dup2 it would reach the
    // real standard output and leave echo.txt short.
    std::fflush(stdout);
    ASSERT_EQ(::dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
    ::close(saved);

    EXPECT_EQ(read_file(echo), "Load /srv/flood/valley.xml.\n");
    const auto lines = lines_of(read_file(file("shown.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(24), "Info: Load /srv/flood/valley.xml.\r");
    EXPECT_EQ(lines[1].substr(24), "Warning: notice a/b\r");
}

TEST_F(SysLog, TextArrivesAsUtf8)
{
    // Decides how the narrow message below is decoded. CP932 takes two bytes for each of these
    // characters and UTF-8 three, yet both lines must end up with the same nine bytes.
    ASSERT_TRUE(ORVA::set_ansi_code_page(932));
    syslog log(folder, syslog::option_quiet, L"u", L".log");
    log.info(L"%s\n", L"\u65e5\u672c\u8a9e");
    // CP932 bytes of the same three characters, through a narrow format.
    log.info("%s\n", "\x93\xfa\x96\x7b\x8c\xea");
    const auto lines = lines_of(read_file(file("u.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(24), "Info: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r");
    EXPECT_EQ(lines[1].substr(24), "Info: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r");
}

TEST_F(SysLog, ThreadsNeverMixLines)
{
    syslog log(folder, syslog::option_quiet | syslog::option_thread_id, L"mt", L".log");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 50; ++i)
                log.info(L"thread %d line %d of a longer message\n", t, i);
        });
    for (auto &thread : threads)
        thread.join();
    // Read after the joins, when no thread is writing any more. Four threads of 50 messages give
    // 200 lines; a torn or merged line would change the count or fail the pattern.
    const auto lines = lines_of(read_file(file("mt.log")));
    ASSERT_EQ(lines.size(), 200u);
    for (const auto &line : lines)
        ASSERT_TRUE(std::regex_match(line, kLine)) << line;
}

TEST_F(SysLog, HexDump)
{
    syslog log(folder, syslog::option_quiet, L"d", L".log");
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    log.dump(bytes, 3, L"bytes");
    log.dump(bytes, 1, nullptr);
    const auto lines = lines_of(read_file(file("d.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(24), "Info: bytes: 00AB7F\r");
    EXPECT_EQ(lines[1].substr(24), "Info: 00\r");
}

TEST_F(SysLog, DatedNamesAndTheirEscapes)
{
    // The clock has to be in place before the log is opened, because the date in the file's name
    // comes from it.
    platform::set_file_time_source(injected_now);
    set_now(2024, 7, 18, 15, 0, 0, 0);
    syslog log(folder, syslog::option_dated | syslog::option_quiet, L"calc", L".log");
    log.info(L"dated\n");
    EXPECT_TRUE(present(file("calc20240718.log")));

    syslog percent(folder, syslog::option_dated | syslog::option_quiet, L"c%d", L"%y.log");
    percent.info(L"literal\n");
    EXPECT_TRUE(present(file("c%d20240718%y.log")));
    EXPECT_TRUE(percent.purge(0));

    syslog undated(folder, syslog::option_quiet, L"plain", L".log");
    EXPECT_FALSE(undated.purge(7));
}

TEST_F(SysLog, PurgesOnceADayOnlyItsOwnFiles)
{
    platform::set_file_time_source(injected_now);
    ::mkdir((scratch.path() + "/logs").c_str(), 0777);
    for (const char *name : {"calc20240711.log", "calc20240712.log", "ca*20240701.log", "cab20240701.log",
                             "calc20240701.txt"})
        write_file(file(name), "x\r\n");
    set_now(2024, 7, 18, 15, 0, 0, 0);
    syslog log(folder, syslog::option_dated | syslog::option_keep | syslog::option_quiet, L"calc", L".log");
    // With the clock at 15:00 on the 18th, the limit is 15:00 on the 11th. The file of the 11th
    // counts from its midnight and is older; that of the 12th is not.
    log.set_purge_days(7);
    log.info(L"first\n");
    EXPECT_FALSE(present(file("calc20240711.log")));
    EXPECT_TRUE(present(file("calc20240712.log")));
    EXPECT_TRUE(present(file("calc20240701.txt")));
    // The purge's own line and the message went to the day's file.
    const auto lines = lines_of(read_file(file("calc20240718.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("calc20240711.log removed\r"), std::string::npos);

    // The next purge comes a full day after the start of the day of the last one.
    write_file(file("calc20240711.log"), "again\r\n");
    set_now(2024, 7, 18, 23, 59, 59, 999);
    log.info(L"same day\n");
    EXPECT_TRUE(present(file("calc20240711.log")));
    // A full day after midnight of the 18th. The limit is now exactly midnight of the 12th, and a
    // file dated at the limit stays, so the 11th goes and the 12th remains.
    set_now(2024, 7, 19, 0, 0, 0, 0);
    log.info(L"next day\n");
    EXPECT_FALSE(present(file("calc20240711.log")));
    EXPECT_TRUE(present(file("calc20240712.log")));
    EXPECT_TRUE(present(file("calc20240719.log")));

    // A '*' in the name is part of the name: the purge leaves other files alone.
    syslog star(folder, syslog::option_dated | syslog::option_quiet, L"ca*", L".log");
    // Read as a wildcard, "ca*" would match cab20240701.log too, and that file would be lost.
    EXPECT_TRUE(star.purge(7));
    EXPECT_FALSE(present(file("ca*20240701.log")));
    EXPECT_TRUE(present(file("cab20240701.log")));
}

// The kernel's own instance, seen from a program of its own: the file, its line, and the previous
// run's file kept at load.
int run(const std::string &program, const char *argument, std::string &output)
{
    const std::string out_file = program + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    if (argument)
        argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);
    // The copies lie outside the build tree, where their relative library path finds nothing.
    ::setenv("LD_LIBRARY_PATH", orva_test::build_path("ORVA_LIB_DIR").c_str(), 1);
    pid_t pid = 0;
    // Reports failure through its return value, not errno. The environ handed on includes the
    // LD_LIBRARY_PATH set above, so setenv has to come first.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    output = read_file(out_file);
    // Exit codes lie between 0 and 255, so -1 is free to mean a failed start or an end by a
    // signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The log file is named after the program and the marker is looked for beside it, so each test
// runs a copy under its own name in its own folder. write_file carries over the bytes; chmod then
// makes the copy executable.
std::string copy_program(const std::string &folder, const std::string &name)
{
    const std::string target = folder + "/" + name;
    write_file(target, read_file(orva_test::build_path("ORVA_LOG_PROGRAM")));
    ::chmod(target.c_str(), 0755);
    return target;
}

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

TEST(KernelLog, WritesTheProgramsFileAndKeepsThePreviousOne)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(env("XDG_DATA_HOME").empty()) << "CTest sets the per-user folders";
    const std::string program = copy_program(scratch.path(), "plain_log_program");
    const std::string log_folder = env("XDG_DATA_HOME") + "/Kestrow/Rivora/log";
    ASSERT_EQ(std::system(("mkdir -p '" + log_folder + "'").c_str()), 0);
    write_file(log_folder + "/plain_log_program.log", "previous run\r\n");

    std::string output;
    ASSERT_EQ(run(program, nullptr, output), 0);
    EXPECT_EQ(output, "compat=0 fragment=Kestrow\\Rivora\\ csidl=28\nbefore=0\n"
                      "kernel log \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n");
    const auto lines = lines_of(read_file(log_folder + "/plain_log_program.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "previous run\r");
    EXPECT_TRUE(std::regex_match(lines[1], kLine)) << lines[1];
    EXPECT_EQ(lines[1].substr(24), "Info: kernel log \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r");
}

TEST(KernelLog, MarkerBesideTheProgramPicksTheRoamingFolder)
{
    platform_test::scratch_folder scratch;
    const std::string program = copy_program(scratch.path(), "compat_log_program");
    write_file(scratch.path() + "/appcompat.path", "");
    std::string output;
    ASSERT_EQ(run(program, nullptr, output), 0);
    // Cut at the log line, which leaves the program's two report lines. With the marker, the
    // fragment and the csidl number change, and the log goes under XDG_CONFIG_HOME.
    EXPECT_EQ(output.substr(0, output.find("kernel")), "compat=1 fragment=KTW\\Rivora\\ csidl=26\nbefore=1\n");
    EXPECT_TRUE(present(env("XDG_CONFIG_HOME") + "/KTW/Rivora/log/compat_log_program.log"));
}

TEST(KernelLog, AnswerHoldsWhenTheMarkerAppearsLater)
{
    platform_test::scratch_folder scratch;
    const std::string program = copy_program(scratch.path(), "late_log_program");
    std::string output;
    ASSERT_EQ(run(program, "late", output), 0);
    // The program creates the marker during this run, since the folder was new, and still reports
    // the answer that holds without one.
    EXPECT_TRUE(present(scratch.path() + "/appcompat.path"));
    EXPECT_EQ(output.substr(0, output.find("kernel")), "compat=0 fragment=Kestrow\\Rivora\\ csidl=28\nbefore=0\n");
}
} // namespace
