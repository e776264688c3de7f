// DEM tiles for the terrain tests, written by test code from a height function, and the geometry
// of quadtree tiles and of grid samples.
#pragma once

#include <orva/geodata/dem_data.h>
#include <orva/geometry/values.h>
#include <orva/scene/terrain_surface.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace terrain_test
{
constexpr double kR = 6370000.0;
constexpr double kPi = 3.141592653589793;

// The rectangle of quadtree tile (level, x, y): 10 x 2^L columns from -pi, 5 x 2^L rows from the
// north pole.
inline ORVA::latlon_range tile_rectangle(uint32_t level, uint32_t x, uint32_t y)
{
    const double rows = 5.0 * std::ldexp(1.0, int(level)), columns = 2 * rows;
    return ORVA::latlon_range(kPi / 2 - (y + 1) * kPi / rows, x * 2 * kPi / columns - kPi, kPi / 2 - y * kPi / rows,
                              (x + 1) * 2 * kPi / columns - kPi);
}

// A level-14 tile over Japan, and its neighbours' keys.
constexpr uint32_t kLevel = 14, kX = 145180, kY = 25031;

// A tile of rows x columns samples whose sample (row, column) is height(row, column) metres
// (ORVA::dem_no_data for none), in 32-bit centimetre samples; the header's bounding values are
// computed by the kernel.
inline ORVA::intrusive_ptr<ORVA::dem_data> make_dem(const ORVA::latlon_range &r, int rows, int columns,
                                                    const std::function<double(int, int)> &height,
                                                    const ORVA::datum_id &id = ORVA::datum_id(kLevel, kX, kY))
{
    ORVA::dem_header h;
    h.signature = ORVA::dem_header::signature_value;
    h.height = uint16_t(rows);
    h.width = uint16_t(columns);
    h.steps_per_metre = 100;
    h.bits = 32;
    h.base_value = 1000000;
    h.south = r.south;
    h.north = r.north;
    h.west = r.west;
    h.east = r.east;
    ORVA::xbuffer bytes(ORVA::dem_header::size + 4 * size_t(rows) * columns, 1);
    std::memset(bytes.data(), 0, bytes.size());
    h.write(bytes.data());
    ORVA::intrusive_ptr<ORVA::dem_data> dem(new ORVA::dem_data(id, nullptr, nullptr));
    if (!dem->load(bytes))
        return nullptr;
    std::vector<double> values(size_t(rows) * columns);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            values[size_t(row) * columns + c] = height(row, c);
    if (!dem->set_elevation(ORVA::array_2<double>(values.data(), rows, columns)))
        return nullptr;
    return dem;
}

inline ORVA::intrusive_ptr<ORVA::dem_data> make_dem(int rows, int columns, const std::function<double(int, int)> &height)
{
    return make_dem(tile_rectangle(kLevel, kX, kY), rows, columns, height);
}

// The position of (fractional) grid row and column of the DEM.
inline ORVA::latlon grid_position(const ORVA::dem_data &dem, double row, double column)
{
    const ORVA::dem_header h = dem.cheader();
    return ORVA::latlon(h.south + (row - 1) * dem.gridh(), h.west + (column - 1) * dem.gridw());
}

inline ORVA::point_3<double> world(double lat, double lon, double height)
{
    const double d = kR + height;
    return {std::cos(lat) * std::cos(lon) * d, std::cos(lat) * std::sin(lon) * d, std::sin(lat) * d};
}

// An elevation surface over the tile, its rectangle set as the tile loader sets it.
inline ORVA::intrusive_ptr<ORVA::surface_elevation> make_surface(const ORVA::intrusive_ptr<ORVA::dem_data> &dem,
                                                                 int mode = 0)
{
    ORVA::intrusive_ptr<ORVA::surface_elevation> s(new ORVA::surface_elevation);
    s->dem = dem;
    s->dem_unscaled = dem;
    s->mode = mode;
    s->set_rectangle();
    return s;
}
} // namespace terrain_test
