// Tokyo datum <-> JGD2000: the grid correction where the grid has one, else the three-parameter shift;
// and the same for plane points through a pair of transverse Mercator systems.
//
// The shift is the published three-parameter transformation of the Tokyo datum (Bessel 1841) for
// Japan, a translation of (-146.414, +507.337, +680.507) m in geocentric X, Y, Z: a position at
// altitude 0 goes to X, Y, Z on one ellipsoid, is translated, and comes back on the other; the
// altitude found there is dropped.
#include "datum_grid.h"

#include <orva/geometry/ellipsoid.h>

#include <limits>

namespace ORVA
{
namespace
{
constexpr double kShiftX = -146.414;
constexpr double kShiftY = 507.337;
constexpr double kShiftZ = 680.507;
// The first guess of the inverse: the correction around Tokyo is close to +12" and -12".
constexpr double kTwelveSeconds = 5.817764173314432e-05;

latlon geocentric_shift(const latlon &position, const CSpheroid &from, const CSpheroid &to, double sign)
{
    point_3<double> xyz;
    from.bla2xyz(latlonalt(position, 0.0), xyz);
    xyz.x += sign * kShiftX;
    xyz.y += sign * kShiftY;
    xyz.z += sign * kShiftZ;
    latlonalt moved;
    to.xyz2bla(xyz, moved);
    return latlon(moved.latitude, moved.longitude);
}

latlon shift_tky_to_jgd(const latlon &tky)
{
    return geocentric_shift(tky, CSpheroid::Bessel(), CSpheroid::GRS80(), 1.0);
}

latlon shift_jgd_to_tky(const latlon &jgd)
{
    return geocentric_shift(jgd, CSpheroid::GRS80(), CSpheroid::Bessel(), -1.0);
}

constexpr point_2<double> kNoPoint{std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN()};

// A plane point of one system to a position, through the datum conversion, to the other system's
// plane. An empty system has no ellipsoid to project on: NaN is the one result that cannot be taken
// for a point.
void convert_plane(const CTransverseMercator &from, const CTransverseMercator &to,
                   void (*convert)(const latlon &, latlon &, bool), const point_2<double> &in, point_2<double> &out,
                   bool shiftOnly)
{
    if (!from || !to)
    {
        out = kNoPoint;
        return;
    }
    latlon position;
    from.xy2bl(in, position, nullptr);
    latlon converted;
    convert(position, converted, shiftOnly);
    to.bl2xy(converted, out, nullptr);
}
} // namespace

void tky2jgd(const latlon &tky, latlon &jgd, bool shiftOnly)
{
    latlon correction;
    if (!shiftOnly && DatumGridLookup(tky, correction))
        jgd = latlon(tky.latitude + correction.latitude, tky.longitude + correction.longitude);
    else
        jgd = shift_tky_to_jgd(tky);
}

void jgd2tky(const latlon &jgd, latlon &tky, bool shiftOnly)
{
    // The output is written before the input is used up; a copy keeps an aliased input intact.
    const latlon input = jgd;
    if (!shiftOnly)
    {
        tky = latlon(input.latitude - kTwelveSeconds, input.longitude + kTwelveSeconds);
        // Two fixed-point steps of tky = jgd - correction(tky), without a convergence test; the
        // correction varies slowly enough that two steps bring the guess within the grid's accuracy.
        bool found = true;
        for (int step = 0; step < 2 && found; ++step)
        {
            latlon correction;
            found = DatumGridLookup(tky, correction);
            if (found)
                tky = latlon(input.latitude - correction.latitude, input.longitude - correction.longitude);
        }
        if (found)
            return;
    }
    tky = shift_jgd_to_tky(input);
}

CTmTkyJgd::CTmTkyJgd(const latlon &origin) : jgd(origin), tky(origin) {}

CTmTkyJgd::CTmTkyJgd(unsigned zone) : jgd(zone), tky(zone) {}

CTmTkyJgd::CTmTkyJgd(const CTmTkyJgd &other) : jgd(other.jgd), tky(other.tky) {}

CTmTkyJgd::CTmTkyJgd(CTmTkyJgd &&other) : jgd(other.jgd), tky(other.tky) {}

CTmTkyJgd &CTmTkyJgd::operator=(const CTmTkyJgd &other)
{
    jgd = other.jgd;
    tky = other.tky;
    return *this;
}

CTmTkyJgd &CTmTkyJgd::operator=(CTmTkyJgd &&other)
{
    jgd = other.jgd;
    tky = other.tky;
    return *this;
}

CTmTkyJgd::operator bool() const
{
    return static_cast<bool>(jgd);
}

void CTmTkyJgd::tky2jgd(const point_2<double> &tky_xy, point_2<double> &jgd_xy, bool shiftOnly) const
{
    convert_plane(tky, jgd, ORVA::tky2jgd, tky_xy, jgd_xy, shiftOnly);
}

void CTmTkyJgd::jgd2tky(const point_2<double> &jgd_xy, point_2<double> &tky_xy, bool shiftOnly) const
{
    convert_plane(jgd, tky, ORVA::jgd2tky, jgd_xy, tky_xy, shiftOnly);
}
} // namespace ORVA
