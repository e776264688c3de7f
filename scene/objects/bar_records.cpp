// The leader lines of the bar shapes.
#include "objects/bar_records.h"

#include "shapes/draping_passes.h"
#include "shapes/polyline_impl.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>

#include "line_stipple.h"
#include "state_codes.h"

namespace ORVA::detail
{
namespace
{
// From this pane tilt on the lines are drawn over everything.
constexpr double kOverlayTilt = 1.0471975511965976;
} // namespace

uint8_t overlay_depth_func(const draw_context &context) noexcept
{
    return context.camera != nullptr && context.camera->frame_pose.tilt >= kOverlayTilt ? kAlways : kLessOrEqual;
}

void fill_leader_state(render_state &s, const shape_line_record &line, const draw_context &context,
                       int32_t pixel_scale)
{
    fill_line_state(s, line_pixels(line.width, pixel_scale), stipple_of_line_type(line.style), false);
    // The leaders write depth as the view does by default.
    s.mask &= ~kStateDepthMask;
    s.depth_func = overlay_depth_func(context);
}

void draw_leader_lines(tile_overlay_context &c, static_primitive_buffer_vf &lines, const shape_line_record &line)
{
    if (lines.vertex_store.empty() && lines.index_store.empty())
        return;
    render_state state(uncounted);
    fill_leader_state(state, line, *c.context, c.pixel_scale);
    material_state material(uncounted);
    material.mask |= kMaterialColor;
    material.color[0] = line.colour.r / 255.0f;
    material.color[1] = line.colour.g / 255.0f;
    material.color[2] = line.colour.b / 255.0f;
    material.color[3] = line.colour.a / 255.0f;
    lines.state = &state;
    lines.material = &material;
    c.context->applied_state = 0;
    c.context->applied_material = 0;
    group_builder g = lines.begin_group(mode_lines, 0);
    append_sequential_indices(g, 0, lines.vertex_count());
    lines.draw(*c.context);
    lines.state = nullptr;
    lines.material = nullptr;
}
} // namespace ORVA::detail
