// Off-screen rendering: the bitmap store with its own rendering context, the handle callers keep,
// the off-screen frame of the view (slots 72 and 73) and a pane's scene pass into a store.
#include "offscreen.h"

#include "gl_api.h"

#include <orva/scene/view_geometry.h>

#include <platform/gl_surface.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ORVA
{
namespace
{
using detail::kBlinkPeriod;

// Takes each list's own lock in turn, so one list is locked at a time and never two together.
void bump_all_lists(glview_impl &v)
{
    for (auto &list : v.shape_lists)
    {
        ex_lock guard(list.lock);
        list.bump();
    }
}
} // namespace

// --- the store ---

render_bitmap_data_store::render_bitmap_data_store(platform::bitmap_context *bitmap, int d,
                                                   glview_impl *v) noexcept
    : view(v), device(bitmap), dpi(d)
{
}

// The order matters: deactivate() frees GL objects while their context still exists, then the
// context goes, and the device it was created on goes last.
render_bitmap_data_store::~render_bitmap_data_store()
{
    deactivate();
    release_tiles();
    textures.clear();
    if (saved_resources != nullptr)
    {
        saved_resources->release_gl_objects();
        saved_resources = nullptr;
    }
    if (saved_loader != nullptr)
    {
        saved_loader->textures = &saved_loader->texture_cache_own;
        saved_loader = nullptr;
    }
    rendering_context.release();
    detail::release_device(surface);
}

// Returns false before any view state is switched if the bitmap or context is unusable. A later
// deactivate() then finds both saved pointers null and has only the window's context and the blink
// state to put back.
bool render_bitmap_data_store::activate()
{
    if (view == nullptr || device == nullptr || device->width <= 0 || device->height <= 0)
        return false;
    // Cached GL objects belong to the window's context: the shapes make them again in this one.
    for (auto &list : view->shape_lists)
    {
        // Runs before the switch below, because GL object names have meaning only in the context
        // that made them.
        ex_lock guard(list.lock);
        for (glshape_impl *s = list.first; s != nullptr; s = s->list_next)
            s->release_buffers();
    }
    platform::gl::make_none();
    // The context is created on the first activation only. A second activation of the same store
    // finds the handle set and just makes it current.
    if (rendering_context.hglrc == nullptr)
    {
        surface.width = device->width;
        surface.height = device->height;
        if (!detail::choose_pixel_format(rendering_context, surface, true))
            return false;
        if (!detail::create_context(rendering_context, surface))
            return false;
    }
    if (!detail::make_current(rendering_context))
        return false;

    view->suspended = true;
    view->target_kind = 2;
    bump_all_lists(*view);
    detail::view_resources &r = view->resources;
    // Zero means that no blink has started, so the first given frame time in
    // render_offscreen_frame ticks at once.
    r.blink_time = 0;
    r.blink_tick = 0;

    // Points at the view's own resources, not at a copy. The pointer doubles as the flag behind
    // active(), so it is set only after the context has become current.
    saved_resources = &r;
    r.build_fonts(dpi, 1);
    r.build_markers(dpi, 1);
    r.current_set = 1;
    r.current_dpi = dpi;

    // The clamp keeps the index inside the five panes. A pane without a loader is accepted:
    // saved_loader then stays null and deactivate() has no cache to hand back.
    tile_loader *loader = view->panes[std::clamp(view->active_pane, 0, 4)].tiles;
    if (loader != nullptr)
    {
        saved_loader = loader;
        textures.clear();
        // The replacement cache needs as many levels as the one it stands in for, since the loader
        // goes on using it through the same pointer.
        textures.resize(loader->textures->size());
        // From here the loader points into this store, so deactivate() must restore the pointer
        // before the store dies.
        loader->textures = &textures;
    }
    return true;
}

// The pane maps lose their levels too, and render_offscreen_frame sizes them again. The texture
// cache keeps its level count and only the levels are emptied.
void render_bitmap_data_store::release_tiles()
{
    for (detail::tile_level_maps &maps : pane_tiles)
        maps.clear();
    for (auto &level : textures)
        level.clear();
}

// May run more than once, as it does when the destructor follows an explicit call: the saved
// pointers are nulled after use, so their restore happens only the first time.
void render_bitmap_data_store::deactivate()
{
    if (view == nullptr)
        return;
    // Everything of this context goes while it is still current.
    if (saved_resources != nullptr)
    {
        saved_resources->release_gl_objects();
        // The window draws with its own set again.
        saved_resources->current_set = 0;
        saved_resources->current_dpi = saved_resources->screen_dpi;
        saved_resources = nullptr;
    }
    if (saved_loader != nullptr)
    {
        // The loader gets its own cache back before release_tiles() empties the store's, so it is
        // never left pointing at the emptied one.
        saved_loader->textures = &saved_loader->texture_cache_own;
        saved_loader = nullptr;
    }
    release_tiles();
    // Comes after all releases, because deleting GL names with the window's context current would
    // hit the window's objects instead of the store's.
    if (view->gl.hglrc != nullptr)
        detail::make_current(view->gl);
    view->resources.blink_time = 0;
    view->resources.blink_tick = 0;
    view->suspended = false;
}

void render_bitmap_data_store::read_back(int width, int height)
{
    if (device == nullptr || device->pixels == nullptr)
        return;
    // The copy is limited to the bitmap, so a frame larger than the bitmap cannot write past its
    // rows.
    const int w = std::min(width, device->width), h = std::min(height, device->height);
    if (w <= 0 || h <= 0)
        return;
    // Four bytes a pixel keep each row a multiple of four, so GL's default pack alignment adds no
    // padding: 5 pixels take exactly 20 bytes.
    const size_t row_bytes = size_t(w) * 4;
    const size_t stride = device->stride > 0 ? size_t(device->stride) : size_t(device->width) * 4;
    std::vector<uint8_t> rows(row_bytes * size_t(h));
    detail::gl_api &api = detail::gl();
    api.glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first.
    for (int y = 0; y < h; ++y)
    {
        // With h = 3 in a top-down bitmap, GL row 0 goes to row 2, row 1 stays and row 2 goes to
        // row 0. A bottom-up bitmap already has GL's order.
        const int target = device->bottom_up ? y : h - 1 - y;
        std::memcpy(device->pixels + size_t(target) * stride, rows.data() + size_t(y) * row_bytes, row_bytes);
    }
}

// The count starts at 0, so the first intrusive_ptr around a new store brings it to 1.
void intrusive_ptr_add_ref(render_bitmap_data_store *store) noexcept
{
    if (store != nullptr)
        store->reference_count.fetch_add(1, std::memory_order_relaxed);
}

// fetch_sub returns the value before the subtraction, so 1 marks the last owner. The
// acquire-release order makes the other threads' writes to the store visible before it is deleted.
void intrusive_ptr_release(render_bitmap_data_store *store) noexcept
{
    if (store != nullptr && store->reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete store;
}

// --- the handle ---

render_bitmap_context::render_bitmap_context() noexcept = default;

// The result of init() is dropped here: after a failed activation the handle is simply empty, and
// init() may be tried again.
render_bitmap_context::render_bitmap_context(platform::bitmap_context *bitmap, int dpi,
                                             const intrusive_ptr<view3d> &view)
{
    init(bitmap, dpi, view);
}

// Copies share one store, so the window gets its context back only when the last handle is gone.
render_bitmap_context::render_bitmap_context(const render_bitmap_context &other) noexcept = default;
render_bitmap_context::render_bitmap_context(render_bitmap_context &&other) noexcept = default;
render_bitmap_context &
render_bitmap_context::operator=(const render_bitmap_context &other) noexcept = default;
render_bitmap_context &render_bitmap_context::operator=(render_bitmap_context &&other) noexcept = default;
render_bitmap_context::~render_bitmap_context() = default;

// A handle takes one store in its life as long as it is filled; a second call returns false and
// leaves the first store active.
bool render_bitmap_context::init(platform::bitmap_context *bitmap, int dpi, const intrusive_ptr<view3d> &view)
{
    if (m_store)
        return false;
    // The cast gives null for a view of another class, and activate() refuses a null view.
    intrusive_ptr<render_bitmap_data_store> store(
        new render_bitmap_data_store(bitmap, dpi, dynamic_cast<glview_impl *>(view.get())));
    if (!store->activate())
        return false; // the release deactivates it: the window draws again
    m_store = std::move(store);
    return true;
}

// --- a pane into a store ---

bool view_pane::draw_offscreen(render_bitmap_data_store &store, detail::pane_frame &frame,
                               offscreen_entry &entry, const platform::RECT &vp)
{
    // The pane is pointed at the store's maps again, since reset_camera_and_tiles() ran after it
    // was prepared. The tiles chosen there are in these maps.
    if (index >= 0 && index < 5)
        active_level_maps = &store.pane_tiles[index];
    detail::time_budget budget{platform::GetTickCount(), 0, 0};
    const bool drawn = draw_scene(frame, vp, budget);
    if (drawn)
    {
        // Filled only when the scene was drawn, otherwise the entry keeps its defaults. half_fov
        // is in radians from a full angle in degrees: 60 * pi / 360 is about 0.524, which is 30
        // degrees.
        const detail::camera_state &s = *camera;
        entry.distance = centre_ground_distance();
        entry.half_fov = s.frame_pose.fov * latlon_pi / 360;
        entry.heading = s.frame_pose.heading;
    }
    reset_camera_and_tiles();
    return drawn;
}

// --- the off-screen frame ---

void glview_impl::offscreen_projection(int width, int height)
{
    // One unit is one pixel with the origin at the lower left. The modelview matrix is left
    // selected, as the drawing after it expects to change that one.
    detail::gl_api &api = detail::gl();
    api.glViewport(0, 0, width, height);
    api.glMatrixMode(GL_PROJECTION);
    api.glLoadIdentity();
    api.glOrtho(0, width, 0, height, 0, 1);
    api.glMatrixMode(GL_MODELVIEW);
    api.glLoadIdentity();
}

// The selector is a pane from 0 to 4, -2 for the active pane, or -3 for the whole layout. The
// store must already be active and belong to this view.
bool glview_impl::render_offscreen_frame(int selector, const size2i &size, render_bitmap_data_store &store,
                                         offscreen_result *out, const systime *view_time,
                                         const systime *given_time)
{
    offscreen_result result;
    // Cleared before the checks, so a caller never sees an old result after a false return.
    if (out != nullptr)
        *out = result;
    if (selector != -3)
    {
        if (!ready || !((selector >= 0 && selector <= 4) || selector == -2))
            return false;
        const int p = selector == -2 ? active_pane : selector;
        if (!panes[p].visible())
            return false;
    }
    if (!store.active() || store.view != this)
        return false;
    const int W = size.width, H = size.height;
    if (W <= 0 || H <= 0)
        return false;
    poll_layer_changes();
    // A given frame time (a movie's position, from 0 on) drives the blinking only. The tiles are
    // stamped with the view's own frame time, which strictly increases, so that only what this
    // frame selects counts as drawn: a stamp of 0 would count every tile the store ever held,
    // coarse and fine ones together.
    if (given_time != nullptr)
    {
        const int64_t given = int64_t(*given_time);
        // The first time after activation ticks at once; later ones tick only when a full period
        // has passed since the last tick.
        if (resources.blink_time == 0 || given - resources.blink_time >= kBlinkPeriod)
        {
            // A time of 0 is stored as 1, because 0 would read as not started and tick again on
            // the next frame.
            resources.blink_time = given != 0 ? given : 1;
            ++resources.blink_tick;
        }
    }
    systime frame_now;
    frame_now.init();
    // If the clock gives 500 and the last frame was also at 500, this frame takes 501.
    if (int64_t(frame_now) <= int64_t(frame_time))
        frame_now = systime(int64_t(frame_time) + 1);
    frame_time = frame_now;
    const systime shown_time = view_time != nullptr ? *view_time : view_time_value;

    detail::draw_context context(&resources, point_3<double>{0, 0, 0}, true);
    context.dpi = store.dpi;
    offscreen_projection(W, H);
    uint32_t masks[2] = {0, 0};
    detail::pane_frame frame{&context, &frame_now, &shown_time,     &masks, &sky,
                             &clouds,  &transport, &weather_effect, &water};

    // The entries: one pane on the whole bitmap, or the layout's panes on their parts of it.
    auto add = [&](int pane, int l, int t, int r, int b)
    {
        offscreen_entry &e = result.entries[result.count++];
        e.pane = pane;
        e.rect = {l, t, r, b};
    };
    // Layout 2 uses panes 0 and 2, not 0 and 1. The far part runs to W or H, so odd sizes lose
    // nothing: W = 801 splits into 400 and 401 pixels.
    if (selector != -3)
        add(selector == -2 ? active_pane : selector, 0, 0, W, H);
    else if (layout == 1)
        add(0, 0, 0, W / 2, H), add(1, W / 2, 0, W, H);
    else if (layout == 2)
        add(0, 0, 0, W, H / 2), add(2, 0, H / 2, W, H);
    else if (layout == 3)
        add(0, 0, 0, W / 2, H / 2), add(1, W / 2, 0, W, H / 2), add(2, 0, H / 2, W / 2, H),
            add(3, W / 2, H / 2, W, H);
    else
        add(0, 0, 0, W, H);

    detail::gl_api &api = detail::gl();
    clear_setup(W, H);

    platform::RECT viewports[4];
    // All panes are prepared before anything is cleared or drawn; the viewports are kept for the
    // drawing loop.
    for (int i = 0; i < result.count; ++i)
    {
        offscreen_entry &e = result.entries[i];
        view_pane &p = panes[e.pane];
        // Entry rectangles count from the top, GL from the bottom. With H = 600, a pane from 0 to
        // 300 gets the viewport from 300 to 600.
        viewports[i] = platform::RECT{e.rect.left, H - e.rect.bottom, e.rect.right, H - e.rect.top};
        // This is the index of the entry, not of the pane: in layout 2 an active pane 2 gives 1.
        if (e.pane == active_pane)
            result.active = i;
        detail::tile_level_maps &maps = store.pane_tiles[e.pane];
        p.active_level_maps = &maps;
        // The height scale is part of the tile key, so lookups would no longer find tiles held
        // under the old scale. The stored value starts at 0 and limits the clearing to actual
        // changes.
        if (store.pane_height_scales[e.pane] != p.selection.height_scale)
        {
            store.pane_height_scales[e.pane] = p.selection.height_scale;
            clear_tile_caches(p);
        }
        // Lookups and inserts refuse a level beyond the map's size, so an unsized map would never
        // hold a tile.
        if (maps.size() != p.level_maps.size())
            maps.resize(p.level_maps.size());
        p.prepare_frame(frame, e.rect, viewports[i], 1);
        p.reset_camera_and_tiles();
    }

    context.pane = &panes[active_pane];
    api.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    update_environment(frame);
    for (int i = 0; i < result.count; ++i)
    {
        offscreen_entry &e = result.entries[i];
        // The first pane uses the clear of the whole bitmap. Later ones follow a drawn scene, so
        // projection and origin are set again and only their own part is cleared.
        if (i > 0)
        {
            offscreen_projection(W, H);
            context.origin = {0, 0, 0};
            panes[e.pane].clear_subviewport(context, viewports[i]);
        }
        panes[e.pane].draw_offscreen(store, frame, e, viewports[i]);
    }

    result.overlay_masks[0] = masks[0];
    result.overlay_masks[1] = masks[1];
    // The logo is placed in pixels of the whole bitmap, not of the last pane. It is drawn before
    // read_back(), which copies only what is there by then.
    offscreen_projection(W, H);
    context.origin = {0, 0, 0};
    draw_logo(context, W, H);
    api.glFlush();
    store.read_back(W, H);
    if (out != nullptr)
        *out = result;
    return true;
}

// The caller's store outlives the frame, so its tiles are there for the next one.
bool glview_impl::render_to(const size2i &size, const intrusive_ptr<render_bitmap_data_store> &target,
                            offscreen_result *out, const systime *view_time, const systime *frame_time_given,
                            int pane)
{
    if (!target)
        return false;
    return render_offscreen_frame(pane, size, *target, out, view_time, frame_time_given);
}

bool glview_impl::render_offscreen(void *device_context, const size2i &size, int dpi, offscreen_result *out,
                                   const systime *view_time, const systime *frame_time_given, int pane)
{
    // This store lives for one frame: on every return the pointer releases it, and its destructor
    // gives the window its context back.
    intrusive_ptr<render_bitmap_data_store> store(
        new render_bitmap_data_store(static_cast<platform::bitmap_context *>(device_context), dpi, this));
    if (!store->activate())
        return false;
    return render_offscreen_frame(pane, size, *store, out, view_time, frame_time_given);
}
} // namespace ORVA
