// The tile loader over in-memory datasets: the three request modes, the cache and its stamps, the
// texture search and the elevation fallbacks, vector, road and land-use parts, held builds, bowl
// meshes, purge, drop_stale and the level count.
#include "gl_test_kit.h"
#include "memory_datasets.h"
#include "terrain_fixture.h"

#include <orva/geodata/dem_data.h>
#include <orva/geodata/layer.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/texture_data.h>
#include <orva/scene/camera.h>
#include <orva/scene/layer_style.h>
#include <orva/scene/tile_loader.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace tile_loader_tests
{
namespace
{
using namespace ORVA;
using terrain_test::memory_datasets;

class SceneTileLoader : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        scene_test::gl_test::SetUp();
        manager = intrusive_ptr<dataset_manager_interface>(sets = new memory_datasets);
        loader = std::make_unique<tile_loader>(&manager, resources);
        loader->set_level_count(15);
        selection.texture_category = -1;
    }
    void TearDown() override
    {
        loader.reset();
        manager = nullptr;
        scene_test::gl_test::TearDown();
    }
    // A new loader over new datasets with DEM tile sets at the levels.
    void reopen(std::initializer_list<uint32_t> levels)
    {
        loader.reset();
        sets = new memory_datasets(levels);
        manager = intrusive_ptr<dataset_manager_interface>(sets);
        loader = std::make_unique<tile_loader>(&manager, resources);
        loader->set_level_count(15);
    }
    template <class C> static size_t entries(const C &cache)
    {
        size_t n = 0;
        for (const auto &m : cache)
            n += m.size();
        return n;
    }
    size_t elevation_entries() const { return entries(loader->elevation_cache); }
    // Asks asynchronously until the tile comes, loading what was requested between the calls.
    intrusive_ptr<terrain_tile> pump(uint32_t level, uint32_t x, uint32_t y, uint8_t flag = 0)
    {
        intrusive_ptr<terrain_tile> tile;
        while (!(tile = loader->get_tile(selection, level, x, y, 2, flag)))
        {
            sets->loader.release();
            std::this_thread::yield(); // the workers build
        }
        return tile;
    }
    bool requested(const datum_id &id) const
    {
        for (const datum_id &r : sets->loader.requested)
            if (r == id)
                return true;
        return false;
    }

    detail::view_resources resources;
    memory_datasets *sets = nullptr;
    intrusive_ptr<dataset_manager_interface> manager;
    std::unique_ptr<tile_loader> loader;
    tile_selection selection;
};

TEST_F(SceneTileLoader, AsynchronousTileArrivesOnceLoadedAndBuiltThenComesFromTheCache)
{
    EXPECT_FALSE(loader->get_tile(selection, 2, 7, 3, 2, 0));
    EXPECT_TRUE(loader->incomplete);
    EXPECT_EQ(sets->loader.requests, 1);
    loader->incomplete = false;
    sets->loader.release();
    intrusive_ptr<terrain_tile> tile;
    while (!(tile = loader->get_tile(selection, 2, 7, 3, 2, 0)))
        std::this_thread::yield(); // the elevation worker builds the surface
    ASSERT_TRUE(tile->elevation);
    EXPECT_TRUE(tile->elevation->built);
    EXPECT_EQ(tile->elevation->mode, 0);
    EXPECT_EQ(elevation_entries(), 1u);
    // The same key again: the cached surface, stamped anew.
    tile->elevation->last_use = systime(int64_t(1));
    intrusive_ptr<terrain_tile> again = loader->get_tile(selection, 2, 7, 3, 2, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->elevation, tile->elevation);
    EXPECT_GT(int64_t(again->elevation->last_use), 1);
    EXPECT_EQ(elevation_entries(), 1u);
    // A new terrain tile starts empty.
    EXPECT_EQ(int64_t(again->last_drawn), 0);
    EXPECT_EQ(int64_t(again->second_time), 0);
    EXPECT_EQ(again->grid_spacing[0], -1);
    EXPECT_EQ(again->grid_spacing[1], -1);
    for (const auto &p : again->panes)
    {
        EXPECT_EQ(p.revision, 0);
        EXPECT_FALSE(p.values);
        EXPECT_EQ(p.drawn, &p.buffers_lit);
    }
    for (const auto &d : again->draped)
        EXPECT_EQ(d.revision, 0u);
}

TEST_F(SceneTileLoader, SynchronousTileComesInTheSameCallAndLookUpOnlyMakesNothing)
{
    EXPECT_FALSE(loader->get_tile(selection, 2, 1, 1, 3, 0)) << "look-up only";
    EXPECT_EQ(elevation_entries(), 0u);
    EXPECT_EQ(sets->loader.requests, 1) << "the load is still requested";
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 4, 2, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->elevation->built);
    EXPECT_EQ(loader->elevation_queue.listed_count(), 0u);
    // No "landuse" dataset: the tile comes without land use.
    selection.landuse_level = 2;
    tile = loader->get_tile(selection, 2, 4, 2, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->landuse);
}

// Surface modes: flat without elevation category; lit with light_mode; plus 3 with option 0x800000
// and no texture category.
TEST_F(SceneTileLoader, SurfaceModeFollowsTheSelectionAndTheOptions)
{
    struct row
    {
        int32_t elevation_category;
        uint16_t light_mode;
        uint32_t flags;
        int32_t mode;
    };
    const row rows[] = {{-1, 0, 0, 2}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0x800000, 3}, {-1, 0, 0x800000, 5}};
    uint32_t x = 0;
    for (const row &r : rows)
    {
        resources.options.light_mode = r.light_mode;
        resources.options.flags = r.flags;
        selection.elevation_category = r.elevation_category;
        intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, x++, 0, 1, 0);
        ASSERT_TRUE(tile) << r.mode;
        EXPECT_EQ(tile->elevation->mode, r.mode);
    }
}

TEST_F(SceneTileLoader, MissingTilesAndAncestors)
{
    // A synchronous load that fails in category 0 reports the tile missing: null without the mark.
    sets->loader.refused.insert(2 * 1000 + 5);
    EXPECT_FALSE(loader->get_tile(selection, 2, 5, 0, 1, 0));
    EXPECT_FALSE(loader->incomplete);
    // So does a level below it without a tile set, whose heights would come from that tile.
    EXPECT_FALSE(loader->get_tile(selection, 3, 10, 1, 1, 0));
    EXPECT_FALSE(loader->incomplete);
}

// Random requests in every mode, with vector and land-use parts, mixed with purges, drops and
// released loads while the workers build; ends without deadlock, and the sanitizer build checks
// for races, leaks and misuse.
TEST_F(SceneTileLoader, RandomRequestsPurgesAndBuildsTogether)
{
    for (int32_t c : {0, 1, 2})
        memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, c, 0);
    sets->add_landuse(2);
    std::mt19937 random(90);
    std::vector<intrusive_ptr<terrain_tile>> held;
    const uint16_t layers[] = {0, 0x0001, 0x0006};
    for (int i = 0; i < 2000; ++i)
    {
        const int mode = int(random() % 3) + 1;
        selection.elevation_category = random() % 4 == 0 ? -1 : 0;
        selection.layer_bits = layers[random() % 3];
        selection.variant_bits = uint16_t(random() % 2 ? 0x0004 : 0);
        selection.landuse_level = random() % 3 == 0 ? 2 : 0;
        intrusive_ptr<terrain_tile> t = loader->get_tile(selection, 2, random() % 8, random() % 4, mode, 0);
        if (t && random() % 4 == 0)
            held.push_back(t);
        if (i % 10 == 0)
            sets->loader.release();
        if (i % 97 == 0)
            loader->purge(random() % 2 ? systime(std::numeric_limits<int64_t>::max()) : systime::current_time());
        if (i % 131 == 0)
            loader->drop_stale();
        if (i % 157 == 0)
            loader->clear_elevation_cache();
    }
    for (auto &t : held)
    {
        EXPECT_TRUE(t->elevation && t->elevation->built);
        for (const auto &v : t->vectors)
            EXPECT_TRUE(v->built);
        if (t->landuse)
        {
            EXPECT_TRUE(t->landuse->built);
        }
    }
}

// The road levels asked for by tile level, seen in the loads (none of them loads, so every tile
// comes without a road surface).
TEST_F(SceneTileLoader, RoadLevelsFollowTheTileLevel)
{
    loader.reset();
    sets = new memory_datasets({0u, 2u, 5u, 9u, 12u});
    sets->add_roads();
    manager = intrusive_ptr<dataset_manager_interface>(sets);
    loader = std::make_unique<tile_loader>(&manager, resources);
    loader->set_level_count(15);
    selection.road_category = 0;
    const struct
    {
        uint32_t level;
        std::set<uint32_t> road_levels;
    } rows[] = {{2, {}}, {5, {4}}, {9, {5}}, {12, {5, 6, 7, 8}}};
    for (const auto &r : rows)
    {
        sets->loader.other_loads.clear();
        // The last sub-tile of its road tiles, so that each road level gives one tile.
        const uint32_t xy = r.level >= 2 ? (1u << (r.level - 2)) - 1 : 0;
        intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, r.level, xy, xy, 1, 0);
        ASSERT_TRUE(tile) << r.level;
        EXPECT_FALSE(tile->roads);
        std::set<uint32_t> seen;
        for (const datum_id &id : sets->loader.other_loads)
            seen.insert(id.level());
        EXPECT_EQ(seen, r.road_levels) << r.level;
        EXPECT_EQ(sets->loader.other_loads.size(), r.road_levels.size()) << "one road tile per level";
    }
}

TEST_F(SceneTileLoader, BowlMeshesAreCachedPerLevel)
{
    intrusive_ptr<bowel_mesh> a = loader->get_bowl_mesh(3, 1, 2);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->built);
    EXPECT_EQ(loader->get_bowl_mesh(3, 1, 2), a);
    EXPECT_NE(loader->get_bowl_mesh(3, 2, 2), a);
    EXPECT_FALSE(loader->get_bowl_mesh(15, 0, 0)) << "beyond the caches";
}

TEST_F(SceneTileLoader, PurgeAndLevelCount)
{
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 4, 2, 1, 0);
    ASSERT_TRUE(tile);
    loader->get_bowl_mesh(2, 0, 0);
    auto textures = [&](uint32_t level) { return loader->textures->at(level).size(); };
    auto old_texture = [&](uint32_t level, int32_t category) {
        intrusive_ptr<texture_tile> t(new texture_tile);
        (*loader->textures)[level][{category, 0, 0}] = t;
    };
    old_texture(0, 0);
    old_texture(0, 3);
    old_texture(1, 0);
    // Used after t: kept; the textures stamped 0 go, except level 0's category 0.
    loader->purge(systime(int64_t(1)));
    EXPECT_EQ(elevation_entries(), 1u);
    EXPECT_EQ(loader->bowl_cache[2].size(), 1u);
    EXPECT_EQ(textures(0), 1u);
    EXPECT_EQ(textures(1), 0u);
    // The largest time empties everything else; the tile keeps its own references.
    loader->purge(systime(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(elevation_entries(), 0u);
    EXPECT_EQ(loader->bowl_cache[2].size(), 0u);
    EXPECT_EQ(textures(0), 1u);
    EXPECT_EQ(tile->elevation->get_ref_count(), 1);
    // Levels cut away are released.
    loader->get_bowl_mesh(4, 0, 0);
    loader->set_level_count(3);
    EXPECT_EQ(loader->level_count(), 3u);
    EXPECT_EQ(loader->bowl_cache.size(), 3u);
    EXPECT_EQ(loader->textures->size(), 3u);
    loader->set_level_count(15);
    EXPECT_TRUE(loader->bowl_cache[4].empty());
}
} // namespace

namespace
{
TEST(TerrainLod, TiltFactorIsTheSineOfTheTiltRaisedToAnEighthOfPi)
{
    using ORVA::detail::terrain_lod;
    EXPECT_DOUBLE_EQ(terrain_lod::tilt_factor(nullptr), 1.0);
    const double pi = 3.141592653589793;
    const struct
    {
        double tilt, factor;
    } rows[] = {{0, 0.38268343236508978}, {-1, 0.38268343236508978}, {pi / 8, 0.38268343236508978},
                {pi / 6, 0.5}, {pi / 2, 1.0}};
    for (const auto &r : rows)
    {
        ORVA::detail::camera_state camera;
        camera.frame_pose.tilt = r.tilt;
        EXPECT_NEAR(terrain_lod::tilt_factor(&camera), r.factor, 1e-15) << r.tilt;
    }
}
} // namespace

namespace
{
using terrain_test::cell_grey;

// The grey value at the middle of a texture, read back from GL.
int centre_grey(const detail::gl_texture &texture)
{
    glBindTexture(GL_TEXTURE_2D, texture.name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0)
        return -1;
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels[(size_t(h / 2) * w + w / 2) * 4];
}

TEST_F(SceneTileLoader, TextureSearchTakesTheCellOfAnAncestorImageOfCategoryZero)
{
    // No image metadata down to level 0: nothing, without the mark.
    selection.texture_category = 5;
    EXPECT_FALSE(loader->get_tile(selection, 2, 13, 6, 1, 0));
    EXPECT_FALSE(loader->incomplete);

    // Only category 0 has images, at level 0: tile (2, 13, 6) takes cell (1, 2) of image (0, 3, 1)
    // in a 4 x 4 division, and the selection's category becomes 0.
    memory_datasets::add_set(sets->textures(), L"tex", data_type_texture, 0, 0);
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 13, 6, 1, 0);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->texture);
    EXPECT_EQ(selection.texture_category, 0);
    EXPECT_EQ(tile->texture->category, 0);
    EXPECT_TRUE(tile->texture->built);
    EXPECT_EQ(centre_grey(*tile->texture->texture), cell_grey(1, 2));
    EXPECT_EQ(sets->loader.other_loads, std::vector<datum_id>{datum_id(0, 3, 1)});
    EXPECT_EQ(loader->textures->at(2).count({0, 13, 6}), 1u);
    // The neighbour below and to the left: cell (0, 3); rows and columns are not swapped.
    selection.texture_category = 5;
    tile = loader->get_tile(selection, 2, 12, 7, 1, 0);
    ASSERT_TRUE(tile && tile->texture);
    EXPECT_EQ(centre_grey(*tile->texture->texture), cell_grey(0, 3));
    // The ancestor image stays in the dataset's cache for the other cells.
    EXPECT_TRUE(sets->texture_dataset()->cached_datum(0, datum_id(0, 3, 1)));

    // An image of the tile itself is the whole texture, and the dataset's copy is dropped.
    memory_datasets::add_set(sets->textures(), L"tex", data_type_texture, 0, 2, 0, 0, 2, 2);
    tile = loader->get_tile(selection, 2, 1, 1, 1, 0);
    ASSERT_TRUE(tile && tile->texture);
    EXPECT_FALSE(sets->texture_dataset()->cached_datum(0, datum_id(2, 1, 1)));

    // Asynchronously: the image is requested and arrives in a later call.
    selection.texture_category = 0;
    loader->incomplete = false;
    EXPECT_FALSE(loader->get_tile(selection, 2, 8, 4, 2, 0));
    EXPECT_TRUE(loader->incomplete);
    EXPECT_TRUE(requested(datum_id(0, 2, 1)));
    tile = pump(2, 8, 4);
    ASSERT_TRUE(tile->texture);
    EXPECT_EQ(centre_grey(*tile->texture->texture), cell_grey(0, 0));
}

// A tile of a level whose data do not reach it takes the heights of its nearest ancestor, whether or
// not the pane asks with its flag: the pane's tiles then reach the level its eye asks for wherever
// it looks.
TEST_F(SceneTileLoader, ElevationComesFromTheNearestAncestor)
{
    // Level 3 holds only the tiles x, y < 2.
    reopen({0u, 2u});
    memory_datasets::add_set(sets->dem(), L"dem", data_type_dem, 0, 3, 0, 0, 2, 2);
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 3, 9, 9, 1, 0);
    ASSERT_TRUE(tile);
    const dem_data &dem = *tile->elevation->dem;
    EXPECT_EQ(dem.id(), datum_id(3, 9, 9));
    const latlon_range r = terrain_test::tile_rectangle(3, 9, 9);
    const dem_header h = dem.cheader();
    EXPECT_NEAR(h.south, r.south, 1e-12);
    EXPECT_NEAR(h.north, r.north, 1e-12);
    EXPECT_NEAR(h.west, r.west, 1e-12);
    EXPECT_NEAR(h.east, r.east, 1e-12);
    // Heights are the ancestor's.
    const intrusive_ptr<dem_data> ancestor = sets->dem_dataset()->cached_datum(0, datum_id(2, 4, 4));
    ASSERT_TRUE(ancestor);
    const latlon middle((r.south + r.north) / 2, (r.west + r.east) / 2);
    EXPECT_NEAR(dem.elevation(middle), ancestor->elevation(middle), 0.01);
    // A tile of the sparse set comes from its own DEM.
    tile = loader->get_tile(selection, 3, 1, 1, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->elevation->dem->id(), datum_id(3, 1, 1));

    // Asynchronously the ancestor is requested, and the tile is made once it is there.
    EXPECT_FALSE(loader->get_tile(selection, 3, 10, 10, 2, 1));
    EXPECT_TRUE(requested(datum_id(2, 5, 5)));
    EXPECT_EQ(pump(3, 10, 10, 1)->elevation->dem->id(), datum_id(3, 10, 10));

    // With imagery only at a coarser level too: the tile takes a cell of the coarser image.
    memory_datasets::add_set(sets->textures(), L"tex", data_type_texture, 0, 2);
    selection.texture_category = 0;
    tile = loader->get_tile(selection, 3, 9, 8, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->elevation->dem->id(), datum_id(3, 9, 8));
    EXPECT_TRUE(tile->texture);
}

TEST_F(SceneTileLoader, ElevationCategoryFallsBackToCategoryZero)
{
    // Category 3 holds the level-2 tiles x, y < 2 only.
    memory_datasets::add_set(sets->dem(), L"dem3", data_type_dem, 3, 2, 0, 0, 2, 2);
    selection.elevation_category = 3;
    auto category_of = [](const terrain_tile &t) { return t.elevation->dem->metadata()->category_id(); };
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 1, 1, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(category_of(*tile), 3);
    tile = loader->get_tile(selection, 2, 7, 1, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(category_of(*tile), 0) << "synchronous load retried in category 0";

    // Asynchronously the refused request in category 3 becomes one in category 0: on its way.
    EXPECT_FALSE(loader->get_tile(selection, 2, 8, 2, 2, 0));
    EXPECT_TRUE(loader->incomplete);
    EXPECT_TRUE(requested(datum_id(2, 8, 2)));
    tile = pump(2, 8, 2);
    EXPECT_EQ(category_of(*tile), 0);
    // Cached under the category asked for, so the next call hits.
    EXPECT_EQ(loader->elevation_cache[2].count({3, 0, 1, 8u, 2u}), 1u);
    const int loads = sets->loader.loads;
    EXPECT_EQ(loader->get_tile(selection, 2, 8, 2, 2, 0)->elevation, tile->elevation);
    EXPECT_EQ(sets->loader.loads, loads);
}

TEST_F(SceneTileLoader, RoadAndLandUseSurfacesAreBuilt)
{
    reopen({0u, 2u, 5u});
    sets->add_roads();
    sets->roads_load = true;
    sets->add_landuse(2);
    selection.road_category = 0;
    selection.landuse_level = 2;
    // Level 5 takes the road tiles of level 4, whose one link runs from corner to corner.
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 5, 7, 7, 1, 0);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->roads);
    EXPECT_TRUE(tile->roads->built);
    ASSERT_TRUE(tile->roads->mesh);
    EXPECT_GT(tile->roads->mesh->vertex_count(), 0u);
    EXPECT_EQ(tile->roads->ground, tile->elevation);
    // The land use of level 2 that holds the tile.
    ASSERT_TRUE(tile->landuse);
    EXPECT_TRUE(tile->landuse->built);
    ASSERT_TRUE(tile->landuse->landuse);
    EXPECT_EQ(tile->landuse->landuse->id(), datum_id(2, 0, 0));
    ASSERT_TRUE(tile->landuse->buffer);
    EXPECT_GT(tile->landuse->buffer->vertex_count(), 0u);
    EXPECT_EQ(loader->landuse_cache[2].size(), 1u);

    // Asynchronously on the road and land-use workers. The tile's south edge lies on the middle of
    // its road tile (4, 10, 5), which counts as covered whichever way the radians round.
    tile = pump(5, 20, 10);
    ASSERT_TRUE(tile->roads);
    ASSERT_TRUE(tile->landuse);
    EXPECT_TRUE(tile->roads->built && tile->landuse->built);

    // A land-use level below the tile's level: no land use.
    selection.landuse_level = 6;
    tile = loader->get_tile(selection, 5, 7, 7, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->landuse);
    EXPECT_TRUE(tile->roads);
}

TEST_F(SceneTileLoader, LookUpOnlyMakesNoPartButARoadSurface)
{
    reopen({0u, 2u, 5u});
    sets->add_roads();
    sets->roads_load = true;
    sets->add_landuse(2);
    memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 0, 0);
    // The road tile (4, 3, 3) is cached by a synchronous road request of (5, 7, 7), and the DEM of
    // (5, 6, 6) by a plain one.
    selection.road_category = 0;
    ASSERT_TRUE(loader->get_tile(selection, 5, 7, 7, 1, 0));
    tile_selection plain;
    plain.texture_category = -1;
    ASSERT_TRUE(loader->get_tile(plain, 5, 6, 6, 1, 0));
    memory_datasets::add_set(sets->textures(), L"tex", data_type_texture, 0, 0);
    selection.texture_category = -1;
    selection.layer_bits = 0x0001;
    selection.landuse_level = 2;
    const size_t surfaces = elevation_entries(), roads = entries(loader->road_cache);
    const int requests = sets->loader.requests;
    EXPECT_FALSE(loader->get_tile(selection, 5, 6, 6, 3, 0));
    EXPECT_TRUE(loader->incomplete);
    EXPECT_EQ(elevation_entries(), surfaces);
    EXPECT_EQ(entries(loader->vector_cache), 0u);
    EXPECT_EQ(entries(loader->landuse_cache), 0u);
    EXPECT_EQ(entries(loader->road_cache), roads + 1) << "the road surface is made";
    EXPECT_TRUE(requested(datum_id(0, 0, 0))) << "vector data";
    EXPECT_TRUE(requested(datum_id(2, 0, 0))) << "land use";
    EXPECT_GT(sets->loader.requests, requests);
    // No texture tile in look-up only either, though its image is requested.
    selection.texture_category = 0;
    const int before = sets->loader.requests;
    EXPECT_FALSE(loader->get_tile(selection, 5, 6, 6, 3, 0));
    EXPECT_EQ(entries(*loader->textures), 0u);
    EXPECT_EQ(sets->loader.requests, before + 1) << "the image (0, 0, 0)";
}

// Vector categories by layer bits: bits 1 and 2 ask categories 1 and 2; bit 0 alone, or bits
// whose categories have no data, ask category 0. Category 1 also has level 1, which serves the
// level-2 tiles; category 3 covers only (0, 0, 0), which serves every tile.
TEST_F(SceneTileLoader, VectorLayersAskTheirCategoriesAndCategoryZeroInTheirPlace)
{
    for (int32_t c : {0, 1, 2})
        memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, c, 0);
    memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 1, 1);
    memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 3, 0, 0, 0, 1, 1);
    const struct
    {
        uint16_t bits;
        std::vector<int32_t> categories;
        std::vector<datum_id> data;
    } rows[] = {{0x0000, {}, {}},
                {0x0001, {0}, {datum_id(0, 3, 1)}},
                {0x0006, {1, 2}, {datum_id(1, 6, 3), datum_id(0, 3, 1)}},
                {0x0030, {0}, {datum_id(0, 3, 1)}},
                {0x0008, {3}, {datum_id(0, 0, 0)}}};
    for (const auto &r : rows)
    {
        selection.layer_bits = r.bits;
        loader->vector_cache[2].clear();
        intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 13, 6, 1, 0);
        ASSERT_TRUE(tile) << r.bits;
        std::vector<int32_t> categories;
        std::vector<datum_id> data;
        for (const auto &v : tile->vectors)
        {
            EXPECT_TRUE(v->built);
            EXPECT_EQ(v->surface, tile->elevation);
            EXPECT_EQ(v->variant, 1);
            categories.push_back(v->category());
            data.push_back(v->data->id());
        }
        EXPECT_EQ(categories, r.categories) << r.bits;
        EXPECT_EQ(data, r.data) << r.bits;
        EXPECT_EQ(loader->vector_cache[2].size(), r.categories.size()) << "nothing else asked: " << r.bits;
    }

    // Variant bit 2 makes category 2 extruded; other building options cache tiles apart.
    selection.layer_bits = 0x0006;
    selection.variant_bits = 0x0004;
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 13, 6, 1, 0);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->vectors.size(), 2u);
    EXPECT_EQ(tile->vectors[0]->variant, 1);
    EXPECT_EQ(tile->vectors[1]->variant, 2);
    const size_t cached = loader->vector_cache[2].size();
    resources.options.building_level_a = 14;
    intrusive_ptr<terrain_tile> other = loader->get_tile(selection, 2, 13, 6, 1, 0);
    ASSERT_TRUE(other);
    EXPECT_NE(other->vectors[1], tile->vectors[1]);
    EXPECT_EQ(loader->vector_cache[2].size(), cached + 2);
    // The same options again: served from the cache.
    EXPECT_EQ(loader->get_tile(selection, 2, 13, 6, 1, 0)->vectors[1], other->vectors[1]);
}

// Holds the builds of one queue until opened; counts the builds that ended. The queue's hook keeps
// the state alive, since its worker may still be leaving the hook when the gate goes; a gate that
// was never opened opens when it goes. Set it while the queue's worker is idle.
template <class T> class build_gate
{
public:
    explicit build_gate(tile_request_queue<T> &queue) : m_state(std::make_shared<state>())
    {
        m_state->opened = m_state->release.get_future().share();
        queue.before_build = [s = m_state](T &) {
            s->opened.wait();
            ++s->passed;
        };
    }
    ~build_gate() { open(); }
    build_gate(const build_gate &) = delete;
    build_gate &operator=(const build_gate &) = delete;

    void open()
    {
        if (!m_open)
            m_state->release.set_value();
        m_open = true;
    }
    int passed() const { return m_state->passed.load(); }

private:
    struct state
    {
        std::promise<void> release;
        std::shared_future<void> opened;
        std::atomic<int> passed{0};
    };
    std::shared_ptr<state> m_state;
    bool m_open = false;
};

TEST_F(SceneTileLoader, SynchronousRequestWaitsForTheHeldBuildAndCompletesTheTile)
{
    memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 0, 0);
    selection.layer_bits = 0x0001;
    build_gate<surface_elevation> gate(loader->elevation_queue);
    EXPECT_FALSE(loader->get_tile(selection, 2, 4, 2, 2, 0));
    sets->loader.release();
    EXPECT_FALSE(loader->get_tile(selection, 2, 4, 2, 2, 0)) << "the surface is being built";
    ASSERT_EQ(loader->elevation_cache[2].size(), 1u);
    const intrusive_ptr<surface_elevation> surface = loader->elevation_cache[2].begin()->second;
    while (!loader->elevation_queue.is_current(surface.get()))
        std::this_thread::yield(); // the worker takes it and waits at the gate
    EXPECT_FALSE(loader->get_tile(selection, 2, 4, 2, 2, 0)) << "still held";

    // A second thread opens the gate once this thread waits for the build.
    std::thread opener(
        [&]
        {
            while (loader->elevation_queue.waiting_count() == 0)
                std::this_thread::yield();
            gate.open();
        });
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 4, 2, 1, 0);
    opener.join();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->elevation, surface);
    EXPECT_TRUE(surface->built);
    EXPECT_EQ(gate.passed(), 1);
    // The vector data was loaded in the same call and its tile built on this thread.
    ASSERT_EQ(tile->vectors.size(), 1u);
    EXPECT_TRUE(tile->vectors[0]->built);
}

TEST_F(SceneTileLoader, DestructionWaitsForTheHeldBuildAndReleasesTheListedOnes)
{
    build_gate<surface_elevation> gate(loader->elevation_queue);
    EXPECT_FALSE(loader->get_tile(selection, 2, 4, 2, 2, 0));
    EXPECT_FALSE(loader->get_tile(selection, 2, 5, 2, 2, 0));
    sets->loader.release();
    EXPECT_FALSE(loader->get_tile(selection, 2, 4, 2, 2, 0));
    EXPECT_FALSE(loader->get_tile(selection, 2, 5, 2, 2, 0));
    intrusive_ptr<surface_elevation> held = loader->elevation_cache[2].at({0, 0, 1, 4u, 2u});
    intrusive_ptr<surface_elevation> listed = loader->elevation_cache[2].at({0, 0, 1, 5u, 2u});
    while (!loader->elevation_queue.is_current(held.get()))
        std::this_thread::yield();
    EXPECT_EQ(loader->elevation_queue.listed_count(), 1u);
    // Clearing the cache keeps the queued request.
    loader->clear_elevation_cache();
    EXPECT_EQ(elevation_entries(), 0u);
    EXPECT_EQ(loader->elevation_queue.listed_count(), 1u);

    tile_loader *raw = loader.get();
    std::thread opener(
        [&gate, &queue = raw->elevation_queue]
        {
            while (!queue.stopping())
                std::this_thread::yield();
            gate.open();
        });
    loader.reset();
    opener.join();
    EXPECT_EQ(gate.passed(), 1) << "the held build ended before the loader was gone";
    EXPECT_TRUE(held->built);
    EXPECT_FALSE(listed->built) << "a listed request is never built";
    EXPECT_EQ(held->get_ref_count(), 1);
    EXPECT_EQ(listed->get_ref_count(), 1);
}

// Row 1 of a layer, drawing lines of the variants in flags (a cleared flag moves that variant's
// revision).
layer_entry row_one(uint32_t flags)
{
    layer_entry e;
    e.no = 1;
    e.line_style = {0, 1, {255, 255, 0, 255}};
    e.flags = flags;
    return e;
}
intrusive_ptr<layer_impl> one_row_layer(uint32_t flags)
{
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(layer_impl::row_count);
    EXPECT_TRUE(layer->set_layer_data({row_one(flags)}));
    return layer;
}

TEST_F(SceneTileLoader, DropStaleFollowsTheRevisionOfTheTilesVariant)
{
    for (int32_t c : {1, 2})
        memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, c, 0);
    selection.layer_bits = 0x0006;
    selection.variant_bits = 0x0004;
    intrusive_ptr<terrain_tile> tile = loader->get_tile(selection, 2, 13, 6, 1, 0);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->vectors.size(), 2u);
    vector_tile &plain = *tile->vectors[0], &extruded = *tile->vectors[1];
    ASSERT_EQ(extruded.variant, 2);
    const intrusive_ptr<layer_impl> layer = one_row_layer(layer_entry::visible | layer_entry::building);
    const intrusive_ptr<gllayer_impl> styles(new gllayer_impl(layer), true);
    // The tiles as built with the layer (their builds had none).
    plain.layer = extruded.layer = styles;
    plain.layer_revision = styles->plain_revision();
    extruded.layer_revision = styles->extruded_revision();
    loader->drop_stale();
    EXPECT_EQ(loader->vector_cache[2].size(), 2u);

    auto cached = [&](const vector_tile &v)
    {
        for (const auto &e : loader->vector_cache[2])
            if (e.second.get() == &v)
                return true;
        return false;
    };
    // The building flag changes only the extruded revision.
    ASSERT_TRUE(layer->set_layer_data({row_one(layer_entry::visible)}));
    loader->drop_stale();
    EXPECT_TRUE(cached(plain));
    EXPECT_FALSE(cached(extruded));
    // The visible flag moves the plain one.
    ASSERT_TRUE(layer->set_layer_data({row_one(0)}));
    loader->drop_stale();
    EXPECT_FALSE(cached(plain));
    // The terrain tile keeps its parts; a new request makes new vector tiles.
    EXPECT_EQ(tile->vectors.size(), 2u);
    intrusive_ptr<terrain_tile> again = loader->get_tile(selection, 2, 13, 6, 1, 0);
    ASSERT_TRUE(again);
    EXPECT_NE(again->vectors[0], tile->vectors[0]);
}

TEST_F(SceneTileLoader, PurgeTakesVectorTilesOutOfTheirQueueAndCache)
{
    memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 0, 0);
    selection.layer_bits = 0x0001;
    ASSERT_TRUE(loader->get_tile(selection, 2, 4, 2, 1, 0));
    // A vector tile listed behind a held one.
    build_gate<vector_tile> gate(loader->vector_queue);
    EXPECT_FALSE(loader->get_tile(selection, 2, 5, 2, 2, 0));
    EXPECT_FALSE(loader->get_tile(selection, 2, 6, 2, 2, 0));
    sets->loader.release();
    // Once both are made, the worker holds at most one of them: the other is listed.
    while (entries(loader->vector_cache) < 3)
    {
        loader->get_tile(selection, 2, 5, 2, 2, 0);
        loader->get_tile(selection, 2, 6, 2, 2, 0);
        sets->loader.release();
        std::this_thread::yield();
    }
    EXPECT_GE(loader->vector_queue.listed_count(), 1u);
    loader->purge(systime(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(entries(loader->vector_cache), 0u);
    EXPECT_EQ(loader->vector_queue.listed_count(), 0u);
    gate.open();
    // Levels cut away take the vector cache with them.
    loader->set_level_count(2);
    EXPECT_EQ(loader->vector_cache.size(), 2u);
}
} // namespace

} // namespace tile_loader_tests
