// Small vector helpers of the view geometry and the cameras.
#pragma once

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/values.h>
#include <orva/scene/view_geometry.h>

#include <cmath>

namespace ORVA::detail
{
inline double dot(const vector_3<double> &a, const vector_3<double> &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vector_3<double> cross(const vector_3<double> &a, const vector_3<double> &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const vector_3<double> &v) { return std::sqrt(dot(v, v)); }
inline double length(const point_3<double> &p) { return length(vector_3<double>{p.x, p.y, p.z}); }
inline vector_3<double> diff(const point_3<double> &a, const point_3<double> &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double wrapped(double a)
{
    wrap_angle(a);
    return a;
}
// Latitude, longitude and the distance from the centre.
inline latlonalt spherical(const point_3<double> &p)
{
    latlonalt r(0, 0, 0);
    g2blx(p, r);
    return r;
}
// The earth-centred point of a position at a distance from the centre.
inline point_3<double> at_radius(const latlon &position, double radius)
{
    vector_3<double> u;
    bl2g(position, u);
    return {u.x * radius, u.y * radius, u.z * radius};
}
} // namespace ORVA::detail
