// Flood areas and paddy fields on a real engine plane: which paddy dams are loaded and where their
// grids lie, the failures of a grid and their exit code, the eight-dam limit, the dam's
// configuration on the engine (recorded), the drainage canals, and what flood areas hand the
// context.
#include "engine_build_test_util.h"
#include "project_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/area_conditions.h>
#include <pvx/plane_geometry.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>

#include <gtest/gtest.h>

#include <numbers>

using namespace pvx_test;
namespace msg = pvxsolve_msg;

namespace
{
constexpr double kDeg = std::numbers::pi / 180;

// Fixture for the paddy tests: each test gets its own scratch folder, log, settings, context and
// engine. WriteGrid puts data files where the settings look for them, Prepare turns dam and canal
// elements into a project and runs it against the context, and lines() reads back what was logged.
class PvxPaddyField : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { load_messages("ENG"); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // folder and the engine without checking them again.
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"paddy", L".log"));
        // The folder is given with its trailing slash, so a dam's data="p.bin" finds the file
        // WriteGrid wrote under the same name.
        settings.dataFolder = wide(scratch.path() + "/").c_str();
        context = MakeBareContext(settings);
        // Both pairs of sizes are set before CreateEngine. They differ in role: a dam's meshSize
        // has to match the mesh size, while its origin is divided by the cell size to find its
        // first cell.
        context->cellSizeX = context->cellSizeY = 10;
        context->meshSizeX = context->meshSizeY = 10;
        ASSERT_TRUE(context->CreateEngine());
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::vector<std::string> lines() const { return log_lines(scratch.path() + "/paddy.log"); }

    // A paddy grid file of rows x columns values 1000 x (row + column / 10).
    void WriteGrid(const std::string &name, int32_t rows, int32_t columns, int32_t identifier = 0x032F990D)
    {
        std::string bytes;
        const auto put = [&](int32_t v) {
            // Lowest byte first, whatever the host's byte order: 0x032F990D is written as 0D 99 2F
            // 03. The shift binds tighter than the mask.
            for (int k = 0; k < 4; ++k)
                bytes.push_back(char(uint32_t(v) >> (8 * k) & 0xFF));
        };
        // Three header words, then the values row by row: a grid of 2 x 3 takes 12 + 24 = 36
        // bytes.
        put(identifier);
        put(rows);
        put(columns);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                put(1000 * r + 100 * c);
        write_file(scratch.path() + "/" + name, bytes);
    }

    // Loads the dams' elements and prepares every valid condition; the result of the last.
    bool Prepare(const std::string &dams, const std::string &canals = "")
    {
        // The project is a member because the tests go on reading canals through the context after
        // Prepare has returned. Each call replaces the project but keeps the context.
        project = std::make_unique<CPvxProject>(&settings);
        EXPECT_TRUE(project->Load(parse("<pluvix><conditions><paddyFieldDams>" + dams +
                                        "</paddyFieldDams><paddyFieldDrainageCanals>" + canals +
                                        "</paddyFieldDrainageCanals></conditions></pluvix>")));
        return project->Prepare(*context);
    }

    // Members are destroyed in reverse order, so the project and the context go before the
    // settings they were made from, and the folder goes last.
    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
    std::unique_ptr<CPvxSimulation> context;
    std::unique_ptr<CPvxProject> project;
};

TEST_F(PvxPaddyField, DamOfTheRunsCellSizeLoadsItsGrid)
{
    WriteGrid("p.bin", 2, 3);
    // The app is not handed to Prepare, yet its exit code tells how the preparation went, so it
    // has to exist before the call.
    CPvxsolveApp app;
    // The second dam names a file that does not exist. Prepare still succeeds, because a mesh size
    // of 10.0001 against 10 rules the dam out before its data matters.
    ASSERT_TRUE(Prepare(R"(<paddyFieldDam name="Paddy" id="4" meshOrigin="25 -15" meshSize="10 10" dims="2 3"
        data="p.bin"/><paddyFieldDam name="Other" meshOrigin="0 0" meshSize="10.0001 10.0001" dims="2 3"
        data="missing.bin"/>)"));
    EXPECT_EQ(app.GetExitCode(), 0);
    ASSERT_EQ(context->paddy.dams.size(), 1u);
    const CPvxPaddyDamEntry &entry = context->paddy.dams[0];
    EXPECT_NE(entry.handle, nullptr);
    const CPvxFloatGrid &grid = *entry.grid;
    // Ties go to the even cell: 2.5 -> 2, -1.5 -> -2.
    EXPECT_EQ(grid.First()[0], -2);
    // Index 0 is the row and index 1 the column. The end is exclusive, the first cell plus the
    // dims: -2 + 2 = 0 and 2 + 3 = 5.
    EXPECT_EQ(grid.First()[1], 2);
    EXPECT_EQ(grid.End()[0], 0);
    EXPECT_EQ(grid.End()[1], 5);
    EXPECT_EQ(grid.Values().At(1, 2), 1200);
    EXPECT_EQ(grid.CellSizeX(), 10);
    // The dam that does not fit the run's cells is left out without a word.
    EXPECT_EQ(lines(), std::vector<std::string>{"Info: " + message(msg::loaded, L"Paddy")});
}

TEST_F(PvxPaddyField, DegreesAreTakenAtEightyThousandMetres)
{
    WriteGrid("p.bin", 1, 1);
    // Only the cell size changes; the mesh size stays 10, which the dam meets as 0.000125 degrees
    // x 80000 = 10. The small cell gives radians a usable index: 139.7 degrees is 2.43822 radians,
    // hence column 24382, and 35.7 degrees gives row 6231.
    context->cellSizeX = context->cellSizeY = 1e-4;
    ASSERT_TRUE(Prepare(R"(<paddyFieldDam name="P" coordMode="1" meshOrigin="139.7 35.7" meshSize="0.000125 0.000125"
        dims="1 1" data="p.bin"/>)"));
    ASSERT_EQ(context->paddy.dams.size(), 1u);
    // The identity projection gives (longitude, latitude) in radians.
    EXPECT_EQ(context->paddy.dams[0].grid->First()[1], int32_t(RoundHalfEven(139.7 * kDeg / 1e-4)));
    EXPECT_EQ(context->paddy.dams[0].grid->First()[0], int32_t(RoundHalfEven(35.7 * kDeg / 1e-4)));
}

TEST_F(PvxPaddyField, UnreadableGridsFailWithTheDataFileCode)
{
    // This file is complete in itself, but its header says 3 x 3 where the dams ask for other
    // dims. The next one has the right dims and another identifier.
    WriteGrid("short.bin", 3, 3);
    WriteGrid("foreign.bin", 2, 3, 0x701C2337);
    // The last origin is cell 2147483600, only 47 below the largest int32_t, and comes with a
    // column count of 2^32 - 1, which does not fit an int32_t.
    for (const std::string &dam :
         {std::string(R"(<paddyFieldDam name="P" meshSize="10 10" dims="2 3" data="short.bin"/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" dims="2 3" data="foreign.bin"/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" dims="2 3" data="missing.bin"/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" dims="2 3" data=""/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" meshOrigin="1e300 0" dims="2 3" data="short.bin"/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" meshOrigin="0 nan" dims="2 3" data="short.bin"/>)"),
          std::string(R"(<paddyFieldDam name="P" meshSize="10 10" meshOrigin="21474836000 0" dims="2 4294967295"
              data="short.bin"/>)")})
    {
        // A new app for each dam, so that the code checked below is read from an object made for
        // that dam alone.
        CPvxsolveApp app;
        EXPECT_FALSE(Prepare(dam)) << dam;
        EXPECT_EQ(app.GetExitCode(), pvxsolve_exit::dataFile) << dam;
        EXPECT_TRUE(context->paddy.dams.empty());
    }
}

TEST_F(PvxPaddyField, NinthDamIsNotAdded)
{
    WriteGrid("p.bin", 1, 1);
    std::string dams;
    for (int k = 0; k < 9; ++k)
        dams += R"(<paddyFieldDam name="P" meshSize="10 10" dims="1 1" data="p.bin"/>)";
    // Calls recorded while SetUp made the engine are dropped, leaving those of Prepare to be
    // counted.
    ClearEngineCalls();
    ASSERT_TRUE(Prepare(dams));
    // One dam too many is no error: Prepare returns true, and the ninth reaches neither the
    // context's list nor the engine. Equal names and a shared grid file do not stop the first
    // eight.
    EXPECT_EQ(context->paddy.dams.size(), 8u);
    EXPECT_EQ(CountEngineCalls("SkPlane_AddPaddyDam"), 8u);
}

TEST_F(PvxPaddyField, ConfigureHandsTheEngineTheDamsValues)
{
    WriteGrid("p.bin", 1, 1);
    struct Case
    {
        std::string attributes;
        std::vector<EngineCall> calls;
    };
    const float hour = 3600000.0f;
    // The first case limits its input: the initial depth 0.5 is cut to the maximum 0.2, the
    // reduction rate -1 becomes 0, and three table rows become two. The second shows the defaults,
    // an upper limit of 0.3 and the water level evaluation on; its single row (0.25, 18) gets a
    // second one 1 deeper with the same flow. SetWeirFunc takes the depths first, then the flows,
    // then the row count.
    const std::vector<Case> cases{
        {R"(initialWaterDepth="0.5" maxWaterDepth="0.2" waterReductionRate="-1" useDrainageRiverWaterLevel="False"
            HHTable="3 0 0 0.1 36 0.1 72")",
         {{"SkPlane_AddPaddyDam", {}},
          {"SkPlaneTwoPaddyDam_SetInitialDepth", {0.2f}},
          {"SkPlaneTwoPaddyDam_SetUpperLimitDepth", {0.2f}},
          {"SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth", {0}},
          {"SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled", {0}},
          // The repeated depth is dropped.
          {"SkPlaneTwoPaddyDam_SetWeirFunc", {0, 0.1f, 0, 36 / hour, 2}}}},
        {R"(initialWaterDepth="0.05" waterReductionRate="4.5" HHTable="1 0.25 18")",
         {{"SkPlane_AddPaddyDam", {}},
          {"SkPlaneTwoPaddyDam_SetInitialDepth", {0.05f}},
          {"SkPlaneTwoPaddyDam_SetUpperLimitDepth", {0.3f}},
          {"SkPlaneTwoPaddyDam_SetEvaporatingSpeedInDepth", {4.5}},
          {"SkPlaneTwoPaddyDam_SetIsWaterLevelEvaluationEnabled", {1}},
          // One row is padded to two.
          {"SkPlaneTwoPaddyDam_SetWeirFunc", {0.25, 1.25, 18 / hour, 18 / hour, 2}}}},
    };
    for (const Case &c : cases)
    {
        ClearEngineCalls();
        // The context serves both cases, so the first case's dam is removed to start the second
        // with an empty list.
        context->paddy.dams.clear();
        ASSERT_TRUE(Prepare(R"(<paddyFieldDam name="P" meshSize="10 10" dims="1 1" data="p.bin" )" + c.attributes +
                            "/>"));
        std::vector<EngineCall> calls;
        // The filter keeps the adding call and the setters, whose names all contain "PaddyDam".
        // Comparing whole vectors then checks their order and number as well as their values.
        for (const EngineCall &call : RecordedEngineCalls())
            if (call.name.find("PaddyDam") != std::string::npos)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls) << c.attributes;
    }
}

TEST_F(PvxPaddyField, CanalsAddDrainagesInOrder)
{
    ClearEngineCalls();
    ASSERT_TRUE(Prepare("", R"(<paddyFieldDrainageCanal name="A" riverId="3"/>
        <paddyFieldDrainageCanal name="Off" valid="False"/><paddyFieldDrainageCanal name="B"/>)"));
    ASSERT_EQ(context->paddy.drainages.size(), 2u);
    // The index counts only valid canals: "Off" lies between the two and uses up no number, so B
    // gets 1.
    EXPECT_EQ(context->paddy.drainages[0].index, 0);
    EXPECT_EQ(context->paddy.drainages[1].index, 1);
    EXPECT_NE(context->paddy.drainages[1].handle, nullptr);
    EXPECT_EQ(context->paddy.drainages[0].canal->m_riverId.value, 3);
    // B sets no side, so this is the default.
    EXPECT_TRUE(context->paddy.drainages[1].canal->m_isLeft.value);
    EXPECT_EQ(CountEngineCalls("SkPlane_AddPaddyDamDrainage"), 2u);
}

// Two switches are crossed here: the precip element's flag, which decides NeedsPlanePrecip, and
// the simulation's own flag, which decides whether Register copies the polygon. Neither affects
// the other.
TEST(PvxFloodArea, RegisterCopiesThePolygonOnlyWithWatershedDelineation)
{
    CPvxCalcSettings settings;
    for (const bool delineation : {false, true})
    {
        for (const bool precip : {false, true})
        {
            CPvxProject project(&settings);
            const std::string rain = precip ? "True" : "False";
            ASSERT_TRUE(project.Load(parse(
                R"(<pluvix><conditions><precips><precip watershedDelineation=")" + rain +
                R"("><pts><coord>0.6 2.4</coord><coord>0.61 2.4</coord></pts></precip></precips>
                <floodAreas><floodArea name="F"><pts><coord>0.6 2.4</coord><coord>0.61 2.4</coord>
                <coord>0.61 2.41</coord></pts></floodArea><floodArea valid="False"/></floodAreas>
                </conditions></pluvix>)")));
            auto &manager = *project.Folder().FindManager<CPvxFloodAreaMgr>();
            EXPECT_EQ(manager.NeedsPlanePrecip(), precip);
            auto &area = *static_cast<CPvxFloodArea *>(manager.Children()[0]);
            // A new simulation for each combination, so a polygon found below comes from this one
            // Register call. The flag has to be set before that call; without it Register still
            // returns true.
            CPvxSimulation simulation(1, ORVA::latlon(0.6, 2.4));
            simulation.watershedDelineation = delineation;
            EXPECT_TRUE(area.Register(simulation));
            if (delineation)
            {
                ASSERT_EQ(simulation.floodAreaDrains.floodAreaPolygons.size(), 1u);
                EXPECT_EQ(simulation.floodAreaDrains.floodAreaPolygons[0].size(), 3u);
            }
            else
            {
                EXPECT_TRUE(simulation.floodAreaDrains.floodAreaPolygons.empty());
            }
            // An invalid flood area alone asks for nothing.
            static_cast<CPvxFloodArea *>(manager.Children()[0])->m_valid.value = false;
            // With precip on, the answer turns from true to false, so the validity is read at each
            // call and not remembered from loading.
            EXPECT_FALSE(manager.NeedsPlanePrecip());
        }
    }
}
} // namespace
