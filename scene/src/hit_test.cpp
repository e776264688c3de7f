// The intersection context, the ray/triangle test and the face and vertex tests of the buffers.
#include <orva/scene/hit_test.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/serial_id.h>

#include "camera_math.h"
#include "gl_api.h"
#include "group_walk.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace ORVA::detail
{
namespace
{
// The position of record i, widened to double.
template <class P> point_3<double> position_of(const char *records, uint32_t record_size, uint32_t i)
{
    // The position must be the first three P values of a record. memcpy reads them without
    // requiring the record to be aligned for P, and i is widened before the multiplication so that
    // a large store does not wrap at 32 bits.
    P p[3];
    std::memcpy(p, records + static_cast<size_t>(i) * record_size, sizeof p);
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// The face test of one buffer's groups.
template <class P> class face_walk
{
public:
    // The sign, the base and the pick box choice are fixed here for the whole walk, so every group
    // of one buffer is tested under the same culling. The context is held by reference and must
    // outlive the walk.
    face_walk(intersection_context &context, int sign, const point_3<double> &base, const char *records,
              uint32_t record_size, uint32_t vertex_count, void *hit_value)
        : m_context(context), m_sign(sign), m_base(base), m_records(records), m_record_size(record_size),
          m_vertex_count(vertex_count), m_hit_value(hit_value), m_box(context.has_pick_box())
    {
    }

    // Breaks one group into triangles in the way GL assembles its mode and passes each to test.
    // Hits are written into the context, so nothing is returned.
    void group(const stream_group &g)
    {
        const uint32_t *i = g.indices;
        const uint32_t n = g.count;
        // Kept in a member because test reports it as hit_index when a triangle of this group
        // becomes the nearest hit.
        m_tag = g.tag;
        switch (g.mode)
        {
        case mode_triangles:
            // Indices that do not fill a last triangle are ignored: 7 indices give the triangles
            // at 0 and 3, and the seventh is never read.
            for (uint32_t k = 0; k + 3 <= n; k += 3)
                test(i[k], i[k + 1], i[k + 2], m_sign, false);
            break;
        case mode_quads:
            for (uint32_t k = 0; k + 4 <= n; k += 4)
            {
                // The quad is cut along the diagonal from its first to its third corner. Both
                // halves keep the quad's winding, so one sign serves for both.
                test(i[k], i[k + 1], i[k + 2], m_sign, false);
                test(i[k + 2], i[k + 3], i[k], m_sign, false);
            }
            break;
        case mode_triangle_fan:
        case mode_polygon:
            // Five indices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three give nothing.
            // A polygon is cut the same way, which covers its area exactly when it is convex, as
            // GL requires.
            for (uint32_t k = 2; k < n; ++k)
                test(i[0], i[k - 1], i[k], m_sign, false);
            break;
        case mode_triangle_strip:
        case mode_quad_strip:
        {
            if (n < 4)
                break;
            // (a0, b0, a1) and (b0, b1, a1) wind against GL's strip triangles and quad-strip quads,
            // so both strips take the opposite sign.
            const int sign = -m_sign;
            // Each step joins the previous pair of indices to the next one. For indices 0 to 5 the
            // triangles are (0, 2, 1), (2, 3, 1), then (2, 4, 3), (4, 5, 3). Strips are also the
            // only modes that pass m_box, so the pick box never rejects a triangle of another
            // mode.
            uint32_t a0 = i[0];
            uint32_t a1 = i[1];
            for (uint32_t k = 2; k + 2 <= n; k += 2)
            {
                const uint32_t b0 = i[k];
                const uint32_t b1 = i[k + 1];
                test(a0, b0, a1, sign, m_box);
                test(b0, b1, a1, sign, m_box);
                a0 = b0;
                a1 = b1;
            }
            break;
        }
        default:
            // Points and lines have no faces.
            break;
        }
    }

private:
    // The checks run in a fixed order: the index range before any record is read, then the cheap
    // box test, then the ray test, and the context changes only after all three have passed.
    void test(uint32_t i0, uint32_t i1, uint32_t i2, int sign, bool use_box)
    {
        // An index past the records names no vertex; its triangle is not there to hit.
        if (i0 >= m_vertex_count || i1 >= m_vertex_count || i2 >= m_vertex_count)
            return;
        const point_3<double> v0 = at(i0);
        const point_3<double> v1 = at(i1);
        const point_3<double> v2 = at(i2);
        // The box is compared with vertices that already have the base added, so its corners must
        // be in the same coordinates as the ray.
        if (use_box && !triangle_box_overlap(m_context.pick_box_low, m_context.pick_box_high, v0, v1, v2))
            return;
        double t = 0;
        if (!intersect_ray_triangle(v0, v1, v2, m_context.ray_origin, m_context.ray_direction, sign,
                                    m_context.tolerance, t))
            return;
        // An equal distance replaces the earlier hit, so of two coincident faces the one walked
        // last is reported. The four fields are written together and always describe the same hit.
        if (m_context.nearest >= t)
        {
            m_context.nearest = t;
            m_context.hit_kind = m_context.kind;
            m_context.hit_object = m_hit_value;
            m_context.hit_index = m_tag;
        }
    }
    point_3<double> at(uint32_t i) const
    {
        // The base is added after the widening to double, so float records lose no precision to a
        // large origin.
        const point_3<double> p = position_of<P>(m_records, m_record_size, i);
        return {m_base.x + p.x, m_base.y + p.y, m_base.z + p.z};
    }

    intersection_context &m_context;
    const int m_sign;
    const point_3<double> m_base;
    const char *m_records;
    const uint32_t m_record_size;
    const uint32_t m_vertex_count;
    // Only carried through to hit_object; nothing in the walk looks behind it.
    void *const m_hit_value;
    const bool m_box;
    uint64_t m_tag = 0;
};

// Common path of the face tests. P is the type of the stored coordinates and header_words the size
// of a group header, which decides what walk_groups puts into the tag.
template <class P>
void faces(intersection_context &context, const render_state *state, const point_3<double> &origin,
           const void *records, uint32_t record_size, uint32_t vertex_count, const uint32_t *begin,
           const uint32_t *end, const uint32_t *stream_end, uint32_t header_words, void *hit_value)
{
    // Resolved once for the whole buffer. The call also updates the context's current_state and
    // last_state.
    const int sign = context.culling_sign(state);
    // The context's origin places the object and the other origin places the buffer within it;
    // their sum takes a record to the ray's coordinates.
    const point_3<double> base{context.origin.x + origin.x, context.origin.y + origin.y,
                               context.origin.z + origin.z};
    face_walk<P> walk(context, sign, base, static_cast<const char *>(records), record_size, vertex_count,
                      hit_value);
    // Answering true for every group keeps the walk going to the end, because a nearer face may
    // still follow the first one hit.
    walk_groups(begin, end, stream_end, header_words, [&walk](const stream_group &g) {
        walk.group(g);
        return true;
    });
}

// Offers the leading records to pick_point, which keeps its best depth in the record itself. The
// answer for a single vertex is dropped here.
template <class P>
void vertices(vertex_pick_record &record, const point_3<double> &origin, uint32_t count, const void *records,
              uint32_t record_size)
{
    // vertex_limit caps the test even when the store holds more records, and count keeps the reads
    // inside the store when the limit is the larger one.
    const uint32_t n = std::min(count, record.vertex_limit);
    const point_3<double> base{record.offset.x + origin.x, record.offset.y + origin.y, record.offset.z + origin.z};
    for (uint32_t i = 0; i < n; ++i)
    {
        const point_3<double> r = position_of<P>(static_cast<const char *>(records), record_size, i);
        pick_point(record, point_3<double>{base.x + r.x, base.y + r.y, base.z + r.z});
    }
}
} // namespace

// Accepts a point that lies inside all pick planes and nearer than the best so far. The record
// changes only on success, so a rejected point leaves the earlier best in place.
bool pick_point(vertex_pick_record &record, const point_3<double> &p)
{
    const double *plane = record.depth_plane;
    const double d = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    // The test is written as a negation so that a NaN depth is rejected. The upper bound is
    // strict: with minimum_depth 0 and best_depth 10, a point at 10 is refused and one at 9.5 goes
    // on to the planes, so the first of equal points wins.
    if (!(record.minimum_depth <= d && d < record.best_depth))
        return false;
    for (uint32_t k = 0; k < record.plane_count; ++k)
    {
        const double *q = record.pick_planes[k];
        // The pick planes use minimum_depth as their bound too, so a point slightly behind a plane
        // still passes when that value is negative.
        if (q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3] < record.minimum_depth)
            return false;
    }
    record.best_depth = d;
    return true;
}

intersection_context::intersection_context(const point_3<double> &ray_origin_,
                                           const vector_3<double> &ray_direction_,
                                           const render_state *default_state_, const point_3<double> &origin_,
                                           double tolerance_)
    : origin(origin_), default_state(default_state_), state_serial(next_serial_id()), ray_origin(ray_origin_),
      ray_direction(ray_direction_), nearest(DBL_MAX), tolerance(tolerance_)
{
    // The culling state is read back from GL, so a GL context must be current when this object is
    // made.
    gl_api &api = gl();
    current_state.mask = kStateCullFace | kStateFrontFace;
    // The capability is put in exactly one of the two masks, the form culling_sign reads. These
    // values answer it until it is given a state other than last_state.
    if (api.glIsEnabled(GL_CULL_FACE))
        current_state.enable_bits = kCapCullFace;
    else
        current_state.disable_bits = kCapCullFace;
    GLint value = 0;
    api.glGetIntegerv(GL_CULL_FACE_MODE, &value);
    // Any mode other than GL_FRONT is stored as 1, which culling_sign reads as culling the back
    // faces.
    current_state.cull_face = value == GL_FRONT ? 0 : 1;
    value = 0;
    api.glGetIntegerv(GL_FRONT_FACE, &value);
    current_state.front_face = value == GL_CW ? 1 : 0;
}

intersection_context::~intersection_context() = default;

// Merges state over the default state and turns the result into the sign for
// intersect_ray_triangle: 0 tests both sides, +1 and -1 keep one winding.
int intersection_context::culling_sign(const render_state *state)
{
    // The cache goes by address alone. A state whose contents change behind the same pointer is
    // not merged again until another pointer has been passed.
    if (state != last_state)
    {
        const render_state fallback{uncounted};
        const render_state &def = default_state != nullptr ? *default_state : fallback;
        uint32_t enable = def.enable_bits;
        uint32_t disable = def.disable_bits;
        uint8_t cull = def.cull_face;
        uint8_t front = def.front_face;
        if (state != nullptr)
        {
            // Keeps the default's bits only for capabilities the state names in neither mask. If
            // the default enables bit 1 and the state disables it, keep drops that bit, enable
            // loses it and disable gains it, so the state wins.
            const uint32_t keep = ~(state->enable_bits | state->disable_bits) & 0xFFFF;
            enable = (def.enable_bits & keep) | state->enable_bits;
            disable = (def.disable_bits & keep) | state->disable_bits;
            // The face settings carry over only when the state's mask marks them as set; otherwise
            // the default's values stay.
            if (state->mask & kStateCullFace)
                cull = state->cull_face;
            if (state->mask & kStateFrontFace)
                front = state->front_face;
        }
        current_state.enable_bits = enable;
        current_state.disable_bits = disable;
        current_state.front_face = front;
        // With culling off the old cull_face may stay behind. It is not read in that case, because
        // the function returns 0 before it looks at the value.
        if (enable & kCapCullFace)
            current_state.cull_face = cull;
        last_state = state;
    }
    if ((current_state.enable_bits & kCapCullFace) == 0)
        return 0;
    // A triangle GL sees counter-clockwise has det > 0 for a ray from the eye: +1 keeps exactly
    // the faces GL draws, the fronts under back culling and the backs under front culling.
    const bool cull_back = current_state.cull_face != 0;
    const bool counter_clockwise = current_state.front_face == 0;
    return cull_back == counter_clockwise ? 1 : -1;
}

// The Möller–Trumbore test. For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25,
// 1) along (0, 0, -1), det is 1, tp and qd are 0.25 and the distance is 1. The distance counts in
// lengths of ray_direction, so hits compare only between rays of equal direction length.
bool intersect_ray_triangle(const point_3<double> &v0, const point_3<double> &v1, const point_3<double> &v2,
                            const point_3<double> &ray_origin, const vector_3<double> &ray_direction, int sign,
                            double e, double &distance)
{
    const vector_3<double> d{ray_direction.x, ray_direction.y, ray_direction.z};
    const vector_3<double> e1 = diff(v1, v0);
    const vector_3<double> e2 = diff(v2, v0);
    const vector_3<double> p = cross(d, e2);
    const double det = dot(e1, p);
    const vector_3<double> t = diff(ray_origin, v0);
    const vector_3<double> q = cross(t, e1);
    const double tp = dot(t, p);
    const double qd = dot(q, d);
    if (sign < 0)
    {
        if (det >= 0)
            return false;
        // det is negative here, so multiplying the bounds by it turns every inequality round. With
        // e 0 and det -2, tp must lie between -2 and 0. No division is needed to reject a
        // triangle.
        if (!(-e * det >= tp && tp >= det * (1 + e) && qd <= -e * det && tp + qd >= det * (1 + e)))
            return false;
    }
    else if (sign > 0)
    {
        if (det <= 0)
            return false;
        if (!(tp >= -e * det && tp <= det * (1 + e) && qd >= -e * det && tp + qd <= det * (1 + e)))
            return false;
    }
    else
    {
        // A zero determinant means a ray parallel to the plane or a triangle without area, and the
        // division below must not see it.
        if (det == 0)
            return false;
        // Widened by e on every edge, as the culled tests are: a ray along the diagonal two
        // triangles of a quad share meets them both.
        const double inverse = 1 / det;
        const double u = tp * inverse;
        const double v = qd * inverse;
        if (!(u >= -e && u <= 1 + e && v >= -e && u + v <= 1 + e))
            return false;
    }
    // Every branch above has excluded a zero det. The distance is written even when the plane lies
    // behind the ray's origin and the answer is false, so callers must check the result before
    // using it.
    distance = dot(q, e2) / det;
    return distance >= 0;
}

// The base class gets the first direction as its ray. With no directions it gets the zero vector,
// for which det is always 0, so the base ray hits no triangle.
multiple_intersection_context::multiple_intersection_context(const point_3<double> &ray_origin_,
                                                             const vector_3<double> *directions, size_t count,
                                                             const render_state *default_state_,
                                                             const point_3<double> &origin_, double tolerance_)
    : intersection_context(ray_origin_, count > 0 ? directions[0].normalized() : vector_3<double>{0, 0, 0},
                           default_state_, origin_, tolerance_),
      ray_nearest(count, DBL_MAX)
{
    // All rays start at one origin, and rays[i] belongs to ray_nearest[i], so both must keep the
    // same length and order.
    rays.reserve(count);
    for (size_t i = 0; i < count; ++i)
        rays.push_back({ray_origin_, directions[i].normalized()});
}

multiple_intersection_context::~multiple_intersection_context() = default;

// The values are saved in the context itself, not in this guard, so a second guard on the same
// context overwrites what the first one saved. The context must not be null here.
saved_draw_fields::saved_draw_fields(intersection_context *context) noexcept : m_context(context)
{
    context->saved_nearest = context->nearest;
    context->saved_hit_kind = context->hit_kind;
    context->saved_hit_object = context->hit_object;
    context->saved_hit_index = context->hit_index;
    context->saved_kind = context->kind;
}

saved_draw_fields::~saved_draw_fields()
{
    if (m_context != nullptr)
        restore();
}

// May be called before the destructor. m_context stays set, so the destructor writes the saved
// values once more and also undoes changes made in between.
void saved_draw_fields::restore() noexcept
{
    if (m_context == nullptr)
        return;
    intersection_context &c = *m_context;
    c.nearest = c.saved_nearest;
    c.hit_kind = c.saved_hit_kind;
    c.hit_object = c.saved_hit_object;
    c.hit_index = c.saved_hit_index;
    c.kind = c.saved_kind;
}

// Tests the box as twelve triangles. The corners must already be in the ray's coordinates, since
// the context's origin is not added. On a hit only nearest and hit_kind change; hit_object and
// hit_index stay as they were.
bool intersect_box(intersection_context &context, const point_3<double> (&corners)[8])
{
    // Corners 0 to 3 form one face and 4 to 7 the opposite one, with corner i + 4 joined to corner
    // i. Each row goes round its face, so (0, 4, 7) and (0, 7, 3) fill the first.
    static constexpr int kFaces[6][4] = {{0, 4, 7, 3}, {3, 7, 6, 2}, {1, 5, 4, 0},
                                         {2, 6, 5, 1}, {4, 5, 6, 7}, {0, 3, 2, 1}};
    bool hit = false;
    for (const auto &f : kFaces)
        for (int t = 0; t < 2; ++t)
        {
            const point_3<double> &v0 = corners[f[0]];
            const point_3<double> &v1 = corners[f[t == 0 ? 1 : 2]];
            const point_3<double> &v2 = corners[f[t == 0 ? 2 : 3]];
            // Both windings, each with the test's outward tolerance, so that a ray along a face's
            // diagonal still meets it.
            for (int sign : {-1, 1})
            {
                double distance = 0;
                if (intersect_ray_triangle(v0, v1, v2, context.ray_origin, context.ray_direction, sign,
                                           context.tolerance, distance) &&
                    distance <= context.nearest)
                {
                    // The search goes on after a hit, because a later face may be nearer; the last
                    // one accepted is the nearest.
                    context.nearest = distance;
                    context.hit_kind = context.kind;
                    hit = true;
                }
            }
        }
    return hit;
}

// Compares the triangle's bounds with the box on each axis. It may accept a triangle that passes
// beside a corner of the box, but it never rejects one that touches it: a box from 0 to 1 and
// coordinates 1, 2, 3 still overlap.
bool triangle_box_overlap(const point_3<double> &low, const point_3<double> &high, const point_3<double> &v0,
                          const point_3<double> &v1, const point_3<double> &v2)
{
    auto axis = [](double lo, double hi, double a, double b, double c) {
        return hi >= std::min({a, b, c}) && lo <= std::max({a, b, c});
    };
    return axis(low.x, high.x, v0.x, v1.x, v2.x) && axis(low.y, high.y, v0.y, v1.y, v2.y) &&
           axis(low.z, high.z, v0.z, v1.z, v2.z);
}

void base_primitive_buffer_impl::intersect_triangles(intersection_context &context, const render_state *state,
                                                     const point_3<double> &origin, const void *records,
                                                     uint32_t record_size, uint32_t vertex_count,
                                                     const uint32_t *begin, const uint32_t *end,
                                                     const uint32_t *stream_end, uint64_t hit_value)
{
    // These streams have four-word headers, so hit_index receives the full 64-bit tag. The hit
    // value travels as a pointer-sized integer.
    faces<double>(context, state, origin, records, record_size, vertex_count, begin, end, stream_end, 4,
                  reinterpret_cast<void *>(static_cast<uintptr_t>(hit_value)));
}

void base_primitive_buffer_impl::intersect_triangles_f(intersection_context &context, const render_state *state,
                                                       const point_3<double> &origin, const void *records,
                                                       uint32_t record_size, uint32_t vertex_count,
                                                       const uint32_t *begin, const uint32_t *end,
                                                       const uint32_t *stream_end, uint64_t hit_value)
{
    faces<float>(context, state, origin, records, record_size, vertex_count, begin, end, stream_end, 4,
                 reinterpret_cast<void *>(static_cast<uintptr_t>(hit_value)));
}

void base_primitive_buffer_impl::intersect_vertices(vertex_pick_record &record, const point_3<double> &origin,
                                                    uint32_t count, const void *records, uint32_t record_size)
{
    vertices<double>(record, origin, count, records, record_size);
}

void base_primitive_buffer_impl::intersect_vertices_f(vertex_pick_record &record, const point_3<double> &origin,
                                                      uint32_t count, const void *records, uint32_t record_size)
{
    vertices<float>(record, origin, count, records, record_size);
}

void base_primitive_buffer_impl::intersect_records(intersection_context &context, const char *records,
                                                   uint32_t count, const uint32_t *stream,
                                                   uint32_t stream_words) const
{
    // The limit decides where a group may start and stream_words how far it may reach. With a
    // limit of 10 in a stream of 30 words, a group starting at word 8 and ending at word 14 is
    // still tested whole.
    const uint32_t limit = std::min(word_limit, stream_words);
    // The two functions share one signature and differ only in the coordinate type they read,
    // which must match the record layout.
    auto test = m_layout.doubles ? &intersect_triangles : &intersect_triangles_f;
    test(context, state.get(), origin, records, m_layout.record_size, count, stream, stream + limit,
         stream + stream_words, callback_value);
}

void base_primitive_buffer_impl::intersect_record_vertices(vertex_pick_record &record, const char *records,
                                                           uint32_t count) const
{
    if (m_layout.doubles)
        intersect_vertices(record, origin, count, records, m_layout.record_size);
    else
        intersect_vertices_f(record, origin, count, records, m_layout.record_size);
}

void base_primitive_buffer_impl::intersect(intersection_context &context)
{
    intersect_records(context, vertex_store.cdata(), vertex_count(),
                      reinterpret_cast<const uint32_t *>(index_store.cdata()), word_count());
}

void base_primitive_buffer_impl::intersect_vertices(vertex_pick_record &record)
{
    intersect_record_vertices(record, vertex_store.cdata(), vertex_count());
}

void base_fixed_primitive_buffer_impl::intersect(intersection_context &context)
{
    intersect_records(context, m_vertices, vertex_count, m_words, word_count);
}

void base_fixed_primitive_buffer_impl::intersect_vertices(vertex_pick_record &record)
{
    intersect_record_vertices(record, m_vertices, vertex_count);
}

void base_ext_primitive_buffer_impl::intersect_triangles(intersection_context &context, const render_state *state,
                                                         const point_3<double> &origin, const void *records,
                                                         uint32_t record_size, uint32_t vertex_count,
                                                         const uint32_t *stream, uint32_t word_count,
                                                         void *hit_value)
{
    // The three-word header makes the tag a material index, and that is what hit_index receives.
    // The stream has no separate limit, so its end serves as both bounds.
    faces<float>(context, state, origin, records, record_size, vertex_count, stream, stream + word_count,
                 stream + word_count, 3, hit_value);
}

void base_ext_primitive_buffer_impl::intersect(intersection_context &context)
{
    if (!attached())
        return;
    // No origin of its own is added; the context's origin alone places these vertices.
    intersect_triangles(context, state.get(), point_3<double>{0, 0, 0}, m_vertices, m_layout.record_size,
                        m_vertex_count, m_stream, m_word_count, hit_value);
}
} // namespace ORVA::detail
