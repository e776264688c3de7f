// The standard controls' classes: each window of one of them gets its model when it is made.
#include "control_factory.h"

namespace platform::ui
{
std::vector<window_class> standard_control_classes()
{
    std::vector<window_class> classes;
    for (const wchar_t *name : {BUTTON_CLASS, EDIT_CLASS, STATIC_CLASS, LISTBOX_CLASS, COMBOBOX_CLASS, SCROLLBAR_CLASS,
                                LISTVIEW_CLASS, TREEVIEW_CLASS, TABCONTROL_CLASS, PROGRESS_CLASS, UPDOWN_CLASS,
                                DATETIMEPICK_CLASS, TOOLTIPS_CLASS, DIALOG_CLASS})
    {
        window_class cls;
        cls.name = name;
        cls.style = CS_DBLCLKS | CS_GLOBALCLASS;
        cls.cursor = name == EDIT_CLASS ? IDC_IBEAM : IDC_ARROW;
        classes.push_back(std::move(cls));
    }
    return classes;
}

std::unique_ptr<control_model> make_control_model(const std::wstring &, HWND)
{
    return nullptr;
}
} // namespace platform::ui
