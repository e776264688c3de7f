// The custom-drawn controls on a real X server through the native backend: a toolbar-like row of a
// colour button, a slider, a ratio box and a flat combo box shows on screen as the core painted it.
// Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/ui/buttons.h>
#include <orva/ui/flat_controls.h>
#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/slider_ctrl.h>
#include <orva/ui/sys_conf.h>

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

namespace ORVA::control_x11_tests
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

using ORVA::test_support::face_host;

TEST(ControlsOnScreen, ARowOfControlsShowsAsPainted)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        face_host host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"controls", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{300, 200, 700, 260}, nullptr, 0));
        CORVAColorButtonEx button;
        ASSERT_TRUE(button.Create(L"Run", platform::WS_CHILD | platform::WS_VISIBLE, CRect(8, 10, 88, 46), &host, 1));
        CORVASliderCtrl slider;
        ASSERT_TRUE(slider.create(RECT{96, 18, 196, 40}, &host, 2));
        slider.set_gripper_count(1);
        slider.set_pos(0, 60);
        CORVARatioCtrl ratio;
        ASSERT_TRUE(ratio.Create(RECT{204, 18, 290, 40}, &host, 3));
        ratio.SetValue(0.25f);
        CORVAFlatComboBox combo;
        ASSERT_TRUE(combo.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::CBS_DROPDOWNLIST,
                                 CRect(298, 18, 392, 40), &host, 4));
        combo.AddString(L"Tokyo");
        combo.SetCurSel(0);

        // The core's loop with the native events between its messages, until every peer is up
        // and painted, then a while for the mapping and the first expose.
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
        ASSERT_TRUE(run([&] { return host.painted && backend()->has_peer(host) && backend()->has_peer(combo); },
                        5000));

        // The colour button's first gradient row, the host's face, the ratio box's white field;
        // read once the window is mapped and painted.
        const COLORREF face = ORVAGetSysConf().face;
        const orva_test::pixel_probe probes[] = {{8 + 40, 10 + 1, 0x0050FFu},
                      {2, 2,
                       static_cast<uint32_t>((platform::ui::GetRValue(face) << 16) |
                                             (platform::ui::GetGValue(face) << 8) | platform::ui::GetBValue(face))},
                      {204 + ratio.value_rect().left + 4, 18 + 4, 0xFFFFFFu}};
        // From the screen where the host is: the window manager places it a while after it shows.
        const orva_test::x_picture image = orva_test::read_core_window_when(
            static_cast<Display *>(backend()->native_display()), table, host.m_hWnd, 400, 60,
            [&](const orva_test::x_picture &p) { return orva_test::shows_all(p, probes); },
            [&] { run([] { return false; }, 20); });
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_TRUE(orva_test::write_png_file(image, png_path("ControlsOnScreen.ARowOfControls")));
        for (const auto &probe : probes)
            EXPECT_EQ(image.at(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
    }
    backend()->uninstall();
}
} // namespace ORVA::control_x11_tests
