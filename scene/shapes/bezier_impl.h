// The implementation behind the Bezier curve handle, and its sampling.
#pragma once

#include "shapes/polyline_impl.h"

#include <orva/scene/gls_bezier.h>

namespace ORVA
{
namespace detail
{
// The chain of cubic segments of the control points sampled at t = 0.1, 0.2, ... (adding 0.1 while
// below 1), each segment from its first control point, then the last segment's end point: 11 K + 1
// points for K segments, none for fewer than 4 control points. Latitude and longitude are
// interpolated as plain numbers.
void sample_bezier(const latlon *points, size_t count, latlon_line_t &out);
} // namespace detail

class gls_bezier_impl : public glshape_impl
{
public:
    explicit gls_bezier_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    void build(detail::tile_overlay_context &c, detail::line_buffer &buffer) const;

    latlon_line_t points;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
};
} // namespace ORVA
