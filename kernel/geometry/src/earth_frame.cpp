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

// Converts between latitude/longitude and earth-centred coordinates on a sphere, derives the
// heading and tilt of a view, and supplies the 4x4 matrices for this and for camera set-up.
// Matrices are stored by rows and multiply column vectors, so in a product the right-hand factor
// acts first and a translation sits in elements 3, 7 and 11. Angles are in radians.
// calc_heading_tilt rotates the view direction into the local frame of the position and reads both
// angles there.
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
    // The point must not be the centre: with r = 0 the quotient below is 0 / 0 and the latitude
    // becomes NaN. The altitude is left to the caller.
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
    // West (0, -1) gives pi / 2, south (1, 0) gives pi and east (0, 1) gives 3 pi / 2. The result
    // lies between 0 and 2 pi, and both ends mean north, depending on the sign of a zero y.
    return latlon_pi - std::atan2(-v.y, v.x);
}
} // namespace

void g2bl(const point_3<double> &point, latlonalt &position)
{
    position.altitude = spherical(point, position) - earth_radius;
}

void g2blx(const point_3<double> &point, latlonalt &position)
{
    // Unlike g2bl, the altitude here is the distance from the centre, not the height above the
    // sphere.
    position.altitude = spherical(point, position);
}

void calc_heading_tilt(const latlon &position, const vector_3<double> &direction, const vector_3<double> &up,
                       angle_2<double> &tilt, angle_2<double> &heading)
{
    // The product applies the longitude turn first, then tips the vertical of the position onto z.
    // At latitude 0 and longitude 0 the polar axis (0, 0, 1) becomes (-1, 0, 0), which is north.
    detail::matrix4 a = rotation_y(position.latitude - latlon_pi_2);
    a.multiply_in_place(rotation_z(-position.longitude));

    vector_3<double> v;
    a.transform_vector(v, direction);
    double h = heading_of(v);

    // The angle between the direction and its horizontal part h = (x, y, 0): |h x v| against h . v.
    const double c = std::sqrt((v.z * v.y) * (v.z * v.y) + (v.z * v.x) * (v.z * v.x));
    const double d = v.x * v.x + v.y * v.y;
    // Looking down is positive. For v = (3, 0, -4), c = 12 and d = 9, so the tilt is atan2(12, 9),
    // about 53 degrees.
    const double s = v.z < 0 ? 1.0 : -1.0;
    // A view exactly along the vertical has no horizontal part at all, and atan2 (0, 0) would call
    // it level.
    const double t = d == 0 ? s * latlon_pi_2 : s * std::atan2(c, d);

    // Within 1e-7 of straight up or down the horizontal part of the direction is too small to give
    // a heading, so the heading is taken from the up vector instead.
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

// The destination must be neither this matrix nor the other factor, because elements are written
// while both are still being read.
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

// Leaves out the translation column, since a direction has no place, but still divides by w. The
// output must not be the input object: out.x is written before in.x is read for the next row.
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


matrix4 matrix4::identity()
{
    return matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

matrix4 matrix4::product(const matrix4 &a, const matrix4 &b)
{
    matrix4 r;
    a.multiply(r, b);
    return r;
}

// Right-handed rotation about an axis of any length. An axis along x, y or z skips the
// normalisation, so only its sign matters: (0, 0, -5) with pi / 2 takes (1, 0, 0) to (0, -1, 0).
// These branches set just four elements and rely on the identity stored first.
matrix4 &matrix4::rotation(matrix4 &result, const vector_3<double> &axis, double angle)
{
    result = identity();
    double *m = result.m;
    const auto at = [m](int row, int column) -> double & { return m[4 * row + column]; };
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double x = axis.x;
    const double y = axis.y;
    const double z = axis.z;
    if (y == 0 && z == 0 && x != 0)
    {
        at(1, 1) = at(2, 2) = c;
        at(2, 1) = x > 0 ? s : -s;
        at(1, 2) = x > 0 ? -s : s;
        return result;
    }
    if (x == 0 && z == 0 && y != 0)
    {
        at(0, 0) = at(2, 2) = c;
        at(0, 2) = y > 0 ? s : -s;
        at(2, 0) = y > 0 ? -s : s;
        return result;
    }
    if (x == 0 && y == 0 && z != 0)
    {
        at(0, 0) = at(1, 1) = c;
        at(1, 0) = z > 0 ? s : -s;
        at(0, 1) = z > 0 ? -s : s;
        return result;
    }
    const double inverse_length = 1.0 / std::sqrt(x * x + y * y + z * z);
    // A zero axis has an infinite inverse length, and the result stays the identity.
    if (!std::isfinite(inverse_length))
        return result;
    const double ux = x * inverse_length;
    const double uy = y * inverse_length;
    const double uz = z * inverse_length;
    const double k = 1 - c;
    at(0, 0) = ux * ux * k + c;
    at(0, 1) = uy * ux * k - uz * s;
    at(1, 0) = uy * ux * k + uz * s;
    at(0, 2) = uz * ux * k + uy * s;
    at(2, 0) = uz * ux * k - uy * s;
    at(2, 2) = uz * uz * k + c;
    at(1, 1) = uy * uy * k + c;
    at(2, 1) = uz * uy * k + ux * s;
    at(1, 2) = uz * uy * k - ux * s;
    return result;
}

// Applies the translation and the perspective divide. With a matrix from perspective, w is -z, so
// a point level with the eye or behind it yields NaN instead of a mirrored image.
point_3<double> matrix4::transform(const point_3<double> &p) const
{
    const double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    if (w < 1e-10)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return point_3<double>{nan, nan, nan};
    }
    return point_3<double>{(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w,
                           (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w,
                           (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) / w};
}

// Divides the transposed cofactors by the determinant. They are gathered in inv first, so the
// destination may be this matrix. On failure the destination is untouched, but the determinant has
// already been stored.
bool matrix4::inverse(matrix4 &destination, double *determinant) const
{
    const double *a = m;
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row reuses the first column of inv, which holds exactly those
    // cofactors.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant)
        *determinant = det;
    const double f = 1.0 / det;
    if (!std::isfinite(f))
        return false;
    for (int i = 0; i < 16; ++i)
        destination.m[i] = inv[i] * f;
    return true;
}

namespace
{
vector_3<double> unit(double x, double y, double z)
{
    return vector_3<double>{x, y, z}.normalized();
}
} // namespace

// Builds a view matrix in which the camera sits at the origin and looks along -z. The up vector
// need not be perpendicular to the view, but must not be parallel to it, or the cross product
// giving s vanishes. From (0, 0, 5) towards the origin with y up, the origin lands at (0, 0, -5).
matrix4 matrix4::look_at(const point_3<double> &eye, const point_3<double> &target, const vector_3<double> &up)
{
    const vector_3<double> f = unit(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    const vector_3<double> s = unit(f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x);
    const vector_3<double> u{s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
    matrix4 r{{s.x, s.y, s.z, 0, u.x, u.y, u.z, 0, -f.x, -f.y, -f.z, 0, 0, 0, 0, 1}};
    // Times the translation by -eye.
    for (int row = 0; row < 3; ++row)
        r.m[4 * row + 3] = -(r.m[4 * row] * eye.x + r.m[4 * row + 1] * eye.y + r.m[4 * row + 2] * eye.z);
    return r;
}

// The angle is the full vertical opening. Depth maps to -1 at the near distance and 1 at the far
// one: with 1 and 3, m[10] = -2 and m[11] = -3, so z = -3 gives (6 - 3) / 3 = 1. Degenerate
// arguments give the identity.
matrix4 matrix4::perspective(double angle, double aspect, double near_distance, double far_distance)
{
    const double half = angle / 2;
    const double depth = far_distance - near_distance;
    const double sine = std::sin(half);
    if (angle == 0 || aspect == 0 || depth == 0 || sine == 0)
        return identity();
    const double cot = std::cos(half) / sine;
    matrix4 r{{0}};
    r.m[0] = cot / aspect;
    r.m[5] = cot;
    r.m[10] = -(near_distance + far_distance) / depth;
    r.m[11] = -2 * near_distance * far_distance / depth;
    r.m[14] = -1;
    return r;
}

} // namespace detail
} // namespace ORVA
