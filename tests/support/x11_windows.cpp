#include "x11_windows.h"

#include "desktop_process.h"
#include "x11_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace orva_test
{
titled_window parse_window_line(const std::string &line)
{
    // Read from the end, which a title cannot reach: "<width>x<height>+<x>+<y>  +<screen x>+<screen y>".
    titled_window w;
    unsigned long id = 0;
    const size_t absolute = line.rfind(" +");
    const size_t size_end = absolute != std::string::npos ? line.find_last_not_of(' ', absolute) : std::string::npos;
    const size_t size_at = size_end != std::string::npos ? line.rfind(' ', size_end) : std::string::npos;
    if (std::sscanf(line.c_str(), " 0x%lx", &id) != 1 || size_at == std::string::npos ||
        std::sscanf(line.c_str() + size_at + 1, "%dx%d", &w.width, &w.height) != 2 ||
        std::sscanf(line.c_str() + absolute, " +%d+%d", &w.x, &w.y) != 2)
        return {};
    w.id = id;
    return w;
}

namespace
{
std::vector<titled_window> listed(const std::string &needle)
{
    std::vector<titled_window> found;
    std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);)
        if (line.find(needle) != std::string::npos)
            if (const titled_window w = parse_window_line(line))
                found.push_back(w);
    return found;
}
} // namespace

std::vector<titled_window> windows_titled(const std::string &title, const std::string &window_class)
{
    return listed("\"" + title + "\": (" + (window_class.empty() ? "" : "\"" + window_class + "\""));
}

std::vector<titled_window> windows_of_class(const std::string &window_class)
{
    return listed(": (\"" + window_class + "\" ");
}

titled_window wait_for_window(Display *display, const std::string &title, int seconds, Window other_than,
                              const std::string &window_class)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do
    {
        for (const titled_window &w : windows_titled(title, window_class))
            if (w.id != other_than && viewable(display, w.id))
                return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

Window popup_after(Display *display, const std::vector<Window> &before, int ms, int poll_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        for (const Window w : shown_popups(display))
            if (std::find(before.begin(), before.end(), w) == before.end())
                return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

Window click_for_popup(const x11_hand &hand, int x, int y, int attempts, int ms)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const std::vector<Window> before = shown_popups(hand.display);
        hand.click(x, y);
        if (const Window popup = popup_after(hand.display, before, ms))
            return popup;
    }
    return 0;
}
} // namespace orva_test
