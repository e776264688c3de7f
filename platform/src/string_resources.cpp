#include <platform/string_resources.h>

#include <dlfcn.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform
{
namespace
{
struct module_table
{
    HINSTANCE module;
    std::unordered_map<uint32_t, std::wstring> texts;
};

struct registry
{
    std::mutex lock;
    std::vector<module_table> modules;

    module_table *find(HINSTANCE module)
    {
        for (module_table &m : modules)
            if (m.module == module)
                return &m;
        return nullptr;
    }
};

// Modules join while their static objects are built, before main, so the registry must exist
// on first use.
registry &the_registry()
{
    static registry r;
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
    registry &r = the_registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    module_table *m = r.find(module);
    if (m == nullptr)
    {
        r.modules.push_back({module, {}});
        m = &r.modules.back();
    }
    for (size_t i = 0; i < count; ++i)
        m->texts[entries[i].id] = entries[i].text ? entries[i].text : L"";
}

void remove_string_resources(HINSTANCE module)
{
    registry &r = the_registry();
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

HINSTANCE find_string_resource_module(uint32_t id)
{
    registry &r = the_registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (const module_table &m : r.modules)
    {
        const auto it = m.texts.find(id);
        if (it != m.texts.end() && !it->second.empty())
            return m.module;
    }
    return nullptr;
}

bool load_string_resource(HINSTANCE module, uint32_t id, std::wstring &out)
{
    registry &r = the_registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    const module_table *m = r.find(module);
    if (m == nullptr)
        return false;
    const auto it = m->texts.find(id);
    if (it == m->texts.end() || it->second.empty())
        return false;
    out = it->second;
    return true;
}
} // namespace platform
