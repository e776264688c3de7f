// The basin-plane connector through the flat interface: a drainage pump station on a plane of
// 10 m cells with flat ground at 0 draining its cells into a basin of 100 m2 on ground -5 m,
// stepped by the controller in 1 s steps. Drain rates, depths and drained volumes are read on the
// plane's blocks.
#include "conn_fixtures.h"

#include "basin/bldg_zero_sim.h"
#include "basin/drainage_pump.h"
#include "plane/plane_gauge.h"
#include "plane/plane_sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using ConnTest::Model;
using PlaneTwo::CPlaneTwoSim;

using PlaneCell = std::pair<std::int32_t, std::int32_t>;

constexpr float kCellArea = 100.0f;

struct BPModel : Model
{
    // The plane (step 1 s) first, then the basin, as the calculation program registers them.
    explicit BPModel(bool stillWater)
    {
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, 10.0, 10.0);
        SkPlane_SetDtRange(plane, 1.0f, 0.125f);
        if (stillWater)
            SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore(plane, 0.0);
        SkPlane_Configurate(plane);
        basin = Basin(-5.0f, 100.0f, 0.0f);
    }

    // A station on `at` of the given mode draining `cells`, levels out of reach of its stopping
    // and breaking levels.
    SkBldgZeroDrainagePumpHandle Station(PlaneCell at, const std::vector<PlaneCell> &cells, std::uint8_t mode)
    {
        conn = SkBPConn_Create(ctrl);
        EXPECT_TRUE(SkBPConn_SetSims(conn, basin, plane));
        SkBldgZeroDrainagePumpHandle station = SkBPConn_CreateDrainagePump(conn, 0, at.first, at.second);
        EXPECT_NE(station, nullptr);
        for (const PlaneCell &c : cells)
            EXPECT_TRUE(SkBPConn_AddPlaneCell(conn, c.first, c.second));
        SkBldgZeroDrainagePump_SetMode(station, mode);
        ConnTest::NeverStopOrBreak(station);
        return station;
    }

    // Water on the cell neither leaves nor enters it over the plane: all four faces closed.
    void Isolate(PlaneCell c) const
    {
        SkPlane_ActivateCellU(plane, c.first, c.second, 0);
        SkPlane_ActivateCellU(plane, c.first + 1, c.second, 0);
        SkPlane_ActivateCellV(plane, c.first, c.second, 0);
        SkPlane_ActivateCellV(plane, c.first, c.second + 1, 0);
    }

    CPlaneTwoSim &Plane() const { return *FromHandle<CPlaneTwoSim>(plane); }
    BldgZero::CBldgZeroSim &Sim() const { return *FromHandle<BldgZero::CBldgZeroSim>(basin); }
    float Depth(PlaneCell c) const { return Plane().GetCellDepth(c.first, c.second); }
    float DrainQ(PlaneCell c) const
    {
        const PlaneTwo::CellRef ref = Plane().FindCell(c.first, c.second);
        return ref.unit->drainQ[ref.k];
    }
    // Water on the plane's own cells (m3).
    double PlaneVolume() const
    {
        double v = 0.0;
        for (const PlaneTwo::CPlaneTwoSimUnit *unit : Plane().Units())
            for (int k = 0; k < 1024; ++k)
                if (unit->interior[k])
                    v += static_cast<double>(unit->dep[k]) * kCellArea;
        return v;
    }
    // What the basin holds and what it is still to receive (m3).
    double BasinVolume() const { return Sim().GetWaterVolume(); }
    double Pending() const { return Sim().GetPendingVolume(); }

    SkPlaneHandle plane;
    SkBldgZeroSimHandle basin;
    SkBPConnHandle conn = nullptr;
};

TEST(BPConnTest, CreationNeedsABasinGaugeAndGivesBothGauges)
{
    BPModel m(true);
    SkBPConnHandle conn = SkBPConn_Create(m.ctrl);
    EXPECT_EQ(SkBPConn_GetPlaneTwoWaterLevelGauge(conn), nullptr);
    EXPECT_EQ(SkBPConn_GetBldgZeroWaterLevelGauge(conn), nullptr);
    ASSERT_TRUE(SkBPConn_SetSims(conn, m.basin, m.plane));
    EXPECT_EQ(SkBPConn_CreateDrainagePump(conn, 1, 2, 3), nullptr);
    EXPECT_TRUE(m.Plane().Gauges().empty());
    // Without a station no cell is taken, and the connector does nothing.
    EXPECT_TRUE(SkBPConn_AddPlaneCell(conn, 4, 4));
    EXPECT_EQ(m.Plane().FindUnit(PlaneTwo::MakeUnitUid(0, 0)), nullptr);
    EXPECT_TRUE(SkBPConn_Configurate(conn));
    EXPECT_EQ(m.Advance(1.0), 1.0);

    SkPlane_SetGroundLevel(m.plane, 2, 3, 0.75f);
    SkBldgZeroDrainagePumpHandle station = SkBPConn_CreateDrainagePump(conn, 0, 2, 3);
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(m.Plane().Gauges().size(), 1u);
    SkPlaneTwoWaterLevelGaugeHandle gauge = SkBPConn_GetPlaneTwoWaterLevelGauge(conn);
    EXPECT_EQ(FromHandle<SkEngine::CBaseWaterLevelGauge>(gauge), m.Plane().Gauges()[0].get());
    EXPECT_EQ(SkPlaneTwoWaterLevelGauge_GetWaterLevel(gauge), 0.75f);
    EXPECT_EQ(SkBPConn_GetBldgZeroWaterLevelGauge(conn), Model::Gauge(m.basin));
    // The station is a basin structure: its setters apply, and it stands on the gauge cell.
    SkBldgZeroDrainagePump_SetMode(station, 3);
    EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), 6);
    EXPECT_EQ(FromHandle<BldgZero::CDrainagePump>(station)->GetDownstreamGroundLevel(), 0.75f);

    // A drain cell pins its block and keeps the gauge from handing discharge to its own cell.
    ASSERT_TRUE(SkBPConn_AddPlaneCell(conn, 40, 1));
    const PlaneTwo::CPlaneTwoSimUnit *block = m.Plane().FindUnit(PlaneTwo::MakeUnitUid(1, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->Has(PlaneTwo::kRemovable));
    EXPECT_EQ(FromHandle<PlaneTwo::CPlaneTwoWaterLevelGauge>(gauge)->suppressApplyQa, 1);
    EXPECT_EQ(m.Advance(30.0), 31.0);
    EXPECT_EQ(m.Plane().FindUnit(PlaneTwo::MakeUnitUid(1, 0)), block);
}

TEST(BPConnTest, PumpedWaterReachesTheBasinOneStepLaterAndNoneIsLost)
{
    // Two drain cells of 1 m; a third wet cell keeps their block computing when they run dry.
    BPModel m(false);
    const PlaneCell a{1, 1}, b{2, 1}, kept{10, 10};
    for (const PlaneCell &c : {a, b, kept})
    {
        SkPlane_SetDepth(m.plane, c.first, c.second, 1.0f);
        m.Isolate(c);
    }
    SkBldgZeroDrainagePumpHandle station = m.Station(a, {a, b}, 0);
    // 20 m3/s over two wet cells: 10 m3 (0.1 m) from each in every 1 s step.
    SkBldgZeroDrainagePump_SetPumpDischargeMax(station, 20.0f);
    ASSERT_TRUE(SkBPConn_Configurate(m.conn));

    // The rate set after the first step acts in the second.
    m.Advance(1.0);
    EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), 3);
    EXPECT_EQ(m.DrainQ(a), -10.0f);
    EXPECT_EQ(m.DrainQ(b), -10.0f);
    EXPECT_EQ(m.Depth(a), 1.0f);
    EXPECT_EQ(m.Pending(), 0.0);

    // The second step drains 20 m3; the basin has it pending and takes it in the third.
    m.Advance(1.0);
    EXPECT_FLOAT_EQ(m.Depth(a), 0.9f);
    EXPECT_FLOAT_EQ(m.Depth(b), 0.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.Pending()), 20.0f);
    EXPECT_EQ(m.BasinVolume(), 0.0);
    const PlaneTwo::CellRef ref = m.Plane().FindCell(a.first, a.second);
    EXPECT_EQ(ref.unit->drainVolSum[ref.k], 0.0f);
    m.Advance(1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(m.BasinVolume()), 20.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.Pending()), 20.0f);
    EXPECT_FLOAT_EQ(m.Depth(a), 0.8f);

    // The cells run dry in the eleventh step; the station then finds nothing and stops taking,
    // and the last step's water still reaches the basin.
    for (int n = 0; n < 9; ++n)
        m.Advance(1.0);
    EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), 8);
    EXPECT_EQ(m.DrainQ(a), 0.0f);
    EXPECT_EQ(m.Depth(a), 0.0f);
    EXPECT_EQ(m.Depth(b), 0.0f);
    EXPECT_EQ(m.Pending(), 0.0);
    EXPECT_NEAR(m.BasinVolume(), 200.0, 1e-3);
    EXPECT_NEAR(m.BasinVolume() + m.PlaneVolume(), 300.0, 1e-3);
}

TEST(BPConnTest, WithoutAWetDrainCellTheStationTakesNothing)
{
    // The station's own cell holds water, the drain cells, far from it, none.
    struct Case
    {
        std::uint8_t mode;
        std::uint8_t status;
    };
    const Case cases[] = {{0, 8}, {1, 9}, {3, 10}};
    for (const Case &c : cases)
    {
        BPModel m(false);
        const PlaneCell at{20, 20}, a{1, 1}, b{2, 1};
        SkPlane_SetDepth(m.plane, at.first, at.second, 1.0f);
        SkBldgZeroDrainagePumpHandle station = m.Station(at, {a, b}, c.mode);
        SkBldgZeroDrainagePump_SetPumpDischargeMax(station, 5.0f);
        SkBldgZeroDrainagePump_SetSluiceHeight(station, 0.5f);
        SkBldgZeroDrainagePump_SetSluiceWidth(station, 1.0f);
        SkBldgZeroDrainagePump_SetWeirWidth(station, 1.0f);
        ASSERT_TRUE(SkBPConn_Configurate(m.conn));
        const double before = m.PlaneVolume();
        for (int n = 0; n < 3; ++n)
        {
            m.Advance(1.0);
            EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), c.status) << int(c.mode) << " step " << n;
        }
        EXPECT_EQ(m.DrainQ(a), 0.0f);
        EXPECT_EQ(m.DrainQ(b), 0.0f);
        EXPECT_EQ(m.Pending(), 0.0);
        EXPECT_EQ(m.BasinVolume(), 0.0);
        EXPECT_NEAR(m.PlaneVolume(), before, 1e-4);
    }
}

TEST(BPConnTest, GravitySpreadsTheStructureDischargeOverTheWetDrainCells)
{
    // Two drain cells at level 1 drain over the crest at 0 into the dry basin (level -5): the
    // free regime of the weir, q = -1.55 x 1 x 1 per metre, and the free orifice of the sluice
    // opened 0.5 m, q = -2.2578661 x 1 x 0.5 per metre.
    struct Case
    {
        std::uint8_t mode;
        float width;
        float perMetre;
    };
    const Case cases[] = {{3, 2.0f, -1.55f}, {1, 1.0f, -2.2578661f * 0.5f}};
    for (const Case &c : cases)
    {
        BPModel m(false);
        const PlaneCell a{1, 1}, b{2, 1};
        for (const PlaneCell &cell : {a, b})
        {
            SkPlane_SetDepth(m.plane, cell.first, cell.second, 1.0f);
            m.Isolate(cell);
        }
        SkBldgZeroDrainagePumpHandle station = m.Station(a, {a, b}, c.mode);
        SkBldgZeroDrainagePump_SetWeirWidth(station, c.width);
        SkBldgZeroDrainagePump_SetWeirGroundLevel(station, 0.0f);
        SkBldgZeroDrainagePump_SetSluiceWidth(station, c.width);
        SkBldgZeroDrainagePump_SetSluiceGroundLevel(station, 0.0f);
        SkBldgZeroDrainagePump_SetSluiceHeight(station, 0.5f);
        ASSERT_TRUE(SkBPConn_Configurate(m.conn));

        const float q = c.perMetre * c.width;
        m.Advance(1.0);
        EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), c.mode == 3 ? 6 : 4);
        EXPECT_FLOAT_EQ(m.DrainQ(a), q / 2.0f) << int(c.mode);
        EXPECT_FLOAT_EQ(m.DrainQ(b), q / 2.0f) << int(c.mode);
        m.Advance(1.0);
        EXPECT_FLOAT_EQ(static_cast<float>(m.Pending()), -q) << int(c.mode);
        EXPECT_FLOAT_EQ(m.Depth(a), 1.0f + q / 2.0f / kCellArea) << int(c.mode);
    }
}

TEST(BPConnTest, OnceTheWaterStandsStillCellsFoundDryAreNotReadAgain)
{
    // The drain cell gets water after the first step, when it was dry. With the equations of
    // motion running the station pumps it; once they stopped, a drain cell that no collection
    // found wet is never looked at again.
    for (const bool still : {false, true})
    {
        BPModel m(still);
        const PlaneCell a{1, 1};
        SkBldgZeroDrainagePumpHandle station = m.Station(a, {a}, 0);
        SkBldgZeroDrainagePump_SetPumpDischargeMax(station, 1.0f);
        ASSERT_TRUE(SkBPConn_Configurate(m.conn));
        m.Advance(1.0);
        EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), 8);
        SkPlane_SetDepth(m.plane, a.first, a.second, 1.0f);
        m.Advance(1.0);
        EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), still ? 8 : 3) << still;
        EXPECT_EQ(m.DrainQ(a), still ? 0.0f : -1.0f) << still;
    }
}

TEST(BPConnTest, OverARunThePlanesLossIsTheBasinsGain)
{
    // Water flowing over the plane towards a 3 x 3 drained patch in the middle of a wet square;
    // the station pumps part of the run and then stops at a basin level of -4.5 m (50 m3).
    BPModel m(false);
    for (std::int32_t i = 0; i < 9; ++i)
        for (std::int32_t j = 0; j < 9; ++j)
            SkPlane_SetDepth(m.plane, i, j, 0.3f + 0.01f * static_cast<float>(i + j));
    std::vector<PlaneCell> cells;
    for (std::int32_t i = 3; i < 6; ++i)
        for (std::int32_t j = 3; j < 6; ++j)
            cells.push_back({i, j});
    SkBldgZeroDrainagePumpHandle station = m.Station({4, 4}, cells, 0);
    SkBldgZeroDrainagePump_SetPumpDischargeMax(station, 3.0f);
    SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(station, -4.5f);
    ASSERT_TRUE(SkBPConn_Configurate(m.conn));
    const double before = m.PlaneVolume();
    for (int n = 0; n < 40; ++n)
        ASSERT_GT(m.Advance(1.0), 0.0);
    EXPECT_EQ(SkBldgZeroDrainagePump_GetStatus(station), 1);
    const double gain = m.BasinVolume() + m.Pending();
    EXPECT_GT(gain, 50.0);
    EXPECT_NEAR(before - m.PlaneVolume(), gain, 1e-4 * before);
}

} // namespace
