// Terrain tiles for the view tests: quadtree tiles meshed from a height function written into DEM
// tiles, answered by every tile loader while installed.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>

#include <cstdint>
#include <functional>

namespace ORVA
{
class terrain_tile;
namespace detail
{
struct view_resources;
}
} // namespace ORVA

namespace scene_test
{
// Metres above the sphere at a position in radians.
using height_function = std::function<double(const ORVA::latlon &)>;

double flat_height(const ORVA::latlon &);
// A cone of the given peak height and base radius (radians on the globe) around the apex.
height_function cone_height(const ORVA::latlon &apex, double peak, double base_angle);

// Tile (level, x, y) of samples x samples, meshed textured with the resources and built.
ORVA::intrusive_ptr<ORVA::terrain_tile> make_test_tile(ORVA::detail::view_resources &resources, uint32_t level,
                                                       uint32_t x, uint32_t y, const height_function &height,
                                                       int samples = 9);

// Every tile loader answers tiles of the height function (none: no tiles); levels beyond
// max_level are refused.
void install_test_tiles(height_function height, uint32_t max_level = 32);
} // namespace scene_test
