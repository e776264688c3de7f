// pvxsolve's run driver in the test process: the command line in its two passes, the settings
// file under the options, the application log and the dataset. Each case runs Run on a new
// application object and reads the settings it ended with; every run that passes the command
// line stops at the dataset or at the project, which these cases never provide.
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/pvxsolve_app.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using pvx_test::message;
using pvx_test::utf8;
using pvx_test::wide;
namespace msg = pvxsolve_msg;

namespace
{
struct Case
{
    const char *name;
    // After the program name; "@" stands for the scratch folder, "#" for it with '\' separators
    // (as the settings keep paths after validation).
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> echoed;   // parts of the log's console echo, in order
    std::vector<std::string> stderred; // parts of standard error, in order
    std::function<void(const CPvxsolveApp &)> check;
};

class PvxsolveCommandLine : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pvx_test::load_messages("ENG"); }

    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::string backslashed() const
    {
        std::string path = scratch.path();
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    std::string expand(const std::string &arg) const
    {
        std::string text = arg;
        for (const auto &[mark, path] : {std::pair{'@', scratch.path()}, std::pair{'#', backslashed()}})
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
                text.replace(at, 1, path);
        return text;
    }

    // Options that pass validation, a dataset that does not load, then the extra arguments and
    // the project file.
    static std::vector<std::string> accepted(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"-L", "@/logs", "-d", "@/none.def", "-t", "60", "-o", "run"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("p.xml");
        return args;
    }

    static void expect_in_order(const std::string &text, const std::vector<std::string> &parts, const char *name)
    {
        size_t at = 0;
        for (const std::string &part : parts)
        {
            // Lines show their paths as the system writes them.
            const size_t found = text.find(pvx_test::shown(part), at);
            EXPECT_NE(found, std::string::npos) << name << ": \"" << part << "\" in:\n" << text;
            if (found != std::string::npos)
                at = found + part.size();
        }
    }

    void run(const Case &c)
    {
        std::vector<std::wstring> texts{L"pvxsolve"};
        for (const std::string &arg : c.args)
            texts.push_back(wide(expand(arg)));
        std::vector<const wchar_t *> argv;
        for (const std::wstring &text : texts)
            argv.push_back(text.c_str());
        argv.push_back(nullptr);

        CPvxsolveApp app;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool result = app.Run(static_cast<int>(texts.size()), argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(app.GetExitCode(), c.exit_code) << c.name << "\n" << out << err;
        expect_in_order(out, c.echoed, c.name);
        expect_in_order(err, c.stderred, c.name);
        if (c.check)
            c.check(app);
        PvxSetSysLog(nullptr);
    }

    // The usage names the executable, here the test program.
    static std::string usage() { return message(msg::usage, CPvxsolveApp().ProgramName().c_str()) + "\n"; }

    platform_test::scratch_folder scratch;
};

TEST_F(PvxsolveCommandLine, OptionsAndArguments)
{
    const std::string err = "Error: ";
    const std::string usage_text = usage();
    const Case cases[] = {
        {"two projects", {"-t", "5", "a.xml", "b.xml"}, 4, {message(msg::tooManyArguments)}, {usage_text}, {}},
        {"option after the project", {"a.xml", "-t", "5"}, 4, {message(msg::tooManyArguments)}, {usage_text}, {}},
        {"unknown option", {"--bogus", "a.xml"}, 4, {}, {"bogus", usage_text}, {}},
        {"missing value", {"-t"}, 4, {}, {"-- t", usage_text}, {}},
        {"help", {"-t", "5", "--help"}, 4, {}, {usage_text}, {}},
        {"version", {"-v"}, 4, {}, {}, {}},
        {"calc time not whole", {"-t", "5x"}, 4, {message(msg::invalidCalcTime, L"5x")}, {usage_text}, {}},
        {"log interval", {"--log-interval=ten"}, 4, {message(msg::invalidLogInterval, L"ten")}, {usage_text}, {}},
        {"timestep 0.3", accepted({"--timestep=0.3"}), 7, {}, {},
         [](const CPvxsolveApp &a) { EXPECT_EQ(a.Settings().timestep, 0.25f); }},
        {"timestep 0.75", accepted({"--timestep", "0.75"}), 7, {}, {},
         [](const CPvxsolveApp &a) { EXPECT_EQ(a.Settings().timestep, 1.0f); }},
        {"timestep 0.375", accepted({"--timestep=0.375"}), 7, {}, {},
         [](const CPvxsolveApp &a) { EXPECT_EQ(a.Settings().timestep, 0.5f); }},
        {"timestep 2", {"--timestep=2"}, 4, {message(msg::invalidTimestep, L"2")}, {usage_text}, {}},
        {"timestep 0", {"--timestep=0"}, 4, {message(msg::invalidTimestep, L"0")}, {usage_text}, {}},
        {"timestep 1e-6", {"--timestep=1e-6"}, 4, {message(msg::invalidTimestep, L"1e-6")}, {usage_text}, {}},
        {"nerim hours 0", {"--nerim-hours=0"}, 4, {message(msg::invalidNerimHours, L"0")}, {usage_text}, {}},
        {"date alone", {"--reference-time", "2020/01/02"}, 4, {message(msg::invalidReferenceTime, L"2020/01/02")},
         {usage_text}, {}},
        {"date and minutes", accepted({"--reference-time", "2020/01/02 03:04"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         { EXPECT_EQ(a.Settings().referenceTime.value(), ORVA::systime(2020, 1, 2, 3, 4, 0, 0).value()); }},
        {"date and seconds", accepted({"--reference-time=2020-01-02 03:04:05"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         { EXPECT_EQ(a.Settings().referenceTime.value(), ORVA::systime(2020, 1, 2, 3, 4, 5, 0).value()); }},
        {"compact date", accepted({"--reference-time=202001020304"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         { EXPECT_EQ(a.Settings().referenceTime.value(), ORVA::systime(2020, 1, 2, 3, 4, 0, 0).value()); }},
        {"handles in hexadecimal",
         accepted({"--abort-event-handle=1A4", "--resume-event-handle", "ff", "--drawing-event-handle=10",
                    "--parent-process-id=420", "--no-buffering", "--invoke-debugger"}),
         7, {}, {},
         [](const CPvxsolveApp &a)
         {
             EXPECT_EQ(a.AbortEvent(), 0x1A4u);
             EXPECT_EQ(a.ResumeEvent(), 0xFFu);
             EXPECT_EQ(a.DrawingEvent(), 0x10u);
             EXPECT_EQ(a.ParentProcessId(), 420u);
             EXPECT_TRUE(a.NoBuffering());
         }},
        {"process id in decimal", {"--parent-process-id=1A4"}, 4, {}, {"Invalid process id: 1A4\n"}, {}},
        {"abort handle", {"--abort-event-handle=xyz"}, 4, {}, {"Invalid abort event: xyz\n"}, {}},
        {"unique prefix", {"-L", "@/logs", "-d", "@/none.def", "--calc-t=90", "-o", "run", "p.xml"}, 7, {}, {},
         [](const CPvxsolveApp &a) { EXPECT_EQ(a.Settings().calcTime, 90u); }},
        {"both resolutions", accepted({"-r", "10"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         {
             EXPECT_EQ(a.Settings().terrainResolX, 10.0f);
             EXPECT_EQ(a.Settings().terrainResolY, 10.0f);
         }},
        {"x resolution", accepted({"--terrain-resolution-x=10"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         {
             EXPECT_EQ(a.Settings().terrainResolX, 10.0f);
             EXPECT_EQ(a.Settings().terrainResolY, 50.0f);
         }},
        {"paths and texts",
         accepted({"--data-folder=df", "--save-project=/o/p.xml", "--geojson", "b.json", "-l", "day", "-I", "30",
                   "-m", "10", "--calc-limit-minutes=5", "--forecast-hours=2", "--nerim-hours=3"}),
         7, {}, {},
         [](const CPvxsolveApp &a)
         {
             const CPvxCalcSettings &s = a.Settings();
             EXPECT_EQ(utf8(s.dataFolder), "df\\");
             EXPECT_EQ(utf8(s.outputFileName), "\\o\\p.xml");
             EXPECT_EQ(utf8(s.geojson), "b.json");
             EXPECT_EQ(utf8(s.appLogPrefix), "day");
             EXPECT_EQ(s.logInterval, 30);
             EXPECT_EQ(s.meshSize, 10.0f);
             EXPECT_EQ(s.calcLimitMinutes, 5);
             EXPECT_EQ(s.forecastHours, 2u);
             EXPECT_EQ(s.nHours, 3u);
         }},
        {"invalid settings", accepted({"-m", "20"}), 6, {message(msg::invalidMeshSize, L"20")}, {}, {}},
        {"dataset that does not load", accepted({}), 7, {"Load #\\none.def.", message(msg::loadDatasetFailed, L"#\\none.def")}, {},
         [](const CPvxsolveApp &a) { EXPECT_FALSE(a.Dataset()); }},
    };
    for (const Case &c : cases)
    {
        Case expanded = c;
        for (std::string &part : expanded.echoed)
            part = expand(part);
        run(expanded);
    }
}

TEST(PvxsolveOptionTable, ShortAndLongFormsComeFromTheOneTable)
{
    EXPECT_EQ(utf8(CPvxsolveApp::ShortOptions()), "c:d:vhl:L:o:O:I:t:m:r:");
    std::vector<std::string> names;
    int32_t next_long_only = 256;
    for (const ORVA::CGetOptions::Option *option = CPvxsolveApp::LongOptions(); option->name != nullptr; ++option)
    {
        names.push_back(utf8(option->name));
        EXPECT_EQ(option->flag, nullptr);
        if (option->value >= 256)
        {
            EXPECT_EQ(option->value, next_long_only++) << names.back();
        }
    }
    EXPECT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "config-file");
    EXPECT_EQ(names.back(), "local-syslog");
    EXPECT_EQ(next_long_only, 279);
}

TEST_F(PvxsolveCommandLine, VersionPrintsTheBuildOnStandardOutput)
{
    CPvxsolveApp app;
    const wchar_t *argv[] = {L"pvxsolve", L"--version", nullptr};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(app.Run(2, argv));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Build " + utf8(ORVA::GetGitCommitDate()) + " (" + utf8(ORVA::GetGitCommitID()) + ")\n");
    EXPECT_EQ(app.GetExitCode(), 4);
}

TEST_F(PvxsolveCommandLine, SettingsFileLiesUnderTheOptionsAndOnlyTheLastOneIsRead)
{
    pvx_test::write_file(scratch.path() + "/wrong.xml", "<other/>");
    pvx_test::write_file(scratch.path() + "/good.xml",
                         "<pluvixSettings><settings><calcTime>100</calcTime><logInterval>30</logInterval>"
                         "<meshSize>25</meshSize></settings></pluvixSettings>");
    const Case cases[] = {
        {"last file wins", accepted({"-c", "@/wrong.xml", "--config-file=@/good.xml"}), 7, {}, {},
         [](const CPvxsolveApp &a)
         {
             EXPECT_EQ(a.Settings().calcTime, 60u) << "the option wins over the file";
             EXPECT_EQ(a.Settings().logInterval, 30);
             EXPECT_EQ(a.Settings().meshSize, 25.0f);
         }},
        {"file with another root", accepted({"-c", "@/good.xml", "-c", "@/wrong.xml"}), 5, {"wrong.xml: "}, {}, {}},
        {"file missing", accepted({"-c", "@/none.xml"}), 5, {"none.xml: "}, {}, {}},
    };
    for (const Case &c : cases)
        run(c);
}

TEST_F(PvxsolveCommandLine, LogFileStartsAfterTheOptionsAndLocalLogSwitchesToTheKernelLog)
{
    const std::string name = utf8(CPvxsolveApp().ProgramName());
    run({"own log", accepted({}), 7, {}, {},
         [&](const CPvxsolveApp &)
         {
             EXPECT_EQ(PvxGetSysLog(), &PvxOwnSysLog());
             const std::vector<std::string> lines = pvx_test::log_lines(scratch.path() + "/logs/pvxsolve.log");
             ASSERT_GE(lines.size(), 3u);
             EXPECT_EQ(lines[0], "Info: " + name + " start.");
             // The path keeps '\' in memory and is shown as the system writes it.
             EXPECT_EQ(lines[1], "Info: Load " + scratch.path() + "/none.def.");
         }});
    run({"local log", accepted({"--local-syslog", "-L", "@/local"}), 7, {}, {},
         [&](const CPvxsolveApp &a)
         {
             EXPECT_TRUE(a.Settings().useLocalSysLog);
             EXPECT_EQ(PvxGetSysLog(), &ORVA::ORVAGetSysLog());
             const std::vector<std::string> lines = pvx_test::log_lines(scratch.path() + "/local/pvxsolve.log");
             ASSERT_GE(lines.size(), 2u);
             EXPECT_EQ(lines[0], "Info: " + name + " start.");
             EXPECT_EQ(lines[1], "Info: Using local syslog.");
         }});
}

TEST_F(PvxsolveCommandLine, LoadedDatasetLogsItsNoticesAndTheRunGoesOnToTheProject)
{
    pvx_test::write_file(scratch.path() + "/world.def", "[metadataList]\r\n");
    run({"dataset", {"-L", "@/logs", "-d", "@/world.def", "-t", "60", "-o", "run", "p.xml"}, 8, {}, {},
         [&](const CPvxsolveApp &a)
         {
             EXPECT_TRUE(a.Dataset());
             const std::vector<std::string> lines = pvx_test::log_lines(scratch.path() + "/logs/pvxsolve.log");
             ASSERT_GE(lines.size(), 4u);
             EXPECT_EQ(lines[1], "Info: Load " + scratch.path() + "/world.def.");
             EXPECT_EQ(lines[2], "Info: Reading the dataset definition " + scratch.path() + "/world.def.");
             EXPECT_EQ(lines[3], "Info: Load p.xml.");
             ASSERT_GE(lines.size(), 5u);
             EXPECT_EQ(lines[4].rfind("Error: ", 0), 0u) << lines[4];
         }});
}

TEST(PvxNotifyHandler, LogsEachNoticeWithAnAbsentTextAsEmpty)
{
    platform_test::scratch_folder scratch;
    ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"notices", L".log"));
    CNotifyHandler handler;
    handler.notify(nullptr, L"/d/a.def", false);
    handler.notify(L"title", nullptr, false);
    handler.notify(L"t", L"m", true);
    handler.notify(L"", L"", false);
    handler.notify(nullptr, nullptr, false);
    EXPECT_EQ(pvx_test::log_lines(scratch.path() + "/notices.log"),
              (std::vector<std::string>{"Info: Reading the dataset definition /d/a.def.", "Info: title: ", "Info: t: m"}));
}
} // namespace
