/*
 * Builds both events from a flag guarded by a mutex and a condition variable; a set made before a
 * wait is remembered in the flag and not lost.
 */
#include <platform/sync_event.h>

#include <chrono>

namespace platform
{
void auto_reset_event::set()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_state = true;
    }
    m_signalled.notify_one();
}

void auto_reset_event::reset()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state = false;
}

void auto_reset_event::wait()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // The predicate absorbs spurious wake-ups. Clearing the flag under the same lock lets one
    // waiter pass; two sets before a wait count as one.
    m_signalled.wait(guard, [this] { return m_state; });
    m_state = false;
}

bool auto_reset_event::try_wait()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const bool was = m_state;
    m_state = false;
    return was;
}

void manual_reset_event::set()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_state = true;
    }
    m_signalled.notify_all();
}

void manual_reset_event::reset()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state = false;
}

bool manual_reset_event::wait_for(uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // False means the time ran out with the flag still clear.
    return m_signalled.wait_for(guard, std::chrono::milliseconds(timeout_ms), [this] { return m_state; });
}
} // namespace platform
