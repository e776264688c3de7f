// Transverse Mercator against published plane coordinates of the Japan zones and UTM, and its zone
// systems, rectangle check and densifying.
#include "geometry_fixtures.h"
#include "orva/geometry/transverse_mercator.h"

#include "tm_series.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace ORVA
{
namespace
{

using geometry_test::deg;

// Checks the projection classes and the zone functions from several sides: fixed coordinates pin
// down the forward direction, round trips tie the inverse to it, and exact comparisons cover zone
// origins and the row form. The later tests deal with zone choice, densifying, rectangle limits
// and the lifetime of an ellipsoid. Positions are mostly written in degrees and pass through at,
// since the library takes radians. Each test builds its own projections, so they can run in any
// order.
latlon at(double lat_deg, double lon_deg) { return latlon(lat_deg * deg, lon_deg * deg); }

// One row of the forward table: lat and lon in degrees, x (easting) and y (northing) in metres.
// The system text only labels failures.
struct ForwardCase
{
    const char *system;
    // Held by value as the base class, so one table can mix the zone classes. CTmGeneric could not
    // be stored this way; GenericOwnsItsEllipsoid asserts that the conversion does not compile.
    CTransverseMercator tm;
    double lat, lon, x, y;
};

TEST(TransverseMercator, ForwardMatchesPublishedCoordinates)
{
    // The first JGD 9 row and the TKY 9 row share one position but differ by 0.72 m in x and 3.75
    // m in y, so using the wrong ellipsoid fails the 1 mm tolerance by a wide margin.
    const ForwardCase cases[] = {
        {"JGD 9", CTmJGD(9), 35.681236, 139.767125, -5992.9196, -35363.2377},
        {"JGD 9", CTmJGD(9), 36.5, 141.0, 104514.6299, 56109.2590},
        {"JGD 9", CTmJGD(9), 34.0, 142.0, 200165.0363, -219742.0764},
        {"TKY 9", CTmTKY(9), 35.681236, 139.767125, -5992.2040, -35359.4833},
        {"JGD 1", CTmJGD(1), 33.3, 129.9, 37250.6616, 33340.2016},
        {"JGD 11", CTmJGD(11), 44.3, 140.65, 31917.1942, 33409.0304},
        {"UTM 54N", CTmUTM(54, false), 0, 141, 500000.0000, 0.0000},
        {"UTM 54N", CTmUTM(54, false), 35.681236, 139.767125, 388435.6871, 3949293.9780},
        {"UTM 54N", CTmUTM(54, false), 43.0, 144.0, 744533.0195, 4765182.9327},
        {"UTM 54S", CTmUTM(54, true), -33.0, 138.0, 219700.0105, 6344714.1457},
    };
    for (const ForwardCase &c : cases)
    {
        const point_2<double> xy = c.tm.bl2xy(at(c.lat, c.lon));
        EXPECT_NEAR(xy.x, c.x, 1e-3) << c.system << " " << c.lat << " " << c.lon;
        EXPECT_NEAR(xy.y, c.y, 1e-3) << c.system << " " << c.lat << " " << c.lon;
    }
    // The UTM functions never add the southern false northing.
    point_2<double> xy;
    ASSERT_TRUE(UTM::bl2xy(54, at(-33.0, 138.0), xy));
    EXPECT_NEAR(xy.x, 219700.0105, 1e-3);
    // This is the UTM 54S row of the table less 10,000,000 m: 6344714.1457 - 10000000 =
    // -3655285.8543.
    EXPECT_NEAR(xy.y, -3655285.8543, 1e-3);
    ASSERT_TRUE(JGD::bl2xy(9, at(36.5, 141.0), xy));
    EXPECT_NEAR(xy.x, 104514.6299, 1e-3);
    // Known values go in first, so that a write by the failing call would show.
    xy = point_2<double>{1, 2};
    EXPECT_FALSE(JGD::bl2xy(20, at(36.5, 141.0), xy));
    EXPECT_EQ(xy.x, 1.0) << "no output for a zone out of range";
}

TEST(TransverseMercator, ConvergenceAndScaleFactor)
{
    const CTmJGD tm(9);
    point_2<double> xy;
    double gamma = 0;
    tm.bl2xy(at(35.681236, 139.767125), xy, &gamma);
    // In radians, and negative because the point lies west of the central meridian. To first order
    // it is the longitude difference times the sine of the latitude: -0.0011555 * 0.58326 =
    // -0.000674.
    EXPECT_NEAR(gamma, -0.000674005879, 1e-12);
    const latlon p = at(36.5, 141.0);
    // The scale grows with the square of the distance from the central meridian: 104.5 km out adds
    // about 0.000135 to 0.9999. The member takes the plane point first, the JGD function the
    // position first.
    EXPECT_NEAR(tm.CalcScaleFactor(tm.bl2xy(p), p), 1.0000345386, 1e-10);
    EXPECT_NEAR(JGD::calc_scale_factor(p, tm.bl2xy(p)), 1.0000345386, 1e-10);
    EXPECT_DOUBLE_EQ(tm.CalcScaleFactor(point_2<double>{0, 1000}, tm.Origin()), 0.9999);
}

TEST(TransverseMercator, ZoneOriginsAreExact)
{
    // Each row holds degrees and minutes of latitude, then of longitude; zone z is row z - 1.
    constexpr int table[19][4] = {{33, 0, 129, 30}, {33, 0, 131, 0},  {36, 0, 132, 10}, {33, 0, 133, 30},
                                  {36, 0, 134, 20}, {36, 0, 136, 0},  {36, 0, 137, 10}, {36, 0, 138, 30},
                                  {36, 0, 139, 50}, {40, 0, 140, 50}, {44, 0, 140, 15}, {44, 0, 142, 15},
                                  {44, 0, 144, 15}, {26, 0, 142, 0},  {26, 0, 127, 30}, {26, 0, 124, 0},
                                  {26, 0, 131, 0},  {20, 0, 136, 0},  {26, 0, 154, 0}};
    for (unsigned z = 1; z <= 19; ++z)
    {
        const int *row = table[z - 1];
        // Dividing by 60.0 keeps the minutes, where an integer division would turn 30 / 60 into 0.
        // Zone 9 gives 139 + 50 / 60.0 = 139.8333 degrees.
        const latlon expected((row[0] + row[1] / 60.0) * 0.017453292519943295,
                              (row[2] + row[3] / 60.0) * 0.017453292519943295);
        latlon p;
        ASSERT_TRUE(JGD::xy2bl(z, point_2<double>{0, 0}, p));
        EXPECT_EQ(p, expected) << "zone " << z;
        ASSERT_TRUE(TKY::xy2bl(z, point_2<double>{0, 0}, p));
        EXPECT_EQ(p, expected) << "zone " << z;
    }
    // 0 and 20 lie just outside the zones 1 to 19. Each interface reports this in its own way: a
    // zero origin, a false return, or an object that converts to false.
    EXPECT_EQ(CTmJPRCS::GetOrigin(20), latlon(0, 0));
    EXPECT_EQ(CTmJPRCS::GetOrigin(0), latlon(0, 0));
    latlon o;
    EXPECT_FALSE(JGD::origin(20, o));
    EXPECT_FALSE(static_cast<bool>(CTmJGD(20)));
}

TEST(TransverseMercator, InverseReturnsThePosition)
{
    // Plane points 220 km from the origin of every zone in eight directions, taken back and forth.
    for (unsigned z = 1; z <= 19; ++z)
    {
        const CTmJGD tm(z);
        for (int k = 0; k < 8; ++k)
        {
            const double a = k * 3.141592653589793 / 4;
            // This first inverse only picks a position; the check is that forward and then inverse
            // lead back to it. The tolerance of 1e-12 rad is about 6 micrometres on the ground.
            const latlon p = tm.xy2bl(point_2<double>{220000 * std::cos(a), 220000 * std::sin(a)});
            point_2<double> xy;
            double forward_gamma = 0, inverse_gamma = 0;
            tm.bl2xy(p, xy, &forward_gamma);
            latlon back;
            tm.xy2bl(xy, back, &inverse_gamma);
            EXPECT_NEAR(back.latitude, p.latitude, 1e-12) << "zone " << z << " direction " << k;
            EXPECT_NEAR(back.longitude, p.longitude, 1e-12) << "zone " << z << " direction " << k;
            EXPECT_NEAR(inverse_gamma, forward_gamma, 1e-9) << "zone " << z << " direction " << k;
            int steps = 0;
            // The footpoint is sought on the unscaled meridian, hence the division. No false
            // northing has to come off first, as these zones have their origin at plane (0, 0).
            detail::footpoint_latitude(tm.Spheroid(), tm.Origin().latitude, xy.y / tm.ScaleFactor(), &steps);
            EXPECT_LE(steps, 3) << "zone " << z << " direction " << k;
        }
    }
}

// A row of points of one northing gives each point's own inverse bit for bit, on both hemispheres'
// zones and from the equator to near the pole, at eastings across and beyond the zone.
TEST(TransverseMercator, ARowsInverseIsEachPointsInverse)
{
    // Gives 65 eastings, up to 890096.5. The step is a multiple of 0.25, so the sums carry no
    // rounding.
    std::vector<double> x;
    for (double e = 100000.5; e < 900000; e += 12345.25)
        x.push_back(e);
    for (const CTmUTM &tm : {CTmUTM(54, false), CTmUTM(33, true)})
        for (const double y : {0.0, 5.0, 1234567.125, 3949293.978, 7000000.0, 9300000.5})
        {
            // The row form writes through a bare pointer, so the output must already have one
            // element per easting.
            std::vector<latlon> row(x.size());
            tm.xy2bl_row(y, x.data(), x.size(), row.data());
            for (size_t k = 0; k < x.size(); ++k)
            {
                const latlon one = tm.xy2bl(point_2<double>{x[k], y});
                // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
                EXPECT_EQ(std::bit_cast<uint64_t>(row[k].latitude), std::bit_cast<uint64_t>(one.latitude))
                    << "y " << y << " x " << x[k];
                EXPECT_EQ(std::bit_cast<uint64_t>(row[k].longitude), std::bit_cast<uint64_t>(one.longitude))
                    << "y " << y << " x " << x[k];
            }
        }
}

TEST(TransverseMercator, UtmZones)
{
    struct Case
    {
        double lon_deg;
        unsigned zone;
    };
    // Zones are 6 degrees wide and count east from 180 W: 139.7 gives floor (319.7 / 6) + 1 = 54.
    // A boundary belongs to the zone east of it, so 0.0 is in 31, and 180.0 wraps round to 1.
    for (const Case c : {Case{139.7, 54}, Case{-0.5, 30}, Case{0.0, 31}, Case{179.9, 60}, Case{180.0, 1}})
        EXPECT_EQ(CTmUTM::NearestZone(at(35, c.lon_deg)), c.zone) << c.lon_deg;
    EXPECT_EQ(CTmUTM::NearestZone(latlon(0, std::nan(""))), 0u);
    EXPECT_EQ(CTmUTM::NearestOrigin(at(35, 139.7)), latlon(0, 141 * 0.017453292519943295));

    CTmUTM tm(54, true);
    const CTmUTM before = tm;
    // The failing calls ask for the northern hemisphere while tm is southern, so storing the
    // hemisphere before checking the zone would change the false northing.
    EXPECT_FALSE(tm.Init(0, false));
    EXPECT_FALSE(tm.Init(61, false));
    EXPECT_TRUE(tm == before) << "a failed Init leaves the projection as it was";
    EXPECT_EQ(CTmUTM::GetOrigin(61), latlon(0, 0));

    // The origin of an area is used as given.
    const CTmUTM local(at(35.5, 139.6), false);
    EXPECT_EQ(local.Origin(), at(35.5, 139.6));
    const point_2<double> xy = local.bl2xy(at(35.5, 139.6));
    EXPECT_NEAR(xy.x, 500000.0, 1e-9);
    EXPECT_NEAR(xy.y, 0.0, 1e-9);
}

TEST(TransverseMercator, SplitAndRectangles)
{
    const CTmJGD tm(9);
    // A 50 km run becomes three segments with four points, while 20 km stays whole with its two
    // ends.
    EXPECT_EQ(tm.split(point_2<double>{0, 0}, point_2<double>{50000, 0}).size(), 4u);
    EXPECT_EQ(tm.split(point_2<double>{0, 0}, point_2<double>{20000, 0}).size(), 2u);
    latlon_line_t line;
    // With false the same length gives three points and still finishes on its end: the start is
    // left out, so runs can be chained without repeating a vertex.
    tm.split(line, point_2<double>{0, 0}, point_2<double>{0, 50000}, false);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[2], tm.xy2bl(point_2<double>{0, 50000}));
    // The line still holds the three points from above, so a size of 3 afterwards shows that it
    // was neither extended nor cleared.
    tm.split(line, point_2<double>{0, 0}, point_2<double>{std::nan(""), 0}, true);
    tm.split(line, point_2<double>{0, 0}, point_2<double>{1e300, 1e300}, true);
    EXPECT_EQ(line.size(), 3u) << "nothing appended for points that cannot be densified";

    // The order is x min, y min, x max, y max. Sides of 10 km are too short to be divided, so the
    // outline is just the four corners, with the first not repeated.
    const rect_2<double> square{0, 0, 10000, 10000};
    const latlon_line_t outline = tm.split(square);
    latlon corners[4];
    tm.xy2bl(square, corners);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline.front(), corners[0]);
    EXPECT_EQ(outline.back(), corners[3]);
    EXPECT_EQ(outline[1], corners[1]);

    EXPECT_TRUE(tm.CheckValid(square, corners));
    EXPECT_FALSE(tm.CheckValid(rect_2<double>{10, 0, 0, 10}, corners)) << "x min above x max";
    // A zero-width strip keeps its corner longitudes in order, so only the latitude can reject it.
    EXPECT_FALSE(tm.CheckValid(rect_2<double>{0, 0, 0, 7000000}, corners)) << "past the pole";
    // The origin at 36 N is about 3,985 km from the equator and the pole about 10,002 km. Adding
    // 5,000 km stays below it, near 81 N; adding 7,000 km goes past.
    EXPECT_TRUE(tm.CheckValid(rect_2<double>{0, 0, 0, 5000000}, corners));
    EXPECT_FALSE(tm.CheckValid(rect_2<double>{0, 0, 3000000, 1000}, corners)) << "scale factor above 1.1";
    const CTmUTM utm(54, false);
    // With the false easting of 500,000 m the rectangle reaches 5,500 km to either side of the
    // central meridian, at northings close to the pole.
    EXPECT_FALSE(utm.CheckValid(rect_2<double>{-5000000, 9000000, 6000000, 9990000}, corners))
        << "more than half the globe in longitude";
}

TEST(TransverseMercator, GenericOwnsItsEllipsoid)
{
    // A base-class copy could outlive the object that owns the ellipsoid, so neither construction
    // nor assignment may compile.
    static_assert(!std::is_constructible_v<CTransverseMercator, const CTmGeneric &>);
    static_assert(!std::is_assignable_v<CTransverseMercator &, const CTmGeneric &>);

    const CSpheroid grs(6378137.0, 298.257222101);
    const CTmGeneric a(grs, at(36, 139 + 50 / 60.0), 0.9999, point_2<double>{0, 0});
    const CTmGeneric b(CSpheroid(6378137.0, 298.257222101), at(36, 139 + 50 / 60.0), 0.9999, point_2<double>{0, 0});
    // Equality goes by the values of the ellipsoid, not its address, which the next check shows to
    // differ.
    EXPECT_TRUE(a == b);
    EXPECT_NE(&a.Spheroid(), &b.Spheroid());
    EXPECT_TRUE(a == CTmJGD(9)) << "equal parameters on an equal ellipsoid";

    auto source = std::make_unique<CTmGeneric>(CSpheroid(6377397.155, 299.152813), at(36, 139 + 50 / 60.0), 0.9999,
                                               point_2<double>{0, 0});
    CTmGeneric copy(*source);
    CTmGeneric assigned;
    assigned = *source;
    // The source goes before either copy is used, so both must have an ellipsoid of their own. The
    // expected values are those of the TKY 9 row in the forward table.
    source.reset();
    for (const CTmGeneric *tm : {&copy, &assigned})
    {
        const point_2<double> xy = tm->bl2xy(at(35.681236, 139.767125));
        EXPECT_NEAR(xy.x, -5992.2040, 1e-3);
        EXPECT_NEAR(xy.y, -35359.4833, 1e-3);
    }
    // Assigning a default-constructed object empties the target, which then converts to false.
    assigned = CTmGeneric();
    EXPECT_FALSE(static_cast<bool>(assigned));
}

} // namespace
} // namespace ORVA
