// The list-view grid headless: a report list view of the core subclassed as a grid under the
// controls' test host, which answers the label-edit notifications; row height, the cell cursor,
// editing with the parent's say, auto-extend, deletion, row moving, auto sizing and a PNG.
#include <orva/ui/grid_ctrl.h>

#include "control_test_support.h"

#include <string>
#include <vector>

namespace ORVA::grid_tests
{
namespace
{
using namespace ORVA::control_tests;

// One label-edit notification flattened into plain values while it is being handled, so a test can
// inspect it after the grid has gone on. A null text pointer is kept as its own flag, because it
// is how the grid says that a value was not changed.
struct seen
{
    unsigned code;
    unsigned mask;
    int item, sub_item;
    bool null_text;
    std::wstring text;
};

class counting_grid : public CORVAGridCtrl
{
public:
    void on_change_row(int row) override { rows.push_back(row); }
    void on_change_column(int column) override { columns.push_back(column); }
    std::vector<int> rows, columns;
};

class GridTest : public ControlTest
{
protected:
    // Creates a plain report list view and attaches the grid to it afterwards. The style asks for
    // neither owner drawing nor double buffering; the first test checks that the grid adds both on
    // its own.
    void make(int rows = 4, bool label = false)
    {
        platform::ui::window_params params;
        params.class_name = platform::ui::LISTVIEW_CLASS;
        params.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT;
        params.rect = RECT{0, 0, 300, 200};
        params.parent = host->m_hWnd;
        params.id = 40;
        const HWND list = table.create_window(params);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(grid.SubclassWindow(list));
        grid.set_has_label(label);
        // The widths add up to 280 of the 300 pixels, which leaves a strip on the right that
        // belongs to no column. centre() repeats these widths, so both must change together.
        grid.InsertColumn(0, L"x", platform::LVCFMT_LEFT, 100);
        grid.InsertColumn(1, L"y", platform::LVCFMT_RIGHT, 100);
        grid.InsertColumn(2, L"z", platform::LVCFMT_LEFT, 80);
        for (int r = 0; r < rows; ++r)
        {
            // Each text names its row, and in columns 1 and 2 its column too: row 2 holds "2",
            // "y2" and "z2". A value in the wrong cell is therefore recognised at once.
            grid.InsertItem(r, std::to_wstring(r).c_str());
            grid.SetItemText(r, 1, (L"y" + std::to_wstring(r)).c_str());
            grid.SetItemText(r, 2, (L"z" + std::to_wstring(r)).c_str());
        }
        // Installed after the rows are filled. It passes the grid's label-edit notifications to
        // the notes and then to the test's answer.
        log().on_notify = [this](NMHDR *h) -> LRESULT {
            if (h->hwndFrom != grid.m_hWnd ||
                (h->code != platform::LVN_BEGINLABELEDITW && h->code != platform::LVN_ENDLABELEDITW))
                return 0;
            // The cast holds only for the two codes let through above; other notifications carry
            // other structures.
            auto *info = reinterpret_cast<LV_GRID_DISPINFO *>(h);
            // Recorded before the answer runs, so the note shows what the grid sent even when the
            // answer then changes the row or the editor type.
            notes.push_back({h->code, info->item.mask, info->item.iItem, info->item.iSubItem,
                             info->item.pszText == nullptr, info->text.GetString()});
            return answer ? answer(*info) : 0;
        };
        grid.SetFocus();
        paint_all();
    }
    // Shift is set before the message is handled and cleared after the queue has run, so one
    // shifted key does not affect the next. While an editor is open its window must be given as
    // the target, since Enter and Escape are handled there.
    void key(int vk, bool shift = false, HWND to = nullptr)
    {
        table.set_key_state(platform::VK_SHIFT, shift);
        table.post(to != nullptr ? to : grid.m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
        table.set_key_state(platform::VK_SHIFT, false);
    }
    void typed(wchar_t c)
    {
        table.post(grid.m_hWnd, platform::WM_CHAR, c, 0);
        table.run_waiting();
    }
    // The centre of a cell: columns 100, 100, 80 wide; rows of 16 under the header.
    CPoint centre(int row, int column) const
    {
        // The row's height and place come from the grid, while the column edges are fixed numbers.
        // The x is 30 pixels into the column, so cell (1, 2) is hit at x = 230.
        RECT r{};
        grid.GetItemRect(row, &r, platform::LVIR_BOUNDS);
        const int left = column == 0 ? 0 : column == 1 ? 100 : 200;
        return CPoint(left + 30, (r.top + r.bottom) / 2);
    }
    void click(int row, int column)
    {
        const CPoint p = centre(row, column);
        send_mouse(grid, platform::WM_LBUTTONDOWN, p.x, p.y, platform::MK_LBUTTON);
        send_mouse(grid, platform::WM_LBUTTONUP, p.x, p.y);
    }
    std::wstring cell(int row, int column) { return grid.GetItemText(row, column).GetString(); }
    std::wstring editor_text()
    {
        CStringW t;
        grid.text_editor().GetWindowText(t);
        return t.GetString();
    }

    counting_grid grid;
    std::vector<seen> notes;
    // Left empty it counts as 0. The meaning of 1 depends on the request: it vetoes the start of
    // an edit, rejects an entered value, but consents to a deletion. The reference lets a test
    // change the row or the editor type as well.
    std::function<LRESULT(LV_GRID_DISPINFO &)> answer;
};

TEST_F(GridTest, RowsAreSixteenPixelsAt96DpiAndTwentyFourAt144)
{
    make();
    RECT r{};
    ASSERT_TRUE(grid.GetItemRect(0, &r, platform::LVIR_BOUNDS));
    EXPECT_EQ(r.bottom - r.top, 16);
    EXPECT_NE(grid.GetStyle() & platform::LVS_OWNERDRAWFIXED, 0u);
    EXPECT_NE(grid.GetExtendedStyle() & platform::LVS_EX_DOUBLEBUFFER, 0u);
    EXPECT_EQ(grid.max_column(), 3);
    EXPECT_EQ(grid.max_row(), 4);
    EXPECT_NE(grid.SendMessage(platform::WM_GETDLGCODE) & platform::DLGC_WANTTAB, 0);

    // The scale is raised before the second grid exists, so that grid starts at 144 dpi: 16 * 144
    // / 96 = 24 pixels a row.
    table.set_screen_dpi(144);
    counting_grid big;
    platform::ui::window_params params;
    params.class_name = platform::ui::LISTVIEW_CLASS;
    params.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT;
    params.rect = RECT{0, 0, 300, 200};
    params.parent = host->m_hWnd;
    params.id = 41;
    ASSERT_TRUE(big.SubclassWindow(table.create_window(params)));
    EXPECT_EQ(big.screen_dpi(), 144);
    big.InsertColumn(0, L"x", platform::LVCFMT_LEFT, 100);
    big.InsertItem(0, L"a");
    ASSERT_TRUE(big.GetItemRect(0, &r, platform::LVIR_BOUNDS));
    EXPECT_EQ(r.bottom - r.top, 24);
    table.set_screen_dpi(96);
}

TEST_F(GridTest, AClickOnTheCursorCellEditsElsewhereItMovesTheCursor)
{
    make();
    ASSERT_TRUE(grid.select_rowcol(1, 1));
    // The cursor stands on (1, 1), so this click only moves it; the same click repeated below
    // finds the cursor already there and opens the editor.
    click(2, 2);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.column(), 2);
    EXPECT_FALSE(grid.is_editing());
    click(2, 2);
    ASSERT_TRUE(grid.is_editing());
    EXPECT_EQ(editor_text(), L"z2");
    key(platform::VK_ESCAPE, false, grid.text_editor().m_hWnd);
    EXPECT_FALSE(grid.is_editing());
    // Right of the last column: nothing.
    send_mouse(grid, platform::WM_LBUTTONDOWN, 290, centre(1, 0).y, platform::MK_LBUTTON);
    // x = 290 lies past the 280 pixels the columns cover, so the press belongs to no cell and the
    // cursor keeps its place.
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.column(), 2);
    // Tab on the last column stays; Shift+Tab and Left move back.
    key(platform::VK_TAB);
    EXPECT_EQ(grid.column(), 2);
    key(platform::VK_TAB, true);
    EXPECT_EQ(grid.column(), 1);
    key(platform::VK_LEFT);
    EXPECT_EQ(grid.column(), 0);
    key(platform::VK_LEFT);
    EXPECT_EQ(grid.column(), 0);
}

TEST_F(GridTest, WithALabelColumnColumnZeroIsNeverCurrentNorEdited)
{
    make(4, true);
    EXPECT_FALSE(grid.select_column(0));
    ASSERT_TRUE(grid.select_rowcol(1, 1));
    // Left from column 1 would reach the label column, so the cursor stays where it is.
    key(platform::VK_LEFT);
    EXPECT_EQ(grid.column(), 1);
    click(1, 0);
    EXPECT_EQ(grid.column(), 1);
    EXPECT_FALSE(grid.is_editing());
    save_png(grid.m_hWnd);
    // The label column in button colours, the cursor cell in the highlight.
    const CPoint label = centre(1, 0), current = centre(1, 1);
    // The probes avoid the text: x = 70 is right of the short label, x = 110 is left of the
    // right-aligned "y1", and x = 230 is right of "z1". What they read is the background.
    EXPECT_EQ(pixel(grid, label.x + 40, label.y), table.sys_color(platform::COLOR_BTNFACE));
    EXPECT_EQ(pixel(grid, current.x - 20, current.y), table.sys_color(platform::COLOR_HIGHLIGHT));
    EXPECT_EQ(pixel(grid, centre(1, 2).x, current.y - 5), table.sys_color(platform::COLOR_WINDOW));
}

TEST_F(GridTest, ADigitOpensAnEditorWithOnlyThatDigitAndF2SelectsAll)
{
    make();
    grid.select_rowcol(1, 1);
    // The typed character replaces the old text in the editor, while the notification still
    // carries the old "y1".
    typed(L'7');
    ASSERT_TRUE(grid.is_editing());
    EXPECT_EQ(editor_text(), L"7");
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].code, platform::LVN_BEGINLABELEDITW);
    EXPECT_EQ(notes[0].item, 1);
    EXPECT_EQ(notes[0].sub_item, 1);
    EXPECT_EQ(notes[0].text, L"y1");
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    EXPECT_FALSE(grid.is_editing());
    EXPECT_EQ(cell(1, 1), L"7");
    ASSERT_EQ(notes.back().code, platform::LVN_ENDLABELEDITW);
    EXPECT_EQ(notes.back().mask, platform::LVIF_TEXT);
    EXPECT_FALSE(notes.back().null_text);
    key(platform::VK_F2);
    ASSERT_TRUE(grid.is_editing());
    int start = -1, end = -1;
    // The cell now holds "7", so a selection from 0 to 1 covers the whole text and the next
    // character would replace it.
    grid.text_editor().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    // Enter on the unchanged value: a null text pointer, nothing written.
    notes.clear();
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].null_text);
    // The parent may veto the start.
    answer = [](LV_GRID_DISPINFO &i) -> LRESULT { return i.hdr.code == platform::LVN_BEGINLABELEDITW ? 1 : 0; };
    // With the veto in place the typed character is dropped and no editor appears.
    typed(L'1');
    EXPECT_FALSE(grid.is_editing());
}

TEST_F(GridTest, ARejectedValueKeepsTheEditorAndARedirectedOneGoesToItsRow)
{
    make();
    grid.select_rowcol(0, 1);
    answer = [](LV_GRID_DISPINFO &i) -> LRESULT {
        return i.hdr.code == platform::LVN_ENDLABELEDITW && i.text == L"bad" ? 1 : 0;
    };
    typed(L'b');
    grid.text_editor().SetWindowText(L"bad");
    // The answer 1 rejects "bad": the editor stays open with the rejected text and the cell keeps
    // "y0".
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    EXPECT_TRUE(grid.is_editing());
    EXPECT_EQ(editor_text(), L"bad");
    EXPECT_EQ(cell(0, 1), L"y0");
    grid.text_editor().SetWindowText(L"good");
    answer = [](LV_GRID_DISPINFO &i) -> LRESULT {
        if (i.hdr.code == platform::LVN_ENDLABELEDITW)
            i.item.iItem = 3;
        return 0;
    };
    // This time the answer changes the row in the notification to 3. The grid writes the value
    // there, moves the cursor there and leaves the edited row as it was.
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    EXPECT_FALSE(grid.is_editing());
    EXPECT_EQ(cell(3, 1), L"good");
    EXPECT_EQ(cell(0, 1), L"y0");
    EXPECT_EQ(grid.row(), 3);
}

TEST_F(GridTest, AutoExtendAppendsAnEmptyRowAfterANonEmptyLastValue)
{
    make(2);
    grid.set_auto_extend(true);
    grid.select_rowcol(1, 0);
    // The value goes into the last row of two, so a third, empty row follows it.
    typed(L'5');
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    EXPECT_EQ(grid.max_row(), 3);
    EXPECT_EQ(cell(2, 0), L"");
    EXPECT_EQ(cell(2, 2), L"");
    grid.select_rowcol(2, 0);
    key(platform::VK_DELETE);
    // The parent refused (answer 0): the row stays.
    EXPECT_EQ(grid.max_row(), 3);
    // The editor is emptied before Enter, so the last row still ends with an empty value and no
    // further row is added.
    typed(L'x');
    grid.text_editor().SetWindowText(L"");
    key(platform::VK_RETURN, false, grid.text_editor().m_hWnd);
    EXPECT_EQ(grid.max_row(), 3);
}

TEST_F(GridTest, DeletionNeedsTheParentsConsent)
{
    make(3);
    grid.set_auto_extend(true);
    // A mask of 0 marks the request to delete a row; an entered value comes with the text mask.
    // Only the deletion is answered with consent.
    answer = [](LV_GRID_DISPINFO &i) -> LRESULT { return i.item.mask == 0 ? 1 : 0; };
    grid.select_rowcol(2, 0);
    key(platform::VK_DELETE);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().mask, 0u);
    EXPECT_EQ(notes.back().item, 2);
    EXPECT_TRUE(notes.back().null_text);
    // The last row went: with auto extend an empty row takes its place.
    EXPECT_EQ(grid.max_row(), 3);
    // Deleting row 2 leaves two rows, and the appended empty one makes three again; the cursor
    // stands on it.
    EXPECT_EQ(cell(2, 0), L"");
    EXPECT_EQ(grid.row(), 2);
    grid.select_rowcol(0, 0);
    key(platform::VK_DELETE);
    // Here three rows become two. The last row is already empty, so nothing is appended, and the
    // old row 1 moves up under the cursor.
    EXPECT_EQ(grid.max_row(), 2);
    EXPECT_EQ(cell(0, 0), L"1");
    EXPECT_EQ(grid.row(), 0);
    grid.set_read_only(true);
    // The parent would still consent, but a read-only grid keeps its rows.
    key(platform::VK_DELETE);
    EXPECT_EQ(grid.max_row(), 2);
}

TEST_F(GridTest, MovingRowsReturnsTheirNewIndex)
{
    make(7);
    struct move_case
    {
        // The target is a position in the numbering before the move, and the row is put in front
        // of it. Moving 2 to 5 puts it before the old row 5, and as the gap it left closes, it
        // ends at 5 - 1 = 4. Moving up needs no such correction: 5 to 2 ends at 2.
        int from, to, result;
        std::vector<std::wstring> order;
    } const cases[] = {
        {2, 5, 4, {L"0", L"1", L"3", L"4", L"2", L"5", L"6"}},
        {5, 2, 2, {L"0", L"1", L"5", L"2", L"3", L"4", L"6"}},
        {3, 3, 3, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}},
    };
    for (const move_case &c : cases)
    {
        grid.DeleteAllItems();
        for (int r = 0; r < 7; ++r)
        {
            grid.InsertItem(r, std::to_wstring(r).c_str());
            grid.SetItemText(r, 2, (L"z" + std::to_wstring(r)).c_str());
        }
        EXPECT_EQ(grid.move_rows(c.from, c.to, platform::LVIF_TEXT), c.result) << c.from << "->" << c.to;
        std::vector<std::wstring> order;
        for (int r = 0; r < grid.max_row(); ++r)
        {
            order.push_back(cell(r, 0));
            // The text of column 2 was made from that of column 0, so the pair shows that the
            // whole row moved and not just its first column.
            EXPECT_EQ(cell(r, 2), L"z" + cell(r, 0));
        }
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
    }
}

TEST_F(GridTest, AutoSizingStretchesTheLastColumnWhileTheColumnsFill)
{
    make();
    grid.set_auto_sizing(true);
    CRect client;
    grid.GetClientRect(&client);
    // The first two columns take 200 pixels and the last one gets the rest of the client width.
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), client.Width() - 200);
    grid.MoveWindow(0, 0, 360, 200);
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), 160);
    // A user's own width stops the stretching.
    grid.SendMessage(platform::LVM_SETCOLUMNWIDTH, 2, 50);
    grid.MoveWindow(0, 0, 400, 200);
    // Stretching would have given 400 - 200 = 200 pixels here; the width set by hand stays.
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), 50);
}

TEST_F(GridTest, TheStretchedLastColumnEndsAtTheBarWhileTheRowsDoNotFit)
{
    make(4);
    grid.set_auto_sizing(true);
    const int bar = table.sys_metric(platform::SM_CXVSCROLL);
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), 100);
    for (int r = 4; r < 30; ++r)
        grid.InsertItem(r, std::to_wstring(r).c_str());
    paint_all();
    ASSERT_TRUE(table.scroll_bar_shown(grid.m_hWnd, platform::SB_VERT));
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), 100 - bar);
    // Deleted from the end, so the indexes still to come stay valid.
    for (int r = 29; r >= 4; --r)
        grid.DeleteItem(r);
    paint_all();
    EXPECT_EQ(grid.SendMessage(platform::LVM_GETCOLUMNWIDTH, 2), 100) << "the bar gone, the column reaches the edge";
}

TEST_F(GridTest, ReadOnlyColumnsAndTheMaskLimit)
{
    make();
    grid.set_column_read_only(1, true);
    // Column 40 is beyond what the mask can hold: the request has no effect and the column still
    // reads as writable.
    grid.set_column_read_only(40, true);
    EXPECT_TRUE(grid.is_column_read_only(1));
    EXPECT_FALSE(grid.is_column_read_only(40));
    grid.select_rowcol(0, 1);
    typed(L'q');
    EXPECT_FALSE(grid.is_editing());
    grid.select_column(2);
    typed(L'q');
    EXPECT_TRUE(grid.is_editing());
}

TEST_F(GridTest, ADateColumnEditsInThePickerAndWritesItsForm)
{
    make();
    grid.SetItemText(1, 2, L"2024/03/05");
    answer = [](LV_GRID_DISPINFO &i) -> LRESULT {
        if (i.hdr.code == platform::LVN_BEGINLABELEDITW && i.item.iSubItem == 2)
            i.edit_type = 2;
        return 0;
    };
    grid.select_rowcol(1, 2);
    // The character only opens the picker. It starts from the date in the cell, 2024/03/05, and
    // the typed 9 is not taken as input.
    typed(L'9');
    ASSERT_TRUE(grid.is_editing());
    ASSERT_NE(grid.date_editor().m_hWnd, nullptr);
    EXPECT_EQ(grid.text_editor().m_hWnd, nullptr);
    platform::ui::SYSTEMTIME t{};
    ASSERT_EQ(grid.date_editor().GetTime(&t), platform::GDT_VALID);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 5);
    t.wDay = 9;
    grid.date_editor().SetTime(&t);
    key(platform::VK_RETURN, false, grid.date_editor().m_hWnd);
    EXPECT_FALSE(grid.is_editing());
    // The picker's date is written back in the cell's form, with month and day padded to two
    // digits.
    EXPECT_EQ(cell(1, 2), L"2024/03/09");
}
} // namespace
} // namespace ORVA::grid_tests
