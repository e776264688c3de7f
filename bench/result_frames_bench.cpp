// Frames per second through CPvxSimulation::WriteResults with 1000 wet plane units, each written
// as a 15,316-byte block record; counted as units per second. The log set is made anew after
// about 64 MiB, so the files stay small.
#include "bench_log_set.h"

#include <pvx/simulation.h>

#include <benchmark/benchmark.h>


namespace
{
constexpr int kUnitsX = 40;
constexpr int kUnitsY = 25;
constexpr size_t kFramesPerSet = (size_t{64} << 20) / (size_t(kUnitsX * kUnitsY) * 15316);

void BM_WriteResults(benchmark::State &state)
{
    bench::bench_log_set set(kFramesPerSet);
    if (!set.ok())
    {
        state.SkipWithError("no scratch folder");
        return;
    }

    CPvxCalcSettings settings;
    CPvxSimulation context(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, &set.writer, nullptr);
    // Flat ground of 10 m under every unit.
    const int32_t first[2] = {0, 0};
    const int32_t end[2] = {30 * kUnitsY, 30 * kUnitsX};
    CPvxFloatGridPtr ground(new CPvxFloatGrid(first, end, 50, 50, 0));
    ground->Values().Resize(end[0], end[1], 10000);
    context.planeLayers[pvx_layer::terrain].push_back(ground);
    if (!context.CreateEngine())
    {
        state.SkipWithError("no engine");
        return;
    }
    for (int by = 0; by < kUnitsY; ++by)
        for (int bx = 0; bx < kUnitsX; ++bx)
            SkPlane_SetDepth(context.plane, 30 * bx + 15, 30 * by + 15, 0.5f);
    SkCtrl_AdvanceTime(context.ctrl, 1.0);
    if (context.riverBlocks.UpdateBlocks(context.plane) != kUnitsX * kUnitsY)
    {
        state.SkipWithError("not every unit is wet");
        return;
    }

    int64_t time = 0;
    for (auto _ : state)
    {
        if (!set.next_record(state))
        {
            state.SkipWithError("create failed");
            break;
        }
        time += 60000;
        if (!context.WriteResults(time, 0))
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kUnitsX * kUnitsY);
}
BENCHMARK(BM_WriteResults)->Unit(benchmark::kMillisecond);
} // namespace
