// Stand-in of the pane's neighbour query of the scene pass: which of a tile's four neighbours are
// drawn this frame and not cut away, as a mask with bit 1 north, 2 west, 4 east and 8 south. It
// answers from the source a test installs, else with no neighbour; true when the mask is neither
// 0 nor 15.
#pragma once

#include <orva/geodata/dataset.h>

#include <cstdint>
#include <functional>

namespace ORVA
{
class view_pane;

bool pane_neighbour_tiles(view_pane &pane, const datum_id &key, uint32_t &mask);

// What pane_neighbour_tiles answers; none by default.
extern std::function<uint32_t(view_pane &, const datum_id &)> pane_neighbour_source;
} // namespace ORVA
