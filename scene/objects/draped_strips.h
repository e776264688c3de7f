// Terrain-following line strips: the pieces of a tile's grid lines, outlines and arrows, each one
// indexed line strip in the tile's vertex buffer, sampled where it crosses the elevation grid and
// sharing vertices with the pieces before it through an exact-coordinate index.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/terrain_surface.h>

#include <array>
#include <cstdint>
#include <map>

namespace ORVA::detail
{
struct draped_strip_builder
{
    // The index of every vertex already in the buffer, by its exact coordinates.
    std::map<std::array<float, 3>, uint32_t> vertex_index;
    primitive_buffer_family<vertex_f>::inner *target = nullptr;
    // Subtracted from every vertex: the tile's drawing origin.
    point_3<double> origin{0, 0, 0};
    const surface_elevation *surface = nullptr;
    // Metres added to every terrain height.
    double lift = 0;
    // false: heights and samples from the elevation grid (none in surface modes 2 and 5); true:
    // the surface's own heights and sampling.
    bool height_mode = false;

    // One line strip through the polyline (nothing for fewer than two points); item is the group's
    // key for the buffer's group callback.
    void add_polyline(const latlon *points, unsigned count, const void *item);
    // The form the tile clippers hand their runs to.
    void append_run(const latlon *points, unsigned count, uint64_t tag)
    {
        add_polyline(points, count, reinterpret_cast<const void *>(tag));
    }
};
} // namespace ORVA::detail
