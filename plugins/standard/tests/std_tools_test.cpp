// The favourites, the position jump dialog and the effect settings sheet, headless: favourites
// through the user settings document and the menu, the dialogs run by script with their message
// boxes recorded, the sheet's pages over a view with a weather and a transport animation of its
// own. Pictures of the dialogs go to the test output folder.
#include "std_command_ids.h"
#include "std_effect_pane.h"
#include "std_favorite_dialogs.h"
#include "std_favorites.h"
#include "std_latlon_jump.h"
#include "std_module.h"

#include "dialog_picture.h"
#include "std_tool_picture.h"
#include "std_effect_fakes.h"
#include "exchange_fixture.h"
#include "recording_view3d.h"

#include <orva/scene/transport.h>
#include <orva/scene/weather.h>
#include <orva/ui/menu.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/sys_conf.h>
#include <orva/xml_configuration.h>
#include <orva/xml_document.h>

#include <platform/string_resources.h>
#include <platform/ui/controls.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

// The plug-in library gives its own handle; here the test program holds the templates.
platform::HINSTANCE std_module_handle() noexcept
{
    return platform::module_of(reinterpret_cast<const void *>(&std_module_handle));
}

namespace
{
namespace fs = std::filesystem;
using ORVA::CStringW;
using platform::HWND;
using platform::ui::window_table;
using namespace ORVA::exchange_test;

constexpr double kDeg = 0.017453292519943295;

bool std_tools_texts()
{
    static const bool loaded = load_english_texts() && static_cast<bool>(std_resource_mgr());
    return loaded;
}

// Command ids as the module manager would give them.
void std_tools_ids()
{
    StdCmd::favoriteItem = 41000;
    unsigned *items[] = {&StdCmd::favoriteItem1,  &StdCmd::favoriteItem2,  &StdCmd::favoriteItem3,
                         &StdCmd::favoriteItem4,  &StdCmd::favoriteItem5,  &StdCmd::favoriteItem6,
                         &StdCmd::favoriteItem7,  &StdCmd::favoriteItem8,  &StdCmd::favoriteItem9,
                         &StdCmd::favoriteItem10, &StdCmd::favoriteItem11, &StdCmd::favoriteItem12,
                         &StdCmd::favoriteItem13, &StdCmd::favoriteItem14, &StdCmd::favoriteItem15,
                         &StdCmd::favoriteItem16};
    for (unsigned i = 0; i < 16; ++i)
        *items[i] = 41001 + i;
    StdCmd::effectTransportGoto = 41100;
    StdCmd::effectTransportRide1 = 41101;
    for (unsigned i = 0; i < 4; ++i)
        StdCmd::effectTransportRide1_range[i] = 41102 + i;
}

ORVA::CORVAViewParameter std_view(double lat, double lon, double radius, const wchar_t *texture = L"photo")
{
    ORVA::camera_parameter3d camera;
    camera.location = ORVA::latlonalt(lat * kDeg, lon * kDeg, radius);
    camera.tilt = 30 * kDeg;
    camera.heading = 45 * kDeg;
    camera.fovy = 45;
    return ORVA::CORVAViewParameter(camera, texture, L"", 2);
}

class StdToolsTest : public ::testing::Test
{
protected:
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("std_tools_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    window_table table;
    box_recorder boxes;

    void SetUp() override
    {
        ASSERT_TRUE(std_tools_texts());
        std_tools_ids();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { ORVA::CWnd::DeleteTempMap(); }

    // A user settings document of the text given.
    bool document(ORVA::xml::CConfiguration &config, const std::string &text)
    {
        const fs::path path = folder / "user.xml";
        std::ofstream(path) << text;
        return config.loadDocument(ORVA::pathname(CStringW(path.wstring().c_str())), nullptr, false, false,
                                   L"configuration");
    }
    HWND item(HWND parent, unsigned id) { return table.child_by_id(parent, static_cast<int>(id)); }
    void type(HWND edit, const wchar_t *text)
    {
        table.send(edit, platform::EM_SETSEL, 0, -1);
        table.model_as<platform::ui::edit_model>(edit)->type(table, text);
        table.run_waiting();
    }
    bool pick(HWND tab, int index)
    {
        const bool picked = table.model_as<platform::ui::tab_model>(tab)->pick(table, index);
        table.run_waiting();
        return picked;
    }
    void click(HWND dlg, unsigned id)
    {
        table.send(item(dlg, id), platform::BM_CLICK, 0, 0);
        table.run_waiting();
    }
};

// ---- favourites in the settings document ----

TEST_F(StdToolsTest, FavouritesSurviveTheSettingsDocumentInOrder)
{
    ORVA::xml::CConfiguration user;
    ASSERT_TRUE(document(user, "<configuration/>"));
    StdFavorites saved;
    saved.put(std_view(35.681236789012345, 139.767125, 6372000.5), L"Tokyo & station");
    saved.put(std_view(34.7, 135.5, 6380000, L""), L"Osaka");
    saved.put(std_view(-33.8, 151.2, 6371000), L"Sydney");
    saved.initial = 1;
    ASSERT_TRUE(saved.Save(user));
    EXPECT_FALSE(saved.modified);

    const ORVA::xml::node_ptr first = user.queryNode(L"/configuration/favorites/favorite");
    ASSERT_TRUE(first);
    const ORVA::xml::named_node_map_ptr attributes = first->attributes();
    ORVA::xml::textNodeValue location;
    ASSERT_TRUE(static_cast<const wchar_t *>(ORVA::CXmlAttributeReader(first)._Init(location, L"location")));
    // Fifteen significant digits, no blanks.
    EXPECT_EQ(std::wstring(location.trimmedString().GetString()), L"35.6812367890123,139.767125,6372000.5");

    StdFavorites loaded;
    ASSERT_TRUE(loaded.Load(user));
    ASSERT_EQ(loaded.items.size(), 3u);
    EXPECT_EQ(loaded.initial, 1);
    EXPECT_FALSE(loaded.modified);
    const wchar_t *names[] = {L"Tokyo & station", L"Osaka", L"Sydney"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.items[i].name, names[i]);
        EXPECT_NEAR(loaded.items[i].view.camera().location.latitude,
                    saved.items[i].view.camera().location.latitude, 1e-13);
        EXPECT_EQ(loaded.items[i].view.camera().location.altitude, saved.items[i].view.camera().location.altitude);
        EXPECT_EQ(loaded.items[i].view.texture_category(), saved.items[i].view.texture_category());
        EXPECT_EQ(loaded.items[i].view.dem_level(), 2);
    }
    // Unchanged favourites are not written again.
    user.modify(false);
    EXPECT_TRUE(loaded.Save(user));
    EXPECT_FALSE(user.is_modified());
}

TEST_F(StdToolsTest, LoadingSkipsBadElementsMergesNamesAndChecksTheInitialIndex)
{
    const std::string good = " location='1,2,6371000' tilt='10' heading='20' fovy='60' textureCategory='a'"
                             " vectorCategory='' demLevel='1'";
    const struct
    {
        std::string favorites;
        std::vector<std::wstring> names;
        int initial;
        double first_latitude;
    } cases[] = {
        // The later view of a name at the earlier place.
        {"<favorites initialLocation='1'><favorite name='A'" + good +
             "/><favorite name='B'" + good + "/><favorite name=' A '" +
             " location='5 , 6 , 6371000' tilt='1' heading='2' fovy='60' textureCategory='' vectorCategory=''"
             " demLevel='0'/></favorites>",
         {L"A", L"B"}, 1, 5},
        // No name, an unreadable location, a missing level: left out.
        {"<favorites><favorite" + good + "/><favorite name='C' location='x,2,3' tilt='1' heading='2' fovy='60'"
             " textureCategory='' vectorCategory='' demLevel='0'/><favorite name='D' location='1,2,3' tilt='1'"
             " heading='2' fovy='60' textureCategory='' vectorCategory=''/><favorite name='E'" + good + "/></favorites>",
         {L"E"}, -1, 1},
        {"<favorites initialLocation='2'><favorite name='A'" + good + "/><favorite name='B'" + good + "/></favorites>",
         {L"A", L"B"}, -1, 1},
        {"<favorites initialLocation='-1'><favorite name='A'" + good + "/></favorites>", {L"A"}, -1, 1},
        {"<favorites initialLocation='0'><favorite name='A'" + good + "/></favorites>", {L"A"}, 0, 1},
    };
    for (const auto &c : cases)
    {
        ORVA::xml::CConfiguration user;
        ASSERT_TRUE(document(user, "<configuration>" + c.favorites + "</configuration>"));
        StdFavorites list;
        ASSERT_TRUE(list.Load(user)) << c.favorites;
        ASSERT_EQ(list.items.size(), c.names.size()) << c.favorites;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(std::wstring(list.items[i].name.GetString()), c.names[i]) << c.favorites;
        EXPECT_EQ(list.initial, c.initial) << c.favorites;
        EXPECT_NEAR(list.items[0].view.camera().location.latitude, c.first_latitude * kDeg, 1e-12) << c.favorites;
    }
    ORVA::xml::CConfiguration empty;
    ASSERT_TRUE(document(empty, "<configuration/>"));
    StdFavorites none;
    EXPECT_FALSE(none.Load(empty));
    EXPECT_TRUE(none.items.empty());
}

TEST_F(StdToolsTest, AddingRemovingAndSwappingKeepTheInitialFavourite)
{
    StdFavorites list;
    list.put(std_view(1, 1, 6371000), L"A");
    list.put(std_view(2, 2, 6371000), L"B");
    list.put(std_view(3, 3, 6371000), L"C");
    list.initial = 2;
    list.modified = false;
    list.put(std_view(9, 9, 6371000), L"B");
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].name, L"B");
    EXPECT_NEAR(list.items[1].view.camera().location.latitude, 9 * kDeg, 1e-12);
    EXPECT_TRUE(list.modified);
    list.swap(0, 2);
    EXPECT_EQ(list.initial, 0);
    EXPECT_EQ(list.items[0].name, L"C");
    list.remove(1);
    EXPECT_EQ(list.initial, 0);
    list.remove(0);
    EXPECT_EQ(list.initial, -1);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].name, L"A");
}

// ---- the menu ----

TEST_F(StdToolsTest, TheMenuShowsSixteenNamesAndTheMoreEntryOnlyBeyondThem)
{
    ORVA::CORVAModuleMgr mgr;
    const auto build = [&](size_t count)
    {
        StdFavorites list;
        for (size_t i = 0; i < count; ++i)
            list.put(std_view(1, 1, 6371000), i == 0 ? CStringW(L"Fish & chips") : CStringW(std::to_wstring(i).c_str()));
        auto menu = std::make_unique<ORVA::CMenu>();
        EXPECT_TRUE(menu->CreatePopupMenu());
        menu->AppendMenu(0, 100, L"Add");
        menu->AppendMenu(0, StdCmd::favoriteItem, L"placeholder");
        menu->AppendMenu(0, 101, L"Edit");
        StdBuildFavoriteMenu(*menu, 1, list, mgr);
        return menu;
    };
    const auto menu17 = build(17);
    ASSERT_EQ(menu17->GetMenuItemCount(), 2 + 16 + 1);
    EXPECT_EQ(menu17->GetMenuItemID(1), StdCmd::favoriteItem1);
    EXPECT_EQ(menu17->GetMenuItemID(16), StdCmd::favoriteItem16);
    EXPECT_EQ(menu17->GetMenuItemID(17), StdCmd::favoriteItem);
    EXPECT_EQ(menu17->GetMenuItemID(18), 101u);
    CStringW text;
    menu17->GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, L"Fish && chips");
    menu17->GetMenuString(17, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, std_resource_mgr().getString(16));

    const auto menu16 = build(16);
    ASSERT_EQ(menu16->GetMenuItemCount(), 2 + 16);
    EXPECT_EQ(menu16->GetMenuItemID(16), StdCmd::favoriteItem16);

    const auto menu0 = build(0);
    ASSERT_EQ(menu0->GetMenuItemCount(), 3);
    EXPECT_EQ(menu0->GetMenuItemID(1), StdCmd::favoriteItem1);
    menu0->GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, std_resource_mgr().getString(14));

    // Built again over its own entries, the menu does not grow.
    StdFavorites two;
    two.put(std_view(1, 1, 6371000), L"x");
    two.put(std_view(1, 1, 6371000), L"y");
    StdBuildFavoriteMenu(*menu17, 1, two, mgr);
    EXPECT_EQ(menu17->GetMenuItemCount(), 4);
}

// ---- the favourites' dialogs ----

TEST_F(StdToolsTest, SelectionKeepsOkForANameAndTakesTheFirstOfEqualNames)
{
    StdFavorites list;
    list.put(std_view(1, 1, 6371000), L"");
    list.items.push_back({std_view(2, 2, 6371000), L"Same"});
    list.items.push_back({std_view(3, 3, 6371000), L"Same"});
    CSelectFavoriteDialog dialog(list.items);
    table.set_modal_script({[&](HWND dlg)
                            {
                                EXPECT_FALSE(table.is_enabled(item(dlg, platform::IDOK)));
                                HWND list_box = item(dlg, CSelectFavoriteDialog::kList);
                                table.send(list_box, platform::LB_SETCURSEL, 0, 0);
                                table.send(dlg, platform::WM_COMMAND,
                                           platform::MAKEWPARAM(CSelectFavoriteDialog::kList, platform::LBN_SELCHANGE),
                                           reinterpret_cast<platform::LPARAM>(list_box));
                                // An empty name is no choice, not even by double click.
                                EXPECT_FALSE(table.is_enabled(item(dlg, platform::IDOK)));
                                table.send(dlg, platform::WM_COMMAND,
                                           platform::MAKEWPARAM(CSelectFavoriteDialog::kList, platform::LBN_DBLCLK),
                                           reinterpret_cast<platform::LPARAM>(list_box));
                                table.run_waiting();
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                                table.send(list_box, platform::LB_SETCURSEL, 2, 0);
                                table.send(dlg, platform::WM_COMMAND,
                                           platform::MAKEWPARAM(CSelectFavoriteDialog::kList, platform::LBN_SELCHANGE),
                                           reinterpret_cast<platform::LPARAM>(list_box));
                                EXPECT_TRUE(table.is_enabled(item(dlg, platform::IDOK)));
                                EXPECT_FALSE(std_tool_picture::write(table, dlg, "StdSelectFavoriteDialog").empty());
                                table.send(dlg, platform::WM_COMMAND,
                                           platform::MAKEWPARAM(CSelectFavoriteDialog::kList, platform::LBN_DBLCLK),
                                           reinterpret_cast<platform::LPARAM>(list_box));
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.selected, L"Same");
    EXPECT_EQ(list.find(dialog.selected), 1);
}

TEST_F(StdToolsTest, TheNameDialogRefusesAnEmptyNameAndAsksBeforeReplacing)
{
    StdFavorites list;
    list.put(std_view(1, 1, 6371000), L"Home");
    CFavoriteNameDialog dialog(list.items);
    boxes.answer({platform::IDOK, platform::IDNO, platform::IDYES});
    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND combo = item(dlg, CFavoriteNameDialog::kName);
                                EXPECT_FALSE(table.is_enabled(item(dlg, platform::IDOK)));
                                table.set_window_text(combo, L"   ");
                                table.send(dlg, platform::WM_COMMAND,
                                           platform::MAKEWPARAM(CFavoriteNameDialog::kName, platform::CBN_EDITCHANGE),
                                           reinterpret_cast<platform::LPARAM>(combo));
                                EXPECT_TRUE(table.is_enabled(item(dlg, platform::IDOK)));
                                click(dlg, platform::IDOK);
                                ASSERT_EQ(box_recorder::boxes().size(), 1u);
                                EXPECT_EQ(box_recorder::boxes()[0].text, std_resource_mgr().getString(122).GetString());
                                table.set_window_text(combo, L" Home ");
                                click(dlg, platform::IDOK); // No keeps the dialog open
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                                EXPECT_FALSE(std_tool_picture::write(table, dlg, "StdFavoriteNameDialog").empty());
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.name, L"Home");
    ASSERT_EQ(box_recorder::boxes().size(), 3u);
    EXPECT_EQ(box_recorder::boxes()[1].text, std_resource_mgr().formatString(15, L"Home").GetString());
}

TEST_F(StdToolsTest, TheEditorShowsRoundedFieldsAndRebuildsTheFavouriteItLeaves)
{
    // Altitude above the sphere, halves up and at most 19110000; the tilt shown from the zenith.
    const struct
    {
        double radius, tilt_degrees, heading_degrees;
        unsigned altitude, tilt, heading;
    } rows[] = {{6370000 + 1234.5, 30, 359.6, 1235, 60, 359},
                {6370000 + 30000000.0, 90.4, 0.5, 19110000, 0, 1},
                {6360000, -10, 12.49, 0, 90, 12}};
    for (const auto &r : rows)
    {
        ORVA::camera_parameter3d camera;
        camera.location = ORVA::latlonalt(0.1, 0.2, r.radius);
        camera.tilt = r.tilt_degrees * kDeg;
        camera.heading = r.heading_degrees * kDeg;
        const auto f = CFavoriteEditDialog::fields_of({ORVA::CORVAViewParameter(camera, L"", L"", 0), L"x"}, -1, -1);
        EXPECT_EQ(f.altitude, r.altitude) << r.radius;
        EXPECT_EQ(f.tilt, r.tilt) << r.tilt_degrees;
        EXPECT_EQ(f.heading, r.heading) << r.heading_degrees;
    }

    StdFavorites list;
    list.put(std_view(35, 139, 6372000), L"First");
    list.put(std_view(34, 135, 6380000), L"Second");
    list.initial = 0;
    list.modified = false;
    CFavoriteEditDialog dialog(list, true, nullptr);
    boxes.answer({platform::IDOK, platform::IDYES});
    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND tab = item(dlg, 3125);
                                ASSERT_EQ(table.model_as<platform::ui::tab_model>(tab)->tabs().size(), 2u);
                                EXPECT_EQ(table.model_as<platform::ui::tab_model>(tab)->tabs()[0].text, L"* First");
                                // The tab's tip names the favourite in full.
                                platform::RECT second{};
                                table.send(tab, platform::TCM_GETITEMRECT, 1, reinterpret_cast<platform::LPARAM>(&second));
                                std::wstring tip;
                                for (HWND window : table.top_level_windows())
                                    if (auto *tips = table.model_as<platform::ui::tooltip_model>(window))
                                        tips->tip_at(table, tab, platform::POINT{second.left + 2, second.top + 2}, tip);
                                EXPECT_EQ(tip, L"Second");
                                EXPECT_EQ(table.get_window_text(item(dlg, 3024)), L"2000");
                                EXPECT_EQ(table.get_window_text(item(dlg, 3028)), L"60");
                                EXPECT_FALSE(std_tool_picture::write(table, dlg, "StdFavoriteEditDialog").empty());
                                // A name of the other favourite keeps the tab.
                                table.set_window_text(item(dlg, 3000), L"Second");
                                EXPECT_FALSE(pick(tab, 1));
                                EXPECT_EQ(dialog.current(), 0);
                                table.set_window_text(item(dlg, 3000), L"Renamed");
                                EXPECT_TRUE(pick(tab, 1));
                                EXPECT_EQ(dialog.current(), 1);
                                EXPECT_TRUE(dialog.favorites.modified);
                                EXPECT_EQ(dialog.favorites.items[0].name, L"Renamed");
                                EXPECT_EQ(dialog.favorites.items[0].view.camera().fovy, 60);
                                EXPECT_NEAR(dialog.favorites.items[0].view.camera().location.altitude, 6372000, 1e-6);
                                // Deleting the initial favourite leaves none.
                                EXPECT_TRUE(pick(tab, 0));
                                click(dlg, 3033);
                                EXPECT_EQ(dialog.favorites.items.size(), 1u);
                                EXPECT_EQ(dialog.favorites.initial, -1);
                                EXPECT_EQ(dialog.current(), 0);
                                EXPECT_EQ(table.get_window_text(item(dlg, 3000)), L"Second");
                            }});
    // The script's end cancels: the list given stays as it was.
    EXPECT_NE(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].name, L"First");
    EXPECT_EQ(list.initial, 0);
    EXPECT_FALSE(list.modified);
    EXPECT_EQ(list.items[0].view.camera().fovy, 45);
}

// ---- the position jump ----

TEST_F(StdToolsTest, TheJumpConvertsBetweenTabsAndRefusesOnlyOnOk)
{
    CLatLonJumpDialog dialog;
    dialog.position = ORVA::latlon(12.25 * kDeg, 100.5 * kDeg);
    boxes.answer({platform::IDOK});
    table.set_modal_script({[&](HWND dlg)
                            {
                                HWND tab = item(dlg, CLatLonJumpDialog::kTab);
                                ASSERT_EQ(dialog.shown(), &dialog.dms_page());
                                EXPECT_FALSE(std_tool_picture::write(table, dlg, "StdLatLonJumpDialog.Dms").empty());
                                // Degrees and back to DMS: the position stays.
                                ASSERT_TRUE(pick(tab, 1));
                                HWND degrees = dialog.degrees_page().m_hWnd;
                                EXPECT_EQ(table.get_window_text(item(degrees, 3184)), L"12.25000000");
                                EXPECT_EQ(table.get_window_text(item(degrees, 3185)), L"100.50000000");
                                ASSERT_TRUE(pick(tab, 0));
                                EXPECT_NEAR(dialog.position.latitude, 12.25 * kDeg, 1e-12);
                                EXPECT_NEAR(dialog.position.longitude, 100.5 * kDeg, 1e-12);

                                ASSERT_TRUE(pick(tab, 1));
                                type(item(degrees, 3184), L"35.5");
                                EXPECT_FALSE(std_tool_picture::write(table, dlg, "StdLatLonJumpDialog.Degrees").empty());
                                ASSERT_TRUE(pick(tab, 2));
                                HWND seconds = dialog.seconds_page().m_hWnd;
                                EXPECT_EQ(table.get_window_text(item(seconds, 3184)), L"127800.000");
                                EXPECT_EQ(table.get_window_text(item(seconds, 3185)), L"361800.000");

                                // Out of range on a tab change: dropped without a word.
                                ASSERT_TRUE(pick(tab, 1));
                                type(item(degrees, 3184), L"90.00000001");
                                ASSERT_TRUE(pick(tab, 2));
                                EXPECT_EQ(table.get_window_text(item(seconds, 3184)), L"127800.000");
                                EXPECT_TRUE(box_recorder::boxes().empty());

                                // On OK: the range message, and the dialog stays.
                                ASSERT_TRUE(pick(tab, 1));
                                type(item(degrees, 3184), L"90.00000001");
                                click(dlg, platform::IDOK);
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                                EXPECT_EQ(box_recorder::boxes().size(), 1u);
                                type(item(degrees, 3184), L"-90");
                                type(item(degrees, 3185), L"-180");
                                click(dlg, platform::IDOK);
                            }});
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_NEAR(dialog.position.latitude, -90 * kDeg, 1e-12);
    EXPECT_NEAR(dialog.position.longitude, -180 * kDeg, 1e-12);
}

TEST_F(StdToolsTest, TheNumberPagesLimitTheirDigits)
{
    CLatLonJumpDialog dialog;
    table.set_modal_script({[&](HWND dlg)
                            {
                                const struct
                                {
                                    ORVA::CORVAEditCtrl &edit;
                                    int digits, decimals;
                                } edits[] = {{dialog.degrees_page().latitude_edit(), 11, 8},
                                             {dialog.degrees_page().longitude_edit(), 12, 8},
                                             {dialog.seconds_page().latitude_edit(), 10, 3},
                                             {dialog.seconds_page().longitude_edit(), 10, 3}};
                                for (const auto &e : edits)
                                {
                                    EXPECT_EQ(e.edit.GetDigits(), e.digits);
                                    EXPECT_EQ(e.edit.GetFractionDigits(), e.decimals);
                                }
                                EXPECT_TRUE(dialog.degrees_page().latitude_edit().IsAcceptedText(L"-89.12345678"));
                                EXPECT_FALSE(dialog.degrees_page().latitude_edit().IsAcceptedText(L"100.5"));
                                EXPECT_TRUE(dialog.degrees_page().longitude_edit().IsAcceptedText(L"-179.5"));
                                EXPECT_FALSE(dialog.seconds_page().latitude_edit().IsAcceptedText(L"1.2345"));
                                (void)dlg;
                            }});
    dialog.DoModal();
}

// ---- the effect settings sheet ----

class StdEffectSheetTest : public StdToolsTest
{
protected:
    ORVA::CORVAModuleMgr mgr;
    ORVA::CORVAModule module{L"Std", mgr, std_module_handle()};
    ORVA::intrusive_ptr<std_effect_view> view{new std_effect_view};
    std_test_weather *weather = new std_test_weather;
    std_test_transport *transport = new std_test_transport;
    ORVA::CWnd host;
    std::unique_ptr<CEffectSettingSheet> sheet;
    std::unique_ptr<CEffectSettingTransportPage> transport_page;
    std::unique_ptr<CEffectSettingWeatherPage> weather_page;
    StdTransportSettings settings;

    void SetUp() override
    {
        StdToolsTest::SetUp();
        view->weather = weather;
        view->transport = transport;
        mgr.set_active_view(nullptr, view);
        ASSERT_TRUE(host.CreateEx(0, platform::ui::DIALOG_CLASS, L"host", platform::WS_POPUP | platform::WS_VISIBLE,
                                  platform::RECT{0, 0, 520, 420}, nullptr, 0));
    }
    void TearDown() override
    {
        weather_page.reset();
        transport_page.reset();
        sheet.reset();
        host.DestroyWindow();
        StdToolsTest::TearDown();
    }
    void make(int routes)
    {
        for (int i = 0; i < routes; ++i)
            transport->routes.push_back(new std_test_route);
        const ORVA::scoped_resource_module resources(std_module_handle());
        sheet = std::make_unique<CEffectSettingSheet>(module);
        ASSERT_TRUE(sheet->Create(CEffectSettingSheet::kTemplate, &std_resource_mgr(), &host));
        transport_page = std::make_unique<CEffectSettingTransportPage>(module, *sheet);
        weather_page = std::make_unique<CEffectSettingWeatherPage>(module, *sheet);
        ASSERT_TRUE(transport_page->Create(CEffectSettingTransportPage::kTemplate, &std_resource_mgr(), sheet.get()));
        ASSERT_TRUE(weather_page->Create(CEffectSettingWeatherPage::kTemplate, &std_resource_mgr(), sheet.get()));
        sheet->AddPage(*transport_page);
        sheet->AddPage(*weather_page);
        sheet->Show(0);
        sheet->ShowWindow(platform::SW_SHOW);
        settings.module = &module;
        transport_page->Prepare(settings);
        settings.timer = module.allocate_timer();
        transport_page->Refresh();
        weather_page->Refresh();
        sheet->EnableApply(false);
    }
    // The user's click on a check box, when it is not in the state wanted.
    void set_check(HWND dlg, unsigned id, bool on)
    {
        if ((table.send(item(dlg, id), platform::BM_GETCHECK, 0, 0) == platform::BST_CHECKED) != on)
            click(dlg, id);
    }
    bool apply_enabled() { return table.is_enabled(item(sheet->m_hWnd, CEffectSettingSheet::kApply)); }
    ORVA::CCmdUI::state update(unsigned id)
    {
        ORVA::CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(transport_page.get(), true);
        return ui.m_state;
    }
};

TEST_F(StdEffectSheetTest, WithoutRoutesTheListIsEmptyAndTheRideMenuSaysNone)
{
    make(0);
    EXPECT_EQ(transport_page->vehicles().GetItemCount(), 0);
    ORVA::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(0, StdCmd::effectTransportGoto, L"Go");
    menu.AppendMenu(0, StdCmd::effectTransportRide1, L"Ride");
    transport_page->BuildRideMenu(menu, 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(1), StdCmd::effectTransportRide1);
    CStringW text;
    menu.GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, std_resource_mgr().getString(14));
    EXPECT_FALSE(update(StdCmd::effectTransportGoto).enabled);
    EXPECT_FALSE(update(StdCmd::effectTransportRide1).enabled);
}

TEST_F(StdEffectSheetTest, AVehicleWithTwoViewsEnablesTwoRideCommands)
{
    make(1);
    ASSERT_EQ(transport_page->vehicles().GetItemCount(), 1);
    EXPECT_EQ(transport_page->vehicles().GetItemText(0, 0), L"Sanyo line");
    EXPECT_EQ(transport_page->vehicles().GetItemText(0, 1), L"新幹線500系 下り");
    transport_page->vehicles().SetItemState(0, platform::LVIS_SELECTED, platform::LVIS_SELECTED);
    const unsigned rides[] = {StdCmd::effectTransportRide1, StdCmd::effectTransportRide1_range[0],
                              StdCmd::effectTransportRide1_range[1], StdCmd::effectTransportRide1_range[2],
                              StdCmd::effectTransportRide1_range[3]};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(update(rides[k]).enabled, k < 2) << k;
    EXPECT_TRUE(update(StdCmd::effectTransportGoto).enabled);

    ASSERT_TRUE(transport_page->OnCmdMsg(rides[1], ORVA::CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(transport->ride_mode, 1);
    EXPECT_EQ(transport->ridden, transport_page->selected());
    ASSERT_TRUE(transport_page->OnCmdMsg(StdCmd::effectTransportGoto, ORVA::CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(view->count("look_at_point"), 1u);

    ORVA::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(0, rides[0], L"Ride");
    menu.AppendMenu(0, rides[1], L"Ride 2");
    transport_page->BuildRideMenu(menu, 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CStringW text;
    menu.GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_EQ(text, L"Demo && view");
    EXPECT_EQ(menu.GetMenuItemID(1), rides[1]);
}

TEST_F(StdEffectSheetTest, ApplyWritesTheFlagsAndTheMoveSwitchDrivesTheTimer)
{
    make(1);
    EXPECT_FALSE(apply_enabled());
    // A preset chosen without Apply changes nothing.
    HWND weather_dlg = weather_page->m_hWnd;
    weather_page->presets().SetCurSel(2);
    table.send(weather_dlg, platform::WM_COMMAND,
               platform::MAKEWPARAM(CEffectSettingWeatherPage::kPreset, platform::CBN_SELENDOK),
               reinterpret_cast<platform::LPARAM>(item(weather_dlg, CEffectSettingWeatherPage::kPreset)));
    EXPECT_TRUE(apply_enabled());
    EXPECT_TRUE(weather->presets.empty());
    EXPECT_EQ(weather->flag_writes, 0);

    const struct
    {
        bool rain, snow, animate;
        int flags;
    } rows[] = {{false, false, true, 4}, {true, true, false, 3}, {true, false, true, 5}};
    for (const auto &r : rows)
    {
        set_check(weather_dlg, CEffectSettingWeatherPage::kRain, r.rain);
        set_check(weather_dlg, CEffectSettingWeatherPage::kSnow, r.snow);
        set_check(weather_dlg, CEffectSettingWeatherPage::kAnimate, r.animate);
        EXPECT_TRUE(apply_enabled());
        click(sheet->m_hWnd, CEffectSettingSheet::kApply);
        EXPECT_EQ(weather->flags, r.flags);
        EXPECT_FALSE(apply_enabled());
    }
    EXPECT_EQ(weather->presets, (std::vector<int>{2, 2, 2}));

    // Moving: the timer runs and ticks advance; cleared: the timer pauses and ticks do not.
    HWND transport_dlg = transport_page->m_hWnd;
    set_check(transport_dlg, CEffectSettingTransportPage::kMove, true);
    click(sheet->m_hWnd, CEffectSettingSheet::kApply);
    EXPECT_EQ(settings.move, 1);
    EXPECT_TRUE(StdAdvanceTransport(settings, view.get()));
    EXPECT_DOUBLE_EQ(transport->advanced, 0.05);
    set_check(transport_dlg, CEffectSettingTransportPage::kMove, false);
    set_check(transport_dlg, CEffectSettingTransportPage::kShow, false);
    click(sheet->m_hWnd, CEffectSettingSheet::kApply);
    EXPECT_EQ(settings.move, 0);
    EXPECT_EQ(transport->show, 0);
    EXPECT_FALSE(StdAdvanceTransport(settings, view.get()));
    EXPECT_DOUBLE_EQ(transport->advanced, 0.05);
}

TEST_F(StdEffectSheetTest, TheTitleStripRunsFromShadowToFaceUnderAWhiteCaption)
{
    make(1);
    ORVA::CORVAMemDC &dc = sheet->title_dc();
    const int w = dc.width(), h = dc.height();
    ASSERT_GT(w, 40);
    const ORVA::COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    const ORVA::COLORREF face = table.sys_color(platform::COLOR_BTNFACE);
    EXPECT_EQ(dc.GetPixel(0, 0), shadow);
    EXPECT_EQ(dc.GetPixel(w - 1, h - 1), ORVA::ORVASysConf::blend(shadow, face, 1, w - 1));
    // The caption: white pixels from x 20 on, none before it apart from the image at the left.
    int white_before = 0, white_after = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dc.GetPixel(x, y) == platform::ui::RGB(255, 255, 255))
                (x < 20 ? white_before : white_after) += 1;
    EXPECT_GT(white_after, 10);
    EXPECT_EQ(white_before, 0);
    // The strip lives in the sheet's memory context; the picture takes it from there.
    const auto strip = [&](platform::ui::CDC &picture, HWND window, platform::POINT at)
    {
        if (window != sheet->m_hWnd)
            return;
        const ORVA::CRect r = sheet->title_rect();
        picture.BitBlt(at.x + r.left, at.y + r.top, r.Width(), r.Height(), &dc, 0, 0, platform::ui::SRCCOPY);
    };
    EXPECT_FALSE(std_tool_picture::write(table, host.m_hWnd, "StdEffectSettingSheet", strip).empty());
    // Choosing the weather page shows it alone.
    sheet->page_list().SetItemState(1, platform::LVIS_SELECTED, platform::LVIS_SELECTED);
    table.run_waiting();
    EXPECT_EQ(sheet->shown(), 1);
    EXPECT_TRUE(table.is_visible(weather_page->m_hWnd));
    EXPECT_FALSE(table.is_visible(transport_page->m_hWnd));
}
} // namespace
