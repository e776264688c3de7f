// The view's window procedure and frame loop: painting with the frame-rate ring, one window frame
// (panes, environment, loading state, screen overlay), the four view timers with the animation
// mask, live rendering, the guide widths on resizing and the function keys.
#include "glview_impl.h"

#include "gl_api.h"
#include "shapes/draping_passes.h"
#include "temporary_records.h"

#include <orva/geodata/handler.h>

#include <orva/scene/primitives.h>

#include <platform/gl_surface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace ORVA
{
namespace
{
using detail::kAnimationTimer;
using detail::kClockTimer;
// With the two ids from detail, on_timer knows four timers; any other id makes it return false,
// and the message goes to default handling.
constexpr intptr_t kLiveTimer = -254;
constexpr intptr_t kBlinkTimer = -253;
// How far the view time may run ahead of the drawn frame while nothing shows the seconds; and,
// for frames that take long, at least this many times the last frame's time, so that these
// redraws take at most a fiftieth of the time.
constexpr int64_t kClockRedrawMs = 60000;
// The minute decides while the last frame took up to 1200 ms (50 * 1200 = 60000); a frame of 13000
// ms stretches the interval to 650000 ms.
constexpr int64_t kClockRedrawFrames = 50;

// Each bit is one reason to keep the animation timer running. The timer starts with the first bit
// set and stops with the last one cleared, so every user must clear its own bit and no other.
constexpr uint32_t kMaskLoading = 0x1;
constexpr uint32_t kMaskPanels = 0x2;
constexpr uint32_t kMaskWeather = 0x80;
constexpr uint32_t kMaskRepeat = 0x100;
constexpr uint32_t kMaskBudget = 0x200;

// The drag arrow's barbs: 15 pixels at 36 degrees off the shaft.
constexpr double kBarbLength = 15.0;
constexpr double kBarbAngle = 0.6283185307179586;
using detail::kBlinkPeriod;
// Marker type 9 is the centre cross; the largest marker size is the sixth.
constexpr int kCenterMarkType = 9;
constexpr int kCenterMarkSize = 5;

// Presses only: releases and moves skip the focus and pane activation in window_procedure.
bool is_button_down(unsigned m) noexcept
{
    return m == platform::WM_LBUTTONDOWN || m == platform::WM_RBUTTONDOWN || m == platform::WM_MBUTTONDOWN ||
           m == platform::WM_XBUTTONDOWN;
}

// The array must hold three floats. A z of 0 lies within the depth range that window_projection
// sets up, so the overlay vertices are not clipped.
void set_vertex(float *position, double x, double y)
{
    position[0] = float(x);
    position[1] = float(y);
    position[2] = 0;
}

} // namespace

// --- the animation mask ---

void glview_impl::set_mask_bits(uint32_t bits)
{
    // The timer is started only when the mask leaves zero; setting a further bit, or the same one
    // again, leaves the running timer alone. Without a host or window the bits are stored and no
    // timer is started.
    const uint32_t before = animation_mask;
    animation_mask |= bits;
    if (before == 0 && animation_mask != 0 && host() != nullptr && window != nullptr)
        host()->set_timer(window, kAnimationTimer, 1);
}

void glview_impl::clear_mask_bits(uint32_t bits)
{
    // The timer stops only when the last bit goes: clearing 0x1 from 0x101 leaves 0x100, and the
    // ticks go on for the camera repeat.
    const uint32_t before = animation_mask;
    animation_mask &= ~bits;
    if (before != 0 && animation_mask == 0 && host() != nullptr && window != nullptr)
        host()->kill_timer(window, kAnimationTimer);
}

void glview_impl::begin_camera_repeat(int command)
{
    // The command is stored before the bit is set, and end_camera_repeat goes the other way round.
    // A negative command means none, and on_timer then takes no camera step.
    repeat_command = command;
    set_mask_bits(kMaskRepeat);
}

void glview_impl::end_camera_repeat()
{
    clear_mask_bits(kMaskRepeat);
    repeat_command = -1;
}

// --- live rendering and the timers ---

void glview_impl::set_live_rendering(bool on)
{
    platform::window_host *h = host();
    // Switching on is delayed: live stays false until kLiveTimer fires after 250 ms. If the timer
    // can't be set, control falls through and live rendering starts at once.
    if (on && on != live && h != nullptr && h->set_timer(window, kLiveTimer, 250) != 0)
    {
        // Painted frames are not presented until the timer gives the window back its frames.
        present = false;
        return;
    }
    // Drops a switch-on still waiting for its timer, which would otherwise turn live rendering
    // back on after it was switched off.
    if (h != nullptr)
        h->kill_timer(window, kLiveTimer);
    live = on;
    present = true;
}

bool glview_impl::on_timer(intptr_t id)
{
    switch (id)
    {
    case kAnimationTimer:
    {
        // A running weather blend advances one step; it releases its request bit when done.
        if ((animation_mask & kMaskWeather) != 0 && weather_effect)
            weather_effect->animation_tick();
        // The camera and panel steps are taken even when live rendering is off; only the redraw
        // further down is held back, so the next frame shows where they have got to.
        if ((animation_mask & kMaskRepeat) != 0 && repeat_command >= 0)
            camera_step(unsigned(repeat_command), 0, 0);
        for (glpanel *p : panels.tick_panels)
            p->on_tick(animation_mask);
        if (!live)
            return true;
        // The wait applies only when loading is the sole reason for ticking. With a second bit
        // set, such as a panel's, each tick redraws, and so it does with a backoff of 0.
        if (animation_mask == kMaskLoading && loading_backoff != 0 &&
            platform::GetTickCount() - last_frame_tick < loading_backoff)
            return true;
        redraw();
        return true;
    }
    case kClockTimer:
    {
        systime now;
        now.init();
        // Takes the earlier of three seconds ago and the last frame's time. In a still view whose
        // last frame is ten seconds old the limit is that frame, so what it used is kept for the
        // next one.
        const systime purge_time = std::min(int64_t(now) - 3000, int64_t(frame_time));
        // Comes before the tests below, so that purging goes on while the view is suspended, not
        // live or not following the clock.
        purge_before(purge_time);
        if (suspended || !live || follows_clock == 0)
            return true;
        // The distance counts in both directions, so a clock set back by a second or more is
        // followed as well.
        if (std::llabs(int64_t(view_time_value) - int64_t(now)) < 1000)
            return true;
        // The view time advances even when no redraw follows. drawn_view_time stays at the last
        // frame's value, so the difference tested below grows from tick to tick until it reaches
        // the interval.
        view_time_value = now;
        // The clock panel shows every second. What else follows the clock (the sky, the sun's
        // light) moves too slowly to see from one second to the next: a still view draws it again
        // once a minute, so that an idle program draws next to nothing. A frame of 100,000 marks
        // with labels takes some 13 s on a software renderer with two processors: drawn once a
        // minute, the idle program would be drawing a fifth of the time, its window not answering.
        const glpanel *clock = detail::clock_panel(panels);
        const int64_t interval = std::max(kClockRedrawMs, kClockRedrawFrames * last_frame_ms);
        if ((clock != nullptr && clock->state != 1) ||
            std::llabs(int64_t(now) - int64_t(drawn_view_time)) >= interval)
            redraw();
        return true;
    }
    case kLiveTimer:
        // Used as a one-shot: it is stopped at its first tick, which ends the delay begun in
        // set_live_rendering.
        if (host() != nullptr)
            host()->kill_timer(window, kLiveTimer);
        live = true;
        present = true;
        redraw();
        return true;
    case kBlinkTimer:
    {
        if (suspended)
            return true;
        const int64_t now = platform::GetTickCount();
        if (resources.blink_time != 0 && now - resources.blink_time < kBlinkPeriod)
            return true;
        // Zero stands for a blink time not yet set, so a reading of zero is stored as 1.
        resources.blink_time = now != 0 ? now : 1;
        ++resources.blink_tick;
        redraw();
        return true;
    }
    default:
        return false;
    }
}

// --- painting ---

void glview_impl::paint(bool present_frame)
{
    platform::tick_clock &clock = platform::get_tick_clock();
    // Timing starts before the context is made current and ends after the swap, so both count
    // towards last_frame_ms and the frame rate.
    const int64_t t0 = clock.performance_counter();
    if (platform::gl::current_context() != gl.hglrc)
    {
        int error = 0;
        if (!platform::gl::make_current(gl.hglrc, error))
            return;
    }
    // A suspended view draws nothing, so there is nothing to swap and no sample for the frame
    // rate.
    if (!render_frame())
        return;
    if (present_frame)
    {
        detail::gl().glFlush();
        platform::gl::swap(gl.hglrc);
    }
    const int64_t t1 = clock.performance_counter();
    const double d = double(t1 - t0);
    // At 10,000,000 counts a second, a frame of 250,000 counts gives 25 ms here and a rate of 40
    // below. on_timer uses the milliseconds to space out the clock's redraws.
    if (d > 0 && counter_frequency > 0)
        last_frame_ms = static_cast<int64_t>(d * 1000.0 / double(counter_frequency));
    if (d > 0)
    {
        // One frame's time, swap included: not the time between frames.
        const double rate = double(counter_frequency) / d;
        // A ring of ten rates with a running sum: the index moves to the oldest slot, its value
        // leaves the sum and the new one enters. fps_count stops at 10, the size of the ring.
        fps_index = (fps_index + 1) % 10;
        fps_sum = fps_sum - fps_samples[fps_index] + rate;
        fps_samples[fps_index] = rate;
        fps_count = std::min(fps_count + 1, 10);
    }
}

void glview_impl::window_projection(int width, int height)
{
    // One unit becomes one pixel, with the origin at the bottom left and y up, so mouse positions
    // must be flipped before drawing. The model-view matrix is left selected and set to identity,
    // which overlay_light needs.
    detail::gl_api &api = detail::gl();
    api.glViewport(0, 0, width, height);
    api.glMatrixMode(GL_PROJECTION);
    api.glLoadIdentity();
    api.glOrtho(0, client_rect.right, 0, client_rect.bottom, 0, 1);
    api.glMatrixMode(GL_MODELVIEW);
    // Looking from the origin down -z with y up: the identity.
    api.glLoadIdentity();
}

void glview_impl::overlay_light()
{
    // Call it after window_projection: OpenGL transforms a light's position by the model-view
    // matrix current at the call, so a scene's matrix left in place would move the light.
    detail::gl_api &api = detail::gl();
    static constexpr float kPosition[4] = {1, 1, 1, 1};
    static constexpr float kAmbient[4] = {0.4f, 0.4f, 0.4f, 1};
    static constexpr float kDiffuse[4] = {1, 1, 1, 1};
    api.glLightfv(GL_LIGHT0, GL_POSITION, kPosition);
    api.glLightfv(GL_LIGHT0, GL_AMBIENT, kAmbient);
    api.glLightfv(GL_LIGHT0, GL_DIFFUSE, kDiffuse);
    api.glEnable(GL_LIGHT0);
}

void glview_impl::update_environment(detail::pane_frame &frame)
{
    // The sky follows the view time, not the clock, so it is right for a chosen time too. The
    // clouds' option is read every frame, so a change shows in the next one.
    const int64_t t = int64_t(*frame.view_time);
    if (sky)
        sky->update_positions(t);
    if (clouds)
        clouds->enabled = (options().flags & 0x10000) != 0;
    if (water_active && water)
        water->update_wave_maps(*frame.context);
}

void glview_impl::poll_layer_changes()
{
    if (!layer_sink.poll_changed())
        return;
    // Stale tiles go first; then every pane, hidden ones included, loses its tile caches and gets
    // its levels prepared anew. render_frame calls this before any pane is drawn, so no frame
    // mixes old and new layers.
    tiles.drop_stale();
    for (view_pane &p : panes)
    {
        clear_tile_caches(p);
        p.prepare_levels();
    }
}

void glview_impl::clear_setup(int width, int height)
{
    detail::gl_api &api = detail::gl();
    api.glViewport(0, 0, width, height);
    const float *background = colors.colors[0];
    api.glClearColor(background[0], background[1], background[2], background[3]);
    api.glClearDepth(1);
    // glClear leaves the depth buffer untouched while depth writes are off, so they are switched
    // on before render_frame clears.
    api.glDepthMask(GL_TRUE);
    api.glClearStencil(0);
    api.glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    api.glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    api.glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
}

bool glview_impl::render_frame()
{
    if (suspended)
        return false;
    poll_layer_changes();
    const systime previous = frame_time;
    systime now;
    now.init();
    frame_time = now;
    // Frame times otherwise rise strictly, so two frames never share one. After 10000, a clock at
    // 9501 to 10000 gives 10001; at 9500 or less the clock counts as set back, its time is taken
    // as it is, and the caches are emptied.
    if (int64_t(now) < int64_t(previous) - 499)
    {
        // The clock went back: what was used since is newer than anything to come for a while.
        purge_before(previous);
        for (view_pane &p : panes)
        {
            clear_tile_caches(p);
            p.prepare_levels();
        }
    }
    else if (int64_t(now) <= int64_t(previous))
        frame_time = systime(int64_t(previous) + 1);

    if (resources.blink_time == 0 || int64_t(frame_time) - resources.blink_time >= kBlinkPeriod)
    {
        resources.blink_time = int64_t(frame_time) != 0 ? int64_t(frame_time) : 1;
        ++resources.blink_tick;
    }
    // Reset before the panes draw and read after them, so that it tells whether this frame lacked
    // tiles.
    tiles.incomplete = false;

    detail::draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    overlay_masks[0] = overlay_masks[1] = 0;
    // Holds pointers to the local context and to members of the view, so it must not be kept
    // beyond this call.
    detail::pane_frame frame{&context, &frame_time, &view_time_value, &overlay_masks, &sky,
                             &clouds,  &transport,  &weather_effect,  &water};
    // Records the time this frame shows; on_timer measures from it when the next clock redraw is
    // due.
    drawn_view_time = view_time_value;

    if (target_kind != 1)
    {
        // Shapes rebuild what they made for the other target.
        target_kind = 1;
        for (auto &list : shape_lists)
        {
            ex_lock guard(list.lock);
            list.bump();
        }
    }

    detail::gl_api &api = detail::gl();
    const int w = client_rect.right - client_rect.left;
    const int h = client_rect.bottom - client_rect.top;
    clear_setup(w, h);

    for (view_pane &p : panes)
        if (p.visible())
            p.prepare_frame(frame, p.rect, p.viewport, 2);
    context.pane = &panes[active_pane];
    api.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    update_environment(frame);

    // One budget is shared by the panes in drawing order, so an earlier pane can use up the time
    // of a later one. If it expires, kMaskBudget below asks for another frame.
    detail::time_budget budget{platform::GetTickCount(), 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        view_pane &p = panes[i];
        if (!p.visible())
            continue;
        // Pane 0 draws straight onto the cleared window. The others lie on top of what is already
        // there and need a background of their own first.
        if (i > 0)
        {
            window_projection(w, h);
            context.origin = {0, 0, 0};
            p.draw_background(context, i == 4);
        }
        p.draw_scene(frame, p.viewport, budget);
        if (layout != 0 || i == 4)
        {
            // draw_scene works with the pane's own viewport, so window pixels have to be set up
            // again for the border. A layout of 0 has no borders except around pane 4.
            window_projection(w, h);
            overlay_light();
            context.origin = {0, 0, 0};
            detail::material_state *border = p.active() ? &resources.material_11 : &resources.material_10;
            detail::draw_with_records(context, p.border_ring, border, &resources.state_15);
        }
    }

    const bool loading = (datasets && datasets->is_busy()) || tiles.incomplete;
    if (loading)
    {
        was_loading = true;
        set_mask_bits(kMaskLoading);
        // With no dataset pending the backoff runs 1, 2, 4 and so on to 256 ms. A pending dataset
        // puts it back to 0, so the loading bar moves on at every tick.
        const uint64_t pending = datasets ? datasets->pending_count() : 0;
        // While only tiles load, redraws back off up to every 256 ms.
        loading_backoff =
            pending == 0 ? std::min<uint32_t>(std::max<uint32_t>(2 * loading_backoff, 1), 256) : 0;
        // The peak is the largest count seen since loading began: with a peak of 40 and 30 still
        // pending, 10 are done. A new peak leaves loading_done as it was.
        if (pending > loading_peak)
            loading_peak = pending;
        else
            loading_done = loading_peak - pending;
    }
    else if (was_loading)
    {
        // One more frame after loading ended.
        was_loading = false;
        loading_backoff = 0;
        // The bit keeps the timer alive, and with the backoff at 0 the next tick redraws. That
        // frame takes the branch below, which clears the bit and hides the bar by zeroing the
        // peak.
        set_mask_bits(kMaskLoading);
    }
    else
    {
        clear_mask_bits(kMaskLoading);
        loading_peak = 0;
        loading_done = 0;
    }

    purge_before(systime(int64_t(frame_time) - 3000));
    // Drawn after the loading counts are settled, as the bar uses them. The result tells whether
    // the handler, a panel or the fade still moves and needs more ticks.
    put_mask_bits(kMaskPanels, draw_screen_overlay(context));
    put_mask_bits(kMaskBudget, budget.expired != 0);
    // Taken at the end of the frame, so the loading backoff is a pause between frames and a slow
    // frame doesn't use it up.
    last_frame_tick = platform::GetTickCount();
    return true;
}

// --- the screen overlay ---

bool glview_impl::drawing_overlay_handler() noexcept
{
    // True only while draw_screen_overlay is inside the handler's draw_overlay.
    return detail::overlay_hook_running;
}

bool glview_impl::draw_screen_overlay(detail::draw_context &context)
{
    // What is drawn later covers what came before: the logo lies lowest, then the handler's
    // drawing, the shapes, the centre mark, the loading bar, the panels and the drag arrow, with
    // the fade over everything.
    const int w = client_rect.right - client_rect.left;
    const int h = client_rect.bottom - client_rect.top;
    window_projection(w, h);
    overlay_light();
    context.origin = {0, 0, 0};
    context.client_rect = &client_rect;

    draw_logo(context, w, h);

    bool handler_animates = false;
    if (overlay_handler != nullptr)
    {
        // The flag has to be cleared again whatever the handler does. An exception is therefore
        // swallowed here, counts as no animation, and the rest of the overlay is still drawn.
        detail::overlay_hook_running = true;
        try
        {
            handler_animates = overlay_handler->draw_overlay(client_rect);
        }
        catch (...)
        {
            handler_animates = false;
        }
        detail::overlay_hook_running = false;
    }

    {
        // The lock is held for the whole walk, so the links can't change under it. The walk runs
        // from last to first, which leaves the first shape on top.
        ex_lock guard(overlay_list.lock);
        for (glshape2d_impl *s = overlay_list.last; s != nullptr; s = s->list_prev)
        {
            if (!s->visible)
                continue;
            // The shapes' own context: no tile surface, a default range, centre 0, float scale 0
            // and pixel scale 1.
            detail::tile_overlay_context record;
            record.context = &context;
            s->draw(record);
        }
    }

    if ((options().flags & 0x4000000) != 0)
        draw_center_mark(context);
    if (loading_peak != 0)
        draw_loading_bar(context);

    const bool panels_animate = panels.draw(*this, context, colors, client_rect);
    // Comes after the drawing, so panel 5 can still appear in this frame but must be shown again
    // for the next.
    panels.show(5, false);
    draw_drag_arrow(context);
    const bool fading = fade.draw(context, client_rect);
    return handler_animates || panels_animate || fading;
}

void glview_impl::draw_logo(detail::draw_context &context, int width, int height)
{
    if (logo.empty())
        return;
    // A negative number means no slot yet. It is set only after the image has been stored, so a
    // failed attempt is repeated in the next frame.
    if (logo_texture < 0)
    {
        const int64_t slot = resources.textures.next_slot();
        if (!resources.textures.store_image(slot, logo, detail::kSamplerLinearClamp))
            return;
        logo_texture = int32_t(slot);
    }
    intrusive_ptr<detail::gl_texture> texture = resources.textures.find(logo_texture);
    // The slot is empty in a texture set that has not made it yet (an off-screen context's).
    if (!texture)
        texture = resources.textures.store_image(logo_texture, logo, detail::kSamplerLinearClamp);
    if (!texture)
        return;
    // The height of a bitmap is negative when its rows run from the top down, hence the absolute
    // value.
    const int iw = logo.bi()->biWidth;
    const int ih = std::abs(logo.bi()->biHeight);
    if (iw <= 0 || ih <= 0)
        return;
    // Fits the logo into a third of the width and a quarter of the height, keeping its
    // proportions. In a 1200 by 800 window the box is 400 by 200; a 300 by 100 image gives 40000 <
    // 60000, so the width stays 400 and the height becomes 133. The 64-bit products can't
    // overflow.
    int c = width / 3;
    int d = height / 4;
    if (int64_t(c) * ih < int64_t(d) * iw)
        d = int(int64_t(c) * ih / iw);
    else
        c = int(int64_t(d) * iw / ih);
    const int q = context.dpi;
    // The least height is 64 pixels at 96 dpi and 96 at 144 dpi. In a small window it overrides
    // the box, and the width follows it, so the logo may then be wider than a third of the window.
    const int f = q * 64 / 96;
    if (d < f)
    {
        c = int(int64_t(iw) * f / ih);
        d = f;
    }
    // The left margin is 32 pixels at 96 dpi and the bottom margin one and a half times that, 48.
    const int g = q * 32 / 96;
    const double h0 = 1.5 * g;

    static_fixed_primitive_buffer_vtc4ubf<4, 4, 1> quad;
    detail::vertex_tc4ubf *v = quad.add_vertices(4);
    const double corners[4][2] = {
        {double(g), h0}, {double(g + c), h0}, {double(g + c), h0 + d}, {double(g), h0 + d}};
    static constexpr float kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The lowest byte is red and the highest alpha.
    const uint32_t colour = uint32_t(logo_color);
    for (int i = 0; i < 4; ++i)
    {
        set_vertex(v[i].position, corners[i][0], corners[i][1]);
        v[i].texcoord[0] = kTex[i][0];
        v[i].texcoord[1] = kTex[i][1];
        v[i].color[0] = uint8_t(colour);
        v[i].color[1] = uint8_t(colour >> 8);
        v[i].color[2] = uint8_t(colour >> 16);
        v[i].color[3] = uint8_t(colour >> 24);
    }
    static constexpr uint32_t kIndices[4] = {0, 1, 2, 3};
    quad.begin_group(detail::mode_quads, 0);
    quad.append_indices(kIndices, 4);
    quad.texture = texture;
    detail::render_state state{detail::uncounted};
    // With the depth function GL_ALWAYS the logo passes whatever depth the scene left behind.
    state.enable_bits = detail::kCapBlend | detail::kCapDepthTest;
    state.disable_bits = detail::kCapLighting;
    state.mask = detail::kStateBlendFunc | detail::kStateDepthFunc;
    state.blend_src = 4;  // GL_SRC_ALPHA
    state.blend_dst = 5;  // GL_ONE_MINUS_SRC_ALPHA
    state.depth_func = 7; // GL_ALWAYS
    detail::draw_with_records(context, quad, nullptr, &state);
    quad.texture = nullptr;
}

void glview_impl::draw_center_mark(detail::draw_context &context)
{
    // The mark sits in the middle of the active pane, which is the middle of the window only when
    // that pane fills it.
    const view_pane &p = panes[active_pane];
    static_mark_image_primitive mark;
    // The viewport record holds (left, bottom, right, top).
    mark.position = {(p.viewport.left + p.viewport.right) / 2.0, (p.viewport.top + p.viewport.bottom) / 2.0,
                     0};
    mark.markers = resources.marker(kCenterMarkSize);
    mark.state = &resources.state_46;
    mark.marker_type = kCenterMarkType;
    for (int i = 0; i < 4; ++i)
        mark.fill_color[i] = options().center_mark_color[i] / 255.0f;
    mark.draw(context);
    mark.state = nullptr;
}

void glview_impl::draw_loading_bar(detail::draw_context &context)
{
    // The sizes are fixed: 95 by 4 pixels give 23 cells, 4 pixels apart, each 3 wide with a gap of
    // 1.
    const int left = client_rect.right - 100, bottom = 2, right = client_rect.right - 5, top = 6;
    const int width = right - left, height = top - bottom;
    const int cells = width / height;
    if (cells <= 1 || width / cells <= 2 || loading_done == 0 || loading_peak == 0)
        return;
    const int cell = width / cells;
    // With 10 of 40 done, 23 * 10 / 40 gives 5 cells. The limit of 20 is what the buffer holds, 80
    // vertices at four a cell; raise both together.
    const uint64_t filled = std::min<uint64_t>(uint64_t(cells) * loading_done / loading_peak, 20);
    static_fixed_primitive_buffer_vnf<80, 80, 1> bar;
    bar.begin_group(detail::mode_quads, 0);
    for (uint64_t i = 0; i < filled; ++i)
    {
        const double l = left + double(i) * cell, r = l + cell - 1;
        const uint32_t first = bar.vertex_count;
        detail::vertex_nf *v = bar.add_vertices(4);
        const double corners[4][2] = {
            {l, double(bottom)}, {r, double(bottom)}, {r, double(top)}, {l, double(top)}};
        for (int k = 0; k < 4; ++k)
        {
            set_vertex(v[k].position, corners[k][0], corners[k][1]);
            v[k].normal[0] = 0;
            v[k].normal[1] = 0;
            v[k].normal[2] = 1;
        }
        bar.append_sequential_indices(first, 4);
    }
    detail::material_state material{detail::uncounted};
    material.mask = detail::kMaterialAmbientFront | detail::kMaterialAmbientBack |
                    detail::kMaterialDiffuseFront | detail::kMaterialDiffuseBack;
    static constexpr float kRed[4] = {0.8f, 0, 0, 0.7f};
    std::copy(kRed, kRed + 4, material.ambient_front);
    std::copy(kRed, kRed + 4, material.ambient_back);
    std::copy(kRed, kRed + 4, material.diffuse_front);
    std::copy(kRed, kRed + 4, material.diffuse_back);
    detail::draw_with_records(context, bar, &material, &resources.state_15);
}

void glview_impl::draw_drag_arrow(detail::draw_context &context)
{
    view_pane &p = panes[active_pane];
    if (!p.has_cameras())
        return;
    point2i from{0, 0}, to{0, 0};
    if (!p.cam().camera().get_drag_state(p.cam(), from, to))
        return;
    // Mouse positions count down from the top and the projection counts up from the bottom: in a
    // window 600 high, y 0 becomes 599.
    const double sx = from.x, sy = client_rect.bottom - from.y - 1;
    const double ex = to.x, ey = client_rect.bottom - to.y - 1;
    // The direction from the tip back to the start. For a drag to the right it is 180 degrees, so
    // the barbs point to 216 and 144 degrees and end about 12 pixels behind the tip and 9 to
    // either side.
    const double back = std::atan2(sy - ey, sx - ex);
    static_fixed_primitive_buffer_vf<4, 6, 1> arrow;
    detail::vertex_f *v = arrow.add_vertices(4);
    set_vertex(v[0].position, sx, sy);
    set_vertex(v[1].position, ex, ey);
    set_vertex(v[2].position, ex + kBarbLength * std::cos(back + kBarbAngle),
               ey + kBarbLength * std::sin(back + kBarbAngle));
    set_vertex(v[3].position, ex + kBarbLength * std::cos(back - kBarbAngle),
               ey + kBarbLength * std::sin(back - kBarbAngle));
    // Three lines that share the tip, vertex 1: the shaft and the two barbs.
    static constexpr uint32_t kIndices[6] = {0, 1, 1, 2, 1, 3};
    arrow.begin_group(detail::mode_lines, 0);
    arrow.append_indices(kIndices, 6);
    detail::material_state material{detail::uncounted};
    material.mask = detail::kMaterialColor;
    std::copy(colors.colors[1], colors.colors[1] + 4, material.color);
    detail::draw_with_records(context, arrow, &material, &resources.state_25);
}

// --- the window procedure ---

void glview_impl::resize_guide_panels()
{
    detail::resize_guide_panels(panels, int(client_rect.right - client_rect.left));
    invalidate();
}

bool glview_impl::handle_function_key(int key)
{
    platform::window_host *h = host();
    const uint32_t flags2 = options().flags2;
    switch (key)
    {
    case platform::VK_F1:
    {
        // A negative key state means that the key is down. Shift alone counts as plain F1.
        const bool ctrl = h != nullptr && h->get_key_state(platform::VK_CONTROL) < 0;
        const bool shift = h != nullptr && h->get_key_state(platform::VK_SHIFT) < 0;
        // The change is made on a copy and handed to set_view_options, not written into the
        // options in place.
        view_options changed = options();
        changed.flags ^= ctrl && shift ? 0x1000000u : ctrl ? 0x1000u : 0x800u;
        set_view_options(changed);
        redraw();
        return true;
    }
    case platform::VK_F2:
        // A key switched off by its option returns false, so window_procedure passes it to default
        // handling.
        if ((flags2 & 0x80) != 0)
            return false;
        resources.landmarks.show_hidden = resources.landmarks.show_hidden != 0 ? 0 : 1;
        redraw();
        return true;
    case platform::VK_F3:
    {
        if ((flags2 & 0x100) != 0)
            return false;
        int32_t &road = panes[active_pane].selection.road_category;
        // Toggles between -1 and 0: any category other than -1 goes to -1, and the next press
        // gives 0, not the former category.
        const int32_t next = road != -1 ? -1 : 0;
        if (next != road)
        {
            road = next;
            redraw();
        }
        return true;
    }
    default:
        return false;
    }
}

platform::LRESULT glview_impl::window_procedure(unsigned message, platform::WPARAM wparam,
                                                platform::LPARAM lparam)
{
    // Covers messages that arrive before the view is set up and those after WM_DESTROY, when the
    // shapes are already released.
    if (!ready)
        return default_handling(message, wparam, lparam);
    platform::window_host *h = host();

    if (message == platform::WM_DESTROY)
    {
        // Released while the window still exists. ready goes false only afterwards, and this same
        // message still runs on through the handlers below.
        landmarks[0].reset();
        landmarks[1].reset();
        release_shapes();
        ready = false;
    }
    else if (is_button_down(message))
    {
        if (h != nullptr)
            h->set_focus(window);
        if (capture_pane < 0)
        {
            const int x = platform::GET_X_LPARAM(lparam), y = platform::GET_Y_LPARAM(lparam);
            // Pane 4 is drawn last and lies over the others, so it is tried first. A click in it
            // does not change the active pane and goes on to the handlers.
            for (int i = 4; i >= 0; --i)
            {
                view_pane &p = panes[i];
                if (!p.visible() ||
                    !(p.rect.left <= x && x < p.rect.right && p.rect.top <= y && y < p.rect.bottom))
                    continue;
                if (i != active_pane && i != 4)
                {
                    // The click that activates a pane goes nowhere else.
                    panes[active_pane].flags &= ~2u;
                    p.flags |= 2u;
                    active_pane = i;
                    invalidate();
                    return 0;
                }
                break;
            }
        }
    }
    else if (message == platform::WM_SETCURSOR && platform::GET_X_LPARAM(lparam) != 1)
        return 0;

    bool handled = false;
    // Messages pass through the handlers, then dispatch_input, then the switch below; the first to
    // report a message handled ends the chain.
    platform::LRESULT result = handlers.wndproc(message, wparam, lparam, handled);
    for (view_pane &p : panes)
        if (p.camera_moved != 0)
        {
            // Collected before the return below, so a camera moved by a handler counts even when
            // the handler took the message. The next WM_PAINT reads input_redraw.
            p.camera_moved = 0;
            input_redraw = true;
        }
    if (handled)
        return result;

    handled = false;
    result = dispatch_input(message, wparam, lparam, handled);
    if (handled)
        return result;

    switch (message)
    {
    case platform::WM_SIZE:
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // The macros sign-extend 16 bits; the unsigned casts keep a size above 32767 from turning
        // negative. The rectangle is set first because resize_guide_panels reads its width.
        client_rect = {0, 0, int32_t(uint16_t(platform::GET_X_LPARAM(lparam))),
                       int32_t(uint16_t(platform::GET_Y_LPARAM(lparam)))};
        apply_layout(layout);
        resize_guide_panels();
        return default_handling(message, wparam, lparam);
    case platform::WM_PAINT:
        link_panes();
        if (input_redraw)
        {
            // After a camera move with an active handler the frame is drawn twice: once unseen, so
            // that update_effect runs after the new camera has been drawn, and once more below
            // with its result.
            input_redraw = false;
            if (handlers.active_handler() != nullptr)
            {
                paint(false);
                handlers.update_effect();
            }
        }
        // Painting begins: what was asked so far, the linking's requests among them, is drawn now.
        if (host() != nullptr)
            host()->validate(window);
        // During the delay before live rendering, present is false: the frame is drawn but not
        // swapped to the window.
        paint(present);
        return 0;
    case platform::WM_ERASEBKGND:
        // Reports the background as erased, so the system does not paint it between frames and
        // cause flicker.
        return 1;
    case platform::WM_KEYDOWN:
        // The option bit 0x4 turns off all the function keys at once; the bits tested in
        // handle_function_key turn off F2 and F3 singly.
        if ((options().flags2 & 0x4) != 0 || !handle_function_key(int(wparam)))
            return default_handling(message, wparam, lparam);
        return 0;
    case platform::WM_TIMER:
        return on_timer(intptr_t(wparam)) ? 0 : default_handling(message, wparam, lparam);
    default:
        return default_handling(message, wparam, lparam);
    }
}
} // namespace ORVA
