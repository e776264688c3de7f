// Drawing helpers of the frame's parts.
#include <orva/ui/shell_draw.h>

#include <orva/ui/view_resources.h>

namespace ORVA::shell_draw
{
// Supplies drawing code with system colours, metrics, the screen's DPI, the user-interface font
// and window classes. Colours, metrics and DPI come from the current window table, or from fixed
// values when there is none. The font helpers select the font into a memory context made for the
// call, so they need no window.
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
    // Indexes not listed get the light grey of a button face.
    default:
        return platform::ui::RGB(240, 240, 240);
    }
}

void select_ui_font(CDC &dc)
{
    dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
}

platform::HFONT ui_font_handle()
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return nullptr;
    select_ui_font(dc);
    const platform::ui::CFont *font = dc.GetCurrentFont();
    // The font is a stock object, so its handle outlives the local context and needs no deletion
    // by the caller.
    return font != nullptr ? reinterpret_cast<platform::HFONT>(font->m_hObject) : nullptr;
}

int ui_text_width(const wchar_t *text)
{
    CDC dc;
    // Null is tested first because a string_view must not be built from a null pointer.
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

bool ensure_window_class(const wchar_t *name, unsigned class_style, platform::ui::HBRUSH background)
{
    ORVARegisterWndClass(name, background, static_cast<platform::HCURSOR>(nullptr), class_style);
    platform::ui::window_table *table = platform::ui::window_table::current();
    // Having no table counts as success, and a class the table already knows is not registered
    // twice.
    if (table == nullptr || table->find_class(name) != nullptr)
        return true;
    platform::ui::window_class cls;
    cls.name = name;
    cls.style = class_style;
    cls.background = background;
    cls.module = AfxGetInstanceHandle();
    return table->register_class(std::move(cls));
}

int screen_dpi()
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        return table->screen_dpi();
    // 96 dots per inch is the unscaled size.
    return 96;
}
} // namespace ORVA::shell_draw
