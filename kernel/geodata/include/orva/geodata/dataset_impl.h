// The generic tiled dataset over a tile class T and its per-type interface I: categories, tile sets
// per category and level, the tile cache with requests, synchronous loads, position lookups with
// level fallback, and purging by last reference time. The only per-type code is the construction of
// a tile, new T(key, set, dataset).
//
// The dataset's lock guards the cache. A synchronous load holds it throughout, so other users of
// the dataset wait; the loader never takes it. Tile sets and categories are only added while a
// definition is loaded, before the dataset is shared, so their queries take no lock. The lock
// order is the dataset's lock before the loader's.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/metadata.h>
#include <orva/lock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace ORVA
{
// Two tables of the same shape, indexed by category and then level, carry the work: one lists the
// tile sets that add_metadata registers, the other maps column and row to cached tiles. A caller
// either queues a tile with request_datum and collects it later through cached_datum, or has
// get_datum read it on the spot. Position lookups turn an angle pair into tile ids from fine to
// coarse and pass each id to a getter until one yields a tile. Sets are tried in the order they
// were added. Reference times stamped on use decide what purge may drop.
template <class T, class I> class dataset_impl : public I
{
public:
    dataset_impl(const wchar_t *name, ORVA::data_type type, data_loader &loader)
        : m_name(name), m_type(type), m_loader(loader)
    {
        // Takes index 0, the category datum_at falls back to.
        m_categories.push_back({CStringW(L"default"), CStringW(L"default")});
    }
    // Releases the cached tiles without cancelling their loads, so clear has to run first while
    // loads may be queued or running.
    ~dataset_impl() override = default;

    const wchar_t *name() const override { return m_name; }
    ORVA::data_type data_type() const override { return m_type; }

    bool request_datum(category_id category, const datum_id &id) override
    {
        ex_lock guard(m_lock);
        tile_map *cache = cache_of(category, id.level());
        if (cache == nullptr)
            return false;
        const key k{id.x(), id.y()};
        // An entry counts as requested whether or not it has loaded. Its reference time is not
        // refreshed here; cached_datum and get_datum do that.
        if (cache->count(k) != 0)
            return true;
        // Only the first covering set is used for a queued tile, whereas get_datum goes on to
        // later sets when one fails.
        const intrusive_ptr<metadata_impl> set = covering_set(category, id);
        if (!set)
            return false;
        intrusive_ptr<T> tile(new T(id, set, this));
        // Without this stamp, purge would judge the new tile by whatever time it was constructed
        // with.
        tile->update_referred_timestamp(systime::current_time());
        // The cache entry lets a repeated request find the tile, and lets purge and clear reach it
        // to cancel its load.
        cache->emplace(k, tile);
        m_loader.request(tile.get());
        return true;
    }

    bool purge_datum(category_id category, const datum_id &id, bool no_wait) override
    {
        ex_lock guard(m_lock);
        tile_map *cache = cache_of(category, id.level());
        if (cache == nullptr)
            return false;
        const auto it = cache->find({id.x(), id.y()});
        if (it == cache->end())
            return false;
        // True does not imply removal: a tile that may not be purged stays cached and still
        // reports true.
        if (!it->second->is_purgable())
            return true;
        // A result of 2 leaves the tile cached and makes the call return false; any other result
        // lets it be erased.
        if (m_loader.cancel(it->second.get(), no_wait) == 2)
            return false;
        cache->erase(it);
        return true;
    }

    // The tests run in this order and the first that keeps a tile ends them: cancelling a tile
    // that stays would take it out of the queue for good.
    void purge(const systime &time, bool no_wait) override
    {
        ex_lock guard(m_lock);
        for (auto &levels : m_cache)
            for (tile_map &cache : levels)
                for (auto it = cache.begin(); it != cache.end();)
                {
                    T *tile = it->second.get();
                    // The time limit is exclusive: a tile last referred to exactly at the given
                    // time stays, and only older ones go.
                    if (!tile->is_purgable() || tile->referred_timestamp().value() >= time.value() ||
                        m_loader.cancel(tile, no_wait) == 2)
                        ++it;
                    else
                        it = cache.erase(it);
                }
    }

    uint32_t first_level(category_id category) const override
    {
        if (!has_category(category))
            return 0;
        const auto &levels = m_sets[category];
        for (size_t k = 0; k < levels.size(); ++k)
            if (!levels[k].empty())
                return uint32_t(k);
        // Reached when no level holds a set; the result is then one past the last level, not a
        // usable level.
        return uint32_t(levels.size());
    }

    uint32_t level_count(category_id category) const override
    {
        return has_category(category) ? uint32_t(m_sets[category].size()) : 0;
    }

    uint32_t clamp_level(category_id category, uint32_t level) const override
    {
        const uint32_t count = level_count(category);
        if (count == 0)
            return 0;
        // Cuts the level to the deepest one, then steps up past empty levels. With sets at levels
        // 0, 1 and 4, level 9 becomes 4 and level 3 becomes 1. Level 0 is returned even if it is
        // empty.
        uint32_t k = std::min(level, count - 1);
        while (k > 0 && m_sets[category][k].empty())
            --k;
        return k;
    }

    intrusive_ptr<metadata_impl> find_metadata(category_id category, const datum_id &id) const override
    {
        return covering_set(category, id);
    }

    intrusive_ptr<metadata_impl> get_metadata(category_id category, uint32_t level, size_t index) const override
    {
        const set_list *sets = sets_of(category, level);
        if (sets == nullptr || index >= sets->size())
            return {};
        // The index follows the order of add_metadata, which is also the order in which
        // covering_set tries the sets.
        return (*sets)[index];
    }

    intrusive_ptr<metadata_impl> find_metadata_by_name(const wchar_t *name, category_id category) const override
    {
        // A null name throws, even for an unknown category; a name that is not found gives an
        // empty pointer.
        if (name == nullptr)
            AtlThrow(platform::E_INVALIDARG);
        if (!has_category(category))
            return {};
        // Where several sets share the name, the one at the lowest level number wins, then the one
        // added first.
        for (const set_list &sets : m_sets[category])
            for (const auto &set : sets)
                if (set->name() == name)
                    return set;
        return {};
    }

    void clear() override
    {
        ex_lock guard(m_lock);
        for (auto &levels : m_cache)
            for (tile_map &cache : levels)
            {
                // Unlike purge, this ignores is_purgable and the result of cancel, so every entry
                // goes. It can wait for a running load with the lock held only because the loader
                // does not take that lock.
                for (auto &entry : cache)
                    m_loader.cancel(entry.second.get(), false);
                // Empties the maps but keeps the levels, so cache_of still matches the set table
                // and tiles can be requested again.
                cache.clear();
            }
    }

    bool is_covered(category_id category, const datum_id &id) override
    {
        ex_lock guard(m_lock);
        return bool(covering_set(category, id));
    }

    bool find_covered(category_id category, const datum_id &id, datum_id &covered) override
    {
        uint32_t x = id.x();
        uint32_t y = id.y();
        // Halving column and row gives the parent tile: (13, 6) at level 3 leads to (6, 3), (3, 1)
        // and (1, 0). The signed counter lets the loop end below level 0, where an unsigned one
        // would wrap around.
        for (int64_t level = id.level(); level >= 0; --level, x /= 2, y /= 2)
        {
            // The lock is taken anew for each level, inside is_covered. On failure the output
            // argument keeps its old value.
            const datum_id k(uint32_t(level), x, y);
            if (is_covered(category, k))
            {
                covered = k;
                return true;
            }
        }
        return false;
    }

    void add_metadata(const intrusive_ptr<metadata_impl> &set) override
    {
        const size_t c = size_t(set->category_id());
        const size_t k = set->level();
        // Both tables must grow together, since cache_of checks only the set table before indexing
        // the cache. Growth can move the elements, so pointers from sets_of or cache_of must not
        // be kept across this call.
        if (m_sets.size() < c + 1)
        {
            m_sets.resize(c + 1);
            m_cache.resize(c + 1);
        }
        if (m_sets[c].size() < k + 1)
        {
            // A first set at level 3 also creates levels 0 to 2, which stay empty until sets
            // arrive for them.
            m_sets[c].resize(k + 1);
            m_cache[c].resize(k + 1);
        }
        m_sets[c][k].push_back(set);
    }

    category_id find_category(const wchar_t *name) const override
    {
        if (name == nullptr || *name == 0)
            return category_none;
        for (size_t i = 0; i < m_categories.size(); ++i)
            if (m_categories[i].first == name)
                return category_id(i);
        return category_none;
    }

    category_id add_category(const wchar_t *name) override
    {
        if (name == nullptr || *name == 0)
            return category_none;
        const category_id found = find_category(name);
        // An existing name returns its old id, so adding twice is harmless. The test relies on
        // category_none being negative.
        if (found >= 0)
            return found;
        // The caption starts as a copy of the name. No set table is created here, so level_count
        // stays 0 until add_metadata is called for the category.
        m_categories.push_back({CStringW(name), CStringW(name)});
        return category_id(m_categories.size() - 1);
    }

    const wchar_t *category_name(category_id category) const override
    {
        return is_category(category) ? m_categories[category].first.GetString() : nullptr;
    }

    const wchar_t *category_caption(category_id category) const override
    {
        // The pointer refers to the stored string, so a later set_category_caption can invalidate
        // it.
        return is_category(category) ? m_categories[category].second.GetString() : nullptr;
    }

    bool set_category_caption(category_id category, const wchar_t *text) override
    {
        if (!is_category(category))
            return false;
        // A null text gives an empty caption, because CStringW treats null as an empty string.
        m_categories[category].second = text;
        return true;
    }

    size_t category_count() const override { return m_categories.size(); }

    const wchar_t *acknowledgement(category_id category) const override
    {
        if (category < 0 || size_t(category) >= m_acknowledgements.size() || m_acknowledgements[category].IsEmpty())
            return nullptr;
        return m_acknowledgements[category].GetString();
    }

    bool set_acknowledgement(category_id category, const wchar_t *text) override
    {
        if (category < 0)
            return false;
        if (text != nullptr && *text != 0)
        {
            // The list grows on demand and is not checked against the known categories, so any
            // non-negative id is accepted.
            if (m_acknowledgements.size() <= size_t(category))
                m_acknowledgements.resize(size_t(category) + 1);
            m_acknowledgements[category] = text;
        }
        else if (size_t(category) < m_acknowledgements.size())
        {
            m_acknowledgements[category].Empty();
        }
        return true;
    }

    // --- tiles of type T ---------------------------------------------------------------------------

    // The cached tile when it is loaded; never loads.
    virtual intrusive_ptr<T> cached_datum(category_id category, const datum_id &id)
    {
        ex_lock guard(m_lock);
        tile_map *cache = cache_of(category, id.level());
        if (cache == nullptr)
            return {};
        const auto it = cache->find({id.x(), id.y()});
        if (it == cache->end())
            return {};
        // Stamped even while the tile is still loading, so polling for it keeps it from being
        // purged as old.
        it->second->update_referred_timestamp(systime::current_time());
        return it->second->is_initialized() ? it->second : intrusive_ptr<T>();
    }

    // The tile, read in the calling thread when needed, from the first covering set that gives one.
    virtual intrusive_ptr<T> get_datum(category_id category, const datum_id &id)
    {
        ex_lock guard(m_lock);
        tile_map *cache = cache_of(category, id.level());
        if (cache == nullptr)
            return {};
        const key k{id.x(), id.y()};
        const auto it = cache->find(k);
        if (it != cache->end())
        {
            intrusive_ptr<T> tile = it->second;
            tile->update_referred_timestamp(systime::current_time());
            // A cached tile that has not loaded yet is loaded here, in the calling thread, instead
            // of being left to its queued request.
            if (tile->is_initialized() || (m_loader.load_now(tile.get()) && tile->is_initialized()))
                return tile;
            // Dropping the failed tile lets the loop below start again with new tiles, beginning
            // with the first covering set.
            cache->erase(it);
        }
        // The dereference is valid because cache_of returned a map, which it does only when
        // sets_of finds the level.
        for (const auto &set : *sets_of(category, id.level()))
        {
            if (!set->exists(id.x(), id.y()))
                continue;
            intrusive_ptr<T> tile(new T(id, set, this));
            // The tile's own state decides success, so the result is not read. A failed tile is
            // not cached, and the next call tries again.
            m_loader.load_now(tile.get());
            if (tile->is_initialized())
            {
                tile->update_referred_timestamp(systime::current_time());
                (*cache)[k] = tile;
                return tile;
            }
        }
        return {};
    }

    virtual intrusive_ptr<T> datum_at(category_id category, const latlon &position, uint32_t level,
                                      latlon_range *quarter, int32_t lowest, bool no_fallback)
    {
        // Both categories are tried at one level before the next coarser one, so a level 5 tile of
        // category 0 wins over a level 4 tile of the requested category. The no_fallback flag
        // turns off only the change of category, not the change of level.
        return lookup(position, level, quarter, lowest, [&](const datum_id &id) {
            intrusive_ptr<T> tile = get_datum(category, id);
            if (!tile && !no_fallback && category != 0)
                tile = get_datum(0, id);
            return tile;
        });
    }

    virtual intrusive_ptr<T> named_datum_at(const wchar_t *name, category_id category, const latlon &position,
                                            uint32_t level, latlon_range *quarter, int32_t lowest)
    {
        return lookup(position, level, quarter, lowest,
                      [&](const datum_id &id) { return load_named_datum(name, category, id); });
    }

    // Reads the tile from the named set without caching it.
    virtual intrusive_ptr<T> load_named_datum(const wchar_t *name, category_id category, const datum_id &id)
    {
        // Runs without the dataset's lock, as it reads only the set table and leaves the cache
        // alone. Repeated calls read the tile again.
        const set_list *sets = sets_of(category, id.level());
        if (sets == nullptr || name == nullptr)
            return {};
        for (const auto &set : *sets)
        {
            if (set->name() != name || !set->exists(id.x(), id.y()))
                continue;
            intrusive_ptr<T> tile(new T(id, set, this));
            m_loader.load_now(tile.get());
            if (tile->is_initialized())
            {
                tile->update_referred_timestamp(systime::current_time());
                return tile;
            }
        }
        return {};
    }

protected:
    // Level 28 has 10 * 2^28 = 2,684,354,560 columns, which fits 32 bits; level 29 would have
    // 5,368,709,120, which does not.
    static constexpr int64_t deepest_lookup_level = 28;

    using key = std::pair<uint32_t, uint32_t>; // x, then y
    using tile_map = std::map<key, intrusive_ptr<T>>;
    using set_list = std::vector<intrusive_ptr<metadata_impl>>;

    bool is_category(category_id category) const { return category >= 0 && size_t(category) < m_categories.size(); }
    // Differs from is_category: a category can have a name but no tile sets yet, and then fails
    // this test.
    bool has_category(category_id category) const { return category >= 0 && size_t(category) < m_sets.size(); }

    const set_list *sets_of(category_id category, uint32_t level) const
    {
        if (!has_category(category) || level >= m_sets[category].size())
            return nullptr;
        return &m_sets[category][level];
    }
    tile_map *cache_of(category_id category, uint32_t level)
    {
        // The returned map is shared state, so the caller must hold m_lock for as long as it uses
        // the pointer.
        return sets_of(category, level) != nullptr ? &m_cache[category][level] : nullptr;
    }
    intrusive_ptr<metadata_impl> covering_set(category_id category, const datum_id &id) const
    {
        if (const set_list *sets = sets_of(category, id.level()))
            for (const auto &set : *sets)
                if (set->exists(id.x(), id.y()))
                    return set;
        return {};
    }

    // Tries the tiles that contain the position from level down to the lowest level.
    template <class Get>
    intrusive_ptr<T> lookup(const latlon &position, uint32_t level, latlon_range *quarter, int32_t lowest, Get get)
    {
        // A latitude past a pole is clamped to the pole below, not folded over it: 100 degrees
        // counts as 90.
        double latitude = wrap(position.latitude);
        double longitude = wrap(position.longitude);
        // Distances from the north pole and eastward from longitude -180 degrees, so rows count
        // southward and columns eastward. NaN passes through clamp unchanged.
        const double c = std::clamp(latlon_pi_2 - latitude, 0.0, latlon_pi);
        const double e = std::clamp(longitude + latlon_pi, 0.0, latlon_2pi);
        // A NaN position lies in no tile, and must not reach an integer conversion.
        if (std::isnan(c) || std::isnan(e))
            return {};
        // A negative lowest sets the limit to level 9, or to the requested level if that is
        // smaller: level 14 tries 14 down to 9, level 5 tries only 5.
        const int64_t stop = lowest >= 0 ? lowest : std::min<int64_t>(level, 9);
        // No tile set serves a level this deep, and its columns would not fit the key.
        const int64_t start = std::min<int64_t>(level, deepest_lookup_level);
        for (int64_t i = start; i >= stop && i >= 0; --i)
        {
            // Level 0 has 10 by 5 tiles of 36 degrees, and each level doubles both counts.
            // Latitude 50, longitude 10 gives distances 40 and 190 degrees, hence tile (5, 1) at
            // level 0 and (10, 2) at level 1.
            const double n = 10.0 * std::ldexp(1.0, int(i));
            const double m = 5.0 * std::ldexp(1.0, int(i));
            // Longitude 180 gives exactly n, and the south pole exactly m, one past the end; the
            // minimum puts them in the last column and row.
            const double x = std::min(std::floor(n * e / latlon_2pi), n - 1);
            const double y = std::min(std::floor(m * c / latlon_pi), m - 1);
            intrusive_ptr<T> tile = get(datum_id(uint32_t(i), uint32_t(x), uint32_t(y)));
            if (!tile)
                continue;
            if (quarter != nullptr)
            {
                const double w = latlon_2pi / n;
                const double h = latlon_pi / m;
                // Picks the quarter of the found tile that holds the position. For latitude 50,
                // longitude 10 in tile (5, 1) at level 0, this gives west 0 and north 54, so the
                // range spans latitudes 36 to 54 and longitudes 0 to 18. A position on a middle
                // line goes to the western or northern half.
                const double west = x * w - latlon_pi + (e > x * w + w / 2 ? w / 2 : 0.0);
                const double north = latlon_pi_2 - y * h - (c > y * h + h / 2 ? h / 2 : 0.0);
                *quarter = latlon_range(north - h / 2, west, north, west + w / 2);
            }
            return tile;
        }
        return {};
    }

    static double wrap(double angle)
    {
        // The result lies above -pi and up to pi: 190 degrees becomes -170, and -180 becomes 180.
        // NaN fails both tests and is returned as it is, while an infinite angle turns into NaN in
        // fmod.
        if (angle > latlon_pi || angle <= -latlon_pi)
        {
            angle = std::fmod(angle, latlon_2pi);
            if (angle > latlon_pi)
                angle -= latlon_2pi;
            else if (angle <= -latlon_pi)
                angle += latlon_2pi;
        }
        return angle;
    }

    // The index is the category id, and entries are only appended, so ids stay valid.
    std::vector<std::pair<CStringW, CStringW>> m_categories; // name, caption
    std::vector<std::vector<tile_map>> m_cache;
    std::vector<std::vector<set_list>> m_sets;
    // Only the pointer is kept, so the string must outlive the dataset.
    const wchar_t *const m_name;
    const ORVA::data_type m_type;
    data_loader &m_loader;
    ex_lock::object m_lock;
    // Indexed by category id, but may be shorter than the category list; a missing or empty entry
    // means no acknowledgement.
    std::vector<CStringW> m_acknowledgements;
};
} // namespace ORVA
