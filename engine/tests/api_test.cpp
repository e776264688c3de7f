// The controller, assimilation list and streams through the flat interface alone.
#include "SkEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kNoSimStep = 3.4028234663852886e38;

class EngineApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ctrl = SkCtrl_Create();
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
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, std::nan("")), 0.0);
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), 0.0);

    // One step, of the "no step" length.
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 1.0), kNoSimStep);
    EXPECT_EQ(SkCtrl_GetCurrentTime(m_ctrl), kNoSimStep);
    EXPECT_EQ(SkCtrl_GetDt(m_ctrl), kNoSimStep);
    EXPECT_EQ(SkCtrl_AdvanceTime(m_ctrl, 2.0), kNoSimStep);
}

TEST_F(EngineApi, LeveeInitWithoutBreachesAndNullHandlesDoNothing)
{
    SkCtrl_InitLeveeSimCtrl(m_ctrl, 0);
    SkCtrl_InitLeveeSimCtrl(m_ctrl, 1);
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
    EXPECT_NE(first, second);
    EXPECT_EQ(SkAssimCtrl_Update(second, 5.0), 0);
}

TEST(EngineStreamApi, ConnectWithOrWithoutTagCallback)
{
    const auto data = [](void *, void *, int64_t count) -> int64_t { return count; };
    SkEngineStreamHandle inline_tags = SkEngineStream_Connect(nullptr, data, nullptr);
    SkEngineStreamHandle separate = SkEngineStream_Connect(nullptr, data, data);
    EXPECT_NE(inline_tags, nullptr);
    EXPECT_NE(separate, nullptr);
    SkEngineStream_Disconnect(inline_tags);
    SkEngineStream_Disconnect(separate);
}

} // namespace
