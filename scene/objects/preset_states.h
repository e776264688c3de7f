// The view's preset records by the names the 3-D shapes know them by. The view configures them
// once (view_resources::set_up); the shapes set only their depth-write flag, point size or lighting
// bits just before a draw.
#pragma once

#include <orva/scene/render_state.h>
#include <orva/scene/view_resources.h>

namespace ORVA::detail::presets
{
// Lighting, blending, back-face culling, depth test, filled polygons, smooth shading.
inline render_state &lit(view_resources &r) noexcept { return r.state_6; }
// Back-face culling and depth test, no blending, no lighting.
inline render_state &unlit_opaque(view_resources &r) noexcept { return r.state_9; }
// The same with blending and without depth writes.
inline render_state &unlit_translucent(view_resources &r) noexcept { return r.state_8; }
// Blending, depth test less-or-equal, no depth writes, no lighting; flat or smooth shade model.
inline render_state &flat_surface(view_resources &r) noexcept { return r.state_20; }
inline render_state &smooth_surface(view_resources &r) noexcept { return r.state_19; }
// Polygons drawn as lines front and back, blending, no depth writes, no culling.
inline render_state &wire(view_resources &r) noexcept { return r.state_32; }
// Filled polygons with polygon offset (1, 1), depth test less, point smoothing, no culling.
inline render_state &grid_fill(view_resources &r) noexcept { return r.state_33; }
// Polygons as lines of width 1, blending, depth test less-or-equal.
inline render_state &grid_line(view_resources &r) noexcept { return r.state_34; }
// Polygon offset fill (1, 1), line smoothing, depth test less, back-face culling.
inline render_state &face(view_resources &r) noexcept { return r.state_35; }
// Front and back polygons as lines, line smoothing, depth test less-or-equal, culling.
inline render_state &edge(view_resources &r) noexcept { return r.state_36; }
// Point smoothing, blending, depth test less-or-equal, no depth writes; the shape sets the size.
inline render_state &points(view_resources &r) noexcept { return r.state_40; }
// The records group callbacks fill just before a group is drawn.
inline material_state &scratch_material(view_resources &r) noexcept { return r.material_47; }
inline render_state &scratch_state(view_resources &r) noexcept { return r.state_49; }
// Every material value at the OpenGL default.
inline material_state &default_material(view_resources &r) noexcept { return r.material_12; }

// Sets a state's depth-write flag with its mask bit.
inline void set_depth_writes(render_state &s, bool on) noexcept
{
    s.mask |= kStateDepthMask;
    s.depth_mask = on ? 1 : 0;
}
} // namespace ORVA::detail::presets
