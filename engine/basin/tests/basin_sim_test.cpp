// The storage basin through its exports and a controller. A stand-in connector hands the basin a
// constant exchange through a gauge, the way the basin connectors do, and keeps its own account
// of the volume it handed over.
#include "SkEngine.h"

#include "basin/bldg_zero_sim.h"
#include "handles.h"
#include "sim_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using BldgZero::CBldgZeroSim;
using BldgZero::CBldgZeroWaterLevelGauge;

constexpr float kFltMax = 3.4028235e38f;

// Sets a constant exchange on a gauge in every PostStep, and counts what it handed over: the
// rate of the previous PostStep over the time since the previous Exchange.
class StandInConn : public CBaseConn
{
public:
    StandInConn(CBldgZeroWaterLevelGauge *gauge, float rate) : m_gauge(gauge), m_rate(rate) {}
    void PostStep() override { m_gauge->SetQa(m_rate); }
    bool SetSims(CBaseSim *, CBaseSim *) override { return true; }
    void Configurate() override {}
    void Exchange(double t) override
    {
        if (m_started)
        {
            handed += static_cast<double>(m_rate) * (t - m_last);
        }
        m_started = true;
        m_last = t;
    }
    char GetType() const override { return kConnTypeBP; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override { return 0; }
    int GetSim1Index() const override { return 0; }

    double handed = 0.0;

private:
    CBldgZeroWaterLevelGauge *m_gauge;
    float m_rate;
    double m_last = 0.0;
    bool m_started = false;
    int m_index = -1;
};

// A simulator that only sets the global step.
class StandInSim : public CBaseSim
{
public:
    explicit StandInSim(double dt) : m_dt(dt) {}
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_target = t; }
    void Step() override { m_current = m_target; }
    double GetCurrentTime() const override { return m_current; }
    double GetDt() const override { return m_dt; }
    void ClearConnQa() override {}
    char GetType() const override { return kSimTypeRiver; }

private:
    double m_dt;
    double m_current = 0.0;
    double m_target = 0.0;
    int m_index = -1;
};

class BasinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctrl = SkCtrl_Create();
        basin = SkBldgZero_CreateSim(ctrl);
        EXPECT_EQ(SkBldgZeroSim_AddWaterLevelGauge(basin), 0);
        gauge = SkBldgZeroSim_GetWaterLevelGauge(basin, 0);
    }
    void TearDown() override { SkCtrl_Destroy(ctrl); }

    CBldgZeroSim &Sim() { return *FromHandle<CBldgZeroSim>(basin); }
    CBldgZeroWaterLevelGauge &Gauge() { return *FromHandle<CBldgZeroWaterLevelGauge>(gauge); }
    CSimCtrl &Ctrl() { return *FromHandle<CSimCtrl>(ctrl); }
    StandInConn &AddConn(float rate)
    {
        auto conn = std::make_unique<StandInConn>(&Gauge(), rate);
        StandInConn &ref = *conn;
        ref.SetIndex(Ctrl().AppendConn(std::move(conn)));
        return ref;
    }

    SkCtrlHandle ctrl = nullptr;
    SkBldgZeroSimHandle basin = nullptr;
    SkBldgZeroWaterLevelGaugeHandle gauge = nullptr;
};

TEST_F(BasinTest, RegistersAsABasinWithItsIndex)
{
    EXPECT_EQ(Ctrl().Sims().size(), 1u);
    EXPECT_EQ(Sim().GetIndex(), 0);
    EXPECT_EQ(Sim().GetType(), 0x15);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 1.0);
    SkBldgZeroSim_SetDt(basin, 0.5f);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 0.5);
}

TEST_F(BasinTest, GaugeIndexOutOfRangeGivesNull)
{
    EXPECT_EQ(SkBldgZeroSim_GetWaterLevelGauge(basin, -1), nullptr);
    EXPECT_EQ(SkBldgZeroSim_GetWaterLevelGauge(basin, 1), nullptr);
    EXPECT_EQ(SkBldgZeroSim_AddWaterLevelGauge(basin), 1);
    EXPECT_EQ(SkBldgZeroSim_GetWaterLevelGaugeNum(basin), 2);
    EXPECT_NE(SkBldgZeroSim_GetWaterLevelGauge(basin, 1), nullptr);
    EXPECT_EQ(SkBldgZeroSim_GetWaterLevelGauge(basin, 2), nullptr);
}

TEST_F(BasinTest, LevelRelations)
{
    // Relation 0 keeps the level whatever the volume.
    SkBldgZeroWaterLevelGauge_SetGroundLevel(gauge, 5.0f);
    SkBldgZeroWaterLevelGauge_Invalidate(gauge);
    SkBldgZeroSim_Configurate(basin);
    SkBldgZeroSim_SetWaterVolume(basin, 50.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 5.0f);
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(basin), 50.0f);

    // Relation 1: ground + volume / area, and the ground for a negative volume.
    SkBldgZeroWaterLevelGauge_SetBottomArea(gauge, 100.0f);
    SkBldgZeroSim_SetWaterVolume(basin, 50.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 5.5f);
    SkBldgZeroSim_SetWaterVolume(basin, -20.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 5.0f);

    // Relation 2 follows the table, extrapolated above, and reads its ground at volume 0.
    const float volumes[] = {200.0f, 0.0f, 100.0f};
    const float levels[] = {13.0f, 10.0f, 11.0f};
    SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, volumes, levels, 3);
    EXPECT_EQ(Gauge().GetGroundLevel(), 10.0f);
    const struct
    {
        float volume;
        float level;
    } rows[] = {{150.0f, 12.0f}, {300.0f, 15.0f}, {50.0f, 10.5f}, {-5.0f, 10.0f}};
    for (const auto &r : rows)
    {
        SkBldgZeroSim_SetWaterVolume(basin, r.volume);
        EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), r.level) << r.volume;
    }
    // A null or empty table changes nothing; a new one reuses the record.
    SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, nullptr, levels, 3);
    SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, volumes, levels, 0);
    SkBldgZeroSim_SetWaterVolume(basin, 150.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 12.0f);
    const float volumes2[] = {0.0f, 10.0f};
    const float levels2[] = {2.0f, 3.0f};
    SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(gauge, volumes2, levels2, 2);
    EXPECT_EQ(Gauge().GetGroundLevel(), 2.0f);
    SkBldgZeroSim_SetWaterVolume(basin, 5.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 2.5f);
}

TEST_F(BasinTest, GroundLevelKeepsTheDepthAndConfigurateResetsTheLevel)
{
    SkBldgZeroWaterLevelGauge_SetGroundLevel(gauge, 5.0f);
    SkBldgZeroWaterLevelGauge_SetBottomArea(gauge, 100.0f);
    SkBldgZeroSim_Configurate(basin);
    SkBldgZeroSim_SetWaterVolume(basin, 50.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 1.0), 1.0);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterDepth(gauge), 0.5f);
    EXPECT_TRUE(Gauge().IsWet());
    SkBldgZeroWaterLevelGauge_SetGroundLevel(gauge, 7.0f);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 7.5f);
    SkBldgZeroSim_Configurate(basin);
    EXPECT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(gauge), 7.0f);
}

TEST_F(BasinTest, InflowLimitWithAndWithoutCeiling)
{
    // Largest volume 100, volume 40, interval 10 s: 6 m3/s more fit.
    SkBldgZeroSim_SetDt(basin, 10.0f);
    SkBldgZeroWaterLevelGauge_SetBottomArea(gauge, 10.0f);
    SkBldgZeroWaterLevelGauge_SetGroundLevel(gauge, 0.0f);
    SkBldgZeroWaterLevelGauge_SetGroundLevelTop(gauge, 10.0f);
    SkBldgZeroSim_Configurate(basin);
    EXPECT_EQ(Gauge().GetMaxWaterVolume(), 100.0f);
    SkBldgZeroSim_SetWaterVolume(basin, 40.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 10.0), 10.0);
    EXPECT_FLOAT_EQ(Gauge().GetInflowLimit(), 6.0f);
    EXPECT_FLOAT_EQ(Gauge().GetOutflowLimit(), -4.0f);

    SkBldgZeroSim_SetHasCeil(basin, 0);
    SkBldgZeroSim_Configurate(basin);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 20.0), 20.0);
    EXPECT_EQ(Gauge().GetInflowLimit(), kFltMax);
}

TEST_F(BasinTest, ExchangeOfOneStepEntersTheNext)
{
    SkBldgZeroSim_SetWaterVolume(basin, 100.0f);
    StandInConn &conn = AddConn(-3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 1.0), 1.0); // the connector sets -3 after this step
    EXPECT_EQ(SkBldgZeroSim_GetDischargeOut(basin), 0.0f);
    EXPECT_EQ(SkBldgZeroSim_GetConnQa(basin), -3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 2.0), 2.0);
    EXPECT_EQ(SkBldgZeroSim_GetDischargeOut(basin), -3.0f);
    EXPECT_EQ(SkBldgZeroSim_GetDischargeIn(basin), 0.0f);
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(basin), 97.0f);
    EXPECT_EQ(conn.handed, -3.0);
}

TEST_F(BasinTest, TargetNotAheadChangesNothing)
{
    SkBldgZeroSim_SetWaterVolume(basin, 10.0f);
    Sim().AddPendingVolume(4.0f);
    Gauge().SetQa(2.0f);
    for (double target : {0.0, -1.0, std::nan("")})
    {
        Sim().SetTargetTime(target);
        Sim().Step();
        EXPECT_EQ(Sim().GetCurrentTime(), 0.0);
        EXPECT_EQ(Sim().GetWaterVolume(), 10.0);
        EXPECT_EQ(Sim().GetPendingVolume(), 4.0f);
        EXPECT_EQ(Sim().GetDischargeIn(), 0.0f);
        EXPECT_EQ(Sim().GetCumulativeVolumeChange(), 0.0f);
    }
}

TEST_F(BasinTest, PendingVolumeEntersWhole)
{
    Sim().AddPendingVolume(10.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 1.0), 1.0);
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(basin), 10.0f);
    EXPECT_EQ(SkBldgZeroSim_GetDischargeIn(basin), 10.0f);
    EXPECT_EQ(Sim().GetPendingVolume(), 0.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 2.0), 2.0);
    EXPECT_EQ(SkBldgZeroSim_GetDischargeIn(basin), 0.0f);
}

TEST_F(BasinTest, NonFiniteVolumeChangeFailsTheAdvance)
{
    Gauge().SetQa(std::numeric_limits<float>::infinity());
    EXPECT_EQ(SkCtrl_AdvanceTime(ctrl, 1.0), -1.0);
}

// A target that is not a whole number of steps ahead: the basin stops exactly there, with the
// exchange over the interval and the whole pending volume.
TEST_F(BasinTest, StepEndsExactlyAtTheTarget)
{
    const struct
    {
        float dt;
        double from;
        double to;
        float qa;
        float pending;
    } rows[] = {
        {1.0f, 0.0, 2.5, 2.0f, 10.0f}, {1.0f, 0.0, 0.25, 2.0f, 0.0f}, {1.0f, 0.5, 3.0, -4.0f, 5.0f},
        {0.0f, 0.0, 2.5, 2.0f, 10.0f}, {-1.0f, 0.0, 2.5, 2.0f, 0.0f},
    };
    for (const auto &r : rows)
    {
        CBldgZeroSim sim;
        sim.AddWaterLevelGauge();
        sim.SetTimeStep(r.dt);
        sim.SetTargetTime(r.from);
        sim.Step(); // reaches `from` (nothing to integrate yet)
        sim.GetWaterLevelGauge(0)->SetQa(r.qa);
        sim.AddPendingVolume(r.pending);
        sim.SetTargetTime(r.to);
        sim.Step();
        EXPECT_EQ(sim.GetCurrentTime(), r.to) << r.dt << " " << r.to;
        EXPECT_EQ(sim.GetWaterVolume(), r.qa * (r.to - r.from) + r.pending) << r.dt << " " << r.to;
        EXPECT_EQ(sim.GetDt(), static_cast<double>(r.dt));
        EXPECT_EQ(sim.GetPendingVolume(), 0.0f);
    }
}

// A 1 s basin under a 0.25 s global step holds, after every global step, exactly what the
// connector handed over (a basin that ran ahead in whole steps would lose the exchange of the
// steps it skipped).
TEST_F(BasinTest, ShorterGlobalStepLosesNoExchange)
{
    auto other = std::make_unique<StandInSim>(0.25);
    CBaseSim *sim = other.get();
    sim->SetIndex(Ctrl().RegisterSim(std::move(other)));
    StandInConn &conn = AddConn(2.0f);
    for (int k = 1; k <= 12; ++k)
    {
        ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 0.25 * k), 0.25 * k);
        EXPECT_EQ(Sim().GetCurrentTime(), 0.25 * k);
        EXPECT_EQ(Sim().GetWaterVolume(), conn.handed) << "after step " << k;
    }
    EXPECT_EQ(conn.handed, 5.5);
    EXPECT_EQ(SkCtrl_GetDt(ctrl), 0.25);
}

} // namespace
