// Ring predicates, box classification, drawing checks and ear-clipping triangulation.
#include "geometry_fixtures.h"
#include "orva/geometry/lines.h"
#include "orva/geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace ORVA
{

// Reaches the private classification of one segment.
class latlon_line_test_access
{
public:
    static int judge(const latlon_range &box, const latlon &a, const latlon &b)
    {
        return latlon_line_t::judge_polygon(box, a, b);
    }
};

namespace
{

using geometry_test::reversed;
using geometry_test::square;

double triangle_area(const latlon_line_t &ring, const triplet<size_t> &t)
{
    const latlon &a = ring[t.first], &b = ring[t.second], &c = ring[t.third];
    return 0.5 * std::fabs((b.longitude - a.longitude) * (c.latitude - a.latitude) -
                           (c.longitude - a.longitude) * (b.latitude - a.latitude));
}

double triangles_area(const latlon_line_t &ring, const std::vector<triplet<size_t>> &tris)
{
    double sum = 0;
    for (const auto &t : tris)
        sum += triangle_area(ring, t);
    return sum;
}

TEST(PolygonPredicates, OrientationConvexitySimplicity)
{
    const latlon_line_t ccw = square(0, 0, 1, 1);
    EXPECT_EQ(ccw.orientation(), sign_negative);
    EXPECT_EQ(ccw.is_convex(), sign_positive);
    EXPECT_EQ(reversed(ccw).orientation(), sign_positive);
    EXPECT_EQ(reversed(ccw).is_convex(), sign_negative);
    EXPECT_EQ((latlon_line_t{{0, 0}, {0, 1}}.orientation()), sign_zero);
    EXPECT_EQ((latlon_line_t{{0, 0}, {0, 1}, {0, 2}}.is_convex()), sign_zero) << "every turn degenerate";
    // An L shape turns both ways.
    EXPECT_EQ((latlon_line_t{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}.is_convex()), sign_zero);

    latlon_line_t r = reversed(ccw);
    r.normalize_ccw();
    EXPECT_EQ(r, ccw);
    r.normalize_cw();
    EXPECT_EQ(r, reversed(ccw));

    const latlon_line_t bow_tie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    const latlon_line_t repeated{{0, 0}, {0, 1}, {1, 1}, {0, 1}};
    const latlon_line_t triangle{{0, 0}, {0, 1}, {1, 0}};
    EXPECT_FALSE(bow_tie.is_simple());
    EXPECT_FALSE(repeated.is_simple());
    EXPECT_TRUE(repeated.is_points_duplicated());
    EXPECT_TRUE(triangle.is_simple());
    EXPECT_TRUE(ccw.is_simple());
    EXPECT_FALSE(ccw.is_points_duplicated());
    EXPECT_FALSE((latlon_line_t{{0, 0}, {1, 1}}.is_simple()));
}

TEST(PolygonPredicates, JudgeSegmentAgainstBox)
{
    const latlon_range box(0, 0, 1, 1);
    struct row
    {
        latlon a, b;
        int flag;
        const char *what;
    };
    const row rows[] = {
        {{0.5, -2}, {0.6, -1}, 1, "both ends west"},
        {{0.5, 0}, {0.5, 0.5}, 8, "from the west edge inward"},
        {{0.5, 0}, {0.5, 3}, 8, "from the west edge through the east edge"},
        {{-1, 0.5}, {0.5, 0.5}, 4, "crossing the south edge inward"},
        {{0.2, 0.2}, {0.8, 0.8}, 16, "inside"},
        {{0.3, 0.3}, {0.3, 0.3}, 0, "zero length"},
        {{0.5, -1}, {0.5, 0}, 2, "touching the west edge from outside"},
        {{0, 0.2}, {0, 0.8}, 8, "along the south edge"},
    };
    for (const row &r : rows)
        EXPECT_EQ(latlon_line_test_access::judge(box, r.a, r.b), r.flag) << r.what;
}

TEST(PolygonPredicates, RingAgainstBox)
{
    const latlon_range box(0, 0, 1, 1);
    const latlon_line_t around = square(-1, -1, 2, 2);
    EXPECT_TRUE(around.intersects_polygon(box));
    EXPECT_TRUE(around.contains_polygon(box));
    bool inside = true;
    EXPECT_TRUE(around.intersects_polygon(box, inside));
    EXPECT_FALSE(inside);

    // A vertex on the box's north edge: the ring still covers the box but no longer contains it.
    const latlon_line_t touching{{-1, -1}, {-1, 2}, {2, 2}, {1, 0.5}, {2, -1}};
    EXPECT_FALSE(touching.contains_polygon(box));
    EXPECT_TRUE(touching.intersects_polygon(box));

    const latlon_line_t within = square(0.25, 0.25, 0.75, 0.75);
    EXPECT_TRUE(within.intersects_polygon(box, inside));
    EXPECT_TRUE(inside);
    EXPECT_FALSE(within.contains_polygon(box));

    // Only the closing segment runs through the box: the form with the inside flag leaves it out.
    const latlon_line_t closing_only{{0.5, 2}, {3, 3}, {0.5, -1}};
    EXPECT_TRUE(closing_only.intersects_polygon(box));
    EXPECT_FALSE(closing_only.intersects_polygon(box, inside));

    const latlon_line_t away = square(5, 5, 6, 6);
    EXPECT_FALSE(away.intersects_polygon(box));
    EXPECT_FALSE(away.intersects_polygon(box, inside));
    EXPECT_FALSE(away.intersects_polyline(box));
    EXPECT_TRUE((latlon_line_t{{-1, 0.5}, {0.5, 0.5}}.intersects_polyline(box)));
    EXPECT_FALSE((latlon_line_t{{0.5, 0.5}}.intersects_polyline(box)));
}

TEST(PolygonPredicates, DrawingChecks)
{
    const latlon_line_t drawn{{0, 0}, {0, 2}, {2, 2}};
    EXPECT_TRUE(drawn.check_polygon(latlon(2, 2), 1e-10)) << "the last vertex again";
    EXPECT_FALSE(drawn.check_polygon(latlon(0, 2), 1e-10)) << "the second-to-last vertex";
    EXPECT_FALSE(drawn.check_polygon(latlon(0, 1), 1e-10)) << "on an earlier segment";
    EXPECT_FALSE(drawn.check_polygon(latlon(-1, 1), 1e-10)) << "the new segment crosses segment 0";
    EXPECT_FALSE(drawn.check_polygon(latlon(1, 2), 1e-10)) << "back along the last segment";
    EXPECT_TRUE(drawn.check_polygon(latlon(3, 2), 1e-10)) << "straight on beyond the last vertex";
    EXPECT_TRUE(drawn.check_polygon(latlon(2, 0), 1e-10));
    EXPECT_FALSE(drawn.check_polygon(latlon(0.05, 1), 0.1)) << "closer than the minimum distance";
    EXPECT_TRUE(drawn.check_polygon(latlon(0.05, 1), 1e-10));
    EXPECT_TRUE((latlon_line_t{{0, 0}}.check_polygon(latlon(0, 0), 1e-10)));

    EXPECT_TRUE(square(0, 0, 1, 1).check_polygon());
    EXPECT_FALSE((latlon_line_t{{0, 0}, {0, 2}, {2, 2}, {3, 3}, {2, 4}}.check_polygon()))
        << "the closing segment crosses segment 1";
    EXPECT_TRUE(square(0, 0, 1, 1).check_polygon_full(1e-10));
    EXPECT_FALSE((latlon_line_t{{0, 0}, {1, 1}, {1, 0}, {0, 1}}.check_polygon_full(1e-10)));
}

TEST(PolygonPredicates, SegmentMeetsLine)
{
    const latlon_line_t ring = square(0, 0, 2, 2);
    latlon out(9, 9);
    // A north-running segment through the ring meets its south and north edges.
    EXPECT_TRUE(ring.intersection(latlon(-1, 1), latlon(3, 1), out, sign_negative, true));
    EXPECT_EQ(out, latlon(0, 1)) << "nearest the start";
    EXPECT_TRUE(ring.intersection(latlon(-1, 1), latlon(3, 1), out, sign_positive, true));
    EXPECT_EQ(out, latlon(2, 1)) << "nearest the end";
    // The closing segment (lon 0) is not part of the open line.
    out = latlon(9, 9);
    EXPECT_FALSE(ring.intersection(latlon(1, -1), latlon(1, 0.5), out, sign_zero, false));
    EXPECT_EQ(out, latlon(9, 9));
    EXPECT_TRUE(ring.intersection(latlon(1, -1), latlon(1, 0.5), out, sign_zero, true));
    EXPECT_EQ(out, latlon(1, 0));
}

TEST(Triangulation, ConvexAndDegenerate)
{
    for (size_t n : {3u, 4u, 7u, 32u})
    {
        latlon_line_t ring;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = 2 * latlon_pi * double(i) / double(n);
            ring.emplace_back(std::sin(t), std::cos(t));
        }
        std::vector<triplet<size_t>> tris;
        EXPECT_TRUE(ring.triangulation(ring.orientation(), tris)) << n;
        EXPECT_EQ(tris.size(), n - 2) << n;
        EXPECT_NEAR(triangles_area(ring, tris), ring.latlon_area(), 1e-14) << n;
        // The wrong sense makes every corner reflex.
        EXPECT_FALSE(ring.triangulation(sign_positive, tris)) << n;
        EXPECT_TRUE(tris.empty());
    }
    std::vector<triplet<size_t>> tris;
    EXPECT_TRUE((latlon_line_t{{0, 0}, {0, 1}, {0, 2}}.triangulation(sign_negative, tris)));
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].first, 0u);
    EXPECT_EQ(tris[0].second, 1u);
    EXPECT_EQ(tris[0].third, 2u);
    tris.assign(2, triplet<size_t>{7, 7, 7});
    EXPECT_FALSE((latlon_line_t{{0, 0}, {0, 1}}.triangulation(sign_negative, tris)));
    EXPECT_EQ(tris.size(), 2u) << "left as it was";

    latlonalt_line_t lifted{{0, 0, 5}, {0, 1, 6}, {1, 1, 7}, {1, 0, 8}};
    EXPECT_EQ(lifted.orientation(), sign_negative);
    EXPECT_TRUE(lifted.triangulation(sign_negative, tris));
    EXPECT_EQ(tris.size(), 2u);
}

TEST(Triangulation, NaNEndsWithinBudget)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const latlon_line_t ring{{0, 0}, {nan, 1}, {1, nan}, {1, 0}, {nan, nan}};
    std::vector<triplet<size_t>> tris;
    ring.triangulation(sign_negative, tris);
    EXPECT_LE(tris.size(), 3u);
    ring.triangulation(sign_negative, latlon_range(0, 0, 1, 1), tris);
    EXPECT_LE(tris.size(), 3u);
}

// Star-shaped rings: vertices at increasing angles around the origin with random radii are simple,
// and their triangles must tile them exactly.
TEST(Triangulation, RandomStarShapedAreas)
{
    std::mt19937 random(47);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    for (int trial = 0; trial < 50; ++trial)
    {
        const size_t n = 5 + static_cast<size_t>(trial);
        latlon_line_t ring;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = 2 * latlon_pi * double(i) / double(n);
            const double r = radius(random);
            ring.emplace_back(r * std::sin(t), r * std::cos(t));
        }
        ASSERT_EQ(ring.orientation(), sign_negative);
        std::vector<triplet<size_t>> tris;
        ASSERT_TRUE(ring.triangulation(sign_negative, tris)) << trial;
        EXPECT_EQ(tris.size(), n - 2);
        EXPECT_NEAR(triangles_area(ring, tris), ring.latlon_area(), 1e-13) << trial;
    }
}

TEST(Triangulation, SplitAtBoxEdges)
{
    // A ring cut to the box [0, 4] x [0, 4] that runs along the south edge from (0, 0) to (0, 4),
    // up to (2, 3), back to the south edge at (0, 2), and up to (2, 1): the vertex (0, 2) touches
    // the boundary edge (0, 0)-(0, 4), and the ring is two triangles joined at that point.
    const latlon_range box(0, 0, 4, 4);
    const latlon_line_t ring{{0, 0}, {0, 4}, {2, 3}, {0, 2}, {2, 1}};
    std::vector<triplet<size_t>> tris;
    EXPECT_TRUE(ring.triangulation(sign_negative, box, tris));
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_DOUBLE_EQ(triangles_area(ring, tris), 4.0);
    for (const auto &t : tris)
        EXPECT_DOUBLE_EQ(triangle_area(ring, t), 2.0);

    // The same split where one half is listed clockwise: that half fails and contributes nothing,
    // the other keeps its triangle.
    const latlon_line_t twisted{{0, 0}, {0, 4}, {2, 3}, {0, 2}, {-2, 1}};
    EXPECT_FALSE(twisted.triangulation(sign_negative, box, tris));
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_DOUBLE_EQ(triangle_area(twisted, tris[0]), 2.0);
    EXPECT_EQ(tris[0].second, 2u);

    // Without a touching vertex the box form is the plain one.
    const latlon_line_t plain = square(0, 0, 4, 4);
    EXPECT_TRUE(plain.triangulation(sign_negative, box, tris));
    EXPECT_EQ(tris.size(), 2u);
}

} // namespace
} // namespace ORVA
