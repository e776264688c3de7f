// Transverse lines: stitching and interpolating profiles, removing redundant points, the lowest
// point, and the conversions between distance values and positions on a river line. The river
// lines run north along a meridian; sections run west to east along parallels, so where a section
// crosses a line is known, and lengths along the line are GRS80 lengths. A walk along a line sets
// its fraction linearly in latitude and longitude, so the length to where it stops agrees with the
// length walked to a few millimetres over kilometres: kWalk is the tolerance of such lengths.
#include "river_test_util.h"

#include <pvx/simulation.h>
#include <pvx/transverse_line.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using pvx_test::degrees;
using pvx_test::length_to;
using pvx_test::meridian;
using pvx_test::profile_point;
using pvx_test::section;

namespace
{
constexpr double kWalk = 0.01;

// --- stitching ----------------------------------------------------------------------------------

struct Stitched
{
    bool ok;
    PvxPlaneLine points;
    std::vector<float> values;
};

Stitched stitch(const PvxPlaneLine &a, const std::vector<float> &va, const PvxPlaneLine &b,
                const std::vector<float> &vb, double ratio)
{
    Stitched s;
    s.ok = StitchPolylines(a, va, b, vb, ratio, s.points, s.values);
    return s;
}

void expect_points(const PvxPlaneLine &actual, const PvxPlaneLine &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-12) << "point " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-12) << "point " << k;
    }
}

TEST(PvxsolveTransverseLine, StitchingBlendsByNormalisedLength)
{
    // A has its vertices at parameters 0 and 1, B at 0, 0.5 and 1: the middle output point takes
    // A at half its length.
    const Stitched s = stitch({{0, 0}, {10, 0}}, {1, 2}, {{0, 10}, {5, 10}, {10, 10}}, {3, 4, 5}, 0.5);
    ASSERT_TRUE(s.ok);
    expect_points(s.points, {{0, 5}, {5, 5}, {10, 5}});
    EXPECT_EQ(s.values, (std::vector<float>{3, 4, 5}));

    // The ratio weighs B.
    const Stitched quarter = stitch({{0, 0}, {10, 0}}, {1, 2}, {{0, 8}, {10, 8}}, {3, 4}, 0.25);
    expect_points(quarter.points, {{0, 2}, {10, 2}});
}

TEST(PvxsolveTransverseLine, StitchedValuesFollowTheLatestBVertex)
{
    // The A vertex at 0.4 takes B's value from 0, not its own.
    const Stitched s = stitch({{0, 0}, {4, 0}, {10, 0}}, {1, 2, 3}, {{0, 1}, {10, 1}}, {7, 8}, 0);
    ASSERT_TRUE(s.ok);
    expect_points(s.points, {{0, 0}, {4, 0}, {10, 0}});
    EXPECT_EQ(s.values, (std::vector<float>{7, 7, 8}));

    // Without B the A values stand, and B's side takes A's points.
    const Stitched alone = stitch({{0, 0}, {4, 0}}, {1, 2}, {}, {}, 0.5);
    ASSERT_TRUE(alone.ok);
    expect_points(alone.points, {{0, 0}, {4, 0}});
    EXPECT_EQ(alone.values, (std::vector<float>{1, 2}));
}

TEST(PvxsolveTransverseLine, AZeroLengthPolylineGivesOnlyItsFirstVertex)
{
    const Stitched s = stitch({{5, 5}, {5, 5}}, {1, 2}, {{0, 0}, {10, 0}}, {3, 4}, 0.5);
    ASSERT_TRUE(s.ok);
    expect_points(s.points, {{2.5, 2.5}, {7.5, 2.5}});
    EXPECT_EQ(s.values, (std::vector<float>{3, 4}));
}

TEST(PvxsolveTransverseLine, StitchingFailsOnALengthMismatch)
{
    EXPECT_FALSE(stitch({{0, 0}, {1, 0}}, {1}, {{0, 0}}, {1}, 0.5).ok);
    EXPECT_FALSE(stitch({{0, 0}}, {1}, {{0, 0}}, {1, 2}, 0.5).ok);
}

// --- profiles -----------------------------------------------------------------------------------

CPvxTransverseLinePtr line_with(double distance, const CPvxProfile &profile)
{
    CPvxTransverseLineInfo info;
    info.distance = distance;
    CPvxTransverseLinePtr line(new CPvxTransverseLine(info));
    line->m_profile = profile;
    return line;
}

// A channel with its banks at x 2 and 8; y lifted by the amount, roughness as given.
CPvxProfile channel(double lift, float roughness = 0.03f)
{
    return {profile_point(0, 10 + lift, 0, roughness), profile_point(2, 5 + lift, 1, roughness),
            profile_point(4, 0 + lift, 0, roughness),  profile_point(7, 1 + lift, 0, roughness),
            profile_point(8, 5 + lift, 2, roughness),  profile_point(10, 12 + lift, 0, roughness)};
}

void expect_profile(const CPvxProfile &actual, const CPvxProfile &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-12) << "point " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-12) << "point " << k;
        EXPECT_EQ(actual[k].type, expected[k].type) << "point " << k;
        EXPECT_EQ(actual[k].roughness, expected[k].roughness) << "point " << k;
    }
}

TEST(PvxsolveTransverseLine, InterpolatingBetweenIdenticalProfilesGivesThatProfile)
{
    const auto a = line_with(100, channel(0));
    const auto b = line_with(300, channel(0));
    const auto line = line_with(200, {});
    line->InterpolateProfile(*a, *b);
    expect_profile(line->m_profile, channel(0));
}

TEST(PvxsolveTransverseLine, InterpolatedProfileLiesAtItsShareOfTheWay)
{
    // A quarter of the way from a to b: a quarter of b's lift, b's roughness, the bank types kept.
    const auto a = line_with(0, channel(0, 0.03f));
    const auto b = line_with(100, channel(2, 0.05f));
    const auto line = line_with(25, {});
    line->InterpolateProfile(*a, *b);
    expect_profile(line->m_profile, channel(0.5, 0.05f));
}

TEST(PvxsolveTransverseLine, SectionsAtEqualDistancesGiveAFiniteProfile)
{
    const auto a = line_with(100, channel(0));
    const auto b = line_with(100, channel(2));
    const auto line = line_with(100, {});
    line->InterpolateProfile(*a, *b);
    expect_profile(line->m_profile, channel(0));
}

TEST(PvxsolveTransverseLine, AProfileWithoutARightBankKeepsItsLastPoint)
{
    const CPvxProfile open = {profile_point(0, 5), profile_point(1, 0, 1), profile_point(3, 1),
                              profile_point(4, 5)};
    const auto a = line_with(0, open);
    const auto b = line_with(10, open);
    const auto line = line_with(5, {});
    line->InterpolateProfile(*a, *b);
    expect_profile(line->m_profile, open);
}

TEST(PvxsolveTransverseLine, RedundantInnerPointsAreRemoved)
{
    // (1, 1) and (2, 2.0005) lie within 0.001 of the line from (0, 0) to the point after them.
    CPvxProfile straight = {profile_point(0, 0), profile_point(1, 1), profile_point(2, 2.0005),
                            profile_point(3, 3)};
    RemoveRedundantPoints(straight);
    expect_profile(straight, {profile_point(0, 0), profile_point(3, 3)});

    // A point farther off, of another type or another roughness stays.
    const CPvxProfile kept = {profile_point(0, 0),           profile_point(1, 1.003),
                              profile_point(2, 2, 1),        profile_point(3, 3, 1, 0.05f),
                              profile_point(4, 4, 1, 0.03f), profile_point(5, 5, 1)};
    CPvxProfile reduced = kept;
    RemoveRedundantPoints(reduced);
    expect_profile(reduced, kept);

    // The ends always stay, however close.
    CPvxProfile two = {profile_point(0, 0), profile_point(0, 0)};
    RemoveRedundantPoints(two);
    EXPECT_EQ(two.size(), 2u);
}

TEST(PvxsolveTransverseLine, IndexOfMinimumTakesTheFirstOfEqualMinima)
{
    const CPvxProfile profile = {profile_point(0, 3), profile_point(1, 1), profile_point(2, 4),
                                 profile_point(3, 1), profile_point(4, 2)};
    struct Case
    {
        size_t from;
        int expected;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 3}, Case{4, 4}, Case{5, -1}, Case{9, -1}})
        EXPECT_EQ(IndexOfMinimum(profile, c.from), c.expected) << "from " << c.from;
    EXPECT_EQ(IndexOfMinimum({}, 0), -1);
}

// --- positions and distances --------------------------------------------------------------------

class PvxsolveRiverPositions : public ::testing::Test
{
protected:
    // The river runs north along 139.01 E from 35.00 N to 35.10 N, with a vertex at 35.05 N.
    const ORVA::latlon_line_t river = meridian(139.01, {35.00, 35.05, 35.10});
    CPvxSimulation simulation{1, degrees(35, 139)};

    PvxPlaneLine plane(const ORVA::latlon_line_t &line) const
    {
        PvxPlaneLine points;
        ProjectLineToPlane(*simulation.projection, line, points);
        return points;
    }
    // The length along the river to where it crosses the parallel.
    double length_at(double latitude) const
    {
        const double f = (latitude - 35.00) / 0.05;
        return f < 1 ? length_to(river, {0, f}) : length_to(river, {1, f - 1});
    }
    double position_length(const CPvxTransverseLineList &lines, double distance, int side = 0) const
    {
        ORVA::latlon_position position;
        EXPECT_TRUE(PositionAtDistance(lines, simulation, river, distance, side, position));
        return length_to(river, position);
    }
    double distance_at(const CPvxTransverseLineList &lines, ORVA::latlon_position position) const
    {
        return DistanceAtPosition(lines, simulation, plane(river), river, 0, position);
    }
};

TEST_F(PvxsolveRiverPositions, BelowEveryLineThePositionLiesBeforeTheCrossing)
{
    const CPvxTransverseLineList lines = {section(1000, 35.03)};
    EXPECT_NEAR(position_length(lines, 400), length_at(35.03) - 600, kWalk);
    // Above the only line it lies beyond the crossing.
    EXPECT_NEAR(position_length(lines, 1500), length_at(35.03) + 500, kWalk);
}

TEST_F(PvxsolveRiverPositions, BetweenTwoCrossingsThePositionFollowsTheirLengths)
{
    // Distance values 1000 and 3000 at crossings some 6.7 km apart: 2000 lies halfway between, in
    // length along the line.
    const CPvxTransverseLineList lines = {section(1000, 35.02), section(3000, 35.08)};
    EXPECT_NEAR(position_length(lines, 2000), (length_at(35.02) + length_at(35.08)) / 2, kWalk);
    EXPECT_NEAR(position_length(lines, 1500), length_at(35.02) + (length_at(35.08) - length_at(35.02)) / 4,
                kWalk);
}

TEST_F(PvxsolveRiverPositions, WithoutAValidProjectionThePositionIsTheDistanceFromTheStart)
{
    simulation.projection = std::make_unique<Projection::CUtm>();
    const CPvxTransverseLineList lines = {section(1000, 35.03)};
    EXPECT_NEAR(position_length(lines, 400), 400, kWalk);
    simulation.projection.reset();
    EXPECT_NEAR(position_length(lines, 7000), 7000, kWalk);
}

TEST_F(PvxsolveRiverPositions, EmptyAndSinglePointLines)
{
    ORVA::latlon_position position(5, 0.5);
    EXPECT_FALSE(PositionAtDistance({}, simulation, ORVA::latlon_line_t(), 10, 0, position));
    EXPECT_TRUE(PositionAtDistance({}, simulation, meridian(139, {35}), 10, 0, position));
    EXPECT_EQ(position, ORVA::latlon_position(0, 0));
}

TEST_F(PvxsolveRiverPositions, LinesOfEqualDistanceGiveAFinitePosition)
{
    // 800 has the line at 500 below it, which does not cross; the walk down reaches the first line,
    // which is also the nearest line above: lower and upper stand at the same distance.
    const CPvxTransverseLineList lines = {section(1000, 35.06), section(500, 35.03, 139.05, 139.06),
                                          section(1000, 35.02)};
    const double length = position_length(lines, 800);
    ASSERT_TRUE(std::isfinite(length));
    EXPECT_NEAR(length, length_at(35.06) - 200, kWalk);
}

TEST_F(PvxsolveRiverPositions, BankSidesTakeTheCrossingNearestTheirEnd)
{
    // A bank line that bends back east and south: the section at 35.02 N crosses it at 139.00 E and
    // at 139.02 E.
    const ORVA::latlon_line_t bank = {degrees(35.00, 139.00), degrees(35.04, 139.00), degrees(35.04, 139.02),
                                      degrees(35.00, 139.02)};
    const CPvxTransverseLineList lines = {section(1000, 35.02)};
    struct Case
    {
        int side;
        uint64_t segment;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}})
    {
        ORVA::latlon_position position;
        ASSERT_TRUE(PositionAtDistance(lines, simulation, bank, 1000, c.side, position));
        EXPECT_EQ(position.index, c.segment) << "side " << c.side;
        EXPECT_NEAR(position.fraction, 0.5, 1e-9) << "side " << c.side;
    }
}

TEST_F(PvxsolveRiverPositions, DistanceAtTheStartOfAnUncrossedLineIsZero)
{
    // Sections east of the river cross nothing.
    const CPvxTransverseLineList lines = {section(1000, 35.03, 139.05, 139.06)};
    EXPECT_EQ(distance_at(lines, {0, 0}), 0);
    EXPECT_NEAR(distance_at(lines, {1, 0.5}), length_at(35.075), 1e-9);
}

TEST_F(PvxsolveRiverPositions, DistanceGrowsOneMetrePerMetreBeyondTheCrossings)
{
    const CPvxTransverseLineList lines = {section(1000, 35.02), section(3000, 35.08)};
    const double total = length_to(river, {1, 1});
    EXPECT_NEAR(distance_at(lines, {0, 0}), 1000 - length_at(35.02), 1e-6);
    EXPECT_NEAR(distance_at(lines, {2, 0}), 3000 + total - length_at(35.08), 1e-6);
    EXPECT_NEAR(distance_at(lines, {1, 0}),
                1000 + 2000 * (length_at(35.05) - length_at(35.02)) / (length_at(35.08) - length_at(35.02)),
                1e-6);
}

TEST_F(PvxsolveRiverPositions, TheLastPointCountsAsTheEndOfTheLastSegment)
{
    const double total = length_to(river, {1, 1});
    EXPECT_NEAR(distance_at({}, {2, 0}), total, 1e-9);
    EXPECT_EQ(distance_at({}, {2, 0}), distance_at({}, {1, 1}));
}

TEST_F(PvxsolveRiverPositions, PositionAndDistanceAreInverses)
{
    const CPvxTransverseLineList lines = {section(1000, 35.02), section(2000, 35.04), section(3000, 35.08)};
    for (double distance : {-500.0, 0.0, 1000.0, 1300.0, 2500.0, 3000.0, 4000.0})
    {
        ORVA::latlon_position position;
        ASSERT_TRUE(PositionAtDistance(lines, simulation, river, distance, 0, position));
        EXPECT_NEAR(distance_at(lines, position), distance, kWalk) << distance;
    }
}
} // namespace
