// The installed window host and tick clock.
#include <platform/window_host.h>

#include <atomic>
#include <ctime>

namespace platform
{
namespace
{
class monotonic_clock final : public tick_clock
{
public:
    // Nanoseconds to milliseconds, cut to 32 bits: the count wraps to 0 about every 49.7 days, so
    // compare ticks by unsigned difference.
    uint32_t tick_count() override { return static_cast<uint32_t>(performance_counter() / 1000000); }
    int64_t performance_counter() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
};

monotonic_clock g_system_clock;
// Null means none installed. The pointers are borrowed: nothing here deletes the objects, so they
// must outlive their use.
std::atomic<tick_clock *> g_clock{nullptr};
std::atomic<window_host *> g_host{nullptr};
} // namespace

tick_clock &system_tick_clock() noexcept
{
    return g_system_clock;
}

tick_clock &get_tick_clock() noexcept
{
    tick_clock *clock = g_clock.load();
    return clock != nullptr ? *clock : g_system_clock;
}

// Null brings the system clock back; the result is the previous clock, or null, and can be passed
// in again to restore it.
tick_clock *set_tick_clock(tick_clock *clock) noexcept
{
    return g_clock.exchange(clock);
}

window_host *get_window_host() noexcept
{
    return g_host.load();
}

window_host *set_window_host(window_host *host) noexcept
{
    return g_host.exchange(host);
}
} // namespace platform
