// The 3-D view's host: a core window whose peer has a native X child of the GL format's visual,
// on which the GL layer makes its GLX surface. Cleared to red, it reads red through glReadPixels
// and, from the X server, through XGetImage.
#include "wx_test_support.h"

#include <platform/gl_surface.h>

#include <GL/gl.h>

namespace wx_gl_tests
{
using namespace platform;
using namespace platform::ui;
using wx_test::backend;

class WxGlHost : public wx_test::native_test
{
};

TEST_F(WxGlHost, GlxSurfaceOnTheNativeChildClearsToRed)
{
    ASSERT_TRUE(register_class(L"OrvaWxGlHost", [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
    {
        if (id == WM_PAINT)
        {
            table->validate(w);
            return 0;
        }
        return table->def_window_proc(w, id, wp, lp);
    }));
    const HWND frame = make_window(L"OrvaWxGlHost", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{500, 100, 700, 250});
    const HWND view = make_window(L"OrvaWxGlHost", WS_CHILD | WS_VISIBLE, RECT{20, 10, 180, 130}, frame);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(view); }));
    settle();

    // The GL layer sees the display through the core's host and keeps its own format choice.
    gl::config format;
    int error = 0;
    ASSERT_TRUE(gl::choose_config(gl::surface_kind::window, format, error)) << error;
    ASSERT_NE(format.display, nullptr);
    gl::surface *surface = gl::create_window_surface(format, view, error);
    ASSERT_NE(surface, nullptr) << error;
    int width = 0, height = 0;
    ASSERT_TRUE(gl::surface_size(surface, width, height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    gl::context *context = gl::create_context(surface, error);
    ASSERT_NE(context, nullptr) << error;
    ASSERT_TRUE(gl::make_current(context, error)) << error;
    glViewport(0, 0, width, height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    ASSERT_TRUE(gl::swap(context));
    glFinish();

    const unsigned long child = backend()->native_gl_window(view, 0);
    ASSERT_NE(child, 0u);
    const wx_test::x_picture shot = wx_test::read_window(display(), child, width, height);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "WxGlHost.GlxSurfaceOnTheNativeChildClearsToRed"));
    EXPECT_EQ(shot.at(width / 2, height / 2), 0xFF0000u);
    EXPECT_EQ(shot.at(2, height - 3), 0xFF0000u);

    gl::release_context(context);
    gl::destroy_surface(surface);
    table->destroy_window(frame);
    settle(50);
}
} // namespace wx_gl_tests
