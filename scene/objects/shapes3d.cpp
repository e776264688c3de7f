// The free 3-D shapes: segment sets, point clouds, lit indexed surfaces, depth-sorted triangle
// soups, prisms and spheres, each drawn once per pane from one retained buffer.
#include <orva/scene/gls_shapes3d.h>

#include "objects/buffer_aids.h"
#include "objects/ordering.h"
#include "objects/shapes3d_impl.h"
#include "objects/solid_tables.h"
#include "shapes/compound_impl.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include "camera_math.h"
#include "gl_api.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace ORVA
{
using namespace detail;

namespace
{
// Generic comparison behind store_and_redraw. A field type that cannot be compared with == needs
// an overload of its own, as color_4 has next to this one.
template <class T> bool same(const T &a, const T &b)
{
    return a == b;
}
template <class T> bool same(const color_4<T> &a, const color_4<T> &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
// The change protocol of the setters that only redraw: an equal value is kept quietly.
template <class T, class V> bool store_and_redraw(glshape_impl &s, T &field, const V &value)
{
    // The value is converted to the field's type before the comparison, so what is compared is
    // exactly what would be stored. The result is true in both cases: setters report that the call
    // was accepted, not that something changed.
    if (same(field, T(value)))
        return true;
    field = value;
    redraw(s);
    return true;
}

// Moves the bits to one side and takes them off the other, so a capability is never asked to be
// enabled and disabled at once. Bits outside caps keep their setting, which matters because the
// records passed in are shared presets of the view.
void set_caps(render_state &s, uint32_t caps, bool on) noexcept
{
    if (on)
    {
        s.enable_bits |= caps;
        s.disable_bits &= ~caps;
    }
    else
    {
        s.disable_bits |= caps;
        s.enable_bits &= ~caps;
    }
}
void set_depth_writes(render_state &s, bool on) noexcept
{
    // The mask bit marks the record's depth_mask value as one to apply; the value is set along
    // with it so that the two agree.
    s.mask |= kStateDepthMask;
    s.depth_mask = on ? 1 : 0;
}
// Gives front and back faces the same highlight. The strength s also goes into the fourth
// component, and the four mask bits mark exactly the values written here.
void set_specular(material_state &m, float s, float shininess) noexcept
{
    set4(m.specular_front, s, s, s, s);
    set4(m.specular_back, s, s, s, s);
    m.shininess_front = shininess;
    m.shininess_back = shininess;
    m.mask |= kMaterialSpecularFront | kMaterialSpecularBack | kMaterialShininessFront | kMaterialShininessBack;
}
// Puts light 0 back to the context's own position. The light is global GL state, so a shape that
// moved it would otherwise change the lighting of whatever is drawn next.
void restore_light(const draw_context &c)
{
    gl().glLightfv(GL_LIGHT0, GL_POSITION, c.light_position);
}

// The view's preset states of the lit solids: colour material, lighting, both faces filled; the
// surface without depth writes, the prism with them, the dynamic surface without culling.
render_state &surface_state_of(view_resources &r) noexcept
{
    return r.state_37;
}
render_state &prism_state_of(view_resources &r) noexcept
{
    return r.state_38;
}
render_state &dynamic_surface_state_of(view_resources &r) noexcept
{
    return r.state_39;
}

vector_3<double> unit_of(const point_3<double> &p)
{
    // A point at the origin has no direction; it gives the zero vector instead of a division by
    // zero.
    const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return l != 0 ? vector_3<double>{p.x / l, p.y / l, p.z / l} : vector_3<double>{0, 0, 0};
}
void put_position(float *out, const point_3<double> &p, const point_3<double> &origin)
{
    out[0] = float(p.x - origin.x);
    out[1] = float(p.y - origin.y);
    out[2] = float(p.z - origin.z);
}
void put_color(uint8_t *out, const color_4<unsigned char> &c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

} // namespace

// --- the shared base ---

void buffered_shape3d_impl::clear_geometry()
{
    // Empties the groups, the stores and the bounds together, so no old index can refer to a
    // vertex that is gone. changed() comes last, when the shape is already consistent in its empty
    // form.
    geometry.clear();
    geometry.vertex_store.clear();
    geometry.index_store.clear();
    bounds = latlon_range{0, 0, 0, 0};
    changed();
}

// Lets go of the GL objects only. The vertex and index stores are not touched, so the geometry
// itself survives the call.
void buffered_shape3d_impl::release_buffers()
{
    geometry.vertex_object = nullptr;
    geometry.index_object = nullptr;
}

namespace
{
// Only records the offset. Vertices already stored had the earlier offset subtracted, while
// finish() takes the current one as the buffer's origin, so the offset has to be set before the
// first add() and stay the same until finish().
bool set_shape_offset(const intrusive_ptr<glshape_impl> &p, const point_3<double> &offset)
{
    buffered_shape3d_impl *s = impl_of<buffered_shape3d_impl>(p);
    if (s == nullptr)
        return false;
    s->offset = offset;
    return true;
}
bool clear_shape(const intrusive_ptr<glshape_impl> &p)
{
    buffered_shape3d_impl *s = impl_of<buffered_shape3d_impl>(p);
    if (s == nullptr)
        return false;
    s->clear_geometry();
    return true;
}
bool reserve_stores(base_primitive_buffer_impl &b, uint64_t vertex_bytes, uint64_t index_bytes)
{
    // The sizes arrive as 64-bit products so that the multiplication cannot wrap before this test.
    // At 32 bytes per segment, 134217728 segments need exactly 2^32 bytes and are refused.
    if (vertex_bytes > 0xFFFFFFFFu || index_bytes > 0xFFFFFFFFu)
        return false;
    try
    {
        b.vertex_store.reserve(size_t(vertex_bytes));
        b.index_store.reserve(size_t(index_bytes));
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}
// One group of the mode over every vertex stored so far.
void group_all(base_primitive_buffer_impl &b, uint32_t mode)
{
    // The group covers everything from vertex 0, not just what was added since the last call. A
    // second finish() without a clear() in between therefore appends another group over the same
    // vertices.
    group_builder g = b.begin_group(mode, 0);
    append_sequential_indices(g, 0, b.vertex_count());
}
} // namespace

// --- segments ---

void gls_linesegs3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || empty())
        return;
    draw_context &dc = *c.context;
    // Transparency holds 1 for opaque and 2 for transparent. The choice decides both the pass the
    // shape is drawn in and whether it writes depth.
    const bool opaque = transparency == 1;
    if (skipped_in_pass(opaque, dc.pass))
        return;
    // The flag is derived again from vbo at each draw, so enable_vbo only has to store its value
    // and ask for a redraw.
    buffer.flags = vbo ? uint8_t(buffer.flags | base_primitive_buffer_impl::kUseBufferObjects)
                       : uint8_t(buffer.flags & ~base_primitive_buffer_impl::kUseBufferObjects);
    material_state *material = nullptr;
    render_state *state = nullptr;
    // The stored widths below 1 draw 1 pixel wide: the line state clamps them.
    make_line_state(*dc.resources, line, material, state, line_smooth, line_smooth);
    // Must follow make_line_state, which supplies the state record; before that call the pointer
    // is null. A transparent line leaves depth alone so that it does not hide what is drawn behind
    // it later.
    set_depth_writes(*state, opaque);
    buffer.material = material;
    buffer.state = state;
    // The records belong to the view and are rewritten in place, so this comes after the last
    // change to them and before the draw that uses them.
    forget_applied(dc);
    // Running out of memory costs this shape its drawing for the frame. The exception is held here
    // so that the pointers below are still cleared and the rest of the pane goes on.
    try
    {
        buffer.draw(dc);
    }
    catch (const std::bad_alloc &)
    {
    }
    // The buffer borrows material and state for the length of one draw; the next draw chooses them
    // afresh.
    buffer.material = nullptr;
    buffer.state = nullptr;
}

bool gls_linesegs3d::create()
{
    return create_shape<gls_linesegs3d_impl>(m_impl);
}
bool gls_linesegs3d::set_offset(const point_3<double> &offset)
{
    return set_shape_offset(m_impl, offset);
}
bool gls_linesegs3d::reserve(unsigned segments)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    // Each segment takes two vertices of 16 bytes and two 4-byte indices, and the group adds four
    // header words. For 100 segments that is 3200 bytes of vertices and (200 + 4) * 4 = 816 bytes
    // of indices.
    return s != nullptr && reserve_stores(s->buffer, 32ull * segments, (2ull * segments + 4) * 4);
}
bool gls_linesegs3d::add(const point_3<double> &a, const color_4<unsigned char> &color_a, const point_3<double> &b,
                         const color_4<unsigned char> &color_b)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    vertex_c4ubf *v = add_vertices_checked(s->buffer, 2);
    put_position(v[0].position, a, s->offset);
    put_color(v[0].color, color_a);
    put_position(v[1].position, b, s->offset);
    put_color(v[1].color, color_b);
    return true;
}
// Closes a series of add() calls: nothing stored so far has a group until this point. The origin
// set here must equal the offset that add() subtracted, since the two together give the true
// position.
bool gls_linesegs3d::finish(const intrusive_ptr<view3d> &view)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    try
    {
        s->buffer.origin = s->offset;
        group_all(s->buffer, mode_lines);
        s->set_view(view);
    }
    catch (...)
    {
        return false;
    }
    return true;
}
// Replaces the content in one go. Unlike add(), it copies the positions as they are, so the
// caller's segments must already be relative to the offset given here. The old geometry is dropped
// before the memory is reserved, so a failure leaves the shape empty rather than unchanged.
bool gls_linesegs3d::set_data(const intrusive_ptr<view3d> &view, const point_3<double> &offset,
                              const std::vector<gls_linesegs3d_lineseg> &segments)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    s->offset = offset;
    s->buffer.clear();
    // The size is clamped, not cut to 32 bits. A count beyond the range then still asks for too
    // much and is refused, where a cut value such as 2^32 + 1 would pass as a single segment.
    if (!reserve(unsigned(std::min<size_t>(segments.size(), 0xFFFFFFFFu))))
        return false;
    try
    {
        // The bulk copy relies on a segment being two packed vertices, position then colour. The
        // assertion catches a change of size only; a reordering of the members has to be checked
        // by hand.
        static_assert(sizeof(gls_linesegs3d_lineseg) == 2 * sizeof(vertex_c4ubf));
        if (!segments.empty())
        {
            // Keeps the vertex count within 32 bits: 2 * 0x7FFFFFFF is 0xFFFFFFFE.
            if (segments.size() > 0x7FFFFFFFu)
                no_memory();
            vertex_c4ubf *v = add_vertices_checked(s->buffer, uint32_t(2 * segments.size()));
            std::memcpy(static_cast<void *>(v), segments.data(), segments.size() * sizeof(gls_linesegs3d_lineseg));
        }
    }
    catch (const std::bad_alloc &)
    {
        s->buffer.clear();
        return false;
    }
    return finish(view);
}
bool gls_linesegs3d::clear()
{
    return clear_shape(m_impl);
}
bool gls_linesegs3d::set_transparent(bool transparent)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->transparency, transparent ? 2 : 1);
}
bool gls_linesegs3d::set_linestyle(const shape_line_style &style)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    // Normalising comes before the comparison, so two inputs that normalise to the same style
    // count as equal and cause no change notice.
    const shape_line_style next = normalised_line(style);
    shape_line_style &l = s->line;
    if (l.style == next.style && l.width == next.width && same(l.colour, next.colour))
        return true;
    l = next;
    s->changed();
    return true;
}
bool gls_linesegs3d::enable_vbo(bool on)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->vbo, on);
}
bool gls_linesegs3d::enable_line_smooth(bool on)
{
    gls_linesegs3d_impl *s = impl_of<gls_linesegs3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->line_smooth, on);
}

// --- points ---

void gls_particle3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || empty())
        return;
    draw_context &dc = *c.context;
    if (skipped_in_pass(transparency == 1, dc.pass))
        return;
    view_resources &r = *dc.resources;
    // This preset is shared by the point clouds of the view, so the size is written right before
    // each draw and must not be expected to last beyond it.
    render_state &state = r.state_40;
    state.mask |= kStatePointSize;
    state.point_size = size;
    buffer.state = &state;
    buffer.material = &r.material_47;
    forget_applied(dc);
    try
    {
        buffer.draw(dc);
    }
    catch (const std::bad_alloc &)
    {
    }
    buffer.state = nullptr;
    buffer.material = nullptr;
}

bool gls_particle3d::create()
{
    return create_shape<gls_particle3d_impl>(m_impl);
}
bool gls_particle3d::set_offset(const point_3<double> &offset)
{
    return set_shape_offset(m_impl, offset);
}
bool gls_particle3d::reserve(unsigned points)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    // One 16-byte vertex and one index per point, plus the four header words of the group: 100
    // points take 1600 and 416 bytes.
    return s != nullptr && reserve_stores(s->buffer, 16ull * points, (uint64_t(points) + 4) * 4);
}
namespace
{
// Common body of the three add() forms; color_of maps a point's place in the input to its colour,
// so a single colour and a list of colours take the same path. An empty input succeeds without
// touching the buffer.
template <class ColorOf>
bool add_points(gls_particle3d_impl &s, const point_3<double> *points, size_t count, ColorOf &&color_of)
{
    if (count == 0)
        return true;
    if (count > 0xFFFFFFFFu)
        no_memory();
    vertex_c4ubf *v = add_vertices_checked(s.buffer, uint32_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        put_position(v[i].position, points[i], s.offset);
        put_color(v[i].color, color_of(i));
    }
    return true;
}
} // namespace
bool gls_particle3d::add(const std::vector<point_3<double>> &points, const std::vector<color_4<unsigned char>> &colors)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    // Lists of different length are refused before anything is stored, which also keeps colors[i]
    // within range for each point.
    if (s == nullptr || points.size() != colors.size())
        return false;
    return add_points(*s, points.data(), points.size(), [&](size_t i) { return colors[i]; });
}
bool gls_particle3d::add(const std::vector<point_3<double>> &points, const color_4<unsigned char> &color)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    return s != nullptr && add_points(*s, points.data(), points.size(), [&](size_t) { return color; });
}
bool gls_particle3d::add(const point_3<double> &point, const color_4<unsigned char> &color)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    return s != nullptr && add_points(*s, &point, 1, [&](size_t) { return color; });
}
// Makes the stored points drawable. As with the segments, the offset must still be the one the
// points were stored with, and the call belongs after the last add().
bool gls_particle3d::finish(const intrusive_ptr<view3d> &view)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    try
    {
        group_all(s->buffer, mode_points);
        s->buffer.origin = s->offset;
        s->set_view(view);
    }
    catch (...)
    {
        return false;
    }
    return true;
}
bool gls_particle3d::set_size(float size)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->size, size);
}
bool gls_particle3d::set_transparent(bool transparent)
{
    gls_particle3d_impl *s = impl_of<gls_particle3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->transparency, transparent ? 2 : 1);
}
bool gls_particle3d::clear()
{
    return clear_shape(m_impl);
}

// --- indexed surfaces ---

namespace
{
// The light of a lit surface: the eye direction mirrored about the local vertical at the look-at
// point, at the eye's distance, so the side facing the viewer is lit as from above and behind.
void place_surface_light(const draw_context &c)
{
    if (c.camera == nullptr)
        return;
    const point_3<double> &eye = c.camera->eye;
    const point_3<double> &centre = c.camera->target;
    // With a as the unit direction from target to eye and b as the local vertical, 2(a.b)b - a
    // mirrors a about b. For b = (0, 0, 1) and a = (0.6, 0, 0.8) the dot product is 0.8 and the
    // result is (-0.6, 0, 0.8); multiplying by w restores the eye's distance. The fourth component
    // 1 makes it a positional light.
    const point_3<double> d{eye.x - centre.x, eye.y - centre.y, eye.z - centre.z};
    const double w = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const vector_3<double> a = unit_of(d);
    const vector_3<double> b = unit_of(centre);
    const double ab = a.x * b.x + a.y * b.y + a.z * b.z;
    const float p[4] = {float(w * (2 * ab * b.x - a.x)), float(w * (2 * ab * b.y - a.y)),
                        float(w * (2 * ab * b.z - a.z)), 1.0f};
    gl().glLightfv(GL_LIGHT0, GL_POSITION, p);
}

// Called for each group while the buffer is drawn; false leaves the group out. The tag is 2 for
// triangles2 and 1 for triangles1, so 1 << tag gives 4 or 2, the same bits set_surface_phase_mask
// stores. Only triangles1 writes depth, which is why the shared state has to be adjusted between
// groups.
bool surface_group(group_hook_record &record)
{
    // draw() passes the shape's address through the integer callback value, so it has to set that
    // value together with this hook.
    auto *s = reinterpret_cast<gls_surface3d_impl *>(record.callback_value);
    const uint64_t set = record.tag;
    if ((s->surface_mask & (1 << set)) == 0)
        return false;
    set_depth_writes(surface_state_of(*record.context->resources), set == 1);
    forget_applied(*record.context);
    return true;
}
// Ties the grid lines of each triangle set to a pass: triangles1 is left out of pass 2 and
// triangles2 out of pass 1. The hook needs no access to the shape, as draw() has already tested
// grid_mask.
bool surface_grid_group(group_hook_record &record)
{
    const int32_t pass = record.context->pass;
    return !((record.tag == 1 && pass == 2) || (record.tag == 2 && pass == 1));
}
} // namespace

// Builds one vertex array shared by both triangle sets and one group per set. The old content goes
// first, so a false result leaves an empty buffer.
bool gls_surface3d_impl::build(const gls_surface3d_data &data)
{
    buffer.clear();
    buffer.flags |= base_primitive_buffer_impl::kUseBufferObjects;
    const size_t n = data.vertices.size();
    // Indices are checked in full before any work, because the loops below use them unchecked to
    // read vertices and to write the sums.
    for (const auto *set : {&data.triangles2, &data.triangles1})
        for (const gls_surface3d_data::triangle &t : *set)
            for (uint32_t i : t.index)
                if (i >= n)
                    return false;
    try
    {
        // Positions are stored relative to the point on the sphere at the centre of the data's
        // range, which keeps the float values small.
        const point_3<double> origin = sphere_point(data.range.center(), 0);
        buffer.origin = origin;
        std::vector<float> sums(3 * n, 0.0f);
        std::vector<uint32_t> counts(n, 0);
        for (const auto *set : {&data.triangles2, &data.triangles1})
            for (const gls_surface3d_data::triangle &t : *set)
            {
                const point_3<double> &p0 = data.vertices[t.index[0]].position;
                const point_3<double> &p1 = data.vertices[t.index[1]].position;
                const point_3<double> &p2 = data.vertices[t.index[2]].position;
                const double u[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                const double v[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
                double m[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                // Each triangle contributes a unit normal, so large and small triangles count
                // alike. A triangle without area gives a zero vector and skips the division,
                // though it still raises the counts of its corners.
                const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                if (l != 0)
                    for (double &x : m)
                        x /= l;
                for (uint32_t i : t.index)
                {
                    for (int k = 0; k < 3; ++k)
                        sums[3 * i + k] += float(m[k]);
                    ++counts[i];
                }
            }
        if (n > 0xFFFFFFFFu)
            no_memory();
        vertex_nc4ubf *out = n != 0 ? add_vertices_checked(buffer, uint32_t(n)) : nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            put_position(out[i].position, data.vertices[i].position, origin);
            // The normal is the mean of the adjoining faces and is not scaled back to length 1:
            // faces (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0). A vertex used by no triangle keeps
            // a zero normal, and testing for more than one avoids dividing by zero there.
            for (int k = 0; k < 3; ++k)
                out[i].normal[k] = counts[i] > 1 ? sums[3 * i + k] / float(counts[i]) : sums[3 * i + k];
            put_color(out[i].color, data.vertices[i].color);
        }
        // The number beside each set becomes its group's tag, which both hooks read. triangles2 is
        // stored first and so comes first in the buffer; changing a number here means changing the
        // hooks and the mask bits too.
        const std::pair<const std::vector<gls_surface3d_data::triangle> *, uint64_t> sets[2] = {
            {&data.triangles2, 2}, {&data.triangles1, 1}};
        for (const auto &[set, value] : sets)
        {
            // Keeps the index count within 32 bits: 3 * 0x3FFFFFFF is 0xBFFFFFFD.
            if (set->size() > 0x3FFFFFFFu)
                no_memory();
            group_builder g = buffer.begin_group(mode_triangles, value);
            for (const gls_surface3d_data::triangle &t : *set)
                append_indices(g, t.index, 3);
        }
    }
    catch (...)
    {
        buffer.clear();
        return false;
    }
    return true;
}

void gls_surface3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || empty())
        return;
    draw_context &dc = *c.context;
    view_resources &r = *dc.resources;
    material_state material(uncounted);
    render_state &state = surface_state_of(r);
    if (lighting)
    {
        place_surface_light(dc);
        set_specular(material, 0.5f, 100);
    }
    // Written for both values of lighting, since the state is shared and may still carry the
    // choice of another surface.
    set_caps(state, kCapLighting, lighting);
    try
    {
        if ((surface_mask & 4) != 0 && dc.pass != 1)
        {
            buffer.material = &material;
            buffer.state = &state;
            buffer.hook = &surface_group;
            buffer.callback_value = reinterpret_cast<uint64_t>(this);
            forget_applied(dc);
            buffer.draw(dc);
        }
        // The mask is tested by pass number: pass 1 looks at bit 2 and pass 2 at bit 4. The grid
        // redraws the same triangles with a line state and one plain colour, using only the
        // positions of the vertices.
        if ((grid_mask & (1 << dc.pass)) != 0)
        {
            material.mask |= kMaterialColor;
            set4(material.color, grid_color.r, grid_color.g, grid_color.b, grid_color.a);
            buffer.material = &material;
            buffer.state = &r.state_34;
            buffer.hook = &surface_grid_group;
            forget_applied(dc);
            draw_normal_buffer_positions(buffer, dc);
        }
    }
    catch (const std::bad_alloc &)
    {
    }
    // The material is a local and the hook belongs to this draw, so the buffer must hold neither
    // after the return. forget_applied follows for the same reason: the context must not go on
    // relying on a record that is about to vanish.
    buffer.hook = nullptr;
    buffer.material = nullptr;
    buffer.state = nullptr;
    forget_applied(dc);
    if (lighting)
        restore_light(dc);
}

bool gls_surface3d::create()
{
    return create_shape<gls_surface3d_impl>(m_impl);
}
bool gls_surface3d::set_data(const intrusive_ptr<view3d> &view, const gls_surface3d_data &data)
{
    gls_surface3d_impl *s = impl_of<gls_surface3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    if (!s->build(data))
        return false;
    // Bounds are taken over only after a successful build, and before set_view, so the view meets
    // the shape with its new extent.
    s->bounds = data.range;
    s->set_view(view);
    return true;
}
bool gls_surface3d::clear()
{
    return clear_shape(m_impl);
}
bool gls_surface3d::enable_lighting(bool on)
{
    gls_surface3d_impl *s = impl_of<gls_surface3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->lighting, on);
}
bool gls_surface3d::set_grid_line_color(const color_4<float> &color)
{
    gls_surface3d_impl *s = impl_of<gls_surface3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->grid_color, color);
}
bool gls_surface3d::set_surface_phase_mask(bool a, bool b)
{
    gls_surface3d_impl *s = impl_of<gls_surface3d_impl>(m_impl);
    // The argument a becomes bit 4 and belongs to triangles2; b becomes bit 2 and belongs to
    // triangles1. The bit is 1 shifted by the group's tag.
    return s != nullptr && store_and_redraw(*s, s->surface_mask, (a ? 4 : 0) + (b ? 2 : 0));
}
bool gls_surface3d::set_grid_line_phase_mask(bool a, bool b)
{
    gls_surface3d_impl *s = impl_of<gls_surface3d_impl>(m_impl);
    // Same bits as the surface mask, but here they also name the pass: a turns on the lines of
    // triangles2 in pass 2, b those of triangles1 in pass 1.
    return s != nullptr && store_and_redraw(*s, s->grid_mask, (a ? 4 : 0) + (b ? 2 : 0));
}

// --- depth-sorted surfaces ---

void gls_dynsurface3d_impl::reset()
{
    buffer.clear();
    part_bounds.clear();
}

void gls_dynsurface3d_impl::release_buffers()
{
    buffer.vertex_object = nullptr;
    buffer.index_object = nullptr;
}

// Stores the triangles unshared, three vertices each, under a single group with indices 0, 1, 2
// and so on. That fixed layout lets sort_if_due reorder triangles by rewriting indices alone. The
// positions are copied as given and must already be relative to offset.
bool gls_dynsurface3d_impl::build(const point_3<double> &offset, const gls_dynsurface3d_data &data)
{
    reset();
    buffer.flags |= base_primitive_buffer_impl::kUseBufferObjects;
    buffer.origin = offset;
    try
    {
        const size_t n = data.triangles.size();
        if (n != 0)
        {
            // Keeps the 12 bytes of indices per triangle within 32 bits: 0x15555555 * 12 is
            // 0xFFFFFFFC.
            if (n > 0x15555555u)
                no_memory();
            buffer.vertex_store.reserve(n * 3 * 28);
            buffer.index_store.reserve((3 * n + 4) * 4);
            static_assert(sizeof(gls_dynsurface3d_data::triangle) == 3 * sizeof(vertex_nc4ubf));
            vertex_nc4ubf *v = add_vertices_checked(buffer, uint32_t(3 * n));
            std::memcpy(static_cast<void *>(v), data.triangles.data(), n * sizeof(gls_dynsurface3d_data::triangle));
            group_builder g = buffer.begin_group(mode_triangles, 0);
            append_sequential_indices(g, 0, uint32_t(3 * n));
            // Resetting the remembered eye makes sort mode 1 see a moved eye at the next draw and
            // sort the new triangles, as a real eye does not sit at the earth's centre.
            sort_eye = point_3<double>{0, 0, 0};
            // Turns the part starts into strictly rising limits from 0 to n; starts that repeat,
            // go back or reach past the end are dropped. For n = 12 and starts 0, 4, 4, 9 the
            // limits are 0, 4, 9, 12, which makes three parts.
            part_bounds.push_back(0);
            for (uint64_t start : data.part_starts)
                if (start > part_bounds.back() && start < n)
                    part_bounds.push_back(start);
            part_bounds.push_back(n);
        }
    }
    catch (...)
    {
        reset();
        return false;
    }
    return true;
}

// Mode 1 sorts when the eye has moved or a sort is pending, mode 2 only when one is pending, and
// other modes not at all. Triangles are ordered inside their own part, so the parts keep the order
// in which they were given.
void gls_dynsurface3d_impl::sort_if_due(const point_3<double> &eye)
{
    if (sort_mode == 1)
    {
        if (!sort_due && eye.x == sort_eye.x && eye.y == sort_eye.y && eye.z == sort_eye.z)
            return;
    }
    else if (sort_mode != 2 || !sort_due)
        return;
    sort_due = false;
    sort_eye = eye;
    ++sorts;
    // Sixteen bytes are the four header words of the one group. Without them there are no indices
    // to reorder, and the pointer below would start past the data.
    if (part_bounds.size() < 2 || buffer.index_store.size() < 16)
        return;
    const vertex_nc4ubf *v = buffer.vertices();
    // The eye is brought into the vertices' own frame, so the distances are taken between small
    // numbers and float is precise enough.
    const float e[3] = {float(eye.x - buffer.origin.x), float(eye.y - buffer.origin.y), float(eye.z - buffer.origin.z)};
    uint32_t *indices = reinterpret_cast<uint32_t *>(buffer.index_store.data()) + 4;
    std::vector<face_depth> faces;
    for (size_t k = 1; k < part_bounds.size(); ++k)
    {
        faces.clear();
        for (uint64_t t = part_bounds[k - 1]; t < part_bounds[k]; ++t)
        {
            const vertex_nc4ubf *c = v + 3 * t;
            // The squared distance from the eye to the centroid serves as the key. The square root
            // is left out because it would not change the order.
            float d2 = 0;
            for (int i = 0; i < 3; ++i)
            {
                const float centroid = (c[0].position[i] + c[1].position[i] + c[2].position[i]) * 0.33333334f;
                const float d = centroid - e[i];
                d2 += d * d;
            }
            faces.push_back({int32_t(t), d2});
        }
        sort_face_depths(faces);
        // Each part writes back into the index range it came from, three indices per triangle.
        // Face 5 writes 15, 16 and 17, whatever place it lands in.
        uint32_t *out = indices + 3 * part_bounds[k - 1];
        for (const face_depth &f : faces)
        {
            *out++ = uint32_t(3 * f.face);
            *out++ = uint32_t(3 * f.face + 1);
            *out++ = uint32_t(3 * f.face + 2);
        }
    }
    // The GL object still holds the previous order, so it is dropped once the store has been
    // rewritten.
    buffer.index_object = nullptr;
}

void gls_dynsurface3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr)
        return;
    if (buffer.vertex_store.size() == 0 && buffer.index_store.size() == 0)
        return;
    draw_context &dc = *c.context;
    if (dc.pass == 1)
        return;
    // Sorting has to come before the draw, since it rewrites the indices and drops their GL
    // object. Without a camera the last order stays in use.
    if (dc.camera != nullptr)
        sort_if_due(dc.camera->eye);
    view_resources &r = *dc.resources;
    render_state &state = dynamic_surface_state_of(r);
    set_depth_writes(state, depth_writes);
    set_caps(state, kCapLighting, true);
    // Both materials are declared outside the try block, so they are still alive when the buffer's
    // pointers to them are cleared at the end, even after an exception.
    material_state material(uncounted);
    set_specular(material, 0.1f, 0);
    material_state grid(uncounted);
    buffer.material = &material;
    buffer.state = &state;
    forget_applied(dc);
    try
    {
        buffer.draw(dc);
        // An alpha of 0 switches the grid off altogether. Otherwise the byte colour is scaled to
        // the range 0 to 1 that the material expects, so 255 becomes 1.
        if (grid_color.a != 0)
        {
            grid.mask |= kMaterialColor;
            set4(grid.color, grid_color.r / 255.0f, grid_color.g / 255.0f, grid_color.b / 255.0f,
                 grid_color.a / 255.0f);
            buffer.material = &grid;
            buffer.state = &r.state_34;
            forget_applied(dc);
            draw_normal_buffer_positions(buffer, dc);
        }
    }
    catch (const std::bad_alloc &)
    {
    }
    buffer.material = nullptr;
    buffer.state = nullptr;
    forget_applied(dc);
    restore_light(dc);
}

bool gls_dynsurface3d::create()
{
    return create_shape<gls_dynsurface3d_impl>(m_impl);
}
bool gls_dynsurface3d::set_data(const intrusive_ptr<view3d> &view, const point_3<double> &offset,
                                const gls_dynsurface3d_data &data)
{
    gls_dynsurface3d_impl *s = impl_of<gls_dynsurface3d_impl>(m_impl);
    if (s == nullptr || !s->build(offset, data))
        return false;
    s->set_view(view);
    return true;
}
bool gls_dynsurface3d::clear()
{
    gls_dynsurface3d_impl *s = impl_of<gls_dynsurface3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    s->reset();
    s->changed();
    return true;
}
bool gls_dynsurface3d::set_grid_line_color(const color_4<unsigned char> &color)
{
    gls_dynsurface3d_impl *s = impl_of<gls_dynsurface3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->grid_color, color);
}
bool gls_dynsurface3d::set_sort_mode(gls_dynsurface3d_sort_mode mode)
{
    gls_dynsurface3d_impl *s = impl_of<gls_dynsurface3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    // Asking for mode 2 again is not a repeat without effect: it arms one more sort for the next
    // draw. Other modes return early when already set.
    if (mode == s->sort_mode && mode != 2)
        return true;
    s->sort_mode = mode;
    s->sort_due = true;
    // Without sorting the triangles go back to the order they were given in. As vertices are
    // stored in that order, the indices simply count up from 0 again; the first four words are the
    // group's header and stay as they are.
    if (mode == 0 && s->buffer.index_store.size() >= 16)
    {
        uint32_t *indices = reinterpret_cast<uint32_t *>(s->buffer.index_store.data()) + 4;
        const uint32_t count = s->buffer.word_count() - 4;
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = i;
        s->buffer.index_object = nullptr;
    }
    redraw(*s);
    return true;
}
bool gls_dynsurface3d::set_zwriting(bool on)
{
    gls_dynsurface3d_impl *s = impl_of<gls_dynsurface3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->depth_writes, on);
}
bool gls_dynsurface3d::set_alpha(unsigned char)
{
    return m_impl != nullptr;
}

// --- prisms ---

namespace
{
vector_3<float> cross(const vector_3<float> &a, const vector_3<float> &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
vector_3<float> minus(const vector_3<float> &a, const vector_3<float> &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vector_3<float> normalised(const vector_3<float> &v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector, as from a wall without area, is returned unchanged instead of being divided
    // by zero.
    return l != 0 ? vector_3<float>{v.x / l, v.y / l, v.z / l} : v;
}
vector_3<float> ring_point(const vector_3<double> &unit, double radius, const point_3<double> &origin)
{
    return {float(unit.x * radius - origin.x), float(unit.y * radius - origin.y), float(unit.z * radius - origin.z)};
}
void put_vertex(vertex_nc4ubf &v, const vector_3<float> &p, const vector_3<float> &n, const color_4<unsigned char> &c)
{
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    put_color(v.color, c);
}

// Starts from the first point rather than from an empty box, so count must be at least 1.
// set_prisms calls it only for rings of three or more points.
latlon_range box_of(const latlon *points, uint32_t count)
{
    latlon_range box(points[0].latitude, points[0].longitude, points[0].latitude, points[0].longitude);
    for (uint32_t i = 1; i < count; ++i)
        box |= points[i];
    return box;
}
} // namespace

// Appends one prism to the buffer, whose origin must already be set because the corners are stored
// relative to it. Returns false, with nothing added, for a ring of fewer than three points. Flag
// bits used: 1 averages normals, 2 adds the top cap, 4 the bottom cap, 0x10 and 0x20 pick a top or
// bottom apex, 0x40 and 0x80 fix the ring's direction.
bool gls_prism3d_impl::build(const gls_prism3d_data &prism, bool with_apex)
{
    const uint32_t n = prism.count;
    if (n < 3 || prism.points == nullptr)
        return false;
    const latlon *p = prism.points;
    bool reverse;
    // The caller can state the direction and spare the calculation; 0x40 takes the points as given
    // and wins over 0x80, which reverses them.
    if ((prism.flags & 0x40) != 0)
        reverse = false;
    else if ((prism.flags & 0x80) != 0)
        reverse = true;
    else
    {
        // Twice the ring's area with the sign of its turn (longitude east, latitude north):
        // positive for a clockwise ring.
        double sum = 0;
        // Each corner's longitude is weighted by the latitude difference of its two neighbours.
        // The ring (0, 0), (1, 0), (1, 1), (0, 1) in latitude and longitude runs clockwise and
        // gives 1 + 0 + 0 + 1 = 2, so it is read backwards.
        for (uint32_t j = 0; j < n; ++j)
            sum += (p[(j + n - 2) % n].latitude - p[j].latitude) * p[(j + n - 1) % n].longitude;
        reverse = sum > 0;
    }
    // From here on the ring runs counter-clockwise seen from above, provided any direction flag
    // told the truth. The wall normals and both caps depend on that order.
    const auto point_at = [&](uint32_t j) -> const latlon & { return reverse ? p[n - 1 - j] : p[j]; };
    // Top counts upwards and bottom downwards from the base altitude: a base of 100 with top 50
    // and bottom 20 spans altitudes 80 to 150.
    const double top_radius = kSphereRadius + prism.base_altitude + prism.top;
    const double bottom_radius = kSphereRadius + prism.base_altitude - prism.bottom;
    // At most one end can be an apex, and the top wins when both flags are set. That end keeps its
    // n corners, all in the same place, so the rest of the code needs no separate shape for a
    // pyramid.
    const bool top_apex = with_apex && (prism.flags & 0x10) != 0;
    const bool bottom_apex = with_apex && !top_apex && (prism.flags & 0x20) != 0;
    const point_3<double> &origin = buffer.origin;
    std::vector<vector_3<float>> t(n), b(n), normal(n);
    const vector_3<double> apex = unit_of(prism.apex);
    for (uint32_t j = 0; j < n; ++j)
    {
        const vector_3<double> u = unit_of(point_at(j));
        t[j] = ring_point(top_apex ? apex : u, top_radius, origin);
        b[j] = ring_point(bottom_apex ? apex : u, bottom_radius, origin);
    }
    for (uint32_t j = 0; j < n; ++j)
    {
        // Wall j runs from corner i, the one before it, to corner j. The normal points outwards
        // for a counter-clockwise ring. With a top apex the two top corners coincide and give no
        // edge, so the bottom edge is used; in the other cases, a bottom apex included, the top
        // edge is the one that has length.
        const uint32_t i = (j + n - 1) % n;
        normal[j] = normalised(top_apex ? cross(minus(b[j], b[i]), minus(t[i], b[i]))
                                        : cross(minus(t[i], t[j]), minus(b[j], t[j])));
    }
    if ((prism.flags & 1) != 0)
    {
        std::vector<vector_3<float>> smooth(n);
        for (uint32_t j = 0; j < n; ++j)
        {
            const vector_3<float> &a = normal[(j + n - 1) % n];
            smooth[j] = {0.5f * (a.x + normal[j].x), 0.5f * (a.y + normal[j].y), 0.5f * (a.z + normal[j].z)};
        }
        normal.swap(smooth);
    }
    // Several prisms can share the buffer, so indices start at the vertices already stored. A
    // second four-cornered prism without caps on the first starts at 8.
    const uint32_t first = buffer.vertex_count();
    // Corners are stored in pairs, top then bottom, which is the order the quad strip reads them
    // in.
    vertex_nc4ubf *v = add_vertices_checked(buffer, 2 * n);
    for (uint32_t j = 0; j < n; ++j)
    {
        put_vertex(v[2 * j], t[j], normal[j], prism.color);
        put_vertex(v[2 * j + 1], b[j], normal[j], prism.color);
    }
    group_builder walls = buffer.begin_group(mode_quad_strip, 0);
    append_sequential_indices(walls, first, 2 * n);
    // Repeats the first pair to close the strip with the wall between the last corner and the
    // first. For n = 4 and first = 0 the indices are 0 to 7, then 0 and 1.
    append_sequential_indices(walls, first, 2);
    // The vertical at the ring's first input point serves as the normal of the whole cap, reversed
    // for the bottom one.
    const vector_3<double> up = unit_of(p[0]);
    const vector_3<float> upf{float(up.x), float(up.y), float(up.z)};
    if ((prism.flags & 2) != 0)
    {
        const uint32_t cap = buffer.vertex_count();
        // The caps need vertices of their own, since a corner's wall vertex carries the wall's
        // normal. Adding them may move the vertex store, so the earlier pointer v must not be used
        // after this.
        vertex_nc4ubf *c = add_vertices_checked(buffer, n);
        for (uint32_t j = 0; j < n; ++j)
            put_vertex(c[j], t[j], upf, prism.color);
        group_builder g = buffer.begin_group(mode_polygon, 0);
        append_sequential_indices(g, cap, n);
    }
    if ((prism.flags & 4) != 0)
    {
        const uint32_t cap = buffer.vertex_count();
        vertex_nc4ubf *c = add_vertices_checked(buffer, n);
        for (uint32_t j = 0; j < n; ++j)
            put_vertex(c[j], b[j], {-upf.x, -upf.y, -upf.z}, prism.color);
        group_builder g = buffer.begin_group(mode_polygon, 0);
        // The bottom cap is seen from below, where the ring's order appears reversed. Running the
        // indices from n - 1 down to 0 makes its front face point outwards.
        for (uint32_t j = n; j-- > 0;)
        {
            const uint32_t index = cap + j;
            append_indices(g, &index, 1);
        }
    }
    return true;
}

void gls_prism3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || empty())
        return;
    draw_context &dc = *c.context;
    const bool opaque = transparency == 1;
    if (skipped_in_pass(opaque, dc.pass))
        return;
    render_state &state = prism_state_of(*dc.resources);
    set_depth_writes(state, opaque);
    // A hatch of 40 means a plain fill. The stipple has to be switched off explicitly, because
    // another prism may have left it on in the shared state.
    if (hatch == 40)
        set_caps(state, kCapPolygonStipple, false);
    else
    {
        set_caps(state, kCapPolygonStipple, true);
        state.mask |= kStatePolygonStipple;
        state.polygon_stipple = uint8_t(hatch);
    }
    buffer.flags = vbo ? uint8_t(buffer.flags | base_primitive_buffer_impl::kUseBufferObjects)
                       : uint8_t(buffer.flags & ~base_primitive_buffer_impl::kUseBufferObjects);
    // No material values: the vertex colours colour the lit walls.
    material_state material(uncounted);
    buffer.material = &material;
    buffer.state = &state;
    forget_applied(dc);
    try
    {
        buffer.draw(dc);
    }
    catch (const std::bad_alloc &)
    {
    }
    buffer.material = nullptr;
    buffer.state = nullptr;
    forget_applied(dc);
}

bool gls_prism3d::create()
{
    return create_shape<gls_prism3d_impl>(m_impl);
}
namespace
{
// Replaces the content with all usable prisms of the list. Entries without a proper ring are
// skipped, and the call fails only when nothing usable remains or memory runs out; in both cases
// the buffer ends up empty.
bool set_prisms(gls_prism3d_impl &s, const intrusive_ptr<view3d> &view, const gls_prism3d_data *prisms, size_t count,
                bool with_apex)
{
    s.buffer.clear();
    if (count == 0)
        return false;
    try
    {
        bool any = false;
        latlon_range range{0, 0, 0, 0};
        for (size_t i = 0; i < count; ++i)
        {
            if (prisms[i].count < 3 || prisms[i].points == nullptr)
                continue;
            const latlon_range box = box_of(prisms[i].points, prisms[i].count);
            // The first box replaces the zero range instead of being joined to it, which would
            // stretch the bounds to latitude 0, longitude 0.
            range = any ? (range |= box) : box;
            any = true;
        }
        if (any)
        {
            // One origin serves all the prisms, so the complete range must be known before the
            // first is built; this is why the list is walked twice.
            s.buffer.origin = sphere_point(range.center(), prisms[0].base_altitude);
            for (size_t i = 0; i < count; ++i)
                s.build(prisms[i], with_apex);
        }
        if (s.empty())
        {
            s.buffer.clear();
            return false;
        }
        s.bounds = range;
        s.set_view(view);
    }
    catch (...)
    {
        s.buffer.clear();
        return false;
    }
    return true;
}
} // namespace
bool gls_prism3d::set_data(const intrusive_ptr<view3d> &view, const latlon *points, unsigned count,
                           double base_altitude, double top, double bottom, const color_4<unsigned char> &color,
                           int flags)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    const gls_prism3d_data prism{points, count, base_altitude, top, bottom, color, flags, latlon(0, 0)};
    // These forms name no apex position: the apex flags are left out.
    return set_prisms(*s, view, &prism, 1, false);
}
bool gls_prism3d::set_data(const intrusive_ptr<view3d> &view, const latlon_line_t &points, double base_altitude,
                           double top, double bottom, const color_4<unsigned char> &color, int flags)
{
    const size_t n = points.size();
    // An empty line is passed on as a null pointer with a count of 0, since points[0] would not
    // exist; set_prisms then skips it and reports failure.
    return set_data(view, n != 0 ? &points[0] : nullptr, unsigned(std::min<size_t>(n, 0xFFFFFFFFu)), base_altitude,
                    top, bottom, color, flags);
}
bool gls_prism3d::set_data(const intrusive_ptr<view3d> &view, const gls_prism3d_data &prism)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    return s != nullptr && set_prisms(*s, view, &prism, 1, true);
}
bool gls_prism3d::set_data(const intrusive_ptr<view3d> &view, const std::vector<gls_prism3d_data> &prisms)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    return s != nullptr && set_prisms(*s, view, prisms.data(), prisms.size(), true);
}
bool gls_prism3d::clear()
{
    return clear_shape(m_impl);
}
bool gls_prism3d::set_transparent(bool transparent)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->transparency, transparent ? 2 : 1);
}
bool gls_prism3d::enable_vbo(bool on)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->vbo, on);
}
bool gls_prism3d::set_hatch_pattern(fill_hatches pattern)
{
    gls_prism3d_impl *s = impl_of<gls_prism3d_impl>(m_impl);
    if (s == nullptr || pattern < 0 || pattern > 41)
        return false;
    // Patterns 0 and 40 both mean no hatch. Storing 0 as 40 leaves draw() a single value to test
    // and makes a change between the two no change at all.
    return store_and_redraw(*s, s->hatch, pattern == 0 ? 40 : pattern);
}

// --- spheres ---

void gls_sphere3d_impl::release_buffers()
{
    buffer.vertex_object = nullptr;
    buffer.index_object = nullptr;
}

// Builds the sphere around its own centre, with the buffer's origin as the only place that knows
// where it stands. Radius and origin must be set before the call.
void gls_sphere3d_impl::build()
{
    const float r = float(radius);
    // Room for 210 vertices of six floats: 210 * 24 = 5040 bytes.
    buffer.vertex_store.reserve(5040);
    buffer.index_store.reserve(2000);
    vertex_nf *v = add_vertices_checked(buffer, 210);
    // The two poles come first and the 208 table points follow from index 2. The table holds unit
    // directions, so each point is its own normal and needs only scaling by r for its position.
    v[0] = {{0, 0, -r}, {0, 0, -1}};
    v[1] = {{0, 0, r}, {0, 0, 1}};
    const unit_sphere_table &t = unit_sphere();
    for (int i = 0; i < 208; ++i)
    {
        const float *p = t.points[i];
        v[2 + i] = {{p[0] * r, p[1] * r, p[2] * r}, {p[0], p[1], p[2]}};
    }
    append_sphere_groups(buffer, 0);
}

void gls_sphere3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr)
        return;
    if (buffer.vertex_store.size() == 0 && buffer.index_store.size() == 0)
        return;
    draw_context &dc = *c.context;
    if (dc.pass == 2)
        return;
    material_state material(uncounted);
    // The vertices carry no colour, so the sphere's colour reaches the light calculation through
    // the ambient and diffuse values of both faces. The four mask bits below must match the four
    // arrays filled here.
    for (float *m : {material.ambient_front, material.ambient_back, material.diffuse_front, material.diffuse_back})
        set4(m, color[0], color[1], color[2], color[3]);
    material.mask |= kMaterialAmbientFront | kMaterialAmbientBack | kMaterialDiffuseFront | kMaterialDiffuseBack;
    buffer.flags = vbo ? uint8_t(buffer.flags | base_primitive_buffer_impl::kUseBufferObjects)
                       : uint8_t(buffer.flags & ~base_primitive_buffer_impl::kUseBufferObjects);
    buffer.material = &material;
    // The view's lit state: lighting, blending, back faces culled, smooth shading.
    buffer.state = &dc.resources->state_6;
    forget_applied(dc);
    try
    {
        buffer.draw(dc);
    }
    catch (const std::bad_alloc &)
    {
    }
    buffer.material = nullptr;
    buffer.state = nullptr;
    forget_applied(dc);
}

bool gls_sphere3d::create()
{
    return create_shape<gls_sphere3d_impl>(m_impl);
}
bool gls_sphere3d::set_radius(const intrusive_ptr<view3d> &view, const point_3<double> &centre, double radius)
{
    gls_sphere3d_impl *s = impl_of<gls_sphere3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    // With the radius unchanged the vertices still fit, and moving the origin is enough to move
    // the sphere. Nothing is rebuilt, and the view argument is not used on this path.
    if (radius == s->radius)
    {
        const point_3<double> &o = s->buffer.origin;
        if (!(o.x == centre.x && o.y == centre.y && o.z == centre.z))
        {
            s->buffer.origin = centre;
            redraw(*s);
        }
        return true;
    }
    s->buffer.clear();
    try
    {
        // build() reads both the radius and the buffer, so the values are stored first and the
        // view is told only when the geometry is complete.
        s->radius = radius;
        s->buffer.origin = centre;
        s->build();
        s->set_view(view);
    }
    catch (...)
    {
        s->buffer.clear();
        return false;
    }
    return true;
}
bool gls_sphere3d::set_center(const point_3<double> &centre)
{
    gls_sphere3d_impl *s = impl_of<gls_sphere3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    point_3<double> &o = s->buffer.origin;
    if (o.x == centre.x && o.y == centre.y && o.z == centre.z)
        return true;
    // The vertices are relative to the centre, so a move needs a redraw but no new geometry.
    o = centre;
    redraw(*s);
    return true;
}
bool gls_sphere3d::clear()
{
    gls_sphere3d_impl *s = impl_of<gls_sphere3d_impl>(m_impl);
    if (s == nullptr)
        return false;
    // No real sphere has this radius, so the next set_radius does not take the shortcut for an
    // equal radius and builds the vertices that are cleared here.
    s->radius = -1;
    s->buffer.clear();
    s->bounds = latlon_range{0, 0, 0, 0};
    s->changed();
    return true;
}
bool gls_sphere3d::enable_vbo(bool on)
{
    gls_sphere3d_impl *s = impl_of<gls_sphere3d_impl>(m_impl);
    return s != nullptr && store_and_redraw(*s, s->vbo, on);
}
} // namespace ORVA
