// 3-D grids: a regular three-dimensional grid of coloured elements in earth-centred space, shown
// by the data's mode as lower cell faces (1), points (2), a wire frame (3), the cells of the first
// layer (4), a surface through the first layer (5) or the exposed faces of solid cubes (any other
// mode), with optional wireframe grid lines, transparency, a point size and in-place updates of
// single vertices. The geometry is built once by set_data and drawn once per pane.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
// An element at a latitude and longitude (radians) and an altitude above the 6370000 m sphere.
// Flags: 0x2 the element (or the cell it starts) is shown; 0x1 or 0x2 hides a neighbour's shared
// face in cube mode; 0x4, 0x8 and 0x10 the faces toward -y, -x and -z in mode 1; on a corner of an
// extra triangle any non-zero value draws the edge to the next corner.
struct gls_bla_grid_element
{
    double latitude;
    double longitude;
    double altitude;
    color_4<unsigned char> color;
    uint32_t flags;
};

// The same at an earth-centred point in metres; update_element reads the flags word as the index
// of the vertex to update.
struct gls_xyz_grid_element
{
    double x;
    double y;
    double z;
    color_4<unsigned char> color;
    uint32_t flags;
};

// The grid: element (x, y, z) at index x + size_x (y + size_y z).
template <class Element> struct gls_grid3d_data
{
    std::vector<Element> elements;
    uint32_t size_x = 0;
    uint32_t size_y = 0;
    uint32_t size_z = 0;
    // Extra triangles (modes 4 and cubes), three elements each.
    std::vector<triplet<Element>> triangles;
    int32_t mode = 0;
    // The layer of mode 3's floor grid.
    uint32_t base_layer = 0;
    // Faces take each corner element's colour instead of the colour of the cell that owns them.
    bool vertex_colors = false;
};

class ORVA_SCENE_EXPORT gls_grid3d : public glshape
{
public:
    bool create();
    // Builds the geometry and binds the grid to the view; false (the grid empty) for fewer than 2
    // elements along x or y, fewer than 2 layers (1 in modes 4 and 5) or too few elements.
    bool set_data(const intrusive_ptr<view3d> &view, const gls_grid3d_data<gls_bla_grid_element> &data);
    bool set_data(const intrusive_ptr<view3d> &view, const gls_grid3d_data<gls_xyz_grid_element> &data);
    bool clear();
    // Mode 3 keeps its grid lines on.
    bool show_grid_lines(bool show);
    bool show_grid_lines_only(bool only);
    bool set_grid_line_color(const color_4<float> &colour);
    // Transparent grids draw in the translucent pass without depth writes, opaque ones in the
    // opaque pass with them.
    bool set_transparent(bool transparent);
    // Writes the alpha into every vertex; 255 makes the grid opaque, anything else transparent.
    bool set_alpha(unsigned char alpha);
    bool set_point_size(float size);
    // Moves and recolours the vertices named by the elements' flags words (indices below the
    // vertex count; others are ignored).
    bool update_element(const gls_xyz_grid_element *elements, size_t count);
};
} // namespace ORVA
