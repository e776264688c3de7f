// The engine's data callbacks, called as the engine calls them: the ground of a plane unit over a
// DEM tile and the mesh layers, the ground of a terrain unit, the precipitation source of a cached
// network's cell and the engine's log lines; and the elevations of the cells along a line.
#include "engine_call_recorder.h"
#include "simulation_test_util.h"

#include <cfloat>
#include <cmath>

namespace
{
using namespace pvx_test;

// Plane cell (i, j) samples DEM column i + 2, row j + 2; every sample is column + 10 row metres but
// one without data (cell (3, 4)) and one flagged as inland water (cell (5, 5)).
constexpr CPvxCell kNoDataCell{3, 4};
constexpr CPvxCell kWaterCell{5, 5};
// Serves both as the index of the row in the land-use settings and as the value that the land-use
// layers of the drainage cases store in their cells.
constexpr int kDrainClass = 4;

// Gives the elevation the tile holds for a plane cell, from the same formula as the samples in
// SetUp. Cell (5, 5) is 7 + 70 = 77, and the border cell (-1, -1) is 1 + 10 = 11, so the value
// tells cells apart and a swap of i and j shows up.
double DemElevation(int32_t i, int32_t j)
{
    return (i + 2) + 10.0 * (j + 2);
}

// Holds a plane context over one synthetic DEM tile, with a real log set behind it. SetUp builds
// the tile and the drainage row once per test; Reset gives a test that loops over cases a context
// without the switches and layers of the case before.
class GroundData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first function gives the raw sample, where 0 stands for no data; the second flags
        // inland water. Column() converts the row index too, because the offset of two samples is
        // the same on both axes.
        dataset = dem.MakeDem(
            [](int c, int r) {
                return c == DemFixture::Column(kNoDataCell.i) && r == DemFixture::Column(kNoDataCell.j)
                           ? 0u
                           : RawOf(c + 10.0 * r);
            },
            [](int c, int r) {
                return c == DemFixture::Column(kWaterCell.i) && r == DemFixture::Column(kWaterCell.j);
            });
        CLanduseParam &drain = settings.landuse.current[kDrainClass];
        // The cases below read these back: 0.05 is the Manning roughness, 0.2 the coverage, 36 a
        // drainage rate in mm/h (36 / 1000 / 3600 = 1e-5 m/s) and 5 an initial abstraction in mm
        // (0.005 m).
        drain = {0.05, 0.2, 36, 0, 5, 0.3, true};
        Reset();
    }
    // A fresh context over the tile.
    void Reset()
    {
        context = MakeContext(settings, dem.MakeProjection(), &log.writer);
        context->demCache = ORVA::dem_cache(dataset);
        // The last number is the DEM category, which the surge test replaces after Reset to choose
        // between the default category and another.
        context->demLevelMesh = {50, 12, 0};
        // Recorded engine calls outlive a context, so without this the calls of an earlier case
        // would be counted in the next one.
        ClearEngineCalls();
    }
    void TearDown() override { dataset->clear(); }

    // One unit's arrays of 32 x 32 elements with the table the callback writes through. The table
    // points into this same object, so a copy would still refer to the arrays of the original.
    struct Arrays
    {
        float glev[1024], manningN[1024], buildingRatio[1024], gammaX[1024], gammaY[1024], sourceRate[1024],
            lossCapacity[1024];
        uint8_t validS[1024], groundAttr[1024];
        SkPlaneGroundDataTable table{glev,          manningN, validS,     groundAttr, buildingRatio,
                                     gammaX,        gammaY,   sourceRate, lossCapacity};

        // As the engine hands them.
        Arrays()
        {
            // Two kinds of starting value: roughness, validity and attribute start at what an
            // untouched cell is expected to keep, while coverage and both permeabilities start at
            // -1, which no expected value equals. An element the callback fails to fill there is
            // therefore reported.
            std::fill(std::begin(glev), std::end(glev), 0.0f);
            std::fill(std::begin(manningN), std::end(manningN), 0.03f);
            std::fill(std::begin(validS), std::end(validS), uint8_t(1));
            std::fill(std::begin(groundAttr), std::end(groundAttr), uint8_t(7));
            std::fill(std::begin(buildingRatio), std::end(buildingRatio), -1.0f);
            std::fill(std::begin(gammaX), std::end(gammaX), -1.0f);
            std::fill(std::begin(gammaY), std::end(gammaY), -1.0f);
            std::fill(std::begin(sourceRate), std::end(sourceRate), 0.0f);
            std::fill(std::begin(lossCapacity), std::end(lossCapacity), 0.0f);
        }
    };

    DemFixture dem;
    ORVA::intrusive_ptr<terrain_test::recording_dem_dataset> dataset;
    CPvxCalcSettings settings;
    LogSetFolder log{false};
    // Declared last so that it is destroyed first: it is built on the settings and the log writer
    // above, and the land-use rows it uses are the ones inside the settings, not copies.
    std::unique_ptr<CPvxSimulation> context;
};

// What one element should hold.
struct Cell
{
    float glev;
    float manningN = 0.03f;
    uint8_t validS = 1;
    uint8_t groundAttr = 7;
    // The share of the cell taken up by buildings, compared with buildingRatio after rounding to
    // float. The expected face permeabilities are also worked out from it, so a case changes only
    // this field to move both.
    double coverage = 0;
    float sourceRate = 0;
    float lossCapacity = 0;
};

// One row of the table test: setUp changes a fresh context before the callback runs, and expect
// then edits the plain DEM cell into what that context should produce.
struct GroundCase
{
    const char *name;
    std::function<void(CPvxSimulation &)> setUp;
    // Changes the expected cell (i, j) from the plain DEM cell.
    std::function<void(int32_t i, int32_t j, Cell &)> expect;
    // Expected face permeabilities where the layers set them, by element.
    std::map<size_t, float> gammaX, gammaY;
    // How many times the unit should call SkPlane_EnableQaEnvMinus with 1. It is 1 in the two
    // cases that turn a cell into a sink and 0 elsewhere, even where land-use drainage gives
    // negative source rates.
    size_t sinkSwitches;
};

bool Is(int32_t i, int32_t j, const CPvxCell &cell)
{
    return i == cell.i && j == cell.j;
}

const GroundCase kGroundCases[] = {
    {"plain",
     [](CPvxSimulation &) {},
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0; // no sink
     },
     {},
     {},
     0},
    {"excludeWaters",
     [](CPvxSimulation &s) { s.excludeWaters = true; },
     [](int32_t i, int32_t j, Cell &cell) {
         // A sink is level 0 with a source rate of -FLT_MAX. Only the no-data cell becomes one
         // here; the flagged water cell keeps its 77 m, since this switch alone does not act on
         // the inland-water flag.
         if (Is(i, j, kNoDataCell))
             cell.glev = 0, cell.sourceRate = -FLT_MAX;
     },
     {},
     {},
     1},
    {"excludeInlandWaters",
     [](CPvxSimulation &s) { s.excludeInlandWaters = true; },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         // The reverse of the case before: the flagged cell becomes the sink although it has an
         // elevation, and the no-data cell stays at level 0 without a source.
         if (Is(i, j, kWaterCell))
             cell.glev = 0, cell.sourceRate = -FLT_MAX;
     },
     {},
     {},
     1},
    {"activeMask",
     [](CPvxSimulation &s) {
         // Cells 0..9 x 0..9, all set but (2, 2), rows of 16 bits.
         s.activeMask = {0, 0, 10, 10, 16, std::vector<uint8_t>(20, 0xFF)};
         // A row takes two bytes, so row 2 starts at byte 4, and column 2 is the third bit from
         // the low end. Bits 10 to 15 of each row stay set, yet those columns are expected
         // outside: the mask's width must limit it, not the bits alone.
         s.activeMask.bits[2 * 2] &= uint8_t(~(1 << 2));
     },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         const bool inside = i >= 0 && i < 10 && j >= 0 && j < 10 && !(i == 2 && j == 2);
         // A masked-out cell loses its validity and gets attribute 8 in place of 7, but its
         // elevation is still expected from the DEM.
         cell.validS = inside ? 1 : 0;
         cell.groundAttr = inside ? 7 : 8;
     },
     {},
     {},
     0},
    {"porosity and permeability layers",
     [](CPvxSimulation &s) {
         // Porosity 0.05 on the unit's first four columns: coverage 0.95, stored 0.9.
         s.planeLayers[pvx_layer::porosity].push_back(MakeGrid(-1, -1, 3, 31, [](int32_t, int32_t) { return 0.05; }));
         // The end indexes of a grid are exclusive, so this covers the single cell (8, 8).
         s.planeLayers[pvx_layer::roughness].push_back(MakeGrid(8, 8, 9, 9, [](int32_t, int32_t) { return 0.07; }));
         // Covers cells 10 and 11 of row 5, which are elements 6 x 32 + 11 and 6 x 32 + 12 because
         // of the border cell on each axis. The values lie outside the allowed range on both
         // sides: 0.05 is expected as 0.1 and 1.5 as 1.0.
         s.planeLayers[pvx_layer::permeabilityX].push_back(
             MakeGrid(10, 5, 12, 6, [](int32_t i, int32_t) { return i == 10 ? 0.05 : 1.5; }));
         // Cell (-1, 10) is in the unit's first column, where no left neighbour exists and the
         // coverage rule gives 1. The layer's 0.5 must still get through, at element 11 x 32 + 0.
         s.planeLayers[pvx_layer::permeabilityX].push_back(MakeGrid(-1, 10, 0, 11, [](int32_t, int32_t) { return 0.5; }));
         // The same for the first row: cells (4, -1) and (6, -1) are elements 5 and 7, and their
         // values are limited to 1.0 and 0.1.
         s.planeLayers[pvx_layer::permeabilityY].push_back(MakeGrid(4, -1, 5, 0, [](int32_t, int32_t) { return 1.5; }));
         s.planeLayers[pvx_layer::permeabilityY].push_back(MakeGrid(6, -1, 7, 0, [](int32_t, int32_t) { return 0.02; }));
     },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         // With 0.9 on both sides a face comes out at about 0.1; the face between cells 2 and 3
         // has coverage on one side only and gets 1 - 0.9 / 2 = 0.55.
         if (i < 3)
             cell.coverage = 0.9;
         if (i == 8 && j == 8)
             cell.manningN = 0.07f;
     },
     {{6 * 32 + 11, 0.1f}, {6 * 32 + 12, 1.0f}, {11 * 32 + 0, 0.5f}},
     {{5, 1.0f}, {7, 0.1f}},
     0},
    {"land-use drainage",
     [](CPvxSimulation &s) {
         s.planeLayers[pvx_layer::landuse].push_back(
             MakeGrid(20, 20, 22, 22, [](int32_t, int32_t) { return kDrainClass; }, 0, 1));
         s.useLanduseDrainage = true;
     },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         // The rate is negative because drainage takes water away: 36 mm/h becomes -1e-5 m/s. The
         // coverage of 0.2 also lowers the faces around the block, for example to 1 - 0.2 / 2 =
         // 0.9 on its left edge.
         if (i >= 20 && i < 22 && j >= 20 && j < 22)
             cell.manningN = 0.05f, cell.coverage = 1 - (1 - 0.2), cell.sourceRate = float(-1e-5);
     },
     {},
     {},
     0},
    {"drainage time without effective time",
     [](CPvxSimulation &s) {
         s.planeLayers[pvx_layer::landuse].push_back(
             MakeGrid(20, 20, 21, 21, [](int32_t, int32_t) { return kDrainClass; }, 0, 1));
         s.useLanduseDrainage = true;
         s.landuseDrainageTimeEnabled = true;
     },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         // With the drainage time enabled and initial abstraction off, this row yields no rate at
         // all; the loss capacity is FLT_MAX instead.
         if (i == 20 && j == 20)
             cell.manningN = 0.05f, cell.coverage = 1 - (1 - 0.2), cell.lossCapacity = FLT_MAX;
     },
     {},
     {},
     0},
    {"initial abstraction",
     [](CPvxSimulation &s) {
         s.planeLayers[pvx_layer::landuse].push_back(
             MakeGrid(20, 20, 21, 21, [](int32_t, int32_t) { return kDrainClass; }, 0, 1));
         s.useLanduseDrainage = true;
         s.landuseDrainageTimeEnabled = true;
         s.landuseInitialAbstractionEnabled = true;
     },
     [](int32_t i, int32_t j, Cell &cell) {
         if (Is(i, j, kNoDataCell))
             cell.glev = 0;
         // Enabling initial abstraction on top brings the rate back and bounds the loss: 5 mm
         // become a capacity of 0.005 m.
         if (i == 20 && j == 20)
             cell.manningN = 0.05f, cell.coverage = 1 - (1 - 0.2), cell.sourceRate = float(-1e-5),
             cell.lossCapacity = 0.005f;
     },
     {},
     {},
     0},
};

// Runs the callback once per case and compares all nine arrays of the unit with values built
// independently: first the cells from the DEM formula and the case's edits, then the face
// permeabilities from the coverages of neighbouring cells.
TEST_F(GroundData, PlaneUnitArrays)
{
    for (const GroundCase &c : kGroundCases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        c.setUp(*context);
        Arrays arrays;
        // Block (0, 0): its (0, 0) element is cell (-1, -1).
        EXPECT_TRUE(PvxPlaneGroundData(context.get(), -50.0, -50.0, &arrays.table));

        Cell expected[1024];
        for (int r = 0; r < 32; ++r)
            for (int k = r * 32, col = 0; col < 32; ++col, ++k)
            {
                // Element 0 of each axis is the border cell -1, so cell (5, 5) is found at element
                // 6 x 32 + 6 = 198.
                const int32_t i = col - 1, j = r - 1;
                expected[k] = Cell{float(DemElevation(i, j))};
                c.expect(i, j, expected[k]);
            }
        size_t mismatches = 0;
        for (int k = 0; k < 1024; ++k)
        {
            const int r = k / 32, col = k % 32;
            const Cell &e = expected[k];
            const float coverage = float(e.coverage);
            // A face lies between a cell and its left (x) or upper-row (y) neighbour at k - 1 or k
            // - 32, and lets through 1 minus the mean of the two coverages. The first column and
            // row have no such neighbour inside the unit and get 1. Coverages are rounded to float
            // before the mean, because the results are compared exactly.
            double gx = col == 0 ? 1 : 1 - (double(coverage) + float(expected[k - 1].coverage)) / 2;
            double gy = r == 0 ? 1 : 1 - (double(float(expected[k - 32].coverage)) + coverage) / 2;
            float gammaX = float(std::min(std::max(gx, 0.1), 1.0));
            float gammaY = float(std::min(std::max(gy, 0.1), 1.0));
            // A permeability layer replaces the value derived from coverage and is not combined
            // with it.
            if (c.gammaX.count(size_t(k)))
                gammaX = c.gammaX.at(size_t(k));
            if (c.gammaY.count(size_t(k)))
                gammaY = c.gammaY.at(size_t(k));
            const bool same = arrays.glev[k] == e.glev && arrays.manningN[k] == e.manningN &&
                              arrays.validS[k] == e.validS && arrays.groundAttr[k] == e.groundAttr &&
                              arrays.buildingRatio[k] == coverage && arrays.gammaX[k] == gammaX &&
                              arrays.gammaY[k] == gammaY && arrays.sourceRate[k] == e.sourceRate &&
                              arrays.lossCapacity[k] == e.lossCapacity;
            // Prints the first five differing elements only, but goes on counting, so that one
            // systematic error does not flood the output with 1024 reports.
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << "element " << k << " (cell " << col - 1 << ", " << r - 1 << "): glev "
                              << arrays.glev[k] << "/" << e.glev << " n " << arrays.manningN[k] << "/" << e.manningN
                              << " valid " << int(arrays.validS[k]) << "/" << int(e.validS) << " attr "
                              << int(arrays.groundAttr[k]) << "/" << int(e.groundAttr) << " coverage "
                              << arrays.buildingRatio[k] << "/" << coverage << " gx " << arrays.gammaX[k] << "/"
                              << gammaX << " gy " << arrays.gammaY[k] << "/" << gammaY << " q "
                              << arrays.sourceRate[k] << "/" << e.sourceRate << " loss " << arrays.lossCapacity[k]
                              << "/" << e.lossCapacity;
        }
        EXPECT_EQ(mismatches, 0u);
        // The whole list is compared, so an extra call fails as well as a missing one or one with
        // another argument.
        EXPECT_EQ(RecordedEngineCalls("SkPlane_EnableQaEnvMinus"),
                  std::vector<EngineCall>(c.sinkSwitches, EngineCall{"SkPlane_EnableQaEnvMinus", {1}}));
        EXPECT_FALSE(context->writeFailed);
    }
}

// Checks that ground levels go to the extension file only for a unit that asks after the static
// frame has been written, and what that record looks like byte by byte.
TEST_F(GroundData, ALateUnitLogsItsGroundLevels)
{
    context->excludeWaters = true;
    Arrays early;
    PvxPlaneGroundData(context.get(), -50.0, -50.0, &early.table);
    const size_t before = log.Bytes(CQrvsLogFileSet::kExtensionFile).size();
    EXPECT_EQ(before, kQrvsExtensionHeaderSize) << "a unit of the assembly logs nothing itself";

    context->staticFrameWritten = true;
    Arrays late;
    PvxPlaneGroundData(context.get(), -50.0, -50.0, &late.table);
    EXPECT_FALSE(context->writeFailed);
    const std::string bytes = log.Bytes(CQrvsLogFileSet::kExtensionFile);
    // The record is 8 bytes of kind and length, 8 bytes of cell origin and 30 x 30 floats, 3616
    // bytes in all. The border cells of the 32 x 32 unit are left out.
    ASSERT_EQ(bytes.size(), before + 8 + 8 + 3600);
    EXPECT_EQ(I32At(bytes, before), 10);
    // The length counts what follows the first 8 bytes: 8 + 3600.
    EXPECT_EQ(I32At(bytes, before + 4), 3608);
    EXPECT_EQ(I32At(bytes, before + 8), 0) << "i0 + 1";
    EXPECT_EQ(I32At(bytes, before + 12), 0) << "j0 + 1";
    // Tile order: own cell (i, j) at j x 30 + i.
    for (const CPvxCell cell : {CPvxCell{0, 0}, CPvxCell{29, 0}, CPvxCell{0, 29}, CPvxCell{7, 11}, kWaterCell})
        EXPECT_EQ(F32At(bytes, before + 16 + 4 * size_t(cell.j * 30 + cell.i)), float(DemElevation(cell.i, cell.j)))
            << cell.i << ", " << cell.j;
    // The log marks the excluded cell with -99999, while the engine's array gets level 0 for it.
    // Cell (3, 4) is float 4 x 30 + 3 = 123 of the record.
    EXPECT_EQ(F32At(bytes, before + 16 + 4 * size_t(kNoDataCell.j * 30 + kNoDataCell.i)), -99999.0f);

    // Without excludeWaters the no-data cell logs 0.
    context->excludeWaters = false;
    PvxPlaneGroundData(context.get(), -50.0, -50.0, &late.table);
    const std::string again = log.Bytes(CQrvsLogFileSet::kExtensionFile);
    // The second call appends another full record; the first is not replaced, so the new one
    // begins 3616 bytes further on.
    ASSERT_EQ(again.size(), before + 2 * 3616);
    EXPECT_EQ(F32At(again, before + 3616 + 16 + 4 * size_t(kNoDataCell.j * 30 + kNoDataCell.i)), 0.0f);

    // A set that cannot be written makes the failure stick.
    CQrvsLogWriter closed;
    // A writer that was not opened makes the record fail. The flag was still false after the first
    // late unit, so it is this call that sets it.
    context->logWriter = &closed;
    PvxPlaneGroundData(context.get(), -50.0, -50.0, &late.table);
    EXPECT_TRUE(context->writeFailed);
}

// Checks which cells a line across the plane reports: those with water switched off, without data
// or with an elevation of 100000 or more drop out, and the rest come in order along the line.
TEST_F(GroundData, LineCellElevationsKeepOnlyUsableGround)
{
    // Rows 4 and 5 from cell 1 to cell 6: row 4 holds the no-data cell and, from the terrain layer,
    // an elevation of 100000; row 5 the water cell and an elevation just below 100000.
    context->planeLayers[pvx_layer::terrain].push_back(
        MakeGrid(6, 4, 7, 6, [](int32_t, int32_t j) { return j == 4 ? 100000 : 99999.5; }));
    // Both ends lie on cell centres, so the line stays within one row and crosses cells 1 to 6.
    const auto line = [&](int32_t j) {
        return ORVA::latlon_line_t{context->PlaneCellCentre(1, j), context->PlaneCellCentre(6, j)};
    };
    struct Case
    {
        bool excludeWaters, excludeInlandWaters;
        int32_t row;
        std::vector<CPvxSimulation::CellLevel> expected;
    };
    const auto dem = [](int32_t i, int32_t j) { return CPvxSimulation::CellLevel{i, j, DemElevation(i, j)}; };
    // In row 4 the no-data cell is reported at level 0 until excludeWaters removes it, and cell 6
    // is missing throughout because 100000 is already too high, while 99999.5 in row 5 passes. The
    // water cell (5, 5) goes whenever excludeInlandWaters is set, with or without excludeWaters.
    const Case cases[] = {
        {false, false, 4, {dem(1, 4), dem(2, 4), {3, 4, 0}, dem(4, 4), dem(5, 4)}},
        {true, false, 4, {dem(1, 4), dem(2, 4), dem(4, 4), dem(5, 4)}},
        {true, true, 5, {dem(1, 5), dem(2, 5), dem(3, 5), dem(4, 5), {6, 5, 99999.5}}},
        {false, true, 5, {dem(1, 5), dem(2, 5), dem(3, 5), dem(4, 5), {6, 5, 99999.5}}},
        {false, false, 5, {dem(1, 5), dem(2, 5), dem(3, 5), dem(4, 5), dem(5, 5), {6, 5, 99999.5}}},
    };
    for (const Case &c : cases)
    {
        context->excludeWaters = c.excludeWaters;
        context->excludeInlandWaters = c.excludeInlandWaters;
        std::vector<CPvxSimulation::CellLevel> out;
        context->LineCellElevations(line(c.row), out);
        // Stops the test on a wrong size, since the loop below indexes both lists together.
        ASSERT_EQ(out.size(), c.expected.size()) << c.excludeWaters << c.excludeInlandWaters << c.row;
        for (size_t k = 0; k < out.size(); ++k)
        {
            EXPECT_EQ(out[k].i, c.expected[k].i) << k;
            EXPECT_EQ(out[k].j, c.expected[k].j) << k;
            EXPECT_EQ(out[k].level, c.expected[k].level) << k;
        }
    }
}

// --- Terrain units ---------------------------------------------------------------------------------

TEST(TerrainGroundData, ArraysOfATerrainUnit)
{
    const CPvxCalcSettings settings;
    auto context = MakeIdentityContext(settings);
    CPvxSimulation &s = *context;
    s.terrainCellX = 10;
    s.terrainCellY = 20;
    // Plane point = (longitude, latitude): handler id 3 where x < 400, nothing elsewhere.
    TestPrecipHandler rain([](const ORVA::latlon &p) { return p.longitude < 400 ? 3 : -1; });
    s.AddPrecipHandler(&rain);
    // Ground = 1000 i + j where the layer covers cells 26..45, else no DEM: missing.
    s.terrainLayers[pvx_layer::terrain].push_back(
        MakeGrid(26, -2, 46, 30, [](int32_t i, int32_t j) { return 1000.0 * i + j; }));
    // Land-use class 2 on the columns 26 and 27 only; the other columns show what a cell without
    // land use gets.
    s.terrainLayers[pvx_layer::landuse].push_back(MakeGrid(26, -2, 28, 30, [](int32_t, int32_t) { return 2; }, 0, 1));
    // The analysis domain leaves out the cells whose centre lies at y >= 300.
    ASSERT_TRUE(CPvxPlanePolygon::Assign(s.analysisPolygons, *s.projection,
                                         line_of({{0, -100}, {1000, -100}, {1000, 300}, {0, 300}})));

    float glev[1024], ebot[1024], effPrecip[1024];
    uint8_t isSoil[1024], valid[1024];
    int32_t precipId[1024];
    // The callback receives untyped pointers, so this order and the element types above are the
    // contract: a swapped pair would compile and be written with the wrong type.
    void *dest[6] = {glev, ebot, isSoil, effPrecip, valid, precipId};
    // Block (1, 0): x0 = (1 x 28 - 2) x 10, y0 = (0 x 28 - 2) x 20.
    EXPECT_TRUE(PvxTerrainGroundData(&s, 260.0, -40.0, dest));
    const CLanduseParam &soil = settings.landuse.current[2];
    for (int k = 0; k < 1024; ++k)
    {
        // The origin (260, -40) divided by the cell size of 10 x 20 gives cell (26, -2). Units are
        // 28 cells apart but 32 wide, so neighbours overlap by four cells.
        const int32_t i = 26 + k % 32, j = -2 + k / 32;
        // The centre decides, not the edges: row 14 has its centre at 290 and is inside, row 15 at
        // 310 is outside.
        const bool inDomain = (j + 0.5) * 20 < 300;
        const bool ground = inDomain && i < 46;
        SCOPED_TRACE(testing::Message() << "cell " << i << ", " << j);
        EXPECT_EQ(glev[k], ground ? float(1000.0 * i + j) : 0.0f);
        EXPECT_EQ(valid[k], ground ? 1 : 0);
        // Roughness and soil flag depend on land use alone and are expected even in cells without
        // ground; 0.7 is the value where no land use is known.
        EXPECT_EQ(ebot[k], i < 28 ? float(soil.channelRoughness) : 0.7f);
        EXPECT_EQ(isSoil[k], i < 28 && soil.isSoil ? 1 : 0);
        EXPECT_EQ(effPrecip[k], 1.0f);
        // The handler answers 3, but the array is to hold 0, just as PvxReconfigureCell returns 0
        // for an answer of 9 in the next test. Column 39 has its centre at 395 and gets the
        // source, column 40 at 405 does not.
        EXPECT_EQ(precipId[k], (i + 0.5) * 10 < 400 ? 0 : -1);
        // One wrong cell is enough to report; going on could repeat the failure for the whole
        // unit.
        if (HasFailure())
            break;
    }
    // The source of each cell was asked at its centre.
    ASSERT_EQ(rain.asked.size(), 1024u);
    // Element 33 is column 1 of row 1, cell (27, -1), with its centre at x = 275 and y = -10.
    EXPECT_EQ(rain.asked[33].longitude, (27 + 0.5) * 10);
    EXPECT_EQ(rain.asked[33].latitude, (-1 + 0.5) * 20);
}

TEST(TerrainGroundData, ReconfiguredCellsGetTheirSourceAtTheirCentre)
{
    const CPvxCalcSettings settings;
    auto context = MakeIdentityContext(settings);
    context->terrainCellX = 30;
    context->terrainCellY = 40;
    TestPrecipHandler rain([](const ORVA::latlon &p) { return p.latitude > 90 ? 9 : -1; });
    context->AddPrecipHandler(&rain);
    // With cells 40 high, row 1 has its centre at 60, below the handler's limit of 90, and row 2
    // at 100, above it.
    EXPECT_EQ(PvxReconfigureCell(context.get(), 4, 1), -1);
    EXPECT_EQ(PvxReconfigureCell(context.get(), 4, 2), 0);
    EXPECT_EQ(PvxReconfigureCell(context.get(), -7, 9), 0);
    ASSERT_EQ(rain.asked.size(), 3u);
    // A position takes latitude first, so the y of the cell comes before its x.
    EXPECT_EQ(rain.asked[1], ORVA::latlon(2.5 * 40, 4.5 * 30));
    EXPECT_EQ(rain.asked[2], ORVA::latlon(9.5 * 40, -6.5 * 30));
    // In an initial-state run the cell gets no precipitation source, although the same cell
    // returned 0 above.
    context->initialStateRun = true;
    EXPECT_EQ(PvxReconfigureCell(context.get(), 4, 2), -1);
}

TEST(EnginePrintLog, FormatsTheEnginesLineIntoTheProgramLog)
{
    platform_test::scratch_folder scratch;
    ORVA::syslog log;
    log.set_quiet_mode(true);
    log.set_priority(ORVA::syslog_debug);
    ASSERT_TRUE(log.init_path(ORVA::pathname(wide(scratch.path() + "/").c_str()), 0, L"engine", L".log"));
    PvxSetSysLog(&log);
    PvxEnginePrintLog(5, "Set dzoneFlag, t=%f, x=%d, name=%s\n", 1.5, 42, "plane");
    PvxEnginePrintLog(2, "%s%%\n", "full");
    // Detaches the local log from the program before the file is read and the object goes out of
    // scope, so that later engine lines do not reach a destroyed log.
    PvxSetSysLog(nullptr);
    const std::vector<std::string> lines = log_lines(scratch.path() + "/engine.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Set dzoneFlag, t=1.500000, x=42, name=plane"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("full%"), std::string::npos) << lines[1];
}
} // namespace

namespace
{
using namespace pvx_test;

// A cell without ground data among land is a sea cell of the coast unless the finer DEM of the
// default category knows its ground; a water sample is sea unless water counts as land.
TEST_F(GroundData, SurgeClassifiesCellsWithoutGroundOrWithWater)
{
    // Cells 2..4 x 3..5 around the no-data cell, and 4..6 x 4..6 around the water cell.
    const ORVA::latlon_line_t aroundNoData = {context->projection->ToLatLon({100, 150}),
                                              context->projection->ToLatLon({250, 150}),
                                              context->projection->ToLatLon({250, 300}),
                                              context->projection->ToLatLon({100, 300})};
    const ORVA::latlon_line_t aroundWater = {context->projection->ToLatLon({200, 200}),
                                             context->projection->ToLatLon({350, 200}),
                                             context->projection->ToLatLon({350, 350}),
                                             context->projection->ToLatLon({200, 350})};
    // The polygon is held by reference, so the two outlines above must outlive the table.
    const struct
    {
        const char *name;
        const ORVA::latlon_line_t &polygon;
        bool finerDem, waterIsLand;
        ORVA::category_id category;
        // The expected fixed-level boundaries: cell i and j first, then the 0.5 that is passed to
        // ActivateFacesAlongLine as the water level. An empty list means that the cell was taken
        // as land.
        std::vector<EngineCall> boundaries;
    } cases[] = {
        {"no data is sea", aroundNoData, false, false, 0, {{"SkPlane_AddBCondFixedWaterLevel", {3, 4, 0.5, 1, 0}}}},
        {"the default category has nothing finer", aroundNoData, true, false, 0,
         {{"SkPlane_AddBCondFixedWaterLevel", {3, 4, 0.5, 1, 0}}}},
        {"finer DEM", aroundNoData, true, false, 1, {}},
        {"water is sea", aroundWater, false, false, 0, {{"SkPlane_AddBCondFixedWaterLevel", {5, 5, 0.5, 1, 0}}}},
        {"water is land", aroundWater, false, true, 0, {}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        // Must follow Reset, which puts the category back to 0. With category 0 the context
        // already reads the default category, so finerDem finds nothing more and the cell stays
        // sea.
        context->demLevelMesh = {50, 12, c.category};
        EXPECT_TRUE(context->ActivateFacesAlongLine(c.polygon, c.finerDem, c.waterIsLand, false, 0.5f, nullptr,
                                                    nullptr, nullptr));
        EXPECT_EQ(RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel"), c.boundaries);
        // Land on all four sides: no face of the sea cell is closed.
        EXPECT_EQ(CountEngineCalls("SkPlane_ActivateCellU") + CountEngineCalls("SkPlane_ActivateCellV"), 0u);
    }
}

// The datasets of a loaded definition, as the run hands them over.
class StubDatasets : public ORVA::dataset_manager_interface
{
public:
    bool initialize() override { return true; }
    bool terminate() override { return true; }
    void *cookie() const override { return nullptr; }
    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem_dataset() const override { return dem; }
    ORVA::intrusive_ptr<ORVA::texture_dataset_interface> texture_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::vector_dataset_interface> vector_dataset() const override { return {}; }
    ORVA::intrusive_ptr<ORVA::drm_dataset_interface> drm_dataset() const override { return {}; }
    bool load(const ORVA::pathname &, ORVA::world_notify_handler *) override { return false; }
    bool is_busy() override { return false; }
    size_t pending_count() override { return 0; }
    ORVA::data_type find_dataset(const wchar_t *name) const override
    {
        // The type is the position plus one, which get_dataset takes off again. With equal names
        // the first entry wins.
        for (size_t k = 0; k < others.size(); ++k)
            if (std::wstring(others[k]->name()) == name)
                return ORVA::data_type(k + 1);
        return ORVA::data_type_none;
    }
    ORVA::intrusive_ptr<ORVA::dataset_interface> get_dataset(ORVA::data_type type) const override
    {
        // Type values start at 1; anything outside 1 to the number of datasets gives a null
        // pointer rather than an access past the vector.
        return type >= 1 && size_t(type) <= others.size() ? others[size_t(type) - 1] : nullptr;
    }
    size_t dataset_count() const override { return others.size(); }
    bool purge_dataset(ORVA::data_type, const ORVA::systime &, bool) override { return false; }
    void purge(const ORVA::systime &, bool) override {}
    ORVA::dataset_attributes &attributes() override { return m_attributes; }
    const ORVA::dataset_attributes &attributes() const override { return m_attributes; }

    ORVA::intrusive_ptr<ORVA::dem_dataset_interface> dem;
    std::vector<ORVA::intrusive_ptr<ORVA::dataset_interface>> others;

private:
    ORVA::dataset_attributes m_attributes{*this};
};

TEST_F(GroundData, TheContextReadsTheElevationAndTheLandUseOfTheDataset)
{
    terrain_test::memory_loader loader;
    ORVA::intrusive_ptr<terrain_test::recording_landuse_dataset> landuse(
        new terrain_test::recording_landuse_dataset(L"landuse", 5, loader));
    ORVA::intrusive_ptr<terrain_test::recording_landuse_dataset> other(
        new terrain_test::recording_landuse_dataset(L"other", 6, loader));
    ORVA::intrusive_ptr<StubDatasets> datasets(new StubDatasets);
    datasets->dem = dataset;
    // The land use stands second on purpose of the check: taking the first dataset instead of
    // searching by name would ask the wrong one.
    datasets->others = {other, landuse};
    const CPvxSimulation s(datasets, 1, dem.P, settings, nullptr, nullptr);
    EXPECT_EQ(s.demCache.dem_dataset(), dataset);
    ASSERT_TRUE(s.landuseCache);
    // The lookup finds no tile, but the dataset records that it was asked, which is what the next
    // two checks rely on.
    EXPECT_TRUE(s.landuseCache.get(dem.P, 0, 9, 5) == nullptr);
    EXPECT_EQ(landuse->lookups.size(), 1u) << "the dataset named landuse is asked";
    EXPECT_TRUE(other->lookups.empty());
    // Addresses are compared, not contents: the context refers to the rows of the settings it was
    // given, so the settings must outlive it.
    EXPECT_EQ(s.landuseRows, &settings.landuse);
    EXPECT_EQ(s.glccRows, &settings.glcc);

    datasets->others = {other};
    // Without a dataset named landuse the cache stays empty, although another land-use dataset is
    // present.
    EXPECT_FALSE(CPvxSimulation(datasets, 1, dem.P, settings, nullptr, nullptr).landuseCache);
}
} // namespace
