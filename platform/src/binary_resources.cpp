#include <platform/binary_resources.h>
#include <platform/string_resources.h>

#include <sys/auxv.h>

#include <mutex>
#include <vector>

namespace platform
{
namespace
{
struct module_resources
{
    HMODULE module;
    const binary_resource_entry *entries;
    size_t count;
};

struct resource_registry
{
    std::mutex lock;
    std::vector<module_resources> modules;
};

// Modules register while their static objects are built, before main, and leave while they are
// torn down after it, in an order between libraries and the program that no one sets: the
// registry is never destroyed, so a module leaving last still finds it.
resource_registry &the_resource_modules()
{
    static resource_registry &r = *new resource_registry;
    return r;
}

wchar_t fold_ascii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool same_key(const resource_key &a, const resource_key &b)
{
    if ((a.text == nullptr) != (b.text == nullptr))
        return false;
    if (a.text == nullptr)
        return a.id == b.id;
    const wchar_t *p = a.text;
    const wchar_t *q = b.text;
    for (; *p && fold_ascii(*p) == fold_ascii(*q); ++p, ++q)
    {
    }
    return fold_ascii(*p) == fold_ascii(*q);
}
} // namespace

void add_binary_resources(HMODULE module, const binary_resource_entry *entries, size_t count)
{
    resource_registry &r = the_resource_modules();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (module_resources &m : r.modules)
    {
        if (m.module == module)
        {
            m.entries = entries;
            m.count = count;
            return;
        }
    }
    r.modules.push_back({module, entries, count});
}

void remove_binary_resources(HMODULE module)
{
    resource_registry &r = the_resource_modules();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.modules.begin(); it != r.modules.end(); ++it)
    {
        if (it->module == module)
        {
            r.modules.erase(it);
            return;
        }
    }
}

bool find_binary_resource(HMODULE module, resource_key type, resource_key name, const unsigned char **bytes,
                          size_t *size)
{
    *bytes = nullptr;
    *size = 0;
    if (module == nullptr)
        module = main_module();
    resource_registry &r = the_resource_modules();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (const module_resources &m : r.modules)
    {
        if (m.module != module)
            continue;
        for (size_t i = 0; i < m.count; ++i)
        {
            const binary_resource_entry &e = m.entries[i];
            if (same_key(e.type, type) && same_key(e.name, name))
            {
                *bytes = e.bytes;
                *size = e.size;
                return true;
            }
        }
        return false;
    }
    return false;
}

HMODULE main_module()
{
    // The program headers lie inside the program's own mapping.
    static const HMODULE module = module_of(reinterpret_cast<const void *>(getauxval(AT_PHDR)));
    return module;
}
} // namespace platform
