// Column set-up on a list view of the core and on a recording matrix stand-in: widths shared out,
// scaled and stretched, the dialog's element before the defaults, reading failures logged, the
// matrix alignments; and the colour cell of a list, drawn and clicked.
#include "control_test_support.h"
#include "files_test_util.h"
#include "scratch_folder.h"
#include "styles_test_support.h"

#include <orva/ui/list_columns.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/style_pickers.h>

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/syslog.h>

#include <string>
#include <vector>

namespace ORVA::column_tests
{
namespace
{
using platform::ui::RGB;

// Checks how column templates such as "Name,120*;Value,80,RIGHT" become list or matrix columns,
// and how a colour cell is drawn and clicked. The list tests set up a real list control and read
// its columns back into this struct, while the matrix test compares a log of calls.
// ResourceColumns adds a resource file and a log in a scratch folder, so that templates come from
// dialog elements or from defaults. ColorCells builds on the same list helper and scripts the
// popup, which runs inside the click call and so must be scripted beforehand.
struct column_read
{
    std::wstring title;
    int width;
    int format;
};

// Asks for columns 0, 1, 2 and so on until the list answers 0, which it does for the first index
// past its last column. A list without columns gives an empty vector.
std::vector<column_read> read_columns(CListCtrl &list)
{
    std::vector<column_read> out;
    for (int i = 0;; ++i)
    {
        wchar_t text[64] = {};
        platform::ui::LVCOLUMNW c;
        // The mask names the members the list fills in; a member without its flag would not be
        // written.
        c.mask = platform::LVCF_FMT | platform::LVCF_TEXT | platform::LVCF_WIDTH;
        c.pszText = text;
        c.cchTextMax = 64;
        if (list.SendMessage(platform::LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)) == 0)
            break;
        // The title is copied into a string here, because the text buffer lives for one pass only.
        out.push_back({text, c.cx, c.fmt});
    }
    return out;
}

// Records what the set-up hands a matrix control of five columns.
class recording_matrix final : public IORVAMatrixColumnSink
{
public:
    explicit recording_matrix(HWND window) : m_window(window) {}
    HWND column_window() const override { return m_window; }
    // Valid indices are therefore 0 to 4, which the matrix test uses to push its last column out
    // of range.
    int column_count() const override { return 5; }
    void set_column_header_text(int column, const wchar_t *text) override
    {
        calls.push_back(L"text " + std::to_wstring(column) + L" " + text);
    }
    void set_column_width(int column, int width) override
    {
        calls.push_back(L"width " + std::to_wstring(column) + L" " + std::to_wstring(width));
    }
    void set_column_alignment(int column, int alignment) override
    {
        calls.push_back(L"align " + std::to_wstring(column) + L" " + std::to_wstring(alignment));
    }
    // One entry per call in the order received, so comparing the whole vector also checks the
    // order of text, width and alignment.
    std::vector<std::wstring> calls;

private:
    HWND m_window;
};

class ListColumns : public control_tests::ControlTest
{
protected:
    // The width given here is the room the columns have to share. The default id 3016 has the key
    // "lstItems" in the resource tests; other ids select a broken or an unknown key.
    CListCtrl &make_list(int width, unsigned id = 3016)
    {
        lists.push_back(std::make_unique<CListCtrl>());
        EXPECT_TRUE(lists.back()->Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT,
                                         CRect(0, 0, width, 120), host.get(), id));
        return *lists.back();
    }
    // Holds pointers rather than controls, so references returned by make_list stay valid when a
    // later call makes the vector grow.
    std::vector<std::unique_ptr<CListCtrl>> lists;
};

TEST_F(ListColumns, WidthsAreSharedScaledAndStretched)
{
    {
        CListCtrl &list = make_list(400);
        // The fixed widths take 120 + 80 = 200 of 400, and the starred column gets the other 200
        // on top of its own. Blanks around the title and the width are dropped, and the alignment
        // word may be in capitals.
        ASSERT_TRUE(InitListColumns(list, L" Name , 120* ; Value,80,RIGHT", 2, false, 0, 0));
        const std::vector<column_read> c = read_columns(list);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_EQ(c[0].title, L"Name");
        EXPECT_EQ(c[0].width, 320) << "120 and the 200 left over";
        EXPECT_EQ(c[0].format, platform::LVCFMT_LEFT);
        EXPECT_EQ(c[1].title, L"Value");
        EXPECT_EQ(c[1].width, 80);
        EXPECT_EQ(c[1].format, platform::LVCFMT_RIGHT);
    }
    {
        CListCtrl &list = make_list(100);
        // Without a template the width is split evenly: 100 / 3 gives 33 twice, and the last
        // column gets 100 - 66 = 34 so that no pixel is lost.
        ASSERT_TRUE(InitListColumns(list, nullptr, 3, false, 0, 0));
        const std::vector<column_read> c = read_columns(list);
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(c[0].width, 33);
        EXPECT_EQ(c[1].width, 33);
        EXPECT_EQ(c[2].width, 34) << "the last takes the rest";
    }
    {
        // Unreadable, non-positive and oversized widths keep the default; "*" still counts.
        CListCtrl &list = make_list(400);
        // The default is 400 / 4 = 100. The four widths together exceed an int, so the sum needs a
        // wider type for B's star to find no free width instead of a bogus one.
        ASSERT_TRUE(InitListColumns(list, L"A,x;B,-5*;C,99999999999999999999;D,2147483647", 4, false, 0, 0));
        const std::vector<column_read> c = read_columns(list);
        ASSERT_EQ(c.size(), 4u);
        EXPECT_EQ(c[0].width, 100);
        EXPECT_EQ(c[1].width, 100) << "no free width to share";
        EXPECT_EQ(c[2].width, 100);
        EXPECT_EQ(c[3].width, 2147483647) << "the largest width that fits";
    }
    {
        CListCtrl &list = make_list(200);
        table.set_sys_metric(platform::SM_CXHTHUMB, 20);
        // An even share of 200 is at most 100 for each column, so the minimum of 120 decides, even
        // though both together are then wider than the list. The empty width field in B keeps the
        // default and still lets the alignment follow.
        ASSERT_TRUE(InitListColumns(list, L"A;B,,center;C", 2, true, 120, 0));
        const std::vector<column_read> c = read_columns(list);
        ASSERT_EQ(c.size(), 2u) << "columns beyond the count are ignored";
        EXPECT_EQ(c[0].width, 120) << "the minimum width";
        EXPECT_EQ(c[1].width, 120);
        EXPECT_EQ(c[1].format, platform::LVCFMT_CENTER);
    }
}

// At 144 dpi widths grow by half. 2147483000 becomes 3221224500, far past an int; 1431655765
// becomes 2147483647.5, which passes the limit by a fraction and so tests the exact edge.
TEST_F(ListColumns, AWidthThatOverflowsAnIntAfterScalingKeepsTheDefault)
{
    table.set_screen_dpi(144);
    CListCtrl &list = make_list(300);
    ASSERT_TRUE(InitListColumns(list, L"A,100;B,2147483000;C,1431655765", 3, false, 0, 0));
    const std::vector<column_read> c = read_columns(list);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].width, 150) << "100 at 144 dpi";
    // The default itself is the plain share of the list, 300 / 3 = 100, and is not scaled to 150.
    EXPECT_EQ(c[1].width, 100) << "scaled beyond an int";
    EXPECT_EQ(c[2].width, 100);
}

TEST_F(ListColumns, ACountBelowOneOrANegativeFirstColumnSetsNothing)
{
    CListCtrl &list = make_list(300);
    EXPECT_FALSE(InitListColumns(list, L"A,10", 0, false, 0, 0));
    EXPECT_FALSE(InitListColumns(list, L"A,10", 2, false, 0, -1));
    // One check covers both refused calls, since they used the same list: neither may leave a
    // column behind.
    EXPECT_TRUE(read_columns(list).empty());
}

TEST_F(ListColumns, MatrixColumnsGetTheMatrixAlignmentsAndSkipMissingColumns)
{
    recording_matrix matrix(host->m_hWnd);
    // Four columns starting at 2 would be 2 to 5, but the matrix ends at 4, so W is dropped
    // without making the call fail. Left, centre and right arrive as 2, 3 and 4.
    ASSERT_TRUE(InitMatrixColumns(matrix, L"X,10,left;Y,20,center;Z,30,right;W,40", 4, false, 0, 2));
    EXPECT_EQ(matrix.calls, (std::vector<std::wstring>{L"text 2 X", L"width 2 10", L"align 2 2", L"text 3 Y",
                                                       L"width 3 20", L"align 3 3", L"text 4 Z", L"width 4 30",
                                                       L"align 4 4"}))
        << "column 5 is beyond the matrix";
}

// A module whose dialogs section the test writes; dialog 0x7CF is "testDialog", controls 3016
// "lstItems" and 3017 a key that breaks the query.
const resource_id_name_pair kColumnDialogs[] = {{0x7CF, L"testDialog"}, {0, nullptr}};
const resource_id_name_pair kColumnControls[] = {{3016, L"lstItems"}, {3017, L"lst'Broken"}, {0, nullptr}};
// The counts 2 and 3 include the closing {0, nullptr} rows, so a new row in either table needs a
// higher count here.
const resource_initialize_data kColumnModule = {nullptr, 0, 0, kColumnDialogs, 2, kColumnControls, 3};

class ResourceColumns : public ListColumns
{
protected:
    ResourceColumns()
    {
        // Points the configuration path at the scratch folder, because module() gives the manager
        // a bare file name. The scratch member is already constructed when this body runs.
        const pathname folder(files_test::wide(scratch.path() + "/").c_str());
        CPathConf::InitLangSpecificConfigPath(folder, folder);
        syslog &log = ORVAGetSysLog();
        // Saved before it is changed; the log outlives the fixture, and the destructor puts the
        // old priority back for later tests.
        m_priority = log.get_priority();
        log.set_priority(syslog_plain);
        log.init_path(pathname(files_test::wide(scratch.path()).c_str()), syslog::option_quiet, L"cols", L".log");
    }
    ~ResourceColumns() override { ORVAGetSysLog().set_priority(m_priority); }
    // Writes the given elements unescaped between the dialogs tags and loads them into a new
    // manager. Each call overwrites the same file, so a test that needs two versions has to load
    // them one after the other.
    std::unique_ptr<resource_mgr> module(const std::string &dialogs)
    {
        files_test::write_file(scratch.path() + "/cols.res.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><dialogs>" + dialogs +
                                   "</dialogs></resources>\n");
        auto res = std::make_unique<resource_mgr>(L"cols.res.xml", kColumnModule);
        EXPECT_TRUE(res->initialize(nullptr));
        return res;
    }
    platform_test::scratch_folder scratch;
    syslog_priority m_priority = syslog_info;
};

TEST_F(ResourceColumns, TheDialogElementWinsOverTheDefaults)
{
    // The same control appears three times, so the title that comes back tells which element was
    // used.
    const auto res = module("<defaults><control id=\"lstItems\" columns=\"Def,50\"/></defaults>"
                            "<dialog id=\"testDialog\"><control id=\"lstItems\" columns=\"Own,70\"/></dialog>"
                            "<dialog id=\"other\"><control id=\"lstItems\" columns=\"Other,90\"/></dialog>");
    CListCtrl &own = make_list(200);
    ASSERT_TRUE(InitListColumns(*res, 0x7CF, own, 1, false, 0, 0));
    ASSERT_EQ(read_columns(own).size(), 1u);
    EXPECT_EQ(read_columns(own)[0].title, L"Own");
    EXPECT_EQ(read_columns(own)[0].width, 70);
    CListCtrl &fallback = make_list(200);
    // 0x7D0 has no row in kColumnDialogs, so no dialog element can match and only the defaults are
    // left.
    ASSERT_TRUE(InitListColumns(*res, 0x7D0, fallback, 1, false, 0, 0));
    EXPECT_EQ(read_columns(fallback)[0].title, L"Def") << "a dialog without a key falls back";
    // Here the dialog element matches but has no columns, and it stands before the defaults; the
    // search has to go on past it. This rewrites the file behind res, which is not asked again.
    const auto bare = module("<dialog id=\"testDialog\"><control id=\"lstItems\"/></dialog>"
                             "<defaults><control id=\"lstItems\" columns=\"Def,50\"/></defaults>");
    CListCtrl &no_attribute = make_list(200);
    ASSERT_TRUE(InitListColumns(*bare, 0x7CF, no_attribute, 1, false, 0, 0));
    EXPECT_EQ(read_columns(no_attribute)[0].title, L"Def") << "the element without the attribute";
}

TEST_F(ResourceColumns, AFailedReadIsLoggedAndKeepsTheDefaults)
{
    const auto res = module("<defaults><control id=\"lstItems\" columns=\"Def,50\"/></defaults>");
    // Id 3017 has the key with an apostrophe, so the query itself fails instead of merely finding
    // nothing.
    CListCtrl &list = make_list(200, 3017);
    ASSERT_TRUE(InitListColumns(*res, 0x7CF, list, 2, false, 0, 0));
    const std::vector<column_read> c = read_columns(list);
    ASSERT_EQ(c.size(), 2u) << "the columns are still applied";
    EXPECT_EQ(c[0].title, L"");
    // Half of the 200 pixels: the default share still applies after the failed read.
    EXPECT_EQ(c[0].width, 100);
    EXPECT_NE(files_test::read_file(scratch.path() + "/cols.log").find("Load list template failed: "),
              std::string::npos);
    CListCtrl &unknown = make_list(200, 3999);
    ASSERT_TRUE(InitListColumns(*res, 0x7CF, unknown, 1, false, 0, 0));
    EXPECT_EQ(read_columns(unknown)[0].width, 200) << "no control key: the defaults, silently";
}

class ColorCells : public ListColumns
{
protected:
    ColorCells()
    {
        styles_test::english_texts();
        table.set_work_area(RECT{0, 0, 1024, 768});
        // The custom colours are static and shared by the pickers, so they are reset to white to
        // keep one test's choice out of the next.
        std::fill(std::begin(CORVAColorPicker::m_cust_colors), std::end(CORVAColorPicker::m_cust_colors), 0xFFFFFF);
    }
    CListCtrl &list_with_rows()
    {
        CListCtrl &list = make_list(300);
        InitListColumns(list, L"Name,100;Colour,100", 2, false, 0, 0);
        list.InsertItem(0, L"first");
        list.InsertItem(1, L"second");
        return list;
    }
    // Fills in the item, the column and the point, in the client coordinates of the list.
    static platform::ui::NMITEMACTIVATE click_at(int item, int sub, int x, int y)
    {
        platform::ui::NMITEMACTIVATE a;
        a.iItem = item;
        a.iSubItem = sub;
        a.ptAction = POINT{x, y};
        return a;
    }
};

TEST_F(ColorCells, AClickLeftOfTheHotZoneOpensNothing)
{
    CListCtrl &list = list_with_rows();
    RECT r{static_cast<int32_t>(platform::LVIR_LABEL), 1, 0, 0};
    list.SendMessage(platform::LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    bool opened = false;
    table.set_modal_script({[&](HWND) { opened = true; }});
    color_4<unsigned char> colour{1, 2, 3, 255};
    // Neither a real item here nor the released value -1, so any write to it would show.
    int pressed = 7;
    // 14 pixels from the right edge misses the zone that opens the popup; the next test clicks 3
    // pixels from the edge and hits it.
    const platform::ui::NMITEMACTIVATE a = click_at(0, 1, r.right - 14, (r.top + r.bottom) / 2);
    EXPECT_FALSE(OnClickedListCtrlColorPicker(&a, list, colour, &pressed, false));
    EXPECT_FALSE(opened);
    EXPECT_EQ(pressed, 7);
    // Removes the script that was not used, since it refers to a local variable of this test.
    table.set_modal_script({});
}

TEST_F(ColorCells, AConfirmedChangeReportsTrueAndReleasesThePressedItem)
{
    CListCtrl &list = list_with_rows();
    RECT r{static_cast<int32_t>(platform::LVIR_LABEL), 1, 0, 0};
    list.SendMessage(platform::LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // -2 is a value the click does not produce, so it would reveal a script that never ran.
    int pressed = -1, pressed_while_open = -2;
    table.set_modal_script({[&](HWND popup) {
        // Read while the popup is open: the item must be marked as pressed during the modal loop
        // and released only after it.
        pressed_while_open = pressed;
        // Palette item 13 (blue) sits in row 1, column 5 of 18-pixel cells after a 4-pixel margin.
        const LPARAM at = platform::MAKELPARAM(4 + 5 * 18 + 9, 4 + 18 + 9);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONUP, 0, at);
    }});
    color_4<unsigned char> colour{1, 2, 3, 128};
    const platform::ui::NMITEMACTIVATE a = click_at(1, 1, r.right - 3, (r.top + r.bottom) / 2);
    // The last argument turns alpha editing off, which is why the starting alpha of 128 ends up as
    // 255.
    EXPECT_TRUE(OnClickedListCtrlColorPicker(&a, list, colour, &pressed, false));
    EXPECT_EQ(pressed_while_open, 1);
    EXPECT_EQ(pressed, -1);
    EXPECT_EQ(colour.b, 255);
    EXPECT_EQ(colour.r, 0);
    EXPECT_EQ(colour.a, 255) << "alpha fixed when not editable";
}

TEST_F(ColorCells, TheCellShowsTheSwatchAndTheDropArrow)
{
    CListCtrl &list = list_with_rows();
    // The list is painted before the cell is drawn straight into its window; painting afterwards
    // would cover the cell.
    paint_all();
    RECT r{static_cast<int32_t>(platform::LVIR_LABEL), 1, 0, 0};
    list.SendMessage(platform::LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateWindowDC(list.m_hWnd));
    platform::ui::NMLVCUSTOMDRAW draw;
    draw.nmcd.hdc = dc.m_hDC;
    draw.nmcd.dwItemSpec = 0;
    draw.iSubItem = 1;
    DrawListCtrlColorPicker(&draw, list, color_4<unsigned char>{0, 128, 0, 255}, 0);
    platform::ui::GdiFlush();
    control_tests::save_png(list.m_hWnd);
    const CRect cell(r);
    const int middle = (cell.top + 2 + cell.bottom - 2) / 2;
    EXPECT_EQ(control_tests::pixel(list.m_hWnd, cell.left + 10, middle), RGB(0, 128, 0));
    // The arrow's field is 9 pixels wide and ends 4 pixels before the right edge of the cell.
    const int button = cell.right - 4 - 9;
    const COLORREF ink = detail::property_sys_color(platform::COLOR_BTNTEXT);
    int lengths[3] = {0, 0, 0};
    // Counts the ink pixels in three rows around the middle; 5, 3 and 1 make a triangle pointing
    // down.
    for (int row = 0; row < 3; ++row)
        for (int x = button; x < button + 9; ++x)
            lengths[row] += control_tests::pixel(list.m_hWnd, x, middle - 1 + row) == ink ? 1 : 0;
    EXPECT_EQ(lengths[0], 5);
    EXPECT_EQ(lengths[1], 3);
    EXPECT_EQ(lengths[2], 1);
    // A row of 5 centred in 9 pixels starts at offset (9 - 5) / 2 = 2, and the single pixel of the
    // last row sits at offset 4.
    EXPECT_EQ(control_tests::pixel(list.m_hWnd, button + 2, middle - 1), ink);
    EXPECT_EQ(control_tests::pixel(list.m_hWnd, button + 4, middle + 1), ink);
}
} // namespace
} // namespace ORVA::column_tests
