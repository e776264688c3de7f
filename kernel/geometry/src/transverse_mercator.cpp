// Gauss-Krüger series, scale factor, rectangle check, densifying, and the zone systems.
#include "orva/geometry/transverse_mercator.h"

#include "geodetic_instances.h"
#include "tm_series.h"

#include <cmath>
#include <limits>

namespace ORVA
{

namespace
{

constexpr double degree = 0.017453292519943295;
// Longest piece, in plane units, that `split` leaves between two neighbouring points.
constexpr double densify_step = 20000.0;

// Degrees and minutes to radians: 139 and 50 give 139.8333 degrees, or 2.44055. The divisor is
// 60.0 because an integer division would drop the minutes.
constexpr latlon japan_zone(int lat_deg, int lat_min, int lon_deg, int lon_min)
{
    return latlon((lat_deg + lat_min / 60.0) * degree, (lon_deg + lon_min / 60.0) * degree);
}

// Indexed by zone number less one, so the order is part of the meaning: zone 9 is entry 8, at 36
// degrees north, 139 degrees 50 minutes east.
constexpr latlon japan_zones[19] = {
    japan_zone(33, 0, 129, 30), japan_zone(33, 0, 131, 0),  japan_zone(36, 0, 132, 10),
    japan_zone(33, 0, 133, 30), japan_zone(36, 0, 134, 20), japan_zone(36, 0, 136, 0),
    japan_zone(36, 0, 137, 10), japan_zone(36, 0, 138, 30), japan_zone(36, 0, 139, 50),
    japan_zone(40, 0, 140, 50), japan_zone(44, 0, 140, 15), japan_zone(44, 0, 142, 15),
    japan_zone(44, 0, 144, 15), japan_zone(26, 0, 142, 0),  japan_zone(26, 0, 127, 30),
    japan_zone(26, 0, 124, 0),  japan_zone(26, 0, 131, 0),  japan_zone(20, 0, 136, 0),
    japan_zone(26, 0, 154, 0),
};

constexpr double utm_scale_factor = 0.9996;
// Added after scaling, this puts the central meridian at x = 500,000, so that points somewhat west
// of it still have a positive x.
constexpr double utm_false_easting = 500000.0;
// Southern northings count down from this value at the equator and so stay positive.
constexpr double utm_false_northing_south = 10000000.0;
constexpr double japan_scale_factor = 0.9999;

// Zones are 6 degrees wide: zone 1 is centred on -177 degrees, zone 31 on 3 and zone 60 on 177.
// The range is not checked here, so callers test the zone first.
latlon utm_origin(unsigned zone)
{
    return latlon(0, (6.0 * zone - 183.0) * degree);
}

// The origin is written only for a zone in range, so that a failing call leaves no output.
bool utm_zone_origin(unsigned zone, latlon &o)
{
    if (zone < 1 || zone > 60)
        return false;
    o = utm_origin(zone);
    return true;
}

bool japan_zone_origin(unsigned zone, latlon &o)
{
    // Zone 0 has to be refused before the lookup: the zone is unsigned, and 0 - 1 would wrap to a
    // huge index.
    if (zone < 1 || zone > 19)
        return false;
    o = japan_zones[zone - 1];
    return true;
}

// Turns the sine and cosine of an angle into those of the angle plus a small one (at most a few
// thousandths of a radian, where the series below are exact to rounding).
[[gnu::always_inline]] inline void rotate(double &s, double &c, double small)
{
    const double d2 = small * small;
    // Nested Taylor polynomials: the sine runs to the fifth power of the angle and the cosine to
    // the sixth, which saves a library call.
    const double sin_small = small * (1.0 - d2 * (1.0 / 6.0) * (1.0 - d2 * (1.0 / 20.0)));
    const double cos_small = 1.0 - d2 * 0.5 * (1.0 - d2 * (1.0 / 12.0) * (1.0 - d2 * (1.0 / 30.0)));
    // Addition theorems. Both results are formed from the old pair before either is overwritten.
    const double s1 = s * cos_small + c * sin_small;
    const double c1 = c * cos_small - s * sin_small;
    s = s1;
    c = c1;
}

} // namespace

namespace detail
{

// For callers without the origin's arc at hand; those projecting many points compute it once and
// call the function below.
double footpoint_latitude(const CSpheroid &sp, double origin_latitude, double arc, int *steps)
{
    return footpoint_latitude_from_arc(sp, origin_latitude, sp.calc_S(origin_latitude), arc, steps);
}

// Solves calc_S(phi) = s0 + arc for phi. s0 must be the arc of origin_latitude on the same
// spheroid, because the branch for an arc of 0 starts from the latitude and the other branch from
// s0 alone.
double footpoint_latitude_from_arc(const CSpheroid &sp, double origin_latitude, double s0, double arc,
                                   int *steps, double *sin_result, double *cos_result)
{
    // The rectifying latitude and its series put the first guess within about 1e-16 of the root,
    // so one Halley step usually ends the search. The guess's sine and cosine follow from those of
    // the rectifying latitude by a rotation through the series' small correction, and those of each
    // step's result from the step before in the same way, so one sine and cosine serve them all.
    double phi = origin_latitude;
    double s = 0, c = 0;
    if (arc == 0)
        ::sincos(phi, &s, &c);
    else
    {
        // Dividing the arc by the leading coefficient gives an angle that grows evenly with the
        // distance along the meridian; the series then corrects it to a latitude.
        const double mu = (s0 + arc) / sp.arc_coefficient(0);
        ::sincos(mu, &s, &c);
        double sines[8];
        CSpheroid::even_multiple_sines(s, c, sines);
        double correction = 0.0;
#pragma GCC unroll 5
        // The coefficients count from 1 and the sines from 0, hence j - 1. Five of the eight sines
        // are used.
        for (size_t j = 1; j <= 5; ++j)
            correction += sp.footpoint_coefficient(j) * sines[j - 1];
        phi = mu + correction;
        // Keeps s and c in step with phi. The loop hands all three to calc_S, which would
        // otherwise get the sine and cosine of another angle.
        rotate(s, c, correction);
    }

    const double two_a_one_minus_e2 = 2.0 * sp.a() * sp.one_minus_e2();
    double next = phi;
    int step = 0;
    // The bound ends the loop even when the arc is NaN: no comparison with the threshold succeeds
    // then, and NaN is returned after 32 steps.
    while (step < 32)
    {
        ++step;
        // Residual in metres, positive when phi lies too far north.
        const double r = sp.calc_S(phi, s, c) - s0 - arc;
        const double w = std::sqrt(1.0 - sp.e2() * s * s);
        // Halley's step with f = r and f' = a(1 - e2) / w^3, the meridian radius of curvature.
        // Numerator and denominator are both multiplied by w^3, so no division by w remains; the
        // last term carries the second derivative.
        next = phi - 2.0 * r * w * w * w / (two_a_one_minus_e2 - 3.0 * sp.e2() * r * s * c * w);
        const double delta = next - phi;
        // The threshold is about 0.6 mm along the Earth's meridian. Convergence is of third order,
        // so after a step this small the remaining error is far below it.
        if (std::fabs(delta) < 9.696273622190721e-11)
        {
            // The function returns `next`, so the sine and cosine move on from phi to match it.
            rotate(s, c, delta);
            break;
        }
        phi = next;
        ::sincos(phi, &s, &c);
    }
    if (steps)
        *steps = step;
    if (sin_result)
        *sin_result = s;
    if (cos_result)
        *cos_result = c;
    return next;
}

} // namespace detail

// Spheroids are compared by value, so two projections holding separate copies can be equal. Two
// unset ones match on this point, while a set and an unset one differ; the first test also keeps
// the second from reading through a null pointer.
bool CTransverseMercator::operator==(const CTransverseMercator &o) const
{
    if ((m_spheroid == nullptr) != (o.m_spheroid == nullptr))
        return false;
    if (m_spheroid && *m_spheroid != *o.m_spheroid)
        return false;
    return m_origin == o.m_origin && m_scale_factor == o.m_scale_factor && m_offset.x == o.m_offset.x &&
           m_offset.y == o.m_offset.y;
}

// The given origin replaces the projection's own for this call, while the spheroid, scale factor
// and offset remain those of the object. The zone functions below rely on this to serve many zones
// with one projection.
void CTransverseMercator::bl2xy(const latlon &origin, const latlon &p, point_2<double> &xy,
                                double *convergence) const
{
    forward(origin, origin_arc(origin), p, xy, convergence);
}

// One sine and cosine of the latitude serve the tangent, the radius of curvature and the arc.
void CTransverseMercator::forward(const latlon &origin, double origin_arc, const latlon &p,
                                  point_2<double> &xy, double *convergence) const
{
    const CSpheroid &sp = *m_spheroid;
    const double phi = p.latitude;
    // The difference goes into the series unreduced, so the point's longitude has to be on the
    // same turn as the origin's.
    const double dl = p.longitude - origin.longitude;
    double s = 0, c = 0;
    ::sincos(phi, &s, &c);
    const double t = s / c;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    // n2 is the second eccentricity squared times the squared cosine, and n below is the radius of
    // curvature across the meridian.
    const double n2 = sp.ep2() * c * c, n4 = n2 * n2;
    const double n = sp.a() / std::sqrt(1.0 - sp.e2() * s * s);
    const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;
    const double l2 = dl * dl, l3 = l2 * dl, l4 = l2 * l2, l5 = l4 * dl, l6 = l4 * l2, l7 = l6 * dl,
                 l8 = l4 * l4;

    // Meridian arc from the origin plus even powers of dl: points equally far east and west of the
    // central meridian get the same northing.
    const double y =
        sp.calc_S(phi, s, c) - origin_arc + n * c2 * t * l2 / 2.0 +
        n * c4 * t * (5.0 - t2 + 9.0 * n2 + 4.0 * n4) * l4 * (1.0 / 24.0) -
        n * c6 * t * (-61.0 + 58.0 * t2 - t4 - 270.0 * n2 + 330.0 * t2 * n2) * l6 * (1.0 / 720.0) -
        n * c8 * t * (-1385.0 + 3111.0 * t2 - 543.0 * t4 + t6) * l8 * (1.0 / 40320.0);
    // Odd powers of dl, so x takes its sign from the side of the meridian. At dl = 0 it is 0, and
    // the final easting is then exactly the offset.
    const double x = n * c * dl - n * c3 * (-1.0 + t2 - n2) * l3 * (1.0 / 6.0) -
                     n * c5 * (-5.0 + 18.0 * t2 - t4 - 14.0 * n2 + 58.0 * t2 * n2) * l5 * (1.0 / 120.0) -
                     n * c7 * (-61.0 + 479.0 * t2 - 179.0 * t4 + t6) * l7 * (1.0 / 5040.0);
    // The offset is added after scaling and is not scaled itself; the inverse undoes the two in
    // the opposite order.
    xy.x = m_scale_factor * x + m_offset.x;
    xy.y = m_scale_factor * y + m_offset.y;
    // In radians and optional. The leading term is sin(latitude) * dl, so it vanishes on the
    // central meridian and is positive to the east of it in the northern hemisphere.
    if (convergence)
        *convergence = t * c * dl + t * c3 * (1.0 + 3.0 * n2 + 2.0 * n4) * l3 * (1.0 / 3.0) +
                       t * c5 * (2.0 - t2) * l5 * (1.0 / 15.0);
}

void CTransverseMercator::bl2xy(const latlon &p, point_2<double> &xy, double *convergence) const
{
    bl2xy(m_origin, p, xy, convergence);
}

point_2<double> CTransverseMercator::bl2xy(const latlon &p) const
{
    point_2<double> xy;
    bl2xy(m_origin, p, xy, nullptr);
    return xy;
}

void CTransverseMercator::bl2xy(const latlon_line_t &line, std::vector<point_2<double>> &xy) const
{
    bl2xy(m_origin, line, xy);
}

// The origin's arc is the same for the whole line, so it is computed once instead of per point.
// Earlier contents of xy are replaced, and xy[i] belongs to line[i].
void CTransverseMercator::bl2xy(const latlon &origin, const latlon_line_t &line,
                                std::vector<point_2<double>> &xy) const
{
    xy.resize(line.size());
    const double arc0 = origin_arc(origin);
    for (size_t i = 0; i < line.size(); ++i)
        forward(origin, arc0, line[i], xy[i], nullptr);
}

void CTransverseMercator::xy2bl(const latlon &origin, const point_2<double> &xy, latlon &p,
                                double *convergence) const
{
    inverse(origin, origin_arc(origin), xy, p, convergence);
}

// Two stages: the footpoint depends on the northing alone, the series on the easting. The split
// lets a row of points with one northing share the iterative part.
void CTransverseMercator::inverse(const latlon &origin, double origin_arc, const point_2<double> &xy,
                                  latlon &p, double *convergence) const
{
    inverse_series(origin, inverse_footpoint(origin, origin_arc, xy.y), xy.x, p, convergence);
}

CTransverseMercator::footpoint CTransverseMercator::inverse_footpoint(const latlon &origin, double origin_arc,
                                                                      double y) const
{
    footpoint foot{};
    // Offset first, then scale. With an offset of 0 and a scale of 0.9996, y = 4,000,000 becomes
    // an arc of 4,001,600.64 m; y equal to the offset gives an arc of 0, and so the origin's
    // latitude.
    foot.phi1 =
        detail::footpoint_latitude_from_arc(*m_spheroid, origin.latitude, origin_arc,
                                            (y - m_offset.y) / m_scale_factor, nullptr, &foot.s, &foot.c);
    return foot;
}

// Converts `count` points that share one y, solving for the footpoint once. `positions` must have
// room for `count` entries.
void CTransverseMercator::xy2bl_row(double y, const double *x, size_t count, latlon *positions) const
{
    if (count == 0)
        return;
    const footpoint foot = inverse_footpoint(m_origin, origin_arc(m_origin), y);
    for (size_t k = 0; k < count; ++k)
        inverse_series(m_origin, foot, x[k], positions[k], nullptr);
}

// `foot` must hold the sine and cosine of its own phi1, since they are used here without being
// recomputed.
void CTransverseMercator::inverse_series(const latlon &origin, const footpoint &foot, double x, latlon &p,
                                         double *convergence) const
{
    const CSpheroid &sp = *m_spheroid;
    const double y1 = (x - m_offset.x) / m_scale_factor;
    const double s = foot.s, c = foot.c;
    const double phi1 = foot.phi1;
    // The series run in q, the easting over the radius of curvature, and divide by the cosine once.
    const double inverse_c = 1.0 / c;
    const double t = s * inverse_c;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double n2 = sp.ep2() * c * c, n4 = n2 * n2;
    const double q = y1 * std::sqrt(1.0 - sp.e2() * s * s) / sp.a();
    const double q2 = q * q, q3 = q2 * q, q4 = q2 * q2, q5 = q4 * q, q6 = q4 * q2, q7 = q6 * q, q8 = q4 * q4;

    // Even powers of q correct the footpoint latitude; the leading one pulls it towards the
    // equator on either side of the meridian. At q = 0 the result is phi1 itself.
    p.latitude =
        phi1 - t * (1.0 + n2) * q2 / 2.0 +
        t * (5.0 + 3.0 * t2 + 6.0 * n2 - 6.0 * t2 * n2 - 3.0 * n4 - 9.0 * t2 * n4) * q4 * (1.0 / 24.0) -
        t * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * n2 - 162.0 * t2 * n2 - 45.0 * t4 * n2) * q6 *
            (1.0 / 720.0) +
        t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * q8 * (1.0 / 40320.0);
    // Odd powers of q, divided by the cosine as a whole because a given easting spans more
    // longitude nearer a pole. The sum is not brought back into a fixed range, so it can pass 180
    // degrees.
    p.longitude =
        origin.longitude + (q - (1.0 + 2.0 * t2 + n2) * q3 * (1.0 / 6.0) +
                            (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * n2 + 8.0 * t2 * n2) * q5 * (1.0 / 120.0) -
                            (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * q7 * (1.0 / 5040.0)) *
                               inverse_c;
    if (convergence)
        *convergence = t * q - t * (1.0 + t2 - n2) * q3 * (1.0 / 3.0) +
                       t * (1.0 + t2) * (2.0 + 3.0 * t2) * q5 * (1.0 / 15.0);
}

void CTransverseMercator::xy2bl(const point_2<double> &xy, latlon &p, double *convergence) const
{
    xy2bl(m_origin, xy, p, convergence);
}

latlon CTransverseMercator::xy2bl(const point_2<double> &xy) const
{
    latlon p;
    xy2bl(m_origin, xy, p, nullptr);
    return p;
}

void CTransverseMercator::xy2bl(const std::vector<point_2<double>> &xy, latlon_line_t &line) const
{
    xy2bl(m_origin, xy, line);
}

void CTransverseMercator::xy2bl(const latlon &origin, const std::vector<point_2<double>> &xy,
                                latlon_line_t &line) const
{
    line.resize(xy.size());
    const double arc0 = origin_arc(origin);
    for (size_t i = 0; i < xy.size(); ++i)
        inverse(origin, arc0, xy[i], line[i], nullptr);
}

namespace
{
// Order: left bottom, right bottom, right top, left top. CheckValid and the rectangle form of
// `split` address the corners by these indices.
void rect_corners(const rect_2<double> &r, point_2<double> *corners)
{
    corners[0] = {r.left, r.bottom};
    corners[1] = {r.right, r.bottom};
    corners[2] = {r.right, r.top};
    corners[3] = {r.left, r.top};
}
} // namespace

// `corners` must have room for four entries.
void CTransverseMercator::xy2bl(const rect_2<double> &rect, latlon *corners) const
{
    point_2<double> xy[4];
    rect_corners(rect, xy);
    for (int i = 0; i < 4; ++i)
        xy2bl(m_origin, xy[i], corners[i], nullptr);
}

void CTransverseMercator::xy2bl(const rect_2<double> &rect, latlon_line_t &line) const
{
    line.resize(4);
    xy2bl(rect, line.data());
}

// Uses the easting of `xy` and the separately given latitude, which must belong to the same point;
// the northing is not read.
double CTransverseMercator::CalcScaleFactor(const point_2<double> &xy, angle_2<double> latitude) const
{
    const CSpheroid &sp = *m_spheroid;
    const double e = xy.x - m_offset.x;
    const double c = std::cos(latitude.value);
    const double n2 = 1.0 + sp.ep2() * c * c;
    // n2 is 1 plus the squared term here, unlike in the series above. m and n are the radii of
    // curvature along and across the meridian, and their product is the squared mean radius.
    const double m = sp.c() / (n2 * std::sqrt(n2));
    const double n = sp.c() / std::sqrt(n2);
    const double r2 = m * n;
    const double k2 = m_scale_factor * m_scale_factor;
    const double e2 = e * e;
    // On the central meridian this is the bare scale factor. With 0.9996 and an easting 200 km off
    // the meridian, the quadratic term adds about 0.0005, giving about 1.0001.
    return m_scale_factor * (1.0 + e2 / (2.0 * r2 * k2) + e2 * e2 / (24.0 * r2 * r2 * k2 * k2));
}

double CTransverseMercator::CalcMaxScaleFactor(const std::vector<point_2<double>> &xy,
                                               const latlon_line_t &positions) const
{
    // Surplus entries of the longer list are ignored. Empty input returns 0, which no real point
    // yields.
    const size_t n = std::min(xy.size(), positions.size());
    double best = 0;
    for (size_t i = 0; i < n; ++i)
        best = std::max(best, CalcScaleFactor(xy[i], positions[i]));
    return best;
}

// `corners` needs room for four entries and is filled as the test proceeds, so a false result may
// leave it partly written.
bool CTransverseMercator::CheckValid(const rect_2<double> &rect, latlon *corners) const
{
    // Inverted rectangles are refused; one of zero width or height passes.
    if (rect.left > rect.right || rect.bottom > rect.top)
        return false;
    point_2<double> xy[4];
    rect_corners(rect, xy);
    for (int i = 0; i < 4; ++i)
    {
        xy2bl(m_origin, xy[i], corners[i], nullptr);
        // A corner beyond a pole (or not a number) cannot be shown.
        if (!(std::fabs(corners[i].latitude) <= latlon_pi_2))
            return false;
        // Refuses a corner where lengths are enlarged by more than a tenth.
        if (CalcScaleFactor(xy[i], corners[i]) > 1.1)
            return false;
    }
    // Corners 0 and 1 are the bottom edge, 3 and 2 the top: on both, the left end must not lie
    // east of the right end, and by the next test they may not span more than half a turn.
    if (corners[0].longitude > corners[1].longitude || corners[3].longitude > corners[2].longitude)
        return false;
    if (corners[1].longitude - corners[0].longitude > latlon_pi ||
        corners[2].longitude - corners[3].longitude > latlon_pi)
        return false;
    return true;
}

void CTransverseMercator::split(latlon_line_t &line, const point_2<double> &start, const point_2<double> &end,
                                bool include_start) const
{
    // Coordinates come from projects and user input: nothing sensible can be appended for a point that
    // is not finite, and converting a non-finite or huge count to an integer is undefined.
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
        return;
    const double d = std::hypot(end.x - start.x, end.y - start.y);
    // A short segment needs no inner points. Callers chaining segments leave out the start, which
    // the previous call has already appended as its end.
    if (!(d > densify_step))
    {
        if (include_start)
            line.push_back(xy2bl(start));
        line.push_back(xy2bl(end));
        return;
    }
    // For d = 50,000 this is 3 steps of about 16,667: four points with the start, three without
    // it.
    const double steps = std::ceil(d / densify_step);
    // Finite ends can still lie so far apart that the distance overflows to infinity; the test
    // stops that before the conversion.
    if (!(steps < static_cast<double>(std::numeric_limits<size_t>::max())))
        return;
    const size_t n = static_cast<size_t>(steps);
    const size_t first = include_start ? 0 : 1;
    line.reserve(line.size() + (n + 1 - first));
    // r runs up to n inclusive, so the end is appended by the loop itself, at f = 1.
    for (size_t r = first; r <= n; ++r)
    {
        const double f = static_cast<double>(r) / static_cast<double>(n);
        line.push_back(
            xy2bl(point_2<double>{start.x + f * (end.x - start.x), start.y + f * (end.y - start.y)}));
    }
}

latlon_line_t CTransverseMercator::split(const point_2<double> &start, const point_2<double> &end) const
{
    latlon_line_t line;
    split(line, start, end, true);
    return line;
}

// Goes down the left edge, along the bottom, up the right and back along the top. Leaving out the
// starts puts each corner in once, with no repeated closing point: a square of 10 km yields the
// four corners, beginning at the left bottom.
latlon_line_t CTransverseMercator::split(const rect_2<double> &rect) const
{
    point_2<double> c[4];
    rect_corners(rect, c);
    latlon_line_t line;
    split(line, c[3], c[0], false);
    split(line, c[0], c[1], false);
    split(line, c[1], c[2], false);
    split(line, c[2], c[3], false);
    return line;
}

// The result of Init is not passed on: a zone outside 1 to 60 leaves the object as the base
// constructor made it.
CTmUTM::CTmUTM(unsigned zone, bool southern)
{
    Init(zone, southern);
}

// Tests the zone before changing anything, so a refused call keeps the previous setup.
bool CTmUTM::Init(unsigned zone, bool southern)
{
    if (zone < 1 || zone > 60)
        return false;
    CTransverseMercator::Init(CSpheroid::GRS80(), utm_origin(zone), utm_scale_factor,
                              {utm_false_easting, southern ? utm_false_northing_south : 0.0});
    return true;
}

// Takes an origin of the caller's choice. The false northing follows from `southern`, not from the
// origin's latitude.
void CTmUTM::Init(const latlon &origin, bool southern)
{
    CTransverseMercator::Init(CSpheroid::GRS80(), origin, utm_scale_factor,
                              {utm_false_easting, southern ? utm_false_northing_south : 0.0});
}

// The latitude plays no part, so the zones are plain strips of 6 degrees. Returns 0, which is no
// zone, when the longitude is not finite.
unsigned CTmUTM::NearestZone(const latlon &position)
{
    double l = std::fmod(position.longitude / degree, 360.0);
    // A longitude that is not a number has no zone.
    if (!std::isfinite(l))
        return 0;
    // fmod keeps the sign of its argument, so negative longitudes are moved up by a turn before
    // the unsigned conversion.
    if (l < 0)
        l += 360.0;
    const unsigned whole = static_cast<unsigned>(l);
    // Longitude 0 starts zone 31, hence the 30. For 139.7 degrees: 139 / 6 = 23, plus 30 is 53,
    // plus 1 is zone 54. For -75, taken as 285: 47 + 30 = 77, modulo 60 is 17, so zone 18.
    return (whole / 6 + 30) % 60 + 1;
}

latlon CTmUTM::NearestOrigin(const latlon &position)
{
    return GetOrigin(NearestZone(position));
}

// An invalid zone yields (0, 0), which cannot be mistaken for a real origin because no zone has
// its central meridian at 0 degrees.
latlon CTmUTM::GetOrigin(unsigned zone)
{
    latlon o(0, 0);
    GetOrigin(zone, o);
    return o;
}

// Clears the output first, so unlike utm_zone_origin a failing call does write it.
bool CTmUTM::GetOrigin(unsigned zone, latlon &origin)
{
    origin = latlon(0, 0);
    return utm_zone_origin(zone, origin);
}

// The spheroid is the caller's, as the same zone origins serve more than one datum. With no false
// offset, coordinates are negative west and south of the origin.
bool CTmJPRCS::Init(const CSpheroid &spheroid, unsigned zone)
{
    if (zone < 1 || zone > 19)
        return false;
    CTransverseMercator::Init(spheroid, japan_zones[zone - 1], japan_scale_factor, {0.0, 0.0});
    return true;
}

void CTmJPRCS::Init(const CSpheroid &spheroid, const latlon &origin)
{
    CTransverseMercator::Init(spheroid, origin, japan_scale_factor, {0.0, 0.0});
}

latlon CTmJPRCS::GetOrigin(unsigned zone)
{
    latlon o(0, 0);
    GetOrigin(zone, o);
    return o;
}

bool CTmJPRCS::GetOrigin(unsigned zone, latlon &origin)
{
    origin = latlon(0, 0);
    return japan_zone_origin(zone, origin);
}

// Copies the source's spheroid into this object, so the copy does not depend on the source's
// lifetime. An unset source clears this object instead of being read.
CTmGeneric &CTmGeneric::operator=(const CTmGeneric &o)
{
    if (o.m_spheroid == nullptr)
    {
        CTransverseMercator::Clear();
        return *this;
    }
    m_own = *o.m_spheroid;
    // Must point to the object's own copy; taking over the source's pointer would tie the two
    // together.
    m_spheroid = &m_own;
    m_origin = o.m_origin;
    m_scale_factor = o.m_scale_factor;
    m_offset = o.m_offset;
    // The stored arc belongs to the spheroid and origin copied above, so it has to travel with
    // them.
    m_origin_arc = o.m_origin_arc;
    return *this;
}

// The free functions of one zone system: its projection, with the zone's origin for the call.
namespace
{

// The zone lookup is a template argument, so the systems share this code and differ in the lookup
// and in the projection they hold. An unknown zone makes the calls return false with their output
// untouched.
template <bool (*Origin)(unsigned, latlon &)> struct zone_system
{
    // Held by reference: the projection must outlive this object, which the functions below create
    // anew per call.
    const CTransverseMercator &tm;

    bool bl2xy(unsigned zone, const latlon &p, point_2<double> &xy) const
    {
        latlon o;
        if (!Origin(zone, o))
            return false;
        tm.bl2xy(o, p, xy, nullptr);
        return true;
    }
    bool xy2bl(unsigned zone, const point_2<double> &xy, latlon &p) const
    {
        latlon o;
        if (!Origin(zone, o))
            return false;
        tm.xy2bl(o, xy, p, nullptr);
        return true;
    }
    // An explicit origin involves no zone, so there is nothing to refuse and nothing to return.
    void bl2xy(const latlon &o, const latlon_line_t &line, std::vector<point_2<double>> &xy) const
    {
        tm.bl2xy(o, line, xy);
    }
    void xy2bl(const latlon &o, const std::vector<point_2<double>> &xy, latlon_line_t &line) const
    {
        tm.xy2bl(o, xy, line);
    }
    bool bl2xy(unsigned zone, const latlon_line_t &line, std::vector<point_2<double>> &xy) const
    {
        latlon o;
        if (!Origin(zone, o))
            return false;
        bl2xy(o, line, xy);
        return true;
    }
    bool xy2bl(unsigned zone, const std::vector<point_2<double>> &xy, latlon_line_t &line) const
    {
        latlon o;
        if (!Origin(zone, o))
            return false;
        xy2bl(o, xy, line);
        return true;
    }
};

} // namespace

// Defines the same set of free functions in the enclosing namespace, which must already have its
// own sys(). Origins are passed explicitly, so the projection's own origin plays no part.
// calc_scale_factor takes the position first and the plane point second, the reverse of the member
// it calls.
#define ORVA_TM_ZONE_DEFINITIONS(origin_function, projection)                                                \
    bool origin(unsigned zone, latlon &o)                                                                    \
    {                                                                                                        \
        return origin_function(zone, o);                                                                     \
    }                                                                                                        \
    bool bl2xy(unsigned zone, const latlon &p, point_2<double> &xy)                                          \
    {                                                                                                        \
        return sys().bl2xy(zone, p, xy);                                                                     \
    }                                                                                                        \
    bool xy2bl(unsigned zone, const point_2<double> &xy, latlon &p)                                          \
    {                                                                                                        \
        return sys().xy2bl(zone, xy, p);                                                                     \
    }                                                                                                        \
    bool bl2xy(unsigned zone, const latlon_line_t &line, std::vector<point_2<double>> &xy)                   \
    {                                                                                                        \
        return sys().bl2xy(zone, line, xy);                                                                  \
    }                                                                                                        \
    bool xy2bl(unsigned zone, const std::vector<point_2<double>> &xy, latlon_line_t &line)                   \
    {                                                                                                        \
        return sys().xy2bl(zone, xy, line);                                                                  \
    }                                                                                                        \
    void _bl2xy(const latlon &o, const latlon &p, point_2<double> &xy)                                       \
    {                                                                                                        \
        projection.bl2xy(o, p, xy, nullptr);                                                                 \
    }                                                                                                        \
    void _xy2bl(const latlon &o, const point_2<double> &xy, latlon &p)                                       \
    {                                                                                                        \
        projection.xy2bl(o, xy, p, nullptr);                                                                 \
    }                                                                                                        \
    void bl2xy(const latlon &o, const latlon_line_t &line, std::vector<point_2<double>> &xy)                 \
    {                                                                                                        \
        sys().bl2xy(o, line, xy);                                                                            \
    }                                                                                                        \
    void xy2bl(const latlon &o, const std::vector<point_2<double>> &xy, latlon_line_t &line)                 \
    {                                                                                                        \
        sys().xy2bl(o, xy, line);                                                                            \
    }                                                                                                        \
    double calc_scale_factor(const latlon &p, const point_2<double> &xy)                                     \
    {                                                                                                        \
        return projection.CalcScaleFactor(xy, p);                                                            \
    }                                                                                                        \
    double calc_max_scale_factor(const std::vector<point_2<double>> &xy, const latlon_line_t &positions)     \
    {                                                                                                        \
        return projection.CalcMaxScaleFactor(xy, positions);                                                 \
    }

namespace UTM
{
namespace
{
zone_system<utm_zone_origin> sys()
{
    return {detail::utm_projection};
}
} // namespace
ORVA_TM_ZONE_DEFINITIONS(utm_zone_origin, detail::utm_projection)
} // namespace UTM

namespace JGD
{
namespace
{
// Shares its zone origins with TKY below; the two differ in the projection behind them.
zone_system<japan_zone_origin> sys()
{
    return {detail::jgd_projection};
}
} // namespace
ORVA_TM_ZONE_DEFINITIONS(japan_zone_origin, detail::jgd_projection)
latlon _to_tky(const latlon &jgd)
{
    // Converts a position between the two datums without projecting it; _to_jgd in TKY goes the
    // other way.
    return CSpheroid::grs2bsl(jgd);
}
} // namespace JGD

namespace TKY
{
namespace
{
zone_system<japan_zone_origin> sys()
{
    return {detail::tky_projection};
}
} // namespace
ORVA_TM_ZONE_DEFINITIONS(japan_zone_origin, detail::tky_projection)
latlon _to_jgd(const latlon &tokyo)
{
    return CSpheroid::bsl2grs(tokyo);
}
} // namespace TKY

#undef ORVA_TM_ZONE_DEFINITIONS

} // namespace ORVA
