// Small vector and scalar helpers of the renderer: the view geometry, the cameras, the shapes and
// the sky.
#pragma once

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/values.h>
#include <orva/scene/view_geometry.h>

#include "scene_constants.h"

#include <algorithm>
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
inline double distance_between(const point_3<double> &a, const point_3<double> &b) noexcept
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline vector_3<double> diff(const point_3<double> &a, const point_3<double> &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline void set4(float *v, float a, float b, float c, float d) noexcept
{
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
}
inline double clamp01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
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
// The earth-centred unit vector towards a position.
inline vector_3<double> unit_of(const latlon &p)
{
    vector_3<double> u;
    bl2g(p, u);
    return u;
}
// The earth-centred point of a position at a distance from the centre.
inline point_3<double> at_radius(const latlon &position, double radius)
{
    vector_3<double> u;
    bl2g(position, u);
    return {u.x * radius, u.y * radius, u.z * radius};
}
// The earth-centred point of a position at its altitude above the globe.
inline point_3<double> on_globe(const latlonalt &p)
{
    vector_3<double> unit;
    bl2g(p, unit);
    const double r = kGlobeRadius + p.altitude;
    return {unit.x * r, unit.y * r, unit.z * r};
}
} // namespace ORVA::detail
