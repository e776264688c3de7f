// The staged pvxsolve program run as its own process, with only the variables given: its exit
// codes, its console output and the files of its application log.
#include <orva_test_paths.h>
#include "run_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/pvx_error_text.h>

#include <orva/frame.h>
#include <orva/systime.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Starts the staged solver as a child process through the shell and checks what it leaves behind:
// the exit code, the two console streams and the log files. The fixture gives a test one scratch
// root that is working directory, home and data folder at once, so default paths land inside it
// too. A test first places settings, projects or older logs below the root, then runs the program,
// then reads the files back. The log tests name a dataset that does not load, so their runs end
// early with code 7, yet only after the log has been chosen and written.
struct Result
{
    // Stays -1 when the shell itself did not exit normally. A program killed by a signal usually
    // shows up as the shell's own code instead, 128 plus the signal number.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Uses lstat, so a link counts as present even when its target is gone. A failure of the call for
// whatever reason counts as absent.
bool present(const std::string &path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Resumes one character after the last hit, so overlapping hits count: "aa" is found twice in
// "aaa".
size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Makes one shell word of the text. Nothing is special between single quotes except the quote
// itself, which is written by closing, adding an escaped quote and reopening: it's becomes
// 'it'\''s'.
std::string quoted(const std::string &text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class PvxsolveProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body. With an empty path the root would become
        // "/" and the commands below would work on the top of the file system.
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "data " + root + "config").c_str()), 0);
    }

    // The arguments reach the shell as they are, so several options fit in one string and a test
    // must quote special characters itself. The call returns only after the program has ended, so
    // its files can be read at once.
    Result run(const std::string &arguments, const std::string &program = orva_test::build_path("PVXSOLVE_PROGRAM"),
               const std::string &libraries = "") const
    {
        // Clearing the environment keeps the caller's locale and folders from changing the
        // outcome. What the program needs must therefore be named here.
        std::string command = "cd " + quoted(root) + " && env -i HOME=" + root + "home XDG_DATA_HOME=" + root +
                              "data XDG_CONFIG_HOME=" + root + "config LANG=C.UTF-8";
        if (!libraries.empty())
            command += " LD_LIBRARY_PATH=" + libraries;
        // These would be lost with the cleared environment, and an instrumented build would then
        // run with other options than the tests. A variable that is not set is left out, not
        // passed as empty.
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name))
                command += std::string(" ") + name + "=" + quoted(value);
        // The streams go to separate files because tests check which of the two a text went to.
        // The next run overwrites both files, so the result keeps their contents as strings.
        command += " " + program + " " + arguments + " >" + root + "out.txt 2>" + root + "err.txt";
        Result result;
        const int status = std::system(command.c_str());
        if (WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        result.out = pvx_test::read_file(root + "out.txt");
        result.err = pvx_test::read_file(root + "err.txt");
        return result;
    }

    // The arguments of a run that reaches the dataset, which does not load.
    static std::string options(const std::string &log_options) { return log_options + " -d none.def -t 60 -o run p.xml"; }

    std::vector<std::string> log(const std::string &relative) const { return pvx_test::log_lines(root + relative); }

    // Gives the eight digits that a dated log has between prefix and extension, with zeros filled
    // in: 3 February 2026 is 20260203. The date is taken in local time.
    static std::string today()
    {
        const ORVA::dt now = ORVA::systime::current_time().localtime();
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d%02d", now.year, now.month, now.day);
        return text;
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the logs of another.
    platform_test::scratch_folder scratch;
    std::string root;
};

TEST_F(PvxsolveProgram, VersionHelpAndUnknownOptions)
{
    // Answering a question also ends with code 4, the same as a refused option, so the code alone
    // does not tell them apart. The version goes to standard output, the help to standard error.
    Result version = run("--version");
    EXPECT_EQ(version.exit_code, 4);
    EXPECT_EQ(version.out,
              "Build " + pvx_test::utf8(ORVA::GetGitCommitDate()) + " (" + pvx_test::utf8(ORVA::GetGitCommitID()) + ")\n");

    Result help = run("-h");
    EXPECT_EQ(help.exit_code, 4);
    EXPECT_NE(help.err.find("pvxsolve ["), std::string::npos) << help.err;
    EXPECT_NE(help.err.find("--local-syslog"), std::string::npos);
    EXPECT_EQ(help.out, "");

    Result unknown = run("--bogus p.xml");
    EXPECT_EQ(unknown.exit_code, 4);
    const size_t complaint = unknown.err.find("unrecognized option `--bogus'");
    EXPECT_NE(complaint, std::string::npos) << unknown.err;
    EXPECT_GT(unknown.err.find("pvxsolve ["), complaint);
}

TEST_F(PvxsolveProgram, WithoutItsConfigurationTheProgramStopsBeforeTheCommandLine)
{
    // The copy sits in a tree that has a bin folder but no conf folder beside it, so the resource
    // file it looks for there is missing.
    ASSERT_EQ(std::system(("mkdir -p " + root + "tree/bin").c_str()), 0);
    const std::string copy = root + "tree/bin/pvxsolve";
    pvx_test::write_file(copy, pvx_test::read_file(orva_test::build_path("PVXSOLVE_PROGRAM")));
    // The file was written as plain data and has no execute permission until this call.
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    // Asking for the version makes the order visible: had the command line been handled first, the
    // output would hold "Build " and the code would be 4 instead of 2.
    const Result result = run("--version", copy, orva_test::build_path("ORVA_LIB_DIR"));
    EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
    EXPECT_EQ(result.out.find("Build "), std::string::npos);
    EXPECT_NE(result.out.find("orvacore.res.xml"), std::string::npos) << result.out;
    // The reason and the end line also reach the log a run without a log folder writes.
    const std::vector<std::string> lines = log("data/Kestrow/Rivora/log/pvxsolve.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error: " + root + "tree/conf/orvacore.res.xml:"), lines.end());
    EXPECT_EQ(lines.back(), "Info: pvxsolve terminated.");
}

TEST_F(PvxsolveProgram, ASettingTheOptionWouldRefuseEndsTheRunAsTheOptionDoes)
{
    // The value is not a number. It is refused with code 4 from the settings file just as from the
    // option -m, and for the file the message also names the file and the element.
    pvx_test::write_file(root + "settings.xml",
                         "<pluvixSettings><settings><meshSize>abc</meshSize></settings></pluvixSettings>");
    const Result file = run(options("-c settings.xml"));
    EXPECT_EQ(file.exit_code, 4) << file.out << file.err;
    EXPECT_NE(file.out.find("settings.xml: meshSize: "), std::string::npos) << file.out;
    EXPECT_EQ(run(options("-m abc")).exit_code, 4);
}

TEST_F(PvxsolveProgram, StartAndEndLinesGoToTheLogFileOnly)
{
    const Result result = run(options("-L logs"));
    EXPECT_EQ(result.exit_code, 7) << result.out << result.err;
    EXPECT_EQ(result.out.find("start."), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("terminated."), std::string::npos) << result.out;
    // Shows that the console does receive messages of this run, so the missing start and end lines
    // above are not merely the result of an empty output.
    EXPECT_NE(result.out.find("Load none.def."), std::string::npos) << result.out;
    const std::vector<std::string> lines = log("logs/pvxsolve.log");
    // Must be fatal, since front and back on an empty vector are undefined.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Info: pvxsolve start.");
    EXPECT_EQ(lines.back(), "Info: pvxsolve terminated.");
}

TEST_F(PvxsolveProgram, NoRunLosesAnEarlierLog)
{
    // Runs that never choose a log, and one that chooses another folder, leave the default log
    // byte for byte as it was.
    const std::string defaultLog = root + "data/Kestrow/Rivora/log/pvxsolve.log";
    // The program has not run yet, so the test has to make the default log folder itself before it
    // can plant an older log there.
    ASSERT_EQ(std::system(("mkdir -p " + root + "data/Kestrow/Rivora/log " + root + "logs").c_str()), 0);
    pvx_test::write_file(defaultLog, "an older run\n");
    EXPECT_EQ(run("--version").exit_code, 4);
    EXPECT_EQ(run("--version").exit_code, 4);
    EXPECT_EQ(run("--bogus").exit_code, 4);
    EXPECT_EQ(run(options("-L logs")).exit_code, 7);
    EXPECT_EQ(pvx_test::read_file(defaultLog), "an older run\n");

    // The undated log of the folder chosen is appended to by every run.
    pvx_test::write_file(root + "logs/pvxsolve.log", "an older run\n");
    EXPECT_EQ(run(options("-L logs")).exit_code, 7);
    EXPECT_EQ(run(options("-L logs")).exit_code, 7);
    const std::string text = pvx_test::read_file(root + "logs/pvxsolve.log");
    // A reverse search from position 0 can match only at the very start, so this asks whether the
    // text begins with the older line.
    EXPECT_EQ(text.rfind("an older run\n", 0), 0u) << text;
    EXPECT_EQ(count(text, "pvxsolve start."), 2u) << text;
}

TEST_F(PvxsolveProgram, DatedLogIsAppendedToAndOldDatedLogsArePurged)
{
    ASSERT_EQ(std::system(("mkdir -p " + root + "logs").c_str()), 0);
    pvx_test::write_file(root + "settings.xml",
                         "<pluvixSettings><settings><appLogPurgeDays>30</appLogPurgeDays></settings></pluvixSettings>");
    // The four files carry the same old date, far beyond the 30 days, and differ only in their
    // prefix. What survives is therefore decided by the name alone.
    for (const char *name : {"run20000101.log", "x*20000101.log", "xy20000101.log", "runner20000101.log"})
        pvx_test::write_file(root + "logs/" + name, "old\n");

    EXPECT_EQ(run(options("-c settings.xml -L logs -l run")).exit_code, 7);
    EXPECT_EQ(run(options("-c settings.xml -L logs -l run")).exit_code, 7);
    const std::string dated = pvx_test::read_file(root + "logs/run" + today() + ".log");
    // Two runs on the same day share one file, so the second must append: a truncated file would
    // hold a single start line.
    EXPECT_EQ(count(dated, "pvxsolve start."), 2u) << dated;
    EXPECT_NE(dated.find("run20000101.log removed"), std::string::npos) << dated;
    EXPECT_FALSE(present(root + "logs/run20000101.log"));
    // This name also begins with "run", but more letters stand between the prefix and the date, so
    // it belongs to another log.
    EXPECT_TRUE(present(root + "logs/runner20000101.log"));
    EXPECT_FALSE(present(root + "logs/pvxsolve.log"));

    // A prefix with pattern characters purges only the files of its own name.
    EXPECT_EQ(run(options("-c settings.xml -L logs -l 'x*'")).exit_code, 7);
    // The single quotes in the option keep the shell from expanding the star, so it becomes part
    // of the file name.
    EXPECT_TRUE(present(root + "logs/x*" + today() + ".log"));
    EXPECT_FALSE(present(root + "logs/x*20000101.log"));
    // Read as a pattern, x*20000101.log would match this file as well. That it stays shows the
    // star was taken literally.
    EXPECT_TRUE(present(root + "logs/xy20000101.log"));
}

TEST_F(PvxsolveProgram, WithoutAnyFolderTheLogGoesToTheUsersDataFolder)
{
    // No option names a folder here and the simulation log name "run" has none either, so the
    // default below XDG_DATA_HOME remains.
    EXPECT_EQ(run(options("")).exit_code, 7);
    const std::vector<std::string> lines = log("data/Kestrow/Rivora/log/pvxsolve.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Info: pvxsolve start."), lines.end());

    // A simulation log name with a folder puts the application log beside the simulation log.
    EXPECT_EQ(run("-d none.def -t 60 -o out/run p.xml").exit_code, 7);
    // The test never makes the folder "out"; the run has to create it to place the log there.
    EXPECT_FALSE(log("out/pvxsolve.log").empty());
}
TEST_F(PvxsolveProgram, ConditionsWhereNoTileServesTheMeshSizeAreNamed)
{
    // The bowl's tiles serve 50 m cells; at 250 m no tile holds the rain, whose water would vanish.
    pvx_test::write_file(root + "p.xml", run_test::rain_project(run_test::square(300), 36));
    // Both runs share the project and the dataset and differ in mesh size and output name, so the
    // notice can come only from the size.
    const std::string common = "-d " + run_test::bowl_dataset() + "/dataset.def -t 60 -I 60 -O logs ";
    const Result coarse = run(common + "-o coarse -m 250 -r 250 p.xml");
    // Missing ground is reported but is no failure: the run still ends with 0.
    EXPECT_EQ(coarse.exit_code, 0) << coarse.out << coarse.err;
    EXPECT_NE(coarse.out.find("No ground data for precip \""), std::string::npos) << coarse.out;
    EXPECT_NE(coarse.out.find(" at mesh size 250 m: no elevation tile (category 0, level 10)"), std::string::npos)
        << coarse.out;

    const Result served = run(common + "-o served -m 50 -r 50 p.xml");
    EXPECT_EQ(served.exit_code, 0) << served.out << served.err;
    EXPECT_EQ(served.out.find("No ground data"), std::string::npos) << served.out;
}
TEST_F(PvxsolveProgram, MissingUnreadableAndMalformedProjectsAreToldApart)
{
    // The program runs under LANG=C.UTF-8: the English texts.
    static_cast<void>(PvxsolveMessages());
    // The expected texts are built in the test's own process, which must hold the same language as
    // the child for them to match.
    pvx_test::load_messages("ENG");
    // A folder with a project's name exists but cannot be read as a file, which gives the system
    // error EISDIR instead of "not found".
    ASSERT_EQ(std::system(("mkdir -p " + root + "folder.xml").c_str()), 0);
    pvx_test::write_file(root + "broken.xml", "<pluvix>\n  <conditions>\n</pluvix>\n");
    const std::string common = "-d " + run_test::bowl_dataset() + "/dataset.def -t 60 -O logs -o run ";
    namespace msg = pvxsolve_msg;
    // The last argument for the broken file is empty because the parser's own words follow there;
    // their beginning is appended by hand.
    const struct
    {
        const char *project;
        std::string shown;
    } cases[] = {
        {"missing.xml", pvx_test::message(msg::projectFileNotFound, L"missing.xml")},
        {"folder.xml", pvx_test::message(msg::openProjectFileFailed, L"folder.xml", PvxErrnoText(EISDIR))},
        {"broken.xml", pvx_test::message(msg::projectFileNotWellFormed, L"broken.xml", L"3", L"10", L"") +
                           "Opening and ending tag mismatch"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.project);
        const Result result = run(common + c.project);
        // The three cases share code 8, so only the message tells them apart.
        EXPECT_EQ(result.exit_code, 8) << result.out << result.err;
        EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    }
}
TEST_F(PvxsolveProgram, AConditionThatCannotPrepareIsNamedWithItsReason)
{
    static_cast<void>(PvxsolveMessages());
    pvx_test::load_messages("ENG");
    std::string project = run_test::rain_project(run_test::square(300), 36);
    // The domain is complete except for a mesh type that is refused. The reason expected below
    // names that type, the condition message around it names the mesh.
    const std::string domain =
        "<calcDomains><calcDomain name=\"D\"><pts>" + run_test::coords(run_test::square(300)) +
        "</pts><meshResolution name=\"R\" meshOrigin=\"0 0\" meshSize=\"50\" dims=\"3 4\">"
        "<mesh name=\"Ground\" type=\"Terrain\" valid=\"True\" data=\"a.bin\"/></meshResolution></calcDomain>"
        "</calcDomains>\n";
    // The marker must occur in the generated project: with npos as the position, insert throws
    // std::out_of_range.
    project.insert(project.find("<precips>"), domain);
    pvx_test::write_file(root + "p.xml", project);
    const Result result = run("-d " + run_test::bowl_dataset() + "/dataset.def -t 60 -O logs -o run -m 50 p.xml");
    EXPECT_EQ(result.exit_code, 23) << result.out << result.err;
    namespace msg = pvxsolve_msg;
    // The message is built in two steps: the reason is formatted first and then becomes the last
    // argument of the general condition message, after the kind "mesh" and the name "Ground".
    const ORVA::CStringW reason = PvxFormatMessage(msg::invalidMeshType, L"Terrain");
    EXPECT_NE(result.out.find(pvx_test::message(msg::conditionError, L"mesh", L"Ground", reason.GetString())),
              std::string::npos)
        << result.out;
}
} // namespace
