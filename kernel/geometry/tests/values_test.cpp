/*
 * Checks the arithmetic, ordering and edge rules of the position, box and polyline-position types,
 * mostly through tables of cases run in a loop. The box tests separate three states that are easy
 * to mix up: null, empty and invalid, and show which operations treat an invalid box as not yet
 * started. The angle tests pin the two longitude intervals and the clamping of latitude. Most
 * comparisons are exact, so inputs are largely chosen to be representable in binary, and NaN and
 * infinity are passed in on purpose.
 */
#include "orva/geometry/values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using ORVA::latlon;
using ORVA::latlon_position;
using ORVA::latlon_range;
using ORVA::latlonalt;

namespace
{

constexpr double pi = 3.141592653589793;
// Doubling or halving a double is exact, so this equals 2 * pi and half_pi equals pi / 2 bit for
// bit.
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One box and a point on each edge, inside and outside, with every predicate that tests a point.
struct EdgeCase
{
    const char *where;
    latlon p;
    // Half-open: the south and west edges belong to the box, the north and east edges do not. Two
    // boxes sharing an edge therefore do not both claim a point on it.
    bool contains;
    // Closed: points on the four edges count as inside.
    bool contains_close;
    // Open: a point on an edge or corner counts as outside.
    bool contains_open;
    // True when a coordinate equals one of the sides, whatever the other coordinate is. Combine it
    // with contains_close to learn whether a point is on the boundary itself.
    bool on_edge;
};

// The sides are exact binary fractions, so equality with an edge is not disturbed by rounding.
constexpr latlon_range kBox(0.25, 0.5, 0.75, 1.5); // south, west, north, east

constexpr EdgeCase kEdgeCases[] = {
    {"inside", {0.5, 1.0}, true, true, true, false},
    {"south edge", {0.25, 1.0}, true, true, false, true},
    {"west edge", {0.5, 0.5}, true, true, false, true},
    {"north edge", {0.75, 1.0}, false, true, false, true},
    {"east edge", {0.5, 1.5}, false, true, false, true},
    {"south-west corner", {0.25, 0.5}, true, true, false, true},
    {"north-east corner", {0.75, 1.5}, false, true, false, true},
    {"north-west corner", {0.75, 0.5}, false, true, false, true},
    {"outside", {1.0, 2.0}, false, false, false, false},
    // on_edge does not test that the point lies within the box.
    {"far away on the south line", {0.25, 100.0}, false, false, false, true},
    {"far away on the east line", {-50.0, 1.5}, false, false, false, true},
};

TEST(LatlonRange, PointPredicatesOnEveryEdge)
{
    for (const EdgeCase &c : kEdgeCases)
    {
        // Adds the row's label to a failure message, as the line number is the same for every row.
        SCOPED_TRACE(c.where);
        EXPECT_EQ(kBox.contains(c.p), c.contains);
        EXPECT_EQ(kBox.contains_close(c.p), c.contains_close);
        EXPECT_EQ(kBox.contains_open(c.p), c.contains_open);
        EXPECT_EQ(kBox.on_edge(c.p), c.on_edge);
    }
}

TEST(LatlonRange, ContainsWithMarginKeepsTheHalfOpenRule)
{
    // Grown by 0.25 the box runs from latitude 0 (inside) to 1 (outside).
    EXPECT_TRUE(kBox.contains(latlon(0.0, 1.0), 0.25));
    // 0.75 + 0.25 = 1 is the grown north edge, which stays excluded just as without a margin.
    EXPECT_FALSE(kBox.contains(latlon(1.0, 1.0), 0.25));
    EXPECT_TRUE(kBox.contains(latlon(0.5, 0.25), 0.25));
    // The east edge moves to 1.5 + 0.25 = 1.75 and is excluded, while the west edge at 0.5 - 0.25
    // = 0.25 is included above.
    EXPECT_FALSE(kBox.contains(latlon(0.5, 1.75), 0.25));
    EXPECT_FALSE(kBox.contains(latlon(-0.125, 1.0), 0.25));
}

struct BoxPair
{
    const char *what;
    latlon_range other;
    // Expected when the interiors must overlap; a shared edge or corner is not enough.
    bool open;
    // Expected when a shared edge or a single shared corner is enough.
    bool close;
};

constexpr BoxPair kBoxPairs[] = {
    {"sharing the north edge", {0.75, 0.5, 1.0, 1.5}, false, true},
    {"sharing the south edge", {0.0, 0.5, 0.25, 1.5}, false, true},
    {"sharing the east edge", {0.25, 1.5, 0.75, 2.0}, false, true},
    {"sharing the west edge", {0.25, 0.0, 0.75, 0.5}, false, true},
    {"sharing a corner", {0.75, 1.5, 1.0, 2.0}, false, true},
    {"overlapping", {0.5, 1.0, 1.0, 2.0}, true, true},
    {"inside", {0.375, 0.75, 0.5, 1.0}, true, true},
    {"apart", {1.0, 0.5, 1.5, 1.5}, false, false},
};

TEST(LatlonRange, IntersectionOfTouchingAndOverlappingBoxes)
{
    for (const BoxPair &c : kBoxPairs)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kBox.intersects_open(c.other), c.open);
        EXPECT_EQ(kBox.intersects_close(c.other), c.close);
        // The tests are symmetric.
        EXPECT_EQ(c.other.intersects_open(kBox), c.open);
        EXPECT_EQ(c.other.intersects_close(kBox), c.close);
    }
    // A gap of 0.25 closes when both boxes grow by 0.125.
    const latlon_range apart(1.0, 0.5, 1.5, 1.5);
    // The facing sides become 0.75 + 0.125 and 1.0 - 0.125, both 0.875, and touching satisfies the
    // closed test. With 0.0625 they stop at 0.8125 and 0.9375.
    EXPECT_TRUE(kBox.intersects_close(apart, 0.125));
    EXPECT_FALSE(kBox.intersects_close(apart, 0.0625));
}

TEST(LatlonRange, ConstructorsKeepSouthWestNorthEast)
{
    const latlon_range corners(latlon(1, 2), latlon(3, 4));
    const latlon_range sides(1, 2, 3, 4);
    // The typed angles take the same order as the plain numbers. Four different values make a
    // swapped pair visible.
    const latlon_range angles(ORVA::angle_2<double>{1}, ORVA::angle_2<double>{2}, ORVA::angle_2<double>{3},
                              ORVA::angle_2<double>{4});
    for (const latlon_range &r : {corners, sides, angles})
    {
        EXPECT_EQ(r.south, 1);
        EXPECT_EQ(r.west, 2);
        EXPECT_EQ(r.north, 3);
        EXPECT_EQ(r.east, 4);
    }
    const latlon_range around(latlon(1, 2), 0.5, 0.25);
    // The two extents are half sizes, latitude first: 1 - 0.5 to 1 + 0.5 and 2 - 0.25 to 2 + 0.25.
    // The full height and width are twice that.
    EXPECT_EQ(around, latlon_range(0.5, 1.75, 1.5, 2.25));
    EXPECT_EQ(around.center(), latlon(1, 2));
    EXPECT_EQ(around.height(), 1.0);
    EXPECT_EQ(around.width(), 0.5);
    EXPECT_EQ(around.latlon_area(), 0.5);
}

TEST(LatlonRange, BoxOfPoints)
{
    const latlon points[] = {{1, 5}, {-2, 3}, {0.5, 7}, {4, 4}};
    // Minimum and maximum are taken per coordinate, so the corners (-2, 3) and (4, 7) need not be
    // input points.
    EXPECT_EQ(latlon_range(points, 4), latlon_range(-2, 3, 4, 7));
    EXPECT_EQ(latlon_range(points, 1), latlon_range(1, 5, 1, 5));

    // Zero points give the null box, not the invalid one.
    const latlon_range none(points, 0);
    EXPECT_TRUE(none.is_null());
    // The null box passes as valid because its sides are equal, not inverted, so is_valid alone
    // does not reveal that there were no points.
    EXPECT_TRUE(none.is_valid());
    latlon_range invalid;
    invalid.invalidate();
    EXPECT_NE(none, invalid);
}

TEST(LatlonRange, StatesAndShapes)
{
    latlon_range r;
    r.invalidate();
    // South 0 lies above north -1, and west 0 beyond east -1, so the box is inverted in both
    // directions.
    EXPECT_EQ(r, latlon_range(0, 0, -1, -1));
    EXPECT_FALSE(r.is_bvalid());
    EXPECT_FALSE(r.is_lvalid());
    EXPECT_FALSE(r.is_null());
    r.clear();
    EXPECT_TRUE(r.is_null());
    EXPECT_TRUE(r.empty());

    // Extent in one direction only is not empty.
    EXPECT_FALSE(latlon_range(1, 2, 1, 3).empty());
    EXPECT_FALSE(latlon_range(1, 2, 3, 2).empty());
    // Latitude runs 1 to 2 and passes; longitude runs 0 to -1 and fails. is_valid needs both
    // directions in order.
    EXPECT_TRUE(latlon_range(1, 0, 2, -1).is_bvalid());
    EXPECT_FALSE(latlon_range(1, 0, 2, -1).is_valid());

    // Each direction is put in order on its own: 3 and 1 swap, then 4 and 2.
    EXPECT_EQ(latlon_range(3, 4, 1, 2).normalize(), latlon_range(1, 2, 3, 4));
    EXPECT_EQ(latlon_range(1, 2, 3, 4).inflate(0.5, 0.25), latlon_range(0.5, 1.75, 3.5, 4.25));
    EXPECT_EQ(kBox.clamp(latlon(-3, 1)), latlon(0.25, 1));
    // Clamping works per coordinate and may return a point on the north or east edge, which
    // contains() does not accept.
    EXPECT_EQ(kBox.clamp(latlon(3, 9)), latlon(0.75, 1.5));
    EXPECT_EQ(kBox.clamp(latlon(0.5, 1)), latlon(0.5, 1));
}

TEST(LatlonRange, UnionAndIntersectionIgnoreValidity)
{
    latlon_range r;
    r.invalidate();
    // The invalid box's corner takes part: only update_range treats it as nothing yet.
    EXPECT_EQ(r | latlon(0.5, 0.5), latlon_range(0, 0, 0.5, 0.5));
    // The sides 0, 0, -1, -1 join the minimum and maximum like any others: min(0, 2) = 0 and
    // max(-1, 3) = 3. Start a union from an invalid box with update_range instead.
    EXPECT_EQ(r | latlon_range(2, 2, 3, 3), latlon_range(0, 0, 3, 3));

    // Boxes that do not overlap give an invalid intersection, left as it is.
    const latlon_range cut = latlon_range(0, 0, 1, 1) & latlon_range(2, 3, 4, 5);
    // The south and west sides are the larger ones, 2 and 3, the north and east sides the smaller,
    // 1 and 1. Callers must test is_valid before using the result.
    EXPECT_EQ(cut, latlon_range(2, 3, 1, 1));
    EXPECT_FALSE(cut.is_valid());
    EXPECT_EQ(latlon_range(0, 0, 2, 2) & latlon_range(1, 1, 3, 3), latlon_range(1, 1, 2, 2));
}

TEST(LatlonRange, UpdateRangeWithPointsStartsFromTheInvalidBox)
{
    latlon_range r;
    r.invalidate();
    r.update_range(latlon(0.5, -0.25));
    // The first point replaces the invalid sides, so the 0 and -1 values leave no trace.
    EXPECT_EQ(r, latlon_range(0.5, -0.25, 0.5, -0.25));
    // A box of one point is empty but valid, so empty() does not mean that nothing was added.
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(r.is_valid());

    r.update_range(latlon(-1, 2));
    r.update_range(latlon(0, 1));
    EXPECT_EQ(r, latlon_range(-1, -0.25, 0.5, 2));
}

TEST(LatlonRange, UpdateRangeWithBoxes)
{
    const latlon_range start(1, 1, 2, 2);
    const latlon_range null_box(0, 0, 0, 0);

    latlon_range r = start;
    // The flag tells whether a null box counts. With false it is skipped, so a box that stands for
    // no points does not pull the result towards (0, 0).
    r.update_range(null_box, false);
    EXPECT_EQ(r, start);
    r.update_range(null_box, true);
    EXPECT_EQ(r, latlon_range(0, 0, 2, 2));

    // An invalid box is ignored, whether inverted in latitude or in longitude.
    r = start;
    latlon_range invalid;
    invalid.invalidate();
    r.update_range(invalid, true);
    // In order in latitude but inverted in longitude, 3 to 2; the next box is the reverse case.
    // Either would have enlarged the start box if merged.
    r.update_range(latlon_range(0, 3, 5, 2), true);
    r.update_range(latlon_range(5, 0, 4, 9), true);
    EXPECT_EQ(r, start);

    // A box not started in latitude becomes a copy.
    r.invalidate();
    // A plain merge would have kept the south and west sides at 0; copying avoids that.
    r.update_range(latlon_range(3, 4, 5, 6), false);
    EXPECT_EQ(r, latlon_range(3, 4, 5, 6));

    // Only the latitude test decides: this box is inverted in longitude but counts as started.
    r = latlon_range(0, 5, 1, -5);
    r.update_range(latlon_range(2, 2, 3, 3), false);
    // Merged side by side: min(5, 2) = 2 and max(-5, 3) = 3. Had the box counted as not started,
    // the result would be a copy with south 2.
    EXPECT_EQ(r, latlon_range(0, 2, 3, 3));
}

TEST(LatlonRange, UpdateRangeWithSegments)
{
    latlon_range r(9, 9, 9, 9);
    // With true this is the first segment, so both the previous box and the old contents of r are
    // ignored and the box spans the two points.
    r.update_range(true, latlon_range(-5, -5, 5, 5), latlon(1, 4), latlon(3, 2));
    EXPECT_EQ(r, latlon_range(1, 2, 3, 4));

    // The previous box may be the box itself.
    r.update_range(false, r, latlon(0, 3), latlon(2, 6));
    EXPECT_EQ(r, latlon_range(0, 2, 3, 6));

    latlon_range other(9, 9, 9, 9);
    other.update_range(false, latlon_range(5, 5, 6, 6), latlon(1, 1), latlon(2, 2));
    // The result joins the passed box with the segment; the 9s that the target held play no part.
    EXPECT_EQ(other, latlon_range(1, 1, 6, 6));
}

struct NormalizeCase
{
    // The input angle. The latitude test reuses this struct, and there the field holds a latitude.
    double lon;
    double expected;
};

TEST(Latlon, NormalizePiBringsLongitudeIntoTheHalfOpenCircle)
{
    const NormalizeCase cases[] = {
        {pi, pi},      {-pi, pi},           {3 * pi / 2, -half_pi}, {-3 * pi / 2, half_pi},    {0.0, 0.0},
        {two_pi, 0.0}, {7.0, 7.0 - two_pi}, {-7.0, two_pi - 7.0},   {20.0, 20.0 - 3 * two_pi},
    };
    for (const NormalizeCase &c : cases)
    {
        SCOPED_TRACE(c.lon);
        latlon p(0.25, c.lon);
        // normalize_pi changes the object and returns it, so the checks below read p after the
        // call. This comparison allows a few units of rounding, because the table computes its
        // expected values separately.
        EXPECT_DOUBLE_EQ(p.normalize_pi().longitude, c.expected);
        EXPECT_GT(p.longitude, -pi);
        EXPECT_LE(p.longitude, pi);
        EXPECT_EQ(p.latitude, 0.25);
    }
    // Exact results where the arithmetic is exact.
    EXPECT_EQ(latlon(0, -pi).normalize_pi().longitude, pi);
    EXPECT_EQ(latlon(0, 3 * pi / 2).normalize_pi().longitude, -half_pi);
}

TEST(Latlon, LongitudeInRangeKeepsItsBits)
{
    // The first value is the closest double above -pi, still within the interval. Adding and
    // subtracting a full turn would lose low bits of values such as 0.1.
    const double in_range[] = {std::nextafter(-pi, 0.0), -0.0, 0.1, 1.0 / 3.0, 2.5, pi};
    for (double lon : in_range)
    {
        latlon p(0, lon);
        p.normalize_pi();
        // The bits are compared because == treats -0.0 and 0.0 as equal and would miss a changed
        // sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(p.longitude), std::bit_cast<uint64_t>(lon)) << lon;
    }
}

TEST(Latlon, NormalizationClampsLatitudeAndTurnsNanSouth)
{
    // NaN compares false with everything, so its result depends on how the clamp is written; the
    // expected value is the south pole. Infinities clamp to the pole of their sign.
    const NormalizeCase cases[] = {
        {nan, -half_pi},  {2.0, half_pi}, {-2.0, -half_pi},   {inf, half_pi},
        {-inf, -half_pi}, {0.5, 0.5},     {half_pi, half_pi}, {-half_pi, -half_pi},
    };
    for (const NormalizeCase &c : cases)
    {
        SCOPED_TRACE(c.lon);
        latlon a(c.lon, 0);
        latlon b(c.lon, 0);
        EXPECT_EQ(a.normalize_pi().latitude, c.expected);
        // Both normalizations share the latitude rule and differ in the longitude interval.
        EXPECT_EQ(b.normalize_2pi().latitude, c.expected);
    }
}

TEST(Latlon, Normalize2PiBringsLongitudeIntoZeroToTwoPi)
{
    // Zero is included and a full turn is not, so two_pi gives 0. For -7.0 one turn is not enough,
    // and two give about 5.566.
    const NormalizeCase cases[] = {
        {-0.1, 6.183185307179587}, {0.0, 0.0}, {two_pi, 0.0}, {pi, pi}, {-pi, pi}, {7.0, 7.0 - two_pi},
        {-7.0, 2 * two_pi - 7.0},
    };
    for (const NormalizeCase &c : cases)
    {
        SCOPED_TRACE(c.lon);
        latlon p(0, c.lon);
        EXPECT_DOUBLE_EQ(p.normalize_2pi().longitude, c.expected);
    }
    EXPECT_EQ(latlon(0, -0.1).normalize_2pi().longitude, 6.183185307179587);
}

TEST(Latlon, DivisionMultipliesByTheReciprocal)
{
    const latlon q = latlon(5, 5) / 3.0;
    // 1 / 3 is rounded first and the product is rounded again, which ends one step below 5.0 /
    // 3.0. Replacing this by a true division would change results in the last bit.
    EXPECT_EQ(q.latitude, 1.6666666666666665);
    EXPECT_EQ(q.longitude, 1.6666666666666665);
    EXPECT_NE(q.latitude, 5.0 / 3.0);
    latlon r(5, 5);
    r /= 3.0;
    // The compound form must round the same way as the binary operator.
    EXPECT_EQ(r, q);

    const latlonalt a = latlonalt(5, 5, 5) / 3.0;
    EXPECT_EQ(a, latlonalt(1.6666666666666665, 1.6666666666666665, 1.6666666666666665));
}

TEST(Latlon, ComponentArithmeticAndPlanarMeasures)
{
    EXPECT_EQ(latlon(1, 2) + latlon(0.5, 0.25), latlon(1.5, 2.25));
    EXPECT_EQ(latlon(1, 2) - latlon(0.5, 0.25), latlon(0.5, 1.75));
    EXPECT_EQ(latlon(1, 2) * 3.0, latlon(3, 6));
    EXPECT_EQ(-latlon(1, -2), latlon(-1, 2));
    EXPECT_EQ(latlon(3, 4).length_sqr(), 25);
    EXPECT_EQ(latlon(3, 4).length(), 5);
    EXPECT_EQ(latlon(1, 1).distance_sqr(latlon(4, 5)), 25);
    // The differences are 3 and 4, so the distance is 5: plain Pythagoras on the coordinates, not
    // a distance on the sphere.
    EXPECT_EQ(latlon(1, 1).distance(latlon(4, 5)), 5);

    EXPECT_EQ(latlonalt(1, 2, 3) + latlonalt(1, 1, 1), latlonalt(2, 3, 4));
    EXPECT_EQ(latlonalt(1, 2, 3) - latlonalt(1, 1, 1), latlonalt(0, 1, 2));
    EXPECT_EQ(latlonalt(1, 2, 3) * 2.0, latlonalt(2, 4, 6));
    EXPECT_EQ(-latlonalt(1, 2, 3), latlonalt(-1, -2, -3));
    EXPECT_NE(latlonalt(1, 2, 3), latlonalt(1, 2, 4));
    EXPECT_EQ(latlonalt(latlon(1, 2), 3), latlonalt(1, 2, 3));
    // NaN is unequal to itself, so a position holding one cannot be found again by ==.
    EXPECT_NE(latlon(nan, 0), latlon(nan, 0));
}

TEST(Latlon, OrderIsLatitudeThenLongitudeAndNotGreaterIsNotLess)
{
    // Latitude decides first, so longitude 9 against 0 has no influence.
    EXPECT_LT(latlon(0, 9), latlon(1, 0));
    EXPECT_LT(latlon(1, 0), latlon(1, 1));
    EXPECT_GT(latlon(1, 1), latlon(1, 0));
    EXPECT_LE(latlon(1, 1), latlon(1, 1));
    EXPECT_GE(latlon(1, 1), latlon(1, 1));
    EXPECT_FALSE(latlon(1, 1) < latlon(1, 1));

    // With a NaN neither is less nor greater, so both <= and >= hold.
    const latlon a(nan, 0), b(0, 0);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    // Both operators are the negation of the opposite strict one, so <= does not imply less or
    // equal once a NaN is involved.
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
}

TEST(Latlonalt, DefaultSetsOnlyTheAltitude)
{
    const latlonalt a;
    // The altitude is the one field safe to read here, as the coordinates are not initialized by
    // the default constructor.
    EXPECT_EQ(a.altitude, 0.0);

    // A latlonalt is read wherever a latlon is.
    const latlonalt place(0.5, 0.25, 100);
    const latlon &as_position = place;
    EXPECT_EQ(as_position, latlon(0.5, 0.25));
}

TEST(LatlonPosition, NoPositionSortsAfterEveryRealIndex)
{
    const latlon_position none;
    EXPECT_EQ(none.index, latlon_position::npos);
    EXPECT_EQ(none.fraction, 0);
    EXPECT_FALSE(none.isValid());

    // The index ~uint64_t(0) - 1 is the largest below npos, so this entry with fraction 1 is the
    // closest rival to the empty position.
    std::vector<latlon_position> v = {none, {7, 0.5}, {0, 1}, {7, 0.25}, {~uint64_t(0) - 1, 1}};
    std::sort(v.begin(), v.end());
    const std::vector<latlon_position> sorted = {{0, 1}, {7, 0.25}, {7, 0.5}, {~uint64_t(0) - 1, 1}, none};
    EXPECT_EQ(v, sorted);
    EXPECT_GT(none, latlon_position(1000000, 1));
    EXPECT_GE(none, latlon_position(1000000, 1));

    // Equal index and a NaN fraction: neither less nor greater.
    const latlon_position a(3, nan), b(3, 0.5);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
    EXPECT_NE(a, b);

    latlon_position c(4, 0.75);
    c.clear();
    // clear() makes the index invalid but leaves the fraction, so a cleared position need not
    // equal a default one.
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.fraction, 0.75);
}

struct FractionCase
{
    const char *what;
    latlon start;
    latlon end;
    latlon point;
    double expected;
};

TEST(LatlonPosition, FractionFromAPointReadsOnlyTheDominantCoordinate)
{
    // The longer extent is used to avoid dividing by a small one: in the second row -1 / -4 =
    // 0.25, and latitude 99 is ignored. The reversed segment gives (1.5 - 2) / (0 - 2) = 0.25.
    // Results are limited to 0 to 1.
    const FractionCase cases[] = {
        {"latitude dominant", {0, 0}, {2, 1}, {0.5, 99}, 0.25},
        {"longitude dominant", {0, 0}, {1, -4}, {99, -1}, 0.25},
        {"equal extents read latitude", {0, 0}, {2, 2}, {1.5, -99}, 0.75},
        {"beyond the end", {0, 0}, {2, 1}, {3, 0}, 1},
        {"before the start", {0, 0}, {2, 1}, {-1, 0}, 0},
        {"zero length", {1, 1}, {1, 1}, {5, 5}, 0},
        {"not finite", {0, 0}, {2, 1}, {nan, 0}, 0},
        {"reversed segment", {2, 0}, {0, 0}, {1.5, 0}, 0.25},
    };
    for (const FractionCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        const latlon_position p(5, c.start, c.end, c.point);
        EXPECT_EQ(p.index, 5u);
        EXPECT_EQ(p.fraction, c.expected);
    }
}

TEST(LatlonPosition, FractionFromADistance)
{
    const latlon a(0, 0), b(3, 4); // planar length 5
    EXPECT_EQ(latlon_position(2, a, b, 2.5).fraction, 0.5);
    // 10 / 5 = 2 is cut to 1, so a distance past the end stays on this segment's end.
    EXPECT_EQ(latlon_position(2, a, b, 10.0).fraction, 1);
    EXPECT_EQ(latlon_position(2, a, b, -1.0).fraction, 0);
    EXPECT_EQ(latlon_position(2, a, a, 1.0).fraction, 0);

    latlon_position p;
    // The arguments are index, segment length and distance from the start: 1 / 4 = 0.25.
    p.init(9, 4.0, 1.0);
    EXPECT_EQ(p, latlon_position(9, 0.25));
    p.init(9, 0.0, 1.0);
    EXPECT_EQ(p.fraction, 0);
    p.init(9, 4.0, inf);
    // An infinite quotient gives 0, unlike a finite one above 1, which gives 1.
    EXPECT_EQ(p.fraction, 0);
}

} // namespace
