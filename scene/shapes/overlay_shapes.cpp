// The screen overlay shapes: their handle, the change protocol and the per-frame drawing in window
// pixels.
#include "shapes/overlay_impl.h"

#include "shapes/draping_passes.h"
#include "shapes/icon_impl.h"
#include "shapes/label_impl.h"
#include "shapes/marker_impl.h"
#include "shapes/polyline_impl.h"

#include "glview_impl.h"
#include "shapes/shape_base.h"
#include "state_codes.h"

#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace ORVA
{
using namespace detail;

// Each channel is clamped first, so the cast stays within a byte, and the added 0.5 rounds to
// nearest: 0.5 gives 0.5 * 255 + 0.5 = 128. Negative values end as 0.
void detail::color_to_bytes(const color_4<float> &c, unsigned char (&out)[4]) noexcept
{
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
    {
        // A NaN passes neither test and reads as 0.
        if (v[i] >= 1.0f)
            out[i] = 255;
        else if (v[i] > 0.0f)
            out[i] = static_cast<unsigned char>(v[i] * 255.0f + 0.5f);
        else
            out[i] = 0;
    }
}

namespace
{

// The cast is unchecked, so Impl has to be the type the handle's own create made. A null handle
// stays null, and callers test for that before they dereference.
template <class Impl> Impl *impl2d_of(const intrusive_ptr<glshape2d_impl> &p) noexcept
{
    return static_cast<Impl *>(p.get());
}

// Calling create on a handle that already has a shape succeeds and keeps that shape with its
// settings. Running out of memory leaves the handle empty and returns false.
template <class Impl> bool create_overlay(intrusive_ptr<glshape2d_impl> &handle)
{
    if (handle)
        return true;
    try
    {
        handle = new Impl;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The comparison is exact, without a tolerance. A NaN coordinate equals nothing, itself included,
// so erase_segment cannot find a segment that has one.
bool same(const point_2<double> &a, const point_2<double> &b) noexcept
{
    return a.x == b.x && a.y == b.y;
}
using detail::same;

// The overlay change protocol on a colour.
bool change_color(glshape2d_impl &s, color_4<float> &field, const color_4<float> &c)
{
    // An equal colour counts as success but reports nothing, so repeated calls with one colour
    // cause no further change notices.
    if (same(field, c))
        return true;
    field = c;
    s.changed();
    return true;
}

// Step 4 of the change protocol without the comparison (clear and the like).
void report(glshape2d_impl &s)
{
    s.changed();
}

// Draws a buffer under the state and a temporary material of the colour.
void draw_with(base_primitive_buffer_impl &buffer, tile_overlay_context &c, render_state &state, const float *color)
{
    // The material lives on the stack and the state belongs to the caller. The buffer is merely
    // lent both, which is why its pointers are cleared again after the draw.
    material_state material(uncounted);
    set_material_color(material, color);
    buffer.state = &state;
    buffer.material = &material;
    // Both records are zeroed before the draw, so that nothing left by an earlier draw can pass
    // for the state or material that was just attached.
    c.context->applied_state = 0;
    c.context->applied_material = 0;
    buffer.draw(*c.context);
    buffer.state = nullptr;
    buffer.material = nullptr;
}

// Narrows the window position to float and puts it on the z = 0 plane. Whole pixels stay exact up
// to 16777216.
void put(vertex_f &v, double x, double y)
{
    v.position[0] = float(x);
    v.position[1] = float(y);
    v.position[2] = 0;
}
} // namespace

// --- drawing ---

void gls_polyline2d_impl::draw(tile_overlay_context &c)
{
    // One point makes no line. The checks also come before the buffer is built, so a shape without
    // geometry costs nothing per frame.
    if (points.size() < 2 || c.context == nullptr || c.context->resources == nullptr)
        return;
    // The vertices are rebuilt from points on each call and nothing is cached, so setters have no
    // geometry to invalidate. If memory runs out, this call draws nothing and the stored points
    // are untouched.
    try
    {
        static_primitive_buffer_vf buffer;
        buffer.origin = c.centre;
        const uint32_t n = uint32_t(points.size());
        vertex_f *v = add_vertices_checked(buffer, n);
        for (uint32_t i = 0; i < n; ++i)
            put(v[i], points[i].x, points[i].y);
        // The loop mode joins the last point to the first by itself, so the first point is not
        // repeated: four points give three edges as a strip and four as a loop, from the same four
        // vertices.
        group_builder g = buffer.begin_group(closed ? mode_line_loop : mode_line_strip, 0);
        append_sequential_indices(g, 0, n);
        draw_line_buffer(buffer, c, color, width, stipple, false);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// Fills a caller's state and material for the segment list. Bits already set in either are kept
// unless they contradict what is needed here, and the width is scaled by the context's pixel scale
// first.
void gls_linesegs2d_impl::setup_line_state(render_state &s, material_state &m, const tile_overlay_context &c) const
{
    const float w = line_pixels(width, c.pixel_scale);
    s.mask |= kStateLineWidth | kStateLineStipple | kStateDepthFunc;
    s.line_width = w;
    // The stipple factor follows the line width, so dashes grow with the line. OpenGL accepts
    // factors from 1 to 256, hence the clamp, and the cast drops the fraction: a w of 2.7 gives 2,
    // and 0.5 gives 1.
    s.line_stipple_factor = int16_t(std::clamp(w, 1.0f, 256.0f));
    s.line_stipple_pattern = stipple;
    s.depth_func = kLessOrEqual;
    // The two sets are collected before they are applied. The blend bit is the one that can land
    // in either, depending on the alpha.
    uint32_t on = kCapLineStipple | kCapDepthTest, off = kCapAlphaTest | kCapLighting;
    // An alpha of exactly 1 counts as opaque; any other value turns blending on. The blend
    // function enters the mask just in that case, so an opaque line leaves that part of the state
    // unclaimed.
    if (color[3] != 1.0f)
    {
        on |= kCapBlend;
        s.mask |= kStateBlendFunc;
        s.blend_src = kBlendSrcAlpha;
        s.blend_dst = kBlendOneMinusSrcAlpha;
    }
    else
        off |= kCapBlend;
    // Each bit set in one word is cleared in the other. Without that, a capability requested
    // earlier could end up both enabled and disabled.
    s.enable_bits = (s.enable_bits | on) & ~off;
    s.disable_bits = (s.disable_bits | off) & ~on;
    set_material_color(m, color);
}

void gls_linesegs2d_impl::draw(tile_overlay_context &c)
{
    // The size limit protects the 32-bit vertex count 2 * n below: 0x80000000 segments would wrap
    // to 0, while the largest accepted count, 0x7FFFFFFF, gives 0xFFFFFFFE.
    if (segments.empty() || segments.size() >= 0x80000000u || c.context == nullptr)
        return;
    try
    {
        // The states first: the buffer holds them until it goes.
        render_state state(uncounted);
        material_state material(uncounted);
        static_primitive_buffer_vf buffer;
        buffer.origin = c.centre;
        const uint32_t n = uint32_t(segments.size());
        vertex_f *v = add_vertices_checked(buffer, 2 * n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Segment i owns vertices 2i and 2i + 1, so segment 3 fills 6 and 7. The line mode
            // takes the sequential indices in pairs, so neighbouring segments are not joined.
            put(v[2 * i], segments[i].first.x, segments[i].first.y);
            put(v[2 * i + 1], segments[i].second.x, segments[i].second.y);
        }
        group_builder g = buffer.begin_group(mode_lines, 0);
        append_sequential_indices(g, 0, 2 * n);
        setup_line_state(state, material, c);
        // The state and material are attached just for the draw and detached straight after it,
        // with the applied records zeroed as in draw_with.
        buffer.state = &state;
        buffer.material = &material;
        c.context->applied_state = 0;
        c.context->applied_material = 0;
        buffer.draw(*c.context);
        buffer.state = nullptr;
        buffer.material = nullptr;
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_rect2d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr)
        return;
    // Works on a copy, so a rectangle that stands for the whole window keeps its zeros and takes
    // the current client size at each draw, also after a resize.
    rect_2<double> r = rect;
    // Four zeros mean the whole client area, which is what set_view_rect stores. Another empty
    // rectangle, such as one with all sides at 5, is drawn as given and covers nothing.
    if (r.left == 0 && r.bottom == 0 && r.right == 0 && r.top == 0)
    {
        const platform::RECT *target = c.context->client_rect;
        if (target == nullptr)
            return;
        r = {double(target->left), double(target->top), double(target->right), double(target->bottom)};
    }
    try
    {
        static_primitive_buffer_vf buffer;
        buffer.origin = c.centre;
        vertex_f *v = add_vertices_checked(buffer, 4);
        // A triangle strip needs this zigzag order: the triangles 0-1-2 and 1-2-3 share the
        // diagonal from bottom right to top left. Listing the corners around the edge instead
        // would leave a quarter of the rectangle uncovered.
        put(v[0], r.left, r.bottom);
        put(v[1], r.right, r.bottom);
        put(v[2], r.left, r.top);
        put(v[3], r.right, r.top);
        group_builder g = buffer.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(g, 0, 4);
        // The state comes from the view's resources and is lent for this draw; the colour goes
        // into a temporary material inside draw_with.
        draw_with(buffer, c, c.context->resources->state_18, color);
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_point2d_impl::draw(tile_overlay_context &c)
{
    // A negative z is the mark of a shape without a point, as set by the initial value and by
    // clear. The size class is checked here, before it is used to look up the marker.
    if (position.z < 0 || c.context == nullptr || c.context->resources == nullptr || size_class >= 6)
        return;
    // The record is built anew for each draw from the stored fields, so changing the type, size or
    // colours needs no rebuild step.
    static_mark_image_primitive record;
    record.markers = c.context->resources->marker(size_class);
    if (!record.markers)
        return;
    record.state = &marker_state();
    record.marker_type = marker_type;
    std::copy(color, color + 4, record.fill_color);
    record.outline_color[0] = outline.r;
    record.outline_color[1] = outline.g;
    record.outline_color[2] = outline.b;
    record.outline_color[3] = outline.a;
    // No normal: no horizon or clip-plane culling of a window position.
    record.position = {position.x, position.y, 0};
    record.up = {0, 0, 0};
    record.altitude = 0;
    record.draw(*c.context);
    // Detaches the marker image and the state before the record goes out of scope.
    record.markers = nullptr;
    record.state = nullptr;
}

// Measures the text in the normal font, moves the anchor so that the chosen edge or middle of its
// bounds falls on the position, then draws once, or twice when there is a halo. The primitive is a
// member and is reused: its anchor, font, state and colours are written again at each draw, so
// values put there elsewhere do not last.
void gls_text2d_impl::draw(tile_overlay_context &c)
{
    if (primitive.length() == 0 || c.context == nullptr || c.context->resources == nullptr)
        return;
    try
    {
        double x = position.x, y = position.y;
        // With pane -3 the position counts from the window itself. Otherwise it counts from the
        // pane's top left corner: x = 10 in a pane whose viewport starts at 400 gives 410. No view
        // or no viewport means no drawing, and the primitive has not been touched by then.
        if (pane != -3)
        {
            platform::RECT viewport{0, 0, 0, 0};
            if (!view || !view->get_pane_viewport(&viewport, false, pane))
                return;
            x += viewport.left;
            y += viewport.top;
        }
        view_resources &r = *c.context->resources;
        glfont_impl *font = label_font(r, type, bold, false);
        if (font == nullptr)
            return;
        // The stored characters are reinterpreted in place, not converted, which relies on their
        // units having the size of wchar_t.
        const wchar_t *chars = reinterpret_cast<const wchar_t *>(primitive.text.data());
        const rect2i b = font->get_bounds(chars, primitive.length());
        const uint8_t horizontal = uint8_t(alignment >> 8), vertical = uint8_t(alignment);
        // h and v are the point of the text bounds that has to land on the position. With bounds
        // from 0 to 80 and a position of x = 100, middle gives h = 40 and an anchor at 60, right
        // gives 80 and 20, left gives 0 and 100.
        const int32_t h = horizontal == 0xFF ? b.left : horizontal == 1 ? b.right : (b.left + b.right) / 2;
        const int32_t v = vertical == 0xFF ? b.bottom : vertical == 1 ? b.top : (b.top + b.bottom) / 2;
        // One material serves both passes below and is recoloured between them. It is created per
        // draw and let go at the end.
        intrusive_ptr<material_state> material(new material_state);
        material->mask |= kMaterialColor;
        primitive.material = material;
        primitive.anchor = {x - h, y - v, 0};
        primitive.up = {0, 0, 0};
        primitive.altitude = 0;
        primitive.state = &r.state_42;
        // The halo is drawn below as a pass of its own, so the primitive's own halo font stays
        // null. The frame colour is cleared too, because a value from an earlier draw would
        // otherwise remain.
        primitive.halo_font = nullptr;
        primitive.frame_color = {0, 0, 0, 0};
        // A background with any alpha other than 0 selects the halo, and the frame colour is then
        // ignored. If the fat font cannot be had, the glyphs are still drawn, without a halo.
        if (back_color.a != 0)
        {
            // A halo in the fat font, then the glyphs; no frame.
            if (glfont_impl *fat = label_font(r, type, bold, true))
            {
                // Reads four floats starting at r, so color_4 has to keep r, g, b and a next to
                // each other in that order.
                std::copy(&back_color.r, &back_color.r + 4, material->color);
                primitive.font = fat;
                // The material object is the same in both passes while its colour differs, so the
                // applied record is reset before each draw. Otherwise the second pass could keep
                // the colour of the first.
                c.context->applied_material = 0;
                primitive.draw(*c.context);
            }
        }
        else
        {
            unsigned char bytes[4];
            color_to_bytes(frame_color, bytes);
            primitive.frame_color = {bytes[0], bytes[1], bytes[2], bytes[3]};
        }
        std::copy(color, color + 4, material->color);
        primitive.font = font;
        c.context->applied_material = 0;
        primitive.draw(*c.context);
        // The material is about to be released, so the context must not go on treating it as the
        // one applied.
        c.context->applied_material = 0;
        primitive.material = nullptr;
        primitive.font = nullptr;
        primitive.state = nullptr;
    }
    catch (...)
    {
        // The primitive outlives this call, so an exception must not leave it holding the
        // material, font or state of the broken draw. The text itself is kept for the next frame.
        primitive.material = nullptr;
        primitive.font = nullptr;
        primitive.state = nullptr;
    }
}

// --- glshape2d ---

glshape2d::glshape2d() noexcept = default;
// A copied handle shares the implementation with its source, so a change made through one shows
// through the other.
glshape2d::glshape2d(const glshape2d &other) noexcept = default;
glshape2d::glshape2d(glshape2d &&other) noexcept = default;
glshape2d &glshape2d::operator=(const glshape2d &other) noexcept = default;
glshape2d &glshape2d::operator=(glshape2d &&other) noexcept = default;
glshape2d::~glshape2d() = default;

// Gives up this handle's reference alone; copies of the handle keep the shape. A second call finds
// nothing and returns false.
bool glshape2d::detach()
{
    if (!m_impl)
        return false;
    m_impl = nullptr;
    return true;
}

bool glshape2d::set_visible(bool visible)
{
    return m_impl && m_impl->change(m_impl->visible, visible);
}

// False stands for a hidden shape as well as for an empty handle.
bool glshape2d::is_visible() const
{
    return m_impl && m_impl->visible;
}

bool glshape2d::set_color(const color_4<float> &c)
{
    return m_impl && m_impl->set_color(c);
}

// On an empty handle the output is left as the caller had it.
bool glshape2d::get_color(color_4<float> &c) const
{
    if (!m_impl)
        return false;
    c = {m_impl->color[0], m_impl->color[1], m_impl->color[2], m_impl->color[3]};
    return true;
}

bool glshape2d::set_alpha(float alpha)
{
    if (!m_impl)
        return false;
    // The result says that there is a shape, not that its alpha changed.
    m_impl->set_alpha(alpha);
    return true;
}

// Asks the view to place this shape before the other in its overlay order. An empty other is
// passed on as null. A shape without a view, or two shapes of different views, are left in place
// and the call still returns true.
bool glshape2d::modify_draw_order(const glshape2d &other)
{
    if (!m_impl)
        return false;
    view3d *v = m_impl->view.get();
    // The view check comes first because the order belongs to one view. A redraw is requested just
    // when the view reports a move.
    if (v != nullptr && (!other.m_impl || other.m_impl->view.get() == v))
        if (v->move_overlay_shape_before(m_impl.get(), other.m_impl.get()))
            m_impl->redraw();
    return true;
}

// --- the line attributes of the two overlay line shapes ---

namespace
{
// The width is clamped before it reaches change, so what is stored and later returned by the
// getter can differ from the request.
template <class Impl> bool set_width_2d(intrusive_ptr<glshape2d_impl> &h, int width)
{
    return h && h->change(impl2d_of<Impl>(h)->width, clamp_line_width(width));
}
template <class Impl> bool set_stipple_2d(intrusive_ptr<glshape2d_impl> &h, unsigned short pattern)
{
    return h && h->change(impl2d_of<Impl>(h)->stipple, uint16_t(pattern));
}
// Applies colour, width and stipple through the separate setters, so each goes through the change
// protocol on its own. The byte channels become 0 to 1: 128 gives about 0.502. The handle is known
// to be set after the first check, so the later results are not looked at.
template <class Impl> bool set_linestyle_2d(intrusive_ptr<glshape2d_impl> &h, const shape_line_style &style)
{
    if (!h)
        return false;
    h->set_color({float(style.colour.r / 255.0), float(style.colour.g / 255.0), float(style.colour.b / 255.0),
                  float(style.colour.a / 255.0)});
    set_width_2d<Impl>(h, int32_t(style.width));
    set_stipple_2d<Impl>(h, line_stipple(style));
    return true;
}
// An empty handle answers with the values a new shape starts with: width 1 here and the solid
// pattern 0xFFFF in stipple_2d.
template <class Impl> int width_2d(const intrusive_ptr<glshape2d_impl> &h)
{
    return h ? impl2d_of<Impl>(h)->width : 1;
}
template <class Impl> unsigned short stipple_2d(const intrusive_ptr<glshape2d_impl> &h)
{
    return h ? impl2d_of<Impl>(h)->stipple : 0xFFFF;
}
} // namespace

// --- gls_polyline2d ---

bool gls_polyline2d::create()
{
    return create_overlay<gls_polyline2d_impl>(m_impl);
}

bool gls_polyline2d::set_line(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b)
{
    const point_2<double> two[2] = {a, b};
    return set_line(view, two, 2);
}

// Replaces the whole line. A null pointer is accepted together with a count of 0, which empties
// the line but still binds the view. The points must not come from the shape's own vector, since
// assign does not allow that.
bool gls_polyline2d::set_line(const intrusive_ptr<view3d> &view, const point_2<double> *points, unsigned count)
{
    if (!m_impl || (points == nullptr && count != 0))
        return false;
    try
    {
        impl2d_of<gls_polyline2d_impl>(m_impl)->points.assign(points, points + count);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // Binding comes last, when the points are already in place. No separate report is made here,
    // so the change reaches the view through set_view.
    m_impl->set_view(view);
    return true;
}

bool gls_polyline2d::set_line(const intrusive_ptr<view3d> &view, const polyline_2<point_2<double>> &line)
{
    // The pointer overload takes a 32-bit count. Without this check a size of 4294967297 would be
    // cut to 1.
    if (line.size() > 0xFFFFFFFFu)
        return false;
    return set_line(view, line.data(), unsigned(line.size()));
}

// Appends one point to the line and binds the view again at each call; for many points, one
// set_line does the same with a single binding.
bool gls_polyline2d::add(const intrusive_ptr<view3d> &view, const point_2<double> &point)
{
    if (!m_impl)
        return false;
    try
    {
        impl2d_of<gls_polyline2d_impl>(m_impl)->points.push_back(point);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    m_impl->set_view(view);
    return true;
}

bool gls_polyline2d::set_close(bool closed)
{
    return m_impl && m_impl->change(impl2d_of<gls_polyline2d_impl>(m_impl)->closed, closed);
}

bool gls_polyline2d::is_close() const
{
    return m_impl && impl2d_of<gls_polyline2d_impl>(m_impl)->closed;
}

// Drops the points but keeps width, stipple, colour and the bound view, so a later set_line or add
// continues with the same look.
bool gls_polyline2d::clear()
{
    if (!m_impl)
        return false;
    impl2d_of<gls_polyline2d_impl>(m_impl)->points.clear();
    report(*m_impl);
    return true;
}

bool gls_polyline2d::set_width(int width)
{
    return set_width_2d<gls_polyline2d_impl>(m_impl, width);
}

bool gls_polyline2d::set_stipple(unsigned short pattern)
{
    return set_stipple_2d<gls_polyline2d_impl>(m_impl, pattern);
}

bool gls_polyline2d::set_linestyle(const shape_line_style &style)
{
    return set_linestyle_2d<gls_polyline2d_impl>(m_impl, style);
}

int gls_polyline2d::get_width() const
{
    return width_2d<gls_polyline2d_impl>(m_impl);
}

unsigned short gls_polyline2d::get_stipple() const
{
    return stipple_2d<gls_polyline2d_impl>(m_impl);
}

// --- gls_linesegs2d ---

namespace
{
// Duplicates are accepted and stored separately. If the vector cannot grow, the list stays as it
// was.
bool append_segment(gls_linesegs2d_impl &s, const point_2<double> &a, const point_2<double> &b)
{
    try
    {
        s.segments.emplace_back(a, b);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The direction does not matter: a segment stored as (b, a) is found by (a, b). The first match
// alone is removed, so of two equal segments one remains. Later segments move down by one index,
// which matters to callers of set_lineseg.
bool erase_segment(gls_linesegs2d_impl &s, const point_2<double> &a, const point_2<double> &b)
{
    const auto it = std::find_if(s.segments.begin(), s.segments.end(), [&](const auto &seg) {
        return (same(seg.first, a) && same(seg.second, b)) || (same(seg.first, b) && same(seg.second, a));
    });
    if (it == s.segments.end())
        return false;
    s.segments.erase(it);
    return true;
}

// The quick edits' view step: the bound view reports the change; another view binds.
void quick_update(glshape2d_impl &s, const intrusive_ptr<view3d> &view)
{
    // The null test matters when the shape is unbound too: two null pointers would compare equal,
    // and the call would report a change instead of going through set_view.
    if (view && view == s.view)
        s.changed();
    else
        s.set_view(view);
}
} // namespace

bool gls_linesegs2d::create()
{
    return create_overlay<gls_linesegs2d_impl>(m_impl);
}

// Stores the segment first and touches the view just when that worked.
bool gls_linesegs2d::add(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b)
{
    if (!m_impl || !append_segment(*impl2d_of<gls_linesegs2d_impl>(m_impl), a, b))
        return false;
    m_impl->set_view(view);
    return true;
}

// Differs from add in the view step alone: if the view is already bound, the change is reported
// without binding again.
bool gls_linesegs2d::addq(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b)
{
    if (!m_impl || !append_segment(*impl2d_of<gls_linesegs2d_impl>(m_impl), a, b))
        return false;
    quick_update(*m_impl, view);
    return true;
}

// Returns true even when no segment matched. In that case the view is neither bound nor told of a
// change.
bool gls_linesegs2d::remove(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b)
{
    if (!m_impl)
        return false;
    if (erase_segment(*impl2d_of<gls_linesegs2d_impl>(m_impl), a, b))
        m_impl->set_view(view);
    return true;
}

bool gls_linesegs2d::removeq(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b)
{
    if (!m_impl)
        return false;
    if (erase_segment(*impl2d_of<gls_linesegs2d_impl>(m_impl), a, b))
        quick_update(*m_impl, view);
    return true;
}

// Changes the list without telling the view. The same holds for allocate, set_lineseg and reserve,
// so a batch of edits ends with flush.
bool gls_linesegs2d::add_ext(const point_2<double> &a, const point_2<double> &b)
{
    return m_impl && append_segment(*impl2d_of<gls_linesegs2d_impl>(m_impl), a, b);
}

// Sets the number of segments rather than adding to it. With 5 stored, 8 appends indices 5 to 7 as
// zero-length segments at the origin, and 2 keeps just indices 0 and 1.
bool gls_linesegs2d::allocate(unsigned n)
{
    if (!m_impl)
        return false;
    try
    {
        impl2d_of<gls_linesegs2d_impl>(m_impl)->segments.resize(n, {{0, 0}, {0, 0}});
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Overwrites an existing entry; an index equal to the size is refused. A typical batch is
// allocate(3), set_lineseg for 0, 1 and 2, then flush with the view.
bool gls_linesegs2d::set_lineseg(unsigned i, const point_2<double> &a, const point_2<double> &b)
{
    if (!m_impl)
        return false;
    auto &segments = impl2d_of<gls_linesegs2d_impl>(m_impl)->segments;
    if (i >= segments.size())
        return false;
    segments[i] = {a, b};
    return true;
}

// Raises the capacity alone. The size stays the same, so set_lineseg still refuses the new room;
// add_ext can fill it without reallocating.
bool gls_linesegs2d::reserve(unsigned n)
{
    if (!m_impl)
        return false;
    try
    {
        impl2d_of<gls_linesegs2d_impl>(m_impl)->segments.reserve(n);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Ends a batch of silent edits by binding the view, also when the list did not change.
bool gls_linesegs2d::flush(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    m_impl->set_view(view);
    return true;
}

bool gls_linesegs2d::clear()
{
    if (!m_impl)
        return false;
    impl2d_of<gls_linesegs2d_impl>(m_impl)->segments.clear();
    report(*m_impl);
    return true;
}

bool gls_linesegs2d::set_width(int width)
{
    return set_width_2d<gls_linesegs2d_impl>(m_impl, width);
}

bool gls_linesegs2d::set_stipple(unsigned short pattern)
{
    return set_stipple_2d<gls_linesegs2d_impl>(m_impl, pattern);
}

bool gls_linesegs2d::set_linestyle(const shape_line_style &style)
{
    return set_linestyle_2d<gls_linesegs2d_impl>(m_impl, style);
}

int gls_linesegs2d::get_width() const
{
    return width_2d<gls_linesegs2d_impl>(m_impl);
}

unsigned short gls_linesegs2d::get_stipple() const
{
    return stipple_2d<gls_linesegs2d_impl>(m_impl);
}

// --- gls_text2d ---

namespace
{
// The text goes in first because storing it may fail; offset and position are written after that,
// so a failure leaves them as they were. A null text is stored as an empty one whatever the length
// says, and the view is bound last.
bool store_text(glshape2d_impl &base, const intrusive_ptr<view3d> &view, const point_2<double> &position,
                const point2i &offset, const wchar_t *text, size_t length)
{
    auto &s = static_cast<gls_text2d_impl &>(base);
    try
    {
        s.primitive.set_text(text, text != nullptr ? length : 0);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s.primitive.pixel_offset = offset;
    s.position = position;
    s.set_view(view);
    return true;
}

// Decodes into a local string first, so bytes that cannot be decoded leave the shape unchanged.
// The length counts bytes, not characters. A null text skips decoding and ends as an empty text.
bool store_narrow_text(glshape2d_impl &s, const intrusive_ptr<view3d> &view, const point_2<double> &position,
                       const point2i &offset, const char *text, size_t length)
{
    std::wstring wide;
    try
    {
        if (text != nullptr && !decode_ansi(std::string_view(text, length), wide))
            return false;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return store_text(s, view, position, offset, wide.data(), wide.size());
}

// Dereferences the handle, so callers have to make sure it is not empty first.
gls_text2d_impl &text_of(const intrusive_ptr<glshape2d_impl> &p)
{
    return *impl2d_of<gls_text2d_impl>(p);
}

// Only the sign counts: -5 gives 0xFF, 0 gives 0 and 7 gives 1, the byte values that draw tests
// for.
uint8_t align_byte(int v) noexcept
{
    return v < 0 ? 0xFF : v > 0 ? 1 : 0;
}
} // namespace

bool gls_text2d::create()
{
    return create_overlay<gls_text2d_impl>(m_impl);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const wchar_t *text)
{
    return set_text(view, position, point2i{0, 0}, text);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const wchar_t *text,
                          unsigned length)
{
    return set_text(view, position, point2i{0, 0}, text, length);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const char *text)
{
    return set_text(view, position, point2i{0, 0}, text);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const char *text,
                          unsigned length)
{
    return set_text(view, position, point2i{0, 0}, text, length);
}

// Here the text has to end with a null character, since its length is measured. The overload with
// a length takes the count as given.
bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                          const wchar_t *text)
{
    return m_impl && store_text(*m_impl, view, position, offset, text, text != nullptr ? std::wcslen(text) : 0);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                          const wchar_t *text, unsigned length)
{
    return m_impl && store_text(*m_impl, view, position, offset, text, length);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                          const char *text)
{
    return m_impl &&
           store_narrow_text(*m_impl, view, position, offset, text, text != nullptr ? std::strlen(text) : 0);
}

bool gls_text2d::set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                          const char *text, unsigned length)
{
    return m_impl && store_narrow_text(*m_impl, view, position, offset, text, length);
}

// Changes the pixel shift apart from the position, and reports just when one of the two
// coordinates differs.
bool gls_text2d::set_offset(const point2i &offset)
{
    if (!m_impl)
        return false;
    point2i &field = text_of(m_impl).primitive.pixel_offset;
    if (field.x == offset.x && field.y == offset.y)
        return true;
    field = offset;
    report(*m_impl);
    return true;
}

// The two colours are changed one after the other, so altering both may report twice.
bool gls_text2d::set_color(const color_4<float> &text, const color_4<float> &back)
{
    if (!m_impl)
        return false;
    m_impl->set_color(text);
    return change_color(*m_impl, text_of(m_impl).back_color, back);
}

// Once the base getter has succeeded the handle is known to be set, so text_of may dereference it.
// On failure both outputs stay untouched.
bool gls_text2d::get_color(color_4<float> &text, color_4<float> &back) const
{
    if (!glshape2d::get_color(text))
        return false;
    back = text_of(m_impl).back_color;
    return true;
}

bool gls_text2d::set_text_color(const color_4<float> &c)
{
    // The base class has to be named, because the two-colour set_color of this class hides the one
    // with a single argument.
    return glshape2d::set_color(c);
}

bool gls_text2d::get_text_color(color_4<float> &c) const
{
    return glshape2d::get_color(c);
}

bool gls_text2d::set_back_color(const color_4<float> &c)
{
    return m_impl && change_color(*m_impl, text_of(m_impl).back_color, c);
}

bool gls_text2d::get_back_color(color_4<float> &c) const
{
    if (!m_impl)
        return false;
    c = text_of(m_impl).back_color;
    return true;
}

bool gls_text2d::set_frame_color(const color_4<float> &c)
{
    return m_impl && change_color(*m_impl, text_of(m_impl).frame_color, c);
}

bool gls_text2d::get_frame_color(color_4<float> &c) const
{
    if (!m_impl)
        return false;
    c = text_of(m_impl).frame_color;
    return true;
}

bool gls_text2d::set_font_type(font_type type, bool bold)
{
    if (!m_impl)
        return false;
    gls_text2d_impl &s = text_of(m_impl);
    // Types from 10 upwards are stored as 2, the initial type. The replacement comes before the
    // comparison, so asking for 12 while 2 is set with the same weight reports nothing, and
    // get_font_type then returns 2.
    const font_type t = type >= 10 ? 2 : type;
    if (s.type == t && s.bold == bold)
        return true;
    s.type = t;
    s.bold = bold;
    report(s);
    return true;
}

bool gls_text2d::get_font_type(font_type &type, bool &bold) const
{
    if (!m_impl)
        return false;
    type = text_of(m_impl).type;
    bold = text_of(m_impl).bold;
    return true;
}

// Packs both directions into one field, so a change of both is a single change. Left and top,
// given as -1 and 1, become 0xFF01; right and middle, 1 and 0, become 0x0100.
bool gls_text2d::set_align(int horizontal, int vertical)
{
    return m_impl &&
           m_impl->change(text_of(m_impl).alignment, uint16_t(align_byte(horizontal) << 8 | align_byte(vertical)));
}

bool gls_text2d::set_pane(view3d_pane_id pane)
{
    const int32_t p = int32_t(pane);
    // Accepts -3, -2 and 0 to 4. With -3 the position counts from the window; the other values
    // make draw ask the view for that pane's viewport.
    if (!m_impl || p == -1 || p < -3 || p > 4)
        return false;
    return m_impl->change(text_of(m_impl).pane, p);
}

// The fonts belong to the view's resources, so the text can be measured just while the shape is
// bound to a view. The size is that of the normal glyphs; halo, alignment and pixel offset do not
// enter.
bool gls_text2d::get_extent(size2i &extent) const
{
    if (!m_impl)
        return false;
    const gls_text2d_impl &s = text_of(m_impl);
    auto *v = dynamic_cast<glview_impl *>(s.view.get());
    if (v == nullptr)
        return false;
    glfont_impl *font = label_font(v->resources, s.type, s.bold, false);
    if (font == nullptr)
        return false;
    extent = font->get_extent(reinterpret_cast<const wchar_t *>(s.primitive.text.data()), s.primitive.length());
    return true;
}

// After this draw returns early on the zero length. Position, colours, font and alignment are kept
// for the next set_text.
bool gls_text2d::clear()
{
    if (!m_impl)
        return false;
    gls_text2d_impl &s = text_of(m_impl);
    s.primitive.set_text(nullptr, 0);
    s.primitive.destroy();
    report(s);
    return true;
}

// --- gls_rect2d ---

bool gls_rect2d::create()
{
    return create_overlay<gls_rect2d_impl>(m_impl);
}

// The sides are stored as given, without sorting them. Four zeros select the whole client area, as
// set_view_rect does on purpose.
bool gls_rect2d::set_rect(const intrusive_ptr<view3d> &view, const rect_2<double> &rect)
{
    if (!m_impl)
        return false;
    impl2d_of<gls_rect2d_impl>(m_impl)->rect = rect;
    m_impl->set_view(view);
    return true;
}

bool gls_rect2d::set_view_rect(const intrusive_ptr<view3d> &view)
{
    return set_rect(view, {0, 0, 0, 0});
}

// --- gls_point2d ---

bool gls_point2d::create()
{
    return create_overlay<gls_point2d_impl>(m_impl);
}

// The unsigned cast rejects negative types along with those above 10: -1 becomes 4294967295. The
// size is reduced to a class before the comparison, so two sizes of the same class count as no
// change.
bool gls_point2d::set_marker_type(point_marker_type type, int size)
{
    if (!m_impl || uint32_t(type) > 10)
        return false;
    gls_point2d_impl &s = *impl2d_of<gls_point2d_impl>(m_impl);
    const uint32_t cls = marker_size_class(size);
    if (s.marker_type == int32_t(type) && s.size_class == cls)
        return true;
    s.marker_type = int32_t(type);
    s.size_class = cls;
    report(s);
    return true;
}

bool gls_point2d::get_marker_type(point_marker_type &type, int &size) const
{
    if (!m_impl)
        return false;
    const gls_point2d_impl &s = *impl2d_of<gls_point2d_impl>(m_impl);
    type = point_marker_type(s.marker_type);
    // Returns the nominal size of the class, which can differ from the size passed to
    // set_marker_type. A class outside the table reads as class 0.
    size = kMarkerNominal[s.size_class < 6 ? s.size_class : 0];
    return true;
}

// Compares and writes fill and outline together, so that changing both gives a single report.
// Calling the base setter for the fill would add one of its own.
bool gls_point2d::set_color(const color_4<float> &fill, const color_4<float> &outline)
{
    if (!m_impl)
        return false;
    gls_point2d_impl &s = *impl2d_of<gls_point2d_impl>(m_impl);
    const color_4<float> base{s.color[0], s.color[1], s.color[2], s.color[3]};
    if (same(base, fill) && same(s.outline, outline))
        return true;
    s.color[0] = fill.r;
    s.color[1] = fill.g;
    s.color[2] = fill.b;
    s.color[3] = fill.a;
    s.outline = outline;
    report(s);
    return true;
}

bool gls_point2d::get_color(color_4<float> &fill, color_4<float> &outline) const
{
    if (!glshape2d::get_color(fill))
        return false;
    outline = impl2d_of<gls_point2d_impl>(m_impl)->outline;
    return true;
}

bool gls_point2d::set_point(const intrusive_ptr<view3d> &view, const point_2<double> &point)
{
    if (!m_impl)
        return false;
    // A z of 0 is what makes the point visible again after clear.
    impl2d_of<gls_point2d_impl>(m_impl)->position = {point.x, point.y, 0};
    m_impl->set_view(view);
    return true;
}

bool gls_point2d::clear()
{
    if (!m_impl)
        return false;
    // Hides the point through the negative z that draw tests. Its x and y, marker type, size and
    // colours stay.
    impl2d_of<gls_point2d_impl>(m_impl)->position.z = -1.0;
    report(*m_impl);
    return true;
}
} // namespace ORVA
