// The windows the renderer draws into, seen through a host of our own: the few window services a
// view uses (client rectangle, repaint, timers, capture, focus, keys, cursor, posting commands,
// screen metrics) and a message procedure per window that can be replaced and given back, in
// place of subclassing a window. Messages carry the numbers of win32_codes.h.
//
// One host serves the process; the user interface installs a real one, tests a headless one
// (headless_host.h). Without a host every query answers "no window" and every request fails.
//
// The tick clock is read through the same layer so that a host can drive time: tick_count is a
// 32-bit millisecond count that wraps (compare with unsigned differences), performance_counter
// counts nanoseconds of CLOCK_MONOTONIC (frequency 1e9).
#pragma once

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstdint>
#include <functional>

namespace platform
{
// A window's message procedure. The previous procedure of a window is reached through
// window_host::default_handling.
using window_procedure = std::function<LRESULT(HWND, unsigned, WPARAM, LPARAM)>;

class tick_clock
{
public:
    virtual ~tick_clock() = default;
    virtual uint32_t tick_count() = 0;
    virtual int64_t performance_counter() = 0;
    int64_t performance_frequency() const noexcept { return 1000000000; }
};

// The system clocks: CLOCK_MONOTONIC in milliseconds and nanoseconds.
tick_clock &system_tick_clock() noexcept;
// The clock the renderer reads; the system clock unless one was installed.
tick_clock &get_tick_clock() noexcept;
// Installs a clock (null: the system clock) and returns the one installed before (null for the
// system clock).
tick_clock *set_tick_clock(tick_clock *clock) noexcept;
inline uint32_t GetTickCount() { return get_tick_clock().tick_count(); }

// Screen metrics that the renderer asks for.
enum class system_metric
{
    frame_width,
    frame_height,
    caption_height,
    menu_height
};

class window_host
{
public:
    virtual ~window_host() = default;

    virtual bool is_window(HWND window) = 0;
    // The client area, left and top 0; false and an empty rectangle for no window.
    virtual bool client_rect(HWND window, RECT &rect) = 0;
    // Asks for one WM_PAINT; requests pending together give one message.
    virtual bool invalidate(HWND window) = 0;
    // Takes back a pending request, as painting does when it begins: what was asked before it
    // is painted now.
    virtual bool validate(HWND window) { return is_window(window); }

    // Installs a message procedure and returns the one it replaces; procedures installed later
    // see messages first. An empty procedure is refused (returns empty).
    virtual window_procedure set_procedure(HWND window, window_procedure procedure) = 0;
    // Gives the procedure installed last back: the one it replaced handles messages again.
    // False when only the window's own handling is left.
    virtual bool restore_procedure(HWND window) = 0;
    // The handling of the procedure below the one now running for this message: the previously
    // installed procedure, or the host's own default (0) at the bottom.
    virtual LRESULT default_handling(HWND window, unsigned message, WPARAM wparam, LPARAM lparam) = 0;

    // Timers of a window by identifier; setting an existing identifier restarts it with the new
    // period. Zero when the window does not exist.
    virtual UINT_PTR set_timer(HWND window, intptr_t id, uint32_t period_ms) = 0;
    virtual bool kill_timer(HWND window, intptr_t id) = 0;

    // Mouse capture: set returns the window that had it; release gives it up.
    virtual HWND set_capture(HWND window) = 0;
    virtual bool release_capture() = 0;
    virtual HWND get_capture() = 0;
    virtual HWND set_focus(HWND window) = 0;
    virtual HWND get_focus() = 0;
    // Negative while the key is down.
    virtual int16_t get_key_state(int virtual_key) = 0;
    // The cursor position (screen coordinates) of the message now being handled.
    virtual POINT message_pos() = 0;
    virtual bool client_to_screen(HWND window, POINT &point) = 0;
    virtual bool screen_to_client(HWND window, POINT &point) = 0;
    // Sets the cursor from the resource of this identifier; false when there is none.
    virtual bool set_cursor(int resource_id) = 0;
    // Posts WM_COMMAND with this identifier (low word of WPARAM) to the notify window.
    virtual bool post_command(HWND notify, unsigned command_id) = 0;

    virtual int screen_dpi() = 0;
    // Whether a GL drawing surface may be made on the window (the device context of a window).
    virtual bool accepts_gl_surface(HWND window) { return is_window(window); }
    // The X display and the X window behind a window, for GL surfaces that draw into real windows;
    // null and 0 on a host without a display.
    virtual void *native_display() { return nullptr; }
    virtual unsigned long native_window(HWND) { return 0; }
    // The X window a GL surface of that visual draws into: the window itself where all windows have
    // the GL format's visual, else a child window of that visual over its client area.
    virtual unsigned long native_gl_window(HWND window, unsigned long /*visual_id*/) { return native_window(window); }
    // The part of the screen free of task bars.
    virtual RECT work_area() = 0;
    virtual int metric(system_metric which) = 0;
};

window_host *get_window_host() noexcept;
// Installs the host (null removes it) and returns the one it replaces.
window_host *set_window_host(window_host *host) noexcept;
} // namespace platform
