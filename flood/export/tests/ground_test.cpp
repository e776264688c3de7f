// The ground of a conversion: a project's terrain grids, the ground and validity tiles of a log's
// extension file, and the order in which an elevation is sampled.
#include "input_test_util.h"
#include "scratch_folder.h"
#include "terrain_test_util.h"

#include <pvx/ground_sampler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace ground_tests
{
namespace
{
using input_test::Bytes;
using input_test::DryCell;
using input_test::GroundSection;
using input_test::kDegree;
using input_test::LogContents;
using input_test::Logged;
using input_test::MakeTile;
using input_test::Section;
using input_test::ValiditySection;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class GroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        input_test::OpenTestLog(root, L"ground");
    }
    // The dataset's tiles refer to it: clearing breaks the cycle.
    void TearDown() override
    {
        if (demSet)
            demSet->clear();
    }

    ORVA::pathname path(const std::string &name) const
    {
        ORVA::pathname p(pvx_test::wide(root + name).c_str());
        p.slash_to_backsl();
        return p;
    }
    std::vector<std::string> log() const { return pvx_test::log_lines(root + "ground.log"); }

    // A latitude/longitude log of 5 m cells whose origin lies inside the level-12 elevation tile of
    // category 3 (the one 5 m cells read), with the plane tiles at (0, 0) and (30, 0).
    LogContents contents()
    {
        double s, n, w, e;
        terrain_test::bounds_of(demKey, s, n, w, e);
        LogContents c;
        c.meshSize = 5;
        c.flags = 0x08;
        c.latitude = s + (n - s) / 10;
        c.longitude = w + (e - w) / 10;
        c.records.push_back({0, {MakeTile(0, 0, DryCell), MakeTile(30, 0, DryCell)}});
        return c;
    }
    // The elevation dataset: 42 m everywhere in the tile.
    void withDem()
    {
        demSet = new terrain_test::recording_dem_dataset(loader);
        datasets.dem = demSet;
        demSet->add_metadata(terrain_test::tile_set(L"dem3", ORVA::data_type_dem, 3, 12));
        dem_test::dem_layout layout;
        layout.width = layout.height = 9;
        terrain_test::bounds_of(demKey, layout.south, layout.north, layout.west, layout.east);
        layout.raw = [](int, int) { return uint32_t(100000 + 4200); };
        loader.put(L"dem3", demKey, dem_test::write_dem(layout));
    }
    int32_t open(const LogContents &c, const std::string &name = "run")
    {
        input_test::WriteLog(root + name, c);
        return binding.grid.OpenLog(path(name));
    }

    platform_test::scratch_folder scratch;
    std::string root;
    CConvContext context;
    input_test::LogBinding binding{context};
    const ORVA::datum_id demKey = terrain_test::key_at(12, ORVA::latlon(35 * kDegree, 139 * kDegree));
    terrain_test::memory_loader loader;
    ORVA::intrusive_ptr<terrain_test::recording_dem_dataset> demSet;
    input_test::DemOnlyDatasets datasets;
};

// A terrain over the log's cells from column c0 to c1 (rows -5 to 40) of value metres.
ProjectTerrain TerrainOver(const input_test::LogBinding &binding, int32_t c0, int32_t c1, int32_t metresX1000)
{
    ProjectTerrain terrain;
    terrain.projection = binding.projection;
    terrain.cellSize = binding.cellSize;
    terrain.first[0] = -5;
    terrain.end[0] = 40;
    terrain.first[1] = c0;
    terrain.end[1] = c1;
    terrain.values.Resize(45, c1 - c0, metresX1000);
    terrain.loaded = true;
    return terrain;
}

TEST_F(GroundTest, GroundTilesThenTheTerrainThenTheElevationData)
{
    withDem();
    LogContents c = contents();
    c.extension = GroundSection(0, 0, [](int k) { return k == 0 ? 100000.0f : 1.25f + 0.5f * float(k % 30); });
    binding.descriptor.native = true;
    ASSERT_EQ(open(c), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    const ProjectTerrain terrain = TerrainOver(binding, -5, 40, 7000);
    GroundGrid ground;
    ASSERT_EQ(binding.grid.SampleGround(datasets, ground, &terrain, false), 0);
    ASSERT_EQ(ground.rows, 30);
    ASSERT_EQ(ground.columns, 60);
    struct
    {
        int32_t row, column;
        float elevation;
    } cases[] = {
        {0, 0, kNoGround}, // 100000 in the ground tile, whatever the terrain holds
        {0, 3, 2.75f},     // the ground tile
        {29, 29, 15.75f},
        {0, 35, 7.0f}, // the terrain by cell
        {5, 39, 7.0f},
        {0, 40, 42.0f}, // beyond the terrain: the elevation data
        {29, 59, 42.0f},
    };
    for (const auto &k : cases)
    {
        const GroundCell &g = ground.At(k.row, k.column);
        EXPECT_FLOAT_EQ(g.elevation, k.elevation) << k.row << "," << k.column;
        EXPECT_EQ(g.column, k.column);
        EXPECT_EQ(g.row, k.row);
        EXPECT_EQ(g.stencilColumn, k.column);
        EXPECT_EQ(g.interpolate, 0);
    }
}

TEST_F(GroundTest, TheTerrainAnswersByPositionAndElevationDataOutsideIt)
{
    withDem();
    ASSERT_EQ(open(contents()), 0);
    const ProjectTerrain terrain = TerrainOver(binding, 10, 20, -250000);
    const ORVA::dem_cache dem(datasets.dem_dataset());
    const GroundSampler sampler(&terrain, 5, dem, ORVA::dem_cache::get_pitch_info(5.0f));
    const auto at = [&](double x, double y)
    { return binding.projection->ToLatLon({x * binding.cellSize.x, y * binding.cellSize.y}); };
    // By position the cell the position falls in counts, not the cell given.
    EXPECT_FLOAT_EQ(sampler.Elevation(at(10.2, 3.5), 0, 0, false), -250);
    EXPECT_FLOAT_EQ(sampler.Elevation(at(9.8, 3.5), 15, 3, false), 42);
    EXPECT_FLOAT_EQ(sampler.Elevation(at(9.8, 3.5), 15, 3, true), -250);
    // A value below the no-ground value is kept at it.
    const ProjectTerrain deep = TerrainOver(binding, 10, 20, -200000000);
    const GroundSampler deeper(&deep, 5, dem, ORVA::dem_cache::get_pitch_info(5.0f));
    EXPECT_FLOAT_EQ(deeper.Elevation(at(15, 3), 15, 3, true), kNoGround);
    // Far away nothing answers.
    EXPECT_FLOAT_EQ(sampler.Elevation(ORVA::latlon(0.1, 0.1), 100000, 0, false), kNoGround);
}

TEST_F(GroundTest, ExtensionRecordsOfTheLog)
{
    LogContents c = contents();
    const auto oneInvalid = [](int k) { return uint8_t(k == 5 ? 6 : 7); };
    c.extension = Concat({GroundSection(0, 0, [](int) { return 3.0f; }), ValiditySection(0, 0, [](int) { return 1; }),
                          ValiditySection(30, 0, oneInvalid), Section(3, Bytes(20, 1)), Section(0, {}),
                          ValiditySection(60, 0, oneInvalid), GroundSection(30, 0, [](int) { return 4.0f; })});
    ASSERT_EQ(open(c), 0);
    BoundaryMask mask;
    ASSERT_EQ(LoadBoundaryMask(mask, binding.log), 0);
    ASSERT_EQ(mask.tiles.size(), 1u) << "a tile of valid cells is left out, and the ending record ends";
    EXPECT_TRUE(mask.HasTile({30, 0}));
    ASSERT_NE(mask.Flag(35, 0), nullptr);
    EXPECT_EQ(*mask.Flag(35, 0), 6);
    EXPECT_EQ(mask.Flag(5, 0), nullptr);

    // The ground records after the ending record count.
    const ORVA::dem_cache dem;
    GroundSampler sampler(nullptr, 5, dem, ORVA::dem_cache::get_pitch_info(5.0f));
    ASSERT_EQ(sampler.LoadGroundTiles(binding.log), 0);
    EXPECT_EQ(sampler.GroundTileCount(), 2u);
    EXPECT_FLOAT_EQ(sampler.Elevation(ORVA::latlon(0, 0), 31, 29, true), 4);

    // Another cell size: no tiles, and nothing said.
    const size_t lines = log().size();
    GroundSampler other(nullptr, 10, dem, ORVA::dem_cache::get_pitch_info(10.0f));
    EXPECT_EQ(other.LoadGroundTiles(binding.log), 0);
    EXPECT_EQ(other.GroundTileCount(), 0u);
    EXPECT_EQ(log().size(), lines);
}

TEST_F(GroundTest, BrokenExtensionRecords)
{
    Bytes shortValidity = ValiditySection(0, 0, [](int) { return 0; });
    shortValidity.pop_back();
    pvx_bytes::PutU32(shortValidity.data() + 4, 907);
    Bytes shortGround = GroundSection(0, 0, [](int) { return 0.0f; });
    shortGround.resize(shortGround.size() - 4);
    pvx_bytes::PutU32(shortGround.data() + 4, 3604);
    Bytes beyond = Section(7, Bytes(16, 0));
    pvx_bytes::PutU32(beyond.data() + 4, 0xFFFFFFF0u);
    struct
    {
        Bytes extension;
        bool mask, ground;
    } cases[] = {
        {shortValidity, true, false},
        {shortGround, false, true},
        {beyond, true, true},
        {Concat({GroundSection(0, 0, [](int) { return 0.0f; }), Bytes{10, 0, 0, 0, 0x18, 0x0E, 0, 0}}), true, true},
    };
    int n = 0;
    for (const auto &k : cases)
    {
        LogContents c = contents();
        c.extension = k.extension;
        binding.log.Close();
        ASSERT_EQ(open(c, "broken" + std::to_string(n++)), 0);
        BoundaryMask mask;
        EXPECT_EQ(LoadBoundaryMask(mask, binding.log), k.mask ? 32 : 0) << n;
        const ORVA::dem_cache dem;
        GroundSampler sampler(nullptr, 5, dem, ORVA::dem_cache::get_pitch_info(5.0f));
        EXPECT_EQ(sampler.LoadGroundTiles(binding.log), k.ground ? 32 : 0) << n;
        if (k.mask || k.ground)
        {
            EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::readLogFileFailed));
        }
    }
}

TEST_F(GroundTest, ElevationTilesAreReleasedEveryFiveSeconds)
{
    binding.descriptor.native = true;
    ASSERT_EQ(open(contents()), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    // 7 ms per call of the clock: one call before the 1,800 cells and one for each.
    int64_t now = 0;
    binding.grid.SetClock([&now] { return now += 7; });
    const ORVA::systime start = ORVA::systime::current_time();
    GroundGrid ground;
    ASSERT_EQ(binding.grid.SampleGround(datasets, ground, nullptr, false), 0);
    ASSERT_EQ(datasets.purges.size(), 2u) << "at 5,005 and 10,010 ms";
    for (const ORVA::systime &t : datasets.purges)
    {
        EXPECT_GE(t.value(), start.value());
        EXPECT_LE(t.value(), ORVA::systime::current_time().value());
    }
}

// --- Project terrains -----------------------------------------------------------------------

const char *const kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<pluvix><conditions><calcDomains>
<calcDomain valid="True">
  <meshResolution coordMode="1" centerLatitude="35" utmZone="0" meshSize="500" meshOrigin=" 1000.5 2000 " dims="3 4">
    <mesh type="landuse" valid="True" data="landuse.dat"/>
    <mesh type="terrain" valid="True" data=" ll.dat "/>
  </meshResolution>
  <meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="10" meshOrigin="25 35" dims="2 2">
    <mesh type="terrain" valid="True" data="first.dat"/>
  </meshResolution>
  <meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="10" meshOrigin="15 -45" dims="2 3">
    <mesh type="terrain" valid="True" data="second.dat"/>
  </meshResolution>
  <meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="10" meshOrigin="0 0" dims="1 1">
    <mesh type="terrain" valid="true" data="lower-case.dat"/>
  </meshResolution>
  <meshResolution coordMode="2" centerLatitude="0" utmZone="54" meshSize="20" meshOrigin="0 0" dims="1 1">
    <mesh type="terrain" valid="True" data="mode.dat"/>
  </meshResolution>
  <meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="30" meshOrigin="0 0 0" dims="1 1">
    <mesh type="terrain" valid="True" data="three.dat"/>
  </meshResolution>
  <meshResolution coordMode="0" centerLatitude="0" utmZone="54" meshSize="40" meshOrigin="0 0" dims="1 4294967295">
    <mesh type="terrain" valid="True" data="huge.dat"/>
  </meshResolution>
</calcDomain>
<calcDomain valid="False">
  <meshResolution coordMode="0" centerLatitude="0" utmZone="53" meshSize="10" meshOrigin="0 0" dims="1 1">
    <mesh type="terrain" valid="True" data="invalid-domain.dat"/>
  </meshResolution>
</calcDomain>
</calcDomains></conditions></pluvix>
)";

TEST_F(GroundTest, TerrainsOfAProject)
{
    const ORVA::xml::document_ptr doc = ORVA::xml::createDocument(L"UTF-8");
    ASSERT_TRUE(doc->load(kProject, std::strlen(kProject)));
    ProjectTerrainMap terrains;
    ReadProjectTerrains(doc->selectSingleNode(L"/pluvix"), terrains);
    ASSERT_EQ(terrains.size(), 2u);

    const auto ll = terrains.find({-1, 500.0f});
    ASSERT_NE(ll, terrains.end());
    const ProjectTerrain &t = ll->second;
    EXPECT_EQ(pvx_test::utf8(t.dataName), "ll.dat");
    EXPECT_TRUE(t.projection.IsLatLon());
    // 22.5" of longitude and 15" of latitude at 35 degrees: about 570.7 m and 462.1 m.
    EXPECT_NEAR(t.cellSize.x, 570.7, 1.0);
    EXPECT_NEAR(t.cellSize.y, 462.1, 1.0);
    EXPECT_EQ(t.first[0], int32_t(std::lround(2000 / t.cellSize.y)));
    EXPECT_EQ(t.first[1], 2);
    EXPECT_EQ(t.end[0] - t.first[0], 3);
    EXPECT_EQ(t.end[1] - t.first[1], 4);

    const auto utm = terrains.find({54, 10.0f});
    ASSERT_NE(utm, terrains.end());
    EXPECT_EQ(pvx_test::utf8(utm->second.dataName), "second.dat") << "the later of one key, not the lower-case valid";
    EXPECT_FALSE(utm->second.projection.IsLatLon());
    EXPECT_EQ(utm->second.cellSize.x, 10);
    // 15 / 10 = 1.5 rounds to 2, -45 / 10 = -4.5 to -4: halves to even.
    EXPECT_EQ(utm->second.first[1], 2);
    EXPECT_EQ(utm->second.first[0], -4);
    EXPECT_EQ(utm->second.end[1], 5);
    EXPECT_EQ(utm->second.end[0], -2);

    ProjectTerrain none;
    EXPECT_FALSE(none.Read(doc->selectSingleNode(L"/pluvix/conditions"), nullptr));
}

TEST_F(GroundTest, LoadingATerrainGrid)
{
    const auto grid = [](int32_t id, int32_t rows, int32_t columns, int32_t values)
    {
        Bytes b(12 + 4 * size_t(values));
        pvx_bytes::PutI32(b.data(), id);
        pvx_bytes::PutI32(b.data() + 4, rows);
        pvx_bytes::PutI32(b.data() + 8, columns);
        for (int32_t k = 0; k < values; ++k)
            pvx_bytes::PutI32(b.data() + 12 + 4 * k, k * 1500 - 2000);
        return std::string(b.begin(), b.end());
    };
    pvx_test::write_file(root + "good.dat", grid(0x701C2337, 2, 3, 6));
    pvx_test::write_file(root + "other.dat", grid(0x701C2337, 3, 2, 6));
    pvx_test::write_file(root + "foreign.dat", grid(0x032F990D, 2, 3, 6));
    pvx_test::write_file(root + "short.dat", grid(0x701C2337, 2, 3, 5));
    ProjectTerrain terrain;
    terrain.dims[0] = 2;
    terrain.dims[1] = 3;
    terrain.first[0] = 10;
    terrain.first[1] = 20;
    terrain.end[0] = 12;
    terrain.end[1] = 23;
    terrain.cellSize = {10, 10};
    ORVA::pathname folder = path("");
    for (const char *name : {"other.dat", "foreign.dat", "short.dat", "missing.dat", "../good.dat"})
    {
        terrain.dataName = pvx_test::wide(name).c_str();
        const size_t lines = log().size();
        EXPECT_FALSE(terrain.Load(folder, false)) << name;
        EXPECT_FALSE(terrain.loaded);
        const std::vector<std::string> now = log();
        // The file's error text: its path, and the reason on a line of its own.
        ASSERT_GT(now.size(), lines) << name;
        EXPECT_EQ(now[lines].substr(0, 7), "Error: ") << name;
        EXPECT_NE(now[lines].find(name), std::string::npos) << name;
    }
    terrain.dataName = L"good.dat";
    ASSERT_TRUE(terrain.Load(folder, true));
    EXPECT_EQ(log().back(), Logged("Info", pvxexport_msg::fileLoaded, (folder + L"good.dat").c_str()));
    float metres = 0;
    ASSERT_TRUE(terrain.ValueAtCell(21, 11, metres));
    EXPECT_FLOAT_EQ(metres, (4 * 1500 - 2000) / 1000.0f);
    EXPECT_FALSE(terrain.ValueAtCell(23, 11, metres));
    EXPECT_FALSE(terrain.ValueAtCell(21, 9, metres));
    EXPECT_TRUE(terrain.Load(folder, false)) << "once loaded it stays";
}
} // namespace
} // namespace ground_tests
