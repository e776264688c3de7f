// Embankments and pipes along a line: built into a buffer of positions and normals every frame
// (uncached) or once per pane (cached), relative to the centre of their bounds on the sphere.
#include <orva/scene/gls_trapezoid.h>

#include "camera_math.h"
#include "objects/solid_tables.h"
#include "objects/solids_impl.h"
#include "shapes/draping.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace ORVA
{
using namespace detail;

namespace
{
using solid_buffer = primitive_buffer2<vertex_nf>::inner;

// A zero vector comes back as it is instead of being divided by zero, so a face squeezed to a line
// gets a zero normal and not NaN.
vector_3<double> unit_or_self(const vector_3<double> &v)
{
    const double l = length(v);
    return l != 0 ? vector_3<double>{v.x / l, v.y / l, v.z / l} : v;
}
// A float keeps 24 significant bits, which are steps of 0.5 near 6.4 million, so callers subtract
// the buffer origin in double before they pass a position.
void put(vertex_nf &out, const vector_3<double> &position, const vector_3<double> &normal)
{
    out.position[0] = float(position.x);
    out.position[1] = float(position.y);
    out.position[2] = float(position.z);
    out.normal[0] = float(normal.x);
    out.normal[1] = float(normal.y);
    out.normal[2] = float(normal.z);
}
// The earth-centred point at the altitude.
point_3<double> at_altitude(const latlon &p, double altitude)
{
    return sphere_point(p, altitude);
}

// One strip of four vertices: a0 with the first face normal, a1 and a2 with the mean, a3 with
// the second.
void append_quad(solid_buffer &b, const vector_3<double> (&a)[4])
{
    // The corners come in strip order, so the triangles are a0 a1 a2 and a2 a1 a3, and both cross
    // products follow that winding. For (0,0,0), (1,0,0), (0,1,0), (1,1,0) each gives (0,0,1).
    // Swapping a1 and a2 at a call would turn the face inward.
    const vector_3<double> first =
        unit_or_self(cross(diff({a[1].x, a[1].y, a[1].z}, {a[0].x, a[0].y, a[0].z}),
                           diff({a[2].x, a[2].y, a[2].z}, {a[0].x, a[0].y, a[0].z})));
    const vector_3<double> second =
        unit_or_self(cross(diff({a[1].x, a[1].y, a[1].z}, {a[2].x, a[2].y, a[2].z}),
                           diff({a[3].x, a[3].y, a[3].z}, {a[2].x, a[2].y, a[2].z})));
    const vector_3<double> mean = unit_or_self({first.x + second.x, first.y + second.y, first.z + second.z});
    const uint32_t n = b.vertex_count();
    vertex_nf *v = add_vertices_checked(b, 4);
    put(v[0], a[0], first);
    put(v[1], a[1], mean);
    put(v[2], a[2], mean);
    put(v[3], a[3], second);
    group_builder g = b.begin_group(mode_triangle_strip, 0);
    append_sequential_indices(g, n, 4);
}
} // namespace

double detail::half_width_angle(double width)
{
    // asin gives the whole width as an angle at the earth's centre, and half lies on each side:
    // 0.0002 radii give 0.0001 radian. A negative width gives 0. So does one above the radius,
    // where asin returns NaN and std::max keeps its first argument.
    return std::max(0.0, std::asin(width / kSolidEarthRadius) * 0.5);
}

void get_bounds(latlon_range &range, const std::vector<gls_latlon_alt> &points)
{
    if (points.empty())
    {
        range.invalidate();
        return;
    }
    range = latlon_range(points[0].latitude, points[0].longitude, points[0].latitude, points[0].longitude);
    for (const gls_latlon_alt &p : points)
        range |= latlon(p.latitude, p.longitude);
}

// --- the shared drawing ---

point_3<double> solid_shape_impl::buffer_origin() const
{
    // build() subtracts this point from the positions, which keeps the stored floats small near
    // the line. It needs valid bounds, so both callers test drawable() first.
    return sphere_point(bounds.center(), 0);
}

void solid_shape_impl::fill_material(material_state &m) const
{
    if (lit())
    {
        for (float *v : {m.ambient_front, m.ambient_back, m.diffuse_front, m.diffuse_back})
            std::copy(color, color + 4, v);
        m.mask |= kMaterialAmbientFront | kMaterialAmbientBack | kMaterialDiffuseFront | kMaterialDiffuseBack;
    }
    else
    {
        std::copy(color, color + 4, m.color);
        m.mask |= kMaterialColor;
    }
}

render_state *solid_shape_impl::state_for(draw_context &c) const
{
    view_resources &r = *c.resources;
    // The view's lit state, and its unlit opaque and unlit translucent ones.
    if (lit())
        return &r.state_6;
    return color[3] == 1.0f ? &r.state_9 : &r.state_8;
}

void solid_shape_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || !drawable())
        return;
    draw_context &dc = *c.context;
    const int32_t p = phase();
    // Phase 1 sits out pass 2 and phase 2 sits out pass 1, so a solid is drawn once when a frame
    // uses both passes, and also in the single pass 0.
    if ((p == 1 && dc.pass == 2) || (p == 2 && dc.pass == 1))
        return;
    try
    {
        material_state material(uncounted); // outlives the buffer, which holds it
        static_primitive_buffer_vnf buffer;
        buffer.origin = buffer_origin();
        build(buffer);
        fill_material(material);
        buffer.material = &material;
        buffer.state = state_for(dc);
        // Cleared before the draw and again after it, so the context keeps no record of a material
        // that lives on this stack frame.
        dc.applied_material = 0;
        dc.applied_state = 0;
        buffer.draw(dc);
        buffer.material = nullptr;
        buffer.state = nullptr;
        dc.applied_material = 0;
        dc.applied_state = 0;
    }
    catch (const std::bad_alloc &)
    {
    }
}

void solid_shape_impl::build_tile_overlay(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || c.entries == nullptr || !drawable())
        return;
    try
    {
        // Unlike in draw, buffer and material live on the heap, because the entry outlasts this
        // call: it holds the buffer, and the buffer holds the material.
        intrusive_ptr<solid_buffer> buffer;
        solid_buffer::create(buffer);
        buffer->origin = buffer_origin();
        build(*buffer);
        intrusive_ptr<material_state> material(new material_state);
        fill_material(*material);
        buffer->material = material;
        buffer->state = state_for(*c.context);
        // Added last, when the buffer is complete, so a failed allocation leaves no half-made
        // entry in the list.
        c.entries->push_back(overlay_entry{phase(), buffer});
    }
    catch (const std::bad_alloc &)
    {
    }
}

// --- embankments ---

bool gls_trapezoid_impl::drawable() const
{
    return points.size() >= 2 && (crest_half > 0 || base_half > 0);
}

int32_t gls_trapezoid_impl::phase() const
{
    // A lit embankment counts as opaque even with an alpha below 1, since state_for also ignores
    // alpha for lit solids.
    return lit_flag || color[3] == 1.0f ? 1 : 2;
}

// Each segment adds 12 vertices, 4 for the crest and 4 for each side, and the two end faces add 8
// more: 2 points make 20 vertices, 3 points make 32. No face closes the underside.
void gls_trapezoid_impl::build(solid_buffer &b) const
{
    const point_3<double> o = b.origin;
    const size_t n = points.size();
    const auto ll = [&](size_t i) { return latlon(points[i].latitude, points[i].longitude); };
    const auto rel = [&](const point_3<double> &p) { return vector_3<double>{p.x - o.x, p.y - o.y, p.z - o.z}; };
    for (size_t i = 1; i < n; ++i)
    {
        const gls_latlon_alt &a = points[i - 1];
        const gls_latlon_alt &e = points[i];
        // At the ends of the line the pointer below stays null, so the filler (0, 0) is not passed
        // on as a neighbour.
        const latlon previous = i >= 2 ? ll(i - 2) : latlon(0, 0);
        const latlon next_but_one = i + 1 < n ? ll(i + 1) : latlon(0, 0);
        const latlon *prev = i >= 2 ? &previous : nullptr;
        const latlon *next = i + 1 < n ? &next_but_one : nullptr;
        // Corners [side][start/end]: side 0 right (-1), 1 left (+1).
        latlon crest[2][2], base[2][2];
        for (int s = 0; s < 2; ++s)
        {
            const int side = s == 0 ? -1 : 1;
            offset_polyline_segment(prev, ll(i - 1), ll(i), next, crest_half, side, crest[s][0], crest[s][1]);
            offset_polyline_segment(prev, ll(i - 1), ll(i), next, base_half, side, base[s][0], base[s][1]);
        }
        // Keeps the crest from sinking below the base: altitude 2 over base altitude 5 gives 5.
        const double crest_alt[2] = {std::max(a.altitude, a.base_altitude), std::max(e.altitude, e.base_altitude)};
        const double base_alt[2] = {a.base_altitude, e.base_altitude};
        point_3<double> c[2][2], f[2][2];
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k)
            {
                c[s][k] = at_altitude(crest[s][k], crest_alt[k]);
                f[s][k] = at_altitude(base[s][k], base_alt[k]);
            }
        // The crest, lit from above: each corner's own vertical as its normal.
        const point_3<double> top[4] = {c[0][0], c[0][1], c[1][0], c[1][1]};
        const uint32_t first = b.vertex_count();
        vertex_nf *v = add_vertices_checked(b, 4);
        // The normal comes from the earth-centred point, whose direction from the centre is the
        // vertical; after rel() it would point away from the buffer origin instead.
        for (int k = 0; k < 4; ++k)
            put(v[k], rel(top[k]), unit_or_self({top[k].x, top[k].y, top[k].z}));
        group_builder g = b.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(g, first, 4);
        // The right side runs from base to crest and the left one from crest to base. The opposite
        // order makes both wind the same way seen from outside.
        append_quad(b, {rel(f[0][0]), rel(f[0][1]), rel(c[0][0]), rel(c[0][1])});
        append_quad(b, {rel(c[1][0]), rel(c[1][1]), rel(f[1][0]), rel(f[1][1])});
        if (i == 1)
            append_quad(b, {rel(f[1][0]), rel(f[0][0]), rel(c[1][0]), rel(c[0][0])});
        if (i == n - 1)
            append_quad(b, {rel(f[0][1]), rel(f[1][1]), rel(c[0][1]), rel(c[1][1])});
    }
}

namespace
{
// The cast is unchecked, so the pointer must be to a gls_trapezoid_impl. An empty handle stays
// null through it, which is what the callers test.
gls_trapezoid_impl *trapezoid_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_trapezoid_impl *>(p.get());
}
} // namespace

bool gls_trapezoid::create(bool cached)
{
    return create_shape<gls_trapezoid_impl>(m_impl, cached);
}
bool gls_trapezoid::set_line(const intrusive_ptr<view3d> &view, const std::vector<gls_latlon_alt> &points)
{
    gls_trapezoid_impl *s = trapezoid_of(m_impl);
    if (s == nullptr)
        return false;
    try
    {
        if (&points != &s->points)
            s->points = points;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    get_bounds(s->bounds, s->points);
    s->set_view(view);
    return true;
}
bool gls_trapezoid::set_width(double crest, double base)
{
    gls_trapezoid_impl *s = trapezoid_of(m_impl);
    if (s == nullptr)
        return false;
    const double c = half_width_angle(crest), b = half_width_angle(base);
    // Compares the clamped angles, not the widths: going from 0 to -3 is no change and still
    // returns true.
    if (c == s->crest_half && b == s->base_half)
        return true;
    s->crest_half = c;
    s->base_half = b;
    s->changed();
    return true;
}
bool gls_trapezoid::clear()
{
    gls_trapezoid_impl *s = trapezoid_of(m_impl);
    if (s == nullptr)
        return false;
    s->points.clear();
    // With no points left this invalidates the bounds. The widths stay for the next set_line.
    get_bounds(s->bounds, s->points);
    s->changed();
    return true;
}
// Gives an empty handle when this one is empty, when create fails or when anything throws, so a
// half-filled copy is not handed out.
gls_trapezoid gls_trapezoid::create_highlight(const color_4<unsigned char> &color, float extra, bool cached) const
{
    gls_trapezoid out;
    const gls_trapezoid_impl *s = trapezoid_of(m_impl);
    if (s == nullptr || !out.create(cached))
        return gls_trapezoid();
    try
    {
        gls_trapezoid_impl &h = *trapezoid_of(out.m_impl);
        // Half of extra goes on each side, so widths of 10 and 20 with an extra of 2 become about
        // 12 and 22. The crest altitude rises by 2 as well, while the base altitude stays.
        const double d = half_width_angle(extra);
        h.crest_half = s->crest_half + d;
        h.base_half = s->base_half + d;
        h.points = s->points;
        for (gls_latlon_alt &p : h.points)
            p.altitude += extra;
        h.lit_flag = false;
        const_cast<gls_trapezoid_impl *>(s)->copy_style_to(h, color);
    }
    catch (...)
    {
        return gls_trapezoid();
    }
    return out;
}

// --- pipes ---

void gls_cylinder_impl::build(solid_buffer &b) const
{
    const point_3<double> o = b.origin;
    const unit_tube_table &tube = unit_tube();
    const unit_sphere_table &sphere = unit_sphere();
    const size_t n = points.size();
    const double r = radius;
    for (size_t i = 1; i < n; ++i)
    {
        const point_3<double> p = sphere_point(points[i - 1], points[i - 1].altitude);
        const point_3<double> q = sphere_point(points[i], points[i].altitude);
        const vector_3<double> d = diff(q, p);
        const vector_3<double> z{0, 0, 1};
        // The length of d x z is |d| sin and d.z is |d| cos of the angle between them, so atan2
        // finds that angle without normalising d. For d = (3, 0, 4) the axis is (0, -3, 0) and the
        // angle atan2(3, 4), about 36.9 degrees. It is negated because the positive sense turns d
        // towards z.
        const vector_3<double> axis = cross(d, z);
        const double l = length(d);
        // Turns the tables' z axis along the segment.
        const matrix3 turn = matrix3::rotation(axis, -std::atan2(length(axis), d.z));
        const vector_3<double> mid{(p.x + q.x) / 2 - o.x, (p.y + q.y) / 2 - o.y, (p.z + q.z) / 2 - o.z};
        const auto tube_point = [&](const float *t) {
            // The tube is centred on mid, so a table z of +0.5 becomes the end at Q and -0.5 the
            // end at P.
            const vector_3<double> s = turn.apply(vector_3<double>{t[0] * r, t[1] * r, t[2] * l});
            return vector_3<double>{s.x + mid.x, s.y + mid.y, s.z + mid.z};
        };
        const auto turned = [&](double x, double y, double zz) {
            return unit_or_self(turn.apply(vector_3<double>{x, y, zz}));
        };

        uint32_t first = b.vertex_count();
        vertex_nf *v = add_vertices_checked(b, 32);
        for (int k = 0; k < 32; ++k)
            put(v[k], tube_point(tube.positions[k]), turned(tube.normals[k][0], tube.normals[k][1], 0));
        group_builder g = b.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(g, first, 32);
        // The first two vertices again close the wall: 34 indices over 32 vertices.
        append_sequential_indices(g, first, 2);

        // A disc closing an end: the centre and the end's ring, facing out along the axis.
        const auto disc = [&](float end, int ring_first, int step) {
            const vector_3<double> normal = turned(0, 0, end > 0 ? 1 : -1);
            const float centre[3] = {0, 0, end};
            const uint32_t c = b.vertex_count();
            // The ring is stored a second time because its vertices need the axial normal here,
            // while those of the wall point outward from the axis.
            vertex_nf *w = add_vertices_checked(b, 17);
            put(w[0], tube_point(centre), normal);
            for (int k = 0; k < 16; ++k)
                put(w[1 + k], tube_point(tube.positions[ring_first + step * k]), normal);
            group_builder fan = b.begin_group(mode_triangle_fan, 0);
            append_sequential_indices(fan, c, 17);
            append_sequential_indices(fan, c + 1, 1);
        };
        // Odd entries from 31 down to 1 are the ring at P. Going down reverses the winding, so
        // this disc faces back, away from the tube; the one at the far end takes 0, 2, up to 30.
        if (i == 1)
            disc(-0.5f, 31, -2);
        if (i + 1 < n)
        {
            // The joint: a sphere at Q with its poles along the segment.
            const vector_3<double> at{q.x - o.x, q.y - o.y, q.z - o.z};
            const auto sphere_vertex = [&](vertex_nf &out, double x, double y, double zz) {
                // u has unit length, so it serves as the normal and, times r, as the offset from
                // the centre. The ring at latitude 0 therefore meets the end ring of the tube.
                const vector_3<double> u = turn.apply(vector_3<double>{x, y, zz});
                put(out, {at.x + u.x * r, at.y + u.y * r, at.z + u.z * r}, unit_or_self(u));
            };
            first = b.vertex_count();
            vertex_nf *s = add_vertices_checked(b, 210);
            sphere_vertex(s[0], 0, 0, -1);
            sphere_vertex(s[1], 0, 0, 1);
            for (int k = 0; k < 208; ++k)
                sphere_vertex(s[2 + k], sphere.points[k][0], sphere.points[k][1], sphere.points[k][2]);
            append_sphere_groups(b, first);
        }
        if (i + 1 == n)
            disc(0.5f, 0, 2);
    }
}

namespace
{
gls_cylinder_impl *cylinder_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_cylinder_impl *>(p.get());
}
} // namespace

bool gls_cylinder::create()
{
    return create_shape<gls_cylinder_impl>(m_impl);
}
bool gls_cylinder::set_line(const intrusive_ptr<view3d> &view, const latlonalt_line_t &points)
{
    gls_cylinder_impl *s = cylinder_of(m_impl);
    if (s == nullptr)
        return false;
    try
    {
        if (&points != &s->points)
            s->points = points;
        s->bounds = s->points.get_bounds();
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s->set_view(view);
    return true;
}
bool gls_cylinder::set_radius(double radius)
{
    gls_cylinder_impl *s = cylinder_of(m_impl);
    // Negative and NaN radii both become 0, since std::max returns its first argument unless the
    // second is greater. An empty handle returns false before anything is touched.
    return s != nullptr && s->change(s->radius, std::max(0.0, radius));
}
bool gls_cylinder::clear()
{
    gls_cylinder_impl *s = cylinder_of(m_impl);
    if (s == nullptr)
        return false;
    s->points.clear();
    // Recomputed from the empty line, so the bounds stop describing the old one.
    s->bounds = s->points.get_bounds();
    s->changed();
    return true;
}
} // namespace ORVA
