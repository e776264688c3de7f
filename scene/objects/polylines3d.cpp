// 3-D polylines, polygons and quad strips in one retained buffer, and the chunked variant for very
// large sets of plain polylines.
#include <orva/scene/gls_polylines3d.h>

#include "objects/buffer_aids.h"
#include "objects/polylines3d_impl.h"
#include "shapes/compound_impl.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"
#include "shapes/tessellator.h"
#include "state_codes.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <new>

namespace ORVA
{
using namespace detail;

namespace
{
constexpr uint8_t kNotEqual = 5;

// Returns true whether or not the value differs, so setters can pass the result on as success. A
// redraw is asked for only on a real change.
template <class T> bool store_and_redraw(glshape_impl &s, T &field, const T &value)
{
    if (field == value)
        return true;
    field = value;
    redraw(s);
    return true;
}
// Pass 1 takes opaque colours and pass 2 the translucent ones: alpha 255 is skipped in pass 2,
// alpha 128 in pass 1. With another pass number nothing is skipped.
bool skipped_by_alpha(uint8_t alpha, int32_t pass) noexcept
{
    const bool opaque = alpha == 255;
    return (opaque && pass == 2) || (!opaque && pass == 1);
}
void set_buffer_objects(base_primitive_buffer_impl &b, bool on)
{
    // Only this one bit changes; the buffer's other flags are kept.
    b.flags = on ? uint8_t(b.flags | base_primitive_buffer_impl::kUseBufferObjects)
                 : uint8_t(b.flags & ~base_primitive_buffer_impl::kUseBufferObjects);
}

std::vector<point_3<double>> earth_points(const latlonalt_line_t &line)
{
    std::vector<point_3<double>> out;
    out.reserve(line.size());
    for (const latlonalt &p : line)
        out.push_back(earth_point(p));
    return out;
}
// The comparison is exact, with no tolerance: points that differ in the last bit count as two
// points.
bool same(const point_3<double> &a, const point_3<double> &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool same(const latlonalt &a, const latlonalt &b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude && a.altitude == b.altitude;
}
// The number of points of a ring once trailing repeats of its first point are dropped.
template <class P> size_t ring_length(const P *points, size_t count)
{
    // A closed ring A B C A A has count 5 and gives 3. The loop stops at one point, so a ring of
    // equal points gives 1, and an empty ring gives 0 without being read.
    while (count > 1 && same(points[count - 1], points[0]))
        --count;
    return count;
}

// Appends a line strip of the points with colour_of(i), tagged with the item (or null).
template <class ColorOf>
void append_strip(static_primitive_buffer_vc4ubf &b, const point_3<double> &origin, const point_3<double> *points,
                  uint32_t count, ColorOf &&color_of, bool reverse, uint64_t tag, uint32_t mode = mode_line_strip)
{
    // Read before the vertices are added, because the indices count from the start of the buffer.
    // With 10 vertices present, a strip of 3 gets indices 10, 11, 12, or 12, 11, 10 when reversed.
    const uint32_t first = b.vertex_count();
    vertex_c4ubf *v = add_vertices_checked(b, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        v[i].position[0] = float(points[i].x - origin.x);
        v[i].position[1] = float(points[i].y - origin.y);
        v[i].position[2] = float(points[i].z - origin.z);
        const color_4<unsigned char> c = color_of(i);
        v[i].color[0] = c.r;
        v[i].color[1] = c.g;
        v[i].color[2] = c.b;
        v[i].color[3] = c.a;
    }
    group_builder g = b.begin_group(mode, tag);
    if (!reverse)
        append_sequential_indices(g, first, count);
    else
        for (uint32_t i = count; i-- > 0;)
        {
            // Reversing changes the index order alone; vertices and their colours stay in input
            // order, so each colour remains with its point.
            const uint32_t index = first + i;
            append_indices(g, &index, 1);
        }
}
} // namespace

// --- the shared base ---

void gls_polylines3d_base_impl::take_origin(const point_3<double> &first)
{
    // The first origin wins. Vertices already in a buffer are stored relative to it, so a later
    // add must use the same one whatever its own first point is.
    if (origin_set)
        return;
    origin = first;
    origin_set = true;
}

void gls_polylines3d_base_impl::apply_depth_mode(render_state &state) const
{
    // Mode 0 leaves the depth setting of the state as it is, 1 turns depth writing on and 2 turns
    // it off.
    if (depth_mode == 0)
        return;
    state.mask |= kStateDepthMask;
    state.depth_mask = depth_mode == 1 ? 1 : 0;
}

// Prepares the context for lines in the default style. A false result means that nothing was set
// up; after true the caller must call end_plain, also when drawing fails. The alpha of the default
// style alone picks the pass, even if the vertices have colours of their own.
bool gls_polylines3d_base_impl::begin_plain(draw_context &c, bool smoothing, material_state *&material,
                                            render_state *&state)
{
    if (skipped_by_alpha(default_line.colour.a, c.pass))
        return false;
    view_resources &r = *c.resources;
    m_program_bound = false;
    const gls_fog_parameters &f = fog_parameters;
    // Fog needs a real distance range. The zeros that set_fog_parameters stores for refused values
    // fail this test (0 > 0), so such a shape is drawn without fog even while fog is enabled.
    if (fog && f.max_distance > f.min_distance && r.fog_program && c.camera != nullptr)
    {
        const glsl_program_object &program = *r.fog_program;
        program.use();
        m_program_bound = true;
        const point_3<double> &eye = c.camera->eye;
        // The vertices are relative to the origin, so the eye is given in the same frame.
        // Subtracting in double first keeps the precision that a float of the full coordinate
        // would lose.
        program.set_uniform("viewPosition", float(eye.x - origin.x), float(eye.y - origin.y), float(eye.z - origin.z),
                            1.0f);
        program.set_uniform("minDistance", float(f.min_distance));
        program.set_uniform("maxDistance", float(f.max_distance));
        program.set_uniform("minAlpha", f.min_alpha);
        program.set_uniform("maxAlpha", f.max_alpha);
    }
    // This call supplies the state object that the steps below add to, so it has to come before
    // them.
    make_line_state(r, default_line, material, state, m_program_bound, smoothing);
    apply_depth_mode(*state);
    if (alpha_test)
    {
        // The capability is taken out of the disable bits as it goes into the enable bits, so the
        // state does not ask for both at once.
        state->enable_bits |= kCapAlphaTest;
        state->disable_bits &= ~kCapAlphaTest;
        state->mask |= kStateAlphaFunc;
        // With reference 0 this test drops the fragments whose alpha is exactly 0 and keeps the
        // rest.
        state->alpha_func = kNotEqual;
        state->alpha_ref = 0;
    }
    if (smooth_shading)
    {
        state->mask |= kStateShadeModel;
        state->shade_model = kShadeSmooth;
    }
    // The state was changed in place, so its address alone does not show that it differs from what
    // was applied before.
    forget_applied(c);
    return true;
}

// Undoes begin_plain: takes the alpha test and shading out of the state and unbinds the fog
// program if one was bound. A null state is accepted, in which case only the program and the
// applied state are dealt with.
void gls_polylines3d_base_impl::end_plain(draw_context &c, render_state *state)
{
    if (state != nullptr)
    {
        // The line state is shared: the next line drawn gets the view's alpha test and shading.
        state->enable_bits &= ~kCapAlphaTest;
        state->mask &= ~(kStateAlphaFunc | kStateShadeModel);
    }
    if (m_program_bound)
        glsl_program_object::use_none();
    m_program_bound = false;
    forget_applied(c);
}

namespace
{
// The cast is unchecked and relies on create having stored an impl derived from this base. A null
// pointer stays null, which is how the setters notice a shape that was not created and return
// false.
gls_polylines3d_base_impl *base_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_polylines3d_base_impl *>(p.get());
}
} // namespace

bool gls_polylines3d_base::set_offset(const point_3<double> &offset)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    if (s == nullptr)
        return false;
    // Call this before the first add. Vertices already written are relative to the earlier origin,
    // while finish gives the buffer whatever origin is current, so a late change would shift them.
    s->origin = offset;
    s->origin_set = true;
    return true;
}
bool gls_polylines3d_base::set_default_linestyle(const shape_line_style &style)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    if (s == nullptr)
        return false;
    // The style is read at draw time, so it also applies to plain geometry that was added earlier.
    s->default_line = normalised_line(style);
    return true;
}
bool gls_polylines3d_base::enable_fog(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->fog, on);
}
bool gls_polylines3d_base::enable_vbo(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->vbo, on);
}
bool gls_polylines3d_base::enable_alpha_test(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->alpha_test, on);
}
bool gls_polylines3d_base::set_smooth_shading(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->smooth_shading, on);
}
bool gls_polylines3d_base::enable_line_smooth(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->line_smooth, on);
}
bool gls_polylines3d_base::enable_zwriting(bool on)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    // Maps the switch to depth modes 1 and 2. Once this has been called, mode 0, which leaves
    // depth writing to the state, is not restored by calling it again.
    return s != nullptr && store_and_redraw(*s, s->depth_mode, on ? 1 : 2);
}
// Stores the values first and checks them afterwards. Distances 100 to 1000 with alphas 0.2 to 1
// pass; equal distances, equal alphas or an alpha outside 0 to 1 are refused. A refusal also loses
// the earlier parameters, since zeros replace them and turn the fog off.
bool gls_polylines3d_base::set_fog_parameters(const gls_fog_parameters &parameters)
{
    gls_polylines3d_base_impl *s = base_of(m_impl);
    if (s == nullptr)
        return false;
    s->fog_parameters = parameters;
    redraw(*s);
    const gls_fog_parameters &f = parameters;
    if (f.min_distance < f.max_distance && 0 <= f.min_alpha && f.min_alpha < f.max_alpha && f.max_alpha <= 1)
        return true;
    s->fog_parameters = gls_fog_parameters{0, 0, 0, 0};
    return false;
}

// --- polylines, polygons and quad strips ---

polylines3d_item &gls_polylines3d_impl::item_for(const void *ident)
{
    // An unknown ident gets a new default item. The item's address becomes the tag of its groups
    // in the buffer, so the container must not move its elements when others are added.
    return items[ident];
}

void gls_polylines3d_impl::reset_geometry()
{
    // Empties the buffer only. The items and the origin stay, so idents remain known to the style
    // setters.
    buffer.clear();
}

void gls_polylines3d_impl::release_buffers()
{
    // Only the buffer objects are let go; the vertex and index stores are not touched and still
    // hold the geometry.
    buffer.vertex_object = nullptr;
    buffer.index_object = nullptr;
}

// Called for a group of the buffer while a shape with items is drawn. The tag leads to the item,
// whose current style is turned into material and state here, so style changes need no new
// geometry. Returning false leaves the group out.
bool gls_polylines3d_impl::draw_item_group(group_hook_record &record)
{
    auto *s = reinterpret_cast<gls_polylines3d_impl *>(record.callback_value);
    draw_context &c = *record.context;
    view_resources &r = *c.resources;
    const auto *item = reinterpret_cast<const polylines3d_item *>(record.tag);
    if (item == nullptr)
    {
        // A plain piece among items: the shape's default line style.
        const shape_line_style &l = s->default_line;
        if (l.colour.a == 0 || l.style == 5 || skipped_by_alpha(l.colour.a, c.pass))
            return false;
        make_line_state(r, l, record.material, record.state, false, s->line_smooth);
        s->apply_depth_mode(*record.state);
    }
    else if (!item->visible)
        return false;
    else if (!item->polygon)
    {
        const shape_line_style &l = item->line;
        // The alpha 0 test is needed besides skipped_by_alpha, which counts 0 as translucent and
        // would let an invisible line through in pass 2.
        if (l.colour.a == 0 || l.style == 5 || skipped_by_alpha(l.colour.a, c.pass))
            return false;
        make_line_state(r, l, record.material, record.state, false, s->line_smooth);
        s->apply_depth_mode(*record.state);
    }
    else
    {
        const shape_fill_style &f = item->fill;
        if (f.colour.a == 0 || f.kind == 1 || skipped_by_alpha(f.colour.a, c.pass))
            return false;
        // Fills with polygon offset use a state object of their own, so the offset bits set below
        // do not leak into the fills drawn without it.
        render_state &state = s->polygon_offset_fill ? r.state_53 : r.state_52;
        make_fill_state(r.material_47, state, f, s->depth_mode, record.material, record.state);
        if (s->polygon_offset_fill)
        {
            state.mask |= kStatePolygonOffset;
            state.polygon_offset_factor = s->polygon_offset_factor;
            state.polygon_offset_units = s->polygon_offset_units;
        }
    }
    // Successive groups can get the same shared objects with new contents, so what was applied for
    // the last group must not be taken as still valid.
    forget_applied(c);
    return true;
}

void gls_polylines3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr)
        return;
    if (buffer.vertex_store.size() == 0 && buffer.index_store.size() == 0)
        return;
    draw_context &dc = *c.context;
    // The flag is set anew on each draw, which is why enable_vbo needs only to store its value and
    // ask for a redraw.
    set_buffer_objects(buffer, vbo);
    try
    {
        // One item is enough to send the whole buffer through the hook, plain pieces included.
        // begin_plain is not called on this path, so the fog, alpha test and smooth shading
        // settings act only on shapes without items.
        if (!items.empty())
        {
            buffer.hook = &draw_item_group;
            buffer.callback_value = reinterpret_cast<uint64_t>(this);
            draw_buffer_positions(buffer, dc);
            // The hook is set for this draw only. After clear the same buffer may hold plain lines
            // and must then be drawn without it.
            buffer.hook = nullptr;
            forget_applied(dc);
            return;
        }
        material_state *material = nullptr;
        render_state *state = nullptr;
        if (!begin_plain(dc, line_smooth, material, state))
            return;
        buffer.material = material;
        buffer.state = state;
        // Whatever is thrown, the borrowed material and state are taken off the buffer and
        // end_plain runs before the exception goes on. The outer handler then ends a bad_alloc
        // quietly; other exceptions reach the caller.
        try
        {
            buffer.draw(dc);
        }
        catch (...)
        {
            buffer.material = nullptr;
            buffer.state = nullptr;
            end_plain(dc, state);
            throw;
        }
        buffer.material = nullptr;
        buffer.state = nullptr;
        end_plain(dc, state);
    }
    catch (const std::bad_alloc &)
    {
        // A bad_alloc from the item path jumps over the reset there, so the hook is removed here.
        // The geometry is kept and can be drawn again next time.
        buffer.hook = nullptr;
    }
}

namespace
{
gls_polylines3d_impl *lines_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_polylines3d_impl *>(p.get());
}

// Runs an add; any failure loses the shape's geometry (the items stay) and gives false.
template <class F> bool guarded_add(gls_polylines3d_impl &s, F &&f)
{
    // Only an exception clears the geometry, because it may have left vertices without their
    // indices. A plain false from f, as for a ring that is too short, keeps what was added before.
    try
    {
        return f();
    }
    catch (...)
    {
        s.reset_geometry();
        return false;
    }
}

template <class ColorOf>
bool add_plain(gls_polylines3d_impl &s, const point_3<double> *points, size_t count, ColorOf &&color_of, bool reverse,
               uint64_t tag = 0)
{
    // A line needs two points, and the check also ensures that points[0] below exists. The upper
    // limit keeps the later conversion to 32 bits exact.
    if (count < 2 || count > 0xFFFFFFFFu)
        return false;
    return guarded_add(s, [&] {
        s.take_origin(points[0]);
        append_strip(s.buffer, s.origin, points, uint32_t(count), color_of, reverse, tag);
        return true;
    });
}

void set_item(polylines3d_item &item, const shape_line_style &line, const shape_fill_style &fill, bool visible,
              bool polygon)
{
    item.line = line;
    item.fill = fill;
    item.visible = visible;
    item.polygon = polygon;
}

// Item vertices are written with this colour because the look of an item comes from its style at
// draw time, not from its vertices.
const color_4<unsigned char> kNoColour{0, 0, 0, 0};

bool add_item_polyline(gls_polylines3d_impl &s, const point_3<double> *points, size_t count,
                       const __gls_compound_line_style &style)
{
    polylines3d_item *item = nullptr;
    try
    {
        // Looked up outside guarded_add, so running out of memory here does not cost the shape its
        // geometry.
        item = &s.item_for(style.ident);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // The style belongs to the ident, not to the piece: adding a second line with the same ident
    // restyles the first one too. The item exists even if add_plain then refuses the points.
    set_item(*item, style.line, style.fill, style.visible, false);
    return add_plain(s, points, count, [](size_t) { return kNoColour; }, false, reinterpret_cast<uint64_t>(item));
}

// Rings as pointers and counts, the outer one first.
struct ring_view
{
    const point_3<double> *points;
    size_t count;
};

// Tessellates the rings as one polygon. A single ring that is too short or not accepted refuses
// the whole polygon, and since vertices are written only after that is settled, a refused polygon
// leaves nothing in the buffer.
bool add_item_polygon(gls_polylines3d_impl &s, const std::vector<ring_view> &rings,
                      const __gls_compound_fill_style &style)
{
    polylines3d_item *item = nullptr;
    try
    {
        item = &s.item_for(style.ident);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // The polygon mark is per item as well. If an ident is used for both a line and a polygon, the
    // last add decides which style draw_item_group reads for all its pieces.
    set_item(*item, style.line, style.fill, style.visible, true);
    if (rings.empty() || rings[0].count < 3)
        return false;
    return guarded_add(s, [&] {
        s.take_origin(rings[0].points[0]);
        polygon_tessellator tess;
        // The tessellator gets the shape's origin so that its vertices fit in with the strips in
        // the same buffer.
        tess.origin = s.origin;
        if (!tess.begin_3d())
            return false;
        bool refused = false;
        for (const ring_view &r : rings)
        {
            // Rings may come open or closed. A square given as 5 points with the first repeated
            // counts as 4; a ring of A B A counts as 2 and is refused.
            const size_t n = ring_length(r.points, r.count);
            if (n < 3 || n > 0xFFFFFFFFu || !tess.add_contour_3d(r.points, n))
            {
                refused = true;
                break;
            }
        }
        // The polygon is ended in any case, so the tessellator is ready for the next one.
        if (!tess.end() || refused)
            return false;
        const uint8_t colour[4] = {0, 0, 0, 0};
        tess.write_vertices(s.buffer, colour, reinterpret_cast<uint64_t>(item));
        return true;
    });
}

// A geographic ring's trailing repeats are found on latitude, longitude and altitude before the
// points are turned into earth-centred ones.
std::vector<point_3<double>> ring_points(const latlonalt_line_t &ring)
{
    const size_t n = ring.empty() ? 0 : ring_length(ring.data(), ring.size());
    std::vector<point_3<double>> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(earth_point(ring[i]));
    return out;
}
} // namespace

bool gls_polylines3d::create()
{
    return create_shape<gls_polylines3d_impl>(m_impl);
}
bool gls_polylines3d::reserve(unsigned vertices, unsigned polylines)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    // A vertex takes 16 bytes, three floats and four colour bytes. An index takes 4, with four
    // extra entries allowed for each polyline: 1000 vertices in 10 polylines reserve 16,000 and
    // 4,160 bytes. The sums are made in 64 bits so that large counts are refused rather than
    // wrapped.
    const uint64_t vertex_bytes = 16ull * vertices;
    const uint64_t index_bytes = (uint64_t(vertices) + 4ull * polylines) * 4;
    if (vertex_bytes > 0xFFFFFFFFu || index_bytes > 0xFFFFFFFFu)
        return false;
    try
    {
        s->buffer.vertex_store.reserve(size_t(vertex_bytes));
        s->buffer.index_store.reserve(size_t(index_bytes));
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}
bool gls_polylines3d::add_polyline(const std::vector<point_3<double>> &points,
                                   const std::vector<color_4<unsigned char>> &colors, bool reverse)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    // The colours are looked up by point index, so both lists must have the same length.
    if (s == nullptr || points.size() != colors.size())
        return false;
    return add_plain(*s, points.data(), points.size(), [&](size_t i) { return colors[i]; }, reverse);
}
bool gls_polylines3d::add_polyline(const point_3<double> *points, const color_4<unsigned char> *colors, unsigned count,
                                   bool reverse)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr || points == nullptr || colors == nullptr)
        return false;
    return add_plain(*s, points, count, [&](size_t i) { return colors[i]; }, reverse);
}
bool gls_polylines3d::add_polyline(const std::vector<point_3<double>> &points, const color_4<unsigned char> &color)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    return s != nullptr && add_plain(*s, points.data(), points.size(), [&](size_t) { return color; }, false);
}
bool gls_polylines3d::add_polyline(const latlonalt_line_t &points, const std::vector<color_4<unsigned char>> &colors,
                                   bool reverse)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    // The sizes are checked before the conversion, so a line that would be refused anyway costs no
    // allocation.
    if (s == nullptr || points.size() != colors.size() || points.size() < 2)
        return false;
    // The outer guard covers the conversion, which can run out of memory before add_plain and its
    // own guard are reached.
    return guarded_add(*s, [&] {
        const std::vector<point_3<double>> p = earth_points(points);
        return add_plain(*s, p.data(), p.size(), [&](size_t i) { return colors[i]; }, reverse);
    });
}
bool gls_polylines3d::add_polyline(const latlonalt_line_t &points, const color_4<unsigned char> &color)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr || points.size() < 2)
        return false;
    return guarded_add(*s, [&] {
        const std::vector<point_3<double>> p = earth_points(points);
        return add_plain(*s, p.data(), p.size(), [&](size_t) { return color; }, false);
    });
}
bool gls_polylines3d::add_polyline(const std::vector<point_3<double>> &points, const __gls_compound_line_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    return s != nullptr && add_item_polyline(*s, points.data(), points.size(), style);
}
bool gls_polylines3d::add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    return guarded_add(*s, [&] {
        const std::vector<point_3<double>> p = earth_points(points);
        return add_item_polyline(*s, p.data(), p.size(), style);
    });
}
bool gls_polylines3d::add_polygon(const std::vector<point_3<double>> &outer,
                                  const std::list<std::vector<point_3<double>>> &holes,
                                  const __gls_compound_fill_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    return guarded_add(*s, [&] {
        // The views point into the caller's vectors without copying them, which works because they
        // are used only during this call. The outer ring must come first, as add_item_polygon
        // takes the origin from it.
        std::vector<ring_view> rings{{outer.data(), outer.size()}};
        for (const std::vector<point_3<double>> &h : holes)
            rings.push_back({h.data(), h.size()});
        return add_item_polygon(*s, rings, style);
    });
}
bool gls_polylines3d::add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                                  const __gls_compound_fill_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    return guarded_add(*s, [&] {
        // Owns the converted points that the views below refer to, so it has to live until
        // add_item_polygon returns.
        std::vector<std::vector<point_3<double>>> converted;
        converted.reserve(holes.size() + 1);
        converted.push_back(ring_points(outer));
        for (const latlonalt_line_t &h : holes)
            converted.push_back(ring_points(h));
        std::vector<ring_view> rings;
        for (const std::vector<point_3<double>> &r : converted)
            rings.push_back({r.data(), r.size()});
        return add_item_polygon(*s, rings, style);
    });
}
bool gls_polylines3d::add_polygon(const std::vector<point_3<double>> &outer, const __gls_compound_fill_style &style)
{
    // The typed empty list selects the overload with holes for earth-centred points.
    return add_polygon(outer, std::list<std::vector<point_3<double>>>{}, style);
}
bool gls_polylines3d::add_polygon(const latlonalt_line_t &outer, const __gls_compound_fill_style &style)
{
    return add_polygon(outer, std::list<latlonalt_line_t>{}, style);
}
namespace
{
bool add_strip_item(gls_polylines3d_impl &s, const point_3<double> *points, size_t count,
                    const __gls_compound_fill_style &style)
{
    // Four points make the smallest strip, one quad. Shorter input is refused before the item is
    // looked up, so unlike a short polyline it creates no item.
    if (count < 4)
        return false;
    return guarded_add(s, [&] {
        s.take_origin(points[0]);
        polylines3d_item &item = s.item_for(style.ident);
        set_item(item, style.line, style.fill, style.visible, true);
        // A quad strip uses its points in pairs, so an odd last one is dropped: 7 points give 6
        // and two quads. The cap is the largest even 32-bit number.
        const size_t even = std::min<size_t>(count & ~size_t(1), 0xFFFFFFFEu);
        append_strip(s.buffer, s.origin, points, uint32_t(even), [](size_t) { return kNoColour; }, false,
                     reinterpret_cast<uint64_t>(&item), mode_quad_strip);
        return true;
    });
}
} // namespace
bool gls_polylines3d::add_quad_strip(const std::vector<point_3<double>> &points, const __gls_compound_fill_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    return s != nullptr && add_strip_item(*s, points.data(), points.size(), style);
}
bool gls_polylines3d::add_quad_strip(const latlonalt_line_t &points, const __gls_compound_fill_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    if (points.size() < 4)
        return false;
    return guarded_add(*s, [&] {
        const std::vector<point_3<double>> p = earth_points(points);
        return add_strip_item(*s, p.data(), p.size(), style);
    });
}
bool gls_polylines3d::set_linestyle(const void *ident, const shape_line_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    const auto it = s->items.find(ident);
    if (it == s->items.end())
        return false;
    // The groups refer to the item by address, so changing it here restyles all pieces of the
    // ident at the next draw. An ident that was never added gives false and is not created.
    it->second.line = normalised_line(style);
    redraw(*s);
    return true;
}
bool gls_polylines3d::set_fillstyle(const void *ident, const shape_fill_style &style)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    const auto it = s->items.find(ident);
    if (it == s->items.end())
        return false;
    // The fill is stored for any item but is read only if the item is a polygon or quad strip;
    // draw_item_group uses the line style for the others.
    it->second.fill = normalised_fill(style);
    redraw(*s);
    return true;
}
bool gls_polylines3d::set_item_visible(const void *ident, bool visible)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    const auto it = s->items.find(ident);
    if (it == s->items.end())
        return false;
    return store_and_redraw(*s, it->second.visible, visible);
}
bool gls_polylines3d::enable_polygon_offset_fill(bool on)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    return s != nullptr && store_and_redraw(*s, s->polygon_offset_fill, on);
}
bool gls_polylines3d::set_polygon_offset(float factor, float units)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    // Both values are compared and stored together so that one call asks for one redraw at most.
    // They take effect only while polygon offset is enabled.
    if (s->polygon_offset_factor == factor && s->polygon_offset_units == units)
        return true;
    s->polygon_offset_factor = factor;
    s->polygon_offset_units = units;
    redraw(*s);
    return true;
}
bool gls_polylines3d::finish(const intrusive_ptr<view3d> &view)
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    // A shape without geometry counts as finished, but it is not given the view.
    if (s->buffer.vertex_store.size() == 0 && s->buffer.index_store.size() == 0)
        return true;
    try
    {
        // The buffer learns here where its relative vertices belong, so this must come before the
        // view can draw it. If anything throws, the geometry is dropped and the caller has to add
        // it again.
        s->buffer.origin = s->origin;
        s->set_view(view);
    }
    catch (...)
    {
        s->reset_geometry();
        return false;
    }
    return true;
}
bool gls_polylines3d::clear()
{
    gls_polylines3d_impl *s = lines_of(m_impl);
    if (s == nullptr)
        return false;
    // The groups hold the addresses of items, so the geometry goes first and no group is left
    // pointing at an item that is gone.
    s->reset_geometry();
    s->items.clear();
    s->bounds = latlon_range{0, 0, 0, 0};
    s->changed();
    return true;
}

// --- the chunked variant ---

void gls_huge_polylines3d_impl::release_buffers()
{
    for (polylines3d_chunk &c : chunks)
        if (c.buffer)
        {
            c.buffer->vertex_object = nullptr;
            c.buffer->index_object = nullptr;
        }
}

void gls_huge_polylines3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr || chunks.empty())
        return;
    draw_context &dc = *c.context;
    material_state *material = nullptr;
    render_state *state = nullptr;
    // Line smoothing stays off here: it costs too much on sets of this size.
    if (!begin_plain(dc, false, material, state))
        return;
    try
    {
        for (polylines3d_chunk &chunk : chunks)
        {
            auto &b = *chunk.buffer;
            // A chunk can be planned but still unfilled, in which case there is nothing to draw.
            if (b.vertex_store.size() == 0 && b.index_store.size() == 0)
                continue;
            set_buffer_objects(b, vbo);
            b.material = material;
            b.state = state;
            // Needed for each chunk, since they all use the same material and state objects.
            forget_applied(dc);
            b.draw(dc);
            b.material = nullptr;
            b.state = nullptr;
        }
    }
    catch (const std::bad_alloc &)
    {
        // The chunk that failed still refers to the shared material and state. Clearing all chunks
        // saves finding out which one it was, and end_plain then runs as after a complete draw.
        for (polylines3d_chunk &chunk : chunks)
        {
            chunk.buffer->material = nullptr;
            chunk.buffer->state = nullptr;
        }
    }
    end_plain(dc, state);
}

namespace
{
gls_huge_polylines3d_impl *huge_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_huge_polylines3d_impl *>(p.get());
}
} // namespace

bool gls_huge_polylines3d::create()
{
    return create_shape<gls_huge_polylines3d_impl>(m_impl);
}
// Plans one polyline of the given length; call it once for each line, in the order in which they
// will be added, then finish_reserve. If kChunkVertices were 100, three lines of 60 would give a
// first chunk planned for 120 vertices and a second for 60.
bool gls_huge_polylines3d::reserve(unsigned vertices)
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    if (s == nullptr)
        return false;
    // A line of fewer than two vertices is accepted but not planned. add_huge ignores such lines
    // too, so the plan and the adds stay in step.
    if (vertices < 2)
        return true;
    try
    {
        if (s->chunks.empty() || s->chunks.back().planned_vertices >= gls_huge_polylines3d_impl::kChunkVertices)
        {
            polylines3d_chunk chunk;
            primitive_buffer2<vertex_c4ubf>::inner::create(chunk.buffer);
            s->chunks.push_back(std::move(chunk));
            s->cursor = s->chunks.size() - 1;
        }
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    polylines3d_chunk &last = s->chunks.back();
    // A polyline is never split: the last one may take a chunk past the planned size.
    last.planned_vertices = uint32_t(std::min<uint64_t>(uint64_t(last.planned_vertices) + vertices, 0xFFFFFFFFu));
    ++last.planned_polylines;
    return true;
}
bool gls_huge_polylines3d::finish_reserve()
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    if (s == nullptr)
        return false;
    for (polylines3d_chunk &c : s->chunks)
    {
        // Uses the same sizes as the reserve of the plain variant, but for each chunk. If one
        // chunk fails, those before it keep their reserved space and the cursor is not moved.
        const uint64_t vertex_bytes = 16ull * c.planned_vertices;
        const uint64_t index_bytes = (uint64_t(c.planned_vertices) + 4ull * c.planned_polylines) * 4;
        if (vertex_bytes > 0xFFFFFFFFu || index_bytes > 0xFFFFFFFFu)
            return false;
        try
        {
            c.buffer->vertex_store.reserve(size_t(vertex_bytes));
            c.buffer->index_store.reserve(size_t(index_bytes));
        }
        catch (const std::bad_alloc &)
        {
            return false;
        }
    }
    // Planning left the cursor at the last chunk. The adds fill the chunks from the first one, so
    // this step has to come between planning and adding.
    s->cursor = 0;
    return true;
}
namespace
{
template <class ColorOf>
bool add_huge(gls_huge_polylines3d_impl &s, const point_3<double> *points, size_t count, ColorOf &&color_of,
              bool reverse)
{
    // Once the planned chunks are filled the cursor is past the end, and further lines are
    // refused. The same happens if nothing was planned.
    if (count > 0xFFFFFFFFu || s.cursor >= s.chunks.size())
        return false;
    if (count < 2)
        return true;
    polylines3d_chunk &chunk = s.chunks[s.cursor];
    try
    {
        // All chunks share one origin, taken from the first line added, so a single eye position
        // in begin_plain serves them all.
        s.take_origin(points[0]);
        auto &b = *chunk.buffer;
        const uint32_t first = b.vertex_count();
        vertex_c4ubf *v = add_vertices_checked(b, uint32_t(count));
        for (size_t i = 0; i < count; ++i)
        {
            v[i].position[0] = float(points[i].x - s.origin.x);
            v[i].position[1] = float(points[i].y - s.origin.y);
            v[i].position[2] = float(points[i].z - s.origin.z);
            const color_4<unsigned char> c = color_of(i);
            v[i].color[0] = c.r;
            v[i].color[1] = c.g;
            v[i].color[2] = c.b;
            v[i].color[3] = c.a;
        }
        group_builder g = b.begin_group(mode_line_strip, 0);
        if (!reverse)
            append_sequential_indices(g, first, uint32_t(count));
        else
            for (size_t i = count; i-- > 0;)
            {
                const uint32_t index = first + uint32_t(i);
                append_indices(g, &index, 1);
            }
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    // Moves on when the chunk has received its planned vertices. With a plan of 120, the first
    // line of 60 leaves the cursor here and the second advances it, which repeats the division
    // made by reserve.
    if (chunk.buffer->vertex_count() >= chunk.planned_vertices)
        ++s.cursor;
    return true;
}
} // namespace
bool gls_huge_polylines3d::add_polyline(const std::vector<point_3<double>> &points,
                                        const std::vector<color_4<unsigned char>> &colors, bool reverse)
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    if (s == nullptr || points.size() != colors.size())
        return false;
    return add_huge(*s, points.data(), points.size(), [&](size_t i) { return colors[i]; }, reverse);
}
bool gls_huge_polylines3d::add_polyline(const point_3<double> *points, const color_4<unsigned char> *colors,
                                        unsigned count, bool reverse)
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    // Null arrays are accepted with a count of 0, which then succeeds without adding anything.
    if (s == nullptr || (count != 0 && (points == nullptr || colors == nullptr)))
        return false;
    return add_huge(*s, points, count, [&](size_t i) { return colors[i]; }, reverse);
}
bool gls_huge_polylines3d::finish(const intrusive_ptr<view3d> &view)
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    if (s == nullptr)
        return false;
    if (s->chunks.empty())
        return true;
    // Done only now because the origin is not known until the first line is added, while the
    // chunks are created earlier, during planning.
    for (polylines3d_chunk &c : s->chunks)
        c.buffer->origin = s->origin;
    s->set_view(view);
    return true;
}
bool gls_huge_polylines3d::clear()
{
    gls_huge_polylines3d_impl *s = huge_of(m_impl);
    if (s == nullptr)
        return false;
    // The plan goes with the chunks, so adds return false until reserve and finish_reserve have
    // been called again.
    s->chunks.clear();
    s->cursor = 0;
    s->bounds = latlon_range{0, 0, 0, 0};
    s->changed();
    return true;
}
} // namespace ORVA
