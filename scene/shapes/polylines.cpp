// Draped polylines, plain and with a colour per point.
#include "shapes/polyline_impl.h"

#include "shapes/line_attributes.h"
#include "shapes/shape_base.h"
#include "state_codes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace ORVA
{
namespace detail
{
namespace
{
// Compared with the eye's distance from the sphere's surface, so it is in the same unit as
// kSphereRadius. A line is simplified when the eye is strictly higher than this.
constexpr double kSimplifyHeight = 50000;

// Returning the latlonalt as a latlon drops the altitude. Callers that need a height put it back
// themselves, as the curtain branch of build does.
latlon to_latlon(const point_3<double> &p)
{
    latlonalt g;
    g2bl(p, g);
    return g;
}

} // namespace

float line_pixels(int32_t width, int32_t pixel_scale) noexcept
{
    // The width is widened to 64 bits before it is negated, so the lowest int32_t value can be
    // negated and the product cannot overflow. With a pixel scale of 2, a width of -3 gives 6
    // pixels, while a width of 3 stays 3.
    return width < 0 ? float(-int64_t(width) * pixel_scale) : float(width);
}

void fill_line_state(render_state &s, float width, uint16_t stipple, bool extruded)
{
    // Every field written below has its bit in the mask. Bits the caller had set are kept, so the
    // state passed in must start from known contents.
    s.mask |= kStateDepthMask | kStateDepthFunc | kStateBlendFunc | kStateLineWidth | kStateLineStipple;
    s.depth_mask = 0;
    s.depth_func = kLessOrEqual;
    s.blend_src = kBlendSrcAlpha;
    s.blend_dst = kBlendOneMinusSrcAlpha;
    const uint32_t on = kCapBlend | kCapDepthTest | kCapLineSmooth | kCapLineStipple;
    // A capability must not sit in both words: the bits of on are set here and cleared from
    // disable_bits, and lighting goes the other way round. Capabilities not named here keep what
    // the state already said.
    s.enable_bits = (s.enable_bits | on) & ~kCapLighting;
    s.disable_bits = (s.disable_bits | kCapLighting) & ~on;
    // A curtain can be seen from either side, so culling would make it vanish from one of them.
    // For flat lines the culling bits are left as they came in.
    if (extruded)
    {
        s.enable_bits &= ~kCapCullFace;
        s.disable_bits |= kCapCullFace;
    }
    s.line_width = width;
    // The clamp comes before the cast, so the value fits int16_t and a zero width still gives a
    // valid repeat of 1. A width of 2.5 gives 2 and one of 300 gives 256, while line_width itself
    // keeps the unclamped value.
    s.line_stipple_factor = int16_t(std::clamp(width, 1.0f, 256.0f));
    s.line_stipple_pattern = stipple;
}

void draw_line_buffer(base_primitive_buffer_impl &buffer, tile_overlay_context &c, const float (&color)[4],
                      int32_t width, uint16_t stipple, bool extruded)
{
    render_state &shared = c.context->resources->state_51;
    // The reset is needed because fill_line_state adds to the mask and the capability words.
    // Without it, the culling switched off for a curtain would still be off for the next flat
    // line.
    shared.set_defaults();
    fill_line_state(shared, line_pixels(width, c.pixel_scale), stipple, extruded);
    // The material lives on the stack for this one draw, and the buffer refers to it only until
    // the draw call has returned.
    material_state material(uncounted);
    set_material_color(material, color);
    buffer.state = &shared;
    buffer.material = &material;
    buffer.draw(*c.context);
    // The buffer belongs to the caller and outlives this function. Both pointers are cleared
    // before the local material goes out of scope, or the buffer would be left pointing at a dead
    // object.
    buffer.state = nullptr;
    buffer.material = nullptr;
    // The state is the view's and changes between shapes: no cached id may stand for it.
    c.context->applied_state = 0;
    c.context->applied_material = 0;
}

void keep_line_buffer(const intrusive_ptr<base_primitive_buffer_impl> &buffer, tile_overlay_context &c,
                      const float (&color)[4], int32_t width, uint16_t stipple, bool extruded, int32_t phase)
{
    // The entry outlives this call, so it cannot borrow the view's shared state, which the next
    // line drawn at once rewrites. The pixel width is fixed here from the tile's current pixel
    // scale. The entries list must not be null; build_tile_overlay checks that before it calls.
    intrusive_ptr<render_state> state(new render_state);
    fill_line_state(*state, line_pixels(width, c.pixel_scale), stipple, extruded);
    intrusive_ptr<material_state> material(new material_state);
    set_material_color(*material, color);
    buffer->state = state;
    buffer->material = material;
    c.entries->push_back({phase, buffer});
}
void keep_unlit_line_buffer(const intrusive_ptr<base_primitive_buffer_impl> &buffer, tile_overlay_context &c,
                            const float (&color)[4], int32_t width, uint16_t stipple, int32_t phase)
{
    intrusive_ptr<render_state> state;
    make_unlit_state(state, color[3] == 1.0f);
    // The unlit state is built first and the line fields are added on top, so the mask is extended
    // and not replaced.
    state->mask |= kStateLineWidth | kStateLineStipple;
    state->line_width = line_pixels(width, c.pixel_scale);
    // The repeat comes from the width already turned into pixels, not from the raw width, which
    // may be negative.
    state->line_stipple_factor = int16_t(std::clamp(state->line_width, 1.0f, 256.0f));
    state->line_stipple_pattern = stipple;
    // The stipple bit is set on one side and cleared on the other, so the two words never disagree
    // about it.
    state->enable_bits |= kCapLineStipple;
    state->disable_bits &= ~kCapLineStipple;
    intrusive_ptr<material_state> material(new material_state);
    set_material_color(*material, color);
    buffer->state = state;
    buffer->material = material;
    c.entries->push_back({phase, buffer});
}
} // namespace detail

// --- gls_polyline_impl ---

bool gls_polyline_impl::set_points(const intrusive_ptr<view3d> &v, const latlon *p, size_t count)
{
    try
    {
        // A null pointer with a count of 0 is fine here: it is an empty range and leaves the line
        // without points.
        points.assign(p, p + count);
        update_geometry();
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // Binding comes last, so a failed allocation returns before the shape is handed to the view.
    set_view(v);
    return true;
}

void gls_polyline_impl::update_geometry()
{
    // A great circle can run nearer the pole than both of its ends, so the bounds are taken from
    // the densified points. Between two points at latitude 50 that are 90 degrees of longitude
    // apart, the arc climbs to about 59.3, which a box around the ends alone would miss.
    if (great_circle)
    {
        detail::densify_line(points.data(), points.size(), great_circle_points);
        std::vector<latlon> back;
        back.reserve(great_circle_points.size());
        for (const point_3<double> &g : great_circle_points)
            back.push_back(detail::to_latlon(g));
        bounds = latlon_range(back.data(), back.size());
    }
    else
        bounds = latlon_range(points.data(), points.size());
}

void gls_polyline_impl::build(detail::tile_overlay_context &c, detail::line_buffer &buffer) const
{
    // The emitter below gets the same origin. The two must agree, since the buffer's positions are
    // measured from it.
    buffer.origin = c.centre;
    const size_t n = points.size();
    // From far away the line is simplified to the tile's scale.
    const latlon_line_t *line = &points;
    // These are declared outside the branch that fills them because line and circle may point at
    // them until the end of the method.
    latlon_line_t simplified;
    std::vector<point_3<double>> simplified_circle;
    const std::vector<point_3<double>> *circle = &great_circle_points;
    double eye_height = 0;
    if (c.context != nullptr && c.context->camera != nullptr)
    {
        const point_3<double> &e = c.context->camera->eye;
        // The eye is a vector from the earth's centre, so its length less the radius is its
        // height. Without a context or camera the height stays 0 and the line keeps all its
        // points.
        eye_height = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) - detail::kSphereRadius;
    }
    // A single segment, or a closed line of three points, has nothing to spare and is left alone.
    if (simplify && eye_height > detail::kSimplifyHeight && n > (closed ? 3u : 2u))
    {
        // The tolerance is 0.2 percent of the tile's extent in latitude, so a tile 10 degrees high
        // gives 0.02. Smaller tiles therefore keep more detail.
        points.simplify(simplified, (c.range.north - c.range.south) * 0.002, -1);
        line = &simplified;
        if (great_circle)
        {
            // The stored great-circle points follow the full line, so the simplified one has to be
            // densified again. The stored points are not touched, which lets this method stay
            // const.
            detail::densify_line(simplified.data(), simplified.size(), simplified_circle);
            circle = &simplified_circle;
        }
    }

    detail::drape_emitter e;
    e.buffer = &buffer;
    e.origin = c.centre;
    e.surface = c.surface;
    e.offset = floating_ratio * c.float_scale;
    const detail::extrude_style style;
    if (great_circle)
    {
        const detail::centre_plane west = detail::meridian_plane(c.range.west);
        const detail::centre_plane east = detail::meridian_plane(c.range.east);
        const detail::centre_plane south = detail::edge_plane(c.range, c.range.south);
        const detail::centre_plane north = detail::edge_plane(c.range, c.range.north);
        // Each segment is cut to the tile in earth-centred coordinates and emitted on its own. The
        // clip moves p and q in place, so the south and north cut works on what the west and east
        // cut left, and a segment with nothing left is dropped.
        const auto segment = [&](const point_3<double> &a, const point_3<double> &b) {
            point_3<double> p = a, q = b;
            if (!detail::clip_segment_to_planes(p, q, west, east) || !detail::clip_segment_to_planes(p, q, south, north))
                return;
            const latlon ends[2] = {detail::to_latlon(p), detail::to_latlon(q)};
            if (extrude)
            {
                // Both top corners get the same altitude, extrude_height, whatever the ground does
                // between them.
                const latlonalt high[2] = {latlonalt(ends[0], extrude_height), latlonalt(ends[1], extrude_height)};
                detail::emit_extruded(e, high, 2, style, false, 3);
            }
            else
                e.emit_strip(ends, 2, 0, false);
        };
        const size_t m = circle->size();
        // The closing segment joins the last point to the first. The size test keeps an empty list
        // from being indexed and a lone point from being joined to itself.
        if (closed && m >= 2)
            segment((*circle)[m - 1], (*circle)[0]);
        for (size_t i = 1; i < m; ++i)
            segment((*circle)[i - 1], (*circle)[i]);
    }
    else if (extrude)
    {
        // Here the curtain's height goes in through the emitter's offset, on top of the floating
        // lift, whereas the great-circle branch passes it as the altitude of the ends.
        e.offset += extrude_height;
        detail::drape_polyline_extruded(c.range, closed, line->data(), line->size(), style, e);
    }
    else
        detail::drape_polyline(c.range, closed, line->data(), line->size(), 0, e);
}

void gls_polyline_impl::draw(detail::tile_overlay_context &c)
{
    // Plain lines are blended, so they sit out pass 1. This matches the phase of 2 that
    // build_tile_overlay gives their kept entries.
    if (points.size() < 2 || c.context == nullptr || c.context->pass == 1)
        return;
    try
    {
        static_primitive_buffer_vf buffer;
        build(c, buffer);
        // The buffer stays empty when no part of the line falls in this tile, and then the shared
        // state is not touched.
        if (buffer.vertex_count() != 0)
            detail::draw_line_buffer(buffer, c, color, width, stipple, extrude);
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_polyline_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    // Unlike draw, this does not need a context. If there is none, build takes the eye height as 0
    // and does not simplify.
    if (points.size() < 2 || c.entries == nullptr)
        return;
    try
    {
        intrusive_ptr<detail::line_buffer> buffer;
        detail::line_buffer::create(buffer);
        build(c, *buffer);
        if (buffer->vertex_count() != 0)
            detail::keep_line_buffer(buffer, c, color, width, stipple, extrude, 2);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- gls_polyline ---

namespace
{
// The cast is unchecked and relies on create having put a gls_polyline_impl in the handle. An
// empty handle gives a null pointer, so callers test m_impl before they use the result.
gls_polyline_impl *line_of(const intrusive_ptr<glshape_impl> &p)
{
    return static_cast<gls_polyline_impl *>(p.get());
}
gls_colored_polyline_impl *colored_of(const intrusive_ptr<glshape_impl> &p)
{
    return static_cast<gls_colored_polyline_impl *>(p.get());
}
} // namespace

bool gls_polyline::create(bool cached, glsRenderOrder order)
{
    return detail::create_shape<gls_polyline_impl>(m_impl, glshape_impl::flag_byte(cached, order));
}

bool gls_polyline::set_line(const intrusive_ptr<view3d> &view, const latlon_line_t &line)
{
    // The limit matches the 32-bit count of the overload that takes a pointer.
    if (!m_impl || line.size() > 0xFFFFFFFFu)
        return false;
    return line_of(m_impl)->set_points(view, line.data(), line.size());
}

bool gls_polyline::set_line(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count)
{
    // Null is accepted only with a count of 0, which empties the line.
    if (!m_impl || (points == nullptr && count != 0))
        return false;
    return line_of(m_impl)->set_points(view, points, count);
}

bool gls_polyline::set_line(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b)
{
    const latlon two[2] = {a, b};
    return m_impl && line_of(m_impl)->set_points(view, two, 2);
}

bool gls_polyline::add(const intrusive_ptr<view3d> &view, const latlon &point)
{
    if (!m_impl)
        return false;
    gls_polyline_impl &s = *line_of(m_impl);
    if (s.points.size() >= 0xFFFFFFFFu)
        return false;
    try
    {
        s.points.push_back(point);
        // The whole line is densified and bounded again for each added point, so a long line is
        // cheaper to pass to set_line in one call.
        s.update_geometry();
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s.set_view(view);
    return true;
}

bool gls_polyline::clear()
{
    if (!m_impl)
        return false;
    gls_polyline_impl &s = *line_of(m_impl);
    s.points.clear();
    // The great-circle points go too, since build draws from them and not from points in that
    // mode.
    s.great_circle_points.clear();
    s.bounds = {0, 0, 0, 0};
    s.changed();
    return true;
}

bool gls_polyline::set_close(bool closed)
{
    return m_impl && m_impl->change(line_of(m_impl)->closed, closed);
}

bool gls_polyline::is_close() const
{
    return m_impl && line_of(m_impl)->closed;
}

bool gls_polyline::set_width(int width)
{
    return m_impl && m_impl->change(line_of(m_impl)->width, detail::clamp_line_width(width));
}

int gls_polyline::get_width() const
{
    // An empty handle reports the width a new line starts with.
    return m_impl ? line_of(m_impl)->width : 1;
}

bool gls_polyline::set_stipple(unsigned short pattern)
{
    return m_impl && m_impl->change(line_of(m_impl)->stipple, pattern);
}

unsigned short gls_polyline::get_stipple() const
{
    return m_impl ? line_of(m_impl)->stipple : 0xFFFF;
}

bool gls_polyline::set_linestyle(const shape_line_style &style)
{
    if (!m_impl)
        return false;
    // Channels go from 0..255 to 0..1, so 51 becomes 0.2. The division is done in double and cast,
    // as braces do not allow an implicit narrowing.
    m_impl->set_color({float(style.colour.r / 255.0), float(style.colour.g / 255.0), float(style.colour.b / 255.0),
                       float(style.colour.a / 255.0)});
    // Going through the setter gives the style's width the same clamp as a direct call.
    set_width(int32_t(style.width));
    set_stipple(line_stipple(style));
    return true;
}

bool gls_polyline::set_simplify(bool simplify)
{
    return m_impl && m_impl->change(line_of(m_impl)->simplify, simplify);
}

bool gls_polyline::is_simplify() const
{
    return m_impl && line_of(m_impl)->simplify;
}

bool gls_polyline::set_extrude(bool extrude, double height)
{
    if (!m_impl)
        return false;
    gls_polyline_impl &s = *line_of(m_impl);
    // Both values must match exactly for the call to count as no change; otherwise they are stored
    // together and reported once.
    if (s.extrude == extrude && s.extrude_height == height)
        return true;
    s.extrude = extrude;
    s.extrude_height = height;
    s.changed();
    return true;
}

bool gls_polyline::set_use_gcr_mode(use_gcr_mode mode)
{
    if (!m_impl)
        return false;
    line_of(m_impl)->great_circle = mode != use_gcr_off;
    return true;
}

bool gls_polyline::hittest(const gls_hittest_info &info) const
{
    return m_impl && detail::hit_line(*m_impl, line_of(m_impl)->points, line_of(m_impl)->closed, info);
}

gls_polyline gls_polyline::create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const
{
    gls_polyline out;
    if (!m_impl || !out.create(cached, gls_render_order_default))
        return out;
    const gls_polyline_impl &s = *line_of(m_impl);
    gls_polyline_impl &h = *line_of(out.m_impl);
    try
    {
        h.points = s.points;
        h.great_circle_points = s.great_circle_points;
    }
    catch (const std::bad_alloc &)
    {
        // A fresh empty handle is returned, so the caller never gets a highlight with half its
        // points.
        return gls_polyline();
    }
    // The sum is formed in 64 bits so that adding two ints cannot overflow. A width of 3 with 4
    // extra gives 7.
    h.width = int32_t(int64_t(s.width) + extra_width);
    // The highlight is solid even when the source line is dashed.
    h.stipple = 0xFFFF;
    h.closed = s.closed;
    h.simplify = s.simplify;
    m_impl->copy_style_to(h, colour);
    return out;
}

// --- gls_colored_polyline_impl ---

void gls_colored_polyline_impl::build(detail::tile_overlay_context &c, detail::color_line_buffer &buffer) const
{
    buffer.origin = c.centre;
    detail::colored_drape_emitter e;
    e.buffer = &buffer;
    e.origin = c.centre;
    e.surface = c.surface;
    e.offset = floating_ratio * c.float_scale;
    // The points go straight to the draping code: this kind of line has no great-circle,
    // simplified or curtain form.
    detail::drape_colored_polyline(c.range, closed, points.data(), points.size(), 0, e);
}

void gls_colored_polyline_impl::draw(detail::tile_overlay_context &c)
{
    if (points.size() < 2 || c.context == nullptr)
        return;
    // The mode is the number of the pass that draws the line: mode 1 is skipped in pass 2 and mode
    // 2 in pass 1. In a pass with any other number both are drawn.
    if ((c.context->pass == 2 && mode == 1) || (c.context->pass == 1 && mode == 2))
        return;
    try
    {
        static_primitive_buffer_vc4ubf buffer;
        build(c, buffer);
        if (buffer.vertex_count() != 0)
            detail::draw_line_buffer(buffer, c, color, width, stipple, false);
    }
    catch (const std::bad_alloc &)
    {
    }
}

void gls_colored_polyline_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (points.size() < 2 || c.entries == nullptr)
        return;
    try
    {
        intrusive_ptr<detail::color_line_buffer> buffer;
        detail::color_line_buffer::create(buffer);
        build(c, *buffer);
        // The mode doubles as the entry's phase, so a kept line follows the same numbering as one
        // drawn at once.
        if (buffer->vertex_count() != 0)
            detail::keep_line_buffer(buffer, c, color, width, stipple, false, mode);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- gls_colored_polyline ---

bool gls_colored_polyline::create(bool cached)
{
    return detail::create_shape<gls_colored_polyline_impl>(m_impl, glshape_impl::flag_byte(cached, 0));
}

bool gls_colored_polyline::set_line(const intrusive_ptr<view3d> &view, const latloncolor *points, unsigned count)
{
    if (!m_impl || (points == nullptr && count != 0))
        return false;
    gls_colored_polyline_impl &s = *colored_of(m_impl);
    try
    {
        s.points.assign(points, points + count);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // The box starts from the first point, not from zeros, or it would stretch to latitude and
    // longitude 0. Points at (10, 20) and (12, 25) give 10..12 by 20..25. An empty line gets the
    // zero box, and points[0] is not read.
    s.bounds = count == 0 ? latlon_range(0, 0, 0, 0) : latlon_range(points[0], points[0]);
    for (unsigned i = 1; i < count; ++i)
        s.bounds |= points[i];
    s.set_view(view);
    return true;
}

bool gls_colored_polyline::set_line(const intrusive_ptr<view3d> &view, const latloncolor_line_t &line)
{
    // The size is checked before it is narrowed; a line of 2^32 + 1 points would otherwise be cut
    // to a count of 1.
    if (line.size() > 0xFFFFFFFFu)
        return false;
    return set_line(view, line.data(), unsigned(line.size()));
}

bool gls_colored_polyline::clear()
{
    if (!m_impl)
        return false;
    gls_colored_polyline_impl &s = *colored_of(m_impl);
    s.points.clear();
    s.bounds = {0, 0, 0, 0};
    s.changed();
    return true;
}

bool gls_colored_polyline::set_close(bool closed)
{
    return m_impl && m_impl->change(colored_of(m_impl)->closed, closed);
}

bool gls_colored_polyline::is_close() const
{
    return m_impl && colored_of(m_impl)->closed;
}

bool gls_colored_polyline::set_width(int width)
{
    return m_impl && m_impl->change(colored_of(m_impl)->width, detail::clamp_line_width(width));
}

bool gls_colored_polyline::set_stipple(unsigned short pattern)
{
    return detail::set_line_stipple<gls_colored_polyline_impl>(m_impl.get(), pattern);
}

bool gls_colored_polyline::set_linestyle(const shape_line_style &style)
{
    if (!m_impl)
        return false;
    gls_colored_polyline_impl &s = *colored_of(m_impl);
    const int32_t width = int32_t(style.width);
    const uint16_t stipple = line_stipple(style);
    // Width and stipple are compared and stored together, so a style that alters both reports one
    // change, and a repeated style reports none.
    if (s.width == width && s.stipple == stipple)
        return true;
    s.width = width;
    s.stipple = stipple;
    s.changed();
    return true;
}

bool gls_colored_polyline::set_transparent(bool transparent)
{
    if (!m_impl)
        return false;
    gls_colored_polyline_impl &s = *colored_of(m_impl);
    // These are the values draw tests against the pass number and build_tile_overlay uses as the
    // phase.
    const int32_t mode = transparent ? 2 : 1;
    if (s.mode != mode)
    {
        s.mode = mode;
        // A shape that is not bound to a view has nothing to redraw; the new mode is simply kept
        // for later.
        if (s.view)
            s.view->redraw();
    }
    return true;
}

bool gls_colored_polyline::hittest(const gls_hittest_info &info) const
{
    return m_impl && detail::hit_line(*m_impl, colored_of(m_impl)->points, colored_of(m_impl)->closed, info);
}

gls_colored_polyline gls_colored_polyline::create_highlight(const color_4<unsigned char> &colour, int extra_width,
                                                            bool cached) const
{
    gls_colored_polyline out;
    if (!m_impl || !out.create(cached))
        return out;
    const gls_colored_polyline_impl &s = *colored_of(m_impl);
    gls_colored_polyline_impl &h = *colored_of(out.m_impl);
    try
    {
        // The points are the only copy here that can run out of memory; the fields set after it
        // are plain values.
        h.points = s.points;
    }
    catch (const std::bad_alloc &)
    {
        return gls_colored_polyline();
    }
    h.closed = s.closed;
    h.width = int32_t(int64_t(s.width) + extra_width);
    h.stipple = 0xFFFF;
    m_impl->copy_style_to(h, colour);
    return out;
}
} // namespace ORVA
