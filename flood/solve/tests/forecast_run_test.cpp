// A forecast run end to end: the staged valley sample with a reference time one hour after its
// start and two water gauges, run by the staged pvxsolve in a zone nine hours east of Greenwich;
// the alert log and the pladu folder it leaves, and a run whose outputs cannot be written.
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <orva_test_paths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

using namespace pvx_test;

namespace
{
// 2026-07-01 01:00 UTC, one hour after the sample's start: 10:00 in the run's zone.
constexpr const char *kReferenceTime = "212649670800000";

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ForecastRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        const std::string sample = orva_test::build_path("ORVA_STAGE_DIR") + "/samples/valley/";
        definition = sample + "dataset.def";
        std::string project = read_file(sample + "valley.xml");
        ASSERT_FALSE(project.empty()) << "the valley sample is not staged";
        const auto insert = [&](const std::string &before, const std::string &text) {
            const size_t at = project.find(before);
            ASSERT_NE(at, std::string::npos) << before;
            project.insert(at, text);
        };
        insert(" calcSeconds=", std::string(" referenceTime=\"") + kReferenceTime + "\"");
        // G1 at the breach point with alert levels around the flood's water levels, G2 without.
        insert("<riverBreaches>", R"(<waterGauges><waterGauge name="G1" distance="2000" alertLevel="14 15 16 17 18"/>
          <waterGauge name="G2" distance="400"/></waterGauges>)");
        write_file(root + "forecast.xml", project);
    }

    ProgramResult Run(const std::string &seconds, const std::string &alert, const std::string &pladu) const
    {
        return run_program(root, "TZ=JST-9 " + shell_quoted(orva_test::build_path("PVXSOLVE_PROGRAM")),
                           "-d " + shell_quoted(definition) + " -o valley -O " + shell_quoted(root + "logs") + " -t " +
                               seconds + " -I 300 -m 25 -r 25 --alert-file " + shell_quoted(alert) +
                               " --pladu-folder " + shell_quoted(pladu) + " " + shell_quoted(root + "forecast.xml"));
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string definition;
};

TEST_F(ForecastRun, AlertLogAndPladuFromTheReferenceTimeOn)
{
    const ProgramResult result = Run("7200", root + "alert/alert.csv", root + "pladu");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

    // Every line: the reference time, the offset, the class, the river and its distances.
    const std::regex line(R"(20260701100000,(\d+),([0-5]),Valley river,(\d+\.\d)(\x81\x60\d+\.\d)?\r)");
    int gaugeClass = -1;
    int gaugeEntries = 0;
    for (const std::string &text : Lines(read_file(root + "alert/alert.csv")))
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        const int alertClass = std::stoi(match[2].str());
        EXPECT_TRUE(alertClass == 5 || match[3].str() == "2.0") << text;
        if (alertClass < 5)
        {
            // G1's classes only rise; G2 has no alert levels and never gives an entry.
            EXPECT_GT(alertClass, gaugeClass) << text;
            gaugeClass = alertClass;
            ++gaugeEntries;
        }
    }
    EXPECT_GE(gaugeEntries, 1);

    EXPECT_EQ(read_file(root + "pladu/common.dat"), "2026-07-01T10:00:00\r\n");
    for (const char *gauge : {"G1", "G2"})
    {
        const std::string folder = root + "pladu/Valley river_" + gauge + "/";
        const std::string state = read_file(folder + "River_M.wsf");
        EXPECT_TRUE(std::regex_search(state, std::regex("^FILE\r\nSTATION,R,,,\r\nDATA,RU\r\n2026/07/01,10:00,")))
            << state;
        EXPECT_TRUE(std::regex_search(state, std::regex("DATA,HU\r\n2026/07/01,10:00,\\d+\\.\\d\r\nEOD\r\nDATA,QU\r\n"
                                                        "2026/07/01,10:00,\\d+\\.\\d\r\nEOD\r\nEOF\r\n$")))
            << state;
        // The forecast: the records 5 to 60 minutes after the reference time.
        const std::vector<std::string> forecast = Lines(read_file(folder + "River_P.wsf"));
        const auto hu = std::find(forecast.begin(), forecast.end(), "DATA,HU\r");
        ASSERT_GE(std::distance(hu, forecast.end()), 15) << gauge;
        EXPECT_TRUE(std::regex_match(hu[1], std::regex("2026/07/01,10:05,\\d+\\.\\d\r")));
        EXPECT_TRUE(std::regex_match(hu[12], std::regex("2026/07/01,11:00,\\d+\\.\\d\r")));
        EXPECT_EQ(hu[13], "EOD\r");
        EXPECT_EQ(hu[14], "DATA,QU\r");
        EXPECT_EQ(forecast.back(), "EOF\r");
    }
}

TEST_F(ForecastRun, OutputsThatCannotBeWrittenLeaveTheExitCodeAtZero)
{
    write_file(root + "plain", "a file where the folders should be");
    const ProgramResult result = Run("3900", root + "plain/alert.csv", root + "plain/pladu");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // Both outputs report the folder they could not make, in the program's language, with the
    // path as the system writes it.
    const std::string log = read_file(root + "logs/pvxsolve.log");
    const std::string folder = root + "plain";
    for (const std::string &path : {folder, folder + "/pladu/"})
        EXPECT_NE(log.find("出力フォルダ " + path + " を作成できませんでした。"), std::string::npos) << path << log;
    EXPECT_EQ(read_file(root + "plain"), "a file where the folders should be");
}
} // namespace
