// A smooth curve laid on the terrain: control points turned once into a chain of cubic Bezier
// segments, sampled into a point list that is then draped tile by tile like a polyline.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_bezier : public glshape
{
public:
    bool create(bool cached = false);

    // Replaces the curve by the sampling of the control points (segment k: points 3k to 3k + 3;
    // fewer than 4 points give an empty curve) and binds the shape to the view.
    bool set_control_points(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count);
    bool set_control_points(const intrusive_ptr<view3d> &view, const latlon_line_t &points);
    bool clear();

    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    bool set_linestyle(const shape_line_style &style);
    int get_width() const;
    unsigned short get_stipple() const;
    bool hittest(const gls_hittest_info &info) const;
    // A new curve of the same points, width + extra (not clamped), solid, in colour.
    gls_bezier create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const;
};
} // namespace ORVA
