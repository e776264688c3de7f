// Laying latitude/longitude geometry on one terrain tile: triangles are cut along the tile's DEM
// cells so that every piece lies in one plane of the terrain triangulation and are appended to a
// primitive buffer as earth-centred vertices; polylines are cut to the tile's box and each visible
// run goes to the caller's line builder. The map shapes and the vector-tile builder share these.
//
// Positions are radians, latitude first; in the plane operations x is the latitude and y the
// longitude. A vertex is bl2g(latitude, longitude) x (earth_radius + altitude) minus the target's
// origin. The functions keep no state: any thread may call them with a buffer of its own.
#pragma once

#include <orva/geodata/dem_data.h>
#include <orva/geometry/values.h>
#include <orva/scene/primitive_buffer.h>

#include "shapes/edge_clip.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ORVA::detail
{
// What draping reads of a tile's elevation surface: its DEM and its surface mode (2 and 5 are
// the flat modes, in which no DEM height applies).
struct drape_surface
{
    const dem_data &dem;
    int32_t mode;

    bool flat() const noexcept { return mode == 2 || mode == 5; }
};

// The context of one draping call over a buffer of Vertex records. Vertices are appended to the
// buffer's vertex store; its index store is left to the caller, who adds one triangles group over
// the new vertices.
template <class Vertex> struct basic_drape_target
{
    typename primitive_buffer_family<Vertex>::inner &buffer;
    double origin_x;
    double origin_y;
    double origin_z;
    drape_surface surface;
    // Metres added to every height.
    double height_offset;
};

// 12-byte float positions.
using drape_target = basic_drape_target<vertex_f>;
// Double positions: the same pieces without the rounding to float.
using precise_drape_target = basic_drape_target<vertex_d>;
// 16-byte float positions followed by the colour bytes, copied unchanged into every vertex.
struct colored_drape_target : basic_drape_target<vertex_c4ubf>
{
    color_4<unsigned char> color;
};

// Three indices into the caller's point array per triangle.
using triangle_list = std::span<const triplet<uint64_t>>;

// Drapes every triangle of the list, in list order, on the target's tile. A triangle without
// extent in latitude or longitude, with a NaN coordinate or with an index not below count gives
// nothing; vertices outside the tile are cut off at its border cells.
void drape_triangles(drape_target &target, const latlon *points, uint64_t count, triangle_list triangles);
void drape_triangles(precise_drape_target &target, const latlon *points, uint64_t count, triangle_list triangles);
void drape_colored_triangles(colored_drape_target &target, const latlon *points, uint64_t count,
                             triangle_list triangles);
// The name the mesh shapes know the coloured form by; it drapes triangles, not segments.
inline void drape_line_segments(colored_drape_target &target, const latlon *points, uint64_t count,
                                triangle_list triangles)
{
    drape_colored_triangles(target, points, count, triangles);
}

// Clips the subject triangle against the clip triangle from its edge `edge` (0 for all three) and
// appends the surviving pieces, three vertices each, in the winding of the subject. Inside an
// edge is a x + b y + c > 0 for its line from C[k] to C[k + 1]; a vertex on the line is outside.
// Crossings take latitude, longitude and altitude interpolated along the clip edge.
void clip_triangle_by_triangle(drape_target &target, const latlonalt (&subject)[3], const latlonalt (&clip)[3],
                               int edge);
void clip_triangle_by_triangle(precise_drape_target &target, const latlonalt (&subject)[3],
                               const latlonalt (&clip)[3], int edge);
void clip_colored_triangle_by_triangle(colored_drape_target &target, const latlonalt (&subject)[3],
                                       const latlonalt (&clip)[3], int edge);

// A segment (x0, y0) to (x1, y1) and the line a x + b y + c = 0.
struct segment_record
{
    double x0;
    double y0;
    double x1;
    double y1;
};
struct line_record
{
    double a;
    double b;
    double c;
};

// The line through P1 and P2 (x = latitude, y = longitude), with (a, b) a unit vector when its
// length is at least 1e-10 and left as it is otherwise; the left side of P1 -> P2 is positive.
line_record line_from_points(const latlon &p1, const latlon &p2);
line_record line_from_segment(const segment_record &s);
// The point P1 + t (P2 - P1), in latitude, longitude and altitude alike, where the line through A
// and B crosses the line through P1 and P2. Parallel lines give what the division gives.
latlonalt intersect_segment_line(const latlonalt &a, const latlonalt &b, const latlonalt &p1, const latlonalt &p2);
// The segment moved sideways by distance along its unit normal: (-dy, dx) for side -1, (dy, -dx)
// for any other side. A zero-length segment comes back unchanged.
segment_record offset_segment(const segment_record &s, double distance, int side);

// The offset start and end of the segment current -> next, moved sideways by an angular distance
// to side -1 (the right of the direction of travel) or +1 (its left), each end mitred with the
// offset line of the neighbouring segment on the same side (previous -> current at the start,
// next -> next_but_one at the end; null for none). Nearly parallel lines (determinant within
// 1e-10) keep the plain offset.
void offset_polyline_segment(const latlon *previous, const latlon &current, const latlon &next,
                             const latlon *next_but_one, double distance, int side, latlon &start, latlon &end);

// One byte per point of a clipped polyline (clip_code, shapes/edge_clip.h): bit 0, the segment to
// the next point is visible; bit 1, the point is an input point and not a crossing. An inside
// input point comes out as 3, a crossing into the box as 1 and one out of it as 0.

// The edge clippers: the points (with their codes, or none for all 3) against one edge of the
// range, with the insides latitude < north, longitude >= west, latitude >= south and longitude <
// east. Only segments whose first point has bit 0 set are clipped; closed adds the segment from
// the last point to the first, taken first. The output is an open polyline (out_points and
// out_codes are replaced). True when at least two points come out.
bool clip_line_north(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                     size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes);
bool clip_line_west(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                    size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes);
bool clip_line_south(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                     size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes);
bool clip_line_east(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                    size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes);

// Receives one visible run of a clipped polyline.
using clip_run_sink = void (*)(void *receiver, const latlon *points, unsigned count);
// The runs of an open polyline inside the range, in order: the whole line when every point lies
// in the closed range, else the joined runs of the four edge clippers (north, west, south, east).
void clip_runs_to_range(const latlon_range &range, const latlon *points, unsigned count, clip_run_sink sink,
                        void *receiver);

// Hands every visible run of the polyline inside the range to out.append_run(points, count,
// style); style is the caller's opaque tag and reaches the builder unchanged.
template <class Builder>
void clip_line_to_range(const latlon_range *const &range, const latlon *points, unsigned count,
                        const uint64_t &style, Builder &out)
{
    struct receiver
    {
        Builder &out;
        uint64_t style;
    } r{out, style};
    clip_runs_to_range(
        *range, points, count,
        [](void *p, const latlon *run, unsigned n) {
            auto &rr = *static_cast<receiver *>(p);
            rr.out.append_run(run, n, rr.style);
        },
        &r);
}
// The same for the two points of a segment.
template <class Builder>
void clip_segment_to_range(const latlon_range *const &range, const latlon *points, const uint64_t &style,
                           Builder &out)
{
    clip_line_to_range(range, points, 2, style, out);
}
} // namespace ORVA::detail
