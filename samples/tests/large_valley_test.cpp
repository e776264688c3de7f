// The enlarged valley that the build writes beside the sample (samples/valley-large): its project
// is the sample's with every horizontal position and size 1.85 times as far from the frame's
// south-west corner and every level kept, and the calculation program runs it.
#include "valley_scaled.h"

#include "file_bytes.h"
#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr double kScale = 1.85;

// Every match of pattern in text, each as its groups 1.. as numbers (a series group gives all its
// words).
std::vector<std::vector<double>> Numbers(const std::string &text, const std::string &pattern)
{
    std::vector<std::vector<double>> all;
    const std::regex re(pattern);
    for (std::sregex_iterator m(text.begin(), text.end(), re), end; m != end; ++m)
    {
        std::vector<double> values;
        for (std::size_t g = 1; g < m->size(); ++g)
        {
            std::istringstream words((*m)[g].str());
            for (double v; words >> v;)
                values.push_back(v);
        }
        all.push_back(values);
    }
    return all;
}

struct Rule
{
    const char *what;
    std::string pattern;
    // The enlarged value from the sample's value and its position in the match.
    std::function<double(double, std::size_t)> enlarged;
};

TEST(LargeValley, ProjectIsTheSampleEnlargedInPlanWithItsLevelsKept)
{
    const std::string sample =
        platform_test::read_bytes(orva_test::build_path("ORVA_SAMPLES_DIR") + "/valley/valley.xml");
    const std::string large = platform_test::read_bytes(orva_test::build_path("ORVA_STAGE_DIR") +
                                                        "/samples/valley-large/valley.xml");
    ASSERT_FALSE(sample.empty());
    ASSERT_FALSE(large.empty());
    using valley_model::kDegree;
    using valley_model::kSouth;
    using valley_model::kWest;
    const auto unchanged = [](double v, std::size_t) { return v; };
    const auto times = [](double f) { return [f](double v, std::size_t) { return v * f; }; };
    // Series "n x1 y1 x2 y2 ...": the ys change, the count and the xs stay.
    const auto seriesTimes = [](double f)
    { return [f](double v, std::size_t k) { return k > 0 && k % 2 == 0 ? v * f : v; }; };
    const std::string n = R"(([-+0-9.eE]+))";
    const std::vector<Rule> rules = {
        {"outline and line points (radians)", "<coord>" + n + " " + n + "</coord>",
         [&](double v, std::size_t k)
         {
             const double corner = (k == 0 ? kSouth : kWest) * kDegree;
             return corner + kScale * (v - corner);
         }},
        {"transverse line ends (degrees)", R"re( (?:left|right)=")re" + n + "," + n + "\"",
         [&](double v, std::size_t k)
         {
             const double corner = k == 0 ? kSouth : kWest;
             return corner + kScale * (v - corner);
         }},
        {"river distances", R"re( distance=")re" + n + "\"", times(kScale)},
        {"cross-section offsets, levels kept", "<point [^>]*>" + n + "," + n + "<",
         [](double v, std::size_t k) { return k == 0 ? v * kScale : v; }},
        {"inflow", R"re( inflow="([^"]*)")re", seriesTimes(kScale)},
        {"breach width", R"re( length="([^"]*)")re", seriesTimes(kScale)},
        {"bed slope", R"re( slope=")re" + n + "\"", times(1.0 / kScale)},
        {"basin volumes, levels kept", R"re( HVTable="([^"]*)")re", seriesTimes(kScale * kScale)},
        {"levels", R"re( (?:glev|wlev|minWaterLevel|maxWaterLevel|initialWaterLevel)=")re" + n + "\"",
         unchanged},
    };
    std::string sampleRest = sample.substr(sample.find("-->") + 3);
    std::string largeRest = large.substr(large.find("-->") + 3);
    for (const Rule &rule : rules)
    {
        SCOPED_TRACE(rule.what);
        const auto before = Numbers(sample, rule.pattern);
        const auto after = Numbers(large, rule.pattern);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t m = 0; m < before.size(); ++m)
        {
            ASSERT_EQ(before[m].size(), after[m].size());
            for (std::size_t k = 0; k < before[m].size(); ++k)
            {
                const double expected = rule.enlarged(before[m][k], k);
                EXPECT_NEAR(after[m][k], expected, 1e-12 * std::max(1.0, std::fabs(expected)))
                    << "match " << m << ", value " << k;
            }
        }
        sampleRest = std::regex_replace(sampleRest, std::regex(rule.pattern), "#");
        largeRest = std::regex_replace(largeRest, std::regex(rule.pattern), "#");
    }
    // Nothing else differs: names, switches, times, the weir's place along the river.
    EXPECT_EQ(sampleRest, largeRest);
}

TEST(LargeValley, TheProgramRunsItWithTheBreachAtItsEnlargedDistance)
{
    const std::string stage = orva_test::build_path("ORVA_STAGE_DIR") + "/samples/valley-large";
    char pattern[] = "/tmp/orva_large_valley_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string out = pattern;
    // Past the breach's protected 2400 s, on 25-m cells.
    const std::string command = "'" + orva_test::build_path("PVXSOLVE_PROGRAM") + "' -d '" + stage +
                                "/dataset.def' -o valley -O '" + out + "' -t 3000 -I 300 -m 25 -r 25 '" +
                                stage + "/valley.xml' 2>&1";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string console;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        console.append(buffer, got);
    const int status = ::pclose(pipe);
    fs::remove_all(out);
    ASSERT_TRUE(WIFEXITED(status)) << console;
    EXPECT_EQ(WEXITSTATUS(status), 0) << console;
    EXPECT_NE(console.find("The calculation has finished."), std::string::npos) << console;
    // 2 km upstream in the sample, on the right floodplain 2 m above the bed (13.6 m there now).
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(console, m,
                          std::regex(R"(Set breach point, riverId=1, riverSCenter=(-?[0-9.]+), isRight=1, )"
                                     R"([^\n]*planeGlev=([0-9.]+))")))
        << console;
    EXPECT_DOUBLE_EQ(std::stod(m[1]), -2000.0 * kScale);
    EXPECT_NEAR(std::stod(m[2]), 15.6, 0.1);
}
} // namespace
