// The view object behind view3d: the window binding of view3d_impl_base, the five panes, and
// glview_impl with its members in their order, construction, initialise, shutdown and the slots.
#pragma once

#include <orva/geodata/vector_data.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/glshape.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/picking.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_bitmap.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/scene/image_panels.h>
#include <orva/scene/landmarks.h>
#include <orva/scene/tile_loader.h>
#include <orva/scene/glparts.h>

#include "cloud_field.h"
#include "effect_parameter.h"
#include "level_maps.h"
#include "night_sky.h"
#include "weather_effect.h"
#include "water.h"
#include "objects/transport/transport_effect.h"

#include <platform/window_host.h>

#include <memory>
#include <vector>

namespace ORVA
{
class glview_impl;
class view3d_impl_base;

namespace detail
{
// The view's timers: the camera animation and the status clock.
inline constexpr intptr_t kAnimationTimer = -256;
inline constexpr intptr_t kClockTimer = -255;
// The blink tick advances at most every 200 ms.
inline constexpr int64_t kBlinkPeriod = 200;
// The arrow cursor of the window host.
inline constexpr int kArrowCursor = 32512;
// The view option bit that shows the landmarks.
inline constexpr uint32_t kOptionLandmarks = 0x1;

// The viewport record holds (left, bottom, right, top) in GL window coordinates.
inline bool empty_viewport(const platform::RECT &v) noexcept
{
    return v.right <= v.left || v.bottom <= v.top;
}

// The horizontal font of a text font row of the current set.
inline intrusive_ptr<glfont_impl> row_font(const view_resources &r, int row)
{
    return r.fonts[row].horizontal.sets[r.current_set & 1];
}

// The screen fade: a black overlay over the whole view, fading out or in over 1.5 s, held or
// dimmed. A new view starts with a fade-in requested, so that it fades in on its first frames.
struct screen_fade
{
    // 0 off, 1 fading in, 2 fading out or held, 3 fade-in requested, 4 fade-out requested, 5 dim.
    int32_t state = 3;
    uint32_t start_tick = 0;
    platform::HWND notify = nullptr;
    uint16_t command = 0;
    float alpha = 1.0f;
    double dim = 1.0;

    // Supersedes the running fade (its requester is told at once) and returns the target alpha
    // clamped to 0..1.
    float start(int32_t new_state, platform::HWND window, uint16_t command_id, float target);
    // Draws the overlay for this frame; true while a timed fade still runs.
    bool draw(draw_context &context, const platform::RECT &rect);

private:
    void notify_requester() const;
};

// What the view's window procedure is handling now.
struct view_message
{
    platform::HWND window;
    unsigned message;
    platform::WPARAM wparam;
    platform::LPARAM lparam;
};

// The procedure installed on the window: it reaches the view's trampoline while the view lives,
// and the handling below it afterwards (when something else was installed over it).
struct view_thunk
{
    std::shared_ptr<view3d_impl_base *> view;
    platform::LRESULT operator()(platform::HWND window, unsigned message, platform::WPARAM wparam,
                                 platform::LPARAM lparam) const;
};

struct attribution
{
    CStringW text;
    size2i extent{0, 0};
};

struct tile_overlay_slot;

// Light mode 3's direction: the view vector turned by (pi - a1) about view x (view x up), then by
// a2 about the side vector turned the same way.
vector_3<double> camera_light_direction(const vector_3<double> &view, const vector_3<double> &up, double a1,
                                        double a2);

// The grid step of a pane's camera: the spacing in degrees from the eye's radius, the meridians'
// spacing (10 while the pole the camera faces is in view), and the label anchor with whether
// labels are drawn.
struct graticule_choice
{
    int32_t step = 10;
    int32_t lon_step = 10;
    bool labels = false;
    latlon anchor{0, 0};
};
graticule_choice choose_graticule(const camera_state &camera, int pane);

// The order of collected features: names and marks (types 6 and 8) first, then the others by
// increasing distance, negative distances last; equal keys keep their order.
void sort_features(std::vector<vector_feature_entry> &entries);

// The column and row of a level's tile grid (c columns from longitude -180 degrees, r rows from
// the north pole) under a position; latitude and longitude wrap into (-pi, pi] first.
void tile_cell_of(const latlon &position, uint32_t columns, uint32_t rows, int32_t &x, int32_t &y);
} // namespace detail

// One of the view's five panes: its camera, rectangles, what its tiles are made of, its flags and
// anchor. It is the cameras' host.
class view_pane final : public camera_host
{
public:
    view_pane();
    ~view_pane() override;
    view_pane(const view_pane &) = delete;
    view_pane &operator=(const view_pane &) = delete;

    // Stores the client rectangle and the viewport derived from it; pane 4's viewport keeps 3
    // pixels off every side.
    void set_viewport_rect(const platform::RECT &rect, const platform::RECT &client);
    // The rotation centre: the provider's answer when it gives one, else the stored anchor.
    point_3<double> anchor_point(const point_3<double> &eye, const point_3<double> &target);
    // Sizes the level maps to the elevation dataset's levels and loads the root tiles, waiting;
    // true when every root tile is there.
    bool prepare_levels();
    bool visible() const noexcept { return (flags & 1) != 0; }
    bool active() const noexcept { return (flags & 2) != 0; }
    detail::camera_state &cam() const noexcept { return *camera; }
    bool has_cameras() const noexcept { return camera->cameras[0] != nullptr; }
    bool contains(int x, int y) const noexcept
    {
        return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
    }
    void bump_binding_revision() noexcept
    {
        if (++binding_revision == 0)
            binding_revision = 1;
    }

    // camera_host
    int pane_index() const override { return index; }
    rect2i pane_rect() const override;
    point_2<double> center_offset() const override { return {center_offset_value[0], center_offset_value[1]}; }
    point2i cursor_position() const override;
    void invalidate() override;
    void set_camera_moved() override { camera_moved = 1; }
    unsigned &animation_mask() override;
    void set_timer(int id, unsigned period) override;
    void kill_timer(int id) override;
    void set_capture() override;
    bool has_capture() const override;
    void release_capture() override;
    int &capture_pane() override;
    void set_cursor(int resource_id) override;
    double terrain_height(const latlon &position, int surface_flags) override;
    bool anchor_point(const point_3<double> &eye, const point_3<double> &target, point_3<double> &centre) override;
    bool pick(int x, int y, int flags, point_3<double> &hit) override;
    bool landmark_ray_hit(const point_3<double> &origin, const vector_3<double> &direction,
                          point_3<double> &hit) override;
    double average_frame_rate() const override;
    int frame_count() const override;
    unsigned view_options(int word) const override;
    unsigned drag_switches() const override;
    bool key_down(int virtual_key) const override;

    glview_impl *view = nullptr;
    intrusive_ptr<dataset_manager_interface> *datasets = nullptr;
    systime frame_time{int64_t(0)};
    tile_loader *tiles = nullptr;
    intrusive_ptr<mesh_sheet_handler> binding;
    uint32_t binding_revision = 0;
    uint8_t mirror_bytes[2] = {1, 0};
    detail::camera_state camera_state;
    detail::camera_state *camera = &camera_state;
    detail::tile_level_maps level_maps;
    detail::tile_level_maps *active_level_maps = &level_maps;
    detail::bowl_level_maps bowl_level_maps;
    platform::RECT rect{0, 0, 0, 0};
    platform::RECT viewport{0, 0, 0, 0}; // left, bottom, right, top
    tile_selection selection;
    int32_t index = 0;
    uint32_t flags = 0;
    uint8_t camera_moved = 0;
    latlon_range range{0, 0, 0, 0};
    point_3<double> anchor{0, 0, 0};
    // The pane's kept entries of the list-12 shapes (the first), and two more records.
    std::unique_ptr<detail::tile_overlay_slot> entry_records[3];
    double center_offset_value[2] = {0, 0};
    float alpha = 1.0f;
    view3d_anchor_provider *anchor_provider = nullptr;

    // --- pane geometry, camera placement and coordinate queries ---
    // Clears the pane: black with its depth reset, or for the inset pane the view's panel fill at
    // 0.45 of its alpha, blended.
    void draw_background(detail::draw_context &context, bool inset);
    // The same black clear over one rectangle of GL window coordinates (left, bottom, right, top).
    void clear_subviewport(detail::draw_context &context, const platform::RECT &rect);
    // The pane's own camera and level maps in use again.
    void reset_camera_and_tiles();
    // The height of the highest loaded elevation tile under a position, with the tile's ground
    // resolution; 0 and 0 when no level has a tile there.
    double terrain_height(const latlon &position, double *resolution, int surface_flags);
    // The angle on the globe that n pixels of the pane cover at a ground height.
    double ground_angle(double pixels, double height) const;
    // The map-scale denominator at the pane centre; -1 for an empty viewport.
    double view_scale();
    // The distance from the eye to the first terrain the ray towards the camera's target meets on
    // the tiles drawn this frame, or to the target when it meets none.
    double centre_ground_distance();
    // Whether a window point lies on the rectangle anchored at the window projection of a point.
    bool hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, const platform::RECT &rect,
                         const platform::POINT &offset);
    bool hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height_offset,
                                    double resolution_factor, const platform::RECT &rect,
                                    const platform::POINT &offset);
    // The ground point under a window point; false over the sky.
    bool window_to_latlonalt(const platform::POINT &p, latlonalt &out);
    // Moves the camera to look at the location from the view's angles and distance.
    void set_camera(const camera_place &place, bool animate, bool flag);
    // Rewrites the corners of the background quad and the border ring from the viewport.
    void place_pane_buffers();

    // --- picking, along the ray through a window point over the tiles drawn in the last frame ---
    // The nearest landmark, terrain or feature hit: the point and distance along the ray, and the
    // hit record (either may be null). Flags: bit 0 no landmarks, bit 1 a terrain hit answers
    // false, bit 2 no features, bit 3 only surfaces drawn in the last frame.
    bool pick(const platform::POINT &w, point_3<double> &point, pick_hit *record, double *distance, int flags);
    // Appends the vector features near the window point (features of names and marks first, then
    // by distance); true when the list is not empty.
    bool collect_features(const feature_query &query);
    // Ground points under rays from one origin: hits[j] 1 and points[j] for a ray that meets the
    // terrain, the others left as they are.
    void terrain_points(const point_3<double> &origin, const vector_3<double> *directions,
                        point_3<double> *points, char *hits, size_t count);
    // The terrain's nearest hit along a ray from a geocentric origin.
    bool intersect_terrain(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> &hit);

    // --- the pane's share of a frame ---
    // Makes the camera ready for this frame in the pane's viewport; false for an empty viewport
    // or a hidden pane. Mode 2 is the window frame, mode 1 an off-screen one.
    bool prepare_frame(detail::pane_frame &frame, const platform::RECT &pane_rect, const platform::RECT &viewport,
                       int mode);
    // The tile of the key from the level maps, else (mode not 0) from the tile loader.
    intrusive_ptr<terrain_tile> find_or_request_tile(uint32_t level, uint32_t x, uint32_t y, int mode,
                                                     uint8_t flag);
    intrusive_ptr<bowl_entry> find_or_request_bowl(uint32_t level, uint32_t x, uint32_t y);
    // Splits the tile while the eye is near enough for its level, else stamps it drawn; false when
    // its surface is unbuilt or outside the frustum. nearest receives the nearest drawn depth.
    bool refine(uint32_t level, uint32_t x, uint32_t y, terrain_tile &tile, double &nearest, int mode,
                detail::time_budget &budget, bool check_budget);
    // The root loop of the frame preparation; returns nearest.
    double refine_roots(double nearest, int mode, detail::time_budget &budget, bool check_budget);
    bool refine_bowls(uint32_t level, uint32_t x, uint32_t y, bowl_entry &entry);
    // Requests the tiles a camera at the target would need, leaving the pane's camera as it was.
    void prefetch(const camera_pose &target);
    // Empties the draped-shape layers of every tile whose rectangle meets the range.
    void invalidate_draped_range(const latlon_range &range);
    // Bit i of mask: the neighbour across edge i ((x, y - 1), (x - 1, y), (x + 1, y), (x, y + 1)),
    // or its parent, is drawn this frame and not cut away. True when mask is neither 0 nor 15.
    bool neighbour_tiles(uint32_t level, uint32_t x, uint32_t y, uint32_t &mask);
    // The level distance table in use.
    const std::vector<int32_t> &level_distances() const;

    // --- the scene pass ---
    // Draws the pane's scene; false for an empty viewport or a hidden pane.
    bool draw_scene(detail::pane_frame &frame, const platform::RECT &viewport, detail::time_budget &budget);
    // Light 0 of the pane by the view's light mode, into the draw context and GL.
    void setup_light(detail::pane_frame &frame);
    // The draped lists (9, 8, 10) rebuild their tiles' entries, and list 12 the pane's.
    void build_tile_shapes(detail::draw_context &context, detail::time_budget &budget);
    // Every tile drawn this frame lets shape list 0, 1 or 2 draw on it.
    void draw_tile_shape_list(detail::draw_context &context, int list, detail::time_budget &budget);
    // The shapes of list (order | 4) draw themselves once for the pane.
    void draw_whole_shape_list(detail::draw_context &context, int order);
    void draw_order0_shapes(detail::draw_context &context, int pass, detail::time_budget &budget);
    void draw_order1_shapes(detail::draw_context &context, int pass, detail::time_budget &budget);
    // The latitude/longitude grid of every tile drawn this frame.
    void draw_graticule(detail::draw_context &context);
    // The scene pass into an off-screen store's level maps; fills the entry's three values.
    bool draw_offscreen(render_bitmap_data_store &store, detail::pane_frame &frame, offscreen_entry &entry,
                        const platform::RECT &viewport);

    // Corners at z = -1: the pane's clear.
    static_fixed_primitive_buffer_vf<4, 4, 1> background_quad;
    // The bevelled ring of the pane border: outer corners, then the corners 3 pixels inwards.
    static_fixed_primitive_buffer_vnf<8, 10, 1> border_ring;
};

class view3d_impl_base : public view3d
{
public:
    ~view3d_impl_base() override;
    bool shutdown() override;
    // Installs the view's procedure on the window and binds the datasets.
    virtual bool attach_window(platform::HWND window,
                               const intrusive_ptr<dataset_manager_interface> &datasets); // 151
    virtual platform::LRESULT window_procedure(unsigned message, platform::WPARAM wparam,
                                               platform::LPARAM lparam) = 0; // 152

    // Every message of the window comes here first.
    platform::LRESULT trampoline(platform::HWND window, unsigned message, platform::WPARAM wparam,
                                 platform::LPARAM lparam);
    // Reinstalls the previous procedure while the view's is still the window's; true.
    bool give_window_back();
    // Ends a given-back binding at once when no message is being handled (releases self).
    void finish_detach();
    // The handling of the procedure the view replaced, for the message being handled.
    platform::LRESULT default_handling(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam);

    platform::HWND window = nullptr;
    intrusive_ptr<dataset_manager_interface> datasets;
    intrusive_ptr<view3d_impl_base> self;
    // Whether a procedure was replaced, and whether that was the window's own handling.
    bool has_previous_procedure = false;
    detail::view_message *current_message = nullptr;
    // Made on the first attach; emptied by the destructor.
    std::shared_ptr<view3d_impl_base *> thunk;
    bool detached = false;

protected:
    view3d_impl_base() = default;
    // Whether the procedure the window runs now is this view's.
    bool own_procedure_installed() const;
};

class glview_impl : public view3d_impl_base, public vector_dataset_changed_handler
{
public:
    explicit glview_impl(handler_manager &handlers);
    ~glview_impl() override;

    // Releases every shape's reference to the view, empties all lists and stops the loaders.
    void release_shapes();
    bool apply_layout(int layout);
    void link_panes();
    bool look_at_point_in(view_pane &pane, const latlonalt &point, double x, bool animate, bool top_down);
    void refresh_panes(uint32_t milliseconds);
    void purge_tile_caches(view_pane &pane, const systime &time);
    void clear_tile_caches(view_pane &pane);
    bool assign_binding(view_pane &pane, const intrusive_ptr<mesh_sheet_handler> &handler);
    // The pane of a selector, null for none (-3 included).
    view_pane *pane_of(int selector) noexcept;
    // The selector's panes: -3 gives panes 0 to 3.
    int panes_of(int selector, view_pane *out[4]) noexcept;
    void invalidate();
    view_options &options() noexcept { return resources.options; }
    platform::window_host *host() const noexcept { return platform::get_window_host(); }
    // The water texture sizes from the screen's work area.
    void size_water_textures();

    // view3d
    bool initialize(platform::HWND window, const intrusive_ptr<dataset_manager_interface> &datasets,
                    const intrusive_ptr<layer_manager_impl> &layers, const view3d_colors &colors,
                    view3d_progress *progress, bool *preload_failed) override;
    bool shutdown() override;
    bool is_ready() override { return ready; }
    bool redraw() override;
    handler_manager *get_handler_manager() override { return &handlers; }
    bool set_focus() override;
    bool begin_capture() override;
    bool end_capture() override;
    bool has_capture() override;
    bool get_pane_rect(platform::RECT *out, int pane) override;
    bool get_pane_viewport(platform::RECT *out, bool even_hidden, int pane) override;
    double get_pane_scale(const latlonalt &point, int pane) override;
    double get_distance_to(const latlonalt &point, int pane) override;
    int get_active_pane() override;
    int pane_from_point(const platform::POINT &point) override;
    bool is_pane_visible(int pane) override;
    int get_layout() override { return layout; }
    bool set_layout(int layout) override;
    int get_layout_panes(int out[4]) override;
    int get_pane_texture_category(int pane) override;
    bool set_pane_texture_category(int category, int pane) override;
    bool set_pane_vector_layer(int bit, bool on, int pane) override;
    bool get_pane_vector_layer(int bit, int pane) override;
    uint16_t get_pane_vector_layers(int pane) override;
    bool set_pane_vector_variant(int bit, bool on, int pane) override;
    bool get_pane_vector_variant(int bit, int pane) override;
    int get_pane_elevation_category(int pane) override;
    bool set_pane_elevation_category(int category, int pane) override;
    int get_pane_landuse_level(int pane) override;
    bool set_pane_landuse_level(int level, int pane) override;
    bool set_elevation_legend(const CLegendValue &legend) override;
    bool get_camera_location(camera_location *out, int pane) override;
    bool get_camera_location_ex(camera_location_ex *out, int pane) override;
    bool set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane,
                             bool reset_kind) override;
    bool set_pane_anchor(const latlonalt &point, int pane) override;
    bool clear_pane_anchor(int pane) override;
    bool set_pane_anchor_provider(view3d_anchor_provider *provider, int pane) override;
    bool set_camera_pose(const camera_place &place, bool animate, bool flag, int pane) override;
    bool look_at_range(const latlon_range &range, double factor, bool animate, bool top_down, int pane) override;
    bool look_at_point(const latlon &point, double height, bool animate, bool top_down, int pane) override;
    bool camera_move_by(const double step[2], int ignored, int64_t value) override;
    bool set_pane_binding(const intrusive_ptr<mesh_sheet_handler> &handler, int pane) override;
    bool set_pane_flag2(bool on, int pane) override;
    bool get_pane_flag2(int pane) override;
    bool bump_pane_revision(int pane) override;
    bool update_all_panes() override;
    bool window_to_latlonalt_any(const platform::POINT &point, latlonalt *out, int *pane_out,
                                 bool terrain_only) override;
    bool window_to_latlonalt(const platform::POINT &point, latlonalt *out, int pane) override;
    double terrain_height(const latlon &point, int pane) override;
    bool pick(pick_request &request) override;
    bool pick_all(feature_query &query) override;
    bool hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, double factor, const platform::RECT &rect,
                         const platform::POINT &offset, int pane) override;
    bool hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor, double height_offset,
                                    double factor, const platform::RECT &rect, const platform::POINT &offset,
                                    int pane) override;
    bool hit_anchor_rect_at_terrain(const platform::POINT &p, const latlon &anchor, const platform::RECT &rect,
                                    const platform::POINT &offset, int pane) override;
    double ground_angle(double pixels, double height, int pane) override;
    double ground_angle_zero_height(double pixels, int pane) override;
    bool camera_step(unsigned command, int ignored, int64_t value) override;
    int get_camera_flags(int pane) override;
    bool set_camera_flags(int flags, int pane) override;
    bool is_animating() override;
    int get_camera_kind(int pane) override;
    bool set_camera_kind(int kind, int pane) override;
    void attach_shape(glshape_impl *shape) override;
    void detach_shape(glshape_impl *shape) override;
    bool shape_changed(glshape_impl *shape) override;
    void invalidate_draped_range(const latlon_range &range) override;
    bool move_shape_before(glshape_impl *shape, glshape_impl *other) override;
    bool move_shape_to_bottom(glshape_impl *shape) override;
    bool set_guide_text(int line, const wchar_t *text) override;
    bool set_guide_text_n(int line, const wchar_t *text, unsigned length) override;
    bool hide_guide_text(int line) override;
    bool render_to(const size2i &size, const intrusive_ptr<render_bitmap_data_store> &target, offscreen_result *out,
                   const systime *view_time, const systime *frame_time, int pane) override;
    bool render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out,
                          const systime *view_time, const systime *frame_time, int pane) override;
    void start_fade_in(platform::HWND notify, int command, float alpha) override;
    void start_fade_out(platform::HWND notify, int command, float alpha) override;
    const view_options *get_view_options() override;
    bool set_view_options(const view_options &options) override;
    const landmark_file *get_landmark_file() override;
    bool load_landmarks(const landmark_file &file) override;
    const landuse_palette *get_landuse_palette() override;
    bool set_landuse_palette(const landuse_palette &palette) override;
    bool get_view_time(view_time *out) override;
    bool begin_time_override(const systime &time, void *owner) override;
    bool end_time_override(void *owner) override;
    int *get_color_slot(int index) override;
    void set_color_slot(int index, const int &value) override;
    const intrusive_ptr<transport_mgr> &get_transport_mgr() override;
    const intrusive_ptr<weather> &get_weather() override;
    const intrusive_ptr<gleffect_parameter> &get_effect_parameter() override;
    bool is_effect_enabled(const int &group, const int &item) override;
    void add_location_value(glpanel_value *value) override;
    void clear_location_values() override;
    void refresh_location_panel() override;
    void count_location_change() override;
    void set_clock_flags(int bits) override;
    void clear_clock() override;
    void set_clock_value(int index, const systime &time) override;
    void clear_clock_value(int index) override;
    void set_clock_caption(int index, const wchar_t *text) override;
    bool project_point(const latlon &point, point2i *out, int pane, bool *front) override;
    bool project_latlon(const latlonalt &point, point2i *out, int pane, bool *front) override;
    bool world_to_window(const point_3<double> &p, double out[2], int pane, bool *front) override;
    bool world_to_window_int(const point_3<double> &p, platform::POINT *out, int pane, bool *front) override;
    const view3d_colors *get_colors() override { return &colors; }
    bool set_colors(const view3d_colors &colors) override;
    void set_live_rendering(bool on) override;
    void set_location_font(int font_index, bool vertical) override;
    void begin_camera_repeat(int command) override;
    void end_camera_repeat() override;
    void set_status_font(int font_index, int position) override;
    void show_status_text(const wchar_t *text, int position) override;
    void hide_status_text(int position) override;
    void set_status_colors(const color_4<float> &a, const color_4<float> &b, const color_4<float> &c,
                           int position) override;
    void clear_status_colors(int position) override;
    bool get_status_text(int position, status_text_info *out) override;
    void attach_overlay_shape(glshape2d_impl *shape) override;
    void detach_overlay_shape(glshape2d_impl *shape) override;
    bool overlay_shape_changed(glshape2d_impl *shape) override;
    bool move_overlay_shape_before(glshape2d_impl *shape, glshape2d_impl *other) override;
    bool terrain_points(const point_3<double> &origin, const vector_3<double> *directions,
                        point_3<double> *out_points, char *out_hits, size_t count, int pane) override;
    bool intersect(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> *hit,
                   int pane) override;
    void set_overlay_handler(view3d_overlay_handler *handler) override { overlay_handler = handler; }
    bool clip_segment(point_3<double> segment[2]) override;
    void attach_listener(view3d_listener *listener) override;
    void detach_listener(view3d_listener *listener) override;
    void set_screen_dim(double value) override;
    void clear_screen_dim() override;
    void add_panel_value(bool first, glpanel_value *value) override;
    void clear_panel_values(bool first) override;
    void set_panel_font(bool first, int font_index, bool vertical) override;
    void show_value_panel(bool first) override;
    void hide_value_panel(bool first) override;
    void prefetch_tiles(const camera_pose &target, int pane) override;
    bool set_pane_center_offset(double dx, double dy, int pane) override;
    bool get_sun_position(point_3<double> *out) override;
    bool get_resource_image(int kind, xbuffer &out) override;
    bool set_pane_alpha(float alpha, int pane) override;
    float get_pane_alpha(int pane) override;
    bool get_world_to_window_matrix(double out[16], int pane) override;
    bool get_window_to_world_matrix(double out[16], int pane) override;
    bool get_frustum_planes(detail::frustum *out, int pane) override;
    view3d_context_menu_handler *set_context_menu_handler(view3d_context_menu_handler *handler) override;
    void purge_before(const systime &time) override;
    double get_camera_min_radius(int pane) override;
    bool set_camera_min_radius(double radius, int pane) override;
    bool set_zscale(unsigned zscale, int pane) override;
    int get_zscale(int pane) override;
    void set_zscale_changed_handler(view3d_zscale_changed_handler *handler) override { zscale_handler = handler; }
    void purge_all() override;
    bool set_logo_image(const image_buffer &image, const int &color) override;
    platform::LRESULT window_procedure(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam) override;

    // --- the frame loop ---
    // One frame, presented on the window's surface when present_frame is set.
    void paint(bool present_frame);
    // One window frame; false when it was refused.
    bool render_frame();
    // One frame into an active off-screen store: the selected pane (or, for -3, the layout's panes)
    // on the bitmap's size, read back into the store's bitmap.
    bool render_offscreen_frame(int pane, const size2i &size, render_bitmap_data_store &store, offscreen_result *out,
                                const systime *view_time, const systime *frame_time);
    // The window's 2-D projection for a bitmap of width x height.
    void offscreen_projection(int width, int height);
    // A changed layer style: stale tiles go and every pane loads its levels again.
    void poll_layer_changes();
    // The clear colour, depth and stencil and the smoothing hints for a w x h target.
    void clear_setup(int width, int height);
    // True when the timer is one of the view's.
    bool on_timer(intptr_t id);
    // The animation mask: the first bit set starts the 1 ms timer, the last one cleared kills it.
    void set_mask_bits(uint32_t bits);
    void clear_mask_bits(uint32_t bits);
    void put_mask_bits(uint32_t bits, bool on) { on ? set_mask_bits(bits) : clear_mask_bits(bits); }
    // The sky's rotation, sun and moon for the view time, the clouds' switch and the water maps.
    void update_environment(detail::pane_frame &frame);
    // Orthographic projection over a w x h window with y upwards.
    void window_projection(int width, int height);
    // Light 0 of the overlays and borders, enabled.
    void overlay_light();
    // Panels, overlay shapes, marks, bars and the fade; true while one of them animates.
    bool draw_screen_overlay(detail::draw_context &context);
    void draw_logo(detail::draw_context &context, int width, int height);
    void draw_center_mark(detail::draw_context &context);
    void draw_loading_bar(detail::draw_context &context);
    void draw_drag_arrow(detail::draw_context &context);
    // Guide panels 0 and 1 take the minimum and wrap widths of the client width.
    void resize_guide_panels();
    // The view's own handling of F1 to F3.
    bool handle_function_key(int key);
    // True while the overlay draw handler runs, for what it calls back into.
    static bool drawing_overlay_handler() noexcept;

    // --- input dispatch ---
    platform::LRESULT dispatch_input(unsigned message, platform::WPARAM wparam, platform::LPARAM lparam,
                                     bool &handled);
    platform::LRESULT dispatch_to_pane(int pane, unsigned message, platform::WPARAM wparam, platform::LPARAM lparam,
                                       bool hit_only, bool &handled);
    bool show_context_menu(int pane, const point2i &screen_point);

    // vector_dataset_changed_handler
    void objects_created(const std::vector<intrusive_ptr<vector_data>> &tiles, const vobj_id &id) override;

    // --- members, in order ---
    detail::gl_device dc;
    detail::gl_context gl;
    // Deletes a rendering context that is still there once every later member (the resources
    // with their GL objects among them) is gone.
    struct context_keeper
    {
        glview_impl *view;
        ~context_keeper();
    } context_guard{this};
    handler_manager &handlers;
    view3d_colors colors;
    systime frame_time;
    systime view_time_value;
    void *time_owner = nullptr;
    uint64_t follows_clock = 1;
    systime drawn_view_time;
    uint32_t animation_mask = 0;
    bool ready = false;
    bool was_loading = false;
    uint64_t loading_peak = 0;
    uint64_t loading_done = 0;
    int32_t active_pane = 0;
    int32_t capture_pane = -1;
    int32_t layout = 0;
    platform::RECT client_rect{0, 0, 0, 0};
    detail::layer_table layer_sink;
    detail::view_resources resources;
    tile_loader tiles;
    detail::shape_list<glshape_impl> shape_lists[16];
    view_pane panes[5];
    uint32_t overlay_masks[2] = {0, 0};
    detail::attribution attributions[2][32];
    detail::screen_fade fade;
    intrusive_ptr<night_sky> sky;
    intrusive_ptr<cloud_effect> clouds;
    intrusive_ptr<transport_effect> transport;
    intrusive_ptr<glweather_effect_impl> weather_effect;
    intrusive_ptr<water_effect> water;
    bool water_active = false;
    int64_t counter_frequency = 0;
    double fps_samples[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double fps_sum = 0;
    int32_t fps_count = 0;
    int32_t fps_index = 0;
    // How long the last frame took to paint, swap included, in milliseconds (0 before the first).
    int64_t last_frame_ms = 0;
    bool input_redraw = false;
    bool suspended = false;
    intrusive_ptr<gleffect_parameter_impl> effect_parameter;
    int32_t target_kind = 0;
    glpanel_set panels;
    std::vector<glpanel_value *> location_values;
    uint32_t location_changes = 0;
    uint32_t location_seen = 0;
    bool live = true;
    bool present = true;
    int32_t repeat_command = -1;
    detail::shape_list<glshape2d_impl> overlay_list;
    view3d_overlay_handler *overlay_handler = nullptr;
    view3d_context_menu_handler *context_menu_handler = nullptr;
    view3d_listener *listener_first = nullptr;
    size_t listener_count = 0;
    ex_lock::object listener_lock;
    std::vector<glpanel_value *> panel_values[2];
    landmark_list landmarks[2];
    uint32_t last_frame_tick;
    uint32_t loading_backoff = 0;
    view3d_zscale_changed_handler *zscale_handler = nullptr;
    image_buffer logo;
    int32_t logo_texture = -1;
    int32_t logo_color = 0;
    // The animated shapes that run now; the shape animation timer runs while it is above 0.
    uint32_t animated_shapes = 0;

private:
    // Holders handed out by the slots that return a reference.
    intrusive_ptr<transport_mgr> m_transport_manager;
    intrusive_ptr<weather> m_weather;
    intrusive_ptr<gleffect_parameter> m_effect_parameter;
};
} // namespace ORVA
