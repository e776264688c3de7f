// The headless window host: procedures, the message queue with paint coalescing and timers on the
// virtual clock, and the recorded window state.
#include <platform/headless_host.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{
// One message as a window procedure received it, kept so that order and arguments can be checked
// afterwards.
struct seen
{
    unsigned id;
    WPARAM wparam;
    LPARAM lparam;
};
} // namespace

TEST(HeadlessHost, InstallsItselfAndGivesBack)
{
    // The host installs itself on construction, and its destructor puts back both the previous
    // host and the system tick clock, hence the inner scope.
    window_host *before = get_window_host();
    {
        headless_host host;
        EXPECT_EQ(get_window_host(), &host);
        EXPECT_EQ(&get_tick_clock(), &host);
        host.set_time(1234);
        EXPECT_EQ(GetTickCount(), 1234u);
        // The counter advances 1000000 per millisecond: 1234 ms give 1234000000.
        EXPECT_EQ(host.performance_counter(), 1234000000);
    }
    EXPECT_EQ(get_window_host(), before);
    EXPECT_EQ(&get_tick_clock(), &system_tick_clock());
    // The unsigned difference stays right even if the 32-bit count wraps between the two calls.
    const uint32_t a = GetTickCount();
    EXPECT_LE(GetTickCount() - a, 1000u);
}

TEST(HeadlessHost, QueueOrderPaintAndTimers)
{
    headless_host host;
    HWND w = host.create_window(160, 120);
    std::vector<seen> log;
    host.set_procedure(w, [&](HWND, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT {
        log.push_back({id, wp, lp});
        return 0;
    });

    EXPECT_TRUE(host.invalidate(w));
    EXPECT_TRUE(host.invalidate(w));
    EXPECT_TRUE(host.post(w, WM_KEYDOWN, VK_F5, 0));
    EXPECT_EQ(host.set_timer(w, -3, 50), static_cast<UINT_PTR>(-3));
    EXPECT_EQ(host.set_timer(w, 7, 20), 7u);
    // The key arrives before the paint although it was posted later, because painting waits until
    // posted messages are done. Neither timer is due, since virtual time has not moved.
    EXPECT_EQ(host.run(), 2u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, WM_KEYDOWN);
    EXPECT_EQ(log[1].id, WM_PAINT) << "two invalidations give one paint";

    log.clear();
    // After 60 ms timer 7 has passed its 20 ms period three times, yet it fires once, so missed
    // periods do not pile up. It was due at 20 and timer -3 at 50, which gives the order.
    host.advance(60);
    EXPECT_EQ(host.run(), 2u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, WM_TIMER);
    EXPECT_EQ(log[0].wparam, 7u) << "the timer due first fires first";
    EXPECT_EQ(static_cast<intptr_t>(log[1].wparam), -3);
    EXPECT_EQ(host.run(), 0u);

    log.clear();
    EXPECT_TRUE(host.kill_timer(w, 7));
    EXPECT_FALSE(host.kill_timer(w, 7));
    // Another full period makes timer -3 due again, so timers repeat until killed.
    host.advance(50);
    host.run();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(static_cast<intptr_t>(log[0].wparam), -3);
}

TEST(HeadlessHost, ProceduresChainAndGiveBack)
{
    headless_host host;
    HWND w = host.create_window(10, 10);
    std::string trace;
    host.set_procedure(w, [&](HWND, unsigned, WPARAM, LPARAM) -> LRESULT {
        trace += "own ";
        return 1;
    });
    // Procedures stack up: default_handling passes the message to the one set before, which
    // returns 1, and the view adds 10 to make 11.
    window_procedure previous = host.set_procedure(w, [&](HWND h, unsigned m, WPARAM wp, LPARAM lp) -> LRESULT {
        trace += "view ";
        return host.default_handling(h, m, wp, lp) + 10;
    });
    EXPECT_TRUE(static_cast<bool>(previous));
    EXPECT_EQ(host.send(w, WM_SIZE, 0, 0), 11);
    EXPECT_EQ(trace, "view own ");
    // Each restore removes the top procedure. After two of them none is left, the third fails, and
    // a message sent then gives 0.
    EXPECT_TRUE(host.restore_procedure(w));
    trace.clear();
    EXPECT_EQ(host.send(w, WM_SIZE, 0, 0), 1);
    EXPECT_EQ(trace, "own ");
    EXPECT_TRUE(host.restore_procedure(w));
    EXPECT_FALSE(host.restore_procedure(w));
    EXPECT_EQ(host.send(w, WM_SIZE, 0, 0), 0);
}

TEST(HeadlessHost, ResizeDestroyAndRecordedState)
{
    headless_host host;
    HWND w = host.create_window(160, 120, 100, 200);
    std::vector<seen> log;
    host.set_procedure(w, [&](HWND, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT {
        log.push_back({id, wp, lp});
        return 0;
    });
    // The size message is sent during the call, not queued, so it is in the log without run(). The
    // width is in the low word, the height in the high word.
    EXPECT_TRUE(host.resize(w, 320, 240));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, WM_SIZE);
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(log[0].lparam)), 320);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(log[0].lparam)), 240);
    RECT r{};
    EXPECT_TRUE(host.client_rect(w, r));
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);

    // The client area starts at (100, 200) on the screen, so (5, 6) becomes (105, 206) and back.
    POINT p{5, 6};
    EXPECT_TRUE(host.client_to_screen(w, p));
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 206);
    EXPECT_TRUE(host.screen_to_client(w, p));
    EXPECT_EQ(p.x, 5);

    // Capture and focus calls return the previous holder, here none.
    EXPECT_EQ(host.set_capture(w), nullptr);
    EXPECT_EQ(host.get_capture(), w);
    EXPECT_TRUE(host.release_capture());
    EXPECT_EQ(host.get_capture(), nullptr);
    EXPECT_EQ(host.set_focus(w), nullptr);
    EXPECT_EQ(host.get_focus(), w);
    host.set_key_state(VK_SHIFT, true);
    // A pressed key sets the top bit of the result, which makes it negative.
    EXPECT_LT(host.get_key_state(VK_SHIFT), 0);
    EXPECT_EQ(host.get_key_state(VK_CONTROL), 0);
    EXPECT_TRUE(host.set_cursor(32512));
    EXPECT_EQ(host.cursor(), 32512);
    EXPECT_EQ(host.screen_dpi(), 96);
    EXPECT_EQ(host.work_area().right, 1920);
    EXPECT_EQ(host.metric(system_metric::caption_height), 0);
    host.set_metric(system_metric::caption_height, 23);
    EXPECT_EQ(host.metric(system_metric::caption_height), 23);

    HWND notify = host.create_window(1, 1);
    std::vector<seen> commands;
    host.set_procedure(notify, [&](HWND, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT {
        commands.push_back({id, wp, lp});
        return 0;
    });
    // The command is recorded at once, but the window sees its WM_COMMAND only when the queue
    // runs.
    EXPECT_TRUE(host.post_command(notify, 40001));
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(host.commands()[0].id, 40001u);
    host.run();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, WM_COMMAND);
    EXPECT_EQ(LOWORD(commands[0].wparam), 40001);

    log.clear();
    // A timer and a paint are left pending on purpose: destroying the window must drop both, so
    // the later run() finds nothing even after the timer's 10 ms.
    host.set_timer(w, 1, 10);
    host.invalidate(w);
    EXPECT_TRUE(host.destroy_window(w));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, WM_DESTROY);
    EXPECT_EQ(log[1].id, WM_NCDESTROY);
    EXPECT_FALSE(host.is_window(w));
    EXPECT_EQ(host.get_focus(), nullptr);
    host.advance(100);
    EXPECT_EQ(host.run(), 0u);
    EXPECT_FALSE(host.client_rect(w, r));
}

TEST(WindowMessages, SignedCoordinates)
{
    // -5 is stored as 0xFFFB, which read as unsigned would be 65531; the macros must extend the
    // sign, as a pointer can lie left of or above the window.
    const LPARAM lp = MAKELPARAM(static_cast<uint16_t>(-5), 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
}

TEST(HeadlessHost, ValidateTakesBackAPendingPaint)
{
    headless_host host;
    HWND w = host.create_window(160, 120);
    int paints = 0;
    host.set_procedure(w, [&](HWND window, unsigned id, WPARAM, LPARAM) -> LRESULT {
        if (id == WM_PAINT)
        {
            ++paints;
            // A request made while painting, before painting begins, is part of this paint.
            host.invalidate(window);
            // Validating takes back the request made one line earlier; otherwise a second paint
            // would follow and run() would not return 1.
            host.validate(window);
        }
        return 0;
    });
    EXPECT_TRUE(host.invalidate(w));
    EXPECT_TRUE(host.validate(w));
    EXPECT_FALSE(host.paint_pending(w));
    EXPECT_EQ(host.run(), 0u);
    host.invalidate(w);
    EXPECT_EQ(host.run(), 1u);
    EXPECT_EQ(paints, 1);
    // A handle the host never created is refused.
    EXPECT_FALSE(host.validate(reinterpret_cast<HWND>(uintptr_t(0x77))));
}
