// A ready view on a headless window for the frame-loop, input and fade tests: a wall clock the
// test moves, a handler manager that counts what it is offered, a procedure below the view that
// records what the view passes on, and one above it that records what the window receives.
#pragma once

#include "gl_test_kit.h"
#include "glview_impl.h"
#include "standin_trace.h"
#include "view_test_world.h"

#include <orva/geodata/handler.h>

#include <platform/clock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace scene_test
{
// The wall clock of the tests, in the kernel's milliseconds.
inline std::atomic<int64_t> g_wall_ms{0};
// The kernel's millisecond count of the first file time.
inline constexpr int64_t kFileTimeOriginMs = 199222329600000;
inline uint64_t test_file_time()
{
    return uint64_t(g_wall_ms.load() - kFileTimeOriginMs) * 10000u;
}

struct counting_manager : ORVA::handler_manager
{
    platform::LRESULT wndproc(unsigned message, platform::WPARAM, platform::LPARAM, bool &handled) override
    {
        seen.push_back(message);
        handled = handles;
        return handles ? 7 : 0;
    }
    void update_effect() override { ++effects; }
    size_t count(unsigned message) const
    {
        size_t n = 0;
        for (unsigned m : seen)
            n += m == message;
        return n;
    }
    std::vector<unsigned> seen;
    bool handles = false;
    int effects = 0;
};

// A tool that waits in a controller until the manager ends it: while it runs, a tool is active.
struct waiting_controller : ORVA::controller
{
};
struct waiting_tool : ORVA::handler
{
    void handler_main() override
    {
        waiting_controller step;
        start(step);
    }
};

// A dataset manager whose loader is busy with a number of pending requests.
class loading_datasets : public view_datasets
{
public:
    bool is_busy() override { return busy; }
    size_t pending_count() override { return pending; }
    bool busy = false;
    size_t pending = 0;
};

class frame_fixture : public view_fixture
{
protected:
    struct seen
    {
        unsigned message;
        platform::WPARAM wparam;
        platform::LPARAM lparam;
    };

    void start(int width = 160, int height = 120)
    {
        g_wall_ms = 211813550409600;
        m_previous_source = platform::set_file_time_source(&test_file_time);
        open(width, height);
        loader = new loading_datasets;
        datasets = loader.get();
        // Below the view: what it passes on.
        host->set_procedure(window, [this](platform::HWND, unsigned m, platform::WPARAM w, platform::LPARAM l) {
            passed.push_back({m, w, l});
            return platform::LRESULT(0);
        });
        view = ORVA::intrusive_ptr<ORVA::glview_impl>(new ORVA::glview_impl(manager));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, ORVA::view3d_colors(), nullptr, nullptr));
        // No fade-in: frames show what they draw.
        view->fade.state = 0;
        host->run();
        passed.clear();
        ORVA::detail::standin_clear();
    }
    void TearDown() override
    {
        // A tool a test left running is ended here: the test's manager has no window to carry the
        // end to it, and a tool never ended keeps its fiber.
        if (ORVA::controller *step = manager.active_controller())
        {
            step->terminate(true, true);
            manager.terminate_controller();
        }
        manager.terminate();
        if (view)
            view->shutdown();
        view = nullptr;
        loader = nullptr;
        close();
        platform::set_file_time_source(m_previous_source);
    }
    platform::LRESULT send(unsigned m, platform::WPARAM w = 0, platform::LPARAM l = 0)
    {
        return host->send(window, m, w, l);
    }
    static platform::LPARAM at(int x, int y) { return platform::LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }
    // One painted frame, read back.
    image paint()
    {
        EXPECT_EQ(send(platform::WM_PAINT), 0);
        return read_framebuffer(view->client_rect.right, view->client_rect.bottom);
    }
    // Whether a redraw was asked since the last run.
    bool redrawn()
    {
        const bool pending = host->paint_pending(window);
        host->run();
        return pending;
    }
    size_t passed_count(unsigned message) const
    {
        size_t n = 0;
        for (const seen &s : passed)
            n += s.message == message;
        return n;
    }
    void set_background(float r, float g, float b)
    {
        ORVA::view3d_colors c = view->colors;
        c.colors[0][0] = r;
        c.colors[0][1] = g;
        c.colors[0][2] = b;
        c.colors[0][3] = 1;
        view->set_colors(c);
    }

    counting_manager manager;
    ORVA::intrusive_ptr<loading_datasets> loader;
    ORVA::intrusive_ptr<ORVA::glview_impl> view;
    std::vector<seen> passed;

private:
    platform::file_time_source m_previous_source = nullptr;
};
} // namespace scene_test
