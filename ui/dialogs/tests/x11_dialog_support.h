// What the dialogs' x11 tests share: the one native backend of the process, the core's loop with
// the native events between its messages, and a screen shot of a dialog's X window as PNG.
#pragma once

// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include "dialog_picture.h"
#include "exchange_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <screen_shots.h>

namespace ORVA::x11_dialog_test
{
using platform::ui::window_table;
using platform::ui_wx::wx_backend;

inline wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

// The core's loop with the native events between its messages, until the condition holds.
inline bool run_until(window_table &table, const std::function<bool()> &done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        platform::ui::MSG message{};
        while (table.peek(message))
            if (!table.pre_translate(message))
            {
                table.translate_message(message);
                table.dispatch(message);
            }
        if (done())
            return true;
        backend()->pump(5);
    }
    return done();
}

inline void write_screen_shot(window_table &table, HWND dialog, const std::string &name)
{
    auto *display = static_cast<Display *>(backend()->native_display());
    const auto xid = static_cast<Window>(backend()->native_window(dialog));
    const RECT r = table.window_rect(dialog);
    const int w = r.right - r.left, h = r.bottom - r.top;
    XSync(display, False);
    XImage *image =
        XGetImage(display, xid, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    cairo_surface_t *shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    auto *rows = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t *>(rows + y * stride)[x] =
                static_cast<uint32_t>(XGetPixel(image, x, y));
    cairo_surface_mark_dirty(shot);
    const std::string path = orva_test::shot_path(name);
    EXPECT_EQ(cairo_surface_write_to_png(shot, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    XDestroyImage(image);
}
} // namespace ORVA::x11_dialog_test
