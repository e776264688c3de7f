// The open boundaries on a real engine plane of 50 m cells whose plane coordinates are the
// positions' own numbers: the GeoJSON output, the series surges and water depths feed (read from
// the recorded engine calls), the surge data file with its faults and its mapping onto the
// boundary cells, and the domain boundary of a nested run over log sets the tests write.
#include "engine_call_recorder.h"
#include "simulation_test_util.h"
#include "solve_test_util.h"

#include <pvx/boundary.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/pvxsolve_app.h>

#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sys/stat.h>

namespace
{
using namespace pvx_test;
namespace msg = pvxsolve_msg;

// Degrees per radian. Positions are held in radians, so a literal in degrees is divided by it
// (35.5 / kDegree is about 0.6196) and a coordinate is multiplied by it to give the degrees the
// GeoJSON holds.
constexpr double kDegree = 57.29577951308232;

// One recorded SkPlane_UpdateBCondFixedWaterLevel call. The fields stand in the order of the
// call's arguments 0 to 5, which FedSeries relies on when it fills them by position.
struct Fed
{
    int index;
    double time;
    float level;
    float depth;
    float u;
    float v;
};

// Keeps the order in which the calls were made. The default of -1 takes the calls of all
// boundaries. The series reaches back to the last ClearEngineCalls, so a test clears first when it
// wants one phase alone.
std::vector<Fed> FedSeries(int index = -1)
{
    std::vector<Fed> out;
    for (const EngineCall &call : RecordedEngineCalls("SkPlane_UpdateBCondFixedWaterLevel"))
        if (index < 0 || int(call.args[0]) == index)
            out.push_back({int(call.args[0]), call.args[1], float(call.args[2]), float(call.args[3]),
                           float(call.args[4]), float(call.args[5])});
    return out;
}

// Drops the depth and flows so that a whole series can be compared with a literal by ==. The
// levels must then match exactly, which is why the tests use values such as 0.5 and 2.5 that a
// float holds without rounding.
std::vector<std::pair<double, float>> TimesAndLevels(const std::vector<Fed> &series)
{
    std::vector<std::pair<double, float>> out;
    for (const Fed &f : series)
        out.emplace_back(f.time, f.level);
    return out;
}

// Little-endian bytes of a binary file.
struct Bytes
{
    std::string data;
    // The width written is that of T, so callers cast each literal to the type the format has:
    // put(0) and put(uint16_t(0)) differ by two bytes and would shift everything after them. The
    // bytes are copied as the host holds them, which gives little-endian output on a little-endian
    // host.
    template <class T> void put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        data.append(raw, sizeof(T));
    }
};

bool FileExists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A surge data file: a latitude/longitude grid by default, whose cell (row, column) covers the
// plane cell (column, row) of the tests' 50 m cells.
struct SurgeFile
{
    uint32_t magic = CPvxSurgeHeader::kMagic;
    int32_t ny = 4;
    int32_t nx = 4;
    int32_t valuesPerCell = 4;
    int32_t frameCount = 1;
    // x0 and y0 are the centre of cell (0, 0), not its corner: 25 with a step of 50 makes that
    // cell cover 0 to 50, exactly plane cell (0, 0).
    double x0 = 25, y0 = 25, dx = 50, dy = 50;
    // Left at 0 the axis gives a latitude/longitude grid. The transverse Mercator test sets the
    // axis, flattening, origin and scale.
    double axis = 0, flattening = 0, originLat = 0, originLon = 0, scale = 1, fe = 0, fn = 0;
    int strings = 5;
    // Milliseconds, one per frame. Only the distance from the first one shows in what is fed:
    // 1000000 and 1600000 come out as 0 s and 600 s.
    std::vector<int64_t> times{0};
    // frames[k][4 * cell + value]; cells row by row.
    std::vector<std::vector<float>> frames;
    // Cut the decompressed bytes to this length when not negative.
    long cut = -1;

    // Sizes the frames by the current frameCount, ny and nx, so those have to be set first.
    // Changing them afterwards leaves the frames as they were, which the header fault cases make
    // use of.
    void Fill(float level, float depth, float u, float v)
    {
        frames.assign(size_t(frameCount), {});
        for (auto &frame : frames)
            for (int32_t c = 0; c < ny * nx; ++c)
                frame.insert(frame.end(), {level, depth, u, v});
    }

    // Six 4-byte integers and twelve doubles make 120 bytes, five strings of 6 bytes bring it to
    // 150, then come 8 bytes per time and 16 per cell and frame. The default file of 16 cells and
    // one frame has 150 + 8 + 256 = 414 bytes.
    std::string Raw() const
    {
        Bytes b;
        b.put(magic), b.put(ny), b.put(nx), b.put(valuesPerCell), b.put(frameCount), b.put(int32_t(0));
        for (double v : {x0, y0, dx, dy, axis, flattening, originLat, originLon, scale, fe, fn, 0.0})
            b.put(v);
        for (int s = 0; s < strings; ++s)
        {
            // Two 16-bit characters and a 16-bit zero that ends the string. With fewer strings
            // than the reader expects, it would take the bytes of the times for text.
            b.put(uint16_t('a')), b.put(uint16_t('b'));
            b.put(uint16_t(0));
        }
        for (int64_t t : times)
            b.put(t);
        for (const auto &frame : frames)
            for (float v : frame)
                b.put(v);
        // The cut counts uncompressed bytes, so the gzip stream around it stays whole and the
        // reader meets an early end of data, not a damaged stream.
        return cut >= 0 ? b.data.substr(0, size_t(cut)) : b.data;
    }

    void Write(const std::string &path) const
    {
        const std::string raw = Raw();
        gzFile file = gzopen(path.c_str(), "wb");
        // A fatal assertion leaves only this function. The calling test goes on, though it is
        // already marked as failed.
        ASSERT_NE(file, nullptr);
        // gzwrite returns the number of uncompressed bytes it took, or 0 on an error, so comparing
        // with the raw size catches both a failed and a partial write.
        ASSERT_EQ(gzwrite(file, raw.data(), unsigned(raw.size())), int(raw.size()));
        ASSERT_EQ(gzclose(file), Z_OK);
    }
};

class Boundaries : public ::testing::Test
{
protected:
    // The message texts are loaded once for the suite, since the log checks compare whole lines
    // with the text that message() builds.
    static void SetUpTestSuite() { load_messages("ENG"); }

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"boundary", L".log"));
        // Both folders are the scratch folder, so the bare names "surge.gz" and "src" resolve to
        // what Path() writes. The closing slash matters, as it appears in the expected text of the
        // message for a file that can't be opened.
        settings.dataFolder = wide(scratch.path() + "/").c_str();
        settings.sourceLogFolder = wide(scratch.path() + "/").c_str();
        context = MakeIdentityContext(settings);
        // Ground of 10 everywhere but on the twelve cells (0..2, 0..3), which have no data and so
        // count as sea. The land on their right and upper sides makes the coast that the surge
        // tests expect.
        context->planeLayers[pvx_layer::terrain].push_back(MakeGrid(-5, -5, 20, 20, [](int32_t i, int32_t j) {
            return i >= 0 && i <= 2 && j >= 0 && j <= 3 ? kPvxDemNoData : 10.0;
        }));
        // Comes last so that the engine calls made while the context was built don't count in a
        // test's own numbers.
        ClearEngineCalls();
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::vector<std::string> Lines() const { return log_lines(scratch.path() + "/boundary.log"); }
    std::string Path(const std::string &name) const { return scratch.path() + "/" + name; }

    // A surge over the cells (0..5, 0..5): the sea is the cells (0..2, 0..3).
    std::unique_ptr<CPvxSurge> MakeSurge()
    {
        auto surge = std::make_unique<CPvxSurge>(&project);
        // A square of 300 m, six cells of 50 m each way, which holds the whole sea and some land
        // around it.
        surge->m_pts.points = line_of({{0, 0}, {300, 0}, {300, 300}, {0, 300}});
        surge->m_closeBoundary.value = false;
        return surge;
    }
    std::unique_ptr<CPvxSurge> MakeDataSurge(const SurgeFile &file)
    {
        // The name is fixed, so each call replaces the file of the surge made before it. A test
        // that needs two files at once has to write the second under another name.
        file.Write(Path("surge.gz"));
        auto surge = MakeSurge();
        surge->m_data.value = L"surge.gz";
        surge->m_useData = {L"useData", true, true};
        return surge;
    }

    // Members are built in this order and destroyed in reverse. The project takes the address of
    // the settings and so has to come after them, and the context goes first at the end, while
    // both still exist.
    platform_test::scratch_folder scratch;
    CPvxCalcSettings settings;
    CPvxProject project{&settings};
    std::unique_ptr<CPvxSimulation> context;
};

// --- GeoJSON --------------------------------------------------------------------------------------

const std::string kHeader = "{\"type\":\"FeatureCollection\",\"features\":[";
// Left open inside the coordinates array. A test appends the lines and then "]}}", which closes
// the array, the geometry and the feature.
const std::string kFeature =
    "{\"type\":\"Feature\",\"properties\":{\"conditionType\":\"surge\"},\"geometry\":{\"type\":\"MultiLineString\","
    "\"coordinates\":[";

// Plane coordinates serve as radians here, so the numbers are far outside real longitudes: x = 100
// is written as 5729.57795131. Eight decimals match the writer's output, as the texts are compared
// character by character.
std::string Point(double x, double y)
{
    char text[64];
    std::snprintf(text, sizeof text, "[%.8f,%.8f]", x * kDegree, y * kDegree);
    return text;
}

TEST_F(Boundaries, GeoJsonOfTwoSurgesAndOfASurgeThatClosesNothing)
{
    CPvxBoundaryOutput output(ORVA::pathname(wide(Path("b.geojson")).c_str()));
    context->segmentCollector = &output;
    auto first = MakeSurge();
    auto dry = MakeSurge();
    // Cells 8 to 11 each way are all land, so there is no sea to close off. Registering still
    // succeeds and still writes a feature, with an empty coordinates array.
    dry->m_pts.points = line_of({{400, 400}, {600, 400}, {600, 600}, {400, 600}});
    ASSERT_TRUE(first->Register(*context));
    ASSERT_TRUE(dry->Register(*context));
    ASSERT_TRUE(output.Close());
    const std::string text = read_file(Path("b.geojson"));
    ASSERT_EQ(text.rfind(kHeader + kFeature, 0), 0u) << text;
    // The second feature is set off from the first by a comma and a CR LF. The tail closes its
    // empty coordinates, geometry and feature with "]}}", then the list and the collection with
    // "]}".
    const std::string second = "\x2C\x0D\x0A" + kFeature + "]}}]}";
    // Guards the subtractions below: sizes are unsigned, so a text that is too short would wrap
    // round to a huge position and substr would throw.
    ASSERT_GT(text.size(), second.size());
    EXPECT_EQ(text.substr(text.size() - second.size()), second);
    // The coastal sea cells (2, 0..2) and (0..2, 3) are closed off from the rest of the sea: x faces
    // at x = 100 for rows 0..2, y faces at y = 150 for columns 0..1, the y face of (2, 0) and the
    // x face of (0, 3), joined into one line that turns at each corner.
    const std::string body = text.substr(kHeader.size() + kFeature.size(), text.size() - second.size() -
                                                                                kHeader.size() - kFeature.size());
    EXPECT_EQ(body, "[" + Point(0, 200) + "," + Point(0, 150) + "," + Point(100, 150) + "," + Point(100, 0) +
                        "," + Point(150, 0) + "]]}}")
        << body;

    // The file is JSON as a viewer reads it.
    EXPECT_EQ(std::system(("python3 -m json.tool " + Path("b.geojson") + " > /dev/null").c_str()), 0);
}

// Feeds the collector and the writer directly, without a boundary condition, so that the joining
// and the conversion to degrees are checked apart from the choice of cell faces.
TEST_F(Boundaries, GeoJsonJoinsStraightRunsAndWritesDegrees)
{
    CPvxBoundaryOutput output(ORVA::pathname(wide(Path("line.geojson")).c_str()));
    ORVA::text_file_writer *writer = output.OpenFeature();
    ASSERT_NE(writer, nullptr);
    CPvxSegmentCollector collector;
    const double x0 = 139.5 / kDegree, y0 = 35.25 / kDegree;
    for (int k = 0; k < 10; ++k)
    {
        const PvxPlanePoint p{x0 + k * 0.001, y0}, q{x0 + (k + 1) * 0.001, y0};
        // Each piece is added in both directions. The single line expected below shows that a
        // piece and its reverse count once and that the nine inner points of the straight run are
        // dropped.
        collector.Add(p, q);
        collector.Add(q, p);
    }
    PvxWriteBoundaryFeature(writer, *context->projection, collector);
    // The writer empties the collector, so the segments of one feature can't turn up again in the
    // next.
    EXPECT_TRUE(collector.segments.empty());
    ASSERT_TRUE(output.Close());
    const std::string text = read_file(Path("line.geojson"));
    char end[64];
    // Ten steps of 0.001 rad are 0.01 rad or 0.5729578 degrees, so the line ends at 140.07295780.
    std::snprintf(end, sizeof end, "[%.8f,35.25000000]", (x0 + 0.01) * kDegree);
    EXPECT_EQ(text, kHeader + kFeature + "[[139.50000000,35.25000000]," + end + "]]}}]}");
}

TEST_F(Boundaries, ShoreLineAlongTenFacesOfARowIsOneLineOfTwoPoints)
{
    CPvxBoundaryOutput output(ORVA::pathname(wide(Path("shore.geojson")).c_str()));
    context->segmentCollector = &output;
    CPvxWaterDepth shore(&project);
    shore.m_isShore.value = true;
    // Along the grid line y = 600 from x = 400 to 900: the lower faces of the cells (8..17, 12).
    shore.m_pts.points = line_of({{400, 600}, {900, 600}});
    ASSERT_TRUE(shore.Register(*context));
    // One call per face: 500 m of line over cells of 50 m gives ten. They are lower faces, which
    // is why the V call is counted.
    EXPECT_EQ(CountEngineCalls("SkPlane_ActivateCellV"), 10u);
    ASSERT_TRUE(output.Close());
    const std::string text = read_file(Path("shore.geojson"));
    EXPECT_EQ(text, kHeader + kFeature + "[" + Point(400, 600) + "," + Point(900, 600) + "]]}}]}");
}

TEST_F(Boundaries, NoGeoJsonFileWithoutTheOptionOrWithOnlyAnOrdinaryDepth)
{
    auto depth = std::make_unique<CPvxWaterDepth>(&project);
    depth->m_pts.points = line_of({{325, 325}, {475, 325}});
    CPvxBoundaryOutput output(ORVA::pathname(wide(Path("none.geojson")).c_str()));
    context->segmentCollector = &output;
    ASSERT_TRUE(depth->Register(*context));
    // The file is made only when a feature is opened. Closing an output that was never used
    // succeeds and leaves nothing on the disk.
    EXPECT_TRUE(output.Close());
    EXPECT_FALSE(FileExists(Path("none.geojson")));

    context->segmentCollector = nullptr;
    ASSERT_TRUE(MakeSurge()->Register(*context));
    EXPECT_FALSE(FileExists(Path("none.geojson")));
    // An output without a path gives no writer either.
    CPvxBoundaryOutput empty{ORVA::pathname()};
    EXPECT_EQ(empty.OpenFeature(), nullptr);
}

// --- Tide tables and water depths ----------------------------------------------------------------

// Runs the condition's updates at every whole second from 0 to last.
template <class C> void RunSeconds(CPvxSimulation &context, C &condition, int last)
{
    // The last second is included. The condition has to be active already, and the seconds must
    // come in rising order without gaps, because the series moves on according to the time it is
    // given.
    for (int t = 0; t <= last; ++t)
        condition.Update(context, t);
}

TEST_F(Boundaries, TideTableFeedsEachRowWhenItFallsDue)
{
    auto surge = MakeSurge();
    // A single row at 3600 s. The fed series shows it widened to rows at -1, 0, 3599, 3600 and
    // 3601, with 0 before the row and 2.0 from it on.
    surge->m_tideLevel.value = {{3600, 2.0f}};
    surge->m_peil.value = 0.5f;
    ASSERT_TRUE(surge->Register(*context));
    // The six sea cells on the coast, (2, 0..2) and (0..2, 3). A tide table gives no boundaries
    // beyond these.
    ASSERT_EQ(surge->BoundaryIndexes().size(), 6u);
    const int index = surge->BoundaryIndexes().front();
    surge->Activate(*context);
    // Activation feeds the row at -1 at once, so the engine has a level before the first update.
    // The level is the table's 0 plus m_peil of 0.5.
    EXPECT_EQ(TimesAndLevels(FedSeries(index)), (std::vector<std::pair<double, float>>{{-1, 0.5f}}));
    ClearEngineCalls();
    std::vector<std::pair<int, std::pair<double, float>>> fedAt;
    for (int t = 0; t <= 3700; ++t)
    {
        surge->Update(*context, t);
        for (const Fed &f : FedSeries(index))
            fedAt.push_back({t, {f.time, f.level}});
        // Cleared in every second so that what the next update feeds is booked under its own t.
        ClearEngineCalls();
    }
    // A row goes in at the first second later than the row before it. So 3599 is fed as early as
    // second 1, just past row 0, while 3600 has to wait for second 3600, the first one past 3599.
    // The table's 2.0 plus 0.5 gives 2.5.
    EXPECT_EQ(fedAt, (std::vector<std::pair<int, std::pair<double, float>>>{
                         {0, {0, 0.5f}}, {1, {3599, 0.5f}}, {3600, {3600, 2.5f}}, {3601, {3601, 2.5f}}}));

    // Every boundary gets the level with the depth above the bed 1000 m down, no flow.
    ClearEngineCalls();
    auto flat = MakeSurge();
    // Without a table the level is m_peil alone, and the bed at -1000 makes the depth 1.25 + 1000
    // = 1001.25.
    flat->m_peil.value = 1.25f;
    ASSERT_TRUE(flat->Register(*context));
    flat->Activate(*context);
    RunSeconds(*context, *flat, 100);
    // Taken over all indexes. That works because the calls were cleared and only this surge is
    // activated and updated afterwards, while the first one stays idle. Two rows for each of six
    // boundaries make twelve.
    const std::vector<Fed> series = FedSeries();
    ASSERT_EQ(series.size(), 2u * 6u);
    for (const Fed &f : series)
    {
        EXPECT_FLOAT_EQ(f.level, 1.25f);
        EXPECT_FLOAT_EQ(f.depth, 1001.25f);
        EXPECT_EQ(f.u, 0);
        EXPECT_EQ(f.v, 0);
    }
}

TEST_F(Boundaries, OrdinaryWaterDepthHoldsTheDepthAboveEachCellsGround)
{
    context->planeLayers[pvx_layer::terrain].clear();
    context->planeLayers[pvx_layer::terrain].push_back(
        MakeGrid(0, 0, 20, 20, [](int32_t i, int32_t j) { return 3.0 + i + 0.25 * j; }));
    auto depth = std::make_unique<CPvxWaterDepth>(&project);
    // Runs along the centres of row 1 from column 0 to 4, which gives the five boundaries counted
    // below.
    depth->m_pts.points = line_of({{25, 75}, {225, 75}});
    depth->m_waterDepth.value = {{0, 0.5f}};
    ASSERT_TRUE(depth->Register(*context));
    // An ordinary depth adds its boundaries on activation, not on registration. The shore form in
    // the next test has them right after Register.
    EXPECT_EQ(CountEngineCalls("SkPlane_AddBCondFixedWaterLevel"), 0u);
    depth->Activate(*context);
    const auto added = RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel");
    ASSERT_EQ(added.size(), 5u);
    RunSeconds(*context, *depth, 10);
    for (size_t n = 0; n < added.size(); ++n)
    {
        // Arguments 0 and 1 of the recorded call are the cell's column and row, so the expected
        // ground comes from the same formula as the grid.
        const double ground = 3.0 + added[n].args[0] + 0.25 * added[n].args[1];
        EXPECT_EQ(added[n].args[1], 1);
        EXPECT_FLOAT_EQ(float(added[n].args[2]), float(ground));
        EXPECT_EQ(added[n].args[3], 1);
        EXPECT_EQ(added[n].args[4], 1);
        // The padded table: 0 a second before the start, 0.5 from the start on.
        const std::vector<Fed> series = FedSeries(int(n));
        ASSERT_EQ(series.size(), 3u);
        for (size_t k = 0; k < series.size(); ++k)
        {
            EXPECT_EQ(series[k].time, double(k) - 1);
            // This name hides the condition of the same name for the rest of the loop.
            const float depth = k == 0 ? 0.0f : 0.5f;
            EXPECT_FLOAT_EQ(series[k].depth, depth);
            EXPECT_FLOAT_EQ(series[k].level, float(ground + depth));
        }
    }
}

TEST_F(Boundaries, ShoreWaterDepthFeedsLevelsAndStopsAtDisappearance)
{
    auto shore = std::make_unique<CPvxWaterDepth>(&project);
    shore->m_isShore.value = true;
    shore->m_pts.points = line_of({{400, 400}, {600, 400}});
    shore->m_waterDepth.value = {{600, 1.5f}};
    ASSERT_TRUE(shore->Register(*context));
    const auto added = RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel");
    ASSERT_FALSE(added.empty());
    // A shore has no ground of its own to stand on: its bed is put at -1000 for every boundary,
    // and the depth is then the level plus 1000.
    for (const EngineCall &call : added)
        EXPECT_FLOAT_EQ(float(call.args[2]), -1000.0f);
    shore->Activate(*context);
    RunSeconds(*context, *shore, 700);
    const std::vector<Fed> series = FedSeries(0);
    // The row at 600 s is padded with 0 at -1, 0 and 599 and held at 601, so the level jumps
    // within the last second and doesn't rise slowly over the ten minutes.
    EXPECT_EQ(TimesAndLevels(series),
              (std::vector<std::pair<double, float>>{{-1, 0}, {0, 0}, {599, 0}, {600, 1.5f}, {601, 1.5f}}));
    for (const Fed &f : series)
        EXPECT_FLOAT_EQ(f.depth, f.level + 1000.0f);
    // Index 0 stands for the others: the total can only match when the boundaries together get as
    // many rows as that many copies of its series.
    EXPECT_EQ(FedSeries().size(), series.size() * added.size());

    // Deactivated before the row at 600 s: nothing more is fed.
    ClearEngineCalls();
    // A second activation starts the series again from its first row. By second 300 the rows up to
    // 599 are in, and the one at 600 is the next due when the condition is taken off.
    shore->Activate(*context);
    RunSeconds(*context, *shore, 300);
    shore->Deactivate(*context);
    const size_t fed = FedSeries().size();
    for (int t = 301; t <= 700; ++t)
        shore->Update(*context, t);
    EXPECT_EQ(FedSeries().size(), fed);
}

// --- Surge data files ----------------------------------------------------------------------------

TEST_F(Boundaries, SurgeFileHeaderFaultsAreInvalidFormats)
{
    struct Case
    {
        const char *what;
        // Runs after Fill, so a case changes just the members it names. The "rows" case, for
        // example, says ny = 0 while the frame still holds 16 cells.
        std::function<void(SurgeFile &)> spoil;
    };
    // The cases without strings or times also drop what follows, because the reader would
    // otherwise take later bytes for the absent part and might fail for another reason. The
    // "sizes" case asks for 2^40 cells of 16 bytes, more than 32-bit sizes can hold, and the
    // "short header" one ends inside the 120 bytes of integers and doubles.
    const Case cases[] = {
        {"magic", [](SurgeFile &f) { f.magic = 0x1F0944F4; }},
        {"rows", [](SurgeFile &f) { f.ny = 0; }},
        {"negative columns", [](SurgeFile &f) { f.nx = -4; }},
        {"values per cell", [](SurgeFile &f) { f.valuesPerCell = 3; }},
        {"frames", [](SurgeFile &f) { f.frameCount = 0, f.times.clear(), f.frames.clear(); }},
        {"strings", [](SurgeFile &f) { f.strings = 4, f.times.clear(), f.frames.clear(); }},
        {"times", [](SurgeFile &f) { f.times.clear(), f.frames.clear(); }},
        {"decreasing times", [](SurgeFile &f) { f.frameCount = 2, f.times = {600, 0}; }},
        {"sizes", [](SurgeFile &f) { f.ny = f.nx = 1 << 20; }},
        {"short header", [](SurgeFile &f) { f.cut = 100; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        SurgeFile file;
        file.Fill(1, 2, 0, 0);
        c.spoil(file);
        EXPECT_FALSE(MakeDataSurge(file)->Prepare(*context));
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        // Every fault ends in the same message, with the file's name as it was configured and not
        // its full path.
        EXPECT_EQ(lines.back(), "Error: " + message(msg::invalidDataFileFormat, L"surge.gz"));
    }
    // The same file unspoiled has to pass, or the refusals above would prove nothing.
    SurgeFile good;
    good.Fill(1, 2, 0, 0);
    EXPECT_TRUE(MakeDataSurge(good)->Prepare(*context));

    // The tide table is used unless "useData" says otherwise; an unreadable file is refused.
    auto table = MakeSurge();
    table->m_data.value = L"missing.gz";
    EXPECT_TRUE(table->Prepare(*context));
    table->m_useData = {L"useData", true, true};
    EXPECT_FALSE(table->Prepare(*context));
    EXPECT_EQ(Lines().back(),
              "Error: " + message(msg::openDataFileFailed, L"missing.gz", pvx_test::wide(scratch.path() + "/").c_str()));
}

TEST_F(Boundaries, SurgeFramesAreFedOneAheadWithRotatedFlows)
{
    SurgeFile file;
    file.frameCount = 3;
    file.times = {1000000, 1600000, 2200000};
    // Only sizes the three frames; the loops then overwrite every value.
    file.Fill(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k)
        for (int32_t c = 0; c < 16; ++c)
        {
            float *v = &file.frames[size_t(k)][size_t(4 * c)];
            // Level k + 1 tells the frames apart. The depth is kept 1000 above it, in line with
            // the bed at -1000, and the flows are unequal with different signs so that a swap or a
            // lost sign shows.
            v[0] = float(k + 1), v[1] = float(k + 1) + 1000, v[2] = 0.5f, v[3] = -0.25f;
        }
    auto surge = MakeDataSurge(file);
    ASSERT_TRUE(surge->Prepare(*context));
    ASSERT_TRUE(surge->Register(*context));
    // A latitude/longitude grid: the cell of each boundary cell's centre, no rotation; the three
    // flow-only cells of row 4 lie beyond the grid's 4 rows.
    ASSERT_EQ(surge->BoundaryIndexes().size(), 13u);
    ASSERT_EQ(surge->Mappings().size(), 10u);
    for (const CPvxSurgeMapping &m : surge->Mappings())
    {
        EXPECT_EQ(m.cosTheta, 1);
        EXPECT_EQ(m.sinTheta, 0);
    }
    const CPvxSurgeMapping &first = surge->Mappings().front();
    EXPECT_EQ(first.column, 2); // the first sea cell on the coast is (2, 0)
    EXPECT_EQ(first.row, 0);

    surge->Activate(*context);
    std::vector<std::pair<int, std::pair<double, float>>> fedAt;
    // Takes what was fed since the last call, books it under t and clears the record. Second -1
    // stands for the activation, which happens before any update.
    const auto collect = [&](int t) {
        for (const Fed &f : FedSeries(first.index))
        {
            fedAt.push_back({t, {f.time, f.level}});
            EXPECT_FLOAT_EQ(f.u, 0.5f);
            EXPECT_FLOAT_EQ(f.v, -0.25f);
            EXPECT_FLOAT_EQ(f.depth, f.level + 1000);
        }
        ClearEngineCalls();
    };
    collect(-1);
    for (int t = 0; t <= 1300; ++t)
    {
        surge->Update(*context, t);
        collect(t);
    }
    // Frame 0 goes in on activation and each later frame when the run reaches the time of the one
    // before it: the frame for 600 s at second 0, the one for 1200 s at second 600. Nothing is
    // left to feed at 1200.
    EXPECT_EQ(fedAt, (std::vector<std::pair<int, std::pair<double, float>>>{
                         {-1, {0, 1.0f}}, {0, {600, 2.0f}}, {600, {1200, 3.0f}}}));
}

TEST_F(Boundaries, TransverseMercatorGridRotatesTheFlowsOntoThePlane)
{
    // A UTM plane (zone 54) and a surge grid on a transverse Mercator system whose central
    // meridian lies 2 degrees west: the grid's axes are turned against the plane's by the
    // difference of the meridian convergences, about 2 degrees x sin(latitude).
    const ORVA::latlon origin(35.5 / kDegree, 140.5 / kDegree);
    CPvxSimulation utm(0, origin);
    utm.cellSizeX = utm.cellSizeY = 50;
    const PvxPlanePoint at = utm.projection->ToPlane(origin);
    // floor rounds down for negative coordinates too, where a plain cast would round towards zero
    // and pick the neighbouring cell.
    const CPvxCellList cells{{int32_t(std::floor(at.x / 50)), int32_t(std::floor(at.y / 50))}};

    CPvxSurgeHeader header;
    header.ny = header.nx = 100;
    header.frames = 1;
    header.semiMajorAxis = 6378137;
    // Kept as the flattening itself, as in the data file. CSpheroid takes the inverse, hence the 1
    // / header.flattening further down.
    header.flattening = 1 / 298.257222101;
    header.origin = ORVA::latlon(35.5 / kDegree, 139.0 / kDegree);
    header.scale = 0.9999;
    header.dx = header.dy = 1000;
    // Centre of cell (0, 0) chosen so that the point lies in column 37, row 62.
    const ORVA::CTmGeneric grid(ORVA::CSpheroid(header.semiMajorAxis, 1 / header.flattening), header.origin,
                                header.scale, {0, 0});
    const ORVA::latlon centre = utm.projection->ToLatLon({(cells[0].i + 0.5) * 50, (cells[0].j + 0.5) * 50});
    const ORVA::point_2<double> xy = grid.bl2xy(centre);
    // Puts the point 37.3 cells from the grid's left edge, which is half a cell or 500 m before
    // x0. Measured from x0 it is only 36.8 cells, so taking x0 for the edge would give column 36.
    header.x0 = xy.x - 37.3 * 1000 + 500;
    header.y0 = xy.y - 62.6 * 1000 + 500;
    std::vector<uint8_t> valid(10000, 1);
    // The index 7 is not the cell's position in the list, so the check shows that the caller's
    // number is handed through.
    const auto mappings = CPvxSurge::MapCells(utm, header, valid, {7}, cells);
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0].index, 7);
    EXPECT_EQ(mappings[0].column, 37);
    EXPECT_EQ(mappings[0].row, 62);
    const double theta = std::atan2(mappings[0].sinTheta, mappings[0].cosTheta);
    // 2 degrees x sin(35.5 degrees) is about 1.16 degrees or 0.0203 rad. The formula is an
    // approximation, hence the tolerance of 2 %, and only the size of the angle is compared, not
    // its sign.
    const double expected = 2.0 / kDegree * std::sin(35.5 / kDegree);
    EXPECT_NEAR(std::fabs(theta), expected, 0.02 * expected);
    EXPECT_NEAR(mappings[0].cosTheta * mappings[0].cosTheta + mappings[0].sinTheta * mappings[0].sinTheta, 1, 1e-12);
    // A point off the grid gets no mapping.
    header.x0 += 1e6;
    // The grid now starts 1000 km further east and is only 100 km wide. Outside it there is no
    // mapping at all, unlike a cell inside the grid that has no usable neighbour.
    EXPECT_TRUE(CPvxSurge::MapCells(utm, header, valid, {7}, cells).empty());
}

TEST_F(Boundaries, TransverseMercatorSurgeFeedsTheGridFlowsTurnedOntoThePlane)
{
    // A UTM plane (zone 54) with the fixture's sea at the cells (ci..ci + 2, cj..cj + 3) near the
    // origin, and a surge grid of 1 km cells on a transverse Mercator system whose central meridian
    // lies 20 degrees west: its axes are turned about 12 degrees against the plane's.
    const ORVA::latlon origin(35.5 / kDegree, 140.5 / kDegree);
    CPvxSimulation utm(0, origin);
    utm.cellSizeX = utm.cellSizeY = 50;
    // This context isn't made by MakeIdentityContext, so the engine's control and plane are
    // created here and given the same 50 m step as the cell sizes.
    utm.ctrl = SkCtrl_Create();
    utm.plane = SkPlane_Create(utm.ctrl);
    SkPlane_SetDxy(utm.plane, 50, 50);
    const PvxPlanePoint at = utm.projection->ToPlane(origin);
    const auto ci = int32_t(std::floor(at.x / 50)), cj = int32_t(std::floor(at.y / 50));
    utm.planeLayers[pvx_layer::terrain].push_back(MakeGrid(ci - 5, cj - 5, ci + 20, cj + 20, [&](int32_t i, int32_t j) {
        return i >= ci && i <= ci + 2 && j >= cj && j <= cj + 3 ? kPvxDemNoData : 10.0;
    }));

    const ORVA::CTmGeneric grid(ORVA::CSpheroid(6378137, 298.257222101), ORVA::latlon(35.5 / kDegree, 120.5 / kDegree),
                                0.9999, {0, 0});
    const ORVA::point_2<double> centre = grid.bl2xy(utm.projection->ToLatLon({(ci + 0.5) * 50, (cj + 0.5) * 50}));
    SurgeFile file;
    file.axis = 6378137;
    file.flattening = 1 / 298.257222101;
    file.originLat = 35.5 / kDegree;
    file.originLon = 120.5 / kDegree;
    file.scale = 0.9999;
    file.dx = file.dy = 1000;
    // Puts the first sea cell at the centre of grid cell (1, 1). The boundary cells lie within
    // about 220 m of it and a grid cell reaches 500 m to each side, so all of them fall into that
    // one cell however the axes are turned.
    file.x0 = centre.x - 1000;
    file.y0 = centre.y - 1000;
    // Frame 0 flows along the grid's x, frame 1 along its y.
    file.frameCount = 2;
    file.times = {0, 600000};
    file.Fill(1, 1001, 0, 0);
    // Values 2 and 3 of a cell are its flows. A unit flow along one axis must come out as that
    // axis's direction on the plane, which is what the last loop compares.
    for (int32_t c = 0; c < 16; ++c)
        file.frames[0][size_t(4 * c + 2)] = 1, file.frames[1][size_t(4 * c + 3)] = 1;
    file.Write(Path("tm.gz"));
    CPvxSurge surge(&project);
    surge.m_pts.points.clear();
    // The outline is laid out in plane metres from the sea's corner and turned into positions,
    // since the points of a condition are latitudes and longitudes.
    for (const PvxPlanePoint &p : {PvxPlanePoint{0, 0}, {300, 0}, {300, 300}, {0, 300}})
        surge.m_pts.points.push_back(utm.projection->ToLatLon({ci * 50 + p.x, cj * 50 + p.y}));
    surge.m_closeBoundary.value = false;
    surge.m_data.value = L"tm.gz";
    surge.m_useData = {L"useData", true, true};
    ASSERT_TRUE(surge.Prepare(utm));
    ASSERT_TRUE(surge.Register(utm));
    ASSERT_EQ(surge.Mappings().size(), surge.BoundaryIndexes().size());
    // None is lost at the grid's edge here, so all 13 boundaries are mapped, against 10 on the
    // small grid of the test before.
    ASSERT_EQ(surge.Mappings().size(), 13u);

    // The grid's axis as a direction on the plane, from the inverse projection: a step of 10 m
    // along it from the grid point of the cell's centre (both ends through the inverse, whose
    // error this far from the central meridian is smooth).
    const auto axis = [&](const PvxPlanePoint &cell, double gx, double gy) {
        const ORVA::point_2<double> p = grid.bl2xy(utm.projection->ToLatLon(cell));
        const PvxPlanePoint a = utm.projection->ToPlane(grid.xy2bl(p));
        const PvxPlanePoint b = utm.projection->ToPlane(grid.xy2bl({p.x + 10 * gx, p.y + 10 * gy}));
        // Divided by its own length because a step of 10 m on the grid isn't 10 m on the plane so
        // far from the central meridian; only the direction is wanted.
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        return std::make_pair(dx / length, dy / length);
    };
    surge.Activate(utm);
    // Activation has fed frame 0, and second 0 brings frame 1, so both flow directions are on
    // record after a single update.
    surge.Update(utm, 0);
    std::map<int32_t, CPvxCell> cells;
    for (const EngineCall &call : RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel"))
        cells.emplace(int32_t(cells.size()), CPvxCell{int32_t(call.args[0]), int32_t(call.args[1])});
    const std::vector<Fed> series = FedSeries();
    ASSERT_EQ(series.size(), 2 * cells.size());
    for (const Fed &f : series)
    {
        const CPvxCell &cell = cells.at(f.index);
        const bool alongX = f.time == 0;
        const auto [ex, ey] = axis({(cell.i + 0.5) * 50, (cell.j + 0.5) * 50}, alongX ? 1 : 0, alongX ? 0 : 1);
        SCOPED_TRACE(testing::Message() << cell.i - ci << "," << cell.j - cj << (alongX ? " x" : " y"));
        EXPECT_NEAR(f.u, ex, 1e-4);
        EXPECT_NEAR(f.v, ey, 1e-4);
        // The turn is the grid's, not a small one.
        EXPECT_GT(std::fabs(alongX ? f.v : f.u), 0.15);
    }
}

TEST_F(Boundaries, NearestValidCellByRingThenAngle)
{
    const auto &offsets = PvxSurgeSearchOffsets();
    // The 81 whole-number offsets no longer than 5, sorted by length and then by angle from 0 up
    // to 2 pi. So (1, 0) leads its ring, (0, -1) ends it, and (4, -3), at length 5 and about 323
    // degrees, comes last of all.
    ASSERT_EQ(offsets.size(), 81u);
    EXPECT_EQ(offsets[0], std::make_pair(0, 0));
    EXPECT_EQ(offsets[1], std::make_pair(1, 0));
    EXPECT_EQ(offsets[2], std::make_pair(0, 1));
    EXPECT_EQ(offsets[4], std::make_pair(0, -1));
    EXPECT_EQ(offsets[5], std::make_pair(1, 1));
    EXPECT_EQ(offsets.back(), std::make_pair(4, -3));

    CPvxSurgeHeader header;
    header.ny = header.nx = 21;
    header.x0 = header.y0 = 25;
    header.dx = header.dy = 50;
    // The middle of a 21 x 21 grid. Ten cells on every side are more than the search reaches, so
    // the grid's edge plays no part.
    const CPvxCellList cell{{10, 10}};
    // One case per ring length: the single valid cell is found; with a second one on the same
    // ring at a larger angle, still the first.
    const std::pair<int, int> rings[] = {{0, 0},  {0, -1}, {-1, 1}, {2, 0},  {-1, -2}, {2, 2}, {0, 3},
                                         {3, -1}, {-2, 3}, {-4, 0}, {1, 4},  {3, -3},  {4, 2}, {-4, -3}};
    for (const auto &[ox, oy] : rings)
    {
        SCOPED_TRACE(testing::Message() << ox << "," << oy);
        std::vector<uint8_t> valid(21 * 21, 0);
        // Cells are numbered row by row, so the row offset oy is multiplied by the width of 21.
        valid[size_t(10 + oy) * 21 + size_t(10 + ox)] = 1;
        auto mappings = CPvxSurge::MapCells(*context, header, valid, {0}, cell);
        ASSERT_EQ(mappings.size(), 1u);
        EXPECT_EQ(mappings[0].column, 10 + ox);
        EXPECT_EQ(mappings[0].row, 10 + oy);
        // The mirror image on the same ring at a larger angle in [0, 2 pi) loses.
        const int mx = -ox, my = -oy;
        double a = std::atan2(oy, ox), b = std::atan2(my, mx);
        // atan2 gives angles from -pi to pi, while the search counts from 0 to 2 pi. Without the
        // shift (0, -1) would have -90 degrees and seem to come before its mirror.
        a += a < 0 ? 2 * std::numbers::pi : 0;
        b += b < 0 ? 2 * std::numbers::pi : 0;
        valid[size_t(10 + my) * 21 + size_t(10 + mx)] = 1;
        mappings = CPvxSurge::MapCells(*context, header, valid, {0}, cell);
        // The smaller angle wins: (2, 0) at 0 degrees keeps its place against (-2, 0) at 180, but
        // (0, -1) at 270 loses to (0, 1) at 90. For (0, 0) the mirror is the cell itself.
        EXPECT_EQ(mappings[0].column, 10 + (a <= b ? ox : mx));
    }
    // Nothing valid within 5: the cell stays where it is.
    std::vector<uint8_t> far(21 * 21, 0);
    // Both cells are just out of reach: the first is 6 columns away, and the second lies at (4,
    // 4), a distance of about 5.66, though neither of its offsets is over 5.
    far[size_t(10) * 21 + 16] = 1;
    far[size_t(14) * 21 + 14] = 1;
    const auto mappings = CPvxSurge::MapCells(*context, header, far, {0}, cell);
    EXPECT_EQ(mappings[0].column, 10);
    EXPECT_EQ(mappings[0].row, 10);
}

TEST_F(Boundaries, CellsWithoutLevelAndDepthAreInvalidAndGetNoUpdate)
{
    // Only grid column 0 holds levels and depths; column 1 has flows alone, the others nothing.
    SurgeFile file;
    // Set before Fill, which sizes the frame by them. Twelve columns leave room for a usable
    // column that is out of reach in the second half.
    file.ny = 4, file.nx = 12;
    // FLT_MAX marks a value that isn't there.
    file.Fill(FLT_MAX, FLT_MAX, 0, 0);
    for (int32_t r = 0; r < 4; ++r)
    {
        float *c0 = &file.frames[0][size_t(4 * (r * 12))];
        c0[0] = 1, c0[1] = 1001, c0[2] = 0, c0[3] = 0;
        // Flows alone don't make a cell usable. Column 1 is nearer to the boundary cells in
        // columns 2 and 3 than column 0 is, yet it has to be passed over.
        float *c1 = &file.frames[0][size_t(4 * (r * 12 + 1))];
        c1[2] = 3, c1[3] = 4;
    }
    auto surge = MakeDataSurge(file);
    ASSERT_TRUE(surge->Prepare(*context));
    ASSERT_TRUE(surge->Register(*context));
    // Sea cells (2, 0..2) and (0..2, 3): every one moves to column 0, the nearest usable one.
    for (const CPvxSurgeMapping &m : surge->Mappings())
        EXPECT_EQ(m.column, 0);
    surge->Activate(*context);
    // One feed per mapped boundary, from the first frame on activation.
    EXPECT_EQ(FedSeries().size(), surge->Mappings().size());

    // With usable cells only beyond 5 columns, no boundary is fed.
    ClearEngineCalls();
    SurgeFile distant = file;
    distant.Fill(FLT_MAX, FLT_MAX, 3, 4);
    for (int32_t r = 0; r < 4; ++r)
    {
        float *c = &distant.frames[0][size_t(4 * (r * 12 + 11))];
        // The boundary cells lie in columns 0 to 3, at least 8 columns from column 11. They keep
        // their own cells, whose flows are 3 and 4 but whose level is absent, and so nothing is
        // fed for them.
        c[0] = 1, c[1] = 1001;
    }
    auto none = MakeDataSurge(distant);
    ASSERT_TRUE(none->Prepare(*context));
    ASSERT_TRUE(none->Register(*context));
    none->Activate(*context);
    EXPECT_TRUE(FedSeries().empty());
}

TEST_F(Boundaries, ShortReadDuringTheRunStopsTheSeries)
{
    // Frames large enough that zlib has not read the file's end when the run begins.
    SurgeFile file;
    file.ny = file.nx = 100;
    file.frameCount = 3;
    file.times = {0, 600000, 1200000};
    file.Fill(0, 0, 0, 0);
    uint32_t seed = 12345;
    // Pseudo-random values in [0, 1) compress badly, which keeps the compressed file large.
    // Constant frames would shrink until zlib had the whole file in its buffer and never noticed
    // the change. The multiplication wraps as unsigned arithmetic does, and the 24 bits kept fit a
    // float exactly.
    for (auto &frame : file.frames)
        for (float &v : frame)
            v = float((seed = seed * 1103515245u + 12345u) >> 8) / float(1 << 24);
    auto surge = MakeDataSurge(file);
    ASSERT_TRUE(surge->Prepare(*context));
    ASSERT_TRUE(surge->Register(*context));
    // The file loses its last two frames while the run holds it open.
    file.cut = long(file.Raw().size() - 2 * 100 * 100 * 16 + 5000);
    file.Write(Path("cut.gz"));
    // The file is emptied and refilled in place, as the run's open handle follows the file and not
    // its name. Removing it and writing a new one would leave the handle on the old, complete
    // data.
    ASSERT_EQ(::truncate(Path("surge.gz").c_str(), 0), 0);
    {
        const std::string cut = read_file(Path("cut.gz"));
        // Opening for both reading and writing doesn't truncate. The block closes the stream, and
        // so flushes it, before the run reads on.
        std::fstream out(Path("surge.gz"), std::ios::binary | std::ios::in | std::ios::out);
        out.write(cut.data(), std::streamsize(cut.size()));
    }
    surge->Activate(*context);
    EXPECT_FALSE(FedSeries().empty());
    ClearEngineCalls();
    for (int t = 0; t <= 1300; ++t)
        surge->Update(*context, t);
    // The second frame is asked for at second 0 and comes up short. Not even its first part is
    // fed, and later updates don't try again with other data.
    EXPECT_TRUE(FedSeries().empty());
    EXPECT_EQ(Lines().back(), "Error: " + message(msg::readDataFileFailed, L"surge.gz"));
}

// --- Domain boundary ---------------------------------------------------------------------------------

TEST(CornerRule, FillsTheMissingCornersFromThePresentOnes)
{
    constexpr float k = 0.70710677f;
    constexpr float third = 0.33333334f;
    // The powers of two keep the corners apart in a sum, so a wrong corner or weight can't give
    // the right result by chance.
    const float values[4] = {1, 2, 4, 8};
    struct Case
    {
        uint8_t mask;
        float A, B, C, D;
    };
    // Bits 1, 2, 4 and 8 of the mask mark corners A (0, 0), B (1, 0), C (0, 1) and D (1, 1) as
    // present. A missing corner is the sum of the present ones divided by their count, with the
    // diagonally opposite one weighted by k. For mask 3, C is (1 + 0.7071 x 2) / 2, about 1.207. A
    // diagonal pair gives its plain mean, as 4.5 for mask 9.
    const Case cases[] = {
        {1, 1, 1, 1, k},
        {2, 2, 2, 2 * k, 2},
        {4, 4, 4 * k, 4, 4},
        {8, 8 * k, 8, 8, 8},
        {3, 1, 2, (1 + k * 2) / 2, (2 + k * 1) / 2},
        {5, 1, (1 + k * 4) / 2, 4, (4 + k * 1) / 2},
        {10, (2 + k * 8) / 2, 2, (8 + k * 2) / 2, 8},
        {12, (4 + k * 8) / 2, (8 + k * 4) / 2, 4, 8},
        {9, 1, 4.5f, 4.5f, 8},
        {6, 3, 2, 4, 3},
        {7, 1, 2, 4, (k * 1 + 2 + 4) * third},
        {11, 1, 2, (k * 2 + 1 + 8) * third, 8},
        {13, 1, (k * 4 + 1 + 8) * third, 4, 8},
        {14, (k * 8 + 2 + 4) * third, 2, 4, 8},
        {15, 1, 2, 4, 8},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(int(c.mask));
        EXPECT_FLOAT_EQ(PvxCornerValue(values, c.mask, 0, 0), c.A);
        EXPECT_FLOAT_EQ(PvxCornerValue(values, c.mask, 1, 0), c.B);
        EXPECT_FLOAT_EQ(PvxCornerValue(values, c.mask, 0, 1), c.C);
        EXPECT_FLOAT_EQ(PvxCornerValue(values, c.mask, 1, 1), c.D);
        // A point inside is bilinear between the four filled corners: at (0.25, 0.5) A and C weigh
        // 0.375 each, B and D 0.125 each.
        EXPECT_FLOAT_EQ(PvxCornerValue(values, c.mask, 0.25f, 0.5f),
                        ((0.75f * c.A + 0.25f * c.B) * 0.5f + (0.75f * c.C + 0.25f * c.D) * 0.5f));
    }
    // With no corner present there is nothing to spread, and the result is 0.
    EXPECT_EQ(PvxCornerValue(values, 0, 0.5f, 0.5f), 0);
}

// A source log set on the tests' mesh: ground tiles and the records' tiles over the source cells
// -30..59 each way.
struct SourceRun
{
    uint16_t flags = 8; // latitude/longitude
    double originLat = 0;
    double originLon = 0;
    float meshSize = 50;
    // Milliseconds, like recordTimes, which count from it. The records therefore lie 0, 600 and
    // 1200 s after the source's start.
    int64_t start = 1000000000;
    std::vector<int64_t> recordTimes{0, 600000, 1200000};
    std::function<float(int32_t, int32_t)> ground = [](int32_t, int32_t) { return 1.0f; };
    // The tile's two origin numbers and its 30 x 30 floats: 8 + 3600 bytes. It can be set apart
    // from the data so that a test can write a size that doesn't match.
    uint32_t groundChunkSize = 3608;

    // The record's value n of cell (x, y): depth, level, u, v.
    static float Value(int record, int n, int32_t x, int32_t y)
    {
        // Record 1, n = 2, cell (3, 4) gives 2000 + 200 + 3 + 2 = 2205. All results are multiples
        // of 0.5 and small enough for a float to hold exactly, so the tests may compare them with
        // EXPECT_EQ.
        return float(record + 1) * 1000 + float(n) * 100 + float(x) + float(y) * 0.5f;
    }

    // The extensions with the ground go in after the log is created and before the first record.
    // Any failed step returns false at once, which the tests assert on.
    bool Write(const std::string &base) const
    {
        QrvsRunDescription run;
        run.meshSize = meshSize;
        run.flags = flags;
        run.originLatitude = originLat;
        run.originLongitude = originLon;
        run.startTime = start;
        uint8_t description[kQrvsRunDescriptionSize];
        run.Encode(description);
        CQrvsLogWriter writer;
        int error = 0;
        if (!writer.Create(ORVA::pathname(wide(base).c_str()), description, false, error))
            return false;
        // Tiles of 30 cells starting at -30, 0 and 30 cover -30 to 59. The nested run's cells
        // reach down to -1, so they draw on tiles on both sides of 0.
        const int32_t origins[] = {-30, 0, 30};
        for (int32_t ty : origins)
            for (int32_t tx : origins)
            {
                Bytes b;
                b.put(int32_t(10)), b.put(groundChunkSize), b.put(tx), b.put(ty);
                for (int32_t y = ty; y < ty + 30; ++y)
                    for (int32_t x = tx; x < tx + 30; ++x)
                        b.put(ground(x, y));
                if (!writer.WriteExtension(b.data.data(), b.data.size()))
                    return false;
            }
        // Laid out like the ground tiles, a number and a byte count before the content, but under
        // another number and with only 4 bytes. A pair of zeros follows it in the same extension.
        Bytes other;
        other.put(int32_t(5)), other.put(uint32_t(4)), other.put(int32_t(0));
        other.put(int32_t(0)), other.put(uint32_t(0));
        if (!writer.WriteExtension(other.data.data(), other.data.size()))
            return false;
        for (size_t r = 0; r < recordTimes.size(); ++r)
        {
            QrvsRecordHeader header;
            header.time = start + recordTimes[r];
            // Has to match the 3 x 3 tiles written below for each record.
            header.blocks = 9;
            if (!writer.BeginRecord() || !writer.WriteRecordHeader(header))
                return false;
            for (int32_t ty : origins)
                for (int32_t tx : origins)
                {
                    Bytes b;
                    // The tile's box of cells, with the upper ends exclusive: the tile at 0 is
                    // written as 0, 0, 30, 30.
                    b.put(tx), b.put(ty), b.put(tx + 30), b.put(ty + 30);
                    // One zero byte for each of the 30 x 30 cells comes between the box and the
                    // values.
                    b.data.append(900, '\0');
                    // Depth and level are two full blocks, one after the other, while u and v
                    // below alternate cell by cell. Reading all four the same way would mix up
                    // cells and values.
                    for (int n = 0; n < 2; ++n)
                        for (int32_t y = ty; y < ty + 30; ++y)
                            for (int32_t x = tx; x < tx + 30; ++x)
                                b.put(Value(int(r), n, x, y));
                    for (int32_t y = ty; y < ty + 30; ++y)
                        for (int32_t x = tx; x < tx + 30; ++x)
                            b.put(Value(int(r), 2, x, y)), b.put(Value(int(r), 3, x, y));
                    if (!writer.WriteData(b.data.data(), b.data.size()))
                        return false;
                }
            if (!writer.EndRecord())
                return false;
        }
        return writer.Close();
    }
};

class DomainBoundary : public Boundaries
{
protected:
    std::unique_ptr<CPvxDomainBoundary> Make(const char *source = "src")
    {
        auto domain = std::make_unique<CPvxDomainBoundary>(&project);
        // Its box of cells is (0, 0)-(9, 9), the cells whose centres it holds.
        domain->m_pts.points = line_of({{1, 1}, {499, 1}, {499, 499}, {1, 499}});
        domain->m_source.value = wide(source).c_str();
        // Starts the nested run together with the source. Every call sets it again, so a test that
        // wants another start has to set m_simTime after Make.
        project.m_simTime.value = source_.start;
        return domain;
    }
    SourceRun source_;
};

TEST_F(DomainBoundary, RingRecordsAndActiveMask)
{
    ASSERT_TRUE(source_.Write(Path("src")));
    auto domain = Make();
    // Prepare alone reads the log, creates the records with their engine boundaries and sets the
    // active mask. These tests never call Register.
    ASSERT_TRUE(domain->Prepare(*context));
    const auto &records = domain->Records();
    ASSERT_EQ(records.size(), 68u);
    std::map<int, int> byFlags;
    for (const CPvxDomainRecord &r : records)
    {
        // The interior cells would meet this condition too. That they have no records follows from
        // the counts: 44 cells on the rim of the 12 x 12 block plus 12 each in column 11 and row
        // 11 make 68.
        const bool ring = r.i >= -1 && r.i <= 10 && r.j >= -1 && r.j <= 10;
        int expected = 0;
        if (ring)
            expected = r.i == 10 && r.j >= 0 && r.j <= 9 ? 5 : r.j == 10 && r.i >= 0 && r.i <= 9 ? 3 : 7;
        else if (r.i == 11 && r.j >= -1 && r.j <= 10)
            expected = 2;
        else if (r.j == 11 && r.i >= -1 && r.i <= 10)
            expected = 4;
        EXPECT_EQ(int(r.flags), expected) << r.i << "," << r.j;
        EXPECT_GE(r.index, 0);
        ++byFlags[r.flags];
    }
    EXPECT_EQ(byFlags, (std::map<int, int>{{2, 12}, {3, 10}, {4, 12}, {5, 10}, {7, 24}}));
    const CPvxActiveMask &mask = context->activeMask;
    EXPECT_EQ(mask.i0, -3);
    EXPECT_EQ(mask.j0, -3);
    // i1 and j1 are exclusive. The mask reaches two cells beyond the active block on every side,
    // so the inactive margin is checked as well.
    EXPECT_EQ(mask.i1 - 1, 12);
    EXPECT_EQ(mask.j1 - 1, 12);
    for (int32_t j = -3; j <= 12; ++j)
        for (int32_t i = -3; i <= 12; ++i)
            EXPECT_EQ(mask.IsActive(i, j), i >= -1 && i <= 10 && j >= -1 && j <= 10) << i << "," << j;
}

TEST_F(DomainBoundary, SameMeshFeedsEachCellItsSourceCellsValuesOnTheSourceClock)
{
    ASSERT_TRUE(source_.Write(Path("src")));
    auto domain = Make();
    ASSERT_TRUE(domain->Prepare(*context));
    ClearEngineCalls();
    std::vector<std::pair<int, double>> fed; // (update time, fed time) of record 0's boundary
    // A reference into the domain's own list, valid as long as the domain isn't prepared again.
    const CPvxDomainRecord &probe = domain->Records().front();
    const auto collect = [&](int t) {
        for (const Fed &f : FedSeries(probe.index))
            fed.emplace_back(t, f.time);
        for (const CPvxDomainRecord &r : domain->Records())
            for (const Fed &f : FedSeries(r.index))
            {
                // The fed times 0, 600, 1200 and 1201 belong to records 0, 1, 2 and 2. The limit
                // of 2 keeps any time after the last record on that record.
                const int record = std::min(2, int(f.time) / 600);
                if (r.flags & 1)
                {
                    EXPECT_EQ(f.depth, SourceRun::Value(record, 0, r.i, r.j)) << r.i << "," << r.j;
                    EXPECT_EQ(f.level, SourceRun::Value(record, 1, r.i, r.j));
                }
                // A flow whose flag isn't set is fed as 0, not left out, because one engine call
                // carries all the values of a boundary.
                EXPECT_EQ(f.u, r.flags & 2 ? SourceRun::Value(record, 2, r.i, r.j) : 0);
                EXPECT_EQ(f.v, r.flags & 4 ? SourceRun::Value(record, 3, r.i, r.j) : 0);
            }
        ClearEngineCalls();
    };
    domain->Activate(*context);
    collect(-1);
    for (int t = 0; t <= 1300; ++t)
    {
        domain->Update(*context, t);
        collect(t);
    }
    // Each record goes in when the one before it falls due. After the last one its values are fed
    // once more for 1201, one second later.
    EXPECT_EQ(fed, (std::vector<std::pair<int, double>>{{-1, 0}, {0, 600}, {600, 1200}, {1200, 1201}}));

    // A nested run starting 600 s after the source starts from the record then in force.
    ClearEngineCalls();
    auto later = Make();
    project.m_simTime.value = source_.start + 600000;
    ASSERT_TRUE(later->Prepare(*context));
    ClearEngineCalls();
    later->Activate(*context);
    std::vector<Fed> first = FedSeries(later->Records().front().index);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].time, 0);
    // Starting 600 s late, record 1 is in force. It is fed under time 0 of the nested run, so the
    // shift between the two clocks shows: the record's values are new, the time is not 600.
    EXPECT_EQ(first[0].u, SourceRun::Value(1, 2, later->Records().front().i, later->Records().front().j));
}

TEST_F(DomainBoundary, CellWithoutSourceGroundTakesNoDepthOrLevel)
{
    source_.ground = [](int32_t x, int32_t y) { return x == -1 && y == 5 ? -99999.0f : 1.0f; };
    ASSERT_TRUE(source_.Write(Path("src")));
    auto domain = Make();
    ASSERT_TRUE(domain->Prepare(*context));
    for (const CPvxDomainRecord &r : domain->Records())
        if (r.i == -1 && r.j == 5)
        {
            // All three bits without the 1: this cell would have 7 on the left side of the ring,
            // and only its depth and level fall away. The flows need no ground.
            EXPECT_EQ(int(r.flags), 6);
            for (const EngineCall &call : RecordedEngineCalls("SkPlane_AddBCondFixedWaterLevel"))
                if (call.args[0] == -1 && call.args[1] == 5)
                {
                    // The missing ground is handed to the engine as it stands in the source.
                    EXPECT_EQ(call.args[2], -99999);
                }
            ClearEngineCalls();
            domain->Activate(*context);
            const std::vector<Fed> series = FedSeries(r.index);
            ASSERT_EQ(series.size(), 1u);
            EXPECT_EQ(series[0].depth, 0);
            EXPECT_EQ(series[0].level, 0);
            // The one record sought has been checked. Falling out of the loop means it was never
            // made, which has to count as a failure and not as an empty pass.
            return;
        }
    ADD_FAILURE() << "no record for (-1, 5)";
}

TEST_F(DomainBoundary, SourceFaultsSetTheirExitCodes)
{
    struct Case
    {
        const char *what;
        std::function<void(SourceRun &)> spoil;
        const char *name;
        int32_t code;
        uint32_t message;
        bool utmRun;
    };
    // Apart from the first case the context is the fixture's, with its origin at 0, so shifting
    // the source by 0.001 rad is enough for a mismatch. The chunk size of 3600 leaves out the 8
    // bytes of the tile's origin.
    const Case cases[] = {
        {"latitude/longitude source under UTM", [](SourceRun &) {}, "src", 38, msg::coordModeMismatch, true},
        {"origin", [](SourceRun &s) { s.originLon = 0.001; }, "src", 39, msg::coordOriginMismatch, false},
        {"missing", [](SourceRun &) {}, "nothing", 30, msg::openLogFailed, false},
        {"absolute", [](SourceRun &) {}, "/src", 30, msg::openLogFailed, false},
        {"parent", [](SourceRun &) {}, "../src", 30, msg::openLogFailed, false},
        {"chunk size", [](SourceRun &s) { s.groundChunkSize = 3600; }, "src", 32, msg::readLogFileFailed, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        SourceRun source;
        c.spoil(source);
        ASSERT_TRUE(source.Write(Path("src")));
        // Made anew for each case and before Prepare, so that the exit code read below was set by
        // this case and isn't left over from the last one.
        CPvxsolveApp app;
        auto domain = Make(c.name);
        CPvxSimulation utm(0, ORVA::latlon(0.6, 2.4));
        EXPECT_FALSE(domain->Prepare(c.utmRun ? utm : *context));
        EXPECT_EQ(app.GetExitCode(), c.code);
        // The message names the full path, folder and configured name, even for a name that is
        // refused, unlike the surge's format message, which gives the bare file name.
        const std::string path = scratch.path() + "/" + c.name;
        EXPECT_EQ(Lines().back(), "Error: " + message(c.message, wide(path).c_str()));
    }
}
} // namespace
