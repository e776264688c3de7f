// The tiles a pane uses, one ordered map per quadtree level, and its bowl entries. Tiles are
// counted atomically because the tile loader's threads hold them too; the maps themselves are
// touched only on the view's thread.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/tile_loader.h>
#include <orva/systime.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace ORVA
{
class glpanel;
class glpanel_set;

// A bowl mesh as a pane holds it, with the frame time that last selected it.
struct bowl_entry final : reference_counter_impl<bowl_entry>
{
    systime last_use{int64_t(0)};
    systime second_time{int64_t(0)};
    systime last_drawn{int64_t(0)};
    intrusive_ptr<bowel_mesh> mesh;
};

namespace detail
{
class intersection_context;

// A tile's key within its level: what the tile is made of, then its column and row.
struct tile_key
{
    tile_selection selection;
    uint32_t x = 0;
    uint32_t y = 0;
};

// The selection's third value (vector layer and variant bits) unsigned first, then the first,
// second, fourth, fifth and sixth, then x and y unsigned: the keys of one selection run by
// column, then row.
struct tile_key_less
{
    bool operator()(const tile_key &a, const tile_key &b) const noexcept;
};

using tile_map = std::map<tile_key, intrusive_ptr<terrain_tile>, tile_key_less>;
using tile_level_maps = std::vector<tile_map>;
// Per level, (x, y) to the bowl entry.
using bowl_map = std::map<std::array<uint32_t, 2>, intrusive_ptr<bowl_entry>>;
using bowl_level_maps = std::vector<bowl_map>;

// Stores the tile under the key (dropping another tile stored there) with its last-use time now
// and returns it; null when the level is beyond the maps.
intrusive_ptr<terrain_tile> put_tile(tile_level_maps &maps, const tile_selection &selection, uint32_t level,
                                     uint32_t x, uint32_t y, const intrusive_ptr<terrain_tile> &tile,
                                     const systime &now);
// The stored tile, its last-use time set to now; null for an absent key (nothing is inserted).
intrusive_ptr<terrain_tile> find_tile(tile_level_maps &maps, const tile_selection &selection, uint32_t level,
                                      uint32_t x, uint32_t y, const systime &now);

// Calls f(level, key, tile) for the tiles drawn in the frame (last-drawn time not below it),
// level by level and in key order. The four callback forms below walk the same way.
template <class F> void for_each_drawn(const tile_level_maps &maps, const systime &frame_time, F &&f)
{
    for (uint32_t level = 0; level < maps.size(); ++level)
        for (const auto &[key, tile] : maps[level])
            if (tile && int64_t(tile->last_drawn) >= int64_t(frame_time))
                f(level, key, *tile);
}

// The callbacks of the walks: picking's (tile, context, flag), and the scene pass's with a user
// value and none, one or four more values.
using pick_tile_callback = void (*)(terrain_tile &, intersection_context &, bool);
using tile_callback = void (*)(terrain_tile &, void *);
using tile_callback_1 = void (*)(terrain_tile &, void *, uintptr_t);
using tile_callback_4 = void (*)(terrain_tile &, void *, uintptr_t, uintptr_t, uintptr_t, uintptr_t);

inline void for_each_drawn(const tile_level_maps &maps, const systime &frame_time, pick_tile_callback f,
                           intersection_context &context, bool flag)
{
    for_each_drawn(maps, frame_time, [&](uint32_t, const tile_key &, terrain_tile &t) { f(t, context, flag); });
}
inline void for_each_drawn(const tile_level_maps &maps, const systime &frame_time, tile_callback f, void *user)
{
    for_each_drawn(maps, frame_time, [&](uint32_t, const tile_key &, terrain_tile &t) { f(t, user); });
}
inline void for_each_drawn(const tile_level_maps &maps, const systime &frame_time, tile_callback_1 f, void *user,
                           uintptr_t a)
{
    for_each_drawn(maps, frame_time, [&](uint32_t, const tile_key &, terrain_tile &t) { f(t, user, a); });
}
inline void for_each_drawn(const tile_level_maps &maps, const systime &frame_time, tile_callback_4 f, void *user,
                           uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d)
{
    for_each_drawn(maps, frame_time,
                   [&](uint32_t, const tile_key &, terrain_tile &t) { f(t, user, a, b, c, d); });
}

// The clock panel of the view's panel set (id 8), or null; no reference is kept.
glpanel *clock_panel(const glpanel_set &panels);

// Tells a changed object to each distinct vector tile held by a tile of the maps and built from
// one of the changed data tiles (once, though several terrain tiles share it); the count told.
size_t rebuild_vector_objects(const std::vector<const tile_level_maps *> &maps,
                              const std::vector<intrusive_ptr<vector_data>> &changed, const vobj_id &id,
                              view_resources &resources);
} // namespace detail
} // namespace ORVA
