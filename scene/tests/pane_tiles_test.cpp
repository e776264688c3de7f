// The pane's level maps, tile requests and quadtree refinement, on flat test tiles made from DEMs
// and a tile loader that answers from a table and records every request.
#include <orva/geodata/drm_data.h>
#include <orva/intrusive_list.h>
#include <orva/scene/view_resources.h>

#include "glview_impl.h"
#include "terrain_fixture.h"
#include "test_tiles.h"
#include "view_test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace pane_tiles_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
intrusive_ptr<terrain_tile> flat_tile(uint32_t level, uint32_t x, uint32_t y, detail::view_resources &resources)
{
    intrusive_ptr<terrain_tile> t(new terrain_tile);
    t->elevation = make_surface(
        make_dem(tile_rectangle(level, x, y), 5, 5, [](int, int) { return 0.0; }, datum_id(level, x, y)));
    EXPECT_TRUE(t->elevation->build(resources));
    return t;
}

latlon centre_of(uint32_t level, uint32_t x, uint32_t y)
{
    const latlon_range r = tile_rectangle(level, x, y);
    return latlon((r.south + r.north) / 2, (r.west + r.east) / 2);
}

struct request
{
    uint32_t level, x, y;
    int mode;
    uint8_t flag;
    bool operator==(const request &) const = default;
};

// A pane over the test world (10 x 5 root tiles), its levels sized, its camera straight above a
// position, and a loader that makes the tiles not refused.
class PaneTiles : public ::testing::Test
{
protected:
    PaneTiles() : loader(&sets, resources)
    {
        sets = intrusive_ptr<dataset_manager_interface>(test_world.get());
        for (uint32_t level : {1u, 2u, 15u, 16u, 17u})
            test_world->dem_dataset()->add_metadata(scene_test::view_datasets::tile_set(level));
        pane.datasets = &sets;
        pane.tiles = &loader;
        pane.level_maps.resize(18);
        pane.bowl_level_maps.resize(18);
        pane.frame_time = systime(int64_t(1000));
        loader.source = [this](const tile_selection &, uint32_t level, uint32_t x, uint32_t y, int mode,
                               uint8_t flag) -> intrusive_ptr<terrain_tile> {
            requests.push_back({level, x, y, mode, flag});
            if (refused.count({level, x, y}) || (flag == 0 && refused_once.count({level, x, y})))
                return nullptr;
            return flat_tile(level, x, y, resources);
        };
    }

    // The eye h metres straight above p; no frustum planes.
    void eye_above(const latlon &p, double h)
    {
        detail::camera_state &s = pane.cam();
        s.frame_pose.position = p;
        s.frame_pose.radius = kR + h;
        s.eye = world(p.latitude, p.longitude, h);
        const point_3<double> g = world(p.latitude, p.longitude, 0);
        s.view_direction = vector_3<double>{g.x - s.eye.x, g.y - s.eye.y, g.z - s.eye.z}.normalized();
        s.frustum.count = 0;
    }
    intrusive_ptr<terrain_tile> put(uint32_t level, uint32_t x, uint32_t y)
    {
        intrusive_ptr<terrain_tile> t = flat_tile(level, x, y, resources);
        pane.level_maps[level][detail::tile_key{pane.selection, x, y}] = t;
        return t;
    }
    bool drawn(const terrain_tile &t) const { return int64_t(t.last_drawn) == int64_t(pane.frame_time); }

    intrusive_ptr<scene_test::view_datasets> test_world{new scene_test::view_datasets};
    intrusive_ptr<dataset_manager_interface> sets;
    detail::view_resources resources;
    tile_loader loader;
    view_pane pane;
    std::vector<request> requests;
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> refused, refused_once;
    detail::time_budget budget{0, 0, 0};
};

TEST(LevelMaps, PutFindAndKeyOrder)
{
    detail::tile_level_maps maps(2);
    const tile_selection s;
    intrusive_ptr<terrain_tile> t(new terrain_tile);
    EXPECT_FALSE(detail::put_tile(maps, s, 2, 0, 0, t, systime(int64_t(5))));
    EXPECT_TRUE(maps[0].empty() && maps[1].empty());

    intrusive_ptr<terrain_tile> stored = detail::put_tile(maps, s, 1, 3, 4, t, systime(int64_t(5)));
    ASSERT_EQ(stored.get(), t.get());
    const int32_t before = t->get_ref_count();
    {
        intrusive_ptr<terrain_tile> again = detail::put_tile(maps, s, 1, 3, 4, t, systime(int64_t(6)));
        EXPECT_EQ(again.get(), t.get());
        EXPECT_EQ(t->get_ref_count(), before + 1);
        EXPECT_EQ(maps[1].size(), 1u);
    }
    EXPECT_EQ(t->get_ref_count(), before);

    EXPECT_FALSE(detail::find_tile(maps, s, 1, 4, 3, systime(int64_t(7))));
    EXPECT_FALSE(detail::find_tile(maps, s, 5, 3, 4, systime(int64_t(7))));
    EXPECT_EQ(maps[1].size(), 1u);
    EXPECT_EQ(detail::find_tile(maps, s, 1, 3, 4, systime(int64_t(8))).get(), t.get());
    EXPECT_EQ(int64_t(t->last_use), 8);

    // Keys run by the third selection value unsigned, then the others, then x and y unsigned.
    auto key = [](uint32_t bits, int32_t texture, int32_t scale, uint32_t x, uint32_t y) {
        detail::tile_key k;
        k.selection.layer_bits = uint16_t(bits & 0xFFFF);
        k.selection.variant_bits = uint16_t(bits >> 16);
        k.selection.texture_category = texture;
        k.selection.height_scale = scale;
        k.x = x;
        k.y = y;
        return k;
    };
    const detail::tile_key ordered[] = {key(0, 5, 1, 0, 0),          key(1, -1, 1, 0, 0),
                                        key(1, 0, 1, 0, 9),          key(1, 0, 1, 1, 0),
                                        key(1, 0, 1, 0x80000000u, 0), key(1, 0, 2, 0, 0),
                                        key(0x10000, -5, 1, 0, 0),   key(0xFFFFFFFFu, -9, 0, 0, 0)};
    const detail::tile_key_less less;
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        EXPECT_TRUE(less(ordered[i], ordered[i + 1])) << i;
        EXPECT_FALSE(less(ordered[i + 1], ordered[i])) << i;
        EXPECT_FALSE(less(ordered[i], ordered[i])) << i;
    }
}

TEST(LevelMaps, ForEachVisitsTheFrameInLevelAndKeyOrder)
{
    detail::tile_level_maps maps(3);
    const tile_selection s;
    const systime frame(int64_t(100));
    struct entry
    {
        uint32_t level, x, y;
        int64_t drawn;
    } entries[] = {{2, 1, 0, 100}, {0, 1, 1, 100}, {0, 0, 3, 150}, {1, 2, 2, 99}, {2, 0, 5, 100}, {0, 0, 0, 0}};
    for (const entry &e : entries)
    {
        intrusive_ptr<terrain_tile> t(new terrain_tile);
        t->last_drawn = systime(e.drawn);
        detail::put_tile(maps, s, e.level, e.x, e.y, t, frame);
    }
    std::vector<std::array<uint32_t, 3>> seen;
    detail::for_each_drawn(maps, frame, [&](uint32_t level, const detail::tile_key &k, terrain_tile &) {
        seen.push_back({level, k.x, k.y});
    });
    const std::vector<std::array<uint32_t, 3>> expected = {{0, 0, 3}, {0, 1, 1}, {2, 0, 5}, {2, 1, 0}};
    EXPECT_EQ(seen, expected);

    int calls = 0;
    detail::for_each_drawn(maps, systime(int64_t(151)), [&](uint32_t, const detail::tile_key &, terrain_tile &) {
        ++calls;
    });
    EXPECT_EQ(calls, 0);
}

// The four callback forms walk the same tiles: picking's with its context and flag, the scene
// pass's with a user value and none, one or four more values.
TEST(LevelMaps, EveryCallbackFormSkipsOlderStamps)
{
    detail::tile_level_maps maps(2);
    const tile_selection s;
    const systime frame(int64_t(100));
    intrusive_ptr<terrain_tile> tiles[3] = {new terrain_tile, new terrain_tile, new terrain_tile};
    tiles[0]->last_drawn = systime(int64_t(100));
    tiles[1]->last_drawn = systime(int64_t(99));
    tiles[2]->last_drawn = systime(int64_t(101));
    detail::put_tile(maps, s, 1, 0, 0, tiles[0], frame);
    detail::put_tile(maps, s, 0, 3, 3, tiles[1], frame);
    detail::put_tile(maps, s, 0, 4, 0, tiles[2], frame);

    static std::vector<std::pair<terrain_tile *, uintptr_t>> seen;
    seen.clear();
    detail::for_each_drawn(
        maps, frame, +[](terrain_tile &t, void *user, uintptr_t a) {
            seen.push_back({&t, a + reinterpret_cast<uintptr_t>(user)});
        },
        reinterpret_cast<void *>(uintptr_t{1}), uintptr_t{10});
    detail::for_each_drawn(
        maps, frame, +[](terrain_tile &t, void *) { seen.push_back({&t, 0}); }, nullptr);
    detail::for_each_drawn(
        maps, frame,
        +[](terrain_tile &t, void *, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
            seen.push_back({&t, a + b + c + d});
        },
        nullptr, uintptr_t{1}, uintptr_t{2}, uintptr_t{3}, uintptr_t{4});
    const std::vector<std::pair<terrain_tile *, uintptr_t>> expected = {
        {tiles[2].get(), 11}, {tiles[0].get(), 11}, {tiles[2].get(), 0},
        {tiles[0].get(), 0},  {tiles[2].get(), 10}, {tiles[0].get(), 10}};
    EXPECT_EQ(seen, expected);
    // A frame after every stamp calls nothing.
    seen.clear();
    detail::for_each_drawn(maps, systime(int64_t(102)), +[](terrain_tile &t, void *) { seen.push_back({&t, 0}); },
                           nullptr);
    EXPECT_TRUE(seen.empty());
}

// A tile's touch stamps everything it holds with their kernel tiles.
TEST(LevelMaps, TouchStampsEveryPart)
{
    detail::view_resources resources;
    const latlon_range r = tile_rectangle(kLevel, kX, kY);
    intrusive_ptr<terrain_tile> t(new terrain_tile);
    t->elevation = make_surface(make_dem(r, 5, 5, [](int, int) { return 0.0; }));
    t->texture = new texture_tile;
    intrusive_ptr<surface_elevation> vector_ground = make_surface(make_dem(r, 5, 5, [](int, int) { return 1.0; }));
    intrusive_ptr<vector_data> data(new vector_data(datum_id(kLevel, kX, kY), nullptr, nullptr));
    t->vectors.push_back(intrusive_ptr<vector_tile>(new vector_tile(data, vector_ground, 1), true));
    t->vectors.push_back(nullptr);
    intrusive_ptr<drm_data> road(new drm_data(datum_id(kLevel, kX, kY), nullptr, nullptr));
    t->roads = intrusive_ptr<surface_drm>(new surface_drm({road}, r), true);
    const systime now(int64_t(123456));
    t->touch(now);
    EXPECT_EQ(int64_t(t->last_use), 123456);
    EXPECT_EQ(int64_t(t->elevation->last_use), 123456);
    EXPECT_EQ(int64_t(t->elevation->dem->referred_timestamp()), 123456);
    EXPECT_EQ(int64_t(t->texture->last_use), 123456);
    EXPECT_EQ(int64_t(t->vectors[0]->last_use), 123456);
    EXPECT_EQ(int64_t(data->referred_timestamp()), 123456);
    EXPECT_EQ(int64_t(vector_ground->last_use), 123456);
    EXPECT_EQ(int64_t(vector_ground->dem->referred_timestamp()), 123456);
    EXPECT_EQ(int64_t(t->roads->last_use), 123456);
    EXPECT_EQ(int64_t(road->referred_timestamp()), 123456);
}

struct listed
{
    intrusive_node<listed> node;
};

TEST(IntrusiveList, ClearUnlinksEveryNode)
{
    intrusive_list<listed> list(&listed::node);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.head(), nullptr);

    listed items[3];
    for (listed &i : items)
        list.push_back(&i);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
    for (const listed &i : items)
    {
        EXPECT_EQ(i.node.prev(), nullptr);
        EXPECT_EQ(i.node.next(), nullptr);
        EXPECT_EQ(i.node.cookie(), nullptr);
    }
    list.push_back(&items[1]);
    EXPECT_EQ(list.head(), &items[1]);
    EXPECT_EQ(list.size(), 1u);
}

// Between f and 1.2 f the stored children draw, looked up only; from 1.2 f on the parent draws.
// Neither reaches the loader.
TEST_F(PaneTiles, SplitsBelowTwelveThousandKilometres)
{
    const intrusive_ptr<terrain_tile> parent = put(0, 3, 2);
    intrusive_ptr<terrain_tile> children[4] = {put(1, 6, 4), put(1, 7, 4), put(1, 6, 5), put(1, 7, 5)};
    struct split_case
    {
        double height;
        bool split;
    } cases[] = {{12000000 - 1, true}, {12000000, false}, {11000000, true}};
    for (const split_case &k : cases)
    {
        pane.frame_time = systime(int64_t(pane.frame_time) + 1);
        eye_above(centre_of(0, 3, 2), k.height);
        double nearest = 1e30;
        EXPECT_TRUE(pane.refine(0, 3, 2, *parent, nearest, 2, budget, false));
        EXPECT_EQ(drawn(*parent), !k.split) << k.height;
        for (const auto &c : children)
            EXPECT_EQ(drawn(*c), k.split) << k.height;
    }
    EXPECT_TRUE(requests.empty());

    // A missing child makes the parent draw, still without a request.
    pane.level_maps[1].erase(detail::tile_key{pane.selection, 7, 5});
    pane.frame_time = systime(int64_t(pane.frame_time) + 1);
    eye_above(centre_of(0, 3, 2), 11000000);
    double nearest = 1e30;
    pane.refine(0, 3, 2, *parent, nearest, 2, budget, false);
    EXPECT_TRUE(drawn(*parent));
    EXPECT_TRUE(requests.empty());
}

// Below f the children are requested in row order; missing ones once more with flag byte 1.
TEST_F(PaneTiles, ChildRequestsAndRetries)
{
    struct retry_case
    {
        const char *name;
        std::set<std::tuple<uint32_t, uint32_t, uint32_t>> refused, refused_once;
        std::vector<request> expected;
        bool parent_draws;
    } cases[] = {
        {"all present", {}, {}, {{1, 6, 4, 2, 0}, {1, 7, 4, 2, 0}, {1, 6, 5, 2, 0}, {1, 7, 5, 2, 0}}, false},
        {"one missing",
         {{1, 7, 4}},
         {},
         {{1, 6, 4, 2, 0}, {1, 7, 4, 2, 0}, {1, 6, 5, 2, 0}, {1, 7, 5, 2, 0}, {1, 7, 4, 2, 1}},
         true},
        {"one late",
         {},
         {{1, 6, 5}},
         {{1, 6, 4, 2, 0}, {1, 7, 4, 2, 0}, {1, 6, 5, 2, 0}, {1, 7, 5, 2, 0}, {1, 6, 5, 2, 1}},
         false},
        {"all missing",
         {{1, 6, 4}, {1, 7, 4}, {1, 6, 5}, {1, 7, 5}},
         {},
         {{1, 6, 4, 2, 0}, {1, 7, 4, 2, 0}, {1, 6, 5, 2, 0}, {1, 7, 5, 2, 0}},
         true},
    };
    for (const retry_case &k : cases)
    {
        for (auto &m : pane.level_maps)
            m.clear();
        requests.clear();
        refused = k.refused;
        refused_once = k.refused_once;
        const intrusive_ptr<terrain_tile> parent = put(0, 3, 2);
        // 8000 km over the tile: below level 0's 10000 km, beyond 1.2 x level 1's 6000 km.
        eye_above(centre_of(0, 3, 2), 8000000);
        double nearest = 1e30;
        EXPECT_TRUE(pane.refine(0, 3, 2, *parent, nearest, 2, budget, false)) << k.name;
        EXPECT_EQ(requests, k.expected) << k.name;
        EXPECT_EQ(drawn(*parent), k.parent_draws) << k.name;
    }
}

TEST_F(PaneTiles, OutsideOnePlaneIsNeitherDrawnNorSplit)
{
    const intrusive_ptr<terrain_tile> t = put(0, 3, 2);
    eye_above(centre_of(0, 3, 2), 1000000);
    detail::camera_state &s = pane.cam();
    s.frustum.count = 2;
    s.frustum.planes[0] = detail::plane(1, 0, 0, 1e9); // everything inside
    s.frustum.planes[1] = detail::plane(0, 0, 1, 2 * kR);  // everything inside
    double nearest = 1e30;
    EXPECT_TRUE(pane.refine(0, 3, 2, *t, nearest, 2, budget, false));
    for (auto &m : pane.level_maps)
        m.clear();
    requests.clear();
    pane.frame_time = systime(int64_t(pane.frame_time) + 1);
    s.frustum.planes[1] = detail::plane(0, 0, -1, -2 * kR); // everything outside
    EXPECT_FALSE(pane.refine(0, 3, 2, *t, nearest, 2, budget, false));
    EXPECT_FALSE(drawn(*t));
    EXPECT_TRUE(requests.empty());
}

// Levels 16 and beyond the table (distance 0) never split; level 15 (300 m) does at 100 m.
TEST_F(PaneTiles, DeepLevelsAndTheTableEnd)
{
    for (uint32_t level : {15u, 16u, 17u})
    {
        requests.clear();
        const uint32_t x = 3u << level, y = 2u << level;
        const intrusive_ptr<terrain_tile> t = put(level, x, y);
        eye_above(centre_of(level, x, y), 100);
        double nearest = 1e30;
        EXPECT_TRUE(pane.refine(level, x, y, *t, nearest, 2, budget, false)) << level;
        EXPECT_EQ(drawn(*t), level != 15) << level;
        EXPECT_EQ(requests.size(), level == 15 ? 4u : 0u) << level;
        if (level != 15)
        {
            EXPECT_LT(nearest, 1e30) << level;
            EXPECT_GT(nearest, 0) << level;
        }
    }
}

// A pane of texture category 5 without tiles of its own draws the base (category 0) tile; with
// category -1 or 0 no stand-in is looked for and the loader is asked.
TEST_F(PaneTiles, BaseTextureTileStandsIn)
{
    tile_selection base = pane.selection;
    base.texture_category = 0;
    intrusive_ptr<terrain_tile> t = flat_tile(0, 1, 1, resources);
    pane.level_maps[0][detail::tile_key{base, 1, 1}] = t;
    for (int32_t category : {5, -1})
    {
        requests.clear();
        pane.selection.texture_category = category;
        const intrusive_ptr<terrain_tile> got = pane.find_or_request_tile(0, 1, 1, 2, 0);
        ASSERT_TRUE(got) << category;
        EXPECT_EQ(got.get() == t.get(), category == 5) << category;
        EXPECT_EQ(requests.size(), category == 5 ? 0u : 1u) << category;
    }
    requests.clear();
    pane.selection.texture_category = 7;
    EXPECT_FALSE(pane.find_or_request_tile(0, 2, 2, 0, 0));
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(pane.find_or_request_tile(18, 0, 0, 2, 0));
}

// The whole globe from 3 R draws level 0 only; from 500 km the tile under the eye is deeper.
TEST_F(PaneTiles, RootLoopFromFarAndNear)
{
    eye_above(latlon(0.3, 0.2), 2 * kR);
    pane.refine_roots(1e30, 2, budget, false);
    size_t drawn_level0 = 0, drawn_deeper = 0;
    detail::for_each_drawn(pane.level_maps, pane.frame_time, [&](uint32_t level, const detail::tile_key &,
                                                                 terrain_tile &) {
        (level == 0 ? drawn_level0 : drawn_deeper) += 1;
    });
    EXPECT_EQ(drawn_level0, 50u);
    EXPECT_EQ(drawn_deeper, 0u);

    pane.frame_time = systime(int64_t(pane.frame_time) + 1);
    eye_above(latlon(0.3, 0.2), 500000);
    pane.refine_roots(1e30, 2, budget, false);
    int32_t x = 0, y = 0;
    detail::tile_cell_of(latlon(0.3, 0.2), 40, 20, x, y);
    const auto it = pane.level_maps[2].find(detail::tile_key{pane.selection, uint32_t(x), uint32_t(y)});
    ASSERT_NE(it, pane.level_maps[2].end());
    EXPECT_TRUE(drawn(*it->second));
}

TEST_F(PaneTiles, NeighbourMask)
{
    const uint32_t L = 2, X = 11, Y = 6; // X odd: only the east neighbour has another parent
    struct neighbour_case
    {
        const char *name;
        uint32_t present;  // neighbours stored at level L
        uint32_t stale;    // of those, drawn in an older frame
        uint32_t cut;      // of those, cut away
        bool parent_east;  // the parent-level tile east of the tile's parent, drawn
        uint32_t mask;
    } cases[] = {
        {"none", 0, 0, 0, false, 0},
        {"north and south", 1 | 8, 0, 0, false, 9},
        {"all four", 15, 0, 0, false, 15},
        {"stale west", 2 | 4, 2, 0, false, 4},
        {"cut-away east", 2 | 4, 0, 4, false, 2},
        {"east from the parent level", 0, 0, 0, true, 4},
    };
    const int32_t edges[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (const neighbour_case &k : cases)
    {
        for (auto &m : pane.level_maps)
            m.clear();
        for (int i = 0; i < 4; ++i)
            if (k.present & (1u << i))
            {
                intrusive_ptr<terrain_tile> t = put(L, X + edges[i][0], Y + edges[i][1]);
                t->last_drawn = systime(int64_t(pane.frame_time) - ((k.stale >> i) & 1));
                t->elevation->cut_away = ((k.cut >> i) & 1) != 0;
            }
        if (k.parent_east)
            put(L - 1, (X + 1) / 2, Y / 2)->last_drawn = pane.frame_time;
        uint32_t mask = 99;
        EXPECT_EQ(pane.neighbour_tiles(L, X, Y, mask), k.mask != 0 && k.mask != 15) << k.name;
        EXPECT_EQ(mask, k.mask) << k.name;
    }
}

TEST_F(PaneTiles, DrapedRangeClearsTheTilesItMeets)
{
    const intrusive_ptr<terrain_tile> a = put(1, 6, 4), b = put(1, 9, 4);
    for (terrain_tile *t : {a.get(), b.get()})
        for (auto &layer : t->draped)
        {
            layer.revision = 3;
            layer.entries[0].push_back(t);
            layer.entries[1].push_back(t);
        }
    // Tile (1, 6, 4) spans 18 degrees; the range starts 0.5 degrees east of it, inside the
    // tolerance of 0.9 degrees.
    const latlon_range ra = tile_rectangle(1, 6, 4);
    const double deg = kPi / 180;
    pane.invalidate_draped_range(latlon_range(ra.south, ra.east + 0.5 * deg, ra.north, ra.east + 2 * deg));
    for (const auto &layer : a->draped)
    {
        EXPECT_EQ(layer.revision, 0u);
        EXPECT_TRUE(layer.entries[0].empty() && layer.entries[1].empty());
    }
    for (const auto &layer : b->draped)
        EXPECT_EQ(layer.revision, 3u);
}
} // namespace

namespace
{
// The terrain height comes from the deepest level holding a tile under the position, with that
// tile's longitude span as resolution; no tile gives 0 and 0.
TEST_F(PaneTiles, TerrainHeightFromTheDeepestLoadedTile)
{
    const latlon p(0.3, 0.2);
    int32_t x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    detail::tile_cell_of(p, 10, 5, x0, y0);
    detail::tile_cell_of(p, 40, 20, x2, y2);
    double resolution = -1;
    EXPECT_EQ(pane.terrain_height(p, &resolution, 6), 0.0);
    EXPECT_EQ(resolution, 0.0);

    pane.level_maps[0][detail::tile_key{pane.selection, uint32_t(x0), uint32_t(y0)}] =
        scene_test::make_test_tile(resources, 0, x0, y0, [](const latlon &) { return 40.0; });
    EXPECT_DOUBLE_EQ(pane.terrain_height(p, &resolution, 6), 40.0);
    EXPECT_NEAR(resolution, 2 * kPi / 10 * 9549.29658551372, 1e-6);

    pane.level_maps[2][detail::tile_key{pane.selection, uint32_t(x2), uint32_t(y2)}] =
        scene_test::make_test_tile(resources, 2, x2, y2, [](const latlon &) { return 250.0; });
    EXPECT_DOUBLE_EQ(pane.terrain_height(p, &resolution, 6), 250.0);
    EXPECT_NEAR(resolution, 2 * kPi / 40 * 9549.29658551372, 1e-6);
    EXPECT_TRUE(requests.empty());
}
} // namespace

namespace
{
class PaneTilesView : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(160, 120);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
    }
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    intrusive_ptr<glview_impl> view;
};

// Initialisation loads the 50 root tiles; a purge after every use keeps only the root (0, 0).
TEST_F(PaneTilesView, PurgeKeepsTheFirstRootTile)
{
    view_pane &p = view->panes[0];
    ASSERT_EQ(p.level_maps.size(), 15u);
    EXPECT_EQ(p.level_maps[0].size(), 50u);
    p.level_maps[3][detail::tile_key{p.selection, 5, 5}] = new terrain_tile;
    view->purge_tile_caches(p, systime(std::numeric_limits<int64_t>::max()));
    ASSERT_EQ(p.level_maps[0].size(), 1u);
    EXPECT_EQ(p.level_maps[0].begin()->first.x, 0u);
    EXPECT_EQ(p.level_maps[0].begin()->first.y, 0u);
    for (size_t level = 1; level < p.level_maps.size(); ++level)
        EXPECT_TRUE(p.level_maps[level].empty()) << level;
}

// The clock panel is the one under key 8; without it there is none, whatever is beside it.
TEST_F(PaneTilesView, ClockPanelLookupByKeyEight)
{
    glpanel *clock = detail::clock_panel(view->panels);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock, view->panels.find(8));
    glpanel_set others;
    EXPECT_TRUE(others.add(7, intrusive_ptr<glpanel>(new clock_panel), 1, 1, 0, 0));
    EXPECT_TRUE(others.add(9, intrusive_ptr<glpanel>(new clock_panel), 1, 1, 0, 0));
    EXPECT_EQ(detail::clock_panel(others), nullptr);
}

// Slot 66 empties the draped layers of the tiles meeting the range in every pane.
TEST_F(PaneTilesView, DrapedRangeInEveryPane)
{
    for (view_pane &p : view->panes)
        for (auto &[key, tile] : p.level_maps[0])
            tile->draped[1].revision = 7;
    const latlon_range root = terrain_test::tile_rectangle(0, 4, 2);
    view->invalidate_draped_range(root);
    for (view_pane &p : view->panes)
        for (auto &[key, tile] : p.level_maps[0])
        {
            const bool meets = key.x >= 3 && key.x <= 5 && key.y >= 1 && key.y <= 3;
            EXPECT_EQ(tile->draped[1].revision, meets ? 0u : 7u) << p.index << " " << key.x << " " << key.y;
        }
}

// Slot 133 requests the tiles of the target pose; the pane keeps its camera and near distance.
TEST_F(PaneTilesView, PrefetchQueuesTheTargetsTiles)
{
    view_pane &p = view->panes[0];
    p.flags |= 1;
    p.set_viewport_rect(platform::RECT{0, 0, 160, 120}, platform::RECT{0, 0, 160, 120});
    datasets->dem_dataset()->add_metadata(scene_test::view_datasets::tile_set(1));
    std::vector<std::array<uint32_t, 3>> asked;
    view->tiles.source = [&](const tile_selection &, uint32_t level, uint32_t x, uint32_t y, int mode,
                             uint8_t) -> intrusive_ptr<terrain_tile> {
        EXPECT_EQ(mode, 2);
        asked.push_back({level, x, y});
        return scene_test::make_test_tile(view->resources, level, x, y, scene_test::flat_height);
    };
    const detail::camera_state *own = p.camera;
    const camera_pose before = p.cam().pose;
    const double near_before = p.cam().near_distance;
    camera_pose target = before;
    target.position = latlon(0.3, 0.2);
    target.radius = kR + 500000;
    target.tilt = 0;
    view->prefetch_tiles(target, 0);
    EXPECT_EQ(p.camera, own);
    EXPECT_EQ(p.cam().pose.position.latitude, before.position.latitude);
    EXPECT_EQ(p.cam().pose.radius, before.radius);
    EXPECT_EQ(p.cam().near_distance, near_before);
    // Levels 0 and 1: the root tiles near the target (the one under it among them) split, and
    // their children are asked for; the roots were already loaded.
    int32_t x = 0, y = 0;
    detail::tile_cell_of(target.position, 10, 5, x, y);
    const uint32_t cx = 2 * uint32_t(x), cy = 2 * uint32_t(y);
    for (const std::array<uint32_t, 3> &child :
         {std::array<uint32_t, 3>{1, cx, cy}, {1, cx + 1, cy}, {1, cx, cy + 1}, {1, cx + 1, cy + 1}})
        EXPECT_NE(std::find(asked.begin(), asked.end(), child), asked.end()) << child[1] << "," << child[2];
    for (const std::array<uint32_t, 3> &a : asked)
        EXPECT_EQ(a[0], 1u);
    EXPECT_LT(asked.size(), 200u); // not the whole level
}
} // namespace

} // namespace pane_tiles_tests
