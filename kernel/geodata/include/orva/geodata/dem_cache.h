// The elevation lookup at arbitrary positions: a small object that remembers the last tile found
// and the quarter of it within which that answer holds, so repeated lookups nearby do not touch
// the dataset or its lock. One thread at a time uses a cache; each user keeps its own.
//
// The pitch table maps a ground spacing in metres to the tile level and elevation category to
// read (categories 1 to 4 are the dataset's "demLevel1" to "demLevel4", 0 its "default").
#pragma once

#include <orva/geodata/dem_data.h>

#include <cstdint>

namespace ORVA
{
struct dem_pitch_info
{
    int32_t pitch;
    int32_t level;
    category_id category;
};

class dem_cache
{
public:
    dem_cache() = default;
    explicit dem_cache(const intrusive_ptr<dem_dataset_interface> &dataset, bool fallback = false);

    // The remembered tile no longer matches; it stays referenced until the next successful lookup.
    void set_dem_dataset(const intrusive_ptr<dem_dataset_interface> &dataset);
    void clear();
    const intrusive_ptr<dem_dataset_interface> &dem_dataset() const noexcept { return dataset; }

    // The tile to read for the position in that category and level; null when none. The
    // remembered tile answers only a lookup of the same category and level inside its quarter
    // (south <= lat < north, west <= lon < east). Categories 1 to 4 are read exactly first
    // (4 going on as 3), then, with fallback, from the coarser categories at level 13, and last
    // inexactly, which also tries category 0; other categories make one inexact attempt.
    intrusive_ptr<dem_data> get(const latlon &position, category_id category, int level) const;
    // dem_no_data when there is no tile; landside is false then.
    double get_elevation_nearest(const latlon &position, category_id category, int level) const;
    double get_elevation_nearest(const latlon &position, bool &landside, category_id category, int level) const;
    double get_elevation_interpolation(const latlon &position, category_id category, int level) const;
    double get_elevation_nearest(const latlon &position, const dem_pitch_info &pitch) const;
    double get_elevation_nearest(const latlon &position, bool &landside, const dem_pitch_info &pitch) const;
    double get_elevation_interpolation(const latlon &position, const dem_pitch_info &pitch) const;

    // The first row whose pitch, as a float, is not below the argument; else the last row.
    static const dem_pitch_info &get_pitch_info(int metres);
    static const dem_pitch_info &get_pitch_info(float metres);
    static const dem_pitch_info &get_default_pitch_info() noexcept { return m_default_pitch_info; }

private:
    intrusive_ptr<dem_dataset_interface> dataset;
    mutable intrusive_ptr<dem_data> last_tile;
    mutable latlon_range last_range{0, 0, 0, 0};
    bool fallback = false;
    // The category and level last_tile was found for: one cache serves several pitch rows.
    mutable category_id m_last_category = 0;
    mutable int m_last_level = 0;

    static const dem_pitch_info m_default_pitch_info;
};
} // namespace ORVA
