// Module resources of the user interface: the library's own module and text table, the current
// resource module of the calling thread, the framework's search for a resource, and window
// classes registered per module.
//
// The current resource module is where dialogs, pictures and texts of the code now running are
// looked up; code that shows a dialog of another module switches it for the duration with
// scoped_resource_module. It is a value of each thread, the program at first.
#pragma once

#include <orva/binary_resource.h>
#include <orva/resource_mgr.h>
#include <orva/string_type.h>
#include <platform/win32_codes.h>

#include <platform/binary_resources.h>
#include <platform/ui/dc.h>

namespace ORVA
{
using platform::HINSTANCE;

// The view library's own module handle and text table ("orvaview.res.xml").
HINSTANCE view_module_handle() noexcept;
resource_mgr &view_resource_mgr() noexcept;

// The calling thread's current resource module; setting null makes it the program.
HINSTANCE AfxGetResourceHandle() noexcept;
void AfxSetResourceHandle(HINSTANCE module) noexcept;
// The module whose window classes the calling code registers: the view library.
HINSTANCE AfxGetInstanceHandle() noexcept;

// Makes a module the current resource module until the scope ends, also when an exception ends it.
class scoped_resource_module
{
public:
    explicit scoped_resource_module(HINSTANCE module) noexcept : m_previous(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(module);
    }
    ~scoped_resource_module() { AfxSetResourceHandle(m_previous); }
    scoped_resource_module(const scoped_resource_module &) = delete;
    scoped_resource_module &operator=(const scoped_resource_module &) = delete;

private:
    HINSTANCE m_previous;
};

// The framework's search: the current resource module, then the view library, then the program.
// The module that holds the resource, null when none does; found receives its bytes.
HINSTANCE AfxFindResourceHandle(platform::resource_key name, platform::resource_key type,
                                binary_resource *found = nullptr);
// A string resource by the same search; false (text unchanged) when no module has it.
bool AfxLoadString(unsigned id, CStringW &text);

// Class styles of the library's custom controls: CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS.
inline constexpr unsigned kORVAControlClassStyle = 0x400B;

// Registers a window class of that name for the calling module unless it has one already; a
// failed registration (no name, or the window system refuses it) raises CResourceException.
void ORVARegisterWndClass(const wchar_t *class_name, platform::ui::HBRUSH background,
                          platform::HCURSOR cursor, unsigned class_style);
// Whether the module has registered a class of that name.
bool ORVAIsWndClassRegistered(HINSTANCE module, const wchar_t *class_name);
} // namespace ORVA
