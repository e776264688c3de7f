// A picture of a dialog for a person to look at: the core's controls draw nothing of their own, so
// the dialog is drawn here from its windows as the platform would show them (face colour, edit
// fields white with a sunken frame, push buttons raised with the default one framed, texts in the
// dialog's font at the controls' rectangles) and written as PNG into the test output folder.
#pragma once

#include <orva/bmp_io.h>
#include <orva/ui/dib_section.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace ORVA::exchange_test
{
// Renders a dialog into an off-screen 24-bit bitmap and saves it as a PNG. The drawing walks the
// dialog's direct children, picks a branch by window class and style, and paints from what the
// window table and control messages report. The finished pixels are then copied into a BMP object
// that does the encoding. The folder comes from ORVA_TEST_OUTPUT_DIR, or the system's temporary
// folder when that is unset or empty, and is created on demand.
inline std::string picture_folder()
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path;
}

// Draws the dialog and writes "<name>.png"; the path written, empty on failure.
inline std::string write_dialog_picture(platform::ui::window_table &table, HWND dialog,
                                        const std::string &name)
{
    using namespace platform::ui;
    const RECT outer = table.window_rect(dialog);
    const CSize size(outer.right - outer.left, outer.bottom - outer.top);
    CORVADIBSection picture;
    if (!picture.create24(size))
        return {};
    // Declared after the bitmap, so it is destroyed first and never outlives the bitmap selected
    // into it.
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return {};
    dc.SelectObject(&picture);
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(240, 240, 240));
    // Without a stored font the context keeps its default one, so text is still drawn.
    if (table.stored_font(dialog) != nullptr)
        dc.SelectObject(static_cast<HGDIOBJ>(table.stored_font(dialog)));
    dc.SetBkMode(TRANSPARENT);
    // Later children paint over earlier ones. Only one level is walked here; the combo box branch
    // visits its own children itself.
    for (HWND child : table.children(dialog))
    {
        if (!table.is_visible(child))
            continue;
        // Child rectangles are used directly as picture coordinates, which relies on them being
        // relative to the dialog's corner rather than to the screen.
        RECT r = table.window_rect(child);
        const std::wstring cls = table.class_name(child);
        const std::wstring text = table.get_window_text(child);
        const uint32_t style = table.style(child);
        // Set afresh for each child, so the grey of a disabled control does not carry over to the
        // next one.
        dc.SetTextColor(table.is_enabled(child) ? RGB(0, 0, 0) : RGB(160, 160, 160));
        if (cls == EDIT_CLASS)
        {
            dc.FillSolidRect(&r, RGB(255, 255, 255));
            dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(255, 255, 255));
            RECT inner{r.left + 3, r.top, r.right - 3, r.bottom};
            dc.DrawText(text, &inner,
                        DT_SINGLELINE | DT_VCENTER |
                            ((style & platform::ES_RIGHT) != 0 ? DT_RIGHT : DT_LEFT));
        }
        else if (cls == COMBOBOX_CLASS)
        {
            // The closed box: its field (the edit child draws itself) and the drop-down arrow.
            RECT box{r.left, r.top, r.right, r.top + std::min<int>(r.bottom - r.top, 23)};
            dc.FillSolidRect(&box, RGB(255, 255, 255));
            dc.Draw3dRect(&box, RGB(160, 160, 160), RGB(160, 160, 160));
            // The arrow is four one-pixel rows, 7, 5, 3 and 1 wide, each starting one pixel
            // further right, which gives a triangle pointing down.
            const int cx = box.right - 10, cy = (box.top + box.bottom) / 2;
            for (int i = 0; i < 4; ++i)
                dc.FillSolidRect(cx - 3 + i, cy - 2 + i, 7 - 2 * i, 1, RGB(60, 60, 60));
            const auto index = table.send(child, platform::CB_GETCURSEL, 0, 0);
            // A box without a child window has no edit field to hold its text, so the text comes
            // from the selected list item. The index is negative when nothing is selected, and the
            // field then stays blank.
            if (table.get_window(child, platform::GW_CHILD) == nullptr && index >= 0)
            {
                wchar_t item[256] = {};
                // CB_GETLBTEXT takes no buffer size, so the length is asked first. An item of 255
                // characters or more is not fetched and shows as blank.
                if (table.send(child, platform::CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < 255)
                    table.send(child, platform::CB_GETLBTEXT, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(item));
                RECT inner{box.left + 3, box.top, box.right - 20, box.bottom};
                dc.DrawText(std::wstring_view(item), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            }
            for (HWND field : table.children(child))
            {
                const RECT f = table.window_rect(field);
                // The field's rectangle is relative to the combo box, so the box's own corner is
                // added. The 20 pixels taken off the right keep the text clear of the arrow.
                RECT inner{r.left + f.left + 3, r.top + f.top, r.left + f.right - 20, r.top + f.bottom};
                dc.DrawText(table.get_window_text(field), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            }
        }
        else if (cls == TREEVIEW_CLASS)
        {
            // The items one a row, indented by depth, with their check box when they have a state.
            dc.FillSolidRect(&r, RGB(255, 255, 255));
            dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(160, 160, 160));
            int y = r.top + 3;
            // A std::function, because the lambda has to call itself for child items. It captures
            // y by reference, so all depths share one running row position.
            std::function<void(LPARAM, int)> rows = [&](LPARAM first, int depth)
            {
                // A row is drawn only if its full 16 pixels fit. In a tree 40 high with its top at
                // 0, rows start at 3 and 19; the next would end at 51, so the walk stops.
                for (LPARAM item = first; item != 0 && y + 16 <= r.bottom;
                     item = table.send(child, platform::TVM_GETNEXTITEM, platform::TVGN_NEXT, item))
                {
                    wchar_t label[128] = {};
                    platform::ui::TVITEMW tv;
                    tv.mask = platform::TVIF_TEXT | platform::TVIF_STATE;
                    tv.hItem = reinterpret_cast<platform::HTREEITEM>(item);
                    tv.stateMask = platform::TVIS_STATEIMAGEMASK;
                    tv.pszText = label;
                    // One less than the zeroed buffer, so the last character stays a terminator.
                    tv.cchTextMax = 127;
                    table.send(child, platform::TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
                    int x = r.left + 4 + depth * 16;
                    // The state image index sits in bits 12 to 15: 0x1000 gives 1, an empty box,
                    // and 0x2000 gives 2, a ticked one. Zero means the item has no check box, and
                    // its label is not shifted right.
                    const unsigned code = (tv.state & platform::TVIS_STATEIMAGEMASK) >> 12;
                    if (code != 0)
                    {
                        RECT box{x, y + 2, x + 11, y + 13};
                        dc.Draw3dRect(&box, RGB(51, 51, 51), RGB(51, 51, 51));
                        if ((code & 7) == 2)
                            dc.FillSolidRect(x + 3, y + 5, 5, 5, RGB(20, 20, 20));
                        x += 15;
                    }
                    RECT line{x, y, r.right - 2, y + 16};
                    dc.DrawText(std::wstring_view(label), &line, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
                    y += 16;
                    // Children come before the next sibling, so rows appear in tree order. The
                    // expanded state is not consulted, so children of collapsed items are listed
                    // too.
                    rows(table.send(child, platform::TVM_GETNEXTITEM, platform::TVGN_CHILD, item), depth + 1);
                }
            };
            rows(table.send(child, platform::TVM_GETNEXTITEM, platform::TVGN_ROOT, 0), 0);
        }
        else if (cls == PROGRESS_CLASS)
        {
            // The trough and the filled part up to the position.
            int range[2] = {0, 100};
            table.send(child, platform::PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
            const auto pos = static_cast<int>(table.send(child, platform::PBM_GETPOS, 0, 0));
            dc.FillSolidRect(&r, RGB(230, 230, 230));
            dc.Draw3dRect(&r, RGB(188, 188, 188), RGB(188, 188, 188));
            if (range[1] > range[0])
            {
                // One pixel is left free on each side for the border. With a width of 102, range 0
                // to 100 and position 25, inner is 100 and 25 pixels are filled. Clamping keeps an
                // out-of-range position inside the trough, the 64-bit product avoids overflow, and
                // the check above rules out division by zero.
                const int inner = r.right - r.left - 2;
                const int filled = static_cast<int>(static_cast<int64_t>(inner) * (std::clamp(pos, range[0], range[1]) - range[0]) /
                                                    (range[1] - range[0]));
                dc.FillSolidRect(r.left + 1, r.top + 1, filled, r.bottom - r.top - 2, RGB(6, 176, 37));
            }
        }
        else if (cls == STATIC_CLASS && (style & 0x1F) == platform::SS_ICON)
        {
            // A control with no icon set returns null and leaves its area as plain dialog face.
            if (HICON icon = reinterpret_cast<HICON>(table.send(child, platform::STM_GETICON, 0, 0)))
                dc.DrawIcon(r.left, r.top, icon);
        }
        else if (cls == BUTTON_CLASS && ((style & 0xF) == platform::BS_AUTOCHECKBOX || (style & 0xF) == platform::BS_CHECKBOX ||
                                         (style & 0xF) == platform::BS_AUTORADIOBUTTON || (style & 0xF) == platform::BS_RADIOBUTTON))
        {
            // A check box or radio button: its box, the mark when checked, the text beside it.
            const bool radio = (style & 0xF) == platform::BS_AUTORADIOBUTTON || (style & 0xF) == platform::BS_RADIOBUTTON;
            const bool checked = table.send(child, platform::BM_GETCHECK, 0, 0) == platform::BST_CHECKED;
            // The box shrinks with a low control and is centred in a taller one: top 100 and
            // bottom 120 give a side of 13 starting at 103.
            const int side = std::min<int>(13, r.bottom - r.top);
            const int top = (r.top + r.bottom - side) / 2;
            RECT box{r.left, top, r.left + side, top + side};
            dc.FillSolidRect(&box, RGB(255, 255, 255));
            dc.Draw3dRect(&box, RGB(51, 51, 51), RGB(51, 51, 51));
            if (checked)
                dc.FillSolidRect(box.left + 3, box.top + 3, side - 6, side - 6, radio ? RGB(0, 95, 184) : RGB(20, 20, 20));
            RECT label{r.left + side + 4, r.top, r.right, r.bottom};
            dc.DrawText(text, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
        else if (cls == BUTTON_CLASS && (style & 0xF) == platform::BS_GROUPBOX)
        {
            // The frame starts 6 pixels down so that its top edge runs behind the caption. Only
            // the outline is drawn, so controls already painted inside the group survive.
            RECT frame{r.left, r.top + 6, r.right, r.bottom};
            dc.Draw3dRect(&frame, RGB(200, 200, 200), RGB(200, 200, 200));
            RECT label{r.left + 8, r.top, r.right, r.top + 14};
            // The opaque background in the face colour blanks the frame line behind the caption.
            // Transparent mode must be put back afterwards, because the setting stays on the
            // context for the remaining children.
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(240, 240, 240));
            dc.DrawText(text, &label, DT_SINGLELINE | DT_LEFT);
            dc.SetBkMode(TRANSPARENT);
        }
        else if (cls == BUTTON_CLASS)
        {
            // Reached only after the check, radio and group box styles were ruled out, so every
            // other button kind is drawn as a push button.
            const bool default_button = (style & 0xF) == platform::BS_DEFPUSHBUTTON;
            dc.FillSolidRect(&r, RGB(225, 225, 225));
            dc.Draw3dRect(&r, default_button ? RGB(0, 120, 215) : RGB(173, 173, 173),
                          default_button ? RGB(0, 120, 215) : RGB(173, 173, 173));
            dc.DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        else
            dc.DrawText(text, &r, DT_LEFT | DT_WORDBREAK);
    }
    // GDI may batch drawing calls, so they must be completed before the bitmap's memory is read
    // directly.
    GdiFlush();

    // The section's rows are bottom-up 24-bit rows, as the BMP writer's are.
    bmp_io out;
    if (!out.create_rgb(size.cx, size.cy))
        return {};
    std::memcpy(out.bits(), picture.bits(),
                static_cast<size_t>(picture.stride()) * static_cast<size_t>(size.cy));
    const std::string path = picture_folder() + "/" + name + ".png";
    // Widens byte by byte, which suits paths made of ASCII characters.
    const std::wstring wide(path.begin(), path.end());
    return out.save_png(wide.c_str()) ? path : std::string();
}
} // namespace ORVA::exchange_test
