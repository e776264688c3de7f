// What the x11 tests of the dialogs with self-painting controls share: waiting until a dialog is on
// the screen with its pictures settled, its screen shot, and a real click that should end its
// modal run.
#pragma once

#include "wx_test_support.h"

#include <platform/ui/window_table.h>

#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>

namespace ORVA::dialog_test
{
// What the screen shows over the dialog's client area once it is on show and its pictures have
// settled: two reads settle_ms apart that agree and are not all black; empty when it never showed.
inline wx_test::x_picture shot_when_shown(platform::ui::window_table &table, platform::HWND dialog,
                                          int settle_ms = 200)
{
    auto *display = static_cast<Display *>(wx_test::backend()->native_display());
    const auto read = [&]
    {
        const platform::RECT r = table.screen_rect(dialog);
        return wx_test::read_screen(display, r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    wx_test::x_picture last;
    while (std::chrono::steady_clock::now() < end)
    {
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(settle_ms);
        while (std::chrono::steady_clock::now() < next)
        {
            wx_test::backend()->pump(5);
            table.run_waiting();
        }
        wx_test::x_picture now = read();
        const bool drawn = std::any_of(now.pixels.begin(), now.pixels.end(), [](uint32_t c) { return c != 0; });
        if (drawn && now.pixels == last.pixels)
            return now;
        last = std::move(now);
    }
    return {};
}

// A window the window manager has mapped and the toolkit has painted: its picture is not of one
// colour (a window not painted yet reads as black).
inline bool painted(const wx_test::x_picture &p)
{
    for (uint32_t pixel : p.pixels)
        if (pixel != p.pixels.front())
            return true;
    return false;
}

// What the screen shows over the dialog once it shows what `shows` expects (mapped by the window
// manager and painted, which on a loaded machine takes seconds), or the last picture read when the
// time is out. The screen is read, not the dialog's own X window: asking the backend for a
// canvas's X window makes it a native window of its own, which the toolkit then stops painting.
template <class Shows>
wx_test::x_picture shot_when_shown(platform::ui::window_table &table, platform::HWND dialog, Shows shows,
                                   int ms = 60000)
{
    auto *display = static_cast<Display *>(wx_test::backend()->native_display());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        const platform::RECT r = table.screen_rect(dialog);
        wx_test::x_picture p = wx_test::read_screen(display, r.left, r.top, r.right - r.left, r.bottom - r.top);
        if ((!p.pixels.empty() && shows(p)) || std::chrono::steady_clock::now() >= end)
            return p;
        // The loop runs a while between reads: a read at every turn kept a loaded machine from
        // painting at all.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < next)
        {
            wx_test::backend()->pump(5);
            table.run_waiting();
        }
    }
}

// A real mouse click in the middle of the control; the core's loop and the native events run until
// the dialog's modal loop ends or three seconds have passed.
inline void click_until_closed(platform::ui::window_table &table, platform::HWND control, platform::HWND dialog)
{
    // A click that came before the native button was where the table says is tried again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && table.in_modal_loop(dialog))
    {
        const platform::RECT at = table.screen_rect(control);
        wxUIActionSimulator user;
        user.MouseMove((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        user.MouseClick();
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < next && table.in_modal_loop(dialog))
        {
            wx_test::backend()->pump(5);
            table.run_waiting();
        }
    }
}
} // namespace ORVA::dialog_test
