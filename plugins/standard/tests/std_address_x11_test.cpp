// The address search dialog under an X server through the native backend: chosen a prefecture,
// its cities fill the native list, the screen shot is written as a picture, and a real click on
// Cancel ends it. Skipped when no display answers.
#include "native_dialog_run.h"

#include "exchange_fixture.h"
#include "std_address.h"

#include <orva/ui/winapp.h>

#include <platform/ui/controls.h>

#include <sqlite3.h>
#include <wx/window.h>

#include <chrono>
#include <filesystem>

namespace ORVA
{
namespace
{
namespace fs = std::filesystem;
using platform::ui::window_table;
using wx_test::backend;

// The address book of the tests: two prefectures, five cities of the first.
void open_address_book(SQLiteDatabase &database, const fs::path &folder)
{
    database.Open(CStringW((folder / "address.db").string().c_str()).GetString(),
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    database.Execute(LR"(
CREATE TABLE ADDR0 (CODE0 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR1 (CODE1 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR2 (CODE1 TEXT, CODE2 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR3 (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, LEVEL INTEGER, LAT REAL, LON REAL);
INSERT INTO ADDR0 VALUES ('13', '東京都', 'ﾄｳｷｮｳﾄ'), ('14', '神奈川県', 'ｶﾅｶﾞﾜｹﾝ');
INSERT INTO ADDR1 VALUES ('13101', '千代田区', 'ﾁﾖﾀﾞｸ'), ('13102', '中央区', 'ﾁｭｳｵｳｸ'), ('13103', '港区', 'ﾐﾅﾄｸ'),
  ('13104', '新宿区', 'ｼﾝｼﾞｭｸｸ'), ('13105', '文京区', 'ﾌﾞﾝｷｮｳｸ');
INSERT INTO ADDR VALUES ('13101', '', '', 0, 35.694, 139.753), ('13102', '', '', 0, 35.670, 139.772),
  ('13103', '', '', 0, 35.658, 139.751), ('13104', '', '', 0, 35.6938, 139.7034), ('13105', '', '', 0, 35.708, 139.752);
)");
}

// The core's loop and the native events for a while.
void run_for(window_table &table, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        backend()->pump(5);
        table.run_waiting();
    }
}

TEST(SearchAddressDialogX11, ChosenPrefectureFillsTheCityListOnScreen)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    const fs::path folder = fs::temp_directory_path() / "std_address_x11";
    fs::remove_all(folder);
    fs::create_directories(folder);
    SQLiteDatabase database;
    open_address_book(database, folder);
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CSearchAddressDialog dialog(database);
    bool shown = false;
    table.set_modal_script(
        {[&](platform::HWND dlg)
         {
             CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 300, 100, 0, 0,
                                                 platform::SWP_NOSIZE | platform::SWP_NOZORDER);
             const platform::HWND combo = table.child_by_id(dlg, CSearchAddressDialog::kPrefectureCombo);
             table.model_as<platform::ui::combobox_model>(combo)->pick(table, 0);
             const platform::HWND cities = table.child_by_id(dlg, CSearchAddressDialog::kCityList);
             ASSERT_EQ(table.model_as<platform::ui::listbox_model>(cities)->list().items.size(), 5u);
             table.model_as<platform::ui::listbox_model>(cities)->pick(table, 1);
             // The filled list is drawn: its first rows are not one plain colour.
             const platform::RECT d = table.window_rect(dlg);
             const platform::RECT l = table.screen_rect(cities);
             const auto varied = [&](const wx_test::x_picture &p)
             {
                 const uint32_t first = p.at(l.left - d.left + 3, l.top - d.top + 3);
                 for (int y = l.top - d.top + 2; y < l.top - d.top + 40; ++y)
                     for (int x = l.left - d.left + 2; x < l.left - d.left + 60; ++x)
                         if (p.at(x, y) != first)
                             return true;
                 return false;
             };
             const wx_test::x_picture shot = dialog_test::shot_when_shown(table, dlg, varied);
             shown = !shot.pixels.empty();
             ASSERT_TRUE(shown);
             EXPECT_TRUE(wx_test::write_png(shot, "SearchAddressDialogX11.CityListFilled"));
             EXPECT_TRUE(varied(shot));
             dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDCANCEL), dlg);
         }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(shown);
    backend()->uninstall();
    database.Close(true);
    fs::remove_all(folder);
}
// The prefecture picked with the mouse from the dropped list fills the city list, as a pick with
// the keys does.
TEST(SearchAddressDialogX11, APrefecturePickedWithTheMouseFillsTheCityList)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    const fs::path folder = fs::temp_directory_path() / "std_address_mouse_x11";
    fs::remove_all(folder);
    fs::create_directories(folder);
    SQLiteDatabase database;
    open_address_book(database, folder);
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CSearchAddressDialog dialog(database);
    size_t cities_shown = 0;
    table.set_modal_script(
        {[&](platform::HWND dlg)
         {
             CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 300, 100, 0, 0,
                                                 platform::SWP_NOSIZE | platform::SWP_NOZORDER);
             ASSERT_FALSE(dialog_test::shot_when_shown(table, dlg, dialog_test::painted).pixels.empty());
             const platform::HWND combo = table.child_by_id(dlg, CSearchAddressDialog::kPrefectureCombo);
             auto *native = static_cast<wxWindow *>(backend()->native_widget(combo));
             ASSERT_NE(native, nullptr);
             const wxRect at = native->GetScreenRect();
             wxUIActionSimulator user;
             user.MouseMove(at.GetRight() - 8, at.GetTop() + at.GetHeight() / 2);
             user.MouseClick();
             run_for(table, 500);
             const wx_test::x_picture dropped = wx_test::read_window(
                 static_cast<Display *>(backend()->native_display()),
                 DefaultRootWindow(static_cast<Display *>(backend()->native_display())), 900, 500);
             EXPECT_TRUE(wx_test::write_png(dropped, "SearchAddressDialogX11.PrefecturesDropped"));
             // The first row of the list under the box.
             user.MouseMove(at.GetLeft() + 20, at.GetBottom() + 14);
             user.MouseClick();
             run_for(table, 500);
             const platform::HWND cities = table.child_by_id(dlg, CSearchAddressDialog::kCityList);
             cities_shown = table.model_as<platform::ui::listbox_model>(cities)->list().items.size();
             dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDCANCEL), dlg);
         }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(cities_shown, 5u);
    backend()->uninstall();
    database.Close(true);
    fs::remove_all(folder);
}
} // namespace
} // namespace ORVA
