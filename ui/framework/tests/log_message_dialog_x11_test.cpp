// The log message dialog under an X server through the native backend: the log buffer shows it,
// its rows are painted into the list's picture, a real click on Ignore ends it with 5, and the
// screen shot is written as a picture. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/log_buffer.h>
#include <orva/ui/winapp.h>

#include <platform/ui/dc.h>
#include <platform/ui_wx/wx_backend.h>

#include "dialog_sketch.h"
#include "exchange_fixture.h"

#include <wx/uiaction.h>

#include <x11_screen.h>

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

constexpr int kList = 3035, kRight = 3124;

void paint_rows(window_table &table, platform::HWND dialog, const std::vector<CORVALogBuffer::LogData> &entries)
{
    using platform::ui::RGB;
    const platform::HWND list = table.child_by_id(dialog, kList);
    platform::ui::CDC dc;
    if (!dc.CreateWindowDC(list))
        return;
    const platform::RECT r = table.window_rect(list);
    const int w = r.right - r.left, h = r.bottom - r.top;
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    dc.Draw3dRect(0, 0, w, h, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80));
    dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dialog)));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    int y = 2;
    for (const CORVALogBuffer::LogData &e : entries)
    {
        dc.FillSolidRect(4, y + 3, 10, 10, e.type == CORVALogBuffer::error ? RGB(200, 30, 30) : RGB(230, 180, 0));
        dc.TextOut(20, y, std::wstring_view(e.text.GetString(), static_cast<size_t>(e.text.GetLength())));
        y += 18;
    }
    platform::ui::GdiFlush();
}

TEST(LogMessageDialogX11, ARealClickOnIgnoreEndsTheShownDialog)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CORVALogBuffer log;
    log.Add(CORVALogBuffer::error, L"Cannot read \"rivers.shp\":\nthe header is damaged");
    log.Add(CORVALogBuffer::warning, L"3 points lie outside the grid");
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(
                                    nullptr, 320, 160, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
                                dialog_test::paint_dialog_sketch(table, dlg);
                                paint_rows(table, dlg, log.Entries());
                                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                while (std::chrono::steady_clock::now() < end && !backend()->has_peer(dlg))
                                    backend()->pump(5);
                                shown = backend()->has_peer(dlg);
                                ASSERT_TRUE(shown);
                                auto *display = static_cast<Display *>(backend()->native_display());
                                const platform::RECT r = table.window_rect(dlg);
                                // The list's picture is on screen: white inside its frame.
                                // In screen coordinates, as the dialog's rectangle.
                                const platform::RECT list = table.screen_rect(table.child_by_id(dlg, kList));
                                const int list_x = list.left - r.left + 100, list_y = list.bottom - r.top - 10;
                                // From the screen where the dialog is: its canvas's own X window,
                                // once asked for, is no longer repainted by the toolkit.
                                const orva_test::x_picture image = orva_test::read_core_window_when(
                                    display, table, dlg, r.right - r.left, r.bottom - r.top,
                                    [&](const orva_test::x_picture &p) { return p.at(list_x, list_y) == 0xFFFFFFu; },
                                    [&]
                                    {
                                        backend()->pump(5);
                                        table.run_waiting();
                                    });
                                ASSERT_FALSE(image.pixels.empty());
                                EXPECT_TRUE(orva_test::write_png_file(image, orva_test::shot_path("LogMessageDialogX11.Shown")));
                                EXPECT_EQ(image.at(list_x, list_y), 0xFFFFFFu);

                                const platform::RECT ignore = table.screen_rect(table.child_by_id(dlg, kRight));
                                wxUIActionSimulator user;
                                user.MouseMove((ignore.left + ignore.right) / 2, (ignore.top + ignore.bottom) / 2);
                                user.MouseClick();
                                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                                while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dlg))
                                {
                                    backend()->pump(5);
                                    table.run_waiting();
                                }
                            }});
    EXPECT_EQ(log.ShowMessage(3), platform::IDIGNORE);
    EXPECT_TRUE(shown);
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
