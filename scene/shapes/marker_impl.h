// The implementations behind the point-marker handles.
#pragma once

#include <orva/scene/gls_point.h>

#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;

// The nominal sizes of the six marker size classes.
inline constexpr int32_t kMarkerNominal[6] = {8, 10, 12, 16, 20, 24};
// The first class of the first five whose nominal size is at least n, else the last.
inline uint32_t marker_size_class(int n) noexcept
{
    for (uint32_t i = 0; i < 5; ++i)
        if (n <= kMarkerNominal[i])
            return i;
    return 5;
}
// The position that no tile holds: (2 pi, 2 pi).
inline constexpr double kNoMarkerPosition = 6.283185307179586;

// The markers' render state: blending with source alpha, the depth test always passing, the rest
// the view's defaults; so markers show through the terrain wherever they are not culled.
class render_state;
render_state &marker_state();
// The marker hit test of one position: the box of half the class's nominal size around its
// projection on the terrain (whatever the resolution scaling of the images), through the view.
bool hit_marker_box(view3d &view, const gls_hittest_info &info, const latlon &p, uint32_t size_class);
} // namespace detail

// What the four marker classes share. Their flag byte is the render order alone: never cached.
class gls_marker_impl : public glshape_impl
{
public:
    explicit gls_marker_impl(uint8_t flags) noexcept : glshape_impl(flags) {}
    void draw(detail::tile_overlay_context &) override {}

    int32_t marker_type = 0;
    uint32_t size_class = 0;
    // The outline of the three one-style classes (the coloured list draws its outline in the base colour).
    color_4<float> outline{0, 0, 0, 0};
};

class gls_point_impl : public gls_marker_impl
{
public:
    using gls_marker_impl::gls_marker_impl;
    void draw(detail::tile_overlay_context &c) override;

    latlon position{detail::kNoMarkerPosition, detail::kNoMarkerPosition};
};

class gls_points_impl : public gls_marker_impl
{
public:
    using gls_marker_impl::gls_marker_impl;
    void draw(detail::tile_overlay_context &c) override;

    latlon_line_t positions;
};

class gls_window_points_impl : public gls_marker_impl
{
public:
    using gls_marker_impl::gls_marker_impl;
    void draw(detail::tile_overlay_context &c) override;

    latlon anchor{detail::kNoMarkerPosition, detail::kNoMarkerPosition};
    std::vector<point2i> offsets;
};

class gls_colored_points_impl : public gls_marker_impl
{
public:
    using gls_marker_impl::gls_marker_impl;
    void draw(detail::tile_overlay_context &c) override;

    latloncolor_line_t positions;
};
} // namespace ORVA
