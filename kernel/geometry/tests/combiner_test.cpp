// The polygon combiner: shared boundaries cancel and the rest is traced into rings.
#include "geometry_fixtures.h"
#include "orva/geometry/combiner.h"

#include <gtest/gtest.h>

#include <limits>

namespace ORVA
{
namespace
{

// Counter-clockwise in the combiner's plane (x = latitude, y = longitude), which is orientation +1
// on the map: at a vertex shared by two rings the trace takes the sharpest turn to the positive
// side, which keeps such rings apart.
latlon_line_t plane_square(double s, double w, double n, double e)
{
    return latlon_line_t{{s, w}, {n, w}, {n, e}, {s, e}};
}
using geometry_test::reversed;

TEST(Combiner, NothingAndOneRing)
{
    latlon_polygon_combiner combiner;
    std::list<latlon_line_t> out{plane_square(0, 0, 1, 1)};
    EXPECT_FALSE(combiner.get_result(out));
    EXPECT_TRUE(out.empty());

    // Added from another vertex: the result starts at the smallest x, then y, in the same direction.
    combiner.add(latlon_line_t{{1, 1}, {0, 1}, {0, 0}, {1, 0}});
    ASSERT_TRUE(combiner.get_result(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), plane_square(0, 0, 1, 1));
    ASSERT_TRUE(combiner.get_result(out)) << "the edges stay";
    EXPECT_EQ(out.size(), 1u);

    combiner.clear();
    EXPECT_FALSE(combiner.get_result(out));
    // A repeated closing vertex, a repeated vertex and collinear vertices go; a line adds nothing.
    combiner.add(latlon_line_t{{0, 0}, {0.5, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0, 1}, {0, 0}});
    combiner.add(latlon_line_t{{5, 5}, {6, 6}, {7, 7}});
    ASSERT_TRUE(combiner.get_result(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), plane_square(0, 0, 1, 1));
}

TEST(Combiner, SharedEdges)
{
    std::list<latlon_line_t> out;
    {
        latlon_polygon_combiner combiner;
        combiner.add(plane_square(0, 0, 1, 1));
        combiner.add(plane_square(0, 1, 1, 2));
        ASSERT_TRUE(combiner.get_result(out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front(), (latlon_line_t{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}))
            << "the shared edge's ends stay as collinear vertices";
    }
    {
        // The squares share the stretch from latitude 1 to 2 of their edges at longitude 2.
        latlon_polygon_combiner combiner;
        combiner.add(plane_square(0, 0, 2, 2));
        combiner.add(plane_square(1, 2, 3, 4));
        ASSERT_TRUE(combiner.get_result(out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front(), (latlon_line_t{{0, 0}, {2, 0}, {2, 2}, {3, 2}, {3, 4}, {1, 4}, {1, 2}, {0, 2}}));
        EXPECT_EQ(out.front().latlon_area(), 8.0);
    }
    {
        // A square sharing an edge with a bigger one, whose vertices are not the small one's.
        latlon_polygon_combiner combiner;
        combiner.add(plane_square(0, 0, 4, 2));
        combiner.add(plane_square(1, 2, 2, 3));
        ASSERT_TRUE(combiner.get_result(out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front().latlon_area(), 9.0);
        EXPECT_EQ(out.front().size(), 8u);
    }
}

TEST(Combiner, CancellingAndSeparateRings)
{
    std::list<latlon_line_t> out;
    struct row
    {
        latlon_line_t a, b;
        bool result;
        size_t rings;
        const char *what;
    };
    const row rows[] = {
        {plane_square(0, 0, 1, 1), reversed(plane_square(0, 0, 1, 1)), false, 0, "both orientations cancel"},
        {plane_square(0, 0, 1, 1), plane_square(0, 0, 1, 1), true, 2, "the same orientation twice"},
        {plane_square(0, 0, 1, 1), plane_square(1, 1, 2, 2), true, 2, "touching at a corner"},
        {plane_square(0, 0, 3, 3), plane_square(1, 1, 2, 2), true, 2, "one inside the other"},
        {plane_square(0, 0, 2, 2), plane_square(1, 1, 3, 3), true, 2, "overlapping areas are not merged"},
    };
    for (const row &r : rows)
    {
        latlon_polygon_combiner combiner;
        combiner.add(r.a);
        combiner.add(r.b);
        EXPECT_EQ(combiner.get_result(out), r.result) << r.what;
        EXPECT_EQ(out.size(), r.rings) << r.what;
    }

    // Corner contact: each ring comes back whole.
    latlon_polygon_combiner combiner;
    combiner.add(plane_square(1, 1, 2, 2));
    combiner.add(plane_square(0, 0, 1, 1));
    ASSERT_TRUE(combiner.get_result(out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front(), plane_square(0, 0, 1, 1));
    EXPECT_EQ(out.back(), plane_square(1, 1, 2, 2));

    // Copies carry the edges and the tolerance.
    latlon_polygon_combiner copy(combiner);
    std::list<latlon_line_t> again;
    ASSERT_TRUE(copy.get_result(again));
    EXPECT_EQ(again, out);
}

TEST(Combiner, DeadEndKeepsCompletedRings)
{
    // A vertex at infinite latitude equals nothing, so no edge leaves it: the trace of its ring
    // dead-ends after the square before it in the map's order was completed.
    const double inf = std::numeric_limits<double>::infinity();
    latlon_polygon_combiner combiner;
    combiner.add(plane_square(-5, -5, -4, -4));
    combiner.add(latlon_line_t{{0, 0}, {0, 2}, {1, 3}, {inf, 2}, {3, 1}, {2, 0}});
    std::list<latlon_line_t> out;
    EXPECT_FALSE(combiner.get_result(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front(), plane_square(-5, -5, -4, -4));
}

} // namespace
} // namespace ORVA
