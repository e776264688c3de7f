// The implementations behind the line segment set handles.
#pragma once

#include "shapes/polyline_impl.h"

#include <orva/scene/gls_linesegs.h>

#include <utility>
#include <vector>

namespace ORVA
{
class gls_linesegs_impl : public glshape_impl
{
public:
    explicit gls_linesegs_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    // The line state of the set: blended unless smoothing is off and the colour is opaque.
    void setup_line_state(detail::render_state &state, detail::material_state &material,
                          const detail::tile_overlay_context &c) const;
    void recompute_bounds();

    std::vector<std::pair<latlon, latlon>> segments;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    bool line_smooth = false;
};

class gls_colored_linesegs_impl : public glshape_impl
{
public:
    explicit gls_colored_linesegs_impl(uint8_t flags) noexcept : glshape_impl(flags) {}

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;
    // The factor of every vertex alpha.
    void set_alpha(float alpha) override;
    // Blended exactly when smoothing is on.
    void setup_line_state(detail::render_state &state, detail::material_state &material,
                          const detail::tile_overlay_context &c) const;
    void recompute_bounds();

    std::vector<std::pair<latloncolor, latloncolor>> segments;
    int32_t width = 1;
    uint16_t stipple = 0xFFFF;
    bool line_smooth = false;
    float alpha = 1.0f;
};
} // namespace ORVA
