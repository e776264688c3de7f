// The chart on a real X server through the native backend: a terrain-like profile with its
// coloured ground fill, as the screen shows it and as the control painted it. The screen is
// written as PNG. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/graph_ctrl.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <screen_shots.h>
#include <x11_screen.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace ORVA::chart_x11_tests
{
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

void write_screen_png(const std::string &name, int w, int h, const std::function<uint32_t(int, int)> &rgb)
{
    EXPECT_TRUE(orva_test::write_shot(w, h, rgb, name)) << orva_test::shot_path(name);
}

class screen_chart : public CORVAGraphCtrl
{
public:
    using CORVAGraphCtrl::container;
};

TEST(ChartOnScreen, AProfileWithItsGroundFill)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        screen_chart chart;
        ASSERT_TRUE(chart.Create(CRect(120, 100, 520, 400), nullptr, platform::WS_POPUP | platform::WS_VISIBLE));
        gobject_axis x = chart.create_x_axis(), y = chart.create_y_axis();
        x.set_title(L"Distance");
        y.set_title(L"Elevation");
        x.set_range(10, 1);
        y.set_origin(-100);
        y.set_range(1100, 100);
        gobject_graph profile = chart.create_graph(x, y);
        profile.set_graph_style(gobject_graph::style_line);
        for (int i = 0; i <= 20; ++i)
            profile.push_back({i * 0.5, 400 + 350 * std::sin(i * 0.6)});
        gobject_fill ground = chart.create_fill(profile, CORVAGraphCtrl::bottom_x_axis);
        ground.set_geographical_gradation(true);

        const auto run = [&](const std::function<bool()> &done, int ms) {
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
        ASSERT_TRUE(run([&] { return backend()->has_peer(chart); }, 5000));
        chart.Refresh();

        // Sea level, just above 0 m, is green on the ground; high above the profile the window.
        const graph_draw_context context = chart.container()->current_context();
        const int column = x.axis()->g2p(&context, 5);
        const int ground_row = y.axis()->g2p(&context, 20), sky_row = y.axis()->g2p(&context, 990);
        const auto green = [](uint32_t c) { return ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF); };
        // From the screen where the chart is: its canvas's own X window, once asked for, is no
        // longer repainted by the toolkit.
        const orva_test::x_picture image = orva_test::read_core_window_when(
            static_cast<Display *>(backend()->native_display()), table, chart.m_hWnd, 400, 300,
            [&](const orva_test::x_picture &p) { return green(p.at(column, ground_row)) && p.at(column, sky_row) == 0xFFFFFFu; },
            [&] { run([] { return false; }, 20); });
        ASSERT_FALSE(image.pixels.empty());
        write_screen_png("ChartOnScreen.Profile", 400, 300, [&](int px, int py) { return image.at(px, py); });
        const uint32_t ground_colour = image.at(column, ground_row);
        EXPECT_GT((ground_colour >> 8) & 0xFF, (ground_colour >> 16) & 0xFF) << std::hex << ground_colour;
        EXPECT_EQ(image.at(column, sky_row), 0xFFFFFFu);
        chart.DestroyWindow();
    }
    backend()->uninstall();
}
} // namespace ORVA::chart_x11_tests
