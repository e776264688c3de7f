// The draped colour mesh.
#include "shapes/line_draping.h"
#include "shapes/shape_base.h"

#include <orva/geometry/lines.h>
#include <orva/scene/gls_mesh2d.h>
#include <orva/scene/view_resources.h>

#include <new>
#include <vector>

namespace ORVA
{
// Holds a grid of coloured geographic nodes and turns it into triangles laid on the surface of
// each tile. set_data copies the caller's grid and records its bounds, and build_tile_overlay
// later walks the copy, two triangles per grid square, cutting each to the tile's range in drape
// before it is added to one shared vertex buffer. The row and column counts and the node array
// must change together, because the tile build indexes the array from the counts alone.
class gls_mesh2d_impl : public glshape_impl
{
public:
    explicit gls_mesh2d_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    // Drawn only from its tile entries.
    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    void drape(detail::colored_drape_target &target, const latlon_range &range, const latlon (&corners)[3]) const;
    // Swapping with a temporary frees the memory, which clear() on the vector would not promise.
    // Zero counts make build_tile_overlay return at once, so an emptied mesh adds no entries.
    void empty() noexcept
    {
        std::vector<gls_mesh2d_cell>().swap(cells);
        rows = columns = 0;
        bounds = {0, 0, 0, 0};
    }

    // Row-major, rows times columns nodes: in a grid 4 columns wide, row 1 column 2 is element 1 *
    // 4 + 2 = 6.
    std::vector<gls_mesh2d_cell> cells;
    uint32_t rows = 0;
    uint32_t columns = 0;
};

namespace
{
gls_mesh2d_impl *mesh_of(const intrusive_ptr<glshape_impl> &p)
{
    // The cast is unchecked and relies on create having made the shape as a gls_mesh2d_impl.
    return static_cast<gls_mesh2d_impl *>(p.get());
}

// Appends one triangles group over the vertices added since first.
void close_group(detail::color_line_buffer &buffer, uint32_t first)
{
    if (buffer.vertex_count() > first)
    {
        detail::group_builder g = buffer.begin_group(detail::mode_triangles, 0);
        detail::append_sequential_indices(g, first, buffer.vertex_count() - first);
    }
}
} // namespace

void gls_mesh2d_impl::drape(detail::colored_drape_target &target, const latlon_range &range,
                            const latlon (&corners)[3]) const
{
    static const triplet<uint64_t> kOne[1] = {{0, 1, 2}};
    // Taken before draping, so close_group covers just the vertices this triangle adds.
    const uint32_t first = target.buffer.vertex_count();
    // A triangle wholly inside the tile skips the clipping; any corner outside sends it through
    // trim_polygon.
    if (range.contains(corners[0]) && range.contains(corners[1]) && range.contains(corners[2]))
        detail::drape_colored_triangles(target, corners, 3, kOne);
    else
    {
        const latlon_line_t triangle(corners, corners + 3);
        std::vector<latlon> trimmed;
        triangle.trim_polygon(range, trimmed);
        if (trimmed.empty())
            return;
        // Clipping can add corners: cutting one tip off a triangle leaves four points, which must
        // be split into triangles again. Three points are already a triangle and go straight
        // through.
        if (trimmed.size() == 3)
            detail::drape_colored_triangles(target, trimmed.data(), 3, kOne);
        else
        {
            const latlon_line_t piece(trimmed.begin(), trimmed.end());
            std::vector<triplet<size_t>> triangles;
            if (!piece.triangulation(sign_negative, triangles) || triangles.empty())
                return;
            std::vector<triplet<uint64_t>> list(triangles.size());
            for (size_t i = 0; i < triangles.size(); ++i)
                list[i] = {triangles[i].first, triangles[i].second, triangles[i].third};
            // The indices refer to the points of piece, so piece supplies the vertices as well.
            detail::drape_colored_triangles(target, piece.data(), piece.size(), list);
        }
    }
    close_group(target.buffer, first);
}

void gls_mesh2d_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (rows == 0 || columns == 0 || c.entries == nullptr || !c.surface || c.context == nullptr ||
        c.context->resources == nullptr)
        return;
    try
    {
        detail::view_resources &r = *c.context->resources;
        // The tile's entry list takes this buffer only at the end, so running out of memory
        // halfway leaves no partial mesh in the list.
        intrusive_ptr<detail::color_line_buffer> buffer;
        detail::color_line_buffer::create(buffer);
        buffer->origin = c.centre;
        // Copies of the view's default material and flat-shaded surface state (blended, depth tested
        // without depth writes, unlit): the tile's entries may outlive the view's records.
        buffer->material = intrusive_ptr<detail::material_state>(new detail::material_state(r.default_material));
        buffer->state = intrusive_ptr<detail::render_state>(new detail::render_state(r.state_20));
        detail::colored_drape_target target{
            {*buffer, c.centre.x, c.centre.y, c.centre.z, detail::drape_of(*c.surface),
             c.float_scale * floating_ratio * 0.9},
            {0, 0, 0, 0}};
        const auto cell = [&](uint32_t i, uint32_t j) -> const gls_mesh2d_cell & {
            return cells[size_t(i) * columns + j];
        };
        // A grid of 3 by 4 nodes gives 2 * 3 = 6 squares. Each takes its colour from its
        // north-west node in grid order, so nodes of the last row and column supply positions
        // only.
        for (uint32_t row = 1; row < rows; ++row)
            for (uint32_t k = 1; k < columns; ++k)
            {
                const gls_mesh2d_cell &a = cell(row - 1, k - 1), &b = cell(row - 1, k), &cc = cell(row, k),
                                      &d = cell(row, k - 1);
                // A fully transparent colour hides the whole square, both triangles.
                if (a.colour.a == 0)
                    continue;
                target.color = a.colour;
                // Both halves share the diagonal from a to cc and run round the square in the same
                // direction.
                drape(target, c.range, {a.position, b.position, cc.position});
                drape(target, c.range, {cc.position, d.position, a.position});
            }
        if (buffer->vertex_count() != 0 || buffer->word_count() != 0)
            c.entries->push_back({2, buffer});
    }
    catch (const std::bad_alloc &)
    {
    }
}

bool gls_mesh2d::create(glsRenderOrder order)
{
    return detail::create_shape<gls_mesh2d_impl>(m_impl, glshape_impl::flag_byte(true, order));
}

bool gls_mesh2d::set_data(const intrusive_ptr<view3d> &view, const array_2<gls_mesh2d_cell> &grid)
{
    if (!m_impl)
        return false;
    gls_mesh2d_impl &s = *mesh_of(m_impl);
    // Rows x columns in 64 bits; a grid without cells reads nothing.
    const int64_t count = int64_t(grid.rows) * int64_t(grid.columns);
    // A bad grid also discards the mesh held so far, so false here does not mean that the old data
    // is kept.
    if (grid.rows <= 0 || grid.columns <= 0 || grid.elements == nullptr)
    {
        s.empty();
        s.changed();
        return false;
    }
    const auto at = [&](int32_t i, int32_t j) -> const latlon & { return grid(i, j).position; };
    // Starting from a real node keeps the box from being stretched to a position the grid does not
    // have.
    latlon_range box(at(0, 0), at(0, 0));
    for (int32_t i = 0; i < grid.rows; ++i)
    {
        box |= at(i, 0);
        box |= at(i, grid.columns - 1);
    }
    for (int32_t j = 0; j < grid.columns; ++j)
    {
        box |= at(0, j);
        box |= at(grid.rows - 1, j);
    }
    // The grid may already point at this mesh's own array; assigning a vector from its own
    // elements is not allowed, so the copy is skipped.
    if (grid.elements != s.cells.data())
        try
        {
            s.cells.assign(grid.elements, grid.elements + count);
        }
        catch (const std::bad_alloc &)
        {
            s.empty();
            s.changed();
            return false;
        }
    // Set after the copy has succeeded, so the counts never describe more nodes than the array
    // holds.
    s.rows = uint32_t(grid.rows);
    s.columns = uint32_t(grid.columns);
    s.bounds = box;
    s.set_view(view);
    return true;
}

bool gls_mesh2d::clear()
{
    if (!m_impl)
        return false;
    gls_mesh2d_impl &s = *mesh_of(m_impl);
    s.empty();
    s.changed();
    return true;
}
} // namespace ORVA
