// The text of a dialog's control through the core's window table, for the exchange and browsing
// helpers that work on control handles.
#pragma once

#include <orva/string_type.h>

#include <platform/ui/window_table.h>

namespace ORVA::detail
{
inline CStringW control_text(platform::HWND control)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    return table != nullptr && control != nullptr ? CStringW(table->get_window_text(control).c_str()) : CStringW();
}

inline void set_control_text(platform::HWND control, const wchar_t *text)
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->set_window_text(control, text);
}
} // namespace ORVA::detail
