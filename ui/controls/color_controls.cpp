// The system-colour backgrounds of the coloured controls.
#include <orva/ui/color_controls.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
COLORREF get_half_gray_color(int percent)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    const COLORREF w = table != nullptr ? table->sys_color(platform::COLOR_WINDOW) : platform::ui::RGB(255, 255, 255);
    const COLORREF f = table != nullptr ? table->sys_color(platform::COLOR_BTNFACE) : platform::ui::RGB(240, 240, 240);
    return ORVASysConf::blend(w, f, 100 - percent, percent);
}

COLORREF get_iconbar_color()
{
    // The record's icon-bar colour, (5 face + the highlight text or white) / 6.
    return ORVAGetSysConf().normal_back;
}
} // namespace ORVA
