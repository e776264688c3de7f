// Lines per second of a log with a file: every line opens, appends to and closes the file.
#include <orva/syslog.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace
{
void BM_SysLogLineToFile(benchmark::State &state)
{
    char folder[] = "/tmp/orva_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::wstring wide(folder, folder + std::char_traits<char>::length(folder));
    {
        ORVA::syslog log(ORVA::pathname(wide.c_str()), ORVA::syslog::option_quiet, L"bench", L".log");
        int i = 0;
        for (auto _ : state)
            log.info(L"step %d of the calculation, %s\n", ++i, L"water level 1.25 m");
        state.SetItemsProcessed(state.iterations());
    }
    unlink((std::string(folder) + "/bench.log").c_str());
    rmdir(folder);
}
BENCHMARK(BM_SysLogLineToFile);
} // namespace
