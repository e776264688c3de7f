// The kernel's way to the windows of the user interface. The kernel links no window toolkit, so
// the few window calls its interactive tools make go through a port that the user-interface layer
// installs once. Without a port, posting and sending do nothing, the timer calls fail, keys read
// as up and the cursor as (0, 0).
#pragma once

#include <orva/geometry/values.h>

#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT_PTR;
using platform::WPARAM;

class window_port
{
public:
    virtual ~window_port();
    // Queues a message for the window's thread; false when it cannot be queued.
    virtual bool post_message(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) = 0;
    // Delivers a message to the window's procedure and returns its result.
    virtual LRESULT send_message(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) = 0;
    // Gives the keyboard focus to the window; returns the window that had it.
    virtual HWND set_focus(HWND window) = 0;
    // Starts or restarts a timer of the window; zero on failure.
    virtual UINT_PTR set_timer(HWND window, UINT_PTR id, unsigned milliseconds) = 0;
    virtual bool kill_timer(HWND window, UINT_PTR id) = 0;
    // The cursor in screen coordinates.
    virtual bool get_cursor_pos(point2i &screen) = 0;
    // Turns a screen position into the window's client coordinates.
    virtual bool screen_to_client(HWND window, point2i &position) = 0;
    virtual HWND window_from_point(point2i screen) = 0;
    // The key's state: negative while it is down.
    virtual int16_t get_key_state(int virtual_key) = 0;
};

// Installs the port (null removes it) and returns the one it replaces.
window_port *set_window_port(window_port *port) noexcept;
window_port *get_window_port() noexcept;

// The window calls, through the installed port.
bool PostMessageW(HWND window, unsigned message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageW(HWND window, unsigned message, WPARAM wparam, LPARAM lparam);
HWND SetFocus(HWND window);
UINT_PTR SetTimer(HWND window, UINT_PTR id, unsigned milliseconds);
bool KillTimer(HWND window, UINT_PTR id);
bool GetCursorPos(point2i &screen);
bool ScreenToClient(HWND window, point2i &position);
HWND WindowFromPoint(point2i screen);
int16_t GetKeyState(int virtual_key);

// A message number for a name, the same for the whole process: numbers count from 0xC000 in the
// order in which names are first registered, and names are compared without case. Zero for a null
// or empty name.
unsigned RegisterWindowMessageW(const wchar_t *name);
} // namespace ORVA
