// What the screen tests read from an X server: a rectangle of a window's pixels, and whether a
// window is on the screen. A window shows what was drawn into it only some turns of the event loop
// after it was made (the window manager maps it, then the toolkit paints on its next frame), and on
// a loaded machine that takes seconds, tens of them with a busy processor: a test reads again until
// the picture shows what it expects, within a generous time, and checks the last picture it read.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orva_test
{
// The pixels as 0x00RRGGBB words, rows top down; empty when they cannot be read.
struct x_picture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Outside the picture: a value no colour equals, so a probe that misses its window fails.
    uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < size_t(width) * size_t(height))
            return 0xFF000000u;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF;
    }
};

// A pixel a screen test expects: where it is in the picture, and its colour as 0x00RRGGBB.
struct pixel_probe
{
    int x, y;
    uint32_t colour;
};

// The pixels of the default map pin's yellow head in the box above and right of its tip at (x, y).
inline int pin_head_pixels(const x_picture &p, int x, int y)
{
    int n = 0;
    for (int j = y - 40; j <= y + 5; ++j)
        for (int i = x - 10; i <= x + 30; ++i)
        {
            const uint32_t c = p.at(i, j);
            n += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 90 ? 1 : 0;
        }
    return n;
}

// Every probe shows its colour.
template <class Probes> bool shows_all(const x_picture &p, const Probes &probes)
{
    for (const pixel_probe &probe : probes)
        if (p.at(probe.x, probe.y) != probe.colour)
            return false;
    return true;
}

// While it lives, an X error is no end of the program: a window read before the window manager
// mapped it (BadMatch) or after it went (BadWindow) reads as nothing, where the toolkit's handler
// would end the program. The requests it covers are answered before it ends.
class quiet_x_errors
{
public:
    explicit quiet_x_errors(Display *display) : m_display(display)
    {
        XSync(m_display, False);
        m_previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
    ~quiet_x_errors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    quiet_x_errors(const quiet_x_errors &) = delete;
    quiet_x_errors &operator=(const quiet_x_errors &) = delete;

private:
    Display *m_display;
    XErrorHandler m_previous = nullptr;
};

// Empty when the window is not on the screen (not mapped yet, or gone).
inline x_picture read_window(Display *display, unsigned long window, int width, int height)
{
    x_picture p;
    XImage *image = nullptr;
    {
        const quiet_x_errors quiet(display);
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          AllPlanes, ZPixmap);
    }
    if (image == nullptr)
        return p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y * width + x)] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

// The picture as a PNG file at the path, written through Cairo.
inline bool write_png_file(const x_picture &p, const std::string &path)
{
    if (p.pixels.empty())
        return false;
    cairo_surface_t *shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    auto *rows = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            reinterpret_cast<uint32_t *>(rows + y * stride)[x] = p.at(x, y);
    cairo_surface_mark_dirty(shot);
    const bool written = cairo_surface_write_to_png(shot, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(shot);
    return written;
}

// The window and all its ancestors are mapped.
inline bool viewable(Display *display, unsigned long window)
{
    const quiet_x_errors quiet(display);
    XWindowAttributes attributes{};
    return window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// What the screen shows in a rectangle of it, read from the root window: what the user sees there,
// whatever window holds it. (Asking the toolkit for a canvas's own X window to read makes it a
// native window, which GTK then no longer repaints: under a window manager it reads black.)
inline x_picture read_screen(Display *display, int left, int top, int width, int height)
{
    x_picture whole = read_window(display, DefaultRootWindow(display), left + width, top + height);
    x_picture p;
    if (whole.pixels.empty())
        return p;
    p.width = width;
    p.height = height;
    p.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            p.pixels.push_back(whole.at(x, y));
    return p;
}

// A rectangle of the screen: its top left corner and its size.
struct screen_area
{
    int left, top, width, height;
};

// Reads the screen over the area `where` gives at each read (the window manager places and
// frames a window some turns of the loop after it was shown, and the core learns its place then),
// with a turn of the caller's event loop between reads, until the picture shows what `shows`
// expects or the time is out; then the last picture read.
template <class Where, class Shows, class Turn>
x_picture read_screen_when(Display *display, Where where, Shows shows, Turn turn, int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        const screen_area a = where();
        x_picture p = read_screen(display, a.left, a.top, a.width, a.height);
        if ((!p.pixels.empty() && shows(p)) || std::chrono::steady_clock::now() >= end)
            return p;
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        do
            turn();
        while (std::chrono::steady_clock::now() < next);
    }
}

// What the screen shows over the top left w x h pixels of a core window, read where the core's
// table (its `screen_rect`) says the window is at each read, until it shows what `shows` expects.
template <class Table, class Window, class Shows, class Turn>
x_picture read_core_window_when(Display *display, Table &table, Window window, int width, int height, Shows shows,
                                Turn turn, int ms = 60000)
{
    return read_screen_when(
        display,
        [&]
        {
            const auto r = table.screen_rect(window);
            return screen_area{static_cast<int>(r.left), static_cast<int>(r.top), width, height};
        },
        shows, turn, ms);
}

// The popups on the screen (menus, drop-down lists): mapped override-redirect children of the
// root larger than a tooltip's corner.
inline std::vector<Window> shown_popups(Display *display)
{
    const quiet_x_errors quiet(display);
    std::vector<Window> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return shown;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) != 0 && a.override_redirect && a.map_state == IsViewable &&
            a.width > 20 && a.height > 20)
            shown.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

// A popup shown that was not among `before`, waited for up to the time; 0 when none came.
inline Window new_popup(Display *display, const std::vector<Window> &before, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        for (const Window w : shown_popups(display))
            if (std::find(before.begin(), before.end(), w) == before.end())
                return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

// Reads the window, with a turn of the caller's event loop between reads, until the picture shows
// what `shows` expects or the time is out; then the last picture read, for the test's checks to
// tell what is wrong.
template <class Shows, class Turn>
x_picture read_window_when(Display *display, unsigned long window, int width, int height, Shows shows, Turn turn,
                           int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        x_picture p = viewable(display, window) ? read_window(display, window, width, height) : x_picture{};
        if ((!p.pixels.empty() && shows(p)) || std::chrono::steady_clock::now() >= end)
            return p;
        // The loop runs a while between reads: a read of the whole window at every turn kept a
        // loaded machine from painting it at all.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        do
            turn();
        while (std::chrono::steady_clock::now() < next);
    }
}

// The window's top level on the screen: its ancestor that is a child of the root window (the
// window manager's frame of a managed window, or an override-redirect window itself); 0 when the
// window is gone.
inline unsigned long top_level_of(Display *display, unsigned long window)
{
    const quiet_x_errors quiet(display);
    const Window root = DefaultRootWindow(display);
    while (window != 0 && window != root)
    {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &r, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

// The keyboard focus is in the window's top level: on the window, an ancestor below the root or
// a descendant of one (a toolkit focuses its top-level window or a focus window of its own).
inline bool has_focus_in_top_level(Display *display, unsigned long window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    const unsigned long top = top_level_of(display, window);
    return top != 0 && top_level_of(display, focus) == top;
}
} // namespace orva_test
