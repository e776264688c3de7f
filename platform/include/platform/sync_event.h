// An auto-reset event: a flag that one waiter consumes. set raises it and wakes one waiter, whose
// wait lowers it again; reset lowers it without waking anyone. Safe to use from any thread.
#pragma once

#include <condition_variable>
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
} // namespace platform
