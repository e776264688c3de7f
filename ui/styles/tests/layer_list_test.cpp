// The layer list over a vector of layer entries: rows of the defined entries, the name and scale
// edits with their limits and filters, multiple edits, the colour popup's no selection, the
// visible check boxes and the status text.
#include "control_test_support.h"
#include "styles_test_support.h"

#include <orva/ui/layer_list.h>

#include <cwchar>
#include <string>
#include <vector>

namespace ORVA::layer_list_tests
{
namespace
{
// Drives a CORVALayerListCtrl through window messages and checks the layer_entry vector it edits.
// The LayerList fixture builds five entries, one of them undefined, and hands the list a pointer
// to the vector, so the tests read the results of an edit straight from entries. Rows and entries
// are numbered differently: row 1 is entries[2], because the undefined entry has no row. A test
// selects rows, presses a cell and then feeds the in-place edit or a scripted colour popup. This
// sink counts the change notices, which shows that an edit of several rows reports once.
struct counting_sink : IORVALayerListCtrlEvent
{
    int changed = 0;
    void OnItemsChanged(unsigned, bool) override { ++changed; }
    void OnSelectionChanged(unsigned) override {}
};

layer_entry entry(uint32_t no, const wchar_t *name, bool defined = true)
{
    layer_entry e;
    e.no = no;
    // wcsncpy writes no terminator when the name fills the whole length; the names used here are
    // far shorter, so the rest of the field is filled with zeros.
    std::wcsncpy(e.name, name, layer_entry::name_length);
    e.flags = defined ? layer_entry::defined : 0;
    e.fill_style = shape_fill_style{0, 7, {0, 0, 128, 255}};
    e.scale_min = 10;
    return e;
}

class LayerList : public control_tests::ControlTest
{
protected:
    LayerList() : list(&sink)
    {
        styles_test::english_texts();
        table.set_work_area(RECT{0, 0, 1024, 768});
        // Filled before SetLayerEntries and not resized afterwards: the rows hold the addresses of
        // these elements, and a reallocation would leave them dangling.
        entries = {entry(1, L"roads"), entry(2, L"gone", false), entry(3, L"rivers"), entry(4, L"towns"),
                   entry(5, L"parks")};
        list.SetupColumns();
        EXPECT_TRUE(list.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT,
                                CRect(0, 0, 700, 200), host.get(), 88));
        list.PreSubclassWindow();
        list.SetLayerEntries(&entries);
    }
    // The list's rows (the accessor's GetItemCount counts the entries).
    int rows() const { return static_cast<const CListCtrl &>(list).GetItemCount(); }
    CRect cell(int r, int column) const
    {
        // LVM_GETSUBITEMRECT reads its input from the rectangle itself: left holds the kind of
        // rectangle wanted, top the column.
        RECT rc{static_cast<int32_t>(platform::LVIR_BOUNDS), column, 0, 0};
        list.SendMessage(platform::LVM_GETSUBITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&rc));
        CRect c(rc);
        // For column 0 the bounds cover the whole row, so the right edge is rebuilt from the
        // column width; otherwise the centre of cell(0, 0) would lie in another column.
        c.right = c.left + static_cast<int>(list.SendMessage(platform::LVM_GETCOLUMNWIDTH, column));
        return c;
    }
    // Takes row numbers, not entry numbers, and replaces the old selection: every row is cleared
    // first, then the chosen ones are set. An empty list leaves nothing selected.
    void select(std::initializer_list<int> chosen)
    {
        for (int i = 0; i < rows(); ++i)
            list.SetItemState(i, 0, platform::LVIS_SELECTED);
        for (int i : chosen)
            list.SetItemState(i, platform::LVIS_SELECTED, platform::LVIS_SELECTED);
    }
    void press(CPoint p)
    {
        // SendMessage returns after the handler has run, so an edit opened by the press can be
        // checked at once and a modal popup has already closed.
        list.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                         platform::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    }
    // Types into the in-place edit of the cell and presses Enter.
    void edit_cell(int r, int column, const wchar_t *text)
    {
        press(cell(r, column).CenterPoint());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(list.open_edit(), nullptr);
        list.open_edit()->SetWindowText(text);
        list.open_edit()->SendMessage(platform::WM_CHAR, L'\r', 0);
    }

    // Declared before the list, which receives its address in the constructor and is destroyed
    // first.
    counting_sink sink;
    std::vector<layer_entry> entries;
    CORVALayerListCtrl list;
};

TEST_F(LayerList, DefinedEntriesBecomeRowsInVectorOrder)
{
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(list.GetItemCount(), 5) << "the accessor counts the entries";
    const int expected[] = {0, 2, 3, 4};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(list.GetItemData(r), reinterpret_cast<uintptr_t>(&entries[static_cast<size_t>(expected[r])])) << r;
    EXPECT_EQ(list.GetColumnCount(), 10);
    EXPECT_EQ(list.GetColumnType(0), item_column_check) << "visible first";
    EXPECT_EQ(list.GetColumnType(4), item_column_color);
    // The ten columns are numbered 0 to 9, so 10 is the first index without a field.
    EXPECT_EQ(list.GetColumnType(10), item_column_none) << "beyond the fields";
    EXPECT_EQ(CORVALayerListCtrl::GetFlagBit(CORVALayerListCtrl::field_textback), 8u);
    EXPECT_EQ(CORVALayerListCtrl::GetFlagBit(CORVALayerListCtrl::field_name), 0u);
    paint_all();
    control_tests::save_png(list.m_hWnd);
}

TEST_F(LayerList, NamesStopAt72CharactersAndScaleEditsTakeNineDigitsOnly)
{
    select({0});
    press(cell(0, 2).CenterPoint());
    ASSERT_NE(list.open_edit(), nullptr);
    EXPECT_EQ(list.open_edit()->SendMessage(platform::EM_GETLIMITTEXT), 72);
    EXPECT_FALSE(list.open_edit()->IsAcceptedChar(L' ')) << "no ASCII space";
    EXPECT_TRUE(list.open_edit()->IsAcceptedChar(L'_'));
    list.open_edit()->SendMessage(platform::WM_CHAR, platform::VK_ESCAPE, 0);
    const std::wstring long_name(80, L'n');
    // SetText is called directly, past the edit's own limit, so the cut from 80 to 72 characters
    // has to happen in the list too.
    EXPECT_TRUE(list.SetText(reinterpret_cast<CORVALayerListCtrl::ItemPtr *>(&entries[0]), 2, long_name.c_str()));
    EXPECT_EQ(std::wcslen(entries[0].name), 72u);
    // Setting the text an entry already has counts as no change.
    EXPECT_FALSE(list.SetText(reinterpret_cast<CORVALayerListCtrl::ItemPtr *>(&entries[0]), 2, entries[0].name));

    press(cell(0, 6).CenterPoint());
    ASSERT_NE(list.open_edit(), nullptr);
    CORVAEditCtrl &scale = *list.open_edit();
    EXPECT_FALSE(scale.IsAcceptedText(L"-5"));
    // Nine digits reach at most 999999999, below the int limit of 2147483647, while ten digits can
    // pass it.
    EXPECT_FALSE(scale.IsAcceptedText(L"1234567890"));
    EXPECT_TRUE(scale.IsAcceptedText(L"123456789"));
    scale.SendMessage(platform::WM_CHAR, platform::VK_ESCAPE, 0);
}

TEST_F(LayerList, AnEmptyScaleChangesNothingAndANumberSetsEverySelectedRowOnce)
{
    select({0});
    edit_cell(0, 6, L"");
    EXPECT_EQ(entries[0].scale_min, 10);
    EXPECT_EQ(sink.changed, 0);
    // Rows 0, 1 and 2 are entries 0, 2 and 3; the edit is opened in the middle one to show that
    // the value goes to rows before and after it.
    select({0, 1, 2});
    edit_cell(1, 6, L"1000");
    EXPECT_EQ(entries[0].scale_min, 1000);
    EXPECT_EQ(entries[2].scale_min, 1000);
    EXPECT_EQ(entries[3].scale_min, 1000);
    EXPECT_EQ(entries[4].scale_min, 10) << "not selected";
    EXPECT_EQ(sink.changed, 1);
}

TEST_F(LayerList, NoSelectionInTheColourPopupMakesTheFillHollowAndKeepsTheHatch)
{
    select({1});
    // The script must be in place before the press, because the popup opens and closes inside that
    // call.
    table.set_modal_script({[&](HWND popup) {
        // The no-selection button spans the first row.
        const LPARAM at = platform::MAKELPARAM(4 + 72, 4 + 9);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONUP, 0, at);
    }});
    press(cell(1, 4).CenterPoint());
    EXPECT_EQ(entries[2].fill_style.kind, 1);
    EXPECT_EQ(entries[2].fill_style.pattern, 7);
    EXPECT_EQ(entries[2].fill_style.colour.b, 128);
    EXPECT_EQ(sink.changed, 1);
    // The palette has eight columns of 18 pixels, so item 16 starts row 2. The no-selection button
    // moves it to row 3, which gives y = 4 + 3 * 18 + 9 = 67.
    table.set_modal_script({[&](HWND popup) {
        // Palette item 16 (red), one row lower below the no-selection button.
        const LPARAM at = platform::MAKELPARAM(4 + 9, 4 + 3 * 18 + 9);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONUP, 0, at);
    }});
    select({1});
    press(cell(1, 4).CenterPoint());
    EXPECT_EQ(entries[2].fill_style.kind, 0);
    EXPECT_EQ(entries[2].fill_style.colour.r, 255);
    EXPECT_EQ(entries[2].fill_style.colour.b, 0);
    EXPECT_EQ(entries[2].fill_style.pattern, 7) << "the popup's hatch 40 is not stored";
}

TEST_F(LayerList, AVisibleCheckGivesEverySelectedRowTheOppositeOfTheClickedOne)
{
    // Only row 0 starts visible. The clicked row turns off and row 1 has to stay off; if each row
    // toggled by itself, entries[2] would become visible.
    entries[0].flags |= layer_entry::visible;
    select({0, 1});
    press(cell(0, 0).CenterPoint());
    EXPECT_EQ(entries[0].flags & layer_entry::visible, 0u);
    EXPECT_EQ(entries[2].flags & layer_entry::visible, 0u);
    EXPECT_EQ(sink.changed, 1);
    EXPECT_NE(entries[0].flags & layer_entry::defined, 0u) << "the other bits stay";
}

TEST_F(LayerList, TheStatusTextCountsTheSelectedRows)
{
    select({0, 2});
    EXPECT_EQ(list.GetSelectedRangeString(false), view_resource_mgr().formatString(286u, L"2"));
    // The line above compares two texts built from the same resource; this one proves that the
    // count really appears in it.
    EXPECT_NE(list.GetSelectedRangeString(false).Find(L"2"), -1);
    select({});
    EXPECT_TRUE(list.GetSelectedRangeString(false).IsEmpty());
}
} // namespace
} // namespace ORVA::layer_list_tests
