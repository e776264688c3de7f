// The 3-D view: the one interface through which the rest of the system drives the globe view.
// The user interface creates it with create_glview, binds it to a window with initialize and then
// calls nothing but its virtual operations. Their order is the library's interface: callers in
// other deliverables are built against it, so slots are never reordered.
//
// Most operations take a pane selector: 0 to 4 a pane, -2 the active pane, -3 panes 0 to 3
// together (only set_pane_anchor, clear_pane_anchor, set_pane_anchor_provider, set_pane_binding and
// render_offscreen); anything else is no pane, for which setters return false and getters their
// empty value. A view that is not ready (is_ready) answers every operation with its empty value
// unless its description says otherwise. All of it runs on the thread that owns the view's window;
// only the shape lists and the listener list have locks of their own.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/view3d_port.h>
#include <orva/geometry/values.h>
#include <orva/scene/camera.h>
#include <orva/scene/export.h>
#include <orva/systime.h>

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
// Names are enough for these types because the interface uses them behind pointers, references and
// intrusive_ptr; code that looks inside one has to include the header that defines it.
class handler_manager;
class dataset_manager_interface;
class layer_manager_impl;
class CLegendValue;
class image_buffer;
class xbuffer;
class glshape_impl;
class glshape2d_impl;
class glpanel_value;
class mesh_sheet_handler;
class transport_mgr;
class weather;
class gleffect_parameter;
class render_bitmap_data_store;
struct view_options;
struct landmark_file;
struct landuse_palette;
struct offscreen_result;
struct status_text_info;

// Six colours of four floats (red, green, blue, alpha): background, panel fill, panel text,
// caption fill, caption text, and one the view only keeps. The sixth is left unset.
struct ORVA_SCENE_EXPORT view3d_colors
{
    // Written out rather than defaulted because float members get no value by themselves. A caller
    // that wants other colours constructs the record first and then overwrites rows.
    view3d_colors() noexcept;
    view3d_colors(const view3d_colors &) noexcept = default;
    view3d_colors &operator=(const view3d_colors &) noexcept = default;

    // The first index picks the colour and the second its channel: colors[2][3] is the alpha of
    // the panel text, the float at position 2 * 4 + 3 = 11 of 24. The record crosses the library's
    // interface by reference, so its size and row order must stay as they are.
    float colors[6][4];
};

// Asked when a right-button release reached no tool, capture or panel; true: the menu was shown.
class view3d_context_menu_handler
{
public:
    virtual bool on_context_menu(int pane, const point2i &screen_point) = 0;

protected:
    // Protected and not virtual, so a handler cannot be deleted through this interface. The view
    // is handed a raw pointer, and whoever made the handler keeps it alive while it is registered.
    // The other callback interfaces here follow the same pattern.
    ~view3d_context_menu_handler() = default;
};

// Told after set_zscale changed a vertical exaggeration; pane -1 when the selector named none.
class view3d_zscale_changed_handler
{
public:
    // Check the pane before using it as an index, since -1 is a possible value here.
    virtual void on_zscale_changed(int pane, int zscale) = 0;

protected:
    ~view3d_zscale_changed_handler() = default;
};

// Draws over the scene once per window frame; true asks for another frame.
class view3d_overlay_handler
{
public:
    // Returning true on each call keeps the view drawing without pause, so return false as soon as
    // nothing in the overlay moves any more.
    virtual bool draw_overlay(const platform::RECT &client_rect) = 0;

protected:
    ~view3d_overlay_handler() = default;
};

// The rotation centre of a pane for the eye and target of its camera; false (or a throw) makes the
// pane use its stored anchor point.
class view3d_anchor_provider
{
public:
    // Fill *out before returning true. The result is a Cartesian point like eye and target,
    // whereas the stored anchor used after false was given to set_pane_anchor as latitude,
    // longitude and altitude.
    virtual bool anchor_point(int pane, const point_3<double> &eye, const point_3<double> &target,
                              point_3<double> *out) = 0;

protected:
    ~view3d_anchor_provider() = default;
};

// A listener the view keeps in its list (attach_listener); the view calls nothing on it.
class view3d_listener
{
public:
    // The links live in the listener itself, so one listener can be in one list at a time. It must
    // be detached before it is destroyed, or its neighbours in the list would still point to it.
    view3d_listener *listener_next = nullptr;
    view3d_listener *listener_prev = nullptr;
    void *listener_owner = nullptr;

protected:
    ~view3d_listener() = default;
};

// The progress of initialize: a title on the first and last call, a detail on the others.
class view3d_progress
{
public:
    // The two strings belong to different calls, so a receiver should not count on having a title
    // and a detail together.
    virtual void progress(const wchar_t *title, const wchar_t *detail, int value) = 0;

protected:
    ~view3d_progress() = default;
};

// camera_location with the eye and the clip distances.
struct camera_location_ex
{
    // A copy of the plain location record, held as a member and not as a base: a
    // camera_location_ex does not convert to camera_location, so pass this member where the plain
    // record is wanted.
    camera_location location;
    point_3<double> eye{0, 0, 0};
    double near_distance = 0;
    double far_distance = 0;
};

// render_to and render_offscreen have a parameter that is also called view_time, but that one is a
// pointer to a plain systime and not to this record.
struct view_time
{
    systime time;
    // Has the type of the owner argument of begin_time_override and end_time_override. As a void
    // pointer it serves to identify an owner, not to call it.
    void *owner = nullptr;
    uint64_t follows_clock = 0;
};

// A place to look from: the location (latitude, longitude, height above the 6370000 m sphere) and
// the view (first angle, second angle, distance).
struct camera_place
{
    // The height is not measured from the earth's centre: a height of 500 stands for a radius of
    // 6370500 m.
    double latitude = 0, longitude = 0, height = 0;
    double angle_1 = 0, angle_2 = 0, distance = 0;
};

struct pick_hit;
struct pick_request
{
    // The hit point is stored in the request itself, while distance and record point to storage of
    // the caller, which must stay valid during the call. That is why pick takes the request by
    // non-const reference.
    int32_t x = 0, y = 0;
    point_3<double> hit{0, 0, 0};
    double *distance = nullptr;
    pick_hit *record = nullptr;
};

struct feature_entry;
struct feature_query
{
    // The default has the value that means all layers in detail::vector_feature_query, which
    // carries the same filter, window point and entry list plus the camera data of the pick.
    int32_t layer_filter = -1;
    int32_t x = 0, y = 0;
    // The list belongs to the caller. Its element type is just declared here, so the code that
    // creates the vector needs the full definition of feature_entry.
    std::vector<feature_entry> *entries = nullptr;
};

// The number after each operation is its position in the virtual table, with the destructor
// counted once, as in the Microsoft ABI. No two operations share a name, and that matters:
// Microsoft's compiler groups overloads together in the table, so adding an overload of an
// existing name could shift slots that built callers rely on.
class ORVA_SCENE_EXPORT view3d : public reference_counter_impl<view3d>
{
public:
    // Both limits are compile-time constants, so a caller built against this header carries their
    // values in its own code and keeps the old ones until it is rebuilt.
    static constexpr int ZSCALE_MAX = 100;
    static constexpr int ZSCALE_MIN = 0;

    // The value itself for 0 to 4, else -1.
    static int pane_id_from_index(int index) noexcept;
    static int pane_index_from_id(view3d_pane_id id) noexcept;

    // Virtual because holders know the object just as a view3d: releasing the last reference must
    // reach the destructor of the implementing class.
    virtual ~view3d();                                                                          // 0
    // Has to succeed before the view is configured. Until the view is ready a setter such as
    // set_layout answers false, so settings made too early have to be made again. There are two
    // results to read: the return value, and the separate flag behind preload_failed.
    virtual bool initialize(platform::HWND window, const intrusive_ptr<dataset_manager_interface> &datasets,
                            const intrusive_ptr<layer_manager_impl> &layers, const view3d_colors &colors,
                            view3d_progress *progress, bool *preload_failed) = 0;              // 1
    // A step of its own because the view is reference counted: giving up one pointer does not end
    // the view while another holder still has a reference.
    virtual bool shutdown() = 0;                                                                // 2
    // Needed to interpret empty answers. A false from is_pane_visible, for example, can mean a
    // hidden pane, a selector that is no pane, or a view that is not ready.
    virtual bool is_ready() = 0;                                                                // 3
    virtual bool redraw() = 0;                                                                  // 4
    virtual handler_manager *get_handler_manager() = 0;                                         // 5
    virtual bool set_focus() = 0;                                                               // 6
    virtual bool begin_capture() = 0;                                                           // 7
    virtual bool end_capture() = 0;                                                             // 8
    virtual bool has_capture() = 0;                                                             // 9
    virtual bool get_pane_rect(platform::RECT *out, int pane) = 0;                              // 10
    virtual bool get_pane_viewport(platform::RECT *out, bool even_hidden, int pane) = 0;        // 11
    virtual double get_pane_scale(const latlonalt &point, int pane) = 0;                        // 12
    virtual double get_distance_to(const latlonalt &point, int pane) = 0;                       // 13
    virtual int get_active_pane() = 0;                                                          // 14
    virtual int pane_from_point(const platform::POINT &point) = 0;                              // 15
    virtual bool is_pane_visible(int pane) = 0;                                                 // 16
    virtual int get_layout() = 0;                                                               // 17
    virtual bool set_layout(int layout) = 0;                                                    // 18
    // The 4 in the parameter is not checked by the compiler, which sees a plain int pointer; the
    // caller must supply room for four values.
    virtual int get_layout_panes(int out[4]) = 0;                                               // 19
    virtual int get_pane_texture_category(int pane) = 0;                                        // 20
    virtual bool set_pane_texture_category(int category, int pane) = 0;                         // 21
    virtual bool set_pane_vector_layer(int bit, bool on, int pane) = 0;                         // 22
    virtual bool get_pane_vector_layer(int bit, int pane) = 0;                                  // 23
    // The result has 16 bits, so this call can report at most sixteen layer flags at once.
    virtual uint16_t get_pane_vector_layers(int pane) = 0;                                      // 24
    virtual bool set_pane_vector_variant(int bit, bool on, int pane) = 0;                       // 25
    virtual bool get_pane_vector_variant(int bit, int pane) = 0;                                // 26
    virtual int get_pane_elevation_category(int pane) = 0;                                      // 27
    virtual bool set_pane_elevation_category(int category, int pane) = 0;                       // 28
    virtual int get_pane_landuse_level(int pane) = 0;                                           // 29
    virtual bool set_pane_landuse_level(int level, int pane) = 0;                               // 30
    virtual bool set_elevation_legend(const CLegendValue &legend) = 0;                          // 31
    virtual bool get_camera_location(camera_location *out, int pane) = 0;                       // 32
    virtual bool get_camera_location_ex(camera_location_ex *out, int pane) = 0;                 // 33
    // The bool and int arguments convert into each other silently, so a wrong order still
    // compiles. A duration of 500 that slips into the pane position is no pane, and the call
    // returns false without moving a camera.
    virtual bool set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane,
                                     bool reset_kind) = 0;                                      // 34
    // With selector -3 the anchor goes to panes 0, 1, 2 and 3; pane 4 is not part of that group
    // and needs a call of its own.
    virtual bool set_pane_anchor(const latlonalt &point, int pane) = 0;                         // 35
    virtual bool clear_pane_anchor(int pane) = 0;                                               // 36
    // The pointer carries no reference, so the provider has to stay alive for as long as a pane
    // may still ask it for a rotation centre.
    virtual bool set_pane_anchor_provider(view3d_anchor_provider *provider, int pane) = 0;      // 37
    // Takes a camera_place in spite of the name; the operation that takes a camera_pose is
    // set_camera_location.
    virtual bool set_camera_pose(const camera_place &place, bool animate, bool flag, int pane) = 0; // 38
    virtual bool look_at_range(const latlon_range &range, double factor, bool animate, bool top_down,
                               int pane) = 0;                                                   // 39
    virtual bool look_at_point(const latlon &point, double height, bool animate, bool top_down, int pane) = 0; // 40
    virtual bool camera_move_by(const double step[2], int ignored, int64_t value) = 0;          // 41
    virtual bool set_pane_binding(const intrusive_ptr<mesh_sheet_handler> &handler, int pane) = 0; // 42
    virtual bool set_pane_flag2(bool on, int pane) = 0;                                         // 43
    virtual bool get_pane_flag2(int pane) = 0;                                                  // 44
    virtual bool bump_pane_revision(int pane) = 0;                                              // 45
    virtual bool update_all_panes() = 0;                                                        // 46
    // Finds the pane from the point and reports it through pane_out, whereas window_to_latlonalt
    // expects the caller to name the pane. Use the reported pane for further calls about the same
    // point.
    virtual bool window_to_latlonalt_any(const platform::POINT &point, latlonalt *out, int *pane_out,
                                         bool terrain_only) = 0;                                // 47
    virtual bool window_to_latlonalt(const platform::POINT &point, latlonalt *out, int pane) = 0; // 48
    // The height comes back without a success flag, so the empty value cannot be told from a real
    // height of the same size. Check is_ready and the pane beforehand when the difference matters.
    virtual double terrain_height(const latlon &point, int pane) = 0;                           // 49
    virtual bool pick(pick_request &request) = 0;                                               // 50
    virtual bool pick_all(feature_query &query) = 0;                                            // 51
    // This and the next two operations differ in how the anchor gets its height: here it has an
    // altitude of its own, the second takes a latitude and longitude with a height offset, and the
    // third takes neither an offset nor a factor.
    virtual bool hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, double factor,
                                 const platform::RECT &rect, const platform::POINT &offset, int pane) = 0; // 52
    virtual bool hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height_offset,
                                            double factor, const platform::RECT &rect,
                                            const platform::POINT &offset, int pane) = 0; // 53
    virtual bool hit_anchor_rect_at_terrain(const platform::POINT &p, const latlon &anchor,
                                            const platform::RECT &rect, const platform::POINT &offset,
                                            int pane) = 0;                                      // 54
    virtual double ground_angle(double pixels, double height, int pane) = 0;                    // 55
    virtual double ground_angle_zero_height(double pixels, int pane) = 0;                       // 56
    virtual bool camera_step(unsigned command, int ignored, int64_t value) = 0;                 // 57
    virtual int get_camera_flags(int pane) = 0;                                                 // 58
    virtual bool set_camera_flags(int flags, int pane) = 0;                                     // 59
    virtual bool is_animating() = 0;                                                            // 60
    virtual int get_camera_kind(int pane) = 0;                                                  // 61
    virtual bool set_camera_kind(int kind, int pane) = 0;                                       // 62
    // Unlike the intrusive_ptr parameters elsewhere, the raw pointer hands over no reference by
    // itself. The shape must remain alive until detach_shape has been called for it.
    virtual void attach_shape(glshape_impl *shape) = 0;                                         // 63
    virtual void detach_shape(glshape_impl *shape) = 0;                                         // 64
    virtual bool shape_changed(glshape_impl *shape) = 0;                                        // 65
    virtual void invalidate_draped_range(const latlon_range &range) = 0;                        // 66
    virtual bool move_shape_before(glshape_impl *shape, glshape_impl *other) = 0;               // 67
    virtual bool move_shape_to_bottom(glshape_impl *shape) = 0;                                 // 68
    virtual bool set_guide_text(int line, const wchar_t *text) = 0;                             // 69
    virtual bool set_guide_text_n(int line, const wchar_t *text, unsigned length) = 0;          // 70
    virtual bool hide_guide_text(int line) = 0;                                                 // 71
    virtual bool render_to(const size2i &size, const intrusive_ptr<render_bitmap_data_store> &target,
                           offscreen_result *out, const systime *view_time, const systime *frame_time,
                           int pane) = 0;                                                       // 72
    // Selector -3 is valid here and stands for panes 0 to 3 together; in render_to the same value
    // is no pane and gives false.
    virtual bool render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out,
                                  const systime *view_time, const systime *frame_time, int pane) = 0; // 73
    virtual void start_fade_in(platform::HWND notify, int command, float alpha) = 0;            // 74
    virtual void start_fade_out(platform::HWND notify, int command, float alpha) = 0;           // 75
    // Null from a view that is not ready, so test it before reading. The record is const: to
    // change an option, copy it, edit the copy and pass that to set_view_options, which keeps the
    // other options as they were.
    virtual const view_options *get_view_options() = 0;                                         // 76
    virtual bool set_view_options(const view_options &options) = 0;                             // 77
    virtual const landmark_file *get_landmark_file() = 0;                                       // 78
    virtual bool load_landmarks(const landmark_file &file) = 0;                                 // 79
    virtual const landuse_palette *get_landuse_palette() = 0;                                   // 80
    virtual bool set_landuse_palette(const landuse_palette &palette) = 0;                       // 81
    virtual bool get_view_time(view_time *out) = 0;                                             // 82
    // The owner identifies who holds the override; pass the same pointer to end_time_override.
    virtual bool begin_time_override(const systime &time, void *owner) = 0;                     // 83
    virtual bool end_time_override(void *owner) = 0;                                            // 84
    // The pointer is writable and gives direct access to the value, so a write through it does not
    // go through set_color_slot. Test it for null, the empty value of a view that is not ready.
    virtual int *get_color_slot(int index) = 0;                                                 // 85
    virtual void set_color_slot(int index, const int &value) = 0;                               // 86
    // This and the next two operations return a reference to an intrusive_ptr, not a new one. Copy
    // the pointer to keep the object beyond the view's lifetime, and test it before use, as it can
    // be empty. The manager's set_ride_vehicle acts on the active pane and takes no pane selector.
    virtual const intrusive_ptr<transport_mgr> &get_transport_mgr() = 0;                        // 87
    virtual const intrusive_ptr<weather> &get_weather() = 0;                                    // 88
    virtual const intrusive_ptr<gleffect_parameter> &get_effect_parameter() = 0;                // 89
    virtual bool is_effect_enabled(const int &group, const int &item) = 0;                      // 90
    virtual void add_location_value(glpanel_value *value) = 0;                                  // 91
    virtual void clear_location_values() = 0;                                                   // 92
    virtual void refresh_location_panel() = 0;                                                  // 93
    virtual void count_location_change() = 0;                                                   // 94
    virtual void set_clock_flags(int bits) = 0;                                                 // 95
    virtual void clear_clock() = 0;                                                             // 96
    virtual void set_clock_value(int index, const systime &time) = 0;                           // 97
    virtual void clear_clock_value(int index) = 0;                                              // 98
    virtual void set_clock_caption(int index, const wchar_t *text) = 0;                         // 99
    // Takes a point without altitude; project_latlon is the one that takes a latlonalt, although
    // its name suggests otherwise. A perspective projection also yields coordinates for a point
    // behind the eye, so read front before trusting the window position.
    virtual bool project_point(const latlon &point, point2i *out, int pane, bool *front) = 0;   // 100
    virtual bool project_latlon(const latlonalt &point, point2i *out, int pane, bool *front) = 0; // 101
    // Keeps fractions of a pixel, which world_to_window_int cannot: a position of 10.6 stays 10.6
    // here but has to become a whole number there.
    virtual bool world_to_window(const point_3<double> &p, double out[2], int pane, bool *front) = 0; // 102
    virtual bool world_to_window_int(const point_3<double> &p, platform::POINT *out, int pane, bool *front) = 0; // 103
    virtual const view3d_colors *get_colors() = 0;                                              // 104
    virtual bool set_colors(const view3d_colors &colors) = 0;                                   // 105
    virtual void set_live_rendering(bool on) = 0;                                               // 106
    virtual void set_location_font(int font_index, bool vertical) = 0;                          // 107
    virtual void begin_camera_repeat(int command) = 0;                                          // 108
    virtual void end_camera_repeat() = 0;                                                       // 109
    virtual void set_status_font(int font_index, int position) = 0;                             // 110
    virtual void show_status_text(const wchar_t *text, int position) = 0;                       // 111
    virtual void hide_status_text(int position) = 0;                                            // 112
    virtual void set_status_colors(const color_4<float> &a, const color_4<float> &b, const color_4<float> &c,
                                   int position) = 0;                                           // 113
    virtual void clear_status_colors(int position) = 0;                                         // 114
    virtual bool get_status_text(int position, status_text_info *out) = 0;                      // 115
    // Overlay shapes have their own type and their own set of operations, so a glshape_impl cannot
    // be passed here. There is no overlay counterpart of move_shape_to_bottom.
    virtual void attach_overlay_shape(glshape2d_impl *shape) = 0;                               // 116
    virtual void detach_overlay_shape(glshape2d_impl *shape) = 0;                               // 117
    virtual bool overlay_shape_changed(glshape2d_impl *shape) = 0;                              // 118
    virtual bool move_overlay_shape_before(glshape2d_impl *shape, glshape2d_impl *other) = 0;   // 119
    // Sends count rays from one origin. All three arrays are the caller's and need count elements
    // each, matched by index. Use a point just where its flag is set: with count 3 and flags 1, 0,
    // 1, points 0 and 2 are hits and point 1 has no meaning.
    virtual bool terrain_points(const point_3<double> &origin, const vector_3<double> *directions,
                                point_3<double> *out_points, char *out_hits, size_t count, int pane) = 0; // 120
    virtual bool intersect(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> *hit,
                           int pane) = 0;                                                       // 121
    virtual void set_overlay_handler(view3d_overlay_handler *handler) = 0;                      // 122
    // Works on the caller's two end points in place, so keep a copy if the unclipped segment is
    // still needed. It has no pane selector.
    virtual bool clip_segment(point_3<double> segment[2]) = 0;                                  // 123
    // The listener is not const because its list links are members that the view has to write.
    virtual void attach_listener(view3d_listener *listener) = 0;                                // 124
    virtual void detach_listener(view3d_listener *listener) = 0;                                // 125
    virtual void set_screen_dim(double value) = 0;                                              // 126
    virtual void clear_screen_dim() = 0;                                                        // 127
    // The bool picks one of two panels, true being the first. Pass the same value to the clear,
    // font, show and hide operations that follow, or they act on the other panel.
    virtual void add_panel_value(bool first, glpanel_value *value) = 0;                         // 128
    virtual void clear_panel_values(bool first) = 0;                                            // 129
    virtual void set_panel_font(bool first, int font_index, bool vertical) = 0;                 // 130
    virtual void show_value_panel(bool first) = 0;                                              // 131
    virtual void hide_value_panel(bool first) = 0;                                              // 132
    virtual void prefetch_tiles(const camera_pose &target, int pane) = 0;                       // 133
    virtual bool set_pane_center_offset(double dx, double dy, int pane) = 0;                    // 134
    virtual bool get_sun_position(point_3<double> *out) = 0;                                    // 135
    virtual bool get_resource_image(int kind, xbuffer &out) = 0;                                // 136
    virtual bool set_pane_alpha(float alpha, int pane) = 0;                                     // 137
    virtual float get_pane_alpha(int pane) = 0;                                                 // 138
    // The caller provides room for sixteen doubles, 128 bytes; the compiler does not check the
    // size. get_window_to_world_matrix gives the opposite mapping in the same form.
    virtual bool get_world_to_window_matrix(double out[16], int pane) = 0;                      // 139
    virtual bool get_window_to_world_matrix(double out[16], int pane) = 0;                      // 140
    virtual bool get_frustum_planes(detail::frustum *out, int pane) = 0;                        // 141
    virtual view3d_context_menu_handler *set_context_menu_handler(view3d_context_menu_handler *handler) = 0; // 142
    virtual void purge_before(const systime &time) = 0;                                         // 143
    virtual double get_camera_min_radius(int pane) = 0;                                         // 144
    virtual bool set_camera_min_radius(double radius, int pane) = 0;                            // 145
    // The parameter is unsigned, so a negative int arrives as a huge number: -1 becomes
    // 4294967295, which is above ZSCALE_MAX and not below ZSCALE_MIN. get_zscale returns a signed
    // int.
    virtual bool set_zscale(unsigned zscale, int pane) = 0;                                     // 146
    virtual int get_zscale(int pane) = 0;                                                       // 147
    virtual void set_zscale_changed_handler(view3d_zscale_changed_handler *handler) = 0;        // 148
    virtual void purge_all() = 0;                                                               // 149
    // The last slot. A new operation belongs after this one, because inserting it anywhere earlier
    // would move the slots that existing callers use.
    virtual bool set_logo_image(const image_buffer &image, const int &color) = 0;               // 150

protected:
    // Protected, so a view3d can be built just as the base of an implementing class; callers get
    // theirs from create_glview.
    view3d() noexcept = default;
};

// The only factory: a constructed view holding one reference, not yet bound to a window.
ORVA_SCENE_EXPORT intrusive_ptr<view3d> create_glview(handler_manager &handlers);

// Forces the bits of the first view option word inside the mask for its lifetime and restores
// them afterwards; bits outside the mask are left alone. A null view does nothing.
class ORVA_SCENE_EXPORT CSaveViewShowFlags
{
public:
    // The resulting word is (old & ~mask) | (bits & mask). With old 1010, bits 0001 and mask 0011
    // in binary, the view gets 1001 during the guard's lifetime and 1010 again afterwards.
    CSaveViewShowFlags(intrusive_ptr<view3d> &view, uint32_t bits, uint32_t mask);
    // Because just the masked bits go back, a change made to other options meanwhile survives.
    // Guards with overlapping masks must end in reverse order of creation, as nested scopes do, or
    // an older value is restored too early.
    ~CSaveViewShowFlags();
    // A copy would restore the same bits a second time when it is destroyed, possibly long after
    // the first, so copying is ruled out.
    CSaveViewShowFlags(const CSaveViewShowFlags &) = delete;
    CSaveViewShowFlags &operator=(const CSaveViewShowFlags &) = delete;

private:
    // Can be const because the change happens in the view reached through m_view, while the
    // guard's own members stay as they are.
    uint32_t update(uint32_t bits) const;

    // A reference to the caller's pointer, not a reference-counted copy. That pointer variable
    // must outlive the guard, and if it is reassigned meanwhile, the guard sees the new view from
    // then on.
    intrusive_ptr<view3d> &m_view;
    // Declared before m_mask and therefore initialised before it: an initialiser for this member
    // must not depend on m_mask, directly or through update.
    uint32_t m_saved = 0;
    // Has no default value, so each constructor added to the class must set it.
    uint32_t m_mask;
};
} // namespace ORVA
