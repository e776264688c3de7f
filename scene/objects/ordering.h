// The sorting rules the 3-D shapes rely on for their drawing orders.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace ORVA::detail
{
// A face of a surface drawn back to front, with its depth from the eye.
struct face_depth
{
    int32_t face;
    float depth;
};

// Farthest first; equal depths by ascending face index, so the order does not depend on how the
// faces came in. A NaN depth counts as farther than every number (drawn first, not lost).
void sort_face_depths(std::vector<face_depth> &faces);

// Ascending by the first member, then by the second.
void sort_edge_pairs(std::vector<std::pair<int32_t, int32_t>> &pairs);
} // namespace ORVA::detail
