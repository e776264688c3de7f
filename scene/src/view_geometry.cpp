// The geometry kit and the GL camera set-up.
#include <orva/scene/view_geometry.h>

#include <orva/scene/camera.h>

#include "camera_math.h"
#include "gl_api.h"
#include "scene_constants.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ORVA::detail
{
// Supplies matrix, plane and intersection helpers and uses them to derive a camera's clip
// distances, culling planes and screen transforms. The compute_clip_distances step looks at a flat
// cut through the globe, finds the nearest and farthest visible surface there and stores both
// distances in the camera_state. camera_setup reads these two values, so they must be in place
// before it runs; it then loads the GL matrices, calls update_frustum and stores the
// world-to-screen matrices. The overlay functions and the debug diagram borrow GL's matrix stacks
// and have to leave them balanced.
matrix3 matrix3::identity() { return matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Replaces this matrix by this * b, so b acts first on a column vector. The result is collected in
// r because the sums still read m, and b may be this same matrix.
void matrix3::multiply(const matrix3 &b)
{
    matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] = m[3 * i] * b.m[j] + m[3 * i + 1] * b.m[3 + j] + m[3 * i + 2] * b.m[6 + j];
    *this = r;
}

matrix3 matrix3::rotation(const vector_3<double> &axis, double angle)
{
    const int zeros = (axis.x == 0) + (axis.y == 0) + (axis.z == 0);
    // With a single nonzero component the matrix is written out directly, so its zeros and ones
    // are exact. Only the component's sign counts: axis (0, 0, -2) with angle 0.5 is a turn of
    // -0.5 about z.
    if (zeros == 2)
    {
        const double component = axis.x != 0 ? axis.x : axis.y != 0 ? axis.y : axis.z;
        const double t = component > 0 ? angle : -angle;
        const double c = std::cos(t), s = std::sin(t);
        if (axis.x != 0)
            return matrix3{{1, 0, 0, 0, c, -s, 0, s, c}};
        if (axis.y != 0)
            return matrix3{{c, 0, s, 0, 1, 0, -s, 0, c}};
        return matrix3{{c, -s, 0, s, c, 0, 0, 0, 1}};
    }
    const double f = 1.0 / std::sqrt(dot(axis, axis));
    // A zero axis has no direction: f is infinite and the rotation becomes the identity.
    if (!std::isfinite(f))
        return identity();
    const double x = axis.x * f, y = axis.y * f, z = axis.z * f;
    const double c = std::cos(angle), s = std::sin(angle), l = 1 - c;
    return matrix3{{x * x * l + c, x * y * l - z * s, x * z * l + y * s, x * y * l + z * s, y * y * l + c,
                    y * z * l - x * s, x * z * l - y * s, y * z * l + x * s, z * z * l + c}};
}

vector_3<double> matrix3::apply(const vector_3<double> &v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

point_3<double> matrix3::apply(const point_3<double> &p) const
{
    const vector_3<double> v = apply(vector_3<double>{p.x, p.y, p.z});
    return {v.x, v.y, v.z};
}

// Divides d along with the normal, so the plane stays where it is and its equation yields
// distances: (0, 0, 2, -6) becomes (0, 0, 1, -3), still z = 3. A zero normal is left as given.
plane::plane(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_)
{
    const double l = std::sqrt(a * a + b * b + c * c);
    if (l != 0)
    {
        a /= l;
        b /= l;
        c /= l;
        d /= l;
    }
}

plane plane::from_point_normal(const vector_3<double> &normal, const point_3<double> &point)
{
    const vector_3<double> n = normal.normalized();
    plane p;
    p.a = n.x;
    p.b = n.y;
    p.c = n.z;
    p.d = -(n.x * point.x + n.y * point.y + n.z * point.z);
    return p;
}

bool frustum::outside(const point_3<double> &p, double margin) const
{
    // The planes face inward, as update_frustum builds them, so being beyond one of them is
    // enough. A margin of -50 still keeps a point 40 outside a plane. With count 0 nothing is
    // outside.
    for (int i = 0; i < count; ++i)
        if (planes[i].value(p) < margin)
            return true;
    return false;
}

// Returns how many entries of roots were set. With a > 0 the larger of two roots comes first: 1,
// -3, 2 gives 2, then 1. A negative a reverses that order.
int solve_quadratic(double a, double b, double c, double &discriminant, double roots[2])
{
    discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
        return 0;
    if (a != 0)
    {
        if (discriminant != 0)
        {
            const double r = std::sqrt(discriminant);
            roots[0] = (-b + r) / (2 * a);
            roots[1] = (-b - r) / (2 * a);
            return 2;
        }
        roots[0] = -b / (2 * a);
        return 1;
    }
    if (b != 0)
    {
        roots[0] = -c / b;
        return 1;
    }
    return 0;
}

// The ray has t = 0 at p0 and t = 1 at p1; hits beyond p1 count, hits behind p0 do not. Of two
// hits the farther comes first: from (-3, 0, 0) towards (-2, 0, 0) on a unit sphere at the origin,
// t is 4, then 2, giving (1, 0, 0) and (-1, 0, 0). Equal p0 and p1 give none.
int ray_sphere_hits(const point_3<double> &centre, double radius, const point_3<double> &p0,
                    const point_3<double> &p1, point_3<double> hits[2])
{
    const vector_3<double> d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const vector_3<double> o{p0.x - centre.x, p0.y - centre.y, p0.z - centre.z};
    double disc, roots[2];
    const int n = solve_quadratic(dot(d, d), 2 * dot(o, d), dot(o, o) - radius * radius, disc, roots);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (roots[i] >= 0)
            hits[count++] = {p0.x + roots[i] * d.x, p0.y + roots[i] * d.y, p0.z + roots[i] * d.z};
    return count;
}

bool solve_line_intersection(const line_2d &l1, const line_2d &l2, point_2<double> &point)
{
    const double det = l1.a * l2.b - l2.a * l1.b;
    // The limit is absolute and so depends on how the coefficients are scaled. On failure point
    // keeps its value.
    if (std::abs(det) <= 1e-10)
        return false;
    point.x = (l1.b * l2.c - l2.b * l1.c) / det;
    point.y = (l2.a * l1.c - l1.a * l2.c) / det;
    return true;
}

bool line_foot(const line_2d &line, const point_2<double> &point, point_2<double> &foot)
{
    // The perpendicular through the point: b x - a y + (a py - b px) = 0.
    const line_2d normal{line.b, -line.a, line.a * point.y - line.b * point.x};
    return solve_line_intersection(line, normal, foot);
}

double angle_between(const vector_3<double> &a, const vector_3<double> &b)
{
    const vector_3<double> c = cross(a, b);
    // atan2 needs no unit vectors and stays accurate near 0 and pi, where an arccosine of the dot
    // product loses digits.
    return std::atan2(std::sqrt(dot(c, c)), dot(a, b));
}

void wrap_angle(double &angle)
{
    if (angle > -kPi && angle <= kPi)
        return;
    // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 3.5 pi
    // becomes 1.5 pi, then -0.5 pi.
    angle = std::fmod(angle, 2 * kPi);
    if (angle <= -kPi)
        angle += 2 * kPi;
    else if (angle > kPi)
        angle -= 2 * kPi;
}

int circle_tangent_points(double centre_x, double centre_y, double radius, const point_2<double> &point,
                          point_2<double> out[2])
{
    const double dx = point.x - centre_x, dy = point.y - centre_y;
    const double d2 = dx * dx + dy * dy;
    const double r2 = radius * radius;
    if (d2 < r2)
        return 0;
    if (d2 == r2)
    {
        out[0] = point;
        return 1;
    }
    const double d = std::sqrt(d2);
    const double theta = std::atan2(dy, dx);
    // The angle at the centre between the point and a tangent point, from a right triangle with
    // hypotenuse d. For radius 1 and the point (2, 0) it is 60 degrees, giving (0.5, 0.87) first,
    // then (0.5, -0.87).
    const double beta = std::acos(radius / d);
    out[0] = {centre_x + radius * std::cos(theta + beta), centre_y + radius * std::sin(theta + beta)};
    out[1] = {centre_x + radius * std::cos(theta - beta), centre_y + radius * std::sin(theta - beta)};
    return 2;
}

// Maps coordinates from -1..1 to pixels and depth to 0..1. The y axis is flipped because rows
// count downward: for 0, 0, 800, 600 the left edge is 0, the right edge 800, and y = -1 lands on
// row 599.
matrix4 viewport_matrix(int p, int q, int r, int s)
{
    const double hw = (r - p) / 2.0, hh = (s - q) / 2.0;
    return matrix4{{hw, 0, 0, p + hw, 0, -hh, 0, s - 1 - hh, 0, 0, 0.5, 0.5, 0, 0, 0, 1}};
}

// Sets up flat drawing in viewport pixels with y upward. Both matrices are saved on GL's stacks,
// so each call needs one end_ortho_overlay.
void begin_ortho_overlay(const camera_state &state)
{
    gl_api &api = gl();
    api.glMatrixMode(GL_PROJECTION);
    api.glPushMatrix();
    api.glLoadIdentity();
    api.glOrtho(state.viewport[0], state.viewport[2], state.viewport[1], state.viewport[3], 0, 1);
    api.glMatrixMode(GL_MODELVIEW);
    api.glPushMatrix();
    api.glLoadIdentity();
    gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
}

void end_ortho_overlay()
{
    gl_api &api = gl();
    api.glMatrixMode(GL_PROJECTION);
    api.glPopMatrix();
    api.glMatrixMode(GL_MODELVIEW);
    api.glPopMatrix();
}

void update_frustum(camera_state &state, double near_distance)
{
    // Half a percent wider than the drawn view, 60.3 degrees for 60, which keeps things right at
    // the border from being culled.
    const double fov = state.frame_pose.fov * 1.005 * kPi / 180;
    const matrix4 m = matrix4::product(matrix4::perspective(fov, state.aspect, near_distance, state.far_distance),
                                        matrix4::look_at(state.eye, state.target, state.up));
    const double *r0 = m.m, *r1 = m.m + 4, *r2 = m.m + 8, *r3 = m.m + 12;
    const double *rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i)
    {
        // A point is in view while x, y and z stay between -w and w after the matrix. Row 3 minus
        // or plus another row expresses one such bound, giving inward planes in the order right,
        // left, top, bottom, far, near.
        const double *r = rows[i];
        state.frustum.planes[2 * i] = plane(r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]);
        state.frustum.planes[2 * i + 1] = plane(r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]);
    }
    state.frustum.count = 6;
}

void camera_setup(camera_state &state)
{
    gl_api &api = gl();
    const int *v = state.viewport;
    api.glViewport(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    api.glMatrixMode(GL_PROJECTION);
    api.glLoadIdentity();
    gluPerspective(state.frame_pose.fov, state.aspect, state.near_distance, state.far_distance);
    api.glMatrixMode(GL_MODELVIEW);
    api.glLoadIdentity();
    // GL gets the eye relative to the target, so geometry must be drawn in target-relative
    // coordinates. Near the target these stay small, where globe-sized values would lose detail in
    // single precision.
    gluLookAt(state.eye.x - state.target.x, state.eye.y - state.target.y, state.eye.z - state.target.z, 0, 0, 0,
              state.up.x, state.up.y, state.up.z);
    update_frustum(state, state.near_distance);

    const matrix4 view = matrix4::look_at(state.eye, state.target, state.up);
    const matrix4 projection = matrix4::perspective(state.frame_pose.fov * kPi / 180, state.aspect,
                                                    state.near_distance, state.far_distance);
    const matrix4 pv = matrix4::product(projection, view);
    const int *w = state.window_rect;
    // These matrices take absolute world coordinates, unlike the GL ones above. The two products
    // differ only in their rectangle.
    state.world_to_window = matrix4::product(viewport_matrix(w[0], w[1], w[2], w[3]), pv);
    state.world_to_window.inverse(state.window_to_world);
    state.world_to_viewport = matrix4::product(viewport_matrix(v[0], v[1], v[2], v[3]), pv);
}

namespace
{
struct p2
{
    double x, y;
};

double dist2(p2 a, p2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The nearer of two hits ahead of the eye of the ray at an angle on the circle of radius R.
bool ray_circle_near_hit(p2 eye, double angle, double radius, p2 &hit)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    double disc, roots[2];
    const int n = solve_quadratic(1, 2 * (eye.x * dx + eye.y * dy), eye.x * eye.x + eye.y * eye.y - radius * radius,
                                  disc, roots);
    // Both hits must lie ahead: an eye inside the circle or a ray that just touches it reports no
    // hit.
    if (n != 2 || roots[0] < 0 || roots[1] < 0)
        return false;
    const double t = std::min(roots[0], roots[1]);
    hit = {eye.x + t * dx, eye.y + t * dy};
    return true;
}

double reduce(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// The clip-distance construction drawn into the top-left third of the pane.
class diagram
{
public:
    diagram(const camera_state &state, double radius, double eye_radius) : m_on(state.debug_diagram)
    {
        if (!m_on)
            return;
        const int *v = state.viewport;
        const int width = v[2] - v[0], height = v[3] - v[1];
        if (width <= 0 || height <= 0)
        {
            // An empty pane switches the diagram off, which also keeps the destructor from popping
            // stacks that were never pushed.
            m_on = false;
            return;
        }
        gl_api &api = gl();
        api.glGetIntegerv(GL_VIEWPORT, m_saved);
        const int d = std::max(1, height / 3), w = std::max(1, width / 3);
        api.glViewport(v[0], v[3] - d, w, d);
        api.glPushAttrib(0xFFFFF);
        api.glDisable(GL_LIGHTING);
        api.glDepthFunc(GL_ALWAYS);
        api.glMatrixMode(GL_PROJECTION);
        api.glPushMatrix();
        api.glLoadIdentity();
        const double e = 0.1 * radius, g = 2.2 * radius, r = eye_radius;
        // Both branches use one scale for x and y, so the globe stays round, and show at least 2.2
        // radii in height and eye_radius in width.
        if (width * g > height * r)
            api.glOrtho(e - width * g / height, e, -g / 2, g / 2, 0, 1);
        else
            api.glOrtho(e - r, e, -height * r / (2.0 * width), height * r / (2.0 * width), 0, 1);
        api.glMatrixMode(GL_MODELVIEW);
        api.glPushMatrix();
        api.glLoadIdentity();
        gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    }
    ~diagram()
    {
        if (!m_on)
            return;
        gl_api &api = gl();
        api.glMatrixMode(GL_PROJECTION);
        api.glPopMatrix();
        api.glMatrixMode(GL_MODELVIEW);
        api.glPopMatrix();
        api.glViewport(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
        api.glPopAttrib();
    }
    bool on() const { return m_on; }
    void line(p2 a, p2 b, double r, double g, double bl) const
    {
        if (!m_on)
            return;
        gl_api &api = gl();
        api.glColor3d(r, g, bl);
        api.glBegin(GL_LINES);
        api.glVertex3d(a.x, a.y, 0);
        api.glVertex3d(b.x, b.y, 0);
        api.glEnd();
    }
    void ray(p2 from, double angle, double length, double r, double g, double b) const
    {
        line(from, {from.x + length * std::cos(angle), from.y + length * std::sin(angle)}, r, g, b);
    }
    void half_globe(double radius) const
    {
        if (!m_on)
            return;
        gl_api &api = gl();
        api.glColor3d(0, 0, 0.9);
        api.glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= 16; ++i)
        {
            const double phi = kPi / 2 + i * kPi / 16;
            api.glVertex3d(radius * std::cos(phi), radius * std::sin(phi), 0);
        }
        api.glEnd();
    }

private:
    bool m_on;
    GLint m_saved[4] = {0, 0, 0, 0};
};
} // namespace

void compute_clip_distances(camera_state &state, double aspect, double vertical_angle, double terrain_height,
                            double centre_distance)
{
    const double big_r = state.globe_radius;
    // A negative globe radius becomes an infinite circle. It has no tangent points, so the
    // function returns early and near and far keep their values, as they do for an eye inside the
    // globe.
    const double radius = big_r < 0 ? std::numeric_limits<double>::infinity() : big_r;
    const double r = state.frame_pose.radius;
    const double t = state.frame_pose.tilt;
    const double e = vertical_angle / 2;
    const double te = std::tan(e);
    // Half the angle across the view's diagonal, since the corners reach farther out than the
    // middle of an edge. A vertical angle of 90 degrees with aspect 1 gives te = 1 and about 54.7
    // degrees.
    const double delta = std::atan(std::sqrt((te * aspect) * (te * aspect) + te * te));
    const p2 eye{-(r + 3000), 0};

    const diagram draw(state, big_r, r);
    draw.half_globe(big_r);

    point_2<double> tangents[2];
    const int tangent_count = circle_tangent_points(0, 0, radius, point_2<double>{eye.x, eye.y}, tangents);
    if (tangent_count == 0)
        return;
    // The direction of the view axis: tilt 90 degrees gives 0, straight at the globe's centre, and
    // tilt 0 looks level.
    const double alpha = kPi / 2 - t;
    // The horizon on the side the view axis leans to.
    const point_2<double> h =
        tangent_count == 2 && (tangents[0].y >= 0) != (alpha >= 0) ? tangents[1] : tangents[0];
    for (int i = 0; i < tangent_count; ++i)
        draw.line(eye, {tangents[i].x, tangents[i].y}, 0, 0.9, 0.9);

    // Both points start at the horizon, the farthest surface in sight, and are replaced only by
    // nearer ones. A ray that misses the globe therefore leaves the horizon in place.
    p2 n_point{h.x, h.y}, f_point{h.x, h.y};
    double n2 = dist2(eye, n_point), f2 = n2;

    draw.ray(eye, alpha, 4 * big_r, 1, 0, 0);
    draw.ray(eye, alpha - e, 4 * big_r, 0.5, 0, 0);
    draw.ray(eye, alpha + e, 4 * big_r, 0.5, 0, 0);
    draw.ray(eye, alpha - delta, 4 * big_r, 0.5, 0, 0);
    draw.ray(eye, alpha + delta, 4 * big_r, 0.5, 0, 0);

    p2 hit;
    if (ray_circle_near_hit(eye, alpha - e, radius, hit))
    {
        draw.line(eye, hit, 0, 0.5, 0);
        if (dist2(eye, hit) < n2)
        {
            n_point = hit;
            n2 = dist2(eye, hit);
        }
    }
    // The surface point with the least depth along the view axis. With alpha 0 it lies straight
    // below the eye.
    const p2 q{radius * std::cos(alpha + kPi), radius * std::sin(alpha + kPi)};
    draw.line(eye, q, 0.5, 0.5, 0);
    // Measured one way round from the edge at alpha - e, so one comparison covers both edges. With
    // alpha 0 and e 30 degrees that edge is at 330 and q at 0; the difference of -330 becomes 30,
    // within the 60 allowed.
    const double towards_q = reduce(std::atan2(q.y - eye.y, q.x - eye.x) - reduce(alpha - e));
    if (towards_q <= 2 * e && dist2(eye, q) < n2)
    {
        n_point = q;
        n2 = dist2(eye, q);
    }
    if (ray_circle_near_hit(eye, alpha + delta, radius, hit))
    {
        draw.line(eye, hit, 0, 0, 0.5);
        if (dist2(eye, hit) < f2)
        {
            f_point = hit;
            f2 = dist2(eye, hit);
        }
    }

    // Clip distances are depths along the view axis, not straight distances, so both points are
    // dropped onto this line through the eye. Its normal has unit length, so line_foot finds a
    // foot.
    const line_2d axis{std::sin(alpha), -std::cos(alpha), -(std::sin(alpha) * eye.x - std::cos(alpha) * eye.y)};
    point_2<double> near_foot{n_point.x, n_point.y}, far_foot{f_point.x, f_point.y};
    line_foot(axis, point_2<double>{n_point.x, n_point.y}, near_foot);
    line_foot(axis, point_2<double>{f_point.x, f_point.y}, far_foot);
    const double dn = std::sqrt(dist2(eye, {near_foot.x, near_foot.y}));
    const double df = std::sqrt(dist2(eye, {far_foot.x, far_foot.y}));

    if (draw.on())
    {
        const double px = -std::sin(alpha) * big_r, py = std::cos(alpha) * big_r;
        draw.line({near_foot.x - px, near_foot.y - py}, {near_foot.x + px, near_foot.y + py}, 1, 1, 1);
        draw.line({far_foot.x - px, far_foot.y - py}, {far_foot.x + px, far_foot.y + py}, 0.8, 0.8, 0.8);
    }

    // Four fifths of the nearer distance; a negative centre_distance is ignored. With dn 1000, a
    // centre_distance of 600 gives 480 and -1 gives 800.
    state.near_distance = 0.8 * (centre_distance >= 0 && centre_distance < dn ? centre_distance : dn);
    state.far_distance = std::max(1.2 * df, r - 6370000 - 2000);
    // Less than 2000 above the globe plus terrain, a fixed near distance replaces the computed
    // one. Terrain below zero counts as zero.
    if (r - big_r - std::max(0.0, terrain_height) < 2000)
        state.near_distance = 0.1;
}
} // namespace ORVA::detail
