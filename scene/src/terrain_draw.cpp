// The elevation surface's build, its colour source, and its drawing: the mesh with its texture and
// skirt, the underground cut-away with its side walls and depth gauge, and the tile debug overlay.
#include <orva/scene/terrain_surface.h>

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view_resources.h>
#include <orva/syslog.h>

#include "camera_math.h"
#include "glview_impl.h"
#include "terrain_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ORVA
{
namespace
{
using detail::terrain::kRadius;

constexpr uint32_t kOptionWireframe = 0x800;
constexpr uint32_t kOptionTileDebug = 0x1000000;
constexpr uint32_t kOptionDepthGauge = 0x10000000;

// The lowest byte is red and the highest alpha: 0x80FF0000 gives red 0, green 0, blue 255, alpha
// 128.
color_4<unsigned char> colour_of(uint32_t packed)
{
    return {static_cast<unsigned char>(packed & 0xFF), static_cast<unsigned char>((packed >> 8) & 0xFF),
            static_cast<unsigned char>((packed >> 16) & 0xFF), static_cast<unsigned char>(packed >> 24)};
}

using detail::diff;

void put(detail::vertex_c4ubf &v, const vector_3<double> &p, const color_4<unsigned char> &c)
{
    v.position[0] = static_cast<float>(p.x);
    v.position[1] = static_cast<float>(p.y);
    v.position[2] = static_cast<float>(p.z);
    v.color[0] = c.r;
    v.color[1] = c.g;
    v.color[2] = c.b;
    v.color[3] = c.a;
}

// The tile's centre at elevation 0. Walls and gauge store their vertices relative to it, because
// floats are too coarse for positions measured from the globe's centre.
point_3<double> centre_origin(const meshed_surface_impl &s)
{
    return detail::terrain::at((s.north + s.south) / 2, (s.east + s.west) / 2, 0);
}

// The distance from p to the segment a-b; a segment shorter than 1e-5 counts as its first end.
double segment_distance(const point_3<double> &p, const point_3<double> &a, const point_3<double> &b)
{
    const vector_3<double> ab = detail::diff(b, a);
    const double l2 = detail::dot(ab, ab);
    // The squared form of the 1e-5 limit; it also keeps the division below away from zero.
    if (l2 < 1e-10)
        return detail::length(detail::diff(p, a));
    // Clamping keeps the foot of the perpendicular on the segment, so beyond an end the distance
    // is to that end.
    const double t = std::clamp(detail::dot(detail::diff(p, a), ab) / l2, 0.0, 1.0);
    const point_3<double> q{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t};
    return detail::length(detail::diff(p, q));
}
} // namespace

// --- colour source ---

get_elevation_color::get_elevation_color(detail::view_resources &r, const intrusive_ptr<dem_data> &d, bool h)
    : resources(&r), lock(r.elevation_lock, false), dem(d.get()), heights(h)
{
}

// Sets the colour and returns the height to build with. Without heights the colour still follows
// the real elevation but the result is 0, which gives a flat coloured surface. A sample without
// data gets a fixed blue and height 0. Note that elevation() takes the column first.
double get_elevation_color::query(int32_t row, int32_t column, color_4<unsigned char> &colour)
{
    const double e = dem->elevation(column, row);
    if (e == dem_no_data)
    {
        colour = {92, 135, 242, 255};
        return 0;
    }
    colour = resources->elevation_legend.get_color(e, colour_of(resources->elevation_no_class_color));
    return heights ? e : 0;
}

// --- build ---

void surface_elevation::set_rectangle()
{
    const dem_header h = dem->cheader();
    // A flat surface takes the same rectangle, but its elevations from the header are not copied.
    if (flat())
    {
        set_range(h.east, h.west, h.north, h.south, 0);
        return;
    }
    east = h.east;
    west = h.west;
    north = h.north;
    south = h.south;
    outer_radius = static_cast<uint32_t>(h.outer_radius);
    inner_radius = static_cast<uint32_t>(h.inner_radius);
    max_elevation = h.max_elevation;
    min_elevation = h.min_elevation;
}

// Chooses the mesh builder by mode and reports whether the surface can be drawn. draw() and
// draw_colored() do nothing until built is true.
bool surface_elevation::build(detail::view_resources &resources)
{
    const dem_header h = dem->cheader();
    const int32_t rows = h.height, columns = h.width;
    // The skirt's bottom lies 100 below the lowest elevation or below 0, whichever is lower: a
    // minimum of 250 gives -100, a minimum of -400 gives -500.
    const double skirt = std::min<int32_t>(h.min_elevation, 0) - 100.0;
    detail::material_state *material = &resources.terrain_material;
    bool made = false;
    switch (mode)
    {
    case 1:
        made = build_mesh_lit(*this, material, &resources.state_2, rows, columns, skirt);
        break;
    case 3:
    // Both modes colour by elevation; only mode 3 also raises the mesh, while in mode 5 the colour
    // source returns height 0.
    case 5: {
        get_elevation_color colours(resources, dem_unscaled, mode == 3);
        made = build_mesh_coloured(*this, material, &resources.state_3, rows, columns, skirt, colours);
        break;
    }
    case 4: {
        get_elevation_color colours(resources, dem_unscaled, true);
        made = build_mesh_lit_coloured(*this, material, &resources.state_4, rows, columns, skirt, colours);
        break;
    }
    default:
        made = build_mesh_textured(*this, material, &resources.state_1, rows, columns, skirt);
        break;
    }
    // A failed mesh is logged and leaves built as it was, so the result is that of the earlier
    // state and not necessarily false.
    if (!made)
    {
        const datum_id &id = dem->id();
        detail::support_log()(syslog_warning, "elevation tile %d_%d_%d of %d x %d samples not meshed\n",
                              int(id.level()), int(id.x()), int(id.y()), rows, columns);
        return built;
    }
    // draw() hands this to the mesh as its texture environment; modes 1 and 4 are the ones made by
    // the lit builders.
    lit = (mode == 1 || mode == 4) ? 1 : 0;
    // Set only after the bounds exist, since draw() measures the tile by its corners.
    if (build_bounds())
        built = true;
    return built;
}

// --- eye distance ---

double surface_elevation::eye_distance(const detail::camera_state &camera) const
{
    const dem_header h = dem->cheader();
    // Above the rectangle the distance is the eye's height over the sphere. Elsewhere it is the
    // distance to the nearest edge. Terrain heights enter neither case.
    if (detail::eye_over_rectangle(camera.frame_pose.position, h.south, h.north, h.west, h.east))
        return camera.frame_pose.radius - kRadius;
    // The corners run round the rectangle, south-west, north-west, north-east, south-east, so
    // neighbours in the array form its edges and the modulo closes the last one.
    const point_3<double> c[4] = {detail::terrain::at(h.south, h.west, 0), detail::terrain::at(h.north, h.west, 0),
                                  detail::terrain::at(h.north, h.east, 0), detail::terrain::at(h.south, h.east, 0)};
    double best = DBL_MAX;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, segment_distance(camera.eye, c[i], c[(i + 1) % 4]));
    return best;
}

// --- drawing ---

void surface_elevation::draw(detail::draw_context &context, const intrusive_ptr<detail::gl_texture> &texture)
{
    if (!built || !mesh)
        return;
    // Decided afresh at each draw and read by draw_colored(), which must therefore come after this
    // call for the same view.
    cut_away = false;
    const view_options &options = context.resources->options;
    detail::camera_state *camera = context.camera;
    const float alpha = context.pane != nullptr ? context.pane->alpha : 1.0f;
    if (camera != nullptr && camera->cameras[camera->camera_kind] && camera->camera().is_underground(*camera))
    {
        const double distance = options.cutaway_distance;
        const latlon_range rectangle(south, west, north, east);
        // With the eye inside the tile's rectangle its height over the sphere is compared
        // directly; it is negative below the sphere, and then any cut-away distance of zero or
        // more passes.
        if (rectangle.contains(camera->frame_pose.position) && distance >= camera->frame_pose.radius - kRadius)
            cut_away = true;
        else
        {
            const point_3<double> centre = detail::terrain::mid(corners[0], corners[5]);
            const double b = detail::length(detail::diff(camera->eye, centre));
            // The longer of two corner distances serves as the tile's size, and half of it as its
            // reach from the centre. With the eye 1000 from the centre and a size of 600, the tile
            // is cut away when the distance exceeds 700.
            const double e = std::max(detail::length(detail::diff(corners[0], corners[1])),
                                      detail::length(detail::diff(corners[0], corners[2])));
            if (distance > b - e / 2)
                cut_away = true;
        }
        if (cut_away)
        {
            if ((options.flags & kOptionDepthGauge) != 0)
                draw_depth_gauge(context);
            // A cut-away tile skips its mesh and the debug overlay. Its walls are left to
            // draw_colored().
            drawn = false;
            return;
        }
        drawn = true;
        mesh->word_limit = static_cast<uint32_t>(surface_index_length);
    }
    else
    {
        drawn = true;
        // The limit is set on each path because the mesh keeps it between draws. Only an opaque,
        // non-wireframe view from above ground draws without a limit; the others stop after the
        // surface's own indices, as skirts would show through there.
        mesh->word_limit = (alpha == 1.0f && (options.flags & kOptionWireframe) == 0)
                               ? 0xFFFFFFFFu
                               : static_cast<uint32_t>(surface_index_length);
    }

    // The texture is lent to the mesh for this draw and taken back after it, so the mesh keeps no
    // texture of an earlier call.
    mesh->texture = texture;
    mesh->texture_environment = lit;
    mesh->draw(context);
    mesh->texture = nullptr;

    if ((options.flags & kOptionTileDebug) == 0 || (context.pane != nullptr && context.pane->index == 4))
        return;
    detail::view_resources &resources = *context.resources;
    const datum_id &id = dem->id();
    wchar_t text[128];
    const int length = detail::format_tile_label(id, text);
    const double clat = (north + south) / 2, clon = (east + west) / 2;
    // Placed at the tile's highest elevation so that the label doesn't sink into the terrain.
    const point_3<double> anchor = detail::terrain::at(clat, clon, max_elevation);
    detail::material_state label_material{detail::uncounted};
    label_material.mask = detail::kMaterialColor;
    label_material.color[0] = 192 / 255.0f;
    label_material.color[1] = 64 / 255.0f;
    label_material.color[2] = 0;
    label_material.color[3] = 1;

    bool show = camera != nullptr && !camera->frustum.outside(anchor, 0);
    if (show)
    {
        const vector_3<double> n = detail::terrain::direction(clat, clon);
        // Positive when the eye lies below the plane through the anchor at right angles to the
        // local vertical. An eye above the tile's top then sees the tile from beyond the horizon,
        // so the label is hidden. For an eye lower than the top the test is reversed. The outline
        // below is drawn in either case.
        const double facing = detail::dot(detail::diff(anchor, camera->eye), n);
        const double altitude = camera->frame_pose.radius - kRadius;
        if ((altitude >= max_elevation && facing >= 0) || (altitude < max_elevation && facing <= 0))
            show = false;
    }
    // The label's material is a local record without an id of its own, so the applied id is
    // cleared to make the context send it.
    context.applied_material = 0;
    if (show)
    {
        static_const_text_primitive label;
        label.chars = text;
        // Formatting may report a negative length; it is turned into an empty label rather than a
        // huge count.
        label.count = size_t(std::max(length, 0));
        label.anchor = anchor;
        label.font = resources.fonts[1].horizontal.sets[resources.current_set & 1];
        if (label.font)
            label.pixel_offset = label.font->calc_relative_offset(label.font->get_extent(text, label.count));
        label.material = &label_material;
        label.state = &resources.overlay_text_state;
        label.draw(context);
    }

    // Cleared again, as the label may have left its own material and state applied.
    context.applied_material = 0;
    context.applied_state = 0;
    const dem_header h = dem->cheader();
    const int32_t R = h.height, C = h.width;
    // The grid has one border sample on each side, so the rectangle spans samples 1 to R - 2,
    // which are R - 3 steps. With R = 19, row 1 is the south edge and row 17, 16 steps on, the
    // north edge. R and C must be greater than 3.
    const double dlat = (h.north - h.south) / (R - 3), dlon = (h.east - h.west) / (C - 3);
    static_fixed_primitive_buffer_vf<4, 4, 1> outline;
    outline.origin = anchor;
    const int32_t samples[4][2] = {{1, 1}, {1, C - 2}, {R - 2, C - 2}, {R - 2, 1}};
    detail::vertex_f *v = outline.add_vertices(4);
    for (int i = 0; i < 4; ++i)
    {
        const int32_t r = samples[i][0], c = samples[i][1];
        const point_3<double> p =
            detail::terrain::at(h.south + (r - 1) * dlat, h.west + (c - 1) * dlon, grid_height(r, c));
        // Relative to outline.origin, which keeps the float coordinates small and precise.
        const vector_3<double> d = diff(p, anchor);
        v[i] = {{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)}};
    }
    outline.begin_group(detail::mode_quads, 0);
    outline.append_sequential_indices(0, 4);
    outline.material = &label_material;
    outline.state = &resources.panel_text_state;
    outline.draw(context);
}

// Draws the side walls of a tile that draw() has just cut away. The pane supplies the mask of
// edges that need one; if neighbour_tiles() fails, nothing is drawn.
void surface_elevation::draw_colored(detail::draw_context &context)
{
    if (!built || !cut_away || context.camera == nullptr || context.pane == nullptr)
        return;
    uint32_t mask = 0;
    if (!context.pane->neighbour_tiles(dem->id().level(), dem->id().x(), dem->id().y(), mask))
        return;
    detail::view_resources &resources = *context.resources;
    const view_options &options = resources.options;
    double alpha = context.pane->alpha;
    // The factor scales the pane's alpha and does not replace it: a pane at 0.5 with a factor of
    // 0.5 gives walls at 0.25.
    if (options.wall_alpha_enabled != 0)
        alpha = context.pane->alpha * options.wall_alpha_factor;

    detail::render_state state{detail::uncounted}; // outlives the walls, which hold it
    static_primitive_buffer_vc4ubf walls;
    {
        // The block ends the colour source, and with it the lock it holds, before the drawing
        // starts. Flat surfaces get wall tops at height 0 to match their mesh.
        get_elevation_color colours(resources, dem_unscaled, !flat());
        const dem_header h = dem->cheader();
        build_walls(*this, colours, walls, resources, h.height, h.width, alpha, mask);
    }

    state.mask = 0x26c4;
    state.enable_bits = detail::kCapCullFace | detail::kCapDepthTest;
    state.disable_bits = detail::kCapLighting;
    state.cull_face = 1;
    state.polygon_mode_front = 2;
    state.polygon_mode_back = 2;
    state.front_face = 1;
    state.shade_model = 1;
    // Opaque walls write depth and need no blending. Translucent ones blend and leave the depth
    // buffer unchanged, so that they don't hide what is drawn behind them later.
    if (alpha == 1.0)
    {
        state.disable_bits |= detail::kCapBlend;
        state.depth_mask = 1;
    }
    else
    {
        state.mask = 0x26c6;
        state.enable_bits |= detail::kCapBlend;
        state.blend_src = 4;
        state.blend_dst = 5;
        state.depth_mask = 0;
    }
    walls.state = &state;
    walls.draw(context);
}

// Draws ten crosses at the tile's centre, one for each 100 of depth from -900 up to 0, to show how
// deep the view reaches.
void surface_elevation::draw_depth_gauge(detail::draw_context &context)
{
    detail::material_state nothing{detail::uncounted}; // outlives the gauge, which holds it
    nothing.mask = 0;
    static_primitive_buffer_vc4ubf gauge;
    const point_3<double> o = centre_origin(*this);
    gauge.origin = o;
    // Half the length of a cross's arm, in degrees: a tile 2 degrees high gives 0.1 to each side.
    // The same figure is used for longitude.
    const double l = (north - south) / 20;
    const double clat = (north + south) / 2, clon = (east + west) / 2;
    // Ten levels of two lines with two ends each. The count must match the loops below, which fill
    // the vertices through a moving pointer, and the 40 indices that follow.
    detail::vertex_c4ubf *v = gauge.add_vertices(40);
    for (int level = 0; level < 10; ++level)
    {
        const double g = -900.0 + 100.0 * level;
        // Deeper crosses are fainter: alpha is 32 at -900, 74 at -600 and 160 at 0.
        const color_4<unsigned char> c{255, 128, 128, static_cast<unsigned char>(int((g + 900) / 900 * 128) + 32)};
        const double at[4][2] = {{clat - l, clon}, {clat + l, clon}, {clat, clon - l}, {clat, clon + l}};
        for (const auto &p : at)
            put(*v++, diff(detail::terrain::at(p[0], p[1], g), o), c);
    }
    detail::group_builder group = gauge.begin_group(detail::mode_lines, 0);
    detail::append_sequential_indices(group, 0, 40);
    gauge.material = &nothing;
    gauge.state = &context.resources->state_7;
    gauge.draw(context);
}

namespace detail
{
int format_tile_label(const datum_id &id, wchar_t (&text)[128])
{
    return format_text128(text, L"%d_%d_%d", int(id.level()), int(id.x()), int(id.y()));
}

// Adds a wall for each edge whose bit is set in mask: 1 north, 2 west, 4 east, 8 south. Each wall
// is a triangle strip from -1000 up to the terrain's height along that edge, plain wall colour at
// the bottom and legend colour at the top.
void build_surface_walls(const meshed_surface_impl &s, get_elevation_color_interface &colours,
                         primitive_buffer2<vertex_c4ubf>::inner &w, view_resources &resources, int32_t R, int32_t C,
                         double alpha, uint32_t mask)
{
    const point_3<double> o = centre_origin(s);
    w.origin = o;
    // Room for all four walls: two of R - 2 and two of C - 2 samples with two vertices each make 4
    // * (R + C) - 16.
    w.vertex_store.reserve(w.vertex_store.size() + size_t((R + C) * 4 - 16) * sizeof(vertex_c4ubf));
    w.index_store.reserve(w.index_store.size() + size_t(8 * C + 8 * R - 28) * 4);
    // Clamped before the narrowing, since an alpha above 1 would otherwise wrap round to a low
    // value.
    const unsigned char a = static_cast<unsigned char>(std::clamp(int(alpha * 255), 0, 255));
    const uint8_t *wc = resources.options.wall_color;
    const color_4<unsigned char> wall{wc[0], wc[1], wc[2], a};
    const double dlat = (s.north - s.south) / (R - 3), dlon = (s.east - s.west) / (C - 3);

    // One edge: count samples, each giving (position, height, legend colour); bottom first or not.
    auto edge = [&](int32_t count, auto &&sample, bool bottom_first) {
        // The walls share one vertex store, so each strip's indices start at the count reached so
        // far.
        const uint32_t first = w.vertex_count();
        vertex_c4ubf *v = w.add_vertices(uint32_t(2 * count));
        for (int32_t i = 1; i <= count; ++i)
        {
            double lat, lon;
            color_4<unsigned char> legend{0, 0, 0, 0};
            const double h = sample(i, lat, lon, legend);
            // The legend's own alpha is replaced, so that the top and bottom of the wall are
            // equally transparent.
            legend.a = a;
            const vector_3<double> low = diff(terrain::at(lat, lon, -1000), o);
            const vector_3<double> high = diff(terrain::at(lat, lon, h), o);
            // The order within each pair sets the winding. West and north start at the bottom,
            // east and south at the top; with their sampling directions all four then wind the
            // same way seen from outside, which the face culling in draw_colored() relies on.
            if (bottom_first)
            {
                put(*v++, low, wall);
                put(*v++, high, legend);
            }
            else
            {
                put(*v++, high, legend);
                put(*v++, low, wall);
            }
        }
        group_builder g = w.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(g, first, uint32_t(2 * count));
    };
    // Border samples are left out: rows run from 1 at the south edge to R - 2 at the north,
    // columns from 1 at the west to C - 2 at the east.
    const int32_t rows = R - 2, columns = C - 2;
    if (mask & 2)
        edge(
            rows,
            [&](int32_t r, double &lat, double &lon, color_4<unsigned char> &c) {
                lat = s.south + (r - 1) * dlat;
                lon = s.west;
                return colours.query(r, 1, c);
            },
            true);
    if (mask & 4)
        edge(
            rows,
            [&](int32_t r, double &lat, double &lon, color_4<unsigned char> &c) {
                lat = s.south + (r - 1) * dlat;
                lon = s.east;
                return colours.query(r, C - 2, c);
            },
            false);
    if (mask & 1)
        edge(
            columns,
            [&](int32_t c, double &lat, double &lon, color_4<unsigned char> &col) {
                lat = s.north;
                lon = s.west + (c - 1) * dlon;
                return colours.query(R - 2, c, col);
            },
            true);
    if (mask & 8)
        edge(
            columns,
            [&](int32_t c, double &lat, double &lon, color_4<unsigned char> &col) {
                lat = s.south;
                lon = s.west + (c - 1) * dlon;
                return colours.query(1, c, col);
            },
            false);
}
} // namespace detail
} // namespace ORVA
