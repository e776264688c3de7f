// Road-network tiles: loading and its checks, record layout, the key index, counterpart kinds,
// the handles, and the open set the route search keeps its nodes in.
#include "drm_tile_writer.h"

#include <orva/geodata/astar.h>
#include <orva/geodata/drm_data.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace
{
using namespace drm_test;
using ORVA::datum_id;
using ORVA::drm_data;

const datum_id tile_key(5, 280, 40);

ORVA::intrusive_ptr<drm_data> load(const written_tile &w, bool *ok = nullptr)
{
    ORVA::intrusive_ptr<drm_data> tile(new drm_data(tile_key, nullptr, nullptr));
    const bool loaded = tile->load(w.buffer());
    if (ok != nullptr)
        *ok = loaded;
    return tile;
}

// Three nodes: 0 -> 1 and 1 -> 0 along geometry 0 of three points, 2 alone.
tile_layout small_tile()
{
    tile_layout s;
    s.nodes.resize(3);
    for (uint32_t i = 0; i < 3; ++i)
    {
        s.nodes[i].key = {10 + i, 0};
        s.nodes[i].position = latlon(0.78 + 0.001 * i, 2.36);
    }
    s.nodes[0].links.push_back({.target = 1, .geometry = 0});
    s.nodes[1].links.push_back({.target = 0, .geometry = 0});
    s.geometries.push_back({.a = 0, .b = 1, .points = {{0.78, 2.36}, {0.7805, 2.3605}, {0.781, 2.36}}});
    s.geometries.push_back({.a = 1, .b = 2, .points = {{0.781, 2.36}}});
    return s;
}

TEST(DrmData, SignatureDecidesTheLoadAndAFailedTileKeepsItsBytes)
{
    written_tile w = write_drm(small_tile());
    bool ok = false;
    EXPECT_TRUE(load(w, &ok)->is_initialized());
    EXPECT_TRUE(ok);

    w.bytes[0] = 'x';
    const auto tile = load(w, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(tile->is_initialized());
    EXPECT_EQ(tile->buffer().size(), w.bytes.size());
    EXPECT_EQ(tile->node_count(), 0u);
}

TEST(DrmData, RecordsArePackedByTheirLinkAndPointCounts)
{
    tile_layout s = small_tile();
    s.nodes[1].links.assign(15, {.target = 2, .geometry = 1});
    const written_tile w = write_drm(s);
    bool ok = false;
    const auto tile = load(w, &ok);
    ASSERT_TRUE(ok);
    // Node 0 has one link (64 bytes), node 1 fifteen (288 bytes) and node 2 none (48 bytes).
    EXPECT_EQ(tile->node_offsets(), (std::vector<uint32_t>{80, 80 + 64, 80 + 64 + 288}));
    EXPECT_EQ(tile->node(1).size(), 288u);
    EXPECT_EQ(tile->node(2).size(), 48u);
    EXPECT_EQ(tile->node(1).link_count(), 15u);
    EXPECT_FALSE(tile->node(3));
    ASSERT_EQ(tile->link_data_count(), 2u);
    const uint32_t first = 80 + 64 + 288 + 48;
    EXPECT_EQ(tile->link_data(0).data() - tile->mesh().start(), first);
    EXPECT_EQ(tile->link_data(1).data() - tile->mesh().start(), first + 56 + 3 * 16);
    EXPECT_EQ(tile->link_data(0).point_count(), 3);
    EXPECT_EQ(tile->link_data(0).point(1), latlon(0.7805, 2.3605));
    EXPECT_FALSE(tile->link_data_at(first + 8));
    EXPECT_TRUE(tile->link_data_at(first + 56 + 48));
}

TEST(DrmData, TheIndexSortsKeysByFirstThenSecondWordUnsigned)
{
    tile_layout s;
    const std::vector<ORVADRM::key> keys = {{2, 1}, {1, 5}, {1, 2}, {0x80000000u, 0}, {0, 0xFFFFFFFFu}};
    for (const ORVADRM::key &k : keys)
        s.nodes.push_back({.key = k});
    const auto tile = load(write_drm(s));
    ORVADRM::mesh &mesh = tile->mesh();
    EXPECT_FALSE(mesh.indexed());
    mesh.build_index();
    mesh.build_index();
    ASSERT_TRUE(mesh.indexed());
    std::vector<uint32_t> order;
    for (const ORVADRM::key_entry &e : mesh.keys())
        order.push_back(e.index);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 1, 0, 3}));
    for (uint32_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(mesh.find(keys[i]), mesh.node(i));
    EXPECT_EQ(mesh.find({1, 3}), nullptr);
    EXPECT_EQ(mesh.node(5), nullptr);
    EXPECT_EQ(mesh.index_of(mesh.node(3)), 3u);
}

TEST(DrmData, CraftedTilesAreRefusedBeforeAnythingReadsThem)
{
    const written_tile good = write_drm(small_tile());
    const uint32_t g0 = good.geometry_at[0], g1 = good.geometry_at[1], n0 = good.node_at[0];
    const std::vector<std::pair<const char *, std::function<void(std::vector<char> &)>>> cases = {
        {"header cut short", [](std::vector<char> &b) { b.resize(70); }},
        {"node count beyond the bytes", [](std::vector<char> &b) { put<uint32_t>(b, 56, 1000); }},
        {"largest node count", [](std::vector<char> &b) { put<uint32_t>(b, 56, 0xFFFFFFFFu); }},
        {"geometry count beyond the bytes", [](std::vector<char> &b) { put<uint32_t>(b, 60, 3); }},
        {"node offset beyond the bytes", [](std::vector<char> &b) { put<uint32_t>(b, 64, 0x7FFFFFF0u); }},
        {"node offset inside the header", [](std::vector<char> &b) { put<uint32_t>(b, 64, 8); }},
        {"link target of node_count", [n0](std::vector<char> &b) { put<uint32_t>(b, n0 + 48, 3); }},
        {"geometry offset into a record",
         [n0, g0](std::vector<char> &b) { put<uint32_t>(b, n0 + 60, (g0 + 8) << 1); }},
        {"m of -1", [g1](std::vector<char> &b) { put<int32_t>(b, g1 + 52, -1); }},
        {"points beyond the bytes", [g1](std::vector<char> &b) { put<int32_t>(b, g1 + 52, 2); }},
        {"node A of node_count", [g0](std::vector<char> &b) { put<uint32_t>(b, g0 + 40, 3); }},
        {"node B of node_count", [g0](std::vector<char> &b) { put<uint32_t>(b, g0 + 44, 0x00FFFFFFu); }},
        {"sections overlap", [n0](std::vector<char> &b) { put<uint32_t>(b, 72, n0); }},
    };
    for (const auto &[name, mutate] : cases)
    {
        written_tile w = good;
        mutate(w.bytes);
        bool ok = true;
        const auto tile = load(w, &ok);
        EXPECT_FALSE(ok) << name;
        EXPECT_FALSE(tile->is_initialized()) << name;
        EXPECT_EQ(tile->link_data_count(), 0u) << name;
    }
    // The word at 44 keeps other bits above node B's index.
    written_tile w = good;
    put<uint32_t>(w.bytes, g0 + 44, 0x38000001u);
    bool ok = false;
    EXPECT_EQ(load(w, &ok)->link_data(0).attribute_word(), 0x38000001u);
    EXPECT_TRUE(ok);
}

TEST(DrmData, CounterpartKindIsExactlyOneOfItsBits)
{
    const std::vector<std::pair<uint32_t, ORVADRM::counterpart>> cases = {
        {0, ORVADRM::counterpart::none},
        {1u << 7, ORVADRM::counterpart::west},
        {1u << 8, ORVADRM::counterpart::south},
        {1u << 9, ORVADRM::counterpart::east},
        {1u << 10, ORVADRM::counterpart::north},
        {1u << 11, ORVADRM::counterpart::upper},
        {1u << 14, ORVADRM::counterpart::same},
        {(1u << 7) | (1u << 9), ORVADRM::counterpart::none},
        {(1u << 11) | (1u << 14), ORVADRM::counterpart::none},
        {(1u << 9) | (1u << 12) | 7, ORVADRM::counterpart::east},
    };
    for (const auto &[flags, kind] : cases)
    {
        tile_layout s;
        s.nodes.push_back({.flags = flags});
        EXPECT_EQ(load(write_drm(s))->node(0).counterpart(), kind) << flags;
    }
}

TEST(DrmData, LinkWordsAreReadAtTheirBits)
{
    tile_layout s = small_tile();
    s.nodes[0].links[0] = {.target = 1,
                           .attributes = 0x9A,
                           .length = 0x3FFFF,
                           .speed = 7,
                           .slowdown = 5,
                           .bearing = 359,
                           .reverse_closed = true,
                           .geometry = 1};
    const written_tile w = write_drm(s);
    const auto tile = load(w);
    const ORVADRM::link l = tile->node(0).link(0);
    EXPECT_EQ(l.target(), 1u);
    EXPECT_EQ(l.attributes(), 0x9Au);
    EXPECT_TRUE(l.blocked());
    EXPECT_EQ(l.length(), 0x3FFFFu);
    EXPECT_EQ(l.speed_class(), 7u);
    EXPECT_EQ(l.slowdown(), 5u);
    EXPECT_EQ(l.bearing(), 359u);
    EXPECT_TRUE(l.reverse_closed());
    EXPECT_EQ(l.geometry_offset(), w.geometry_at[1]);
    l.set_blocked(false);
    EXPECT_EQ(l.attributes(), 0x98u);
    EXPECT_EQ(l.target(), 1u);
    // The tile's bytes are its own: the buffer it was loaded from is untouched.
    EXPECT_EQ(uint8_t(w.bytes[w.node_at[0] + 51]), 0x9Au);
}

TEST(DrmData, DatasetIsTheGenericOneNamedDrm)
{
    terrain_test::memory_loader loader;
    const auto dataset = ORVA::create_drm_dataset(loader);
    EXPECT_STREQ(dataset->name(), L"drm");
    EXPECT_EQ(dataset->data_type(), 4);
    EXPECT_STREQ(dataset->category_name(0), L"default");
    EXPECT_EQ(dataset->category_count(), 1u);
}

TEST(DrmHandles, EmptyHandlesGiveZeros)
{
    const ORVA::drm_node none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.position(), latlon(0, 0));
    const ORVA::drm_node_id id = none.id();
    EXPECT_EQ(id.level + id.x + id.y + id.index, 0u);

    ORVA::drm_link_data link;
    ASSERT_TRUE(link);
    EXPECT_EQ(link.id().offset, 0u);
    EXPECT_FALSE(link.get_forward_link());

    const written_tile w = write_drm(small_tile());
    const auto tile = load(w);
    // A record without its tile keeps the position, index and direction but names no tile.
    const ORVA::drm_link_data loose(nullptr, tile->link_data(0), latlon(1, 2), 3,
                                    ORVA::drm_direction_reverse);
    const ORVA::drm_link_data_id lid = loose.id();
    EXPECT_EQ(lid.level + lid.x + lid.y + lid.offset, 0u);
    EXPECT_EQ(lid.position, latlon(1, 2));
    EXPECT_EQ(lid.index, 3);
    EXPECT_EQ(lid.direction, ORVA::drm_direction_reverse);
}

TEST(DrmHandles, LinkDataNamesItsRecordAndFindsItsLinks)
{
    tile_layout s = small_tile();
    s.geometries[1] = {.a = 1, .b = 2, .points = {{0.781, 2.36}, {0.782, 2.36}}};
    s.nodes[1].links.push_back({.target = 2, .attributes = 1, .geometry = 1});
    const written_tile w = write_drm(s);
    const auto tile = load(w);
    ORVA::drm_link_data both(tile, tile->link_data(0), latlon(0.5, 0.6), 2, ORVA::drm_direction_forward);
    const ORVA::drm_link_data_id id = both.id();
    EXPECT_EQ(id.level, 5u);
    EXPECT_EQ(id.x, 280u);
    EXPECT_EQ(id.y, 40u);
    EXPECT_EQ(id.offset, w.geometry_at[0]);
    EXPECT_EQ(both.get_forward_link().data(), tile->node(0).link(0).data());
    EXPECT_EQ(both.get_reverse_link().data(), tile->node(1).link(0).data());

    ORVA::latlon_line_t line;
    both.polyline(line);
    EXPECT_EQ(line.size(), 3u);
    EXPECT_EQ(line[2], latlon(0.781, 2.36));

    // Node 2 has no link back to node 1.
    const ORVA::drm_link_data one_way(tile, tile->link_data(1), latlon(0, 0), 1, ORVA::drm_direction_forward);
    EXPECT_EQ(one_way.get_forward_link().attributes(), 1u);
    EXPECT_FALSE(one_way.get_reverse_link());

    // A copy shares the impl; clear keeps the tile and drops the record.
    ORVA::drm_link_data copy = both;
    copy.clear();
    EXPECT_EQ(both.get(), copy.get());
    EXPECT_EQ(both.position(), latlon(0, 0));
    EXPECT_EQ(both->tile, tile);
    line.assign(1, latlon(9, 9));
    both.polyline(line);
    EXPECT_EQ(line.size(), 1u);
    EXPECT_EQ(both.id().offset, 0u);
}

// --- the open set ------------------------------------------------------------------------------

struct record_stub
{
    using mesh_type = int;
};
using test_node = ORVAASTAR::node<record_stub>;

TEST(AstarOpenSet, OrdersByCostWithEqualCostsInInsertionOrder)
{
    std::mt19937 random(7);
    std::vector<test_node> nodes(400);
    ORVAASTAR::open_set<test_node> open(1);
    // The reference: (cost, insertion serial) in a map.
    std::map<std::pair<double, int>, test_node *> expected;
    std::map<test_node *, std::pair<double, int>> where;
    int serial = 0;
    for (int round = 0; round < 20000; ++round)
    {
        test_node *n = &nodes[random() % nodes.size()];
        if (n->state(1) == ORVAASTAR::membership::open)
        {
            if (random() % 3 == 0)
            {
                open.remove(n);
                expected.erase(where[n]);
                where.erase(n);
            }
        }
        else
        {
            n->cost[1] = double(random() % 50);
            open.insert(n);
            where[n] = {n->cost[1], serial};
            expected[{n->cost[1], serial++}] = n;
        }
        if (round % 7 == 0 && !expected.empty())
        {
            ASSERT_EQ(open.front(), expected.begin()->second);
            if (random() % 2 == 0)
            {
                ASSERT_EQ(open.pop_front(), expected.begin()->second);
                where.erase(expected.begin()->second);
                expected.erase(expected.begin());
            }
        }
    }
    // Draining gives the reference order; direction 0 was never touched.
    while (!expected.empty())
    {
        ASSERT_EQ(open.pop_front(), expected.begin()->second);
        expected.erase(expected.begin());
    }
    EXPECT_TRUE(open.empty());
    for (const test_node &n : nodes)
    {
        EXPECT_EQ(n.state(1), ORVAASTAR::membership::none);
        EXPECT_EQ(n.state(0), ORVAASTAR::membership::none);
    }
}

TEST(AstarOpenSet, ClearingLeavesEveryNodeWithoutMembership)
{
    std::vector<test_node> nodes(50);
    ORVAASTAR::open_set<test_node> open(0);
    ORVAASTAR::closed_list<test_node> closed(0);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].cost[0] = double((i * 37) % 11);
        if (i % 3 == 0)
            closed.push(&nodes[i]);
        else
            open.insert(&nodes[i]);
    }
    closed.remove(&nodes[3]);
    EXPECT_EQ(nodes[3].state(0), ORVAASTAR::membership::none);
    EXPECT_EQ(closed.head(), &nodes[48]);
    open.clear();
    closed.clear();
    EXPECT_TRUE(open.empty());
    for (const test_node &n : nodes)
        EXPECT_EQ(n.state(0), ORVAASTAR::membership::none);
}
} // namespace
