// A 3-D view for the tests of the user interface: it implements every operation of view3d, records
// each call with its arguments in order, and answers neutrally (false, 0, empty, or
// default_answer for the boolean operations) unless a test gives it an answer below. Its state:
//
// - panes: the rectangles of panes 0 to 4 and the active pane (selector -2); a pane without a
//   rectangle does not exist;
// - flat ground: with `ground.enabled`, window point (x, y) of an existing pane lies at latitude
//   origin.latitude - y * radians_per_pixel and longitude origin.longitude + x * radians_per_pixel,
//   at the origin's altitude; ground_angle and ground_angle_zero_height are pixels times the scale;
// - the mouse capture (refused while capture_allowed is false);
// - the guide texts of text panels 0 and 1 (and any other line), shown or hidden;
// - the camera location of every pane;
// - pickable primitives, each a window rectangle with the pick record pick fills;
// - off-screen renders, which hand the requested size and times to a test's painter.
//
// Every later test of the user interface drives its map views through this class; make it a
// member of an intrusive_ptr, as the library holds views.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/picking.h>
#include <orva/scene/render_bitmap.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui_test
{
using namespace ORVA;

class recording_view3d : public ORVA::view3d
{
public:
    // One call: the operation's name and its arguments as text ("0, \"text\", 4").
    struct call
    {
        std::string name;
        std::string args;
        std::string text() const { return name + "(" + args + ")"; }
    };

    struct ground_plane
    {
        bool enabled = false;
        latlonalt origin{0, 0, 0};
        double radians_per_pixel = 1e-5;
    };

    struct pickable
    {
        platform::RECT rect{0, 0, 0, 0};
        pick_hit record;
        point_3<double> position{0, 0, 0};
        double distance = 0;
    };

    // What one off-screen render was asked for: render_to gives the store, render_offscreen the
    // device context; the times are those given (empty when null).
    struct render_request
    {
        size2i size{0, 0};
        int dpi = 0;
        void *device_context = nullptr;
        render_bitmap_data_store *store = nullptr;
        std::optional<systime> view_time;
        std::optional<systime> frame_time;
        int pane = 0;
    };

    recording_view3d();

    // ---- the record ----
    std::vector<call> calls;
    std::vector<std::string> names() const;
    // The calls as "name(args)", only those of the names given when any are.
    std::vector<std::string> texts(std::initializer_list<std::string_view> only = {}) const;
    std::size_t count(std::string_view name) const;
    void clear_calls() { calls.clear(); }

    // ---- the answers ----
    bool default_answer = false;
    bool ready = true;
    handler_manager *handlers = nullptr;

    std::optional<platform::RECT> pane_rects[5];
    int active_pane = 0;
    int layout = 0;
    // The pane that a selector means (-2 the active one): -1 for none or a pane without rectangle.
    int resolve_pane(int selector) const;
    void set_pane_rect(int pane, const platform::RECT &rect) { pane_rects[pane] = rect; }

    ground_plane ground;

    bool capture_allowed = true;
    bool captured = false;

    // The shown text of each guide line; a hidden line has none.
    std::map<int, std::optional<std::wstring>> guide;
    std::optional<std::wstring> guide_text(int line) const;

    std::optional<camera_location> camera[5];
    std::vector<pickable> pickables;

    // Paints an off-screen render; its answer is the render's. Without one renders are false.
    std::function<bool(const render_request &)> painter;
    std::vector<render_request> renders;

    view3d_colors colors;
    int color_slots[16] = {};

    // initialize: answered by on_initialize when set (it may set the preload flag), else by
    // default_answer; the colours and the option record it was given are kept.
    std::function<bool(bool *preload_failed)> on_initialize;
    view3d_colors initialized_colors;
    std::optional<view_options> options_at_initialize;
    // The option record get_view_options answers (none: null) and every record written.
    std::optional<view_options> options;
    std::vector<view_options> options_written;
    // The window-to-world matrix of every existing pane (none: the default answer).
    std::optional<std::array<double, 16>> window_to_world;
    std::vector<glpanel_value *> location_values;
    std::optional<bool> live_rendering;
    view3d_context_menu_handler *context_menu_handler = nullptr;
    view3d_zscale_changed_handler *zscale_handler = nullptr;
    int zscale[5] = {};

    // ---- every operation of the view, in slot order ----
    ~recording_view3d() override;                                              // 0
    bool initialize(platform::HWND window, const intrusive_ptr<dataset_manager_interface> &datasets, const intrusive_ptr<layer_manager_impl> &layers, const view3d_colors &colors, view3d_progress *progress, bool *preload_failed) override; // 1
    bool shutdown() override; // 2
    bool is_ready() override; // 3
    bool redraw() override; // 4
    handler_manager * get_handler_manager() override; // 5
    bool set_focus() override; // 6
    bool begin_capture() override; // 7
    bool end_capture() override; // 8
    bool has_capture() override; // 9
    bool get_pane_rect(platform::RECT *out, int pane) override; // 10
    bool get_pane_viewport(platform::RECT *out, bool even_hidden, int pane) override; // 11
    double get_pane_scale(const latlonalt &point, int pane) override; // 12
    double get_distance_to(const latlonalt &point, int pane) override; // 13
    int get_active_pane() override; // 14
    int pane_from_point(const platform::POINT &point) override; // 15
    bool is_pane_visible(int pane) override; // 16
    int get_layout() override; // 17
    bool set_layout(int layout) override; // 18
    int get_layout_panes(int out[4]) override; // 19
    int get_pane_texture_category(int pane) override; // 20
    bool set_pane_texture_category(int category, int pane) override; // 21
    bool set_pane_vector_layer(int bit, bool on, int pane) override; // 22
    bool get_pane_vector_layer(int bit, int pane) override; // 23
    uint16_t get_pane_vector_layers(int pane) override; // 24
    bool set_pane_vector_variant(int bit, bool on, int pane) override; // 25
    bool get_pane_vector_variant(int bit, int pane) override; // 26
    int get_pane_elevation_category(int pane) override; // 27
    bool set_pane_elevation_category(int category, int pane) override; // 28
    int get_pane_landuse_level(int pane) override; // 29
    bool set_pane_landuse_level(int level, int pane) override; // 30
    bool set_elevation_legend(const CLegendValue &legend) override; // 31
    bool get_camera_location(camera_location *out, int pane) override; // 32
    bool get_camera_location_ex(camera_location_ex *out, int pane) override; // 33
    bool set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane, bool reset_kind) override; // 34
    bool set_pane_anchor(const latlonalt &point, int pane) override; // 35
    bool clear_pane_anchor(int pane) override; // 36
    bool set_pane_anchor_provider(view3d_anchor_provider *provider, int pane) override; // 37
    bool set_camera_pose(const camera_place &place, bool animate, bool flag, int pane) override; // 38
    bool look_at_range(const latlon_range &range, double factor, bool animate, bool top_down, int pane) override; // 39
    bool look_at_point(const latlon &point, double height, bool animate, bool top_down, int pane) override; // 40
    bool camera_move_by(const double step[2], int ignored, int64_t value) override; // 41
    bool set_pane_binding(const intrusive_ptr<mesh_sheet_handler> &handler, int pane) override; // 42
    bool set_pane_flag2(bool on, int pane) override; // 43
    bool get_pane_flag2(int pane) override; // 44
    bool bump_pane_revision(int pane) override; // 45
    bool update_all_panes() override; // 46
    bool window_to_latlonalt_any(const platform::POINT &point, latlonalt *out, int *pane_out, bool terrain_only) override; // 47
    bool window_to_latlonalt(const platform::POINT &point, latlonalt *out, int pane) override; // 48
    double terrain_height(const latlon &point, int pane) override; // 49
    bool pick(pick_request &request) override; // 50
    bool pick_all(feature_query &query) override; // 51
    bool hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, double factor, const platform::RECT &rect, const platform::POINT &offset, int pane) override; // 52
    bool hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height_offset, double factor, const platform::RECT &rect, const platform::POINT &offset, int pane) override; // 53
    bool hit_anchor_rect_at_terrain(const platform::POINT &p, const latlon &anchor, const platform::RECT &rect, const platform::POINT &offset, int pane) override; // 54
    double ground_angle(double pixels, double height, int pane) override; // 55
    double ground_angle_zero_height(double pixels, int pane) override; // 56
    bool camera_step(unsigned command, int ignored, int64_t value) override; // 57
    int get_camera_flags(int pane) override; // 58
    bool set_camera_flags(int flags, int pane) override; // 59
    bool is_animating() override; // 60
    int get_camera_kind(int pane) override; // 61
    bool set_camera_kind(int kind, int pane) override; // 62
    void attach_shape(glshape_impl *shape) override; // 63
    void detach_shape(glshape_impl *shape) override; // 64
    bool shape_changed(glshape_impl *shape) override; // 65
    void invalidate_draped_range(const latlon_range &range) override; // 66
    bool move_shape_before(glshape_impl *shape, glshape_impl *other) override; // 67
    bool move_shape_to_bottom(glshape_impl *shape) override; // 68
    bool set_guide_text(int line, const wchar_t *text) override; // 69
    bool set_guide_text_n(int line, const wchar_t *text, unsigned length) override; // 70
    bool hide_guide_text(int line) override; // 71
    bool render_to(const size2i &size, const intrusive_ptr<render_bitmap_data_store> &target, offscreen_result *out, const systime *view_time, const systime *frame_time, int pane) override; // 72
    bool render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out, const systime *view_time, const systime *frame_time, int pane) override; // 73
    void start_fade_in(platform::HWND notify, int command, float alpha) override; // 74
    void start_fade_out(platform::HWND notify, int command, float alpha) override; // 75
    const view_options * get_view_options() override; // 76
    bool set_view_options(const view_options &options) override; // 77
    const landmark_file * get_landmark_file() override; // 78
    bool load_landmarks(const landmark_file &file) override; // 79
    const landuse_palette * get_landuse_palette() override; // 80
    bool set_landuse_palette(const landuse_palette &palette) override; // 81
    bool get_view_time(view_time *out) override; // 82
    bool begin_time_override(const systime &time, void *owner) override; // 83
    bool end_time_override(void *owner) override; // 84
    int * get_color_slot(int index) override; // 85
    void set_color_slot(int index, const int &value) override; // 86
    const intrusive_ptr<transport_mgr> & get_transport_mgr() override; // 87
    const intrusive_ptr<weather> & get_weather() override; // 88
    const intrusive_ptr<gleffect_parameter> & get_effect_parameter() override; // 89
    bool is_effect_enabled(const int &group, const int &item) override; // 90
    void add_location_value(glpanel_value *value) override; // 91
    void clear_location_values() override; // 92
    void refresh_location_panel() override; // 93
    void count_location_change() override; // 94
    void set_clock_flags(int bits) override; // 95
    void clear_clock() override; // 96
    void set_clock_value(int index, const systime &time) override; // 97
    void clear_clock_value(int index) override; // 98
    void set_clock_caption(int index, const wchar_t *text) override; // 99
    bool project_point(const latlon &point, point2i *out, int pane, bool *front) override; // 100
    bool project_latlon(const latlonalt &point, point2i *out, int pane, bool *front) override; // 101
    bool world_to_window(const point_3<double> &p, double out[2], int pane, bool *front) override; // 102
    bool world_to_window_int(const point_3<double> &p, platform::POINT *out, int pane, bool *front) override; // 103
    const view3d_colors * get_colors() override; // 104
    bool set_colors(const view3d_colors &colors) override; // 105
    void set_live_rendering(bool on) override; // 106
    void set_location_font(int font_index, bool vertical) override; // 107
    void begin_camera_repeat(int command) override; // 108
    void end_camera_repeat() override; // 109
    void set_status_font(int font_index, int position) override; // 110
    void show_status_text(const wchar_t *text, int position) override; // 111
    void hide_status_text(int position) override; // 112
    void set_status_colors(const color_4<float> &a, const color_4<float> &b, const color_4<float> &c, int position) override; // 113
    void clear_status_colors(int position) override; // 114
    bool get_status_text(int position, status_text_info *out) override; // 115
    void attach_overlay_shape(glshape2d_impl *shape) override; // 116
    void detach_overlay_shape(glshape2d_impl *shape) override; // 117
    bool overlay_shape_changed(glshape2d_impl *shape) override; // 118
    bool move_overlay_shape_before(glshape2d_impl *shape, glshape2d_impl *other) override; // 119
    bool terrain_points(const point_3<double> &origin, const vector_3<double> *directions, point_3<double> *out_points, char *out_hits, size_t count, int pane) override; // 120
    bool intersect(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> *hit, int pane) override; // 121
    void set_overlay_handler(view3d_overlay_handler *handler) override; // 122
    bool clip_segment(point_3<double> segment[2]) override; // 123
    void attach_listener(view3d_listener *listener) override; // 124
    void detach_listener(view3d_listener *listener) override; // 125
    void set_screen_dim(double value) override; // 126
    void clear_screen_dim() override; // 127
    void add_panel_value(bool first, glpanel_value *value) override; // 128
    void clear_panel_values(bool first) override; // 129
    void set_panel_font(bool first, int font_index, bool vertical) override; // 130
    void show_value_panel(bool first) override; // 131
    void hide_value_panel(bool first) override; // 132
    void prefetch_tiles(const camera_pose &target, int pane) override; // 133
    bool set_pane_center_offset(double dx, double dy, int pane) override; // 134
    bool get_sun_position(point_3<double> *out) override; // 135
    bool get_resource_image(int kind, xbuffer &out) override; // 136
    bool set_pane_alpha(float alpha, int pane) override; // 137
    float get_pane_alpha(int pane) override; // 138
    bool get_world_to_window_matrix(double out[16], int pane) override; // 139
    bool get_window_to_world_matrix(double out[16], int pane) override; // 140
    bool get_frustum_planes(detail::frustum *out, int pane) override; // 141
    view3d_context_menu_handler * set_context_menu_handler(view3d_context_menu_handler *handler) override; // 142
    void purge_before(const systime &time) override; // 143
    double get_camera_min_radius(int pane) override; // 144
    bool set_camera_min_radius(double radius, int pane) override; // 145
    bool set_zscale(unsigned zscale, int pane) override; // 146
    int get_zscale(int pane) override; // 147
    void set_zscale_changed_handler(view3d_zscale_changed_handler *handler) override; // 148
    void purge_all() override; // 149
    bool set_logo_image(const image_buffer &image, const int &color) override; // 150

private:
    void note(const char *name, std::initializer_list<std::string> args);
    int pane_at(const platform::POINT &p) const;
    bool render(const render_request &request);
};
} // namespace ui_test
