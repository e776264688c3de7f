// The process-wide serial counter.
#include <orva/scene/serial_id.h>

#include <atomic>

namespace ORVA::detail
{
namespace
{
std::atomic<uint32_t> g_counter{0};
}

// Zero is skipped: after 0xFFFFFFFF comes 1. A failed exchange reloads old, so next is worked out
// again from the current value and concurrent callers don't receive the same step of the counter.
uint32_t next_serial_id() noexcept
{
    uint32_t old = g_counter.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do
    {
        next = old + 1;
        if (next == 0)
            next = 1;
    } while (!g_counter.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next;
}

uint32_t serial_counter() noexcept
{
    return g_counter.load(std::memory_order_relaxed);
}

void set_serial_counter(uint32_t value) noexcept
{
    g_counter.store(value, std::memory_order_relaxed);
}
} // namespace ORVA::detail
