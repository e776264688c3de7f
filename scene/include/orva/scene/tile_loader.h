// The view's tile loader: turns a pane's tile request into a terrain tile of elevation surface,
// texture, vector overlays, road surface and land use. Every part is cached per quadtree level
// with its last use; four worker threads build the slow parts (elevation, vector, road network,
// land use). The caches, the incomplete mark and the terrain tiles belong to the view's thread.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/landuse_tile.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/texture.h>
#include <orva/scene/tile_request_queue.h>
#include <orva/scene/vector_tile.h>
#include <orva/systime.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace ORVA
{
namespace detail
{
class intersection_context;
class multiple_intersection_context;
struct tile_shape_records;
} // namespace detail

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

// The image of one tile (or a cell of an ancestor's image) as a texture.
class texture_tile final : public reference_counter_impl<texture_tile>
{
public:
    systime last_use{int64_t(0)};
    bool built = false;
    intrusive_ptr<detail::gl_texture> texture;
    int32_t category = -1;
};

// One tile as the panes draw it: shared parts from the loader's caches, plus what the panes and
// the scene pass keep per tile.
class terrain_tile final : public reference_counter_impl<terrain_tile>
{
public:
    // A draped-shape layer: the list revision it was built for and its two entry lists.
    struct draped_layer
    {
        uint32_t revision = 0;
        std::vector<void *> entries[2];
    };
    // The per-pane mesh-sheet buffers and value sheet.
    struct pane_slot
    {
        pane_slot() noexcept : drawn(&buffers_lit) {}
        pane_slot(const pane_slot &) = delete;
        pane_slot &operator=(const pane_slot &) = delete;
        int32_t revision = 0;
        void *drawn;
        static_primitive_buffer_vnc4ubf buffers_lit;
        static_primitive_buffer_vc4ubf buffers_plain;
        static_primitive_buffer_vntc4ubf buffers_textured;
        static_primitive_buffer_vc4ubf buffers_lines;
        intrusive_ptr<mesh_sheet_data> values;
    };

    terrain_tile() noexcept;
    terrain_tile(const terrain_tile &) = delete;
    terrain_tile &operator=(const terrain_tile &) = delete;
    // The per-tile records go before the shared parts.
    ~terrain_tile();

    // Stamps the tile and every part with their kernel tiles.
    void touch(const systime &time);
    // Empties the three draped-shape layers, so that the next scene pass rebuilds them.
    void clear_draped_layers();
    // The elevation surface with the texture of the texture tile (none without one).
    void draw_surface(detail::draw_context &context);

    // Picking on the tile. The elevation surface against the context's ray when it is built and
    // the ray meets its box (or starts inside it); drawn_only skips a surface not drawn in the
    // last frame.
    void intersect_surface(detail::intersection_context &context, bool drawn_only);
    // The same for every ray of the context that has not hit behind it already.
    void intersect_surface_many(detail::multiple_intersection_context &context);
    // The extruded buildings of the vector tiles against the ray.
    void intersect_features(detail::intersection_context &context);
    // Hands the query to every vector tile, which appends the features under the pick.
    void collect_features(detail::vector_feature_query &query);

    systime last_use{int64_t(0)};
    systime second_time{int64_t(0)};
    intrusive_ptr<surface_elevation> elevation;
    intrusive_ptr<texture_tile> texture;
    // The tile's vector tiles, in the order collected; an entry may be null (a layer without data).
    std::vector<intrusive_ptr<vector_tile>> vectors;
    intrusive_ptr<surface_drm> roads;
    intrusive_ptr<landuse_tile> landuse;
    // The frame time of the last frame that selected the tile for drawing.
    systime last_drawn{int64_t(0)};
    uint64_t reserved = 0;
    std::array<pane_slot, 5> panes;
    static_primitive_buffer_vc4ubf grid_lines;
    int32_t grid_spacing[2] = {-1, -1};
    draped_layer draped[3];
    // What the scene pass keeps of the map shapes on the tile (kept slots, data sheets, grid
    // lines); made on the first pass that draws the tile.
    std::unique_ptr<detail::tile_shape_records> shapes;
};

class tile_loader
{
public:
    // Keys in field order; signed fields compare as signed, x and y as unsigned.
    using elevation_key = std::tuple<int32_t, int32_t, int32_t, uint32_t, uint32_t>;
    using texture_key = std::tuple<int32_t, uint32_t, uint32_t>;
    using bowl_key = std::tuple<int32_t, uint32_t, uint32_t>;
    using part_key = std::tuple<int32_t, int32_t, uint32_t, uint32_t>;
    // Vector category, elevation category, height scale, building levels (A | B << 16), minimum
    // building height, variant byte, x, y.
    using vector_key = std::tuple<int32_t, int32_t, int32_t, uint32_t, uint16_t, uint8_t, uint32_t, uint32_t>;
    template <class K, class V> using cache = std::vector<std::map<K, intrusive_ptr<V>>>;
    using texture_cache = cache<texture_key, texture_tile>;

    tile_loader(intrusive_ptr<dataset_manager_interface> *datasets, detail::view_resources &resources);
    ~tile_loader();
    tile_loader(const tile_loader &) = delete;
    tile_loader &operator=(const tile_loader &) = delete;

    // Sizes the per-level caches; the levels cut away are released.
    void set_level_count(uint32_t count);
    uint32_t level_count() const noexcept { return uint32_t(elevation_cache.size()); }
    // Mode 1 builds in this call, 3 looks up only, any other value requests and returns at once.
    // flag lets the elevation come from the nearest ancestor with data. The selection's texture
    // category becomes the one found when a tile is made.
    intrusive_ptr<terrain_tile> get_tile(tile_selection &selection, uint32_t level, uint32_t x, uint32_t y, int mode,
                                         uint8_t flag);
    // The cached or new bowl of the tile; null for a level beyond the caches.
    intrusive_ptr<bowel_mesh> get_bowl_mesh(uint32_t level, uint32_t x, uint32_t y);
    // Drops what was last used before time (the largest time keeps level 0's category-0 textures).
    void purge(const systime &time);
    // Drops the vector tiles whose layer revision (extruded for variant 2, plain otherwise) moved
    // since they were built.
    void drop_stale();
    // Collects the built vector tiles of the selection's layers into out.vectors; false while one
    // is still loading or building.
    bool collect_vector_tiles(const tile_selection &selection,
                              const intrusive_ptr<surface_elevation> &surface, const datum_id &id, int mode,
                              terrain_tile &out);
    // Empty every level map of the elevation or the land-use cache; queued requests stay.
    void clear_elevation_cache();
    void clear_landuse_cache();

    intrusive_ptr<dataset_manager_interface> *datasets;
    cache<elevation_key, surface_elevation> elevation_cache;
    texture_cache texture_cache_own;
    cache<bowl_key, bowel_mesh> bowl_cache;
    cache<vector_key, vector_tile> vector_cache;
    // The texture cache in use: the loader's own, or an off-screen render's while it runs.
    texture_cache *textures = &texture_cache_own;
    cache<part_key, surface_drm> road_cache;
    cache<part_key, landuse_tile> landuse_cache;
    detail::view_resources *resources;
    tile_request_queue<surface_elevation> elevation_queue;
    tile_request_queue<vector_tile> vector_queue;
    tile_request_queue<surface_drm> road_queue;
    tile_request_queue<landuse_tile> landuse_queue;
    // Set when a tile could not be completed yet; the frame loop clears it before it draws.
    bool incomplete = false;

    // The tests' tile source: when set, get_tile and get_bowl_mesh answer from it first and the
    // caches and queues are not consulted. A loader's own source goes before the shared one.
    std::function<intrusive_ptr<terrain_tile>(const tile_selection &, uint32_t, uint32_t, uint32_t, int, uint8_t)>
        source;
    std::function<intrusive_ptr<bowel_mesh>(uint32_t, uint32_t, uint32_t)> bowl_source;
    static std::function<intrusive_ptr<terrain_tile>(tile_loader &, const tile_selection &, uint32_t, uint32_t,
                                                     uint32_t, int, uint8_t)>
        default_source;

private:
    intrusive_ptr<surface_elevation> get_elevation_surface(int32_t &category, int32_t surface_mode, int32_t scale,
                                                           const datum_id &id, int mode, bool &missing,
                                                           bool allow_ancestor);
    intrusive_ptr<texture_tile> get_texture_tile(int32_t category, const datum_id &found, const datum_id &id,
                                                 int mode);
    // The cached or new vector tile of the category, submitted while unbuilt; found tells whether
    // the category has metadata at the tile.
    intrusive_ptr<vector_tile> request_vector_tile(vector_dataset_interface &set,
                                                   const intrusive_ptr<surface_elevation> &surface,
                                                   int32_t category, int32_t elevation_category,
                                                   int32_t scale, bool variant, int mode, const datum_id &id,
                                                   bool &found);
    intrusive_ptr<vector_tile> get_vector_tile(vector_dataset_interface &set, const vector_key &key,
                                               const datum_id &vector_id, uint8_t variant, int mode,
                                               const datum_id &id);
    bool request_drm_surface(const tile_selection &selection, const intrusive_ptr<surface_elevation> &surface,
                             const datum_id &id, int mode, intrusive_ptr<surface_drm> &out);
    bool request_landuse_tile(const tile_selection &selection, const intrusive_ptr<surface_elevation> &surface,
                              const datum_id &id, int mode, intrusive_ptr<landuse_tile> &out);
};
} // namespace ORVA

namespace ORVA
{
class view_pane;
namespace detail
{
class draw_context;
class camera_state;

// The two per-tile steps of the scene pass that belong to the terrain tiles.
struct terrain_lod
{
    // The cut-away side walls of the tile's elevation surface (nothing for a surface drawn whole).
    static void draw_elevation(terrain_tile &tile, draw_context &context);
    // The vector overlays of the tile: detail, tilt factor, line and building buffers, and the
    // overlay category bits in masks[1].
    static void draw_surfaces(terrain_tile &tile, view_pane &pane, draw_context &context, uint32_t (&masks)[2]);
    // sin of the camera's tilt raised to at least pi/8; 1 without a camera.
    static double tilt_factor(const camera_state *camera) noexcept;
};
} // namespace detail
} // namespace ORVA
