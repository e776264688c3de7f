// A picture of a window tree for a person to look at: the core's controls draw nothing headless,
// so each is drawn here as the platform would show it (faces, white fields with their texts,
// buttons and check boxes, tab strips, list rows), child dialogs at their places, and the controls
// that paint themselves (the angle inputs) copied from their own pictures. Written as PNG into the
// test output folder.
#pragma once

#include "dialog_picture.h"

#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <functional>
#include <string>

namespace std_tool_picture
{
using namespace platform::ui;
using platform::HWND;
using platform::POINT;
using platform::RECT;

// Lets a caller draw what only it knows (a strip from its own memory context) over a window.
using overlay = std::function<void(CDC &dc, HWND window, POINT origin)>;

// Paints a window and then its children over it, choosing the look by window class. Screen
// coordinates become picture coordinates by subtracting the origin: a left edge at 130 with an
// origin of 100 lands at 30. Combo boxes, lists, up-down controls and self-painting controls
// return early, so neither the overlay nor their children are drawn.
inline void draw_tree(CDC &dc, window_table &table, HWND window, POINT origin, const overlay &extra)
{
    // A hidden window hides its whole branch, which keeps the unselected pages of a tab out of the
    // picture.
    if (!table.is_visible(window))
        return;
    const RECT outer = table.screen_rect(window);
    RECT r{outer.left - origin.x, outer.top - origin.y, outer.right - origin.x, outer.bottom - origin.y};
    const std::wstring cls = table.class_name(window);
    const std::wstring text = table.get_window_text(window);
    const uint32_t style = table.style(window);
    if (table.stored_font(window) != nullptr)
        dc.SelectObject(static_cast<HGDIOBJ>(table.stored_font(window)));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(table.is_enabled(window) ? RGB(0, 0, 0) : RGB(160, 160, 160));
    // The low four bits hold the button type only for buttons; other classes use them differently,
    // so each test of `kind` also checks the class.
    const unsigned kind = style & 0xF;
    if (cls == DIALOG_CLASS)
        dc.FillSolidRect(&r, RGB(240, 240, 240));
    else if (cls == EDIT_CLASS)
    {
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(230, 230, 230));
        RECT inner{r.left + 3, r.top, r.right - 3, r.bottom};
        dc.DrawText(text, &inner, DT_SINGLELINE | DT_VCENTER | ((style & platform::ES_RIGHT) != 0 ? DT_RIGHT : DT_LEFT));
    }
    else if (cls == BUTTON_CLASS && (kind == platform::BS_AUTOCHECKBOX || kind == platform::BS_CHECKBOX))
    {
        // A box of 13 by 13 pixels centred on the height: for a control from 0 to 20 it runs from
        // 4 to 17. The mark of 7 pixels then leaves 3 on each side.
        RECT box{r.left, (r.top + r.bottom) / 2 - 6, r.left + 13, (r.top + r.bottom) / 2 + 7};
        dc.FillSolidRect(&box, RGB(255, 255, 255));
        dc.Draw3dRect(&box, RGB(100, 100, 100), RGB(100, 100, 100));
        if (table.send(window, platform::BM_GETCHECK, 0, 0) == platform::BST_CHECKED)
            dc.FillSolidRect(box.left + 3, box.top + 3, 7, 7, RGB(30, 30, 30));
        RECT label{r.left + 18, r.top, r.right, r.bottom};
        dc.DrawText(text, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    else if (cls == BUTTON_CLASS && kind == platform::BS_GROUPBOX)
    {
        // The frame starts 6 pixels down so that its top line runs behind the caption. The caption
        // is drawn opaque in the dialog's grey to interrupt that line.
        RECT frame{r.left, r.top + 6, r.right, r.bottom};
        dc.Draw3dRect(&frame, RGB(200, 200, 200), RGB(200, 200, 200));
        RECT label{r.left + 8, r.top, r.right, r.top + 14};
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(240, 240, 240));
        dc.DrawText(text, &label, DT_SINGLELINE | DT_LEFT);
        dc.SetBkMode(TRANSPARENT);
    }
    else if (cls == BUTTON_CLASS)
    {
        // Button types not caught by the branches above end up here and look like push buttons;
        // only the default one gets the blue border.
        const bool default_button = kind == platform::BS_DEFPUSHBUTTON;
        dc.FillSolidRect(&r, RGB(225, 225, 225));
        dc.Draw3dRect(&r, default_button ? RGB(0, 120, 215) : RGB(173, 173, 173),
                      default_button ? RGB(0, 120, 215) : RGB(173, 173, 173));
        dc.DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    else if (cls == TABCONTROL_CLASS)
    {
        const auto *tabs = table.model_as<tab_model>(window);
        RECT page{r.left, r.top + tab_model::tab_height, r.right, r.bottom};
        dc.FillSolidRect(&page, RGB(250, 250, 250));
        dc.Draw3dRect(&page, RGB(180, 180, 180), RGB(180, 180, 180));
        // Without a tab model the loop does not run and just the empty page is drawn.
        for (size_t i = 0; tabs != nullptr && i < tabs->tabs().size(); ++i)
        {
            RECT t{};
            table.send(window, platform::TCM_GETITEMRECT, i, reinterpret_cast<platform::LPARAM>(&t));
            // The control reports tab rectangles relative to its own corner, so the window's place
            // in the picture is added.
            RECT at{r.left + t.left, r.top + t.top, r.left + t.right, r.top + t.bottom};
            const bool current = static_cast<int>(i) == tabs->current();
            dc.FillSolidRect(&at, current ? RGB(250, 250, 250) : RGB(225, 225, 225));
            dc.Draw3dRect(&at, RGB(180, 180, 180), RGB(180, 180, 180));
            dc.DrawText(tabs->tabs()[i].text, &at, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
    else if (cls == COMBOBOX_CLASS)
    {
        // The window of a combo box may include the height of its drop-down list; at most 22
        // pixels are drawn as the closed box.
        RECT box{r.left, r.top, r.right, r.top + std::min<int>(r.bottom - r.top, 22)};
        dc.FillSolidRect(&box, RGB(255, 255, 255));
        dc.Draw3dRect(&box, RGB(160, 160, 160), RGB(160, 160, 160));
        const auto index = table.send(window, platform::CB_GETCURSEL, 0, 0);
        std::wstring shown = text;
        // A box with an edit child shows its window text, which may differ from every entry.
        // Without such a child the selected entry is fetched; an index below 0 means none is
        // selected.
        if (index >= 0 && table.get_window(window, platform::GW_CHILD) == nullptr)
        {
            wchar_t item[256] = {};
            // The length is asked first because CB_GETLBTEXT takes no buffer size: up to 254
            // characters and the terminator fit, and a longer entry is left blank.
            if (table.send(window, platform::CB_GETLBTEXTLEN, static_cast<platform::WPARAM>(index), 0) < 255)
                table.send(window, platform::CB_GETLBTEXT, static_cast<platform::WPARAM>(index),
                           reinterpret_cast<platform::LPARAM>(item));
            shown = item;
        }
        RECT inner{box.left + 3, box.top, box.right - 16, box.bottom};
        dc.DrawText(shown, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        dc.DrawText(std::wstring(L"\u25BE"), &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        // The text is already drawn, so an edit child must not be painted over it.
        return;
    }
    else if (cls == LISTBOX_CLASS || cls == LISTVIEW_CLASS)
    {
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        dc.Draw3dRect(&r, RGB(160, 160, 160), RGB(160, 160, 160));
        const bool view = cls == LISTVIEW_CLASS;
        // List boxes and list views are drawn alike; they differ in the messages that read them
        // and in the number of columns.
        const auto count = table.send(window, view ? platform::LVM_GETITEMCOUNT : platform::LB_GETCOUNT, 0, 0);
        // Searching from -1 includes the first row. Only the first selected row is found, so one
        // row at most is highlighted.
        const auto selected = view ? table.send(window, platform::LVM_GETNEXTITEM, static_cast<platform::WPARAM>(-1),
                                                platform::LVNI_SELECTED)
                                   : table.send(window, platform::LB_GETCURSEL, 0, 0);
        // Rows are 16 pixels high and drawn only if they fit whole: in a height of 60, three rows
        // need 51 and a fourth would need 67. Counting starts at the first entry, whatever the
        // scroll position.
        for (int i = 0; i < count && r.top + 3 + 16 * (i + 1) <= r.bottom; ++i)
        {
            RECT line{r.left + 2, r.top + 2 + 16 * i, r.right - 2, r.top + 2 + 16 * (i + 1)};
            if (i == selected)
            {
                dc.FillSolidRect(&line, RGB(0, 120, 215));
                dc.SetTextColor(RGB(255, 255, 255));
            }
            std::wstring row;
            for (int column = 0; column < (view ? 2 : 1); ++column)
            {
                // Cleared for each cell, so a text that is not fetched leaves the cell empty
                // instead of repeating the one before.
                wchar_t cell[128] = {};
                if (view)
                {
                    LVITEMW item{};
                    item.iSubItem = column;
                    item.pszText = cell;
                    item.cchTextMax = 127;
                    table.send(window, platform::LVM_GETITEMTEXTW, static_cast<platform::WPARAM>(i),
                               reinterpret_cast<platform::LPARAM>(&item));
                }
                else if (table.send(window, platform::LB_GETTEXTLEN, static_cast<platform::WPARAM>(i), 0) < 127)
                    table.send(window, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                               reinterpret_cast<platform::LPARAM>(cell));
                // The gap is added only before a second column with text, so a row has no trailing
                // blanks.
                if (column > 0 && cell[0] != L'\0')
                    row += L"   ";
                row += cell;
            }
            RECT label{line.left + 3, line.top, line.right, line.bottom};
            dc.DrawText(row, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            // Undoes the white of a selected row; the next row would otherwise be white on white.
            dc.SetTextColor(RGB(0, 0, 0));
        }
        return;
    }
    else if (cls == STATIC_CLASS)
        dc.DrawText(text, &r, DT_LEFT | DT_WORDBREAK);
    else if (cls == UPDOWN_CLASS)
    {
        // Both halves share this line, so an odd height leaves no gap: 0 to 21 splits into 0 to 10
        // and 10 to 21.
        const int middle = (r.top + r.bottom) / 2;
        RECT up{r.left, r.top, r.right, middle}, down{r.left, middle, r.right, r.bottom};
        for (RECT *half : {&up, &down})
        {
            dc.FillSolidRect(half, RGB(225, 225, 225));
            dc.Draw3dRect(half, RGB(173, 173, 173), RGB(173, 173, 173));
        }
        dc.DrawText(std::wstring(L"\u25B4"), &up, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc.DrawText(std::wstring(L"\u25BE"), &down, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        return;
    }
    else
    {
        // A control that paints itself: its own picture.
        table.invalidate(window);
        // Forces the pending paint to happen now, so the copy below shows the control's current
        // state.
        table.update_window(window);
        CDC own;
        if (own.CreateWindowDC(window))
            dc.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &own, 0, 0, SRCCOPY);
        return;
    }
    // Runs after the window's own face and before its children, which may therefore cover what it
    // draws. An empty function is skipped.
    if (extra)
        extra(dc, window, POINT{r.left, r.top});
    // Tab strips first: the pages they hold lie over them.
    const std::vector<HWND> children = table.children(window);
    for (HWND child : children)
        if (table.class_name(child) == TABCONTROL_CLASS)
            draw_tree(dc, table, child, origin, extra);
    // Goes from the last child to the first, so where siblings overlap, the one earlier in the
    // list ends on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (table.class_name(*it) != TABCONTROL_CLASS)
            draw_tree(dc, table, *it, origin, extra);
}

// Draws the window with its descendants and writes "<name>.png"; the path, empty on failure.
inline std::string write(window_table &table, HWND root, const std::string &name, const overlay &extra = {})
{
    // The root's screen rectangle gives both the picture's size and the origin, so the root's
    // corner lands at (0, 0).
    const RECT outer = table.screen_rect(root);
    const ORVA::CSize size(outer.right - outer.left, outer.bottom - outer.top);
    ORVA::CORVADIBSection picture;
    if (!picture.create24(size))
        return {};
    // Declared after the picture and so destroyed before it; the bitmap is still alive when the
    // context that has it selected goes away.
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return {};
    dc.SelectObject(&picture);
    draw_tree(dc, table, root, POINT{outer.left, outer.top}, extra);
    // GDI may hold drawing calls back in a batch; they must be finished before the pixels are read
    // straight from memory.
    GdiFlush();
    ORVA::bmp_io out;
    if (!out.create_rgb(size.cx, size.cy))
        return {};
    // Copies whole rows with their padding, so both bitmaps need the same stride and row order. At
    // 24 bits a width of 101 takes 303 bytes, padded to 304.
    std::memcpy(out.bits(), picture.bits(), static_cast<size_t>(picture.stride()) * static_cast<size_t>(size.cy));
    const std::string path = ORVA::exchange_test::picture_folder() + "/" + name + ".png";
    // Each byte becomes one wide character, so the folder and the name must be plain ASCII.
    const std::wstring wide(path.begin(), path.end());
    return out.save_png(wide.c_str()) ? path : std::string();
}
} // namespace std_tool_picture
