// The effect parameter table and the screen fade with the view operations that start, dim and
// clear it.
#include "glview_impl.h"
#include "temporary_records.h"

#include <orva/scene/draw_context.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// A timed fade takes 1.5 s.
constexpr uint32_t kFadeMilliseconds = 1500;
} // namespace

gleffect_parameter::~gleffect_parameter() = default;

// An unknown name reads as 0.0 and is not added to the table; a null name is looked up as the
// empty string.
double gleffect_parameter_impl::get(const char *name)
{
    const auto it = values.find(CStringA(name != nullptr ? name : ""));
    return it != values.end() ? it->second : 0.0;
}

// Adds or overwrites the entry. Null maps to the same empty key as in get(), so the two stay
// consistent.
void gleffect_parameter_impl::set(const char *name, double value)
{
    values[CStringA(name != nullptr ? name : "")] = value;
}

namespace detail
{
// Posts the stored command only while the stored window still exists, since it may have been
// closed during the fade.
void screen_fade::notify_requester() const
{
    platform::window_host *host = platform::get_window_host();
    if (notify != nullptr && host != nullptr && host->is_window(notify))
        host->post_command(notify, command);
}

float screen_fade::start(int32_t new_state, platform::HWND window, uint16_t command_id, float target)
{
    // The running fade is superseded: its requester learns it at once.
    state = 0;
    // Must run before notify and command are overwritten, or the message would go to the new
    // requester.
    notify_requester();
    state = new_state;
    notify = window;
    command = command_id;
    // Also maps NaN to 0.
    alpha = target >= 1.0f ? 1.0f : target > 0.0f ? target : 0.0f;
    return alpha;
}

// Draws black over the rectangle and returns true while a timed fade still needs frames. States 1
// and 2 are the running fade-in and fade-out, 3 and 4 the same two waiting for their first draw, 5
// a fixed dim and 0 nothing.
bool screen_fade::draw(draw_context &context, const platform::RECT &r)
{
    if (state == 0)
        return false;
    const auto overlay = [&](double a) {
        static_fixed_primitive_buffer_vf<4, 4, 1> quad;
        vertex_f *v = quad.add_vertices(4);
        const float corners[4][2] = {{float(r.left), float(r.top)},
                                     {float(r.right), float(r.top)},
                                     {float(r.right), float(r.bottom)},
                                     {float(r.left), float(r.bottom)}};
        for (int i = 0; i < 4; ++i)
        {
            v[i].position[0] = corners[i][0];
            v[i].position[1] = corners[i][1];
            v[i].position[2] = 0;
        }
        static constexpr uint32_t kIndices[4] = {0, 1, 2, 3};
        quad.begin_group(mode_quads, 0);
        quad.append_indices(kIndices, 4);

        material_state material{uncounted};
        material.mask = kMaterialColor;
        material.color[0] = material.color[1] = material.color[2] = 0;
        material.color[3] = float(a);
        render_state overlay_state{uncounted};
        overlay_state.enable_bits = kCapBlend | kCapDepthTest;
        overlay_state.mask = kStateBlendFunc | kStateDepthFunc;
        overlay_state.blend_src = 4; // GL_SRC_ALPHA
        overlay_state.blend_dst = 5; // GL_ONE_MINUS_SRC_ALPHA
        // The overlay has to cover the scene whatever depth is already stored.
        overlay_state.depth_func = 7; // GL_ALWAYS
        draw_with_records(context, quad, &material, &overlay_state);
    };
    if (state == 5)
    {
        // dim is the brightness left: 1.0 leaves the picture as it is, 0.25 lays black over it at
        // 0.75.
        overlay(1.0 - dim);
        return false;
    }
    const uint32_t now = platform::GetTickCount();
    if (state == 3 || state == 4)
    {
        // The clock starts at the first draw rather than at the request, so a slow first frame
        // doesn't shorten the fade.
        state = state == 3 ? 1 : 2;
        start_tick = now;
    }
    // The unsigned difference stays right when the tick count wraps. With alpha 1, 300 ms into a
    // fade-in t becomes 1200 and the black is at 0.8; 300 ms into a fade-out it is at 0.2.
    uint32_t t = std::min(now - start_tick, kFadeMilliseconds);
    if (state == 1)
        t = kFadeMilliseconds - t;
    overlay(double(t) * alpha / kFadeMilliseconds);
    const bool ended = (state == 1 && t == 0) || (state == 2 && t == kFadeMilliseconds);
    if (!ended)
        return true;
    // A fade-out to a partial alpha does not enter here: it keeps state 2, so later draws go on
    // showing the overlay at that alpha.
    if (state == 1 || alpha == 1.0f)
    {
        state = 0;
        notify_requester();
        notify = nullptr;
        command = 0;
        alpha = 1.0f;
    }
    return false;
}
} // namespace detail

void glview_impl::start_fade_in(platform::HWND notify, int command, float alpha)
{
    fade.start(3, notify, uint16_t(command), alpha);
    redraw();
}

void glview_impl::start_fade_out(platform::HWND notify, int command, float alpha)
{
    fade.start(4, notify, uint16_t(command), alpha);
    redraw();
}

void glview_impl::set_screen_dim(double value)
{
    // State 5 has no clock and holds until another state is set.
    fade.state = 5;
    fade.dim = value;
    redraw();
}

void glview_impl::clear_screen_dim()
{
    fade.state = 0;
    fade.dim = 1.0;
    redraw();
}
} // namespace ORVA
