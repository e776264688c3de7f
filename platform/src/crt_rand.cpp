#include <platform/crt_rand.h>

#include <atomic>

namespace platform
{
namespace
{
std::atomic<uint32_t> g_seed{1};
}

int crt_rand() noexcept
{
    uint32_t seed = g_seed.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do
        next = seed * 214013u + 2531011u;
    while (!g_seed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void crt_srand_for_tests(uint32_t seed) noexcept
{
    g_seed.store(seed, std::memory_order_relaxed);
}

} // namespace platform
