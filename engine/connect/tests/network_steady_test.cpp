// The steady-flow start of a river network: the order the confluences give (counts, a cycle),
// discharges accumulated down a chain and into a river with two tributaries, levels handed up
// to the tributaries before they are solved, diversions left out, and every river's conditions
// as they were.
#include "conn_fixtures.h"

#include "connect/rr_conn.h"
#include "river/river_network_steady.h"
#include "sim_ctrl.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ConnTest
{
namespace
{

using RiverOne::PlanSteadyFlow;

// Each condition's index, type and cell, in list order.
std::vector<std::tuple<int, int, int>> Conditions(SkRiverHandle river)
{
    std::vector<std::tuple<int, int, int>> list;
    const CRiverOneSim &sim = Model::Sim(river);
    for (std::size_t k = 0; k < sim.GetBCondNum(); ++k)
    {
        const RiverOne::CBCond &bc = *sim.GetBCond(static_cast<int>(k));
        list.emplace_back(bc.GetIndex(), bc.GetType(), bc.GetCell());
    }
    return list;
}

// A river of n cells 100 m apart falling 1 in 1000 from bed0, with an inflow q at cell 0; its
// last cell is left to a confluence (or gets an estuary at `outlet` when that is given).
SkRiverHandle Reach(Model &m, int n, float bed0, float q, float outlet = kNoLevel)
{
    SkRiverHandle river = m.River(n, 100.0, bed0, 0.001f, 1.0f);
    Model::Inflow(river, q);
    if (outlet != kNoLevel)
    {
        const float level[2] = {0.0f, outlet};
        SkRiver_AddBCondEstuary(river, n - 1, level, 1);
    }
    SkRiver_Configurate(river);
    return river;
}

void Join(Model &m, SkRiverHandle main, SkRiverHandle trib, int k)
{
    SkRRConnHandle conn = SkRRConn_Create(m.ctrl);
    SkRRConn_SetSims(conn, main, trib);
    SkRRConn_Connect(conn, k);
    SkRRConn_Configurate(conn);
}

float LastQ(SkRiverHandle river)
{
    return SkRiver_GetQ(river)[SkRiver_GetCellNum(river) - 1];
}

float LastLevel(SkRiverHandle river)
{
    return SkRiver_GetWlev(river)[SkRiver_GetCellNum(river) - 1];
}

const CSimCtrl &Ctrl(const Model &m)
{
    return *FromHandle<CSimCtrl>(m.ctrl);
}

TEST(NetworkSteadyFlow, ChainSolvesFromTheOutletUp)
{
    // A joins B at B's cell 2, B joins C at C's cell 3; each tributary's bed ends at the bed of
    // the river it joins. Registered out of order, so that only the counts give the order.
    Model m;
    SkRiverHandle c = Reach(m, 8, 0.0f, 5.0f, 3.0f);
    SkRiverHandle a = Reach(m, 5, 0.4f, 2.0f);
    SkRiverHandle b = Reach(m, 6, 0.2f, 3.0f);
    Join(m, b, a, 2);
    Join(m, c, b, 3);
    const auto conditionsA = Conditions(a);
    const auto conditionsB = Conditions(b);
    const auto conditionsC = Conditions(c);

    const RiverOne::SteadyFlowOrder order = PlanSteadyFlow(Ctrl(m));
    ASSERT_EQ(order.rivers.size(), 3u);
    EXPECT_EQ(order.rivers[0], &Model::Sim(a));
    EXPECT_EQ(order.rivers[1], &Model::Sim(b));
    EXPECT_EQ(order.rivers[2], &Model::Sim(c));
    EXPECT_EQ(order.counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(order.confluences.size(), 2u);

    SkCtrl_InitByRiverSteadyFlow(m.ctrl);
    // Discharges accumulate downstream: A into B, B (with A) into C at its junction.
    EXPECT_EQ(LastQ(a), 2.0f);
    EXPECT_EQ(SkRiver_GetQ(b)[1], 3.0f);
    EXPECT_EQ(LastQ(b), 5.0f);
    EXPECT_EQ(SkRiver_GetQ(c)[2], 5.0f);
    EXPECT_EQ(SkRiver_GetQ(c)[3], 10.0f);
    EXPECT_EQ(LastQ(c), 10.0f);
    // Levels go up: C was solved before B's end took C's level, B before A's end took B's.
    EXPECT_NEAR(LastLevel(b), SkRiver_GetWlev(c)[3], 1e-5f);
    EXPECT_NEAR(LastLevel(a), SkRiver_GetWlev(b)[2], 1e-5f);
    EXPECT_GT(SkRiver_GetWlev(c)[3], 3.0f); // a backwater above the outlet's level
    EXPECT_EQ(Conditions(a), conditionsA);
    EXPECT_EQ(Conditions(b), conditionsB);
    EXPECT_EQ(Conditions(c), conditionsC);
}

// A main river with two tributaries, at cells 2 and 5, and a branch river that a diversion can
// feed from the main river.
struct TwoTributaries
{
    explicit TwoTributaries(bool diversion)
    {
        main = Reach(m, 8, 0.0f, 4.0f, 2.5f);
        trib1 = Reach(m, 4, 0.1f, 1.5f);
        trib2 = Reach(m, 5, -0.1f, 2.5f);
        branch = Reach(m, 4, -0.2f, 0.5f, 1.5f);
        Join(m, main, trib1, 2);
        Join(m, main, trib2, 5);
        if (diversion)
        {
            SkRRConnHandle conn = SkRRConn_Create(m.ctrl);
            SkRRConn_SetSims(conn, main, branch);
            SkBldgZeroIntakeHandle intake;
            SkRRConn_ConnectAsDiversionWithIntake(conn, 350.0, 300.0, 400.0, 0, &intake);
            SkBldgZeroIntake_SetFixedQuantity(intake, 1.0f);
            SkRRConn_Configurate(conn);
        }
    }
    std::vector<float> Results(SkRiverHandle river)
    {
        const int n = SkRiver_GetCellNum(river);
        std::vector<float> r(SkRiver_GetQ(river), SkRiver_GetQ(river) + n);
        const float *w = SkRiver_GetWlev(river);
        r.insert(r.end(), w, w + n);
        return r;
    }

    Model m;
    SkRiverHandle main, trib1, trib2, branch;
};

TEST(NetworkSteadyFlow, TwoTributariesAddTwoInflowsAndTakeTheMainLevels)
{
    TwoTributaries net(false);
    const auto conditions = Conditions(net.main);
    const RiverOne::SteadyFlowOrder order = PlanSteadyFlow(Ctrl(net.m));
    ASSERT_EQ(order.rivers.size(), 4u);
    EXPECT_EQ(order.rivers.back(), &Model::Sim(net.main));
    EXPECT_EQ(order.counts.back(), 3);

    SkCtrl_InitByRiverSteadyFlow(net.m.ctrl);
    const float *q = SkRiver_GetQ(net.main);
    EXPECT_EQ(q[1], 4.0f);
    EXPECT_EQ(q[2], 5.5f);
    EXPECT_EQ(q[5], 8.0f);
    EXPECT_EQ(LastQ(net.main), 8.0f);
    EXPECT_NEAR(LastLevel(net.trib1), SkRiver_GetWlev(net.main)[2], 1e-5f);
    EXPECT_NEAR(LastLevel(net.trib2), SkRiver_GetWlev(net.main)[5], 1e-5f);
    EXPECT_EQ(Conditions(net.main), conditions);
}

TEST(NetworkSteadyFlow, DiversionChangesNothing)
{
    TwoTributaries plain(false);
    TwoTributaries diverted(true);
    EXPECT_EQ(PlanSteadyFlow(Ctrl(diverted.m)).confluences.size(), 2u);
    SkCtrl_InitByRiverSteadyFlow(plain.m.ctrl);
    SkCtrl_InitByRiverSteadyFlow(diverted.m.ctrl);
    EXPECT_EQ(diverted.Results(diverted.main), plain.Results(plain.main));
    EXPECT_EQ(diverted.Results(diverted.trib1), plain.Results(plain.trib1));
    EXPECT_EQ(diverted.Results(diverted.trib2), plain.Results(plain.trib2));
    EXPECT_EQ(diverted.Results(diverted.branch), plain.Results(plain.branch));
}

TEST(NetworkSteadyFlow, CycleOfConfluencesEnds)
{
    Model m;
    SkRiverHandle p = Reach(m, 5, 0.5f, 1.0f);
    SkRiverHandle q = Reach(m, 5, 0.5f, 1.0f);
    Join(m, q, p, 2);
    Join(m, p, q, 2);
    const auto conditionsP = Conditions(p);
    const auto conditionsQ = Conditions(q);
    const RiverOne::SteadyFlowOrder order = PlanSteadyFlow(Ctrl(m));
    EXPECT_EQ(order.counts, (std::vector<int>{1, 1}));
    SkCtrl_InitByRiverSteadyFlow(m.ctrl);
    EXPECT_EQ(Conditions(p), conditionsP);
    EXPECT_EQ(Conditions(q), conditionsQ);
}

} // namespace
} // namespace ConnTest
