// Line segment sets, plain and coloured, draped on the terrain tile by tile.
#include "shapes/linesegs_impl.h"

#include "shapes/line_attributes.h"
#include "shapes/shape_base.h"
#include "shapes/strip_builder.h"
#include "state_codes.h"

#include <algorithm>
#include <new>

namespace ORVA
{
using detail::material_state;
using detail::render_state;

namespace
{
using namespace ORVA::detail;

// Whether a segment may lie in the tile: its box meets the tile's, touching included.
template <class P> bool overlaps(const std::pair<P, P> &s, const latlon_range &r)
{
    // This is a cheap test ahead of the clipping. A slanted segment can pass it and still miss the
    // tile, in which case the clippers leave nothing of it.
    const auto [lat_min, lat_max] = std::minmax(s.first.latitude, s.second.latitude);
    const auto [lon_min, lon_max] = std::minmax(s.first.longitude, s.second.longitude);
    return !(lat_max < r.south || lat_min > r.north || lon_max < r.west || lon_min > r.east);
}

latlon_range box_of(const latlon &a, const latlon &b)
{
    // The first argument makes the range start afresh from the two points, so the empty content of
    // r does not enter the box.
    latlon_range r;
    r.update_range(true, r, a, b);
    return r;
}

// Both sets' line state; blend decides between blending without depth writes and opaque drawing
// with them.
void fill_segment_state(render_state &s, material_state &m, const float (&color)[4], int32_t width,
                        uint16_t stipple, bool smooth, bool blend, int32_t pixel_scale)
{
    const float w = detail::line_pixels(width, pixel_scale);
    s.mask |= kStateLineWidth | kStateLineStipple | kStateDepthFunc | kStateDepthMask;
    s.line_width = w;
    // The pattern is stretched with the line width, so dashes keep their proportions: a width of
    // 3.5 pixels gives factor 3. The limits 1 and 256 are those that OpenGL sets for the stipple
    // factor.
    s.line_stipple_factor = int16_t(w <= 0 ? 1.0f : std::clamp(w, 1.0f, 256.0f));
    s.line_stipple_pattern = stipple;
    // Equality has to pass, or a line at the very depth of the terrain beneath it would vanish.
    s.depth_func = kLessOrEqual;
    // The two sets collect what must be switched on and what must be switched off. Smoothing and
    // blending go into one or the other, so a capability left on by an earlier state does not leak
    // into the lines.
    uint32_t on = kCapLineStipple | kCapDepthTest, off = kCapLighting;
    (smooth ? on : off) |= kCapLineSmooth;
    if (blend)
    {
        on |= kCapBlend;
        s.mask |= kStateBlendFunc;
        s.blend_src = kBlendSrcAlpha;
        s.blend_dst = kBlendOneMinusSrcAlpha;
        // A blended line leaves the depth buffer alone, so its half transparent pixels do not hide
        // what is drawn behind them later.
        s.depth_mask = 0;
    }
    else
    {
        off |= kCapBlend;
        s.depth_mask = 1;
    }
    // Each bit is set in one word and cleared in the other, so that no capability of this state is
    // asked to be both on and off. Bits outside the two sets keep what the caller had.
    s.enable_bits = (s.enable_bits | on) & ~off;
    s.disable_bits = (s.disable_bits | off) & ~on;
    m.mask |= kMaterialColor;
    std::copy(color, color + 4, m.color);
}

// Draws a buffer built for this frame under a temporary state and material of the set.
template <class Impl>
void draw_now(const Impl &s, base_primitive_buffer_impl &buffer, detail::tile_overlay_context &c)
{
    // Both objects live on the stack for this one draw and are made without counting, as the
    // buffer only borrows them.
    render_state state(uncounted);
    material_state material(uncounted);
    s.setup_line_state(state, material, c);
    buffer.state = &state;
    buffer.material = &material;
    // The context's marks of what was applied last are cleared, so nothing noted for an earlier
    // buffer is carried over to these temporary objects.
    c.context->applied_state = 0;
    c.context->applied_material = 0;
    buffer.draw(*c.context);
    // The buffer has to let go of both before they go out of scope at the end of this function.
    buffer.state = nullptr;
    buffer.material = nullptr;
}

// Keeps a built buffer as the tile's entry with a state and material of its own.
template <class Impl>
void keep(const Impl &s, const intrusive_ptr<base_primitive_buffer_impl> &buffer, detail::tile_overlay_context &c,
          int32_t phase)
{
    // Unlike in draw_now, these are counted heap objects, because the buffer lives on in the
    // tile's entries. They record the line state at build time: a later change of width or colour
    // reaches the tile only when it is built again.
    intrusive_ptr<render_state> state(new render_state);
    intrusive_ptr<material_state> material(new material_state);
    s.setup_line_state(*state, *material, c);
    buffer->state = state;
    buffer->material = material;
    c.entries->push_back({phase, buffer});
}

bool has_geometry(const base_primitive_buffer_impl &b)
{
    return b.vertex_count() != 0 || b.word_count() != 0;
}

template <class Impl> void recompute(Impl &s)
{
    // An empty set has the zero box, the same that clear_segments leaves behind.
    if (s.segments.empty())
    {
        s.bounds = {0, 0, 0, 0};
        return;
    }
    // The range starts as the first point alone. Starting from the zero box would stretch the
    // bounds to latitude 0, longitude 0 for a set that lies elsewhere.
    latlon_range r(s.segments[0].first, s.segments[0].first);
    for (const auto &seg : s.segments)
        r.update_range(false, r, seg.first, seg.second);
    s.bounds = r;
}
} // namespace

// --- gls_linesegs_impl ---

void gls_linesegs_impl::setup_line_state(render_state &state, material_state &material,
                                         const detail::tile_overlay_context &c) const
{
    // Smoothing needs blending even for an opaque colour, because it expresses the partly covered
    // edge pixels through alpha.
    fill_segment_state(state, material, color, width, stipple, line_smooth, line_smooth || color[3] != 1.0f,
                       c.pixel_scale);
}

void gls_linesegs_impl::recompute_bounds()
{
    recompute(*this);
}

void gls_linesegs_impl::draw(detail::tile_overlay_context &c)
{
    if (segments.empty() || c.context == nullptr)
        return;
    // The alpha alone picks the pass: opaque sets skip pass 2 and the others skip pass 1, while
    // any further pass value draws both. A smoothed opaque set blends, yet still belongs to pass
    // 1.
    const int32_t pass = c.context->pass;
    if ((color[3] == 1.0f && pass == 2) || (color[3] != 1.0f && pass == 1))
        return;
    // When memory runs out, this tile goes without the set's lines for the frame, and the
    // exception does not reach the renderer.
    try
    {
        // The geometry is built anew on every call and is gone after the draw; build_tile_overlay
        // is the form that keeps it.
        static_primitive_buffer_vf buffer;
        // The buffer and the emitter must have the same origin. The emitter subtracts it from each
        // vertex, and the buffer carries it for the draw.
        buffer.origin = c.centre;
        detail::drape_emitter e;
        e.buffer = &buffer;
        e.origin = c.centre;
        e.surface = c.surface;
        e.offset = c.float_scale * floating_ratio;
        for (const auto &s : segments)
            if (overlaps(s, c.range))
            {
                // The ends are copied side by side because the draping takes an array of points.
                // Each segment is an open line of its own, so two segments that share an end are
                // not joined.
                const latlon ends[2] = {s.first, s.second};
                detail::drape_polyline(c.range, false, ends, 2, 0, e);
            }
        // If every segment missed the tile, the state is not set up and nothing is drawn.
        if (has_geometry(buffer))
            draw_now(*this, buffer, c);
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_linesegs_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (segments.empty() || c.entries == nullptr)
        return;
    try
    {
        // This buffer is counted, as it outlives the call when it is kept as the tile's entry. If
        // it stays empty, it is released on return.
        intrusive_ptr<detail::line_buffer> buffer;
        detail::line_buffer::create(buffer);
        buffer->origin = c.centre;
        // The kept form runs through a different builder and clipper than draw does. A change to
        // how the segments are cut or lifted has to be made on both paths to keep them alike.
        detail::draped_strip_builder builder;
        builder.buffer = buffer.get();
        builder.origin = c.centre;
        builder.surface = c.surface;
        builder.lift = c.float_scale * floating_ratio;
        const latlon_range *range = &c.range;
        for (const auto &s : segments)
            if (overlaps(s, c.range))
            {
                const latlon ends[2] = {s.first, s.second};
                detail::clip_segment_to_range(range, ends, 0, builder);
            }
        // The phase follows the rule of the passes in draw: 1 for an opaque colour, 2 for any
        // other. The entry is added last, so a failed build leaves no half-filled buffer in the
        // list.
        if (has_geometry(*buffer))
            keep(*this, buffer, c, color[3] == 1.0f ? 1 : 2);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- gls_colored_linesegs_impl ---

void gls_colored_linesegs_impl::setup_line_state(render_state &state, material_state &material,
                                                 const detail::tile_overlay_context &c) const
{
    fill_segment_state(state, material, color, width, stipple, line_smooth, line_smooth, c.pixel_scale);
}

void gls_colored_linesegs_impl::recompute_bounds()
{
    recompute(*this);
}

void gls_colored_linesegs_impl::set_alpha(float a)
{
    // The factor is multiplied into the vertex colours as they are written, so geometry built
    // earlier keeps the old value until it is built again.
    change(alpha, a);
}

void gls_colored_linesegs_impl::draw(detail::tile_overlay_context &c)
{
    // The transparency may differ from vertex to vertex, so the whole set is left out of pass 1
    // whatever its colours are. The kept form matches this with its fixed phase 2.
    if (segments.empty() || c.context == nullptr || c.context->pass == 1)
        return;
    try
    {
        static_primitive_buffer_vc4ubf buffer;
        buffer.origin = c.centre;
        detail::colored_drape_emitter e;
        e.buffer = &buffer;
        e.origin = c.centre;
        e.surface = c.surface;
        e.offset = c.float_scale * floating_ratio;
        e.alpha_factor = alpha;
        for (const auto &s : segments)
            if (overlaps(s, c.range))
            {
                // The ends keep their own colours here. The crossings and terrain samples between
                // them get blended ones, each already multiplied by alpha_factor.
                const latloncolor ends[2] = {s.first, s.second};
                detail::drape_colored_polyline(c.range, false, ends, 2, 0, e);
            }
        if (has_geometry(buffer))
            draw_now(*this, buffer, c);
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_colored_linesegs_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (segments.empty() || c.entries == nullptr)
        return;
    try
    {
        detail::shared_vertex_emitter e;
        // The emitter starts without a buffer, so this must come before the origin is set through
        // it.
        detail::new_color_vertex_buffer(e.buffer);
        e.buffer->origin = c.centre;
        e.origin = c.centre;
        e.surface = c.surface;
        e.offset = c.float_scale * floating_ratio;
        e.alpha_factor = alpha;
        for (const auto &s : segments)
            if (overlaps(s, c.range))
                detail::drape_colored_segment_shared(c.range, s.first, s.second, 0, e);
        if (has_geometry(*e.buffer))
            keep(*this, e.buffer, c, 2);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- the members both handles share ---

namespace
{
// Appends the segment and widens the bounds (the segment's box alone for the first one).
template <class Impl, class P> bool store(Impl &s, const P &a, const P &b)
{
    // The bounds are widened before the segment is stored, and the emptiness test must see the
    // list as it was. If the append then fails, the box is merely larger than the remaining
    // segments need.
    s.bounds.update_range(s.segments.empty(), s.bounds, a, b);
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

bool same_place(const latlon &p, const latlon &q)
{
    // The comparison is exact, with no tolerance. To find a segment again, the caller must pass
    // the same values with which it was added.
    return p.latitude == q.latitude && p.longitude == q.longitude;
}

// Removes the first segment (a, b) or (b, a), recomputing the bounds when an end lay on their
// edge; false when none matched.
template <class Impl> bool erase(Impl &s, const latlon &a, const latlon &b)
{
    // The direction does not matter, and of several equal segments only the earliest goes.
    const auto it = std::find_if(s.segments.begin(), s.segments.end(), [&](const auto &seg) {
        return (same_place(seg.first, a) && same_place(seg.second, b)) ||
               (same_place(seg.first, b) && same_place(seg.second, a));
    });
    if (it == s.segments.end())
        return false;
    // The segments behind the erased one move down by one, so indices held for set_lineseg are no
    // longer valid after a removal.
    s.segments.erase(it);
    // A segment with both ends strictly inside the box cannot have determined any side of it.
    // Skipping the recompute then saves a pass over all segments.
    if (s.bounds.on_edge(a) || s.bounds.on_edge(b))
        s.recompute_bounds();
    return true;
}

template <class Impl> bool remove_segment(intrusive_ptr<glshape_impl> &h, const intrusive_ptr<view3d> &view,
                                          const latlon &a, const latlon &b)
{
    if (!h)
        return false;
    Impl &s = *impl_of<Impl>(h);
    // The view is set only when something was erased. The result is true either way: false means
    // that there is no shape, not that the segment was not found.
    if (erase(s, a, b))
        s.set_view(view);
    return true;
}

template <class Impl> bool allocate_segments(intrusive_ptr<glshape_impl> &h, unsigned n)
{
    if (!h)
        return false;
    try
    {
        // This changes the count itself: growing adds default segments to be filled through
        // set_lineseg, and shrinking drops those at the end. The bounds are left as they are.
        impl_of<Impl>(h)->segments.resize(n);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

template <class Impl, class P> bool replace_segment(intrusive_ptr<glshape_impl> &h, unsigned i, const P &a, const P &b)
{
    if (!h)
        return false;
    Impl &s = *impl_of<Impl>(h);
    // The index is unsigned, so this one test covers the whole range. Slots must exist already,
    // through allocate or the add calls.
    if (i >= s.segments.size())
        return false;
    s.segments[i] = {a, b};
    // The box only grows here. The place of the replaced segment stays covered until a full
    // recompute, which a removal at the edge of the box brings about.
    s.bounds.update_range(false, s.bounds, a, b);
    return true;
}

template <class Impl> bool reserve_segments(intrusive_ptr<glshape_impl> &h, unsigned n)
{
    if (!h)
        return false;
    try
    {
        // Only the capacity changes; count() and the segments stay the same. It spares repeated
        // moves of the list before a long series of add calls.
        impl_of<Impl>(h)->segments.reserve(n);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

template <class Impl> bool clear_segments(intrusive_ptr<glshape_impl> &h)
{
    if (!h)
        return false;
    Impl &s = *impl_of<Impl>(h);
    s.segments.clear();
    s.bounds = {0, 0, 0, 0};
    // The segments and bounds are already empty at this point, so whatever responds to the change
    // finds the cleared set.
    s.changed();
    return true;
}
} // namespace

// --- gls_linesegs ---

bool gls_linesegs::create(bool cached)
{
    return detail::create_shape<gls_linesegs_impl>(m_impl, glshape_impl::flag_byte(cached, 0));
}

bool gls_linesegs::add(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    // The segment is stored before the view is set, so the view meets the shape with the segment
    // in it. On failure the binding stays untouched.
    if (!m_impl || !store(*impl_of<gls_linesegs_impl>(m_impl), a, b))
        return false;
    m_impl->set_view(view);
    return true;
}

bool gls_linesegs::addq(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    if (!m_impl || !store(*impl_of<gls_linesegs_impl>(m_impl), a, b))
        return false;
    // If the shape is already in this view, only the box of the new segment is invalidated, which
    // leaves tiles elsewhere alone. A null or different view takes the full binding step instead.
    if (view && view == m_impl->view)
    {
        view->invalidate_draped_range(box_of(a, b));
        view->redraw();
    }
    else
        m_impl->set_view(view);
    return true;
}

bool gls_linesegs::remove(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    return remove_segment<gls_linesegs_impl>(m_impl, view, a, b);
}

bool gls_linesegs::removeq(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    if (!m_impl)
        return false;
    gls_linesegs_impl &s = *impl_of<gls_linesegs_impl>(m_impl);
    // With no match the geometry is unchanged, so the view is neither rebound nor redrawn, yet the
    // call counts as done.
    if (!erase(s, a, b))
        return true;
    if (view && view == s.view)
        view->invalidate_draped_range(box_of(a, b));
    else
    {
        // The binding steps, with the one redraw below.
        if (s.view)
            s.view->detach_shape(&s);
        // The order matters: the old view must release the shape while s.view still points to it,
        // and the new one takes it only after the switch. With a null view the shape ends up
        // detached and the redraw below is skipped.
        s.view = view;
        if (s.view)
            s.view->attach_shape(&s);
    }
    if (s.view)
        s.view->redraw();
    return true;
}

bool gls_linesegs::add_ext(const latlon &a, const latlon &b)
{
    // The view is not told, which makes long series cheap: add all segments this way and call
    // flush once at the end.
    return m_impl && store(*impl_of<gls_linesegs_impl>(m_impl), a, b);
}

bool gls_linesegs::allocate(unsigned n)
{
    return allocate_segments<gls_linesegs_impl>(m_impl, n);
}

bool gls_linesegs::set_lineseg(unsigned i, const latlon &a, const latlon &b)
{
    return replace_segment<gls_linesegs_impl>(m_impl, i, a, b);
}

bool gls_linesegs::flush(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    // This is the closing step after add_ext or set_lineseg, neither of which touches the view.
    m_impl->set_view(view);
    return true;
}

bool gls_linesegs::reserve(unsigned n)
{
    return reserve_segments<gls_linesegs_impl>(m_impl, n);
}

unsigned gls_linesegs::count() const
{
    // Slots made by allocate count as segments even before set_lineseg has filled them.
    return m_impl ? unsigned(impl_of<gls_linesegs_impl>(m_impl)->segments.size()) : 0u;
}

bool gls_linesegs::clear()
{
    return clear_segments<gls_linesegs_impl>(m_impl);
}

bool gls_linesegs::enable_line_smooth(bool smooth)
{
    return m_impl && m_impl->change(impl_of<gls_linesegs_impl>(m_impl)->line_smooth, smooth);
}

bool gls_linesegs::set_width(int width)
{
    return detail::set_line_width<gls_linesegs_impl>(m_impl.get(), width);
}

bool gls_linesegs::set_stipple(unsigned short pattern)
{
    return detail::set_line_stipple<gls_linesegs_impl>(m_impl.get(), pattern);
}

bool gls_linesegs::set_linestyle(const shape_line_style &style)
{
    return detail::set_line_style<gls_linesegs_impl>(m_impl.get(), style);
}

int gls_linesegs::get_width() const
{
    return detail::get_line_width<gls_linesegs_impl>(m_impl.get());
}

unsigned short gls_linesegs::get_stipple() const
{
    return detail::get_line_stipple<gls_linesegs_impl>(m_impl.get());
}

// --- gls_colored_linesegs ---

bool gls_colored_linesegs::create(bool cached)
{
    if (!detail::create_shape<gls_colored_linesegs_impl>(m_impl, glshape_impl::flag_byte(cached, 0)))
        return false;
    // A factor of 1 leaves the points' own alpha as given. It can be set only after create_shape
    // has succeeded, because the implementation does not exist before that.
    impl_of<gls_colored_linesegs_impl>(m_impl)->alpha = 1.0f;
    return true;
}

bool gls_colored_linesegs::add(const intrusive_ptr<view3d> &view, const latloncolor &a, const latloncolor &b)
{
    if (!m_impl || !store(*impl_of<gls_colored_linesegs_impl>(m_impl), a, b))
        return false;
    // Bound as the plain set binds: a cached set rebuilds its tiles, so the segment shows.
    m_impl->set_view(view);
    return true;
}

bool gls_colored_linesegs::remove(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    // The match is by position alone. If two segments share their ends but differ in colour, the
    // one added first is removed.
    return remove_segment<gls_colored_linesegs_impl>(m_impl, view, a, b);
}

bool gls_colored_linesegs::add_ext(const latloncolor &a, const latloncolor &b)
{
    return m_impl && store(*impl_of<gls_colored_linesegs_impl>(m_impl), a, b);
}

bool gls_colored_linesegs::allocate(unsigned n)
{
    return allocate_segments<gls_colored_linesegs_impl>(m_impl, n);
}

bool gls_colored_linesegs::set_lineseg(unsigned i, const latloncolor &a, const latloncolor &b)
{
    // The colours are replaced together with the positions. As in the plain set, flush is needed
    // before the view learns of it.
    return replace_segment<gls_colored_linesegs_impl>(m_impl, i, a, b);
}

bool gls_colored_linesegs::flush(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    m_impl->set_view(view);
    return true;
}

bool gls_colored_linesegs::reserve(unsigned n)
{
    return reserve_segments<gls_colored_linesegs_impl>(m_impl, n);
}

unsigned gls_colored_linesegs::count() const
{
    return m_impl ? unsigned(impl_of<gls_colored_linesegs_impl>(m_impl)->segments.size()) : 0u;
}

bool gls_colored_linesegs::clear()
{
    return clear_segments<gls_colored_linesegs_impl>(m_impl);
}

bool gls_colored_linesegs::enable_line_smooth(bool smooth)
{
    return m_impl && m_impl->change(impl_of<gls_colored_linesegs_impl>(m_impl)->line_smooth, smooth);
}

bool gls_colored_linesegs::set_width(int width)
{
    return detail::set_line_width<gls_colored_linesegs_impl>(m_impl.get(), width);
}

bool gls_colored_linesegs::set_stipple(unsigned short pattern)
{
    return detail::set_line_stipple<gls_colored_linesegs_impl>(m_impl.get(), pattern);
}

bool gls_colored_linesegs::set_linestyle(const shape_line_style &style)
{
    return detail::set_line_style<gls_colored_linesegs_impl>(m_impl.get(), style);
}

int gls_colored_linesegs::get_width() const
{
    return detail::get_line_width<gls_colored_linesegs_impl>(m_impl.get());
}

unsigned short gls_colored_linesegs::get_stipple() const
{
    return detail::get_line_stipple<gls_colored_linesegs_impl>(m_impl.get());
}
} // namespace ORVA
