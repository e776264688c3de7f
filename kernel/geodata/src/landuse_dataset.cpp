// The land-use dataset, its factory and the land-use cache.
#include <orva/geodata/dataset_impl.h>
#include <orva/geodata/landuse_data.h>

namespace ORVA
{
landuse_dataset_interface::~landuse_dataset_interface() = default;

void landuse_dataset_factory::create(intrusive_ptr<dataset_interface> &result, data_type type, data_loader &loader)
{
    result = new dataset_impl<landuse_data, landuse_dataset_interface>(L"landuse", type, loader);
}

intrusive_ptr<landuse_data> landuse_cache::get(const latlon &p, category_id category, int level, int lowest) const
{
    // Without a dataset there is nothing to ask, and the caller gets a null tile.
    if (!dataset)
        return nullptr;
    // The last tile answers again only for the same category and levels. South and west belong to
    // the range, north and east do not, so a point on a shared edge goes to one tile only.
    if (last_tile && category == m_last_category && level == m_last_level && lowest == m_last_lowest &&
        last_range.south <= p.latitude && p.latitude < last_range.north && last_range.west <= p.longitude &&
        p.longitude < last_range.east)
        return last_tile;
    latlon_range quarter(0, 0, 0, 0);
    intrusive_ptr<landuse_data> tile =
        dataset->datum_at(category, p, static_cast<uint32_t>(level), &quarter, lowest, false);
    // A failed lookup is not remembered: the former tile stays cached, and the same question goes
    // to the dataset again.
    if (tile) {
        last_tile = tile;
        last_range = quarter;
        m_last_category = category;
        m_last_level = level;
        m_last_lowest = lowest;
    }
    return tile;
}
} // namespace ORVA
