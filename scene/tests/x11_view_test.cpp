// The view on a real X11 window (Xvfb in CI): a painted and swapped frame read back from the
// window, a click that activates a pane, and a resize that the next frame's layout follows.
// Skipped when no display answers.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "packaged_fonts.h"
#include "test_tiles.h"
#include "view_test_world.h"

#include <orva/geodata/handler.h>

#include <platform/x11_host.h>

#include "x11_test_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace ORVA;

namespace
{
class X11ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene_test::select_software_gl();
        scene_test::use_packaged_fonts();
        orva_test::keep_gl_driver_loaded();
        host = std::make_unique<platform::x11_host>();
        if (!host->open())
            GTEST_SKIP() << "no X display answers (DISPLAY=" << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                         << ")";
        // Each test its own place on the screen: tests running side by side must not cover the
        // windows whose pixels they read back.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const int place = name.rfind("Paints", 0) == 0 ? 0 : name.rfind("Click", 0) == 0 ? 1 : 2;
        window = host->create_window(160, 120, 250 * place, 300);
        ASSERT_NE(window, nullptr);
        datasets = new scene_test::view_datasets;
        // A view loads its root tiles when it starts: flat ones, as in the headless view tests.
        scene_test::install_test_tiles(scene_test::flat_height);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        view->fade.state = 0;
        view->options().flags &= ~0x4000000u; // no centre mark
        view3d_colors c = view->colors;
        c.colors[0][0] = 1;
        c.colors[0][1] = c.colors[0][2] = 0;
        c.colors[0][3] = 1;
        view->set_colors(c);
    }
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        datasets = nullptr;
        scene_test::install_test_tiles(nullptr);
        host.reset();
    }
    // Runs the host until a frame newer than the last one was painted.
    bool painted()
    {
        const int64_t before = int64_t(view->frame_time);
        return host->run_until([&] { return int64_t(view->frame_time) != before; }, 3000);
    }
    // The window's pixels as the X server holds them (row 0 the bottom row, as GL reads).
    scene_test::image read_window(int width, int height)
    {
        auto *d = static_cast<Display *>(host->native_display());
        XSync(d, False);
        XImage *x = XGetImage(d, host->native_window(window), 0, 0, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
        scene_test::image img;
        if (x == nullptr)
            return img;
        img.width = width;
        img.height = height;
        img.pixels.resize(size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int px = 0; px < width; ++px)
            {
                const unsigned long p = XGetPixel(x, px, height - 1 - y);
                uint8_t *out = &img.pixels[(size_t(y) * width + px) * 4];
                out[0] = uint8_t(p >> 16);
                out[1] = uint8_t(p >> 8);
                out[2] = uint8_t(p);
                out[3] = 255;
            }
        XDestroyImage(x);
        return img;
    }

    handler_manager handlers;
    std::unique_ptr<platform::x11_host> host;
    platform::HWND window = nullptr;
    intrusive_ptr<scene_test::view_datasets> datasets;
    intrusive_ptr<glview_impl> view;
};
} // namespace

TEST_F(X11ViewTest, PaintsAndSwapsIntoTheWindow)
{
    // A double-buffered window format.
    EXPECT_EQ(view->gl.pixel_format.dwFlags, 0x25u);
    // No terrain: the globe the panes now draw would cover the clear colour probed here.
    scene_test::install_test_tiles(nullptr);
    for (view_pane &p : view->panes)
        view->clear_tile_caches(p);
    ASSERT_TRUE(painted());
    const scene_test::image img = read_window(160, 120);
    ASSERT_EQ(img.width, 160);
    scene_test::save_test_image(img);
    EXPECT_TRUE(img.near(80, 60, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(2, 2, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(157, 117, {255, 0, 0, 255}, 2));
}

TEST_F(X11ViewTest, ClickActivatesPaneOneInTheSplitLayout)
{
    ASSERT_TRUE(view->set_layout(1));
    ASSERT_TRUE(painted());
    auto *d = static_cast<Display *>(host->native_display());
    for (int type : {ButtonPress, ButtonRelease})
    {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = host->native_window(window);
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.x = 120;
        e.xbutton.y = 60;
        e.xbutton.same_screen = True;
        XSendEvent(d, e.xbutton.window, False, 0, &e);
    }
    EXPECT_TRUE(host->run_until([&] { return view->active_pane == 1; }, 3000));
    EXPECT_TRUE(view->panes[1].active());
    EXPECT_FALSE(view->panes[0].active());
}

TEST_F(X11ViewTest, ResizeDeliversSizeAndTheLayoutFollows)
{
    ASSERT_TRUE(painted());
    ASSERT_TRUE(host->resize(window, 200, 150));
    EXPECT_TRUE(host->run_until([&] { return view->client_rect.right == 200; }, 3000));
    EXPECT_EQ(view->client_rect.bottom, 150);
    EXPECT_EQ(view->panes[0].rect.right, 200);
    EXPECT_EQ(view->panes[0].rect.bottom, 150);
    view->redraw();
    ASSERT_TRUE(painted());
    const scene_test::image img = read_window(200, 150);
    scene_test::save_test_image(img);
    EXPECT_TRUE(img.near(195, 145, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(img.near(5, 5, {255, 0, 0, 255}, 2));
}
