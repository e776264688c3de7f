// The calculation domain and its meshes loaded from a project and prepared for a run: the cells of
// the origin, the size match, the plane and terrain lists, the exit codes and messages, the
// coordinate-system check, and the analysis polygons.
#include "project_test_util.h"
#include "scratch_folder.h"
#include "solve_test_util.h"

#include <pvx/calc_domain.h>
#include <pvx/project.h>
#include <pvx/pvxsolve_app.h>
#include <pvx/pvxsolve_messages.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <numbers>

using pvx_test::message;
using pvx_test::parse;
using pvx_test::wide;
namespace msg = pvxsolve_msg;

namespace
{
// ORVA::latlon takes radians, so angles written in degrees are multiplied by this; the coord texts
// of the projects below are already in radians.
constexpr double kDeg = std::numbers::pi / 180;

// One mesh element of the generated project. The strings are pasted into attributes unescaped, so
// a value must not hold quotes or markup characters.
struct Mesh
{
    std::string name;
    std::string type;
    std::string data;
};

// One meshResolution element. The defaults fit the fixture: zone 54, cells of 10, and the 3 x 4
// values write_grid makes, so a test states just what it changes. The tests use designated
// initialisers, which must follow declaration order; reordering these fields stops them compiling.
struct Resolution
{
    std::string name = "R";
    // Raw attribute text rather than separate fields, so that a test can leave an attribute out
    // altogether.
    std::string extra = "coordMode=\"0\" utmZone=\"54\"";
    // x then y. Over cells of 10 this is 1.5 and 2.5 cells, chosen so that rounding of halves
    // shows in the results.
    std::string origin = "15 25";
    std::string size = "10";
    std::string dims = "3 4";
    std::vector<Mesh> meshes;
};

// Wraps the resolutions in a single domain with a fixed triangle. Its meshes are all marked valid,
// which leaves domainValid as the one validity switch a test has.
std::string project_text(const std::vector<Resolution> &resolutions, bool domainValid = true)
{
    std::string text = "<pluvix><conditions><calcDomains><calcDomain name=\"D\" valid=\"";
    text += domainValid ? "True" : "False";
    text += "\"><pts><coord>0.6 2.4</coord><coord>0.61 2.4</coord><coord>0.61 2.41</coord></pts>";
    for (const Resolution &r : resolutions)
    {
        text += "<meshResolution name=\"" + r.name + "\" " + r.extra + " meshOrigin=\"" + r.origin + "\" meshSize=\"" +
                r.size + "\" dims=\"" + r.dims + "\">";
        for (const Mesh &m : r.meshes)
            text += "<mesh name=\"" + m.name + "\" type=\"" + m.type + "\" valid=\"True\" data=\"" + m.data + "\"/>";
        text += "</meshResolution>";
    }
    return text + "</calcDomain></calcDomains></conditions></pluvix>";
}

// Each test gets its own folder, log, project and run. The usual path is write_grid for the data
// files, prepare to load the project text and fill the layer lists of simulation, then lines to
// compare what was logged. Loops that need a clean project build their own but still share
// simulation and the log, so they look at the last line instead of the whole log.
class PvxsolveMesh : public ::testing::Test
{
protected:
    // Expected texts are built with message(), so the language must be loaded before log lines are
    // compared.
    static void SetUpTestSuite() { pvx_test::load_messages("ENG"); }

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
        // folder or log.
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"mesh", L".log"));
        // The folder write_grid writes to, which lets a mesh's data attribute be a bare file name.
        settings.dataFolder = wide(scratch.path() + "/").c_str();
        // Plane and terrain sizes all start equal to the default meshSize of 10; tests change them
        // to separate the two lists.
        simulation.cellSizeX = simulation.cellSizeY = 10;
        simulation.meshSizeX = simulation.meshSizeY = 10;
        simulation.terrainCellX = simulation.terrainCellY = 10;
        simulation.terrainResolX = simulation.terrainResolY = 10;
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::vector<std::string> lines() const { return pvx_test::log_lines(scratch.path() + "/mesh.log"); }

    // A 3 x 4 mesh file whose first value is the mark.
    void write_grid(const std::string &name, int32_t mark, int32_t rows = 3, int32_t columns = 4)
    {
        std::string bytes;
        // Appends the value least significant byte first whatever the host's byte order: 222
        // becomes DE 00 00 00. The cast to unsigned keeps the shift free of sign extension.
        const auto put = [&](int32_t v) {
            for (int k = 0; k < 4; ++k)
                bytes.push_back(char(uint32_t(v) >> (8 * k) & 0xFF));
        };
        // The header is identifier, rows, columns; the values follow directly.
        put(CPvxFloatGrid::kMeshIdentifier);
        put(rows);
        put(columns);
        // The values after the first are their own index, so a mark of 111 gives 111, 1, 2 up to
        // 11, and At(0, 0) tells which file a grid came from.
        for (int32_t k = 0; k < rows * columns; ++k)
            put(k == 0 ? mark : k);
        pvx_test::write_file(scratch.path() + "/" + name, bytes);
    }

    // Returns the result of Prepare alone. A project that does not load is reported by the EXPECT,
    // so a test that expects false cannot pass because of bad XML.
    bool prepare(const std::string &text)
    {
        EXPECT_TRUE(project.Load(parse(text)));
        return project.Prepare(simulation);
    }

    // Declared first and so destroyed last, after the project that refers to settings.
    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
    // Zone 54.
    CPvxSimulation simulation{0, ORVA::latlon(35.7 * kDeg, 139.7 * kDeg)};
};

// A wrong type text makes Prepare return false, yet the exit code stays 0, unlike the failed loads
// further down. The file does not exist, and the single error line is about the type.
TEST_F(PvxsolveMesh, TypeTextIsCaseSensitive)
{
    CPvxsolveApp app;
    EXPECT_FALSE(prepare(project_text({{.meshes = {{"M", "Terrain", "m.bin"}}}})));
    EXPECT_EQ(lines(), std::vector<std::string>{"Error: " + message(msg::invalidMeshType, L"Terrain")});
    EXPECT_EQ(app.GetExitCode(), 0);
}

TEST_F(PvxsolveMesh, PlaneGridsStartAtTheRoundedOriginInFileOrder)
{
    write_grid("a.bin", 111);
    write_grid("b.bin", 222);
    ASSERT_TRUE(prepare(project_text({{.name = "Fine", .meshes = {{"A", "terrain", "a.bin"}, {"B", "terrain", "b.bin"}}}})));
    const CPvxLayerList &terrain = simulation.planeLayers[pvx_layer::terrain];
    ASSERT_EQ(terrain.size(), 2u);
    EXPECT_EQ(terrain[0]->Values().At(0, 0), 111);
    EXPECT_EQ(terrain[1]->Values().At(0, 0), 222);
    // (15, 25) over cells of 10: both halves go to the even neighbour, row 2 and column 2.
    EXPECT_EQ(terrain[0]->First()[0], 2);
    EXPECT_EQ(terrain[0]->First()[1], 2);
    // End is one past the last cell: 2 + 3 rows and 2 + 4 columns.
    EXPECT_EQ(terrain[0]->End()[0], 5);
    EXPECT_EQ(terrain[0]->End()[1], 6);
    // One reference, since just the plane list holds the grid while watershed delineation is not
    // asked for.
    EXPECT_EQ(terrain[0]->get_ref_count(), 1);
    EXPECT_TRUE(simulation.terrainLayers[pvx_layer::terrain].empty());
    EXPECT_EQ(lines(), (std::vector<std::string>{"Info: " + message(msg::useMeshForPlane, L"A", L"Fine"),
                                                 "Info: " + message(msg::useMeshForPlane, L"B", L"Fine")}));
}

TEST_F(PvxsolveMesh, OnlyAnExactSizeMatchLoads)
{
    write_grid("a.bin", 1);
    // The resolution of 10.0001 names a missing file. Had it been taken as a match, the load would
    // have failed and Prepare returned false.
    ASSERT_TRUE(prepare(project_text({{.size = "10.0001", .meshes = {{"A", "terrain", "missing.bin"}}},
                                      {.size = "10", .meshes = {{"B", "roughness", "a.bin"}}}})));
    EXPECT_TRUE(simulation.planeLayers[pvx_layer::terrain].empty());
    EXPECT_EQ(simulation.planeLayers[pvx_layer::roughness].size(), 1u);
}

// With watershed delineation on and equal cell sizes, a terrain mesh goes into both lists as one
// object.
TEST_F(PvxsolveMesh, TerrainListSharesTheGridOfEqualCellSize)
{
    simulation.watershedDelineation = true;
    write_grid("t.bin", 5);
    write_grid("r.bin", 6);
    ASSERT_TRUE(prepare(project_text({{.name = "R10", .meshes = {{"T", "terrain", "t.bin"}, {"Rough", "roughness", "r.bin"}}}})));
    ASSERT_EQ(simulation.planeLayers[pvx_layer::terrain].size(), 1u);
    ASSERT_EQ(simulation.terrainLayers[pvx_layer::terrain].size(), 1u);
    EXPECT_EQ(simulation.planeLayers[pvx_layer::terrain][0].get(), simulation.terrainLayers[pvx_layer::terrain][0].get());
    // One reference from each list; a second load would give two grids with a count of 1 each.
    EXPECT_EQ(simulation.planeLayers[pvx_layer::terrain][0]->get_ref_count(), 2);
    EXPECT_EQ(simulation.planeLayers[pvx_layer::roughness].size(), 1u);
    // Roughness goes to the plane list alone, even though its size fits the terrain as well.
    EXPECT_TRUE(simulation.terrainLayers[pvx_layer::roughness].empty());
    // The shared terrain grid is still logged once for each use.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Info: " + message(msg::useMeshForPlane, L"T", L"R10"),
                                                 "Info: " + message(msg::useMeshForTerrain, L"T", L"R10"),
                                                 "Info: " + message(msg::useMeshForPlane, L"Rough", L"R10")}));
}

TEST_F(PvxsolveMesh, TerrainOfAnotherCellSizeLoadsItsOwnGrid)
{
    simulation.watershedDelineation = true;
    // The plane now asks for 5 while the terrain resolution stays 10, so a mesh of size 10 reaches
    // the terrain list alone.
    simulation.meshSizeX = simulation.meshSizeY = 5;
    simulation.terrainCellX = simulation.terrainCellY = 5;
    write_grid("l.bin", 9);
    ASSERT_TRUE(prepare(project_text({{.extra = "coordMode=\"0\"", .meshes = {{"L", "landuse", "l.bin"}}}})));
    EXPECT_TRUE(simulation.planeLayers[pvx_layer::landuse].empty());
    ASSERT_EQ(simulation.terrainLayers[pvx_layer::landuse].size(), 1u);
    const CPvxFloatGrid &grid = *simulation.terrainLayers[pvx_layer::landuse][0];
    // The grid takes the terrain cell of 5, not the meshSize of 10 in the project. The origin 15
    // 25 then gives row 25 / 5 = 5 and column 15 / 5 = 3.
    EXPECT_EQ(grid.CellSizeX(), 5);
    EXPECT_EQ(grid.First()[0], 5);
    EXPECT_EQ(grid.First()[1], 3);
}

TEST_F(PvxsolveMesh, FailedLoadsSetTheExitCodeOfTheType)
{
    const std::pair<const char *, int32_t> types[] = {{"terrain", 44},       {"roughness", 45},     {"porosity", 46},
                                                      {"permeabilityX", 47}, {"permeabilityY", 48}, {"landuse", 50}};
    // A readable file of 3 x 5 values, which contradicts the dims of 3 4 in the project.
    write_grid("wide.bin", 1, 3, 5);
    for (const auto &[type, code] : types)
    {
        for (const char *data : {"missing.bin", "wide.bin"})
        {
            // Prepare is not handed the app, yet its failure shows in this object's exit code, so
            // the app has to exist before the call. Each case needs a new one because a code once
            // set is kept.
            CPvxsolveApp app;
            CPvxProject fresh(&settings);
            ASSERT_TRUE(fresh.Load(parse(project_text({{.meshes = {{"M", type, data}}}}))));
            EXPECT_FALSE(fresh.Prepare(simulation)) << type;
            EXPECT_EQ(app.GetExitCode(), code) << type << " " << data;
        }
    }
    // The first code set stays.
    CPvxsolveApp app;
    // The terrain failure would set 44.
    app.SetExitCode(7);
    EXPECT_FALSE(prepare(project_text({{.meshes = {{"M", "terrain", "missing.bin"}}}})));
    EXPECT_EQ(app.GetExitCode(), 7);
}

TEST_F(PvxsolveMesh, OriginAndDimsBeyondInt32FailBeforeAllocating)
{
    write_grid("a.bin", 1);
    // The message names the attribute at fault and its value.
    const struct
    {
        // The limits apply to cell indices, not metres: 3e10 / 10 is 3e9, above 2147483647, and
        // -2.2e10 / 10 is -2.2e9, below -2147483648. The row count 4294967295 fits 32 unsigned
        // bits but not an int32.
        const char *origin;
        const char *dims;
        const wchar_t *attribute;
        // The message prints the parsed number, not the project's text: 3e10 appears as
        // 30000000000.
        const wchar_t *shown;
    } cases[] = {{"inf 0", "3 4", L"meshOrigin", L"inf 0"},
                 {"0 nan", "3 4", L"meshOrigin", L"0 nan"},
                 {"0 25", "4294967295 4", L"dims", L"4294967295 4"},
                 {"3e10 0", "3 4", L"meshOrigin", L"30000000000 0"},
                 {"0 -2.2e10", "3 4", L"meshOrigin", L"0 -22000000000"}};
    for (const auto &[origin, dims, attribute, shown] : cases)
    {
        CPvxsolveApp app;
        CPvxProject fresh(&settings);
        ASSERT_TRUE(fresh.Load(parse(project_text({{.origin = origin, .dims = dims, .meshes = {{"M", "porosity", "a.bin"}}}}))));
        EXPECT_FALSE(fresh.Prepare(simulation)) << origin << " " << dims;
        // A bad attribute of the resolution is reported with the code of the mesh type being
        // loaded, here porosity.
        EXPECT_EQ(app.GetExitCode(), 46) << origin << " " << dims;
        EXPECT_EQ(lines().back(), "Error: " + message(msg::invalidMeshAttribute, L"R", attribute, shown));
    }
}

// The unknown type would fail in a valid domain. Success with an empty log shows the mesh was not
// looked at.
TEST_F(PvxsolveMesh, InvalidDomainLeavesItsMeshesUnprepared)
{
    EXPECT_TRUE(prepare(project_text({{.meshes = {{"M", "Terrain", "missing.bin"}}}}, false)));
    EXPECT_TRUE(lines().empty());
}

TEST_F(PvxsolveMesh, MeshOfAnotherCoordinateSystemIsRefused)
{
    write_grid("a.bin", 1);
    struct Case
    {
        const char *extra;
        bool accepted;
    };
    // The run lies at 139.7 degrees east, in zone 54. Zone 53 and the latitude/longitude mode
    // conflict with it; 0 and 61 lie outside the zones 1 to 60 and are let through.
    const Case cases[] = {
        {"coordMode=\"0\" utmZone=\"53\"", false},
        {"coordMode=\"1\" centerLatitude=\"35.7\"", false},
        {"coordMode=\"0\" utmZone=\"0\"", true},
        {"coordMode=\"0\" utmZone=\"61\"", true},
        {"coordMode=\"2\" utmZone=\"54\"", true},
    };
    for (const Case &c : cases)
    {
        CPvxsolveApp app;
        CPvxProject fresh(&settings);
        ASSERT_TRUE(fresh.Load(parse(project_text({{.name = "Res", .extra = c.extra, .meshes = {{"M", "terrain", "a.bin"}}}}))));
        EXPECT_EQ(fresh.Prepare(simulation), c.accepted) << c.extra;
        if (!c.accepted)
        {
            EXPECT_EQ(lines().back(), "Error: " + message(msg::meshCoordinateMismatch, L"M", L"Res"));
            EXPECT_EQ(app.GetExitCode(), 44);
        }
    }

    // Under a latitude/longitude run: another centre latitude or UTM data are refused.
    CPvxSimulation latlon(1, ORVA::latlon(36 * kDeg, 0));
    // Set to 10 so that the default resolution matches this run too.
    latlon.meshSizeX = latlon.meshSizeY = 10;
    latlon.cellSizeX = latlon.cellSizeY = 10;
    // The attribute is in degrees, while the run's origin was given in radians.
    const std::pair<const char *, bool> latlon_cases[] = {{"coordMode=\"1\" centerLatitude=\"36\"", true},
                                                          {"coordMode=\"1\" centerLatitude=\"35\"", false},
                                                          {"coordMode=\"0\"", false}};
    for (const auto &[extra, accepted] : latlon_cases)
    {
        CPvxsolveApp app;
        CPvxProject fresh(&settings);
        ASSERT_TRUE(fresh.Load(parse(project_text({{.extra = extra, .meshes = {{"M", "terrain", "a.bin"}}}}))));
        EXPECT_EQ(fresh.Prepare(latlon), accepted) << extra;
    }
}

// Both meshes carry both flags. Terrain keeps inlandWatersAsSea and landuse keeps isGLCC; the
// other flag is dropped on load and, as the terrain mesh shows, left out on saving.
TEST_F(PvxsolveMesh, AttributesFollowTheType)
{
    const std::string text =
        "<pluvix><conditions><calcDomains><calcDomain name=\"D\" valid=\"False\">"
        "<pts><coord>0.6 2.4</coord><coord>0.61 2.4</coord></pts>"
        "<meshResolution name=\"R\" dims=\"3 4\" meshOrigin=\"1 2\" meshSize=\"12.5\">"
        "<mesh name=\"T\" type=\"terrain\" inlandWatersAsSea=\"True\" isGLCC=\"True\"/>"
        "<mesh name=\"L\" type=\"landuse\" inlandWatersAsSea=\"True\" isGLCC=\"True\"/>"
        "</meshResolution></calcDomain></calcDomains></conditions></pluvix>";
    ASSERT_TRUE(project.Load(parse(text)));
    auto *domains = project.Folder().FindManager<CPvxCalcDomainMgr>();
    ASSERT_EQ(domains->Children().size(), 1u);
    auto *domain = dynamic_cast<CPvxCalcDomain *>(domains->Children()[0]);
    ASSERT_NE(domain, nullptr);
    auto *resolution = dynamic_cast<CPvxMeshResolution *>(domain->Children()[0]);
    ASSERT_NE(resolution, nullptr);
    EXPECT_FALSE(resolution->IsValid());
    EXPECT_EQ(resolution->m_dims.value.x, 3u);
    EXPECT_EQ(resolution->m_meshOrigin.value.y, 2);
    // Resolutions and meshes have no points of their own and report the range of the domain around
    // them.
    EXPECT_EQ(resolution->GetRange(), domain->GetRange());
    auto *terrain = dynamic_cast<CPvxMesh *>(resolution->Children()[0]);
    auto *landuse = dynamic_cast<CPvxMesh *>(resolution->Children()[1]);
    ASSERT_TRUE(terrain && landuse);
    EXPECT_TRUE(terrain->m_inlandWatersAsSea.value);
    EXPECT_FALSE(terrain->m_isGLCC.value);
    EXPECT_FALSE(landuse->m_inlandWatersAsSea.value);
    EXPECT_TRUE(landuse->m_isGLCC.value);
    EXPECT_EQ(terrain->MeshType(), 1);
    EXPECT_EQ(landuse->MeshType(), 6);
    EXPECT_EQ(terrain->GetRange(), domain->GetRange());

    const std::string saved = pvx_test::save_project(project, scratch.path() + "/saved.xml");
    // The text is matched whole, so attribute order counts. Attributes absent from the input are
    // written with their defaults, here valid and data.
    EXPECT_NE(saved.find("<mesh name=\"T\" type=\"terrain\" inlandWatersAsSea=\"True\" valid=\"True\" data=\"\"/>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<meshResolution name=\"R\" active=\"False\" coordMode=\"0\" utmZone=\"0\" "
                         "centerLatitude=\"0\" meshOrigin=\"1 2\" meshSize=\"12.5\" dims=\"3 4\">"),
              std::string::npos)
        << saved;
}

TEST_F(PvxsolveMesh, AnalysisDomainsBecomePlanePolygons)
{
    // Domain A stays the same triangle; the argument supplies the points of domain B.
    const auto text = [](const std::string &second) {
        return "<pluvix><conditions><analysisDomains>"
               "<analysisDomain name=\"A\" valid=\"True\"><pts><coord>0.6 2.4</coord><coord>0.6 2.41</coord>"
               "<coord>0.61 2.41</coord></pts></analysisDomain>"
               "<analysisDomain name=\"B\" valid=\"True\"><pts>" +
               second + "</pts></analysisDomain></analysisDomains></conditions></pluvix>";
    };
    // The origin is A's first point, so A's smallest plane coordinates come out as 0.
    CPvxSimulation run(1, ORVA::latlon(0.6, 2.4));
    ASSERT_TRUE(project.Load(parse(text("<coord>0.62 2.42</coord><coord>0.63 2.42</coord>"
                                        "<coord>0.63 2.43</coord><coord>0.62 2.43</coord>"))));
    ASSERT_TRUE(project.Register(run));
    ASSERT_EQ(run.analysisPolygons.size(), 2u);
    const CPvxPlanePolygon &a = run.analysisPolygons[0];
    const Projection::CLatLon plane(ORVA::latlon(0.6, 2.4));
    EXPECT_EQ(a.points.size(), 3u);
    EXPECT_NEAR(a.minX, 0, 1e-9);
    EXPECT_NEAR(a.minY, 0, 1e-9);
    // x runs with longitude and y with latitude, each 0.01 radian wide here, though the coord text
    // puts latitude first.
    EXPECT_NEAR(a.maxX, 0.01 * plane.MetresPerRadianLongitude(), 1e-6);
    EXPECT_NEAR(a.maxY, 0.01 * plane.MetresPerRadianLatitude(), 1e-6);
    EXPECT_EQ(run.analysisPolygons[1].points.size(), 4u);
    // B starts at latitude 0.62, which is 0.02 radian above the origin.
    EXPECT_NEAR(run.analysisPolygons[1].minY, 0.02 * plane.MetresPerRadianLatitude(), 1e-6);

    CPvxProject two(&settings);
    CPvxSimulation other(1, ORVA::latlon(0.6, 2.4));
    // Two points enclose no area, so B is refused.
    ASSERT_TRUE(two.Load(parse(text("<coord>0.62 2.42</coord><coord>0.63 2.42</coord>"))));
    EXPECT_FALSE(two.Register(other));
    // A was registered before B failed and stays in the list; a failed Register does not undo
    // earlier polygons.
    EXPECT_EQ(other.analysisPolygons.size(), 1u);
}
} // namespace
