// The shared fixture of the forecast-run tests: the program's English texts, a scratch folder
// whose log file takes every line, and a check that the program runs in the zone nine hours east
// of Greenwich (TZ=JST-9) that their local times assume.
#pragma once

#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/pvx_app.h>
#include <pvx/pvxsolve_messages.h>

#include <orva/systime.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pvx_test
{
// The reference time of the real-time tests: 2026-07-01 09:10 UTC, 18:10 in the tests' zone.
inline const int64_t kReference = ORVA::systime(2026, 7, 1, 9, 10, 0, 0, ORVA::milliseconds(0)).value();
inline constexpr int64_t kMinute = 60000;

class ForecastTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        load_messages("ENG");
        static_cast<void>(PvxsolveMessages());
    }
    void SetUp() override
    {
        ASSERT_EQ(ORVA::systime::get_timezone(), ORVA::milliseconds(-9 * 3600000LL)) << "run with TZ=JST-9";
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"forecast", L".log"));
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::vector<std::string> Log() const { return log_lines(scratch.path() + "/forecast.log"); }

    platform_test::scratch_folder scratch;
};
} // namespace pvx_test
