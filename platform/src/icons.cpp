#include <platform/icons.h>

#include <atomic>

namespace platform
{
namespace
{
std::atomic<icon_factory> g_factory{nullptr};
} // namespace

icon_factory set_icon_factory(icon_factory factory) noexcept
{
    return g_factory.exchange(factory, std::memory_order_acq_rel);
}

HICON create_icon_from_resource(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy)
{
    const icon_factory factory = g_factory.load(std::memory_order_acquire);
    return factory ? factory(resource, length, cx, cy) : nullptr;
}
} // namespace platform
