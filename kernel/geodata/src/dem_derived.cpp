// Finer elevation tiles resampled from a coarser one.
#include "dem_grid.h"

#include <orva/geodata/dem_data.h>

namespace ORVA
{
using tile_detail::put_field;

namespace
{
// Samples of a side k levels finer: halved k times, but at least 17 unless the source has fewer,
// and odd.
uint16_t finer_side(uint16_t n, uint32_t k)
{
    const uint32_t halved = k >= 16 ? 1u : ((n - 1u) >> k) + 1u;
    uint32_t side = std::max<uint32_t>(halved, std::min<uint32_t>(n, 17));
    if (side % 2 == 0)
        ++side;
    return static_cast<uint16_t>(side);
}
} // namespace

intrusive_ptr<dem_data> dem_data::generate(category_id category, const datum_id &target) const
{
    if (!is_initialized() || target.level() <= id().level() || !m_dataset)
        return nullptr;
    const intrusive_ptr<metadata_impl> set = m_dataset->get_metadata(category, target.level(), 0);
    if (!set)
        return nullptr;

    const dem_header h = cheader();
    const uint32_t k = target.level() - id().level();
    dem_header nh;
    nh.signature = dem_header::signature_value;
    nh.height = finer_side(h.height, k);
    nh.width = finer_side(h.width, k);
    nh.steps_per_metre = 100;
    nh.bits = 32;
    nh.reserved = h.reserved;
    nh.base_value = 999900;
    // The target's place in the set's grid; rows count from the north pole.
    const double nx = set->tiles().width, ny = set->tiles().height;
    nh.west = target.x() * tile_detail::two_pi / nx - tile_detail::pi;
    nh.east = (target.x() + 1.0) * tile_detail::two_pi / nx - tile_detail::pi;
    nh.north = tile_detail::pi / 2 - target.y() * tile_detail::pi / ny;
    nh.south = tile_detail::pi / 2 - (target.y() + 1.0) * tile_detail::pi / ny;

    xbuffer out(dem_header::size + 4 * size_t{nh.width} * nh.height, 1);
    char *b = out.data();
    nh.write(b);
    const double gridw = (nh.east - nh.west) / (nh.width - 3), gridh = (nh.north - nh.south) / (nh.height - 3);
    for (int j = 0; j < nh.height; ++j)
        for (int i = 0; i < nh.width; ++i) {
            const latlon p(nh.south + (j - 1) * gridh, nh.west + (i - 1) * gridw);
            put_field(b, dem_header::size + 4 * (static_cast<size_t>(i) + static_cast<size_t>(j) * nh.width),
                      tile_detail::centimetre_raw(elevation(p)));
        }
    tile_detail::compute_bounding_values(b);
    intrusive_ptr<dem_data> tile(new dem_data(target, set, m_dataset.get()));
    if (!tile->load(out))
        return nullptr;
    return tile;
}
} // namespace ORVA
