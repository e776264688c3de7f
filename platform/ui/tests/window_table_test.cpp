// The window table: creation and destruction, the queue, timers on the virtual clock, idle
// processing, modal loops, pre-translation, accelerators and the dispatch guard.
#include <platform/ui/dc.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace platform::ui
{
namespace
{
// One delivery as a window procedure saw it. The lParam is not kept, so two messages that differ
// just there compare equal. The defaulted comparison lets a test check a whole sequence, order
// included, with one EXPECT_EQ.
struct seen_message
{
    HWND window;
    unsigned message;
    WPARAM wparam;
    bool operator==(const seen_message &) const = default;
};

// A table with a recording procedure on every window it makes; a handler per message can be set.
struct WindowTable : ::testing::Test
{
    window_table table;
    std::vector<seen_message> seen;
    // Answers true to take the message, with the LRESULT it wrote as the procedure's result; false
    // passes the message on to default_handling. An empty function passes everything on.
    std::function<bool(HWND, unsigned, WPARAM, LPARAM, LRESULT &)> handler;

    // Makes a 100 by 50 window at the origin whose procedure records into seen. A parent adds
    // WS_CHILD; without one the window is top-level. The result is null when a handler refuses the
    // creation, which some tests provoke on purpose.
    HWND make(HWND parent = nullptr, int id = 0, uint32_t style = WS_VISIBLE, const wchar_t *cls = L"TestWindow")
    {
        // Registers the class on first use, since a test may call make several times on one table.
        // The test framework builds a new fixture for each test, so every test starts with an
        // empty table.
        if (table.find_class(L"TestWindow") == nullptr)
        {
            window_class c;
            c.name = L"TestWindow";
            table.register_class(c);
        }
        window_params params;
        params.class_name = cls;
        params.style = style | (parent != nullptr ? WS_CHILD : 0);
        params.rect = RECT{0, 0, 100, 50};
        params.parent = parent;
        params.id = id;
        HWND made = table.create_window(params, [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            // Recorded before the handler runs, so a message whose handler throws is still listed,
            // and one whose handler sends others stands ahead of them.
            seen.push_back({w, message, wparam});
            LRESULT answer = 0;
            if (handler && handler(w, message, wparam, lparam, answer))
                return answer;
            return table.default_handling(w, message, wparam, lparam);
        });
        // Tests start from painted windows.
        table.validate(made);
        return made;
    }
    std::vector<seen_message> only(unsigned message) const
    {
        std::vector<seen_message> out;
        for (const seen_message &s : seen)
            if (s.message == message)
                out.push_back(s);
        return out;
    }
};

TEST_F(WindowTable, CreationSendsItsMessagesAndDestructionGoesTopDownThenBottomUp)
{
    auto messages = [&] {
        std::vector<unsigned> out;
        for (const seen_message &s : seen)
            out.push_back(s.message);
        // Each reading empties the record, so the next expectation lists just what was delivered
        // since the previous one.
        seen.clear();
        return out;
    };
    HWND frame = make();
    ASSERT_NE(frame, nullptr);
    // Only the top-level window is asked for WM_GETMINMAXINFO; the child below skips it and ends
    // with WM_PARENTNOTIFY, which goes to its parent.
    EXPECT_EQ(messages(), (std::vector<unsigned>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    HWND child = make(frame, 7);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(messages(), (std::vector<unsigned>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_PARENTNOTIFY}));
    EXPECT_EQ(table.get_window_text(child), L"");
    seen.clear();
    // SWP_NOSIZE makes the two zero sizes count for nothing, so the width of 100 from make stays
    // and the right edge lands at 5 + 100 = 105. As the size is kept, WM_MOVE comes without a
    // WM_SIZE.
    table.set_window_pos(child, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(messages(), (std::vector<unsigned>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(table.window_rect(child).left, 5);
    EXPECT_EQ(table.window_rect(child).right, 105);
    EXPECT_EQ(table.child_by_id(frame, 7), child);
    EXPECT_EQ(table.parent(child), frame);
    EXPECT_TRUE(table.is_visible(child));

    seen.clear();
    ASSERT_TRUE(table.destroy_window(frame));
    std::vector<seen_message> order;
    for (const seen_message &s : seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.push_back(s);
    // WM_DESTROY reaches the parent while its children still exist, and WM_NCDESTROY reaches it
    // after theirs. Code that cleans up in either message relies on this order.
    const std::vector<seen_message> expected{
        {frame, WM_DESTROY, 0}, {child, WM_DESTROY, 0}, {child, WM_NCDESTROY, 0}, {frame, WM_NCDESTROY, 0}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(table.is_window(frame));
    EXPECT_FALSE(table.is_window(child));
    EXPECT_EQ(table.window_count(), 0u);
}

TEST_F(WindowTable, CreationFailsWhenNcCreateOrCreateRefuses)
{
    for (unsigned refused : {WM_NCCREATE, WM_CREATE})
    {
        seen.clear();
        handler = [refused](HWND, unsigned message, WPARAM, LPARAM, LRESULT &answer) {
            if (message != refused)
                return false;
            // The two messages refuse with different values: WM_NCCREATE with 0 and WM_CREATE with
            // -1. A 0 from WM_CREATE would mean success.
            answer = message == WM_NCCREATE ? 0 : -1;
            return true;
        };
        EXPECT_EQ(make(), nullptr) << refused;
        EXPECT_EQ(seen.back().message, WM_NCDESTROY) << refused;
        // A window refused at WM_NCCREATE gets WM_NCDESTROY alone. One refused at WM_CREATE had
        // already passed the first step, so it gets WM_DESTROY as well.
        EXPECT_EQ(only(WM_DESTROY).size(), refused == WM_CREATE ? 1u : 0u) << refused;
        EXPECT_EQ(table.window_count(), 0u);
    }
}

TEST_F(WindowTable, PostedArrivesAfterTheHandlerReturnsSentAtOnce)
{
    HWND a = make();
    HWND b = make();
    const unsigned first = WM_APP + 1, posted = WM_APP + 2, sent = WM_APP + 3;
    handler = [&](HWND w, unsigned message, WPARAM, LPARAM, LRESULT &) {
        if (w == a && message == first)
        {
            table.post(b, posted);
            table.send(b, sent);
            seen.push_back({a, WM_NULL, 0}); // marks the handler's end
            return true;
        }
        return false;
    };
    seen.clear();
    table.post(a, first);
    // The count covers messages taken from the queue, here first and posted. The sent one goes
    // straight to the procedure of b inside the handler of a and is not counted, which is why it
    // is recorded before the WM_NULL marker.
    EXPECT_EQ(table.run_waiting(), 2u);
    const std::vector<seen_message> expected{{a, first, 0}, {b, sent, 0}, {a, WM_NULL, 0}, {b, posted, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(WindowTable, TimersFireInDueOrderAsTheClockAdvancesAndKilledOnesNever)
{
    HWND a = make();
    HWND b = make();
    // Due times from 0 ms: timer 100 at 30, timer 101 at 20 and again at 40, timer -256 at 25.
    // Timer 5 would be due at 10 but is killed first. So nothing fires up to 19 ms, and the
    // advance to 40 gives 101, -256, 100, 101, a timer due exactly at the end included.
    table.set_timer(a, 100, 30);
    table.set_timer(a, 101, 20);
    table.set_timer(b, -256, 25);
    table.set_timer(b, 5, 10);
    table.kill_timer(b, 5);
    seen.clear();
    table.advance(19);
    EXPECT_TRUE(only(WM_TIMER).empty());
    table.advance(21); // to 40 ms
    const std::vector<seen_message> expected{{a, WM_TIMER, 101},
                                             {b, WM_TIMER, static_cast<WPARAM>(intptr_t{-256})},
                                             {a, WM_TIMER, 100},
                                             {a, WM_TIMER, 101}};
    EXPECT_EQ(only(WM_TIMER), expected);
    EXPECT_EQ(table.tick_count(), 40u);
    // The process-wide tick clock follows the table's virtual time, so code that reads the clock
    // without knowing the table sees the same 40 ms.
    EXPECT_EQ(get_tick_clock().tick_count(), 40u);

    seen.clear();
    table.kill_timer(a, 100);
    table.kill_timer(a, 101);
    table.kill_timer(b, -256);
    table.advance(1000);
    EXPECT_TRUE(only(WM_TIMER).empty());
}

TEST_F(WindowTable, DoEventsWithQuitQueuedAnswersFalseAndLeavesQuitQueued)
{
    HWND a = make();
    table.post(a, WM_APP);
    table.post_quit(3);
    seen.clear();
    // The pump dispatches the WM_APP that stands before the quit, then answers false on meeting
    // WM_QUIT, so that a caller inside a long operation knows to stop while the outer loop can
    // still find the quit.
    EXPECT_FALSE(table.pump_waiting());
    EXPECT_EQ(only(WM_APP).size(), 1u);
    MSG message;
    ASSERT_TRUE(table.peek(message));
    EXPECT_EQ(message.message, WM_QUIT);
    // The quit left in the queue carries 0, not the 3 given to post_quit. The exit code does not
    // outlast the pump.
    EXPECT_EQ(message.wParam, 0u);
    // The peek above took the quit out of the queue, so the next pump finds nothing that ends it
    // and answers true.
    EXPECT_TRUE(table.pump_waiting());
}

TEST_F(WindowTable, AWindowDestroyingItselfInItsHandlerStaysUntilTheHandlerReturns)
{
    HWND a = make();
    bool alive_inside = false;
    handler = [&](HWND w, unsigned message, WPARAM, LPARAM, LRESULT &) {
        if (message != WM_APP)
            return false;
        table.destroy_window(w);
        // Inside the handler the window is already no window to callers, yet the table still keeps
        // its record as dead, because the procedure now running belongs to it.
        alive_inside = table.is_dead(w) && !table.is_window(w);
        // Default handling of a window that is gone does nothing.
        table.default_handling(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
        return true;
    };
    table.post(a, WM_APP);
    table.post(a, WM_APP + 1);
    table.run_waiting();
    EXPECT_TRUE(alive_inside);
    // Once the handler has returned the record itself is gone, so the handle is not even dead any
    // more. The second posted message went with the window and is not delivered.
    EXPECT_FALSE(table.is_dead(a));
    EXPECT_TRUE(only(WM_APP + 1).empty());
    EXPECT_EQ(table.window_count(), 0u);
}

TEST_F(WindowTable, AcceleratorTurnsCtrlZIntoACommandThatNeverReachesTheFocus)
{
    HWND frame = make();
    HWND edit = make(frame, 1);
    // The entry matches the virtual key Z while Ctrl is held. The table is attached to the frame
    // although the focus is in its child, so the key is translated for an ancestor of the focused
    // window.
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'Z', 40001}};
    table.set_window_accelerators(frame, table.create_accelerator_table(entries, 1));
    table.set_focus(edit);
    seen.clear();
    table.set_key_state(VK_CONTROL, true);
    table.post_key_down('Z');
    table.run_waiting();
    // The high word 1 of the wParam marks a command that came from an accelerator; the low word is
    // the command from the entry.
    const std::vector<seen_message> expected{{frame, WM_COMMAND, MAKEWPARAM(40001, 1)}};
    EXPECT_EQ(only(WM_COMMAND), expected);
    for (const seen_message &s : seen)
        EXPECT_NE(s.window, edit) << s.message;

    // Without Ctrl the key goes to the focused window, and its character after it.
    seen.clear();
    table.set_key_state(VK_CONTROL, false);
    table.post_key_down('Z');
    table.run_waiting();
    // The key is posted as the virtual key 'Z', and the character made from it is the small 'z'
    // because Shift is not held.
    const std::vector<seen_message> typed{{edit, WM_KEYDOWN, 'Z'}, {edit, WM_CHAR, 'z'}};
    EXPECT_EQ(seen, typed);
}

// Keys typed faster than they are handled: each key message sees the keys as they were when it
// was typed, so Ctrl still holds for its Z though it was let go before the Z was handled.
TEST_F(WindowTable, AKeyMessageSeesTheKeyStatesOfItsOwnTime)
{
    HWND edit = make();
    table.set_focus(edit);
    std::vector<bool> control_with_z;
    handler = [&](HWND, unsigned message, WPARAM wparam, LPARAM, LRESULT &)
    {
        if (message == WM_KEYDOWN && wparam == 'Z')
            control_with_z.push_back(table.get_key_state(VK_CONTROL) < 0);
        return false;
    };
    // All five messages are queued before any is handled: Ctrl down, Z down, Z up, Ctrl up, Z
    // down. The first Z must see Ctrl held and the second must not, hence true then false. Reading
    // the latest state instead would give the same answer for both.
    for (const int key : {VK_CONTROL, int('Z')})
        table.post_key_down(key);
    for (const int key : {int('Z'), VK_CONTROL})
        table.post_key_up(key);
    table.post_key_down('Z');
    table.run_waiting();
    EXPECT_EQ(control_with_z, (std::vector<bool>{true, false}));
    EXPECT_EQ(table.get_key_state(VK_CONTROL), 0) << "Ctrl is up once its release is handled";
}

TEST_F(WindowTable, PreTranslateWalksTheParentChainAndCanTakeTheMessage)
{
    HWND frame = make();
    HWND pane = make(frame, 1);
    HWND button = make(pane, 2);
    std::vector<HWND> asked;
    // The hook is asked for the target first and then for each parent in turn, until it answers
    // true; a message taken this way is not dispatched.
    table.set_pre_translate_hook([&](HWND w, MSG &message) {
        asked.push_back(w);
        return w == pane && message.message == WM_APP;
    });
    seen.clear();
    table.post(button, WM_APP);
    table.post(button, WM_APP + 1);
    table.run_waiting();
    // WM_APP asks button and pane, where it is taken, so the frame is not asked. The next message
    // is taken by nobody and asks all three before it reaches the button.
    const std::vector<HWND> expected{button, pane, button, pane, frame};
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(only(WM_APP).empty());
    EXPECT_EQ(only(WM_APP + 1).size(), 1u);
}

TEST_F(WindowTable, IdleSendsUpdateMessagesThenTheCommandUpdatePass)
{
    HWND frame = make();
    HWND bar = make(frame, 1);
    make(nullptr, 0, 0); // hidden: left out
    std::vector<long> passes;
    table.set_idle_hook([&](long count) {
        passes.push_back(count);
        return false;
    });
    seen.clear();
    // The hook says it has no more idle work, and on_idle passes that false back to its caller.
    EXPECT_FALSE(table.on_idle(0));
    // The wParam 1 asks the receivers to disable commands that have no handler. The parent comes
    // before its child, and the hidden top-level window gets nothing.
    const std::vector<seen_message> expected{{frame, WM_IDLEUPDATECMDUI, 1}, {bar, WM_IDLEUPDATECMDUI, 1}};
    EXPECT_EQ(only(WM_IDLEUPDATECMDUI), expected);
    EXPECT_EQ(passes, std::vector<long>{0});
}

TEST_F(WindowTable, ModalLoopsNestAndEndInnermostFirst)
{
    HWND outer = make();
    HWND inner = make();
    std::vector<int> results;
    handler = [&](HWND w, unsigned message, WPARAM, LPARAM, LRESULT &) {
        if (w == outer && message == WM_APP)
        {
            table.post(inner, WM_APP + 1);
            // This call blocks inside the handler of outer until the inner loop ends, and that
            // inner loop dispatches the message posted just above. So 1 is stored first, and the 2
            // for outer is stored after this handler has returned.
            results.push_back(table.run_modal_loop(inner));
            table.end_modal_loop(outer, 2);
            return true;
        }
        if (w == inner && message == WM_APP + 1)
        {
            table.end_modal_loop(inner, 1);
            return true;
        }
        return false;
    };
    table.post(outer, WM_APP);
    results.push_back(table.run_modal_loop(outer));
    EXPECT_EQ(results, (std::vector<int>{1, 2}));
    EXPECT_FALSE(table.in_modal_loop(outer));
}

TEST_F(WindowTable, TheMessageLoopRunsIdleWhenEmptyAndEndsWithTheQuitCode)
{
    HWND w = make();
    std::vector<std::string> order;
    table.set_idle_hook([&](long count) {
        order.push_back("idle " + std::to_string(count));
        // True asks for another idle pass. Pass 0 answers true and pass 1 false, after which the
        // loop has nothing left to do and turns to the wait hook.
        return count < 1;
    });
    handler = [&](HWND, unsigned message, WPARAM, LPARAM, LRESULT &) {
        if (message == WM_APP)
        {
            order.push_back("app");
            table.post_quit(7);
            return true;
        }
        return false;
    };
    // The user's action comes when the loop would wait.
    int waits = 0;
    table.set_wait_hook([&] {
        ++waits;
        // The answer tells the loop whether something arrived. Here the post succeeds, so the loop
        // goes on and handles WM_APP, whose handler queues the quit with code 7.
        return table.post(w, WM_APP);
    });
    EXPECT_EQ(table.run_message_loop(), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"idle 0", "idle 1", "app"}));
    EXPECT_EQ(waits, 1);
}

TEST_F(WindowTable, ModalLoopEndsOnQuitAndPostsItAgain)
{
    HWND dialog = make();
    table.post_quit(5);
    // A loop ended by a quit answers -1, not a dialog result, and puts the quit back so that the
    // loops around it end too. As after pump_waiting, the code 5 has become 0.
    EXPECT_EQ(table.run_modal_loop(dialog), -1);
    MSG message;
    ASSERT_TRUE(table.peek(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowTable, TheGuardCatchesAndCreationAndPaintingAnswerForIt)
{
    std::vector<unsigned> caught;
    // The guard must run call itself and answer whether it finished. A false tells the table that
    // the procedure failed and gave no usable result.
    table.set_dispatch_guard([&](const MSG &message, const std::function<void()> &call) {
        try
        {
            call();
            return true;
        }
        catch (const std::exception &)
        {
            caught.push_back(message.message);
            return false;
        }
    });
    handler = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT &) -> bool {
        if (message == WM_CREATE)
            throw std::runtime_error("no");
        return false;
    };
    // The exception in WM_CREATE counts as a refusal: make answers null and no half-made window
    // stays in the table.
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(table.window_count(), 0u);

    handler = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT &) -> bool {
        if (message == WM_PAINT || message == WM_APP)
            throw std::bad_alloc();
        return false;
    };
    HWND w = make();
    ASSERT_NE(w, nullptr);
    table.invalidate(w);
    table.post(w, WM_APP);
    table.post(w, WM_APP + 1);
    table.run_waiting();
    // The update region counts as painted even though WM_PAINT threw. Were it still pending, the
    // same paint would come again and run_waiting might not end.
    EXPECT_FALSE(table.paint_pending(w));
    // The paint comes last although the window was invalidated before the posts, because WM_PAINT
    // is made when no posted message is left.
    EXPECT_EQ(caught, (std::vector<unsigned>{WM_CREATE, WM_APP, WM_PAINT}));
    EXPECT_EQ(only(WM_APP + 1).size(), 1u);
}

TEST_F(WindowTable, WithoutAGuardExceptionsPassToTheCaller)
{
    HWND w = make();
    handler = [](HWND, unsigned message, WPARAM, LPARAM, LRESULT &) -> bool {
        if (message == WM_APP)
            throw std::runtime_error("through");
        return false;
    };
    EXPECT_THROW(table.send(w, WM_APP), std::runtime_error);
    // The window still works afterwards.
    table.set_window_text(w, L"still");
    EXPECT_EQ(table.get_window_text(w), L"still");
}

TEST_F(WindowTable, FocusEnableAndVisibilitySendTheirMessages)
{
    HWND frame = make();
    HWND a = make(frame, 1);
    HWND b = make(frame, 2);
    table.set_focus(a);
    seen.clear();
    table.set_focus(b);
    // The window losing the focus is told first, and each wParam names the other window of the
    // pair.
    const std::vector<seen_message> expected{{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)},
                                             {b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)}};
    EXPECT_EQ(seen, expected);
    // The answer says whether the window was disabled before the call, not whether the call
    // worked: false here and true when it is enabled again. Disabling the focused window also
    // takes the focus away from it.
    EXPECT_FALSE(table.enable_window(b, false));
    EXPECT_EQ(table.get_focus(), nullptr);
    EXPECT_TRUE(table.enable_window(b, true));
    EXPECT_TRUE(table.is_enabled(b));
    table.show_window(frame, SW_HIDE);
    EXPECT_FALSE(table.is_visible(a));
    // Hiding the frame hides its children without touching their own style bit, so they show again
    // with the frame.
    EXPECT_EQ(table.style(a) & WS_VISIBLE, WS_VISIBLE);
}

TEST_F(WindowTable, AnotherThreadPostsToTheQueueAndItsSendRunsOnTheWindowsThread)
{
    HWND w = make();
    std::thread::id handled_on;
    handler = [&](HWND, unsigned message, WPARAM, LPARAM, LRESULT &answer) {
        if (message != WM_APP)
            return false;
        handled_on = std::this_thread::get_id();
        answer = 42;
        return true;
    };
    LRESULT sent = 0;
    std::thread worker([&] {
        sent = table.send(w, WM_APP);
        table.post(w, WM_APP + 1);
    });
    MSG message;
    // The worker's send waits for this thread, which runs the procedure while it is inside
    // get_message. The loop ends with the message the worker posts after its send was answered.
    do
        ASSERT_TRUE(table.get_message(message));
    while (message.message != WM_APP + 1);
    // Joining first makes the worker's write to sent complete and visible before it is read here.
    worker.join();
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(handled_on, std::this_thread::get_id());
}

TEST_F(WindowTable, SettingsStartWithThePlatformDefaults)
{
    EXPECT_EQ(table.sys_color(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(table.sys_color(COLOR_BTNFACE), 0xF0F0F0u);
    // Colours hold blue in the high byte and red in the low one, so 0xD77800 is red 0x00, green
    // 0x78, blue 0xD7.
    EXPECT_EQ(table.sys_color(COLOR_HIGHLIGHT), 0xD77800u);
    EXPECT_EQ(table.screen_dpi(), 96);
    EXPECT_EQ(table.sys_metric(SM_CXSCREEN), 1920);
    EXPECT_EQ(table.sys_metric(SM_CYSCREEN), 1080);
    table.set_sys_color(COLOR_WINDOW, 0x123456);
    EXPECT_EQ(table.sys_color(COLOR_WINDOW), 0x123456u);
    table.message_beep(MB_ICONWARNING);
    EXPECT_EQ(table.beeps(), std::vector<uint32_t>{MB_ICONWARNING});
    EXPECT_EQ(get_window_host(), &table);

    // The forced foreground switch leaves the window on top, in front and not topmost.
    HWND back = make();
    HWND front = make();
    // The newest top-level window starts on top, so back really is behind front before it is
    // forced forward.
    EXPECT_EQ(table.top_level_windows().front(), front);
    EXPECT_TRUE(table.force_foreground_window(back));
    EXPECT_EQ(table.foreground_window(), back);
    EXPECT_EQ(table.active_window(), back);
    EXPECT_EQ(table.top_level_windows().front(), back);
    EXPECT_EQ(table.ex_style(back) & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(table.forced_foreground_count(), 1u);
}
TEST_F(WindowTable, IconsAreKeptAndTheDefaultPlaceFitsAnyScreen)
{
    HWND window = make();
    int small = 0, big = 0;
    // The wParam picks the slot, 1 for the big icon and 0 for the small, and the answer is the
    // icon that slot held before. Hence the first two calls answer 0 and the third answers the big
    // icon. The addresses of two local integers serve as distinct handles.
    EXPECT_EQ(table.send(window, WM_SETICON, 1, reinterpret_cast<LPARAM>(&big)), 0);
    EXPECT_EQ(table.send(window, WM_SETICON, 0, reinterpret_cast<LPARAM>(&small)), 0);
    EXPECT_EQ(table.send(window, WM_SETICON, 1, reinterpret_cast<LPARAM>(&big)), reinterpret_cast<LRESULT>(&big));
    EXPECT_EQ(table.window_icon(window, true), &big);
    EXPECT_EQ(table.window_icon(window, false), &small);
    EXPECT_EQ(table.send(window, WM_GETICON, 2, 0), reinterpret_cast<LRESULT>(&small));
    EXPECT_EQ(table.send(window, WM_SETICON, 7, reinterpret_cast<LPARAM>(&big)), 0);

    // Three quarters of the work area each way, in its middle, on screens of every size.
    struct screen
    {
        RECT work;
        RECT expected;
    };
    // For 1024 by 768 the window is 768 by 576, so its left edge is (1024 - 768) / 2 = 128 and its
    // right edge 896. The third screen does not start at the origin: 800 wide from 100 gives 600
    // wide from 200. On a one-pixel screen three quarters round down to 0 and the rectangle is
    // empty.
    const screen screens[] = {{{0, 0, 1024, 768}, {128, 96, 896, 672}},
                              {{0, 0, 3840, 2160}, {480, 270, 3360, 1890}},
                              {{100, 30, 900, 630}, {200, 105, 800, 555}},
                              {{0, 0, 1, 1}, {0, 0, 0, 0}}};
    for (const screen &s : screens)
    {
        table.set_work_area(s.work);
        const RECT r = table.default_window_rect();
        EXPECT_EQ(r.left, s.expected.left);
        EXPECT_EQ(r.top, s.expected.top);
        EXPECT_EQ(r.right, s.expected.right);
        EXPECT_EQ(r.bottom, s.expected.bottom);
    }

    // Shown maximised a top-level window fills the work area; shown normal, it is back in place.
    table.set_work_area(RECT{0, 0, 1024, 768});
    table.set_window_pos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER);
    table.show_window(window, SW_SHOWMAXIMIZED);
    RECT r = table.window_rect(window);
    // Width and height are packed into one number so that a single check covers both, which works
    // while the height stays below 10000.
    EXPECT_EQ((r.right - r.left) * 10000 + (r.bottom - r.top), 1024 * 10000 + 768);
    EXPECT_NE(table.style(window) & WS_MAXIMIZE, 0u);
    table.show_window(window, SW_SHOWNORMAL);
    r = table.window_rect(window);
    EXPECT_EQ(r.left * 1000 + r.top, 10 * 1000 + 20);
    EXPECT_EQ((r.right - r.left) * 10000 + (r.bottom - r.top), 300 * 10000 + 200);
    EXPECT_EQ(table.style(window) & WS_MAXIMIZE, 0u);
}

TEST_F(WindowTable, EachWindowHasItsInputContextUntilItIsDetached)
{
    HWND a = make();
    HWND b = make();
    const HIMC own = table.input_context(a);
    ASSERT_NE(own, nullptr);
    // Contexts are not shared: detaching or replacing that of one window leaves the other window's
    // alone.
    EXPECT_NE(table.input_context(b), own);
    // Detaching answers the context the window had; a second detach answers none.
    EXPECT_EQ(table.associate_input_context(a, nullptr), own);
    EXPECT_EQ(table.input_context(a), nullptr);
    EXPECT_EQ(table.associate_input_context(a, nullptr), nullptr);
    // Answers null because nothing was attached at this moment; the context passed in is then the
    // window's again.
    EXPECT_EQ(table.associate_input_context(a, own), nullptr);
    EXPECT_EQ(table.input_context(a), own);
    table.destroy_window(a);
    EXPECT_EQ(table.input_context(a), nullptr);
}

} // namespace
} // namespace platform::ui

namespace platform::ui
{
namespace
{
// A display's backend as the table sees it: waits that record their deadline and end when woken
// (or, with nothing to wake them, when the test says input came), and its services.
class recording_backend final : public ui_backend
{
public:
    void wait(int timeout_ms) override
    {
        std::unique_lock<std::mutex> hold(lock);
        timeouts.push_back(timeout_ms);
        // A timeout of 0 is a mere poll. It is recorded but does not block, and it leaves a wake
        // that already came for the next real wait.
        if (timeout_ms == 0)
            return;
        // A negative timeout means no deadline; the 2000 ms cap keeps a missed wake from hanging
        // the test. The predicate also catches a wake that came before the wait began, which a
        // bare wait would lose.
        woken.wait_for(hold, std::chrono::milliseconds(timeout_ms < 0 ? 2000 : timeout_ms), [this] { return awake; });
        awake = false;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> hold(lock);
        awake = true;
        ++wakes;
        woken.notify_all();
    }
    void capture_changed(HWND window) override { captures.push_back(window); }
    bool work_area(const RECT &near, RECT &area) override
    {
        // Plays two monitors side by side, split at x = 1000, with different heights so that a
        // test can tell which one answered.
        area = near.left >= 1000 ? RECT{1000, 0, 2000, 700} : RECT{0, 0, 1000, 740};
        return true;
    }
    int screen_dpi() override { return 120; }

    std::mutex lock;
    std::condition_variable woken;
    bool awake = false;
    int wakes = 0;
    std::vector<int> timeouts;
    std::vector<HWND> captures;
};
} // namespace

// A window's region decides where the mouse finds it; a rounded rectangle's corners are cut by
// quarter ellipses. Headless the alpha is recorded and blending counts as possible.
TEST_F(WindowTable, RegionsShapeWhereAWindowIsAndAlphaIsRecorded)
{
    CRgn rounded;
    ASSERT_TRUE(rounded.CreateRoundRectRgn(0, 0, 100, 50, 20, 20));
    // The corners are circles of radius 10 around points like (10,10). Pixel (2,2) is out, as 8*8
    // + 8*8 = 128 exceeds 100, while (3,3) is in with 49 + 49 = 98. The right and bottom edges are
    // exclusive: x = 99 can be inside, x = 100 cannot.
    const struct
    {
        int x, y;
        bool inside;
    } pixels[] = {{0, 0, false}, {2, 2, false}, {10, 0, true}, {0, 10, true}, {50, 25, true},
                  {99, 49, false}, {89, 49, true}, {99, 39, true}, {100, 25, false}, {3, 3, true}};
    for (const auto &p : pixels)
        EXPECT_EQ(rounded.PtInRegion(p.x, p.y), p.inside) << p.x << "," << p.y;
    const std::vector<RECT> rects = rounded.GetRects();
    ASSERT_FALSE(rects.empty());
    RECT box{};
    rounded.GetRgnBox(&box);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 50);

    const HWND below = make();
    const HWND shaped = make();
    // Both windows cover the same rectangle, so whichever is found at a point depends on the
    // stacking order and the region alone.
    table.set_window_pos(shaped, HWND_TOP, 0, 0, 100, 50, SWP_NOACTIVATE);
    EXPECT_EQ(table.window_from_point({0, 0}), shaped) << "no region: the whole rectangle";
    ASSERT_TRUE(table.set_window_region(shaped, rects));
    std::vector<RECT> kept;
    ASSERT_TRUE(table.window_region(shaped, kept));
    EXPECT_EQ(kept.size(), rects.size());
    EXPECT_EQ(table.window_from_point({0, 0}), below) << "the cut corner shows the window below";
    EXPECT_EQ(table.window_from_point({50, 25}), shaped);
    // An empty list removes the region instead of leaving a window with no area, so the whole
    // rectangle is found again.
    ASSERT_TRUE(table.set_window_region(shaped, {}));
    EXPECT_FALSE(table.window_region(shaped, kept));
    EXPECT_EQ(table.window_from_point({0, 0}), shaped);

    EXPECT_TRUE(table.can_set_transparent(shaped));
    EXPECT_EQ(table.window_alpha(shaped), 255);
    ASSERT_TRUE(table.set_window_alpha(shaped, 40));
    EXPECT_EQ(table.window_alpha(shaped), 40);
}

TEST(WindowTableBackend, TheLoopWaitsThroughTheBackendAndOtherThreadsWakeIt)
{
    // On the system clock waits take real time and go to the backend, unlike the fixture's table,
    // whose time moves when a test advances it.
    window_table table(window_table::clock_kind::system_clock);
    recording_backend native;
    EXPECT_EQ(table.set_backend(&native), nullptr);
    window_class cls;
    cls.name = L"BackendProbe";
    ASSERT_TRUE(table.register_class(cls));
    window_params params;
    params.class_name = L"BackendProbe";
    params.style = WS_VISIBLE;
    const HWND w = table.create_window(params);
    ASSERT_NE(w, nullptr);
    // Empties the queue of what creation left behind, so that the next get_message has to wait.
    while (table.run_waiting() > 0)
    {
    }

    // A post from another thread ends a wait without a deadline.
    std::thread poster(
        [&]
        {
            // The delay gives the main thread time to enter its wait, so the post has a wait to
            // end and the first recorded timeout is the unlimited -1.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            table.post(w, WM_APP, 9, 0);
        });
    MSG message{};
    ASSERT_TRUE(table.get_message(message));
    poster.join();
    EXPECT_EQ(message.message, WM_APP);
    EXPECT_GE(native.wakes, 1);
    ASSERT_FALSE(native.timeouts.empty());
    EXPECT_EQ(native.timeouts.front(), -1);

    // With a timer, the wait's deadline is the timer's; a post from the same thread wakes nothing.
    native.timeouts.clear();
    const int wakes = native.wakes;
    table.set_timer(w, 1, 200);
    table.post(w, WM_APP + 1);
    ASSERT_TRUE(table.get_message(message));
    EXPECT_EQ(message.message, WM_APP + 1);
    ASSERT_TRUE(table.get_message(message));
    EXPECT_EQ(message.message, WM_TIMER);
    ASSERT_FALSE(native.timeouts.empty());
    // The wait is bounded by the time left until the timer is due, which is at most its 200 ms
    // period and less by whatever has passed since it was set.
    EXPECT_GT(native.timeouts.front(), 0);
    EXPECT_LE(native.timeouts.front(), 200);
    EXPECT_EQ(native.wakes, wakes);

    // DoEvents asks for what came meanwhile without waiting.
    native.timeouts.clear();
    EXPECT_TRUE(table.pump_waiting());
    EXPECT_EQ(native.timeouts, std::vector<int>{0});

    // Services answer from the display.
    EXPECT_EQ(table.screen_dpi(), 120);
    EXPECT_EQ(table.monitor_work_area(RECT{1200, 10, 1300, 50}).left, 1000);
    EXPECT_EQ(table.monitor_work_area(RECT{10, 10, 50, 50}).bottom, 740);
    table.set_capture(w);
    table.release_capture();
    // Releasing the capture is reported as a change to a null window, so the backend hears of both
    // ends.
    EXPECT_EQ(native.captures, (std::vector<HWND>{w, nullptr}));

    // Answers the backend that was installed and detaches it. This has to come before the end of
    // the test: native is declared after table and so destroyed first, and the table must not keep
    // a pointer to it.
    EXPECT_EQ(table.set_backend(nullptr), &native);
    EXPECT_EQ(table.screen_dpi(), 96);
}
} // namespace platform::ui
