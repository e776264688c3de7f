// 3-D polylines, polygons with holes and quad strips in earth-centred space, not draped: plain
// pieces coloured per vertex and drawn in the shape's default line style, or items under a
// caller's key with their own line or fill style and visibility; and a variant for very large sets
// of plain polylines, split over several buffers planned in advance.
//
// Points are earth-centred metres, or latitude and longitude (radians) with an altitude above the
// sphere of 6370000 m. Plain pieces can fade with the distance from the eye.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/lines.h>
#include <orva/scene/gls_compound.h>
#include <orva/scene/glshape.h>

#include <list>
#include <vector>

namespace ORVA
{
// The distance fade: alpha runs from max_alpha at min_distance to min_alpha at max_distance.
struct gls_fog_parameters
{
    double min_distance;
    double max_distance;
    float min_alpha;
    float max_alpha;
};

class ORVA_SCENE_EXPORT gls_polylines3d_base : public glshape
{
public:
    // The point stored vertices are relative to (else the first point added); used from the next finish.
    bool set_offset(const point_3<double> &offset);
    // The style of the plain pieces; widths above 0 within 1..20, 0 and below within -20..-1.
    bool set_default_linestyle(const shape_line_style &style);
    bool enable_fog(bool on);
    bool enable_vbo(bool on);
    bool enable_alpha_test(bool on);
    bool set_smooth_shading(bool on);
    bool enable_line_smooth(bool on);
    bool enable_zwriting(bool on);
    // False, and the fade off, unless min_distance < max_distance and 0 <= min_alpha < max_alpha <= 1.
    bool set_fog_parameters(const gls_fog_parameters &parameters);
};

class ORVA_SCENE_EXPORT gls_polylines3d : public gls_polylines3d_base
{
public:
    bool create();
    bool reserve(unsigned vertices, unsigned polylines);

    // Plain polylines (at least 2 points), coloured per vertex or in one colour.
    bool add_polyline(const std::vector<point_3<double>> &points, const std::vector<color_4<unsigned char>> &colors,
                      bool reverse);
    bool add_polyline(const point_3<double> *points, const color_4<unsigned char> *colors, unsigned count,
                      bool reverse);
    bool add_polyline(const std::vector<point_3<double>> &points, const color_4<unsigned char> &color);
    bool add_polyline(const latlonalt_line_t &points, const std::vector<color_4<unsigned char>> &colors, bool reverse);
    bool add_polyline(const latlonalt_line_t &points, const color_4<unsigned char> &color);
    // Item pieces under style.ident; adding under a key again restyles everything under it.
    bool add_polyline(const std::vector<point_3<double>> &points, const __gls_compound_line_style &style);
    bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style);
    bool add_polygon(const std::vector<point_3<double>> &outer, const std::list<std::vector<point_3<double>>> &holes,
                     const __gls_compound_fill_style &style);
    bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                     const __gls_compound_fill_style &style);
    bool add_polygon(const std::vector<point_3<double>> &outer, const __gls_compound_fill_style &style);
    bool add_polygon(const latlonalt_line_t &outer, const __gls_compound_fill_style &style);
    bool add_quad_strip(const std::vector<point_3<double>> &points, const __gls_compound_fill_style &style);
    bool add_quad_strip(const latlonalt_line_t &points, const __gls_compound_fill_style &style);

    bool set_linestyle(const void *ident, const shape_line_style &style);
    // Pattern 40 becomes a solid fill, pattern 41 no fill.
    bool set_fillstyle(const void *ident, const shape_fill_style &style);
    bool set_item_visible(const void *ident, bool visible);
    bool enable_polygon_offset_fill(bool on);
    bool set_polygon_offset(float factor, float units);

    // Binds the shape (an empty one stays unbound).
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
};

class ORVA_SCENE_EXPORT gls_huge_polylines3d : public gls_polylines3d_base
{
public:
    bool create();
    // Plans one polyline of that many vertices; call it for every polyline, in order, first.
    bool reserve(unsigned vertices);
    bool finish_reserve();
    // The planned polylines in the planned order; false once past the last planned buffer.
    bool add_polyline(const std::vector<point_3<double>> &points, const std::vector<color_4<unsigned char>> &colors,
                      bool reverse);
    bool add_polyline(const point_3<double> *points, const color_4<unsigned char> *colors, unsigned count,
                      bool reverse);
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
};
} // namespace ORVA
