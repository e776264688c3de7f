// The plane geometry helpers over hand-worked cases: half-open segments, feet and ends, walking a
// polyline, bank-line crossings and interpolated cross sections.
#include "plane_test_util.h"

#include <pvx/plane_geometry.h>

#include <gtest/gtest.h>

#include <cmath>

using pvx_test::IdentityProjection;
using pvx_test::line_of;

TEST(PvxPlaneGeometry, RoundHalfEvenSendsHalvesToTheEvenNeighbour)
{
    // Ties go to the even side: 0.5 gives 0 and 2.5 gives 2, where std::round would give 1 and 3.
    // The values 2.4, 2.6 and -2.6 are no ties and go to the nearest integer.
    const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {-0.5, 0}, {-1.5, -2},
                                               {-2.5, -2}, {2.4, 2},   {2.6, 3},   {-2.6, -3}, {7, 7}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(PvxPlaneGeometry, EdgeCases)
{
    struct Crossing
    {
        const char *what;
        CPvxPlaneSegment s;
        CPvxPlaneSegment t;
        bool crosses;
        PvxPlanePoint at;
    };
    // A segment owns its start but not its end. A line that passes through a vertex of a polyline
    // is therefore counted once: the segment ending there misses and the one starting there hits.
    // Collinear segments have no single crossing point and count as a miss, even when they
    // overlap.
    const Crossing crossings[] = {
        {"proper crossing", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, true, {1, 1}},
        {"t ends on s", {{0, 0}, {2, 0}}, {{1, 1}, {1, 0}}, false, {}},
        {"t starts on s", {{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}, true, {1, 0}},
        {"s ends on t", {{0, 0}, {1, 0}}, {{1, -1}, {1, 1}}, false, {}},
        {"s starts on t", {{1, 0}, {2, 0}}, {{1, -1}, {1, 1}}, true, {1, 0}},
        {"collinear overlap", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, false, {}},
        {"parallel", {{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}, false, {}},
    };
    for (const Crossing &c : crossings)
    {
        // The -9 values lie on none of the segments, so a hit that leaves the point unset fails
        // the checks below. After a miss the point is not looked at.
        PvxPlanePoint at{-9, -9};
        EXPECT_EQ(SegmentsIntersect(c.s, c.t, at), c.crosses) << c.what;
        if (c.crosses)
        {
            EXPECT_NEAR(at.x, c.at.x, 1e-12) << c.what;
            EXPECT_NEAR(at.y, c.at.y, 1e-12) << c.what;
        }
    }

    struct Distance
    {
        const char *what;
        CPvxPlaneSegment segment;
        PvxPlanePoint point;
        double distance;
        PvxPlanePoint foot;
    };
    // Past an end the distance is measured to that end: (13, 4) is 3 beyond and 4 above (10, 0),
    // which gives 5.
    const Distance distances[] = {
        {"foot inside", {{0, 0}, {10, 0}}, {3, 4}, 4, {3, 0}},
        {"foot on the start", {{0, 0}, {10, 0}}, {0, 5}, 5, {0, 0}},
        {"foot on the end takes the end", {{0, 0}, {10, 0}}, {10, 5}, 5, {10, 0}},
        {"beyond the end", {{0, 0}, {10, 0}}, {13, 4}, 5, {10, 0}},
        {"before the start", {{0, 0}, {10, 0}}, {-3, -4}, 5, {0, 0}},
        // Shorter than the tolerance: both ends equally far, the end wins.
        {"equally far from both ends", {{0, 0}, {1e-11, 0}}, {5e-12, 3}, std::hypot(5e-12, 3), {1e-11, 0}},
    };
    for (const Distance &c : distances)
    {
        PvxPlanePoint foot{-9, -9};
        EXPECT_NEAR(DistanceToSegment(c.segment, c.point, foot), c.distance, 1e-12) << c.what;
        // Compared exactly, so a foot that falls on an end must carry that end's own x and not a
        // value rounded near it.
        EXPECT_EQ(foot.x, c.foot.x) << c.what;
        EXPECT_NEAR(foot.y, c.foot.y, 1e-12) << c.what;
    }

    const PvxPlaneLine polyline{{0, 0}, {3, 0}, {3, 4}};
    // The polyline is 3 + 4 = 7 long. At 5 the walk uses up the first segment and goes 2 up the
    // second, to (3, 2). Distances below 0 or above 7 stop at the first or last point.
    const std::pair<double, PvxPlanePoint> walks[] = {
        {-1, {0, 0}}, {0, {0, 0}}, {1.5, {1.5, 0}}, {3, {3, 0}}, {5, {3, 2}}, {7, {3, 4}}, {100, {3, 4}}};
    for (const auto &[along, expected] : walks)
    {
        PvxPlanePoint at{-9, -9};
        PointAtDistanceAlong(polyline, along, at);
        EXPECT_NEAR(at.x, expected.x, 1e-12) << along;
        EXPECT_NEAR(at.y, expected.y, 1e-12) << along;
    }
    // An empty polyline has no point to give, so the caller's value stays as it was.
    PvxPlanePoint untouched{-9, -9};
    PointAtDistanceAlong({}, 2, untouched);
    EXPECT_EQ(untouched.x, -9);
    // A segment without length has no direction and yields its start. Unlike the walk along a
    // polyline, this one is not held to the segment: 10 along a segment of length 5 gives (6, 8).
    EXPECT_EQ(PointAlongSegment({{1, 1}, {1, 1}}, 5).x, 1);
    EXPECT_NEAR(PointAlongSegment({{0, 0}, {3, 4}}, 10).y, 8, 1e-12);

    // Points very close to the line count as on it: 1e-11 off gives 0, while 1e-9 off already
    // gives a side. The side to the left of the direction of travel is -1.
    EXPECT_EQ(SideOf(CPvxLineEquation::Through({0, 0}, {1, 0}), {5, 1e-11}), 0);
    EXPECT_EQ(SideOf(CPvxLineEquation::Through({0, 0}, {1, 0}), {5, 1e-9}), -1);
}

TEST(PvxPlaneGeometry, BankLineEndsCountWithinATenthOfTheSection)
{
    const IdentityProjection projection;
    const ORVA::latlon a(0, -5);
    const ORVA::latlon b(0, 5);
    // The bank runs straight away from the section and starts `gap` short of it, so the two never
    // truly cross. A gap of 0.05 is still accepted, 0.2 is not.
    for (const auto &[gap, hits] : {std::pair{0.05, true}, std::pair{0.2, false}})
    {
        const ORVA::latlon_line_t bank = line_of({{0, gap}, {0, 10}});
        PvxPlaneLine points;
        ProjectLineToPlane(projection, bank, points);
        ORVA::latlon crossing;
        ORVA::latlon_position position;
        double along = -1;
        EXPECT_EQ(IntersectLineWithPolyline(projection, points, bank, a, b, crossing, position, 0, &along), hits)
            << gap;
        if (hits)
        {
            // The crossing is put on the section itself, not at the bank's start, and `along` is
            // the positive distance between the two although the crossing lies before the start.
            EXPECT_EQ(crossing.latitude, 0);
            EXPECT_EQ(crossing.longitude, 0);
            EXPECT_NEAR(along, gap, 1e-12);
            EXPECT_EQ(position.index, 0u);
        }
    }
}

TEST(PvxPlaneGeometry, WhichPicksTheFirstOrTheNearestHit)
{
    const IdentityProjection projection;
    // A U-shaped bank that meets the section twice, at x = 0 on segment 0 and at x = 2 on segment
    // 2.
    const ORVA::latlon_line_t bank = line_of({{0, -1}, {0, 1}, {2, 1}, {2, -1}});
    PvxPlaneLine points;
    ProjectLineToPlane(projection, bank, points);
    const ORVA::latlon a(0, -1);
    const ORVA::latlon b(0, 3);
    struct Case
    {
        int which;
        double x;
        double along;
        uint64_t segment;
    };
    // With 1 the hit nearer to b is taken: x = 2, at 2 + 2 + 1 = 5 along the bank. With 0 and -1
    // it is x = 0, which is both the first along the bank and the nearer to a, so this layout does
    // not tell those two apart.
    for (const Case &c : {Case{0, 0, 1, 0}, Case{-1, 0, 1, 0}, Case{1, 2, 5, 2}})
    {
        ORVA::latlon crossing;
        ORVA::latlon_position position;
        double along = -1;
        ASSERT_TRUE(IntersectLineWithPolyline(projection, points, bank, a, b, crossing, position, c.which, &along));
        EXPECT_NEAR(crossing.longitude, c.x, 1e-12) << c.which;
        EXPECT_NEAR(along, c.along, 1e-12) << c.which;
        EXPECT_EQ(position.index, c.segment) << c.which;
        EXPECT_NEAR(position.fraction, 0.5, 1e-12) << c.which;
    }
    ORVA::latlon crossing;
    ORVA::latlon_position position;
    // A single point forms no segment, so there is nothing to hit even though the point lies on
    // the section.
    EXPECT_FALSE(IntersectLineWithPolyline(projection, {{0, 0}}, line_of({{0, 0}}), a, b, crossing, position, 0,
                                           nullptr));
}

namespace
{
// Banks along y = 10 (left) and y = 0 (right); sections across them at x = 10 and x = 50.
struct Reach
{
    IdentityProjection projection;
    ORVA::latlon_line_t left = line_of({{0, 10}, {100, 10}});
    ORVA::latlon_line_t right = line_of({{0, 0}, {100, 0}});
    // The ends reach past the banks by different amounts, 2 left and 3 right here, 4 and 1 at b,
    // so that swapped sides or sections change the results.
    CPvxTransverseLineEnds a = section(0, {10, 12}, {10, -3});
    CPvxTransverseLineEnds b = section(40, {50, 14}, {50, -1});

    // Takes plane points as x, y; a latlon is built latitude first, hence the swapped order.
    static CPvxTransverseLineEnds section(double distance, PvxPlanePoint leftEnd, PvxPlanePoint rightEnd)
    {
        CPvxTransverseLineEnds ends;
        ends.distance = distance;
        ends.leftEnd = ORVA::latlon(leftEnd.y, leftEnd.x);
        ends.rightEnd = ORVA::latlon(rightEnd.y, rightEnd.x);
        return ends;
    }
    // Not const: the call writes the bank crossings it finds back into a and b, where the tests
    // read them.
    int run(double first, double end, double step, std::vector<CPvxTransverseLineEnds> &out)
    {
        return InterpolateTransverseLines(projection, left, right, a, b, first, end, step, out);
    }
};
} // namespace

TEST(PvxPlaneGeometry, InterpolatesCrossSectionsBetweenTwoMeasuredOnes)
{
    Reach reach;
    std::vector<CPvxTransverseLineEnds> out;
    // The end is excluded: from 10 in steps of 10 the sections are at 10, 20 and 30, and 40 is
    // left to the measured section b.
    ASSERT_EQ(reach.run(10, 40, 10, out), 0);
    EXPECT_EQ(reach.a.leftCross, ORVA::latlon(10, 10));
    EXPECT_EQ(reach.b.rightCross, ORVA::latlon(0, 50));
    ASSERT_EQ(out.size(), 3u);
    // d = 20: f = 0.5, banks at x = 30, overhangs 3 (2 .. 4) and 2 (3 .. 1).
    const CPvxTransverseLineEnds &mid = out[1];
    EXPECT_EQ(mid.distance, 20);
    EXPECT_NEAR(mid.leftDistance, 30, 1e-12);
    EXPECT_NEAR(mid.rightDistance, 30, 1e-12);
    EXPECT_NEAR(mid.leftCross.longitude, 30, 1e-12);
    EXPECT_NEAR(mid.leftEnd.latitude, 13, 1e-12);
    EXPECT_NEAR(mid.leftEnd.longitude, 30, 1e-12);
    EXPECT_NEAR(mid.rightEnd.latitude, -2, 1e-12);
    // d = 30: f = 0.75, so the left overhang is 2 + 0.75 * 2 = 3.5 past the bank at y = 10.
    EXPECT_NEAR(out[2].leftEnd.latitude, 13.5, 1e-12);
}

TEST(PvxPlaneGeometry, InterpolationThatCannotProceedAppendsNothing)
{
    struct Case
    {
        const char *what;
        double first;
        double end;
        double step;
        double bDistance;
    };
    // These inputs return 0 just as a successful run does, so only the empty output shows that
    // nothing was made. A step of 0 or below would never reach the end, and equal distances would
    // make the fraction between a and b a division by zero.
    const Case cases[] = {
        {"first at end", 40, 40, 10, 40},    {"first past end", 50, 40, 10, 40}, {"equal distances", 10, 40, 10, 0},
        {"step 0", 10, 40, 0, 40},           {"negative step", 10, 40, -1, 40},  {"step NaN", 10, 40, NAN, 40},
        {"infinite first", -INFINITY, 40, 1, 40},
    };
    for (const Case &c : cases)
    {
        Reach reach;
        reach.b.distance = c.bDistance;
        std::vector<CPvxTransverseLineEnds> out;
        EXPECT_EQ(reach.run(c.first, c.end, c.step, out), 0) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }

    // A section that misses a bank names which.
    const std::pair<int, PvxPlanePoint> misses[] = {{6, {10, 5}}, {10, {10, 3}}, {5, {50, 5}}, {9, {50, 3}}};
    // Each row pulls one end back between the banks, 3 or 5 short of the bank it should cross,
    // well beyond the tenth that is tolerated. Codes 6 and 10 stand for the left and right bank at
    // a, 5 and 9 for the same at b.
    for (const auto &[code, end] : misses)
    {
        Reach reach;
        CPvxTransverseLineEnds &section = code == 6 || code == 10 ? reach.a : reach.b;
        if (code == 6 || code == 5)
            section.leftEnd = ORVA::latlon(end.y, end.x);
        else
            section.rightEnd = ORVA::latlon(end.y, end.x);
        std::vector<CPvxTransverseLineEnds> out;
        EXPECT_EQ(reach.run(10, 40, 10, out), code);
        // A miss at b, too, must leave the output empty, with no sections added before the error
        // is returned.
        EXPECT_TRUE(out.empty());
    }
}
