// Draped polygons: a simple ring of latitude/longitude points drawn as a fill (solid or hatched)
// with an outline, laid on the terrain tile by tile; and the ellipse, a polygon of 32 points around
// a centre.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_polygon : public glshape
{
public:
    bool create(bool cached = false);

    // Sets the ring (repeated points dropped, turned clockwise when given the other way) and binds
    // the shape; false, with an empty ring, for fewer than 3 distinct points.
    bool set_points(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count);
    bool set_points(const intrusive_ptr<view3d> &view, const latlon_line_t &points);
    bool clear();
    // The outline: colour, width and stipple as a polyline takes them.
    bool set_linestyle(const shape_line_style &style);
    // The fill: style 0 solid, 1 none, 2 hatched with the pattern (40 solid, 41 none).
    bool set_fillstyle(const shape_fill_style &style);
    bool get_fillstyle(shape_fill_style &style) const;
    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    int get_width() const;
    unsigned short get_stipple() const;
    bool hittest(const gls_hittest_info &info) const;
    // An outline of the same ring, width + extra, solid, without fill, in colour.
    gls_polygon create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const;
};

class ORVA_SCENE_EXPORT gls_ellipse : public gls_polygon
{
public:
    bool create(bool cached = false);

    // A circle of that radius in metres.
    bool set(const intrusive_ptr<view3d> &view, const latlon &centre, double radius);
    // Semi-axes a (along the angle) and b in metres in the plane of the centre's UTM zone, the angle
    // counter-clockwise from east; false for a or b not above 0.
    bool set(const intrusive_ptr<view3d> &view, const latlon &centre, double a, double b, const angle_2<double> &angle);
    gls_ellipse create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const;
};
} // namespace ORVA
