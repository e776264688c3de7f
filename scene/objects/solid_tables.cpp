// The unit tables of the round solids.
#include "objects/solid_tables.h"

#include <orva/geometry/values.h>

#include <cmath>

namespace ORVA::detail
{
// The static local runs the lambda on the first call only; later calls return the same table. The
// poles are not in it, so a caller adds them itself, ahead of the rings.
const unit_sphere_table &unit_sphere()
{
    static const unit_sphere_table table = [] {
        unit_sphere_table t{};
        for (int k = -6; k <= 6; ++k)
            for (int j = 0; j < 16; ++j)
            {
                const double lat = k * (latlon_pi / 2) / 7;
                const double lon = j * latlon_pi / 8;
                // The lowest ring starts at 0 and the highest at 192; k = 0, j = 4 is points[100],
                // about (0, 1, 0).
                float *p = t.points[(k + 6) * 16 + j];
                p[0] = float(std::cos(lon) * std::cos(lat));
                p[1] = float(std::sin(lon) * std::cos(lat));
                p[2] = float(std::sin(lat));
            }
        return t;
    }();
    return table;
}

const unit_tube_table &unit_tube()
{
    static const unit_tube_table table = [] {
        unit_tube_table t{};
        for (int j = 0; j < 16; ++j)
        {
            const double a = j * latlon_pi / 8;
            const float c = float(std::cos(a)), s = float(std::sin(a));
            for (int e = 0; e < 2; ++e)
            {
                // Even entries lie at +0.5 and odd ones at -0.5, so reading straight through gives
                // a strip around the wall and reading every second entry gives the ring of one
                // end.
                float *p = t.positions[2 * j + e];
                p[0] = c;
                p[1] = s;
                p[2] = e == 0 ? 0.5f : -0.5f;
                float *n = t.normals[2 * j + e];
                n[0] = c;
                n[1] = s;
                n[2] = 0;
            }
        }
        return t;
    }();
    return table;
}

void append_sphere_groups(base_primitive_buffer_impl &buffer, uint32_t first)
{
    uint32_t strip[34];
    for (uint32_t k = 0; k < 12; ++k)
    {
        const uint32_t c = first + 2 + 16 * k;
        for (uint32_t j = 0; j < 16; ++j)
        {
            strip[2 * j] = c + 16 + j;
            strip[2 * j + 1] = c + j;
        }
        // Repeating the first pair closes the band.
        strip[32] = c + 16;
        strip[33] = c;
        group_builder g = buffer.begin_group(mode_triangle_strip, 0);
        append_indices(g, strip, 34);
    }
    uint32_t fan[18];
    fan[0] = first;
    // Seen from below, rising longitude runs clockwise, so this ring is walked down from first +
    // 17 to first + 2 to keep the outward winding of the other groups.
    fan[1] = first + 17;
    for (uint32_t i = 0; i < 15; ++i)
        fan[2 + i] = first + 16 - i;
    fan[17] = first + 17;
    group_builder south = buffer.begin_group(mode_triangle_fan, 0);
    append_indices(south, fan, 18);
    fan[0] = first + 1;
    // The highest ring starts after the 2 poles and 12 x 16 ring points.
    for (uint32_t i = 0; i < 16; ++i)
        fan[1 + i] = first + 194 + i;
    fan[17] = first + 194;
    group_builder north = buffer.begin_group(mode_triangle_fan, 0);
    append_indices(north, fan, 18);
}
} // namespace ORVA::detail
