// What the view reports of one status text position (view3d::get_status_text).
#pragma once

#include <orva/geometry/values.h>
#include <orva/string_type.h>

#include <cstdint>

namespace ORVA
{
struct status_text_info
{
    int32_t position = 0;
    int32_t font_index = 0;
    CStringW text;
    // The panel's own three colours, or the ones it takes from the view's colours.
    color_4<float> colors[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // 1 while the panel is shown, 0 while it is hidden or sliding in or out.
    int32_t shown = 0;
};
} // namespace ORVA
