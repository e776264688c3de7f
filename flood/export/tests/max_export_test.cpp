// The CSV writer's maximum-log products on a reader of fixed maxima: the danger-zone list, the
// interpolation lists of both grids and their merge, and a merge that cannot be written whole.
#include "input_test_util.h"
#include "log_input_builder.h"
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/export_csv.h>
#include <pvx/pvxexport_messages.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace max_export_tests
{
namespace
{
using log_input_test::kArcSecond;
using log_input_test::kDegree;
using pvx_test::backslashed;
using pvx_test::file_exists;

// A grid of 1.5" x 2.25" cells from 35.68 N 139.76 E (mesh size 20) whose maxima are given; its
// other grid's mesh code has 40 divisions.
class FixedMaxima : public CInputBase
{
public:
    FixedMaxima(CConvContext &context, int32_t rows, int32_t columns) : CInputBase(context)
    {
        grid.box.south = 35.68 * kDegree;
        grid.box.west = 139.76 * kDegree;
        grid.deltaLatitude = 1.5 * kArcSecond;
        grid.deltaLongitude = 2.25 * kArcSecond;
        grid.meshCode.Set(20);
        other.Set(40);
        groundGrid.Resize(rows, columns);
        cells.Resize(rows, columns, MaxCell{});
    }

    MeshCode GetMeshCode() override { return other; }
    int32_t ReadFirst(ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadStep(int32_t, ValueGrid &, MaxGrid &) override { return 0; }
    int32_t ReadFinal(MaxGrid &maxima) override
    {
        maxima.cells = cells.cells;
        return 0;
    }
    bool WantsInterpolationExport() override { return true; }

    MeshCode other;
    MaxGrid cells;
};

class MaxCsv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        out = scratch.path() + "/out";
        input_test::OpenTestLog(scratch.path() + "/", L"max");
    }

    // One writer pass under the name ("MAXALL" or "MAXALL_TIME") over the reader; the result.
    int32_t pass(FixedMaxima &reader, const wchar_t *name, std::vector<std::string> options = {})
    {
        CConvContext context;
        CExportCSV writer(reader, context);
        writer.SetName(name);
        options.insert(options.begin(), {"-o", out});
        const log_input_test::CsvArguments args(options);
        int32_t code = ParseWriterOptions(writer, args.count(), args.argv());
        if (code == 0)
            code = writer.Export();
        context.Close();
        return code;
    }

    std::vector<std::string> log() const { return pvx_test::log_lines(scratch.path() + "/max.log"); }
    // The file's lines, decoded from CP932, without their CR LF.
    static std::vector<std::wstring> lines(const std::string &path)
    {
        std::wstring text;
        EXPECT_TRUE(platform::append_decoded(932, pvx_test::read_file(path), text)) << path;
        std::vector<std::wstring> result;
        for (size_t start = 0; start < text.size();)
        {
            const size_t end = text.find(L"\r\n", start);
            EXPECT_NE(end, std::wstring::npos) << "every line ends with CR LF";
            if (end == std::wstring::npos)
                break;
            result.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return result;
    }
    // The mesh code of the cell centre with the given divisions.
    static std::wstring Code(int32_t row, int32_t column, int32_t size)
    {
        MeshCode code;
        code.Set(size);
        ORVA::CStringW text;
        return code
            .Format(ORVA::latlon((35.68 + (row + 0.5) * 1.5 / 3600) * kDegree,
                                 (139.76 + (column + 0.5) * 2.25 / 3600) * kDegree),
                    text)
            .GetString();
    }

    platform_test::scratch_folder scratch;
    std::string out;
};

// Six cells (2 rows x 3 columns), grounds 10 to 15 m: 0 its own maximum with 30 minutes above
// 0.5 m; 1 from its western neighbour (source 5); 2 a boundary cell without neighbour (source 0);
// 3 from the south-west, outside the grid (source 4); 4 never wet; 5 from the south (source 3).
void SixCells(FixedMaxima &reader)
{
    const float depth[6] = {0.5f, 0.25f, 0.1f, -1, -1, 0.1f};
    const uint8_t source[6] = {255, 5, 0, 4, 255, 3};
    for (size_t k = 0; k < 6; ++k)
    {
        reader.groundGrid.cells[k].elevation = 10.0f + float(k);
        reader.cells.cells[k].maxDepth = depth[k];
        reader.cells.cells[k].sourceAtMaxDepth = source[k];
    }
    reader.cells.cells[0].rise[0] = 10;
    reader.cells.cells[0].fall[0] = 40;
    reader.cells.cells[0].flags = 1;
    reader.cells.cells[5].flags = 3;
}

TEST_F(MaxCsv, InterpolationListsAndTheirMerge)
{
    CConvContext context;
    FixedMaxima reader(context, 2, 3);
    SixCells(reader);
    ASSERT_EQ(pass(reader, L"MAXALL"), 0);
    const std::string csv = out + "/MAXALL/MAXALL_CSV/";
    // Fine grid: its own code and the coarse one, level (-1 for a cell without neighbour), ground
    // and the mirrored source.
    const std::vector<std::wstring> list = {
        L"浸水メッシュ数",
        L"5",
        L"5mメッシュコード,25mメッシュコード,浸水位,5mメッシュ標高,補間フラグ",
        Code(0, 0, 20) + L"," + Code(0, 0, 40) + L",10.50,10.00,0",
        Code(0, 1, 20) + L"," + Code(0, 1, 40) + L",11.25,11.00,5",
        Code(0, 2, 20) + L"," + Code(0, 2, 40) + L",-1.00,12.00,0",
        Code(1, 0, 20) + L"," + Code(1, 0, 40) + L",12.00,13.00,6",
        Code(1, 2, 20) + L"," + Code(1, 2, 40) + L",15.10,15.00,7",
    };
    EXPECT_EQ(lines(csv + "Maxall_Interpolated.tmp"), list);
    EXPECT_EQ(lines(csv + "MAXALL.CSV").size(), 3u + 4u) << "cells with a maximum";

    // The coarse pass: its cells are named by the code the fine list carries second.
    std::swap(reader.grid.meshCode, reader.other);
    ASSERT_EQ(pass(reader, L"MAXALL_TIME"), 0);
    const std::vector<std::wstring> info = {
        L"浸水メッシュ数",
        L"5",
        L"25mメッシュコード,浸水位,0.5m浸水継続時間,補間フラグ",
        Code(0, 0, 40) + L",10.50,30,0",
        Code(0, 1, 40) + L",10.50,30,5", // the western neighbour's level and duration
        Code(0, 2, 40) + L",-1.00,,0",
        Code(1, 0, 40) + L",-1.00,,6", // its neighbour lies outside the grid
        Code(1, 2, 40) + L",12.10,,7", // the southern neighbour never rose above 0.5 m
    };
    EXPECT_EQ(lines(csv + "Maxall_InterpInfo25m.csv"), info);
    // The merge takes level and flag of the coarse cell for flags other than 0; the count line
    // stays the fine list's.
    std::vector<std::wstring> merged = list;
    merged[4] = Code(0, 1, 20) + L"," + Code(0, 1, 40) + L",10.50,11.00,5";
    merged[6] = Code(1, 0, 20) + L"," + Code(1, 0, 40) + L",-1.00,13.00,6";
    merged[7] = Code(1, 2, 20) + L"," + Code(1, 2, 40) + L",12.10,15.00,7";
    EXPECT_EQ(lines(csv + "Maxall_Interpolated.csv"), merged);
    EXPECT_FALSE(file_exists(csv + "Maxall_Interpolated.tmp"));

    // Danger zones: the cells whose flags are not 0, with their corners.
    const std::vector<std::wstring> zones = lines(out + "/DZONE/DZONE_CSV/DZONE.CSV");
    ASSERT_EQ(zones.size(), 5u);
    EXPECT_EQ(zones[0], L"危険区域等メッシュ数");
    EXPECT_EQ(zones[1], L"2");
    EXPECT_EQ(zones[2], L"メッシュコード,区域種別,P1経度,P1緯度,P2経度,P2緯度,P3経度,P3緯度,P4経度,P4緯度");
    EXPECT_EQ(zones[3].substr(0, Code(0, 0, 40).size() + 3), Code(0, 0, 40) + L",1,");
    EXPECT_EQ(zones[4].substr(0, Code(1, 2, 40).size() + 3), Code(1, 2, 40) + L",3,");

    // Kind 170: empty time columns, the duration filled, no velocities.
    const std::vector<std::wstring> times = lines(csv + "MAXALL_TIME.CSV");
    ASSERT_EQ(times.size(), 4u) << "only the cell with its own maximum";
    const std::wstring timeLine = Code(0, 0, 40) + L",,0.50,,,,,,30,-1.00,,,";
    EXPECT_EQ(times[3].substr(0, timeLine.size()), timeLine);
}

// Records with too few fields, an empty or "0..." flag, or a coarse code the information list
// lacks keep their values; only fields three and five change.
TEST_F(MaxCsv, TheMergeChecksFieldCountsAndFlags)
{
    CConvContext context;
    FixedMaxima reader(context, 1, 1);
    CExportCSV writer(reader, context);
    writer.SetName(L"MAXALL_TIME");
    const log_input_test::CsvArguments args({"-o", out});
    ASSERT_EQ(ParseWriterOptions(writer, args.count(), args.argv()), 0);
    const std::string csv = out + "/MAXALL/MAXALL_CSV/";
    pvx_test::write_file(csv + "Maxall_InterpInfo25m.csv", "t\r\n9\r\nh\r\nA,1.5,,7\r\nB,2.5,,07\r\nC,3.5\r\n"
                                                           "D,4.5,,\r\nE,5.5,x,3,extra\r\n");
    pvx_test::write_file(csv + "Maxall_Interpolated.tmp",
                         "t\r\n9\r\nh,A,x,y,1\r\na,A,9,9,1\r\nb,B,9,9,1\r\n"
                         "c,C,9,9,1\r\nd,D,9,9,1\r\ne,E,9,9,01\r\nf,E,9,9\r\n"
                         "g,E,9,9,2,more\r\nh,Z,9,9,1\r\n");
    ASSERT_EQ(writer.MergeInterpolation(), 0);
    const std::vector<std::wstring> expected = {
        L"t",         L"9",          L"h,A,x,y,1", L"a,A,1.5,9,7",      L"b,B,9,9,1", L"c,C,9,9,1",
        L"d,D,9,9,1", L"e,E,9,9,01", L"f,E,9,9",   L"g,E,5.5,9,3,more", L"h,Z,9,9,1"};
    EXPECT_EQ(lines(csv + "Maxall_Interpolated.csv"), expected);

    EXPECT_FALSE(file_exists(csv + "Maxall_Interpolated.tmp")) << "deleted once merged";
    // Without the information list nothing is written and the .tmp stays.
    pvx_test::write_file(csv + "Maxall_Interpolated.tmp", "t\r\n0\r\nh\r\n");
    ASSERT_EQ(std::remove((csv + "Maxall_InterpInfo25m.csv").c_str()), 0);
    EXPECT_EQ(writer.MergeInterpolation(), 30);
    EXPECT_TRUE(file_exists(csv + "Maxall_Interpolated.tmp"));
}

// A merged list cut by a full disk (here a file-size limit) is reported, and the .tmp, the only
// whole source, stays.
TEST_F(MaxCsv, AMergeThatCannotBeWrittenWholeKeepsTheTmp)
{
    CConvContext context;
    FixedMaxima reader(context, 40, 40);
    for (size_t k = 0; k < reader.cells.cells.size(); ++k)
    {
        reader.cells.cells[k].maxDepth = 1;
        reader.cells.cells[k].sourceAtMaxDepth = 1;
    }
    ASSERT_EQ(pass(reader, L"MAXALL"), 0);
    const std::string csv = out + "/MAXALL/MAXALL_CSV/";
    const std::string tmp = pvx_test::read_file(csv + "Maxall_Interpolated.tmp");
    ASSERT_GT(tmp.size(), 32768u);

    CExportCSV writer(reader, context);
    writer.SetName(L"MAXALL_TIME");
    const log_input_test::CsvArguments args({"-o", out});
    ASSERT_EQ(ParseWriterOptions(writer, args.count(), args.argv()), 0);
    writer.Maxima().Resize(40, 40);
    ASSERT_EQ(reader.ReadFinal(writer.Maxima()), 0);
    ASSERT_EQ(writer.WriteInterpolationInfo(), 0);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16384;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int32_t code = writer.MergeInterpolation();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(code, 33);
    const std::wstring merged = backslashed(csv + "Maxall_Interpolated.csv");
    EXPECT_EQ(log().back(), "Error: " + pvx_test::utf8(PvxFormatMessage(pvxexport_msg::saveOutputFileFailed,
                                                                        merged.c_str())));
    EXPECT_EQ(pvx_test::read_file(csv + "Maxall_Interpolated.tmp"), tmp);
}
} // namespace
} // namespace max_export_tests
