// The flex grid on a real X server through the native backend: a table with merged cells, colours
// and texts shows on screen as the core painted it; the screenshot is written as PNG. Skipped
// when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/flex_grid.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ORVA::flex_x11_tests
{
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

std::string png_path(const std::string &name)
{
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(path);
    return path + "/" + name + ".png";
}

TEST(FlexGridOnScreen, MergedCellsShowAsPainted)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"flex grid", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{200, 150, 600, 450}, nullptr, 0));
        CORVAFlexGridCtrl grid;
        ASSERT_TRUE(grid.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1));
        grid.resize(12, 5);
        grid.union_cells(ORVAFlexGridRange(1, 1, 3, 2));
        grid.set_string(ORVAFlexGridRange(1, 1), L"Merged block");
        grid.set_align(ORVAFlexGridRange(1, 1), 18);
        grid.set_back_color(ORVAFlexGridRange(1, 1), color_3<unsigned char>{255, 220, 160});
        grid.union_cells(ORVAFlexGridRange(5, 0, 5, 3));
        grid.set_string(ORVAFlexGridRange(5, 0), L"A whole row merged");
        grid.set_lines(ORVAFlexGridRange(5, 0), 15);
        grid.set_string(ORVAFlexGridRange(0, 0, 0, 4), L"head");
        grid.set_fore_color(ORVAFlexGridRange(0, 0, 0, 4), color_3<unsigned char>{0, 0, 200});
        grid.set_selection({7, 3});

        auto run = [&](const std::function<bool()> &done, int ms)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end)
            {
                table.run_waiting();
                if (done())
                    return true;
                backend()->pump(5);
            }
            return done();
        };
        ASSERT_TRUE(run([&] { return backend()->native_window(host) != 0 && !grid.is_dirty(); }, 5000));
        run([] { return false; }, 300);

        auto *display = static_cast<Display *>(backend()->native_display());
        const auto xid = static_cast<Window>(backend()->native_window(host));
        XSync(display, False);
        XImage *image = XGetImage(display, xid, 0, 0, 400, 300, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        cairo_surface_t *shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
        auto *rows = cairo_image_surface_get_data(shot);
        const int stride = cairo_image_surface_get_stride(shot);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                reinterpret_cast<uint32_t *>(rows + y * stride)[x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        cairo_surface_mark_dirty(shot);
        EXPECT_EQ(cairo_surface_write_to_png(shot, png_path("FlexGridOnScreen.MergedCells").c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        const auto at = [&](int x, int y) { return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF; };
        // The merged block's colour inside it, the ruled line round the merged row.
        EXPECT_EQ(at(150, 40), 0xFFDCA0u);
        EXPECT_EQ(at(250, 80), 0xFFDCA0u);
        EXPECT_EQ(at(72 + 4 * 72 - 1, 18 + 5 * 18 + 8), 0x000000u);
        EXPECT_EQ(at(200, 18 + 5 * 18 - 1), 0x000000u);
        XDestroyImage(image);
    }
    backend()->uninstall();
}
} // namespace ORVA::flex_x11_tests
