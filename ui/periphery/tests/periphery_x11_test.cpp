// The periphery controls on a real X server through the native backend: a slider and a paged list
// on a face-coloured host, and the splash window, shown as the core painted them. Skipped when no
// display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/animation_slider.h>
#include <orva/ui/cursors.h>
#include <orva/ui/paged_list.h>
#include <orva/ui/splash.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/cursors.h>
#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <face_host.h>
#include <screen_shots.h>
#include <x11_screen.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ORVA::periphery_x11_tests
{
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

// The picture's path in the run's own folder of pictures.
std::string png_path(const std::string &name)
{
    return orva_test::shot_path(name);
}

class face_host : public ORVA::test_support::face_host
{
public:
    bool on_notify(NMHDR *header, LRESULT *result) override
    {
        if (static_cast<int>(header->code) != CORVAPagedListCtrl::kCellText)
            return false;
        auto *request = reinterpret_cast<CORVAPagedListCtrl::cell_text_request *>(header);
        request->text.Format(L"Layer %d", request->item + 1);
        *result = 1;
        return true;
    }
};

void run(platform::ui::window_table &table, const std::function<bool()> &done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        table.run_waiting();
        if (done())
            return;
        backend()->pump(5);
    }
}

// What the screen shows where the core window is, as PNG; the pixel reader for probes. It is read
// again, with the loop run between, until it shows what `shows` expects (the window manager has
// mapped and placed the window and the toolkit painted it) or 60 s have passed. The screen is
// read, not the window's own X window: asking for a canvas's X window makes it a native window,
// which the toolkit then no longer repaints.
struct screenshot
{
    orva_test::x_picture picture;
    template <class Shows>
    screenshot(platform::ui::window_table &table, HWND window, int w, int h, const std::string &name, Shows shows)
    {
        picture = orva_test::read_core_window_when(
            static_cast<Display *>(backend()->native_display()), table, window, w, h,
            [&](const orva_test::x_picture &p)
            {
                picture = p;
                return shows(*this);
            },
            [&] { run(table, [] { return false; }, 20); });
        orva_test::write_png_file(picture, png_path(name));
    }
    bool empty() const { return picture.pixels.empty(); }
    uint32_t at(int x, int y) const { return picture.at(x, y); }
};

TEST(PeripheryOnScreen, SliderAndPagedListShowAsPainted)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        face_host host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"periphery", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{200, 150, 620, 390}, nullptr, 0));
        CORVAAnimationSlider slider;
        slider.EnableDrawBackgroundSelf(true);
        ASSERT_TRUE(slider.Create(CRect(10, 10, 410, 30), &host, 1));
        slider.SetMax(100);
        slider.SetLimit(75);
        slider.SetPos(40);
        CORVAPagedListCtrl list;
        ASSERT_TRUE(list.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 40, 410, 230), &host, 2));
        list.appned_column(L"Layer", 2);
        list.appned_column(L"Kind", 1);
        list.set_item_count_per_page(7);
        list.set_items(12, 0);
        run(table, [&] { return host.painted && backend()->has_peer(host); }, 5000);
        // Slider: the position band at x 30 of its 400 x 20 client, y 8 + 1 for its bar at 96 dpi.
        const auto band = [](const screenshot &s) { return s.at(10 + 30, 10 + 8); };
        screenshot shot(table, host, 420, 240, "PeripheryOnScreen.SliderAndPagedList",
                        [&](const screenshot &s) { return band(s) == 0x7FC9FAu; });
        ASSERT_FALSE(shot.empty());
        // A map tool's cursor over the host: the backend makes an X cursor of the picture.
        table.set_cursor_pos(POINT{200 + 300, 150 + 200});
        EXPECT_TRUE(platform::ui::set_module_cursor(LoadCrossCursor()));
        EXPECT_TRUE(platform::ui::set_module_cursor(LoadFingerCursor()));
        EXPECT_EQ(band(shot), 0x7FC9FAu);
    }
    backend()->uninstall();
}

TEST(PeripheryOnScreen, SplashShowsItsFrame)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    {
        // The core's work area is that of its recorded settings; here it is the X screen's.
        auto *screen_display = static_cast<Display *>(backend()->native_display());
        table.set_work_area(platform::RECT{0, 0, DisplayWidth(screen_display, DefaultScreen(screen_display)),
                                           DisplayHeight(screen_display, DefaultScreen(screen_display))});
        CORVASplashWnd splash;
        HWND window = CORVASplashWnd::window();
        ASSERT_NE(window, nullptr);
        splash.notify(L"Loading the world", L"on screen", false);
        run(table, [&] { return backend()->has_peer(window); }, 5000);
        // From the screen, where the splash stands over everything (centred on the work area).
        const platform::RECT r = table.window_rect(window);
        auto *display = static_cast<Display *>(backend()->native_display());
        ASSERT_GE(r.left, 0);
        ASSERT_LE(r.right, DisplayWidth(display, DefaultScreen(display)));
        ASSERT_LE(r.bottom, DisplayHeight(display, DefaultScreen(display)));
        // The status line is white on the background.
        const auto white_in = [](const screenshot &s)
        {
            int n = 0;
            for (int y = 360 - 102; y < 360 - 90; ++y)
                for (int x = 32; x < 140; ++x)
                    n += s.at(x, y) == 0xFFFFFFu;
            return n;
        };
        screenshot shot(table, window, 480, 360, "PeripheryOnScreen.Splash",
                        [&](const screenshot &s) { return white_in(s) > 5; });
        ASSERT_FALSE(shot.empty());
        const int white = white_in(shot);
        EXPECT_GT(white, 5);
    }
    EXPECT_EQ(CORVASplashWnd::window(), nullptr);
    backend()->uninstall();
}
} // namespace ORVA::periphery_x11_tests
