// A coloured quadrilateral grid laid on the terrain: grid points given row by row, each with a
// position and a colour, and every quadrilateral between four neighbours filled, following the
// terrain, in the colour of its first corner. Always built per tile and kept with the tile.
#pragma once

#include <orva/geodata/array_2.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
struct gls_mesh2d_cell
{
    latlon position;
    color_4<unsigned char> colour;
};

class ORVA_SCENE_EXPORT gls_mesh2d : public glshape
{
public:
    bool create(glsRenderOrder order = gls_render_order_default);
    // Copies the grid and binds the shape to the view; an empty grid (or one without cells) empties
    // the mesh and gives false.
    bool set_data(const intrusive_ptr<view3d> &view, const array_2<gls_mesh2d_cell> &grid);
    bool clear();
};
} // namespace ORVA
