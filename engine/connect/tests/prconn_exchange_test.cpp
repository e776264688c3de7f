// The lateral units' exchange over the bank crest, the volumes the connector sums, and the
// connector's coupling of the two steps and its active list, stepped by the controller.
#include "prconn_fixture.h"

#include "connect/br_conn.h"
#include "plane/plane_bcond.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace prconn::test
{
namespace
{

// Discharge per metre of bank (m2/s, positive from the river to the plane) by Honma's weir
// formulas, for a river level r, a plane level p and the crest c, written out per case.
using PerMetre = double (*)(double r, double p, double c, bool right);

double Complete(double r, double, double c, bool)
{
    return 1.55 * std::sqrt(r - c) * (r - c);
}
double CompleteHalf(double r, double p, double c, bool right)
{
    return 0.5 * Complete(r, p, c, right);
}
double Submerged(double r, double p, double c, bool)
{
    return 4.03 * std::sqrt((r - c) - (p - c)) * (p - c);
}
double ReturnComplete(double, double p, double c, bool)
{
    return -1.55 * std::sqrt(p - c) * (p - c);
}
double None(double, double, double, bool)
{
    return 0.0;
}
double LeftComplete(double r, double p, double c, bool right)
{
    return right ? 0.0 : Complete(r, p, c, right);
}

struct ExchangeCase
{
    const char *name;
    float riverDepth;
    float planeGround;
    // The plane's water level, or below the ground for a dry plane.
    float planeLevel;
    int oneway;
    float coefficient;
    int sectionMode;
    bool rightOutsideGroundData;
    PerMetre perMetre;
    // The plane's water level follows from the river's level at the first exchange: 0 as
    // given, 1 exactly at it, 2 the lowest level for which 1.5 h2 >= h1 (h1, h2 the river's and
    // the plane's height above the crest), 3 the level just below that.
    int fromRiver = 0;
};

// Half-second steps keep both simulators at one step length throughout.
constexpr float kStep = 0.5f;

Model &Build(Model &m, const ExchangeCase &c)
{
    m.ground.glev = c.planeGround;
    if (c.rightOutsideGroundData)
        m.ground.noDataRows = {2};
    m.BuildRiver({.dtMax = kStep, .sectionMode = c.sectionMode, .coefficient = c.coefficient});
    m.Connect(c.oneway);
    m.SetRiverDepth(c.riverDepth);
    return m;
}

// The river's level once it has taken its first step at rest: the level its cells show at the
// first exchange, whatever the plane holds.
float RiverLevelAtFirstExchange(const ExchangeCase &c)
{
    Model m(kStep);
    Build(m, c);
    EXPECT_EQ(SkCtrl_AdvanceTime(m.ctrl, kStep), kStep);
    const float *level = SkRiver_GetWlev(m.river);
    for (int k = 1; k < kCells; ++k)
        EXPECT_EQ(level[k], level[0]);
    return level[0];
}

class PRConnExchange : public testing::TestWithParam<ExchangeCase>
{
};

// After one step the units read both simulators' levels and set their rates; the next step
// applies them to the river and the plane, and its exchange adds them to the sums.
TEST_P(PRConnExchange, MovesWhatTheWeirFormulaGivesAndTheRiverLosesWhatThePlaneGains)
{
    const ExchangeCase &c = GetParam();
    float planeLevel = c.planeLevel;
    if (c.fromRiver != 0)
    {
        const float r = RiverLevelAtFirstExchange(c);
        planeLevel = r;
        if (c.fromRiver >= 2)
        {
            // Worked in single precision, as the units compare.
            const float h1 = r - kCrest;
            planeLevel = kCrest + h1 / 1.5f;
            while (1.5f * (planeLevel - kCrest) >= h1)
                planeLevel = std::nextafter(planeLevel, 0.0f);
            while (1.5f * (planeLevel - kCrest) < h1)
                planeLevel = std::nextafter(planeLevel, 10.0f);
            if (c.fromRiver == 3)
                planeLevel = std::nextafter(planeLevel, 0.0f);
        }
    }
    Model m(kStep);
    Build(m, c);
    if (planeLevel > c.planeGround)
        m.SetPlaneLevel(planeLevel);

    const double t1 = SkCtrl_AdvanceTime(m.ctrl, kStep);
    ASSERT_EQ(t1, kStep);
    std::vector<float> riverLevel(SkRiver_GetWlev(m.river), SkRiver_GetWlev(m.river) + kCells);
    const double river1 = m.RiverVolume();
    const double plane1 = m.PlaneVolume();
    std::vector<double> expected;
    for (SkPRConnUnitHandle u : m.Units())
    {
        const int i = SkPRConnUnit_GetPlaneI(u);
        const int j = SkPRConnUnit_GetPlaneJ(u);
        const double crest = std::max(SkPRConnUnit_GetLeveelev(u), SkPRConnUnit_GetPlaneGlev(u));
        const double r = riverLevel[static_cast<std::size_t>(SkPRConnUnit_GetRiverI(u))];
        const double p = m.PlaneLevel(i, j);
        expected.push_back(c.perMetre(r, p, crest, SkPRConnUnit_GetIsRight(u)) * SkPRConnUnit_GetLength(u));
        EXPECT_EQ(SkPRConnUnit_GetSumQa(u), 0.0f);
    }
    if (c.fromRiver != 0)
    {
        ASSERT_EQ(m.PlaneLevel(5, 2), planeLevel);
    }

    // One global step.
    const double t2 = SkCtrl_AdvanceTime(m.ctrl, t1 + 1e-6);
    ASSERT_EQ(t2, t1 + kStep);
    double moved = 0.0;
    double intoPlane = 0.0;
    std::size_t k = 0;
    for (SkPRConnUnitHandle u : m.Units())
    {
        const double sum = SkPRConnUnit_GetSumQa(u);
        EXPECT_NEAR(sum, expected[k] * kStep, 1e-5 * std::abs(expected[k]) + 1e-9) << k;
        moved += sum;
        if (!(c.rightOutsideGroundData && SkPRConnUnit_GetIsRight(u)))
            intoPlane += sum;
        ++k;
    }
    const double tolerance = 1e-4 * std::abs(moved) + 1e-3;
    EXPECT_NEAR(river1 - m.RiverVolume(), moved, tolerance);
    EXPECT_NEAR(m.PlaneVolume() - plane1, intoPlane, tolerance);
}

// Bed 0, levee crests 2 m, plane ground 1 m unless given: the weir crest is the levee crest.
INSTANTIATE_TEST_SUITE_P(
    Cases, PRConnExchange,
    testing::Values(
        // River 1 m above the crest, dry plane: complete overflow.
        ExchangeCase{"CompleteOntoADryPlane", 3.0f, 1.0f, 0.0f, 0, 1.0f, 0, false, Complete},
        // River 2 m, plane 1.6 m above the crest: 1.5 x 1.6 >= 2, submerged.
        ExchangeCase{"Submerged", 4.0f, 1.0f, 3.6f, 0, 1.0f, 0, false, Submerged},
        // About 1.5 m and 1 m above the crest: the submerged form from 1.5 h2 = h1 on.
        ExchangeCase{"SubmergedFromTheSwitchOn", 3.5f, 1.0f, 0.0f, 0, 1.0f, 0, false, Submerged, 2},
        ExchangeCase{"CompleteJustBelowTheSwitch", 3.5f, 1.0f, 0.0f, 0, 1.0f, 0, false, Complete, 3},
        // Plane 0.5 m above the crest: 1.5 x 0.5 < 2, complete over a wet low side.
        ExchangeCase{"CompleteOverAWetLowSide", 4.0f, 1.0f, 2.5f, 0, 1.0f, 0, false, Complete},
        ExchangeCase{"CoefficientFromRiverToPlane", 3.0f, 1.0f, 0.0f, 0, 0.5f, 0, false, CompleteHalf},
        // River below its crest (no bank bit), wet plane above it: water returns at the full
        // length, without the coefficient.
        ExchangeCase{"ReturnFlowWithoutBankBit", 1.5f, 1.0f, 2.5f, 0, 0.5f, 0, false, ReturnComplete},
        ExchangeCase{"EqualLevels", 3.0f, 1.0f, 0.0f, 0, 1.0f, 0, false, None, 1},
        ExchangeCase{"CrestAboveBothLevels", 1.8f, 1.0f, 1.5f, 0, 1.0f, 0, false, None},
        // The plane stands higher but holds less than the wet depth: it is the dry high side.
        ExchangeCase{"DryHighSide", 2.5f, 3.0f, 3.0005f, 0, 1.0f, 0, false, None},
        // The right crest's excess is hidden from the depth code: only the left bank flows.
        ExchangeCase{"RiverToPlaneNeedsTheBankBit", 3.0f, 1.0f, 0.0f, 0, 1.0f, 1, false, LeftComplete},
        // One-way units spill over the levee crest; where the plane lies outside the ground
        // data it receives nothing.
        ExchangeCase{"OneWaySpills", 3.0f, 1.0f, 0.0f, 1, 1.0f, 0, true, Complete}),
    [](const testing::TestParamInfo<ExchangeCase> &info) { return std::string(info.param.name); });

struct WidthCase
{
    const char *name;
    double s1;
    double s2;
    int reverse;
    float riverDepth;
    float planeLevel;
    // Distance at which the right-bank unit under test begins, and the metres it exchanges over.
    double unitS;
    float metres;
    PerMetre perMetre;
};

class PRConnExchangeWidth : public testing::TestWithParam<WidthCase>
{
};

// Inside an overflow section a unit exchanges over its narrowed width where its width select
// says so (bit 2 from the river to the plane, bit 1 back), else over its length.
TEST_P(PRConnExchangeWidth, OverflowSectionsChooseWidthOrLength)
{
    const WidthCase &c = GetParam();
    Model m(kStep);
    m.BuildRiver({.dtMax = kStep});
    SkRiver_SetEnableOverflowSection(m.river, c.s1, c.s2, 1, 0);
    SkRiver_SetEnableReverseOverflow(m.river, c.reverse);
    m.Connect(0);
    m.SetRiverDepth(c.riverDepth);
    if (c.planeLevel > 1.0f)
        m.SetPlaneLevel(c.planeLevel);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, kStep), kStep);
    SkPRConnUnitHandle unit = nullptr;
    for (SkPRConnUnitHandle u : m.Units())
    {
        if (SkPRConnUnit_GetIsRight(u) && m.UnitOf(u).s == c.unitS)
            unit = u;
    }
    ASSERT_NE(unit, nullptr);
    const double r = SkRiver_GetWlev(m.river)[SkPRConnUnit_GetRiverI(unit)];
    const double p = m.PlaneLevel(SkPRConnUnit_GetPlaneI(unit), SkPRConnUnit_GetPlaneJ(unit));
    const double expected = c.perMetre(r, p, kCrest, true) * c.metres * kStep;
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 2 * kStep), 2 * kStep);
    EXPECT_NEAR(SkPRConnUnit_GetSumQa(unit), expected, 1e-5 * std::abs(expected) + 1e-9);
}

// The unit at s = 0 is 5 m long, the one at s = 10 as well. Code 3 (no reverse overflow) sets
// both width-select bits, code 2 only the river-to-plane one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PRConnExchangeWidth,
    testing::Values(WidthCase{"ReturnOverTheWidthWithCode3", 1.0, 2.0, 0, 1.5f, 2.5f, 0.0, 4.0f, ReturnComplete},
                    WidthCase{"ReturnOverTheLengthWithCode2", 10.0, 14.95, 1, 1.5f, 2.5f, 10.0, 5.0f, ReturnComplete},
                    WidthCase{"NothingOnceDisabledWithCode3", 10.0, 14.95, 0, 1.5f, 2.5f, 10.0, 0.0f, ReturnComplete},
                    WidthCase{"OutOverTheWidthWithCode2", 10.0, 14.95, 1, 3.0f, 0.0f, 10.0, 0.0f, Complete},
                    WidthCase{"OutOverTheWidthWithCode3", 1.0, 2.0, 0, 3.0f, 0.0f, 0.0, 4.0f, Complete},
                    WidthCase{"UntouchedUnitsUseTheirLength", 1.0, 2.0, 0, 1.5f, 2.5f, 5.0, 2.0f, ReturnComplete}),
    [](const testing::TestParamInfo<WidthCase> &info) { return std::string(info.param.name); });

TEST(PRConnExchangeLayout, OutsideTheGroundDataOneUnitPerRiverCellSpillsOverTheWholeStretch)
{
    Model m;
    m.ground.noDataRows = {2};
    m.BuildRiver();
    m.Connect();
    std::vector<float> lengths;
    for (SkPRConnUnitHandle u : m.Units())
    {
        if (SkPRConnUnit_GetIsRight(u))
        {
            EXPECT_EQ(SkPRConnUnit_GetRiverI(u), static_cast<int>(lengths.size()));
            lengths.push_back(SkPRConnUnit_GetLength(u));
            EXPECT_EQ(m.UnitOf(u).width, SkPRConnUnit_GetLength(u));
        }
    }
    const std::vector<float> byHand = {7, 10, 10, 10, 10, 10, 10, 10, 10, 3};
    EXPECT_EQ(lengths, byHand);
}

TEST(PRConnSums, TenSecondsAtTwoCubicMetresPerSecondSumTwenty)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    m.SetRiverDepth(1.0f);
    // A unit driven at a fixed rate, as a levee breach drives it: 2 m3/s over its 1 m width.
    CPRConnUnit &unit = m.UnitOf(m.Units()[10]);
    unit.fixedRateMode = 1;
    unit.fixedRate = 2.0f;
    unit.width = 1.0f;
    SkPRConnUnitHandle handle = m.Units()[10];

    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(handle), 0.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 11.0), 11.0);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(handle), 20.0f);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(handle), 20.0f);
    SkPRConnUnit_ClearSumQa(handle);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(handle), 0.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 12.0), 12.0);
    EXPECT_EQ(SkPRConnUnit_GetSumQa(handle), 2.0f);
}

TEST(PRConnSums, OverARunTheUnitsMoveWhatTheRiverLosesAndThePlaneGains)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    m.SetRiverDepth(2.8f);
    const double river0 = m.RiverVolume();
    const double plane0 = m.PlaneVolume();
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 40.0), 40.0);
    double moved = 0.0;
    for (SkPRConnUnitHandle u : m.Units())
        moved += SkPRConnUnit_GetSumQa(u);
    EXPECT_GT(moved, 100.0);
    EXPECT_NEAR(river0 - m.RiverVolume(), moved, 1e-4 * moved);
    EXPECT_NEAR(m.PlaneVolume() - plane0, moved, 1e-4 * moved);
}

TEST(PRConnExchangeSteps, TheFirstExchangeDisablesUnitsOnInvalidCellsAndIndexesTheRest)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    SkPlane_ActivateCell(m.plane, 4, 2, 0);
    m.SetRiverDepth(3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
    std::size_t enabled = 0;
    for (SkPRConnUnitHandle u : m.Units())
    {
        const bool onClosedCell = SkPRConnUnit_GetPlaneI(u) == 4 && SkPRConnUnit_GetPlaneJ(u) == 2;
        EXPECT_EQ(m.UnitOf(u).enabled, onClosedCell ? 0 : 1);
        enabled += onClosedCell ? 0 : 1;
    }
    // Every enabled unit overflows, and only those are listed.
    EXPECT_EQ(m.Conn().ActiveUnits().size(), enabled);
    EXPECT_EQ(enabled, 54u - 3u);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 2.0), 2.0);
    for (SkPRConnUnitHandle u : m.Units())
        EXPECT_EQ(SkPRConnUnit_GetSumQa(u) > 0.0f, m.UnitOf(u).enabled == 1);
}

struct StepCase
{
    float riverDtMax;
    float capped;
};

class PRConnCoupledStep : public testing::TestWithParam<StepCase>
{
};

TEST_P(PRConnCoupledStep, BothSimulatorsStepNoLongerThanTheShorterStep)
{
    Model m;
    m.BuildRiver({.dtMax = GetParam().riverDtMax});
    m.Connect();
    m.SetRiverDepth(1.0f);
    ASSERT_GT(SkCtrl_AdvanceTime(m.ctrl, 1.0), 0.0);
    EXPECT_EQ(m.River().GetDtCap(), GetParam().capped);
    EXPECT_EQ(m.Plane().GetDtCap(), GetParam().capped);
    // Every exchange caps both again; the river steps no longer than the plane.
    ASSERT_GT(SkCtrl_AdvanceTime(m.ctrl, 5.0), 0.0);
    EXPECT_EQ(m.River().GetDtCap(), GetParam().capped);
    EXPECT_EQ(m.Plane().GetDtCap(), GetParam().capped);
    EXPECT_LE(m.River().GetDt(), 1.0);
}

// The plane steps 1 s.
INSTANTIATE_TEST_SUITE_P(Cases, PRConnCoupledStep, testing::Values(StepCase{2.0f, 1.0f}, StepCase{0.5f, 0.5f}));

TEST(PRConnActiveList, WithTheDefaultIntervalUnitsJoinAtTheNextExchange)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    m.SetRiverDepth(3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 2.0), 2.0);
    EXPECT_GT(SkPRConnUnit_GetSumQa(m.Units()[0]), 0.0f);
}

TEST(PRConnActiveList, WithALongIntervalAnOverflowingUnitWaitsForTheRebuild)
{
    Model m;
    m.BuildRiver();
    m.Connect(1, [](SkPRConnHandle c) { SkPRConn_SetLinkUpdateInterval(c, 600.0); });
    m.SetRiverDepth(3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 599.0), 599.0);
    EXPECT_TRUE(m.Conn().ActiveUnits().empty());
    for (SkPRConnUnitHandle u : m.Units())
        EXPECT_EQ(SkPRConnUnit_GetSumQa(u), 0.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 600.0), 600.0);
    EXPECT_EQ(m.Conn().ActiveUnits().size(), 54u);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 601.0), 601.0);
    EXPECT_GT(SkPRConnUnit_GetSumQa(m.Units()[0]), 0.0f);
}

TEST(PRConnActiveList, ARiverBelowItsCrestsBesideADryPlaneListsNothing)
{
    Model m;
    m.BuildRiver();
    m.Connect(0);
    m.SetRiverDepth(1.5f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 3.0), 3.0);
    EXPECT_FALSE(m.River().AnyOver());
    EXPECT_TRUE(m.Conn().ActiveUnits().empty());
    for (SkPRConnUnitHandle u : m.Units())
        EXPECT_EQ(SkPRConnUnit_GetSumQa(u), 0.0f);
}

TEST(PRConnActiveList, ADisabledConnectorExchangesNothing)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    SkPRConn_SetEnable(m.conn, 0);
    m.SetRiverDepth(3.0f);
    const double river0 = m.RiverVolume();
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 3.0), 3.0);
    EXPECT_TRUE(m.Conn().ActiveUnits().empty());
    EXPECT_EQ(m.RiverVolume(), river0);
}

TEST(PRConnInterface, GetStateFillsUnitsOnlyAndIterationEndsWithNull)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    const int n = SkPRConn_GetUnitNum(m.conn);
    ASSERT_EQ(n, 54);
    // The fourth unit of the left bank (see the layout test): river cell 8 on plane cell (8, 7).
    tagPRConnUnitState state{};
    ASSERT_TRUE(SkPRConn_GetState(m.conn, 30, &state));
    EXPECT_EQ(state.riverCell, 8);
    EXPECT_EQ(state.isRight, 0);
    EXPECT_EQ(state.planeI, 8);
    EXPECT_EQ(state.planeJ, 7);
    ASSERT_TRUE(SkPRConn_GetState(m.conn, 0, &state));
    EXPECT_EQ(state.isRight, 1);
    for (int k : {-1, n, INT32_MIN})
    {
        unsigned char bytes[sizeof state];
        std::memset(&state, 0x5a, sizeof state);
        std::memcpy(bytes, &state, sizeof state);
        EXPECT_FALSE(SkPRConn_GetState(m.conn, k, &state)) << k;
        EXPECT_EQ(std::memcmp(bytes, &state, sizeof state), 0) << k;
    }

    SkPRConnUnitHandle u = SkPRConn_GetFirstConnUnit(m.conn);
    for (int k = 1; k < n; ++k)
        u = SkPRConn_GetNextConnUnit(m.conn);
    EXPECT_EQ(u, FromHandle<SkPRConnUnit_t>(m.Conn().GetUnit(53)));
    EXPECT_EQ(SkPRConn_GetNextConnUnit(m.conn), nullptr);
    EXPECT_EQ(SkPRConn_GetNextConnUnit(m.conn), nullptr);
    EXPECT_EQ(SkPRConn_GetFirstConnUnit(m.conn), FromHandle<SkPRConnUnit_t>(m.Conn().GetUnit(0)));

    // Without simulators nothing is laid and the iteration is empty.
    SkPRConnHandle bare = SkPRConn_Create(m.ctrl);
    EXPECT_TRUE(SkPRConn_Configurate(bare));
    EXPECT_EQ(SkPRConn_GetUnitNum(bare), 0);
    EXPECT_EQ(SkPRConn_GetFirstConnUnit(bare), nullptr);
    EXPECT_EQ(SkPRConn_GetNextConnUnit(bare), nullptr);
    EXPECT_EQ(SkPRConn_GetTerminalUnitAtFront(bare), nullptr);
    EXPECT_FALSE(SkPRConn_SetSims(bare, m.river, m.plane));

    const CPRConn &c = m.Conn();
    EXPECT_EQ(c.GetType(), 0x13);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(FromHandle<CPRConn>(bare)->GetIndex(), 1);
    EXPECT_EQ(c.GetSim0Index(), m.River().GetIndex());
    EXPECT_EQ(c.GetSim1Index(), m.Plane().GetIndex());
    SkPRConn_SetSideOverFlowCoefThetaMode(m.conn, 3);
    EXPECT_EQ(c.GetSideOverflowThetaMode(), 3);
    for (SkPRConnUnitHandle h : m.Units())
        EXPECT_EQ(m.UnitOf(h).momentumMode, 0);
}

TEST(PRConnPriority, DisablesExactlyTheUnitsOfTheGivenRiverCells)
{
    Model m;
    m.BuildRiver();
    m.Connect();
    Model other;
    other.BuildRiver();
    EXPECT_EQ(m.Conn().DisableUnitsInRiverCells(&other.River(), 0, kCells - 1), 0);

    int inRange = 0;
    for (SkPRConnUnitHandle u : m.Units())
        inRange += SkPRConnUnit_GetRiverI(u) >= 3 && SkPRConnUnit_GetRiverI(u) <= 5 ? 1 : 0;
    EXPECT_EQ(m.Conn().DisableUnitsInRiverCells(&m.River(), 3, 5), inRange);
    m.SetRiverDepth(3.0f);
    ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 2.0), 2.0);
    for (SkPRConnUnitHandle u : m.Units())
    {
        const bool disabled = SkPRConnUnit_GetRiverI(u) >= 3 && SkPRConnUnit_GetRiverI(u) <= 5;
        EXPECT_EQ(m.UnitOf(u).enabled, disabled ? 0 : 1);
        EXPECT_EQ(SkPRConnUnit_GetSumQa(u) > 0.0f, !disabled);
    }
}

// A basin-river unit that takes priority disables exactly the units of its intake stretch cells,
// for the whole connector or for one unit; an unplaced unit disables nothing.
TEST(PRConnPriority, ABasinRiverUnitDisablesTheUnitsOfItsStretchCells)
{
    for (const bool wholeConnector : {true, false})
    {
        SCOPED_TRACE(wholeConnector ? "connector" : "unit");
        Model m;
        m.BuildRiver();
        m.Connect();
        SkBldgZeroSimHandle basin = SkBldgZero_CreateSim(m.ctrl);
        SkBldgZeroSim_SetDt(basin, 1.0f);
        SkBldgZeroSim_AddWaterLevelGauge(basin);
        SkBRConnHandle br = SkBRConn_Create(m.ctrl);
        ASSERT_TRUE(SkBRConn_SetSims(br, basin, m.river));
        int placed = -1;
        int unplaced = -1;
        SkBRConn_CreateWeir(br, 40.0, 32.0, 58.0, 0, 0, &placed);
        SkBRConn_CreateWeir(br, 5.0, 20.0, 30.0, 0, 0, &unplaced); // point outside its stretch
        int first = -1;
        int last = -1;
        ASSERT_TRUE(FromHandle<CBRConnUnit>(SkBRConn_GetUnit(br, placed))->GetStretchCells(first, last));
        ASSERT_FALSE(FromHandle<CBRConnUnit>(SkBRConn_GetUnit(br, unplaced))->GetStretchCells(first, last));
        ASSERT_LT(first, last);
        if (wholeConnector)
        {
            SkBRConn_SetPriorityThanPRConn(br, m.conn);
        }
        else
        {
            SkBRConnUnit_SetPriorityThanPRConn(SkBRConn_GetUnit(br, unplaced), m.conn);
            for (SkPRConnUnitHandle u : m.Units())
                EXPECT_EQ(m.UnitOf(u).enabled, 1);
            SkBRConnUnit_SetPriorityThanPRConn(SkBRConn_GetUnit(br, placed), m.conn);
        }
        int disabled = 0;
        for (SkPRConnUnitHandle u : m.Units())
        {
            const int cell = SkPRConnUnit_GetRiverI(u);
            const bool inStretch = cell >= first && cell <= last;
            EXPECT_EQ(m.UnitOf(u).enabled, inStretch ? 0 : 1) << cell;
            disabled += inStretch ? 1 : 0;
        }
        EXPECT_GT(disabled, 0);
    }
}

// With a side-overflow angle of 30 degrees the right bank's water leaves at 30 - 90 degrees to
// the east-going bank and the left bank's at 90 - 30 degrees to the west-going one.
TEST(PRConnMomentum, OverflowMomentumReachesTheCrossedCellsBorders)
{
    for (int oneway : {1, 0})
    {
        Model m;
        m.BuildRiver({.angleDeg = 30.0f});
        m.Connect(oneway);
        m.SetRiverDepth(3.0f);
        ASSERT_EQ(SkCtrl_AdvanceTime(m.ctrl, 1.0), 1.0);
        const float *level = SkRiver_GetWlev(m.river);
        const float w = 30.0f * 0.017453292f;
        for (const bool right : {true, false})
        {
            const float theta = right ? w + 0.0f - 1.5707964f : -w + 3.14159274f - 1.5707964f;
            const float c = std::cos(theta);
            const float n = std::sin(theta);
            // Column 4 of the bank's crossed row: row 3 for the right bank, row 6 for the left.
            const int row = right ? 3 : 6;
            PlaneTwoBCond::CAngledBorder *x = m.Plane().FindAngledBorder(5, row, 2);
            PlaneTwoBCond::CAngledBorder *y = m.Plane().FindAngledBorder(4, right ? row : row + 1, 4);
            ASSERT_NE(x, nullptr);
            ASSERT_NE(y, nullptr);
            double fluxM = 0.0;
            double fluxN = 0.0;
            double u = 0.0;
            for (SkPRConnUnitHandle h : m.Units())
            {
                const CPRConnUnit &unit = m.UnitOf(h);
                if ((unit.isRight != 0) != right || unit.planeI != 4)
                    continue;
                EXPECT_NEAR(unit.cosine, c, 1e-6f);
                EXPECT_NEAR(unit.sine, n, 1e-6f);
                EXPECT_EQ(unit.xBorder, x);
                EXPECT_EQ(unit.yBorder, y);
                const double v = 1.55 * std::sqrt(level[unit.riverCell] - kCrest);
                const double share = unit.share;
                // One-way units hand over in the squared form, two-way units in mode 0: the x
                // border alone, in plain cosines.
                fluxM += oneway ? share * c * c * unit.rate : share * c * unit.rate;
                fluxN += oneway ? share * n * n * unit.rate : 0.0;
                u += share * c * v;
            }
            EXPECT_NEAR(x->fluxMValue, fluxM, 1e-4 * std::abs(fluxM)) << right << oneway;
            EXPECT_NEAR(y->fluxNValue, fluxN, 1e-4 * std::abs(fluxN) + 1e-9) << right << oneway;
            EXPECT_NEAR(x->uValue, u, 1e-4 * std::abs(u)) << right << oneway;
            EXPECT_GT(x->fluxMValue, 0.0f);
        }
    }
}

} // namespace
} // namespace prconn::test
