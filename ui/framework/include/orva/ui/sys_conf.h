// The desktop's system configuration: the system menu font and a palette of state colours derived
// from the system colours, so every window draws normal, selected, disabled and hot items alike,
// with the two colour functions behind it. The record is made when the library loads (with the
// standard colours when no window table exists yet); init reads the current window table again.
#pragma once

#include <platform/ui/dc.h>

namespace platform::ui
{
class window_table;
}

namespace ORVA
{
using platform::COLORREF;

class ORVASysConf
{
public:
    // The standard metrics and colours, or those of the current window table.
    ORVASysConf();
    ORVASysConf(const ORVASysConf &) = delete;
    ORVASysConf &operator=(const ORVASysConf &) = delete;

    // init_metrics and init_colors from the current window table (the standard values without one).
    void init();
    // The menu height and the system menu font; the font is made again only when its description
    // changed.
    void init_metrics();
    void init_colors();
    void init_colors(const platform::ui::window_table &table);

    // Bit 1: grey text; else bit 0: highlighted text; else text.
    COLORREF state_fore_color(unsigned state) const noexcept;
    // Only bits 0, 1 and 3 count; 0 and 2 give the normal back.
    COLORREF state_back_color(unsigned state) const noexcept;

    // Per channel (w1 c1 + w2 c2) / (w1 + w2).
    static COLORREF blend(COLORREF first, COLORREF second, int first_weight, int second_weight) noexcept;
    static int brightness(COLORREF colour) noexcept;

    platform::LOGFONTW menu_logfont{};
    int menu_height = 0;
    COLORREF face = 0;
    COLORREF shadow = 0;
    COLORREF dark_face = 0;
    COLORREF window = 0;
    COLORREF face_again = 0;
    COLORREF normal_back = 0;
    COLORREF text = 0;
    COLORREF grey_text = 0;
    COLORREF highlighted_text = 0;
    COLORREF selection = 0;
    COLORREF light_selection = 0;
    COLORREF back1 = 0;
    COLORREF back3 = 0;
    COLORREF back8 = 0;
    COLORREF back9 = 0;
    COLORREF back10 = 0;
    COLORREF back11 = 0;
    platform::ui::CFont menu_font;
    // A solid brush of the face colour.
    platform::ui::CBrush face_brush;

private:
    template <class Colours> void init_colors_from(const Colours &colour);
};

// The process's record.
ORVASysConf &ORVAGetSysConf() noexcept;
} // namespace ORVA
