// The boundary conditions, phase by phase, on rivers built through the flat interface. The
// confluence's main-river fields stand in for the river-river connector that writes them.
#include "river_fixtures.h"

#include "river/river_traverse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

namespace RiverOne::test
{
namespace
{

using State = CRiverOneSimUnit::State;

// The cast is unchecked: T must be the class the factory made for that index, or the access is
// undefined behaviour. The index is the one the add call returned.
template <class T> T &Condition(RiverModel &m, int index)
{
    return *static_cast<T *>(m.Sim().GetBCond(index));
}

struct BCondCase
{
    const char *name;
    std::function<void()> run;
};

// Each lambda captures nothing and builds its own RiverModel, so no row depends on another. A
// failing ASSERT leaves just its lambda. The row's position is the test parameter, so inserting a
// row renumbers those after it.
const BCondCase kCases[] = {
    {"the inflow recomputes its critical state only beyond 1e-4 relative",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         // A series is passed as time and value pairs, and the count is the number of pairs: one
         // pair here holds 10 m3/s at time 0.
         const float q[2] = {0.0f, 10.0f};
         auto &in = Condition<CInletQTs>(m, SkRiver_AddBCondInletQTs(m.river, 0, q, 1));
         SkRiver_Configurate(m.river);
         in.Apply(0);
         ASSERT_EQ(in.GetQ(), 10.0f);
         // Critical depth of 10 m3/s in a 10 m wide rectangle: (q^2 / g)^(1/3) per metre of width.
         EXPECT_NEAR(in.GetCriticalDepth(), std::cbrt(1.0 / kG), 0.01);
         struct Change
         {
             float value;
             bool recomputed;
         };
         // 10.0005 lies 5e-5 from the accepted 10 and is passed over, while 10.002 lies 2e-4 from
         // it and is taken. The second is still measured against 10, because the first did not
         // replace it.
         for (Change c : {Change{10.0f * (1.0f + 5e-5f), false}, Change{10.0f * (1.0f + 2e-4f), true}})
         {
             const float pair[2] = {0.0f, c.value};
             // Refilling the series in place keeps the condition object, and with it the discharge
             // last accepted, which the threshold needs as its reference.
             in.Series().Clear();
             in.Series().AppendPairs(pair, 1);
             in.Series().Restart();
             in.Apply(0);
             EXPECT_EQ(in.GetQ() == c.value, c.recomputed) << c.value;
             EXPECT_EQ(m.CurQ(0), in.GetQ());
         }
     }},
    {"an inflow onto a dry cell gives the face velocity min(vc, 0)",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         const float q[2] = {0.0f, 5.0f};
         auto &in = Condition<CInletQTs>(m, SkRiver_AddBCondInletQTs(m.river, 1, q, 1));
         SkRiver_Configurate(m.river);
         in.Apply(0);
         // With vc above 0, the 0 expected below can only come from the other side of the minimum,
         // not from vc itself.
         ASSERT_GT(in.GetCriticalVelocity(), 0.0f);
         const CellRef own = m.Cell(1);
         EXPECT_EQ(own.Cur().U[own.slot], 0.0f);
         EXPECT_EQ(own.Cur().Q[own.slot], 5.0f);
         // Wet: the smaller of vc and q / A.
         m.SetDepth(1, 2.0f);
         in.Apply(0);
         // At 2 m depth the area is 20 m2, so q / A is 0.25 m/s. The critical velocity for 0.5
         // m2/s is (g * 0.5)^(1/3), about 1.7 m/s, so q / A is the smaller.
         EXPECT_EQ(own.Cur().U[own.slot], std::min(in.GetCriticalVelocity(), 5.0f / 20.0f));
         in.Apply(2);
         EXPECT_EQ(own.New().Q[own.slot], 5.0f);
         // Phase 1 gives the upstream cell the critical area when the critical depth is above the
         // new depth of the own cell.
         own.unit->SetNewArea(own.slot, 0.0f);
         // No new area means a new depth of 0, below the critical depth of (0.5^2 / g)^(1/3),
         // about 0.29 m, so cell 0 receives the critical area, about 2.9 m2.
         in.Apply(1);
         const CellRef up = m.Cell(0);
         EXPECT_EQ(up.New().A[up.slot], in.GetCriticalArea());
     }},
    {"a closed end zeroes the face below in both states",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         auto &closed = Condition<CClosed>(m, SkRiver_AddBCondClose(m.river, 3));
         SkRiver_Configurate(m.river);
         const CellRef ghost = closed.Down();
         // Cell c of the first unit sits in slot c + 2, so cell 3 is in slot 5 and the face below
         // it belongs to ghost cell 4 in slot 6.
         ASSERT_EQ(ghost.slot, 6);
         for (auto set : {CRiverOneSimUnit::Set::Current, CRiverOneSimUnit::Set::Next})
         {
             ghost.unit->SetFloat(set, &State::Q, ghost.slot, 3.0f);
             ghost.unit->SetFloat(set, &State::U, ghost.slot, 1.0f);
         }
         closed.Apply(0);
         EXPECT_EQ(ghost.Cur().Q[ghost.slot], 0.0f);
         EXPECT_EQ(ghost.Cur().U[ghost.slot], 0.0f);
         // Phase 0 touches only the current state; the next one keeps its 3 until phase 2.
         EXPECT_EQ(ghost.New().Q[ghost.slot], 3.0f);
         closed.Apply(2);
         EXPECT_EQ(ghost.New().Q[ghost.slot], 0.0f);
         EXPECT_EQ(ghost.New().U[ghost.slot], 0.0f);
     }},
    {"the outlet takes its slope from the beds; an adverse one is valid only in critical mode",
     []
     {
         struct Case
         {
             float bedSlope;
             int mode;
             float slope;
             bool valid;
             float used;
         };
         // A slope of 0, a tiny one such as 5e-6 and NaN fall back to the bed slope, while 0.002
         // is used as given. On an adverse bed the fallback is negative and is accepted only with
         // a mode whose low byte is set: 1 passes, 0x100 counts as 0.
         constexpr Case cases[] = {
             {0.001f, 0, 0.0f, true, 0.001f},   {0.001f, 0, 0.002f, true, 0.002f},
             {0.001f, 0, 5e-6f, true, 0.001f},  {-0.001f, 0, 0.0f, false, -0.001f},
             {-0.001f, 1, 0.0f, true, -0.001f}, {-0.001f, 0x100, 0.0f, false, -0.001f},
             {0.001f, 0, NAN, true, 0.001f},
         };
         for (const Case &c : cases)
         {
             RiverModel m;
             m.Build(4, 100.0, 1.0f, 0.01f, c.bedSlope);
             // Starting from the opposite answer makes the check fail if the call leaves the flag
             // unwritten.
             bool valid = !c.valid;
             float used = 0.0f;
             const int index = SkRiver_AddBCondSemiperU(m.river, 3, c.mode, c.slope, &valid, &used);
             EXPECT_EQ(valid, c.valid) << c.bedSlope << " " << c.mode;
             EXPECT_NEAR(used, c.used, 1e-7f);
             EXPECT_EQ(Condition<CSemiperU>(m, index).GetModeFlag(), (c.mode & 0xff) != 0);
             SkRiver_AddBCondSemiperU(m.river, 3, c.mode, c.slope, nullptr, nullptr);
         }
     }},
    {"the outlet's normal depth never exceeds the upstream level",
     []
     {
         RiverModel m;
         m.Build(4, 100.0, 1.0f, 0.01f, 0.001f);
         bool valid = false;
         auto &out = Condition<CSemiperU>(m, SkRiver_AddBCondSemiperU(m.river, 3, 0, 0.0f, &valid, nullptr));
         SkRiver_Configurate(m.river);
         ASSERT_TRUE(valid);
         m.SetDepth(2, 0.2f);
         const CellRef own = m.Cell(3);
         // 50 m3/s in a 10 m wide channel would need far more than 0.3 m of uniform depth, so the
         // upstream level decides the result.
         own.unit->SetFloat(CRiverOneSimUnit::Set::Current, &State::Q, own.slot, 50.0f);
         out.Apply(0);
         // Upstream level over the own bed: 0.2 m of depth plus the 0.1 m of fall between them.
         EXPECT_NEAR(out.GetNormalDepth(), 0.3f, 1e-5f);
         // A small discharge has its uniform depth below that.
         own.unit->SetFloat(CRiverOneSimUnit::Set::Current, &State::Q, own.slot, 0.5f);
         out.Apply(0);
         const float hn = m.Sim().GetTr(3)->UniformDepth(0.5f, out.GetSlope(), 0.1f);
         EXPECT_NEAR(out.GetNormalDepth(), hn, 1e-3f);
         EXPECT_LT(out.GetNormalDepth(), 0.3f);
         // Phase 2 passes what arrives.
         own.unit->SetFloat(CRiverOneSimUnit::Set::Next, &State::Q, own.slot, 7.0f);
         out.Apply(2);
         // The face below the last cell is stored in the ghost cell's slot, so the outflow is read
         // there.
         EXPECT_EQ(out.Down().New().Q[out.Down().slot], 7.0f);
     }},
    {"the confluence chooses states 0 to 3 from mode, wetness and levels",
     []
     {
         struct Case
         {
             int mode;
             float depth; // of the own cell, bed at 0
             float mainLevel;
             std::uint8_t mainWet;
             int state;
         };
         // Mode 0 disregards the main level of 5: a wet cell gives 0, a dry one 2. In mode 2 a
         // main level below the bed gives 0, and one between the bed and the own level gives 1
         // even with a dry main river. A main level above the own one needs a wet main river for 1
         // and gives 2 otherwise. Equal levels, tried in mode 1, give 1. Mode 3 gives 3 here
         // although the cell and the main river are both dry.
         constexpr Case cases[] = {
             {0, 1.0f, 5.0f, 1, 0}, {0, 0.0f, 5.0f, 1, 2}, {2, 1.0f, -1.0f, 0, 0}, {2, 1.0f, 0.5f, 0, 1},
             {1, 1.0f, 1.0f, 0, 1}, {2, 0.0f, 0.5f, 1, 1}, {2, 0.0f, 0.5f, 0, 2},  {2, 1.0f, 2.0f, 0, 2},
             {2, 1.0f, 2.0f, 1, 1}, {3, 0.0f, 0.5f, 0, 3},
         };
         for (const Case &c : cases)
         {
             RiverModel m;
             m.Build(4, 10.0, 1.0f, 0.01f);
             auto &conf = Condition<CConfluence>(m, m.Sim().AddBCond(3, kBCondConfluence, nullptr, 0));
             SkRiver_Configurate(m.river);
             EXPECT_EQ(conf.mode, 2);
             EXPECT_EQ(conf.mainDepth, FLT_MAX);
             // A bound of -FLT_MAX clamps nothing, since no finite discharge lies below it.
             EXPECT_EQ(conf.lowerBound, -FLT_MAX);
             conf.mode = c.mode;
             conf.mainWaterLevel = c.mainLevel;
             conf.mainIsWet = c.mainWet;
             m.SetDepth(3, c.depth);
             conf.Apply(0);
             EXPECT_EQ(conf.GetState(), c.state) << c.mode << " " << c.depth << " " << c.mainLevel;
             // Another mode keeps the state.
             conf.mode = 9;
             conf.Apply(0);
             EXPECT_EQ(conf.GetState(), c.state);
         }
     }},
    {"state 1 sets the main level on the end, state 3 imposes the connector's discharge",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         auto &conf = Condition<CConfluence>(m, m.Sim().AddBCond(3, kBCondConfluence, nullptr, 0));
         SkRiver_Configurate(m.river);
         m.SetDepth(3, 1.0f);
         conf.mainWaterLevel = 0.5f;
         conf.Apply(0);
         ASSERT_EQ(conf.GetState(), 1);
         // Phase 0 has chosen state 1, so phase 1 can put the main level on the cell and on the
         // ghost below. With the bed at 0, level and depth are both 0.5 m.
         conf.Apply(1);
         const CellRef own = conf.Own();
         const CellRef down = conf.Down();
         EXPECT_NEAR(own.New().Dep[own.slot], 0.5f, 1e-6f);
         EXPECT_NEAR(down.New().Dep[down.slot], 0.5f, 1e-6f);
         conf.mode = 3;
         // Negative values point upstream, from the main river into this one. Phase 0 writes them
         // to the face as they are, so the checks can be exact.
         conf.cellDischarge = -2.0f;
         conf.imposedVelocity = -0.4f;
         conf.Apply(0);
         EXPECT_EQ(down.Cur().Q[down.slot], -2.0f);
         EXPECT_EQ(down.Cur().U[down.slot], -0.4f);
         conf.Apply(2);
         EXPECT_EQ(conf.GetResultDischarge(), -2.0f);
     }},
    {"mode 1 blocks reverse flow",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         auto &conf = Condition<CConfluence>(m, m.Sim().AddBCond(3, kBCondConfluence, nullptr, 0));
         SkRiver_Configurate(m.river);
         m.SetDepth(3, 1.0f);
         // Mode 2 runs as the contrast: the same reverse flow passes there, so the zeros belong to
         // mode 1.
         for (int mode : {1, 2})
         {
             conf.mode = mode;
             conf.mainWaterLevel = 0.5f;
             conf.Apply(0);
             const CellRef own = conf.Own();
             own.unit->SetFloat(CRiverOneSimUnit::Set::Next, &State::Q, own.slot, -1.0f);
             own.unit->SetFloat(CRiverOneSimUnit::Set::Next, &State::U, own.slot, -0.1f);
             conf.Apply(2);
             EXPECT_EQ(own.New().Q[own.slot], mode == 1 ? 0.0f : -1.0f);
             EXPECT_EQ(own.New().U[own.slot], mode == 1 ? 0.0f : -0.1f);
             EXPECT_EQ(conf.GetResultDischarge(), own.New().Q[own.slot]);
         }
     }},
    {"the lower bound clamps the next discharge and its velocity, not the current state",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         auto &conf = Condition<CConfluence>(m, m.Sim().AddBCond(3, kBCondConfluence, nullptr, 0));
         SkRiver_Configurate(m.river);
         m.SetDepth(3, 1.0f);
         conf.mainWaterLevel = 0.5f;
         // Water entering from the main river has a negative discharge, so the bound limits the
         // backflow: -5 is raised to -2.
         conf.lowerBound = -2.0f;
         conf.Apply(0);
         const CellRef own = conf.Own();
         own.unit->SetNewArea(own.slot, 8.0f);
         own.unit->SetFloat(CRiverOneSimUnit::Set::Next, &State::Q, own.slot, -5.0f);
         own.unit->SetFloat(CRiverOneSimUnit::Set::Current, &State::U, own.slot, 0.3f);
         conf.Apply(2);
         EXPECT_EQ(conf.GetResultDischarge(), -2.0f);
         EXPECT_EQ(own.New().Q[own.slot], -2.0f);
         EXPECT_EQ(own.New().U[own.slot], -2.0f / 8.0f);
         EXPECT_EQ(own.Cur().U[own.slot], 0.3f);
         // With no area left the velocity is 0.
         own.unit->SetNewArea(own.slot, 0.0f);
         // The previous phase 2 left -2 here, so -5 is set again to bring the clamp back into
         // play, now with an area that cannot be divided by.
         own.unit->SetFloat(CRiverOneSimUnit::Set::Next, &State::Q, own.slot, -5.0f);
         conf.Apply(2);
         EXPECT_EQ(own.New().U[own.slot], 0.0f);
     }},
    {"an estuary's level follows its series in every phase",
     []
     {
         RiverModel m;
         m.Build(4, 10.0, 1.0f, 0.01f);
         const float levels[4] = {0.0f, 1.0f, 10.0f, 2.0f};
         auto &est = Condition<CEstuary>(m, SkRiver_AddBCondEstuary(m.river, 3, levels, 2));
         // The level is set when the condition is added, before Configurate, from the first pair:
         // 1 m at time 0, rising to 2 m at 10 s.
         EXPECT_EQ(est.mainWaterLevel, 1.0f);
         EXPECT_EQ(est.mainIsWet, 1);
         SkRiver_Configurate(m.river);
         for (int phase : {0, 1, 2})
         {
             // Each phase gets its own time, giving 1.25, 1.5 and 1.75 m, so a phase that did not
             // copy the level would show the value of the one before.
             const float t = 2.5f * static_cast<float>(phase + 1);
             est.Series().Evaluate(t);
             est.Apply(phase);
             EXPECT_FLOAT_EQ(est.mainWaterLevel, 1.0f + t / 10.0f) << phase;
         }
         // Through the step: a dry river below a high estuary fills from its end.
         SkCtrl_AdvanceTime(m.ctrl, 5.0);
         // No cell was given a depth, so water in cell 3 can only have come through the estuary.
         EXPECT_GT(SkRiver_GetDep(m.river)[3], 0.0f);
     }},
};

class RiverBCondCase : public ::testing::TestWithParam<std::size_t>
{
};

// The parameter is an index into kCases, so the trace is what puts the row's name into a failure
// message.
TEST_P(RiverBCondCase, Runs)
{
    const BCondCase &c = kCases[GetParam()];
    SCOPED_TRACE(c.name);
    c.run();
}

INSTANTIATE_TEST_SUITE_P(Conditions, RiverBCondCase, ::testing::Range<std::size_t>(0, std::size(kCases)));

// Two identical series on one cell must add up: 1.5 + 1.5 = 3 m3/s bring 180 m3 in 60 s. If the
// second replaced the first, as a closed end replaces an estuary, only 90 would arrive.
TEST(RiverBCond, TwoLateralSeriesBothAct)
{
    RiverModel m;
    m.Build(10, 10.0, 1.0f, 0.01f);
    m.CloseEnds();
    const float q[2] = {0.0f, 1.5f};
    SkRiver_AddBCondQaTs(m.river, 4, q, 1);
    SkRiver_AddBCondQaTs(m.river, 4, q, 1);
    SkRiver_Configurate(m.river);
    const double t = SkCtrl_AdvanceTime(m.ctrl, 60.0);
    EXPECT_NEAR(m.Volume(), 3.0 * t, 3.0 * t * 1e-5);
}

} // namespace
} // namespace RiverOne::test
