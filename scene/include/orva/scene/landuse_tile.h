// The land-use overlay of a terrain tile: the land-use cells over the tile as coloured quads, lifted
// slightly above the terrain and drawn alpha-blended. The builder runs on the tile loader's
// land-use worker and never calls OpenGL; drawing runs on the view's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geodata/landuse_data.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/render_state.h>
#include <orva/scene/terrain_surface.h>
#include <orva/systime.h>

#include <cstdint>

namespace ORVA
{
struct landuse_palette;
class vector_tile;
class view_pane;
class mesh_sheet_data;

namespace detail
{
class draw_context;
struct view_resources;
} // namespace detail

class landuse_tile : public reference_counter_impl<landuse_tile>
{
public:
    landuse_tile() noexcept;
    landuse_tile(const landuse_tile &) = delete;
    landuse_tile &operator=(const landuse_tile &) = delete;

    // One triangle strip per land-use row over the elevation surface's DEM tile (nothing without a
    // surface or data); sets the built flag. Reads the resources' colour tables only.
    bool build(detail::view_resources &resources);

    // The colour (low byte red, then green, blue, alpha) of a class byte under a code scheme:
    // 1000 the 25-entry table, 100 the translate table then the 17-entry table, else the 17-entry
    // table; a class beyond its table takes entry 0.
    static uint32_t class_color(const landuse_palette &palette, int32_t scheme, unsigned char k) noexcept;
    // The lift above the terrain for a tile of that longitude span: 300000 / pi metres per radian.
    static double lift_of(double west, double east) noexcept;

    systime last_use{int64_t(0)};
    bool built = false;
    uint64_t reserved = 0;
    intrusive_ptr<landuse_data> landuse;
    intrusive_ptr<surface_elevation> ground;
    intrusive_ptr<detail::primitive_buffer2<detail::vertex_c4ubf>::inner> buffer;
    detail::material_state material{detail::uncounted};
    detail::render_state state{detail::uncounted};
};

namespace detail
{
// The draw entries of the draped overlays of a terrain tile.
struct draped_shape_tiles
{
    // Draws the tile's buffer with the tile's own material and render state, attached for the
    // draw only. The second argument is unused (callers pass null).
    static void draw_with_state(landuse_tile &tile, const void *unused, draw_context &context);
    // Colours the vector tile's buildings by the mean of the pane's sheet values at their points,
    // when the view's sheet colouring (options bit 0x2000) is on and the tile is extruded;
    // recomputed only when the pane's binding revision changed (defined with the vector tile).
    static void update_tile(vector_tile &tile, const view_pane &pane, const view_resources &resources,
                            mesh_sheet_data *sheet);
};
} // namespace detail
} // namespace ORVA
