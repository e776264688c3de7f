// The common dialogs under an X server through the native backend: a GTK file chooser closed by
// Close (false) from a timer of the core gives IDCANCEL, and screen shots of the progress dialog
// at half range and of the coordinate-system dialog. Skipped when no display answers.
#include "x11_dialog_support.h"

#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/progress_dialog.h>

#include "dialog_sketch.h"

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using x11_dialog_test::backend;
using x11_dialog_test::run_until;
using x11_dialog_test::write_screen_shot;

// Closes the file dialog it is given once its timer has ticked a few times.
class Closer final : public CWnd
{
public:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_TIMER && dialog != nullptr && ++ticks == 20)
            dialog->Close(false);
        return CWnd::WindowProc(message, wparam, lparam);
    }
    CORVAFileDialog *dialog = nullptr;
    int ticks = 0;
};

class CommonDialogsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        ASSERT_TRUE(exchange_test::load_english_texts());
        backend()->install(table);
    }
    void TearDown() override
    {
        if (backend() != nullptr)
            backend()->uninstall();
        CWnd::DeleteTempMap();
    }
    // Shows the dialog's sketch in its peers and waits until they are there.
    void show(HWND dlg)
    {
        table.set_window_pos(dlg, nullptr, 320, 200, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
        dialog_test::paint_dialog_sketch(table, dlg);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end && backend()->native_window(dlg) == 0)
            backend()->pump(5);
        for (int i = 0; i < 40; ++i)
            backend()->pump(5);
    }
    window_table table{window_table::clock_kind::system_clock};
};

TEST_F(CommonDialogsX11, AFileChooserClosedFromATimerGivesCancel)
{
    Closer host;
    ASSERT_TRUE(host.CreateEx(0, platform::ui::DIALOG_CLASS, L"host", platform::WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    CORVAFileDialog dialog(1, nullptr, nullptr, L"Text (*.txt)|*.txt|All files|*||");
    dialog.m_codePage = 65001;
    host.dialog = &dialog;
    host.SetTimer(1, 20);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_GE(host.ticks, 20);
    // Cancelled, the encoding stays as asked.
    EXPECT_EQ(dialog.m_codePage, 65001);
    host.KillTimer(1);
    host.DestroyWindow();
}

TEST_F(CommonDialogsX11, TheProgressDialogAtHalfRange)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(static_cast<CWnd *>(nullptr)));
    dialog.SetMessage(L"Reading the river network...");
    dialog.SetRange(0, 1000, 100);
    EXPECT_TRUE(dialog.SetPos(500));
    show(dialog.m_hWnd);
    ASSERT_NE(backend()->native_window(dialog.m_hWnd), 0u);
    write_screen_shot(table, dialog.m_hWnd, "CommonDialogsX11.Progress");
    EXPECT_EQ(table.send(dialog.Bar().m_hWnd, platform::PBM_GETPOS, 0, 0), 500 >> 4);
    dialog.DestroyWindow();
}

TEST_F(CommonDialogsX11, TheCoordinateSystemDialog)
{
    CORVACoordinateSystemDialog dialog;
    dialog.filename = pathname(L"/data/survey/points.csv");
    dialog.init(CoordinateSystem(CoordinateSystemProjJprJgd, 9));
    bool shown = false;
    table.set_modal_script({[&](HWND dlg)
                            {
                                show(dlg);
                                shown = backend()->native_window(dlg) != 0;
                                write_screen_shot(table, dlg, "CommonDialogsX11.CoordinateSystem");
                                table.send(dlg, platform::WM_COMMAND, platform::IDCANCEL, 0);
                                run_until(table, [&] { return !table.in_modal_loop(dlg); });
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(shown);
}
} // namespace
} // namespace ORVA
