// The view object: the factory, the window binding with its trampoline, construction, initialise,
// shutdown, destruction and the release of the shapes.
#include "glview_impl.h"

#include "gl_api.h"
#include "standin_trace.h"

#include <orva/geodata/dataset.h>
#include <orva/geodata/layer.h>
#include <orva/scene/glfont.h>

#include <platform/gl_surface.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numbers>
#include <set>

namespace ORVA
{
namespace
{
using detail::kAnimationTimer;
using detail::kClockTimer;
// The bit in the view options that asks for framebuffer objects. initialize clears it when the
// probe fails, so afterwards it tells whether they are in use.
constexpr unsigned kOptionFramebuffer = 0x8;

// Lets initialize announce its stages without testing for a missing progress object each time.
void report(view3d_progress *progress, const wchar_t *title, const wchar_t *detail)
{
    if (progress != nullptr)
        progress->progress(title, detail, 0);
}

// The panels of the view in the order they are made: id, class, window level, anchor flags,
// slide flags, stack.
struct panel_row
{
    // Selects the panel's class in make_panel and is the key for glpanel_set::show and hide, so it
    // must be unique: add refuses a second panel with the same id.
    int id;
    const char *class_name;
    int window_level;
    // Edge bits as glpanel_set::add reads them: 1 left, 2 right, 4 top, 8 bottom, so 9 is bottom
    // left. The slide uses the same bits for the edge the panel comes from.
    int anchor;
    int slide;
    int stack;
};
// The order decides the layout within a slot. At the bottom right of the pane, row 3 comes first
// and raises the floor for the others; row 17 has stack 1 and takes width, so row 4 lands to its
// left. A new id also needs a case in make_panel, or it becomes a status_panel.
constexpr panel_row kPanelRows[] = {
    {3, "scale_panel", 0, 10, 8, 0},          {17, "wheel_slider_panel", 0, 10, 2, 1},
    {4, "operation_panel", 0, 10, 2, 0},      {2, "compass_panel", 0, 5, 4, 0},
    {0, "guide_panel", 1, 9, 9, 0},           {1, "guide_panel", 1, 6, 4, 0},
    {5, "acknowledgement_panel", 1, 9, 1, 0}, {9, "status_panel", 1, 5, 4, 0},
    {10, "status_panel", 1, 4, 4, 0},         {11, "status_panel", 1, 6, 4, 0},
    {12, "status_panel", 1, 9, 8, 0},         {13, "status_panel", 1, 8, 8, 0},
    {14, "status_panel", 1, 10, 8, 0},        {6, "location_panel", 1, 6, 2, 0},
    {7, "FPS_panel", 1, 5, 4, 0},             {8, "clock_panel", 1, 6, 2, 0},
    {15, "location_panel", 0, 9, 1, 0},       {16, "location_panel", 0, 10, 2, 0},
    {18, "wide_map_panel", 1, 6, 2, 1},
};
} // namespace

// --- interface statics, colours and the option guard ---

view3d_colors::view3d_colors() noexcept
{
    // The table is copied as one block, so it must have the same shape as the member. Each row is
    // red, green, blue and alpha; panel backgrounds use row 1 for the fill and row 2 for the
    // outline.
    static constexpr float defaults[5][4] = {
        {0, 0, 0, 0}, {0, 0.5f, 0.5f, 0.7f}, {0.94f, 1, 1, 1}, {0, 0.3f, 0.3f, 0.7f}, {0.94f, 0.94f, 1, 1}};
    std::memcpy(colors, defaults, sizeof defaults);
}

view3d::~view3d() = default;

// Pane ids and indices are the same numbers, 0 to 4, and this only turns everything else into -1.
int view3d::pane_id_from_index(int index) noexcept
{
    return index >= 0 && index <= 4 ? index : -1;
}

int view3d::pane_index_from_id(view3d_pane_id id) noexcept
{
    return id >= 0 && id <= 4 ? static_cast<int>(id) : -1;
}

intrusive_ptr<view3d> create_glview(handler_manager &handlers)
{
    // A throwing constructor frees the memory itself (new-expression) and passes the exception on.
    return intrusive_ptr<view3d>(new glview_impl(handlers));
}

CSaveViewShowFlags::CSaveViewShowFlags(intrusive_ptr<view3d> &view, uint32_t bits, uint32_t mask)
    : m_view(view), m_mask(mask)
{
    // Keeps the complete old flags, although only the masked bits are put back later.
    m_saved = update(bits);
}

CSaveViewShowFlags::~CSaveViewShowFlags()
{
    // Goes through the same mask as the constructor, so changes made meanwhile to other bits
    // survive.
    update(m_saved);
}

uint32_t CSaveViewShowFlags::update(uint32_t bits) const
{
    if (!m_view)
        return 0;
    const view_options *current = m_view->get_view_options();
    if (current == nullptr)
        return 0;
    view_options copy = *current;
    const uint32_t old = copy.flags;
    // Takes the masked bits from the argument and the rest from the current flags. With mask 6,
    // bits 2 and old flags 13 the result is 2 | 9 = 11; restoring with 13 gives 4 | 9 = 13 again.
    copy.flags = (bits & m_mask) | (old & ~m_mask);
    m_view->set_view_options(copy);
    return old;
}

// --- the window binding ---

platform::LRESULT detail::view_thunk::operator()(platform::HWND window, unsigned message, platform::WPARAM wparam,
                                                 platform::LPARAM lparam) const
{
    // The cell is shared with the view and outlives it. The view's destructor writes null into it,
    // so a copy of this procedure still installed at the host falls back to default handling
    // instead of calling a dead object.
    if (*view != nullptr)
        return (*view)->trampoline(window, message, wparam, lparam);
    platform::window_host *host = platform::get_window_host();
    return host != nullptr ? host->default_handling(window, message, wparam, lparam) : 0;
}

view3d_impl_base::~view3d_impl_base()
{
    // The window goes back first, while the thunk still exists, because own_procedure_installed
    // recognises the view's procedure by it.
    give_window_back();
    if (thunk)
        *thunk = nullptr;
    thunk.reset();
    // self is empty by now: the last reference went, and self is one of them.
    self.release();
    datasets = nullptr;
    detail::standin_record("view.base_destroyed");
}

// Tells whether the topmost procedure of the window is this view's. If another one was put on top
// later, restoring would remove that one instead.
bool view3d_impl_base::own_procedure_installed() const
{
    platform::window_host *host = platform::get_window_host();
    if (host == nullptr || !host->is_window(window))
        return false;
    // The host keeps the procedures as a stack: look at the top by putting a probe over it.
    const platform::window_procedure top =
        host->set_procedure(window, [](platform::HWND, unsigned, platform::WPARAM, platform::LPARAM) {
            return platform::LRESULT(0);
        });
    host->restore_procedure(window);
    // The target is null when the procedure is of another type. The cell is compared too, since
    // another view's procedure has the same type.
    const detail::view_thunk *installed = top.target<detail::view_thunk>();
    return installed != nullptr && installed->view == thunk;
}

// Takes the view's procedure off the window if it is on top, and marks the view as detached in
// either case. Repeated calls do nothing. The reference the window holds is not dropped here; that
// is left to finish_detach or the trampoline.
bool view3d_impl_base::give_window_back()
{
    if (window == nullptr || detached)
        return true;
    if (has_previous_procedure && own_procedure_installed())
        platform::get_window_host()->restore_procedure(window);
    detached = true;
    return true;
}

bool view3d_impl_base::shutdown()
{
    give_window_back();
    // The view may be gone after this call, so what follows must not touch a member.
    finish_detach();
    return true;
}

void view3d_impl_base::finish_detach()
{
    // Inside a message the trampoline finishes it at the end of the outermost one. Outside any
    // message no trampoline may ever run again for this view, so the window's reference goes now,
    // or the view would keep itself alive for good; the window stays known for a second shutdown.
    // This may delete the view.
    if (!detached || current_message != nullptr)
        return;
    intrusive_ptr<view3d_impl_base> last;
    // The swap empties the member before the last reference goes. The view is then deleted when
    // the local leaves scope, and its destructor finds self empty.
    last.swap(self);
}

// Binds the view to one window for good: a second call fails while a window is known. It needs a
// host, a live window and a dataset manager, and changes nothing when one of them is missing.
bool view3d_impl_base::attach_window(platform::HWND hwnd, const intrusive_ptr<dataset_manager_interface> &sets)
{
    platform::window_host *host = platform::get_window_host();
    if (host == nullptr || !host->is_window(hwnd) || window != nullptr || !sets)
        return false;
    if (!thunk)
        thunk = std::make_shared<view3d_impl_base *>(this);
    host->set_procedure(hwnd, detail::view_thunk{thunk});
    window = hwnd;
    has_previous_procedure = true;
    // The window's own reference to the view. It keeps the view alive while messages can arrive,
    // even if every other holder has let go, and ends in finish_detach or the trampoline.
    self = this;
    // No input-method context: nothing to do on this platform.
    datasets = sets;
    return true;
}

platform::LRESULT view3d_impl_base::default_handling(unsigned message, platform::WPARAM wparam,
                                                     platform::LPARAM lparam)
{
    platform::window_host *host = platform::get_window_host();
    return host != nullptr && window != nullptr ? host->default_handling(window, message, wparam, lparam) : 0;
}

// Runs each window message through window_procedure and finishes a pending detach at the end of
// the outermost one. If message A causes B and B calls shutdown, finish_detach holds back because
// current_message is set; B ends with A as its predecessor, and only the end of A drops the
// reference.
platform::LRESULT view3d_impl_base::trampoline(platform::HWND hwnd, unsigned message, platform::WPARAM wparam,
                                               platform::LPARAM lparam)
{
    // The record lives on the stack and is linked in only for the duration of the call. Restoring
    // the previous one makes nested messages work.
    detail::view_message record{hwnd, message, wparam, lparam};
    detail::view_message *previous = current_message;
    current_message = &record;
    platform::LRESULT result = 0;
    try
    {
        result = window_procedure(message, wparam, lparam);
    }
    catch (...)
    {
        // An exception must not pass into the host's message dispatch, so the message is answered
        // with 0.
        result = 0;
    }
    current_message = previous;
    // This is the last message a window gets, so the binding ends here even if shutdown was never
    // called.
    if (message == platform::WM_NCDESTROY)
        give_window_back();
    if (detached && previous == nullptr)
    {
        detached = false;
        window = nullptr;
        has_previous_procedure = false;
        // This may delete the view: nothing of it is touched afterwards.
        intrusive_ptr<view3d_impl_base> last;
        last.swap(self);
    }
    return result;
}

// --- construction ---

glview_impl::glview_impl(handler_manager &manager)
    : handlers(manager), frame_time(systime().init()), view_time_value(systime().init()), drawn_view_time(),
      resources(&layer_sink), tiles(&datasets, resources), sky(night_sky::create()), clouds(new cloud_effect),
      transport(new transport_effect), weather_effect(new glweather_effect_impl), water(new water_effect),
      counter_frequency(platform::get_tick_clock().performance_frequency()),
      last_frame_tick(platform::GetTickCount())
{
    drawn_view_time = view_time_value;
    size_water_textures();
    m_transport_manager = transport->manager;
    m_weather = weather_effect;
}

// Sizes the water textures for the largest client area a framed window can have: the work area
// less both frames, the caption and the menu. A work area 1040 high with a frame of 8, a caption
// of 23 and a menu of 20 leaves 1040 - 16 - 23 - 20 = 981. Without a host both sizes are worked
// out from 0.
void glview_impl::size_water_textures()
{
    platform::window_host *h = host();
    int width = 0;
    int height = 0;
    if (h != nullptr)
    {
        const platform::RECT area = h->work_area();
        width = area.right - area.left - 2 * h->metric(platform::system_metric::frame_width);
        height = area.bottom - area.top - 2 * h->metric(platform::system_metric::frame_height) -
                 h->metric(platform::system_metric::caption_height) -
                 h->metric(platform::system_metric::menu_height);
    }
    water->data->texture_width = power_of_two_above(width);
    water->data->texture_height = power_of_two_above(height);
}

glview_impl::~glview_impl()
{
    // The shapes and listeners are unhooked while the members they refer to still exist.
    release_shapes();
    m_effect_parameter = nullptr;
    effect_parameter = nullptr;
    m_weather = nullptr;
    m_transport_manager = nullptr;
    if (clouds)
        clouds->destroy();
    detail::standin_record("view.destroyed");
}

glview_impl::context_keeper::~context_keeper()
{
    // The GL context is released before the surface it was made for.
    if (view->gl.hglrc != nullptr)
        view->gl.release();
    release_device(view->dc);
}

void glview_impl::release_shapes()
{
    for (auto &list : shape_lists)
        list.release_all([](glshape_impl *s) {
            // Each shape holds a reference to the view. It is moved into a local so that the
            // shape's field is already empty when the reference is dropped.
            intrusive_ptr<view3d> gone;
            gone.swap(s->view);
        });
    overlay_list.release_all([](glshape2d_impl *s) {
        intrusive_ptr<view3d> gone;
        gone.swap(s->view);
    });
    {
        // Empties the listener list under its lock and leaves each listener without neighbours or
        // owner. The listeners themselves are not deleted, as they are not owned here.
        ex_lock guard(listener_lock);
        while (listener_first != nullptr)
        {
            view3d_listener *l = listener_first;
            listener_first = l->listener_next;
            l->listener_next = l->listener_prev = nullptr;
            l->listener_owner = nullptr;
        }
        listener_count = 0;
    }
    if (datasets)
        datasets->terminate();
}

// --- initialise and shutdown ---

bool glview_impl::initialize(platform::HWND hwnd, const intrusive_ptr<dataset_manager_interface> &sets,
                             const intrusive_ptr<layer_manager_impl> &layers, const view3d_colors &new_colors,
                             view3d_progress *progress, bool *preload_failed)
{
    // Becomes true only when preparing a pane's levels fails, so the caller can tell this from the
    // other reasons for a false result.
    if (preload_failed != nullptr)
        *preload_failed = false;
    report(progress, L"initializing graphics...", L"");
    platform::window_host *h = host();
    if (h == nullptr || !h->is_window(hwnd) || window != nullptr || !sets)
        return false;
    // From here on a false result leaves the window bound and the view holding its reference to
    // itself; shutdown gives both back.
    if (!attach_window(hwnd, sets))
        return false;
    // The framebuffer probe makes its scratch surface without a window class of its own here.

    // The framebuffer decision comes before the log is switched on: the probe reports into it
    // only when it was on already.
    unsigned disable_mask = detail::kDisableFramebufferObject;
    // The probe runs only if the option asks for framebuffers. If it is off or the probe fails,
    // the mask keeps load_gl_extensions from offering them.
    if ((options().flags & kOptionFramebuffer) != 0 && detail::test_framebuffer_support())
        disable_mask = 0;
    else
        options().flags &= ~kOptionFramebuffer;

    syslog &log = detail::support_log();
    log.set_disable_output(false);
    log("ORVA Support investigation of OpenGL\n");
    report(progress, nullptr, L"opengl");

    // The window's drawing surface stands for its device context.
    dc.window = hwnd;
    {
        platform::gl::config chosen;
        int error = 0;
        platform::gl::surface *made = nullptr;
        if (detail::gl_platform().choose_config(platform::gl::surface_kind::window, chosen, error))
            made = detail::gl_platform().create_window_surface(chosen, hwnd, error);
        // Covers both failures, no matching configuration and no surface, since made stays null in
        // either case.
        if (made == nullptr)
        {
            log(syslog_error, "GetDC: %d\n", error);
            return false;
        }
        platform::gl::destroy_surface(dc.surface);
        dc.surface = made;
    }
    // An existing context is kept; the pixel format and context are made only the first time.
    if (gl.hglrc == nullptr)
    {
        if (!detail::choose_pixel_format(gl, dc, false))
            return false;
        if (!detail::create_context(gl, dc))
            return false;
    }
    {
        int error = 0;
        // Loading the extensions and everything that creates GL objects below needs a current
        // context, so this has to succeed first.
        if (!platform::gl::make_current(gl.hglrc, error))
        {
            log(syslog_error, "wglMakeCurrent: %d\n", error);
            return false;
        }
    }
    report(progress, nullptr, L"opengl extension");
    detail::load_gl_extensions(disable_mask);

    resources.set_up();
    const detail::gl_capabilities &caps = detail::capabilities();
    // The fog shader needs all five features, and without one of them it is simply not created.
    if (caps.has_shader_objects && caps.has_vertex_program && caps.has_vertex_shader && caps.has_fragment_program &&
        caps.has_fragment_shader)
        resources.create_fog_shader();

    // The dataset calls objects_created on this view from now on. It gets a plain pointer, which
    // shutdown takes back.
    if (const intrusive_ptr<vector_dataset_interface> vector = datasets->vector_dataset())
        vector->set_changed_handler(this);

    report(progress, nullptr, L"loading layers");
    layer_sink.set_manager(layers);
    colors = new_colors;
    h->set_timer(window, kClockTimer, 1000);

    const intrusive_ptr<dem_dataset_interface> dem = datasets->dem_dataset();
    // Without elevation data the tiles work with zero levels.
    tiles.set_level_count(dem ? dem->level_count(0) : 0);

    h->client_rect(window, client_rect);
    report(progress, nullptr, L"panes");
    for (int i = 0; i < 5; ++i)
    {
        view_pane &pane = panes[i];
        pane.index = i;
        pane.view = this;
        pane.datasets = &datasets;
        pane.tiles = &tiles;
        // The pane's links are filled in before prepare_levels, which runs on the same pane.
        pane.camera_state.attach(&pane);
        if (!pane.prepare_levels())
        {
            log(syslog_error, "Preload surfaces failed\n");
            if (preload_failed != nullptr)
                *preload_failed = true;
            return false;
        }
        // Clears the two lowest flag bits in each pane. After the loop the active pane alone gets
        // bit 2 back.
        pane.flags &= ~3u;
    }
    active_pane = 0;
    if (!panes[0].visible())
        panes[0].flags |= 5;
    panes[active_pane].flags |= 2;
    apply_layout(0);

    report(progress, nullptr, L"effects");
    effect_parameter = new gleffect_parameter_impl;
    m_effect_parameter = effect_parameter;
    weather_effect->initialize(resources, *this);
    sky->build();
    constexpr double pi = std::numbers::pi;
    // The range spans pole to pole and a full turn of longitude, so the clouds cover the whole
    // globe.
    cloud_effect::create_clouds(clouds->root, 3, latlon_range(-pi / 2, 0, pi / 2, 2 * pi), 0, 1, true);
    transport->load(*this);
    if (water_effect::extensions_available() && (options().flags2 & 0x8) != 0)
    {
        // Set before the attempt, so a throwing initialize leaves water switched off.
        water_active = false;
        try
        {
            water_active = water->initialize(*this, resources);
        }
        catch (const std::exception &)
        {
            // No program object: the view runs without water.
        }
    }

    // The panels of the view's table.
    const auto make_panel = [this](const panel_row &row) -> intrusive_ptr<glpanel> {
        switch (row.id)
        {
        case 0:
        case 1:
            return intrusive_ptr<glpanel>(new guide_panel);
        case 2:
            return intrusive_ptr<glpanel>(new compass_panel);
        case 3:
            return intrusive_ptr<glpanel>(new scale_panel);
        case 4:
            return intrusive_ptr<glpanel>(new operation_panel);
        case 5:
            // The panel gets the address of the attribution table, which is filled only further
            // down, after the panels are made.
            return intrusive_ptr<glpanel>(new acknowledgement_panel(overlay_masks, &attributions[0][0]));
        case 6:
            return intrusive_ptr<glpanel>(new location_panel(&location_values));
        case 7:
            return intrusive_ptr<glpanel>(new FPS_panel(fps_fields{&fps_sum, &fps_count}));
        case 8:
            return intrusive_ptr<glpanel>(new clock_panel);
        case 17:
            return intrusive_ptr<glpanel>(new wheel_slider_panel);
        case 15:
        case 16:
            // The ids 15 and 16 map to the elements 0 and 1 of panel_values, so these two ids have
            // to stay adjacent.
            return intrusive_ptr<glpanel>(new location_panel(&panel_values[row.id - 15]));
        case 18:
            return intrusive_ptr<glpanel>(new wide_map_panel(&panes[4]));
        default:
            return intrusive_ptr<glpanel>(new status_panel);
        }
    };
    for (const panel_row &row : kPanelRows)
        panels.add(row.id, make_panel(row), row.window_level, row.anchor, row.slide, row.stack);
    // Must come before attach_all, which does nothing while the view or the resources are null.
    panels.set_view(this, &resources);
    panels.attach_all();

    const intrusive_ptr<glfont_impl> &font = resources.fonts[0].horizontal.sets[0];
    for (int j = 0; j < 2; ++j)
    {
        // The rows 0 and 1 of the attribution table belong to the datasets 2 and 3. A missing
        // dataset leaves its row as it was.
        const intrusive_ptr<dataset_interface> set = datasets->get_dataset(j + 2);
        if (!set)
            continue;
        for (int k = 0; k < 32; ++k)
        {
            const wchar_t *text = set->acknowledgement(k);
            // Gaps are allowed: a text keeps its own number k as its slot, so the loop goes on
            // instead of stopping at the first null.
            if (text == nullptr)
                continue;
            detail::attribution &a = attributions[j][k];
            a.text = text;
            const size_t length = std::min<size_t>(std::wcslen(text), 0xFFFFFFFFu);
            // Measured once here, so drawing need not measure the text each frame. Without a font
            // the extent is zero.
            a.extent = font ? font->get_extent(text, length) : size2i{0, 0};
        }
    }

    // Set only after every step has succeeded, and cleared first in shutdown.
    ready = true;
    report(progress, L"", L"");
    log.set_disable_output(true);
    return true;
}

// Undoes initialize while the window is still known: timers, context, surface, then the dataset's
// handler. Each part is tested first, so this also works after an initialize that stopped halfway
// or on a second call.
bool glview_impl::shutdown()
{
    ready = false;
    platform::window_host *h = host();
    if (animation_mask != 0)
    {
        if (h != nullptr && window != nullptr)
            h->kill_timer(window, kAnimationTimer);
        animation_mask = 0;
    }
    if (h != nullptr && window != nullptr)
        h->kill_timer(window, kClockTimer);
    if (gl.hglrc != nullptr)
    {
        // The context must not be current when it is released.
        platform::gl::make_none();
        gl.release();
    }
    if (dc.surface != nullptr)
        release_device(dc);
    if (datasets)
        if (const intrusive_ptr<vector_dataset_interface> vector = datasets->vector_dataset())
            vector->set_changed_handler(nullptr);
    // Last: this may delete the view.
    return view3d_impl_base::shutdown();
}

namespace detail
{
size_t rebuild_vector_objects(const std::vector<const tile_level_maps *> &maps,
                              const std::vector<intrusive_ptr<vector_data>> &changed, const vobj_id &id,
                              view_resources &resources)
{
    // The changed data are put in a set of plain pointers, so each tile visited below costs one
    // lookup rather than a pass over the list.
    const std::set<const vector_data *> tiles = [&]
    {
        std::set<const vector_data *> s;
        for (const auto &t : changed)
            s.insert(t.get());
        return s;
    }();
    // A vector tile shared by several terrain tiles or panes is told once: each telling appends.
    std::set<vector_tile *> told;
    for (const tile_level_maps *levels : maps)
        for (const tile_map &level : *levels)
            for (const auto &entry : level)
                if (entry.second)
                    for (const intrusive_ptr<vector_tile> &v : entry.second->vectors)
                        if (v && tiles.count(v->data.get()) != 0 && told.insert(v.get()).second)
                            v->rebuild_object(id, resources);
    // Counts distinct vector tiles, not visits: one changed tile found under three terrain tiles
    // is rebuilt once and counts 1.
    return told.size();
}
} // namespace detail

void glview_impl::objects_created(const std::vector<intrusive_ptr<vector_data>> &tiles, const vobj_id &id)
{
    std::vector<const detail::tile_level_maps *> maps;
    for (const view_pane &pane : panes)
    {
        // A pane may draw from level maps other than its own, so both are collected. Its own map
        // is not added twice, and maps shared between panes are sorted out in
        // rebuild_vector_objects.
        maps.push_back(&pane.level_maps);
        if (pane.active_level_maps != nullptr && pane.active_level_maps != &pane.level_maps)
            maps.push_back(pane.active_level_maps);
    }
    detail::rebuild_vector_objects(maps, tiles, id, resources);
    invalidate();
}
} // namespace ORVA
