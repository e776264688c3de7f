// The item list driven by clicks on a test accessor, headless: what a click on a cell opens with
// one and with several rows selected, multiple edits and their single change report, check
// boxes, the in-place edit's keys and spin buttons, the drawn cells, the dpi rules and the
// selection timer on the table's clock.
#include "control_test_support.h"
#include "png_canvas.h"
#include "styles_test_support.h"

#include <orva/ui/item_list.h>
#include <orva/ui/style_panels.h>

#include <functional>
#include <string>
#include <vector>

namespace ORVA::item_list_tests
{
namespace
{
using platform::ui::RGB;

// The defaults matter to the tests: the line is 1 wide, so choosing 4 is a change; the fill is
// solid red, which the drawing test counts; the number 5 lies inside the spin range.
struct row
{
    std::wstring text;
    shape_line_style line{0, 1, {0, 0, 0, 255}};
    shape_fill_style fill{0, 0, {255, 0, 0, 255}};
    bool check = false;
    std::wstring number = L"5";
};

// Columns: 0 text (one row at a time), 1 line style (all selected rows), 2 check box, 3 colour,
// 4 a number with spin buttons 1..9.
class test_accessor : public CORVAItemListAccessor
{
public:
    std::vector<row> rows;
    // The setters are const in the interface, so their counters have to be mutable.
    mutable int set_text_calls = 0;
    mutable int set_line_calls = 0;

    int GetColumnCount() const override { return 5; }
    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    ItemPtr *GetItemPtr(int index) const override
    {
        // An item is the address of its row, with const removed because the setters write through
        // it. Growing or reassigning the vector can invalidate these addresses, so the rows are
        // filled before the list is created.
        return reinterpret_cast<ItemPtr *>(const_cast<row *>(&rows[static_cast<size_t>(index)]));
    }
    ORVAItemListColumnType GetColumnType(int column) override
    {
        static constexpr ORVAItemListColumnType types[] = {item_column_text, item_column_line_style,
                                                           item_column_check, item_column_color, item_column_text};
        return types[column];
    }
    bool IsEditable(int) const override { return true; }
    // Column 0 refuses an edit while several rows are selected; the other columns apply one edit
    // to the whole selection.
    bool IsMultipleEditable(int column) const override { return column != 0; }
    CValueRange<int> GetSpinRange(int column) override
    {
        // The range 0 to -1 is empty, since its low end is above its high end, and stands for a
        // column without spin buttons.
        return column == 4 ? CValueRange<int>{1, 9} : CValueRange<int>{0, -1};
    }
    const wchar_t *GetText(ItemPtr *item, int column) const override
    {
        const row &r = *reinterpret_cast<row *>(item);
        return column == 0 ? r.text.c_str() : column == 4 ? r.number.c_str() : nullptr;
    }
    bool SetText(ItemPtr *item, int column, const wchar_t *text) const override
    {
        // The call is counted before the comparison, so a count of 0 proves that the list itself
        // held back an unchanged text, not that the row rejected it.
        ++set_text_calls;
        row &r = *reinterpret_cast<row *>(item);
        std::wstring &target = column == 0 ? r.text : r.number;
        // The return value tells whether the item changed; an equal text leaves the row alone and
        // answers false.
        if (target == text)
            return false;
        target = text;
        return true;
    }
    const shape_line_style &GetLineStyle(ItemPtr *item, int) const override { return reinterpret_cast<row *>(item)->line; }
    bool SetLineStyle(ItemPtr *item, int, const shape_line_style &style) const override
    {
        ++set_line_calls;
        row &r = *reinterpret_cast<row *>(item);
        if (r.line.style == style.style && r.line.width == style.width)
            return false;
        r.line = style;
        return true;
    }
    const shape_fill_style &GetFillStyle(ItemPtr *item, int) const override { return reinterpret_cast<row *>(item)->fill; }
    bool GetCheck(ItemPtr *item, int) const override { return reinterpret_cast<row *>(item)->check; }
    bool SetCheck(ItemPtr *item, int, bool check) const override
    {
        row &r = *reinterpret_cast<row *>(item);
        if (r.check == check)
            return false;
        r.check = check;
        return true;
    }
};

// Counts the change reports that carry a modification and notes the time of each selection report
// on the window table's clock. The table pointer must be set before a selection report arrives,
// because the handler uses it unchecked.
struct recording_sink : IORVAItemListCtrlEvent
{
    int changed = 0;
    std::vector<uint32_t> selection_times;
    platform::ui::window_table *table = nullptr;
    void OnItemsChanged(unsigned, bool modified) override { changed += modified ? 1 : 0; }
    void OnSelectionChanged(unsigned) override { selection_times.push_back(table->tick_count()); }
};

// Holds three rows, a recording sink and the list under test. The list is made by create() and not
// by the constructor, so that a test can choose the screen dpi first.
class ItemList : public control_tests::ControlTest
{
protected:
    ItemList()
    {
        styles_test::english_texts();
        table.set_work_area(RECT{0, 0, 1024, 768});
        sink.table = &table;
        accessor.rows = {row{L"alpha"}, row{L"beta"}, row{L"gamma"}};
    }
    void create(int dpi = 96)
    {
        // The dpi is set before the control exists, so the control is built at that dpi.
        table.set_screen_dpi(dpi);
        list = std::make_unique<CORVAItemListCtrl>(&accessor, &sink);
        ASSERT_TRUE(list->Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT,
                                 CRect(0, 0, 380, 200), host.get(), 77));
        list->PreSubclassWindow();
        // Each entry is a title and a width, five in all to match GetColumnCount. The widths add
        // up to 380, the width of the window.
        ASSERT_TRUE(list->InitItems(L"Text,100;Line,80;Check,40;Colour,60;Number,100"));
    }
    CRect cell(int r, int column) const
    {
        // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: left holds the kind of
        // rectangle and top the column.
        RECT rc{static_cast<int32_t>(platform::LVIR_BOUNDS), column, 0, 0};
        list->SendMessage(platform::LVM_GETSUBITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&rc));
        CRect c(rc);
        // For column 0 the list view answers with the bounds of the whole row. Without this cut
        // its centre would be at x = 190, in the check box column, instead of 50.
        c.right = c.left + static_cast<int>(list->SendMessage(platform::LVM_GETCOLUMNWIDTH, column));
        return c;
    }
    void select(std::initializer_list<int> rows)
    {
        // The old selection is cleared first, so that exactly the given rows end up selected.
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, platform::LVIS_SELECTED);
        for (int i : rows)
            list->SetItemState(i, platform::LVIS_SELECTED, platform::LVIS_SELECTED);
    }
    // The press: the release goes to whatever the press opened (an edit holds the mouse).
    void click_at(CPoint p)
    {
        list->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                          platform::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    }
    void click_cell(int r, int column) { click_at(cell(r, column).CenterPoint()); }
    bool selected(int r) const
    {
        return (list->GetItemState(r, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0;
    }

    // Members are destroyed in reverse order, so the list goes before the accessor and the sink it
    // holds pointers to.
    test_accessor accessor;
    recording_sink sink;
    std::unique_ptr<CORVAItemListCtrl> list;
};

TEST_F(ItemList, ATextCellOpensAnEditOnlyWhenItsColumnAllowsTheSelection)
{
    create();
    // The click lands on a row inside the selection; what stops the edit is the column, which does
    // not allow several rows at once.
    select({0, 1, 2});
    click_cell(1, 0);
    EXPECT_EQ(list->open_edit(), nullptr) << "three rows and a column of one row at a time";
    select({1});
    click_cell(1, 0);
    // On screen the release comes to the list, where the press was: the edit stays open.
    const CPoint centre = cell(1, 0).CenterPoint();
    list->SendMessage(platform::WM_LBUTTONUP, 0,
                      platform::MAKELPARAM(static_cast<uint16_t>(centre.x), static_cast<uint16_t>(centre.y)));
    ASSERT_NE(list->open_edit(), nullptr);
    CStringW text;
    list->open_edit()->GetWindowText(text);
    EXPECT_EQ(std::wstring(text.GetString()), L"beta");
    EXPECT_EQ(list->open_edit()->GetDlgCtrlID(), 1000);
    paint_all();
    control_tests::save_png(list->m_hWnd);
}

TEST_F(ItemList, AMultipleEditChangesEverySelectedRowAndReportsOnce)
{
    create();
    // Builds the script for two nested popups. The outer step gets the line style panel, clicks
    // its item 1 to open the width panel and then dismisses it; the inner step clicks the wanted
    // width. The item number is captured by value because the returned function outlives the call
    // that made it.
    const auto choose_width = [&](int item) {
        return [&, item](HWND popup) {
            auto *panel = dynamic_cast<CORVALineStylePanel *>(CWnd::FromHandlePermanent(popup));
            ASSERT_NE(panel, nullptr);
            // The inner script is set before the click below, since that click opens the width
            // panel and runs it to its end.
            table.set_modal_script({[&, item](HWND sub) {
                auto *widths = dynamic_cast<CORVAStratumPanelBase *>(CWnd::FromHandlePermanent(sub));
                ASSERT_NE(widths, nullptr);
                CRect r;
                widths->item_rect(item, r);
                const LPARAM at = platform::MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
                widths->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
                widths->SendMessage(platform::WM_LBUTTONUP, 0, at);
            }});
            CRect r;
            panel->item_rect(1, r);
            const LPARAM at = platform::MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
            panel->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
            panel->SendMessage(platform::WM_LBUTTONUP, 0, at);
            // Even a cancelled panel delivers its choice: the rows have the new width afterwards.
            panel->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
        };
    };
    select({0, 1, 2});
    // Item 3 of the width panel is width 4, as items count from 0.
    table.set_modal_script({choose_width(3)});
    click_cell(1, 1);
    for (const row &r : accessor.rows)
        EXPECT_EQ(r.line.width, 4);
    // One setter call for each selected row, but a single report for the whole edit.
    EXPECT_EQ(accessor.set_line_calls, 3);
    EXPECT_EQ(sink.changed, 1);
    select({0, 1, 2});
    table.set_modal_script({choose_width(3)});
    click_cell(0, 1);
    // The accessor counts a call even when nothing changes, so an unchanged count shows that the
    // list compares the styles before it calls.
    EXPECT_EQ(accessor.set_line_calls, 3) << "the same style calls no setter";
    EXPECT_EQ(sink.changed, 1);
}

TEST_F(ItemList, ACheckBoxClickSelectsAndTogglesAndBesideItOnlySelects)
{
    create();
    select({0});
    // Row 2 is not selected yet; one click on the box has to select it, toggle it and report the
    // change.
    click_cell(2, 2);
    EXPECT_TRUE(selected(2));
    EXPECT_TRUE(accessor.rows[2].check);
    EXPECT_EQ(sink.changed, 1);
    const CRect c = cell(1, 2);
    // One pixel inside the cell's left edge is still in the cell but not on the box, which the
    // click at the cell's centre above did hit.
    click_at(CPoint(c.left + 1, c.CenterPoint().y));
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(accessor.rows[1].check) << "beside the box";
}

// Goes through the ways an edit can end. Escape drops the text, while Enter, a click on another
// cell and a press on the header row apply it; the setter is called only for a text that differs.
// Each part leaves its text in row 0, where the next one starts.
TEST_F(ItemList, TheEditAppliesOnEnterOrAClickElsewhereAndEscapeKeepsTheItem)
{
    create();
    select({0});
    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SetWindowText(L"changed");
    list->open_edit()->SendMessage(platform::WM_CHAR, platform::VK_ESCAPE, 0);
    EXPECT_EQ(list->open_edit(), nullptr);
    EXPECT_EQ(accessor.rows[0].text, L"alpha");
    EXPECT_EQ(accessor.set_text_calls, 0);

    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SendMessage(platform::WM_CHAR, L'\r', 0);
    EXPECT_EQ(accessor.set_text_calls, 0) << "an unchanged text calls no setter";

    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SetWindowText(L"delta");
    list->open_edit()->SendMessage(platform::WM_CHAR, L'\r', 0);
    EXPECT_EQ(accessor.rows[0].text, L"delta");
    EXPECT_EQ(sink.changed, 1);

    // Enter as a key press reaches the edit past any default button.
    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SetWindowText(L"zeta");
    // The key press is handed to PreTranslateMessage, where a dialog's handling of the default
    // button would otherwise get it first. Its answer true means that the edit has consumed the
    // key.
    MSG enter{};
    enter.hwnd = list->open_edit()->m_hWnd;
    enter.message = platform::WM_KEYDOWN;
    enter.wParam = platform::VK_RETURN;
    EXPECT_TRUE(list->open_edit()->PreTranslateMessage(&enter));
    // Messages still waiting are delivered before the results are read.
    table.run_waiting();
    EXPECT_EQ(accessor.rows[0].text, L"zeta");
    EXPECT_EQ(list->open_edit(), nullptr);

    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SetWindowText(L"epsilon");
    click_cell(2, 2);
    EXPECT_EQ(accessor.rows[0].text, L"epsilon") << "a click elsewhere applies";

    // The click on the check box moved the selection to row 2, so row 0 is selected again before
    // its next edit.
    select({0});
    click_cell(0, 0);
    ASSERT_NE(list->open_edit(), nullptr);
    list->open_edit()->SetWindowText(L"eta");
    click_at(CPoint(20, 5));
    EXPECT_EQ(list->open_edit(), nullptr) << "a press on the header row";
    EXPECT_EQ(accessor.rows[0].text, L"eta");
    EXPECT_EQ(list->header().list(), list.get());
}

// Whether an edit gets spin buttons depends on the column's range alone: column 4 answers 1 to 9
// and gets them, column 0 answers an empty range and does not.
TEST_F(ItemList, ASpinRangePutsSpinButtonsAtTheEditsRightEnd)
{
    create();
    select({1});
    click_cell(1, 4);
    CORVAItemListEditCtrl *edit = list->open_edit();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->spin().m_hWnd, nullptr);
    EXPECT_EQ(edit->spin().GetDlgCtrlID(), 1001);
    CRect e, s;
    edit->GetWindowRect(&e);
    edit->spin().GetWindowRect(&s);
    // The buttons stand directly to the right of the edit and reach 2 pixels above it and 1 below.
    EXPECT_EQ(s.left, e.right);
    EXPECT_EQ(s.top, e.top - 2);
    EXPECT_EQ(s.bottom, e.bottom + 1);
    int low = 0, high = 0;
    edit->spin().GetRange32(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 9);
    select({1});
    click_cell(1, 0);
    // On screen the release comes to the list, where the press was: the edit stays open.
    const CPoint centre = cell(1, 0).CenterPoint();
    list->SendMessage(platform::WM_LBUTTONUP, 0,
                      platform::MAKELPARAM(static_cast<uint16_t>(centre.x), static_cast<uint16_t>(centre.y)));
    ASSERT_NE(list->open_edit(), nullptr);
    // Opening the edit in column 0 replaces the one in column 4, and no spin window may be left
    // over from it.
    EXPECT_EQ(list->open_edit()->spin().m_hWnd, nullptr) << "no range, no spin buttons";
}

TEST_F(ItemList, CellsShowTheirSamplesAndAHollowColourShowsNone)
{
    create();
    // Kind 1 makes the fill of row 1 hollow although its colour is still red, so red pixels there
    // would mean that the colour was drawn regardless of the kind.
    accessor.rows[1].fill.kind = 1;
    accessor.rows[0].check = true;
    ui_test::png_canvas canvas(380, 20);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    for (int r = 0; r < 2; ++r)
    {
        // The canvas is reused for both rows, so it is made white again before each one; red left
        // over from row 0 would otherwise be counted in row 1.
        canvas.dc.FillSolidRect(0, 0, 380, 20, RGB(255, 255, 255));
        platform::ui::DRAWITEMSTRUCT di;
        di.itemID = static_cast<unsigned>(r);
        di.hDC = canvas.dc.m_hDC;
        di.rcItem = RECT{0, 0, 380, 20};
        list->DrawItem(&di);
        canvas.write("." + std::to_string(r));
        // Only the left and right edges of this cell are used; the row is drawn at the top of the
        // canvas, whatever its place in the list.
        const CRect colour = cell(0, 3);
        const int red = canvas.count(colour.left, 0, colour.right, 20, 0xFF0000);
        if (r == 0)
            EXPECT_GT(red, 50) << "a solid fill shows its colour";
        else
        {
            EXPECT_EQ(red, 0);
            // The column covers 60 * 20 = 1200 pixels. With no red among them, at least one that
            // is not white shows that something was still drawn in place of the sample.
            EXPECT_GT(60 * 20 - canvas.count(colour.left, 0, colour.right, 20, 0xFFFFFF), 0) << "text 60";
        }
    }
}

TEST_F(ItemList, SizesFollowTheDpi)
{
    create(120);
    EXPECT_EQ(list->dpi(), 120);
    EXPECT_EQ(list->check_box_size(), 15);
    // At 120 dpi, 1.25 times 96, the sample is inset by 6 pixels on both sides and its height is
    // 16, even though the cell offers 30.
    const CRect r = list->style_cell_rect(CRect(0, 0, 100, 30));
    EXPECT_EQ(r.Height(), 16);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.right, 94);
}

TEST_F(ItemList, SelectionChangesAreReportedOnce200MillisecondsAfterTheLast)
{
    create();
    table.run_waiting();
    // Reports caused by creating and filling the list are dropped, so only the two selections
    // below count.
    sink.selection_times.clear();
    const uint32_t start = table.tick_count();
    select({0});
    table.advance(50);
    // The second selection comes 50 ms after the first and has to start the waiting time again. It
    // also deselects row 0, and these changes together still lead to one report.
    select({1});
    const uint32_t second = table.tick_count();
    table.advance(150);
    // Now 200 ms have passed since the first selection but 150 since the second; a timer that was
    // not restarted would have fired already.
    EXPECT_TRUE(sink.selection_times.empty());
    table.advance(100);
    ASSERT_EQ(sink.selection_times.size(), 1u);
    // The time is compared with the second selection and not with the moment the clock was
    // stopped, 250 ms after it, so a late report is noticed too.
    EXPECT_EQ(sink.selection_times[0] - second, 200u);
    (void)start;
}
} // namespace
} // namespace ORVA::item_list_tests
