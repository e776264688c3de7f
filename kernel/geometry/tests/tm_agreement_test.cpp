// The fast conversions against the formulas as they were before (tm_reference.h), on a million
// points over the 19 Japan plane zones and the UTM band of zones 51 to 56 from 80 S to 84 N, both
// hemispheres. A difference may reach 1 nm on the ground, or the resolution of the doubles where
// that is coarser:
// - forward, one unit in the last place of the coordinate (northings above 8,388,608 m have units
//   of 1.9 nm);
// - inverse longitude, two units in the last place (longitudes above 2 rad have units of 2.8 nm at
//   the equator);
// - inverse latitude, four units in the last place of the meridian arc at that latitude, taken
//   along the meridian: the footpoint latitude solves S (phi) = S0 + y, where the arc is a double
//   of up to 1e7 m, so either computation finds the root only to a few nanometres.
#include "tm_reference.h"

#include <orva/geometry/transverse_mercator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace ORVA;

namespace
{
constexpr double kDegree = 0.017453292519943295;
constexpr double kNanometre = 1e-9;

double ulp(double value)
{
    return std::nextafter(std::fabs(value), INFINITY) - std::fabs(value);
}

struct worst
{
    double forward = 0;
    double inverse = 0;
};

// Compares every point of the zone both ways; counts the differences beyond the allowance.
int compare_zone(const CTransverseMercator &tm, std::mt19937_64 &random, int points, double lat_low,
                 double lat_high, double lon_half_width, worst &w)
{
    const CSpheroid &sp = tm.Spheroid();
    std::uniform_real_distribution<double> lat(lat_low, lat_high);
    std::uniform_real_distribution<double> lon(-lon_half_width, lon_half_width);
    int failures = 0;
    for (int i = 0; i < points; ++i)
    {
        const latlon p(lat(random), tm.Origin().longitude + lon(random));
        const point_2<double> want = tm_reference::forward(sp, tm.Origin(), tm.ScaleFactor(), tm.Offset(), p);
        const point_2<double> got = tm.bl2xy(p);
        const double dx = std::fabs(got.x - want.x), dy = std::fabs(got.y - want.y);
        w.forward = std::max({w.forward, dx, dy});
        // The false northing (10,000 km south of the equator) is added to every y, so y may be a
        // unit in the last place of that sum off (1.86 nm), whichever compiler ordered the rest.
        const double y_allowed = std::max({kNanometre, ulp(want.y), ulp(tm.Offset().y)});
        if (dx > std::max(kNanometre, ulp(want.x)) || dy > y_allowed)
            ++failures;

        const latlon back_want = tm_reference::inverse(sp, tm.Origin(), tm.ScaleFactor(), tm.Offset(), want);
        const latlon back = tm.xy2bl(want);
        // One nanometre as an angle along the meridian and along the parallel.
        const double meridian_radius = sp.calc_M(back_want.latitude);
        const double lat_nm = kNanometre / meridian_radius;
        const double lat_allowed =
            std::max(kNanometre, 4.0 * ulp(sp.calc_S(back_want.latitude))) / meridian_radius;
        const double lon_nm = kNanometre / (sp.calc_N(back_want.latitude) * std::cos(back_want.latitude));
        const double dlat = std::fabs(back.latitude - back_want.latitude);
        const double dlon = std::fabs(back.longitude - back_want.longitude);
        w.inverse = std::max({w.inverse, dlat / lat_nm, dlon / lon_nm});
        if (dlat > lat_allowed || dlon > std::max(lon_nm, 2.0 * ulp(back_want.longitude)))
            ++failures;
    }
    return failures;
}
} // namespace

TEST(TransverseMercatorAgreement, AMillionPointsAgreeWithTheEarlierFormulas)
{
    std::mt19937_64 random(20261217);
    worst w;
    int failures = 0;
    // The plane zones: within 1.5 degrees of each origin.
    for (unsigned z = 1; z <= 19; ++z)
    {
        const CTmJGD tm(z);
        const double o = tm.Origin().latitude;
        failures += compare_zone(tm, random, 25000, o - 1.5 * kDegree, o + 1.5 * kDegree, 1.5 * kDegree, w);
    }
    // The UTM band, north and south, over the whole zone width.
    for (unsigned z = 51; z <= 56; ++z)
    {
        failures += compare_zone(CTmUTM(z, false), random, 42000, 0.0, 84 * kDegree, 3 * kDegree, w);
        failures += compare_zone(CTmUTM(z, true), random, 42000, -80 * kDegree, 0.0, 3 * kDegree, w);
    }
    EXPECT_EQ(failures, 0);
    // In nanometres: the largest plane difference, and the largest angle difference on the ground.
    RecordProperty("forward_nm", std::to_string(w.forward / kNanometre));
    RecordProperty("inverse_nm", std::to_string(w.inverse));
    std::printf("largest difference: forward %.3g nm, inverse %.3g nm on the ground\n",
                w.forward / kNanometre, w.inverse);
}

TEST(TransverseMercatorAgreement, TheZoneFunctionsAndLineFormsGiveTheSinglePointResults)
{
    const CTmJGD tm(9);
    latlon_line_t line;
    for (int i = 0; i < 50; ++i)
        line.push_back(latlon((35.0 + 0.02 * i) * kDegree, (139.0 + 0.03 * i) * kDegree));
    std::vector<point_2<double>> xy, xy_zone;
    tm.bl2xy(line, xy);
    ASSERT_TRUE(JGD::bl2xy(9, line, xy_zone));
    latlon_line_t back, back_zone;
    tm.xy2bl(xy, back);
    ASSERT_TRUE(JGD::xy2bl(9, xy, back_zone));
    for (size_t i = 0; i < line.size(); ++i)
    {
        const point_2<double> one = tm.bl2xy(line[i]);
        EXPECT_EQ(xy[i].x, one.x);
        EXPECT_EQ(xy[i].y, one.y);
        EXPECT_EQ(xy_zone[i].x, one.x);
        EXPECT_EQ(xy_zone[i].y, one.y);
        EXPECT_EQ(back[i].latitude, tm.xy2bl(xy[i]).latitude);
        EXPECT_EQ(back_zone[i].longitude, tm.xy2bl(xy[i]).longitude);
    }
    // A projection whose origin was moved keeps its origin's arc up to date.
    CTmJGD moved(1);
    moved.SetOrigin(tm.Origin());
    EXPECT_EQ(moved.bl2xy(line[3]).y, tm.bl2xy(line[3]).y);
}
