// The implementations behind the embankment and pipe handles of gls_trapezoid.h.
#pragma once

#include <orva/scene/gls_trapezoid.h>
#include <orva/scene/primitive_buffer.h>

#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
class draw_context;
} // namespace detail

// The radius of the globe the solids stand on.
inline constexpr double kSolidEarthRadius = 6370000.0;

// What the two solids share: they are built afresh into a buffer of positions and normals, drawn
// at once (draw) or kept as a pane entry (build_tile_overlay).
class solid_shape_impl : public glshape_impl
{
public:
    using glshape_impl::glshape_impl;

    void draw(detail::tile_overlay_context &c) override;
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    // Whether there is anything to draw (two points and a size).
    virtual bool drawable() const = 0;
    // 1 the opaque pass, 2 the translucent one.
    virtual int32_t phase() const = 0;
    virtual bool lit() const = 0;
    // Appends the geometry relative to the buffer's origin.
    virtual void build(detail::primitive_buffer2<detail::vertex_nf>::inner &buffer) const = 0;

    // The buffer origin: the centre of the bounds on the sphere.
    point_3<double> buffer_origin() const;
    // The material of the shape's colour and the view's state for it.
    void fill_material(detail::material_state &m) const;
    detail::render_state *state_for(detail::draw_context &c) const;
};

class gls_trapezoid_impl : public solid_shape_impl
{
public:
    explicit gls_trapezoid_impl(bool cached) noexcept : solid_shape_impl(uint8_t((cached ? 8 : 0) + 4)) {}

    bool drawable() const override;
    int32_t phase() const override;
    bool lit() const override { return lit_flag; }
    void build(detail::primitive_buffer2<detail::vertex_nf>::inner &buffer) const override;

    std::vector<gls_latlon_alt> points;
    double crest_half = 0;
    double base_half = 0;
    bool lit_flag = true;
};

class gls_cylinder_impl : public solid_shape_impl
{
public:
    gls_cylinder_impl() noexcept : solid_shape_impl(12) {}

    bool drawable() const override { return points.size() >= 2 && radius > 0; }
    int32_t phase() const override { return 1; }
    bool lit() const override { return true; }
    void build(detail::primitive_buffer2<detail::vertex_nf>::inner &buffer) const override;

    latlonalt_line_t points;
    double radius = 1.0;
};

namespace detail
{
// The half-width angle of a width in metres: max(0, asin(width / 6370000) / 2).
double half_width_angle(double width);
} // namespace detail
} // namespace ORVA
