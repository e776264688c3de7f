// Terrain-following indexed line strips, plain and coloured.
#include "shapes/strip_builder.h"
#include "shapes/draping_passes.h"

#include <cmath>

namespace ORVA::detail
{
namespace
{
// The index store of a buffer grows by count words; past 0xFFFFFFFF bytes no_memory throws.
void check_index_room(const base_primitive_buffer_impl &b, size_t count)
{
    if (b.index_store.size() + count * 4 > 0xFFFFFFFFu)
        no_memory();
}

// Starts a line-strip group and appends indices to it, never the same index twice in a row.
struct strip_group
{
    base_primitive_buffer_impl &buffer;
    group_builder group;
    uint32_t last = 0;
    uint32_t size = 0;

    strip_group(base_primitive_buffer_impl &b, uint64_t tag) : buffer(b)
    {
        // Checked before the group is begun, so that running out of room here throws with no group
        // opened.
        check_index_room(b, 4);
        group = b.begin_group(mode_line_strip, tag);
    }
    void add(uint32_t index)
    {
        // The size test is needed because last starts at 0, which is also a valid first index.
        if (size != 0 && index == last)
            return;
        check_index_room(buffer, 1);
        append_indices(group, &index, 1);
        last = index;
        ++size;
    }
    // A strip of one index gets it a second time.
    void finish()
    {
        // A line strip needs two indices to form a segment, so a lone one is doubled into a
        // segment of no length. A strip without indices is left empty.
        if (size == 1)
        {
            check_index_room(buffer, 1);
            append_indices(group, &last, 1);
        }
    }
};
} // namespace

bool draped_strip_builder::index_of(const latlon &p, double height, uint32_t &index)
{
    vertex_f v;
    put_position(v.position, p, height, origin);
    // Rejected before the buffer or the map is touched, so a bad point leaves nothing behind.
    if (!std::isfinite(v.position[0]) || !std::isfinite(v.position[1]) || !std::isfinite(v.position[2]))
        return false;
    // The key is the position after rounding to float, so points that round to the same three
    // floats share one vertex.
    const std::array<float, 3> key{v.position[0], v.position[1], v.position[2]};
    const auto found = vertex_index.find(key);
    if (found != vertex_index.end())
    {
        index = found->second;
        return true;
    }
    index = buffer->vertex_count();
    *add_vertices_checked(*buffer, 1) = v;
    // Entered after the vertex is stored: if adding it throws, the map holds no index without a
    // vertex.
    vertex_index.emplace(key, index);
    return true;
}

void draped_strip_builder::add_polyline(const latlon *points, unsigned count, const void *item)
{
    if (count < 2 || points == nullptr)
        return;
    // Serves the first point alone; later vertices take their height from the samples. Without a
    // surface the lift itself is the height.
    const auto height = [&](const latlon &p) {
        if (!surface)
            return lift;
        return height_mode ? surface->height_at(p, lift) : drape_height(*surface, p, lift);
    };
    uint32_t index = 0;
    // Tested before the strip is opened, so a first point that is not finite drops the whole
    // polyline without leaving an empty group.
    if (!index_of(points[0], height(points[0]), index))
        return;
    strip_group strip(*buffer, uint64_t(reinterpret_cast<uintptr_t>(item)));
    strip.add(index);
    latlonalt_line_t samples;
    for (unsigned k = 1; k < count; ++k)
    {
        samples.clear();
        if (!surface)
        {
            // On flat ground a segment yields just its end point, its start being in the strip
            // already; a repeated point yields nothing.
            if (points[k - 1] != points[k])
                samples.emplace_back(points[k], lift);
        }
        else if (height_mode)
            surface->sample_line_fast(&points[k - 1], &points[k], samples, lift);
        else
            surface->sample_line(&points[k - 1], &points[k], samples, lift);
        for (const latlonalt &s : samples)
        {
            if (!index_of(s, s.altitude, index))
            {
                // The vertices so far stay as a finished strip and the rest of the polyline is
                // dropped, not resumed behind the bad point.
                strip.finish();
                return;
            }
            strip.add(index);
        }
    }
    strip.finish();
}

// --- the coloured strips ---

size_t colored_vertex_hash::operator()(const colored_vertex_key &k) const noexcept
{
    // FNV-1a over the 16 bytes.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : k.bytes)
        h = (h ^ c) * 1099511628211ull;
    return size_t(h);
}

uint32_t shared_vertex_emitter::vertex_index(const vertex_c4ubf &v)
{
    colored_vertex_key key;
    // The key covers the whole vertex, three floats and four colour bytes. Padding would bring
    // unset bytes into the comparison and break the sharing.
    static_assert(sizeof(vertex_c4ubf) == sizeof key.bytes);
    std::memcpy(key.bytes, &v, sizeof key.bytes);
    // The match is on bytes, so 0.0 and -0.0 are different vertices here, while the float map of
    // the plain strips treats them as equal. The map holds numbers of vertices in the current
    // buffer, so it is valid for that buffer alone and has to be emptied when the buffer is
    // exchanged.
    const auto found = vertex_map.find(key);
    if (found != vertex_map.end())
        return found->second;
    const uint32_t index = buffer->vertex_count();
    *add_vertices_checked(*buffer, 1) = v;
    vertex_map.emplace(key, index);
    return index;
}

void shared_vertex_emitter::emit_colored_strip(const latloncolor *points, size_t count, uint64_t group)
{
    if (count < 2)
        return;
    strip_group strip(*buffer, group);
    const auto vertex = [&](const latlon &p, double height, const color_4<uint8_t> &c) {
        vertex_c4ubf v;
        put_position(v.position, p, height, origin);
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
        return vertex_index(v);
    };
    const latloncolor &first = points[0];
    // The first point is placed here because the loop adds just what follows it in each segment.
    strip.add(vertex(first, surface ? drape_height(*surface, first, offset) : offset, faded_color(first, alpha_factor)));
    latlonalt_line_t samples;
    for (size_t i = 1; i < count; ++i)
    {
        const latloncolor &a = points[i - 1], &b = points[i];
        // A segment without length is skipped even if its end colours differ; the next segment
        // then blends from the second point's colour.
        if (a.latitude == b.latitude && a.longitude == b.longitude)
            continue;
        if (surface)
            surface->sample_line(&a, &b, samples, offset);
        else
            samples.assign(1, latlonalt(b, offset));
        for (const latlonalt &s : samples)
            strip.add(vertex(s, s.altitude, blended_color(a, b, s, alpha_factor)));
    }
    strip.finish();
}

void drape_colored_segment_shared(const latlon_range &range, const latloncolor &a, const latloncolor &b,
                                  uint64_t group, shared_vertex_emitter &e)
{
    // The callback captures nothing and gets its context through an untyped pointer, so the
    // emitter and the group travel together in this record.
    struct receiver
    {
        shared_vertex_emitter &e;
        uint64_t group;
    } r{e, group};
    const latloncolor ends[2] = {a, b};
    // Each run inside the range becomes a strip of its own. Strips still share vertices, since the
    // emitter's map outlives the single call.
    clip_colored_runs(
        range, false, ends, 2,
        [](void *p, const latloncolor *run, size_t n, bool) {
            auto &rr = *static_cast<receiver *>(p);
            rr.e.emit_colored_strip(run, n, rr.group);
        },
        &r);
}

void new_color_vertex_buffer(intrusive_ptr<color_line_buffer> &buffer)
{
    // The new buffer is made in a separate pointer, so the caller's one stays in place if creation
    // throws.
    intrusive_ptr<color_line_buffer> fresh;
    color_line_buffer::create(fresh);
    buffer = fresh;
}
} // namespace ORVA::detail
