// What the flex grid's sources share: the current window table and system colours read when used.
#pragma once

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

namespace ORVA::flex_detail
{
inline platform::ui::window_table *table() noexcept
{
    return platform::ui::window_table::current();
}

// A system colour; the fallback without a window table.
inline platform::ui::COLORREF sys_colour(int index, platform::ui::COLORREF fallback)
{
    platform::ui::window_table *t = table();
    return t != nullptr ? t->sys_color(index) : fallback;
}

// Per channel (3 x a + b) / 4: the highlighted shades of cells and labels.
inline platform::ui::COLORREF blend_quarter(platform::ui::COLORREF a, platform::ui::COLORREF b)
{
    auto ch = [&](int shift) { return ((3 * ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) >> 2) & 0xFF; };
    return ch(0) | ch(8) << 8 | ch(16) << 16;
}
} // namespace ORVA::flex_detail
