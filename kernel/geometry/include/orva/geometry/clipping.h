// Clipping, merging and splitting of rings, behind the clip_polygon, merge_polygon,
// clip_merge_polygon, clip_polyline and split_polygon members of latlon_line_t.
//
// The engine follows Greiner and Hormann (1998): the two outlines become doubly linked vertex lists,
// every meeting point of the outlines is inserted into both, the two copies are linked as twins and
// marked with the direction in which the second outline crosses the first, and the result is traced
// by walking the lists and changing list at the marks. Touching vertices and overlapping edges are
// recorded by flags on the nodes instead of being resolved by perturbation; when the outlines do not
// cross, containment decides which whole ring is the result. Everything is planar in latitude and
// longitude with the tolerance 1e-10, and the lists live only for the duration of one call.
//
// For two rings of orientation -1 and the sense -1, clip gives the intersection and merge the union.
// The sense is only told apart as -1 or not. Every output list is emptied first.
#pragma once

#include "orva/geometry/lines.h"
#include "orva/geometry/values.h"

#include <list>

namespace ORVA::polygon_clipping
{

// False only when a ring has fewer than 3 points.
bool clip(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense);
bool merge(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense);
bool clip_merge(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &clipped,
                std::list<latlon_line_t> &merged, sign_type sense);

// The pieces of the open polyline inside the ring (sense -1) or outside it (any other sense, for a
// ring of orientation 1). False when the ring has fewer than 3 points, the polyline fewer than 2, or
// the tracing meets a second start before an end; the lines traced so far then stay in out.
bool clip_polyline(const latlon_line_t &ring, const latlon_line_t &polyline, std::list<latlon_line_t> &out,
                   sign_type sense);

// The ring cut along the polyline; false, with out empty, when fewer than two rings result.
bool split(const latlon_line_t &ring, const latlon_line_t &polyline, std::list<latlon_line_t> &out);

} // namespace ORVA::polygon_clipping
