#include <platform/clipboard.h>

#include <atomic>

namespace platform
{
namespace
{
std::atomic<clipboard_provider *> g_provider{nullptr};
} // namespace

clipboard_provider *set_clipboard_provider(clipboard_provider *provider)
{
    return g_provider.exchange(provider);
}

clipboard_provider *get_clipboard_provider()
{
    return g_provider.load();
}
} // namespace platform
