// The implementations behind the free 3-D shape handles of gls_shapes3d.h.
#pragma once

#include <orva/scene/gls_shapes3d.h>
#include <orva/scene/primitive_buffer.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
class draw_context;
} // namespace detail

// What the segment, point, surface and prism shapes share: their buffer, its stores and the offset
// that points are stored relative to, so one set_offset and one clear serve them all.
class buffered_shape3d_impl : public glshape_impl
{
public:
    explicit buffered_shape3d_impl(detail::base_primitive_buffer_impl &buffer) noexcept
        : glshape_impl(4), geometry(buffer)
    {
    }

    // Resets the buffer and empties its stores, bounds (0, 0, 0, 0), and the bound view redraws;
    // the offset stays.
    void clear_geometry();
    bool empty() const noexcept { return geometry.vertex_store.size() == 0 && geometry.index_store.size() == 0; }
    void release_buffers() override;

    detail::base_primitive_buffer_impl &geometry;
    point_3<double> offset{0, 0, 0};
};

// Opaque shapes draw in the opaque pass (1), transparent ones in the translucent pass (2); both in
// the single pass (0).
inline bool skipped_in_pass(bool opaque, int32_t pass) noexcept
{
    return (opaque && pass == 2) || (!opaque && pass == 1);
}

class gls_linesegs3d_impl : public buffered_shape3d_impl
{
public:
    gls_linesegs3d_impl() noexcept : buffered_shape3d_impl(buffer) {}
    void draw(detail::tile_overlay_context &c) override;

    static_primitive_buffer_vc4ubf buffer;
    int32_t transparency = 2;
    shape_line_style line{0, 1, {0, 0, 0, 255}};
    bool vbo = false;
    bool line_smooth = false;
};

class gls_particle3d_impl : public buffered_shape3d_impl
{
public:
    gls_particle3d_impl() noexcept : buffered_shape3d_impl(buffer) {}
    void draw(detail::tile_overlay_context &c) override;
    // No buffer objects to drop.
    void release_buffers() override {}

    static_primitive_buffer_vc4ubf buffer;
    float size = 1.0f;
    int32_t transparency = 2;
};

class gls_surface3d_impl : public buffered_shape3d_impl
{
public:
    gls_surface3d_impl() noexcept : buffered_shape3d_impl(buffer) {}
    void draw(detail::tile_overlay_context &c) override;
    bool build(const gls_surface3d_data &data);

    static_primitive_buffer_vnc4ubf buffer;
    color_4<float> grid_color{0.5f, 0.5f, 0.5f, 0.5f};
    int32_t surface_mask = 6;
    int32_t grid_mask = 0;
    bool lighting = true;
};

class gls_dynsurface3d_impl : public glshape_impl
{
public:
    gls_dynsurface3d_impl() noexcept : glshape_impl(4) {}
    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;
    bool build(const point_3<double> &offset, const gls_dynsurface3d_data &data);
    // Sorts the triangles back to front within each part when a sort is due for this eye.
    void sort_if_due(const point_3<double> &eye);
    void reset();

    static_primitive_buffer_vnc4ubf buffer;
    point_3<double> sort_eye{0, 0, 0};
    std::vector<uint64_t> part_bounds;
    color_4<unsigned char> grid_color{128, 128, 128, 0};
    int32_t sort_mode = 0;
    bool sort_due = false;
    bool depth_writes = false;
    // How many depth sorts ran (read by tests and benchmarks).
    uint32_t sorts = 0;
};

class gls_prism3d_impl : public buffered_shape3d_impl
{
public:
    gls_prism3d_impl() noexcept : buffered_shape3d_impl(buffer) {}
    void draw(detail::tile_overlay_context &c) override;
    // Appends one prism relative to the buffer origin; false for fewer than 3 points.
    bool build(const gls_prism3d_data &prism, bool with_apex);

    static_primitive_buffer_vnc4ubf buffer;
    int32_t transparency = 1;
    int32_t hatch = 40;
    bool vbo = false;
};

class gls_sphere3d_impl : public glshape_impl
{
public:
    gls_sphere3d_impl() noexcept : glshape_impl(4) {}
    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;
    void build();

    static_primitive_buffer_vnf buffer;
    double radius = -1;
    bool vbo = true;
};

} // namespace ORVA
