// The terrain cross-section pane on the native backend under Xvfb: a main frame opens, the pane
// samples a line over a fake elevation provider, is registered as an output pane and docks at the
// bottom of the frame; a screenshot of the root window is written. Skipped when no display answers.
#include "wx_test_support.h"

#include "frame_fixture.h"
#include "recording_view3d.h"

#include <orva/ui/cross_section_pane.h>
#include <orva/ui/frame_wnd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace ORVA::shell_tests
{
namespace
{
using wx_test::backend;

// A valley between two hills, from sea level up to about 900 m.
class valley_dem final : public IORVADemMgr
{
public:
    explicit valley_dem(double span) : m_span(span) {}
    double get_elevation(const latlon &p) const override
    {
        const double t = p.longitude / m_span;
        return 450 + 450 * std::cos(2 * M_PI * t) - 120 * std::sin(7 * M_PI * t);
    }
    double get_elevation_raw(const latlon &p) const override { return get_elevation(p); }
    bool contains(const latlon &) const override { return true; }
    latlon calc_origin(const latlon_range &) const override { return latlon(0, 0); }
    void set_dem_info(int, category_id) override {}
    double get_precision() const override { return -1.0; }

private:
    double m_span;
};

class NativeCrossSection : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_test_configuration(menu_config, settings, "x11-section-menu.xml", frame_menu_config(), "x11-section-settings.xml");
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame.reset();
        native_test::TearDown();
    }

    // The frame on the screen with a pane of the line along the equator, its profile sampled.
    CORVACrossSectionPane *open_pane(double metres, int expected_points)
    {
        auto *module = new test_module(L"sections", mgr, {}, "<resources/>");
        mgr.add_module(module);
        module->OnLoadModule();
        EXPECT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
        if (frame == nullptr)
            return nullptr;
        app.m_pMainWnd = frame.get();
        frame->SetWindowPos(nullptr, 0, 0, 1000, 740, platform::SWP_NOZORDER);
        frame->ShowWindow(platform::SW_SHOW);
        EXPECT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
        globe = new ui_test::recording_view3d;
        module->set_active_view(nullptr, intrusive_ptr<view3d>(globe.get()));
        const double span = metres / 6378137.0;
        latlon_line_t line{latlon(0, 0), latlon(0, span)};
        auto *pane =
            new CORVACrossSectionPane(*module, line, new valley_dem(span), intrusive_ptr<CORVAPropertyItemImpl>());
        if (!pane->Create(L"Cross section", &module->default_image_list(), 13) || !frame->RegisterOutputPane(pane))
            return nullptr;
        EXPECT_TRUE(pane->IsDocked());
        EXPECT_EQ(pane->GetCurrentAlignment(), CBRS_ALIGN_BOTTOM);
        EXPECT_TRUE(run_until([&] { return pane->elevation_graph().count() > 0; }, 5000));
        EXPECT_NEAR(static_cast<double>(pane->elevation_graph().count()), expected_points, 1)
            << "50 m apart and the end";
        return pane;
    }

    CWinApp app;
    CORVAModuleMgr mgr;
    intrusive_ptr<ui_test::recording_view3d> globe;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
};

TEST_F(NativeCrossSection, ThePaneDocksInTheFrameWithItsProfile)
{
    // Twelve kilometres along the equator.
    CORVACrossSectionPane *pane = open_pane(12000.0, 241);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(std::wstring(pane->x_axis().get_unit()), L"km");
    settle(500);
    pane->GraphCtrl().Refresh();
    settle(300);

    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768),
                                   "NativeCrossSection.Frame"));
    // The chart on screen: its ground is tinted green low down and the sky above is white.
    // Read from the screen where the chart is: its canvas's own X window, once asked for, is no
    // longer repainted by the toolkit.
    RECT chart{};
    pane->GraphCtrl().GetClientRect(&chart);
    const int column = pane->x_axis().g2p(6.0); // the valley floor, 120 m high
    const wx_test::x_picture shot = orva_test::read_core_window_when(
        display(), *table, pane->GraphCtrl().m_hWnd, chart.right, chart.bottom,
        [&](const wx_test::x_picture &p)
        {
            const uint32_t c = p.at(column, pane->y_axis().g2p(60));
            return ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF);
        },
        [&] { settle(20); });
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "NativeCrossSection.Chart"));
    const uint32_t ground = shot.at(column, pane->y_axis().g2p(60));
    EXPECT_GT((ground >> 8) & 0xFF, (ground >> 16) & 0xFF)
        << std::hex << ground << std::dec << " at " << column << ", " << pane->y_axis().g2p(60) << " of " << chart.right
        << " x " << chart.bottom;
    EXPECT_EQ(shot.at(column, pane->y_axis().g2p(850)), 0xFFFFFFu);
}
// "Distance range: Fit to data": one pitch fills the pane and the rest of the profile is reached
// with the chart's scroll bar, which shows at the chart's bottom as soon as the chart sets its
// scroll information; the wheel over the bar takes the chart to the profile's end.
TEST_F(NativeCrossSection, FitToDataScrollsToTheProfilesEndWithItsBar)
{
    // Three and a half kilometres along the equator.
    CORVACrossSectionPane *pane = open_pane(3500.0, 71);
    ASSERT_NE(pane, nullptr);
    pane->setup_x_axis(1);
    pane->GraphCtrl().Invalidate();
    const HWND chart = pane->GraphCtrl().m_hWnd;
    ASSERT_TRUE(run_until([&] { return table->scroll_bar_shown(chart, platform::SB_HORZ); }, 3000))
        << "no scroll bar for the chart";
    settle(500);
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768),
                                   "NativeCrossSection.FitToData"));
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    ASSERT_TRUE(table->get_scroll_info(chart, platform::SB_HORZ, info));
    const int end = info.nMax - static_cast<int>(info.nPage) + 1;
    ASSERT_GT(end, 0) << "the profile fits the pane";
    const double origin_before = pane->x_axis().get_origin();

    // The wheel over the bar, at the chart's bottom, one notch at a time.
    const platform::RECT at = table->screen_rect(chart);
    const int bar_y = at.bottom - table->sys_metric(platform::SM_CYHSCROLL) / 2 - 1;
    const std::string pointer =
        "xdotool mousemove --sync " + std::to_string((at.left + at.right) / 2) + " " + std::to_string(bar_y);
    ASSERT_EQ(std::system(pointer.c_str()), 0);
    for (int notch = 0; notch < 200 && info.nPos < end; ++notch)
    {
        ASSERT_EQ(std::system("xdotool click 5"), 0);
        settle(60);
        table->get_scroll_info(chart, platform::SB_HORZ, info);
    }
    settle(300);
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768),
                                   "NativeCrossSection.FitToDataAtTheEnd"));
    EXPECT_EQ(info.nPos, end);
    EXPECT_GT(pane->x_axis().get_origin(), origin_before);
}
} // namespace
} // namespace ORVA::shell_tests
