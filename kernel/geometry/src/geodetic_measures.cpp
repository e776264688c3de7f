// Geodesic distances and ring areas on an ellipsoid (the geodesic routines of PROJ), and the geodetic
// forms of the line measures and walks built on them.
#include "orva/geometry/ellipsoid.h"
#include "orva/geometry/transverse_mercator.h"

#include "line_walk.h"

#include <geodesic.h>

#include <cmath>
#include <vector>

namespace ORVA
{

namespace
{
constexpr double kDegreesPerRadian = 180.0 / latlon_pi;

geod_geodesic make_geodesic(const CSpheroid &spheroid)
{
    geod_geodesic g;
    geod_init(&g, spheroid.a(), spheroid.f());
    return g;
}

// The constants of the geodesic series, set up once for the two shared ellipsoids and once per thread
// for the last other one asked for: a walk along a line asks for hundreds of distances in a row.
const geod_geodesic &geodesic_of(const CSpheroid &spheroid)
{
    static const geod_geodesic grs80 = make_geodesic(CSpheroid::GRS80());
    static const geod_geodesic bessel = make_geodesic(CSpheroid::Bessel());
    if (spheroid == CSpheroid::GRS80())
        return grs80;
    if (spheroid == CSpheroid::Bessel())
        return bessel;
    thread_local CSpheroid last;
    thread_local geod_geodesic last_geodesic;
    if (!last || last != spheroid)
    {
        last_geodesic = make_geodesic(spheroid);
        last = spheroid;
    }
    return last_geodesic;
}

struct geodetic
{
    const CSpheroid &spheroid;
    double operator()(const latlon &a, const latlon &b) const { return spheroid.GeodeticDistance(a, b); }
};
} // namespace

double CSpheroid::GeodeticDistance(const latlon &p1, const latlon &p2) const
{
    if (p1 == p2)
        return 0;
    double s12 = 0;
    geod_inverse(&geodesic_of(*this), p1.latitude * kDegreesPerRadian, p1.longitude * kDegreesPerRadian,
                 p2.latitude * kDegreesPerRadian, p2.longitude * kDegreesPerRadian, &s12, nullptr, nullptr);
    return std::isfinite(s12) ? s12 : 0;
}

double CSpheroid::GeodeticDistance(const latlon_line_t &line, const latlon_position &a,
                                   const latlon_position &b, bool closed) const
{
    return line_walk::distance(line.data(), line.size(), a, b, closed, geodetic{*this});
}

double CSpheroid::GeodeticDistance(const latlon_line_t &line, const latlon_position &pos, bool closed) const
{
    return GeodeticDistance(line, latlon_line_t::start_pos(), pos, closed);
}

double latlon_line_t::length(const CSpheroid &spheroid) const
{
    return spheroid.GeodeticDistance(*this);
}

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
    if (imprecise)
        *imprecise = false;
    if (n < 3)
        return 0;

    std::vector<double> lats(n), lons(n);
    for (size_t i = 0; i < n; ++i)
    {
        lats[i] = ring[i].latitude * kDegreesPerRadian;
        lons[i] = ring[i].longitude * kDegreesPerRadian;
    }
    double area = 0;
    geod_polygonarea(&geodesic_of(*this), lats.data(), lons.data(), static_cast<int>(n), &area, nullptr);
    if (!std::isfinite(area))
        return 0;

    if (imprecise)
    {
        // A ring across the 180-degree meridian has its longitudes on both ends of the range: taken
        // around its first point they form one box, whose centre is where the ring lies.
        latlon_line_t unwrapped(ring);
        const double lon0 = ring[0].longitude;
        for (latlon &p : unwrapped)
            p.longitude = lon0 + std::remainder(p.longitude - lon0, latlon_2pi);
        const CTransverseMercator tm(*this, unwrapped.get_bounds().center(), 0.9996, point_2<double>{0, 0});
        std::vector<point_2<double>> xy;
        tm.bl2xy(unwrapped, xy);
        *imprecise = tm.CalcMaxScaleFactor(xy, unwrapped) > 1.0002;
    }
    return std::fabs(area);
}

namespace GRS80
{
double geodetic_area(const latlon_line_t &ring, bool *imprecise)
{
    return CSpheroid::GRS80().GeodeticArea(ring, imprecise);
}
} // namespace GRS80

} // namespace ORVA
