// The drawing resources that every draw of one view shares: the standard materials and render
// states by number (configured once at initialisation), the default material and render state that
// supply every field a record leaves out, the fonts of texts, labels and panels, the marker bitmaps,
// the texture table, the colour tables, the elevation legend with its lock, the fog program, the
// model cache, the view options and the level distance table.
//
// GL objects belong to one rendering context, so every font and texture slot exists twice: set 0
// for the window's context, set 1 for an off-screen context; current_set selects one. Everything
// but the elevation legend is used on the window thread only.
#pragma once

#include <orva/geodata/legend_value.h>
#include <orva/geodata/shape_style.h>
#include <orva/pathname.h>
#include <orva/scene/glfont.h>
#include <orva/scene/glparts.h>
#include <orva/scene/glsl.h>
#include <orva/scene/marker_cache.h>
#include <orva/scene/render_state.h>
#include <orva/scene/texture.h>

#include <oneapi/tbb/spin_rw_mutex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
// The switches and values with which the user interface steers what a view shows.
struct view_options
{
    uint32_t flags = 0x04008000;
    uint16_t light_mode = 0;
    uint16_t compass_style = 0;
    uint16_t building_level_a = 12;
    uint16_t building_level_b = 13;
    uint16_t min_building_height = 15;
    uint8_t cloud_layer_1 = 1;
    uint8_t cloud_layer_2 = 1;
    uint16_t cloud_parameter = 500;
    uint8_t wall_color[3] = {23, 10, 0};
    uint32_t flags2 = 0;
    double cutaway_distance = 10000.0;
    double second_distance = 500.0;
    float wall_alpha_factor = 0.8f;
    uint8_t wall_alpha_enabled = 1;
    uint8_t center_mark_color[4] = {255, 0, 0, 64};
    double light_angle_1 = -0.78539816339744828;
    double light_angle_2 = 0.52359877559829882;
    uint16_t link_mode = 30;
    uint8_t drag_switches = 0;
};

// Where the landmarks come from.
struct landmark_file
{
    pathname model_folder;
    pathname landmark_path;
    uint8_t show_hidden = 0;
};

// A landmark model of the view's model cache, under its file name: created empty when a landmark
// of that name is first drawn, then loaded once (or marked failed) and kept as long as the view.
struct landmark_entry
{
    std::wstring name;
    glparts model;
};

// The land-use colours (low byte red, then green, blue, alpha): the 17-entry table, then the
// 25-entry one.
struct landuse_palette
{
    uint32_t table17[17];
    uint32_t table25[25];
};
} // namespace ORVA

namespace ORVA::detail
{
class layer_table;

// One font slot per set.
struct font_slot_pair
{
    intrusive_ptr<glfont_impl> sets[2];
};

// A row of the text font tables: the horizontal and the vertical face.
struct font_row
{
    font_slot_pair horizontal;
    font_slot_pair vertical;
};

// The metres per quadtree level a new view starts with.
const std::vector<int32_t> &default_level_distances();

struct view_resources
{
    static constexpr int kFontRows = 10;
    static constexpr int kMarkerSizes = 6;
    static constexpr int kStandardRecords = 54;

    explicit view_resources(layer_table *layers = nullptr);
    view_resources(const view_resources &) = delete;
    view_resources &operator=(const view_resources &) = delete;
    ~view_resources();

    // Configures the standard and default records and the depth-class colours, reads the screen's
    // resolution and builds font set 0 and marker set 0 at it. The window's context is current.
    void set_up();
    void set_colour_tables();
    // A negative dpi releases the set's objects.
    void build_fonts(int32_t dpi, unsigned set);
    void build_markers(int32_t dpi, unsigned set);
    // Releases font set 1, marker set 1, every texture of the current set and the textures of
    // every model part, in the current context; the window's sets stay.
    void release_gl_objects();
    // Records 0 to 4 for a pane drawn with this alpha: blending and no depth writes below 1.
    void apply_pane_alpha(double alpha);
    // Builds the fog program from the library's "fog.slv"; leaves none when anything fails.
    void create_fog_shader();
    // The same from gzip-compressed source bytes.
    void create_fog_shader(const void *gz_source, size_t size);

    // The standard records by number; null for a number of the other kind or outside 0 to 53.
    material_state *standard_material(int number) noexcept;
    render_state *standard_state(int number) noexcept;

    // --- standard records 0 to 53, in this order (their serial ids follow it) ---
    material_state terrain_material{uncounted}; // 0
    render_state state_1{uncounted};
    render_state state_2{uncounted};
    render_state state_3{uncounted};
    render_state state_4{uncounted};
    render_state panel_text_state{uncounted}; // 5
    render_state state_6{uncounted};
    render_state state_7{uncounted};
    render_state state_8{uncounted};
    render_state state_9{uncounted};
    material_state material_10{uncounted};
    material_state material_11{uncounted};
    material_state material_12{uncounted};
    material_state material_13{uncounted};
    material_state material_14{uncounted};
    render_state state_15{uncounted};
    render_state state_16{uncounted};
    render_state state_17{uncounted};
    render_state state_18{uncounted};
    render_state state_19{uncounted};
    render_state state_20{uncounted};
    render_state state_21{uncounted};
    render_state state_22{uncounted};
    render_state state_23{uncounted};
    render_state state_24{uncounted};
    render_state state_25{uncounted};
    material_state bowl_material{uncounted}; // 26
    render_state bowl_state{uncounted};      // 27
    material_state material_28{uncounted};
    material_state material_29{uncounted};
    material_state material_30{uncounted};
    render_state state_31{uncounted};
    render_state state_32{uncounted};
    render_state state_33{uncounted};
    render_state state_34{uncounted};
    render_state state_35{uncounted};
    render_state state_36{uncounted};
    render_state state_37{uncounted};
    render_state state_38{uncounted};
    render_state state_39{uncounted};
    render_state state_40{uncounted};
    // The panel fonts of styles 0 to 3; style 2 labels the latitude/longitude grid.
    font_slot_pair panel_fonts[4];
    // Grid lines at 0 degrees, and the other grid lines and labels (red, green, blue, alpha).
    uint8_t grid_color_zero[4] = {0, 0, 0, 0};
    uint8_t grid_color[4] = {0, 0, 0, 0};
    render_state overlay_text_state{uncounted}; // 41
    render_state state_42{uncounted};
    render_state state_43{uncounted};
    render_state state_44{uncounted};
    render_state state_45{uncounted};
    render_state state_46{uncounted};
    material_state material_47{uncounted};
    material_state material_48{uncounted};
    render_state state_49{uncounted};
    render_state state_50{uncounted};
    render_state state_51{uncounted};
    render_state state_52{uncounted};
    render_state state_53{uncounted};
    // Marker sizes 8, 10, 12, 16, 20 and 24 pixels at 96 dpi, one set for the window and one for an
    // off-screen bitmap, each at its own resolution.
    intrusive_ptr<marker_bitmap_cache> marker_sets[2][kMarkerSizes];
    // The marker cache of a size class in the current set.
    const intrusive_ptr<marker_bitmap_cache> &marker(int size_class) const noexcept
    {
        return marker_sets[current_set != 0 ? 1 : 0][size_class];
    }

    material_state default_material{uncounted};
    render_state default_state{uncounted};

    // Ten rows of the shape font types (rows 0 to 3 are also the panels' styles), and the
    // alternative load of the six non-bold rows.
    font_row fonts[kFontRows];
    font_row alt_fonts[kFontRows];

    uint64_t current_set = 0;
    int32_t screen_dpi = 96;
    int32_t current_dpi = 96;
    texture_cache textures{&current_set};
    view_options options;
    landmark_file landmarks;
    landuse_palette landuse_colors{};
    layer_table *layers;
    // Colours of the depth classes 1 to 5.
    uint32_t depth_class_colors[5] = {0, 0, 0, 0, 0};
    // Metres per quadtree level.
    std::vector<int32_t> level_distances;
    uint32_t elevation_no_class_color = 0x80FFFFFFu;
    // The window thread replaces the legend in exclusive mode; tile builders read it shared.
    CLegendValue elevation_legend;
    oneapi::tbb::spin_rw_mutex elevation_lock;
    std::unique_ptr<glsl_program_object> fog_program;
    uint32_t blink_tick = 0;
    int64_t blink_time = 0;
    // The landmark models by name.
    std::map<std::wstring, landmark_entry> models;
};

// Makes a new glyph font in slots.sets[set] and loads it at lfHeight = dpi x height / 96; a
// negative dpi only releases the slot. The load's result.
bool create_font(font_slot_pair &slots, int32_t dpi, unsigned set, const wchar_t *face, int32_t height,
                 uint8_t char_set, int32_t weight, bool load_flag);

// The shared line state (record 51) and material (47) for a line symbol; true.
bool make_line_state(view_resources &resources, const shape_line_style &line, material_state *&material,
                     render_state *&state, bool force_blend, bool smooth_lines);
// The fill of a symbol on the caller's records; an override of 1 or 2 forces depth writes on or off.
void make_fill_state(material_state &material, render_state &state, const shape_fill_style &fill, int override_depth,
                     material_state *&out_material, render_state *&out_state);
// The shared surface colour state (record 50) and material (47) for a fill symbol.
void make_surface_color_state(view_resources &resources, const shape_fill_style &fill, material_state *&material,
                              render_state *&state);
} // namespace ORVA::detail
