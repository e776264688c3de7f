// The tile loader over an in-memory elevation dataset: the three request modes, the cache and its
// stamps, the fallbacks of a missing tile, bowl meshes, purge and the level count.
#include "gl_test_kit.h"
#include "memory_datasets.h"
#include "terrain_fixture.h"

#include <orva/geodata/dem_data.h>
#include <orva/geodata/metadata.h>
#include <orva/scene/camera.h>
#include <orva/scene/tile_loader.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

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
    size_t elevation_entries() const
    {
        size_t n = 0;
        for (const auto &m : loader->elevation_cache)
            n += m.size();
        return n;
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
    // Level 3 has no tile set: missing in category 0 gives null without the mark.
    EXPECT_FALSE(loader->get_tile(selection, 3, 9, 9, 2, 0));
    EXPECT_FALSE(loader->incomplete);
    EXPECT_FALSE(loader->get_tile(selection, 3, 9, 9, 1, 0));
    EXPECT_FALSE(loader->incomplete);
    // A synchronous load that fails in category 0 reports the tile missing.
    sets->loader.refused.insert(2 * 1000 + 5);
    EXPECT_FALSE(loader->get_tile(selection, 2, 5, 0, 1, 0));
    EXPECT_FALSE(loader->incomplete);
}

// Random requests in every mode, mixed with purges, drops and released loads while the worker
// builds; ends without deadlock, and the sanitizer build checks for races, leaks and misuse.
TEST_F(SceneTileLoader, RandomRequestsPurgesAndBuildsTogether)
{
    std::mt19937 random(90);
    std::vector<intrusive_ptr<terrain_tile>> held;
    for (int i = 0; i < 2000; ++i)
    {
        const int mode = int(random() % 3) + 1;
        selection.elevation_category = random() % 4 == 0 ? -1 : 0;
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
        EXPECT_TRUE(t->elevation && t->elevation->built);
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
