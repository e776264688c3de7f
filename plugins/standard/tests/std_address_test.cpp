// The address search over a small address database that the test writes: the four statements
// and their orders, choosing and filtering the levels, the keys of the prefecture field, rows
// without a position, the command's camera move by level and its remembered city, typed or stored
// text that never changes a statement, and a database error. A picture of the dialog with its
// lists filled is written for a person to look at.
#include "std_tool_fixture.h"

#include "dialog_picture.h"
#include "exchange_fixture.h"
#include "std_address.h"
#include "std_module.h"
#include "std_settings.h"

#include <platform/ui/controls.h>

#include <cairo.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace std_tool_test
{
namespace
{
namespace fs = std::filesystem;
using platform::ui::combobox_model;
using platform::ui::edit_model;
using platform::ui::listbox_model;
using strings = std::vector<std::wstring>;

// kCombo is the one id that list_of, selected and pick treat as a combo box. They read every other
// id as a list box, so a new combo box would need its own branch in all three.
constexpr int kCombo = 3035, kCities = 3036, kTowns = 3037, kBlocks = 3038;
constexpr int kCityFilter = 3188, kTownFilter = 3189;

// Prefectures 01, 13 and 14; Tokyo's cities, one without a position (港区) and one without a row
// in ADDR (13999); a city of another prefecture whose code holds "13" further in (31301); the
// towns of 新宿区 with two of one reading, one without a position; two blocks of 西新宿.
const wchar_t *const kAddressFixture = LR"(
CREATE TABLE ADDR0 (CODE0 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR1 (CODE1 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR2 (CODE1 TEXT, CODE2 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR3 (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, NAME TEXT, READ TEXT);
CREATE TABLE ADDR (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, LEVEL INTEGER, LAT REAL, LON REAL);
INSERT INTO ADDR0 VALUES ('14', '神奈川県', 'ｶﾅｶﾞﾜｹﾝ'), ('01', '北海道', 'ﾎｯｶｲﾄﾞｳ'), ('13', '東京都', 'ﾄｳｷｮｳﾄ');
INSERT INTO ADDR1 VALUES ('13101', '千代田区', 'ﾁﾖﾀﾞｸ'), ('13102', '中央区', 'ﾁｭｳｵｳｸ'), ('13103', '港区', 'ﾐﾅﾄｸ'),
  ('13104', '新宿区', 'ｼﾝｼﾞｭｸｸ'), ('13999', '幻区', 'ﾏﾎﾞﾛｼｸ'), ('31301', '紛市', 'ｱｱｱ'), ('14101', '鶴見区', 'ﾂﾙﾐｸ');
INSERT INTO ADDR2 VALUES ('13104', '001', '西新宿', 'ﾆｼｼﾝｼﾞｭｸ'), ('13104', '004', '新宿別', 'ｼﾝｼﾞｭｸ'),
  ('13104', '002', '新宿', 'ｼﾝｼﾞｭｸ'), ('13104', '003', '歌舞伎町', 'ｶﾌﾞｷﾁｮｳ'), ('13101', '001', '丸の内', 'ﾏﾙﾉｳﾁ');
INSERT INTO ADDR3 VALUES ('13104', '001', '002', '二丁目', 'ﾆﾁｮｳﾒ'), ('13104', '001', '001', '一丁目', 'ｲｯﾁｮｳﾒ');
INSERT INTO ADDR VALUES ('13101', '', '', 0, 35.694, 139.753), ('13102', '', '', 0, 35.670, 139.772),
  ('13103', '', '', 0, 0, 139.75), ('13104', '', '', 0, 35.6938, 139.7034), ('31301', '', '', 0, 35.1, 139.1),
  ('14101', '', '', 0, 35.5, 139.6),
  ('13104', '001', '', 1, 35.690, 139.692), ('13104', '002', '', 1, 35.691, 139.704),
  ('13104', '003', '', 1, 35.695, 139.703), ('13104', '004', '', 1, 0, 0), ('13101', '001', '', 1, 35.68, 139.76),
  ('13104', '001', '001', 2, 35.6895, 139.6917), ('13104', '001', '002', 2, 35.6890, 139.6930);
)";

// Every statement the database runs, with its bound values.
int std_address_trace(unsigned type, void *context, void *statement, void *)
{
    // The registration in the fixture asks for statement events only, so this test guards against
    // a wider mask. For other events the third argument would not be a statement.
    if (type == SQLITE_TRACE_STMT)
    {
        // The context is the address of the fixture's own vector, so that vector must outlive the
        // trace. The destructor switches the trace off before the members go away.
        auto *seen = static_cast<std::vector<std::pair<std::string, std::string>> *>(context);
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        // SQLite allocates the expanded text, and the caller has to give it back with
        // sqlite3_free. It can be null, for instance when memory runs out, and then an empty
        // string is recorded; sqlite3_free accepts null. The text from sqlite3_sql belongs to the
        // statement, so it is copied and not freed.
        char *expanded = sqlite3_expanded_sql(stmt);
        seen->push_back({sqlite3_sql(stmt), expanded != nullptr ? expanded : ""});
        sqlite3_free(expanded);
    }
    return 0;
}

// Encodes one wide character at a time, which suits the CJK text and the ASCII statements used
// here. The longest form written has three bytes, so the text must stay at or below U+FFFF and
// must end with a zero.
std::string std_utf8(const wchar_t *text)
{
    std::string out;
    for (const wchar_t *p = text; *p != 0; ++p)
    {
        // 区 is U+533A and takes the last branch: the top four bits give E5, the middle six 8C and
        // the low six BA. The unsigned type keeps the shifts free of sign bits.
        const uint32_t c = static_cast<uint32_t>(*p);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// Gives each test a database of its own on disk, a traced connection to it and a camera with known
// values. Tests drive the dialog through the helpers below, which act on the window table and not
// on the dialog object, so the results they see have gone through the dialog's own message
// handling.
class StdAddressTest : public StdToolTest
{
protected:
    StdAddressTest()
    {
        // The test's name keeps tests that run side by side out of each other's folder. Whatever
        // an earlier run with the same name left behind is deleted first, because the CREATE TABLE
        // statements would fail on an existing database.
        folder = fs::temp_directory_path() /
                 ("std_address_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string path = (folder / "address.db").string();
        application().database().Open(CStringW(path.c_str()).GetString(),
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        application().database().Execute(kAddressFixture);
        // The trace starts only after the fixture script has run. Otherwise its CREATE and INSERT
        // statements would come first in the record, and the first query of the dialog would not
        // be at index 0.
        sqlite3_trace_v2(application().database().getHandle(), SQLITE_TRACE_STMT, &std_address_trace,
                         &statements);
        // The start values differ from the ones the command sets: tilt 0.3 and heading 1.0 must
        // change, while fov 0.7 must survive. A move that left a field alone by mistake would
        // therefore show.
        camera_location camera;
        camera.pose.position = latlon(0.6, 2.4);
        camera.pose.radius = 6400000;
        camera.pose.tilt = 0.3;
        camera.pose.heading = 1.0;
        camera.pose.fov = 0.7;
        view->camera[0] = camera;
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failure is only recorded here and the test body still runs.
        EXPECT_TRUE(module->OnCreate());
    }
    ~StdAddressTest() override
    {
        // A test may already have closed the database, so the handle is used only while it is
        // open. The order matters: trace off, connection closed, and the folder removed last, when
        // no connection holds the file.
        if (application().database())
        {
            sqlite3_trace_v2(application().database().getHandle(), 0, nullptr, nullptr);
            application().database().Close(true);
        }
        fs::remove_all(folder);
    }

    CStdModule &std_module() { return *static_cast<CStdModule *>(module); }
    HWND item(HWND dialog, int control) { return table.child_by_id(dialog, control); }
    // Returns the texts in the order shown, so comparing with a literal list checks both the rows
    // and their sorting.
    strings list_of(HWND dialog, int control)
    {
        strings out;
        const HWND w = item(dialog, control);
        if (control == kCombo)
            for (const auto &i : table.model_as<combobox_model>(w)->list().items)
                out.push_back(i.text);
        else
            for (const auto &i : table.model_as<listbox_model>(w)->list().items)
                out.push_back(i.text);
        return out;
    }
    // Gives the index within the list as shown now, filtered or not, and -1 when nothing is
    // chosen.
    int selected(HWND dialog, int control)
    {
        const HWND w = item(dialog, control);
        return control == kCombo ? table.model_as<combobox_model>(w)->current()
                                 : table.model_as<listbox_model>(w)->current();
    }
    // Picks as a user would, through the model and with the window table, so the dialog hears of
    // the choice and fills the next level. The index counts from 0 in the list as shown. For the
    // combo box double_click has no effect.
    void pick(HWND dialog, int control, int index, bool double_click = false)
    {
        const HWND w = item(dialog, control);
        if (control == kCombo)
            table.model_as<combobox_model>(w)->pick(table, index);
        else
            table.model_as<listbox_model>(w)->pick(table, index, double_click);
    }
    void type(HWND dialog, int control, const wchar_t *typed)
    {
        const HWND edit = item(dialog, control);
        // Selecting from 0 to -1 marks the whole text, so the typed text replaces the old one.
        // Without it a second call would add to the filter that an earlier call left there.
        table.send(edit, platform::EM_SETSEL, 0, -1);
        table.model_as<edit_model>(edit)->type(table, typed);
    }
    // The combo box holds an edit field of its own. Text, focus and keys meant for the prefecture
    // go to that inner window and not to the box.
    HWND prefecture_field(HWND dialog)
    {
        return table.model_as<combobox_model>(item(dialog, kCombo))->edit();
    }
    bool ok_enabled(HWND dialog) { return table.is_enabled(item(dialog, platform::IDOK)); }
    // The statements run since the last call, as written and with their values.
    std::vector<std::pair<std::string, std::string>> take_statements()
    {
        // The vector object itself has to stay in place because the trace holds its address. Only
        // its contents are handed over, and the next statement is recorded into the same, now
        // empty, vector.
        auto out = std::move(statements);
        statements.clear();
        return out;
    }
    // The script must be set first, since DoModal returns only when the dialog has ended; the
    // steps run inside its modal loop. The module's resources are selected just for this call. The
    // return value is the id that ended the dialog, such as IDOK.
    intptr_t run_dialog(CSearchAddressDialog &dialog, std::vector<platform::ui::modal_script_step> steps)
    {
        table.set_modal_script(std::move(steps));
        const scoped_resource_module resources(module->resource_handle());
        return dialog.DoModal(*module->get_resource_mgr());
    }

    fs::path folder;
    // Filled by the trace callback. The first string is the statement with its placeholders, the
    // second the same statement with the bound values written in.
    std::vector<std::pair<std::string, std::string>> statements;
    // Tests read the recorded message boxes through the static boxes(), so this member is never
    // named; it has to exist while a dialog runs.
    exchange_test::box_recorder boxes;
};

// Lists drawn over the dialog's picture, which leaves list boxes blank: white with a frame, the
// items in rows of 16 pixels, the selected one in the highlight colour.
void std_draw_lists(platform::ui::window_table &table, HWND dialog, const std::string &path)
{
    cairo_surface_t *surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of the surface and not through a null
    // pointer, so the status is what has to be asked. The picture then simply stays without its
    // lists.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_t *cr = cairo_create(surface);
    // The items are Japanese, so the face has to carry those glyphs.
    cairo_select_font_face(cr, "Noto Sans CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    const RECT outer = table.window_rect(dialog);
    for (HWND child : table.children(dialog))
    {
        // Everything but the list boxes is already in the picture, and painting over it would hide
        // it.
        if (table.class_name(child) != platform::ui::LISTBOX_CLASS)
            continue;
        const RECT r = table.window_rect(child);
        const double x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
        (void)outer;
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Filling with preserve keeps the rectangle as the current path, so the stroke below can
        // draw the frame around the same shape. A plain fill would drop the path and the frame
        // with it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.63, 0.63, 0.63);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const listbox_model *model = table.model_as<listbox_model>(child);
        int row = 0;
        for (const auto &entry : model->list().items)
        {
            // Rows start 2 pixels below the top edge, and a row that does not fit whole ends the
            // list. In a box 50 pixels high the third row ends at 2 + 32 + 16 = 50 and is drawn;
            // the fourth would end at 66 and is not.
            const double top = y + 2 + 16 * row;
            if (top + 16 > y + h)
                break;
            // With nothing chosen, current() is -1 and no row matches, so all items are drawn
            // black on white.
            if (row == model->current())
            {
                cairo_rectangle(cr, x + 1, top, w - 2, 16);
                cairo_set_source_rgb(cr, 0, 0.47, 0.84);
                cairo_fill(cr);
                // The source colour also applies to the text drawn below, so it has to turn white
                // after the bar is filled, or the text would vanish in the bar.
                cairo_set_source_rgb(cr, 1, 1, 1);
            }
            else
                cairo_set_source_rgb(cr, 0, 0, 0);
            // Cairo places text by its baseline and not by its top edge, hence the 12 pixels down
            // into the 16 pixel row.
            cairo_move_to(cr, x + 4, top + 12);
            cairo_show_text(cr, std_utf8(entry.text.c_str()).c_str());
            ++row;
        }
    }
    cairo_destroy(cr);
    // Writes over the file that was read, so the caller's path now names the picture with the
    // lists.
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Walks down all four levels in one dialog and checks after each choice what the list below shows,
// whether OK is open and what the result holds. The trace is read only after the dialog has
// closed, so its first four entries are the opening query and the first three choices.
TEST_F(StdAddressTest, QueriesGiveTheirRowsInOrderAndChoosingFillsTheNextLevel)
{
    CSearchAddressDialog dialog(application().database());
    std::string picture;
    const intptr_t answer = run_dialog(
        dialog, {[&](HWND dlg)
                 {
                     // The script inserts 14, 01 and 13 in that order, so this list shows sorting
                     // by code and not the order of insertion.
                     EXPECT_EQ(list_of(dlg, kCombo), (strings{L"北海道", L"東京都", L"神奈川県"}));
                     EXPECT_FALSE(ok_enabled(dlg));
                     // Names are chosen in the box and the lists; the filters keep their input method.
                     EXPECT_EQ(table.input_context(prefecture_field(dlg)), nullptr);
                     for (int list : {kCities, kTowns, kBlocks})
                         EXPECT_EQ(table.input_context(item(dlg, list)), nullptr) << list;
                     EXPECT_NE(table.input_context(item(dlg, kCityFilter)), nullptr);
                     pick(dlg, kCombo, 1);
                     // By reading; 31301 holds "13" but does not begin with it; 13999 has no position row.
                     EXPECT_EQ(list_of(dlg, kCities), (strings{L"新宿区", L"中央区", L"千代田区", L"港区"}));
                     EXPECT_FALSE(ok_enabled(dlg)) << "a prefecture alone is no result";
                     pick(dlg, kCities, 0);
                     // 新宿 and 新宿別 share one reading. Town 004 is inserted before 002 but is listed
                     // after it, so equal readings need a second, fixed order; without one the
                     // indexes used below could change.
                     EXPECT_EQ(list_of(dlg, kTowns), (strings{L"歌舞伎町", L"新宿", L"新宿別", L"西新宿"}));
                     EXPECT_TRUE(ok_enabled(dlg));
                     EXPECT_EQ(dialog.result().code1, L"13104");
                     EXPECT_EQ(dialog.result().level, 0);
                     pick(dlg, kTowns, 3);
                     // The second block is inserted first, so this order too comes from the query.
                     EXPECT_EQ(list_of(dlg, kBlocks), (strings{L"一丁目", L"二丁目"}));
                     EXPECT_EQ(dialog.result().code2, L"001");
                     EXPECT_EQ(dialog.result().level, 1);
                     pick(dlg, kBlocks, 1);
                     EXPECT_EQ(dialog.result().code3, L"002");
                     EXPECT_EQ(dialog.result().level, 2);
                     EXPECT_DOUBLE_EQ(dialog.result().latitude, 35.6890);
                     EXPECT_DOUBLE_EQ(dialog.result().longitude, 139.6930);
                     // Taken while all three lists are filled and chosen, because the next pick
                     // empties the blocks. An empty path means that no picture was written.
                     picture = exchange_test::write_dialog_picture(table, dlg, "SearchAddressDialog.Filled");
                     EXPECT_FALSE(picture.empty());
                     if (!picture.empty())
                         std_draw_lists(table, dlg, picture);
                     // A new city empties the towns' and blocks' choices below it.
                     pick(dlg, kCities, 2);
                     EXPECT_EQ(list_of(dlg, kTowns), (strings{L"丸の内"}));
                     EXPECT_TRUE(list_of(dlg, kBlocks).empty());
                     EXPECT_EQ(dialog.result().code1, L"13101");
                     // The change of city dropped the choices below it, so the whole way down is
                     // picked again before OK.
                     pick(dlg, kCities, 0);
                     pick(dlg, kTowns, 3);
                     pick(dlg, kBlocks, 1);
                     table.send(item(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
                 }});
    EXPECT_EQ(answer, platform::IDOK);
    // The result is read after the window is gone: it lives in the dialog object, which the
    // command also depends on.
    EXPECT_EQ(dialog.result().code1, L"13104");
    EXPECT_EQ(dialog.result().code3, L"002");
    // The four statements as written, every value bound.
    const auto seen = take_statements();
    // A fatal check, because the entries 0 to 3 are indexed below. Opening the dialog gives entry
    // 0, and choosing a prefecture, a city and a town gives one entry each.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, std_utf8(CSearchAddressDialog::kPrefectureQuery));
    EXPECT_EQ(seen[1].first, std_utf8(CSearchAddressDialog::kCityQuery));
    // The bound value is 13 alone, and the percent sign is joined on inside the statement. Codes
    // must therefore begin with 13, which keeps 31301 out although it contains those digits.
    EXPECT_NE(seen[1].second.find("LIKE '13' || '%'"), std::string::npos) << seen[1].second;
    EXPECT_EQ(seen[2].first, std_utf8(CSearchAddressDialog::kTownQuery));
    EXPECT_NE(seen[2].second.find("A.CODE1 = '13104'"), std::string::npos) << seen[2].second;
    EXPECT_EQ(seen[3].first, std_utf8(CSearchAddressDialog::kBlockQuery));
    EXPECT_NE(seen[3].second.find("A.CODE2 = '001'"), std::string::npos) << seen[3].second;
}

// The database shipped with the sample valley: its made-up city and towns, each found with a
// position inside the valley.
TEST_F(StdAddressTest, TheSampleValleysDatabaseFindsItsAddresses)
{
    const fs::path shipped = fs::path(ORVA_STD_PROGRAM_FOLDER) / ".." / "data" / "ORVA.db";
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    // The trace belongs to the connection being closed and is not set on the new one. This test
    // therefore records no statements from the shipped database.
    sqlite3_trace_v2(application().database().getHandle(), 0, nullptr, nullptr);
    application().database().Close(true);
    // Opened read-only so that the test cannot alter the shipped file. The destructor closes this
    // connection too, but deletes only the temporary folder.
    application().database().Open(CStringW(shipped.string().c_str()).GetString(), SQLITE_OPEN_READONLY);
    CSearchAddressDialog dialog(application().database());
    const intptr_t answer =
        run_dialog(dialog, {[&](HWND dlg)
                            {
                                // A fatal check inside a step leaves only that step and not the
                                // test. OK is then never pressed, and the check of the answer
                                // after the dialog still runs.
                                ASSERT_EQ(list_of(dlg, kCombo).size(), 1u);
                                pick(dlg, kCombo, 0);
                                ASSERT_EQ(list_of(dlg, kCities).size(), 1u);
                                pick(dlg, kCities, 0);
                                EXPECT_TRUE(ok_enabled(dlg)) << "the city has a position";
                                const strings towns = list_of(dlg, kTowns);
                                ASSERT_EQ(towns.size(), 3u);
                                for (int t = 0; t < 3; ++t)
                                {
                                    pick(dlg, kTowns, t);
                                    // Read again after each town, since every town brings its own
                                    // blocks. Choosing a block leaves the list as it is, so one
                                    // count serves the whole inner loop.
                                    const size_t blocks = list_of(dlg, kBlocks).size();
                                    EXPECT_GE(blocks, 2u) << t;
                                    for (int b = 0; b < int(blocks); ++b)
                                    {
                                        pick(dlg, kBlocks, b);
                                        // A block that had no usable position would not become the
                                        // result, so level 2 shows that this block was accepted
                                        // before its position is compared.
                                        EXPECT_EQ(dialog.result().level, 2);
                                        // The valley: 36.0 to 36.026 north, 140.001 to 140.045 east.
                                        EXPECT_GT(dialog.result().latitude, 36.0);
                                        EXPECT_LT(dialog.result().latitude, 36.0264);
                                        EXPECT_GT(dialog.result().longitude, 140.001);
                                        EXPECT_LT(dialog.result().longitude, 140.0449);
                                    }
                                }
                                table.send(item(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
                            }});
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(dialog.result().code1, L"99201");
}

TEST_F(StdAddressTest, FiltersSelectTheOnlyMatchAndNeverQuery)
{
    CSearchAddressDialog dialog(application().database());
    run_dialog(dialog,
               {[&](HWND dlg)
                {
                    pick(dlg, kCombo, 1);
                    // Throws away the queries for the prefectures and cities, so the check at the
                    // end sees only what the filters caused.
                    take_statements();
                    // A name part: the one city is chosen and its towns come at once.
                    type(dlg, kCityFilter, L"千代");
                    EXPECT_EQ(list_of(dlg, kCities), (strings{L"千代田区"}));
                    EXPECT_EQ(selected(dlg, kCities), 0);
                    EXPECT_EQ(list_of(dlg, kTowns), (strings{L"丸の内"}));
                    EXPECT_EQ(dialog.result().code1, L"13101");
                    // A reading typed in hiragana matches the half-width katakana reading.
                    type(dlg, kCityFilter, L"しんじゅく");
                    // The typed じ is one character, while the stored reading spells it as two, ｼ
                    // and ﾞ. Both sides have to be brought to one form before the comparison, and
                    // then ｼﾝｼﾞｭｸｸ contains the typed text.
                    EXPECT_EQ(list_of(dlg, kCities), (strings{L"新宿区"}));
                    EXPECT_EQ(list_of(dlg, kTowns).size(), 4u);
                    type(dlg, kTownFilter, L"ﾆｼ");
                    EXPECT_EQ(list_of(dlg, kTowns), (strings{L"西新宿"}));
                    EXPECT_EQ(list_of(dlg, kBlocks).size(), 2u);
                    // Several matches: nothing is chosen and the levels below are empty.
                    type(dlg, kCityFilter, L"区");
                    // All four names of the level end in 区. 幻区 does not count, because it has no
                    // position row and never entered the list.
                    EXPECT_EQ(list_of(dlg, kCities).size(), 4u);
                    EXPECT_EQ(selected(dlg, kCities), -1);
                    EXPECT_TRUE(list_of(dlg, kTowns).empty());
                    EXPECT_TRUE(list_of(dlg, kBlocks).empty());
                    // A quote and a percent sign are text like any other: nothing matches.
                    type(dlg, kCityFilter, L"'%");
                    // Taken as a pattern, the percent sign would match every city, so the empty
                    // list shows that the text is compared literally.
                    EXPECT_TRUE(list_of(dlg, kCities).empty());
                    // Cleared: the whole level again, and the levels below stay empty.
                    pick(dlg, kCities, 0);
                    // This filter leaves one city, whose towns are then listed, so clearing the
                    // filter next has something to empty.
                    type(dlg, kCityFilter, L"新宿");
                    table.set_window_text(item(dlg, kCityFilter), L"");
                    EXPECT_EQ(list_of(dlg, kCities), (strings{L"新宿区", L"中央区", L"千代田区", L"港区"}));
                    EXPECT_TRUE(list_of(dlg, kTowns).empty());
                    // The ﾆｼ typed for the towns of 新宿区 must be gone by now, or it would silently
                    // hide towns of the next city chosen.
                    EXPECT_EQ(table.get_window_text(item(dlg, kTownFilter)), L"");
                    // Only the choices queried the next levels; filtering itself read nothing.
                    for (const auto &s : take_statements())
                        EXPECT_TRUE(s.first == std_utf8(CSearchAddressDialog::kTownQuery) ||
                                    s.first == std_utf8(CSearchAddressDialog::kBlockQuery))
                            << s.first;
                }});
}

// The test is cut into many steps because the keys are posted: each takes effect only after its
// step has returned to the modal loop, so its outcome is checked at the start of the next step.
TEST_F(StdAddressTest, EnterInThePrefectureFieldChoosesAndEscapeRestoresWithoutClosing)
{
    CSearchAddressDialog dialog(application().database());
    // The user's text in the field (none: as it is) and a key in it. Typing drops the box's
    // choice, as the native box does.
    auto field_key = [&](HWND dlg, const wchar_t *text, unsigned vk)
    {
        if (text != nullptr)
            table.set_window_text(prefecture_field(dlg), text);
        table.set_focus(prefecture_field(dlg));
        // Posted and not sent, so the key passes through the dialog's message loop, where Enter
        // and Escape would normally press OK or Cancel. A sent message would go straight to the
        // field and skip that part.
        table.post(prefecture_field(dlg), platform::WM_KEYDOWN, vk, 0);
    };
    // Declared outside the steps because one step stores the value and the next one compares it.
    int before = 0;
    const intptr_t answer = run_dialog(
        dialog, {// The reading typed in hiragana: 東京都.
                 [&](HWND dlg) { field_key(dlg, L"とうきょう", platform::VK_RETURN); },
                 [&](HWND dlg)
                 {
                     EXPECT_TRUE(table.in_modal_loop(dlg));
                     EXPECT_EQ(selected(dlg, kCombo), 1);
                     EXPECT_EQ(list_of(dlg, kCities).size(), 4u);
                     // By name: the first in the box's order.
                     field_key(dlg, L"神奈", platform::VK_RETURN);
                 },
                 [&](HWND dlg)
                 {
                     EXPECT_EQ(selected(dlg, kCombo), 2);
                     EXPECT_EQ(list_of(dlg, kCities), (strings{L"鶴見区"}));
                     // No match: Enter changes nothing and the dialog stays.
                     table.set_window_text(prefecture_field(dlg), L"xyz");
                     // Read after the text was replaced, since that alone may already drop the
                     // choice. The next step then compares the states just before and just after
                     // Enter.
                     before = selected(dlg, kCombo);
                     field_key(dlg, nullptr, platform::VK_RETURN);
                 },
                 [&](HWND dlg)
                 {
                     EXPECT_TRUE(table.in_modal_loop(dlg));
                     EXPECT_EQ(selected(dlg, kCombo), before);
                     EXPECT_EQ(list_of(dlg, kCities), (strings{L"鶴見区"}));
                     // Escape with no item chosen brings the remembered prefecture back and is
                     // no Cancel.
                     table.send(item(dlg, kCombo), platform::CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                     // Empties the record, so the check in the next step covers the Escape key
                     // alone.
                     take_statements();
                     field_key(dlg, nullptr, platform::VK_ESCAPE);
                 },
                 [&](HWND dlg)
                 {
                     EXPECT_TRUE(table.in_modal_loop(dlg));
                     EXPECT_EQ(selected(dlg, kCombo), 2);
                     // The city list still belongs to the restored prefecture, so bringing the
                     // choice back needs no query.
                     EXPECT_TRUE(take_statements().empty()) << "the cities are not read again";
                     // Down in a filter goes on to its list.
                     table.set_focus(item(dlg, kCityFilter));
                     table.post(item(dlg, kCityFilter), platform::WM_KEYDOWN, platform::VK_DOWN, 0);
                 },
                 [&](HWND dlg)
                 {
                     EXPECT_EQ(table.get_focus(), item(dlg, kCities));
                     // With an item chosen, Escape is the dialog's own.
                     field_key(dlg, nullptr, platform::VK_ESCAPE);
                 }});
    // Only the last Escape, pressed with an item chosen, reaches the dialog as Cancel. The earlier
    // one was used up by the field.
    EXPECT_EQ(answer, platform::IDCANCEL);
}

TEST_F(StdAddressTest, RowsWithoutAPositionOpenTheNextLevelButAreNoResult)
{
    CSearchAddressDialog dialog(application().database());
    const intptr_t answer = run_dialog(dialog, {[&](HWND dlg)
                                                {
                                                    pick(dlg, kCombo, 1);
                                                    // A double click on a row with a position would end
                                                    // the dialog, so it tests the refusal harder than a
                                                    // single click.
                                                    pick(dlg, kCities, 3, true); // 港区 at latitude 0
                                                    EXPECT_FALSE(ok_enabled(dlg));
                                                    EXPECT_TRUE(table.in_modal_loop(dlg));
                                                    pick(dlg, kCities, 0);
                                                    pick(dlg, kTowns, 2, true); // 新宿別 at 0, 0
                                                    EXPECT_FALSE(ok_enabled(dlg));
                                                    // The pick of 新宿区 just before had made it the
                                                    // result. Choosing a town without a position clears
                                                    // that result and does not fall back to the city.
                                                    EXPECT_EQ(dialog.result().code1, L"");
                                                },
                                                [&](HWND dlg)
                                                {
                                                    EXPECT_TRUE(table.in_modal_loop(dlg));
                                                    // A double click on a place ends with OK.
                                                    pick(dlg, kTowns, 1, true);
                                                }});
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(dialog.result().code2, L"002");
}

TEST_F(StdAddressTest, CommandMovesTheCameraByLevelAndReopensAtTheRememberedCity)
{
    EXPECT_TRUE(update(L"searchAddress").enabled);
    // A town or block of -1 is left unchosen, so the three cases end at city, town and block
    // level. The expected radius falls with each level: 6374000, 6372500, 6372000.
    const struct
    {
        int town, block;
        double radius, latitude, longitude;
    } cases[] = {{-1, -1, 6374000, 35.6938, 139.7034},
                 {3, -1, 6372500, 35.690, 139.692},
                 {3, 0, 6372000, 35.6895, 139.6917}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.radius);
        // Drops the move of the case before, which could otherwise stand in for a move that did
        // not happen.
        view->moved.reset();
        // Each case has to start with nothing remembered. Otherwise the second would open with the
        // city of the first already chosen, and the picks would prove less.
        std_module().settings->initial_address = L"";
        // The command builds its own dialog, so the script is set on the table directly and
        // run_dialog is not used.
        table.set_modal_script({[&](HWND dlg)
                                {
                                    pick(dlg, kCombo, 1);
                                    pick(dlg, kCities, 0);
                                    if (c.town >= 0)
                                        pick(dlg, kTowns, c.town);
                                    if (c.block >= 0)
                                        pick(dlg, kBlocks, c.block);
                                    table.send(item(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
                                }});
        ASSERT_TRUE(run(L"searchAddress"));
        // Fatal, because the optional is dereferenced right below.
        ASSERT_TRUE(view->moved.has_value());
        const camera_pose &pose = view->moved->pose;
        // The table holds degrees and the camera takes radians, so the factor is pi / 180:
        // latitude 35.6938 becomes about 0.623.
        EXPECT_DOUBLE_EQ(pose.position.latitude, c.latitude * 0.017453292519943295);
        EXPECT_DOUBLE_EQ(pose.position.longitude, c.longitude * 0.017453292519943295);
        EXPECT_EQ(pose.radius, c.radius);
        EXPECT_EQ(pose.tilt, 1.5707963267948966);
        EXPECT_EQ(pose.heading, 0.0);
        EXPECT_EQ(pose.fov, 0.7) << "the rest of the record stays";
        EXPECT_TRUE(view->moved->animate);
        EXPECT_FALSE(view->moved->direct);
        EXPECT_EQ(view->moved->duration_ms, 1000);
        EXPECT_EQ(view->moved->pane, -2);
        EXPECT_TRUE(view->moved->reset_kind);
        // The city's code alone is remembered, also in the cases where a town or a block was the
        // result.
        EXPECT_EQ(std_module().settings->initial_address, L"13104");
    }
    // Reopened after a block: its prefecture and city come back, the city is the result, the
    // town and block are not chosen. Cancel moves nothing and keeps the remembered code.
    view->moved.reset();
    table.set_modal_script({[&](HWND dlg)
                            {
                                // This script picks nothing. The choices seen here come from the
                                // 13104 that the last case stored.
                                EXPECT_EQ(selected(dlg, kCombo), 1);
                                EXPECT_EQ(selected(dlg, kCities), 0);
                                EXPECT_EQ(list_of(dlg, kTowns).size(), 4u);
                                EXPECT_EQ(selected(dlg, kTowns), -1);
                                EXPECT_TRUE(list_of(dlg, kBlocks).empty());
                                EXPECT_TRUE(ok_enabled(dlg));
                                table.send(item(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
                            }});
    ASSERT_TRUE(run(L"searchAddress"));
    EXPECT_FALSE(view->moved.has_value());
    EXPECT_EQ(std_module().settings->initial_address, L"13104");

    // Without the database the command is off and does nothing.
    application().database().Close(true);
    EXPECT_FALSE(update(L"searchAddress").enabled);
    // Running the command still reports true, and no script is set because no dialog is expected
    // to open.
    ASSERT_TRUE(run(L"searchAddress"));
    EXPECT_FALSE(view->moved.has_value());
}

TEST_F(StdAddressTest, StoredCodesRestoreOnlyWhatTheyNameAndChangeNoStatement)
{
    // The first two characters must equal a prefecture's code and the whole text a city's code. So
    // 13101 restores both, while 13' OR '1'='1 restores only prefecture 13. 1% restores nothing,
    // although as a pattern it would fit 13 and 14.
    const struct
    {
        const wchar_t *code;
        int prefecture, city;
    } cases[] = {{L"1", -1, -1},  {L"13", 1, -1}, {L"13101", 1, 2}, {L"13' OR '1'='1", 1, -1},
                 {L"'%", -1, -1}, {L"1%", -1, -1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << std_utf8(c.code));
        CSearchAddressDialog dialog(application().database());
        // Must be set before the dialog runs, because the stored choice is restored while it
        // opens.
        dialog.initial_code = c.code;
        take_statements();
        run_dialog(dialog, {[&](HWND dlg)
                            {
                                EXPECT_EQ(selected(dlg, kCombo), c.prefecture);
                                EXPECT_EQ(selected(dlg, kCities), c.city);
                                EXPECT_EQ(ok_enabled(dlg), c.city >= 0);
                            }});
        for (const auto &s : take_statements())
        {
            // The block query is missing from this list on purpose: a stored code never chooses a
            // town, so no blocks may be read.
            const bool known = s.first == std_utf8(CSearchAddressDialog::kPrefectureQuery) ||
                               s.first == std_utf8(CSearchAddressDialog::kCityQuery) ||
                               s.first == std_utf8(CSearchAddressDialog::kTownQuery);
            EXPECT_TRUE(known) << s.first;
            // In the expanded text a quote inside a bound value is doubled, so the stored code
            // appears as OR ''1'' and does not match. The form searched for could appear only if
            // the code had become part of the statement itself.
            EXPECT_EQ(s.second.find("OR '1'"), std::string::npos) << s.second;
        }
    }
}

TEST(StdAddressPositions, OnlyFiniteLatitudesAndLongitudesOnTheEarthArePlaces)
{
    // Both are values that simple range checks treat differently: an infinity fails a comparison
    // with a limit, while every ordered comparison with a NaN is false. Both must come out as no
    // place.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct
    {
        // The limits themselves count as places, and the next step beyond them does not. 1e308 *
        // 10 overflows to an infinity. The point 0, 0 passes here, since refusing rows at zero is
        // a separate rule of the dialog.
        double latitude, longitude;
        bool place;
    } cases[] = {{35.69, 139.75, true}, {90, 180, true},          {-90, -180, true},      {90.000001, 0, false},
                 {0, -180.000001, false}, {-inf, 95, false},      {35.69, inf, false},     {nan, 139.75, false},
                 {35.69, -nan, false},    {1e308 * 10, 0, false}, {0, 0, true}};
    for (const auto &c : cases)
        EXPECT_EQ(std_address_on_earth(c.latitude, c.longitude), c.place) << c.latitude << " " << c.longitude;
}

// Positions that are no place on the earth, whether SQLite read them from a text or a literal
// beyond the doubles (1e999 is an infinity) or they lie off the globe: the rows are listed and open
// their next level, but are never the result, and one message a list names the first of them.
TEST_F(StdAddressTest, PositionsOffTheEarthAreListedButRefusedWithAMessageNamingTheRow)
{
    // Adds four cities to prefecture 14, each with one bad coordinate: an infinite longitude, an
    // infinite latitude, latitude -91 and longitude 180.5. 鶴見区 stays the one good city, which
    // gives the count of 4 in the message.
    application().database().Execute(LR"(
INSERT INTO ADDR1 VALUES ('14102', '神奈川区', 'ｶﾅｶﾞﾜｸ'), ('14103', '西区', 'ﾆｼｸ'), ('14104', '中区', 'ﾅｶｸ'),
  ('14105', '南区', 'ﾐﾅﾐｸ');
INSERT INTO ADDR2 VALUES ('14102', '001', '東神奈川', 'ﾋｶﾞｼｶﾅｶﾞﾜ'), ('14102', '002', '神奈川本町', 'ｶﾅｶﾞﾜﾎﾝﾁｮｳ');
INSERT INTO ADDR VALUES ('14102', '', '', 0, 35.48, '1e999'), ('14103', '', '', 0, -1e999, 139.6),
  ('14104', '', '', 0, -91, 139.6), ('14105', '', '', 0, 35.4, 180.5),
  ('14102', '001', '', 1, 35.478, 139.633), ('14102', '002', '', 1, 35.47, 200);
)");
    CSearchAddressDialog dialog(application().database());
    const intptr_t answer = run_dialog(
        dialog, {[&](HWND dlg)
                 {
                     pick(dlg, kCombo, 2);
                     EXPECT_EQ(list_of(dlg, kCities), (strings{L"神奈川区", L"鶴見区", L"中区", L"西区", L"南区"}));
                     // A reference to the recorder's list and not a copy, so the second message
                     // shows up in it later without asking again.
                     const auto &shown = exchange_test::box_recorder::boxes();
                     ASSERT_EQ(shown.size(), 1u) << "one message for the list";
                     EXPECT_EQ(shown[0].type, 48u);
                     EXPECT_NE(shown[0].text.find(L"神奈川区"), std::wstring::npos);
                     EXPECT_NE(shown[0].text.find(L"CODE1 14102, LEVEL 0"), std::wstring::npos);
                     EXPECT_NE(shown[0].text.find(L"latitude 35.48"), std::wstring::npos);
                     EXPECT_NE(shown[0].text.find(L"longitude inf"), std::wstring::npos);
                     EXPECT_NE(shown[0].text.find(L"such a position: 4."), std::wstring::npos);
                     // Index 1 is left out because 鶴見区 has a proper position and a double click on
                     // it would end the dialog. Index 0 comes last so that 神奈川区 stays chosen and
                     // its towns are the ones listed below.
                     for (int city : {2, 3, 4, 0})
                     {
                         pick(dlg, kCities, city, true);
                         EXPECT_FALSE(ok_enabled(dlg)) << city;
                         EXPECT_EQ(dialog.result().code1, L"") << city;
                         EXPECT_TRUE(table.in_modal_loop(dlg)) << "a double click is no OK";
                     }
                     // The refused city still opens its towns; a town off the earth is named too.
                     EXPECT_EQ(list_of(dlg, kTowns), (strings{L"神奈川本町", L"東神奈川"}));
                     // The three other refused cities have no towns, so opening them added no
                     // message. The second one belongs to the towns of 神奈川区 alone.
                     ASSERT_EQ(shown.size(), 2u);
                     EXPECT_NE(shown[1].text.find(L"CODE1 14102, CODE2 002, LEVEL 1"), std::wstring::npos);
                     EXPECT_NE(shown[1].text.find(L"such a position: 1."), std::wstring::npos);
                     // 神奈川本町 lies at longitude 200 and is refused; the next town is accepted,
                     // which shows that a refusal does not block later choices.
                     pick(dlg, kTowns, 0);
                     EXPECT_FALSE(ok_enabled(dlg));
                     pick(dlg, kTowns, 1);
                     EXPECT_TRUE(ok_enabled(dlg));
                     EXPECT_DOUBLE_EQ(dialog.result().longitude, 139.633);
                     table.send(item(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
                 }});
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(dialog.result().code2, L"001");
}

TEST_F(StdAddressTest, DatabaseErrorIsShownAndTheDialogStays)
{
    // Removes the towns' table before the dialog opens. The prefectures and cities can still be
    // read, and the error first comes when a city is chosen.
    application().database().Execute(L"DROP TABLE ADDR2");
    CSearchAddressDialog dialog(application().database());
    run_dialog(dialog, {[&](HWND dlg)
                        {
                            pick(dlg, kCombo, 1);
                            pick(dlg, kCities, 0);
                            // The failed query must not end the modal loop or escape from it: the
                            // user sees one message and can go on with the levels already filled.
                            EXPECT_TRUE(table.in_modal_loop(dlg));
                            EXPECT_TRUE(list_of(dlg, kTowns).empty());
                            // The city itself is still a place to go to.
                            EXPECT_EQ(dialog.result().code1, L"13104");
                        }});
    const auto &shown = exchange_test::box_recorder::boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, 48u);
    // SQLite's own text names the missing table, so finding ADDR2 shows that the message passes
    // the database's reason on.
    EXPECT_NE(shown[0].text.find(L"ADDR2"), std::wstring::npos)
        << std::string(shown[0].text.begin(), shown[0].text.end());
}
} // namespace
} // namespace std_tool_test
