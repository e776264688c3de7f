// The state of a 3-D arrow field: one list of vertex buffers per animation phase.
#pragma once

#include <orva/scene/gls_arrow3d.h>

#include "objects/buffer_aids.h"
#include "shapes/shape_base.h"

#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
}

class gls_arrow3d_impl : public glshape_impl
{
public:
    // Arrows per buffer.
    static constexpr size_t kChunk = 1000000;
    // Group user values: shafts and head triangles.
    static constexpr uint64_t kShaftTag = 3;
    static constexpr uint64_t kHeadTag = 6;

    gls_arrow3d_impl() noexcept : glshape_impl(4) {}
    ~gls_arrow3d_impl() override { timer.set_running(false); }

    void draw(detail::tile_overlay_context &c) override;
    void release_buffers() override;

    // Drops every buffer and stops the animation registration.
    void drop();
    bool build(const intrusive_ptr<view3d> &view, const gls_arrow3d_data &data);
    // Builds phase `phase` of `phases` into its list (phases 1: no shift).
    void build_phase(const gls_arrow3d_data &data, int phase, int phases);

    std::vector<intrusive_ptr<detail::color_vertex_buffer>> lists[5];
    int32_t phase_count = 1;
    // 1 opaque, 2 transparent.
    int32_t transparency = 1;
    bool edge_lines = false;
    uint8_t edge_color[4] = {128, 128, 128, 64};
    bool shafts_only = false;
    int32_t current_phase = 0;
    detail::animation_timer timer;
};
} // namespace ORVA
