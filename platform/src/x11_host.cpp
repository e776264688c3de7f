// The window host on an X server.
#include <platform/x11_host.h>

#include "gl_surface_glx.h"
#include "procedure_stack.h"

#include <platform/vk_keys.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform
{
// One record per window, owned by m_windows from the moment the window is mapped until forget()
// erases it.
struct x11_host::window_record
{
    Window xid = 0;
    // The size last known from the server: resize() leaves it alone and translate() updates it on
    // ConfigureNotify, so client_rect() gives the old size until that event is read.
    int width = 0;
    int height = 0;
    // A single pending flag, so several exposes or invalidations before the next pass merge into
    // one WM_PAINT.
    bool paint = false;
    detail::procedure_stack procedures;
};

namespace
{
// The one id that make_cursor() takes from the X cursor font; other ids must have a drawing in
// cursor_picture().
constexpr int kArrowCursor = 32512;

Display *dpy(void *display)
{
    return static_cast<Display *>(display);
}

// The window's XID is the handle's value, so an event leads straight to its record, and XID 0 is
// the null handle.
HWND handle_of(Window w)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(w));
}

// Narrowing to 16 bits first keeps the sign bits of a negative low part out of the high half: (-5,
// 10) packs to 0x000AFFFB.
LPARAM make_lparam(int low, int high)
{
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

// Calls on windows that are already gone answer with X errors: they are dropped, not fatal.
int ignore_x_error(Display *, XErrorEvent *)
{
    return 0;
}

unsigned mk_bits(unsigned state)
{
    unsigned bits = 0;
    bits |= (state & Button1Mask) != 0 ? MK_LBUTTON : 0;
    bits |= (state & Button2Mask) != 0 ? MK_MBUTTON : 0;
    bits |= (state & Button3Mask) != 0 ? MK_RBUTTON : 0;
    bits |= (state & ShiftMask) != 0 ? MK_SHIFT : 0;
    bits |= (state & ControlMask) != 0 ? MK_CONTROL : 0;
    return bits;
}

// A 32 x 32 picture of one bit per pixel, rows of four bytes, least significant bit first.
struct picture
{
    // Pixel (10, 3) is bit 2 of byte 13. XCreateBitmapFromData expects this same layout, so the
    // array goes to it unchanged.
    std::array<unsigned char, 128> bits{};
    // Pixels outside the picture are dropped, so a box may run over the edge.
    void set(int x, int y)
    {
        if (x >= 0 && x < 32 && y >= 0 && y < 32)
            bits[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<unsigned char>(1u << (x % 8));
    }
    // Pixels outside read as clear, which lets grown() probe the neighbours of edge pixels.
    bool at(int x, int y) const
    {
        return x >= 0 && x < 32 && y >= 0 && y < 32 && (bits[static_cast<size_t>(y * 4 + x / 8)] >> (x % 8) & 1) != 0;
    }
    // All four edges are inclusive: box(1, 11, 21, 11) is one row of 21 pixels.
    void box(int left, int top, int right, int bottom)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                set(x, y);
    }
    // The picture grown by one pixel: the outline that keeps it visible on any background.
    picture grown() const
    {
        // The result goes into a second picture; growing in place would let pixels just set spread
        // further within the same pass.
        picture g;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (at(x + dx, y + dy))
                            g.set(x, y);
        return g;
    }
};

// Open hand (100), closed hand (101), hold-pan target (102) and four-way arrows (118).
bool cursor_picture(int id, picture &p, int &hot_x, int &hot_y)
{
    // An unknown id returns false with the picture and the hot spot untouched.
    switch (id)
    {
    case 100:
    case 101:
    {
        // Both hands share one hot spot, so the pointed place does not jump when the hand closes
        // or opens.
        hot_x = 13;
        hot_y = 3;
        p.box(7, 13, 21, 25); // palm
        p.box(9, 26, 19, 28); // wrist
        const int finger_top = id == 100 ? 3 : 10;
        // The fingers take columns 8-9, 12-13, 16-17 and 20-21, end where the palm starts at row
        // 13, and the two outer ones begin two rows lower.
        for (int f = 0; f < 4; ++f)
            p.box(8 + 4 * f, finger_top + (f == 0 || f == 3 ? 2 : 0), 9 + 4 * f, 13);
        p.box(3, id == 100 ? 12 : 15, 6, id == 100 ? 14 : 17); // thumb
        return true;
    }
    case 102:
        hot_x = 15;
        hot_y = 16;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // Squared distance from the hot spot: 81 to 110 gives a ring between radius 9 and
                // about 10.5, and up to 2 gives a dot of 3 x 3 pixels.
                const int d2 = (x - 15) * (x - 15) + (y - 16) * (y - 16);
                if ((d2 >= 81 && d2 <= 110) || d2 <= 2)
                    p.set(x, y);
            }
        return true;
    case 118:
        hot_x = 11;
        hot_y = 11;
        p.box(1, 11, 21, 11);
        p.box(11, 1, 11, 21);
        // Each step away from the tip widens the head by a pixel on both sides: for the left head,
        // i = 1 fills rows 10 to 12 of column 2 and i = 3 fills rows 8 to 14 of column 4.
        for (int i = 1; i <= 3; ++i)
        {
            p.box(1 + i, 11 - i, 1 + i, 11 + i);   // left head
            p.box(21 - i, 11 - i, 21 - i, 11 + i); // right head
            p.box(11 - i, 1 + i, 11 + i, 1 + i);   // top head
            p.box(11 - i, 21 - i, 11 + i, 21 - i); // bottom head
        }
        return true;
    default:
        return false;
    }
}

// Xlib has one error handler per process, not per display, so the one replaced is kept here for
// the destructor to put back.
XErrorHandler g_previous_error_handler = nullptr;
} // namespace

// Both early returns leave before m_display is set, and a null m_display is how the other methods
// and the destructor recognise a host without a connection.
x11_host::x11_host(const char *display_name)
{
    Display *d = XOpenDisplay(display_name);
    if (d == nullptr)
        return;
    int id = 0;
    // The visual comes from a GLX framebuffer configuration, because a GL context can only draw to
    // a window whose visual is compatible with it.
    void *fbconfig = gl::glx::choose_fbconfig(d, id);
    auto *visual = static_cast<XVisualInfo *>(gl::glx::visual_of(d, fbconfig));
    if (visual == nullptr)
    {
        XCloseDisplay(d);
        return;
    }
    m_display = d;
    m_screen = DefaultScreen(d);
    m_visual = visual->visual;
    m_depth = visual->depth;
    // A window whose visual differs from its parent's cannot inherit the parent's colormap;
    // XCreateWindow would fail with BadMatch.
    m_colormap = XCreateColormap(d, RootWindow(d, m_screen), visual->visual, AllocNone);
    // This frees only the description; the Visual kept in m_visual belongs to the display and
    // lasts until it is closed.
    XFree(visual);
    m_delete_atom = XInternAtom(d, "WM_DELETE_WINDOW", False);
    g_previous_error_handler = XSetErrorHandler(&ignore_x_error);

    XrmInitialize();
    if (const char *resources = XResourceManagerString(d))
        if (XrmDatabase db = XrmGetStringDatabase(resources))
        {
            char *type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) == True && value.addr != nullptr)
            {
                // Rounds to the nearest integer, so "95.6" gives 96. Text that is no number reads
                // as 0 and leaves m_dpi alone. The value points into the database, so it must be
                // read before XrmDestroyDatabase.
                const int dpi = static_cast<int>(std::strtod(value.addr, nullptr) + 0.5);
                if (dpi > 0)
                    m_dpi = dpi;
            }
            XrmDestroyDatabase(db);
        }
    // Registered last, so that a host whose set-up failed never becomes the current one.
    m_previous_host = set_window_host(this);
}

x11_host::~x11_host()
{
    if (m_display == nullptr)
        return;
    Display *d = dpy(m_display);
    // No events are read after this, so the window procedures get no WM_DESTROY or WM_NCDESTROY
    // from here.
    for (auto &[handle, record] : m_windows)
        XDestroyWindow(d, record->xid);
    m_windows.clear();
    for (auto &[id, cursor] : m_cursors)
        XFreeCursor(d, cursor);
    XFreeColormap(d, m_colormap);
    XCloseDisplay(d);
    // Restored only after XCloseDisplay, which syncs with the server and can still bring in errors
    // of the last requests.
    XSetErrorHandler(g_previous_error_handler);
    set_window_host(m_previous_host);
}

// Also the test for a live window throughout the host. The record is held by pointer, so its
// address stays valid while other windows come and go, but not past forget().
x11_host::window_record *x11_host::find(HWND window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

HWND x11_host::create_window(int width, int height, int left, int top)
{
    if (m_display == nullptr || width <= 0 || height <= 0)
        return nullptr;
    Display *d = dpy(m_display);
    XSetWindowAttributes a{};
    a.colormap = m_colormap;
    // Without an explicit border pixel the border would be copied from the parent, which is a
    // BadMatch when the depths differ.
    a.border_pixel = 0;
    // With no background the server does not clear exposed areas, so the old picture stays until
    // WM_PAINT draws over it.
    a.background_pixmap = None;
    // translate() depends on these: StructureNotifyMask brings its ConfigureNotify and
    // DestroyNotify events as well as the MapNotify awaited below.
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | EnterWindowMask;
    const Window w = XCreateWindow(d, RootWindow(d, m_screen), left, top, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, m_depth, InputOutput,
                                   static_cast<Visual *>(m_visual),
                                   CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &a);
    if (w == 0)
        return nullptr;
    // With this protocol set, the window manager's close button sends a ClientMessage instead of
    // cutting the client's connection.
    Atom protocols[1] = {m_delete_atom};
    XSetWMProtocols(d, w, protocols, 1);
    XMapWindow(d, w);
    // Drawing, reading back and focus need the window on the screen.
    XEvent e;
    // Blocks until the window is mapped. Only structure events of this window are taken off the
    // queue, so an Expose arriving meanwhile is left for translate().
    XWindowEvent(d, w, StructureNotifyMask, &e);
    while (e.type != MapNotify)
        XWindowEvent(d, w, StructureNotifyMask, &e);
    auto record = std::make_unique<window_record>();
    record->xid = w;
    record->width = width;
    record->height = height;
    const HWND handle = handle_of(w);
    m_windows.emplace(handle, std::move(record));
    return handle;
}

// Only asks the server. The record stays, and is_window() stays true, until run_once() reads the
// DestroyNotify, delivers WM_DESTROY and WM_NCDESTROY and calls forget().
bool x11_host::destroy_window(HWND window)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    XDestroyWindow(dpy(m_display), record->xid);
    XFlush(dpy(m_display));
    return true;
}

// WM_SIZE is not sent from here; it follows when the server confirms a changed size with
// ConfigureNotify. Zero sizes are refused because X has no empty windows.
bool x11_host::resize(HWND window, int width, int height)
{
    window_record *record = find(window);
    if (record == nullptr || width <= 0 || height <= 0)
        return false;
    XResizeWindow(dpy(m_display), record->xid, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy(m_display));
    return true;
}

// Called once WM_NCDESTROY has been delivered. Timers, queued messages, capture and focus go
// together with the record, so that nothing in the host still names the dead handle.
void x11_host::forget(HWND window)
{
    std::erase_if(m_timers, [window](const timer &t) { return t.window == window; });
    std::erase_if(m_queue, [window](const message &m) { return m.window == window; });
    if (m_capture == window)
        m_capture = nullptr;
    if (m_focus == window)
        m_focus = nullptr;
    m_windows.erase(window);
}

// Turns one X event into queued messages or a paint flag. It never calls a window procedure
// itself, so no procedure runs while run_once() is still draining events. Events for windows
// without a record are dropped.
void x11_host::translate(void *raw)
{
    XEvent &e = *static_cast<XEvent *>(raw);
    const HWND handle = handle_of(e.xany.window);
    window_record *record = find(handle);
    if (record == nullptr)
        return;
    switch (e.type)
    {
    case Expose:
        record->paint = true;
        break;
    case ConfigureNotify:
        // ConfigureNotify also comes for moves and restacking; only a changed size becomes
        // WM_SIZE.
        if (e.xconfigure.width != record->width || e.xconfigure.height != record->height)
        {
            record->width = e.xconfigure.width;
            record->height = e.xconfigure.height;
            m_queue.push_back({handle, WM_SIZE, 0, make_lparam(record->width, record->height)});
        }
        break;
    case ButtonPress:
    case ButtonRelease:
    {
        const XButtonEvent &b = e.xbutton;
        m_message_pos = {b.x_root, b.y_root};
        const bool press = e.type == ButtonPress;
        // X reports each wheel notch as a press and a release of button 4 or 5, so only the press
        // counts. A delta of -120 travels as 0xFF88 in the high word, and the position is in
        // screen coordinates, unlike that of the button messages.
        if (b.button == Button4 || b.button == Button5)
        {
            if (press)
            {
                const int16_t delta = b.button == Button4 ? 120 : -120;
                m_queue.push_back({handle, WM_MOUSEWHEEL,
                                   mk_bits(b.state) | (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16),
                                   make_lparam(b.x_root, b.y_root)});
            }
            break;
        }
        unsigned down = 0, up = 0, bit = 0;
        WPARAM extra = 0;
        switch (b.button)
        {
        case Button1:
            down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, bit = MK_LBUTTON;
            break;
        case Button2:
            down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, bit = MK_MBUTTON;
            break;
        case Button3:
            down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, bit = MK_RBUTTON;
            break;
        // Both side buttons share one pair of messages; the high word, 1 or 2, tells them apart.
        case 8:
            down = WM_XBUTTONDOWN, up = WM_XBUTTONUP, bit = MK_XBUTTON1, extra = WPARAM(1) << 16;
            break;
        case 9:
            down = WM_XBUTTONDOWN, up = WM_XBUTTONUP, bit = MK_XBUTTON2, extra = WPARAM(2) << 16;
            break;
        // Further buttons, such as 6 and 7 for sideways scrolling, produce no message.
        default:
            return;
        }
        // The bits tell the buttons held after the event.
        const unsigned bits = press ? (mk_bits(b.state) | bit) : (mk_bits(b.state) & ~bit);
        m_queue.push_back({handle, press ? down : up, bits | extra, make_lparam(b.x, b.y)});
        break;
    }
    case MotionNotify:
        m_message_pos = {e.xmotion.x_root, e.xmotion.y_root};
        m_queue.push_back({handle, WM_MOUSEMOVE, mk_bits(e.xmotion.state), make_lparam(e.xmotion.x, e.xmotion.y)});
        break;
    case KeyPress:
    {
        m_message_pos = {e.xkey.x_root, e.xkey.y_root};
        // Index 0 asks for the unshifted symbol, so a key gives the same virtual key whether or
        // not Shift is down. Keys without a mapping give 0 and are dropped.
        const int vk = virtual_key_of(XLookupKeysym(&e.xkey, 0));
        if (vk != 0)
            m_queue.push_back({handle, WM_KEYDOWN, static_cast<WPARAM>(vk), 1});
        break;
    }
    case EnterNotify:
        m_message_pos = {e.xcrossing.x_root, e.xcrossing.y_root};
        // Queued once per entry into the window, not for each movement.
        m_queue.push_back({handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle), make_lparam(1, WM_MOUSEMOVE)});
        break;
    case ClientMessage:
        // A close request destroys the window directly; the procedure is not asked first and
        // learns of it through WM_DESTROY.
        if (static_cast<Atom>(e.xclient.data.l[0]) == m_delete_atom)
            XDestroyWindow(dpy(m_display), record->xid);
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == record->xid)
        {
            // WM_NCDESTROY has to come second, because run_once() forgets the window as soon as it
            // is delivered.
            m_queue.push_back({handle, WM_DESTROY, 0, 0});
            m_queue.push_back({handle, WM_NCDESTROY, 0, 0});
        }
        break;
    default:
        break;
    }
}

LRESULT x11_host::send(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    window_record *record = find(window);
    if (record == nullptr)
        return 0;
    // A procedure may run the loop again and so have its own window forgotten. The callback
    // therefore looks the stack up afresh by handle and gives null once the record is gone.
    return detail::deliver(record->procedures, window, record->procedures.top(), id, wparam, lparam,
                           [this](HWND h) -> detail::procedure_stack * {
                               window_record *still = find(h);
                               return still != nullptr ? &still->procedures : nullptr;
                           });
}

// The same path as send(), but entered at below_running() instead of the top of the stack.
LRESULT x11_host::default_handling(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    window_record *record = find(window);
    if (record == nullptr)
        return 0;
    return detail::deliver(record->procedures, window, record->procedures.below_running(), id, wparam, lparam,
                           [this](HWND h) -> detail::procedure_stack * {
                               window_record *still = find(h);
                               return still != nullptr ? &still->procedures : nullptr;
                           });
}

// One pass of the loop: wait, translate the X events, empty the message queue, paint at most one
// window, then fire due timers. Returns how many messages were delivered.
size_t x11_host::run_once(int timeout_ms)
{
    if (m_display == nullptr)
        return 0;
    Display *d = dpy(m_display);
    // Requests still in Xlib's buffer must go out before the wait, or the replies and events they
    // cause would not arrive to end it.
    XFlush(d);
    const uint32_t now = get_tick_clock().tick_count();
    int wait = std::max(timeout_ms, 0);
    // The signed difference survives the wrap of the 32-bit tick count: due 5 with now 0xFFFFFFFB
    // gives 10 ms. An overdue timer gives 0, so there is no wait.
    for (const timer &t : m_timers)
        wait = std::min(wait, std::max(static_cast<int>(static_cast<int32_t>(t.due - now)), 0));
    const bool painting = std::any_of(m_windows.begin(), m_windows.end(), [](const auto &w) { return w.second->paint; });
    // XPending comes first because events Xlib has already read no longer make the socket
    // readable, and poll would sleep although they are there.
    if (XPending(d) == 0 && m_queue.empty() && !painting && wait > 0)
    {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, wait);
    }
    while (XPending(d) != 0)
    {
        XEvent e;
        XNextEvent(d, &e);
        translate(&e);
    }

    size_t delivered = 0;
    while (!m_queue.empty())
    {
        // Copied and removed before delivery, since the procedure may post messages or run the
        // loop itself. Messages posted from here are still delivered in this same loop.
        const message m = m_queue.front();
        m_queue.pop_front();
        send(m.window, m.id, m.wparam, m.lparam);
        ++delivered;
        if (m.id == WM_NCDESTROY)
            forget(m.window);
    }
    for (auto &[handle, record] : m_windows)
        if (record->paint)
        {
            // Cleared before sending, so that an invalidate() during WM_PAINT survives and brings
            // another paint on the next run.
            record->paint = false;
            const HWND h = handle;
            send(h, WM_PAINT, 0, 0);
            ++delivered;
            break; // the map may have changed; other windows paint on the next run
        }
    const uint32_t after = get_tick_clock().tick_count();
    // Due timers are collected first because a WM_TIMER handler may set or kill timers, which
    // would invalidate an iteration over m_timers.
    std::vector<std::pair<HWND, intptr_t>> due;
    for (timer &t : m_timers)
        if (static_cast<int32_t>(after - t.due) >= 0)
        {
            // The next time counts from now, so missed periods are not made up: a 10 ms timer that
            // is 35 ms late fires once.
            t.due = after + t.period;
            due.emplace_back(t.window, t.id);
        }
    for (const auto &entry : due)
    {
        const HWND window = entry.first;
        const intptr_t id = entry.second;
        // A timer killed by an earlier one of this run does not fire.
        if (std::none_of(m_timers.begin(), m_timers.end(),
                         [&](const timer &t) { return t.window == window && t.id == id; }))
            continue;
        send(window, WM_TIMER, static_cast<WPARAM>(id), 0);
        ++delivered;
    }
    return delivered;
}

// The condition is tested before each pass and once more when time is up, so a timeout of 0 tests
// it without running the loop.
bool x11_host::run_until(const std::function<bool()> &done, int timeout_ms)
{
    const uint32_t start = get_tick_clock().tick_count();
    for (;;)
    {
        if (done())
            return true;
        const int spent = static_cast<int>(get_tick_clock().tick_count() - start);
        if (spent >= timeout_ms)
            return done();
        // Waits are cut to 10 ms so that a condition that changes without any X event is noticed
        // soon.
        run_once(std::min(timeout_ms - spent, 10));
    }
}

bool x11_host::post(HWND window, unsigned id, WPARAM wparam, LPARAM lparam)
{
    if (find(window) == nullptr)
        return false;
    m_queue.push_back({window, id, wparam, lparam});
    return true;
}

bool x11_host::is_window(HWND window)
{
    return find(window) != nullptr;
}

bool x11_host::client_rect(HWND window, RECT &rect)
{
    window_record *record = find(window);
    if (record == nullptr)
    {
        rect = {0, 0, 0, 0};
        return false;
    }
    rect = {0, 0, record->width, record->height};
    return true;
}

// Paint state is one flag for the whole window; no region is kept.
bool x11_host::mark_paint(HWND window, bool pending)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    record->paint = pending;
    return true;
}

bool x11_host::invalidate(HWND window)
{
    return mark_paint(window, true);
}

bool x11_host::validate(HWND window)
{
    return mark_paint(window, false);
}

window_procedure x11_host::set_procedure(HWND window, window_procedure procedure)
{
    window_record *record = find(window);
    return record != nullptr ? record->procedures.push(std::move(procedure)) : window_procedure{};
}

bool x11_host::restore_procedure(HWND window)
{
    window_record *record = find(window);
    return record != nullptr && record->procedures.pop();
}

// Window and id together identify a timer. Setting the same pair again restarts the existing entry
// with the new period instead of adding a second one.
UINT_PTR x11_host::set_timer(HWND window, intptr_t id, uint32_t period_ms)
{
    if (find(window) == nullptr)
        return 0;
    // A period of 0 becomes 1 ms; otherwise the timer would be due on every pass and the loop
    // would never wait.
    const uint32_t period = std::max<uint32_t>(period_ms, 1);
    const uint32_t due = get_tick_clock().tick_count() + period;
    for (timer &t : m_timers)
        if (t.window == window && t.id == id)
        {
            t.period = period;
            t.due = due;
            return static_cast<UINT_PTR>(id);
        }
    m_timers.push_back({window, id, period, due});
    return static_cast<UINT_PTR>(id);
}

bool x11_host::kill_timer(HWND window, intptr_t id)
{
    return std::erase_if(m_timers, [&](const timer &t) { return t.window == window && t.id == id; }) != 0;
}

// For an unknown or null window the capture stays as it was and its current holder is returned.
HWND x11_host::set_capture(HWND window)
{
    const HWND previous = m_capture;
    window_record *record = find(window);
    if (record == nullptr)
        return previous;
    // With owner_events False, pointer events are reported relative to the capturing window even
    // when the pointer is outside it, so coordinates can be negative or beyond its size.
    XGrabPointer(dpy(m_display), record->xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    m_capture = window;
    return previous;
}

bool x11_host::release_capture()
{
    if (m_display != nullptr)
        XUngrabPointer(dpy(m_display), CurrentTime);
    m_capture = nullptr;
    return true;
}

// Returns the window last focused through this host, which is not asked of the server.
HWND x11_host::set_focus(HWND window)
{
    const HWND previous = m_focus;
    if (window_record *record = find(window))
    {
        XSetInputFocus(dpy(m_display), record->xid, RevertToParent, CurrentTime);
        m_focus = window;
    }
    return previous;
}

// Asks the server for the keys held right now, so it needs no key release events, which the
// windows do not select.
int16_t x11_host::get_key_state(int virtual_key)
{
    if (m_display == nullptr)
        return 0;
    Display *d = dpy(m_display);
    // One bit per keycode: keycode 38 is bit 6 of byte 4.
    char keys[32] = {};
    XQueryKeymap(d, keys);
    const auto down = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(d, sym);
        return code != 0 && (keys[code / 8] >> (code % 8) & 1) != 0;
    };
    bool held = false;
    // The key counts as held if any table row with this virtual key is down.
    for (const key_row &k : kKeys)
        if (k.vk == virtual_key && down(k.sym))
            held = true;
    // Letters map to their lower-case symbols, 'C' to XK_c, and digit symbols equal their
    // character codes. This result replaces that of the table.
    if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9'))
        held = down(static_cast<KeySym>(virtual_key >= 'A' ? virtual_key - 'A' + XK_a : virtual_key));
    return held ? static_cast<int16_t>(0x8000) : 0;
}

bool x11_host::client_to_screen(HWND window, POINT &point)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    Display *d = dpy(m_display);
    int x = 0, y = 0;
    Window child = 0;
    // Fails when the two windows are on different screens; the caller's point is then unchanged.
    if (!XTranslateCoordinates(d, record->xid, RootWindow(d, m_screen), point.x, point.y, &x, &y, &child))
        return false;
    point = {x, y};
    return true;
}

bool x11_host::screen_to_client(HWND window, POINT &point)
{
    window_record *record = find(window);
    if (record == nullptr)
        return false;
    Display *d = dpy(m_display);
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, RootWindow(d, m_screen), record->xid, point.x, point.y, &x, &y, &child))
        return false;
    point = {x, y};
    return true;
}

// Cursors are made once per id and kept until the destructor frees them. A failure is not cached,
// so the next call tries again.
unsigned long x11_host::make_cursor(int resource_id)
{
    if (auto it = m_cursors.find(resource_id); it != m_cursors.end())
        return it->second;
    Display *d = dpy(m_display);
    Cursor cursor = None;
    if (resource_id == kArrowCursor)
        cursor = XCreateFontCursor(d, XC_left_ptr);
    else
    {
        picture p;
        int hot_x = 0, hot_y = 0;
        if (!cursor_picture(resource_id, p, hot_x, hot_y))
            return None;
        // Pixels in the mask but not in the source take the background colour, which gives the
        // black drawing a white outline.
        const picture mask = p.grown();
        const Window root = RootWindow(d, m_screen);
        Pixmap source = XCreateBitmapFromData(d, root, reinterpret_cast<const char *>(p.bits.data()), 32, 32);
        Pixmap shape = XCreateBitmapFromData(d, root, reinterpret_cast<const char *>(mask.bits.data()), 32, 32);
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xFFFF;
        cursor = XCreatePixmapCursor(d, source, shape, &black, &white, static_cast<unsigned>(hot_x),
                                     static_cast<unsigned>(hot_y));
        // The server may drop the pixmaps at once; the cursor does not depend on them after its
        // creation.
        XFreePixmap(d, source);
        XFreePixmap(d, shape);
    }
    if (cursor != None)
        m_cursors.emplace(resource_id, cursor);
    return cursor;
}

bool x11_host::set_cursor(int resource_id)
{
    if (m_display == nullptr)
        return false;
    const Cursor cursor = make_cursor(resource_id);
    if (cursor == None)
        return false;
    // The cursor of the host's windows: the one under the pointer shows it.
    for (auto &[handle, record] : m_windows)
        XDefineCursor(dpy(m_display), record->xid, cursor);
    return true;
}

bool x11_host::post_command(HWND notify, unsigned command_id)
{
    // Only the low 16 bits carry the id, so 0x12345 arrives as 0x2345 and the high word is 0.
    return post(notify, WM_COMMAND, command_id & 0xFFFF, 0);
}

RECT x11_host::work_area()
{
    if (m_display == nullptr)
        return {0, 0, 0, 0};
    Display *d = dpy(m_display);
    RECT area{0, 0, DisplayWidth(d, m_screen), DisplayHeight(d, m_screen)};
    // The atom is looked up without creating it; if it does not exist, no client has published a
    // work area and the whole screen is returned.
    const Atom workarea = XInternAtom(d, "_NET_WORKAREA", True);
    if (workarea == None)
        return area;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads four values, the area of the first desktop, even if the property lists more.
    if (XGetWindowProperty(d, RootWindow(d, m_screen), workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 4)
    {
        // Xlib hands out format 32 data as an array of long, which is 8 bytes per item on 64-bit
        // Linux, so int32_t would misread it.
        const auto *v = reinterpret_cast<const long *>(data);
        // The property holds x, y, width and height, the result edges: 0, 27, 1920, 1053 gives a
        // bottom of 1080.
        area = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[0] + v[2]),
                static_cast<int32_t>(v[1] + v[3])};
    }
    if (data != nullptr)
        XFree(data);
    return area;
}

unsigned long x11_host::native_window(HWND window)
{
    window_record *record = find(window);
    return record != nullptr ? record->xid : 0;
}
} // namespace platform
