// A picture of a tree as the user sees it, for tests to write as PNG: the core's tree model does
// not paint itself, so each shown row is drawn here at the place the model gives it, with its
// state image (check box, radio button, their mixed forms), its text, the caret's highlight and
// the drop highlight.
#pragma once

#include <orva/ui/controls.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

namespace ORVA::tree_picture
{
// Draws the state image index (1 to 6) into the 13-pixel box at left, top.
inline void draw_state_image(platform::ui::CDC &dc, int image, int left, int top)
{
    using platform::ui::RGB;
    if (image <= 0)
        return;
    const platform::COLORREF frame = RGB(0x40, 0x40, 0x40), mark = RGB(0x10, 0x10, 0x10);
    const platform::COLORREF mixed = RGB(0x70, 0x90, 0xC0);
    platform::ui::CPen pen;
    pen.CreatePen(platform::ui::PS_SOLID, 1, frame);
    platform::ui::CPen *old_pen = dc.SelectObject(&pen);
    if (image <= 3)
    {
        dc.FillSolidRect(left, top, 13, 13, frame);
        dc.FillSolidRect(left + 1, top + 1, 11, 11, RGB(255, 255, 255));
        if (image == 2)
            for (int i = 0; i < 3; ++i)
            {
                dc.FillSolidRect(left + 3 + i, top + 6 + i, 1, 2, mark);
                dc.FillSolidRect(left + 6 + i, top + 8 - 2 * i, 1, 2, mark);
                dc.FillSolidRect(left + 8 + i, top + 4 - i, 1, 2, mark);
            }
        else if (image == 3)
            dc.FillSolidRect(left + 3, top + 3, 7, 7, mixed);
    }
    else
    {
        platform::ui::CBrush white(RGB(255, 255, 255));
        platform::ui::CBrush *old_brush = dc.SelectObject(&white);
        dc.Ellipse(left, top, left + 13, top + 13);
        dc.SelectObject(old_brush);
        if (image >= 5)
        {
            platform::ui::CBrush dot(image == 5 ? mark : mixed);
            old_brush = dc.SelectObject(&dot);
            dc.Ellipse(left + 4, top + 4, left + 9, top + 9);
            dc.SelectObject(old_brush);
        }
    }
    dc.SelectObject(old_pen);
}

// Every shown row of the tree, from its first visible item, at the model's rectangles.
inline void draw_tree(platform::ui::CDC &dc, CTreeCtrl &tree, int width, int height)
{
    using platform::ui::RGB;
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    const bool checks = (tree.GetStyle() & platform::TVS_CHECKBOXES) != 0;
    for (HTREEITEM item = tree.GetNextItem(nullptr, platform::TVGN_FIRSTVISIBLE); item != nullptr;
         item = tree.GetNextItem(item, platform::TVGN_NEXTVISIBLE))
    {
        RECT row{};
        *reinterpret_cast<HTREEITEM *>(&row) = item;
        if (tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)) == 0 || row.top >= height)
            break;
        const unsigned state = tree.GetItemState(item, 0xFFFFu);
        int x = row.left;
        if (checks)
        {
            draw_state_image(dc, static_cast<int>(state >> 12), x + 1, row.top + 2);
            x += 16;
        }
        const CStringW text = tree.GetItemText(item);
        RECT label{x, row.top, x + 8 * text.GetLength() + 6, row.bottom};
        if ((state & platform::TVIS_DROPHILITED) != 0 || (state & platform::TVIS_SELECTED) != 0)
        {
            dc.FillSolidRect(&label, (state & platform::TVIS_DROPHILITED) != 0 ? RGB(0xC0, 0xD8, 0xF0)
                                                                                : RGB(0x33, 0x66, 0xCC));
            dc.SetTextColor((state & platform::TVIS_DROPHILITED) != 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
        else
            dc.SetTextColor(RGB(0, 0, 0));
        RECT inner{label.left + 3, label.top, label.right, label.bottom};
        dc.DrawText(text.GetString(), &inner, platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        // The line to the parent, so the levels read at a glance.
        if (tree.GetParentItem(item) != nullptr)
            dc.FillSolidRect(row.left - 10, (row.top + row.bottom) / 2, 8, 1, RGB(0xA0, 0xA0, 0xA0));
    }
    platform::ui::GdiFlush();
}
} // namespace ORVA::tree_picture
