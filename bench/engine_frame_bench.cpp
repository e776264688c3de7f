// The engine's inner-loop helpers: record and lookup-table reads at steadily increasing x, and
// the cost of one parallel pass over river-sized units.
#include "ts_record.h"
#include "xy_table.h"

#include <platform/parallel.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// The first two benchmarks imitate a caller whose argument creeps forward and jumps back to zero,
// so successive lookups mostly fall in the same interval. The third smooths each unit in place in
// parallel and then reduces over the units to one vote. The record, the hint and the partitioner
// are declared outside the timed loops, so they persist from one iteration to the next.
void BM_TsRecordIncreasingX(benchmark::State &state)
{
    const auto n = static_cast<std::int64_t>(state.range(0));
    std::vector<float> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
    {
        xs[static_cast<std::size_t>(i)] = static_cast<float>(i) * 60.0f;
        ys[static_cast<std::size_t>(i)] = static_cast<float>(i % 7);
    }
    CTsRecord record;
    record.Assign(xs.data(), ys.data(), n);
    const float end = xs.back();
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        // Wrapping at the last sample keeps x inside the record. With 16 samples the end is 15 *
        // 60 = 900, so each interval gets about 60 reads before x restarts.
        if (x >= end)
            x = 0.0f;
        record.Evaluate(x);
        benchmark::DoNotOptimize(record.Value());
    }
}
BENCHMARK(BM_TsRecordIncreasingX)->Arg(16)->Arg(1024);

void BM_InterpolateXyTableKeptHint(benchmark::State &state)
{
    const std::vector<float> x = {0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 1.0f};
    const std::vector<float> y = {0.0f, 0.001f, 0.004f, 0.01f, 0.02f, 0.05f, 0.2f};
    CXyTable table;
    table.SetExplicit(x.data(), y.data(), static_cast<std::int32_t>(x.size()));
    std::int32_t hint = 0;
    float depth = 0.0f;
    for (auto _ : state)
    {
        depth += 0.0001f;
        // The limit lies past the table's last x of 1.0, so about a sixth of each sweep measures
        // lookups beyond the end.
        if (depth > 1.2f)
            depth = 0.0f;
        benchmark::DoNotOptimize(InterpolateXyTable(table, depth, hint));
    }
}
BENCHMARK(BM_InterpolateXyTableKeptHint);

// One pass over units of 128 slots with a partitioner kept across passes, as a river runs it.
void BM_ParallelPassOverUnits(benchmark::State &state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    std::vector<float> slots(units * 128, 1.0f);
    platform::AffinityPartitioner partitioner;
    for (auto _ : state)
    {
        platform::parallel_for(units, partitioner,
                               [&](std::size_t u)
                               {
                                   float *s = slots.data() + u * 128;
                                   // The end slots 0 and 127 are read but not written, so no unit
                                   // touches another's slots and the units need no locking. Slots
                                   // start at 1 and stay there, since 0.5 * (1 + 1) = 1.
                                   for (int k = 1; k < 127; ++k)
                                       s[k] = 0.5f * (s[k - 1] + s[k + 1]);
                               });
        // A unit votes 3 when its slot 1 exceeds 2 and otherwise leaves the accumulator alone. In
        // joining, a 3 on either side wins, two 4s stay 4 and other pairs give 0, so the order of
        // joining does not hide a 3.
        const int vote = platform::parallel_reduce(
            units, 4, [&](int &acc, std::size_t u) { acc = slots[u * 128 + 1] > 2.0f ? 3 : acc; },
            [](int a, int b) { return (a == 3 || b == 3) ? 3 : ((a == 4 && b == 4) ? 4 : 0); });
        benchmark::DoNotOptimize(vote);
    }
}
BENCHMARK(BM_ParallelPassOverUnits)->Arg(1)->Arg(8)->Arg(256);

} // namespace
