// The pass tuner against made-up attempt costs: it settles on the cheapest count within the rule,
// leaves a count only for a clearly cheaper one, and follows the costs when they change.
#include "plane/plane_pass_tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <cstdint>

namespace
{

using PlaneTwo::CPassTuner;

// Costs per block in microseconds for 1, 2, 4 and 8 members.
using Costs = std::array<double, 4>;

double CostOf(const Costs &costs, std::size_t members)
{
    switch (members)
    {
    case 1:
        return costs[0];
    case 2:
        return costs[1];
    case 4:
        return costs[2];
    default:
        return costs[3];
    }
}

// Runs attempts of 16 blocks for about `windows` windows; returns the count that took most of the
// attempt time of the run's second half (the tuner's trials take single windows).
std::size_t RunAttempts(CPassTuner &tuner, std::size_t rule, const Costs &costs, int windows)
{
    constexpr std::size_t kBlocks = 16;
    const std::int64_t total = windows * CPassTuner::kWindowNs;
    std::map<std::size_t, std::int64_t> late;
    std::int64_t spent = 0;
    while (spent < total)
    {
        const std::size_t members = tuner.Members(rule);
        EXPECT_LE(members, rule);
        EXPECT_GE(members, 1u);
        const auto ns = static_cast<std::int64_t>(CostOf(costs, members) * 1000.0 * kBlocks);
        tuner.Record(members, ns, kBlocks);
        spent += ns;
        if (spent > total / 2)
            late[members] += ns;
    }
    return std::max_element(late.begin(), late.end(), [](const auto &a, const auto &b) { return a.second < b.second; })
        ->first;
}

TEST(PlanePassTuner, SettlesOnTheCheapestCountWithinTheRule)
{
    struct Case
    {
        const char *what;
        std::size_t rule;
        Costs costs;
        std::size_t settled;
    };
    const Case cases[] = {
        {"members pay", 4, {100, 60, 40, 30}, 4},
        {"members held back", 4, {100, 150, 200, 300}, 1},
        {"two is best", 8, {100, 50, 80, 120}, 2},
        {"no clear gain", 4, {100, 95, 97, 0}, 4},
        {"one member", 1, {100, 10, 10, 10}, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        CPassTuner tuner;
        EXPECT_EQ(tuner.Members(c.rule), c.rule) << "the first attempts take the rule's count";
        EXPECT_EQ(RunAttempts(tuner, c.rule, c.costs, 200), c.settled);
    }
}

TEST(PlanePassTuner, FollowsCostsThatChangeAndTheRule)
{
    CPassTuner tuner;
    const Costs paying = {100, 60, 40, 30};
    const Costs heldBack = {100, 150, 200, 300};
    EXPECT_EQ(RunAttempts(tuner, 4, paying, 100), 4u);
    // Other work arrives: the members are held back, and the tuner goes down to one within a
    // few retry periods.
    EXPECT_EQ(RunAttempts(tuner, 4, heldBack, 4 * CPassTuner::kRetryWindows), 1u);
    // The work ends: it climbs back.
    EXPECT_EQ(RunAttempts(tuner, 4, paying, 4 * CPassTuner::kRetryWindows), 4u);
    // The rule allows fewer now: the next attempt already keeps to it.
    EXPECT_LE(tuner.Members(2), 2u);
    EXPECT_EQ(RunAttempts(tuner, 2, paying, 100), 2u);
}

TEST(PlanePassTuner, NoiseAloneKeepsTheRulesCount)
{
    // Every count costs the same on average, each window up to a third more or less: the tuner
    // spends nearly all of its time on the rule's count, which its trials leave only briefly.
    CPassTuner tuner;
    std::mt19937 rng(116);
    std::uniform_real_distribution<double> noise(-1.0 / 3.0, 1.0 / 3.0);
    constexpr int kWindows = 2000;
    int atRule = 0;
    for (int w = 0; w < kWindows; ++w)
    {
        const std::size_t members = tuner.Members(4);
        atRule += members == 4 ? 1 : 0;
        // One window each: a window's time over fewer blocks is a dearer window.
        const auto blocks = static_cast<std::size_t>(1600.0 / (1.0 + noise(rng)));
        tuner.Record(members, CPassTuner::kWindowNs, blocks);
    }
    EXPECT_GT(atRule, kWindows * 9 / 10);
}

TEST(PlanePassTuner, AttemptsOfAnotherCountOrWithoutBlocksMeasureNothing)
{
    CPassTuner tuner;
    ASSERT_EQ(tuner.Members(4), 4u);
    // Far more than a window of attempt time, but none of it from the count in use.
    for (int n = 0; n < 100; ++n)
    {
        tuner.Record(2, CPassTuner::kWindowNs, 16);
        tuner.Record(4, CPassTuner::kWindowNs, 0);
        tuner.Record(4, 0, 16);
    }
    EXPECT_EQ(tuner.Members(4), 4u);
}

} // namespace
