// The calculation program in-process on the valley sample: the whole run (2 h of the river, its
// side weir and detention basin, the levee breach and the rain on the valley floor) on 25-m cells,
// its first 600 s on 5-m cells (the same valley, 25 times the cells, rain on every cell of the
// valley floor) and its first 1800 s on 2-m cells (1.9 million cells, the rain's rise and 1500 s
// of steady rain), and the first 1800 s of the valley enlarged 1.85 times in plan on 5-m cells
// (about a million plane cells, written by the build beside the sample), and the same 1800 s of the
// valley enlarged 3.8 times (about four million plane cells, written when the benchmark is built),
// each with one, four and all processors (the worker cap of the run).
//
// Each iteration runs pvxsolve's application object on the staged sample into a scratch log
// folder. Counters: the plane's cell updates per second (interior cells of computing blocks
// summed over the internal step attempts, read from the plane when the run closes its engine),
// the same as wall time per cell update, and the plane cells at the end (own cells of the blocks
// then). The wall time is the benchmark's real time.
#include "plane/plane_sim.h"

#include "handles.h"

#include <pvx/pvxsolve_app.h>

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>

#include <platform/parallel.h>
#include <platform/worker_team.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The plane of the run, and what it did, taken when the run destroys its controller.
SkPlaneHandle g_benchPlane = nullptr;
PlaneTwo::PlaneStepCounts g_benchCounts;
std::int64_t g_benchBlocks = 0;
} // namespace

extern "C" SkPlaneHandle __real_SkPlane_Create(SkCtrlHandle ctrl);
extern "C" void __real_SkCtrl_Destroy(SkCtrlHandle ctrl);

extern "C" SkPlaneHandle __wrap_SkPlane_Create(SkCtrlHandle ctrl)
{
    g_benchPlane = __real_SkPlane_Create(ctrl);
    return g_benchPlane;
}

extern "C" void __wrap_SkCtrl_Destroy(SkCtrlHandle ctrl)
{
    if (g_benchPlane != nullptr)
    {
        const auto *plane = FromHandle<PlaneTwo::CPlaneTwoSim>(g_benchPlane);
        g_benchCounts = plane->GetStepCounts();
        g_benchBlocks = SkPlane_GetUnitNum(g_benchPlane);
        g_benchPlane = nullptr;
    }
    __real_SkCtrl_Destroy(ctrl);
}

namespace
{
// One pvxsolve run on a staged valley; false when the program failed.
bool RunValley(const std::wstring &sample, int meshSize, int seconds, const std::string &logFolder)
{
    const std::wstring mesh = std::to_wstring(meshSize);
    const std::wstring end = std::to_wstring(seconds);
    const std::wstring logs(logFolder.begin(), logFolder.end());
    const std::wstring dataset = sample + L"/dataset.def";
    const std::wstring project = sample + L"/valley.xml";
    const std::vector<const wchar_t *> argv = {
        L"pvxsolve",  L"-d", dataset.c_str(), L"-o",           L"valley", L"-O",
        logs.c_str(), L"-t", end.c_str(),     L"-I",           L"300",    L"-m",
        mesh.c_str(), L"-r", mesh.c_str(),    project.c_str(), nullptr};
    CPvxsolveApp app;
    const bool ok = app.Run(int(argv.size()) - 1, argv.data());
    return ok && app.GetExitCode() == 0;
}

// The staged configuration and English messages, as the program finds them beside itself.
bool LoadStagedMessages()
{
    static const bool loaded = []
    {
        const ORVA::pathname conf(PVX_BENCH_STAGE_CONF L"/");
        const ORVA::pathname lang(PVX_BENCH_STAGE_LANG L"/ENG/");
        if (!ORVA::CPathConf::InitLangSpecificConfigPath(conf, lang))
            return false;
        ORVA::xml::LoadErrorInfo info;
        return ORVA::resource_mgr::initialize_instances(&info);
    }();
    return loaded;
}

// Arguments: mesh size (m), run length (s), workers (0 for every processor).
void RunBenchmark(benchmark::State &state, const std::wstring &sample)
{
    const int meshSize = int(state.range(0));
    const int seconds = int(state.range(1));
    const int workers = int(state.range(2));
    char pattern[] = "/tmp/orva_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    if (!LoadStagedMessages())
    {
        state.SkipWithError("the staged messages cannot be read");
        return;
    }
    std::int64_t updates = 0;
    std::int64_t cells = 0;
    for (auto _ : state)
    {
        const platform::ScopedThreadLimit limit(workers > 0 ? workers
                                                            : int(platform::WorkerTeam::available_members()));
        if (!RunValley(sample, meshSize, seconds, folder + "/logs"))
        {
            state.SkipWithError("pvxsolve failed on the valley");
            break;
        }
        updates += g_benchCounts.cellUpdates;
        cells = g_benchBlocks * PlaneTwo::kUnitCells * PlaneTwo::kUnitCells;
    }
    state.counters["cell_updates"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
    state.counters["s_per_update"] =
        benchmark::Counter(double(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["plane_cells"] = double(cells);
    state.counters["workers"] =
        double(workers > 0 ? workers : int(platform::WorkerTeam::available_members()));
    (void)std::system(("rm -rf '" + folder + "'").c_str());
}

void BM_PvxsolveValley(benchmark::State &state)
{
    RunBenchmark(state, PVX_BENCH_VALLEY_SAMPLE);
}

// The valley enlarged 1.85 times in plan (about a million plane cells on 5-m cells).
void BM_PvxsolveLargeValley(benchmark::State &state)
{
    RunBenchmark(state, PVX_BENCH_LARGE_VALLEY);
}

// The valley enlarged 3.8 times in plan (about four million plane cells on 5-m cells).
void BM_Pvxsolve4mValley(benchmark::State &state)
{
    RunBenchmark(state, PVX_BENCH_4M_VALLEY);
}

void ValleyArguments(benchmark::internal::Benchmark *b)
{
    for (const int workers : {1, 4, 0})
        b->Args({25, 7200, workers});
    for (const int workers : {1, 4, 0})
        b->Args({5, 600, workers});
    for (const int workers : {1, 4, 0})
        b->Args({2, 1800, workers});
}
BENCHMARK(BM_PvxsolveValley)->Apply(ValleyArguments)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Its first 1800 s: the rain's rise and 1500 s of steady rain on every cell of the valley floor.
void LargeValleyArguments(benchmark::internal::Benchmark *b)
{
    for (const int workers : {1, 4, 0})
        b->Args({5, 1800, workers});
}
BENCHMARK(BM_PvxsolveLargeValley)
    ->Apply(LargeValleyArguments)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_Pvxsolve4mValley)
    ->Apply(LargeValleyArguments)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
} // namespace
