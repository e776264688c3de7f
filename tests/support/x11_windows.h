// The windows a screen test looks for on the X server: the program's top-level windows by title
// or by class from xwininfo's tree, waited for until they map, and the popups (menus, lists) that
// a click opens, asked for again when the first click came before the program could answer.
#pragma once

#include "x11_hand.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace orva_test
{
// A top-level window: its X id and the screen place and size of its client area.
struct titled_window
{
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    explicit operator bool() const noexcept { return id != 0; }
};

// The window of an xwininfo tree line ("0x1e00007 "Rivora": ("orva" "Orva")  768x601+1+20  +129+91");
// no id when the line is not one.
titled_window parse_window_line(const std::string &line);
// The windows of the title and the class (any class when empty), in xwininfo's order (topmost
// first).
std::vector<titled_window> windows_titled(const std::string &title, const std::string &window_class = "orva");
// The windows of the class, whatever their titles.
std::vector<titled_window> windows_of_class(const std::string &window_class = "orva");
// A window of the title and the class that is on the screen and is not `other_than`, waited for
// up to the seconds; none when it does not come.
titled_window wait_for_window(Display *display, const std::string &title, int seconds, Window other_than = 0,
                              const std::string &window_class = "orva");

// A popup shown that was not among `before`, looked for every `poll_ms` up to the time; 0 when
// none came.
Window popup_after(Display *display, const std::vector<Window> &before, int ms, int poll_ms = 100);
// The popup a click at the screen position opens; the click is given again when no popup shows
// within `ms` (a click given before the program answered went nowhere); 0 when none came.
Window click_for_popup(const x11_hand &hand, int x, int y, int attempts = 3, int ms = 10000);
} // namespace orva_test

#include <chrono>
#include <thread>

namespace orva_test
{
// Waits up to the time for the condition, looking again every `poll_ms`.
template <class Condition> bool wait_for(Condition condition, int ms = 10000, int poll_ms = 250)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return true;
}
} // namespace orva_test
