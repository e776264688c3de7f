// Point markers: screen-sized symbols (point_marker_type) standing on the terrain at geographic
// positions, drawn as a fill image and an outline image of the view's marker bitmaps. One marker,
// a list of one style, markers at window offsets from one anchor, and a list with a fill colour
// per element.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>
#include <orva/scene/gls_icon.h>
#include <orva/scene/shape_styles.h>

#include <vector>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_marker_base : public glshape
{
public:
    // False for a type outside 0 to 10; the size becomes the class of 8, 10, 12, 16, 20 or 24 pixels.
    bool set_marker_type(point_marker_type type, int size);
    // The type and the nominal size of the class.
    bool get_marker_type(point_marker_type &type, int &size) const;
};

class ORVA_SCENE_EXPORT gls_colored_marker_base : public gls_marker_base
{
public:
    using glshape::get_color;
    using glshape::set_color;
    bool set_color(const color_4<float> &fill, const color_4<float> &outline);
    bool get_color(color_4<float> &fill, color_4<float> &outline) const;
    // Both colours, then type and size without the range test (another type draws nothing).
    bool set_style(const shape_marker_style &style);
    bool get_style(shape_marker_style &style) const;
};

class ORVA_SCENE_EXPORT gls_point : public gls_colored_marker_base
{
public:
    bool create(glsRenderOrder order = gls_render_order_default);
    bool set_point(const intrusive_ptr<view3d> &view, const latlon &position);
    // The position (2 pi, 2 pi), which no tile holds; the binding stays.
    bool clear();
    // Whether the info's window point lies in the box of half the nominal size around the marker's
    // projection on the terrain; false when unbound or cleared.
    bool hittest(const gls_hittest_info &info) const;
    // Latitude and longitude 0 on an empty handle.
    latlon get_point() const;
    // A filled square of the class's nominal size on the marker, bound to its view; the int is
    // not used. An empty icon on an empty handle.
    gls_icon create_highlight(const color_4<unsigned char> &colour, int) const;
    static gls_icon create_highlight(const intrusive_ptr<view3d> &view, const latlon &position, int size,
                                     const color_4<unsigned char> &colour, int);
};

class ORVA_SCENE_EXPORT gls_points : public gls_colored_marker_base
{
public:
    bool create(glsRenderOrder order = gls_render_order_default);
    bool set_points(const intrusive_ptr<view3d> &view, const latlon *positions, unsigned count);
    bool add(const intrusive_ptr<view3d> &view, const latlon &position);
    bool reserve(unsigned count);
    bool clear();
    // The first position, in list order, that is hit; -1 for none, an empty list or an unbound handle.
    int hittest(const gls_hittest_info &info) const;
    // An empty list on an empty handle.
    const latlon_line_t &get_points() const;
    // The highlight of the position at the index; an empty icon when the index is not below the count.
    gls_icon create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const;
};

class ORVA_SCENE_EXPORT gls_window_points : public gls_colored_marker_base
{
public:
    bool create(glsRenderOrder order = gls_render_order_default);
    // Markers at window pixel offsets (x right, y up) from the anchor's projection.
    bool set_points(const intrusive_ptr<view3d> &view, const latlon &anchor, const point2i *offsets,
                    unsigned count);
    bool clear();
};

class ORVA_SCENE_EXPORT gls_colored_points : public gls_marker_base
{
public:
    using glshape::get_color;
    using glshape::set_color;
    bool create(glsRenderOrder order = gls_render_order_default);
    // The style's outline colour becomes the base colour; its fill colour is not used.
    bool set_style(const shape_marker_style &style);
    bool get_style(shape_marker_style &style) const;
    bool get_frame_color(color_4<float> &colour) const;
    bool set_points(const intrusive_ptr<view3d> &view, const latloncolor *positions, unsigned count);
    bool add(const intrusive_ptr<view3d> &view, const latloncolor &position);
    bool reserve(unsigned count);
    bool clear();
    int hittest(const gls_hittest_info &info) const;
    unsigned count() const;
    gls_icon create_highlight(unsigned index, const color_4<unsigned char> &colour, int) const;
};
} // namespace ORVA
