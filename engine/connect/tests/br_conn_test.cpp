// Basin-river connector through the flat interface, stepped by the controller: weir and intake
// units against the gate and weir formulas, the outflow bound, the swapped sides of a river that
// lies lower, the direct connection, units that exchange nothing, and the water balance between
// river and basin. Units and gauges are read on the objects themselves.
#include "conn_fixtures.h"

#include "basin/bldg_zero_sim.h"
#include "basin/gate_weir_formulas.h"
#include "connect/br_conn.h"
#include "river/river_point_locator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ConnTest
{
namespace
{

CBRConnUnit &UnitOf(SkBRConnHandle conn, int k)
{
    return *FromHandle<CBRConnUnit>(SkBRConn_GetUnit(conn, k));
}

BldgZero::CBldgZeroSim &BasinOf(SkBldgZeroSimHandle basin)
{
    return *FromHandle<BldgZero::CBldgZeroSim>(basin);
}

float GaugeQa(SkBldgZeroSimHandle basin)
{
    return BasinOf(basin).GetWaterLevelGauge(0)->GetQa();
}

// A river of 6 cells 10 m apart on a flat bed at 0, closed at both ends, standing at 2 m.
SkRiverHandle StillRiver(Model &m)
{
    SkRiverHandle river = m.River(6, 10.0, 0.0f);
    Model::CloseAndConfigure(river);
    Model::Fill(river, 2.0f);
    return river;
}

SkBRConnHandle Join(Model &m, SkBldgZeroSimHandle basin, SkRiverHandle river)
{
    SkBRConnHandle conn = SkBRConn_Create(m.ctrl);
    EXPECT_TRUE(SkBRConn_SetSims(conn, basin, river));
    return conn;
}

TEST(BRConn, WeirFillsTheBasinWithoutLimitAndTheWaterBalances)
{
    Model m;
    SkRiverHandle river = StillRiver(m);
    // No room above the floor: the gauge's own inflow limit is 0.
    SkBldgZeroSimHandle basin = m.Basin(0.5f, 50.0f, 0.0f);
    SkBRConnHandle conn = Join(m, basin, river);
    int unit = -1;
    SkBldgZeroWeirHandle weir = SkBRConn_CreateWeir(conn, 25.0, 20.0, 30.0, 1, 0, &unit);
    ASSERT_NE(weir, nullptr);
    EXPECT_EQ(unit, 0);
    SkBldgZeroWeir_SetWidth(weir, 1.0f);
    SkBldgZeroWeir_SetGroundLevel(weir, 1.5f);
    SkBRConn_Configurate(conn);

    ASSERT_GT(m.Advance(0.5), 0.0);
    // Free overflow of 0.5 m from the river (2 m) over the crest into the dry basin.
    float v;
    float d;
    int regime;
    const float q = CalcWeirDischarge(1.5f, 2.0f, 0.5f, 1, 0, kWeirFreeCoef, kWeirSubmergedCoef, &v, &d, &regime);
    EXPECT_EQ(BasinOf(basin).GetWaterLevelGauge(0)->GetInflowLimit(), 0.0f);
    EXPECT_FLOAT_EQ(UnitOf(conn, 0).GetRate(), q);
    EXPECT_FLOAT_EQ(GaugeQa(basin), q);
    EXPECT_NEAR(Model::QaSum(river), -q, 1e-6);
    ASSERT_GT(m.Advance(0.5), 0.0);
    EXPECT_FLOAT_EQ(SkBldgZeroSim_GetWaterVolume(basin), q * 0.5f);

    // Global steps of 0.5 s, below the basin's own 1 s: the basin takes exactly what the river
    // gives, step by step, and the weir's whole discharge whatever the basin already holds.
    const double river0 = Model::Volume(river) + BasinOf(basin).GetWaterVolume();
    for (int step = 0; step < 40; ++step)
    {
        ASSERT_GT(m.Advance(0.5), 0.0);
        const float *w = SkRiver_GetWlev(river);
        const float level = w[2] + (w[3] - w[2]) * 0.5f;
        const float basinLevel = SkBldgZeroWaterLevelGauge_GetWaterLevel(Model::Gauge(basin));
        EXPECT_FLOAT_EQ(UnitOf(conn, 0).GetRate(), CalcWeirDischarge(1.5f, level, basinLevel, 1, 1, kWeirFreeCoef,
                                                                     kWeirSubmergedCoef, &v, &d, &regime));
    }
    const double gained = BasinOf(basin).GetWaterVolume();
    EXPECT_GT(gained, 20.0 * q * 0.9);
    EXPECT_NEAR(Model::Volume(river) + gained, river0, 1e-5 * river0);
}

TEST(BRConn, OutflowIsBoundByWhatTheBasinHolds)
{
    Model m;
    SkRiverHandle river = StillRiver(m);
    // 100 m3 standing 1 m above a floor at 1.9: a wide weir would drain far more in one step.
    SkBldgZeroSimHandle basin = m.Basin(1.9f, 100.0f, 100.0f);
    SkBRConnHandle conn = Join(m, basin, river);
    SkBldgZeroWeirHandle weir = SkBRConn_CreateWeir(conn, 25.0, 20.0, 30.0, 1, 0, nullptr);
    SkBldgZeroWeir_SetWidth(weir, 1000.0f);
    SkBldgZeroWeir_SetGroundLevel(weir, 0.0f);
    SkBRConn_Configurate(conn);
    const double total = Model::Volume(river) + 100.0;

    ASSERT_GT(m.Advance(0.5), 0.0);
    EXPECT_EQ(UnitOf(conn, 0).GetRate(), -200.0f); // 100 m3 over 0.5 s
    EXPECT_EQ(GaugeQa(basin), -200.0f);
    EXPECT_NEAR(Model::QaSum(river), 200.0, 1e-4);
    ASSERT_GT(m.Advance(0.5), 0.0);
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(basin), 0.0f);
    EXPECT_NEAR(Model::Volume(river), total, 1e-5 * total);
}

TEST(BRConn, RiverIsLowerSwapsTheSidesAndTheSign)
{
    for (uint8_t lower : {uint8_t{0}, uint8_t{1}})
    {
        Model m;
        SkRiverHandle river = StillRiver(m);
        SkBldgZeroSimHandle basin = m.Basin(2.5f, 100.0f, 100.0f); // level 3.5
        SkBRConnHandle conn = Join(m, basin, river);
        int k = -1;
        SkBldgZeroIntakeHandle intake = SkBRConn_CreateIntake(conn, 20.0, 20.0, 30.0, 1, 0, &k);
        SkBldgZeroIntake_SetFixedQuantity(intake, 3.0f);
        SkBRConnUnit_SetRiverIsLower(SkBRConn_GetUnit(conn, k), lower);
        SkBRConn_Configurate(conn);
        ASSERT_GT(m.Advance(0.5), 0.0);

        const CBRConnUnit &unit = UnitOf(conn, k);
        // The structure's upstream side is the side the water leaves.
        EXPECT_EQ(unit.GetRiverRecord().waterLevel, lower ? 3.5f : 2.0f);
        EXPECT_EQ(unit.GetBasinRecord().waterLevel, lower ? 2.0f : 3.5f);
        EXPECT_EQ(unit.GetRiverRecord().availableVolume, lower ? 100.0f : 200.0f);
        EXPECT_EQ(unit.GetRiverRecord().riverDischarge, lower ? SkBldgZeroSim_GetDischargeIn(basin) : 0.0f);
        EXPECT_EQ(unit.GetRiverRecord().available, 0x1C5);
        EXPECT_EQ(unit.GetBasinRecord().available, 0x185);
        EXPECT_EQ(unit.GetRate(), lower ? -3.0f : 3.0f);
        EXPECT_EQ(GaugeQa(basin), unit.GetRate());
        EXPECT_NEAR(Model::QaSum(river), -unit.GetRate(), 1e-6);
    }
}

TEST(BRConn, DirectConnectionRelaysTheBasinInflowToTheRiver)
{
    Model m;
    SkRiverHandle source = StillRiver(m);
    Model::Fill(source, 3.0f);
    SkRiverHandle outlet = m.River(6, 10.0, 1.0f, 0.01f); // bed 1.0, 0.9, ... 0.5
    Model::CloseAndConfigure(outlet);
    Model::Fill(outlet, 1.5f);
    SkBldgZeroSimHandle basin = m.Basin(0.0f, 0.0f, 0.0f); // the volume does not move the level

    SkBRConnHandle direct = Join(m, basin, outlet);
    SkBRConn_DirectConnect(direct, 25.0, 1, 0);
    SkBRConn_Configurate(direct);
    // The basin's floor becomes the bed at the outlet, between cells 2 and 3.
    EXPECT_FLOAT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(Model::Gauge(basin)), 0.75f);
    const RiverOne::CRiverPointLocator &at = *UnitOf(direct, 0).GetLocator();
    EXPECT_EQ(at.GetStretchStart(), 25.0 - static_cast<double>(0.05f));
    EXPECT_EQ(at.GetStretchEnd(), 25.0 + static_cast<double>(0.05f));

    SkBRConnHandle feed = Join(m, basin, source);
    SkBldgZeroWeirHandle weir = SkBRConn_CreateWeir(feed, 25.0, 20.0, 30.0, 1, 0, nullptr);
    SkBldgZeroWeir_SetWidth(weir, 1.0f);
    SkBldgZeroWeir_SetGroundLevel(weir, 2.0f);
    SkBRConn_Configurate(feed);

    const double total = Model::Volume(source) + Model::Volume(outlet);
    float previousFeed = 0.0f;
    for (int step = 0; step < 30; ++step)
    {
        ASSERT_GT(m.Advance(0.5), 0.0);
        // What entered the basin in this step is what the feed set in the step before.
        EXPECT_FLOAT_EQ(SkBldgZeroSim_GetDischargeIn(basin), previousFeed) << step;
        EXPECT_FLOAT_EQ(UnitOf(direct, 0).GetRate(), -previousFeed) << step;
        EXPECT_NEAR(Model::QaSum(outlet), previousFeed, 1e-6) << step;
        const float *w = SkRiver_GetWlev(outlet);
        EXPECT_FLOAT_EQ(SkBldgZeroWaterLevelGauge_GetWaterLevel(Model::Gauge(basin)), w[2] + (w[3] - w[2]) * 0.5f);
        previousFeed = UnitOf(feed, 0).GetRate();
    }
    // The feed sees the source's level at its point and the basin standing at the outlet's level.
    const float *w = SkRiver_GetWlev(source);
    float v;
    float d;
    int regime;
    EXPECT_FLOAT_EQ(previousFeed,
                    CalcWeirDischarge(2.0f, w[2] + (w[3] - w[2]) * 0.5f,
                                      SkBldgZeroWaterLevelGauge_GetWaterLevel(Model::Gauge(basin)), 1, 1,
                                      kWeirFreeCoef, kWeirSubmergedCoef, &v, &d, &regime));
    EXPECT_EQ(regime, 1);
    // Water in transit sits in the basin for one step.
    EXPECT_NEAR(Model::Volume(source) + Model::Volume(outlet) + BasinOf(basin).GetWaterVolume(), total,
                1e-5 * total);
}

TEST(BRConn, UnplacedUnitsExchangeNothing)
{
    Model m;
    SkRiverHandle river = StillRiver(m);
    SkBldgZeroSimHandle basin = m.Basin(0.5f, 100.0f, 0.0f);
    SkBldgZeroSim_AddWaterLevelGauge(basin);
    SkBRConnHandle conn = Join(m, basin, river);
    struct Case
    {
        double p, a, b;
        int gauge;
    };
    const Case cases[] = {
        {5.0, 20.0, 30.0, 0},    // the point outside its stretch
        {25.0, 30.0, 20.0, 0},   // inverted
        {30.0, 20.0, 30.0, 1},   // the point at the stretch's end
        {110.0, 100.0, 120.0, 7}, // beyond the river: empty once clamped
    };
    for (const Case &c : cases)
    {
        int k = -1;
        SkBldgZeroWeirHandle weir = SkBRConn_CreateWeir(conn, c.p, c.a, c.b, 0, c.gauge, &k);
        SkBldgZeroWeir_SetWidth(weir, 5.0f);
        SkBldgZeroWeir_SetGroundLevel(weir, 0.0f);
        ASSERT_EQ(k, SkBRConn_GetUnitNum(conn) - 1);
        EXPECT_FALSE(UnitOf(conn, k).IsPlaced()) << c.p;
        EXPECT_EQ(UnitOf(conn, k).GetStoredFlag(), 1);
        // Gauge 7 does not exist: the first one measures.
        EXPECT_EQ(UnitOf(conn, k).GetGauge(), BasinOf(basin).GetWaterLevelGauge(c.gauge == 1 ? 1 : 0));
    }
    EXPECT_EQ(SkBRConn_GetUnit(conn, -1), nullptr);
    EXPECT_EQ(SkBRConn_GetUnit(conn, 4), nullptr);
    SkBRConn_Configurate(conn);
    const double before = Model::Volume(river);
    for (int step = 0; step < 4; ++step)
    {
        ASSERT_GT(m.Advance(0.5), 0.0);
        EXPECT_EQ(Model::QaSum(river), 0.0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(UnitOf(conn, k).GetRate(), 0.0f);
        EXPECT_EQ(SkBldgZeroSim_GetConnQa(basin), 0.0f);
    }
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(basin), 0.0f);
    EXPECT_EQ(Model::Volume(river), before);
}

TEST(BRConn, PriorityStretchCellsAndUseHqOfTheUnits)
{
    Model m;
    SkRiverHandle river = StillRiver(m);
    SkBldgZeroSimHandle basin = m.Basin(0.5f, 100.0f, 0.0f);
    SkBRConnHandle conn = Join(m, basin, river);
    SkBRConn_CreateWeir(conn, 20.0, 12.0, 38.0, 0, 0, nullptr); // cells 1 to 4
    SkBRConn_CreateSluice(conn, 42.0, 41.0, 44.0, 0, 0, nullptr); // cell 4 alone
    SkBRConn_CreateIntake(conn, 5.0, 20.0, 30.0, 0, 0, nullptr);  // unplaced
    struct Expected
    {
        bool placed;
        int first, last;
    };
    const Expected expected[] = {{true, 1, 4}, {true, 4, 4}, {false, 0, 0}};
    for (int k = 0; k < 3; ++k)
    {
        int first = -1;
        int last = -1;
        EXPECT_EQ(UnitOf(conn, k).GetStretchCells(first, last), expected[k].placed);
        if (expected[k].placed)
        {
            EXPECT_EQ(first, expected[k].first);
            EXPECT_EQ(last, expected[k].last);
        }
    }

    // Without a plane-river connector nothing is recorded (the disabling itself is checked with
    // the plane-river connector's tests).
    SkBRConn_SetPriorityThanPRConn(conn, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(UnitOf(conn, k).GetPriorityOver().empty()) << k;

    SkBRConn_SetUseMainRiverWaterLevelWithHq(conn, 1);
    SkBRConn_Configurate(conn);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(UnitOf(conn, k).GetLocator()->GetUseHq());
}

} // namespace
} // namespace ConnTest
