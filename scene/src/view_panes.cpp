// The panes of the view: the pane record as the cameras' host, the four layouts, the active pane,
// pane linking, camera framing, vertical exaggeration, anchors, mesh-sheet binding, tile caches
// and the shape lists.
#include "glview_impl.h"

#include "camera_math.h"
#include "scene_constants.h"
#include "shapes/draping_passes.h"

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;
using detail::kPi;

double distance(const point_3<double> &a, const point_3<double> &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

using detail::on_globe;
} // namespace

// --- the pane ---

view_pane::view_pane()
{
    place_pane_buffers();
}
view_pane::~view_pane() = default;

// Keeps two forms of the same area: rect in window coordinates counted from the top, and viewport
// counted from the bottom edge of the client area. With a client bottom of 600, a pane from top 0
// to bottom 300 gets viewport.top 300 and viewport.bottom 600. The camera is dereferenced here, so
// it must exist before the first call.
void view_pane::set_viewport_rect(const platform::RECT &r, const platform::RECT &client)
{
    rect = r;
    viewport = platform::RECT{r.left, client.bottom - r.bottom, r.right, client.bottom - r.top};
    place_pane_buffers();
    // Pane 4 gives up 3 pixels on each side of its viewport, while rect keeps the full size. The
    // max calls stop a tiny pane from turning inside out: a viewport from 10 to 14 becomes 13 to
    // 13, so its width is 0 and not negative.
    if (index == 4)
    {
        viewport.left += 3;
        viewport.top += 3;
        viewport.right = std::max(viewport.right - 3, viewport.left);
        viewport.bottom = std::max(viewport.bottom - 3, viewport.top);
    }
    // The camera holds its own copy of both rectangles, so these lines must come after the inset,
    // or it would work with the larger area.
    camera->viewport[0] = viewport.left;
    camera->viewport[1] = viewport.top;
    camera->viewport[2] = viewport.right;
    camera->viewport[3] = viewport.bottom;
    camera->window_rect[0] = rect.left;
    camera->window_rect[1] = rect.top;
    camera->window_rect[2] = rect.right;
    camera->window_rect[3] = rect.bottom;
}

// Asks the provider first and falls back to the fixed anchor if there is none, if it answers false
// or if it throws. An exception from the provider therefore never reaches the camera code that
// asked.
point_3<double> view_pane::anchor_point(const point_3<double> &eye, const point_3<double> &target)
{
    if (anchor_provider != nullptr)
    {
        point_3<double> out{0, 0, 0};
        try
        {
            // The result goes into a local, so a provider that writes a value and then answers
            // false has no effect on what is returned.
            if (anchor_provider->anchor_point(index <= 4 ? index : -1, eye, target, &out))
                return out;
        }
        catch (...)
        {
        }
    }
    return anchor;
}

// Answers true in every case, because the fixed anchor stands in whenever the provider has no
// answer.
bool view_pane::anchor_point(const point_3<double> &eye, const point_3<double> &target, point_3<double> &centre)
{
    centre = anchor_point(eye, target);
    return true;
}

rect2i view_pane::pane_rect() const
{
    return rect2i{rect.left, rect.top, rect.right, rect.bottom};
}

// The position is relative to the client area of the whole view and not to this pane, so it can be
// compared with rect directly. Without a host or a view it is (0, 0), which can't be told apart
// from a real position in the corner.
point2i view_pane::cursor_position() const
{
    platform::window_host *host = platform::get_window_host();
    if (host == nullptr || view == nullptr)
        return {0, 0};
    platform::POINT p = host->message_pos();
    host->screen_to_client(view->window, p);
    return {p.x, p.y};
}

void view_pane::invalidate()
{
    if (view != nullptr)
        view->invalidate();
}

// Hands out a reference, so callers change the mask of the view itself and all its panes share
// one. A pane without a view gets a static dummy, which keeps the reference valid.
unsigned &view_pane::animation_mask()
{
    static unsigned none = 0;
    return view != nullptr ? view->animation_mask : none;
}

void view_pane::set_timer(int id, unsigned period)
{
    if (platform::window_host *host = platform::get_window_host(); host != nullptr && view != nullptr)
        host->set_timer(view->window, id, period);
}

void view_pane::kill_timer(int id)
{
    if (platform::window_host *host = platform::get_window_host(); host != nullptr && view != nullptr)
        host->kill_timer(view->window, id);
}

void view_pane::set_capture()
{
    if (platform::window_host *host = platform::get_window_host(); host != nullptr && view != nullptr)
        host->set_capture(view->window);
}

bool view_pane::has_capture() const
{
    platform::window_host *host = platform::get_window_host();
    // The window is tested for null first, because otherwise a view without a window would seem to
    // hold the capture whenever get_capture returns null.
    return host != nullptr && view != nullptr && view->window != nullptr && host->get_capture() == view->window;
}

void view_pane::release_capture()
{
    if (platform::window_host *host = platform::get_window_host())
        host->release_capture();
}

// Works like animation_mask: the value belongs to the view, and the static -1 serves a pane that
// has no view.
int &view_pane::capture_pane()
{
    static int none = -1;
    return view != nullptr ? view->capture_pane : none;
}

void view_pane::set_cursor(int resource_id)
{
    if (platform::window_host *host = platform::get_window_host())
        host->set_cursor(resource_id);
}

double view_pane::average_frame_rate() const
{
    // The count is tested before the division, so the rate is 0 until a first frame has been
    // counted.
    return view != nullptr && view->fps_count > 0 ? view->fps_sum / view->fps_count : 0.0;
}

int view_pane::frame_count() const
{
    return view != nullptr ? view->fps_count : 0;
}

unsigned view_pane::view_options(int word) const
{
    if (view == nullptr)
        return 0;
    // Word 0 selects flags and word 1 selects flags2. Other numbers read as no options set.
    return word == 0 ? view->resources.options.flags : word == 1 ? view->resources.options.flags2 : 0;
}

unsigned view_pane::drag_switches() const
{
    return view != nullptr ? view->resources.options.drag_switches : 0;
}

bool view_pane::key_down(int virtual_key) const
{
    platform::window_host *host = platform::get_window_host();
    // The sign bit of the key state tells that the key is down, hence the comparison with zero and
    // not a test for a nonzero value, which a toggled key would also pass.
    return host != nullptr && host->get_key_state(virtual_key) < 0;
}

// --- selectors ---

view_pane *glview_impl::pane_of(int selector) noexcept
{
    // The selector -2 stands for the active pane. The range is checked after the replacement, so
    // an active_pane out of range gives null as well.
    if (selector == -2)
        selector = active_pane;
    return selector >= 0 && selector <= 4 ? &panes[selector] : nullptr;
}

// Resolves a selector into a list. The selector -3 means the four layout panes and leaves out pane
// 4, which can only be reached by its own number or as the active pane. For other selectors only
// out[0] is written, and it is null when the count is 0, so callers must loop up to the returned
// count.
int glview_impl::panes_of(int selector, view_pane *out[4]) noexcept
{
    if (selector == -3)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = &panes[i];
        return 4;
    }
    out[0] = pane_of(selector);
    return out[0] != nullptr ? 1 : 0;
}

void glview_impl::invalidate()
{
    if (platform::window_host *h = host(); h != nullptr && window != nullptr)
        h->invalidate(window);
}

// --- layouts ---

bool glview_impl::apply_layout(int l)
{
    // Layout 0 shows one pane, 1 two side by side, 2 two on top of each other and 3 all four.
    // Layout 2 uses panes 0 and 2, not 0 and 1, so that each pane keeps its corner when the view
    // changes to or from layout 3.
    if (l < 0 || l > 3)
        return false;
    const platform::RECT &c = client_rect;
    // Neighbouring panes share the middle coordinate, so no gap opens when the size is odd. For a
    // client area from 0 to 801, mx is 400 and the panes are 400 and 401 wide.
    const int mx = (c.left + c.right) / 2;
    const int my = (c.top + c.bottom) / 2;
    bool in_layout[4] = {true, l == 1 || l == 3, l == 2 || l == 3, l == 3};
    platform::RECT rects[4] = {c, {}, {}, {}};
    switch (l)
    {
    case 1:
        rects[0] = {c.left, c.top, mx, c.bottom};
        rects[1] = {mx, c.top, c.right, c.bottom};
        break;
    case 2:
        rects[0] = {c.left, c.top, c.right, my};
        rects[2] = {c.left, my, c.right, c.bottom};
        break;
    case 3:
        rects[0] = {c.left, c.top, mx, my};
        rects[1] = {mx, c.top, c.right, my};
        rects[2] = {c.left, my, mx, c.bottom};
        rects[3] = {mx, my, c.right, c.bottom};
        break;
    default:
        break;
    }
    // Panes outside the layout keep their former rectangles. Whoever reads those has to check
    // visibility first, as get_pane_viewport does by default.
    for (int i = 0; i < 4; ++i)
        if (in_layout[i])
            panes[i].set_viewport_rect(rects[i], c);

    // The active pane must be part of the layout. If it drops out, or if it was pane 4, pane 0
    // takes over, and flag 2 moves along with active_pane so that the two agree.
    if (active_pane < 0 || active_pane > 3 || !in_layout[active_pane])
    {
        if (active_pane >= 0 && active_pane <= 4)
            panes[active_pane].flags &= ~2u;
        active_pane = 0;
        panes[0].flags |= 2;
    }
    // A pane that comes into view gets flag 4 set together with flag 1. A pane that was visible
    // already isn't touched, so a choice made earlier through set_pane_flag2 survives the change
    // of layout.
    if (!panes[0].visible())
        panes[0].flags |= 5;
    for (int i = 1; i < 4; ++i)
    {
        if (in_layout[i])
        {
            if (!panes[i].visible())
                panes[i].flags |= 5;
        }
        else
            panes[i].flags &= ~1u;
    }
    // The cast gives null when panel 18 is absent or of another type, and the sizing is then
    // skipped. Otherwise the panel takes a quarter of the client width and height.
    if (auto *wide = dynamic_cast<wide_map_panel *>(panels.find(18)))
    {
        wide->width = (c.right - c.left) / 4;
        wide->height = (c.bottom - c.top) / 4;
    }
    invalidate();
    return true;
}

// Asking for the current layout succeeds without any work. To lay the panes out again after a
// change of the client size, apply_layout has to be called directly.
bool glview_impl::set_layout(int l)
{
    if (!ready)
        return false;
    if (l == layout)
        return true;
    if (!apply_layout(l))
        return false;
    view_pane &active = panes[active_pane];
    camera_location location;
    // Read after apply_layout, which may have made another pane active. If no location can be had,
    // the layout still changes and the other cameras stay where they are.
    const bool have = get_camera_location(&location, active_pane);
    for (int i = 0; i < 4 && have; ++i)
    {
        view_pane &p = panes[i];
        if (i == active_pane || !p.visible())
            continue;
        // Both poses are written along with target and up, so the panes that are now visible show
        // the same place as the active one instead of an old position.
        p.cam().frame_pose = location.pose;
        p.cam().pose = location.pose;
        p.cam().target = location.target;
        p.cam().up = location.up;
        p.invalidate();
    }
    (void)active;
    layout = l;
    return true;
}

int glview_impl::get_layout_panes(int out[4])
{
    // The visible panes come first and -1 fills the rest, so layout 2 gives 0, 2, -1, -1 with a
    // count of 2.
    static constexpr int kPanes[4][4] = {{0, -1, -1, -1}, {0, 1, -1, -1}, {0, 2, -1, -1}, {0, 1, 2, 3}};
    static constexpr int kCounts[4] = {1, 2, 2, 4};
    if (!ready || layout < 0 || layout > 3)
    {
        std::fill(out, out + 4, -1);
        return 0;
    }
    std::copy(kPanes[layout], kPanes[layout] + 4, out);
    return kCounts[layout];
}

int glview_impl::get_active_pane()
{
    return active_pane >= 0 && active_pane <= 4 ? active_pane : -1;
}

// Only the layout panes are searched. A point over pane 4 is reported as the layout pane that
// contains it, or as -1.
int glview_impl::pane_from_point(const platform::POINT &p)
{
    if (!ready)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (panes[i].visible() && panes[i].contains(p.x, p.y))
            return i;
    return -1;
}

bool glview_impl::is_pane_visible(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr && p->visible();
}

bool glview_impl::get_pane_rect(platform::RECT *out, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    *out = p->rect;
    return true;
}

bool glview_impl::get_pane_viewport(platform::RECT *out, bool even_hidden, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr || (!even_hidden && !p->visible()))
        return false;
    *out = p->viewport;
    return true;
}

// Measures the straight line from the camera's eye to the point, not the way along the surface. A
// pane that doesn't resolve also gives 0.
double glview_impl::get_distance_to(const latlonalt &point, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? distance(on_globe(point), p->cam().eye) : 0.0;
}

double glview_impl::get_pane_scale(const latlonalt &point, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return 0.0;
    const int height = p->rect.bottom - p->rect.top;
    if (height == 0)
        return 0.0;
    // Divides the distance in globe radii by the pane height, so the value grows with distance and
    // shrinks with a taller pane. An eye one radius away from the point in a pane 800 pixels high
    // gives 1 * 8 / 800 = 0.01.
    return get_distance_to(point, pane) / kGlobeRadius * 8 / height;
}

// --- capture ---

bool glview_impl::begin_capture()
{
    if (!ready)
        return false;
    // Remembers which pane the capture began in. end_capture and has_capture compare it with
    // active_pane, so they answer false while another pane is active.
    capture_pane = active_pane;
    host()->set_capture(window);
    return true;
}

bool glview_impl::end_capture()
{
    platform::window_host *h = host();
    // The capture is released only if this window still holds it and the pane that began it is
    // active. On failure nothing changes, capture_pane included.
    if (h == nullptr || window == nullptr || capture_pane != active_pane || h->get_capture() != window)
        return false;
    h->release_capture();
    capture_pane = -1;
    return true;
}

bool glview_impl::has_capture()
{
    platform::window_host *h = host();
    return h != nullptr && window != nullptr && capture_pane == active_pane && h->get_capture() == window;
}

// --- linking and framing ---

void glview_impl::link_panes()
{
    // Pane 4 follows the active pane whenever it is visible. The layout panes follow only with
    // option bit 0x20000 set, and in layout 0 there is no second one to follow.
    const bool link_switch = (options().flags & 0x20000) != 0;
    if (!(panes[4].visible() || (layout != 0 && link_switch)))
        return;
    view_pane &active = panes[active_pane];
    if (!active.has_cameras())
        return;
    detail::camera_state &s = active.cam();
    point_3<double> eye, target;
    // Eye and target are taken once from the active camera and then applied to the other panes, so
    // all of them follow the same state even though the loop moves cameras.
    s.camera().eye_and_target(s, eye, target);
    latlonalt t;
    g2bl(target, t);
    const double d = distance(eye, target);
    const camera_pose pose = s.pose;
    for (int i = 0; i < 5; ++i)
    {
        view_pane &p = panes[i];
        if (i == active_pane || !p.visible() || !p.has_cameras())
            continue;
        if (i < 4 && !link_switch)
            continue;
        detail::camera_state &ps = p.cam();
        // A pane that is in an animation of a type other than 8, or whose state is marked as
        // changed, is left alone, so linking doesn't override a movement of its own.
        if ((ps.animation_type != 0 && ps.animation_type != 8) || ps.changed)
            continue;
        // The bits say what a pane takes over besides the target: 2 tilt, 4 heading, 8 field of
        // view and 16 distance. Pane 4 takes at most the heading, while the layout panes take
        // everything or nothing, depending on link_mode.
        unsigned h = 0;
        if (i == 4)
            h = (options().flags & 0x8000000) != 0 ? 4 : 0;
        else
            h = options().link_mode != 0 ? ~0u : 0;
        // 30 is 2 + 4 + 8 + 16, so with all four bits set the whole pose is passed on and no new
        // one has to be worked out from the target.
        if ((h & 30) == 30)
        {
            ps.camera().move_to(ps, pose, false, false, 1000, false);
            continue;
        }
        // These values have to be in frame_pose before look_at_point_in runs, because it builds
        // the new pose from there.
        if (h & 4)
            ps.frame_pose.heading = pose.heading;
        if (h & 2)
            ps.frame_pose.tilt = pose.tilt;
        if (h & 8)
            ps.frame_pose.fov = pose.fov;
        // Without bit 16 the pane keeps its own distance between eye and target, so it looks at
        // the same place from as near or as far as before.
        double own = d;
        if (!(h & 16))
            own = distance(ps.eye, ps.target);
        look_at_point_in(p, t, own, false, false);
    }
}

// Moves a pane's camera so that it looks at q from the distance x. The altitude of q isn't used.
// look_at_point, look_at_range and link_panes all end up here.
bool glview_impl::look_at_point_in(view_pane &pane, const latlonalt &q, double x, bool animate, bool top_down)
{
    if (!pane.has_cameras())
        return false;
    detail::camera_state &s = pane.cam();
    camera_pose pose;
    if (top_down)
    {
        // Seen from above, the camera stands right over the point, x above the globe radius, with
        // north fixed by heading 0. Tilt is in radians here, while the field of view is handled in
        // degrees, as look_at_range shows.
        pose.position = latlon(q.latitude, q.longitude);
        pose.radius = x + kGlobeRadius;
        pose.tilt = kPi / 2;
        pose.heading = 0;
        pose.fov = s.frame_pose.fov;
    }
    else
    {
        latlonalt g;
        g2bl(s.target, g);
        // A negative distance means keeping the present one between eye and target.
        if (x < 0)
            x = distance(s.eye, s.target);
        // Steps back from the present target by x against the view direction. This gives the eye
        // position that would show the old target from the new distance.
        const point_3<double> e{s.target.x - x * s.view_direction.x, s.target.y - x * s.view_direction.y,
                                s.target.z - x * s.view_direction.z};
        latlonalt el;
        g2blx(e, el);
        // Shifts that eye by the difference between the new and the old target in latitude and
        // longitude. If the old target lies at 0.60, the eye at 0.59 and q at 0.70, the camera
        // goes to 0.69. Tilt and heading stay as they are.
        pose.position = latlon(el.latitude + (q.latitude - g.latitude), el.longitude + (q.longitude - g.longitude));
        pose.radius = el.altitude;
        pose.tilt = s.frame_pose.tilt;
        pose.heading = s.frame_pose.heading;
        pose.fov = s.frame_pose.fov;
    }
    s.camera().move_to(s, pose, animate, false, 1000, true);
    invalidate();
    return true;
}

bool glview_impl::look_at_point(const latlon &point, double height, bool animate, bool top_down, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr && look_at_point_in(*p, latlonalt(point, 0), height, animate, top_down);
}

bool glview_impl::look_at_range(const latlon_range &r, double factor, bool animate, bool top_down, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || !p->has_cameras())
        return false;
    const latlon centre((r.south + r.north) / 2, (r.west + r.east) / 2);
    // The mean terrain height of the range lifts the camera. Without datasets, a terrain dataset
    // or a tile at the centre it stays 0, and the framing still works.
    double h = 0;
    if (const intrusive_ptr<dem_dataset_interface> dem = datasets ? datasets->dem_dataset() : nullptr)
        if (const intrusive_ptr<dem_data> data = dem->datum_at(0, centre, 9, nullptr, -1, false))
            h = data->average(r);
    // The longer side decides, so that the whole range fits. A range that is a single point has
    // the span 0 and gets a small one instead, because otherwise the camera would end up at the
    // terrain height itself.
    double s = std::max(r.north - r.south, r.east - r.west);
    if (s == 0)
        s = 0.0002908882086657216;
    const double fov = p->cam().frame_pose.fov;
    // The span in radians times the radius is a length on the ground, and the tangent turns it
    // into a viewing distance. A field of view of 90 degrees gives tan(45) = 1, so the distance is
    // that length times factor, plus h. At 60 degrees the tangent is about 1.73, so the camera
    // stands farther away.
    const double x = std::tan((90 - fov / 2) * kPi / 180) * (h + kGlobeRadius) * s * factor + h;
    return look_at_point_in(*p, latlonalt(centre, 0), x, animate, top_down);
}

// --- refinement and tile caches ---

void glview_impl::refresh_panes(uint32_t milliseconds)
{
    const uint32_t start = platform::GetTickCount();
    for (view_pane &p : panes)
    {
        uint32_t c = platform::GetTickCount();
        const intrusive_ptr<dem_dataset_interface> dem = datasets ? datasets->dem_dataset() : nullptr;
        if (!dem || !dem->get_metadata(0, 0, 0))
            continue;
        const uint32_t d = start + milliseconds;
        c = std::min(c, d);
        // The root refinement itself comes with the refinement passes; the budget is kept here.
        detail::time_budget budget{d == c ? 0u : platform::GetTickCount(), d == c ? 0u : d - c, 0};
        (void)budget;
        (void)p;
    }
}

void glview_impl::purge_tile_caches(view_pane &pane, const systime &time)
{
    // The root tile (0, 0) stays, so that the globe always has a tile to fall back on.
    detail::tile_level_maps &maps = *pane.active_level_maps;
    // Tiles are dropped when they are null or were last used before the given time. One used
    // exactly at that time stays.
    for (size_t level = 0; level < maps.size(); ++level)
        std::erase_if(maps[level], [&](const auto &entry) {
            if (level == 0 && entry.first.x == 0 && entry.first.y == 0)
                return false;
            return !entry.second || int64_t(entry.second->last_use) < int64_t(time);
        });
    // The bowl maps have no entry that is spared, unlike the tile maps with their root.
    for (detail::bowl_map &map : pane.bowl_level_maps)
        std::erase_if(map, [&](const auto &entry) {
            return !entry.second || int64_t(entry.second->last_use) < int64_t(time);
        });
}

// Goes further than purge_tile_caches, because the root tile is dropped too.
void glview_impl::clear_tile_caches(view_pane &pane)
{
    pane.active_level_maps->clear();
    pane.bowl_level_maps.clear();
}

void glview_impl::purge_before(const systime &time)
{
    if (datasets)
        datasets->purge(time, true);
    for (view_pane &p : panes)
        purge_tile_caches(p, time);
    tiles.purge(time);
}

void glview_impl::purge_all()
{
    // With the latest possible time as the limit, each entry last used before it counts as old, so
    // the same purge functions empty the caches down to the root tiles.
    const systime last(std::numeric_limits<int64_t>::max());
    if (datasets)
        datasets->purge_dataset(1, last, true);
    for (view_pane &p : panes)
        purge_tile_caches(p, last);
    tiles.purge(last);
    // The refresh comes after the purges and before the redraw, so it starts from the emptied
    // caches.
    refresh_panes(3000);
    redraw();
}

bool glview_impl::update_all_panes()
{
    if (!ready)
        return false;
    for (view_pane &p : panes)
        p.prepare_levels();
    return true;
}

// --- vertical exaggeration ---

bool glview_impl::set_zscale(unsigned z, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    // Since z is unsigned, a negative number passed by a caller turns into a very large one and
    // fails the comparison with ZSCALE_MAX. The camera must also carry flag 0x200.
    if (p == nullptr || !p->has_cameras() || (p->cam().flags & 0x200) == 0 || z > unsigned(ZSCALE_MAX))
        return false;
    bool changed = false;
    // Writes only where the value differs and notes that something changed, which decides below
    // whether the refresh and the handler are due.
    auto put = [&](view_pane &q) {
        if (q.selection.height_scale != int32_t(z))
        {
            q.selection.height_scale = int32_t(z);
            changed = true;
        }
    };
    // With option bit 0x400 the four layout panes share one scale, whichever pane was addressed.
    if ((options().flags2 & 0x400) != 0)
        for (int i = 0; i < 4; ++i)
            put(panes[i]);
    else
        put(*p);
    // Setting the value already in place succeeds quietly. A handler that sets the same value
    // again from inside its callback therefore doesn't start an endless round.
    if (!changed)
        return true;
    // While the view is suspended the new scale is stored and the handler still hears of it, but
    // nothing is drawn.
    if (!suspended)
    {
        refresh_panes(1000);
        redraw();
    }
    if (zscale_handler != nullptr)
    {
        try
        {
            // The handler is called once with the addressed pane, even if all four were changed.
            // What it throws is dropped, since the scale has been set by then.
            zscale_handler->on_zscale_changed(p->index >= 0 && p->index <= 4 ? p->index : -1, int(z));
        }
        catch (...)
        {
        }
    }
    return true;
}

int glview_impl::get_zscale(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->selection.height_scale : -1;
}

// --- anchors ---

bool glview_impl::set_pane_anchor(const latlonalt &point, int pane)
{
    // The selector -3 works before the view is ready, because the anchors are plain fields of the
    // panes. A single pane needs a ready view.
    if (pane != -3 && !ready)
        return false;
    view_pane *list[4];
    const int n = panes_of(pane, list);
    vector_3<double> unit;
    bl2g(point, unit);
    // The altitude scales the direction as it is, with no globe radius added, so it counts from
    // the centre of the globe. An altitude of 0 gives the origin, the same value that
    // clear_pane_anchor sets.
    for (int i = 0; i < n; ++i)
        list[i]->anchor = point_3<double>{unit.x * point.altitude, unit.y * point.altitude, unit.z * point.altitude};
    return n > 0;
}

bool glview_impl::clear_pane_anchor(int pane)
{
    if (pane != -3 && !ready)
        return false;
    view_pane *list[4];
    const int n = panes_of(pane, list);
    for (int i = 0; i < n; ++i)
        list[i]->anchor = point_3<double>{0, 0, 0};
    return n > 0;
}

// A null provider removes the present one, and anchor_point then returns the fixed anchor again,
// which was kept all along.
bool glview_impl::set_pane_anchor_provider(view3d_anchor_provider *provider, int pane)
{
    if (pane != -3 && !ready)
        return false;
    view_pane *list[4];
    const int n = panes_of(pane, list);
    for (int i = 0; i < n; ++i)
        list[i]->anchor_provider = provider;
    return n > 0;
}

// --- mesh-sheet binding ---

bool glview_impl::assign_binding(view_pane &pane, const intrusive_ptr<mesh_sheet_handler> &n)
{
    // Removing a binding that isn't there is the one case that reports false, and the revision
    // stays as it is.
    if (!n && !pane.binding)
        return false;
    if (n.get() != pane.binding.get())
    {
        // The extra reference keeps the old handler alive while the pane's own is replaced. The
        // order matters: the old handler is deactivated, then the field is changed and the extra
        // reference dropped, and only then is the new one activated, so both are never active in
        // this pane at once.
        intrusive_ptr<mesh_sheet_handler> o = pane.binding;
        if (o)
            o->deactivate(pane.index);
        pane.binding = n;
        o = nullptr;
        if (n)
            n->activate(pane.index);
    }
    // Also reached when the same handler is assigned again, so a caller can use that to mark the
    // content as changed.
    pane.bump_binding_revision();
    return true;
}

bool glview_impl::set_pane_binding(const intrusive_ptr<mesh_sheet_handler> &handler, int pane)
{
    // Like the anchors, a binding for all four layout panes may be set before the view is ready.
    // One invalidate covers them all, and hidden panes alone don't cause it.
    if (pane == -3)
    {
        bool any = false;
        bool redraw_needed = false;
        for (int i = 0; i < 4; ++i)
            if (assign_binding(panes[i], handler))
            {
                any = true;
                redraw_needed = redraw_needed || panes[i].visible();
            }
        if (redraw_needed)
            invalidate();
        return any;
    }
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || !assign_binding(*p, handler))
        return false;
    if (p->visible())
        invalidate();
    return true;
}

bool glview_impl::set_pane_flag2(bool on, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    if (on)
        p->flags |= 4;
    else
        p->flags &= ~4u;
    // The flag is stored in any case, but a redraw is asked for only if the pane is visible and
    // has a binding.
    if (p->binding && p->visible())
        invalidate();
    return true;
}

bool glview_impl::get_pane_flag2(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr && (p->flags & 4) != 0;
}

bool glview_impl::bump_pane_revision(int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    // A pane without a binding has nothing to mark as changed, yet the call still succeeds. Only a
    // pane that doesn't resolve gives false.
    if (p->binding)
    {
        p->bump_binding_revision();
        if (p->visible())
            invalidate();
    }
    return true;
}

// --- segment clipping ---

bool glview_impl::clip_segment(point_3<double> segment[2])
{
    if (!ready)
        return false;
    const detail::frustum &f = panes[active_pane].cam().frustum;
    const int n = std::clamp(f.count, 0, 6);
    // Points with a value of 0 or more lie inside a plane. The segment is rejected only if both
    // ends are outside the same plane, so one whose ends are outside different planes passes on to
    // the clipping.
    for (int i = 0; i < n; ++i)
        if (f.planes[i].value(segment[0]) < 0 && f.planes[i].value(segment[1]) < 0)
            return false;
    if (n == 0)
        return true;
    // The rejection above looks at up to six planes, but cuts are made only at the first four.
    // Each round reads the end points again, so a later plane works on what the earlier ones left.
    for (int i = 0; i < std::min(n, 4); ++i)
    {
        const detail::plane &pl = f.planes[i];
        const double a = pl.value(segment[0]);
        const double b = pl.value(segment[1]);
        // Goes on only if the ends lie on different sides, which also means that a - b can't be 0
        // in the division below.
        if ((a >= 0) == (b >= 0))
            continue;
        // The fraction of the way from the first end to the plane. With a = -2 and b = 6, t is -2
        // / -8 = 0.25, and the first end, being the outer one, moves a quarter of the way along.
        const double t = a / (a - b);
        const point_3<double> cut{segment[0].x + t * (segment[1].x - segment[0].x),
                                  segment[0].y + t * (segment[1].y - segment[0].y),
                                  segment[0].z + t * (segment[1].z - segment[0].z)};
        segment[a < 0 ? 0 : 1] = cut;
    }
    return true;
}

// --- shape lists ---

void glview_impl::attach_shape(glshape_impl *shape)
{
    // The low four bits of list_byte choose one of 16 lists. They must not change while a shape is
    // attached, since the other calls find the list through the same bits.
    if (shape != nullptr)
        shape_lists[shape->list_byte & 15].attach(shape);
}

void glview_impl::detach_shape(glshape_impl *shape)
{
    if (shape != nullptr)
        shape_lists[shape->list_byte & 15].detach(shape);
}

bool glview_impl::shape_changed(glshape_impl *shape)
{
    return shape != nullptr && shape_lists[shape->list_byte & 15].changed(shape);
}

bool glview_impl::move_shape_before(glshape_impl *shape, glshape_impl *other)
{
    if (shape == nullptr)
        return false;
    // Order exists only within one list, so two shapes from different lists can't be placed
    // relative to each other.
    if (other != nullptr && (other->list_byte & 15) != (shape->list_byte & 15))
        return false;
    return shape_lists[shape->list_byte & 15].move_before(shape, other);
}

bool glview_impl::move_shape_to_bottom(glshape_impl *shape)
{
    return shape != nullptr && shape_lists[shape->list_byte & 15].move_to_bottom(shape);
}

void glview_impl::attach_overlay_shape(glshape2d_impl *shape)
{
    overlay_list.attach(shape);
}

void glview_impl::detach_overlay_shape(glshape2d_impl *shape)
{
    overlay_list.detach(shape);
}

bool glview_impl::overlay_shape_changed(glshape2d_impl *shape)
{
    return shape != nullptr && overlay_list.changed(shape);
}

bool glview_impl::move_overlay_shape_before(glshape2d_impl *shape, glshape2d_impl *other)
{
    return shape != nullptr && overlay_list.move_before(shape, other);
}

// Puts the listener at the front of a doubly linked list whose links are fields of the listener
// itself. It can therefore be in one list at a time and must be detached from one view before it
// is attached to another.
void glview_impl::attach_listener(view3d_listener *listener)
{
    if (listener == nullptr)
        return;
    ex_lock guard(listener_lock);
    // Tested under the lock, because attaching a listener twice would make it point to itself and
    // break the chain.
    if (listener->listener_owner == this)
        return;
    listener->listener_prev = nullptr;
    listener->listener_next = listener_first;
    if (listener_first != nullptr)
        listener_first->listener_prev = listener;
    listener_first = listener;
    listener->listener_owner = this;
    ++listener_count;
}

void glview_impl::detach_listener(view3d_listener *listener)
{
    if (listener == nullptr)
        return;
    ex_lock guard(listener_lock);
    if (listener->listener_owner != this)
        return;
    // A listener without a predecessor is the first one, so the head of the list has to move on
    // instead.
    if (listener->listener_prev != nullptr)
        listener->listener_prev->listener_next = listener->listener_next;
    else
        listener_first = listener->listener_next;
    if (listener->listener_next != nullptr)
        listener->listener_next->listener_prev = listener->listener_prev;
    // With the links and the owner cleared the listener can be attached again, and a second detach
    // does nothing.
    listener->listener_next = listener->listener_prev = nullptr;
    listener->listener_owner = nullptr;
    --listener_count;
}
} // namespace ORVA
