// Ellipsoid constants, meridian arc, geodesic distance, earth-centred conversion, datum shift and
// the geodetic ring area, against published and independently computed values.
#include "geometry_fixtures.h"
#include "orva/geometry/ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{

using geometry_test::deg;
constexpr double arcsec = deg / 3600.0;

// |a - b| of at most one unit in the last place of b.
void expect_ulp(double a, double b, const char *what)
{
    EXPECT_LE(std::fabs(a - b), std::fabs(std::nextafter(b, 2 * b) - b)) << what << ": " << a << " vs " << b;
}

TEST(Spheroid, ConstantsOfGrs80AndBessel)
{
    const CSpheroid &g = CSpheroid::GRS80();
    expect_ulp(g.b(), 6356752.314140356, "GRS80 b");
    expect_ulp(g.c(), 6399593.625864023, "GRS80 c");
    expect_ulp(g.e2(), 0.006694380022900787, "GRS80 e2");
    expect_ulp(g.ep2(), 0.006739496775478957, "GRS80 e'2");
    expect_ulp(g.arc_coefficient(0), 6367449.145771046, "GRS80 A");
    expect_ulp(g.arc_coefficient(1), -16038.508741593581, "GRS80 B");
    const CSpheroid &b = CSpheroid::Bessel();
    expect_ulp(b.b(), 6356078.962832441, "Bessel b");
    expect_ulp(b.e2(), 0.006674372227347433, "Bessel e2");
    expect_ulp(b.ep2(), 0.006719218794659983, "Bessel e'2");
    expect_ulp(b.arc_coefficient(0), 6366742.520241163, "Bessel A");

    EXPECT_EQ(g.calc_S(0), 0.0);
    EXPECT_NEAR(g.calc_S(latlon_pi_2), 10001965.729230, 1e-6) << "the quarter meridian";
    // Radii at 45 degrees, from their closed forms on the published constants.
    const double w2 = 1 - 0.006694380022900787 * 0.5;
    EXPECT_NEAR(g.calc_N(45 * deg), 6378137.0 / std::sqrt(w2), 1e-6);
    EXPECT_NEAR(g.calc_M(45 * deg), 6378137.0 * (1 - 0.006694380022900787) / (w2 * std::sqrt(w2)), 1e-6);

    EXPECT_TRUE(static_cast<bool>(g));
    EXPECT_FALSE(static_cast<bool>(CSpheroid()));
    EXPECT_TRUE(CSpheroid() == CSpheroid());
    EXPECT_TRUE(CSpheroid(6378137.0, 298.257222101) == g);
    EXPECT_TRUE(g != b);
}

TEST(Spheroid, RobbinsDistance)
{
    const CSpheroid &g = CSpheroid::GRS80();
    struct Case
    {
        latlon p1, p2;
        double metres;
    };
    const Case cases[] = {
        {{35 * deg, 139 * deg}, {36 * deg, 140 * deg}, 143321.578},
        {{35 * deg, 139 * deg}, {40 * deg, 141 * deg}, 582386.616},
        {{0, 10 * deg}, {0, 11 * deg}, 6378137.0 * deg}, // equatorial arc a * dlon = 111319.491 m
    };
    for (const Case &c : cases)
    {
        EXPECT_NEAR(g.GeodeticDistance(c.p1, c.p2), c.metres, 1e-3);
        EXPECT_NEAR(g.GeodeticDistance(c.p2, c.p1), c.metres, 1e-3);
        EXPECT_NEAR(c.p1.distance(c.p2, g), c.metres, 1e-3);
    }
    const latlon p(35 * deg, 139 * deg);
    EXPECT_EQ(g.GeodeticDistance(p, p), 0.0);
    EXPECT_EQ(g.GeodeticDistance(&p, 1), 0.0);
    const latlon path[3] = {{35 * deg, 139 * deg}, {36 * deg, 140 * deg}, {35 * deg, 139 * deg}};
    EXPECT_NEAR(GRS80::geodetic_distance(path, 3), 2 * 143321.578, 2e-3);
    // Along one meridian, either way: the meridian arc difference.
    const double arc = g.calc_S(36 * deg) - g.calc_S(35 * deg);
    EXPECT_NEAR(g.GeodeticDistance({35 * deg, 139 * deg}, {36 * deg, 139 * deg}), arc, 1e-3);
    EXPECT_NEAR(g.GeodeticDistance({36 * deg, 139 * deg}, {35 * deg, 139 * deg}), arc, 1e-3);
    EXPECT_NEAR(g.CalcAzimuthSimple({0, 0}, {0, 1 * deg}), latlon_pi_2, 1e-12);
    EXPECT_NEAR(g.CalcAzimuthSimple({0, 0}, {1 * deg, 0}), 0.0, 1e-12);
}

TEST(Spheroid, EarthCentredRoundTrip)
{
    const CSpheroid &g = CSpheroid::GRS80();
    const latlonalt p(35.681236 * deg, 139.767125 * deg, 1234.5);
    point_3<double> xyz;
    g.bla2xyz(p, xyz);
    latlonalt back;
    g.xyz2bla(xyz, back);
    EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-12);
    EXPECT_NEAR(back.altitude, p.altitude, 1e-3);

    // 100 m above the pole, and 1 mm off the axis: the height comes from Z there.
    for (double off_axis : {0.0, 1e-3})
    {
        g.xyz2bla({off_axis, 0, g.b() + 100}, back);
        EXPECT_NEAR(back.latitude, latlon_pi_2, 1e-9);
        EXPECT_NEAR(back.altitude, 100.0, 1e-3) << off_axis;
    }
    // On the equator the closed form is X = a + h.
    g.bla2xyz(latlonalt(0, 0, 10), xyz);
    EXPECT_DOUBLE_EQ(xyz.x, 6378147.0);
    BESSEL::xyz2bla(point_3<double>{6377397.155, 0, 0}, back);
    EXPECT_NEAR(back.altitude, 0.0, 1e-6);
}

TEST(Spheroid, TokyoShift)
{
    const latlon tokyo(35 * deg, 139 * deg);
    const latlon jgd = CSpheroid::bsl2grs(tokyo);
    EXPECT_NEAR((jgd.latitude - tokyo.latitude) / arcsec, 11.829, 0.0005);
    EXPECT_NEAR((jgd.longitude - tokyo.longitude) / arcsec, -11.212, 0.0005);
    const latlon back = CSpheroid::grs2bsl(jgd);
    EXPECT_NE(back, tokyo);
    // The two published forms disagree by 0.00015 arc seconds here (1.50004e-4 in longitude).
    EXPECT_LT(std::fabs(back.latitude - tokyo.latitude) / arcsec, 0.000151);
    EXPECT_LT(std::fabs(back.longitude - tokyo.longitude) / arcsec, 0.000151);
}

// A thin ring at 35 N reaching `east_km` either side of the centre of its bounds.
latlon_line_t ring_reaching(double east_km)
{
    const double n = 6378137.0 / std::sqrt(1 - 0.006694380022900787 * std::pow(std::sin(35 * deg), 2));
    const double dlon = east_km * 1000.0 / (n * std::cos(35 * deg));
    return latlon_line_t{{34.99 * deg, 139 * deg - dlon},
                         {34.99 * deg, 139 * deg + dlon},
                         {35.01 * deg, 139 * deg + dlon},
                         {35.01 * deg, 139 * deg - dlon}};
}

TEST(Spheroid, GeodeticArea)
{
    bool imprecise = true;
    CSpheroid::GRS80().GeodeticArea(ring_reaching(215), &imprecise);
    EXPECT_FALSE(imprecise);
    GRS80::geodetic_area(ring_reaching(221), &imprecise);
    EXPECT_TRUE(imprecise);

    // A 1 km right triangle near the centre: half a square kilometre, 0.08% low at k0 0.9996.
    const double n = 6378137.0 / std::sqrt(1 - 0.006694380022900787 * std::pow(std::sin(35 * deg), 2));
    const double m = 6378137.0 * (1 - 0.006694380022900787) /
                     std::pow(1 - 0.006694380022900787 * std::pow(std::sin(35 * deg), 2), 1.5);
    const double dlat = 1000.0 / m, dlon = 1000.0 / (n * std::cos(35 * deg));
    latlon_line_t triangle{{35 * deg, 139 * deg}, {35 * deg, 139 * deg + dlon}, {35 * deg + dlat, 139 * deg}};
    const double area = GRS80::geodetic_area(triangle, nullptr);
    EXPECT_NEAR(area, 0.5e6 * 0.9996 * 0.9996, 50.0);
    latlon_line_t reversed(triangle.rbegin(), triangle.rend());
    EXPECT_DOUBLE_EQ(GRS80::geodetic_area(reversed, nullptr), area);

    imprecise = true;
    EXPECT_EQ(GRS80::geodetic_area(latlon_line_t{{0, 0}, {0.1, 0.1}}, &imprecise), 0.0);
    EXPECT_FALSE(imprecise);
}

} // namespace
} // namespace ORVA
