// One block through each plane kernel, in every lane width the processor runs: the step's hot
// loop. The block is wet with moving water so that every face is computed.
#include "plane/plane_flow_kernels.h"
#include "plane/plane_kernel_table.h"
#include "plane/plane_unit.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using PlaneTwo::CPlaneTwoSimUnit;
using PlaneTwo::PlaneKernel;

struct UnitFree
{
    void operator()(CPlaneTwoSimUnit *u) const { CPlaneTwoSimUnit::Free(u); }
};

std::unique_ptr<CPlaneTwoSimUnit, UnitFree> WetUnit()
{
    std::unique_ptr<CPlaneTwoSimUnit, UnitFree> unit(
        CPlaneTwoSimUnit::Allocate(nullptr, PlaneTwo::MakeUnitUid(0, 0), 0.5f, 10.0f, 10.0f, true));
    unit->depthValidMin = 0.001f;
    unit->speedMax = 10.0f;
    unit->AllocatePlainRain();
    unit->AllocateSweptAwayRate();
    for (int k = 0; k < PlaneTwo::kUnitElements; ++k)
    {
        const float x = static_cast<float>(k % 32), y = static_cast<float>(k / 32);
        unit->glev[k] = 0.01f * x;
        unit->dep[k] = 0.5f + 0.001f * y;
        unit->u[k] = 0.2f + 0.01f * y;
        unit->v[k] = -0.1f + 0.005f * x;
        unit->fluxM[k] = unit->u[k] * unit->dep[k];
        unit->fluxN[k] = unit->v[k] * unit->dep[k];
        unit->precip[k] = 1e-5f;
    }
    // The state the momentum phase finds: continuity and the face phase have run.
    PlaneTwo::FindFlowKernel(PlaneKernel::CalcEqCont, 1)(*unit);
    PlaneTwo::FindFlowKernel(PlaneKernel::CalcFaceActiveAdv, 1)(*unit);
    return unit;
}

void BM_Kernel(benchmark::State &state, PlaneKernel kernel)
{
    const int lanes = static_cast<int>(state.range(0));
    if ((lanes == 8 && !PlaneTwo::ProcessorRuns8Lanes()) ||
        (lanes == 16 && !PlaneTwo::ProcessorRuns16Lanes()))
    {
        state.SkipWithError(lanes == 8 ? "no AVX2" : "no AVX-512F");
        return;
    }
    auto unit = WetUnit();
    const auto fn = PlaneTwo::FindFlowKernel(kernel, lanes);
    for (auto _ : state)
    {
        fn(*unit);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 960);
}

void BM_CheckDt(benchmark::State &state)
{
    const int lanes = static_cast<int>(state.range(0));
    if ((lanes == 8 && !PlaneTwo::ProcessorRuns8Lanes()) ||
        (lanes == 16 && !PlaneTwo::ProcessorRuns16Lanes()))
    {
        state.SkipWithError(lanes == 8 ? "no AVX2" : "no AVX-512F");
        return;
    }
    auto unit = WetUnit();
    PlaneTwo::FindFlowKernel(PlaneKernel::CalcEqMot2, lanes)(*unit);
    const auto fn = PlaneTwo::FindCheckKernel(lanes);
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(*unit));
    state.SetItemsProcessed(state.iterations() * 960);
}

} // namespace

BENCHMARK_CAPTURE(BM_Kernel, CalcEqCont, PlaneKernel::CalcEqCont)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(BM_Kernel, CalcEqContGammaQaMinus, PlaneKernel::CalcEqContGammaQaMinus)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16);
BENCHMARK_CAPTURE(BM_Kernel, CalcFaceActiveAdvGamma, PlaneKernel::CalcFaceActiveAdvGamma)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16);
BENCHMARK_CAPTURE(BM_Kernel, CalcEqMot0, PlaneKernel::CalcEqMot0)->Arg(1);
BENCHMARK_CAPTURE(BM_Kernel, CalcEqMot1, PlaneKernel::CalcEqMot1)->Arg(1);
BENCHMARK_CAPTURE(BM_Kernel, CalcEqMot2, PlaneKernel::CalcEqMot2)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(BM_Kernel, CalcEqMot14, PlaneKernel::CalcEqMot14)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_CheckDt)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
// The cost of every internal step: the criterion and the index of all 960 elements (the bench
// block's water is too slow to sweep anything away, as almost everywhere in a real run).
BENCHMARK_CAPTURE(BM_Kernel, CalcSweptAway, PlaneKernel::CalcSweptAway)->Arg(1)->Arg(4)->Arg(8)->Arg(16);
