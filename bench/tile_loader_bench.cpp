// Terrain tiles per second from the tile loader for a 16 x 16 block of level-8 tiles with 65 x 65
// DEM samples, elevation only: synchronous (each tile built in its call) and asynchronous
// (get_tile pumped, loads released, until every tile of the block is returned). The caches are
// emptied between iterations; the DEM tiles stay in the dataset after the first. The vector, road and land-use parts are not measured yet.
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
    terrain_test::memory_datasets *sets = new terrain_test::memory_datasets({0u, 8u});
    sets->loader.samples = 65;
    intrusive_ptr<dataset_manager_interface> manager(sets);
    detail::view_resources resources;
    tile_loader loader(&manager, resources);
    loader.set_level_count(9);
    tile_selection selection;
    selection.texture_category = -1;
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
BENCHMARK(BM_TileBlock)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
