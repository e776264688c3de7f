// Results that must not depend on how the work is laid out: the plane's block borders, the
// number of workers, and the width of the plane's vector kernels, all bit for bit.
#include "plane_model.h"
#include "river_model.h"
#include "suite_support.h"

#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace validation
{
namespace
{

// ---- The cases ----------------------------------------------------------------------------------

// A closed 80 x 70-cell box of bumpy ground (roughness varying from cell to cell) holding still
// water at level 0 with dry islands, and a 1.5 m column released in it across the block borders
// at 30; rain falls on one corner and the ground absorbs water on another, so the rain kernel and
// the continuity form with sinks run too. Every block of the box holds water all the time: a
// block that water reaches only later starts computing one sub-step after water arrives at its
// border (it is created or woken by the review at the end of that sub-step), which is where a
// shifted layout would differ. `shift` moves the whole case by whole cells.
PlaneField RunColumnInBox(int mode, CellKey shift, int threads = 0)
{
    const auto [di, dj] = shift;
    const auto ground = [=, di = di, dj = dj](std::int32_t i, std::int32_t j)
    {
        i -= di;
        j -= dj;
        CellGround g;
        g.valid = i >= 0 && i < 80 && j >= 0 && j < 70;
        g.glev = static_cast<float>(0.3 * std::sin(0.2 * i) * std::cos(0.17 * j));
        g.manningN = 0.03f + 0.01f * static_cast<float>((i + j) % 3);
        if (i >= 60 && j < 15)
            g.sourceRate = -2e-5f;
        return g;
    };
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (threads > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(threads);
    PlaneSettings s;
    s.mode = mode;
    s.precip = true;
    PlaneModel model(s, ground);
    for (std::int32_t j = 0; j < 70; ++j)
    {
        for (std::int32_t i = 0; i < 80; ++i)
        {
            const double column = std::hypot(i - 30.0, j - 33.0) < 15.0 ? 1.5 : 0.0;
            const double depth = column - ground(i + di, j + dj).glev;
            if (depth > 0.0)
                SkPlane_SetDepth(model.Plane(), i + di, j + dj, static_cast<float>(depth));
            if (i < 20 && j >= 50)
                SkPlane_SetPrecip(model.Plane(), i + di, j + dj, 30.0f);
        }
    }
    EXPECT_GE(model.AdvanceTo(60.0), 60.0);
    return model.Read();
}

// The closed basin filled from a point (plane cases), whose blocks are created as it grows.
PlaneField RunGrowingBasin(int mode, int threads)
{
    const auto ground = [](std::int32_t i, std::int32_t j)
    {
        CellGround g;
        g.valid = i >= -50 && i < 40 && j >= -47 && j < 43;
        return g;
    };
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (threads > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(threads);
    PlaneSettings s;
    s.dx = s.dy = 8.0;
    s.mode = mode;
    PlaneModel model(s, ground);
    SkPlane_SetQaVar(model.Plane(), -3, -2, 20.0f);
    EXPECT_GE(model.AdvanceTo(600.0), 600.0);
    EXPECT_GE(SkPlane_GetUnitNum(model.Plane()), 4); // grown from one
    return model.Read();
}

// The backwater reach (river cases) at 20 m spacing: 251 cells in three units.
std::vector<std::vector<float>> RunBackwater(int threads)
{
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (threads > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(threads);
    RiverChannel channel;
    channel.spacing = 20.0;
    RiverModel river(channel, 50.0f);
    river.AddLevelOutlet(3.0f);
    river.Configurate();
    EXPECT_GE(river.AdvanceTo(3600.0), 3600.0);
    return {river.Depth(), river.Level(), river.Discharge()};
}

void ExpectSameBits(const PlaneField &a, const PlaneField &b, CellKey shift = {0, 0})
{
    std::string where;
    EXPECT_TRUE(SameBits(a, b, shift, &where)) << where;
}

// ---- Block borders ------------------------------------------------------------------------------

// Shifts that are not multiples of the 30-cell block, into negative blocks, in every mode (the
// four-neighbour modes exchange edges, the eight-neighbour ones corners too).
class ShiftInvariance : public ::testing::TestWithParam<int>
{
};

TEST_P(ShiftInvariance, BlockBordersDoNotShowInTheFields)
{
    const PlaneField reference = RunColumnInBox(GetParam(), {0, 0});
    for (const CellKey &shift : {CellKey{13, 7}, CellKey{-45, -61}, CellKey{-1, 17}})
    {
        SCOPED_TRACE(std::to_string(shift.first) + ", " + std::to_string(shift.second));
        ExpectSameBits(reference, RunColumnInBox(GetParam(), shift), shift);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ShiftInvariance, ::testing::Values(0, 1, 2, 6, 14), ModeName);

// ---- Workers ------------------------------------------------------------------------------------

TEST(WorkerInvariance, PlaneColumnInBox)
{
    for (const int mode : {2, 14})
    {
        SCOPED_TRACE(mode);
        ExpectSameBits(RunColumnInBox(mode, {0, 0}, 1), RunColumnInBox(mode, {0, 0}));
    }
}

TEST(WorkerInvariance, PlaneGrowingBasin)
{
    for (const int mode : {2, 14})
    {
        SCOPED_TRACE(mode);
        ExpectSameBits(RunGrowingBasin(mode, 1), RunGrowingBasin(mode, 0));
    }
}

TEST(WorkerInvariance, RiverBackwater)
{
    const auto one = RunBackwater(1);
    const auto all = RunBackwater(0);
    for (std::size_t a = 0; a < one.size(); ++a)
    {
        ASSERT_EQ(one[a].size(), all[a].size());
        for (std::size_t c = 0; c < one[a].size(); ++c)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(one[a][c]), std::bit_cast<std::uint32_t>(all[a][c]))
                << "array " << a << " cell " << c;
    }
}

// ---- Kernel width -------------------------------------------------------------------------------

// The scalar kernels (SKENGINE_PLANE_LANES=1) against the 4-lane and the 8-lane forms in every
// mode; modes 0 and 1 have 4-lane kernels only and run them for 8 too.
class LaneInvariance : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P(LaneInvariance, KernelWidthDoesNotShowInTheFields)
{
    const auto [mode, lanes] = GetParam();
    if (lanes == 8 && !ProcessorHasAvx2Fma())
        GTEST_SKIP() << "the 8-lane kernels need AVX2 and FMA, which this processor lacks";
    PlaneField scalar;
    {
        const ScopedEnvironment env("SKENGINE_PLANE_LANES", "1");
        scalar = RunColumnInBox(mode, {0, 0});
    }
    const ScopedEnvironment env("SKENGINE_PLANE_LANES", std::to_string(lanes).c_str());
    ExpectSameBits(scalar, RunColumnInBox(mode, {0, 0}));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LaneInvariance,
                         ::testing::Combine(::testing::Values(0, 1, 2, 6, 14), ::testing::Values(4, 8)),
                         [](const auto &info)
                         {
                             return "mode" + std::to_string(std::get<0>(info.param)) + "_lanes" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace validation
