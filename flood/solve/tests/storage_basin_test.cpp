// Storage basins: the initial volume from the level-volume table, registration into the context's
// lists, and the engine basin of a detention basin with its side-weir connectors, on a real engine
// with a short river of the test's own, recorded call by call and read back from the log set.
#include "engine_build_test_util.h"
#include "project_test_util.h"

#include <pvx/diffusional_river.h>
#include <pvx/plane_geometry.h>
#include <pvx/project.h>
#include <pvx/storage_basin.h>
#include <pvx/transverse_line.h>

#include <gtest/gtest.h>

#include <cfloat>

namespace pvx_test
{
// The variable is defined in another source file of the test program, so its type and namespace
// must match that definition. The connector can't be reached through the storage entry, which is
// why the basin test reads it from here.
extern SkBRConnHandle lastBasinRiverConnector;
}

using namespace pvx_test;
using pvx_bytes::GetF64;
using pvx_bytes::GetI32;

namespace
{
// The stored volume at the initial level for a table of rows (level, volume).
float InitialVolume(const CPvxPairTable &rows, float level)
{
    // Null arguments are enough here, since the interpolation needs only the table and the initial
    // level set below.
    CPvxDetentionBasin basin(nullptr, nullptr);
    basin.m_HVTable.value = rows;
    basin.m_initialWaterLevel.value = level;
    return basin.InterpolateInitial();
}

TEST(PvxStorageBasin, InterpolateInitialUsesTheSortedTable)
{
    const CPvxPairTable sorted{{1, 100}, {2, 300}, {4, 700}};
    // Besides the wrong order, this table repeats the row of level 1. Two rows of equal level have
    // no width to divide by, and the result must still match the sorted table.
    const CPvxPairTable shuffled{{4, 700}, {1, 100}, {2, 300}, {1, 100}};
    struct Case
    {
        float level;
        float volume;
    };
    // Between rows the volume is linear: 1.5 lies halfway from 100 to 300 and gives 200, and 3
    // lies halfway from 300 to 700 and gives 500. Outside the table the end rows hold, so 0 gives
    // 100 and 9 gives 700.
    for (const Case c : {Case{1.5f, 200}, Case{3, 500}, Case{0, 100}, Case{1, 100}, Case{2, 300}, Case{4, 700},
                         Case{9, 700}})
    {
        EXPECT_FLOAT_EQ(InitialVolume(sorted, c.level), c.volume) << c.level;
        EXPECT_FLOAT_EQ(InitialVolume(shuffled, c.level), c.volume) << c.level;
    }
    // An empty table gives 0, and a single row gives its volume at any level, below as well as
    // above.
    EXPECT_EQ(InitialVolume({}, 3), 0);
    EXPECT_EQ(InitialVolume({{2, 50}}, 1), 50);
    EXPECT_EQ(InitialVolume({{2, 50}}, 3), 50);
}

// A diffusional river (id 7) with four side weirs on its banks, a falling river (id 9) and a
// detention basin linked to them.
const char kProject[] = R"(<pluvix><conditions>
<rivers><river name="Falling" riverId="9"/></rivers>
<diffusionalRivers>
  <diffusionalRiver name="Canal" riverId="7">
    <leftLine><coord>0.6 2.4</coord><coord>0.6 2.40001</coord><coord>0.6 2.40002</coord></leftLine>
    <rightLine><coord>0.59999 2.4</coord><coord>0.59999 2.40001</coord><coord>0.59999 2.40002</coord></rightLine>
    <deversoirs>
      <deversoir name="Weir" id="1" glev="2.5" coefSideFlowRate="0.8" pos0="0 0.2" pos1="0 0.8"/>
      <deversoir name="Sluice" id="2" glev="1.5" operationMode="0" sluiceHeight="2.25" isLeft="False"
          priorityThanPrConn="False" pos0="1 0.5" pos1="0 0.5"/>
      <deversoir name="Off" id="3" valid="False" pos0="0 0" pos1="1 0"/>
      <deversoir name="Unplaced" id="4" pos0="0 0.5"/>
    </deversoirs>
  </diffusionalRiver>
</diffusionalRivers>
<detentionBasins>
  <detentionBasin name="Pond" id="31" minWaterLevel="1" maxWaterLevel="6.5" initialWaterLevel="2"
      HVTable="3 1 0 3 400 5 1200">
    <detentionBasinLinks>
      <detentionBasinLink riverId="7" deversoirId="1"/>
      <detentionBasinLink riverId="9" deversoirId="1"/>
      <detentionBasinLink riverId="7" deversoirId="99"/>
      <detentionBasinLink riverId="7" deversoirId="3"/>
      <detentionBasinLink riverId="7" deversoirId="4"/>
      <detentionBasinLink riverId="7" deversoirId="2" valid="False"/>
      <detentionBasinLink riverId="7" deversoirId="2"/>
    </detentionBasinLinks>
  </detentionBasin>
</detentionBasins>
<riverDams><riverDam name="Dam" id="5"><riverDamLinks><riverDamLink riverId="7"/></riverDamLinks></riverDam></riverDams>
</conditions></pluvix>)";

// An engine-side river over the condition: eleven 10 m wide cells from s = -100 to 0, with or
// without a plane-river connector (never configured, so the run is not stepped with it).
class BasinTestRiver : public CPvxBaseSimRiver
{
public:
    // The engine calls follow a fixed order: sections, then longitudinal pieces, then FinishLgTr,
    // then the boundary conditions, and Configurate last. The context must already have its
    // engine, because ctrl and plane are used here.
    BasinTestRiver(CPvxBaseRiver *condition, CPvxSimulation &context, bool withPlaneConnector)
        : CPvxBaseSimRiver(condition)
    {
        engineRiver = SkRiver_Create(context.ctrl);
        SkRiver_SetDtRange(engineRiver, 0.5f, 0.01f);
        for (int k = 0; k <= 10; ++k)
        {
            // The array holds x and z in turn, giving the points (-5, 10), (-5, 0), (5, 0) and (5,
            // 10): a rectangular channel 10 wide and 10 deep. The 8 passed below counts floats,
            // not points.
            const float xz[8] = {-5, 10, -5, 0, 5, 0, 5, 10};
            SkRiver_AddTr(engineRiver, -100.0 + 10 * k, 0.03f, xz, 8, 0.01f);
        }
        SkRiver_AddLg(engineRiver, -100, 0, 0);
        SkRiver_AddLg(engineRiver, 0, 100, 0);
        SkRiver_FinishLgTr(engineRiver);
        // The two floats make up one entry, hence the count of 1. Water enters at section 0, and
        // section 10, the last of the eleven, is closed.
        const float inflow[2] = {0, 1};
        SkRiver_AddBCondInletQTs(engineRiver, 0, inflow, 1);
        SkRiver_AddBCondClose(engineRiver, 10);
        SkRiver_Configurate(engineRiver);
        // The mere presence of this connector decides whether the basin code sets a weir's
        // priority over the plane-river exchange, so tests switch it on or off to reach both
        // branches.
        if (withPlaneConnector)
        {
            planeConnector = SkPRConn_Create(context.ctrl);
            SkPRConn_SetSims(planeConnector, engineRiver, context.plane);
        }
    }
    // Reports success without writing, so results can be logged while this river adds no cell data
    // of its own.
    bool WriteCellLog(CQrvsLogWriter &) override { return true; }
};

class PvxDetentionBasin : public ::testing::Test
{
protected:
    // The context gets the log writer, so the log set must exist first. CreateEngine comes before
    // any BasinTestRiver, whose constructor needs the controller and the plane. The project holds
    // one diffusional river and one detention basin, which is why front() finds the right objects.
    void SetUp() override
    {
        ASSERT_TRUE(log.created);
        ASSERT_TRUE(project.Load(parse(kProject)));
        context = MakeBareContext(settings, &log.writer);
        ASSERT_TRUE(context->CreateEngine());
        river = static_cast<CPvxDiffusionalRiver *>(
            project.Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children().front());
        basin = static_cast<CPvxDetentionBasin *>(
            project.Folder().FindManager<CPvxDetentionBasinMgr>()->Children().front());
    }

    // k is the position in the project text and not the id: Weir(0) has id 1 and Weir(1), the
    // sluice, has id 2.
    CPvxDeversoir &Weir(size_t k) { return *static_cast<CPvxDeversoir *>(river->m_deversoirs[k]); }

    // The distances the weir should get: on its bank line in the run's latitude/longitude plane.
    std::pair<double, double> Expected(const CPvxDeversoir &weir, const ORVA::latlon_position &low,
                                       const ORVA::latlon_position &high)
    {
        // The origin of the run's projection is reused, because distances measured from another
        // origin would not compare exactly.
        const Projection::CLatLon plane(context->projection->Origin());
        const int side = weir.m_isLeft.value ? pvx_side::left : pvx_side::right;
        PvxPlaneLine points;
        ProjectLineToPlane(plane, river->Line(side), points);
        // The two positions are measured in the order given and not sorted, so a caller must pass
        // the lower one first.
        return {DistanceAtPosition({}, &plane, points, river->Line(side), side, low),
                DistanceAtPosition({}, &plane, points, river->Line(side), side, high)};
    }

    // Members are destroyed in reverse order: the context goes first, while the log writer and the
    // project's conditions that it points to still exist.
    LogSetFolder log{false};
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
    std::unique_ptr<CPvxSimulation> context;
    CPvxDiffusionalRiver *river = nullptr;
    CPvxDetentionBasin *basin = nullptr;
};

TEST_F(PvxDetentionBasin, GetDistancesOrdersThePositionsOnTheBankLine)
{
    double lower = -1, upper = -1;
    ASSERT_TRUE(Weir(0).GetDistances(*context, lower, upper));
    const auto left = Expected(Weir(0), {0, 0.2}, {0, 0.8});
    EXPECT_DOUBLE_EQ(lower, left.first);
    EXPECT_DOUBLE_EQ(upper, left.second);
    // The coordinates are in radians. A step of 0.00001 in longitude at latitude 0.6 is about 53
    // m, and the weir covers 0.6 of it, about 32 m, so the bound of 25 catches a mistaken unit.
    EXPECT_GT(upper - lower, 25);

    // pos1 before pos0 on the right bank: the same pair as the two swapped.
    ASSERT_TRUE(Weir(1).GetDistances(*context, lower, upper));
    const auto right = Expected(Weir(1), {0, 0.5}, {1, 0.5});
    EXPECT_DOUBLE_EQ(lower, right.first);
    EXPECT_DOUBLE_EQ(upper, right.second);
    // After the swap the positions stand in ascending order. The same pair must come out, which
    // shows that the result doesn't depend on which end was entered first.
    std::swap(Weir(1).m_pos0.value, Weir(1).m_pos1.value);
    double lower2 = 0, upper2 = 0;
    ASSERT_TRUE(Weir(1).GetDistances(*context, lower2, upper2));
    EXPECT_EQ(lower2, lower);
    EXPECT_EQ(upper2, upper);

    // In a run on UTM, the zone of the river's centre measures.
    CPvxSimulation utm(0, ORVA::latlon(0.6, 2.4));
    ASSERT_EQ(utm.projection->Kind(), 0);
    ASSERT_TRUE(Weir(0).GetDistances(utm, lower, upper));
    const Projection::CUtm zone(river->GetRange().center());
    PvxPlaneLine points;
    ProjectLineToPlane(zone, river->Line(pvx_side::left), points);
    EXPECT_DOUBLE_EQ(lower, DistanceAtPosition({}, &zone, points, river->Line(pvx_side::left), pvx_side::left, {0, 0.2}));
    EXPECT_DOUBLE_EQ(upper, DistanceAtPosition({}, &zone, points, river->Line(pvx_side::left), pvx_side::left, {0, 0.8}));

    // The last point itself is on the line; positions that are not are refused untouched.
    Weir(0).m_pos1.value = {2, 0};
    EXPECT_TRUE(Weir(0).GetDistances(*context, lower, upper));
    // The line has three points, so index 2 is valid only with fraction 0: no segment starts
    // there. NaN needs its own case because ordinary range comparisons with it are false. The
    // index 2^40 would turn into 0 if it were cut to 32 bits, and would then pass as a valid
    // position.
    for (const ORVA::latlon_position bad :
         {ORVA::latlon_position(), ORVA::latlon_position(3, 0), ORVA::latlon_position(2, 0.5),
          ORVA::latlon_position(0, 1.5), ORVA::latlon_position(0, -0.1), ORVA::latlon_position(0, NAN),
          ORVA::latlon_position(uint64_t(1) << 40, 0)})
    {
        Weir(0).m_pos1.value = bad;
        // The value 42 marks both outputs, so a refusal that had already written one of them would
        // show.
        lower = upper = 42;
        EXPECT_FALSE(Weir(0).GetDistances(*context, lower, upper)) << bad.index << " " << bad.fraction;
        EXPECT_EQ(lower, 42);
        EXPECT_EQ(upper, 42);
    }
    // A bank line of one point has nothing to measure along.
    Weir(0).m_pos0.value = Weir(0).m_pos1.value = {0, 0};
    // Both positions now name the first point, which still exists, so the refusal can only come
    // from the line being too short.
    river->m_leftLine.points.resize(1);
    EXPECT_FALSE(Weir(0).GetDistances(*context, lower, upper));
}

TEST_F(PvxDetentionBasin, RegisterAppendsToTheContextLists)
{
    auto *dam = static_cast<CPvxRiverDam *>(project.Folder().FindManager<CPvxRiverDamMgr>()->Children().front());
    EXPECT_TRUE(basin->Register(*context));
    EXPECT_TRUE(dam->Register(*context));
    ASSERT_EQ(context->detentionBasins.size(), 1u);
    // The entry keeps the address of the project's object and not a copy, so later edits to the
    // condition are seen through the context.
    EXPECT_EQ(context->detentionBasins[0].condition, basin);
    ASSERT_EQ(context->riverDams.size(), 1u);
    EXPECT_EQ(context->riverDams[0].condition, dam);
    EXPECT_EQ(dam->m_riverDamLinks.size(), 1u);
    EXPECT_EQ(static_cast<CPvxRiverDamLink *>(dam->m_riverDamLinks[0])->Dam(), dam);
    EXPECT_EQ(basin->Manager(), project.Folder().FindManager<CPvxDetentionBasinMgr>());
    // The dam's capacity at the top level follows the table.
    dam->m_HVTable.value = {{0, 0}, {10, 1000}};
    // Rows are (level, volume). The project text gives the dam no top level, so this reads its
    // default, and the result is the volume of the last row.
    EXPECT_DOUBLE_EQ(dam->CapacityVolumeAt(dam->MaxWaterLevel()), 1000);
}

TEST_F(PvxDetentionBasin, CreateEngineBasinCallsInOrder)
{
    // The basin finds its engine-side river through this list, so the river has to be added before
    // CreateEngineBasin is called.
    context->rivers.push_back(std::make_unique<BasinTestRiver>(river, *context, true));
    CPvxStorageEntry entry{basin, nullptr, nullptr};
    double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
    ASSERT_TRUE(Weir(0).GetDistances(*context, a0, b0));
    ASSERT_TRUE(Weir(1).GetDistances(*context, a1, b1));
    // Clearing comes after the river is built and the distances are measured, so that the record
    // begins with the basin's own calls.
    ClearEngineCalls();
    ASSERT_TRUE(basin->CreateEngineBasin(*context, entry));
    ASSERT_NE(entry.basin, nullptr);
    ASSERT_NE(entry.gauge, nullptr);
    // Both weirs of the one river share one connector.
    ASSERT_NE(lastBasinRiverConnector, nullptr);
    // Of the seven links only the first and the last are usable. River 9 has no engine side here,
    // weir 99 doesn't exist, weir 3 is invalid, weir 4 lacks its second position, and the sixth
    // link is switched off. Unit 2 is therefore already past the end.
    EXPECT_EQ(SkBRConn_GetUnitNum(lastBasinRiverConnector), 2);
    EXPECT_NE(SkBRConn_GetUnit(lastBasinRiverConnector, 1), nullptr);
    EXPECT_EQ(SkBRConn_GetUnit(lastBasinRiverConnector, 2), nullptr);

    // Calls whose names begin with SkRiver are dropped, as the test is about the basin and its
    // connector. The connector's own names begin with SkBRConn and stay in.
    std::vector<EngineCall> calls;
    for (EngineCall &call : RecordedEngineCalls())
        if (call.name.rfind("SkRiver", 0) != 0)
            calls.push_back(call);
    // The unit lookups of the checks above.
    calls.resize(calls.size() - 2);
    // Arguments that reach the engine as float are recorded as double, and 1.55 changes on the
    // way. Rounding the expected numbers in the same manner keeps the comparison exact; 2.5 and
    // 2.25 survive unchanged and need no such step.
    const auto f = [](double v) { return double(float(v)); };
    // The leading 3 in the project's HVTable is the row count, followed by (1, 0), (3, 400) and
    // (5, 1200). The initial level 2 lies halfway between the first two rows, so the volume is
    // 200. Distances along the bank become negative engine positions: the centre is -(a + b) / 2,
    // and negating swaps the ends, so -b comes before -a. The number after them is 0 on the left
    // bank and 1 on the right.
    const std::vector<EngineCall> expected{
        {"SkBldgZero_CreateSim", {}},
        {"SkBldgZeroSim_SetDt", {1.0}},
        {"SkBldgZeroSim_AddWaterLevelGauge", {}},
        // Volumes first, then levels.
        {"SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable", {0, 400, 1200, 1, 3, 5, 3}},
        {"SkBldgZeroWaterLevelGauge_SetMaxWaterVolume", {FLT_MAX}},
        {"SkBldgZeroWaterLevelGauge_SetGroundLevel", {1}},
        {"SkBldgZeroSim_SetWaterVolume", {200}},
        {"SkBldgZeroSim_Configurate", {}},
        // Again, for the gauge's level, which configuring put back to the ground.
        {"SkBldgZeroSim_SetWaterVolume", {200}},
        {"SkBRConn_Create", {}},
        {"SkBRConn_SetSims", {}},
        {"SkBRConn_CreateWeir", {-(a0 + b0) / 2, -b0, -a0, 0, 0}},
        {"SkBldgZeroWeir_SetWidth", {f(b0 - a0)}},
        {"SkBldgZeroWeir_SetGroundLevel", {2.5}},
        {"SkBldgZeroWeir_SetCoef", {f(1.55), f(4.03), f(0.8)}},
        {"SkBRConn_GetUnit", {0}},
        {"SkBRConnUnit_SetPriorityThanPRConn", {1, 1}},
        // The sluice does not take priority over the plane-river exchange.
        {"SkBRConn_CreateSluice", {-(a1 + b1) / 2, -b1, -a1, 1, 0}},
        {"SkBldgZeroSluice_SetWidth", {f(b1 - a1)}},
        {"SkBldgZeroSluice_SetHeight", {2.25}},
        {"SkBldgZeroSluice_SetGroundLevel", {1.5}},
        {"SkBldgZeroSluice_SetCoef", {f(1.55), f(3.320391543), f(2.257866249), f(3.497479092), 1.0}},
        {"SkBRConn_SetUseMainRiverWaterLevelWithHq", {1}},
        {"SkBRConn_Configurate", {}},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(PvxDetentionBasin, ShortTablesArePaddedAndPriorityNeedsAPlaneConnector)
{
    context->rivers.push_back(std::make_unique<BasinTestRiver>(river, *context, false));
    context->useMainRiverWaterLevelWithHq = false;
    // The engine table gets at least two rows. A missing row repeats the volume one unit higher:
    // the row (2.5, 40) becomes levels 2.5 and 3.5 with 40 at both, and an empty table becomes
    // levels 0 and 1 with volume 0. The last number is the row count.
    for (const auto &[table, expected] :
         {std::pair<CPvxPairTable, std::vector<double>>{{}, {0, 0, 0, 1, 2}},
          std::pair<CPvxPairTable, std::vector<double>>{{{2.5f, 40}}, {40, 40, 2.5, 3.5, 2}}})
    {
        basin->m_HVTable.value = table;
        CPvxStorageEntry entry{basin, nullptr, nullptr};
        ClearEngineCalls();
        ASSERT_TRUE(basin->CreateEngineBasin(*context, entry));
        const auto tables = RecordedEngineCalls("SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable");
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].args, expected);
        // The first weir would ask for priority, but without a plane connector there is nothing to
        // take priority over, so the call must not be made.
        EXPECT_EQ(CountEngineCalls("SkBRConnUnit_SetPriorityThanPRConn"), 0u);
        EXPECT_EQ(RecordedEngineCalls("SkBRConn_SetUseMainRiverWaterLevelWithHq"),
                  (std::vector<EngineCall>{{"SkBRConn_SetUseMainRiverWaterLevelWithHq", {0}}}));
    }
}

TEST_F(PvxDetentionBasin, WithoutUsableLinksNoEngineBasin)
{
    CPvxStorageEntry entry{basin, nullptr, nullptr};
    // No engine-side river yet.
    ClearEngineCalls();
    EXPECT_FALSE(basin->CreateEngineBasin(*context, entry));
    // A river, but only links that lead nowhere usable.
    context->rivers.push_back(std::make_unique<BasinTestRiver>(river, *context, false));
    auto &links = basin->m_detentionBasinLinks;
    // The two usable links are put out of action in different ways: the first now points at the
    // invalid weir 3, and the last is itself switched off.
    static_cast<CPvxDetentionBasinLink *>(links[0])->m_deversoirId.value = 3;
    static_cast<CPvxDetentionBasinLink *>(links[6])->m_valid.value = false;
    EXPECT_FALSE(basin->CreateEngineBasin(*context, entry));
    EXPECT_EQ(entry.basin, nullptr);
    // The record was cleared once, so this covers both attempts. The links must be checked before
    // any engine object is created, or a refused basin would leave one behind.
    EXPECT_EQ(CountEngineCalls("SkBldgZero_CreateSim"), 0u);
}

TEST_F(PvxDetentionBasin, RunLogsTheBasin)
{
    context->rivers.push_back(std::make_unique<BasinTestRiver>(river, *context, false));
    // Registering comes before Assemble, which creates the engine basins of the registered
    // entries. The river must be in its list by then as well.
    ASSERT_TRUE(basin->Register(*context));
    ASSERT_TRUE(context->Assemble());
    ASSERT_EQ(context->detentionBasins.size(), 1u);
    // This is a reference into a vector, valid only as long as no further basin is registered.
    const CPvxStorageEntry &entry = context->detentionBasins[0];
    EXPECT_EQ(SkBldgZeroSim_GetWaterVolume(entry.basin), 200);

    for (int step = 1; step <= 2; ++step)
    {
        // The engine is advanced to 30 and then 60 seconds, while the log takes the same times in
        // milliseconds. A negative return from the engine means failure.
        ASSERT_GE(SkCtrl_AdvanceTime(context->ctrl, 30.0 * step), 0);
        ASSERT_TRUE(context->WriteResults(30000 * step, step));
    }
    // The set is closed before it is read back, so that what the writer still buffers reaches the
    // files.
    ASSERT_TRUE(log.writer.Close());

    const std::vector<Section> sections = ReadSections(log.base);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].type, 8);
    // The body is packed without padding: a 4-byte id at 0 and two doubles at 4 and 12, 20 bytes
    // together. The second double is the level range, 6.5 - 1 = 5.5.
    ASSERT_EQ(sections[0].body.size(), 20u);
    const auto *body = reinterpret_cast<const uint8_t *>(sections[0].body.data());
    EXPECT_EQ(GetI32(body), 31);
    EXPECT_EQ(GetF64(body + 4), 0.0);
    EXPECT_EQ(GetF64(body + 12), double(6.5f - 1.0f));

    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(log.base, false, error));
    ASSERT_EQ(reader.RecordCount(), 2);
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_TRUE(reader.SeekRecord(k));
        QrvsRecordHeader header;
        ASSERT_TRUE(reader.ReadRecordHeader(header));
        EXPECT_EQ(header.detentionBasins, 1u);
        float values[5];
        ASSERT_TRUE(reader.ReadData(values, sizeof values));
        // The engine holds only its latest state, so just the second record can be compared with
        // it. The first is still read in full, five floats for the one basin.
        if (k == 1)
        {
            EXPECT_EQ(values[0], SkBldgZeroWaterLevelGauge_GetWaterDepth(entry.gauge));
            EXPECT_EQ(values[1], SkBldgZeroWaterLevelGauge_GetWaterLevel(entry.gauge));
            EXPECT_EQ(values[2], SkBldgZeroSim_GetWaterVolume(entry.basin));
            EXPECT_EQ(values[3], SkBldgZeroSim_GetDischargeIn(entry.basin));
            EXPECT_EQ(values[4], SkBldgZeroSim_GetDischargeOut(entry.basin));
        }
    }
}
} // namespace
