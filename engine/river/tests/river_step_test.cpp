// The river's time step: the cases of the scheme and its step control, conservation and rest,
// threads and failures.
#include "river_fixtures.h"

#include "river/river_traverse.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace RiverOne::test
{
namespace
{

// Runs one river Step to the target, as the controller would.
void StepTo(CRiverOneSim &sim, double target)
{
    sim.SetTargetTime(target);
    sim.Step();
}

// The code a Step towards the target throws, 0 when it returns.
int StepFailure(CRiverOneSim &sim, double target)
{
    try
    {
        StepTo(sim, target);
    }
    catch (int code)
    {
        return code;
    }
    return 0;
}

struct StepCase
{
    const char *name;
    std::function<void()> run;
};

const StepCase kStepCases[] = {
    {"all-dry river stays dry, votes 4 and doubles only up to DtMax",
     []
     {
         RiverModel m;
         m.Build(5, 10.0, 8.0f, 0.1f, 0.001f);
         SkRiver_Configurate(m.river);
         // From a cap of 1 s the step doubles after every accepted step: 1 + 2 + 4 + 8 = 15 s.
         m.Sim().SetDtCap(1.0f);
         StepTo(m.Sim(), 8.0);
         EXPECT_EQ(m.Sim().GetCurrentTime(), 15.0);
         EXPECT_EQ(m.Sim().GetDt(), 8.0);
         m.Sim().SetDtCap(FLT_MAX);
         StepTo(m.Sim(), 40.0);
         EXPECT_EQ(m.Sim().GetCurrentTime(), 47.0);
         EXPECT_EQ(m.Sim().GetDt(), 8.0);
         EXPECT_EQ(m.Sim().GetUnit(0).VoteDt(GetCflMinSteps(), GetCflMinSteps2()), 4);
         const float *q = SkRiver_GetQ(m.river);
         for (int c = 0; c < 5; ++c)
             EXPECT_EQ(q[c], 0.0f);
         const std::vector<float> wlev(SkRiver_GetWlev(m.river), SkRiver_GetWlev(m.river) + 5);
         const float *bed = SkRiver_GetBedz(m.river);
         for (int c = 0; c < 5; ++c)
             EXPECT_EQ(wlev[c], bed[c]);
     }},
    {"a dry cell with a positive connector rate gets QaConn Dt / DxCell",
     []
     {
         RiverModel m;
         m.Build(5, 10.0, 2.0f, 0.1f);
         SkRiver_Configurate(m.river);
         m.Sim().AddCellQa(2, 5.0f);
         StepTo(m.Sim(), 2.0);
         EXPECT_FLOAT_EQ(m.CurA(2), 5.0f * 2.0f / 10.0f);
         EXPECT_EQ(m.Cell(2).unit->Cur().IsWet[m.Cell(2).slot], 1);
         EXPECT_EQ(m.CurA(1), 0.0f);
     }},
    {"a withdrawal leaves exactly 0, never less",
     []
     {
         RiverModel m;
         m.Build(5, 10.0, 10.0f, 0.1f);
         const float out[2] = {0.0f, -1.0f};
         SkRiver_AddBCondQaTs(m.river, 2, out, 1);
         SkRiver_Configurate(m.river);
         m.SetDepth(2, 0.05f); // 0.5 m2, less than Dt / DxCell = 1 m2 of withdrawal
         ASSERT_EQ(m.Cell(2).unit->Cur().IsWet[m.Cell(2).slot], 1);
         StepTo(m.Sim(), 10.0);
         EXPECT_EQ(m.CurA(2), 0.0f);
         EXPECT_FALSE(std::signbit(m.CurA(2)));
     }},
    {"equal levels give no flow",
     []
     {
         RiverModel m;
         m.Build(6, 10.0, 1.0f, 0.1f);
         m.CloseEnds();
         SkRiver_Configurate(m.river);
         for (int c = 0; c < 6; ++c)
             m.SetDepth(c, 1.0f);
         StepTo(m.Sim(), 5.0);
         const float *q = SkRiver_GetQ(m.river);
         for (int c = 0; c < 6; ++c)
             EXPECT_EQ(q[c], 0.0f) << c;
         EXPECT_EQ(m.CurA(3), 10.0f);
     }},
    {"no positive flow leaves a dry cell, negative flow enters it",
     []
     {
         RiverModel m;
         m.Build(6, 10.0, 0.0078125f, 0.001f);
         SkRiver_Configurate(m.river);
         m.SetDepth(3, 1.0f);
         // A positive discharge on the face from dry cell 2 into wet cell 3 cannot leave cell 2.
         const CellRef c3 = m.Cell(3);
         c3.unit->SetFloat(CRiverOneSimUnit::Set::Current, &CRiverOneSimUnit::State::Q, c3.slot, 1.0f);
         StepTo(m.Sim(), 0.0078125);
         EXPECT_EQ(m.CurQ(3), 0.0f);
         EXPECT_EQ(m.CurA(2), 0.0f);
         // The next step lets the higher cell 3 spill upstream into dry cell 2.
         StepTo(m.Sim(), 2 * 0.0078125);
         EXPECT_LT(m.CurQ(3), 0.0f);
         EXPECT_GT(m.CurQ(4), 0.0f);
     }},
    {"the default drain-count limit never halves",
     []
     {
         RiverModel m;
         m.Build(5, 10.0, 1.0f, 0.1f);
         SkRiver_Configurate(m.river);
         m.SetDepth(2, 0.1f);
         m.Sim().AddCellQa(2, -100.0f);
         CRiverOneSimUnit &u = m.Sim().GetUnit(0);
         EXPECT_NE(u.VoteDt(GetCflMinSteps(), GetCflMinSteps2()), 3);
         // 1 m2 x 10 m over 100 m3/s x 1 s: a tenth of a step. With a limit of 2 steps it halves.
         EXPECT_EQ(u.VoteDt(2.0f, 4.0f), 3);
         EXPECT_EQ(u.VoteDt(0.05f, 0.1f), 4);
         EXPECT_EQ(u.VoteDt(0.05f, 1.0f), 0);
     }},
    {"a halving below DtMin fails the advance and keeps the time",
     []
     {
         RiverModel m;
         m.Build(5, 1.0, 0.5f, 0.3f);
         m.CloseEnds();
         SkRiver_Configurate(m.river);
         for (int c = 0; c < 5; ++c)
             m.SetDepth(c, 1.0f); // g h = 9.8 > (0.85 x 1 / 0.5)^2
         EXPECT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), -1.0);
         EXPECT_EQ(m.Sim().GetCurrentTime(), 0.0);
         EXPECT_EQ(m.Sim().GetDt(), 0.25);
         EXPECT_EQ(m.CurA(2), 10.0f);
     }},
    {"a connector rate at cell 124 shows in unit 1 slot 0",
     []
     {
         RiverModel m;
         m.Build(200, 10.0, 1.0f, 0.1f);
         SkRiver_Configurate(m.river);
         m.Sim().AddCellQa(124, 2.5f);
         m.Sim().AddCellQa(125, 1.5f);
         CRiverOneSimUnit &u0 = m.Sim().GetUnit(0);
         CRiverOneSimUnit &u1 = m.Sim().GetUnit(1);
         EXPECT_EQ(u0.QaConn[126], 2.5f);
         EXPECT_EQ(u1.QaConn[0], 2.5f);
         EXPECT_EQ(u1.QaConn[1], 1.5f);
         EXPECT_EQ(u0.QaConn[127], 1.5f);
         m.Sim().ClearConnQa();
         EXPECT_EQ(u1.QaConn[0], 0.0f);
     }},
    {"a target at or below the current time returns at once, after the cap",
     []
     {
         RiverModel m;
         m.Build(5, 10.0, 4.0f, 0.5f);
         SkRiver_Configurate(m.river);
         m.Sim().SetDtCap(1.0f);
         StepTo(m.Sim(), 0.0);
         EXPECT_EQ(m.Sim().GetCurrentTime(), 0.0);
         EXPECT_EQ(m.Sim().GetDt(), 1.0);
         // A cap below DtMin is not applied.
         m.Sim().SetDtCap(0.25f);
         StepTo(m.Sim(), -1.0);
         EXPECT_EQ(m.Sim().GetDt(), 1.0);
     }},
};

class RiverStepCase : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(RiverStepCase, Runs)
{
    const StepCase &c = kStepCases[GetParam()];
    SCOPED_TRACE(c.name);
    c.run();
}

INSTANTIATE_TEST_SUITE_P(Scheme, RiverStepCase, ::testing::Range<std::size_t>(0, std::size(kStepCases)));

// A closed channel of 300 cells (3 units) filled through its upstream face holds exactly what
// came in.
TEST(RiverStep, ClosedChannelConservesTheInflow)
{
    RiverModel m;
    m.Build(300, 10.0, 2.0f, 0.01f, 0.0005f);
    const float inflow[2] = {0.0f, 4.0f};
    SkRiver_AddBCondInletQTs(m.river, 0, inflow, 1);
    SkRiver_AddBCondClose(m.river, 299);
    SkRiver_Configurate(m.river);
    ASSERT_EQ(m.Sim().GetUnitNum(), 3u);
    // Water in every unit from the start, so that flow crosses the unit boundaries.
    for (int c = 0; c < 300; ++c)
        m.SetDepth(c, 0.3f);
    const double before = m.Volume();
    const double t = SkCtrl_AdvanceTime(m.ctrl, 600.0);
    ASSERT_GE(t, 600.0);
    const double expected = before + 4.0 * t;
    EXPECT_NEAR(m.Volume(), expected, expected * 1e-5);
    const float *q = SkRiver_GetQ(m.river);
    EXPECT_GT(std::fabs(q[125]), 1e-3f);
    EXPECT_GT(std::fabs(q[251]), 1e-3f);
}

TEST(RiverStep, FlatLevelOverASlopingBedStaysAtRest)
{
    RiverModel m;
    m.Build(300, 10.0, 1.0f, 0.01f, 0.0005f);
    m.CloseEnds();
    SkRiver_Configurate(m.river);
    const float level = 0.5f; // the bed falls from 0 to -1.495 m
    for (int c = 0; c < 300; ++c)
        m.SetDepth(c, level - m.Cell(c).unit->Bedz[m.Cell(c).slot]);
    const double before = m.Volume();
    ASSERT_GT(SkCtrl_AdvanceTime(m.ctrl, 300.0), 0.0);
    const std::vector<float> q(SkRiver_GetQ(m.river), SkRiver_GetQ(m.river) + 300);
    const float *w = SkRiver_GetWlev(m.river);
    for (int c = 0; c < 300; ++c)
    {
        EXPECT_NEAR(w[c], level, 1e-3f) << c;
        EXPECT_NEAR(q[c], 0.0f, 1e-3f) << c;
    }
    EXPECT_NEAR(m.Volume(), before, before * 1e-5);
}

// A wave through a 3-unit river, as float arrays after the run.
std::vector<float> RunWave(int threads)
{
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (threads > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(threads);
    RiverModel m;
    m.Build(300, 10.0, 2.0f, 0.01f, 0.001f);
    const float inflow[6] = {0.0f, 1.0f, 200.0f, 40.0f, 400.0f, 5.0f};
    const float lateral[4] = {0.0f, 0.0f, 300.0f, -2.0f};
    SkRiver_AddBCondInletQTs(m.river, 0, inflow, 3);
    SkRiver_AddBCondQaTs(m.river, 180, lateral, 2);
    bool valid = false;
    SkRiver_AddBCondSemiperU(m.river, 299, 0, 0.0f, &valid, nullptr);
    EXPECT_TRUE(valid);
    SkRiver_Configurate(m.river);
    for (int c = 0; c < 300; ++c)
        m.SetDepth(c, 0.5f);
    EXPECT_GT(SkCtrl_AdvanceTime(m.ctrl, 500.0), 0.0);
    std::vector<float> out(SkRiver_GetQ(m.river), SkRiver_GetQ(m.river) + 300);
    const float *w = SkRiver_GetWlev(m.river);
    out.insert(out.end(), w, w + 300);
    return out;
}

TEST(RiverStep, OneThreadAndAllThreadsAgreeBitForBit)
{
    const std::vector<float> serial = RunWave(1);
    const std::vector<float> parallel = RunWave(0);
    ASSERT_EQ(serial.size(), parallel.size());
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
    EXPECT_GT(serial[250], 0.1f); // water moves in the lowest unit
}

TEST(RiverStep, NanInALateralSeriesStopsAMultiUnitRun)
{
    RiverModel m;
    m.Build(300, 10.0, 1.0f, 0.01f);
    const float bad[2] = {0.0f, std::nanf("")};
    SkRiver_AddBCondQaTs(m.river, 200, bad, 1);
    SkRiver_Configurate(m.river);
    EXPECT_EQ(SkCtrl_AdvanceTime(m.ctrl, 10.0), -1.0);
    EXPECT_EQ(m.Sim().GetCurrentTime(), 0.0);
}

TEST(RiverStep, ARiverWithoutAStepRangeFailsAtOnce)
{
    RiverModel m;
    m.Sections(5, 10.0);
    SkRiver_FinishLgTr(m.river);
    SkRiver_Configurate(m.river);
    EXPECT_EQ(SkCtrl_AdvanceTime(m.ctrl, 10.0), -1.0);
    // Stepped on its own towards a later target it throws 1 rather than loop for ever.
    EXPECT_EQ(StepFailure(m.Sim(), 1.0), 1);
    RiverModel zero;
    zero.Build(5, 10.0, 0.0f, 0.0f);
    SkRiver_Configurate(zero.river);
    EXPECT_EQ(SkCtrl_AdvanceTime(zero.ctrl, 10.0), -1.0);
}

} // namespace
} // namespace RiverOne::test

namespace RiverOne::test
{
namespace
{

// Outside the passes a cell with a stage-discharge relation shows the level of its relation at
// the cell's discharge: the mean of both faces' absolute discharges, or the signed discharge of
// its upstream face in the older mode.
TEST(RiverStep, StageDischargeRelationShowsItsLevel)
{
    for (int atFace : {0, 1})
    {
        RiverModel m;
        m.Build(6, 10.0, 0.5f, 0.01f);
        SkRiver_EnableBackwardCompatiblemUseHq(m.river, atFace);
        const float inflow[2] = {0.0f, 5.0f};
        SkRiver_AddBCondInletQTs(m.river, 0, inflow, 1);
        // Q = (h + 0)^2 for 0 <= Q <= 1e6: the level is the root of the discharge.
        SkRiverTraverse_SetHqTableCoef(SkRiver_GetTr(m.river, 2), 1.0f, 0.0f, 0.0f, 1e6f);
        SkRiver_Configurate(m.river);
        ASSERT_TRUE(m.Cell(2).unit->UseHq());
        for (int c = 0; c < 6; ++c)
            m.SetDepth(c, 1.0f);
        ASSERT_GT(SkCtrl_AdvanceTime(m.ctrl, 20.0), 0.0);
        const std::vector<float> q(SkRiver_GetQ(m.river), SkRiver_GetQ(m.river) + 6);
        const float *w = SkRiver_GetWlev(m.river);
        ASSERT_GT(q[2], 0.1f);
        const float shown = atFace ? q[2] : 0.5f * (std::fabs(q[2]) + std::fabs(q[3]));
        EXPECT_NEAR(w[2], std::sqrt(shown), 0.01f) << atFace;
        // The cell's own state keeps the scheme's level; a cell without a relation shows its own.
        const CellRef c2 = m.Cell(2);
        EXPECT_NE(c2.unit->Cur().Wlev[c2.slot], w[2]);
        const CellRef c1 = m.Cell(1);
        EXPECT_EQ(w[1], c1.unit->Cur().Wlev[c1.slot]);
    }
}

TEST(RiverStep, AStepThatNoLongerMovesTheTimeFails)
{
    // A dry river stepped to 2^40 s at its largest step, then capped to a step that the time can
    // no longer take in (2^40 + 2^-20 is 2^40 in double): the step throws 1 instead of looping.
    RiverModel m;
    m.Build(5, 10.0, 1099511627776.0f, 1e-9f);
    SkRiver_Configurate(m.river);
    StepTo(m.Sim(), 1099511627776.0);
    ASSERT_EQ(m.Sim().GetCurrentTime(), 1099511627776.0);
    m.Sim().SetDtCap(0x1p-20f);
    EXPECT_EQ(StepFailure(m.Sim(), 1099511627777.0), 1);
    EXPECT_EQ(m.Sim().GetCurrentTime(), 1099511627776.0);
}

} // namespace
} // namespace RiverOne::test
