// The loaded plug-in with the effect settings pane switched on, in a main frame on a headless
// window table: the pane made hidden and floating, its command showing it at the frame's bottom
// left, the vehicle and ride entries of a popup, and the animation timer driven by the applied
// move switch.
#include "frame_fixture.h"

#include "std_effect_fakes.h"

#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu.h>

namespace ORVA::shell_tests
{
namespace
{
class StdEffectModuleTest : public ::testing::Test
{
protected:
    window_table windows;
    CORVAApp app;
    xml::CConfiguration menu_config, global;
    std::unique_ptr<CORVAFrameWnd> frame;
    CORVAModule *module = nullptr;
    intrusive_ptr<std_effect_view> view{new std_effect_view};
    std_test_transport *transport = new std_test_transport;

    void SetUp() override
    {
        load_view_texts();
        view->transport = transport;
        view->weather = new std_test_weather;
        transport->routes.push_back(new std_test_route);
        ASSERT_TRUE(load(app.DefaultConfig(), "std-effect-defaults.xml",
                         "<configuration><settings><showEffectSettingPane>true</showEffectSettingPane>"
                         "</settings></configuration>",
                         L"configuration"));
        ASSERT_TRUE(load(menu_config, "std-effect-menu.xml", frame_menu_config(), L"configuration"));
        CORVAModuleMgr &mgr = app.module_mgr();
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        mgr.post_load_modules();
        frame = std::make_unique<CORVAFrameWnd>(mgr);
        frame_environment env;
        env.menu_config = &menu_config;
        env.global_resources = &global;
        env.default_config = &app.DefaultConfig();
        frame->set_environment(std::move(env));
        frame->set_view_host_factory(
            [this]
            {
                auto host = std::make_unique<recording_view>();
                host->shown_view = view.get();
                return host;
            });
        ASSERT_TRUE(frame->LoadFrame(100, platform::WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app.m_pMainWnd = frame.get();
        frame->ShowWindow(platform::SW_SHOW);
        table().run_waiting();
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        frame.reset();
    }
    window_table &table() { return windows; }
    unsigned id(const wchar_t *name) { return app.module_mgr().FindCommandInfo(module, name)->id; }
    bool run(unsigned command) { return module->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr); }
    CCmdUI::state update(unsigned command)
    {
        CCmdUI ui;
        ui.m_nID = command;
        ui.DoUpdate(module, true);
        return ui.m_state;
    }
    // The control of the id in any window of the table (the pane's sheet and pages).
    HWND control(int control_id)
    {
        const std::function<HWND(HWND)> find = [&](HWND window) -> HWND
        {
            if (HWND child = table().child_by_id(window, control_id))
                return child;
            for (HWND child : table().children(window))
                if (HWND found = find(child))
                    return found;
            return nullptr;
        };
        for (HWND top : table().top_level_windows())
            if (HWND found = find(top))
                return found;
        return nullptr;
    }
    void click(int control_id)
    {
        table().send(control(control_id), platform::BM_CLICK, 0, 0);
        table().run_waiting();
    }
    // The module's animation timer: the one of its timers that moves the vehicles.
    unsigned tick_all()
    {
        unsigned moved = 0;
        for (unsigned timer = kFirstTimerId; timer < kFirstTimerId + 64; ++timer)
        {
            const double before = transport->advanced;
            module->OnTimer(timer);
            if (transport->advanced != before)
                moved = timer;
        }
        return moved;
    }
};

TEST_F(StdEffectModuleTest, ThePaneShowsAtTheFramesBottomLeftAndItsCommandChecks)
{
    HWND list = control(3144);
    ASSERT_NE(list, nullptr);
    // One demonstration vehicle on the route, and the pages loaded with Apply off.
    EXPECT_EQ(table().send(list, platform::LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_FALSE(table().is_enabled(control(3152)));
    const unsigned setting = id(L"effectSetting");
    EXPECT_EQ(update(setting).check, 0);
    ASSERT_TRUE(run(setting));
    EXPECT_EQ(update(setting).check, 1);
    // The floating block (the top-level window that holds the sheet) sits on the frame's client
    // area at its bottom left.
    HWND block = nullptr;
    for (HWND top : table().top_level_windows())
        if (top != frame->m_hWnd)
        {
            const std::function<bool(HWND)> holds = [&](HWND w)
            {
                if (table().child_by_id(w, 3152) != nullptr)
                    return true;
                for (HWND child : table().children(w))
                    if (holds(child))
                        return true;
                return false;
            };
            if (holds(top))
                block = top;
        }
    ASSERT_NE(block, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    const RECT outer = table().screen_rect(block);
    EXPECT_EQ(outer.left, client.left);
    EXPECT_EQ(outer.bottom, client.bottom);
    ASSERT_TRUE(run(setting));
    EXPECT_EQ(update(setting).check, 0);
}

TEST_F(StdEffectModuleTest, VehicleAndRideEntriesFollowTheRoutesAndTheSelection)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(0, id(L"viewVehicle"), L"Vehicle");
    menu.AppendMenu(0, id(L"effectTransportRide1"), L"Ride");
    module->OnInitMenuPopup(&menu, 0, false);
    // A route exists: the vehicle camera stays; no vehicle chosen: one "none" entry.
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), id(L"viewVehicle"));
    EXPECT_EQ(menu.GetMenuItemID(1), id(L"effectTransportRide1"));
    EXPECT_FALSE(update(id(L"effectTransportRide1")).enabled);

    platform::ui::LVITEMW item{};
    item.stateMask = platform::LVIS_SELECTED;
    item.state = platform::LVIS_SELECTED;
    table().send(control(3144), platform::LVM_SETITEMSTATE, 0, reinterpret_cast<platform::LPARAM>(&item));
    module->OnInitMenuPopup(&menu, 0, false);
    // The vehicle's two views at the top, then the vehicle camera.
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), id(L"effectTransportRide1"));
    EXPECT_EQ(menu.GetMenuItemID(1), id(L"effectTransportRide1") + 1);
    EXPECT_EQ(menu.GetMenuItemID(2), id(L"viewVehicle"));
    EXPECT_TRUE(update(id(L"effectTransportRide1") + 1).enabled);
    EXPECT_FALSE(update(id(L"effectTransportRide1") + 2).enabled);
    ASSERT_TRUE(run(id(L"effectTransportRide1") + 1));
    EXPECT_EQ(transport->ride_mode, 1);

    transport->routes.clear();
    CMenu other;
    ASSERT_TRUE(other.CreatePopupMenu());
    other.AppendMenu(0, id(L"viewVehicle"), L"Vehicle");
    module->OnInitMenuPopup(&other, 0, false);
    EXPECT_EQ(other.GetMenuItemCount(), 0);
}

TEST_F(StdEffectModuleTest, TheTimerMovesTheVehiclesOnlyWhileMoveIsApplied)
{
    EXPECT_EQ(tick_all(), 0u);
    click(3148);
    EXPECT_TRUE(table().is_enabled(control(3152)));
    EXPECT_EQ(tick_all(), 0u); // not applied yet
    click(3152);
    const size_t redraws = view->count("redraw");
    const unsigned timer = tick_all();
    EXPECT_NE(timer, 0u);
    EXPECT_DOUBLE_EQ(transport->advanced, 0.05);
    EXPECT_GT(view->count("redraw"), redraws);
    click(3148);
    click(3152);
    EXPECT_EQ(tick_all(), 0u);
    EXPECT_DOUBLE_EQ(transport->advanced, 0.05);
}
} // namespace
} // namespace ORVA::shell_tests
