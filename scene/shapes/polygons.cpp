// Draped polygons and ellipses.
#include "shapes/polygon_impl.h"

#include "shapes/draping.h"
#include "shapes/line_attributes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/trimming.h>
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
// Cosine and sine for 32 equal steps of 11.25 degrees, so index 8 is a quarter turn. ellipse_ring
// then needs trigonometry just for the rotation.
struct circle_table
{
    double c[32];
    double s[32];
    circle_table()
    {
        for (int i = 0; i < 32; ++i)
        {
            c[i] = std::cos(i * latlon_2pi / 32);
            s[i] = std::sin(i * latlon_2pi / 32);
        }
    }
};

const circle_table &circle()
{
    // Built at the first call and shared afterwards; the language guarantees a single construction
    // even when first calls coincide.
    static const circle_table table;
    return table;
}

// Maps 0 to 255 onto 0 to 1 and marks the colour as set in the material's mask.
void color_of_bytes(material_state &m, const color_4<uint8_t> &c)
{
    m.mask |= kMaterialColor;
    m.color[0] = float(c.r / 255.0);
    m.color[1] = float(c.g / 255.0);
    m.color[2] = float(c.b / 255.0);
    m.color[3] = float(c.a / 255.0);
}

// The hatch of a fill style 2: the polygon stipple on with the pattern, otherwise off.
void set_hatch(render_state &s, int32_t style, int32_t parameter)
{
    if (style == 2)
    {
        s.mask |= kStatePolygonStipple;
        // The clamp keeps the index inside the stipple table: a negative parameter gives the first
        // pattern, one that is too large the last.
        s.polygon_stipple = uint8_t(std::clamp(parameter, 0, kPolygonStippleCount - 1));
        s.enable_bits |= kCapPolygonStipple;
        s.disable_bits &= ~kCapPolygonStipple;
    }
    else
    {
        // The capability is switched off explicitly, so a hatch from an earlier draw does not
        // carry over to a plain fill.
        s.enable_bits &= ~kCapPolygonStipple;
        s.disable_bits |= kCapPolygonStipple;
    }
}
} // namespace

// For 116.4 degrees, 296.4 / 6 is 49.4, which gives zone 50. The negated test sends NaN as well as
// values below the range to zone 1, and +180, which computes as 61, is brought back to 60. The
// special zones around Norway and Svalbard are not applied.
unsigned utm_zone_of(const latlon &p) noexcept
{
    const double degrees = p.longitude * 180 / latlon_pi;
    const double z = std::floor((degrees + 180) / 6) + 1;
    return !(z >= 1) ? 1u : z > 60 ? 60u : unsigned(z);
}

// Lays out the ring in the UTM plane around the centre and converts each point back, so the half
// axes are metres on that plane and the angle is in radians, counted from the x axis towards y.
// The centre's zone is used for all points, also for those past the zone border, so the ring has
// no jump.
void ellipse_ring(const latlon &centre, double a, double b, double angle, latlon_line_t &out)
{
    const CTmUTM utm(utm_zone_of(centre), centre.latitude < 0);
    const point_2<double> o = utm.bl2xy(centre);
    const circle_table &t = circle();
    // Turning a circle changes nothing visible, so equal axes skip the rotation as a zero angle
    // does.
    const bool turned = angle != 0 && a != b;
    const double ca = std::cos(angle), sa = std::sin(angle);
    out.clear();
    out.reserve(32);
    for (int i = 0; i < 32; ++i)
    {
        point_2<double> xy;
        if (turned)
        {
            // With a = 100, b = 50 and a quarter turn, point 0 moves from 100 along x to 100 along
            // y.
            xy.x = o.x + a * t.c[i] * ca - b * t.s[i] * sa;
            xy.y = o.y + a * t.c[i] * sa + b * t.s[i] * ca;
        }
        else
        {
            xy.x = o.x + a * t.c[i];
            xy.y = o.y + b * t.s[i];
        }
        out.push_back(utm.xy2bl(xy));
    }
}
} // namespace detail

// --- per tile ---

using namespace detail;

// Adds the draped fill and outline for one tile to buffers made by the caller; draw and
// build_tile_overlay share it. Either buffer may stay empty, so callers test the vertex counts.
void gls_polygon_impl::build(detail::tile_overlay_context &c, detail::line_buffer &fill,
                             detail::line_buffer &outline) const
{
    fill.origin = c.centre;
    outline.origin = c.centre;
    // Fill style 1 means no fill, and without a surface there is nothing to drape the fill on.
    if (fill_style != 1 && c.surface)
    {
        std::vector<latlon> trimmed;
        // Cutting the ring down to the tile first keeps triangulation and draping to the part that
        // shows here. An empty result means the polygon misses the tile.
        trim_polygon(points.data(), points.size(), c.range, trimmed);
        if (!trimmed.empty())
        {
            latlon_line_t ring;
            ring.assign(trimmed.begin(), trimmed.end());
            std::vector<triplet<size_t>> triangles;
            // If the trimmed ring cannot be triangulated on its own, the overload that takes the
            // tile range gets a second try. Partial output of the first attempt is dropped before
            // that.
            if (!ring.triangulation(sign_negative, triangles) || triangles.empty())
            {
                triangles.clear();
                ring.triangulation(sign_negative, c.range, triangles);
            }
            if (!triangles.empty())
            {
                // The fill floats at 0.9 of the outline's height over the surface, so the two do
                // not compete for the same depth and the outline stays on top.
                detail::drape_target target{fill,
                                            c.centre.x,
                                            c.centre.y,
                                            c.centre.z,
                                            drape_of(*c.surface),
                                            c.float_scale * floating_ratio * 0.9};
                const uint32_t first = fill.vertex_count();
                std::vector<triplet<uint64_t>> list(triangles.size());
                for (size_t i = 0; i < triangles.size(); ++i)
                    list[i] = {triangles[i].first, triangles[i].second, triangles[i].third};
                detail::drape_triangles(target, ring.data(), ring.size(), list);
                // Draping may add no vertex at all, and then no empty group is opened. The indices
                // start at the first vertex added here.
                if (fill.vertex_count() > first)
                {
                    group_builder g = fill.begin_group(detail::mode_triangles, 0);
                    detail::append_sequential_indices(g, first, fill.vertex_count() - first);
                }
            }
        }
    }
    // An outline with zero alpha is skipped. The full ring is passed instead of the trimmed one,
    // so the cuts along the tile border do not appear as outline edges.
    if (color[3] != 0)
    {
        detail::drape_emitter e;
        e.buffer = &outline;
        e.origin = c.centre;
        e.surface = c.surface;
        e.offset = c.float_scale * floating_ratio;
        detail::drape_polyline(c.range, true, points.data(), points.size(), 0, e);
    }
}

// Builds and draws the polygon directly, with buffers, state and material that last for this call
// alone. The fill goes first so that the outline is drawn over it.
void gls_polygon_impl::draw(detail::tile_overlay_context &c)
{
    if (points.empty() || c.context == nullptr || c.context->pass == 1)
        return;
    try
    {
        static_primitive_buffer_vf fill, outline;
        build(c, fill, outline);
        if (fill.vertex_count() != 0)
        {
            // The view's fill state: blended, depth tested, both faces, the hatch of the style.
            render_state state(uncounted);
            state.set_defaults();
            state.mask |= kStateDepthMask | kStateBlendFunc;
            // Depth is tested but not written, so the translucent fill does not hide what is drawn
            // later.
            state.depth_mask = 0;
            state.blend_src = 4;
            state.blend_dst = 5;
            state.enable_bits = (state.enable_bits | detail::kCapBlend | detail::kCapDepthTest) &
                                ~(detail::kCapCullFace | detail::kCapLighting);
            state.disable_bits |= detail::kCapCullFace | detail::kCapLighting;
            detail::set_hatch(state, fill_style, fill_parameter);
            material_state material(uncounted);
            detail::color_of_bytes(material, fill_color);
            fill.state = &state;
            fill.material = &material;
            fill.draw(*c.context);
            // The state and material end with this block while the buffer lives on, so it must let
            // go of them. The context's applied records are reset for the same reason.
            fill.state = nullptr;
            fill.material = nullptr;
            c.context->applied_state = 0;
            c.context->applied_material = 0;
        }
        if (outline.vertex_count() != 0)
            detail::draw_line_buffer(outline, c, color, width, stipple, false);
    }
    catch (const std::bad_alloc &)
    {
    }
}

// The counterpart of draw for tiles that keep their overlay. The entries outlive this call, so
// buffers, state and material are counted heap objects rather than locals.
void gls_polygon_impl::build_tile_overlay(detail::tile_overlay_context &c)
{
    if (points.empty() || c.entries == nullptr)
        return;
    try
    {
        intrusive_ptr<detail::line_buffer> fill, outline;
        detail::line_buffer::create(fill);
        detail::line_buffer::create(outline);
        build(c, *fill, *outline);
        if (fill->vertex_count() != 0)
        {
            intrusive_ptr<render_state> state;
            // Just a fill alpha of 255 counts as opaque here.
            detail::make_unlit_state(state, fill_color.a == 255);
            detail::set_hatch(*state, fill_style, fill_parameter);
            intrusive_ptr<material_state> material(new material_state);
            detail::color_of_bytes(*material, fill_color);
            fill->state = state;
            fill->material = material;
            // The fill is queued before the outline, the same order as in draw.
            c.entries->push_back({2, fill});
        }
        if (outline->vertex_count() != 0)
        {
            detail::keep_unlit_line_buffer(outline, c, color, width, stipple, 2);
        }
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- handles ---

namespace
{
gls_polygon_impl *polygon_of(const intrusive_ptr<glshape_impl> &p)
{
    return static_cast<gls_polygon_impl *>(p.get());
}
} // namespace

bool gls_polygon::create(bool cached)
{
    return detail::create_shape<gls_polygon_impl>(m_impl, glshape_impl::flag_byte(cached, 0));
}

// Stores a cleaned ring: at least three points, no equal neighbours, one fixed orientation. Too
// few points, before or after the cleaning, empty the polygon and return false without binding the
// view.
bool gls_polygon::set_points(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count)
{
    if (!m_impl)
        return false;
    gls_polygon_impl &s = *polygon_of(m_impl);
    try
    {
        if (count <= 2 || points == nullptr)
        {
            s.points.clear();
            return false;
        }
        s.points.assign(points, points + count);
        // Removes equal neighbours: A, B, B, C becomes A, B, C. A last point equal to the first is
        // not a neighbour and stays.
        s.points.erase(std::unique(s.points.begin(), s.points.end()), s.points.end());
        if (s.points.size() < 3)
        {
            s.points.clear();
            return false;
        }
        // build triangulates for the negative orientation, so a positive ring is reversed here
        // once instead of at each tile.
        if (s.points.orientation() == sign_positive)
            std::reverse(s.points.begin(), s.points.end());
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // The bounds are computed from the cleaned ring and before the view is bound, so the view
    // meets a finished shape. hittest relies on them too.
    s.bounds = latlon_range(s.points.data(), s.points.size());
    s.set_view(view);
    return true;
}

bool gls_polygon::set_points(const intrusive_ptr<view3d> &view, const latlon_line_t &points)
{
    if (points.size() > 0xFFFFFFFFu)
        return false;
    return set_points(view, points.data(), unsigned(points.size()));
}

// Empties the ring and its bounds but keeps line and fill style.
bool gls_polygon::clear()
{
    if (!m_impl)
        return false;
    gls_polygon_impl &s = *polygon_of(m_impl);
    s.points.clear();
    s.bounds = {0, 0, 0, 0};
    s.changed();
    return true;
}

bool gls_polygon::set_linestyle(const shape_line_style &style)
{
    return detail::set_line_style<gls_polygon_impl>(m_impl.get(), style);
}

bool gls_polygon::set_fillstyle(const shape_fill_style &style)
{
    if (!m_impl)
        return false;
    int32_t kind = style.kind, parameter = style.pattern;
    color_4<uint8_t> colour = style.colour;
    const color_4<uint8_t> none{0, 0, 0, 0};
    // Different requests with one meaning are reduced to a single form before the comparison. Kind
    // 2 with pattern 41 becomes kind 1, no fill, with the colour dropped; pattern 40 becomes kind
    // 0 and keeps its colour. get_fillstyle returns the reduced form, not the request.
    if (kind == 1 || (kind == 2 && parameter == 41))
    {
        kind = 1;
        parameter = 0;
        colour = none;
    }
    else if (kind == 2 && parameter == 40)
    {
        kind = 0;
        parameter = 0;
    }
    else if (kind != 2)
        parameter = 0;
    gls_polygon_impl &s = *polygon_of(m_impl);
    if (s.fill_style == kind && s.fill_parameter == parameter && s.fill_color.r == colour.r &&
        s.fill_color.g == colour.g && s.fill_color.b == colour.b && s.fill_color.a == colour.a)
        return true;
    s.fill_style = kind;
    s.fill_parameter = parameter;
    s.fill_color = colour;
    s.changed();
    return true;
}

bool gls_polygon::get_fillstyle(shape_fill_style &style) const
{
    if (!m_impl)
        return false;
    const gls_polygon_impl &s = *polygon_of(m_impl);
    style.kind = s.fill_style;
    style.pattern = s.fill_parameter;
    style.colour = s.fill_color;
    return true;
}

bool gls_polygon::set_width(int width)
{
    return detail::set_line_width<gls_polygon_impl>(m_impl.get(), width);
}

bool gls_polygon::set_stipple(unsigned short pattern)
{
    return detail::set_line_stipple<gls_polygon_impl>(m_impl.get(), pattern);
}

int gls_polygon::get_width() const
{
    return detail::get_line_width<gls_polygon_impl>(m_impl.get());
}

unsigned short gls_polygon::get_stipple() const
{
    return detail::get_line_stipple<gls_polygon_impl>(m_impl.get());
}

// The grown bounds reject distant positions cheaply. A filled polygon is then hit inside its ring,
// whatever its fill alpha; an unfilled one is hit near its line, provided the line has some alpha.
bool gls_polygon::hittest(const gls_hittest_info &info) const
{
    if (!m_impl)
        return false;
    const gls_polygon_impl &s = *polygon_of(m_impl);
    latlon_range grown = s.bounds;
    grown.inflate(info.tolerance, info.tolerance);
    if (!grown.contains(info.position))
        return false;
    if (s.fill_style != 1)
        return s.points.contains(info.position);
    if (s.color[3] == 0)
        return false;
    latlon_position pos;
    const double d = s.points.distance(info.position, pos, true);
    // A negative distance counts as no hit, and a distance equal to the tolerance is already
    // outside.
    return d >= 0 && d < info.tolerance;
}

namespace
{
// The highlight of a polygon or ellipse: the ring as an outline only.
void copy_highlight(const intrusive_ptr<glshape_impl> &from, gls_polygon_impl &h, const color_4<unsigned char> &colour,
                    int extra_width)
{
    // Copies the ring and widens the line, but resets the stipple to solid and the fill to none,
    // so a highlight does not cover the shape it marks. The sum is formed in 64 bits to keep the
    // addition from overflowing.
    const gls_polygon_impl &s = *polygon_of(from);
    h.points = s.points;
    h.width = int32_t(int64_t(s.width) + extra_width);
    h.stipple = 0xFFFF;
    h.fill_style = 1;
    h.fill_parameter = 0;
    h.fill_color = {0, 0, 0, 0};
    from->copy_style_to(h, colour);
}
} // namespace

// The highlight is a separate shape with its own copy of the ring, so later edits of the original
// do not reach it. An empty source gives an empty handle.
gls_polygon gls_polygon::create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const
{
    gls_polygon out;
    if (!m_impl || !out.create(cached))
        return out;
    try
    {
        copy_highlight(m_impl, *polygon_of(out.m_impl), colour, extra_width);
    }
    catch (const std::bad_alloc &)
    {
        // Returns a fresh empty handle instead of a shape that was copied halfway.
        return gls_polygon();
    }
    return out;
}

bool gls_ellipse::create(bool cached)
{
    return detail::create_shape<gls_ellipse_impl>(m_impl, glshape_impl::flag_byte(cached, 0));
}

bool gls_ellipse::set(const intrusive_ptr<view3d> &view, const latlon &centre, double radius)
{
    // With equal half axes the ring skips the rotation, so the zero angle has no influence.
    return set(view, centre, radius, radius, angle_2<double>{0});
}

bool gls_ellipse::set(const intrusive_ptr<view3d> &view, const latlon &centre, double a, double b,
                      const angle_2<double> &angle)
{
    if (!m_impl)
        return false;
    auto &s = *static_cast<gls_ellipse_impl *>(m_impl.get());
    // The old ring goes first, so a refused size or a lack of memory leaves the ellipse without
    // points. The negated tests refuse NaN along with zero and negative axes.
    s.points.clear();
    if (!(a > 0) || !(b > 0))
        return false;
    s.centre = centre;
    try
    {
        detail::ellipse_ring(centre, a, b, angle.value, s.points);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // From here on the ellipse is handled as a polygon: drawing and hit testing work on the 32
    // points, and the half axes and angle are not kept.
    s.bounds = latlon_range(s.points.data(), s.points.size());
    s.set_view(view);
    return true;
}

gls_ellipse gls_ellipse::create_highlight(const color_4<unsigned char> &colour, int extra_width, bool cached) const
{
    gls_ellipse out;
    if (!m_impl || !out.create(cached))
        return out;
    try
    {
        // copy_highlight knows just the polygon fields, so the centre is copied here.
        static_cast<gls_ellipse_impl *>(out.m_impl.get())->centre = static_cast<gls_ellipse_impl *>(m_impl.get())->centre;
        copy_highlight(m_impl, *polygon_of(out.m_impl), colour, extra_width);
    }
    catch (const std::bad_alloc &)
    {
        return gls_ellipse();
    }
    return out;
}
} // namespace ORVA
