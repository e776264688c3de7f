// The engine-side river on a real engine: cells and their coordinates from the project's sections
// (sorted, interpolated), the cell lookups of the connectors, the boundaries and section settings
// as the recorder shows them, the failures with their messages, the static records and the
// geometry digest.
#include "sim_river_test_util.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
using namespace pvx_test;
namespace msg = pvxsolve_msg;

// Expected values in the tests are written as distances, while the engine's s is the negated
// distance. The vector is taken by value, so the caller's case table stays as it is.
std::vector<double> Negated(std::vector<double> values)
{
    for (double &v : values)
        v = -v;
    return values;
}

// The size check comes first because the loop indexes both vectors up to the actual size. A failed
// ASSERT leaves only this helper, so the calling test goes on with its other checks. The tolerance
// is there for interpolated positions such as 500/3.
void ExpectCells(const std::vector<double> &actual, const std::vector<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-9) << k;
}

// s ascends, so the lower index is the upstream cell. A target of 5 is as far from 0 as from 10
// and gives cell 0, and 15 gives cell 1, while 15.5 already gives cell 2. Targets beyond either
// end, -5 and 99, take the end cell.
TEST(PvxNearestCellIndex, PicksTheUpstreamCellOfTwoEquallyNear)
{
    const double s[] = {0, 10, 20};
    const struct
    {
        double target;
        int32_t cell;
    } cases[] = {{-5, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 1}, {10, 1}, {15, 1}, {15.5, 2}, {20, 2}, {99, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(CPvxBaseSimRiver::NearestCellIndex(s, 3, c.target), c.cell) << c.target;
}

using SimRiver = RiverBed;

// A gap is cut into the smallest number of equal parts that do not exceed the interval: 500 over
// 200 needs three parts of 166.67, while 400 gives two of exactly 200. A gap equal to the interval
// stays whole, and an interval of zero or less turns interpolation off.
TEST_F(SimRiver, InterpolatedSectionsFillGapsBeyondTheInterval)
{
    const struct
    {
        double gap;
        double interval;
        std::vector<double> distances;
    } cases[] = {
        {500, 200, {500, 1000.0 / 3, 500.0 / 3, 0}},
        {400, 200, {400, 200, 0}},
        {200, 200, {200, 0}},
        {500, 0, {500, 0}},
        {500, -1, {500, 0}},
    };
    int32_t id = 1;
    for (const auto &c : cases)
    {
        // Each case gets a river of its own, because the project and the context keep those of the
        // cases before it.
        CPvxFallingRiver &river = AddFlatRiver(id++, {0, c.gap});
        river.m_maxTransverseInterval.value = c.interval;
        CPvxTransverseLineInfo &later = river.m_transverseLines.value[1]->m_info;
        later.dischargeCoefTheta = 25;
        later.dischargeCoefAlpha = 0.7;
        later.invDesignedGradient = 300;
        later.hqCoefA = 2;
        CPvxSimFallingRiver *sim = Register(river);
        ASSERT_NE(sim, nullptr) << c.gap << " " << c.interval;
        // The case distances descend, so negating them gives the ascending s order of the engine's
        // cells.
        ExpectCells(Cells(*sim), Negated(c.distances));
        // The interpolated lines are marked so and take the later line's side-overflow values only.
        for (const CPvxRiverTraverse &t : sim->traverses)
        {
            const CPvxTransverseLineInfo &info = t.line->m_info;
            // The exact comparison works because the surveyed sections keep their given distances,
            // 0 and the gap, and interpolated ones lie strictly between them.
            const bool interpolated = info.distance != 0 && info.distance != c.gap;
            EXPECT_EQ(info.interpolated, interpolated);
            if (!interpolated)
                continue;
            EXPECT_EQ(info.dischargeCoefTheta, 25);
            EXPECT_EQ(info.dischargeCoefAlpha, 0.7);
            EXPECT_EQ(info.invDesignedGradient, 300);
            // The later line has 2 here, so NaN shows that the stage-discharge coefficient was not
            // copied along with the side-overflow values.
            EXPECT_TRUE(std::isnan(info.hqCoefA));
            EXPECT_EQ(t.line->m_profile.size(), 4u);
        }
    }
}

// Traverses are sorted by growing distance and cells by growing s, so the two run in opposite
// directions. With n sections, cell k belongs to traverse n - 1 - k.
TEST_F(SimRiver, SectionsOutOfOrderAreSortedAndCellKCarriesTheTraverseFromTheEnd)
{
    // The bed tells the sections apart: 1 m per 100 m of distance.
    CPvxFallingRiver &river = AddRiver(1, {100, 0, 300, 200}, [](double d) { return RectangularProfile(d / 100); });
    // Without interpolation the river keeps exactly the four given sections, which the fixed
    // indexes below rely on.
    river.m_maxTransverseInterval.value = 0;
    CPvxSimFallingRiver *sim = Register(river);
    ASSERT_NE(sim, nullptr);
    ExpectCells(Cells(*sim), {-300, -200, -100, 0});
    std::vector<double> sorted;
    for (const CPvxRiverTraverse &t : sim->traverses)
        sorted.push_back(t.line->m_info.distance);
    EXPECT_EQ(sorted, (std::vector<double>{0, 100, 200, 300}));
    const float *bed = SkRiver_GetBedz(sim->engineRiver);
    // Cell 0 at s = -300 pairs with traverse 3 at distance 300, whose bed is 3 m; cell 3 pairs
    // with traverse 0, whose bed is 0.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(bed[k], float(sim->traverses[3 - k].line->m_info.distance / 100)) << k;
    // Sections cross the bank lines at y = -20 (left) and +20 (right).
    EXPECT_NEAR(plane.ToPlane(sim->traverses[0].leftCrossing).y, -20, 1e-6);
    EXPECT_NEAR(plane.ToPlane(sim->traverses[0].rightCrossing).y, 20, 1e-6);
}

TEST_F(SimRiver, EngineRiverSettingsComeInTheirOrder)
{
    context->riverDtMax = 8;
    context->riverDtMin = 0.5f;
    context->enableBackwardCompatibleUseHq = false;
    CPvxFallingRiver &river = AddFlatRiver(7, {0, 100});
    river.m_steadyFlowAlpha.value = 1.25f;
    ASSERT_NE(Register(river), nullptr);
    std::vector<EngineCall> settingsCalls;
    // rfind with position 0 is a prefix test. The two other names do not start with SkRiver_Set
    // and have to be let through by hand.
    for (const EngineCall &call : RecordedEngineCalls())
        if (call.name.rfind("SkRiver_Set", 0) == 0 || call.name == "SkRiver_EnableBackwardCompatiblemUseHq" ||
            call.name == "SkRiver_FinishLgTr")
            settingsCalls.push_back(call);
    // The recorder keeps arguments as doubles, so values that pass through float are expected as
    // 0.01f and not 0.01, which would differ after widening. The time step range goes in with the
    // maximum first, and the disabled compatibility switch arrives as 0.
    EXPECT_EQ(settingsCalls, (std::vector<EngineCall>{{"SkRiver_SetRiverId", {7}},
                                                      {"SkRiver_SetDtRange", {8, 0.5}},
                                                      {"SkRiver_SetDxMax", {FLT_MAX}},
                                                      {"SkRiver_SetDepthValidMin", {0.01f}},
                                                      {"SkRiver_SetAreaValidMin", {0.003f}},
                                                      {"SkRiver_EnableBackwardCompatiblemUseHq", {0}},
                                                      {"SkRiver_FinishLgTr", {}},
                                                      {"SkRiver_SetSteadyFlowAlpha", {1.25f}},
                                                      {"SkRiver_SetSteadyFlowBeta", {1.0f}}}));
    // The section's side points come right before it: right crossing, then left, at its s.
    const std::vector<EngineCall> calls = RecordedEngineCalls();
    const auto section = std::find_if(calls.begin(), calls.end(),
                                      [](const EngineCall &c) { return c.name == "SkRiver_AddTrDistributedRoughness"; });
    // The negative indexes below need at least two calls before the section.
    ASSERT_GE(section - calls.begin(), 2);
    EXPECT_EQ(section[-2].name, "SkRiver_AddSideLg");
    // The first argument of a side point is the side, 1 for right and 0 for left. Then come s and
    // the plane x and y, so args[3] is the y of the crossing.
    EXPECT_EQ(section[-2].args[0], 1);
    EXPECT_EQ(section[-2].args[1], -100);
    EXPECT_NEAR(section[-2].args[3], 20, 1e-6);
    EXPECT_EQ(section[-1].args[0], 0);
    EXPECT_NEAR(section[-1].args[3], -20, 1e-6);
    // s, 2n floats, the bank indexes, the table step, then the shape and the roughness.
    EXPECT_EQ(section->args[0], -100);
    // The rectangular profile has four points, hence 8 floats. Its bank types sit on the first and
    // last point, which gives the bank indexes 0 and 3.
    EXPECT_EQ(section->args[1], 8);
    EXPECT_EQ(section->args[2], 0);
    EXPECT_EQ(section->args[3], 3);
    EXPECT_FLOAT_EQ(float(section->args[4]), 0.1f);
}

TEST_F(SimRiver, UtmRunHandsTheEngineItsOwnPlaneCoordinates)
{
    // The projection has to be replaced before the river registers, because the coordinates are
    // handed to the engine during registration.
    context->projection = std::make_unique<Projection::CUtm>(OffsetProjection::Base());
    CPvxSimFallingRiver *sim = Register(AddFlatRiver(1, {0, 100}));
    ASSERT_NE(sim, nullptr);
    // The cells still lie at the plain negated distances: s comes from the section distances and
    // not from lengths in the UTM plane.
    ExpectCells(Cells(*sim), {-100, 0});
    const std::vector<EngineCall> sides = RecordedEngineCalls("SkRiver_AddSideLg");
    ASSERT_FALSE(sides.empty());
    // Sections go in from upstream to downstream with the left point last, so the final call is
    // the left crossing of the section at distance 0, which is traverse 0.
    const EngineCall &last = sides.back();
    const Projection::PlanePoint expected = context->projection->ToPlane(sim->traverses[0].leftCrossing);
    EXPECT_EQ(last.args[0], 0);
    EXPECT_EQ(last.args[1], 0);
    EXPECT_NEAR(last.args[2], expected.x, 1e-6);
    EXPECT_NEAR(last.args[3], expected.y, 1e-6);
}

TEST_F(SimRiver, BankPointsTakeTheNegatedDistanceOfTheirPositions)
{
    // The lines run from x = -10 to 110 between sections at 0 and 100.
    CPvxSimFallingRiver *sim = Register(AddFlatRiver(1, {0, 100}));
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(sim->leftBankPoints.size(), 2u);
    ASSERT_EQ(sim->rightBankPoints.size(), 2u);
    // Sorted by s: the upstream end (distance 110) first.
    EXPECT_NEAR(sim->leftBankPoints[0].s, -110, 1e-3);
    // The downstream end lies 10 m before distance 0, so its distance is -10 and its s is +10:
    // bank points may reach beyond the range of the cells.
    EXPECT_NEAR(sim->leftBankPoints[1].s, 10, 1e-3);
    EXPECT_NEAR(plane.ToPlane(ORVA::latlon(sim->rightBankPoints[0].latitude, sim->rightBankPoints[0].longitude)).x,
                110, 1e-6);
}

// The upper section, at distance 100, has the smaller s and is handed over first, so it is entry 0
// of each recorded list and the lower section is entry 1.
TEST_F(SimRiver, ProfileBanksAndStageDischargeSettings)
{
    CPvxFallingRiver &river = AddFlatRiver(1, {0, 100});
    river.m_maxTransverseInterval.value = 0;
    CPvxTransverseLine &upper = *river.m_transverseLines.value[1];
    CPvxTransverseLine &lower = *river.m_transverseLines.value[0];
    // No bank types: the first and the last point.
    for (CPvxProfilePoint &p : upper.m_profile)
        p.type = 0;
    upper.m_info.hqCoefA = 2;
    upper.m_info.hqCoefB = 0.5;
    upper.m_info.hqUpperLimitQ = 40;
    // A one-row table falls back to the coefficients.
    upper.m_info.useHQTable = true;
    upper.m_info.HQTable = {{1, 10}};
    lower.m_info.useHQTable = true;
    lower.m_info.HQTable = {{1, 5}, {2, 20}, {3, 60}};
    lower.m_info.dischargeCoefTheta = 30;
    ASSERT_NE(Register(river), nullptr);

    const std::vector<EngineCall> sections = RecordedEngineCalls("SkRiver_AddTrDistributedRoughness");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].args[2], 0);
    EXPECT_EQ(sections[0].args[3], 3);
    const std::vector<EngineCall> coefficients = RecordedEngineCalls("SkRiverTraverse_SetHqTableCoef");
    // The arguments are the two coefficients, then the lower and upper discharge limit. The
    // section with a real table gets the neutral pair 1 and 0, with its limits taken from the
    // first and last discharge of the table, 5 and 60.
    EXPECT_EQ(coefficients, (std::vector<EngineCall>{{"SkRiverTraverse_SetHqTableCoef", {2, 0.5, 0, 40}},
                                                     {"SkRiverTraverse_SetHqTableCoef", {1, 0, 5, 60}}}));
    // The row count comes first, then all first-column values, then all discharges. The single
    // entry also shows that the one-row table was not registered.
    EXPECT_EQ(RecordedEngineCalls("SkRiverTraverse_RegisterHqTable"),
              (std::vector<EngineCall>{{"SkRiverTraverse_RegisterHqTable", {3, 1, 2, 3, 5, 20, 60}}}));
    // The second argument is theta: -1 for the section that sets none, 30 for the lower one.
    EXPECT_EQ(RecordedEngineCalls("SkRiverTraverse_SetSideOverFlowCoef"),
              (std::vector<EngineCall>{{"SkRiverTraverse_SetSideOverFlowCoef", {1, -1}},
                                       {"SkRiverTraverse_SetSideOverFlowCoef", {1, 30}}}));
}

// An unset lower limit becomes 0 in the compatible mode and -FLT_MAX otherwise, so only the latter
// leaves negative discharges within the limits. The unset upper limit is FLT_MAX in both modes.
TEST_F(SimRiver, UnsetLowerDischargeLimitDependsOnBackwardCompatibleHq)
{
    for (const bool compatible : {true, false})
    {
        context->enableBackwardCompatibleUseHq = compatible;
        CPvxFallingRiver &river = AddFlatRiver(compatible ? 1 : 2, {0, 100});
        for (const CPvxTransverseLinePtr &line : river.m_transverseLines.value)
            line->m_info.hqCoefA = line->m_info.hqCoefB = 1;
        // Drops the calls of the previous pass, which would otherwise be counted among the two
        // expected below.
        ClearEngineCalls();
        ASSERT_NE(Register(river), nullptr);
        const std::vector<EngineCall> calls = RecordedEngineCalls("SkRiverTraverse_SetHqTableCoef");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args, (std::vector<double>{1, 1, compatible ? 0 : -FLT_MAX, FLT_MAX}));
    }
}

// Three rows become four: the last discharge is repeated one time unit later, at 201, so the
// inflow after 200 stays at 7. In the recorded call the row count follows the leading 0, and then
// come the time and discharge pairs.
TEST_F(SimRiver, InflowIsPaddedToAnEvenCount)
{
    CPvxFallingRiver &river = AddFlatRiver(1, {0, 100});
    river.m_inflow.value = {{0, 5}, {100, 6}, {200, 7}};
    ASSERT_NE(Register(river), nullptr);
    EXPECT_EQ(RecordedEngineCalls("SkRiver_AddBCondInletQTs"),
              (std::vector<EngineCall>{{"SkRiver_AddBCondInletQTs", {0, 4, 0, 5, 100, 6, 200, 7, 201, 7}}}));
}

TEST_F(SimRiver, DownstreamEndTakesTheFirstBoundaryThatApplies)
{
    const std::vector<std::string> kinds = {"SkRiver_AddBCondClose", "SkRiver_AddBCondEstuary",
                                            "SkRiver_AddBCondSemiperU"};
    // Each case leaves all lower-ranking choices switched on, so it proves the rank and not just
    // the choice: closed, then water level table, then critical flow, then given slope.
    const struct
    {
        bool close;
        bool estuary;
        bool critical;
        bool slope;
        // The first argument is the last cell, 2 for three sections. The estuary call goes on with
        // the row count and the time and level pairs; the semi-permeable one with the critical
        // flow flag and the slope, which is 0 when the flow is critical.
        EngineCall expected;
    } cases[] = {
        {true, true, true, true, {"SkRiver_AddBCondClose", {2}}},
        {false, true, true, true, {"SkRiver_AddBCondEstuary", {2, 2, 0, 1.5, 3600, 2.5}}},
        {false, false, true, true, {"SkRiver_AddBCondSemiperU", {2, 1, 0}}},
        {false, false, false, true, {"SkRiver_AddBCondSemiperU", {2, 0, 0.002f}}},
    };
    int32_t id = 1;
    for (const auto &c : cases)
    {
        CPvxFallingRiver &river = AddFlatRiver(id++, {0, 100, 200});
        river.m_maxTransverseInterval.value = 0;
        river.m_closeDownstreamToe.value = c.close;
        // A table with rows is what selects the estuary boundary; there is no separate switch.
        if (c.estuary)
            river.m_downstreamToeWaterLevel.value = {{0, 1.5f}, {3600, 2.5f}};
        river.m_isCriticalFlow.value = c.critical;
        river.m_slope = {L"slope", 0.002, c.slope};
        ClearEngineCalls();
        ASSERT_NE(Register(river), nullptr);
        std::vector<EngineCall> boundaries;
        for (const EngineCall &call : RecordedEngineCalls())
            if (std::find(kinds.begin(), kinds.end(), call.name) != kinds.end())
                boundaries.push_back(call);
        // Comparing with a list of one also proves that no second downstream boundary was added.
        EXPECT_EQ(boundaries, std::vector<EngineCall>{c.expected}) << c.expected.name;
    }
}

TEST_F(SimRiver, UnusableDownstreamSlopeFailsWithItsMessage)
{
    // A flat bed and no slope: the engine finds none.
    CPvxFallingRiver &river = AddFlatRiver(1, {0, 100});
    // With critical flow the slope would not be needed, so it has to be off for the failure to
    // show.
    river.m_isCriticalFlow.value = false;
    EXPECT_EQ(Register(river), nullptr);
    EXPECT_TRUE(context->rivers.empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{"Error: " + message(msg::invalidDownstreamEndSlope, L"river1",
                                                                      L"0.000000")});
}

TEST_F(SimRiver, MissedBankLinesAndShortProfilesFailTheRegistration)
{
    // The left end of the second section stops short of the left line.
    CPvxFallingRiver &missing = AddFlatRiver(1, {0, 100});
    // The section now spans y = -10 to 30 and cannot reach the left line at -20, though it still
    // crosses the right one at 20.
    missing.m_transverseLines.value[1]->m_info.left = At(100, -10);
    missing.m_transverseLines.value[1]->m_info.id = L"k2";
    EXPECT_EQ(Register(missing), nullptr);
    CPvxFallingRiver &right = AddFlatRiver(2, {0, 100});
    right.m_transverseLines.value[0]->m_info.right = At(0, 10);
    right.m_transverseLines.value[0]->m_info.id = L"k0";
    EXPECT_EQ(Register(right), nullptr);
    const std::string left = message(msg::notIntersectWithLeftLine);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Error: river1: k2: " + left,
                                                  "Error: river2: k0: " + message(msg::notIntersectWithRightLine)}));

    // Two points are no section, and one section is no river: no message.
    CPvxFallingRiver &shortProfile = AddFlatRiver(3, {0, 100});
    // Dropping this section leaves the river with one, so it ends in the same silent failure as
    // river 4.
    shortProfile.m_transverseLines.value[0]->m_profile.resize(2);
    EXPECT_EQ(Register(shortProfile), nullptr);
    EXPECT_EQ(Register(AddFlatRiver(4, {0})), nullptr);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(context->rivers.empty());
}

TEST_F(SimRiver, MissedInterpolationIsStarredAndNamesTheLineThatMissed)
{
    CPvxFallingRiver &river = AddFlatRiver(1, {0, 500});
    CPvxSimFallingRiver *sim = Register(river);
    ASSERT_NE(sim, nullptr);
    CPvxTransverseLinePtr away = MakeSection(1000, RectangularProfile(0), 0, L"far");
    // The section runs from y = 0 to 30 and so cannot meet the left line at -20. It is passed in
    // directly and is not part of the river, so the registration above succeeds and the only
    // message comes from the interpolation.
    away->m_info.left = At(1000, 0);
    Projection::CLatLon local(context->projection->Origin());
    EXPECT_FALSE(sim->InterpolateTraverses(local, *river.m_transverseLines.value[0], *away));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Error: *river1: far: " + message(msg::notIntersectWithLeftLine)});
}

TEST_F(SimRiver, AStopDuringTheSetUpEndsItBeforeTheSections)
{
    CPvxFallingRiver &river = AddFlatRiver(1, {0, 100, 200});
    context->SetRunning(false);
    EXPECT_EQ(Register(river), nullptr);
    EXPECT_EQ(CountEngineCalls("SkRiver_AddSideLg"), 0u);
    EXPECT_EQ(CountEngineCalls("SkRiver_AddTrDistributedRoughness"), 0u);
    EXPECT_EQ(CountEngineCalls("SkRiver_FinishLgTr"), 0u);
    // A stop gives a null result just as a failure does, but it is not reported as an error.
    EXPECT_TRUE(Errors().empty());
}

// The tests call Build, set the link on the river it returns, then call RegisterLastTwo and
// Connect. The link has to be set before RegisterLastTwo, which resolves the connections.
class Connectors : public RiverBed
{
protected:
    // An upper river (id first) with cells at s = -300, -200, -100, 0 and a river (id first + 1)
    // that flows into it or branches off it; both registered, nothing else in the river list.
    CPvxFallingRiver &Build(int32_t first)
    {
        // Only the simulated rivers are dropped; the project keeps the rivers of earlier cases,
        // which is why each call needs two new ids.
        context->rivers.clear();
        CPvxFallingRiver &upper = AddFlatRiver(first, {0, 100, 200, 300}, 0);
        upper.m_maxTransverseInterval.value = 0;
        CPvxFallingRiver &other = AddFlatRiver(first + 1, {0, 100}, 500);
        return other;
    }
    void RegisterLastTwo()
    {
        Resolve();
        // New rivers are appended, so the last two children are those of the latest Build. The
        // upper river registers first and becomes context->rivers[0], and the other becomes
        // rivers[1].
        const CPvxConditions &children = project.Folder().FindManager<CPvxFallingRiverMgr>()->Children();
        for (size_t k = children.size() - 2; k < children.size(); ++k)
            ASSERT_NE(Register(static_cast<CPvxFallingRiver &>(*children[k])), nullptr);
    }
};

TEST_F(Connectors, ConfluenceCellOfTheUpperRiver)
{
    const struct
    {
        double distance;
        int32_t cell;
    } cases[] = {{150, 2}, {160, 1}, {140, 2}, {-50, 3}, {400, 0}, {300, 0}};
    int32_t id = 1;
    for (const auto &c : cases)
    {
        CPvxFallingRiver &tributary = Build(id);
        tributary.m_upperRiverId.value = id;
        tributary.m_upperRiverDistance.value = c.distance;
        id += 2;
        RegisterLastTwo();
        const auto [upper, cell] = context->rivers[1]->FindTargetRiver(*context);
        EXPECT_EQ(upper, context->rivers[0].get());
        EXPECT_EQ(cell, c.cell) << c.distance;
        ClearEngineCalls();
        ASSERT_TRUE(Connect());
        EXPECT_EQ(RecordedEngineCalls("SkRRConn_Connect"),
                  (std::vector<EngineCall>{{"SkRRConn_Connect", {double(c.cell)}}}));
        EXPECT_EQ(RecordedEngineCalls("SkRRConn_SetUseMainRiverWaterLevelWithHq"),
                  (std::vector<EngineCall>{{"SkRRConn_SetUseMainRiverWaterLevelWithHq", {1}}}));
    }
}

TEST_F(Connectors, TributaryEndsInTheConfluenceWithoutDownstreamBoundary)
{
    AddFlatRiver(1, {0, 100}, 0);
    CPvxFallingRiver &tributary = AddFlatRiver(2, {0, 100}, 500);
    tributary.m_upperRiverId.value = 1;
    // On an unconnected river this flag would add a closed end; the confluence has to override it.
    tributary.m_closeDownstreamToe.value = true;
    Resolve();
    // Only the tributary's reference was kept, so the upper river is fetched as the project's
    // first child. Its own boundary calls are cleared before the tributary registers.
    ASSERT_NE(Register(*static_cast<CPvxFallingRiver *>(
                  project.Folder().FindManager<CPvxFallingRiverMgr>()->Children()[0])),
              nullptr);
    ClearEngineCalls();
    ASSERT_NE(Register(tributary), nullptr);
    EXPECT_EQ(CountEngineCalls("SkRiver_AddBCondClose") + CountEngineCalls("SkRiver_AddBCondSemiperU"), 0u);
    // Without a simulation of the upper river nothing is connected.
    context->rivers.erase(context->rivers.begin());
    // After the erase the tributary is rivers[0]. A cell of -1 means that there is no target, and
    // connecting then succeeds without doing anything.
    EXPECT_EQ(context->rivers[0]->FindTargetRiver(*context).second, -1);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(CountEngineCalls("SkRRConn_Connect"), 0u);
}

TEST_F(Connectors, DistributaryIntakeTakesThePercentTableAndAnOptionalLimit)
{
    int32_t id = 1;
    for (const bool limited : {false, true})
    {
        CPvxFallingRiver &branch = Build(id);
        branch.m_mainstreamRiverId.value = id;
        id += 2;
        branch.m_mainstreamRiverDistance.value = 150;
        branch.m_mainstreamRiverIsLeft.value = true;
        branch.m_distributaryRatio.value = {{0, 0}, {100, 50}};
        // The limit's value is 0 in both passes and only the flag changes, so a limit of 0 that is
        // switched on still counts as a limit.
        branch.m_distributaryLimit = {L"distributaryLimit", 0, limited};
        RegisterLastTwo();
        ClearEngineCalls();
        ASSERT_TRUE(Connect());
        // s0 = -150 lies half way: its cell is the downstream one (2), the point the cell before.
        // The width is that of the branch's last section, 20 m.
        EXPECT_EQ(RecordedEngineCalls("SkRRConn_ConnectAsDiversionWithIntake"),
                  (std::vector<EngineCall>{{"SkRRConn_ConnectAsDiversionWithIntake", {-200, -150, -130, 0}}}));
        EXPECT_EQ(RecordedEngineCalls("SkBldgZeroIntake_SetRateFunctionOfUpperDischarge"),
                  (std::vector<EngineCall>{
                      {"SkBldgZeroIntake_SetRateFunctionOfUpperDischarge", {2, 0, 100, 0, 0.5f}}}));
        EXPECT_EQ(CountEngineCalls("SkBldgZeroIntake_SetUpperLimitDischarge"), limited ? 1u : 0u);
        EXPECT_EQ(RecordedEngineCalls("SkRRConn_SetUseMainRiverWaterLevelWithHq"),
                  (std::vector<EngineCall>{{"SkRRConn_SetUseMainRiverWaterLevelWithHq", {0}}}));
    }
}

TEST_F(SimRiver, DigestCountsTheGeometryAndChangesWithIt)
{
    // The call through the base reference reaches the falling river's own version, which the
    // larger byte count below confirms. The raw 16 bytes are returned as a string only to make
    // them comparable.
    const auto digest = [](CPvxBaseSimRiver &river, size_t &bytes) {
        ORVA::MD5_CTX md5;
        ORVA::MD5Init(&md5);
        bytes = river.AddToDigest(md5);
        unsigned char out[16];
        ORVA::MD5Final(out, &md5);
        return std::string(reinterpret_cast<char *>(out), 16);
    };
    CPvxFallingRiver &a = AddFlatRiver(1, {0, 100, 200});
    a.m_maxTransverseInterval.value = 0;
    CPvxFallingRiver &b = AddFlatRiver(2, {0, 100, 200});
    b.m_maxTransverseInterval.value = 0;
    CPvxFallingRiver &c = AddFlatRiver(3, {0, 100, 200});
    c.m_maxTransverseInterval.value = 0;
    // Moves the left foot of the middle section by half a metre, the one geometric difference from
    // the other two rivers.
    c.m_transverseLines.value[1]->m_profile[1].x = 0.5;
    CPvxSimFallingRiver *sa = Register(a);
    CPvxSimFallingRiver *sb = Register(b);
    CPvxSimFallingRiver *sc = Register(c);
    ASSERT_TRUE(sa && sb && sc);
    size_t base = 0, bytes = 0, other = 0;
    ORVA::MD5_CTX md5;
    ORVA::MD5Init(&md5);
    // The qualified call bypasses the override and gives the base part alone: 4 bytes and 24 for
    // each of the three cells, 76 in total.
    base = sa->CPvxBaseSimRiver::AddToDigest(md5);
    EXPECT_EQ(base, 4u + 24 * 3);
    const std::string da = digest(*sa, bytes);
    // Each section adds 20 bytes for each of its four points and 16 more, 96 in all, so the total
    // is 76 + 288 = 364.
    EXPECT_EQ(bytes, base + 3 * (4 * 20 + 16));
    // Rivers a and b differ in id and name, so equal digests show that neither goes into the
    // digest.
    EXPECT_EQ(digest(*sb, other), da);
    EXPECT_NE(digest(*sc, other), da);
}

TEST_F(SimRiver, StaticRecordsDescribeSectionsAndBankLines)
{
    CPvxFallingRiver &river = AddFlatRiver(9, {0, 100, 200});
    river.m_maxTransverseInterval.value = 0;
    CPvxProfile &noBanks = river.m_transverseLines.value[1]->m_profile;
    noBanks = {profile_point(0, 5), profile_point(5, 1), profile_point(10, -2), profile_point(15, 4)};
    // The right bank before the left one: the whole profile's lowest point is the bed.
    CPvxProfile &swapped = river.m_transverseLines.value[2]->m_profile;
    swapped = {profile_point(0, 6), profile_point(5, 7, 2), profile_point(10, -1), profile_point(15, 8, 1),
               profile_point(20, 9)};
    CPvxSimFallingRiver *sim = Register(river);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    // The sections are read back from the files by their base name, so buffered data has to be
    // written out first.
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    const std::vector<Section> sections = ReadSections(log.base);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].type, 1);
    const std::string &table = sections[0].body;
    // A header of 12 bytes, then nine doubles of 8 bytes for each of the three cells.
    ASSERT_EQ(table.size(), 72u * 3 + 12);
    EXPECT_EQ(I32At(table, 0), 9);
    EXPECT_EQ(I32At(table, 4), 3);
    EXPECT_EQ(I32At(table, 8), 0);
    const auto cell = [&](int k, int field) { return F64At(table, 12 + 72 * size_t(k) + 8 * size_t(field)); };
    // Cell 0 is the upstream section (200), the swapped one.
    EXPECT_EQ(cell(0, 0), -200);
    // The bank heights follow the point types and not the order of the points: left is 8 from the
    // fourth point, right is 7 from the second.
    EXPECT_EQ(cell(0, 1), 8);
    EXPECT_EQ(cell(0, 2), 7);
    EXPECT_EQ(cell(0, 3), -1);
    EXPECT_EQ(cell(0, 4), -1);
    // DBL_MAX stands for a bank that the profile does not mark. The engine call treats such a
    // profile differently and falls back to the first and last point.
    EXPECT_EQ(cell(1, 1), DBL_MAX);
    EXPECT_EQ(cell(1, 2), DBL_MAX);
    EXPECT_EQ(cell(1, 3), -2);
    EXPECT_EQ(cell(2, 0), 0);
    EXPECT_EQ(cell(2, 1), 3);
    EXPECT_EQ(cell(2, 3), 0);
    EXPECT_EQ(cell(2, 4), 0);
    // Cell 2 is the downstream end, which is the first traverse because traverses run the other
    // way.
    const CPvxRiverTraverse &lowest = sim->traverses[0];
    EXPECT_EQ(cell(2, 5), lowest.leftCrossing.latitude);
    EXPECT_EQ(cell(2, 6), lowest.leftCrossing.longitude);
    EXPECT_EQ(cell(2, 7), lowest.rightCrossing.latitude);
    EXPECT_EQ(cell(2, 8), lowest.rightCrossing.longitude);

    EXPECT_EQ(sections[1].type, 12);
    const std::string &banks = sections[1].body;
    // Each of the four points, two per bank line, takes 24 bytes: s, latitude and longitude. They
    // follow a header of 12 bytes.
    ASSERT_EQ(banks.size(), 24u * 4 + 12);
    EXPECT_EQ(I32At(banks, 0), 9);
    EXPECT_EQ(I32At(banks, 4), 2);
    EXPECT_EQ(F64At(banks, 12), sim->leftBankPoints[0].s);
    // The right points start after the two left ones, 48 bytes past the header, and 8 more skip
    // the s of the first.
    EXPECT_EQ(F64At(banks, 12 + 48 + 8), sim->rightBankPoints[0].latitude);
}
} // namespace
