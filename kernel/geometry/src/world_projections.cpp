// The world map projections. Formulas after Snyder, "Map Projections: A Working Manual" (USGS
// Professional Paper 1395, 1987): plate carree, Mercator and Miller (sections 12, 7, 11), the
// azimuthal equidistant (25), Lambert's azimuthal equal-area (24) and conformal conic (15), Bonne
// (19), the sinusoidal (30), Mollweide (31) and Eckert IV and VI (32); Aitoff, Wagner IX and
// Hammer after Snyder, "Flattening the Earth" (1993), Goode's homolosine after Goode (1925).
//
// Every forward forms dlon = wrap(lon - lon0) unless noted; the spherical Newton iterations are
// bounded so that every call ends.
#include "orva/geometry/world_projections.h"

#include <cmath>

namespace ORVA
{

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double two_pi = 6.283185307179586;
constexpr double quarter_pi = 0.7853981633974483;
// pi plus 1e-10, the tolerance of the longitude tests of the inverses.
constexpr double pi_tolerant = 3.141592653689793;
constexpr double sqrt2 = 1.4142135623730951;
constexpr double two_sqrt2 = 2.8284271247461903;

// Used by the projections for longitude differences and results. Both -pi and pi come back
// unchanged, so the left and right edges of a map stay distinct.
double wrap(double a)
{
    return proj_map::adjust_lambda(angle_2<double>{a}).value;
}

// Rounding can push a sine to something like 1.0000000000000002, for which asin returns NaN; the
// inverses pass their sums through here first. A NaN argument fails both comparisons and comes
// back as NaN.
double clamp1(double v)
{
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// Inside the bounds, both ends included; a NaN coordinate is outside.
bool inside(const rect_2<double> &r, const point_2<double> &p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

// Newton's method from t for the root of f, where step(t) gives f(t)/f'(t): at most max_updates
// updates, stopping after the first one below 1e-10; false when none was.
template <class Step> bool solve_newton(double &t, int max_updates, Step step)
{
    // The update is applied before the test, so on success t already includes the last, tiny step.
    // On failure t holds the last iterate. A NaN step never passes the test and ends as false
    // after max_updates rounds.
    for (int i = 0; i < max_updates; ++i)
    {
        const double d = step(t);
        t -= d;
        if (std::fabs(d) < 1e-10)
            return true;
    }
    return false;
}

// s limited to +-0.9999999999 keeping its sign, so that asin stays away from the poles.
double limit_sine(double s)
{
    // At this limit the cosine of the angle is still about 1.4e-5, so an inverse that divides by
    // it gets a finite quotient.
    constexpr double limit = 0.9999999999;
    return s > limit ? limit : (s < -limit ? -limit : s);
}
} // namespace

// Reduces an angle to -pi..pi with both ends included. Values already in range skip fmod and so
// keep their exact bits.
angle_2<double> proj_map::adjust_lambda(angle_2<double> angle)
{
    double a = angle.value;
    if (a < -pi || a > pi)
    {
        // fmod keeps the sign of its argument and leaves a value between -two_pi and two_pi, so
        // one correction by a full turn is enough: 4 stays 4 here and then becomes 4 - 6.2832 =
        // -2.2832.
        a = std::fmod(a, two_pi);
        if (a < -pi)
            a += two_pi;
        else if (a > pi)
            a -= two_pi;
    }
    return angle_2<double>{a};
}

// Tells whether the stretch running east from the smaller to the larger longitude meets the
// meridian opposite lon0, where the map is cut. The smaller is chosen from the values as given,
// before wrapping, so a stretch across the antimeridian has to be passed as, say, 3 and 3.5 rather
// than 3 and -2.78.
bool proj_map::is_lambda_interrupted(const latlon &a, const latlon &b, angle_2<double> lon0)
{
    if (a.longitude == b.longitude)
        return false;
    double lo = std::fmin(a.longitude, b.longitude);
    double hi = std::fmax(a.longitude, b.longitude);
    const double cut = wrap(lon0.value + pi);
    lo = wrap(lo);
    hi = wrap(hi);
    // Wrapping can put the eastern end below the western one; a full turn restores the order. For
    // 3 and 3.5 the end wraps to -2.78 and returns to 3.5, and with lon0 = 0 the cut at pi lies
    // between them.
    if (lo > hi)
        hi += two_pi;
    // A stretch that starts at or east of the cut can only meet it again one turn later, so its
    // end is compared after taking a turn off. With lon0 = 1 the cut is at -2.14: from -2 to 3 the
    // end becomes -3.28 and the result is false.
    if (lo >= cut)
        return hi - two_pi >= cut;
    return hi >= cut;
}

// Plate carree.

bool proj_latlon::bl2xy(const latlon &p, point_2<double> &xy) const
{
    if (std::fabs(p.latitude) > half_pi)
        return false;
    // Each axis is scaled by its own bound, so the map fills whatever rectangle it was given; a
    // longitude 90 degrees east of m_lon0 lands at half of m_bounds.right.
    xy.x = wrap(p.longitude - m_lon0) / pi * m_bounds.right;
    xy.y = p.latitude / half_pi * m_bounds.top;
    return true;
}

bool proj_latlon::xy2bl(const point_2<double> &xy, latlon &p) const
{
    if (!inside(m_bounds, xy))
        return false;
    p.latitude = xy.y / m_bounds.top * half_pi;
    p.longitude = wrap(xy.x / m_bounds.right * pi + m_lon0);
    return true;
}

bool proj_latlon::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_latlon::calc_height(double width) const
{
    return width * 0.5;
}

// Mercator.

bool proj_mercator::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // The limit is half_pi less 1e-10. The ordinate grows without bound towards the poles, so they
    // are refused rather than mapped to a huge number.
    if (std::fabs(p.latitude) > 1.5707963266948965)
        return false;
    // Both axes use the horizontal bound as their scale. Scaling y by the vertical bound instead
    // would give up equal scale in both directions, and with it the conformality.
    const double w = m_bounds.right;
    xy.x = wrap(p.longitude - m_lon0) / pi * w;
    xy.y = std::log(std::tan(p.latitude / 2 + quarter_pi)) / pi * w;
    return true;
}

bool proj_mercator::xy2bl(const point_2<double> &xy, latlon &p) const
{
    if (!inside(m_bounds, xy))
        return false;
    const double w = m_bounds.right;
    p.latitude = 2 * std::atan(std::exp(xy.y / w * pi)) - half_pi;
    p.longitude = wrap(xy.x / w * pi + m_lon0);
    return true;
}

bool proj_mercator::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_mercator::calc_height(double width) const
{
    // With a half height of 1.2 times the half width, the top edge lies at latitude 2 atan(exp(1.2
    // pi)) - 90 degrees, about 87.4.
    return width * 1.2;
}

// Miller.

bool proj_miller::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // Miller's map is Mercator's at four fifths of the latitude, with y stretched by 5/4
    // afterwards. A pole becomes 72 degrees, well inside Mercator's limit, so it has a finite y.
    // The qualified call keeps to the base version instead of coming back here.
    if (!proj_mercator::bl2xy(latlon(p.latitude * 0.8, p.longitude), xy))
        return false;
    xy.y *= 1.25;
    return true;
}

bool proj_miller::xy2bl(const point_2<double> &xy, latlon &p) const
{
    // Undoes the two factors in the opposite order: y shrinks by 4/5 before the Mercator inverse,
    // and the latitude it finds grows by 5/4.
    if (!proj_mercator::xy2bl(point_2<double>{xy.x, xy.y * 0.8}, p))
        return false;
    p.latitude *= 1.25;
    return true;
}

double proj_miller::calc_height(double width) const
{
    return width * 0.5;
}

// Azimuthal equidistant.

proj_azeq::proj_azeq(double w, double h, angle_2<double> lat0, angle_2<double> lon0, double extent)
    : proj_map(w, h), m_k(w * 0.5 / half_pi), m_sin_lat0(std::sin(lat0.value)), m_cos_lat0(std::cos(lat0.value)),
      m_lon0(lon0.value), m_lat0(lat0.value), m_extent(extent)
{
}

bool proj_azeq::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // The plain interface refuses the antipode, and the inverse below likewise refuses points past
    // m_extent instead of clamping them.
    return bl2xy(p, xy, false);
}

bool proj_azeq::xy2bl(const point_2<double> &xy, latlon &p) const
{
    return xy2bl(xy, p, false);
}

bool proj_azeq::bl2xy(const latlon &p, point_2<double> &xy, bool allow_antipode) const
{
    // No wrap is needed here, since dlon is used only through its sine and cosine.
    const double dlon = p.longitude - m_lon0;
    const double sin_lat = std::sin(p.latitude), cos_lat = std::cos(p.latitude);
    const double cos_dlon = std::cos(dlon);
    const double cosc = cos_lat * m_cos_lat0 * cos_dlon + sin_lat * m_sin_lat0;
    double K;
    // Rounding can leave cosc slightly beyond +-1; such values go to the other branch, so acos
    // stays within its domain and sin(c) is not zero in the division.
    if (std::fabs(std::fabs(cosc) - 1) >= 1e-10)
    {
        const double c = std::acos(cosc);
        K = c * m_k / std::sin(c);
    }
    else
    {
        // The centre, or its antipode, where every direction is the same point.
        if (cosc < 0 && !allow_antipode)
            return false;
        // The limit of c / sin(c) as c goes to 0 is 1, which leaves m_k alone as the factor.
        K = m_k;
    }
    xy.x = K * cos_lat * std::sin(dlon);
    xy.y = K * (sin_lat * m_cos_lat0 - cos_lat * m_sin_lat0 * cos_dlon);
    return true;
}

bool proj_azeq::xy2bl(const point_2<double> &xy, latlon &p, bool clamp) const
{
    // Dividing by m_k turns plane offsets into radians, so rho is the angular distance from the
    // centre. The constructor sets m_k so that a quarter turn spans w / 2 and the antipode lies at
    // distance w.
    double u = xy.x / m_k, v = xy.y / m_k;
    double rho = std::sqrt(u * u + v * v);
    if (rho > m_extent)
    {
        if (!clamp)
            return false;
        // The point at the extent in the same direction: the plane offsets shrink with the
        // distance, so that u/rho and v/rho stay the direction's sine and cosine.
        u *= m_extent / rho;
        v *= m_extent / rho;
        rho = m_extent;
    }
    // At the centre the direction is undefined and the formulas below would divide by rho, so the
    // stored centre is returned directly.
    if (std::fabs(rho) < 1e-10)
    {
        p.latitude = m_lat0;
        p.longitude = m_lon0;
        return true;
    }
    const double sin_rho = std::sin(rho), cos_rho = std::cos(rho);
    p.latitude = std::asin(clamp1(cos_rho * m_sin_lat0 + sin_rho * v * m_cos_lat0 / rho));
    // With the centre at a pole the general formula reduces to the direction in the plane alone.
    // Taking it directly avoids the stored cosine, which is about 6e-17 rather than 0. North and
    // south differ in the sign of v because longitudes run the opposite way round the two poles.
    if (std::fabs(std::fabs(m_lat0) - half_pi) < 1e-10)
    {
        p.longitude = m_lat0 > 0 ? wrap(m_lon0 + std::atan2(u, -v)) : wrap(m_lon0 - std::atan2(-u, v));
    }
    else
    {
        p.longitude =
            wrap(m_lon0 + std::atan2(u * sin_rho, rho * m_cos_lat0 * cos_rho - v * m_sin_lat0 * sin_rho));
    }
    return true;
}

// An azimuthal map has no cut meridian. The Aitoff and Wagner maps, which build on this class but
// do have one, override this.
bool proj_azeq::is_interrupted(const latlon &, const latlon &) const
{
    return false;
}

double proj_azeq::calc_height(double width) const
{
    return width;
}

// Aitoff: the stored centre longitude is half of lon0.

proj_aitoff::proj_aitoff(double w, double h, angle_2<double> lon0)
    : proj_azeq(w, h, angle_2<double>{0.0}, angle_2<double>{lon0.value * 0.5}, half_pi)
{
}

bool proj_aitoff::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // m_lon0 holds half the centre longitude, so it is doubled to get the real difference. Half of
    // that difference is then added back to m_lon0 because the base subtracts m_lon0 again. At the
    // equator, half a turn becomes a quarter turn in the base, x is w / 2 there, and doubling
    // brings it to the edge w.
    const double d = wrap(p.longitude - 2 * m_lon0);
    if (!proj_azeq::bl2xy(latlon(p.latitude, d * 0.5 + m_lon0), xy, false))
        return false;
    xy.x *= 2;
    return true;
}

bool proj_aitoff::xy2bl(const point_2<double> &xy, latlon &p) const
{
    if (!proj_azeq::xy2bl(point_2<double>{xy.x * 0.5, xy.y}, p, false))
        return false;
    // Doubling undoes both the halved difference and the halved centre. The result is not wrapped
    // again: it can pass pi when the centre is not at 0, as with lon0 = 1, where it reaches 1 + pi
    // at the eastern edge.
    p.longitude *= 2;
    return true;
}

bool proj_aitoff::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{2 * m_lon0});
}

double proj_aitoff::calc_height(double width) const
{
    return width * 0.5;
}

// Wagner IX: the stored centre longitude is wrap(lon0) * 5/18.

proj_wagner_ix::proj_wagner_ix(double w, double h, angle_2<double> lon0)
    : proj_azeq(w, h, angle_2<double>{0.0}, angle_2<double>{wrap(lon0.value) * 0.2777777777777778}, half_pi)
{
}

bool proj_wagner_ix::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // The factors come in inverse pairs: 5/18 and 3.6 for longitude, 7/9 and 9/7 for latitude.
    // m_lon0 * 3.6 is therefore the real centre. A pole becomes 70 degrees in the base and its y
    // is stretched back to w / 2, matching calc_height.
    const double d = wrap(p.longitude - m_lon0 * 3.6);
    if (!proj_azeq::bl2xy(latlon(p.latitude * 0.7777777777777778, d * 0.2777777777777778 + m_lon0), xy, false))
        return false;
    xy.x *= 3.6;
    xy.y *= 1.2857142857142858;
    return true;
}

bool proj_wagner_ix::xy2bl(const point_2<double> &xy, latlon &p) const
{
    if (!proj_azeq::xy2bl(point_2<double>{xy.x * 0.2777777777777778, xy.y * 0.7777777777777778}, p, false))
        return false;
    p.latitude *= 1.2857142857142858;
    // This works only because the base's wrap has not changed the longitude: a turn taken off
    // there would become 3.6 turns here. The constructor wraps lon0 first, so |m_lon0| is at most
    // 0.873, and adding up to a quarter turn stays below pi.
    p.longitude *= 3.6;
    const double d = p.longitude - m_lon0 * 3.6;
    // The base accepts a quarter turn from the centre, which becomes 324 degrees after the
    // stretch, so points beyond half a turn have to be refused here. p has been written by then
    // even when the result is false.
    return d >= -pi && d <= pi;
}

bool proj_wagner_ix::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0 * 3.6});
}

double proj_wagner_ix::calc_height(double width) const
{
    return width * 0.5;
}

// Lambert azimuthal equal-area.

proj_lambert_azea::proj_lambert_azea(double w, double h, angle_2<double> lat0, angle_2<double> lon0)
    : proj_map(w, h), m_k(w * 0.5), m_sin_lat0(std::sin(lat0.value)), m_cos_lat0(std::cos(lat0.value)),
      m_lon0(lon0.value), m_lat0(lat0.value)
{
}

bool proj_lambert_azea::bl2xy(const latlon &p, point_2<double> &xy) const
{
    const double dlon = p.longitude - m_lon0;
    const double sin_lat = std::sin(p.latitude), cos_lat = std::cos(p.latitude);
    const double cos_dlon = std::cos(dlon);
    // d is 1 + cos(c) for the angular distance c from the centre. It falls to 0 at the antipode,
    // where sqrt(2 / d) would have no finite value.
    const double d = cos_lat * m_cos_lat0 * cos_dlon + sin_lat * m_sin_lat0 + 1;
    if (std::fabs(d) < 1e-10)
        return false; // the antipode of the centre
    const double K = std::sqrt(2 / d);
    xy.x = m_k * K * cos_lat * std::sin(dlon);
    xy.y = m_k * K * (sin_lat * m_cos_lat0 - cos_lat * m_sin_lat0 * cos_dlon);
    return true;
}

bool proj_lambert_azea::xy2bl(const point_2<double> &xy, latlon &p) const
{
    const double u = xy.x / m_k, v = xy.y / m_k;
    const double rho = std::sqrt(u * u + v * v);
    // The distance in the plane is 2 sin(c/2), so the whole globe fits in a disc of radius 2, or w
    // after scaling by m_k. Beyond it the asin below would have no real result.
    if (rho > 2)
        return false;
    double dlon;
    if (std::fabs(rho) < 1e-10)
    {
        p.latitude = m_lat0;
        dlon = 0;
    }
    else
    {
        const double c = 2 * std::asin(rho * 0.5);
        const double sin_c = std::sin(c), cos_c = std::cos(c);
        p.latitude = std::asin(clamp1(cos_c * m_sin_lat0 + sin_c * v * m_cos_lat0 / rho));
        dlon = std::atan2(u * sin_c, rho * m_cos_lat0 * cos_c - v * m_sin_lat0 * sin_c);
    }
    p.longitude = wrap(dlon + m_lon0);
    return true;
}

bool proj_lambert_azea::is_interrupted(const latlon &, const latlon &) const
{
    return false;
}

double proj_lambert_azea::calc_height(double width) const
{
    return width;
}

// Lambert conformal conic.

proj_lambert_conic::proj_lambert_conic(double w, double h, angle_2<double> lat1, angle_2<double> lat2,
                                       angle_2<double> lat0, angle_2<double> lon0)
    : proj_map(w, h), m_k(w * 0.35), m_lat0(lat0.value), m_lon0(wrap(lon0.value)), m_lat1(lat1.value),
      m_lat2(lat2.value)
{
    // m_n is the cone constant: a full turn of longitude takes up m_n of a turn on the map.
    // Standard parallels at 30 and 60 degrees give 0.5493 / 0.7677, about 0.716. Equal parallels
    // give NaN, which the negated comparison below catches; a plain test for less than 1e-10 would
    // let it through.
    m_n = std::log(std::cos(m_lat1) / std::cos(m_lat2)) /
          std::log(std::tan(quarter_pi + m_lat2 / 2) / std::tan(quarter_pi + m_lat1 / 2));
    // Parallels symmetric about the equator give a flat cone, and one standard parallel twice
    // gives 0/0; both take the tangent cone of the first parallel.
    if (!(std::fabs(m_n) >= 1e-10))
        m_n = std::sin(m_lat1);
    // m_F takes the sign of m_n, so for a cone opening the other way the radii in the forward
    // formulas are negative too. xy2bl relies on this when it flips its signs.
    m_F = std::cos(m_lat1) * std::pow(std::tan(quarter_pi + m_lat1 / 2), m_n) / m_n;
    // The radius of the origin parallel; subtracting from it in bl2xy puts the point at m_lat0 and
    // m_lon0 at (0, 0).
    m_rho0 = m_F * std::pow(std::tan(quarter_pi + m_lat0 / 2), -m_n);
}

bool proj_lambert_conic::bl2xy(const latlon &p, point_2<double> &xy) const
{
    double r;
    if (half_pi - std::fabs(p.latitude) >= 1e-10)
        r = m_F * std::pow(std::tan(p.latitude / 2 + quarter_pi), -m_n);
    else if (p.latitude * m_n <= 0)
        return false; // the pole the cone opens towards lies at infinity
    else
        r = 0;
    const double t = m_n * wrap(p.longitude - m_lon0);
    xy.x = m_k * r * std::sin(t);
    xy.y = m_k * (m_rho0 - r * std::cos(t));
    return true;
}

bool proj_lambert_conic::xy2bl(const point_2<double> &xy, latlon &p) const
{
    double a = m_rho0 - xy.y / m_k, b = xy.x / m_k;
    double r = std::sqrt(a * a + b * b);
    if (std::fabs(r) < 1e-10)
    {
        // The apex of the cone.
        p.latitude = m_n > 0 ? half_pi : -half_pi;
        // The constructor wraps m_lon0, so it can be returned as it is.
        p.longitude = m_lon0;
        return true;
    }
    // With a negative cone constant the forward radius was negative. Flipping all three signs
    // makes m_F / r positive for pow and gives atan2 the angle itself instead of one half a turn
    // away.
    if (m_n < 0)
    {
        r = -r;
        a = -a;
        b = -b;
    }
    p.latitude = 2 * std::atan(std::pow(m_F / r, 1 / m_n)) - half_pi;
    const double dlon = std::atan2(b, a) / m_n;
    // The unrolled cone leaves a wedge of the plane empty, and points there come out past half a
    // turn. With m_n = 0.716 the map covers 128.8 degrees to each side, so a point at 150 degrees
    // gives about 209.6 and is refused.
    if (std::fabs(dlon) > pi_tolerant)
        return false;
    p.longitude = wrap(dlon + m_lon0);
    return true;
}

bool proj_lambert_conic::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_lambert_conic::calc_height(double width) const
{
    return width;
}

// Hammer.

proj_hammer::proj_hammer(double w, double h, angle_2<double> lon0)
    : proj_map(w, h), m_k(w / two_sqrt2), m_lon0(lon0.value)
{
}

bool proj_hammer::bl2xy(const latlon &p, point_2<double> &xy) const
{
    const double half = wrap(p.longitude - m_lon0) / 2;
    const double cos_lat = std::cos(p.latitude);
    // Halving the difference keeps its cosine from going negative, so for latitudes up to the
    // poles d stays at about 1 or more and the division needs no check for an antipode.
    const double d = 1 + cos_lat * std::cos(half);
    const double K = m_k * sqrt2 / std::sqrt(d);
    xy.x = 2 * K * cos_lat * std::sin(half);
    xy.y = K * std::sin(p.latitude);
    return true;
}

bool proj_hammer::xy2bl(const point_2<double> &xy, latlon &p) const
{
    if (std::fabs(xy.x) > two_sqrt2 * m_k || std::fabs(xy.y) > sqrt2 * m_k)
        return false;
    const double u = xy.x / m_k, v = xy.y / m_k;
    const double z2 = 1 - u * u * 0.0625 - v * v * 0.25;
    if (z2 < 0)
        return false; // outside the ellipse
    const double z = std::sqrt(z2);
    p.latitude = std::asin(clamp1(z * v));
    const double dlon = 2 * std::atan2(z * u, 4 * z2 - 2);
    // The edge of the map is where z2 is 1/2 and dlon reaches +-pi. Points a little outside it
    // still have a positive z2 and pass the earlier test, but the second argument of atan2 turns
    // negative and dlon exceeds pi, so this test is the one that refuses them.
    if (!(dlon >= -pi_tolerant && dlon <= pi_tolerant))
        return false;
    // The sum is not wrapped: the longitude comes back within half a turn of m_lon0, which may lie
    // outside -pi..pi.
    p.longitude = dlon + m_lon0;
    return true;
}

bool proj_hammer::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_hammer::calc_height(double width) const
{
    return width * 0.5;
}

// Mollweide.

proj_mollweide::proj_mollweide(double w, double h, angle_2<double> lon0)
    : proj_map(w, h), m_R(w / two_sqrt2), m_lon0(lon0.value)
{
}

// Takes the radius and derives the bounds from it, so that another map can use this one as a part
// with a matching scale; proj_goode does so.
proj_mollweide::proj_mollweide(double R, angle_2<double> lon0)
    : proj_map(rect_2<double>{-two_sqrt2 * R, -sqrt2 * R, two_sqrt2 * R, sqrt2 * R}), m_R(R), m_lon0(lon0.value)
{
}

bool proj_mollweide::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // t + sin t = pi sin lat by Newton's method; near the poles, where the root is double, it
    // converges only linearly, hence the many steps.
    const double target = pi * std::sin(p.latitude);
    double t = p.latitude;
    if (!solve_newton(t, 51, [target](double v) { return (v + std::sin(v) - target) / (1 + std::cos(v)); }))
        return false;
    // The equation is solved for twice the auxiliary angle. At 45 degrees of latitude t is about
    // 1.267, theta 0.634 and y about 0.837 m_R.
    const double theta = t / 2;
    // At a pole theta is only approximate and its cosine not quite 0. Taking dlon as 0 still puts
    // every longitude at the same point, with x = 0.
    const double dlon = half_pi - std::fabs(p.latitude) < 1e-10 ? 0.0 : wrap(p.longitude - m_lon0);
    // The factor is 2 sqrt(2) / pi, so half a turn on the equator gives x = 2 sqrt(2) m_R, the
    // half width.
    xy.x = m_R * 0.9003163161571062 * dlon * std::cos(theta);
    xy.y = m_R * sqrt2 * std::sin(theta);
    return true;
}

bool proj_mollweide::xy2bl(const point_2<double> &xy, latlon &p) const
{
    double s = xy.y / (m_R * sqrt2);
    if (std::fabs(s) > 1)
        return false;
    // Must come before asin, since cos(theta) is a divisor below and would be practically 0 at the
    // top and bottom of the ellipse.
    s = limit_sine(s);
    const double theta = std::asin(s);
    const double dlon = xy.x / (m_R * 0.9003163161571062 * std::cos(theta));
    if (std::fabs(dlon) > pi)
        return false;
    p.longitude = wrap(dlon + m_lon0);
    p.latitude = std::asin(clamp1((2 * theta + std::sin(2 * theta)) / pi));
    return true;
}

bool proj_mollweide::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_mollweide::calc_height(double width) const
{
    return width * 0.5;
}

// Sinusoidal.

proj_sinusoidal::proj_sinusoidal(double w, double h, angle_2<double> lon0)
    : proj_map(w, h), m_R(w / pi), m_lon0(lon0.value)
{
}

proj_sinusoidal::proj_sinusoidal(double R, angle_2<double> lon0)
    : proj_map(rect_2<double>{-pi * R, -pi * R / 2, pi * R, pi * R / 2}), m_R(R), m_lon0(lon0.value)
{
}

bool proj_sinusoidal::bl2xy(const latlon &p, point_2<double> &xy) const
{
    xy.x = m_R * wrap(p.longitude - m_lon0) * std::cos(p.latitude);
    xy.y = m_R * p.latitude;
    return true;
}

bool proj_sinusoidal::xy2bl(const point_2<double> &xy, latlon &p) const
{
    p.latitude = xy.y / m_R;
    // Must precede the division by the cosine of the latitude, which vanishes at the poles. bl2xy
    // accepts a pole, so a pole does not survive the round trip.
    if (std::fabs(p.latitude) > half_pi || half_pi - std::fabs(p.latitude) <= 1e-10)
        return false; // beyond or at a pole, where every longitude is the same point
    const double dlon = xy.x / (m_R * std::cos(p.latitude));
    if (!(dlon >= -pi && dlon <= pi))
        return false;
    p.longitude = wrap(dlon + m_lon0);
    return true;
}

bool proj_sinusoidal::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_sinusoidal::calc_height(double width) const
{
    return width * 0.5;
}

// Eckert IV.

proj_eckert_iv::proj_eckert_iv(double w, double h, angle_2<double> lon0)
    : proj_map(w, h), m_R(w / 2.653000856354005), m_lon0(lon0.value)
{
}

bool proj_eckert_iv::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // t + sin t cos t + 2 sin t = (2 + pi/2) sin lat by Newton's method.
    constexpr double c = 3.5707963267948966;
    const double target = c * std::sin(p.latitude);
    double t = p.latitude / 2;
    const auto step = [target](double v) {
        const double sin_v = std::sin(v), cos_v = std::cos(v);
        return (sin_v * cos_v + v + 2 * sin_v - target) / (2 * cos_v * (cos_v + 1));
    };
    if (!solve_newton(t, 21, step))
        return false;
    // At a pole t is a quarter turn and the first factor falls from 2 to 1, so the poles are drawn
    // as lines half as long as the equator.
    xy.x = (1 + std::cos(t)) * m_R * 0.42223820031577125 * wrap(p.longitude - m_lon0);
    xy.y = m_R * 1.3265004281770023 * std::sin(t);
    return true;
}

bool proj_eckert_iv::xy2bl(const point_2<double> &xy, latlon &p) const
{
    // The two constants together divide by the 1.3265 that bl2xy multiplies by, giving sin(t)
    // back.
    double s = xy.y / (2 * m_R) * 1.5077266147200437;
    if (std::fabs(s) > 1)
        return false;
    s = limit_sine(s);
    const double t = std::asin(s);
    const double sin_t = std::sin(t), cos_t = std::cos(t);
    const double dlon = xy.x / m_R * 2.3683314282131485 / (cos_t + 1);
    if (std::fabs(dlon) > pi)
        return false;
    p.longitude = wrap(dlon + m_lon0);
    p.latitude = std::asin(clamp1((sin_t * cos_t + t + 2 * sin_t) / 3.5707963267948966));
    return true;
}

bool proj_eckert_iv::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_eckert_iv::calc_height(double width) const
{
    return width * 0.5;
}

// Eckert VI.

proj_eckert_vi::proj_eckert_vi(double w, double h, angle_2<double> lon0)
    : proj_map(w, h), m_R(w / 2.770964967578247), m_lon0(lon0.value)
{
}

bool proj_eckert_vi::bl2xy(const latlon &p, point_2<double> &xy) const
{
    // t + sin t = (1 + pi/2) sin lat by Newton's method.
    constexpr double c = 2.5707963267948966;
    const double target = c * std::sin(p.latitude);
    double t = p.latitude / 2;
    // The root stays within a quarter turn, where the divisor is at least 1, so the steps are well
    // behaved up to the poles.
    if (!solve_newton(t, 21, [target](double v) { return (std::sin(v) + v - target) / (std::cos(v) + 1); }))
        return false;
    xy.x = (1 + std::cos(t)) * wrap(p.longitude - m_lon0) * m_R / 2.267508027238226;
    xy.y = 2 * m_R * t / 2.267508027238226;
    return true;
}

bool proj_eckert_vi::xy2bl(const point_2<double> &xy, latlon &p) const
{
    // y is proportional to t itself, not to its sine as in Eckert IV, so t comes back by a plain
    // multiplication and its limit is a quarter turn.
    const double t = xy.y * 1.133754013619113 / m_R;
    if (std::fabs(t) > half_pi)
        return false;
    const double dlon = xy.x / m_R * 2.267508027238226 / (std::cos(t) + 1);
    if (std::fabs(dlon) > pi)
        return false;
    p.longitude = wrap(dlon + m_lon0);
    p.latitude = std::asin(clamp1((t + std::sin(t)) / 2.5707963267948966));
    return true;
}

bool proj_eckert_vi::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_eckert_vi::calc_height(double width) const
{
    return width * 0.5;
}

// Bonne.

proj_bonne::proj_bonne(double w, double h, angle_2<double> lat1, angle_2<double> lon0)
    : proj_map(w, h), m_lat1(lat1.value), m_cot_lat1(std::cos(lat1.value) / std::sin(lat1.value)), m_R(w / pi),
      m_lon0(lon0.value)
{
}

bool proj_bonne::bl2xy(const latlon &p, point_2<double> &xy) const
{
    if (std::fabs(p.latitude) > half_pi)
        return false;
    // The radius of the parallel's arc, which shrinks by one unit per radian of latitude. For
    // m_lat1 at 45 degrees it is 1 at that parallel and 1.785 at the equator, so y on the central
    // meridian is m_R times (latitude - m_lat1). m_lat1 must not be 0, where the cotangent has no
    // finite value.
    const double r = m_cot_lat1 + m_lat1 - p.latitude;
    const double E = wrap(p.longitude - m_lon0) * std::cos(p.latitude) / r;
    xy.x = m_R * r * std::sin(E);
    xy.y = m_R * (m_cot_lat1 - r * std::cos(E));
    return true;
}

bool proj_bonne::xy2bl(const point_2<double> &xy, latlon &p) const
{
    const double u = xy.x / m_R, v = xy.y / m_R;
    const double r = std::sqrt((m_cot_lat1 - v) * (m_cot_lat1 - v) + u * u);
    p.latitude = m_cot_lat1 + m_lat1 - r;
    if (std::fabs(p.latitude) > half_pi)
        return false;
    double dlon = 0;
    // At a pole the cosine vanishes and every longitude is the same point, so dlon stays 0 and the
    // central meridian is returned.
    if (!(half_pi - std::fabs(p.latitude) < 1e-10))
    {
        dlon = std::atan2(u, m_cot_lat1 - v) * r / std::cos(p.latitude);
        if (std::fabs(dlon) > pi)
            return false;
    }
    p.longitude = wrap(dlon + m_lon0);
    return true;
}

bool proj_bonne::is_interrupted(const latlon &a, const latlon &b) const
{
    return is_lambda_interrupted(a, b, angle_2<double>{m_lon0});
}

double proj_bonne::calc_height(double width) const
{
    return width;
}

// Goode's homolosine.

namespace
{
constexpr double kBoundaryLatitude = 0.7109879899933945; // 40.7366111 degrees
constexpr double kMollweideOffset = 0.05280352736841276; // times R
constexpr double kDeg = 0.017453292519943295;

struct goode_region
{
    double central_meridian; // radians
    double west, east;       // the longitude range, both ends included
};

// These lie 1e-10 outside +-pi, so that a longitude on the antimeridian is still accepted after
// rounding.
constexpr double kWestEdge = -3.141592653689793, kEastEdge = 3.141592653689793;

// Indexed by detect_region and in its order: 0 and 1 north of the boundary latitude, 2 and 3 from
// there to the equator, 4 to 7 south of the equator, 8 to 11 beyond the southern boundary. Change
// the two together.
constexpr goode_region kGoodeRegions[12] = {
    {-100 * kDeg, kWestEdge, -40 * kDeg}, {30 * kDeg, -40 * kDeg, kEastEdge},
    {-100 * kDeg, kWestEdge, -40 * kDeg}, {30 * kDeg, -40 * kDeg, kEastEdge},
    {-160 * kDeg, kWestEdge, -100 * kDeg}, {-60 * kDeg, -100 * kDeg, -20 * kDeg},
    {20 * kDeg, -20 * kDeg, 80 * kDeg},    {140 * kDeg, 80 * kDeg, kEastEdge},
    {-160 * kDeg, kWestEdge, -100 * kDeg}, {-60 * kDeg, -100 * kDeg, -20 * kDeg},
    {20 * kDeg, -20 * kDeg, 80 * kDeg},    {140 * kDeg, 80 * kDeg, kEastEdge},
};

// The southern lobes by longitude: 0 to 3 from west to east.
int southern_lobe(double lon)
{
    // The limits are -100, -20 and 80 degrees, the same as in the table. A point exactly on one
    // belongs to the lobe west of it.
    if (lon <= -1.7453292519943295)
        return 0;
    if (lon <= -0.3490658503988659)
        return 1;
    if (lon <= 1.3962634015954636)
        return 2;
    return 3;
}
} // namespace

proj_goode::proj_goode(double w, double h)
    : proj_map(w, h), m_sinusoidal(w, h, angle_2<double>{0.0}), m_mollweide(w / pi, angle_2<double>{0.0})
{
}

// Compares the coordinates as they stand, without wrapping, so the longitude is expected within
// -pi..pi. xy2bl also calls this with plane coordinates divided by R.
int proj_goode::detect_region(const latlon &p)
{
    constexpr double L = -0.6981317007977318; // -40 degrees
    if (p.latitude >= kBoundaryLatitude)
        return p.longitude <= L ? 0 : 1;
    if (p.latitude >= 0)
        return p.longitude <= L ? 2 : 3;
    if (p.latitude >= -kBoundaryLatitude)
        return 4 + southern_lobe(p.longitude);
    return 8 + southern_lobe(p.longitude);
}

// The region must be a valid index into the table. A meridian shared by two lobes counts as inside
// both, and a NaN longitude as outside.
bool proj_goode::check_interrupted(const latlon &p, int region)
{
    const goode_region &g = kGoodeRegions[region];
    return !(p.longitude >= g.west && p.longitude <= g.east);
}

bool proj_goode::bl2xy(const latlon &p, point_2<double> &xy) const
{
    const double R = m_sinusoidal.R();
    const double cm = kGoodeRegions[detect_region(p)].central_meridian;
    const latlon q(p.latitude, p.longitude - cm);
    // At exactly the southern boundary detect_region picks a row from 4 to 7 while this test picks
    // Mollweide. That is harmless as long as rows 4 to 7 and 8 to 11 hold the same meridians.
    if (std::fabs(p.latitude) < kBoundaryLatitude)
    {
        if (!m_sinusoidal.bl2xy(q, xy))
            return false;
    }
    else
    {
        if (!m_mollweide.bl2xy(q, xy))
            return false;
        // Moves the polar part towards the equator so that it meets the sinusoidal part at the
        // boundary latitude.
        xy.y += p.latitude > 0 ? -kMollweideOffset * R : kMollweideOffset * R;
    }
    xy.x += R * cm;
    return true;
}

bool proj_goode::xy2bl(const point_2<double> &xy, latlon &p) const
{
    const double R = m_sinusoidal.R();
    // Plane coordinates can stand in for latitude and longitude here. y / R equals the latitude in
    // the sinusoidal part and reaches the boundary at the same value in the Mollweide part. Each
    // lobe only narrows away from the equator, so it stays on its own side of the vertical lines
    // through the cuts.
    const int region = detect_region(latlon(xy.y / R, xy.x / R));
    const goode_region &g = kGoodeRegions[region];
    const double x = xy.x - R * g.central_meridian;
    if (std::fabs(xy.y / R) < kBoundaryLatitude)
    {
        if (!m_sinusoidal.xy2bl(point_2<double>{x, xy.y}, p))
            return false;
    }
    else
    {
        const double y = xy.y > 0 ? xy.y + kMollweideOffset * R : xy.y - kMollweideOffset * R;
        if (!m_mollweide.xy2bl(point_2<double>{x, y}, p))
            return false;
    }
    p.longitude += g.central_meridian;
    // The outer edges of the map are the antimeridian seen from either side.
    if ((xy.x < 0 && pi - p.longitude < 1e-10) || (xy.x > 0 && p.longitude + pi < 1e-10))
        p.longitude = -p.longitude;
    // Refuses the gaps between lobes. For x / R at -45 degrees and y / R at 30, the lobe centred
    // on -100 gives 55 / cos(30) = 63.5, hence -36.5, which is past its eastern limit of -40.
    return p.longitude >= g.west && p.longitude <= g.east;
}

bool proj_goode::is_interrupted(const latlon &a, const latlon &b) const
{
    // Regions also change at the equator and at the boundary latitudes, so two points on one
    // meridian at latitudes 10 and -10 count as interrupted.
    return detect_region(a) != detect_region(b);
}

double proj_goode::calc_height(double width) const
{
    return width * 0.5;
}

} // namespace ORVA
