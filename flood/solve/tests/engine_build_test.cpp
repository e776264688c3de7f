// Building the engine from the project on a real engine: the settings of the controller and the
// plane as the engine shows them and, where no getter shows them, as the recorder saw the calls;
// the pair-table conversions; the assembly of a project without rivers and the storage basins.
#include "engine_build_test_util.h"

#include <pvx/xml_io.h>

#include <cfloat>

namespace
{
using namespace pvx_test;

// Copies the rows in order into standard pairs, so that one comparison of the vectors checks the
// number of rows, their order and their exact values together.
std::vector<std::pair<float, float>> Pairs(const CPvxPairTable &table)
{
    std::vector<std::pair<float, float>> pairs;
    for (const auto &row : table)
        pairs.emplace_back(row.x, row.y);
    return pairs;
}

// --- Pair tables -------------------------------------------------------------------------------------

TEST(PvxPairTable, SplitDropsRepeatedXAndPadsShortTables)
{
    // One table to split: the rows, whether to pad, and the x and y lists expected from them.
    struct Case
    {
        CPvxPairTable rows;
        bool pad;
        std::vector<float> x, y;
    };
    // The first row of a run of equal x wins: (1,5), (1,6), (1,7), (2,8) leaves x 1, 2 with y 5,
    // 8. Only neighbours are compared, so x 1, 2, 1 keeps its last row. Padding adds a row one
    // further in x with the same y, (3,4) giving (4,4), and it comes after the repeats are
    // dropped, as the last case shows. An empty table still yields one zero row, or two when
    // padded.
    const Case cases[] = {
        {{{1, 5}, {1, 6}, {1, 7}, {2, 8}}, true, {1, 2}, {5, 8}},
        {{{1, 5}, {2, 6}, {1, 7}}, false, {1, 2, 1}, {5, 6, 7}},
        {{}, true, {0, 1}, {0, 0}},
        {{}, false, {0}, {0}},
        {{{3, 4}}, true, {3, 4}, {4, 4}},
        {{{3, 4}}, false, {3}, {4}},
        {{{3, 4}, {3, 9}}, true, {3, 4}, {4, 4}},
    };
    for (const Case &c : cases)
    {
        // The lists start with a stale value, so a Split that appended to them instead of
        // replacing their contents would fail the comparisons below.
        std::vector<float> x{42}, y{42};
        EXPECT_EQ(CPvxPairTable::Split(c.rows, x, y, c.pad), int32_t(c.x.size()));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // There is room for two values even where the result holds one, as for the unpadded row
        // (3,4).
        EXPECT_GE(x.capacity(), 2u);
    }
}

// The result is a reference either to the argument or to the scratch table, so it lives no longer
// than those two, and a later call with the same scratch table may overwrite it. The addresses are
// compared because equal contents would not show which of the two came back.
TEST(PvxPairTable, PadToEvenReturnsEvenListsThemselves)
{
    CPvxPairTable scratch;
    const CPvxPairTable even{{1, 2}, {3, 4}};
    EXPECT_EQ(&CPvxPairTable::PadToEven(even, scratch), &even);

    // Three rows gain a fourth one further in x than the last with the same y: (5,6) is followed
    // by (6,6).
    const CPvxPairTable odd{{1, 2}, {3, 4}, {5, 6}};
    const CPvxPairTable &padded = CPvxPairTable::PadToEven(odd, scratch);
    EXPECT_EQ(&padded, &scratch);
    EXPECT_EQ(Pairs(padded), Pairs({{1, 2}, {3, 4}, {5, 6}, {6, 6}}));
    // The padding row went into the scratch table only; the caller's odd table keeps its three
    // rows.
    EXPECT_EQ(Pairs(odd), Pairs({{1, 2}, {3, 4}, {5, 6}}));

    // No rows is an even count too, yet the empty table is not returned as it is: it becomes the
    // two rows (0,0) and (1,0).
    EXPECT_EQ(Pairs(CPvxPairTable::PadToEven(CPvxPairTable{}, scratch)), Pairs({{0, 0}, {1, 0}}));
}

// --- CreateEngine ------------------------------------------------------------------------------------

TEST(PvxCreateEngine, StepIsThePlaneLargestStep)
{
    CPvxCalcSettings settings;
    auto context = MakeBareContext(settings);
    ASSERT_TRUE(context->CreateEngine());
    EXPECT_EQ(SkCtrl_GetDt(context->ctrl), 1.0);

    auto fixed = MakeBareContext(settings);
    // A quarter has an exact binary form, so the float setting and the controller's double can be
    // compared without a tolerance.
    fixed->planeDtMax = fixed->planeDtMin = fixed->riverDtMax = fixed->riverDtMin = 0.25f;
    ASSERT_TRUE(fixed->CreateEngine());
    EXPECT_EQ(SkCtrl_GetDt(fixed->ctrl), 0.25);
}

TEST(PvxCreateEngine, DepthValidMinMasksOnlyWhenSet)
{
    // The threshold given to the context, the depth written to a cell and the depth the engine
    // then shows for it.
    struct Case
    {
        float planeDepthValidMin;
        float depth;
        float read;
    };
    // With the threshold unset, even 0.0005 is read back as written. With 0.002 the two depths lie
    // on either side: 0.0015 reads as 0, while 0.0025 comes back unchanged and not reduced by the
    // threshold.
    const Case cases[] = {
        {CPvxSimulation::kUnsetPlaneDepthValidMin, 0.0005f, 0.0005f},
        {0.002f, 0.0015f, 0.0f},
        {0.002f, 0.0025f, 0.0025f},
    };
    CPvxCalcSettings settings;
    for (const Case &c : cases)
    {
        auto context = MakeBareContext(settings);
        context->planeDepthValidMin = c.planeDepthValidMin;
        context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(0, 0, 60, 60, [](int32_t, int32_t) { return 10; }));
        ASSERT_TRUE(context->CreateEngine());
        SkPlane_SetDepth(context->plane, 5, 5, c.depth);
        // The unit keeps its cells in flat arrays; the view gives the position of cell (5, 5) in
        // them, which is needed to index the depths.
        UnitView view;
        ASSERT_TRUE(FindUnit(context->plane, 5, 5, view));
        EXPECT_FLOAT_EQ(SkPlane_GetDep(context->plane)[view.element], c.read) << c.planeDepthValidMin;
    }
}

TEST(PvxCreateEngine, CallsInTheirOrder)
{
    // The settings that change which calls are made or what they carry; the other settings are the
    // same in each case.
    struct Case
    {
        bool allowNegativeWaterDepth;
        float stopCalcEqMotTime;
        bool sweptAway;
        float cfl;
    };
    // The last value follows from the first: -FLT_MAX where negative depths are allowed, 100 where
    // they are not. The middle case has a stop time of 0, which counts as set, so its call is
    // expected.
    const Case cases[] = {
        {true, CPvxSimulation::kUnsetStopCalcEqMotTime, false, -FLT_MAX},
        {false, 0.0f, true, 100.0f},
        {true, 3600.0f, false, -FLT_MAX},
    };
    CPvxCalcSettings settings;
    for (const Case &c : cases)
    {
        auto context = MakeBareContext(settings);
        // The two sizes differ, so exchanged x and y arguments would show in the recorded
        // SkPlane_SetDxy call.
        context->cellSizeX = 25;
        context->cellSizeY = 40;
        context->equationMode = 14;
        context->planeDepthValidMin = CPvxSimulation::kUnsetPlaneDepthValidMin;
        context->stopCalcEqMotTime = c.stopCalcEqMotTime;
        context->coefDragBuilding = 0.5f;
        context->speedMax = 7.0f;
        context->calcBuildingSweptAwayIndex = context->logBuildingSweptAwayIndex = c.sweptAway;
        context->precipitationPresent = true;
        context->allowNegativeWaterDepth = c.allowNegativeWaterDepth;
        // Cleared right before the call under test, so the record holds nothing from the previous
        // case, including the destruction of its context.
        ClearEngineCalls();
        ASSERT_TRUE(context->CreateEngine());

        // The wrappers widen float arguments to double, so an expected value with no exact binary
        // form must pass through float as well: double(0.001f) is not the double 0.001. Callbacks
        // and user data stand as 1 here, not as addresses.
        std::vector<EngineCall> expected{
            {"SkCtrl_SetPrintLogCallback", {1}},
            {"SkCtrl_Create", {}},
            {"SkCtrl_SetDrawHandlers", {1}},
            {"SkPlane_Create", {}},
            {"SkPlane_SetDxy", {25, 40}},
            {"SkPlane_SetDtRange", {1.0, double(1e-6f)}},
            {"SkPlane_SetDepthValidMin", {double(0.001f), 0}},
            {"SkPlane_Configurate", {}},
            {"SkPlane_SetCallbackUserData", {1}},
            {"SkPlane_SetCallbackGetGroundData", {1}},
            {"SkPlane_SetEquationMode", {14}},
        };
        // Optional calls are inserted at their place in the sequence, not at the end, because the
        // position is part of what is checked.
        if (c.stopCalcEqMotTime >= 0)
            expected.push_back({"SkPlane_SetTimeOfStopCallingCalcEqMotAnyMore", {double(c.stopCalcEqMotTime)}});
        expected.insert(expected.end(), {{"SkPlane_SetCoefDragBuilding", {0.5}},
                                         {"SkPlane_SetSpeedMax", {7}},
                                         {"SkPlane_SetEnableIndependentGammaXY", {1}}});
        if (c.sweptAway)
            expected.insert(expected.end(), {{"SkPlane_SetEnableBuildingSweptAwayIndex", {1}},
                                             {"SkPlane_SetLogBuildingSweptAwayIndex", {1}}});
        expected.insert(expected.end(), {{"SkPlane_EnablePrecip", {1}},
                                         {"SkPlane_SetCflMinStepsToZero", {double(c.cfl)}},
                                         {"SkRiver_SetCflMinStepsToZero", {0, double(c.cfl)}},
                                         {"SkPlane_SetCallbackPaddyDamExists", {1}},
                                         {"SkPlane_SetCallbackGetPaddyDamData", {1}}});
        // The whole list is compared, so an additional, missing or displaced call to any recorded
        // function fails the test.
        EXPECT_EQ(RecordedEngineCalls(), expected);
        EXPECT_EQ(context->demLevelMesh.category, ORVA::dem_cache::get_pitch_info(50.0f).category);
    }
}

// The handlers are expected to be withdrawn exactly once, with a 0 where CreateEngine passed 1.
// Clearing the record before the reset leaves only the calls of the destruction.
TEST(PvxCreateEngine, DestroyedContextTakesItsDrawHandlersBack)
{
    CPvxCalcSettings settings;
    auto context = MakeBareContext(settings);
    ASSERT_TRUE(context->CreateEngine());
    ClearEngineCalls();
    context.reset();
    EXPECT_EQ(RecordedEngineCalls("SkCtrl_SetDrawHandlers"),
              (std::vector<EngineCall>{{"SkCtrl_SetDrawHandlers", {0}}}));
}

// --- Assemble ----------------------------------------------------------------------------------------

TEST(PvxAssemble, ProjectWithoutRiversWritesDrawingsAndTiles)
{
    LogSetFolder log(false);
    ASSERT_TRUE(log.created);
    CPvxCalcSettings settings;
    auto context = MakeBareContext(settings, &log.writer);
    // The ground rises by 1 per column and 0.5 per row, so exchanged indices give another height:
    // cell (3, 4) is 105, cell (4, 3) is 105.5. These heights are exact in float.
    context->planeLayers[pvx_layer::terrain].push_back(
        MakeGrid(-40, -40, 80, 80, [](int32_t i, int32_t j) { return 100 + i + 0.5 * j; }));
    ASSERT_TRUE(context->CreateEngine());
    // Two units: one with a closed cell and closed faces, one on negative cells.
    SkPlane_ActivateCell(context->plane, 3, 4, false);
    SkPlane_ActivateCellU(context->plane, 6, 7, false);
    SkPlane_ActivateCellV(context->plane, 8, 9, false);
    // This replaces the 91.5 that the terrain formula gives for cell (-5, -7), so the written tile
    // must come from the plane and not from the terrain layer.
    SkPlane_SetGroundLevel(context->plane, -5, -7, 55);
    context->drawList->AddPoint(ORVA::latlon(0.5, 2.5), 7);
    context->drawList->AddLine({0, 0}, {100, 50}, 9);
    // A basin without a river is not built.
    TestBasin basin(true);
    context->detentionBasins.push_back({&basin, nullptr, nullptr});
    context->riverDams.push_back({&basin, nullptr, nullptr});
    ClearEngineCalls();

    ASSERT_TRUE(context->Assemble());
    EXPECT_TRUE(context->staticFrameWritten);
    EXPECT_TRUE(context->detentionBasins.empty());
    EXPECT_TRUE(context->riverDams.empty());
    // The basin could have been built, so the zero shows that its build was never tried, not that
    // it failed.
    EXPECT_EQ(basin.builds, 0);
    EXPECT_EQ(RecordedEngineCalls("SkCtrl_InitLeveeSimCtrl"), (std::vector<EngineCall>{{"SkCtrl_InitLeveeSimCtrl", {0}}}));
    // The drawings of the first set are gone from the list once they are written.
    EXPECT_TRUE(context->drawList->Set(CPvxDrawList::kFirstSet).empty());

    // The sections, then the ending section the run writes, then the ground of a later unit.
    ASSERT_TRUE(PvxWriteSectionHeader(log.writer, 0, 0));
    SkPlane_SetDepth(context->plane, 200, 200, 0.1f);
    ASSERT_TRUE(log.writer.Close());
    const std::vector<Section> sections = ReadSections(log.base);
    std::vector<int32_t> types;
    for (const Section &section : sections)
        types.push_back(section.type);
    // Each of the two units has a ground section (10) followed by its validity section (14). The
    // unit made after the ending section (0) adds a ground section alone.
    EXPECT_EQ(types, (std::vector<int32_t>{2, 3, 10, 14, 10, 14, 0, 10}));
    EXPECT_EQ(sections[0].body.size(), 20u);
    EXPECT_EQ(sections[1].body.size(), 36u);

    // Sections 2 and 4 are the ground tiles, each with its validity tile right behind it. Both
    // start with two 4-byte cell indices; 900 cells then take 4 bytes each in the ground (3608 in
    // all) and 1 byte each in the validity (908).
    for (size_t s : {size_t(2), size_t(4)})
    {
        const std::string &ground = sections[s].body;
        const std::string &valid = sections[s + 1].body;
        ASSERT_EQ(ground.size(), 3608u);
        ASSERT_EQ(valid.size(), 908u);
        // The tile stores its first cell, and i0 and j0 are one less, so its cells run from i0 + 1
        // to i0 + 30.
        const int32_t i0 = I32At(ground, 0) - 1, j0 = I32At(ground, 4) - 1;
        EXPECT_EQ(I32At(valid, 0), i0 + 1);
        EXPECT_EQ(I32At(valid, 4), j0 + 1);
        // The first and last cell fall under the same key, so a tile coincides with one block of
        // the river block map and does not straddle two.
        EXPECT_EQ(CPvxRiverBlockMap::KeyOf(i0 + 1, j0 + 1), CPvxRiverBlockMap::KeyOf(i0 + 30, j0 + 30));
        for (int32_t j = j0 + 1; j <= j0 + 30; ++j)
            for (int32_t i = i0 + 1; i <= i0 + 30; ++i)
            {
                // Row by row, i fastest: in the tile starting at (0, 0), cell (3, 4) is element 4
                // x 30 + 3 = 123, its ground at byte 500 and its flags at byte 131.
                const size_t t = size_t((j - j0 - 1) * 30 + (i - i0 - 1));
                UnitView view;
                ASSERT_TRUE(FindUnit(context->plane, i, j, view));
                EXPECT_EQ(F32At(ground, 8 + 4 * t), view.glev[view.element]);
                EXPECT_FLOAT_EQ(F32At(ground, 8 + 4 * t), i == -5 && j == -7 ? 55.0f : float(100 + i + 0.5 * j));
                const uint8_t bits = uint8_t(valid[8 + t]);
                // Bit 1 is the cell itself, bit 2 its U face and bit 4 its V face.
                EXPECT_EQ(bits, uint8_t((view.validS[view.element] ? 1 : 0) | (view.validU[view.element] ? 2 : 0) |
                                        (view.validV[view.element] ? 4 : 0)));
                const bool closedCell = i == 3 && j == 4;
                // Checked in both directions: cell (3, 4) is closed and no other cell of the two
                // units is.
                EXPECT_EQ((bits & 1) == 0, closedCell) << i << "," << j;
                if (i == 6 && j == 7)
                {
                    EXPECT_EQ(bits & 2, 0);
                }
                if (i == 8 && j == 9)
                {
                    EXPECT_EQ(bits & 4, 0);
                }
            }
    }
    // The later unit lies beyond the terrain grid, where there is no ground: a sink.
    const std::string &later = sections[7].body;
    ASSERT_EQ(later.size(), 3608u);
    EXPECT_EQ(F32At(later, 8), -99999.0f);
}

TEST(PvxAssemble, BasinsThatCannotBeBuiltLeaveTheRun)
{
    LogSetFolder log(false);
    CPvxCalcSettings settings;
    auto context = MakeBareContext(settings, &log.writer);
    ASSERT_TRUE(context->CreateEngine());
    // One river is enough to have the basins built; without it both lists would be emptied
    // unbuilt.
    context->rivers.push_back(std::make_unique<TestRiver>());
    TestBasin good(true), bad(false), dam(true);
    good.id = 11;
    good.maxLevel = 12.3f;
    good.minLevel = 2.1f;
    dam.id = 21;
    // The failing basin comes first, so its removal must not disturb or skip the good one behind
    // it.
    context->detentionBasins = {{&bad, nullptr, nullptr}, {&good, nullptr, nullptr}};
    context->riverDams = {{&dam, nullptr, nullptr}};
    ASSERT_TRUE(context->Assemble());
    ASSERT_EQ(context->detentionBasins.size(), 1u);
    EXPECT_EQ(context->detentionBasins[0].condition, &good);
    EXPECT_EQ(bad.builds, 1);

    ASSERT_TRUE(context->WriteResults(60000, 5));
    ASSERT_TRUE(log.writer.Close());
    const std::vector<Section> sections = ReadSections(log.base);
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0].type, 8);
    ASSERT_EQ(sections[0].body.size(), 20u);
    EXPECT_EQ(I32At(sections[0].body, 0), 11);
    EXPECT_EQ(F64At(sections[0].body, 4), 0.0);
    // The levels are subtracted as floats and widened afterwards; a subtraction in double would
    // give a slightly different value and fail the exact comparison.
    EXPECT_EQ(F64At(sections[0].body, 12), double(12.3f - 2.1f));
    EXPECT_EQ(sections[1].type, 7);
    ASSERT_EQ(sections[1].body.size(), 12u);
    EXPECT_EQ(I32At(sections[1].body, 0), 21);
    // The dam's id is followed by its capacity at the highest level, here 100 x 10 = 1000.
    EXPECT_EQ(F64At(sections[1].body, 4), dam.CapacityVolumeAt(dam.maxLevel));

    // The frame counts and writes the one detention basin and the dam.
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(log.base, false, error));
    ASSERT_EQ(reader.RecordCount(), 1);
    ASSERT_TRUE(reader.SeekRecord(0));
    QrvsRecordHeader header;
    ASSERT_TRUE(reader.ReadRecordHeader(header));
    EXPECT_EQ(header.detentionBasins, 1u);
    EXPECT_EQ(header.riverDams, 1u);
    EXPECT_EQ(header.riverDams2, 1u);
    float values[5 + 2 + 2];
    ASSERT_TRUE(reader.ReadData(values, sizeof values));
    // Gauge depth and level, volume, inflow and outflow of the basin; volume and level of the dam;
    // inflow and outflow of the dam.
    const CPvxStorageEntry &basin = context->detentionBasins[0];
    const CPvxStorageEntry &damEntry = context->riverDams[0];
    EXPECT_EQ(values[0], SkBldgZeroWaterLevelGauge_GetWaterDepth(basin.gauge));
    EXPECT_EQ(values[1], SkBldgZeroWaterLevelGauge_GetWaterLevel(basin.gauge));
    EXPECT_EQ(values[2], 500);
    EXPECT_EQ(values[3], SkBldgZeroSim_GetDischargeIn(basin.basin));
    EXPECT_EQ(values[4], SkBldgZeroSim_GetDischargeOut(basin.basin));
    EXPECT_EQ(values[5], 500);
    EXPECT_EQ(values[6], SkBldgZeroWaterLevelGauge_GetWaterLevel(damEntry.gauge));
    EXPECT_EQ(values[7], SkBldgZeroSim_GetDischargeIn(damEntry.basin));
    EXPECT_EQ(values[8], SkBldgZeroSim_GetDischargeOut(damEntry.basin));
    uint8_t more;
    // Not one more byte can be read, so the nine floats are the whole data of the record.
    EXPECT_FALSE(reader.ReadData(&more, 1));
}
} // namespace
