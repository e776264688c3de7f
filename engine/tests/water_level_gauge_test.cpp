/*
 * Tests the time keeping and discharge hand-over of the water level gauge base class through a
 * small derived gauge. The gauge reads its level from a Host and adds discharges to it, so the
 * tests can change the input between updates and see what was passed on.
 */
#include "water_level_gauge.h"

#include <gtest/gtest.h>

namespace
{

// A host that holds one level and takes the discharges handed to it.
struct Host
{
    float level = 0.0f;
    float received = 0.0f;
};

class StandInGauge : public SkEngine::CBaseWaterLevelGauge
{
public:
    explicit StandInGauge(Host &host) : m_host(host) {}
    void Configurate() override
    {
        m_groundLevel = 1.0f;
        m_waterLevel = m_host.level;
        m_inflowLimit = 3.4028235e38f;
    }
    void Update(double t) override
    {
        // False means the time has not changed; returning here keeps the depth and limits of the
        // last real update.
        if (!AdvanceTo(t))
            return;
        m_waterLevel = m_host.level;
        m_waterDepth = m_waterLevel - m_groundLevel;
        m_wet = m_waterDepth > 0.0f;
        // Negative by convention: the rate that would empty the depth in one interval, so 2 m over
        // 4 s gives -0.5.
        m_outflowLimit = -(m_waterDepth * m_reciprocalInterval);
    }
    void ApplyQa() override { m_host.received += m_qa; }

private:
    // Held by reference, so the host must outlive the gauge.
    Host &m_host;
};

TEST(WaterLevelGauge, RepeatedUpdateChangesNothing)
{
    Host host;
    host.level = 3.0f;
    StandInGauge gauge(host);
    EXPECT_EQ(gauge.GetTime(), 0.0);
    EXPECT_EQ(gauge.GetInflowLimit(), 0.0f);
    gauge.Configurate();

    gauge.Update(0.0); // the time of creation: nothing changes
    EXPECT_EQ(gauge.GetWaterDepth(), 0.0f);

    gauge.Update(4.0);
    EXPECT_EQ(gauge.GetInterval(), 4.0);
    EXPECT_EQ(gauge.GetReciprocalInterval(), 0.25f);
    EXPECT_EQ(gauge.GetWaterDepth(), 2.0f);
    EXPECT_EQ(gauge.GetOutflowLimit(), -0.5f);
    EXPECT_TRUE(gauge.IsWet());

    // Were the second update at time 4 not ignored, the level would read 9 and the depth 8.
    host.level = 9.0f;
    gauge.Update(4.0);
    EXPECT_EQ(gauge.GetPreviousTime(), 0.0);
    EXPECT_EQ(gauge.GetInterval(), 4.0);
    EXPECT_EQ(SkEngine::GaugeGetWaterLevel(gauge), 3.0f);
    EXPECT_EQ(SkEngine::GaugeGetWaterDepth(gauge), 2.0f);
    EXPECT_EQ(gauge.GetOutflowLimit(), -0.5f);
}

TEST(WaterLevelGauge, IntervalNotPositiveGivesReciprocalZero)
{
    Host host;
    StandInGauge gauge(host);
    gauge.Update(10.0);
    EXPECT_EQ(gauge.GetReciprocalInterval(), 0.1f);
    // Going back from 10 to 5 stores the interval as -5, but its reciprocal becomes 0 instead of
    // -0.2.
    gauge.Update(5.0);
    EXPECT_EQ(gauge.GetInterval(), -5.0);
    EXPECT_EQ(gauge.GetReciprocalInterval(), 0.0f);
}

TEST(WaterLevelGauge, ClearQaKeepsWhatWasHandedOn)
{
    Host host;
    StandInGauge gauge(host);
    gauge.SetQa(2.5f);
    EXPECT_EQ(gauge.GetQa(), 2.5f);
    EXPECT_EQ(host.received, 2.5f);
    gauge.ClearQa();
    EXPECT_EQ(gauge.GetQa(), 0.0f);
    EXPECT_EQ(host.received, 2.5f);
}

} // namespace
