// The writer base and the CSV writer on a reader of fixed values: the option pass, the folders
// and names of the per-breach products, the exact lines of every file in CP932 with CR LF, the
// counting rules, the removal of old files, and the regional mesh-code texts.
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/pvxexport_messages.h>

#include <orva/find_file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace export_csv_tests
{
namespace
{
using log_input_test::kArcSecond;
using log_input_test::kDegree;

// Four cells (2 rows x 2 columns, 30" x 45" each from 35.68 N 139.76 E) over two output times:
// cell 0 wet at both, deepest at the second; cell 1 dry, then exactly 0 m deep; cell 2 never wet;
// cell 3 wet at the first time only, its values copied from a neighbour.
class FixedInput : public CInputBase
{
public:
    // Sets up directly what a real reader would take from its log: grid box, cell sizes, ground
    // elevations, output times and breach data. The tests' expected corners, mesh codes and names
    // are worked out from these numbers, so changing one here means changing the expected lines.
    explicit FixedInput(CConvContext &context) : CInputBase(context)
    {
        grid.box.south = 35.68 * kDegree;
        grid.box.west = 139.76 * kDegree;
        grid.deltaLatitude = 30 * kArcSecond;
        grid.deltaLongitude = 45 * kArcSecond;
        grid.meshCode.Set(1);
        groundGrid.Resize(2, 2);
        const float ground[4] = {10.5f, 11, 12, 13.25f};
        for (int i = 0; i < 4; ++i)
            groundGrid.cells[size_t(i)].elevation = ground[i];
        // The spacing of 60 matters as well as the times: it is the length that one output step
        // contributes to the expected drain times and durations.
        outputTimes = {60, 120};
        eventPosition = ORVA::latlon(35.7 * kDegree, 139.8 * kDegree);
        // The title and the code below come back in BREAK_POINT.CSV, the title before the time in
        // the name column and the code as the start of the layer name, as in R12_5_060m.
        seriesTitle = L"12.5km右岸時系列";
        eventCode = L"R12_5";
    }

    int32_t Open(bool, bool seconds) override
    {
        opened = true;
        timesInSeconds = seconds;
        return 0;
    }
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    // Rebuilds the values from scratch for the asked step and then adds them to the maxima, as the
    // writer gets its maximum products only through this accumulation.
    int32_t ReadStep(int32_t index, ValueGrid &values, MaxGrid &maxima) override
    {
        values.Resize(2, 2);
        // Clears what the previous step left, so cells not assigned below do not keep their old
        // values.
        for (ValueCell &c : values.cells)
            c = ValueCell{};
        if (index == 0)
        {
            // The members are depth, level, u, v and source. The velocity (0.3, 0.4) has the speed
            // 0.5 and (0.6, 0.8) the speed 1.0, which gives round figures in the files.
            values.cells[0] = ValueCell{0.1f, 10.6f, 0.3f, 0.4f, 255};
            // Source 3 is a neighbour's direction code, while 255 stands for a cell's own values.
            // This is what keeps the cell out of X_TIME.CSV.
            values.cells[3] = ValueCell{0.2f, 13.45f, 0.6f, 0.8f, 3};
        }
        else
        {
            values.cells[0] = ValueCell{0.6f, 11.1f, 0.3f, 0.4f, 255};
            // A depth of exactly 0 tests the border between wet and dry: the cell has to be listed
            // with 0.00, unlike cell 2, which gets no values at all.
            values.cells[1] = ValueCell{0, 11, 0, 0, 255};
        }
        maxima.Accumulate(outputTimes[size_t(index)], values);
        return 0;
    }
    int32_t ReadFinal(MaxGrid &maxima) override
    {
        maxima.Finish();
        return 0;
    }

    bool opened = false;
    bool timesInSeconds = false;
};

// Gives each test its own scratch folder and log file. A test may set customise to alter the
// reader, then calls run and compares the exit code, the log lines and the files below out.
class CsvWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        out = scratch.path() + "/out";
        // The message table is requested before the language is loaded, the same order that the
        // application's constructor keeps.
        static_cast<void>(PvxexportMessages());
        // The texts are fixed to one language because error() puts the English prefix "Error: "
        // before the message.
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        log.set_priority(ORVA::syslog_debug);
        // The log goes to csv.log in the scratch folder, the file that log() reads back. Debug
        // priority lets a test that expects an empty log notice minor messages too.
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(scratch.path()).c_str()), 0, L"csv", L".log"));
    }

    // The option pass of "csv" with the arguments, then the export when it passed.
    int32_t run(const std::vector<std::string> &arguments, bool exportToo = true)
    {
        const log_input_test::CsvArguments args(arguments);
        CConvContext context;
        FixedInput reader(context);
        // The changes must be in place before the writer is constructed on the reader and before
        // the options are parsed.
        customise(reader);
        CExportCSV writer(reader, context);
        // Constructing the writer is expected to register it with its reader.
        EXPECT_EQ(reader.writer, &writer);
        int32_t code = ParseWriterOptions(writer, args.count(), args.argv());
        // Copied before the writer goes out of scope, and also when the options were refused, so
        // that a test can check the format without an export.
        valueFormat = pvx_test::utf8(writer.ValueFormat());
        if (code == 0 && exportToo)
            code = writer.Export();
        context.Close();
        return code;
    }

    std::vector<std::string> log() const { return pvx_test::log_lines(scratch.path() + "/csv.log"); }
    // Builds the expected log line from the same message table the program uses, so tests compare
    // ids and arguments rather than fixed wording.
    static std::string error(uint32_t id, const wchar_t *argument = nullptr)
    {
    // Lines show their paths as the system writes them.
        return pvx_test::shown("Error: " +
                               pvx_test::utf8(argument ? PvxFormatMessage(id, argument) : PvxFormatMessage(id)));
    }
    // The file as CP932 bytes, decoded.
    static std::wstring decoded(const std::string &path)
    {
        // A byte sequence that is not valid CP932 fails the expectation and names the file.
        std::wstring text;
        EXPECT_TRUE(platform::append_decoded(932, pvx_test::read_file(path), text)) << path;
        return text;
    }

    platform_test::scratch_folder scratch;
    std::string out;
    std::string valueFormat;
    // The default does nothing, so run can call it without a check for an empty function.
    std::function<void(FixedInput &)> customise = [](FixedInput &) {};
};

// Takes degrees and converts them to the radians that latlon holds. The text is empty for a
// position or size that has no mesh code.
std::wstring MeshCodeAt(double latitudeDegrees, double longitudeDegrees, int32_t size)
{
    MeshCode code;
    code.Set(size);
    ORVA::CStringW text;
    return code.Format(ORVA::latlon(latitudeDegrees * kDegree, longitudeDegrees * kDegree), text).GetString();
}

// The CSV lines of the corners of cell (row, column) of the fixed grid, version 3.
std::wstring Corners(int row, int column)
{
    // Three grid lines bound two cells in each direction. 30 seconds are 0.00833 degrees, so 35.68
    // is followed by 35.68833, and 45 seconds are 0.0125 degrees, so 139.76 is followed by
    // 139.7725.
    const wchar_t *lat[] = {L"35.68", L"35.6883333333333", L"35.6966666666667"};
    const wchar_t *lon[] = {L"139.76", L"139.7725", L"139.785"};
    std::wstring t;
    // The corners run south-west, south-east, north-east, north-west, each with longitude before
    // latitude. Row and column must be 0 or 1, since the next grid line is read as well.
    for (const auto &[r, c] : {std::pair{row, column}, {row, column + 1}, {row + 1, column + 1}, {row + 1, column}})
        t += std::wstring(L",") + lon[c] + L"," + lat[r];
    return t;
}

const std::wstring kCornerNames = L",P1経度,P1緯度,P2経度,P2緯度,P3経度,P3緯度,P4経度,P4緯度";

// Runs the option pass alone, without an export. A refusal must give code 4, and the log must gain
// either exactly the expected line or none.
TEST_F(CsvWriter, OptionsOfTheWriterAndTheirRefusals)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t code;
        std::string message; // the last log line; empty for none
    };
    const std::string o = scratch.path() + "/o";
    const std::vector<Case> cases = {
        {{"-o", o, "-n", "X", "-t", "0.50", "log"}, 0, ""},
        {{"-o", o, "log"}, 4, error(pvxexport_msg::noOutputName)},
        {{"-o", o, "-t", "0.4", "log"}, 4, error(pvxexport_msg::invalidFloodWaterDurationThreshold, L"0.4")},
        {{"-o", o, "-t", "abc", "log"}, 4, error(pvxexport_msg::invalidFloodWaterDurationThreshold, L"abc")},
        {{"-o", o, "-g", "6", "log"}, 4, ""},
        {{"-o", o, "-S", "5", "log"}, 4, error(pvxexport_msg::invalidSymbolMark)},
        {{"-n", "X", "log"}, 4, error(pvxexport_msg::noOutputFolder)},
        {{"-o", o, "-q", "log"}, 4, ""},
    };
    for (const Case &c : cases)
    {
        // The cases share one log file that keeps growing, so the check is on the number of lines
        // added by this case.
        const size_t before = log().size();
        EXPECT_EQ(run(c.arguments, false), c.code) << c.arguments[2];
        const std::vector<std::string> lines = log();
        if (c.message.empty())
            EXPECT_EQ(lines.size(), before) << c.arguments[2];
        else
        {
            // Must stop the test on failure, because back() on an empty vector is undefined.
            ASSERT_EQ(lines.size(), before + 1) << c.arguments[2];
            EXPECT_EQ(lines.back(), c.message);
        }
    }
    // Three decimals with "-R" and with format versions 4 and 5.
    for (const auto &[arguments, format] : {std::pair{std::vector<std::string>{"-o", o, "-n", "X", "log"}, ",%.2f"},
                                            {{"-o", o, "-n", "X", "-R", "log"}, ",%.3f"},
                                            {{"-o", o, "-n", "X", "-g", "4", "log"}, ",%.3f"},
                                            {{"-o", o, "-n", "X", "-g", "5", "log"}, ",%.3f"}})
    {
        EXPECT_EQ(run(arguments, false), 0);
        EXPECT_EQ(valueFormat, format);
    }
}

// Checks every product of a plain export. In X_TIME.CSV cell 0 is still 0.6 m deep at the last
// time, 120, so all four drain times are 120 + 60 = 180. Only that one step exceeds 0.5 m, so the
// duration is 60.
TEST_F(CsvWriter, PerBreachProductsLineByLine)
{
    ASSERT_EQ(run({"-o", out, "-n", "X", "log"}), 0);
    const std::string csv = out + "/X/X_CSV/";
    // Mesh codes are taken at cell centres: half of 30 seconds is 15, half of 45 is 22.5, and the
    // second column's centre lies at 45 + 22.5 = 67.5.
    const std::wstring code0 = MeshCodeAt(35.68 + 15 / 3600.0, 139.76 + 22.5 / 3600.0, 1);
    const std::wstring code1 = MeshCodeAt(35.68 + 15 / 3600.0, 139.76 + 67.5 / 3600.0, 1);
    const std::wstring code3 = MeshCodeAt(35.68 + 45 / 3600.0, 139.76 + 67.5 / 3600.0, 1);
    // Guards against an empty code, which would make the expected lines below meaningless.
    ASSERT_EQ(code0.size(), 8u);

    const std::wstring header = L"メッシュコード,標高,浸水深,流速" + kCornerNames + L"\r\n";
    // Cell 3 is counted and listed here although its values came from a neighbour; only the time
    // table leaves such cells out.
    EXPECT_EQ(decoded(csv + "X_00060m.CSV"), L"浸水メッシュ数\r\n2\r\n" + header + code0 + L",10.50,0.10,0.50" +
                                                 Corners(0, 0) + L"\r\n" + code3 + L",13.25,0.20,1.00" + Corners(1, 1) +
                                                 L"\r\n");
    EXPECT_EQ(decoded(csv + "X_00120m.CSV"), L"浸水メッシュ数\r\n2\r\n" + header + code0 + L",10.50,0.60,0.50" +
                                                 Corners(0, 0) + L"\r\n" + code1 + L",11.00,0.00,0.00" + Corners(0, 1) +
                                                 L"\r\n");
    // Max depth 0 is listed, never wet is not.
    EXPECT_EQ(decoded(csv + "X_max.CSV"), L"浸水メッシュ数\r\n3\r\n" + header + code0 + L",10.50,0.60,0.50" +
                                              Corners(0, 0) + L"\r\n" + code1 + L",11.00,0.00,0.00" + Corners(0, 1) +
                                              L"\r\n" + code3 + L",13.25,0.20,1.00" + Corners(1, 1) + L"\r\n");
    // The cell whose maximum came from a neighbour is left out.
    EXPECT_EQ(decoded(out + "/KENSAKU/TIME_CSV/X_TIME.CSV"),
              L"浸水メッシュ数\r\n2\r\nメッシュコード,浸水開始時間,最大浸水深,最大浸水深発生時間,0.5m排水時間,0.3m排水時間,"
              L"0.05m排水時間,0.01m排水時間,0.5m浸水継続時間,最大流速,X方向最大流速,Y方向最大流速" +
                  kCornerNames + L"\r\n" + code0 + L",60,0.60,120,180,180,180,180,60,0.50,0.30,0.40" + Corners(0, 0) +
                  L"\r\n" + code1 + L",120,0.00,120,,,,,,0.00,0.00,0.00" + Corners(0, 1) + L"\r\n");
    // The file name pads the time to five digits, the layer name and title to three. The symbol
    // mark is 4 when no -S is given.
    EXPECT_EQ(decoded(out + "/X/BREAK_POINT.CSV"),
              L"破堤点座標_経度,破堤点座標_緯度,シンボルマーク番号\r\n139.8,35.7,4\r\n"
              L"名称,レイヤー名,浸水深流速データファイル名\r\n最大値,MAX,X_max.CSV\r\n浸水深データ数,,\r\n2,,\r\n"
              L"名称,レイヤー名,浸水深流速データファイル名\r\n"
              L"12.5km右岸時系列_060分,R12_5_060m,X_00060m.CSV\r\n12.5km右岸時系列_120分,R12_5_120m,X_00120m.CSV\r\n");
    // A successful export must log nothing.
    EXPECT_TRUE(log().empty());
}

// Covers the options that change units and formats together. With the limit of 0.3 m, cell 0
// exceeds it only at 7200, so its duration is one step of 3600 and its drain times are 7200 + 3600
// = 10800.
TEST_F(CsvWriter, SecondsSymbolMarkThresholdAndEightDecimals)
{
    customise = [](FixedInput &r) { r.outputTimes = {3600, 7200}; };
    ASSERT_EQ(run({"-o", out, "-n", "X", "--seconds", "-S", "2", "-t", "0.3", "-g", "4", "log"}), 0);
    const std::string csv = out + "/X/X_CSV/";
    struct stat st
    {
    };
    EXPECT_EQ(::stat((csv + "X_03600s.CSV").c_str(), &st), 0);
    const std::wstring points = decoded(out + "/X/BREAK_POINT.CSV");
    // Version 4 writes coordinates with eight fixed decimals, where the default drops trailing
    // zeros; the 2 is the mark from -S.
    EXPECT_NE(points.find(L"\r\n139.80000000,35.70000000,2\r\n"), std::wstring::npos) << pvx_test::utf8(points.c_str());
    EXPECT_NE(points.find(L"\r\n12.5km右岸時系列_3600秒,R12_5_3600s,X_03600s.CSV\r\n"), std::wstring::npos);
    const std::wstring times = decoded(out + "/KENSAKU/TIME_CSV/X_TIME.CSV");
    // The heading of the duration column must follow the limit given with -t.
    EXPECT_NE(times.find(L",0.3m浸水継続時間,"), std::wstring::npos);
    // Times in seconds, three decimals, corners with eight; the 0.3 m period of cell 0.
    EXPECT_NE(times.find(L",3600,0.600,7200,10800,10800,10800,10800,3600,0.500,0.300,0.400,139.76000000,35.68000000,"),
              std::wstring::npos)
        << pvx_test::utf8(times.c_str());
}

// An empty time list must still give a complete set of files, with zero counts and headings but no
// rows.
TEST_F(CsvWriter, WithoutOutputTimesNoPerTimeFileAndZeroTimes)
{
    customise = [](FixedInput &r) { r.outputTimes.clear(); };
    ASSERT_EQ(run({"-o", out, "-n", "X", "log"}), 0);
    const std::wstring points = decoded(out + "/X/BREAK_POINT.CSV");
    EXPECT_NE(points.find(L"浸水深データ数,,\r\n0,,\r\n名称,レイヤー名,浸水深流速データファイル名\r\n"), std::wstring::npos);
    EXPECT_EQ(points.substr(points.size() - 2), L"\r\n");
    // The twelve characters are the seven of the heading, the digit 0 and two line ends of two
    // characters each.
    EXPECT_EQ(decoded(out + "/X/X_CSV/X_max.CSV").substr(0, 12), L"浸水メッシュ数\r\n0\r\n");
    int files = 0;
    ORVA::find_dir entries;
    for (bool f = entries.find_first(pvx_test::wide(out + "/X/X_CSV").c_str(), L"*.CSV"); f; f = entries.find_next())
        ++files;
    EXPECT_EQ(files, 1); // the maximum CSV alone
}

// Opening /dev/full works, but writing to it fails for lack of space. A short text may stay in the
// stream's buffer until the close, so the error can first show there.
TEST_F(CsvWriter, AFailedCloseIsASaveFailure)
{
    ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((out + "/X").c_str(), 0777), 0);
    // The link stands where the writer will create its file, which is why both folders are made
    // beforehand.
    ASSERT_EQ(::symlink("/dev/full", (out + "/X/BREAK_POINT.CSV").c_str()), 0);
    EXPECT_EQ(run({"-o", out, "-n", "X", "log"}), 33);
    ASSERT_FALSE(log().empty());
    ORVA::pathname path(pvx_test::wide(out + "/X/BREAK_POINT.CSV").c_str());
    // The message is expected to show the path with backslashes, so the expected path is converted
    // as well.
    EXPECT_EQ(log().back(), error(pvxexport_msg::saveOutputFileFailed, path.slash_to_backsl().c_str()));
}

// The prefix must be taken literally but without regard to case, and only regular files may go. Of
// the eleven entries, X_00060m.CSV, X_max.CSV, x_00030m.csv and a*_1.CSV are removed.
TEST_F(CsvWriter, RemoveOldFilesDeletesOnlyTheLiteralNamesFiles)
{
    const std::string folder = scratch.path() + "/csv";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    for (const char *name : {"X_00060m.CSV", "X_max.CSV", "x_00030m.csv", "Y_00060m.CSV", "X_notes.txt", "XX_1.CSV",
                             "a*_1.CSV", "ab_1.CSV", "a_1.CSV"})
        pvx_test::write_file(folder + "/" + name, "1");
    // A folder and a symbolic link whose names fit the prefix and extension must both survive, and
    // so must the file the link points to.
    ASSERT_EQ(::mkdir((folder + "/X_old.CSV").c_str(), 0777), 0);
    ASSERT_EQ(::symlink((folder + "/Y_00060m.CSV").c_str(), (folder + "/X_link.CSV").c_str()), 0);

    CConvContext context;
    FixedInput reader(context);
    CExportCSV writer(reader, context);
    const ORVA::pathname path(pvx_test::wide(folder).c_str());
    writer.RemoveOldFiles(path, L"X_");
    // Read as a wildcard, this prefix would also take ab_1.CSV and a_1.CSV, which therefore have
    // to be among the files left.
    writer.RemoveOldFiles(path, L"a*_");
    std::vector<std::string> left;
    ORVA::find_dir entries;
    for (bool f = entries.find_first(path.c_str(), L"*"); f; f = entries.find_next())
        if (!entries.is_dots())
            left.push_back(pvx_test::utf8(entries.get_filename()));
    // A directory listing has no guaranteed order. In the sorted list XX_1.CSV comes before the X_
    // names because X has a lower code than the underscore.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"XX_1.CSV", "X_link.CSV", "X_notes.txt", "X_old.CSV", "Y_00060m.CSV",
                                              "a_1.CSV", "ab_1.CSV"}));
}

// Checks the code of a point at several mesh sizes, then the inputs that must give an empty text.
TEST(MeshCodeFormat, ThirdLevelSquaresAndTheirDivisions)
{
    struct Case
    {
        double latitude, longitude;
        int32_t size;
        const wchar_t *text;
    };
    // The first code can be worked out by hand. 35.681236 * 1.5 = 53.52 gives 53 and 139 - 100
    // gives 39. The remainders times 8 give 4 and 6, and what is left of those times 10 gives 1
    // and 1, together 53394611.
    const Case cases[] = {
        {35.681236, 139.767125, 1, L"53394611"},
        {35.681236, 139.767125, 2, L"533946113"},     // the north-west quarter
        {35.681236, 139.767125, 20, L"5339461121407"}, // kind 2, "%c%02u%02u"
        {35.681236, 139.767125, 200, L"533946112149074"},
        {35.681236, 139.767125, 256, L"5339461132344443"}, // eight quadrant digits
        {35.0001, 135.0001, 1, L"52354000"},
        {35.0001, 135.0001, 4, L"5235400011"},
        {-0.1, 139.76, 1, L""},   // south of the equator
        {35.68, 99.99, 1, L""},   // west of 100 deg E
        {35.68, 139.76, 3, L""},  // an unknown size
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeshCodeAt(c.latitude, c.longitude, c.size), c.text) << c.latitude << " " << c.longitude << " " << c.size;
}
} // namespace
} // namespace export_csv_tests
