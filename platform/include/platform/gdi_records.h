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
} // namespace platform
