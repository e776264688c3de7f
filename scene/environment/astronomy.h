// The astronomy of the 3-D view: the precession of the equinoxes (IAU 1976 angles and the
// obliquity of the date), catalogue places moved from the J2000 equator to the equator of the date,
// the Moon from mean orbital elements with Kepler's equation and a short list of perturbations, and
// the scene points of celestial directions.
//
// Times are the kernel's milliseconds from midnight of Julian day 0. The precession angles take
// the whole day number, so they stay constant through a day; the orbital elements take the
// fractional day counted from the J2000.0 instant (2000-01-01 12:00). Plain arithmetic on doubles,
// no state: any thread may call these.
#pragma once

#include <orva/geometry/values.h>

#include <cstdint>

namespace ORVA
{
namespace detail
{
// Radians: zeta, z, theta of the precession, then the obliquity of the ecliptic of the date.
struct precession_angles
{
    double zeta;
    double z;
    double theta;
    double epsilon;
};

// Mean elements of a body, angles in radians (rates per day, or terms of T and T squared in
// Julian centuries); a in astronomical units for the Sun, earth radii for the Moon.
struct orbital_elements
{
    double L0, L1, L2;
    double w0, w1, w2;
    double e0, e1;
    double node0, node1, node2;
    double i0, i1;
    double a;
};

// Row 0 the Sun, row 1 the Moon.
extern const orbital_elements body_elements[2];

// Milliseconds of a day, of a sidereal day and of the sidereal year, and the reference instants
// of the sidereal angle and of the Sun's longitude in the kernel's count.
inline constexpr int64_t kDayMs = 86400000;
inline constexpr int64_t kSiderealDayMs = 86164000;
inline constexpr int64_t kSiderealReferenceMs = 211813550409600;
inline constexpr int64_t kSiderealYearMs = 31558149504;
inline constexpr int64_t kSunReferenceMs = 211820566846310;
// The radius of the scene's celestial directions: a point at altitude h lies at h + this.
inline constexpr double kSkyBaseRadius = 6370000.0;

precession_angles &calc_precession(precession_angles &out, int64_t t);
// in = (right ascension, declination) of J2000 in degrees; out the same of the date, the right
// ascension in [0, 360).
void precess_radec(const double in[2], double out[2], const precession_angles &p);
// The eccentric anomaly for mean anomaly M and eccentricity e (radians): a second-order start and
// exactly five Newton steps.
void solve_kepler(double &E, double M, double e);
// Geocentric ecliptic longitude and latitude (degrees, not reduced) and distance in the row's unit.
// The Moon's periodic terms are added for row 1 of the table only.
void calc_body_position(const orbital_elements &row, int64_t t, double lonlat[2], double &r);

// The sidereal angle of the view time in degrees, [0, 360).
double sidereal_angle(int64_t t);
// The scene point of a celestial direction (declination and right ascension in degrees) at an
// altitude, turned about the polar axis by the sidereal angle (degrees).
point_3<double> celestial_point(double declination, double right_ascension, double altitude, double theta_s);
} // namespace detail
} // namespace ORVA
