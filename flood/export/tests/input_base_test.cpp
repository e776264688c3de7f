// The reader base: mesh codes, the maxima and threshold times of the output cells, and the
// station and metadata tables of an output case folder.
#include "input_test_util.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/input_base.h>
#include <pvx/pvxexport_messages.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{
// A reader with nothing to read.
class PlainInput : public CInputBase
{
public:
    using CInputBase::CInputBase;
    // All three overrides return 0 and leave their grids alone, so what the tests below observe
    // comes from the base class itself.
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t, ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadFinal(MaxGrid &) override { return 0; }
};

TEST(MeshCodes, SizesKindsAndCharacters)
{
    // In the rows that divide evenly, metres times size is 1000, such as 5 x 200. 22.5 m lies
    // midway between 20 m (size 50) and 25 m (size 40), and the larger size wins. Lengths outside
    // 1 to 1000 m end at the nearest limit: 0.01 gives 1000 and 1e9 gives 1.
    struct
    {
        double metres;
        int32_t size, kind, character;
    } cases[] = {
        {5, 200, 3, '2'},   {10, 100, 2, '7'}, {125, 8, 1, 0},    {22.5, 50, 2, '6'}, // the tie with 40
        {1000, 1, 1, 0},    {1, 1000, 3, '7'}, {40, 25, 2, '5'},  {4, 250, 3, '5'},
        {0.01, 1000, 3, '7'}, {1e9, 1, 1, 0},
    };
    for (const auto &c : cases)
    {
        const int32_t size = ChooseMeshSize(c.metres);
        EXPECT_EQ(size, c.size) << c.metres;
        MeshCode code;
        EXPECT_TRUE(code.Set(size));
        EXPECT_EQ(code.kind, c.kind) << c.metres;
        EXPECT_EQ(code.character, c.character) << c.metres;
    }
    MeshCode code;
    // A valid size is set first, so that the zeros checked after Set(3) prove that a refused size
    // clears the earlier code instead of leaving it in place.
    code.Set(200);
    EXPECT_FALSE(code.Set(3));
    EXPECT_EQ(code.kind, 0);
    EXPECT_EQ(code.character, 0);
    EXPECT_FALSE(code.Set(0));
}

// Rise and fall times of each threshold over a series of depths at times 10, 20, ...
TEST(MaxGrids, RiseAndFallTimesOfEachThreshold)
{
    struct
    {
        std::vector<float> depths;
        // Entries run from the highest threshold to the lowest: 0.5, 0.3, 0.05, 0.01. -1 means the
        // threshold was never reached. In the first row 0.02 at time 20 reaches only the last one,
        // 0.6 at time 30 reaches the other three, and 0.4 at time 40 ends the period of 0.5 alone.
        int32_t rise[4], fall[4];
    } cases[] = {
        // Rises through every threshold and falls back; the last fall is closed by Finish.
        {{0.0f, 0.02f, 0.6f, 0.4f, 0.1f, 0.0f}, {30, 30, 30, 20}, {40, 50, 60, 60}},
        // Still above 0.05 at the end: last time + last step.
        {{0.2f, 0.06f}, {-1, -1, 10, 10}, {-1, -1, 30, 30}},
        // No data counts as below every threshold; a second rise keeps the first rise time.
        {{0.35f, -1.0f, 0.35f}, {-1, 10, 10, 10}, {-1, 40, 40, 40}},
        // Exactly on a threshold reaches it.
        {{0.01f, 0.0f}, {-1, -1, -1, 10}, {-1, -1, -1, 20}},
    };
    for (const auto &c : cases)
    {
        MaxGrid maxima;
        maxima.Resize(1, 1, MaxCell{});
        ValueGrid values;
        values.Resize(1, 1);
        int32_t t = 10;
        for (float depth : c.depths)
        {
            values.cells[0].depth = depth;
            values.cells[0].u = values.cells[0].v = 0;
            maxima.Accumulate(t, values);
            t += 10;
        }
        // Finish has to run before the fall times are read, because a cell may still be wet after
        // the last step. In the second row the last time is 20 and the last step 10, so the open
        // periods end at 30.
        maxima.Finish();
        const MaxCell &cell = maxima.cells[0];
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(cell.rise[k], c.rise[k]) << k << " of " << c.depths.size();
            EXPECT_EQ(cell.fall[k], c.fall[k]) << k << " of " << c.depths.size();
        }
    }
}

TEST(MaxGrids, MaximaFirstTimeAndTheFirstStep)
{
    MaxGrid maxima;
    maxima.Resize(1, 2, MaxCell{});
    ValueGrid values;
    values.Resize(1, 2);
    // The last three values are u, v and the source: 3 and 4 give the speed 5 expected below.
    // cells[1] is left as Resize made it, which counts as no data, so this step does not set its
    // firstTime.
    values.cells[0] = {0.2f, 5, 3, 4, 7};
    maxima.Accumulate(0, values);
    EXPECT_EQ(maxima.lastStep, 1) << "the first step runs from -1";
    values.cells[0] = {0.5f, 5, 0, 1, 2};
    // A depth of 0 is data, unlike the untouched cell of the step before: it sets firstTime to 6
    // and raises the maximum to 0.
    values.cells[1].depth = 0;
    values.cells[1].u = values.cells[1].v = 0;
    maxima.Accumulate(6, values);
    // The depth equals the maximum already held, so neither its time (6) nor its source (2) may
    // change; only a greater depth replaces them. The step becomes 9 - 6 = 3.
    values.cells[0] = {0.5f, 5, 0, 0, 9};
    maxima.Accumulate(9, values);
    EXPECT_EQ(maxima.lastTime, 9);
    EXPECT_EQ(maxima.lastStep, 3);
    const MaxCell &a = maxima.cells[0];
    EXPECT_FLOAT_EQ(a.maxDepth, 0.5f);
    EXPECT_EQ(a.timeOfMaxDepth, 6) << "the first time the maximum was reached";
    EXPECT_EQ(a.sourceAtMaxDepth, 2);
    EXPECT_FLOAT_EQ(a.maxSpeed, 5);
    EXPECT_FLOAT_EQ(a.uAtMaxSpeed, 3);
    EXPECT_FLOAT_EQ(a.vAtMaxSpeed, 4);
    EXPECT_EQ(a.firstTime, 0);
    EXPECT_EQ(maxima.cells[1].firstTime, 6);
    EXPECT_FLOAT_EQ(maxima.cells[1].maxDepth, 0);
}

TEST(MaxGrids, MergeKeepsTheLargerValuesAndTheLongerPeriod)
{
    MaxCell mine;
    mine.maxDepth = 1;
    mine.sourceAtMaxDepth = 3;
    mine.maxSpeed = 2;
    mine.uAtMaxSpeed = 2;
    mine.vAtMaxSpeed = 0;
    mine.firstTime = 5;
    mine.timeOfMaxDepth = 7;
    mine.flags = 0;
    // A rise of 0 is a real time and only -1 means no period, so the other cell's 0 to 11 and this
    // cell's 0 to 10 both have to count.
    const int32_t myRise[4] = {10, 10, -1, 0}, myFall[4] = {20, 30, -1, 10};
    MaxCell other = mine;
    other.maxDepth = 2;
    other.sourceAtMaxDepth = 5;
    other.maxSpeed = 1;
    other.firstTime = 1;
    other.timeOfMaxDepth = 2;
    other.flags = 1;
    const int32_t otherRise[4] = {0, 40, 50, -1}, otherFall[4] = {11, 60, 55, -1};
    for (int k = 0; k < 4; ++k)
    {
        mine.rise[k] = myRise[k];
        mine.fall[k] = myFall[k];
        other.rise[k] = otherRise[k];
        other.fall[k] = otherFall[k];
    }
    // Depth and speed are merged independently: the depth and its source come from the other cell,
    // while the speed stays. Both firstTime and timeOfMaxDepth keep this cell's values, even
    // though the greater depth was the other's.
    mine.Merge(other);
    EXPECT_FLOAT_EQ(mine.maxDepth, 2);
    EXPECT_EQ(mine.sourceAtMaxDepth, 5);
    EXPECT_FLOAT_EQ(mine.maxSpeed, 2);
    EXPECT_EQ(mine.flags, 1);
    EXPECT_EQ(mine.firstTime, 5);
    EXPECT_EQ(mine.timeOfMaxDepth, 7);
    // 0.5: 11 against 10, longer; 0.3: 20 against 20, equal keeps this; 0.05: this had none;
    // 0.01: the other had none.
    const int32_t rise[4] = {0, 10, 50, 0}, fall[4] = {11, 30, 55, 10};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(mine.rise[k], rise[k]) << k;
        EXPECT_EQ(mine.fall[k], fall[k]) << k;
    }
}

TEST(MaxGrids, ResizeCopiesThePrototypeIntoNewCells)
{
    MaxGrid maxima;
    MaxCell proto;
    proto.maxDepth = 4;
    maxima.Resize(1, 2, proto);
    maxima.cells[0].maxDepth = 1;
    // The prototype reaches only the cells that are added. Cell 0 keeps its edited 1, cell 1 keeps
    // the 4 of the first prototype, and cell 2 starts with the -1 of a default MaxCell.
    maxima.Resize(2, 2, MaxCell{});
    ASSERT_EQ(maxima.CellCount(), 4u);
    EXPECT_FLOAT_EQ(maxima.cells[0].maxDepth, 1);
    EXPECT_FLOAT_EQ(maxima.cells[1].maxDepth, 4);
    EXPECT_FLOAT_EQ(maxima.cells[2].maxDepth, -1);
}

TEST(InputBase, DefaultsAndOptions)
{
    CConvContext context;
    PlainInput input(context);
    EXPECT_FLOAT_EQ(input.depthThreshold, 0.005f);
    EXPECT_EQ(input.grid.zone, -1);
    ORVA::CStringW options;
    CIOBase::LongOptions longOptions;
    EXPECT_EQ(input.GetOptions(options, longOptions), L"hz");
    EXPECT_TRUE(longOptions.empty());
    const wchar_t *argv[] = {L"p", nullptr};
    ORVA::CGetOptions parser(1, argv, L"hz");
    // The option letter is passed directly, so the parser needs no real arguments. 'h' ends with
    // code 4, while 'z' returns 0 to go on and sets the depth threshold to 0; the default
    // therefore has to be checked before this point.
    EXPECT_EQ(input.OnOption(parser, L'h'), 4);
    EXPECT_EQ(input.OnOption(parser, L'z'), 0);
    EXPECT_FLOAT_EQ(input.depthThreshold, 0);

    input.grid.box = {0.1, 0.2, 0.3, 0.4};
    input.grid.deltaLatitude = 0.01;
    input.grid.deltaLongitude = 0.02;
    ORVA::latlon p;
    // Indices are row, then column, counted from the box's first two values. The centre adds half
    // a cell: 0.1 + 2.5 x 0.01 = 0.125 and 0.2 + 3.5 x 0.02 = 0.27. The corner uses the whole
    // indices, giving 0.12 and 0.26.
    input.GetCellCenter(p, 2, 3);
    EXPECT_DOUBLE_EQ(p.latitude, 0.125);
    EXPECT_DOUBLE_EQ(p.longitude, 0.27);
    input.GetCellCorner(p, 2, 3);
    EXPECT_DOUBLE_EQ(p.latitude, 0.12);
    EXPECT_DOUBLE_EQ(p.longitude, 0.26);
}

class SideTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        input_test::OpenTestLog(root, L"tables");
        input.outputFolder = ORVA::pathname(pvx_test::wide(root).c_str());
        input.outputFolder.slash_to_backsl();
        // The time zone is a global that the station test changes; TearDown puts this saved value
        // back so that later tests in the same process do not inherit it.
        bias = ORVA::systime::g_timezone;
    }
    void TearDown() override { ORVA::systime::g_timezone = bias; }

    void write_cp932(const std::string &name, const std::wstring &text)
    {
        std::string bytes;
        ASSERT_TRUE(platform::append_encoded(932, text, bytes));
        pvx_test::write_file(root + name, bytes);
    }
    std::wstring read_cp932(const std::string &name)
    {
        std::wstring text;
        EXPECT_TRUE(platform::append_decoded(932, pvx_test::read_file(root + name), text));
        return text;
    }
    std::vector<std::string> log() { return pvx_test::log_lines(root + "tables.log"); }
    static std::string message(uint32_t id, const std::wstring &a = L"", const std::wstring &b = L"")
    {
    // Lines show their paths as the system writes them.
        return pvx_test::shown(pvx_test::utf8(PvxFormatMessage(id, a.c_str(), b.c_str()).GetString()));
    }

    platform_test::scratch_folder scratch;
    std::string root;
    // Must be declared before input, which is constructed from it; members are initialised in the
    // order of their declaration.
    CConvContext context;
    PlainInput input{context};
    ORVA::milliseconds bias{0};
};

TEST_F(SideTables, StationListGetsItsBreachTimeColumn)
{
    ASSERT_EQ(::mkdir((root + "KENSAKU").c_str(), 0755), 0);
    write_cp932("KENSAKU/WL_STATION.CSV", L"破堤点No,名称,a,b,c,d\n"
                                          L"st1,one,1,2,3,4\n"
                                          L"short,1,2,3,4\n"
                                          L"ST2,two,1,2,3,4,old,extra\n");
    ASSERT_TRUE(input.LoadStations());
    ASSERT_EQ(input.stations.size(), 3u);
    EXPECT_EQ(pvx_test::utf8(input.stations[0].fields[6]), "破堤時刻");
    EXPECT_TRUE(input.stations[1].fields[6].IsEmpty());
    EXPECT_EQ(pvx_test::utf8(input.stations[2].fields[6]), "old");
    const std::wstring path = pvx_test::wide(root) + L"KENSAKU\\WL_STATION.CSV";
    std::wstring kernelPath = path;
    for (wchar_t &c : kernelPath)
        if (c == L'/')
            c = L'\\';
    EXPECT_EQ(log(), (std::vector<std::string>{"Warning: " + message(pvxexport_msg::invalidFileFormat, kernelPath, L"3")}));

    // 2015-07-01 00:00 local time at UTC+9, written in the zone's local time.
    ORVA::systime::g_timezone = ORVA::hours(-9);
    // 95 minutes after midnight is 01:35, written as 1507010135: two digits each for year, month,
    // day, hour and minute. The name matches without regard to case, and the new time replaces
    // "old" in that row only.
    input.timeOrigin = ORVA::systime(2015, 7, 1, 0, 0, 0, 0, ORVA::hours(-9)) + ORVA::minutes(95);
    ASSERT_TRUE(input.SaveStations(L"st2"));
    EXPECT_EQ(read_cp932("KENSAKU/WL_STATION.CSV"), L"破堤点No,名称,a,b,c,d,破堤時刻\r\n"
                                                    L"st1,one,1,2,3,4,\r\n"
                                                    L"ST2,two,1,2,3,4,1507010135\r\n");

    EXPECT_FALSE(input.SaveStations(L"nowhere"));
    EXPECT_EQ(log().back(), "Warning: " + message(pvxexport_msg::undefinedEntry, L"nowhere"));
    input.stations.clear();
    const size_t lines = log().size();
    EXPECT_FALSE(input.SaveStations(L"nowhere"));
    EXPECT_EQ(log().size(), lines) << "an empty list says nothing";
}

TEST_F(SideTables, MetadataRowsAndMissingEntries)
{
    write_cp932("METADATA.CSV", L"title,main,流域\n"
                                L"a,b,c,d\n"
                                L"short,row\n"
                                L"title,main,later\n");
    // Has to come before LoadMetadata, since it checks that a lookup in an empty table returns
    // nothing and logs nothing.
    EXPECT_EQ(input.GetMetadata(L"x", L"y"), std::nullopt);
    EXPECT_TRUE(log().empty()) << "an empty table says nothing";
    ASSERT_TRUE(input.LoadMetadata());
    EXPECT_EQ(pvx_test::utf8(input.GetMetadata(L"a", L"b").value()), "c,d");
    EXPECT_EQ(pvx_test::utf8(input.GetMetadata(L"title", L"main").value()), "later");
    // Now that the table has entries, a failed lookup logs a warning, the third line expected
    // below.
    EXPECT_EQ(input.GetMetadata(L"short", L"row"), std::nullopt);
    std::wstring path = pvx_test::wide(root) + L"METADATA.CSV";
    for (wchar_t &c : path)
        if (c == L'/')
            c = L'\\';
    EXPECT_EQ(log(), (std::vector<std::string>{"Warning: " + message(pvxexport_msg::invalidFileFormat, path, L"2"),
                                               "Warning: " + message(pvxexport_msg::invalidFileFormat, path, L"3"),
                                               "Warning: " + message(pvxexport_msg::undefinedEntry, L"short, row")}));
}

TEST_F(SideTables, MissingFilesAreWarnings)
{
    EXPECT_FALSE(input.LoadStations());
    EXPECT_FALSE(input.LoadMetadata());
    const std::vector<std::string> lines = log();
    // Each failed load adds exactly one line to the log.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 9), "Warning: ");
}
} // namespace
