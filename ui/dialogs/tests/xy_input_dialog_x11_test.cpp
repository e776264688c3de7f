// The XY input dialog under an X server through the native backend: the dialog shows its grid with
// its columns' titles and its chart, a value typed into the empty row moves into place and reaches
// the chart, a real click on OK ends it with the pairs taken, and the screen shot is written as a
// picture. Skipped when no display answers.
#include "native_dialog_run.h"

#include <orva/text_scan.h>
#include <orva/ui/winapp.h>
#include <orva/ui/xy_input_dialog.h>

#include <platform/ui/dc.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"


#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr int kGrid = 3118, kGraph = 3119;

// Holds the pairs in a plain vector, which the test reads again after DoModal to see what the
// dialog handed back.
class discharge_info : public CORVAGenericXYInputInfo
{
public:
    CString Caption() override { return L"Discharge curve"; }
    CString XAxisTitle() override { return L"Stage [m]"; }
    CString YAxisTitle() override { return L"Discharge [m3/s]"; }
    CString XColumnTitle() override { return L"Stage"; }
    CString YColumnTitle() override { return L"Discharge"; }
    // Zero means the text was accepted and 1 that it was refused, the reverse of the bool that
    // parse_number returns.
    int ParseX(const wchar_t *text, double &value) override { return parse_number(text, value) ? 0 : 1; }
    int ParseY(const wchar_t *text, double &value) override { return parse_number(text, value) ? 0 : 1; }
    int ValueCount() override { return static_cast<int>(values.size()); }
    // The text returned lives in the caller's buffer, so the pointer holds only until that buffer
    // is changed or destroyed. The index is not checked and must be below ValueCount().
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
    // Replaces the whole list, so a count of 0 leaves it empty. The points must not lie inside
    // values itself, because assign may overwrite or free them while it copies.
    void SetValues(const point_2<double> *points, int count) override { values.assign(points, points + count); }
    point_2<double> Value(int index) override { return values[static_cast<size_t>(index)]; }
    double ScrollWidth() override { return 5; }
    double ScrollPitch() override { return 1; }
    int XPrecision() override { return 1; }
    GraphStyle GetGraphStyle() override { return graph_bar; }
    CString GuidanceText() override { return L"Discharges at the gauge of the mill."; }
    std::vector<point_2<double>> values{{0.5, 2}, {1, 6}, {2, 21}, {3, 45}};
};

TEST(XYInputDialogX11, ShowsGridAndChartAndARealClickOnOkTakesThePairs)
{
    // GTEST_SKIP returns from the test, so nothing below has to allow for a null backend.
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    // Declared before the application and the dialog, so it is destroyed after both of them.
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    discharge_info info;
    CORVAGenericXYInputDialog dialog(info);
    // A failed ASSERT inside the script leaves only the lambda, not the test. This flag stays
    // false unless the script got as far as a picture with pixels, and it is checked again after
    // DoModal.
    bool shown = false;
    // The script has to be set before DoModal, which does not return until the dialog has ended.
    // It may capture the locals by reference because DoModal is called while they are still in
    // scope.
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(
                                    nullptr, 120, 60, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                CORVAGridCtrl &grid = dialog.GridCtrl();
                                // 1.5 typed into the empty row goes between 1 and 2.
                                grid.SetFocus();
                                // Rows count from 0 without the header: the four starting pairs
                                // fill rows 0 to 3, so row 4 is the empty one.
                                ASSERT_TRUE(grid.select_rowcol(4, 0));
                                // The typed character serves to open the cell's editor. Posting
                                // only queues it, so the waiting messages must run before
                                // is_editing can be true.
                                table.post(grid.m_hWnd, platform::WM_CHAR, L'1', 0);
                                table.run_waiting();
                                ASSERT_TRUE(grid.is_editing());
                                grid.text_editor().SetWindowText(L"1.5");
                                // Return goes to the editor's window, not the grid's, and ends the
                                // edit. The row can be read at its new place only after this
                                // message has run.
                                table.post(grid.text_editor().m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
                                table.run_waiting();
                                // The x values are now 0.5, 1, 1.5, 2, 3, which puts the new one
                                // at index 2.
                                EXPECT_EQ(std::wstring(grid.GetItemText(2, 0).GetString()), L"1.5");
                                // The y value is typed at the row's new place, since row 4 now
                                // holds the pair that starts with 3.
                                ASSERT_TRUE(grid.select_rowcol(2, 1));
                                table.post(grid.m_hWnd, platform::WM_CHAR, L'1', 0);
                                table.run_waiting();
                                ASSERT_TRUE(grid.is_editing());
                                grid.text_editor().SetWindowText(L"12");
                                table.post(grid.text_editor().m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
                                table.run_waiting();
                                EXPECT_EQ(dialog.Series().count(), 5u);
                                dialog_test::paint_dialog_sketch(table, dlg);
                                // The grid and the chart paint their own pictures over their sketches.
                                for (const int id : {kGrid, kGraph})
                                {
                                    // Invalidating only marks the window and the update paints it.
                                    // Both must follow the sketch, which would otherwise cover the
                                    // real pictures.
                                    table.invalidate(table.child_by_id(dlg, id));
                                    table.update_window(table.child_by_id(dlg, id));
                                }
                                // The bars are filled in the series' cyan inside the chart. The
                                // chart's place in the dialog: the picture is read where the window
                                // manager has put the dialog by then.
                                const auto in_dialog = [&](int id)
                                {
                                    // Both rectangles are in screen coordinates, so taking off the
                                    // dialog's corner gives places in the picture. With the dialog
                                    // at 120, 60 and a child at 130, 200, the child starts at 10,
                                    // 140.
                                    const platform::RECT d = table.screen_rect(dlg);
                                    const platform::RECT c = table.screen_rect(table.child_by_id(dlg, id));
                                    return platform::RECT{c.left - d.left, c.top - d.top, c.right - d.left,
                                                          c.bottom - d.top};
                                };
                                const platform::RECT chart = in_dialog(kGraph);
                                const auto cyan_in = [&](const wx_test::x_picture &p)
                                {
                                    int n = 0;
                                    // Steps of two in both directions look at a quarter of the
                                    // pixels: a filled block of 20 by 20 counts as 100. More than
                                    // 50 hits thus stand for roughly 200 cyan pixels. The colour
                                    // must match exactly, so blended edges do not count.
                                    for (int y = chart.top; y < chart.bottom; y += 2)
                                        for (int x = chart.left; x < chart.right; x += 2)
                                            n += p.at(x, y) == 0x00FFFFu ? 1 : 0;
                                    return n;
                                };
                                const wx_test::x_picture shot = dialog_test::shot_when_shown(
                                    table, dlg, [&](const wx_test::x_picture &p) { return cyan_in(p) > 50; });
                                // An empty picture stops the script here, before the counts below
                                // read pixels from it.
                                shown = !shot.pixels.empty();
                                ASSERT_TRUE(shown);
                                EXPECT_TRUE(wx_test::write_png(shot, "XYInputDialogX11.Shown"));
                                const int cyan = cyan_in(shot);
                                EXPECT_GT(cyan, 50);
                                // The grid's header row names its columns: dark title pixels on the
                                // button face over each of them.
                                const platform::RECT g = in_dialog(kGrid);
                                // Takes the two columns as sharing the grid's width equally. For a
                                // grid 200 wide, the first title is sought from 2 to 99 and the
                                // second from 100 to 197.
                                const int half = (g.right - g.left) / 2;
                                const auto title_pixels = [&](int from, int to)
                                {
                                    int dark = 0;
                                    // Looks at 18 pixel rows, 3 to 20 below the grid's top edge.
                                    // Only the lowest colour byte is tested, which is enough to
                                    // tell dark text from a light grey face.
                                    for (int y = g.top + 3; y < g.top + 21; ++y)
                                        for (int x = from; x < to; ++x)
                                            dark += (shot.at(x, y) & 0xFF) < 0x60 ? 1 : 0;
                                    return dark;
                                };
                                EXPECT_GT(title_pixels(g.left + 2, g.left + half), 20) << "the x column's title";
                                EXPECT_GT(title_pixels(g.left + half, g.right - 2), 20) << "the y column's title";

                                // Has to come last, since it closes the dialog whose windows the
                                // steps above read.
                                dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDOK), dlg);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(shown);
    ASSERT_EQ(info.values.size(), 5u);
    // 1.5 and 12 have exact binary forms, so they are compared without a tolerance.
    EXPECT_EQ(info.values[2].x, 1.5);
    EXPECT_EQ(info.values[2].y, 12);
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
