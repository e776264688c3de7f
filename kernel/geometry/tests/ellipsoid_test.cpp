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

// Karney's geodesic test set (GeodTest, computed in high precision; WGS84): lat1, lon1, lat2, lon2 in
// degrees and the distance in metres. The near-antipodal pair is GeographicLib's GeodSolve78.
struct published_geodesic
{
    double lat1, lon1, lat2, lon2, metres;
};
constexpr published_geodesic kGeodTest[] = {
    {35.60777, -139.44815, -11.17491, -69.95921, 8935244.5604818305},
    {55.52454, 106.05087, 77.03196, 197.18234, 4105086.1713924406},
    {-21.97856, 142.59065, 41.84138, 98.56635, 8394328.894657671},
    {-66.99028, 112.2363, -12.70631, 285.90344, 11150344.2312080241},
    {-17.42761, 173.34268, -15.84784, 5.93557, 16076603.1631180673},
    {32.84994, 48.28919, -56.28556, 202.29132, 16727068.9438164461},
    {-50.56724, -16.30485, -33.56571, -94.97412, 6455670.5118668696},
    {-68.82867, -74.28391, -50.63005, -8.36685, 3956936.926063544},
    {-87.85331, 85.66836, 66.48646, 16.09921, 17286615.3147144645},
    {0, 0, 0, 1, 111319.49079327357},
    {0, 0, 1, 0, 110574.38855779878},
    {0, 0, 0, 180, 20003931.458625447},
    {0, 179, 0, -179, 222638.98158654713},
    {27.2, 0.0, -27.1, 179.5, 19974354.765767},
};

latlon degrees(double lat, double lon)
{
    return {lat * deg, lon * deg};
}

TEST(Spheroid, GeodesicDistance)
{
    const CSpheroid wgs84(6378137.0, 298.257223563);
    for (const published_geodesic &c : kGeodTest)
    {
        const latlon p1 = degrees(c.lat1, c.lon1), p2 = degrees(c.lat2, c.lon2);
        EXPECT_NEAR(wgs84.GeodeticDistance(p1, p2), c.metres, 1e-3) << c.lat1 << " " << c.lon1;
        EXPECT_NEAR(wgs84.GeodeticDistance(p2, p1), c.metres, 1e-3) << c.lat1 << " " << c.lon1;
    }

    // GRS80: meridian arcs (the arc series, good to a micrometre), the equator (a times the angle),
    // city pairs and the short lines of the Japanese datum's own checks.
    const CSpheroid &g = CSpheroid::GRS80();
    struct Case
    {
        latlon p1, p2;
        double metres;
    };
    const Case cases[] = {
        {degrees(0, 139), degrees(60, 139), g.calc_S(60 * deg)},
        {degrees(0, 0), degrees(90, 0), 10001965.729230},
        {degrees(-90, 0), degrees(90, 0), 2 * 10001965.729230},
        {degrees(35, 139), degrees(36, 139), g.calc_S(36 * deg) - g.calc_S(35 * deg)},
        {degrees(0, 10), degrees(0, 11), 6378137.0 * deg},
        {degrees(51.5074, -0.1278), degrees(35.6762, 139.6503), 9582151.069},    // London - Tokyo
        {degrees(40.7128, -74.0060), degrees(-33.8688, 151.2093), 15988007.485}, // New York - Sydney
        {degrees(35, 139), degrees(36, 140), 143321.578},
        {degrees(35, 139), degrees(40, 141), 582386.616},
    };
    for (const Case &c : cases)
    {
        EXPECT_NEAR(g.GeodeticDistance(c.p1, c.p2), c.metres, 1e-3) << c.metres;
        EXPECT_NEAR(g.GeodeticDistance(c.p2, c.p1), c.metres, 1e-3) << c.metres;
        EXPECT_NEAR(c.p1.distance(c.p2, g), c.metres, 1e-3) << c.metres;
    }
    const latlon p(35 * deg, 139 * deg);
    EXPECT_EQ(g.GeodeticDistance(p, p), 0.0);
    EXPECT_EQ(g.GeodeticDistance(&p, 1), 0.0);
    const latlon path[3] = {{35 * deg, 139 * deg}, {36 * deg, 140 * deg}, {35 * deg, 139 * deg}};
    EXPECT_NEAR(GRS80::geodetic_distance(path, 3), 2 * 143321.578, 2e-3);
    // Bessel's own constants reach the geodesic too.
    EXPECT_NEAR(CSpheroid::Bessel().GeodeticDistance(degrees(0, 0), degrees(90, 0)),
                CSpheroid::Bessel().calc_S(latlon_pi_2), 1e-3);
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

    // A 1 km right triangle: half a square kilometre, whichever way it winds.
    const double n = 6378137.0 / std::sqrt(1 - 0.006694380022900787 * std::pow(std::sin(35 * deg), 2));
    const double m = 6378137.0 * (1 - 0.006694380022900787) /
                     std::pow(1 - 0.006694380022900787 * std::pow(std::sin(35 * deg), 2), 1.5);
    const double dlat = 1000.0 / m, dlon = 1000.0 / (n * std::cos(35 * deg));
    latlon_line_t triangle{{35 * deg, 139 * deg}, {35 * deg, 139 * deg + dlon}, {35 * deg + dlat, 139 * deg}};
    const double area = GRS80::geodetic_area(triangle, nullptr);
    EXPECT_NEAR(area, 0.5e6, 0.5e6 * 1e-4);
    latlon_line_t reversed(triangle.rbegin(), triangle.rend());
    EXPECT_NEAR(GRS80::geodetic_area(reversed, nullptr), area, area * 1e-12);

    imprecise = true;
    EXPECT_EQ(GRS80::geodetic_area(latlon_line_t{{0, 0}, {0.1, 0.1}}, &imprecise), 0.0);
    EXPECT_FALSE(imprecise);
}

latlon_line_t ring_of(std::initializer_list<std::pair<double, double>> degrees_list)
{
    latlon_line_t ring;
    for (const auto &[lat, lon] : degrees_list)
        ring.push_back(degrees(lat, lon));
    return ring;
}

// GeographicLib's planimeter checks (WGS84, areas in square metres to the square metre): rings around
// either pole, one through the pole across 180 degrees, a diamond on the equator and an octant.
TEST(Spheroid, GeodeticAreaOfPublishedRings)
{
    const CSpheroid wgs84(6378137.0, 298.257223563);
    struct Case
    {
        latlon_line_t ring;
        double area;
    };
    const Case cases[] = {
        {ring_of({{89, 0}, {89, 90}, {89, 180}, {89, 270}}), 24952305678.0},
        {ring_of({{-89, 0}, {-89, 90}, {-89, 180}, {-89, 270}}), 24952305678.0},
        {ring_of({{89, 0.1}, {89, 90.1}, {89, -179.9}}), 12476152838.5},
        {ring_of({{0, -1}, {-1, 0}, {0, 1}, {1, 0}}), 24619419146.0},
        {ring_of({{0, 179}, {-1, 180}, {0, -179}, {1, 180}}), 24619419146.0},
        {ring_of({{0, 179}, {-1, -180}, {0, -179}, {1, 180}}), 24619419146.0},
        {ring_of({{90, 0}, {0, 0}, {0, 90}}), 63758202715511.0},
    };
    for (const Case &c : cases)
    {
        bool imprecise = false;
        EXPECT_NEAR(wgs84.GeodeticArea(c.ring, &imprecise), c.area, c.area * 1e-6) << c.area;
        latlon_line_t reversed(c.ring.rbegin(), c.ring.rend());
        EXPECT_NEAR(wgs84.GeodeticArea(reversed, nullptr), c.area, c.area * 1e-6) << c.area;
    }
}

// A square across the 180-degree meridian has the area of the same square anywhere else on its
// parallels, and a small one is not called approximate.
TEST(Spheroid, GeodeticAreaAcrossTheDateLine)
{
    const CSpheroid &g = CSpheroid::GRS80();
    for (double lat : {-60.0, 0.0, 10.0, 45.0, 80.0})
    {
        for (double half : {0.003, 0.5})
        {
            const latlon_line_t across = ring_of({{lat - half, 180 - half},
                                                  {lat - half, -180 + half},
                                                  {lat + half, -180 + half},
                                                  {lat + half, 180 - half}});
            const latlon_line_t at_greenwich =
                ring_of({{lat - half, -half}, {lat - half, half}, {lat + half, half}, {lat + half, -half}});
            bool imprecise = true;
            const double area = g.GeodeticArea(across, &imprecise);
            EXPECT_NEAR(area, g.GeodeticArea(at_greenwich, nullptr), area * 1e-9) << lat << " " << half;
            EXPECT_FALSE(imprecise) << lat << " " << half;
            // Within a part in a thousand of the band between the two parallels over the same
            // longitudes (the edges are geodesics, not parallels).
            const auto q = [&](double phi)
            {
                const double s = std::sin(phi * deg), e = g.e();
                return s / (1 - g.e2() * s * s) + std::log((1 + e * s) / (1 - e * s)) / (2 * e);
            };
            const double band = g.b() * g.b() * (2 * half * deg) / 2 * (q(lat + half) - q(lat - half));
            EXPECT_NEAR(area, band, band * 1e-3) << lat << " " << half;
        }
    }
}

} // namespace
} // namespace ORVA
