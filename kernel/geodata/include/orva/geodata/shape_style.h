// Line and fill symbols of map shapes, legends and layers.
//
// Both are three 32-bit fields (12 bytes) shared with the renderer, the user interface and the XML
// text form "%u,%u,%u,%u,%u,%u": the two integers, then red, green, blue and alpha.
#pragma once

#include "orva/geometry/values.h"

#include <cstdint>

namespace ORVA
{

struct shape_line_style
{
    int32_t style = 0;  // 0 solid, 1 to 4 dash patterns, 5 no line
    uint32_t width = 0; // pixels
    color_4<uint8_t> colour{};
};

struct shape_fill_style
{
    int32_t kind = 0;    // 0 to 2; 2 is a hatched fill that uses the pattern
    int32_t pattern = 0; // hatch pattern number, 0 to 41
    color_4<uint8_t> colour{};
};

} // namespace ORVA
