// The sample grid of an elevation tile, shared by the tile's lookups and the code that builds
// derived tiles: field access at header offsets, raw samples, positions and the bounding values.
#pragma once

#include "tile_fields.h"

#include <orva/geodata/dem_data.h>

#include <algorithm>
#include <cmath>

namespace ORVA::tile_detail
{
// Offset of a position from start along a span, where the span may lie anywhere on the circle:
// outside the span the nearer edge around the circle wins, and on a tie the offset before start.
double wrap_offset(double v, double start, double end);

// A double index clamped to [0, hi] before it becomes an integer, so NaN and huge values are safe.
inline int clamp_index(double v, int hi)
{
    if (!(v > 0))
        return 0;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

// A double clamped into the range of T, then truncated toward zero.
template <class T> T clamp_to(double v, double lo, double hi)
{
    if (!(v >= lo))
        return static_cast<T>(std::isnan(v) ? 0 : lo);
    if (v > hi)
        return static_cast<T>(hi);
    return static_cast<T>(v);
}

// A read-only view of a verified tile buffer.
struct grid
{
    const char *bytes;
    int width;
    int height;
    int bits;
    int32_t base;
    double scale;

    explicit grid(const char *b)
        : bytes(b), width(get_field<uint16_t>(b, 6)), height(get_field<uint16_t>(b, 4)),
          bits(get_field<uint16_t>(b, 10)), base(get_field<int32_t>(b, 28)),
          scale(1.0 / get_field<uint16_t>(b, 8))
    {
    }

    uint32_t raw(int i, int j) const
    {
        const size_t index = static_cast<size_t>(i) + static_cast<size_t>(j) * width;
        if (bits == 16)
            return get_field<uint16_t>(bytes, dem_header::size + 2 * index);
        return get_field<uint32_t>(bytes, dem_header::size + 4 * index);
    }
    double elevation(int i, int j) const
    {
        const uint32_t r = raw(i, j);
        if (r == 0)
            return dem_no_data;
        return static_cast<int32_t>(r - static_cast<uint32_t>(base)) * scale;
    }
};

// Recomputes max/min elevation and the outer and inner radius of the bounding slab of a tile
// buffer whose samples are in place.
void compute_bounding_values(char *bytes);

// truncate(100 e + 0.5) + 999900: the centimetre raw value of derived tiles; no data is raw 0.
uint32_t centimetre_raw(double e);
} // namespace ORVA::tile_detail
