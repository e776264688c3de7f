// The implementations behind the plotters, and the distance fade they share.
#pragma once

#include <orva/scene/glparts.h>
#include <orva/scene/gls_plotters.h>

namespace ORVA
{
namespace detail
{
// The alpha of an object at distance d from the eye: not drawn (below 0) when d > far; 1 up to
// far - fade; then falling linearly to 0 at far. A fade length of 0 or below: opaque up to far.
float plot_fade(double d, double far_distance, double fade_length) noexcept;
} // namespace detail

// Drawn once per pane in the translucent phase: list byte 4 (3-D, render order 0, not cached).
class gls_parts_plotter_impl : public glshape_impl
{
public:
    gls_parts_plotter_impl() noexcept : glshape_impl(4) {}
    void draw(detail::tile_overlay_context &c) override;

    gls_parts_plotter::iplot_handler *handler = nullptr;
    std::map<uint32_t, glparts> models;
    double far_distance = 1000.0;
    double fade_length = 100.0;
};

// Drawn in the single pass of render order 2: list byte 6 (3-D, render order 2, not cached).
class gls_icon_plotter_impl : public glshape_impl
{
public:
    gls_icon_plotter_impl() noexcept : glshape_impl(6) {}
    void draw(detail::tile_overlay_context &c) override;

    gls_icon_plotter::iplot_handler *handler = nullptr;
    double far_distance = 1000.0;
    double fade_length = 100.0;
    image_buffer picture;
    size2i picture_size{0, 0};
};
} // namespace ORVA
