// 3-D arrow fields: up to millions of arrows in earth-centred space, each a shaft from a start
// point to a tip, optionally with a tetrahedral head, in its own colour. With animation the field
// is built four times, each arrow shifted along itself, and the view's animation counter picks the
// copy drawn, so the arrows march forward in steps of the view's 200 ms animation timer.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>

#include <vector>

namespace ORVA
{
struct arrow3d_item
{
    point_3<double> from;
    point_3<double> to;
    color_4<unsigned char> color;
};

struct gls_arrow3d_data
{
    std::vector<arrow3d_item> arrows;
    // The extent of the arrows: the shape's bounds; its centre at altitude 0 is the vertex origin.
    latlon_range range{0, 0, 0, 0};
    // Radius of the head's base; 0 or less draws shafts only.
    double head_radius = 0;
    // Distance from the tip back to the head's base.
    double head_length = 0;
    // Divisor of the per-phase shift; 0 or less counts as 1.
    double speed = 1;
    bool animate = false;
    // 1: shafts only whatever the head radius, drawn opaque.
    int32_t mode = 0;
};

class ORVA_SCENE_EXPORT gls_arrow3d : public glshape
{
public:
    bool create();
    // Rebuilds the whole field and binds it to the view; false for no arrows (the old field gone).
    bool set_data(const intrusive_ptr<view3d> &view, const gls_arrow3d_data &data);
    bool clear();
    bool set_transparent(bool transparent);
    // Outlines the heads in the edge colour.
    bool show_edge_lines(bool show);
    bool set_edge_line_color(const color_4<float> &colour);
};
} // namespace ORVA
