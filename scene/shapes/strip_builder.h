// Terrain-following indexed line strips for one tile: each piece of a line becomes one line strip
// in the tile's buffer, sampled where it crosses the elevation grid, and every vertex already in
// the buffer (an earlier piece's end, a shared joint of a network) is reused through an index of
// the exact vertex coordinates. The coloured counterpart keys its index on position and colour.
#pragma once

#include "shapes/line_draping.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>

namespace ORVA::detail
{
// Builds line strips into one float-vertex buffer. Set up by the calling shape for one tile.
struct draped_strip_builder
{
    // Vertices already in the buffer, ordered by x, then y, then z. Only finite vertices enter it
    // (a NaN would break the ordering).
    std::map<std::array<float, 3>, uint32_t> vertex_index;
    line_buffer *buffer = nullptr;
    // Subtracted from every vertex: the tile's drawing origin.
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<surface_elevation> surface;
    // Metres added to every terrain height.
    double lift = 0;
    // False: heights interpolated in the elevation grid (none in the flat modes 2 and 5) and samples
    // at its crossings; true: the surface's conservative heights and its quick sampling.
    bool height_mode = false;

    // One line strip through the terrain samples of the polyline; the item is the group's data for
    // the buffer's per-group callback. Fewer than two points give nothing; a vertex with a
    // non-finite coordinate ends the piece before it.
    void add_polyline(const latlon *points, unsigned count, const void *item);
    // The sink of the range clippers (clip_line_to_range): a run of a clipped line, its tag as the
    // group data.
    void append_run(const latlon *points, unsigned count, uint64_t tag)
    {
        add_polyline(points, count, reinterpret_cast<const void *>(uintptr_t(tag)));
    }

    // The index of the vertex (added when new); false for a non-finite vertex.
    bool index_of(const latlon &p, double height, uint32_t &index);
};

// The coloured vertex key: the 16 bytes of position and colour, compared bytewise.
struct colored_vertex_key
{
    unsigned char bytes[16];
    bool operator==(const colored_vertex_key &o) const noexcept { return std::memcmp(bytes, o.bytes, 16) == 0; }
};
struct colored_vertex_hash
{
    size_t operator()(const colored_vertex_key &k) const noexcept;
};

// Builds coloured line strips into one float-vertex plus colour-byte buffer, storing every distinct
// vertex once.
struct shared_vertex_emitter
{
    std::unordered_map<colored_vertex_key, uint32_t, colored_vertex_hash> vertex_map;
    intrusive_ptr<color_line_buffer> buffer;
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<surface_elevation> surface;
    double offset = 0;
    float alpha_factor = 1;

    // One line strip through the points' terrain samples, the colours blended along each segment;
    // a sample's index is appended only when it differs from the last one, and a strip of one index
    // gets it twice.
    void emit_colored_strip(const latloncolor *points, size_t count, uint64_t group);
    // The index of the vertex: the one stored with the same 16 bytes, else a new one.
    uint32_t vertex_index(const vertex_c4ubf &v);
};

// The segment a-b cut to the tile and drawn through the shared-vertex emitter.
void drape_colored_segment_shared(const latlon_range &range, const latloncolor &a, const latloncolor &b,
                                  uint64_t group, shared_vertex_emitter &e);

// A new empty float-vertex plus colour-byte buffer in the pointer (the previous one released).
void new_color_vertex_buffer(intrusive_ptr<color_line_buffer> &buffer);
} // namespace ORVA::detail
