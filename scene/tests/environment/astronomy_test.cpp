// The view's astronomy against published almanac values: IAU 1976 precession, a rigorous
// precession of a catalogue place, the Sun at equinoxes and solstices, the Moon at new and full
// moons and at a published geocentric position, and the sidereal angle against Greenwich mean
// sidereal time. The bounds are what the simplified theory can reach (see each test).
#include "astronomy.h"
#include "night_sky.h"

#include <orva/systime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace astronomy_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// Kernel milliseconds of a UTC instant.
int64_t utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return systime(y, mo, d, h, mi, s, 0, milliseconds(0)).value();
}

// Julian date of a kernel instant: the kernel's day count starts at midnight of Julian day 0.
double julian_date(int64_t t)
{
    return static_cast<double>(t) / 86400000.0 - 0.5;
}

double years_from_2000(int64_t t)
{
    return std::fabs(julian_date(t) - 2451545.0) / 365.25;
}

double wrap180(double a)
{
    a = std::fmod(a, 360.0);
    if (a > 180)
        a -= 360;
    if (a < -180)
        a += 360;
    return a;
}

// Angle in degrees between two (right ascension, declination) directions in degrees.
double separation(double a1, double d1, double a2, double d2)
{
    const double c = std::sin(d1 * kRad) * std::sin(d2 * kRad) +
                     std::cos(d1 * kRad) * std::cos(d2 * kRad) * std::cos((a1 - a2) * kRad);
    return std::acos(std::min(1.0, std::max(-1.0, c))) / kRad;
}

// The Sun's apparent ecliptic longitude of the low-precision solar theory (about 0.01 degree),
// used to turn published new and full moon instants into lunar longitudes.
double sun_apparent_longitude(double jd)
{
    const double T = (jd - 2451545.0) / 36525.0;
    const double L0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
    const double M = (357.52911 + 35999.05029 * T - 0.0001537 * T * T) * kRad;
    const double C = (1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(M) +
                     (0.019993 - 0.000101 * T) * std::sin(2 * M) + 0.000289 * std::sin(3 * M);
    const double omega = (125.04 - 1934.136 * T) * kRad;
    return L0 + C - 0.00569 - 0.00478 * std::sin(omega);
}
} // namespace

TEST(Astronomy, KernelDayCountStartsAtMidnight)
{
    // The day 2451545 of the kernel's count begins at 2000-01-01 00:00 UTC.
    EXPECT_EQ(utc(2000, 1, 1, 0, 0), int64_t{2451545} * 86400000);
}

TEST(Astronomy, PrecessionAnglesEqualIau1976)
{
    const int64_t dates[] = {utc(1990, 1, 1, 0, 0),   utc(1994, 7, 15, 18, 0), utc(1999, 12, 31, 23, 59),
                             utc(2000, 1, 1, 12, 0),  utc(2004, 3, 1, 6, 0),   utc(2009, 11, 30, 12, 0),
                             utc(2015, 5, 20, 3, 0),  utc(2020, 2, 29, 21, 0), utc(2025, 9, 9, 9, 9),
                             utc(2030, 12, 31, 23, 0)};
    const double as = kRad / 3600;
    for (int64_t t : dates)
    {
        precession_angles p{};
        calc_precession(p, t);
        // Lieske et al. (1977), arcseconds, T in Julian centuries from J2000.0.
        const double T = (julian_date(t) - 2451545.0) / 36525.0;
        const double zeta = (2306.2181 * T + 0.30188 * T * T + 0.017998 * T * T * T) * as;
        const double z = (2306.2181 * T + 1.09468 * T * T + 0.018203 * T * T * T) * as;
        const double theta = (2004.3109 * T - 0.42665 * T * T - 0.041833 * T * T * T) * as;
        const double eps = (84381.448 - 46.8150 * T - 0.00059 * T * T + 0.001813 * T * T * T) * as;
        EXPECT_NEAR(p.zeta, zeta, 5e-7) << t;
        EXPECT_NEAR(p.z, z, 5e-7) << t;
        EXPECT_NEAR(p.theta, theta, 5e-7) << t;
        EXPECT_NEAR(p.epsilon, eps, 5e-7) << t;
    }
    // The whole-day count keeps the angles constant through a day.
    precession_angles a{}, b{};
    calc_precession(a, utc(2012, 6, 1, 0, 0));
    calc_precession(b, utc(2012, 6, 1, 23, 59, 59));
    EXPECT_EQ(a.zeta, b.zeta);
    EXPECT_EQ(a.epsilon, b.epsilon);
}

TEST(Astronomy, PrecessionOfACataloguePlace)
{
    // Theta Persei, J2000 mean place with its proper motion applied to 2028 Nov 13.19, precessed
    // rigorously (Meeus, Astronomical Algorithms, example 21.b): 41.547214, +49.348483 degrees.
    precession_angles p{};
    calc_precession(p, utc(2028, 11, 13, 4, 34));
    const double in[2] = {41.054063, 49.227750};
    double out[2];
    precess_radec(in, out, p);
    const double half_arcsecond = 0.5 / 3600;
    EXPECT_NEAR(out[0] * std::cos(out[1] * kRad), 41.547214 * std::cos(49.348483 * kRad), half_arcsecond);
    EXPECT_NEAR(out[1], 49.348483, half_arcsecond);

    // On the J2000 day the place is unchanged, and the right ascension comes back in [0, 360).
    calc_precession(p, utc(2000, 1, 1, 6, 0));
    const double places[][2] = {{0, 0}, {359.9999, -10}, {123.4, 89.9}, {250, -89}};
    for (const auto &place : places)
    {
        precess_radec(place, out, p);
        EXPECT_NEAR(out[0], place[0], 1e-9);
        EXPECT_NEAR(out[1], place[1], 1e-9);
    }
    calc_precession(p, utc(2030, 1, 1, 0, 0));
    const double near_zero[2] = {0.0001, 0};
    precess_radec(near_zero, out, p);
    EXPECT_GE(out[0], 0.0);
    EXPECT_LT(out[0], 360.0);
}

TEST(Astronomy, SunAtEquinoxesAndSolstices)
{
    // Published instants (UTC) of the equinoxes and solstices, with the Sun's apparent longitude
    // then; and Meeus example 25.a, 1992 Oct 13.0: apparent right ascension 198.38083 and
    // declination -7.78507 degrees.
    struct event
    {
        int64_t t;
        double longitude;
    };
    const event events[] = {
        {utc(1990, 3, 20, 21, 19), 0},   {utc(1995, 3, 21, 2, 14), 0},    {utc(2000, 3, 20, 7, 35), 0},
        {utc(2000, 6, 21, 1, 48), 90},   {utc(2005, 3, 20, 12, 33), 0},   {utc(2010, 3, 20, 17, 32), 0},
        {utc(2015, 3, 20, 22, 45), 0},   {utc(2020, 3, 20, 3, 50), 0},    {utc(2020, 6, 20, 21, 44), 90},
        {utc(2020, 9, 22, 13, 31), 180}, {utc(2020, 12, 21, 10, 2), 270}, {utc(2025, 3, 20, 9, 1), 0},
        {utc(2030, 3, 20, 13, 52), 0},
    };
    auto sky = night_sky::create();
    for (const event &e : events)
    {
        precession_angles p{};
        calc_precession(p, e.t);
        sky->calc_sun_position(p, e.t);
        const double l = e.longitude * kRad, eps = p.epsilon;
        const double ra = std::atan2(std::sin(l) * std::cos(eps), std::cos(l)) / kRad;
        const double dec = std::asin(std::sin(l) * std::sin(eps)) / kRad;
        // No equation of centre (1.94), the reference instant 0.74 day after the mean Sun's
        // equinox (0.74), a sidereal instead of a tropical year (0.014 a year), and rounding.
        const double bound = 1.94 + 0.74 + 0.014 * years_from_2000(e.t) + 0.02;
        EXPECT_LE(separation(sky->sun_ra, sky->sun_dec, ra, dec), bound) << e.t;
    }
    const int64_t t = utc(1992, 10, 13, 0, 0);
    precession_angles p{};
    calc_precession(p, t);
    sky->calc_sun_position(p, t);
    EXPECT_LE(separation(sky->sun_ra, sky->sun_dec, 198.38083, -7.78507), 1.94 + 0.74 + 0.014 * 7.3 + 0.02);

    // The position is the direction at 1.496e10 m above the sphere, turned by the sidereal angle.
    const double radius = std::hypot(sky->sun_position.x, sky->sun_position.y, sky->sun_position.z);
    EXPECT_NEAR(radius, 1.496e10 + 6370000, 1.0);
    EXPECT_NEAR(std::asin(sky->sun_position.z / radius) / kRad, sky->sun_dec, 1e-9);
    // Before the reference instant the longitude is negative, the same direction.
    const int64_t early = utc(1990, 6, 21, 15, 33);
    calc_precession(p, early);
    sky->calc_sun_position(p, early);
    EXPECT_LE(separation(sky->sun_ra, sky->sun_dec, 90, p.epsilon / kRad), 1.94 + 0.74 + 0.014 * 10 + 0.02);
}

TEST(Astronomy, MoonAtPublishedPositions)
{
    // Meeus example 47.a, 1992 April 12 0h TD: geocentric longitude 133.162655, latitude
    // -3.229126 degrees, distance 368409.7 km.
    {
        const int64_t t = utc(1992, 4, 12, 0, 0);
        double lonlat[2], r = 0;
        calc_body_position(body_elements[1], t, lonlat, r);
        EXPECT_LE(std::fabs(wrap180(lonlat[0] - 133.162655)), 0.5);
        EXPECT_LE(std::fabs(lonlat[1] + 3.229126), 0.2);
        EXPECT_NEAR(r * 6378.137, 368409.7, 368409.7 * 0.025);
    }
    // Published new and full moons (UTC): the Moon's longitude then equals the Sun's apparent
    // longitude, or that plus 180 degrees.
    struct phase
    {
        int64_t t;
        double elongation;
    };
    const phase phases[] = {
        {utc(1991, 7, 11, 19, 6), 0},   {utc(1999, 8, 11, 11, 8), 0},  {utc(2000, 1, 6, 18, 14), 0},
        {utc(2009, 7, 22, 2, 35), 0},   {utc(2017, 8, 21, 18, 30), 0}, {utc(2019, 1, 21, 5, 16), 180},
        {utc(2022, 11, 8, 11, 2), 180}, {utc(2024, 4, 8, 18, 21), 0},
    };
    for (const phase &ph : phases)
    {
        double lonlat[2], r = 0;
        calc_body_position(body_elements[1], ph.t, lonlat, r);
        const double expected = sun_apparent_longitude(julian_date(ph.t)) + ph.elongation;
        // The omitted periodic terms (0.33), the eccentricity (0.08) and the reference's rounding.
        EXPECT_LE(std::fabs(wrap180(lonlat[0] - expected)), 0.5) << ph.t;
        EXPECT_GT(r * 6378.137, 356000 * 0.975);
        EXPECT_LT(r * 6378.137, 407000 * 1.025);
    }
}

TEST(Astronomy, MoonPositionInTheScene)
{
    auto sky = night_sky::create();
    const int64_t t = utc(1992, 4, 12, 0, 0);
    sky->update_positions(t);
    double lonlat[2], r = 0;
    calc_body_position(body_elements[1], t, lonlat, r);
    // The equatorial place is the ecliptic one turned by the obliquity; the point lies at the
    // Moon's distance in earth radii of 6378137 m above the sphere.
    const double eps = sky->precession.epsilon;
    const double l = lonlat[0] * kRad, b = lonlat[1] * kRad;
    const double x = std::cos(l) * std::cos(b);
    const double y = std::sin(l) * std::cos(b) * std::cos(eps) - std::sin(b) * std::sin(eps);
    const double z = std::sin(l) * std::cos(b) * std::sin(eps) + std::sin(b) * std::cos(eps);
    EXPECT_NEAR(sky->moon_ra, std::atan2(y, x) / kRad, 1e-9);
    EXPECT_NEAR(sky->moon_dec, std::asin(z) / kRad, 1e-9);
    const point_3<double> &m = sky->moon_position;
    EXPECT_NEAR(std::hypot(m.x, m.y, m.z), r * 6378137 + 6370000, 1e-3);
    // Turned about the polar axis by the sidereal angle.
    const double scene_lon = std::atan2(m.y, m.x) / kRad;
    EXPECT_NEAR(wrap180(scene_lon - sky->moon_ra - sky->theta_s), 0, 1e-9);
}

TEST(Astronomy, SiderealAngleAgainstGreenwichMeanSiderealTime)
{
    // IAU 1982 GMST in degrees; it gives Meeus example 12.b, 1987 April 10 19:21:00 UT:
    // 8h34m57.0896s.
    auto gmst = [](int64_t t)
    {
        const double jd = julian_date(t), T = (jd - 2451545.0) / 36525.0;
        return 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * T * T - T * T * T / 38710000;
    };
    EXPECT_NEAR(wrap180(gmst(utc(1987, 4, 10, 19, 21)) - (8 + 34 / 60.0 + 57.0896 / 3600) * 15), 0, 1e-5);

    const int64_t dates[] = {utc(1990, 2, 3, 4, 5),    utc(1993, 8, 1, 22, 0), utc(1997, 12, 24, 0, 0),
                             utc(2000, 1, 1, 17, 20),  utc(2003, 4, 5, 6, 7),  utc(2008, 10, 10, 10, 10),
                             utc(2013, 1, 31, 13, 0),  utc(2019, 7, 4, 8, 30), utc(2024, 2, 29, 12, 0),
                             utc(2030, 11, 30, 23, 59)};
    for (int64_t t : dates)
    {
        const double theta_s = sidereal_angle(t);
        EXPECT_GE(theta_s, 0.0);
        EXPECT_LT(theta_s, 360.0);
        // The 86164000 ms day is 90.5 ms short of the sidereal day: 0.14 degrees a year.
        EXPECT_LE(std::fabs(wrap180(theta_s + gmst(t))), 0.75 + 0.14 * years_from_2000(t)) << t;
    }
    for (int64_t t :
         {int64_t{0}, int64_t{-1}, kSiderealReferenceMs - 1, kSiderealReferenceMs + kSiderealDayMs / 2})
    {
        EXPECT_GE(sidereal_angle(t), 0.0) << t;
        EXPECT_LT(sidereal_angle(t), 360.0) << t;
    }
}

TEST(Astronomy, KeplerSteps)
{
    // With e = 0 the start value is exact and stays.
    for (double M : {0.0, 1.0, 3.0, -2.5})
    {
        double E = 99;
        solve_kepler(E, M, 0.0);
        EXPECT_EQ(E, M);
    }
    // The Moon's eccentricity: five steps reach the converged root.
    for (double M = -3.1; M < 3.2; M += 0.3)
    {
        double E = 0;
        solve_kepler(E, M, body_elements[1].e0);
        double root = M;
        for (int i = 0; i < 100; ++i)
            root = M + body_elements[1].e0 * std::sin(root);
        EXPECT_NEAR(E, root, 1e-13) << M;
    }
}

} // namespace astronomy_tests
