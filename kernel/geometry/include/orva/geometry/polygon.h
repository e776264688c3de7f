// Ring predicates and ear-clipping triangulation over vertex ranges, the free functions behind the
// polygon members of latlon_line_t and latlonalt_line_t. Everything is planar in latitude and
// longitude (radians, latitude first); a latlonalt vertex is read by its position only. Two segments
// cross when each reaches across the other's line (segment_side, tolerance 1e-10).
#pragma once

#include "orva/geometry/lines.h"
#include "orva/geometry/values.h"

#include <cstddef>
#include <vector>

namespace ORVA
{

// No two vertices equal, and no two segments that do not share a vertex cross (the closing segment
// included). Fewer than 3 vertices are not a simple ring.
bool is_simple_ring(const latlon *first, const latlon *last);
bool is_simple_ring(const latlonalt *first, const latlonalt *last);

// Whether the segments s and t meet (each reaches across the other's line, and the lines are not
// parallel); out is then the crossing of the two lines.
bool segment_intersection(const latlon *s, const latlon *t, latlon &out);

// The index list 0 .. count-1 for sense -1 and count-1 .. 0 for any other sense, so that a ring
// passed with its own orientation is listed counter-clockwise.
void init_vertex_order(std::vector<size_t> &order, size_t count, sign_type sense);

// Clips ears off the counter-clockwise index list (consumed) and appends one triplet per ear. A
// budget of twice the list's length of attempts, renewed after every ear, bounds the work whatever
// the coordinates: when it runs out the result is false and the triangles appended so far stay.
bool ear_clip_triangulate(const latlon *first, const latlon *last, std::vector<size_t> &order,
                          std::vector<triplet<size_t>> &out);
bool ear_clip_triangulate(const latlonalt *first, const latlonalt *last, std::vector<size_t> &order,
                          std::vector<triplet<size_t>> &out);

} // namespace ORVA
