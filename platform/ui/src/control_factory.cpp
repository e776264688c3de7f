// The standard controls' classes: each window of one of them gets its model when it is made.
#include "control_factory.h"

#include <platform/ui/controls.h>

#include <cwchar>
#include <cwctype>

namespace platform::ui
{
namespace
{
// Ties the name of each standard control class to the function that builds its model and to the
// cursor it shows. One table feeds both public functions: standard_control_classes turns its rows
// into window classes to register, and make_control_model looks a row up by class name and builds
// the model for a window. A control added to the table is therefore registered and constructible
// together.
struct factory_entry
{
    const wchar_t *name;
    std::unique_ptr<control_model> (*make)(HWND);
    int cursor;
};

// Gives the differing model constructors one function type, so that the table can hold them as
// plain pointers.
template <class Model> std::unique_ptr<control_model> factory_make(HWND window)
{
    return std::make_unique<Model>(window);
}

const factory_entry k_factory_entries[] = {
    {BUTTON_CLASS, factory_make<button_model>, IDC_ARROW},
    {EDIT_CLASS, factory_make<edit_model>, IDC_IBEAM},
    {STATIC_CLASS, factory_make<static_model>, IDC_ARROW},
    {LISTBOX_CLASS, factory_make<listbox_model>, IDC_ARROW},
    {COMBOBOX_CLASS, factory_make<combobox_model>, IDC_ARROW},
    {SCROLLBAR_CLASS, factory_make<scrollbar_model>, IDC_ARROW},
    {LISTVIEW_CLASS, factory_make<listview_model>, IDC_ARROW},
    {TREEVIEW_CLASS, factory_make<treeview_model>, IDC_ARROW},
    {TABCONTROL_CLASS, factory_make<tab_model>, IDC_ARROW},
    {PROGRESS_CLASS, factory_make<progress_model>, IDC_ARROW},
    {UPDOWN_CLASS, factory_make<updown_model>, IDC_ARROW},
    {DATETIMEPICK_CLASS, factory_make<datetime_model>, IDC_ARROW},
    {TOOLTIPS_CLASS, factory_make<tooltip_model>, IDC_ARROW},
    {DIALOG_CLASS, factory_make<dialog_model>, IDC_ARROW},
};

bool factory_same_name(const wchar_t *a, const std::wstring &b)
{
    // Equal lengths are settled first, which keeps a[i] inside the name in the loop below.
    if (std::wcslen(a) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}
} // namespace

// The classes share one style: double-click messages and visibility to every module of the
// process.
std::vector<window_class> standard_control_classes()
{
    std::vector<window_class> classes;
    for (const factory_entry &e : k_factory_entries)
    {
        window_class cls;
        cls.name = e.name;
        cls.style = CS_DBLCLKS | CS_GLOBALCLASS;
        cls.cursor = e.cursor;
        classes.push_back(std::move(cls));
    }
    return classes;
}

// Class names match without regard to case, so "EDIT" and "edit" give the same model. The caller
// owns the result.
std::unique_ptr<control_model> make_control_model(const std::wstring &class_name, HWND window)
{
    for (const factory_entry &e : k_factory_entries)
        if (factory_same_name(e.name, class_name))
            return e.make(window);
    return nullptr;
}
} // namespace platform::ui
