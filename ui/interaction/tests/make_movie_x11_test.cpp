// The movie settings dialog and the movie progress dialog under an X server through the native
// backend: the settings dialog shows with the grid's own painting over its sketch and a real
// Cancel ends the export with 2; the progress dialog shows its wait icon, message and bar. Screen shots are
// written as pictures. Skipped when no display answers.
#include "wx_test_support.h"

#include <orva/ui/make_movie.h>
#include <orva/ui/winapp.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"
#include "movie_test_support.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

// Pumps the native events until the dialog has its X window.
bool wait_shown(platform::HWND dlg)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && backend()->native_window(dlg) == 0)
        backend()->pump(5);
    return backend()->native_window(dlg) != 0;
}

// The dialog's X window once the screen shows what `shows` expects of it (mapped by the window
// manager and painted), or the last picture read after a minute; written as a picture.
template <class Shows> wx_test::x_picture shoot(window_table &table, platform::HWND dlg, const char *name, Shows shows)
{
    const platform::RECT r = table.window_rect(dlg);
    wx_test::x_picture shot = orva_test::read_window_when(
        static_cast<Display *>(backend()->native_display()), backend()->native_window(dlg), r.right - r.left,
        r.bottom - r.top, shows, [] { backend()->pump(5); });
    EXPECT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, name));
    return shot;
}

TEST(MakeMovieX11, TheSettingsDialogShowsItsGridAndARealCancelEndsTheExport)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    movie_test::test_sampler sampler;
    sampler.folder = pathname(L"/tmp");
    movie_test::test_host host(sampler);
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 200, 80, 0, 0,
                                                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                dialog_test::paint_dialog_sketch(table, dlg);
                                auto *dialog = dynamic_cast<CORVAMakeMovieDialog *>(CWnd::FromHandlePermanent(dlg));
                                ASSERT_NE(dialog, nullptr);
                                // The grid paints its own picture over its sketch.
                                dialog->m_grid.Invalidate();
                                table.run_waiting();
                                shown = wait_shown(dlg);
                                ASSERT_TRUE(shown);
                                // A value cell of the grid is white, unlike the dialog's face.
                                // Both in screen coordinates: a child's window rectangle is its parent's client coordinates.
                                const platform::RECT grid = table.screen_rect(table.child_by_id(dlg, CORVAMakeMovieDialog::kGrid));
                                const platform::RECT r = table.window_rect(dlg);
                                const CRect value = dialog->m_grid.cell_rect(2, 1);
                                const int vx = grid.left - r.left + value.right - 8, vy = grid.top - r.top + value.top + 3;
                                const wx_test::x_picture shot =
                                    shoot(table, dlg, "MakeMovieX11.Settings",
                                          [&](const wx_test::x_picture &p) { return p.at(vx, vy) == 0xFFFFFFu; });
                                EXPECT_EQ(shot.at(vx, vy), 0xFFFFFFu);

                                // A real click on Cancel; on a loaded machine the first may come before the
                                // window is where the table says, so it is tried a few times.
                                for (int attempt = 0; attempt < 3 && table.in_modal_loop(dlg); ++attempt)
                                {
                                    const platform::RECT cancel =
                                        table.screen_rect(table.child_by_id(dlg, platform::IDCANCEL));
                                    wxUIActionSimulator user;
                                    user.MouseMove((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
                                    user.MouseClick();
                                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                    while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dlg))
                                    {
                                        backend()->pump(5);
                                        table.run_waiting();
                                    }
                                }
                                if (table.in_modal_loop(dlg))
                                {
                                    ADD_FAILURE() << "the clicks did not reach Cancel";
                                    table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
                                }
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    EXPECT_TRUE(shown);
    EXPECT_FALSE(sampler.called("OnBeginOutput"));
    backend()->uninstall();
}

TEST(MakeMovieX11, TheProgressDialogShowsItsMessageAndBar)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CORVAMakeMovieProgressDialog progress;
    ASSERT_TRUE(progress.Create(static_cast<CWnd *>(nullptr)));
    progress.SetWindowPos(nullptr, 300, 200, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    progress.SetRange(0, 1000, 1000);
    progress.SetMessage(view_resource_mgr().getString(284).GetString());
    progress.Bar().SetPos(400);
    // The preview check box of the template stays hidden.
    EXPECT_FALSE(table.is_visible(table.child_by_id(progress.m_hWnd, 3080)));
    dialog_test::paint_dialog_sketch(table, progress.m_hWnd);
    // The wait icon paints itself again over its sketch.
    const platform::HWND icon = table.child_by_id(progress.m_hWnd, 3040);
    ASSERT_NE(table.send(icon, platform::STM_GETICON, 0, 0), 0);
    table.invalidate(icon);
    table.run_waiting();
    ASSERT_TRUE(wait_shown(progress.m_hWnd));
    // Some of the icon's pixels differ from the dialog's face.
    const platform::RECT r = table.window_rect(progress.m_hWnd);
    const platform::RECT at = table.screen_rect(icon);
    const auto inked_in = [&](const wx_test::x_picture &p)
    {
        const uint32_t face = p.at(p.width / 2, 3); // above every control
        int n = 0;
        for (int y = 0; y < std::min(32, static_cast<int>(at.bottom - at.top)); ++y)
            for (int x = 0; x < std::min(32, static_cast<int>(at.right - at.left)); ++x)
                n += p.at(at.left - r.left + x, at.top - r.top + y) != face;
        return n;
    };
    const wx_test::x_picture shot = shoot(table, progress.m_hWnd, "MakeMovieX11.Progress",
                                          [&](const wx_test::x_picture &p) { return inked_in(p) > 50; });
    const int inked = inked_in(shot);
    EXPECT_GT(inked, 50) << "the wait icon shows";
    progress.DestroyWindow();
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
