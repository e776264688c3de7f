// The interactive tool bases, driven through a fake window port that queues posted messages,
// delivers sent ones to the manager, and records every call in order.
#include <orva/geodata/handler.h>

#include <platform/fiber.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ORVA;
using platform::MAKELPARAM;

namespace
{
// Makes a handle value from a number. Nothing in these tests looks behind it: handles are only
// passed around, compared and recorded, so any distinct number will do.
HWND window_handle(uintptr_t n)
{
    return reinterpret_cast<HWND>(n);
}

const HWND kWindow = window_handle(0x1000);

// Gives the call log stable words for the messages the tests look for. The first two ids come from
// name registration, so they are compared one by one; an id outside the four becomes its decimal
// text.
std::string message_name(unsigned message)
{
    if (message == g_msgTerminateController)
        return "TerminateController";
    if (message == g_msgPostStartController)
        return "PostStartController";
    if (message == platform::WM_NCHITTEST)
        return "WM_NCHITTEST";
    if (message == platform::WM_SETCURSOR)
        return "WM_SETCURSOR";
    return std::to_string(message);
}

// Installs itself as the window port for its lifetime and puts the former one back at the end, so
// ports must be destroyed in the reverse order of their creation. Posted messages wait for pump(),
// while sent ones run the manager before send_message returns. The queries for cursor, client
// position, window under the cursor and key state leave no entry in calls, so a test can demand an
// empty log after them.
struct fake_port : window_port
{
    struct message
    {
        unsigned id;
        WPARAM wparam;
        LPARAM lparam;
    };

    // Not owned. While it is null a sent message answers 0, but pump() uses it unchecked, so it
    // has to be set before queued messages are delivered.
    handler_manager *target = nullptr;
    std::vector<std::string> calls;
    std::deque<message> queue;
    // Interval in milliseconds by timer id; setting an id again replaces its interval. Nothing
    // here ever fires, so a test sends WM_TIMER itself.
    std::map<UINT_PTR, unsigned> timers;
    std::map<int, int16_t> keys;
    HWND focus = nullptr;
    // Screen coordinates. With the window origin below, (300, 200) becomes the client position
    // (300 - 100, 200 - 50) = (200, 150).
    point2i cursor{300, 200};
    point2i window_origin{100, 50};
    HWND under_cursor = kWindow;
    // The answer to WM_NCHITTEST, which the tests expect to find again in the low word of the
    // WM_SETCURSOR that follows.
    LRESULT hit_code = 1;

    fake_port() { previous = set_window_port(this); }
    ~fake_port() override { set_window_port(previous); }

    bool post_message(HWND, unsigned id, WPARAM wparam, LPARAM lparam) override
    {
        calls.push_back("post " + message_name(id));
        queue.push_back({id, wparam, lparam});
        return true;
    }
    LRESULT send_message(HWND window, unsigned id, WPARAM wparam, LPARAM lparam) override
    {
        calls.push_back("send " + message_name(id));
        // The hit test and the cursor message are answered here and not passed to the manager, so
        // a cursor refresh shows up as two recorded calls and does not enter the manager's own
        // message routing.
        if (id == platform::WM_NCHITTEST)
            return hit_code;
        if (id == platform::WM_SETCURSOR)
        {
            last_setcursor_wparam = wparam;
            last_setcursor_lparam = lparam;
            return 1;
        }
        bool handled = false;
        (void)window;
        // Runs the manager on the caller's stack, so whatever the message causes, even the end of
        // a handler, has happened when this returns.
        return target ? target->wndproc(id, wparam, lparam, handled) : 0;
    }
    HWND set_focus(HWND window) override
    {
        calls.push_back("focus");
        HWND old = focus;
        focus = window;
        return old;
    }
    UINT_PTR set_timer(HWND, UINT_PTR id, unsigned milliseconds) override
    {
        calls.push_back("set_timer");
        timers[id] = milliseconds;
        // A zero result would read as failure, so a request with id 0 is answered with 1.
        return id ? id : 1;
    }
    bool kill_timer(HWND, UINT_PTR id) override
    {
        calls.push_back("kill_timer");
        // True only for a timer that was set and not yet killed; a second kill of the same id
        // gives false.
        return timers.erase(id) > 0;
    }
    bool get_cursor_pos(point2i &screen) override
    {
        screen = cursor;
        return true;
    }
    bool screen_to_client(HWND, point2i &p) override
    {
        p.x -= window_origin.x;
        p.y -= window_origin.y;
        return true;
    }
    HWND window_from_point(point2i) override { return under_cursor; }
    int16_t get_key_state(int key) override
    {
        // A key that no test has set counts as up. A pressed key is stored with the high bit set,
        // as a negative value.
        auto it = keys.find(key);
        return it == keys.end() ? 0 : it->second;
    }

    // Delivers the queued messages to the manager, as the message loop would.
    void pump()
    {
        while (!queue.empty())
        {
            // The message is copied and removed before delivery, since wndproc may post more.
            // Those join the end of the queue and are delivered by this same loop.
            message m = queue.front();
            queue.pop_front();
            bool handled = false;
            target->wndproc(m.id, m.wparam, m.lparam, handled);
        }
    }
    bool called(const std::string &call) const
    {
        for (const auto &c : calls)
            if (c == call)
                return true;
        return false;
    }

    WPARAM last_setcursor_wparam = 0;
    LPARAM last_setcursor_lparam = 0;
    window_port *previous = nullptr;
};

// A manager that records guidance and information calls.
struct recording_manager : handler_manager
{
    // Initialized on construction, so a window port should already be installed by then. A null
    // log turns the guidance records off.
    explicit recording_manager(std::vector<std::string> *log) : log(log) { initialize(kWindow); }
    void update_guidance() override
    {
        if (log)
            log->push_back("update_guidance");
    }
    void show_information(const controller *c, const CStringW &text) override
    {
        // The base class goes first so that its own handling of the text still runs; the copy in
        // shown is only for the tests to read.
        handler_manager::show_information(c, text);
        shown = text;
    }
    void show_information(const handler *h, const CStringW &text) override
    {
        handler_manager::show_information(h, text);
        shown = text;
    }
    void hide_information() override
    {
        handler_manager::hide_information();
        shown.Empty();
        // Counts the calls, because hiding an already empty text would otherwise look the same as
        // not hiding at all.
        ++hides;
    }
    std::vector<std::string> *log;
    CStringW shown;
    int hides = 0;
};

// A controller whose operations are recorded.
struct recording_controller : controller
{
    // The log is neither owned nor checked for null, and must outlive the controller.
    explicit recording_controller(std::vector<std::string> *log) : log(log) {}
    void OnStart() override { log->push_back("OnStart"); }
    void OnPostStart() override { log->push_back("OnPostStart"); }
    void OnTerminate() override
    {
        log->push_back("OnTerminate");
        // Counted apart from the log so that a test can show that ending twice reports the end
        // once.
        ++terminations;
    }
    bool OnLButtonDown(unsigned, point2i p) override
    {
        log->push_back("OnLButtonDown " + std::to_string(p.x) + "," + std::to_string(p.y));
        // Ending the controller may resume its handler and run it to the end before this call
        // returns. A controller that lives on the handler's stack is then gone, so nothing of the
        // object may be touched afterwards; only a constant is returned.
        terminate(false, false);
        return true;
    }
    bool OnUndo() override
    {
        log->push_back("OnUndo");
        return true;
    }
    bool OnRedo() override
    {
        log->push_back("OnRedo");
        return true;
    }
    std::vector<std::string> *log;
    int terminations = 0;
};

// A handler whose body is a function, with a counter of live handlers.
int g_live_handlers = 0;

// The body receives the handler itself and starts controllers through the inherited start, made
// public here. Handlers are created with new and handed to the manager, which deletes them, also
// when it refuses to start them; the live count makes that visible.
struct function_handler : handler
{
    explicit function_handler(std::function<void(function_handler &)> body) : body(std::move(body))
    {
        ++g_live_handlers;
    }
    ~function_handler() override { --g_live_handlers; }
    void handler_main() override { body(*this); }
    // Gives the same answer whatever the argument. Tests change this flag and the cancel flag from
    // outside, even while the handler is waiting.
    bool can_terminate(bool) const override { return allow_terminate; }
    bool query_cancel_controller() const override { return allow_cancel; }
    using handler::start;
    std::function<void(function_handler &)> body;
    bool allow_terminate = true;
    bool allow_cancel = true;
};

// Gives each test a manager on a fresh fake port, with one log shared by the manager, the
// controllers and the test body, so that their relative order can be compared.
class HandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is global, so a handler left over by one failed test must not upset the
        // counts of the next.
        g_live_handlers = 0;
        // The port is built before the manager exists, so the link back can only be made here.
        port.target = &manager;
    }
    // The order of these members matters. The manager takes the address of the log and calls
    // through the installed port, so both come before it; on destruction the manager goes first,
    // while the port and the log are still there.
    std::vector<std::string> log;
    fake_port port;
    recording_manager manager{&log};
};
} // namespace

TEST_F(HandlerTest, CompleteRunFollowsTheCallingOrder)
{
    bool start_result = false;
    // The body captures locals by reference and goes on running after manager.start has returned,
    // so it has to finish before the test function does.
    auto *tool = new function_handler([&](function_handler &self) {
        log.push_back("handler_main");
        self.set_guidance(L"pick a point");
        recording_controller step(&log);
        start_result = self.start(step);
        log.push_back(start_result ? "start true" : "start false");
    });
    // The handler runs inside this call until it waits in its own start for the controller; then
    // control comes back here. That is why "start(handler) returned" stands after OnStart. From
    // here on the manager owns the tool, and the pointer is good only while the handler is active.
    ASSERT_TRUE(manager.start(tool));
    log.push_back("start(handler) returned");
    EXPECT_EQ(manager.active_handler(), tool);
    ASSERT_NE(manager.active_controller(), nullptr);

    // OnPostStart depends on a posted message, so it cannot appear in the log before the queue is
    // delivered.
    port.pump();
    EXPECT_EQ(port.focus, kWindow);
    bool handled = false;
    // A mouse position left of the client area: -5 travels as 0xFFFB in the low word and has to
    // come out as -5, not 65531. The click ends the controller, so the handler also finishes
    // within this call.
    manager.wndproc(platform::WM_LBUTTONDOWN, 0, MAKELPARAM(uint16_t(-5), 7), handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(start_result);
    EXPECT_EQ(manager.active_handler(), nullptr);
    EXPECT_EQ(g_live_handlers, 0);

    const std::vector<std::string> expected = {
        "update_guidance",        // start (handler*): the handler becomes active
        "handler_main",           //
        "update_guidance",        // set_guidance
        "update_guidance",        // start (controller&): the controller becomes active
        "OnStart",                //
        "start(handler) returned",// the handler waits
        "OnPostStart",            // the posted message, pumped
        "OnLButtonDown -5,7",     // input through the manager
        "OnTerminate",            // terminate (false, false)
        "update_guidance",        // back in the handler: the controller is gone
        "start true",             //
        "update_guidance",        // the handler ended and was deleted
    };
    EXPECT_EQ(log, expected);

    // The port saw the post, the focus, and the cursor refresh at the end.
    std::vector<std::string> port_calls;
    // Timer calls are left out, so this test fixes only the order of the message and focus calls.
    for (const auto &c : port.calls)
        if (c != "kill_timer" && c != "set_timer")
            port_calls.push_back(c);
    const std::vector<std::string> expected_port = {"post PostStartController", "focus", "send WM_NCHITTEST",
                                                    "send WM_SETCURSOR"};
    EXPECT_EQ(port_calls, expected_port);
    EXPECT_EQ(port.last_setcursor_wparam, reinterpret_cast<WPARAM>(kWindow));
    // The high word carries the mouse message and the low word the port's hit code: 0x0200 and 1
    // make 0x02000001.
    EXPECT_EQ(port.last_setcursor_lparam, LPARAM((platform::WM_MOUSEMOVE << 16) | 1));
}

TEST_F(HandlerTest, CursorIsRefreshedOnlyOverTheManagersWindow)
{
    port.under_cursor = window_handle(0x2000);
    manager.update_cursor();
    // With another window under the cursor not even the hit test is sent.
    EXPECT_TRUE(port.calls.empty());
    port.under_cursor = kWindow;
    // Differs from the default of 1, so the expected low word can only come from the port's
    // answer.
    port.hit_code = 0x0C;
    manager.update_cursor();
    ASSERT_EQ(port.calls.size(), 2u);
    EXPECT_EQ(port.last_setcursor_lparam, LPARAM((platform::WM_MOUSEMOVE << 16) | 0x0C));
}

namespace
{
// Writes each decoded operation and its arguments as one line of text, which a table can hold. The
// value of answer becomes the result of the operation, so a test can see whether handled follows
// it.
struct decoding_handler : winmsg_handler
{
    std::string last;
    bool answer = true;
    bool record(std::string s)
    {
        // Only the latest call is kept; an earlier one is overwritten.
        last = std::move(s);
        return answer;
    }
    static std::string pt(point2i p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    bool OnTimer(UINT_PTR id) override { return record("OnTimer " + std::to_string(id)); }
    bool OnKeyDown(unsigned k, unsigned r, unsigned f) override
    {
        return record("OnKeyDown " + std::to_string(k) + " " + std::to_string(r) + " " + std::to_string(f));
    }
    bool OnKeyUp(unsigned k, unsigned r, unsigned f) override
    {
        return record("OnKeyUp " + std::to_string(k) + " " + std::to_string(r) + " " + std::to_string(f));
    }
    bool OnChar(unsigned k, unsigned r, unsigned f) override
    {
        return record("OnChar " + std::to_string(k) + " " + std::to_string(r) + " " + std::to_string(f));
    }
    bool OnLButtonDown(unsigned f, point2i p) override { return record("OnLButtonDown " + std::to_string(f) + " " + pt(p)); }
    bool OnLButtonUp(unsigned f, point2i p) override { return record("OnLButtonUp " + std::to_string(f) + " " + pt(p)); }
    bool OnLButtonDblClk(unsigned f, point2i p) override
    {
        return record("OnLButtonDblClk " + std::to_string(f) + " " + pt(p));
    }
    bool OnRButtonDown(unsigned f, point2i p) override { return record("OnRButtonDown " + std::to_string(f) + " " + pt(p)); }
    bool OnRButtonUp(unsigned f, point2i p) override { return record("OnRButtonUp " + std::to_string(f) + " " + pt(p)); }
    bool OnRButtonDblClk(unsigned f, point2i p) override
    {
        return record("OnRButtonDblClk " + std::to_string(f) + " " + pt(p));
    }
    bool OnMouseMove(unsigned f, point2i p) override { return record("OnMouseMove " + std::to_string(f) + " " + pt(p)); }
    bool OnMouseWheel(unsigned f, short d, point2i p) override
    {
        return record("OnMouseWheel " + std::to_string(f) + " " + std::to_string(d) + " " + pt(p));
    }
    bool OnCancelMode() override { return record("OnCancelMode"); }
    bool OnSetCursor(HWND w, unsigned hit, unsigned mouse) override
    {
        return record("OnSetCursor " + std::to_string(reinterpret_cast<uintptr_t>(w)) + " " + std::to_string(hit) +
                      " " + std::to_string(mouse));
    }
};
} // namespace

TEST(WinMsgHandler, DecodesEveryMessageIntoItsOperation)
{
    using namespace platform;
    // Packs to 0x8000FFFD. Each half must be read as a signed 16-bit number; an unsigned reading
    // would give 65533 and 32768.
    const LPARAM xy = MAKELPARAM(uint16_t(-3), uint16_t(-32768)); // (-3, -32768)
    struct row
    {
        unsigned message;
        WPARAM wparam;
        LPARAM lparam;
        const char *call;
    };
    // Key rows carry the repeat count in the low word and the flags in the high word, so 0xC030 is
    // expected as 49200. The wheel row packs the distance -120 as 0xFF88 above the key flags 8,
    // and its distance must keep its sign.
    const row rows[] = {
        {WM_CANCELMODE, 0, 0, "OnCancelMode"},
        {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "OnKeyDown 65 3 30"},
        {WM_KEYUP, 'B', MAKELPARAM(1, 0xC030), "OnKeyUp 66 1 49200"},
        {WM_CHAR, 'c', MAKELPARAM(2, 0x2E), "OnChar 99 2 46"},
        {WM_TIMER, 77, 0, "OnTimer 77"},
        {WM_MOUSEMOVE, 1, xy, "OnMouseMove 1 -3,-32768"},
        {WM_LBUTTONDOWN, 1, MAKELPARAM(10, 20), "OnLButtonDown 1 10,20"},
        {WM_LBUTTONUP, 0, MAKELPARAM(11, 21), "OnLButtonUp 0 11,21"},
        {WM_LBUTTONDBLCLK, 1, MAKELPARAM(12, 22), "OnLButtonDblClk 1 12,22"},
        {WM_RBUTTONDOWN, 2, MAKELPARAM(13, 23), "OnRButtonDown 2 13,23"},
        {WM_RBUTTONUP, 0, MAKELPARAM(14, 24), "OnRButtonUp 0 14,24"},
        {WM_RBUTTONDBLCLK, 2, xy, "OnRButtonDblClk 2 -3,-32768"},
        {WM_MOUSEWHEEL, (WPARAM(uint16_t(-120)) << 16) | 0x8, MAKELPARAM(400, 300), "OnMouseWheel 8 -120 400,300"},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.call);
        // A new handler for each row, so a text left by an earlier row cannot pass for this one's.
        decoding_handler h;
        bool handled = false;
        EXPECT_EQ(h.wndproc(r.message, r.wparam, r.lparam, handled), 0);
        EXPECT_EQ(h.last, r.call);
        EXPECT_TRUE(handled);
        // The same message again, now refused by the operation: handled must stay false, so that
        // the message can go elsewhere.
        h.answer = false;
        handled = false;
        h.wndproc(r.message, r.wparam, r.lparam, handled);
        EXPECT_FALSE(handled);
    }

    // WM_SETCURSOR: window from WPARAM, hit code and mouse message from LPARAM; 1 only when handled.
    decoding_handler h;
    bool handled = false;
    // The window 0x1234 prints as 4660 and WM_MOUSEMOVE as 512. Unlike the rows above, the result
    // itself is 1 here and falls to 0 when the operation refuses.
    EXPECT_EQ(h.wndproc(WM_SETCURSOR, 0x1234, MAKELPARAM(1, WM_MOUSEMOVE), handled), 1);
    EXPECT_EQ(h.last, "OnSetCursor 4660 1 512");
    EXPECT_TRUE(handled);
    h.answer = false;
    handled = false;
    EXPECT_EQ(h.wndproc(WM_SETCURSOR, 0x1234, MAKELPARAM(1, WM_MOUSEMOVE), handled), 0);
    EXPECT_FALSE(handled);

    // Anything else is left alone.
    h.last.clear();
    handled = false;
    EXPECT_EQ(h.wndproc(0x000F, 0, 0, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(h.last.empty());
}

TEST_F(HandlerTest, UndoAndRedoKeys)
{
    struct row
    {
        unsigned key;
        bool control;
        bool shift;
        const char *call; // empty: not handled
    };
    // Control is down in each row that is handled. Shift turns Z from undo into redo and changes
    // nothing for Y; Z and Y without Control, and Control with another key, are left alone.
    const row rows[] = {
        {'Z', true, false, "OnUndo"}, {'Z', true, true, "OnRedo"}, {'Y', true, false, "OnRedo"},
        {'Y', true, true, "OnRedo"},  {'Z', false, false, ""},     {'Y', false, true, ""},
        {'X', true, false, ""},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(std::string(1, char(r.key)) + (r.control ? " ctrl" : "") + (r.shift ? " shift" : ""));
        // As a 16-bit value -128 is 0xFF80, with the high bit set, which means the key is down.
        // Both keys are written for every row, so no state carries over.
        port.keys[platform::VK_CONTROL] = r.control ? int16_t(-128) : 0;
        port.keys[platform::VK_SHIFT] = r.shift ? int16_t(-128) : 0;
        log.clear();
        // This controller was never started and has no manager; the key decoding needs only the
        // installed port.
        recording_controller c(&log);
        bool handled = false;
        c.wndproc(platform::WM_KEYDOWN, r.key, 1, handled);
        EXPECT_EQ(handled, *r.call != 0);
        EXPECT_EQ(log.empty() ? std::string() : log.back(), std::string(r.call));
    }
}

namespace
{
// A hook that logs its name for each message it sees. Its result of 42 can be told from the 0 of
// an unhandled message, which shows that a hook's result is what the controller returns.
struct named_hook : controller_hook
{
    named_hook(controller *c, bool enabled, std::string name, std::vector<std::string> *log, bool handles)
        : controller_hook(c, enabled), name(std::move(name)), log(log), handles(handles)
    {
    }
    LRESULT wndproc(unsigned, WPARAM, LPARAM, bool &handled) override
    {
        log->push_back(name);
        // The flag is only ever raised, never cleared, so a hook that passes leaves it as it found
        // it.
        if (handles)
            handled = true;
        return handles ? 42 : 0;
    }
    std::string name;
    std::vector<std::string> *log;
    bool handles;
};
} // namespace

TEST_F(HandlerTest, HooksSeeMessagesNewestFirstAndTheFirstThatHandlesEndsTheRouting)
{
    recording_controller c(&log);
    // Construction attaches a hook, so the order of these three lines is the order of age. They
    // come after the controller and are therefore destroyed before it.
    named_hook oldest(&c, true, "oldest", &log, true);
    named_hook disabled(&c, false, "disabled", &log, true);
    named_hook newest(&c, true, "newest", &log, false);
    bool handled = false;
    EXPECT_EQ(c.wndproc(platform::WM_MOUSEMOVE, 0, 0, handled), 42);
    EXPECT_TRUE(handled);
    // The newest hook sees the message and passes, the disabled one is skipped although it would
    // handle it, and the oldest ends the routing.
    EXPECT_EQ(log, (std::vector<std::string>{"newest", "oldest"}));

    // With no hook handling it, the controller's own decoding applies.
    log.clear();
    // Now the newest hook is the only one enabled, and it passes. OnTerminate follows because the
    // controller's button operation ends the controller.
    oldest.enable(false);
    handled = false;
    c.wndproc(platform::WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2), handled);
    EXPECT_EQ(log, (std::vector<std::string>{"newest", "OnLButtonDown 1,2", "OnTerminate"}));

    // A copied hook is not linked anywhere.
    named_hook copy(oldest);
    EXPECT_EQ(copy.ctrlr(), &c);
}

TEST_F(HandlerTest, EndingControllers)
{
    bool refused_kept_running = false;
    int terminations_after_second = -1;
    auto *tool = new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        self.start(step);
        // Read inside the body because the controller lives on the handler's stack and is gone
        // once the handler ends. The start value of -1 would reveal that this point was never
        // reached.
        terminations_after_second = step.terminations;
    });
    tool->allow_cancel = false;
    ASSERT_TRUE(manager.start(tool));
    controller *step = manager.active_controller();
    ASSERT_NE(step, nullptr);

    // The handler refuses a cancel; force overrides it.
    EXPECT_FALSE(step->terminate(true, false));
    // Checked before the forced end below, which lets the handler finish and destroys the
    // controller; after that the pointer must not be used.
    refused_kept_running = manager.active_controller() == step && !step->is_terminated();
    EXPECT_TRUE(refused_kept_running);
    EXPECT_TRUE(step->terminate(true, true));
    EXPECT_EQ(terminations_after_second, 1);
    EXPECT_EQ(manager.active_handler(), nullptr);

    // A second terminate of an ended controller is true and calls nothing.
    std::vector<std::string> own_log;
    // Never started, and logging to its own list. Ending it still calls OnTerminate once, and the
    // later call with cancel set does not turn the finished controller into a cancelled one.
    recording_controller ended(&own_log);
    EXPECT_TRUE(ended.terminate(false, false));
    EXPECT_TRUE(ended.terminate(true, true));
    EXPECT_EQ(ended.terminations, 1);
    EXPECT_TRUE(ended.is_terminated());
    EXPECT_FALSE(ended.is_canceled());
}

TEST_F(HandlerTest, CancelledControllerReturnsFalseToItsHandler)
{
    // Starts at -1 to keep "start returned false" apart from "start never returned".
    int result = -1;
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        result = self.start(step) ? 1 : 0;
    })));
    manager.active_controller()->terminate(true, false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_live_handlers, 0);
}

TEST_F(HandlerTest, TerminateMessageInterruptsTheWaitingHandler)
{
    bool threw = false;
    bool after_start = false;
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        try
        {
            self.start(step);
            after_start = true;
        }
        catch (const handler_exception &)
        {
            // Notes the exception and passes it on, so the handler's stack unwinds and the waiting
            // controller is destroyed on the way.
            threw = true;
            throw;
        }
    })));
    // The terminate message is sent, not posted, so no pump is needed and the results can be
    // checked at once.
    EXPECT_TRUE(manager.terminate_handler());
    EXPECT_TRUE(threw);
    EXPECT_FALSE(after_start);
    EXPECT_EQ(manager.active_handler(), nullptr);
    EXPECT_EQ(g_live_handlers, 0);
    EXPECT_TRUE(port.called("send TerminateController"));
}

TEST_F(HandlerTest, StartingAControllerOnTheMainFiberDoesNothing)
{
    recording_controller step(&log);
    // Only a handler's fiber can wait for a controller. The refusal comes before the controller is
    // attached to the manager or any message is posted.
    EXPECT_FALSE(manager.start(step));
    EXPECT_EQ(step.handler_mgr(), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.active_controller(), nullptr);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(HandlerTest, AfterShutdownAHandlerThatStartsAControllerEndsAtOnce)
{
    // A handler waiting at shutdown is ended through the terminate message.
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        self.start(step);
    })));
    manager.terminate();
    EXPECT_EQ(manager.active_handler(), nullptr);

    bool reached_after = false;
    // Starting a handler still succeeds after shutdown, but its attempt to start a controller does
    // not return to the body, so the line after it is not reached.
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        self.start(step);
        reached_after = true;
    })));
    EXPECT_FALSE(reached_after);
    EXPECT_EQ(manager.active_handler(), nullptr);
    EXPECT_EQ(g_live_handlers, 0);
}

TEST_F(HandlerTest, AHandlerThatRefusesToEndKeepsRunningAndTheNewOneIsDeleted)
{
    auto *first = new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        self.start(step);
    });
    first->allow_terminate = false;
    ASSERT_TRUE(manager.start(first));
    EXPECT_FALSE(manager.is_handler_terminatable());
    bool second_ran = false;
    // The refused handler is deleted without being run, which leaves a live count of 1 for the
    // first.
    EXPECT_FALSE(manager.start(new function_handler([&](function_handler &) { second_ran = true; })));
    EXPECT_FALSE(second_ran);
    EXPECT_EQ(manager.active_handler(), first);
    EXPECT_EQ(g_live_handlers, 1);
    EXPECT_FALSE(manager.start(nullptr));

    // Once it allows it, the next start ends it first.
    first->allow_terminate = true;
    // One call does it all: the first handler is interrupted and deleted, then the second runs to
    // its end without waiting and is deleted too, so the count is 0.
    EXPECT_TRUE(manager.start(new function_handler([&](function_handler &) { second_ran = true; })));
    EXPECT_TRUE(second_ran);
    EXPECT_EQ(g_live_handlers, 0);
}

TEST_F(HandlerTest, AnyExceptionEndsTheHandlerNormally)
{
    // Has no base class, so catching std::exception alone would miss it. The two bodies cover both
    // kinds, and manager.start reports true for each.
    struct other_error
    {
    };
    int ran = 0;
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &) {
        ++ran;
        throw std::runtime_error("tool failed");
    })));
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &) {
        ++ran;
        throw other_error{};
    })));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(manager.active_handler(), nullptr);
    EXPECT_EQ(g_live_handlers, 0);
}

TEST_F(HandlerTest, TerminateControllerResumesTheHandlerWithTheFlagsAsTheyAre)
{
    int result = -1;
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller step(&log);
        result = self.start(step) ? 1 : 0;
    })));
    manager.terminate_controller();
    // The controller was not marked as cancelled, so its start returns true. Compare the cancelled
    // controller above, where terminate(true, false) makes start return false.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_live_handlers, 0);
}

TEST_F(HandlerTest, InformationTexts)
{
    // Shown by a controller: hidden when the controller ends.
    controller *step = nullptr;
    bool go_on = false;
    auto body = [&](function_handler &self) {
        recording_controller first(&log);
        step = &first;
        self.start(first);
        go_on = true;
        recording_controller second(&log);
        step = &second;
        self.start(second);
    };
    ASSERT_TRUE(manager.start(new function_handler(body)));
    step->show_information(L"controller text");
    EXPECT_EQ(manager.shown, L"controller text");
    // Resumes the body, which runs on to its second start before this returns; step then already
    // points at the second controller.
    step->terminate(false, false);
    EXPECT_TRUE(go_on);
    EXPECT_TRUE(manager.shown.IsEmpty());

    // ... unless an information timeout is pending; the timer then hides it.
    step->show_information(L"timed text");
    step->set_information_timeout(1500);
    EXPECT_EQ(port.timers.at(kInformationTimerId), 1500u);
    // This ends the second controller and with it the handler, yet the text stays because the
    // timeout is still pending.
    step->terminate(false, false);
    EXPECT_EQ(manager.shown, L"timed text");
    bool handled = false;
    // The fake port does not fire timers, so the message is delivered by hand. Handling it hides
    // the text and also kills the timer.
    manager.wndproc(platform::WM_TIMER, kInformationTimerId, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(manager.shown.IsEmpty());
    EXPECT_EQ(port.timers.count(kInformationTimerId), 0u);
    // Once the timer has stopped, its message is still taken but hides nothing more.
    const int hides = manager.hides;
    handled = false;
    manager.wndproc(platform::WM_TIMER, kInformationTimerId, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(manager.hides, hides);

    // Shown by a handler: it stays over its controllers and goes when the handler ends.
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        self.show_information(L"handler text");
        recording_controller c(&log);
        step = &c;
        self.start(c);
        recording_controller d(&log);
        step = &d;
        self.start(d);
    })));
    step->terminate(false, false);
    EXPECT_EQ(manager.shown, L"handler text");
    step->terminate(false, false);
    EXPECT_TRUE(manager.shown.IsEmpty());
}

TEST_F(HandlerTest, TimersAndCursorOfAController)
{
    recording_controller idle(&log);
    EXPECT_FALSE(idle.set_timer(7, 100)); // no manager yet
    controller *step = nullptr;
    ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
        recording_controller c(&log);
        step = &c;
        self.start(c);
    })));
    EXPECT_TRUE(step->set_timer(7, 100));
    EXPECT_EQ(port.timers.at(7), 100u);
    EXPECT_TRUE(step->kill_timer(7));
    EXPECT_FALSE(step->kill_timer(7));
    const point2i p = step->get_cursor_pos();
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 150);
    // Lets the handler finish while the local pointer its body refers to still exists.
    step->terminate(false, false);
}

TEST(WindowMessages, RegisteredNamesAreNumberedInOrderWithoutCase)
{
    EXPECT_EQ(g_msgTerminateController, 0xC000u);
    EXPECT_EQ(g_msgPostStartController, 0xC001u);
    EXPECT_EQ(RegisterWindowMessageW(L"orva::terminatecontroller"), 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"ORVA::POSTSTARTCONTROLLER"), 0xC001u);
    const unsigned fresh = RegisterWindowMessageW(L"Test::SomeOtherMessage");
    // Only a lower bound, since other code in the same program may have registered names already.
    // The next new name must get exactly one more, which shows that repeating a name in another
    // case uses up no number.
    EXPECT_GE(fresh, 0xC002u);
    EXPECT_EQ(RegisterWindowMessageW(L"test::someothermessage"), fresh);
    EXPECT_EQ(RegisterWindowMessageW(L"Test::YetAnother"), fresh + 1);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

TEST(WindowPort, WithoutAPortTheCallsDoNothing)
{
    // Holds only while no fake port is alive, which is why this test does without the fixture.
    ASSERT_EQ(get_window_port(), nullptr);
    EXPECT_FALSE(PostMessageW(kWindow, 1, 0, 0));
    EXPECT_EQ(SendMessageW(kWindow, 1, 0, 0), 0);
    EXPECT_EQ(SetTimer(kWindow, 5, 10), 0u);
    EXPECT_FALSE(KillTimer(kWindow, 5));
    EXPECT_EQ(GetKeyState(platform::VK_CONTROL), 0);
    // Starts away from zero, so the zeros below prove that the failed call cleared the point.
    point2i p{9, 9};
    EXPECT_FALSE(GetCursorPos(p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(WindowFromPoint(p), nullptr);
}

namespace
{
// Counts the memory mappings of the process, one per line of the Linux maps file. A file that
// cannot be opened counts as 0.
std::size_t mapping_count()
{
    std::ifstream maps("/proc/self/maps");
    std::size_t n = 0;
    std::string line;
    while (std::getline(maps, line))
        ++n;
    return n;
}
} // namespace

TEST_F(HandlerTest, AThousandHandlersLeaveNoStackMapped)
{
    // Warm up the allocator and the first fiber before counting.
    ASSERT_TRUE(manager.start(new function_handler([](function_handler &) {})));
    // Taken after one complete handler, so that mappings made once and kept are not counted as
    // growth.
    const std::size_t before = mapping_count();
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(manager.start(new function_handler([&](function_handler &self) {
            recording_controller step(&log);
            self.start(step);
        })));
        // Lets the handler run to its end, so each round creates and finishes one fiber that has
        // really waited, and no two handlers are alive together.
        manager.active_controller()->terminate(false, false);
        // Keeps the log from growing over the rounds, which could add heap mappings unrelated to
        // stacks.
        log.clear();
    }
    EXPECT_EQ(g_live_handlers, 0);
    // Each stack is two mappings (guard and stack); a leak of 1000 would show as 2000 more.
    EXPECT_LT(mapping_count(), before + 50);
}
