// The implementations behind the polyline handles, and the line render state they share with the
// other line shapes.
#pragma once

#include "shapes/line_draping.h"

#include <orva/scene/gls_polyline.h>
#include <orva/scene/render_state.h>

#include <vector>

namespace ORVA::detail
{
// Fills a line render state: blending with source alpha, depth test less-or-equal without depth
// writes, smoothing on, lighting off, the stipple on with repeat = width clamped to 1..256; face
// culling off for curtains.
void fill_line_state(render_state &s, float width, uint16_t stipple, bool extruded);
// The pixel width of a line width (a negative -w is w times the pixel scale).
float line_pixels(int32_t width, int32_t pixel_scale) noexcept;
// The shared line state of the view, and a material of the colour, for a line drawn at once.
void draw_line_buffer(base_primitive_buffer_impl &buffer, tile_overlay_context &c, const float (&color)[4],
                      int32_t width, uint16_t stipple, bool extruded);
// A kept line entry of the tile: the buffer with a state and material of its own.
void keep_line_buffer(const intrusive_ptr<base_primitive_buffer_impl> &buffer, tile_overlay_context &c,
                      const float (&color)[4], int32_t width, uint16_t stipple, bool extruded, int32_t phase);
// A kept line entry with an unlit state of its own (opaque when the colour's alpha is exactly 1,
// else blended) carrying the line width and stipple.
void keep_unlit_line_buffer(const intrusive_ptr<base_primitive_buffer_impl> &buffer, tile_overlay_context &c,
                            const float (&color)[4], int32_t width, uint16_t stipple, int32_t phase);

// Whether a pick position lies within the tolerance of a line: inside its bounds grown by the
// tolerance, then nearer than the tolerance.
template <class Line>
bool hit_line(const glshape_impl &s, const Line &points, bool closed, const gls_hittest_info &info)
{
    latlon_range grown = s.bounds;
    grown.inflate(info.tolerance, info.tolerance);
    if (!grown.contains(info.position))
        return false;
    latlon_position pos;
    const double d = points.distance(info.position, pos, closed);
    return d >= 0 && d < info.tolerance;
}
} // namespace ORVA::detail

namespace ORVA
{
class gls_polyline_impl : public glshape_impl
{
public:
    explicit gls_polyline_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    // Stores the points, rebuilds the great-circle points and bounds and binds the shape.
    bool set_points(const intrusive_ptr<view3d> &v, const latlon *points, size_t count);
    void update_geometry();
    // The tile's geometry into the buffer (its origin is set to the tile centre).
    void build(detail::tile_overlay_context &c, detail::line_buffer &buffer) const;

    latlon_line_t points;
    std::vector<point_3<double>> great_circle_points;
    double extrude_height = 0;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    bool closed = false;
    bool simplify = false;
    bool extrude = false;
    bool great_circle = true;
};

class gls_colored_polyline_impl : public glshape_impl
{
public:
    explicit gls_colored_polyline_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    void build(detail::tile_overlay_context &c, detail::color_line_buffer &buffer) const;

    latloncolor_line_t points;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    int32_t mode = 2;
    bool closed = false;
};
} // namespace ORVA
