// The marker renderer as legends and charts use it: one renderer built, then drawn 10,000 times
// on a 512 by 512 picture, one blend per point; and the build alone (one 4x drawing and a shrink).
#include <orva/ui/style_samples.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int kSide = 512;
constexpr int kPoints = 10000;

const ORVA::shape_line_style kLine{0, 1, {0, 0, 0, 255}};
const ORVA::shape_fill_style kFill{0, 0, {255, 153, 0, 255}};

void BM_MarkerBuildAndDraw(benchmark::State &state)
{
    ORVA::CORVAAlphaDC target;
    target.create(ORVA::CSize(kSide, kSide));
    const auto type = static_cast<ORVA::point_marker_type>(state.range(0));
    for (auto _ : state)
    {
        const ORVA::CORVAMarkerRenderer marker(type, 6, kLine, kFill, 1);
        for (int i = 0; i < kPoints; ++i)
            marker.Draw(&target, ORVA::POINT{(i * 37) % kSide, (i * 91) % kSide});
        platform::ui::GdiFlush();
        benchmark::DoNotOptimize(target.bits()[kSide]);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MarkerBuildAndDraw)->Arg(0)->Arg(6)->Arg(9)->ArgName("type")->Unit(benchmark::kMillisecond);

void BM_MarkerBuild(benchmark::State &state)
{
    for (auto _ : state)
    {
        const ORVA::CORVAMarkerRenderer marker(ORVA::point_marker_circle, 6, kLine, kFill, 1);
        benchmark::DoNotOptimize(marker.image().bits());
    }
}
BENCHMARK(BM_MarkerBuild)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
