// The state of the terrain colour and arrow meshes, their shared cell arithmetic and the tile grid
// of their terrain-following surfaces.
#pragma once

#include <orva/geometry/transverse_mercator.h>
#include <orva/scene/gls_mesh.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;

// The cells of a mesh: rows x columns, row-major, row 0 the northern one.
template <class T> struct cell_table
{
    std::vector<T> cells;
    uint32_t rows = 0;
    uint32_t columns = 0;

    bool empty() const noexcept { return rows == 0 || columns == 0; }
    void clear()
    {
        cells.clear();
        rows = columns = 0;
    }
    void assign(const array_2<const T> &a)
    {
        cells.assign(a.elements, a.elements + size_t(a.rows) * size_t(a.columns));
        rows = uint32_t(a.rows);
        columns = uint32_t(a.columns);
    }
};

// Cell arithmetic over a box of rows x columns cells: north and west edges and the spans.
struct cell_box
{
    double north;
    double west;
    double height;
    double width;
    uint32_t rows;
    uint32_t columns;

    double cell_height() const noexcept { return height / rows; }
    double cell_width() const noexcept { return width / columns; }
    // The cell index under a point; false outside the grid.
    bool cell_at(const latlon &p, uint32_t &index) const noexcept;
    // The window of cells a tile range meets: first and end row and column, clamped to the grid.
    struct window
    {
        uint32_t first_row, end_row, first_column, end_column;
        bool empty() const noexcept { return first_row == end_row || first_column == end_column; }
    };
    window window_of(const latlon_range &tile) const noexcept;
};
cell_box cell_box_of(const latlon_range &bounds, uint32_t rows, uint32_t columns) noexcept;

// The terrain grid of a tile: s = max(1, 4 - C / 20) subdivisions of the elevation grid's R x C
// samples, nlat = s (R - 3) bands of nlon = s (C - 3) steps.
struct terrain_tile_grid
{
    uint32_t nlat = 0;
    uint32_t nlon = 0;
    double dlat = 0;
    double dlon = 0;
    latlon_range range{0, 0, 0, 0};

    latlon at(uint32_t i, uint32_t k) const noexcept
    {
        return {range.south + i * dlat, range.west + k * dlon};
    }
};
terrain_tile_grid tile_grid_of(uint16_t rows, uint16_t columns, const latlon_range &range) noexcept;

// West and east brought into (-pi, pi].
latlon_range normalised_range(latlon_range r) noexcept;
} // namespace detail

class gls_mesh_impl : public glshape_impl
{
public:
    gls_mesh_impl() noexcept : glshape_impl(8) {}
    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    void empty() noexcept;
    // The colour of the cell under the point; 0 when there is none.
    color_4<unsigned char> color_at(const latlon &p) const noexcept;

    detail::cell_table<color_4<unsigned char>> colours;
    latlon origin{0, 0};
    latlon extent{0, 0};
    double plane_width = 0;
    double plane_height = 0;
    bool smooth_shading = false;
    point_2<double> plane_origin{0, 0};
    CTmUTM plane;
};

class gls_color_mesh_impl : public glshape_impl
{
public:
    // The cells an editable mesh's buffers read when they are drawn, shared with them so that a
    // buffer kept by a tile never outlives what it reads.
    using table = detail::cell_table<color_4<unsigned char>>;

    gls_color_mesh_impl() : glshape_impl(8), colours(std::make_shared<table>()) {}
    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    void build_cell_polygons(detail::tile_overlay_context &c, const detail::cell_box &box);
    void build_terrain_grid(detail::tile_overlay_context &c, const detail::cell_box &box, bool lines);
    void build_lines(detail::tile_overlay_context &c, const detail::cell_box &box, bool grid_lines);

    std::shared_ptr<table> colours;
    detail::shape_line_record grid_line{5, 1, {0, 0, 0, 0}};
    detail::shape_line_record outline{5, 1, {0, 0, 0, 0}};
    bool exact_cells = false;
    bool editable = false;
};

class gls_arrow_mesh_impl : public glshape_impl
{
public:
    using table = detail::cell_table<gls_arrow_mesh_data>;

    gls_arrow_mesh_impl() : glshape_impl(8), arrows(std::make_shared<table>()) {}
    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    std::shared_ptr<table> arrows;
};
} // namespace ORVA
