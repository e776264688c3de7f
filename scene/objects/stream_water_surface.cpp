// The river water surface: traverses placed by their projection, the bed stitched between
// consecutive matched profiles, the wet edges at the handler's levels and the per-pane draw.
#include "objects/stream_water_surface.h"

#include "camera_math.h"
#include "scene_constants.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/render_state.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;
constexpr double kTiny = 1e-10;

using detail::cross;

using detail::dot;

using detail::length;

float segment_length(const point_2<float> &p, const point_2<float> &q) noexcept
{
    const float dx = q.x - p.x, dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The line a x + b y + c = 0 through two points, normalised when the segment is long enough.
struct line_2f
{
    float a, b, c;

    line_2f(const point_2<float> &p, const point_2<float> &q) noexcept
        : a(q.y - p.y), b(p.x - q.x), c(-(q.y - p.y) * p.x - (p.x - q.x) * p.y)
    {
        const float l = std::sqrt(a * a + b * b);
        if (l >= kTiny)
        {
            a /= l;
            b /= l;
            c /= l;
        }
    }
    float value(const point_2<float> &p) const noexcept
    {
        const float v = a * p.x + b * p.y + c;
        return std::fabs(v) < kTiny ? 0.0f : v;
    }
};

// The axis-aligned box of points in the corner order of placed models: bottom face (x0 y0,
// x0 y1, x1 y1, x1 y0) at the lowest z, then the same four at the highest.
void box_of(const std::vector<point_3<double>> &points, point_3<double> (&box)[8])
{
    point_3<double> lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::max()};
    point_3<double> hi{-lo.x, -lo.y, -lo.z};
    for (const point_3<double> &p : points)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const double xs[4] = {lo.x, lo.x, hi.x, hi.x}, ys[4] = {lo.y, hi.y, hi.y, lo.y};
    for (int i = 0; i < 4; ++i)
    {
        box[i] = {xs[i], ys[i], lo.z};
        box[i + 4] = {xs[i], ys[i], hi.z};
    }
}

// The 2-D normals of a polyline's samples: the sum of the normals (-dz, ds) of the segments on
// both sides, the end samples taking their one segment twice.
std::vector<point_2<double>> sample_normals(const detail::profile_2f &line)
{
    const size_t c = line.size();
    std::vector<point_2<double>> normals(c, point_2<double>{0, 0});
    if (c < 2)
        return normals;
    auto segment = [&line](size_t k) {
        return point_2<double>{-(double(line[k + 1].y) - line[k].y), double(line[k + 1].x) - line[k].x};
    };
    for (size_t k = 0; k < c; ++k)
    {
        const point_2<double> before = segment(k == 0 ? 0 : k - 1);
        const point_2<double> after = segment(k + 1 == c ? c - 2 : k);
        normals[k] = {before.x + after.x, before.y + after.y};
    }
    return normals;
}

detail::render_state *new_bed_state()
{
    auto *s = new detail::render_state;
    s->enable_bits = detail::kCapBlend | detail::kCapCullFace | detail::kCapDepthTest | detail::kCapLighting;
    s->mask = detail::kStateBlendFunc | detail::kStateCullFace | detail::kStateFrontFace |
              detail::kStatePolygonModeFront | detail::kStatePolygonModeBack | detail::kStateShadeModel |
              detail::kStateDepthMask;
    s->blend_src = 4;
    s->blend_dst = 5;
    s->cull_face = 1;  // back faces
    s->front_face = 0; // counter-clockwise
    s->polygon_mode_front = s->polygon_mode_back = 2;
    s->shade_model = 1;
    s->depth_mask = 0;
    return s;
}

detail::render_state *new_water_state()
{
    auto *s = new detail::render_state;
    s->enable_bits = detail::kCapBlend | detail::kCapDepthTest;
    s->disable_bits = detail::kCapLighting;
    s->mask = detail::kStateBlendFunc | detail::kStateDepthFunc | detail::kStateShadeModel | detail::kStateDepthMask;
    s->blend_src = 4;
    s->blend_dst = 5;
    s->depth_func = 3; // less or equal
    s->shade_model = 1;
    s->depth_mask = 0;
    return s;
}

gls_stream_water_surface_impl *surface_of(const intrusive_ptr<glshape_impl> &handle)
{
    return static_cast<gls_stream_water_surface_impl *>(handle.get());
}
} // namespace

namespace detail
{
float polyline_length(const profile_2f &profile) noexcept
{
    float total = 0;
    for (size_t i = 1; i < profile.size(); ++i)
        total += segment_length(profile[i - 1], profile[i]);
    return total;
}

std::vector<section_parameter> polyline_parameters(const profile_2f &profile, int side)
{
    std::vector<section_parameter> out;
    if (profile.empty())
        return out;
    auto record = [side](double t, size_t i) {
        return side == 0 ? section_parameter{t, int64_t(i), -1} : section_parameter{t, -1, int64_t(i)};
    };
    out.push_back(record(0, 0));
    const float total = polyline_length(profile);
    if (total == 0)
        return out;
    double sum = 0;
    for (size_t i = 1; i < profile.size(); ++i)
    {
        sum += segment_length(profile[i - 1], profile[i]);
        out.push_back(record(i + 1 == profile.size() ? 1.0 : sum / total, i));
    }
    return out;
}

point_2<float> point_along_segment(const profile_2f &profile, size_t m, double d)
{
    if (d == 0 || m + 1 >= profile.size())
        return profile[m];
    const float l = segment_length(profile[m], profile[m + 1]);
    if (l < kTiny)
        return profile[m];
    const double u = std::clamp(d / l, 0.0, 1.0);
    return {static_cast<float>((1 - u) * profile[m].x + u * profile[m + 1].x),
            static_cast<float>((1 - u) * profile[m].y + u * profile[m + 1].y)};
}

profile_2f match_sections(const profile_2f &a, const profile_2f &b, int side)
{
    if (a.empty() || b.empty())
        return {};
    std::vector<section_parameter> all = polyline_parameters(a, 0);
    const std::vector<section_parameter> of_b = polyline_parameters(b, 1);
    all.insert(all.end(), of_b.begin(), of_b.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const section_parameter &x, const section_parameter &y) { return x.t < y.t; });
    std::vector<section_parameter> merged;
    for (const section_parameter &r : all)
    {
        if (!merged.empty() && merged.back().t == r.t)
        {
            if (merged.back().a < 0)
                merged.back().a = r.a;
            if (merged.back().b < 0)
                merged.back().b = r.b;
            continue;
        }
        merged.push_back(r);
    }

    // stitch: one point per record, on A and on B.
    const float length_a = polyline_length(a), length_b = polyline_length(b);
    profile_2f out;
    out.reserve(merged.size());
    section_parameter last_a = merged.front(), last_b = merged.front();
    for (const section_parameter &r : merged)
    {
        point_2<float> on_a, on_b;
        if (r.a >= 0)
        {
            on_a = a[size_t(r.a)];
            last_a = r;
        }
        else
            on_a = point_along_segment(a, size_t(last_a.a), (r.t - last_a.t) * length_a);
        if (r.b >= 0)
        {
            on_b = b[size_t(r.b)];
            last_b = r;
        }
        else
            on_b = point_along_segment(b, size_t(last_b.b), (r.t - last_b.t) * length_b);
        out.push_back(side == 0 ? on_a : on_b);
    }
    return out;
}

bool segment_intersection_2f(const point_2<float> &p1, const point_2<float> &p2, const point_2<float> &q1,
                             const point_2<float> &q2, point_2<float> &crossing)
{
    const line_2f p(p1, p2), q(q1, q2);
    const float p1q = q.value(p1), p2q = q.value(p2);
    if (p2q == 0 || (p1q > 0 && p2q > 0) || (p1q < 0 && p2q < 0))
        return false;
    const float q1p = p.value(q1), q2p = p.value(q2);
    if (q2p == 0 || (q1p > 0 && q2p > 0) || (q1p < 0 && q2p < 0))
        return false;
    const float det = p.a * q.b - q.a * p.b;
    if (std::fabs(det) <= kTiny)
        return false;
    crossing = {(p.b * q.c - q.b * p.c) / det, (q.a * p.c - p.a * q.c) / det};
    return true;
}

void wet_edges(const profile_2f &profile, float level, float &left, float &right)
{
    if (profile.empty())
        return;
    float min_s = profile[0].x, max_s = profile[0].x;
    for (const point_2<float> &p : profile)
    {
        min_s = std::min(min_s, p.x);
        max_s = std::max(max_s, p.x);
    }
    float l = profile.back().x, r = profile.front().x;
    bool wet_before = false;
    point_2<float> start{min_s, level};
    const point_2<float> end{max_s, level};
    for (size_t k = 0; k + 1 < profile.size(); ++k)
    {
        point_2<float> x;
        if (!segment_intersection_2f(profile[k], profile[k + 1], start, end, x))
            continue;
        const float ds = profile[k + 1].x - profile[k].x, dz = profile[k + 1].y - profile[k].y;
        float side = dz * (start.x - profile[k].x) - ds * (start.y - profile[k].y);
        const float len = std::sqrt(ds * ds + dz * dz);
        if (len >= kTiny)
            side /= len;
        if (side < 0)
        {
            l = std::min(l, start.x);
            r = std::max(r, x.x);
        }
        wet_before = side < 0;
        start = x;
    }
    if (!wet_before)
    {
        l = std::min(l, start.x);
        r = std::max(r, max_s);
    }
    left = l;
    right = r;
}

uint32_t pack_rgb(const color_4<float> &c) noexcept
{
    auto byte = [](float v) -> uint32_t {
        if (!(v > 0))
            return 0;
        if (v >= 1)
            return 255;
        return static_cast<uint32_t>(v * 255 + 0.5);
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16;
}

double distance_point_segment(const point_3<double> &p, const point_3<double> &a, const point_3<double> &b) noexcept
{
    const vector_3<double> ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const double l2 = dot(ab, ab);
    const double t = l2 > 0 ? std::clamp(dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    const vector_3<double> d{ap.x - t * ab.x, ap.y - t * ab.y, ap.z - t * ab.z};
    return length(d);
}
} // namespace detail

// --- the implementation ---

point_3<double> gls_stream_water_surface_impl::traverse::place(double s, double z) const noexcept
{
    const vector_3<double> v = frame.apply(vector_3<double>{s, z, 0});
    return {reference.x + v.x, reference.y + v.y, reference.z + v.z};
}

gls_stream_water_surface_impl::gls_stream_water_surface_impl()
    : glshape_impl(kListByte), bed_state(new_bed_state()), water_state(new_water_state())
{
}

gls_stream_water_surface_impl::~gls_stream_water_surface_impl() = default;

bool gls_stream_water_surface_impl::add_traverse(const void *ident, const CTransverseMercator &projection,
                                                 const point_2<double> &direction_point,
                                                 const detail::profile_2f &profile)
{
    if (profile.empty())
        return false;
    traverse t;
    t.ident = ident;
    t.profile = profile;
    t.box[0] = t.box[2] = profile[0].x;
    t.box[1] = t.box[3] = profile[0].y;
    for (const point_2<float> &p : profile)
    {
        t.box[0] = std::min(t.box[0], p.x);
        t.box[1] = std::min(t.box[1], p.y);
        t.box[2] = std::max(t.box[2], p.x);
        t.box[3] = std::max(t.box[3], p.y);
    }
    t.level = t.box[3];
    float h = profile.front().x, g = profile.back().x;
    for (const point_2<float> &p : profile)
        if (p.y == t.box[1])
        {
            h = std::max(h, p.x);
            g = std::min(g, p.x);
        }
    t.lowest_centre = (h + g) / 2;

    vector_3<double> unit;
    bl2g(projection.Origin(), unit);
    t.reference = {unit.x * kGlobeRadius, unit.y * kGlobeRadius, unit.z * kGlobeRadius};
    bl2g(projection.xy2bl(direction_point), unit);
    const vector_3<double> to_p{unit.x * kGlobeRadius - t.reference.x, unit.y * kGlobeRadius - t.reference.y,
                                unit.z * kGlobeRadius - t.reference.z};

    const vector_3<double> o{t.reference.x, t.reference.y, t.reference.z};
    const double lo = length(o);
    const vector_3<double> n = lo != 0 ? vector_3<double>{o.x / lo, o.y / lo, o.z / lo} : o;
    const vector_3<double> y_axis{0, 1, 0};
    const vector_3<double> axis1 = cross(y_axis, n);
    const detail::matrix3 r1 = detail::matrix3::rotation(axis1, std::atan2(length(axis1), n.y));
    const vector_3<double> a = r1.apply(vector_3<double>{1, 0, 0});
    const vector_3<double> axis2 = cross(a, to_p);
    detail::matrix3 frame = detail::matrix3::rotation(axis2, std::atan2(length(axis2), dot(a, to_p)));
    frame.multiply(r1);
    t.frame = frame;
    traverses.push_back(std::move(t));
    return true;
}

std::unique_ptr<gls_stream_water_surface_impl::bed_strip> gls_stream_water_surface_impl::make_strip(size_t ia,
                                                                                                    size_t ib) const
{
    const traverse &ta = traverses[ia], &tb = traverses[ib];
    const detail::profile_2f la = detail::match_sections(ta.profile, tb.profile, 0);
    const detail::profile_2f lb = detail::match_sections(ta.profile, tb.profile, 1);
    const size_t c = la.size();
    if (c != lb.size() || c == 0 || 4 * (uint64_t(c) - 1) > 0xFFFFFFFFu)
        return nullptr;

    auto strip = std::make_unique<bed_strip>();
    strip->a = ia;
    strip->b = ib;
    std::vector<point_3<double>> wa(c), wb(c);
    for (size_t k = 0; k < c; ++k)
    {
        wa[k] = ta.place(la[k].x, la[k].y);
        wb[k] = tb.place(lb[k].x, lb[k].y);
    }
    strip->origin = wa[0];
    const std::vector<point_2<double>> na = sample_normals(la), nb = sample_normals(lb);
    auto world_normal = [](const traverse &t, const point_2<double> &n2) {
        const vector_3<double> v = t.frame.apply(vector_3<double>{n2.x, n2.y, 0});
        const double l = length(v);
        return l > 0 ? vector_3<double>{v.x / l, v.y / l, v.z / l} : v;
    };

    static_primitive_buffer_vnf &bed = strip->bed;
    bed.origin = strip->origin;
    bed.state = bed_state;
    if (c > 1)
    {
        const auto count = static_cast<uint32_t>(4 * (c - 1));
        detail::vertex_nf *v = bed.add_vertices(count);
        auto put = [&strip](detail::vertex_nf &out, const point_3<double> &p, const vector_3<double> &n) {
            out.position[0] = static_cast<float>(p.x - strip->origin.x);
            out.position[1] = static_cast<float>(p.y - strip->origin.y);
            out.position[2] = static_cast<float>(p.z - strip->origin.z);
            out.normal[0] = static_cast<float>(n.x);
            out.normal[1] = static_cast<float>(n.y);
            out.normal[2] = static_cast<float>(n.z);
        };
        for (size_t k = 1; k < c; ++k)
        {
            put(*v++, wa[k], world_normal(ta, na[k]));
            put(*v++, wb[k], world_normal(tb, nb[k]));
            put(*v++, wa[k - 1], world_normal(ta, na[k - 1]));
            put(*v++, wb[k - 1], world_normal(tb, nb[k - 1]));
        }
        detail::group_builder group = bed.begin_group(4, 0);
        detail::append_sequential_indices(group, 0, count);
    }
    std::vector<point_3<double>> all = wa;
    all.insert(all.end(), wb.begin(), wb.end());
    box_of(all, strip->box);
    strip->top_a = ta.place(0, ta.box[3]);
    strip->top_b = tb.place(0, tb.box[3]);
    return strip;
}

void gls_stream_water_surface_impl::build()
{
    if (built || traverses.size() < 2)
        return;
    for (size_t i = 0; i + 1 < traverses.size(); ++i)
        if (std::unique_ptr<bed_strip> s = make_strip(i, i + 1))
            strips.push_back(std::move(s));
    built = true;
}

void gls_stream_water_surface_impl::update_levels()
{
    if (handler == nullptr || !handler->begin_update())
        return;
    for (traverse &t : traverses)
    {
        double depth = 0;
        if (!handler->get_traverse(t.ident, depth, t.colour))
        {
            t.level = t.box[1];
            continue;
        }
        const float level = static_cast<float>(depth) + t.box[1];
        if (level == t.level)
            continue;
        t.level = level;
        detail::wet_edges(t.profile, level, t.wet_left, t.wet_right);
    }
    handler->end_update();
}

void gls_stream_water_surface_impl::append_water_quad(static_primitive_buffer_vc4ubf &water, const bed_strip &strip,
                                                      double f, const point_3<double> &centre) const
{
    const uint32_t own = detail::pack_rgb(water_colour);
    struct side
    {
        const traverse *t;
        float left, right;
        uint8_t colour[4];
    } sides[2];
    const traverse *pair[2] = {&traverses[strip.a], &traverses[strip.b]};
    for (int i = 0; i < 2; ++i)
    {
        const traverse &t = *pair[i];
        const bool wet = t.level > t.box[1];
        side &s = sides[i];
        s.t = &t;
        s.left = wet ? t.wet_left : t.lowest_centre;
        s.right = wet ? t.wet_right : t.lowest_centre;
        const uint32_t rgb = particular_colour ? t.colour : own;
        s.colour[0] = static_cast<uint8_t>(rgb & 0xFF);
        s.colour[1] = static_cast<uint8_t>(rgb >> 8 & 0xFF);
        s.colour[2] = static_cast<uint8_t>(rgb >> 16 & 0xFF);
        s.colour[3] = static_cast<uint8_t>(static_cast<int>((wet ? 255 : 0) * f));
    }
    const uint32_t first = water.vertex_count();
    detail::vertex_c4ubf *v = water.add_vertices(4);
    const struct
    {
        int side;
        bool right;
    } order[4] = {{0, true}, {1, true}, {0, false}, {1, false}};
    for (const auto &o : order)
    {
        const side &s = sides[o.side];
        const point_3<double> p = s.t->place(o.right ? s.right : s.left, double(s.t->level) + 1);
        v->position[0] = static_cast<float>(p.x - centre.x);
        v->position[1] = static_cast<float>(p.y - centre.y);
        v->position[2] = static_cast<float>(p.z - centre.z);
        std::copy(std::begin(s.colour), std::end(s.colour), v->color);
        ++v;
    }
    detail::group_builder group = water.begin_group(4, 0);
    detail::append_sequential_indices(group, first, 4);
}

void gls_stream_water_surface_impl::draw(detail::tile_overlay_context &c)
{
    if (traverses.empty() || c.context == nullptr)
        return;
    detail::draw_context &dc = *c.context;
    if (dc.camera == nullptr || dc.pass == 1)
        return;
    const detail::camera_state &camera = *dc.camera;
    const double theta = std::max(0.39269908169872414, camera.frame_pose.tilt);
    const double s = std::sin(std::fabs(theta));

    static_primitive_buffer_vc4ubf water;
    water.origin = dc.origin;
    water.state = water_state;
    if (built)
        for (const std::unique_ptr<bed_strip> &strip : strips)
        {
            if (camera.frustum.all_outside(strip->box, 8))
                continue;
            const double d = detail::distance_point_segment(camera.eye, strip->top_a, strip->top_b) * dc.scale_factor;
            if (d > kScaleLimit)
                continue;
            const double f = std::min(2 * (1 - d / (kScaleLimit * s)), 1.0);
            if (!(f > 0))
                continue;
            append_water_quad(water, *strip, f, dc.origin);

            intrusive_ptr<detail::material_state> material(new detail::material_state);
            material->mask = detail::kMaterialAmbientFront | detail::kMaterialAmbientBack |
                             detail::kMaterialDiffuseFront | detail::kMaterialDiffuseBack;
            const float colour[4] = {bed_colour.r, bed_colour.g, bed_colour.b, static_cast<float>(bed_colour.a * f)};
            for (float *target : {material->ambient_front, material->ambient_back, material->diffuse_front,
                                  material->diffuse_back})
                std::copy(std::begin(colour), std::end(colour), target);
            strip->bed.material = material;
            strip->bed.draw(dc);
            strip->bed.material = nullptr;
        }
    if (water.vertex_count() != 0)
        water.draw(dc);
}

// --- the handle ---

bool gls_stream_water_surface::create()
{
    return detail::create_shape<gls_stream_water_surface_impl>(m_impl);
}

bool gls_stream_water_surface::reserve_traverse(size_t n)
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    if (p == nullptr)
        return false;
    p->traverses.reserve(n);
    return true;
}

bool gls_stream_water_surface::push_back(const void *ident, const CTransverseMercator &projection,
                                         const point_2<double> &direction_point,
                                         const std::vector<point_2<float>> &profile)
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    return p != nullptr && p->add_traverse(ident, projection, direction_point, profile);
}

bool gls_stream_water_surface::finish(const intrusive_ptr<view3d> &view)
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    if (p == nullptr)
        return false;
    p->build();
    p->update_levels();
    p->set_view(view);
    return true;
}

bool gls_stream_water_surface::clear()
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    if (p == nullptr)
        return false;
    p->strips.clear();
    p->built = false;
    p->traverses.clear();
    p->changed();
    return true;
}

bool gls_stream_water_surface::set_handler(data_handler *handler)
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    if (p == nullptr)
        return false;
    p->handler = handler;
    return true;
}

namespace
{
using detail::same;

bool change_colour(gls_stream_water_surface_impl *p, color_4<float> gls_stream_water_surface_impl::*field,
                   const color_4<float> &c)
{
    if (p == nullptr)
        return false;
    if (same(p->*field, c))
        return true;
    p->*field = c;
    p->changed();
    return true;
}
} // namespace

bool gls_stream_water_surface::set_stream_bed_color(const color_4<float> &c)
{
    return change_colour(surface_of(m_impl), &gls_stream_water_surface_impl::bed_colour, c);
}

bool gls_stream_water_surface::set_water_color(const color_4<float> &c)
{
    return change_colour(surface_of(m_impl), &gls_stream_water_surface_impl::water_colour, c);
}

color_4<float> gls_stream_water_surface::get_stream_bed_color() const
{
    const gls_stream_water_surface_impl *p = surface_of(m_impl);
    return p != nullptr ? p->bed_colour : color_4<float>{0, 0, 0, 0};
}

color_4<float> gls_stream_water_surface::get_water_color() const
{
    const gls_stream_water_surface_impl *p = surface_of(m_impl);
    return p != nullptr ? p->water_colour : color_4<float>{0, 0, 0, 0};
}

bool gls_stream_water_surface::use_particular_color(bool use)
{
    gls_stream_water_surface_impl *p = surface_of(m_impl);
    if (p == nullptr)
        return false;
    p->particular_colour = use;
    return true;
}

bool gls_stream_water_surface::is_use_particular_color() const
{
    const gls_stream_water_surface_impl *p = surface_of(m_impl);
    return p != nullptr && p->particular_colour;
}
} // namespace ORVA
