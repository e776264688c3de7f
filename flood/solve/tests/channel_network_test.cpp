// The channel network of watershed delineation on a real engine: the terrain factory, the cache
// key and the "%s.xtrc" files across runs, the river state files, the drains of the rivers and
// the flood areas, conditional inflows, three-layer parameters, where channels and catchments end,
// and sections 5 and 6. The terrain is a valley the tests write as a grid of terrain layer 1; the
// calls that no getter shows are recorded (channel_network_recorder.cpp).
#include "sim_river_test_util.h"

#include <pvx/diffusional_river.h>
#include <pvx/pvx_bytes.h>
#include <pvx/sim_diffusional_river.h>
#include <pvx/terrain_cache.h>
#include <pvx/terrain_factory.h>

#include <orva/md5.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
using namespace pvx_test;

// Collects the key bytes an updater receives.
class ByteSink : public CCacheUpdater
{
public:
    // Chunks are joined without separators, so a comparison against this sink checks the byte
    // stream as a whole and does not depend on how the writer split it into calls.
    void Update(const void *data, size_t n) override { bytes.append(static_cast<const char *>(data), n); }
    std::string bytes;
};

// A rain source whose cache-key bytes the test sets, and which keeps the cells it was handed.
class KeyedHandler : public TestPrecipHandler
{
public:
    // The base class gets a function that answers -1 for any point. WriteKey passes the text of
    // key without length or terminator, so two handlers with "first" and "second!" leave
    // "firstsecond!" in the stream.
    KeyedHandler() : TestPrecipHandler([](const ORVA::latlon &) { return -1; }) {}
    void WriteKey(CCacheUpdater &stream) const override { stream.Update(key.data(), key.size()); }
    // Keeps one entry per call, so the size of within is the number of calls and an entry is the
    // whole cell set of one call.
    void CellsWithin(CPvxSimulation &, const CPvxCellSet &cells) override { within.push_back(cells); }

    std::string key = "rain";
    std::vector<CPvxCellSet> within;
};

// Appends the bytes of the value as they lie in memory, so the type decides the width: Append(s,
// 45.0) adds eight bytes, Append<uint8_t>(s, 1) one. Where the argument's own type is not the one
// meant, callers spell the type out.
template <class T> void Append(std::string &bytes, T value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Gives the 32 hexadecimal digits of the digest as text; the buffer has a 33rd char for the
// terminator. Tests append ".xtrc" to it to get the name of a cache file.
std::string Md5Text(const std::string &bytes)
{
    ORVA::MD5_CTX md5;
    ORVA::MD5Init(&md5);
    ORVA::MD5Update(&md5, bytes.data(), bytes.size());
    unsigned char digest[16];
    ORVA::MD5Final(digest, &md5);
    char text[33];
    ORVA::MD5ToAscii(digest, text);
    return text;
}

// Reads the file in binary up to its end. A file that cannot be opened gives an empty string and
// no error, so tests that go on to use the contents also check their size or compare them with
// known bytes.
std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// following run can read it. Truncation matters for the tests that replace a file by a shorter
// one.
void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The valley: 24 x 40 terrain cells of 50 m whose floor runs along y = 1000 and rises 1 m per
// kilometre towards growing x, the slopes 20 m per kilometre on either side.
CPvxFloatGridPtr Valley()
{
    // Heights are taken at cell centres, (i + 0.5) * 50 and (j + 0.5) * 50. Cell (0, 19) has its
    // centre at (25, 975) and gets 10 + 0.02 * 25 + 0.001 * 25 = 10.525, and so does cell (0, 20)
    // at y = 1025. The two rows beside the floor line are equally low, so neither bank of a river
    // along y = 1000 is favoured.
    return MakeGrid(0, 0, 24, 40,
                    [](int32_t i, int32_t j)
                    { return 10 + 0.02 * std::fabs((j + 0.5) * 50 - 1000) + 0.001 * (i + 0.5) * 50; });
}

// Fixture for one project over several runs. The first run uses the context and log of RiverBed;
// NewRun replaces the context and switches to runLog. The project, the valley, the registered
// rivers and the scratch folder stay the same, which is how a later run finds the files an earlier
// one wrote.
class ChannelNetwork : public RiverBed
{
protected:
    void SetUp() override
    {
        // Has to come first: Prepare dereferences context, which this class does not create before
        // this point.
        RiverBed::SetUp();
        Prepare(*context);
    }

    void Prepare(CPvxSimulation &run)
    {
        // Must be set before a river is registered, because registration with delineation off
        // leaves the river's drainPoints empty. NewRun therefore calls Prepare ahead of its
        // registrations.
        run.watershedDelineation = true;
        run.terrainCacheFolder = ORVA::pathname(wide(scratch.path() + "/").c_str());
        run.terrainLayers[pvx_layer::terrain].push_back(valley);
        // During SetUp this list is still empty. A test that wants a handler in its first run adds
        // it to the context itself, and also puts it in handlers so that later runs receive it.
        for (KeyedHandler *handler : handlers)
            run.AddPrecipHandler(handler);
    }

    // A later run of the same project: a new context and log set, the rivers registered again.
    void NewRun(bool initialState = false)
    {
        // The context was built with a pointer to the log writer, so it goes before runLog is
        // replaced and the old writer destroyed.
        context.reset();
        runLog = std::make_unique<LogSetFolder>(false);
        ASSERT_TRUE(runLog->created);
        context = std::make_unique<CPvxSimulation>(nullptr, 1, OffsetProjection::Base(), settings,
                                                   &runLog->writer, nullptr);
        context->projection = std::make_unique<OffsetProjection>();
        context->drawList = std::make_unique<CPvxDrawList>(*context->projection, nullptr);
        ASSERT_TRUE(context->CreateEngine());
        context->SetRunning(true);
        context->initialStateRun = initialState;
        Prepare(*context);
        // These rivers are already in registered, so RegisterDiffusional finds them and does not
        // push them again. A push_back during this loop would invalidate its iterators.
        for (CPvxDiffusionalRiver *river : registered)
            ASSERT_NE(RegisterDiffusional(*river), nullptr);
        // Drops the calls made by creating the engine and registering the rivers, so counts taken
        // after NewRun cover Assemble and whatever the test does next.
        ClearEngineCalls();
    }

    // A diffusional river of flat rectangular sections at the distances, along x at y0 (the
    // section of distance d at x = d), its banks 20 m to either side.
    CPvxDiffusionalRiver &AddDiffusional(int32_t id, const std::vector<double> &distances, double y0 = 1000,
                                         bool drains = true)
    {
        // Builds the river in the project only; it enters a run through RegisterDiffusional. The
        // project takes ownership at the end, and the returned reference stays valid because
        // moving the unique_ptr does not move the river. The list of distances must not be empty,
        // since its first and last values place the banks.
        auto owned = std::make_unique<CPvxDiffusionalRiver>(&project);
        CPvxDiffusionalRiver &r = *owned;
        r.m_name.value = (L"diffusional" + std::to_wstring(id)).c_str();
        r.m_riverId.value = id;
        // With the interval at 0, three sections give three river cells and four give four. The
        // cell indices and cell counts expected in the tests rely on this.
        r.m_maxTransverseInterval.value = 0;
        r.m_enableConnectionToDrain.value = drains;
        for (double d : distances)
            r.m_transverseLines.value.push_back(MakeSection(d, RectangularProfile(0), y0));
        // The banks reach 5 m beyond the first and last section. For distances 10 to 1010 they run
        // from x = 5 to x = 1015, so they cross the line of each section instead of ending on it.
        r.m_leftLine.points = {At(distances.front() - 5, y0 - 20), At(distances.back() + 5, y0 - 20)};
        r.m_rightLine.points = {At(distances.front() - 5, y0 + 20), At(distances.back() + 5, y0 + 20)};
        r.UpdateRange();
        project.Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children().push_back(std::move(owned));
        return r;
    }

    // Returns null when registration is refused or the new object has another type, so that the
    // caller can assert on it. It takes the last element of context->rivers and so relies on
    // Register appending there.
    CPvxSimDiffusionalRiver *RegisterDiffusional(CPvxDiffusionalRiver &river)
    {
        if (!river.Register(*context))
            return nullptr;
        // A river is remembered once, however many runs register it. The order of this list is the
        // order in which NewRun registers, and so the index that Sim takes.
        if (std::find(registered.begin(), registered.end(), &river) == registered.end())
            registered.push_back(&river);
        return dynamic_cast<CPvxSimDiffusionalRiver *>(context->rivers.back().get());
    }

    // Index k counts rivers in the order of registration. The cast is to a reference, so a river
    // of another type throws std::bad_cast instead of giving null.
    CPvxSimDiffusionalRiver &Sim(size_t k)
    {
        return dynamic_cast<CPvxSimDiffusionalRiver &>(*context->rivers[k]);
    }

    // The log lines that name the file.
    std::vector<std::string> LinesNaming(const std::string &name) const
    {
        // The lines of earlier runs in the same test are included. Callers look at the last line
        // or skip a count they took before the run.
        std::vector<std::string> out;
        for (const std::string &line : Lines())
            if (line.find(name) != std::string::npos)
                out.push_back(line);
        return out;
    }

    // Joins with a slash just as Prepare builds terrainCacheFolder, so the result can be compared
    // with the paths in the log lines character by character.
    std::string Path(const std::string &name) const { return scratch.path() + "/" + name; }
    // Writer and Base both switch to runLog once NewRun has made one, so that flushing and reading
    // concern the log set of the current run.
    CQrvsLogWriter &Writer() { return runLog != nullptr ? runLog->writer : log.writer; }
    ORVA::pathname Base() const { return runLog != nullptr ? runLog->base : log.base; }

    // The key of the current run as a byte sink receives it.
    std::string KeyBytes()
    {
        ByteSink sink;
        // EXPECT and not ASSERT, as the method returns a value and ASSERT needs a void function.
        // On failure the bytes received so far are still returned.
        EXPECT_TRUE(context->CacheKeyWithRivers(sink));
        return sink.bytes;
    }

    // The runs of a test share this one grid, so the terrain's part of the cache key is the same
    // from run to run.
    CPvxFloatGridPtr valley = Valley();
    // Plain pointers to handlers that the tests own. A handler listed here has to live as long as
    // the runs that use it.
    std::vector<KeyedHandler *> handlers;
    std::vector<CPvxDiffusionalRiver *> registered;
    std::unique_ptr<LogSetFolder> runLog;
};

TEST_F(ChannelNetwork, TerrainFactoryTakesTheRunsCellsAndCatchmentSize)
{
    // The second argument of the anisotropy call is y / x held between 0.1 and 10: 75 / 50 gives
    // 1.5, 200 / 10 = 20 becomes 10 and 5 / 100 = 0.05 becomes 0.1. Square cells send {0, 1}. The
    // catchment limit is the area divided by the cell area, rounded and at least 1: 62500 / 2500 =
    // 25, 62500 / 3750 = 16.7 gives 17, and 1 / 500 still gives 1.
    const struct
    {
        double x, y;
        int32_t maxCatchment;
        bool truncate;
        std::vector<double> anisotropy;
        double cells;
    } cases[] = {{50, 50, 62500, false, {0, 1}, 25},
                 {50, 75, 62500, true, {1, 1.5}, 17},
                 {10, 200, 1000, false, {1, 10}, 1},
                 {100, 5, 1, false, {1, 0.1}, 1}};
    for (const auto &c : cases)
    {
        context->terrainCellX = c.x;
        context->terrainCellY = c.y;
        context->maxCatchmentSize = c.maxCatchment;
        context->truncateByDrainGlev = c.truncate;
        ClearEngineCalls();
        CTerrainFactory factory(*context);
        factory.Create();
        // The second Create must add nothing: the expected list below holds one sequence of calls,
        // and a repeated one would make the comparison fail.
        factory.Create();
        ASSERT_NE(factory.terrain, nullptr);
        // The whole recorded sequence is compared, so order counts as well as values. The 0.7f is
        // written as a float because the argument was narrowed before it was recorded; the double
        // 0.7 would not compare equal.
        const std::vector<EngineCall> expected{
            {"SkChannelNetTerrain_Create", {}},
            {"SkChannelNetTerrain_SetResol", {c.x}},
            {"SkChannelNetTerrain_EnableAnisotropicCell", c.anisotropy},
            {"SkChannelNetTerrain_SetAnimationMode", {2}},
            {"SkChannelNetTerrain_SetMaxCatchmentCellNum", {c.cells}},
            {"SkChannelNetTerrain_SetWatershedGlevError", {300}},
            {"SkChannelNetTerrain_SetDefaultEbot", {0.7f}},
            {"SkChannelNetTerrain_SetDefaultEffPrecipRate", {1}},
            {"SkChannelNetTerrain_SetTruncateByDrainGlev", {c.truncate ? 1.0 : 0.0}}};
        EXPECT_EQ(RecordedEngineCalls(), expected) << c.x << " x " << c.y;
        // The terrain outlives the factory's work and is destroyed here by the test, as in the
        // other tests that call a factory without Assemble.
        SkChannelNetTerrain_Destroy(factory.terrain);
    }
}

// The key items in their order, as the test builds them by hand.
TEST_F(ChannelNetwork, KeyHoldsItsItemsInOrderAndNamesTheCacheFile)
{
    KeyedHandler a, b;
    // The two keys differ in length and content, so the order of the handlers and the lack of a
    // separator both show in the expected bytes.
    a.key = "first";
    b.key = "second!";
    context->AddPrecipHandler(&a);
    context->AddPrecipHandler(&b);
    // 45 and 55 differ from each other and from the 50.0 pair later in the key, so neither swapped
    // axes nor swapped items could pass.
    context->terrainResolX = 45;
    context->terrainResolY = 55;
    context->truncateByDrainGlev = true;
    context->maxCatchmentSize = 12345;
    ASSERT_TRUE(CPvxPlanePolygon::Assign(context->analysisPolygons, *context->projection,
                                         {At(-100, -100), At(2000, -100), At(2000, 2500)}));
    CPvxFloatGridPtr landuse = MakeGrid(2, 3, 5, 7, [](int32_t i, int32_t j) { return i * 10 + j; });
    context->terrainLayers[pvx_layer::landuse].push_back(landuse);
    context->drains.drainLines.push_back({At(100, 200), At(300, 400)});
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010});
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    // Two banks times two segments between sections times eleven terrain cells per segment.
    ASSERT_EQ(sim->drainPoints.size(), 44u);

    std::string expected;
    Append<int32_t>(expected, 15);
    Append<int32_t>(expected, 1);
    Append(expected, OffsetProjection::Base().latitude);
    Append(expected, OffsetProjection::Base().longitude);
    Append(expected, 45.0);
    Append(expected, 55.0);
    Append<uint8_t>(expected, 1);
    Append<int32_t>(expected, 12345);
    expected += "firstsecond!";
    // Points go in as plane x and y with no count before them. They are read back from the stored
    // polygon, so the expected bytes hold the coordinates the context itself has.
    for (const PvxPlanePoint &p : context->analysisPolygons[0].points)
        Append(expected, p.x), Append(expected, p.y);
    for (const CPvxFloatGridPtr &grid : {valley, landuse})
    {
        // Each grid contributes its index range and then a 16-byte digest of its values in place
        // of the values. The range is written apart from the digest, so equal values at another
        // position still change the key.
        for (int32_t v : {grid->First()[0], grid->First()[1], grid->End()[0], grid->End()[1]})
            Append(expected, v);
        ORVA::MD5_CTX md5;
        ORVA::MD5Init(&md5);
        // The length is in bytes, four for each float cell.
        ORVA::MD5Update(&md5, grid->Values().Data(), grid->Values().CellCount() * 4);
        unsigned char digest[16];
        ORVA::MD5Final(digest, &md5);
        expected.append(reinterpret_cast<const char *>(digest), 16);
    }
    Append(expected, 50.0);
    Append(expected, 50.0);
    for (const ORVA::latlon &p : context->drains.drainLines[0])
        Append(expected, context->projection->ToPlane(p).x),
            Append(expected, context->projection->ToPlane(p).y);
    // Marks where CacheKey ends. CacheKeyWithRivers writes the same bytes and continues with one
    // zero byte and the x and y of each drain point, so a single expected string serves both
    // checks.
    const size_t withoutRivers = expected.size();
    Append<uint8_t>(expected, 0);
    for (const CPvxRiverDrainPoint &p : sim->drainPoints)
        Append(expected, p.x), Append(expected, p.y);

    ByteSink key;
    ASSERT_TRUE(context->CacheKey(key));
    // Compares with the leading part alone, which also proves that CacheKey writes nothing about
    // the rivers.
    EXPECT_EQ(key.bytes, expected.substr(0, withoutRivers));
    EXPECT_EQ(KeyBytes(), expected);

    // The factory's digest names the cache file; the file starts with the key.
    ASSERT_TRUE(context->Assemble());
    const std::string name = Md5Text(expected) + ".xtrc";
    // The last line naming a cache file is the save, since a failed attempt to load is logged
    // ahead of it.
    EXPECT_EQ(LinesNaming(".xtrc").back(), "Info: Save " + Path(name));
    // The key stands at the start of the file in full, so a later run can compare the bytes
    // themselves and need not rely on the digest in the name.
    EXPECT_EQ(FileBytes(Path(name)).substr(0, expected.size()), expected);
}

// One project run after run: the cache is used while the key matches, one precipitation
// handler's key picks another file, and a file cut short or with other key bytes is analysed
// again and rewritten.
TEST_F(ChannelNetwork, CacheIsUsedWhileItsKeyMatches)
{
    KeyedHandler rain;
    handlers.push_back(&rain);
    // Added by hand because Prepare has already run for this first context; the entry in handlers
    // serves the runs that follow.
    context->AddPrecipHandler(&rain);
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 510, 1010})), nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkChannelNetTerrain_Configurate"), 1u);
    EXPECT_EQ(CountEngineCalls("SkChannelNetSim_Configurate"), 1u);
    const std::string first = Md5Text(KeyBytes()) + ".xtrc";
    // Kept as the reference for the rest of the test: rewritten files must equal it byte for byte,
    // so the analysis has to give the same result each time.
    const std::string whole = FileBytes(Path(first));
    EXPECT_GT(whole.size(), KeyBytes().size());

    // A later run: whether it analysed, and the cache lines it logged.
    const auto run = [&](const char *what, bool analysed)
    {
        // Counted before the new run starts, so that only the lines of this run are returned.
        const size_t before = LinesNaming(".xtrc").size();
        NewRun();
        EXPECT_TRUE(context->Assemble()) << what;
        // A run that loads the cache skips the terrain analysis and sets up the network through
        // Reconfigurate; a run that analyses does the opposite. Both register the network once.
        EXPECT_EQ(CountEngineCalls("SkChannelNetTerrain_Configurate"), analysed ? 1u : 0u) << what;
        EXPECT_EQ(CountEngineCalls("SkChannelNetSim_Reconfigurate"), analysed ? 0u : 1u) << what;
        EXPECT_EQ(CountEngineCalls("SkChannelNetSim_Register"), 1u) << what;
        const std::vector<std::string> after = LinesNaming(".xtrc");
        return std::vector<std::string>(after.begin() + ptrdiff_t(before), after.end());
    };
    EXPECT_EQ(run("same key", false), std::vector<std::string>{"Info: Load " + Path(first)});

    rain.key = "other rain";
    const std::vector<std::string> changed = run("changed handler", true);
    const std::string second = Md5Text(KeyBytes()) + ".xtrc";
    ASSERT_NE(second, first);
    // The missing file is named with the reason.
    const std::string missing = "Warning: Load " + Path(second) + " failed: ";
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].rfind(missing, 0), 0u) << changed[0];
    EXPECT_GT(changed[0].size(), missing.size());
    EXPECT_EQ(changed[1], "Info: Save " + Path(second));

    // The file for the first key is still there: saving under the second key made a file beside it
    // and replaced nothing.
    rain.key = "rain";
    EXPECT_EQ(run("reverted handler", false), std::vector<std::string>{"Info: Load " + Path(first)});

    // Here the warning ends right after "failed: ". A file that opens but does not match the key
    // gives no reason, in line with the empty message of the exception checked in CacheSinks.
    const std::vector<std::string> rewritten{"Warning: Load " + Path(first) + " failed: ",
                                             "Info: Save " + Path(first)};
    WriteBytes(Path(first), whole.substr(0, 10));
    EXPECT_EQ(run("cut inside the key", true), rewritten);
    EXPECT_EQ(FileBytes(Path(first)), whole);

    std::string altered = whole;
    // Flips one bit inside the key and leaves the file's size and name as they were, so nothing
    // but a comparison of the stored key bytes can reveal it.
    altered[20] = char(altered[20] ^ 0x40);
    WriteBytes(Path(first), altered);
    EXPECT_EQ(run("other key bytes", true), rewritten);
    EXPECT_EQ(FileBytes(Path(first)), whole);

    // No temporary file is left beside the cache files.
    for (const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(ChannelNetwork, ProjectWithoutDelineationBuildsNoNetwork)
{
    // Changed before the river is registered, since drain points are found during registration.
    context->watershedDelineation = false;
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(AddDiffusional(7, {10, 510, 1010}));
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(sim->drainPoints.empty());
    ClearEngineCalls();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(context->channelNet, nullptr);
    EXPECT_EQ(sim->drainConnector, nullptr);
    for (const char *name : {"SkChannelNetTerrain_Create", "SkChannelNetSim_SetDrain", "SkDPConn_Create"})
        EXPECT_EQ(CountEngineCalls(name), 0u) << name;
    // The sections are read from the file itself, so buffered data has to reach it first.
    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kExtensionFile).Flush());
    for (const Section &section : ReadSections(Base()))
        EXPECT_TRUE(section.type != 5 && section.type != 6) << section.type;
    EXPECT_TRUE(LinesNaming(".xtrc").empty());
}

// Bank lines at y = 980 (terrain row 19) and 1020 (row 20); sections at x = 10, 510 and 1010 give
// the segments' columns 0 to 10 and 10 to 20, eleven cells each at positions k / 11.
TEST_F(ChannelNetwork, BankDrainsLieOnTheCellsTheBanksCrossAndJoinTheNearestCell)
{
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010});
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    std::vector<CPvxRiverDrainPoint> expected;
    // The order is bank, segment, cell. For row 19, d0 = 510 and k = 3 the distance is 510 + 3 /
    // 11 * 500 = 646.4 and the centre is ((10 + 3 + 0.5) * 50, 975) = (675, 975). Column 10
    // belongs to both segments, once as the last cell and once as the first, so each bank has two
    // points at x = 525, with distances 464.5 and 510.
    for (const int32_t row : {19, 20})
        for (const double d0 : {10.0, 510.0})
            for (int k = 0; k < 11; ++k)
                expected.push_back(
                    {-1, d0 + k / 11.0 * 500, (int32_t(d0 / 50) + k + 0.5) * 50, (row + 0.5) * 50, -1});
    ASSERT_EQ(sim->drainPoints.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        // The index is -1 until Assemble turns the point into a drain of the network.
        EXPECT_EQ(sim->drainPoints[k].drainIndex, -1) << k;
        EXPECT_NEAR(sim->drainPoints[k].distance, expected[k].distance, 1e-6) << k;
        EXPECT_DOUBLE_EQ(sim->drainPoints[k].x, expected[k].x) << k;
        EXPECT_DOUBLE_EQ(sim->drainPoints[k].y, expected[k].y) << k;
    }

    ASSERT_TRUE(context->Assemble());
    // Each point became a drain of its cell and joins the river cell nearest to it: cells at s = -1010, -510,
    // -10, the upstream one of two equally near.
    const std::vector<EngineCall> setDrains = RecordedEngineCalls("SkChannelNetSim_SetDrain");
    const std::vector<EngineCall> connects = RecordedEngineCalls("SkDRConn_Connect");
    ASSERT_EQ(setDrains.size(), expected.size());
    ASSERT_EQ(connects.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        // Compared exactly, in the order of drainPoints, so points that share a cell still make
        // one call each.
        EXPECT_EQ(setDrains[k].args, (std::vector<double>{expected[k].x, expected[k].y, 1})) << k;
        const double d = sim->drainPoints[k].distance;
        // The limits lie midway between the sections: 760 between 1010 and 510, 260 between 510
        // and 10. Cell 0 is the upstream one at distance 1010. A point at 464.5 joins cell 1, one
        // at 100.9 joins cell 2, and a tie at 760 or 260 goes to the lower index.
        const double cell = d >= 760 ? 0 : d >= 260 ? 1 : 2;
        EXPECT_EQ(connects[k].args, (std::vector<double>{double(sim->drainPoints[k].drainIndex), cell})) << k;
    }
    ASSERT_NE(sim->drainConnector, nullptr);
    // The first frame counts the network's channels and the drain-river units.
    ASSERT_TRUE(context->WriteResults(0, 0));
    CQrvsLogReader reader;
    std::string header;
    ASSERT_TRUE(OpenFirstRecord(reader, header));
    // The two counts are read at fixed offsets in the record header, 36 for channels and 44 for
    // drain units. The checks above zero keep two empty counts from passing as equal.
    EXPECT_EQ(I32At(header, 36), SkChannelNetSim_GetChannelNum(context->channelNet));
    EXPECT_GT(I32At(header, 36), 0);
    EXPECT_EQ(I32At(header, 44), SkDRConn_GetUnitNum(sim->drainConnector));
    EXPECT_GT(I32At(header, 44), 0);
}

// The catchments' base flow reaches the river through its drains: the frame carries each
// channel's depths and, after the plane connector's sums, the drain connector's sums, which the
// frame clears.
TEST_F(ChannelNetwork, FramesCarryChannelDepthsAndTheDrainSumsOnce)
{
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010});
    // 3.6 mm gives a base flow of 1 m3/s per km2.
    river.m_initialPrecip = {L"initialPrecip", 3.6, true};
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(context->Assemble());
    ASSERT_GE(SkCtrl_AdvanceTime(context->ctrl, 60.0), 0.0);
    ASSERT_TRUE(context->WriteResults(60000, 0));
    // No time passes between the two frames, so whatever the second one still shows in its sums
    // was not cleared by the first.
    ASSERT_TRUE(context->WriteResults(60000, 0));
    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kDataFile).Flush());
    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kIndexFile).Flush());

    const SkChannelNetSimHandle network = context->channelNet;
    const int32_t channels = SkChannelNetSim_GetChannelNum(network);
    CQrvsLogReader reader;
    int error = 0;
    ASSERT_TRUE(reader.Open(Base(), false, error));
    std::vector<float> sums[2];
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(reader.SeekRecord(frame));
        uint8_t raw[kQrvsRecordHeaderSize];
        ASSERT_TRUE(reader.ReadRecordHeader(raw));
        const std::string header(reinterpret_cast<const char *>(raw), sizeof raw);
        ASSERT_EQ(I32At(header, 36), channels);
        // Reads on from the current position. The parts of a record follow one another without an
        // index, so each must be read in its order, including those the test throws away.
        const auto read = [&](size_t n) {
            std::string bytes(n, '\0');
            EXPECT_TRUE(reader.ReadData(bytes.data(), n));
            return bytes;
        };
        (void)read(size_t(I32At(header, 20)) * 15316);
        // This head of 12 bytes holds, at offset 4, the number of 17-byte entries that follow it;
        // they are skipped to reach the channels.
        const std::string cells = read(12);
        (void)read(size_t(I32At(cells, 4)) * 17);
        for (int32_t k = 0; k < channels; ++k)
        {
            const SkChannelNetChannelHandle channel = SkChannelNetSim_FetchChannel(network, k);
            const int32_t n = SkChannelNetChannel_GetChannelCellNum(channel);
            // One count, the n depths and one further value of four bytes each. A channel of three
            // cells takes 20 bytes: the count 4, three depths and the third depth again.
            const std::string part = read(4 * size_t(n + 2));
            EXPECT_EQ(I32At(part, 0), n + 1);
            for (int32_t c = 0; c < n; ++c)
                EXPECT_EQ(F32At(part, 4 + 4 * size_t(c)), SkChannelNetChannel_GetDep(channel)[c]);
            // The extra value stands for the point the channel runs out to and repeats the depth
            // of the last cell. A channel without cells has no depth to repeat and gets 0.
            EXPECT_EQ(F32At(part, 4 + 4 * size_t(n)), n > 0 ? SkChannelNetChannel_GetDep(channel)[n - 1] : 0.0f);
        }
        (void)read(4 * size_t(I32At(header, 40)));
        const std::string drains = read(4 * size_t(I32At(header, 44)));
        for (size_t at = 0; at < drains.size(); at += 4)
            sums[frame].push_back(F32At(drains, at));
    }
    ASSERT_EQ(sums[0].size(), size_t(SkDRConn_GetUnitNum(sim->drainConnector)));
    double total = 0;
    for (const float sum : sums[0])
        total += sum;
    // Without this check a connector that passed no water would satisfy the comparison with zeros
    // below.
    EXPECT_GT(total, 0);
    EXPECT_EQ(sums[1], std::vector<float>(sums[0].size(), 0.0f));
}

TEST_F(ChannelNetwork, SumpWaterAndRainRateOfTheDrainsComeFromTheRiverOrTheProject)
{
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010});
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(context->Assemble());
    // Set after Assemble, as the test then calls ConnectDrains directly; the recorded calls are
    // cleared before each case.
    context->initialPrecip = 7.2;
    context->precipCorrectionFactor = 0.8;
    const double first = sim->drainPoints.front().drainIndex;
    const double last = sim->drainPoints.back().drainIndex;
    // A value that is set and not negative is the river's own, so a set 0 stays 0. A negative one
    // falls back to the project: -1 gives 7.2 / 3.6 = 2 and a factor of -2 gives 0.8. If unset,
    // the two differ: the factor comes from the project, but the sump water is 0 and not the
    // project's value.
    const struct
    {
        CPvxOptAttr<double> initialPrecip;
        CPvxOptAttr<double> factor;
        float sump;
        float rate;
    } cases[] = {
        {{L"", 0, false}, {L"", 1, false}, 0.0f, 0.8f},
        {{L"", -1, true}, {L"", 0.5, true}, float(7.2 / 3.6), 0.5f},
        {{L"", 3.6, true}, {L"", -2, true}, 1.0f, 0.8f},
        {{L"", 0, true}, {L"", 0, true}, 0.0f, 0.0f},
    };
    for (const auto &c : cases)
    {
        river.m_initialPrecip.value = c.initialPrecip.value;
        river.m_initialPrecip.set = c.initialPrecip.set;
        river.m_precipCorrectionFactor.value = c.factor.value;
        river.m_precipCorrectionFactor.set = c.factor.set;
        ClearEngineCalls();
        sim->ConnectDrains(*context);
        // One call covers the river's drains as a range from the first index to the last, instead
        // of one call per drain.
        EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetSumpWater"),
                  (std::vector<EngineCall>{{"SkChannelNetSim_SetSumpWater", {first, last, c.sump}}}));
        EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetEffPrecipRate"),
                  (std::vector<EngineCall>{{"SkChannelNetSim_SetEffPrecipRate", {first, last, c.rate}}}));
    }
}

TEST_F(ChannelNetwork, ThreeLayerParametersGoToTheNetworkAndToEachDrainFromItsRow)
{
    context->useThreeLayerModel = true;
    context->layer1Depth = 0.04;
    context->coefPermeability21 = 5;
    context->layer2Depth = 0.09;
    context->layer2CoefPermeability = 0.07;
    context->layer3Ebot = 0.2;
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010});
    // Rows of layer1Depth, coefPermeability21, layer2Depth, layer2CoefPermeability, layer3Ebot, kp.
    river.m_threeLayerParams.value = {{0.1, 1, 0.2, 0.3, 0.4, 300}, {0.5, 2, 0.6, 0.7, 0.8, 700}};
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(river);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetEquationMode"),
              (std::vector<EngineCall>{{"SkChannelNetSim_SetEquationMode", {2}}}));
    // The engine takes the values in another order than the rows list them: layer3Ebot first, then
    // layer1Depth, layer2Depth, layer2CoefPermeability and coefPermeability21 last.
    EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetEntireChannelParametersTachikawa2004"),
              (std::vector<EngineCall>{{"SkChannelNetSim_SetEntireChannelParametersTachikawa2004",
                                        {0.2f, 0.04f, 0.09f, 0.07f, 5.0f}}}));
    std::vector<EngineCall> expected;
    // A row applies from its own distance up to that of the next row, and the last one to the end.
    // With rows at 300 and 700, the point at 282.7 gets no call and keeps the network's values,
    // 328.2 and 691.8 take the first row, and 737.3 takes the second. The drain index is passed
    // twice, as a range of one.
    for (const CPvxRiverDrainPoint &p : sim->drainPoints)
    {
        if (p.distance < 300)
            continue;
        const double id = p.drainIndex;
        expected.push_back({"SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain",
                            p.distance < 700 ? std::vector<double>{id, id, 0.4f, 0.1f, 0.2f, 0.3f, 1.0f}
                                             : std::vector<double>{id, id, 0.8f, 0.5f, 0.6f, 0.7f, 2.0f}});
    }
    // These two checks make sure that the river has points on both sides of the first row's
    // distance, so that neither branch of the loop goes untested.
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), sim->drainPoints.size());
    EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetParametersTachikawa2004ToChannelsFromDrain"), expected);
    EXPECT_EQ(RecordedEngineCalls("SkChannelNetSim_SetDtRange"),
              (std::vector<EngineCall>{{"SkChannelNetSim_SetDtRange", {64, 1e-6f}}}));
}

// A river on the valley floor takes the drains; a second one up the slope takes conditional
// inflows from the catchments its banks cross.
TEST_F(ChannelNetwork, ConditionalInflowsTakeTheFirstRecordThatCoversTheDrainPoint)
{
    // Registered first, which makes it rivers[0] below.
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 510, 1010})), nullptr);
    CPvxDiffusionalRiver &upper = AddDiffusional(8, {10, 510, 1010}, 1600);
    upper.m_conditionalInflow.value = true;
    // The ranges 0 to 400 and 300 to 2000 overlap on purpose. Points at 328.2 and 373.6 lie in
    // both and must take the first record, so the order of the records matters.
    upper.m_conditionalInflowData.value = {{3.6f, 0.5f, 0, 400, true, false},
                                           {7.2f, 0.25f, 300, 2000, true, true}};
    CPvxSimDiffusionalRiver *sim = RegisterDiffusional(upper);
    ASSERT_NE(sim, nullptr);
    ClearEngineCalls();
    ASSERT_TRUE(context->Assemble());
    // The river with inflows sets no drains of its own.
    EXPECT_EQ(CountEngineCalls("SkChannelNetSim_SetDrain"), context->rivers[0]->drainPoints.size());
    EXPECT_EQ(sim->drainConnector, nullptr);
    const std::vector<EngineCall> connects = RecordedEngineCalls("SkCaRConn_Connect");
    ASSERT_EQ(connects.size(), sim->drainPoints.size());
    // Turns a rate in mm per hour into m per second: 3.6 becomes 0.000001. The product is formed
    // in float, as the recorded arguments are compared exactly.
    const float perSecond = float(1.0 / 3600000.0);
    int kept = 0;
    for (size_t k = 0; k < connects.size(); ++k)
    {
        const CPvxRiverDrainPoint &p = sim->drainPoints[k];
        const bool first = p.distance <= 400;
        const double cell = p.distance >= 760 ? 0 : p.distance >= 260 ? 1 : 2;
        EXPECT_EQ(connects[k].args, (std::vector<double>{p.x, p.y, cell, (first ? 3.6f : 7.2f) * perSecond,
                                                         first ? 0.5f : 0.25f, 1, first ? 0.0 : 1.0}))
            << k;
        // A connect call does not guarantee an inflow: the point may hold no unit, or the
        // connector may return null for the unit it holds. Those that remain are the ones the
        // drawing must show.
        if (p.catchmentUnit >= 0 && SkCaRConn_GetUnit(sim->catchmentConnector, p.catchmentUnit) != nullptr)
            ++kept;
    }
    EXPECT_GT(kept, 0);
    // The kept inflows are drawn among the static points, in opaque green.
    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kExtensionFile).Flush());
    // Static points are records of 20 bytes with the colour at offset 16. Counting by colour picks
    // the inflows out from the other points in the section.
    int green = 0;
    for (const Section &section : ReadSections(Base()))
        if (section.type == 2)
            for (size_t at = 0; at + 20 <= section.body.size(); at += 20)
                green += I32At(section.body, at + 16) == int32_t(0xFF008000u) ? 1 : 0;
    EXPECT_EQ(green, kept);

    const struct
    {
        const char *what;
        bool only;
        bool inflow;
        bool records;
    } none[] = {{"delineation only", true, true, true},
                {"no conditional inflow", false, false, true},
                {"no records", false, true, false}};
    for (const auto &c : none)
    {
        upper.m_watershedDelineationOnly.value = c.only;
        upper.m_conditionalInflow.value = c.inflow;
        // The records are not put back, so the case that clears them has to be the last.
        if (!c.records)
            upper.m_conditionalInflowData.value.clear();
        ClearEngineCalls();
        sim->ConnectCatchments(*context);
        EXPECT_EQ(CountEngineCalls("SkCaRConn_Connect"), 0u) << c.what;
    }
}

TEST_F(ChannelNetwork, OneFloodAreaCellGivesEightDrainsAroundIt)
{
    KeyedHandler rain;
    context->AddPrecipHandler(&rain);
    // Cell (2, 2) of the 50 m plane, and then (3, 3), which shares a corner with it.
    const auto square = [&](double x, double y)
    {
        // A square of 20 m around the given point. Around 125 it spans 115 to 135 and so lies
        // within the cell from 100 to 150, which has index 2.
        return ORVA::latlon_line_t{At(x - 10, y - 10), At(x + 10, y - 10), At(x + 10, y + 10),
                                   At(x - 10, y + 10)};
    };
    context->floodAreaDrains.floodAreaPolygons.push_back(square(125, 125));
    CTerrainFactory factory(*context);
    CPvxAssemblyState state{*context, factory, {}};
    context->floodAreaDrains.CreateDrains(state);
    ASSERT_NE(factory.terrain, nullptr);
    // Pairs of column and row in ascending order, column first, with the covered cell (2, 2) left
    // out. The drains must come in this order and take the indices 0 to 7.
    const std::vector<std::pair<int32_t, int32_t>> ring{{1, 1}, {1, 2}, {1, 3}, {2, 1},
                                                        {2, 3}, {3, 1}, {3, 2}, {3, 3}};
    const std::vector<CPvxAreaDrain> &drains = context->floodAreaDrains.drains;
    ASSERT_EQ(drains.size(), ring.size());
    const std::vector<EngineCall> setDrains = RecordedEngineCalls("SkChannelNetSim_SetDrain");
    ASSERT_EQ(setDrains.size(), ring.size());
    for (size_t k = 0; k < ring.size(); ++k)
    {
        EXPECT_EQ(std::make_pair(drains[k].column, drains[k].row), ring[k]) << k;
        EXPECT_EQ(drains[k].drain, int32_t(k));
        EXPECT_EQ(setDrains[k].args,
                  (std::vector<double>{(ring[k].first + 0.5) * 50, (ring[k].second + 0.5) * 50, 1}));
    }
    ASSERT_EQ(rain.within.size(), 1u);
    // The handler is given the cells the area covers, not the ring where the drains stand, and all
    // of them in one call.
    EXPECT_EQ(rain.within[0], (CPvxCellSet{{2, 2}}));
    EXPECT_EQ(context->floodAreaDrains.terrainCells, (std::set<std::pair<int32_t, int32_t>>{{2, 2}}));
    SkChannelNetTerrain_Destroy(factory.terrain);

    NewRun();
    KeyedHandler again;
    context->AddPrecipHandler(&again);
    context->floodAreaDrains.floodAreaPolygons = {square(125, 125), square(175, 175)};
    CTerrainFactory second(*context);
    CPvxAssemblyState state2{*context, second, {}};
    context->floodAreaDrains.CreateDrains(state2);
    // The blocks of 3 x 3 cells around (2, 2) and (3, 3) share four cells, so together they hold 9
    // + 9 - 4 = 14. Without the two covered cells 12 remain. Cells (2, 3) and (3, 2) border both
    // areas and get one drain each.
    EXPECT_EQ(context->floodAreaDrains.drains.size(), 12u);
    for (const CPvxAreaDrain &drain : context->floodAreaDrains.drains)
        EXPECT_TRUE(!(drain.column == 2 && drain.row == 2) && !(drain.column == 3 && drain.row == 3))
            << drain.column << " " << drain.row;
    ASSERT_EQ(again.within.size(), 1u);
    EXPECT_EQ(again.within[0], (CPvxCellSet{{2, 2}, {3, 3}}));
    SkChannelNetTerrain_Destroy(second.terrain);
}

// A flood area on the valley floor and no river: its drains join the plane cells around it.
TEST_F(ChannelNetwork, FloodAreaDrainsJoinThePlaneAndTheirCatchmentsNoRiver)
{
    const ORVA::latlon_line_t area{At(410, 960), At(590, 960), At(590, 1040), At(410, 1040)};
    context->floodAreaDrains.floodAreaPolygons.push_back(area);
    ASSERT_TRUE(context->Assemble());
    const std::vector<CPvxAreaDrain> &drains = context->floodAreaDrains.drains;
    ASSERT_FALSE(drains.empty());
    const std::vector<EngineCall> connects = RecordedEngineCalls("SkDPConn_Connect");
    ASSERT_EQ(connects.size(), drains.size());
    std::vector<EngineCall> activated;
    // A drain joins the plane cell with its own column and row, and that cell is activated once,
    // in the order of the drains.
    for (size_t k = 0; k < drains.size(); ++k)
    {
        EXPECT_EQ(connects[k].args, (std::vector<double>{double(drains[k].drain), double(drains[k].column),
                                                         double(drains[k].row)}));
        activated.push_back({"SkPlane_ActivateCell", {double(drains[k].column), double(drains[k].row), 1}});
    }
    EXPECT_EQ(RecordedEngineCalls("SkPlane_ActivateCell"), activated);

    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kExtensionFile).Flush());
    size_t catchmentCells = 0;
    bool found = false;
    for (const Section &section : ReadSections(Base()))
        if (section.type == 5)
        {
            found = true;
            // Each record is five four-byte integers. The last, at offset 16, is the ID of the
            // river the cell drains to, and -1 here because these drains belong to no river.
            catchmentCells = section.body.size() / 20;
            EXPECT_EQ(section.body.size() % 20, 0u);
            for (size_t at = 0; at < section.body.size(); at += 20)
                EXPECT_EQ(I32At(section.body, at + 16), -1);
        }
    EXPECT_TRUE(found);
    EXPECT_GT(catchmentCells, 0u);
}

// Sections 6 and 5 of a network that drains into one river, against the engine's own records.
TEST_F(ChannelNetwork, ChannelAndCatchmentSectionsCarryTheNetworkAndTheRiverOfEachOutlet)
{
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 510, 1010})), nullptr);
    ASSERT_TRUE(context->Assemble());
    ASSERT_TRUE(Writer().File(CQrvsLogFileSet::kExtensionFile).Flush());
    const SkChannelNetSimHandle network = context->channelNet;
    const int32_t channels = SkChannelNetSim_GetChannelNum(network);
    ASSERT_GT(channels, 0);
    std::string six, five;
    int sixes = 0, fives = 0, order = 0, sixAt = 0, fiveAt = 0;
    for (const Section &section : ReadSections(Base()))
    {
        ++order;
        if (section.type == 6)
            six = section.body, ++sixes, sixAt = order;
        if (section.type == 5)
            five = section.body, ++fives, fiveAt = order;
    }
    // The counters make a repeated section fail; six and five would otherwise silently hold the
    // last one.
    ASSERT_EQ(sixes, 1);
    ASSERT_EQ(fives, 1);
    EXPECT_EQ(fiveAt, sixAt + 1);

    std::string expected;
    uint64_t cellSum = 0;
    for (int32_t k = 0; k < channels; ++k)
    {
        const SkChannelNetChannelHandle channel = SkChannelNetSim_FetchChannel(network, k);
        const int32_t n = SkChannelNetChannel_GetChannelCellNum(channel);
        cellSum += uint64_t(n) + 1;
        // A channel is written as n + 1, its n columns and the column it runs out to, then the
        // rows in the same way. The count includes that outlet cell, so a channel of three cells
        // takes 1 + 4 + 4 = 9 integers or 36 bytes, which is the size formula checked below.
        Append(expected, n + 1);
        for (int32_t c = 0; c < n; ++c)
            Append(expected, SkChannelNetChannel_GetI(channel)[c]);
        Append(expected, SkChannelNetChannel_GetDownChannelI(channel));
        for (int32_t c = 0; c < n; ++c)
            Append(expected, SkChannelNetChannel_GetJ(channel)[c]);
        Append(expected, SkChannelNetChannel_GetDownChannelJ(channel));
    }
    EXPECT_EQ(six.size(), (uint64_t(channels) + 2 * cellSum) * 4);
    EXPECT_EQ(six, expected);

    // Every catchment ends at a drain of the river.
    const CPvxChannelOutlets outlets = BuildChannelOutlets(network);
    std::string cells;
    for (size_t k = 0; k < outlets.catchments.size(); ++k)
    {
        const SkChannelNetCatchmentHandle catchment = SkChannelNetSim_FetchCatchment(network, int32_t(k));
        // Fetching may give null for an index. Such a catchment adds no records to section 5 and
        // is left out of the expected bytes too.
        if (catchment == nullptr)
            continue;
        // A second value of 1 means the path was followed to a drain; the ChannelOutlets test
        // shows the other values.
        EXPECT_EQ(outlets.catchments[k].second, 1) << k;
        for (int32_t c = 0; c < SkChannelNetCatchment_GetCellNum(catchment); ++c)
        {
            // Written cell by cell, not array by array as in section 6: column, row, then the
            // column and row of the next cell downstream, and last the river's ID.
            for (const int32_t *values :
                 {SkChannelNetCatchment_GetI(catchment), SkChannelNetCatchment_GetJ(catchment),
                  SkChannelNetCatchment_GetDownI(catchment), SkChannelNetCatchment_GetDownJ(catchment)})
                Append(cells, values[c]);
            Append<int32_t>(cells, 7);
        }
    }
    EXPECT_FALSE(cells.empty());
    EXPECT_EQ(five, cells);
    for (const auto &entry : outlets.channels)
        EXPECT_EQ(entry.second, 1);
}

TEST(ChannelSectionLength, LengthBeyondThirtyTwoBitsLeavesTheSectionOut)
{
    // The length is (channels + 2 * cellSum) * 4: for 3 and 10 it is 23 * 4 = 92. The largest that
    // fits is 4294967292; 4 and 536870910 give exactly 2^32 and no longer fit. With cellSum = 2^31
    // the low 32 bits would be a harmless-looking 4, and the last case exceeds even 64 bits, so a
    // check made on the finished product would not be enough.
    const struct
    {
        uint64_t channels, cellSum;
        bool fits;
        uint32_t length;
    } cases[] = {{1, 2, true, 20},
                 {3, 10, true, 92},
                 {1, 536870911, true, 4294967292u},
                 {3, 536870910, true, 4294967292u},
                 {1, 536870912, false, 0},
                 {4, 536870910, false, 0},
                 {1, uint64_t(1) << 31, false, 0},
                 {1, UINT64_MAX / 2, false, 0}};
    for (const auto &c : cases)
    {
        uint32_t length = 0;
        EXPECT_EQ(CPvxSimulation::ChannelSectionLength(c.channels, c.cellSum, length), c.fits)
            << c.channels << " " << c.cellSum;
        EXPECT_EQ(length, c.length);
    }
}

TEST(ChannelOutlets, ChainsEndAtDrainsOrStayUnresolved)
{
    // Channels: 0 -> 1 -> drain 5; 2 -> 9 (no channel); 3 -> 4 -> 3 (a cycle); 5 -> 0.
    CPvxChannelOutlets outlets;
    // A pair is a target and its kind: 0 for another channel, 1 for a drain, -1 for unresolved.
    // Channel 5 goes to 0, then 1, then drain 5, so the same number names a channel in one pair
    // and a drain in another. Index 9 lies past the seven channels and ends as {9, -1}; the cycle
    // of 3 and 4 must stop and gives {4, -1} for both.
    outlets.channels = {{1, 0}, {5, 1}, {9, 0}, {4, 0}, {3, 0}, {0, 0}, {-1, -1}};
    // Catchments follow the same chains: {5, 0} ends at drain 5 through channel 5, {2, 1} is at a
    // drain already and stays, while {2, 0} means channel 2 and inherits its {9, -1}.
    outlets.catchments = {{5, 0}, {2, 1}, {2, 0}, {3, 0}, {-1, -1}};
    ResolveChannelOutlets(outlets);
    const std::vector<std::pair<int32_t, int32_t>> channels{{5, 1},  {5, 1}, {9, -1}, {4, -1},
                                                            {4, -1}, {5, 1}, {-1, -1}};
    const std::vector<std::pair<int32_t, int32_t>> catchments{{5, 1}, {2, 1}, {9, -1}, {4, -1}, {-1, -1}};
    EXPECT_EQ(outlets.channels, channels);
    EXPECT_EQ(outlets.catchments, catchments);
}

// --- River states ---------------------------------------------------------------------------------------

class RiverStates : public ChannelNetwork
{
protected:
    // The header the river's file must start with in this run.
    std::string Header(CPvxBaseSimRiver &river)
    {
        // Builds the 32 bytes by hand: 4 of text, a 4-byte and an 8-byte integer and the 16-byte
        // digest. The 8-byte value is the number of bytes digested, which is what AddToDigest
        // returned plus 4 for the parameter. The river has to belong to the current run, since its
        // attributes are read from the registered object.
        ORVA::MD5_CTX md5;
        ORVA::MD5Init(&md5);
        const size_t digested = river.AddToDigest(md5);
        // Must be a float: the four bytes of 0.1f go into the digest, and a double would give
        // other bytes.
        const float parameter = 0.1f;
        ORVA::MD5Update(&md5, &parameter, 4);
        unsigned char digest[16];
        ORVA::MD5Final(digest, &md5);
        std::string header = "ZENV";
        Append<int32_t>(header, 3);
        Append<int64_t>(header, int64_t(digested + 4));
        header.append(reinterpret_cast<const char *>(digest), 16);
        return header;
    }
};

TEST_F(RiverStates, InitialStateRunSavesOneFilePerRiverThatLaterRunsLoad)
{
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010}, 1000, false);
    // Done in the first run just to enter the river in registered; NewRun then registers it again
    // in the initial-state run.
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    NewRun(true);
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 0u);
    ASSERT_TRUE(context->SaveRiverStates());
    const std::string path = Path("river7.xzvenv");
    const std::string saved = FileBytes(path);
    ASSERT_GT(saved.size(), 32u);
    EXPECT_EQ(saved.substr(0, 32), Header(Sim(0)));
    EXPECT_EQ(LinesNaming(".xzvenv"), std::vector<std::string>{"Info: Save " + path});

    // A later run with delineation loads it; one without delineation, or another initial-state
    // run, does not look for it.
    NewRun();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 1u);
    EXPECT_EQ(LinesNaming(".xzvenv").back(), "Info: Load " + path);
    // Each pass breaks one of the two conditions for loading: first delineation is off in an
    // ordinary run, then it is on in an initial-state run. The flag is set after NewRun because
    // Prepare switches it on.
    for (const bool initial : {false, true})
    {
        NewRun(initial);
        context->watershedDelineation = initial;
        const size_t before = LinesNaming(".xzvenv").size();
        ASSERT_TRUE(context->Assemble());
        EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 0u);
        EXPECT_EQ(LinesNaming(".xzvenv").size(), before);
    }
    // Only an initial-state run saves.
    EXPECT_TRUE(context->SaveRiverStates());
    // An ordinary run with the file removed: the call reports success although it writes nothing,
    // so true means that no save failed and not that a file exists.
    NewRun();
    std::filesystem::remove(path);
    EXPECT_TRUE(context->SaveRiverStates());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RiverStates, FileOfAnotherRiverOrWithMoreBytesIsRefused)
{
    CPvxDiffusionalRiver &river = AddDiffusional(7, {10, 510, 1010}, 1000, false);
    ASSERT_NE(RegisterDiffusional(river), nullptr);
    NewRun(true);
    ASSERT_TRUE(context->Assemble());
    ASSERT_TRUE(context->SaveRiverStates());
    const std::string path = Path("river7.xzvenv");
    const std::string saved = FileBytes(path);
    const std::string refused = "Warning: Load " + path + " failed: attributes changed";

    // One byte too many, and further down one too few, with the header intact. Both must be
    // refused before SkRiver_LoadVar, so the engine does not receive a state of the wrong size.
    // Assemble still succeeds, as a refused file is just a warning.
    WriteBytes(path, saved + "x");
    NewRun();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 0u);
    EXPECT_EQ(LinesNaming(".xzvenv").back(), refused);

    WriteBytes(path, saved.substr(0, saved.size() - 1));
    NewRun();
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 0u);
    EXPECT_EQ(LinesNaming(".xzvenv").back(), refused);

    // One cell more: the file of three cells is refused for four.
    WriteBytes(path, saved);
    // The section at 760 belongs between 510 and 1010 but is appended at the end; the cell count
    // of 4 below confirms that it is taken in.
    river.m_transverseLines.value.push_back(MakeSection(760, RectangularProfile(0), 1000));
    NewRun();
    ASSERT_EQ(SkRiver_GetCellNum(Sim(0).engineRiver), 4);
    ASSERT_TRUE(context->Assemble());
    EXPECT_EQ(CountEngineCalls("SkRiver_LoadVar"), 0u);
    EXPECT_EQ(LinesNaming(".xzvenv").back(), refused);

    // A file that is not there is named with the reason.
    std::filesystem::remove(path);
    NewRun();
    ASSERT_TRUE(context->Assemble());
    const std::string missing = "Warning: Load " + path + " failed: ";
    EXPECT_EQ(LinesNaming(".xzvenv").back().rfind(missing, 0), 0u);
    EXPECT_GT(LinesNaming(".xzvenv").back().size(), missing.size());
}

TEST_F(RiverStates, TwoRiversWithOneIdShareOneFile)
{
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 510, 1010}, 1000, false)), nullptr);
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 260, 510, 1010}, 1500, false)), nullptr);
    NewRun(true);
    ASSERT_TRUE(context->Assemble());
    ASSERT_TRUE(context->SaveRiverStates());
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        files += entry.path().extension() == ".xzvenv" ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // Both rivers write to river7.xzvenv and the later save replaces the earlier, so the header is
    // that of the second river.
    EXPECT_EQ(FileBytes(Path("river7.xzvenv")).substr(0, 32), Header(Sim(1)));
    // Shows that the two headers differ, without which the line above could not tell which river
    // was saved last.
    EXPECT_NE(Header(Sim(0)), Header(Sim(1)));
}

TEST_F(RiverStates, SaveThatCannotCreateItsFileFailsWithTheReason)
{
    ASSERT_NE(RegisterDiffusional(AddDiffusional(7, {10, 510, 1010}, 1000, false)), nullptr);
    NewRun(true);
    ASSERT_TRUE(context->Assemble());
    // Redirected after Assemble, so that nothing but the save meets the folder that does not
    // exist. The save does not create it.
    context->terrainCacheFolder = ORVA::pathname(wide(scratch.path() + "/missing/").c_str());
    EXPECT_FALSE(context->SaveRiverStates());
    const std::vector<std::string> lines = LinesNaming(".xzvenv");
    ASSERT_FALSE(lines.empty());
    const std::string failed = "Warning: Save " + scratch.path() + "/missing/river7.xzvenv failed: ";
    EXPECT_EQ(lines.back().rfind(failed, 0), 0u) << lines.back();
    EXPECT_GT(lines.back().size(), failed.size());
}

// --- Key sinks ------------------------------------------------------------------------------------------

TEST(CacheSinks, ComparerThrowsAtTheFirstDifferenceAndWriterAtAShortWrite)
{
    platform_test::scratch_folder scratch;
    const std::string path = scratch.path() + "/key";
    WriteBytes(path, "abcdef");
    // The parts need not match any chunks in the file: "abc" and "def" compare equal to "abcdef".
    // Asking for "g" past the end of the file counts as a difference, and an empty part passes
    // without needing any bytes.
    const struct
    {
        std::vector<std::string> parts;
        bool same;
    } cases[] = {
        {{"abc", "def"}, true}, {{"abcdef"}, true}, {{"abd"}, false}, {{"abcdef", "g"}, false}, {{""}, true}};
    for (const auto &c : cases)
    {
        // Opened anew for each case, as comparing moves the read position forward.
        ORVA::stdio_file_ex file;
        ASSERT_TRUE(file.open(ORVA::pathname(wide(path).c_str()), L"rb", false, 128));
        CCompareCache compare(file);
        bool same = true;
        try
        {
            for (const std::string &part : c.parts)
                compare.Update(part.data(), part.size());
        }
        catch (const std::invalid_argument &error)
        {
            same = false;
            // The exception carries no text, which is why the cache warning for a mismatched key
            // ends after "failed: ".
            EXPECT_STREQ(error.what(), "");
        }
        EXPECT_EQ(same, c.same) << c.parts.back();
    }

    ORVA::stdio_file_ex full;
    // On Linux this device opens normally and fails each write as if the disk were full.
    ASSERT_TRUE(full.open("/dev/full", "wb"));
    // Without a buffer the write reaches the device within Update. With one, three bytes would be
    // accepted and the error would appear at a later flush. The mode has to be set before the
    // first write.
    std::setvbuf(full, nullptr, _IONBF, 0);
    CWriteCache writer(full);
    EXPECT_THROW(writer.Update("key", 3), std::invalid_argument);
}
} // namespace
