// A picture of a matrix input dialog for a person to look at: the dialog's sketch under its
// caption, with the matrix control's own painting copied in where it lies, written as
// "<suite>.<test><suffix>.png".
#pragma once

#include "dialog_sketch.h"
#include "png_canvas.h"

#include <orva/ui/matrix_input_dialog.h>

#include <platform/ui/window_table.h>

#include <string>

namespace ORVA::dialog_test
{
inline std::string write_matrix_dialog_picture(platform::ui::window_table &table, platform::HWND dlg,
                                               const std::string &suffix = "")
{
    const platform::RECT outer = table.window_rect(dlg);
    const int caption = 20;
    ui_test::png_canvas canvas(outer.right - outer.left, outer.bottom - outer.top + caption);
    canvas.dc.FillSolidRect(0, 0, outer.right - outer.left, caption, platform::ui::RGB(0x2B, 0x57, 0x9A));
    canvas.dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(dlg)));
    canvas.dc.SetBkMode(platform::ui::TRANSPARENT);
    canvas.dc.SetTextColor(platform::ui::RGB(255, 255, 255));
    canvas.dc.TextOut(6, 3, table.stored_text(dlg));
    // Hidden controls are left out, as the screen leaves them out.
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
    const platform::HWND matrix =
        table.child_by_id(dlg, static_cast<int>(CORVAGenericMatrixInputDialog::kMatrixId));
    table.update_window(matrix);
    platform::ui::CDC source;
    if (source.CreateWindowDC(matrix))
    {
        const platform::RECT r = table.window_rect(matrix);
        canvas.dc.BitBlt(r.left, r.top + caption, r.right - r.left, r.bottom - r.top, &source, 0, 0,
                         platform::ui::SRCCOPY);
    }
    return canvas.write(suffix);
}
} // namespace ORVA::dialog_test
