// Line and fill symbols of map shapes, legends and layers.
//
// Both are three 32-bit fields (12 bytes) shared with the renderer, the user interface and the XML
// text form "%u,%u,%u,%u,%u,%u": the two integers (written as their unsigned 32-bit pattern), then
// red, green, blue and alpha.
#pragma once

#include "orva/geometry/values.h"

#include <cstdint>

namespace ORVA
{

struct shape_line_style
{
    int32_t style = 0;  // 0 solid, 1 to 4 dash patterns, 5 no line
    int32_t width = 0;  // pixels; some shapes take a negative width as times the pixel scale
    color_4<uint8_t> colour{};
};

struct shape_fill_style
{
    int32_t kind = 0;    // 0 to 2; 2 is a hatched fill that uses the pattern
    int32_t pattern = 0; // hatch pattern number, 0 to 41
    color_4<uint8_t> colour{};
};

// The symbols of the screen-sized point markers: 0 to 10 draw, anything else draws nothing.
enum point_marker_type : int32_t
{
    point_marker_square = 0,
    point_marker_diagonal_cross = 1,
    point_marker_triangle_up = 2,
    point_marker_triangle_down = 3,
    point_marker_trapezoid_up = 4,
    point_marker_trapezoid_down = 5,
    point_marker_circle = 6,
    point_marker_crossed_square = 7,
    point_marker_double_circle = 8,
    point_marker_plus = 9,
    point_marker_diamond = 10,
};

// A point marker's style, read and written whole: fill and outline colours, symbol, size in pixels.
struct shape_marker_style
{
    color_4<float> fill{1, 1, 1, 1};
    color_4<float> outline{0, 0, 0, 0};
    int32_t type = point_marker_square;
    int32_t size = 8;
};

} // namespace ORVA
