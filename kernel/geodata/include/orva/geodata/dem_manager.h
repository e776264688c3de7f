// The elevation provider: how the user interface asks for ground elevations without knowing where
// they come from. The standard provider reads the nearest sample of one category and level
// through a dem_cache. An instance belongs to one object and is used from its thread only.
#pragma once

#include <orva/geodata/dem_cache.h>

namespace ORVA
{
class IORVADemMgr
{
public:
    virtual ~IORVADemMgr();
    // Metres; 0.0 where there is no data.
    virtual double get_elevation(const latlon &position) const = 0;
    // Metres; dem_no_data where there is no data.
    virtual double get_elevation_raw(const latlon &position) const = 0;
    virtual bool contains(const latlon &position) const = 0;
    virtual latlon calc_origin(const latlon_range &range) const = 0;
    virtual void set_dem_info(int level, category_id category) = 0;
    // Metres between samples; not positive when unknown.
    virtual double get_precision() const = 0;
};

class CORVAStdDemMgr : public IORVADemMgr
{
public:
    // Level 12 and category 0 until set_dem_info.
    CORVAStdDemMgr(const intrusive_ptr<dem_dataset_interface> &dataset, bool fallback);

    double get_elevation(const latlon &position) const override;
    double get_elevation_raw(const latlon &position) const override;
    // Always true.
    bool contains(const latlon &position) const override;
    // The plain centre of the range, without wrapping.
    latlon calc_origin(const latlon_range &range) const override;
    // Also clears the cache, so the next lookup asks the dataset.
    void set_dem_info(int level, category_id category) override;
    // -1.0: no precision known.
    double get_precision() const override;

private:
    int32_t level = 12;
    category_id category = 0;
    dem_cache cache;
};
} // namespace ORVA
