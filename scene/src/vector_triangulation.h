// The triangulation of the vector tiles' area fills: ear clipping of a ring given as latitude /
// longitude points (taken as plane coordinates), and a variant for rings that cutting to the tile
// made touch themselves along the tile border, which splits them there first.
#pragma once

#include <orva/geometry/values.h>

#include <cstdint>
#include <vector>

namespace ORVA::detail
{
// Ear clipping over the index list (emptied as ears are cut): a triple (b, f, e) is an ear when
// the points turn counter-clockwise or not at all and no other listed point lies strictly inside;
// each ear appends (b, f, e). The walk has a budget of twice the indices left, renewed per ear;
// true when two indices remain, false when the budget runs out (the ears found stay appended).
bool triangulate_polygon(const latlon *points, std::vector<uint32_t> &indices,
                         std::vector<triplet<uint32_t>> &triangles);

// For a ring of four or more indices: the first edge along the range's border with a later ring
// point on it, between its ends, splits the ring there and both parts are triangulated again;
// otherwise the ring is ear-clipped, and a ring that fails adds no triangle.
bool triangulate_border_polygon(const latlon *points, std::vector<uint32_t> &indices,
                                const latlon_range &range, std::vector<triplet<uint32_t>> &triangles);

// The two rings of an index list split at its edge (edge, edge + 1) and at the point at position
// point, which lies on that edge: from the edge's second end to the point, and from the point round
// to the edge's first end.
void split_ring(const std::vector<uint32_t> &indices, size_t edge, size_t point, std::vector<uint32_t> &first,
                std::vector<uint32_t> &second);
} // namespace ORVA::detail
