// Cutting polylines and rings to a latitude/longitude box. Map data is drawn and cached per tile,
// so every line or area is cut to a tile's box; each output vertex says whether the edge leaving it
// belongs to the input (true) or runs along the box's boundary or ends a piece (false), so that a
// polygon's outline can be drawn without the tile seams. The box's edges belong to it.
//
// A polyline result holds its visible pieces one after the other: a run of true flags and the vertex
// after it. A polygon result is one implicitly closed ring. Outputs are emptied first; an input that
// cannot overlap the box, or a result of too few vertices, leaves them empty.
#pragma once

#include "orva/geometry/values.h"

#include <cstddef>
#include <vector>

namespace ORVA
{

// False exactly when every point lies strictly beyond one side of the box; true does not prove an
// overlap. False for no points.
bool may_overlap_range(const latlon *points, size_t count, const latlon_range &box);
bool may_overlap_range(const latlonedge *points, size_t count, const latlon_range &box);
bool may_overlap_range(const latlonalt *points, size_t count, const latlon_range &box);

// The visible pieces of the polyline or, with closed, of the ring's outline.
void trim_polyline(const latlon *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out,
                   bool closed);

// The ring cut to the box. The latlonedge input form keeps the input's flags on surviving edges; the
// latlonalt form interpolates the altitude of new vertices along the cut edge.
void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out);
void trim_polygon(const latlonedge *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out);
void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlon> &out,
                  std::vector<bool> &flags);
void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlon> &out);
void trim_polygon(const latlonalt *points, size_t count, const latlon_range &box, std::vector<latlonalt> &out);

} // namespace ORVA
