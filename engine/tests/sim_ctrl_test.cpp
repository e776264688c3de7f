// The controller's global step and time loop, driven with stand-in simulators and connectors.
#include "sim_ctrl.h"

#include "stand_ins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{

// Takes the raw pointer before the move empties the unique_ptr. The controller owns the simulator
// from then on, so the pointer is good only while the controller lives.
StandInSim *Register(CSimCtrl &ctrl, std::unique_ptr<StandInSim> sim)
{
    StandInSim *raw = sim.get();
    const int index = ctrl.RegisterSim(std::move(sim));
    raw->SetIndex(index);
    return raw;
}

// Works like Register, but connectors are numbered separately, so the first one also gets index 0.
StandInConn *Append(CSimCtrl &ctrl, std::unique_ptr<StandInConn> conn)
{
    StandInConn *raw = conn.get();
    raw->SetIndex(ctrl.AppendConn(std::move(conn)));
    return raw;
}

TEST(SimCtrlStep, CallsEveryOperationInItsPhaseAndRegistrationOrder)
{
    CallLog log;
    CSimCtrl ctrl;
    StandInSim *a = Register(ctrl, std::make_unique<StandInSim>(log, "a", 0.5));
    StandInSim *b = Register(ctrl, std::make_unique<StandInSim>(log, "b", 0.75));
    StandInConn *c = Append(ctrl, std::make_unique<StandInConn>(log, "c"));
    StandInConn *d = Append(ctrl, std::make_unique<StandInConn>(log, "d"));
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(c->GetIndex(), 0);
    EXPECT_EQ(d->GetIndex(), 1);
    b->lag = 0.125; // b ends its step short of the target: the exchange time is the smallest
    // Drops anything logged during registration, so that the list below holds one step and nothing
    // else.
    log.calls.clear();

    // The smallest GetDt is 0.5, so the step runs past the requested 0.25. With its lag b ends at
    // 0.5 - 0.125 = 0.375, which becomes the time reached and the time both connectors exchange
    // at. It is not below 0.25, so no second step follows.
    EXPECT_EQ(ctrl.AdvanceTime(0.25), 0.375);
    // Each phase finishes for all simulators before the next begins. GetType belongs to the search
    // for a plane whose step may need lowering; there is none here, so both simulators are asked
    // and no SetDt follows.
    const std::vector<std::string> expected = {
        "a.GetDt",          "b.GetDt",          "a.GetType",     "b.GetType",
        "a.SetTargetTime",  "b.SetTargetTime",  "a.Step",        "b.Step",
        "a.GetCurrentTime", "b.GetCurrentTime", "a.ClearConnQa", "b.ClearConnQa",
        "c.Exchange",       "d.Exchange",       "c.PostStep",    "d.PostStep"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(c->exchangeTimes, std::vector<double>{0.375});
    EXPECT_EQ(d->exchangeTimes, std::vector<double>{0.375});
}

// One row of the time-loop table. Simulators are given by type and GetDt; a setup advance
// with a first step of `setupDt` puts the controller at `start` before the advance under test.
struct SimSpec
{
    char type;
    double dt;
    StepFailure failure = StepFailure::None;
};

// The steps and lowered fields describe only the advance under test, not the setup advance. The
// lowered list needs one element per simulator, because the test indexes it by simulator number.
struct AdvanceCase
{
    const char *name;
    std::vector<SimSpec> sims;
    double start;  // current time before the advance (reached with a first step of that length)
    double target; // NaN allowed
    double expected;
    int steps;                  // Step calls on every simulator in the advance under test
    std::vector<float> lowered; // per simulator: the step SetDt gave it, NaN when not called
};

// Marks a SetDt that never came. NaN is unequal even to itself, so it has to be tested with isnan.
const float kNotLowered = std::nanf("");
const double kNaN = std::nan("");

// Steps are never shortened to hit the target: from 9.9 a step of 0.5 ends near 10.4, and the sum
// is written out so that it rounds as the controller's does. A NaN step never compares as smaller,
// so a lone one leaves kNoSimStep as the step length. A plane is lowered only if it is the first
// one and its step exceeds the global one; it gets the value as a float, hence the cast of 0.1.
// Failing rows still count one Step on each simulator.
const AdvanceCase kAdvanceCases[] = {
    {"TargetAtCurrentTime", {{kSimTypeRiver, 1.0}}, 4.0, 4.0, 4.0, 0, {kNotLowered}},
    {"TargetBelowCurrentTime", {{kSimTypeRiver, 1.0}}, 4.0, 3.0, 4.0, 0, {kNotLowered}},
    {"NaNTarget", {{kSimTypeRiver, 1.0}}, 4.0, kNaN, 4.0, 0, {kNotLowered}},
    {"NoSimulator", {}, 0.0, 10.0, kNoSimStep, 0, {}},
    {"SmallestStepRunsPastTheTarget",
     {{kSimTypeRiver, 0.5}, {kSimTypeBldgZero, 1.0}},
     9.9,
     10.0,
     9.9 + 0.5,
     1,
     {kNotLowered, kNotLowered}},
    {"SeveralStepsToTheTarget", {{kSimTypeRiver, 0.25}}, 0.0, 1.0, 1.0, 4, {kNotLowered}},
    {"IntCodeFailsTheRun",
     {{kSimTypeRiver, 0.5}, {kSimTypeRiver, 0.5, StepFailure::IntCode}},
     0.0,
     10.0,
     -1.0,
     1,
     {kNotLowered, kNotLowered}},
    {"FirstPlaneLoweredToTheGlobalStep",
     {{kSimTypePlane, 2.0}, {kSimTypeRiver, 0.1}, {kSimTypePlane, 3.0}},
     0.0,
     0.1,
     0.1,
     1,
     {static_cast<float>(0.1), kNotLowered, kNotLowered}},
    {"PlaneWithTheSmallestStepKeepsIt",
     {{kSimTypeRiver, 0.5}, {kSimTypePlane, 0.25}},
     0.0,
     0.25,
     0.25,
     1,
     {kNotLowered, kNotLowered}},
    {"OnlyTheFirstPlaneIsLookedAt",
     {{kSimTypeRiver, 1.0}, {kSimTypePlane, 0.5}, {kSimTypePlane, 4.0}},
     0.0,
     0.5,
     0.5,
     1,
     {kNotLowered, kNotLowered, kNotLowered}},
    {"NaNStepIgnored",
     {{kSimTypeRiver, kNaN}, {kSimTypeRiver, 0.5}},
     0.0,
     0.5,
     0.5,
     1,
     {kNotLowered, kNotLowered}},
    {"OnlyNaNStepsGiveTheNoStepLength", {{kSimTypeRiver, kNaN}}, 0.0, 1.0, kNoSimStep, 1, {kNotLowered}},
    {"ZeroStepFailsAtOnce", {{kSimTypeBldgZero, 0.0}}, 0.0, 10.0, -1.0, 1, {kNotLowered}},
    {"NegativeStepFailsAtOnce",
     {{kSimTypeRiver, 1.0}, {kSimTypeRiver, -1.0}},
     0.0,
     10.0,
     -1.0,
     1,
     {kNotLowered, kNotLowered}},
};

void PrintTo(const AdvanceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimCtrlAdvance : public ::testing::TestWithParam<AdvanceCase>
{
};

TEST_P(SimCtrlAdvance, AdvanceTimeAndGetDt)
{
    const AdvanceCase &c = GetParam();
    CallLog log;
    CSimCtrl ctrl;
    std::vector<StandInSim *> sims;
    for (std::size_t i = 0; i < c.sims.size(); ++i)
    {
        // The setup step takes every simulator to the start time in one step.
        auto sim = std::make_unique<StandInSim>(log, "s" + std::to_string(i), c.start, c.sims[i].type);
        sims.push_back(Register(ctrl, std::move(sim)));
    }
    // A new controller already stands at time 0, so rows starting there need no setup advance.
    if (c.start > 0.0)
    {
        // Each simulator still reports the start time as its step, so one global step from 0 lands
        // exactly on it.
        ASSERT_EQ(ctrl.AdvanceTime(c.start), c.start);
    }
    for (std::size_t i = 0; i < sims.size(); ++i)
    {
        // The steps under test go in only now, and the counters are reset, so that the setup
        // advance leaves no trace in the checks.
        sims[i]->SetDtValue(c.sims[i].dt);
        sims[i]->failure = c.sims[i].failure;
        sims[i]->steps = 0;
        sims[i]->loweredTo = kNotLowered;
    }
    // Finds the smallest step as the controller should: the strict comparison skips NaN, and an
    // empty list leaves kNoSimStep.
    double expectedDt = kNoSimStep;
    for (const SimSpec &s : c.sims)
        if (s.dt < expectedDt)
            expectedDt = s.dt;
    EXPECT_EQ(ctrl.GetDt(), expectedDt);
    // GetDt above asked the simulators for their steps and was logged, which would break the check
    // for an empty log.
    log.calls.clear();

    const double reached = ctrl.AdvanceTime(c.target);
    EXPECT_EQ(reached, c.expected);
    // The target is compared with the current time before any simulator is asked for its step, so
    // not even a GetDt call may appear.
    if (c.steps == 0 && c.expected >= 0.0)
    {
        EXPECT_TRUE(log.calls.empty()) << "a target not ahead of the current time ran a step";
    }
    for (std::size_t i = 0; i < sims.size(); ++i)
    {
        EXPECT_EQ(sims[i]->steps, c.steps) << "simulator " << i;
        if (std::isnan(c.lowered[i]))
        {
            EXPECT_TRUE(std::isnan(sims[i]->loweredTo)) << "simulator " << i << " was lowered";
        }
        else
        {
            EXPECT_EQ(sims[i]->loweredTo, c.lowered[i]) << "simulator " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimCtrlAdvance, ::testing::ValuesIn(kAdvanceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SimCtrlAdvanceFailure, OtherExceptionsReachTheCaller)
{
    CallLog log;
    CSimCtrl ctrl;
    Register(ctrl, std::make_unique<StandInSim>(log, "a", 0.5));
    StandInSim *b = Register(ctrl, std::make_unique<StandInSim>(log, "b", 0.5));
    // Unlike an int, which turns into a result of -1, this exception must leave AdvanceTime
    // unchanged.
    b->failure = StepFailure::RuntimeError;
    EXPECT_THROW(ctrl.AdvanceTime(1.0), std::runtime_error);
}

// Notes its id in a list shared by the updaters of a test, then fails if asked to. The id goes in
// before the throw, so an updater that fails still shows as visited.
class StandInAssim : public CBaseAssim
{
public:
    StandInAssim(std::vector<int> &order, int id, StepFailure failure)
        : m_order(order), m_id(id), m_failure(failure)
    {
    }
    void Update(double) override
    {
        m_order.push_back(m_id);
        if (m_failure == StepFailure::IntCode)
            throw 2;
        if (m_failure == StepFailure::RuntimeError)
            throw std::logic_error("not an engine code");
    }
    char GetType() const override { return 20; }
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }

private:
    std::vector<int> &m_order;
    int m_id;
    StepFailure m_failure;
    int m_index = -1;
};

TEST(AssimCtrl, UpdatesInOrderAndStopsAtAnIntCode)
{
    std::vector<int> order;
    CSimCtrl ctrl;
    CAssimCtrl *list = ctrl.CreateAssimCtrl();
    // Append returns the position in the list, which here equals the id.
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(list->Append(std::make_unique<StandInAssim>(order, id, StepFailure::None)), id);
    EXPECT_EQ(list->Update(1.0), 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    // A further call makes a new list the controller's current one. The pointer to the earlier
    // list is not used from here on.
    CAssimCtrl *failing = ctrl.CreateAssimCtrl();
    EXPECT_EQ(ctrl.GetAssimCtrl(), failing);
    failing->Append(std::make_unique<StandInAssim>(order, 10, StepFailure::None));
    failing->Append(std::make_unique<StandInAssim>(order, 11, StepFailure::IntCode));
    failing->Append(std::make_unique<StandInAssim>(order, 12, StepFailure::None));
    order.clear();
    // Updater 11 throws an int, which Update turns into -1. Updater 12 is then never reached.
    EXPECT_EQ(failing->Update(1.0), -1);
    EXPECT_EQ(order, (std::vector<int>{10, 11}));

    CAssimCtrl *throwing = ctrl.CreateAssimCtrl();
    throwing->Append(std::make_unique<StandInAssim>(order, 20, StepFailure::RuntimeError));
    EXPECT_THROW(throwing->Update(1.0), std::logic_error);
}

TEST(SimCtrlRegistration, LeveeBreachSimulatorsShareOneBreachOrder)
{
    CallLog log;
    CSimCtrl ctrl;
    StandInSim *river = Register(ctrl, std::make_unique<StandInSim>(log, "r", 1.0));
    // A river simulator alone creates no breach order; the first levee-breach simulator does, and
    // the second is given the same one.
    EXPECT_EQ(ctrl.GetLeveeSimCtrl(), nullptr);
    StandInSim *left = Register(ctrl, std::make_unique<StandInSim>(log, "l", 1.0, kSimTypeLeveeOne));
    StandInSim *right = Register(ctrl, std::make_unique<StandInSim>(log, "rr", 1.0, kSimTypeLeveeOne));
    ASSERT_NE(ctrl.GetLeveeSimCtrl(), nullptr);
    EXPECT_EQ(left->levee, ctrl.GetLeveeSimCtrl());
    EXPECT_EQ(right->levee, ctrl.GetLeveeSimCtrl());
    EXPECT_EQ(river->levee, nullptr);
    // A null simulator is refused with -1 and takes no place in the list, so the size stays at 3.
    EXPECT_EQ(ctrl.RegisterSim(nullptr), -1);
    EXPECT_EQ(ctrl.Sims().size(), 3u);
}

} // namespace
