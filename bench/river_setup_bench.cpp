// The set-up of a river's engine river as its registration makes it: a river of 3.4 km with a
// section every 20 m (171 sections, none interpolated) and bank lines of 500 to 8000 points each,
// which gently wave about the sections' crossings. The bank points take their distance values
// from the sections' crossings with the bank lines; the time grows with the points, not with
// their square. Counted as bank points per second.
#include "bench_river.h"

#include <pvx/condition_folder.h>
#include <pvx/project.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double kRiverLength = 3400;
constexpr int kSections = 171;

void BM_RiverSetUp(benchmark::State &state)
{
    const auto bankPoints = size_t(state.range(0));
    CPvxCalcSettings settings;
    // The previous iteration's engine and project are released while the clock is stopped.
    std::unique_ptr<CPvxSimulation> held;
    std::unique_ptr<CPvxProject> heldProject;
    for (auto _ : state)
    {
        state.PauseTiming();
        held.reset();
        heldProject = std::make_unique<CPvxProject>(&settings);
        held = std::make_unique<CPvxSimulation>(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
        CPvxProject &project = *heldProject;
        CPvxSimulation &context = *held;
        if (!bench_support::start_river_engine(context))
        {
            state.SkipWithError("no engine");
            return;
        }
        const bench_support::plane_offsets at(*context.projection);

        auto river = std::make_unique<CPvxFallingRiver>(&project);
        river->m_name.value = L"bench";
        river->m_maxTransverseInterval.value = 0;
        bench_support::add_sections(*river, at, kSections, kRiverLength / (kSections - 1), 100, 5, 30);
        for (const double y : {-20.0, 20.0})
        {
            CPvxCoordList<ORVA::latlon_line_t> &line = y < 0 ? river->m_leftLine : river->m_rightLine;
            for (size_t k = 0; k < bankPoints; ++k)
            {
                const double x = -10 + (kRiverLength + 20) * double(k) / double(bankPoints - 1);
                line.points.push_back(at(x, y + 2 * std::sin(x / 50)));
            }
        }
        river->UpdateRange();
        CPvxFallingRiver &condition = *river;
        project.Folder().FindManager<CPvxFallingRiverMgr>()->Children().push_back(std::move(river));
        state.ResumeTiming();

        if (!condition.Register(context))
        {
            state.SkipWithError("the river did not register");
            return;
        }
    }
    held.reset();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(2 * bankPoints));
}
BENCHMARK(BM_RiverSetUp)->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
} // namespace
