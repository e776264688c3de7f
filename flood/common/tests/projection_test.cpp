// The plane systems of a calculation against the ellipsoid's own arcs and the UTM zone rule.
#include <pvx/projection.h>

#include <orva/geometry/ellipsoid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double kDeg = std::numbers::pi / 180;
const ORVA::latlon kOrigin36(0.6283185307179586, 0);

// GRS80 from its defining constants, independent of the kernel's ellipsoid.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257222101;
constexpr double kE2 = kF * (2 - kF);

// The meridian arc between two latitudes by Simpson's rule over the meridian radius of curvature.
double meridian_arc(double from, double to)
{
    const auto m = [](double lat) {
        const double w = std::sqrt(1 - kE2 * std::sin(lat) * std::sin(lat));
        return kA * (1 - kE2) / (w * w * w);
    };
    const int n = 64;
    const double h = (to - from) / n;
    double sum = m(from) + m(to);
    for (int k = 1; k < n; ++k)
        sum += m(from + k * h) * (k % 2 ? 4 : 2);
    return sum * h / 3;
}

// The arc along the parallel of the latitude over a longitude difference.
double parallel_arc(double lat, double dlon)
{
    const double n = kA / std::sqrt(1 - kE2 * std::sin(lat) * std::sin(lat));
    return n * std::cos(lat) * dlon;
}
} // namespace

TEST(PvxProjection, LatLonPlaneIsMeasuredAtItsOrigin)
{
    const Projection::CLatLon plane(kOrigin36);
    const ORVA::CSpheroid &grs80 = ORVA::CSpheroid::GRS80();
    const double d1 = grs80.GeodeticDistance(
        kOrigin36, ORVA::latlon(kOrigin36.latitude + Projection::CLatLon::kLatitudeStep, 0));
    const double d2 =
        grs80.GeodeticDistance(kOrigin36, ORVA::latlon(kOrigin36.latitude, Projection::CLatLon::kLongitudeStep));

    // 30" of latitude and 45" of longitude at 36 degrees north.
    EXPECT_NEAR(d1, meridian_arc(kOrigin36.latitude, kOrigin36.latitude + 30.0 / 3600 * kDeg), 0.01);
    EXPECT_NEAR(d2, parallel_arc(kOrigin36.latitude, 45.0 / 3600 * kDeg), 0.01);
    EXPECT_NEAR(d1, 924.66, 0.01);
    EXPECT_NEAR(d2, 1127.05, 0.01);

    const ORVA::latlon north(kOrigin36.latitude + 0.0001454441043328608, 0);
    const Projection::PlanePoint p = plane.ToPlane(north);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, d1, 1e-9);
    const ORVA::latlon back = plane.ToLatLon(p);
    EXPECT_NEAR(back.latitude, north.latitude, 1e-12);
    EXPECT_NEAR(back.longitude, north.longitude, 1e-12);
    EXPECT_EQ(plane.Kind(), 1);
    EXPECT_TRUE(plane.IsValid());
    EXPECT_EQ(plane.Origin(), kOrigin36);

    const Projection::PlanePoint full = plane.CellSize(1000, 1000);
    EXPECT_NEAR(full.x, d2, 1e-9);
    EXPECT_NEAR(full.y, d1, 1e-9);
    const Projection::PlanePoint half = plane.CellSize(500, 500);
    EXPECT_NEAR(half.x, d2 / 2, 1e-9);
    EXPECT_NEAR(half.y, d1 / 2, 1e-9);

    // A copy carries the scales with it.
    const Projection::CLatLon copy = plane;
    EXPECT_EQ(copy.ToPlane(north).y, p.y);
}

TEST(PvxProjection, UtmTakesTheZoneOfThePosition)
{
    const Projection::CUtm tokyo(ORVA::latlon(35.7 * kDeg, 139.7 * kDeg));
    EXPECT_NEAR(tokyo.Origin().latitude, 0, 1e-15);
    EXPECT_NEAR(tokyo.Origin().longitude, 141 * kDeg, 1e-15);
    EXPECT_EQ(tokyo.Kind(), 0);
    EXPECT_TRUE(tokyo.IsValid());

    const Projection::CUtm at_origin(ORVA::latlon(0, 141 * kDeg));
    EXPECT_EQ(at_origin.Origin().longitude, tokyo.Origin().longitude);

    // The zone's central meridian at the equator: false easting, no northing.
    const Projection::PlanePoint centre = tokyo.ToPlane(ORVA::latlon(0, 141 * kDeg));
    EXPECT_NEAR(centre.x, 500000, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);

    const Projection::PlanePoint size = tokyo.CellSize(12.5, 1000);
    EXPECT_EQ(size.x, 12.5);
    EXPECT_EQ(size.y, 1000);

    EXPECT_FALSE(Projection::CUtm().IsValid());
}

TEST(PvxProjection, AppendSegmentAddsTheStartOnlyWhenAsked)
{
    const Projection::CLatLon plane(kOrigin36);
    ORVA::latlon_line_t list;
    plane.AppendSegment(list, {0, 0}, {1000, 2000}, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(plane.ToPlane(list[0]).x, 1000, 1e-9);
    plane.AppendSegment(list, {0, 0}, {1000, 2000}, true);
    EXPECT_EQ(list.size(), 3u);

    // Through an interface pointer the UTM line is the zone's densified line.
    const Projection::CUtm utm(ORVA::latlon(35 * kDeg, 141 * kDeg));
    const Projection::IProjection &projection = utm;
    ORVA::latlon_line_t utm_list;
    projection.AppendSegment(utm_list, {500000, 3000000}, {500000, 3100000}, true);
    ASSERT_GE(utm_list.size(), 2u);
    EXPECT_NEAR(utm.ToPlane(utm_list.back()).y, 3100000, 1e-3);
}
