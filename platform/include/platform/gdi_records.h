// The small drawing records of the interfaces the system was first written for, which settings
// and window code pass as plain values: a point, a size, a rectangle and a colour word.
#pragma once

#include <cstdint>

namespace platform
{
// Red in bits 0-7, green in 8-15, blue in 16-23.
using COLORREF = uint32_t;

struct POINT
{
    int32_t x;
    int32_t y;
};

struct SIZE
{
    int32_t cx;
    int32_t cy;
};

// Left and top inside, right and bottom just outside.
struct RECT
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A caller's bitmap that a renderer draws into: 32-bit pixels in blue, green, red, alpha byte
// order, rows of stride bytes, the last row first when bottom_up, at dpi dots per inch.
struct bitmap_context
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    bool bottom_up = false;
    uint8_t *pixels = nullptr;
    int32_t dpi = 96;
};
} // namespace platform
