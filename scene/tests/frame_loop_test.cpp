// The view's frame loop and window procedure: the timers and the animation mask, live rendering,
// painted frames (clear colour, frame-rate ring, clock steps, target kind, borders, loading bar,
// centre mark, logo, overlay handler, drag arrow, sky), pane activation, the function keys, the
// guide widths on resizing and a view that is not ready.
#include "gl_recorder.h"
#include "test_tiles.h"
#include "view_frame_fixture.h"

#include <orva/scene/camera.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace frame_loop_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
constexpr platform::WPARAM kAnimation = platform::WPARAM(intptr_t(-256));
constexpr platform::WPARAM kClock = platform::WPARAM(intptr_t(-255));

class FrameTest : public scene_test::frame_fixture
{
protected:
    // Timer messages of an id that reached the view's window since the last call.
    size_t timer_runs(platform::WPARAM id)
    {
        size_t n = 0;
        for (const seen &s : passed)
            n += s.message == platform::WM_TIMER && s.wparam == id;
        passed.clear();
        return n;
    }
    // Installs a spy over the view that records timer messages before passing them on.
    void spy_timers()
    {
        host->set_procedure(window,
                            [this](platform::HWND w, unsigned m, platform::WPARAM wp, platform::LPARAM lp)
                            {
                                if (m == platform::WM_TIMER)
                                    passed.push_back({m, wp, lp});
                                return host->default_handling(w, m, wp, lp);
                            });
    }
    // Whether running the host painted a frame.
    bool painted_during_run()
    {
        const int64_t before = int64_t(view->frame_time);
        host->run();
        return int64_t(view->frame_time) != before;
    }
    // No terrain: the frames show only the clear, the borders and the overlay.
    void without_terrain()
    {
        scene_test::install_test_tiles(nullptr);
        for (view_pane &p : view->panes)
            view->clear_tile_caches(p);
    }
    bool has(const std::string &call)
    {
        const std::vector<std::string> calls = detail::standin_calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// A clock whose counter moves by a fixed step each time it is read, on the host's ticks.
struct stepping_clock : platform::tick_clock
{
    explicit stepping_clock(platform::tick_clock &ticks) : ticks(ticks) {}
    uint32_t tick_count() override { return ticks.tick_count(); }
    int64_t performance_counter() override { return value += step; }
    platform::tick_clock &ticks;
    int64_t value = 0;
    int64_t step = 20000000; // 20 ms
};

struct test_overlay_handler : view3d_overlay_handler
{
    bool draw_overlay(const platform::RECT &) override
    {
        ++calls;
        inside = glview_impl::drawing_overlay_handler();
        if (throws)
            throw std::runtime_error("overlay failed");
        return answer;
    }
    int calls = 0;
    bool answer = false;
    bool throws = false;
    bool inside = false;
};

// A 24-bit bitmap of one colour.
image_buffer solid_bitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    image_buffer img;
    img.create24(size2i{width, height});
    unsigned char *p = img.pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char *px = p + y * img.scanline_bytes() + 3 * x;
            px[0] = b;
            px[1] = g;
            px[2] = r;
        }
    return img;
}

bool reddish(const image &img, int x, int y)
{
    const rgba c = img.at(x, y);
    return c.r > 40 && c.g < 10 && c.b < 10;
}
} // namespace

// --- timers and the mask ---

TEST_F(FrameTest, AnimationMaskRunsTheOneMillisecondTimerWhileABitIsSet)
{
    start();
    spy_timers();
    // The weather and camera-repeat bits: nothing else clears them here.
    view->set_mask_bits(0x80);
    view->set_mask_bits(0x100);
    host->advance(10); // the headless host's floor for a 1 ms period
    host->run();
    EXPECT_EQ(timer_runs(kAnimation), 1u);
    view->clear_mask_bits(0x80);
    host->advance(10);
    host->run();
    EXPECT_EQ(timer_runs(kAnimation), 1u) << "a bit is left";
    view->clear_mask_bits(0x100);
    EXPECT_EQ(view->animation_mask, 0u);
    host->advance(10);
    host->run();
    EXPECT_EQ(timer_runs(kAnimation), 0u);
}

// The clock step moves the view time by whole seconds. It draws each second while the clock panel
// shows them; otherwise a still view is drawn again only once the time has run a minute ahead of
// the drawn frame, or fifty times the last frame's time when that is longer.
TEST_F(FrameTest, ClockStepMovesTheViewTimeAndRedrawsForTheClockPanelOrAMinute)
{
    start();
    spy_timers();
    glpanel *clock = detail::clock_panel(view->panels);
    ASSERT_NE(clock, nullptr);
    clock->state = 0;
    view->view_time_value = systime(scene_test::g_wall_ms.load());
    scene_test::g_wall_ms += 999;
    host->advance(1000);
    EXPECT_FALSE(painted_during_run());
    EXPECT_EQ(timer_runs(kClock), 1u);
    scene_test::g_wall_ms += 1;
    host->advance(1000);
    EXPECT_TRUE(painted_during_run());
    EXPECT_EQ(int64_t(view->view_time_value), scene_test::g_wall_ms.load());

    // Hidden, the clock asks for no frame: the time moves on, the picture waits for the minute.
    clock->state = 1;
    for (int second = 1; second < 60; ++second)
    {
        scene_test::g_wall_ms += 1000;
        host->advance(1000);
        EXPECT_FALSE(painted_during_run()) << second;
        EXPECT_EQ(int64_t(view->view_time_value), scene_test::g_wall_ms.load());
    }
    scene_test::g_wall_ms += 1000;
    host->advance(1000);
    EXPECT_TRUE(painted_during_run());

    // After a frame that took 3 s (many marks on a software renderer) the still view waits 150 s:
    // fifty times the frame, not the minute.
    view->last_frame_ms = 3000;
    for (int second = 1; second < 150; ++second)
    {
        scene_test::g_wall_ms += 1000;
        host->advance(1000);
        ASSERT_FALSE(painted_during_run()) << second;
    }
    scene_test::g_wall_ms += 1000;
    host->advance(1000);
    EXPECT_TRUE(painted_during_run());

    // A view that does not follow the clock keeps its time.
    clock->state = 0;
    view->follows_clock = 0;
    scene_test::g_wall_ms += 5000;
    host->advance(1000);
    EXPECT_FALSE(painted_during_run());
}

TEST_F(FrameTest, LiveRenderingHoldsPresentationFor250Milliseconds)
{
    start();
    scene_test::gl_recorder gl;
    view->set_live_rendering(false);
    EXPECT_FALSE(view->live);
    EXPECT_TRUE(view->present);
    view->set_live_rendering(true);
    EXPECT_FALSE(view->live);
    EXPECT_FALSE(view->present);
    // Frames are painted, not swapped.
    gl.clear();
    send(platform::WM_PAINT);
    EXPECT_EQ(gl.count("glFlush"), 0u);
    EXPECT_GT(gl.count("glClear"), 0u);
    host->advance(249);
    host->run();
    EXPECT_FALSE(view->live);
    host->advance(1);
    EXPECT_TRUE(painted_during_run());
    EXPECT_TRUE(view->live);
    EXPECT_TRUE(view->present);
    gl.clear();
    send(platform::WM_PAINT);
    EXPECT_EQ(gl.count("glFlush"), 1u);
    // A view without a window cannot start the timer: both stay on.
    scene_test::counting_manager other;
    glview_impl unbound(other);
    unbound.live = false;
    unbound.set_live_rendering(true);
    EXPECT_TRUE(unbound.live);
    EXPECT_TRUE(unbound.present);
}

TEST_F(FrameTest, BlinkTickCountsAtMostOncePer200Milliseconds)
{
    start();
    host->advance(1000); // a tick time of 0 would be stored as 1
    view->resources.blink_time = 0;
    const uint32_t first = view->resources.blink_tick;
    const struct
    {
        uint32_t advance;
        uint32_t ticks;
    } steps[] = {{0, 1}, {100, 1}, {99, 1}, {1, 2}, {500, 3}};
    for (const auto &s : steps)
    {
        host->advance(s.advance);
        EXPECT_TRUE(view->on_timer(-253));
        EXPECT_EQ(view->resources.blink_tick - first, s.ticks) << s.advance;
    }
    EXPECT_FALSE(view->on_timer(-252));
}

// --- frames ---

TEST_F(FrameTest, PaintClearsToViewColourZero)
{
    start();
    without_terrain();
    set_background(1, 0, 0);
    view->options().flags &= ~0x4000000u; // no centre mark
    const image img = paint();
    scene_test::save_test_image(img);
    EXPECT_TRUE(img.near(5, 5, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(80, 60, {255, 0, 0, 255}, 2));
    EXPECT_EQ(send(platform::WM_ERASEBKGND), 1);

    // A suspended view draws nothing and samples nothing.
    set_background(0, 0, 1);
    view->suspended = true;
    const int frames = view->fps_count;
    const image held = paint();
    EXPECT_TRUE(held.near(80, 60, {255, 0, 0, 255}, 2));
    EXPECT_EQ(view->fps_count, frames);
}

TEST_F(FrameTest, FrameRateRingAveragesTheLastTenFrames)
{
    start();
    stepping_clock clock(*host);
    platform::tick_clock *previous = platform::set_tick_clock(&clock);
    for (int i = 0; i < 12; ++i)
        view->paint(true);
    EXPECT_EQ(view->fps_count, 10);
    for (double s : view->fps_samples)
        EXPECT_DOUBLE_EQ(s, 50.0);
    EXPECT_DOUBLE_EQ(view->fps_sum / view->fps_count, 50.0);
    EXPECT_DOUBLE_EQ(view->panes[0].average_frame_rate(), 50.0);

    // Without a counter frequency the samples are 0 and the ring still moves on.
    view->counter_frequency = 0;
    const int index = view->fps_index;
    view->paint(false);
    EXPECT_EQ(view->fps_index, (index + 1) % 10);
    EXPECT_DOUBLE_EQ(view->fps_samples[view->fps_index], 0.0);
    EXPECT_DOUBLE_EQ(view->fps_sum, 450.0);
    platform::set_tick_clock(previous);
}

TEST_F(FrameTest, FrameTimesIncreaseAndAClockSetBackPurges)
{
    start();
    scene_test::g_wall_ms += 10000;
    paint();
    const int64_t first = int64_t(view->frame_time);
    EXPECT_EQ(first, scene_test::g_wall_ms.load());
    // The same instant and 0.4 s back: one millisecond on each time.
    paint();
    EXPECT_EQ(int64_t(view->frame_time), first + 1);
    // Bowl meshes stamped at chosen times show which purges ran. They sit in a row that no pane
    // asks for, so the panes' refinement never stamps them again.
    view->tiles.set_level_count(1);
    constexpr uint32_t row = 1000;
    auto stamped = [&](uint32_t x, int64_t t)
    {
        intrusive_ptr<bowel_mesh> m(new bowel_mesh);
        m->last_use = systime(t);
        view->tiles.bowl_cache[0][{0, x, row}] = m;
    };
    auto kept = [&](uint32_t x) { return view->tiles.bowl_cache[0].count({0, x, row}) == 1; };
    stamped(1, first);
    stamped(2, first + 2 - 3001);
    scene_test::g_wall_ms -= 400;
    paint();
    EXPECT_EQ(int64_t(view->frame_time), first + 2);
    EXPECT_TRUE(kept(1)) << "no purge at the previous frame's time";
    EXPECT_FALSE(kept(2)) << "the every-frame purge of 3 s";

    // A second back: caches older than the previous frame go.
    stamped(3, first + 1);
    stamped(4, first + 2);
    scene_test::g_wall_ms = first - 1000;
    paint();
    EXPECT_EQ(int64_t(view->frame_time), first - 1000);
    EXPECT_FALSE(kept(1));
    EXPECT_FALSE(kept(3));
    EXPECT_TRUE(kept(4));
}

TEST_F(FrameTest, WindowTargetBumpsEveryShapeListOnce)
{
    start();
    view->target_kind = 0;
    uint32_t before[16];
    for (int i = 0; i < 16; ++i)
        before[i] = view->shape_lists[i].revision;
    paint();
    paint();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view->shape_lists[i].revision, before[i] + 1) << i;
    EXPECT_EQ(view->target_kind, 1);
}

TEST_F(FrameTest, SplitLayoutDrawsBorderRingsInActiveAndInactiveMaterial)
{
    start();
    without_terrain();
    view->options().flags &= ~0x4000000u;
    ASSERT_TRUE(view->set_layout(1));
    scene_test::gl_recorder gl;
    const image img = paint();
    scene_test::save_test_image(img);
    // Pane 0 (active, bluish material) on the left, pane 1 (grey) on the right, 3 pixels wide.
    const rgba active = img.at(1, 60), inactive = img.at(158, 60);
    EXPECT_GT(active.b, active.r + 30);
    EXPECT_GT(inactive.r, 10);
    EXPECT_NEAR(inactive.r, inactive.b, 3);
    EXPECT_TRUE(img.near(40, 60, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(120, 60, {0, 0, 0, 255}, 2));
    // One clear of colour, depth and stencil.
    const std::vector<scene_test::gl_call> clears = gl.calls_of("glClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[0], 0x4500);
}

TEST_F(FrameTest, LoadingBarShowsTheDoneShareAndBacksOff)
{
    start();
    view->options().flags &= ~0x4000000u;
    loader->busy = true;
    loader->pending = 10;
    image img = paint();
    EXPECT_EQ(view->loading_peak, 10u);
    EXPECT_FALSE(reddish(img, 61, 4)) << "nothing while none is done";
    EXPECT_EQ(view->animation_mask & 1u, 1u);
    loader->pending = 4;
    img = paint();
    scene_test::save_test_image(img);
    EXPECT_EQ(view->loading_done, 6u);
    // 23 cells of 4 pixels from x = 60: 13 filled.
    EXPECT_TRUE(reddish(img, 61, 4));
    EXPECT_TRUE(reddish(img, 60 + 12 * 4 + 1, 4));
    EXPECT_FALSE(reddish(img, 60 + 13 * 4 + 1, 4));
    EXPECT_FALSE(reddish(img, 61, 8));

    // While only tiles load, the back-off doubles to 256 ms.
    loader->pending = 0;
    view->loading_backoff = 0;
    const uint32_t expected[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 256};
    for (uint32_t e : expected)
    {
        paint();
        EXPECT_EQ(view->loading_backoff, e);
    }
    // The animation tick waits for the back-off while only loading.
    view->animation_mask = 1;
    view->last_frame_tick = host->tick_count();
    host->run();
    EXPECT_TRUE(view->on_timer(-256));
    EXPECT_FALSE(host->paint_pending(window));
    host->advance(256);
    EXPECT_TRUE(view->on_timer(-256));
    EXPECT_TRUE(host->paint_pending(window));

    // Loading ends: one more frame, then the bit goes.
    loader->busy = false;
    paint();
    EXPECT_EQ(view->animation_mask & 1u, 1u);
    paint();
    EXPECT_EQ(view->animation_mask & 1u, 0u);
    EXPECT_EQ(view->loading_peak, 0u);
}

TEST_F(FrameTest, CentreMarkLogoAndDragArrow)
{
    start();
    without_terrain();
    // The centre mark is on by default: its colour is red at a quarter alpha.
    image img = paint();
    scene_test::save_test_image(img, ".mark");
    int marked = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 70; x < 90; ++x)
            marked += reddish(img, x, y) ? 1 : 0;
    EXPECT_GT(marked, 0);
    view->options().flags &= ~0x4000000u;
    img = paint();
    EXPECT_TRUE(img.near(80, 60, {0, 0, 0, 255}, 2));

    // The logo: bottom left at (32, 48), at least 64 pixels high at 96 dpi.
    ASSERT_TRUE(view->set_logo_image(solid_bitmap(32, 32, 255, 255, 255), int(0xFFFFFFFF)));
    img = paint();
    scene_test::save_test_image(img, ".logo");
    EXPECT_TRUE(img.near(33, 49, {255, 255, 255, 255}, 8));
    EXPECT_TRUE(img.near(94, 110, {255, 255, 255, 255}, 8));
    EXPECT_TRUE(img.near(30, 49, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(33, 46, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(98, 80, {0, 0, 0, 255}, 2));
    EXPECT_GE(view->logo_texture, 0);

    // A hold-pan drag: the arrow from the press to the pointer in view colour 1.
    view->logo = image_buffer();
    auto *camera = dynamic_cast<glcamera_usually *>(view->panes[0].cam().cameras[0].get());
    ASSERT_NE(camera, nullptr);
    camera->drag_state = 1;
    camera->press_point = {20, 60};
    camera->hold_point = {120, 60};
    img = paint();
    scene_test::save_test_image(img, ".arrow");
    camera->drag_state = 0;
    const rgba shaft = img.at(70, 120 - 60 - 1);
    EXPECT_EQ(shaft.r, 0);
    EXPECT_GT(shaft.g, 40);
    EXPECT_NEAR(shaft.g, shaft.b, 3);
    // A barb runs back from the head towards the press point.
    const rgba barb = img.at(120 - 8, 120 - 60 - 1 + 6);
    EXPECT_GT(barb.g, 40);
}

TEST_F(FrameTest, OverlayHandlerAnswersKeepThePanelBit)
{
    start();
    test_overlay_handler handler;
    view->set_overlay_handler(&handler);
    handler.answer = true;
    paint();
    EXPECT_EQ(view->animation_mask & 2u, 2u);
    handler.throws = true;
    paint();
    EXPECT_EQ(view->animation_mask & 2u, 0u);
    EXPECT_EQ(handler.calls, 2);
    EXPECT_TRUE(handler.inside);
    EXPECT_FALSE(glview_impl::drawing_overlay_handler()) << "lowered also after a throw";
    view->set_overlay_handler(nullptr);
}

TEST_F(FrameTest, SkyTurnsOnceASiderealDay)
{
    start();
    const int64_t t0 = 211813550409600;
    const struct
    {
        int64_t time;
        double theta_s;
    } cases[] = {{t0, 0}, {t0 + 21541000, 270}, {t0 - 21541000, 90}};
    for (const auto &c : cases)
    {
        view->view_time_value = systime(c.time);
        paint();
        ASSERT_TRUE(view->sky);
        EXPECT_NEAR(view->sky->theta_s, c.theta_s, 1e-9) << c.time;
    }
    EXPECT_DOUBLE_EQ(detail::sidereal_angle(t0 + 86164000 + 43082000), 180.0);
}

// --- the window procedure ---

TEST_F(FrameTest, ClickIntoAnInactivePaneOnlyActivatesIt)
{
    start();
    ASSERT_TRUE(view->set_layout(1));
    host->run();
    manager.seen.clear();
    EXPECT_EQ(send(platform::WM_LBUTTONDOWN, 0, at(120, 60)), 0);
    EXPECT_EQ(view->active_pane, 1);
    EXPECT_TRUE(view->panes[1].active());
    EXPECT_FALSE(view->panes[0].active());
    EXPECT_EQ(manager.count(platform::WM_LBUTTONDOWN), 0u);
    EXPECT_TRUE(redrawn());
    send(platform::WM_LBUTTONDOWN, 0, at(120, 60));
    EXPECT_EQ(manager.count(platform::WM_LBUTTONDOWN), 1u);

    // Pane 4, the inset, is never activated.
    view->panes[4].flags |= 1;
    view->panes[4].rect = {10, 10, 50, 50};
    send(platform::WM_LBUTTONDOWN, 0, at(20, 20));
    EXPECT_EQ(view->active_pane, 1);
    EXPECT_EQ(manager.count(platform::WM_LBUTTONDOWN), 2u);

    // The cursor over the frame is answered without the previous procedure.
    EXPECT_EQ(send(platform::WM_SETCURSOR, 0, 2), 0);
    EXPECT_EQ(passed_count(platform::WM_SETCURSOR), 0u);
    EXPECT_EQ(manager.count(platform::WM_SETCURSOR), 0u);

    // What the handler manager handles goes no further.
    manager.handles = true;
    EXPECT_EQ(send(platform::WM_KEYDOWN, platform::VK_F1), 7);
    EXPECT_EQ(view->options().flags & 0x800u, 0u);
}

TEST_F(FrameTest, FunctionKeysToggleOptions)
{
    start();
    const struct
    {
        int key;
        bool ctrl;
        bool shift;
        uint32_t flags2;
        uint32_t flag_bits;  // toggled in the first option word
        bool hidden_toggled; // landmarks' show_hidden
        bool road_toggled;   // the active pane's road category
        bool passed_on;
    } cases[] = {
        {platform::VK_F1, false, false, 0, 0x800, false, false, false},
        {platform::VK_F1, false, true, 0, 0x800, false, false, false},
        {platform::VK_F1, true, false, 0, 0x1000, false, false, false},
        {platform::VK_F1, true, true, 0, 0x1000000, false, false, false},
        {platform::VK_F2, false, false, 0, 0, true, false, false},
        {platform::VK_F2, false, false, 0x80, 0, false, false, true},
        {platform::VK_F3, false, false, 0, 0, false, true, false},
        {platform::VK_F3, false, false, 0x100, 0, false, false, true},
        {platform::VK_F1, false, false, 0x4, 0, false, false, true},
        {platform::VK_F3, false, false, 0x4, 0, false, false, true},
        {platform::VK_F4, false, false, 0, 0, false, false, true},
    };
    for (const auto &c : cases)
    {
        host->set_key_state(platform::VK_CONTROL, c.ctrl);
        host->set_key_state(platform::VK_SHIFT, c.shift);
        view->options().flags2 = c.flags2;
        const uint32_t flags = view->options().flags;
        const uint8_t hidden = view->resources.landmarks.show_hidden;
        const int32_t road = view->panes[0].selection.road_category;
        passed.clear();
        send(platform::WM_KEYDOWN, platform::WPARAM(c.key));
        EXPECT_EQ(view->options().flags ^ flags, c.flag_bits) << c.key << " " << c.flags2;
        EXPECT_EQ(view->resources.landmarks.show_hidden != hidden, c.hidden_toggled) << c.key;
        EXPECT_EQ(view->panes[0].selection.road_category != road, c.road_toggled) << c.key;
        EXPECT_EQ(passed_count(platform::WM_KEYDOWN), c.passed_on ? 1u : 0u) << c.key << " " << c.flags2;
    }
    // F3 switches the road surfaces between -1 and 0.
    view->options().flags2 = 0;
    view->panes[0].selection.road_category = 5;
    send(platform::WM_KEYDOWN, platform::VK_F3);
    EXPECT_EQ(view->panes[0].selection.road_category, -1);
    send(platform::WM_KEYDOWN, platform::VK_F3);
    EXPECT_EQ(view->panes[0].selection.road_category, 0);
}

TEST_F(FrameTest, ResizingSetsTheGuideWidthsAndTheLayout)
{
    start();
    const struct
    {
        int width;
        int minimum;
        int wrap;
    } cases[] = {{100, 200, 200}, {300, 202, 270}, {1000, 300, 400}};
    for (const auto &c : cases)
    {
        passed.clear();
        ASSERT_TRUE(host->resize(window, c.width, 90));
        EXPECT_EQ(view->client_rect.right, c.width);
        EXPECT_EQ(view->client_rect.bottom, 90);
        EXPECT_EQ(view->panes[0].rect.right, c.width);
        EXPECT_EQ(passed_count(platform::WM_SIZE), 1u);
        for (int id = 0; id < 2; ++id)
        {
            auto *guide = dynamic_cast<guide_panel *>(view->panels.find(id));
            ASSERT_NE(guide, nullptr);
            EXPECT_EQ(guide->min_width, c.minimum) << c.width;
            EXPECT_EQ(guide->max_width, c.wrap) << c.width;
        }
    }
}

TEST_F(FrameTest, ViewThatIsNotReadyPassesEveryMessageOn)
{
    start();
    manager.seen.clear();
    view->ready = false;
    const unsigned messages[] = {platform::WM_PAINT, platform::WM_ERASEBKGND, platform::WM_KEYDOWN,
                                 platform::WM_LBUTTONDOWN, platform::WM_SIZE};
    for (unsigned m : messages)
    {
        passed.clear();
        send(m);
        EXPECT_EQ(passed_count(m), 1u) << m;
    }
    EXPECT_TRUE(manager.seen.empty());
    view->ready = true;
}

TEST_F(FrameTest, PaintWithInputRedrawAndAToolRendersOnceMore)
{
    start();
    view->input_redraw = true;
    const int64_t before = int64_t(view->frame_time);
    send(platform::WM_PAINT);
    // No tool is active: one frame, no effect update.
    EXPECT_EQ(int64_t(view->frame_time), before + 1);
    EXPECT_EQ(manager.effects, 0);
    EXPECT_FALSE(view->input_redraw);
    // With a tool running, one frame without presenting and the tool's effect come first.
    ASSERT_TRUE(manager.start(new scene_test::waiting_tool));
    scene_test::gl_recorder gl;
    view->input_redraw = true;
    const int64_t with_tool = int64_t(view->frame_time);
    send(platform::WM_PAINT);
    EXPECT_EQ(int64_t(view->frame_time), with_tool + 2);
    EXPECT_EQ(manager.effects, 1);
    EXPECT_EQ(gl.count("glFlush"), 1u) << "only the second frame is presented";
    send(platform::WM_PAINT);
    EXPECT_EQ(manager.effects, 1);

    // A camera that moved during input asks for the redraw.
    view->panes[0].camera_moved = 1;
    send(platform::WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_TRUE(view->input_redraw);
}

TEST_F(FrameTest, CloudsDrawAfterTheSceneWhileSwitchedOn)
{
    start();
    // The cover pass of the far view binds the west cover's texture; the clouds' switch follows
    // option bit 0x10000 frame by frame.
    auto cover_bound = [this]
    {
        scene_test::gl_recorder recorder;
        paint();
        const intrusive_ptr<detail::gl_texture> west =
            view->resources.textures.find(view->clouds->textures[1].slot);
        if (!west)
            return false;
        for (const scene_test::gl_call &c : recorder.calls_of("glBindTexture"))
            if (static_cast<uint32_t>(c.args[1]) == west->name)
                return true;
        return false;
    };
    ASSERT_GE(view->panes[0].cam().frame_pose.radius - earth_radius, 10000);
    EXPECT_FALSE(cover_bound());
    EXPECT_FALSE(view->clouds->enabled);
    view->resources.options.flags |= 0x10000;
    EXPECT_TRUE(cover_bound());
    EXPECT_TRUE(view->clouds->enabled);
    view->resources.options.flags &= ~0x10000u;
    EXPECT_FALSE(cover_bound());
}

} // namespace frame_loop_tests
