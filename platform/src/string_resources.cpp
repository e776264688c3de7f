#include <platform/string_resources.h>

#include "module_texts.h"

#include <dlfcn.h>
#include <utility>

namespace platform
{
namespace
{
// Modules join while their static objects are built, before main, so the registry must exist
// on first use; they leave while they are torn down, in no set order, so it is never destroyed.
module_texts &the_text_modules()
{
    static module_texts &r = *new module_texts;
    return r;
}
} // namespace

HINSTANCE module_of(const void *address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

void add_string_resources(HINSTANCE module, const string_resource *entries, size_t count)
{
    the_text_modules().add(module, entries, count);
}

void remove_string_resources(HINSTANCE module)
{
    the_text_modules().remove(module);
}

HINSTANCE find_string_resource_module(uint32_t id)
{
    return the_text_modules().first_module_with(id);
}

bool load_string_resource(HINSTANCE module, uint32_t id, std::wstring &out)
{
    std::optional<std::wstring> text = the_text_modules().text(module, id);
    if (!text || text->empty())
        return false;
    out = std::move(*text);
    return true;
}
} // namespace platform
