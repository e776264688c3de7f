// The matrix input dialog under an X server through the native backend: the dialog shows with the
// matrix's own picture over its sketch, a typed value reaches the cell, a real click on OK ends it
// with the value taken, and the screen shot is written as a picture. Skipped when no display
// answers.
#include "native_dialog_run.h"

#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/winapp.h>

#include <platform/ui/dc.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"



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

TEST(MatrixInputDialogX11, ShowsTheMatrixAndARealClickOnOkTakesTheValue)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    river_info info;
    CORVAGenericMatrixInputDialog dialog(info);
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(
                                    nullptr, 320, 120, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                auto *matrix = dynamic_cast<CORVAMatrixCtrl *>(
                                    CWnd::FromHandlePermanent(table.child_by_id(dlg, kMatrix)));
                                ASSERT_NE(matrix, nullptr);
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
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(info.taken, L"7");
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
