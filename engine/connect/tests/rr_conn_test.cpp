// River-river connector through the flat interface, stepped by the controller: the plain
// confluence's condition values and conservation over a small network, the diversion's stretch,
// joined cell and withdrawal bound, and the pump confluence's statuses and transfers. River
// cells and conditions are read on the rivers themselves.
#include "conn_fixtures.h"

#include "basin/gate_weir_formulas.h"
#include "connect/rr_conn.h"
#include "river/river_point_locator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ConnTest
{
namespace
{

using RiverOne::CConfluence;
using RiverOne::CRiverPointLocator;

CRRConn &Conn(SkRRConnHandle conn)
{
    return *FromHandle<CRRConn>(conn);
}

CConfluence &ConfluenceOf(SkRiverHandle river, SkRRConnHandle conn)
{
    RiverOne::CBCond *bc = Model::Sim(river).GetBCond(Conn(conn).GetUnit()->GetBCondIndex());
    EXPECT_NE(bc, nullptr);
    return *static_cast<CConfluence *>(bc);
}

SkRRConnHandle Connect(Model &m, SkRiverHandle main, SkRiverHandle trib, int k)
{
    SkRRConnHandle conn = SkRRConn_Create(m.ctrl);
    EXPECT_TRUE(SkRRConn_SetSims(conn, main, trib));
    EXPECT_TRUE(SkRRConn_Connect(conn, k));
    return conn;
}

// ---- Plain confluence ----------------------------------------------------------------------------

TEST(RRConnConfluence, PassesTheMainRiverAndTakesTheTributaryOutflow)
{
    Model m;
    SkRiverHandle main = m.River(6, 10.0, 0.0f);
    SkRiverHandle trib = m.River(4, 10.0, 1.0f);
    Model::CloseAndConfigure(main);
    Model::OpenAndConfigure(trib);
    Model::Fill(main, 2.0f);
    Model::Fill(trib, 2.6f);
    const std::size_t before = Model::Sim(trib).GetBCondNum();

    SkRRConnHandle conn = Connect(m, main, trib, 3);
    SkRRConn_Configurate(conn);
    ASSERT_EQ(Model::Sim(trib).GetBCondNum(), before + 1);
    CConfluence &bc = ConfluenceOf(trib, conn);
    EXPECT_EQ(bc.GetCell(), 3);
    EXPECT_EQ(bc.GetType(), RiverOne::kBCondConfluence);

    for (int step = 0; step < 3; ++step)
    {
        ASSERT_GT(m.Advance(0.5), 0.0);
        EXPECT_EQ(bc.mainWaterLevel, Model::Wlev(main, 3));
        EXPECT_EQ(bc.mainDepth, SkRiver_GetDep(main)[3]);
        EXPECT_EQ(bc.mainIsWet, 1);
        // Reverse flow at most the main cell's water per main-river step (0.5 s).
        EXPECT_EQ(bc.lowerBound, std::min(-(Model::A(main, 3) * 10.0f) / 0.5f, 0.0f));
        // The tributary's outflow of its last step enters cell 3, and only it.
        EXPECT_EQ(Model::Qa(main, 3), bc.GetResultDischarge());
        EXPECT_EQ(Model::QaSum(main), bc.GetResultDischarge());
        EXPECT_EQ(SkRRConn_GetCurrentConnQa(conn), 0.0f);
        EXPECT_EQ(SkRRConn_GetRiver0CurrentWaterLevel(conn), Model::Wlev(main, 3));
        EXPECT_EQ(SkRRConn_GetRiver1CurrentWaterLevel(conn), Model::Wlev(trib, 3));
        EXPECT_EQ(SkRRConn_GetRiver1CurrentDepth(conn), SkRiver_GetDep(trib)[3]);
    }
    EXPECT_GT(bc.GetResultDischarge(), 0.0f); // the higher tributary flows out
}

TEST(RRConnConfluence, UseHqTakesTheShadowOfTheMainRiver)
{
    Model m;
    SkRiverHandle main = m.River(6, 10.0, 0.0f, 0.0f, 0.5f, true);
    SkRiverHandle trib = m.River(4, 10.0, 1.0f);
    Model::CloseAndConfigure(main);
    Model::CloseAndConfigure(trib);
    Model::Fill(main, 2.0f);
    SkRRConnHandle conn = SkRRConn_Create(m.ctrl);
    SkRRConn_SetSims(conn, main, trib);
    SkRRConn_SetUseMainRiverWaterLevelWithHq(conn, 0); // no unit yet: no effect
    SkRRConn_Connect(conn, 3);                           // a plain confluence starts with use-HQ
    SkRRConn_Configurate(conn);

    ASSERT_GT(m.Advance(0.5), 0.0);
    const CellRef k = Model::Cell(main, 3);
    ASSERT_TRUE(k.unit->UseHq());
    const float shadowLevel = k.unit->GetShadow()->WlevHq[k.slot];
    ASSERT_NE(shadowLevel, Model::Wlev(main, 3));
    CConfluence &bc = ConfluenceOf(trib, conn);
    EXPECT_EQ(bc.mainWaterLevel, shadowLevel);
    EXPECT_EQ(bc.mainDepth, k.unit->GetShadow()->DepHq[k.slot]);
    EXPECT_EQ(SkRRConn_GetRiver0CurrentWaterLevel(conn), shadowLevel);

    SkRRConn_SetUseMainRiverWaterLevelWithHq(conn, 0);
    ASSERT_GT(m.Advance(0.5), 0.0);
    EXPECT_EQ(bc.mainWaterLevel, Model::Wlev(main, 3));
    EXPECT_EQ(bc.mainDepth, k.Cur().Dep[k.slot]);
}

TEST(RRConnConfluence, TwoTributariesConserveWater)
{
    Model m;
    SkRiverHandle main = m.River(10, 10.0, 0.0f);
    SkRiverHandle trib1 = m.River(5, 10.0, 0.5f, 0.005f);
    SkRiverHandle trib2 = m.River(6, 10.0, 0.4f, 0.004f);
    const float q0 = 3.0f;
    const float q1 = 2.0f;
    const float q2 = 1.5f;
    Model::CloseAndConfigure(main, q0);
    for (auto [trib, q] : {std::pair{trib1, q1}, std::pair{trib2, q2}})
    {
        Model::OpenAndConfigure(trib, q);
        Model::Fill(trib, 1.0f);
    }
    Model::Fill(main, 1.0f);
    SkRRConn_Configurate(Connect(m, main, trib1, 3));
    SkRRConn_Configurate(Connect(m, main, trib2, 7));

    // The tributaries' last cells take the main river's level: they hold no water of their own.
    const auto stored = [&] {
        return Model::Volume(main) + Model::Volume(trib1, 0, 3) + Model::Volume(trib2, 0, 4);
    };
    const double v0 = stored();
    const int steps = 200;
    for (int step = 0; step < steps; ++step)
        ASSERT_GT(m.Advance(0.5), 0.0);
    ASSERT_DOUBLE_EQ(SkCtrl_GetCurrentTime(m.ctrl), steps * 0.5);
    const double inflow = (static_cast<double>(q0) + q1 + q2) * steps * 0.5;
    EXPECT_NEAR(stored() - v0, inflow, 1e-5 * v0);
    // Both tributaries did deliver into the main river.
    EXPECT_GT(Model::Qa(main, 3), 0.0f);
    EXPECT_GT(Model::Qa(main, 7), 0.0f);
}

// ---- Diversion -----------------------------------------------------------------------------------

struct DiversionNet
{
    DiversionNet()
    {
        main = m.River(6, 10.0, 0.0f);
        branch = m.River(4, 10.0, 1.0f);
        Model::CloseAndConfigure(main);
        Model::CloseAndConfigure(branch);
        Model::Fill(main, 2.0f);
        conn = SkRRConn_Create(m.ctrl);
        SkRRConn_SetSims(conn, main, branch);
    }
    CRRConnUnitDiversion &Unit() { return *static_cast<CRRConnUnitDiversion *>(Conn(conn).GetUnit()); }
    CRiverPointLocator &Locator() { return *Unit().GetLocator(); }

    Model m;
    SkRiverHandle main;
    SkRiverHandle branch;
    SkRRConnHandle conn;
};

TEST(RRConnDiversion, StretchFitsIntoTheRiverAndThePointGivesTheJoinedCell)
{
    struct Case
    {
        double s, start, end;
        double fittedStart, fittedEnd, length;
        int joined;
    };
    const Case cases[] = {
        {25.0, 20.0, 30.0, 20.0, 30.0, 10.0, 3},   // inside: unchanged; half way rounds downstream
        {45.0, 40.0, 60.0, 30.0, 50.0, 20.0, 5},   // past the last cell: moved upstream
        {-5.0, -10.0, 5.0, 0.0, 15.0, 15.0, 0},    // before the first cell: moved downstream
        {80.0, 10.0, 20.0, 10.0, 20.0, 10.0, 5},   // a point beyond the river: the last cell
        {-30.0, 10.0, 20.0, 10.0, 20.0, 10.0, 0},  // before it: the first cell
        {14.0, 10.0, 20.0, 10.0, 20.0, 10.0, 1},   // floor(1 + 0.4 + 0.5)
        {15.0, 10.0, 20.0, 10.0, 20.0, 10.0, 2},   // floor(1 + 0.5 + 0.5)
        {-9.0, -100.0, 100.0, 0.0, 50.0, 50.0, 0}, // longer than the river: cut to it
    };
    for (const Case &c : cases)
    {
        DiversionNet n;
        SkBldgZeroIntakeHandle intake = nullptr;
        EXPECT_TRUE(SkRRConn_ConnectAsDiversionWithIntake(n.conn, c.s, c.start, c.end, 1, &intake)) << c.s;
        ASSERT_NE(intake, nullptr);
        EXPECT_EQ(n.Unit().GetType(), kRRUnitDiversion);
        EXPECT_EQ(n.Unit().GetRiver0Cell(), c.joined) << c.s;
        EXPECT_EQ(n.Unit().GetRiver1Cell(), 0);
        EXPECT_DOUBLE_EQ(n.Locator().GetStretchStart(), c.fittedStart) << c.s;
        EXPECT_DOUBLE_EQ(n.Locator().GetStretchEnd(), c.fittedEnd) << c.s;
        EXPECT_DOUBLE_EQ(n.Locator().GetStretchLength(), c.length) << c.s;
        // Whatever the fitting did, the stretch gives what the branch receives.
        double share = 0.0;
        for (float w : n.Locator().GetStretchWeights())
            share += w;
        EXPECT_NEAR(share, 1.0, 1e-6) << c.s;
    }
}

TEST(RRConnDiversion, InvertedStretchKeepsTheOldUnit)
{
    DiversionNet n;
    ASSERT_TRUE(SkRRConn_ConnectAsDiversionWithIntake(n.conn, 25.0, 20.0, 30.0, 0, nullptr));
    CRRConnUnit *old = Conn(n.conn).GetUnit();
    for (double end : {20.0, 10.0})
    {
        SkBldgZeroWeirHandle weir = nullptr;
        EXPECT_FALSE(SkRRConn_ConnectAsDiversionWithWeir(n.conn, 25.0, 20.0, end, 0, &weir));
        ASSERT_NE(weir, nullptr);
        // Handed out and usable, though attached to nothing.
        SkBldgZeroWeir_SetWidth(weir, 3.0f);
        EXPECT_EQ(Conn(n.conn).GetUnit(), old);
    }
    // Each Connect replaces the unit; use-HQ comes with the kind.
    SkRRConn_Connect(n.conn, 2);
    EXPECT_EQ(Conn(n.conn).GetUnit()->GetType(), kRRUnitConfluence);
    EXPECT_TRUE(Conn(n.conn).GetUnit()->GetUseHq());
    SkRRConn_ConnectAsDiversionWithSluice(n.conn, 25.0, 20.0, 30.0, 0, nullptr);
    EXPECT_EQ(Conn(n.conn).GetUnit()->GetType(), kRRUnitDiversion);
    EXPECT_FALSE(Conn(n.conn).GetUnit()->GetUseHq());
}

TEST(RRConnDiversion, StructuresTakeTheirDischargeIntoTheBranch)
{
    // Main river still at 2 m over a bed at 0, branch dry on a bed at 1: the structures see the
    // upstream level 2 and a dry downstream side.
    enum Kind
    {
        kWeir,
        kSluice,
        kIntake
    };
    struct Case
    {
        Kind kind;
        float expected;
    };
    float v;
    float d;
    int regime;
    // Crest 1.5 (above both beds), width 2: free overflow of 0.5 m.
    const float weirQ =
        2.0f * CalcWeirDischarge(1.5f, 2.0f, 1.0f, 1, 0, kWeirFreeCoef, kWeirSubmergedCoef, &v, &d, &regime);
    // Sill 1.5, opening 0.2: a free orifice.
    const float sluiceQ = 2.0f * CalcSluiceDischarge(1.5f, 1.7f, 2.0f, 1.0f, 1, 0, &v, &d, &regime);
    ASSERT_EQ(regime, 3);
    const Case cases[] = {{kWeir, weirQ}, {kSluice, sluiceQ}, {kIntake, 0.7f}};
    for (const Case &c : cases)
    {
        DiversionNet n;
        if (c.kind == kWeir)
        {
            SkBldgZeroWeirHandle weir;
            ASSERT_TRUE(SkRRConn_ConnectAsDiversionWithWeir(n.conn, 25.0, 20.0, 30.0, 0, &weir));
            SkBldgZeroWeir_SetWidth(weir, 2.0f);
            SkBldgZeroWeir_SetGroundLevel(weir, 1.5f);
        }
        else if (c.kind == kSluice)
        {
            SkBldgZeroSluiceHandle sluice;
            ASSERT_TRUE(SkRRConn_ConnectAsDiversionWithSluice(n.conn, 25.0, 20.0, 30.0, 0, &sluice));
            SkBldgZeroSluice_SetWidth(sluice, 2.0f);
            SkBldgZeroSluice_SetGroundLevel(sluice, 1.5f);
            SkBldgZeroSluice_SetHeight(sluice, 0.2f);
        }
        else
        {
            SkBldgZeroIntakeHandle intake;
            ASSERT_TRUE(SkRRConn_ConnectAsDiversionWithIntake(n.conn, 25.0, 20.0, 30.0, 0, &intake));
            SkBldgZeroIntake_SetFixedQuantity(intake, 0.7f);
        }
        SkRRConn_Configurate(n.conn);
        ASSERT_GT(n.m.Advance(0.5), 0.0);
        EXPECT_FLOAT_EQ(Model::Qa(n.branch, 0), c.expected) << c.kind;
        EXPECT_NEAR(Model::QaSum(n.main), -c.expected, 1e-6) << c.kind;
        EXPECT_FLOAT_EQ(SkRRConn_GetRiver0CurrentWaterLevel(n.conn), 2.0f);
        EXPECT_FLOAT_EQ(SkRRConn_GetRiver1CurrentWaterLevel(n.conn), 1.0f);
        EXPECT_EQ(SkRRConn_GetRiver0CurrentDepth(n.conn), 0.0f);
        EXPECT_EQ(SkRRConn_GetRiver1CurrentDepth(n.conn), 0.0f);
        EXPECT_EQ(SkRRConn_GetCurrentConnQa(n.conn), 0.0f);
        EXPECT_EQ(n.Unit().GetUpstreamSide().available, 0x1C5);
        EXPECT_EQ(n.Unit().GetDownstreamSide().available, 0x105);
    }
}

TEST(RRConnDiversion, WithdrawalNeverExceedsTheStretchVolume)
{
    DiversionNet n;
    Model::Fill(n.main, 0.2f);
    SkBldgZeroIntakeHandle intake;
    ASSERT_TRUE(SkRRConn_ConnectAsDiversionWithIntake(n.conn, 25.0, 20.0, 30.0, 0, &intake));
    SkBldgZeroIntake_SetFixedQuantity(intake, 1000.0f);
    SkRRConn_Configurate(n.conn);
    const double total = Model::Volume(n.main) + Model::Volume(n.branch);
    for (int step = 0; step < 20; ++step)
    {
        ASSERT_GT(n.m.Advance(0.5), 0.0);
        // The stretch [20, 30]: the area, linear between the centres 20 and 30.
        const double stored = 10.0 * (static_cast<double>(Model::A(n.main, 2)) + Model::A(n.main, 3)) / 2.0;
        const float taken = Model::Qa(n.branch, 0);
        EXPECT_LE(taken * 0.5, stored * (1.0 + 1e-6)) << step;
        if (step == 0)
        {
            EXPECT_FLOAT_EQ(taken, static_cast<float>(stored) * 2.0f);
        }
        EXPECT_NEAR(Model::QaSum(n.main), -taken, 1e-5);
    }
    EXPECT_NEAR(Model::Volume(n.main) + Model::Volume(n.branch), total, 1e-5 * total);
}

TEST(RRConnDiversion, WithoutAStretchNothingMoves)
{
    Model m;
    SkRiverHandle main = m.River(6, 10.0, 0.0f);
    SkRiverHandle branch = m.River(4, 10.0, 1.0f);
    Model::CloseAndConfigure(main);
    Model::CloseAndConfigure(branch);
    Model::Fill(main, 2.0f);
    CRiverOneSim &river0 = Model::Sim(main);
    CRiverPointLocator *locator = river0.GetPointLocator(river0.AddPointLocator());
    ASSERT_TRUE(locator->Place(25.0));
    auto intake = std::make_unique<BldgZero::CIntake>();
    intake->SetFixedQuantity(1.0f);
    CRRConnUnitDiversion unit(&river0, &Model::Sim(branch), 2, 0, locator, std::move(intake));
    unit.Configurate();
    unit.SetStepLength(0.5);
    unit.Exchange();
    EXPECT_EQ(Model::QaSum(main), 0.0);
    EXPECT_EQ(Model::QaSum(branch), 0.0);
}

// ---- Confluence through a drainage pump station ------------------------------------------------

struct PumpNet
{
    // Main river on a bed at 0, tributary of 4 cells on a bed at 0.5, its last cell joined to
    // cell 3; main and tributary still at the given levels (a level at the bed leaves it dry).
    PumpNet(float mainLevel, float tribLevel, bool withMain = true)
    {
        main = m.River(6, 10.0, 0.0f);
        trib = m.River(4, 10.0, 0.5f);
        Model::CloseAndConfigure(main);
        Model::Inflow(trib, 0.0f);
        const float outer[2] = {0.0f, 3.0f};
        SkRiver_AddBCondEstuary(trib, 3, outer, 1);
        SkRiver_Configurate(trib);
        Model::Fill(main, mainLevel);
        Model::Fill(trib, tribLevel);
        conn = SkRRConn_Create(m.ctrl);
        SkRRConn_SetSims(conn, withMain ? main : nullptr, trib);
        EXPECT_TRUE(SkRRConn_ConnectAsConfluenceWithDrainagePump(conn, 3, &station));
        NeverStopOrBreak(station);
    }
    uint8_t Status() { return SkBldgZeroDrainagePump_GetStatus(station); }

    Model m;
    SkRiverHandle main;
    SkRiverHandle trib;
    SkRRConnHandle conn;
    SkBldgZeroDrainagePumpHandle station = nullptr;
};

TEST(RRConnPumpConfluence, PumpsFromTheTributaryIntoTheMainRiver)
{
    struct Case
    {
        float max;
        bool series;
        float tribLevel;
        float expected; // m3/s
    };
    // The tributary's last cell (5 m long) at 1.5 m holds 10 x 1.0 x 5 = 50 m3, 100 m3/s over 0.5 s.
    const Case cases[] = {
        {5.0f, false, 1.5f, 5.0f},      // the largest pump discharge
        {5.0f, true, 1.5f, 2.0f},       // the series takes its place
        {1000.0f, false, 1.5f, 100.0f}, // at most the cell's water per step
        {5.0f, false, 0.5f, 0.0f},      // an empty cell: nothing to pump
    };
    for (const Case &c : cases)
    {
        PumpNet n(2.0f, c.tribLevel);
        SkBldgZeroDrainagePump_SetMode(n.station, 0);
        SkBldgZeroDrainagePump_SetPumpDischargeMax(n.station, c.max);
        if (c.series)
        {
            const float pairs[4] = {0.0f, 2.0f, 1000.0f, 2.0f};
            SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(n.station, pairs, 2);
        }
        SkRRConn_Configurate(n.conn);
        const CConfluence &bc = ConfluenceOf(n.trib, n.conn);
        EXPECT_EQ(bc.GetType(), RiverOne::kBCondConfluence); // in place of the estuary
        EXPECT_EQ(bc.mode, 3);
        ASSERT_GT(n.m.Advance(0.5), 0.0);
        EXPECT_EQ(n.Status(), c.expected > 0.0f ? 3 : 8) << c.max;
        EXPECT_FLOAT_EQ(SkRRConn_GetCurrentConnQa(n.conn), c.expected) << c.max;
        EXPECT_FLOAT_EQ(Model::Qa(n.trib, 3), -c.expected) << c.max;
        EXPECT_FLOAT_EQ(Model::Qa(n.main, 3), c.expected) << c.max;
        EXPECT_EQ(bc.mainWaterLevel, Model::Wlev(n.main, 3));
        EXPECT_EQ(bc.cellDischarge, 0.0f);
    }
}

TEST(RRConnPumpConfluence, GravityFlowsBySluiceAndStatusesWithoutFlow)
{
    // A tributary higher than the main river drains through the one-way sluice (sill 0.5,
    // opening 1, width 2): a submerged orifice from the tributary into the main river.
    {
        PumpNet n(2.0f, 3.0f);
        SkBldgZeroDrainagePump_SetMode(n.station, 1);
        SkBldgZeroDrainagePump_SetSluiceGroundLevel(n.station, 0.5f);
        SkBldgZeroDrainagePump_SetSluiceHeight(n.station, 1.0f);
        SkBldgZeroDrainagePump_SetSluiceWidth(n.station, 2.0f);
        SkRRConn_Configurate(n.conn);
        ASSERT_GT(n.m.Advance(0.5), 0.0);
        float v;
        float d;
        int regime;
        const float q = 2.0f * CalcSluiceDischarge(0.5f, 1.5f, 2.0f, 3.0f, 1, 1, &v, &d, &regime);
        ASSERT_EQ(regime, 2);
        ASSERT_LT(q, 0.0f);
        EXPECT_EQ(n.Status(), 4);
        EXPECT_FLOAT_EQ(SkRRConn_GetCurrentConnQa(n.conn), -q); // positive into the main river
        EXPECT_FLOAT_EQ(Model::Qa(n.main, 3), -q);
        const CConfluence &bc = ConfluenceOf(n.trib, n.conn);
        EXPECT_FLOAT_EQ(bc.cellDischarge, -q); // leaves the tributary through its end
        EXPECT_FLOAT_EQ(bc.imposedVelocity, -q / Model::A(n.trib, 3));
    }
    // Level with each other: no flow through the sluice (9) or over the weir (10).
    for (uint8_t mode : {uint8_t{1}, uint8_t{3}})
    {
        PumpNet n(2.0f, 2.0f);
        SkBldgZeroDrainagePump_SetMode(n.station, mode);
        SkBldgZeroDrainagePump_SetSluiceGroundLevel(n.station, 0.5f);
        SkBldgZeroDrainagePump_SetSluiceHeight(n.station, 1.0f);
        SkBldgZeroDrainagePump_SetSluiceWidth(n.station, 2.0f);
        SkBldgZeroDrainagePump_SetWeirGroundLevel(n.station, 1.0f);
        SkBldgZeroDrainagePump_SetWeirWidth(n.station, 2.0f);
        SkRRConn_Configurate(n.conn);
        ASSERT_GT(n.m.Advance(0.5), 0.0);
        EXPECT_EQ(n.Status(), mode == 1 ? 9 : 10);
        EXPECT_EQ(SkRRConn_GetCurrentConnQa(n.conn), 0.0f);
        EXPECT_EQ(Model::QaSum(n.main), 0.0);
        EXPECT_EQ(Model::QaSum(n.trib), 0.0);
    }
}

TEST(RRConnPumpConfluence, SidesFollowUseHqWhileTheConditionTakesTheComputedLevel)
{
    Model m;
    SkRiverHandle main = m.River(6, 10.0, 0.0f, 0.0f, 0.5f, true);
    SkRiverHandle trib = m.River(4, 10.0, 0.5f);
    Model::CloseAndConfigure(main);
    Model::OpenAndConfigure(trib);
    Model::Fill(main, 2.0f);
    Model::Fill(trib, 1.5f);
    SkRRConnHandle conn = SkRRConn_Create(m.ctrl);
    SkRRConn_SetSims(conn, main, trib);
    SkBldgZeroDrainagePumpHandle station;
    SkRRConn_ConnectAsConfluenceWithDrainagePump(conn, 3, &station);
    EXPECT_FALSE(Conn(conn).GetUnit()->GetUseHq());
    NeverStopOrBreak(station);
    SkBldgZeroDrainagePump_SetMode(station, 0);
    SkBldgZeroDrainagePump_SetPumpDischargeMax(station, 1.0f);
    SkRRConn_SetUseMainRiverWaterLevelWithHq(conn, 1);
    SkRRConn_Configurate(conn);
    ASSERT_GT(m.Advance(0.5), 0.0);

    const CellRef k = Model::Cell(main, 3);
    ASSERT_NE(k.unit->GetShadow()->WlevHq[k.slot], Model::Wlev(main, 3));
    EXPECT_EQ(SkRRConn_GetRiver0CurrentWaterLevel(conn), k.unit->GetShadow()->WlevHq[k.slot]);
    EXPECT_EQ(SkRRConn_GetRiver0CurrentDepth(conn), k.unit->GetShadow()->DepHq[k.slot]);
    const CConfluence &bc = ConfluenceOf(trib, conn);
    EXPECT_EQ(bc.mainWaterLevel, Model::Wlev(main, 3));
    EXPECT_EQ(bc.mainDepth, k.Cur().Dep[k.slot]);
    EXPECT_EQ(bc.mainIsWet, 1);
}

TEST(RRConnPumpConfluence, WithoutAMainRiverPumpsOutAgainstTheEstuary)
{
    struct Case
    {
        float stopping;
        uint8_t status;
        float pumped;
    };
    // The estuary stands at 3 m: a stopping level at or below it stops the pump.
    const Case cases[] = {{10.0f, 3, 4.0f}, {2.5f, 1, 0.0f}};
    for (const Case &c : cases)
    {
        PumpNet n(0.0f, 2.0f, false);
        SkBldgZeroDrainagePump_SetMode(n.station, 0);
        SkBldgZeroDrainagePump_SetPumpDischargeMax(n.station, 4.0f);
        SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(n.station, c.stopping);
        SkRRConn_Configurate(n.conn);
        const CConfluence &outer = ConfluenceOf(n.trib, n.conn);
        EXPECT_EQ(outer.GetType(), RiverOne::kBCondEstuary);
        EXPECT_EQ(outer.mode, 3);
        const auto &unit = static_cast<const CRRConnUnitDiversion &>(*Conn(n.conn).GetUnit());
        EXPECT_EQ(unit.GetUpstreamSide().bedLevel, -3.4028235e38f);
        EXPECT_EQ(unit.GetUpstreamSide().wet, 1);
        EXPECT_EQ(unit.GetUpstreamSide().available, 0x1C5);
        EXPECT_EQ(unit.GetDownstreamSide().available, 0x11);
        const double v0 = Model::Volume(n.trib);
        const int steps = 10;
        for (int step = 0; step < steps; ++step)
        {
            ASSERT_GT(n.m.Advance(0.5), 0.0);
            EXPECT_EQ(n.Status(), c.status);
            EXPECT_EQ(SkRRConn_GetRiver0CurrentWaterLevel(n.conn), 3.0f);
            EXPECT_FLOAT_EQ(SkRRConn_GetCurrentConnQa(n.conn), c.pumped);
        }
        // The water leaves the model: what was pumped in all steps but the last has left.
        EXPECT_NEAR(v0 - Model::Volume(n.trib), c.pumped * (steps - 1) * 0.5, 1e-3);
        EXPECT_EQ(Model::QaSum(n.main), 0.0);
    }
}

} // namespace
} // namespace ConnTest
