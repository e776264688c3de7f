// The X11 window host on a real X server (Xvfb in CI): X events become window messages, timers
// arrive by their signed ids, cursors and screen metrics. Skipped when no display answers.
#include <platform/x11_host.h>

#include "x11_test_display.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace
{
// One message as the window procedure received it, without the window handle.
struct seen
{
    unsigned id;
    WPARAM wparam;
    LPARAM lparam;
};

// Gives each test a fresh host with one window whose messages are all recorded in log. Messages
// come in while the host runs, so a test clears the log, causes something, runs the host and then
// looks at the log.
class X11Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orva_test::keep_gl_driver_loaded();
        host = std::make_unique<x11_host>();
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies use
        // host and window without checking them.
        if (!host->open())
            GTEST_SKIP() << "no X display answers (DISPLAY=" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                         << ")";
        window = host->create_window(160, 120);
        ASSERT_NE(window, nullptr);
        host->set_procedure(window, [this](HWND, unsigned id, WPARAM w, LPARAM l) -> LRESULT {
            log.push_back({id, w, l});
            return 0;
        });
        // The first expose and whatever the server says at mapping. A busy server sends the
        // exposure late: wait for its paint, so that it does not come in with a test's event.
        host->run_until([this] {
            return std::any_of(log.begin(), log.end(), [](const seen &s) { return s.id == WM_PAINT; });
        }, 2000);
        // A condition that is never true makes the host run for the whole time limit, which takes
        // in stragglers behind the first paint before the log is emptied.
        host->run_until([] { return false; }, 20);
        log.clear();
    }
    Display *display() { return static_cast<Display *>(host->native_display()); }
    Window xid() { return host->native_window(window); }
    // Sends a synthetic event to the window and runs the host until a message arrives.
    std::vector<seen> deliver(XEvent e)
    {
        e.xany.window = xid();
        e.xany.display = display();
        // With an empty event mask the X server sends the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(display(), xid(), False, 0, &e);
        log.clear();
        // Stops at the first message or at the time limit. After a timeout the result is empty,
        // which is why callers assert the size before they read got[0].
        host->run_until([this] { return !log.empty(); }, 2000);
        return log;
    }
    // The root position is the window position plus 1000 and 500, so a test can tell which of the
    // two a message carries: 30, 40 in the window is 1030, 540 on the screen.
    XEvent button(int type, unsigned number, unsigned state, int x, int y)
    {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.button = number;
        e.xbutton.state = state;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = x + 1000;
        e.xbutton.y_root = y + 500;
        e.xbutton.same_screen = True;
        return e;
    }

    std::unique_ptr<x11_host> host;
    HWND window = nullptr;
    std::vector<seen> log;
};

// Packs a point as mouse messages carry it, x in the low 16 bits and y in the next 16. Each is cut
// to 16 bits first, or the sign bits of a negative x would spill into y. xy(5, 6) is 0x60005.
LPARAM xy(int x, int y)
{
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
} // namespace

TEST_F(X11Host, ButtonsAndTheWheelBecomeMouseMessages)
{
    // An X event's state holds the buttons as they were before the event, the message those after
    // it: a press of button 1 with state 0 gives MK_LBUTTON, its release with Button1Mask gives 0.
    // X reports the wheel as buttons 4 and 5, and its message alone carries the screen point. The
    // cast to uint16_t keeps the sign of -120 out of the bits above the high word.
    const struct
    {
        int type;
        unsigned button;
        unsigned state;
        unsigned message;
        WPARAM wparam;
        bool screen_point;
    } cases[] = {
        {ButtonPress, Button1, 0, WM_LBUTTONDOWN, MK_LBUTTON, false},
        {ButtonRelease, Button1, Button1Mask, WM_LBUTTONUP, 0, false},
        {ButtonPress, Button3, ShiftMask, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, false},
        {ButtonPress, Button2, ControlMask, WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, false},
        {ButtonPress, 8, 0, WM_XBUTTONDOWN, MK_XBUTTON1 | (WPARAM(1) << 16), false},
        {ButtonRelease, 9, 0, WM_XBUTTONUP, WPARAM(2) << 16, false},
        {ButtonPress, Button4, 0, WM_MOUSEWHEEL, WPARAM(120) << 16, true},
        {ButtonPress, Button5, 0, WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, true},
    };
    for (const auto &c : cases)
    {
        const std::vector<seen> got = deliver(button(c.type, c.button, c.state, 30, 40));
        ASSERT_EQ(got.size(), 1u) << c.button;
        EXPECT_EQ(got[0].id, c.message) << c.button;
        EXPECT_EQ(got[0].wparam, c.wparam) << c.button;
        EXPECT_EQ(got[0].lparam, c.screen_point ? xy(1030, 540) : xy(30, 40)) << c.button;
    }
    EXPECT_EQ(host->message_pos().x, 1030);
}

TEST_F(X11Host, MotionKeysEntryAndDestruction)
{
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.x = 5;
    motion.xmotion.y = 6;
    motion.xmotion.state = Button1Mask;
    std::vector<seen> got = deliver(motion);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].wparam, MK_LBUTTON);
    EXPECT_EQ(got[0].lparam, xy(5, 6));

    // The event carries a keycode looked up in the server's own key map, so the host has to
    // translate it back. A lower-case a is expected as 'A', since virtual key codes name letters
    // by their capitals.
    const struct
    {
        KeySym sym;
        WPARAM vk;
    } keys[] = {{XK_F1, VK_F1}, {XK_F3, VK_F3}, {XK_a, 'A'}, {XK_Escape, VK_ESCAPE}, {XK_Left, 0x25}};
    for (const auto &k : keys)
    {
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.keycode = XKeysymToKeycode(display(), k.sym);
        key.xkey.same_screen = True;
        got = deliver(key);
        ASSERT_EQ(got.size(), 1u) << k.sym;
        EXPECT_EQ(got[0].id, WM_KEYDOWN);
        EXPECT_EQ(got[0].wparam, k.vk) << k.sym;
    }

    XEvent enter{};
    enter.xcrossing.type = EnterNotify;
    got = deliver(enter);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, WM_SETCURSOR);
    EXPECT_EQ(got[0].lparam & 0xFFFF, 1);

    log.clear();
    EXPECT_TRUE(host->destroy_window(window));
    // Waits for both messages, because their order matters: WM_DESTROY comes first and
    // WM_NCDESTROY is the last one.
    host->run_until([this] { return log.size() >= 2; }, 2000);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, WM_DESTROY);
    EXPECT_EQ(log[1].id, WM_NCDESTROY);
    EXPECT_FALSE(host->is_window(window));
}

TEST_F(X11Host, TimersPaintsAndResizing)
{
    // The id is negative and has to survive the trip through unsigned types. Widened from 32
    // unsigned bits, -256 would come back as 4294967040.
    ASSERT_EQ(host->set_timer(window, -256, 5), static_cast<UINT_PTR>(-256));
    // The window's first exposure may paint before the timer fires: look for the timer's message.
    const auto timer = [this] {
        // Searches anew at each call, since a message added to the log can move its storage and
        // invalidate an iterator kept from before.
        return std::find_if(log.begin(), log.end(), [](const seen &s) { return s.id == WM_TIMER; });
    };
    host->run_until([&] { return timer() != log.end(); }, 2000);
    ASSERT_NE(timer(), log.end());
    EXPECT_EQ(static_cast<intptr_t>(timer()->wparam), -256);
    EXPECT_TRUE(host->kill_timer(window, -256));
    // Let the exposure of the new window come in before the paints are counted.
    host->run_once(0);

    // Requests pending together give one paint.
    log.clear();
    host->invalidate(window);
    host->invalidate(window);
    // The first run delivers the joined paint; the second would bring out another one if the
    // requests had been queued separately.
    host->run_once(0);
    host->run_once(0);
    size_t paints = 0;
    for (const seen &s : log)
        paints += s.id == WM_PAINT;
    EXPECT_EQ(paints, 1u);

    log.clear();
    ASSERT_TRUE(host->resize(window, 200, 90));
    host->run_until([this] {
        for (const seen &s : log)
            if (s.id == WM_SIZE)
                return true;
        return false;
    }, 2000);
    RECT r{};
    ASSERT_TRUE(host->client_rect(window, r));
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 90);
}

TEST_F(X11Host, CursorsCaptureAndScreen)
{
    for (int id : {100, 101, 102, 118, 32512})
        EXPECT_TRUE(host->set_cursor(id)) << id;
    EXPECT_FALSE(host->set_cursor(103));
    EXPECT_EQ(host->screen_dpi(), 96);
    const RECT area = host->work_area();
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    EXPECT_EQ(host->set_capture(window), nullptr);
    EXPECT_EQ(host->get_capture(), window);
    EXPECT_TRUE(host->release_capture());
    EXPECT_EQ(host->get_capture(), nullptr);
    host->set_focus(window);
    EXPECT_EQ(host->get_focus(), window);
    POINT p{10, 20};
    // Where the window lies on the screen is not known here, so the test only asks that the two
    // conversions undo each other.
    ASSERT_TRUE(host->client_to_screen(window, p));
    POINT back = p;
    ASSERT_TRUE(host->screen_to_client(window, back));
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 20);
    // The command id is cut to 16 bits: 0x12345 arrives as 0x2345, with nothing left in the high
    // word, where WM_COMMAND carries its notification code.
    EXPECT_TRUE(host->post_command(window, 0x12345));
    host->run_once(0);
    bool command = false;
    for (const seen &s : log)
        command = command || (s.id == WM_COMMAND && s.wparam == 0x2345 && s.lparam == 0);
    EXPECT_TRUE(command);
}
