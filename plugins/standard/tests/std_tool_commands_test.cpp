// The loaded plug-in's favourites and position jump commands, routed as the frame routes them, with
// their dialogs run by script over a view that keeps the camera the commands set.
#include "recording_view3d.h"

#include <orva/frame.h>

#include <orva/ui/menu.h>
#include <orva/ui/module_mgr.h>

#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ORVA
{
namespace
{
// Camera positions are kept in radians, while dialogs and settings use degrees; 35 * kCmdDeg is 35
// degrees, about 0.6109.
constexpr double kCmdDeg = 0.017453292519943295;

// Records every camera move and carries none out: `camera[0]` stays as the test set it, so
// commands that read the current camera keep seeing the same start until the test changes it.
class std_camera_view : public ui_test::recording_view3d
{
public:
    struct move
    {
        camera_pose pose;
        bool animate;
        int duration;
        int pane;
    };
    std::vector<move> moves;
    // The two unnamed flags are not recorded, so no test here can check them. The answer is true,
    // which tells the command that the move succeeded.
    bool set_camera_location(const camera_pose &pose, bool animate, bool, int duration_ms, int pane, bool) override
    {
        moves.push_back({pose, animate, duration_ms, pane});
        return true;
    }
    // One level stands for all panes, since the getter and the setter ignore the pane.
    int dem = 0;
    int get_pane_elevation_category(int) override { return dem; }
    // The comma stores the category first and then yields true, so setting category 0 also reports
    // success.
    bool set_pane_elevation_category(int category, int) override { return dem = category, true; }
    // The texture category reads -1 whatever was set before; only the terrain level can be checked
    // through this view.
    int get_pane_texture_category(int) override { return -1; }
    bool set_pane_texture_category(int, int) override { return true; }
    uint16_t get_pane_vector_layers(int) override { return 0; }
};

// Loads the real plug-in and sends its commands through OnCmdMsg. A command that opens a modal
// dialog returns only once the dialog has closed, so its script must be handed to the table before
// the command runs. Members are destroyed in reverse order, which lets the window table outlive
// the module manager.
class StdToolCommandsTest : public ::testing::Test
{
protected:
    platform::ui::window_table table;
    CORVAModuleMgr mgr;
    CORVAModule *module = nullptr;
    intrusive_ptr<std_camera_view> view{new std_camera_view};

    // The order counts: the folder is set before the module is loaded from it, and the view with
    // its camera and pane is in place before OnCreate runs.
    void SetUp() override
    {
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        mgr.post_load_modules();
        mgr.set_active_view(nullptr, view);
        camera_location camera;
        camera.pose.position = latlon(35 * kCmdDeg, 139 * kCmdDeg);
        // 6390000 lies 20 km above a sphere of radius 6370000. The odd tilt, heading and field of
        // view let a test tell a kept value from a replaced one.
        camera.pose.radius = 6390000;
        camera.pose.tilt = 0.3;
        camera.pose.heading = 1.2;
        camera.pose.fov = 50;
        view->camera[0] = camera;
        view->set_pane_rect(0, {0, 0, 160, 120});
        ASSERT_TRUE(module->OnCreate());
        // A move made while the module starts must not count; the tests expect `moves` to begin
        // empty.
        view->moves.clear();
    }
    void TearDown() override { CWnd::DeleteTempMap(); }
    // The name must be a registered command, because the result of the lookup is used without a
    // null check.
    unsigned id(const wchar_t *name) const { return mgr.FindCommandInfo(module, name)->id; }
    bool run(const wchar_t *name) { return module->OnCmdMsg(id(name), CN_COMMAND, nullptr, nullptr); }
    bool run(unsigned command) { return module->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr); }
    // Asks the module for the state of a command as a menu would. The true argument disables a
    // command for which the module has no handler.
    CCmdUI::state update(unsigned command)
    {
        CCmdUI ui;
        ui.m_nID = command;
        ui.DoUpdate(module, true);
        return ui.m_state;
    }
    HWND item(HWND dlg, int control) { return table.child_by_id(dlg, control); }
    // Handles the waiting messages as well, so the effects of the click have taken place when this
    // returns.
    void click(HWND dlg, int control)
    {
        table.send(item(dlg, control), platform::BM_CLICK, 0, 0);
        table.run_waiting();
    }
    // The favourites menu as the frame opens it: add, the placeholder, edit.
    std::unique_ptr<CMenu> favourites_menu()
    {
        auto menu = std::make_unique<CMenu>();
        EXPECT_TRUE(menu->CreatePopupMenu());
        menu->AppendMenu(0, id(L"addFavorite"), L"Add");
        menu->AppendMenu(0, id(L"editFavorite"), L"Edit");
        // The placeholder is appended last, so the favourites that take its place start at
        // position 2, where the tests look for them.
        menu->AppendMenu(0, id(L"favoriteItem"), L"Favourites");
        module->OnInitMenuPopup(menu.get(), 0, false);
        return menu;
    }
};

// Follows one jump from the typed degrees to the recorded pose: latitude changes, longitude and
// field of view are kept, and radius, tilt and heading get fixed values.
TEST_F(StdToolCommandsTest, TheJumpMovesTheCameraAboveTheEnteredPosition)
{
    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND tab = item(dlg, 3125);
                                ASSERT_TRUE(table.model_as<platform::ui::tab_model>(tab)->pick(table, 1));
                                table.run_waiting();
                                // The degrees page shows the camera's position.
                                HWND page = nullptr;
                                // The pages are children of the dialog. Asking for both visibility
                                // and control 3184 passes over hidden pages and visible children
                                // without that field.
                                for (HWND child : table.children(dlg))
                                    if (table.is_visible(child) && item(child, 3184) != nullptr)
                                        page = child;
                                ASSERT_NE(page, nullptr);
                                // The camera's radians come back as degrees with eight decimals.
                                EXPECT_EQ(table.get_window_text(item(page, 3184)), L"35.00000000");
                                HWND latitude = item(page, 3184);
                                // 0 to -1 selects the whole text, so typing replaces it; otherwise
                                // "-12.5" would be mixed with the old "35.00000000".
                                table.send(latitude, platform::EM_SETSEL, 0, -1);
                                table.model_as<platform::ui::edit_model>(latitude)->type(table, L"-12.5");
                                table.run_waiting();
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_TRUE(run(L"latlonJump"));
    ASSERT_EQ(view->moves.size(), 1u);
    const auto &m = view->moves[0];
    EXPECT_NEAR(m.pose.position.latitude, -12.5 * kCmdDeg, 1e-12);
    EXPECT_NEAR(m.pose.position.longitude, 139 * kCmdDeg, 1e-12);
    // 2000 m above the sphere of 6370000, whatever the height before the jump, which was 20000 m
    // here.
    EXPECT_EQ(m.pose.radius, 6372000);
    EXPECT_DOUBLE_EQ(m.pose.tilt, 3.141592653589793 / 2);
    EXPECT_EQ(m.pose.heading, 0);
    EXPECT_EQ(m.pose.fov, 50);
    EXPECT_TRUE(m.animate);
    EXPECT_EQ(m.duration, 1000);
    EXPECT_EQ(m.pane, -2);

    // Cancel moves nothing; without a camera the dialog does not open.
    table.set_modal_script({[&](HWND dlg) { click(dlg, platform::IDCANCEL); }});
    ASSERT_TRUE(run(L"latlonJump"));
    EXPECT_EQ(view->moves.size(), 1u);
    // With the camera gone the command still counts as handled, so run() returns true although
    // there is nothing to show.
    view->camera[0].reset();
    ASSERT_TRUE(run(L"latlonJump"));
    EXPECT_FALSE(table.modal_script_pending());
}

// Takes one favourite through its life: added, shown in the menu, gone to by command and by
// dialog, left alone by a cancelled edit, and replaced under the same name.
TEST_F(StdToolCommandsTest, AnAddedFavouriteJoinsTheMenuAndItsCommandGoesBack)
{
    // None yet: one disabled "none" entry, nothing to edit.
    auto menu = favourites_menu();
    // Add, Edit and the "none" entry, which uses the command of the first favourite.
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    EXPECT_EQ(menu->GetMenuItemID(2), id(L"favoriteItem1"));
    EXPECT_FALSE(update(id(L"favoriteItem1")).enabled);
    EXPECT_FALSE(update(id(L"editFavorite")).enabled);

    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND combo = item(dlg, 3034);
                                table.set_window_text(combo, L"  Harbour & hill ");
                                // Setting the text from code does not notify the dialog as typing
                                // would, so the edit-change message is sent by hand.
                                table.send(dlg, platform::WM_COMMAND, platform::MAKEWPARAM(3034, platform::CBN_EDITCHANGE),
                                           reinterpret_cast<platform::LPARAM>(combo));
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_TRUE(run(L"addFavorite"));
    EXPECT_FALSE(table.modal_script_pending());
    menu = favourites_menu();
    // Still three entries, because the first favourite takes the place of "none".
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    CStringW text;
    menu->GetMenuString(2, text, platform::MF_BYPOSITION);
    // The blanks at both ends are gone, and the "&" is doubled because a menu takes a single one
    // as the mark of a shortcut letter.
    EXPECT_EQ(text, L"Harbour && hill");
    EXPECT_TRUE(update(id(L"favoriteItem1")).enabled);
    EXPECT_FALSE(update(id(L"favoriteItem2")).enabled);
    EXPECT_TRUE(update(id(L"editFavorite")).enabled);

    ASSERT_TRUE(run(id(L"favoriteItem1")));
    ASSERT_EQ(view->moves.size(), 1u);
    EXPECT_NEAR(view->moves[0].pose.position.latitude, 35 * kCmdDeg, 1e-12);
    // The favourite holds the camera of the moment it was added, unlike the jump, which sets a
    // radius of its own.
    EXPECT_EQ(view->moves[0].pose.radius, 6390000);
    EXPECT_EQ(view->moves[0].pose.fov, 50);
    EXPECT_TRUE(view->moves[0].animate);

    // The selection dialog goes there too; Cancel of the editor changes nothing.
    table.set_modal_script({[&](HWND dlg)
                            {
                                table.send(item(dlg, 3001), platform::LB_SETCURSEL, 0, 0);
                                // LB_SETCURSEL does not tell the parent about the new selection,
                                // so the notification follows by hand.
                                table.send(dlg, platform::WM_COMMAND, platform::MAKEWPARAM(3001, platform::LBN_SELCHANGE),
                                           reinterpret_cast<platform::LPARAM>(item(dlg, 3001)));
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_TRUE(run(L"favoriteItem"));
    // The list of moves was not cleared after the menu command, so this is the second entry.
    EXPECT_EQ(view->moves.size(), 2u);
    table.set_modal_script({[&](HWND dlg)
                            {
                                table.set_window_text(item(dlg, 3000), L"Other");
                                click(dlg, platform::IDCANCEL);
                            }});
    ASSERT_TRUE(run(L"editFavorite"));
    menu = favourites_menu();
    menu->GetMenuString(2, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, L"Harbour && hill");

    // The same name again, replaced after Yes: one favourite, with the new view.
    static int asked = 0;
    // Answers Yes to each message box and counts them. The former handler is put back right after
    // the command, so later tests do not inherit this one.
    const message_box_handler previous = set_message_box_handler(
        [](const wchar_t *, unsigned) -> int { return ++asked, platform::IDYES; });
    // A radius other than the stored 6390000 shows below whether the old view or the new one was
    // kept.
    view->camera[0]->pose.radius = 6400000;
    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND combo = item(dlg, 3034);
                                table.set_window_text(combo, L"Harbour & hill");
                                table.send(dlg, platform::WM_COMMAND, platform::MAKEWPARAM(3034, platform::CBN_EDITCHANGE),
                                           reinterpret_cast<platform::LPARAM>(combo));
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_TRUE(run(L"addFavorite"));
    set_message_box_handler(previous);
    EXPECT_EQ(asked, 1);
    menu = favourites_menu();
    // A second favourite would make four entries; three means the old one was replaced.
    EXPECT_EQ(menu->GetMenuItemCount(), 3);
    view->moves.clear();
    ASSERT_TRUE(run(id(L"favoriteItem1")));
    ASSERT_EQ(view->moves.size(), 1u);
    EXPECT_EQ(view->moves[0].pose.radius, 6400000);
}

// The fixture creates no effect pane. The setting command is still taken as handled, but its
// update sets no check mark.
TEST_F(StdToolCommandsTest, WithoutTheEffectPaneItsCommandsFindNoWork)
{
    EXPECT_TRUE(run(L"effectSetting"));
    EXPECT_FALSE(update(id(L"effectSetting")).check_set);
    // The go-to and ride commands have no handler: the frame disables them.
    EXPECT_FALSE(update(id(L"effectTransportGoto")).enabled);
    EXPECT_FALSE(update(id(L"effectTransportRide1")).enabled);
    // Timers of the module do nothing without the pane.
    EXPECT_TRUE(module->OnTimer(12345));
    // The count covers the view's whole life, including the start of the module in SetUp.
    EXPECT_EQ(view->count("redraw"), 0u);
}
} // namespace
} // namespace ORVA

#include <orva/ui/app.h>
#include <orva/xml_configuration.h>

#include <filesystem>
#include <fstream>

namespace ORVA
{
namespace
{
// The plug-in inside an application whose user settings hold favourites.
class StdStartupTest : public ::testing::Test
{
protected:
    // Brings its own settings and module manager, so the module finds the favourites through the
    // application as it starts.
    CORVAApp app;
    CORVAModule *module = nullptr;
    intrusive_ptr<std_camera_view> view{new std_camera_view};
    // Named after the running test, so tests running side by side do not overwrite each other's
    // settings.
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                 ("std_startup_" +
                                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xml");

    // The settings must be loaded before OnCreate, which applies the initial favourite, and the
    // view must be active by then to receive the move.
    void start(const std::string &user)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is loaded.
        std::ofstream(file) << user;
        ASSERT_TRUE(app.UserConfig().loadDocument(pathname(CStringW(file.wstring().c_str())), nullptr, false, false,
                                                  L"configuration"));
        CORVAModuleMgr &mgr = app.module_mgr();
        mgr.set_program_folder(pathname(CStringW(ORVA_STD_PROGRAM_FOLDER)));
        module = mgr.load_module(L"std");
        ASSERT_NE(module, nullptr);
        mgr.post_load_modules();
        view->set_pane_rect(0, {0, 0, 160, 120});
        mgr.set_active_view(nullptr, view);
        ASSERT_TRUE(module->OnCreate());
    }
    // The location holds latitude and longitude in degrees and then the radius: latitude 10 gives
    // "10.000000,139,6375000".
    static std::string favourite(const char *name, double latitude)
    {
        return std::string("<favorite name='") + name + "' location='" + std::to_string(latitude) +
               ",139,6375000' tilt='20' heading='10' fovy='40' textureCategory='' vectorCategory='' demLevel='3'/>";
    }
};

TEST_F(StdStartupTest, TheStartGoesToTheInitialFavouriteWithoutAnimation)
{
    // The initial location counts from zero: 1 means B at latitude 20, not A at 10.
    start("<configuration><favorites initialLocation='1'>" + favourite("A", 10) + favourite("B", 20) +
          "</favorites></configuration>");
    ASSERT_EQ(view->moves.size(), 1u);
    EXPECT_FALSE(view->moves[0].animate);
    EXPECT_NEAR(view->moves[0].pose.position.latitude, 20 * kCmdDeg, 1e-12);
    EXPECT_EQ(view->moves[0].pose.radius, 6375000);
    EXPECT_EQ(view->moves[0].pose.fov, 40);
    // The view starts at 0, so the 3 can only come from the favourite's demLevel.
    EXPECT_EQ(view->dem, 3);
    // Unchanged favourites are not written back.
    app.UserConfig().modify(false);
    ASSERT_TRUE(module->OnDestroy());
    EXPECT_EQ(app.UserConfig().queryNodes(L"/configuration/favorites/favorite")->length(), 2);
}

TEST_F(StdStartupTest, WithoutAnInitialFavouriteTheDefaultViewIsShown)
{
    // Starts from a level other than the expected default, so that the change made by the start
    // can be seen.
    view->dem = 4;
    start("<configuration><favorites>" + favourite("A", 10) + "</favorites></configuration>");
    EXPECT_TRUE(view->moves.empty());
    // The default terrain level of the settings.
    EXPECT_NE(view->dem, 4);
}
} // namespace
} // namespace ORVA
