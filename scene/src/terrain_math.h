// Small helpers of the terrain surfaces: directions and points on the globe, and point sums.
#pragma once

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/values.h>

#include <cmath>

namespace ORVA::detail::terrain
{
inline constexpr double kRadius = 6370000.0;

// bl2g of (lat, lon).
inline vector_3<double> direction(double lat, double lon)
{
    const double cl = std::cos(lat);
    return {cl * std::cos(lon), cl * std::sin(lon), std::sin(lat)};
}
// The world point of (lat, lon) at a height above the sphere.
inline point_3<double> at(double lat, double lon, double h)
{
    const vector_3<double> u = direction(lat, lon);
    const double d = kRadius + h;
    return {u.x * d, u.y * d, u.z * d};
}
inline point_3<double> mid(const point_3<double> &a, const point_3<double> &b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}
inline point_3<double> add(const point_3<double> &p, const vector_3<double> &v)
{
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}
inline vector_3<double> scaled(const vector_3<double> &v, double f)
{
    return {v.x * f, v.y * f, v.z * f};
}
} // namespace ORVA::detail::terrain
