// River steps over several thousand cells: each iteration advances a wet river by one step of
// the controller, the passes running over the units in parallel (or on one worker); the counters
// give river cell updates per second.
#include "SkEngine.h"

#include <platform/parallel.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

SkCtrlHandle BuildRiver(int cells)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkRiverHandle river = SkRiver_Create(ctrl);
    SkRiver_SetDtRange(river, 1.0f, 0.01f);
    for (int k = 0; k < cells; ++k)
    {
        const double s = 20.0 * k;
        const float bed = static_cast<float>(-0.0005 * s);
        const float xz[10] = {-30.0f, bed + 6.0f, -10.0f,     bed + 1.0f, 0.0f,
                              bed,    10.0f,      bed + 1.0f, 30.0f,      bed + 6.0f};
        SkRiver_AddTr(river, s, 0.03f, xz, 10, 0.01f);
    }
    SkRiver_AddLg(river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(river, 20.0 * cells, 20.0 * cells, 0.0);
    SkRiver_FinishLgTr(river);
    const float inflow[4] = {0.0f, 50.0f, 1e6f, 50.0f};
    const float lateral[4] = {0.0f, -0.5f, 1e6f, -0.5f};
    SkRiver_AddBCondInletQTs(river, 0, inflow, 2);
    SkRiver_AddBCondQaTs(river, cells / 2, lateral, 2);
    bool valid = false;
    SkRiver_AddBCondSemiperU(river, cells - 1, 0, 0.0f, &valid, nullptr);
    SkRiver_Configurate(river);
    // Fill the river before measuring, so that every cell is wet.
    SkCtrl_AdvanceTime(ctrl, 3600.0);
    return ctrl;
}

// A river cell update is one cell in one step of the river. The filled river flows steadily, so
// every controller step is one accepted river step at an unchanged step length; `dt_changes`
// counts the steps after which that length was different (a halved attempt would show there).
void BM_RiverStep(benchmark::State &state)
{
    const int cells = static_cast<int>(state.range(0));
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (state.range(1) > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(static_cast<int>(state.range(1)));
    SkCtrlHandle ctrl = BuildRiver(cells);
    const double start = SkCtrl_GetCurrentTime(ctrl);
    double changes = 0.0;
    for (auto _ : state)
    {
        const double t = SkCtrl_GetCurrentTime(ctrl);
        const double dt = SkCtrl_GetDt(ctrl);
        benchmark::DoNotOptimize(SkCtrl_AdvanceTime(ctrl, t + dt));
        changes += SkCtrl_GetDt(ctrl) != dt ? 1.0 : 0.0;
    }
    const auto steps = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * cells);
    state.counters["cell_updates"] = benchmark::Counter(steps * cells, benchmark::Counter::kIsRate);
    state.counters["sub_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["mean_dt"] = (SkCtrl_GetCurrentTime(ctrl) - start) / steps;
    state.counters["dt_changes"] = changes;
    SkCtrl_Destroy(ctrl);
}

} // namespace

// Cells, worker cap (0: all workers).
BENCHMARK(BM_RiverStep)
    ->ArgNames({"cells", "workers"})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
