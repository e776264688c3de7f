// Terrain-following line strips.
#include "objects/draped_strips.h"

#include "shapes/draping_passes.h"

#include <orva/geometry/lines.h>

namespace ORVA::detail
{
namespace
{
uint32_t vertex_of(draped_strip_builder &b, const latlon &p, double height)
{
    const point_3<double> g = sphere_point(p, height);
    // The origin is subtracted in double before narrowing. Near 6,378,137 neighbouring floats are
    // 0.5 apart, so narrowing first would lose the detail.
    const std::array<float, 3> key{float(g.x - b.origin.x), float(g.y - b.origin.y), float(g.z - b.origin.z)};
    // The current vertex count is the index a new vertex will get, so it is read before the vertex
    // is added.
    const auto [it, added] = b.vertex_index.try_emplace(key, b.target->vertex_count());
    if (added)
    {
        vertex_f *v = add_vertices_checked(*b.target, 1);
        v->position[0] = key[0];
        v->position[1] = key[1];
        v->position[2] = key[2];
    }
    return it->second;
}
} // namespace

void draped_strip_builder::add_polyline(const latlon *points, unsigned count, const void *item)
{
    if (count < 2 || target == nullptr || surface == nullptr)
        return;
    // The index store must stay addressable in 32 bits: four bytes per point, with eight words to
    // spare.
    if (target->index_store.size() + (size_t(count) + 8) * 4 > 0xFFFFFFFFu)
        no_memory();
    group_builder g = target->begin_group(mode_line_strip, reinterpret_cast<uint64_t>(item));
    const auto height_at = [&](const latlon &p) {
        return height_mode ? surface->height_at(p, lift) : drape_height(*surface, p, lift);
    };
    uint32_t last = vertex_of(*this, points[0], height_at(points[0]));
    append_indices(g, &last, 1);
    uint32_t appended = 1;
    latlonalt_line_t samples;
    for (unsigned k = 1; k < count; ++k)
    {
        samples.clear();
        if (height_mode)
            surface->sample_line(&points[k - 1], &points[k], samples, lift);
        else
            surface->sample_line_fast(&points[k - 1], &points[k], samples, lift);
        for (const latlonalt &s : samples)
        {
            const latlon p(s.latitude, s.longitude);
            const uint32_t i = vertex_of(*this, p, height_mode ? s.altitude : height_at(p));
            // A segment's samples can begin at the vertex where the previous one ended; repeating
            // it would add a zero-length piece.
            if (i == last)
                continue;
            append_indices(g, &i, 1);
            last = i;
            ++appended;
        }
    }
    // When the samples all fall on the first vertex, it is doubled so the strip still has two
    // indices.
    if (appended == 1)
        append_indices(g, &last, 1);
}
} // namespace ORVA::detail
