// The plane on a sparse floodplain: a flat, closed 1000 m x 2000 m plain of 5-m cells (200 x
// 400, Manning n 0.05) fed at the middle of one short side.
//
// BM_PlaneFloodplain: plane cell updates per second in each lane width (SKENGINE_PLANE_LANES 1, 4
// and 8), with one worker and with all workers. A cell update is one interior cell of a
// computing block in one sub-step attempt (rejected attempts included). Each run first floods the
// plain for 3600 s at 20 m3/s (not timed), then times one controller step per iteration while
// the flood goes on growing, block creation and review included.
//
// `plane_bench --event` runs the whole flood instead, once with one worker and once with all of
// them (`--workers 1,2,4,8` chooses the counts, `--end 3600` stops the event early): the inflow
// rises from 0 to 20 m3/s over the first 600 s, holds to 16,200 s and falls to 0 at 18,000 s
// (336,000 m3 in all). Each run prints its wall time, sub-steps, joins per sub-step, processor
// time, the stored and the inflowed volume, the maximum depth and a checksum of every cell; the
// end compares the runs, bit for bit, and prints the speed-ups and the peak memory.
#include "SkEngine.h"

#include "plane/plane_sim.h"

#include <platform/parallel.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// What one run of the event leaves and what it cost.
struct EventRun
{
    int workers = 0;
    double wall = 0.0;       // s
    double cpu = 0.0;        // processor time of the whole process (s), user and system
    double system = 0.0;     // of it, system time (s)
    double callerCpu = 0.0;  // processor time of the calling thread (s)
    double planeTime = 0.0;  // s
    double inflowed = 0.0;   // m3
    double roundingBound = 0.0;
    double stored = 0.0;     // m3
    float maxDepth = 0.0f;   // m
    std::uint64_t checksum = 0;
    int blocks = 0;
    PlaneTwo::PlaneStepCounts counts;
};

double Seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// FNV-1a over the bits of every own cell's depth and two discharges, block by block in key order,
// so that it does not depend on the order the blocks were created in.
std::uint64_t FieldChecksum(const PlaneTwo::CPlaneTwoSim &sim, float &maxDepth)
{
    std::vector<const PlaneTwo::CPlaneTwoSimUnit *> units(sim.Units().begin(), sim.Units().end());
    std::sort(units.begin(), units.end(), [](const auto *a, const auto *b) { return a->uid < b->uid; });
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](std::uint64_t word)
    {
        for (int b = 0; b < 8; ++b)
        {
            h ^= (word >> (8 * b)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    };
    maxDepth = 0.0f;
    for (const PlaneTwo::CPlaneTwoSimUnit *unit : units)
    {
        add(unit->uid);
        for (int k = PlaneTwo::kFirstRowElement; k < PlaneTwo::kEndRowElement; ++k)
        {
            if (!unit->interior[k])
                continue;
            add(std::bit_cast<std::uint32_t>(unit->dep[k]));
            add(std::bit_cast<std::uint32_t>(unit->fluxM[k]));
            add(std::bit_cast<std::uint32_t>(unit->fluxN[k]));
            if (unit->validS[k])
                maxDepth = std::max(maxDepth, unit->dep[k]);
        }
    }
    return h;
}

// The whole event up to `end` (18,000 s: all of it) with `workers` threads. Before each
// controller step the inflow is set so that the volume brought in so far follows the
// hydrograph's integral; the step's actual length (the plane may run past the target) is then
// counted in the inflowed volume.
EventRun RunEvent(int workers, double end)
{
    const platform::ScopedThreadLimit limit(workers);
    EventRun run;
    run.workers = workers;
    Floodplain f;
    // Each sub-step may round the stored volume by 6 float eps of itself (its cells round their
    // flux differences and depths independently); the volume never exceeds what came in.
    rusage selfBefore{};
    rusage threadBefore{};
    getrusage(RUSAGE_SELF, &selfBefore);
    getrusage(RUSAGE_THREAD, &threadBefore);
    const auto start = std::chrono::steady_clock::now();
    double t = SkCtrl_GetCurrentTime(f.ctrl);
    while (t < end)
    {
        const double dt = SkCtrl_GetDt(f.ctrl);
        const auto rate = static_cast<float>(std::max(0.0, (EventInflowVolume(t + dt) - run.inflowed) / dt));
        SkPlane_SetQaVar(f.plane, kInflowI, kInflowJ, rate);
        const std::int64_t attempts = f.Counts().attempts;
        const double reached = SkCtrl_AdvanceTime(f.ctrl, t + dt);
        if (reached < 0.0)
        {
            std::fprintf(stderr, "plane_bench: the event failed at %.3f s\n", t);
            std::exit(1);
        }
        run.inflowed += static_cast<double>(rate) * (reached - t);
        run.roundingBound +=
            6.0 * 1.1920929e-7 * run.inflowed * static_cast<double>(f.Counts().attempts - attempts);
        t = reached;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage selfAfter{};
    rusage threadAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);
    getrusage(RUSAGE_THREAD, &threadAfter);
    run.cpu = Seconds(selfAfter.ru_utime) + Seconds(selfAfter.ru_stime) - Seconds(selfBefore.ru_utime) -
              Seconds(selfBefore.ru_stime);
    run.system = Seconds(selfAfter.ru_stime) - Seconds(selfBefore.ru_stime);
    run.callerCpu = Seconds(threadAfter.ru_utime) + Seconds(threadAfter.ru_stime) - Seconds(threadBefore.ru_utime) -
                    Seconds(threadBefore.ru_stime);
    run.planeTime = t;
    run.stored = f.StoredVolume();
    run.counts = f.Counts();
    run.blocks = SkPlane_GetUnitNum(f.plane);
    run.checksum = FieldChecksum(*reinterpret_cast<const PlaneTwo::CPlaneTwoSim *>(f.plane), run.maxDepth);
    return run;
}

void PrintRun(const EventRun &r, double end)
{
    const PlaneTwo::PlaneStepCounts &c = r.counts;
    const auto attempts = static_cast<double>(c.attempts);
    std::printf("-- %d worker%s\n", r.workers, r.workers == 1 ? "" : "s");
    std::printf("wall time          %.2f s for %.1f s of plane time\n", r.wall, r.planeTime);
    std::printf("sub-steps          %lld accepted, %lld rejected, mean dt %.4f s\n",
                static_cast<long long>(c.attempts - c.rejected), static_cast<long long>(c.rejected),
                c.acceptedTime / static_cast<double>(c.attempts - c.rejected));
    std::printf("cell updates       %.4g (%.4g per second)\n", static_cast<double>(c.cellUpdates),
                static_cast<double>(c.cellUpdates) / r.wall);
    std::printf("joins              %.2f parallel passes per sub-step attempt\n",
                static_cast<double>(c.parallelPasses) / attempts);
    std::printf("processor time     %.2f s (%.2f s system), %.2f s of it on the calling thread\n", r.cpu, r.system,
                r.callerCpu);
    std::printf("blocks             %d at the end\n", r.blocks);
    std::printf("stored volume      %.3f m3\n", r.stored);
    std::printf("inflowed volume    %.3f m3 (the hydrograph: %.3f m3)\n", r.inflowed, EventInflowVolume(end));
    std::printf("stored - inflowed  %.3g m3 (%.3g of it; float rounding allows %.3g m3)\n", r.stored - r.inflowed,
                (r.stored - r.inflowed) / r.inflowed, r.roundingBound);
    std::printf("maximum depth      %.6f m\n", static_cast<double>(r.maxDepth));
    std::printf("checksum           %016llx (depth and discharges of every cell)\n",
                static_cast<unsigned long long>(r.checksum));
}

// `--event [--workers 1,2,4,8] [--end SECONDS] [--rounds N]`: the event once for each worker count
// (by default one worker and all of them), N rounds in turn, then the speed-ups against the first
// count and whether every run ended with the same bits. On a shared machine the other work slows
// a run by more than a change of the code does: the rounds interleave the counts so that each
// meets the same spells of load, and the table takes each count's fastest round (a run is only
// ever slowed by the load, never sped up) with the median beside it.
int RunEvents(const std::vector<int> &workers, double end, int rounds)
{
    std::printf("event: 1000 m x 2000 m floodplain, 5 m cells, to %.0f s; %u processors\n", end,
                std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::vector<EventRun>> runs(workers.size());
    for (int round = 0; round < rounds; ++round)
    {
        for (std::size_t n = 0; n < workers.size(); ++n)
        {
            runs[n].push_back(RunEvent(workers[n], end));
            if (round == 0)
                PrintRun(runs[n].back(), end);
            else
                std::printf("-- round %d, %d worker%s: wall time %.2f s\n", round + 1, workers[n],
                            workers[n] == 1 ? "" : "s", runs[n].back().wall);
            std::fflush(stdout);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double blockBytes =
        static_cast<double>(PlaneTwo::CPlaneTwoSimUnit::AllocationSize() + PlaneTwo::kEdgeCopyBytes);
    std::printf("-- all runs%s\n", rounds > 1 ? " (each count's fastest round; the median of its rounds)" : "");
    std::printf("peak memory        %.1f MB; the block arrays take %.0f bytes per own cell (%.0f KB a block)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0, blockBytes / 900.0, blockBytes / 1024.0);
    std::printf("workers  wall (s)  cell updates/s  speed-up  efficiency%s\n", rounds > 1 ? "  median (s)" : "");
    const EventRun &reference = runs.front().front();
    double firstBest = 0.0;
    bool same = true;
    for (std::size_t n = 0; n < workers.size(); ++n)
    {
        std::vector<double> walls;
        for (const EventRun &r : runs[n])
        {
            walls.push_back(r.wall);
            same = same && r.checksum == reference.checksum && r.stored == reference.stored &&
                   r.maxDepth == reference.maxDepth && r.counts.attempts == reference.counts.attempts;
        }
        std::sort(walls.begin(), walls.end());
        const double best = walls.front();
        const double median = walls.size() % 2 ? walls[walls.size() / 2]
                                                : 0.5 * (walls[walls.size() / 2 - 1] + walls[walls.size() / 2]);
        if (n == 0)
            firstBest = best;
        const double speedUp = firstBest / best * workers.front();
        std::printf("%7d  %8.2f  %14.4g  %8.2f  %9.0f%%", workers[n], best,
                    static_cast<double>(reference.counts.cellUpdates) / best, speedUp, 100.0 * speedUp / workers[n]);
        if (rounds > 1)
            std::printf("  %10.2f", median);
        std::printf("\n");
    }
    std::printf("results            %s\n", same ? "bit for bit the same in every run" : "DIFFER between runs");
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool event = false;
    std::vector<int> workers;
    double end = 18000.0;
    int rounds = 1;
    for (int a = 1; a < argc; ++a)
    {
        if (std::strcmp(argv[a], "--event") == 0)
            event = true;
        else if (std::strcmp(argv[a], "--workers") == 0 && a + 1 < argc)
        {
            for (const char *p = argv[++a]; *p;)
            {
                char *next = nullptr;
                const long w = std::strtol(p, &next, 10);
                if (next == p || w < 1 || w > 1024)
                {
                    std::fprintf(stderr, "plane_bench: --workers takes a list such as 1,2,4,8\n");
                    return 2;
                }
                workers.push_back(static_cast<int>(w));
                p = *next == ',' ? next + 1 : next;
            }
        }
        else if (std::strcmp(argv[a], "--rounds") == 0 && a + 1 < argc)
        {
            char *next = nullptr;
            const long n = std::strtol(argv[++a], &next, 10);
            if (*next != 0 || n < 1 || n > 100)
            {
                std::fprintf(stderr, "plane_bench: --rounds takes a count from 1 to 100\n");
                return 2;
            }
            rounds = static_cast<int>(n);
        }
        else if (std::strcmp(argv[a], "--end") == 0 && a + 1 < argc)
        {
            end = std::strtod(argv[++a], nullptr);
            if (!(end > 0.0 && end <= 18000.0))
            {
                std::fprintf(stderr, "plane_bench: --end takes a plane time in (0, 18000] s\n");
                return 2;
            }
        }
    }
    if (event)
    {
        if (workers.empty())
            workers = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};
        return RunEvents(workers, end, rounds);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
