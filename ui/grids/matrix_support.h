// What the matrix control's sources share: system colours read when used and the per-channel
// blends of the current cell and the highlighted headers.
#pragma once

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

namespace ORVA::matrix_detail
{
using platform::ui::COLORREF;

// A system colour; the fallback without a window table.
inline COLORREF sys_colour(int index, COLORREF fallback)
{
    platform::ui::window_table *t = platform::ui::window_table::current();
    return t != nullptr ? t->sys_color(index) : fallback;
}

// Per channel (a + b) / 2.
inline COLORREF half_blend(COLORREF a, COLORREF b)
{
    auto ch = [&](int shift) { return ((((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu)) / 2) << shift; };
    return ch(0) | ch(8) | ch(16);
}

// Per channel ((a + b) / 2 + 255) / 2: the light shade of the current cell and its headers.
inline COLORREF light_blend(COLORREF a, COLORREF b)
{
    auto ch = [&](int shift) {
        return (((((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu)) / 2 + 255) / 2) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}
} // namespace ORVA::matrix_detail
