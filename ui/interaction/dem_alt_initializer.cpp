#include <orva/ui/dem_alt_initializer.h>

namespace ORVA
{
namespace
{
constexpr category_id kDefaultCategory = 0;
constexpr int kDefaultLevel = 12;
} // namespace

CORVADemAltInitializer::CORVADemAltInitializer(const intrusive_ptr<dem_dataset_interface> &dataset, bool fallback)
    : m_cache(dataset, fallback)
{
}

double CORVADemAltInitializer::operator()(const latlon &position) const
{
    return m_cache.get_elevation_nearest(position, kDefaultCategory, kDefaultLevel);
}

double CORVADemAltInitializer::operator()(const latlon &position, const dem_pitch_info &pitch) const
{
    return m_cache.get_elevation_nearest(position, pitch);
}
} // namespace ORVA
