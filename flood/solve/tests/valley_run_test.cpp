// Runs of the staged pvxsolve on copies of the staged valley sample with one fault each: numbers
// of a transverse line that are not finite, a gap between two lines that densification cannot
// fill, a stop asked for while the river is still being set up, and a run killed outright.
#include "run_test_util.h"
#include "scratch_folder.h"

#include <orva_test_paths.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pvx/qrvs_log.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

using namespace pvx_test;

namespace
{
int64_t FileSize(const std::string &path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 ? int64_t(status.st_size) : -1;
}

class ValleyRun : public ::testing::Test
{
protected:
    // The texts pvxsolve shows under LANG=ja_JP.UTF-8, as its runs below are started.
    static void SetUpTestSuite()
    {
        static_cast<void>(PvxsolveMessages());
        load_messages("JPN");
    }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        const std::string sample = orva_test::build_path("ORVA_STAGE_DIR") + "/samples/valley/";
        definition = sample + "dataset.def";
        project = read_file(sample + "valley.xml");
        ASSERT_FALSE(project.empty()) << "the valley sample is not staged";
    }

    // The project with the first occurrence of the text replaced.
    std::string Changed(const std::string &from, const std::string &to) const
    {
        std::string changed = project;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            changed.replace(at, from.size(), to);
        return changed;
    }

    std::string Arguments(const std::string &name, const std::string &seconds) const
    {
        return "-d " + shell_quoted(definition) + " -o " + name + " -O " + shell_quoted(root + "logs") + " -t " +
               seconds + " -I 300 -m 25 -r 25 " + shell_quoted(root + name + ".xml");
    }

    ProgramResult Solve(const std::string &name, const std::string &text, const std::string &seconds = "1200") const
    {
        write_file(root + name + ".xml", text);
        return run_program(root, shell_quoted(orva_test::build_path("PVXSOLVE_PROGRAM")), Arguments(name, seconds));
    }

    // The river's profile at every record, as pvxjournal writes it.
    std::string Profile(const std::string &name) const
    {
        const ProgramResult result =
            run_program(root, shell_quoted(orva_test::build_path("PVXJOURNAL_PROGRAM")),
                        "-r 1 " + shell_quoted(root + name + ".xml") + " " + shell_quoted(root + "logs/" + name) +
                            " " + shell_quoted(root + name + ".csv"));
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return read_file(root + name + ".csv");
    }

    // pvxsolve started on the project in the background, its output in "<name>.out"; its id.
    pid_t Start(const std::string &name, const std::string &text, const std::string &seconds) const
    {
        write_file(root + name + ".xml", text);
        const std::string command = "cd " + shell_quoted(root) + " && exec env -i HOME=" + root +
                                    "home LANG=ja_JP.UTF-8 " +
                                    shell_quoted(orva_test::build_path("PVXSOLVE_PROGRAM")) + " " +
                                    Arguments(name, seconds) + " >" + shell_quoted(root + name + ".out") + " 2>&1";
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        return child;
    }

    // Waits up to the time for the condition; whether it came.
    template <class Condition> static bool WaitFor(Condition condition, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The exit status of the child, -1 for one that did not exit.
    static int Reap(pid_t child)
    {
        int raw = 0;
        ::waitpid(child, &raw, 0);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string definition;
    std::string project;
};

TEST_F(ValleyRun, ALineWithANumberThatIsNotFiniteIsLeftOutByName)
{
    const std::string bank = "<point type=\"1\" roughness=\"0.03\">0,17.6</point>";
    const struct
    {
        const char *name;
        std::string from, to;
        const char *what;
    } cases[] = {
        {"infinite", bank, "<point type=\"1\" roughness=\"0.03\">0,inf</point>", "point 1"},
        {"nan", bank, "<point type=\"1\" roughness=\"0.03\">0,nan</point>", "point 1"},
        {"distance", "id=\"No.1\" distance=\"0\"", "id=\"No.1\" distance=\"nan\"", "distance"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProgramResult result = Solve(c.name, Changed(c.from, c.to));
        EXPECT_EQ(result.exit_code, 0) << result.out;
        EXPECT_NE(result.out.find(std::string("River \"Valley river\": transverse line \"No.1\" is left out: its ") +
                                  c.what + " is not a finite number."),
                  std::string::npos)
            << result.out;
        const std::string profile = Profile(c.name);
        ASSERT_NE(profile.find("\n1200,"), std::string::npos) << profile;
        EXPECT_EQ(profile.find("nan"), std::string::npos) << profile;
        EXPECT_EQ(profile.find("inf"), std::string::npos) << profile;
    }
}
TEST_F(ValleyRun, AGapThatDensificationCannotFillIsRefusedByName)
{
    // The last line's distance typed wrong: 500,000 and 5e9 sections at the 200 m interval.
    for (const char *distance : {"1e8", "1e12"})
    {
        SCOPED_TRACE(distance);
        const ProgramResult result = Solve(
            "far", Changed("id=\"No.10\" distance=\"3400\"", std::string("id=\"No.10\" distance=\"") + distance + "\""));
        EXPECT_EQ(result.exit_code, 23) << result.out;
        EXPECT_NE(result.out.find("River \"Valley river\": transverse lines \"No.9\" and \"No.10\" are "),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("more than 20000 sections"), std::string::npos) << result.out;
    }
}
TEST_F(ValleyRun, ARunKilledOutrightLeavesItsRecordsReadable)
{
    // A record every five simulated minutes: the index must list three before the kill.
    ::mkdir((root + "logs").c_str(), 0755);
    const std::string index = root + "logs/killed.zvqidx";
    const pid_t child = Start("killed", project, "7200");
    const auto listed = [&] { return static_cast<int64_t>(FileSize(index) - 16) / 8; };
    const bool three = WaitFor([&] { return FileSize(index) >= 16 + 3 * 8; }, std::chrono::seconds(60));
    ::kill(child, SIGKILL);
    Reap(child);
    ASSERT_TRUE(three) << "the index lists " << listed() << " records\n" << read_file(root + "killed.out");

    // Every record the index lists reads whole, the last one included.
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(ORVA::pathname(wide(root + "logs/killed").c_str()), true, error)) << error;
    const int64_t records = reader.RecordCount();
    ASSERT_GE(records, 3);
    EXPECT_TRUE(reader.IsCutShort());
    const std::string profile = Profile("killed");
    const std::string last = "\n" + std::to_string((records - 1) * 300) + ",";
    EXPECT_NE(profile.find(last), std::string::npos) << profile;
    const std::string err = read_file(root + "err.txt");
    EXPECT_NE(err.find("is cut short: its index "), std::string::npos) << err;
    EXPECT_NE(err.find(" lists " + std::to_string(records) + " records, its run was to write 25"), std::string::npos)
        << err;

    // A whole run is no cut set.
    const ProgramResult whole = Solve("whole", project, "600");
    ASSERT_EQ(whole.exit_code, 0) << whole.out;
    Profile("whole");
    EXPECT_EQ(read_file(root + "err.txt").find("warning"), std::string::npos);
}
TEST_F(ValleyRun, AStopDuringTheRiverSetUpEndsTheRun)
{
    // 100,000 points a bank line: the bank points alone keep the set-up busy for seconds.
    std::string dense = project;
    for (const std::string tag : {"leftLine", "rightLine"})
    {
        const size_t open = dense.find("<" + tag + ">") + tag.size() + 2;
        const size_t close = dense.find("</" + tag + ">");
        const std::string coords = dense.substr(open, close - open);
        const std::regex coord(R"(<coord>(\S+) (\S+)</coord>)");
        std::vector<std::pair<std::string, double>> points;
        for (auto it = std::sregex_iterator(coords.begin(), coords.end(), coord); it != std::sregex_iterator(); ++it)
            points.emplace_back((*it)[1].str(), std::stod((*it)[2].str()));
        ASSERT_GE(points.size(), 2u);
        // The sample's bank lines run along one latitude.
        std::string many;
        const double first = points.front().second, last = points.back().second;
        char text[96];
        for (int k = 0; k < 100000; ++k)
        {
            std::snprintf(text, sizeof text, "<coord>%s %.15g</coord>", points.front().first.c_str(),
                          first + (last - first) * k / 99999.0);
            many += text;
        }
        dense.replace(open, close - open, many);
    }
    ::mkdir((root + "logs").c_str(), 0755);
    const pid_t child = Start("dense", dense, "600");
    const std::string initializing = utf8(PvxFormatMessage(pvxsolve_msg::initializing, L"Valley river"));
    const bool setUp = WaitFor([&] { return read_file(root + "dense.out").find(initializing) != std::string::npos; },
                               std::chrono::seconds(60));
    ::kill(child, SIGTERM);
    const int status = Reap(child);
    ASSERT_TRUE(setUp) << read_file(root + "dense.out");
    const std::string out = read_file(root + "dense.out");
    EXPECT_EQ(status, 20) << out;
    EXPECT_TRUE(run_test::shows_message(out, pvxsolve_msg::simulationInterrupted)) << out;
    EXPECT_TRUE(run_test::shows_message(out, pvxsolve_msg::interruptSimulation)) << out;
    EXPECT_FALSE(run_test::shows_message(out, pvxsolve_msg::conditionError)) << out;
}
} // namespace
