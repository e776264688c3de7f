// The built-in UI manager in the main frame over a recording view: its commands and control ids,
// the panes it makes, the hooks modules register, the image lists it builds, the location values
// driven from idle time and the outline of the view's range.
#include "view_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/ui/ui_manager.h>
#include <platform/ui/menus.h>

#include "legend_test_support.h"

#include <cmath>

namespace ORVA::shell_tests
{
namespace
{

class UIManagerTest : public ViewFrameTest
{
protected:
    void SetUp() override
    {
        ViewFrameTest::SetUp();
        ui = new CORVAUIManagerImpl(mgr);
        mgr.add_ui_manager(ui, ui);
        ui->OnLoadModule();
    }
    CORVAUIManagerImpl *ui = nullptr;
};

TEST_F(UIManagerTest, CommandsControlIdsAndPanes)
{
    ASSERT_TRUE(open_view());
    for (int i = 0; i < kUIManagerCommandCount; ++i)
    {
        const ORVACommandInfo *info = mgr.FindCommandInfo(ui, kUIManagerCommandNames[i]);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(info->id, 40000u + static_cast<unsigned>(i)) << i;
    }
    EXPECT_STREQ(kUIManagerCommandNames[0], L"projLatLon");
    EXPECT_STREQ(kUIManagerCommandNames[14], L"projGoode");
    EXPECT_STREQ(kUIManagerCommandNames[20], L"graph.resetAxisRange");
    // Two control ids come first; the property grid takes the next one when it is made.
    EXPECT_EQ(ui->index_map_pane().ctrl_id(), 35001u);
    EXPECT_EQ(ui->property_pane().ctrl_id(), 35003u);
    EXPECT_EQ(ui->index_map_ctrl().GetDlgCtrlID(), 35001);

    EXPECT_TRUE(ui->property_pane().IsWindow());
    EXPECT_TRUE(ui->property_pane().IsDocked());
    EXPECT_NE(frame->find_pane(&ui->property_pane()), nullptr);
    EXPECT_NE(frame->find_pane(&ui->index_map_pane()), nullptr);
    EXPECT_TRUE(ui->index_map_pane().IsFloating());
    EXPECT_EQ(ui->property_pane().GetDlgCtrlID(), 201);
    // The legend pane takes the pane id between them, and starts hidden and docked.
    EXPECT_EQ(ui->multi_legend_pane().GetDlgCtrlID(), 202);
    EXPECT_EQ(ui->index_map_pane().GetDlgCtrlID(), 203);
    EXPECT_FALSE(ui->multi_legend_pane().IsVisible());
    EXPECT_NE(frame->find_pane(&ui->multi_legend_pane()), nullptr);
    // The view knows the two location values and the UI manager as its two handlers.
    EXPECT_EQ(recorded->location_values,
              (std::vector<glpanel_value *>{&ui->location_values().eye(), &ui->location_values().mouse()}));
    EXPECT_EQ(recorded->context_menu_handler, static_cast<view3d_context_menu_handler *>(ui));
    EXPECT_EQ(recorded->zscale_handler, static_cast<view3d_zscale_changed_handler *>(ui));
    // The default image list from bitmap 102: 172 icons of 16 x 15.
    EXPECT_EQ(ui->default_image_list().GetImageCount(), 172);
    EXPECT_EQ(ui->small_images().GetImageCount(), 7);
    EXPECT_EQ(ui->small_images().GetImageSize(), CSize(16, 15));

    ui->index_map_pane().ShowPane(true, false, false);
    pump();
    // The renderer paints the host; here a plain colour stands in, so the panes' edges show.
    {
        platform::ui::CDC dc;
        CRect client;
        host->GetClientRect(&client);
        ASSERT_TRUE(dc.CreateWindowDC(host->m_hWnd));
        dc.FillSolidRect(&client, platform::ui::RGB(54, 92, 128));
        platform::ui::GdiFlush();
    }
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "UIManagerTest.FrameWithThePropertyPane"));
    CWnd *floating = ui->index_map_pane().host_window();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(write_window_png(table, floating->GetSafeHwnd(), "UIManagerTest.FloatingOverviewMap"));

    mgr.OnDestroy();
    EXPECT_EQ(recorded->context_menu_handler, nullptr);
    EXPECT_EQ(recorded->zscale_handler, nullptr);
}

TEST_F(UIManagerTest, PropertyPaneSizeFollowsTheScreenDpi)
{
    table.set_screen_dpi(144);
    ASSERT_TRUE(open_view());
    // (144 x 300 + 48) / 96 wide, docked on the left.
    EXPECT_EQ(ui->property_pane().default_size(), 450);
}

TEST_F(UIManagerTest, LegendPaneShowsAndHidesAtTheNextIdle)
{
    std::vector<std::wstring> log;
    legend_tests::layer land(log, L"land", L"Land use",
                             legend_tests::legend_of({legend_tests::colour_pattern(L"use", legend_tests::ramp(3))}));
    legend_tests::layer depth(log, L"depth", L"Depth",
                              legend_tests::legend_of({legend_tests::colour_pattern(L"depth", legend_tests::ramp(4))}));
    // Before the pane exists every legend operation is refused.
    EXPECT_FALSE(ui->add_legend(land.sink.get(), true, true, true));
    EXPECT_FALSE(ui->show_legend_pane(true));
    EXPECT_FALSE(ui->remove_legend(land.sink.get(), true));
    ASSERT_TRUE(open_view());
    CORVAMultiLegendPane &pane = ui->multi_legend_pane();

    EXPECT_TRUE(ui->add_legend(land.sink.get(), true, true, true));
    EXPECT_TRUE(ui->add_legend(depth.sink.get(), false, true, true));
    EXPECT_FALSE(pane.IsVisible()); // a request only
    EXPECT_EQ(ui->pending_legend_visibility(), 1);
    ui->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_EQ(ui->pending_legend_visibility(), 0);
    pump();
    ui->redraw_legend_pane();
    pump();
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "UIManagerTest.LegendPane"));

    // Removing with the hide flag hides only a pane that became empty.
    EXPECT_TRUE(ui->remove_legend(land.sink.get(), true));
    ui->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_TRUE(ui->remove_legend(depth.sink.get(), true));
    EXPECT_TRUE(pane.IsVisible());
    ui->OnIdleUpdateCmdUI();
    EXPECT_FALSE(pane.IsVisible());
    EXPECT_TRUE(ui->show_legend_pane(true));
    ui->OnIdleUpdateCmdUI();
    EXPECT_TRUE(pane.IsVisible());
}

class counting_traversable : public IORVAKmlTraversable
{
public:
    bool traverse(IORVAKmlTraverseHandler *) override
    {
        ++calls;
        return answer;
    }
    int calls = 0;
    bool answer = true;
};

TEST_F(UIManagerTest, KmlTraversablesAreASetWalkedInAddressOrder)
{
    counting_traversable t[3];
    EXPECT_FALSE(ui->add_kml_traversable(nullptr));
    for (counting_traversable &one : t)
        EXPECT_TRUE(ui->add_kml_traversable(&one));
    EXPECT_FALSE(ui->add_kml_traversable(&t[1]));
    struct : IORVAKmlTraverseHandler
    {
        bool visit(const intrusive_ptr<KML::Kml> &) override { return true; }
    } handler;
    EXPECT_FALSE(ui->traverse_kml(nullptr));
    // The set is ordered by address: the array's order. The second stops the walk.
    t[1].answer = false;
    EXPECT_TRUE(ui->traverse_kml(&handler));
    EXPECT_EQ(t[0].calls, 1);
    EXPECT_EQ(t[1].calls, 1);
    EXPECT_EQ(t[2].calls, 0);
    EXPECT_TRUE(ui->remove_kml_traversable(&t[1]));
    EXPECT_FALSE(ui->remove_kml_traversable(&t[1]));
    EXPECT_TRUE(ui->traverse_kml(&handler));
    EXPECT_EQ(t[2].calls, 1);
}

TEST_F(UIManagerTest, ImageListsOfModules)
{
    ASSERT_TRUE(open_view());
    // A 64-pixel strip of the test program and an entry at target 7: 8 + 4 images.
    const CORVAModule::CDefaultImageData::entry entries[] = {{7, 1}, {2, 3}};
    CORVAModule::CDefaultImageData data;
    data.instance = nullptr; // the program
    data.bitmap = 500;
    data.count = 2;
    data.entries = entries;
    CImageList list;
    ASSERT_TRUE(ui->build_image_list(list, data));
    EXPECT_EQ(list.GetImageCount(), 12);

    // Nothing to build: true without a list; a bitmap that is not there: false.
    CImageList none;
    EXPECT_TRUE(ui->build_image_list(none, CORVAModule::CDefaultImageData{}));
    EXPECT_TRUE(none.IsEmpty());
    data.bitmap = 501;
    CImageList missing;
    EXPECT_FALSE(ui->build_image_list(missing, data));
}

// A module whose default image data names the test program's strip and one copied picture.
class picture_module : public test_module
{
public:
    using test_module::test_module;
    CDefaultImageData GetDefaultImageData() override
    {
        static const CDefaultImageData::entry entries[] = {{7, 1}};
        CDefaultImageData data;
        data.instance = nullptr; // the program
        data.bitmap = 500;
        data.count = 1;
        data.entries = entries;
        return data;
    }
};

// The module base builds the default image list through the UI manager when it is created, and
// loads and shows the popups of its resource file, the menu configuration's after them.
TEST_F(UIManagerTest, TheModuleBaseBuildsItsImageListAndShowsItsPopupMenus)
{
    ASSERT_TRUE(open_view());
    auto *p = new picture_module(L"p", mgr, {{L"save"}, {L"print"}},
                                 "<resources><popupMenus><popup id='pick'><item module='p' command='save'/>"
                                 "<item module='p' command='print'/></popup></popupMenus></resources>");
    mgr.add_module(p);
    p->OnLoadModule();
    EXPECT_TRUE(p->CORVAModule::OnCreate());
    EXPECT_EQ(p->default_image_list().GetImageCount(), 8 + 4) << "the 64-pixel strip and target 7";

    CMenu menu;
    ASSERT_TRUE(p->LoadPopupMenu(menu, p->get_resource_mgr(), L"pick"));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(1), p->id(L"print"));
    menu.DestroyMenu();
    CMenu none;
    EXPECT_FALSE(p->LoadPopupMenu(none, p->get_resource_mgr(), L"nowhere"));
    EXPECT_FALSE(p->ShowPopupMenu(none, 10, 20, true)) << "an empty menu";

    int items = 0;
    platform::POINT where{};
    const auto previous = platform::ui::set_popup_menu_answer(
        [&](platform::HMENU shown, platform::POINT at, platform::HWND) {
            items = platform::ui::GetMenuItemCount(shown);
            where = at;
            return 0u;
        });
    EXPECT_TRUE(p->ShowPopupMenu(p->get_resource_mgr(), L"pick", 30, 40, true));
    EXPECT_FALSE(p->ShowPopupMenu(p->get_resource_mgr(), L"nowhere", true));
    platform::ui::set_popup_menu_answer(previous);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(where.x, 30);
    EXPECT_EQ(where.y, 40);
}

TEST_F(UIManagerTest, LocationValuesUpdateEvery30MsAndCountOnlyChanges)
{
    recorded->ground.enabled = true;
    recorded->ground.origin = latlonalt(0.5, 2.0, 10);
    camera_location eye;
    eye.pose.position = latlon(0.5, 2.0);
    eye.pose.radius = earth_radius + 5000;
    recorded->camera[0] = eye;
    ASSERT_TRUE(open_view());
    CPoint inside(40, 30);
    host->ClientToScreen(&inside);
    table.set_cursor_pos(platform::POINT{inside.x, inside.y});

    table.advance(100);
    recorded->clear_calls();
    ui->OnIdleUpdateCmdUI();
    EXPECT_EQ(recorded->count("window_to_latlonalt_any"), 1u);
    EXPECT_EQ(recorded->count("count_location_change"), 1u);
    EXPECT_NEAR(ui->location_values().mouse().position().altitude, earth_radius + 10, 1e-6);
    // Within 30 ms nothing is asked; after it, the same answers change nothing.
    table.advance(29);
    ui->OnIdleUpdateCmdUI();
    EXPECT_EQ(recorded->count("window_to_latlonalt_any"), 1u);
    table.advance(1);
    ui->OnIdleUpdateCmdUI();
    EXPECT_EQ(recorded->count("window_to_latlonalt_any"), 2u);
    EXPECT_EQ(recorded->count("count_location_change"), 1u);
    // The cursor off the view: a miss clears the mouse rows once.
    table.set_cursor_pos(platform::POINT{-500, -500});
    table.advance(30);
    ui->OnIdleUpdateCmdUI();
    EXPECT_EQ(recorded->count("count_location_change"), 2u);
    EXPECT_LT(ui->location_values().mouse().position().altitude, 0);
}

TEST_F(UIManagerTest, ViewRangeOutlineOnlyAboveTheSphere)
{
    // The eye over (0, 0) at 20,000 km; the matrix sends a window point of the 400 x 300 pane to
    // the plane x = 0 through the centre, 10 km a pixel from the pane's middle.
    recorded->set_pane_rect(4, platform::RECT{0, 0, 100, 100});
    std::array<double, 16> m{};
    m[4 * 1 + 0] = 10000;
    m[4 * 1 + 3] = -200 * 10000.0;
    m[4 * 2 + 1] = -10000;
    m[4 * 2 + 3] = 150 * 10000.0;
    m[4 * 3 + 3] = 1;
    recorded->window_to_world = m;
    camera_location eye;
    eye.pose.position = latlon(0, 0);
    eye.target = point_3<double>{earth_radius, 0, 0};
    eye.pose.radius = 6370000.0;
    recorded->camera[0] = eye;
    ASSERT_TRUE(open_view());

    // At the sphere itself: no corners and no outline.
    ui->OnIdleUpdateCmdUI();
    EXPECT_TRUE(ui->view_range_corners().empty());
    EXPECT_EQ(recorded->count("get_window_to_world_matrix"), 0u);

    recorded->camera[0]->pose.radius = 2.0e7;
    ui->OnIdleUpdateCmdUI();
    const latlon_line_t &c = ui->view_range_corners();
    ASSERT_EQ(c.size(), 4u);
    // Top-left, top-right, bottom-right, bottom-left: north-west, north-east, south-east,
    // south-west, symmetric about the eye's point.
    EXPECT_GT(c[0].latitude, 0);
    EXPECT_LT(c[0].longitude, 0);
    EXPECT_GT(c[1].longitude, 0);
    EXPECT_LT(c[2].latitude, 0);
    EXPECT_NEAR(c[0].latitude, -c[3].latitude, 1e-12);
    EXPECT_NEAR(c[1].longitude, -c[0].longitude, 1e-12);
    EXPECT_NEAR(c[2].latitude, c[3].latitude, 1e-12);
    // The corner's ray meets the sphere where the eye sees it: the near side, x > 0.
    vector_3<double> u;
    bl2g(c[0], u);
    EXPECT_GT(u.x, 0.9);

    // A homogeneous weight below 1e-10 gives no point, so no corners.
    m[4 * 3 + 3] = 1e-11;
    recorded->window_to_world = m;
    ui->OnIdleUpdateCmdUI();
    EXPECT_TRUE(ui->view_range_corners().empty());
}
} // namespace
} // namespace ORVA::shell_tests

namespace ORVA::shell_tests
{
namespace
{
using OverviewPaneTest = UIManagerTest;

unsigned command_of(CORVAModuleMgr &mgr, CORVAModule *module, const wchar_t *name)
{
    const ORVACommandInfo *info = mgr.FindCommandInfo(module, name);
    return info != nullptr ? info->id : 0;
}

TEST_F(OverviewPaneTest, ProjectionCommandsAndTheirUpdates)
{
    ASSERT_TRUE(open_view());
    CORVAIndexMapCtrl &map = ui->index_map_ctrl();
    EXPECT_TRUE(ui->OnCmdMsg(command_of(mgr, ui, L"projMercator"), CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(map.get_projection_type(), PROJ_MERCATOR);
    CCmdUI check;
    check.m_nID = command_of(mgr, ui, L"projMercator");
    EXPECT_TRUE(ui->OnCmdMsg(check.m_nID, CN_UPDATE_COMMAND_UI, &check, nullptr));
    EXPECT_EQ(check.m_state.check, 1);
    // The graticule command switches it; the update ticks it while shown.
    const unsigned graticule = command_of(mgr, ui, L"projLatLonLine");
    EXPECT_TRUE(ui->OnCmdMsg(graticule, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(map.is_latlon_line_visible());
    // Goode: the reference command is disabled and does nothing.
    EXPECT_TRUE(ui->OnCmdMsg(command_of(mgr, ui, L"projGoode"), CN_COMMAND, nullptr, nullptr));
    const unsigned reference = command_of(mgr, ui, L"projReference");
    CCmdUI update;
    update.m_nID = reference;
    EXPECT_TRUE(ui->OnCmdMsg(reference, CN_UPDATE_COMMAND_UI, &update, nullptr));
    EXPECT_FALSE(update.m_state.enabled);
    EXPECT_TRUE(ui->OnCmdMsg(reference, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(map.is_reference_mode());
    // Location mode and back to reference mode on another projection: each turns the other off.
    EXPECT_TRUE(ui->OnCmdMsg(command_of(mgr, ui, L"projLatLon"), CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(ui->OnCmdMsg(command_of(mgr, ui, L"projLocation"), CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(map.is_location_mode());
    EXPECT_TRUE(ui->OnCmdMsg(reference, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(map.is_reference_mode());
    EXPECT_FALSE(map.is_location_mode());
    // The legend and graph commands are not the map's.
    EXPECT_FALSE(ui->OnCmdMsg(command_of(mgr, ui, L"legendSetting"), CN_COMMAND, nullptr, nullptr));
}

TEST_F(OverviewPaneTest, ALocationClickSendsTheViewThereAndTheCrossFollowsTheViewCentre)
{
    recorded->ground.enabled = true;
    recorded->ground.origin = latlonalt(0.2, 0.3, 0);
    camera_location eye;
    eye.pose.position = latlon(0.2, 0.3);
    eye.pose.radius = earth_radius + 250000;
    recorded->camera[0] = eye;
    recorded->set_pane_rect(0, platform::RECT{0, 0, 4000, 4000});
    ASSERT_TRUE(open_view());
    CORVAIndexMapCtrl &map = ui->index_map_ctrl();
    ui->index_map_pane().ShowPane(true, false, false);
    map.Invalidate(false);
    map.UpdateWindow();

    // The idle refresh of the pane: the cross at the ground under the view's centre.
    ui->index_map_pane().refresh_cross();
    EXPECT_TRUE(map.is_location_enabled());
    CRect view_client;
    host->GetClientRect(&view_client);
    EXPECT_NEAR(map.location().latitude,
                recorded->ground.origin.latitude - (view_client.Height() / 2) * recorded->ground.radians_per_pixel, 1e-9);
    EXPECT_NEAR(map.location().longitude,
                recorded->ground.origin.longitude + (view_client.Width() / 2) * recorded->ground.radians_per_pixel, 1e-9);

    ASSERT_TRUE(map.set_location_mode(true));
    CRect client;
    map.GetClientRect(&client);
    const CPoint centre(client.Width() / 2, client.Height() / 2);
    latlon expected;
    ASSERT_TRUE(map.get_location_from_point(centre, expected));
    recorded->clear_calls();
    map.SendMessage(platform::WM_LBUTTONUP, 0, (centre.y << 16) | centre.x);
    EXPECT_FALSE(map.is_location_mode());
    const std::vector<std::string> calls = recorded->texts({"look_at_point"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("250000"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("true, false, -2"), std::string::npos) << calls[0];

    // Without the camera the click ends quietly.
    recorded->camera[0].reset();
    ASSERT_TRUE(map.set_location_mode(true));
    recorded->clear_calls();
    map.SendMessage(platform::WM_LBUTTONUP, 0, (centre.y << 16) | centre.x);
    EXPECT_EQ(recorded->count("look_at_point"), 0u);
    // The sky at the view's centre takes the cross away.
    recorded->ground.enabled = false;
    ui->index_map_pane().refresh_cross();
    EXPECT_FALSE(map.is_location_enabled());
}
} // namespace
} // namespace ORVA::shell_tests

namespace ORVA::shell_tests
{
namespace
{
TEST_F(UIManagerTest, TheMapsContextMenuOffersTheProjectionsAndItsChoiceIsTaken)
{
    ASSERT_TRUE(open_view());
    CORVAIndexMapCtrl &map = ui->index_map_ctrl();
    const unsigned hammer = mgr.FindCommandInfo(ui, L"projHammer")->id;
    int items = 0;
    std::wstring first;
    const auto previous = platform::ui::set_popup_menu_answer(
        [&](platform::HMENU menu, platform::POINT, platform::HWND) {
            items = platform::ui::GetMenuItemCount(menu);
            wchar_t text[64] = {};
            platform::ui::GetMenuStringW(menu, 0, text, 64, platform::MF_BYPOSITION);
            first = text;
            return hammer;
        });
    map.SendMessage(platform::WM_CONTEXTMENU, 0, 0);
    pump();
    platform::ui::set_popup_menu_answer(previous);
    // Fifteen projections, a separator and the three map commands.
    EXPECT_EQ(items, 19);
    EXPECT_EQ(first, L"&Equirectangular");
    EXPECT_EQ(map.get_projection_type(), PROJ_HAMMER);
}
} // namespace
} // namespace ORVA::shell_tests
