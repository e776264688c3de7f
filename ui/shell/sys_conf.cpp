// State colours derived from the system colours.
#include <orva/ui/sys_conf.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <cstdlib>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

COLORREF ORVASysConf::blend(COLORREF first, COLORREF second, int first_weight, int second_weight) noexcept
{
    const int total = first_weight + second_weight;
    if (total == 0)
        return first;
    const auto channel = [&](int a, int b) { return (first_weight * a + second_weight * b) / total; };
    return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
               channel(GetBValue(first), GetBValue(second)));
}

int ORVASysConf::brightness(COLORREF colour) noexcept
{
    return (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
}

void ORVASysConf::init()
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        init_colors(*table);
}

void ORVASysConf::init_colors(const platform::ui::window_table &table)
{
    face = table.sys_color(platform::COLOR_BTNFACE);
    shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    window = table.sys_color(platform::COLOR_WINDOW);
    grey_text = table.sys_color(platform::COLOR_GRAYTEXT);
    const COLORREF system_highlight_text = table.sys_color(platform::COLOR_HIGHLIGHTTEXT);
    const COLORREF highlight = table.sys_color(platform::COLOR_HIGHLIGHT);
    face_again = table.sys_color(platform::COLOR_BTNFACE);
    text = table.sys_color(platform::COLOR_BTNTEXT);
    selection = blend(face, highlight, 1, 2);
    dark_face = blend(face, shadow, 2, 3);
    light_selection = blend(face, selection, 2, 3);

    constexpr COLORREF white = RGB(255, 255, 255);
    COLORREF mixing = system_highlight_text;
    COLORREF tint = white;
    if (brightness(system_highlight_text) >= 20)
    {
        // A light highlight text: selected items keep the normal text on a light selection.
        highlighted_text = text;
        back1 = blend(selection, system_highlight_text, 2, 5);
        if (std::abs(brightness(text) - brightness(back1)) < 80)
        {
            back1 = blend(face, selection, 1, 1);
            mixing = face;
        }
        tint = system_highlight_text;
    }
    else
    {
        highlighted_text = system_highlight_text;
        back1 = blend(selection, white, 2, 5);
    }
    back3 = blend(selection, mixing, 1, 10);
    normal_back = blend(face, tint, 5, 1);
    back8 = blend(normal_back, back1, 1, 1);
    back9 = blend(selection, normal_back, 1, 2);
    back10 = blend(selection, mixing, 1, 15);
    back11 = blend(selection, mixing, 1, 12);
}

COLORREF ORVASysConf::state_fore_color(unsigned state) const noexcept
{
    if ((state & 2) != 0)
        return grey_text;
    return (state & 1) != 0 ? highlighted_text : text;
}

COLORREF ORVASysConf::state_back_color(unsigned state) const noexcept
{
    switch (state & 11)
    {
    case 1:
        return back1;
    case 3:
        return back3;
    case 8:
        return back8;
    case 9:
        return back9;
    case 10:
        return back10;
    case 11:
        return back11;
    default:
        return normal_back;
    }
}

ORVASysConf &ORVAGetSysConf() noexcept
{
    static ORVASysConf conf;
    return conf;
}
} // namespace ORVA
