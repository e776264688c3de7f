// Coloured 3-D triangle sets and flat ground arrows.
//
// gls_triangles3d: triangles between points given with latitude, longitude, altitude and colour,
// at their own altitudes; built per terrain tile from the triangles with a corner in the tile.
// gls_arrow2d: one flat arrow on the terrain at a position, pointing along a direction, its length
// an angle on the globe or a fixed number of screen pixels; drawn tile by tile.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_triangles3d : public glshape
{
public:
    bool create();
    bool reserve_points(unsigned n);
    // Room for n triangles.
    bool reserve_indices(unsigned n);
    bool add_point(const latlonalt &position, const color_4<unsigned char> &colour);
    // A triangle of three point indices; a triangle with an index not below the point count is
    // left out when the tiles are built.
    bool add_index(unsigned a, unsigned b, unsigned c);
    // The bounds of the points (all zero without points), then binds the set to the view.
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
};

class ORVA_SCENE_EXPORT gls_arrow2d : public glshape
{
public:
    // 0: the arrow starts at the position and points along the direction; 1: it lies on the
    // direction side with its tip on the position.
    enum arrow_type : int32_t
    {
        arrow_from_position = 0,
        arrow_to_position = 1,
    };

    bool create();
    // The direction is stored as a unit vector (a zero one as it is); the length in radians.
    bool set_arrow(const intrusive_ptr<view3d> &view, const latlon &position, const vector_2<double> &direction,
                   double length);
    // These take effect at the next redraw; they ask for none.
    bool set_type(arrow_type type);
    bool enable_fixed(double pixels);
    bool disable_fixed();
    // Hides the arrow (length 0).
    bool clear();
};
} // namespace ORVA
