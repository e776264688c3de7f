// Bezier curves draped on the terrain.
#include "shapes/bezier_impl.h"

#include "shapes/line_attributes.h"
#include "shapes/shape_base.h"

#include <new>

namespace ORVA
{
// Control points past the last whole segment are ignored. With n = 9 the loop runs for k = 0 and k
// = 1, and points 7 and 8 have no effect.
void detail::sample_bezier(const latlon *p, size_t n, latlon_line_t &out)
{
    out.clear();
    // out is already empty here, so too few control points leave no curve instead of the previous
    // one. It also keeps n - 1 in the loop below from wrapping around at n = 0.
    if (n < 4)
        return;
    const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    // de Casteljau in each coordinate separately.
    const auto at = [&](double a0, double a1, double a2, double a3, double t) {
        const double a = lerp(a0, a1, t), b = lerp(a1, a2, t), c = lerp(a2, a3, t);
        const double d = lerp(a, b, t), e = lerp(b, c, t);
        return lerp(d, e, t);
    };
    size_t k = 0;
    for (; 3 * k + 3 <= n - 1; ++k)
    {
        const latlon *s = p + 3 * k;
        out.push_back(s[0]);
        // The sum of tenths in doubles is still just under 1 after ten additions, so each segment
        // gives ten samples here, the last one almost on its end point. Counting with an integer
        // up to 9 would change the number of points.
        for (double t = 0.1; t < 1; t += 0.1)
            out.emplace_back(at(s[0].latitude, s[1].latitude, s[2].latitude, s[3].latitude, t),
                             at(s[0].longitude, s[1].longitude, s[2].longitude, s[3].longitude, t));
    }
    // k now equals the number of segments, so 3 * k is the index of the last end point; with n = 7
    // that is p[6].
    out.push_back(p[3 * k]);
}

// Both drawing paths come through here. Buffer and emitter must share the tile centre as origin,
// since the vertices are stored relative to it.
void gls_bezier_impl::build(detail::tile_overlay_context &c, detail::line_buffer &buffer) const
{
    buffer.origin = c.centre;
    detail::drape_emitter e;
    e.buffer = &buffer;
    e.origin = c.centre;
    e.surface = c.surface;
    e.offset = c.float_scale * floating_ratio;
    detail::drape_polyline(c.range, false, points.data(), points.size(), 0, e);
}

void gls_bezier_impl::draw(detail::tile_overlay_context &c)
{
    // Like a plain polyline, an uncached curve is drawn in the translucent pass.
    if (points.size() < 2 || c.context == nullptr || c.context->pass == 1)
        return;
    // When memory runs out the curve is missing from this draw and the exception does not reach
    // the caller.
    try
    {
        static_primitive_buffer_vf buffer;
        build(c, buffer);
        if (buffer.vertex_count() != 0 || buffer.word_count() != 0)
            detail::draw_line_buffer(buffer, c, color, width, stipple, false);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// Does the work of draw, but into a reference-counted buffer that is handed over to the tile
// overlay and not drawn at once.
void gls_bezier_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (points.size() < 2 || c.entries == nullptr)
        return;
    try
    {
        intrusive_ptr<detail::line_buffer> buffer;
        detail::line_buffer::create(buffer);
        build(c, *buffer);
        if (buffer->vertex_count() != 0 || buffer->word_count() != 0)
            detail::keep_unlit_line_buffer(buffer, c, color, width, stipple, 2);
    }
    catch (const std::bad_alloc &)
    {
    }
}

namespace
{
// The cast is unchecked and relies on create having made the object. A null handle gives a null
// pointer, so callers test m_impl before they dereference the result.
gls_bezier_impl *curve_of(const intrusive_ptr<glshape_impl> &p)
{
    return static_cast<gls_bezier_impl *>(p.get());
}
} // namespace

bool gls_bezier::create(bool cached)
{
    return detail::create_shape<gls_bezier_impl>(m_impl, glshape_impl::flag_byte(cached, 0));
}

// A null pointer is accepted only together with a count of 0, which empties the curve and still
// succeeds.
bool gls_bezier::set_control_points(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count)
{
    if (!m_impl || (points == nullptr && count != 0))
        return false;
    gls_bezier_impl &s = *curve_of(m_impl);
    try
    {
        detail::sample_bezier(points, count, s.points);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s.bounds = s.points.empty() ? latlon_range(0, 0, 0, 0) : latlon_range(s.points.data(), s.points.size());
    // The view comes last, when points and bounds already describe the new curve.
    s.set_view(view);
    return true;
}

bool gls_bezier::set_control_points(const intrusive_ptr<view3d> &view, const latlon_line_t &points)
{
    // Without this test the cast below would cut the size down: 0x100000004 points would pass as
    // 4.
    if (points.size() > 0xFFFFFFFFu)
        return false;
    return set_control_points(view, points.data(), unsigned(points.size()));
}

bool gls_bezier::clear()
{
    if (!m_impl)
        return false;
    gls_bezier_impl &s = *curve_of(m_impl);
    s.points.clear();
    s.bounds = {0, 0, 0, 0};
    s.changed();
    return true;
}

bool gls_bezier::set_width(int width)
{
    return detail::set_line_width<gls_bezier_impl>(m_impl.get(), width);
}

bool gls_bezier::set_stipple(unsigned short pattern)
{
    return detail::set_line_stipple<gls_bezier_impl>(m_impl.get(), pattern);
}

bool gls_bezier::set_linestyle(const shape_line_style &style)
{
    return detail::set_line_style<gls_bezier_impl>(m_impl.get(), style);
}

int gls_bezier::get_width() const
{
    return detail::get_line_width<gls_bezier_impl>(m_impl.get());
}

unsigned short gls_bezier::get_stipple() const
{
    return detail::get_line_stipple<gls_bezier_impl>(m_impl.get());
}

// The test runs against the sampled points, the same ones that are draped, and not against the
// control points.
bool gls_bezier::hittest(const gls_hittest_info &info) const
{
    return m_impl && detail::hit_line(*m_impl, curve_of(m_impl)->points, false, info);
}

gls_bezier gls_bezier::create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const
{
    gls_bezier out;
    if (!m_impl || !out.create(cached))
        return out;
    const gls_bezier_impl &s = *curve_of(m_impl);
    gls_bezier_impl &h = *curve_of(out.m_impl);
    try
    {
        h.points = s.points;
    }
    catch (const std::bad_alloc &)
    {
        // Returns a fresh empty handle, because out already owns a shape without points.
        return gls_bezier();
    }
    h.bounds = s.bounds;
    // The sum is formed in 64 bits, as two large int values could overflow in 32.
    h.width = int32_t(int64_t(s.width) + extra_width);
    h.stipple = 0xFFFF;
    m_impl->copy_style_to(h, colour);
    return out;
}
} // namespace ORVA
