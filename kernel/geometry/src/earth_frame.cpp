// The earth-centred frame and the camera angles of the globe.
//
// The local frame of a position has x to the south, y to the east and z up; it is reached from the
// earth-centred frame by R = Ry(lat - pi/2) . Rz(-lon), with the usual right-handed rotation
// matrices about the y and z axes.
#include "orva/geometry/earth_frame.h"

#include <cmath>
#include <limits>

namespace ORVA
{

void bl2g(const latlon &position, vector_3<double> &unit)
{
    const double c = std::cos(position.latitude);
    unit.x = c * std::cos(position.longitude);
    unit.y = c * std::sin(position.longitude);
    unit.z = std::sin(position.latitude);
}

namespace
{
// Latitude and longitude of the point; the distance from the centre is returned.
double spherical(const point_3<double> &p, latlonalt &position)
{
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    position.longitude = std::atan2(p.y, p.x);
    position.latitude = std::asin(p.z / r);
    return r;
}

detail::matrix4 identity()
{
    return detail::matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// Rotation about y by t.
detail::matrix4 rotation_y(double t)
{
    detail::matrix4 a = identity();
    const double c = std::cos(t), s = std::sin(t);
    a.m[0] = c;
    a.m[2] = s;
    a.m[8] = -s;
    a.m[10] = c;
    return a;
}

// Rotation about z by u.
detail::matrix4 rotation_z(double u)
{
    detail::matrix4 a = identity();
    const double c = std::cos(u), s = std::sin(u);
    a.m[0] = c;
    a.m[1] = -s;
    a.m[4] = s;
    a.m[5] = c;
    return a;
}

// Heading of a local direction: from north through west.
double heading_of(const vector_3<double> &v)
{
    return latlon_pi - std::atan2(-v.y, v.x);
}
} // namespace

void g2bl(const point_3<double> &point, latlonalt &position)
{
    position.altitude = spherical(point, position) - earth_radius;
}

void g2blx(const point_3<double> &point, latlonalt &position)
{
    position.altitude = spherical(point, position);
}

void calc_heading_tilt(const latlon &position, const vector_3<double> &direction, const vector_3<double> &up,
                       angle_2<double> &tilt, angle_2<double> &heading)
{
    detail::matrix4 a = rotation_y(position.latitude - latlon_pi_2);
    a.multiply_in_place(rotation_z(-position.longitude));

    vector_3<double> v;
    a.transform_vector(v, direction);
    double h = heading_of(v);

    // The angle between the direction and its horizontal part h = (x, y, 0): |h x v| against h . v.
    const double c = std::sqrt((v.z * v.y) * (v.z * v.y) + (v.z * v.x) * (v.z * v.x));
    const double d = v.x * v.x + v.y * v.y;
    const double s = v.z < 0 ? 1.0 : -1.0;
    // A view exactly along the vertical has no horizontal part at all, and atan2 (0, 0) would call
    // it level.
    const double t = d == 0 ? s * latlon_pi_2 : s * std::atan2(c, d);

    if (std::fabs(t - latlon_pi_2) <= 1e-7 || std::fabs(t + latlon_pi_2) <= 1e-7)
    {
        vector_3<double> u;
        a.transform_vector(u, up);
        h = heading_of(u);
    }
    tilt.value = t;
    heading.value = h;
}

namespace detail
{

void matrix4::multiply(matrix4 &destination, const matrix4 &other) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination.m[4 * r + c] = m[4 * r] * other.m[c] + m[4 * r + 1] * other.m[4 + c] +
                                       m[4 * r + 2] * other.m[8 + c] + m[4 * r + 3] * other.m[12 + c];
}

void matrix4::multiply_in_place(const matrix4 &other)
{
    // Every element of the product reads a whole row of this matrix, so it is formed aside.
    matrix4 product;
    multiply(product, other);
    *this = product;
}

void matrix4::transform_vector(vector_3<double> &out, const vector_3<double> &in) const
{
    const double w = m[12] * in.x + m[13] * in.y + m[14] * in.z + m[15];
    if (w < 1e-10)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out = vector_3<double>{nan, nan, nan};
        return;
    }
    out.x = (m[0] * in.x + m[1] * in.y + m[2] * in.z) / w;
    out.y = (m[4] * in.x + m[5] * in.y + m[6] * in.z) / w;
    out.z = (m[8] * in.x + m[9] * in.y + m[10] * in.z) / w;
}

} // namespace detail
} // namespace ORVA
