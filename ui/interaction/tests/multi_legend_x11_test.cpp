// The legend pane docked in the main frame on the native backend under Xvfb: two legends shown,
// one folded and unfolded again by the animation on the real timers, and a screenshot of the
// screen. Skipped when no display answers.
#include "wx_test_support.h"

#include "frame_fixture.h"
#include "legend_test_support.h"

#include <orva/bmp_io.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/multi_legend.h>

namespace ORVA::shell_tests
{
namespace
{
using namespace legend_tests;
using wx_test::backend;

class NativeLegendPane : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_view_texts();
        load_legend_texts();
        ASSERT_TRUE(load(menu_config, "x11-legend-menu.xml", frame_menu_config(), L"configuration"));
        ASSERT_TRUE(load(settings, "x11-legend-settings.xml", "<configuration><settings/></configuration>",
                         L"configuration"));
    }
    void TearDown() override
    {
        layers.clear();
        pane.reset();
        app.m_pMainWnd = nullptr;
        frame.reset();
        native_test::TearDown();
    }

    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
    std::unique_ptr<CORVAMultiLegendPane> pane;
    std::vector<std::wstring> log;
    std::vector<std::unique_ptr<layer>> layers;
};

TEST_F(NativeLegendPane, ThePaneIsDockedAndShowsItsLegends)
{
    auto *module = new test_module(L"uimgr", mgr, {{L"legendSetting"}},
                                   "<resources><commands><command id='legendSetting' caption='Legend settings...'/>"
                                   "</commands></resources>");
    mgr.add_module(module);
    module->OnLoadModule();
    pane = std::make_unique<CORVAMultiLegendPane>(*module);
    module->on_create = [this] {
        ASSERT_TRUE(pane->Create(CBRS_RIGHT, platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS |
                                                 platform::WS_CLIPCHILDREN));
    };
    ASSERT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
    app.m_pMainWnd = frame.get();
    frame->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
    EXPECT_TRUE(pane->IsDocked());

    layers.push_back(std::make_unique<layer>(log, L"a", L"Water depth",
                                             legend_of({colour_pattern(L"Depth", ramp(5), true)})));
    layers.push_back(std::make_unique<layer>(log, L"b", L"Land use", legend_of({colour_pattern(L"Class", ramp(3))})));
    pane->AddLegend(layers[0]->connector(), true, true);
    pane->AddLegend(layers[1]->connector(), true, false);
    CORVAMultiLegendCtrl &control = pane->LegendCtrl();
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(control.m_hWnd); }));
    // The second legend unfolds on the window system's timers.
    ASSERT_TRUE(run_until([&] { return control.items().back().state == CORVAMultiLegendCtrl::expanded; }, 5000));
    EXPECT_EQ(control.items().back().height, 3 * control.row_height());
    EXPECT_FALSE(control.animating());
    settle(300);
    auto *display = static_cast<Display *>(backend()->native_display());
    RECT area{};
    table->client_rect(control.m_hWnd, area);
    // The caption row of the first legend is drawn in the face colour on the screen too. Read from
    // the screen where the control is: its canvas's own X window, once asked for, is no longer
    // repainted by the toolkit.
    const COLORREF face = table->sys_color(platform::COLOR_BTNFACE);
    const auto face_at = [&](const wx_test::x_picture &p)
    {
        const uint32_t c = p.at(2, control.row_height() / 2);
        return platform::ui::RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) == face;
    };
    const wx_test::x_picture picture = orva_test::read_core_window_when(
        display, *table, control.m_hWnd, area.right, area.bottom, face_at, [&] { settle(20); });
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(picture, "NativeLegendPane.Control"));
    const uint32_t p = picture.at(2, control.row_height() / 2);
    EXPECT_EQ(platform::ui::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), face);
    const wx_test::x_picture screen = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(screen, "NativeLegendPane.Root"));
}
} // namespace
} // namespace ORVA::shell_tests
