// The concrete cameras: the usual globe camera with its mouse, wheel and key navigation, the
// passive ride camera, the underground camera and the walk camera.
#include <orva/scene/camera.h>

#include "camera_math.h"
#include "scene_constants.h"

#include <platform/win32_codes.h>
#include <platform/window_host.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ORVA
{
namespace
{
using detail::cross;
using detail::diff;
using detail::kPi;
using detail::length;
using detail::spherical;
using detail::wrapped;
// One degree in radians. Pose angles are kept in radians, and the key and command steps turn by
// this much.
constexpr double degree = kPi / 180;
// Equals 4 * 6370000, the ceiling the usual camera gets from a globe_radius of 6370000. It is a
// constant here because the underground camera changes globe_radius.
constexpr double walk_max_radius = 2.548e7;

// The flag word is read anew on each call, so the mode can change in the middle of a drag. The
// handlers therefore test drag_state as well.
bool grab_mode() { return (camera_flag_word() & camera_grab_drag_mode) != 0; }
} // namespace

// glcamera_usually

void glcamera_usually::clamp_pose(camera_pose &p, double max_radius, double min_radius_, double min_tilt_)
{
    // This is 85.5 degrees. Stopping short of the poles keeps longitude meaningful for the clamped
    // pose.
    const double lat_limit = 1.4922565104551517;
    p.position.latitude = std::clamp(p.position.latitude, -lat_limit, lat_limit);
    detail::wrap_angle(p.position.longitude);
    // The minimum is applied last, so it wins if the two bounds ever cross.
    p.radius = std::max(std::min(p.radius, max_radius), min_radius_);
    // std::clamp needs min_tilt_ to be no greater than kPi / 2.
    p.tilt = std::clamp(p.tilt, min_tilt_, kPi / 2);
    // fmod keeps the sign of its argument, so the result lies between -2 pi and 2 pi and a
    // negative one still needs a full turn added.
    p.heading = std::fmod(p.heading, 2 * kPi);
    if (p.heading < 0)
        p.heading += 2 * kPi;
    // A tiny negative heading such as -1e-20 rounds to exactly 2 pi when the turn is added; this
    // brings it back into the half-open range from 0 to 2 pi.
    if (p.heading >= 2 * kPi)
        p.heading = 0;
    p.fov = std::clamp(p.fov, 20.0, 80.0);
}

// With a globe_radius of 6370000 the radius ends up between 6370005 and 25480000. Terrain is not
// considered here; that is left to clamp_to_terrain.
void glcamera_usually::normalize(camera_state &s, camera_pose &p)
{
    clamp_pose(p, 4 * s.globe_radius, s.globe_radius + 5, 0);
}

// Only ever raises the pose, to at least 2 above the terrain. The terrain height is relative to
// the sphere, hence the added globe_radius.
void glcamera_usually::clamp_to_terrain(camera_state &s, camera_pose &p)
{
    p.radius = std::max(p.radius, s.pane->terrain_height(p.position, 3) + s.globe_radius + 2);
}

// Clamps by itself because it skips normalize, and reports true even when the value is already at
// its limit.
bool glcamera_usually::change_fov(camera_state &s, const double *delta)
{
    s.pose.fov = std::clamp(s.pose.fov + *delta, 20.0, 80.0);
    changed(s);
    return true;
}

// The return value and handled are separate answers. Messages that do not assign handled, such as
// the right button ones, leave it as the caller set it.
int glcamera_usually::on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam,
                                 bool &handled)
{
    using namespace platform;
    const int x = platform::GET_X_LPARAM(lparam), y = platform::GET_Y_LPARAM(lparam);
    switch (message)
    {
    case WM_SETCURSOR:
        handled = on_set_cursor(s);
        return 1;
    case WM_KEYDOWN:
        // F5 still goes on to on_key, which knows no action for it but stops a running animation
        // or drag.
        if (wparam == static_cast<uintptr_t>(VK_F5))
        {
            s.debug_diagram = !s.debug_diagram;
            s.pane->invalidate();
        }
        handled = on_key(s, static_cast<int>(wparam));
        return 0;
    case WM_TIMER:
        // The timer serves two purposes under one animation bit: while a hold drag is on it
        // repeats the pan at the current speed, otherwise it advances the running animation.
        if (static_cast<intptr_t>(wparam) == -256 && s.animation_bit_set())
        {
            if (drag_state == 1)
                pan(s, hold_speed);
            else
                animate_step(s);
            handled = false;
        }
        return 0;
    case WM_MOUSEMOVE:
        // Moves can only remove buttons. One released outside the window is dropped here, while
        // one pressed elsewhere is not taken up as a drag.
        buttons &= static_cast<unsigned>(wparam);
        handled = on_mouse_move(s, x, y);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Keeps the tracked buttons that are still down and adds the new one. The bits are the
        // Win32 MK_ values: 0x01 left, 0x02 right, 0x10 middle.
        buttons = (static_cast<unsigned>(wparam) & buttons) | (message == WM_LBUTTONDOWN ? 0x01u : 0x10u);
        handled = on_button_down(s, x, y);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
        buttons = buttons & static_cast<unsigned>(wparam) & ~(message == WM_LBUTTONUP ? 0x01u : 0x10u);
        handled = on_button_up(s, x, y);
        return 0;
    case WM_RBUTTONDOWN:
        buttons |= 0x02;
        return 0;
    case WM_RBUTTONUP:
        buttons &= ~0x02u;
        return 0;
    case WM_MOUSEWHEEL:
        // 0x73 covers the five mouse buttons but not Shift or Control, so those keys do not block
        // the wheel. The high word is signed: 0xFF88 becomes -120.
        if ((wparam & 0x73) == 0 && (s.flags & 0x40))
            handled = wheel_zoom(s, static_cast<int16_t>((wparam >> 16) & 0xFFFF));
        return 0;
    default:
        return 0;
    }
}

// Also called directly whenever a drag starts or ends, because Windows sends no WM_SETCURSOR while
// the mouse is captured. False means no cursor of its own was set.
bool glcamera_usually::on_set_cursor(camera_state &s)
{
    int id = 0;
    if (drag_state == 3)
        id = 118;
    else if (grab_mode())
        id = drag_state == 2 ? 101 : 100;
    else if (drag_state == 1)
        id = 102;
    if (id == 0)
        return false;
    s.pane->set_cursor(id);
    return true;
}

// Answers for the hold drag only. Outside it the two points are left unwritten; with the mouse
// still on the press point they are written but the result is false.
bool glcamera_usually::get_drag_state(camera_state &, point2i &from, point2i &to)
{
    if (drag_state != 1)
        return false;
    from = press_point;
    to = hold_point;
    return from.x != to.x || from.y != to.y;
}

void glcamera_usually::stop(camera_state &s)
{
    s.stop_animation();
    end_drag(s);
}

// Records which pane took the capture, so that end_drag releases it only on behalf of that pane.
void glcamera_usually::capture(camera_state &s)
{
    s.pane->set_capture();
    s.pane->capture_pane() = s.pane->pane_index();
}

bool glcamera_usually::on_button_down(camera_state &s, int x, int y)
{
    if (!(s.flags & 0x20))
        return false;
    // The comparisons below ask for exactly one button, so pressing a second one starts nothing.
    const unsigned down = buttons & 0x73;
    if (down == 0x01 && drag_state != 3)
    {
        // Must be read before stop_animation, as it asks about the animation being interrupted.
        // Type 8 is the glide that on_button_up starts after a grab drag.
        const bool was_spinning = s.animation_type == 8;
        s.stop_animation();
        if (!grab_mode())
        {
            press_point = hold_point = point2i{x, y};
            hold_speed[0] = hold_speed[1] = 0;
            drag_state = 1;
            // The animation bit makes the timer branch of on_message pan until end_drag clears it.
            // The speed starts at zero, so nothing moves before the mouse does.
            s.set_animation_bit();
            capture(s);
            on_set_cursor(s);
            return true;
        }
        // A press that catches the glide merely stops it. If the button stays down, the next move
        // comes back here through on_mouse_move.
        if (was_spinning)
            return false;
        const point_3<double> hit = window_to_ground(s, x, y, -1);
        // A hit at the globe's centre stands for no ground under the cursor.
        if (hit.x == 0 && hit.y == 0 && hit.z == 0)
            return false;
        drag_state = 2;
        capture(s);
        on_set_cursor(s);
        grab_point = hit;
        // The sum must equal the total of the ring's entries, so entries, sum, count and index are
        // reset together.
        for (drag_entry &e : drag_history)
            e = drag_entry{};
        drag_history_sum = latlon(0, 0);
        drag_history_count = drag_history_index = 0;
        last_mouse = point2i{x, y};
        // Tells on_button_up whether to treat the release as a click or as the end of a drag.
        dragged = false;
        return true;
    }
    if (down == 0x10 && (drag_state == 0 || drag_state == 3))
    {
        s.stop_animation();
        // During a rotation press_point is the previous mouse position, not the place of the
        // press.
        press_point = point2i{x, y};
        for (auto &e : rotate_history)
            e[0] = e[1] = 0;
        rotate_sum[0] = rotate_sum[1] = 0;
        rotate_count = rotate_index = 0;
        drag_state = 3;
        capture(s);
        on_set_cursor(s);
        return true;
    }
    return false;
}

bool glcamera_usually::on_mouse_move(camera_state &s, int x, int y)
{
    const unsigned down = buttons & 0x73;
    if (drag_state == 3 && down == 0x10)
    {
        // Running mean of the last eight mouse deltas: the oldest leaves the sum before its slot
        // is overwritten. Unused slots are zero, so subtracting them is harmless. Horizontal
        // deltas of 4 and then 2 give means of 4 and 3.
        rotate_index = (rotate_index + 1) % 8;
        double *slot = rotate_history[rotate_index];
        rotate_sum[0] -= slot[0];
        rotate_sum[1] -= slot[1];
        slot[0] = x - press_point.x;
        slot[1] = y - press_point.y;
        rotate_sum[0] += slot[0];
        rotate_sum[1] += slot[1];
        rotate_count = std::min(rotate_count + 1, 8);
        press_point = point2i{x, y};
        const double ax = rotate_sum[0] / rotate_count, ay = rotate_sum[1] / rotate_count;
        // Half a degree per pixel; with the mean clamped to 3 pixels, one event turns by at most
        // 1.5 degrees.
        const double half = 0.008726646259971648;
        // Only the stronger axis acts, so a slightly slanted drag does not mix the two turns. A
        // tie goes to pitch.
        if (std::abs(ax) > std::abs(ay))
        {
            const double a = std::clamp(ax, -3.0, 3.0) * -half;
            rotate_heading(s, &a);
        }
        else
        {
            const double sign = (s.pane->drag_switches() & 0x02) ? half : -half;
            const double a = std::clamp(ay, -3.0, 3.0) * sign;
            rotate_pitch(s, &a);
        }
        return true;
    }
    if (!(down == 0x01 && (s.flags & 0x20)))
    {
        // Reached when the left button is no longer the only one down. A grab that has moved ends
        // as a release would, so it can still glide; any other drag just ends.
        if (drag_state == 2 && dragged)
            on_button_up(s, x, y);
        else
            end_drag(s);
        return false;
    }
    if (!grab_mode())
    {
        if (drag_state != 1)
            return false;
        // Only sets the speed; the timer does the panning. A mouse 100 pixels right of and 50
        // above the press point gives 1.0 and 0.5. The vertical term is reversed because window y
        // grows downwards.
        hold_point = point2i{x, y};
        hold_speed[0] = (x - press_point.x) * 0.01;
        hold_speed[1] = (press_point.y - y) * 0.01;
        return true;
    }
    // The press may have missed the ground or caught a glide, so the grab begins with this move
    // instead.
    if (drag_state != 2)
        return on_button_down(s, x, y);
    dragged = true;
    s.stop_animation();
    const latlonalt g = spherical(grab_point);
    // Intersecting at the altitude of the grabbed point makes the two positions comparable. A miss
    // skips this move but keeps the drag alive.
    const point_3<double> hit = window_to_ground(s, x, y, g.altitude);
    if (hit.x == 0 && hit.y == 0 && hit.z == 0)
        return false;
    const latlonalt c = spherical(hit);
    const latlon increment(wrapped(c.latitude - g.latitude), wrapped(c.longitude - g.longitude));
    drag_history_index = (drag_history_index + 1) % 10;
    drag_entry &e = drag_history[drag_history_index];
    // A tick of 0 marks an empty slot, which is why a real tick count of 0 is stored as 1 below.
    if (e.tick != 0)
        drag_history_sum -= e.increment;
    const uint32_t now = platform::GetTickCount();
    e.increment = increment;
    e.tick = now != 0 ? now : 1;
    drag_history_sum += increment;
    drag_history_count = std::min(drag_history_count + 1, 10);
    drag_position = c;
    last_mouse = point2i{x, y};
    // Moves the camera against the cursor so that the grabbed point comes back under it. If 10
    // degrees north was grabbed and the cursor is now over 12, the latitude changes by -2 degrees.
    // grab_point itself stays fixed for the whole drag.
    rotate_position(s, g.latitude - c.latitude, g.longitude - c.longitude);
    return true;
}

bool glcamera_usually::on_button_up(camera_state &s, int, int)
{
    if (drag_state == 1 || drag_state == 3)
    {
        end_drag(s);
        return true;
    }
    if (drag_state != 2)
        return false;
    // Done before the early returns below, so the capture is released and drag_state is 0
    // whichever way the method leaves.
    end_drag(s);
    latlon start, goal;
    int type;
    if (dragged)
    {
        const uint32_t now = platform::GetTickCount();
        // If the mouse rested for 100 ms or more before the release, the view stays where it is.
        // The unsigned difference also holds when the tick count wraps.
        if (drag_history_count < 1 || now - drag_history[drag_history_index].tick > 99)
            return true;
        // Drops moves older than 100 ms from the sum as well as from the ring, so the glide
        // follows only the latest motion.
        for (drag_entry &e : drag_history)
            if (e.tick != 0 && now - e.tick > 100)
            {
                drag_history_sum -= e.increment;
                e = drag_entry{};
                --drag_history_count;
            }
        start = latlon(drag_position.latitude, drag_position.longitude);
        // Continues by the mean increment, against the cursor as in the drag: increments totalling
        // 0.6 degrees over three moves take a start of 10 to 9.8.
        goal = drag_history_count >= 1 ? start - drag_history_sum / drag_history_count : start;
        if (goal == start)
            return true;
        type = 8;
    }
    else
    {
        // A click without movement travels from the current view target to the clicked ground
        // point.
        const latlonalt t = spherical(s.target), g = spherical(grab_point);
        start = latlon(t.latitude, t.longitude);
        goal = latlon(g.latitude, g.longitude);
        type = 3;
    }
    // Both poses are copies of the current one, so only the position differs and radius, tilt and
    // heading stay put.
    s.start_pose = s.pose;
    s.start_pose.position = start;
    s.target_pose = s.pose;
    s.target_pose.position = goal;
    s.start_animation(type, 500);
    return true;
}

void glcamera_usually::end_drag(camera_state &s)
{
    if (drag_state == 0)
        return;
    // Only the hold drag set the animation bit itself; clearing it for the other drags could cut
    // off an animation they do not own.
    if (drag_state == 1)
        s.clear_animation_bit();
    // Cleared before the calls below so that they see the idle state, and a nested end_drag
    // returns at once.
    drag_state = 0;
    if (s.pane->capture_pane() == s.pane->pane_index() && s.pane->has_capture())
    {
        s.pane->release_capture();
        s.pane->capture_pane() = -1;
    }
    changed(s);
    on_set_cursor(s);
}

// Only the sign of the delta counts; a larger turn of the wheel in one message does not zoom
// further.
bool glcamera_usually::wheel_zoom(camera_state &s, int delta)
{
    if (delta == 0)
        return false;
    return zoom_animated(s, delta < 0 ? 1 : 2);
}

bool glcamera_usually::zoom_animated(camera_state &s, int type)
{
    unsigned duration = 100;
    // Repeats in the same direction lengthen the run: 100, 140, 180 and so on up to 500. This must
    // be worked out before start_animation replaces the old duration.
    if (s.animation_type == type && s.animation_duration != 0)
        duration = std::min(s.animation_duration + 40u, 500u);
    s.start_animation(type, duration);
    // Takes the first step at once instead of waiting for the timer. The type doubles as the
    // direction, 1 being backwards.
    return move_forward(s, type, 1);
}

bool glcamera_usually::zoom_out_animated(camera_state &s) { return zoom_animated(s, 1); }
bool glcamera_usually::zoom_in_animated(camera_state &s) { return zoom_animated(s, 2); }

// Cases that edit the pose directly break out to normalize and changed; the others return because
// their callees do that themselves. Unlike on_key, no permission flags are tested.
bool glcamera_usually::step(camera_state &s, int command)
{
    double a;
    switch (command)
    {
    case 0:
        s.pose.radius += move_step(s);
        break;
    case 1:
        s.pose.radius -= move_step(s);
        break;
    case 2:
    case 3:
        a = command == 2 ? degree : -degree;
        return rotate_pitch(s, &a);
    case 4:
        s.pose.tilt -= degree;
        break;
    case 5:
        s.pose.tilt += degree;
        break;
    case 6:
        return zoom_out_animated(s);
    case 7:
        return zoom_in_animated(s);
    case 8:
    case 9:
        a = command == 8 ? 1 : -1;
        return change_fov(s, &a);
    case 10:
        s.pose.heading += degree;
        break;
    case 11:
        s.pose.heading -= degree;
        break;
    case 12:
    case 13:
        a = command == 12 ? -degree : degree;
        return rotate_heading(s, &a);
    case 14:
        stop(s);
        return true;
    default:
        return false;
    }
    normalize(s, s.pose);
    changed(s);
    return true;
}

bool glcamera_usually::pan(camera_state &s, const double *step_)
{
    const double sx = step_[0], sy = step_[1];
    // Radians per unit of step, growing with height, so a step covers a similar share of the view
    // at different heights.
    const double b = height_ratio(s);
    double &lat = s.pose.position.latitude;
    // Within one step of a pole the heading is ignored, since the meridians converge there. A step
    // towards the pole sets latitude to the pole itself, which normalize pulls back to its limit;
    // a sideways step of 1 turns longitude by one degree.
    if (b >= std::abs(lat - kPi / 2) || b >= std::abs(lat + kPi / 2))
    {
        const double g = std::hypot(sx, sy);
        if (lat >= 0)
        {
            if (sy > 0)
                lat = kPi / 2;
            else if (sy < 0)
                lat -= g * b;
        }
        else
        {
            if (sy < 0)
                lat = -kPi / 2;
            else if (sy > 0)
                lat += g * b;
        }
        if (sx != 0)
            s.pose.position.longitude += (sx > 0 ? degree : -degree) * g;
    }
    else
    {
        // Turns the screen step into north and east parts. At heading 0 an upward step (0, 1) is
        // all north; at 90 degrees it gives north 0 and east -1.
        const double theta = s.pose.heading;
        const double n = sy * std::cos(theta) + sx * std::sin(theta);
        if ((std::abs(lat - kPi / 2) < 0.01 * degree && n > 0) ||
            (std::abs(lat + kPi / 2) < 0.01 * degree && n < 0))
            return false;
        lat += n * b;
        s.pose.position.longitude += longitude_ratio(s) * (sx * std::cos(theta) - sy * std::sin(theta));
    }
    normalize(s, s.pose);
    changed(s);
    return true;
}

bool glcamera_usually::on_key(camera_state &s, int key)
{
    // Shift, Control and Alt only modify other keys, so pressing them must not stop the motion.
    // Keys past this point do stop it, even unassigned ones.
    if (key >= 16 && key <= 18)
        return false;
    stop(s);
    // Shared path for keys that edit the pose: the flag bit permits the action, and the result is
    // normalized before changed announces it.
    auto direct = [&](unsigned bit, auto change) {
        if (!(s.flags & bit))
            return false;
        change();
        normalize(s, s.pose);
        changed(s);
        return true;
    };
    const bool control = s.pane->key_down(platform::VK_CONTROL);
    switch (key)
    {
    case 33:
        return direct(0x10, [&] { s.pose.radius += move_step(s); });
    case 34:
        return direct(0x10, [&] { s.pose.radius -= move_step(s); });
    case 35:
        return direct(0x04, [&] { s.pose.tilt += degree; });
    case 36:
        return direct(0x04, [&] { s.pose.tilt -= degree; });
    case 37:
    case 38:
    case 39:
    case 40:
    {
        if (!(s.flags & 0x01))
            return false;
        // Ordered like the key codes 37 to 40: left, up, right, down, each as a step to the right
        // and a step up.
        static const double steps[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
        pan(s, steps[key - 37]);
        return true;
    }
    case 45:
    case 46:
        if (!(s.flags & 0x08))
            return false;
        // With Control the camera swings through rotate_heading; without it only the heading value
        // changes. The signs differ between the two paths.
        if (control)
        {
            const double a = key == 45 ? -degree : degree;
            rotate_heading(s, &a);
            return true;
        }
        return direct(0x08, [&] { s.pose.heading += key == 45 ? degree : -degree; });
    case 120:
    case 121:
    case 122:
    case 123:
    {
        if (s.pane->view_options(1) & 0x204)
            return false;
        // F9 to F12 select bookmarks 0 to 3. Shift stores the frame's pose with its target and up
        // vector; the move back uses the stored pose alone.
        camera_location &b = s.bookmarks[key - 120];
        if (s.pane->key_down(platform::VK_SHIFT))
        {
            b.pose = s.frame_pose;
            b.target = s.target;
            b.up = s.up;
        }
        else
            move_to(s, b.pose, false, false, 1000, true);
        return true;
    }
    default:
        return false;
    }
}

// glcamera_ride

int glcamera_ride::on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t, bool &)
{
    // Mouse, wheel and timer messages pass by, leaving the pose alone. Escape returns to camera 0
    // and is the one case that returns 1.
    if (message != platform::WM_KEYDOWN)
        return 0;
    if (wparam == static_cast<uintptr_t>(platform::VK_F5))
    {
        s.debug_diagram = !s.debug_diagram;
        s.pane->invalidate();
    }
    else if (wparam == static_cast<uintptr_t>(platform::VK_ESCAPE))
    {
        s.select_camera(0);
        return 1;
    }
    return 0;
}

// The walk-style turns shared by the underground and the walk camera.

namespace detail
{
bool walk_rotate_pitch(glcamera_impl &camera, camera_state &s, const point_3<double> &centre, double angle,
                       bool test_terrain)
{
    // A negative angle raises the tilt and a positive one lowers it, so each direction has its own
    // stop. Refused turns still return true.
    if (angle < 0 && s.pose.tilt >= kPi / 2)
        return true;
    if (angle > 0 && camera.min_tilt(s, s.pose.radius) >= s.pose.tilt)
        return true;
    const vector_3<double> back = diff(s.eye, centre);
    const point_3<double> r = matrix3::rotation(cross(s.up, back), angle).apply(point_3<double>{back.x, back.y, back.z});
    const point_3<double> e{r.x + centre.x, r.y + centre.y, r.z + centre.z};
    // Adds the change in distance instead of taking the new distance, which keeps any offset
    // between the pose radius and the current eye.
    const double radius = s.pose.radius + length(e) - length(s.eye);
    const latlonalt p = spherical(e);
    const latlon position(p.latitude, p.longitude);
    // Refuses a position not more than 5 above the terrain: with terrain at 100, a radius of
    // 6370105 is rejected. The pose is written only after this test, so a refusal leaves it
    // untouched.
    if (test_terrain && s.pane->terrain_height(position, 3) + 6370000 >= radius - 5)
        return true;
    s.pose.position = position;
    s.pose.radius = radius;
    // Tilt follows the angle actually swept around the centre, so the camera keeps facing it.
    const double beta = angle_between(back, diff(e, centre));
    s.pose.tilt += angle > 0 ? -beta : beta;
    camera.normalize(s, s.pose);
    camera.changed(s);
    return true;
}

bool walk_rotate_heading(glcamera_impl &camera, camera_state &s, const point_3<double> &centre, double angle)
{
    // The axis runs from the globe's centre through the rotation centre, so the eye keeps its
    // height and the radius needs no update.
    const vector_3<double> axis{centre.x, centre.y, centre.z};
    const point_3<double> e = matrix3::rotation(axis, angle).apply(s.eye);
    const latlonalt p = spherical(e);
    s.pose.position = latlon(p.latitude, p.longitude);
    const vector_3<double> before = diff(s.eye, centre);
    // Almost straight above the centre the eye hardly moves and the swept angle is near zero,
    // although the view must still turn by the full angle.
    if (angle_between(before, axis) < degree)
        s.pose.heading += angle;
    else
    {
        const double beta = angle_between(before, diff(e, centre));
        s.pose.heading += angle > 0 ? beta : -beta;
    }
    camera.normalize(s, s.pose);
    camera.changed(s);
    return true;
}

bool walk_move_forward(glcamera_impl &camera, camera_state &s, double step, double min_radius)
{
    const point_3<double> eye = detail::at_radius(s.pose.position, s.pose.radius);
    const vector_3<double> &d = s.view_direction;
    const latlonalt n = spherical({eye.x + d.x * step, eye.y + d.y * step, eye.z + d.z * step});
    // A step out of range is refused, not clamped, so the eye does not slide along the limit. Here
    // altitude is the distance from the globe's centre, and a NaN is refused too.
    if (!(n.altitude >= min_radius && n.altitude <= walk_max_radius))
        return false;
    s.pose.position = latlon(n.latitude, n.longitude);
    s.pose.radius = n.altitude;
    camera.changed(s);
    return true;
}
} // namespace detail

// glcamera_underground

void glcamera_underground::update_underground(camera_state &s)
{
    const double h = s.pane->terrain_height(s.pose.position, 3);
    // With terrain at 200 a radius of 6370205 counts as underground and 6370206 does not. Going
    // under lowers the globe by 1000, which moves the floor of normalize from 6370005 to 6369005.
    underground = h + 6370000 >= s.pose.radius - 5;
    s.globe_radius = underground ? 6369000.0 : 6370000.0;
}

void glcamera_underground::activate(camera_state &s) { update_underground(s); }

void glcamera_underground::changed(camera_state &s)
{
    // Comes first so that the base class already works with the globe radius for the new position.
    update_underground(s);
    glcamera_impl::changed(s);
}

void glcamera_underground::normalize(camera_state &s, camera_pose &p)
{
    clamp_pose(p, walk_max_radius, s.globe_radius + 5, 0.1);
}

void glcamera_underground::clamp_to_terrain(camera_state &s, camera_pose &p)
{
    // Terrain height is left out on purpose of this limit, since it would lift an underground
    // camera back to the surface.
    p.radius = std::max(p.radius, s.globe_radius + 5);
}

double glcamera_underground::height_ratio(camera_state &s)
{
    // The absolute value serves both sides of the surface, and the minimum of 10 keeps panning
    // possible close to it.
    return std::max(std::abs(s.pose.radius - 6370000), 10.0) * kPi / 180 / 6370000;
}

double glcamera_underground::move_step(camera_state &s)
{
    // Five percent of the distance to the surface, but at least 20: a distance of 1000 gives 50,
    // and 300 gives 20.
    return std::max(std::abs(s.pose.radius - 6370000) * 0.05, 20.0);
}

bool glcamera_underground::move_forward(camera_state &s, int direction, double factor)
{
    // Distance is measured from 300 below the surface. At the surface itself this gives 300 *
    // 0.02, or 6 for a factor of 1.
    double step = std::max(std::abs(s.pose.radius - 6370000 + 300), 5.0) * 0.02 * factor;
    if (direction == 1)
        step = -step;
    return detail::walk_move_forward(*this, s, step, s.globe_radius + 5);
}

point_3<double> glcamera_underground::rotation_centre(camera_state &s)
{
    point_3<double> hit;
    // Below ground the turn goes around a landmark hit by the view ray if there is one; otherwise
    // it uses the view target.
    if (underground && s.pane->landmark_ray_hit(s.eye, s.view_direction, hit))
        return hit;
    return s.target;
}

bool glcamera_underground::rotate_pitch(camera_state &s, const double *angle)
{
    // The terrain test is dropped below ground, where it would refuse the turn.
    return detail::walk_rotate_pitch(*this, s, rotation_centre(s), *angle, !underground);
}

bool glcamera_underground::rotate_heading(camera_state &s, const double *angle)
{
    return detail::walk_rotate_heading(*this, s, rotation_centre(s), *angle);
}

// Answers for the kind of camera, so it is true even while the underground member is false.
bool glcamera_underground::is_underground(camera_state &) { return true; }

// glcamera_ride_ex

void glcamera_ride_ex::activate(camera_state &s) { s.globe_radius = 6370000.0; }

void glcamera_ride_ex::changed(camera_state &s)
{
    // Set again on each change so that a lowered globe left by the underground camera cannot
    // persist.
    s.globe_radius = 6370000.0;
    glcamera_impl::changed(s);
}

int glcamera_ride_ex::on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam, bool &handled)
{
    // Keys are ignored, while mouse, wheel and timer work as in the usual camera.
    if (message == platform::WM_KEYDOWN)
        return 0;
    return glcamera_usually::on_message(s, message, wparam, lparam, handled);
}

void glcamera_ride_ex::normalize(camera_state &, camera_pose &p)
{
    clamp_pose(p, walk_max_radius, walk_min_radius, -kPi / 2);
}

double glcamera_ride_ex::min_tilt(camera_state &, double)
{
    // Must agree with the lower tilt bound in normalize, because walk_rotate_pitch stops at this
    // value.
    return -kPi / 2;
}

void glcamera_ride_ex::clamp_to_terrain(camera_state &, camera_pose &p) { p.radius = std::max(p.radius, 0.0); }

double glcamera_ride_ex::height_ratio(camera_state &s)
{
    return std::max(std::abs(s.pose.radius - 6370000), 5.0) * kPi / 180 / 6370000;
}

double glcamera_ride_ex::move_step(camera_state &s) { return std::max(std::abs(s.pose.radius - 6370000), 5.0) * 0.05; }

bool glcamera_ride_ex::move_forward(camera_state &s, int direction, double factor)
{
    double step = std::max(std::abs(s.pose.radius - 6370000), 5.0) * 0.02 * factor;
    if (direction == 1)
        step = -step;
    return detail::walk_move_forward(*this, s, step, walk_min_radius);
}

bool glcamera_ride_ex::rotate_pitch(camera_state &s, const double *angle)
{
    return detail::walk_rotate_pitch(*this, s, s.target, *angle, true);
}

bool glcamera_ride_ex::rotate_heading(camera_state &s, const double *angle)
{
    return detail::walk_rotate_heading(*this, s, s.target, *angle);
}

double glcamera_ride_ex::min_radius(camera_state &) { return walk_min_radius; }

void glcamera_ride_ex::set_min_radius(camera_state &, double radius)
{
    // Later calls of normalize and move_forward use the new floor; the current pose is not
    // adjusted here.
    walk_min_radius = std::clamp(radius, 6369000.0, walk_max_radius);
}
} // namespace ORVA
