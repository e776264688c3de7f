// The sparse unit raster: addressing, map order, halo exchanges and the per-pass bookkeeping.
#include "terrain_test_plane.h"

#include <gtest/gtest.h>

#include <vector>

namespace ChannelNet::test
{
namespace
{

TEST(DynDdmPlaneGeometry, CellsLieInTheirUnitsAtTheirPositions)
{
    struct Case
    {
        int32_t i, j, ux, uy, pos;
    };
    constexpr Case kCases[] = {
        {-1, -1, -1, -1, 957},  {28, 0, 1, 0, 66},   {0, 0, 0, 0, 66},      {27, 27, 0, 0, 957},
        {-28, -28, -1, -1, 66}, {-29, 0, -2, 0, 93}, {55, -60, 1, -3, 861},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "cell " << c.i << ", " << c.j);
        const int64_t id = TerrainUid::UnitIdOfCell(c.i, c.j);
        EXPECT_EQ(TerrainUid::UnitX(id), c.ux);
        EXPECT_EQ(TerrainUid::UnitY(id), c.uy);
        EXPECT_EQ(id, (static_cast<int64_t>(c.ux) << 32) | static_cast<uint32_t>(c.uy));
        EXPECT_EQ(TerrainUid::PosOfCell(c.i, c.j), c.pos);
    }
}

TEST(DynDdmPlaneGeometry, PositionsAndGlobalCellsConvertBothWays)
{
    for (int32_t j = -90; j <= 90; ++j)
    {
        for (int32_t i = -90; i <= 90; ++i)
        {
            const int64_t id = TerrainUid::UnitIdOfCell(i, j);
            const int32_t pos = TerrainUid::PosOfCell(i, j);
            ASSERT_TRUE(TerrainUid::IsInterior(pos)) << i << ", " << j;
            ASSERT_EQ(TerrainUid::CellI(TerrainUid::UnitX(id), pos), i);
            ASSERT_EQ(TerrainUid::CellJ(TerrainUid::UnitY(id), pos), j);
        }
    }
    EXPECT_EQ(TerrainUid::BlockX0(-1, 10.0), -300.0);
    EXPECT_EQ(TerrainUid::BlockY0(2, 0.5), 27.0);
    // Every position of a unit's block, halo included, names the global cell it holds.
    for (int32_t pos = 0; pos < 1024; ++pos)
    {
        const int32_t i = TerrainUid::CellI(-2, pos), j = TerrainUid::CellJ(3, pos);
        EXPECT_EQ(i, -56 - 2 + pos % 32);
        EXPECT_EQ(j, 84 - 2 + pos / 32);
    }
}

TEST(DynDdmPlaneMap, VisitsUnitsBySignedXThenUnsignedY)
{
    TestPlane plane;
    plane.Get(0, -1);
    plane.Get(0, 5);
    plane.Get(-1, 0);
    plane.Get(1, -7);
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto &entry : plane.Units())
    {
        order.emplace_back(TerrainUid::UnitX(entry.first), TerrainUid::UnitY(entry.first));
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{-1, 0}, {0, 5}, {0, -1}, {1, -7}};
    EXPECT_EQ(order, expected);
}

TEST(DynDdmPlaneMap, LinksNeighboursBothWays)
{
    TestPlane plane;
    CTerrainUnit *centre = plane.Get(0, 0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(centre->m_neighbours[k], nullptr);
    }
    CTerrainUnit *diag = plane.Get(1, 1);
    CTerrainUnit *left = plane.Get(-1, 0);
    EXPECT_EQ(centre->m_neighbours[7], diag);
    EXPECT_EQ(diag->m_neighbours[4], centre);
    EXPECT_EQ(centre->m_neighbours[0], left);
    EXPECT_EQ(left->m_neighbours[1], centre);
    EXPECT_EQ(left->m_neighbours[7], nullptr); // (0, 1) does not exist
}

// Distinct loaded values per unit and cell, so that a halo shows whose value it holds.
int32_t Loaded(int64_t unit, int32_t i, int32_t j)
{
    return static_cast<int32_t>((TerrainUid::UnitX(unit) + 5) * 100000 +
                                (TerrainUid::UnitY(unit) + 5) * 10000 + (i + 100) * 50 + (j + 100));
}

class HaloExchange : public testing::Test
{
protected:
    void SetUp() override
    {
        // A tilted ground has no pits, so preparing the units leaves every array as loaded.
        plane.glev = [](int32_t i, int32_t j)
        { return 0.5f * static_cast<float>(i) + 0.25f * static_cast<float>(j); };
        plane.extra = [](CTerrainUnit &u)
        {
            for (int32_t pos = 0; pos < 1024; ++pos)
            {
                const int32_t v = Loaded(u.m_id, u.CellI(pos), u.CellJ(pos));
                u.m_soil[pos] = static_cast<uint8_t>(v * 7);
                u.m_flags[pos] = static_cast<uint16_t>((v * 13) & ~0x0210); // no pit or queued bits
                u.m_drainId[pos] = v;
                u.m_ebot[pos] = static_cast<float>(v) * 0.5f;
            }
        };
    }

    // Every halo cell over an existing unit holds that unit's value of the cell; every other
    // halo cell keeps what was loaded for its own unit.
    template <class T, class Get> void ExpectHalosConsistent(Get get, T (*loaded)(int32_t))
    {
        for (const auto &entry : plane.Units())
        {
            CTerrainUnit &u = *entry.second;
            for (int32_t pos = 0; pos < 1024; ++pos)
            {
                if (TerrainUid::IsInterior(pos))
                {
                    continue;
                }
                const int32_t i = u.CellI(pos), j = u.CellJ(pos);
                const auto [owner, opos] = plane.Cell(i, j);
                const T expected = owner != nullptr ? get(*owner)[opos] : loaded(Loaded(u.m_id, i, j));
                ASSERT_EQ(get(u)[pos], expected)
                    << "unit " << u.UnitX() << "," << u.UnitY() << " pos " << pos;
            }
        }
    }

    void ExpectAllWidthsConsistent()
    {
        ExpectHalosConsistent<uint8_t>([](CTerrainUnit &u) { return u.m_soil; },
                                       [](int32_t v) { return static_cast<uint8_t>(v * 7); });
        ExpectHalosConsistent<uint16_t>([](CTerrainUnit &u) { return u.m_flags; },
                                        [](int32_t v) { return static_cast<uint16_t>((v * 13) & ~0x0210); });
        ExpectHalosConsistent<int32_t>([](CTerrainUnit &u) { return u.m_drainId; },
                                       [](int32_t v) { return v; });
        ExpectHalosConsistent<float>([](CTerrainUnit &u) { return u.m_ebot; },
                                     [](int32_t v) { return static_cast<float>(v) * 0.5f; });
    }

    TestPlane plane;
};

TEST_F(HaloExchange, NewUnitsShareTheirBordersBothWaysForEveryElementWidth)
{
    // A ring of units with a hole, then the centre, so the centre meets sides and corners of
    // units created before it while (2, 0) and (-1, 2) stay missing.
    constexpr int kUnits[][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 0}};
    for (const auto &u : kUnits)
    {
        ASSERT_NE(plane.Get(u[0], u[1]), nullptr);
    }
    ExpectAllWidthsConsistent();
}

TEST_F(HaloExchange, ExchangeOfOneArrayCarriesChangedInteriorValues)
{
    plane.Get(0, 0);
    plane.Get(1, 0);
    plane.Get(1, 1);
    CTerrainUnit &u = *plane.Unit(0, 0);
    for (int32_t pos = 0; pos < 1024; ++pos)
    {
        if (TerrainUid::IsInterior(pos))
        {
            u.m_drainId[pos] = -7 - pos;
            u.m_glev[pos] = 1000.0f + static_cast<float>(pos);
        }
    }
    u.ExchangeHalo(CTerrainUnit::Field::DrainId);
    const auto [right, rpos] = plane.Cell(27, 10); // (0,0)'s last interior column seen from (1,0)
    ASSERT_EQ(right, &u);
    EXPECT_EQ(plane.Unit(1, 0)->m_drainId[rpos - 28], -7 - rpos);
    EXPECT_EQ(plane.Unit(1, 1)->m_drainId[TerrainUid::PosOfCell(27, 27) - 28 - 28 * 32], -7 - Pos(27, 27));
    // The ground levels were not exchanged.
    EXPECT_EQ(plane.Unit(1, 0)->m_glev[rpos - 28], 0.5f * 27 + 0.25f * 10);
}

TEST(DynDdmPlaneMarks, HaloWorkIsTakenBySidesThenCorners)
{
    TestPlane plane;
    for (int ux = -1; ux <= 1; ++ux)
    {
        for (int uy = -1; uy <= 1; ++uy)
        {
            plane.Get(ux, uy);
        }
    }
    CTerrainUnit &u = *plane.Unit(0, 0);
    // Marks in the ring, as an exchange shows the neighbours' queued border cells, and one in
    // the outermost halo ring, which is no work.
    const std::vector<int32_t> ring = {990, 961, 62, 33, 30 * 32 + 4, 32 + 9, 20 * 32 + 30, 5 * 32 + 1, 0};
    for (int32_t pos : ring)
    {
        u.m_curMarks[pos] = 1;
    }
    u.TakeHaloWork();
    const std::vector<int32_t> expected = {5 * 32 + 1, 20 * 32 + 30, 32 + 9, 30 * 32 + 4, 33, 62, 961, 990};
    EXPECT_EQ(u.m_current, expected);
}

TEST(DynDdmPlaneMarks, HaloWorkNeedsTheNeighbourUnit)
{
    TestPlane plane;
    CTerrainUnit &u = *plane.Get(0, 0);
    plane.Get(0, 1);
    for (int32_t pos : {5 * 32 + 1, 30 * 32 + 4, 990})
    {
        u.m_curMarks[pos] = 1;
    }
    u.TakeHaloWork();
    EXPECT_EQ(u.m_current, std::vector<int32_t>{30 * 32 + 4});
}

TEST(DynDdmPlaneMarks, SwapWorkClearsTheOldCurrentMarksAndReusesThemAsNext)
{
    TestPlane plane;
    CTerrainUnit &u = *plane.Get(0, 0);
    uint8_t *first = u.m_curMarks;
    uint8_t *second = u.NextMarks();
    first[100] = 1;
    u.m_current = {100};
    second[200] = 1;
    u.m_next = {200};
    u.SwapWork();
    EXPECT_EQ(u.m_curMarks, second);
    EXPECT_EQ(u.NextMarks(), first);
    EXPECT_EQ(first[100], 0);
    EXPECT_EQ(second[200], 1);
    EXPECT_EQ(u.m_current, std::vector<int32_t>{200});
    EXPECT_TRUE(u.m_next.empty());
}

TEST(DynDdmPlaneActivity, UnitsWithoutMarkedInteriorCountDown)
{
    TestPlane plane;
    CTerrainUnit &busy = *plane.Get(0, 0);
    CTerrainUnit &idle = *plane.Get(1, 0);
    CTerrainUnit &haloOnly = *plane.Get(2, 0);
    busy.m_curMarks[Pos(27, 27)] = 1;
    haloOnly.m_curMarks[33] = 1; // a ring cell is not interior work
    busy.m_idle = 5;

    plane.UpdateActivity();
    EXPECT_EQ(busy.m_activity, 2);
    EXPECT_EQ(busy.m_idle, 5);
    EXPECT_EQ(idle.m_activity, 1);
    EXPECT_EQ(idle.m_idle, 1);
    EXPECT_EQ(haloOnly.m_activity, 1);

    plane.UpdateActivity();
    plane.UpdateActivity();
    EXPECT_EQ(idle.m_activity, 0);
    EXPECT_EQ(idle.m_idle, 1);

    // Marks count only while the unit is active.
    idle.m_curMarks[Pos(3, 3)] = 1;
    plane.UpdateActivity();
    EXPECT_EQ(idle.m_activity, 0);

    // Touching a unit makes it active again without loading it a second time.
    EXPECT_EQ(plane.Get(1, 0), &idle);
    EXPECT_EQ(idle.m_activity, 2);
    EXPECT_EQ(idle.m_idle, 0);
    EXPECT_EQ(plane.loads[TerrainUid::MakeId(1, 0)], 1);
}

TEST(DynDdmPlaneActivity, BorderMarksRequireTheirNeighbourUnits)
{
    struct Case
    {
        int il, jl;
        std::vector<std::pair<int, int>> units; // the units beside (0, 0) that must be created
    };
    const Case kCases[] = {
        {0, 10, {{-1, 0}}},
        {27, 10, {{1, 0}}},
        {10, 0, {{0, -1}}},
        {10, 27, {{0, 1}}},
        {0, 0, {{-1, 0}, {0, -1}, {-1, -1}}},
        {1, 0, {{0, -1}, {-1, -1}}},
        {27, 1, {{1, 0}, {1, -1}}},
        {26, 27, {{0, 1}, {1, 1}}},
        {0, 26, {{-1, 0}, {-1, 1}}},
        {2, 0, {{0, -1}}},
        {5, 5, {}},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "mark " << c.il << ", " << c.jl);
        TestPlane plane;
        plane.Get(0, 0)->m_curMarks[Pos(c.il, c.jl)] = 1;
        ASSERT_TRUE(plane.GrowDomain());
        EXPECT_EQ(plane.Units().size(), 1 + c.units.size());
        for (const auto &[ux, uy] : c.units)
        {
            EXPECT_NE(plane.Unit(ux, uy), nullptr) << ux << ", " << uy;
        }
    }
}

TEST(DynDdmPlaneActivity, InactiveUnitsRequireNothing)
{
    TestPlane plane;
    CTerrainUnit &u = *plane.Get(0, 0);
    u.m_curMarks[Pos(27, 10)] = 1;
    u.m_activity = 1;
    ASSERT_TRUE(plane.GrowDomain());
    EXPECT_EQ(plane.Units().size(), 1u);
}

// One pass of upstream growth as the analysis runs it: halo work, the drained bit, upstream
// marking; then the exchanges, the swap and the bookkeeping.
void UpstreamPass(TestPlane &plane)
{
    for (const auto &entry : plane.Units())
    {
        CTerrainUnit &u = *entry.second;
        if (u.m_activity != 2)
        {
            continue;
        }
        u.TakeHaloWork();
        for (int32_t c : u.m_current)
        {
            u.m_flags[c] |= kCellDrained;
        }
        u.MarkUpstream();
    }
    for (const auto &entry : plane.Units())
    {
        entry.second->ExchangeHalo(CTerrainUnit::Field::NextMarks);
        entry.second->ExchangeHalo(CTerrainUnit::Field::Flags);
        entry.second->ExchangeHalo(CTerrainUnit::Field::NetworkMask);
    }
    for (const auto &entry : plane.Units())
    {
        entry.second->SwapWork();
    }
    plane.UpdateActivity();
    ASSERT_TRUE(plane.GrowDomain());
}

int32_t LargestDrainedI(const TestPlane &plane)
{
    int32_t largest = -1000;
    for (const auto &entry : plane.Units())
    {
        const CTerrainUnit &u = *entry.second;
        for (int32_t pos = 0; pos < 1024; ++pos)
        {
            if (TerrainUid::IsInterior(pos) && u.IsDrained(pos))
            {
                largest = std::max(largest, u.CellI(pos));
            }
        }
    }
    return largest;
}

TEST(DynDdmPlaneActivity, WorkCrossesOneUnitBorderPerPass)
{
    // Water runs west, so the watershed grows east, one column per pass.
    TestPlane plane;
    plane.glev = [](int32_t i, int32_t) { return 0.1f * static_cast<float>(i); };
    CTerrainUnit &first = *plane.Get(0, 0);
    for (int jl = 5; jl <= 20; ++jl)
    {
        first.m_current.push_back(Pos(26, jl));
        first.m_curMarks[Pos(26, jl)] = 1;
    }
    for (int pass = 1; pass <= 32; ++pass)
    {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        UpstreamPass(plane);
        EXPECT_EQ(LargestDrainedI(plane), 25 + pass);
        // Cells of column 27 are queued in pass 1; (1, 0) comes at the end of that pass, and
        // (2, 0) once column 55 is queued, in pass 29.
        EXPECT_EQ(plane.Unit(1, 0) != nullptr, pass >= 1);
        EXPECT_EQ(plane.Unit(2, 0) != nullptr, pass >= 29);
        EXPECT_EQ(plane.Unit(3, 0), nullptr);
    }
    // Each cell of the watershed points west, into the cell that took it in.
    const auto [u, pos] = plane.Cell(40, 12);
    EXPECT_EQ(u->m_networkMask[pos], 16);
    EXPECT_EQ(plane.loads.size(), 3u);
}

TEST(DynDdmPlaneCancel, ACancelledCreationReturnsNullAndKeepsTheUnit)
{
    TestPlane plane;
    CTerrainUnit *existing = plane.Get(0, 0);
    const uint8_t stop = 0;
    plane.m_cancel = &stop;
    EXPECT_EQ(plane.Get(0, 0), existing);
    EXPECT_EQ(plane.Get(1, 0), nullptr);
    ASSERT_NE(plane.Unit(1, 0), nullptr);
    EXPECT_EQ(plane.loads[TerrainUid::MakeId(1, 0)], 1);
    // It was linked but neither prepared nor shared.
    EXPECT_EQ(existing->m_neighbours[1], plane.Unit(1, 0));
    EXPECT_EQ(plane.Unit(1, 0)->m_flags[Pos(5, 5)] & kCellPit, 0);

    existing->m_curMarks[Pos(10, 27)] = 1;
    EXPECT_FALSE(plane.GrowDomain());
    EXPECT_NE(plane.Unit(0, 1), nullptr);

    const uint8_t go = 1;
    plane.m_cancel = &go;
    EXPECT_NE(plane.Get(5, 5), nullptr);
}

} // namespace
} // namespace ChannelNet::test
