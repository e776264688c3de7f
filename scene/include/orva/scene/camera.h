// A pane's camera: the camera_state every pane owns (poses, vectors, clip distances, matrices,
// animation, bookmarks and the four cameras) and the cameras, strategies that receive the state
// and move it.
//
// Units: latitude, longitude, tilt and heading in radians, the field of view in degrees, distances
// in metres, positions earth-centred (orva/geometry/earth_frame.h). Heading 0 looks north and grows
// towards the west; tilt pi/2 looks straight down. A pose holds the radius, not the height.
//
// The cameras reach their pane and view only through camera_host, which the pane implements. All
// of it runs on the view window's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/earth_frame.h>
#include <orva/geometry/values.h>
#include <orva/scene/view_geometry.h>

#include <cstdint>

namespace ORVA
{
class glcamera_impl;

struct camera_pose
{
    latlon position{0, 0};
    double radius = 0;
    double tilt = 0;
    double heading = 0;
    double fov = 0;
};

// A bookmark: the pose, then the target point and the up vector when it was stored.
struct camera_location
{
    camera_pose pose;
    point_3<double> target{0, 0, 0};
    vector_3<double> up{0, 0, 0};
};

// The process-wide camera flag word; bit 0x80 selects grab-dragging for the left button (clear:
// press-and-hold panning).
inline constexpr unsigned camera_grab_drag_mode = 0x80;
unsigned &camera_flag_word() noexcept;

// What a camera needs of its pane and view.
class camera_host
{
public:
    virtual ~camera_host() = default;

    virtual int pane_index() const = 0;
    // The pane rectangle in client coordinates (left, top, right, bottom).
    virtual rect2i pane_rect() const = 0;
    // The zoom point selector set with the view's set_pane_center_offset; (0, 0) by default.
    virtual point_2<double> center_offset() const = 0;
    // The mouse position in client coordinates.
    virtual point2i cursor_position() const = 0;
    virtual void invalidate() = 0;
    // The pane's camera-moved flag.
    virtual void set_camera_moved() = 0;
    // The view's animation mask and its timer (-256).
    virtual unsigned &animation_mask() = 0;
    virtual void set_timer(int id, unsigned period) = 0;
    virtual void kill_timer(int id) = 0;
    // The mouse capture of the view window and the view's capture_pane.
    virtual void set_capture() = 0;
    virtual bool has_capture() const = 0;
    virtual void release_capture() = 0;
    virtual int &capture_pane() = 0;
    // A cursor by the library's resource id (100, 101, 102, 118).
    virtual void set_cursor(int resource_id) = 0;
    // The terrain height at a position; surface flags as the pane's terrain_height.
    virtual double terrain_height(const latlon &position, int surface_flags) = 0;
    // The rotation centre for an eye and a target; false when there is none.
    virtual bool anchor_point(const point_3<double> &eye, const point_3<double> &target, point_3<double> &centre) = 0;
    // The pick under a pixel of the pane rectangle; false when nothing is hit.
    virtual bool pick(int x, int y, int flags, point_3<double> &hit) = 0;
    // The nearest landmark model hit along a ray; false without one.
    virtual bool landmark_ray_hit(const point_3<double> &origin, const vector_3<double> &direction,
                                  point_3<double> &hit) = 0;
    // The average frame rate over the last (up to ten) frames and how many frames it counts.
    virtual double average_frame_rate() const = 0;
    virtual int frame_count() const = 0;
    // View option words 0 and 1, and the switch word whose bit 0x02 reverses the pitch of
    // middle-button rotation.
    virtual unsigned view_options(int word) const = 0;
    virtual unsigned drag_switches() const = 0;
    // Whether a key (VK_SHIFT, VK_CONTROL) is held.
    virtual bool key_down(int virtual_key) const = 0;
};

namespace detail
{
class camera_state
{
public:
    camera_state();
    ~camera_state();
    camera_state(const camera_state &) = delete;
    camera_state &operator=(const camera_state &) = delete;

    // Stores the host, makes the four cameras and activates the current one.
    void attach(camera_host *host);
    void start_animation(int type, unsigned duration);
    // Sets and clears the pane's bit (4 << pane) in the animation mask; the first bit starts the
    // 1 ms timer -256 and the last one to go kills it.
    void set_animation_bit();
    void clear_animation_bit();
    bool animation_bit_set() const;
    // Ends the running animation and clears the pane's bit.
    void stop_animation();
    glcamera_impl &camera() const { return *cameras[camera_kind]; }
    // Makes a camera current and activates it.
    void select_camera(int kind);

    bool debug_diagram = false;
    camera_host *pane = nullptr;
    int viewport[4] = {0, 0, 0, 0};    // left, bottom, right, top
    int window_rect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    double aspect = 1.0;
    camera_pose frame_pose;
    camera_pose pose;
    camera_pose held_pose;
    vector_3<double> view_direction{-1, 0, 0};
    point_3<double> eye;
    point_3<double> target;
    vector_3<double> up{0, 0, 1};
    double near_distance = 0;
    double far_distance = 0;
    double view_extent_angle = 0;
    double pixel_factor = 1.0;
    bool changed = false;
    int animation_type = 0;
    uint32_t animation_start = 0;
    uint32_t animation_last = 0;
    uint32_t animation_duration = 0;
    camera_pose start_pose;
    camera_pose target_pose;
    double peak_radius = 0;
    unsigned flags = 0x27F;
    double globe_radius = 6370000.0;
    detail::frustum frustum;
    matrix4 world_to_window;
    matrix4 window_to_world;
    matrix4 world_to_viewport;
    camera_location bookmarks[4];
    int camera_kind = 0;
    intrusive_ptr<glcamera_impl> cameras[4];
};
} // namespace detail

// The camera interface with the base behaviour; the slots in their order.
class glcamera_impl : public reference_counter_impl<glcamera_impl>
{
public:
    using camera_state = detail::camera_state;

    glcamera_impl() = default;
    virtual ~glcamera_impl();

    virtual void activate(camera_state &s);
    virtual int on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam, bool &handled);
    virtual bool on_set_cursor(camera_state &s);
    virtual bool get_drag_state(camera_state &s, point2i &from, point2i &to);
    virtual void stop(camera_state &s);
    virtual void normalize(camera_state &s, camera_pose &pose);
    virtual int eye_and_target(camera_state &s, point_3<double> &eye, point_3<double> &target);
    virtual double min_tilt(camera_state &s, double radius);
    virtual void clamp_to_terrain(camera_state &s, camera_pose &pose);
    virtual bool animate_step(camera_state &s);
    virtual bool change_fov(camera_state &s, const double *delta);
    virtual bool step(camera_state &s, int command);
    virtual bool pan(camera_state &s, const double *step);
    virtual double height_ratio(camera_state &s);
    virtual double move_step(camera_state &s);
    virtual double longitude_ratio(camera_state &s);
    virtual bool rotate_heading(camera_state &s, const double *angle);
    virtual bool rotate_pitch(camera_state &s, const double *angle);
    virtual bool move_forward(camera_state &s, int direction, double factor);
    virtual void changed(camera_state &s);
    virtual bool is_underground(camera_state &s);
    virtual double min_radius(camera_state &s);
    virtual void set_min_radius(camera_state &s, double radius);

    void move_to(camera_state &s, const camera_pose &pose, bool animate, bool direct, int duration, bool reset_kind);
    void look_from(camera_state &s, const point_3<double> &eye_point, const vector_3<double> &direction);
    point_3<double> window_to_ground(camera_state &s, int x, int y, double radius);
    void prepare_frame(camera_state &s, const int viewport[4], const int window_rect[4]);
    bool rotate_position(camera_state &s, double dlat, double dlon);

    // The eye, target and up of a pose (the target before it moves onto the globe).
    static void pose_vectors(const camera_pose &pose, point_3<double> &eye, point_3<double> &target,
                             vector_3<double> &up);
    // Moves the target to the nearer hit of the eye-to-target ray on the sphere of radius R (an
    // infinite sphere for a negative R); the number of hits.
    static int target_onto_globe(double globe_radius, const point_3<double> &eye, point_3<double> &target);

protected:
    bool zoom_step(camera_state &s);
    bool pose_step(camera_state &s);
    bool spin_step(camera_state &s);
    // The eye turned about an axis through a centre; the position of the turned eye.
    static point_3<double> rotate_about(const point_3<double> &p, const point_3<double> &centre,
                                        const vector_3<double> &axis, double angle);
};

class glcamera_usually : public glcamera_impl
{
public:
    glcamera_usually() = default;

    int on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam, bool &handled) override;
    bool on_set_cursor(camera_state &s) override;
    bool get_drag_state(camera_state &s, point2i &from, point2i &to) override;
    void stop(camera_state &s) override;
    void normalize(camera_state &s, camera_pose &pose) override;
    void clamp_to_terrain(camera_state &s, camera_pose &pose) override;
    bool change_fov(camera_state &s, const double *delta) override;
    bool step(camera_state &s, int command) override;
    bool pan(camera_state &s, const double *step) override;

    bool wheel_zoom(camera_state &s, int delta);
    bool zoom_out_animated(camera_state &s);
    bool zoom_in_animated(camera_state &s);
    bool on_button_down(camera_state &s, int x, int y);
    bool on_mouse_move(camera_state &s, int x, int y);
    bool on_button_up(camera_state &s, int x, int y);
    void end_drag(camera_state &s);
    bool on_key(camera_state &s, int key);

    int drag_state = 0;
    point_3<double> grab_point{0, 0, 0};
    latlonalt drag_position{0, 0, 0};
    struct drag_entry
    {
        latlon increment{0, 0};
        uint32_t tick = 0;
    };
    drag_entry drag_history[10];
    latlon drag_history_sum{0, 0};
    int drag_history_count = 0;
    int drag_history_index = 0;
    point2i last_mouse{0, 0};
    point2i press_point{0, 0};
    point2i hold_point{0, 0};
    double hold_speed[2] = {0, 0};
    bool dragged = false;
    unsigned buttons = 0;
    double rotate_history[8][2] = {};
    double rotate_sum[2] = {0, 0};
    int rotate_count = 0;
    int rotate_index = 0;

protected:
    // Latitude, longitude, the radius between its bounds, tilt, heading, fov.
    void clamp_pose(camera_pose &pose, double max_radius, double min_radius, double min_tilt);
    bool zoom_animated(camera_state &s, int type);
    void capture(camera_state &s);
};

class glcamera_ride : public glcamera_impl
{
public:
    int on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam, bool &handled) override;
};

class glcamera_underground : public glcamera_usually
{
public:
    void activate(camera_state &s) override;
    void normalize(camera_state &s, camera_pose &pose) override;
    void clamp_to_terrain(camera_state &s, camera_pose &pose) override;
    double height_ratio(camera_state &s) override;
    double move_step(camera_state &s) override;
    bool rotate_heading(camera_state &s, const double *angle) override;
    bool rotate_pitch(camera_state &s, const double *angle) override;
    bool move_forward(camera_state &s, int direction, double factor) override;
    void changed(camera_state &s) override;
    bool is_underground(camera_state &s) override;

    void update_underground(camera_state &s);

    bool underground = false;

private:
    point_3<double> rotation_centre(camera_state &s);
};

class glcamera_ride_ex : public glcamera_usually
{
public:
    explicit glcamera_ride_ex(double min_radius = 6370005.0) : walk_min_radius(min_radius) {}

    void activate(camera_state &s) override;
    int on_message(camera_state &s, unsigned message, uintptr_t wparam, intptr_t lparam, bool &handled) override;
    void normalize(camera_state &s, camera_pose &pose) override;
    double min_tilt(camera_state &s, double radius) override;
    void clamp_to_terrain(camera_state &s, camera_pose &pose) override;
    double height_ratio(camera_state &s) override;
    double move_step(camera_state &s) override;
    bool rotate_heading(camera_state &s, const double *angle) override;
    bool rotate_pitch(camera_state &s, const double *angle) override;
    bool move_forward(camera_state &s, int direction, double factor) override;
    void changed(camera_state &s) override;
    double min_radius(camera_state &s) override;
    void set_min_radius(camera_state &s, double radius) override;

    double walk_min_radius;
};

// The walk and underground cameras share this: turn the eye about an axis through a centre, and
// keep the turn unless the ground is in the way.
namespace detail
{
bool walk_rotate_pitch(glcamera_impl &camera, camera_state &s, const point_3<double> &centre, double angle,
                       bool test_terrain);
bool walk_rotate_heading(glcamera_impl &camera, camera_state &s, const point_3<double> &centre, double angle);
bool walk_move_forward(glcamera_impl &camera, camera_state &s, double step, double min_radius);
} // namespace detail
} // namespace ORVA
