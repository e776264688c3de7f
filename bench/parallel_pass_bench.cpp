// What one short parallel pass costs beyond its work, as the plane's step runs four of them in
// every sub-step: 85 items (the blocks of the benchmark's flood) of about 0.35 us each, about
// 30 us of work in all, split among 1, 2, 4 and 8 threads, through the task runtime's loop and
// through the worker team. The time of a pass minus 30 us / threads is what the join costs.
#include <platform/parallel.h>
#include <platform/worker_team.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

constexpr std::size_t kItems = 85;

// About 0.35 us of arithmetic that the compiler cannot drop.
void Work(std::vector<float> &cells, std::size_t item)
{
    float *c = cells.data() + item * 64;
    for (int round = 0; round < 2; ++round)
        for (int k = 1; k < 63; ++k)
            c[k] = 0.25f * c[k - 1] + 0.5f * c[k] + 0.25f * c[k + 1] + 0.001f;
}

void BM_PassTaskRuntime(benchmark::State &state)
{
    const platform::ScopedThreadLimit limit(static_cast<int>(state.range(0)));
    std::vector<float> cells(kItems * 64, 1.0f);
    for (auto _ : state)
        platform::parallel_for(kItems, [&](std::size_t i) { Work(cells, i); });
    benchmark::DoNotOptimize(cells.data());
}
BENCHMARK(BM_PassTaskRuntime)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_PassWorkerTeam(benchmark::State &state)
{
    const auto members = static_cast<std::size_t>(state.range(0));
    std::vector<float> cells(kItems * 64, 1.0f);
    std::vector<std::size_t> bounds(members + 1);
    for (std::size_t m = 0; m <= members; ++m)
        bounds[m] = m * kItems / members;
    platform::WorkerTeam team;
    for (auto _ : state)
        team.parallel_for(bounds, [&](std::size_t i) { Work(cells, i); });
    benchmark::DoNotOptimize(cells.data());
}
BENCHMARK(BM_PassWorkerTeam)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// The floor under every join and every halo value that crosses to another thread: one cache line
// written by one thread and then by another, back and forth; the time is one hand-off (half a
// round trip). A step's passes hand the gate, the members' ranges and the blocks' edge lines over
// like this, so a machine whose processors take long here makes the plane scale worse.
void BM_CacheLineHandOff(benchmark::State &state)
{
    alignas(64) std::atomic<std::uint32_t> turn{0};
    std::atomic<bool> stop{false};
    std::thread partner(
        [&]
        {
            for (std::uint32_t seen = 1;; seen += 2)
            {
                while (turn.load(std::memory_order_acquire) != seen)
                {
                    if (stop.load(std::memory_order_relaxed))
                        return;
                }
                turn.store(seen + 1, std::memory_order_release);
            }
        });
    std::uint32_t mine = 0;
    for (auto _ : state)
    {
        turn.store(mine + 1, std::memory_order_release);
        while (turn.load(std::memory_order_acquire) != mine + 2)
        {
        }
        mine += 2;
    }
    stop.store(true, std::memory_order_relaxed);
    partner.join();
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["ns_per_hand_off"] = benchmark::Counter(
        static_cast<double>(2 * state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CacheLineHandOff)->UseRealTime();

} // namespace
