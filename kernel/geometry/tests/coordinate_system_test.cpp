// Coordinate systems and their converters against the published zone origins and plane
// coordinates of the Japan plane rectangular system and UTM.
#include "geometry_fixtures.h"
#include "orva/geometry/cs_converter.h"

#include <orva/kernel_strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ORVA
{
namespace
{

using geometry_test::deg;
// One second of arc in radians. Dividing a difference in radians by it gives seconds.
constexpr double arcsec = deg / 3600.0;

// Supplies just the texts the name test needs. The {0} in a projected system's text is where the
// zone number goes; other ids give an empty string.
CStringW test_text(unsigned id)
{
    switch (id)
    {
    case kstr_coordinateSystemUndefined:
        return L"undefined";
    case kstr_coordinateSystemGeogGrs:
        return L"geographic GRS80";
    case kstr_coordinateSystemProjJprJgd:
        return L"JGD2000 zone {0}";
    case kstr_coordinateSystemProjUtmS:
        return L"UTM {0} south";
    default:
        return CStringW();
    }
}
bool test_loaded() { return true; }

// Validity and kind are separate questions. A projected type with a zone out of range is not valid
// but still counts as projected.
TEST(CoordinateSystem, ValidityComparisonAndKinds)
{
    struct
    {
        // The rows probe the zone limits: the Japanese system ends at 19 and UTM runs from 1 to
        // 60, while a geographic system accepts 99 because its zone is not looked at. The value 6
        // in the last row belongs to no kind.
        CoordinateSystem cs;
        bool valid, geog, proj;
    } const cases[] = {
        {CoordinateSystem(), false, false, false},
        {CoordinateSystem(CoordinateSystemGeogGrs, 0), true, true, false},
        {CoordinateSystem(CoordinateSystemGeogBsl, 99), true, true, false},
        {CoordinateSystem(CoordinateSystemProjJprJgd, 19), true, false, true},
        {CoordinateSystem(CoordinateSystemProjJprJgd, 20), false, false, true},
        {CoordinateSystem(CoordinateSystemProjJprTky, 0), false, false, true},
        {CoordinateSystem(CoordinateSystemProjUtmN, 0), false, false, true},
        {CoordinateSystem(CoordinateSystemProjUtmN, 1), true, false, true},
        {CoordinateSystem(CoordinateSystemProjUtmS, 60), true, false, true},
        {CoordinateSystem(CoordinateSystemProjUtmS, 61), false, false, true},
        {CoordinateSystem(static_cast<CoordinateSystemType>(6), 1), false, false, false},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(static_cast<bool>(c.cs), c.valid) << c.cs.type << "," << c.cs.zone;
        EXPECT_EQ(c.cs.is_geog(), c.geog) << c.cs.type;
        EXPECT_EQ(c.cs.is_proj(), c.proj) << c.cs.type;
    }
    // Equality ignores the zone where it has no meaning, for geographic and undefined systems.
    // Projected systems must agree in both type and zone.
    EXPECT_EQ(CoordinateSystem(CoordinateSystemGeogGrs, 7), CoordinateSystem(CoordinateSystemGeogGrs, 3));
    EXPECT_NE(CoordinateSystem(CoordinateSystemProjJprJgd, 7), CoordinateSystem(CoordinateSystemProjJprJgd, 3));
    EXPECT_NE(CoordinateSystem(CoordinateSystemProjJprJgd, 7), CoordinateSystem(CoordinateSystemProjJprTky, 7));
    EXPECT_EQ(CoordinateSystem(), CoordinateSystem(CoordinateSystemUndefined, 5));
}

TEST(CoordinateSystem, NamesComeFromTheKernelTexts)
{
    // Static, so the attached pointer stays valid for as long as the source can be in use.
    static const kernel_string_source source{test_text, test_loaded};
    // The attached source is shared by the whole process, so the previous one is kept and put back
    // at the end. The checks in between are EXPECT, not ASSERT, because an early return would skip
    // that.
    const kernel_string_source *previous = attach_kernel_strings(&source);
    EXPECT_EQ(std::wstring(CoordinateSystem().name()), L"undefined");
    // Zone 20 is out of range, so the name falls back to the undefined text rather than showing a
    // bad zone number.
    EXPECT_EQ(std::wstring(CoordinateSystem(CoordinateSystemProjJprJgd, 20).name()), L"undefined");
    EXPECT_EQ(std::wstring(CoordinateSystem(CoordinateSystemGeogGrs, 4).name()), L"geographic GRS80");
    EXPECT_EQ(std::wstring(CoordinateSystem(CoordinateSystemProjJprJgd, 9).name()), L"JGD2000 zone 9");
    EXPECT_EQ(std::wstring(CoordinateSystem(CoordinateSystemProjUtmS, 54).name()), L"UTM 54 south");
    attach_kernel_strings(previous);
}

// The degrees flag concerns the geographic side of the system being converted. The GRS side stays
// in radians, both as the result of CCSToGRSConverter and as the input of CCSFromGRSConverter.
TEST(CCSConverter, GeographicKinds)
{
    const latlon p(35.0 * deg, 139.0 * deg);
    // GRS80 without degrees is the identity both ways.
    const CCSToGRSConverter to_plain(CoordinateSystem(CoordinateSystemGeogGrs, 0), false);
    EXPECT_TRUE(to_plain.is_identity());
    EXPECT_EQ(to_plain(p), p);
    EXPECT_TRUE(CCSFromGRSConverter(CoordinateSystem(CoordinateSystemGeogGrs, 0), false).is_identity());

    const CCSToGRSConverter to_deg(CoordinateSystem(CoordinateSystemGeogGrs, 0), true);
    EXPECT_FALSE(to_deg.is_identity());
    // The factors are pi / 180 here and 180 / pi below. Exact equality requires the converter to
    // do a single multiplication by the same double.
    EXPECT_EQ(to_deg(latlon(35.0, 139.0)), latlon(35.0 * 0.017453292519943295, 139.0 * 0.017453292519943295));
    const CCSFromGRSConverter from_deg(CoordinateSystem(CoordinateSystemGeogGrs, 0), true);
    EXPECT_EQ(from_deg(latlon(1.0, -2.0)), latlon(57.29577951308232, -2.0 * 57.29577951308232));

    // The Tokyo datum is shifted with or without degrees: near 35 N 139 E by about +11.8" in
    // latitude and -11.2" in longitude towards JGD2000.
    const CCSToGRSConverter tokyo(CoordinateSystem(CoordinateSystemGeogBsl, 0), false);
    EXPECT_FALSE(tokyo.is_identity());
    const latlon jgd = tokyo(p);
    EXPECT_NEAR((jgd.latitude - p.latitude) / arcsec, 11.8, 0.1);
    EXPECT_NEAR((jgd.longitude - p.longitude) / arcsec, -11.2, 0.1);
    // The same point given in degrees. The result is again in radians, so it can be compared
    // directly with the one above.
    const latlon jgd_deg = CCSToGRSConverter(CoordinateSystem(CoordinateSystemGeogBsl, 0), true)(latlon(35.0, 139.0));
    EXPECT_NEAR(jgd_deg.latitude, jgd.latitude, 1e-15);
    EXPECT_NEAR(jgd_deg.longitude, jgd.longitude, 1e-15);
    // And back, in degrees, to within 0.001".
    const latlon back = CCSFromGRSConverter(CoordinateSystem(CoordinateSystemGeogBsl, 0), true)(jgd);
    // The values are in degrees here, so the tolerance is a fraction of a degree and not the
    // radian-based arcsec.
    EXPECT_NEAR(back.latitude, 35.0, 0.001 / 3600);
    EXPECT_NEAR(back.longitude, 139.0, 0.001 / 3600);
}

TEST(CCSConverter, PlaneKinds)
{
    // The origin of Japan zone 9 is 36 N 139 50' E.
    const CCSToGRSConverter zone9(CoordinateSystem(CoordinateSystemProjJprJgd, 9), false);
    // The plane point (0, 0) is the zone's origin, so converting it back must give the origin's
    // published position.
    const latlon origin = zone9(point_2<double>{0.0, 0.0});
    EXPECT_NEAR(origin.latitude, 36.0 * deg, 1e-15);
    EXPECT_NEAR(origin.longitude, (139.0 + 50.0 / 60.0) * deg, 1e-15);

    // Latitude and longitude are in degrees, x is the easting and y the northing in metres. Zone
    // 54 has its central meridian at 54 * 6 - 183 = 141 degrees, where x is the false easting of
    // 500000. The southern zones add 10000000 to y, so that it stays positive south of the
    // equator.
    struct
    {
        const char *name;
        CoordinateSystem cs;
        double lat, lon, x, y;
    } const cases[] = {
        {"UTM 54N", CoordinateSystem(CoordinateSystemProjUtmN, 54), 0, 141, 500000.0, 0.0},
        {"UTM 54S", CoordinateSystem(CoordinateSystemProjUtmS, 54), 0, 141, 500000.0, 10000000.0},
        {"UTM 54N", CoordinateSystem(CoordinateSystemProjUtmN, 54), 43.0, 144.0, 744533.0195, 4765182.9327},
        {"UTM 54S", CoordinateSystem(CoordinateSystemProjUtmS, 54), -33.0, 138.0, 219700.0105, 6344714.1457},
        {"JGD 9", CoordinateSystem(CoordinateSystemProjJprJgd, 9), 36.5, 141.0, 104514.6299, 56109.2590},
        {"JGD 1", CoordinateSystem(CoordinateSystemProjJprJgd, 1), 33.3, 129.9, 37250.6616, 33340.2016},
    };
    for (const auto &c : cases)
    {
        // Plane coordinates are metres either way, so the degrees flag must make no difference for
        // a projected system.
        for (bool degrees : {false, true})
        {
            const CCSFromGRSConverter from(c.cs, degrees);
            const point_2<double> xy = from.to_point2d(latlon(c.lat * deg, c.lon * deg));
            EXPECT_NEAR(xy.x, c.x, 1e-3) << c.name << " " << c.lat;
            EXPECT_NEAR(xy.y, c.y, 1e-3) << c.name << " " << c.lat;
            // Inside the latlon the plane point is (northing, easting).
            const latlon raw = from(latlon(c.lat * deg, c.lon * deg));
            // Exact equality, since both calls must deliver the same numbers and differ only in
            // how they are arranged.
            EXPECT_EQ(raw.latitude, xy.y);
            EXPECT_EQ(raw.longitude, xy.x);
            const latlon back = CCSToGRSConverter(c.cs, degrees)(xy);
            // 1e-12 radians is a few micrometres on the ground, far tighter than the millimetre
            // allowed for the plane values.
            EXPECT_NEAR(back.latitude, c.lat * deg, 1e-12) << c.name;
            EXPECT_NEAR(back.longitude, c.lon * deg, 1e-12) << c.name;
        }
    }

    // On the Tokyo datum the plane is Bessel's: the JGD2000 position of a Tokyo-datum point is
    // shifted back (to within 0.001", a few centimetres) before it is projected.
    const latlon p(35.681236 * deg, 139.767125 * deg);
    // The converter expects a JGD2000 position, so the Tokyo-datum point is shifted first. Passing
    // p directly would move the result by hundreds of metres.
    const point_2<double> tky = CCSFromGRSConverter(CoordinateSystem(CoordinateSystemProjJprTky, 9), false)
                                    .to_point2d(CSpheroid::bsl2grs(p));
    // Both values are negative because the point lies west and south of the zone 9 origin at 36 N
    // 139 50' E. The tolerance is wider than in the table since the datum shift and its inverse
    // agree only approximately.
    EXPECT_NEAR(tky.x, -5992.2040, 0.05);
    EXPECT_NEAR(tky.y, -35359.4833, 0.05);
}

TEST(CCSConverter, RefusedSystemsAndReinit)
{
    // A converter built from a system that is not valid returns its input.
    for (const CoordinateSystem &cs : {CoordinateSystem(), CoordinateSystem(CoordinateSystemProjJprJgd, 0),
                                       CoordinateSystem(CoordinateSystemProjUtmN, 61)})
    {
        const CCSToGRSConverter to(cs, true);
        EXPECT_TRUE(to.is_identity());
        // The degrees flag has no effect either: 1.5 comes back as 1.5, not scaled to radians.
        EXPECT_EQ(to(latlon(1.5, -2.5)), latlon(1.5, -2.5));
    }
    CCSFromGRSConverter c(CoordinateSystem(CoordinateSystemProjUtmN, 54), false);
    // Zone 0 is refused. The return value is the only sign of it, because the object goes on
    // converting with its earlier zone.
    EXPECT_FALSE(c.init(CoordinateSystem(CoordinateSystemProjUtmN, 0), false));
    EXPECT_NEAR(c.to_point2d(latlon(0, 141 * deg)).x, 500000.0, 1e-6) << "a refused init keeps the old set-up";
    // An accepted init replaces the projection completely, so the converter can become an identity
    // again.
    EXPECT_TRUE(c.init(CoordinateSystem(CoordinateSystemGeogGrs, 0), false));
    EXPECT_TRUE(c.is_identity());
}

} // namespace
} // namespace ORVA
