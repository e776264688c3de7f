// The installed window port and the process-wide registry of message names.
#include <orva/geodata/window_port.h>

#include <platform/text_case.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
std::atomic<window_port *> g_port{nullptr};
}

window_port::~window_port() = default;

window_port *set_window_port(window_port *port) noexcept
{
    return g_port.exchange(port);
}

window_port *get_window_port() noexcept
{
    return g_port.load();
}

bool PostMessageW(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    window_port *port = g_port.load();
    return port ? port->post_message(window, message, wparam, lparam) : false;
}

LRESULT SendMessageW(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    window_port *port = g_port.load();
    return port ? port->send_message(window, message, wparam, lparam) : 0;
}

HWND SetFocus(HWND window)
{
    window_port *port = g_port.load();
    return port ? port->set_focus(window) : nullptr;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, unsigned milliseconds)
{
    window_port *port = g_port.load();
    return port ? port->set_timer(window, id, milliseconds) : 0;
}

bool KillTimer(HWND window, UINT_PTR id)
{
    window_port *port = g_port.load();
    return port ? port->kill_timer(window, id) : false;
}

bool GetCursorPos(point2i &screen)
{
    window_port *port = g_port.load();
    if (port && port->get_cursor_pos(screen))
        return true;
    screen = point2i{0, 0};
    return false;
}

bool ScreenToClient(HWND window, point2i &position)
{
    window_port *port = g_port.load();
    return port ? port->screen_to_client(window, position) : false;
}

HWND WindowFromPoint(point2i screen)
{
    window_port *port = g_port.load();
    return port ? port->window_from_point(screen) : nullptr;
}

int16_t GetKeyState(int virtual_key)
{
    window_port *port = g_port.load();
    return port ? port->get_key_state(virtual_key) : 0;
}

unsigned RegisterWindowMessageW(const wchar_t *name)
{
    if (!name || !*name)
        return 0;
    static std::mutex registry_lock;
    static std::vector<std::wstring> registry;
    std::wstring folded(name);
    for (wchar_t &c : folded)
        c = platform::to_upper(c);
    std::lock_guard<std::mutex> guard(registry_lock);
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (registry[i] == folded)
            return 0xC000u + static_cast<unsigned>(i);
    if (registry.size() >= 0x4000)
        return 0;
    registry.push_back(std::move(folded));
    return 0xC000u + static_cast<unsigned>(registry.size() - 1);
}
} // namespace ORVA
