// The passes of a terrain unit and the floods that fill depressions, on small synthetic grounds.
#include "terrain_test_plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace ChannelNet::test
{
namespace
{

// A ground: a base surface with single cells set apart from it.
struct Ground
{
    CellFn base;
    std::map<std::pair<int32_t, int32_t>, float> cells;
    std::map<std::pair<int32_t, int32_t>, uint8_t> validity;

    float Glev(int32_t i, int32_t j) const
    {
        auto it = cells.find({i, j});
        return it != cells.end() ? it->second : base(i, j);
    }
    uint8_t Valid(int32_t i, int32_t j) const
    {
        auto it = validity.find({i, j});
        return it != validity.end() ? it->second : uint8_t{1};
    }
    void Attach(TestPlane &plane) const
    {
        plane.glev = [this](int32_t i, int32_t j) { return Glev(i, j); };
        plane.valid = [this](int32_t i, int32_t j) { return Valid(i, j); };
    }
};

// Falls towards the north-east everywhere, at different rates along x and y, so that no cell of
// it is a pit and no two neighbours share a level.
float FallingNorthEast(int32_t i, int32_t j)
{
    return -0.01f * static_cast<float>(i) - 0.013f * static_cast<float>(j);
}

class UnitPasses : public testing::Test
{
protected:
    void SetUp() override
    {
        ground.base = FallingNorthEast;
        ground.Attach(plane);
    }
    CTerrainUnit &Unit() { return *plane.Get(0, 0); }

    Ground ground;
    TestPlane plane;
};

TEST(TerrainUnitArrays, StartWithTheirInitialValuesAndReservedLists)
{
    CTerrainUnit u;
    for (int32_t pos : {0, 66, 500, 1023})
    {
        EXPECT_EQ(u.m_valid[pos], 1);
        EXPECT_EQ(u.m_precipId[pos], -1);
        EXPECT_EQ(u.m_effPrecipRate[pos], 0.7f);
        EXPECT_EQ(u.m_ebot[pos], 0.1f);
        EXPECT_EQ(u.m_soil[pos], 1);
        EXPECT_EQ(u.m_glev[pos], 1.0f);
        EXPECT_EQ(u.m_fillLevel[pos], -3.4028235e38f);
        EXPECT_EQ(u.m_slope[pos], -1.0f);
        EXPECT_EQ(u.m_flags[pos], 0);
        EXPECT_EQ(u.m_direction[pos] | u.m_steepestMask[pos] | u.m_networkMask[pos] | u.m_inflowMask[pos], 0);
        EXPECT_EQ(u.m_pendingInflow[pos], 0);
        for (const int32_t *ids :
             {u.m_drainId, u.m_floodId, u.m_channelId, u.m_channelPos, u.m_catchmentIndex})
        {
            EXPECT_EQ(ids[pos], -1);
        }
        EXPECT_EQ(u.m_upstreamCount[pos], 1);
        EXPECT_EQ(u.m_catchmentCount[pos], 0);
        EXPECT_EQ(u.m_longestPath[pos], 0);
        EXPECT_EQ(u.m_marks[0][pos] | u.m_marks[1][pos], 0);
    }
    EXPECT_EQ(u.m_activity, 2);
    EXPECT_EQ(u.m_idle, 0);
    EXPECT_EQ(u.m_curMarks, u.m_marks[0]);
    EXPECT_GE(u.m_current.capacity(), 784u);
    EXPECT_GE(u.m_next.capacity(), 784u);

    PitFlood flood;
    EXPECT_GE(flood.m_heap.capacity(), 4096u);
    EXPECT_GE(flood.m_cells.capacity(), 4096u);
    EXPECT_GE(flood.m_walk.capacity(), 4096u);
    EXPECT_GE(flood.m_outlets.capacity(), 20u);
}

TEST_F(UnitPasses, EquallySteepNeighboursKeepBothBitsAndNorthIsChosen)
{
    // Cell (10, 10) drops 1 towards N and 2 x 0.5 towards NE, with a diagonal factor of 0.5.
    plane.prm.diagonalFactor = 0.5f;
    for (int di = -1; di <= 1; ++di)
    {
        for (int dj = -1; dj <= 1; ++dj)
        {
            ground.cells[{10 + di, 10 + dj}] = 11.0f;
        }
    }
    ground.cells[{10, 10}] = 10.0f;
    ground.cells[{10, 11}] = 9.0f;
    ground.cells[{11, 11}] = 8.0f;
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    u.ComputeSteepestDescent(c);
    EXPECT_EQ(u.m_steepestMask[c], 2 | 4);
    EXPECT_EQ(u.m_slope[c], 1.0f);

    // Both downstream cells are in the watershed: upstream marking takes both directions.
    for (int32_t d : {Pos(10, 11), Pos(11, 11)})
    {
        u.m_flags[d] |= kCellDrained;
        u.m_current.push_back(d);
    }
    u.MarkUpstream();
    EXPECT_EQ(u.m_networkMask[c], 2 | 4);
    EXPECT_EQ(std::count(u.m_next.begin(), u.m_next.end(), c), 1);
    u.m_flags[c] |= kCellDrained;
    u.ChooseDirections();
    EXPECT_EQ(u.m_direction[c], 4);
}

TEST(DirectionChoice, StraightStepsComeBeforeDiagonalOnes)
{
    constexpr uint8_t kCases[][2] = {{0, 0},       {255, 4},   {1 | 64, 1},  {64 | 16 | 2, 64},
                                     {16 | 8, 16}, {8 | 2, 8}, {2 | 128, 2}, {128 | 32, 128},
                                     {32, 32}};
    for (const auto &c : kCases)
    {
        EXPECT_EQ(ChooseD8(c[0]), c[1]) << int(c[0]);
    }
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(ReverseD8(ReverseD8(kD8Code[k])), kD8Code[k]);
        EXPECT_EQ(ReverseD8(kD8Code[k]), kD8Code[(k + 4) % 8]);
    }
}

TEST_F(UnitPasses, ACellBesideInvalidGroundDrainsOnlyTowardsIt)
{
    ground.cells[{10, 10}] = 5.0f;
    ground.cells[{9, 10}] = -5.0f; // valid and much lower
    ground.validity[{11, 11}] = 0;
    ground.validity[{10, 9}] = 0;
    plane.prm.dx = 2.0f;
    plane.prm.invDx = 0.5f;
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    u.ComputeSteepestDescent(c);
    EXPECT_EQ(u.m_steepestMask[c], 2 | 64);
    EXPECT_EQ(u.m_slope[c], 3.4028235e38f * 0.5f);

    // Upstream marking from the lower valid neighbour leaves the cell out of the watershed.
    const int32_t low = Pos(9, 10);
    u.m_flags[low] |= kCellDrained;
    u.m_current.push_back(low);
    u.MarkUpstream();
    EXPECT_EQ(std::count(u.m_next.begin(), u.m_next.end(), c), 0);
    EXPECT_EQ(u.m_networkMask[c], 0);
}

TEST_F(UnitPasses, PitsHaveNoLowerNeighbour)
{
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    for (int k = 0; k < 8; ++k)
    {
        u.m_glev[c + kD8Step[k]] = 3.0f + static_cast<float>(k);
    }
    u.m_glev[c] = 2.0f;
    u.MarkPits();
    EXPECT_NE(u.m_flags[c] & kCellPit, 0);
    u.ComputeSteepestDescent(c);
    EXPECT_EQ(u.m_steepestMask[c], 0);
    EXPECT_LT(u.m_slope[c], 0.0f);
    EXPECT_EQ(u.m_slope[c], -1.0f); // the smallest rise, towards code 1, per unit length

    // One neighbour at the cell's own level: still a pit, and its mask holds that direction.
    u.m_glev[c + kD8Step[6]] = 2.0f;
    u.MarkPits();
    EXPECT_NE(u.m_flags[c] & kCellPit, 0);
    u.ComputeSteepestDescent(c);
    EXPECT_EQ(u.m_steepestMask[c], 64);
    EXPECT_EQ(u.m_slope[c], 0.0f);

    // One neighbour lower, or one invalid: no pit.
    u.m_glev[c + kD8Step[6]] = 1.5f;
    u.MarkPits();
    EXPECT_EQ(u.m_flags[c] & kCellPit, 0);
    u.m_glev[c + kD8Step[6]] = 2.0f;
    u.m_valid[c + kD8Step[3]] = 0;
    u.MarkPits();
    EXPECT_EQ(u.m_flags[c] & kCellPit, 0);
}

TEST_F(UnitPasses, AValidityOfTwoCountsAsValidExceptInUpstreamMarking)
{
    CTerrainUnit &u = Unit();
    // A pit made of and surrounded by cells of validity 2.
    const int32_t c = Pos(10, 10);
    for (int k = 0; k < 8; ++k)
    {
        u.m_glev[c + kD8Step[k]] = 3.0f;
        u.m_valid[c + kD8Step[k]] = 2;
    }
    u.m_glev[c] = 2.0f;
    u.m_valid[c] = 2;
    u.MarkPits();
    EXPECT_NE(u.m_flags[c] & kCellPit, 0);

    // A neighbour of validity 2 is ground like any other for the steepest descent.
    const int32_t m = Pos(15, 15);
    u.ComputeSteepestDescent(m);
    const uint8_t mask = u.m_steepestMask[m];
    const float slope = u.m_slope[m];
    EXPECT_EQ(mask, 2);
    u.m_valid[Pos(16, 16)] = 2;
    u.m_steepestMask[m] = 0;
    u.ComputeSteepestDescent(m);
    EXPECT_EQ(u.m_steepestMask[m], mask);
    EXPECT_EQ(u.m_slope[m], slope);

    // The depression search takes it in.
    u.VisitCell(Pos(16, 16), 1.0f);
    EXPECT_NE(u.m_flags[Pos(16, 16)] & kCellAbsorbed, 0);

    // Upstream marking does not, while it takes the same cell with validity 1.
    const int32_t q = Pos(20, 20), down = Pos(21, 21);
    u.m_flags[down] |= kCellDrained;
    u.m_current = {down};
    u.m_valid[q] = 2;
    u.MarkUpstream();
    EXPECT_EQ(u.m_networkMask[q], 0);
    EXPECT_EQ(std::count(u.m_next.begin(), u.m_next.end(), q), 0);
    u.m_valid[q] = 1;
    u.MarkUpstream();
    EXPECT_EQ(u.m_networkMask[q], 2);
    EXPECT_EQ(std::count(u.m_next.begin(), u.m_next.end(), q), 1);
}

// A closed depression in the middle of unit (0, 0): pit P = (10, 10) in a rim at 5 whose lowest
// cell, (11, 11) at 3, overflows into the falling ground to its east and north.
void AddSpillDepression(Ground &g, int32_t pi, int32_t pj)
{
    for (int di = -1; di <= 1; ++di)
    {
        for (int dj = -1; dj <= 1; ++dj)
        {
            g.cells[{pi + di, pj + dj}] = 5.0f;
        }
    }
    g.cells[{pi, pj}] = -5.0f;
    g.cells[{pi + 1, pj + 1}] = 3.0f;
    g.cells[{pi + 2, pj}] = 5.0f;
    g.cells[{pi + 2, pj + 2}] = 5.0f;
    g.cells[{pi, pj + 2}] = 5.0f;
}

TEST_F(UnitPasses, ADepressionInsideTheUnitIsFilledWhenItIsPrepared)
{
    AddSpillDepression(ground, 10, 10);
    CTerrainUnit &u = Unit();
    const int32_t pit = Pos(10, 10), spill = Pos(11, 11);
    for (int32_t pos : {pit, spill})
    {
        EXPECT_EQ(u.m_flags[pos] & (kCellFlattened | kCellPit | kCellQueued | kCellWalked), kCellFlattened);
        EXPECT_EQ(u.m_glev[pos], 3.0f);
        EXPECT_EQ(u.m_slope[pos], 0.0f);
        EXPECT_EQ(u.m_floodId[pos], -pit);
    }
    // The spill cell has outlets at 1 and 4 and takes 4; the pit drains into it.
    EXPECT_EQ(u.m_steepestMask[spill], 4);
    EXPECT_EQ(u.m_steepestMask[pit], 2);
    // Nothing else was flattened, and no cell keeps a flood's passing bits.
    int flattened = 0;
    for (int32_t pos = 0; pos < 1024; ++pos)
    {
        flattened += (u.m_flags[pos] & kCellFlattened) != 0 ? 1 : 0;
        EXPECT_EQ(u.m_flags[pos] & (kCellQueued | kCellWalked), 0);
    }
    EXPECT_EQ(flattened, 2);
}

TEST_F(UnitPasses, AFlatDrainsAlongShortestPathsToItsOutlet)
{
    // A 3 x 3 basin at 0 in a rim at 5 that opens at (13, 10) (level 2) onto the falling ground.
    for (int i = 8; i <= 14; ++i)
    {
        for (int j = 8; j <= 14; ++j)
        {
            ground.cells[{i, j}] = (i >= 9 && i <= 11 && j >= 9 && j <= 11) ? 0.0f : 5.0f;
        }
    }
    ground.cells[{12, 10}] = 2.0f;
    ground.cells[{13, 10}] = -1.0f;
    ground.cells[{14, 10}] = -2.0f;
    ground.cells[{13, 9}] = 5.0f;
    CTerrainUnit &u = Unit();
    // Level 2 is the spill: the basin and the gap cell (12, 10) are raised to it.
    const std::map<std::pair<int, int>, uint8_t> expected = {
        {{12, 10}, 1}, {{11, 10}, 1}, {{11, 9}, 2}, {{11, 11}, 128}, {{10, 10}, 1},
        {{10, 9}, 1},  {{10, 11}, 1}, {{9, 10}, 1}, {{9, 9}, 1},     {{9, 11}, 1}};
    for (const auto &[cell, mask] : expected)
    {
        const int32_t pos = Pos(cell.first, cell.second);
        EXPECT_EQ(u.m_glev[pos], 2.0f) << cell.first << "," << cell.second;
        EXPECT_EQ(u.m_steepestMask[pos], mask) << cell.first << "," << cell.second;
    }
}

// Every per-cell array of a unit, for comparing two units as wholes.
std::vector<uint8_t> Snapshot(const CTerrainUnit &u)
{
    std::vector<uint8_t> bytes;
    auto add = [&](const void *data, size_t size)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    add(u.m_valid, sizeof u.m_valid);
    add(u.m_precipId, sizeof u.m_precipId);
    add(u.m_effPrecipRate, sizeof u.m_effPrecipRate);
    add(u.m_ebot, sizeof u.m_ebot);
    add(u.m_soil, sizeof u.m_soil);
    add(u.m_glev, sizeof u.m_glev);
    add(u.m_fillLevel, sizeof u.m_fillLevel);
    add(u.m_slope, sizeof u.m_slope);
    add(u.m_flags, sizeof u.m_flags);
    add(u.m_direction, sizeof u.m_direction);
    add(u.m_steepestMask, sizeof u.m_steepestMask);
    add(u.m_networkMask, sizeof u.m_networkMask);
    add(u.m_inflowMask, sizeof u.m_inflowMask);
    add(u.m_pendingInflow, sizeof u.m_pendingInflow);
    add(u.m_drainId, sizeof u.m_drainId);
    add(u.m_floodId, sizeof u.m_floodId);
    add(u.m_channelId, sizeof u.m_channelId);
    add(u.m_channelPos, sizeof u.m_channelPos);
    add(u.m_catchmentIndex, sizeof u.m_catchmentIndex);
    add(u.m_upstreamCount, sizeof u.m_upstreamCount);
    add(u.m_catchmentCount, sizeof u.m_catchmentCount);
    add(u.m_longestPath, sizeof u.m_longestPath);
    return bytes;
}

TEST(LocalFlood, ADepressionReachingTheOutermostInteriorRowsIsAbandoned)
{
    // The pit, or the cell the flood spills over, on interior row or column 0 or 27 (unit rows
    // and columns 2 and 29).
    constexpr int kPits[][2] = {{0, 10}, {10, 0}, {26, 10}, {10, 26}, {27, 27}};
    for (const auto &p : kPits)
    {
        SCOPED_TRACE(testing::Message() << "pit " << p[0] << ", " << p[1]);
        Ground ground;
        ground.base = FallingNorthEast;
        AddSpillDepression(ground, p[0], p[1]);
        TestPlane plane;
        ground.Attach(plane);
        CTerrainUnit &prepared = *plane.Get(0, 0);

        CTerrainUnit marked;
        marked.SetUnitId(TerrainUid::MakeId(0, 0));
        LoadGround(marked, plane.glev, plane.valid);
        marked.MarkPits();
        EXPECT_NE(marked.m_flags[Pos(p[0], p[1])] & kCellPit, 0);
        EXPECT_EQ(Snapshot(prepared), Snapshot(marked));
    }
}

TEST_F(UnitPasses, TheDepressionSearchTakesTheLevelOfTheFirstDrainedCellByPosition)
{
    struct Case
    {
        float south, north; // ground levels of the drained cells below and above x
    };
    constexpr Case kCases[] = {{5.0f, 7.0f}, {7.0f, 5.0f}};
    for (const Case &k : kCases)
    {
        TestPlane p;
        Ground g;
        g.base = FallingNorthEast;
        g.Attach(p);
        CTerrainUnit &u = *p.Get(0, 0);
        const int32_t x = Pos(10, 10), s = Pos(10, 9), n = Pos(10, 11);
        u.m_glev[x] = 6.0f;
        u.m_glev[s] = k.south;
        u.m_glev[n] = k.north;
        u.m_flags[s] |= kCellDrained;
        u.m_flags[n] |= kCellDrained;
        u.m_activity = 1;
        u.StartDepressionSearch();
        EXPECT_EQ(u.m_fillLevel[x], k.south);
        EXPECT_NE(u.m_flags[x] & kCellAbsorbed, 0);
        EXPECT_EQ(std::count(u.m_next.begin(), u.m_next.end(), x), 1);
        EXPECT_EQ(u.m_activity, 2);
        EXPECT_EQ(u.m_idle, 0);
    }
}

TEST_F(UnitPasses, VisitsAreRefusedByMarksLevelsAndValidity)
{
    CTerrainUnit &u = Unit();
    u.m_prm.watershedGlevError = 10.0f;
    u.m_prm.truncationLevel = -1.0f;
    const int32_t c = Pos(10, 10);
    struct Case
    {
        const char *what;
        float glev;
        float x;
        uint8_t valid;
        uint16_t flags;
        bool nextMark;
        bool absorbed;
    };
    const Case kCases[] = {
        {"accepted", 0.0f, 9.5f, 1, 0, false, true},
        {"marked", 0.0f, 1.0f, 1, 0, true, false},
        {"absorbed", 0.0f, 1.0f, 1, kCellAbsorbed, false, false},
        {"invalid", 0.0f, 1.0f, 0, 0, false, false},
        {"at the watershed error", 0.0f, 10.0f, 1, 0, false, false},
        {"below the truncation level", -1.5f, -1.0f, 1, 0, false, false},
        {"at the truncation level", -1.0f, -1.0f, 1, 0, false, true},
    };
    for (const Case &k : kCases)
    {
        SCOPED_TRACE(k.what);
        u.m_glev[c] = k.glev;
        u.m_valid[c] = k.valid;
        u.m_flags[c] = k.flags;
        u.m_fillLevel[c] = -FLT_MAX;
        u.NextMarks()[c] = k.nextMark ? 1 : 0;
        u.m_next.clear();
        u.VisitCell(c, k.x);
        EXPECT_EQ((u.m_flags[c] & kCellAbsorbed) != 0 && k.flags == 0, k.absorbed);
        EXPECT_EQ(u.m_next.size(), k.absorbed ? 1u : 0u);
        if (k.absorbed)
        {
            EXPECT_EQ(u.m_fillLevel[c], k.x);
        }
    }
}

TEST_F(UnitPasses, DrainedCellsAtTheWatershedEdgeAreDeferred)
{
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    for (int k = 0; k < 8; ++k)
    {
        u.m_flags[c + kD8Step[k]] |= kCellDrained;
    }
    u.m_flags[c] |= kCellDrained;
    u.VisitCell(c, 0.0f); // inside the watershed: absorbed
    EXPECT_NE(u.m_flags[c] & kCellAbsorbed, 0);

    const int32_t edge = Pos(12, 10);
    u.m_flags[edge] |= kCellDrained | kCellPit;
    u.VisitCell(edge, 0.0f);
    u.VisitCell(edge, 0.0f);
    EXPECT_EQ(u.m_deferred, (std::vector<int32_t>{edge, edge}));
    EXPECT_EQ(u.m_flags[edge] & kCellAbsorbed, 0);
    EXPECT_TRUE(u.m_pits.empty());

    // An absorbed pit joins the pit list.
    u.m_flags[Pos(20, 20)] |= kCellPit;
    u.VisitCell(Pos(20, 20), 0.0f);
    EXPECT_EQ(u.m_pits, std::vector<int32_t>{Pos(20, 20)});
}

TEST_F(UnitPasses, SpreadingFollowsTheSteepestDescentWithTheFillLevel)
{
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    u.m_current = {c};
    u.m_fillLevel[c] = 4.0f;
    u.SpreadDownstream();
    // The ground falls towards the north-east: the diagonal drop is the largest.
    EXPECT_EQ(u.m_steepestMask[c], 2);
    EXPECT_EQ(u.m_next, std::vector<int32_t>{Pos(11, 11)});
    EXPECT_EQ(u.m_fillLevel[Pos(11, 11)], 4.0f);
}

TEST_F(UnitPasses, ChannelCellsHaveMoreUpstreamCellsThanTheLargestCatchment)
{
    plane.prm.maxCatchmentCellNum = 400;
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    u.m_flags[c] |= kCellDrained;
    for (int32_t count : {400, 401})
    {
        u.m_upstreamCount[c] = count;
        u.MarkChannelCells();
        EXPECT_EQ((u.m_flags[c] & kCellChannel) != 0, count == 401) << count;
    }
}

TEST_F(UnitPasses, CatchmentCellCountsAddTheInflowingNonChannelCells)
{
    plane.prm.maxCatchmentCellNum = 400;
    CTerrainUnit &u = Unit();
    const int32_t c = Pos(10, 10);
    struct Inflow
    {
        int k;         // neighbour of c
        uint8_t dir;   // its chosen direction
        int32_t count; // its upstream cell count
    };
    constexpr Inflow kNeighbours[] = {
        {4, 1, 3},    // west, pointing east into c
        {6, 4, 5},    // south, pointing north into c
        {0, 16, 450}, // east, a channel cell flowing into c
        {2, 1, 7},    // north, pointing away
    };
    for (const Inflow &n : kNeighbours)
    {
        const int32_t g = c + kD8Step[n.k];
        u.m_direction[g] = n.dir;
        u.m_upstreamCount[g] = n.count;
        u.m_flags[g] |= kCellDrained;
    }
    u.m_flags[c] |= kCellDrained;
    u.m_upstreamCount[c] = 459;
    u.MarkChannelCells();
    EXPECT_NE(u.m_flags[c] & kCellChannel, 0);
    EXPECT_EQ(u.m_catchmentCount[c], 9);

    u.m_flags[c] |= kCellHead;
    u.MarkChannelCells();
    EXPECT_EQ(u.m_catchmentCount[c], 1);
}

TEST_F(UnitPasses, InflowCountsAndHeads)
{
    CTerrainUnit &u = Unit();
    const int32_t a = Pos(5, 5), b = Pos(6, 5), dry = Pos(7, 5);
    u.m_flags[a] |= kCellDrained | kCellDrain | kCellHead;
    u.m_inflowMask[a] = 1 | 4 | 128;
    u.m_flags[b] |= kCellDrained;
    u.m_inflowMask[dry] = 1;
    u.CountInflows();
    EXPECT_EQ(u.m_pendingInflow[a], 3);
    EXPECT_EQ(u.m_flags[a] & kCellHead, 0);
    EXPECT_EQ(u.m_pendingInflow[b], 0);
    EXPECT_NE(u.m_flags[b] & kCellHead, 0);
    EXPECT_EQ(u.m_pendingInflow[dry], 0);
    EXPECT_EQ(u.m_flags[dry] & kCellHead, 0);
}

TEST_F(UnitPasses, OfEquallyLongInflowsTheFirstInCodeOrderIsTheMainStem)
{
    struct Case
    {
        int first, second; // neighbours of d (D8 index) flowing in with equal longest paths
    };
    constexpr Case kCases[] = {{0, 2}, {2, 4}, {1, 6}, {3, 7}};
    for (const Case &k : kCases)
    {
        SCOPED_TRACE(testing::Message() << "inflows from " << k.first << " and " << k.second);
        TestPlane p;
        Ground g;
        g.base = FallingNorthEast;
        g.Attach(p);
        CTerrainUnit &u = *p.Get(0, 0);
        const int32_t d = Pos(10, 10);
        u.m_flags[d] |= kCellDrained;
        u.m_longestPath[d] = 5;
        u.m_inflowMask[d] = kD8Code[k.first] | kD8Code[k.second];
        for (int n : {k.first, k.second})
        {
            const int32_t c = d + kD8Step[n];
            u.m_flags[c] |= kCellDrained | kCellBranchStart;
            u.m_direction[c] = ReverseD8(kD8Code[n]);
            u.m_longestPath[c] = 4;
        }
        // A shorter inflow is no main stem either.
        const int32_t shorter = d + kD8Step[5];
        u.m_flags[shorter] |= kCellDrained;
        u.m_direction[shorter] = ReverseD8(kD8Code[5]);
        u.m_longestPath[shorter] = 2;

        u.MarkMainStems();
        EXPECT_EQ(u.m_flags[d + kD8Step[k.first]] & kCellBranchStart, 0);
        EXPECT_NE(u.m_flags[d + kD8Step[k.second]] & kCellBranchStart, 0);
        EXPECT_NE(u.m_flags[shorter] & kCellBranchStart, 0);
    }
}

TEST_F(UnitPasses, DirectionsAreChosenForDrainedNonDrainCellsOnly)
{
    CTerrainUnit &u = Unit();
    const int32_t a = Pos(3, 3), drain = Pos(4, 3), dry = Pos(5, 3);
    for (int32_t pos : {a, drain, dry})
    {
        u.m_networkMask[pos] = 8 | 128;
        u.m_direction[pos] = 99;
    }
    u.m_flags[a] |= kCellDrained;
    u.m_flags[drain] |= kCellDrained | kCellDrain;
    u.ChooseDirections();
    EXPECT_EQ(u.m_direction[a], 8);
    EXPECT_EQ(u.m_direction[drain], 0);
    EXPECT_EQ(u.m_direction[dry], 0);
}

// --- Pit floods ---------------------------------------------------------------------------------

TEST(PitFloodSteps, NeighboursAcrossUnitBordersWrapBy28)
{
    struct Case
    {
        int32_t pos;
        int k;
        int slot;
        int32_t npos;
    };
    constexpr Case kCases[] = {
        {Pos(5, 5), 0, -1, Pos(6, 5)},
        {Pos(27, 5), 0, 1, Pos(0, 5)},
        {Pos(27, 5), 1, 1, Pos(0, 6)},
        {Pos(0, 5), 4, 0, Pos(27, 5)},
        {Pos(5, 0), 6, 2, Pos(5, 27)},
        {Pos(5, 27), 2, 3, Pos(5, 0)},
        {66, 5, 4, 957},
        {Pos(1, 0), 5, 2, Pos(0, 27)},
        {93, 7, 5, 930},
        {930, 3, 6, 93},
        {957, 1, 7, 66},
        {957, 0, 1, Pos(0, 27)},
        {Pos(0, 27), 1, 3, Pos(1, 0)},
    };
    for (const Case &c : kCases)
    {
        int32_t npos = -1;
        EXPECT_EQ(NeighbourAcross(c.pos, c.k, npos), c.slot) << c.pos << " code " << int(kD8Code[c.k]);
        EXPECT_EQ(npos, c.npos) << c.pos << " code " << int(kD8Code[c.k]);
    }
}

// A depression across the border of units (0, 0) and (1, 0): P = (27, 10) and Q = (28, 10) at
// -5 in a rim at 5 that spills, when it has a spill, over (29, 10) at 3 to the east.
void AddBorderDepression(Ground &g, bool spill)
{
    for (int i = 26; i <= 29; ++i)
    {
        for (int j = 9; j <= 11; ++j)
        {
            g.cells[{i, j}] = 5.0f;
        }
    }
    g.cells[{27, 10}] = -5.0f;
    g.cells[{28, 10}] = -5.0f;
    if (spill)
    {
        g.cells[{29, 10}] = 3.0f;
    }
}

class PitFloods : public testing::Test
{
protected:
    void SetUp() override
    {
        ground.base = FallingNorthEast;
        ground.Attach(plane);
    }
    Ground ground;
    TestPlane plane;
    PitFlood flood;
    int32_t counter = 0;
};

TEST_F(PitFloods, AFloodAtTheEdgeOfTheLoadedGroundCreatesAndPreparesTheNextUnit)
{
    AddBorderDepression(ground, true);
    // A small closed hollow of unit (1, 0) that its own preparation fills.
    ground.cells[{40, 20}] = -3.0f;

    CTerrainUnit &left = *plane.Get(0, 0);
    const int32_t p = TerrainUid::PosOfCell(27, 10);
    ASSERT_NE(left.m_flags[p] & kCellPit, 0); // its local flood met the unit's edge
    left.VisitCell(p, 0.0f);
    ASSERT_EQ(left.m_pits, std::vector<int32_t>{p});
    ASSERT_EQ(plane.Unit(1, 0), nullptr);

    ASSERT_TRUE(flood.FloodPits(plane, counter));
    EXPECT_EQ(counter, 1);
    CTerrainUnit *right = plane.Unit(1, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(plane.loads[TerrainUid::MakeId(1, 0)], 1);
    EXPECT_EQ(plane.Units().size(), 2u);
    EXPECT_NE(right->m_flags[TerrainUid::PosOfCell(40, 20)] & kCellFlattened, 0);

    struct Expected
    {
        int32_t i, j;
        uint8_t mask;
    };
    constexpr Expected kFlat[] = {{27, 10, 1}, {28, 10, 1}, {29, 10, 1}};
    for (const Expected &e : kFlat)
    {
        SCOPED_TRACE(testing::Message() << "cell " << e.i << ", " << e.j);
        const auto [u, pos] = plane.Cell(e.i, e.j);
        EXPECT_EQ(u->m_glev[pos], 3.0f);
        EXPECT_EQ(u->m_floodId[pos], 0);
        EXPECT_EQ(u->m_flags[pos] & (kCellFlattened | kCellPit | kCellQueued | kCellWalked), kCellFlattened);
        EXPECT_EQ(u->m_steepestMask[pos], e.mask);
        EXPECT_EQ(u->m_slope[pos], 0.0f);
        // The depression search goes on across the flat from every cell of it, the pit itself
        // queued already when it was reached.
        EXPECT_NE(u->NextMarks()[pos], 0);
        EXPECT_EQ(std::count(u->m_next.begin(), u->m_next.end(), pos), 1);
        EXPECT_EQ(u->m_fillLevel[pos], 0.0f);
    }
    // Both units see the raised ground levels in their halos.
    EXPECT_EQ(left.m_glev[TerrainUid::PosOfCell(27, 10) + 1], 3.0f);
    EXPECT_EQ(right->m_glev[TerrainUid::PosOfCell(28, 10) - 1], 3.0f);
    // No cell keeps the flood's passing bits. (Halo copies of flags are renewed by the analysis'
    // next exchange of flags, so only the cells themselves count.)
    for (const auto &entry : plane.Units())
    {
        for (int32_t pos = 0; pos < 1024; ++pos)
        {
            if (TerrainUid::IsInterior(pos))
            {
                ASSERT_EQ(entry.second->m_flags[pos] & (kCellQueued | kCellWalked), 0) << pos;
            }
        }
    }
    // A second call finds no pit left.
    ASSERT_TRUE(flood.FloodPits(plane, counter));
    EXPECT_EQ(counter, 1);
}

TEST_F(PitFloods, ABasinOverNineUnitsDrainsAlongShortestPaths)
{
    // A flat square floor at 0 around (13, 13), Chebyshev radius 16, in a rim at 5 one cell
    // wide, on lower ground at -1. Only unit (0, 0) exists when the flood starts.
    auto cheb = [](int32_t i, int32_t j) { return std::max(std::abs(i - 13), std::abs(j - 13)); };
    ground.base = [cheb](int32_t i, int32_t j) {
        return cheb(i, j) <= 16 ? 0.0f : cheb(i, j) == 17 ? 5.0f : -1.0f;
    };
    CTerrainUnit &centre = *plane.Get(0, 0);
    centre.VisitCell(Pos(13, 13), 2.0f);
    ASSERT_TRUE(flood.FloodPits(plane, counter));
    EXPECT_EQ(plane.Units().size(), 9u);

    int flattened = 0;
    for (int32_t j = -4; j <= 30; ++j)
    {
        for (int32_t i = -4; i <= 30; ++i)
        {
            SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
            const auto [u, pos] = plane.Cell(i, j);
            ASSERT_NE(u, nullptr);
            ASSERT_EQ(u->m_floodId[pos], 0);
            ASSERT_EQ(u->m_glev[pos], 5.0f);
            ASSERT_EQ(u->m_flags[pos] & (kCellFlattened | kCellPit), kCellFlattened);
            ++flattened;
            // Following the directions leaves the flat after as many steps as the cell lies
            // from the lower ground.
            int32_t ci = i, cj = j, steps = 0;
            for (;;)
            {
                const auto [cu, cpos] = plane.Cell(ci, cj);
                if (cu->m_floodId[cpos] != 0)
                {
                    break;
                }
                const int k = std::countr_zero(static_cast<unsigned>(cu->m_steepestMask[cpos]));
                ASSERT_LT(k, 8);
                ASSERT_EQ(cu->m_slope[cpos], 0.0f);
                ci += kD8Di[k];
                cj += kD8Dj[k];
                ++steps;
            }
            EXPECT_EQ(steps, 18 - cheb(i, j));
        }
    }
    EXPECT_EQ(flattened, 35 * 35);
    EXPECT_EQ(flood.m_keptItems.size(), 35u * 35u);
    EXPECT_EQ(flood.m_mergeArmed, 1);
}

TEST_F(PitFloods, ACancelledUnitRequestEndsTheFloods)
{
    AddBorderDepression(ground, false);
    CTerrainUnit &left = *plane.Get(0, 0);
    left.VisitCell(TerrainUid::PosOfCell(27, 10), 0.0f);
    const uint8_t stop = 0;
    plane.m_cancel = &stop;
    EXPECT_FALSE(flood.FloodPits(plane, counter));
    EXPECT_NE(plane.Unit(1, 0), nullptr);
}

TEST_F(PitFloods, TheKeptFlatIsTakenInAtOnceOnlyWhileTheMergeIsArmed)
{
    for (uint8_t armed : {uint8_t{1}, uint8_t{0}})
    {
        SCOPED_TRACE(testing::Message() << "armed " << int(armed));
        TestPlane p;
        Ground g;
        g.base = FallingNorthEast;
        g.cells[{9, 10}] = 2.0f;
        for (int i = 10; i <= 14; ++i)
        {
            g.cells[{i, 10}] = 2.0f;
        }
        g.Attach(p);
        CTerrainUnit &u = *p.Get(0, 0);
        PitFlood f;
        for (int i = 10; i <= 14; ++i)
        {
            u.m_floodId[Pos(i, 10)] = 7;
            f.m_keptItems.push_back({&u, Pos(i, 10), 2.0f});
        }
        f.m_keptNumber = 7;
        f.m_mergeArmed = armed;
        f.Reset(&u, Pos(9, 10), 8);
        f.Expand(0);
        std::vector<int32_t> cells;
        for (int32_t item : f.m_cells)
        {
            cells.push_back(f.m_items[item].pos);
        }
        if (armed != 0)
        {
            EXPECT_EQ(cells, (std::vector<int32_t>{Pos(9, 10), Pos(10, 10), Pos(11, 10), Pos(12, 10),
                                                   Pos(13, 10), Pos(14, 10)}));
        }
        else
        {
            EXPECT_EQ(cells, (std::vector<int32_t>{Pos(9, 10), Pos(10, 10)}));
        }
        EXPECT_EQ(f.m_mergeArmed, 0);
        for (int i = 10; i <= 14; ++i)
        {
            EXPECT_EQ((u.m_flags[Pos(i, 10)] & kCellQueued) != 0, armed != 0 || i == 10) << i;
        }
    }
}

TEST_F(PitFloods, ALongerFlatBecomesTheKeptOne)
{
    AddSpillDepression(ground, 20, 20); // filled when the unit is prepared, 2 cells
    CTerrainUnit &u = *plane.Get(0, 0);
    // A pit whose flood takes 3 cells at level 4.
    const int32_t pit = Pos(5, 5);
    for (int di = -1; di <= 2; ++di)
    {
        for (int dj = -1; dj <= 1; ++dj)
        {
            u.m_glev[Pos(5 + di, 5 + dj)] = 6.0f;
        }
    }
    u.m_glev[pit] = 4.0f;
    u.m_glev[Pos(6, 5)] = 4.0f;
    u.m_glev[Pos(7, 5)] = 4.0f;
    u.m_glev[Pos(8, 5)] = 1.0f;
    u.m_flags[pit] |= kCellPit;
    u.m_pits.push_back(pit);
    u.m_fillLevel[pit] = 2.5f;
    flood.m_keptItems.resize(2, PitFlood::Item{&u, Pos(20, 20), 3.0f});
    flood.m_keptNumber = 99;
    ASSERT_TRUE(flood.FloodPits(plane, counter));
    EXPECT_EQ(flood.m_keptNumber, 0);
    EXPECT_EQ(flood.m_mergeArmed, 1);
    ASSERT_EQ(flood.m_keptItems.size(), 3u);
    EXPECT_EQ(flood.m_keptItems[2].pos, Pos(7, 5));
    EXPECT_EQ(u.m_steepestMask[Pos(7, 5)], 1);
    EXPECT_EQ(u.m_steepestMask[pit], 1);
    EXPECT_EQ(u.m_fillLevel[Pos(6, 5)], 2.5f);
}

} // namespace
} // namespace ChannelNet::test
