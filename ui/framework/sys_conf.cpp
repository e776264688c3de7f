// State colours derived from the system colours.
#include <orva/ui/sys_conf.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

// Derives a family of item colours from a few system colours and picks one by the bits of an
// item's state. Construction runs init, which sets the menu metrics and font and then the colours.
// The colours come from a window table or a built-in scheme, both fed through init_colors_from,
// and blend and brightness do the arithmetic there. Later calls of init replace the font only when
// its description changed, but rebuild the brush.
COLORREF ORVASysConf::blend(COLORREF first, COLORREF second, int first_weight, int second_weight) noexcept
{
    const int total = first_weight + second_weight;
    // Guards the division below; weights that cancel out return the first colour.
    if (total == 0)
        return first;
    // Division drops the fraction. Face (240, 240, 240) and highlight (0, 120, 215) with weights 1
    // and 2 give (80, 160, 223).
    const auto channel = [&](int a, int b) { return (first_weight * a + second_weight * b) / total; };
    return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
               channel(GetBValue(first), GetBValue(second)));
}

int ORVASysConf::brightness(COLORREF colour) noexcept
{
    // The weights add up to 1000, so the result stays within 0 to 255: white gives 255 and (0,
    // 120, 215) gives 94.
    return (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
}

namespace
{
// The standard scheme and metrics, for the record made before any window table exists.
COLORREF sys_conf_standard_color(int index)
{
    switch (index)
    {
    case platform::COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case platform::COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case platform::COLOR_WINDOW:
    case platform::COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case platform::COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case platform::COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    // Button text arrives here and becomes black.
    default:
        return RGB(0, 0, 0);
    }
}
constexpr int kStandardMenuHeight = 20;
} // namespace

ORVASysConf::ORVASysConf()
{
    init();
}

void ORVASysConf::init()
{
    init_metrics();
    init_colors();
}

void ORVASysConf::init_metrics()
{
    const platform::ui::window_table *table = platform::ui::window_table::current();
    menu_height = table != nullptr ? table->sys_metric(platform::SM_CYMENU) : kStandardMenuHeight;
    // The system menu font: the drawing layer's user-interface face at 9 points, as its stock
    // fonts are.
    platform::LOGFONTW described{};
    // A negative height asks for the character height; 9 points are 12 pixels at 96 dots per inch.
    described.lfHeight = -12;
    described.lfWeight = 400;
    described.lfCharSet = platform::ui::DEFAULT_CHARSET;
    std::wcscpy(described.lfFaceName, L"MS UI Gothic");
    // Comparing raw bytes works because described starts zeroed, which leaves no stray data behind
    // the face name. An equal description keeps the present font and its handle.
    if (menu_font.GetSafeHandle() != nullptr && std::memcmp(&described, &menu_logfont, sizeof described) == 0)
        return;
    // The old font is released before the same object takes the new one.
    menu_font.DeleteObject();
    menu_logfont = described;
    menu_font.CreateFontIndirect(&menu_logfont);
}

void ORVASysConf::init_colors()
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        init_colors(*table);
    else
        init_colors_from([](int index) { return sys_conf_standard_color(index); });
}

void ORVASysConf::init_colors(const platform::ui::window_table &table)
{
    init_colors_from([&table](int index) { return table.sys_color(index); });
}

// Takes a callable from colour index to COLORREF. The order matters: selection must exist before
// the colours mixed from it, and normal_back before back8 and back9.
template <class Colours> void ORVASysConf::init_colors_from(const Colours &colour)
{
    face = colour(platform::COLOR_BTNFACE);
    shadow = colour(platform::COLOR_BTNSHADOW);
    window = colour(platform::COLOR_WINDOW);
    grey_text = colour(platform::COLOR_GRAYTEXT);
    const COLORREF system_highlight_text = colour(platform::COLOR_HIGHLIGHTTEXT);
    const COLORREF highlight = colour(platform::COLOR_HIGHLIGHT);
    face_again = colour(platform::COLOR_BTNFACE);
    text = colour(platform::COLOR_BTNTEXT);
    selection = blend(face, highlight, 1, 2);
    dark_face = blend(face, shadow, 2, 3);
    light_selection = blend(face, selection, 2, 3);

    constexpr COLORREF white = RGB(255, 255, 255);
    COLORREF mixing = system_highlight_text;
    COLORREF tint = white;
    // White highlight text has brightness 255, so the built-in scheme takes this branch.
    if (brightness(system_highlight_text) >= 20)
    {
        // A light highlight text: selected items keep the normal text on a light selection.
        highlighted_text = text;
        back1 = blend(selection, system_highlight_text, 2, 5);
        // Below a difference of 80 the text would be hard to read on back1. The built-in scheme
        // has black text (0) on (205, 227, 245), brightness 222, and keeps its colour.
        if (std::abs(brightness(text) - brightness(back1)) < 80)
        {
            back1 = blend(face, selection, 1, 1);
            // back3, back10 and back11 are then mixed with the face too.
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
    // With face 240 and a white tint each channel is (5 x 240 + 255) / 6 = 242.
    normal_back = blend(face, tint, 5, 1);
    back8 = blend(normal_back, back1, 1, 1);
    back9 = blend(selection, normal_back, 1, 2);
    back10 = blend(selection, mixing, 1, 15);
    back11 = blend(selection, mixing, 1, 12);
    // The old brush is freed first, so repeated calls do not pile up brushes.
    face_brush.DeleteObject();
    face_brush.CreateSolidBrush(face);
}

COLORREF ORVASysConf::state_fore_color(unsigned state) const noexcept
{
    // Bit 2 wins over bit 1: state 3 has grey text, though its background is back3.
    if ((state & 2) != 0)
        return grey_text;
    return (state & 1) != 0 ? highlighted_text : text;
}

COLORREF ORVASysConf::state_back_color(unsigned state) const noexcept
{
    // The mask keeps bits 1, 2 and 8, so state 5 is treated as 1. States 0 and 2 fall to the
    // default.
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
} // namespace ORVA
