// The implementation behind gls_parts.
#pragma once

#include <orva/scene/gls_parts.h>

namespace ORVA
{
// Drawn once per pane in the opaque phase: list byte 4 (3-D, render order 0, not cached).
class gls_parts_impl : public glshape_impl
{
public:
    static constexpr uint8_t kListByte = 4;
    gls_parts_impl() noexcept : glshape_impl(kListByte) {}

    void draw(detail::tile_overlay_context &c) override;

    // The alpha at distance d from the eye for the fade distance (0 or less: 2500 m); below 0 when
    // the model is not drawn at all.
    static float fade_alpha(double d, double fade_distance) noexcept;
    // The anchor, bounds and view binding both place forms share.
    void place(const intrusive_ptr<view3d> &v, const latlonalt &where);

    glparts model;
    point_3<double> anchor{0, 0, 0};
    vector_3<double> direction1{0, 0, 0};
    vector_3<double> direction2{0, 0, 0};
    bool explicit_orientation = false;
    double fade_distance = 0;
};
} // namespace ORVA
