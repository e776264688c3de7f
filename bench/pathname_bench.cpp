// Path comparison and matching as directory walks and sorted path lists use them: folding runs on
// the fly, one unit at a time, and only units from 128 up reach the locale's case mapping.
#include <orva/pathname.h>

#include <platform/os_path.h>

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void BM_CompareAsciiPaths(benchmark::State &state)
{
    const ORVA::pathname a(LR"(C:\Projects\River\results\depth_0001.asc)");
    const ORVA::pathname b(L"c:/projects/river/RESULTS/depth_0002.asc");
    for (auto _ : state)
        benchmark::DoNotOptimize(ORVA::pathname::compare(a, b));
}
BENCHMARK(BM_CompareAsciiPaths);

void BM_CompareJapanesePaths(benchmark::State &state)
{
    const ORVA::pathname a(L"/home/\u6d78\u6c34/\u89e3\u6790\u7d50\u679c/\u6df1\u3055_0001.asc");
    const ORVA::pathname b(L"/home/\u6d78\u6c34/\u89e3\u6790\u7d50\u679c/\u6df1\u3055_0002.asc");
    for (auto _ : state)
        benchmark::DoNotOptimize(ORVA::pathname::compare(a, b));
}
BENCHMARK(BM_CompareJapanesePaths);

void BM_MatchWildcard(benchmark::State &state)
{
    const ORVA::pathname name(L"depth_20240305_1200.ASC");
    for (auto _ : state)
        benchmark::DoNotOptimize(name.match(L"depth_*_*.asc"));
}
BENCHMARK(BM_MatchWildcard);

void BM_OsName(benchmark::State &state)
{
    const std::wstring path = LR"(results\run1\depth_0001.asc)";
    std::string out;
    for (auto _ : state)
    {
        platform::to_os_name(path, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_OsName);
} // namespace
