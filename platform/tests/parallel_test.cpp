#include <platform/parallel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// The river's step vote: 3 (halve) wins, 4 (may double) only when both agree, else 0 (keep).
int fold_vote(int a, int b)
{
    if (a == 3 || b == 3)
        return 3;
    return (a == 4 && b == 4) ? 4 : 0;
}

struct ThreadCase
{
    int threads; // 0: no cap
};

class ParallelLoops : public ::testing::TestWithParam<ThreadCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().threads > 0)
            m_limit = std::make_unique<platform::ScopedThreadLimit>(GetParam().threads);
    }
    std::unique_ptr<platform::ScopedThreadLimit> m_limit;
};

TEST_P(ParallelLoops, WorkerIntReachesCallerAsThatInt)
{
    platform::AffinityPartitioner partitioner;
    std::atomic<int> calls{0};
    const auto run = [&]
    {
        platform::parallel_for(10000, partitioner,
                               [&](std::size_t i)
                               {
                                   ++calls;
                                   if (i == 7777)
                                       throw 2;
                               });
    };
    try
    {
        run();
        FAIL() << "the worker's code was lost";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 2);
    }
    EXPECT_GE(calls.load(), 1);

    // Other exception types pass through unchanged too, from the automatic loop as well.
    EXPECT_THROW(platform::parallel_for(500,
                                        [](std::size_t i)
                                        {
                                            if (i == 499)
                                                throw std::runtime_error("late");
                                        }),
                 std::runtime_error);
}

TEST_P(ParallelLoops, VoteReductionOverUnits)
{
    const auto vote = [](std::size_t n, auto unit_vote)
    {
        return platform::parallel_reduce(
            n, 4, [&](int &acc, std::size_t i) { acc = fold_vote(acc, unit_vote(i)); }, fold_vote);
    };
    EXPECT_EQ(vote(0, [](std::size_t) { return 0; }), 4);
    EXPECT_EQ(vote(1000, [](std::size_t) { return 4; }), 4);
    EXPECT_EQ(vote(1000, [](std::size_t i) { return i == 999 ? 0 : 4; }), 0);
    EXPECT_EQ(vote(1000, [](std::size_t i) { return i == 500 ? 3 : (i == 3 ? 0 : 4); }), 3);
    EXPECT_EQ(vote(1, [](std::size_t) { return 3; }), 3);
}

TEST_P(ParallelLoops, ForEachVisitsEveryElementOnce)
{
    std::map<std::int64_t, int> blocks;
    for (int k = 0; k < 300; ++k)
        blocks[k * 7] = 0;
    platform::parallel_for_each(blocks, [](auto &entry) { entry.second += 1; });
    for (const auto &[key, visits] : blocks)
        ASSERT_EQ(visits, 1) << key;

    std::vector<int> units(257, 0);
    platform::parallel_for_each(units, [](int &u) { ++u; });
    for (int u : units)
        ASSERT_EQ(u, 1);

    std::list<int> empty;
    platform::parallel_for_each(empty, [](int &) { FAIL(); });

    // The reducing form over a map, as the plane checks its blocks: any block voting 3 wins.
    blocks[7 * 150] = 3;
    const auto vote = [](int &acc, const std::pair<const std::int64_t, int> &block)
    { acc = fold_vote(acc, block.second == 3 ? 3 : 4); };
    EXPECT_EQ(platform::parallel_reduce_each(blocks, 4, vote, fold_vote), 3);
    blocks[7 * 150] = 1;
    EXPECT_EQ(platform::parallel_reduce_each(blocks, 4, vote, fold_vote), 4);
    EXPECT_EQ(platform::parallel_reduce_each(
                  empty, 4, [](int &, int) {}, fold_vote),
              4);
}

INSTANTIATE_TEST_SUITE_P(ThreadCaps, ParallelLoops,
                         ::testing::Values(ThreadCase{0}, ThreadCase{1}, ThreadCase{8}),
                         [](const auto &info) {
                             return info.param.threads ? "cap" + std::to_string(info.param.threads)
                                                       : std::string("uncapped");
                         });

TEST(ParallelLoopsSingle, OneItemRunsOnCallingThreadAndNoneRunsNothing)
{
    const std::thread::id caller = std::this_thread::get_id();
    platform::AffinityPartitioner partitioner;
    std::thread::id ran{};
    platform::parallel_for(1, partitioner,
                           [&](std::size_t i)
                           {
                               EXPECT_EQ(i, 0u);
                               ran = std::this_thread::get_id();
                           });
    EXPECT_EQ(ran, caller);

    ran = {};
    std::vector<int> one{5};
    platform::parallel_for_each(one, [&](int &) { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, caller);

    // The one-item call is direct: an int leaves it as it was thrown.
    EXPECT_THROW(platform::parallel_for(1, [](std::size_t) { throw 1; }), int);

    platform::parallel_for(0, partitioner, [](std::size_t) { FAIL(); });
}

TEST(ParallelLoopsSingle, ResultsEqualWithOneAndEightThreads)
{
    const auto run = [](int threads)
    {
        platform::ScopedThreadLimit limit(threads);
        platform::AffinityPartitioner partitioner;
        std::vector<float> cells(4096);
        for (int pass = 0; pass < 3; ++pass)
        {
            platform::parallel_for(cells.size(), partitioner,
                                   [&](std::size_t i)
                                   {
                                       float v = cells[i];
                                       for (int k = 0; k < 20; ++k)
                                           v = v * 0.5f + std::sin(static_cast<float>(i + k + pass));
                                       cells[i] = v;
                                   });
        }
        const double max = platform::parallel_reduce(
            cells.size(), -1e30,
            [&](double &acc, std::size_t i)
            {
                if (cells[i] > acc)
                    acc = cells[i];
            },
            [](double a, double b) { return a > b ? a : b; });
        cells.push_back(static_cast<float>(max));
        return cells;
    };
    const std::vector<float> one = run(1);
    const std::vector<float> eight = run(8);
    ASSERT_EQ(one.size(), eight.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        ASSERT_EQ(one[i], eight[i]) << i;
}

} // namespace
