// The plane rain hand-over against a twin plane that is handed every rate on every cell in every
// step: the blocks, their order, their activity and their water stay the same bit for bit, while
// a steady rain costs calls only where a block has no valid cell or never got a positive rate.
#include "plane_conditions_test_util.h"
#include "solve_test_util.h"

#include <pvx/plane_rain.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace pvx_test;

namespace
{
CPvxCellList RainRectangle(int32_t i0, int32_t j0, int32_t i1, int32_t j1)
{
    CPvxCellList cells;
    for (int32_t j = j0; j < j1; ++j)
        for (int32_t i = i0; i < i1; ++i)
            cells.push_back({i, j});
    return cells;
}

void HandEveryCell(PlaneBox &box, const CPvxCellList &cells, const std::vector<float> &rates)
{
    for (size_t k = 0; k < cells.size(); ++k)
        SkPlane_SetPrecip(box.context->plane, cells[k].i, cells[k].j, rates[k]);
}

// Every block of the two planes in order: its place, its activity and its depths and velocities.
void ExpectSamePlanes(const PlaneBox &a, const PlaneBox &b, int step)
{
    SkPlaneHandle pa = a.context->plane;
    SkPlaneHandle pb = b.context->plane;
    ASSERT_EQ(SkPlane_GetUnitNum(pa), SkPlane_GetUnitNum(pb)) << "step " << step;
    bool moreA = SkPlane_SetFirstUnit(pa);
    bool moreB = SkPlane_SetFirstUnit(pb);
    for (int n = 0; moreA && moreB; ++n)
    {
        int32_t ia = 0, ja = 0, ib = 0, jb = 0;
        SkPlane_GetIj0(pa, &ia, &ja);
        SkPlane_GetIj0(pb, &ib, &jb);
        ASSERT_EQ(std::make_pair(ia, ja), std::make_pair(ib, jb)) << "step " << step << " block " << n;
        EXPECT_EQ(SkPlane_IsActive(pa), SkPlane_IsActive(pb)) << "step " << step << " block " << n;
        for (const auto getter : {SkPlane_GetDep, SkPlane_GetU, SkPlane_GetV})
            EXPECT_EQ(std::memcmp(getter(pa), getter(pb), 1024 * sizeof(float)), 0)
                << "step " << step << " block " << n;
        moreA = SkPlane_SetNextUnit(pa);
        moreB = SkPlane_SetNextUnit(pb);
    }
    EXPECT_EQ(moreA, moreB);
}
} // namespace

TEST(PlaneRain, HandsOnlyWhatChangesAndLeavesThePlaneAsEveryCallWould)
{
    // Valid cells: i 0..39, j 0..39, and (59, 2) from 1 s on. Area A covers blocks (0, 0) and
    // (1, 0), which have valid cells, and (2, 0), which has none; area B overlaps A and reaches blocks (0, 1) and (1, 1),
    // whose cells it gives no rain.
    PlaneBox reference{kBoxCellSize, 0, 0, 40, 40, true};
    PlaneBox handed{kBoxCellSize, 0, 0, 40, 40, true};
    const CPvxCellList a = RainRectangle(0, 0, 70, 5);
    const CPvxCellList b = RainRectangle(20, 0, 35, 40);
    const size_t aWithoutValidBlock = 10 * 5;
    CPvxPlaneRain rainA;
    CPvxPlaneRain rainB;

    for (int t = 0; t < 30; ++t)
    {
        // A: none, steady, a change, minus zero, zero for a while, rain again. B rains from 12 s
        // to 19 s and lets go of its cells at 20 s, before A's hand-over, as a run does.
        const float rateA = t < 3 ? 0.0f : t < 10 ? 5.0f : t < 18 ? 7.5f : t == 18 ? -0.0f : t < 25 ? 0.0f : 5.0f;
        std::vector<float> ratesB(b.size());
        for (size_t k = 0; k < b.size(); ++k)
            ratesB[k] = b[k].j >= 30 ? 0.0f : t < 15 ? 2.0f : 3.0f;
        if (t == 1)
        {
            // A cell opened beside the block without valid cells shows in that block's halo,
            // which gives the block no valid cell of its own.
            for (PlaneBox *box : {&reference, &handed})
                SkPlane_ActivateCell(box->context->plane, 59, 2, 1);
        }
        if (t == 20)
        {
            HandEveryCell(reference, b, std::vector<float>(b.size(), 0.0f));
            rainB.Release(*handed.context, b);
        }
        ClearEngineCalls();
        HandEveryCell(reference, a, std::vector<float>(a.size(), rateA));
        if (t >= 12 && t < 20)
            HandEveryCell(reference, b, ratesB);
        const size_t referenceCalls = CountEngineCalls("SkPlane_SetPrecip");
        ClearEngineCalls();
        rainA.SetAll(*handed.context, a, rateA);
        if (t >= 12 && t < 20)
            rainB.SetEach(*handed.context, b, ratesB);
        const size_t handedCalls = CountEngineCalls("SkPlane_SetPrecip");

        if (t == 7 || t == 22 || t == 28)
        {
            // A alone and steady: only the cells of the block without a valid cell are set.
            EXPECT_EQ(referenceCalls, a.size()) << "step " << t;
            EXPECT_EQ(handedCalls, aWithoutValidBlock) << "step " << t;
        }
        if (t == 13)
        {
            // Overlapping areas set every cell: each may have overwritten the other's.
            EXPECT_EQ(handedCalls, referenceCalls);
        }
        ASSERT_EQ(SkCtrl_AdvanceTime(reference.context->ctrl, t + 1), t + 1);
        ASSERT_EQ(SkCtrl_AdvanceTime(handed.context->ctrl, t + 1), t + 1);
        ExpectSamePlanes(reference, handed, t);
        if (HasFatalFailure() || HasFailure())
            return;
    }
    EXPECT_EQ(rainA.UnsettledCells(), aWithoutValidBlock);
    EXPECT_GT(reference.Volume(), 0.0);
}
