// The implementations behind the 3-D polyline handles of gls_polylines3d.h.
#pragma once

#include <orva/scene/gls_polylines3d.h>
#include <orva/scene/primitive_buffer.h>

#include <cstdint>
#include <map>
#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
class draw_context;

struct polylines3d_item
{
    shape_line_style line{};
    shape_fill_style fill{};
    bool polygon = false;
    bool visible = true;
};

struct polylines3d_chunk
{
    uint32_t planned_vertices = 0;
    uint32_t planned_polylines = 0;
    intrusive_ptr<primitive_buffer2<vertex_c4ubf>::inner> buffer;
};
} // namespace detail

class gls_polylines3d_base_impl : public glshape_impl
{
public:
    gls_polylines3d_base_impl() noexcept : glshape_impl(4) {}

    // Sets the origin from the first point of an input when none is set yet.
    void take_origin(const point_3<double> &first);
    // The plain path's state: false when the default colour's phase is not this one. Binds the
    // fade program when it applies; end_plain takes back what begin_plain set.
    bool begin_plain(detail::draw_context &c, bool line_smoothing, detail::material_state *&material,
                     detail::render_state *&state);
    void end_plain(detail::draw_context &c, detail::render_state *state);
    // Depth writes by the depth-write mode (0 leaves the state's own choice).
    void apply_depth_mode(detail::render_state &state) const;

    point_3<double> origin{0, 0, 0};
    bool origin_set = false;
    bool fog = false;
    bool vbo = false;
    bool alpha_test = false;
    bool smooth_shading = false;
    bool line_smooth = false;
    gls_fog_parameters fog_parameters{0, 0, 0, 0};
    int32_t depth_mode = 0;
    shape_line_style default_line{0, 1, {0, 0, 0, 255}};

private:
    bool m_program_bound = false;
};

class gls_polylines3d_impl : public gls_polylines3d_base_impl
{
public:
    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;
    // The record under the key, made when absent.
    detail::polylines3d_item &item_for(const void *ident);
    static bool draw_item_group(detail::group_hook_record &record);
    void reset_geometry();

    std::map<const void *, detail::polylines3d_item> items;
    static_primitive_buffer_vc4ubf buffer;
    bool polygon_offset_fill = false;
    float polygon_offset_factor = 0;
    float polygon_offset_units = 0;
};

class gls_huge_polylines3d_impl : public gls_polylines3d_base_impl
{
public:
    static constexpr uint32_t kChunkVertices = 0x1000000;

    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;

    std::vector<detail::polylines3d_chunk> chunks;
    // The chunk being filled; chunks.size() past the last.
    size_t cursor = 0;
};
} // namespace ORVA
