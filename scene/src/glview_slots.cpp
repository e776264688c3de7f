// The view's operations that are not about panes and shape lists: redraw, focus, the pane
// selections, the cameras, colours, the records of the resources, the handlers and the logo. The
// operations whose work lies in the frame loop, the view options, picking, off-screen rendering,
// the screen fade and the pane geometry answer their empty values here.
#include "glview_impl.h"
#include "scene_constants.h"

#include <orva/geodata/legend_value.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;

// Slots 22 and 25: bit -1 clears all, 0 to 15 sets or clears one, anything else changes nothing.
bool set_bit(uint16_t &bits, int bit, bool on, bool &changed)
{
    // Kept so that the caller hears of a real change only. With bits 0x0005, setting bit 1 gives
    // 0x0007 and reports a change, while setting bit 0 again leaves 0x0005 and reports none, which
    // spares a redraw.
    const uint16_t before = bits;
    // The value of on plays no part for -1: both true and false empty the whole set. The range
    // test on the other branch has to come before the shift, since shifting by a negative count or
    // one past the width is undefined.
    if (bit == -1)
        bits = 0;
    else if (bit >= 0 && bit <= 15)
        bits = on ? uint16_t(bits | (1u << bit)) : uint16_t(bits & ~(1u << bit));
    changed = bits != before;
    // The result does not tell whether the bit was in range; callers that care about an effect
    // look at changed.
    return true;
}

// Reads the sets that set_bit writes, but here -1 asks whether at least one bit is on. With bits
// 0x0005, -1 and 2 give true, while 1 and 16 give false.
bool get_bit(uint16_t bits, int bit)
{
    if (bit == -1)
        return bits != 0;
    return bit >= 0 && bit <= 15 && (bits & (1u << bit)) != 0;
}
} // namespace

// The request is refused until the view is ready. The setters below call invalidate() themselves,
// so a caller needs this only for changes the view cannot notice.
bool glview_impl::redraw()
{
    if (!ready)
        return false;
    invalidate();
    return true;
}

bool glview_impl::set_focus()
{
    if (!ready)
        return false;
    host()->set_focus(window);
    return true;
}

// --- the pane selections ---

int glview_impl::get_pane_texture_category(int pane)
{
    // The test of ready comes first, so pane_of is not consulted before the view is set up. The
    // same guard opens most pane operations here, and a null p stands for both an unready view and
    // a pane that does not exist.
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    // Zero is also a value that can be stored, so the result alone does not tell a missing pane
    // from category 0.
    return p != nullptr ? p->selection.texture_category : 0;
}

bool glview_impl::set_pane_texture_category(int category, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    // Selecting the category already in force succeeds without asking for a new frame. The setters
    // for elevation, land use and alpha follow the same pattern.
    if (p->selection.texture_category != category)
    {
        p->selection.texture_category = category;
        invalidate();
    }
    return true;
}

bool glview_impl::set_pane_vector_layer(int bit, bool on, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    bool changed = false;
    // The return value is dropped on purpose: a bit outside the range is still answered with true,
    // as long as the pane exists, and only changed decides about the redraw.
    set_bit(p->selection.layer_bits, bit, on, changed);
    if (changed)
        invalidate();
    return true;
}

bool glview_impl::get_pane_vector_layer(int bit, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr && get_bit(p->selection.layer_bits, bit);
}

uint16_t glview_impl::get_pane_vector_layers(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->selection.layer_bits : 0;
}

bool glview_impl::set_pane_vector_variant(int bit, bool on, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    bool changed = false;
    // The variant bit is stored whether or not its layer is switched on, so it survives the layer
    // being turned off and on again. The getter applies the dependence on the layer.
    set_bit(p->selection.variant_bits, bit, on, changed);
    if (changed)
        invalidate();
    return true;
}

bool glview_impl::get_pane_vector_variant(int bit, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    // A variant counts only while its layer is on, hence the AND of both sets. With layer bits
    // 0x0003 and variant bits 0x0006 the result is 0x0002: bit 1 reads true, bit 2 reads false
    // although it is stored. With -1 the question becomes whether at least one visible layer uses
    // its variant.
    return p != nullptr && get_bit(uint16_t(p->selection.layer_bits & p->selection.variant_bits), bit);
}

int glview_impl::get_pane_elevation_category(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->selection.elevation_category : 0;
}

bool glview_impl::set_pane_elevation_category(int category, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    // Six values are accepted, -1 to 4. Anything else is refused before the selection is touched,
    // so the previous category stays in force.
    if (p == nullptr || category < -1 || category > 4)
        return false;
    if (p->selection.elevation_category != category)
    {
        p->selection.elevation_category = category;
        invalidate();
    }
    return true;
}

int glview_impl::get_pane_landuse_level(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->selection.landuse_level : 0;
}

bool glview_impl::set_pane_landuse_level(int level, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    if (p->selection.landuse_level != level)
    {
        p->selection.landuse_level = level;
        invalidate();
    }
    return true;
}

// --- cameras ---

bool glview_impl::get_camera_location(camera_location *out, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    const detail::camera_state &s = p->cam();
    out->pose = s.frame_pose;
    out->target = s.target;
    out->up = s.up;
    return true;
}

bool glview_impl::get_camera_location_ex(camera_location_ex *out, int pane)
{
    // The base call does the checks on the view and the pane. Its success proves that
    // pane_of(pane) is not null, which is why the pointer is used below without another test.
    if (out == nullptr || !get_camera_location(&out->location, pane))
        return false;
    const detail::camera_state &s = pane_of(pane)->cam();
    out->eye = s.eye;
    out->near_distance = s.near_distance;
    out->far_distance = s.far_distance;
    return true;
}

bool glview_impl::set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane,
                                      bool reset_kind)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    // has_cameras() has to hold before camera() is used, so a pane without cameras is refused here
    // even though its state can be read by the getters.
    if (p == nullptr || !p->has_cameras())
        return false;
    detail::camera_state &s = p->cam();
    // The camera object carries the behaviour and receives the state it works on as an argument.
    // Whether the move is animated or immediate is decided inside move_to; this method reports
    // only that the request was passed on.
    s.camera().move_to(s, pose, animate, direct, duration_ms, reset_kind);
    invalidate();
    return true;
}

// Works on the active pane, not on one named by the caller, and ignores the last two arguments.
// The result is the camera's own answer, so false can also mean that the camera declined the step.
bool glview_impl::camera_move_by(const double step[2], int, int64_t)
{
    if (!ready || !panes[active_pane].has_cameras())
        return false;
    detail::camera_state &s = panes[active_pane].cam();
    return s.camera().pan(s, step);
}

bool glview_impl::camera_step(unsigned command, int, int64_t)
{
    if (!ready || !panes[active_pane].has_cameras())
        return false;
    detail::camera_state &s = panes[active_pane].cam();
    return s.camera().step(s, int(command));
}

int glview_impl::get_camera_flags(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? int(p->cam().flags) : 0;
}

bool glview_impl::set_camera_flags(int flags, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    p->cam().flags = unsigned(flags);
    return true;
}

bool glview_impl::is_animating()
{
    // Each pane has its own bit in the mask, starting at bit 2: pane 0 is tested with 4, pane 1
    // with 8, pane 3 with 32. Only the active pane is asked about, so an animation running in
    // another pane gives false.
    return ready && (animation_mask & (4u << active_pane)) != 0;
}

int glview_impl::get_camera_kind(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    // 4 lies just past the camera slots 0 to 3, so here, unlike in most getters, a missing pane
    // can be told from a real answer.
    return p != nullptr ? p->cam().camera_kind : 4;
}

bool glview_impl::set_camera_kind(int kind, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    // The ride camera is driven by the transport animation alone; kinds outside the four slots do
    // not exist.
    if (p == nullptr || !p->has_cameras() || (kind != 0 && kind != 2 && kind != 3))
        return false;
    // Choosing the current kind again skips select_camera, so the camera in use is not selected
    // afresh, and the call still succeeds.
    if (p->cam().camera_kind != kind)
        p->cam().select_camera(kind);
    return true;
}

double glview_impl::get_camera_min_radius(int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || !p->has_cameras())
        return 0.0;
    return p->cam().camera().min_radius(p->cam());
}

bool glview_impl::set_camera_min_radius(double radius, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || !p->has_cameras())
        return false;
    p->cam().camera().set_min_radius(p->cam(), radius);
    return true;
}

// Either output may be null. When the pane is missing neither is written, so callers that read
// them afterwards must set them beforehand.
bool glview_impl::world_to_window(const point_3<double> &pt, double out[2], int pane, bool *front)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    const detail::camera_state &s = p->cam();
    if (front != nullptr)
    {
        // The position vector of a point on the globe is also its outward normal, so the sign
        // tells whether the surface there faces the eye. With the eye at (3, 0, 0), the point (1,
        // 0, 0) gives -2 and is in front, while (-1, 0, 0) gives 4 and is on the far side.
        const double dot = (pt.x - s.eye.x) * pt.x + (pt.y - s.eye.y) * pt.y + (pt.z - s.eye.z) * pt.z;
        *front = dot <= 0;
    }
    const point_3<double> w = s.world_to_window.transform(pt);
    if (out != nullptr)
    {
        out[0] = w.x;
        out[1] = w.y;
    }
    // The result speaks of depth alone. A point beyond the left or right edge of the window still
    // gives true if its depth lies in the range, so callers that need it on screen must compare
    // out with the pane's size.
    return w.z >= -1 && w.z <= 1;
}

bool glview_impl::world_to_window_int(const point_3<double> &pt, platform::POINT *out, int pane, bool *front)
{
    double w[2] = {0, 0};
    const bool inside = world_to_window(pt, w, pane, front);
    // The pane is checked again because false from world_to_window can also mean a point outside
    // the depth range, whose coordinates are still delivered. Only a missing pane leaves out
    // untouched.
    if (out != nullptr && pane_of(pane) != nullptr && ready)
        *out = platform::POINT{int32_t(w[0]), int32_t(w[1])};
    return inside;
}

bool glview_impl::project_latlon(const latlonalt &point, point2i *out, int pane, bool *front)
{
    vector_3<double> unit;
    bl2g(point, unit);
    // bl2g supplies the direction from the centre of the globe, and the altitude is added to the
    // radius along it, so altitude and radius must be in the same unit.
    const double r = kGlobeRadius + point.altitude;
    // Starts at zero because the call below leaves it alone for a missing pane; out then receives
    // (0, 0) along with the result false.
    platform::POINT p{0, 0};
    const bool result = world_to_window_int(point_3<double>{unit.x * r, unit.y * r, unit.z * r}, &p, pane, front);
    if (out != nullptr)
        *out = point2i{p.x, p.y};
    return result;
}

bool glview_impl::project_point(const latlon &point, point2i *out, int pane, bool *front)
{
    // Places the point on the ground by taking the terrain height of the same pane as its
    // altitude, then follows the path of project_latlon.
    return project_latlon(latlonalt(point, terrain_height(point, pane)), out, pane, front);
}

bool glview_impl::get_world_to_window_matrix(double out[16], int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    // Copies all 16 elements in their stored order, so out must have room for 16 doubles. The copy
    // is a snapshot and does not follow later camera moves.
    std::copy(p->cam().world_to_window.m, p->cam().world_to_window.m + 16, out);
    return true;
}

bool glview_impl::get_window_to_world_matrix(double out[16], int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    std::copy(p->cam().window_to_world.m, p->cam().window_to_world.m + 16, out);
    return true;
}

bool glview_impl::get_frustum_planes(detail::frustum *out, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    *out = p->cam().frustum;
    return true;
}

// --- pane geometry and terrain queries (picking has its own file) ---

bool glview_impl::hit_anchor_rect_at_terrain(const platform::POINT &p, const latlon &anchor,
                                             const platform::RECT &rect, const platform::POINT &offset, int pane)
{
    return hit_anchor_rect_on_terrain(p, anchor, 0.0, 1.0, rect, offset, pane);
}

double glview_impl::ground_angle_zero_height(double pixels, int pane)
{
    return ground_angle(pixels, 0, pane);
}

void glview_impl::invalidate_draped_range(const latlon_range &range)
{
    // Every pane is told, since the same stretch of ground can be on view in more than one of
    // them.
    for (view_pane &p : panes)
        p.invalidate_draped_range(range);
}

void glview_impl::prefetch_tiles(const camera_pose &target, int pane)
{
    // The index is checked here because panes is accessed directly instead of through pane_of;
    // valid panes are 0 to 4.
    if (window != nullptr && pane >= 0 && pane < 5)
        panes[pane].prefetch(target);
}

// --- texts, panels, clocks and status positions (built with the view options) ---

bool glview_impl::set_guide_text(int line, const wchar_t *text)
{
    // A null text is passed on with length 0, as wcslen must not be given a null pointer.
    return set_guide_text_n(line, text, text != nullptr ? unsigned(std::wcslen(text)) : 0u);
}

void glview_impl::add_location_value(glpanel_value *value)
{
    location_values.push_back(value);
}

void glview_impl::clear_location_values()
{
    location_values.clear();
}

void glview_impl::count_location_change()
{
    ++location_changes;
}

void glview_impl::add_panel_value(bool first, glpanel_value *value)
{
    // Two separate lists share this method: true selects list 0, false list 1. clear_panel_values
    // uses the same mapping, so clearing one leaves the other intact.
    panel_values[first ? 0 : 1].push_back(value);
}

void glview_impl::clear_panel_values(bool first)
{
    panel_values[first ? 0 : 1].clear();
}

// --- the records of the resources ---

const view_options *glview_impl::get_view_options()
{
    return &resources.options;
}

const landmark_file *glview_impl::get_landmark_file()
{
    return &resources.landmarks;
}

const landuse_palette *glview_impl::get_landuse_palette()
{
    return &resources.landuse_colors;
}

int *glview_impl::get_color_slot(int index)
{
    // Only the five entries of the table exist.
    if (index < 0 || index > 4)
        return nullptr;
    // The caller gets direct access to the table entry. A write through this pointer asks for no
    // redraw, unlike set_color_slot.
    return reinterpret_cast<int *>(&resources.depth_class_colors[index]);
}

void glview_impl::set_color_slot(int index, const int &value)
{
    if (index < 0 || index > 4)
        return;
    // The colour is stored even before the view is ready, so early settings are kept; only the
    // redraw has to wait for readiness.
    resources.depth_class_colors[index] = uint32_t(value);
    if (ready)
        invalidate();
}

const intrusive_ptr<transport_mgr> &glview_impl::get_transport_mgr()
{
    return m_transport_manager;
}

const intrusive_ptr<weather> &glview_impl::get_weather()
{
    return m_weather;
}

const intrusive_ptr<gleffect_parameter> &glview_impl::get_effect_parameter()
{
    return m_effect_parameter;
}

bool glview_impl::is_effect_enabled(const int &group, const int &item)
{
    if (group != 0)
        return false;
    if (item == 0)
        return water_active;
    // Item 1 depends on the pixel format in use: it counts as enabled only if the format has
    // stencil bits.
    if (item == 1)
        return gl.pixel_format.cStencilBits != 0;
    return false;
}

bool glview_impl::set_colors(const view3d_colors &c)
{
    if (!ready)
        return false;
    colors = c;
    invalidate();
    return true;
}

// --- the pane's zoom point and opacity ---

bool glview_impl::set_pane_center_offset(double dx, double dy, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    // The pair (1, 1) is a special value outside the normal range and must match exactly in both
    // parts.
    const bool cursor = dx == 1.0 && dy == 1.0;
    // Otherwise both offsets must lie within -0.5 to 0.5: (0.5, -0.5) is accepted, (1, 0.2) is
    // refused. The test is written as a negation so that NaN, which fails every comparison, is
    // refused too.
    if (!cursor && !(std::abs(dx) <= 0.5 && std::abs(dy) <= 0.5))
        return false;
    p->center_offset_value[0] = dx;
    p->center_offset_value[1] = dy;
    return true;
}

bool glview_impl::set_pane_alpha(float a, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    // Clamping comes before the comparison, so 1.7 on a pane already at 1.0 counts as no change
    // and causes no redraw.
    a = std::clamp(a, 0.0f, 1.0f);
    if (p->alpha != a)
    {
        p->alpha = a;
        invalidate();
    }
    return true;
}

float glview_impl::get_pane_alpha(int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->alpha : 0.0f;
}

// --- handlers and the logo ---

view3d_context_menu_handler *glview_impl::set_context_menu_handler(view3d_context_menu_handler *handler)
{
    // The old handler is handed back so that the caller can restore it later or pass calls on to
    // it. Nothing is released here, and null is accepted as the new value.
    view3d_context_menu_handler *previous = context_menu_handler;
    context_menu_handler = handler;
    return previous;
}

bool glview_impl::set_logo_image(const image_buffer &image, const int &color)
{
    // The logo can be set once: after a non-empty image has been taken, later calls return false
    // and leave both image and colour as they are. An empty image is refused and does not use up
    // that one chance.
    if (image.empty() || !logo.empty())
        return false;
    logo = image;
    logo_color = color;
    return true;
}
} // namespace ORVA
