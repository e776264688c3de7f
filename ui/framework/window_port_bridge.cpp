// The kernel's window port over the user-interface core, installed while the library is loaded,
// so what the kernel's interactive tools post and send lands in the core's queue.
#include <orva/geodata/window_port.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// Passes the kernel's window calls on to the user-interface core's window table. Each method asks
// window_table::current() anew, so the port keeps no table of its own and works whether or not one
// exists at that moment; without one it reports false, zero or null. A static installation object
// puts the port in place when it is constructed and gives back the earlier one when it is
// destroyed.
class core_window_port final : public window_port
{
public:
    bool post_message(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        window_table *table = window_table::current();
        return table != nullptr && table->post(window, message, wparam, lparam);
    }
    LRESULT send_message(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        window_table *table = window_table::current();
        // Zero stands for a missing table here, and a caller cannot tell it from a handler that
        // answered zero.
        return table != nullptr ? table->send(window, message, wparam, lparam) : 0;
    }
    HWND set_focus(HWND window) override
    {
        window_table *table = window_table::current();
        return table != nullptr ? table->set_focus(window) : nullptr;
    }
    UINT_PTR set_timer(HWND window, UINT_PTR id, unsigned milliseconds) override
    {
        window_table *table = window_table::current();
        return table != nullptr ? table->set_timer(window, static_cast<intptr_t>(id), milliseconds) : 0;
    }
    bool kill_timer(HWND window, UINT_PTR id) override
    {
        window_table *table = window_table::current();
        return table != nullptr && table->kill_timer(window, static_cast<intptr_t>(id));
    }
    bool get_cursor_pos(point2i &screen) override
    {
        window_table *table = window_table::current();
        // On failure the caller's point is left as it was.
        if (table == nullptr)
            return false;
        const platform::POINT p = table->cursor_pos();
        screen = point2i{p.x, p.y};
        return true;
    }
    bool screen_to_client(HWND window, point2i &position) override
    {
        window_table *table = window_table::current();
        // The conversion works on a copy, so position changes only when it succeeds.
        platform::POINT p{position.x, position.y};
        if (table == nullptr || !table->screen_to_client(window, p))
            return false;
        position = point2i{p.x, p.y};
        return true;
    }
    HWND window_from_point(point2i screen) override
    {
        window_table *table = window_table::current();
        return table != nullptr ? table->window_from_point(platform::POINT{screen.x, screen.y}) : nullptr;
    }
    int16_t get_key_state(int virtual_key) override
    {
        window_table *table = window_table::current();
        return table != nullptr ? table->get_key_state(virtual_key) : 0;
    }
};

// Installed with the library and taken back when it unloads, giving back what was there.
struct window_port_installation
{
    // The port is declared before previous because members are initialised in that order, so it is
    // fully built before set_window_port publishes it.
    core_window_port port;
    window_port *previous = set_window_port(&port);
    ~window_port_installation()
    {
        // If another port has been set since, it stays; restoring previous would throw it out. The
        // destructor body runs before the members are destroyed, so the port is still alive here.
        if (get_window_port() == &port)
            set_window_port(previous);
    }
};
const window_port_installation g_window_port_installation;
} // namespace
} // namespace ORVA
