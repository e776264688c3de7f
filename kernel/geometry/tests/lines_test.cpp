// Planar line measures, walks and predicates, and their geodetic forms where the walk is the same.
#include "orva/geometry/ellipsoid.h"
#include "orva/geometry/lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{

// An open polyline with dyadic coordinates, so every planar length is exact: 1, 1, 2.
latlon_line_t open_line() { return latlon_line_t{{0, 0}, {0, 1}, {1, 1}, {1, 3}}; }
// A unit square, counter-clockwise with east to the right and north up.
latlon_line_t square() { return latlon_line_t{{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }

TEST(Lines, AccessAndMeasures)
{
    const latlon_line_t ring = square();
    EXPECT_EQ(ring.at(4), ring[0]);
    EXPECT_EQ(ring[latlon_position(3, 0.5)], (latlon(0.5, 0)));
    EXPECT_EQ(open_line().length(), 4.0);
    EXPECT_EQ(ring.length(), 3.0) << "the closing segment is not part of the length";
    EXPECT_EQ(ring.latlon_area(), 1.0);
    EXPECT_EQ(latlon_line_t(ring.rbegin(), ring.rend()).latlon_area(), 1.0) << "clockwise is positive too";
    EXPECT_EQ((latlon_line_t{{0, 0}, {1, 1}}.latlon_area()), 0.0);
    EXPECT_EQ(open_line().end_pos(), latlon_position(3, 1.0));
    EXPECT_EQ(latlon_line_t().end_pos(), latlon_position(0, 0.0));
    latlonalt_line_t rounded{{0.1 + 0.2, 1.0 / 3.0, 0.1 + 0.7}};
    rounded.canonicalize();
    EXPECT_EQ(rounded[0], (latlonalt(0.3, 0.333333333333333, 0.8))) << "15 significant digits, altitude too";
    const latlon_range b = open_line().get_bounds();
    EXPECT_EQ(b, (latlon_range(0, 0, 1, 3)));
}

TEST(Lines, PlanarWalk)
{
    const latlon_line_t line = open_line();
    struct Case
    {
        latlon_position from;
        double distance;
        bool result;
        latlon_position to;
    };
    const Case cases[] = {
        {{2, 0.5}, 1.0, false, {2, 1.0}},  // exactly the remaining length
        {{0, 0.0}, 4.0, false, {2, 1.0}},  // the whole line from its start
        {{0, 0.5}, 0.5, true, {1, 0.0}},   // exactly to an inner vertex
        {{0, 0.5}, 2.5, true, {2, 0.5}},   // across a whole segment
        {{2, 0.5}, -2.0, true, {0, 1.0}},  // backward, stopping at a vertex in its segment
        {{2, 0.5}, -9.0, false, {0, 0.0}}, // backward past the start
        {{1, 0.5}, 0.0, true, {1, 0.5}},
        {{3, 1.0}, 1.0, false, {3, 1.0}},  // end_pos has no segment to walk
    };
    for (const Case &c : cases)
    {
        latlon_position p = c.from;
        EXPECT_EQ(line.advance(p, c.distance), c.result) << c.from.index << " " << c.distance;
        EXPECT_EQ(p, c.to) << c.from.index << " " << c.distance;
    }
    latlon_position opposite;
    EXPECT_TRUE(line.get_opposite_pos({1, 0.5}, {2, 0.25}, opposite));
    EXPECT_EQ(opposite, latlon_position(0, 0.5));
}

TEST(Lines, DistanceBetweenPositions)
{
    const latlon_line_t ring = square();
    const latlon_line_t line = open_line();
    // a after b in one segment: the ring goes once around, the open line measures straight.
    EXPECT_DOUBLE_EQ(ring.distance(latlon_position(1, 0.75), latlon_position(1, 0.25), true), 3.5);
    EXPECT_DOUBLE_EQ(ring.distance(latlon_position(1, 0.25), latlon_position(1, 0.75), true), 0.5);
    EXPECT_DOUBLE_EQ(line.distance(latlon_position(2, 0.75), latlon_position(2, 0.25), false), 1.0);
    EXPECT_DOUBLE_EQ(line.distance(latlon_position(0, 0.5), latlon_position(2, 0.5), false), 2.5);
    EXPECT_DOUBLE_EQ(line.distance(latlon_position(2, 0.5), latlon_position(0, 0.5), false), 2.5);
    EXPECT_DOUBLE_EQ(ring.distance(latlon_position(3, 0.5), latlon_position(0, 0.5), true), 1.0) << "through vertex 0";
    EXPECT_EQ(line.distance(latlon_position(3, 0.0), latlon_position(0, 0.0), false), 0.0) << "index n-1 is no segment of an open line";
    EXPECT_EQ(ring.distance(latlon_position(4, 0.0), latlon_position(0, 0.0), true), 0.0);
}

TEST(Lines, NearestPosition)
{
    const latlon_line_t ring = square();
    latlon_position pos;
    latlon nearest;
    // Equally near the closing segment and segment 0: the closing segment is visited first.
    EXPECT_DOUBLE_EQ(ring.distance(latlon(-1, -1), pos, nearest, true), std::sqrt(2.0));
    EXPECT_EQ(pos, latlon_position(3, 1.0));
    EXPECT_EQ(nearest, (latlon(0, 0)));
    EXPECT_DOUBLE_EQ(ring.distance(latlon(-1, -1), pos, nearest, false), std::sqrt(2.0));
    EXPECT_EQ(pos, latlon_position(0, 0.0));
    EXPECT_DOUBLE_EQ(open_line().distance(latlon(0.25, 2), pos, false), 0.75);
    EXPECT_EQ(pos, latlon_position(2, 0.5));
    EXPECT_EQ((latlon_line_t{{1, 1}}.distance(latlon(0, 0), pos, false)), -1.0);
    EXPECT_FALSE(pos.isValid());
}

TEST(Lines, SegmentHelpers)
{
    const latlon seg[2] = {{0, 0}, {0, 2}};
    latlon nearest;
    EXPECT_DOUBLE_EQ(nearest_on_segment(seg, latlon(1, 5), nearest), std::sqrt(10.0));
    EXPECT_EQ(nearest, seg[1]) << "beyond the end the end point is nearest";
    EXPECT_DOUBLE_EQ(nearest_on_segment(seg, latlon(1, 1), nearest), 1.0);
    EXPECT_DOUBLE_EQ(nearest.longitude, 1.0);
    EXPECT_DOUBLE_EQ(distance_to_segment(seg, latlon(-3, 1)), 3.0);
    EXPECT_DOUBLE_EQ(distance_to_segment(seg, latlon(0, -4)), 4.0);

    // The line lat = 1 (through (1, 0) and (1, 1)).
    const latlon axis[2] = {{1, 0}, {1, 1}};
    const triplet<double> line = line_equation(axis);
    const latlon touches_with_end[2] = {{0, 0}, {1, 0}};
    const latlon starts_on_line[2] = {{1, 0}, {2, 0}};
    const latlon crosses[2] = {{0, 0}, {2, 0}};
    const latlon stays[2] = {{0, 0}, {0.5, 0}};
    EXPECT_FALSE(segment_side(touches_with_end, line));
    EXPECT_TRUE(segment_side(starts_on_line, line));
    EXPECT_TRUE(segment_side(crosses, line));
    EXPECT_FALSE(segment_side(stays, line));
}

TEST(Lines, SubLinesAndSplit)
{
    latlon_line_t part(square(), {2, 0.5}, {0, 0.5}, true);
    EXPECT_EQ(part, (latlon_line_t{{1, 0.5}, {1, 0}, {0, 0}, {0, 0.5}}));
    part = latlon_line_t(open_line(), {2, 0.5}, {0, 0.5}, false);
    EXPECT_EQ(part, (latlon_line_t{{1, 2}, {1, 1}, {0, 1}, {0, 0.5}})) << "runs backward";
    EXPECT_FALSE(part.init(open_line(), {3, 0}, {0, 0}, false));
    EXPECT_TRUE(part.empty());

    latlon_line_t first{{9, 9}}, second{{9, 9}};
    const latlon_line_t line = open_line();
    EXPECT_TRUE(line.split(latlon(0.5, 1.0), first, second));
    EXPECT_EQ(first, (latlon_line_t{{0, 0}, {0, 1}, {0.5, 1}}));
    EXPECT_EQ(second, (latlon_line_t{{0.5, 1}, {1, 1}, {1, 3}}));
    EXPECT_TRUE(line.split(latlon(1.0, 1.0), first, second)) << "at an inner vertex";
    EXPECT_EQ(second, (latlon_line_t{{1, 1}, {1, 3}}));
    EXPECT_FALSE(line.split(latlon(-0.1, -0.1), first, second)) << "nearest the first vertex";
    EXPECT_FALSE(line.split(latlon(1.0, 3.5), first, second)) << "at the very end";
    EXPECT_EQ(second, (latlon_line_t{{1, 1}, {1, 3}})) << "a failed split leaves its outputs";
}

TEST(Lines, PointInRing)
{
    const latlon_line_t ring = square();
    struct Case
    {
        latlon point;
        bool inside;
    };
    const Case cases[] = {
        {{0.5, 0.5}, true},  {{0.0, 0.5}, true},  // southern edge
        {{1.0, 0.5}, false},                      // northern edge
        {{0.5, 0.0}, true},  {{0.5, 1.0}, false}, // west edge in, east edge out
        {{1.5, 0.5}, false}, {{-0.5, 0.5}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ring.contains(c.point), c.inside) << c.point.latitude << " " << c.point.longitude;
    const latlon_line_t triangle{{0, 0}, {0, 2}, {2, 1}};
    EXPECT_TRUE(triangle.contains(latlon(0.9, 1.0)));
    EXPECT_FALSE(triangle.contains(latlon(1.5, 0.2)));
    EXPECT_FALSE((latlon_line_t{{0, 0}, {0, 1}}).contains(latlon(0, 0.5)));
    const latlonalt_line_t alt{{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}};
    EXPECT_TRUE(alt.contains(latlon(0.5, 0.5)));
    EXPECT_EQ(alt[latlon_position(1, 0.5)].altitude, 5.0);
}

TEST(Lines, GeodeticWalkAndLength)
{
    const CSpheroid &grs = CSpheroid::GRS80();
    constexpr double d = 0.017453292519943295;
    const latlon_line_t line{{35 * d, 139 * d}, {35.1 * d, 139 * d}, {35.1 * d, 139.2 * d}, {35.3 * d, 139.2 * d}};
    const double l0 = grs.GeodeticDistance(line[0], line[1]);
    EXPECT_EQ(line.length(grs), grs.GeodeticDistance(line));
    EXPECT_EQ(latlon_line_t{line[0]}.length(grs), 0.0);

    latlon_position p(0, 0.0);
    EXPECT_TRUE(line.advance(p, l0, grs)) << "exactly to an inner vertex";
    EXPECT_EQ(p, latlon_position(1, 0.0));

    p = latlon_position(2, 0.5);
    const double rest = grs.GeodeticDistance(line[p], line[3]);
    EXPECT_FALSE(line.advance(p, rest, grs)) << "exactly the remaining length";
    EXPECT_EQ(p, latlon_position(2, 1.0));

    p = line.end_pos();
    EXPECT_FALSE(line.advance(p, 1.0, grs));

    // Walking a distance and measuring it back agree to the bend of a geodesic against the linear
    // interpolation of positions within a segment.
    p = latlon_position(0, 0.25);
    const latlon_position from = p;
    EXPECT_TRUE(line.advance(p, 20000.0, grs));
    EXPECT_NEAR(line.distance(from, p, grs, false), 20000.0, 1e-2);
    EXPECT_TRUE(line.retreat(p, 20000.0, grs));
    EXPECT_EQ(p.index, 0u);
    EXPECT_NEAR(p.fraction, 0.25, 1e-5);

    // Backward along an open line measures the reversed pair.
    EXPECT_NEAR(line.distance({2, 0.5}, {0, 0.5}, grs, false), line.distance({0, 0.5}, {2, 0.5}, grs, false), 1e-6);
}

} // namespace
} // namespace ORVA
