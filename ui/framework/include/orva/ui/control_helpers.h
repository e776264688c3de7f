// Small pieces the control sources share.
#pragma once

#include <orva/ui/wnd.h>

#include <platform/ui/window_table.h>

namespace ORVA::control_helpers
{
inline platform::ui::window_table *table() noexcept
{
    return platform::ui::window_table::current();
}

// The client point of a mouse message.
inline CPoint message_point(LPARAM l)
{
    return CPoint(platform::GET_X_LPARAM(l), platform::GET_Y_LPARAM(l));
}
} // namespace ORVA::control_helpers
