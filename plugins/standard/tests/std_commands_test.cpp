// The standard plug-in's everyday view commands, routed through its message map as the frame
// routes them, over a recording 3-D view that keeps the pane state the commands set.
#include "recording_view3d.h"

#include <orva/scene/view_resources.h>
#include <orva/ui/menu.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/tool_value_boxes.h>

#include <gtest/gtest.h>

#include <string>

namespace ORVA
{
namespace
{
// The recording view with the pane state that the commands read back.
class std_state_view : public ui_test::recording_view3d
{
public:
    int texture = -1, landuse = 0, dem = 0, kind = 0;
    int get_pane_texture_category(int) override { return texture; }
    bool set_pane_texture_category(int category, int) override { return texture = category, true; }
    int get_pane_landuse_level(int) override { return landuse; }
    bool set_pane_landuse_level(int level, int) override { return landuse = level, true; }
    int get_pane_elevation_category(int) override { return dem; }
    bool set_pane_elevation_category(int category, int) override { return dem = category, true; }
    int get_camera_kind(int) override { return kind; }
    bool set_camera_kind(int k, int) override { return kind = k, true; }
    std::optional<camera_pose> moved;
    std::vector<int> moved_panes;
    bool set_camera_location(const camera_pose &pose, bool, bool, int, int pane, bool) override
    {
        moved_panes.push_back(pane);
        return moved = pose, true;
    }
    int get_layout() override { return layout; }
    bool set_layout(int l) override { return layout = l, true; }
};

class StdCommandsTest : public ::testing::Test
{
protected:
    CORVAModuleMgr mgr;
    CORVAModule *module = nullptr;
    intrusive_ptr<std_state_view> view{new std_state_view};

    void SetUp() override
    {
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        mgr.post_load_modules();
        view->options = view_options{};
        mgr.set_active_view(nullptr, view);
    }
    unsigned id(const wchar_t *name) const { return mgr.FindCommandInfo(module, name)->id; }
    bool run(const wchar_t *name) { return module->OnCmdMsg(id(name), CN_COMMAND, nullptr, nullptr); }
    // The update of the command's element as the frame asks it.
    CCmdUI::state update(const wchar_t *name)
    {
        CCmdUI ui;
        ui.m_nID = id(name);
        ui.DoUpdate(module, true);
        return ui.m_state;
    }
};

TEST_F(StdCommandsTest, SwitchesFlipTheirBitAndTheirMarkFollows)
{
    const struct
    {
        const wchar_t *name;
        uint32_t bit;
    } switches[] = {{L"showLatLonLine", 0x40},        {L"showCompass", 0x100},    {L"showScale", 0x4000},
                    {L"showWideMap", 0x2000000},      {L"showLookAt", 0x4000000}, {L"syncPanes", 0x20000},
                    {L"viewElevationColor", 0x800000}};
    for (const auto &s : switches)
    {
        const uint32_t before = view->options->flags;
        ASSERT_TRUE(run(s.name)) << s.name;
        EXPECT_EQ(view->options->flags ^ before, s.bit) << s.name;
        EXPECT_EQ(update(s.name).check, (view->options->flags & s.bit) != 0 ? 1 : 0) << s.name;
        ASSERT_TRUE(run(s.name));
        EXPECT_EQ(view->options->flags, before) << s.name;
        EXPECT_EQ(update(s.name).check, (before & s.bit) != 0 ? 1 : 0) << s.name;
    }
    // The cliff switch is a field of its own.
    ASSERT_TRUE(run(L"ugCliffAlpha"));
    EXPECT_EQ(view->options->wall_alpha_enabled, 0);
    EXPECT_EQ(update(L"ugCliffAlpha").check, 0);
}

TEST_F(StdCommandsTest, ModesAreSetAndCheckedByValue)
{
    const struct
    {
        const wchar_t *name;
        int std_state_view::*field;
        int value;
    } modes[] = {
        {L"viewDEMnone", &std_state_view::dem, -1},       {L"viewDEM3", &std_state_view::dem, 3},
        {L"viewDEM0", &std_state_view::dem, 0},           {L"viewLandUseGLCC", &std_state_view::landuse, 5},
        {L"viewLandUse100", &std_state_view::landuse, 9}, {L"viewLandUse10", &std_state_view::landuse, 12},
        {L"viewLandUseNone", &std_state_view::landuse, 0}};
    for (const auto &m : modes)
    {
        ASSERT_TRUE(run(m.name)) << m.name;
        EXPECT_EQ((*view).*m.field, m.value) << m.name;
        EXPECT_EQ(update(m.name).check, 1) << m.name;
    }
    EXPECT_EQ(update(L"viewDEM3").check, 0);

    // Lighting: each command sets its mode; lightingMode is never checked.
    ASSERT_TRUE(run(L"lighting.sun"));
    EXPECT_EQ(view->options->light_mode, 2);
    EXPECT_EQ(update(L"lighting.sun").check, 1);
    EXPECT_EQ(update(L"lighting.eye").check, 0);
    EXPECT_EQ(update(L"lightingMode").check, 0);
    const size_t written = view->options_written.size();
    ASSERT_TRUE(run(L"lighting.sun")); // the same mode is not written again
    EXPECT_EQ(view->options_written.size(), written);
}

TEST_F(StdCommandsTest, LayoutCommandsAndWhatOnePaneDisables)
{
    for (const wchar_t *name : {L"cancelSplit", L"syncPanes", L"syncView"})
        EXPECT_FALSE(update(name).enabled) << name;
    ASSERT_TRUE(run(L"splitQuads"));
    EXPECT_EQ(view->layout, 3);
    EXPECT_EQ(update(L"splitQuads").check, 1);
    EXPECT_TRUE(update(L"cancelSplit").enabled);
    EXPECT_TRUE(update(L"syncPanes").enabled);
    // syncView gives the active pane's camera to the other visible panes.
    EXPECT_TRUE(update(L"syncView").enabled);
    for (int pane : {0, 1, 3})
        view->set_pane_rect(pane, {0, 0, 80, 60});
    view->active_pane = 1;
    camera_location camera;
    camera.pose.radius = 6400000;
    view->camera[1] = camera;
    ASSERT_TRUE(run(L"syncView"));
    EXPECT_EQ(view->moved_panes, (std::vector<int>{0, 3}));
    EXPECT_EQ(view->moved->radius, 6400000);
    ASSERT_TRUE(run(L"cancelSplit"));
    EXPECT_EQ(view->layout, 0);

    // Elevation colours only without a texture category.
    view->texture = 2;
    EXPECT_FALSE(update(L"viewElevationColor").enabled);
    view->texture = -1;
    EXPECT_TRUE(update(L"viewElevationColor").enabled);
}

TEST_F(StdCommandsTest, ScrollMarksStayWhileRidingAVehicle)
{
    ASSERT_TRUE(run(L"dragScroll"));
    EXPECT_EQ(view->options->flags & 0x8000u, 0u);
    EXPECT_EQ(update(L"dragScroll").check, 1);
    EXPECT_EQ(update(L"gripScroll").check, 0);
    EXPECT_FALSE(update(L"viewVehicle").enabled);

    view->kind = 1;
    const CCmdUI::state grip = update(L"gripScroll"), drag = update(L"dragScroll");
    EXPECT_FALSE(grip.check_set);
    EXPECT_FALSE(drag.check_set);
    const CCmdUI::state vehicle = update(L"viewVehicle");
    EXPECT_TRUE(vehicle.enabled);
    EXPECT_EQ(vehicle.check, 1);
    ASSERT_TRUE(run(L"gripScroll")); // leaves the vehicle
    EXPECT_EQ(view->kind, 0);
    EXPECT_NE(view->options->flags & 0x8000u, 0u);
}
} // namespace
} // namespace ORVA

namespace ORVA
{
namespace
{
TEST_F(StdCommandsTest, AbsentHelpFilesAndOnlineMapsDisableTheirCommands)
{
    // Without the application's documents the settings hold no help file and no online map.
    ASSERT_TRUE(module->OnCreate());
    for (const wchar_t *name : {L"showHelp1", L"showHelp9", L"onlineMap", L"onlineMap1", L"onlineMap8"})
    {
        const CCmdUI::state state = update(name);
        EXPECT_TRUE(state.enable_set) << name;
        EXPECT_FALSE(state.enabled) << name;
    }
    // Without the effect settings pane there is no vehicle camera: its item leaves every menu.
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(0, id(L"viewVehicle"), L"Vehicle");
    menu.AppendMenu(0, id(L"showCompass"), L"Compass");
    menu.AppendMenu(0, id(L"viewVehicle"), L"Vehicle again");
    module->OnInitMenuPopup(&menu, 0, false);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), id(L"showCompass"));

    view->clear_calls();
    ASSERT_TRUE(run(L"onlineMap"));
    EXPECT_EQ(view->count("get_camera_location_ex"), 0u);
}
} // namespace
} // namespace ORVA

namespace ORVA
{
namespace
{
// The value box's notification as the frame routes it: the code in the low word, WM_NOTIFY above.
const int kStdValueNotify = static_cast<int>((kValueBoxNotify & 0xFFFF) | (platform::WM_NOTIFY << 16));

TEST_F(StdCommandsTest, ScaleAndExaggerationItemsReachTheView)
{
    view->set_pane_rect(0, {0, 0, 160, 120});
    camera_location camera;
    camera.pose.radius = 7000000;
    camera.pose.fov = 60;
    view->camera[0] = camera;
    NMVALUEBOX_INT scale{};
    scale.value = 25000;
    LRESULT result = 7;
    AFX_NOTIFY notify{&result, &scale.hdr};
    ASSERT_TRUE(module->OnCmdMsg(id(L"scale"), kStdValueNotify, &notify, nullptr));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(view->moved);
    EXPECT_NEAR(view->moved->radius,
                6370000 + 120 * 0.00013229166666666665 * 25000 / std::tan(3.141592653589793 / 6), 1e-6);

    // A value the view refuses (above 100, or without the camera's permission) answers 1.
    NMVALUEBOX_INT level{};
    level.value = 101;
    AFX_NOTIFY zscale{&result, &level.hdr};
    view->default_answer = false;
    ASSERT_TRUE(module->OnCmdMsg(id(L"zScale"), kStdValueNotify, &zscale, nullptr));
    EXPECT_EQ(result, 1);
    view->default_answer = true;
    level.value = 50;
    ASSERT_TRUE(module->OnCmdMsg(id(L"zScale"), kStdValueNotify, &zscale, nullptr));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(view->texts({"set_zscale"}).back(), "set_zscale(50, -2)");
    EXPECT_FALSE(update(L"scale").enabled); // the camera flags lack 0x10

    // The ratio item's value is the opacity; a close by mouse sets nothing. The answer is 1.
    NMORVARATIO ratio{};
    ratio.value = 0.25f;
    AFX_NOTIFY alpha{&result, &ratio.hdr};
    const int changed = static_cast<int>((static_cast<unsigned>(CORVARatioCtrl::kChanged) & 0xFFFF) |
                                         (platform::WM_NOTIFY << 16));
    ASSERT_TRUE(module->OnCmdMsg(id(L"surfaceAlpha"), changed, &alpha, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(view->texts({"set_pane_alpha"}), std::vector<std::string>{"set_pane_alpha(0.75, -2)"});
    ratio.closed_by_mouse = true;
    ASSERT_TRUE(module->OnCmdMsg(id(L"surfaceAlpha"), changed, &alpha, nullptr));
    EXPECT_EQ(view->count("set_pane_alpha"), 1u);
}
} // namespace
} // namespace ORVA
