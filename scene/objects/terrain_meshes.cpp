// Terrain colour meshes and arrow meshes: their setters and the geometry each builds per terrain
// tile (terrain-following colour surfaces, cell polygons, grid lines, outlines and arrows).
#include "objects/terrain_meshes_impl.h"

#include "shapes/strip_builder.h"
#include "objects/preset_states.h"
#include "shapes/draping_passes.h"
#include "shapes/polyline_impl.h"
#include "shapes/shape_base.h"
#include "line_stipple.h"

#include <orva/geometry/lines.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace ORVA
{
using namespace detail;

// --- shared arithmetic ---

bool cell_box::cell_at(const latlon &p, uint32_t &index) const noexcept
{
    // Rows count southward from the north edge and columns eastward from the west edge, as
    // fractions of the box scaled to cell units. With north 10, height 4 and 4 rows, latitude 8.5
    // gives 1.5, hence row 1.
    const double row = (north - p.latitude) / height * rows;
    const double column = (p.longitude - west) / width * columns;
    // The test is written as a negated conjunction so that NaN, for instance from a box of zero
    // height, fails it too. The ranges are half open: a point on the south or east edge belongs to
    // no cell.
    if (!(row >= 0 && row < rows && column >= 0 && column < columns))
        return false;
    // Cells are stored row by row from the north-west corner. The casts truncate, which equals
    // floor here because negative values were refused above; index is left untouched when the
    // function returns false.
    index = columns * uint32_t(row) + uint32_t(column);
    return true;
}

namespace
{
// Turns a cell coordinate into a bound within 0 to count. The limits are tested before the cast
// because converting an out-of-range double to uint32_t is undefined; NaN ends up as 0.
uint32_t clamp_count(double v, uint32_t count) noexcept
{
    if (!(v > 0))
        return 0;
    return v >= count ? count : uint32_t(v);
}
} // namespace

// The half-open block of cells a tile overlaps: the first bounds round down, the end bounds round
// up. With north 10, height 10 and 10 rows, a tile from 7.5 down to 4.2 gives floor(2.5) = 2 and
// ceil(5.8) = 6, so rows 2 to 5. A tile entirely beside the box has both bounds clamped to the
// same end, which leaves no cells.
cell_box::window cell_box::window_of(const latlon_range &t) const noexcept
{
    return {clamp_count(std::floor((north - t.north) / height * rows), rows),
            clamp_count(std::ceil((north - t.south) / height * rows), rows),
            clamp_count(std::floor((t.west - west) / width * columns), columns),
            clamp_count(std::ceil((t.east - west) / width * columns), columns)};
}

cell_box detail::cell_box_of(const latlon_range &b, uint32_t rows, uint32_t columns) noexcept
{
    return {b.north, b.west, b.height(), b.width(), rows, columns};
}

// Chooses how finely a tile is divided from the size of its elevation grid: the fewer columns the
// grid has, the more steps are put between its posts. An elevation grid below 4 by 4 gets the
// default grid, which callers recognise by nlat being 0.
terrain_tile_grid detail::tile_grid_of(uint16_t rows, uint16_t columns, const latlon_range &range) noexcept
{
    terrain_tile_grid g;
    if (rows < 4 || columns < 4)
        return g;
    // Integer division makes the factor fall in steps: 4 below 20 columns, 3 from 20, 2 from 40
    // and 1 from 60 on. A grid of 35 columns gives 3, so nlon = 3 x 32 = 96. The lower limit of 1
    // keeps the factor from reaching zero at 80 columns and beyond.
    const uint32_t s = std::max(1, 4 - columns / 20);
    g.nlat = s * (rows - 3u);
    g.nlon = s * (columns - 3u);
    g.dlat = range.height() / g.nlat;
    g.dlon = range.width() / g.nlon;
    g.range = range;
    return g;
}

// Brings both longitudes into the interval above -pi up to and including pi; latitudes pass
// through unchanged. West and east are wrapped independently, so their order can change when the
// range reaches over the 180 degree meridian.
latlon_range detail::normalised_range(latlon_range r) noexcept
{
    const auto wrap = [](double a) {
        constexpr double pi = std::numbers::pi, two_pi = 2 * std::numbers::pi;
        if (a > -pi && a <= pi)
            return a;
        // fmod keeps the sign of its argument, so the remainder lies between -2 pi and 2 pi and a
        // single correction is enough. For example 3.5 stays 3.5, exceeds pi and becomes about
        // -2.783.
        double m = std::fmod(a, two_pi);
        if (m <= -pi)
            m += two_pi;
        else if (m > pi)
            m -= two_pi;
        return m;
    };
    r.west = wrap(r.west);
    r.east = wrap(r.east);
    return r;
}

namespace
{
using color_buffer = primitive_buffer_family<vertex_c4ubf>::inner;
using position_buffer = primitive_buffer_family<vertex_f>::inner;

// A buffer that keeps the cells its group callback reads.
template <class Table> class table_buffer : public position_buffer
{
public:
    // Shared ownership keeps the cells alive for as long as a tile holds the buffer, even after
    // the mesh has moved on to another table. Edits made in place to the same table are seen by
    // the group callback at the next draw.
    std::shared_ptr<const Table> table;
};

// The precondition of the builders below: they dereference the surface, the resources and the
// entry list without testing them again, so this has to be checked first.
bool usable(const tile_overlay_context &c) noexcept
{
    return c.entries != nullptr && c.context != nullptr && c.context->resources != nullptr && c.surface &&
           has_tile(c.surface.get());
}

// The origin is subtracted in double precision and only the small difference is narrowed to float.
// Narrowing the full coordinates first would lose the low digits and make the surface jitter.
void put_vertex(vertex_f &v, const point_3<double> &g, const point_3<double> &o) noexcept
{
    v.position[0] = float(g.x - o.x);
    v.position[1] = float(g.y - o.y);
    v.position[2] = float(g.z - o.z);
}
void put_vertex(vertex_c4ubf &v, const point_3<double> &g, const point_3<double> &o,
                const color_4<unsigned char> &c) noexcept
{
    v.position[0] = float(g.x - o.x);
    v.position[1] = float(g.y - o.y);
    v.position[2] = float(g.z - o.z);
    v.color[0] = c.r;
    v.color[1] = c.g;
    v.color[2] = c.b;
    v.color[3] = c.a;
}

// Reserves room for two vertices per column and band. The product is formed in size_t and the byte
// count is refused above 32 bits before anything is allocated. The index figure suits strips; the
// editable mesh adds six indices a quad and so outgrows it.
void reserve_grid(base_primitive_buffer_impl &b, const terrain_tile_grid &g, size_t record)
{
    const size_t vertices = size_t(g.nlon + 1) * g.nlat * 2;
    if (vertices * record > 0xFFFFFFFFu)
        no_memory();
    b.vertex_store.reserve(vertices * record);
    b.index_store.reserve(size_t(g.nlon + 3) * g.nlat * 2 * 4);
}

// One strip group a band: for each k the northern and the southern vertex, coloured by colour(i, k).
template <class Colour>
bool colored_bands(color_buffer &b, const terrain_tile_grid &g, const surface_elevation &s, double offset,
                   const point_3<double> &o, Colour colour)
{
    // Neighbouring bands do not share vertices: the line between two bands is stored once as a
    // northern edge and once as a southern one. This lets each band carry its own colours, which
    // flat shading needs.
    reserve_grid(b, g, sizeof(vertex_c4ubf));
    bool visible = false;
    for (uint32_t i = 0; i < g.nlat; ++i)
    {
        // Read before the vertices are added, because the strip's indices start at this number.
        const uint32_t first = b.vertex_count();
        vertex_c4ubf *v = add_vertices_checked(b, 2 * (g.nlon + 1));
        for (uint32_t k = 0; k <= g.nlon; ++k)
        {
            const color_4<unsigned char> c = colour(i, k);
            // Records whether at least one vertex is not fully transparent, so that the caller can
            // drop a buffer that would show nothing.
            visible = visible || c.a != 0;
            const latlon n = g.at(i + 1, k), so = g.at(i, k);
            // Northern vertex at 2k, southern at 2k + 1. The quad between columns k and k + 1
            // consists of the triangles (2k, 2k+1, 2k+2) and (2k+1, 2k+2, 2k+3). Under flat
            // shading the last vertex gives the colour, and both last vertices lie in column k +
            // 1. The colour callbacks depend on this order.
            put_vertex(v[2 * k], sphere_point(n, drape_height(s, n, 0) + offset), o, c);
            put_vertex(v[2 * k + 1], sphere_point(so, drape_height(s, so, 0) + offset), o, c);
        }
        group_builder grp = b.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(grp, first, 2 * (g.nlon + 1));
    }
    return visible;
}

void color_of_bytes(material_state &m, const color_4<uint8_t> &c) noexcept
{
    // The mask bit marks the colour as set in this material; bits set earlier by the caller are
    // kept.
    m.mask |= kMaterialColor;
    m.color[0] = float(c.r / 255.0);
    m.color[1] = float(c.g / 255.0);
    m.color[2] = float(c.b / 255.0);
    m.color[3] = float(c.a / 255.0);
}
} // namespace

// --- gls_mesh ---

void gls_mesh_impl::empty() noexcept
{
    // Resetting plane_width matters beyond tidiness: color_at chooses between the projected and
    // the geographic layout by it, so a value left from earlier data would select the wrong one.
    colours.clear();
    extent = {0, 0};
    plane_width = plane_height = 0;
    bounds = {0, 0, 0, 0};
}

// The colour of the cell under a position, or fully transparent black outside the mesh. There are
// two layouts: cells of equal size on a projected plane when plane_width is set, otherwise cells
// of equal latitude and longitude steps.
color_4<unsigned char> gls_mesh_impl::color_at(const latlon &p) const noexcept
{
    uint32_t index = 0;
    bool inside = false;
    if (plane_width > 0)
    {
        point_2<double> xy{0, 0};
        plane.bl2xy(p, xy);
        // plane_origin is the projected north-west corner, so rows grow as y falls. With a width
        // of 100 and 4 columns, a point 30 east of the corner gives 1.2, hence column 1.
        const double row = (plane_origin.y - xy.y) / plane_height * colours.rows;
        const double column = (xy.x - plane_origin.x) / plane_width * colours.columns;
        inside = row >= 0 && row < colours.rows && column >= 0 && column < colours.columns;
        if (inside)
            index = colours.columns * uint32_t(row) + uint32_t(column);
    }
    else
    {
        const cell_box box{origin.latitude, origin.longitude, extent.latitude, extent.longitude, colours.rows,
                           colours.columns};
        inside = box.cell_at(p, index);
    }
    return inside ? colours.cells[index] : color_4<unsigned char>{0, 0, 0, 0};
}

void gls_mesh_impl::build_tile_overlay(tile_overlay_context &c)
{
    if (colours.empty() || !usable(c))
        return;
    // One of the two layouts must have a positive size; the set_data overloads fill exactly one
    // and leave the other at zero.
    if (!(extent.latitude > 0 && extent.longitude > 0) && !(plane_width > 0 && plane_height > 0))
        return;
    const surface_elevation &s = *c.surface;
    const dem_header &h = s.dem->cheader();
    const terrain_tile_grid g = tile_grid_of(h.height, h.width, c.range);
    if (g.nlat == 0)
        return;
    // The lift above the terrain grows with the width of the tile, so wider tiles float higher: a
    // width of 0.01 gives about 57.3 + 0.5 = 57.8.
    const double lift = float(c.range.width() * 5729.5779513082325 + 0.5);
    intrusive_ptr<color_buffer> b(new color_buffer);
    b->origin = c.centre;
    view_resources &r = *c.context->resources;
    b->material = &presets::default_material(r);
    b->state = smooth_shading ? &presets::smooth_surface(r) : &presets::flat_surface(r);
    bool visible = false;
    if (smooth_shading)
    {
        // Smooth shading uses one vertex per grid node, shared by the quads around it, so colours
        // blend across them. Flat shading cannot share this way and goes through colored_bands
        // instead.
        const size_t n = size_t(g.nlat + 1) * (g.nlon + 1);
        if (n * sizeof(vertex_c4ubf) > 0xFFFFFFFFu)
            no_memory();
        vertex_c4ubf *v = add_vertices_checked(*b, uint32_t(n));
        for (uint32_t i = 0; i <= g.nlat; ++i)
            for (uint32_t k = 0; k <= g.nlon; ++k)
            {
                const latlon p = g.at(i, k);
                const color_4<unsigned char> col = color_at(p);
                visible = visible || col.a != 0;
                put_vertex(v[i * (g.nlon + 1) + k], sphere_point(p, drape_height(s, p, 0) + lift), c.centre, col);
            }
        // With nothing visible no strips are made, and the buffer is released on return because it
        // is not added to the entries.
        if (visible)
            for (uint32_t i = 0; i < g.nlat; ++i)
            {
                group_builder grp = b->begin_group(mode_triangle_strip, 0);
                for (uint32_t k = 0; k <= g.nlon; ++k)
                {
                    // Northern node first, then the southern one, the same order as in
                    // colored_bands, so both shadings wind their triangles alike. With nlon = 4, i
                    // = 1 and k = 2 the pair is 2 x 5 + 2 = 12 and 1 x 5 + 2 = 7.
                    const uint32_t pair[2] = {(i + 1) * (g.nlon + 1) + k, i * (g.nlon + 1) + k};
                    append_indices(grp, pair, 2);
                }
            }
    }
    else
        // Both vertices of column k take the cell under the southern one: with the flat shade model a
        // quad shows the cell under its south-east corner.
        visible = colored_bands(*b, g, s, lift, c.centre,
                                [&](uint32_t i, uint32_t k) { return color_at(g.at(i, k)); });
    if (visible)
        c.entries->push_back({2, b});
}

// --- gls_color_mesh ---

namespace
{
// The editable mesh's groups: keyed by cell index, drawn in the cell's colour.
bool cell_color_hook(group_hook_record &record)
{
    // The builders store the buffer's own address in callback_value, so the type in this cast must
    // match the type they create. The plain pointer is usable because the hook belongs to that
    // same buffer.
    const auto *b = reinterpret_cast<const table_buffer<gls_color_mesh_impl::table> *>(record.callback_value);
    draw_context *dc = record.context;
    if (b == nullptr || !b->table || dc == nullptr || dc->resources == nullptr)
        return false;
    const gls_color_mesh_impl::table &t = *b->table;
    // The value 0xFFFFFFFF tags quads that lie outside the mesh. The comparison with the current
    // table size also covers a table that was emptied or shrunk after the buffer was built; the
    // product is taken in 64 bits so it cannot wrap.
    if (record.tag == 0xFFFFFFFFu || record.tag >= uint64_t(t.rows) * t.columns)
        return false;
    const color_4<unsigned char> &c = t.cells[record.tag];
    if (c.a == 0)
        return false;
    // Material and state come from scratch objects in the view's resources, filled anew for each
    // group, so nothing has to be allocated per cell. The hook therefore sets blending explicitly
    // in both directions.
    material_state &m = presets::scratch_material(*dc->resources);
    color_of_bytes(m, c);
    render_state &s = presets::scratch_state(*dc->resources);
    if (c.a == 255)
    {
        // The enable and disable masks are kept exclusive: setting a bit in one clears it in the
        // other. Opaque cells switch blending off, partly transparent ones switch it on.
        s.disable_bits |= kCapBlend;
        s.enable_bits &= ~kCapBlend;
    }
    else
    {
        s.enable_bits |= kCapBlend;
        s.disable_bits &= ~kCapBlend;
        s.mask |= kStateBlendFunc;
        s.blend_src = 4;
        s.blend_dst = 5;
    }
    s.disable_bits |= kCapPolygonStipple;
    s.enable_bits &= ~kCapPolygonStipple;
    presets::set_depth_writes(s, false);
    record.material = &m;
    record.state = &s;
    // The scratch objects can hold new contents under an unchanged identity, so the note of what
    // was applied last is reset; otherwise this group could be drawn with the colour of the one
    // before.
    dc->applied_material = 0;
    dc->applied_state = 0;
    return true;
}

// The lines of one style over the window, laid on the terrain: a buffer of positions with its own
// state and material.
void add_lines(tile_overlay_context &c, const shape_line_record &style,
               const std::vector<std::vector<latlon>> &lines, double lift)
{
    // Style 5 means that no line is drawn; the grid, the outline and the arrows test for the same
    // value.
    if (style.style == 5 || lines.empty())
        return;
    intrusive_ptr<position_buffer> b(new position_buffer);
    b->origin = c.centre;
    draped_strip_builder builder;
    builder.buffer = b.get();
    builder.origin = c.centre;
    builder.surface = c.surface;
    builder.lift = lift;
    const latlon_range *range = &c.range;
    // Each line is cut to the tile, so a line crossing several tiles is drawn piece by piece, each
    // tile laying its own part on its own surface.
    for (const auto &line : lines)
        clip_line_to_range(range, line.data(), unsigned(line.size()), 0, builder);
    // Clipping may leave nothing of the lines, and an empty buffer is not worth an entry.
    if (b->vertex_store.empty() && b->index_store.empty())
        return;
    intrusive_ptr<render_state> state;
    make_unlit_state(state, style.colour.a == 255);
    state->mask |= kStateLineWidth | kStateLineStipple;
    state->line_width = line_pixels(style.width, c.pixel_scale);
    // The dash pattern is stretched with the line width so that dashes keep their proportions. The
    // factor is limited to 1 to 256, the range line stippling accepts, and then truncated: 2.7
    // gives 2 and 0.5 gives 1.
    state->line_stipple_factor = int16_t(std::clamp(state->line_width, 1.0f, 256.0f));
    state->line_stipple_pattern = stipple_of_line_type(style.style);
    state->enable_bits |= kCapLineStipple;
    state->disable_bits &= ~kCapLineStipple;
    intrusive_ptr<material_state> material(new material_state);
    color_of_bytes(*material, style.colour);
    b->state = state;
    b->material = material;
    c.entries->push_back({2, b});
}
} // namespace

// Lays grid lines and outline over the cells in the tile's window. Both take the full lift, while
// the cell polygons use 0.9 of it, which keeps the lines above the surfaces they border.
void gls_color_mesh_impl::build_lines(tile_overlay_context &c, const cell_box &box, bool grid_lines)
{
    const cell_box::window w = box.window_of(c.range);
    if (w.empty())
        return;
    const double lift = floating_ratio * c.float_scale;
    const double ch = box.cell_height(), cw = box.cell_width();
    if (grid_lines && grid_line.style != 5)
    {
        std::vector<std::vector<latlon>> lines;
        // The border cells come first, because the mesh edge belongs to the outline and not to the
        // grid. Cells of column 0 contribute only their north edge and cells of row 0 only their
        // west edge; row 0 and column 0 themselves are skipped by the lower limit of 1.
        if (w.first_column == 0)
            for (uint32_t j = std::max(w.first_row, 1u); j < w.end_row; ++j)
                lines.push_back({{box.north - j * ch, box.west}, {box.north - j * ch, box.west + cw}});
        if (w.first_row == 0)
            for (uint32_t i = std::max(w.first_column, 1u); i < w.end_column; ++i)
                lines.push_back({{box.north - ch, box.west + i * cw}, {box.north, box.west + i * cw}});
        // The remaining cells contribute their west and north edges as one polyline, so no inner
        // edge is drawn twice, which would show with a translucent colour. A 2 by 2 mesh has four
        // inner edges: one from each of the two loops above and two from this one.
        for (uint32_t k = std::max(w.first_row, 1u); k < w.end_row; ++k)
            for (uint32_t l = std::max(w.first_column, 1u); l < w.end_column; ++l)
            {
                const double n = box.north - k * ch, west = box.west + l * cw;
                lines.push_back({{n - ch, west}, {n, west}, {n, west + cw}});
            }
        add_lines(c, grid_line, lines, lift);
    }
    // Only a window touching the border of the mesh can contain a part of the outline.
    if (outline.style != 5 &&
        (w.first_column < 1 || w.end_column >= box.columns || w.first_row < 1 || w.end_row >= box.rows))
    {
        std::vector<std::vector<latlon>> lines;
        // Computed from the cell size in the same way as the grid lines, so that the outline meets
        // their ends.
        const double south = box.north - box.rows * ch, east = box.west + box.columns * cw;
        // Each side is added only when its border row or column is in the window, and only along
        // the cells in it. This keeps the work per tile small for large meshes.
        if (w.first_row == 0)
            for (uint32_t l = w.first_column; l < w.end_column; ++l)
                lines.push_back({{box.north, box.west + l * cw}, {box.north, box.west + (l + 1) * cw}});
        if (w.end_row == box.rows)
            for (uint32_t l = w.first_column; l < w.end_column; ++l)
                lines.push_back({{south, box.west + l * cw}, {south, box.west + (l + 1) * cw}});
        if (w.first_column == 0)
            for (uint32_t k = w.first_row; k < w.end_row; ++k)
                lines.push_back({{box.north - k * ch, box.west}, {box.north - (k + 1) * ch, box.west}});
        if (w.end_column == box.columns)
            for (uint32_t k = w.first_row; k < w.end_row; ++k)
                lines.push_back({{box.north - k * ch, east}, {box.north - (k + 1) * ch, east}});
        add_lines(c, outline, lines, lift);
    }
}

// Draws the exact cell shapes: each cell is split into two triangles, clipped to the tile,
// triangulated again where needed and draped on the terrain. Cell borders stay sharp whatever the
// terrain grid is, at the price of more geometry than build_terrain_grid.
void gls_color_mesh_impl::build_cell_polygons(tile_overlay_context &c, const cell_box &box)
{
    const cell_box::window w = box.window_of(c.range);
    const double lift = floating_ratio * c.float_scale * 0.9;
    const surface_elevation &s = *c.surface;
    const table &t = *colours;
    view_resources &r = *c.context->resources;
    const double ch = box.cell_height(), cw = box.cell_width();
    intrusive_ptr<color_buffer> colored;
    intrusive_ptr<table_buffer<table>> plain;
    // An editable mesh stores positions only and looks the colour up at draw time through the
    // hook, so a colour can change without new geometry. Otherwise the colour is written into the
    // vertices and the whole tile becomes a single group.
    if (editable)
    {
        plain = new table_buffer<table>;
        plain->table = colours;
        plain->hook = &cell_color_hook;
        plain->callback_value = reinterpret_cast<uint64_t>(plain.get());
        plain->origin = c.centre;
    }
    else
    {
        colored = new color_buffer;
        colored->origin = c.centre;
        colored->material = &presets::default_material(r);
        colored->state = &presets::flat_surface(r);
    }
    std::vector<latlon> clipped;
    std::vector<triplet<uint64_t>> pieces;
    std::vector<triplet<size_t>> triangles;
    for (uint32_t row = w.first_row; row < w.end_row; ++row)
        for (uint32_t column = w.first_column; column < w.end_column; ++column)
        {
            const uint32_t index = row * t.columns + column;
            const color_4<unsigned char> &colour = t.cells[index];
            // A transparent cell can be left out only when colours are fixed in the geometry. In
            // an editable mesh it may be given a colour later, so its triangles have to exist
            // already.
            if (!editable && colour.a == 0)
                continue;
            const double n = box.north - row * ch, so = n - ch, west = box.west + column * cw, east = west + cw;
            const latlon nw{n, west}, sw{so, west}, ne{n, east}, se{so, east};
            // The cell is cut along the diagonal from south-west to north-east. Both halves run
            // counter-clockwise with north up, and the clipped rings go on to draping in that
            // sense.
            const latlon halves[2][3] = {{nw, sw, ne}, {sw, se, ne}};
            // Remembers where this cell's vertices begin; the group made after both halves covers
            // everything added since.
            const uint32_t first = plain ? plain->vertex_count() : 0;
            for (const auto &half : halves)
            {
                latlon_line_t ring;
                ring.assign(std::begin(half), std::end(half));
                clipped.clear();
                // Clipping a triangle against the tile rectangle can remove it, leave three
                // corners or create up to seven. Three are used directly, more are triangulated,
                // and fewer leave the piece list empty so the half is skipped.
                ring.trim_polygon(c.range, clipped);
                pieces.clear();
                if (clipped.size() == 3)
                    pieces.push_back({0, 1, 2});
                else if (clipped.size() > 3)
                {
                    latlon_line_t piece;
                    piece.assign(clipped.begin(), clipped.end());
                    triangles.clear();
                    // If the clipped ring cannot be triangulated, only this half of the cell is
                    // left out and the loop goes on with the next.
                    if (!piece.triangulation(sign_negative, triangles) || triangles.empty())
                        continue;
                    for (const auto &tri : triangles)
                        pieces.push_back({tri.first, tri.second, tri.third});
                }
                if (pieces.empty())
                    continue;
                if (plain)
                {
                    drape_target target{*plain, c.centre.x, c.centre.y, c.centre.z, drape_of(s), lift};
                    drape_triangles(target, clipped.data(), clipped.size(), pieces);
                }
                else
                {
                    colored_drape_target target{{*colored, c.centre.x, c.centre.y, c.centre.z, drape_of(s), lift},
                                                colour};
                    drape_line_segments(target, clipped.data(), clipped.size(), pieces);
                }
            }
            // One group per cell, tagged with the cell index that cell_color_hook uses to find the
            // colour. Cells whose halves were both clipped away add no vertices and get no group.
            if (plain && plain->vertex_count() > first)
            {
                group_builder g = plain->begin_group(mode_triangles, index);
                append_sequential_indices(g, first, plain->vertex_count() - first);
            }
        }
    if (colored && colored->vertex_count() != 0)
    {
        group_builder g = colored->begin_group(mode_triangles, 0);
        append_sequential_indices(g, 0, colored->vertex_count());
        c.entries->push_back({2, colored});
    }
    if (plain && (!plain->vertex_store.empty() || !plain->index_store.empty()))
        c.entries->push_back({2, plain});
}

// Colours the tile's regular terrain grid, so cell borders follow the nearest grid lines instead
// of their exact position. This is the cheaper path, taken for coarse tiles and for meshes that do
// not ask for exact cells.
void gls_color_mesh_impl::build_terrain_grid(tile_overlay_context &c, const cell_box &box, bool lines)
{
    const surface_elevation &s = *c.surface;
    const dem_header &h = s.dem->cheader();
    const terrain_tile_grid g = tile_grid_of(h.height, h.width, c.range);
    const double lift = floating_ratio * c.float_scale;
    const table &t = *colours;
    view_resources &r = *c.context->resources;
    // An elevation grid that is too small gives no surface, but the lines at the end are still
    // built.
    if (g.nlat != 0)
    {
        if (!editable)
        {
            intrusive_ptr<color_buffer> b(new color_buffer);
            b->origin = c.centre;
            b->material = &presets::default_material(r);
            b->state = &presets::flat_surface(r);
            // Column k takes the cell under (S + i dlat, W + (k - 1) dlon): each quad shows the cell
            // under its south-west corner.
            const bool visible = colored_bands(*b, g, s, lift, c.centre, [&](uint32_t i, uint32_t k) {
                uint32_t index = 0;
                // The step back by dlon offsets the flat shading rule, under which a quad takes
                // the colour of its eastern column. Column 0 looks up a point west of the tile,
                // but no triangle ends in that column, so its colour is not shown.
                const latlon p{g.range.south + i * g.dlat, g.range.west + k * g.dlon - g.dlon};
                return box.cell_at(p, index) ? t.cells[index] : color_4<unsigned char>{0, 0, 0, 0};
            });
            if (visible)
                c.entries->push_back({2, b});
        }
        else
        {
            intrusive_ptr<table_buffer<table>> b(new table_buffer<table>);
            b->table = colours;
            b->hook = &cell_color_hook;
            b->callback_value = reinterpret_cast<uint64_t>(b.get());
            b->origin = c.centre;
            reserve_grid(*b, g, sizeof(vertex_f));
            // Pairs of cell index and first vertex, collected for the whole tile before any index
            // is written, because the quads of one cell are spread over several bands.
            std::vector<std::pair<uint32_t, uint32_t>> quads;
            quads.reserve(size_t(g.nlat) * g.nlon);
            for (uint32_t i = 0; i < g.nlat; ++i)
            {
                const uint32_t first = b->vertex_count();
                vertex_f *v = add_vertices_checked(*b, 2 * (g.nlon + 1));
                for (uint32_t k = 0; k <= g.nlon; ++k)
                {
                    const latlon n = g.at(i + 1, k), so = g.at(i, k);
                    put_vertex(v[2 * k], sphere_point(n, drape_height(s, n, lift)), c.centre);
                    put_vertex(v[2 * k + 1], sphere_point(so, drape_height(s, so, lift)), c.centre);
                    // There is one more column of vertices than of quads; the last column only
                    // closes the quad before it.
                    if (k < g.nlon)
                    {
                        // Marks a quad whose south-west corner is outside the mesh. The hook
                        // refuses this tag, and being the largest value it is sorted behind the
                        // real cells.
                        uint32_t index = 0xFFFFFFFFu;
                        if (!box.cell_at(so, index))
                            index = 0xFFFFFFFFu;
                        quads.push_back({index, first + 2 * k});
                    }
                }
            }
            // Sorting brings the quads of a cell together, so each cell needs one group and one
            // hook call instead of one per quad. The stable sort keeps them from south to north
            // and west to east within the cell.
            std::stable_sort(quads.begin(), quads.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (size_t q = 0; q < quads.size();)
            {
                const uint32_t cell = quads[q].first;
                group_builder grp = b->begin_group(mode_triangles, cell);
                for (; q < quads.size() && quads[q].first == cell; ++q)
                {
                    const uint32_t u = quads[q].second;
                    // Vertex u is the north-west corner, u + 1 south-west, u + 2 north-east and u
                    // + 3 south-east. The two triangles share the diagonal from south-west to
                    // north-east and run counter-clockwise, like the halves in
                    // build_cell_polygons.
                    const uint32_t six[6] = {u, u + 1, u + 2, u + 1, u + 3, u + 2};
                    append_indices(grp, six, 6);
                }
            }
            // Added without a test for visibility, since a cell that is transparent now can be
            // coloured later without a rebuild.
            c.entries->push_back({2, b});
        }
    }
    build_lines(c, box, lines);
}

// Chooses the representation per tile. Exact polygons need both the exact_cells flag and a tile
// level above 8; other tiles use the terrain grid. Grid lines appear only above level 8 on either
// path, while the outline is built at all levels.
void gls_color_mesh_impl::build_tile_overlay(tile_overlay_context &c)
{
    if (colours->empty() || !(bounds.height() > 0 && bounds.width() > 0) || !usable(c))
        return;
    const cell_box box = cell_box_of(bounds, colours->rows, colours->columns);
    const bool fine = tile_level(*c.surface) > 8;
    if (exact_cells && fine)
    {
        build_cell_polygons(c, box);
        build_lines(c, box, true);
    }
    else
        build_terrain_grid(c, box, fine);
}

// --- gls_arrow_mesh ---

namespace
{
// Supplies the line style of an arrow when its group is drawn. The tag is the cell index given to
// the clipping calls, and the style is read from the table at that moment, so groups already built
// follow a style edited in place.
bool arrow_style_hook(group_hook_record &record)
{
    const auto *b = reinterpret_cast<const table_buffer<gls_arrow_mesh_impl::table> *>(record.callback_value);
    draw_context *dc = record.context;
    if (b == nullptr || !b->table || dc == nullptr || dc->resources == nullptr || record.tag >= b->table->cells.size())
        return false;
    make_line_state(*dc->resources, b->table->cells[record.tag].style, record.material, record.state, false, false);
    dc->applied_material = 0;
    dc->applied_state = 0;
    return true;
}
} // namespace

void gls_arrow_mesh_impl::build_tile_overlay(tile_overlay_context &c)
{
    const table &t = *arrows;
    if (t.empty() || bounds.empty() || !usable(c))
        return;
    const cell_box box = cell_box_of(bounds, t.rows, t.columns);
    const cell_box::window w = box.window_of(c.range);
    if (w.empty())
        return;
    const double ch = box.cell_height(), cw = box.cell_width();
    // Arrows are scaled by the shorter cell side so that they keep their shape in cells that are
    // not square.
    const double B = std::min(ch, cw);
    intrusive_ptr<table_buffer<table>> b(new table_buffer<table>);
    b->table = arrows;
    b->hook = &arrow_style_hook;
    b->callback_value = reinterpret_cast<uint64_t>(b.get());
    b->origin = c.centre;
    draped_strip_builder builder;
    builder.buffer = b.get();
    builder.origin = c.centre;
    builder.surface = c.surface;
    builder.lift = floating_ratio * c.float_scale;
    const latlon_range *range = &c.range;
    for (uint32_t row = w.first_row; row < w.end_row; ++row)
        for (uint32_t column = w.first_column; column < w.end_column; ++column)
        {
            const uint64_t index = uint64_t(row) * t.columns + column;
            const gls_arrow_mesh_data &a = t.cells[index];
            // Cells without a drawable arrow: zero length, a fully transparent colour, the style
            // for no line, or no direction.
            if (a.length == 0 || a.style.colour.a == 0 || a.style.style == 5 || (a.east == 0 && a.north == 0))
                continue;
            const latlon centre{box.north - (row + 0.5) * ch, box.west + (column + 0.5) * cw};
            // The direction is used as given and is not normalised: a vector of length 2 doubles
            // both the shaft and the head.
            const double e = a.east, n = a.north;
            // A length of 1 with a unit direction reaches half the shorter cell side, so the arrow
            // ends at the cell border. The sign is dropped here and only decides which end carries
            // the head.
            const double R = std::abs(double(a.length)) * B / 2;
            // Half the width and the length of the head, fixed by the cell and not by the arrow's
            // length. For B = 2 they are 0.15 and 0.3.
            const double S = B / 2 * 0.15, H = B / 2 * 0.3;
            const latlon tip{centre.latitude + n * R, centre.longitude + e * R};
            const latlon shaft[2] = {centre, tip};
            // The cell index accompanies each segment so that arrow_style_hook can find the style
            // of the arrow it belongs to.
            clip_segment_to_range(range, shaft, index, builder);
            if (a.length > 0)
            {
                // Positive length: the head sits at the tip and its barbs run back by H. With B =
                // 2, length 1 and direction due east, the tip is 1 east of the centre and the
                // barbs end 0.7 east, 0.15 to the north and to the south.
                const double r = R - H;
                const latlon left[2] = {tip, {centre.latitude + e * S + n * r, centre.longitude + e * r - n * S}};
                const latlon right[2] = {tip, {centre.latitude - e * S + n * r, centre.longitude + e * r + n * S}};
                clip_segment_to_range(range, left, index, builder);
                clip_segment_to_range(range, right, index, builder);
            }
            else
            {
                // Negative length: the shaft lies on the same side, but the head sits at the
                // centre, so the arrow points towards it. With B = 2 and direction east, the barbs
                // start 0.3 east of the centre and 0.15 to either side.
                const latlon left[2] = {{centre.latitude + e * S + n * H, centre.longitude + e * H - n * S}, centre};
                const latlon right[2] = {{centre.latitude - e * S + n * H, centre.longitude + e * H + n * S}, centre};
                clip_segment_to_range(range, left, index, builder);
                clip_segment_to_range(range, right, index, builder);
            }
        }
    if (!b->vertex_store.empty() || !b->index_store.empty())
        c.entries->push_back({2, b});
}

// --- the handles ---

namespace
{
// Comparisons with NaN are false, so a range with undefined limits is refused like an empty one.
bool positive_range(const latlon_range &r) noexcept { return r.height() > 0 && r.width() > 0; }
} // namespace

bool gls_mesh::create() { return create_shape<gls_mesh_impl>(m_impl); }

bool gls_mesh::set_data(const intrusive_ptr<view3d> &view, const array_2<const color_4<unsigned char>> &colours,
                        const latlon &origin, double width, double height)
{
    gls_mesh_impl *m = impl_of<gls_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // The old data go first, so every failure below leaves an empty mesh and not a mixture of old
    // and new values.
    m->empty();
    if (colours.rows <= 0 || colours.columns <= 0 || !(width > 0) || !(height > 0))
    {
        m->changed();
        return false;
    }
    try
    {
        m->colours.assign(colours);
    }
    catch (const std::exception &)
    {
        m->empty();
        return false;
    }
    m->origin = origin;
    m->plane_width = width;
    m->plane_height = height;
    // The projection is set up at the north-west corner, and the same projection later serves
    // color_at. plane_origin has to be computed after it because cell coordinates are measured
    // from that point.
    m->plane.Init(origin, false);
    m->plane.bl2xy(origin, m->plane_origin);
    const point_2<double> x0 = m->plane_origin;
    // A rectangle on the plane is generally not one in latitude and longitude, so the bounds start
    // at the origin and are widened to take in the other three corners. South is towards smaller
    // y.
    latlon_range b{origin, origin};
    for (const point_2<double> &corner : {point_2<double>{x0.x + width, x0.y}, point_2<double>{x0.x, x0.y - height},
                                          point_2<double>{x0.x + width, x0.y - height}})
    {
        latlon p{0, 0};
        m->plane.xy2bl(corner, p);
        b |= p;
    }
    m->bounds = b;
    m->set_view(view);
    return true;
}

// The geographic layout: the origin is again the north-west corner and the extent is in latitude
// and longitude. plane_width stays at the zero set by empty(), which makes color_at use the
// extent.
bool gls_mesh::set_data(const intrusive_ptr<view3d> &view, const array_2<const color_4<unsigned char>> &colours,
                        const latlon &origin, const latlon &extent)
{
    gls_mesh_impl *m = impl_of<gls_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    m->empty();
    if (colours.rows <= 0 || colours.columns <= 0 || !(extent.latitude > 0) || !(extent.longitude > 0))
    {
        m->changed();
        return false;
    }
    try
    {
        m->colours.assign(colours);
    }
    catch (const std::exception &)
    {
        m->empty();
        return false;
    }
    m->origin = origin;
    m->extent = extent;
    m->bounds = {origin.latitude - extent.latitude, origin.longitude, origin.latitude,
                 origin.longitude + extent.longitude};
    m->set_view(view);
    return true;
}

bool gls_mesh::set_smooth_shading(bool smooth)
{
    gls_mesh_impl *m = impl_of<gls_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // The two shadings arrange their vertices differently, so the geometry has to be made again;
    // the change is announced even if the value is the same as before.
    m->smooth_shading = smooth;
    m->changed();
    return true;
}

bool gls_mesh::clear()
{
    gls_mesh_impl *m = impl_of<gls_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    m->empty();
    m->changed();
    return true;
}

bool gls_color_mesh::create() { return create_shape<gls_color_mesh_impl>(m_impl); }

namespace
{
// Empties the table in place and does not replace it, so buffers of an editable mesh that share it
// stop finding cells too; the size test in cell_color_hook covers that case.
void clear_color_mesh(gls_color_mesh_impl &m)
{
    m.colours->clear();
    m.bounds = {0, 0, 0, 0};
}
} // namespace

bool gls_color_mesh::set_data(const intrusive_ptr<view3d> &view,
                              const array_2<const color_4<unsigned char>> &colours, const latlon_range &given,
                              bool exact)
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // Normalised before it is compared or stored, so the same area given with longitudes a full
    // turn apart is recognised as the stored one, up to rounding.
    const latlon_range range = normalised_range(given);
    if (colours.rows <= 0 || colours.columns <= 0 || !positive_range(range))
    {
        clear_color_mesh(*m);
        m->changed();
        return false;
    }
    try
    {
        const auto &t = *m->colours;
        // The shortcut holds only while the existing triangles still fit: the mesh is editable, so
        // colours are read at draw time, and size, range and view are unchanged. If one of these
        // differs, the mesh goes through set_view below.
        if (m->editable && t.rows == uint32_t(colours.rows) && t.columns == uint32_t(colours.columns) &&
            range == m->bounds && view.get() == m->view.get())
        {
            // The geometry stays: the buffers read the new colours when they are drawn.
            m->colours->assign(colours);
            if (exact)
                m->exact_cells = true;
            if (m->view)
                m->view->redraw();
            return true;
        }
        m->colours->assign(colours);
    }
    catch (const std::exception &)
    {
        clear_color_mesh(*m);
        return false;
    }
    const double cell_height = range.height() / colours.rows, cell_width = range.width() / colours.columns;
    const double smaller = cell_width > cell_height ? cell_height : cell_width;
    // Small cells get exact polygons even if the caller did not ask for them. A range 0.01 wide
    // with 200 columns has cells of 0.00005, below the limit; with 100 columns they are 0.0001
    // and, if no lower, the caller's choice stands.
    m->exact_cells = exact || smaller < 7.849293563579278e-5;
    m->bounds = range;
    m->set_view(view);
    return true;
}

bool gls_color_mesh::clear()
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    clear_color_mesh(*m);
    m->changed();
    return true;
}

bool gls_color_mesh::get_range(latlon_range &range) const
{
    const gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    range = m->bounds;
    return true;
}

bool gls_color_mesh::get_dims(size2i &dims) const
{
    const gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // Columns come first, then rows, the reverse of the argument order in set_cell_color.
    dims = {int32_t(m->colours->columns), int32_t(m->colours->rows)};
    return true;
}

bool gls_color_mesh::set_grid_linestyle(const shape_line_style &style)
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // changed() is called only when assign_line_style reports true; the setter itself succeeds
    // either way.
    if (assign_line_style(style, m->grid_line))
        m->changed();
    return true;
}

bool gls_color_mesh::set_outline_linestyle(const shape_line_style &style)
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    if (assign_line_style(style, m->outline))
        m->changed();
    return true;
}

bool gls_color_mesh::set_cell_color(int row, int column, const color_4<unsigned char> &colour)
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    auto &t = *m->colours;
    // The conversion to unsigned turns a negative index into a very large one (-1 becomes
    // 4294967295), so one comparison checks both ends.
    if (unsigned(row) >= t.rows || unsigned(column) >= t.columns)
        return false;
    color_4<unsigned char> &cell = t.cells[size_t(unsigned(row)) * t.columns + unsigned(column)];
    // Setting the colour a cell already has succeeds without causing a redraw.
    if (cell.r == colour.r && cell.g == colour.g && cell.b == colour.b && cell.a == colour.a)
        return true;
    cell = colour;
    if (m->view)
    {
        // Without editing mode the colours are part of the vertices, so the view must be told that
        // the shape changed. An editable mesh reads the table while drawing and needs only the
        // redraw.
        if (!m->editable)
            m->view->shape_changed(m);
        m->view->redraw();
    }
    return true;
}

bool gls_color_mesh::get_cell_color(int row, int column, color_4<unsigned char> &colour) const
{
    const gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    const auto &t = *m->colours;
    if (unsigned(row) >= t.rows || unsigned(column) >= t.columns)
        return false;
    colour = t.cells[size_t(unsigned(row)) * t.columns + unsigned(column)];
    return true;
}

bool gls_color_mesh::set_editable(bool editable)
{
    gls_color_mesh_impl *m = impl_of<gls_color_mesh_impl>(*this);
    return m != nullptr && m->change(m->editable, editable);
}

bool gls_arrow_mesh::create() { return create_shape<gls_arrow_mesh_impl>(m_impl); }

bool gls_arrow_mesh::set_data(const intrusive_ptr<view3d> &view, const array_2<const gls_arrow_mesh_data> &arrows,
                              const latlon_range &given)
{
    gls_arrow_mesh_impl *m = impl_of<gls_arrow_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    const latlon_range range = normalised_range(given);
    // A new table: the buffers kept by the tiles keep reading the old one until they are rebuilt.
    m->arrows = std::make_shared<gls_arrow_mesh_impl::table>();
    // The bounds stay zero until the new arrows are stored, so on failure build_tile_overlay finds
    // nothing to draw.
    m->bounds = {0, 0, 0, 0};
    if (arrows.rows <= 0 || arrows.columns <= 0 || !positive_range(range))
    {
        m->changed();
        return false;
    }
    try
    {
        m->arrows->assign(arrows);
    }
    catch (const std::exception &)
    {
        m->arrows->clear();
        return false;
    }
    m->bounds = range;
    m->set_view(view);
    return true;
}

bool gls_arrow_mesh::clear()
{
    gls_arrow_mesh_impl *m = impl_of<gls_arrow_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    // Replaces the table, as set_data does, and leaves the old one to the buffers that still hold
    // it.
    m->arrows = std::make_shared<gls_arrow_mesh_impl::table>();
    m->bounds = {0, 0, 0, 0};
    m->changed();
    return true;
}

bool gls_arrow_mesh::set_cell_data(int row, int column, const gls_arrow_mesh_data &data)
{
    gls_arrow_mesh_impl *m = impl_of<gls_arrow_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    auto &t = *m->arrows;
    if (unsigned(row) >= t.rows || unsigned(column) >= t.columns)
        return false;
    gls_arrow_mesh_data &cell = t.cells[size_t(unsigned(row)) * t.columns + unsigned(column)];
    // Direction and length are part of the geometry, while the style is looked up when drawing;
    // the two kinds of change are therefore handled apart.
    if (!(cell.east == data.east) || !(cell.north == data.north) || !(cell.length == data.length))
    {
        cell = data;
        if (m->view)
        {
            const cell_box box = cell_box_of(m->bounds, t.rows, t.columns);
            const double ch = box.cell_height(), cw = box.cell_width();
            const double n = box.north - unsigned(row) * ch, w = box.west + unsigned(column) * cw;
            // Only the surroundings of the edited cell are invalidated, its range widened by a
            // tenth of a cell on each side. With north 10, a cell height of 1 and row 2, the cell
            // spans 8 down to 7 and the range 8.1 down to 6.9.
            m->view->invalidate_draped_range({n - ch - 0.1 * ch, w - 0.1 * cw, n + 0.1 * ch, w + cw + 0.1 * cw});
        }
    }
    else
    {
        const shape_line_style &s = cell.style;
        if (s.style == data.style.style && s.width == data.style.width && s.colour.r == data.style.colour.r &&
            s.colour.g == data.style.colour.g && s.colour.b == data.style.colour.b &&
            s.colour.a == data.style.colour.a)
            return true;
        // The tables are shared with the buffers, so arrow groups that exist already take the new
        // style from here at the next redraw.
        cell.style = data.style;
    }
    if (m->view)
        m->view->redraw();
    return true;
}

bool gls_arrow_mesh::get_range(latlon_range &range) const
{
    const gls_arrow_mesh_impl *m = impl_of<gls_arrow_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    range = m->bounds;
    return true;
}

bool gls_arrow_mesh::get_dims(size2i &dims) const
{
    const gls_arrow_mesh_impl *m = impl_of<gls_arrow_mesh_impl>(*this);
    if (m == nullptr)
        return false;
    dims = {int32_t(m->arrows->columns), int32_t(m->arrows->rows)};
    return true;
}
} // namespace ORVA
