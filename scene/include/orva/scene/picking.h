// What the view's pick operations hand back: the hit record of a pick and the entries of a feature
// collection around a window point.
#pragma once

#include <cstdint>

namespace ORVA
{
// A vector feature found by a pick: its type, its distance value (0 for a ray hit; the distance
// from the pick for a collected feature, negative inside an area or on a name), the category and
// level of its tile set and its four-part id (x, y, layer, serial).
struct feature_entry
{
    int32_t type = 0;
    double distance = 0;
    int32_t category = 0;
    uint32_t level = 0;
    uint32_t id[4] = {0, 0, 0, 0};
};
static_assert(sizeof(feature_entry) == 40);

// The hit of a pick: kind 2 terrain, 3 a vector feature (feature filled), 4 a landmark (its pick
// id in landmark).
struct pick_hit
{
    int32_t kind = 0;
    union
    {
        feature_entry feature;
        uint32_t landmark;
    };
    pick_hit() noexcept : feature() {}
};
} // namespace ORVA
