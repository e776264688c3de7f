// The panel framework: the panel base, the set with its anchors, slides and panel pass, the
// painting operations and the value-source interface's static helpers.
#include <orva/scene/glpanel.h>

#include <orva/scene/draw_context.h>
#include <orva/scene/glfont.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/primitives.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <platform/window_host.h>

#include "gl_api.h"
#include "glview_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

namespace ORVA
{
// --- value sources ---

glpanel_value::~glpanel_value() = default;

// By default a source offers no extra value. The string is left untouched, so a caller has to test
// the result before reading it.
bool glpanel_value::extra_value(unsigned, CStringW &) const
{
    return false;
}

// Goes with the false from extra_value: a source with nothing extra takes no room in a layout, and
// the font is not consulted.
size2i glpanel_value::extra_value_extent(const intrusive_ptr<glfont_impl> &, unsigned) const
{
    return {0, 0};
}

bool glpanel_value::is_caption(unsigned) const
{
    return false;
}

// The arguments follow printf rules and are not checked against the pattern, so their types must
// match it exactly. The pattern has to stay the last named parameter because va_start counts from
// it.
void glpanel_value::format(CStringW &out, const wchar_t *pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    out.FormatV(pattern, args);
    va_end(args);
}

void glpanel_value::angle2str(CStringW &out, const angle_2<double> &angle)
{
    const double degrees = angle.value * 57.29577951308232;
    // The count is 32-bit: larger angles wrap, and a non-finite angle counts 0 rather than
    // converting out of range.
    const double count = std::floor(std::fabs(degrees) * 3600000.0 + 0.5);
    // The reduction happens in floating point before the cast, since converting a double beyond
    // the range of uint32_t is undefined. The wrap comes after about 1193 degrees.
    const auto n = std::isfinite(count) ? static_cast<uint32_t>(std::fmod(count, 4294967296.0)) : 0u;
    out.Format(L"%d\u00B0%02d\u2032%02d\u2033%03d", int(n / 3600000u), int(n / 60000u % 60u), int(n / 1000u % 60u),
               int(n % 1000u));
}

// Has the same layout as the text of angle2str with three degree digits. The two patterns must
// change together if this string is to keep standing for the length of a formatted angle.
const wchar_t *glpanel_value::max_angle_str()
{
    return L"000\u00B000\u203200\u2033000";
}

// --- panels ---

glpanel::~glpanel() = default;
// glpanel_set::add asks this and wants_ticks once, while the panel is being added, and lists the
// panel accordingly. An override must therefore give its final answer by then.
bool glpanel::wants_input()
{
    return false;
}
bool glpanel::wants_ticks()
{
    return false;
}
// The handled flag is left as the caller set it, so a panel that does not override this claims no
// message.
platform::LRESULT glpanel::on_message(unsigned, platform::WPARAM, platform::LPARAM, bool &)
{
    return 0;
}
void glpanel::on_tick(uint32_t) {}
void glpanel::on_state_change(int, int) {}

namespace detail
{
// Turns anchor bits (1 left, 2 right, 4 top, 8 bottom) into a slot from 0 to 7 that runs from the
// left edge over top left, top and right round to bottom left. Right and bottom is 2 + 8 = 10,
// which gives slot 5. Values outside the table, 0 among them, share slot 0 with the left edge.
// glpanel_set::draw relies on this numbering when it matches window slots with pane slots.
int anchor_index(int flags) noexcept
{
    switch (flags)
    {
    case 1:
        return 0;
    case 5:
        return 1;
    case 4:
        return 2;
    case 6:
        return 3;
    case 2:
        return 4;
    case 10:
        return 5;
    case 8:
        return 6;
    case 9:
        return 7;
    default:
        return 0;
    }
}

// --- painting ---

void panel_draw_info::draw_box(float x, float y, float w, float h, const float fill[4], const float outline[4])
{
    // The corners are relative to the origin of the primitive, which is taken from the context.
    // Small panel coordinates thus combine with whatever origin the frame uses.
    static_fixed_primitive_buffer_vnd<4, 4, 1> quad;
    quad.origin = context->origin;
    vertex_nd *v = quad.add_vertices(4);
    const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i)
        v[i] = {{corners[i][0], corners[i][1], 0}, {0, 0, 1}};
    quad.begin_group(mode_quads, 0);
    quad.append_sequential_indices(0, 4);

    render_state state{uncounted};
    // The depth test is on but set to pass always, so the box covers what lies behind it and boxes
    // of a panel layer in the order they are drawn.
    state.mask = kStateBlendFunc | kStateDepthFunc | kStateShadeModel;
    state.enable_bits = kCapBlend | kCapDepthTest | kCapLighting | kCapColorMaterial;
    state.blend_src = 4; // GL_SRC_ALPHA
    state.blend_dst = 5; // GL_ONE_MINUS_SRC_ALPHA
    state.depth_func = 7; // GL_ALWAYS
    state.shade_model = 1; // GL_SMOOTH
    material_state material{uncounted};
    material.mask = kMaterialColor | kMaterialAmbientFront | kMaterialAmbientBack | kMaterialDiffuseFront |
                    kMaterialDiffuseBack;
    // Lighting is on, so the fill colour has to go into the ambient and diffuse terms of both
    // faces as well as the plain colour.
    for (float *c : {material.color, material.ambient_front, material.ambient_back, material.diffuse_front,
                     material.diffuse_back})
        std::copy(fill, fill + 4, c);
    quad.state = &state;
    quad.material = &material;
    quad.draw(*context);

    // The second pass draws the same four vertices with the polygon mode set to lines, which gives
    // the outline. It copies the fill state first, so blending and depth handling stay equal in
    // both passes.
    render_state line_state{uncounted};
    line_state = state;
    line_state.mask |= kStateLineWidth | kStatePolygonModeFront | kStatePolygonModeBack;
    line_state.polygon_mode_front = 1; // GL_LINE
    line_state.polygon_mode_back = 1;
    line_state.line_width = 1.0f;
    material_state line_material{uncounted};
    line_material.mask = kMaterialColor;
    std::copy(outline, outline + 4, line_material.color);
    quad.state = &line_state;
    quad.material = &line_material;
    quad.draw(*context);
    // The states and materials are locals of this method. The primitive must not keep their
    // addresses, and the context's record of what is applied is cleared so that the next primitive
    // does not match against objects that are gone.
    quad.state = nullptr;
    quad.material = nullptr;
    context->applied_material = 0;
    context->applied_state = 0;
}

// Both indices pick a row of the view's colour table and are not range checked. The fill keeps
// three quarters of its table alpha: the default row 1 has 0.7, which is drawn at 0.525.
void panel_draw_info::draw_box_pair(float x, float y, float w, float h, int fill_index, int outline_index)
{
    const float *f = colors->colors[fill_index];
    const float *l = colors->colors[outline_index];
    const float fill[4] = {f[0], f[1], f[2], f[3] * 0.75f};
    const float outline[4] = {l[0], l[1], l[2], f[3] * 0.45f};
    draw_box(x, y, w, h, fill, outline);
}

void panel_draw_info::draw_background()
{
    // The box starts at 0, 0 because draw_entry has already translated the matrix to the panel's
    // lower left corner. Only the size is taken from panel_rect.
    draw_box_pair(0, 0, float(panel_rect.x2 - panel_rect.x1), float(panel_rect.y2 - panel_rect.y1), 1, 2);
}

void panel_draw_info::draw_text(glfont_impl *font, const wchar_t *text, size_t length, int x, int y,
                                const float color[4], bool overlay_state)
{
    if (font == nullptr || text == nullptr || length == 0)
        return;
    material_state material{uncounted};
    material.mask = kMaterialColor;
    std::copy(color, color + 4, material.color);
    static_const_text_primitive label;
    label.chars = text;
    label.count = length;
    // The text position is panel relative like the corners in draw_box, so it is added to the
    // origin of the context.
    label.anchor = {context->origin.x + x, context->origin.y + y, context->origin.z};
    label.font = font;
    // The label only borrows the text, the material and the state, all of which must live until
    // the draw call has returned.
    label.material = &material;
    label.state = overlay_state ? &resources->overlay_text_state : &resources->panel_text_state;
    label.draw(*context);
    label.destroy();
}

void panel_draw_info::draw_text_centered(glfont_impl *font, const wchar_t *text, size_t length, int y, int w, int h,
                                         const float color[4])
{
    if (font == nullptr)
        return;
    // Centres the measured text in w by h, then moves it by y and 2 units down. With w 100, h 20,
    // y 0 and a text of 40 by 12 it starts at x 30 and y 4 - 2 = 2. Text wider than w gets a
    // negative x and sticks out on both sides.
    const size2i e = font->get_extent(text, length);
    draw_text(font, text, length, (w - e.width) / 2, (h - e.height) / 2 + y - 2, color, false);
}
} // namespace detail

// --- the set ---

glpanel_set::glpanel_set() = default;
glpanel_set::~glpanel_set() = default;

// Files a panel under its id and in the list of its anchor slot. The order of calls matters,
// because panels of one slot are laid out in list order and each takes room from the next. A null
// panel, an id already in use, or flags that name two opposite edges give false.
bool glpanel_set::add(int id, const intrusive_ptr<glpanel> &panel, int window_level, int anchor, int slide, int stack)
{
    if (!panel)
        return false;
    panel->owner = this;
    if (m_entries.count(id) != 0)
        return false;
    if ((anchor & 3) == 3 || (anchor & 12) == 12 || (slide & 3) == 3 || (slide & 12) == 12)
        return false;
    detail::glpanel_entry e;
    e.panel = panel;
    e.window_level = window_level;
    // A margin of 8 is kept from each edge the panel is anchored to, with the sign pointing
    // inwards. Zero means not tied to an edge on that axis, and layout_entry branches on the sign.
    e.offset_x = (anchor & 1) != 0 ? 8 : (anchor & 2) != 0 ? -8 : 0;
    e.offset_y = (anchor & 4) != 0 ? -8 : (anchor & 8) != 0 ? 8 : 0;
    e.stack = stack;
    // The sign is the direction the panel moves while it appears. Bit 1 gives +1, so the panel
    // comes in from the left; bit 4 gives -1, so it comes down from the top.
    e.slide_x = (slide & 1) != 0 ? 1 : (slide & 2) != 0 ? -1 : 0;
    e.slide_y = (slide & 4) != 0 ? -1 : (slide & 8) != 0 ? 1 : 0;
    // The slot lists keep this address. The container must therefore not move its elements when
    // others are added, and an entry may not be erased without being taken out of its list.
    detail::glpanel_entry *stored = &m_entries.emplace(id, std::move(e)).first->second;
    const int index = detail::anchor_index(anchor);
    if (window_level != 0)
        window_lists[index].push_back(stored);
    else
    {
        pane_lists[index].push_back(stored);
        ++pane_panel_count;
    }
    // These two lists hold plain pointers, and the reference in the entry is what keeps the panel
    // alive.
    if (panel->wants_input())
        input_panels.push_back(panel.get());
    if (panel->wants_ticks())
        tick_panels.push_back(panel.get());
    return true;
}

glpanel *glpanel_set::find(int id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() ? it->second.panel.get() : nullptr;
}

const detail::glpanel_entry *glpanel_set::entry(int id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() ? &it->second : nullptr;
}

// The start of a reversed slide, so that the visible fraction carries on from where it was.
static uint32_t reversed_start(uint32_t now, uint32_t start)
{
    // With t ms elapsed, the new start makes the elapsed time 200 - t. A panel that began to
    // appear at 1000 and is reversed at 1050 gets 2100 - 1000 - 200 = 900, so 150 ms of hiding
    // have passed and a quarter is still visible, as before. Unsigned wrap-around of the tick
    // count does no harm.
    return 2u * now - start - 200u;
}

// The panel states are 0 shown, 1 hidden, 2 appearing and 3 disappearing. This only starts the
// movement; layout_entry finishes it during later frames. False means an unknown id or a panel
// that is fully shown already.
bool glpanel_set::show(int id, bool animate)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    detail::glpanel_entry &e = it->second;
    glpanel &p = *e.panel;
    if (p.state == 0)
        return false;
    const uint32_t now = platform::GetTickCount();
    if (p.state == 1)
    {
        e.fade_start = now;
        p.state = 2;
        p.on_state_change(1, 2);
    }
    else if (p.state == 3)
    {
        e.fade_start = reversed_start(now, e.fade_start);
        p.state = 2;
        p.on_state_change(3, 2);
    }
    // Without animation the panel still passes through state 2, so on_state_change reports each
    // step in the same order as a slide does. This also cuts short a slide that is already
    // running.
    if (!animate && p.state == 2)
    {
        p.state = 0;
        p.on_state_change(2, 0);
    }
    return true;
}

// Starts the slide out and leaves the change to state 1 to layout_entry, so the panel is still
// drawn for a while. A panel that is already disappearing gives true and keeps its start time; a
// hidden one gives false.
bool glpanel_set::hide(int id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    detail::glpanel_entry &e = it->second;
    glpanel &p = *e.panel;
    const uint32_t now = platform::GetTickCount();
    switch (p.state)
    {
    case 0:
        e.fade_start = now;
        p.state = 3;
        p.on_state_change(0, 3);
        return true;
    case 1:
        return false;
    case 2:
        e.fade_start = reversed_start(now, e.fade_start);
        p.state = 3;
        p.on_state_change(2, 3);
        return true;
    default:
        return true;
    }
}

void glpanel_set::set_view(glview_impl *v, detail::view_resources *r)
{
    view = v;
    resources = r;
}

void glpanel_set::attach_all()
{
    // Does nothing until set_view has supplied both pointers, so set_view has to come first, and
    // the panels have to be added before this call.
    if (view == nullptr || resources == nullptr)
        return;
    for (auto &[id, e] : m_entries)
        e.panel->attach(*view, *resources);
}

// Places the entry in what is left of r, moves it by its slide, and cuts the room it takes out of
// r for the next panel of the slot. It also ends finished slides. False means nothing is visible
// this frame, and r is then unchanged.
bool glpanel_set::layout_entry(detail::glpanel_entry &e, detail::panel_box &r)
{
    const float w = float(e.width), h = float(e.height);
    float x;
    if (e.offset_x > 0)
        x = float(r.x1) + float(e.offset_x);
    else if (e.offset_x < 0)
        x = float(r.x2) + float(e.offset_x) - w;
    else
        x = float(r.x1) + (float(r.x2 - r.x1) - w) * 0.5f;
    float y = e.offset_y > 0 ? float(r.y1) + float(e.offset_y) : float(r.y2) - h + float(e.offset_y);

    glpanel &p = *e.panel;
    if (p.state == 2 || p.state == 3)
    {
        // The signed difference survives a wrap of the tick count. It is negative when
        // reversed_start has put the start after now, and that counts as no progress.
        const int32_t t = static_cast<int32_t>(platform::GetTickCount() - e.fade_start);
        float v = t < 0 ? 0.0f : t >= 200 ? 1.0f : float(t) / 200.0f;
        if (p.state == 3)
        {
            // An exact comparison works because v is set to 1.0f itself from 200 ms on, while 199
            // / 200 stays below it.
            if (v == 1.0f)
            {
                p.state = 1;
                p.on_state_change(3, 1);
            }
            v = 1.0f - v;
        }
        else if (v == 1.0f)
        {
            p.state = 0;
            p.on_state_change(2, 0);
        }
        if (v == 0.0f)
            return false;
        // A panel 100 wide at x 8 that comes from the left is at v = 0.25 after 50 ms, so it is
        // drawn at 8 - 75 = -67.
        const float rest = 1.0f - v;
        if (e.slide_x > 0)
            x -= w * rest;
        else if (e.slide_x < 0)
            x += w * rest;
        if (e.slide_y > 0)
            y -= h * rest;
        else if (e.slide_y < 0)
            y += h * rest;
    }
    const float x2 = x + w, y2 = y + h;
    // The room is cut at the slid position, so neighbours glide along with the panel instead of
    // jumping when the slide ends. Stack 1 lines panels up sideways, 0 vertically, and other
    // values take no room.
    if (e.stack == 1)
    {
        if (e.offset_x >= 0)
            r.x1 = int32_t(x2);
        else
            r.x2 = int32_t(x);
    }
    else if (e.stack == 0)
    {
        if (e.offset_y >= 0)
            r.y1 = int32_t(y2);
        else
            r.y2 = int32_t(y);
    }
    e.x1 = int32_t(x);
    e.y1 = int32_t(y);
    e.x2 = int32_t(x2);
    e.y2 = int32_t(y2);
    return true;
}

bool glpanel_set::draw_entry(detail::glpanel_entry &e, detail::panel_draw_info &info, detail::panel_box &r)
{
    glpanel &p = *e.panel;
    if (p.state == 1)
        return false;
    // The size is asked for anew each frame, so a panel may grow or shrink. A zero width or height
    // skips drawing and layout, and with it the end of a slide.
    const size2i size = p.get_size();
    e.width = size.width;
    e.height = size.height;
    if (e.width != 0 && e.height != 0 && layout_entry(e, r))
    {
        info.panel_rect = {e.x1, e.y1, e.x2, e.y2};
        const int32_t H = info.window_rect.y2 - info.window_rect.y1;
        // Window coordinates count downwards from the top, the panel's upwards from the bottom. In
        // a window 600 high, a panel from 560 to 592 becomes 8 to 40. The flip swaps the two
        // edges, hence min and max.
        info.panel_window_rect = {std::min(e.x1, e.x2), std::min(H - e.y1, H - e.y2), std::max(e.x1, e.x2),
                                  std::max(H - e.y1, H - e.y2)};
        detail::gl_api &g = detail::gl();
        g.glPushMatrix();
        g.glTranslated(e.x1, e.y1, 0);
        p.draw(info);
        g.glPopMatrix();
    }
    // Read after layout_entry, which may just have ended the slide. True asks for another frame,
    // also on the first one of a slide, when nothing was visible yet.
    return p.state == 2 || p.state == 3;
}

// The viewport from (x, y) over the rectangle's size, an orthographic box of the rectangle from 0
// to far, and the model-view matrix of a look-at from the origin towards -z with y up (the
// identity).
static void set_panel_view(const detail::panel_box &r, int32_t x, int32_t y, double far)
{
    detail::gl_api &g = detail::gl();
    // Viewport and projection box have the same size, so one unit is one pixel and panel positions
    // stay in window coordinates even inside a pane. The model-view mode is left active for the
    // matrix pushes in draw_entry.
    g.glViewport(x, y, r.x2 - r.x1, r.y2 - r.y1);
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadIdentity();
    g.glOrtho(r.x1, r.x2, r.y1, r.y2, 0, far);
    g.glMatrixMode(GL_MODELVIEW);
    g.glLoadIdentity();
}

// Draws the window panels first, then those of the active pane in the room that remains. The
// window panels use the projection and model-view matrix the caller has set. The result says
// whether a slide is still running and the view has to draw again.
bool glpanel_set::draw(glview_impl &v, detail::draw_context &context, const view3d_colors &colors,
                       const platform::RECT &client)
{
    detail::gl_api &g = detail::gl();
    const float k = float(1.0 / std::sqrt(3.0));
    // The last component 0 makes this a direction rather than a place, and k gives it unit length.
    const float position[4] = {k, k, -k, 0};
    const float light[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    g.glLightfv(GL_LIGHT0, GL_POSITION, position);
    g.glLightfv(GL_LIGHT0, GL_AMBIENT, light);
    g.glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    g.glEnable(GL_LIGHT0);

    detail::panel_draw_info info;
    info.context = &context;
    info.view = &v;
    info.colors = &colors;
    const detail::panel_box W{0, 0, client.right - client.left, client.bottom - client.top};
    info.window_rect = W;
    info.resources = resources;

    bool result = false;
    detail::panel_box R[8];
    for (int i = 0; i < 8; ++i)
    {
        // Each slot starts from the whole window and shrinks its own copy, so panels make room
        // only for others at the same anchor.
        R[i] = W;
        for (detail::glpanel_entry *e : window_lists[i])
            result |= draw_entry(*e, info, R[i]);
    }

    if (pane_panel_count != 0)
    {
        detail::panel_box P{0, 0, 0, 0};
        bool have_pane = false;
        if (v.active_pane >= 0 && v.active_pane <= 4)
        {
            const platform::RECT &vp = v.panes[v.active_pane].viewport;
            P = {vp.left, vp.top, vp.right, vp.bottom};
            have_pane = true;
        }
        if (have_pane)
        {
            // A window panel takes room from the pane only where both share the edge. If the pane
            // does not reach the window's border, its slot keeps the full pane rectangle.
            const bool left = P.x1 == W.x1, right = P.x2 == W.x2, bottom = P.y1 == W.y1, top = P.y2 == W.y2;
            detail::panel_box Q[8];
            for (int i = 0; i < 8; ++i)
                Q[i] = P;
            if (left)
                Q[0].x1 = R[0].x1;
            if (left && top)
                Q[1].x1 = R[1].x1, Q[1].y2 = R[1].y2;
            if (top)
                Q[2].y2 = R[2].y2;
            if (right && top)
                Q[3].x2 = R[3].x2, Q[3].y2 = R[3].y2;
            if (right)
                Q[4].x2 = R[4].x2;
            if (right && bottom)
                Q[5].x2 = R[5].x2, Q[5].y1 = R[5].y1;
            if (bottom)
                Q[6].y1 = R[6].y1;
            if (left && bottom)
                Q[7].x1 = R[7].x1, Q[7].y1 = R[7].y1;

            set_panel_view(P, P.x1, P.y1, 100);
            for (int i = 0; i < 8; ++i)
                for (detail::glpanel_entry *e : pane_lists[i])
                    result |= draw_entry(*e, info, Q[i]);

            // The pane pass narrowed the viewport, so the whole window is set again for whatever
            // is drawn next.
            set_panel_view(W, 0, 0, 1);
        }
    }
    animating = result;
    return result;
}
} // namespace ORVA
