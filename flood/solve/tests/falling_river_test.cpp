// The falling river on a real engine: the plane cells its sections cover with their weights, the
// river values the blocks take from its snapshots, the records of a frame, and a steady reach
// against Manning's formula.
#include "sim_river_test_util.h"

#include <pvx/pvx_bytes.h>

#include <cmath>

namespace
{
using namespace pvx_test;

class FallingRiver : public RiverBed
{
protected:
    // Sections at 100.5 and 300.8 from y = -49.5 (left end) to 49.2: the test points
    // ((c + 1) 50, (r + 1) 50) of columns 1..5 and rows -2..0 lie inside or within 1.0 of an edge.
    CPvxFallingRiver &Box(int32_t id)
    {
        CPvxFallingRiver &river = AddFlatRiver(id, {100.5, 300.8});
        river.m_maxTransverseInterval.value = 0;
        for (const CPvxTransverseLinePtr &line : river.m_transverseLines.value)
        {
            line->m_info.left = At(line->m_info.distance, -49.5);
            line->m_info.right = At(line->m_info.distance, 49.2);
        }
        return river;
    }

    const CPvxRiverBlock *Block(int32_t bx, int32_t by) const
    {
        const auto it = context->riverBlocks.blocks.find({bx, by});
        return it == context->riverBlocks.blocks.end() ? nullptr : it->second.get();
    }

    static int32_t Index(const CPvxRiverBlock &block, int32_t c, int32_t r)
    {
        return (r - block.originRow) * 32 + (c - block.originColumn);
    }
};

TEST_F(FallingRiver, CellsBetweenSectionsAreRegisteredWithTheirWeights)
{
    ASSERT_NE(Register(Box(1)), nullptr);
    ASSERT_TRUE(Connect());
    ASSERT_EQ(context->riverBlocks.blocks.size(), 2u);
    const CPvxRiverBlock *lower = Block(0, -1);
    const CPvxRiverBlock *upper = Block(0, 0);
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(upper->originColumn, -1);
    EXPECT_EQ(upper->originRow, -1);
    EXPECT_EQ(lower->originRow, -31);
    // Rows -2 and -1 in the lower block, row 0 in the upper one; columns 1 to 5 each.
    ASSERT_EQ(lower->registrations.size(), 10u);
    ASSERT_EQ(upper->registrations.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
    {
        const CPvxRiverCellLink &link = upper->registrations[k];
        const int32_t c = int32_t(k) + 1;
        EXPECT_EQ(link.index, Index(*upper, c, 0));
        EXPECT_EQ(link.segment, 0);
        // Test point ((c + 1) 50, 50), 0.8 beyond the sections' right ends: B to the upstream
        // section at 300.8, C to the one at 100.5.
        const double x = (c + 1) * 50.0;
        const double b = std::hypot(300.8 - x, 0.8), cDistance = std::hypot(x - 100.5, 0.8);
        EXPECT_NEAR(link.weight, cDistance / (b + cDistance), 1e-5) << c;
    }
    EXPECT_EQ(lower->registrations[0].index, Index(*lower, 1, -2));
    EXPECT_EQ(lower->registrations[5].index, Index(*lower, 1, -1));
}

TEST_F(FallingRiver, StoppedRunFailsTheMapping)
{
    ASSERT_NE(Register(Box(1)), nullptr);
    context->SetRunning(false);
    EXPECT_FALSE(Connect());
    ASSERT_EQ(context->riverBlocks.blocks.size(), 1u);
    EXPECT_EQ(context->riverBlocks.blocks.begin()->second->registrations.size(), 1u);
}

TEST_F(FallingRiver, BlocksShowTheHighestLevelAboveUsableGround)
{
    // Ground 1 m, but -99999 at column 2, -3 at column 5 and no ground at all at column 4.
    const auto ground = [](int32_t i, int32_t) { return i == 2 ? -99999.0 : i == 5 ? -3.0 : 1.0; };
    context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(-40, -40, 4, 40, ground));
    context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(5, -40, 40, 40, ground));
    CPvxSimFallingRiver *a = Register(Box(1));
    CPvxSimFallingRiver *b = Register(Box(2));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(Connect());
    const CPvxRiverBlock *block = Block(0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ground[Index(*block, 2, 0)], 0.0f);
    EXPECT_EQ(block->ground[Index(*block, 4, 0)], -100000.0f);

    const auto set = [](CPvxSimFallingRiver &river, std::vector<float> depth, std::vector<float> level, float u) {
        river.depthSnapshot = std::move(depth);
        river.levelSnapshot = std::move(level);
        river.velocitySnapshot = {u, u};
    };
    set(*a, {1, 1}, {3, 3}, 0.5f);
    set(*b, {0, 0.5f}, {2, 4}, 0.7f);
    EXPECT_EQ(context->riverBlocks.UpdateBlocks(context->plane), 2);
    // Column 3 (test point (200, 50)): a is level 3, b blends its two cells by the weight.
    const float w = float(std::hypot(99.5, 0.8) / (std::hypot(99.5, 0.8) + std::hypot(100.8, 0.8)));
    const float blended = (1 - w) * 4 + w * 2;
    const int32_t c3 = Index(*block, 3, 0);
    EXPECT_FLOAT_EQ(block->level[c3], std::max(3.0f, blended));
    EXPECT_FLOAT_EQ(block->depth[c3], std::max(3.0f, blended) - 1);
    EXPECT_FLOAT_EQ(block->velocity[c3], blended > 3 ? 0.7f : 0.5f);
    // -99999 counts as sea level; no ground takes nothing.
    EXPECT_GT(block->level[Index(*block, 2, 0)], 0);
    EXPECT_EQ(block->level[Index(*block, 4, 0)], 0);
    EXPECT_TRUE(block->hasData);

    // Levels at or below 0 are never shown, even above the ground of column 5; dry rivers neither.
    set(*a, {1, 1}, {-1, -1}, 0.5f);
    set(*b, {0, 0}, {5, 5}, 0.7f);
    EXPECT_EQ(context->riverBlocks.UpdateBlocks(context->plane), 0);
    EXPECT_EQ(block->level[Index(*block, 5, 0)], 0);
    EXPECT_FALSE(block->hasData);

    // With excludeWaters a -99999 ground stays and takes nothing.
    context->riverBlocks.blocks.clear();
    context->excludeWaters = true;
    ASSERT_TRUE(Connect());
    set(*a, {1, 1}, {3, 3}, 0.5f);
    context->riverBlocks.UpdateBlocks(context->plane);
    block = Block(0, 0);
    EXPECT_EQ(block->ground[Index(*block, 2, 0)], -99999.0f);
    EXPECT_EQ(block->level[Index(*block, 2, 0)], 0);
}

TEST_F(FallingRiver, WetPlaneUnitIsWrittenInsideItsBlock)
{
    context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(-40, -40, 40, 40, [](int32_t, int32_t) { return 1.0; }));
    CPvxSimFallingRiver *river = Register(Box(1));
    ASSERT_NE(river, nullptr);
    // A plane unit over the cells 0..29 x 0..29, wet at (10, 10).
    SkPlane_SetGroundLevel(context->plane, 10, 10, 1);
    ASSERT_TRUE(context->Assemble());
    SkPlane_SetDepth(context->plane, 10, 10, 0.5f);
    // The river is dry.
    ASSERT_TRUE(context->WriteResults(60000, 1));
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    // One block record (the unit went into its block) and one river block.
    EXPECT_EQ(I32At(header, 20), 1);
    EXPECT_EQ(I32At(header, 24), 1);
    std::string record(kPvxBlockRecordSize, '\0');
    ASSERT_TRUE(reader.ReadData(record.data(), record.size()));
    EXPECT_EQ(I32At(record, 0), 0);
    EXPECT_EQ(I32At(record, 4), 0);
    EXPECT_EQ(I32At(record, 8), 30);
    EXPECT_EQ(I32At(record, 12), 30);
    // Own cell (10, 10) is tile element 10 x 30 + 10, from the unit; the river's cell (3, 0) is dry.
    const size_t wet = 10 * 30 + 10, dry = 3;
    EXPECT_EQ(uint8_t(record[16 + wet]) & 0x10, 0x10);
    EXPECT_EQ(F32At(record, 916 + 4 * wet), 0.5f);
    EXPECT_EQ(uint8_t(record[16 + dry]), 0);
    EXPECT_EQ(F32At(record, 916 + 4 * dry), 0.0f);
    // The river block: id, cells, 0, then 17 bytes a cell.
    std::string cells(12 + 17 * 2, '\0');
    ASSERT_TRUE(reader.ReadData(cells.data(), cells.size()));
    EXPECT_EQ(I32At(cells, 0), 1);
    EXPECT_EQ(I32At(cells, 4), 2);
    EXPECT_EQ(I32At(cells, 8), 0);
}

// Manning's depth of a rectangular channel of width b for the discharge: Q = A R^(2/3) S^(1/2) / n
// with A = b h and R = A / (b + 2 h), solved by bisection.
double ManningDepth(double q, double b, double n, double slope)
{
    const auto discharge = [&](double h) { return b * h * std::pow(b * h / (b + 2 * h), 2.0 / 3.0) * std::sqrt(slope) / n; };
    double lo = 0, hi = 100;
    for (int k = 0; k < 200; ++k)
    {
        const double mid = (lo + hi) / 2;
        (discharge(mid) < q ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// 2 km of 20 m wide rectangular channel on a slope of 0.001 (sections every 100 m, n 0.03),
// 20 m3/s entering upstream and a uniform-flow outlet on the same slope. Uniform flow is an exact
// steady state of the scheme but for two approximations:
// - each section's friction g n^2 R^(-4/3) is interpolated linearly between table rows 0.1 m
//   apart (the river's section step); the error, dz^2 / 8 of its second derivative, moves the
//   depth by its share of the friction slope's change with depth (for a rectangle the area is
//   linear in depth and interpolates exactly);
// - the outlet's normal depth comes from a fixed-point iteration that stops within 3e-4 of the
//   depth.
TEST_F(FallingRiver, SteadyReachHoldsManningsDepth)
{
    constexpr double kSlope = 0.001, kWidth = 20, kQ = 20, kStep = 0.1;
    constexpr float kN = 0.03f;
    std::vector<double> distances;
    for (int k = 0; k <= 20; ++k)
        distances.push_back(100.0 * k);
    // The plane under the river lies at the mouth's bed level.
    context->planeLayers[pvx_layer::terrain].push_back(
        MakeGrid(-60, -60, 60, 60, [](int32_t, int32_t) { return 0.0; }));
    CPvxFallingRiver &river =
        AddRiver(3, distances, [&](double d) { return RectangularProfile(kSlope * d, kWidth, 5, kN); });
    river.m_inflow.value = {{0, float(kQ)}, {1e7f, float(kQ)}};
    river.m_isCriticalFlow.value = false;
    river.m_slope = {L"slope", kSlope, true};
    CPvxSimFallingRiver *sim = Register(river);
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(SkRiver_GetCellNum(sim->engineRiver), 21);
    ASSERT_TRUE(context->Assemble());

    const auto unsteadiness = [&] {
        const float *q = SkRiver_GetQ(sim->engineRiver);
        double worst = 0;
        for (int c = 0; c < 21; ++c)
            worst = std::max(worst, std::fabs(q[c] / kQ - 1));
        return worst;
    };
    double t = 0;
    while (t < 40000 && (t < 2000 || unsteadiness() > 1e-4))
    {
        t += 1000;
        ASSERT_GE(SkCtrl_AdvanceTime(context->ctrl, t), t);
    }
    ASSERT_LE(unsteadiness(), 1e-4) << "after " << t << " s";

    const double hn = ManningDepth(kQ, kWidth, kN, kSlope);
    const auto friction = [&](double h) { return std::pow(kWidth * h / (kWidth + 2 * h), -4.0 / 3.0); };
    const double curvature =
        std::fabs(friction(hn + kStep) - 2 * friction(hn) + friction(hn - kStep)) / (kStep * kStep);
    const double frictionError = kStep * kStep / 8 * curvature / friction(hn);
    // d ln(Sf) / d ln(h) at the normal depth, Sf = n^2 Q^2 / (A^2 R^(4/3)).
    const auto sf = [&](double h) { return friction(h) / (kWidth * h * kWidth * h); };
    const double dh = 1e-4 * hn;
    const double sensitivity = std::fabs(std::log(sf(hn + dh) / sf(hn - dh)) / std::log((hn + dh) / (hn - dh)));
    // Plus the steadiness left (1e-4 of Q moves the depth by 0.6e-4 of itself).
    const double tolerance = frictionError / sensitivity + 3e-4 + 1e-4;

    ASSERT_TRUE(context->WriteResults(int64_t(t * 1000), 0));
    for (int c = 5; c <= 15; ++c)
        EXPECT_NEAR(sim->depthSnapshot[size_t(c)] / hn, 1.0, tolerance) << "cell " << c;

    // The record: one river block of the snapshot, and the plane blocks the river covers.
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    EXPECT_EQ(I32At(header, 24), 1);
    const int32_t blocks = I32At(header, 20);
    int32_t withData = 0;
    for (const auto &[key, block] : context->riverBlocks.blocks)
        withData += block->hasData ? 1 : 0;
    EXPECT_GT(withData, 0);
    EXPECT_EQ(blocks, withData);
    std::string skipped(size_t(blocks) * kPvxBlockRecordSize, '\0');
    ASSERT_TRUE(reader.ReadData(skipped.data(), skipped.size()));
    std::string cells(12 + 17 * 21, '\0');
    ASSERT_TRUE(reader.ReadData(cells.data(), cells.size()));
    EXPECT_EQ(I32At(cells, 0), 3);
    EXPECT_EQ(I32At(cells, 4), 21);
    const float *q = SkRiver_GetQ(sim->engineRiver);
    const uint8_t *codes = SkRiver_GetDepthCode(sim->engineRiver);
    for (size_t c = 0; c < 21; ++c)
    {
        EXPECT_EQ(F32At(cells, 12 + 4 * c), sim->depthSnapshot[c]);
        EXPECT_EQ(F32At(cells, 12 + 84 + 4 * c), sim->levelSnapshot[c]);
        EXPECT_EQ(F32At(cells, 12 + 168 + 4 * c), sim->velocitySnapshot[c]);
        EXPECT_EQ(F32At(cells, 12 + 252 + 4 * c), q[c]);
        EXPECT_EQ(uint8_t(cells[12 + 336 + c]), (codes[c] >> 2) & 3);
    }
    // A mid-reach plane cell shows the river's level above the plane's ground of 0.
    const CPvxRiverBlock &first = *context->riverBlocks.blocks.begin()->second;
    ASSERT_FALSE(first.registrations.empty());
    // Where two segments meet, a cell takes the higher of their levels.
    const int32_t index = first.registrations.front().index;
    float level = 0;
    for (const CPvxRiverCellLink &link : first.registrations)
        if (link.index == index)
        {
            const size_t k = size_t(link.segment);
            level = std::max(level, (1 - link.weight) * sim->levelSnapshot[k + 1] + link.weight * sim->levelSnapshot[k]);
        }
    EXPECT_GT(level, 0);
    EXPECT_FLOAT_EQ(first.level[index], level);
    EXPECT_FLOAT_EQ(first.depth[index], level);
}
} // namespace
