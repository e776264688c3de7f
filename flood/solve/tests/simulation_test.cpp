// The simulation context: its run defaults, the projection of the coordinate mode, the tile index
// table, the layer lists, the land-use lookup of the dataset and the precipitation registry with
// the engine's two rain callbacks.
#include "simulation_test_util.h"

#include <cfloat>

namespace
{
using namespace pvx_test;

// The comparisons are exact, and the f suffixes matter: 1e-6f and 1e-6 are different numbers once
// widened to double. The mode is 0 and both log writers are null, so the values come from the
// constructor alone.
TEST(PvxSimulation, DefaultsOfARun)
{
    const CPvxCalcSettings settings;
    const CPvxSimulation s(nullptr, 0, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
    EXPECT_EQ(s.cellSizeX, 50);
    EXPECT_EQ(s.cellSizeY, 50);
    EXPECT_EQ(s.terrainCellX, 50);
    EXPECT_EQ(s.terrainResolY, 50);
    EXPECT_EQ(s.planeDtMin, 1e-6f);
    EXPECT_EQ(s.planeDtMax, 1.0f);
    EXPECT_EQ(s.riverDtMin, 1e-6f);
    EXPECT_EQ(s.riverDtMax, 16.0f);
    EXPECT_EQ(s.channelNetDtMin, 1e-6f);
    EXPECT_EQ(s.channelNetDtMax, 64.0f);
    EXPECT_EQ(s.riverCrossSectionParam, 0.1f);
    EXPECT_EQ(s.maxEngineStep, 1.0);
    EXPECT_EQ(s.equationMode, 2);
    EXPECT_EQ(s.stopCalcEqMotTime, -1.0f);
    EXPECT_EQ(s.coefDragBuilding, 0.383f);
    EXPECT_EQ(s.maxCatchmentSize, 62500);
    EXPECT_TRUE(s.allowNegativeWaterDepth);
    EXPECT_TRUE(s.enableBackwardCompatibleLeveeIndexes);
    EXPECT_TRUE(s.enableBackwardCompatibleUseHq);
    EXPECT_TRUE(s.useMainRiverWaterLevelWithHq);
    EXPECT_FALSE(s.useDrainageWaterLevelWithHq);
    EXPECT_EQ(s.precipCorrectionFactor, 1.0);
    EXPECT_EQ(s.initialPrecip, 0.0);
    EXPECT_EQ(s.logInterval, 60);
    // Packing the five soil values into one vector lets a single comparison cover them. They pair
    // up by position, so a reordering on one side needs the same reordering on the other.
    EXPECT_EQ((std::vector<double>{s.layer1Depth, s.coefPermeability21, s.layer2Depth, s.layer2CoefPermeability,
                                   s.layer3Ebot}),
              (std::vector<double>{0.037, 6.0, 0.081, 0.065, 0.1}));
    // What an unset project attribute becomes.
    EXPECT_EQ(CPvxSimulation::kUnsetPlaneDepthValidMin, -0.001f);
    // Two different numbers meet here: the constant for an unset attribute lifts the limit to
    // FLT_MAX, while a context fresh from its constructor holds 10.
    EXPECT_EQ(CPvxSimulation::kUnsetSpeedMax, FLT_MAX);
    EXPECT_EQ(s.speedMax, 10.0f);
    EXPECT_EQ(s.running.load(), 0);
    // These patterns have the top bit set and don't fit a positive int32_t. The unsigned literal
    // is cast so that the bits stay the same: 0x80800000 is compared as -2139095040.
    EXPECT_EQ(CPvxSimulation::colourFixedLevel, int32_t(0x80800000u));
    EXPECT_EQ(CPvxSimulation::colourClosedFace, int32_t(0x80008000u));
    EXPECT_EQ(CPvxSimulation::colourRed, int32_t(0x80000080u));
    EXPECT_EQ(CPvxSimulation::colourTeal, int32_t(0x80808000u));
    EXPECT_EQ(s.drawList->ActiveSet(), CPvxDrawList::kFirstSet);
}

// One flag is seen from two sides: SetRunning writes it, and IsRunning and the byte behind
// CancelByte both have to follow. The byte is compared with 1 and 0 exactly, not merely as zero or
// nonzero.
TEST(PvxSimulation, RunningIsTheByteTheTerrainAnalysisPolls)
{
    const CPvxCalcSettings settings;
    CPvxSimulation s(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
    EXPECT_FALSE(s.IsRunning());
    s.SetRunning(true);
    EXPECT_TRUE(s.IsRunning());
    EXPECT_EQ(*s.CancelByte(), 1);
    s.SetRunning(false);
    EXPECT_EQ(*s.CancelByte(), 0);
}

TEST(PvxSimulation, CoordinateModeChoosesTheProjection)
{
    const CPvxCalcSettings settings;
    // Only mode 1 selects latitude/longitude. The other three, the negative one included, end in
    // UTM, so an unknown mode still gets a projection.
    for (int mode : {0, 1, 2, -1})
    {
        const CPvxSimulation s(nullptr, mode, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
        EXPECT_EQ(dynamic_cast<const Projection::CLatLon *>(s.projection.get()) != nullptr, mode == 1) << mode;
        EXPECT_EQ(dynamic_cast<const Projection::CUtm *>(s.projection.get()) != nullptr, mode != 1) << mode;
    }
}

TEST(PvxSimulation, TileIndexTableIsFilledOnceAndKept)
{
    // The table is copied by value, so that a rewrite by the context built below would show as a
    // difference. It covers 32 x 32 elements whose outer ring holds -1, while the inner 30 x 30
    // are numbered row by row: element r * 32 + c holds (r - 1) * 30 + (c - 1). Element 65 is row
    // 2, column 1 and gives 30; row 30, column 30 gives 29 * 30 + 29 = 899.
    const std::array<int32_t, 1024> first = CPvxSimulation::TileIndexTable();
    EXPECT_EQ(first[0], -1);
    EXPECT_EQ(first[31], -1);
    EXPECT_EQ(first[32], -1);
    EXPECT_EQ(first[33], 0);
    EXPECT_EQ(first[62], 29);
    EXPECT_EQ(first[63], -1);
    EXPECT_EQ(first[2 * 32 + 1], 30);
    EXPECT_EQ(first[30 * 32 + 30], 899);
    EXPECT_EQ(first[31 * 32 + 5], -1);
    EXPECT_EQ(std::count(first.begin(), first.end(), -1), 1024 - 900);
    const CPvxCalcSettings settings;
    const CPvxSimulation second(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
    EXPECT_EQ(CPvxSimulation::TileIndexTable(), first);
    EXPECT_EQ(&CPvxSimulation::TileIndexTable(), &CPvxSimulation::TileIndexTable());
}

TEST(PvxLayerList, LookupFindsTheFirstGridAndMovesItToTheFront)
{
    CPvxLayerList list;
    // MakeGrid takes columns before rows, but Lookup takes the row first. The value i + 0.5 * j is
    // asymmetric, so swapped arguments can't pass: row 3, column 4 gives 4 + 1.5 = 5.5.
    const CPvxFloatGridPtr a = MakeGrid(0, 0, 10, 10, [](int32_t i, int32_t j) { return i + 0.5 * j; });
    const CPvxFloatGridPtr b = MakeGrid(5, 5, 20, 20, [](int32_t, int32_t) { return -2.25; });
    list.push_back(a);
    list.push_back(b);
    double value = 0;
    ASSERT_TRUE(list.Lookup(3, 4, value)); // row 3, column 4
    EXPECT_EQ(value, 5.5);
    EXPECT_EQ(list[0], a);
    // The overlap answers from the first grid; only a cell of b alone moves b forward.
    ASSERT_TRUE(list.Lookup(6, 6, value));
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(list.Lookup(15, 12, value));
    EXPECT_EQ(value, -2.25);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
    // The same cell gave 9 a moment ago. With b now in front it gives -2.25, so in an overlap the
    // answer depends on the lookups made before.
    ASSERT_TRUE(list.Lookup(6, 6, value));
    EXPECT_EQ(value, -2.25);
    // A failed lookup must leave the output as it was, hence the 7. Row 20 is the first row past
    // b, because the end bounds of a grid are exclusive.
    value = 7;
    EXPECT_FALSE(list.Lookup(20, 0, value));
    EXPECT_FALSE(list.Lookup(-1, 3, value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(CPvxLayerList().Lookup(0, 0, value));
}

TEST(PvxLayerList, LanduseClassTakesTheRowsOfTheGridsClassSet)
{
    CPvxCalcSettings settings;
    // Classes as stored integers (scale 1: the class number itself).
    const auto classes = [](int32_t i, int32_t) { return i - 1; }; // column 0 holds -1
    // Row 0 belongs to a grid with flag 0 and row 1 to one with flag 1; the flag decides which of
    // the two class sets is indexed. Column i holds class i - 1, so column 4 leads to element 3 of
    // either set.
    CPvxLayerList list;
    list.push_back(MakeGrid(0, 0, 30, 1, classes, 0, 1));
    list.push_back(MakeGrid(0, 1, 30, 2, classes, 1, 1));
    EXPECT_EQ(list.LanduseClassAt(0, 4, settings.landuse, settings.glcc), &settings.landuse.current[3]);
    EXPECT_EQ(list.LanduseClassAt(1, 4, settings.landuse, settings.glcc), &settings.glcc.current[3]);
    EXPECT_EQ(list.LanduseClassAt(0, 0, settings.landuse, settings.glcc), nullptr) << "a negative class";
    // 17 land-use classes, 25 GLCC classes.
    EXPECT_EQ(list.LanduseClassAt(0, 17, settings.landuse, settings.glcc), &settings.landuse.current[16]);
    // Column 18 holds class 17, one past the last land-use element. It must give null and not a
    // pointer beyond the array.
    EXPECT_EQ(list.LanduseClassAt(0, 18, settings.landuse, settings.glcc), nullptr);
    EXPECT_EQ(list.LanduseClassAt(1, 25, settings.landuse, settings.glcc), &settings.glcc.current[24]);
    EXPECT_EQ(list.LanduseClassAt(1, 26, settings.landuse, settings.glcc), nullptr);
    EXPECT_EQ(list.LanduseClassAt(2, 4, settings.landuse, settings.glcc), nullptr) << "no grid";
}

// The land-use data of a position: its code read by the tile's code system.
TEST(PvxSimulation, LanduseDataIsReadByTheTilesCodeSystem)
{
    CPvxCalcSettings settings;
    static const unsigned char translate[] = {5, 7, 2};
    settings.translateTable = translate;
    settings.translateTableSize = 3;
    const ORVA::latlon p(0.6, 2.4);
    // Each classification treats the code differently. 1000 indexes the GLCC set directly; 100
    // goes through the translate table first, so code 1 becomes class 7 and code 3 lies past its
    // three entries; 0 and 7 index the land-use set directly. A code out of range gives null.
    struct Case
    {
        int32_t classification;
        unsigned char code;
        const CLanduseParam *expected;
    } cases[] = {
        {1000, 20, &settings.glcc.current[20]}, {1000, 25, nullptr},
        {100, 1, &settings.landuse.current[7]}, {100, 3, nullptr},
        {0, 16, &settings.landuse.current[16]}, {0, 17, nullptr},
        {7, 2, &settings.landuse.current[2]},
    };
    for (const Case &c : cases)
    {
        // A loader and dataset per case keep a tile cached for one case from answering the next.
        // The loader is declared first and so is destroyed last, after the dataset and the context
        // built on it.
        terrain_test::memory_loader loader;
        ORVA::intrusive_ptr<terrain_test::recording_landuse_dataset> dataset(
            new terrain_test::recording_landuse_dataset(L"landuse", 5, loader));
        // The mesh pitch of DEM category 0 reads land-use level 9, category 12 level 12.
        for (uint32_t level : {9u, 12u})
        {
            const std::wstring name = L"lu" + std::to_wstring(level);
            dataset->add_metadata(terrain_test::tile_set(name.c_str(), 5, 0, level));
            const ORVA::datum_id k = terrain_test::key_at(level, p);
            dem_test::lus_layout layout;
            layout.classification = c.classification;
            terrain_test::bounds_of(k, layout.south, layout.north, layout.west, layout.east);
            // The level 9 tile holds the case's code everywhere and the level 12 tile holds 0, so
            // the class that comes back tells which tile was read.
            layout.code = [&](int, int) { return static_cast<unsigned char>(level == 9 ? c.code : 0); };
            loader.put(name.c_str(), k, dem_test::write_lus(layout));
        }
        CPvxSimulation s(nullptr, 1, p, settings, nullptr, nullptr);
        s.landuseCache = ORVA::landuse_cache(dataset);
        // An empty layer list has no grid to answer, which forces the lookup on to the dataset.
        CPvxLayerList none;
        EXPECT_EQ(s.LanduseAt(none, 0, 0, p, {50, 12, 0}), c.expected) << c.classification << " " << int(c.code);
        if (c.classification == 0)
        {
            // Changing the last number from 0 to 3 moves the lookup to the level 12 tile, so class
            // 0 comes back even in the case whose level 9 code is out of range.
            EXPECT_EQ(s.LanduseAt(none, 0, 0, p, {50, 12, 3}), &settings.landuse.current[0]) << "level 12";
            // A grid of the layer answers before the dataset.
            CPvxLayerList grid;
            grid.push_back(MakeGrid(0, 0, 1, 1, [](int32_t, int32_t) { return 9; }, 0, 1));
            EXPECT_EQ(s.LanduseAt(grid, 0, 0, p, {50, 12, 0}), &settings.landuse.current[9]);
        }
        dataset->clear();
    }
}

// --- Precipitation registry --------------------------------------------------------------------------

class PrecipRegistry : public ::testing::Test
{
protected:
    // Handler a covers longitudes from -50 to 10 (id 1) and from 10 to 20 (id 2); b covers from 5
    // (id 7).
    TestPrecipHandler a{[](const ORVA::latlon &p) {
        // The ranges are half open: longitude 10 already belongs to id 2 and 20 to none. -1 means
        // that the handler has no source there. From 5 up to 20 both handlers answer, which gives
        // the lists of two entries.
        return p.longitude < -50 ? -1 : p.longitude < 10 ? 1 : p.longitude < 20 ? 2 : -1;
    }};
    TestPrecipHandler b{[](const ORVA::latlon &p) { return p.longitude >= 5 ? 7 : -1; }};
    const CPvxCalcSettings settings;
    // The context is declared after the handlers, so it is destroyed before the objects whose
    // addresses SetUp registers with it.
    CPvxSimulation s{nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr};

    void SetUp() override
    {
        // Registration order becomes the order inside the source lists, and with it the precedence
        // when one source is selected.
        s.AddPrecipHandler(&a);
        s.AddPrecipHandler(&b);
    }
    int32_t At(double longitude, int32_t i = 0, int32_t j = 0)
    {
        return s.PrecipIndexAt({i, j}, ORVA::latlon(0, longitude));
    }
};

TEST_F(PrecipRegistry, IndexesFollowTheOrderedSourceLists)
{
    // A list gets the next free number when it first appears, and a repeat gets the old one.
    // Longitudes 1, 6, 25 and 15 therefore give 0 to 3 in the order of the calls, and 7 shares the
    // list of 6.
    EXPECT_EQ(At(1), 0);      // (a, 1)
    EXPECT_EQ(At(6), 1);      // (a, 1), (b, 7)
    EXPECT_EQ(At(2, 5, 5), 0) << "the same list, another cell";
    EXPECT_EQ(At(25), 2);     // (b, 7)
    EXPECT_EQ(At(15), 3);     // (a, 2), (b, 7)
    EXPECT_EQ(At(7), 1);
    EXPECT_EQ(At(-1e9), -1);
    EXPECT_EQ(s.precipIndexes.size(), 4u);
    EXPECT_EQ(s.precipIndexes.at(CPvxPrecipSourceList{{&b, 7}}), 2);

    // Drain cells and initial-state runs get no source and ask no handler.
    s.drains.cells.insert({3, 4});
    // Clearing the record makes the count below cover just the next three lookups. Only (4, 3)
    // before the initial-state flag reaches the handler; being the mirror of the drain cell (3,
    // 4), it also shows that i and j aren't swapped.
    a.asked.clear();
    EXPECT_EQ(At(1, 3, 4), -1);
    EXPECT_EQ(At(1, 4, 3), 0);
    s.initialStateRun = true;
    EXPECT_EQ(At(1, 4, 3), -1);
    EXPECT_EQ(a.asked.size(), 1u);
    EXPECT_EQ(s.precipIndexes.size(), 4u);
}

TEST_F(PrecipRegistry, NoAnswerGivesNoIndex)
{
    TestPrecipHandler c{[](const ORVA::latlon &) { return -1; }};
    CPvxSimulation other(nullptr, 1, ORVA::latlon(0.6, 2.4), settings, nullptr, nullptr);
    EXPECT_EQ(other.PrecipIndexAt({0, 0}, ORVA::latlon(0, 1)), -1) << "no handler";
    other.AddPrecipHandler(&c);
    EXPECT_EQ(other.PrecipIndexAt({0, 0}, ORVA::latlon(0, 1)), -1);
    // An empty source list must not become a key, or places without rain would get a valid index.
    EXPECT_TRUE(other.precipIndexes.empty());
}

TEST_F(PrecipRegistry, SelectionTakesTheFirstActiveSourceAndFeedsTheCatchments)
{
    a.values = {{1, 36.0f}, {2, 3.6f}};
    b.values = {{7, 7.2f}};
    // These three lookups fix the indexes 0, 1 and 2, which are also the positions in
    // precipSelection further down.
    ASSERT_EQ(At(1), 0);
    ASSERT_EQ(At(6), 1);
    ASSERT_EQ(At(25), 2);
    s.AddGaugePrecipSources(nullptr, ORVA::latlon(0, 15));
    s.AddGaugePrecipSources(nullptr, ORVA::latlon(0, -100)); // no source: no entry
    ASSERT_EQ(s.gaugePrecip.size(), 1u);
    EXPECT_EQ(s.gaugePrecip[0].sources, (CPvxPrecipSourceList{{&a, 2}, {&b, 7}}));

    // Nothing is chosen before a change is announced.
    s.RefreshPrecipSelection();
    EXPECT_TRUE(s.precipSelection.empty());
    EXPECT_EQ(PvxCatchmentPrecip(&s, 0), 0.0);

    s.precipRegistryChanged = true;
    s.RefreshPrecipSelection();
    EXPECT_FALSE(s.precipRegistryChanged);
    // Element k is the choice for index k. List 1 offers both handlers and takes a, which was
    // registered first.
    EXPECT_EQ(s.precipSelection, (std::vector<CPvxPrecipSource>{{&a, 1}, {&a, 1}, {&b, 7}}));
    EXPECT_EQ(s.gaugePrecip[0].selected, (CPvxPrecipSource{&a, 2}));
    // The float is widened before the multiplication, which makes an exact comparison possible. 36
    // / 3,600,000 is 1e-5, but the product may differ in its last bits, so the next check allows
    // for rounding.
    EXPECT_EQ(PvxCatchmentPrecip(&s, 0), double(36.0f) * 2.7777777777777776e-7);
    EXPECT_DOUBLE_EQ(PvxCatchmentPrecip(&s, 0), 1e-5);
    EXPECT_EQ(PvxCatchmentPrecip(&s, 2), double(7.2f) * 2.7777777777777776e-7);
    // With three entries, 3 is the first index past the end, and -1 is what a cell without a
    // source carries. Both must read as no rain.
    for (int32_t index : {-1, 3, 1000})
        EXPECT_EQ(PvxCatchmentPrecip(&s, index), 0.0) << index;

    // a switched off: the next active pair, or none.
    a.active = false;
    s.RefreshPrecipSelection();
    EXPECT_EQ(s.precipSelection[0], (CPvxPrecipSource{&a, 1})) << "only a change refreshes";
    s.precipRegistryChanged = true;
    s.RefreshPrecipSelection();
    // List 0 held only a and is left with the empty pair; list 1 falls back to b. The indexes stay
    // the same, so cells that keep them need no update.
    EXPECT_EQ(s.precipSelection, (std::vector<CPvxPrecipSource>{{nullptr, -1}, {&b, 7}, {&b, 7}}));
    EXPECT_EQ(s.gaugePrecip[0].selected, (CPvxPrecipSource{&b, 7}));
    EXPECT_EQ(PvxCatchmentPrecip(&s, 0), 0.0);
}

TEST_F(PrecipRegistry, UpdatedIsReportedOnceAndNeverInAnInitialStateRun)
{
    EXPECT_FALSE(PvxIsUpdatedPrecip(&s));
    s.precipUpdated = true;
    EXPECT_TRUE(PvxIsUpdatedPrecip(&s));
    EXPECT_FALSE(PvxIsUpdatedPrecip(&s));
    // The flag is raised again because reading it has cleared it. Without this line the last check
    // would pass whatever the initial-state flag did.
    s.precipUpdated = true;
    s.initialStateRun = true;
    EXPECT_FALSE(PvxIsUpdatedPrecip(&s));
}
} // namespace
