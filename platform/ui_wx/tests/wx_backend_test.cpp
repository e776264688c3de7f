// The native backend on a real X server: a core window's picture on screen, native input as the
// core's messages, the core's loops (timers, posts from other threads, nested modal loops,
// DoEvents) through the native loop, focus, capture, leave and cursor messages, sizes made
// natively reported back, and the system services. Skipped when no display answers.
#include "wx_test_support.h"

#include <platform/binary_resources.h>
#include <platform/ui/clipboard_model.h>
#include <platform/ui/dc.h>

#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <optional>
#include <thread>

namespace wx_backend_tests
{
using namespace platform;
using namespace platform::ui;
using wx_test::backend;

struct seen
{
    HWND window;
    unsigned id;
    WPARAM wparam;
    LPARAM lparam;
};

// Windows of a class of their own that paint red with a blue 10 x 10 square at (5, 5) and log
// their messages; the first is a 120 x 80 popup away from the corner where other tests open theirs.
class WxBackend : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        ASSERT_TRUE(register_class(L"OrvaWxProbe",
                                   [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
                                   {
                                       log.push_back({w, id, wp, lp});
                                       if (id == WM_PAINT)
                                       {
                                           CDC dc;
                                           dc.CreateWindowDC(w);
                                           RECT r{};
                                           table->client_rect(w, r);
                                           dc.FillSolidRect(0, 0, r.right, r.bottom, RGB(255, 0, 0));
                                           dc.FillSolidRect(5, 5, 10, 10, RGB(0, 0, 255));
                                           GdiFlush();
                                           table->validate(w);
                                           painted = true;
                                           return 0;
                                       }
                                       if (handler)
                                           if (auto answer = handler(w, id, wp, lp))
                                               return *answer;
                                       return table->def_window_proc(w, id, wp, lp);
                                   }));
        window = make(WS_POPUP | WS_VISIBLE, RECT{600, 400, 720, 480});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(run_until([this] { return painted; }));
        settle();
        log.clear();
    }
    HWND make(uint32_t style, RECT rect, HWND parent = nullptr, HWND owner = nullptr,
              HINSTANCE module = nullptr)
    {
        return make_window(L"OrvaWxProbe", style, rect, parent, owner, module);
    }
    std::vector<seen> of(unsigned id, HWND w = nullptr) const
    {
        std::vector<seen> found;
        for (const seen &s : log)
            if (s.id == id && (w == nullptr || s.window == w))
                found.push_back(s);
        return found;
    }
    Window xid() { return static_cast<Window>(backend()->native_window(window)); }
    wxWindow *widget(HWND w) { return static_cast<wxWindow *>(backend()->native_widget(w)); }

    HWND window = nullptr;
    bool painted = false;
    std::vector<seen> log;
    std::function<std::optional<LRESULT>(HWND, unsigned, WPARAM, LPARAM)> handler;
};

// A failed check of the toolkit reaches the program's report as one line; no dialog opens.
TEST_F(WxBackend, AFailedToolkitCheckIsReportedNotShown)
{
    std::vector<std::string> lines;
    platform::ui_wx::wx_backend::set_toolkit_report([&](const std::string &line) { lines.push_back(line); });
    wxFAIL_MSG("a check that fails");
    platform::ui_wx::wx_backend::set_toolkit_report({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("wx_backend_test.cpp("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("a check that fails"), std::string::npos) << lines[0];
}

TEST_F(WxBackend, PictureShowsOnScreenAsPainted)
{
    const wx_test::x_picture shot = read_core_when(window, 120, 80, [](const wx_test::x_picture &p)
                                              { return p.at(9, 9) == 0x0000FFu && p.at(60, 40) == 0xFF0000u; });
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "WxBackend.PictureShowsOnScreenAsPainted"));
    EXPECT_EQ(shot.at(9, 9), 0x0000FFu);
    EXPECT_EQ(shot.at(60, 40), 0xFF0000u);
}

TEST_F(WxBackend, ClickKeyAndWheelBecomeMessages)
{
    wxUIActionSimulator user;
    const RECT r = table->screen_rect(window);
    ASSERT_TRUE(user.MouseMove(r.left + 20, r.top + 30));
    settle(100);
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([this] { return !of(WM_LBUTTONUP).empty(); }));
    const auto down = of(WM_LBUTTONDOWN), up = of(WM_LBUTTONUP);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].lparam, MAKELPARAM(20, 30));
    EXPECT_EQ(down[0].wparam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(up[0].lparam, MAKELPARAM(20, 30));
    EXPECT_EQ(up[0].wparam & MK_LBUTTON, 0u);

    log.clear();
    ASSERT_TRUE(user.Char('a'));
    ASSERT_TRUE(run_until([this] { return !of(WM_CHAR).empty() && !of(WM_KEYUP).empty(); }));
    ASSERT_FALSE(of(WM_KEYDOWN).empty());
    EXPECT_EQ(of(WM_KEYDOWN)[0].wparam, 0x41u);
    ASSERT_EQ(of(WM_CHAR).size(), 1u);
    EXPECT_EQ(of(WM_CHAR)[0].wparam, static_cast<WPARAM>(L'a'));

    // One wheel step away from the user: +120, at the pointer in screen coordinates.
    log.clear();
    XTestFakeButtonEvent(display(), 4, True, 0);
    XTestFakeButtonEvent(display(), 4, False, 0);
    XFlush(display());
    ASSERT_TRUE(run_until([this] { return !of(WM_MOUSEWHEEL).empty(); }));
    const seen wheel = of(WM_MOUSEWHEEL)[0];
    EXPECT_EQ(static_cast<int16_t>(wheel.wparam >> 16), 120);
    EXPECT_EQ(wheel.lparam,
              MAKELPARAM(static_cast<uint16_t>(r.left + 20), static_cast<uint16_t>(r.top + 30)));
}

TEST_F(WxBackend, TimersAndPostsFromOtherThreadsArriveThroughTheNativeLoop)
{
    ASSERT_NE(table->set_timer(window, 7, 10), 0u);
    // The core's own wait: it asks the backend, which dispatches native events meanwhile.
    ASSERT_TRUE(run_until([this] { return !of(WM_TIMER).empty(); }));
    EXPECT_EQ(of(WM_TIMER)[0].wparam, 7u);
    table->kill_timer(window, 7);
    log.clear();
    settle(60);
    EXPECT_TRUE(of(WM_TIMER).empty());

    // The core's wait has no deadline now: only the other thread's post can end it.
    MSG message{};
    std::thread poster(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            table->post(window, WM_APP + 5, 42, 0);
        });
    while (table->get_message(message) && message.message != WM_APP + 5)
        table->dispatch(message);
    poster.join();
    table->dispatch(message);
    ASSERT_FALSE(of(WM_APP + 5).empty());
    EXPECT_EQ(of(WM_APP + 5)[0].wparam, 42u);
}
TEST_F(WxBackend, ADetachedInputContextAsksTheInputMethodForDigits)
{
    EXPECT_FALSE(backend()->digits_only(window));
    const HIMC own = table->associate_input_context(window, nullptr);
    EXPECT_TRUE(run_until([this] { return backend()->digits_only(window); }));
    table->associate_input_context(window, own);
    EXPECT_TRUE(run_until([this] { return !backend()->digits_only(window); }));
}

TEST_F(WxBackend, ModalLoopsNestAndDoEventsKeepsTheQuitUnderTheNativeLoop)
{
    const HWND outer = make(WS_POPUP | WS_VISIBLE, RECT{600, 500, 660, 540}, nullptr, window);
    const HWND inner = make(WS_POPUP | WS_VISIBLE, RECT{680, 500, 740, 540}, nullptr, outer);
    std::vector<std::string> ends;
    handler = [&](HWND w, unsigned id, WPARAM wp, LPARAM) -> std::optional<LRESULT>
    {
        if (id != WM_TIMER)
            return std::nullopt;
        table->kill_timer(w, static_cast<intptr_t>(wp));
        if (w == outer)
        {
            // The inner dialog opens from inside the outer one's loop.
            table->set_timer(inner, 2, 10);
            const int result = table->run_modal_loop(inner);
            ends.push_back("inner " + std::to_string(result));
            table->end_modal_loop(outer, 2);
        }
        else if (w == inner)
            table->end_modal_loop(inner, 3);
        return 0;
    };
    table->set_timer(outer, 1, 10);
    const int result = table->run_modal_loop(outer);
    ends.push_back("outer " + std::to_string(result));
    EXPECT_EQ(ends, (std::vector<std::string>{"inner 3", "outer 2"}));

    // DoEvents brings the user's input in without waiting for it...
    handler = nullptr;
    log.clear();
    // The click is made again where the window then is until it arrives: a window manager places
    // the window some time after it was shown, and a click before that misses it.
    wxUIActionSimulator user;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (of(WM_LBUTTONUP, window).empty() && std::chrono::steady_clock::now() < end)
    {
        const RECT r = table->screen_rect(window);
        ASSERT_TRUE(user.MouseMove(r.left + 40, r.top + 20));
        ASSERT_TRUE(user.MouseClick());
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (of(WM_LBUTTONUP, window).empty() && std::chrono::steady_clock::now() < next)
            EXPECT_TRUE(table->pump_waiting());
    }
    EXPECT_FALSE(of(WM_LBUTTONUP, window).empty());
    // ...and with WM_QUIT posted it answers false and posts it again.
    table->post_quit(5);
    EXPECT_FALSE(table->pump_waiting());
    MSG message{};
    ASSERT_TRUE(table->peek(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WxBackend, FocusCaptureLeaveAndCursorMessages)
{
    // Two children of a frame: clicks move the focus from one to the other.
    const HWND frame = make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{300, 300, 500, 400});
    const HWND left = make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 90, 90}, frame);
    const HWND right = make(WS_CHILD | WS_VISIBLE, RECT{110, 10, 190, 90}, frame);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(left) && backend()->has_peer(right); }));
    settle();
    wxUIActionSimulator user;
    const RECT l = table->screen_rect(left), r = table->screen_rect(right);
    ASSERT_TRUE(user.MouseMove(l.left + 5, l.top + 5));
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([&] { return table->get_focus() == left; }));
    log.clear();
    ASSERT_TRUE(user.MouseMove(r.left + 5, r.top + 5));
    ASSERT_TRUE(user.MouseClick());
    ASSERT_TRUE(run_until([&] { return !of(WM_SETFOCUS, right).empty(); }));
    ASSERT_EQ(of(WM_KILLFOCUS, left).size(), 1u);
    EXPECT_EQ(of(WM_KILLFOCUS, left)[0].wparam, reinterpret_cast<WPARAM>(right));
    EXPECT_EQ(of(WM_SETFOCUS, right)[0].wparam, reinterpret_cast<WPARAM>(left));

    // The pointer over a window asks it for the cursor: WM_SETCURSOR with HTCLIENT.
    ASSERT_FALSE(of(WM_SETCURSOR, right).empty());
    EXPECT_EQ(of(WM_SETCURSOR, right)[0].lparam & 0xFFFF, HTCLIENT);
    EXPECT_EQ(static_cast<unsigned>(of(WM_SETCURSOR, right)[0].lparam >> 16), WM_MOUSEMOVE);

    // Leaving a tracked window gives one WM_MOUSELEAVE; untracked, none.
    log.clear();
    ui::TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = right;
    ASSERT_TRUE(table->track_mouse_event(track));
    ASSERT_TRUE(user.MouseMove(l.left + 5, l.top + 5));
    ASSERT_TRUE(run_until([&] { return !of(WM_MOUSELEAVE, right).empty(); }));
    ASSERT_TRUE(user.MouseMove(r.left + 5, r.top + 5));
    settle(100);
    ASSERT_TRUE(user.MouseMove(l.left + 5, l.top + 5));
    settle(100);
    EXPECT_EQ(of(WM_MOUSELEAVE, right).size(), 1u);
    EXPECT_TRUE(of(WM_MOUSELEAVE, left).empty());

    // A popup's capture is a grab another program cannot break into.
    table->set_capture(window);
    settle(50);
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
              AlreadyGrabbed);
    // Released, the pointer is free again.
    table->release_capture();
    settle(50);
    EXPECT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
              GrabSuccess);
    XUngrabPointer(other, CurrentTime);
    // A popup hidden while it holds the capture lets go of the pointer first.
    table->set_capture(window);
    settle(50);
    table->show_window(window, SW_HIDE);
    settle(50);
    EXPECT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
              GrabSuccess);
    XUngrabPointer(other, CurrentTime);
    XCloseDisplay(other);
    table->release_capture();
    table->show_window(window, SW_SHOWNA);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(window); }));
    settle();

    // A grab the system breaks (the popup unmapped under it) ends the core's capture with
    // WM_CAPTURECHANGED.
    table->set_capture(window);
    settle(50);
    log.clear();
    widget(window)->GetParent()->Hide();
    ASSERT_TRUE(run_until([&] { return !of(WM_CAPTURECHANGED, window).empty(); }));
    EXPECT_EQ(table->get_capture(), nullptr);
}

TEST_F(WxBackend, SizesMadeNativelyComeBackAsTheCoresMessages)
{
    const HWND frame = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{200, 200, 400, 300});
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame); }));
    settle();
    log.clear();
    // As the window manager or the user would size it.
    widget(frame)->GetParent()->SetClientSize(260, 140);
    ASSERT_TRUE(run_until([&] { return !of(WM_SIZE, frame).empty(); }));
    const RECT r = table->window_rect(frame);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 140);
    EXPECT_EQ(of(WM_SIZE, frame).back().lparam, MAKELPARAM(260, 140));
    // The picture follows the new size.
    ASSERT_TRUE(run_until([&] { return !of(WM_PAINT, frame).empty(); }));
    // The window manager's close asks the core, which decides: kept here, the window and its
    // peer stay.
    log.clear();
    handler = [&](HWND w, unsigned id, WPARAM, LPARAM) -> std::optional<LRESULT>
    {
        if (id == WM_CLOSE && w == frame)
            return 0;
        return std::nullopt;
    };
    widget(frame)->GetParent()->Close();
    ASSERT_TRUE(run_until([&] { return !of(WM_CLOSE, frame).empty(); }));
    settle(50);
    EXPECT_TRUE(table->exists(frame));
    EXPECT_TRUE(backend()->has_peer(frame));
    handler = nullptr;
}

TEST_F(WxBackend, AForcedForegroundSwitchRaisesTheWindowWithTheFocus)
{
    const HWND first = make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{100, 100, 300, 200});
    const HWND second = make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{150, 150, 350, 250});
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(first) && backend()->has_peer(second); }));
    settle();
    ASSERT_TRUE(table->force_foreground_window(first));
    wxWindow *frame = widget(first)->GetParent();
    ASSERT_TRUE(run_until([&] { return static_cast<wxTopLevelWindow *>(frame)->IsActive(); }));
    EXPECT_EQ(wxWindow::FindFocus(), widget(first));
    EXPECT_EQ(table->foreground_window(), first);
}

// A 32 x 32 cursor resource: hot spot (3, 4), a 32-bit image, opaque green in the top half
// (the first 16 rows of the file are the bottom ones).
std::vector<unsigned char> green_cursor()
{
    std::vector<unsigned char> bytes{3, 0, 4, 0};
    auto le32 = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    le32(40);
    le32(32);
    le32(64);
    bytes.insert(bytes.end(), {1, 0, 32, 0});
    for (int i = 0; i < 6; ++i)
        le32(0);
    for (int y = 0; y < 32; ++y) // bottom-up rows
        for (int x = 0; x < 32; ++x)
            le32(y >= 16 ? 0xFF00FF00u : 0);
    bytes.insert(bytes.end(), 32 * 4, 0);
    return bytes;
}

TEST_F(WxBackend, SystemServicesComeFromTheDisplay)
{
    // The one Xvfb screen, whatever its size: its work area and the X11 rule's DPI.
    const RECT area = table->monitor_work_area(RECT{10, 10, 20, 20});
    EXPECT_EQ(area.right - area.left, DisplayWidth(display(), DefaultScreen(display())));
    EXPECT_EQ(area.bottom - area.top, DisplayHeight(display(), DefaultScreen(display())));
    EXPECT_EQ(table->screen_dpi(), 96);

    // Cursor 120 of a test module: its picture and hot spot are the X cursor over the window.
    static const std::vector<unsigned char> cursor = green_cursor();
    auto *module = reinterpret_cast<HMODULE>(0x7E57);
    static const binary_resource_entry entries[] = {
        {{nullptr, 1}, {nullptr, 120}, cursor.data(), cursor.size()}};
    add_binary_resources(module, entries, 1);
    const HWND pointed = make(WS_POPUP | WS_VISIBLE, RECT{800, 100, 860, 160}, nullptr, window,
                              reinterpret_cast<HINSTANCE>(module));
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(pointed); }));
    settle();
    wxUIActionSimulator user;
    ASSERT_TRUE(user.MouseMove(830, 130));
    settle(100);
    handler = [&](HWND w, unsigned id, WPARAM, LPARAM) -> std::optional<LRESULT>
    {
        if (id == WM_SETCURSOR && w == pointed)
            return table->set_cursor(120) ? 1 : 0;
        return std::nullopt;
    };
    ASSERT_TRUE(user.MouseMove(831, 131));
    ASSERT_TRUE(run_until([&] { return !of(WM_SETCURSOR, pointed).empty(); }));
    settle(100);
    XFixesCursorImage *shown = XFixesGetCursorImage(display());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 32);
    EXPECT_EQ(shown->height, 32);
    EXPECT_EQ(shown->xhot, 3);
    EXPECT_EQ(shown->yhot, 4);
    // The green half is the top one (the rows of the resource run bottom up).
    EXPECT_EQ(static_cast<uint32_t>(shown->pixels[5 * 32 + 5]) & 0xFFFFFFFFu, 0xFF00FF00u);
    EXPECT_EQ(static_cast<uint32_t>(shown->pixels[20 * 32 + 5]) >> 24, 0u);
    XFree(shown);
    handler = nullptr;
    remove_binary_resources(module);

    // The clipboard round-trips a Japanese text through the system's.
    const std::u16string text = u"日本語のテキスト";
    clipboard_provider *clipboard = get_clipboard_provider();
    ASSERT_NE(clipboard, nullptr);
    ASSERT_TRUE(clipboard->open(window));
    ASSERT_TRUE(clipboard->empty());
    ASSERT_TRUE(clipboard->set_data(13, text.c_str(), (text.size() + 1) * 2));
    clipboard->close();
    ASSERT_TRUE(clipboard->open(window));
    std::u16string read;
    EXPECT_TRUE(read_clipboard_text(*clipboard, read));
    clipboard->close();
    EXPECT_EQ(read, text);
}
} // namespace wx_backend_tests
