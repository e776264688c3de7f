// A dataset of elevation or land-use tiles held in memory for the cache tests: tile sets made from
// values, a loader that reads their bytes synchronously, and an elevation dataset that records the
// lookups asked of it.
#pragma once

#include "dem_tile_writer.h"

#include <orva/geodata/dataset_impl.h>
#include <orva/geodata/dem_data.h>
#include <orva/geodata/landuse_data.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace terrain_test
{
using ORVA::category_id;
using ORVA::datum_id;
using ORVA::latlon;
using ORVA::latlon_pi;
using ORVA::latlon_pi_2;
using ORVA::latlon_2pi;

// The tile of a level that holds the position.
inline datum_id key_at(uint32_t level, const latlon &p)
{
    const double n = 10.0 * std::ldexp(1.0, int(level)), m = 5.0 * std::ldexp(1.0, int(level));
    return datum_id(level, uint32_t(std::floor(n * (p.longitude + latlon_pi) / latlon_2pi)),
                    uint32_t(std::floor(m * (latlon_pi_2 - p.latitude) / latlon_pi)));
}

// The tile's bounds: south, north, west, east.
inline void bounds_of(const datum_id &k, double &south, double &north, double &west, double &east)
{
    const double n = 10.0 * std::ldexp(1.0, int(k.level())), m = 5.0 * std::ldexp(1.0, int(k.level()));
    west = k.x() * latlon_2pi / n - latlon_pi;
    east = (k.x() + 1.0) * latlon_2pi / n - latlon_pi;
    north = latlon_pi_2 - k.y() * latlon_pi / m;
    south = latlon_pi_2 - (k.y() + 1.0) * latlon_pi / m;
}

inline ORVA::intrusive_ptr<ORVA::metadata_impl> tile_set(const wchar_t *name, ORVA::data_type type, category_id category,
                                                         uint32_t level)
{
    const int32_t n = 10 << level, m = 5 << level;
    const ORVA::METADATA_DATA values{name, type, category, L"memory", 1, level, {0, 0, n, m}, {n, m}, {256, 256},
                                     ORVA::compress_none, L".dem"};
    return ORVA::metadata_impl::create(values);
}

// Tile bytes by tile-set name and key, read in the caller's thread.
class memory_loader : public ORVA::data_loader
{
public:
    void put(const wchar_t *set, const datum_id &k, const ORVA::xbuffer &bytes)
    {
        m_tiles[{std::wstring(set), k.level(), k.x(), k.y()}] = bytes;
    }
    int loads = 0;

    bool request(ORVA::datum *t) override
    {
        load_now(t);
        return true;
    }
    int cancel(ORVA::datum *, bool) override { return 1; }
    bool load_now(ORVA::datum *t) override
    {
        if (t->is_initialized())
            return true;
        ++loads;
        const ORVA::CStringW &name = t->metadata()->name();
        const auto it = m_tiles.find({std::wstring(name.GetString(), name.GetLength()), t->id().level(), t->id().x(),
                                      t->id().y()});
        return it != m_tiles.end() && t->load(it->second);
    }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }

private:
    std::map<std::tuple<std::wstring, uint32_t, uint32_t, uint32_t>, ORVA::xbuffer> m_tiles;
};

struct lookup
{
    category_id category;
    uint32_t level;
    int32_t lowest;
    bool exact;
    bool operator==(const lookup &o) const
    {
        return category == o.category && level == o.level && lowest == o.lowest && exact == o.exact;
    }
};

// A dataset recording every position lookup asked of it.
template <class T, class I> class recording_dataset : public ORVA::dataset_impl<T, I>
{
public:
    recording_dataset(const wchar_t *name, ORVA::data_type type, ORVA::data_loader &loader)
        : ORVA::dataset_impl<T, I>(name, type, loader)
    {
    }

    ORVA::intrusive_ptr<T> datum_at(category_id category, const latlon &position, uint32_t level,
                                    ORVA::latlon_range *quarter, int32_t lowest, bool no_fallback) override
    {
        lookups.push_back({category, level, lowest, no_fallback});
        return ORVA::dataset_impl<T, I>::datum_at(category, position, level, quarter, lowest, no_fallback);
    }

    std::vector<lookup> lookups;
};

// The elevation dataset with its four level categories.
class recording_dem_dataset : public recording_dataset<ORVA::dem_data, ORVA::dem_dataset_interface>
{
public:
    explicit recording_dem_dataset(ORVA::data_loader &loader) : recording_dataset(L"DEM", ORVA::data_type_dem, loader)
    {
        for (const wchar_t *name : {L"demLevel1", L"demLevel2", L"demLevel3", L"demLevel4"})
            add_category(name);
    }
};

using recording_landuse_dataset = recording_dataset<ORVA::landuse_data, ORVA::landuse_dataset_interface>;

// A 9 x 9 elevation tile over the tile of the key, on the plane e = a + b * (column) + c * (row)
// in centimetres of raw value.
inline ORVA::xbuffer dem_tile(const datum_id &k, int32_t offset_cm, uint16_t side = 9)
{
    dem_test::dem_layout s;
    s.width = s.height = side;
    bounds_of(k, s.south, s.north, s.west, s.east);
    s.raw = [&](int i, int j) { return static_cast<uint32_t>(s.base + offset_cm + 3 * i + 7 * j); };
    return dem_test::write_dem(s);
}
} // namespace terrain_test
