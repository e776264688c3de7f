// Lit solids along a line in earth-centred space: an embankment (a crest at the line's altitudes,
// sloping sides down to a wider or narrower base at the base altitudes, closed at both ends, open
// underneath) and a pipe of constant radius (a tube a segment, a sphere at every inner joint and
// discs at both ends). Both are drawn once per pane in the shape's colour.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/scene/gls_latlon_alt.h>
#include <orva/scene/glshape.h>

#include <vector>

namespace ORVA
{
// The latitude/longitude box of the points (the invalid box for none).
ORVA_SCENE_EXPORT void get_bounds(latlon_range &range, const std::vector<gls_latlon_alt> &points);

class ORVA_SCENE_EXPORT gls_trapezoid : public glshape
{
public:
    // A cached embankment is built once per pane and kept; an uncached one every frame.
    bool create(bool cached);
    bool set_line(const intrusive_ptr<view3d> &view, const std::vector<gls_latlon_alt> &points);
    // Crest and base widths in metres; negative widths are 0.
    bool set_width(double crest, double base);
    bool clear();
    // A copy extra metres higher and wider, unlit, in the colour, bound to the same view; an empty
    // handle when this one is empty.
    gls_trapezoid create_highlight(const color_4<unsigned char> &color, float extra, bool cached) const;
};

class ORVA_SCENE_EXPORT gls_cylinder : public glshape
{
public:
    bool create();
    bool set_line(const intrusive_ptr<view3d> &view, const latlonalt_line_t &points);
    // Metres; negative radii are 0 (nothing drawn).
    bool set_radius(double radius);
    bool clear();
};
} // namespace ORVA
