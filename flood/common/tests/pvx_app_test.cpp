// The application frame: the exit code, the entry's order and its out-of-memory path, the message
// box that becomes a log line, and the quiet lines of the program log.
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/pvx_app.h>

#include <orva/frame.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <thread>
#include <vector>

using pvx_test::log_lines;

namespace
{
// The numbers are the ids the tests use, 0 for the out-of-memory text and 1 for the greeting. The
// names must match the string ids in the XML that SetUp writes, and a null name ends the array.
constinit const ORVA::resource_id_name_pair kStrings[] = {{0, L"outOfMemory"}, {1, L"hello"}, {0, nullptr}};
constinit const ORVA::resource_initialize_data kTable = {kStrings, 3, 2, nullptr, 0, nullptr, 0};
CPvxMessageTable g_messages(L"pvxcommon_test.res.xml", kTable);

// An application whose steps are supplied by the test. Without an init function the frame's own
// initialization runs; without a run function Run just succeeds.
class TestApp : public CPvxApp
{
public:
    bool InitInstance() override { return init ? init() : CPvxApp::InitInstance(); }
    bool Run(int, const wchar_t *const *) override
    {
        // Set before the call, so a run function that throws still counts as having run.
        ran = true;
        if (run)
            run();
        return true;
    }
    uint32_t OutOfMemoryMessageId() const override { return 0; }

    std::function<bool()> init; // empty: the frame's own
    std::function<void()> run;
    bool ran = false;
};

// Gives each test its own message file and log folder, so the log holds only the lines of that
// test and can be compared as a whole.
class PvxFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        pvx_test::write_file(scratch.path() + "/pvxcommon_test.res.xml",
                             "<?xml version=\"1.0\"?><resources><strings>"
                             "<string id=\"outOfMemory\">No memory left.</string>"
                             "<string id=\"hello\">Hello {0} and {1}.</string></strings></resources>");
        const ORVA::pathname folder(pvx_test::wide(scratch.path() + "/").c_str());
        ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
        // The table is a global shared by all tests of this fixture, so what an earlier test
        // loaded is cleared before the file in the new folder is read.
        g_messages.cleanup();
        ORVA::xml::LoadErrorInfo info;
        ASSERT_TRUE(g_messages.initialize(&info)) << pvx_test::utf8(info.getMessage());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(folder, 0, L"frame", L".log"));
    }

    std::vector<std::string> lines() const { return log_lines(scratch.path() + "/frame.log"); }

    platform_test::scratch_folder scratch;
};

TEST_F(PvxFrame, FirstExitCodeWins)
{
    TestApp app;
    EXPECT_EQ(app.GetExitCode(), 0);
    app.SetExitCode(8);
    app.SetExitCode(9);
    // The second code is dropped: 8 stays although 9 was set later.
    EXPECT_EQ(app.GetExitCode(), 8);
}

TEST_F(PvxFrame, KernelMessageBoxBecomesOneErrorLine)
{
    TestApp app;
    // No one can answer a box here, so the call returns -1. The line feed in the text becomes ";
    // ", which keeps the message on a single log line.
    EXPECT_EQ(ORVA::ORVAMessageBox(L"a\nb", 0), -1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Error: a; b"}));
}

TEST_F(PvxFrame, FailedPathConfigurationSkipsRunAndStillLogsTheEnd)
{
    // The test program's folder has no language folder beside it, so the kernel's texts cannot
    // be read and the configuration fails.
    TestApp app;
    // The init function is left empty, so PvxRunApp goes through the frame's own InitInstance, the
    // step that fails here.
    const wchar_t *argv[] = {L"prog", L"--version", nullptr};
    EXPECT_EQ(PvxRunApp(2, argv), 2);
    EXPECT_FALSE(app.ran);
    const std::vector<std::string> logged = lines();
    // At least two lines are required so that the first and the last, checked below, are different
    // ones.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged.front().rfind("Error: ", 0), 0u) << logged.front();
    EXPECT_EQ(logged.back(), "Info: " + pvx_test::utf8(app.ProgramName()) + " terminated.");
}

TEST_F(PvxFrame, OutOfMemoryInRunGivesExitCodeOneAndItsMessage)
{
    TestApp app;
    // Replaces the frame's initialization, which would fail in the test program's folder before
    // Run was reached.
    app.init = [] { return true; };
    app.run = [] { throw std::bad_alloc(); };
    EXPECT_EQ(PvxRunApp(1, nullptr), 1);
    // The comparison covers the whole log: after running out of memory the message is the only
    // line, and no "terminated." line follows it.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Error: No memory left."}));

    // The kernel strings' own exhaustion is the same failure; an earlier code stays.
    TestApp second;
    second.init = [] { return true; };
    second.run = [&second]
    {
        // Set before the throw, so the code 1 for running out of memory comes second and is
        // dropped by the rule that the first code wins.
        second.SetExitCode(7);
        throw ORVA::CAtlException(platform::E_OUTOFMEMORY);
    };
    EXPECT_EQ(PvxRunApp(1, nullptr), 7);
}

TEST_F(PvxFrame, EntryRunsEachStepOnceAndEndsWithTheEndLine)
{
    TestApp app;
    std::vector<std::string> order;
    app.init = [&] { order.push_back("init"); return true; };
    app.run = [&] { order.push_back("run"); };
    EXPECT_EQ(PvxRunApp(1, nullptr), 0);
    // Comparing the whole list checks the order and also that neither step is called twice.
    EXPECT_EQ(order, (std::vector<std::string>{"init", "run"}));
    EXPECT_EQ(lines().back(), "Info: " + pvx_test::utf8(app.ProgramName()) + " terminated.");
}

TEST_F(PvxFrame, MessagesAreFormattedFromTheProgramTable)
{
    EXPECT_EQ(pvx_test::utf8(PvxFormatMessage(1, L"x", L"y")), "Hello x and y.");
    PvxLogMessage(ORVA::syslog_warning, 1, L"p", L"q");
    // The priority supplies the "Warning: " prefix. A single line also shows that
    // PvxFormatMessage, called before, wrote nothing to the log.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Warning: Hello p and q."}));
}

TEST_F(PvxFrame, QuietLinesReachTheFileButNotTheConsoleEvenFromManyThreads)
{
    ::testing::internal::CaptureStdout();
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kLines; ++i)
                {
                    // Threads 0 and 2 write quiet lines, 1 and 3 loud ones, so both kinds compete
                    // for the same log file.
                    if (t % 2 == 0)
                        PvxSysLogQuiet(ORVA::syslog_info, L"quiet %d %d\n", t, i);
                    else
                        PvxSysLog(ORVA::syslog_info, "loud %d %d\n", t, i);
                }
            });
    // All threads must have ended before the captured output is fetched, or late lines would be
    // missing from the counts.
    for (std::thread &thread : threads)
        thread.join();
    const std::string echoed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(echoed.find("quiet"), std::string::npos);
    size_t loud = 0;
    for (size_t at = echoed.find("loud "); at != std::string::npos; at = echoed.find("loud ", at + 1))
        ++loud;
    // Two loud threads with 50 lines each make 100 echoes on the console.
    EXPECT_EQ(loud, size_t(kThreads / 2 * kLines));
    // The file receives both kinds, 4 * 50 = 200 lines; a lost line or one run into another would
    // change the count.
    EXPECT_EQ(lines().size(), size_t(kThreads * kLines));
}
} // namespace
