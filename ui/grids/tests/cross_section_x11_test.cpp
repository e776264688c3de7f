// The terrain cross-section pane on the native backend under Xvfb: a main frame opens, the pane
// samples a line over a fake elevation provider, is registered as an output pane and docks at the
// bottom of the frame; a screenshot of the root window is written. Skipped when no display answers.
#include "wx_test_support.h"

#include "frame_fixture.h"
#include "recording_view3d.h"

#include <orva/ui/cross_section_pane.h>
#include <orva/ui/frame_wnd.h>

#include <cmath>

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
        load_view_texts();
        ASSERT_TRUE(load(menu_config, "x11-section-menu.xml", frame_menu_config(), L"configuration"));
        ASSERT_TRUE(load(settings, "x11-section-settings.xml", "<configuration><settings/></configuration>",
                         L"configuration"));
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame.reset();
        native_test::TearDown();
    }

    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
};

TEST_F(NativeCrossSection, ThePaneDocksInTheFrameWithItsProfile)
{
    auto *module = new test_module(L"sections", mgr, {}, "<resources/>");
    mgr.add_module(module);
    module->OnLoadModule();
    ASSERT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
    app.m_pMainWnd = frame.get();
    frame->SetWindowPos(nullptr, 0, 0, 1000, 740, platform::SWP_NOZORDER);
    frame->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
    intrusive_ptr<ui_test::recording_view3d> globe(new ui_test::recording_view3d);
    module->set_active_view(nullptr, intrusive_ptr<view3d>(globe.get()));

    // Twelve kilometres along the equator.
    const double span = 12000.0 / 6378137.0;
    latlon_line_t line{latlon(0, 0), latlon(0, span)};
    auto *pane = new CORVACrossSectionPane(*module, line, new valley_dem(span), intrusive_ptr<CORVAPropertyItemImpl>());
    ASSERT_TRUE(pane->Create(L"Cross section", &module->default_image_list(), 13));
    ASSERT_TRUE(frame->RegisterOutputPane(pane));
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_EQ(pane->GetCurrentAlignment(), CBRS_ALIGN_BOTTOM);
    ASSERT_TRUE(run_until([&] { return pane->elevation_graph().count() > 0; }, 5000));
    EXPECT_NEAR(static_cast<double>(pane->elevation_graph().count()), 241, 1) << "50 m apart and the end";
    EXPECT_EQ(std::wstring(pane->x_axis().get_unit()), L"km");
    settle(500);
    pane->GraphCtrl().Refresh();
    settle(300);

    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768),
                                   "NativeCrossSection.Frame"));
    // The chart on screen: its ground is tinted green low down and the sky above is white.
    const auto xid = static_cast<unsigned long>(backend()->native_window(pane->GraphCtrl()));
    ASSERT_NE(xid, 0u);
    RECT chart{};
    pane->GraphCtrl().GetClientRect(&chart);
    const wx_test::x_picture shot = wx_test::read_window(display(), xid, chart.right, chart.bottom);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "NativeCrossSection.Chart"));
    const int column = pane->x_axis().g2p(6.0); // the valley floor, 120 m high
    const uint32_t ground = shot.at(column, pane->y_axis().g2p(60));
    EXPECT_GT((ground >> 8) & 0xFF, (ground >> 16) & 0xFF)
        << std::hex << ground << std::dec << " at " << column << ", " << pane->y_axis().g2p(60) << " of " << chart.right
        << " x " << chart.bottom;
    EXPECT_EQ(shot.at(column, pane->y_axis().g2p(850)), 0xFFFFFFu);
}
} // namespace
} // namespace ORVA::shell_tests
