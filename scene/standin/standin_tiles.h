// Stand-ins of the tile loader and of the landmark lists. The loader keeps its level count and
// the incomplete mark, answers no tile unless a test installs a source, and records set-up,
// purges and stale drops in the stand-in trace. The landmark list is empty.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/systime.h>

#include <cstdint>
#include <functional>

namespace ORVA
{
class dataset_manager_interface;
class terrain_tile;
class bowel_mesh;
struct tile_selection;

namespace detail
{
struct view_resources;
}

class tile_loader
{
public:
    tile_loader(intrusive_ptr<dataset_manager_interface> *datasets, detail::view_resources &resources);
    ~tile_loader();
    tile_loader(const tile_loader &) = delete;
    tile_loader &operator=(const tile_loader &) = delete;

    // Sizes the per-level caches.
    void set_level_count(uint32_t count);
    uint32_t level_count() const noexcept { return m_level_count; }
    // The tile of the key under the selection; mode 1 waits, 2 and 3 return at once.
    intrusive_ptr<terrain_tile> get_tile(const tile_selection &selection, uint32_t level, uint32_t x, uint32_t y,
                                         int mode, uint8_t flag);
    intrusive_ptr<bowel_mesh> get_bowl_mesh(uint32_t level, uint32_t x, uint32_t y);
    void purge(const systime &time);
    void drop_stale();
    // Empty every level map of the elevation or the land-use cache.
    void clear_elevation_cache();
    void clear_landuse_cache();

    // What get_tile and get_bowl_mesh answer; none by default.
    std::function<intrusive_ptr<terrain_tile>(const tile_selection &, uint32_t, uint32_t, uint32_t, int, uint8_t)>
        source;
    std::function<intrusive_ptr<bowel_mesh>(uint32_t, uint32_t, uint32_t)> bowl_source;
    // What every loader without a source of its own answers (tests install their tile source).
    static std::function<intrusive_ptr<terrain_tile>(tile_loader &, const tile_selection &, uint32_t, uint32_t,
                                                     uint32_t, int, uint8_t)>
        default_source;
    bool incomplete = false;
    intrusive_ptr<dataset_manager_interface> *datasets;
    detail::view_resources *resources;
    // The six per-level caches, one entry per level.
    void *caches[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

private:
    uint32_t m_level_count = 0;
};

class landmark_list
{
public:
    landmark_list() = default;
    landmark_list(const landmark_list &) = delete;
    landmark_list &operator=(const landmark_list &) = delete;

    size_t size() const noexcept { return 0; }

    // Empties the list (a new list).
    void reset();
    // Reads a landmark text file into the two lists.
    static void load(landmark_list (&lists)[2], const wchar_t *path);
};
} // namespace ORVA

namespace ORVA
{
// What a pane's tiles are made of; tiles made under another selection are cached apart.
struct tile_selection
{
    int32_t texture_category = 0;
    int32_t elevation_category = 0;
    uint16_t layer_bits = 0;
    uint16_t variant_bits = 0;
    int32_t road_category = -1;
    int32_t landuse_level = 0;
    int32_t height_scale = 1;
};
} // namespace ORVA
