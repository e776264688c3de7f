// Route search: routes against a brute-force Dijkstra, turn costs, one-way and mode rules, the
// tile callback and generations, route length and time, the nearest node and link point, the
// route's drawing and geometry.
#include "drm_network.h"

#include <orva/geodata/drm_pathfinder.h>
#include <orva/geometry/ellipsoid.h>

#include <gtest/gtest.h>

#include <limits>
#include <queue>
#include <random>

namespace
{
using namespace drm_test;
using ORVA::datum_id;
using ORVA::drm_node_id;
using ORVA::drm_path;
using ORVA::drm_pathfinder;

const datum_id west_tile(5, 280, 40);
const datum_id east_tile(5, 281, 40);

double link_cost(const net_road &r, uint32_t mode)
{
    if ((mode & ORVA::drm_mode_time) != 0)
        return r.length / double(std::max(int(r.speed) + 5 - int(r.slowdown), 1));
    return r.length * 0.25;
}

bool usable(uint32_t attributes, uint32_t mode)
{
    return (attributes & ~(mode & 0xFF)) == 0;
}

// Directed arcs of the network for a mode: roads both ways as their closures allow, and
// counterpart joins at no cost.
struct arc
{
    int to;
    double cost;
};

std::vector<std::vector<arc>> arcs_of(const network &net, uint32_t mode)
{
    std::vector<std::vector<arc>> arcs(net.nodes.size());
    for (const net_road &r : net.roads)
    {
        if (usable(r.attributes | (r.closed_ab ? 4 : 0), mode))
            arcs[r.a].push_back({r.b, link_cost(r, mode)});
        if (usable(r.attributes | (r.closed_ba ? 4 : 0), mode))
            arcs[r.b].push_back({r.a, link_cost(r, mode)});
    }
    // The backward search crosses a counterpart from the node to its counterpart as well, so in
    // route direction a join runs both ways.
    for (size_t i = 0; i < net.nodes.size(); ++i)
        if (net.nodes[i].flags & 0x4F80)
            for (size_t j = 0; j < net.nodes.size(); ++j)
                if (net.key(int(j)) == net.nodes[i].neighbour || net.key(int(j)) == net.nodes[i].upper)
                {
                    arcs[i].push_back({int(j), 0.0});
                    arcs[j].push_back({int(i), 0.0});
                }
    return arcs;
}

double dijkstra(const network &net, uint32_t mode, int from, int to)
{
    const auto arcs = arcs_of(net, mode);
    std::vector<double> best(net.nodes.size(), std::numeric_limits<double>::infinity());
    using item = std::pair<double, int>;
    std::priority_queue<item, std::vector<item>, std::greater<>> queue;
    best[from] = 0;
    queue.push({0, from});
    while (!queue.empty())
    {
        const auto [d, n] = queue.top();
        queue.pop();
        if (d > best[n])
            continue;
        for (const arc &a : arcs[n])
            if (d + a.cost < best[a.to])
            {
                best[a.to] = d + a.cost;
                queue.push({best[a.to], a.to});
            }
    }
    return best[to];
}

// The cost of a found route by the network's own link costs; -1 when a step is no usable arc.
double route_cost(const network &net, const drm_path &path, uint32_t mode, int from, int to)
{
    const auto arcs = arcs_of(net, mode);
    double total = 0;
    int at = from;
    for (const ORVA::drm_route_step &step : path->steps)
    {
        const int a = net.global(ORVA::drm_node(step.from).id());
        const int b = net.global(ORVA::drm_node(step.to).id());
        if (a != at)
            return -1;
        double cost = -1;
        for (const arc &x : arcs[a])
            if (x.to == b && (cost < 0 || x.cost < cost))
                cost = x.cost;
        if (cost < 0)
            return -1;
        total += cost;
        at = b;
    }
    return at == to ? total : -1;
}

// Layers of nodes from west to east, every road one-way eastward, so that every route goes
// straight on (bearing 270 in, 90 out) and the turn term is 0; the layers of the second half lie in
// the eastern tile, joined by east/west counterparts in every row when two tiles are asked for.
network layered(std::mt19937 &random, bool two_tiles, int &first, int &last)
{
    network net;
    const int columns = 8, rows = 4;
    std::vector<std::vector<int>> id(columns, std::vector<int>(rows));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            const bool east = two_tiles && c >= columns / 2;
            const int local = east ? c - columns / 2 : c;
            const int span = two_tiles ? columns / 2 - 1 : columns - 1;
            const double fx = 0.001 + 0.998 * local / span;
            id[c][r] = net.add(east ? east_tile : west_tile, in_tile(west_tile, fx, 0.2 + 0.2 * r));
            if (east)
                net.nodes[id[c][r]].position = in_tile(east_tile, fx, 0.2 + 0.2 * r);
        }
    for (int c = 0; c + 1 < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            if (two_tiles && c == columns / 2 - 1)
            {
                net.join(id[c][r], 1u << 9, id[c + 1][r]);
                net.join(id[c + 1][r], 1u << 7, id[c][r]);
                continue;
            }
            for (int r2 = 0; r2 < rows; ++r2)
            {
                if (random() % 2 != 0)
                    continue;
                net_road &road = net.road(id[c][r], id[c + 1][r2], 200 + random() % 800);
                road.closed_ba = true;
                road.bearing_ab = 90;
                road.bearing_ba = 270;
                road.speed = random() % 8;
                road.slowdown = random() % 8; // divisors of 0 and below among them
                road.attributes = random() % 5 == 0 ? ORVADRM::attribute_restricted : 0;
            }
        }
    first = id[0][random() % rows];
    last = id[columns - 1][random() % rows];
    return net;
}

TEST(DrmPathfinder, RoutesCostWhatABruteForceSearchFinds)
{
    std::mt19937 random(11);
    int routes = 0;
    for (const bool two_tiles : {false, true})
        for (const uint32_t mode : {0u, 1u, ORVA::drm_mode_time, ORVA::drm_mode_time | 1u})
            for (int trial = 0; trial < 12; ++trial)
            {
                int first, last;
                const network net = layered(random, two_tiles, first, last);
                road_world world;
                net.publish(world);
                drm_pathfinder finder(world.manager);
                ASSERT_TRUE(finder.find_init());
                drm_path path(finder);
                const double expected = dijkstra(net, mode, first, last);
                const bool found = finder.find_path(net.id(first), net.id(last), mode, path);
                ASSERT_EQ(found, std::isfinite(expected)) << two_tiles << mode << trial;
                if (!found)
                    continue;
                ++routes;
                EXPECT_NEAR(route_cost(net, path, mode, first, last), expected, 1e-9 * expected)
                    << two_tiles << mode << trial;
                // Backward along the one-way roads there is no route.
                drm_path back(finder);
                EXPECT_FALSE(finder.find_path(net.id(last), net.id(first), mode, back));
                // Every node is left outside the open sets and closed lists.
                for (const datum_id &k : {west_tile, east_tile})
                {
                    const auto tile = world.manager->drm_dataset()->cached_datum(0, k);
                    for (uint32_t i = 0; tile && i < tile->mesh().node_count(); ++i)
                        for (int d = 0; d < 2; ++d)
                            ASSERT_EQ(tile->mesh().node(i)->state(d), ORVAASTAR::membership::none);
                }
            }
    EXPECT_GT(routes, 40);
}

// Two ways from S to G, through A (the case's bearings at A) or through B (straight north), each
// of 800 m in eight links, so that the turn at A lies inside one search's part or at their
// meeting. B's way is longer by extra metres.
bool goes_through_a(int bearing_to_s, int bearing_to_g, double extra_m, bool east_west_b = false)
{
    network net;
    auto at = [&](double fx, double fy) { return net.add(west_tile, in_tile(west_tile, fx, fy)); };
    const int s = at(0.5, 0.9), g = at(0.5, 0.1);
    const int a = at(0.3, 0.5), b = at(0.7, 0.5);
    auto chain = [&](int from, int to, uint32_t length_each, int bearing_from, int bearing_to)
    {
        int prev = from;
        for (int i = 0; i < 3; ++i)
        {
            const int n = at(0.1 + 0.01 * i, 0.1);
            net_road &r = net.road(prev, n, length_each);
            r.bearing_ab = prev == from ? bearing_from : 0;
            r.bearing_ba = 180;
            prev = n;
        }
        net_road &r = net.road(prev, to, length_each);
        r.bearing_ab = 0;
        r.bearing_ba = bearing_to;
    };
    // S to A, then A to G: four links of 100 m each side.
    chain(s, a, 400, 0, bearing_to_s);
    chain(a, g, 400, bearing_to_g, 180);
    const uint32_t b_length = uint32_t(std::lround(800 + extra_m));
    const int b_in = east_west_b ? 270 : 180, b_out = east_west_b ? 90 : 0;
    chain(s, b, b_length / 2, 0, b_in);
    chain(b, g, b_length - b_length / 2, b_out, 180);
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_path path(finder);
    EXPECT_TRUE(finder.find_path(net.id(s), net.id(g), 0, path));
    for (const ORVA::drm_route_step &step : path->steps)
        if (net.global(ORVA::drm_node(step.to).id()) == a)
            return true;
    return false;
}

TEST(DrmPathfinder, TurnsCostByTheirAngleWhicheverWayTheRoadRuns)
{
    struct turn_case
    {
        const char *name;
        int to_s, to_g;
        double penalty;
    };
    const std::vector<turn_case> cases = {
        {"straight north", 180, 0, 0},   {"straight south", 0, 180, 0}, {"straight east", 270, 90, 0},
        {"straight west", 90, 270, 0},   {"30 degrees", 180, 30, 0},    {"90 degrees", 180, 90, 15},
        {"90 the other way", 90, 0, 15}, {"U-turn", 180, 180, 20},      {"U-turn east", 90, 90, 20},
    };
    // B's way is 1 m longer or shorter than A's way with its turn cost.
    for (const turn_case &c : cases)
    {
        EXPECT_TRUE(goes_through_a(c.to_s, c.to_g, c.penalty + 1)) << c.name;
        EXPECT_FALSE(goes_through_a(c.to_s, c.to_g, c.penalty - 1)) << c.name;
    }
    // B straight east-west costs no more than straight north.
    EXPECT_FALSE(goes_through_a(180, 0, -1, true));
}

// S - X - G short, S - D - G long; the road of the case between X and G.
struct detour
{
    network net;
    int s, x, g, d;
    road_world world;
    drm_pathfinder finder;

    explicit detour(const std::function<void(net_road &)> &xg)
    {
        s = net.add(west_tile, in_tile(west_tile, 0.1, 0.5));
        x = net.add(west_tile, in_tile(west_tile, 0.5, 0.5));
        g = net.add(west_tile, in_tile(west_tile, 0.9, 0.5));
        d = net.add(west_tile, in_tile(west_tile, 0.5, 0.9));
        net.road(s, x, 400);
        xg(net.road(x, g, 400));
        net.road(s, d, 2000);
        net.road(d, g, 2000);
        // Straight on through X; D's way has a U-turn cost of 20 besides its length.
        for (net_road &r : net.roads)
            r.bearing_ab = r.bearing_ba = 0;
        net.roads[0].bearing_ba = 180;
        net.roads[1].bearing_ab = 0;
        net.publish(world);
        finder = drm_pathfinder(world.manager);
        finder.find_init();
    }
    // Whether the route from a to b passes X; -1 without a route.
    int via_x(int a, int b, uint32_t mode)
    {
        drm_path path(finder);
        if (!finder.find_path(net.id(a), net.id(b), mode, path))
            return -1;
        for (const ORVA::drm_route_step &step : path->steps)
            if (net.global(ORVA::drm_node(step.to).id()) == x)
                return 1;
        return 0;
    }
};

TEST(DrmPathfinder, OneWayRoadsAndModesDecideWhichLinksAreUsed)
{
    // One-way from X to G: the forward search sees bit 2 of G's link, the backward search bit 0 of
    // word 3 of X's link.
    {
        detour t([](net_road &r) { r.closed_ba = true; });
        EXPECT_EQ(t.via_x(t.s, t.g, 0), 1);
        EXPECT_EQ(t.via_x(t.g, t.s, 0), 0);
        EXPECT_EQ(t.via_x(t.g, t.s, ORVADRM::attribute_closed), 1);
    }
    // One-way from G to X.
    {
        detour t([](net_road &r) { r.closed_ab = true; });
        EXPECT_EQ(t.via_x(t.s, t.g, 0), 0);
        EXPECT_EQ(t.via_x(t.g, t.s, 0), 1);
    }
    // Mode 0 takes only links whose attribute byte is 0; other bits must be in the mode.
    {
        detour t([](net_road &r) { r.attributes = ORVADRM::attribute_restricted; });
        EXPECT_EQ(t.via_x(t.s, t.g, 0), 0);
        EXPECT_EQ(t.via_x(t.s, t.g, 1), 1);
    }
    {
        detour t([](net_road &r) { r.attributes = 0x20; });
        EXPECT_EQ(t.via_x(t.s, t.g, 0xDF), 0);
        EXPECT_EQ(t.via_x(t.s, t.g, 0x20), 1);
    }
    // A time-cost divisor of 0 or below counts as 1. X's way costs 400 / 5 + 400 against D's
    // 2 * 2000 / 5 + 20: not infinite.
    {
        detour t([](net_road &r) { r.slowdown = 5; });
        EXPECT_EQ(t.via_x(t.s, t.g, ORVA::drm_mode_time), 1);
    }
    // And 80 + 4000 with a divisor of -2: not negative.
    {
        detour t(
            [](net_road &r)
            {
                r.slowdown = 7;
                r.length = 4000;
            });
        EXPECT_EQ(t.via_x(t.s, t.g, ORVA::drm_mode_time), 0);
    }
}

TEST(DrmPathfinder, StartEqualToGoalAndMissingTiles)
{
    detour t([](net_road &) {});
    drm_path path(t.finder);
    t.finder.points()->push_back(latlon(1, 1));
    ASSERT_TRUE(t.finder.find_path(t.net.id(t.s), t.net.id(t.g), 0, path));
    EXPECT_TRUE(t.finder.points()->empty());
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(t.finder.find_path(t.net.id(t.x), t.net.id(t.x), 0, path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(path.distance(), 0.0);

    // A start in a missing tile fails before the search, and the path stays as it was.
    ASSERT_TRUE(t.finder.find_path(t.net.id(t.s), t.net.id(t.g), 0, path));
    drm_node_id missing = t.net.id(t.s);
    missing.x += 5;
    EXPECT_FALSE(t.finder.find_path(missing, t.net.id(t.g), 0, path));
    EXPECT_FALSE(path.empty());
    drm_node_id beyond = t.net.id(t.s);
    beyond.index = 4;
    EXPECT_EQ(t.finder.get_node(beyond), nullptr);
    EXPECT_FALSE(t.finder.find_path(t.net.id(t.s), beyond, 0, path));

    // An empty handle answers false to everything.
    drm_pathfinder none;
    EXPECT_FALSE(none.find_init());
    EXPECT_FALSE(none.find_path(t.net.id(t.s), t.net.id(t.g), 0, path));
    EXPECT_EQ(none.points(), nullptr);
    const drm_path unbound;
    EXPECT_TRUE(unbound.empty());
    EXPECT_EQ(unbound.time(), 0.0);
}

struct callback_log
{
    int calls = 0;
    bool block_x = false;
    uint32_t x = 0;
};

// Blocks every link from or to X.
void on_tile(ORVADRM::mesh *mesh, uint64_t user)
{
    callback_log &log = *reinterpret_cast<callback_log *>(user);
    ++log.calls;
    if (!log.block_x)
        return;
    for (uint32_t i = 0; i < mesh->node_count(); ++i)
    {
        const ORVADRM::node record = mesh->node(i)->record;
        for (uint32_t k = 0; k < record.link_count(); ++k)
            if (i == log.x || record.link(k).target() == log.x)
                record.link(k).set_blocked(true);
    }
}

TEST(DrmPathfinder, TheCallbackPreparesEveryTileOncePerGeneration)
{
    detour t([](net_road &) {});
    callback_log log;
    log.x = t.net.nodes[t.x].local;
    ASSERT_TRUE(t.finder.set_callback_func(on_tile, reinterpret_cast<uint64_t>(&log)));
    log.block_x = true;
    ASSERT_TRUE(t.finder.find_init());
    // X's links are blocked for this generation; mode bit 1 lets blocked links through.
    EXPECT_EQ(t.via_x(t.s, t.g, 0), 0);
    EXPECT_EQ(t.via_x(t.s, t.g, ORVADRM::attribute_blocked), 1);
    EXPECT_EQ(log.calls, 1);

    // Two generations in a row, each prepares the tile again; without blocking, the bits are cleared.
    log.block_x = false;
    ASSERT_TRUE(t.finder.find_init());
    ASSERT_TRUE(t.finder.find_init());
    EXPECT_EQ(t.via_x(t.s, t.g, 0), 1);
    EXPECT_EQ(log.calls, 2);
    ASSERT_TRUE(t.finder.find_init());
    EXPECT_EQ(t.via_x(t.s, t.g, 0), 1);
    EXPECT_EQ(log.calls, 3);
}

TEST(DrmPathfinder, LengthIsGeodesicAndTimeFollowsTheSpeedClass)
{
    network net;
    const int a = net.add(west_tile, latlon(0.7752, 2.3600));
    const int b = net.add(west_tile, latlon(0.7762, 2.3600)); // 0.001 rad north
    const int c = net.add(west_tile, latlon(0.7762, 2.3620));
    const int d = net.add(east_tile, in_tile(east_tile, 0.001, 0.5));
    const int e = net.add(east_tile, in_tile(east_tile, 0.3, 0.5));
    net.road(a, b).speed = 0;
    net.road(b, c).speed = 7;
    const std::vector<latlon> bend = {latlon(0.7770, 2.3605), latlon(0.7765, 2.3615)};
    net.roads.back().middle = bend;
    net.road(c, a, 80000);
    net.road(d, e).speed = 3;
    net.join(c, 1u << 9, d);
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_path path(finder);
    ASSERT_TRUE(finder.find_path(net.id(a), net.id(e), 0, path));
    ASSERT_EQ(path->steps.size(), 4u);

    const ORVA::CSpheroid &grs80 = ORVA::CSpheroid::GRS80();
    ORVA::latlon_line_t ab, bcl, del;
    ab = {net.nodes[a].position, net.nodes[b].position};
    bcl = {net.nodes[b].position, bend[0], bend[1], net.nodes[c].position};
    del = {net.nodes[d].position, net.nodes[e].position};
    const double lab = grs80.GeodeticDistance(ab), lbc = grs80.GeodeticDistance(bcl),
                 lde = grs80.GeodeticDistance(del);
    // 0.001 rad of meridian at 44.4 degrees north: the meridian radius there is 6,366.7 km.
    EXPECT_NEAR(lab, 6366.7, 1.0);
    // The crossing from C to D adds nothing.
    EXPECT_NEAR(path.distance(), lab + lbc + lde, 1e-6);
    EXPECT_NEAR(path.time(), lab / (30 / 3.6) + lbc / (90 / 3.6) + lde / (50 / 3.6), 1e-6);

    // The route's points: each step's, the shared points repeated; the crossing has none.
    ORVA::latlon_line_t line;
    path.polyline(line);
    EXPECT_EQ(line.size(), 2u + 4u + 2u);
    EXPECT_EQ(line[1], line[2]);
    EXPECT_EQ(line.back(), net.nodes[e].position);
}

TEST(DrmPathfinder, StepGeometryAndColouredSegments)
{
    network net;
    const int a = net.add(west_tile, in_tile(west_tile, 0.2, 0.5));
    const int b = net.add(west_tile, in_tile(west_tile, 0.4, 0.5));
    const int c = net.add(west_tile, in_tile(west_tile, 0.6, 0.5));
    const int d = net.add(west_tile, in_tile(west_tile, 0.8, 0.5));
    // The middle road is stored from C to B, so the route runs against its points.
    net.road(a, b).attributes = ORVADRM::attribute_colour_1 | ORVADRM::attribute_colour_2;
    net_road &cb = net.road(c, b);
    cb.attributes = ORVADRM::attribute_colour_2;
    cb.middle = {in_tile(west_tile, 0.5, 0.45)};
    net.road(c, d);
    for (net_road &r : net.roads)
        r.bearing_ab = r.bearing_ba = 0;
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_path path(finder);
    ASSERT_TRUE(finder.find_path(net.id(a), net.id(d), 0x18, path));
    ASSERT_EQ(path->steps.size(), 3u);

    ORVA::latlon_line_t line;
    path.polyline(path->steps[1].from, path->steps[1].to, line);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line.front(), net.nodes[b].position);
    EXPECT_EQ(line.back(), net.nodes[c].position);

    struct recorder : ORVA::drm_path_shape_helper
    {
        std::vector<uint32_t> colours;
        std::string calls;
        void begin_shape() override { calls += "("; }
        void end_shape() override { calls += ")"; }
        void add_segment(const latlon &, uint32_t c1, const latlon &, uint32_t c2) override
        {
            calls += "s";
            colours.push_back(c1);
            EXPECT_EQ(c1, c2);
        }
    } shape;
    ASSERT_TRUE(path.create_colored_linesegs(shape));
    EXPECT_EQ(shape.calls, "(ssss)");
    EXPECT_EQ(shape.colours, (std::vector<uint32_t>{0xFFFF80FF, 0xFFFF40FF, 0xFFFF40FF, 0xFFFF00FF}));
    struct null_shape : ORVA::drm_path_shape_helper
    {
        void begin_shape() override { ADD_FAILURE(); }
        void end_shape() override {}
        void add_segment(const latlon &, uint32_t, const latlon &, uint32_t) override {}
    } none;
    EXPECT_FALSE(drm_path().create_colored_linesegs(none));

    // The record of the link between two ids of one tile.
    EXPECT_EQ(finder.get_link_data(net.id(b), net.id(c)).node_a(), net.nodes[c].local);
    EXPECT_FALSE(finder.get_link_data(net.id(a), net.id(c)));
}

TEST(DrmPathfinder, SegmentsMeetRectangles)
{
    using P = ORVA::point_2<double>;
    struct seg_case
    {
        const char *name;
        P p, q;
        bool meets;
    };
    const std::vector<seg_case> cases = {
        {"both ends inside", {1, 1}, {2, 2}, true},
        {"one end on the border", {0, 0}, {-5, -5}, true},
        {"wholly left of x0", {-2, -1}, {-1, 5}, false},
        {"wholly above y1", {1, 4}, {2, 6}, false},
        {"crossing x = x0 inside", {-1, 1}, {4, 2}, true},
        {"crossing x = x1 inside", {4, 1}, {2, 5}, true},
        {"crossing x = x1 beside", {4, 5}, {2.5, 3.5}, false},
        {"crossing both sides", {-1, 1.5}, {4, 1.5}, true},
        {"crossing y = y0 only", {1, -1}, {1.5, 4}, true},
        {"passing the corner", {-1, 2.5}, {1, 4.5}, false},
        {"beside x = x0, in through y = y1", {-1, 3.6}, {4, 1.6}, true},
    };
    for (const seg_case &c : cases)
        EXPECT_EQ(drm_pathfinder::intersects(0, 0, 3, 3, c.p, c.q), c.meets) << c.name;
}

TEST(DrmPathfinder, NearestNodeLooksAcrossTheWesternEdge)
{
    network net;
    const int across = net.add(west_tile, in_tile(west_tile, 0.999, 0.5));
    const int far = net.add(east_tile, in_tile(east_tile, 0.3, 0.5));
    const int restricted = net.add(east_tile, in_tile(east_tile, 0.002, 0.5));
    const int other = net.add(east_tile, in_tile(east_tile, 0.5, 0.5));
    net.road(restricted, other).attributes = ORVADRM::attribute_restricted;
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_node_id found;
    const latlon p = in_tile(east_tile, 0.001, 0.5);
    ASSERT_TRUE(finder.find_nearest_node(p, 0, found));
    EXPECT_EQ(net.global(found), across);
    ASSERT_TRUE(finder.find_nearest_node(p, 1, found));
    EXPECT_EQ(net.global(found), restricted);
    ORVA::drm_node node;
    ASSERT_TRUE(finder.find_nearest_node(in_tile(east_tile, 0.35, 0.5), 0, node));
    EXPECT_EQ(net.global(node.id()), far);
    EXPECT_EQ(node.position(), net.nodes[far].position);
    EXPECT_FALSE(finder.find_nearest_node(latlon(std::nan(""), 2.4), 0, found));
    EXPECT_FALSE(finder.find_nearest_node(latlon(0.78, std::numeric_limits<double>::infinity()), 0, found));
}

TEST(DrmPathfinder, NearestNodeTiesGoToTheLastExamined)
{
    network net;
    // Offsets of 2^-10 from a dyadic position, so both squared distances are exact and equal.
    const latlon p(0.78125, 2.359375);
    net.add(west_tile, latlon(p.latitude + 0.0009765625, p.longitude));
    const int second = net.add(west_tile, latlon(p.latitude - 0.0009765625, p.longitude));
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_node_id found;
    ASSERT_TRUE(finder.find_nearest_node(p, 0, found));
    EXPECT_EQ(net.global(found), second);
}

TEST(DrmPathfinder, NearestLinkPointIsTheFootOrTheNearerEnd)
{
    network net;
    const latlon a_pos = in_tile(west_tile, 0.4, 0.5), b_pos = in_tile(west_tile, 0.6, 0.5);
    const double span = b_pos.longitude - a_pos.longitude;
    const int a = net.add(west_tile, a_pos), b = net.add(west_tile, b_pos);
    net.road(a, b).middle = {latlon(a_pos.latitude, a_pos.longitude + span / 4)};
    // A restricted road nearer to the test positions, skipped in mode 0.
    const int c = net.add(west_tile, latlon(a_pos.latitude - 0.0005, a_pos.longitude));
    const int d = net.add(west_tile, latlon(b_pos.latitude - 0.0005, b_pos.longitude));
    net.road(c, d).attributes = ORVADRM::attribute_restricted;
    road_world world;
    net.publish(world);
    drm_pathfinder finder(world.manager);

    // Beside the first and the second segment: the foot of the perpendicular.
    for (const auto &[along, segment] : {std::pair{0.125, 1}, std::pair{0.75, 2}})
    {
        const latlon beside(a_pos.latitude - 0.001, a_pos.longitude + along * span);
        ORVA::drm_link_data link;
        ASSERT_TRUE(finder.find_nearest_link_data(beside, 0, 0.0, link));
        EXPECT_NEAR(link.position().latitude, a_pos.latitude, 1e-15);
        EXPECT_NEAR(link.position().longitude, beside.longitude, 1e-15);
        EXPECT_EQ(link.index(), segment);
        EXPECT_EQ(link.get_forward_link().target(), net.nodes[b].local);
        // With mode bit 0 the restricted road is nearer.
        ASSERT_TRUE(finder.find_nearest_link_data(beside, 1, 0.0, link));
        EXPECT_NEAR(link.position().latitude, a_pos.latitude - 0.0005, 1e-12);
        // The id form and back.
        const ORVA::drm_link_data again(finder, link.id());
        EXPECT_EQ(again->record.data(), link->record.data());
        EXPECT_EQ(again.position(), link.position());
    }
    // Past the western end: that end point.
    const latlon west(a_pos.latitude - 0.0001, a_pos.longitude - 0.003);
    ORVA::drm_link_data_id id;
    ASSERT_TRUE(finder.find_nearest_link_data(west, 0, 0.0, id));
    EXPECT_EQ(id.position, a_pos);
    EXPECT_EQ(id.index, 1);
    const auto tile = world.manager->drm_dataset()->cached_datum(0, west_tile);
    EXPECT_EQ(id.offset, tile->link_data(0).data() - tile->mesh().start());
    EXPECT_FALSE(finder.find_nearest_link_data(latlon(std::nan(""), 0), 0, 0.0, id));
}

TEST(DrmPathfinder, CounterpartsClimbToCoarserLevelsWithinTheCorridor)
{
    // Start and goal on level 6, far apart, joined only through level 5.
    const datum_id s6(6, 560, 80), g6(6, 566, 80);
    const datum_id s5(5, 280, 40), g5(5, 283, 40);
    network net;
    const int s = net.add(s6, in_tile(s6, 0.5, 0.5));
    const int su = net.add(s6, in_tile(s6, 0.9, 0.5));
    const int a5 = net.add(s5, in_tile(s5, 0.9, 0.25));
    const int b5 = net.add(g5, in_tile(g5, 0.1, 0.25));
    const int g = net.add(g6, in_tile(g6, 0.5, 0.5));
    const int gu = net.add(g6, in_tile(g6, 0.1, 0.5));
    for (const auto &[x, y] : {std::pair{s, su}, std::pair{gu, g}})
    {
        net_road &r = net.road(x, y);
        r.bearing_ab = 90;
        r.bearing_ba = 270;
    }
    net.join(su, 1u << 11, a5);
    net.join(gu, 1u << 11, b5);
    const datum_id e6(6, 567, 80);
    const int ge = net.add(g6, in_tile(g6, 0.999, 0.8));
    const int beyond = net.add(e6, in_tile(e6, 0.001, 0.8));
    net.join(ge, 1u << 9, beyond);
    // Level 5 between them: a5 in tile 280 east to 281, 282 and 283.
    int prev = a5;
    uint32_t x = 280;
    for (const uint32_t next : {281u, 282u, 283u})
    {
        const datum_id here(5, x, 40), there(5, next, 40);
        const int out = net.add(here, in_tile(here, 0.999, 0.25));
        const int in = next == 283 ? b5 : net.add(there, in_tile(there, 0.001, 0.25));
        net_road &r = net.road(prev, out);
        r.bearing_ab = 90;
        r.bearing_ba = 270;
        net.join(out, 1u << 9, in);
        net.join(in, 1u << 7, out);
        prev = in;
        x = next;
    }
    road_world world({5, 6});
    net.publish(world);
    drm_pathfinder finder(world.manager);
    drm_path path(finder);
    ASSERT_TRUE(finder.find_path(net.id(s), net.id(g), 0, path));
    EXPECT_EQ(net.global(ORVA::drm_node(path->steps.front().from).id()), s);
    EXPECT_EQ(net.global(ORVA::drm_node(path->steps.back().to).id()), g);
    EXPECT_NEAR(route_cost(net, path, 0, s, g), dijkstra(net, 0, s, g), 1e-9);

    // su's coarser counterpart on level 5 lies within the box of the start's and goal's tiles; the
    // eastern counterpart of ge on level 6 only within one tile of the direction's end position.
    ORVADRM::search_node *node = finder.get_node(net.id(su));
    const latlon start = net.nodes[s].position, goal = net.nodes[g].position;
    EXPECT_EQ(finder.get_ref_node(node, &goal), finder.get_node(net.id(a5)));
    EXPECT_EQ(finder.get_ref_node(node, nullptr), finder.get_node(net.id(a5)));
    ORVADRM::search_node *east_end = finder.get_node(net.id(ge));
    EXPECT_EQ(finder.get_ref_node(east_end, &start), nullptr);
    EXPECT_EQ(finder.get_ref_node(east_end, &goal), finder.get_node(net.id(beyond)));
    EXPECT_EQ(finder.get_ref_node(finder.get_node(net.id(s)), &start), nullptr); // no counterpart
}
} // namespace
