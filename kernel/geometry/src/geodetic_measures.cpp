// Geodetic forms of the line measures and walks, and the area of a ring on an ellipsoid.
#include "orva/geometry/ellipsoid.h"
#include "orva/geometry/transverse_mercator.h"

#include "line_walk.h"

#include <cmath>

namespace ORVA
{

namespace
{
struct geodetic
{
    const CSpheroid &spheroid;
    double operator()(const latlon &a, const latlon &b) const { return spheroid.GeodeticDistance(a, b); }
};
} // namespace

double CSpheroid::GeodeticDistance(const latlon_line_t &line, const latlon_position &a, const latlon_position &b,
                                   bool closed) const
{
    return line_walk::distance(line.data(), line.size(), a, b, closed, geodetic{*this});
}

double CSpheroid::GeodeticDistance(const latlon_line_t &line, const latlon_position &pos, bool closed) const
{
    return GeodeticDistance(line, latlon_line_t::start_pos(), pos, closed);
}

double latlon_line_t::length(const CSpheroid &spheroid) const { return spheroid.GeodeticDistance(*this); }

double latlon_line_t::distance(const latlon_position &a, const latlon_position &b, const CSpheroid &spheroid,
                               bool closed) const
{
    return spheroid.GeodeticDistance(*this, a, b, closed);
}

double latlon_line_t::distance(const latlon_position &pos, const CSpheroid &spheroid, bool closed) const
{
    return spheroid.GeodeticDistance(*this, pos, closed);
}

bool latlon_line_t::advance(latlon_position &pos, double distance, const CSpheroid &spheroid) const
{
    return line_walk::advance(data(), size(), pos, distance, geodetic{spheroid});
}

double CSpheroid::GeodeticArea(const latlon_line_t &ring, bool *imprecise) const
{
    const size_t n = ring.size();
    if (n < 3)
    {
        if (imprecise)
            *imprecise = false;
        return 0;
    }
    const latlon_range bounds = ring.get_bounds();
    const CTransverseMercator tm(*this, bounds.center(), 0.9996, point_2<double>{0, 0});
    std::vector<point_2<double>> xy;
    tm.bl2xy(ring, xy);
    if (imprecise)
        *imprecise = tm.CalcMaxScaleFactor(xy, ring) > 1.0002;
    double s = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const point_2<double> &prev = xy[i == 0 ? n - 1 : i - 1];
        const point_2<double> &next = xy[i + 1 == n ? 0 : i + 1];
        s += xy[i].y * (prev.x - next.x);
    }
    return std::fabs(0.5 * s);
}

namespace GRS80
{
double geodetic_area(const latlon_line_t &ring, bool *imprecise)
{
    return CSpheroid::GRS80().GeodeticArea(ring, imprecise);
}
} // namespace GRS80

} // namespace ORVA
