// The plane's block bookkeeping: creating blocks through the ground-data callback, a cell edit's
// lookup, a rain hand-over of every cell, and one masked output pass over every block.
#include "SkEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

bool FillGround(void *, double x0, double y0, SkPlaneGroundDataTable *t)
{
    for (int k = 0; k < 1024; ++k)
    {
        t->glev[k] = static_cast<float>(x0 * 0.001 + y0 * 0.002) + 0.001f * static_cast<float>(k);
        t->manningN[k] = 0.035f;
        t->validS[k] = 1;
        t->buildingRatio[k] = (k % 9 == 0) ? 0.3f : 0.0f;
        t->gammaX[k] = 0.8f;
        t->gammaY[k] = 0.9f;
    }
    return true;
}

// A plane of side x side blocks, one ground level per block.
SkPlaneHandle MakePlane(SkCtrlHandle ctrl, int side)
{
    SkPlaneHandle plane = SkPlane_Create(ctrl);
    SkPlane_SetDxy(plane, 5.0, 5.0);
    SkPlane_SetEnableIndependentGammaXY(plane, 1);
    SkPlane_SetCallbackGetGroundData(plane, FillGround);
    for (int bj = 0; bj < side; ++bj)
        for (int bi = 0; bi < side; ++bi)
            SkPlane_SetGroundLevel(plane, bi * 30 + 3, bj * 30 + 3, 1.0f);
    return plane;
}

void BM_PlaneCreateBlocks(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        SkCtrlHandle ctrl = SkCtrl_Create();
        benchmark::DoNotOptimize(MakePlane(ctrl, side));
        SkCtrl_Destroy(ctrl);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PlaneCreateBlocks)->Arg(4)->Arg(16);

void BM_PlaneCellEditLookup(benchmark::State &state)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = MakePlane(ctrl, 16);
    std::uint32_t seed = 1;
    for (auto _ : state)
    {
        seed = seed * 1664525u + 1013904223u;
        const auto i = static_cast<int32_t>(seed % 480u);
        const auto j = static_cast<int32_t>((seed >> 12) % 480u);
        SkPlane_AddQaVar(plane, i, j, 1e-6f);
    }
    SkCtrl_Destroy(ctrl);
}
BENCHMARK(BM_PlaneCellEditLookup);

void BM_PlaneMaskedOutputPass(benchmark::State &state)
{
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = MakePlane(ctrl, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
        {
            benchmark::DoNotOptimize(SkPlane_GetDep(plane));
            benchmark::DoNotOptimize(SkPlane_GetU(plane));
            benchmark::DoNotOptimize(SkPlane_GetV(plane));
        }
    }
    state.SetItemsProcessed(state.iterations() * SkPlane_GetUnitNum(plane));
    SkCtrl_Destroy(ctrl);
}
BENCHMARK(BM_PlaneMaskedOutputPass)->Arg(16);

// What a program pays to hand a changing rain rate to every cell of a rain area, row after row,
// as it does on each step of a rising or falling hyetograph: the time is per cell.
void BM_PlaneRainHandOver(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    SkCtrlHandle ctrl = SkCtrl_Create();
    SkPlaneHandle plane = MakePlane(ctrl, side);
    SkPlane_EnablePrecip(plane, 1);
    float rate = 1.0f;
    for (auto _ : state)
    {
        rate += 0.25f;
        for (int j = 0; j < side * 30; ++j)
            for (int i = 0; i < side * 30; ++i)
                SkPlane_SetPrecip(plane, i, j, rate);
    }
    state.SetItemsProcessed(state.iterations() * side * side * 900);
    SkCtrl_Destroy(ctrl);
}
BENCHMARK(BM_PlaneRainHandOver)->Arg(4);

} // namespace
