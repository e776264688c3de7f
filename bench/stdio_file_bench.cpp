// Short lines written through the kernel's C stream file: 10^6 lines per iteration in text mode
// (each LF becomes CR LF on its way to the file) and in binary mode, as plain lines and as
// formatted CSV lines.
#include <orva/stdio_file_ex.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int kLines = 1000000;

class bench_folder
{
public:
    bench_folder()
    {
        char pattern[] = "/tmp/orva_bench_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_path = pattern;
    }
    ~bench_folder()
    {
        if (!m_path.empty())
        {
            unlink(file().c_str());
            rmdir(m_path.c_str());
        }
    }
    bool ok() const { return !m_path.empty(); }
    std::string file() const { return m_path + "/lines.txt"; }
    std::wstring wide_file() const
    {
        const std::string f = file();
        return std::wstring(f.begin(), f.end());
    }

private:
    std::string m_path;
};

// Writes kLines lines per iteration into a new file opened with mode.
template <class File, class WriteLine>
void write_lines(benchmark::State &state, const wchar_t *mode, WriteLine line)
{
    bench_folder folder;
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
