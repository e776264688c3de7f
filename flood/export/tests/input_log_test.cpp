// The simulation-log reader with the CSV writer, on log sets and a flat elevation data set written
// by the test: the flood event by plane and by breach, the options of "csv", the output times
// and the records folded into the maxima, and the native grid against the text export.
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/input_log.h>
#include <pvx/pvxexport_messages.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace input_log_tests
{
namespace
{
using namespace log_input_test;
namespace msg = pvxexport_msg;

constexpr float kGround = 5; // the data set's elevation, metres

// Cell k of a tile wet with the depth (the level measured from the flat ground).
TileCell Wet(float depth)
{
    TileCell c;
    c.depth = depth;
    c.level = kGround + depth;
    c.u = 0.3f;
    c.v = 0.4f;
    return c;
}

// Two tiles side by side; depth(k) of the first, the second dry.
std::vector<Bytes> Tiles(const std::function<float(int k)> &depth)
{
    return {make_tile(0, 0, [&](int k) { return depth ? Wet(depth(k)) : TileCell{}; }), make_tile(30, 0, nullptr)};
}

class InputLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path();
        base = root + "/run";
        static_cast<void>(PvxexportMessages());
        pvx_test::load_language("ENG");
        ORVA::syslog &log = PvxOwnSysLog();
        log.set_quiet_mode(true);
        log.set_priority(ORVA::syslog_debug);
        ASSERT_TRUE(log.init_path(ORVA::pathname(pvx_test::wide(root).c_str()), 0, L"input", L".log"));
        write_flat_dataset(root, 35.67, 139.75, 35.70, 139.80, kGround);
        set.meshSize = 50;
        set.flags = 8; // a latitude/longitude mesh at the origin
    }

    // "csv" with the options before the log path (and "-s" and "-o" unless given); the result.
    int32_t run(std::vector<std::string> arguments, bool withDefaults = true)
    {
        if (withDefaults)
            arguments.insert(arguments.begin(), {"-s", root + "/dataset.def", "-o", root + "/out"});
        const log_input_test::CsvArguments args(arguments);
        CConvContext context;
        CInputLog reader(context);
        CExportCSV writer(reader, context);
        int32_t code = ParseWriterOptions(writer, args.count(), args.argv());
        if (code == 0)
            code = writer.Export();
        times = reader.outputTimes;
        records = reader.RecordIndices();
        captions = {pvx_test::utf8(reader.seriesTitle), pvx_test::utf8(reader.eventCode),
                    pvx_test::utf8(reader.eventTitle)};
        event = reader.eventPosition;
        recordsRead = reader.RecordsRead();
        dataSet = pvx_test::utf8(reader.DataSetPath().c_str());
        context.Close();
        return code;
    }

    std::vector<std::string> log() const { return pvx_test::log_lines(root + "/input.log"); }
    std::string last_log() const
    {
        const std::vector<std::string> lines = log();
        return lines.empty() ? std::string() : lines.back();
    }
    static std::string error(uint32_t id, const wchar_t *argument = nullptr)
    {
        return "Error: " + pvx_test::utf8(argument ? PvxFormatMessage(id, argument) : PvxFormatMessage(id));
    }
    std::wstring decoded(const std::string &path) const
    {
        std::wstring text;
        EXPECT_TRUE(platform::append_decoded(932, pvx_test::read_file(path), text)) << path;
        return text;
    }
    // The data lines of a CSV file, each split at ",".
    std::vector<std::vector<std::string>> rows(const std::string &path) const
    {
        std::vector<std::vector<std::string>> out;
        std::istringstream in(pvx_test::utf8(decoded(path).c_str()));
        std::string line;
        for (int n = 0; std::getline(in, line); ++n)
        {
            if (n < 3)
                continue;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> fields;
            std::stringstream fs(line);
            for (std::string f; std::getline(fs, f, ',');)
                fields.push_back(f);
            out.push_back(fields);
        }
        return out;
    }

    platform_test::scratch_folder scratch;
    std::string root;
    std::string base;
    LogSet set;
    std::vector<int32_t> times;
    std::vector<int32_t> records;
    std::vector<std::string> captions;
    ORVA::latlon event{0, 0};
    int64_t recordsRead = 0;
    std::string dataSet;
};

// Records every 10 minutes, dry until record 5.
std::vector<Record> PlaneFloodRecords()
{
    std::vector<Record> out;
    for (int r = 0; r < 8; ++r)
    {
        Record rec;
        rec.minutes = 10 * r;
        rec.tiles = Tiles(r < 5 ? std::function<float(int)>{} : [r](int k) { return k == 31 ? 0.1f * r : 0.0f; });
        rec.breachLengths = {-1, -1};
        out.push_back(rec);
    }
    return out;
}

TEST_F(InputLog, ThePlaneFloodingStartsTheOutputTimes)
{
    set.records = PlaneFloodRecords();
    set.sections = {breach_section(11, {{35.7, 139.77, 12500, 1}, {35.7, 139.78, 800, 0}})};
    write_log(base, set);
    ASSERT_EQ(run({"-d", "20", base}), 0) << last_log();
    // Counted from record 4's time, one per record from record 5 on.
    EXPECT_EQ(times, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(records, (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(captions, (std::vector<std::string>{"破堤なし時系列", "", "破堤なし"}));
    // The first wet cell (column 1, row 1), at the centre of its output cell.
    EXPECT_NEAR(event.latitude / kDegree, 35.68 + 1.5 * 1.5 / 3600, 1e-9);
    EXPECT_NEAR(event.longitude / kDegree, 139.76 + 1.5 * 2.25 / 3600, 1e-9);
    const std::string out = root + "/out/run/run_CSV/";
    const std::vector<std::vector<std::string>> step = rows(out + "run_00010m.CSV");
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(step[0][1], "5.00");
    EXPECT_EQ(step[0][2], "0.50");
    EXPECT_EQ(step[0][3], "0.50");
    const std::wstring points = decoded(root + "/out/run/BREAK_POINT.CSV");
    EXPECT_NE(points.find(L"破堤なし時系列_010分,_010m,run_00010m.CSV\r\n"), std::wstring::npos);

    // With breaches only the same log has no event.
    EXPECT_EQ(run({"-d", "20", "-b", base}), 37);
    EXPECT_EQ(last_log(), error(msg::logFileHasNoTargets));
}

TEST_F(InputLog, ABreachNamesTheEventInBothEntrySizes)
{
    for (const uint32_t version : {0x01000001u, 0x01000006u})
    {
        SCOPED_TRACE(version);
        set.version = version;
        set.records = PlaneFloodRecords();
        set.records[3].breachLengths = {-1, 0};
        set.records[4].breachLengths = {-1, 20};
        set.sections = {breach_section(11, {{35.7, 139.77, 800, 0}}),
                        breach_section(15, {{35.69, 139.765, 12500, 1}})};
        write_log(base, set);
        ASSERT_EQ(run({"-d", "20", base}), 0) << last_log();
        EXPECT_EQ(captions, (std::vector<std::string>{"12.5km右岸時系列", "R12_5", "12.5km右岸破堤"}));
        EXPECT_EQ(records.front(), 3);
        EXPECT_EQ(times.front(), 10);
        EXPECT_DOUBLE_EQ(event.latitude, 35.69 * kDegree);
        EXPECT_DOUBLE_EQ(event.longitude, 139.765 * kDegree);
    }
}

TEST_F(InputLog, ChosenBreachesWithoutDefinitionAndInactiveOnes)
{
    set.records = PlaneFloodRecords();
    set.records[2].breachLengths = {-1, -1, -1, -1, 3};
    set.sections = {breach_section(11, {{35.7, 139.77, 800, 0}})};
    write_log(base, set);
    // Entry 4 is active and has no definition.
    EXPECT_EQ(run({"-d", "20", base}), 36);
    EXPECT_EQ(last_log(), error(msg::breachDefNotFound, L"4"));
    // Entry 3 never becomes active: the plane decides, or nothing with "-b".
    EXPECT_EQ(run({"-d", "20", "-x", "3", base}), 0) << last_log();
    EXPECT_EQ(records.front(), 5);
    EXPECT_EQ(captions[2], "破堤なし");
    EXPECT_EQ(run({"-d", "20", "-x", "3", "-b", base}), 37);
}

TEST_F(InputLog, OptionsOfCsv)
{
    set.records = PlaneFloodRecords();
    write_log(base, set);
    const std::string def = root + "/dataset.def";
    const std::string out = root + "/out";
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t code;
        std::string message; // the last new error line; empty for none
    };
    const std::vector<Case> cases = {
        {{"-s", def, "-o", out, "-d", "20", "-t", "0.50", base}, 0, ""},
        {{"-s", def, "-o", out, "-d", "20", "-t", "0.4", base}, 4, error(msg::invalidFloodWaterDurationThreshold, L"0.4")},
        {{"-s", def, "-o", out, "-d", "20", "-t", "abc", base}, 4, error(msg::invalidFloodWaterDurationThreshold, L"abc")},
        {{"-s", def, "-o", out, "-d", "20", "-g", "6", base}, 4, ""},
        {{"-s", def, "-o", out, "-d", "20", "-S", "5", base}, 4, error(msg::invalidSymbolMark)},
        {{"-s", def, "-o", out, "-d", "abc", base}, 4, error(msg::invalidDivCount, L"abc")},
        {{"-s", def, "-o", out, "-d", "3", base}, 4, error(msg::invalidDivCount, L"3")},
        {{"-s", def, "-o", out, "-d", "20", "--guideline=slow", base}, 4, error(msg::invalidGuideline, L"slow")},
        {{"-s", def, "-o", out, "-d", "20", "-x", "-1", base}, 4, error(msg::invalidBreachIndex, L"-1")},
        {{"-o", out, "-d", "20", base}, 4, error(msg::noDataSetPath)},
        {{"-s", def, "-o", out, base}, 4, error(msg::noDivCount)},
        {{"-s", def, "-d", "20", base}, 4, error(msg::noOutputFolder)},
        {{"-s", def, "-o", out, "-d", "20"}, 4, error(msg::noInputName)},
        {{"-s", def, "-o", out, "-d", "20", base, base}, 4, error(msg::tooManyParameters)},
        {{"-s", def, "-o", out, "-d", "20", "-h", base}, 4, ""},
    };
    // The errors logged; the side tables' warnings of a conversion that ran do not count.
    auto errors = [this]
    {
        std::vector<std::string> lines;
        for (const std::string &line : log())
            if (line.rfind("Error: ", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    for (const Case &c : cases)
    {
        const size_t before = errors().size();
        EXPECT_EQ(run(c.arguments, false), c.code) << c.arguments.size() << " " << c.arguments.back();
        const std::vector<std::string> lines = errors();
        if (c.message.empty())
            EXPECT_EQ(lines.size(), before) << c.arguments.back();
        else
        {
            ASSERT_GT(lines.size(), before);
            EXPECT_EQ(lines.back(), c.message);
        }
    }
    // An address keeps its forward slashes, in any case of its scheme; a path takes "\".
    EXPECT_EQ(run({"-s", "HTTP://h/a", "-o", out, base}, false), 4);
    EXPECT_EQ(dataSet, "HTTP://h/a");
    EXPECT_EQ(run({"-s", "data/set.def", "-o", out, base}, false), 4);
    EXPECT_EQ(dataSet, "data\\set.def");
    // A data set that does not load.
    EXPECT_EQ(run({"-s", root + "/none.def", "-o", out, "-d", "20", base}, false), 7);
}

TEST_F(InputLog, PreciseFoldsEveryRecordFastOnlyTheOutputRecords)
{
    // Records every 5 minutes; water from record 1 on, a peak in record 3 alone.
    for (int r = 0; r < 9; ++r)
    {
        Record rec;
        rec.minutes = 5 * r;
        rec.tiles = Tiles(r == 0 ? std::function<float(int)>{}
                                 : [r](int k) { return k == 0 ? (r == 3 ? 2.0f : 0.25f) : 0.0f; });
        set.records.push_back(rec);
    }
    write_log(base, set);
    const std::string maxCsv = root + "/out/run/run_CSV/run_max.CSV";
    struct Case
    {
        std::vector<std::string> options;
        int64_t read;
        const char *maxDepth;
    };
    for (const Case &c : {Case{{"--guideline=precise"}, 9, "2.00"}, Case{{"--guideline=fast"}, 5, "0.25"},
                          Case{{"-G"}, 5, "0.25"}})
    {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-d", "20", base});
        ASSERT_EQ(run(arguments), 0) << last_log();
        EXPECT_EQ(times, (std::vector<int32_t>{10, 20, 30, 40}));
        EXPECT_EQ(records, (std::vector<int32_t>{2, 4, 6, 8}));
        EXPECT_EQ(recordsRead, c.read) << c.options[0];
        const std::vector<std::vector<std::string>> maxima = rows(maxCsv);
        ASSERT_EQ(maxima.size(), 1u);
        EXPECT_EQ(maxima[0][2], c.maxDepth) << c.options[0];
    }
}

TEST_F(InputLog, TheNativeGridEqualsTheTextExportsDepths)
{
    Record rec;
    rec.minutes = 10;
    rec.tiles = {make_tile(0, 0, [](int k) { return Wet(k % 7 == 0 ? 0.0f : 0.013f * (k % 50)); }),
                 make_tile(30, 0, [](int k) { return Wet(k % 3 == 0 ? 0.0f : 1.5f - 0.001f * k); })};
    set.records = {Record{}, rec};
    write_log(base, set);
    ASSERT_EQ(run({"-d", "0", base}), 0) << last_log();

    // The depths of the text export by (column, row) of the calculation mesh.
    std::wstring in = pvx_test::wide(base), text = pvx_test::wide(root + "/run.txt");
    const wchar_t *argv[] = {L"txt", L"-o", text.c_str(), in.c_str()};
    CConvContext context;
    ASSERT_EQ(context.ExportText(4, argv), 0);
    context.Close();
    std::istringstream lines(pvx_test::read_file(root + "/run.txt"));
    std::string line;
    std::getline(lines, line); // header
    std::getline(lines, line); // the first record
    std::getline(lines, line);
    std::map<std::pair<int, int>, double> depth;
    for (int tile = 0; tile < 2; ++tile)
    {
        std::getline(lines, line);
        for (int row = 0; row < 30; ++row)
        {
            std::getline(lines, line);
            std::stringstream fs(line);
            std::string f;
            for (int column = 0; std::getline(fs, f, ','); ++column)
                depth[{30 * tile + column, row}] = std::stod(f);
        }
        for (int skip = 0; skip < 60; ++skip)
            std::getline(lines, line);
    }
    // The wet cells in row order, as the per-time CSV lists them; depths not above the
    // threshold are no data there.
    std::vector<double> expected;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 60; ++column)
            if (depth[{column, row}] > 0.005)
                expected.push_back(depth[{column, row}]);
    const std::vector<std::vector<std::string>> step = rows(root + "/out/run/run_CSV/run_00010m.CSV");
    ASSERT_EQ(step.size(), expected.size());
    for (size_t i = 0; i < step.size(); ++i)
        EXPECT_NEAR(std::stod(step[i][2]), expected[i], 0.01) << i;
}
} // namespace
} // namespace input_log_tests
