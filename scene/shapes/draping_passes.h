// The per-tile passes through which the view builds and draws the map shapes on the terrain, and
// the records they hand the shapes: the tile overlay context, the kept entries of a tile and the
// terrain of a tile as the shapes drape on it.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/frame.h>
#include <orva/geometry/values.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/glshape.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/tile_loader.h>
#include <orva/scene/vector_tile.h>

#include "shapes/draping.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ORVA::detail
{
// The lift of draped geometry per radian of tile width: a tile's float scale is its longitude span
// times this, in metres.
inline constexpr double kFloatScalePerRadian = 9549.29658551372;
inline constexpr double kSphereRadius = 6370000.0;

// What the shapes read of a tile's elevation surface (its DEM tile: rows x columns samples with a
// margin of one sample on every side). A surface without an initialised DEM tile gives no tile.
inline bool has_tile(const surface_elevation *s) noexcept
{
    return s != nullptr && s->dem && s->dem->is_initialized();
}
inline latlon_range tile_range(const surface_elevation &s) noexcept
{
    const dem_header &h = s.dem->cheader();
    return {h.south, h.west, h.north, h.east};
}
inline uint32_t tile_level(const surface_elevation &s) noexcept { return s.dem->id().level(); }
// Surface modes 2 and 5 carry no heights.
inline bool has_heights(const surface_elevation &s) noexcept { return !s.flat(); }
// The height of the drawn terrain triangle under a position plus the offset; missing or NaN
// samples read as 0.
inline double surface_height(const surface_elevation &s, const latlon &p, double offset)
{
    return interpolate_dem_height(&s.dem, &p, offset);
}
// The height a draped vertex takes: the offset alone in modes 2 and 5.
inline double drape_height(const surface_elevation &s, const latlon &p, double offset)
{
    return s.flat() ? offset : surface_height(s, p, offset);
}
// What the triangle draping reads of it.
inline drape_surface drape_of(const surface_elevation &s) noexcept { return {*s.dem, s.mode}; }

// A kept primitive of a tile: drawn in phase 1 (opaque), 2 (translucent) or in every phase (0).
struct overlay_entry
{
    int32_t phase = 0;
    intrusive_ptr<primitive_impl> primitive;
};

// A tile's kept shape geometry of one render order, for the list revision it was built from.
struct tile_overlay_slot
{
    uint32_t revision = 0;
    std::vector<overlay_entry> entries;
    std::vector<intrusive_ptr<primitive_impl>> late_entries;

    void clear() noexcept
    {
        entries.clear();
        late_entries.clear();
    }
};

// What a pass hands a shape for one tile (or, at pane level, for one pane).
struct tile_overlay_context
{
    draw_context *context = nullptr;
    intrusive_ptr<surface_elevation> surface;
    latlon_range range{0, 0, 0, 0};
    point_3<double> centre{0, 0, 0};
    std::vector<overlay_entry> *entries = nullptr;
    std::vector<intrusive_ptr<primitive_impl>> *late_entries = nullptr;
    double float_scale = 0;
    int32_t pixel_scale = 1;
};

struct tile_sheet_record;

// The data sheet a pane lays over the terrain: values with colours at the grid points of each tile.
class sheet_source
{
public:
    virtual ~sheet_source();
    // The tile's record is about to be filled (the source may keep its data there).
    virtual void begin_tile(tile_sheet_record &) {}
    virtual bool empty() = 0;
    // Whether the pane draws the textured form.
    virtual bool textured(int pane) = 0;
    virtual bool meets(const latlon_range &tile) = 0;
    // Prepares the tile's data for columns x rows grid points; false: nothing to fill.
    virtual bool prepare(uint32_t columns, uint32_t rows) = 0;
    virtual void set_point(uint32_t column, uint32_t row, const latlon &position, double terrain_height) = 0;
    // Ends the filling with the pane's two option bytes; false: no geometry.
    virtual bool finalise(uint8_t option_a, uint8_t option_b) = 0;
    virtual double value(uint32_t column, uint32_t row, const latlon &position) = 0;
    // The colour of a grid point with its value: red, green, blue and alpha bytes from the low
    // byte up.
    virtual uint32_t color(uint32_t column, uint32_t row, double value) = 0;
};

// The data sheet of a mesh-sheet handler bound to a pane: the handler makes and fills one value
// sheet per tile (kept in the tile's record), whose values give the heights; a value above 0 takes
// the colour of its depth class, any other value (dry ground, NaN) is fully transparent.
class mesh_sheet_source final : public sheet_source
{
public:
    // depth_colors: the view's colours of depth classes 1 to 5.
    mesh_sheet_source(mesh_sheet_handler *handler, const uint32_t (&depth_colors)[5]) noexcept
        : m_handler(handler), m_colors(depth_colors)
    {
    }

    void begin_tile(tile_sheet_record &record) override;
    bool empty() override { return m_handler == nullptr || m_handler->is_empty(); }
    // The handler's flag for the pane (-1 for an index above 4).
    bool textured(int pane) override { return m_handler != nullptr && m_handler->pane_flag(pane > 4 ? -1 : pane); }
    bool meets(const latlon_range &tile) override { return m_handler->has_values(tile); }
    bool prepare(uint32_t columns, uint32_t rows) override;
    void set_point(uint32_t column, uint32_t row, const latlon &position, double terrain_height) override;
    bool finalise(uint8_t option_a, uint8_t option_b) override;
    double value(uint32_t column, uint32_t row, const latlon &position) override;
    uint32_t color(uint32_t column, uint32_t row, double value) override;

private:
    mesh_sheet_handler *m_handler;
    const uint32_t (&m_colors)[5];
    intrusive_ptr<mesh_sheet_data> *m_sheet = nullptr;
};

// What the sheet builders read of a pane.
struct sheet_pane
{
    int index = 0;
    // Bit 2: the pane shows its data sheet.
    uint32_t flags = 0;
    uint32_t sheet_revision = 1;
    sheet_source *source = nullptr;
    uint8_t options[2] = {0, 0};
    // The view's sheet state; none: the view's defaults.
    render_state *state = nullptr;
};

// A tile's data sheet for one pane: the revision it was built for and its buffers.
struct tile_sheet_record
{
    uint32_t revision = 0;
    static_primitive_buffer_vc4ubf colored;
    static_primitive_buffer_vc4ubf colored_second;
    static_primitive_buffer_vntc4ubf textured;
    static_primitive_buffer_vc4ubf fourth;
    // The buffer that is drawn.
    base_primitive_buffer_impl *drawn = &colored;
    // The value sheet a pane's mesh-sheet handler filled for the tile.
    intrusive_ptr<mesh_sheet_data> values;

    // Empties the buffers and stores the revision.
    void reset(uint32_t new_revision);
};

// A terrain tile as the passes see it: its terrain, its three kept slots (render orders 0 to 2) and
// one data sheet per pane.
struct draped_tile
{
    intrusive_ptr<surface_elevation> surface;
    tile_overlay_slot slots[3];
    // Made when a pane first builds its sheet on the tile.
    std::unique_ptr<tile_sheet_record> sheets[5];
};

// The grid of a tile's data sheet: k subdivisions of each of the elevation grid's cells.
struct sheet_grid
{
    uint32_t k;
    uint32_t rows_of_quads;
    uint32_t columns_of_quads;
};
sheet_grid sheet_grid_of(uint16_t rows, uint16_t columns) noexcept;
// Brings the tile's sheet for the pane up to date (coloured or textured vertices).
void build_sheet_colored(draped_tile &tile, const sheet_pane &pane);
void build_sheet_textured(draped_tile &tile, const sheet_pane &pane);
void draw_sheet_colored(draped_tile &tile, const sheet_pane &pane, draw_context &context);
void draw_sheet_textured(draped_tile &tile, const sheet_pane &pane, draw_context &context);
// The names the scene pass knows them by: with the pane's mesh-sheet flag set (the textured form)
// and clear (the coloured form), and the draw of the coloured form.
inline void update_mesh_sheet(draped_tile &tile, const sheet_pane &pane)
{
    build_sheet_textured(tile, pane);
}
inline void update_mesh_sheet_plain(draped_tile &tile, const sheet_pane &pane)
{
    build_sheet_colored(tile, pane);
}
inline void draw_mesh_sheet(draped_tile &tile, const sheet_pane &pane, draw_context &context)
{
    draw_sheet_colored(tile, pane, context);
}
// The drawing hook of the tile's record, which the scene pass calls after the water with the
// mesh-sheet flag set: the textured form is drawn over the water.
inline void call_mesh_sheet_hook(draped_tile &tile, const sheet_pane &pane, draw_context &context)
{
    draw_sheet_textured(tile, pane, context);
}
// The sheet fields of a view pane (index, flags, binding revision, its two flag bytes) with a
// source over its bound handler and the view's sheet state (none: the defaults).
sheet_pane sheet_pane_of(const view_pane &pane, sheet_source *source, render_state *state) noexcept;

// The per-tile callbacks of a pane's frame that draw the terrain's own overlays rather than shapes
// (no budget). The point symbols, then the names, of each vector tile of the tile (null entries
// skipped), with the tile's texture held for the call; the vector tiles' line and building buffers
// are the terrain pass's.
void draw_vector_overlays(terrain_tile &tile, const std::vector<intrusive_ptr<vector_tile>> &vector_tiles,
                          draw_context &context);
// The tile's road surface, when it has one: its display scale is the elevation surface's eye
// distance times the context's scale factor, and it draws under a temporary state of its own
// (lighting off, smooth shading).
void draw_road_surface(terrain_tile &tile, draw_context &context);
// The tile's land-use tile, when it has one, with its own material and state.
void draw_draped_entry(terrain_tile &tile, draw_context &context);

// Appends count vertex records to a buffer; a vertex store that would pass 0xFFFFFFFF bytes goes to
// no_memory (which throws), and the build stops there.
template <class Buffer> auto *add_vertices_checked(Buffer &buffer, uint32_t count)
{
    if (buffer.vertex_store.size() + size_t(count) * buffer.layout().record_size > 0xFFFFFFFFu)
        no_memory();
    return buffer.add_vertices(count);
}

// The earth-centred point of a position at a height above the sphere.
point_3<double> sphere_point(const latlon &p, double height);
// The earth-centred point of a position at its altitude.
inline point_3<double> earth_point(const latlonalt &p)
{
    return sphere_point(p, p.altitude);
}
// A vertex position: the point at the height, relative to the buffer's origin.
inline void put_position(float (&position)[3], const latlon &p, double height, const point_3<double> &origin)
{
    const point_3<double> g = sphere_point(p, height);
    position[0] = float(g.x - origin.x);
    position[1] = float(g.y - origin.y);
    position[2] = float(g.z - origin.z);
}

// Fills the context of a tile (the slot's lists, when given, receive what the shapes append).
void fill_tile_context(tile_overlay_context &c, const draped_tile &tile, draw_context &context,
                       tile_overlay_slot *slot);

// The per-tile passes over one shape list of the view. Each returns at once once the budget is spent.
// Rebuilds the tile's slot of that order from the list's cached shapes when the list changed.
void build_tile_overlays(draped_tile &tile, int pane, shape_list<glshape_impl> &list, int order,
                         draw_context &context, time_budget &budget);
// Lets the list's uncached shapes draw themselves for the tile.
void draw_tile_shapes(draped_tile &tile, int pane, shape_list<glshape_impl> &list, draw_context &context,
                      time_budget &budget);
// Draws the slot's entries of the draw context's phase (and of phase 0); every_phase draws all.
void draw_tile_entries(draped_tile &tile, int order, draw_context &context, time_budget &budget,
                       bool every_phase = false);
void draw_tile_late_entries(draped_tile &tile, int order, draw_context &context, time_budget &budget);

// The pane-level passes of the 3-D shapes: one context for the whole pane (no terrain, centre at the
// eye, float scale 0). The build keeps the cached list's entries in the pane's slot.
void build_pane_overlays(tile_overlay_slot &slot, int pane, shape_list<glshape_impl> &list,
                         const point_3<double> &eye, draw_context &context);
void draw_pane_shapes(int pane, shape_list<glshape_impl> &list, const point_3<double> &eye, draw_context &context);
void draw_pane_entries(tile_overlay_slot &slot, draw_context &context);

// The shape passes of one pane's frame in their order: build (lists 9, 12, 8, 10), the opaque pass
// (phase 1), the terrain's own overlays (hook step 3), the translucent pass (phase 2), the single pass
// (phase 0) and the data sheet (hook step 6). Empty lists are skipped.
struct shape_pass_frame
{
    shape_list<glshape_impl> *lists = nullptr; // the view's 16
    std::vector<draped_tile *> tiles;
    int pane = 0;
    tile_overlay_slot *pane_slot = nullptr; // the pane's kept entries of list 12
    point_3<double> eye{0, 0, 0};
    draw_context *context = nullptr;
    time_budget *budget = nullptr;
    // Called with 3 after the opaque pass and with 6 at the end.
    void (*hook)(void *data, int step) = nullptr;
    void *hook_data = nullptr;
};
void run_shape_passes(shape_pass_frame &frame);
} // namespace ORVA::detail
