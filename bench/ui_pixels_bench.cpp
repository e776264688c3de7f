// The alpha drawing context's pixel work on a 1024 by 1024 picture: pixels per second of
// premultiplying (plain and keyed) and of shrinking by 4 with the key skipped. The work is on
// the bitmap's memory after one flush, with no drawing call per pixel.
#include <orva/ui/drawing_contexts.h>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr int kSide = 1024;
constexpr uint32_t kKey = 0x000001;

// Half key colour, half a ramp, refilled before each pass so that each pass premultiplies once.
void paint(ORVA::CORVAAlphaDC &dc)
{
    uint32_t *p = dc.bits();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            p[y * kSide + x] = ((x ^ y) & 1) != 0 ? kKey : (0x00FFFFFFu & static_cast<uint32_t>(x * 977 + y * 131));
}

void BM_FillAlpha(benchmark::State &state)
{
    ORVA::CORVAAlphaDC dc;
    dc.create(ORVA::CSize(kSide, kSide));
    const bool keyed = state.range(0) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        paint(dc);
        state.ResumeTiming();
        if (keyed)
            dc.fill_alpha(200, platform::ui::RGB(1, 0, 0));
        else
            dc.fill_alpha(200);
        benchmark::DoNotOptimize(dc.bits()[kSide]);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_FillAlpha)->Arg(0)->Arg(1)->ArgName("keyed")->Unit(benchmark::kMillisecond);

void BM_Shrink(benchmark::State &state)
{
    ORVA::CORVAAlphaDC source, target;
    source.create(ORVA::CSize(kSide, kSide));
    target.create(ORVA::CSize(kSide / 4, kSide / 4));
    paint(source);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source.shrink(target, 255, kKey));
        benchmark::DoNotOptimize(target.bits()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Shrink)->Unit(benchmark::kMillisecond);
} // namespace
