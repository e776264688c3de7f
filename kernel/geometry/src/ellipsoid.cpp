// Ellipsoid constants, radii of curvature, meridian arc, earth-centred conversion and the
// Tokyo/JGD2000 shift.
#include "orva/geometry/ellipsoid.h"

#include <cmath>

namespace ORVA
{

// Derives the constants of an ellipsoid from its semi-major axis and inverse flattening, and uses
// them for radii of curvature, meridian arcs and earth-centred coordinates. Init has to come
// first, because the other calculations on an ellipsoid read the members it fills. The
// Tokyo/JGD2000 shift stands apart: it is a plain linear formula that needs no ellipsoid. The
// functions in the GRS80 and BESSEL namespaces forward to the two shared instances. Angles are in
// radians throughout.
void CSpheroid::Init(double semi_major_axis, double inverse_flattening)
{
    m_a = semi_major_axis;
    m_inverse_flattening = inverse_flattening;
    m_f = 1.0 / inverse_flattening;
    m_b = (1.0 - m_f) * m_a;
    m_c = m_a * m_a / m_b;
    // An inverse flattening of 300 gives m_f = 0.003333 and m_e2 = 0.006667 - 0.000011 = 0.006656.
    // The values after this one build on it, so the order matters.
    m_e2 = 2.0 * m_f - m_f * m_f;
    m_one_minus_e2 = 1.0 - m_e2;
    m_ep2 = m_e2 / m_one_minus_e2;
    m_e = std::sqrt(m_e2);
    m_ep = std::sqrt(m_ep2);

    const double k = m_a * m_one_minus_e2;
    const double e2 = m_e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e6 * e2;
    const double e10 = e8 * e2;
    const double e12 = e10 * e2;
    const double e14 = e12 * e2;
    const double e16 = e14 * e2;
    // Coefficients of the meridian arc from the equator: m_arc[0] belongs to the latitude itself
    // and m_arc[i] to sin(2 i lat). The divisors 2, 4 up to 16 come from integrating the cosines.
    // With m_e2 = 0 only m_arc[0] = a remains.
    m_arc[0] = k * (1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 +
                    43659.0 / 65536.0 * e10 + 693693.0 / 1048576.0 * e12 + 19324305.0 / 29360128.0 * e14 +
                    4927697775.0 / 7516192768.0 * e16);
    m_arc[1] = -k / 2.0 *
               (3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 +
                72765.0 / 65536.0 * e10 + 297297.0 / 262144.0 * e12 + 135270135.0 / 117440512.0 * e14 +
                547521975.0 / 469762048.0 * e16);
    m_arc[2] = k / 4.0 *
               (15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 + 10395.0 / 16384.0 * e10 +
                1486485.0 / 2097152.0 * e12 + 45090045.0 / 58720256.0 * e14 + 766530765.0 / 939524096.0 * e16);
    m_arc[3] = -k / 6.0 *
               (35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10 + 165165.0 / 524288.0 * e12 +
                45090045.0 / 117440512.0 * e14 + 209053845.0 / 469762048.0 * e16);
    m_arc[4] = k / 8.0 *
               (315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10 + 99099.0 / 1048576.0 * e12 +
                4099095.0 / 29360128.0 * e14 + 348423075.0 / 1879048192.0 * e16);
    m_arc[5] = -k / 10.0 *
               (693.0 / 131072.0 * e10 + 9009.0 / 524288.0 * e12 + 4099095.0 / 117440512.0 * e14 +
                26801775.0 / 469762048.0 * e16);
    m_arc[6] = k / 12.0 * (3003.0 / 2097152.0 * e12 + 315315.0 / 58720256.0 * e14 + 11486475.0 / 939524096.0 * e16);
    m_arc[7] = -k / 14.0 * (45045.0 / 117440512.0 * e14 + 765765.0 / 469762048.0 * e16);
    m_arc[8] = k / 16.0 * (765765.0 / 7516192768.0 * e16);

    // The inverse of the arc series, in the third flattening n: latitude from rectifying latitude.
    const double n = m_f / (2.0 - m_f);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n;
    // The index is offset from m_arc: m_foot[0] already goes with the sine of twice the rectifying
    // latitude. Terms beyond the fifth power of n are dropped.
    m_foot[0] = 3.0 / 2.0 * n - 27.0 / 32.0 * n3 + 269.0 / 512.0 * n5;
    m_foot[1] = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    m_foot[2] = 151.0 / 96.0 * n3 - 417.0 / 128.0 * n5;
    m_foot[3] = 1097.0 / 512.0 * n4;
    m_foot[4] = 8011.0 / 2560.0 * n5;
}

double CSpheroid::calc_W2(double lat) const
{
    const double s = std::sin(lat);
    return 1.0 - m_e2 * s * s;
}

double CSpheroid::calc_W(double lat) const { return std::sqrt(calc_W2(lat)); }

double CSpheroid::calc_V2(double lat) const
{
    const double c = std::cos(lat);
    return 1.0 + m_ep2 * c * c;
}

double CSpheroid::calc_V(double lat) const { return std::sqrt(calc_V2(lat)); }

// Radius of curvature along the meridian. At a pole V is 1, so this equals m_c, as calc_N does
// there.
double CSpheroid::calc_M(double lat) const
{
    const double v = calc_V(lat);
    return m_c / (v * v * v);
}

double CSpheroid::calc_N(double lat) const { return m_a / calc_W(lat); }

// Geometric mean of calc_M and calc_N, the radius of the sphere that fits best at this latitude.
double CSpheroid::calc_R(double lat) const { return m_b / calc_W2(lat); }

double CSpheroid::calc_S(double lat) const
{
    double s = 0, c = 0;
    ::sincos(lat, &s, &c);
    return calc_S(lat, s, c);
}

void CSpheroid::bla2xyz(const latlonalt &p, point_3<double> &xyz) const
{
    const double n = calc_N(p.latitude);
    const double cl = std::cos(p.latitude);
    xyz.x = (n + p.altitude) * cl * std::cos(p.longitude);
    xyz.y = (n + p.altitude) * cl * std::sin(p.longitude);
    // The factor on n is what flattens the poles: at latitude 90 degrees n is a * a / b, and z
    // comes to b plus the altitude.
    xyz.z = (n * m_one_minus_e2 + p.altitude) * std::sin(p.latitude);
}

void CSpheroid::xyz2bla(const point_3<double> &xyz, latlonalt &p) const
{
    const double pr = std::sqrt(xyz.x * xyz.x + xyz.y * xyz.y);
    double lat = std::atan2(xyz.z, pr);
    double next = lat;
    // Starts from the geocentric latitude and refines it, because N depends on the latitude being
    // sought. A change of 1e-12 radians is a few micrometres on the ground. If the passes run out,
    // the last estimate is used.
    for (int i = 0; i < 32; ++i)
    {
        const double n = calc_N(lat);
        next = std::atan2(xyz.z, pr - n * m_e2 * std::cos(lat));
        if (std::fabs(next - lat) <= 1e-12)
            break;
        lat = next;
    }
    p.latitude = next;
    p.longitude = std::atan2(xyz.y, xyz.x);
    // Near the axis p / cos(lat) divides two vanishing numbers; Z / sin(lat) is the same height there
    // and well conditioned.
    if (std::fabs(next) > latlon_pi / 4)
        p.altitude = xyz.z / std::sin(next) - calc_N(next) * m_one_minus_e2;
    else
        p.altitude = pr / std::cos(next) - calc_N(next);
}

double latlon::distance(const latlon &o, const CSpheroid &spheroid) const
{
    return spheroid.GeodeticDistance(*this, o);
}

double CSpheroid::GeodeticDistance(const latlon *points, size_t count) const
{
    // Starting at the second point makes zero or one point give 0. The line is not closed back to
    // its start.
    double total = 0;
    for (size_t i = 1; i < count; ++i)
        total += GeodeticDistance(points[i - 1], points[i]);
    return total;
}

double CSpheroid::GeodeticDistance(const latlon_line_t &line) const
{
    return GeodeticDistance(line.data(), line.size());
}

// Initial bearing on a sphere, clockwise from north, between -pi and pi: due east along the
// equator gives pi / 2. The longitude difference needs no wrapping, as only its sine and cosine
// are used.
double CSpheroid::CalcAzimuthSimple(const latlon &p1, const latlon &p2) const
{
    const double dl = p2.longitude - p1.longitude;
    return std::atan2(std::cos(p2.latitude) * std::sin(dl),
                      std::cos(p1.latitude) * std::sin(p2.latitude) -
                          std::sin(p1.latitude) * std::cos(p2.latitude) * std::cos(dl));
}

void CSpheroid::bsl2grs(const latlon &t, latlon &j)
{
    // The constant terms are radians, so degrees must be converted beforehand. At 35 N 139 E the
    // shift is about +0.0033 degrees in latitude and -0.0031 in longitude. Both results are formed
    // before j is written, so j may be the same object as t.
    const double lat = t.latitude - 1.0695e-4 * t.latitude + 1.7464e-5 * t.longitude + 8.031481618902307e-5;
    const double lon = t.longitude - 4.6038e-5 * t.latitude - 8.3043e-5 * t.longitude + 1.752310569002307e-4;
    j = latlon(lat, lon);
}

latlon CSpheroid::bsl2grs(const latlon &tokyo)
{
    latlon j;
    bsl2grs(tokyo, j);
    return j;
}

void CSpheroid::grs2bsl(const latlon &j, latlon &t)
{
    // These are rounded coefficients of their own, so a round trip through bsl2grs comes back
    // close to the start, not exactly to it.
    const double lat = j.latitude + 1.0696e-4 * j.latitude - 1.7467e-5 * j.longitude - 8.032005217677905e-5;
    const double lon = j.longitude + 4.6047e-5 * j.latitude + 8.3049e-5 * j.longitude - 1.7524851019275062e-4;
    t = latlon(lat, lon);
}

latlon CSpheroid::grs2bsl(const latlon &jgd)
{
    latlon t;
    grs2bsl(jgd, t);
    return t;
}

namespace GRS80
{
void bla2xyz(const latlonalt &p, point_3<double> &xyz) { CSpheroid::GRS80().bla2xyz(p, xyz); }
void xyz2bla(const point_3<double> &xyz, latlonalt &p) { CSpheroid::GRS80().xyz2bla(xyz, p); }
double geodetic_distance(const latlon &p1, const latlon &p2) { return CSpheroid::GRS80().GeodeticDistance(p1, p2); }
double geodetic_distance(const latlon *points, size_t count) { return CSpheroid::GRS80().GeodeticDistance(points, count); }
double geodetic_distance(const latlon_line_t &line) { return CSpheroid::GRS80().GeodeticDistance(line); }
// Length along the line between two positions. When closed, it runs forward from a, passing vertex
// 0 if b lies before it; a position outside the line gives 0.
double geodetic_distance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b, bool closed)
{
    return CSpheroid::GRS80().GeodeticDistance(line, a, b, closed);
}
} // namespace GRS80

namespace BESSEL
{
void bla2xyz(const latlonalt &p, point_3<double> &xyz) { CSpheroid::Bessel().bla2xyz(p, xyz); }
void xyz2bla(const point_3<double> &xyz, latlonalt &p) { CSpheroid::Bessel().xyz2bla(xyz, p); }
double geodetic_distance(const latlon &p1, const latlon &p2) { return CSpheroid::Bessel().GeodeticDistance(p1, p2); }
double geodetic_distance(const latlon *points, size_t count) { return CSpheroid::Bessel().GeodeticDistance(points, count); }
double geodetic_distance(const latlon_line_t &line) { return CSpheroid::Bessel().GeodeticDistance(line); }
// Expects Tokyo coordinates as they are; no datum shift is applied on the way.
double geodetic_distance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b, bool closed)
{
    return CSpheroid::Bessel().GeodeticDistance(line, a, b, closed);
}
} // namespace BESSEL

} // namespace ORVA
