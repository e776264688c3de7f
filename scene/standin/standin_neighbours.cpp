// The stand-in of the pane's neighbour query.
#include "standin_neighbours.h"

namespace ORVA
{
std::function<uint32_t(view_pane &, const datum_id &)> pane_neighbour_source;

bool pane_neighbour_tiles(view_pane &pane, const datum_id &key, uint32_t &mask)
{
    mask = pane_neighbour_source ? pane_neighbour_source(pane, key) & 15u : 0u;
    return mask != 0 && mask != 15;
}
} // namespace ORVA
