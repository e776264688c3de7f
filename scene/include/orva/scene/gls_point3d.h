// Coloured 3-D points: a large set of points, each at its own latitude, longitude and altitude
// (above the 6370000 m sphere, not above the terrain) and in its own colour, drawn as OpenGL
// points. The set is built into one point primitive per terrain tile when the view builds the
// tile's overlay and drawn from there in the opaque pass.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_point3d : public glshape
{
public:
    bool create();
    // Room for n points; false when that cannot be allocated.
    bool reserve(unsigned n);
    // Appends a point; nothing is redrawn and the bounds stay until finish.
    bool add_point(const latlonalt &position, const color_4<unsigned char> &colour);
    // The bounds of the points, then binds the set to the view (a bound set rebuilds).
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
};
} // namespace ORVA
