// The tile loader's caches, its requests and the assembly of terrain tiles.
#include <orva/scene/tile_loader.h>

#include <orva/geodata/dem_data.h>
#include <orva/geodata/drm_data.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/texture_data.h>
#include <orva/geodata/vector_data.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/view_resources.h>

#include "glview_impl.h"
#include "scene_constants.h"
#include "tile_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVA
{
namespace detail
{
void log_worker_start_failure(const char *queue, const char *what) noexcept
{
    support_log()(syslog_error, "tile loader: the %s worker did not start: %s\n", queue, what);
}
} // namespace detail

namespace
{
using detail::kPi;

// Erases every entry used before t (keep(level, key) spares one), calling forget first.
template <class K, class V, class Keep, class Forget>
void erase_older(tile_loader::cache<K, V> &levels, const systime &t, Keep keep, Forget forget)
{
    for (size_t level = 0; level < levels.size(); ++level)
        for (auto it = levels[level].begin(); it != levels[level].end();)
        {
            // An entry used exactly at t stays. forget runs while the map still holds its
            // reference, so the pointer it receives is valid; after the erase the object may be
            // gone. The iterator must be taken from erase, because the old one is invalid then.
            if (it->second->last_use < t && !keep(level, it->first))
            {
                forget(it->second.get());
                it = levels[level].erase(it);
            }
            else
                ++it;
        }
}

template <class K, class V> void clear_levels(tile_loader::cache<K, V> &levels)
{
    for (auto &m : levels)
        m.clear();
}

void stamp(surface_elevation &s, const systime &time)
{
    // The elevation data gets the same time as the surface, so that the dataset also sees the use
    // of data that a cached surface still refers to.
    s.last_use = time;
    if (s.dem)
        s.dem->update_referred_timestamp(time);
}
} // namespace

// --- terrain tile ---

terrain_tile::terrain_tile() noexcept = default;

terrain_tile::~terrain_tile()
{
    // What was derived from the ground goes first and the elevation surface last: the shape
    // records, vector tiles, roads and land use can each hold a reference to a surface of their
    // own.
    shapes.reset();
    for (auto &d : draped)
        for (auto &e : d.entries)
            e.clear();
    grid_lines.clear();
    for (auto &p : panes)
    {
        p.values = nullptr;
        p.buffers_lit.clear();
        p.buffers_plain.clear();
        p.buffers_textured.clear();
        p.buffers_lines.clear();
    }
    landuse = nullptr;
    roads = nullptr;
    vectors.clear();
    texture = nullptr;
    elevation = nullptr;
}

// Passes one time on to everything the tile refers to. purge judges each cache by its own entries,
// so a part left out here would drop out of its cache while the tile is still in use, and would
// have to be loaded and built again at the next request.
void terrain_tile::touch(const systime &time)
{
    last_use = time;
    if (elevation)
        stamp(*elevation, time);
    if (texture)
        texture->last_use = time;
    for (const intrusive_ptr<vector_tile> &v : vectors)
        if (v)
            v->touch(time);
    if (roads)
    {
        roads->last_use = time;
        for (const intrusive_ptr<drm_data> &d : roads->tiles)
            if (d)
                d->update_referred_timestamp(time);
    }
    if (landuse)
    {
        landuse->last_use = time;
        if (landuse->landuse)
            landuse->landuse->update_referred_timestamp(time);
    }
}

void vector_tile::touch(systime now) noexcept
{
    last_use = now;
    if (data)
        data->update_referred_timestamp(now);
    if (surface)
        stamp(*surface, now);
}

void terrain_tile::clear_draped_layers()
{
    // Revision and entries are reset together, both in the tile's own layers and in the shape
    // records; a revision kept over emptied entries would describe content that is no longer
    // there.
    for (auto &d : draped)
    {
        d.revision = 0;
        d.entries[0].clear();
        d.entries[1].clear();
    }
    if (shapes)
        for (detail::tile_overlay_slot &slot : shapes->draped.slots)
        {
            slot.revision = 0;
            slot.clear();
        }
}

void terrain_tile::draw_surface(detail::draw_context &context)
{
    if (elevation)
        elevation->draw(context, texture ? texture->texture : intrusive_ptr<detail::gl_texture>());
}

namespace detail
{
tile_shape_records *shape_records(terrain_tile &tile)
{
    // Null means that the tile has no elevation data to lay shapes on. Otherwise the tile owns the
    // records, and the returned pointer lasts until the tile goes or its surface is replaced.
    if (!tile.elevation || !tile.elevation->dem)
        return nullptr;
    // The shapes read the tile's own elevation surface; a new surface starts new records.
    std::unique_ptr<tile_shape_records> &r = tile.shapes;
    // Surfaces are compared by identity, not by content. The records hold a reference to theirs,
    // so its address cannot be reused by a new surface and mistaken for the old one.
    if (!r || r->draped.surface != tile.elevation)
    {
        r = std::make_unique<tile_shape_records>();
        r->draped.surface = tile.elevation;
    }
    return r.get();
}
} // namespace detail

// --- loader life ---

tile_loader::tile_loader(intrusive_ptr<dataset_manager_interface> *sets, detail::view_resources &r)
    : datasets(sets), resources(&r), elevation_queue("elevation", r), vector_queue("vector", r),
      road_queue("road network", r), landuse_queue("land use", r)
{
    // The workers start in the body, when all members of the loader have been constructed.
    elevation_queue.start();
    vector_queue.start();
    road_queue.start();
    landuse_queue.start();
}

tile_loader::~tile_loader()
{
    // All workers stop before the first cache is cleared, so that none is still building an object
    // while its cache lets go of it. The elevation cache comes last, because entries of the
    // vector, road and land use caches can refer to its surfaces.
    landuse_queue.stop();
    road_queue.stop();
    vector_queue.stop();
    elevation_queue.stop();
    landuse_cache.clear();
    road_cache.clear();
    vector_cache.clear();
    bowl_cache.clear();
    textures->clear();
    elevation_cache.clear();
}

// The lookups compare the level with these sizes, and a tile at or beyond the count is still made
// but not cached. Lowering the count drops the entries of the levels cut off.
void tile_loader::set_level_count(uint32_t count)
{
    elevation_cache.resize(count);
    textures->resize(count);
    bowl_cache.resize(count);
    vector_cache.resize(count);
    road_cache.resize(count);
    landuse_cache.resize(count);
}

void tile_loader::clear_elevation_cache()
{
    clear_levels(elevation_cache);
}

void tile_loader::clear_landuse_cache()
{
    clear_levels(landuse_cache);
}

void tile_loader::purge(const systime &t)
{
    auto keep_none = [](size_t, const auto &) { return false; };
    auto forget_none = [](const void *) {};
    // An elevation surface or vector tile is taken out of its queue before it leaves the cache.
    // Tiles that still hold a reference keep the object alive; only the cache entry goes.
    erase_older(elevation_cache, t, keep_none, [this](const surface_elevation *s) { elevation_queue.remove(s); });
    // Textures of category 0 at level 0 stay whatever their age, while a level 0 texture of
    // another category is dropped like the rest.
    erase_older(*textures, t, [](size_t level, const texture_key &k) { return level == 0 && std::get<0>(k) == 0; },
                forget_none);
    erase_older(vector_cache, t, keep_none, [this](const vector_tile *v) { vector_queue.remove(v); });
    erase_older(bowl_cache, t, keep_none, forget_none);
    erase_older(landuse_cache, t, keep_none, forget_none);
    erase_older(road_cache, t, keep_none, forget_none);
}

void tile_loader::drop_stale()
{
    // A vector tile whose layer has changed since layer_revision was noted is erased, and the next
    // request makes a new one. Variant 2 is what request_vector_tile gives for a set variant bit;
    // such tiles follow the extruded revision, the others the plain one. Tiles without a layer are
    // left alone.
    for (auto &level_map : vector_cache)
        for (auto it = level_map.begin(); it != level_map.end();)
        {
            vector_tile &v = *it->second;
            // The worker writes the layer while it builds; a tile is read once its build ended.
            if (vector_queue.is_built(v) && v.layer &&
                (v.variant == 2 ? v.layer->extruded_revision() : v.layer->plain_revision()) !=
                    v.layer_revision)
            {
                vector_queue.remove(&v);
                it = level_map.erase(it);
            }
            else
                ++it;
        }
}

// --- bowl ---

intrusive_ptr<bowel_mesh> tile_loader::get_bowl_mesh(uint32_t level, uint32_t x, uint32_t y)
{
    // A source set from outside replaces both the cache and the building of the mesh.
    if (bowl_source)
        return bowl_source(level, x, y);
    const bowl_key key{0, x, y};
    if (level < bowl_cache.size())
    {
        auto it = bowl_cache[level].find(key);
        if (it != bowl_cache[level].end())
        {
            it->second->last_use = systime::current_time();
            return it->second;
        }
    }
    intrusive_ptr<bowel_mesh> mesh(new bowel_mesh);
    mesh->build(level, x, y, *resources);
    if (level >= bowl_cache.size())
        return nullptr;
    mesh->last_use = systime::current_time();
    bowl_cache[level][key] = mesh;
    return mesh;
}

// --- get_tile ---

std::function<intrusive_ptr<terrain_tile>(tile_loader &, const tile_selection &, uint32_t, uint32_t, uint32_t, int,
                                          uint8_t)>
    tile_loader::default_source;

// Returns a finished tile or null. Null with incomplete set means that parts are still being
// loaded or built, so the caller can ask again later; the earlier null returns do not set it. In
// mode 1 data are fetched on the spot, in other modes only cached data are used and the rest is
// requested. A source of this loader goes before default_source, and either replaces the whole
// procedure.
intrusive_ptr<terrain_tile> tile_loader::get_tile(tile_selection &selection, uint32_t level, uint32_t x, uint32_t y,
                                                  int mode, uint8_t flag)
{
    if (source)
        return source(selection, level, x, y, mode, flag);
    if (default_source)
        return default_source(*this, selection, level, x, y, mode, flag);
    const datum_id id(level, x, y);
    dataset_manager_interface *manager = datasets ? datasets->get() : nullptr;
    if (manager == nullptr)
        return nullptr;

    // 1. Texture search upward from the tile's level, category 0 as well when c is not 0.
    int32_t texture_category = selection.texture_category;
    datum_id found;
    intrusive_ptr<metadata_impl> texture_meta;
    if (texture_category != -1)
    {
        intrusive_ptr<texture_dataset_interface> images = manager->texture_dataset();
        // The counter is signed, so that the loop can end after level 0. Each step up halves the
        // coordinates: from level 5, x 13 the search at level 3 asks for 13 >> 2 = 3. The asked
        // category is tried before category 0 at each level, so finer imagery of category 0 wins
        // over coarser imagery of the asked one.
        for (int64_t n = level; n >= 0 && images && !texture_meta; --n)
        {
            const uint32_t shift = level - uint32_t(n);
            const datum_id at(uint32_t(n), x >> shift, y >> shift);
            texture_meta = images->find_metadata(texture_category, at);
            if (!texture_meta && texture_category != 0)
                texture_meta = images->find_metadata(0, at);
            if (texture_meta)
                found = at;
        }
        if (!texture_meta)
            return nullptr;
        // This may now be 0 in place of the asked category. The selection learns of it only when
        // the tile is complete.
        texture_category = texture_meta->category_id();
    }

    // 2. Elevation.
    const view_options &options = resources->options;
    // Mode 2 stands for a selection without elevation; with elevation it is 1 when lighting is on,
    // by option or by the imagery's metadata, and 0 when not. The flag below adds 3 for a tile
    // without imagery, so a lit one gets 4. The mode is part of the cache key, so each variant has
    // its own surface.
    int32_t elevation_category = 0, scale = 1, surface_mode = 2;
    if (selection.elevation_category != -1)
    {
        elevation_category = selection.elevation_category;
        scale = selection.height_scale;
        surface_mode = (options.light_mode != 0 || (texture_meta && texture_meta->is_lighting_enabled())) ? 1 : 0;
    }
    if ((options.flags & 0x800000u) != 0 && selection.texture_category == -1)
        surface_mode += 3;
    // A level without heights of its own takes the nearest coarser ones, with imagery of its own
    // or not: the tiles drawn then follow the eye down to the dataset's last level everywhere, as
    // they do where the data reach that far. A coarse tile drawn in place of its missing children
    // would lay the shapes on it at the lift of its own level, kilometres above the ground at
    // level 3, above an eye close to the ground.
    const bool allow_ancestor = true;
    // Tells apart two kinds of null surface. When it is true there are no data to wait for, and
    // get_tile returns without setting incomplete; when it is false the work goes on below, so
    // that the texture is requested as well.
    bool missing = false;
    intrusive_ptr<surface_elevation> surface =
        get_elevation_surface(elevation_category, surface_mode, scale, id, mode, missing, allow_ancestor);

    // 3.
    if (!surface && missing)
        return nullptr;
    // 4.
    if (surface && !elevation_queue.is_built(*surface))
        elevation_queue.submit(surface, mode);
    // 5. Asked for even when no surface came back, so that its load is under way.
    intrusive_ptr<texture_tile> texture;
    if (texture_meta)
        texture = get_texture_tile(texture_category, found, id, mode);

    // 6.
    if (surface && elevation_queue.is_built(*surface) && (!texture_meta || texture))
    {
        intrusive_ptr<terrain_tile> tile(new terrain_tile);
        // All three are asked each time, so that their loads and builds run side by side.
        const bool vectors = collect_vector_tiles(selection, surface, id, mode, *tile);
        intrusive_ptr<surface_drm> roads;
        const bool road_ready = request_drm_surface(selection, surface, id, mode, roads);
        intrusive_ptr<landuse_tile> landuse;
        const bool landuse_ready = request_landuse_tile(selection, surface, id, mode, landuse);
        if (vectors && road_ready && landuse_ready)
        {
            // The selection is changed only for a finished tile; after an unfinished attempt the
            // next call still searches with the category that was asked for.
            selection.texture_category = texture_meta ? texture_category : selection.texture_category;
            tile->elevation = surface;
            tile->texture = texture;
            // tile->vectors was filled by collect_vector_tiles.
            tile->roads = roads;
            tile->landuse = landuse;
            return tile;
        }
    }
    // 7.
    incomplete = true;
    return nullptr;
}

// category is both input and output: it comes back as the category that supplied the heights,
// which may be 0. A returned surface need not be built yet; get_tile hands it to the queue. Null
// with missing false means a load is under way, mode 3 stopped early, or the data could not be
// derived.
intrusive_ptr<surface_elevation> tile_loader::get_elevation_surface(int32_t &category, int32_t surface_mode,
                                                                    int32_t scale, const datum_id &id, int mode,
                                                                    bool &missing, bool allow_ancestor)
{
    missing = false;
    const systime now = systime::current_time();
    if (id.level() < elevation_cache.size())
    {
        auto &level_map = elevation_cache[id.level()];
        // The key holds the asked category even if the heights came from category 0, and the store
        // at the end uses the same one through asked. Otherwise a fallback surface would be missed
        // here at each request and made again. The real category is then read from the metadata.
        auto it = level_map.find(elevation_key{category, surface_mode, scale, id.x(), id.y()});
        if (it != level_map.end())
        {
            stamp(*it->second, now);
            if (it->second->dem && it->second->dem->metadata())
                category = it->second->dem->metadata()->category_id();
            return it->second;
        }
    }
    intrusive_ptr<dem_dataset_interface> dems = (*datasets)->dem_dataset();
    if (!dems)
    {
        missing = true;
        return nullptr;
    }
    const int32_t asked = category;
    datum_id source = id;
    // source becomes the tile whose data are loaded and may be coarser than id. Category 0 is
    // searched only when the asked category covers the place at no level.
    if (allow_ancestor)
    {
        datum_id covered;
        if (dems->find_covered(category, id, covered))
            source = covered;
        else if (category != 0 && dems->find_covered(0, id, covered))
        {
            category = 0;
            source = covered;
        }
        else
        {
            missing = true;
            return nullptr;
        }
    }
    intrusive_ptr<dem_data> dem;
    if (mode == 1)
    {
        // Data that were found by the search may still fail to load, so category 0 gets a second
        // chance here, and missing is set only when that fails too.
        dem = dems->get_datum(category, source);
        if (!dem)
        {
            if (category == 0)
            {
                missing = true;
                return nullptr;
            }
            category = 0;
            dem = dems->get_datum(0, source);
            if (!dem)
            {
                missing = true;
                return nullptr;
            }
        }
    }
    else
    {
        dem = dems->cached_datum(category, source);
        if (!dem)
        {
            // True means that the request was accepted: null goes back with missing still false,
            // and the caller tries again later. Only a refused request leads on to category 0.
            if (dems->request_datum(category, source))
                return nullptr;
            if (category == 0)
            {
                missing = true;
                return nullptr;
            }
            category = 0;
            dem = dems->cached_datum(0, source);
            if (!dem)
            {
                if (!dems->request_datum(0, source))
                    missing = true;
                return nullptr;
            }
        }
        // Mode 3 only brings the data into the dataset's cache; no surface is made from them.
        if (mode == 3)
            return nullptr;
    }
    if (source != id)
    {
        // Heights of a coarser tile are turned into data for id itself, so the surface gets the
        // bounds of the tile that was asked for and not those of its ancestor.
        dem = dem->generate(category, id);
        if (!dem)
            return nullptr;
    }
    intrusive_ptr<surface_elevation> surface(new surface_elevation);
    surface->dem_unscaled = dem;
    // At scale 1 both members share one object; at another scale the original heights stay
    // available beside the scaled ones.
    surface->dem = scale != 1 ? dem->generate_scale(scale) : dem;
    if (!surface->dem)
        return nullptr;
    surface->mode = surface_mode;
    surface->scale = scale;
    surface->set_rectangle();
    stamp(*surface, now);
    if (id.level() < elevation_cache.size())
        elevation_cache[id.level()][elevation_key{asked, surface_mode, scale, id.x(), id.y()}] = surface;
    return surface;
}

intrusive_ptr<texture_tile> tile_loader::get_texture_tile(int32_t category, const datum_id &found, const datum_id &id,
                                                          int mode)
{
    const systime now = systime::current_time();
    texture_cache &cache = *textures;
    // The key names the tile to be drawn, not the one that supplied the image: several tiles can
    // use one coarse image, each with a different part of it and so with a texture of its own.
    const texture_key key{category, id.x(), id.y()};
    if (id.level() < cache.size())
    {
        auto it = cache[id.level()].find(key);
        if (it != cache[id.level()].end())
        {
            it->second->last_use = now;
            return it->second;
        }
    }
    intrusive_ptr<texture_dataset_interface> images = (*datasets)->texture_dataset();
    if (!images)
        return nullptr;
    intrusive_ptr<texture_data> data;
    if (mode == 1)
        data = images->get_datum(category, found);
    else
    {
        data = images->cached_datum(category, found);
        if (!data)
            images->request_datum(category, found);
    }
    if (mode == 3 || !data)
        return nullptr;
    const uint32_t shift = id.level() - found.level();
    // For a tile at level 5, x 13 and imagery found at level 3, x 3 the shift is 2 and n is 4, so
    // the tile takes column 13 - 4 * 3 = 1 of four. When found equals id, n is 1 and the whole
    // image is used. The shift is capped at 30 so that n fits in an int32_t.
    const int32_t n = int32_t(1u << std::min(shift, 30u));
    const detail::texture_cell cell{n, int32_t(id.x() - uint32_t(n) * found.x()),
                                    int32_t(id.y() - uint32_t(n) * found.y())};
    // This makes GL calls, so it needs a thread with a current context, unlike the loads requested
    // above.
    intrusive_ptr<detail::gl_texture> texture = detail::create_texture_from_image(data->image(), cell);
    if (!texture)
        return nullptr;
    intrusive_ptr<texture_tile> tile(new texture_tile);
    tile->built = true;
    tile->texture = texture;
    tile->category = data->metadata() ? data->metadata()->category_id() : -1;
    // The image is given up only when it belongs to this very tile, whose texture now holds the
    // picture. One from a coarser level is kept, since neighbouring tiles cut their own parts from
    // it.
    if (found == id)
        images->purge_datum(category, found, true);
    tile->last_use = now;
    if (id.level() < cache.size())
        cache[id.level()][key] = tile;
    return tile;
}

// True means that nothing is left to wait for, even if out.vectors is empty because no layer was
// asked for or none has data. False means that at least one tile is still loading or being built,
// and out.vectors is then empty, so a partial set is not drawn.
bool tile_loader::collect_vector_tiles(const tile_selection &selection,
                                       const intrusive_ptr<surface_elevation> &surface, const datum_id &id,
                                       int mode, terrain_tile &out)
{
    out.vectors.clear();
    if (selection.layer_bits == 0)
        return true;
    intrusive_ptr<vector_dataset_interface> set = (*datasets)->vector_dataset();
    if (!set || !surface)
        return true;
    const int32_t scale = surface->scale;
    bool ready = true, any = false;
    auto ask = [&](int32_t category, bool variant)
    {
        bool found = false;
        intrusive_ptr<vector_tile> v = request_vector_tile(
            *set, surface, category, selection.elevation_category, scale, variant, mode, id, found);
        if (!found)
            return;
        any = true;
        // After the first tile that is not ready the others are no longer collected, but they are
        // still asked for, so that their loads start now and not one after another.
        if (v && vector_queue.is_built(*v))
        {
            if (ready)
                out.vectors.push_back(v);
        }
        else
            ready = false;
    };
    // Bit 0 is not a layer of its own: category 0 stands in when no asked category has data.
    for (int32_t i = 1; i < 16; ++i)
        if ((selection.layer_bits >> i) & 1u)
            ask(i, ((selection.variant_bits >> i) & 1u) != 0);
    // With layer_bits 0x6 categories 1 and 2 are asked; if neither has metadata here, category 0
    // is asked once. With only bit 0 set the loop asks for nothing and this is the sole request.
    if (!any)
        ask(0, false);
    if (!ready)
        out.vectors.clear();
    return ready;
}

intrusive_ptr<vector_tile> tile_loader::request_vector_tile(vector_dataset_interface &set,
                                                            const intrusive_ptr<surface_elevation> &surface,
                                                            int32_t category, int32_t elevation_category,
                                                            int32_t scale, bool variant, int mode,
                                                            const datum_id &id, bool &found)
{
    found = false;
    // The result is held at the tile's own level, so that the shift below cannot wrap. If the
    // layer ends at level 8, a tile at level 10, x 700 uses vector tile 700 >> 2 = 175.
    const uint32_t level = std::min(set.clamp_level(category, id.level()), id.level());
    const uint32_t shift = id.level() - level;
    datum_id vector_id(level, id.x() >> shift, id.y() >> shift);
    intrusive_ptr<metadata_impl> meta = set.find_metadata(category, vector_id);
    if (!meta)
    {
        // Without metadata at that place the layer's single tile at level 0 is tried. found stays
        // false only when both are absent, and collect_vector_tiles then treats the category as
        // having no data.
        vector_id = datum_id(0, 0, 0);
        meta = set.find_metadata(category, vector_id);
        if (!meta)
            return nullptr;
    }
    found = true;
    const view_options &options = resources->options;
    const uint8_t kind = uint8_t(1 + (variant ? 1 : 0));
    // The key holds everything the built geometry depends on, and the terrain tile's x and y
    // instead of the vector tile's, because each terrain tile lays the data on its own surface.
    // The two building levels share one number: 3 and 5 give 0x50003.
    const vector_key key{category,
                         elevation_category,
                         scale,
                         uint32_t(options.building_level_a) | uint32_t(options.building_level_b) << 16,
                         options.min_building_height,
                         kind,
                         id.x(),
                         id.y()};
    intrusive_ptr<vector_tile> v = get_vector_tile(set, key, vector_id, kind, mode, id);
    if (v && !vector_queue.is_built(*v))
    {
        // The surface is set through the queue and not by a plain assignment, since a worker may
        // be busy with this tile. It has to be in place before submit, because a new tile from
        // get_vector_tile has none.
        vector_queue.change_unless_current(*v, [&](vector_tile &t) { t.surface = surface; });
        vector_queue.submit(v, mode);
    }
    return v;
}

intrusive_ptr<vector_tile> tile_loader::get_vector_tile(vector_dataset_interface &set, const vector_key &key,
                                                        const datum_id &vector_id, uint8_t variant, int mode,
                                                        const datum_id &id)
{
    const systime now = systime::current_time();
    const int32_t category = std::get<0>(key);
    if (id.level() < vector_cache.size())
    {
        auto it = vector_cache[id.level()].find(key);
        if (it != vector_cache[id.level()].end())
        {
            // A hit renews the time of the tile, its data and its surface together, so that none
            // of them ages out ahead of the others.
            it->second->touch(now);
            return it->second;
        }
    }
    intrusive_ptr<vector_data> data;
    if (mode == 1)
        data = set.get_datum(category, vector_id);
    else
    {
        data = set.cached_datum(category, vector_id);
        if (!data)
            set.request_datum(category, vector_id);
    }
    if (mode == 3 || !data)
        return nullptr;
    // The surface is attached by the caller, and again by each later terrain tile until built.
    intrusive_ptr<vector_tile> v(new vector_tile(data, nullptr, variant));
    v->touch(now);
    if (id.level() < vector_cache.size())
        vector_cache[id.level()][key] = v;
    return v;
}

// True with out null means that the tile can be drawn without roads; false means that the caller
// has to wait. get_tile relies on this difference to decide whether the terrain tile is complete.
bool tile_loader::request_drm_surface(const tile_selection &selection, const intrusive_ptr<surface_elevation> &surface,
                                      const datum_id &id, int mode, intrusive_ptr<surface_drm> &out)
{
    out = nullptr;
    if (selection.road_category == -1)
        return true;
    if (!surface || !surface->dem)
        return false;
    const dem_header h = surface->dem->cheader();
    const latlon_range range{h.south, h.west, h.north, h.east};
    const int32_t scale = surface->scale;
    const part_key key{0, scale, id.x(), id.y()};
    intrusive_ptr<surface_drm> roads;
    if (id.level() < road_cache.size())
    {
        auto it = road_cache[id.level()].find(key);
        if (it != road_cache[id.level()].end())
            roads = it->second;
    }
    if (!roads)
    {
        intrusive_ptr<drm_dataset_interface> set = (*datasets)->drm_dataset();
        std::vector<intrusive_ptr<drm_data>> tiles;
        bool present = false, pending = false;
        auto collect = [&](uint32_t road_level) {
            intrusive_ptr<metadata_impl> meta = set->get_metadata(0, road_level, 0);
            if (!meta)
                return;
            const double rows = meta->tiles().height, columns = meta->tiles().width;
            // Tile edges fall on exact fractions of the road grid (a child's edge on half a road
            // tile), which the radian bounds miss by a rounding error either way: a billionth of a
            // road tile is taken as that edge, so that the end is not cut short.
            auto index = [](double v) { return uint32_t(std::max(0.0, v + 1e-9)); };
            // Rows count from the north pole and columns from the 180th meridian in the west; the
            // ends r1 and c1 are exclusive. With 16 rows, a tile from 45 to 22.5 degrees north
            // gives bounds 4 and 6 and takes rows 4 and 5. An end that falls on 4.5 becomes 5, so
            // row 4 is still taken.
            const uint32_t r0 = index((kPi / 2 - range.north) / kPi * rows);
            const uint32_t r1 = index((kPi / 2 - range.south) / kPi * rows + 0.5);
            const uint32_t c0 = index((range.west + kPi) / (2 * kPi) * columns);
            const uint32_t c1 = index((range.east + kPi) / (2 * kPi) * columns + 0.5);
            for (uint32_t r = r0; r < r1; ++r)
                for (uint32_t c = c0; c < c1; ++c)
                {
                    const datum_id road_id(road_level, c, r);
                    intrusive_ptr<drm_data> d = mode == 1 ? set->get_datum(0, road_id) : set->cached_datum(0, road_id);
                    if (d)
                    {
                        // present is also set for a tile that is only requested. Otherwise an area
                        // whose first road tiles are still loading would be taken for one without
                        // roads, and the terrain would be finished without them.
                        present = true;
                        tiles.push_back(d);
                    }
                    else if (mode != 1 && set->request_datum(0, road_id))
                        present = pending = true;
                }
        };
        if (set)
        {
            // Terrain levels 3 to 8 use road level 4. From level 9 the loop below takes over:
            // level 9 collects road level 5, level 10 levels 5 and 6, and from level 12 on levels
            // 5 to 8 are collected.
            if (id.level() >= 3 && id.level() <= 8)
                collect(4);
            // The level is tested before the subtraction in the condition, because level 2 minus 4
            // would wrap to a huge unsigned number and let the loop run.
            for (uint32_t k = 5; id.level() >= 4 && k <= std::min<uint32_t>(id.level() - 4, 8); ++k)
                collect(k);
        }
        if (!present)
            return true;
        if (pending)
            return false;
        // The tiles of all collected levels go into one object, made only when none is pending, so
        // the cache does not receive a road surface with gaps that would be reused later.
        roads = intrusive_ptr<surface_drm>(new surface_drm(tiles, range));
        if (id.level() < road_cache.size())
            road_cache[id.level()][key] = roads;
    }
    roads->last_use = systime::current_time();
    if (!road_queue.is_built(*roads))
    {
        road_queue.change_unless_current(*roads, [&](surface_drm &r) { r.ground = surface; });
        road_queue.submit(roads, mode);
        // Only mode 1 looks again right after submitting; other modes report the roads as not
        // ready and pick up the result on a later call.
        if (mode != 1 || !road_queue.is_built(*roads))
            return false;
    }
    out = roads;
    return true;
}

// The return value and out have the same meaning as in request_drm_surface.
bool tile_loader::request_landuse_tile(const tile_selection &selection, const intrusive_ptr<surface_elevation> &surface,
                                       const datum_id &id, int mode, intrusive_ptr<landuse_tile> &out)
{
    out = nullptr;
    if (selection.landuse_level <= 0)
        return true;
    if (!surface)
        return false;
    dataset_manager_interface &manager = **datasets;
    const data_type type = manager.find_dataset(L"landuse");
    intrusive_ptr<dataset_interface> any = manager.get_dataset(type);
    auto *set = dynamic_cast<landuse_dataset_interface *>(any.get());
    const uint32_t L = uint32_t(selection.landuse_level);
    // A terrain tile coarser than the chosen land use level is drawn without land use; this also
    // keeps the shift below from wrapping.
    if (set == nullptr || id.level() < L)
        return true;
    const uint32_t shift = id.level() - L;
    // With land use level 10 a terrain tile at level 12, x 2050 uses land use tile 2050 >> 2 =
    // 512. Tiles 2048 to 2051 share that one, which is why the cache is indexed by L and the key
    // by at.
    const datum_id at(L, id.x() >> shift, id.y() >> shift);
    const part_key key{0, surface->scale, at.x(), at.y()};
    const systime now = systime::current_time();
    intrusive_ptr<landuse_tile> tile;
    if (L < landuse_cache.size())
    {
        auto it = landuse_cache[L].find(key);
        if (it != landuse_cache[L].end())
            tile = it->second;
    }
    if (!tile)
    {
        intrusive_ptr<landuse_data> data;
        if (mode == 1)
        {
            data = set->get_datum(0, at);
            if (!data)
                return true;
        }
        else
        {
            data = set->cached_datum(0, at);
            // An accepted request gives false, so the terrain waits for the data. A refused one
            // gives true, and the terrain is finished without land use instead of waiting for data
            // that are not coming.
            if (!data)
                return !set->request_datum(0, at);
        }
        if (mode == 3)
            return false;
        tile = intrusive_ptr<landuse_tile>(new landuse_tile);
        tile->landuse = data;
        if (L < landuse_cache.size())
            landuse_cache[L][key] = tile;
    }
    tile->last_use = now;
    if (tile->landuse)
        tile->landuse->update_referred_timestamp(now);
    if (!landuse_queue.is_built(*tile))
    {
        // The ground is changed only while the tile is unbuilt, and before submit, since the
        // worker builds on it.
        landuse_queue.change_unless_current(*tile, [&](landuse_tile &t) { t.ground = surface; });
        landuse_queue.submit(tile, mode);
        if (mode != 1 || !landuse_queue.is_built(*tile))
            return false;
    }
    out = tile;
    return true;
}
} // namespace ORVA

namespace ORVA::detail
{
void terrain_lod::draw_elevation(terrain_tile &tile, draw_context &context)
{
    if (tile.elevation)
        tile.elevation->draw_colored(context);
}

void terrain_lod::draw_surfaces(terrain_tile &tile, view_pane &pane, draw_context &context,
                                uint32_t (&masks)[2])
{
    // Held for the whole walk, so that a purge meanwhile cannot delete the texture.
    const intrusive_ptr<gl_texture> texture = tile.texture ? tile.texture->texture : nullptr;
    const double tilt = tilt_factor(context.camera);
    // The sheet belongs to the pane being drawn. An index outside the tile's panes gives null,
    // which is passed on to update_tile.
    mesh_sheet_data *sheet = pane.index >= 0 && size_t(pane.index) < tile.panes.size()
                                 ? tile.panes[size_t(pane.index)].values.get()
                                 : nullptr;
    for (const intrusive_ptr<vector_tile> &v : tile.vectors)
    {
        if (!v)
            continue;
        // detail is the scaled distance from the eye to the tile's own surface, renewed at each
        // draw. Without a camera or a surface it is 0. It must be set before the lines and
        // buildings are drawn.
        v->detail = context.camera != nullptr && v->surface
                        ? v->surface->eye_distance(*context.camera) * context.scale_factor
                        : 0.0;
        v->tilt_factor = tilt;
        if (v->lines)
            v->lines->draw(context);
        if (v->buildings)
        {
            if (context.resources != nullptr)
                draped_shape_tiles::update_tile(*v, pane, *context.resources, sheet);
            // The terrain texture is lent to the buildings for this one draw. It is taken back
            // afterwards, because the vector tile lives on in its cache and would otherwise keep
            // the texture alive after a purge.
            v->buildings->texture = texture;
            v->buildings->texture_environment = 1;
            v->buildings->draw(context);
            v->buildings->texture = nullptr;
        }
        const int32_t category = v->data && v->data->metadata() ? v->data->metadata()->category_id() : -1;
        // Records which categories the tile carries, one bit each modulo 32, so category 33 sets
        // bit 1. The bits are added to what the caller already has, and masks[0] is not touched
        // here.
        if (category >= 0)
            masks[1] |= 1u << (uint32_t(category) % 32u);
    }
}

double terrain_lod::tilt_factor(const camera_state *camera) noexcept
{
    if (camera == nullptr)
        return 1.0;
    // The tilt is raised to at least 22.5 degrees before the sine is taken, so a tilt near zero
    // gives about 0.383 and not a factor close to 0. A tilt of 90 degrees gives 1, the same as no
    // camera.
    return std::sin(std::max(camera->frame_pose.tilt, 0.39269908169872414));
}
} // namespace ORVA::detail
