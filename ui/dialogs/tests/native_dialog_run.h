// What the x11 tests of the dialogs with self-painting controls share: waiting until a dialog is on
// the screen with its pictures settled, its screen shot, and a real click that should end its
// modal run.
#pragma once

#include "wx_test_support.h"

#include <platform/ui/window_table.h>

#include <wx/uiaction.h>

#include <chrono>

namespace ORVA::dialog_test
{
// A window the window manager has mapped and the toolkit has painted: its picture is not of one
// colour (a window not painted yet reads as black).
inline bool painted(const wx_test::x_picture &p)
{
    for (uint32_t pixel : p.pixels)
        if (pixel != p.pixels.front())
            return true;
    return false;
}

// The dialog's X window once the screen shows what `shows` expects of it (mapped by the window
// manager and painted, which on a loaded machine takes seconds), or the last picture read when the
// time is out; empty when the dialog never had a window.
template <class Shows>
wx_test::x_picture shot_when_shown(platform::ui::window_table &table, platform::HWND dialog, Shows shows,
                                   int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && wx_test::backend()->native_window(dialog) == 0)
        wx_test::backend()->pump(5);
    if (wx_test::backend()->native_window(dialog) == 0)
        return {};
    const platform::RECT r = table.window_rect(dialog);
    return orva_test::read_window_when(static_cast<Display *>(wx_test::backend()->native_display()),
                                       wx_test::backend()->native_window(dialog), r.right - r.left,
                                       r.bottom - r.top, shows, [] { wx_test::backend()->pump(5); }, ms);
}

// A real mouse click in the middle of the control; the core's loop and the native events run until
// the dialog's modal loop ends or three seconds have passed.
inline void click_until_closed(platform::ui::window_table &table, platform::HWND control, platform::HWND dialog)
{
    const platform::RECT at = table.screen_rect(control);
    wxUIActionSimulator user;
    user.MouseMove((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    user.MouseClick();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until && table.in_modal_loop(dialog))
    {
        wx_test::backend()->pump(5);
        table.run_waiting();
    }
}
} // namespace ORVA::dialog_test
