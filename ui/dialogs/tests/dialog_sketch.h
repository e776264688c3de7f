// A sketch of a dialog as the core made it, for a person to look at, with its caption above it
// and in the pictures the native backend shows: the client area in the button face colour, each control's rectangle with its text in the dialog's font (edits white,
// buttons framed and centred, statics as plain text). The controls themselves draw nothing
// headless; the sketch shows where the dialog units put them and what they say.
#pragma once

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include "dialog_picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORVA::dialog_test
{
// One control in the rectangle r of the context.
inline void draw_control_sketch(platform::ui::CDC &dc, platform::ui::window_table &table, platform::HWND control,
                                platform::RECT r)
{
    using platform::ui::RGB;
    dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(table.stored_font(control)));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const std::wstring cls = table.class_name(control);
    const std::wstring text = table.get_window_text(control);
    if (cls == platform::ui::EDIT_CLASS)
    {
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        dc.Draw3dRect(&r, RGB(0x80, 0x80, 0x80), RGB(0xE0, 0xE0, 0xE0));
        platform::RECT inside{r.left + 3, r.top, r.right - 2, r.bottom};
        dc.DrawText(text, &inside, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
        return;
    }
    dc.FillSolidRect(&r, table.sys_color(platform::COLOR_BTNFACE));
    if (cls == platform::ui::BUTTON_CLASS)
    {
        dc.Draw3dRect(&r, RGB(0xFF, 0xFF, 0xFF), RGB(0x60, 0x60, 0x60));
        dc.DrawText(text, &r, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_CENTER);
    }
    else
        dc.DrawText(text, &r, platform::ui::DT_SINGLELINE);
}

// Draws the sketch with the dialog's client area at (0, top).
inline void draw_dialog_sketch(platform::ui::CDC &dc, platform::ui::window_table &table, platform::HWND dialog,
                               int top)
{
    const platform::RECT client = table.window_rect(dialog);
    dc.FillSolidRect(0, top, client.right - client.left, client.bottom - client.top,
                     table.sys_color(platform::COLOR_BTNFACE));
    for (platform::HWND control : table.children(dialog))
    {
        platform::RECT r = table.window_rect(control);
        r.top += top;
        r.bottom += top;
        draw_control_sketch(dc, table, control, r);
    }
}

// Paints the sketch into the pictures of the dialog and of each control, which the native
// backend shows.
inline void paint_dialog_sketch(platform::ui::window_table &table, platform::HWND dialog)
{
    platform::ui::CDC dc;
    if (dc.CreateWindowDC(dialog))
    {
        const platform::RECT client = table.window_rect(dialog);
        dc.FillSolidRect(0, 0, client.right - client.left, client.bottom - client.top,
                         table.sys_color(platform::COLOR_BTNFACE));
    }
    for (platform::HWND control : table.children(dialog))
    {
        platform::ui::CDC own;
        const platform::RECT r = table.window_rect(control);
        if (own.CreateWindowDC(control))
            draw_control_sketch(own, table, control, platform::RECT{0, 0, r.right - r.left, r.bottom - r.top});
    }
    platform::ui::GdiFlush();
}

// The sketch below a caption bar with the dialog's title, written as <name>.png.
inline void save_dialog_sketch(platform::ui::window_table &table, platform::HWND dialog, const std::string &name)
{
    using platform::ui::RGB;
    const platform::RECT client = table.window_rect(dialog);
    const int width = client.right - client.left;
    const int caption = 20;
    const int height = client.bottom - client.top + caption;
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    platform::ui::dib_layout layout;
    layout.width = width;
    layout.height = height;
    layout.bottom_up = false;
    void *memory = nullptr;
    platform::ui::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDIB(layout, nullptr, &memory));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, caption, RGB(0x2B, 0x57, 0x9A));
    draw_dialog_sketch(dc, table, dialog, caption);
    dc.SetTextColor(RGB(255, 255, 255));
    platform::RECT title{6, 0, width, caption};
    dc.DrawText(table.stored_text(dialog), &title, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
    platform::ui::GdiFlush();
    auto *pixels = static_cast<uint32_t *>(memory);
    std::vector<uint32_t> opaque(pixels, pixels + static_cast<size_t>(width) * height);
    for (uint32_t &p : opaque)
        p |= 0xFF000000u;
    cairo_surface_t *surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(opaque.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    const std::string path = exchange_test::picture_folder() + "/" + name + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}
} // namespace ORVA::dialog_test
