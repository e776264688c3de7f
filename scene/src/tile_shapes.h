// What the scene pass keeps per terrain tile for the map shapes: the tile as the draping passes see
// it (its terrain, three kept slots and the panes' data sheets) and its latitude/longitude grid.
#pragma once

#include "shapes/draping_passes.h"
#include "shapes/latlon_grid.h"

#include <orva/scene/tile_loader.h>

#include <cstdint>

namespace ORVA::detail
{
struct tile_shape_records
{
    draped_tile draped;
    tile_grid grid;
};

// The tile's records, made on first use and whenever the tile's elevation tile changed; null
// while the tile has no elevation tile.
tile_shape_records *shape_records(terrain_tile &tile);
} // namespace ORVA::detail
