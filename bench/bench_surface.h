// A synthetic elevation surface for the shape benchmarks: a tile of 65 x 65 samples (an elevation
// tile has an odd count) over the range, heights rising in a repeating pattern up to 49 m. A tile
// that does not load stops the benchmark, so no figure is ever measured over nothing.
#pragma once

#include "dem_tile_writer.h"
#include "shapes/draping_passes.h"

#include <orva/geodata/dem_data.h>
#include <orva/scene/terrain_surface.h>

#include <cstdio>
#include <cstdlib>

namespace bench_support
{
inline ORVA::intrusive_ptr<ORVA::surface_elevation> make_surface(const ORVA::latlon_range &r, const char *program)
{
    dem_test::dem_layout s;
    s.width = s.height = 65;
    s.south = r.south;
    s.north = r.north;
    s.west = r.west;
    s.east = r.east;
    s.raw = [&s](int i, int j) { return uint32_t(s.base + 100 * ((i * 7 + j * 13) % 50)); };
    ORVA::intrusive_ptr<ORVA::dem_data> d(new ORVA::dem_data(ORVA::datum_id(12, 0, 0), nullptr, nullptr));
    if (!d->load(dem_test::write_dem(s)))
    {
        std::fprintf(stderr, "%s: the synthetic elevation tile did not load\n", program);
        std::exit(1);
    }
    ORVA::intrusive_ptr<ORVA::surface_elevation> surface(new ORVA::surface_elevation);
    surface->dem = d;
    surface->mode = 3;
    return surface;
}

// What a tile pass hands a shape for the tile over the range, its entries going to the slot.
inline ORVA::detail::tile_overlay_context tile_context(const ORVA::intrusive_ptr<ORVA::surface_elevation> &surface,
                                                       const ORVA::latlon_range &r,
                                                       ORVA::detail::tile_overlay_slot &slot)
{
    ORVA::detail::tile_overlay_context c;
    c.surface = surface;
    c.range = r;
    c.centre = ORVA::detail::sphere_point(r.center(), 0);
    c.entries = &slot.entries;
    c.late_entries = &slot.late_entries;
    c.float_scale = r.width() * ORVA::detail::kFloatScalePerRadian;
    return c;
}
} // namespace bench_support
