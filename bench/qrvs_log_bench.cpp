// Records per second through the simulation log writer, with the data file flushed before each
// index entry: records of 10 and of 1000 plane block records of 15,316 bytes. Each iteration
// writes one record; the set is made anew after about 64 MiB, so the files stay small.
#include <pvx/qrvs_log.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr size_t kBlockBytes = 15316;
constexpr size_t kBytesPerSet = size_t{64} << 20;

void BM_WriteRecords(benchmark::State &state)
{
    char pattern[] = "/tmp/orva_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    const std::string base = folder + "/run";
    const ORVA::pathname path(std::wstring(base.begin(), base.end()).c_str());
    const size_t blocks = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> block(kBlockBytes, 0x5A);
    uint8_t description[kQrvsRunDescriptionSize] = {};
    CQrvsLogWriter writer;
    int error = 0;
    const size_t records_per_set = std::max<size_t>(1, kBytesPerSet / (88 + blocks * kBlockBytes));
    size_t written = records_per_set;
    QrvsRecordHeader header;
    header.blocks = static_cast<uint32_t>(blocks);
    for (auto _ : state)
    {
        if (written == records_per_set)
        {
            state.PauseTiming();
            if (!writer.Create(path, description, false, error))
            {
                state.SkipWithError("create failed");
                break;
            }
            written = 0;
            state.ResumeTiming();
        }
        bool ok = writer.BeginRecord() && writer.WriteRecordHeader(header);
        for (size_t i = 0; ok && i < blocks; ++i)
            ok = writer.WriteData(block.data(), block.size());
        if (!ok || !writer.EndRecord())
        {
            state.SkipWithError("write failed");
            break;
        }
        ++written;
    }
    writer.Close();
    for (const char *suffix : {".zvqidx", ".zvqdat", ".zvqext"})
        unlink((base + suffix).c_str());
    rmdir(folder.c_str());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(88 + blocks * kBlockBytes));
}
BENCHMARK(BM_WriteRecords)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
