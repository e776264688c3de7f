// Terrain tiles per second from the tile loader for a 16 x 16 block of level-8 tiles with 65 x 65
// DEM samples: synchronous (each tile built in its call) and asynchronous (get_tile pumped, loads
// released, until every tile of the block is returned), with the parts: elevation only, a vector
// layer (level-6 vector tiles of one line; without a layer table they build empty, so this
// measures the vector requests, cache and worker), the road network (level-4 road tiles of one
// link) or land use (level-6 tiles of 4 x 4 cells), or all three. The caches are emptied between
// iterations; the dataset tiles stay loaded after the first.
#include "memory_datasets.h"

#include <orva/scene/tile_loader.h>
#include <orva/scene/view_resources.h>

#include <benchmark/benchmark.h>

#include <limits>
#include <thread>

namespace
{
using namespace ORVA;

void BM_TileBlock(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const int64_t parts = state.range(1);
    terrain_test::memory_datasets *sets = new terrain_test::memory_datasets({0u, 8u});
    sets->loader.samples = 65;
    sets->add_roads();
    sets->roads_load = true;
    sets->add_landuse(6);
    terrain_test::memory_datasets::add_set(sets->vectors(), L"vec", data_type_vector, 0, 6);
    intrusive_ptr<dataset_manager_interface> manager(sets);
    detail::view_resources resources;
    tile_loader loader(&manager, resources);
    loader.set_level_count(9);
    tile_selection selection;
    selection.texture_category = -1;
    if (parts == 1 || parts == 4)
        selection.layer_bits = 0x0001;
    if (parts == 2 || parts == 4)
        selection.road_category = 0;
    if (parts == 3 || parts == 4)
        selection.landuse_level = 6;
    const uint32_t x0 = 1400, y0 = 400;
    for (auto _ : state)
    {
        size_t done = 0;
        std::vector<bool> have(256, false);
        while (done < 256)
        {
            for (uint32_t i = 0; i < 256; ++i)
                if (!have[i] && loader.get_tile(selection, 8, x0 + i % 16, y0 + i / 16, mode, 0))
                {
                    have[i] = true;
                    ++done;
                }
            sets->loader.release();
            if (done < 256)
                std::this_thread::yield();
        }
        state.PauseTiming();
        loader.purge(systime(std::numeric_limits<int64_t>::max()));
        state.ResumeTiming();
    }
    state.counters["tiles/s"] = benchmark::Counter(256.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// parts: 0 elevation only, 1 vector, 2 road network, 3 land use, 4 all three.
BENCHMARK(BM_TileBlock)
    ->ArgsProduct({{1, 2}, {0, 1, 2, 3, 4}})
    ->ArgNames({"mode", "parts"})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
