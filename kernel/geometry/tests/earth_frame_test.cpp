// The earth-centred frame against the analytic unit vectors and local directions of the sphere.
#include "geometry_fixtures.h"
#include "orva/geometry/earth_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{

using geometry_test::pi;

// The x axis points to latitude 0, longitude 0, the y axis to 90 degrees east and the z axis to
// the north pole. The value 6.123233995736766e-17 is what the cosine of the double nearest pi / 2
// gives instead of zero.
TEST(EarthFrame, UnitVectorsOfTheAxes)
{
    struct
    {
        double lat, lon, x, y, z;
    } const cases[] = {
        {0, 0, 1, 0, 0},
        {0, pi / 2, 6.123233995736766e-17, 1, 0},
        {pi / 2, 0, 6.123233995736766e-17, 0, 1},
        {-pi / 4, pi, -std::sqrt(0.5), 0, -std::sqrt(0.5)},
    };
    for (const auto &c : cases)
    {
        vector_3<double> v;
        bl2g(latlon(c.lat, c.lon), v);
        EXPECT_NEAR(v.x, c.x, 2e-16) << c.lat << " " << c.lon;
        EXPECT_NEAR(v.y, c.y, 2e-16);
        EXPECT_NEAR(v.z, c.z, 2e-16);
    }
}

TEST(EarthFrame, PointsBackToPositions)
{
    latlonalt p;
    // The sphere has a radius of 6370000 m and the altitude is the distance from the centre minus
    // that, so this point lies at altitude 0.
    g2bl(point_3<double>{6370000.0, 0, 0}, p);
    EXPECT_EQ(p.latitude, 0.0);
    EXPECT_EQ(p.longitude, 0.0);
    EXPECT_EQ(p.altitude, 0.0);

    g2bl(point_3<double>{0, 0, 6371000.0}, p);
    EXPECT_EQ(p.latitude, pi / 2);
    EXPECT_EQ(p.longitude, 0.0);
    EXPECT_EQ(p.altitude, 1000.0);
    // For the same point g2blx gives the full distance from the centre as the altitude, without
    // taking off the radius.
    g2blx(point_3<double>{0, 0, 6371000.0}, p);
    EXPECT_EQ(p.altitude, 6371000.0);

    // The centre has no direction.
    g2bl(point_3<double>{0, 0, 0}, p);
    // Only the latitude reveals the undefined direction. The longitude is 0 and the altitude is
    // minus the radius, both of which look like ordinary numbers.
    EXPECT_TRUE(std::isnan(p.latitude));
    EXPECT_EQ(p.longitude, 0.0);
    EXPECT_EQ(p.altitude, -6370000.0);

    // The renderer's round trip: unit vector times (radius + altitude), and back.
    for (double lat : {-1.5, -0.7, 0.0, 0.3, 1.2})
        for (double lon : {-3.0, -1.0, 0.5, 2.0, pi})
            for (double h : {-400.0, 0.0, 3776.0, 1e6})
            {
                vector_3<double> u;
                bl2g(latlon(lat, lon), u);
                const double r = earth_radius + h;
                g2bl(point_3<double>{u.x * r, u.y * r, u.z * r}, p);
                // asin loses digits towards the poles.
                EXPECT_NEAR(p.latitude, lat, 4e-15) << lat << " " << lon << " " << h;
                EXPECT_NEAR(p.longitude, lon, 4e-16);
                // Lengths of several million metres are spaced about 1e-9 apart as doubles, so the
                // altitude can't come back much more exactly than this.
                EXPECT_NEAR(p.altitude, h, 1e-8);
            }
}

// A viewing direction and up vector with the angles expected, in radians. Tilt is positive when
// looking down. Heading grows from north through west, so west is pi / 2, south pi, east 3 pi / 2,
// and north is given as 2 pi, not 0.
struct ViewCase
{
    const char *name;
    vector_3<double> direction, up;
    double tilt, heading;
};

TEST(EarthFrame, HeadingAndTiltAtTheOrigin)
{
    // At latitude 0, longitude 0 the local frame is south = -z, east = +y, up = +x.
    const ViewCase cases[] = {
        {"straight down, north up", {-1, 0, 0}, {0, 0, 1}, pi / 2, 2 * pi},
        {"straight down, east up", {-1, 0, 0}, {0, 1, 0}, pi / 2, 3 * pi / 2},
        {"straight up, west up", {1, 0, 0}, {0, -1, 0}, -pi / 2, pi / 2},
        {"level north", {0, 0, 1}, {1, 0, 0}, 0, 2 * pi},
        {"level east", {0, 1, 0}, {1, 0, 0}, 0, 3 * pi / 2},
        {"level west", {0, -1, 0}, {1, 0, 0}, 0, pi / 2},
        {"level south", {0, 0, -1}, {1, 0, 0}, 0, pi},
        {"45 degrees down to the south", {-std::sqrt(0.5), 0, -std::sqrt(0.5)}, {1, 0, 0}, pi / 4, pi},
        {"30 degrees up to the east", {0.5, std::sqrt(0.75), 0}, {1, 0, 0}, -pi / 6, 3 * pi / 2},
    };
    for (const ViewCase &c : cases)
    {
        // Starting values that no row expects, so a result left unwritten makes the checks fail.
        angle_2<double> tilt{-9}, heading{-9};
        calc_heading_tilt(latlon(0, 0), c.direction, c.up, tilt, heading);
        // Near the vertical an inverse sine is very steep: a rounding error of 1e-16 in its
        // argument becomes about 1e-8 in the angle. The tilt therefore gets a looser tolerance
        // than the heading.
        EXPECT_NEAR(tilt.value, c.tilt, 1e-7) << c.name;
        EXPECT_NEAR(heading.value, c.heading, 1e-12) << c.name;
    }
}

TEST(EarthFrame, HeadingAndTiltAwayFromTheOrigin)
{
    // At 35 N 139 E the local north, east and down directions, built from the position's own
    // unit vectors, give headings 2 pi, 3 pi/2 and the vertical.
    const double lat = 35 * pi / 180, lon = 139 * pi / 180;
    // North and east are the directions in which the position's unit vector moves as latitude and
    // longitude grow. East has no z part because a parallel stays at one height above the
    // equator's plane.
    const vector_3<double> north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    const vector_3<double> east{-std::sin(lon), std::cos(lon), 0};
    vector_3<double> up;
    bl2g(latlon(lat, lon), up);
    const vector_3<double> down{-up.x, -up.y, -up.z};
    angle_2<double> tilt, heading;
    calc_heading_tilt(latlon(lat, lon), north, up, tilt, heading);
    EXPECT_NEAR(tilt.value, 0, 1e-15);
    // The remainder accepts 0 as well as 2 pi for north, but a heading slightly below 2 pi would
    // still fail.
    EXPECT_NEAR(std::fmod(heading.value, 2 * pi), 0, 1e-15);
    calc_heading_tilt(latlon(lat, lon), east, up, tilt, heading);
    EXPECT_NEAR(heading.value, 3 * pi / 2, 1e-15);
    // The up argument is east here. Looking straight down leaves no horizontal direction of its
    // own, so the heading has to come from up.
    calc_heading_tilt(latlon(lat, lon), down, east, tilt, heading);
    EXPECT_NEAR(tilt.value, pi / 2, 1e-7);
    EXPECT_NEAR(heading.value, 3 * pi / 2, 1e-12) << "a vertical view takes the heading of its up direction";
}

TEST(EarthFrame, MatrixProductAndDirectionTransform)
{
    detail::matrix4 a{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    // Sixteen values row by row. As the right-hand factor, b swaps the first two columns of a and
    // doubles the third, so the row 1 2 3 4 becomes 2 1 6 4. Multiplying in the other order would
    // mix rows instead and fail.
    detail::matrix4 b{{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
    detail::matrix4 p;
    a.multiply(p, b);
    const double expected[16] = {2, 1, 6, 4, 6, 5, 14, 8, 10, 9, 22, 12, 14, 13, 30, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.m[i], expected[i]) << i;
    // Squaring in place uses the old values throughout.
    detail::matrix4 s = a;
    // The first element becomes 1*1 + 2*5 + 3*9 + 4*13 = 90. Writing it back before the rest of
    // the row is computed would spoil the other products that need the old 1.
    s.multiply_in_place(s);
    detail::matrix4 square;
    a.multiply(square, a);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.m[i], square.m[i]) << i;

    // A direction is scaled by 1/w and never translated.
    detail::matrix4 t{{1, 0, 0, 100, 0, 1, 0, 100, 0, 0, 1, 100, 0, 0, 0, 2}};
    // The 100s in the last column are the translation and must not show up. With w = 2, the
    // direction (2, 4, 6) becomes (1, 2, 3).
    vector_3<double> v;
    t.transform_vector(v, vector_3<double>{2, 4, 6});
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 2.0);
    EXPECT_EQ(v.z, 3.0);
    t.m[15] = 0;
    t.transform_vector(v, vector_3<double>{2, 4, 6});
    // With w = 0 all three components must be NaN. Plain division would give infinities here, so
    // the case has to be handled on its own.
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

} // namespace
} // namespace ORVA
