// The terrain elevation at a position, for the height of points a user places on the map (new
// vertices of a 3-D line, for instance). Reads the elevation model through the kernel's lookup,
// which remembers the last tile, so a run of nearby positions touches the dataset once.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/dem_cache.h>
#include <orva/geodata/intrusive_ptr.h>

namespace ORVA
{
// The application's dataset manager; it belongs to the application object.
intrusive_ptr<dataset_manager_interface> &dataset_mgr();

class CORVADemAltInitializer
{
public:
    // Over the DEM dataset of the application's dataset manager (none while nothing is loaded);
    // fallback lets a lookup of a finer category fall back to coarser ones.
    explicit CORVADemAltInitializer(bool fallback = false) : m_cache(application_dem(), fallback) {}
    explicit CORVADemAltInitializer(const intrusive_ptr<dem_dataset_interface> &dataset, bool fallback = false);

    // The elevation in metres of the sample nearest to the position (category 0, level 12);
    // dem_no_data when no tile holds the position.
    double operator()(const latlon &position) const;
    // The same at the category and level of the pitch record.
    double operator()(const latlon &position, const dem_pitch_info &pitch) const;

private:
    static intrusive_ptr<dem_dataset_interface> application_dem()
    {
        const intrusive_ptr<dataset_manager_interface> &datasets = dataset_mgr();
        return datasets ? datasets->dem_dataset() : intrusive_ptr<dem_dataset_interface>();
    }

    dem_cache m_cache;
};
} // namespace ORVA
