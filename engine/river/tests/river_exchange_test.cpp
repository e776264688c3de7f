// Water that connectors move while a river runs ahead of the global step reaches the river.
#include "river_fixtures.h"

#include "base_sim.h"
#include "sim_ctrl.h"

#include <gtest/gtest.h>

#include <memory>

namespace RiverOne::test
{
namespace
{

// A simulator that always takes 1 s steps, setting the global step.
class OneSecondSim : public CBaseSim
{
public:
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_target = t; }
    void Step() override { m_time = m_target; }
    double GetCurrentTime() const override { return m_time; }
    double GetDt() const override { return 1.0; }
    void ClearConnQa() override {}
    char GetType() const override { return kSimTypeBldgZero; }

private:
    int m_index = -1;
    double m_target = 0.0;
    double m_time = 0.0;
};

// Takes a fixed rate out of one river cell, counting what it moved as a connector does: the rate
// set in PostStep times the time until the next Exchange.
class DrainConn : public CBaseConn
{
public:
    DrainConn(CRiverOneSim &river, int cell, float rate) : m_river(river), m_cell(cell), m_rate(rate) {}

    void PostStep() override
    {
        m_river.AddCellQa(m_cell, -m_rate);
        m_rateSet = true;
    }
    bool SetSims(CBaseSim *, CBaseSim *) override { return true; }
    void Configurate() override {}
    void Exchange(double t) override
    {
        if (m_rateSet)
            moved += static_cast<double>(m_rate) * (t - m_last);
        m_last = t;
    }
    char GetType() const override { return kConnTypeBR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override { return 0; }
    int GetSim1Index() const override { return 0; }

    double moved = 0.0;

private:
    CRiverOneSim &m_river;
    int m_cell;
    float m_rate;
    bool m_rateSet = false;
    double m_last = 0.0;
    int m_index = -1;
};

TEST(RiverExchange, ARiverAheadOfTheGlobalStepKeepsTheConnectorsWater)
{
    RiverModel m;
    m.Build(20, 100.0, 16.0f, 0.5f);
    m.CloseEnds();
    SkRiver_Configurate(m.river);
    for (int c = 0; c < 20; ++c)
        m.SetDepth(c, 2.0f);
    auto *ctrl = FromHandle<CSimCtrl>(m.ctrl);
    ctrl->RegisterSim(std::make_unique<OneSecondSim>());
    auto conn = std::make_unique<DrainConn>(m.Sim(), 10, 0.5f);
    DrainConn *drain = conn.get();
    ctrl->AppendConn(std::move(conn));
    const double before = m.Volume();
    // The river takes 16 s steps while the controller moves on by 1 s: it runs ahead for 15 of
    // every 16 global steps. Compared where the river's time meets the controller's.
    for (double t : {32.0, 48.0, 160.0})
    {
        ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, t), t);
        ASSERT_EQ(m.Sim().GetCurrentTime(), t);
        ASSERT_EQ(m.Sim().GetDt(), 16.0);
        EXPECT_NEAR(before - m.Volume(), drain->moved, 1e-3 * drain->moved) << t;
    }
    EXPECT_NEAR(drain->moved, 0.5 * 159.0, 1e-9);
}

} // namespace
} // namespace RiverOne::test
