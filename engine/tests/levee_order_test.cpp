// The precedence order of levee breaches, with stand-in entries.
#include "levee_sim_ctrl.h"
#include "sim_ctrl.h"

#include "stand_ins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

struct EntrySpec
{
    float key;
    std::uint8_t state;
};

// Distinct breach addresses; the order never looks behind them.
LeveeOne::CLeveeOneBreach *Breach(int i)
{
    // Static, so the same number gives the same address in every call and a test can name an entry
    // again later. Valid for i from 0 to 63.
    static char slots[64];
    return reinterpret_cast<LeveeOne::CLeveeOneBreach *>(&slots[i]);
}

std::vector<std::uint8_t> States(const CLeveeSimCtrl::EntryList &entries)
{
    std::vector<std::uint8_t> states;
    for (const auto &e : entries)
        states.push_back(e.state);
    return states;
}

// Entries with equal keys form a run, and the states are compared in list order after one advance.
struct OrderCase
{
    const char *name;
    std::vector<EntrySpec> entries; // in list order, already sorted as after initialisation
    std::vector<std::uint8_t> expected;
};

constexpr std::uint8_t W = kBreachWaiting, D = kBreachDue, B = kBreachBreached;

// The latest run with a breached entry decides. If all of that run is breached, the next run turns
// from waiting to due; otherwise nothing changes. In LatestBreachedRunDecides the run with key 1
// is complete, but key 2 holds one breached and one due entry, so key 3 keeps waiting. In
// LaterRunBreachedMarksItsNextRun keys 1 and 2 are complete, so both entries of key 3 become due
// while key 4 waits.
const OrderCase kOrderCases[] = {
    {"RunBreachedMarksNextRunDue", {{1, B}, {1, B}, {2, W}, {2, W}, {3, W}}, {B, B, D, D, W}},
    {"RunStillBreachingKeepsTheGroup", {{1, B}, {1, D}, {2, W}}, {B, D, W}},
    {"LastRunBreachedKeepsTheGroup", {{1, B}, {1, B}}, {B, B}},
    {"NothingBreachedKeepsTheGroup", {{1, D}, {2, W}}, {D, W}},
    {"LatestBreachedRunDecides", {{1, B}, {2, B}, {2, D}, {3, W}}, {B, B, D, W}},
    {"LaterRunBreachedMarksItsNextRun", {{1, B}, {2, B}, {3, W}, {3, W}, {4, W}}, {B, B, D, D, W}},
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class BreachOrder : public ::testing::TestWithParam<OrderCase>
{
};

// Every group is visited in each advance: a group still breaching (key 0) does not hold back
// the group after it.
TEST_P(BreachOrder, OneAdvanceMarksTheDueStatesInEveryGroup)
{
    const OrderCase &c = GetParam();
    CallLog log;
    CSimCtrl ctrl;
    // A simulator of this type must be registered first, since the controller has no breach order
    // without one.
    auto levee = std::make_unique<StandInSim>(log, "levee", 1.0, kSimTypeLeveeOne);
    ctrl.RegisterSim(std::move(levee));
    CLeveeSimCtrl *order = ctrl.GetLeveeSimCtrl();
    ASSERT_NE(order, nullptr);

    const std::vector<EntrySpec> stillBreaching = {{1, B}, {1, D}, {2, W}};
    // Runs on across both groups, so no two entries share a breach address.
    int breach = 0;
    for (const EntrySpec &e : stillBreaching)
        order->AddEntry(0, Breach(breach++), e.key);
    for (const EntrySpec &e : c.entries)
        order->AddEntry(1, Breach(breach++), e.key);
    // AddEntry takes no state, so the states are written in afterwards. This relies on each group
    // keeping its entries in the order they were added.
    for (std::size_t i = 0; i < stillBreaching.size(); ++i)
        order->Groups()[0][i].state = stillBreaching[i].state;
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        order->Groups()[1][i].state = c.entries[i].state;

    ASSERT_EQ(ctrl.AdvanceTime(1.0), 1.0);
    EXPECT_EQ(States(order->Groups()[0]), (std::vector<std::uint8_t>{B, D, W}));
    EXPECT_EQ(States(order->Groups()[1]), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BreachOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A controller with one levee-breach simulator, so that it has a breach order.
class BreachOrderInit : public ::testing::Test
{
protected:
    CLeveeSimCtrl *MakeOrder()
    {
        ctrl.RegisterSim(std::make_unique<StandInSim>(log, "levee", 1.0, kSimTypeLeveeOne));
        return ctrl.GetLeveeSimCtrl();
    }
    // Declared before the controller so that it is destroyed after it: the simulators the
    // controller owns hold a reference to this log.
    CallLog log;
    CSimCtrl ctrl;
};

TEST_F(BreachOrderInit, WithoutGroupingEveryEntryJoinsOneGroupAndTheFirstRunIsDue)
{
    CLeveeSimCtrl *order = MakeOrder();
    order->AddEntry(5, Breach(0), 2.0f);
    order->AddEntry(5, Breach(1), 1.0f);
    order->AddEntry(3, Breach(2), 1.0f);
    order->AddEntry(3, Breach(3), 0.5f);
    order->AddEntry(3, Breach(4), 0.5f);

    ctrl.InitLeveeSimCtrl(0);
    EXPECT_FALSE(order->GroupsPerRiver());
    ASSERT_EQ(order->Groups().size(), 1u);
    const auto &entries = order->Groups().at(CLeveeSimCtrl::kSingleGroupKey);
    // Map order (group 3 before group 5), then by key; equal keys keep that order.
    const std::vector<LeveeOne::CLeveeOneBreach *> breaches = {Breach(3), Breach(4), Breach(2), Breach(1),
                                                               Breach(0)};
    ASSERT_EQ(entries.size(), breaches.size());
    for (std::size_t i = 0; i < breaches.size(); ++i)
        EXPECT_EQ(entries[i].breach, breaches[i]) << i;
    // The two entries with key 0.5 are the first run, so both are due before anything has
    // breached. Keys 1.0 and 2.0 wait.
    EXPECT_EQ(States(entries), (std::vector<std::uint8_t>{D, D, W, W, W}));
    // Merging drops the old group numbers: an entry is now found under -1, and its former group 3
    // gives null.
    EXPECT_EQ(order->FindEntryState(-1, Breach(2)), &entries[2].state);
    EXPECT_EQ(order->FindEntryState(3, Breach(2)), nullptr);
}

TEST_F(BreachOrderInit, PerRiverEveryGroupGetsItsFirstRunDue)
{
    ctrl.InitLeveeSimCtrl(1); // nothing to prepare yet
    EXPECT_EQ(ctrl.GetLeveeSimCtrl(), nullptr);

    CLeveeSimCtrl *order = MakeOrder();
    order->AddEntry(1, Breach(0), 3.0f);
    order->AddEntry(1, Breach(1), 2.0f);
    order->AddEntry(1, Breach(2), 2.0f);
    order->AddEntry(0, Breach(3), 7.0f);
    ctrl.InitLeveeSimCtrl(1);
    ASSERT_EQ(order->Groups().size(), 2u);
    // Sorting moves the two entries with key 2.0 ahead of key 3.0, so Breach(0), added first, ends
    // up last and waits.
    EXPECT_EQ(States(order->Groups()[1]), (std::vector<std::uint8_t>{D, D, W}));
    EXPECT_EQ(order->Groups()[1][0].breach, Breach(1));
    // Each group is judged alone: key 7.0 is due here although group 1 holds smaller keys.
    EXPECT_EQ(States(order->Groups()[0]), (std::vector<std::uint8_t>{D}));
    EXPECT_EQ(*order->FindEntryState(1, Breach(0)), W);
}

} // namespace
