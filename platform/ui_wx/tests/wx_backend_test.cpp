// The native backend on a real X server: a core window's picture on screen, native input as the
// core's messages, and the core's timers and cross-thread posts through the native loop. Skipped
// when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wx_backend_tests
{
using namespace platform;
using namespace platform::ui;
using platform::ui_wx::wx_backend;

// One backend for the program: the toolkit starts once per process.
wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

struct seen
{
    unsigned id;
    WPARAM wparam;
    LPARAM lparam;
};

std::string png_path(const std::string &name)
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path + "/" + name + ".png";
}

// A 120 x 80 window of a class of its own that paints red with a blue 10 x 10 square at (5, 5).
class WxBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers (DISPLAY="
                         << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << ")";
        table = std::make_unique<ui::window_table>(ui::window_table::clock_kind::system_clock);
        backend()->install(*table);
        ui::window_class cls;
        cls.name = L"OrvaWxProbe";
        cls.procedure = [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
        {
            log.push_back({id, wp, lp});
            if (id == WM_PAINT)
            {
                ui::CDC dc;
                dc.CreateWindowDC(w);
                dc.FillSolidRect(0, 0, 120, 80, RGB(255, 0, 0));
                dc.FillSolidRect(5, 5, 10, 10, RGB(0, 0, 255));
                ui::GdiFlush();
                table->validate(w);
                painted = true;
                return 0;
            }
            return table->def_window_proc(w, id, wp, lp);
        };
        ASSERT_TRUE(table->register_class(cls));
        ui::window_params params;
        params.class_name = L"OrvaWxProbe";
        params.style = WS_POPUP | WS_VISIBLE;
        // Away from the corner where the other x11 tests open their windows.
        params.rect = RECT{600, 400, 720, 480};
        window = table->create_window(params);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(run_until([this] { return painted && backend()->native_window(window) != 0; }));
        // The mapping and the first expose.
        run_until([] { return false; }, 200);
        log.clear();
    }
    void TearDown() override
    {
        if (table == nullptr)
            return;
        if (window != nullptr)
            table->destroy_window(window);
        backend()->uninstall();
        table.reset();
    }
    // The core's loop, with the native events between its messages, until the condition holds.
    bool run_until(const std::function<bool()> &done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            MSG message{};
            while (table->peek(message))
            {
                if (!table->pre_translate(message))
                {
                    table->translate_message(message);
                    table->dispatch(message);
                }
            }
            if (done())
                return true;
            backend()->pump(5);
        }
        return done();
    }
    std::vector<seen> of(unsigned id) const
    {
        std::vector<seen> found;
        for (const seen &s : log)
            if (s.id == id)
                found.push_back(s);
        return found;
    }
    Display *display() { return static_cast<Display *>(backend()->native_display()); }
    Window xid() { return static_cast<Window>(backend()->native_window(window)); }

    std::unique_ptr<ui::window_table> table;
    HWND window = nullptr;
    bool painted = false;
    std::vector<seen> log;
};

TEST_F(WxBackend, PictureShowsOnScreenAsPainted)
{
    XSync(display(), False);
    XImage *image = XGetImage(display(), xid(), 0, 0, 120, 80, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long inside = XGetPixel(image, 9, 9), outside = XGetPixel(image, 60, 40);
    // The screenshot, as the user sees the window.
    cairo_surface_t *shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 80);
    auto *rows = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            reinterpret_cast<uint32_t *>(rows + y * stride)[x] =
                static_cast<uint32_t>(XGetPixel(image, x, y));
    cairo_surface_mark_dirty(shot);
    EXPECT_EQ(cairo_surface_write_to_png(shot, png_path("WxBackend.PictureShowsOnScreenAsPainted").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    XDestroyImage(image);
    EXPECT_EQ(inside & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(outside & 0xFFFFFF, 0xFF0000u);
}

TEST_F(WxBackend, ClickKeyAndWheelBecomeMessages)
{
    wxUIActionSimulator user;
    const RECT r = table->screen_rect(window);
    ASSERT_TRUE(user.MouseMove(r.left + 20, r.top + 30));
    run_until([] { return false; }, 100);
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
    MSG message{};
    // The core's own wait: it asks the backend, which dispatches native events meanwhile.
    ASSERT_TRUE(run_until([this] { return !of(WM_TIMER).empty(); }));
    EXPECT_EQ(of(WM_TIMER)[0].wparam, 7u);
    table->kill_timer(window, 7);
    log.clear();
    run_until([] { return false; }, 60);
    EXPECT_TRUE(of(WM_TIMER).empty());

    std::thread poster([this] { table->post(window, WM_APP + 5, 42, 0); });
    poster.join();
    ASSERT_TRUE(table->get_message(message));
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

} // namespace wx_backend_tests
