// The geometry kit against analytical values and libGLU, the clip distances of the globe, and the
// GL camera set-up and clip-distance diagram on the headless context.
#include "gl_test_kit.h"

#include <orva/scene/camera.h>
#include <orva/scene/view_geometry.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace view_geometry_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double pi = std::numbers::pi;
// Globe radius in metres. Poses below take their radius from the globe's centre, so a height above
// ground is written as R + height.
constexpr double R = 6370000.0;

double dot(const vector_3<double> &a, const vector_3<double> &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A host with flat terrain at sea level and nothing to pick.
struct flat_host : camera_host
{
    // Backing storage for animation_mask() and capture_pane(), which hand out references the
    // camera may write through. The host therefore has to outlive the camera_state it is attached
    // to.
    unsigned mask = 0;
    int capture = -1;
    int pane_index() const override { return 0; }
    // Same 160 x 120 size as viewport and window_rect below. Change all three together, as the
    // expected pixels in the GL tests are worked out from this size.
    rect2i pane_rect() const override { return {0, 0, 160, 120}; }
    point_2<double> center_offset() const override { return {0, 0}; }
    point2i cursor_position() const override { return {80, 60}; }
    void invalidate() override {}
    void set_camera_moved() override {}
    unsigned &animation_mask() override { return mask; }
    void set_timer(int, unsigned) override {}
    void kill_timer(int) override {}
    void set_capture() override {}
    bool has_capture() const override { return false; }
    void release_capture() override {}
    int &capture_pane() override { return capture; }
    void set_cursor(int) override {}
    double terrain_height(const latlon &, int) override { return 0; }
    // This and the next two queries report no hit and leave the output point unset, so a caller
    // has to look at the result before using the point.
    bool anchor_point(const point_3<double> &, const point_3<double> &, point_3<double> &) override { return false; }
    bool pick(int, int, int, point_3<double> &) override { return false; }
    bool landmark_ray_hit(const point_3<double> &, const vector_3<double> &, point_3<double> &) override
    {
        return false;
    }
    double average_frame_rate() const override { return 60; }
    int frame_count() const override { return 10; }
    unsigned view_options(int) const override { return 0x200; }
    unsigned drag_switches() const override { return 0; }
    bool key_down(int) const override { return false; }
};

const int viewport[4] = {0, 0, 160, 120};
const int window_rect[4] = {0, 0, 160, 120};

// Compares a row-major matrix4 with OpenGL's column-major array, hence the swapped indices: the x
// translation is ours.m[3] but g[12].
void expect_like_gl(const matrix4 &ours, GLenum which)
{
    GLdouble g[16];
    glGetDoublev(which, g);
    // The tolerance follows the largest element and does not drop below 2e-6. An absolute bound
    // would be too strict for big entries, since OpenGL implementations commonly keep matrices in
    // single precision.
    double scale = 1;
    for (double v : ours.m)
        scale = std::max(scale, std::abs(v));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ours.m[4 * r + c], g[4 * c + r], 2e-6 * scale) << "element " << r << "," << c;
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the cases that need a GL context have
// their own fixture and the purely numeric ones use the plain view_geometry suite.
class view_geometry_gl : public scene_test::gl_test
{
};
} // namespace

TEST_F(view_geometry_gl, look_at_and_perspective_agree_with_glu)
{
    ASSERT_TRUE(win().ready());
    struct view
    {
        point_3<double> eye, target;
        vector_3<double> up;
    };
    // In the last two views up is not perpendicular to the line of sight. For the second, (-2, 6,
    // -8) . (0, 0, 1) = -8, so look_at has to straighten the up vector as gluLookAt does.
    const view views[] = {{{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
                          {{3, -2, 7}, {1, 4, -1}, {0, 0, 1}},
                          {{-10, 20, 5}, {2, 2, 2}, {1, 1, 0}}};
    for (const view &v : views)
    {
        // gluLookAt multiplies onto the current matrix, so without the identity each view would
        // pile up on the one before.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(v.eye.x, v.eye.y, v.eye.z, v.target.x, v.target.y, v.target.z, v.up.x, v.up.y, v.up.z);
        expect_like_gl(matrix4::look_at(v.eye, v.target, v.up), GL_MODELVIEW_MATRIX);
    }
    struct lens
    {
        double fov, aspect, near_distance, far_distance;
    };
    const lens lenses[] = {{60, 4.0 / 3, 1, 100}, {20, 1, 0.1, 10}, {80, 2.5, 10, 1e4}};
    for (const lens &l : lenses)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(l.fov, l.aspect, l.near_distance, l.far_distance);
        // gluPerspective takes the vertical angle in degrees, matrix4::perspective in radians.
        expect_like_gl(matrix4::perspective(l.fov * pi / 180, l.aspect, l.near_distance, l.far_distance),
                       GL_PROJECTION_MATRIX);
    }
}

TEST(view_geometry, perspective_degenerates_to_the_identity)
{
    // Columns are angle, aspect, near and far. The rows make one divisor vanish each: a zero
    // angle, a zero aspect, near equal to far, and a negative zero, which compares equal to zero
    // and must be caught too.
    const double cases[][4] = {{0, 1, 1, 10}, {1, 0, 1, 10}, {1, 1, 5, 5}, {-0.0, 2, 1, 3}};
    const matrix4 id = matrix4::identity();
    for (const auto &c : cases)
    {
        const matrix4 p = matrix4::perspective(c[0], c[1], c[2], c[3]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(p.m[i], id.m[i]) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

TEST(view_geometry, transform_inverse_and_multiply)
{
    // A point on or behind the eye plane of a perspective has w <= 0.
    const matrix4 p = matrix4::perspective(pi / 2, 1, 1, 100);
    // The view looks along -z, so w = -z. The last value lies just in front of the eye with w =
    // 1e-12 and still has to give NaN: the transform rejects a tiny positive w as well as w <= 0.
    for (const double z : {0.0, 1.0, -1e-12})
    {
        const point_3<double> q = p.transform({0.5, 0.5, z});
        EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z)) << z;
    }
    // In front at the near plane: depth -1 in device coordinates, x = 0.5 / 1.
    const point_3<double> n = p.transform({0.5, 0, -1});
    EXPECT_NEAR(n.x, 0.5, 1e-12);
    EXPECT_NEAR(n.z, -1, 1e-12);

    // The second row is twice the first, so the determinant is 0. The sevens show that a failed
    // inverse leaves its output as it was.
    matrix4 singular{{1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}};
    matrix4 untouched{{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}};
    EXPECT_FALSE(singular.inverse(untouched));
    for (double v : untouched.m)
        EXPECT_EQ(v, 7);

    const matrix4 v = matrix4::product(p, matrix4::look_at({3, -2, 7}, {1, 4, -1}, {0, 0, 1}));
    matrix4 in_place = v;
    double det = 0;
    // Source and destination are the same object, so inverse must finish reading its elements
    // before it overwrites them. Multiplying by the saved copy v shows whether it did.
    ASSERT_TRUE(in_place.inverse(in_place, &det));
    EXPECT_NE(det, 0);
    const matrix4 product = matrix4::product(v, in_place);
    const matrix4 id = matrix4::identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], id.m[i], 1e-12) << i;

    matrix4 a{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const matrix4 square = matrix4::product(a, a);
    // The argument aliases the object being changed. Writing results straight into a would corrupt
    // later rows; small whole numbers are exact in double, so the comparison can be exact.
    a.multiply_in_place(a);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m[i], square.m[i]);
    EXPECT_EQ(square.m[0], 90); // row (1, 2, 3, 4) . column (1, 5, 9, 13)
}

TEST(view_geometry, rotations)
{
    for (const double t : {0.3, -1.2, 2.5})
    {
        // The axis need not have unit length, and flipping it equals flipping the angle: (0, 0,
        // -2) by t must match (0, 0, 1) by -t.
        const matrix3 a = matrix3::rotation({0, 0, -2}, t);
        const matrix3 b = matrix3::rotation({0, 0, 1}, -t);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], 1e-15);
    }
    // Rz turns x towards y (right-handed).
    const vector_3<double> y = matrix3::rotation({0, 0, 5}, pi / 2).apply(vector_3<double>{1, 0, 0});
    EXPECT_NEAR(y.y, 1, 1e-15);

    // A general axis: the axis stays, a perpendicular vector turns by the angle in the right-hand sense.
    const vector_3<double> axis{1, 2, 2}; // length 3
    const double t = 0.7;
    const matrix3 r = matrix3::rotation(axis, t);
    const vector_3<double> kept = r.apply(axis);
    EXPECT_NEAR(kept.x, 1, 1e-14);
    EXPECT_NEAR(kept.y, 2, 1e-14);
    EXPECT_NEAR(kept.z, 2, 1e-14);
    const vector_3<double> u{2, -1, 0}; // perpendicular to the axis
    const vector_3<double> w = r.apply(u);
    // A rotation keeps length, so |u| |w| = u . u = 5 and the quotient is the plain cosine, about
    // 0.765 for 0.7 radians.
    EXPECT_NEAR(dot(u, w) / dot(u, u), std::cos(t), 1e-14);
    const vector_3<double> c{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    // The cosine can't tell the sense of the turn. The cross product's component along the unit
    // axis (hence the division by 3) gives the signed sine, which would be negative for a
    // left-handed rotation.
    EXPECT_NEAR(dot(c, axis) / 3 / dot(u, u), std::sin(t), 1e-14);
    // A zero axis has no direction to normalise; the result is the identity rather than NaN.
    const matrix3 zero = matrix3::rotation({0, 0, 0}, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(zero.m[i], matrix3::identity().m[i]);
}

TEST(view_geometry, frustum_outside_tests_spheres)
{
    frustum f;
    f.planes[0] = plane(2, 0, 0, 0); // x >= 0, normalised
    // Keeps y <= 10, as the plane's value is 10 - y and the inner side is positive.
    f.planes[1] = plane(0, -1, 0, 10);
    f.count = 2;
    EXPECT_DOUBLE_EQ(f.planes[0].a, 1);
    const double r = 2;
    // The second argument is the lowest plane value still accepted, so a sphere passes its negated
    // radius. At x = -1.9 the value is above -2 and the sphere still reaches in; at -2.1 it lies
    // wholly outside.
    EXPECT_FALSE(f.outside({-1.9, 0, 0}, -r));
    EXPECT_TRUE(f.outside({-2.1, 0, 0}, -r));
    EXPECT_FALSE(f.outside({5, 11.5, 0}, -r));
    EXPECT_TRUE(f.outside({5, 12.5, 0}, -r));
    // A default frustum has no planes to test against and rejects nothing, however far the point.
    EXPECT_FALSE(frustum{}.outside({-1e9, 0, 0}, 0));
    const plane p = plane::from_point_normal({0, 0, 3}, {0, 0, 4});
    EXPECT_DOUBLE_EQ(p.value({1, 1, 6}), 2);
}

TEST(view_geometry, solvers_and_angles)
{
    struct quad
    {
        double a, b, c;
        int n;
        double r0, r1;
    };
    // In order: no equation in x, a linear one (2x - 4 = 0 gives 2), two roots with the larger
    // first, a double root counted once, and no real root.
    const quad cases[] = {{0, 0, 5, 0, 0, 0}, {0, 2, -4, 1, 2, 0}, {1, -3, 2, 2, 2, 1}, {1, 2, 1, 1, -1, 0},
                          {1, 0, 1, 0, 0, 0}};
    for (const quad &q : cases)
    {
        double disc, roots[2];
        ASSERT_EQ(solve_quadratic(q.a, q.b, q.c, disc, roots), q.n) << q.a << " " << q.b << " " << q.c;
        // Only the first n roots are compared; roots starts uninitialised, so entries beyond the
        // count must not be read.
        if (q.n > 0)
        {
            EXPECT_DOUBLE_EQ(roots[0], q.r0);
        }
        if (q.n > 1)
        {
            EXPECT_DOUBLE_EQ(roots[1], q.r1);
        }
    }
    // The nines are a marker: after both failed calls p must still hold them. The second pair of
    // lines does cross mathematically, but its determinant is too small to be accepted.
    point_2<double> p{9, 9};
    EXPECT_FALSE(solve_line_intersection({1, 1, 0}, {2, 2, 1}, p));
    EXPECT_FALSE(solve_line_intersection({1e-6, 0, 0}, {0, 1e-5, 1}, p)); // |det| = 1e-11
    EXPECT_EQ(p.x, 9);
    // Lines are (a, b, c) with ax + by + c = 0, so x + y = 2 and x = y meet at (1, 1).
    ASSERT_TRUE(solve_line_intersection({1, 1, -2}, {1, -1, 0}, p));
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);
    ASSERT_TRUE(line_foot({1, -1, 0}, {2, 0}, p)); // onto y = x
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);

    // Results lie in the half-open range (-pi, pi], so -pi itself becomes pi. Several turns may be
    // needed: -3.5 pi plus 4 pi is 0.5 pi.
    const double wraps[][2] = {{3 * pi, pi}, {-pi, pi}, {pi, pi}, {0.5, 0.5}, {-3.5 * pi, 0.5 * pi}, {-2, -2}};
    for (const auto &w : wraps)
    {
        double a = w[0];
        wrap_angle(a);
        EXPECT_NEAR(a, w[1], 1e-12) << w[0];
    }
    // Squaring 1e-300 underflows to 0, so the vectors count as exactly opposite; the angle must
    // come out as pi and not as NaN.
    EXPECT_NEAR(angle_between({1, 0, 0}, {-1, 1e-300, 0}), pi, 1e-15);
    EXPECT_NEAR(angle_between({2, 0, 0}, {1, 1, 0}), pi / 4, 1e-15);

    point_2<double> t[2];
    // The tangent points lie at x = r * r / d = 1 / 2 and y = +-sqrt(3) / 2. Which comes first is
    // left open, so the checks use the absolute value and then the opposite sign.
    ASSERT_EQ(circle_tangent_points(0, 0, 1, {2, 0}, t), 2);
    EXPECT_NEAR(t[0].x, 0.5, 1e-15);
    EXPECT_NEAR(std::abs(t[0].y), std::sqrt(3) / 2, 1e-15);
    EXPECT_NEAR(t[1].y, -t[0].y, 1e-15);
    // A point inside the circle has no tangent; one on the circle, here (2, 0) with centre (1, 0),
    // is its own single tangent point.
    EXPECT_EQ(circle_tangent_points(0, 0, 1, {0.5, 0}, t), 0);
    EXPECT_EQ(circle_tangent_points(1, 0, 1, {2, 0}, t), 1);

    point_3<double> hits[2];
    // The last two points are the start and a second point on the ray, not a direction: from (3,
    // 0, 0) through (2, 0, 0) it runs towards the sphere, through (4, 0, 0) away from it.
    ASSERT_EQ(ray_sphere_hits({0, 0, 0}, 1, {3, 0, 0}, {2, 0, 0}, hits), 2);
    EXPECT_DOUBLE_EQ(hits[0].x, -1); // the solver's order: the farther root first
    EXPECT_DOUBLE_EQ(hits[1].x, 1);
    EXPECT_EQ(ray_sphere_hits({0, 0, 0}, 1, {3, 0, 0}, {4, 0, 0}, hits), 0); // behind the start
    const vector_3<double> n = vector_3<double>{3, 0, 4}.normalized();
    EXPECT_DOUBLE_EQ(n.z, 0.8);
    EXPECT_EQ((vector_3<double>{0, 0, 0}.normalized().x), 0);
}

TEST(view_geometry, viewport_matrix_maps_device_corners_to_pixels)
{
    // Window y runs downwards as 119 minus the GL row: device y = 1 gives 119 - 120 = -1 and y =
    // -1 gives 119. The middle of the view therefore maps to (80, 59), which the camera set-up
    // test relies on.
    const matrix4 w = viewport_matrix(0, 0, 160, 120);
    const point_3<double> top_left = w.transform({-1, 1, -1});
    EXPECT_DOUBLE_EQ(top_left.x, 0);
    EXPECT_DOUBLE_EQ(top_left.y, -1);
    const point_3<double> bottom_right = w.transform({1, -1, 1});
    EXPECT_DOUBLE_EQ(bottom_right.x, 160);
    EXPECT_DOUBLE_EQ(bottom_right.y, 119);
    EXPECT_DOUBLE_EQ(bottom_right.z, 1);
}

TEST(view_geometry, clip_distances_near_the_ground_and_from_far_away)
{
    camera_state s;
    s.frame_pose.radius = R + 500;
    s.frame_pose.tilt = pi / 2;
    // The final argument is the distance to a rotation centre, and -1 here means there is none. At
    // 500 m the near distance comes out as 0.1.
    compute_clip_distances(s, 4.0 / 3, 60 * 1.005 * pi / 180, 0, -1);
    EXPECT_EQ(s.near_distance, 0.1);

    s.frame_pose.radius = 3 * R;
    compute_clip_distances(s, 4.0 / 3, 60 * 1.005 * pi / 180, 0, -1);
    const double d = 3 * R + 3000; // the construction's eye
    // The plane of the horizon circle lies R * R / d from the globe's centre on the eye's side, so
    // its depth is d less that. Here d = 19113000 gives about 16990000, and the far distance adds
    // a fifth.
    const double horizon_depth = d - R * R / d;
    EXPECT_NEAR(s.far_distance, 1.2 * horizon_depth, 1e-6);
    EXPECT_NEAR(s.near_distance, 0.8 * (d - R), 1e-6);
    // A rotation centre nearer than the nearest ground point takes its place.
    compute_clip_distances(s, 4.0 / 3, 60 * 1.005 * pi / 180, 0, 1000);
    // The margin of 0.8 applies to the centre too: 0.8 * 1000 = 800, in place of roughly 10194400
    // for the nearest ground.
    EXPECT_NEAR(s.near_distance, 800, 1e-9);
}

TEST(view_geometry, the_visible_globe_lies_between_near_and_far)
{
    flat_host host;
    for (const double height : {1000.0, 100000.0, 20000000.0})
        for (const double tilt : {pi / 2, 1.0})
        {
            camera_state s;
            // The host is attached and the pose set before prepare_frame; the frame pose, eye,
            // view direction, aspect and clip distances are read only after it.
            s.attach(&host);
            s.pose.radius = R + height;
            s.pose.tilt = tilt;
            s.changed = true;
            s.cameras[1]->prepare_frame(s, viewport, window_rect); // the base camera: no clamps
            const vector_3<double> axis = s.view_direction;
            // Half angle of the cone through the view's corners; fov is in degrees, so pi / 360
            // also halves it. With 60 degrees and 4 / 3 it is atan(0.577 * 5 / 3), about 44
            // degrees. The cone encloses the rectangular view, so some points just off screen are
            // tested too.
            const double half = std::atan(std::tan(s.frame_pose.fov * pi / 360) * std::hypot(1.0, s.aspect));
            int checked = 0;
            for (int i = 0; i <= 200; ++i)
                for (int j = 0; j < 72; ++j)
                {
                    // Points on a cap around the nadir, out to the horizon.
                    const double cap = std::acos(R / s.frame_pose.radius) * i / 200;
                    // The cap angle above grows in 200 steps from the nadir to acos(R / radius),
                    // where the line of sight grazes the globe: about 0.0177 radians at 1000 m.
                    // Points beyond it are hidden by the globe, so they need not fit.
                    const double az = 2 * pi * j / 72;
                    const point_3<double> p{R * std::cos(cap), R * std::sin(cap) * std::cos(az),
                                            R * std::sin(cap) * std::sin(az)};
                    const vector_3<double> v{p.x - s.eye.x, p.y - s.eye.y, p.z - s.eye.z};
                    const double dist = std::sqrt(dot(v, v));
                    // Clip distances are measured along the view axis, not along the ray, so this
                    // projection is what gets compared. It needs view_direction to have unit
                    // length.
                    const double depth = dot(v, axis);
                    if (depth / dist < std::cos(half))
                        continue; // outside the view
                    ++checked;
                    EXPECT_GE(depth, s.near_distance) << height << " " << tilt;
                    EXPECT_LE(depth, s.far_distance) << height << " " << tilt;
                }
            // Without this count, a view that missed the globe would skip each point and pass with
            // nothing tested.
            EXPECT_GT(checked, 0);
        }
}

TEST_F(view_geometry_gl, camera_setup_centres_the_scene_on_the_target)
{
    ASSERT_TRUE(win().ready());
    flat_host host;
    camera_state s;
    s.attach(&host);
    s.camera().prepare_frame(s, viewport, window_rect);
    // Comes after prepare_frame, which fills the state that the GL set-up works from.
    camera_setup(s);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // A marker square of 400 km around the target, facing the eye (which looks along -x).
    const double h = 200000;
    glColor3d(1, 1, 0);
    glBegin(GL_QUADS);
    // Vertices are relative to the target, so x = 0 is the ground point there. world_to_window
    // below takes globe-centred points instead, where the same place has x = R.
    glVertex3d(0, -h, -h);
    glVertex3d(0, h, -h);
    glVertex3d(0, h, h);
    glVertex3d(0, -h, h);
    glEnd();
    const scene_test::image img = win().read();
    save(img);
    // The two pixels sit on either side of the centre, and the two near the corners must stay
    // black, so the square has to be both centred and limited in size.
    EXPECT_TRUE(img.near(80, 60, {255, 255, 0, 255}, 2));
    EXPECT_TRUE(img.near(79, 59, {255, 255, 0, 255}, 2));
    EXPECT_TRUE(img.near(5, 5, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(150, 110, {0, 0, 0, 255}, 2));

    const point_3<double> centre = s.world_to_window.transform(s.target);
    EXPECT_NEAR(centre.x, 80, 1e-6);
    EXPECT_NEAR(centre.y, 59, 1e-6);
    // North (+z) is up on the screen, that is towards smaller window y.
    const point_3<double> north = s.world_to_window.transform({R, 0, 100000});
    EXPECT_LT(north.y, 59);
    // The inverse takes the pixel back to the target's line of sight.
    const point_3<double> back = s.window_to_world.transform(centre);
    // Only y and z are compared, since the line of sight runs along x; the check says nothing
    // about the recovered depth.
    EXPECT_NEAR(back.y, 0, 1e-3);
    EXPECT_NEAR(back.z, 0, 1e-3);
    EXPECT_EQ(s.frustum.count, 6);
    EXPECT_FALSE(s.frustum.outside(s.target, 0));
    EXPECT_TRUE(s.frustum.outside({4 * R, 0, 0}, 0)); // behind the eye
}

TEST_F(view_geometry_gl, f5_diagram_draws_the_view_axis_top_left)
{
    ASSERT_TRUE(win().ready());
    flat_host host;
    camera_state s;
    s.attach(&host);
    bool handled = false;
    s.camera().on_message(s, 0x0100 /* WM_KEYDOWN */, 0x74 /* F5 */, 0, handled);
    ASSERT_TRUE(s.debug_diagram);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The diagram is drawn during prepare_frame, so the clear has to come first or it would wipe
    // the lines.
    s.camera().prepare_frame(s, viewport, window_rect);
    const scene_test::image img = win().read();
    save(img);
    int inside = 0, outside = 0;
    // Image rows count upwards from the bottom, so the top left third is x < 53 and y >= 80. Each
    // red pixel goes to one of the two counters, and a single one elsewhere fails the test.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (img.near(x, y, {255, 0, 0, 255}, 2))
                (x < 160 / 3 && y >= 120 - 120 / 3 ? inside : outside)++;
    EXPECT_GT(inside, 5);
    EXPECT_EQ(outside, 0);
}

} // namespace view_geometry_tests
