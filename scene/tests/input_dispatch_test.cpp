// The view's input dispatch, as message sequences through the window procedure: panels first, the
// pane under the pointer for the cursor and the wheel, the active pane otherwise, the inset's own
// rules, capture, the context menu on a right release and the timer offered to every pane.
#include "view_frame_fixture.h"

#include <orva/scene/camera.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace input_dispatch_tests
{
using namespace ORVA;

namespace
{
struct camera_call
{
    int pane;
    unsigned message;
    bool operator==(const camera_call &) const = default;
};

std::ostream &operator<<(std::ostream &out, const camera_call &c)
{
    return out << "pane " << c.pane << " message 0x" << std::hex << c.message << std::dec;
}

std::vector<camera_call> g_camera_calls;

// A camera that records what reaches it and handles what it is told to; it frames the scene as
// the usual camera does.
struct recording_camera : glcamera_usually
{
    explicit recording_camera(int pane) : pane(pane) {}
    int on_message(camera_state &, unsigned message, uintptr_t, intptr_t, bool &handled) override
    {
        g_camera_calls.push_back({pane, message});
        if (handles)
            handled = true;
        return 40 + pane;
    }
    int pane;
    bool handles = false;
};

struct test_panel : glpanel
{
    void attach(glview_impl &, detail::view_resources &) override {}
    size2i get_size() override { return {10, 10}; }
    void draw(detail::panel_draw_info &) override {}
    platform::LRESULT on_message(unsigned message, platform::WPARAM, platform::LPARAM, bool &h) override
    {
        seen.push_back(message);
        if (asks_redraw && owner != nullptr)
            owner->redraw_requested = true;
        h = handles;
        return 9;
    }
    std::vector<unsigned> seen;
    bool handles = false;
    bool asks_redraw = false;
};

struct menu_handler : view3d_context_menu_handler
{
    bool on_context_menu(int pane, const point2i &screen) override
    {
        calls.push_back({pane, screen.x, screen.y});
        if (throws)
            throw std::runtime_error("menu failed");
        return answer;
    }
    struct call
    {
        int pane, x, y;
        bool operator==(const call &) const = default;
    };
    std::vector<call> calls;
    bool answer = true;
    bool throws = false;
};

class InputTest : public scene_test::frame_fixture
{
protected:
    // Layout 1 (panes 0 and 1 side by side at 80 pixels) and the inset pane 4 over (10, 10, 40, 40),
    // every pane with a recording camera; pane 0 active.
    void start_split()
    {
        start(160, 120);
        ASSERT_TRUE(view->set_layout(1));
        view->panes[4].flags |= 1;
        view->panes[4].set_viewport_rect({10, 10, 40, 40}, view->client_rect);
        for (int i = 0; i < 5; ++i)
        {
            cameras[i] = new recording_camera(i);
            view->panes[i].cam().cameras[view->panes[i].cam().camera_kind] = cameras[i];
        }
        host->run();
        g_camera_calls.clear();
        manager.seen.clear();
    }
    void TearDown() override
    {
        frame_fixture::TearDown();
        g_camera_calls.clear();
    }
    platform::LRESULT dispatch(unsigned m, platform::WPARAM w, platform::LPARAM l, bool &handled)
    {
        handled = false;
        return view->dispatch_input(m, w, l, handled);
    }
    static platform::WPARAM wheel(int delta) { return platform::WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16); }

    intrusive_ptr<recording_camera> cameras[5];
};
} // namespace

TEST_F(InputTest, ShownPanelThatHandlesInputHidesItFromPanesAndCameras)
{
    start_split();
    test_panel hidden_panel, panel;
    hidden_panel.state = 1;
    hidden_panel.handles = true;
    panel.state = 0;
    panel.handles = true;
    panel.owner = &view->panels;
    view->panels.input_panels = {&hidden_panel, &panel};
    EXPECT_EQ(send(platform::WM_LBUTTONDOWN, 0, at(20, 60)), 9);
    EXPECT_TRUE(hidden_panel.seen.empty());
    EXPECT_EQ(panel.seen, std::vector<unsigned>{platform::WM_LBUTTONDOWN});
    EXPECT_TRUE(g_camera_calls.empty());

    // A panel that leaves the message: the active camera gets it. A panel's redraw request is
    // dropped while a camera animates.
    panel.handles = false;
    panel.asks_redraw = true;
    send(platform::WM_LBUTTONUP, 0, at(20, 60));
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{0, platform::WM_LBUTTONUP}}));
    EXPECT_TRUE(host->paint_pending(window));
    host->run();
    view->animation_mask |= 0x4;
    send(platform::WM_LBUTTONUP, 0, at(20, 60));
    EXPECT_FALSE(host->paint_pending(window));
    EXPECT_FALSE(view->panels.redraw_requested);
    view->animation_mask = 0;
    view->panels.input_panels.clear();
}

TEST_F(InputTest, PointerPaneTakesOnlyTheCursorAndTheWheel)
{
    start_split();
    bool handled = false;
    // A key with the pointer over inactive pane 1 goes to the active camera.
    host->set_message_pos({120, 60});
    dispatch(platform::WM_KEYDOWN, 'A', 0, handled);
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{0, platform::WM_KEYDOWN}}));

    // The wheel (screen coordinates) over pane 1 zooms pane 1 and is handled.
    g_camera_calls.clear();
    EXPECT_EQ(dispatch(platform::WM_MOUSEWHEEL, wheel(120), at(120, 60), handled), 41);
    EXPECT_TRUE(handled);
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{1, platform::WM_MOUSEWHEEL}}));

    // Linked panes with a link mode: the active pane; the inset keeps its own wheel.
    view->options().flags |= 0x20000;
    ASSERT_NE(view->options().link_mode, 0);
    const struct
    {
        int x, y;
        int pane;
    } wheels[] = {{120, 60, 0}, {20, 20, 4}};
    for (const auto &w : wheels)
    {
        g_camera_calls.clear();
        dispatch(platform::WM_MOUSEWHEEL, wheel(-120), at(w.x, w.y), handled);
        EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{w.pane, platform::WM_MOUSEWHEEL}})) << w.x;
    }
    view->options().link_mode = 0;
    g_camera_calls.clear();
    dispatch(platform::WM_MOUSEWHEEL, wheel(-120), at(120, 60), handled);
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{1, platform::WM_MOUSEWHEEL}}));

    // The cursor over pane 1 reaches its camera first; unhandled, the active camera's too.
    g_camera_calls.clear();
    host->set_message_pos({120, 60});
    dispatch(platform::WM_SETCURSOR, 0, 1, handled);
    EXPECT_EQ(g_camera_calls,
              (std::vector<camera_call>{{1, platform::WM_SETCURSOR}, {0, platform::WM_SETCURSOR}}));
}

TEST_F(InputTest, InsetSwallowsPressesAndSetsTheArrow)
{
    start_split();
    // A press over the inset is handled with 0 and seen by no camera; its release reaches the
    // inset's camera.
    bool handled = false;
    EXPECT_EQ(dispatch(platform::WM_LBUTTONDOWN, 0, at(20, 20), handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(g_camera_calls.empty());
    dispatch(platform::WM_LBUTTONUP, 0, at(20, 20), handled);
    // Left unhandled there, the active pane's camera has it next.
    EXPECT_EQ(g_camera_calls,
              (std::vector<camera_call>{{4, platform::WM_LBUTTONUP}, {0, platform::WM_LBUTTONUP}}));

    // The cursor over the inset is the arrow, through the window procedure.
    g_camera_calls.clear();
    host->set_message_pos({20, 20});
    EXPECT_EQ(send(platform::WM_SETCURSOR, 0, 1), 1);
    EXPECT_EQ(host->cursor(), 32512);
    EXPECT_TRUE(g_camera_calls.empty());
    EXPECT_EQ(passed_count(platform::WM_SETCURSOR), 0u);
}

TEST_F(InputTest, CaptureSendsEveryInputToTheActivePane)
{
    start_split();
    view->capture_pane = 0;
    host->set_capture(window);
    bool handled = false;
    const unsigned messages[] = {platform::WM_MOUSEMOVE, platform::WM_MOUSEWHEEL, platform::WM_LBUTTONUP,
                                 platform::WM_RBUTTONUP};
    menu_handler menu;
    view->set_context_menu_handler(&menu);
    for (unsigned m : messages)
    {
        g_camera_calls.clear();
        dispatch(m, 0, at(120, 60), handled);
        EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{0, m}})) << m;
        dispatch(m, 0, at(20, 20), handled);
        EXPECT_EQ(g_camera_calls.back(), (camera_call{0, m})) << m;
    }
    EXPECT_TRUE(menu.calls.empty()) << "a captured release never opens the menu";
    view->set_context_menu_handler(nullptr);
    host->release_capture();
    view->capture_pane = -1;
}

TEST_F(InputTest, RightReleaseOpensTheContextMenuWhenNoToolRuns)
{
    start_split();
    menu_handler menu;
    view->set_context_menu_handler(&menu);
    bool handled = false;
    const struct
    {
        bool answer;
        bool throws;
        bool camera_sees;
    } cases[] = {{true, false, false}, {false, false, true}, {true, true, true}};
    for (const auto &c : cases)
    {
        menu.calls.clear();
        menu.answer = c.answer;
        menu.throws = c.throws;
        g_camera_calls.clear();
        const platform::LRESULT r = dispatch(platform::WM_RBUTTONUP, 0, at(30, 70), handled);
        EXPECT_EQ(menu.calls, (std::vector<menu_handler::call>{{0, 30, 70}}));
        EXPECT_EQ(!g_camera_calls.empty(), c.camera_sees) << c.answer << c.throws;
        if (!c.camera_sees)
        {
            EXPECT_TRUE(handled);
            EXPECT_EQ(r, 0);
        }
    }

    // With a tool running the release goes to the camera, never to the menu.
    ASSERT_TRUE(manager.start(new scene_test::waiting_tool));
    ASSERT_NE(manager.active_handler(), nullptr);
    menu.calls.clear();
    g_camera_calls.clear();
    dispatch(platform::WM_RBUTTONUP, 0, at(30, 70), handled);
    EXPECT_TRUE(menu.calls.empty());
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{{0, platform::WM_RBUTTONUP}}));
    view->set_context_menu_handler(nullptr);
}

TEST_F(InputTest, TimerIsOfferedToThePanesInOrder)
{
    start_split();
    cameras[2]->handles = true;
    bool handled = false;
    EXPECT_EQ(dispatch(platform::WM_TIMER, 77, 0, handled), 42);
    EXPECT_TRUE(handled);
    EXPECT_EQ(g_camera_calls, (std::vector<camera_call>{
                                  {0, platform::WM_TIMER}, {1, platform::WM_TIMER}, {2, platform::WM_TIMER}}));
    // Nobody handles it: 0, unhandled, every pane asked.
    cameras[2]->handles = false;
    g_camera_calls.clear();
    EXPECT_EQ(dispatch(platform::WM_TIMER, 77, 0, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(g_camera_calls.size(), 5u);
}

} // namespace input_dispatch_tests
