// Short lines written through the kernel's C stream file: 10^6 lines per iteration in text mode
// (each LF becomes CR LF on its way to the file) and in binary mode, as plain lines and as
// formatted CSV lines.
#include "bench_folder.h"

#include <orva/stdio_file_ex.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int kLines = 1000000;

using bench::bench_folder;

// Writes kLines lines per iteration into a new file opened with mode.
template <class File, class WriteLine>
void write_lines(benchmark::State &state, const wchar_t *mode, WriteLine line)
{
    bench_folder folder("lines.txt");
    if (!folder.ok())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state)
    {
        File f;
        if (!f.open(folder.wide_file().c_str(), mode))
        {
            state.SkipWithError("cannot open the file");
            return;
        }
        for (int i = 0; i < kLines; ++i)
            line(f, i);
        f.close();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_StdioFileLines(benchmark::State &state, const wchar_t *mode)
{
    write_lines<ORVA::stdio_file>(state, mode,
                                  [](ORVA::stdio_file &f, int) { std::fputs("cell,depth,velocity\n", f); });
}
BENCHMARK_CAPTURE(BM_StdioFileLines, text, L"w")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioFileLines, binary, L"wb")->Unit(benchmark::kMillisecond);

void BM_StdioFileExPrintf(benchmark::State &state, const wchar_t *mode)
{
    write_lines<ORVA::stdio_file_ex>(
        state, mode, [](ORVA::stdio_file_ex &f, int i) { f.printf("%d,%.3f,%s\n", i, i * 0.001, "wet"); });
}
BENCHMARK_CAPTURE(BM_StdioFileExPrintf, text, L"w")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioFileExPrintf, binary, L"wb")->Unit(benchmark::kMillisecond);
} // namespace
