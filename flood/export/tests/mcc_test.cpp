// MCC result folders: the reader on a hand-written folder (times, cells, maxima, danger zones,
// the event and every refusal), the writer's exact files through "mcc2mcc", and the round trips
// of a simulation log through "mcc", "mcc2mcc", "mcc2csv" and "mcc2nc".
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/export_mcc.h>
#include <pvx/export_nc.h>
#include <pvx/input_log.h>
#include <pvx/input_mcc.h>
#include <pvx/pvxexport_messages.h>

#include <orva/find_file.h>
#include <orva/profile.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>
#include <netcdf.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace mcc_tests
{
namespace
{
using log_input_test::CsvArguments;
using pvx_test::backslashed;
using pvx_test::file_exists;
namespace msg = pvxexport_msg;

// Fixed 10-character columns: numbers right-aligned, "" a blank field.
std::string Columns(const std::vector<std::string> &fields)
{
    // Each field becomes ten characters, so the count of fields sets the length of the line the
    // reader judges: four fields give 40 characters, five give 50. A field longer than ten
    // characters would widen its column and shift those after it.
    std::string line;
    for (const std::string &f : fields)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%10s", f.c_str());
        line += text;
    }
    return line;
}

// The folder of the reader's tests: 3 columns x 2 rows of 50 m cells from 35.5 N 139.75 E.
// Mesh ids: 1 (north-west, 10 m), 2 (11 m, a 40-character line), 3 (flag 0), 4 (south-west,
// 13 m), 5 (a blank elevation); the south-east cell has no line.
std::map<std::string, std::string> FolderFiles()
{
    // The map goes from file name to content. Tests edit an entry, or erase it, before WriteFolder
    // puts the files on disk.
    std::map<std::string, std::string> f;
    f["location.ini"] =
        "[Location]\r\nXLLCORNER=139.75\r\nYLLCORNER=35.5\r\nNCOLS=3\r\nNROWS=2\r\nCELLSIZE=50\r\n";
    // The fields are id, column, row, elevation and an optional flag. Columns and rows count from
    // 1 with row 1 in the north, so mesh 4 at column 1, row 2 ends up in row 0 of the reader's
    // grid, which counts from the south.
    f["domain.dat"] = Columns({"1", "1", "1", "10.000", "1"}) + "\r\n" + Columns({"2", "2", "1", "11.000"}) +
                      "\r\n" + Columns({"3", "3", "1", "12.000", "0"}) + "\r\n" +
                      Columns({"4", "1", "2", "13.000"}) + "\r\n" + Columns({"5", "2", "2", ""}) + "\r\n";
    // Mesh 1 wet; mesh 2 written as the depth threshold (so from above it); mesh 4 wet with a blank
    // u; mesh 5 without depth. At 120 minutes mesh 2 is written below the threshold.
    f["0060min.dat"] = "\r\n         4\r\n" + Columns({"1", "10.000", "0.500", "10.500", "0.300", "0.400"}) +
                       "\r\n" + Columns({"2", "11.000", "0.005", "11.005", "0.200", "0.100"}) + "\r\n" +
                       Columns({"4", "13.000", "0.200", "13.200", "", "0.100"}) + "\r\n" +
                       Columns({"5", "0.000", "", "", "", "0.100"}) + "\r\n";
    // The upper-case name must be taken as a time file too: the tests expect 120 minutes from it.
    f["0120MIN.DAT"] = "\r\n         2\r\n" + Columns({"1", "10.000", "0.100", "10.100", "0.000", "-0.000"}) +
                       "\r\n" + Columns({"2", "11.000", "0.004", "11.004", "0.200", "0.100"}) + "\r\n";
    // This name and the next resemble time files but must be passed over: the tests expect just
    // the times 60 and 120.
    f["60.dat"] = "not a time file";
    f["0060min.dat.bak"] = "not a time file";
    // Mesh 1 with the velocity columns, halves of minutes in its times; mesh 2 written as the
    // threshold without them, its duration longer than its fall time, three fall times never
    // reached (0.0); mesh 4 never wet.
    f["maxvalue_2D.dat"] =
        Columns({"", "Hmax", "UVmax", "HUV2max", "tst", "tmax", "t50cm", "t30cm", "t5cm", "t1cm", "t50cm_ela",
                 "umax", "vmax"}) +
        "\r\n" +
        Columns({"1", "0.500", "0.500", "0.000", "30.4", "30.5", "120.0", "130.0", "140.0", "150.0", "60.0",
                 "0.300", "0.400"}) +
        "\r\n" +
        Columns({"2", "0.005", "0.200", "0.000", "10.0", "10.0", "50.0", "0.0", "0.0", "0.0", "80.0"}) +
        "\r\n";
    // DX is 2.25 / 3600 and DY 1.5 / 3600 degrees, the size of a 50 m cell. The first row of
    // values is the northern one. 257 is there to show that the low byte is kept: 257 - 256 = 1.
    f["DZone.asc"] = "NCOLS 3\r\nNROWS 2\r\nXLLCORNER 139.75\r\nYLLCORNER 35.5\r\nDX 0.000625\r\n"
                     "DY 0.000416666666666667\r\nNODATA_VALUE -1\r\n1 0 -1\r\n3 -5 257\r\n";
    return f;
}

// Replaces line n (from 1) of the text's CR LF lines.
void ReplaceLine(std::string &text, int n, const std::string &line)
{
    // Each turn steps over one CR LF, so begin ends at the first character of line n. That line
    // must exist and end in CR LF itself. The line end is kept; only the text before it is
    // exchanged.
    size_t begin = 0;
    for (int k = 1; k < n; ++k)
        begin = text.find("\r\n", begin) + 2;
    text.replace(begin, text.find("\r\n", begin) - begin, line);
}

// Changes the first occurrence only. When the text sought is absent the assertion fails the test
// and leaves this helper with the text unchanged, so a test case cannot silently run on an
// unedited file.
void ReplaceText(std::string &text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Keeps the input in "mcc", the output in "out" and the log beside them, all below one scratch
// folder. Read copies what the reader found into the members, since the reader and its context end
// with the call.
class MccFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path();
        folder = root + "/mcc";
        static_cast<void>(PvxexportMessages());
        // The refusal tests look for lines beginning with "Error: " and for texts formatted by
        // key, so the language has to be set before anything is logged.
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        log.set_priority(ORVA::syslog_debug);
        // The log lies in the scratch folder itself, not in the input folder, so it never stands
        // among the files being read. Logged opens it again by this name.
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, L"mcc", L".log"));
        files = FolderFiles();
    }

    // The folder's files, and "bp.ini" through the kernel's profile functions.
    void WriteFolder(double latitude = 35.501, double longitude = 139.751, int mark = 3)
    {
        ::mkdir(folder.c_str(), 0777);
        // Writes what the map holds and removes nothing, so a file from an earlier call stays when
        // its entry has been erased. A test that needs a file to be absent must delete it first.
        // The mkdir above may find the folder already there, hence its result is not looked at.
        for (const auto &[name, text] : files)
            pvx_test::write_file(folder + "/" + name, text);
        const std::wstring bp = pvx_test::wide(folder + "/bp.ini");
        const wchar_t *file = bp.c_str();
        ORVA::WriteLocalProfileDouble(file, L"BP", L"破堤点座標_緯度", latitude);
        ORVA::WriteLocalProfileDouble(file, L"BP", L"破堤点座標_経度", longitude);
        // The blanks around the name are deliberate: the title must come back without them.
        ORVA::WriteLocalProfileString(file, L"BP", L"名称_basename", L" 右岸12.5km ");
        ORVA::WriteLocalProfileString(file, L"BP", L"レイヤー名_basename", L"R12_5");
        ORVA::WriteLocalProfileString(file, L"BP", L"breakpoint_position_name", L"破堤点A");
        ORVA::WriteLocalProfileInt(file, L"BP", L"シンボルマーク番号", mark);
    }

    // The reader on the folder behind an MCC writer (or, with csv, a CSV writer): the option
    // pass, Open, both time steps and the maxima. The first non-zero result.
    int32_t Read(bool csv = false)
    {
        // The input folder is the last argument, so further options are inserted at the front.
        std::vector<std::string> arguments = {"-L", folder, "-o", root + "/out", folder};
        if (csv)
            arguments.insert(arguments.begin(), {"-n", "X"});
        const CsvArguments args(arguments);
        CConvContext context;
        // The reader is built on the context and the writer on both, which fixes the order here
        // and the reverse order of the clean-up below.
        CInputMCC reader(context);
        std::unique_ptr<CExportBase> writer;
        if (csv)
            writer = std::make_unique<CExportCSV>(reader, context);
        else
            writer = std::make_unique<CExportMCC>(reader, context);
        // The code gates each later stage, so the first refusal is what the caller gets. The
        // copies into the members still take place after a failure and then hold whatever the
        // reader had by that point.
        int32_t code = ParseWriterOptions(*writer, args.count(), args.argv());
        if (code == 0)
            code = reader.Open(false, false);
        // Sized only now, because the grid's rows and columns come from Open. A fresh grid for
        // each call keeps the values of an earlier Read out of the result.
        maxima = MaxGrid{};
        maxima.Resize(reader.groundGrid.rows, reader.groundGrid.columns, MaxCell{});
        steps.assign(2, ValueGrid{});
        // k is the index of a time, not its minutes: 0 stands for 60 and 1 for 120. The fixed
        // count of two matches the two time files of FolderFiles.
        for (int32_t k = 0; code == 0 && k < 2; ++k)
            code = reader.ReadStep(k, steps[size_t(k)], maxima);
        // Runs after the steps on the same grid, so the maxima the tests see are those left by
        // both stages.
        if (code == 0)
            code = reader.ReadFinal(maxima);
        times = reader.outputTimes;
        ground = reader.groundGrid;
        grid = reader.grid;
        event = reader.eventPosition;
        titles = {pvx_test::utf8(reader.seriesTitle), pvx_test::utf8(reader.eventCode),
                  pvx_test::utf8(reader.eventTitle)};
        // The cast holds only because csv decided above which class was created. After a read with
        // the MCC writer, symbolMark keeps its former value.
        if (csv)
            symbolMark = static_cast<CExportCSV &>(*writer).SymbolMark();
        // The writer refers to the reader and the context, so it is destroyed before the context
        // is closed.
        writer.reset();
        context.Close();
        return code;
    }

    // Searches the whole log, not just what the last Read added, and accepts the text anywhere
    // within a line. Expected texts therefore need enough detail, such as a path or a key, to tell
    // the cases apart.
    bool Logged(const std::string &text) const
    {
        // Lines show their paths as the system writes them.
        for (const std::string &line : pvx_test::log_lines(root + "/mcc.log"))
            if (line.find(pvx_test::shown(text)) != std::string::npos)
                return true;
        return false;
    }
    template <class... Args> static std::string Text(uint32_t key, const Args &...args)
    {
        // Expected messages are built by the same formatter the program uses, so a test names a
        // key and its arguments instead of repeating the wording.
        return pvx_test::utf8(PvxFormatMessage(key, args...));
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string folder;
    std::map<std::string, std::string> files;
    // Results of the last Read. In these grids row 0 is the southern one, so mesh 1 of the folder
    // is At(1, 0) and mesh 4 is At(0, 0).
    MaxGrid maxima;
    std::vector<ValueGrid> steps;
    // Minutes, in ascending order.
    std::vector<int32_t> times;
    GroundGrid ground;
    GridDescriptor grid;
    // Radians, unlike the degrees written to "bp.ini".
    ORVA::latlon event{0, 0};
    // In the order series title, event code, event title, which come from the name, the layer name
    // and the breakpoint position name of "bp.ini".
    std::vector<std::string> titles;
    // Set only by a Read through the CSV writer.
    int32_t symbolMark = 0;
};

// Reads the folder twice, because each writer shows something the other does not: the CSV writer
// gives the symbol mark, the MCC writer has the danger zones read.
TEST_F(MccFolder, ReadsTimesCellsMaximaZonesAndTheEvent)
{
    WriteFolder();
    ASSERT_EQ(Read(true), 0);
    EXPECT_EQ(times, (std::vector<int32_t>{60, 120}));
    EXPECT_EQ(symbolMark, 3);
    EXPECT_EQ(titles, (std::vector<std::string>{"右岸12.5km", "R12_5", "破堤点A"}));
    const double degree = 3.14159265358979323846 / 180;
    // The point at 35.501 lies north of the grid, whose upper edge is 35.5 + 2 * 1.5 / 3600 =
    // 35.50083 degrees. It is accepted all the same, so a breach point need not lie on a cell.
    EXPECT_NEAR(event.latitude, 35.501 * degree, 1e-12);
    EXPECT_NEAR(event.longitude, 139.751 * degree, 1e-12);

    // The grid: 30 / 20 and 45 / 20 arc-seconds, rows from the south.
    EXPECT_EQ(grid.meshCode.size, 20);
    // A 50 m cell is one twentieth of a 30 by 45 arc-second mesh on each side: 30 / 20 = 1.5 and
    // 45 / 20 = 2.25 arc-seconds. The grid holds them in radians.
    EXPECT_DOUBLE_EQ(grid.deltaLatitude, 1.5 / 3600 * degree);
    EXPECT_DOUBLE_EQ(grid.deltaLongitude, 2.25 / 3600 * degree);
    EXPECT_DOUBLE_EQ(grid.box.south, 35.5 * degree);
    EXPECT_DOUBLE_EQ(grid.box.east, (139.75 + 3 * 2.25 / 3600) * degree);
    ASSERT_EQ(ground.rows, 2);
    ASSERT_EQ(ground.columns, 3);
    // The southern row comes first: mesh 4 with 13 m, mesh 5 whose elevation is blank, and the
    // cell without a line. In the northern row mesh 3 has an elevation of 12 m, yet its flag 0
    // leaves it without ground.
    const float expectedGround[2][3] = {{13, kNoGround, kNoGround}, {10, 11, kNoGround}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(ground.At(r, c).elevation, expectedGround[r][c]) << r << "," << c;

    // The first time: wet; written as the threshold still wet with its velocity; a blank u on a
    // wet cell gives a still cell; a blank depth no velocity at all.
    const ValueGrid &first = steps[0];
    // Exact comparison works here because the expected value is the same decimal rounded to float.
    // The cells of the reader have to be stored with that rounding.
    EXPECT_EQ(first.At(1, 0).depth, 0.5f);
    EXPECT_EQ(first.At(1, 0).u, 0.3f);
    EXPECT_EQ(first.At(1, 0).v, 0.4f);
    // 0.005 is the limit itself. A depth just above it is printed like this as well, so the reader
    // must count the printed limit as wet; otherwise the cell would lose its velocity on the way
    // through the folder.
    EXPECT_EQ(first.At(1, 1).depth, 0.005f);
    EXPECT_EQ(first.At(1, 1).u, 0.2f);
    EXPECT_EQ(first.At(1, 1).v, 0.1f);
    EXPECT_EQ(first.At(0, 0).depth, 0.2f);
    // The line has v = 0.100, but with u blank both components become 0. Half a velocity is not
    // kept.
    EXPECT_EQ(first.At(0, 0).u, 0);
    EXPECT_EQ(first.At(0, 0).v, 0);
    EXPECT_EQ(first.At(0, 1).depth, -1);
    EXPECT_EQ(first.At(0, 1).level, -1);
    // This line does carry v = 0.100. Without a depth it is ignored, and the cell is marked as
    // having no velocity, which differs from a velocity of 0.
    EXPECT_EQ(first.At(0, 1).u, kNoVelocity);
    EXPECT_EQ(first.At(0, 1).v, kNoVelocity);
    EXPECT_EQ(first.At(1, 2).depth, -1); // no line: the cell stays without data
    // A parsed -0 is stored as +0.
    EXPECT_FALSE(std::signbit(steps[1].At(1, 0).v));
    EXPECT_EQ(steps[1].At(1, 0).depth, 0.1f);
    // Below the threshold: dry and still.
    EXPECT_EQ(steps[1].At(1, 1).depth, 0);
    // The line gives 0.200 and 0.100. A depth of 0.004 is below the limit, so they are dropped
    // along with the depth.
    EXPECT_EQ(steps[1].At(1, 1).u, 0);
    EXPECT_EQ(steps[1].At(1, 1).v, 0);

    // The maxima: times rounded halves up, the rise time of 0.5 m restored from the duration.
    const MaxCell &m1 = maxima.At(1, 0);
    EXPECT_EQ(m1.maxDepth, 0.5f);
    EXPECT_EQ(m1.maxSpeed, 0.5f);
    EXPECT_EQ(m1.uAtMaxSpeed, 0.3f);
    EXPECT_EQ(m1.vAtMaxSpeed, 0.4f);
    EXPECT_EQ(m1.firstTime, 30);
    EXPECT_EQ(m1.timeOfMaxDepth, 31);
    // The four entries stand for 50, 30, 5 and 1 cm, in the order of the columns. The file has a
    // duration for 50 cm only, so just the first rise time can be worked out: 120 - 60 = 60. The
    // others stay -1.
    EXPECT_EQ((std::vector<int32_t>(std::begin(m1.fall), std::end(m1.fall))),
              (std::vector<int32_t>{120, 130, 140, 150}));
    EXPECT_EQ((std::vector<int32_t>(std::begin(m1.rise), std::end(m1.rise))),
              (std::vector<int32_t>{60, -1, -1, -1}));
    // A 110-character line written as the threshold: wet, no velocity, the rise time not below 0,
    // and 0.0 a fall time never reached.
    const MaxCell &m2 = maxima.At(1, 1);
    EXPECT_EQ(m2.maxDepth, 0.005f);
    EXPECT_EQ(m2.maxSpeed, 0.2f);
    EXPECT_EQ(m2.uAtMaxSpeed, kNoVelocity);
    EXPECT_EQ(m2.vAtMaxSpeed, kNoVelocity);
    // The fall time of 50 less the duration of 80 would be -30, which is held at 0.
    EXPECT_EQ(m2.rise[0], 0);
    EXPECT_EQ((std::vector<int32_t>(std::begin(m2.fall), std::end(m2.fall))),
              (std::vector<int32_t>{50, -1, -1, -1}));
    EXPECT_EQ(maxima.At(0, 0).maxDepth, -1); // no line

    // Danger zones from the north; negative and no-data values 0, the low byte of the others.
    // (The CSV writer of a per-breach product takes none.)
    EXPECT_EQ(maxima.At(1, 0).flags, 0);
    // This read goes through the MCC writer, and its maxima replace those checked above.
    ASSERT_EQ(Read(false), 0);
    // The southern row is first here but last in the file. There 3 -5 257 becomes 3, 0, 1, and the
    // northern 1 0 -1 becomes 1, 0, 0.
    const uint8_t zones[2][3] = {{3, 0, 1}, {1, 0, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(maxima.At(r, c).flags, zones[r][c]) << r << "," << c;
}

// Each case spoils one thing in an otherwise valid folder and expects both the result code and the
// logged reason. In this table 37 stands for a folder without time files, 36 for a file whose
// content is refused, 6 for a bad parameter and 41 for a grid that is too large.
TEST_F(MccFolder, RefusesWhatIsWrongWithItsKeyAndResult)
{
    const std::string zone = pvx_test::utf8(backslashed(folder + "/DZone.asc").c_str());
    const std::wstring wDomain = backslashed(folder + "/domain.dat");
    struct Case
    {
        const char *name;
        // Receives a fresh copy of FolderFiles, so cases do not build on one another.
        std::function<void(std::map<std::string, std::string> &)> change;
        int32_t result;
        // The text expected after "Error: ". Where it includes a line number, lines count from 1.
        std::string logged;
    };
    // Refusals of the danger-zone grid are logged with the path of the file in front of the
    // reason.
    const std::string zonePrefix = zone + ": ";
    const Case cases[] = {
        {"no time file", [](auto &f) { f.erase("0060min.dat"), f.erase("0120MIN.DAT"); }, 37,
         Text(msg::noDatFiles, backslashed(folder + "/").c_str())},
        {"a 45-character domain line",
         [](auto &f) {
             // 40 characters plus 5 make 45, between the two lengths that the valid folder uses,
             // 40 and 50.
             ReplaceLine(f["domain.dat"], 2, Columns({"2", "2", "1", "11.000"}) + "    1");
         },
         36, Text(msg::invalidFileFormat, wDomain.c_str(), L"2")},
        {"an unreadable field",
         [](auto &f) {
             // The field starts with a digit, so this case fails only if the whole field is
             // required to be a number.
             ReplaceLine(f["domain.dat"], 1, Columns({"1", "1x", "1", "10.000"}));
         },
         36, Text(msg::invalidFileFormat, wDomain.c_str(), L"1")},
        {"a repeated mesh id",
         [](auto &f) {
             ReplaceLine(f["domain.dat"], 2, Columns({"1", "2", "1", "11.000"}));
         },
         36, Text(msg::duplicatedMeshId, wDomain.c_str(), L"2", L"1")},
        {"a mesh id out of range",
         [](auto &f) {
             // Column 3 and row 1 are valid; only the id is wrong. Three columns by two rows give
             // six cells, so 7 is past the last possible id.
             ReplaceLine(f["domain.dat"], 3, Columns({"7", "3", "1", "1.0"}));
         },
         36, Text(msg::meshIdOutOfRange, wDomain.c_str(), L"3", L"7")},
        {"a column out of range",
         [](auto &f) {
             // One past the three columns. The message gives the line, then the column, then the
             // row.
             ReplaceLine(f["domain.dat"], 3, Columns({"3", "4", "1", "1.0"}));
         },
         36, Text(msg::meshRowColOutOfRange, wDomain.c_str(), L"3", L"4", L"1")},
        {"a row out of range",
         [](auto &f) {
             // Rows count from 1, so 0 is out of range.
             ReplaceLine(f["domain.dat"], 3, Columns({"3", "3", "0", "1.0"}));
         },
         36, Text(msg::meshRowColOutOfRange, wDomain.c_str(), L"3", L"3", L"0")},
        {"CELLSIZE 12.5", [](auto &f) { ReplaceText(f["location.ini"], "CELLSIZE=50", "CELLSIZE=12.5"); }, 6,
         Text(msg::invalidParameter, L"CELLSIZE")},
        {"NCOLS 0", [](auto &f) { ReplaceText(f["location.ini"], "NCOLS=3", "NCOLS=0"); }, 6,
         Text(msg::invalidParameter, L"NCOLS")},
        {"NROWS missing", [](auto &f) { ReplaceText(f["location.ini"], "NROWS=2\r\n", ""); }, 6,
         Text(msg::invalidParameter, L"NROWS")},
        {"100001 columns", [](auto &f) { ReplaceText(f["location.ini"], "NCOLS=3", "NCOLS=100001"); }, 41,
         Text(msg::outputRangeTooLarge)},
        {"XLLCORNER west of 100", [](auto &f) { ReplaceText(f["location.ini"], "139.75", "99.5"); }, 6,
         Text(msg::invalidParameter, L"XLLCORNER")},
        {"YLLCORNER 0", [](auto &f) { ReplaceText(f["location.ini"], "YLLCORNER=35.5", "YLLCORNER=0"); }, 6,
         Text(msg::invalidParameter, L"YLLCORNER")},
        {"a 59-character time line",
         [](auto &f) {
             ReplaceLine(f["0060min.dat"], 3,
                         Columns({"1", "10.000", "0.500", "10.500", "0.300", "0.40"}).substr(1));
         },
         36, Text(msg::invalidFileFormat, backslashed(folder + "/0060min.dat").c_str(), L"3")},
        {"a time line of an unmapped id",
         [](auto &f) {
             // 6 is within the six cells of the grid but has no line in "domain.dat". An id must
             // be mapped there before a time file may use it.
             ReplaceLine(f["0060min.dat"], 3, Columns({"6", "10.000", "0.500", "10.500", "0.300", "0.400"}));
         },
         36, Text(msg::meshIdOutOfRange, backslashed(folder + "/0060min.dat").c_str(), L"3", L"6")},
        {"a 120-character maximum line",
         [](auto &f)
         {
             // Twelve fields make 120 characters, one velocity column without the other. The valid
             // folder has lines of 110 characters without the two columns and of 130 with both.
             ReplaceLine(f["maxvalue_2D.dat"], 3,
                         Columns({"2", "0.005", "0.200", "0.000", "10.0", "10.0", "50.0", "0.0", "0.0", "0.0",
                                  "80.0", "1.0"}));
         },
         36, Text(msg::invalidFileFormat, backslashed(folder + "/maxvalue_2D.dat").c_str(), L"3")},
        {"too few zone values", [](auto &f) { ReplaceText(f["DZone.asc"], "3 -5 257", "3 -5"); }, 36,
         zonePrefix + Text(msg::tooFewValues, backslashed(folder + "/DZone.asc").c_str())},
        {"too many zone values", [](auto &f) { ReplaceText(f["DZone.asc"], "3 -5 257", "3 -5 257 0"); }, 36,
         zonePrefix + Text(msg::tooManyValues, backslashed(folder + "/DZone.asc").c_str())},
        {"a zone value that is no integer",
         [](auto &f) { ReplaceText(f["DZone.asc"], "3 -5 257", "3 x 257"); }, 36,
         zonePrefix + Text(msg::invalidRowColValue, L"2", L"2")},
        {"another XLLCORNER",
         [](auto &f) { ReplaceText(f["DZone.asc"], "XLLCORNER 139.75", "XLLCORNER 139.7500001"); }, 36,
         zonePrefix + Text(msg::originMismatch, L"XLLCORNER")},
        {"other dimensions", [](auto &f) { ReplaceText(f["DZone.asc"], "NROWS 2", "NROWS 3"); }, 36,
         zonePrefix + Text(msg::dimensionMismatch, L"NROWS")},
        {"another cell size", [](auto &f) { ReplaceText(f["DZone.asc"], "NODATA", "CELLSIZE 25\r\nNODATA"); },
         36, zonePrefix + Text(msg::cellSizeMismatch, L"CELLSIZE")},
        {"another DX", [](auto &f) { ReplaceText(f["DZone.asc"], "DX 0.000625", "DX 0.000627"); }, 36,
         zonePrefix + Text(msg::cellSizeMismatch, L"DX")},
        {"no corner", [](auto &f) { ReplaceText(f["DZone.asc"], "XLLCORNER 139.75\r\n", ""); }, 36,
         zonePrefix + Text(msg::keywordNotFound, L"XLLCORNER")},
        {"an unknown keyword", [](auto &f) { ReplaceText(f["DZone.asc"], "NODATA", "FOO 1\r\nNODATA"); }, 36,
         zonePrefix + Text(msg::unknownKeyword, L"FOO")},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        files = FolderFiles();
        // Goes through the names of the full set, not of the changed one, so that a file the
        // change erases is also gone from the disk. Otherwise its copy from an earlier case would
        // be read.
        for (const auto &[name, text] : FolderFiles())
            std::remove((folder + "/" + name).c_str());
        c.change(files);
        WriteFolder();
        // Must go through the MCC writer: with the CSV writer the danger-zone grid is not read,
        // and its cases would not be refused.
        EXPECT_EQ(Read(), c.result);
        EXPECT_TRUE(Logged("Error: " + c.logged)) << c.logged;
    }
}

// A six-line "location.ini" claiming 8000 x 8000 cells beside an empty "domain.dat" is refused by
// the location's name before the grid is sized: the reader, in a child process, stays within a
// few tens of megabytes.
TEST_F(MccFolder, AGridTheDomainDoesNotVouchForIsRefused)
{
    // 8000 x 8000 is 64 million cells. Even a few bytes for each would take hundreds of megabytes,
    // so the peak memory shows whether the grid was sized before the refusal.
    files["location.ini"] =
        "[Location]\r\nXLLCORNER=139.75\r\nYLLCORNER=35.5\r\nNCOLS=8000\r\nNROWS=8000\r\nCELLSIZE=5\r\n";
    files["domain.dat"] = "";
    WriteFolder();
    // The child inherits unwritten stdio buffers. Flushing first prevents the same output from
    // appearing twice.
    std::fflush(nullptr);
    // Peak memory belongs to a whole process and does not go down again, so the read gets a
    // process of its own instead of being measured among the other tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves without destructors or exit handlers: the scratch folder and the test run belong to
    // the parent, which still reads the log. The result travels as the exit status, which holds
    // eight bits; 41 fits.
    if (child == 0)
        ::_exit(Read());
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child, not of all children so far.
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 41);
    // On Linux ru_maxrss is in kilobytes.
    EXPECT_LT(usage.ru_maxrss, pvx_test::kRefusalPeakKb);
    EXPECT_TRUE(Logged("Error: " + folder + "\\location.ini: " + Text(msg::outputRangeTooLarge)));
}

TEST_F(MccFolder, ChecksTheBreachPointAndTakesZonesByTheirCentre)
{
    struct Case
    {
        double latitude;
        double longitude;
        int mark;
        int32_t result;
        std::string logged;
    };
    // Each row has one bad value. 99 lies below the accepted longitudes and 180 shows that the
    // upper end is excluded too.
    const Case cases[] = {
        {0, 139.751, 3, 6, Text(msg::invalidParameter, L"破堤点座標_緯度")},
        {35.5, 99, 3, 6, Text(msg::invalidParameter, L"破堤点座標_経度")},
        {35.5, 180, 3, 6, Text(msg::invalidParameter, L"破堤点座標_経度")},
        // The CSV writer keeps marks 1 to 4 only.
        {35.5, 139.751, 7, 6, Text(msg::invalidSymbolMark)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.logged);
        WriteFolder(c.latitude, c.longitude, c.mark);
        // Read through the CSV writer, as the last case is about its own check of the mark.
        EXPECT_EQ(Read(true), c.result);
        EXPECT_TRUE(Logged("Error: " + c.logged));
    }
    // A danger-zone grid by its centre is accepted when the corner it gives is the location's.
    WriteFolder();
    const double half = 0.000625 / 2;
    // A check of the test's own arithmetic. The corner is compared strictly, as the case with
    // 139.7500001 shows, so adding and taking off half a cell must give back exactly 139.75 in
    // double. Otherwise the read below could fail through rounding alone.
    ASSERT_EQ((139.75 + half) - half, 139.75);
    char centre[64];
    // Seventeen significant digits are enough for a double to be read back unchanged.
    std::snprintf(centre, sizeof centre, "XLLCENTER %.17g", 139.75 + half);
    std::string zone = files["DZone.asc"];
    ReplaceText(zone, "XLLCORNER 139.75", centre);
    pvx_test::write_file(folder + "/DZone.asc", zone);
    EXPECT_EQ(Read(), 0);
}

// "mcc2mcc" of the reader's folder with the writer's options: the exact lines of every file.
class MccWriter : public MccFolder
{
protected:
    // With a progress descriptor, the context posts its progress lines there.
    int32_t Convert(const std::vector<std::string> &options, int progress = -1)
    {
        // The options of a test go between the fixed ones and the input folder, which has to stay
        // last.
        std::vector<std::string> arguments = {"-L", folder, "-o", root + "/out"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(folder);
        const CsvArguments args(arguments);
        CConvContext context;
        if (progress >= 0)
        {
            char window[32];
            // The text is the descriptor and a message number, both in hexadecimal. 8001 is 32769
            // in decimal, the number that starts each progress line in the test below.
            std::snprintf(window, sizeof window, "%x:8001", unsigned(progress));
            EXPECT_TRUE(context.SetProgressWindow(pvx_test::wide(window).c_str()));
        }
        CInputMCC reader(context);
        CExportMCC writer(reader, context);
        int32_t code = ParseWriterOptions(writer, args.count(), args.argv());
        // Unlike Read, this runs the whole export, with the writer driving the reader.
        if (code == 0)
            code = writer.Export();
        context.Close();
        return code;
    }
    std::string Out(const std::string &name) const { return pvx_test::read_file(root + "/out/" + name); }
};

TEST_F(MccWriter, WritesTheFilesInTheirColumns)
{
    WriteFolder();
    ::mkdir((root + "/out").c_str(), 0777);
    // Stands for the output of an earlier run. The export must clear it away despite the
    // upper-case extension, while the file that is no ".dat" stays.
    pvx_test::write_file(root + "/out/old.DAT", "old");
    pvx_test::write_file(root + "/out/keep.txt", "kept");
    // With "-u" the maximum file gets its two velocity columns; the test without it below expects
    // lines that end before them.
    ASSERT_EQ(Convert({"-u"}), 0);
    EXPECT_FALSE(file_exists(root + "/out/old.DAT"));
    EXPECT_EQ(Out("keep.txt"), "kept");

    // The cells with ground, numbered from the north-west.
    EXPECT_EQ(Out("domain.dat"), Columns({"1", "1", "1", "10.000"}) + "\r\n" +
                                     Columns({"2", "2", "1", "11.000"}) + "\r\n" +
                                     Columns({"3", "1", "2", "13.000"}) + "\r\n");
    // Ids are given anew over the cells with ground, so mesh 4 of the input is 3 here. Its blank u
    // was read as a still cell and is written as zeros.
    EXPECT_EQ(Out("0060min.dat"), "\r\n         3\r\n" +
                                      Columns({"1", "10.000", "0.500", "10.500", "0.300", "0.400"}) + "\r\n" +
                                      Columns({"2", "11.000", "0.005", "11.005", "0.200", "0.100"}) + "\r\n" +
                                      Columns({"3", "13.000", "0.200", "13.200", "0.000", "0.000"}) + "\r\n");
    // Mesh 2 had a depth of 0.004, below the limit: its depth becomes 0.000 while the level stays
    // 11.004 as read. The south-west cell had no line at this time and gets none, so the count is
    // 2.
    EXPECT_EQ(Out("0120min.dat"), "\r\n         2\r\n" +
                                      Columns({"1", "10.000", "0.100", "10.100", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"2", "11.000", "0.000", "11.004", "0.000", "0.000"}) + "\r\n");
    // Velocities without data stay blank, so that they read back as such.
    EXPECT_EQ(Out("maxvalue_2D.dat"), Columns({"", "Hmax", "UVmax", "HUV2max", "tst", "tmax", "t50cm",
                                               "t30cm", "t5cm", "t1cm", "t50cm_ela", "umax", "vmax"}) +
                                          "\r\n" +
                                          Columns({"1", "0.500", "0.500", "0.000", "30.0", "31.0", "120.0",
                                                   "130.0", "140.0", "150.0", "60.0", "0.300", "0.400"}) +
                                          "\r\n" +
                                          Columns({"2", "0.005", "0.200", "0.000", "10.0", "10.0", "50.0",
                                                   "0.0", "0.0", "0.0", "50.0", "", ""}) +
                                          "\r\n");
    // The values that were read as 0 and as a low byte are written as such: -1 and -5 come out as
    // 0, and 257 as 1.
    EXPECT_EQ(Out("DZone.asc"), "NCOLS 3\r\nNROWS 2\r\nXLLCORNER 139.75\r\nYLLCORNER 35.5\r\nDX 0.000625\r\n"
                                "DY 0.000416666666666667\r\nNODATA_VALUE -1\r\n1 0 0\r\n3 0 1\r\n");
    // The profiles: the grid in the danger-zone folder (here the output folder), the event.
    const std::wstring location = pvx_test::wide(root + "/out/location.ini");
    // The default "?" makes a missing section or key show up as a mismatch instead of as an empty
    // value.
    const auto entry = [](const std::wstring &file, const wchar_t *section, const wchar_t *key)
    { return pvx_test::utf8(ORVA::GetLocalProfileString(file.c_str(), section, key, L"?")); };
    EXPECT_EQ(entry(location, L"Location", L"XLLCORNER"), "139.75");
    EXPECT_EQ(entry(location, L"Location", L"YLLCORNER"), "35.5");
    EXPECT_EQ(entry(location, L"Location", L"NCOLS"), "3");
    EXPECT_EQ(entry(location, L"Location", L"NROWS"), "2");
    EXPECT_EQ(entry(location, L"Location", L"CELLSIZE"), "50");
    const std::wstring bp = pvx_test::wide(root + "/out/bp.ini");
    // Held in radians in between, the latitude must still be written as the same short decimal.
    EXPECT_EQ(entry(bp, L"BP", L"破堤点座標_緯度"), "35.501");
    EXPECT_EQ(entry(bp, L"BP", L"名称_basename"), "右岸12.5km");
    EXPECT_EQ(entry(bp, L"BP", L"breakpoint_position_name"), "破堤点A");
    // The folder read has mark 3, but "mcc2mcc" writes 1: the mark is not carried over.
    EXPECT_EQ(entry(bp, L"BP", L"シンボルマーク番号"), "1");
}

// Two passes over the two times: four steps, counted from 1 to 4.
TEST_F(MccWriter, ProgressEndsAtItsTotal)
{
    WriteFolder();
    int progress[2];
    // Non-blocking, so that the loop below ends once the pipe is drained. It is read only after
    // the export is over, which works because the few lines fit into the pipe's buffer.
    ASSERT_EQ(::pipe2(progress, O_CLOEXEC | O_NONBLOCK), 0);
    EXPECT_EQ(Convert({}, progress[1]), 0);
    ::close(progress[1]);
    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = ::read(progress[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, size_t(n));
    ::close(progress[0]);
    // A line holds the message number, the step and the total. The first, with step -1, announces
    // the total before the counting begins.
    EXPECT_EQ(lines, "32769 -1 4\n32769 1 4\n32769 2 4\n32769 3 4\n32769 4 4\n");
}

TEST_F(MccWriter, AllCellsFlagsAndOnlyFloodedCells)
{
    WriteFolder();
    // "-a": every cell, those without ground (or data) as zeros with flag 0.
    ASSERT_EQ(Convert({"-a", "-c", "-F", root + "/zones"}), 0);
    // Ids now count all six cells, so the south-west cell keeps 4. The flag says whether a cell
    // has ground, and without it the elevation is written as 0.000.
    EXPECT_EQ(Out("domain.dat"),
              Columns({"1", "1", "1", "10.000", "1"}) + "\r\n" + Columns({"2", "2", "1", "11.000", "1"}) +
                  "\r\n" + Columns({"3", "3", "1", "0.000", "0"}) + "\r\n" +
                  Columns({"4", "1", "2", "13.000", "1"}) + "\r\n" + Columns({"5", "2", "2", "0.000", "0"}) +
                  "\r\n" + Columns({"6", "3", "2", "0.000", "0"}) + "\r\n");
    // Cell 4 has ground but no data at this time: it is written dry, with its level equal to the
    // elevation of 13.000. Cells without ground have zeros throughout.
    EXPECT_EQ(Out("0120min.dat"), "\r\n         6\r\n" +
                                      Columns({"1", "10.000", "0.100", "10.100", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"2", "11.000", "0.000", "11.004", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"3", "0.000", "0.000", "0.000", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"4", "13.000", "0.000", "13.000", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"5", "0.000", "0.000", "0.000", "0.000", "0.000"}) + "\r\n" +
                                      Columns({"6", "0.000", "0.000", "0.000", "0.000", "0.000"}) + "\r\n");
    // The ten fields after the id. Without "-u" a line ends before the velocity columns.
    const std::string zeros =
        Columns({"0.000", "0.000", "0.000", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}) + "\r\n";
    // Looks for the line end together with the id column, so the match can only be the start of
    // the line of cell 3, not a 3 inside another number.
    EXPECT_EQ(Out("maxvalue_2D.dat").substr(Out("maxvalue_2D.dat").find("\r\n         3")),
              "\r\n" + Columns({"3"}) + zeros + Columns({"4"}) + zeros + Columns({"5"}) + zeros +
                  Columns({"6"}) + zeros);
    // With "-F" the location profile goes to that folder along with the danger zones, and not to
    // the output folder as well.
    EXPECT_TRUE(file_exists(root + "/zones/location.ini"));
    EXPECT_FALSE(file_exists(root + "/out/location.ini"));

    // "-r": the never-wet south-west cell goes.
    ASSERT_EQ(Convert({"-r"}), 0);
    // Whether a cell was ever wet is decided by the maxima. The south-west cell has a depth of
    // 0.200 at 60 minutes but no line in "maxvalue_2D.dat", so it is left out.
    EXPECT_EQ(Out("domain.dat"),
              Columns({"1", "1", "1", "10.000"}) + "\r\n" + Columns({"2", "2", "1", "11.000"}) + "\r\n");
}
// One log set, a flat 5 m data set and the four sub-commands: "mcc" then "mcc2mcc" give the same
// files, and "mcc2csv" and "mcc2nc" of the folder the values of "csv" and "nc" of the log.
class MccOnALog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path();
        static_cast<void>(PvxexportMessages());
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, L"mcclog", L".log"));
        // The ground is flat at 5 m, which is why the cells below set their level to 5 plus the
        // depth.
        log_input_test::write_flat_dataset(root, 35.67, 139.75, 35.70, 139.80, 5);
        log_input_test::LogSet set;
        set.meshSize = 50;
        set.flags = 8;
        // Depths and velocities of whole thousandths, away from the halves of the hundredths the
        // CSV and the netCDF packing round to; some cells swept away.
        const auto wet = [](float depth, bool swept)
        {
            log_input_test::TileCell c;
            c.depth = depth;
            c.level = 5 + depth;
            c.u = 0.3f;
            c.v = -0.4f;
            c.flags = swept ? kTileSweptAway : 0;
            return c;
        };
        // Records at 0, 10, 20 and 30 minutes, the first of them dry.
        for (int r = 0; r < 4; ++r)
        {
            log_input_test::Record rec;
            rec.minutes = 10 * r;
            rec.tiles = {
                log_input_test::make_tile(0, 0,
                                          [&](int k)
                                          {
                                              // The factors for the four records are 0, 1, 2 and
                                              // 0: the depth doubles from 10 to 20 minutes and
                                              // drops back to 0.002 at 30. That gives the cells of
                                              // this tile both rise and fall times.
                                              const int fall = r == 3 ? 0 : r;
                                              // For k = 96 the depths are 0, 0.962, 1.922 and
                                              // 0.002. The added 0.002 keeps the last digit away
                                              // from 5, so rounding to hundredths gives the same
                                              // from the log as from the three decimals of the
                                              // folder.
                                              return wet(r == 0 ? 0.0f
                                                                : 0.01f * float(k % 97) * fall + 0.002f,
                                                         k % 7 == 0 && r == 2);
                                          }),
                log_input_test::make_tile(
                    30, 0,
                    [&](int k) { return wet(r == 0 ? 0.0f : 1.502f - 0.01f * float(k % 140), false); })};
            rec.breachLengths = {-1, -1};
            set.records.push_back(rec);
        }
        log_input_test::write_log(root + "/run", set);
    }

    // Runs one sub-command in the process with the reader and writer given as types. The command
    // name has to suit that pair; here nothing checks it.
    template <class Reader, class Writer>
    int32_t Run(const char *command, const std::vector<std::string> &arguments)
    {
        const CsvArguments args(arguments);
        // One entry more than the count is copied, so that whatever ends the argument list comes
        // along. The copy is needed because the command name is put into it.
        std::vector<const wchar_t *> argv(args.argv(), args.argv() + args.count() + 1);
        const std::wstring name = pvx_test::wide(command);
        argv[1] = name.c_str();
        CConvContext context;
        Reader reader(context);
        Writer writer(reader, context);
        int32_t code = ParseWriterOptions(writer, args.count(), argv.data());
        if (code == 0)
            code = writer.Export();
        // Only netCDF runs store the grid size and the times, so these members always belong to
        // the last such run. The comparison of two runs has to save them in between.
        if constexpr (std::is_same_v<Writer, CExportNC>)
        {
            rows = reader.groundGrid.rows;
            columns = reader.groundGrid.columns;
            times = reader.outputTimes;
        }
        context.Close();
        return code;
    }
    // The log reader's options, then the others.
    std::vector<std::string> LogOptions(const std::vector<std::string> &others) const
    {
        // The conversions that start from a folder do without these two options, as their grid
        // comes from "location.ini".
        std::vector<std::string> all = {"-s", root + "/dataset.def", "-d", "20"};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }

    platform_test::scratch_folder scratch;
    std::string root;
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<int32_t> times;
};

// The data lines of a CSV file, split at ",".
std::vector<std::vector<std::string>> CsvRows(const std::string &path)
{
    // The file is decoded from code page 932 as a whole before it is split, so bytes that are
    // invalid there fail the test.
    std::wstring text;
    EXPECT_TRUE(platform::append_decoded(932, pvx_test::read_file(path), text)) << path;
    std::vector<std::vector<std::string>> out;
    std::istringstream in(pvx_test::utf8(text.c_str()));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
    {
        // Without this the last field would keep its CR, would not parse as a pure number and
        // would be compared as text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::stringstream fs(line);
        for (std::string f; std::getline(fs, f, ',');)
            fields.push_back(f);
        // Every line is returned, any heading included. An empty field at the very end of a line
        // yields no entry, the same for both files compared.
        out.push_back(fields);
    }
    return out;
}

// Equal fields, numbers within the tolerance.
void ExpectSameCsv(const std::string &a, const std::string &b, double tolerance)
{
    SCOPED_TRACE(a + " ~ " + b);
    const auto left = CsvRows(a);
    const auto right = CsvRows(b);
    ASSERT_EQ(left.size(), right.size());
    // Two empty or nearly empty files would be equal as well, so a minimum of lines is asked for.
    ASSERT_GT(left.size(), 100u);
    for (size_t r = 0; r < left.size(); ++r)
    {
        ASSERT_EQ(left[r].size(), right[r].size()) << r;
        for (size_t f = 0; f < left[r].size(); ++f)
        {
            char *end = nullptr;
            const double x = std::strtod(left[r][f].c_str(), &end);
            // Empty fields, fields that are not numbers to their end, and the first column must
            // agree as text. The rest are compared as numbers, and there the right field must be
            // one too, or std::stod throws and the test fails.
            if (left[r][f].empty() || *end != 0 || f == 0)
                EXPECT_EQ(left[r][f], right[r][f]) << r << "," << f;
            else
                EXPECT_NEAR(x, std::stod(right[r][f]), tolerance * std::max(1.0, std::fabs(x)))
                    << r << "," << f;
        }
    }
}

std::vector<double> NcValues(const std::string &path, const char *name)
{
    int id = -1, var = -1, dims = 0;
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR) << path;
    EXPECT_EQ(nc_inq_varid(id, name, &var), NC_NOERR) << name;
    nc_inq_varndims(id, var, &dims);
    // A scalar variable has no dimensions. It still gets a one-element list here, and the count
    // starts at 1, so its single value is read.
    std::vector<int> dimensions(size_t(dims > 0 ? dims : 1));
    nc_inq_vardimid(id, var, dimensions.data());
    size_t count = 1;
    for (int d = 0; d < dims; ++d)
    {
        size_t length = 0;
        nc_inq_dimlen(id, dimensions[size_t(d)], &length);
        count *= length;
    }
    std::vector<double> out(count);
    // The library converts the type to double but does not apply packing attributes, so packed
    // variables are compared by their stored numbers.
    EXPECT_EQ(nc_get_var_double(id, var, out.data()), NC_NOERR) << name;
    nc_close(id);
    return out;
}

TEST_F(MccOnALog, RoundTripsThroughTheFolder)
{
    // "-u" is needed here: the velocities at the maxima then stand in the folder for the later
    // comparison.
    const std::vector<std::string> mcc = LogOptions({"-o", root + "/a", "-u", "-c", root + "/run"});
    ASSERT_EQ((Run<CInputLog, CExportMCC>("mcc", mcc)), 0);
    ASSERT_EQ((Run<CInputMCC, CExportMCC>("mcc2mcc",
                                          {"-L", root + "/a", "-o", root + "/b", "-u", "-c", root + "/a"})),
              0);
    std::vector<std::string> names;
    ORVA::find_dir entries;
    for (bool more = entries.find_first(pvx_test::wide(root + "/a").c_str(), L"*"); more;
         more = entries.find_next())
        if (!entries.is_dots())
            names.push_back(pvx_test::utf8(entries.get_filename()));
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 7u);
    // Digits sort before letters, so the first name is that of the earliest time. The dry record
    // at 0 minutes has no file, or "0000min.dat" would come first.
    EXPECT_EQ(names.front(), "0010min.dat");
    // The comparison is byte for byte, the profiles included: reading a written folder and writing
    // it again must change nothing.
    for (const std::string &name : names)
        EXPECT_EQ(pvx_test::read_file(root + "/a/" + name), pvx_test::read_file(root + "/b/" + name)) << name;
    // Some cells were swept away.
    EXPECT_NE(pvx_test::read_file(root + "/a/DZone.asc").find(" 1"), std::string::npos);

    // The per-time and the maximum CSV with three decimals, and the netCDF values.
    const std::vector<std::string> csv = LogOptions({"-o", root + "/c", "-n", "X", "-R", root + "/run"});
    ASSERT_EQ((Run<CInputLog, CExportCSV>("csv", csv)), 0);
    ASSERT_EQ((Run<CInputMCC, CExportCSV>(
                  "mcc2csv", {"-L", root + "/a", "-o", root + "/d", "-n", "X", "-R", root + "/a"})),
              0);
    const std::vector<std::string> nc = LogOptions({"-o", root + "/c", "-n", "X", root + "/run"});
    ASSERT_EQ((Run<CInputLog, CExportNC>("nc", nc)), 0);
    // Copied now, because the next netCDF run overwrites the member.
    const std::vector<int32_t> logTimes = times;
    ASSERT_EQ(
        (Run<CInputMCC, CExportNC>("mcc2nc", {"-L", root + "/a", "-o", root + "/d", "-n", "X", root + "/a"})),
        0);
    EXPECT_EQ(times, logTimes);
    for (int32_t t : times)
    {
        char file[64];
        // The minutes are padded to five digits: 10 gives "X_00010m.CSV".
        std::snprintf(file, sizeof file, "/X/X_CSV/X_%05dm.CSV", t);
        ExpectSameCsv(root + "/c" + file, root + "/d" + file, 1e-12);
    }
    ExpectSameCsv(root + "/c/X/X_CSV/X_max.CSV", root + "/d/X/X_CSV/X_max.CSV", 1e-12);
    for (const char *variable : {"lat", "lon", "time", "depth", "glev", "speed", "u", "v", "depthMax",
                                 "speedMax", "tArrival", "tMax", "meshcode"})
    {
        SCOPED_TRACE(variable);
        const std::vector<double> fromLog = NcValues(root + "/c/X/X.nc", variable);
        const std::vector<double> fromFolder = NcValues(root + "/d/X/X.nc", variable);
        ASSERT_EQ(fromLog.size(), fromFolder.size());
        size_t different = 0;
        // Counted instead of checked one by one, so a difference across the grid gives one failure
        // and not thousands. The values must be identical; a NaN on either side would count as
        // different.
        for (size_t i = 0; i < fromLog.size(); ++i)
            different += fromLog[i] != fromFolder[i] ? 1 : 0;
        EXPECT_EQ(different, 0u);
    }
}

// "-d 0" asks the log reader for the native grid, and 80 or 400 for cells of 12.5 or 2.5 m: the
// folder holds none of them, so nothing is written.
TEST_F(MccOnALog, SizesTheFolderCannotHoldAreRefused)
{
    // Dividing 1 km by 80 gives 12.5 m and by 400 gives 2.5 m.
    for (const char *divisions : {"0", "80", "400"})
    {
        SCOPED_TRACE(divisions);
        std::vector<std::string> mcc = {"-s",          root + "/dataset.def", "-d", divisions, "-o",
                                        root + "/a", root + "/run"};
        EXPECT_EQ((Run<CInputLog, CExportMCC>("mcc", mcc)), 4);
        bool logged = false;
        const std::string refusal =
            "Error: " + pvx_test::utf8(PvxFormatMessage(msg::invalidDivCount, pvx_test::wide(divisions).c_str()));
        // The whole line must match. It contains the refused number, so a line logged for an
        // earlier value of the loop does not count.
        for (const std::string &line : pvx_test::log_lines(root + "/mcclog.log"))
            logged = logged || line == refusal;
        EXPECT_TRUE(logged);
        // The output folder must not even exist, so the refusal has to come before anything is
        // created.
        EXPECT_FALSE(file_exists(root + "/a"));
    }
}
} // namespace
} // namespace mcc_tests
