// Events on a condition variable. An auto-reset event is a flag that one waiter consumes: set
// raises it and wakes one waiter, whose wait lowers it again. A manual-reset event stays raised
// until it is reset, so set wakes every waiter, also one that begins to wait later. reset lowers
// the flag without waking anyone. Safe to use from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform
{
class auto_reset_event
{
public:
    // Not signalled at first.
    auto_reset_event() = default;
    auto_reset_event(const auto_reset_event &) = delete;
    auto_reset_event &operator=(const auto_reset_event &) = delete;

    void set();
    void reset();
    // Waits without a time limit until the event is signalled and consumes the signal.
    void wait();
    // Consumes the signal when it is there; never waits.
    bool try_wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_state = false;
};

class manual_reset_event
{
public:
    // Not signalled at first.
    manual_reset_event() = default;
    manual_reset_event(const manual_reset_event &) = delete;
    manual_reset_event &operator=(const manual_reset_event &) = delete;

    void set();
    void reset();
    // Waits at most timeout_ms milliseconds for the event; true when it is signalled.
    bool wait_for(uint32_t timeout_ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_state = false;
};
} // namespace platform
