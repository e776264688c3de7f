// What the frame's parts share for drawing themselves through the core: system colours (also
// without a window table), the user-interface font and a paint pass on a window's picture.
#pragma once

#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

namespace ORVA::shell_draw
{
using platform::ui::CDC;
using platform::ui::COLORREF;

COLORREF system_color(int index);
// The stock user-interface font selected into the context.
void select_ui_font(CDC &dc);
// Paints the window's picture with the function and marks the window painted.
template <class Paint> void paint_window(CWnd &window, Paint paint)
{
    CDC dc;
    if (dc.CreateWindowDC(window.m_hWnd))
    {
        select_ui_font(dc);
        paint(dc);
        platform::ui::GdiFlush();
    }
    window.ValidateRect(nullptr);
}
// The stock user-interface font, for controls.
platform::HFONT ui_font_handle();
// A text's width in the user-interface font.
int ui_text_width(const wchar_t *text);
int system_metric(int index);
// Registers the library's window class (ORVARegisterWndClass) and makes sure the current window
// table knows it: the library's registry remembers a class per module, not per table, so a table
// made after the first registration (a second frame in one process) gets it here. False when the
// table refuses it.
bool ensure_window_class(const wchar_t *name, unsigned class_style, platform::ui::HBRUSH background);
int screen_dpi();
} // namespace ORVA::shell_draw
