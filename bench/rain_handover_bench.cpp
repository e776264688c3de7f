// The rain hand-over of a changing rain on a million plane cells (1020 by 1020 cells of 5 m, 34
// by 34 blocks, every cell valid): a new rate for every cell, handed cell by cell through the
// flat interface (SkPlane_SetPrecip) and as rows of cells through the engine's internal path
// (SkPlaneInternal_SetPrecipRuns), with one rate for all and with a rate a cell. Counter: cells
// handed over per second.
#include <SkEngine.h>
#include <SkEngineInternal.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kCells = 1020;

bool FillGround(void *, double, double, SkPlaneGroundDataTable *t)
{
    for (int k = 0; k < 1024; ++k)
    {
        t->glev[k] = 1.0f;
        t->manningN[k] = 0.05f;
    }
    std::memset(t->validS, 1, 1024);
    return true;
}

// A plane whose blocks exist and hold rain storage, as after the first hand-over of a run.
struct RainPlane
{
    RainPlane()
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, 5.0, 5.0);
        SkPlane_SetCallbackGetGroundData(plane, FillGround);
        SkPlane_Configurate(plane);
        SkPlane_EnablePrecip(plane, 1);
        for (int j = 0; j < kCells; ++j)
            runs.push_back({0, j, kCells});
        SkPlaneInternal_SetPrecipRuns(plane, runs.data(), int32_t(runs.size()), nullptr, 1.0f);
    }
    ~RainPlane() { SkCtrl_Destroy(ctrl); }
    RainPlane(const RainPlane &) = delete;
    RainPlane &operator=(const RainPlane &) = delete;

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
    std::vector<SkPlaneCellRun> runs;
};

void BM_RainCellByCell(benchmark::State &state)
{
    RainPlane p;
    float rate = 1.0f;
    for (auto _ : state)
    {
        rate += 0.25f;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                SkPlane_SetPrecip(p.plane, i, j, rate);
    }
    state.counters["cells"] =
        benchmark::Counter(double(state.iterations()) * kCells * kCells, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RainCellByCell)->Unit(benchmark::kMillisecond);

void BM_RainInRows(benchmark::State &state)
{
    RainPlane p;
    const bool each = state.range(0) != 0;
    std::vector<float> rates(std::size_t(kCells) * kCells, 1.0f);
    float rate = 1.0f;
    for (auto _ : state)
    {
        rate += 0.25f;
        if (each)
            rates[0] = rate;
        SkPlaneInternal_SetPrecipRuns(p.plane, p.runs.data(), int32_t(p.runs.size()),
                                      each ? rates.data() : nullptr, rate);
    }
    state.counters["cells"] =
        benchmark::Counter(double(state.iterations()) * kCells * kCells, benchmark::Counter::kIsRate);
}
// 0: one rate for every cell; 1: a rate a cell.
BENCHMARK(BM_RainInRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
