// The implementations behind the polygon and ellipse handles.
#pragma once

#include "shapes/polyline_impl.h"

#include <orva/scene/gls_polygon.h>

namespace ORVA
{
class gls_polygon_impl : public glshape_impl
{
public:
    explicit gls_polygon_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    // The fill and outline of a tile; false when neither has a vertex.
    void build(detail::tile_overlay_context &c, detail::line_buffer &fill, detail::line_buffer &outline) const;

    latlon_line_t points;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    int32_t fill_style = 1;
    int32_t fill_parameter = 0;
    color_4<uint8_t> fill_color{0, 0, 0, 0};
};

class gls_ellipse_impl : public gls_polygon_impl
{
public:
    explicit gls_ellipse_impl(uint8_t flags) noexcept : gls_polygon_impl(flags) {}

    latlon centre{0, 0};
};

namespace detail
{
// The UTM zone of a position (1 + floor((longitude in degrees + 180) / 6), 60 at +180).
unsigned utm_zone_of(const latlon &p) noexcept;
// The 32 points of an ellipse around the centre.
void ellipse_ring(const latlon &centre, double a, double b, double angle, latlon_line_t &out);
} // namespace detail
} // namespace ORVA
