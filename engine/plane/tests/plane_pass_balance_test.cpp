// The pass balance against made-up member times: it moves blocks away from a member that runs
// out of its stretch later, settles without moving blocks to and fro, and starts again for
// another member count.
#include "plane/plane_pass_balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

using PlaneTwo::CPassBalance;

// A member's time: it starts `startNs` after the pass and takes `blockNs` for each of its blocks.
struct Member
{
    double startNs;
    double blockNs;
};

std::vector<std::int64_t> Finishes(const std::vector<Member> &members, const std::vector<std::size_t> &cuts)
{
    std::vector<std::int64_t> finish(members.size());
    for (std::size_t m = 0; m < members.size(); ++m)
        finish[m] = static_cast<std::int64_t>(members[m].startNs + members[m].blockNs * (cuts[m + 1] - cuts[m]));
    return finish;
}

double Longest(const std::vector<Member> &members, const std::vector<std::size_t> &cuts)
{
    const std::vector<std::int64_t> finish = Finishes(members, cuts);
    return static_cast<double>(*std::max_element(finish.begin(), finish.end()));
}

// Runs `windows` windows of passes; returns the cuts of every window.
std::vector<std::vector<std::size_t>> RunWindows(CPassBalance &balance, const std::vector<Member> &members,
                                          std::size_t computing, int windows)
{
    std::vector<std::vector<std::size_t>> seen;
    std::vector<std::size_t> cuts;
    for (int w = 0; w < windows; ++w)
    {
        for (std::uint32_t p = 0; p < CPassBalance::kWindowPasses; ++p)
        {
            balance.Cuts(members.size(), computing, cuts);
            balance.Record(Finishes(members, cuts));
        }
        seen.push_back(cuts);
    }
    return seen;
}

TEST(PassBalance, BlocksMoveFromTheLaterMembersAndStay)
{
    const struct
    {
        const char *name;
        std::vector<Member> members;
        std::size_t computing;
    } cases[] = {
        // The calling thread starts at once, the others about a block later; member 1's blocks
        // read more halos from other cores.
        {"late starts and a dearer member", {{0, 1000}, {900, 1600}, {900, 1000}, {900, 1100}}, 18},
        {"one slow processor of eight", {{0, 500}, {300, 500}, {300, 500}, {300, 1500}, {300, 500}, {300, 500},
                                          {300, 500}, {300, 500}},
         400},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        CPassBalance balance;
        std::vector<std::size_t> even;
        balance.Cuts(c.members.size(), c.computing, even);
        const auto windows = RunWindows(balance, c.members, c.computing, 400);
        const std::vector<std::size_t> &last = windows.back();
        // Far better than the even split, and within two blocks' time of the best any split of
        // whole blocks can do (every member's time no more than the mean plus a block).
        EXPECT_LT(Longest(c.members, last), Longest(c.members, even));
        double total = 0.0, dearest = 0.0;
        for (const Member &m : c.members)
            dearest = std::max(dearest, m.blockNs);
        const std::vector<std::int64_t> finish = Finishes(c.members, last);
        for (const std::int64_t f : finish)
            total += static_cast<double>(f);
        EXPECT_LE(Longest(c.members, last), total / c.members.size() + 2.0 * dearest);
        // Settled: the last hundred windows kept one placement.
        for (std::size_t w = windows.size() - 100; w < windows.size(); ++w)
            ASSERT_EQ(windows[w], last) << w;
        // Every member keeps at least one block.
        for (std::size_t m = 0; m + 1 < last.size(); ++m)
            EXPECT_LT(last[m], last[m + 1]);
    }
}

// Growth adds a computing block every few passes, far more often than a window closes: the
// windows go on measuring, and the slow member still ends with fewer blocks than the others.
TEST(PassBalance, BlocksMoveWhileThePlaneGrows)
{
    const std::vector<Member> members = {{0, 1000}, {300, 2000}, {300, 1000}, {300, 1000}};
    CPassBalance balance;
    std::vector<std::size_t> cuts;
    std::size_t computing = 40;
    for (int p = 0; p < 200 * static_cast<int>(CPassBalance::kWindowPasses); ++p)
    {
        if (p % 16 == 0 && computing < 400)
            ++computing;
        balance.Cuts(members.size(), computing, cuts);
        balance.Record(Finishes(members, cuts));
    }
    std::vector<std::size_t> even;
    CPassBalance().Cuts(members.size(), computing, even);
    EXPECT_LT(cuts[2] - cuts[1], even[2] - even[1]);
    EXPECT_LT(Longest(members, cuts), 0.8 * Longest(members, even));
}

TEST(PassBalance, UnmeasuredMembersMoveNothingAndAnotherCountStartsEven)
{
    CPassBalance balance;
    std::vector<std::size_t> cuts;
    // Member 2 never measured: only the cut between members 0 and 1 may move.
    for (int p = 0; p < 20 * static_cast<int>(CPassBalance::kWindowPasses); ++p)
    {
        balance.Cuts(3, 12, cuts);
        const std::int64_t finish[] = {static_cast<std::int64_t>(1000 * (cuts[1] - cuts[0])),
                                       static_cast<std::int64_t>(3000 * (cuts[2] - cuts[1])), -1};
        balance.Record(finish);
    }
    balance.Cuts(3, 12, cuts);
    EXPECT_GT(cuts[1], 4u); // member 1's blocks cost three times member 0's
    EXPECT_EQ(cuts[2], 8u);
    balance.Cuts(2, 12, cuts);
    EXPECT_EQ(cuts, (std::vector<std::size_t>{0, 6, 12}));
    // Fewer computing blocks than the shifts ask: still one block a member at least.
    balance.Cuts(3, 12, cuts);
    for (int p = 0; p < 40 * static_cast<int>(CPassBalance::kWindowPasses); ++p)
    {
        balance.Cuts(3, 12, cuts);
        const std::int64_t finish[] = {100, 100000, 100000};
        balance.Record(finish);
    }
    balance.Cuts(3, 3, cuts);
    EXPECT_EQ(cuts, (std::vector<std::size_t>{0, 1, 2, 3}));
}

} // namespace
