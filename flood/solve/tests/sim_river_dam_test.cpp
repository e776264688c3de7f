// The engine basin of a river dam on a real engine: its intakes on the linked rivers as the
// recorder shows them, the links it skips, the dam that leaves the run, and its static section and
// frame values beside a detention basin's.
#include "sim_river_test_util.h"

#include <pvx/storage_basin.h>

#include <cfloat>

namespace
{
using namespace pvx_test;

// Fixture that adds dams and their links to the project of the river fixture, then builds a dam's
// engine basin with a clean call record.
class RiverDam : public RiverBed
{
protected:
    // A dam of 100 m3 per metre from level 0 to 10, released by tables of two rows.
    CPvxRiverDam &AddDam(int32_t id)
    {
        // The manager takes ownership of the dam. The returned reference stays valid because
        // moving the pointer does not move the object it points to.
        CPvxConditionMgr *manager = project.Folder().FindManager<CPvxRiverDamMgr>();
        auto dam = std::make_unique<CPvxRiverDam>(&project, manager);
        CPvxRiverDam &d = *dam;
        d.m_id.value = id;
        // The rows are level, then volume, so the initial level 5 stands for 500 m3 and the
        // maximum level 8 for 800 m3.
        d.m_HVTable.value = {{0, 0}, {10, 1000}};
        d.m_maxWaterLevel.value = 8;
        d.m_initialWaterLevel.value = 5;
        manager->Children().push_back(std::move(dam));
        return d;
    }
    CPvxRiverDamLink &AddLink(CPvxRiverDam &dam, int32_t riverId, bool isUpper, int32_t mode)
    {
        // The dam takes ownership of the link, and the reference stays good as in AddDam. The
        // three tables hold the different numbers 1 to 12, so a recorded call shows which table
        // was used.
        auto link = std::make_unique<CPvxRiverDamLink>(&project, &dam);
        CPvxRiverDamLink &l = *link;
        l.m_riverId.value = riverId;
        l.m_isUpper.value = isUpper;
        l.m_dischargeMode.value = mode;
        l.m_HQTable.value = {{1, 2}, {3, 4}};
        l.m_QinQoutTable.value = {{5, 6}, {7, 8}};
        l.m_timeQoutTable.value = {{9, 10}, {11, 12}};
        dam.m_riverDamLinks.push_back(std::move(link));
        return l;
    }
    // River 1 flows into the dam (cells at s = -200, -100, 0), river 2 leaves it (s = -100, 0).
    void AddRivers()
    {
        AddFlatRiver(1, {0, 100, 200}, 0).m_maxTransverseInterval.value = 0;
        AddFlatRiver(2, {0, 100}, 500);
        Resolve();
        // ASSERT_NE leaves only this helper when it fails, not the calling test. The cast relies
        // on the manager's children being falling rivers.
        for (CPvxCondition *child : project.Folder().FindManager<CPvxFallingRiverMgr>()->Children())
            ASSERT_NE(Register(static_cast<CPvxFallingRiver &>(*child)), nullptr);
    }
    // Starts from an empty dam list, so back() is the dam just registered even when a test builds
    // several. The calls are cleared after Register, so the record holds just what building the
    // basin does. The result is false for a dam without a valid link.
    bool Build(CPvxRiverDam &dam)
    {
        context->riverDams.clear();
        EXPECT_TRUE(dam.Register(*context));
        ClearEngineCalls();
        return context->riverDams.back().condition->CreateEngineBasin(*context, context->riverDams.back());
    }
};

TEST_F(RiverDam, UpperRiverGivesItsWholeOutflowAtItsLastCells)
{
    AddRivers();
    CPvxRiverDam &dam = AddDam(5);
    AddLink(dam, 1, true, 1);
    ASSERT_TRUE(Build(dam));
    const CPvxStorageEntry &entry = context->riverDams.back();
    ASSERT_NE(entry.basin, nullptr);
    ASSERT_NE(entry.gauge, nullptr);
    // The volume comes from the initial level: halfway up the table from 0 to 10 m is half of 1000
    // m3.
    EXPECT_FLOAT_EQ(SkBldgZeroSim_GetWaterVolume(entry.basin), 500);
    // The engine takes the table the other way round from the dam: the count, the volumes 0 and
    // 1000, then the levels 0 and 10.
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable"),
              (std::vector<EngineCall>{{"SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable", {2, 0, 1000, 0, 10}}}));
    // The intake stands at s = -100 and spans -100 to 0, the last stretch of river 1.
    EXPECT_EQ(RecordedEngineCalls("SkBRConn_CreateIntake"),
              (std::vector<EngineCall>{{"SkBRConn_CreateIntake", {-100, -100, 0, 1, 0}}}));
    // A fixed rate of 1 is the whole outflow. The link's mode 1 and its tables play no part for an
    // upper river.
    EXPECT_EQ(RecordedEngineCalls("SkBldgZeroIntake_SetFixedRate"),
              (std::vector<EngineCall>{{"SkBldgZeroIntake_SetFixedRate", {1}}}));
    // These three calls belong to a lower river's link. A sum of unsigned counts is zero only if
    // each of them is zero.
    EXPECT_EQ(CountEngineCalls("SkBRConnUnit_SetRiverIsLower") + CountEngineCalls("SkBldgZeroIntake_SetFunctionOfUpperDischarge") +
                  CountEngineCalls("SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation"),
              0u);
    EXPECT_EQ(RecordedEngineCalls("SkBRConn_SetUseMainRiverWaterLevelWithHq"),
              (std::vector<EngineCall>{{"SkBRConn_SetUseMainRiverWaterLevelWithHq", {0}}}));
    EXPECT_EQ(CountEngineCalls("SkBRConn_Configurate"), 1u);
}

TEST_F(RiverDam, LowerRiverReceivesTheReleaseOfItsMode)
{
    AddRivers();
    // Each expected table is the count, the two x values, then the two y values, so the rows {5,
    // 6} and {7, 8} become 2, 5, 7, 6, 8. Mode 7 stands for an unknown mode, which falls back to
    // the water-level table as mode 0 does.
    const struct
    {
        int32_t mode;
        const char *function;
        std::vector<double> table;
    } cases[] = {
        {1, "SkBldgZeroIntake_SetFunctionOfUpperDischarge", {2, 5, 7, 6, 8}},
        {2, "SkBldgZeroIntake_SetFunctionOfTime", {2, 9, 11, 10, 12}},
        {0, "SkBldgZeroIntake_SetFunctionOfUpperWaterLevel", {2, 1, 3, 2, 4}},
        {7, "SkBldgZeroIntake_SetFunctionOfUpperWaterLevel", {2, 1, 3, 2, 4}},
    };
    int32_t id = 10;
    for (const auto &c : cases)
    {
        // Each case gets its own dam and id; the earlier dams stay in the project, but Build
        // registers just the new one.
        CPvxRiverDam &dam = AddDam(id++);
        AddLink(dam, 2, false, c.mode);
        ASSERT_TRUE(Build(dam));
        EXPECT_EQ(RecordedEngineCalls("SkBRConn_CreateIntake"),
                  (std::vector<EngineCall>{{"SkBRConn_CreateIntake", {-100, -100, 0, 1, 0}}}));
        EXPECT_EQ(RecordedEngineCalls("SkBRConnUnit_SetRiverIsLower"),
                  (std::vector<EngineCall>{{"SkBRConnUnit_SetRiverIsLower", {1}}}));
        EXPECT_EQ(RecordedEngineCalls(c.function), (std::vector<EngineCall>{{c.function, c.table}})) << c.mode;
        // The level of exceptional operation is the dam's maximum water level, 8, whatever the
        // mode.
        EXPECT_EQ(RecordedEngineCalls("SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation"),
                  (std::vector<EngineCall>{{"SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation", {8}}}));
        EXPECT_EQ(CountEngineCalls("SkBldgZeroIntake_SetFixedRate"), 0u);
    }
}

TEST_F(RiverDam, UnusableLinksAreSkippedAndADamWithoutValidLinkLeavesTheRun)
{
    AddRivers();
    // A link to no river, one to a river without cells, and an invalid one: the basin is still
    // built for its one valid link to a river.
    CPvxFallingRiver &empty = AddFlatRiver(3, {0, 100}, 1000);
    // This river is known to the context and has an engine object, but no sections were added to
    // it, so it has no cells to put an intake on.
    auto shell = std::make_unique<TestRiver>();
    shell->condition = &empty;
    shell->engineRiver = SkRiver_Create(context->ctrl);
    context->rivers.push_back(std::move(shell));
    CPvxRiverDam &dam = AddDam(5);
    AddLink(dam, 99, true, 0);
    AddLink(dam, 3, true, 0);
    AddLink(dam, 2, false, 0).m_valid.value = false;
    // Building succeeds although no intake comes of it: a link that leads nowhere is skipped and
    // is not an error.
    ASSERT_TRUE(Build(dam));
    EXPECT_EQ(CountEngineCalls("SkBRConn_CreateIntake"), 0u);

    CPvxRiverDam &invalidOnly = AddDam(6);
    AddLink(invalidOnly, 1, true, 0).m_valid.value = false;
    // With its single link marked invalid, the dam is refused before its basin is configured.
    EXPECT_FALSE(Build(invalidOnly));
    EXPECT_EQ(CountEngineCalls("SkBldgZeroSim_Configurate"), 0u);

    // Assembly drops it from the run.
    context->riverDams.clear();
    ASSERT_TRUE(invalidOnly.Register(*context));
    // Dropping the dam does not count as a failure, so assembly goes on and returns true with an
    // empty list.
    ASSERT_TRUE(context->BuildStorageBasins());
    EXPECT_TRUE(context->riverDams.empty());
}

TEST_F(RiverDam, SectionsAndFrameValuesBesideADetentionBasin)
{
    AddRivers();
    CPvxRiverDam &dam = AddDam(5);
    AddLink(dam, 1, true, 0);
    AddLink(dam, 2, false, 0);
    ASSERT_TRUE(dam.Register(*context));
    TestBasin basin(true);
    basin.id = 8;
    basin.maxLevel = 4.5f;
    basin.minLevel = 1.25f;
    // The entry starts without engine objects; the basin and gauge read at the end of the test are
    // there after Assemble.
    context->detentionBasins.push_back({&basin, nullptr, nullptr});
    ASSERT_TRUE(context->Assemble());
    // The sections are read back from the file on disk, so what the writer still holds in memory
    // must be flushed first.
    ASSERT_TRUE(log.writer.File(CQrvsLogFileSet::kExtensionFile).Flush());
    std::vector<Section> sections;
    for (Section &section : ReadSections(log.base))
        if (section.type == 7 || section.type == 8)
            sections.push_back(std::move(section));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].type, 8);
    // The 20 bytes are a 4-byte id and two 8-byte doubles. The second double is the basin's level
    // range, 4.5 - 1.25 = 3.25.
    ASSERT_EQ(sections[0].body.size(), 20u);
    EXPECT_EQ(I32At(sections[0].body, 0), 8);
    EXPECT_EQ(F64At(sections[0].body, 4), 0.0);
    EXPECT_EQ(F64At(sections[0].body, 12), double(4.5f - 1.25f));
    EXPECT_EQ(sections[1].type, 7);
    // The dam's 12 bytes are its id and one double, the volume at its maximum level: 8 m on the
    // table is 800 m3.
    ASSERT_EQ(sections[1].body.size(), 12u);
    EXPECT_EQ(I32At(sections[1].body, 0), 5);
    EXPECT_DOUBLE_EQ(F64At(sections[1].body, 4), 800);

    ASSERT_GE(SkCtrl_AdvanceTime(context->ctrl, 120), 120);
    ASSERT_TRUE(context->WriteResults(120000, 0));
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    // The header counts two rivers, one detention basin and one dam, which fixes the layout of the
    // data read below.
    EXPECT_EQ(I32At(header, 24), 2);
    EXPECT_EQ(I32At(header, 52), 1);
    EXPECT_EQ(I32At(header, 56), 1);
    // No ground under the rivers, so no block records: the two river blocks come first.
    ASSERT_EQ(I32At(header, 20), 0);
    // A river block is 12 bytes and 17 more per cell: 63 for the three cells of river 1 and 46 for
    // the two of river 2. They are read just to reach the values behind them, and a wrong size
    // here would shift all that follows.
    std::string rivers(12 + 17 * 3 + 12 + 17 * 2, '\0');
    ASSERT_TRUE(reader.ReadData(rivers.data(), rivers.size()));
    // (h) the detention basin, (i) the dam, (k) the dam's flows.
    std::string values(20 + 8 + 8, '\0');
    ASSERT_TRUE(reader.ReadData(values.data(), values.size()));
    const CPvxStorageEntry &detention = context->detentionBasins[0];
    // No step runs between writing the frame and these getters, so the floats must match exactly.
    EXPECT_EQ(F32At(values, 0), SkBldgZeroWaterLevelGauge_GetWaterDepth(detention.gauge));
    EXPECT_EQ(F32At(values, 4), SkBldgZeroWaterLevelGauge_GetWaterLevel(detention.gauge));
    EXPECT_EQ(F32At(values, 8), SkBldgZeroSim_GetWaterVolume(detention.basin));
    const CPvxStorageEntry &entry = context->riverDams[0];
    EXPECT_EQ(F32At(values, 20), SkBldgZeroSim_GetWaterVolume(entry.basin));
    EXPECT_EQ(F32At(values, 24), SkBldgZeroWaterLevelGauge_GetWaterLevel(entry.gauge));
    EXPECT_EQ(F32At(values, 28), SkBldgZeroSim_GetDischargeIn(entry.basin));
    EXPECT_EQ(F32At(values, 32), SkBldgZeroSim_GetDischargeOut(entry.basin));
}
TEST_F(RiverDam, TheFirstRecordPairsTheInitialVolumeWithItsOwnLevel)
{
    // The dam starts at 5 m, 500 m3, above its lowest level of 0 m; no step has run yet.
    AddRivers();
    CPvxRiverDam &dam = AddDam(5);
    AddLink(dam, 1, true, 0);
    AddLink(dam, 2, false, 0);
    ASSERT_TRUE(dam.Register(*context));
    // Results are written straight after assembly, so the values come from the initial state and
    // not from a computed step.
    ASSERT_TRUE(context->Assemble());
    ASSERT_TRUE(context->WriteResults(0, 0));
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    ASSERT_EQ(I32At(header, 20), 0);
    std::string rivers(12 + 17 * 3 + 12 + 17 * 2, '\0');
    ASSERT_TRUE(reader.ReadData(rivers.data(), rivers.size()));
    // Without a detention basin in this run, the dam's volume and level follow the river blocks
    // directly.
    std::string values(8 + 8, '\0');
    ASSERT_TRUE(reader.ReadData(values.data(), values.size()));
    // The pair must fit the table: 5 m of 10 m is 500 m3 of 1000 m3. A level left at the lowest
    // one would read 0 beside the 500.
    EXPECT_EQ(F32At(values, 0), 500.0f);
    EXPECT_EQ(F32At(values, 4), 5.0f);
}
} // namespace
