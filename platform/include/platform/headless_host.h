// A window host without a display, for tests: windows are client rectangles with a message
// procedure, messages wait in a queue until the test runs it, and time is a virtual millisecond
// clock that only the test moves. Capture, focus, cursor, key states and posted commands are
// recorded for the test to read. Screen DPI is 96 and the work area 1920 x 1080, with metrics 0,
// until a test sets them.
//
// Constructing a host installs it as the process's window host and tick clock; destroying it
// puts back what was installed before. One thread only.
#pragma once

#include <platform/window_host.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace platform
{
class headless_host final : public window_host, public tick_clock
{
public:
    struct message
    {
        HWND window;
        unsigned id;
        WPARAM wparam;
        LPARAM lparam;
    };
    struct command
    {
        HWND notify;
        unsigned id;
    };

    headless_host();
    ~headless_host() override;
    headless_host(const headless_host &) = delete;
    headless_host &operator=(const headless_host &) = delete;

    // A window of this client size at screen position (left, top).
    HWND create_window(int width, int height, int left = 0, int top = 0);
    // Sends WM_DESTROY and WM_NCDESTROY, then forgets the window with its timers and messages.
    bool destroy_window(HWND window);
    // Changes the client size and sends WM_SIZE (0, width | height << 16).
    bool resize(HWND window, int width, int height);
    // Delivers a message at once to the window's procedure.
    LRESULT send(HWND window, unsigned id, WPARAM wparam, LPARAM lparam);
    bool post(HWND window, unsigned id, WPARAM wparam, LPARAM lparam);
    // Delivers what is due: posted messages in order, then one WM_PAINT per invalidated window,
    // then WM_TIMER for each timer whose time has come, earliest first (each timer fires at most
    // once per run and is due again one period later). Returns the number of messages delivered.
    size_t run();
    // Moves the virtual clock on; nothing is delivered until run.
    void advance(uint32_t milliseconds) noexcept { m_now += milliseconds; }
    void set_time(uint64_t milliseconds) noexcept { m_now = milliseconds; }
    bool paint_pending(HWND window) const;
    // The period of a window's running timer (0 when it has none of that id), and how often any
    // window set a timer of that id.
    uint32_t timer_period(HWND window, intptr_t id) const;
    size_t timer_set_count(intptr_t id) const;
    size_t pending_messages() const noexcept { return m_queue.size(); }

    void set_key_state(int virtual_key, bool down) { m_keys[virtual_key] = down; }
    void set_message_pos(POINT screen) noexcept { m_message_pos = screen; }
    int cursor() const noexcept { return m_cursor; }
    const std::vector<command> &commands() const noexcept { return m_commands; }
    void set_screen_dpi(int dpi) noexcept { m_dpi = dpi; }
    void set_work_area(RECT area) noexcept { m_work_area = area; }
    void set_metric(system_metric which, int value) { m_metrics[which] = value; }
    // While set, no GL surface is made on any window, as when a window gives no device context.
    void refuse_gl_surfaces(bool refuse) noexcept { m_refuse_surfaces = refuse; }

    // tick_clock: the virtual clock, in milliseconds and nanoseconds.
    uint32_t tick_count() override { return static_cast<uint32_t>(m_now); }
    int64_t performance_counter() override { return static_cast<int64_t>(m_now) * 1000000; }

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
    bool accepts_gl_surface(HWND window) override { return !m_refuse_surfaces && is_window(window); }
    RECT work_area() override { return m_work_area; }
    int metric(system_metric which) override;

private:
    struct window_record;
    struct timer
    {
        HWND window;
        intptr_t id;
        uint32_t period;
        uint64_t due;
    };

    window_record *find(HWND window) const;
    LRESULT deliver(window_record &record, size_t level, unsigned id, WPARAM wparam, LPARAM lparam);

    std::map<HWND, std::unique_ptr<window_record>> m_windows;
    std::deque<message> m_queue;
    std::vector<timer> m_timers;
    std::map<intptr_t, size_t> m_timer_sets;
    std::map<int, bool> m_keys;
    std::map<system_metric, int> m_metrics;
    std::vector<command> m_commands;
    uint64_t m_now = 0;
    uintptr_t m_next_window = 0x1000;
    HWND m_capture = nullptr;
    HWND m_focus = nullptr;
    POINT m_message_pos{0, 0};
    int m_cursor = 0;
    int m_dpi = 96;
    bool m_refuse_surfaces = false;
    RECT m_work_area{0, 0, 1920, 1080};
    window_host *m_previous_host = nullptr;
    tick_clock *m_previous_clock = nullptr;
};
} // namespace platform
