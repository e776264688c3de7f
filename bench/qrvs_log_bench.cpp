// Records per second through the simulation log writer, with the data file flushed before each
// index entry: records of 10 and of 1000 plane block records of 15,316 bytes. Each iteration
// writes one record; the set is made anew after about 64 MiB, so the files stay small.
#include "bench_log_set.h"

#include <pvx/qrvs_log.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr size_t kBlockBytes = 15316;
constexpr size_t kBytesPerSet = size_t{64} << 20;

void BM_WriteRecords(benchmark::State &state)
{
    const size_t blocks = static_cast<size_t>(state.range(0));
    bench::bench_log_set set(std::max<size_t>(1, kBytesPerSet / (88 + blocks * kBlockBytes)));
    if (!set.ok())
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    CQrvsLogWriter &writer = set.writer;
    const std::vector<uint8_t> block(kBlockBytes, 0x5A);
    QrvsRecordHeader header;
    header.blocks = static_cast<uint32_t>(blocks);
    for (auto _ : state)
    {
        if (!set.next_record(state))
        {
            state.SkipWithError("create failed");
            break;
        }
        bool ok = writer.BeginRecord() && writer.WriteRecordHeader(header);
        for (size_t i = 0; ok && i < blocks; ++i)
            ok = writer.WriteData(block.data(), block.size());
        if (!ok || !writer.EndRecord())
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(88 + blocks * kBlockBytes));
}
BENCHMARK(BM_WriteRecords)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
