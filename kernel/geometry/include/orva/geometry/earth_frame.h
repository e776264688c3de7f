// The earth-centred frame of the 3-D globe: a sphere of radius earth_radius with +x towards
// latitude 0 longitude 0, +y towards longitude 90 degrees east and +z towards the north pole
// (right-handed, metres for points, no unit for directions). The renderer forms a point as the
// unit vector of bl2g times (earth_radius + altitude) and takes earth_radius off again when it
// reads an altitude back, so every library must use this one radius.
//
// Angles are radians. The functions keep no state; any thread may call them. Nothing fails:
// degenerate input gives what IEEE arithmetic gives (the centre has a NaN latitude).
#pragma once

#include "orva/geometry/values.h"

namespace ORVA
{

// The radius of the globe in metres: a round figure, not the axis of any ellipsoid.
inline constexpr double earth_radius = 6370000.0;

// The unit vector towards the position: (cos lat cos lon, cos lat sin lon, sin lat).
void bl2g(const latlon &position, vector_3<double> &unit);
// Latitude, longitude and the altitude above the sphere (distance from the centre less
// earth_radius) of an earth-centred point.
void g2bl(const point_3<double> &point, latlonalt &position);
// As g2bl, but the third value is the distance from the centre itself.
void g2blx(const point_3<double> &point, latlonalt &position);

// The tilt and the heading of an earth-centred view direction at a position, written in that
// order. The tilt is positive below the horizon (pi/2 straight down), 0 on it and negative above;
// the heading runs from north (2 pi, or 0 when the eastward part is -0) through west (pi/2), south
// (pi) and east (3 pi/2). For a vertical view, whose own heading means nothing, the heading is
// that of the up direction.
void calc_heading_tilt(const latlon &position, const vector_3<double> &direction, const vector_3<double> &up,
                       angle_2<double> &tilt, angle_2<double> &heading);

namespace detail
{
// A 4x4 matrix of doubles stored row by row: element (r, c) at index 4r + c. It acts on column
// vectors.
struct matrix4
{
    double m[16];

    // this = this . other; other may be this matrix itself.
    void multiply_in_place(const matrix4 &other);
    // destination = this . other; destination must be neither operand.
    void multiply(matrix4 &destination, const matrix4 &other) const;
    // The direction transform: the rotation and scale part divided by the fourth row's w, with no
    // translation added. A w below 1e-10 gives three quiet NaNs.
    void transform_vector(vector_3<double> &out, const vector_3<double> &in) const;

    // The renderer's view matrices.
    static matrix4 identity();
    // The plain product a . b.
    static matrix4 product(const matrix4 &a, const matrix4 &b);
    // The point transform with the homogeneous coordinate 1 and the divide by w; a w below 1e-10
    // (a point on or behind the eye plane) gives three quiet NaNs.
    point_3<double> transform(const point_3<double> &p) const;
    // The inverse by cofactors into destination (which may be this matrix); false, destination
    // untouched, when 1 / determinant is not finite.
    bool inverse(matrix4 &destination, double *determinant = nullptr) const;
    // The gluLookAt matrix of an eye, a target and an up direction.
    static matrix4 look_at(const point_3<double> &eye, const point_3<double> &target, const vector_3<double> &up);
    // The gluPerspective matrix of a vertical angle in radians; the identity when the angle, the
    // aspect, far - near or sin(angle / 2) is 0.
    static matrix4 perspective(double angle, double aspect, double near_distance, double far_distance);
    // The right-handed rotation by an angle in radians about an axis, into result (which it
    // returns). An axis along a coordinate axis turns about it (by -angle for its negative
    // direction) whatever its length; an axis of length 0 gives the identity.
    static matrix4 &rotation(matrix4 &result, const vector_3<double> &axis, double angle);
};
} // namespace detail

} // namespace ORVA
