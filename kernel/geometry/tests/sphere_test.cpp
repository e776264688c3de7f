// The great-circle point against the closed-form spherical midpoint and the angles between unit
// vectors.
#include "orva/geometry/sphere.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ORVA;

namespace
{
const sphere_3 kEarth{{0, 0, 0}, 6370000.0};
constexpr double kDeg = latlon_pi / 180;

// The central angle between two positions.
double central_angle(const latlon &a, const latlon &b)
{
    const double ax = std::cos(a.latitude) * std::cos(a.longitude), ay = std::cos(a.latitude) * std::sin(a.longitude),
                 az = std::sin(a.latitude);
    const double bx = std::cos(b.latitude) * std::cos(b.longitude), by = std::cos(b.latitude) * std::sin(b.longitude),
                 bz = std::sin(b.latitude);
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
}

// The spherical midpoint in closed form (e.g. Veness, "Calculate distance, bearing and more between
// latitude/longitude points").
latlon closed_form_midpoint(const latlon &a, const latlon &b)
{
    const double dl = b.longitude - a.longitude;
    const double bx = std::cos(b.latitude) * std::cos(dl), by = std::cos(b.latitude) * std::sin(dl);
    const double lat = std::atan2(std::sin(a.latitude) + std::sin(b.latitude),
                                  std::sqrt((std::cos(a.latitude) + bx) * (std::cos(a.latitude) + bx) + by * by));
    return latlon(lat, std::remainder(a.longitude + std::atan2(by, std::cos(a.latitude) + bx), 2 * latlon_pi));
}

struct gc_pair
{
    const char *name;
    latlon a;
    latlon b;
    // The normal of a very short arc comes from nearly equal vectors and carries their rounding.
    double tolerance;
};

const gc_pair kPairs[] = {
    {"equator", {0, 0}, {0, 90 * kDeg}, 1e-12},
    {"mid latitudes", {35 * kDeg, 139 * kDeg}, {51 * kDeg, -0.1 * kDeg}, 1e-12},
    {"across the antimeridian", {-10 * kDeg, 179 * kDeg}, {12 * kDeg, -178 * kDeg}, 1e-12},
    {"meridian over the pole", {80 * kDeg, 10 * kDeg}, {70 * kDeg, -170 * kDeg}, 1e-12},
    {"southern", {-33.9 * kDeg, 18.4 * kDeg}, {-37.8 * kDeg, 144.9 * kDeg}, 1e-12},
    {"short", {0.5, 0.5}, {0.5 + 1e-6, 0.5 - 1e-6}, 1e-10},
};
} // namespace

TEST(GreatCirclePoint, EndsMidpointAndFractionsFollowTheShorterArc)
{
    for (const gc_pair &c : kPairs)
    {
        SCOPED_TRACE(c.name);
        latlon p;
        kEarth.point_along_great_circle(c.a, c.b, p, 0.0);
        EXPECT_LT(central_angle(p, c.a), c.tolerance);
        kEarth.point_along_great_circle(c.a, c.b, p, 1.0);
        EXPECT_LT(central_angle(p, c.b), c.tolerance);

        const double returned = kEarth.point_along_great_circle(c.a, c.b, p, 0.5);
        EXPECT_EQ(returned, p.latitude);
        const latlon m = closed_form_midpoint(c.a, c.b);
        EXPECT_NEAR(p.latitude, m.latitude, c.tolerance);
        EXPECT_NEAR(std::remainder(p.longitude - m.longitude, 2 * latlon_pi), 0.0, c.tolerance);

        // A quarter of the way: a quarter of the arc from a, three quarters from b.
        const double arc = central_angle(c.a, c.b);
        kEarth.point_along_great_circle(c.a, c.b, p, 0.25);
        EXPECT_NEAR(central_angle(c.a, p), arc * 0.25, c.tolerance);
        EXPECT_NEAR(central_angle(p, c.b), arc * 0.75, c.tolerance);
        EXPECT_LE(std::fabs(p.longitude), latlon_pi);
    }
}

TEST(GreatCirclePoint, EqualEndsGiveTheFirstAndAntipodesPassNinetyDegreesFromBoth)
{
    latlon p;
    const latlon a(0.4, -2.0);
    EXPECT_EQ(kEarth.point_along_great_circle(a, a, p, 0.7), 0.4);
    EXPECT_EQ(p, a);

    const struct
    {
        const char *name;
        latlon a;
        latlon b;
    } antipodes[] = {
        {"mid latitude", {0.3, 1.0}, {-0.3, 1.0 - latlon_pi}},
        {"equator", {0, 0}, {0, latlon_pi}},
        {"poles", {latlon_pi_2, 0}, {-latlon_pi_2, 0}},
    };
    for (const auto &c : antipodes)
    {
        SCOPED_TRACE(c.name);
        kEarth.point_along_great_circle(c.a, c.b, p, 0.5);
        EXPECT_TRUE(std::isfinite(p.latitude) && std::isfinite(p.longitude));
        EXPECT_NEAR(central_angle(p, c.a), latlon_pi_2, 1e-9);
        EXPECT_NEAR(central_angle(p, c.b), latlon_pi_2, 1e-9);
    }
    // Off a pole the arc runs over the pole on a's side: half-way between the equator's
    // opposite points lies a pole.
    kEarth.point_along_great_circle(latlon(0.3, 1.0), latlon(-0.3, 1.0 - latlon_pi), p, 0.5);
    EXPECT_NEAR(std::fabs(p.latitude), latlon_pi_2 - 0.3, 1e-9);
}

TEST(SphereRay, RootsOfTheRayAgainstTheSphere)
{
    const sphere_3 unit{{1, 2, 3}, 2.0};
    struct row
    {
        const char *name;
        point_3<double> start, end;
        int count;
        point_3<double> first, second;
    };
    const row rows[] = {
        // Through the centre from outside: in and out at the radius, the nearer first.
        {"through the centre", {-4, 2, 3}, {0, 2, 3}, 2, {-1, 2, 3}, {3, 2, 3}},
        // Touching the sphere at its top: one point.
        {"tangent", {-5, 2, 5}, {0, 2, 5}, 1, {1, 2, 5}, {}},
        {"miss", {-5, 2, 6}, {0, 2, 6}, 0, {}, {}},
        // A ray of no length (a = 0, and so b = 0) has no roots.
        {"no direction", {0, 2, 3}, {0, 2, 3}, 0, {}, {}},
        // From inside only the exit lies ahead; the entry has t < 0.
        {"from inside", {1, 2, 3}, {2, 2, 3}, 1, {3, 2, 3}, {}},
        // Pointing away from the sphere: both roots behind the start.
        {"away", {-4, 2, 3}, {-5, 2, 3}, 0, {}, {}},
        // No upper bound on t: the end may lie short of the sphere.
        {"short segment", {-4, 2, 3}, {-3.5, 2, 3}, 2, {-1, 2, 3}, {3, 2, 3}},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.name);
        point_3<double> out[2] = {};
        ASSERT_EQ(unit.intersect_segment(r.start, r.end, out), r.count);
        const point_3<double> expected[2] = {r.first, r.second};
        for (int i = 0; i < r.count; ++i)
        {
            EXPECT_NEAR(out[i].x, expected[i].x, 1e-9);
            EXPECT_NEAR(out[i].y, expected[i].y, 1e-9);
            EXPECT_NEAR(out[i].z, expected[i].z, 1e-9);
        }
    }
}

TEST(GreatCirclePoints, AboutOneADegreeOnTheArcEndingAtTheSecond)
{
    std::vector<point_3<double>> points;
    const latlon a(0, 0), b(0, 90 * kDeg);
    kEarth.great_circle_points(a, b, points);
    ASSERT_EQ(points.size(), 90u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const point_3<double> &p = points[i];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 6370000.0, 1e-6);
        EXPECT_NEAR(std::atan2(p.y, p.x), (i + 1.0) * kDeg, 1e-12);
    }
    EXPECT_NEAR(points.back().y, 6370000.0, 1e-6);
}

TEST(SphereArcs, PointsAlongTheChords)
{
    const std::vector<point_3<double>> line{{0, 0, 0}, {10, 0, 0}, {10, 20, 0}};
    EXPECT_DOUBLE_EQ(polyline_length(line), 30);
    struct Case
    {
        double distance, x, y, excess;
    } const cases[] = {{-5, 0, 0, 0}, {0, 0, 0, 0}, {4, 4, 0, 0}, {10, 10, 0, 0}, {25, 10, 15, 0}, {36, 10, 20, 6}};
    for (const Case &c : cases)
    {
        point_3<double> at{};
        EXPECT_DOUBLE_EQ(point_on_polyline(line, c.distance, at), c.excess) << c.distance;
        EXPECT_DOUBLE_EQ(at.x, c.x) << c.distance;
        EXPECT_DOUBLE_EQ(at.y, c.y) << c.distance;
    }
}
