// The busy overlay's Stack Blur of a 1920 by 1080 snapshot at radius 1 and 32: each fade step
// blurs the whole picture once on a 10 ms timer, so a step should stay well inside that.
#include <orva/ui/view_disabler.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_StackBlur(benchmark::State &state)
{
    const int radius = static_cast<int>(state.range(0));
    std::vector<uint8_t> source(static_cast<size_t>(kWidth) * kHeight * 4), target(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    for (auto _ : state)
    {
        ORVA::CORVAViewDisablerWnd::Blur(target.data(), source.data(), kWidth, kHeight, radius);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StackBlur)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);
} // namespace
