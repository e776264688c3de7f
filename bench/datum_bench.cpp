// Tokyo-datum to JGD2000 conversions per second inside a synthetic correction grid (written and
// loaded first), and by the three-parameter shift alone.
#include "grid_fixture.h"

#include <orva/datum/tky_jgd.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kCalls = 1000000;

// A million positions spread over the synthetic grid's cells, away from its one missing node.
const std::vector<ORVA::latlon> &positions()
{
    static const std::vector<ORVA::latlon> p = [] {
        std::vector<ORVA::latlon> v;
        v.reserve(kCalls);
        for (int i = 0; i < kCalls; ++i)
            v.push_back(datum_test::grid_position(4282 + (i % 997) / 997.0 * 2.9, 3190 + (i % 1009) * 0.9));
        return v;
    }();
    return p;
}

bool load_grid()
{
    static const bool loaded = [] {
        static datum_test::scratch folder;
        const std::filesystem::path file = folder.write("grid.bin", datum_test::standard_grid().bytes());
        return ORVA::detail::load_datum_grid(ORVA::pathname(file.wstring().c_str()));
    }();
    return loaded;
}

void run(benchmark::State &state, bool shift_only)
{
    if (!load_grid())
    {
        state.SkipWithError("the synthetic grid was refused");
        return;
    }
    const std::vector<ORVA::latlon> &p = positions();
    for (auto _ : state)
    {
        for (const ORVA::latlon &tky : p)
        {
            ORVA::latlon jgd;
            ORVA::tky2jgd(tky, jgd, shift_only);
            benchmark::DoNotOptimize(jgd);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_TkyToJgdGrid(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(BM_TkyToJgdGrid)->Unit(benchmark::kMillisecond);

void BM_TkyToJgdShift(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(BM_TkyToJgdShift)->Unit(benchmark::kMillisecond);
} // namespace
