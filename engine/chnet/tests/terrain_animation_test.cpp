// What the terrain units draw through the engine's draw-handler table in each animation mode.
#include "draw_log.h"
#include "terrain_test_plane.h"

#include <gtest/gtest.h>

#include <vector>

namespace ChannelNet::test
{
namespace
{

// Records what terrain units draw through the engine's handler table and compares the whole
// sequence, so the order of shapes counts as well as their coordinates. The fixture installs
// callbacks that append to one shared vector. The tests build planes of their own from the
// fixture's cell sizes, and clear the vector just before the step whose drawing they check.
struct Shape
{
    char kind; // 'p' point, 'l' line, 'f' flush
    double x0, y0, x1, y1;
    // A flush keeps its force flag here as 1 or 0.
    int colour;
    bool operator==(const Shape &) const = default;
};

class TerrainAnimation : public testing::Test
{
protected:
    void SetUp() override
    {
        SkDrawHandlerTable table{};
        table.user = &drawn;
        table.point = [](void *u, double x, double y, int colour) {
            static_cast<std::vector<Shape> *>(u)->push_back({'p', x, y, 0, 0, colour});
        };
        table.line = [](void *u, double x0, double y0, double x1, double y1, int colour) {
            static_cast<std::vector<Shape> *>(u)->push_back({'l', x0, y0, x1, y1, colour});
        };
        table.flush = [](void *u, bool force) {
            static_cast<std::vector<Shape> *>(u)->push_back({'f', 0, 0, 0, 0, force ? 1 : 0});
        };
        SkCtrl_SetDrawHandlers(&table);
        // Unequal cell sizes make swapped axes or factors show up: cell (5, 6) must land at (50,
        // 120).
        plane.prm.dx = 10.0f;
        plane.prm.invDx = 0.1f;
        plane.prm.dy = 20.0f;
        plane.prm.invDy = 0.05f;
        plane.glev = [](int32_t i, int32_t j)
        { return -0.01f * static_cast<float>(i) - 0.013f * static_cast<float>(j); };
    }
    // The handlers point at drawn, which dies with the fixture.
    void TearDown() override { SkCtrl_SetDrawHandlers(nullptr); }

    std::vector<Shape> drawn;
    TestPlane plane;
};

TEST_F(TerrainAnimation, NewUnitsDrawTheirInteriorOutlineInBothModes)
{
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        drawn.clear();
        TestPlane p;
        p.prm = plane.prm;
        p.prm.animationMode = mode;
        p.Get(1, -1);
        p.Get(1, -1); // touching draws nothing
        if (mode == 0)
        {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // Unit (1, -1) covers columns 28 to 55 and rows -28 to -1, so x runs from 280 to 560 and y
        // from -560 to 0.
        const std::vector<Shape> expected = {{'l', 280, -560, 560, -560, 0},
                                             {'l', 560, -560, 560, 0, 0},
                                             {'l', 560, 0, 280, 0, 0},
                                             {'l', 280, 0, 280, -560, 0},
                                             {'f', 0, 0, 0, 0, 0}};
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(TerrainAnimation, DeferredAndSpreadingCellsArePointsInModeTwo)
{
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TestPlane p;
        p.prm = plane.prm;
        p.prm.animationMode = mode;
        p.glev = plane.glev;
        CTerrainUnit &u = *p.Get(0, 0);
        // Creating the unit drew its outline in both modes.
        drawn.clear();
        const int32_t edge = Pos(5, 6); // global cell (5, 6)
        u.m_flags[edge] |= kCellDrained;
        u.VisitCell(edge, 0.0f);
        u.m_current = {Pos(7, 3)};
        u.SpreadDownstream();
        if (mode == 1)
        {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        // VisitCell gives the first point, from cell (5, 6), and SpreadDownstream the second, from
        // the queued cell (7, 3).
        const std::vector<Shape> expected = {{'p', 50, 120, 0, 0, 0xFF0000}, {'p', 70, 60, 0, 0, 0}};
        EXPECT_EQ(drawn, expected);
    }
}

} // namespace
} // namespace ChannelNet::test
