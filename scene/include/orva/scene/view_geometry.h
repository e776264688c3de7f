// The renderer's geometry kit: 3 x 3 matrices, planes and the view frustum, rays against spheres,
// 2-D lines and circles, and the operations that tie a pane's camera_state to OpenGL
// (camera_setup, the clip distances and the orthographic overlay bracket).
//
// All values are doubles. Matrices are stored by rows and act on column vectors; the 4 x 4
// matrix is the kernel's detail::matrix4 (orva/geometry/earth_frame.h) with its view matrices.
#pragma once

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/values.h>

namespace ORVA::detail
{
class camera_state;

struct matrix3
{
    double m[9];

    static matrix3 identity();
    // this = this . b; b may be this matrix.
    void multiply(const matrix3 &b);
    // The right-handed rotation about an axis by an angle. An axis along a coordinate axis turns
    // about that axis (by -angle for its negative direction) whatever its length; any other axis is
    // normalised and goes through Rodrigues' formula; an axis of length 0 gives the identity.
    static matrix3 rotation(const vector_3<double> &axis, double angle);
    vector_3<double> apply(const vector_3<double> &v) const;
    point_3<double> apply(const point_3<double> &p) const;
};

// a x + b y + c z + d >= 0 on the inner side; (a, b, c) has length 1 unless it is 0.
struct plane
{
    double a = 0, b = 0, c = 0, d = 0;

    plane() = default;
    plane(double a, double b, double c, double d);
    static plane from_point_normal(const vector_3<double> &normal, const point_3<double> &point);
    double value(const point_3<double> &p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// Up to six planes in the order right, left, top, bottom, far, near.
struct frustum
{
    plane planes[6];
    int count = 0;

    // True as soon as one plane gives a value below the margin (a margin of -r tests a sphere of
    // radius r).
    bool outside(const point_3<double> &p, double margin) const;
    // True when one plane has every point strictly outside; false for no planes. A point on a
    // plane counts as inside. Conservative: a set outside across several planes gives false.
    bool all_outside(const point_3<double> *points, size_t n) const;
};

// A 2-D line a x + b y + c = 0.
struct line_2d
{
    double a, b, c;
};

// The roots tau >= 0 of |p0 + tau (p1 - p0) - centre| = radius, in the solver's order.
int ray_sphere_hits(const point_3<double> &centre, double radius, const point_3<double> &p0,
                    const point_3<double> &p1, point_3<double> hits[2]);
// a tau^2 + b tau + c = 0: the number of roots (0, 1 or 2) and the discriminant.
int solve_quadratic(double a, double b, double c, double &discriminant, double roots[2]);
// False when |det| <= 1e-10.
bool solve_line_intersection(const line_2d &l1, const line_2d &l2, point_2<double> &point);
// The foot of the perpendicular from the point onto the line; false when it degenerates.
bool line_foot(const line_2d &line, const point_2<double> &point, point_2<double> &foot);
// atan2(|a x b|, a . b), in [0, pi].
double angle_between(const vector_3<double> &a, const vector_3<double> &b);
// Into (-pi, pi].
void wrap_angle(double &angle);
// The tangent points from a point to a circle: 0 inside it, 1 (the point) on it, else 2.
int circle_tangent_points(double centre_x, double centre_y, double radius, const point_2<double> &point,
                          point_2<double> out[2]);
// The matrix that maps normalised device coordinates to the pixels of (p, q, r, s), y downwards.
matrix4 viewport_matrix(int p, int q, int r, int s);

// Screen-space drawing in the GL window coordinates of the state's viewport.
void begin_ortho_overlay(const camera_state &state);
void end_ortho_overlay();
// Loads the GL viewport, projection and model-view of the state (the scene centred on the
// target) and the state's derived matrices.
void camera_setup(camera_state &state);
// Near and far distances for a globe seen from the state's frame pose; draws the construction
// when the state's debug_diagram is set.
void compute_clip_distances(camera_state &state, double aspect, double vertical_angle, double terrain_height,
                            double centre_distance);
void update_frustum(camera_state &state, double near_distance);
} // namespace ORVA::detail
