// A dialog's sketch under its caption with the pictures of the controls that paint themselves
// (matrices, grids, charts) copied where they lie, written as a PNG for a person to look at.
// Hidden controls are left out, as the screen leaves them out.
#pragma once

#include "dialog_sketch.h"
#include "png_canvas.h"

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <initializer_list>
#include <string>

namespace ORVA::dialog_test
{
inline void save_dialog_with_own_pictures(platform::ui::window_table &table, platform::HWND dlg,
                                          std::initializer_list<int> painting_ids, const std::string &suffix)
{
    const platform::RECT outer = table.window_rect(dlg);
    const int caption = 20;
    ui_test::png_canvas canvas(outer.right - outer.left, outer.bottom - outer.top + caption);
    canvas.dc.FillSolidRect(0, 0, outer.right - outer.left, caption, platform::ui::RGB(0x2B, 0x57, 0x9A));
    canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dlg)));
    canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
    canvas.dc.SetTextColor(platform::ui::RGB(255, 255, 255));
    canvas.dc.TextOut(6, 3, table.stored_text(dlg));
    canvas.dc.FillSolidRect(0, caption, outer.right - outer.left, outer.bottom - outer.top,
                            table.sys_color(platform::COLOR_BTNFACE));
    for (platform::HWND control : table.children(dlg))
        if (table.is_visible(control))
        {
            platform::RECT r = table.window_rect(control);
            r.top += caption;
            r.bottom += caption;
            draw_control_sketch(canvas.dc, table, control, r);
        }
    for (const int id : painting_ids)
    {
        const platform::HWND own = table.child_by_id(dlg, id);
        table.update_window(own);
        platform::ui::CDC source;
        if (source.CreateWindowDC(own))
        {
            const platform::RECT r = table.window_rect(own);
            canvas.dc.BitBlt(r.left, r.top + caption, r.right - r.left, r.bottom - r.top, &source, 0, 0,
                             platform::ui::SRCCOPY);
        }
    }
    canvas.write(suffix);
}
} // namespace ORVA::dialog_test
