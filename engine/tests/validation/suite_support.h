// What every case of the suite shares: float rounding, the names of mode instances, and one line
// per checked or recorded quantity on standard output, so that a run of the suite
// (`ctest -L validation -V`) shows the errors found next to their tolerances.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace validation
{

inline constexpr double kFloatEps = std::numeric_limits<float>::epsilon();

// One float ulp at x: the resolution of a level or depth the engine reports.
inline double FloatUlp(double x)
{
    const auto f = static_cast<float>(x);
    return std::nextafter(f, HUGE_VALF) - f;
}

// Names the instances of a test over equation modes.
inline std::string ModeName(const ::testing::TestParamInfo<int> &info)
{
    return "mode" + std::to_string(info.param);
}

// A checked quantity: the error found and the tolerance it was held to.
inline void ReportChecked(const std::string &caseName, const std::string &quantity, double found,
                          double tolerance)
{
    std::printf("[ checked  ] %s | %s | %.3g | %.3g\n", caseName.c_str(), quantity.c_str(), found, tolerance);
}

// A two-resolution check: an error that must fall when the cells are refined, reported with the
// coarse error as its bound.
inline void ExpectFallsWithRefinement(const std::string &caseName, const std::string &quantity, double fine,
                                      double coarse)
{
    EXPECT_LT(fine, coarse) << caseName << ": " << quantity;
    ReportChecked(caseName, quantity, fine, coarse);
}

// A checked quantity held to the band [low, high].
inline void ReportBand(const std::string &caseName, const std::string &quantity, double found, double low,
                       double high)
{
    std::printf("[ checked  ] %s | %s | %.3g | [%.3g, %.3g]\n", caseName.c_str(), quantity.c_str(), found,
                low, high);
}

// A quantity recorded for comparison only, where the mode's equations do not model the case.
inline void ReportRecorded(const std::string &caseName, const std::string &quantity, double found)
{
    std::printf("[ recorded ] %s | %s | %.3g\n", caseName.c_str(), quantity.c_str(), found);
}

} // namespace validation
