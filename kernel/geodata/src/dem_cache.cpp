// The elevation lookup through the remembered tile, and the pitch table.
#include <orva/geodata/dem_cache.h>
#include <orva/geodata/dem_manager.h>

#include <algorithm>

namespace ORVA
{
namespace
{
// Rows must stay in ascending order of pitch, because get_pitch_info stops at the first one that
// is not too small.
constexpr dem_pitch_info pitch_table[] = {
    {1, 14, 4},   {2, 14, 4},   {5, 12, 3},   {10, 13, 2},  {25, 13, 1},   {50, 12, 0},
    {100, 11, 0}, {250, 10, 0}, {500, 9, 0},  {1000, 8, 0}, {5000, 6, 0}, {10000, 6, 0},
};
} // namespace

const dem_pitch_info dem_cache::m_default_pitch_info = {50, 12, 0};

dem_cache::dem_cache(const intrusive_ptr<dem_dataset_interface> &d, bool fb) : dataset(d), fallback(fb) {}

void dem_cache::set_dem_dataset(const intrusive_ptr<dem_dataset_interface> &d)
{
    dataset = d;
    // No coordinate satisfies 0 <= x < 0, so the empty range keeps get from returning a tile of
    // the former dataset, even though last_tile still holds it.
    last_range = latlon_range(0, 0, 0, 0);
}

void dem_cache::clear()
{
    last_tile = nullptr;
    last_range = latlon_range(0, 0, 0, 0);
}

// Although const, this replaces the remembered tile and its key, so threads sharing one cache need
// a lock around it.
intrusive_ptr<dem_data> dem_cache::get(const latlon &p, category_id category, int level) const
{
    // The range is half open: a point on the north or east edge is looked up anew and not served
    // from this tile.
    if (last_tile && category == m_last_category && level == m_last_level && last_range.south <= p.latitude &&
        p.latitude < last_range.north && last_range.west <= p.longitude && p.longitude < last_range.east)
        return last_tile;
    if (!dataset)
        return nullptr;

    intrusive_ptr<dem_data> tile;
    latlon_range quarter(0, 0, 0, 0);
    auto attempt = [&](category_id c, int start, int lowest, bool exact) {
        tile = dataset->datum_at(c, p, static_cast<uint32_t>(start), &quarter, lowest, exact);
        return static_cast<bool>(tile);
    };
    // The key is the category and level asked for, not those that supplied the tile, so a result
    // found by falling back is also reused.
    auto found = [&] {
        last_tile = tile;
        last_range = quarter;
        m_last_category = category;
        m_last_level = level;
        return tile;
    };

    // Other categories, such as the 0 in the coarse rows of the pitch table, get a single lookup
    // and no substitute category.
    if (category < 1 || category > 4)
        return attempt(category, level, -1, false) ? found() : nullptr;
    // Category 4 at level 14 tries 4, then 3, both with 12 as the lowest level. With fallback it
    // goes on to 2 and 1 from level 13, and ends with an inexact search of 1 from 12; without
    // fallback the inexact search stays in 3.
    category_id c = category;
    if (c == 4) {
        if (attempt(4, level, std::min(level, 12), true))
            return found();
        c = 3;
    }
    if (attempt(c, level, std::min(level, 12), true))
        return found();
    int start = std::min(level, 12);
    if (fallback) {
        for (category_id coarser = c - 1; coarser >= 1; --coarser)
            if (attempt(coarser, 13, 12, true))
                return found();
        c = 1;
        start = 12;
    }
    return attempt(c, start, -1, false) ? found() : nullptr;
}

double dem_cache::get_elevation_nearest(const latlon &p, category_id category, int level) const
{
    const intrusive_ptr<dem_data> tile = get(p, category, level);
    return tile ? tile->elevation_nearest(p) : dem_no_data;
}

double dem_cache::get_elevation_nearest(const latlon &p, bool &landside, category_id category, int level) const
{
    // Set before the lookup, so the caller has a defined value even when there is no tile.
    landside = false;
    const intrusive_ptr<dem_data> tile = get(p, category, level);
    return tile ? tile->elevation_nearest(p, &landside) : dem_no_data;
}

double dem_cache::get_elevation_interpolation(const latlon &p, category_id category, int level) const
{
    const intrusive_ptr<dem_data> tile = get(p, category, level);
    return tile ? tile->elevation(p) : dem_no_data;
}

double dem_cache::get_elevation_nearest(const latlon &p, const dem_pitch_info &pitch) const
{
    return get_elevation_nearest(p, pitch.category, pitch.level);
}

double dem_cache::get_elevation_nearest(const latlon &p, bool &landside, const dem_pitch_info &pitch) const
{
    return get_elevation_nearest(p, landside, pitch.category, pitch.level);
}

double dem_cache::get_elevation_interpolation(const latlon &p, const dem_pitch_info &pitch) const
{
    return get_elevation_interpolation(p, pitch.category, pitch.level);
}

const dem_pitch_info &dem_cache::get_pitch_info(float metres)
{
    // 30 selects the 50 row and exactly 25 the 25 row. Beyond 10000 the last row is used, and a
    // NaN gets the first because the comparison is negated.
    for (const dem_pitch_info &row : pitch_table)
        if (!(static_cast<float>(row.pitch) < metres))
            return row;
    return pitch_table[std::size(pitch_table) - 1];
}

const dem_pitch_info &dem_cache::get_pitch_info(int metres) { return get_pitch_info(static_cast<float>(metres)); }
} // namespace ORVA

namespace ORVA
{
IORVADemMgr::~IORVADemMgr() = default;

CORVAStdDemMgr::CORVAStdDemMgr(const intrusive_ptr<dem_dataset_interface> &dataset, bool fallback)
    : cache(dataset, fallback)
{
}

double CORVAStdDemMgr::get_elevation(const latlon &position) const
{
    const double e = get_elevation_raw(position);
    // Callers that must tell missing data from sea level need get_elevation_raw.
    return e == dem_no_data ? 0.0 : e;
}

double CORVAStdDemMgr::get_elevation_raw(const latlon &position) const
{
    return cache.get_elevation_nearest(position, category, level);
}

bool CORVAStdDemMgr::contains(const latlon &) const { return true; }

latlon CORVAStdDemMgr::calc_origin(const latlon_range &r) const
{
    return latlon((r.south + r.north) / 2, (r.west + r.east) / 2);
}

void CORVAStdDemMgr::set_dem_info(int new_level, category_id new_category)
{
    level = new_level;
    category = new_category;
    // The key test in get would already reject the old tile after a change; clearing also releases
    // it now.
    cache.clear();
}

double CORVAStdDemMgr::get_precision() const { return -1.0; }
} // namespace ORVA
