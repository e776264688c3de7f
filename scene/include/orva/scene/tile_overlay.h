// The record a shape draws itself with: the frame's draw context, the extent of the tile it draws
// into (empty for the screen overlay) and two lists the shape may fill for the caller.
#pragma once

#include <orva/geometry/values.h>

#include <vector>

namespace ORVA::detail
{
class draw_context;

struct tile_overlay_context
{
    draw_context *context = nullptr;
    latlon_range extent{0, 0, 0, 0};
    std::vector<void *> first_list;
    std::vector<void *> second_list;
};
} // namespace ORVA::detail
