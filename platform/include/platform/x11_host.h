// A window host on an X server (Xlib): top-level windows with the visual of the GL window format,
// whose X events become the messages of win32_codes.h, and a loop that waits on the connection
// until the next timer is due.
//
// Events and their messages: Expose gives WM_PAINT (requests pending together give one);
// ConfigureNotify with a new size gives WM_SIZE; buttons 1, 2, 3, 8 and 9 give the button messages
// with MK_ bits in wParam and client x, y in lParam; buttons 4 and 5 give WM_MOUSEWHEEL with delta
// +120 and -120 in the high word of wParam and screen x, y in lParam; MotionNotify gives
// WM_MOUSEMOVE; KeyPress gives WM_KEYDOWN with the virtual-key number of its keysym (keys without
// one give nothing); the pointer entering gives WM_SETCURSOR with hit code 1; the window's
// destruction gives WM_DESTROY then WM_NCDESTROY.
//
// Capture is a pointer grab, focus XSetInputFocus. Cursors 100, 101, 102 and 118 are made from
// 32 x 32 pictures drawn here; 32512 is the arrow. Screen DPI is 96 unless the Xft.dpi resource
// says otherwise; the work area is _NET_WORKAREA of the root window, or the screen. Times come from
// the tick clock of window_host.h. One thread: the one that opened the display.
#pragma once

#include <platform/window_host.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform
{
class x11_host final : public window_host
{
public:
    // Opens the display (null: $DISPLAY) and installs the host when it answers; open() tells.
    explicit x11_host(const char *display_name = nullptr);
    ~x11_host() override;
    x11_host(const x11_host &) = delete;
    x11_host &operator=(const x11_host &) = delete;

    bool open() const noexcept { return m_display != nullptr; }
    // A mapped top-level window of this client size at (left, top) of the screen; null when no
    // window could be made.
    HWND create_window(int width, int height, int left = 0, int top = 0);
    // Destroys the X window; its WM_DESTROY and WM_NCDESTROY arrive with the event.
    bool destroy_window(HWND window);
    // Asks the window manager (or the server) for a new client size.
    bool resize(HWND window, int width, int height);
    // Waits at most timeout_ms (and not past the next timer) for events, then delivers what is
    // due: X events as messages in their order, posted messages, one WM_PAINT per window asked
    // for, then each timer whose time has come. Returns the number of messages delivered.
    size_t run_once(int timeout_ms);
    // Runs until done answers true or timeout_ms passed; done's last answer.
    bool run_until(const std::function<bool()> &done, int timeout_ms);
    bool post(HWND window, unsigned id, WPARAM wparam, LPARAM lparam);

    // window_host
    bool is_window(HWND window) override;
    bool client_rect(HWND window, RECT &rect) override;
    bool invalidate(HWND window) override;
    bool validate(HWND window) override;
    window_procedure set_procedure(HWND window, window_procedure procedure) override;
    bool restore_procedure(HWND window) override;
    LRESULT default_handling(HWND window, unsigned id, WPARAM wparam, LPARAM lparam) override;
    UINT_PTR set_timer(HWND window, intptr_t id, uint32_t period_ms) override;
    bool kill_timer(HWND window, intptr_t id) override;
    HWND set_capture(HWND window) override;
    bool release_capture() override;
    HWND get_capture() override { return m_capture; }
    HWND set_focus(HWND window) override;
    HWND get_focus() override { return m_focus; }
    int16_t get_key_state(int virtual_key) override;
    POINT message_pos() override { return m_message_pos; }
    bool client_to_screen(HWND window, POINT &point) override;
    bool screen_to_client(HWND window, POINT &point) override;
    bool set_cursor(int resource_id) override;
    bool post_command(HWND notify, unsigned command_id) override;
    int screen_dpi() override { return m_dpi; }
    RECT work_area() override;
    int metric(system_metric) override { return 0; }
    void *native_display() override { return m_display; }
    unsigned long native_window(HWND window) override;

private:
    struct window_record;
    struct message
    {
        HWND window;
        unsigned id;
        WPARAM wparam;
        LPARAM lparam;
    };
    struct timer
    {
        HWND window;
        intptr_t id;
        uint32_t period;
        uint32_t due;
    };

    window_record *find(HWND window) const;
    bool mark_paint(HWND window, bool pending);
    LRESULT send(HWND window, unsigned id, WPARAM wparam, LPARAM lparam);
    // Turns one X event into queued messages.
    void translate(void *event);
    void forget(HWND window);
    unsigned long make_cursor(int resource_id);

    void *m_display = nullptr;
    int m_screen = 0;
    void *m_visual = nullptr;
    int m_depth = 0;
    unsigned long m_colormap = 0;
    unsigned long m_delete_atom = 0;
    std::map<HWND, std::unique_ptr<window_record>> m_windows;
    std::deque<message> m_queue;
    std::vector<timer> m_timers;
    std::map<int, unsigned long> m_cursors;
    HWND m_capture = nullptr;
    HWND m_focus = nullptr;
    POINT m_message_pos{0, 0};
    int m_dpi = 96;
    window_host *m_previous_host = nullptr;
};
} // namespace platform
