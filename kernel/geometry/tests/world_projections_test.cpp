// The world map projections against PROJ 9.1 on the unit sphere ("proj +proj=<name> +R=1", the
// values printed with "-f %.15g"), their inverses by round trip, and their edge cases.
#include "geometry_fixtures.h"
#include "orva/geometry/world_projections.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{

using geometry_test::deg;
using geometry_test::pi;

angle_2<double> rad(double degrees) { return angle_2<double>{degrees * deg}; }
latlon at(double lat_deg, double lon_deg) { return latlon(lat_deg * deg, lon_deg * deg); }

// The points of every row: longitude, latitude in degrees, the order PROJ reads them in.
constexpr double kPoints[6][2] = {{0, 0}, {45, 30}, {-120, -60}, {170, 75}, {-10, 10}, {100, -40}};

struct ProjCase
{
    const char *name; // PROJ's definition of the same map
    const proj_map &map;
    double xy[6][2];
    double tolerance;
};

// Each is sized so that its sphere has radius 1, like PROJ's +R=1.
const proj_mercator kMercator(pi, pi, angle_2<double>{0});
const proj_miller kMiller(pi, pi, angle_2<double>{0});
const proj_azeq kAzeq(pi, pi, rad(35), rad(139), pi);
const proj_aitoff kAitoff(pi, pi / 2, angle_2<double>{0});
const proj_lambert_azea kLaea(2, 2, rad(35), rad(139));
const proj_lambert_conic kLcc(1 / 0.35, 1 / 0.35, rad(45), rad(29), rad(45), angle_2<double>{0});
const proj_hammer kHammer(2.8284271247461903, 1.4142135623730951, angle_2<double>{0});
const proj_mollweide kMollweide(1.0, angle_2<double>{0});
const proj_sinusoidal kSinusoidal(1.0, angle_2<double>{0});
const proj_eckert_iv kEckertIV(2.653000856354005, 1.3265004281770023, angle_2<double>{0});
const proj_eckert_vi kEckertVI(2.770964967578247, 1.3853, angle_2<double>{0});
const proj_bonne kBonne(pi, pi, rad(45), angle_2<double>{0});
const proj_goode kGoode(pi, pi / 2);

const ProjCase kProjCases[] = {
    {"merc",
     kMercator,
     {{0, 0},
      {0.785398163397448, 0.549306144334055},
      {-2.0943951023932, -1.31695789692482},
      {2.96705972839036, 2.02758942180013},
      {-0.174532925199433, 0.175425829651818},
      {1.74532925199433, -0.762909652066611}},
     1e-12},
    {"mill",
     kMiller,
     {{0, 0},
      {0.785398163397448, 0.53961840843278},
      {-2.0943951023932, -1.19683358065315},
      {2.96705972839036, 1.64619737115602},
      {-0.174532925199433, 0.175102806472455},
      {1.74532925199433, -0.737541116462506}},
     1e-12},
    {"aeqd +lat_0=35 +lon_0=139",
     kAzeq,
     {{-1.86740149865158, 1.23215672141039},
      {-1.18386806754806, 0.608746014479507},
      {1.30961270203196, -1.74686158663447},
      {0.14644305172863, 0.729450307775775},
      {-1.38704809627409, 1.71305166247536},
      {-0.704773757223213, -1.26895794498208}},
     1e-12},
    {"aitoff",
     kAitoff,
     {{0, 0},
      {0.710856375562624, 0.536230582612077},
      {-1.17895885538027, -1.17895885538027},
      {0.798579897556364, 1.49586258453918},
      {-0.172755332607189, 0.174752834635964},
      {1.42389393410857, -0.779843053283853}},
     1e-12},
    {"laea +lat_0=35 +lon_0=139",
     kLaea,
     {{-1.50159359090143, 0.990787807116983},
      {-1.09836951338228, 0.564782581797372},
      {1.06457708748891, -1.42001434260692},
      {0.143088738317677, 0.712742072587324},
      {-1.12282801119766, 1.38673085412315},
      {-0.644510897713334, -1.16045357236796}},
     1e-12},
    {"lcc +lat_1=45 +lat_2=29 +lat_0=45",
     kLcc,
     {{0, -0.82284105260374},
      {0.653505760607549, -0.102079601439369},
      {-4.21078765294446, -0.160186782534165},
      {0.571967316407541, 1.29942784375697},
      {-0.188657507821406, -0.612491332436042},
      {2.74754292407319, -0.391035203642008}},
     1e-12},
    {"hammer",
     kHammer,
     {{0, 0},
      {0.69866114360372, 0.527031176707844},
      {-1.09544511501033, -1.09544511501033},
      {0.721176500526164, 1.35087415459247},
      {-0.172481935712543, 0.174476276560453},
      {1.35865672376797, -0.744113716932979}},
     1e-12},
    {"moll",
     kMollweide,
     {{0, 0},
      {0.646840789758812, 0.571303746545378},
      {-1.22022577536112, -1.07817674554949},
      {1.13038181930535, 1.28135578115012},
      {-0.155657328854153, 0.193479905657397},
      {1.3315432363384, -0.750908792002591}},
     1e-12},
    {"sinu",
     kSinusoidal,
     {{0, 0},
      {0.680174761587832, 0.523598775598299},
      {-1.0471975511966, -1.0471975511966},
      {0.767931565664138, 1.30899693899575},
      {-0.171881377892301, 0.174532925199433},
      {1.33699977490326, -0.698131700797732}},
     1e-12},
    {"eck4",
     kEckertIV,
     {{0, 0},
      {0.62703058952573, 0.602804280568681},
      {-1.381628829335, -1.09689229255753},
      {1.64508011424894, 1.25979701035418},
      {-0.146494491456282, 0.206044001040168},
      {1.33078490356326, -0.785512361996472}},
     1e-12},
    {"eck6",
     kEckertVI,
     {{0, 0},
      {0.618535493688361, 0.588195670833701},
      {-1.19644878031752, -1.12103966792319},
      {1.41838337579937, 1.31133388446215},
      {-0.152017056781463, 0.197699947648145},
      {1.2595057694817, -0.777118611117553}},
     1e-12},
    {"bonne +lat_1=45",
     kBonne,
     {{0, -0.785398163397448},
      {0.647709589573149, -0.0828711754522287},
      {-1.02350580444325, -1.64121834587895},
      {0.475997998244802, 1.0195967415246},
      {-0.17155541393559, -0.601703953789257},
      {1.27334829219444, -1.13225343547966}},
     1e-12},
    {"igh",
     kGoode,
     {{0, 0},
      {0.750323696127576, 0.523598775598299},
      {-2.38578487807055, -1.02537321818108},
      {1.45450145032035, 1.22855225378171},
      {-0.163926735970907, 0.174532925199433},
      {1.90866104283076, -0.698131700797732}},
     1e-12},
};

TEST(WorldProjections, AgreeWithProjAndInvertBack)
{
    for (const ProjCase &c : kProjCases)
    {
        for (int i = 0; i < 6; ++i)
        {
            const latlon p = at(kPoints[i][1], kPoints[i][0]);
            point_2<double> xy{};
            ASSERT_TRUE(c.map.bl2xy(p, xy)) << c.name << " point " << i;
            EXPECT_NEAR(xy.x, c.xy[i][0], c.tolerance) << c.name << " point " << i;
            EXPECT_NEAR(xy.y, c.xy[i][1], c.tolerance) << c.name << " point " << i;
            latlon back(99, 99);
            ASSERT_TRUE(c.map.xy2bl(xy, back)) << c.name << " point " << i;
            EXPECT_NEAR(back.latitude, p.latitude, 1e-10) << c.name << " point " << i;
            EXPECT_NEAR(back.longitude, p.longitude, 1e-10) << c.name << " point " << i;
        }
    }
}

TEST(WorldProjections, WagnerIXOnItsAxes)
{
    // Along the equator and the central meridian the azimuthal distance is the angle itself, so
    // x = k dlon and y = k lat (k = w/pi); elsewhere the inverse returns the position.
    const proj_wagner_ix w9(pi, pi / 2, rad(30));
    point_2<double> xy;
    ASSERT_TRUE(w9.bl2xy(at(0, 130), xy));
    EXPECT_NEAR(xy.x, 100 * deg, 1e-14);
    EXPECT_NEAR(xy.y, 0, 1e-15);
    ASSERT_TRUE(w9.bl2xy(at(-70, 30), xy));
    EXPECT_NEAR(xy.x, 0, 1e-15);
    EXPECT_NEAR(xy.y, -70 * deg, 1e-14);
    for (const latlon &p : {at(40, 100), at(-80, -140), at(10, -149)})
    {
        ASSERT_TRUE(w9.bl2xy(p, xy));
        latlon back;
        ASSERT_TRUE(w9.xy2bl(xy, back));
        EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
        EXPECT_NEAR(proj_map::adjust_lambda(angle_2<double>{back.longitude}).value, p.longitude, 1e-12);
    }
    EXPECT_EQ(w9.calc_height(10), 5);
}

TEST(WorldProjections, CylindricalEdges)
{
    const proj_latlon plate(180, 90, angle_2<double>{0});
    point_2<double> xy;
    ASSERT_TRUE(plate.bl2xy(at(45, 90), xy));
    EXPECT_DOUBLE_EQ(xy.x, 90);
    EXPECT_DOUBLE_EQ(xy.y, 45);
    EXPECT_FALSE(plate.bl2xy(at(91, 0), xy));
    latlon p;
    EXPECT_FALSE(plate.xy2bl(point_2<double>{181, 0}, p));
    EXPECT_FALSE(plate.xy2bl(point_2<double>{NAN, 0}, p));
    ASSERT_TRUE(plate.xy2bl(point_2<double>{180, -90}, p)) << "the bounds themselves are inside";
    EXPECT_DOUBLE_EQ(p.longitude, pi) << "pi is left as it is";

    const proj_mercator merc(pi, 2, angle_2<double>{0});
    EXPECT_FALSE(merc.bl2xy(latlon(pi / 2, 0), xy));
    EXPECT_TRUE(merc.bl2xy(latlon(1.5707963266, 0), xy));
    EXPECT_FALSE(merc.xy2bl(point_2<double>{0, 2.5}, p)) << "above the top bound";

    // Miller at 90 degrees is Mercator at 72 degrees stretched by 1.25.
    const proj_miller miller(pi, 4, angle_2<double>{0});
    point_2<double> m;
    ASSERT_TRUE(miller.bl2xy(at(90, 20), xy));
    ASSERT_TRUE(merc.bl2xy(at(72, 20), m));
    EXPECT_DOUBLE_EQ(xy.x, m.x);
    EXPECT_DOUBLE_EQ(xy.y, m.y * 1.25);
}

TEST(WorldProjections, AzimuthalEdges)
{
    const proj_azeq azeq(pi, pi, angle_2<double>{0}, angle_2<double>{0}, pi / 2);
    point_2<double> xy;
    EXPECT_FALSE(azeq.bl2xy(latlon(0, pi), xy)) << "the antipode through the virtual call";
    ASSERT_TRUE(azeq.bl2xy(latlon(0, pi), xy, true));
    EXPECT_NEAR(xy.x, 0, 1e-15);
    EXPECT_NEAR(xy.y, 0, 1e-15);
    // The forward does not test the extent.
    ASSERT_TRUE(azeq.bl2xy(at(0, 120), xy));
    EXPECT_NEAR(xy.x, 120 * deg, 1e-15);

    latlon p;
    const double d = 2 / std::sqrt(2.0);
    EXPECT_FALSE(azeq.xy2bl(point_2<double>{d, d}, p)) << "angular distance 2 beyond the extent";
    // Clamped: the point at distance pi/2 towards the north-east, which is 45 N on the meridian
    // 90 E.
    ASSERT_TRUE(azeq.xy2bl(point_2<double>{d, d}, p, true));
    EXPECT_NEAR(p.latitude, pi / 4, 1e-15);
    EXPECT_NEAR(p.longitude, pi / 2, 1e-15);
    ASSERT_TRUE(azeq.xy2bl(point_2<double>{0, 0}, p));
    EXPECT_EQ(p, latlon(0, 0));
    // The polar aspect measures longitudes around the pole.
    const proj_azeq north(pi, pi, rad(90), rad(10), pi);
    ASSERT_TRUE(north.bl2xy(at(60, 100), xy));
    ASSERT_TRUE(north.xy2bl(xy, p));
    EXPECT_NEAR(p.latitude, 60 * deg, 1e-14);
    EXPECT_NEAR(p.longitude, 100 * deg, 1e-14);

    const proj_lambert_azea laea(2, 2, angle_2<double>{0}, angle_2<double>{0});
    EXPECT_FALSE(laea.bl2xy(latlon(0, pi), xy));
    EXPECT_FALSE(laea.xy2bl(point_2<double>{1.5, 1.5}, p)) << "more than 2k from the centre";
    EXPECT_EQ(laea.calc_height(7), 7);
    EXPECT_FALSE(laea.is_interrupted(at(0, 170), at(0, -170)));
}

TEST(WorldProjections, ConicEdges)
{
    // Sized for k = 1.
    const proj_lambert_conic lcc(1 / 0.35, 1, rad(45), rad(29), rad(45), angle_2<double>{0});
    point_2<double> xy;
    EXPECT_FALSE(lcc.bl2xy(latlon(-pi / 2, 0), xy)) << "the cone opens towards the south pole";
    ASSERT_TRUE(lcc.bl2xy(latlon(pi / 2, 0.3), xy));
    // rho0 of the sphere with these parallels (Snyder 15-1 to 15-3).
    const double n = std::log(std::cos(45 * deg) / std::cos(29 * deg)) /
                     std::log(std::tan(pi / 4 + 14.5 * deg) / std::tan(pi / 4 + 22.5 * deg));
    const double F = std::cos(45 * deg) * std::pow(std::tan(pi / 4 + 22.5 * deg), n) / n;
    const double rho0 = F * std::pow(std::tan(pi / 4 + 22.5 * deg), -n);
    EXPECT_NEAR(xy.x, 0, 1e-15);
    EXPECT_NEAR(xy.y, rho0, 1e-14);
    latlon p;
    ASSERT_TRUE(lcc.xy2bl(xy, p));
    EXPECT_DOUBLE_EQ(p.latitude, pi / 2);

    // Parallels symmetric about the equator give n = 0, replaced by sin 30 = 0.5: a meridian 60
    // degrees east then runs at 30 degrees to the central one.
    const proj_lambert_conic flat(1 / 0.35, 1, rad(30), rad(-30), rad(0), angle_2<double>{0});
    point_2<double> a, b;
    ASSERT_TRUE(flat.bl2xy(at(10, 60), a));
    ASSERT_TRUE(flat.bl2xy(at(50, 60), b));
    EXPECT_NEAR(std::atan2(b.x - a.x, b.y - a.y), -30 * deg, 1e-12);
    // One standard parallel given twice is the tangent cone, n = sin 40.
    const proj_lambert_conic tangent(1 / 0.35, 1, rad(40), rad(40), rad(40), angle_2<double>{0});
    ASSERT_TRUE(tangent.bl2xy(at(10, 90), a));
    ASSERT_TRUE(tangent.bl2xy(at(50, 90), b));
    EXPECT_NEAR(std::atan2(b.x - a.x, b.y - a.y), -90 * std::sin(40 * deg) * deg, 1e-12);
}

TEST(WorldProjections, PseudocylindricalEdges)
{
    const double R = 2.5;
    const proj_mollweide moll(R, angle_2<double>{0.4});
    point_2<double> xy;
    ASSERT_TRUE(moll.bl2xy(latlon(pi / 2, 1), xy)) << "converges within the 51 steps";
    EXPECT_EQ(xy.x, 0);
    EXPECT_NEAR(xy.y, R * std::sqrt(2.0), 1e-9 * R);
    latlon p;
    ASSERT_TRUE(moll.xy2bl(point_2<double>{0, -R * std::sqrt(2.0)}, p));
    EXPECT_NEAR(p.latitude, -pi / 2, 1e-6);
    EXPECT_DOUBLE_EQ(p.longitude, 0.4);
    EXPECT_EQ(moll.bounds().right, 2.8284271247461903 * R);

    const proj_eckert_iv eck4(2.653000856354005, 2, angle_2<double>{0});
    EXPECT_FALSE(eck4.bl2xy(latlon(pi / 2, 0), xy)) << "too slow to converge at the pole";
    EXPECT_TRUE(eck4.bl2xy(at(89.9, 0), xy));
    const proj_eckert_vi eck6(2.770964967578247, 2, angle_2<double>{0});
    EXPECT_TRUE(eck6.bl2xy(at(89.9, 0), xy));

    const proj_sinusoidal sinu(R, angle_2<double>{0});
    EXPECT_FALSE(sinu.xy2bl(point_2<double>{0, R * pi / 2}, p)) << "the pole";
    EXPECT_TRUE(sinu.bl2xy(latlon(3, 0), xy)) << "no latitude test";
    EXPECT_EQ(sinu.R(), R);

    const proj_hammer hammer(2.8284271247461903, 1.5, angle_2<double>{3});
    EXPECT_FALSE(hammer.xy2bl(point_2<double>{2.7, 1.3}, p)) << "outside the ellipse";
    ASSERT_TRUE(hammer.xy2bl(point_2<double>{2.8, 0}, p));
    EXPECT_GT(p.longitude, pi) << "the longitude is not wrapped";
    // The Aitoff longitude is not wrapped either.
    const proj_aitoff aitoff(pi, pi / 2, angle_2<double>{3});
    ASSERT_TRUE(aitoff.xy2bl(point_2<double>{3.0, 0}, p));
    EXPECT_GT(p.longitude, pi);
}

TEST(WorldProjections, GoodeRegions)
{
    EXPECT_EQ(proj_goode::detect_region(at(50, -120)), 0);
    EXPECT_EQ(proj_goode::detect_region(at(50, -40)), 0);
    EXPECT_EQ(proj_goode::detect_region(latlon(0.7109879899933945, 0)), 1);
    EXPECT_EQ(proj_goode::detect_region(latlon(0.7109879899933944, 0)), 3);
    EXPECT_EQ(proj_goode::detect_region(at(0, -40)), 2);
    EXPECT_EQ(proj_goode::detect_region(at(-1, -100)), 4);
    EXPECT_EQ(proj_goode::detect_region(at(-1, 0)), 6);
    EXPECT_EQ(proj_goode::detect_region(at(-60, 100)), 11);
    EXPECT_TRUE(proj_goode::check_interrupted(at(50, 0), 0));
    EXPECT_FALSE(proj_goode::check_interrupted(at(50, -180), 0));

    // (50 N, 120 W): the Mollweide lobe about 100 W, moved down by the offset.
    const double R = 1.0;
    const proj_goode goode(pi * R, pi * R / 2);
    const proj_mollweide moll(R, angle_2<double>{0});
    point_2<double> xy, m;
    ASSERT_TRUE(goode.bl2xy(at(50, -120), xy));
    ASSERT_TRUE(moll.bl2xy(at(50, -20), m));
    EXPECT_NEAR(xy.x, m.x - 100 * deg * R, 1e-15);
    EXPECT_NEAR(xy.y, m.y - 0.05280352736841276 * R, 1e-15);
    // Across the lobes of one hemisphere, and across the boundary latitude within a lobe.
    EXPECT_TRUE(goode.is_interrupted(at(10, -50), at(10, -30)));
    EXPECT_TRUE(goode.is_interrupted(at(40, 0), at(41, 0)));
    EXPECT_FALSE(goode.is_interrupted(at(10, 0), at(20, 100)));
    // The gap between two southern lobes is outside the map.
    latlon p;
    ASSERT_TRUE(goode.bl2xy(at(-30, -100.0001), xy));
    EXPECT_FALSE(goode.xy2bl(point_2<double>{xy.x + 0.01, xy.y}, p));
}

TEST(WorldProjections, CutTest)
{
    const proj_latlon plate(180, 90, angle_2<double>{0});
    EXPECT_FALSE(plate.is_interrupted(at(0, -170), at(0, 170)));
    EXPECT_FALSE(plate.is_interrupted(at(0, 170), at(0, -170)));
    EXPECT_TRUE(plate.is_interrupted(at(0, 170), at(0, 190)));
    EXPECT_TRUE(plate.is_interrupted(at(0, 190), at(0, 170)));
    EXPECT_FALSE(plate.is_interrupted(at(10, 180), at(-10, 180)));
    // About lon0 = 90 E the cut is at 90 W, and a segment runs east from its smaller longitude.
    const proj_mollweide moll(1.0, rad(90));
    EXPECT_TRUE(moll.is_interrupted(at(0, -100), at(0, -80)));
    EXPECT_FALSE(moll.is_interrupted(at(0, 100), at(0, 179)));
    EXPECT_TRUE(moll.is_interrupted(at(0, 170), at(0, -170)));

    EXPECT_EQ(proj_map::adjust_lambda(angle_2<double>{pi}).value, pi);
    EXPECT_EQ(proj_map::adjust_lambda(angle_2<double>{-pi}).value, -pi);
    EXPECT_NEAR(proj_map::adjust_lambda(angle_2<double>{3 * pi / 2}).value, -pi / 2, 1e-15);
    EXPECT_NEAR(proj_map::adjust_lambda(angle_2<double>{-7 * pi / 2}).value, pi / 2, 1e-15);
}

TEST(WorldProjections, AspectsAndBounds)
{
    const double width = 10;
    const proj_latlon plate(1, 1, angle_2<double>{0});
    struct
    {
        const char *name;
        const proj_map &map;
        double height;
    } const cases[] = {
        {"plate", plate, 5},
        {"merc", kMercator, 12},
        {"mill", kMiller, 5},
        {"aeqd", kAzeq, 10},
        {"aitoff", kAitoff, 5},
        {"laea", kLaea, 10},
        {"lcc", kLcc, 10},
        {"hammer", kHammer, 5},
        {"moll", kMollweide, 5},
        {"sinu", kSinusoidal, 5},
        {"eck4", kEckertIV, 5},
        {"eck6", kEckertVI, 5},
        {"bonne", kBonne, 10},
        {"igh", kGoode, 5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.map.calc_height(width), c.height) << c.name;
    const rect_2<double> b = proj_sinusoidal(2.0, angle_2<double>{0}).bounds();
    EXPECT_EQ(b.left, -2 * pi);
    EXPECT_EQ(b.bottom, -pi);
    EXPECT_EQ(b.top, pi);
    EXPECT_EQ(kMercator.bounds().left, -pi);
}

} // namespace
} // namespace ORVA
