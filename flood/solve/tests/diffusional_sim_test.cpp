// The diffusional river on a real engine: its wall interval sets and section modes, the call
// sequences of its plane connector and structures (recorded, diffusional_river_recorder.cpp), the
// water gauges' observation feed and assimilation, the rainfall record, and its log parts.
#include "sim_river_test_util.h"
#include "../src/river_log_bytes.h"

#include <pvx/diffusional_river.h>
#include <pvx/pvx_bytes.h>
#include <pvx/river_structures.h>
#include <pvx/sim_diffusional_river.h>
#include <pvx/water_gauge.h>

#include <cfloat>
#include <type_traits>

namespace
{
using namespace pvx_test;

// The first two intervals overlap and become [-2500, -1000]. The interval from 5 to 5 is empty and
// vanishes. [0, 10] touches [10, 20] at 10, which is enough to join them into [0, 20].
TEST(IntervalSet, MergesOverlappingAndTouchingIntervalsAndIgnoresEmptyOnes)
{
    CPvxIntervalSet set;
    set.Add(-2000, -1000);
    set.Add(-2500, -1800);
    set.Add(5, 5);
    set.Add(10, 20);
    set.Add(0, 10);
    set.Add(30, 40);
    // The intervals come out sorted by their start, whatever the order of the Add calls.
    const std::vector<std::pair<double, double>> expected{{-2500, -1000}, {0, 20}, {30, 40}};
    EXPECT_EQ(set.Intervals(), expected);
    // One interval can swallow several: this one reaches all three, and the end stays at 40
    // because 35 falls inside [30, 40].
    set.Add(-3000, 35);
    EXPECT_EQ(set.Intervals(), (std::vector<std::pair<double, double>>{{-3000, 40}}));

    CPvxIntervalSet covers;
    covers.Add(0, 10);
    covers.Add(20, 30);
    const struct
    {
        // Passed to Covers as the start and the end of the interval that is asked about.
        double h, l;
        bool covered;
    } cases[] = {{0, 10, true}, {2, 8, true}, {-1, 5, false}, {5, 12, false}, {10, 20, false},
                 {20, 25, true}, {0, 0, false}, {31, 32, false}};
    // An interval counts as covered when one stored interval holds it entirely, ends included.
    // [10, 20] touches both stored intervals but lies in the gap, and [0, 0] is empty, so neither
    // is covered. The message names the interval, since the cases share this one line.
    for (const auto &c : cases)
        EXPECT_EQ(covers.Covers(c.h, c.l), c.covered) << c.h << " " << c.l;
}

// Adds diffusional rivers to the river fixture. A test builds a river with AddDiffusional, hangs
// structures on it with Add, and then calls RegisterDiffusional and Connect, which make the engine
// objects. Attributes and structures have to be in place before registration. Many tests clear the
// recorded calls between the two steps, so that the log holds the calls of the connection alone.
class DiffusionalRiver : public RiverBed
{
protected:
    // A diffusional river of flat rectangular sections at the distances, laid like AddRiver's.
    CPvxDiffusionalRiver &AddDiffusional(int32_t id, const std::vector<double> &distances, double y0 = 0)
    {
        // The object stays on the heap when its pointer is moved into the project further down, so
        // the reference r and the one returned remain valid.
        auto owned = std::make_unique<CPvxDiffusionalRiver>(&project);
        CPvxDiffusionalRiver &r = *owned;
        r.m_name.value = (L"diffusional" + std::to_wstring(id)).c_str();
        r.m_riverId.value = id;
        // The tests count on one engine cell per given distance: 0, 100 and 200 give the cells 0
        // to 2. The cells run from the upstream end, so distance 200 is cell 0 at s = -200, and
        // distance 0 is the last cell.
        r.m_maxTransverseInterval.value = 0;
        // Finds the greatest distance whatever the order of the list. For an empty list it stays
        // at -10, and the bank lines end at 0.
        double last = -10;
        for (double d : distances)
        {
            r.m_transverseLines.value.push_back(MakeSection(d, RectangularProfile(0), y0));
            last = std::max(last, d);
        }
        // The left bank runs straight at y0 - 20 and the right one at y0 + 20, from -10 to 10
        // beyond the greatest distance. Expected positions on a bank follow directly: distance 150
        // on the right bank is the point (150, 20) when y0 is 0.
        r.m_leftLine.points.push_back(At(-10, y0 - 20));
        r.m_leftLine.points.push_back(At(last + 10, y0 - 20));
        r.m_rightLine.points.push_back(At(-10, y0 + 20));
        r.m_rightLine.points.push_back(At(last + 10, y0 + 20));
        // Called once the sections and both bank lines are complete.
        r.UpdateRange();
        // The project owns the river from here on; owned is empty afterwards.
        project.Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children().push_back(std::move(owned));
        return r;
    }

    // Gives null when registration fails and also when the river added last is of another type, so
    // one ASSERT_NE in the test covers both cases.
    CPvxSimDiffusionalRiver *RegisterDiffusional(CPvxDiffusionalRiver &river)
    {
        if (!river.Register(*context))
            return nullptr;
        // A successful registration appends its river, which makes the last entry the one just
        // made.
        return dynamic_cast<CPvxSimDiffusionalRiver *>(context->rivers.back().get());
    }

    template <class T> T &Add(CPvxSubItemList &list, CPvxDiffusionalRiver &river)
    {
        std::unique_ptr<T> item;
        // The branch not taken is dropped at compile time. With a plain if both would have to
        // compile, and a type that has just one of the two constructors would not.
        if constexpr (std::is_constructible_v<T, CPvxProject *, CPvxRiver *>)
            item = std::make_unique<T>(&project, &river);
        else
            item = std::make_unique<T>(&project);
        // The reference is taken before the move, after which item is empty and the list owns the
        // object.
        T &ref = *item;
        list.push_back(std::move(item));
        return ref;
    }

    // The recorded calls of the names, in call order.
    static std::vector<EngineCall> CallsOf(std::initializer_list<std::string> names)
    {
        std::vector<EngineCall> out;
        // Going through the log on the outside keeps the order in which the calls were made; the
        // order of names has no influence. The entries are copied, so clearing the log later does
        // not change the result. A name must not be listed twice, or its calls would appear twice.
        for (const EngineCall &call : RecordedEngineCalls())
            for (const std::string &name : names)
                if (call.name == name)
                    out.push_back(call);
        return out;
    }
    // For tests that check which functions are called and in what order, but not with what values.
    static std::vector<std::string> NamesOf(const std::vector<EngineCall> &calls)
    {
        std::vector<std::string> names;
        for (const EngineCall &call : calls)
            names.push_back(call.name);
        return names;
    }
};

// Sections every 500 from 0 to 3000: engine cells 0..6 at s = -3000 .. 0.
TEST_F(DiffusionalRiver, WallsSetTheModesOfTheSectionsTheyCoverAndCloseTheirBanks)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 500, 1000, 1500, 2000, 2500, 3000});
    // Type 1 (set B) over [1000, 2000] and [1800, 2500] acts as one wall [1000, 2500]; type 3 over
    // [2950, 3000.05]: the first section (s = -3000) is within 0.1 of its start -3000.05.
    river.m_wallData.value = {{1, 1000, 2000}, {1, 1800, 2500}, {3, 2750, 3000.05}};
    river.m_riverWallAllowReverseOverFlow.value = true;
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    // Registration makes engine calls of its own; they are cleared so that the counts below cover
    // the connection alone.
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    // Cell spans: cell k at s = -3000 + 500 k spans from the midpoints with its neighbours. Cell 0
    // [-3000.05, -2750] is covered by both sets (type 3); cells 2 [-2250, -1750] and 3 [-1750,
    // -1250] lie within [-2500, -1000]; cells 1 and 4 reach beyond it.
    const std::vector<EngineCall> modes = RecordedEngineCalls("SkRiverTraverse_SetMode");
    // Seven cells but three calls: cells that no wall covers get no call at all. The handle is not
    // logged, so the order of the entries tells which cell is meant, here 0, 2 and 3. Type 1 shows
    // as mode 2.
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].args, std::vector<double>{3});
    EXPECT_EQ(modes[1].args, std::vector<double>{2});
    EXPECT_EQ(modes[2].args, std::vector<double>{2});
    EXPECT_EQ(CountEngineCalls("SkRiver_SetEnableReverseOverflow"), 1u);
    const std::vector<EngineCall> overflow = RecordedEngineCalls("SkRiver_SetEnableOverflowSection");
    // Each row holds start, end, side and the on flag, which is 0 because the wall closes the
    // overflow. Distances turn into s with the sign reversed, so 1000 to 2000 becomes -2000 to
    // -1000. The calls go out wall by wall, without the merging used for the modes. Type 1 closes
    // side 0, type 3 closes side 1 and then side 0.
    const std::vector<std::vector<double>> expected{{-2000, -1000, 0, 0},
                                                    {-2500, -1800, 0, 0},
                                                    {-3000.05, -2750, 1, 0},
                                                    {-3000.05, -2750, 0, 0}};
    ASSERT_EQ(overflow.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(overflow[k].args, expected[k]) << k;
}

TEST_F(DiffusionalRiver, PlaneConnectorIsConfiguredInOrderAndDisabledInAnInitialStateRun)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    river.m_onewayRtoP.value = true;
    river.m_prConnExpressionOfRiverLine.value = 2;
    // These two settings come from the simulation and hold for its rivers together, while the two
    // above belong to this river. Different numbers (1, 3 and 2) make it visible if a value
    // reaches the wrong setter.
    context->riverConnectionMode = 1;
    context->sideOverFlowCoefThetaMode = 3;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    ASSERT_NE(sim->planeConnector, nullptr);
    const std::vector<EngineCall> calls =
        CallsOf({"SkPRConn_SetOnewayRToP", "SkPRConn_SetEnableRiverWidth", "SkPRConn_SetLinkUpdateInterval",
                 "SkPRConn_SetRiverConnectionMode", "SkPRConn_SetSideOverFlowCoefThetaMode",
                 "SkPRConn_SetExpressionOfRiverLine", "SkPRConn_Configurate", "SkPRConn_SetEnable"});
    // The order is part of the check: the six settings come before Configurate, and the connector
    // is enabled after it.
    const std::vector<EngineCall> expected{{"SkPRConn_SetOnewayRToP", {1}},
                                           {"SkPRConn_SetEnableRiverWidth", {1}},
                                           {"SkPRConn_SetLinkUpdateInterval", {0}},
                                           {"SkPRConn_SetRiverConnectionMode", {1}},
                                           {"SkPRConn_SetSideOverFlowCoefThetaMode", {3}},
                                           {"SkPRConn_SetExpressionOfRiverLine", {2}},
                                           {"SkPRConn_Configurate", {}},
                                           {"SkPRConn_SetEnable", {1}}};
    EXPECT_EQ(calls, expected);

    // A one-way river may start disabled only when the caller allows it; an initial-state run
    // always does.
    ClearEngineCalls();
    // The river is one-way and the second argument is false, so the connector starts disabled; the
    // connection above left it enabled.
    ASSERT_TRUE(sim->CreatePlaneConnector(*context, false));
    // Both CreatePlaneConnector calls are in the log by the end, so back() picks the latest entry.
    EXPECT_EQ(RecordedEngineCalls("SkPRConn_SetEnable").back().args, std::vector<double>{0});
    context->initialStateRun = true;
    // Taking away the one-way flag and passing true removes the other reason for a disabled start.
    // The 0 that follows is due to the initial-state run alone.
    river.m_onewayRtoP.value = false;
    ASSERT_TRUE(sim->CreatePlaneConnector(*context, true));
    EXPECT_EQ(RecordedEngineCalls("SkPRConn_SetEnable").back().args, std::vector<double>{0});
}

TEST_F(DiffusionalRiver, WithoutPlaneConnectorThereAreNoBreachesAndNoUnitTable)
{
    // Switched off before the river is registered and connected, so that no connector is made in
    // the first place.
    context->enablePRConn = false;
    CPvxDiffusionalRiver &river = AddDiffusional(4, {0, 100, 200});
    // The breach is valid input and is there to be skipped: breaches act through the plane
    // connector, and without one neither a levee simulator nor a breach entry may appear.
    Add<CPvxRiverBreach>(river.m_riverBreaches, river).m_distance.value = 100;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(sim->planeConnector, nullptr);
    EXPECT_TRUE(sim->breaches.empty());
    EXPECT_EQ(CountEngineCalls("SkRiver_CreateLeveeOneSim"), 0u);
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    // ReadSections reads from the log's path, so buffered records have to be flushed to the file
    // first.
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    const std::vector<Section> sections = ReadSections(log.base);
    // Sections 1 and 12 remain. The breach section 15 and the unit section 9 are left out entirely
    // rather than written empty.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].type, 1);
    EXPECT_EQ(sections[1].type, 12);
    QrvsRecordHeader header;
    sim->CountLogItems(header);
    // Without a connector the unit count must be 0, not a call on a null handle, while the river
    // still counts as one block.
    EXPECT_EQ(header.planeRiverUnits, 0u);
    EXPECT_EQ(header.riverBlocks, 1u);
}

TEST_F(DiffusionalRiver, LateralInflowsAndMovableWeirsLandOnTheirCells)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200, 300});
    CPvxLateralInflow &inflow = Add<CPvxLateralInflow>(river.m_lateralInflows, river);
    // Distance 190 is s = -190. The cells lie at -300, -200, -100 and 0, and the nearest is cell
    // 1.
    inflow.m_distance.value = 190;
    // Three pairs, an odd number on purpose. The table reaches the engine with a fourth pair that
    // repeats the last value one second later, so the count in the log is 4.
    inflow.m_inflow.value = {{0, 1}, {60, 2}, {120, 3}};
    CPvxMovableWeir &weir = Add<CPvxMovableWeir>(river.m_movableWeirs, river);
    weir.m_id.value = 8;
    // Distance 100 is s = -100, which is cell 2, the value logged when the weir is added.
    weir.m_distance.value = 100;
    weir.m_upWeirDepth.value = 1.5f;
    weir.m_downWeirDepth.value = 0.5f;
    weir.m_upSpeed.value = 0.02f;
    weir.m_downSpeed.value = 0.03f;
    weir.m_width.value = 12;
    weir.m_height.value = 2;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    const std::vector<EngineCall> qa = RecordedEngineCalls("SkRiver_AddBCondQaTs");
    ASSERT_EQ(qa.size(), 1u);
    // Cell of s = -190 is 1 (s = -200); the odd table gets (121, 3).
    const std::vector<double> expectedQa{double(SkRiver_SToI(sim->engineRiver, -190)), 4, 0, 1, 60, 2, 120, 3,
                                         121, 3};
    EXPECT_EQ(qa[0].args, expectedQa);
    const std::vector<EngineCall> weirCalls =
        CallsOf({"SkRiver_AddBcondMovableWeir", "SkRiverBCondMovableWeir_SetActionWaterDepth",
                 "SkRiverBCondMovableWeir_SetSpeed", "SkRiverBCondMovableWeir_SetWidth",
                 "SkRiverBCondMovableWeir_SetUsualHeight"});
    // The weir is added first, because the setters need its handle. Depth and speed each go as one
    // call with the up value before the down value. The speeds are compared as widened floats,
    // since that is what the wrapper logs.
    const std::vector<EngineCall> expectedWeir{
        {"SkRiver_AddBcondMovableWeir", {2}},
        {"SkRiverBCondMovableWeir_SetActionWaterDepth", {1.5, 0.5}},
        {"SkRiverBCondMovableWeir_SetSpeed", {double(0.02f), double(0.03f)}},
        {"SkRiverBCondMovableWeir_SetWidth", {12}},
        {"SkRiverBCondMovableWeir_SetUsualHeight", {2}}};
    EXPECT_EQ(weirCalls, expectedWeir);
    ASSERT_EQ(sim->movableWeirs.size(), 1u);
    // The simulation keeps the id of the condition, 8, and not the position in the list.
    EXPECT_EQ(sim->movableWeirs[0].id, 8);
}

TEST_F(DiffusionalRiver, BreachesGetOneLeveeSimulatorPerBankConfiguredBankFalseFirst)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200, 300});
    CPvxRiverBreach &right = Add<CPvxRiverBreach>(river.m_riverBreaches, river);
    right.m_direction.value = true;
    right.m_distance.value = 150;
    right.m_reverseBreach.value = false;
    // Optional values carry a set flag, and the value alone does not reach the engine. The right
    // breach sets level, start time and priority; the left one leaves them unset, which is why
    // their setters are expected just once below.
    right.m_planeGlev.set = true;
    right.m_planeGlev.value = 4;
    right.m_startTime.set = true;
    right.m_startTime.value = 600;
    right.m_priority.set = true;
    right.m_priority.value = 2;
    right.m_dischargeCoefTheta.set = true;
    right.m_dischargeCoefTheta.value = 30;
    // Its direction is left at the default, which puts it on the other bank, so a second levee
    // simulator is needed.
    CPvxRiverBreach &left = Add<CPvxRiverBreach>(river.m_riverBreaches, river);
    left.m_distance.value = 250;
    left.m_notOneway.value = false;
    left.m_wlev.value = 2.5;
    left.m_length.value = {{0, 0}, {600, 50}};
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    const std::vector<EngineCall> levee = CallsOf({"SkRiver_CreateLeveeOneSim", "SkLeveeOneSim_AddBreach",
                                                   "SkLeveeOneSim_Configurate", "SkPRConn_AddLeveeOneSim",
                                                   "SkPRConn_ConfigurateWithLeveeOneSim"});
    // The simulators are created when the first breach of their bank comes up, so bank 1 precedes
    // bank 0 here, and each breach is added at its s, -150 and -250. Once all breaches are added,
    // each simulator is configured, added to the plane connector, and the connector is configured
    // with it. Those three steps run for one simulator before the next one starts.
    const std::vector<EngineCall> expectedLevee{{"SkRiver_CreateLeveeOneSim", {1}},
                                                {"SkLeveeOneSim_AddBreach", {-150}},
                                                {"SkRiver_CreateLeveeOneSim", {0}},
                                                {"SkLeveeOneSim_AddBreach", {-250}},
                                                {"SkLeveeOneSim_Configurate", {}},
                                                {"SkPRConn_AddLeveeOneSim", {}},
                                                {"SkPRConn_ConfigurateWithLeveeOneSim", {}},
                                                {"SkLeveeOneSim_Configurate", {}},
                                                {"SkPRConn_AddLeveeOneSim", {}},
                                                {"SkPRConn_ConfigurateWithLeveeOneSim", {}}};
    EXPECT_EQ(levee, expectedLevee);
    // reverseBreach false: one-way breaching; notOneway false: one-way exchange.
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetBreachingOnewayRToP")[0].args, std::vector<double>{1});
    // The entries follow the order of the breaches: [0] is the right one, [1] the left. The left
    // breach keeps reverseBreach at its default of true and so gets 0.
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetBreachingOnewayRToP")[1].args, std::vector<double>{0});
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetOnewayRToP")[1].args, std::vector<double>{1});
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetSideOverFlowCoef")[0].args, (std::vector<double>{1, 30}));
    // Alpha is 1 by default. An unset theta is still passed on, as -1, so this setter is called
    // for both breaches.
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetSideOverFlowCoef")[1].args, (std::vector<double>{1, -1}));
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetBreachLengthTs")[1].args,
              (std::vector<double>{2, 0, 0, 600, 50}));
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetBreachingRiverWlev")[1].args, std::vector<double>{2.5});
    // Only the first breach sets them.
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetPlaneGlev"), (std::vector<EngineCall>{{"SkLeveeOneBreach_SetPlaneGlev", {4}}}));
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetProtectionTimeUntil"),
              (std::vector<EngineCall>{{"SkLeveeOneBreach_SetProtectionTimeUntil", {600}}}));
    EXPECT_EQ(RecordedEngineCalls("SkLeveeOneBreach_SetPrecedence"),
              (std::vector<EngineCall>{{"SkLeveeOneBreach_SetPrecedence", {2}}}));
    ASSERT_EQ(sim->breaches.size(), 2u);
    // The breaches of both banks stay in one list in the order of the conditions, whatever
    // simulator they belong to.
    EXPECT_TRUE(sim->breaches[0].direction);
    EXPECT_EQ(sim->breaches[1].distance, 250);

    // Tag 15: 33 bytes a breach, the position on the breach's bank line.
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    const std::vector<Section> sections = ReadSections(log.base);
    // At least three, because a unit section may follow when the connector has units.
    ASSERT_GE(sections.size(), 3u);
    EXPECT_EQ(sections[0].type, 15);
    const std::string &table = sections[0].body;
    // Four leading bytes, then one record of 33 bytes for each breach. Within a record the
    // latitude is at 0, the longitude at 8, the distance at 16 and the bank as a single byte at
    // 32. The second record therefore starts at 4 + 33 = 37.
    ASSERT_EQ(table.size(), 33u * 2 + 4);
    EXPECT_EQ(I32At(table, 0), 1);
    // The right line lies at y = 20, the left at y = -20, both along x = distance.
    const ORVA::latlon onRight = At(150, 20), onLeft = At(250, -20);
    // The position is computed along the bank line, so it is compared with a tolerance; 1e-7
    // degrees of latitude is about a centimetre. The distance is compared exactly.
    EXPECT_NEAR(F64At(table, 4), onRight.latitude, 1e-7);
    EXPECT_NEAR(F64At(table, 12), onRight.longitude, 1e-7);
    EXPECT_EQ(F64At(table, 20), 150);
    EXPECT_EQ(table[4 + 32], 1);
    EXPECT_NEAR(F64At(table, 4 + 33), onLeft.latitude, 1e-7);
    EXPECT_EQ(table[4 + 33 + 32], 0);
    EXPECT_EQ(sections[1].type, 1);
    EXPECT_EQ(sections[2].type, 12);
}

TEST_F(DiffusionalRiver, PumpStationsSetOnlyTheValuesOfTheirMode)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    CPvxDrainagePump &weirMode = Add<CPvxDrainagePump>(river.m_drainagePumps, river);
    weirMode.m_id.value = 3;
    // Mode 3 is expected to set the two weir values and nothing of a pump or sluice.
    weirMode.m_operationMode.value = 3;
    weirMode.m_distance.value = 100;
    weirMode.m_weirWidth.value = 4;
    weirMode.m_weirGroundLevel.value = 1.5f;
    CPvxDrainagePump &both = Add<CPvxDrainagePump>(river.m_drainagePumps, river);
    both.m_id.value = 4;
    both.m_operationMode.value = 2;
    both.m_distance.value = 150;
    // On the other side than the first pump, which keeps its default. This shows as the flag 1 in
    // the second direct connection.
    both.m_isLeft.value = false;
    // With a discharge table the time series is set in place of the maximum discharge.
    both.m_pumpDischargeTimeseries.value = {{0, 5}, {60, 6}};
    both.m_failWaterLevel.set = true;
    both.m_failWaterLevel.value = 7;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    ASSERT_EQ(sim->pumpStations.size(), 2u);
    EXPECT_EQ(sim->pumpStations[0].id, 3);
    // A pump on the plane gets a basin of its own, in contrast to one at the river's end.
    EXPECT_NE(sim->pumpStations[0].basin, nullptr);
    // The list also names functions that must stay unused, such as the operation rule, the maximum
    // discharge and the opening rate series. A call to one of them would appear among the names
    // and fail the comparison.
    const std::vector<std::string> pumpNames = NamesOf(CallsOf(
        {"SkBldgZeroDrainagePump_SetMode", "SkBldgZeroDrainagePump_SetWeirGlevMode",
         "SkBldgZeroDrainagePump_SetOperationRule", "SkBldgZeroDrainagePump_SetPumpDischargeMax",
         "SkBldgZeroDrainagePump_SetPumpDischargeTimeseries", "SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel",
         "SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel", "SkBldgZeroDrainagePump_SetSluiceWidth",
         "SkBldgZeroDrainagePump_SetSluiceHeight", "SkBldgZeroDrainagePump_SetSluiceGroundLevel",
         "SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel", "SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel",
         "SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound", "SkBldgZeroDrainagePump_SetSluiceEnableOneway",
         "SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries", "SkBldgZeroDrainagePump_SetWeirWidth",
         "SkBldgZeroDrainagePump_SetWeirGroundLevel"}));
    const std::vector<std::string> expected{
        "SkBldgZeroDrainagePump_SetMode", "SkBldgZeroDrainagePump_SetWeirGlevMode",
        "SkBldgZeroDrainagePump_SetWeirWidth", "SkBldgZeroDrainagePump_SetWeirGroundLevel",
        // Mode 2 of a plane pump: the pump, then the sluice values; no operation rule.
        "SkBldgZeroDrainagePump_SetMode", "SkBldgZeroDrainagePump_SetWeirGlevMode",
        "SkBldgZeroDrainagePump_SetPumpDischargeTimeseries", "SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel",
        "SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel", "SkBldgZeroDrainagePump_SetSluiceWidth",
        "SkBldgZeroDrainagePump_SetSluiceHeight", "SkBldgZeroDrainagePump_SetSluiceGroundLevel",
        "SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel", "SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel",
        "SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound", "SkBldgZeroDrainagePump_SetSluiceEnableOneway"};
    EXPECT_EQ(pumpNames, expected);
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel")[0].args,
              std::vector<double>{7});
    // The stopping level was not set, and FLT_MAX is passed for it: a level that the water cannot
    // reach.
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel")[0].args,
              std::vector<double>{FLT_MAX});
    // The plane pumps' basins and their direct connections on the river.
    EXPECT_EQ(CountEngineCalls("SkBldgZeroWaterLevelGauge_Invalidate"), 2u);
    const std::vector<EngineCall> direct = RecordedEngineCalls("SkBRConn_DirectConnect");
    ASSERT_EQ(direct.size(), 2u);
    // The values are s, the side flag and the gauge. The distances 100 and 150 appear as -100 and
    // -150.
    EXPECT_EQ(direct[0].args, (std::vector<double>{-100, 0, 0}));
    EXPECT_EQ(direct[1].args, (std::vector<double>{-150, 1, 0}));

    // Tag 13 after the connection: the ids in creation order.
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    const std::vector<Section> sections = ReadSections(log.base);
    ASSERT_GE(sections.size(), 1u);
    EXPECT_EQ(sections[0].type, 13);
    // Four leading bytes, then a four-byte id for each station, so the ids stand at 4 and 8.
    ASSERT_EQ(sections[0].body.size(), 4u * 2 + 4);
    EXPECT_EQ(I32At(sections[0].body, 4), 3);
    EXPECT_EQ(I32At(sections[0].body, 8), 4);
}

TEST_F(DiffusionalRiver, FlowEndPumpWithoutUpperRiverStillGetsItsConnectorAndAnEstuary)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    CPvxDrainagePump &pump = Add<CPvxDrainagePump>(river.m_drainagePumps, river);
    pump.m_isFlowEnd.value = true;
    pump.m_operationMode.value = 2;
    // Cleared before registration here, because the estuary condition is set while the river is
    // being registered and would otherwise be lost.
    ClearEngineCalls();
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    // The empty table gives the one pair (0, -FLT_MAX).
    const std::vector<EngineCall> estuary = RecordedEngineCalls("SkRiver_AddBCondEstuary");
    ASSERT_EQ(estuary.size(), 1u);
    // Cell 2 is the last of the three cells, the downstream end, followed by the number of pairs
    // and the pair itself. No downstream water level table was given to this river.
    EXPECT_EQ(estuary[0].args, (std::vector<double>{2, 1, 0, -FLT_MAX}));
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    const std::vector<EngineCall> sims = RecordedEngineCalls("SkRRConn_SetSims");
    ASSERT_EQ(sims.size(), 1u);
    // The wrapper logs a handle as 0 when it is null and 1 when given: there is no upper river,
    // but this river is passed on.
    EXPECT_EQ(sims[0].args, (std::vector<double>{0, 1}));
    EXPECT_EQ(CountEngineCalls("SkRRConn_ConnectAsConfluenceWithDrainagePump"), 1u);
    // Mode 2 at the river's end: the operation rule and the unset sluice levels.
    EXPECT_EQ(CountEngineCalls("SkBldgZeroDrainagePump_SetOperationRule"), 1u);
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel")[0].args,
              std::vector<double>{FLT_MAX});
    // The two unset levels get opposite limits: FLT_MAX for closing, -FLT_MAX for opening.
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel")[0].args,
              std::vector<double>{-FLT_MAX});
    ASSERT_EQ(sim->pumpStations.size(), 1u);
    // The reverse of a pump on the plane: no basin, but a connector between the rivers.
    EXPECT_EQ(sim->pumpStations[0].basin, nullptr);
    EXPECT_NE(sim->pumpStations[0].connector, nullptr);
}

// --- Gauges and assimilation ----------------------------------------------------------------------------

TEST_F(DiffusionalRiver, GaugesBecomeObservationPointsOfOneSharedController)
{
    CPvxDiffusionalRiver &a = AddDiffusional(1, {0, 100, 200});
    CPvxWaterGauge &beyond = Add<CPvxWaterGauge>(a.m_waterGauges, a);
    // A negative distance lies beyond the downstream end, at s = 500, where the river has no cell.
    // The gauge is not refused but moved to the nearest one, cell 2.
    beyond.m_distance.value = -500;
    CPvxWaterGauge &rated = Add<CPvxWaterGauge>(a.m_waterGauges, a);
    rated.m_distance.value = 190;
    rated.m_HQTable.value = {{1, 10}, {2, 30}};
    // The rivers are laid 200 apart in y, well clear of banks that are 40 apart, so they do not
    // overlap.
    CPvxDiffusionalRiver &b = AddDiffusional(2, {0, 100}, 200);
    Add<CPvxWaterGauge>(b.m_waterGauges, b).m_distance.value = 50;
    CPvxDiffusionalRiver &invalid = AddDiffusional(3, {0, 100}, 400);
    Add<CPvxWaterGauge>(invalid.m_waterGauges, invalid).m_valid.value = false;
    CPvxDiffusionalRiver &delineation = AddDiffusional(4, {0, 100}, 600);
    delineation.m_watershedDelineationOnly.value = true;
    Add<CPvxWaterGauge>(delineation.m_waterGauges, delineation);

    // Rivers whose gauges are all invalid, or that only delineate, create no controller.
    CPvxSimDiffusionalRiver *si = RegisterDiffusional(invalid);
    CPvxSimDiffusionalRiver *sd = RegisterDiffusional(delineation);
    ASSERT_TRUE(si && sd);
    EXPECT_EQ(si->assimilation, nullptr);
    EXPECT_EQ(sd->assimilation, nullptr);
    EXPECT_EQ(context->assimCtrl, nullptr);

    ClearEngineCalls();
    CPvxSimDiffusionalRiver *sa = RegisterDiffusional(a);
    ASSERT_NE(sa, nullptr);
    // Kept to compare after the second river, which has to use the same controller rather than
    // replace it.
    const SkAssimCtrlHandle shared = context->assimCtrl;
    ASSERT_NE(shared, nullptr);
    CPvxSimDiffusionalRiver *sb = RegisterDiffusional(b);
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(context->assimCtrl, shared);
    EXPECT_EQ(CountEngineCalls("SkAssimCtrl_Create"), 1u);
    // The controller is shared, but each river has an assimilation of its own.
    ASSERT_TRUE(sa->assimilation && sb->assimilation);

    const std::vector<EngineCall> calls =
        CallsOf({"SkRiverAssim_Register", "SkRiverAssim_RegisterHQTable", "SkRiverAssim_FinishRegister"});
    // The gauge beyond the downstream end (s = 500) observes the last cell; the rated one cell 0
    // (s = -200, nearest to -190); the HQ table is split into levels and discharges.
    const int rated_cell = SkRiver_SToI(sa->engineRiver, -190);
    // Each gauge is registered and finished before the next begins, so the finishing call appears
    // twice for river a. The second gauge is point 1 in its rating table entry, which then holds 2
    // rows, (1, 10) and (2, 30).
    const std::vector<EngineCall> expected{{"SkRiverAssim_Register", {2, 2}},
                                           {"SkRiverAssim_FinishRegister", {}},
                                           {"SkRiverAssim_Register", {double(rated_cell), 2}},
                                           {"SkRiverAssim_RegisterHQTable", {1, 2, 1, 10, 2, 30}},
                                           {"SkRiverAssim_FinishRegister", {}},
                                           {"SkRiverAssim_Register", {double(SkRiver_SToI(sb->engineRiver, -50)), 2}},
                                           {"SkRiverAssim_FinishRegister", {}}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(beyond.assimRiver, sa);
    // The same number as the point in the rating table call; later observations are fed under it.
    EXPECT_EQ(rated.observationIndex, 1);
    // Read from the engine's bed at the observed cell, so the gauge and the engine agree on the
    // height that depths are counted from.
    EXPECT_EQ(rated.bedElevation, SkRiver_GetBedz(sa->engineRiver)[rated_cell]);
}

TEST_F(DiffusionalRiver, GaugeFeedsTheValueOfTheNextObservationFromTheFirstTimeOn)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200}, 0);
    // Raises the bed to 1.25 before registration. With a bed at 0, a gauge that forgot to subtract
    // it would go unnoticed.
    for (CPvxTransverseLinePtr &line : river.m_transverseLines.value)
        line->m_profile = RectangularProfile(1.25);
    CPvxWaterGauge &gauge = Add<CPvxWaterGauge>(river.m_waterGauges, river);
    gauge.m_distance.value = 100;
    gauge.m_baseElevation.value = 10;
    gauge.m_waterGaugeType.value = true;
    gauge.m_observedValue.value = {{600, 2}, {1200, 3}};
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    // Puts the gauge at the start of its table; it belongs before the first Update.
    gauge.Activate(*context);
    ClearEngineCalls();
    // The times lie before the first observation, just before it, on it, between the two, on the
    // last and far beyond it.
    const double times[] = {0, 599, 600, 900, 1200, 5000};
    for (double t : times)
        gauge.Update(*context, t);
    const std::vector<EngineCall> fed = RecordedEngineCalls("SkRiverAssim_UpdateObservation");
    // Nothing before 600 s; 3 from 600 s on, then the last value once the table is passed.
    const float level = float(10.0 - double(gauge.bedElevation)) + 3.0f;
    // Four of the six updates feed a value, those at 600, 900, 1200 and 5000. The last two are
    // past the end of the table and keep its final value.
    ASSERT_EQ(fed.size(), 4u);
    for (const EngineCall &call : fed)
        EXPECT_EQ(call.args, (std::vector<double>{double(gauge.observationIndex), double(level)}));
    EXPECT_EQ(gauge.bedElevation, 1.25f);

    // Activate starts over; the cursor never moves back on its own.
    gauge.Activate(*context);
    ClearEngineCalls();
    // At 100 s a gauge at its start feeds nothing. Had the position stayed where 5000 s had left
    // it, the final value would be fed again.
    gauge.Update(*context, 100);
    EXPECT_EQ(CountEngineCalls("SkRiverAssim_UpdateObservation"), 0u);
}

// A rain source over every point: 5 mm/h, its own clock 2.5 s ahead of the engine's.
class EverywhereRain : public IPvxPrecipHandler
{
public:
    // The same area for every point, so a gauge finds rain wherever it stands.
    int AreaIdAt(const ORVA::latlon &) const override { return 0; }
    float ValueOf(int) const override { return 5.0f; }
    // The offset makes a sample stamped with the engine's clock differ from one stamped with the
    // source's clock.
    double ValueTime(double time) const override { return time + 2.5; }
    bool IsActive() const override { return true; }
    void WriteKey(CCacheUpdater &) const override {}
    void Draw(CPvxSimulation &) override {}
    void CellsWithin(CPvxSimulation &, const CPvxCellSet &) override {}
};

TEST_F(DiffusionalRiver, BoundGaugesRecordOneRainfallSamplePerChangedPass)
{
    EverywhereRain rain;
    // The context gets the address of a local object; the source is not handed over.
    context->AddPrecipHandler(&rain);
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    CPvxWaterGauge &bound = Add<CPvxWaterGauge>(river.m_waterGauges, river);
    bound.m_distance.value = 100;
    // A river without lines has no position for its gauge.
    auto bare = std::make_unique<CPvxDiffusionalRiver>(&project);
    bare->m_name.value = L"bare";
    CPvxWaterGauge &lost = Add<CPvxWaterGauge>(bare->m_waterGauges, *bare);
    lost.m_name.value = L"lostGauge";
    // Registered directly through the list, since this river has no lines. The call returns true:
    // a gauge without a position leads to a warning and does not stop the run.
    ASSERT_TRUE(bare->m_waterGauges.RegisterGauges(*context));
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    // The gauge without a position is left out of the rainfall record, so the list holds the other
    // one alone.
    ASSERT_EQ(context->gaugePrecip.size(), 1u);
    EXPECT_EQ(context->gaugePrecip[0].gauge, &bound);
    const std::vector<std::string> lines = Lines();
    const std::string expected = "Warning: " + message(pvxsolve_msg::getWaterGaugeLocationFailed, L"lostGauge");
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " / " << lines[0];

    context->precipRegistryChanged = true;
    context->RefreshPrecipSelection();
    // With the flag down the rain counts as unchanged, and the pass at 1000 must add no sample.
    context->precipUpdated = false;
    context->RecordGaugeRainfall(1000);
    EXPECT_TRUE(bound.rainfall.empty());
    context->precipUpdated = true;
    // The engine time is read here so that the expected stamp does not rest on the clock being at
    // 0.
    const double now = SkCtrl_GetCurrentTime(context->ctrl);
    context->RecordGaugeRainfall(60000);
    ASSERT_EQ(bound.rainfall.size(), 1u);
    // The argument is in milliseconds and the source's time in seconds, hence the factor 1000.
    // With the engine at 0 s the stamp would be 60000 + 2500 = 62500.
    EXPECT_EQ(bound.rainfall[0].time, 60000 + int64_t(std::trunc(1000 * (now + 2.5))));
    EXPECT_EQ(bound.rainfall[0].value, 5.0f);
    EXPECT_EQ(bound.rainfall[0].zero, 0u);
    EXPECT_TRUE(lost.rainfall.empty());
}

// --- Log ---------------------------------------------------------------------------------------------------

TEST_F(DiffusionalRiver, RecordCountsAndStructureValues)
{
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    CPvxRiverBreach &breach = Add<CPvxRiverBreach>(river.m_riverBreaches, river);
    breach.m_distance.value = 100;
    CPvxMovableWeir &weir = Add<CPvxMovableWeir>(river.m_movableWeirs, river);
    weir.m_distance.value = 100;
    weir.m_id.value = 6;
    CPvxDrainagePump &pump = Add<CPvxDrainagePump>(river.m_drainagePumps, river);
    pump.m_distance.value = 50;
    // Has neither structures nor a cell block of its own, which makes visible what a
    // delineation-only river adds to the counts and what it does not.
    CPvxDiffusionalRiver &only = AddDiffusional(2, {0, 100}, 300);
    only.m_watershedDelineationOnly.value = true;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    CPvxSimDiffusionalRiver *quiet = RegisterDiffusional(only);
    ASSERT_TRUE(sim && quiet);
    ASSERT_TRUE(Connect());

    QrvsRecordHeader header;
    sim->CountLogItems(header);
    // The same header goes through both rivers, and each adds to the numbers already there. The
    // block count stays at 1, while the units of both connectors are summed.
    quiet->CountLogItems(header);
    EXPECT_EQ(header.riverBlocks, 1u);
    EXPECT_EQ(header.breaches, 1u);
    EXPECT_EQ(header.movableWeirs, 1u);
    EXPECT_EQ(header.pumpStations, 1u);
    EXPECT_EQ(header.planeRiverUnits,
              uint32_t(SkPRConn_GetUnitNum(sim->planeConnector) + SkPRConn_GetUnitNum(quiet->planeConnector)));

    // The delineation-only river still writes its static records, 16 included when it has weirs.
    ASSERT_TRUE(sim->WriteStaticLog(*context, log.writer));
    ASSERT_TRUE(quiet->WriteStaticLog(*context, log.writer));
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    std::vector<int32_t> tags;
    for (const Section &section : ReadSections(log.base))
        tags.push_back(section.type);
    // The order within a river: breaches, pumps, weirs, then 1 and 12, and 9 when the connector
    // has units. The second river has no structures and starts at 1.
    std::vector<int32_t> expected{15, 13, 16, 1, 12};
    if (SkPRConn_GetUnitNum(sim->planeConnector) > 0)
        expected.push_back(9);
    expected.insert(expected.end(), {1, 12});
    if (SkPRConn_GetUnitNum(quiet->planeConnector) > 0)
        expected.push_back(9);
    EXPECT_EQ(tags, expected);

    // Before the breach opens: length -1.0; the weir entry is its crest level.
    CQrvsLogWriter &writer = log.writer;
    // The position is kept so that just the bytes of the calls below are measured, whatever the
    // file holds already.
    const int64_t before = writer.File(CQrvsLogFileSet::kDataFile).Position();
    ASSERT_TRUE(sim->WriteBreachLog(writer));
    ASSERT_TRUE(sim->WritePumpLog(writer));
    ASSERT_TRUE(sim->WriteWeirLog(writer));
    ASSERT_TRUE(quiet->WriteCellLog(writer));
    // The breach takes 28 bytes, two doubles and three floats, even though it is not open; the
    // pump takes 24 and the weir 4. The delineation-only river's cell log adds nothing.
    EXPECT_EQ(writer.File(CQrvsLogFileSet::kDataFile).Position() - before, 28u + 24u + 4u);
}
} // namespace

namespace
{
using namespace pvx_test;

// A river whose water stands above the breaching level from the start: once the breach opens,
// the records carry its entry as an active breach (a length of 0 or more and a discharge).
TEST_F(DiffusionalRiver, OpenBreachIsWrittenAsActiveInTheRecords)
{
    // Flat ground at 0 on both sides of the river gives the plane cells that the breach can
    // exchange water with.
    context->planeLayers[pvx_layer::terrain].push_back(
        MakeGrid(-60, -60, 60, 60, [](int32_t, int32_t) { return 0.0; }));
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200, 300, 400});
    for (CPvxTransverseLinePtr &line : river.m_transverseLines.value)
        line->m_profile = RectangularProfile(-2, 20, 3);
    // Both tables hold one value up to 1e7 s, far beyond the hour that the test may run, so the
    // river stays under steady conditions.
    river.m_inflow.value = {{0, 100}, {1e7f, 100}};
    river.m_downstreamToeWaterLevel.value = {{0, 0.8f}, {1e7f, 0.8f}};
    CPvxRiverBreach &breach = Add<CPvxRiverBreach>(river.m_riverBreaches, river);
    breach.m_distance.value = 200;
    // The breach opens when the river rises above -1.5. The bed is at -2 and the level at the
    // downstream end is held at 0.8, so this is exceeded from the start.
    breach.m_wlev.value = -1.5;
    breach.m_length.value = {{0, 10}, {1e6f, 10}};
    // The breached levee stands at -1, below that water level, so water can flow through the gap.
    breach.m_leveeGlev.value = {{0, -1.0f}, {1e6f, -1.0f}};
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    // The engine is advanced in this test, so the whole simulation is assembled instead of the
    // connections alone.
    ASSERT_TRUE(context->Assemble());
    ASSERT_EQ(sim->breaches.size(), 1u);
    const SkLeveeOneBreachHandle handle = sim->breaches[0].breach;
    double t = 0;
    // Active alone is not enough, since the discharge may still be 0 at that moment. The limit of
    // 3600 s allows at most 360 steps of 10 s and keeps a breach that stays shut from looping
    // forever.
    while (t < 3600 && !(SkLeveeOneBreach_GetIsBreachedAndActive(handle) && SkLeveeOneBreach_GetBreachQa(handle) != 0))
    {
        t += 10;
        // The engine must have reached the requested time; otherwise the test stops here instead
        // of turning in the loop.
        ASSERT_GE(SkCtrl_AdvanceTime(context->ctrl, t), t);
    }
    // The loop also ends at its time limit, so the condition is checked again, and the message
    // tells how long it ran.
    ASSERT_TRUE(SkLeveeOneBreach_GetIsBreachedAndActive(handle)) << "after " << t << " s";
    ASSERT_NE(SkLeveeOneBreach_GetBreachQa(handle), 0);
    // t is in seconds, the record's time in milliseconds.
    ASSERT_TRUE(context->WriteResults(int64_t(t * 1000), 0));

    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    EXPECT_EQ(I32At(header, 24), 1);
    EXPECT_EQ(I32At(header, 40), SkPRConn_GetUnitNum(sim->planeConnector));
    EXPECT_EQ(I32At(header, 68), 1);
    EXPECT_EQ(I32At(header, 72), 0);
    EXPECT_EQ(I32At(header, 60), 0);
    std::string record;
    char chunk[1];
    // Read byte by byte until nothing is left, so the length of the record need not be known.
    while (reader.ReadData(chunk, 1))
        record.push_back(chunk[0]);
    // The breach entry, as the engine tells it now.
    CPvxRiverLogBytes expected;
    // Built from the engine's getters, which still give the values that were written because the
    // engine has not advanced since. The length is held at 0 or above, which keeps an active
    // breach apart from a closed one, whose length is written as -1.
    expected.F64(std::max(SkLeveeOneBreach_GetCurrentBreachLength(handle), 0.0));
    expected.F64(SkLeveeOneBreach_GetBreachQa(handle));
    expected.F32(SkLeveeOneBreach_GetCurrentRiverWlev(handle));
    expected.F32(SkLeveeOneBreach_GetCurrentPlaneWlev(handle));
    expected.F32(SkLeveeOneBreach_GetCurrentBreachedLeveeGlev(handle));
    const std::string entry(expected.bytes.begin(), expected.bytes.end());
    // The entry's offset depends on the blocks in front of it, so its 28 bytes are searched for in
    // the whole record.
    EXPECT_NE(record.find(entry), std::string::npos);
    EXPECT_GE(F64At(entry, 0), 0.0);
}
} // namespace

namespace
{
using namespace pvx_test;

// The pump at plane (130, -70) sits in cell (2, -2); its polygon over x 0..100, y 0..100 holds the
// centres of the cells (0..1, 0..1), of which the domain leaves (0..1, 0) active.
TEST_F(DiffusionalRiver, PlanePumpTakesTheActiveCellsOfItsPolygonUpToModeThree)
{
    context->activeMask = {0, 0, 2, 1, 2, {0x03}};
    CPvxDiffusionalRiver &river = AddDiffusional(1, {0, 100, 200});
    // Two pumps that differ in nothing but their mode, on either side of the limit.
    for (int32_t mode : {3, 4})
    {
        CPvxDrainagePump &pump = Add<CPvxDrainagePump>(river.m_drainagePumps, river);
        pump.m_operationMode.value = mode;
        pump.m_distance.value = 100;
        const ORVA::latlon at = At(130, -70);
        // The cell index is rounded down, not toward zero: y = -70 belongs to row -2, where
        // cutting off the fraction would give -1.
        pump.m_pumpPos.value = {at.latitude, at.longitude};
        // The four corners are given once; the first is not repeated to close the polygon.
        for (const auto &[x, y] : std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {100, 100}, {0, 100}})
            pump.m_pts.points.push_back(At(x, y));
    }
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(Connect());
    const std::vector<EngineCall> created = RecordedEngineCalls("SkBPConn_CreateDrainagePump");
    ASSERT_EQ(created.size(), 2u);
    // The values are the gauge and then the cell i, j. The pump's own cell comes from its position
    // and has nothing to do with the polygon.
    EXPECT_EQ(created[0].args, (std::vector<double>{0, 2, -2}));
    const std::vector<EngineCall> cells = RecordedEngineCalls("SkBPConn_AddPlaneCell");
    // Row 1 of the polygon is missing because its cells are not active. Each cell appears once
    // although both pumps have the same polygon: the pump in mode 3 takes them, the one in mode 4
    // takes none.
    const std::vector<EngineCall> expected{{"SkBPConn_AddPlaneCell", {0, 0}}, {"SkBPConn_AddPlaneCell", {1, 0}}};
    EXPECT_EQ(cells, expected);
}
} // namespace
