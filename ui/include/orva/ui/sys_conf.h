// The desktop's state colours: a palette derived from the system colours, so every window draws
// normal, selected, disabled and hot items alike, with the two colour functions behind it.
#pragma once

#include <platform/ui/dc_types.h>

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
    // Reads the system colours of the current window table (when there is one).
    void init();
    void init_colors(const platform::ui::window_table &table);

    // Bit 1: grey text; else bit 0: highlighted text; else text.
    COLORREF state_fore_color(unsigned state) const noexcept;
    // Only bits 0, 1 and 3 count; 0 and 2 give the normal back.
    COLORREF state_back_color(unsigned state) const noexcept;

    // Per channel (w1 c1 + w2 c2) / (w1 + w2).
    static COLORREF blend(COLORREF first, COLORREF second, int first_weight, int second_weight) noexcept;
    static int brightness(COLORREF colour) noexcept;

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
};

// The process's record.
ORVASysConf &ORVAGetSysConf() noexcept;
} // namespace ORVA
