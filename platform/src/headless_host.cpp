// The headless window host of the tests.
#include <platform/headless_host.h>

#include "procedure_stack.h"

#include <algorithm>

namespace platform
{
// Keeps windows, messages, timers and input state in memory, without a real window system. While
// an object lives it is installed as the window host and the tick clock. post, invalidate and
// set_timer only record work; run takes it up, messages before paints before timers, and returns
// when none is left, while send delivers at once. Both ways end in deliver, which works on the
// window's stack of procedures. Time is read from m_now, which run does not advance.
struct headless_host::window_record
{
    HWND handle;
    int width;
    int height;
    int left;
    int top;
    bool paint = false;
    detail::procedure_stack procedures;
};

// Installing returns the host and clock that were set before, and the destructor puts them back.
// Nested hosts therefore have to be destroyed in reverse order.
headless_host::headless_host()
    : m_previous_host(set_window_host(this)), m_previous_clock(set_tick_clock(this))
{
}

headless_host::~headless_host()
{
    set_tick_clock(m_previous_clock);
    set_window_host(m_previous_host);
}

// The record is owned by m_windows, so the pointer is good only until that window is destroyed.
headless_host::window_record *headless_host::find(HWND window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

HWND headless_host::create_window(int width, int height, int left, int top)
{
    HWND handle = reinterpret_cast<HWND>(m_next_window);
    // Each window gets a new value, so the handle of a destroyed window is not found again under a
    // later one.
    m_next_window += 0x10;
    auto record = std::make_unique<window_record>();
    record->handle = handle;
    record->width = std::max(width, 0);
    record->height = std::max(height, 0);
    record->left = left;
    record->top = top;
    m_windows.emplace(handle, std::move(record));
    return handle;
}

bool headless_host::destroy_window(HWND window)
{
    if (find(window) == nullptr)
        return false;
    // The window is still registered during both messages, so its procedures can query it. Timers
    // and queued messages are purged afterwards, which also removes those the procedures added.
    send(window, WM_DESTROY, 0, 0);
    send(window, WM_NCDESTROY, 0, 0);
    std::erase_if(m_timers, [window](const timer &t) { return t.window == window; });
    std::erase_if(m_queue, [window](const message &m) { return m.window == window; });
    if (m_capture == window)
        m_capture = nullptr;
    if (m_focus == window)
        m_focus = nullptr;
    m_windows.erase(window);
    return true;
}

bool headless_host::resize(HWND window, int width, int height)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    // Stored before WM_SIZE goes out, so a procedure that asks for the client rectangle sees the
    // new size. The message carries only 16 bits per side: a width of 70000 arrives as 4464. No
    // repaint is requested.
    record->width = std::max(width, 0);
    record->height = std::max(height, 0);
    send(window, WM_SIZE, 0,
         MAKELPARAM(static_cast<uint16_t>(record->width), static_cast<uint16_t>(record->height)));
    return true;
}

LRESULT headless_host::deliver(window_record &record, size_t level, unsigned id, WPARAM wparam,
                               LPARAM lparam)
{
    // The lookup finds the procedures anew by handle and gives null once the window is gone, as
    // when a procedure destroys its own window.
    return detail::deliver(record.procedures, record.handle, level, id, wparam, lparam,
                           [this](HWND handle) -> detail::procedure_stack * {
                               window_record *still = find(handle);
                               return still != nullptr ? &still->procedures : nullptr;
                           });
}

LRESULT headless_host::send(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    window_record *record = find(window);
    if (record == nullptr)
        return 0;
    return deliver(*record, record->procedures.top(), id, wparam, lparam);
}

// Differs from send only in the level at which delivery starts.
LRESULT headless_host::default_handling(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    window_record *record = find(window);
    if (record == nullptr)
        return 0;
    return deliver(*record, record->procedures.below_running(), id, wparam, lparam);
}

bool headless_host::post(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    if (find(window) == nullptr)
        return false;
    m_queue.push_back(message{window, id, wparam, lparam});
    return true;
}

// After each delivery the search starts over, so a message posted by a procedure goes out before
// the next paint or timer. Returns the number delivered.
size_t headless_host::run()
{
    size_t delivered = 0;
    for (;;)
    {
        if (!m_queue.empty())
        {
            // Copied and removed before the send, because the procedure may post more or destroy
            // windows and so change the queue.
            message m = m_queue.front();
            m_queue.pop_front();
            send(m.window, m.id, m.wparam, m.lparam);
            ++delivered;
            continue;
        }
        auto painting = std::find_if(m_windows.begin(), m_windows.end(),
                                     [](const auto &w) { return w.second->paint; });
        if (painting != m_windows.end())
        {
            // Cleared before the send, so that an invalidate during WM_PAINT counts as a new
            // request. A procedure that invalidates on every paint keeps run from returning.
            painting->second->paint = false;
            send(painting->first, WM_PAINT, 0, 0);
            ++delivered;
            continue;
        }
        // Picks the timer with the earliest due time; of equal ones the first in the list wins.
        auto due = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->due <= m_now && (due == m_timers.end() || it->due < due->due))
                due = it;
        if (due == m_timers.end())
            return delivered;
        // Rearmed before the send, since the procedure may set or kill timers and make the
        // iterator invalid. Counting starts from now: due at 100 with period 10 and now 135, it
        // fires once and is next due at 145, so missed ticks are not made up.
        due->due = m_now + due->period;
        send(due->window, WM_TIMER, static_cast<WPARAM>(due->id), 0);
        ++delivered;
    }
}

bool headless_host::paint_pending(HWND window) const
{
    window_record *record = find(window);
    return record != nullptr && record->paint;
}

bool headless_host::is_window(HWND window)
{
    return find(window) != nullptr;
}

bool headless_host::client_rect(HWND window, RECT &rect)
{
    window_record *record = find(window);
    if (record == nullptr)
    {
        rect = RECT{0, 0, 0, 0};
        return false;
    }
    rect = RECT{0, 0, record->width, record->height};
    return true;
}

bool headless_host::invalidate(HWND window)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    record->paint = true;
    return true;
}

bool headless_host::validate(HWND window)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    record->paint = false;
    return true;
}

window_procedure headless_host::set_procedure(HWND window, window_procedure procedure)
{
    window_record *record = find(window);
    if (record == nullptr)
        return {};
    return record->procedures.push(std::move(procedure));
}

bool headless_host::restore_procedure(HWND window)
{
    window_record *record = find(window);
    return record != nullptr && record->procedures.pop();
}

// 0 means there is no such timer; stored periods are at least 10.
uint32_t headless_host::timer_period(HWND window, intptr_t id) const
{
    for (const timer &t : m_timers)
        if (t.window == window && t.id == id)
            return t.period;
    return 0;
}

size_t headless_host::timer_set_count(intptr_t id) const
{
    const auto it = m_timer_sets.find(id);
    return it != m_timer_sets.end() ? it->second : 0;
}

UINT_PTR headless_host::set_timer(HWND window, intptr_t id, uint32_t period_ms)
{
    if (find(window) == nullptr)
        return 0;
    // Counts every accepted call, also one that only resets an existing timer.
    ++m_timer_sets[id];
    // A timer that never waits would fire in every run for ever; the platform's floor is 10 ms.
    uint32_t period = std::max<uint32_t>(period_ms, 10);
    // A window and id pair names one timer: setting it again changes the period and restarts the
    // wait, so no duplicate enters the list.
    for (timer &t : m_timers)
        if (t.window == window && t.id == id)
        {
            t.period = period;
            t.due = m_now + period;
            return static_cast<UINT_PTR>(id);
        }
    m_timers.push_back(timer{window, id, period, m_now + period});
    return static_cast<UINT_PTR>(id);
}

bool headless_host::kill_timer(HWND window, intptr_t id)
{
    return std::erase_if(m_timers, [&](const timer &t) { return t.window == window && t.id == id; }) != 0;
}

// A null or unknown window leaves the capture as it was; release_capture is the way to clear it.
HWND headless_host::set_capture(HWND window)
{
    HWND previous = m_capture;
    if (find(window) != nullptr)
        m_capture = window;
    return previous;
}

bool headless_host::release_capture()
{
    m_capture = nullptr;
    return true;
}

HWND headless_host::set_focus(HWND window)
{
    HWND previous = m_focus;
    // Null is accepted here and clears the focus; an unknown window changes nothing.
    if (window == nullptr || find(window) != nullptr)
        m_focus = window;
    return previous;
}

int16_t headless_host::get_key_state(int virtual_key)
{
    auto it = m_keys.find(virtual_key);
    // The high bit marks a pressed key, so the result is negative (-32768), and a key without an
    // entry reads as up.
    return it != m_keys.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
}

bool headless_host::client_to_screen(HWND window, POINT &point)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    // left and top serve as the origin of the client area: with left 100, x 5 becomes 105.
    // screen_to_client subtracts the same values.
    point.x += record->left;
    point.y += record->top;
    return true;
}

bool headless_host::screen_to_client(HWND window, POINT &point)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    point.x -= record->left;
    point.y -= record->top;
    return true;
}

bool headless_host::set_cursor(int resource_id)
{
    m_cursor = resource_id;
    return true;
}

bool headless_host::post_command(HWND notify, unsigned command_id)
{
    // Recorded with the full id before the post, so it is kept even when notify is no window and
    // the result is false. The message carries the low 16 bits: 0x12345 arrives as 0x2345.
    m_commands.push_back(command{notify, command_id});
    return post(notify, WM_COMMAND, command_id & 0xFFFF, 0);
}

// A metric without an entry reads as 0.
int headless_host::metric(system_metric which)
{
    auto it = m_metrics.find(which);
    return it == m_metrics.end() ? 0 : it->second;
}
} // namespace platform
