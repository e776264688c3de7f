// The log grid, the output times and the result tiles on log sets written by the tests.
#include "input_test_util.h"
#include "scratch_folder.h"

#include <pvx/ground_sampler.h>
#include <pvx/log_grid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace log_grid_tests
{
namespace
{
using input_test::Bytes;
using input_test::DryCell;
using input_test::kDegree;
using input_test::LogContents;
using input_test::Logged;
using input_test::LogRecord;
using input_test::MakeTile;
using input_test::TileCell;

// Checks the way from a written log set to sampled output values. The grid tests share one
// binding, whose descriptor, projection, cell size and extents are filled step by step: OpenLog,
// ChooseGrid, ScanExtents and ComputeBox, then SizeGrid or SampleGround. The time tests select
// records from the same open log. The tile tests load a record into a CTileSet and look cells up
// or sample them on a ground grid. Failures are checked by their return code and mostly also by
// the last line of the test's log.
class LogGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        input_test::OpenTestLog(root, L"grid");
    }

    // Writes the set "<root>run" and opens it through the binding.
    int32_t open(const LogContents &contents, const std::string &name = "run")
    {
        // The set is complete and closed before the binding opens it. A test that opens several
        // sets in turn closes binding.log after each successful open.
        input_test::WriteLog(root + name, contents);
        return binding.grid.OpenLog(path(name));
    }
    ORVA::pathname path(const std::string &name) const
    {
        // Opening and the expected messages use the same converted path, so that both name the
        // file alike.
        ORVA::pathname p(pvx_test::wide(root + name).c_str());
        p.slash_to_backsl();
        return p;
    }
    std::vector<std::string> log() const { return pvx_test::log_lines(root + "grid.log"); }

    platform_test::scratch_folder scratch;
    std::string root;
    // The binding is constructed from the context, and members are initialised in the order of
    // their declaration, so the context has to stay first.
    CConvContext context;
    input_test::LogBinding binding{context};
};

TEST_F(LogGridTest, TheHeaderChoosesProjectionZoneAndCellSteps)
{
    // Flag 0x08 selects the latitude/longitude projection, which has no zone (-1). Otherwise the
    // zone follows from the longitude in steps of six degrees from 180 west: (139.7 + 180) / 6 =
    // 53.3 gives zone 54, and (3.5 + 180) / 6 = 30.6 gives zone 31.
    struct
    {
        uint16_t flags;
        double longitude;
        bool latLon;
        int32_t zone;
    } cases[] = {{0x08, 139.7 * kDegree, true, -1}, {0, 139.7 * kDegree, false, 54}, {0x01, 3.5 * kDegree, false, 31}};
    for (const auto &c : cases)
    {
        LogContents contents;
        contents.flags = c.flags;
        contents.latitude = 35 * kDegree;
        contents.longitude = c.longitude;
        // ChooseGrid writes its results into the descriptor, so each case starts with a fresh one;
        // a zone or step of the case before would otherwise hide a missing assignment.
        binding.descriptor = GridDescriptor{};
        binding.descriptor.native = true;
        ASSERT_EQ(open(contents), 0);
        EXPECT_EQ(binding.projection.IsLatLon(), c.latLon);
        ASSERT_EQ(binding.grid.ChooseGrid(), 0);
        EXPECT_EQ(binding.descriptor.zone, c.zone);
        // The size counts divisions of a kilometre: 1000 m / 10 m = 100.
        EXPECT_EQ(binding.descriptor.meshCode.size, 100) << "10 m cells";
        EXPECT_EQ(binding.descriptor.meshCode.character, '7');
        const Projection::PlanePoint expected = binding.projection->CellSize(10, 10);
        EXPECT_EQ(binding.cellSize.x, expected.x);
        EXPECT_EQ(binding.cellSize.y, expected.y);
        if (c.latLon)
        {
            // 10 m nominal: 0.3" by 0.45".
            EXPECT_NEAR(binding.descriptor.deltaLatitude / kDegree * 3600, 0.3, 1e-12);
            EXPECT_NEAR(binding.descriptor.deltaLongitude / kDegree * 3600, 0.45, 1e-12);
        }
        else
        {
            EXPECT_EQ(binding.cellSize.x, 10);
            // On a plane projection the cells are measured in metres, and the angular steps stay
            // zero.
            EXPECT_EQ(binding.descriptor.deltaLatitude, 0);
        }
        binding.log.Close();
    }

    // A mesh-code grid of 200 divisions: 0.15" by 0.225", no zone.
    binding.descriptor = GridDescriptor{};
    // The steps are 30" and 45" divided by the count: 30 / 200 = 0.15 and 45 / 200 = 0.225. The
    // log itself has a plane projection here (flags 0), yet the zone is -1, because the output
    // grid is one of latitude and longitude.
    binding.descriptor.meshCode.Set(200);
    ASSERT_EQ(open(LogContents{}), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    EXPECT_EQ(binding.descriptor.zone, -1);
    EXPECT_NEAR(binding.descriptor.deltaLatitude / kDegree * 3600, 0.15, 1e-12);
    EXPECT_NEAR(binding.descriptor.deltaLongitude / kDegree * 3600, 0.225, 1e-12);
}

TEST_F(LogGridTest, LogsThatCannotBeOpenedOrHoldNoUsableHeader)
{
    EXPECT_EQ(binding.grid.OpenLog(path("missing")), 30);
    LogContents broken;
    broken.meshSize = 0;
    EXPECT_EQ(open(broken, "zero"), 30);
    // The mesh size is made valid again, so that the latitude alone causes the next failure.
    broken.meshSize = 10;
    broken.latitude = NAN;
    EXPECT_EQ(open(broken, "nan"), 30);
    const std::vector<std::string> lines = log();
    // Each of the three failures must have left a message; the check also keeps back() off an
    // empty list.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), Logged("Error", pvxexport_msg::openSimulationLogFileFailed, path("nan").c_str()));
}

TEST_F(LogGridTest, ExtentsOfAllTilesAndBrokenRecords)
{
    LogContents contents;
    // A tile covers 30 cells from its first one, and the end values are exclusive. The columns run
    // from -30 to 60 + 30 = 90 and the rows from 0 to 90 + 30 = 120. The record without tiles in
    // between must neither stop the scan nor pull the extents to zero.
    contents.records.push_back({0, {MakeTile(30, 60, DryCell)}});
    contents.records.push_back({60000, {}});
    contents.records.push_back({120000, {MakeTile(-30, 90, DryCell), MakeTile(60, 0, DryCell)}});
    ASSERT_EQ(open(contents), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    EXPECT_EQ(binding.extents.firstColumn, -30);
    EXPECT_EQ(binding.extents.firstRow, 0);
    EXPECT_EQ(binding.extents.endColumn, 90);
    EXPECT_EQ(binding.extents.endRow, 120);
    binding.log.Close();

    LogContents empty;
    empty.records.push_back({0, {}});
    ASSERT_EQ(open(empty, "empty"), 0);
    // Records without a single tile give a code and message of their own, distinct from a read
    // error.
    EXPECT_EQ(binding.grid.ScanExtents(), 34);
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::emptyLogFile));
    binding.log.Close();

    LogContents shortTile;
    Bytes half = MakeTile(0, 0, DryCell);
    // The cut lies far behind the tile's four corner numbers, so the extents alone could still be
    // read; the scan has to notice that the rest of the block is missing.
    half.resize(8000);
    shortTile.records.push_back({0, {MakeTile(0, 0, DryCell), half}});
    ASSERT_EQ(open(shortTile, "short"), 0);
    EXPECT_EQ(binding.grid.ScanExtents(), 32);
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::readLogFileFailed));
    binding.log.Close();

    // A block whose first cell lost its value (eight bytes zeroed) no longer ends 30 beyond it:
    // a broken log, named with the record, not a grid stretched to the origin.
    LogContents broken;
    Bytes zeroed = MakeTile(30000, 150000, DryCell);
    pvx_bytes::PutI32(zeroed.data(), 0);
    pvx_bytes::PutI32(zeroed.data() + 4, 0);
    broken.records.push_back({0, {MakeTile(30030, 150000, DryCell)}});
    broken.records.push_back({60000, {MakeTile(30030, 150000, DryCell), zeroed}});
    ASSERT_EQ(open(broken, "broken"), 0);
    EXPECT_EQ(binding.grid.ScanExtents(), 32);
    // The message counts records from 1, so the second record, index 1, is reported as "2".
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::invalidFileFormat,
                                   pvx_test::wide(pvx_test::utf8(path("broken").c_str()) + ".zvqdat"), L"2"));
}

TEST_F(LogGridTest, MeshCodeBoxGrowsNorthAndEastByOneStepEvenOnTheLattice)
{
    LogContents contents;
    contents.flags = 0x08;
    contents.latitude = 35 * kDegree;
    contents.longitude = 139 * kDegree;
    contents.records.push_back({0, {MakeTile(0, 0, DryCell), MakeTile(30, 30, DryCell)}});
    binding.descriptor.meshCode.Set(200);
    ASSERT_EQ(open(contents), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    const double csx = binding.cellSize.x, csy = binding.cellSize.y;
    // The expected edges lie half a cell north-east of the extents: tiles covering cells 0 to 60
    // give 0.5 to 60.5 on both axes.
    const ORVA::latlon low = binding.projection->ToLatLon({0.5 * csx, 0.5 * csy});
    const ORVA::latlon high = binding.projection->ToLatLon({60.5 * csx, 60.5 * csy});

    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    // Kept as a copy, because the later ComputeBox calls overwrite the descriptor's box.
    const LatLonBox box = binding.descriptor.box;
    const double dlat = binding.descriptor.deltaLatitude, dlon = binding.descriptor.deltaLongitude;
    // South and west may lie on the edge or less than one step outside it. North and east must lie
    // strictly outside, which the next step size puts to the test.
    EXPECT_LE(box.south, low.latitude);
    EXPECT_GT(box.south, low.latitude - dlat);
    EXPECT_LE(box.west, low.longitude);
    EXPECT_GT(box.west, low.longitude - dlon);
    EXPECT_GT(box.north, high.latitude);
    EXPECT_LE(box.north, high.latitude + dlat);
    EXPECT_GT(box.east, high.longitude);
    EXPECT_NEAR(binding.planeExtents.x1, 60.5 * csx, 1e-9);
    EXPECT_EQ(binding.nativeCellSize.x, 10);

    // A step that divides the northern edge exactly: it still grows by one step.
    binding.descriptor.deltaLatitude = high.latitude / 4;
    binding.descriptor.deltaLongitude = high.longitude / 4;
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    EXPECT_EQ(binding.descriptor.box.north, high.latitude + high.latitude / 4);
    EXPECT_EQ(binding.descriptor.box.east, high.longitude + high.longitude / 4);

    int64_t rows = 0, columns = 0;
    binding.descriptor.deltaLatitude = dlat;
    binding.descriptor.deltaLongitude = dlon;
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    ASSERT_TRUE(binding.grid.GridSize(rows, columns));
    // The quotient is a whole number except for rounding errors; adding a half before floor keeps
    // 120.9999 from becoming 120.
    EXPECT_EQ(rows, int64_t(std::floor((box.north - box.south) / dlat + 0.5)));
    // 60 cells of 10 m make about 120 cells of 5 m, and the box adds one or two.
    EXPECT_GE(rows, 120);
    EXPECT_LE(rows, 123);
}

TEST_F(LogGridTest, NativeLatLonBoxAndAGridBeyondTheLimit)
{
    LogContents contents;
    contents.flags = 0x08;
    contents.latitude = 35 * kDegree;
    contents.records.push_back({0, {MakeTile(0, 0, DryCell), MakeTile(0, 99990, DryCell)}});
    binding.descriptor.native = true;
    ASSERT_EQ(open(contents), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    // The last row ends at 99990 + 30 = 100020, and the native box reaches one cell further, to
    // 100021, and to column 31 likewise. It is not moved to multiples of the step, so south stays
    // exactly at the origin.
    const ORVA::latlon ne = binding.projection->ToLatLon({31 * binding.cellSize.x, 100021 * binding.cellSize.y});
    EXPECT_DOUBLE_EQ(binding.descriptor.box.north, ne.latitude);
    EXPECT_DOUBLE_EQ(binding.descriptor.box.south, 35 * kDegree);

    GroundGrid ground;
    // About 100021 rows by 31 columns are only some 3 million cells, so it is the length of one
    // axis that is refused here.
    EXPECT_EQ(binding.grid.SizeGrid(ground), 41);
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::outputRangeTooLarge));
    input_test::DemOnlyDatasets datasets;
    // SampleGround refuses such a grid with the same code even when SizeGrid has already failed,
    // and leaves the ground without cells.
    EXPECT_EQ(binding.grid.SampleGround(datasets, ground, nullptr, false), 41);
    EXPECT_EQ(ground.CellCount(), 0u);
    binding.log.Close();

    // Within the limit on each axis, but two blocks 30000 cells apart span 900 million cells
    // that two tiles cannot vouch for.
    LogContents apart;
    apart.flags = 0x08;
    apart.latitude = 35 * kDegree;
    apart.records.push_back({0, {MakeTile(0, 0, DryCell), MakeTile(30000, 30000, DryCell)}});
    ASSERT_EQ(open(apart, "apart"), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    ASSERT_EQ(binding.grid.ComputeBox(), 0);
    // 30031 cells on each axis make about 902 million, while the two blocks hold 1800 between
    // them.
    EXPECT_EQ(binding.grid.SizeGrid(ground), 41);
    EXPECT_EQ(binding.grid.SampleGround(datasets, ground, nullptr, false), 41);
    EXPECT_EQ(ground.CellCount(), 0u);
}

// Records at the given seconds after the reference; the times and records selected.
struct TimesCase
{
    std::vector<int64_t> seconds;
    // Chooses the unit of the selected times: seconds, or whole minutes rounded down.
    bool inSeconds;
    // 0 takes the records as they come; 1 and 2 keep only those on the schedule of output minutes.
    int32_t guideline;
    std::vector<int32_t> times;
    std::vector<int32_t> records;
    std::vector<int32_t> missing; // scheduled minutes reported
};

TEST_F(LogGridTest, OutputTimes)
{
    // In the first case 10 s and 40 s both fall into minute 0; the earlier record is kept and
    // record 1 dropped, while 179 s counts as minute 2. With a guideline, records off the schedule
    // are passed over, such as 25 minutes in the fourth case, which selects nothing and still
    // succeeds. Scheduled minutes without a record are reported only up to the last record. The
    // last case shows the steps: 10 minutes up to 120, 30 up to 360, then 60.
    const TimesCase cases[] = {
        {{10, 40, 60, 179}, false, 0, {0, 1, 2}, {0, 2, 3}, {}},
        {{10, 40, 60}, true, 0, {10, 40, 60}, {0, 1, 2}, {}},
        {{600, 1800, 2400}, false, 1, {10, 30, 40}, {0, 1, 2}, {20}},
        {{1500}, false, 2, {}, {}, {10, 20}},
        {{300, 600, 1200, 1500}, true, 1, {600, 1200}, {1, 2}, {}},
        {{7200, 9000, 21600, 25200}, false, 1, {120, 150, 360, 420}, {0, 1, 2, 3},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 180, 210, 240, 270, 300, 330}},
    };
    int n = 0;
    for (const TimesCase &c : cases)
    {
        LogContents contents;
        for (int64_t s : c.seconds)
            contents.records.push_back({s * 1000, {}});
        const std::string name = "times" + std::to_string(n++);
        ASSERT_EQ(open(contents, name), 0);
        // The log keeps growing over the cases; only the lines from here on belong to this call.
        const size_t before = log().size();
        std::vector<int32_t> times, records;
        ASSERT_EQ(SelectTimes(context, binding.log, 0, contents.startTime, times, records, c.inSeconds, c.guideline),
                  0);
        EXPECT_EQ(times, c.times) << name;
        EXPECT_EQ(records, c.records) << name;
        const std::vector<std::string> lines = log();
        std::vector<std::string> missing(lines.begin() + long(before), lines.end());
        std::vector<std::string> expected;
        for (int32_t d : c.missing)
            expected.push_back(Logged("Warning", pvxexport_msg::timeNotFound, std::to_wstring(d)));
        EXPECT_EQ(missing, expected) << name;
        binding.log.Close();
    }

    // Output times are 32-bit seconds at most: a record 68 years on is a read error.
    LogContents far;
    far.records.push_back({0, {}});
    // One second more than fits in 32 bits. The call below asks for minutes, where the value would
    // fit (about 35.8 million), and must still fail.
    far.records.push_back({(int64_t(INT32_MAX) + 1) * 1000, {}});
    ASSERT_EQ(open(far, "far"), 0);
    std::vector<int32_t> t, r;
    EXPECT_EQ(SelectTimes(context, binding.log, 0, far.startTime, t, r, false, 1), 32);
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::readLogFileFailed));
    binding.log.Close();

    // The schedule beyond a day: 1440, 1620, ..., 4320, 4680, ..., 7200, 7920, ..., 10080, 11520.
    std::vector<int64_t> minutes;
    // The step depends on the minute just added, so a boundary value already uses the longer step:
    // (4320 - 1440) / 180 = 16 puts 4320 at index 16, and the next entry is 4320 + 360 = 4680.
    for (int64_t d = 1440; d <= 12960; d += d < 4320 ? 180 : d < 7200 ? 360 : d < 10080 ? 720 : 1440)
        minutes.push_back(d);
    EXPECT_EQ(minutes[16], 4320);
    EXPECT_EQ(minutes[17], 4680);
    LogContents scheduled;
    for (int64_t m : minutes)
        scheduled.records.push_back({m * 60000, {}});
    ASSERT_EQ(open(scheduled, "schedule"), 0);
    const size_t before = log().size();
    std::vector<int32_t> times, records;
    ASSERT_EQ(SelectTimes(context, binding.log, 0, scheduled.startTime, times, records, false, 1), 0);
    // There is a record at each scheduled minute from 1440 on and at no other, so a wrong step in
    // the schedule would drop a time here or add a warning below.
    ASSERT_EQ(times.size(), minutes.size());
    for (size_t k = 0; k < minutes.size(); ++k)
        EXPECT_EQ(times[k], minutes[k]);
    // The first day's entries have no record: 10 ... 120, 150 ... 360, 420 ... 1380.
    EXPECT_EQ(log().size() - before, 12u + 8u + 17u);
}

// --- Result tiles ---------------------------------------------------------------------------

class TileSetTest : public LogGridTest
{
protected:
    // Opens a log of one record with the tiles.
    void load(const std::vector<Bytes> &tiles, CTileSet &set)
    {
        LogContents contents;
        contents.records.push_back({0, tiles});
        input_test::WriteLog(root + "tiles", contents);
        int error = 0;
        ASSERT_TRUE(reader.Open(path("tiles"), true, error));
        QrvsRecordHeader header;
        ASSERT_EQ(set.Load(reader, 0, header), 0);
        EXPECT_EQ(header.blocks, tiles.size());
    }
    // The stencil starts at the cell itself and the weights keep their defaults, so the tests
    // compare with the values of this one cell.
    static GroundCell at(int32_t column, int32_t row, float ground)
    {
        GroundCell cell;
        cell.column = cell.stencilColumn = column;
        cell.row = cell.stencilRow = row;
        cell.elevation = ground;
        return cell;
    }

    CQrvsLogReader reader;
};

TEST_F(TileSetTest, SampledValuesOfOneCell)
{
    // Cell k of the tile at (-30, 0) and of the tile at (0, 0).
    const auto cells = [](int k) -> TileCell
    {
        // A tile stores its cells row by row, 30 to a row, so k = 30 * row + (column + 30) for
        // this tile; column -1 in row 1 is 30 + 29 = 59.
        switch (k)
        {
        case 29: // column -1, row 0
            return {0x10, 1.0f, 11.0f, 0.5f, -0.25f};
        case 59: // column -1, row 1
            return {0x10, 0.004f, 10.004f, 0.1f, 0.1f};
        case 89: // column -1, row 2
            return {0x30, 0.5f, 9.0f, 1.0f, 1.0f};
        default:
            return {0, 0, 0, 0, 0};
        }
    };
    // Depth is the water level less the output ground, not the tile's own depth: 10.004 - 10.002 =
    // 0.002. The tile's depth only decides, against the threshold, whether the cell is wet. Where
    // the level 9.0 lies below the ground 9.5, the cell stays wet with depth 0, its level is
    // raised to the ground and its velocity is zero. Dry cells, and cells without ground or tile,
    // get -1 and kNoVelocity. Column -31 belongs to the tile at -60, so negative columns must be
    // rounded down, not towards zero.
    struct
    {
        int32_t column, row;
        float ground;
        float threshold;
        float depth, level, u, v;
        uint8_t source;
        bool swept;
    } cases[] = {
        {-1, 0, 10.0f, 0.005f, 1.0f, 11.0f, 0.5f, -0.25f, 255, false},             // from the tile keyed -30
        {-1, 1, 10.0f, 0.005f, -1, -1, kNoVelocity, kNoVelocity, 255, false},      // 0.004 is dry
        {-1, 1, 10.0f, 0, 0.004f, 10.004f, 0.1f, 0.1f, 255, false},                // but wet with -z
        {-1, 1, 10.002f, 0, 0.002f, 10.004f, 0.1f, 0.1f, 255, false},              // depth from the ground
        {-1, 2, 9.5f, 0.005f, 0, 9.5f, 0, 0, 255, true},                           // level below the ground
        {-1, 0, kNoGround, 0.005f, -1, -1, kNoVelocity, kNoVelocity, 255, false},  // no ground
        {0, 0, 0.0f, 0.005f, -1, -1, kNoVelocity, kNoVelocity, 255, false},        // no tile
        {-31, 0, 0.0f, 0.005f, -1, -1, kNoVelocity, kNoVelocity, 255, false},      // no tile
    };
    for (const auto &c : cases)
    {
        CTileSet tiles(c.threshold);
        load({MakeTile(-30, 0, cells)}, tiles);
        // The next case writes the same file again. The set keeps the loaded tile, so sampling
        // needs no open reader.
        reader.Close();
        GroundGrid ground;
        ground.Resize(1, 1);
        ground.cells[0] = at(c.column, c.row, c.ground);
        ValueGrid values;
        MaxGrid maxima;
        // Starts from cleared maxima of the same size as the ground, so that a flag found
        // afterwards comes from this Sample call.
        maxima.Resize(1, 1, MaxCell{});
        tiles.Sample(ground, values, maxima);
        ASSERT_EQ(values.CellCount(), 1u);
        const ValueCell &v = values.cells[0];
        const std::string what = std::to_string(c.column) + "," + std::to_string(c.row) + " on " +
                                 std::to_string(c.ground) + " at " + std::to_string(c.threshold);
        EXPECT_NEAR(v.depth, c.depth, 1e-5) << what;
        EXPECT_NEAR(v.level, c.level, 1e-5) << what;
        EXPECT_NEAR(v.u, c.u, 1e-5) << what;
        EXPECT_NEAR(v.v, c.v, 1e-5) << what;
        EXPECT_EQ(v.source, c.source) << what;
        EXPECT_EQ(maxima.cells[0].flags, c.swept ? 1 : 0) << what;
    }
}

TEST_F(TileSetTest, ALaterTileOfTheSameOriginReplacesTheEarlier)
{
    CTileSet set(0.005f);
    load({MakeTile(30, 30, [](int) { return TileCell{0x10, 1, 5, 0, 0}; }),
          MakeTile(60, 30, [](int) { return TileCell{0x10, 3, 7, 0, 0}; }),
          MakeTile(30, 30, [](int) { return TileCell{0x10, 2, 6, 0, 0}; })},
         set);
    // Three blocks were read, but the first and third share the origin (30, 30) and count as one.
    EXPECT_EQ(set.TileCount(), 2u);
    // Row 59 is the last row of the tile at (30, 30), and the depth 2 comes from its later
    // version. Row 60, checked below, is already outside, where no tile exists.
    const TileSample s = set.Lookup(at(45, 59, 0));
    EXPECT_TRUE(s.wet);
    EXPECT_FLOAT_EQ(s.depth, 2);
    EXPECT_FLOAT_EQ(set.Lookup(at(60, 30, 0)).level, 7);
    EXPECT_FALSE(set.Lookup(at(45, 60, 0)).wet);
}

TEST_F(TileSetTest, AShortRecordIsAReadError)
{
    LogContents contents;
    // The header declares three blocks while the record holds one, so loading runs out of data at
    // the second.
    contents.records.push_back({0, {MakeTile(0, 0, DryCell)}, 3});
    input_test::WriteLog(root + "short", contents);
    int error = 0;
    ASSERT_TRUE(reader.Open(path("short"), true, error));
    CTileSet set(0.005f);
    QrvsRecordHeader header;
    EXPECT_EQ(set.Load(reader, 0, header), 32);
    EXPECT_EQ(set.Load(reader, 1, header), 32) << "no such record";
    EXPECT_EQ(log().back(), Logged("Error", pvxexport_msg::readLogFileFailed));
}

// Boundary cells (mask bit 0 clear) take the values of their wet valid neighbour with the highest
// level, a later one in the order winning a tie, and carry its direction code.
TEST_F(TileSetTest, BoundaryCellsTakeTheirHighestWetNeighbour)
{
    BoundaryMask mask;
    BoundaryMask::Record record{};
    for (int k = 0; k < 900; ++k)
        record[8 + k] = 1;
    // Boundary cells: (5, 5), (10, 10) and its east neighbour (11, 10), (20, 20), and (29, 0) by the
    // tile at (30, 0), which has no mask.
    for (const auto &[column, row] : {std::pair{5, 5}, {10, 10}, {11, 10}, {20, 20}, {29, 0}})
        record[8 + row * 30 + column] = 6;
    // The mask's key is the tile's first cell, as in the log. Inside the record the flags start at
    // byte 8, in the same row order as the tile's cells.
    mask.tiles[{0, 0}] = record;
    const auto cells = [](int k) -> TileCell
    {
        const int column = k % 30, row = k / 30;
        if (column == 4 && row == 5) // west of (5, 5): direction 5
            return {0x11, 1, 12, 1, 1};
        if (column == 6 && row == 5) // east of (5, 5), the same level: direction 1 comes later
            return {0x12, 2, 12, 2, 2};
        if (column == 5 && row == 4) // south, lower
            return {0x10, 3, 11, 3, 3};
        if (column == 11 && row == 10) // a boundary cell is no source, however high
            return {0x10, 9, 99, 9, 9};
        if (column == 9 && row == 11) // north-west of (10, 10): direction 6
            return {0x14, 4, 13, 4, 4};
        if (column == 19 && row == 19) // too shallow
            return {0x10, 0.001f, 50, 0, 0};
        return {0, 0, 0, 0, 0};
    };
    CTileSet set(0.005f, &mask);
    // Only cell (30, 0) of the second tile is wet. It is the east neighbour of (29, 0), so the
    // search has to cross from one tile into the other.
    load({MakeTile(0, 0, cells), MakeTile(30, 0, [](int k) { return TileCell{0x18, k == 0 ? 5.0f : 0.0f, 7, 5, 5}; })},
         set);
    // (5, 5) has two neighbours at level 12 and takes the later, eastern one with depth 2 and
    // flags 0x12. (10, 10) ignores the 99 of its boundary neighbour and takes 13 from the
    // north-west. (20, 20) finds only water below the threshold: source 0 and all values zero. (4,
    // 5) is no boundary cell, keeps its own values and has source 255.
    struct
    {
        int32_t column, row;
        uint8_t source;
        float depth, level;
        uint8_t flags;
    } cases[] = {
        {5, 5, 1, 2, 12, 0x12}, {10, 10, 6, 4, 13, 0x14}, {20, 20, 0, 0, 0, 0}, {29, 0, 1, 5, 7, 0x18},
        {4, 5, 255, 1, 12, 0x11},
    };
    for (const auto &c : cases)
    {
        const CTileSet::Node *node = set.Find(c.column, c.row);
        ASSERT_NE(node, nullptr);
        // Valid as an index because all the cases lie in the tile at (0, 0), where the column and
        // row are already relative to the tile.
        const size_t k = size_t(c.row) * 30 + size_t(c.column);
        EXPECT_EQ(node->source[k], c.source) << c.column << "," << c.row;
        // The neighbour's values are written into the loaded tile itself, so they are read back
        // here at the record's raw offsets.
        EXPECT_FLOAT_EQ(pvx_bytes::GetF32(node->tile + kTileDepthOffset + 4 * k), c.depth) << c.column;
        EXPECT_FLOAT_EQ(pvx_bytes::GetF32(node->tile + kTileLevelOffset + 4 * k), c.level) << c.column;
        EXPECT_EQ(node->tile[kTileFlagsOffset + k], c.flags) << c.column;
    }
    // The source byte reaches the sampled value also where the cell is dry.
    GroundGrid ground;
    ground.Resize(1, 1);
    ground.cells[0] = at(20, 20, 0);
    ValueGrid values;
    MaxGrid maxima;
    set.Sample(ground, values, maxima);
    // Source 0 with depth -1 tells a boundary cell that found no wet neighbour from an ordinary
    // dry cell, which carries 255.
    EXPECT_EQ(values.cells[0].source, 0);
    EXPECT_FLOAT_EQ(values.cells[0].depth, -1);
}

// With a water level that is linear in the plane, bilinear sampling gives the plane's value at
// the output cell's centre, on both axes, whichever side of its cell's centre it lies.
TEST_F(TileSetTest, InterpolationReproducesALinearLevel)
{
    const auto level = [](double x, double y) { return 20 + 0.1 * x + 0.2 * y; }; // x, y in cells
    const auto cells = [&](int k) -> TileCell
    {
        const int column = k % 30, row = k / 30;
        // A tile's values belong to the cell centres, hence the added halves. The velocities are
        // the bare column and row, so at a point gx the interpolated u is gx - 0.5.
        return {0x10, 5, float(level(column + 0.5, row + 0.5)), float(column), float(row)};
    };
    LogContents contents;
    contents.flags = 0x08;
    contents.latitude = 35 * kDegree;
    contents.longitude = 139 * kDegree;
    contents.records.push_back({0, {MakeTile(0, 0, cells)}});
    binding.descriptor.meshCode.Set(400); // 2.5 m cells over 10 m ones
    ASSERT_EQ(open(contents), 0);
    ASSERT_EQ(binding.grid.ChooseGrid(), 0);
    ASSERT_EQ(binding.grid.ScanExtents(), 0);
    ASSERT_EQ(binding.grid.ComputeBox(), 0);

    // Ground at 0 m everywhere through a terrain over the whole tile.
    ProjectTerrain terrain;
    terrain.projection = binding.projection;
    terrain.cellSize = binding.cellSize;
    // The terrain covers cells -10 to 40, 50 on each axis as resized below. The margin around the
    // tile's 30 cells holds the box, which reaches about 30.5 cells plus one output step.
    terrain.first[0] = terrain.first[1] = -10;
    terrain.end[0] = terrain.end[1] = 40;
    terrain.values.Resize(50, 50, 0);
    terrain.loaded = true;
    input_test::DemOnlyDatasets datasets;
    GroundGrid ground;
    ASSERT_EQ(binding.grid.SampleGround(datasets, ground, &terrain, true), 0);
    ASSERT_GT(ground.rows, 100);

    CTileSet set(0.005f);
    QrvsRecordHeader header;
    ASSERT_EQ(set.Load(binding.log, 0, header), 0);
    ValueGrid values;
    MaxGrid maxima;
    set.Sample(ground, values, maxima);
    int checked = 0, below = 0, above = 0;
    for (int32_t i = 0; i < ground.rows; ++i)
        for (int32_t j = 0; j < ground.columns; ++j)
        {
            const GroundCell &g = ground.At(i, j);
            const ORVA::latlon centre(binding.descriptor.box.south + (i + 0.5) * binding.descriptor.deltaLatitude,
                                      binding.descriptor.box.west + (j + 0.5) * binding.descriptor.deltaLongitude);
            const Projection::PlanePoint p = binding.projection->ToPlane(centre);
            const double gx = p.x / binding.cellSize.x, gy = p.y / binding.cellSize.y;
            // The cell is the one containing the point. The stencil starts at the nearest centre
            // to the lower left, which may be in the cell before: gx = 7.3 gives column 7, stencil
            // 6 and weight 0.8, while gx = 7.8 gives stencil 7 and weight 0.3.
            ASSERT_EQ(g.column, int32_t(std::floor(gx)));
            ASSERT_EQ(g.row, int32_t(std::floor(gy)));
            // The stencil's lower-left centre plus the weight is the point, on each axis.
            EXPECT_NEAR(g.stencilColumn + 0.5 + g.fx, gx, 1e-5);
            EXPECT_NEAR(g.stencilRow + 0.5 + g.fy, gy, 1e-5);
            EXPECT_TRUE(g.fx >= 0 && g.fx < 1 && g.fy >= 0 && g.fy < 1);
            (g.stencilColumn == g.column ? above : below) += 1;
            // Inside the tile, half a cell away from its edge, all four corners are wet.
            if (gx < 1 || gx > 29 || gy < 1 || gy > 29)
                continue;
            const ValueCell &v = values.At(i, j);
            EXPECT_NEAR(v.level, level(gx, gy), 1e-4) << i << "," << j;
            // The ground is at 0, so depth equals level; the constant depth 5 in the tile must not
            // show through.
            EXPECT_NEAR(v.depth, level(gx, gy), 1e-4);
            EXPECT_NEAR(v.u, gx - 0.5, 1e-4);
            EXPECT_NEAR(v.v, gy - 0.5, 1e-4);
            ++checked;
        }
    // Keeps the test from passing with nearly all points skipped: 28 inner cells at four points
    // each give about 112 * 112 = 12544 checks. The next two counts make sure that points on both
    // sides of the cell centres took part.
    EXPECT_GT(checked, 5000);
    EXPECT_GT(below, 1000);
    EXPECT_GT(above, 1000);
}
} // namespace
} // namespace log_grid_tests
