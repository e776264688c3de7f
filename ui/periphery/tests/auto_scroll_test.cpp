// The auto-scroll hook on a running map tool, the recording view as the module's view.
#include "view_fixture.h"

#include <orva/ui/auto_scroll_hook.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ORVA;

namespace
{
// Exercises the auto-scroll hook with simulated mouse moves on a 200 x 100 pane and a clock that
// the tests advance by hand. The fixture starts a handler whose body holds the drag step and the
// hook as locals, and the tests reach the hook through a pointer while that body is still running.
// Moves change the hook's direction and timer, ticks show up as camera calls in the recording
// view, and Escape ends the step when the fixture goes.
constexpr uint32_t kTick = 10;

class tool_handler : public CORVAHandler
{
public:
    tool_handler(CORVAModule &module, std::function<void(tool_handler &)> body)
        : CORVAHandler(module), m_body(std::move(body))
    {
    }
    using CORVAHandler::start;

protected:
    void handler_main() override { m_body(*this); }

private:
    std::function<void(tool_handler &)> m_body;
};

// A step that Escape ends.
class drag_step : public CORVAController
{
public:
    using CORVAController::CORVAController;
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        if (key == platform::VK_ESCAPE)
        {
            terminate(true, true);
            return true;
        }
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
};

class AutoScroll : public tool_test::view_fixture<CORVAHandlerMgr>
{
protected:
    AutoScroll()
    {
        view->set_pane_rect(0, platform::RECT{0, 0, 200, 100});
        // The hook lives on the body's stack, so the pointer is valid only until self.start(step)
        // returns. The check after this call relies on mgr.start coming back while the step is
        // still running.
        EXPECT_TRUE(mgr.start(new tool_handler(module, [this](tool_handler &self) {
            drag_step step(module);
            CORVAAutoScrollHook scroll(module, &step, true);
            hook = &scroll;
            self.start(step);
            hook = nullptr;
        })));
        EXPECT_NE(hook, nullptr);
    }
    ~AutoScroll() override
    {
        // Ending the step lets the body return and clear the pointer. With no hook set there is no
        // step to end.
        if (hook != nullptr)
            key(platform::VK_ESCAPE);
    }
    void move(int x, int y) { send(platform::WM_MOUSEMOVE, 0, platform::MAKELPARAM(x, y)); }
    bool timer_runs() const { return table.has_timer(window, CORVAAutoScrollHook::kTimerId); }

    CORVAAutoScrollHook *hook = nullptr;
};
} // namespace

TEST_F(AutoScroll, MoveOutsideStartsTheTimerTowardsThePointer)
{
    move(300, 50);
    EXPECT_TRUE(hook->is_scrolling());
    EXPECT_TRUE(timer_runs());
    EXPECT_DOUBLE_EQ(hook->direction_x(), 1.0);
    EXPECT_DOUBLE_EQ(hook->direction_y(), 0.0);

    // Above the pane: y grows upwards.
    move(100, -50);
    EXPECT_DOUBLE_EQ(hook->direction_x(), 0.0);
    EXPECT_DOUBLE_EQ(hook->direction_y(), 1.0);
    move(400, 250);
    // The point lies beyond both the right and the bottom edge, so the test checks unit length and
    // a downward sign instead of exact components.
    EXPECT_NEAR(hook->direction_x() * hook->direction_x() + hook->direction_y() * hook->direction_y(), 1.0, 1e-12);
    EXPECT_LT(hook->direction_y(), 0);
}

TEST_F(AutoScroll, RightEdgeIsOutsideAndMovingBackInsideStopsAtOnce)
{
    move(199, 50);
    EXPECT_FALSE(hook->is_scrolling());
    move(200, 50);
    EXPECT_TRUE(hook->is_scrolling());
    move(199, 99);
    EXPECT_FALSE(hook->is_scrolling());
    EXPECT_FALSE(timer_runs());
    move(0, 100);
    EXPECT_TRUE(hook->is_scrolling());
}

TEST_F(AutoScroll, EachTickMovesTheCameraOnce)
{
    move(300, 50);
    view->clear_calls();
    // The window system's floor of 10 ms makes the 1-ms timer's tick.
    table.advance(kTick);
    ASSERT_EQ(view->count("camera_move_by"), 1u);
    const std::string hook_value = std::to_string(reinterpret_cast<intptr_t>(hook));
    // The last argument is the hook's own address, written as a decimal integer.
    EXPECT_EQ(view->texts({"camera_move_by"}).front(), "camera_move_by(1, 0, 0, " + hook_value + ")");
    table.advance(3 * kTick);
    // One tick before plus three now make four; the five ticks after the move inside add none.
    EXPECT_EQ(view->count("camera_move_by"), 4u);
    move(50, 50);
    table.advance(5 * kTick);
    EXPECT_EQ(view->count("camera_move_by"), 4u);
}

TEST_F(AutoScroll, DisablingStopsAndEnablingWaitsForTheNextMoveOutside)
{
    move(300, 50);
    hook->enable(false);
    EXPECT_FALSE(hook->is_scrolling());
    EXPECT_FALSE(timer_runs());
    hook->enable(true);
    // The last known position, (300, 50), is still outside, yet enabling alone does not resume
    // scrolling.
    EXPECT_FALSE(hook->is_scrolling());
    view->clear_calls();
    table.advance(5 * kTick);
    EXPECT_EQ(view->count("camera_move_by"), 0u);
    move(300, 60);
    EXPECT_TRUE(hook->is_scrolling());
}
