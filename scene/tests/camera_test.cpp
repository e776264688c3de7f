// The camera state and the concrete cameras, driven by message records on the headless host's
// clock against a fake pane with a fixed terrain height.
#include "gl_test_kit.h"

#include <orva/scene/camera.h>
#include <orva/scene/view_geometry.h>

#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace camera_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using namespace platform;

namespace
{
constexpr double pi = std::numbers::pi;
constexpr double R = 6370000.0;
constexpr double degree = pi / 180;

// What several panes of one view share.
struct fake_view
{
    // One word for the panes of a view. The tests see pane 0 use bit 4 and pane 1 bit 8; the
    // shared timer has to run as long as any bit is set.
    unsigned mask = 0;
    std::vector<std::string> timer_log;
    int capture = -1;
    bool captured = false;
};

// Stands in for the pane: the calls a camera makes are counted or logged here, and the answers it
// gets come from plain fields that a test sets directly, so no real window, capture or terrain is
// involved.
struct fake_host : camera_host
{
    explicit fake_host(fake_view &v, int index = 0) : view(v), pane(index) {}

    fake_view &view;
    int pane;
    point_2<double> offset{0, 0};
    point2i cursor{80, 60};
    int invalidations = 0;
    int moved = 0;
    int captures = 0;
    int releases = 0;
    int cursor_id = 0;
    double terrain = 0;
    bool pick_hits = false;
    point_3<double> pick_point{0, 0, 0};
    bool landmark = false;
    point_3<double> landmark_point{0, 0, 0};
    double fps = 60;
    int frames = 10;
    // Bit 0x200 of word 0 lets move_to animate, so animation is on by default; a test clears the
    // word to get jumps. The second word is tested separately for blocking bookmarks.
    unsigned options[2] = {0x200, 0};
    unsigned switches = 0;
    bool shift = false;
    bool control = false;

    int pane_index() const override { return pane; }
    rect2i pane_rect() const override { return {0, 0, 160, 120}; }
    point_2<double> center_offset() const override { return offset; }
    point2i cursor_position() const override { return cursor; }
    void invalidate() override { ++invalidations; }
    void set_camera_moved() override { ++moved; }
    unsigned &animation_mask() override { return view.mask; }
    void set_timer(int id, unsigned period) override
    {
        view.timer_log.push_back("set " + std::to_string(id) + " " + std::to_string(period));
    }
    void kill_timer(int id) override { view.timer_log.push_back("kill " + std::to_string(id)); }
    void set_capture() override
    {
        ++captures;
        view.captured = true;
    }
    bool has_capture() const override { return view.captured; }
    void release_capture() override
    {
        ++releases;
        view.captured = false;
    }
    int &capture_pane() override { return view.capture; }
    void set_cursor(int id) override { cursor_id = id; }
    double terrain_height(const latlon &, int flags) override
    {
        // The flags are checked inside the fake, so a camera that asks for terrain with other
        // flags fails whichever test happens to run it.
        EXPECT_EQ(flags, 3);
        return terrain;
    }
    bool anchor_point(const point_3<double> &, const point_3<double> &, point_3<double> &) override { return false; }
    bool pick(int, int, int flags, point_3<double> &hit) override
    {
        EXPECT_EQ(flags, 12);
        // The point is written even when the answer is false, so a caller that ignores the return
        // value would pick up the origin, the default pick_point.
        hit = pick_point;
        return pick_hits;
    }
    bool landmark_ray_hit(const point_3<double> &, const vector_3<double> &, point_3<double> &hit) override
    {
        hit = landmark_point;
        return landmark;
    }
    double average_frame_rate() const override { return fps; }
    int frame_count() const override { return frames; }
    unsigned view_options(int word) const override { return options[word]; }
    unsigned drag_switches() const override { return switches; }
    // The conditional binds last: for VK_SHIFT the answer is shift, for VK_CONTROL it is control,
    // and for any other key it is false.
    bool key_down(int key) const override { return key == VK_SHIFT ? shift : key == VK_CONTROL && control; }
};

const int viewport[4] = {0, 0, 160, 120};
const int window_rect[4] = {0, 0, 160, 120};

// Packs a cursor position the way mouse messages carry it, y in the high 16 bits and x in the low:
// at(80, 60) is 60 * 65536 + 80 = 3932240. The mask keeps a negative x from spilling into y.
intptr_t at(int x, int y) { return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

double distance(const point_3<double> &a, const point_3<double> &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Works the eye out from the pose alone, so it is right immediately after a move, without waiting
// for a frame to refresh the state's own eye.
point_3<double> eye_of(const camera_pose &p)
{
    vector_3<double> u;
    bl2g(p.position, u);
    return {u.x * p.radius, u.y * p.radius, u.z * p.radius};
}

class camera_test : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        ASSERT_TRUE(win().ready());
        // The flag word outlives a single test. It is cleared here and again in TearDown so that
        // the grab mode one test switches on cannot change what the left button does in the next.
        camera_flag_word() = 0;
        s.attach(&host);
        // A first frame gives the state its aspect, target and view direction; tests may then send
        // mouse messages straight away.
        frame();
    }
    void TearDown() override
    {
        camera_flag_word() = 0;
        gl_test::TearDown();
    }
    // What the pane does when it paints.
    void frame()
    {
        s.camera().prepare_frame(s, viewport, window_rect);
        camera_setup(s);
    }
    int send(unsigned message, uintptr_t wparam = 0, intptr_t lparam = 0, bool *handled_out = nullptr)
    {
        // Starts as false, so a true result proves that the camera set it. The return value is a
        // separate answer: the ride camera test reads that one instead.
        bool handled = false;
        const int r = s.camera().on_message(s, message, wparam, lparam, handled);
        if (handled_out)
            *handled_out = handled;
        return r;
    }
    bool key(int vk)
    {
        bool handled = false;
        send(WM_KEYDOWN, static_cast<uintptr_t>(vk), 0, &handled);
        return handled;
    }
    void tick(uint32_t ms)
    {
        // The clock moves before the message, so the animation step sees the new time. The timer
        // id -256 is widened through intptr_t to keep its sign in a 64-bit wparam, and the frame
        // then makes the new pose current.
        win().host().advance(ms);
        send(WM_TIMER, static_cast<uintptr_t>(static_cast<intptr_t>(-256)));
        frame();
    }
    // Puts the camera somewhere at once. The call to changed is essential: without it the
    // following frame would restore the previous pose. The defaults look straight down with north
    // up.
    void place(double lat, double lon, double radius, double tilt = pi / 2, double heading = 0)
    {
        s.pose.position = latlon(lat, lon);
        s.pose.radius = radius;
        s.pose.tilt = tilt;
        s.pose.heading = heading;
        s.camera().changed(s);
        frame();
    }
    // The cast is unchecked and relies on camera 0 being a glcamera_usually. It opens up the drag
    // fields that the general camera interface lacks.
    glcamera_usually &usual() { return static_cast<glcamera_usually &>(*s.cameras[0]); }

    // The order of these three matters: host binds a reference to view, and s is attached to host,
    // so each must be built before, and destroyed after, the one that uses it.
    fake_view view;
    fake_host host{view};
    camera_state s;
};
} // namespace

TEST_F(camera_test, constructor_values_and_frame_preparation)
{
    camera_state fresh;
    EXPECT_EQ(fresh.pose.position.latitude, 0);
    EXPECT_EQ(fresh.pose.position.longitude, 0);
    EXPECT_EQ(fresh.pose.radius, 19110000);
    EXPECT_EQ(fresh.pose.tilt, pi / 2);
    EXPECT_EQ(fresh.pose.heading, 0);
    EXPECT_EQ(fresh.pose.fov, 60);
    EXPECT_EQ(fresh.frame_pose.radius, 19110000);
    EXPECT_EQ(fresh.held_pose.radius, 0);
    EXPECT_EQ(fresh.eye.x, 3 * R);
    EXPECT_EQ(fresh.target.x, R);
    EXPECT_EQ(fresh.up.z, 1);
    // Includes bit 0x10, which the key test clears to turn Page Up off.
    EXPECT_EQ(fresh.flags, 0x27Fu);
    EXPECT_EQ(fresh.globe_radius, R);
    EXPECT_EQ(fresh.bookmarks[3].pose.radius, 19110000);
    EXPECT_EQ(fresh.frustum.count, 0);

    // After the fixture's first frame of 160 x 120.
    EXPECT_DOUBLE_EQ(s.aspect, 4.0 / 3);
    // Half of the 60 degree field of view gives the tangent: 0.57735 / (120 * 0.0127) is about
    // 0.3788.
    EXPECT_DOUBLE_EQ(s.pixel_factor, std::tan(30 * degree) / (120 * 0.0127));
    EXPECT_NEAR(s.target.x, R, 1e-6);
    EXPECT_NEAR(s.view_direction.x, -1, 1e-15);
    // A tolerance of 0 asks for exactly pi, unlike the check after the move to 2R, which allows
    // for rounding.
    EXPECT_NEAR(s.view_extent_angle, pi, 0);

    // A pose written without changed is undone by the next preparation.
    s.pose.radius = 2 * R;
    frame();
    EXPECT_EQ(s.pose.radius, 3 * R);
    s.pose.radius = 2 * R;
    s.camera().changed(s);
    frame();
    EXPECT_EQ(s.pose.radius, 2 * R);
    EXPECT_NEAR(s.view_extent_angle, pi, 1e-12); // h = R: the whole half globe
}

TEST_F(camera_test, eye_target_and_up_of_a_pose)
{
    // At latitude 0, longitude 90 degrees, tilt 0 looking north: the eye on +y, the target north of it.
    camera_pose p;
    // With the eye at 2R on +y, north is +z. The target lies as far from the eye as the eye is
    // from the centre, which gives (0, 2R, 2R).
    p.position = latlon(0, pi / 2);
    p.radius = 2 * R;
    p.tilt = 0;
    p.heading = 0;
    point_3<double> eye, target;
    vector_3<double> up;
    glcamera_impl::pose_vectors(p, eye, target, up);
    EXPECT_NEAR(eye.y, 2 * R, 1e-6);
    EXPECT_NEAR(target.y, 2 * R, 1e-6);
    EXPECT_NEAR(target.z, 2 * R, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-15);
    // Heading pi/2 looks west: at longitude 90 degrees east is -x, west +x.
    p.heading = pi / 2;
    glcamera_impl::pose_vectors(p, eye, target, up);
    EXPECT_NEAR(target.x, 2 * R, 1e-6);
    EXPECT_NEAR(target.y, 2 * R, 1e-6);
    // Looking down, the target moves onto the globe.
    p.tilt = pi / 2;
    glcamera_impl::pose_vectors(p, eye, target, up);
    // The line down from the eye enters the globe at y = R and leaves it at y = -R; the target
    // must be the near point. A negative radius stands for no globe and gives 0.
    EXPECT_EQ(glcamera_impl::target_onto_globe(R, eye, target), 2);
    EXPECT_NEAR(target.y, R, 1e-6);
    EXPECT_EQ(glcamera_impl::target_onto_globe(-1, eye, target), 0);
}

TEST_F(camera_test, window_to_ground)
{
    // Row 59, not 60, is the centre of the 120 rows here. From a height of 2R one pixel covers
    // about 122,600 m of ground, so a tolerance of 1 m would expose an error of a single row.
    const point_3<double> centre = s.camera().window_to_ground(s, 80, 59, R);
    EXPECT_NEAR(distance(centre, s.target), 0, 1.0);
    // Beyond the horizon: a silhouette point on the tangent cone with a radius, nothing without one.
    const point_3<double> edge = s.camera().window_to_ground(s, 2, 2, R);
    EXPECT_NEAR(distance(edge, {0, 0, 0}), R, 1e-3);
    // For a tangent point t seen from the eye e, t . e = R * R. With the eye at x = 3R that puts
    // the silhouette at x = R / 3.
    EXPECT_NEAR((edge.x * s.eye.x + edge.y * s.eye.y + edge.z * s.eye.z) / (R * R), 1, 1e-9);
    EXPECT_LT(edge.y, 0); // towards the left of the view
    EXPECT_GT(edge.z, 0); // and the top
    // A radius of -1 leaves only the pick to find ground. When that misses, the result is the
    // origin, which callers have to treat as no point; when it hits, the picked point comes back
    // unchanged.
    const point_3<double> none = s.camera().window_to_ground(s, 2, 2, -1);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
    host.pick_hits = true;
    host.pick_point = {1, 2, 3};
    EXPECT_EQ(s.camera().window_to_ground(s, 2, 2, -1).z, 3);
}

TEST_F(camera_test, move_to_jumps_animates_and_flies)
{
    glcamera_impl &c = s.camera();
    camera_pose p = s.pose;
    const int before = host.invalidations;
    // Moving to the pose already held must do nothing at all: no repaint, no changed mark and no
    // animation.
    c.move_to(s, p, true, false, 700, false);
    EXPECT_EQ(host.invalidations, before);
    EXPECT_FALSE(s.changed);
    EXPECT_EQ(s.animation_type, 0);

    // A short move animates as type 4 with the caller's duration.
    p.position = latlon(0.2 * degree, 0.1 * degree);
    c.move_to(s, p, true, false, 700, false);
    EXPECT_EQ(s.animation_type, 4);
    EXPECT_EQ(s.animation_duration, 700u);
    EXPECT_EQ(view.mask, 4u);
    ASSERT_EQ(view.timer_log.size(), 1u);
    EXPECT_EQ(view.timer_log[0], "set -256 1");
    // The count bounds the loop, so an animation that never ends fails the next check instead of
    // hanging the test. 20 ticks of 50 ms leave room for the 700 ms.
    for (int i = 0; i < 20 && s.animation_type; ++i)
        tick(50);
    EXPECT_EQ(s.animation_type, 0);
    EXPECT_NEAR(s.pose.position.latitude, 0.2 * degree, 1e-12);
    EXPECT_NEAR(s.pose.position.longitude, 0.1 * degree, 1e-12);
    EXPECT_EQ(view.mask, 0u);
    EXPECT_EQ(view.timer_log.back(), "kill -256");

    // Without option bit 0x200 it jumps.
    host.options[0] = 0;
    p.position = latlon(0.5, 1.0);
    c.move_to(s, p, true, false, 700, false);
    EXPECT_EQ(s.animation_type, 0);
    EXPECT_EQ(s.pose.position.longitude, 1.0);
    host.options[0] = 0x200;

    // A flight across the globe climbs, travels for 1000 ms and approaches.
    place(0, 0, R + 100000);
    p = s.pose;
    p.position = latlon(0.3, 3.0);
    p.tilt = 1.3;
    c.move_to(s, p, true, false, 700, false);
    ASSERT_EQ(s.animation_type, 6);
    // The 3.0 is the change in longitude, not the great circle angle of about 2.81. Here 3.0 *
    // 9000000 / pi is about 8594367, below the cap of 10000000, so the peak is about 14964367. The
    // outer max keeps it from falling below the destination.
    const double peak = std::max(std::min(3.0 * 9000000 / pi, 10000000.0) + R, p.radius);
    EXPECT_DOUBLE_EQ(s.peak_radius, peak);
    // The climb from 100000 m is about 8494367 m; its logarithm is 6.929, so the duration is
    // floor(992.9) = 992 ms.
    EXPECT_EQ(s.animation_duration, static_cast<uint32_t>(std::floor(100 * std::log10(peak - R - 100000) + 300)));
    std::vector<int> stages{6};
    uint32_t stage_start = win().host().tick_count(), five_length = 0;
    for (int i = 0; i < 200 && s.animation_type; ++i)
    {
        tick(20);
        // Records a stage only when it differs from the last one, and leaves out the final 0 that
        // means the flight is over.
        if (s.animation_type != 0 && s.animation_type != stages.back())
        {
            if (stages.back() == 5)
                five_length = win().host().tick_count() - stage_start;
            stages.push_back(s.animation_type);
            stage_start = win().host().tick_count();
        }
    }
    EXPECT_EQ(stages, (std::vector<int>{6, 5, 4}));
    // Both ends of stage 5 are seen on 20 ms ticks. The length comes out exact because 1000 is a
    // multiple of 20; another tick length might overshoot.
    EXPECT_EQ(five_length, 1000u);
    EXPECT_NEAR(s.pose.position.latitude, 0.3, 1e-9);
    EXPECT_NEAR(s.pose.position.longitude, 3.0, 1e-9);
    EXPECT_NEAR(s.pose.radius, R + 100000, 1e-3);
    EXPECT_NEAR(s.pose.tilt, 1.3, 1e-9);
}

TEST_F(camera_test, animation_bits_of_two_panes_share_one_timer)
{
    // A second pane with its own camera state but the same view, hence the same mask and timer
    // log.
    fake_host second_host(view, 1);
    camera_state second;
    second.attach(&second_host);
    s.start_animation(4, 100);
    second.start_animation(4, 100);
    EXPECT_EQ(view.mask, 4u | 8u);
    // The second start finds the mask already non-zero and sets no further timer. Likewise the
    // first stop clears only its own bit, and the timer is killed when the last bit goes.
    EXPECT_EQ(view.timer_log, std::vector<std::string>{"set -256 1"});
    s.stop_animation();
    EXPECT_EQ(view.timer_log.size(), 1u);
    second.stop_animation();
    EXPECT_EQ(view.timer_log.back(), "kill -256");
    EXPECT_EQ(view.mask, 0u);
}

TEST_F(camera_test, rotate_position_over_and_short_of_the_poles)
{
    glcamera_impl &base = *s.cameras[1]; // normalises nothing
    s.pose.position = latlon(-89.9 * degree, 30 * degree);
    ASSERT_TRUE(base.rotate_position(s, -1 * degree, 0));
    // The result stays 0.001 radian, or 0.0573 degrees, away from the pole. Passing the south pole
    // also turns the longitude by 180 degrees, from 30 to -150, whereas the northern case below
    // keeps its meridian.
    EXPECT_NEAR(s.pose.position.latitude / degree, -89.94270422, 1e-6);
    EXPECT_NEAR(s.pose.position.longitude / degree, -150, 1e-9);
    s.pose.position = latlon(89.9 * degree, 30 * degree);
    ASSERT_TRUE(base.rotate_position(s, 1 * degree, 0));
    EXPECT_NEAR(s.pose.position.latitude / degree, 89.94270422, 1e-6);
    EXPECT_NEAR(s.pose.position.longitude / degree, 30, 1e-9);
    s.pose.position = latlon(89.9 * degree, 30 * degree);
    ASSERT_TRUE(usual().rotate_position(s, 1 * degree, 0));
    // This is 85.5 degrees in radians: the usual camera normalises after rotating, so its own
    // latitude limit wins.
    EXPECT_DOUBLE_EQ(s.pose.position.latitude, 1.4922565104551517);
    // A step that is not a number is refused before it reaches the pose, as the unchanged latitude
    // shows.
    EXPECT_FALSE(base.rotate_position(s, std::nan(""), 0));
    EXPECT_DOUBLE_EQ(s.pose.position.latitude, 1.4922565104551517);
}

TEST_F(camera_test, normalize_clamps_of_each_camera)
{
    camera_pose p;
    p.position = latlon(1.6, 4.0);
    p.radius = 1e9;
    p.tilt = -1;
    p.heading = -0.5;
    p.fov = 5;
    // Each camera gets a fresh copy, since normalize works in place and would otherwise see values
    // already clamped by the camera before it.
    camera_pose q = p;
    usual().normalize(s, q);
    // Latitude, radius, tilt and field of view are clamped, but longitude and heading wrap: 4.0
    // becomes about -2.283 and -0.5 becomes about 5.783.
    EXPECT_DOUBLE_EQ(q.position.latitude, 85.5 * degree);
    EXPECT_NEAR(q.position.longitude, 4.0 - 2 * pi, 1e-15);
    EXPECT_EQ(q.radius, 4 * R);
    EXPECT_EQ(q.tilt, 0);
    EXPECT_NEAR(q.heading, 2 * pi - 0.5, 1e-15);
    EXPECT_EQ(q.fov, 20);
    q = p;
    s.cameras[2]->normalize(s, q);
    EXPECT_EQ(q.radius, 2.548e7);
    EXPECT_EQ(q.tilt, 0.1);
    q = p;
    q.tilt = -3;
    q.radius = 1;
    s.cameras[3]->normalize(s, q);
    EXPECT_EQ(q.radius, 6370005);
    EXPECT_EQ(q.tilt, -pi / 2);
    s.cameras[3]->set_min_radius(s, 1);
    // The floor itself is clamped, between 6369000, which is R - 1000, and 2.548e7, which is 4R.
    // It belongs to one camera: camera 0 still reports R + 5 afterwards.
    EXPECT_EQ(s.cameras[3]->min_radius(s), 6369000);
    s.cameras[3]->set_min_radius(s, 1e9);
    EXPECT_EQ(s.cameras[3]->min_radius(s), 2.548e7);
    EXPECT_EQ(s.cameras[0]->min_radius(s), R + 5);
}

TEST_F(camera_test, grab_drag_spins_recentres_or_stops)
{
    // The mode must be set before the press. With the word at 0 the same button starts a hold pan,
    // drag state 1, instead of a grab, drag state 2.
    camera_flag_word() = camera_grab_drag_mode;
    place(0, 0, 2 * R);
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60));
    EXPECT_EQ(usual().drag_state, 2);
    EXPECT_EQ(host.cursor_id, 101);
    EXPECT_EQ(view.capture, 0);
    const point_3<double> grabbed = usual().grab_point;
    for (int x : {90, 100})
    {
        // Time has to pass between moves, because the release turns the recent movement into a
        // spin. The frame after each move brings the view up to date for the next cursor position.
        win().host().advance(20);
        send(WM_MOUSEMOVE, MK_LBUTTON, at(x, 60));
        frame();
    }
    // The grabbed point is back under the cursor.
    EXPECT_LT(distance(s.camera().window_to_ground(s, 100, 60, R), grabbed), 2000);
    EXPECT_LT(s.pose.position.longitude, 0); // the globe turned east, the eye went west
    // 30 ms after the last move is within the 99 ms limit, so this release starts the spin.
    win().host().advance(30);
    send(WM_LBUTTONUP, 0, at(100, 60));
    EXPECT_EQ(s.animation_type, 8);
    EXPECT_EQ(s.animation_duration, 500u);
    EXPECT_EQ(usual().drag_state, 0);
    EXPECT_EQ(view.capture, -1);
    EXPECT_FALSE(view.captured);
    const double spinning_from = s.pose.position.longitude;
    tick(10);
    EXPECT_LT(s.pose.position.longitude, spinning_from);
    // A press during the spin only stops it.
    bool handled = true;
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60), &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(s.animation_type, 0);
    send(WM_LBUTTONUP, 0, at(80, 60));

    // Released more than 99 ms after the last move: no spin.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60));
    win().host().advance(20);
    send(WM_MOUSEMOVE, MK_LBUTTON, at(90, 60));
    frame();
    win().host().advance(150);
    send(WM_LBUTTONUP, 0, at(90, 60));
    EXPECT_EQ(s.animation_type, 0);

    // A click without movement recentres the clicked point.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(120, 30));
    // Copied before the release, while the point still belongs to this press.
    const point_3<double> clicked = usual().grab_point;
    send(WM_LBUTTONUP, 0, at(120, 30));
    EXPECT_EQ(s.animation_type, 3);
    EXPECT_EQ(s.animation_duration, 500u);
    for (int i = 0; i < 40 && s.animation_type; ++i)
        tick(20);
    latlonalt c(0, 0, 0);
    g2blx(clicked, c);
    EXPECT_NEAR(s.pose.position.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(s.pose.position.longitude, c.longitude, 1e-9);
    EXPECT_NEAR(distance(s.camera().window_to_ground(s, 80, 59, R), clicked), 0, 2000);
}

TEST_F(camera_test, hold_pan_captures_and_pans_by_the_pull)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60));
    EXPECT_EQ(usual().drag_state, 1);
    EXPECT_EQ(host.captures, 1);
    EXPECT_EQ(view.capture, 0);
    // The timer starts with the press itself, since panning goes on while the cursor rests.
    EXPECT_EQ(view.mask, 4u);
    EXPECT_EQ(host.cursor_id, 102);
    send(WM_MOUSEMOVE, MK_LBUTTON, at(100, 40));
    // A pull of 20 pixels gives 0.2 on each axis. The vertical one is positive because row 40 lies
    // above row 60.
    EXPECT_DOUBLE_EQ(usual().hold_speed[0], 0.2);
    EXPECT_DOUBLE_EQ(usual().hold_speed[1], 0.2);
    point2i from{0, 0}, to{0, 0};
    EXPECT_TRUE(usual().get_drag_state(s, from, to));
    EXPECT_EQ(to.x, 100);
    // The pan unit is one degree for each R of height: at 2R above the ground b is 2 degrees, and
    // a speed of 0.2 moves 0.4 degrees per timer message.
    const double b = (s.pose.radius - R) * pi / 180 / R;
    tick(1);
    EXPECT_NEAR(s.pose.position.latitude, 0.2 * b, 1e-12);
    // The latitude moves first, and the longitude step is divided by the cosine of the new
    // latitude so that it covers the same ground distance.
    EXPECT_NEAR(s.pose.position.longitude, 0.2 * b / std::cos(0.2 * b), 1e-12);
    send(WM_LBUTTONUP, 0, at(100, 40));
    EXPECT_EQ(usual().drag_state, 0);
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(view.capture, -1);
    EXPECT_EQ(view.mask, 0u);
    EXPECT_EQ(view.timer_log.back(), "kill -256");
}

TEST_F(camera_test, middle_button_turns_heading_and_pitch)
{
    // A tilt of 1.4 leaves room for a degree either way: 1.4175 is still below the limit of pi /
    // 2.
    place(0, 0, 2 * R, 1.4);
    send(WM_MBUTTONDOWN, MK_MBUTTON, at(80, 60));
    EXPECT_EQ(usual().drag_state, 3);
    EXPECT_EQ(host.cursor_id, 118);
    send(WM_MOUSEMOVE, MK_MBUTTON, at(82, 60));
    // Two pixels to the right turn the heading by -1 degree, half a degree per pixel, and the
    // result wraps to just under 2 pi.
    EXPECT_NEAR(s.pose.heading, 2 * pi - 1 * degree, 1e-12);
    frame();
    send(WM_MBUTTONUP, 0, at(82, 60));

    struct pitch_case
    {
        unsigned switches;
        double tilt_change;
    };
    // Switch bit 0x02 reverses the vertical direction: the same two pixels down raise the tilt by
    // a degree without it and lower it with it.
    for (const pitch_case c : {pitch_case{0, 1 * degree}, pitch_case{0x02, -1 * degree}})
    {
        place(0, 0, 2 * R, 1.4);
        host.switches = c.switches;
        send(WM_MBUTTONDOWN, MK_MBUTTON, at(80, 60));
        send(WM_MOUSEMOVE, MK_MBUTTON, at(80, 62));
        EXPECT_NEAR(s.pose.tilt - 1.4, c.tilt_change, 1e-9) << c.switches;
        send(WM_MBUTTONUP, 0, at(80, 62));
    }
}

TEST_F(camera_test, wheel_zoom_lengthens_and_follows_the_frame_rate)
{
    const double r0 = s.pose.radius;
    // Each notch comes 10 ms after the last and adds 50 ms to what is left: 100 - 10 + 50 = 140,
    // then 140 - 10 + 50 = 180.
    for (unsigned expected : {100u, 140u, 180u})
    {
        send(WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16, at(80, 60));
        EXPECT_EQ(s.animation_type, 2);
        EXPECT_EQ(s.animation_duration, expected);
        win().host().advance(10);
    }
    EXPECT_LT(s.pose.radius, r0);
    // Not with a button down.
    s.stop_animation();
    send(WM_MOUSEWHEEL, (static_cast<uintptr_t>(120) << 16) | MK_LBUTTON, at(80, 60));
    EXPECT_EQ(s.animation_type, 0);

    auto step_length = [&](double fps) {
        // Starting again from the same height makes the steps comparable, as their length depends
        // on it.
        place(0, 0, 2 * R);
        host.fps = fps;
        const point_3<double> before = eye_of(s.pose);
        EXPECT_TRUE(s.camera().move_forward(s, 2, 1));
        return distance(eye_of(s.pose), before);
    };
    const double slow = step_length(20), fast = step_length(40), faster = step_length(100);
    // At 40 frames per second a step is 2 percent of the height, 127,400 m from 2R. At 20 it is
    // three times as long, and at 100 it gets no shorter.
    EXPECT_NEAR(slow / fast, 3, 1e-9);
    EXPECT_NEAR(fast, R * 0.02, 1e-3);
    EXPECT_NEAR(faster, fast, 1e-6);

    // Steps that would leave [R + 5, 4R] are refused.
    host.fps = 60;
    place(0, 0, 4 * R - 1);
    EXPECT_FALSE(s.camera().move_forward(s, 1, 1));
    EXPECT_EQ(s.pose.radius, 4 * R - 1);
    host.frames = 0;
    host.fps = 0;
    // The eye is only 0.2 m above the lowest radius, so a longer step inwards is refused whole
    // rather than cut to fit.
    place(0, 0, R + 5.2);
    EXPECT_FALSE(s.camera().move_forward(s, 2, 1));
    EXPECT_EQ(s.pose.radius, R + 5.2);
}

TEST_F(camera_test, keys_and_bookmarks)
{
    s.flags &= ~0x10u;
    EXPECT_FALSE(key(33)); // Page Up
    EXPECT_EQ(s.pose.radius, 3 * R);
    s.flags |= 0x10;
    EXPECT_TRUE(key(33));
    // Page Up climbs by 5 percent of the height: 0.05 * 2R = 637,000 m.
    EXPECT_DOUBLE_EQ(s.pose.radius, 3 * R + 2 * R * 0.05);
    frame();

    place(0, 0, 2 * R);
    const double b = R * pi / 180 / R;
    // East is tried while the latitude is still 0, where the cosine is 1 and the longitude changes
    // by exactly b, one degree at this height.
    EXPECT_TRUE(key(39)); // Right: east
    EXPECT_NEAR(s.pose.position.longitude, b, 1e-12);
    EXPECT_TRUE(key(38)); // Up: north
    EXPECT_NEAR(s.pose.position.latitude, b, 1e-12);
    frame();

    place(0, 0, 2 * R);
    host.control = true;
    EXPECT_TRUE(key(45)); // Control+Insert
    EXPECT_NEAR(s.pose.heading, 2 * pi - 1 * degree, 1e-12);
    host.control = false;
    EXPECT_TRUE(key(45));
    EXPECT_NEAR(s.pose.heading, 0, 1e-12);
    EXPECT_FALSE(key(VK_SHIFT));

    // Shift+F9 stores a bookmark; F9 returns to it at once and makes camera 0 current.
    place(0.1, 0.2, 2 * R);
    host.shift = true;
    EXPECT_TRUE(key(VK_F9));
    host.shift = false;
    EXPECT_DOUBLE_EQ(s.bookmarks[0].pose.position.longitude, 0.2);
    place(0.3, 0.4, 3 * R);
    // Changed directly, so that s.camera() would no longer be camera 0; the message therefore goes
    // to cameras[0] by hand.
    s.camera_kind = 2;
    bool handled = false;
    s.cameras[0]->on_message(s, WM_KEYDOWN, VK_F9, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(s.camera_kind, 0);
    EXPECT_EQ(s.animation_type, 0);
    EXPECT_DOUBLE_EQ(s.pose.position.longitude, 0.2);
    EXPECT_DOUBLE_EQ(s.pose.radius, 2 * R);
    for (unsigned blocked : {0x4u, 0x200u})
    {
        place(0.3, 0.4, 3 * R);
        // Either bit in the second options word blocks the return to a bookmark. The key then
        // counts as not handled and the pose stays put.
        host.options[1] = blocked;
        EXPECT_FALSE(key(VK_F9));
        EXPECT_DOUBLE_EQ(s.pose.position.longitude, 0.4);
    }
}

TEST_F(camera_test, pan_refuses_to_cross_a_pole)
{
    // Written without changed or a frame, which works because pan acts on s.pose directly and no
    // preparation follows to undo it.
    s.pose.position = latlon(pi / 2 - 0.005 * degree, 0);
    s.pose.radius = R + 10;
    const double north[2] = {0, 1};
    EXPECT_FALSE(usual().pan(s, north));
    EXPECT_EQ(s.pose.position.latitude, pi / 2 - 0.005 * degree);
    s.pose.position = latlon(-pi / 2 + 0.005 * degree, 0);
    const double south[2] = {0, -1};
    EXPECT_FALSE(usual().pan(s, south));
    // The same spot accepts a move away from the pole, so the refusal depends on the direction as
    // well as the place.
    EXPECT_TRUE(usual().pan(s, north));
}

TEST_F(camera_test, ride_camera_answers_only_f5_and_escape)
{
    s.select_camera(1);
    EXPECT_EQ(send(WM_KEYDOWN, 33), 0);
    EXPECT_EQ(send(WM_LBUTTONDOWN, MK_LBUTTON, at(80, 60)), 0);
    EXPECT_EQ(s.pose.radius, 3 * R);
    EXPECT_EQ(send(WM_KEYDOWN, VK_F5), 0);
    EXPECT_TRUE(s.debug_diagram);
    // Escape is answered through the return value and hands over to camera 0; F5 switches the
    // diagram on but still returns 0.
    EXPECT_EQ(send(WM_KEYDOWN, VK_ESCAPE), 1);
    EXPECT_EQ(s.camera_kind, 0);

    // look_from places the eye and turns the heading to the direction.
    s.cameras[1]->look_from(s, {0, 2 * R, 0}, {1, 0, 0}); // at longitude 90 looking towards +x: west
    EXPECT_NEAR(s.pose.position.longitude, pi / 2, 1e-15);
    EXPECT_EQ(s.pose.tilt, 0);
    EXPECT_NEAR(s.pose.heading, pi / 2, 1e-12);
}

TEST_F(camera_test, underground_and_walk_cameras)
{
    s.select_camera(2);
    EXPECT_EQ(s.globe_radius, R);
    // Choosing the camera alone leaves the globe at R. Moving below the surface lowers it to
    // 6369000, which keeps the eye at R - 500 above it, and the next frame must not put it back.
    s.camera().move_to(s, camera_pose{latlon(0, 0), R - 500, 1.0, 0, 60}, false, false, 0, false);
    EXPECT_EQ(s.globe_radius, 6369000);
    frame();
    EXPECT_EQ(s.globe_radius, 6369000);
    EXPECT_TRUE(s.camera().is_underground(s));

    // The landmark hit is the rotation centre of the heading turn.
    host.landmark = true;
    host.landmark_point = {6369200, 300, 100};
    const double angle = 5 * degree;
    // Worked out before the turn, from the eye of the last frame: it should swing 5 degrees about
    // the axis through the globe's centre and the landmark, not merely change its heading in
    // place.
    const point_3<double> turned =
        matrix3::rotation({6369200, 300, 100}, angle).apply(s.eye);
    latlonalt expected(0, 0, 0);
    g2blx(turned, expected);
    s.camera().rotate_heading(s, &angle);
    EXPECT_NEAR(s.pose.position.latitude, expected.latitude, 1e-12);
    EXPECT_NEAR(s.pose.position.longitude, expected.longitude, 1e-12);

    // The walk camera leaves the globe radius at R.
    s.select_camera(3);
    // The underground camera left 6369000 behind, so selecting this one has to restore R.
    EXPECT_EQ(s.globe_radius, R);
    EXPECT_EQ(send(WM_KEYDOWN, 33), 0);
}

} // namespace camera_tests
