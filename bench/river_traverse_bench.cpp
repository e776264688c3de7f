// State updates of river cross sections, the river step's per-cell work: a depth or an area that
// changes a little from step to step (the row walk moves a row or two), and far jumps.
#include "river/river_traverse.h"
#include "river/river_traverse_create.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<RiverOne::CRiverTraverse> Channel()
{
    // A compound channel: main channel, berms and levees, 6 m deep at a 1 cm step.
    const std::vector<float> xz = {-40, 6, -30, 3, -10, 2.5f, -5, 0, 5, 0, 10, 2.5f, 30, 3, 40, 6};
    auto section = RiverOne::CreatePolylineSection(0.0, 0.03f, xz.data(), static_cast<int>(xz.size()), 0.01f);
    section->Build();
    return section;
}

std::unique_ptr<RiverOne::CRiverTraverse> Pipe()
{
    auto section = RiverOne::CreateCircleSection(0.0, 0.013f, 0.0f, 1.5f);
    section->Build();
    return section;
}

// A slow tide of depth: successive calls land in the same or a neighbouring row.
template <class Make, class Update> void Drift(benchmark::State &state, Make make, Update update)
{
    auto section = make();
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 1e-3f;
        update(*section, 2.0f + 1.5f * std::sin(phase));
        benchmark::DoNotOptimize(section->GetFric());
    }
}

void BM_SetDepthDrift(benchmark::State &state)
{
    Drift(state, Channel, [](RiverOne::CRiverTraverse &s, float y) { s.SetDepth(y); });
}
BENCHMARK(BM_SetDepthDrift);

void BM_SetAreaDrift(benchmark::State &state)
{
    Drift(state, Channel, [](RiverOne::CRiverTraverse &s, float y) { s.SetArea(40.0f * y); });
}
BENCHMARK(BM_SetAreaDrift);

void BM_PipeSetAreaDrift(benchmark::State &state)
{
    Drift(state, Pipe, [](RiverOne::CRiverTraverse &s, float y) { s.SetArea(0.4f * y); });
}
BENCHMARK(BM_PipeSetAreaDrift);

// Alternating between a dry and a full section: the walk crosses the whole table each time.
void BM_SetDepthJump(benchmark::State &state)
{
    auto section = Channel();
    bool high = false;
    for (auto _ : state)
    {
        high = !high;
        section->SetDepth(high ? 5.5f : 0.2f);
        benchmark::DoNotOptimize(section->GetArea());
    }
}
BENCHMARK(BM_SetDepthJump);

void BM_UniformDepth(benchmark::State &state)
{
    auto section = Channel();
    float q = 1.0f;
    for (auto _ : state)
    {
        q = q > 200.0f ? 1.0f : q * 1.1f;
        benchmark::DoNotOptimize(section->UniformDepth(q, 1e-3f, 1.0f));
    }
}
BENCHMARK(BM_UniformDepth);

} // namespace
