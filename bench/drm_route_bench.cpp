// Nodes settled per second of the route search on a synthetic grid network of 2 by 2 level-5 tiles
// with 10,000 nodes each (100 by 100, roads to the four grid neighbours), the tiles joined by
// east/west and south/north counterparts along their edges: a short route inside one tile and one
// from corner to corner across the counterparts, in the distance and in the time cost mode.
#include "drm_network.h"

#include <orva/geodata/drm_pathfinder.h>

#include <benchmark/benchmark.h>

namespace
{
using namespace drm_test;
using ORVA::datum_id;

constexpr int side = 100;

struct grid_world
{
    network net;
    road_world world;
    std::vector<std::vector<int>> id; // [column][row] over the 2 x 2 tiles

    grid_world() : id(2 * side, std::vector<int>(2 * side))
    {
        for (int tx = 0; tx < 2; ++tx)
            for (int ty = 0; ty < 2; ++ty)
            {
                const datum_id tile(5, 280 + tx, 40 + ty);
                for (int i = 0; i < side; ++i)
                    for (int j = 0; j < side; ++j)
                        id[tx * side + i][ty * side + j] =
                            net.add(tile, in_tile(tile, 0.0005 + 0.999 * i / (side - 1),
                                                  0.0005 + 0.999 * j / (side - 1)));
            }
        uint32_t length = 0;
        auto road = [&](int a, int b, int bearing_ab)
        {
            net_road &r = net.road(a, b, 300 + (length++ * 7919) % 400);
            r.bearing_ab = bearing_ab;
            r.bearing_ba = (bearing_ab + 180) % 360;
            r.speed = length % 8;
            r.slowdown = length % 3;
        };
        for (int c = 0; c < 2 * side; ++c)
            for (int r = 0; r < 2 * side; ++r)
            {
                if (c + 1 < 2 * side)
                {
                    if ((c + 1) % side != 0)
                        road(id[c][r], id[c + 1][r], 90);
                    else if (r % side != 0 && r % side != side - 1)
                    {
                        net.join(id[c][r], 1u << 9, id[c + 1][r]);
                        net.join(id[c + 1][r], 1u << 7, id[c][r]);
                    }
                }
                if (r + 1 < 2 * side)
                {
                    if ((r + 1) % side != 0)
                        road(id[c][r], id[c][r + 1], 180);
                    else if (c % side != 0 && c % side != side - 1)
                    {
                        net.join(id[c][r], 1u << 8, id[c][r + 1]);
                        net.join(id[c][r + 1], 1u << 10, id[c][r]);
                    }
                }
            }
        net.publish(world);
    }
};

grid_world &grid()
{
    static grid_world g;
    return g;
}

void run(benchmark::State &state, int from, int to)
{
    grid_world &g = grid();
    ORVA::drm_pathfinder finder(g.world.manager);
    finder.find_init();
    const uint32_t mode = state.range(0) != 0 ? ORVA::drm_mode_time : 0;
    ORVA::drm_path path(finder);
    uint64_t settled = 0;
    for (auto _ : state)
    {
        if (!finder.find_path(g.net.id(from), g.net.id(to), mode, path))
            state.SkipWithError("no route");
        settled += finder->settled;
    }
    state.counters["nodes_settled"] = benchmark::Counter(double(settled), benchmark::Counter::kIsRate);
    state.counters["settled_per_search"] = double(finder->settled);
}

void BM_RouteInsideOneTile(benchmark::State &state)
{
    run(state, grid().id[10][10], grid().id[30][30]);
}
void BM_RouteCornerToCorner(benchmark::State &state)
{
    run(state, grid().id[0][0], grid().id[2 * side - 1][2 * side - 1]);
}

BENCHMARK(BM_RouteInsideOneTile)->ArgName("time_mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteCornerToCorner)->ArgName("time_mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
