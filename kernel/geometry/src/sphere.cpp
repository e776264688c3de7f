// Great circles on a sphere: the great circle through two points is turned into the equator,
// where moving along it is a change of azimuth only. Positions are taken about the centre, so the
// centre drops out of every step.
#include "orva/geometry/sphere.h"

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
struct gc_vec
{
    double x, y, z;
};

gc_vec gc_cross(const gc_vec &a, const gc_vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double gc_dot(const gc_vec &a, const gc_vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double gc_length(const gc_vec &a)
{
    return std::sqrt(gc_dot(a, a));
}

gc_vec gc_scaled(const gc_vec &a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}

// Rodrigues' rotation of v about the unit axis k by the angle.
gc_vec gc_rotate(const gc_vec &v, const gc_vec &k, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const gc_vec kv = gc_cross(k, v);
    const double kd = gc_dot(k, v) * (1 - c);
    return {v.x * c + kv.x * s + k.x * kd, v.y * c + kv.y * s + k.y * kd, v.z * c + kv.z * s + k.z * kd};
}

gc_vec gc_on_sphere(const latlon &p, double radius)
{
    const double c = std::cos(p.latitude);
    return {radius * c * std::cos(p.longitude), radius * c * std::sin(p.longitude), radius * std::sin(p.latitude)};
}
} // namespace

double sphere_3::point_along_great_circle(const latlon &a, const latlon &b, latlon &result, double fraction) const
{
    if (a == b)
    {
        result = a;
        return result.latitude;
    }
    const gc_vec u = gc_on_sphere(a, radius);
    const gc_vec v = gc_on_sphere(b, radius);
    gc_vec n = gc_cross(u, v);
    double n_length = gc_length(n);
    const double arc = std::atan2(n_length, gc_dot(u, v));
    const gc_vec z{0, 0, 1};
    // Opposite points (or the same point under another longitude) leave no normal; rounding can
    // leave a few units of the last place, far below any real pair of points.
    if (n_length <= 1e-12 * radius * radius)
    {
        if (gc_dot(u, v) > 0)
        {
            result = a;
            return result.latitude;
        }
        n = gc_cross(u, z);
        if (gc_length(n) <= 1e-12 * radius)
            n = gc_cross(u, gc_vec{1, 0, 0});
        n_length = gc_length(n);
    }
    n = gc_scaled(n, 1 / n_length);

    // The rotation that takes the normal to the polar axis makes the circle the equator.
    gc_vec axis = gc_cross(n, z);
    const double axis_length = gc_length(axis);
    const double tilt = std::atan2(axis_length, gc_dot(n, z));
    if (axis_length > 0)
        axis = gc_scaled(axis, 1 / axis_length);
    else
        axis = gc_vec{1, 0, 0}; // n is +z (no turn) or -z (half a turn about any equatorial axis)

    const gc_vec ur = gc_rotate(u, axis, tilt);
    const double azimuth = std::atan2(ur.y, ur.x) + fraction * arc;
    const gc_vec p = gc_rotate(gc_vec{radius * std::cos(azimuth), radius * std::sin(azimuth), 0}, axis, -tilt);
    const double length = gc_length(p);
    result.longitude = std::atan2(p.y, p.x);
    result.latitude = std::asin(p.z / length);
    return result.latitude;
}

int sphere_3::intersect_segment(const point_3<double> &start, const point_3<double> &end, point_3<double> out[2]) const
{
    const gc_vec d{end.x - start.x, end.y - start.y, end.z - start.z};
    const gc_vec m{start.x - centre.x, start.y - centre.y, start.z - centre.z};
    const double a = gc_dot(d, d);
    const double b = 2 * gc_dot(d, m);
    const double c = gc_dot(m, m) - radius * radius;
    double roots[2];
    int count = 0;
    if (a != 0)
    {
        const double disc = b * b - 4 * a * c;
        if (disc < 0)
            return 0;
        if (disc == 0)
            roots[count++] = -b / (2 * a);
        else
        {
            const double s = std::sqrt(disc);
            roots[count++] = (-b - s) / (2 * a);
            roots[count++] = (-b + s) / (2 * a);
        }
    }
    else if (b != 0)
        roots[count++] = -c / b;
    int written = 0;
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0)
            out[written++] = point_3<double>{start.x + roots[i] * d.x, start.y + roots[i] * d.y, start.z + roots[i] * d.z};
    return written;
}

void sphere_3::great_circle_points(const latlon &a, const latlon &b, std::vector<point_3<double>> &out) const
{
    const gc_vec u = gc_on_sphere(a, 1.0), v = gc_on_sphere(b, 1.0);
    const double arc = std::atan2(gc_length(gc_cross(u, v)), gc_dot(u, v));
    const double degree = 3.14159265358979323846 / 180;
    const int steps = std::max(1, static_cast<int>(std::ceil(arc / degree)));
    for (int i = 1; i <= steps; ++i)
    {
        latlon p = b;
        if (i < steps)
            point_along_great_circle(a, b, p, static_cast<double>(i) / steps);
        const gc_vec q = gc_on_sphere(p, radius);
        out.push_back(point_3<double>{centre.x + q.x, centre.y + q.y, centre.z + q.z});
    }
}

double polyline_length(const std::vector<point_3<double>> &points)
{
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const double dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y,
                     dz = points[i].z - points[i - 1].z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

double point_on_polyline(const std::vector<point_3<double>> &points, double distance, point_3<double> &out)
{
    if (points.empty())
        return distance;
    out = points.front();
    if (distance <= 0)
        return 0;
    double walked = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const point_3<double> &p = points[i - 1], &q = points[i];
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (walked + chord >= distance && chord > 0)
        {
            const double t = (distance - walked) / chord;
            out = point_3<double>{p.x + dx * t, p.y + dy * t, p.z + dz * t};
            return 0;
        }
        walked += chord;
    }
    out = points.back();
    return distance - walked;
}
} // namespace ORVA
