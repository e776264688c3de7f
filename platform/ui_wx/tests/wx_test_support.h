// What the native backend's tests share: the one backend of the program, a table on the system
// clock served by it, the core's loop run until a condition holds, and screenshots of X windows
// written as PNG into the run's own folder of pictures.
#pragma once

// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <screen_shots.h>
#include <x11_screen.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx_test
{
using platform::ui_wx::wx_backend;

// One backend for the program: the toolkit starts once per process.
inline wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

// The picture's path in the run's own folder (screen_shots.h).
using orva_test::shot_path;
inline std::string png_path(const std::string &name)
{
    return shot_path(name);
}

using orva_test::read_window;
using orva_test::x_picture;

// The core's loop with the native events between its messages, until the condition holds or ms
// have passed.
inline bool run_until(platform::ui::window_table &table, const std::function<bool()> &done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        table.run_waiting();
        if (done())
            return true;
        backend()->pump(5);
    }
    return done();
}

using orva_test::read_screen;

// Whether the screen shows the core's picture of the window in the rectangle (the window's
// coordinates), compared at every fourth pixel: the native side has caught up with the core.
inline bool screen_shows_picture(platform::ui::window_table &table, platform::HWND window, platform::RECT part)
{
    const platform::RECT at = table.screen_rect(window);
    const x_picture shot = read_screen(static_cast<Display *>(backend()->native_display()), at.left + part.left,
                                       at.top + part.top, part.right - part.left, part.bottom - part.top);
    platform::ui::CDC picture;
    if (shot.pixels.empty() || !picture.CreateWindowDC(window))
        return false;
    for (int y = part.top; y < part.bottom; y += 4)
        for (int x = part.left; x < part.right; x += 4)
        {
            const platform::ui::COLORREF c = picture.GetPixel(x, y);
            const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
            if (shot.at(x - part.left, y - part.top) != rgb)
                return false;
        }
    return true;
}

// The screenshot as the user sees the window, written through Cairo into the run's folder.
inline bool write_png(const x_picture &p, const std::string &name)
{
    return orva_test::write_shot(p, name);
}

// A table on the system clock served by the backend; skipped when no display answers.
class native_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers (DISPLAY=" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                         << ")";
        table = std::make_unique<platform::ui::window_table>(platform::ui::window_table::clock_kind::system_clock);
        backend()->install(*table);
    }
    void TearDown() override
    {
        if (table == nullptr)
            return;
        for (platform::HWND w : table->top_level_windows())
            table->destroy_window(w);
        backend()->uninstall();
        table.reset();
    }
    // A class of the test's own with its procedure, and windows of a class.
    bool register_class(const wchar_t *name, platform::window_procedure procedure)
    {
        platform::ui::window_class cls;
        cls.name = name;
        cls.procedure = std::move(procedure);
        return table->register_class(std::move(cls));
    }
    platform::HWND make_window(const wchar_t *cls, uint32_t style, platform::RECT rect, platform::HWND parent = nullptr,
                               platform::HWND owner = nullptr, platform::HINSTANCE module = nullptr)
    {
        platform::ui::window_params params;
        params.class_name = cls;
        params.style = style;
        params.rect = rect;
        params.parent = parent;
        params.owner = owner;
        params.module = module;
        return table->create_window(params);
    }
    // The core's loop, with the native events between its messages, until the condition holds.
    bool run_until(const std::function<bool()> &done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            platform::ui::MSG message{};
            while (table->peek(message))
            {
                if (!table->pre_translate(message))
                {
                    table->translate_message(message);
                    table->dispatch(message);
                }
            }
            if (done())
                return true;
            backend()->pump(5);
        }
        return done();
    }
    // Reads the window after each turn of the loop until the picture shows what `shows` expects,
    // or the time is out (then the last one read, for the test's checks to tell what is wrong).
    x_picture read_when(unsigned long window, int width, int height,
                        const std::function<bool(const x_picture &)> &shows, int ms = 60000)
    {
        return orva_test::read_window_when(display(), window, width, height, shows, [this] { settle(20); }, ms);
    }
    // What the screen shows where the core window is, read after each turn of the loop until it
    // shows what `shows` expects, or the time is out. The screen is read, not the window's own X
    // window: asking the backend for a canvas's X window makes it a native window of its own,
    // which the toolkit then no longer repaints.
    x_picture read_core_when(platform::HWND window, int width, int height,
                             const std::function<bool(const x_picture &)> &shows, int ms = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;)
        {
            const platform::RECT r = table->screen_rect(window);
            x_picture p = read_screen(display(), r.left, r.top, width, height);
            if ((!p.pixels.empty() && shows(p)) || std::chrono::steady_clock::now() >= end)
                return p;
            settle(250);
        }
    }
    // Lets the mapping, the first exposes and the pictures settle.
    void settle(int ms = 200)
    {
        run_until([] { return false; }, ms);
    }
    Display *display() { return static_cast<Display *>(backend()->native_display()); }

    std::unique_ptr<platform::ui::window_table> table;
};
} // namespace wx_test
