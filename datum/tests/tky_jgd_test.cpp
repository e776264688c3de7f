// The three-parameter shift against its published result and an independent geocentric computation,
// and the plane conversions of the zone systems, through the shared library.
#include "grid_fixture.h"

#include <orva/datum/tky_jgd.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace datum_test;
using ORVA::latlon;
using ORVA::point_2;

constexpr double kDegree = ORVA::latlon_pi / 180.0;

// The Tokyo datum's geocentre relative to JGD2000's, in metres.
constexpr double kDx = -146.414;
constexpr double kDy = 507.337;
constexpr double kDz = 680.507;

struct ellipsoid
{
    double a;
    double inverse_flattening;
    double e2() const
    {
        const double f = 1 / inverse_flattening;
        return f * (2 - f);
    }
};
constexpr ellipsoid kBessel{6377397.155, 299.152813};
constexpr ellipsoid kGRS80{6378137.0, 298.257222101};

// The translation worked out here on its own: geodetic to geocentric in closed form, and back by
// iterating the latitude to convergence.
latlon reference_shift(const latlon &p, const ellipsoid &from, const ellipsoid &to, double sign)
{
    const double n = from.a / std::sqrt(1 - from.e2() * std::sin(p.latitude) * std::sin(p.latitude));
    const double x = n * std::cos(p.latitude) * std::cos(p.longitude) + sign * kDx;
    const double y = n * std::cos(p.latitude) * std::sin(p.longitude) + sign * kDy;
    const double z = n * (1 - from.e2()) * std::sin(p.latitude) + sign * kDz;
    const double r = std::hypot(x, y);
    double lat = std::atan2(z, r * (1 - to.e2()));
    for (int i = 0; i < 50; ++i)
    {
        const double nn = to.a / std::sqrt(1 - to.e2() * std::sin(lat) * std::sin(lat));
        lat = std::atan2(z + to.e2() * nn * std::sin(lat), r);
    }
    return latlon(lat, std::atan2(y, x));
}

class TkyJgdTest : public ::testing::Test
{
protected:
    // The synthetic grid, so that positions inside it show that shiftOnly bypasses it.
    static void SetUpTestSuite()
    {
        s_scratch = new scratch;
        const std::filesystem::path file = s_scratch->write("grid.bin", standard_grid().bytes());
        ASSERT_TRUE(ORVA::detail::load_datum_grid(ORVA::pathname(file.wstring().c_str())));
    }
    static void TearDownTestSuite() { delete s_scratch; }

private:
    static scratch *s_scratch;
};
scratch *TkyJgdTest::s_scratch = nullptr;

TEST_F(TkyJgdTest, ShiftGivesThePublishedDisplacementAt35N139E)
{
    const latlon p(35 * kDegree, 139 * kDegree);
    latlon jgd;
    ORVA::tky2jgd(p, jgd, false); // outside the grid
    EXPECT_NEAR(jgd.latitude, 0.6109227475514472, 1e-11);
    EXPECT_NEAR(jgd.longitude, 2.425952818519870, 1e-11);
    EXPECT_NEAR((jgd.latitude - p.latitude) / kArcSecond, 11.862156, 1e-6);
    EXPECT_NEAR((jgd.longitude - p.longitude) / kArcSecond, -11.311923, 1e-6);

    latlon tky;
    ORVA::jgd2tky(p, tky, false);
    EXPECT_NEAR(tky.latitude, 0.6108077206694352, 1e-11);
    EXPECT_NEAR(tky.longitude, 2.426062504779276, 1e-11);
}

TEST_F(TkyJgdTest, ShiftIsTheGeocentricTranslationOnBothEllipsoids)
{
    struct shift_case
    {
        const char *name;
        latlon position;
        bool shift_only;
    };
    const shift_case cases[] = {
        {"inside the grid, shift asked for", grid_position(4284.5, 3184.5), true},
        {"Hokkaido, outside the grid", latlon(43.06 * kDegree, 141.35 * kDegree), false},
        {"Okinawa, outside the grid", latlon(26.21 * kDegree, 127.68 * kDegree), true},
        {"south of the bounds", latlon(10 * kDegree, 130 * kDegree), false},
        {"southern hemisphere", latlon(-33.87 * kDegree, 151.21 * kDegree), false},
    };
    for (const shift_case &c : cases)
    {
        latlon jgd, tky;
        ORVA::tky2jgd(c.position, jgd, c.shift_only);
        ORVA::jgd2tky(c.position, tky, c.shift_only);
        const latlon to_jgd = reference_shift(c.position, kBessel, kGRS80, 1);
        const latlon to_tky = reference_shift(c.position, kGRS80, kBessel, -1);
        EXPECT_NEAR(jgd.latitude, to_jgd.latitude, 1e-11) << c.name;
        EXPECT_NEAR(jgd.longitude, to_jgd.longitude, 1e-11) << c.name;
        EXPECT_NEAR(tky.latitude, to_tky.latitude, 1e-11) << c.name;
        EXPECT_NEAR(tky.longitude, to_tky.longitude, 1e-11) << c.name;
    }
}

// The height the shift reaches on the other ellipsoid (about 35 m) is dropped, so the way back
// starts from another point.
TEST_F(TkyJgdTest, ShiftThereAndBackIsCloseButNotExact)
{
    const latlon start(35 * kDegree, 139 * kDegree);
    latlon jgd, back;
    ORVA::tky2jgd(start, jgd, true);
    ORVA::jgd2tky(jgd, back, true);
    EXPECT_NEAR(back.latitude, start.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, start.longitude, 1e-9);
    EXPECT_NE(back, start);
}

TEST(CTmTkyJgdTest, ZoneOutsideOneToNineteenGivesNoSystemAndNaN)
{
    for (unsigned zone : {0u, 20u})
    {
        const ORVA::CTmTkyJgd tm(zone);
        EXPECT_FALSE(static_cast<bool>(tm)) << zone;
        for (bool shift_only : {false, true})
        {
            point_2<double> out{1, 2};
            tm.tky2jgd(point_2<double>{1000, 2000}, out, shift_only);
            EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y)) << zone;
            out = {1, 2};
            tm.jgd2tky(point_2<double>{1000, 2000}, out, shift_only);
            EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y)) << zone;
        }
    }
    for (unsigned zone : {1u, 9u, 19u})
        EXPECT_TRUE(static_cast<bool>(ORVA::CTmTkyJgd(zone))) << zone;
    EXPECT_TRUE(static_cast<bool>(ORVA::CTmTkyJgd(latlon(35 * kDegree, 135 * kDegree))));
}

// Zone IX has its origin at 36 N 139 deg 50 min E on both datums.
TEST_F(TkyJgdTest, ZoneNinePlanePointsGoThroughBothSystems)
{
    const ORVA::CTmTkyJgd tm(9u);
    const latlon origin(36 * kDegree, (139 + 50.0 / 60) * kDegree);
    EXPECT_NEAR(tm.jgd.Origin().latitude, origin.latitude, 1e-15);
    EXPECT_NEAR(tm.jgd.Origin().longitude, origin.longitude, 1e-15);
    EXPECT_EQ(tm.jgd.Origin(), tm.tky.Origin());

    const ORVA::CTmTKY tky_zone(9u);
    const ORVA::CTmJGD jgd_zone(9u);
    // One point inside the synthetic grid, one outside it.
    point_2<double> inside;
    tky_zone.bl2xy(grid_position(4284.4, 3184.3), inside, nullptr);
    for (const point_2<double> &xy : {inside, point_2<double>{-12000.5, 30500.25}})
    {
        for (bool shift_only : {false, true})
        {
            latlon position, converted;
            point_2<double> expected, out;

            tky_zone.xy2bl(xy, position, nullptr);
            ORVA::tky2jgd(position, converted, shift_only);
            jgd_zone.bl2xy(converted, expected, nullptr);
            tm.tky2jgd(xy, out, shift_only);
            EXPECT_EQ(out.x, expected.x);
            EXPECT_EQ(out.y, expected.y);

            jgd_zone.xy2bl(xy, position, nullptr);
            ORVA::jgd2tky(position, converted, shift_only);
            tky_zone.bl2xy(converted, expected, nullptr);
            tm.jgd2tky(xy, out, shift_only);
            EXPECT_EQ(out.x, expected.x);
            EXPECT_EQ(out.y, expected.y);
        }
    }
}

TEST(CTmTkyJgdTest, CopiesKeepBothSystems)
{
    const ORVA::CTmTkyJgd source(latlon(33 * kDegree, 131 * kDegree));
    const auto same = [&](const ORVA::CTmTkyJgd &tm) {
        return tm.jgd == source.jgd && tm.tky == source.tky && tm.jgd.Spheroid() == ORVA::CSpheroid::GRS80() &&
               tm.tky.Spheroid() == ORVA::CSpheroid::Bessel();
    };
    const ORVA::CTmTkyJgd copied(source);
    EXPECT_TRUE(same(copied));
    ORVA::CTmTkyJgd assigned(0u);
    assigned = source;
    EXPECT_TRUE(same(assigned));
    ORVA::CTmTkyJgd moved_from(source);
    const ORVA::CTmTkyJgd moved(std::move(moved_from));
    EXPECT_TRUE(same(moved));
    ORVA::CTmTkyJgd move_assigned(20u);
    ORVA::CTmTkyJgd other(source);
    move_assigned = std::move(other);
    EXPECT_TRUE(same(move_assigned));
    EXPECT_TRUE(same(other)); // a move copies, the source keeps its systems
}
} // namespace
