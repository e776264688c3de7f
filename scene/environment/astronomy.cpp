/*
 * Turns a time in the kernel's milliseconds into angles and places on the sky, with functions that
 * share nothing but the constant element table. calc_precession fills the angles that
 * precess_radec then applies to a catalogue place. calc_body_position evaluates one row of the
 * table, has solve_kepler find the eccentric anomaly and returns ecliptic coordinates.
 * sidereal_angle supplies the turn that celestial_point takes to place a direction in the scene.
 * Callers see degrees, except for the precession angles, the element table and solve_kepler, which
 * are in radians.
 */
#include "astronomy.h"
#include "scene_constants.h"

#include <orva/geometry/earth_frame.h>

#include <cmath>

namespace ORVA
{
namespace detail
{
namespace
{
constexpr int64_t kJ2000Day = 2451545;

// The orbital elements count days from the J2000.0 instant, noon of 2000-01-01. The kernel's day
// count starts at midnight, so its day 2451545 begins half a day before that instant.
double element_days(int64_t t)
{
    return static_cast<double>(t) / static_cast<double>(kDayMs) - 2451545.5;
}
} // namespace

// The row order matters: calc_body_position reads row 0 for the Moon's perturbations and
// recognises the Moon by the address of row 1. Within a row the eccentricity pair comes before the
// node's three terms.
const orbital_elements body_elements[2] = {
    {4.895063866544676, 0.017202791695589855, 5.235987755982989e-06, 4.938187461702952, 8.217010118389304e-07,
     8.726646259971648e-06, 0.016709, -4.2e-05, 0, 0, 0, 0, 0, 1.000001},
    {3.8103434817594524, 0.22997150212419115, -2.6179938779914945e-05, 1.4547877820733375,
     0.0019443582223113533, -0.00017976891295541595, 0.055546, 0, 2.1824399818393014, -0.0009242174633108725,
     3.665191429188092e-05, 0.0900012190046664, 0, 60.11122},
};

precession_angles &calc_precession(precession_angles &out, int64_t t)
{
    const int64_t n = t / kDayMs;
    const double T = static_cast<double>(n - kJ2000Day) / 36525.0;
    const double T2 = T * T, T3 = T2 * T;
    out.zeta = (0.6406161388888889 * T + 8.385555555555555e-05 * T2 + 4.999444444444445e-06 * T3) * kDegToRad;
    out.z = (0.6406161388888889 * T + 0.0003040777777777778 * T2 + 5.056388888888889e-06 * T3) * kDegToRad;
    out.theta =
        (0.5567530277777778 * T - 0.00011851388888888888 * T2 - 1.1620277777777778e-05 * T3) * kDegToRad;
    out.epsilon = (23.43929111111111 - 0.013004166666666666 * T - 1.638888888888889e-07 * T2 +
                   5.036111111111111e-07 * T3) *
                  kDegToRad;
    return out;
}

void precess_radec(const double in[2], double out[2], const precession_angles &p)
{
    // Both inputs are read before out is written, so in and out may be the same array.
    const double a0 = in[0] * kDegToRad, d0 = in[1] * kDegToRad;
    const double cd = std::cos(d0), sd = std::sin(d0);
    const double c = std::cos(a0 + p.zeta), s = std::sin(a0 + p.zeta);
    const double ct = std::cos(p.theta), st = std::sin(p.theta);
    double A = std::fmod(std::atan2(cd * s, ct * cd * c - st * sd) + p.z, 2 * kPi);
    if (A < 0)
        A += 2 * kPi;
    const double d = std::asin(st * cd * c + ct * sd);
    out[0] = A * kRadToDeg;
    out[1] = d * kRadToDeg;
}

void solve_kepler(double &E, double M, double e)
{
    // The Newton steps solve E - e sin E = M; their divisor 1 - e cos E stays positive as long as
    // e is below 1.
    E = M + e * std::sin(M) + (e * e / 2) * std::sin(2 * M);
    for (int step = 0; step < 5; ++step)
        E = E + (M - E + e * std::sin(E)) / (1 - e * std::cos(E));
}

void calc_body_position(const orbital_elements &row, int64_t t, double lonlat[2], double &r)
{
    const double d = element_days(t);
    const double T = d / 36525.0, T2 = T * T;
    const double L = row.L0 + row.L1 * d + row.L2 * T2;
    const double w = row.w0 + row.w1 * d + row.w2 * T2;
    const double node = row.node0 + row.node1 * d + row.node2 * T2;
    const double e = row.e0 + row.e1 * T;
    const double i = row.i0 + row.i1 * T;

    double E = 0;
    solve_kepler(E, L - w, e);
    const double v = 2 * std::atan(std::tan(E / 2) * std::sqrt((1 + e) / (1 - e)));
    const double u = v + w - node;
    double lambda = node + std::atan(std::cos(i) * std::sin(u) / std::cos(u));
    // atan loses the quadrant. With no inclination and u = 120 degrees it gives -60, and the half
    // turn added here restores 120.
    if (std::cos(u) < 0)
        lambda += kPi;
    double beta = std::asin(std::sin(i) * std::sin(u));

    // The test is on the address, so a copy of the Moon's row gets the plain ellipse. The largest
    // term below, 0.02217 rad, is the evection of 1.27 degrees.
    if (&row == &body_elements[1])
    {
        const orbital_elements &sun = body_elements[0];
        const double Ls = sun.L0 + sun.L1 * d + sun.L2 * T2;
        const double ws = sun.w0 + sun.w1 * d + sun.w2 * T2;
        lambda +=
            0.011519173063162575 * std::sin(2 * (L - Ls)) + 0.022165681500327987 * std::sin(L - 2 * Ls + w) -
            0.0033161255787892262 * std::sin(Ls - ws) - 0.0019198621771937625 * std::sin(2 * (L - node)) +
            0.0010471975511965976 * std::sin(2 * (w - Ls)) +
            0.0010471975511965976 * std::sin(w + L - 3 * Ls + ws);
        beta += 0.0010471975511965976 * std::sin(2 * L - 2 * Ls - node + w) +
                0.00301941960595019 * std::sin(L - 2 * Ls + node);
    }
    lonlat[0] = lambda * kRadToDeg;
    lonlat[1] = beta * kRadToDeg;
    // The perturbations move only the direction; the distance remains that of the ellipse.
    r = row.a * (1 - e * std::cos(E));
}

double sidereal_angle(int64_t t)
{
    // The remainder is taken in integers, so no precision is lost on the large count. A quarter of
    // a sidereal day, 21541000 ms, gives -90 and is returned as 270.
    const int64_t rest = (t - kSiderealReferenceMs) % kSiderealDayMs;
    double theta =
        std::fmod(-(static_cast<double>(rest) * 360.0 / static_cast<double>(kSiderealDayMs)), 360.0);
    if (theta < 0)
        theta += 360.0;
    return theta;
}

point_3<double> celestial_point(double declination, double right_ascension, double altitude, double theta_s)
{
    vector_3<double> unit;
    bl2g(latlon{declination * kDegToRad, right_ascension * kDegToRad}, unit);
    const double radius = altitude + kSkyBaseRadius;
    const double x = unit.x * radius, y = unit.y * radius, z = unit.z * radius;
    const double c = std::cos(theta_s * kDegToRad), s = std::sin(theta_s * kDegToRad);
    return {x * c - y * s, y * c + x * s, z};
}
} // namespace detail
} // namespace ORVA
