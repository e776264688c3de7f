// Terrain colour meshes and arrow meshes: regular grids of cells laid over the terrain, each cell
// carrying a value drawn on the ground. Row 0 is the northern row and column 0 the western one;
// the cells come row by row. A cell whose colour has alpha 0 is not drawn.
//
// gls_mesh: cell colours in a local transverse Mercator plane (metres from the grid's north-west
// corner) or in latitude and longitude, drawn as a terrain-following surface with one colour a
// quad (flat) or colours interpolated between grid points (smooth).
// gls_color_mesh: cell colours over a latitude/longitude range with optional grid lines and
// outline; an editable mesh changes single cell colours without rebuilding its geometry; cells
// under 500 m on fine tiles are drawn exactly, as their own pairs of triangles.
// gls_arrow_mesh: one arrow a cell, from the cell's centre along its vector, in its own style.
//
// All three are built per terrain tile when the view builds the tile's overlay.
#pragma once

#include <orva/geodata/array_2.h>
#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_mesh : public glshape
{
public:
    bool create();
    // The plane form: the grid's north-west corner and its size in metres. Any old data is cleared
    // first; false for no cells or a size that is not positive.
    bool set_data(const intrusive_ptr<view3d> &view, const array_2<const color_4<unsigned char>> &colours,
                  const latlon &origin, double width, double height);
    // The geographic form: the north-west corner and the latitude and longitude spans.
    bool set_data(const intrusive_ptr<view3d> &view, const array_2<const color_4<unsigned char>> &colours,
                  const latlon &origin, const latlon &extent);
    bool set_smooth_shading(bool smooth);
    bool clear();
};

class ORVA_SCENE_EXPORT gls_color_mesh : public glshape
{
public:
    bool create();
    // West and east are brought into (-pi, pi]. exact asks for cell polygons on fine tiles; cells
    // under 500 m get them anyway.
    bool set_data(const intrusive_ptr<view3d> &view, const array_2<const color_4<unsigned char>> &colours,
                  const latlon_range &range, bool exact);
    bool clear();
    bool get_range(latlon_range &range) const;
    // Columns first, then rows.
    bool get_dims(size2i &dims) const;
    // Style 5 (the default) draws no lines.
    bool set_grid_linestyle(const shape_line_style &style);
    bool set_outline_linestyle(const shape_line_style &style);
    bool set_cell_color(int row, int column, const color_4<unsigned char> &colour);
    bool get_cell_color(int row, int column, color_4<unsigned char> &colour) const;
    bool set_editable(bool editable);
};

// One arrow: east and north components (not normalised), a length in half cells whose sign puts
// the head at the tip (positive) or at the cell's centre (negative), and its line style.
struct gls_arrow_mesh_data
{
    float east = 0;
    float north = 0;
    float length = 0;
    shape_line_style style;
};

class ORVA_SCENE_EXPORT gls_arrow_mesh : public glshape
{
public:
    bool create();
    bool set_data(const intrusive_ptr<view3d> &view, const array_2<const gls_arrow_mesh_data> &arrows,
                  const latlon_range &range);
    bool clear();
    // A new vector rebuilds the tiles under the cell; a new style only redraws.
    bool set_cell_data(int row, int column, const gls_arrow_mesh_data &data);
    bool get_range(latlon_range &range) const;
    bool get_dims(size2i &dims) const;
};
} // namespace ORVA
