// Drawing helpers of the frame's parts.
#include "shell_draw.h"

namespace ORVA::shell_draw
{
COLORREF system_color(int index)
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        return table->sys_color(index);
    switch (index)
    {
    case platform::COLOR_WINDOW:
        return platform::ui::RGB(255, 255, 255);
    case platform::COLOR_BTNSHADOW:
        return platform::ui::RGB(160, 160, 160);
    case platform::COLOR_GRAYTEXT:
        return platform::ui::RGB(109, 109, 109);
    case platform::COLOR_HIGHLIGHT:
        return platform::ui::RGB(0, 120, 215);
    default:
        return platform::ui::RGB(240, 240, 240);
    }
}

void select_ui_font(CDC &dc)
{
    dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
}

int ui_text_width(const wchar_t *text)
{
    CDC dc;
    if (text == nullptr || !dc.CreateCompatibleDC(nullptr))
        return 0;
    select_ui_font(dc);
    return dc.GetTextExtent(std::wstring_view(text)).cx;
}

int system_metric(int index)
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        return table->sys_metric(index);
    return 0;
}

int screen_dpi()
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        return table->screen_dpi();
    return 96;
}
} // namespace ORVA::shell_draw
