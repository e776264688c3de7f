// The plane water-level gauge against the engine's classes (only a basin connector creates it):
// what it reads from its cell, the outflow limit, the discharge and extraction it hands back,
// and the drain-cell blocks it keeps alive.
#include "SkEngine.h"

#include "handles.h"
#include "plane/plane_gauge.h"
#include "plane/plane_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using PlaneTwo::CPlaneTwoSim;
using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::CPlaneTwoWaterLevelGauge;
using PlaneTwo::MakeUnitUid;

constexpr float kFltMax = 3.4028235e38f;

struct DrawnLine
{
    double x0, y0, x1, y1;
    int colour;
};
std::vector<DrawnLine> g_lines;

// Every cell of blocks (2, 0) and (4, 0) is outside the computation area: they are Empty.
bool GroundData(void *, double x0, double, SkPlaneGroundDataTable *table)
{
    const long bi = std::lround(x0 / 10.0 + 1.0) / 30;
    if (bi == 2 || bi == 4)
    {
        for (int k = 0; k < 1024; ++k)
            table->validS[k] = 0;
    }
    return true;
}

class PlaneGaugeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctrl = SkCtrl_Create();
        handle = SkPlane_Create(ctrl);
        plane = FromHandle<CPlaneTwoSim>(handle);
        // Cells of 10 m by 5 m, so that a cell area of 50 m2 shows dx and dy both taken.
        SkPlane_SetDxy(handle, 10.0, 5.0);
        SkPlane_SetCallbackGetGroundData(handle, GroundData);
    }
    void TearDown() override { SkCtrl_Destroy(ctrl); }

    // The cell's element in its (existing) block.
    CPlaneTwoSimUnit *Unit(std::int32_t i, std::int32_t j) { return plane->FindCell(i, j).unit; }
    std::int32_t K(std::int32_t i, std::int32_t j) { return plane->FindCell(i, j).k; }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle handle = nullptr;
    CPlaneTwoSim *plane = nullptr;
};

TEST_F(PlaneGaugeTest, ConfigurateTakesTheGroundSortsTheDrainCellsAndDrawsTheCell)
{
    SkDrawHandlerTable table{};
    table.line = [](void *, double x0, double y0, double x1, double y1, int colour) {
        g_lines.push_back({x0, y0, x1, y1, colour});
    };
    SkCtrl_SetDrawHandlers(&table);
    g_lines.clear();

    SkPlane_SetGroundLevel(handle, 3, 4, 2.5f);
    CPlaneTwoWaterLevelGauge &gauge = PlaneTwo::AddWaterLevelGauge(*plane, 3, 4);
    ASSERT_EQ(plane->Gauges().size(), 1u);
    EXPECT_EQ(plane->Gauges()[0].get(), &gauge);
    const std::pair<std::int32_t, std::int32_t> cells[] = {{40, 2}, {5, 5}, {31, 0}, {1, 1}};
    for (const auto &[i, j] : cells)
        gauge.AddDrainCell(i, j);
    gauge.Configurate();
    SkCtrl_SetDrawHandlers(nullptr);

    EXPECT_EQ(gauge.GetGroundLevel(), 2.5f);
    EXPECT_EQ(gauge.GetWaterLevel(), 2.5f);
    EXPECT_EQ(gauge.GetInflowLimit(), kFltMax);
    EXPECT_EQ(gauge.cellArea, 50.0f);
    // Block (0, 0) before block (1, 0), and by element inside a block.
    const CPlaneTwoSimUnit *b00 = plane->FindUnit(MakeUnitUid(0, 0));
    const CPlaneTwoSimUnit *b10 = plane->FindUnit(MakeUnitUid(1, 0));
    const std::vector<std::pair<const CPlaneTwoSimUnit *, std::int32_t>> expected = {
        {b00, 2 * 32 + 2}, {b00, 6 * 32 + 6}, {b10, 1 * 32 + 2}, {b10, 3 * 32 + 11}};
    ASSERT_EQ(gauge.DrainCells().size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
    {
        EXPECT_EQ(gauge.DrainCells()[n].unit, expected[n].first) << n;
        EXPECT_EQ(gauge.DrainCells()[n].k, expected[n].second) << n;
    }
    // The cell (30..40 m, 20..25 m) inset by a twentieth of a cell, as four lines.
    ASSERT_EQ(g_lines.size(), 4u);
    const double x0 = 30.5, x1 = 39.5, y0 = 20.25, y1 = 24.75;
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (std::size_t n = 0; n < 4; ++n)
    {
        EXPECT_NEAR(g_lines[n].x0, corners[n][0], 1e-12);
        EXPECT_NEAR(g_lines[n].y0, corners[n][1], 1e-12);
        EXPECT_NEAR(g_lines[n].x1, corners[n + 1][0], 1e-12);
        EXPECT_NEAR(g_lines[n].y1, corners[n + 1][1], 1e-12);
        EXPECT_EQ(g_lines[n].colour, 0x800080);
    }
}

TEST_F(PlaneGaugeTest, UpdateReadsTheCellOnceForEachTime)
{
    SkPlane_SetGroundLevel(handle, 3, 4, 2.5f);
    CPlaneTwoWaterLevelGauge &gauge = PlaneTwo::AddWaterLevelGauge(*plane, 3, 4);
    gauge.Configurate();
    CPlaneTwoSimUnit *unit = Unit(3, 4);
    const std::int32_t k = K(3, 4);
    unit->dep[k] = 0.8f;
    unit->wet[k] = 1;
    // Face means 2 m/s along x and -2 m/s along y: a speed of sqrt(8).
    unit->u[k] = 1.0f;
    unit->u[k + 1] = 3.0f;
    unit->v[k] = -1.0f;
    unit->v[k + 32] = -3.0f;

    // The first update at the time of creation changes nothing.
    gauge.Update(0.0);
    EXPECT_EQ(gauge.GetWaterDepth(), 0.0f);
    EXPECT_EQ(gauge.GetWaterLevel(), 2.5f);

    gauge.Update(2.0);
    EXPECT_EQ(gauge.GetTime(), 2.0);
    EXPECT_EQ(gauge.GetPreviousTime(), 0.0);
    EXPECT_EQ(gauge.GetInterval(), 2.0);
    EXPECT_EQ(gauge.GetReciprocalInterval(), 0.5f);
    EXPECT_EQ(gauge.GetWaterDepth(), 0.8f);
    EXPECT_FLOAT_EQ(gauge.GetWaterLevel(), 3.3f);
    EXPECT_FLOAT_EQ(gauge.GetSpeed(), std::sqrt(8.0f));
    EXPECT_TRUE(gauge.IsWet());
    EXPECT_FLOAT_EQ(gauge.GetOutflowLimit(), -(0.8f * 50.0f / 2.0f));
    const auto handleOf = ToHandle<SkPlaneTwoWaterLevelGaugeHandle>(&gauge);
    EXPECT_EQ(SkPlaneTwoWaterLevelGauge_GetWaterLevel(handleOf), gauge.GetWaterLevel());
    EXPECT_EQ(SkPlaneTwoWaterLevelGauge_GetWaterDepth(handleOf), 0.8f);

    // A second update at the same time leaves everything as it was.
    unit->dep[k] = 0.3f;
    unit->wet[k] = 0;
    unit->u[k] = 9.0f;
    gauge.Update(2.0);
    EXPECT_EQ(gauge.GetPreviousTime(), 0.0);
    EXPECT_EQ(gauge.GetWaterDepth(), 0.8f);
    EXPECT_FLOAT_EQ(gauge.GetSpeed(), std::sqrt(8.0f));
    EXPECT_TRUE(gauge.IsWet());

    // A cell below its ground: the level is the ground's, nothing can be taken.
    unit->dep[k] = -0.2f;
    gauge.Update(3.0);
    EXPECT_EQ(gauge.GetInterval(), 1.0);
    EXPECT_EQ(gauge.GetWaterDepth(), -0.2f);
    EXPECT_EQ(gauge.GetWaterLevel(), 2.5f);
    EXPECT_EQ(gauge.GetOutflowLimit(), 0.0f);
}

TEST_F(PlaneGaugeTest, OutflowLimitEmptiesTheCellOverTheIntervalOrFollowsTheWeir)
{
    struct Case
    {
        const char *name;
        float depth;
        std::uint8_t wet;
        std::uint8_t weirMode;
        float weirWidth;
        double interval;
        float limit;
    };
    // Cell area 50 m2. The weir: sqrt(h) * -1.55 * h * width.
    const Case cases[] = {
        {"dry cell", 0.0f, 0, 0, 0.0f, 1.0, 0.0f},
        {"dry cell with a weir", 0.0f, 0, 1, 2.0f, 1.0, 0.0f},
        {"the weir takes less than the cell holds", 1.0f, 1, 1, 2.0f, 1.0, -3.1f},
        {"the cell gives less than the weir", 1.0f, 1, 1, 2.0f, 100.0, -0.5f},
        {"no weir", 1.0f, 1, 0, 2.0f, 1.0, -50.0f},
        {"a weir on a cell that is not wet", 0.0005f, 0, 1, 2.0f, 1.0, -0.025f},
    };
    SkPlane_SetGroundLevel(handle, 3, 4, 0.0f);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        CPlaneTwoWaterLevelGauge gauge(*plane, 3, 4);
        gauge.weirMode = c.weirMode;
        gauge.weirWidth = c.weirWidth;
        gauge.Configurate();
        Unit(3, 4)->dep[K(3, 4)] = c.depth;
        Unit(3, 4)->wet[K(3, 4)] = c.wet;
        gauge.Update(c.interval);
        EXPECT_FLOAT_EQ(gauge.GetOutflowLimit(), c.limit);
    }
}

TEST_F(PlaneGaugeTest, DischargeGoesToTheGaugeCellAndExtractionToTheWetDrainCells)
{
    SkPlane_SetEquationMode(handle, 0);
    SkPlane_Configurate(handle);
    CPlaneTwoWaterLevelGauge &gauge = PlaneTwo::AddWaterLevelGauge(*plane, 3, 4);
    gauge.AddDrainCell(1, 1);
    gauge.AddDrainCell(2, 1);
    gauge.AddDrainCell(31, 0);
    gauge.Configurate();
    Unit(1, 1)->wet[K(1, 1)] = 1;
    Unit(31, 0)->wet[K(31, 0)] = 1;
    Unit(2, 1)->drainQ[K(2, 1)] = -9.0f; // a dry drain cell loses its old rate
    Unit(3, 1)->wet[K(3, 1)] = 1;        // wet, but no drain cell
    ASSERT_FALSE(plane->NegativeSourcesEnabled());

    gauge.ApplyPlaneCellRate(-0.5f);
    EXPECT_EQ(gauge.drainRate, -0.5f);
    EXPECT_TRUE(plane->NegativeSourcesEnabled());
    EXPECT_EQ(plane->GetKernelTable().continuityKernel.kernel, PlaneTwo::PlaneKernel::CalcEqContQaMinus);
    EXPECT_EQ(Unit(1, 1)->drainQ[K(1, 1)], -0.5f);
    EXPECT_EQ(Unit(31, 0)->drainQ[K(31, 0)], -0.5f);
    EXPECT_EQ(Unit(2, 1)->drainQ[K(2, 1)], 0.0f);
    EXPECT_EQ(Unit(3, 1)->drainQ[K(3, 1)], 0.0f);

    // The exchange discharge adds to the gauge cell's connector term, unless suppressed.
    float *connQa = &Unit(3, 4)->connQa[K(3, 4)];
    gauge.SetQa(0.75f);
    gauge.SetQa(0.25f);
    EXPECT_EQ(*connQa, 1.0f);
    EXPECT_EQ(gauge.GetQa(), 0.25f);
    gauge.ClearQa();
    EXPECT_EQ(gauge.GetQa(), 0.0f);
    gauge.suppressApplyQa = 1;
    gauge.SetQa(5.0f);
    EXPECT_EQ(*connQa, 1.0f);
}

TEST_F(PlaneGaugeTest, BlocksHoldingDrainCellsAreNeverDroppedEmptyOnesIncluded)
{
    SkPlane_SetEquationMode(handle, 0);
    SkPlane_Configurate(handle);
    SkPlane_SetGroundLevel(handle, 3, 4, 1.0f);
    CPlaneTwoWaterLevelGauge &gauge = PlaneTwo::AddWaterLevelGauge(*plane, 3, 4);
    gauge.AddDrainCell(65, 3);                  // block (2, 0), Empty
    gauge.AddDrainCell(100, 3);                 // block (3, 0), dry and unconfigured
    plane->FindOrCreateUnit(MakeUnitUid(4, 0)); // Empty, no drain cell
    gauge.Configurate();
    CPlaneTwoSimUnit *empty = plane->FindUnit(MakeUnitUid(2, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(empty->Has(PlaneTwo::kRemovable));

    ASSERT_EQ(SkCtrl_AdvanceTime(ctrl, 8.0), 8.0);
    EXPECT_EQ(plane->FindUnit(MakeUnitUid(2, 0)), empty);
    EXPECT_NE(plane->FindUnit(MakeUnitUid(3, 0)), nullptr);
    EXPECT_EQ(plane->FindUnit(MakeUnitUid(4, 0)), nullptr);
    // The plane brings its gauges to its time after each step.
    EXPECT_EQ(gauge.GetTime(), 8.0);
    // The gauge still reaches both blocks.
    empty->wet[gauge.DrainCells()[0].k] = 1;
    gauge.ApplyPlaneCellRate(-0.25f);
    EXPECT_EQ(empty->drainQ[gauge.DrainCells()[0].k], -0.25f);
}

} // namespace
