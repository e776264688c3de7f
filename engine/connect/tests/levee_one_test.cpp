// Levee breaches on the right bank of the plane-river test river, built and run through the flat
// interface. The river's levee crests stand 2 m above its bed at 0 and the plane's ground lies at
// 1 m, so a river 1.5 m deep triggers a breach at 1 m without overflowing its banks. Breach
// state reaches the breach in the connector's PostStep, so a breach can first open in the second
// global step.
#include "prconn_fixture.h"

#include "../../tests/log_capture.h"

#include "connect/levee_one.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace prconn::test;

constexpr float kTrigger = 1.0f;
constexpr float kNever = 100.0f;

// The overflow per metre of crest as the rule states it, in doubles: crest max(a, zr, zp);
// free overflow 1.55 h1 sqrt(h1), submerged from 1.5 h2 >= h1 on 4.03 h2 sqrt(h1 - h2).
double RuleOverflow(double a, double hr, double zr, bool wr, double hp, double zp, bool wp)
{
    const double c = std::max({a, zr, zp});
    const bool toPlane = hr > hp;
    const double up = std::max(hr, hp);
    const double down = std::min(hr, hp);
    if (c >= up || !(toPlane ? wr : wp) || up == down)
        return 0.0;
    const double h1 = up - c;
    const double h2 = (toPlane ? wp : wr) ? down - c : 0.0;
    const double sign = toPlane ? 1.0 : -1.0;
    if (1.5 * h2 >= h1)
        return sign * static_cast<double>(4.03f) * h2 * std::sqrt(h1 - h2);
    return sign * static_cast<double>(1.55f) * h1 * std::sqrt(h1);
}

struct BreachSetup
{
    double s;
    // Constant series unless pairs are given: (time since opening, value).
    float length = 10.0f;
    float crest = 0.5f;
    float trigger = kTrigger;
    std::vector<float> lengthPairs = {};
    std::vector<float> crestPairs = {};
    bool noLength = false;
    bool noCrest = false;
};

SkLeveeOneBreachHandle AddBreach(SkLeveeOneSimHandle sim, const BreachSetup &b)
{
    SkLeveeOneBreachHandle breach = SkLeveeOneSim_AddBreach(sim, b.s);
    SkLeveeOneBreach_SetPwriEqIsConfluenceZone(breach, SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(breach));
    const std::vector<float> length = b.lengthPairs.empty() ? std::vector<float>{0.0f, b.length} : b.lengthPairs;
    const std::vector<float> crest = b.crestPairs.empty() ? std::vector<float>{0.0f, b.crest} : b.crestPairs;
    if (!b.noLength)
        SkLeveeOneBreach_SetBreachLengthTs(breach, length.data(), static_cast<int>(length.size() / 2));
    if (!b.noCrest)
        SkLeveeOneBreach_SetBreachedLeveeGlevTs(breach, crest.data(), static_cast<int>(crest.size() / 2));
    SkLeveeOneBreach_SetBreachingRiverWlev(breach, b.trigger);
    SkLeveeOneBreach_SetOnewayRToP(breach, 0);
    SkLeveeOneBreach_SetBreachingOnewayRToP(breach, 0);
    SkLeveeOneBreach_SetSideOverFlowCoef(breach, 1.0f, -1.0f);
    return breach;
}

// The test river with a levee simulator on its right bank; the breaches are added by the test
// and coupled by Start.
class LeveeModel
{
public:
    explicit LeveeModel(const RiverSetup &setup = {})
    {
        m.ground.jMax = 20;
        m.BuildRiver(setup);
        m.Connect();
        sim = SkRiver_CreateLeveeOneSim(m.ctrl, m.conn, 1);
    }
    SkLeveeOneBreachHandle Add(const BreachSetup &b) { return AddBreach(sim, b); }
    void Couple(SkPRConnHandle conn, SkLeveeOneSimHandle levee)
    {
        SkLeveeOneSim_Configurate(levee);
        ASSERT_TRUE(SkPRConn_AddLeveeOneSim(conn, levee));
        ASSERT_TRUE(SkPRConn_ConfigurateWithLeveeOneSim(conn, levee));
    }
    void Start(float riverDepth, int groupPerRiver = 1)
    {
        Couple(m.conn, sim);
        SkCtrl_InitLeveeSimCtrl(m.ctrl, groupPerRiver);
        m.SetRiverDepth(riverDepth);
    }
    void Run(int steps)
    {
        for (int k = 0; k < steps; ++k)
            Step();
    }
    void Step()
    {
        const double t = SkCtrl_GetCurrentTime(m.ctrl) + 1.0;
        ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, t), t);
    }
    LeveeOne::CLeveeOneSim &Sim() { return *FromHandle<LeveeOne::CLeveeOneSim>(sim); }
    // The right-bank unit beginning at distance s.
    SkPRConnUnitHandle UnitAt(double s)
    {
        for (SkPRConnUnitHandle u : m.Units())
        {
            if (SkPRConnUnit_GetIsRight(u) && m.UnitOf(u).s == s)
                return u;
        }
        return nullptr;
    }

    Model m;
    SkLeveeOneSimHandle sim;
};

bool Open(SkLeveeOneBreachHandle b)
{
    return SkLeveeOneBreach_GetIsBreachedAndActive(b);
}

// ---- Confluence zones ----------------------------------------------------------------------

// A river of 20 rectangular cells 10 m apart, `width` metres between its walls.
SkRiverHandle WalledRiver(SkCtrlHandle ctrl, float width, int cells = 20)
{
    SkRiverHandle river = SkRiver_Create(ctrl);
    SkRiver_SetDtRange(river, 1.0f, 0.01f);
    for (int k = 0; k < cells; ++k)
    {
        const float xz[8] = {-width / 2, 5.0f, -width / 2, 0.0f, width / 2, 0.0f, width / 2, 5.0f};
        SkRiver_AddTr(river, k * 10.0, 0.03f, xz, 8, 0.01f);
    }
    SkRiver_AddLg(river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(river, (cells - 1) * 10.0, (cells - 1) * 10.0, 0.0);
    SkRiver_FinishLgTr(river);
    return river;
}

// A main river 10 m wide joined at cell 10 (s = 100) by a tributary of 10 cells (its last
// cell at s = 90); both get a levee simulator, made after the junction as the calculation
// program makes them.
struct Junction
{
    explicit Junction(float tributaryWidth)
    {
        main = WalledRiver(ctrl, 10.0f);
        trib = WalledRiver(ctrl, tributaryWidth, 10);
        SkRRConnHandle rr = SkRRConn_Create(ctrl);
        SkRRConn_SetSims(rr, main, trib);
        SkRRConn_Connect(rr, 10);
        mainSim = Levee(main);
        tribSim = Levee(trib);
    }
    ~Junction() { SkCtrl_Destroy(ctrl); }
    Junction(const Junction &) = delete;
    Junction &operator=(const Junction &) = delete;

    SkLeveeOneSimHandle Levee(SkRiverHandle river)
    {
        SkPRConnHandle conn = SkPRConn_Create(ctrl);
        SkPRConn_SetSims(conn, river, nullptr);
        return SkRiver_CreateLeveeOneSim(ctrl, conn, 0);
    }
    static int Zone(SkLeveeOneSimHandle sim, double s)
    {
        return SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(SkLeveeOneSim_AddBreach(sim, s));
    }

    SkCtrlHandle ctrl = SkCtrl_Create();
    SkRiverHandle main;
    SkRiverHandle trib;
    SkLeveeOneSimHandle mainSim;
    SkLeveeOneSimHandle tribSim;
};

struct ZoneCase
{
    float tributaryWidth;
    bool onMain;
    double s;
    int zone;
};

class LeveeConfluenceZone : public testing::TestWithParam<ZoneCase>
{
};

TEST_P(LeveeConfluenceZone, ReachesTwoWidthsUpstreamAndBelowTwoWidthsDownstream)
{
    const ZoneCase &c = GetParam();
    Junction j(c.tributaryWidth);
    EXPECT_EQ(Junction::Zone(c.onMain ? j.mainSim : j.tribSim, c.s), c.zone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeveeConfluenceZone,
    testing::Values(
        // Main river: w = 10 at s = 100; a tributary 0.3 w wide makes the zone [80, 120).
        ZoneCase{3.0f, true, 80.0, 1}, ZoneCase{3.0f, true, 119.0, 1}, ZoneCase{3.0f, true, 120.0, 0},
        ZoneCase{3.0f, true, 79.9, 0},
        // 0.29 w is too narrow for a zone on the main river.
        ZoneCase{2.9f, true, 100.0, 0},
        // The tributary's own zone uses its own width (3 m) at its last cell: [84, 96), and
        // 2.9 m still makes one there.
        ZoneCase{3.0f, false, 84.0, 1}, ZoneCase{3.0f, false, 95.9, 1}, ZoneCase{3.0f, false, 96.0, 0},
        ZoneCase{3.0f, false, 80.0, 0}, ZoneCase{2.9f, false, 90.0, 1}));

TEST(LeveeBreachSettings, TheZoneFlagInUseAndTheAngleInRadians)
{
    Junction j(3.0f);
    SkLeveeOneBreachHandle b = SkLeveeOneSim_AddBreach(j.mainSim, 100.0);
    const LeveeOne::CLeveeOneBreach &breach = *FromHandle<LeveeOne::CLeveeOneBreach>(b);
    SkLeveeOneBreach_SetPwriEqIsConfluenceZone(b, 0);
    EXPECT_EQ(breach.confluenceZone, 0);
    EXPECT_EQ(SkLeveeOneBreach_CalcPwriEqIsConfluenceZone(b), 1);
    EXPECT_EQ(breach.sideOverflowAngle, 3.1415927f);
    SkLeveeOneBreach_SetSideOverFlowCoef(b, 0.5f, 90.0f);
    EXPECT_EQ(breach.sideOverflowCoef, 0.5f);
    EXPECT_EQ(breach.sideOverflowAngle, 90.0f * 0.017453292f);
    // The largest length of a series is never below 0.
    const float shrinking[4] = {0.0f, -2.0f, 10.0f, -1.0f};
    SkLeveeOneBreach_SetBreachLengthTs(b, shrinking, 2);
    EXPECT_EQ(breach.largestLength, 0.0);
}

// ---- Stretch reservation -------------------------------------------------------------------

struct ReserveCase
{
    const char *name;
    double secondS;
    double secondProtection;
    bool secondOpens;
    std::vector<std::pair<double, double>> stretches;
};

class LeveeReservation : public testing::TestWithParam<ReserveCase>
{
};

TEST_P(LeveeReservation, TheFirstListedBreachClaimsItsLargestStretch)
{
    const ReserveCase &c = GetParam();
    LeveeModel lm;
    SkLeveeOneBreachHandle first = lm.Add({.s = 40.0});
    SkLeveeOneBreachHandle second = lm.Add({.s = c.secondS});
    SkLeveeOneBreach_SetProtectionTimeUntil(second, c.secondProtection);
    lm.Start(1.5f);
    for (int k = 0; k < 8; ++k)
    {
        lm.Step();
        if (!c.secondOpens)
        {
            EXPECT_EQ(SkLeveeOneBreach_GetCurrentBreachLength(second), 0.0) << k;
            EXPECT_EQ(SkLeveeOneBreach_GetBreachQa(second), 0.0) << k;
            EXPECT_FALSE(Open(second)) << k;
        }
    }
    EXPECT_TRUE(Open(first));
    EXPECT_EQ(SkLeveeOneBreach_GetCurrentBreachLength(first), 10.0);
    EXPECT_EQ(Open(second), c.secondOpens);
    EXPECT_EQ(lm.Sim().BreachedStretches(), c.stretches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeveeReservation,
    testing::Values(ReserveCase{"OverlapInTheSameStep", 45.0, 0.0, false, {{35.0, 45.0}}},
                    ReserveCase{"OverlapInALaterStep", 45.0, 4.0, false, {{35.0, 45.0}}},
                    ReserveCase{"TouchingStretchesMerge", 50.0, 0.0, true, {{35.0, 55.0}}},
                    ReserveCase{"ApartStayApart", 70.0, 4.0, true, {{35.0, 45.0}, {65.0, 75.0}}}),
    [](const testing::TestParamInfo<ReserveCase> &info) { return std::string(info.param.name); });

// ---- Triggers ------------------------------------------------------------------------------

struct PlaneTriggerCase
{
    int breachingOneway;
    bool opens;
};

class LeveePlaneTrigger : public testing::TestWithParam<PlaneTriggerCase>
{
};

TEST_P(LeveePlaneTrigger, APlaneAboveTheTriggerLevelOpensUnlessOnlyTheRiverMay)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0});
    SkLeveeOneBreach_SetBreachingOnewayRToP(b, GetParam().breachingOneway);
    lm.Start(0.5f);
    lm.m.SetPlaneLevel(1.5f);
    lm.Run(3);
    EXPECT_EQ(Open(b), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeveePlaneTrigger, testing::Values(PlaneTriggerCase{0, true}, PlaneTriggerCase{1, false}));

TEST(LeveeTrigger, AProtectionTimeHoldsEvenAboveTheTriggerLevel)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0});
    SkLeveeOneBreach_SetProtectionTimeUntil(b, 3600.0);
    lm.Start(1.5f);
    // The breach update of the step that ends at t runs at t - 1.
    ASSERT_EQ(SkCtrl_AdvanceTime(lm.m.ctrl, 3600.0), 3600.0);
    EXPECT_FALSE(Open(b));
    EXPECT_EQ(SkLeveeOneBreach_GetCurrentRiverWlev(b), 1.5f);
    lm.Step();
    EXPECT_TRUE(Open(b));
}

TEST(LeveeTrigger, ABreachWaitsForItsTurnAndOpensTheStepAfterTheRunBeforeIt)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle first = lm.Add({.s = 20.0, .trigger = kNever});
    SkLeveeOneBreachHandle second = lm.Add({.s = 70.0});
    SkLeveeOneBreach_SetPrecedence(second, 2.0f);
    SkLeveeOneBreach_SetPrecedence(first, 1.0f);
    lm.Start(1.5f);
    lm.Run(5);
    EXPECT_FALSE(Open(first));
    EXPECT_FALSE(Open(second));
    EXPECT_EQ(*FromHandle<LeveeOne::CLeveeOneBreach>(second)->precedenceState, 0);

    SkLeveeOneBreach_SetBreachingRiverWlev(first, kTrigger);
    lm.Step();
    EXPECT_TRUE(Open(first));
    EXPECT_FALSE(Open(second));
    lm.Step();
    EXPECT_TRUE(Open(second));
    EXPECT_EQ(*FromHandle<LeveeOne::CLeveeOneBreach>(second)->precedenceState, 2);
}

// A breach on a second river waits for one on the first only when all breaches share one order.
class LeveeGrouping : public testing::TestWithParam<int>
{
};

TEST_P(LeveeGrouping, WithoutGroupingTheBreachesOfTwoRiversShareOneOrder)
{
    const int perRiver = GetParam();
    LeveeModel lm;
    SkLeveeOneBreachHandle first = lm.Add({.s = 20.0, .trigger = kNever});
    SkLeveeOneBreach_SetPrecedence(first, 1.0f);

    SkRiverHandle other = SkRiver_Create(lm.m.ctrl);
    lm.m.BuildRiver(other, {.y = 153.0});
    SkPRConnHandle otherConn = lm.m.Connect(other, 1, [](SkPRConnHandle) {});
    SkLeveeOneSimHandle otherSim = SkRiver_CreateLeveeOneSim(lm.m.ctrl, otherConn, 1);
    SkLeveeOneBreachHandle second = AddBreach(otherSim, {.s = 20.0});
    SkLeveeOneBreach_SetPrecedence(second, 2.0f);
    lm.Couple(otherConn, otherSim);
    for (int c = 0; c < kCells; ++c)
    {
        const RiverOne::CellRef ref = FromHandle<RiverOne::CRiverOneSim>(other)->Locate(c);
        ref.unit->SetCurrentDepth(ref.slot, 1.5f);
    }
    lm.Start(1.5f, perRiver);
    lm.Run(4);
    EXPECT_FALSE(Open(first));
    EXPECT_EQ(Open(second), perRiver == 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, LeveeGrouping, testing::Values(0, 1));

// ---- Breach flow ---------------------------------------------------------------------------

// The overflow rule on levels whose heads are known: the coefficients are the floats 1.55 and
// 4.03 widened, and the one-way breach sees the plane at the lowest double.
struct OverflowCase
{
    const char *name;
    double crest, hr, zr;
    bool wr;
    double hp, zp;
    bool wp;
    double expected;
};

class LeveeOverflowRule : public testing::TestWithParam<OverflowCase>
{
};

TEST_P(LeveeOverflowRule, HeadsOverTheHighestCrest)
{
    const OverflowCase &c = GetParam();
    EXPECT_DOUBLE_EQ(LeveeOne::Overflow(c.crest, c.hr, c.zr, c.wr, c.hp, c.zp, c.wp), c.expected);
}

constexpr double kLowest = -1.7976931348623157e308;
constexpr double kFree = 1.5499999523162842;
constexpr double kSubmerged = 4.0300002098083496;

INSTANTIATE_TEST_SUITE_P(
    Cases, LeveeOverflowRule,
    testing::Values(
        OverflowCase{"FreeOneWay", 0.0, 1.0, -1.0, true, kLowest, kLowest, false, kFree},
        OverflowCase{"Submerged", 0.0, 1.0, -1.0, true, 0.8, -1.0, true, kSubmerged * 0.8 * std::sqrt(1.0 - 0.8)},
        // 1.5 h2 = h1 is already submerged.
        OverflowCase{"SubmergedAtTheLimit", 0.0, 1.5, -1.0, true, 1.0, -1.0, true, kSubmerged * std::sqrt(0.5)},
        // A dry plane below counts as no tail water.
        OverflowCase{"DryTailWater", 0.0, 1.0, -1.0, true, 0.8, -1.0, false, kFree},
        OverflowCase{"FromThePlane", 0.0, 0.8, -1.0, true, 1.0, -1.0, true, -kSubmerged * 0.8 * std::sqrt(1.0 - 0.8)},
        OverflowCase{"OverTheRiverBed", -2.0, 1.5, 0.5, true, kLowest, kLowest, false, kFree},
        OverflowCase{"OverThePlaneGround", -2.0, 1.5, -1.0, true, -3.0, 0.5, false, kFree},
        OverflowCase{"DryRiver", 0.0, 1.0, -1.0, false, kLowest, kLowest, false, 0.0},
        OverflowCase{"CrestAtTheLevel", 1.0, 1.0, -1.0, true, kLowest, kLowest, false, 0.0},
        OverflowCase{"EqualLevels", 0.0, 1.0, -1.0, true, 1.0, -1.0, true, 0.0}),
    [](const testing::TestParamInfo<OverflowCase> &info) { return std::string(info.param.name); });

struct FlowCase
{
    const char *name;
    float riverDepth;
    // Water level on the whole plane; 0 leaves it dry.
    float planeLevel;
    float crest;
    // Plane ground level given to the breach; NaN takes the cell's.
    float planeGlev;
};

class LeveeFlow : public testing::TestWithParam<FlowCase>
{
};

TEST_P(LeveeFlow, TheDischargePerMetreIsTheOverflowOverTheHighestCrest)
{
    const FlowCase &c = GetParam();
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0, .crest = c.crest});
    if (!std::isnan(c.planeGlev))
        SkLeveeOneBreach_SetPlaneGlev(b, c.planeGlev);
    lm.Start(c.riverDepth);
    if (c.planeLevel > 0.0f)
        lm.m.SetPlaneLevel(c.planeLevel);
    lm.Step();
    ASSERT_EQ(lm.m.UnitOf(lm.UnitAt(45.0)).planeI, 4);
    bool flowed = false;
    for (int k = 0; k < 3; ++k)
    {
        // What the connector fed the breach for this step.
        const double hr = SkLeveeOneBreach_GetCurrentRiverWlev(b);
        const double hp = SkLeveeOneBreach_GetCurrentPlaneWlev(b);
        const double zr = SkLeveeOneBreach_GetRiverBedGlev(b);
        const double zp = SkLeveeOneBreach_GetPlaneGlev(b);
        // The breach's centre unit stands on plane cell (4, 2); the breach water wets it.
        const bool planeWet = lm.m.PlaneWet(4, 2) && hp > zp;
        lm.Step();
        ASSERT_TRUE(Open(b));
        EXPECT_EQ(SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(b), c.crest);
        const double length = SkLeveeOneBreach_GetCurrentBreachLength(b);
        ASSERT_EQ(length, 10.0);
        const double expected = RuleOverflow(c.crest, hr, zr, true, hp, zp, planeWet);
        EXPECT_NEAR(SkLeveeOneBreach_GetBreachQa(b) / length, expected, 1e-12) << k;
        flowed = flowed || expected != 0.0;
    }
    EXPECT_TRUE(flowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeveeFlow,
    testing::Values(
        // Free overflow over the plane ground (1 m) above the breach crest.
        FlowCase{"OverThePlaneGround", 1.5f, 0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()},
        FlowCase{"OverTheBreachCrest", 1.5f, 0.0f, 1.2f, std::numeric_limits<float>::quiet_NaN()},
        FlowCase{"OverTheRiverBed", 1.5f, 0.0f, -0.5f, -1.0f},
        // 1.5 x 0.4 >= 0.5 above the plane ground: submerged.
        FlowCase{"Submerged", 1.5f, 1.4f, 0.5f, std::numeric_limits<float>::quiet_NaN()},
        // The plane stands higher and flows back into the river.
        FlowCase{"FromThePlane", 1.2f, 1.6f, 0.5f, std::numeric_limits<float>::quiet_NaN()}),
    [](const testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

TEST(LeveeFlowSeries, ADischargeSeriesPassesAtMostTheRiverDischarge)
{
    LeveeModel lm({.closeEnds = false});
    const float inflow[2] = {0.0f, 20.0f};
    SkRiver_AddBCondInletQTs(lm.m.river, 0, inflow, 1);
    const float sea[2] = {0.0f, 1.5f};
    SkRiver_AddBCondEstuary(lm.m.river, kCells - 1, sea, 1);
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0});
    // 0 to 30 m3/s over 30 s.
    const float series[4] = {0.0f, 0.0f, 30.0f, 30.0f};
    SkLeveeOneBreach_SetBreachQaTs(b, series, 2);
    lm.Start(1.5f);
    lm.Step();
    int limitedBySeries = 0;
    int limitedByRiver = 0;
    for (int k = 0; k < 28; ++k)
    {
        const double t = SkCtrl_GetCurrentTime(lm.m.ctrl);
        const double q = SkRiver_GetQ(lm.m.river)[FromHandle<CPRConnUnit>(lm.UnitAt(45.0))->riverCell];
        lm.Step();
        const double fromSeries = static_cast<double>(static_cast<float>(t));
        EXPECT_NEAR(SkLeveeOneBreach_GetBreachQa(b), std::min(fromSeries, q), 1e-5) << k;
        (fromSeries < q ? limitedBySeries : limitedByRiver) += 1;
    }
    EXPECT_GT(limitedBySeries, 0);
    EXPECT_GT(limitedByRiver, 0);
}

TEST(LeveeFlowSeries, TheBreachWidensAndLowersOnlyWhileWaterFlows)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b =
        lm.Add({.s = 45.0, .lengthPairs = {0.0f, 2.0f, 20.0f, 22.0f}, .crestPairs = {0.0f, 1.0f, 100.0f, 0.9f}});
    // The plane counts as empty: below a river at 0.9 m the crest holds all water back.
    SkLeveeOneBreach_SetOnewayRToP(b, 1);
    lm.Start(1.5f);
    int flowing = 0;
    int still = 0;
    for (float depth : {1.5f, 1.5f, 1.5f, 1.5f, 0.9f, 0.9f, 0.9f, 0.9f, 1.5f, 1.5f, 1.5f})
    {
        lm.m.SetRiverDepth(depth);
        lm.Step();
        if (!Open(b) && flowing == 0)
            continue;
        EXPECT_EQ(SkLeveeOneBreach_GetCurrentBreachLength(b), 2.0 + flowing);
        EXPECT_NEAR(SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(b), 1.0f - 0.001f * static_cast<float>(flowing), 1e-6f);
        (SkLeveeOneBreach_GetBreachQa(b) != 0.0 ? flowing : still) += 1;
    }
    EXPECT_GE(still, 3);
    EXPECT_GE(flowing, 6);
}

struct MissingCase
{
    bool noLength;
    bool noCrest;
};

class LeveeMissingSeries : public testing::TestWithParam<MissingCase>
{
};

TEST_P(LeveeMissingSeries, ABreachTriggeringWithoutItsShapeStaysClosed)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0, .noLength = GetParam().noLength, .noCrest = GetParam().noCrest});
    lm.Start(1.5f);
    const double river0 = lm.m.RiverVolume();
    lm.Run(4);
    EXPECT_FALSE(Open(b));
    EXPECT_EQ(SkLeveeOneBreach_GetBreachQa(b), 0.0);
    EXPECT_NEAR(lm.m.RiverVolume(), river0, 1e-6 * river0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeveeMissingSeries, testing::Values(MissingCase{true, false}, MissingCase{false, true}));

// ---- Coupling with the connector -----------------------------------------------------------

// The right-bank units of river cell 1 begin at s = 7, 10 and 15 (3, 5 and 2 m long); a breach
// of 8 m centred at s = 12 covers [8, 16].
TEST(LeveeCoupling, ABreachDrivesTheUnitsUnderItsStretchByTheirOverlaps)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 12.0, .length = 8.0f});
    lm.Start(1.5f);
    lm.Run(2);
    ASSERT_TRUE(Open(b));
    const double q = SkLeveeOneBreach_GetBreachQa(b) / 8.0;
    ASSERT_GT(q, 0.0);
    lm.Step();
    const std::vector<std::pair<double, float>> overlaps = {{7.0, 2.0f}, {10.0, 5.0f}, {15.0, 1.0f}};
    double moved = 0.0;
    for (const auto &[s, width] : overlaps)
    {
        SkPRConnUnitHandle u = lm.UnitAt(s);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(lm.m.UnitOf(u).width, width) << s;
        EXPECT_EQ(lm.m.UnitOf(u).fixedRateMode, 1) << s;
        EXPECT_NEAR(SkPRConnUnit_GetSumQa(u), q * width, 1e-5) << s;
        moved += SkPRConnUnit_GetSumQa(u);
    }
    double all = 0.0;
    for (SkPRConnUnitHandle u : lm.m.Units())
        all += SkPRConnUnit_GetSumQa(u);
    EXPECT_EQ(all, moved);
}

// A disabled unit under the stretch takes no part, in the breach's first step as at relinking.
TEST(LeveeCoupling, ADisabledUnitUnderTheStretchPassesNothing)
{
    LeveeModel lm;
    SkLeveeOneBreachHandle b = lm.Add({.s = 12.0, .length = 8.0f});
    SkPRConnUnit_SetEnable(lm.UnitAt(10.0), 0);
    lm.Start(1.5f);
    for (int k = 0; k < 4; ++k)
        lm.Step();
    ASSERT_TRUE(Open(b));
    EXPECT_EQ(SkPRConnUnit_GetSumQa(lm.UnitAt(10.0)), 0.0f);
    EXPECT_GT(SkPRConnUnit_GetSumQa(lm.UnitAt(7.0)), 0.0f);
    EXPECT_GT(SkPRConnUnit_GetSumQa(lm.UnitAt(15.0)), 0.0f);
}

TEST(LeveeCoupling, UnitsOnceDrivenKeepAZeroFixedRateWhenTheStretchMovesOff)
{
    LeveeModel lm;
    // 8 m, then 5 m and 2 m: [8, 16], [9.5, 14.5], [11, 13].
    SkLeveeOneBreachHandle b = lm.Add({.s = 12.0, .lengthPairs = {0.0f, 8.0f, 2.0f, 2.0f}});
    lm.Start(1.5f);
    lm.Run(5);
    ASSERT_EQ(SkLeveeOneBreach_GetCurrentBreachLength(b), 2.0);
    for (double s : {7.0, 15.0})
    {
        CPRConnUnit &unit = lm.m.UnitOf(lm.UnitAt(s));
        EXPECT_EQ(unit.fixedRateMode, 1) << s;
        EXPECT_EQ(unit.fixedRate, 0.0f) << s;
        EXPECT_EQ(unit.width, 0.0f) << s;
        SkPRConnUnit_ClearSumQa(lm.UnitAt(s));
    }
    lm.Run(2);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(lm.UnitAt(7.0)), 0.0f);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(lm.UnitAt(15.0)), 0.0f);
    EXPECT_GT(SkPRConnUnit_GetSumQa(lm.UnitAt(10.0)), 0.0f);
    EXPECT_EQ(lm.m.UnitOf(lm.UnitAt(10.0)).width, 2.0f);
}

struct GlevCase
{
    float given;
    float expected;
    const char *line;
};

class LeveePlaneGlev : public testing::TestWithParam<GlevCase>
{
};

// The centre unit of a breach at s = 12 is the one at s = 10, on plane cell (1, 2), whose ground
// lies at 0.7 m here.
TEST_P(LeveePlaneGlev, ABreachWithoutAPlaneGroundTakesItsCentreCellsAndLogsItsPlace)
{
    const GlevCase &c = GetParam();
    engine_test::LogCapture::Start();
    {
        Model m;
        m.ground.specialI = 1;
        m.ground.specialJ = 2;
        m.ground.specialGlev = 0.7f;
        m.BuildRiver();
        SkRiver_SetRiverId(m.river, 4);
        m.Connect();
        SkLeveeOneSimHandle sim = SkRiver_CreateLeveeOneSim(m.ctrl, m.conn, 1);
        SkLeveeOneBreachHandle b = AddBreach(sim, {.s = 12.0});
        if (!std::isnan(c.given))
            SkLeveeOneBreach_SetPlaneGlev(b, c.given);
        SkLeveeOneSim_Configurate(sim);
        SkPRConn_AddLeveeOneSim(m.conn, sim);
        engine_test::LogCapture::Clear();
        EXPECT_TRUE(SkPRConn_ConfigurateWithLeveeOneSim(m.conn, sim));
        EXPECT_EQ(SkLeveeOneBreach_GetPlaneGlev(b), c.expected);
    }
    engine_test::LogCapture::Stop();
    const std::vector<engine_test::LoggedLine> log = engine_test::LogCapture::Logged();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, 5);
    EXPECT_EQ(log[0].text, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeveePlaneGlev,
    testing::Values(GlevCase{std::numeric_limits<float>::quiet_NaN(), 0.7f,
                             "Set breach point, riverId=4, riverSCenter=12.000000, isRight=1, riverSeq=1, "
                             "planeX=10.000000, planeY=20.000000, planeI=1, planeJ=2, planeGlev=0.700000, "
                             "breachGlev=0.700000\n"},
                    GlevCase{0.25f, 0.25f,
                             "Set breach point, riverId=4, riverSCenter=12.000000, isRight=1, riverSeq=1, "
                             "planeX=10.000000, planeY=20.000000, planeI=1, planeJ=2, planeGlev=0.700000, "
                             "breachGlev=0.250000\n"}));

TEST(LeveeCoupling, OnlyALeveeSimulatorWithBreachesIsTaken)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    SkLeveeOneSimHandle sim = SkRiver_CreateLeveeOneSim(m.ctrl, m.conn, 0);
    EXPECT_FALSE(SkPRConn_ConfigurateWithLeveeOneSim(m.conn, sim)); // not added yet
    EXPECT_FALSE(SkPRConn_AddLeveeOneSim(m.conn, reinterpret_cast<SkLeveeOneSimHandle>(m.river)));
    EXPECT_TRUE(SkPRConn_AddLeveeOneSim(m.conn, sim));
    EXPECT_FALSE(SkPRConn_ConfigurateWithLeveeOneSim(m.conn, sim)); // no breach
    SkLeveeOneSim_AddBreach(sim, 30.0);
    EXPECT_TRUE(SkPRConn_ConfigurateWithLeveeOneSim(m.conn, sim));
    EXPECT_EQ(m.Conn().GetBankSlot(false).records.size(), 1u);
    EXPECT_TRUE(m.Conn().GetBankSlot(true).records.empty());
}

// ---- End to end ----------------------------------------------------------------------------

// An estuary holds the river at 1.5 m, above a breach crest of 1.2 m, next to a dry plane.
TEST(LeveeEndToEnd, TheRiverLosesWhatThePlaneGainsAndTheBreachPassed)
{
    LeveeModel lm({.closeEnds = false});
    const float none[2] = {0.0f, 0.0f};
    SkRiver_AddBCondInletQTs(lm.m.river, 0, none, 1);
    const float sea[2] = {0.0f, 1.5f};
    SkRiver_AddBCondEstuary(lm.m.river, kCells - 1, sea, 1);
    SkLeveeOneBreachHandle b = lm.Add({.s = 45.0, .crest = 1.2f});
    lm.Start(1.5f);
    const double plane0 = lm.m.PlaneVolume();
    ASSERT_EQ(plane0, 0.0);

    double passed = 0.0;
    double riverLoss = 0.0;
    for (int k = 0; k < 30; ++k)
    {
        // What the breach passes and what the river is to lose in the coming step.
        const double qa = SkLeveeOneBreach_GetBreachQa(b);
        double lateral = 0.0;
        for (int c = 0; c < kCells; ++c)
        {
            const RiverOne::CellRef ref = lm.m.River().Locate(c);
            lateral += ref.unit->QaConn[ref.slot];
        }
        const double t0 = SkCtrl_GetCurrentTime(lm.m.ctrl);
        lm.Step();
        const double dt = SkCtrl_GetCurrentTime(lm.m.ctrl) - t0;
        passed += qa * dt;
        riverLoss -= lateral * dt;
    }
    ASSERT_GT(passed, 50.0);
    double sums = 0.0;
    for (SkPRConnUnitHandle u : lm.m.Units())
        sums += SkPRConnUnit_GetSumQa(u);
    const double tolerance = 1e-5 * passed;
    EXPECT_NEAR(riverLoss, passed, tolerance);
    EXPECT_NEAR(sums, passed, tolerance);
    EXPECT_NEAR(lm.m.PlaneVolume() - plane0, passed, tolerance);
}

} // namespace
