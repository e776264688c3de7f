// 3-D grids: the checks on the grid, its range and origin, the mesh of each presentation, and the
// drawing once per pane.
#include "objects/grid3d_impl.h"

#include "objects/buffer_aids.h"
#include "objects/preset_states.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace ORVA
{
using namespace detail;

namespace
{
using vertex = vertex_c4ubf;

// The corners of a cell as offsets from its indices, and the faces: neighbour direction and
// corners in order.
constexpr int kCorner[8][3] = {{-1, -1, -1}, {0, -1, -1}, {0, 0, -1}, {-1, 0, -1},
                               {-1, -1, 0},  {0, -1, 0},  {0, 0, 0},  {-1, 0, 0}};
// One face of a voxel cell. The direction is the step to the neighbour that could hide it; the
// corners index kCorner and run around the face, so four in a row make one quad.
struct face_entry
{
    int direction[3];
    int corners[4];
};
// The cell (x, y, z) spans the elements x - 1 to x, and likewise in y and z. Face 1, toward higher
// x, therefore uses corners 1, 5, 6 and 2, whose x offset is 0. The corner order also fixes the
// winding, which matters because voxel mode draws with face culling on.
constexpr face_entry kFace[6] = {{{0, 0, -1}, {0, 1, 2, 3}}, {{1, 0, 0}, {1, 5, 6, 2}},
                                 {{0, 1, 0}, {2, 6, 7, 3}},  {{-1, 0, 0}, {3, 7, 4, 0}},
                                 {{0, -1, 0}, {0, 4, 5, 1}}, {{0, 0, 1}, {5, 4, 7, 6}}};
// Mode 1: the flag and the face it shows.
constexpr struct
{
    uint32_t flag;
    // An index into kFace: 0x4 shows the side toward lower y, 0x8 the one toward lower x and 0x10
    // the one toward lower z.
    int face;
} kSliceFaces[3] = {{0x4, 4}, {0x8, 3}, {0x10, 0}};

constexpr uint32_t kShown = 0x2;
// An element with only 0x1 is not drawn as a voxel but still hides the faces of its neighbours.
constexpr uint32_t kHides = 0x1 | 0x2;

// The element index of (x, y, z), in 64 bits: the sizes' product may pass 32 bits.
template <class E> uint64_t at(const gls_grid3d_data<E> &d, uint64_t x, uint64_t y, uint64_t z) noexcept
{
    // x runs fastest, then y, then z. With size_x = 4 and size_y = 3, the element (1, 2, 1) is 1 +
    // 4 * (2 + 3 * 1) = 21.
    return x + uint64_t(d.size_x) * (y + uint64_t(d.size_y) * z);
}

// Appends one vertex to the buffer and returns its index. The colour is a separate argument
// because some modes paint a whole cell in the colour of one element.
template <class E, class P>
uint32_t put(static_primitive_buffer_vc4ubf &b, const point_3<double> &origin, const E &e,
             const color_4<unsigned char> &colour, P position)
{
    const uint32_t index = b.vertex_count();
    const point_3<double> p = position(e);
    vertex *v = add_vertices_checked(b, 1);
    // The subtraction is done in double before narrowing. Earth-centred coordinates are in the
    // millions, where a float resolves only about half a metre; offsets from a nearby origin keep
    // the detail.
    v->position[0] = float(p.x - origin.x);
    v->position[1] = float(p.y - origin.y);
    v->position[2] = float(p.z - origin.z);
    v->color[0] = colour.r;
    v->color[1] = colour.g;
    v->color[2] = colour.b;
    v->color[3] = colour.a;
    return index;
}

void add_index(group_builder &g, uint32_t i) { append_indices(g, &i, 1); }
void add_line(group_builder &g, uint32_t a, uint32_t b)
{
    const uint32_t pair[2] = {a, b};
    append_indices(g, pair, 2);
}

// An index store that would pass 0xFFFFFFFF bytes goes to no_memory.
void check_indices(const xaligned_buffer &store, uint64_t more)
{
    // The store counts bytes, and each index takes 4. The sum is formed in 64 bits so that the
    // comparison itself does not wrap.
    if (store.size() + more * 4 > 0xFFFFFFFFu)
        no_memory();
}

point_3<double> bla_position(const gls_bla_grid_element &e)
{
    return sphere_point(latlon(e.latitude, e.longitude), e.altitude);
}
point_3<double> xyz_position(const gls_xyz_grid_element &e) { return {e.x, e.y, e.z}; }

// The range and origin from the four corner elements of layer 0.
template <class E> std::array<const E *, 4> corners_of(const gls_grid3d_data<E> &d)
{
    // The sizes must be at least 1, or size - 1 wraps. build_grid3d tests them before it comes
    // here.
    return {&d.elements[at(d, 0, 0, 0)], &d.elements[at(d, 0, d.size_y - 1, 0)],
            &d.elements[at(d, d.size_x - 1, 0, 0)], &d.elements[at(d, d.size_x - 1, d.size_y - 1, 0)]};
}
void range_and_origin(const gls_grid3d_data<gls_bla_grid_element> &d, latlon_range &range, point_3<double> &origin)
{
    bool first = true;
    for (const gls_bla_grid_element *e : corners_of(d))
    {
        const latlon p(e->latitude, e->longitude);
        // The first corner replaces the range rather than joining it; otherwise the caller's
        // initial zeros would stretch it to latitude 0, longitude 0.
        range = first ? latlon_range(p, p) : range | p;
        first = false;
    }
    // The origin lies at altitude 0 under the middle of the range, whatever the altitudes of the
    // elements.
    origin = sphere_point(range.center(), 0);
}
void range_and_origin(const gls_grid3d_data<gls_xyz_grid_element> &d, latlon_range &range, point_3<double> &origin)
{
    bool first = true;
    point_3<double> sum{0, 0, 0};
    for (const gls_xyz_grid_element *e : corners_of(d))
    {
        latlonalt p;
        // The elements are already earth-centred, so they are turned back into latitude and
        // longitude for the range only.
        g2bl({e->x, e->y, e->z}, p);
        range = first ? latlon_range(latlon(p), latlon(p)) : range | latlon(p);
        first = false;
        sum = {sum.x + e->x, sum.y + e->y, sum.z + e->z};
    }
    const gls_xyz_grid_element &m = d.elements[at(d, d.size_x / 2, d.size_y / 2, 0)];
    // Halfway between the mean of the four corners and the middle element of layer 0. A corner
    // mean of x = 100 and a middle element at x = 104 give 102. On a curved grid this pulls the
    // origin from the chord toward the surface.
    origin = {(sum.x / 4 + m.x) / 2, (sum.y / 4 + m.y) / 2, (sum.z / 4 + m.z) / 2};
}

// The one grid build, parameterised by the element kind's position conversion.
template <class E, class P>
bool build_grid3d(gls_grid3d_impl &g, const intrusive_ptr<view3d> &view, const gls_grid3d_data<E> &d, P position)
{
    // The old mesh goes before any check, so a rejected grid leaves the object empty rather than
    // showing its previous data.
    g.empty_buffers();
    g.elements.flags = base_primitive_buffer_impl::kUseBufferObjects;
    g.triangles.flags = base_primitive_buffer_impl::kUseBufferObjects;
    // Modes 4 and 5 read layer 0 only. The others need two layers, as a cell spans a pair of
    // elements along each axis; mode 3 shares that minimum.
    const uint32_t min_layers = d.mode == 4 || d.mode == 5 ? 1 : 2;
    if (d.size_x < 2 || d.size_y < 2 || d.size_z < min_layers ||
        uint64_t(d.elements.size()) < uint64_t(d.size_x) * d.size_y * d.size_z)
        return false;
    latlon_range range{0, 0, 0, 0};
    try
    {
        // This must come before the builders: put() subtracts the origin from each position, and
        // both buffers must carry the same origin their vertices were made with. The range stays
        // in a local until the build has succeeded.
        range_and_origin(d, range, g.origin);
        g.elements.origin = g.origin;
        g.triangles.origin = g.origin;
        switch (d.mode)
        {
        case 1:
            g.build_slices(d, position);
            break;
        case 2:
            g.build_points(d, position);
            break;
        case 3:
            g.build_frame_lines(d, position);
            break;
        case 4:
            g.build_base_cells(d, position);
            g.build_triangles(d, position);
            break;
        case 5:
            g.build_surface(d, position);
            break;
        // Mode 0 and every value above 5 mean voxels; draw() makes the same choice when it sets
        // culling.
        default:
            g.build_voxel_faces(d, position);
            g.build_triangles(d, position);
            break;
        }
    }
    catch (const std::exception &)
    {
        // An exception can strike halfway through a builder, so the partial mesh is thrown away
        // and the caller just gets false.
        g.empty_buffers();
        g.elements.flags = g.triangles.flags = base_primitive_buffer_impl::kUseBufferObjects;
        return false;
    }
    // Mode, bounds and view are taken over only after a complete build.
    g.mode = d.mode;
    g.bounds = range;
    g.set_view(view);
    return true;
}
} // namespace

// --- the mesh builders ---

template <class E, class P> void gls_grid3d_impl::build_slices(const gls_grid3d_data<E> &d, P position)
{
    for (uint64_t z = 1; z < d.size_z; ++z)
        for (uint64_t y = 1; y < d.size_y; ++y)
            for (uint64_t x = 1; x < d.size_x; ++x)
            {
                // The element at the lowest corner of a cell carries the flags and the flat colour
                // for that cell.
                const E &cell = d.elements[at(d, x - 1, y - 1, z - 1)];
                for (const auto &s : kSliceFaces)
                {
                    if ((cell.flags & s.flag) == 0)
                        continue;
                    for (int k : kFace[s.face].corners)
                    {
                        const E &e = d.elements[at(d, x + kCorner[k][0], y + kCorner[k][1], z + kCorner[k][2])];
                        // Faces do not share vertices, so a flat cell colour cannot spill into the
                        // next cell. With vertex_colors each corner takes the colour of its own
                        // element instead.
                        put(elements, origin, e, d.vertex_colors ? e.color : cell.color, position);
                    }
                }
            }
    if (const uint32_t n = elements.vertex_count(); n != 0)
    {
        check_indices(elements.index_store, n + 4);
        // The vertices were added four per face in quad order, so counting from 0 to n - 1 is
        // already the right index list. Without any face no group is begun.
        group_builder g = elements.begin_group(mode_quads, 0);
        append_sequential_indices(g, 0, n);
    }
}

template <class E, class P> void gls_grid3d_impl::build_points(const gls_grid3d_data<E> &d, P position)
{
    const uint64_t n = uint64_t(d.size_x) * d.size_y * d.size_z;
    // Runs over the elements themselves, not over cells, so the last row, column and layer take
    // part too.
    for (uint64_t i = 0; i < n; ++i)
        if ((d.elements[i].flags & kShown) != 0)
            put(elements, origin, d.elements[i], d.elements[i].color, position);
    if (const uint32_t count = elements.vertex_count(); count != 0)
    {
        check_indices(elements.index_store, count + 4);
        group_builder g = elements.begin_group(mode_points, 0);
        append_sequential_indices(g, 0, count);
    }
}

template <class E, class P> void gls_grid3d_impl::build_frame_lines(const gls_grid3d_data<E> &d, P position)
{
    // Mode 3 skips the fill part of draw(), so the line pass is all it has. show_grid_lines leaves
    // the flag alone while this mode is set.
    grid_lines = true;
    // A base layer above the top gives an empty mesh, yet the build still counts as a success.
    if (d.base_layer >= d.size_z)
        return;
    // The vertex colours are not used here: mode 3 is drawn from positions, with grid_line_color
    // supplied by a material.
    const color_4<unsigned char> none{0, 0, 0, 0};
    group_builder g = elements.begin_group(mode_lines, 0);
    const auto vertex_of = [&](uint64_t x, uint64_t y, uint64_t z) {
        return put(elements, origin, d.elements[at(d, x, y, z)], none, position);
    };
    // Front and back rows, then left and right columns: two runs along one axis per layer, each
    // joined to its predecessor in the run and to the same element of the layer below.
    const auto sides = [&](uint32_t count, auto first_of, auto second_of) {
        // Both runs are interleaved: entry 2 * i belongs to the first and 2 * i + 1 to the second.
        // With count = 3 and two layers, this makes 4 lines along each layer and 6 between them,
        // 14 in all.
        std::vector<uint32_t> below(2 * size_t(count)), here(2 * size_t(count));
        for (uint64_t c = d.base_layer; c < d.size_z; ++c)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                here[2 * i] = first_of(i, c);
                here[2 * i + 1] = second_of(i, c);
                if (i > 0)
                {
                    add_line(g, here[2 * i - 2], here[2 * i]);
                    add_line(g, here[2 * i - 1], here[2 * i + 1]);
                }
                // The base layer has nothing beneath it to join, and the entries of below are
                // still unset at that point.
                if (c > d.base_layer)
                {
                    add_line(g, below[2 * i], here[2 * i]);
                    add_line(g, below[2 * i + 1], here[2 * i + 1]);
                }
            }
            // The finished layer becomes the one below. The old entries now in here are all
            // overwritten before they are read.
            std::swap(below, here);
        }
    };
    // The columns at the four corners belong to both calls. Each call adds its own vertices, so
    // indices are not shared between the sides or with the floor.
    sides(
        d.size_x, [&](uint64_t x, uint64_t c) { return vertex_of(x, 0, c); },
        [&](uint64_t x, uint64_t c) { return vertex_of(x, d.size_y - 1, c); });
    sides(
        d.size_y, [&](uint64_t y, uint64_t c) { return vertex_of(0, y, c); },
        [&](uint64_t y, uint64_t c) { return vertex_of(d.size_x - 1, y, c); });
    // The floor.
    std::vector<uint32_t> previous_row(d.size_x), row(d.size_x);
    // Each element joins its left neighbour and the one in the previous row. A floor of 3 by 3
    // elements gives 6 + 6 = 12 lines.
    for (uint64_t y = 0; y < d.size_y; ++y)
    {
        for (uint64_t x = 0; x < d.size_x; ++x)
        {
            row[x] = vertex_of(x, y, d.base_layer);
            if (x > 0)
                add_line(g, row[x - 1], row[x]);
            if (y > 0)
                add_line(g, previous_row[x], row[x]);
        }
        std::swap(previous_row, row);
    }
}

template <class E, class P> void gls_grid3d_impl::build_base_cells(const gls_grid3d_data<E> &d, P position)
{
    // The shown cells are counted first, so that the size limits are tested and the memory
    // reserved before the group is begun. Both loops must use the same test, or the reservation no
    // longer matches.
    uint64_t cells = 0;
    // The bound is written as y + 1 < size_y because a row of cells needs the next row of
    // elements.
    for (uint64_t y = 0; y + 1 < d.size_y; ++y)
        for (uint64_t x = 0; x + 1 < d.size_x; ++x)
            cells += (d.elements[at(d, x, y, 0)].flags & kShown) != 0;
    check_indices(elements.index_store, 4 * cells + 4);
    if (elements.vertex_store.size() + 4 * cells * sizeof(vertex) > 0xFFFFFFFFu)
        no_memory();
    elements.vertex_store.reserve(elements.vertex_store.size() + 4 * cells * sizeof(vertex));
    elements.index_store.reserve(elements.index_store.size() + (4 * cells + 4) * 4);
    group_builder g = elements.begin_group(mode_quads, 0);
    for (uint64_t y = 0; y + 1 < d.size_y; ++y)
        for (uint64_t x = 0; x + 1 < d.size_x; ++x)
        {
            const E &cell = d.elements[at(d, x, y, 0)];
            if ((cell.flags & kShown) == 0)
                continue;
            uint32_t v[4];
            // Listed row by row, which is not the order around the cell.
            const uint64_t corner[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            for (int k = 0; k < 4; ++k)
            {
                const E &e = d.elements[at(d, corner[k][0], corner[k][1], 0)];
                v[k] = put(elements, origin, e, d.vertex_colors ? e.color : cell.color, position);
            }
            // Swapping the last two corners makes the outline (x, y), (x + 1, y), (x + 1, y + 1),
            // (x, y + 1). In the listed order the quad would cross itself.
            const uint32_t order[4] = {v[0], v[1], v[3], v[2]};
            append_indices(g, order, 4);
        }
}

// Adds one vertex per element of layer 0, shown or not, and one strip per pair of neighbouring
// rows. Unlike the cell modes, neighbouring quads share vertices, so colours blend across the
// surface.
template <class E, class P> void gls_grid3d_impl::build_surface(const gls_grid3d_data<E> &d, P position)
{
    const uint64_t n = uint64_t(d.size_x) * d.size_y;
    if (elements.vertex_store.size() + n * sizeof(vertex) > 0xFFFFFFFFu)
        no_memory();
    elements.vertex_store.reserve(elements.vertex_store.size() + n * sizeof(vertex));
    // Vertices go in element order into a buffer that build_grid3d has just emptied, so the vertex
    // index equals the element index. The strips below rely on this.
    for (uint64_t i = 0; i < n; ++i)
        put(elements, origin, d.elements[i], d.elements[i].color, position);
    check_indices(elements.index_store, (d.size_y - 1) * (2 * uint64_t(d.size_x) + 4));
    for (uint64_t y = 1; y < d.size_y; ++y)
    {
        group_builder g = elements.begin_group(mode_quad_strip, 0);
        // Each step adds the element of the lower row and then the one above it in index order.
        // With size_x = 4, y = 1 and x = 2 the pair is 2 and 6. The casts lose nothing, as the
        // vertex store limit keeps n within 32 bits.
        for (uint64_t x = 0; x < d.size_x; ++x)
            add_line(g, uint32_t((y - 1) * d.size_x + x), uint32_t(y * d.size_x + x));
    }
}

namespace
{
// Whether the face of the cell (x, y, z) toward the direction shows: a neighbour inside the cell
// grid whose own element has 0x1 or 0x2 hides it.
template <class E> bool face_shown(const gls_grid3d_data<E> &d, uint64_t x, uint64_t y, uint64_t z, const int *dir)
{
    // Cell numbers run from 1 to size - 1. With size_x = 3 the cells are 1 and 2, so a step from 2
    // toward higher x gives 3, which is outside, and the outer face shows.
    const int64_t n[3] = {int64_t(x) + dir[0], int64_t(y) + dir[1], int64_t(z) + dir[2]};
    const uint32_t size[3] = {d.size_x, d.size_y, d.size_z};
    for (int a = 0; a < 3; ++a)
        if (n[a] < 1 || n[a] >= int64_t(size[a]))
            return true;
    // One is taken off each index because the flags of a cell sit on the element at its lowest
    // corner.
    return (d.elements[at(d, uint64_t(n[0] - 1), uint64_t(n[1] - 1), uint64_t(n[2] - 1))].flags & kHides) == 0;
}

// Walks the shown faces of the shown cells, in build order.
template <class E, class F> void walk_voxel_faces(const gls_grid3d_data<E> &d, F &&face)
{
    for (uint64_t z = 1; z < d.size_z; ++z)
        for (uint64_t y = 1; y < d.size_y; ++y)
            for (uint64_t x = 1; x < d.size_x; ++x)
            {
                const E &cell = d.elements[at(d, x - 1, y - 1, z - 1)];
                if ((cell.flags & kShown) == 0)
                    continue;
                // Tells the callback that a new cell begins. Face 0 cannot serve as that sign,
                // since it may be hidden; a cell with no visible face is not reported at all.
                bool first = true;
                for (int f = 0; f < 6; ++f)
                    if (face_shown(d, x, y, z, kFace[f].direction))
                    {
                        face(x, y, z, cell, f, first);
                        first = false;
                    }
            }
}
} // namespace

// Finds the exact store sizes by the same walk that build_voxel_faces takes, so the two must treat
// corners alike. A lone cell gives 8 vertices and 24 indices; two adjacent shown cells hide their
// common faces and give 8 vertices and 20 indices each.
template <class E>
void gls_grid3d_impl::count_voxel_faces(const gls_grid3d_data<E> &d, uint64_t &vertices, uint64_t &indices) const
{
    vertices = indices = 0;
    // One bit per corner of the current cell: a corner counts as a vertex the first time a visible
    // face uses it, but as an index every time.
    uint8_t used = 0;
    walk_voxel_faces(d, [&](uint64_t, uint64_t, uint64_t, const E &, int f, bool first) {
        if (first)
            used = 0;
        for (int k : kFace[f].corners)
        {
            if ((used & (1u << k)) == 0)
                ++vertices;
            used |= uint8_t(1u << k);
            ++indices;
        }
    });
}

template <class E, class P> void gls_grid3d_impl::build_voxel_faces(const gls_grid3d_data<E> &d, P position)
{
    uint64_t vertices = 0, indices = 0;
    count_voxel_faces(d, vertices, indices);
    if (elements.vertex_store.size() + vertices * sizeof(vertex) > 0xFFFFFFFFu)
        no_memory();
    check_indices(elements.index_store, indices + 4);
    // Reserved from the exact count, as one element can lead to as many as 8 vertices when the
    // cells around it all show.
    elements.vertex_store.reserve(elements.vertex_store.size() + vertices * sizeof(vertex));
    elements.index_store.reserve(elements.index_store.size() + (indices + 4) * 4);
    group_builder g = elements.begin_group(mode_quads, 0);
    // The vertices of the cell being built, by corner; never shared with another cell.
    uint32_t corner_vertex[8];
    walk_voxel_faces(d, [&](uint64_t x, uint64_t y, uint64_t z, const E &cell, int f, bool first) {
        // The value 0xFFFFFFFF marks a corner without a vertex yet. No real index reaches it,
        // because the vertex store is limited to that many bytes and a vertex takes more than one.
        if (first)
            std::fill(std::begin(corner_vertex), std::end(corner_vertex), 0xFFFFFFFFu);
        for (int k : kFace[f].corners)
        {
            if (corner_vertex[k] == 0xFFFFFFFFu)
            {
                const E &e = d.elements[at(d, x + kCorner[k][0], y + kCorner[k][1], z + kCorner[k][2])];
                // Corners are reused within a cell but not between cells, which lets each cell
                // keep its flat colour.
                corner_vertex[k] = put(elements, origin, e, d.vertex_colors ? e.color : cell.color, position);
            }
            add_index(g, corner_vertex[k]);
        }
    });
}

// Turns the separate triangle list into the second buffer, with a group for the faces and, if some
// corner is flagged, one for the edges. The group tags let draw() pick either from the same
// vertices.
template <class E, class P> void gls_grid3d_impl::build_triangles(const gls_grid3d_data<E> &d, P position)
{
    if (d.triangles.empty())
        return;
    bool edges = false;
    for (const triplet<E> &t : d.triangles)
        for (const E *e : {&t.first, &t.second, &t.third})
        {
            put(triangles, origin, *e, e->color, position);
            // Only notes that an edge exists. The edge group waits until all vertices are in, and
            // is left out when no corner has a flag.
            edges = edges || e->flags != 0;
        }
    const uint32_t n = triangles.vertex_count();
    check_indices(triangles.index_store, n + 4);
    group_builder faces = triangles.begin_group(mode_triangles, kFaceTag);
    append_sequential_indices(faces, 0, n);
    if (!edges)
        return;
    group_builder lines = triangles.begin_group(mode_lines, kEdgeTag);
    uint32_t base = 0;
    for (const triplet<E> &t : d.triangles)
    {
        const E *corner[3] = {&t.first, &t.second, &t.third};
        // A nonzero flag on a corner draws the edge from it to the next one. In the second
        // triangle base is 3, so a flag on the last corner joins 5 to 3.
        for (uint32_t i = 0; i < 3; ++i)
            if (corner[i]->flags != 0)
                add_line(lines, base + i, base + (i + 1) % 3);
        base += 3;
    }
}

bool detail::build_bla_grid3d(gls_grid3d_impl &grid, const intrusive_ptr<view3d> &view,
                              const gls_grid3d_data<gls_bla_grid_element> &data)
{
    // Latitude, longitude and altitude become earth-centred points here, while the other form
    // passes its coordinates on as they are. The rest of the build is common to both.
    return build_grid3d(grid, view, data, bla_position);
}

bool detail::build_xyz_grid3d(gls_grid3d_impl &grid, const intrusive_ptr<view3d> &view,
                              const gls_grid3d_data<gls_xyz_grid_element> &data)
{
    return build_grid3d(grid, view, data, xyz_position);
}

// --- drawing ---

void gls_grid3d_impl::empty_buffers()
{
    elements.clear();
    triangles.clear();
}

// Drops the buffer objects only; the vertex and index stores stay. Needed after vertices are
// edited in place, since an existing object would still hold the old values.
void gls_grid3d_impl::release_buffers()
{
    for (static_primitive_buffer_vc4ubf *b : {&elements, &triangles})
    {
        b->vertex_object = nullptr;
        b->index_object = nullptr;
    }
}

namespace
{
// Draws only the groups whose tag is the buffer's callback value.
bool tag_filter(group_hook_record &r) { return r.tag == r.callback_value; }

// Takes the borrowed state, material, hook and tag off a buffer when draw() ends, also if it ends
// by an exception. The buffers outlive the draw and must not keep settings meant for one view.
struct buffer_references
{
    static_primitive_buffer_vc4ubf &b;
    ~buffer_references()
    {
        b.material = nullptr;
        b.state = nullptr;
        b.hook = nullptr;
        b.callback_value = 0;
    }
};
} // namespace

void gls_grid3d_impl::draw(tile_overlay_context &c)
{
    if (empty() || c.context == nullptr || c.context->resources == nullptr)
        return;
    draw_context &dc = *c.context;
    // An opaque grid stays out of pass 2 and a transparent one out of pass 1, so it is drawn once
    // of the two.
    if (dc.pass == (transparency == 1 ? 2 : 1))
        return;
    view_resources &r = *dc.resources;
    // These presets belong to the resources of the view and are changed in place, so what an
    // earlier draw left in them has to be overwritten below.
    render_state &fill = presets::grid_fill(r);
    render_state &line = presets::grid_line(r);
    const bool cubes = mode < 1 || mode > 5;
    // Both the enable and the disable mask are written in either case; setting one alone could
    // leave the bit in both. Voxels are drawn with culling, while the open surfaces of the other
    // modes must be visible from both sides.
    for (render_state *s : {&fill, &line})
    {
        if (cubes)
        {
            s->enable_bits |= kCapCullFace;
            s->disable_bits &= ~kCapCullFace;
        }
        else
        {
            s->disable_bits |= kCapCullFace;
            s->enable_bits &= ~kCapCullFace;
        }
        // A transparent grid leaves the depth buffer unwritten, so it does not block what is drawn
        // behind it later.
        presets::set_depth_writes(*s, transparency == 1);
    }
    if (mode == 2)
    {
        fill.mask |= kStatePointSize;
        fill.point_size = point_size;
    }
    buffer_references hold_elements{elements};
    buffer_references hold_triangles{triangles};
    material_state &material = presets::default_material(r);
    // Mode 3 holds lines only, with vertex colours of zero, so it goes straight to the line pass.
    if (mode != 3)
    {
        if (!triangles.vertex_store.empty() || !triangles.index_store.empty())
        {
            triangles.state = &fill;
            triangles.material = &material;
            // Without the filter the edge group would be drawn here too, in the fill state and
            // with vertex colours.
            triangles.hook = &tag_filter;
            triangles.callback_value = kFaceTag;
            triangles.draw(dc);
        }
        if (!elements.vertex_store.empty() || !elements.index_store.empty())
        {
            // The lines-only switch changes the state for the elements, not for the extra
            // triangles, which keep the fill state.
            elements.state = grid_lines_only ? &line : &fill;
            elements.material = &material;
            elements.draw(dc);
        }
    }
    // Points have no outlines, so mode 2 ignores the grid line setting.
    if (mode != 2 && grid_lines)
    {
        // A material of its own gives the lines one colour in place of the vertex colours. Both
        // buffers refer to it until the guards above let go of it at the end.
        intrusive_ptr<material_state> colour(new material_state);
        colour->mask = kMaterialColor;
        colour->color[0] = grid_line_color.r;
        colour->color[1] = grid_line_color.g;
        colour->color[2] = grid_line_color.b;
        colour->color[3] = grid_line_color.a;
        dc.applied_material = 0;
        dc.applied_state = 0;
        triangles.state = &line;
        triangles.material = colour;
        triangles.hook = &tag_filter;
        // Picks the edge group this time, so only the flagged sides of the extra triangles are
        // outlined.
        triangles.callback_value = kEdgeTag;
        if (!triangles.index_store.empty())
            draw_buffer_positions(triangles, dc);
        elements.state = &line;
        elements.material = colour;
        // The groups in this buffer are all wanted, so no filter is set.
        elements.hook = nullptr;
        if (!elements.index_store.empty())
            draw_buffer_positions(elements, dc);
    }
}

// --- the handle ---

bool gls_grid3d::create() { return create_shape<gls_grid3d_impl>(m_impl); }

// False means either an empty handle or a grid that build_grid3d refused; in the second case the
// earlier mesh is gone as well.
bool gls_grid3d::set_data(const intrusive_ptr<view3d> &view, const gls_grid3d_data<gls_bla_grid_element> &data)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    return g != nullptr && build_bla_grid3d(*g, view, data);
}

bool gls_grid3d::set_data(const intrusive_ptr<view3d> &view, const gls_grid3d_data<gls_xyz_grid_element> &data)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    return g != nullptr && build_xyz_grid3d(*g, view, data);
}

bool gls_grid3d::clear()
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    // Removes the mesh and its range but keeps the display settings, such as line colour, point
    // size and transparency, for the next set_data.
    g->empty_buffers();
    g->bounds = {0, 0, 0, 0};
    redraw(*g);
    return true;
}

bool gls_grid3d::show_grid_lines(bool show)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    // In mode 3 the request is ignored and still returns true, because hiding the lines would
    // leave nothing to draw.
    if (g->grid_lines != show && g->mode != 3)
    {
        g->grid_lines = show;
        redraw(*g);
    }
    return true;
}

bool gls_grid3d::show_grid_lines_only(bool only)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    // As in the other setters, a redraw is asked for only when the value really changes.
    if (g->grid_lines_only != only)
    {
        g->grid_lines_only = only;
        redraw(*g);
    }
    return true;
}

bool gls_grid3d::set_grid_line_color(const color_4<float> &colour)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    const color_4<float> &c = g->grid_line_color;
    if (c.r != colour.r || c.g != colour.g || c.b != colour.b || c.a != colour.a)
    {
        g->grid_line_color = colour;
        redraw(*g);
    }
    return true;
}

bool gls_grid3d::set_transparent(bool transparent)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    // Selects the pass and the depth writes used by draw(). The alpha stored in the vertices is
    // not touched.
    const int32_t mode = transparent ? 2 : 1;
    if (g->transparency != mode)
    {
        g->transparency = mode;
        redraw(*g);
    }
    return true;
}

// Overwrites the alpha of every vertex in both buffers, so differences between elements are lost.
// A later set_data takes alpha from its own data again, while the transparency chosen here stays.
bool gls_grid3d::set_alpha(unsigned char alpha)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    for (static_primitive_buffer_vc4ubf *b : {&g->elements, &g->triangles})
    {
        vertex_c4ubf *v = b->vertices();
        for (uint32_t i = 0, n = b->vertex_count(); i < n; ++i)
            v[i].color[3] = alpha;
    }
    g->release_buffers();
    // Full alpha moves the grid back to the opaque pass; 254 is enough to make it transparent.
    g->transparency = alpha == 255 ? 1 : 2;
    redraw(*g);
    return true;
}

bool gls_grid3d::set_point_size(float size)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    if (g->point_size != size)
    {
        g->point_size = size;
        redraw(*g);
    }
    return true;
}

// Rewrites vertices in place without a rebuild. The index lists, the bounds and the extra
// triangles stay as they were.
bool gls_grid3d::update_element(const gls_xyz_grid_element *elements, size_t count)
{
    gls_grid3d_impl *g = impl_of<gls_grid3d_impl>(*this);
    if (g == nullptr)
        return false;
    static_primitive_buffer_vc4ubf &b = g->elements;
    // With no mesh there is nothing to update, and that counts as success.
    if (b.vertex_store.empty() && b.index_store.empty())
        return true;
    const uint32_t n = b.vertex_count();
    vertex_c4ubf *v = b.vertices();
    for (size_t i = 0; i < count; ++i)
    {
        const gls_xyz_grid_element &e = elements[i];
        // Here the flags field holds a vertex index, not flag bits. In mode 5 it is y * size_x +
        // x; in voxel mode one element may stand behind several vertices, each with its own index.
        // Entries past the end are skipped and the rest still applied.
        if (e.flags >= n)
            continue;
        vertex_c4ubf &t = v[e.flags];
        // The same origin as in the build has to be subtracted, or the moved vertex would not line
        // up with its neighbours.
        t.position[0] = float(e.x - b.origin.x);
        t.position[1] = float(e.y - b.origin.y);
        t.position[2] = float(e.z - b.origin.z);
        t.color[0] = e.color.r;
        t.color[1] = e.color.g;
        t.color[2] = e.color.b;
        t.color[3] = e.color.a;
    }
    // The edits went into the store only, so the buffer objects made from the old values are
    // dropped before the redraw.
    b.vertex_object = nullptr;
    b.index_object = nullptr;
    redraw(*g);
    return true;
}
} // namespace ORVA
