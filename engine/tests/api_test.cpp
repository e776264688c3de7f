// The controller, assimilation list and streams through the flat interface alone.
#include "SkEngine.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{

// The largest finite 32-bit float written as a double. The tests compare it with EXPECT_EQ, so the
// digits must convert back to exactly that value.
constexpr double kNoSimStep = 3.4028234663852886e38;

// Gives a test its own empty controller. Objects created on it are not released by the tests;
// destroying the controller in TearDown ends them.
class EngineApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ctrl = SkCtrl_Create();
        // A fatal failure here skips the test body, but TearDown still runs and passes null to
        // SkCtrl_Destroy, a call that the null-handle test below covers.
        ASSERT_NE(m_ctrl, nullptr);
    }
    void TearDown() override { SkCtrl_Destroy(m_ctrl); }
    SkCtrlHandle m_ctrl = nullptr;
};

TEST_F(EngineApi, ControllerWithoutSimulatorsStepsToTheLargestFloat)
{
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), 0.0);
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), kNoSimStep);

    // Targets not ahead of the current time run nothing.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 0.0), 0.0);
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, -1.0), 0.0);
    // NaN compares false with everything, so this pins that the controller runs only when the
    // target is ahead, not whenever it fails to be behind.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, std::nan("")), 0.0);
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), 0.0);

    // One step, of the "no step" length.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 1.0), kNoSimStep);
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), kNoSimStep);
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), kNoSimStep);
    // The clock already stands far beyond 2.0, so this target is behind it and the time stays as
    // it was.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 2.0), kNoSimStep);
}

// The calls on null handles return nothing to check: the test passes by reaching its end.
TEST_F(EngineApi, LeveeInitWithoutBreachesAndNullHandlesDoNothing)
{
    SkCtrl_InitLeveeSimCtrl(m_ctrl, 0);
    SkCtrl_InitLeveeSimCtrl(m_ctrl, 1);
    // The advance still takes the whole "no step" length, so neither init call brought in a step
    // limit.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 1.0), kNoSimStep);
    SkCtrl_Destroy(nullptr);
    SkEngineStream_Disconnect(nullptr);
    SkRiverAssim_FinishRegister(nullptr);
}

TEST_F(EngineApi, AssimilationListsAreOwnedByTheController)
{
    SkAssimCtrlHandle first = SkAssimCtrl_Create(m_ctrl);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SkAssimCtrl_Update(first, 0.0), 0);
    // A second list replaces the first; both are freed with the controller (the leak check of
    // the sanitized run sees it).
    SkAssimCtrlHandle second = SkAssimCtrl_Create(m_ctrl);
    ASSERT_NE(second, nullptr);
    // The first list is still allocated at this point, so its address cannot have been reused for
    // the second.
    EXPECT_NE(first, second);
    EXPECT_EQ(SkAssimCtrl_Update(second, 5.0), 0);
}

TEST(EngineStreamApi, ConnectWithOrWithoutTagCallback)
{
    // Captures nothing, so it converts to the plain function pointer the interface takes. It
    // ignores its user pointer, which is why null can be passed for it.
    const auto data = [](void *, void *, int64_t count) -> int64_t { return count; };
    SkEngineStreamHandle inline_tags = SkEngineStream_Connect(nullptr, data, nullptr);
    SkEngineStreamHandle separate = SkEngineStream_Connect(nullptr, data, data);
    EXPECT_NE(inline_tags, nullptr);
    EXPECT_NE(separate, nullptr);
    SkEngineStream_Disconnect(inline_tags);
    SkEngineStream_Disconnect(separate);
}

// Series and tables given as a null array with a positive count: each export refuses them with
// its failure value (checked where it has one) and one log line naming it.
struct NullArrayCase
{
    // Serves twice: as the text looked for in the log line and as the suffix of the test's name,
    // where googletest accepts only letters, digits and underscores.
    const char *exportName;
    // Builds the object the export needs on the given controller, makes the refused call and,
    // where there is a return value, checks it.
    std::function<void(SkCtrlHandle)> call;
};

class EngineNullArrays : public testing::TestWithParam<NullArrayCase>
{
};

TEST_P(EngineNullArrays, AreRefusedWithALogLine)
{
    const NullArrayCase &c = GetParam();
    SkCtrlHandle ctrl = SkCtrl_Create();
    // Capturing starts before the case builds its objects, so the set-up calls must log nothing
    // themselves: one line in all is accepted.
    engine_test::LogCapture::Start();
    c.call(ctrl);
    const std::vector<engine_test::LoggedLine> lines = engine_test::LogCapture::Logged();
    engine_test::LogCapture::Stop();
    // Fatal, because the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 5);
    EXPECT_NE(lines[0].text.find(c.exportName), std::string::npos) << lines[0].text;
    SkCtrl_Destroy(ctrl);
}

// A river with two cross sections, at chainage 0 and 10, on a straight eastward line. It belongs
// to ctrl; callers do not release it.
SkRiverHandle TwoCellRiver(SkCtrlHandle ctrl)
{
    SkRiverHandle river = SkRiver_Create(ctrl);
    SkRiver_SetDtRange(river, 1.0f, 0.1f);
    // Four (x, z) pairs, down one wall, along the bed and up the other: a box 10 wide and 5 high.
    // The 8 passed below counts floats, not pairs.
    const float xz[8] = {-5.0f, 5.0f, -5.0f, 0.0f, 5.0f, 0.0f, 5.0f, 5.0f};
    SkRiver_AddTr(river, 0.0, 0.03f, xz, 8, 0.01f);
    SkRiver_AddTr(river, 10.0, 0.03f, xz, 8, 0.01f);
    SkRiver_AddLg(river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(river, 10.0, 10.0, 0.0);
    // Comes after the last section and line point have been added.
    SkRiver_FinishLgTr(river);
    return river;
}

// A pump station between a basin and a new plane. The basin has its gauge and the connector both
// its simulators before the pump is created on it.
SkBldgZeroDrainagePumpHandle Station(SkCtrlHandle ctrl)
{
    SkBldgZeroSimHandle basin = SkBldgZero_CreateSim(ctrl);
    SkBldgZeroSim_AddWaterLevelGauge(basin);
    SkBPConnHandle conn = SkBPConn_Create(ctrl);
    SkBPConn_SetSims(conn, basin, SkPlane_Create(ctrl));
    return SkBPConn_CreateDrainagePump(conn, 0, 1, 1);
}

// Each row claims 3 entries for a null array, so the pointer and not the count is what gets
// refused. The rows build their own objects and share nothing.
INSTANTIATE_TEST_SUITE_P(
    Exports, EngineNullArrays,
    testing::Values(
        NullArrayCase{"SkRiver_AddBCondInletQTs",
                      [](SkCtrlHandle ctrl)
                      { EXPECT_EQ(SkRiver_AddBCondInletQTs(TwoCellRiver(ctrl), 0, nullptr, 3), -1); }},
        NullArrayCase{"SkRiver_AddBCondQaTs",
                      [](SkCtrlHandle ctrl)
                      { EXPECT_EQ(SkRiver_AddBCondQaTs(TwoCellRiver(ctrl), 0, nullptr, 3), -1); }},
        NullArrayCase{"SkRiver_AddBCondEstuary",
                      [](SkCtrlHandle ctrl)
                      { EXPECT_EQ(SkRiver_AddBCondEstuary(TwoCellRiver(ctrl), 1, nullptr, 3), -1); }},
        NullArrayCase{"SkRiverTraverse_RegisterHqTable",
                      [](SkCtrlHandle ctrl)
                      {
                          // Only the first array is null here. The second is good, so one missing
                          // column has to be enough for the refusal.
                          const float q[3] = {0.0f, 1.0f, 2.0f};
                          SkRiverTraverse_RegisterHqTable(SkRiver_GetTr(TwoCellRiver(ctrl), 0), nullptr, q, 3);
                      }},
        NullArrayCase{"SkPlane_AddBCondPumpTs",
                      [](SkCtrlHandle ctrl)
                      { EXPECT_EQ(SkPlane_AddBCondPumpTs(SkPlane_Create(ctrl), 5.0, 5.0, 15.0, 5.0, nullptr, 3), -1); }},
        NullArrayCase{"SkPlaneTwoPaddyDam_SetWeirFunc",
                      [](SkCtrlHandle ctrl)
                      {
                          // The reverse of the river table's case: the first column is good and
                          // the second is null.
                          const float d[3] = {0.0f, 0.1f, 0.2f};
                          SkPlaneTwoPaddyDam_SetWeirFunc(SkPlane_AddPaddyDam(SkPlane_Create(ctrl)), d, nullptr, 3);
                      }},
        NullArrayCase{"SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable",
                      [](SkCtrlHandle ctrl)
                      {
                          SkBldgZeroSimHandle basin = SkBldgZero_CreateSim(ctrl);
                          // Adding a gauge returns its index, which the getter turns into a
                          // handle.
                          SkBldgZeroWaterLevelGaugeHandle gauge =
                              SkBldgZeroSim_GetWaterLevelGauge(basin, SkBldgZeroSim_AddWaterLevelGauge(basin));
                          SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, nullptr, nullptr, 3);
                      }},
        NullArrayCase{"SkBldgZeroDrainagePump_SetPumpDischargeTimeseries",
                      [](SkCtrlHandle ctrl)
                      { SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(Station(ctrl), nullptr, 3); }},
        NullArrayCase{"SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries",
                      [](SkCtrlHandle ctrl)
                      { SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries(Station(ctrl), nullptr, 3); }}),
    [](const testing::TestParamInfo<NullArrayCase> &info) { return std::string(info.param.exportName); });

// Creates two stations on one connector and then drives both handles.
TEST(EngineBPConnApi, ASecondStationLeavesTheFirstHandleUsable)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkBldgZeroSimHandle basin = SkBldgZero_CreateSim(ctrl);
    SkBldgZeroSim_AddWaterLevelGauge(basin);
    SkBPConnHandle conn = SkBPConn_Create(ctrl);
    ASSERT_TRUE(SkBPConn_SetSims(conn, basin, SkPlane_Create(ctrl)));
    SkBldgZeroDrainagePumpHandle first = SkBPConn_CreateDrainagePump(conn, 0, 1, 1);
    SkBldgZeroDrainagePumpHandle second = SkBPConn_CreateDrainagePump(conn, 0, 2, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The first station is idle but alive until the controller goes (the sanitized run checks
    // that these calls touch no freed memory).
    SkBldgZeroDrainagePump_SetMode(first, 3);
    SkBldgZeroDrainagePump_SetMode(second, 1);
    // The two handles report different states after their calls, which shows that the second
    // station neither took over the first one's handle nor its mode.
    EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(first), 6);
    EXPECT_NE(SkBldgZeroDrainagePump_GetStatus(second), 6);
    SkCtrl_Destroy(ctrl);
}

} // namespace
