// The plane on a sparse floodplain: a flat, closed 1000 m x 2000 m plain of 5-m cells (200 x
// 400, Manning n 0.05) fed at the middle of one short side.
//
// BM_PlaneFloodplain: plane cell updates per second in each lane width (SKENGINE_PLANE_LANES 1, 4
// and 8), with one worker and with all workers. A cell update is one interior cell of a
// computing block in one sub-step attempt (rejected attempts included). Each run first floods the
// plain for 3600 s at 20 m3/s (not timed), then times one controller step per iteration while
// the flood goes on growing, block creation and review included.
//
// `plane_bench --event` runs the whole flood once with all workers instead: the inflow rises from
// 0 to 20 m3/s over the first 600 s, holds to 16,200 s and falls to 0 at 18,000 s (336,000 m3 in
// all); it prints the wall time, the sub-steps, the stored and the inflowed volume, and the peak
// memory.
#include "SkEngine.h"

#include "plane/plane_sim.h"

#include <platform/parallel.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{

constexpr int kCellsX = 200;
constexpr int kCellsY = 400;
constexpr double kDx = 5.0;
constexpr float kManning = 0.05f;
// The middle of the short side at y = 0.
constexpr int kInflowI = kCellsX / 2;
constexpr int kInflowJ = 0;
constexpr float kPeakInflow = 20.0f;
constexpr double kWarmUp = 3600.0;

bool FillGround(void *, double x0, double y0, SkPlaneGroundDataTable *t)
{
    const auto i0 = static_cast<int>(std::lround(x0 / kDx));
    const auto j0 = static_cast<int>(std::lround(y0 / kDx));
    for (int k = 0; k < 1024; ++k)
    {
        const int i = i0 + k % 32;
        const int j = j0 + k / 32;
        t->glev[k] = 0.0f;
        t->manningN[k] = kManning;
        t->validS[k] = (i >= 0 && i < kCellsX && j >= 0 && j < kCellsY) ? 1 : 0;
    }
    return true;
}

// The controller and its one plane, destroyed together.
struct Floodplain
{
    Floodplain()
    {
        ctrl = SkCtrl_Create();
        plane = SkPlane_Create(ctrl);
        SkPlane_SetDxy(plane, kDx, kDx);
        SkPlane_SetDepthValidMin(plane, 0.001f, 0);
        SkPlane_SetCallbackGetGroundData(plane, FillGround);
        SkPlane_SetDtRange(plane, 1.0f, 1.0f / 64.0f);
        SkPlane_Configurate(plane);
        SkPlane_SetEquationMode(plane, 2);
    }
    ~Floodplain() { SkCtrl_Destroy(ctrl); }
    Floodplain(const Floodplain &) = delete;
    Floodplain &operator=(const Floodplain &) = delete;

    const PlaneTwo::PlaneStepCounts &Counts() const
    {
        return reinterpret_cast<const PlaneTwo::CPlaneTwoSim *>(plane)->GetStepCounts();
    }

    double StoredVolume() const
    {
        double sum = 0.0;
        for (bool more = SkPlane_SetFirstUnit(plane); more; more = SkPlane_SetNextUnit(plane))
        {
            const float *dep = SkPlane_GetDep(plane);
            const uint8_t *valid = SkPlane_GetValidS(plane);
            for (int row = 1; row <= 30; ++row)
                for (int col = 1; col <= 30; ++col)
                    sum += valid[row * 32 + col] ? dep[row * 32 + col] : 0.0f;
        }
        return sum * kDx * kDx;
    }

    SkCtrlHandle ctrl = nullptr;
    SkPlaneHandle plane = nullptr;
};

// Sets SKENGINE_PLANE_LANES while it lives.
class LaneWidth
{
public:
    explicit LaneWidth(int lanes) { setenv("SKENGINE_PLANE_LANES", std::to_string(lanes).c_str(), 1); }
    ~LaneWidth() { unsetenv("SKENGINE_PLANE_LANES"); }
    LaneWidth(const LaneWidth &) = delete;
    LaneWidth &operator=(const LaneWidth &) = delete;
};

bool Runs8Lanes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// Lane width, worker cap (0: all workers).
void BM_PlaneFloodplain(benchmark::State &state)
{
    const int lanes = static_cast<int>(state.range(0));
    if (lanes == 8 && !Runs8Lanes())
    {
        state.SkipWithError("the 8-lane kernels need AVX2 and FMA");
        return;
    }
    std::unique_ptr<platform::ScopedThreadLimit> limit;
    if (state.range(1) > 0)
        limit = std::make_unique<platform::ScopedThreadLimit>(static_cast<int>(state.range(1)));
    const LaneWidth width(lanes);
    Floodplain f;
    SkPlane_SetQaVar(f.plane, kInflowI, kInflowJ, kPeakInflow);
    if (SkCtrl_AdvanceTime(f.ctrl, kWarmUp) < 0.0)
    {
        state.SkipWithError("the warm-up failed");
        return;
    }
    const PlaneTwo::PlaneStepCounts before = f.Counts();
    for (auto _ : state)
    {
        const double t = SkCtrl_GetCurrentTime(f.ctrl);
        if (SkCtrl_AdvanceTime(f.ctrl, t + SkCtrl_GetDt(f.ctrl)) < 0.0)
        {
            state.SkipWithError("a step failed");
            return;
        }
    }
    const PlaneTwo::PlaneStepCounts &after = f.Counts();
    const auto attempts = static_cast<double>(after.attempts - before.attempts);
    const auto rejected = static_cast<double>(after.rejected - before.rejected);
    const double accepted = attempts - rejected;
    state.counters["cell_updates"] =
        benchmark::Counter(static_cast<double>(after.cellUpdates - before.cellUpdates), benchmark::Counter::kIsRate);
    state.counters["sub_steps"] = benchmark::Counter(accepted, benchmark::Counter::kIsRate);
    state.counters["rejected"] = benchmark::Counter(rejected, benchmark::Counter::kIsRate);
    state.counters["mean_dt"] = accepted > 0.0 ? (after.acceptedTime - before.acceptedTime) / accepted : 0.0;
    state.counters["blocks"] = SkPlane_GetUnitNum(f.plane);
}

BENCHMARK(BM_PlaneFloodplain)
    ->ArgNames({"lanes", "workers"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({8, 1})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The inflow hydrograph (m3/s) and the volume it has brought by time t (m3).
double EventInflowVolume(double t)
{
    const double rise = 600.0;
    const double holdEnd = 16200.0;
    const double end = 18000.0;
    const double q = kPeakInflow;
    if (t <= 0.0)
        return 0.0;
    if (t <= rise)
        return 0.5 * q * t * t / rise;
    const double risen = 0.5 * q * rise;
    if (t <= holdEnd)
        return risen + q * (t - rise);
    const double held = risen + q * (holdEnd - rise);
    const double fall = end - holdEnd;
    const double s = std::min(t, end) - holdEnd;
    return held + q * s - 0.5 * q * s * s / fall;
}

// The whole event. Before each controller step the inflow is set so that the volume brought in
// so far follows the hydrograph's integral; the step's actual length (the plane may run past the
// target) is then counted in the inflowed volume.
int RunEvent()
{
    constexpr double kEnd = 18000.0;
    Floodplain f;
    double inflowed = 0.0;
    // Each sub-step may round the stored volume by 6 float eps of itself (its cells round their
    // flux differences and depths independently); the volume never exceeds what came in.
    double roundingBound = 0.0;
    const auto start = std::chrono::steady_clock::now();
    double t = SkCtrl_GetCurrentTime(f.ctrl);
    while (t < kEnd)
    {
        const double dt = SkCtrl_GetDt(f.ctrl);
        const auto rate = static_cast<float>(std::max(0.0, (EventInflowVolume(t + dt) - inflowed) / dt));
        SkPlane_SetQaVar(f.plane, kInflowI, kInflowJ, rate);
        const std::int64_t attempts = f.Counts().attempts;
        const double reached = SkCtrl_AdvanceTime(f.ctrl, t + dt);
        if (reached < 0.0)
        {
            std::fprintf(stderr, "plane_bench: the event failed at %.3f s\n", t);
            return 1;
        }
        inflowed += static_cast<double>(rate) * (reached - t);
        roundingBound += 6.0 * 1.1920929e-7 * inflowed * static_cast<double>(f.Counts().attempts - attempts);
        t = reached;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double stored = f.StoredVolume();
    const PlaneTwo::PlaneStepCounts &counts = f.Counts();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("event: 1000 m x 2000 m floodplain, 5 m cells, %d workers\n",
                static_cast<int>(std::max<std::size_t>(1, std::thread::hardware_concurrency())));
    std::printf("wall time          %.2f s for %.1f s of plane time\n", wall, t);
    std::printf("sub-steps          %lld accepted, %lld rejected, mean dt %.4f s\n",
                static_cast<long long>(counts.attempts - counts.rejected), static_cast<long long>(counts.rejected),
                counts.acceptedTime / static_cast<double>(counts.attempts - counts.rejected));
    std::printf("cell updates       %.4g (%.4g per second)\n", static_cast<double>(counts.cellUpdates),
                static_cast<double>(counts.cellUpdates) / wall);
    std::printf("blocks             %d at the end\n", SkPlane_GetUnitNum(f.plane));
    std::printf("stored volume      %.3f m3\n", stored);
    std::printf("inflowed volume    %.3f m3 (the hydrograph: %.3f m3)\n", inflowed, EventInflowVolume(kEnd));
    std::printf("stored - inflowed  %.3g m3 (%.3g of it; float rounding allows %.3g m3)\n", stored - inflowed,
                (stored - inflowed) / inflowed, roundingBound);
    std::printf("peak memory        %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int a = 1; a < argc; ++a)
    {
        if (std::strcmp(argv[a], "--event") == 0)
            return RunEvent();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
