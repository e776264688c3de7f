// The matrix input dialog under an X server through the native backend: the dialog shows with the
// matrix's own picture over its sketch, a typed value reaches the cell, a real click on OK ends it
// with the value taken; a large matrix shows both scroll bars, which scroll it with the mouse, as
// the wheel does. The screen shots are written as pictures. Skipped when no display answers.
#include "native_dialog_run.h"

#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/winapp.h>

#include <platform/ui/dc.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"

#include <X11/extensions/XTest.h>
#include <x11_hand.h>



namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr int kMatrix = 3005;

class river_info : public CORVAGenericMatrixInputInfo
{
public:
    CString caption() override { return L"Gauges"; }
    CString message() override { return L"Water levels in metres"; }
    void setup(CORVAMatrixCtrl &m) override
    {
        m.set_rowcol_max(4, 2);
        m.set_text(0, 1, L"Gauge");
        m.set_text(0, 2, L"Level");
        const wchar_t *names[] = {L"Upper weir", L"Mill", L"Bridge", L"Mouth"};
        for (int r = 1; r <= 4; ++r)
        {
            m.set_text(r, 0, std::to_wstring(r).c_str());
            m.set_text(r, 1, names[r - 1]);
            m.set_text(r, 2, std::to_wstring(10 + r).c_str());
        }
        m.set_text_align(0, 2, 4, false);
        m.adjust_all_column_widths(40, 0);
    }
    bool on_ok(CORVAMatrixCtrl &m) override
    {
        taken = m.get_text(2, 2);
        return true;
    }
    std::wstring taken;
};

// The dialog of an info run modally on the backend, placed at (x, y); the script gets the dialog
// and its matrix once it runs. The modal loop's answer.
class MatrixInputDialogX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        ASSERT_TRUE(exchange_test::load_english_texts());
        table = std::make_unique<window_table>(window_table::clock_kind::system_clock);
        backend()->install(*table);
        app = std::make_unique<CWinApp>(L"Rivora");
    }
    void TearDown() override
    {
        if (table == nullptr)
            return;
        app.reset();
        backend()->uninstall();
        table.reset();
    }
    int run(CORVAGenericMatrixInputInfo &info, int x, int y,
            const std::function<void(platform::HWND, CORVAMatrixCtrl &)> &script)
    {
        CORVAGenericMatrixInputDialog dialog(info);
        table->set_modal_script({[&](platform::HWND dlg)
                                 {
                                     ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(
                                         nullptr, x, y, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                     auto *matrix = dynamic_cast<CORVAMatrixCtrl *>(
                                         CWnd::FromHandlePermanent(table->child_by_id(dlg, kMatrix)));
                                     ASSERT_NE(matrix, nullptr);
                                     script(dlg, *matrix);
                                 }});
        return static_cast<int>(dialog.DoModal());
    }
    std::unique_ptr<window_table> table;
    std::unique_ptr<CWinApp> app;
};

TEST_F(MatrixInputDialogX11, ShowsTheMatrixAndARealClickOnOkTakesTheValue)
{
    river_info info;
    bool shown = false;
    window_table &table = *this->table;
    const int answer = run(info, 320, 120, [&](platform::HWND dlg, CORVAMatrixCtrl &shown_matrix)
                            {
                                CORVAMatrixCtrl *matrix = &shown_matrix;
                                // A value typed into (2, 2) and committed.
                                matrix->set_pos(2, 2);
                                matrix->SetFocus();
                                table.post(matrix->m_hWnd, platform::WM_CHAR, L'7', 0);
                                table.run_waiting();
                                ASSERT_TRUE(matrix->is_editing());
                                table.post(matrix->editor().m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
                                table.run_waiting();
                                EXPECT_STREQ(matrix->get_text(2, 2), L"7");
                                dialog_test::paint_dialog_sketch(table, dlg);
                                // The matrix paints its own picture over its sketch.
                                matrix->set_text(0, 0, L"");
                                matrix->UpdateWindow();
                                // The matrix's workspace colour lies below its last row.
                                // In screen coordinates, as the dialog's rectangle.
                                const platform::RECT r = table.window_rect(dlg);
                                const platform::RECT m = table.screen_rect(matrix->m_hWnd);
                                const platform::ui::COLORREF work = table.sys_color(platform::COLOR_APPWORKSPACE);
                                const uint32_t rgb = (work & 0xFF) << 16 | (work & 0xFF00) | ((work >> 16) & 0xFF);
                                const int wx = m.left - r.left + 60, wy = m.bottom - r.top - 10;
                                const wx_test::x_picture shot = dialog_test::shot_when_shown(
                                    table, dlg, [&](const wx_test::x_picture &p) { return p.at(wx, wy) == rgb; });
                                shown = !shot.pixels.empty();
                                ASSERT_TRUE(shown);
                                EXPECT_TRUE(wx_test::write_png(shot, "MatrixInputDialogX11.Shown"));
                                EXPECT_EQ(shot.at(wx, wy), rgb);

                                dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDOK), dlg);
                            });
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(info.taken, L"7");
}
// Ten thousand gauges of twenty readings each.
class network_info : public CORVAGenericMatrixInputInfo
{
public:
    CString caption() override { return L"Gauge network"; }
    CString message() override { return L"Readings of every gauge"; }
    void setup(CORVAMatrixCtrl &m) override
    {
        m.set_rowcol_max(10000, 20);
        for (int c = 1; c <= 20; ++c)
            m.set_text(0, c, (L"Reading " + std::to_wstring(c)).c_str());
        for (int r = 1; r <= 10000; ++r)
            m.set_text(r, 0, std::to_wstring(r).c_str());
        m.adjust_all_column_widths(40, 0);
    }
    bool on_ok(CORVAMatrixCtrl &) override { return true; }
};

// XTest's pointer: a move, a click of a button (4 and 5 are the wheel's notches).
orva_test::x11_hand pointer()
{
    return orva_test::x11_hand(static_cast<Display *>(backend()->native_display()));
}
void pointer_to(int x, int y)
{
    pointer().move(x, y);
}
void press(unsigned button)
{
    pointer().press_button(button);
}
TEST_F(MatrixInputDialogX11, ALargeMatrixShowsBothBarsThatScrollItWithTheMouseAndTheWheel)
{
    network_info info;
    bool shown = false;
    window_table &table = *this->table;
    const int answer = run(info, 200, 100, [&](platform::HWND dlg, CORVAMatrixCtrl &shown_matrix)
                            {
                                CORVAMatrixCtrl *matrix = &shown_matrix;
                                dialog_test::paint_dialog_sketch(table, dlg);
                                matrix->UpdateWindow();
                                const wx_test::x_picture first = dialog_test::shot_when_shown(table, dlg);
                                shown = !first.pixels.empty();
                                ASSERT_TRUE(shown);
                                EXPECT_TRUE(table.scroll_bar_shown(matrix->m_hWnd, platform::SB_VERT));
                                EXPECT_TRUE(table.scroll_bar_shown(matrix->m_hWnd, platform::SB_HORZ));
                                const platform::RECT m = table.screen_rect(matrix->m_hWnd);
                                const int across = table.sys_metric(platform::SM_CXVSCROLL);
                                const int high = table.sys_metric(platform::SM_CYHSCROLL);
                                // The wheel: a line a notch.
                                pointer_to((m.left + m.right) / 2, (m.top + m.bottom) / 2);
                                press(5);
                                press(5);
                                EXPECT_TRUE(wx_test::run_until(table, [&] { return matrix->get_top_row() == 3; }))
                                    << matrix->get_top_row();
                                // A press low in the vertical bar's trough and far right in the
                                // horizontal one's scroll toward the end.
                                pointer_to(m.right - across / 2 - 1, m.bottom - high - 30);
                                press(1);
                                EXPECT_TRUE(wx_test::run_until(table, [&] { return matrix->get_top_row() > 20; }))
                                    << matrix->get_top_row();
                                pointer_to(m.right - across - 30, m.bottom - high / 2 - 1);
                                press(1);
                                EXPECT_TRUE(wx_test::run_until(table, [&] { return matrix->get_left_col() > 1; }))
                                    << matrix->get_left_col();
                                const int top = matrix->get_top_row();
                                const wx_test::x_picture shot = dialog_test::shot_when_shown(table, dlg);
                                EXPECT_TRUE(wx_test::write_png(shot, "MatrixInputDialogX11.Large"));
                                // The bar holds the matrix's first row.
                                platform::ui::SCROLLINFO v{};
                                v.fMask = platform::SIF_ALL;
                                table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, v);
                                EXPECT_EQ(v.nPos, top);
                                // Nothing was changed: OK waits for a change, Cancel ends it.
                                dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDCANCEL), dlg);
                            });
    EXPECT_EQ(answer, platform::IDCANCEL);
    EXPECT_TRUE(shown);
}
} // namespace
} // namespace ORVA
