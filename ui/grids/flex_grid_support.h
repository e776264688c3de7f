// What the flex grid's sources share: the current window table and system colours read when used.
#pragma once

#include <orva/ui/flex_grid.h>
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

namespace ORVA
{
// Calls f(row, col, x, y, width, height) for the area's cells that reach into the client, row by
// row, until f answers false. The control's painting and hit tests both walk this way.
template <class F> void CORVAFlexGridCtrl::walk_area(const area &a, F f) const
{
    const CSize size = client_area();
    int y = a.origin.y;
    for (int32_t row = a.range.row1; row <= a.range.row2 && y < size.cy; ++row)
    {
        const int h = m_container->row_pixels(row);
        int x = a.origin.x;
        for (int32_t col = a.range.col1; col <= a.range.col2 && x < size.cx; ++col)
        {
            const int w = m_container->col_pixels(col);
            if (!f(row, col, x, y, w, h))
                return;
            x += w;
        }
        y += h;
    }
}
} // namespace ORVA
