/*
 * Routes string lookups through one atomic pointer to the attached source; with none attached,
 * texts come back empty and the loaded check is false.
 */
#include <orva/kernel_strings.h>

#include <atomic>

namespace ORVA
{
namespace
{
std::atomic<const kernel_string_source *> g_source{nullptr};
}

CStringW kernel_string(unsigned id)
{
    const kernel_string_source *source = g_source.load(std::memory_order_acquire);
    return source && source->get ? source->get(id) : CStringW();
}

bool kernel_strings_loaded()
{
    const kernel_string_source *source = g_source.load(std::memory_order_acquire);
    return source && source->loaded && source->loaded();
}

// Returns the displaced source, so the caller can put it back.
const kernel_string_source *attach_kernel_strings(const kernel_string_source *source)
{
    return g_source.exchange(source, std::memory_order_acq_rel);
}
} // namespace ORVA
