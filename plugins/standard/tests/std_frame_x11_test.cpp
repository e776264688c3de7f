// The standard plug-in on the native backend under Xvfb: the desktop's application with a small
// dataset, the main frame over the renderer with the plug-in's toolbar (its own and the host's
// pictures), and the land-use legend it lists once the active pane shows land use. A screenshot of
// the root window shows them. Skipped when no display answers.
#include "wx_test_support.h"

#include "../../../ui/shell/tests/frame/native_frame_fixture.h"

#include <orva/geodata/world.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/scene/view3d.h>
#include <orva/ui/app.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/tool_value_boxes.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view.h>

#include <X11/Xlib.h>

namespace ORVA::shell_tests
{
namespace
{
using wx_test::backend;

class StdNative : public native_frame_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_configuration("x11-std-menu.xml",
                           "<configuration><menuBar><popup caption='View'><item module='Std' command='showCompass'/>"
                           "<item module='Std' command='viewLandUse10'/></popup></menuBar>"
                           "<toolBars><toolBar caption='Map'>"
                           "<item module='Std' command='print'/><item module='Std' command='showLatLonLine'/>"
                           "<item module='Std' command='showCompass'/><item module='Std' command='showScale'/>"
                           "<item module='Std' command='gripScroll'/><item module='Std' command='dragScroll'/>"
                           "<item module='Std' command='splitHorizontally'/><item module='Std' command='splitQuads'/>"
                           "<item module='Std' command='measureDistance'/><item module='Std' command='searchAddress'/>"
                           "<item module='Std' command='lightingMode'/><item module='Std' command='config'/>"
                           "<item module='Std' command='refresh'/><separator/>"
                           "<item module='Std' command='scale'/><item module='Std' command='zScale'/>"
                           "</toolBar></toolBars></configuration>",
                           "x11-std-settings.xml");
    }
};

TEST_F(StdNative, TheFrameShowsThePluginsToolbarAndTheLandUseLegend)
{
    CORVAUIManagerImpl *ui = load_staged_dataset();
    ASSERT_NE(ui, nullptr);
    CORVAModuleMgr &mgr = app.module_mgr();
    mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
    CORVAModule *std_module = mgr.load_module(L"std");
    ASSERT_NE(std_module, nullptr);
    const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
    const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
    CPathConf::InitLangSpecificConfigPath(folder, folder);
    ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
    mgr.UpdateCommandText(std_module, std_module->get_resource_mgr());
    mgr.post_load_modules();

    CORVAView *host = show_frame();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->view(), nullptr);

    // Land use at 10 m in the active pane: the plug-in lists its legend on the idle pass.
    const ORVACommandInfo *landuse = mgr.FindCommandInfo(std_module, L"viewLandUse10");
    ASSERT_NE(landuse, nullptr);
    ASSERT_TRUE(std_module->OnCmdMsg(landuse->id, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(host->view()->get_pane_landuse_level(-2), 12);
    run_until(
        [&] {
            table->on_idle(0);
            return false;
        },
        2500);
    std::vector<std::wstring> listed;
    for (const auto &item : ui->multi_legend_pane().LegendCtrl().items())
        for (const auto &connector : item.connectors)
            listed.emplace_back(connector->name().GetString());
    EXPECT_EQ(listed, std::vector<std::wstring>{L"Land use"});
    EXPECT_TRUE(ui->multi_legend_pane().IsVisible());
    // The exaggeration item shows the active pane's level.
    const ORVACommandInfo *zscale = mgr.FindCommandInfo(std_module, L"zScale");
    ASSERT_NE(zscale, nullptr);
    auto *zbox = dynamic_cast<CORVAZScaleCmdItem *>(CORVACustomCmdItemEnumerator(frame->toolbars(), zscale->id).GetNext());
    ASSERT_NE(zbox, nullptr);
    EXPECT_EQ(zbox->box().GetValue(), host->view()->get_zscale(-2));
    // The plug-in's own pictures are in its image list: the strip's and the host's copies.
    EXPECT_GE(std_module->default_image_list().GetImageCount(), 54);

    settle(300);
    wx_test::x_picture shot;
    shot = wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "StdNative.FrameWithToolbarAndLegend"));
}
} // namespace
} // namespace ORVA::shell_tests
