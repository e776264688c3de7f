// The XY input dialog run by script: CSV import of CP932 files with a header, bad records and
// duplicates; export through a temporary file that re-imports to the same pairs; the grid's sorting,
// duplicate and deletion rules; a half-filled row that blocks OK and export; the chart's axes and
// bar widths; and pictures of the dialog with its grid and chart as PNG.
#include "dialog_own_pictures.h"
#include "exchange_fixture.h"
#include "scratch_folder.h"

#include <orva/frame.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>
#include <orva/ui/winapp.h>
#include <orva/ui/xy_input_dialog.h>

#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xy_input_dialog_tests
{
using namespace ORVA;
using exchange_test::box_recorder;
using platform::HWND;
using platform::ui::scripted_dialogs;
using platform::ui::window_table;

constexpr int kGrid = 3118, kGraph = 3119, kImport = 3045, kExport = 3043;

// Water levels over distances: x must not be negative (out of range), y is any number.
class level_info : public CORVAGenericXYInputInfo
{
public:
    CString Caption() override { return L"Water levels"; }
    CString XAxisTitle() override { return L"Distance [km]"; }
    CString YAxisTitle() override { return L"Level [m]"; }
    CString XColumnTitle() override { return L"Distance"; }
    CString YColumnTitle() override { return L"Level"; }
    int ParseX(const wchar_t *text, double &value) override
    {
        if (!parse_number(text, value))
            return 1;
        return value < 0 ? 2 : 0;
    }
    int ParseY(const wchar_t *text, double &value) override { return parse_number(text, value) ? 0 : 1; }
    int ValueCount() override { return static_cast<int>(values.size()); }
    const wchar_t *XValueText(int index, CString &buffer) override
    {
        buffer.Format(L"%g", values[static_cast<size_t>(index)].x);
        return buffer.GetString();
    }
    const wchar_t *YValueText(int index, CString &buffer) override
    {
        buffer.Format(L"%g", values[static_cast<size_t>(index)].y);
        return buffer.GetString();
    }
    void SetValues(const point_2<double> *points, int count) override
    {
        values.assign(points, points + count);
        ++sets;
    }
    point_2<double> Value(int index) override { return values[static_cast<size_t>(index)]; }
    double ScrollWidth() override { return 10; }
    double ScrollPitch() override { return 1; }
    int YPrecision() override { return 1; }
    int RequiredCount() override { return required; }
    GraphStyle GetGraphStyle() override { return bars ? graph_bar : graph_line; }
    CString GuidanceText() override { return L"Type the levels along the river."; }
    double MarginX() override { return margin_x; }

    std::vector<point_2<double>> values;
    int required = 0;
    bool bars = false;
    double margin_x = -1;
    int sets = 0;
};

std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::wstring wide(const std::string &narrow) { return std::wstring(narrow.begin(), narrow.end()); }

class XYInputDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(exchange_test::load_english_texts());
        ASSERT_FALSE(scratch.path().empty());
        previous_code_page = ORVA::get_ansi_code_page();
        ASSERT_TRUE(ORVA::set_ansi_code_page(932));
    }
    void TearDown() override
    {
        ORVA::set_ansi_code_page(previous_code_page);
        CWnd::DeleteTempMap();
    }
    std::string at(const std::string &name) const { return scratch.path() + "/" + name; }

    CORVAGridCtrl &grid_of(HWND dlg)
    {
        return *dynamic_cast<CORVAGridCtrl *>(CWnd::FromHandlePermanent(table.child_by_id(dlg, kGrid)));
    }
    std::wstring cell(HWND dlg, int row, int column)
    {
        return grid_of(dlg).GetItemText(row, column).GetString();
    }
    void key(HWND to, int vk)
    {
        table.post(to, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
    }
    // Types a value into a cell of the grid and commits it with Enter.
    void type_cell(HWND dlg, int row, int column, const wchar_t *text)
    {
        CORVAGridCtrl &grid = grid_of(dlg);
        grid.SetFocus();
        ASSERT_TRUE(grid.select_rowcol(row, column));
        table.post(grid.m_hWnd, platform::WM_CHAR, text[0], 0);
        table.run_waiting();
        ASSERT_TRUE(grid.is_editing());
        grid.text_editor().SetWindowText(text);
        key(grid.text_editor().m_hWnd, platform::VK_RETURN);
    }
    // The pairs a CSV file gives through the dialog's reader, and the result.
    CORVAGenericXYInputDialog::ImportResult import_bytes(CORVAGenericXYInputDialog &dialog, const std::string &bytes,
                                                         std::vector<point_2<double>> &points)
    {
        write_bytes(at("in.csv"), bytes);
        csv_file_reader reader;
        EXPECT_TRUE(reader.open(text_encoding::ansi, wide(at("in.csv")).c_str()));
        return dialog.ImportFile(reader, points);
    }
    void save_picture(HWND dlg, const std::string &suffix)
    {
        dialog_test::save_dialog_with_own_pictures(table, dlg, {kGrid, kGraph}, suffix);
    }

    window_table table;
    CWinApp app{L"Rivora"};
    box_recorder boxes;
    scripted_dialogs choosers;
    platform_test::scratch_folder scratch;
    uint32_t previous_code_page = 0;
};

// "名前" and "河川" in CP932: a header of two column names.
const std::string kHeader = "\x96\xbc\x91\x4f,\x89\xcd\x90\xec\r\n";

TEST_F(XYInputDialogTest, ImportReadsPairsAndStopsAtTheFirstBadRecordWithItsLine)
{
    struct import_case
    {
        std::string bytes;
        int required;
        int line;
        int message; // resource id, -1 for success
        std::vector<point_2<double>> points;
    } const cases[] = {
        // A header of two names, then pairs out of order: all pairs, sorted by x.
        {kHeader + "2,5.5\r\n0,1\r\n1,\"3\"\r\n", 0, -1, -1, {{0, 1}, {1, 3}, {2, 5.5}}},
        // The same names again on line 3 are no header.
        {kHeader + "0,1\r\n" + kHeader, 0, 3, 373, {}},
        {"0,1\r\n1,2,3\r\n", 0, 2, 245, {}},
        // A negative distance is out of range.
        {"0,1\r\n-1,2\r\n", 0, 2, 374, {}},
        // Duplicates: the second of the equal pair in sorted order, plus the header line.
        {"3,1\r\n1,2\r\n3,4\r\n", 0, 3, 337, {}},
        {kHeader + "3,1\r\n1,2\r\n3,4\r\n", 0, 4, 337, {}},
        // An info that lets NaN through still gets no two of them, nor -0 beside 0.
        {"nan,1\r\nnan,2\r\n", 0, 2, 337, {}},
        {"-0,1\r\n0,2\r\n", 0, 2, 337, {}},
        {kHeader, 0, 1, 372, {}},
        {"0,1\r\n1,2\r\n", 3, 2, 372, {}},
    };
    level_info info;
    CORVAGenericXYInputDialog dialog(info);
    for (const import_case &c : cases)
    {
        info.required = c.required;
        std::vector<point_2<double>> points{{9, 9}};
        const auto result = import_bytes(dialog, c.bytes, points);
        EXPECT_EQ(result.line, c.line) << c.bytes;
        EXPECT_EQ(result.message, c.message) << c.bytes;
        if (c.message == -1)
        {
            ASSERT_EQ(points.size(), c.points.size());
            for (size_t i = 0; i < points.size(); ++i)
            {
                EXPECT_EQ(points[i].x, c.points[i].x);
                EXPECT_EQ(points[i].y, c.points[i].y);
            }
        }
        else
            // Nothing is handed on from a file that failed.
            EXPECT_EQ(points.size(), 1u);
    }
}

TEST_F(XYInputDialogTest, ImportButtonAsksBeforeDiscardingAndReportsPathLineAndReason)
{
    level_info info;
    info.values = {{0, 1}, {5, 2}};
    write_bytes(at("bad.csv"), kHeader + "0,1\r\n" + kHeader);
    write_bytes(at("good.csv"), kHeader + "4,2\r\n1,7\r\n");
    CORVAGenericXYInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        const HWND import = table.child_by_id(dlg, kImport);
        // No: nothing is asked of the file chooser.
        boxes.answer({platform::IDNO});
        table.send(import, platform::BM_CLICK, 0, 0);
        EXPECT_TRUE(choosers.file_runs().empty());
        // A file that fails: the message, the values as they were.
        boxes.answer({platform::IDYES, platform::IDOK});
        scripted_dialogs::file_attempt bad;
        bad.chosen = {wide(at("bad.csv"))};
        choosers.push(scripted_dialogs::file_script{{bad}, false});
        table.send(import, platform::BM_CLICK, 0, 0);
        ASSERT_EQ(choosers.file_runs().size(), 1u);
        EXPECT_EQ(choosers.file_runs()[0].flags, 0x80180Cu);
        EXPECT_FALSE(choosers.file_runs()[0].save);
        EXPECT_TRUE(choosers.file_runs()[0].controls.empty());
        ASSERT_EQ(boxes.boxes().size(), 3u);
        EXPECT_EQ(boxes.boxes()[1].text, L"Do you want to discard the current values?");
        EXPECT_EQ(boxes.boxes()[2].text, wide(at("bad.csv")) + L": 3: A value has an invalid format.");
        EXPECT_EQ(boxes.boxes()[2].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        EXPECT_EQ(info.sets, 0);
        EXPECT_EQ(cell(dlg, 1, 0), L"5");
        // A good file replaces the values and the grid, sorted, with the empty row below.
        boxes.answer({platform::IDYES});
        scripted_dialogs::file_attempt good;
        good.chosen = {wide(at("good.csv"))};
        choosers.push(scripted_dialogs::file_script{{good}, false});
        table.send(import, platform::BM_CLICK, 0, 0);
        ASSERT_EQ(info.values.size(), 2u);
        EXPECT_EQ(info.values[0].x, 1);
        EXPECT_EQ(cell(dlg, 0, 0), L"1");
        EXPECT_EQ(cell(dlg, 0, 1), L"7");
        EXPECT_EQ(cell(dlg, 1, 0), L"4");
        EXPECT_EQ(grid_of(dlg).GetItemCount(), 3);
        EXPECT_EQ(cell(dlg, 2, 0), L"");
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

TEST_F(XYInputDialogTest, ExportWritesCp932ThroughATemporaryFileThatReimportsToTheSamePairs)
{
    level_info info;
    info.values = {{0, 1.5}, {2.5, -3}, {10, 4}};
    const std::string target = at("out.csv");
    write_bytes(target, "old contents that are longer than the new ones, to be replaced whole\r\n");
    CORVAGenericXYInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        scripted_dialogs::file_attempt save;
        save.chosen = {wide(target)};
        choosers.push(scripted_dialogs::file_script{{save}, false});
        table.send(table.child_by_id(dlg, kExport), platform::BM_CLICK, 0, 0);
        ASSERT_EQ(choosers.file_runs().size(), 1u);
        EXPECT_EQ(choosers.file_runs()[0].flags, 0x80080Eu);
        EXPECT_TRUE(choosers.file_runs()[0].save);
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    dialog.DoModal();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(read_bytes(target), "0,1.5\r\n2.5,-3\r\n10,4\r\n");

    std::vector<point_2<double>> back;
    csv_file_reader reader;
    ASSERT_TRUE(reader.open(text_encoding::ansi, wide(target).c_str()));
    ASSERT_TRUE(dialog.ImportFile(reader, back).ok());
    ASSERT_EQ(back.size(), info.values.size());
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ(back[i].x, info.values[i].x);
        EXPECT_EQ(back[i].y, info.values[i].y);
    }

    // Texts of the ANSI code page come out as CP932 bytes that iconv reads; no file is left beside.
    class named_info : public level_info
    {
    public:
        const wchar_t *XValueText(int index, CString &buffer) override
        {
            buffer.Format(L"\u6cb3\u5ddd%d", index);
            return buffer.GetString();
        }
    } named;
    named.values = {{0, 1}};
    CORVAGenericXYInputDialog other(named);
    CStringW message;
    ASSERT_TRUE(other.ExportFile(wide(at("named.csv")).c_str(), &message)) << message.GetString();
    EXPECT_EQ(read_bytes(at("named.csv")), "\x89\xcd\x90\xec" "0,1\r\n");
    const std::string command = "iconv -f CP932 -t UTF-8 '" + at("named.csv") + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char decoded[64] = {};
    const size_t n = std::fread(decoded, 1, sizeof decoded - 1, pipe);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(std::string(decoded, n), "\xe6\xb2\xb3\xe5\xb7\x9d" "0,1\r\n");
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(scratch.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"named.csv", "out.csv"}));
}

TEST_F(XYInputDialogTest, TheGridStaysSortedRefusesDuplicatesAndKeepsTheRequiredRows)
{
    level_info info;
    info.values = {{0, 1}, {2, 2}, {4, 3}};
    info.required = 3;
    CORVAGenericXYInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        CORVAGridCtrl &grid = grid_of(dlg);
        ASSERT_EQ(grid.GetItemCount(), 4);
        EXPECT_EQ(table.get_window_text(table.child_by_id(dlg, 3126)), L"Type the levels along the river.");
        // An x typed into the empty row between two rows moves it there, with a new empty row.
        type_cell(dlg, 3, 0, L"3");
        EXPECT_FALSE(grid.is_editing());
        EXPECT_EQ(cell(dlg, 2, 0), L"3");
        EXPECT_EQ(cell(dlg, 3, 0), L"4");
        EXPECT_EQ(grid.row(), 2);
        EXPECT_EQ(grid.GetItemCount(), 5);
        EXPECT_EQ(cell(dlg, 4, 0), L"");
        type_cell(dlg, 2, 1, L"2.5");
        // The first row's x moved past the others goes below them.
        type_cell(dlg, 0, 0, L"5");
        EXPECT_EQ(cell(dlg, 3, 0), L"5");
        EXPECT_EQ(cell(dlg, 3, 1), L"1");
        EXPECT_EQ(cell(dlg, 0, 0), L"2");
        // An existing x: the message, the editor stays with the text.
        type_cell(dlg, 1, 0, L"4");
        EXPECT_TRUE(grid.is_editing());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, L"The same value cannot be entered twice.");
        EXPECT_EQ(boxes.boxes()[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        key(grid.text_editor().m_hWnd, platform::VK_ESCAPE);
        // A bad y keeps the editor silently.
        type_cell(dlg, 1, 1, L"high");
        EXPECT_TRUE(grid.is_editing());
        key(grid.text_editor().m_hWnd, platform::VK_ESCAPE);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        // Four pairs: one may go; then three are left and the next deletion is refused silently.
        grid.SetFocus();
        grid.select_rowcol(0, 0);
        key(grid.m_hWnd, platform::VK_DELETE);
        EXPECT_EQ(grid.GetItemCount(), 4);
        key(grid.m_hWnd, platform::VK_DELETE);
        EXPECT_EQ(grid.GetItemCount(), 4);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    ASSERT_EQ(info.values.size(), 3u);
    EXPECT_EQ(info.values[0].x, 3);
    EXPECT_EQ(info.values[0].y, 2.5);
    EXPECT_EQ(info.values[1].x, 4);
    EXPECT_EQ(info.values[2].x, 5);
    EXPECT_EQ(info.values[2].y, 1);
}

TEST_F(XYInputDialogTest, ARowWithOnlyItsYBlocksOkAndExportAndSelectsTheEmptyX)
{
    level_info info;
    info.values = {{0, 1}, {1, 2}};
    CORVAGenericXYInputDialog dialog(info);
    table.set_modal_script({[&](HWND dlg) {
        CORVAGridCtrl &grid = grid_of(dlg);
        // The y typed into the empty last row: another empty row follows it.
        type_cell(dlg, 2, 1, L"8");
        EXPECT_EQ(grid.GetItemCount(), 4);
        table.send(table.child_by_id(dlg, kExport), platform::BM_CLICK, 0, 0);
        EXPECT_TRUE(choosers.file_runs().empty());
        grid.select_rowcol(0, 1);
        table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
        EXPECT_TRUE(table.in_modal_loop(dlg));
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text, L"No values are specified.");
        EXPECT_EQ(grid.row(), 2);
        EXPECT_EQ(grid.column(), 0);
        EXPECT_EQ(info.sets, 0);
        save_picture(dlg, "HalfFilledRow");
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

TEST_F(XYInputDialogTest, TheChartFollowsTheValues)
{
    struct chart_case
    {
        std::vector<point_2<double>> values;
        bool bars;
        double margin_x;
        double y_origin, y_range, y_pitch;
        double x_pitch, bar_width;
        const char *picture;
    } const cases[] = {
        // No values: y from 0 to 10 by 2.
        {{}, false, -1, 0, 10, 2, 1, 0, "Empty"},
        // Levels 1 to 9.5: the y axis rounded out from the tenth-widened range 0.15-10.35.
        {{{0, 1}, {1.5, 4}, {3, 9.5}, {6, 6}}, false, -1, 0, 12, 2, 1, 0, "Line"},
        // Bars at 0, 1 and 3 over an x pitch of 2: four fifths of the narrowest gap.
        {{{0, 3}, {1, 5}, {3, 2}}, true, 14, 1.5, 4, 0.5, 2, 0.8, "Bars"},
        // Gaps as wide as the pitch: the automatic width.
        {{{0, 3}, {2, 5}, {4, 2}}, true, 14, 1.5, 4, 0.5, 2, 0, nullptr},
    };
    for (const chart_case &c : cases)
    {
        level_info info;
        info.values = c.values;
        info.bars = c.bars;
        info.margin_x = c.margin_x;
        CORVAGenericXYInputDialog dialog(info);
        table.set_modal_script({[&](HWND dlg) {
            double range = 0, pitch = 0;
            ASSERT_TRUE(dialog.YAxis().get_range(range, pitch));
            EXPECT_DOUBLE_EQ(dialog.YAxis().get_origin(), c.y_origin) << c.values.size();
            EXPECT_DOUBLE_EQ(range, c.y_range) << c.values.size();
            EXPECT_DOUBLE_EQ(pitch, c.y_pitch) << c.values.size();
            EXPECT_DOUBLE_EQ(dialog.XAxis().get_pitch(), c.x_pitch) << c.values.size();
            EXPECT_EQ(dialog.Series().count(), c.values.size());
            EXPECT_DOUBLE_EQ(dialog.Series().get_bar_width(), c.bar_width) << c.values.size();
            EXPECT_EQ(dialog.Series().get_graph_style(),
                      c.bars ? gobject_graph::style_bar : gobject_graph::style_line_marker);
            // The whole view is on from the start.
            EXPECT_EQ(table.send(table.child_by_id(dlg, 3120), platform::BM_GETCHECK, 0, 0), platform::BST_CHECKED);
            if (c.picture != nullptr)
                save_picture(dlg, c.picture);
            // Off: the x axis scrolls at the info's scale and pitch over the first to the last x plus
            // two pitches; on again: the whole view.
            table.send(table.child_by_id(dlg, 3120), platform::BM_CLICK, 0, 0);
            EXPECT_EQ(dialog.XAxis().get_range_mode(), axis_range_scale);
            EXPECT_DOUBLE_EQ(dialog.XAxis().get_pitch(), 1);
            double low = -1, high = -1;
            ASSERT_TRUE(dialog.XAxis().get_scroll_range(low, high));
            EXPECT_EQ(low, c.values.empty() ? 0 : c.values.front().x);
            EXPECT_EQ(high, c.values.empty() ? 0 : c.values.back().x + 2);
            table.send(table.child_by_id(dlg, 3120), platform::BM_CLICK, 0, 0);
            EXPECT_EQ(dialog.XAxis().get_range_mode(), axis_range_fit);
            EXPECT_DOUBLE_EQ(dialog.XAxis().get_pitch(), c.x_pitch);
            EXPECT_DOUBLE_EQ(dialog.Series().get_bar_width(), c.bar_width);
            table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
        }});
        dialog.DoModal();
    }
}
} // namespace xy_input_dialog_tests
