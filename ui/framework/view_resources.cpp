// The current resource module, the framework's resource search and the window classes of the
// modules.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/view_resources.h>

#include <platform/string_resources.h>
#include <platform/ui/window_table.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace ORVA
{
namespace
{
thread_local HINSTANCE t_resource_module = nullptr;
thread_local bool t_resource_module_set = false;

// Window classes by module; a class name counts once per module.
struct wnd_class_registry
{
    std::mutex lock;
    std::map<HINSTANCE, std::set<std::wstring>> classes;
};

wnd_class_registry &window_classes()
{
    static auto *registry = new wnd_class_registry;
    return *registry;
}
} // namespace

HINSTANCE view_module_handle() noexcept
{
    static const HINSTANCE module = platform::module_of(reinterpret_cast<const void *>(&view_module_handle));
    return module;
}

HINSTANCE AfxGetResourceHandle() noexcept
{
    if (!t_resource_module_set)
    {
        t_resource_module = platform::main_module();
        t_resource_module_set = true;
    }
    return t_resource_module;
}

void AfxSetResourceHandle(HINSTANCE module) noexcept
{
    t_resource_module = module != nullptr ? module : platform::main_module();
    t_resource_module_set = true;
}

HINSTANCE AfxGetInstanceHandle() noexcept
{
    return view_module_handle();
}

HINSTANCE AfxFindResourceHandle(platform::resource_key name, platform::resource_key type,
                                binary_resource *found)
{
    // The kernel's lookup takes an integer id as a pointer value below 0x10000.
    auto as_name = [](platform::resource_key key)
    {
        return key.text != nullptr ? key.text
                                   : reinterpret_cast<const wchar_t *>(static_cast<uintptr_t>(key.id));
    };
    const HINSTANCE order[] = {AfxGetResourceHandle(), view_module_handle(), platform::main_module()};
    binary_resource resource;
    for (HINSTANCE module : order)
        if (resource.load(module, as_name(name), as_name(type)))
        {
            if (found != nullptr)
                *found = resource;
            return module;
        }
    if (found != nullptr)
        found->clear();
    return nullptr;
}

bool AfxLoadString(unsigned id, CStringW &text)
{
    const HINSTANCE order[] = {AfxGetResourceHandle(), view_module_handle(), platform::main_module()};
    std::wstring value;
    for (HINSTANCE module : order)
        if (platform::load_string_resource(module, id, value))
        {
            text = value.c_str();
            return true;
        }
    return false;
}

void ORVARegisterWndClass(const wchar_t *class_name, platform::ui::HBRUSH background,
                          platform::HCURSOR cursor, unsigned class_style)
{
    if (class_name == nullptr || *class_name == L'\0')
        AfxThrowResourceException();
    const HINSTANCE module = AfxGetInstanceHandle();
    wnd_class_registry &registry = window_classes();
    std::lock_guard guard(registry.lock);
    std::set<std::wstring> &classes = registry.classes[module];
    platform::ui::window_table *table = platform::ui::window_table::current();
    // A window table made after the first registration (each test makes its own) does not know
    // the class yet.
    if (classes.count(class_name) != 0 && (table == nullptr || table->find_class(class_name) != nullptr))
        return;
    // The window system knows classes by name alone; a name another module registered serves.
    if (table != nullptr && table->find_class(class_name) == nullptr)
    {
        platform::ui::window_class cls;
        cls.name = class_name;
        cls.style = class_style;
        cls.background = background;
        // The core knows cursors by their resource ids.
        if (const auto cursor_id = reinterpret_cast<uintptr_t>(cursor); cursor_id < 0x10000)
            cls.cursor = static_cast<int>(cursor_id);
        cls.module = module;
        if (!table->register_class(std::move(cls)))
            AfxThrowResourceException();
    }
    classes.insert(class_name);
}

bool ORVAIsWndClassRegistered(HINSTANCE module, const wchar_t *class_name)
{
    if (class_name == nullptr)
        return false;
    wnd_class_registry &registry = window_classes();
    std::lock_guard guard(registry.lock);
    auto it = registry.classes.find(module);
    return it != registry.classes.end() && it->second.count(class_name) != 0;
}
} // namespace ORVA
