// The river values of a record on the plane blocks: CPvxRiverBlockMap::UpdateBlocks over a falling
// river of 10 km with sections every 100 m, 600 m wide, on 50 m cells (about 2,600 registered
// cells in 18 blocks, no wet plane unit); counted as registrations per second.
#include "bench_river.h"

#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_factory.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void BM_UpdateBlocks(benchmark::State &state)
{
    CPvxCalcSettings settings;
    CPvxProject project(&settings);
    CPvxSimulation context(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
    // Ground 0 under the river, so every registered cell takes a value.
    const int32_t first[2] = {-100, -100};
    const int32_t end[2] = {100, 300};
    CPvxFloatGridPtr ground(new CPvxFloatGrid(first, end, 50, 50, 0));
    ground->Values().Resize(end[0] - first[0], end[1] - first[1], 0);
    context.planeLayers[pvx_layer::terrain].push_back(ground);
    if (!bench_support::start_river_engine(context))
    {
        state.SkipWithError("no engine");
        return;
    }

    const bench_support::plane_offsets at(*context.projection);
    auto river = std::make_unique<CPvxFallingRiver>(&project);
    river->m_maxTransverseInterval.value = 0;
    bench_support::add_sections(*river, at, 101, 100, 300, 0, 20);
    for (const double y : {-20.0, 20.0})
    {
        CPvxCoordList<ORVA::latlon_line_t> &line = y < 0 ? river->m_leftLine : river->m_rightLine;
        line.points.push_back(at(-10, y));
        line.points.push_back(at(10010, y));
    }
    river->UpdateRange();
    CPvxFallingRiver &condition = *river;
    project.Folder().FindManager<CPvxFallingRiverMgr>()->Children().push_back(std::move(river));
    CTerrainFactory factory(context);
    CPvxAssemblyState assembly{context, factory, {}};
    if (!condition.Register(context) || !context.rivers.back()->ConnectRivers(assembly))
    {
        state.SkipWithError("no falling river");
        return;
    }
    auto &sim = static_cast<CPvxSimFallingRiver &>(*context.rivers.back());
    for (size_t k = 0; k < sim.depthSnapshot.size(); ++k)
    {
        sim.depthSnapshot[k] = 1;
        sim.levelSnapshot[k] = float(1 + 0.001 * 100.0 * double(sim.depthSnapshot.size() - 1 - k));
        sim.velocitySnapshot[k] = 0.5f;
    }
    size_t registrations = 0;
    for (const auto &[key, block] : context.riverBlocks.blocks)
        registrations += block->registrations.size();

    for (auto _ : state)
        benchmark::DoNotOptimize(context.riverBlocks.UpdateBlocks(context.plane));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(registrations));
}
BENCHMARK(BM_UpdateBlocks)->Unit(benchmark::kMicrosecond);
} // namespace
