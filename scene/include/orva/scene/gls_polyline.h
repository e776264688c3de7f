// Draped polylines: a line of one colour, width and stipple laid on the terrain tile by tile
// (optionally closed, simplified from far away, along great circles, or standing as a curtain), and
// its sister with a colour per point.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>

namespace ORVA
{
// Whether segments follow great circles: 2 is off, anything else on.
enum use_gcr_mode : int32_t
{
    use_gcr_default = 0,
    use_gcr_on = 1,
    use_gcr_off = 2,
};

class ORVA_SCENE_EXPORT gls_polyline : public glshape
{
public:
    bool create(bool cached = false, glsRenderOrder order = gls_render_order_default);

    // Replace the points and bind the shape to the view; false beyond 2^32 - 1 points.
    bool set_line(const intrusive_ptr<view3d> &view, const latlon_line_t &line);
    bool set_line(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count);
    bool set_line(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    bool add(const intrusive_ptr<view3d> &view, const latlon &point);
    bool clear();

    bool set_close(bool closed);
    bool is_close() const;
    // 1 or more: pixels, clamped to 20; 0 or less: -1 to -20, times the target's pixel scale.
    bool set_width(int width);
    int get_width() const;
    bool set_stipple(unsigned short pattern);
    unsigned short get_stipple() const;
    // Colour, width and the stipple of the style's line type.
    bool set_linestyle(const shape_line_style &style);
    bool set_simplify(bool simplify);
    bool is_simplify() const;
    bool set_extrude(bool extrude, double height);
    // Takes effect when the points are next set.
    bool set_use_gcr_mode(use_gcr_mode mode);
    bool hittest(const gls_hittest_info &info) const;
    // A new polyline of the same points and properties, width + extra, solid, in colour.
    gls_polyline create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const;
};

class ORVA_SCENE_EXPORT gls_colored_polyline : public glshape
{
public:
    bool create(bool cached = false);

    bool set_line(const intrusive_ptr<view3d> &view, const latloncolor *points, unsigned count);
    bool set_line(const intrusive_ptr<view3d> &view, const latloncolor_line_t &line);
    bool clear();
    bool set_close(bool closed);
    bool is_close() const;
    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    // The style's width as it is and the stipple of its line type; its colour is not used.
    bool set_linestyle(const shape_line_style &style);
    // Translucent (drawn in the translucent pass) or opaque (the opaque pass).
    bool set_transparent(bool transparent);
    bool hittest(const gls_hittest_info &info) const;
    gls_colored_polyline create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const;
};
} // namespace ORVA
