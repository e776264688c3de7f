// The land-use overlay: its cell strips and its draw with its own material and state.
#include <orva/scene/landuse_tile.h>

#include "scene_constants.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVA
{
namespace
{
using detail::kPi;

// floor or ceil of the fraction as a 32-bit value; a value outside the range (or a NaN, from
// bounds with north = south) counts as the smallest 32-bit integer.
int32_t to_int32(double v)
{
    if (!(v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          v <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The first and end (rows) or last (columns) cell of n over [low, high] that a span [from, to]
// meets.
void cell_span(double from, double to, double low, double high, int32_t n, int32_t &first, int32_t &end)
{
    first = std::max(0, to_int32(std::floor((from - low) * n / (high - low))));
    end = std::min(to_int32(std::ceil((to - low) * n / (high - low))), n);
}

point_3<double> geocentric(double latitude, double longitude, double radius)
{
    vector_3<double> u;
    bl2g(latlon(latitude, longitude), u);
    return {u.x * radius, u.y * radius, u.z * radius};
}
} // namespace

landuse_tile::landuse_tile() noexcept = default;

double landuse_tile::lift_of(double west, double east) noexcept
{
    return (east - west) * 300000.0 / kPi;
}

uint32_t landuse_tile::class_color(const landuse_palette &palette, int32_t scheme, unsigned char k) noexcept
{
    if (scheme == 1000)
        return palette.table25[k < 25 ? k : 0];
    unsigned k17 = k;
    if (scheme == 100)
        k17 = k < landuse_data::get_translate_table_size() ? landuse_data::get_translate_table()[k] : 0;
    return palette.table17[k17 < 17 ? k17 : 0];
}

bool landuse_tile::build(detail::view_resources &resources)
{
    material.set_defaults();
    state.blend_src = 4;
    state.blend_dst = 5;
    state.cull_face = 1;
    state.front_face = 0;
    state.polygon_mode_front = 2;
    state.polygon_mode_back = 2;
    state.mask |= 0x2C6;
    state.enable_bits = (state.enable_bits | 0xE) & ~0x10u;
    state.disable_bits = (state.disable_bits | 0x10) & ~0xEu;

    if (!ground || !ground->dem || !landuse || !landuse->is_initialized())
    {
        built = true;
        return true;
    }
    const landuse_header L = landuse->header();
    const dem_header D = ground->dem->cheader();
    const int32_t R = L.height, C = L.width;
    const double dh = (L.north - L.south) / R, dw = (L.east - L.west) / C;
    int32_t row_first, row_end, column_first, column_last;
    cell_span(D.south, D.north, L.south, L.north, R, row_first, row_end);
    cell_span(D.west, D.east, L.west, L.east, C, column_first, column_last);

    const point_3<double> centre = geocentric((D.south + D.north) / 2, (D.west + D.east) / 2, earth_radius);
    const double lift = lift_of(D.west, D.east);
    const bool flat = ground->flat();

    detail::primitive_buffer2<detail::vertex_c4ubf>::inner::create(buffer);
    buffer->origin = centre;
    const unsigned char *cells = landuse->data();
    auto put = [&](double latitude, double longitude, uint32_t colour)
    {
        const latlon p(latitude, longitude);
        const double height = flat ? lift : interpolate_dem_height(&ground->dem, &p, lift);
        const point_3<double> g = geocentric(latitude, longitude, earth_radius + height);
        detail::vertex_c4ubf &v = *buffer->add_vertices(1);
        v.position[0] = static_cast<float>(g.x - centre.x);
        v.position[1] = static_cast<float>(g.y - centre.y);
        v.position[2] = static_cast<float>(g.z - centre.z);
        for (int b = 0; b < 4; ++b)
            v.color[b] = static_cast<uint8_t>(colour >> (8 * b));
    };
    for (int32_t r = row_first; r < row_end; ++r)
    {
        detail::group_builder group = buffer->begin_group(4, 0);
        for (int32_t i = column_first; i <= column_last; ++i)
        {
            // The cell west of the boundary, the first boundary's own cell; a boundary on the
            // land-use tile's east edge has no cell of its own.
            const int32_t cell = std::min(i == column_first ? i : i - 1, C - 1);
            const uint32_t colour =
                class_color(resources.landuse_colors, L.classification,
                            cells[static_cast<size_t>(r) * C + static_cast<size_t>(cell)]);
            const double longitude = L.west + i * dw;
            const uint32_t first = buffer->vertex_count();
            put(L.south + (r + 1) * dh, longitude, colour);
            put(L.south + r * dh, longitude, colour);
            detail::append_sequential_indices(group, first, 2);
        }
    }
    built = true;
    return true;
}

void detail::draped_shape_tiles::draw_with_state(landuse_tile &tile, const void *, draw_context &context)
{
    if (!tile.buffer)
        return;
    tile.buffer->material = &tile.material;
    tile.buffer->state = &tile.state;
    tile.buffer->draw(context);
    tile.buffer->material = nullptr;
    tile.buffer->state = nullptr;
}
} // namespace ORVA
