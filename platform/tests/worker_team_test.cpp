#include <platform/parallel.h>
#include <platform/worker_team.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Ranges of `count` items for `members` members, the first ones one item longer.
std::vector<std::size_t> EvenBounds(std::size_t count, std::size_t members)
{
    std::vector<std::size_t> bounds(members + 1);
    for (std::size_t m = 0; m <= members; ++m)
        bounds[m] = m * count / members;
    return bounds;
}

TEST(WorkerTeam, EveryItemRunsOnceWhateverTheRanges)
{
    platform::WorkerTeam team;
    const std::size_t many = 3 * std::thread::hardware_concurrency() + 5;
    const struct
    {
        const char *name;
        std::vector<std::size_t> bounds;
    } cases[] = {
        {"even", EvenBounds(1000, 4)},
        {"one member", {0, 17}},
        {"empty ranges among full ones", {0, 0, 40, 40, 41, 90}},
        {"offset start", {10, 12, 30}},
        {"more ranges than processors", EvenBounds(500, many)},
        {"single item", {0, 0, 1, 1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> runs(c.bounds.back() + 1);
        team.parallel_for(c.bounds, [&](std::size_t i) { runs[i].fetch_add(1, std::memory_order_relaxed); });
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), i >= c.bounds.front() && i < c.bounds.back() ? 1 : 0) << i;
    }
    team.parallel_for(std::vector<std::size_t>{}, [](std::size_t) { FAIL(); });
    team.parallel_for(std::vector<std::size_t>{5, 5, 5}, [](std::size_t) { FAIL(); });
}

// A chain of stencil passes: each item reads its neighbours' values of the pass before. Every
// pass must see all writes of the previous one, on whatever thread they were made, and must not
// start before it ended; with 4 to 8 members and idle gaps between some passes (long enough for
// the threads to sleep) the result equals the serial one bit for bit.
TEST(WorkerTeam, PassesSeeThePreviousPassesWrites)
{
    const auto run = [](std::size_t members, bool gaps)
    {
        platform::WorkerTeam team;
        std::vector<float> a(4096), b(4096);
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<float>(i % 97) * 0.25f;
        const std::vector<std::size_t> bounds = EvenBounds(a.size(), members);
        for (int pass = 0; pass < 200; ++pass)
        {
            team.parallel_for(bounds,
                              [&](std::size_t i)
                              {
                                  const float left = a[i == 0 ? a.size() - 1 : i - 1];
                                  const float right = a[i + 1 == a.size() ? 0 : i + 1];
                                  b[i] = 0.25f * left + 0.5f * a[i] + 0.25f * right + 1.0f;
                              });
            std::swap(a, b);
            if (gaps && pass % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return a;
    };
    const std::vector<float> serial = run(1, false);
    for (const std::size_t members : {4u, 8u})
    {
        for (const bool gaps : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << members << " members" << (gaps ? ", idle gaps" : ""));
            const std::vector<float> parallel = run(members, gaps);
            for (std::size_t i = 0; i < serial.size(); ++i)
                ASSERT_EQ(parallel[i], serial[i]) << i;
        }
    }
}

// A member held inside an item (here: until the last item of its own range has run) would hold
// the pass for ever if its begun range stayed with it: the caller, once it has waited longer than
// its own share took, runs the rest. The caller's own item waits until the member has begun, so
// that the range is a begun one and not one the caller takes as a helper. The members' finish
// times tell who ran out of its range when.
TEST(WorkerTeam, TheRestOfAHeldMembersRangeRunsOnTheCaller)
{
    if (platform::WorkerTeam::available_members() < 2)
        GTEST_SKIP() << "one processor";
    using Clock = std::chrono::steady_clock;
    const auto waitFor = [](const std::atomic<bool> &flag)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!flag.load() && Clock::now() < deadline)
            std::this_thread::yield();
        return flag.load();
    };
    platform::WorkerTeam team;
    for (int pass = 0; pass < 20; ++pass)
    {
        SCOPED_TRACE(pass);
        std::atomic<bool> begun{false}, lastRan{false}, timedOut{false};
        std::atomic<std::thread::id> lastOn{};
        std::vector<std::atomic<int>> runs(4);
        const std::thread::id caller = std::this_thread::get_id();
        team.parallel_for(std::vector<std::size_t>{0, 1, 4},
                          [&](std::size_t i)
                          {
                              runs[i].fetch_add(1);
                              if (i == 0 && !waitFor(begun))
                                  timedOut = true;
                              if (i == 1)
                              {
                                  begun = true;
                                  if (!waitFor(lastRan))
                                      timedOut = true;
                              }
                              if (i == 3)
                              {
                                  lastOn = std::this_thread::get_id();
                                  lastRan = true;
                              }
                          });
        ASSERT_FALSE(timedOut.load());
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        // The member is held in item 1 until item 3 has run: only the caller can have run it.
        EXPECT_EQ(lastOn.load(), caller);
        // The caller ran out of its own range before it rescued, the member only after that.
        std::int64_t finish[3] = {};
        team.last_finish_times(finish);
        EXPECT_GE(finish[0], 0);
        EXPECT_GT(finish[1], finish[0]);
        EXPECT_EQ(finish[2], -1);
    }
}

double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Between passes the threads spin only briefly: a team left idle for 100 ms uses next to no
// processor time, its sleeping threads come back for the next passes, and destroying it while
// they sleep returns.
TEST(WorkerTeam, IdleThreadsSleepAndComeBack)
{
    const std::size_t members = std::min<std::size_t>(8, platform::WorkerTeam::available_members());
    auto team = std::make_unique<platform::WorkerTeam>();
    std::atomic<std::size_t> ran{0};
    const std::vector<std::size_t> bounds = EvenBounds(64, members);
    team->parallel_for(bounds, [&](std::size_t) { ran.fetch_add(1); });
    const double before = ProcessSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double idle = ProcessSeconds() - before;
    // Spinning through the whole wait would take 100 ms a thread; the brief spin after a pass and a
    // loaded or instrumented build take a few milliseconds a thread, far below that.
    const double bound = std::max(0.02, 0.025 * static_cast<double>(team->thread_count()));
    EXPECT_LT(idle, bound) << team->thread_count() << " threads";
    for (int pass = 0; pass < 100; ++pass)
        team->parallel_for(bounds, [&](std::size_t) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 101u * 64u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    team.reset();
}

TEST(WorkerTeam, FirstExceptionReachesTheCallerUnchanged)
{
    platform::WorkerTeam team;
    const std::vector<std::size_t> bounds = EvenBounds(10000, 4);
    try
    {
        team.parallel_for(bounds,
                          [](std::size_t i)
                          {
                              if (i == 7777)
                                  throw 2;
                          });
        FAIL() << "the item's code was lost";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 2);
    }
    EXPECT_THROW(team.parallel_for(bounds,
                                   [](std::size_t i)
                                   {
                                       if (i == 9999)
                                           throw std::runtime_error("late");
                                   }),
                 std::runtime_error);
    // Every item of every member throws: one of them arrives, and the team goes on working.
    EXPECT_THROW(team.parallel_for(bounds, [](std::size_t) { throw 3; }), int);
    std::atomic<std::size_t> ran{0};
    team.parallel_for(bounds, [&](std::size_t) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 10000u);

    // On one member the exception leaves at once, from the calling thread.
    EXPECT_THROW(team.parallel_for(std::vector<std::size_t>{0, 3}, [](std::size_t) { throw 1; }), int);
}

TEST(WorkerTeam, OneMemberAndNestedPassesRunOnTheCallingThread)
{
    platform::WorkerTeam team;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    team.parallel_for(std::vector<std::size_t>{0, 50},
                      [&](std::size_t)
                      {
                          if (std::this_thread::get_id() != caller)
                              elsewhere.fetch_add(1);
                      });
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(team.thread_count(), 0u);

    // A pass inside an item of a pass keeps to the thread of that item.
    platform::WorkerTeam inner;
    std::atomic<int> innerItems{0};
    team.parallel_for(EvenBounds(16, 4),
                      [&](std::size_t)
                      {
                          const std::thread::id outer = std::this_thread::get_id();
                          inner.parallel_for(EvenBounds(8, 4),
                                             [&](std::size_t)
                                             {
                                                 if (std::this_thread::get_id() != outer)
                                                     elsewhere.fetch_add(1);
                                                 innerItems.fetch_add(1);
                                             });
                      });
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(innerItems.load(), 16 * 8);
    EXPECT_EQ(inner.thread_count(), 0u);
}

TEST(WorkerTeam, MembersFollowTheThreadLimit)
{
    const std::size_t all = platform::WorkerTeam::available_members();
    EXPECT_GE(all, 1u);
    {
        const platform::ScopedThreadLimit one(1);
        EXPECT_EQ(platform::WorkerTeam::available_members(), 1u);
    }
    {
        const platform::ScopedThreadLimit three(3);
        EXPECT_EQ(platform::WorkerTeam::available_members(), std::min<std::size_t>(3, all));
    }
    EXPECT_EQ(platform::WorkerTeam::available_members(), all);

    // Threads start only for the members a pass asks for.
    platform::WorkerTeam team;
    team.parallel_for(EvenBounds(100, 3), [](std::size_t) {});
    EXPECT_EQ(team.thread_count(), std::min<std::size_t>(2, all - 1));
}

} // namespace

// What the team's size follows: the idle share of the machine's processors plus the ones this
// process kept busy itself, from the counters of /proc/stat and the process clock.
TEST(WorkerTeam, FreeProcessorsAreTheIdleOnesAndThoseThisProcessUses)
{
    using platform::detail::ProcessorSample;
    ProcessorSample a;
    ASSERT_TRUE(platform::detail::parse_processor_ticks(
        "cpu  100 5 50 800 20 1 2 3 0 0\ncpu0 50 2 25 400 10 0 1 1 0 0\n", a));
    EXPECT_EQ(a.idleTicks, 820u);
    EXPECT_EQ(a.totalTicks, 981u);
    ProcessorSample partial;
    ASSERT_TRUE(platform::detail::parse_processor_ticks("cpu  10 0 10 80", partial)); // an old kernel's four fields
    EXPECT_EQ(partial.idleTicks, 80u);
    EXPECT_EQ(partial.totalTicks, 100u);
    for (const char *bad : {"", "cpu0 1 2 3 4", "intr 5", "cpu  1 2"})
    {
        ProcessorSample s;
        EXPECT_FALSE(platform::detail::parse_processor_ticks(bad, s)) << '"' << bad << '"';
    }

    const auto sample = [](unsigned long long idle, unsigned long long total, long long own, long long wall) {
        ProcessorSample s;
        s.idleTicks = idle;
        s.totalTicks = total;
        s.ownNs = own;
        s.wallNs = wall;
        return s;
    };
    const ProcessorSample start = sample(1000, 2000, 0, 0);
    const struct
    {
        const char *what;
        ProcessorSample after;
        std::size_t free;
    } cases[] = {
        // 16 processors over 100 ms: 160 ticks in all.
        {"an idle machine", sample(1160, 2160, 0, 100'000'000), 16},
        {"others busy on 14, this process on 2", sample(1000, 2160, 200'000'000, 100'000'000), 2},
        {"all busy with others", sample(1000, 2160, 0, 100'000'000), 1},
        {"this process on all of them", sample(1000, 2160, 1'600'000'000, 100'000'000), 16},
        {"half idle, this process on 4", sample(1080, 2160, 400'000'000, 100'000'000), 12},
        {"no ticks between the samples", sample(1000, 2000, 0, 100'000'000), 0},
        {"counters that went back", sample(900, 2160, 0, 100'000'000), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::detail::free_processors_between(start, c.after, 16), c.free) << c.what;

    // The probe stands in for the counters, within the members available.
    platform::WorkerTeam::set_free_processor_probe([] { return std::size_t{1}; });
    EXPECT_EQ(platform::WorkerTeam::free_members(), 1u);
    platform::WorkerTeam::set_free_processor_probe([] { return std::size_t{0}; });
    EXPECT_EQ(platform::WorkerTeam::free_members(), platform::WorkerTeam::available_members());
    platform::WorkerTeam::set_free_processor_probe([] { return SIZE_MAX; });
    EXPECT_EQ(platform::WorkerTeam::free_members(), platform::WorkerTeam::available_members());
    platform::WorkerTeam::set_free_processor_probe(nullptr);
    EXPECT_GE(platform::WorkerTeam::free_members(), 1u);
    EXPECT_LE(platform::WorkerTeam::free_members(), platform::WorkerTeam::available_members());
}
