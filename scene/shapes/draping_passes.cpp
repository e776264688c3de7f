// The draped tile terrain and the per-tile shape passes.
#include "shapes/draping_passes.h"

#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>

#include <algorithm>
#include <cmath>

namespace ORVA::detail
{
// Builds and draws what lies on the terrain: map shapes per tile and per pane, data sheets, roads
// and vector overlays. For shapes, run_shape_passes first fills the cached slots from the shape
// lists, then draws those entries and the directly drawn shapes in a fixed order, steering them
// through the context's pass number. For sheets, build_sheet asks a sheet_source for values and
// colours and writes triangle strips into the tile's record, which the draw functions show later.
// Slots and sheet records hold the revision they were built for and are rebuilt when it differs.
point_3<double> sphere_point(const latlon &p, double height)
{
    vector_3<double> u;
    bl2g(p, u);
    const double r = kSphereRadius + height;
    return {u.x * r, u.y * r, u.z * r};
}

// --- passes ---

void fill_tile_context(tile_overlay_context &c, const draped_tile &tile, draw_context &context,
                       tile_overlay_slot *slot)
{
    // The surface is dereferenced here, so callers check has_tile first. The context points into
    // the tile and the slot and must not outlive them.
    const latlon_range r = tile_range(*tile.surface);
    c.context = &context;
    c.surface = tile.surface;
    c.range = r;
    c.centre = sphere_point(r.center(), 0);
    if (slot != nullptr)
    {
        c.entries = &slot->entries;
        c.late_entries = &slot->late_entries;
    }
    c.float_scale = r.width() * kFloatScalePerRadian;
    c.pixel_scale = 1;
}

namespace
{
bool meets_tile(const glshape_impl &s, int pane, const latlon_range &range, uint32_t level)
{
    // The pane is checked before the shift because shifting a 32-bit value by 32 or more is
    // undefined. Pane 3 tests the mask bit of value 8, and both ends of the level range count as
    // inside.
    return s.visible && pane >= 0 && pane < 32 && (uint32_t(s.pane_mask) >> pane & 1) != 0 &&
           s.bounds.intersects_close(range) && s.level_min <= level && level <= s.level_max;
}

// The shapes in drawing order: the list links new shapes at its front and draws from its back.
template <class F> void walk_list(shape_list<glshape_impl> &list, F &&f)
{
    ex_lock guard(list.lock);
    // The guard covers the whole walk, so f runs inside it. list_prev is read after f returns, so
    // f must not unlink or free the shape it was given.
    for (glshape_impl *s = list.last; s != nullptr; s = s->list_prev)
        f(*s);
}
} // namespace

void build_tile_overlays(draped_tile &tile, int pane, shape_list<glshape_impl> &list, int order,
                         draw_context &context, time_budget &budget)
{
    // Leaving here does not touch the slot's revision, so a tile passed over for lack of time is
    // tried again on the next call.
    if (budget.check() || !has_tile(tile.surface.get()) || order < 0 || order > 2)
        return;
    tile_overlay_slot &slot = tile.slots[order];
    // A slot remembers the revision of a single list, so each order has to serve one list; two
    // lists sharing an order would overwrite each other's entries.
    if (slot.revision == list.revision)
        return;
    const uint32_t level = tile_level(*tile.surface);
    tile_overlay_context c;
    fill_tile_context(c, tile, context, &slot);
    // The number is stored before the walk, so a revision that moves in the meantime no longer
    // matches and brings a rebuild on the next call.
    slot.revision = list.revision;
    slot.clear();
    walk_list(list, [&](glshape_impl &s) {
        // This test runs at a rebuild only. A shape whose visibility, panes or levels change keeps
        // its old entries, or lack of them, until the list's revision moves.
        if (meets_tile(s, pane, c.range, level))
            s.build_tile_overlay(c);
    });
}

void draw_tile_shapes(draped_tile &tile, int pane, shape_list<glshape_impl> &list, draw_context &context,
                      time_budget &budget)
{
    if (budget.check() || !has_tile(tile.surface.get()))
        return;
    const uint32_t level = tile_level(*tile.surface);
    // The context needs somewhere to put entries, but this slot goes away with the call, so
    // nothing from here is cached.
    tile_overlay_slot scratch;
    tile_overlay_context c;
    fill_tile_context(c, tile, context, &scratch);
    walk_list(list, [&](glshape_impl &s) {
        if (meets_tile(s, pane, c.range, level))
            s.draw(c);
    });
}

void draw_tile_entries(draped_tile &tile, int order, draw_context &context, time_budget &budget, bool every_phase)
{
    if (budget.check() || order < 0 || order > 2)
        return;
    for (overlay_entry &e : tile.slots[order].entries)
        if (e.primitive && (every_phase || e.phase == 0 || e.phase == context.pass))
            e.primitive->draw(context);
}

namespace
{
void fill_pane_context(tile_overlay_context &c, const point_3<double> &eye, draw_context &context,
                       tile_overlay_slot &slot)
{
    c.context = &context;
    // A pane has no tile: the surface is null, the range empty and the float scale 0, so a shape
    // built or drawn with this context must not rely on them. The eye takes the place of the
    // tile's centre.
    c.surface = nullptr;
    c.range = latlon_range{0, 0, 0, 0};
    c.centre = eye;
    c.entries = &slot.entries;
    c.late_entries = &slot.late_entries;
    c.float_scale = 0;
    c.pixel_scale = 1;
}

bool in_pane(const glshape_impl &s, int pane)
{
    return s.visible && pane >= 0 && pane < 32 && (uint32_t(s.pane_mask) >> pane & 1) != 0;
}
} // namespace

void build_pane_overlays(tile_overlay_slot &slot, int pane, shape_list<glshape_impl> &list,
                         const point_3<double> &eye, draw_context &context)
{
    // The eye matters only on a rebuild; while the revision stays the same the entries keep the
    // centre they were built with.
    if (slot.revision == list.revision)
        return;
    tile_overlay_context c;
    fill_pane_context(c, eye, context, slot);
    slot.revision = list.revision;
    slot.clear();
    walk_list(list, [&](glshape_impl &s) {
        if (in_pane(s, pane))
            s.build_tile_overlay(c);
    });
}

void draw_pane_shapes(int pane, shape_list<glshape_impl> &list, const point_3<double> &eye, draw_context &context)
{
    tile_overlay_slot scratch;
    tile_overlay_context c;
    fill_pane_context(c, eye, context, scratch);
    walk_list(list, [&](glshape_impl &s) {
        if (in_pane(s, pane))
            s.draw(c);
    });
}

void draw_pane_entries(tile_overlay_slot &slot, draw_context &context)
{
    for (overlay_entry &e : slot.entries)
        if (e.primitive && (e.phase == 0 || e.phase == context.pass))
            e.primitive->draw(context);
}

void run_shape_passes(shape_pass_frame &f)
{
    shape_list<glshape_impl> *lists = f.lists;
    draw_context &dc = *f.context;
    time_budget &budget = *f.budget;
    // Building and drawing both ask this, so once a list is empty its old slots are neither
    // refreshed nor drawn.
    auto has = [&](int list) { return lists[list].count != 0; };
    auto build = [&](int list, int order) {
        if (has(list))
            for (draped_tile *t : f.tiles)
                build_tile_overlays(*t, f.pane, lists[list], order, dc, budget);
    };
    auto shapes = [&](int list) {
        if (has(list))
            for (draped_tile *t : f.tiles)
                draw_tile_shapes(*t, f.pane, lists[list], dc, budget);
    };
    auto entries = [&](int list, int order, bool every_phase = false) {
        if (has(list))
            for (draped_tile *t : f.tiles)
                draw_tile_entries(*t, order, dc, budget, every_phase);
    };
    auto late = [&](int list, int order) {
        if (has(list))
            for (draped_tile *t : f.tiles)
                draw_tile_late_entries(*t, order, dc, budget);
    };
    auto pane_entries = [&] {
        if (has(12) && f.pane_slot != nullptr)
            draw_pane_entries(*f.pane_slot, dc);
    };
    auto pane_shapes = [&](int list) {
        if (has(list))
            draw_pane_shapes(f.pane, lists[list], f.eye, dc);
    };

    // The slots are filled before the first pass, because the passes below only replay them. List
    // 9 goes with order 1, list 8 with 0 and list 10 with 2, and the drawing calls must use the
    // same pairs.
    build(9, 1);
    if (has(12) && f.pane_slot != nullptr)
        build_pane_overlays(*f.pane_slot, f.pane, lists[12], f.eye, dc);
    build(8, 0);
    build(10, 2);

    dc.pass = 1;
    shapes(1);
    entries(9, 1);
    pane_entries();
    pane_shapes(4);
    entries(8, 0);
    shapes(0);

    if (f.hook != nullptr)
        f.hook(f.hook_data, 3);

    // The second pass repeats the sequence of the first, so phase 0 entries are drawn twice. Late
    // entries have no phase test of their own; calling them only from here on keeps them out of
    // pass 1.
    dc.pass = 2;
    shapes(1);
    entries(9, 1);
    late(9, 1);
    pane_entries();
    pane_shapes(4);
    entries(8, 0);
    shapes(0);
    late(8, 0);

    // Cached shapes of order 2 give entries of the translucent phase, which this pass would never
    // draw; so here every entry of list 10 is drawn whatever its phase.
    dc.pass = 0;
    pane_shapes(6);
    shapes(2);
    entries(10, 2, true);
    late(10, 2);

    if (f.hook != nullptr)
        f.hook(f.hook_data, 6);
}

// --- data sheet ---

sheet_source::~sheet_source() = default;

void mesh_sheet_source::begin_tile(tile_sheet_record &record)
{
    // The source writes straight into the tile's record, so the record must outlive its use. The
    // calls have to follow in order: begin_tile, prepare, set_point for the grid, finalise, then
    // value and color.
    m_sheet = &record.values;
}

bool mesh_sheet_source::prepare(uint32_t columns, uint32_t rows)
{
    return m_sheet != nullptr && m_handler->make_sheet(*m_sheet, columns, rows);
}

void mesh_sheet_source::set_point(uint32_t column, uint32_t row, const latlon &position, double terrain_height)
{
    m_handler->store_point(*m_sheet, column, row, &position, float(terrain_height));
}

bool mesh_sheet_source::finalise(uint8_t option_a, uint8_t option_b)
{
    // The sheet pointer is tested as well, because value dereferences it without a check.
    return m_handler->end_sheet(*m_sheet, option_a, option_b) && *m_sheet;
}

double mesh_sheet_source::value(uint32_t column, uint32_t row, const latlon &position)
{
    return (*m_sheet)->value(column, row, &position);
}

uint32_t mesh_sheet_source::color(uint32_t, uint32_t, double value)
{
    // Classes count from 1 and the table from 0. Zero, negative and NaN values fail the comparison
    // and get the word 0, whose four colour bytes are all 0.
    return value > 0 ? m_colors[depth_class(value) - 1] : 0u;
}

sheet_pane sheet_pane_of(const view_pane &pane, sheet_source *source, render_state *state) noexcept
{
    sheet_pane out;
    out.index = pane.index;
    out.flags = pane.flags;
    out.sheet_revision = pane.binding_revision;
    out.source = source;
    out.options[0] = pane.mirror_bytes[0];
    out.options[1] = pane.mirror_bytes[1];
    out.state = state;
    return out;
}

void tile_sheet_record::reset(uint32_t new_revision)
{
    // The casts give the list one element type, which the loop over four different buffer types
    // needs. The record's values are left as they are.
    for (base_primitive_buffer_impl *b : {static_cast<base_primitive_buffer_impl *>(&colored),
                                          static_cast<base_primitive_buffer_impl *>(&colored_second),
                                          static_cast<base_primitive_buffer_impl *>(&textured),
                                          static_cast<base_primitive_buffer_impl *>(&fourth)})
    {
        b->clear();
        b->vertex_store.clear();
        b->index_store.clear();
    }
    revision = new_revision;
}

sheet_grid sheet_grid_of(uint16_t rows, uint16_t columns) noexcept
{
    // Narrow grids are refined more: below 20 columns k is 4, from 60 on it is 1. With 20 rows and
    // 35 columns k is 3, giving 51 rows and 96 columns of quads. Raising small sizes to 3 first
    // makes the result 0 instead of wrapping round.
    const uint32_t k = columns / 20 > 3 ? 1 : 4 - columns / 20;
    return {k, k * uint32_t(std::max(rows, uint16_t(3)) - 3), k * uint32_t(std::max(columns, uint16_t(3)) - 3)};
}

namespace
{
constexpr double kTexturePeriod = 1.44e-4;

tile_sheet_record *sheet_of(draped_tile &tile, const sheet_pane &pane, bool make = false)
{
    if (pane.index < 0 || pane.index >= 5)
        return nullptr;
    std::unique_ptr<tile_sheet_record> &s = tile.sheets[pane.index];
    if (!s && make)
        s = std::make_unique<tile_sheet_record>();
    return s.get();
}

// The common steps of both builders; write_vertex(buffer-relative position, grid point, column,
// row) appends one vertex.
template <class Buffer, class Write>
void build_sheet(draped_tile &tile, const sheet_pane &pane, Buffer tile_sheet_record::*which, Write &&write_vertex)
{
    tile_sheet_record *record = sheet_of(tile, pane, (pane.flags & 4) != 0);
    if (record == nullptr)
        return;
    // With the flag off an existing record is emptied and its revision set to 0, so switching the
    // sheet on again under any other revision rebuilds it.
    if ((pane.flags & 4) == 0)
    {
        record->reset(0);
        return;
    }
    // Both builders share this one revision, so after one has filled the record the other does
    // nothing until the revision moves.
    if (record->revision == pane.sheet_revision)
        return;
    // The revision is stored before the checks that follow, so a sheet that fails one of them
    // stays empty and is not tried again until the revision changes.
    record->reset(pane.sheet_revision);
    record->drawn = &(record->*which);
    sheet_source *source = pane.source;
    if (!has_tile(tile.surface.get()) || source == nullptr || source->empty())
        return;
    source->begin_tile(*record);
    const surface_elevation &surface = *tile.surface;
    const latlon_range r = tile_range(surface);
    if (!source->meets(r))
        return;
    const dem_header &header = surface.dem->cheader();
    const sheet_grid g = sheet_grid_of(header.height, header.width);
    if (g.rows_of_quads == 0 || g.columns_of_quads == 0)
        return;
    const uint32_t n = g.columns_of_quads + 1, rows = g.rows_of_quads + 1;
    const double dlat = r.height() / g.rows_of_quads, dlon = r.width() / g.columns_of_quads;
    if (!source->prepare(n, rows))
        return;
    const auto grid_point = [&](uint32_t j, uint32_t i) { return latlon(r.south + i * dlat, r.west + j * dlon); };
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            const latlon p = grid_point(j, i);
            // The whole grid is handed over before finalise, and values are read only after it, so
            // a source may work each value out from its neighbours.
            source->set_point(j, i, p, surface_height(surface, p, 0));
        }
    if (!source->finalise(pane.options[0], pane.options[1]))
        return;

    Buffer &buffer = record->*which;
    const point_3<double> centre = sphere_point(r.center(), 0);
    buffer.origin = centre;
    buffer.state = pane.state;
    const double lift = r.width() * kFloatScalePerRadian;
    // Without heights the scale is 0 and the sheet lies level, raised by the lift alone, which
    // grows with the tile's width.
    const double scale = has_heights(surface) ? surface.scale : 0;
    const auto put = [&](uint32_t j, uint32_t i) {
        const latlon p = grid_point(j, i);
        const double value = source->value(j, i, p);
        const point_3<double> v = sphere_point(p, value * scale + lift);
        write_vertex(buffer, {v.x - centre.x, v.y - centre.y, v.z - centre.z}, p, source->color(j, i, value));
    };
    // Here neighbouring strips share their vertices through indices; the other branch gives each
    // strip its own. For 56 by 56 quads that is 57 * 57 = 3249 vertices against 56 * 114 = 6384.
    if (pane.options[0] != 0)
    {
        for (uint32_t i = 0; i < rows; ++i)
            for (uint32_t j = 0; j < n; ++j)
                put(j, i);
        std::vector<uint32_t> strip(2 * size_t(n));
        for (uint32_t i = 0; i < g.rows_of_quads; ++i)
        {
            for (uint32_t j = 0; j < n; ++j)
            {
                // With n = 57 the first strip runs 57, 0, 58, 1 and so on, the northern point
                // before the southern one as in the other branch, so both wind the same way. The
                // indices count from 0, which relies on the reset above having emptied the buffer.
                strip[2 * j] = (i + 1) * n + j;
                strip[2 * j + 1] = i * n + j;
            }
            group_builder b = buffer.begin_group(mode_triangle_strip, 0);
            append_indices(b, strip.data(), uint32_t(strip.size()));
        }
    }
    else
    {
        for (uint32_t i = 0; i < g.rows_of_quads; ++i)
        {
            const uint32_t first = buffer.vertex_count();
            for (uint32_t j = 0; j < n; ++j)
            {
                put(j, i + 1);
                put(j, i);
            }
            group_builder b = buffer.begin_group(mode_triangle_strip, 0);
            append_sequential_indices(b, first, 2 * n);
        }
    }
}

void put_color(uint8_t (&out)[4], uint32_t word)
{
    // The lowest byte comes first whatever the machine's byte order: 0x80FF0011 is stored as 11,
    // 00, FF, 80.
    out[0] = uint8_t(word);
    out[1] = uint8_t(word >> 8);
    out[2] = uint8_t(word >> 16);
    out[3] = uint8_t(word >> 24);
}
} // namespace

void build_sheet_colored(draped_tile &tile, const sheet_pane &pane)
{
    build_sheet(tile, pane, &tile_sheet_record::colored,
                [](static_primitive_buffer_vc4ubf &b, const point_3<double> &v, const latlon &, uint32_t colour) {
                    vertex_c4ubf *out = add_vertices_checked(b, 1);
                    out->position[0] = float(v.x);
                    out->position[1] = float(v.y);
                    out->position[2] = float(v.z);
                    put_color(out->color, colour);
                });
}

void build_sheet_textured(draped_tile &tile, const sheet_pane &pane)
{
    const latlon_range r = has_tile(tile.surface.get()) ? tile_range(*tile.surface) : latlon_range{0, 0, 0, 0};
    const point_3<double> centre = sphere_point(r.center(), 0);
    build_sheet(tile, pane, &tile_sheet_record::textured,
                [&](static_primitive_buffer_vntc4ubf &b, const point_3<double> &v, const latlon &p, uint32_t colour) {
                    vertex_ntc4ubf *out = add_vertices_checked(b, 1);
                    out->position[0] = float(v.x);
                    out->position[1] = float(v.y);
                    out->position[2] = float(v.z);
                    // Adding the centre back gives the earth-centred position, whose direction is
                    // the normal. It points straight up from the globe and does not follow the
                    // slope of the sheet.
                    const double x = v.x + centre.x, y = v.y + centre.y, z = v.z + centre.z;
                    const double l = std::sqrt(x * x + y * y + z * z);
                    out->normal[0] = float(x / l);
                    out->normal[1] = float(y / l);
                    out->normal[2] = float(z / l);
                    // Measured from the tile's south-west corner, which keeps the numbers small
                    // enough for float. The texture repeats every 1.44e-4 radians, so 0.00288
                    // radians make 20 repeats.
                    out->texcoord[0] = float((p.longitude - r.west) / kTexturePeriod);
                    out->texcoord[1] = float((p.latitude - r.south) / kTexturePeriod);
                    put_color(out->color, colour);
                });
}

void draw_sheet_colored(draped_tile &tile, const sheet_pane &pane, draw_context &context)
{
    if (tile_sheet_record *record = sheet_of(tile, pane); record != nullptr && record->colored.vertex_count() != 0)
        record->colored.draw(context);
}

void draw_sheet_textured(draped_tile &tile, const sheet_pane &pane, draw_context &context)
{
    if (tile_sheet_record *record = sheet_of(tile, pane); record != nullptr && record->textured.vertex_count() != 0)
        record->textured.draw(context);
}

void draw_tile_late_entries(draped_tile &tile, int order, draw_context &context, time_budget &budget)
{
    if (budget.check() || order < 0 || order > 2)
        return;
    for (auto &p : tile.slots[order].late_entries)
        if (p)
            p->draw(context);
}

// --- the terrain's own overlays ---

void draw_vector_overlays(terrain_tile &tile, const std::vector<intrusive_ptr<vector_tile>> &vector_tiles,
                          draw_context &context)
{
    // Held so that the texture outlives the call, though nothing here draws with it.
    const intrusive_ptr<texture_tile> texture = tile.texture;
    for (const intrusive_ptr<vector_tile> &v : vector_tiles)
    {
        if (!v)
            continue;
        for (const vector_symbol_record &r : v->symbols)
            v->draw_symbols(r, context);
        for (vector_name_record &r : v->names)
            v->draw_objects(r, context);
    }
}

void draw_road_surface(terrain_tile &tile, draw_context &context)
{
    surface_drm *roads = tile.roads.get();
    if (roads == nullptr || !roads->mesh)
        return;
    if (context.camera != nullptr)
    {
        // The tile's own elevation is preferred for the distance, with the road surface standing
        // in when there is none. Without a camera the last draw_scale stays in force.
        const double distance = tile.elevation ? tile.elevation->eye_distance(*context.camera)
                                               : roads->eye_distance(*context.camera);
        roads->draw_scale = distance * context.scale_factor;
    }
    render_state state(uncounted);
    state.disable_bits |= kCapLighting;
    state.mask |= kStateShadeModel;
    state.shade_model = 1; // GL_SMOOTH
    base_primitive_buffer_impl &mesh = *roads->mesh;
    // The mesh borrows a state that lives on the stack, while this pointer keeps its own state
    // alive. It must be put back after the draw, or the mesh would be left pointing at a dead
    // object.
    intrusive_ptr<render_state> own = mesh.state;
    mesh.state = &state;
    mesh.draw(context);
    mesh.state = own;
}

void draw_draped_entry(terrain_tile &tile, draw_context &context)
{
    if (tile.landuse)
        draped_shape_tiles::draw_with_state(*tile.landuse, nullptr, context);
}
} // namespace ORVA::detail
