// The flex grid control headless: layout and hits on a 400 x 300 client, selection and keys driven
// by messages with a parent that records WM_NOTIFY, painting with PNGs, and the in-place editor.
#include <orva/ui/flex_grid.h>

#include "control_test_support.h"

#include <string>
#include <vector>

namespace ORVA::flex_tests
{
namespace
{
using namespace ORVA::control_tests;
using platform::ui::RGB;
using rgb = color_3<unsigned char>;

// Cells count as empty by their text; editing allowed where `editable`; every hook call logged.
class test_grid : public CORVAFlexGridCtrl
{
public:
    using CORVAFlexGridCtrl::CORVAFlexGridCtrl;

    bool get_is_empty(int32_t row, int32_t col) override
    {
        // In a stored table an unwritten cell is answered by the shared default cell, so the
        // pointer is used without a null check.
        return container().cell_at(row, col)->get_string().empty();
    }
    bool can_edit(int32_t, int32_t) override { return editable; }
    bool on_start_edit(int32_t, int32_t) override { return editable; }
    bool on_validate_edit(int32_t row, int32_t col, std::wstring &value, int64_t &) override
    {
        // Logged before the decision, so a refused cell appears among the events too.
        events.push_back("V" + std::to_string(row) + "," + std::to_string(col));
        // Ends the edit again from inside its own validation. The control has to turn this inner
        // call down, or validation would call itself without end.
        if (recurse)
            recursive_result = end_edit(false) ? 1 : 0;
        return !(row == refuse.row && col == refuse.col);
        (void)value;
    }
    void on_apply_edit(int32_t row, int32_t col, const std::wstring &, int64_t) override
    {
        events.push_back("A" + std::to_string(row) + "," + std::to_string(col));
    }
    void on_end_edit(const std::vector<bool> &columns, int64_t) override
    {
        // One digit per column, 1 where the edit touched it: "E01000" is column 1 of five.
        std::string marks;
        for (bool b : columns)
            marks += b ? '1' : '0';
        events.push_back("E" + marks);
    }

    bool editable = false;
    bool recurse = false;
    // Stays at -1 as long as no nested call was made; after one it is 1 for success and 0 for
    // failure.
    int recursive_result = -1;
    // No cell has this position, so by default nothing is refused.
    ORVAFlexGridPos refuse{-9, -9};
    std::vector<std::string> events;
};

// A client matrix that has neither headers nor cells.
class bare_matrix : public flex_matrix
{
public:
    // Reports a size and nothing more, so the control must cope with null cells and headers
    // everywhere.
    bare_matrix(int rows, int cols) : m_rows(rows), m_cols(cols) {}
    int32_t row_size() const override { return m_rows; }
    int32_t col_size() const override { return m_cols; }
    // The interface returns a reference, so it needs a pointer object that outlives the call. All
    // positions share this one, which stays null as long as nobody assigns through it.
    flex_cell_ptr &at(int32_t, int32_t) override { return m_empty; }
    const flex_cell_ptr &at(int32_t, int32_t) const override { return m_empty; }
    // The proposed header is ignored: the caller gets the empty member back and not the header it
    // offered.
    flex_row_header_ptr &row_header(int32_t, const flex_row_header_ptr &) override { return m_row; }
    flex_row_header_ptr row_header(int32_t) const override { return {}; }
    flex_col_header_ptr &col_header(int32_t, const flex_col_header_ptr &) override { return m_col; }
    flex_col_header_ptr col_header(int32_t) const override { return {}; }

private:
    int m_rows, m_cols;
    flex_cell_ptr m_empty;
    flex_row_header_ptr m_row;
    flex_col_header_ptr m_col;
};

class FlexGridTest : public ControlTest
{
protected:
    void make(int rows = 8, int cols = 8, flex_matrix *matrix = nullptr)
    {
        grid = std::make_unique<test_grid>(nullptr, matrix);
        ASSERT_TRUE(grid->create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), host.get(), 55));
        // A new control already has 8 x 8 cells, so that size needs no resize. Passing 8 and 8
        // together with a matrix therefore also keeps the matrix at its own size.
        if (rows != 8 || cols != 8)
            grid->resize(rows, cols);
        paint_all();
    }
    ORVAFlexGridHittestInfo hit(int x, int y) const
    {
        ORVAFlexGridHittestInfo info;
        grid->hittest(CPoint(x, y), info);
        return info;
    }
    void key(int vk, HWND to = nullptr)
    {
        // Keys go to the grid unless a window is named. While the in-place editor is open it has
        // the focus, so tests send keys to its handle.
        table.post(to != nullptr ? to : grid->m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
    }
    void typed(wchar_t c)
    {
        table.post(grid->m_hWnd, platform::WM_CHAR, c, 0);
        table.run_waiting();
    }
    // The centre of a cell in an unscrolled stored grid with 18-pixel rows and 72-pixel columns.
    static CPoint centre(int row, int col) { return CPoint(72 + col * 72 + 36, 18 + row * 18 + 9); }
    void click(int row, int col, unsigned keys = 0)
    {
        // For cell (1, 1) this is x = 72 + 72 + 36 = 180 and y = 18 + 18 + 9 = 45. After scrolling
        // or a size change the position no longer matches the cell.
        const CPoint p = centre(row, col);
        send_mouse(*grid, platform::WM_LBUTTONDOWN, p.x, p.y, keys);
        send_mouse(*grid, platform::WM_LBUTTONUP, p.x, p.y, keys);
    }
    std::wstring editor_text() const
    {
        CStringW text;
        // Valid just while an edit is open, since the editor pointer is used unchecked.
        grid->editor()->GetWindowText(text);
        return std::wstring(text.GetString());
    }
    std::wstring text_at(int row, int col) const { return grid->container().cell_at(row, col)->get_string(); }
    std::vector<int> notify_codes() const
    {
        // The codes keep the order of arrival, so comparing the vector also checks that the
        // changing notice precedes the changed one.
        std::vector<int> codes;
        for (const auto &n : log().notifies)
            codes.push_back(n.code);
        return codes;
    }

    std::unique_ptr<test_grid> grid;
};

// ---- configuration and layout ----

TEST_F(FlexGridTest, NewControlHasTheDefaultConfigurationAndAnEightByEightTable)
{
    make();
    const ORVAFlexGridConfig &c = grid->get_config();
    EXPECT_TRUE(c.show_header);
    EXPECT_TRUE(c.grid_lines);
    // Sizes are configured in units of 4/3 pixel: 54 is the 72-pixel label column and 13.5 the
    // 18-pixel header row that the coordinates in these tests rely on.
    EXPECT_EQ(c.header_width, 54.0f);
    EXPECT_EQ(c.header_height, 13.5f);
    EXPECT_EQ(c.header_style, 1);
    EXPECT_EQ(c.selection_mode, 0);
    EXPECT_EQ(c.cursor_style, 1);
    EXPECT_FALSE(c.virtual_mode);
    EXPECT_EQ(grid->row_size(), 8);
    EXPECT_EQ(grid->col_size(), 8);
    EXPECT_EQ(table.class_style(*grid), 0x400Bu);
    EXPECT_NE(grid->GetStyle() & platform::WS_VSCROLL, 0u);
    EXPECT_NE(grid->GetStyle() & platform::WS_CLIPCHILDREN, 0u);
}

// Rows and columns differ: a row cut off at the bottom is left where it is, while a column cut off
// at the right is scrolled in until it is whole.
TEST_F(FlexGridTest, AHalfVisibleRowIsNotVisibleAndBringingItIntoViewKeepsTheTop)
{
    make(30, 8);
    // 8 columns need the horizontal bar: 300 - 18 header - the bar leaves 14 whole rows.
    const int bar = table.sys_metric(platform::SM_CYHSCROLL);
    EXPECT_EQ(grid->visible_rows(), (300 - 18 - bar) / 18);
    // Rows count from 0, so the number of whole rows is also the index of the first one that is
    // cut off.
    const int visible = grid->visible_rows();
    grid->ensurevisible({visible, 0});
    paint_all();
    EXPECT_EQ(grid->top_row(), 0);
    // The column after the whole ones is scrolled into view.
    const int cols = grid->visible_cols();
    // Beside the 72-pixel label column there is room for four whole columns of 72. Column 4 is
    // therefore cut off, and moving the left edge by one column makes it whole.
    EXPECT_EQ(cols, 4);
    grid->ensurevisible({0, cols});
    paint_all();
    EXPECT_EQ(grid->left_col(), 1);
    // This row lies entirely below the view, so the top has to move.
    grid->ensurevisible({visible + 3, 0});
    paint_all();
    EXPECT_GT(grid->top_row(), 0);
}

TEST_F(FlexGridTest, HitsWithAndWithoutTheHeader)
{
    make(10, 4);
    struct row
    {
        // By position the kinds are 0 for the corner, 1 a row label, 2 a column label, 3 a cell, 4
        // the edge of a column and -1 nothing. Edges lie in the header: x = 143 is the last pixel
        // of column 0, and x = 70 belongs to the label column, which has index -1. (150, 40) is
        // cell (1, 1), as (150 - 72) / 72 and (40 - 18) / 18 both give 1.
        int x, y, kind, r, c;
    } const with_header[] = {
        {10, 5, 0, -1, -1},  {10, 30, 1, 0, -1}, {100, 5, 2, -1, 0}, {143, 5, 4, -1, 0},
        {70, 5, 4, -1, -1},  {100, 30, 3, 0, 0}, {150, 40, 3, 1, 1}, {399, 299, -1, -1, -1},
    };
    for (const row &r : with_header)
    {
        const auto info = hit(r.x, r.y);
        EXPECT_EQ(info.kind, r.kind) << r.x << "," << r.y;
        // Where nothing is hit, the row and column are not compared.
        if (r.kind >= 0)
        {
            EXPECT_EQ(info.row, r.r) << r.x << "," << r.y;
            EXPECT_EQ(info.col, r.c) << r.x << "," << r.y;
        }
    }
    ORVAFlexGridConfig c = grid->get_config();
    c.show_header = false;
    grid->set_config(c);
    paint_all();
    EXPECT_EQ(hit(0, 0).kind, 3);
    EXPECT_EQ(hit(0, 0).row, 0);
    EXPECT_EQ(hit(0, 0).col, 0);
    // Without the header the edge bands are gone as well: x = 70 near the top was an edge above
    // and is an ordinary cell now.
    for (int x = 0; x < 4 * 72; x += 7)
        for (int y = 0; y < 40; y += 3)
            EXPECT_EQ(hit(x, y).kind, 3) << x << "," << y;
}

// A column of width zero has no pixels of its own, so the edge it shares with its left neighbour
// has to select the hidden one. Otherwise it could not be dragged open again.
TEST_F(FlexGridTest, AZeroWidthColumnIsGrabbedAtItsNeighboursEdge)
{
    make(5, 5);
    grid->set_width(1, 0.0f);
    paint_all();
    // Column 0 ends at 144, column 1 there too: the band belongs to column 1.
    EXPECT_EQ(hit(143, 5).kind, 4);
    EXPECT_EQ(hit(143, 5).col, 1);
    // Dragging the edge gives the column its width back.
    send_mouse(*grid, platform::WM_LBUTTONDOWN, 143, 5);
    EXPECT_EQ(grid->track_mode(), 1);
    move_mouse(*grid, 180, 5, platform::MK_LBUTTON);
    send_mouse(*grid, platform::WM_LBUTTONUP, 180, 5);
    // The width is measured from the column's left edge, not from where the button went down: 180
    // - 144 = 36, where the press at 143 would give 37.
    EXPECT_EQ(grid->container().col_pixels(1), 36);
    EXPECT_EQ(grid->track_mode(), 0);
}

// resize() starts a new table even when the size does not change: texts, formats and the pool of
// formats are dropped.
TEST_F(FlexGridTest, ResizeToTheSameSizeStillEmptiesTheTable)
{
    make();
    grid->set_string(ORVAFlexGridRange(1, 1, 2, 2), L"x");
    grid->set_back_color(ORVAFlexGridRange(3, 3), rgb{9, 9, 9});
    grid->resize(8, 8);
    // The same pointer as the default cell means that nothing is stored for (1, 1) any more.
    EXPECT_EQ(grid->container().cell_at(1, 1), grid->container().default_cell().get());
    EXPECT_EQ(grid->container().format_pool_size(), 0u);
    // The range reaches row and column 8, one past the last index of 7, and the call fails.
    EXPECT_FALSE(grid->set_string(ORVAFlexGridRange(7, 7, 8, 8), L"outside"));
}

// Virtual mode counts rows where stored mode counts pixels, so the bar ends at the last row index,
// 999, and a page is 282 / 18 = 15 rows. The row height of 18 has to come from a default, since
// the matrix offers no header to ask.
TEST_F(FlexGridTest, VirtualModeWithoutHeadersOrCellsPagesByEighteenPixelsAndPaints)
{
    ORVAFlexGridConfig c;
    // The size passed is the default one, so make() does not resize the matrix away from its 1000
    // rows.
    make(8, 8, new bare_matrix(1000, 6));
    c = grid->get_config();
    c.virtual_mode = true;
    grid->set_config(c);
    paint_all();
    platform::ui::SCROLLINFO info;
    info.fMask = platform::SIF_ALL;
    ASSERT_TRUE(table.get_scroll_info(*grid, platform::SB_VERT, info));
    EXPECT_EQ(info.nMax, 999);
    EXPECT_EQ(info.nPage, static_cast<unsigned>((300 - 18) / 18));
    EXPECT_EQ(hit(150, 40).kind, 3);
    EXPECT_EQ(hit(150, 40).row, 1);
    grid->ensurevisible({500, 2});
    paint_all();
    // Row 500 becomes the last of 15 whole rows, which run from 486 to 500.
    EXPECT_EQ(grid->top_row(), 500 - 15 + 1);
    // Paging and painting go on from here over null cells and headers.
    key(platform::VK_NEXT);
    paint_all();
    save_png(*grid);
}

TEST_F(FlexGridTest, ScrollMessagesAndTheWheelMoveByRowsPixelsAndPages)
{
    for (bool virtual_mode : {false, true})
    {
        // Each pass builds a new grid, so both modes start at row 0.
        make(100, 3);
        ORVAFlexGridConfig c = grid->get_config();
        c.virtual_mode = virtual_mode;
        grid->set_config(c);
        paint_all();
        auto vscroll = [&](unsigned code, unsigned pos = 0) {
            grid->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(code, pos), 0);
            paint_all();
        };
        vscroll(platform::SB_LINEDOWN);
        EXPECT_EQ(grid->top_row(), 1) << virtual_mode;
        vscroll(platform::SB_LINEUP);
        EXPECT_EQ(grid->top_row(), 0) << virtual_mode;
        // The thumb's position is a row number in virtual mode and a pixel offset in stored mode,
        // so row 40 is 40 in one and 720 in the other.
        vscroll(platform::SB_THUMBTRACK, virtual_mode ? 40 : 40 * 18);
        EXPECT_EQ(grid->top_row(), 40) << virtual_mode;
        vscroll(platform::SB_PAGEDOWN);
        // Half a page: 7 rows of 18 pixels in virtual mode, 282 / 2 pixels (7 whole rows and a part) stored.
        EXPECT_EQ(grid->top_row(), virtual_mode ? 47 : 48) << virtual_mode;
        // The wheel delta is a signed value in the upper word, so it goes through uint16_t to keep
        // its bits. One notch towards the user moves three rows down.
        grid->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-120)), 0);
        paint_all();
        EXPECT_EQ(grid->top_row(), (virtual_mode ? 47 : 48) + 3) << virtual_mode;
    }
}

// A scroll message has 16 bits for the position, up to 65,535. Row 5000 starts at pixel 90,000, so
// the control has to read the bar's own track position when the word is at its limit.
TEST_F(FlexGridTest, TheThumbReachesRowsPastTheMessagesSixteenBits)
{
    // 10,000 rows of 18 pixels scroll by pixels up to 180,000: the bar tracks the whole position
    // and the message carries its word at the limit.
    make(10000, 3);
    paint_all();
    platform::ui::SCROLLINFO track;
    track.fMask = platform::SIF_TRACKPOS;
    track.nTrackPos = 5000 * 18;
    table.set_scroll_info(*grid, platform::SB_VERT, track, false);
    // 0xFFFF is the sign to ask the bar. The track position was stored there beforehand, as a real
    // drag would do.
    grid->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 0xFFFF), 0);
    paint_all();
    EXPECT_EQ(grid->top_row(), 5000);
    // A message of its own word, below the limit, is taken as it stands.
    grid->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 40 * 18), 0);
    paint_all();
    EXPECT_EQ(grid->top_row(), 40);
}

// ---- selection and keys ----

TEST_F(FlexGridTest, RowLabelsDoNothingAndColumnLabelsAreNotPressableByDefault)
{
    make();
    click(2, 2);
    // The click has sent notices of its own, which must not count against the label press.
    log().notifies.clear();
    const ORVAFlexGridSelection before = grid->selection();
    // At y = 112 this is the label of row 5, away from the selected row, so a selection made by
    // the label would show.
    send_mouse(*grid, platform::WM_LBUTTONDOWN, 20, 18 + 5 * 18 + 4);
    send_mouse(*grid, platform::WM_LBUTTONUP, 20, 18 + 5 * 18 + 4);
    EXPECT_EQ(grid->selection(), before);
    EXPECT_TRUE(log().notifies.empty());
    send_mouse(*grid, platform::WM_LBUTTONDOWN, 100, 5);
    // A pressable label would enter a tracking mode on the button press, as the labels with their
    // own hook do further down.
    EXPECT_EQ(grid->track_mode(), 0);
    send_mouse(*grid, platform::WM_LBUTTONUP, 100, 5);
}

TEST_F(FlexGridTest, CtrlClicksAddRangesAndTabCyclesThem)
{
    make();
    click(1, 1);
    // The grid takes Ctrl from the key state and not from the flags of the mouse message, which
    // are zero in these clicks.
    table.set_key_state(platform::VK_CONTROL, true);
    click(3, 2);
    click(5, 0);
    table.set_key_state(platform::VK_CONTROL, false);
    // Three clicks make four entries: entry 0 is always present, and the chosen ranges follow from
    // index 1.
    ASSERT_EQ(grid->selection_list().size(), 4u);
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{5, 0}));
    EXPECT_EQ(grid->selection_list()[1].range, ORVAFlexGridRange(1, 1));
    EXPECT_EQ(grid->selection_list()[2].range, ORVAFlexGridRange(3, 2));
    EXPECT_EQ(grid->selection_list()[3].range, ORVAFlexGridRange(5, 0));
    // Tab starts at the last clicked range, so the first press wraps round to the first one. It
    // moves the current cell and leaves the ranges as they are.
    const ORVAFlexGridPos cycle[] = {{1, 1}, {3, 2}, {5, 0}, {1, 1}};
    for (const auto &p : cycle)
    {
        key(platform::VK_TAB);
        EXPECT_EQ(grid->selection().pos, p);
    }
    EXPECT_EQ(grid->selection_list().size(), 4u);
}

// A new range that covers the last one takes its place, as happens while a drag grows. A range
// with the same area is ignored even if its corners are given in the other order, and a separate
// one is added.
TEST_F(FlexGridTest, AppendingReplacesAGrowingRangeAndIgnoresAnEqualOne)
{
    make();
    grid->append_selection_list(ORVAFlexGridRange(1, 1));
    grid->append_selection_list(ORVAFlexGridRange(2, 2, 1, 1));
    ASSERT_EQ(grid->selection_list().size(), 2u);
    EXPECT_EQ(grid->selection_list()[1].range, ORVAFlexGridRange(2, 2, 1, 1));
    // The same four cells as (2, 2, 1, 1), with the corners swapped.
    grid->append_selection_list(ORVAFlexGridRange(1, 1, 2, 2));
    EXPECT_EQ(grid->selection_list().size(), 2u);
    grid->append_selection_list(ORVAFlexGridRange(4, 4));
    EXPECT_EQ(grid->selection_list().size(), 3u);
    EXPECT_TRUE(grid->is_selection_row(4));
    grid->pop_back_selection_list();
    EXPECT_FALSE(grid->is_selection_row(4));
    // Clearing keeps entry 0, hence a size of 1. The list as it was just before can then be
    // brought back, without the range popped earlier.
    grid->clear_selection_list();
    EXPECT_EQ(grid->selection_list().size(), 1u);
    grid->restore_last_selection_list();
    EXPECT_EQ(grid->selection_list().size(), 2u);
}

TEST_F(FlexGridTest, CtrlArrowsGoToTheEdgesOfTheDataBlocks)
{
    make(4, 10);
    grid->set_string(ORVAFlexGridRange(0, 3, 0, 5), L"data");
    grid->set_selection({0, 0});
    table.set_key_state(platform::VK_CONTROL, true);
    // The data fill columns 3 to 5. From the empty column 0 the jump goes to the first filled one,
    // then to the end of the block, and with nothing beyond it to the last column, 9. Going left
    // from there stops at 5, the nearest data.
    const int expected[] = {3, 5, 9};
    for (int col : expected)
    {
        key(platform::VK_RIGHT);
        EXPECT_EQ(grid->selection().pos.col, col);
    }
    key(platform::VK_LEFT);
    EXPECT_EQ(grid->selection().pos.col, 5);
    table.set_key_state(platform::VK_CONTROL, false);
}

TEST_F(FlexGridTest, TabInAOneColumnTableMovesDown)
{
    make(5, 1);
    grid->set_selection({0, 0});
    key(platform::VK_TAB);
    // There is no column to the right, so Tab goes on to the next row.
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{1, 0}));
}

TEST_F(FlexGridTest, ShiftArrowsExtendOverMergedBlocks)
{
    make();
    // Merges rows 2 and 3 with columns 2 and 3.
    grid->union_cells(ORVAFlexGridRange(2, 2, 3, 3));
    grid->set_selection({1, 2});
    table.set_key_state(platform::VK_SHIFT, true);
    key(platform::VK_DOWN);
    table.set_key_state(platform::VK_SHIFT, false);
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{1, 2}));
    // One step down from (1, 2) would cover rows 1 and 2 of column 2. That cuts through the block,
    // so the range grows to hold all of it, while the current cell stays at the starting point.
    EXPECT_EQ(grid->selection().range, ORVAFlexGridRange(1, 2, 3, 3));
    // A plain move into the block selects the whole block.
    grid->set_selection({1, 3});
    key(platform::VK_DOWN);
    EXPECT_EQ(grid->selection().range, ORVAFlexGridRange(2, 2, 3, 3));
    key(platform::VK_DOWN);
    // The next move starts from the block's lower edge, so it lands on row 4 and not on row 3
    // inside the same block.
    EXPECT_EQ(grid->selection().pos.row, 4);
}

TEST_F(FlexGridTest, ARefusingParentKeepsTheSelectionAndGetsNoChangedNotice)
{
    make();
    grid->set_selection({2, 2});
    log().notifies.clear();
    // The log has to copy the whole extended record, not just its NMHDR part, so that both
    // selections can be read after the message has returned.
    log().record_size = sizeof(ORVAFlexGridNotify);
    // A result other than zero to the changing notice refuses the move. Other notices get 0.
    log().on_notify = [](NMHDR *h) -> LRESULT { return static_cast<int>(h->code) == FGN_SELCHANGING ? 1 : 0; };
    key(platform::VK_DOWN);
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{2, 2}));
    EXPECT_EQ(notify_codes(), std::vector<int>{FGN_SELCHANGING});
    ASSERT_EQ(log().notifies.size(), 1u);
    ORVAFlexGridNotify record;
    // The log keeps plain bytes, so they are copied into a proper record before its fields are
    // read.
    std::memcpy(&record, log().notifies[0].record.data(), sizeof record);
    EXPECT_EQ(record.old_selection.pos, (ORVAFlexGridPos{2, 2}));
    EXPECT_EQ(record.new_selection.pos, (ORVAFlexGridPos{3, 2}));
    EXPECT_EQ(log().notifies[0].id, 55);

    // Without the hook the same key gets through, and the changed notice follows the changing one.
    log().on_notify = nullptr;
    log().notifies.clear();
    key(platform::VK_DOWN);
    EXPECT_EQ(notify_codes(), (std::vector<int>{FGN_SELCHANGING, FGN_SELCHANGED}));
}

TEST_F(FlexGridTest, KeyMovesInModesThreeAndFourSendNothing)
{
    make();
    for (int mode : {3, 4})
    {
        ORVAFlexGridConfig c = grid->get_config();
        c.selection_mode = mode;
        grid->set_config(c);
        log().notifies.clear();
        // Taken after the new configuration is set, so the comparison covers the keys alone.
        const ORVAFlexGridSelection before = grid->selection();
        for (int vk : {platform::VK_DOWN, platform::VK_RIGHT, platform::VK_NEXT, platform::VK_TAB})
            key(vk);
        EXPECT_EQ(grid->selection(), before) << mode;
        EXPECT_TRUE(log().notifies.empty()) << mode;
    }
}

// Top and current row move by the same number of rows, so the current cell keeps its place on the
// screen. With two fixed rows the page is still whatever visible_rows() reports, read before the
// key.
TEST_F(FlexGridTest, PageDownMovesTheTopAndTheCurrentRowTogether)
{
    make(100, 3);
    grid->set_fixed_row(2);
    paint_all();
    grid->set_selection({5, 0});
    const int page = grid->visible_rows();
    const int top = grid->top_row();
    key(platform::VK_NEXT);
    paint_all();
    EXPECT_EQ(grid->selection().pos.row, 5 + page);
    EXPECT_EQ(grid->top_row(), top + page);
}

// ---- painting ----

TEST(FlexGridLabelTest, ColumnLetters)
{
    // There is no letter for zero, so Z is followed by AA and not BA. 26 single letters and 26 *
    // 26 pairs reach up to index 701, which is ZZ.
    const std::pair<int, const wchar_t *> rows[] = {{0, L"A"},   {25, L"Z"},  {26, L"AA"},
                                                    {51, L"AZ"}, {52, L"BA"}, {701, L"ZZ"}};
    for (const auto &[col, text] : rows)
        EXPECT_EQ(CORVAFlexGridCtrl::column_label(col), text) << col;
    // The label has two letters at most. At 702 the first one would be number 26 counted from A,
    // and the character code after Z is '['.
    EXPECT_EQ(CORVAFlexGridCtrl::column_label(702)[0], L'[');
}

TEST_F(FlexGridTest, PaintsLabelsTextsColoursAndRuledLines)
{
    make(12, 704);
    grid->set_string(ORVAFlexGridRange(0, 0), L"Plain text");
    grid->set_string(ORVAFlexGridRange(1, 1), L"two\nlines");
    grid->set_align(ORVAFlexGridRange(1, 1), 18);
    // 45 units are 60 pixels, which is where the 60 in the positions below comes from.
    grid->set_height(1, 45.0f);
    grid->set_back_color(ORVAFlexGridRange(2, 0, 2, 2), rgb{255, 255, 160});
    grid->set_fore_color(ORVAFlexGridRange(2, 0), rgb{200, 0, 0});
    grid->set_string(ORVAFlexGridRange(2, 0), L"red");
    grid->set_lines(ORVAFlexGridRange(4, 1), 15);
    paint_all();
    const HWND w = *grid;
    // A ruled-line box round (4, 1): left edge at x 143, top at y 18 + 18 + 60 + 36 - 1.
    const int top4 = 18 + 18 + 60 + 2 * 18;
    EXPECT_EQ(pixel(w, 143, top4 + 5), RGB(0, 0, 0));
    EXPECT_EQ(pixel(w, 180, top4 - 1), RGB(0, 0, 0));
    // No ruled lines elsewhere: the grid line colour.
    EXPECT_EQ(pixel(w, 143, top4 + 18 + 5), table.sys_color(platform::COLOR_BTNFACE));
    EXPECT_EQ(pixel(w, 200, 18 + 18 + 60 + 5), RGB(255, 255, 160));
    // The two lines of (1, 1) centred by their height: ink as far above the middle as below.
    const int cell_top = 36, cell_bottom = 36 + 60;
    // The rows of the cell are scanned for pixels that differ from white, and the first and last
    // of them enclose the text. The strip from x 150 to 210 stays clear of the vertical lines at
    // 143 and 215.
    int first = -1, last = -1;
    // The cell's last pixel row is its grid line.
    for (int y = cell_top; y < cell_bottom - 1; ++y)
        if (count_other(w, RECT{150, y, 210, y + 1}, RGB(255, 255, 255)) > 0)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2.0, (cell_top + cell_bottom - 1) / 2.0, 3.0);
    // Ink over more than 18 pixels in height shows that the line break was honoured, as one line
    // would not reach that far.
    EXPECT_GT(last - first, 18);
    save_png(w, "start");
    grid->scroll_col(700);
    grid->request_redraw();
    paint_all();
    EXPECT_EQ(grid->left_col(), 700);
    save_png(w, "columns_700");
}

TEST_F(FlexGridTest, AMergedBlockScrolledPartlyAwayIsDrawnFromItsFirstVisibleRow)
{
    make(20, 4);
    grid->union_cells(ORVAFlexGridRange(2, 1, 7, 2));
    grid->set_string(ORVAFlexGridRange(2, 1), L"Merged");
    grid->set_align(ORVAFlexGridRange(2, 1), 18);
    grid->set_lines(ORVAFlexGridRange(2, 1), 15);
    grid->set_back_color(ORVAFlexGridRange(2, 1), rgb{255, 200, 200});
    // This cell is covered by the merged block, so its colour shows just when it becomes the first
    // visible row.
    grid->set_back_color(ORVAFlexGridRange(4, 1), rgb{200, 255, 200});
    paint_all();
    const HWND w = *grid;
    // Unscrolled, the anchor paints: its colour and its ruled lines.
    EXPECT_EQ(pixel(w, 160, 18 + 2 * 18 + 5), RGB(255, 200, 200));
    EXPECT_EQ(pixel(w, 143, 18 + 3 * 18), RGB(0, 0, 0));
    save_png(w, "top");
    grid->scroll_row(4);
    grid->request_redraw();
    paint_all();
    EXPECT_EQ(grid->top_row(), 4);
    // The first visible cell (4, 1) paints the whole block in its colour; it has no ruled lines.
    EXPECT_EQ(pixel(w, 160, 18 + 5), RGB(200, 255, 200));
    // Column 2 and a lower row: the colour fills the block's whole visible part, not just the cell
    // it comes from.
    EXPECT_EQ(pixel(w, 250, 18 + 60), RGB(200, 255, 200));
    EXPECT_NE(pixel(w, 143, 18 + 20), RGB(0, 0, 0));
    // The anchor's text centred on the whole block, which starts 36 pixels above the area.
    const int middle = 18 - 36 + 108 / 2;
    EXPECT_GT(count_other(w, RECT{150, middle - 8, 290, middle + 8}, RGB(200, 255, 200)), 0);
    EXPECT_EQ(count_other(w, RECT{150, middle + 12, 280, middle + 30}, RGB(200, 255, 200)), 0);
    save_png(w, "scrolled");
}

TEST_F(FlexGridTest, ImagesFromTheListAndNoneForIndexMinusOne)
{
    make(4, 4);
    platform::ui::CDC screen;
    screen.CreateCompatibleDC(nullptr);
    platform::ui::CDC strip_dc;
    strip_dc.CreateCompatibleDC(&screen);
    platform::ui::CBitmap strip;
    strip.CreateCompatibleBitmap(&screen, 16, 15);
    platform::ui::CBitmap *old = strip_dc.SelectObject(&strip);
    strip_dc.FillSolidRect(0, 0, 16, 15, RGB(0, 0, 220));
    // The bitmap is taken out of the device context before it goes into the image list, since a
    // bitmap still selected there cannot be relied on as a source.
    strip_dc.SelectObject(old);
    platform::ui::CImageList images;
    ASSERT_TRUE(images.Create(16, 15, platform::ui::ILC_COLOR24, 1, 1));
    ASSERT_EQ(images.Add(&strip, nullptr), 0);
    grid->set_image_list(&images);
    // 30 units are 40 pixels, so row 0 runs from y = 18 to 58 and row 1 from 58 to 98.
    grid->set_height(0, 30.0f);
    grid->set_height(1, 30.0f);
    grid->set_string(ORVAFlexGridRange(0, 0, 1, 0), L"WWW");
    grid->set_image(ORVAFlexGridRange(0, 0), 0);
    grid->set_image(ORVAFlexGridRange(1, 0), -1);
    paint_all();
    const HWND w = *grid;
    // The image at the cell's top-left, the text drawn over it.
    EXPECT_GT(count_colour(w, RECT{72, 18, 88, 33}, RGB(0, 0, 220)), 100);
    EXPECT_EQ(count_colour(w, RECT{72, 58, 144, 98}, RGB(0, 0, 220)), 0);
    EXPECT_GT(count_other(w, RECT{72, 58, 110, 98}, RGB(255, 255, 255)), 0);
    save_png(w);
    // The image list is local and ends before the grid, which is a member of the fixture, so the
    // grid has to let go of it here.
    grid->set_image_list(nullptr);
}

TEST_F(FlexGridTest, TheFrameLosesItsHandleOutsideTheAreaAndGreysWithoutFocus)
{
    make(30, 8);
    // The fill handle belongs to editing: with the hook refusing, the grid offers none.
    grid->editable = true;
    grid->SetFocus();
    grid->set_selection({3, 0});
    paint_all();
    const HWND w = *grid;
    // The fill handle at the bottom-right corner of (3, 0).
    EXPECT_EQ(pixel(w, 141, 18 + 4 * 18 - 1), RGB(0, 0, 0));
    save_png(w, "handle");
    // The half-visible row: its bottom lies outside the data area, so no handle, no shortening.
    const int row = grid->visible_rows();
    grid->set_selection({row, 0});
    paint_all();
    EXPECT_EQ(grid->top_row(), 0);
    const int bottom = 18 + (row + 1) * 18;
    // With a handle x = 141 would be black. Without one the frame's right side, at x = 142, runs
    // on down to the corner.
    EXPECT_NE(pixel(w, 141, bottom - 2), RGB(0, 0, 0));
    EXPECT_EQ(pixel(w, 142, bottom - 2), RGB(0, 0, 0));
    save_png(w, "no_handle");
    host->SetFocus();
    paint_all();
    // Giving the focus to the parent changes the frame's colour and not its place, so the same
    // pixel is read again.
    EXPECT_EQ(pixel(w, 142, bottom - 2), table.sys_color(platform::COLOR_INACTIVECAPTION));
    save_png(w, "inactive");
}

TEST_F(FlexGridTest, FittingTheRowLabelColumnInStoredModeGivesEightPixels)
{
    make();
    // Index -1 addresses the column of row labels. Its width of 6 units is 8 pixels.
    grid->adjust_cell_widths(-1);
    EXPECT_EQ(grid->get_config().header_width, 6.0f);
    EXPECT_EQ(grid->header_pixel_width(), 8);
    grid->set_string(ORVAFlexGridRange(2, 1), L"a rather long text that needs room");
    grid->adjust_cell_widths(1);
    EXPECT_GT(grid->container().col_pixels(1), 100);
    paint_all();
    save_png(*grid);
}

// Virtual labels: split row labels, sort marks, pressable column labels with a flat header style.
class label_grid : public CORVAFlexGridCtrl
{
public:
    bool get_label_string(int32_t row, int32_t col, std::wstring &text) override
    {
        // The \x07 divides the label into its two parts. It stands in a literal of its own,
        // because in "\x07ab" the letters a and b would be read as further hex digits of the
        // escape.
        text = row >= 0 ? std::to_wstring(row + 1) + L"\x07" + L"ab" : L"Col " + std::to_wstring(col);
        return true;
    }
    bool get_disp_string(int32_t row, int32_t col, std::wstring &text) override
    {
        text = std::to_wstring(row) + L":" + std::to_wstring(col);
        return true;
    }
    // The sign gives the direction: column 0 and column 1 get opposite marks and the others none.
    int get_sort_mark(int32_t col) override { return col == 0 ? 1 : col == 1 ? -1 : 0; }
    // This is what makes the column labels pressable.
    bool no_sort_header() override { return false; }
    void on_click_column_header(int32_t col) override { clicked.push_back(col); }
    std::vector<int> clicked;
};

TEST_F(FlexGridTest, VirtualLabelsWithSortMarksSplitTextsAndPresses)
{
    label_grid labels;
    ASSERT_TRUE(labels.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), host.get(), 56));
    ORVAFlexGridConfig c = labels.get_config();
    c.virtual_mode = true;
    c.header_style = 0;
    labels.set_config(c);
    labels.resize(50, 6);
    paint_all();
    const HWND w = labels;
    const COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    // Flat labels: a shadow line at the bottom and right; the sort triangles right of the text.
    EXPECT_EQ(pixel(w, 250, 17), shadow);
    EXPECT_EQ(pixel(w, 143, 8), shadow);
    // Column 0 ends at x = 144. The triangle is looked for from x = 133 to 139, near the right
    // edge of the label.
    const int tri = 72 + 72 - 2 - 12;
    EXPECT_GT(count_colour(w, RECT{tri + 3, 4, tri + 10, 14}, shadow), 6);
    save_png(w, "labels");
    send_mouse(w, platform::WM_LBUTTONDOWN, 180, 8);
    // Mode 3 is a pressed label. The click is reported on release, so nothing has been recorded
    // yet.
    EXPECT_EQ(labels.track_mode(), 3);
    paint_all();
    save_png(w, "pressed");
    send_mouse(w, platform::WM_LBUTTONUP, 180, 8);
    EXPECT_EQ(labels.clicked, std::vector<int>{1});
    // A press moved off the label before the release is no click.
    send_mouse(w, platform::WM_LBUTTONDOWN, 180, 8);
    move_mouse(w, 180, 100, platform::MK_LBUTTON);
    send_mouse(w, platform::WM_LBUTTONUP, 180, 100);
    // Still the single entry of the first press: the second was let go over the cells, at y = 100.
    EXPECT_EQ(labels.clicked, std::vector<int>{1});
    EXPECT_EQ(labels.track_mode(), 0);
}

// Column fitting of a large virtual table reads the cursor while it measures.
class fitting_grid : public label_grid
{
public:
    bool get_disp_string(int32_t row, int32_t col, std::wstring &text) override
    {
        // Text is fetched during the measuring, so this hook sees the cursor that is shown while
        // the fitting runs.
        if (platform::ui::window_table *t = platform::ui::window_table::current())
            cursor_seen = t->cursor();
        return label_grid::get_disp_string(row, col, text);
    }
    int cursor_seen = 0;
};

TEST_F(FlexGridTest, FittingALargeVirtualTableShowsTheWaitCursorAndStopsAtEscape)
{
    fitting_grid fit;
    ASSERT_TRUE(fit.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), host.get(), 57));
    // Resized in stored mode, so that the table's own matrix has the headers a virtual client
    // would supply.
    fit.resize(20000, 3);
    ORVAFlexGridConfig c = fit.get_config();
    c.virtual_mode = true;
    fit.set_config(c);
    paint_all();
    // Escape is down before the fitting begins, so it stops at once and the column keeps its
    // default width of 72 pixels.
    table.set_key_state(platform::VK_ESCAPE, true);
    fit.adjust_cell_widths(1);
    table.set_key_state(platform::VK_ESCAPE, false);
    EXPECT_EQ(fit.cursor_seen, 0);
    EXPECT_EQ(fit.container().col_pixels(1), 72);
    fit.adjust_cell_widths(1);
    EXPECT_EQ(fit.cursor_seen, platform::IDC_WAIT);
    // The wait cursor is gone again once the call has returned.
    EXPECT_EQ(table.cursor(), platform::IDC_ARROW);
    CFont font;
    // The expected width is measured with the cell's own font in the grid's memory context.
    // "19999:1" is the text of the last row in column 1, so all 20,000 rows must have been
    // measured to fit it.
    fit.container().cell_at(0, 1)->format()->font.create_font(font, &fit.get_memdc());
    CFont *old = fit.get_memdc().SelectObject(&font);
    const int widest = fit.get_memdc().GetTextExtent(std::wstring_view(L"19999:1")).cx;
    // The old font goes back in before the local one is destroyed.
    fit.get_memdc().SelectObject(old);
    // The column leaves 4 pixels beside the text and may be at most 3 wider than that.
    EXPECT_GE(fit.container().col_pixels(1), widest + 4);
    EXPECT_LE(fit.container().col_pixels(1), widest + 4 + 3);
}

// ---- editing ----

TEST_F(FlexGridTest, WithTheDefaultHooksNothingIsEditableOrDeletable)
{
    make();
    grid->set_string(ORVAFlexGridRange(0, 0), L"keep");
    grid->set_selection({0, 0});
    grid->SetFocus();
    typed(L'x');
    EXPECT_FALSE(grid->is_editing());
    key(platform::VK_F2);
    EXPECT_FALSE(grid->is_editing());
    key(platform::VK_DELETE);
    EXPECT_EQ(text_at(0, 0), L"keep");
    // The corner of cell (0, 0) is at (144, 36), so this square covers the place where the fill
    // handle would be hit.
    for (int y = 30; y < 40; ++y)
        for (int x = 140; x < 150; ++x)
            EXPECT_NE(hit(x, y).kind, 5);
}

TEST_F(FlexGridTest, TypingF2AndDoubleClicksOpenTheEditor)
{
    make();
    grid->editable = true;
    grid->set_string(ORVAFlexGridRange(1, 1), L"hello");
    grid->set_selection({1, 1});
    grid->SetFocus();
    // A typed character opens the editor with that character in place of the old text. Escape then
    // has to bring "hello" back.
    typed(L'q');
    ASSERT_TRUE(grid->is_editing());
    EXPECT_EQ(editor_text(), L"q");
    key(platform::VK_ESCAPE, *grid->editor());
    EXPECT_FALSE(grid->is_editing());
    EXPECT_EQ(text_at(1, 1), L"hello");

    key(platform::VK_F2);
    ASSERT_TRUE(grid->is_editing());
    // F2 sets the edit mode in which Left moves the caret; the double click below opens the editor
    // without it.
    EXPECT_TRUE(grid->edit_mode());
    EXPECT_EQ(editor_text(), L"hello");
    int start = -1, end = -1;
    grid->editor()->GetSel(start, end);
    // Start and end are equal, so nothing is selected, and 5 is the end of "hello".
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 5);
    paint_all();
    save_png(*grid, "editor");
    // Left moves the caret, Up and Down do nothing.
    key(platform::VK_LEFT, *grid->editor());
    key(platform::VK_UP, *grid->editor());
    key(platform::VK_DOWN, *grid->editor());
    ASSERT_TRUE(grid->is_editing());
    grid->editor()->GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{1, 1}));
    key(platform::VK_ESCAPE, *grid->editor());

    const CPoint p = centre(1, 1);
    // A double click in the middle of "hello": the caret lands inside the text, not at its end.
    platform::ui::CDC measure;
    measure.CreateCompatibleDC(nullptr);
    CFont font;
    grid->container().cell_at(1, 1)->format()->font.create_font(font, &measure);
    measure.SelectObject(&font);
    // The cell starts at x = 144. The click lands just past the measured width of "he", well
    // inside the word, so the caret cannot fall on either end.
    const int x = 72 + 72 + 1 + measure.GetTextExtent(std::wstring_view(L"he")).cx + 1;
    send_mouse(*grid, platform::WM_LBUTTONDBLCLK, x, p.y);
    ASSERT_TRUE(grid->is_editing());
    EXPECT_FALSE(grid->edit_mode());
    grid->editor()->GetSel(start, end);
    EXPECT_GT(start, 0);
    EXPECT_LT(start, 5);
    EXPECT_EQ(start, end);
}

TEST_F(FlexGridTest, ArrowsApplyATypedEditAndAnotherWindowTakingTheFocusAppliesToo)
{
    make();
    grid->editable = true;
    grid->set_selection({0, 0});
    grid->SetFocus();
    typed(L'z');
    // In an edit begun by typing, an arrow key ends it: the text is stored and the selection moves
    // down. After F2 the same key does nothing.
    key(platform::VK_DOWN, *grid->editor());
    EXPECT_FALSE(grid->is_editing());
    EXPECT_EQ(text_at(0, 0), L"z");
    EXPECT_EQ(grid->selection().pos, (ORVAFlexGridPos{1, 0}));

    typed(L'm');
    ASSERT_TRUE(grid->is_editing());
    // Losing the focus ends the edit by applying it, where Escape would discard it.
    host->SetFocus();
    table.run_waiting();
    EXPECT_FALSE(grid->is_editing());
    EXPECT_EQ(text_at(1, 0), L"m");
}

TEST_F(FlexGridTest, VirtualEditsValidateEveryCellBeforeApplyingAny)
{
    make(10, 5);
    ORVAFlexGridConfig c = grid->get_config();
    c.virtual_mode = true;
    grid->set_config(c);
    grid->editable = true;
    grid->set_selection({0, 1});
    // The current cell (0, 1) and this range are edited together, which makes three cells, all in
    // column 1.
    grid->append_selection_list(ORVAFlexGridRange(1, 1, 2, 1));
    paint_all();
    grid->start_edit(0, 1, true, nullptr, false);
    ASSERT_TRUE(grid->is_editing());
    EXPECT_TRUE(grid->end_edit(false));
    // The order matters: all three validations come before the first apply, so a refusal at the
    // last cell would still leave the client's data unchanged. The end notice comes once, with
    // column 1 of five marked.
    EXPECT_EQ(grid->events, (std::vector<std::string>{"V0,1", "V1,1", "V2,1", "A0,1", "A1,1", "A2,1", "E01000"}));
}

TEST_F(FlexGridTest, AFillDragCopiesToTheRowsBelowOnly)
{
    make();
    grid->editable = true;
    grid->set_string(ORVAFlexGridRange(2, 3), L"fill");
    grid->set_selection({2, 3});
    grid->SetFocus();
    paint_all();
    CRect cell;
    // The handle is found at the corner of the cell's bounds, so the test need not compute pixels
    // itself.
    ASSERT_TRUE(grid->get_cell_bound(2, 3, cell));
    EXPECT_EQ(hit(cell.right, cell.bottom).kind, 5);
    send_mouse(*grid, platform::WM_LBUTTONDOWN, cell.right, cell.bottom);
    // Mode 4 is the fill drag; a press inside the cell would begin an ordinary selection instead.
    ASSERT_EQ(grid->track_mode(), 4);
    const CPoint to = centre(5, 3);
    move_mouse(*grid, to.x, to.y, platform::MK_LBUTTON);
    paint_all();
    save_png(*grid, "dragging");
    send_mouse(*grid, platform::WM_LBUTTONUP, to.x, to.y);
    // The source row 2 is not validated. The three targets are validated twice, and no "A" event
    // appears because a stored grid writes its cells itself. The final marks name column 3 of
    // eight.
    EXPECT_EQ(grid->events, (std::vector<std::string>{"V3,3", "V4,3", "V5,3", "V3,3", "V4,3", "V5,3", "E00010000"}));
    for (int r = 3; r <= 5; ++r)
        EXPECT_EQ(text_at(r, 3), L"fill");
    EXPECT_EQ(text_at(6, 3), L"");
    EXPECT_EQ(text_at(1, 3), L"");
}

TEST_F(FlexGridTest, ARefusedValidationChangesNoCellAndARecursiveEndFails)
{
    make();
    grid->editable = true;
    grid->set_selection({0, 0});
    grid->append_selection_list(ORVAFlexGridRange(1, 0, 3, 0));
    // The refused cell is in the middle of the selection, so rows 0 and 1 have passed by the time
    // it is reached. They must stay empty all the same.
    grid->refuse = {2, 0};
    grid->SetFocus();
    typed(L'n');
    ASSERT_TRUE(grid->is_editing());
    EXPECT_FALSE(grid->end_edit(false));
    // After a refusal the editor stays open with its text, which is why the next end_edit() can
    // succeed without typing again.
    EXPECT_TRUE(grid->is_editing());
    for (int r = 0; r <= 3; ++r)
        EXPECT_EQ(text_at(r, 0), L"") << r;
    grid->refuse = {-9, -9};
    grid->recurse = true;
    EXPECT_TRUE(grid->end_edit(false));
    // 0 means the nested call was made and failed, while the outer one still completed and wrote
    // row 3.
    EXPECT_EQ(grid->recursive_result, 0);
    EXPECT_EQ(text_at(3, 0), L"n");
    // Delete empties the whole selection.
    grid->recurse = false;
    // The selection is set up again, so that Delete has the same four cells to empty, each now
    // holding "n".
    grid->set_selection({0, 0});
    grid->append_selection_list(ORVAFlexGridRange(1, 0, 3, 0));
    key(platform::VK_DELETE);
    for (int r = 0; r <= 3; ++r)
        EXPECT_EQ(text_at(r, 0), L"") << r;
}
} // namespace
} // namespace ORVA::flex_tests
