/*
 * Builds terrain tiles whose ground follows a height function and hands them to the tile loaders.
 * A tile is made by sampling the function over its grid, writing the heights as a DEM and building
 * the surface with a view's resources. The installed source is static state shared by the loaders,
 * so it outlasts the test that set it until it is replaced or cleared with an empty function.
 */
#include "test_tiles.h"

#include "../terrain_fixture.h"
#include "level_maps.h"

#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>

namespace scene_test
{
double flat_height(const ORVA::latlon &)
{
    return 0.0;
}

// Falls in a straight line from the apex to the base: with peak 1000 and base_angle 0.01, a point
// 0.0025 rad away is 750 high. base_angle must be positive, as it is a divisor.
height_function cone_height(const ORVA::latlon &apex, double peak, double base_angle)
{
    return [apex, peak, base_angle](const ORVA::latlon &p) {
        // The angle between the two directions on the sphere.
        const double c = std::sin(apex.latitude) * std::sin(p.latitude) +
                         std::cos(apex.latitude) * std::cos(p.latitude) * std::cos(p.longitude - apex.longitude);
        // Rounding can push the cosine just past 1 near the apex, where acos would give NaN.
        const double angle = std::acos(std::clamp(c, -1.0, 1.0));
        return peak * std::max(0.0, 1.0 - angle / base_angle);
    };
}

ORVA::intrusive_ptr<ORVA::terrain_tile> make_test_tile(ORVA::detail::view_resources &resources, uint32_t level,
                                                       uint32_t x, uint32_t y, const height_function &height,
                                                       int samples)
{
    const ORVA::latlon_range r = terrain_test::tile_rectangle(level, x, y);
    // The grid of a flat tile places the samples (border samples included); the heights follow.
    const auto grid = terrain_test::make_dem(r, samples, samples, [](int, int) { return 0.0; },
                                             ORVA::datum_id(level, x, y));
    if (!grid)
        return nullptr;
    auto dem = terrain_test::make_dem(
        r, samples, samples,
        [&](int row, int column) { return height(terrain_test::grid_position(*grid, row, column)); },
        ORVA::datum_id(level, x, y));
    if (!dem)
        return nullptr;
    ORVA::intrusive_ptr<ORVA::terrain_tile> t(new ORVA::terrain_tile);
    t->elevation = terrain_test::make_surface(dem);
    // A failure at any step returns null, so a caller never receives a tile without a built
    // surface.
    if (!t->elevation->build(resources))
        return nullptr;
    return t;
}

void install_test_tiles(height_function height, uint32_t max_level)
{
    if (!height)
    {
        ORVA::tile_loader::default_source = nullptr;
        return;
    }
    // Captures by value, since the source is called long after this function has returned.
    ORVA::tile_loader::default_source = [height, max_level](ORVA::tile_loader &loader, const ORVA::tile_selection &,
                                                            uint32_t level, uint32_t x, uint32_t y, int,
                                                            uint8_t) -> ORVA::intrusive_ptr<ORVA::terrain_tile> {
        // With max_level 3, a request for level 4 gets null. The resources are tested here because
        // they are dereferenced below.
        if (level > max_level || loader.resources == nullptr)
            return nullptr;
        return make_test_tile(*loader.resources, level, x, y, height);
    };
}
} // namespace scene_test
