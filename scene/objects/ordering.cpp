// The sorting rules of the 3-D shapes.
#include "objects/ordering.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVA::detail
{
void sort_face_depths(std::vector<face_depth> &faces)
{
    // NaN compares with nothing; as +infinity it keeps the comparison a strict weak order.
    const auto key = [](float d) { return std::isnan(d) ? std::numeric_limits<float>::infinity() : d; };
    std::stable_sort(faces.begin(), faces.end(), [&](const face_depth &a, const face_depth &b) {
        const float da = key(a.depth);
        const float db = key(b.depth);
        if (da != db)
            return da > db;
        return a.face < b.face;
    });
}

void sort_edge_pairs(std::vector<std::pair<int32_t, int32_t>> &pairs)
{
    std::sort(pairs.begin(), pairs.end());
}
} // namespace ORVA::detail
