// The camera state of a pane and the base camera: poses, per-frame preparation, moves and
// animations.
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
// One timer id for starting and killing, so the pane that clears the last mask bit can stop a
// timer that another pane started.
constexpr int animation_timer = -256;

// Angles are in radians except fov, which prepare_frame converts from degrees. The radius counts
// from the earth's centre, so this eye is two globe radii above the ground, and a tilt of kPi / 2
// looks straight down.
camera_pose initial_pose()
{
    camera_pose p;
    p.position = latlon(0, 0);
    p.radius = 3 * 6370000.0;
    p.tilt = kPi / 2;
    p.heading = 0;
    p.fov = 60;
    return p;
}
} // namespace

unsigned &camera_flag_word() noexcept
{
    static unsigned word = 0;
    return word;
}

namespace detail
{
// The eye and target agree with the initial pose: latitude and longitude 0 lie on the x axis, with
// the target on the surface below the eye.
camera_state::camera_state()
    : frame_pose(initial_pose()), pose(initial_pose()), eye{3 * 6370000.0, 0, 0}, target{6370000.0, 0, 0}
{
    for (camera_location &b : bookmarks)
        b.pose = pose;
    world_to_window = window_to_world = world_to_viewport = matrix4::identity();
}

camera_state::~camera_state() = default;

void camera_state::attach(camera_host *host)
{
    pane = host;
    cameras[0] = intrusive_ptr<glcamera_impl>(new glcamera_usually);
    cameras[1] = intrusive_ptr<glcamera_impl>(new glcamera_ride);
    cameras[2] = intrusive_ptr<glcamera_impl>(new glcamera_underground);
    cameras[3] = intrusive_ptr<glcamera_impl>(new glcamera_ride_ex(6370005.0));
    cameras[camera_kind]->activate(*this);
}

// The kind is used as an index without a check, so it must name one of the four slots that attach
// filled, and attach must have run first.
void camera_state::select_camera(int kind)
{
    camera_kind = kind;
    cameras[kind]->activate(*this);
}

// Pane 0 owns the bit of value 4, pane 1 that of value 8, and so on. The timer is started only
// when the mask was empty, so panes that begin later join the running one.
void camera_state::set_animation_bit()
{
    unsigned &mask = pane->animation_mask();
    const bool was_empty = mask == 0;
    mask |= 4u << pane->pane_index();
    if (was_empty)
        pane->set_timer(animation_timer, 1);
}

// The early return keeps a pane that was not animating from killing the timer; it dies only when
// the last bit of the mask goes.
void camera_state::clear_animation_bit()
{
    unsigned &mask = pane->animation_mask();
    const unsigned bit = 4u << pane->pane_index();
    if (!(mask & bit))
        return;
    mask &= ~bit;
    if (mask == 0)
        pane->kill_timer(animation_timer);
}

bool camera_state::animation_bit_set() const { return (pane->animation_mask() & (4u << pane->pane_index())) != 0; }

// animation_last starts equal to animation_start because pose_step adds only the progress made
// since animation_last. A pose animation also needs start_pose and target_pose set, as move_to
// does before calling this.
void camera_state::start_animation(int type, unsigned duration)
{
    animation_type = type;
    animation_start = animation_last = platform::GetTickCount();
    animation_duration = duration;
    set_animation_bit();
}

void camera_state::stop_animation()
{
    animation_type = 0;
    animation_duration = 0;
    clear_animation_bit();
}
} // namespace detail

glcamera_impl::~glcamera_impl() = default;

void glcamera_impl::activate(camera_state &s) { s.globe_radius = 6370000.0; }

int glcamera_impl::on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t, bool &)
{
    if (message == platform::WM_KEYDOWN && wparam == static_cast<uintptr_t>(platform::VK_F5))
    {
        s.debug_diagram = !s.debug_diagram;
        s.pane->invalidate();
    }
    return 0;
}

bool glcamera_impl::on_set_cursor(camera_state &) { return false; }
bool glcamera_impl::get_drag_state(camera_state &, point2i &, point2i &) { return false; }
void glcamera_impl::stop(camera_state &) {}
void glcamera_impl::normalize(camera_state &, camera_pose &) {}
void glcamera_impl::clamp_to_terrain(camera_state &, camera_pose &) {}

void glcamera_impl::pose_vectors(const camera_pose &pose, point_3<double> &eye, point_3<double> &target,
                                 vector_3<double> &up)
{
    // Built in a local frame whose x axis runs from the centre through the position, y to the east
    // and z to the north, then turned to the real position. Tilt kPi / 2 puts the target at the
    // centre with up to the north at heading 0; tilt 0 looks level, with up pointing away from the
    // earth. A positive heading turns the view from north towards west.
    detail::matrix3 e = detail::matrix3::rotation({0, 0, 1}, pose.position.longitude);
    e.multiply(detail::matrix3::rotation({0, 1, 0}, -pose.position.latitude));
    const double r = pose.radius, t = pose.tilt, h = pose.heading;
    eye = e.apply(point_3<double>{r, 0, 0});
    target = e.apply(point_3<double>{r - r * std::sin(t), -r * std::cos(t) * std::sin(h), r * std::cos(t) * std::cos(h)});
    up = e.apply(vector_3<double>{std::cos(t), -std::sin(t) * std::sin(h), std::sin(t) * std::cos(h)});
}

// Moves the target to the intersection nearest the eye and returns the number of hits. With no
// hit, or a negative radius, the target stays as it was.
int glcamera_impl::target_onto_globe(double globe_radius, const point_3<double> &eye, point_3<double> &target)
{
    if (globe_radius < 0)
        return 0;
    point_3<double> hits[2];
    const int n = detail::ray_sphere_hits({0, 0, 0}, globe_radius, eye, target, hits);
    if (n == 1)
        target = hits[0];
    else if (n == 2)
        target = length(diff(hits[0], eye)) <= length(diff(hits[1], eye)) ? hits[0] : hits[1];
    return n;
}

int glcamera_impl::eye_and_target(camera_state &s, point_3<double> &eye, point_3<double> &target)
{
    // Works on a copy with the same limits as prepare_frame, so the caller gets a view within
    // those limits while the stored pose stays untouched.
    camera_pose p = s.held_pose.radius > 0 && !s.changed ? s.held_pose : s.pose;
    clamp_to_terrain(s, p);
    p.tilt = std::max(p.tilt, min_tilt(s, p.radius));
    vector_3<double> up;
    pose_vectors(p, eye, target, up);
    return target_onto_globe(s.globe_radius, eye, target);
}

// The smallest tilt that keeps the view centre on the globe. alpha is the angle at the eye between
// straight down and the horizon, and 95% of it may be used: at three globe radii alpha is about
// 19.5 degrees, so the tilt stays above about 71.5 degrees.
double glcamera_impl::min_tilt(camera_state &s, double radius)
{
    point_2<double> t[2];
    // Fewer than two tangent points means there is no horizon to measure, so a small fixed angle
    // serves as the limit.
    if (detail::circle_tangent_points(0, 0, s.globe_radius, point_2<double>{-radius, 0}, t) < 2)
        return kPi / 100;
    const double alpha = std::atan2(t[0].y, radius + t[0].x);
    return kPi / 2 - 0.95 * std::abs(alpha);
}

bool glcamera_impl::zoom_step(camera_state &s)
{
    const uint32_t elapsed = platform::GetTickCount() - s.animation_start;
    const uint32_t d = s.animation_duration;
    if (d == 0 || elapsed > d)
        return false;
    // The speed factor rises from 1 to 1.5 at half time and falls back: with a duration of 1000,
    // both 250 and 750 ms give 1.25.
    const uint32_t middle = elapsed < d / 2 ? elapsed : d - elapsed;
    // Types 1 and 2 double as the direction argument. A false result, when the move would leave
    // the allowed heights, also ends the animation.
    return move_forward(s, s.animation_type, 1.0 + static_cast<double>(middle) / d);
}

bool glcamera_impl::pose_step(camera_state &s)
{
    const uint32_t d = s.animation_duration;
    if (d == 0)
        return false;
    const uint32_t start = s.animation_start;
    // Capping the time at the end of the duration makes the last step add exactly the remaining
    // share, however late the timer fires.
    const uint32_t now = std::min(platform::GetTickCount() - start, d) + start;
    const double dd = d;
    // f and e are shares gained since the last step, and each sums to 1 over the whole run at any
    // frame rate. f is eased: halfway through, f has summed to 0.96875 while the linear e has
    // reached 0.5.
    const double f = std::pow(1 - (s.animation_last - start) / dd, 5) - std::pow(1 - (now - start) / dd, 5);
    const double e = (static_cast<double>(now) - s.animation_last) / dd;
    s.animation_last = now;
    const camera_pose &a = s.start_pose, &b = s.target_pose;
    const int type = s.animation_type;
    if (type == 6)
    {
        s.pose.radius += (s.peak_radius - a.radius) * e;
        changed(s);
    }
    else
    {
        // Only type 3 eases the position; types 4 and 5 move it evenly. Type 5 leaves the rest of
        // the pose to the type 4 stage that follows it.
        const double k = type == 3 ? f : e;
        rotate_position(s, wrapped(b.position.latitude - a.position.latitude) * k,
                        wrapped(b.position.longitude - a.position.longitude) * k);
        if (type != 5)
        {
            s.pose.tilt += wrapped(b.tilt - a.tilt) * e;
            s.pose.heading += wrapped(b.heading - a.heading) * e;
            s.pose.radius += (b.radius - a.radius) * f;
            s.pose.fov += (b.fov - a.fov) * e;
        }
    }
    normalize(s, s.pose);
    if (now < start + d)
        return true;
    // A long flight runs in stages: 6 climbs to peak_radius, 5 travels, 4 settles into the target
    // pose. Each stage starts from the pose actually reached, and returning true keeps the timer
    // alive between them.
    if (type == 6 || type == 5)
    {
        // Must be computed before start_pose is overwritten, since a refers to it. For a radius
        // difference of 1000000 the settling stage lasts 2 * 900 = 1800 ms.
        const double dr = std::abs(b.radius - a.radius);
        const uint32_t next = type == 6 ? 1000u
                                        : 2u * static_cast<uint32_t>(std::floor(100 * std::log10(std::max(1.0, dr)) + 300));
        s.start_pose = s.pose;
        s.animation_type = type == 6 ? 5 : 4;
        s.animation_duration = next;
        s.animation_start = s.animation_last = now;
        return true;
    }
    return false;
}

bool glcamera_impl::spin_step(camera_state &s)
{
    if (s.animation_duration == 0)
        return false;
    const uint32_t now = platform::GetTickCount();
    // While this flag is set the clock restarts at each step, so the spin holds its full speed and
    // begins to fade only once the flag is cleared.
    if (s.flags & 0x100)
        s.animation_start = now;
    const uint32_t elapsed = now - s.animation_start;
    if (elapsed > s.animation_duration)
        return false;
    s.animation_last = now;
    // Each step turns by the start-to-target difference times g, which falls evenly to 0: a
    // quarter of the way through the duration a step turns by 0.75 of it.
    const double g = 1 - static_cast<double>(elapsed) / s.animation_duration;
    const camera_pose &a = s.start_pose, &b = s.target_pose;
    rotate_position(s, wrapped(b.position.latitude - a.position.latitude) * g,
                    wrapped(b.position.longitude - a.position.longitude) * g);
    return true;
}

bool glcamera_impl::animate_step(camera_state &s)
{
    bool going = false;
    switch (s.animation_type)
    {
    case 1:
    case 2:
        going = zoom_step(s);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        going = pose_step(s);
        break;
    case 8:
        going = spin_step(s);
        break;
    default:
        break;
    }
    // Types without a step, such as 0, end up here too, which clears the pane's timer bit.
    if (!going)
        s.stop_animation();
    return going;
}

bool glcamera_impl::change_fov(camera_state &s, const double *delta)
{
    s.pose.fov += *delta;
    changed(s);
    return true;
}

bool glcamera_impl::step(camera_state &, int) { return true; }
bool glcamera_impl::pan(camera_state &, const double *) { return true; }

// One degree, in radians, for each globe radius of height: at a radius of three globe radii the
// result is two degrees.
double glcamera_impl::height_ratio(camera_state &s)
{
    return (s.pose.radius - s.globe_radius) * kPi / 180 / s.globe_radius;
}

double glcamera_impl::move_step(camera_state &s) { return (s.pose.radius - s.globe_radius) * 0.05; }

double glcamera_impl::longitude_ratio(camera_state &s)
{
    // The limit keeps the cosine from nearing 0 at the poles; at 81 degrees the result is about
    // 6.4 times height_ratio and grows no further.
    const double limit = 81 * kPi / 180;
    return height_ratio(s) / std::cos(std::clamp(s.pose.position.latitude, -limit, limit));
}

point_3<double> glcamera_impl::rotate_about(const point_3<double> &p, const point_3<double> &centre,
                                            const vector_3<double> &axis, double angle)
{
    const point_3<double> r = detail::matrix3::rotation(axis, angle).apply(point_3<double>{p.x - centre.x, p.y - centre.y, p.z - centre.z});
    return {r.x + centre.x, r.y + centre.y, r.z + centre.z};
}

bool glcamera_impl::rotate_heading(camera_state &s, const double *angle)
{
    // The axis runs through the earth's centre and the target, so the target stays in place and
    // the eye keeps its distance from the centre; that is why the radius is not updated.
    const point_3<double> e = rotate_about(s.eye, {0, 0, 0}, {s.target.x, s.target.y, s.target.z}, *angle);
    const latlonalt p = spherical(e);
    s.pose.position = latlon(p.latitude, p.longitude);
    s.pose.heading += *angle;
    normalize(s, s.pose);
    changed(s);
    return true;
}

bool glcamera_impl::rotate_pitch(camera_state &s, const double *angle)
{
    const double a = *angle;
    // Positive angles lower the tilt towards min_tilt, negative ones raise it towards straight
    // down. At either limit the call still returns true but changes nothing.
    if (a < 0 && s.pose.tilt >= kPi / 2)
        return true;
    if (a > 0 && min_tilt(s, s.pose.radius) >= s.pose.tilt)
        return true;
    const vector_3<double> back = diff(s.eye, s.target);
    // Swings the eye around the target about the sideways axis, so their distance stays the same
    // while position, radius and tilt all change together.
    const point_3<double> e = rotate_about(s.eye, s.target, cross(s.up, back), a);
    const latlonalt p = spherical(e);
    s.pose.position = latlon(p.latitude, p.longitude);
    s.pose.radius += length(e) - length(s.eye);
    const double beta = detail::angle_between(back, diff(e, s.target));
    s.pose.tilt += a > 0 ? -beta : beta;
    normalize(s, s.pose);
    changed(s);
    return true;
}

bool glcamera_impl::move_forward(camera_state &s, int direction, double factor)
{
    const double big_r = s.globe_radius;
    // A step is 2% of the height, enlarged at low frame rates so that the zoom keeps its pace: at
    // 30 frames per second it doubles, and the gain stops at 4.
    double c = (s.pose.radius - big_r) * 0.02 * factor;
    const double f = s.pane->average_frame_rate();
    if (s.pane->frame_count() == 0 || f < 40)
        c *= std::min(4.0, (50 - f) * 0.1);
    const point_2<double> offset = s.pane->center_offset();
    int x, y;
    // An x offset of exactly 1 selects the cursor as the point to zoom at. Other values are
    // fractions of the pane size measured from its middle, so 0 is the centre.
    if (offset.x == 1)
    {
        const point2i m = s.pane->cursor_position();
        x = m.x;
        y = m.y;
    }
    else
    {
        const rect2i r = s.pane->pane_rect();
        x = static_cast<int>((r.right - r.left) * offset.x + (r.right + r.left) / 2);
        y = static_cast<int>((r.bottom - r.top) * offset.y + (r.bottom + r.top) / 2);
    }
    const point_3<double> p = s.window_to_world.transform(point_3<double>{double(x), double(y), 0});
    const point_3<double> eye = detail::at_radius(s.pose.position, s.pose.radius);
    const vector_3<double> d = diff(p, eye).normalized();
    const double k = direction == 1 ? -c : c;
    const latlonalt n = spherical({eye.x + d.x * k, eye.y + d.y * k, eye.z + d.z * k});
    // The altitude of n is a distance from the earth's centre. Written as a negated range so that
    // a NaN is rejected as well; the pose is left as it was.
    if (!(n.altitude >= big_r + 5 && n.altitude <= 4 * big_r))
        return false;
    s.pose.position = latlon(n.latitude, n.longitude);
    s.pose.radius = n.altitude;
    changed(s);
    return true;
}

// Changes to the pose must end here: the flag makes the next prepare_frame take the new pose,
// which it would otherwise replace with the held one.
void glcamera_impl::changed(camera_state &s)
{
    s.pane->invalidate();
    if (s.pane->pane_index() != 4)
        s.pane->set_camera_moved();
    s.changed = true;
}

bool glcamera_impl::is_underground(camera_state &) { return false; }
double glcamera_impl::min_radius(camera_state &s) { return s.globe_radius + 5; }
void glcamera_impl::set_min_radius(camera_state &, double) {}

bool glcamera_impl::rotate_position(camera_state &s, double dlat, double dlon)
{
    double phi = s.pose.position.latitude + dlat;
    detail::wrap_angle(phi);
    // The limits are not symmetric: the north stops 0.001 short of the pole, while the south may
    // pass it by 0.001. The branch below then folds -1.5718 back to about -1.5698 and turns the
    // longitude by half a circle.
    phi = std::clamp(phi, -1.5717963267948964, 1.5697963267948967);
    double lambda = s.pose.position.longitude + dlon;
    if (phi < -kPi / 2)
    {
        phi = -kPi - phi;
        lambda += kPi;
    }
    detail::wrap_angle(lambda);
    // A NaN passes through the clamp unchanged, so it is caught here before it can reach the pose.
    if (std::isnan(phi))
        return false;
    s.pose.position = latlon(phi, lambda);
    normalize(s, s.pose);
    changed(s);
    return true;
}

void glcamera_impl::move_to(camera_state &s, const camera_pose &new_pose, bool animate, bool direct, int duration,
                            bool reset_kind)
{
    if (reset_kind)
        s.select_camera(0);
    camera_pose p = new_pose;
    normalize(s, p);
    const camera_pose &c = s.pose;
    // The first tolerance is for latitude and longitude, the second for radius, tilt, heading and
    // fov.
    auto within = [&](double angles, double rest) {
        return std::abs(p.position.latitude - c.position.latitude) <= angles &&
               std::abs(p.position.longitude - c.position.longitude) <= angles &&
               std::abs(p.radius - c.radius) <= rest && std::abs(p.tilt - c.tilt) <= rest &&
               std::abs(p.heading - c.heading) <= rest && std::abs(p.fov - c.fov) <= rest;
    };
    // Jumps straight to the pose when animation is not asked for, is switched off in the view
    // options, or would cover no visible distance. A practically identical pose does not even
    // cause a redraw.
    if (!animate || !(s.pane->view_options(0) & 0x200) || within(1e-10, 1e-5))
    {
        if (within(1e-15, 1e-15))
            return;
        s.pose = p;
        changed(s);
        return;
    }
    const double dlat = wrapped(p.position.latitude - c.position.latitude);
    const double dlon = wrapped(p.position.longitude - c.position.longitude);
    s.start_pose = s.pose;
    s.target_pose = p;
    const double quarter_degree = 0.004363323129985824;
    // Short hops, under about 28 km on the ground in each direction, go directly without climbing
    // first.
    if (direct || (std::abs(dlat) < quarter_degree && std::abs(dlon) < quarter_degree))
    {
        s.start_animation(4, static_cast<unsigned>(duration));
        return;
    }
    // The peak grows with the larger of the two angles: 90 degrees apart gives 4500000 above the
    // globe. It is never below the target's radius. An eye already that high skips the climb and
    // starts with the travel stage.
    double b = std::min(std::max(std::abs(dlat), std::abs(dlon)) * 9000000 / kPi, 10000000.0);
    b = std::max(b + s.globe_radius, p.radius);
    if (s.pose.radius < b)
    {
        s.peak_radius = b;
        s.start_animation(6, static_cast<unsigned>(std::floor(100 * std::log10(std::max(1.0, b - s.pose.radius)) + 300)));
    }
    else
        s.start_animation(5, static_cast<unsigned>(duration));
}

// Only the level part of the direction counts: its share away from the earth is dropped and the
// tilt is set to 0. A direction due north gives heading 0 and due east -kPi / 2, matching
// pose_vectors.
void glcamera_impl::look_from(camera_state &s, const point_3<double> &eye_point, const vector_3<double> &direction)
{
    const latlonalt p = spherical(eye_point);
    s.pose.position = latlon(p.latitude, p.longitude);
    s.pose.radius = p.altitude;
    s.pose.tilt = 0;
    const double sl = std::sin(p.latitude), cl = std::cos(p.latitude);
    const double so = std::sin(p.longitude), co = std::cos(p.longitude);
    const double east = -so * direction.x + co * direction.y;
    const double north = -sl * co * direction.x - sl * so * direction.y + cl * direction.z;
    s.pose.heading = std::atan2(north, east) - kPi / 2;
    changed(s);
}

point_3<double> glcamera_impl::window_to_ground(camera_state &s, int x, int y, double radius)
{
    const bool given = radius > 0;
    // A negative radius asks for what is drawn at the pixel first. Failing that, the ray meets the
    // globe, or, for a low underground camera, a sphere 250 below the eye.
    if (radius < 0)
    {
        point_3<double> hit;
        if (s.pane->pick(x, y, 12, hit))
            return hit;
        radius = is_underground(s) && s.frame_pose.radius < 6370250 ? s.frame_pose.radius - 250 : s.globe_radius;
    }
    const point_3<double> far_point = s.window_to_world.transform(point_3<double>{double(x), double(y), 1});
    const point_3<double> e = detail::at_radius(s.frame_pose.position, s.frame_pose.radius);
    const vector_3<double> d = diff(far_point, e);
    const vector_3<double> o{e.x, e.y, e.z};
    double disc, roots[2];
    const int n = detail::solve_quadratic(d.x * d.x + d.y * d.y + d.z * d.z, 2 * (o.x * d.x + o.y * d.y + o.z * d.z),
                                          o.x * o.x + o.y * o.y + o.z * o.z - radius * radius, disc, roots);
    auto at = [&](double t) { return point_3<double>{e.x + t * d.x, e.y + t * d.y, e.z + t * d.z}; };
    if (n == 1)
        return at(roots[0]);
    if (n == 2)
    {
        // The smaller positive root is the surface first met in front of the eye. From inside the
        // sphere one root is negative, so the second is taken.
        const double first = std::min(roots[0], roots[1]), second = std::max(roots[0], roots[1]);
        // Positive t lies on the positive side of the plane through e with normal F - e.
        if (first > 0)
            return at(first);
        if (second > 0)
            return at(second);
    }
    // A ray that misses a sphere of given radius yields a horizon point instead: one of the two
    // tangent points from the eye, in the plane of the centre, eye and ray. With the eye at twice
    // the radius they lie half a radius along u and about 0.87 radii to either side.
    if (n == 0 && given)
    {
        const double le = length(o);
        if (le > radius)
        {
            const vector_3<double> u{o.x / le, o.y / le, o.z / le};
            const double along = far_point.x * u.x + far_point.y * u.y + far_point.z * u.z;
            const vector_3<double> v =
                vector_3<double>{far_point.x - along * u.x, far_point.y - along * u.y, far_point.z - along * u.z}.normalized();
            const double tx = radius * radius / le;
            const double ty = radius * std::sqrt(1 - radius * radius / (le * le));
            point_3<double> best{0, 0, 0};
            double best_distance = 0;
            for (const double sign : {1.0, -1.0})
            {
                const point_3<double> t{tx * u.x + sign * ty * v.x, tx * u.y + sign * ty * v.y, tx * u.z + sign * ty * v.z};
                const double dist = length(diff(t, far_point));
                // The first candidate is taken unconditionally, so the starting best_distance is
                // never compared.
                if (sign > 0 || dist < best_distance)
                {
                    best = t;
                    best_distance = dist;
                }
            }
            return best;
        }
    }
    // The earth's centre stands for no ground found, so callers have to test for it.
    return {0, 0, 0};
}

void glcamera_impl::prepare_frame(camera_state &s, const int viewport[4], const int window_rect[4])
{
    std::copy(viewport, viewport + 4, s.viewport);
    std::copy(window_rect, window_rect + 4, s.window_rect);
    // The viewport holds edges, not a size, and its height must not be 0.
    s.aspect = static_cast<double>(viewport[2] - viewport[0]) / (viewport[3] - viewport[1]);
    if (s.changed)
    {
        s.changed = false;
        s.held_pose.radius = 0;
    }
    // The pose is held as it was before the terrain limits and restored each frame until something
    // calls changed. The limits therefore start afresh each time, and the camera can sink back
    // when the terrain under it gets lower.
    if (s.held_pose.radius > 0)
        s.pose = s.held_pose;
    else
        s.held_pose = s.pose;
    clamp_to_terrain(s, s.pose);
    // Must follow clamp_to_terrain, which may alter the radius that min_tilt depends on.
    s.pose.tilt = std::max(s.pose.tilt, min_tilt(s, s.pose.radius));
    s.frame_pose = s.pose;
    const double big_r = s.globe_radius;
    const double r = s.frame_pose.radius;
    const double h = r - big_r;
    // At a height of half the globe radius this is 60 degrees; from one globe radius upwards it is
    // kPi.
    s.view_extent_angle = big_r > h ? 2 * std::abs(std::asin(h / big_r)) : kPi;
    pose_vectors(s.frame_pose, s.eye, s.target, s.up);
    s.near_distance = 0.9 * (r - big_r);
    // The root is the distance from the eye to the horizon, so the far plane starts 10% beyond it.
    s.far_distance = 1.1 * std::sqrt(r * r - big_r * big_r);
    const double fov = s.frame_pose.fov * kPi / 180;
    s.pixel_factor = std::tan(fov / 2) / ((viewport[3] - viewport[1]) * 0.0127);
    const double terrain = s.pane->terrain_height(s.frame_pose.position, 3);
    point_3<double> centre;
    // A distance of -1 tells compute_clip_distances that the pane has no anchor point.
    const double dc = s.pane->anchor_point(s.eye, s.target, centre) ? length(diff(centre, s.eye)) : -1.0;
    detail::compute_clip_distances(s, s.aspect, fov * 1.005, terrain, dc);
    // Done after anchor_point has seen the original target. The point moves along the same line of
    // sight, and rotate_heading and rotate_pitch later turn the eye about it.
    target_onto_globe(big_r, s.eye, s.target);
    s.view_direction = diff(s.target, s.eye).normalized();
    detail::update_frustum(s, 1);
}
} // namespace ORVA
