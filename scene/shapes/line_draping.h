// Turning lines into the geometry of one terrain tile: great-circle densification, clipping of
// great-circle segments to a tile's edge planes, terrain-following line strips, extruded curtains,
// and the per-vertex-colour form of the line draping.
#pragma once

#include "shapes/draping_passes.h"

#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
using line_buffer = primitive_buffer1<vertex_f>::inner;
using color_line_buffer = primitive_buffer2<vertex_c4ubf>::inner;

// One degree, the step of the great-circle densification.
inline constexpr double kGreatCircleStep = 0.017453292519943295;

// Appends the points of the great circle from a to b on the sphere (centre, radius): A, then the
// points 1, 2, ... degrees from A while below the central angle, then B; A and B alone when they
// lie less than 10 m apart. Every call writes both its ends.
void densify_great_circle(const point_3<double> &centre, double radius, const latlon &a, const latlon &b,
                          std::vector<point_3<double>> &out);
// The densification of every pair of consecutive points (not the closing pair) on the globe.
void densify_line(const latlon *points, size_t count, std::vector<point_3<double>> &out);

// A plane through the sphere's centre: n . p = 0, n not normalised.
struct centre_plane
{
    vector_3<double> normal;
    double distance(const point_3<double> &p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z; }
};
// The plane of a meridian: through the centre, the pole and the point of that longitude on the
// equator. Positive to the east.
centre_plane meridian_plane(double longitude);
// The plane of a tile's latitude edge along the great circle through its two corners; within 1e-6
// of a pole the opposite edge's corners turned by pi are taken. Positive to the north.
centre_plane edge_plane(const latlon_range &range, double latitude);
// Keeps the part of P-Q inside plane 1 (s1 >= 0) and outside plane 2 (s2 < 0); false when nothing
// is left.
bool clip_segment_to_planes(point_3<double> &p, point_3<double> &q, const centre_plane &plane1,
                            const centre_plane &plane2);

// Writes line geometry of one tile: vertices relative to the origin, on the tile's terrain lifted
// by the offset.
struct drape_emitter
{
    line_buffer *buffer = nullptr;
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<surface_elevation> surface;
    double offset = 0;

    // One line strip over the points following the terrain (closed: from the last point on).
    void emit_strip(const latlon *points, size_t count, uint64_t group, bool closed);
    // The vertex of a point at a height above the sphere.
    void write(const latlon &p, double height);
};

// What an extruded line draws: group data of the top line and of the faces, and the parts.
struct extrude_style
{
    uint64_t line_group = 0;
    uint64_t face_group = 0;
    bool top_line = true;
    bool walls = true;
    bool wall_faces = true;
    bool wall_edges = false;
};
// A curtain: the top line at offset above the sphere (plus each point's own altitude), its walls
// down to altitude 0. End flags bit 0 / bit 1: the first / last point is a real end of the line.
void emit_extruded(drape_emitter &e, const latlon *points, size_t count, const extrude_style &style, bool closed,
                   uint32_t end_flags);
void emit_extruded(drape_emitter &e, const latlonalt *points, size_t count, const extrude_style &style,
                   bool closed, uint32_t end_flags);

// A line cut to the tile and draped: the whole line when it lies in the closed range, otherwise the
// joined runs left by the four edge clippers.
void drape_polyline(const latlon_range &range, bool closed, const latlon *points, size_t count, uint64_t group,
                    drape_emitter &e);
void drape_polyline_extruded(const latlon_range &range, bool closed, const latlon *points, size_t count,
                             const extrude_style &style, drape_emitter &e);

// --- per-vertex colours ---

// The colour bytes of a point of a coloured line, red first.
inline color_4<uint8_t> color_bytes(uint32_t word) noexcept
{
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}
inline uint32_t color_word(const color_4<uint8_t> &c) noexcept
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// The crossing of p1-p2 with a latitude edge (latitude_edge) or a longitude edge at e, its colour
// blended along the segment's dominant coordinate.
latloncolor edge_crossing_color(double e, const latloncolor &p1, const latloncolor &p2, bool latitude_edge);

// The coloured edge clippers, by the rules of the plain ones.
bool clip_colored_line_north(const latlon_range &range, bool closed, const latloncolor *points,
                             const uint8_t *codes, size_t count, std::vector<latloncolor> &out,
                             std::vector<uint8_t> &out_codes);
bool clip_colored_line_west(const latlon_range &range, bool closed, const latloncolor *points, const uint8_t *codes,
                            size_t count, std::vector<latloncolor> &out, std::vector<uint8_t> &out_codes);
bool clip_colored_line_south(const latlon_range &range, bool closed, const latloncolor *points,
                             const uint8_t *codes, size_t count, std::vector<latloncolor> &out,
                             std::vector<uint8_t> &out_codes);
bool clip_colored_line_east(const latlon_range &range, bool closed, const latloncolor *points, const uint8_t *codes,
                            size_t count, std::vector<latloncolor> &out, std::vector<uint8_t> &out_codes);

// The colour of a line's first vertex: the point's bytes with its alpha times the factor
// (a / 255 x factor x 255 in single precision, truncated).
color_4<uint8_t> faded_color(const latloncolor &p, float alpha_factor) noexcept;
// The colour of a terrain sample s on the segment a-b: t along the dominant coordinate (1 at a, 0 at
// b), each byte end + (start - end) x t truncated, the alpha then times the factor.
color_4<uint8_t> blended_color(const latloncolor &a, const latloncolor &b, const latlon &s,
                               float alpha_factor) noexcept;

// Receives one run of a clipped coloured polyline (closed only when the whole line was inside).
using colored_run_sink = void (*)(void *receiver, const latloncolor *points, size_t count, bool closed);
// The runs of a coloured polyline inside the range: the whole line (with its closed flag) when every
// point lies in the closed range, else the open joined runs of the four coloured edge clippers.
void clip_colored_runs(const latlon_range &range, bool closed, const latloncolor *points, size_t count,
                       colored_run_sink sink, void *receiver);

struct colored_drape_emitter
{
    color_line_buffer *buffer = nullptr;
    point_3<double> origin{0, 0, 0};
    intrusive_ptr<surface_elevation> surface;
    double offset = 0;
    float alpha_factor = 1;

    // One line strip; the colours run along each segment from its start to its end.
    void emit_strip(const latloncolor *points, size_t count, uint64_t group, bool closed);
};
void drape_colored_polyline(const latlon_range &range, bool closed, const latloncolor *points, size_t count,
                            uint64_t group, colored_drape_emitter &e);
} // namespace ORVA::detail
