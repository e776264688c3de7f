// The implementations behind the screen overlay shape handles.
#pragma once

#include <orva/scene/gls_shape2d.h>
#include <orva/scene/primitives.h>

#include <utility>
#include <vector>

namespace ORVA
{
class gls_polyline2d_impl : public glshape2d_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;

    std::vector<point_2<double>> points;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    bool closed = false;
};

class gls_linesegs2d_impl : public glshape2d_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;
    // Width and stipple; blended unless the colour is opaque; depth test less-or-equal.
    void setup_line_state(detail::render_state &state, detail::material_state &material,
                          const detail::tile_overlay_context &c) const;

    std::vector<std::pair<point_2<double>, point_2<double>>> segments;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
};

class gls_text2d_impl : public glshape2d_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;

    static_text_primitive primitive;
    color_4<float> back_color{0, 0, 0, 0};
    color_4<float> frame_color{0, 0, 0, 0};
    font_type type = 2;
    point_2<double> position{0, 0};
    int32_t pane = -3;
    // Horizontal in the high byte, vertical in the low byte: 0 middle, 1 right / top, 0xFF left / bottom.
    uint16_t alignment = 0;
    bool bold = false;
};

class gls_rect2d_impl : public glshape2d_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;

    rect_2<double> rect{0, 0, 0, 0};
};

class gls_point2d_impl : public glshape2d_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;

    int32_t marker_type = 0;
    uint32_t size_class = 0;
    color_4<float> outline{0, 0, 0, 0};
    // z < 0: no point.
    point_3<double> position{0, 0, -1.0};
};
} // namespace ORVA
