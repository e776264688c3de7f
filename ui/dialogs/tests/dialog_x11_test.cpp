// The dialog base under an X server through the native backend: a scripted modal run shows the
// dialog with its caption from the resource XML, a real click on OK ends it, and the screen shot is
// written as a picture. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/dialog.h>

#include <platform/ui/dc.h>
#include <platform/ui_wx/wx_backend.h>

#include "dialog_module_fixture.h"
#include "dialog_sketch.h"

#include <wx/uiaction.h>

#include <x11_screen.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <screen_shots.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

using DialogX11 = dialog_test::DialogModuleTest;

TEST_F(DialogX11, AScriptedModalRunShowsTheDialogAndARealClickEndsIt)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    const auto res = module(R"(<dialog id="testDialog" caption="On screen"/>)");
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);

    // The program's own template 0x7CF, compiled from its text; placed away from the corner where
    // the other x11 tests open their windows.
    CORVADialog dialog(0x7CFu, nullptr);
    bool shown = false;
    unsigned long seen_face = 0;
    table.set_modal_script({[&](HWND dlg)
                            {
                                dialog.SetWindowPos(nullptr, 300, 200, 0, 0,
                                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                dialog_test::paint_dialog_sketch(table, dlg);
                                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                while (std::chrono::steady_clock::now() < end && !backend()->has_peer(dlg))
                                    backend()->pump(5);
                                shown = backend()->has_peer(dlg);
                                ASSERT_TRUE(shown);
                                EXPECT_EQ(table.stored_text(dlg), L"On screen");
                                // Read from the screen where the dialog is (the window manager places
                                // and frames it a few turns after it shows): its own X window, once
                                // asked for, is no longer repainted by the toolkit.
                                auto *display = static_cast<Display *>(backend()->native_display());
                                const RECT r = table.window_rect(dlg);
                                const int w = r.right - r.left, h = r.bottom - r.top;
                                const uint32_t face = table.sys_color(platform::COLOR_BTNFACE);
                                const uint32_t face_pixel = ((face & 0xFFu) << 16) | (face & 0xFF00u) | ((face >> 16) & 0xFFu);
                                const orva_test::x_picture shot = orva_test::read_core_window_when(
                                    display, table, dlg, w, h,
                                    [&](const orva_test::x_picture &p) { return (p.at(2, 2) & 0xFFFFFF) == face_pixel; },
                                    [&] { backend()->pump(5); }, 10000);
                                ASSERT_FALSE(shot.pixels.empty());
                                seen_face = shot.at(2, 2) & 0xFFFFFF;
                                EXPECT_TRUE(orva_test::write_png_file(
                                    shot, orva_test::shot_path("DialogX11.ScriptedRun")));

                                // The user clicks OK; its messages come through the native loop.
                                const RECT ok = table.screen_rect(table.child_by_id(dlg, platform::IDOK));
                                wxUIActionSimulator user;
                                user.MouseMove((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
                                user.MouseClick();
                                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dlg))
                                {
                                    backend()->pump(5);
                                    table.run_waiting();
                                }
                            }});
    EXPECT_EQ(dialog.DoModal(res.get()), platform::IDOK);
    EXPECT_TRUE(shown);
    // The client area shows the button face colour (COLORREF red low, the X pixel red high).
    const uint32_t face = table.sys_color(platform::COLOR_BTNFACE);
    EXPECT_EQ(seen_face, ((face & 0xFFu) << 16) | (face & 0xFF00u) | ((face >> 16) & 0xFFu));
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
