// The kernel's number readers on the texts that XML values, CSV rows and point lists hold: the
// fast decimal reader against the C library's strtod, the checked single-number reader, and a
// white-space list of points.
#include <orva/geometry/values.h>
#include <orva/number_list.h>
#include <orva/text_scan.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr const char *kReals[] = {"12.5", "-0.000125", "139.7671234567", "35.6812",
                                  "1e-3", "42",        "6378137.0"};

void BM_FastReader(benchmark::State &state)
{
    for (auto _ : state)
    {
        for (const char *text : kReals)
            benchmark::DoNotOptimize(ORVA::xstrtod(text));
    }
    state.SetItemsProcessed(state.iterations() * std::size(kReals));
}
BENCHMARK(BM_FastReader);

// The C library on the same texts, for scale.
void BM_Strtod(benchmark::State &state)
{
    for (auto _ : state)
    {
        for (const char *text : kReals)
            benchmark::DoNotOptimize(std::strtod(text, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * std::size(kReals));
}
BENCHMARK(BM_Strtod);

void BM_ParseNumberWide(benchmark::State &state)
{
    constexpr const wchar_t *kWide[] = {L" 12.5", L"-0.000125 ", L"139.7671234567", L"35.6812", L"1e-3"};
    for (auto _ : state)
    {
        for (const wchar_t *text : kWide)
        {
            double v = 0;
            benchmark::DoNotOptimize(ORVA::parse_number(text, v));
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kWide));
}
BENCHMARK(BM_ParseNumberWide);

void BM_PointList(benchmark::State &state)
{
    const char *text = "139.767 35.681 139.768 35.682 139.769 35.683 139.770 35.684 139.771 35.685";
    std::vector<ORVA::point_2<float>> points;
    for (auto _ : state)
    {
        points.clear();
        benchmark::DoNotOptimize(ORVA::parse_points(text, points, SIZE_MAX));
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PointList);
} // namespace
