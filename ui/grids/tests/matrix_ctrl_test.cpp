// The matrix control headless on a 400 x 300 window at 96 dpi: its table and addressing, keys and
// scrolling, the picture (PNG) and its hits, widths and tooltips; then editing, the clipboard,
// drag-fill and the undo records, driven by messages.
#include <orva/ui/list_columns.h>
#include <orva/ui/matrix_ctrl.h>

#include "control_test_support.h"
#include "editable_graph_test_support.h"

#include <orva/desktop_utils.h>
#include <orva/frame.h>

#include <platform/ui/clipboard_model.h>
#include <platform/ui/controls.h>

#include <string>
#include <vector>

namespace ORVA::matrix_tests
{
namespace
{
using namespace ORVA::control_tests;

// Every hook call is logged; the edit hooks can be steered.
class logging_matrix : public CORVAMatrixCtrl
{
public:
    using CORVAMatrixCtrl::CORVAMatrixCtrl;
    using CORVAMatrixCtrl::ensurevisible;

    // The base hook is const, which is why the log it writes to is mutable.
    void on_selchanged(int row, int col, int old_row, int old_col) const override
    {
        events.push_back("sel " + std::to_string(row) + "," + std::to_string(col) + " from " +
                         std::to_string(old_row) + "," + std::to_string(old_col));
    }
    // What is put into the output is the text the editor shows. With a prefix it differs from the
    // cell's text; without one the hook changes nothing.
    void on_before_edit(int row, int col, const wchar_t *text, CString &out) override
    {
        events.push_back("before " + std::to_string(row) + "," + std::to_string(col));
        out = before_prefix.empty() ? CString(text) : CString((before_prefix + text).c_str());
    }
    // What is put into the output is the text stored in the cell; here the entered text goes
    // through unchanged.
    void on_after_edit(int row, int col, const wchar_t *text, CString &out) override
    {
        events.push_back("after " + std::to_string(row) + "," + std::to_string(col));
        out = text;
    }
    // Returning false refuses the value: the editor stays open and the cell keeps its text.
    bool on_validate_edit(int row, int col, const wchar_t *) override
    {
        events.push_back("validate " + std::to_string(row) + "," + std::to_string(col));
        return accept;
    }
    void on_after_undo(int row, int col) override
    {
        events.push_back("undo " + std::to_string(row) + "," + std::to_string(col));
    }
    void on_drag_move(int row, int col, int end_row, int end_col) override
    {
        events.push_back("drag " + std::to_string(row) + "," + std::to_string(col) + " to " +
                         std::to_string(end_row) + "," + std::to_string(end_col));
    }

    mutable std::vector<std::string> events;
    std::wstring before_prefix;
    bool accept = true;
};

class MatrixTest : public ControlTest
{
protected:
    // The test's own size matters where bars or clipping are checked. Painting at the end gives
    // the control its first picture and scroll ranges before the test acts on it.
    void make(int width = 400, int height = 300)
    {
        matrix = std::make_unique<logging_matrix>();
        ASSERT_TRUE(matrix->Create(CRect(0, 0, width, height), host.get(), platform::WS_CHILD | platform::WS_VISIBLE));
        paint_all();
    }
    // The modifiers are set before the key is handled and cleared after the queue has run, so each
    // call stands alone.
    void key(int vk, bool ctrl = false, bool shift = false)
    {
        table.set_key_state(platform::VK_CONTROL, ctrl);
        table.set_key_state(platform::VK_SHIFT, shift);
        table.post(matrix->m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
        table.set_key_state(platform::VK_CONTROL, false);
        table.set_key_state(platform::VK_SHIFT, false);
    }
    // Goes to the editor's window, not the matrix, and so needs an open editor.
    void editor_key(int vk)
    {
        table.post(matrix->editor().m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
    }
    void typed(wchar_t c)
    {
        table.post(matrix->m_hWnd, platform::WM_CHAR, c, 0);
        table.run_waiting();
    }
    // The result of the hit test itself is dropped: for a point that hits nothing the test must
    // call it directly.
    matrix_hittest_info hit(int x, int y) const
    {
        matrix_hittest_info info;
        matrix->hittest(POINT{x, y}, client(), info);
        return info;
    }
    CSize client() const
    {
        CRect r;
        matrix->GetClientRect(&r);
        return CSize(r.Width(), r.Height());
    }
    // Cell (row, col) of an unscrolled default matrix: 50-pixel header and columns, 16 + 18 rows.
    static CPoint centre(int row, int col) { return CPoint(50 + (col - 1) * 50 + 25, 16 + (row - 1) * 18 + 9); }
    // Takes its point from centre(), so it hits the right cell only while the matrix is unscrolled
    // and has its default sizes.
    void click(int row, int col)
    {
        const CPoint p = centre(row, col);
        send_mouse(*matrix, platform::WM_LBUTTONDOWN, p.x, p.y, platform::MK_LBUTTON);
        send_mouse(*matrix, platform::WM_LBUTTONUP, p.x, p.y);
    }
    std::wstring editor_text() const
    {
        CStringW text;
        matrix->editor().GetWindowText(text);
        return std::wstring(text.GetString());
    }
    // A missing cell gives a null pointer and an existing blank one an empty text. The marker
    // keeps the two apart in comparisons.
    std::wstring text(int row, int col) const
    {
        const wchar_t *t = matrix->get_text(row, col);
        return t != nullptr ? t : L"<null>";
    }
    void put_clipboard(const std::wstring &text)
    {
        // Copies each wchar_t into one char16_t, which is enough for the ASCII texts these tests
        // use.
        table.clipboard().put_text_from_outside(std::u16string(text.begin(), text.end()));
    }
    std::wstring clipboard_text()
    {
        return std::wstring(CORVAClipboard(matrix->m_hWnd).GetString().GetString());
    }
    // Sizing comes first, because it empties the texts. Each cell then names itself, so cell (3,
    // 2) holds "3.2".
    void fill_small(int rows, int cols)
    {
        matrix->set_rowcol_max(rows, cols);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                matrix->set_text(r, c, (std::to_wstring(r) + L"." + std::to_wstring(c)).c_str());
        paint_all();
    }

    // Rows count from 1, so an unscrolled matrix answers 1 and not 0.
    int vpos()
    {
        platform::ui::SCROLLINFO v{};
        v.fMask = platform::SIF_ALL;
        table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, v);
        return v.nPos;
    }

    std::unique_ptr<logging_matrix> matrix;
};

// ---- the table ----

TEST_F(MatrixTest, ANewControlHasAHundredByAHundredCellsWithLabelledHeaders)
{
    // The control is taken as created, with no size set, to see its defaults.
    make();
    EXPECT_EQ(matrix->get_row_max(), 100);
    EXPECT_EQ(matrix->get_col_max(), 100);
    EXPECT_EQ(text(0, 0), L"");
    EXPECT_EQ(text(1, 0), L"1");
    EXPECT_EQ(text(100, 0), L"100");
    const struct
    {
        // A label is column - 1 written in base 26 with A as the digit zero. Column 27 gives 26 =
        // 1 * 26 + 0, so "BA"; column 53 gives 52 = 2 * 26 + 0, so "CA".
        int col;
        const wchar_t *label;
    } labels[] = {{1, L"A"}, {26, L"Z"}, {27, L"BA"}, {28, L"BB"}, {52, L"BZ"}, {53, L"CA"}};
    for (const auto &l : labels)
        EXPECT_EQ(text(0, l.col), l.label) << l.col;
    int row = 0, col = 0;
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(table.class_style(*matrix) & 0x400Bu, 0x400Bu);
    EXPECT_NE(matrix->GetStyle() & platform::WS_BORDER, 0u);
    EXPECT_NE(matrix->GetStyle() & platform::WS_TABSTOP, 0u);

    // Setting the size starts the table afresh: even the default header labels are gone, and the
    // loops below include row 0 and column 0 for that reason.
    matrix->set_rowcol_max(3, 2);
    EXPECT_EQ(matrix->get_row_max(), 3);
    EXPECT_EQ(matrix->get_col_max(), 2);
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 2; ++c)
            EXPECT_EQ(text(r, c), L"") << r << "," << c;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
        {
            EXPECT_EQ(matrix->get_cell_type(r, c), 2);
            EXPECT_EQ(matrix->get_text_align(r, c), 2);
            EXPECT_FALSE(matrix->get_readonly(r, c));
            EXPECT_TRUE(matrix->get_editable(r, c));
            EXPECT_EQ(matrix->get_back_color(r, c), table.sys_color(platform::COLOR_WINDOW));
        }
    // One step past the last row or column there is no cell, and the text is null rather than
    // empty.
    EXPECT_EQ(text(4, 1), L"<null>");
    EXPECT_EQ(text(1, 3), L"<null>");
}

// The "columns" attribute of the resource file sets the matrix's own headers, widths and column
// alignments; columns beyond the matrix are left out.
TEST_F(MatrixTest, ColumnSetUpFromTheAttributeReachesTheMatrixOwnOperations)
{
    make();
    ASSERT_TRUE(matrix->set_rowcol_max(3, 2));
    // Three columns are described for a matrix of two. The call still succeeds, sets up the first
    // two and does not widen the matrix.
    ASSERT_TRUE(InitMatrixColumns(*matrix, L"Name,60;Value,40,right;Unit,30,center", 3, false, 0, 1));
    EXPECT_EQ(text(0, 1), L"Name");
    EXPECT_EQ(text(0, 2), L"Value");
    EXPECT_EQ(matrix->get_width(1), 60);
    EXPECT_EQ(matrix->get_width(2), 40);
    EXPECT_EQ(matrix->get_text_align(0, 1), matrix_cell::align_left);
    EXPECT_EQ(matrix->get_text_align(0, 2), matrix_cell::align_right);
    EXPECT_EQ(matrix->get_col_max(), 2) << "the third column is beyond the matrix";
}

TEST_F(MatrixTest, AddressesOutsideTheMatrixChangeNothing)
{
    make();
    matrix->set_rowcol_max(3, 2);
    const struct
    {
        // One step past either end, negative numbers, and header addresses whose row or column
        // does not exist.
        int row, col;
    } outside[] = {{4, 1}, {1, 3}, {-1, 1}, {1, -1}, {0, 3}, {4, 0}};
    for (const auto &o : outside)
    {
        EXPECT_FALSE(matrix->set_text(o.row, o.col, L"x")) << o.row << "," << o.col;
        EXPECT_FALSE(matrix->set_text_align(o.row, o.col, 4, false));
        EXPECT_FALSE(matrix->set_back_color(o.row, o.col, 0x123456));
        // Reading such an address is allowed and answers with the defaults of an ordinary cell.
        EXPECT_EQ(matrix->get_text_align(o.row, o.col), 2);
        EXPECT_EQ(matrix->get_cell_type(o.row, o.col), 2);
        EXPECT_FALSE(matrix->get_value_bool(o.row, o.col));
    }
    // The corner is inside the matrix but takes no cell type, unlike the other header addresses.
    EXPECT_FALSE(matrix->set_cell_type(0, 0, 3));
    EXPECT_FALSE(matrix->set_width(3, 10));
    EXPECT_FALSE(matrix->set_height(4, 10));
    EXPECT_EQ(matrix->get_width(3), 0);
    EXPECT_EQ(matrix->get_back_color(9, 9), table.sys_color(platform::COLOR_WINDOW));
    EXPECT_EQ(matrix->get_text_color(9, 9), table.sys_color(platform::COLOR_WINDOWTEXT));
}

TEST_F(MatrixTest, WholeColumnAndRowSettingsAndTheCellsThatFollowThem)
{
    make();
    matrix->set_rowcol_max(3, 3);
    // The column set-up of the resource columns: header text, width, alignment.
    EXPECT_TRUE(matrix->set_text(0, 2, L"Name"));
    EXPECT_TRUE(matrix->set_width(2, 80));
    // Row 0 addresses the whole column. The alignment goes to the header and the column's record,
    // and with keep false the cells are switched to follow that record.
    EXPECT_TRUE(matrix->set_text_align(0, 2, 4, false));
    EXPECT_EQ(text(0, 2), L"Name");
    EXPECT_EQ(matrix->get_width(2), 80);
    EXPECT_EQ(matrix->get_text_align(0, 2), 4);
    EXPECT_EQ(matrix->column_info(2).default_alignment, 4);
    for (int r = 1; r <= 3; ++r)
    {
        // Stored 1 means that the cell takes its alignment from the column, while the untouched
        // column 1 still has the default 2.
        EXPECT_EQ(matrix->get_text_align(r, 2), 1);
        EXPECT_EQ(matrix->get_text_align(r, 1), 2);
    }
    EXPECT_TRUE(matrix->set_text_align(1, 2, 2, false));
    // A cell given its own alignment no longer follows the column; its neighbour below still does.
    EXPECT_EQ(matrix->get_text_align(1, 2), 2);
    EXPECT_EQ(matrix->get_text_align(2, 2), 1);
    // keep leaves the cells alone.
    EXPECT_TRUE(matrix->set_text_align(0, 3, 3, true));
    EXPECT_EQ(matrix->get_text_align(1, 3), 2);
    // Column 0 addresses the whole row in the same way. The cells then store 0, which points at
    // the row's record instead of the column's.
    EXPECT_TRUE(matrix->set_text_align(2, 0, 3, false));
    EXPECT_EQ(matrix->get_text_align(2, 0), 3);
    EXPECT_EQ(matrix->get_text_align(2, 1), 0);

    EXPECT_TRUE(matrix->set_cell_type(0, 1, 3));
    // The stored type is the pointer 1, and the effective type is the 3 found in the column's
    // record. For the row set below, the stored value is 0 and the effective one again 3.
    EXPECT_EQ(matrix->get_cell_type(1, 1), 1);
    EXPECT_EQ(matrix->effective_cell_type(1, 1), 3);
    EXPECT_TRUE(matrix->set_cell_type(3, 0, 3));
    EXPECT_EQ(matrix->get_cell_type(3, 2), 0);
    EXPECT_EQ(matrix->effective_cell_type(3, 2), 3);

    EXPECT_TRUE(matrix->set_back_color(0, 3, 0x00FF00));
    EXPECT_EQ(matrix->get_back_color(2, 3), 0x00FF00u);
    EXPECT_TRUE(matrix->set_text_color(1, 0, 0x0000FF));
    EXPECT_EQ(matrix->get_text_color(1, 3), 0x0000FFu);
    EXPECT_EQ(matrix->get_text_color(2, 3), table.sys_color(platform::COLOR_WINDOWTEXT));

    // A value is the exact text "true".
    EXPECT_TRUE(matrix->set_value(1, 1, true));
    EXPECT_EQ(text(1, 1), L"true");
    EXPECT_TRUE(matrix->get_value_bool(1, 1));
    // The comparison is exact, so the same word in capitals counts as false.
    matrix->set_text(1, 1, L"TRUE");
    EXPECT_FALSE(matrix->get_value_bool(1, 1));
    // A header cell takes no boolean value.
    EXPECT_FALSE(matrix->set_value(0, 1, true));
}

TEST_F(MatrixTest, ACellPointingAtAnUnsetRecordIsPlainLeftAlignedText)
{
    make();
    matrix->set_rowcol_max(2, 2);
    // The alignment now points at the row's record and the type at the column's, though neither
    // has been given a value. The effective type falls back to 0.
    matrix->set_text_align(1, 1, 0, false);
    EXPECT_TRUE(matrix->set_cell_type(1, 1, 1));
    EXPECT_EQ(matrix->effective_cell_type(1, 1), 0);
    // Painting such a cell draws its background only; it must not reach a missing record.
    paint_all();
    // Asking for a column or row outside the two by two table gives the default sizes, 50 and 18.
    EXPECT_EQ(matrix->column_info(7).size, 50);
    EXPECT_EQ(matrix->row_info(9).size, 18);
}

TEST_F(MatrixTest, AppendedRowsTakeTypeAndAlignmentFromAboveAndDeletionMovesTheCurrentCell)
{
    make();
    matrix->set_rowcol_max(3, 2);
    // The type is set on the column, so its cells hold the pointer 1. The appended row copies the
    // pointer and thereby follows the column too.
    matrix->set_cell_type(0, 1, 3);
    matrix->set_back_color(3, 1, 0x0000FF);
    matrix->set_readonly(3, 1, true);
    matrix->set_text_align(3, 2, 4, false);
    matrix->append_row();
    EXPECT_EQ(matrix->get_row_max(), 4);
    EXPECT_EQ(matrix->get_cell_type(4, 1), 1);
    EXPECT_EQ(matrix->effective_cell_type(4, 1), 3);
    EXPECT_EQ(matrix->get_text_align(4, 2), 4);
    // Colour and read-only belong to the one cell and are not carried over to the new row.
    EXPECT_EQ(matrix->get_back_color(4, 1), table.sys_color(platform::COLOR_WINDOW));
    EXPECT_FALSE(matrix->get_readonly(4, 1));
    EXPECT_EQ(matrix->get_height(4), 18);

    matrix->set_rowcol_max(3, 1);
    for (int r = 1; r <= 3; ++r)
        matrix->set_text(r, 0, (L"row" + std::to_wstring(r)).c_str());
    matrix->set_height(3, 30);
    // The current cell is in the row below the one to be deleted. The log is cleared afterwards,
    // so that only the deletion's own report is counted.
    matrix->set_pos(3, 1);
    matrix->events.clear();
    matrix->delete_row(2);
    EXPECT_EQ(matrix->get_row_max(), 2);
    // The old row 3 moves up with its header text and its height of 30, and the current cell goes
    // with it from 3 to 2.
    EXPECT_EQ(text(2, 0), L"row3");
    EXPECT_EQ(matrix->get_height(2), 30);
    int row = 0, col = 0;
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    ASSERT_EQ(matrix->events.size(), 1u);
    EXPECT_EQ(matrix->events[0], "sel 2,1 from 3,1");
    // Out of range: nothing, no hook.
    matrix->delete_row(3);
    // Row 0 is the header and cannot be deleted; row 3 no longer exists.
    matrix->delete_row(0);
    EXPECT_EQ(matrix->get_row_max(), 2);
    EXPECT_EQ(matrix->events.size(), 1u);
}

TEST_F(MatrixTest, KeysMoveTheCurrentCellAndJumpWithCtrl)
{
    make();
    matrix->set_rowcol_max(30, 12);
    paint_all();
    struct step
    {
        int vk;
        bool ctrl;
        int row, col;
        // False where the key has nowhere to go: at the edge the cell stays and no selection
        // change is reported.
        bool hook;
    } const steps[] = {
        {platform::VK_DOWN, false, 2, 1, true},  {platform::VK_RETURN, false, 3, 1, true},
        {platform::VK_RIGHT, false, 3, 2, true}, {platform::VK_UP, false, 2, 2, true},
        {platform::VK_LEFT, false, 2, 1, true},  {platform::VK_LEFT, false, 2, 1, false},
        {platform::VK_DOWN, true, 30, 1, true},  {platform::VK_DOWN, false, 30, 1, false},
        {platform::VK_RIGHT, true, 30, 12, true}, {platform::VK_LEFT, true, 30, 1, true},
        {platform::VK_UP, true, 1, 1, true},
    };
    // The steps build on one another, each starting where the last one ended, so their order
    // matters.
    for (const step &s : steps)
    {
        matrix->events.clear();
        key(s.vk, s.ctrl);
        int row = 0, col = 0;
        matrix->get_pos(row, col);
        EXPECT_EQ(row, s.row) << s.vk << " ctrl " << s.ctrl;
        EXPECT_EQ(col, s.col) << s.vk << " ctrl " << s.ctrl;
        EXPECT_EQ(matrix->events.size(), s.hook ? 1u : 0u) << s.vk;
    }
    // Page Down steps by the fully visible rows.
    paint_all();
    platform::ui::SCROLLINFO v{};
    v.fMask = platform::SIF_ALL;
    table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, v);
    key(platform::VK_NEXT);
    int row = 0, col = 0;
    matrix->get_pos(row, col);
    // The page size of the bar is the number of fully visible rows. The steps above ended on row
    // 1, so one page lands on 1 + nPage.
    EXPECT_EQ(row, 1 + static_cast<int>(v.nPage));
}

TEST_F(MatrixTest, EnsureVisibleLeavesAWellVisibleCellAloneAndScrollsToOthers)
{
    make();
    matrix->set_rowcol_max(40, 20);
    paint_all();
    platform::ui::SCROLLINFO v{}, h{};
    v.fMask = h.fMask = platform::SIF_ALL;
    table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, v);
    table.get_scroll_info(matrix->m_hWnd, platform::SB_HORZ, h);
    const int vp = static_cast<int>(v.nPage), hp = static_cast<int>(h.nPage);
    ASSERT_GT(vp, 3);
    ASSERT_GT(hp, 3);
    // False means that nothing had to be done: cell (2, 2) is comfortably inside the view.
    EXPECT_FALSE(matrix->ensurevisible(2, 2));
    platform::ui::SCROLLINFO after{};
    after.fMask = platform::SIF_ALL;
    table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, after);
    EXPECT_EQ(after.nPos, v.nPos);
    EXPECT_EQ(after.nPage, v.nPage);
    // The last fully visible row: true, but the rows stay.
    EXPECT_TRUE(matrix->ensurevisible(vp, 1));
    EXPECT_EQ(vpos(), 1);
    // Below it: the row becomes the last visible one.
    EXPECT_TRUE(matrix->ensurevisible(vp + 5, 1));
    // Row vp + 5 becomes the last of vp visible rows, so the first one is (vp + 5) - vp + 1 = 6.
    EXPECT_EQ(vpos(), 6);
    EXPECT_TRUE(matrix->ensurevisible(20, 20));
    // The picture reads the origin back from the bars.
    matrix->set_text(1, 1, L"");
    paint_all();
    // Column 20 is the last of hp full columns, hence the first at 20 - hp + 1; the rows follow
    // the same sum.
    EXPECT_EQ(matrix->get_left_col(), 20 - hp + 1);
    EXPECT_EQ(matrix->get_top_row(), 20 - vp + 1);
    EXPECT_TRUE(matrix->ensurevisible(1, 1));
    matrix->set_text(1, 1, L"");
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 1);
    EXPECT_EQ(matrix->get_left_col(), 1);
    // Row 41 does not exist in a matrix of 40 rows.
    EXPECT_FALSE(matrix->ensurevisible(41, 1));
}

TEST_F(MatrixTest, ScrollBarsMoveTheOriginAndTheWheelStepsOneLine)
{
    make();
    matrix->set_rowcol_max(40, 20);
    paint_all();
    matrix->SendMessage(platform::WM_VSCROLL, platform::SB_LINEDOWN);
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 2);
    // A thumb position is taken as the row number itself, so position 10 makes row 10 the first
    // one.
    matrix->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 10));
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 10);
    // The distance of -360 is three wheel notches, and the view still moves by a single row, from
    // 10 to 11. The cast packs the negative distance into the 16-bit high word.
    matrix->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-360)));
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 11);
    matrix->SendMessage(platform::WM_HSCROLL, platform::SB_LINEDOWN);
    paint_all();
    EXPECT_EQ(matrix->get_left_col(), 2);
    EXPECT_TRUE(matrix->set_top_row(500));
    // The first row is limited to the last existing one, and the first column below to 1; both
    // calls still answer true.
    EXPECT_EQ(matrix->get_top_row(), 40);
    EXPECT_TRUE(matrix->set_left_col(-3));
    EXPECT_EQ(matrix->get_left_col(), 1);
}

// ---- the picture and its hits ----

TEST_F(MatrixTest, PaintsHeadersCellsAndTheCurrentCellInItsBlends)
{
    make();
    matrix->set_rowcol_max(20, 10);
    matrix->set_text(0, 0, L"#");
    for (int c = 1; c <= 10; ++c)
        matrix->set_text(0, c, matrix_data_container::column_label(c).c_str());
    for (int r = 1; r <= 20; ++r)
        matrix->set_text(r, 0, std::to_wstring(r).c_str());
    matrix->set_text(1, 2, L"left");
    matrix->set_text(2, 2, L"centre");
    matrix->set_text_align(2, 2, 3, false);
    matrix->set_text(3, 2, L"right");
    matrix->set_text_align(3, 2, 4, false);
    matrix->set_cell_type(0, 4, 3);
    matrix->set_text_align(0, 4, 3, false);
    matrix->set_value(1, 4, true);
    matrix->set_back_color(4, 0, 0xC0FFFF);
    // Cell (2, 3) is left without text, so the tint of the current cell can be read from its
    // background.
    matrix->set_pos(2, 3);
    matrix->SetFocus();
    paint_all();
    save_png(matrix->m_hWnd, "focused");

    const COLORREF window = table.sys_color(platform::COLOR_WINDOW);
    const COLORREF highlight = table.sys_color(platform::COLOR_HIGHLIGHT);
    const COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    auto blend = [](COLORREF a, COLORREF b) {
        // Each channel is the mean of the two colours and then the mean of that and white, in
        // whole numbers. For 255 and 0 this gives 127 and then (127 + 255) / 2 = 191.
        auto ch = [&](int s) { return ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2 + 255) / 2 << s; };
        return ch(0) | ch(8) | ch(16);
    };
    // Sizes at 96 dpi: 50-pixel row headers, 16-pixel column headers, 18 x 50 cells.
    EXPECT_EQ(matrix->get_width(0), 50);
    EXPECT_EQ(matrix->get_height(0), 16);
    EXPECT_EQ(matrix->get_width(1), 50);
    EXPECT_EQ(matrix->get_height(1), 18);
    RECT cell;
    ASSERT_TRUE(matrix->cell_rect(2, 3, cell));
    // The left edge is the 50-pixel row header plus two columns, 50 + 2 * 50 = 150; the top is the
    // 16-pixel header plus one row, 16 + 18 = 34.
    EXPECT_EQ(cell.left, 150);
    EXPECT_EQ(cell.top, 34);
    EXPECT_EQ(cell.right, 200);
    EXPECT_EQ(cell.bottom, 52);
    EXPECT_EQ(pixel(*matrix, 155, 40), blend(window, highlight));
    // The fill handle.
    EXPECT_EQ(pixel(*matrix, 198, 50), 0u);
    // A plain cell and the grid lines.
    EXPECT_EQ(pixel(*matrix, 60, 20), window);
    // The last pixel column of a cell is its grid line, here x = 99 for column 1.
    EXPECT_EQ(pixel(*matrix, 99, 20), table.sys_color(platform::COLOR_BTNFACE));
    // Cell text is drawn inside: the left text near the left, the right one near the right.
    EXPECT_GT(count_other(*matrix, RECT{103, 17, 125, 33}, window), 0);
    // "left" must leave ink only in the left half of cell (1, 2); for "right" in cell (3, 2) it is
    // the other way round.
    EXPECT_EQ(count_other(*matrix, RECT{126, 17, 148, 33}, window), 0);
    EXPECT_EQ(count_other(*matrix, RECT{103, 53, 118, 69}, window), 0);
    EXPECT_GT(count_other(*matrix, RECT{120, 53, 146, 69}, window), 0);
    // The row header of the coloured row is not coloured: the colour is the cells'.
    EXPECT_EQ(pixel(*matrix, 60, 16 + 3 * 18 + 9), 0xC0FFFFu);

    key(platform::VK_TAB); // nothing; focus goes elsewhere next
    // Without the focus the current cell stays marked, but blended with the shadow colour instead
    // of the highlight.
    host->SetFocus();
    paint_all();
    save_png(matrix->m_hWnd, "unfocused");
    EXPECT_EQ(pixel(*matrix, 155, 40), blend(window, shadow));
}

TEST_F(MatrixTest, HitsHeadersBordersCellsHandlesAndCheckBoxes)
{
    make();
    matrix->set_rowcol_max(10, 6);
    matrix->set_cell_type(0, 2, 3);
    matrix->set_text_align(0, 2, 3, false);
    // Cell (2, 1) is read-only, so that the point in its lower right corner can be shown to be an
    // ordinary cell hit.
    matrix->set_readonly(2, 1, true);
    paint_all();
    // Column 2 spans 100..150; its check box is centred: x + 3 + (50 - 18 + 1) / 2 = x + 19.
    struct row
    {
        // The point, then the expected kind, row and column. A border reaches 4 pixels to each
        // side: 96 to 104 belong to column 1's right border, also where they lie in column 2,
        // while 95 and 105 hit the headers. The check box is hit from x = 119 to 129, which is 2
        // pixels inside the drawn box at 117 to 131.
        int x, y, kind, r, c;
    } const hits[] = {
        {10, 5, 8, 0, 0},        {47, 5, 9, 0, 0},       {10, 20, 1, 1, 0},     {10, 40, 1, 2, 0},
        {70, 5, 2, 0, 1},        {100, 5, 7, 0, 1},      {103, 5, 7, 0, 1},     {104, 5, 7, 0, 1},
        {96, 5, 7, 0, 1},        {95, 5, 2, 0, 1},       {105, 5, 2, 0, 2},     {60, 20, 3, 1, 1},
        {97, 31, 4, 1, 1},       {95, 31, 3, 1, 1},      {97, 29, 3, 1, 1},     {97, 49, 3, 2, 1},
        {100 + 19, 16 + 3, 5, 1, 2}, {100 + 18, 16 + 3, 3, 1, 2}, {100 + 19 + 10, 16 + 3 + 10, 5, 1, 2},
        {100 + 19 + 11, 16 + 3, 3, 1, 2},
    };
    for (const row &h : hits)
    {
        const matrix_hittest_info info = hit(h.x, h.y);
        EXPECT_EQ(info.kind, h.kind) << h.x << "," << h.y;
        EXPECT_EQ(info.row, h.r) << h.x << "," << h.y;
        EXPECT_EQ(info.col, h.c) << h.x << "," << h.y;
    }
    // Beyond the last row: nothing.
    matrix->set_rowcol_max(2, 2);
    paint_all();
    // Rows end at 16 + 2 * 18 = 52 and the point is at 57. The hit test wants an object it can
    // write to, and the temporary pointer provides one until the statement ends.
    EXPECT_FALSE(matrix->hittest(POINT{60, 16 + 2 * 18 + 5}, client(), *std::make_unique<matrix_hittest_info>()));
}

TEST_F(MatrixTest, ACentredCheckBoxIsDrawnFromFourteenPixelsIn)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_cell_type(0, 2, 3);
    matrix->set_text_align(0, 2, 3, false);
    matrix->set_value(1, 2, true);
    matrix->set_value(2, 2, false);
    // Moves the current cell away, as its tint would upset the comparisons with the window colour.
    matrix->set_pos(3, 3);
    paint_all();
    save_png(matrix->m_hWnd);
    const COLORREF window = table.sys_color(platform::COLOR_WINDOW);
    // The box of the cell at x = 100 starts at 100 + 3 + 14 = 117, 15 pixels square from y + 1.
    const int x0 = 117, y0 = 16 + 1;
    // y0 + 7 is the middle of the 15-pixel box. The four probes along that line stand just outside
    // and on each of its two side edges.
    EXPECT_EQ(pixel(*matrix, x0 - 1, y0 + 7), window);
    EXPECT_NE(pixel(*matrix, x0, y0 + 7), window);
    EXPECT_NE(pixel(*matrix, x0 + 14, y0 + 7), window);
    EXPECT_EQ(pixel(*matrix, x0 + 15, y0 + 7), window);
    // Checked draws a tick inside, unchecked none.
    EXPECT_GT(count_other(*matrix, RECT{x0 + 2, y0 + 2, x0 + 13, y0 + 13}, window), 0);
    // The counted area leaves out the frame by starting 2 pixels in. The second box lies one row,
    // 18 pixels, lower.
    EXPECT_EQ(count_other(*matrix, RECT{x0 + 2, y0 + 18 + 2, x0 + 13, y0 + 18 + 13}, window), 0);
}

TEST_F(MatrixTest, AReadOnlyCurrentCellHasNoFillHandle)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_readonly(1, 1, true);
    paint_all();
    // (98, 32) is inside the last 4 x 4 pixels of cell (1, 1), where the black handle would be.
    // The hit test must agree with the picture and report a plain cell.
    EXPECT_NE(pixel(*matrix, 98, 32), 0u);
    EXPECT_EQ(hit(98, 32).kind, 3);
    matrix->set_pos(1, 2);
    paint_all();
    EXPECT_EQ(pixel(*matrix, 148, 32), 0u);
}

TEST_F(MatrixTest, PartlyVisibleRowsAreDrawnButNotCounted)
{
    make(230, 100);
    matrix->set_rowcol_max(10, 10);
    paint_all();
    platform::ui::SCROLLINFO v{}, h{};
    v.fMask = h.fMask = platform::SIF_ALL;
    table.get_scroll_info(matrix->m_hWnd, platform::SB_VERT, v);
    table.get_scroll_info(matrix->m_hWnd, platform::SB_HORZ, h);
    // Both bars are on show and take their strips off the cells' room.
    ASSERT_TRUE(table.scroll_bar_shown(matrix->m_hWnd, platform::SB_VERT));
    ASSERT_TRUE(table.scroll_bar_shown(matrix->m_hWnd, platform::SB_HORZ));
    // The bars' strips are taken off by hand to get the room that is left for cells.
    const CSize c = client() - CSize(table.sys_metric(platform::SM_CXVSCROLL), table.sys_metric(platform::SM_CYHSCROLL));
    // The whole-number division drops a row that is cut off: with 80 pixels of room, (80 - 16) /
    // 18 gives 3 and the last 10 pixels show part of a fourth.
    EXPECT_EQ(static_cast<int>(v.nPage), (c.cy - 16) / 18);
    EXPECT_EQ(static_cast<int>(h.nPage), (c.cx - 50) / 50);
    EXPECT_EQ(v.nMin, 1);
    EXPECT_EQ(v.nMax, 10);
    // The cut row is painted to the edge.
    const int cut_y = 16 + static_cast<int>(v.nPage) * 18 + 1;
    // Sizes may leave no cut row at all, and then there is nothing to probe.
    if (cut_y < c.cy)
        EXPECT_EQ(pixel(*matrix, 60, cut_y), table.sys_color(platform::COLOR_WINDOW));
}

TEST_F(MatrixTest, EndEllipsisAndHeaderTooltips)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(0, 1, L"A very long column title");
    matrix->set_text(0, 2, L"B");
    matrix->set_text(1, 1, L"a text much wider than the cell");
    matrix->set_end_ellipsis(true);
    paint_all();
    save_png(matrix->m_hWnd);
    // A tip is given only for a header that does not fit its column. "B" fits and the third header
    // is empty, so both answer with an empty text.
    EXPECT_EQ(matrix->header_tip_text(1), L"A very long column title");
    EXPECT_EQ(matrix->header_tip_text(2), L"");
    EXPECT_EQ(matrix->header_tip_text(3), L"");
    // The text stays inside its cell: the next cell is untouched.
    EXPECT_EQ(count_other(*matrix, RECT{101, 17, 148, 33}, table.sys_color(platform::COLOR_WINDOW)), 0);
    // Moving over a header arms that column; over a cell nothing.
    move_mouse(*matrix, 70, 5);
    // The armed column follows the pointer from header to header, and -1 stands for none.
    EXPECT_EQ(matrix->tip_col(), 1);
    move_mouse(*matrix, 120, 5);
    EXPECT_EQ(matrix->tip_col(), 2);
    move_mouse(*matrix, 120, 40);
    EXPECT_EQ(matrix->tip_col(), -1);
    // The tooltip asks the control for the armed header's text.
    move_mouse(*matrix, 70, 5);
    const HWND tip = matrix->tooltip_window();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(table.class_name(tip), platform::ui::TOOLTIPS_CLASS);
    std::wstring shown;
    // Asks the tooltip at a point over the header, so the whole way from the armed column to the
    // text shown is covered.
    EXPECT_TRUE(table.model_as<platform::ui::tooltip_model>(tip)->tip_at(table, matrix->m_hWnd, POINT{70, 5}, shown));
    EXPECT_EQ(shown, L"A very long column title");
}

TEST_F(MatrixTest, ColumnWidthsFitTheirTexts)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(0, 1, L"Ab");
    matrix->set_text(1, 1, L"a text very much wider than its header");
    matrix->set_text(0, 2, L"Header of two");
    matrix->set_text(2, 2, L"x");
    const int header = matrix->get_text_extent(L"Ab").cx;
    EXPECT_TRUE(matrix->adjust_all_column_widths(30, 2.0));
    // The ratio of 2.0 holds the column to twice its header's width, although the cell text needs
    // far more. 8 pixels of padding are added, and 30 is the least width.
    EXPECT_EQ(matrix->get_width(1), std::max(2 * header + 8, 30));
    // Here the header is wider than the only cell text and decides the width itself.
    EXPECT_EQ(matrix->get_width(2), matrix->get_text_extent(L"Header of two").cx + 8);
    EXPECT_EQ(matrix->get_width(3), 30);
    EXPECT_FALSE(matrix->adjust_column_width(4, 0, 0));
    // Without a ratio the content wins, but never beyond the client width.
    EXPECT_TRUE(matrix->adjust_column_width(1, 0, 0));
    // The limit leaves room for the 50-pixel row header and 2 more pixels, so one long text cannot
    // push the column beyond the view.
    EXPECT_LE(matrix->get_width(1), client().cx - 2 - 50);
    EXPECT_TRUE(matrix->adjust_header_width(2, 0));
    // Only the header text counts in this call; the cells are not measured.
    EXPECT_EQ(matrix->get_width(2), matrix->get_text_extent(L"Header of two").cx + 8);
    EXPECT_TRUE(matrix->adjust_all_header_widths(40));
    EXPECT_EQ(matrix->get_width(3), 40);
    EXPECT_FALSE(matrix->adjust_header_width(5, 0));
}

TEST_F(MatrixTest, DraggingAColumnBorder)
{
    make();
    matrix->set_rowcol_max(3, 3);
    paint_all();
    // Not allowed by default.
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 100, 5, platform::MK_LBUTTON);
    EXPECT_FALSE(matrix->width_drag_active());
    send_mouse(*matrix, platform::WM_LBUTTONUP, 100, 5);
    matrix->set_allow_width_change(true);
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 100, 5, platform::MK_LBUTTON);
    EXPECT_TRUE(matrix->width_drag_active());
    move_mouse(*matrix, 120, 5, platform::MK_LBUTTON);
    // The width is the pointer's distance from the column's left edge: 120 - 50 = 70.
    EXPECT_EQ(matrix->get_width(1), 70);
    // Left of the column's own left edge: 2 pixels.
    move_mouse(*matrix, 20, 5, platform::MK_LBUTTON);
    // The sum would give 20 - 50 = -30, and the lower limit of 2 takes its place.
    EXPECT_EQ(matrix->get_width(1), 2);
    move_mouse(*matrix, 2000, 5, platform::MK_LBUTTON);
    // The upper limit is the one that also applies when a column is fitted to its text.
    EXPECT_EQ(matrix->get_width(1), client().cx - 2 - 50);
    send_mouse(*matrix, platform::WM_LBUTTONUP, 2000, 5);
    EXPECT_FALSE(matrix->width_drag_active());
    // The row-header border needs its own permission.
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 48, 5, platform::MK_LBUTTON);
    EXPECT_FALSE(matrix->width_drag_active());
    send_mouse(*matrix, platform::WM_LBUTTONUP, 48, 5);
    // A double-click on a border fits the column.
    matrix->set_width(2, 10);
    paint_all();
    matrix->set_text(0, 2, L"Column");
    // The border of column 2 lies at the row header plus the first column's width plus its own 10
    // pixels. The first width is read back, since the drag above has changed it.
    send_mouse(*matrix, platform::WM_LBUTTONDBLCLK, matrix->get_width(1) + 50 + 10, 5);
    EXPECT_EQ(matrix->get_width(2), matrix->get_text_extent(L"Column").cx + 8);
}

// ---- editing ----

TEST_F(MatrixTest, TypingReplacesTheTextEnterStoresAndMovesDownEscapeKeeps)
{
    make();
    matrix->set_rowcol_max(5, 3);
    matrix->set_text(1, 1, L"abc");
    // Typed characters reach the matrix as messages to its own window; once the editor is open,
    // the keys below go to the editor instead.
    matrix->SetFocus();
    paint_all();
    typed(L'x');
    ASSERT_TRUE(matrix->is_editing());
    EXPECT_EQ(editor_text(), L"x");
    EXPECT_EQ(static_cast<int>(matrix->editor().SendMessage(platform::WM_GETDLGCODE)), 0x87);
    save_png(matrix->m_hWnd, "editing");
    // Enter stores the text and moves one row down, so the next part of the test works on cell (2,
    // 1).
    editor_key(platform::VK_RETURN);
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_EQ(text(1, 1), L"x");
    int row = 0, col = 0;
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);

    matrix->set_text(2, 1, L"abc");
    typed(L'y');
    ASSERT_TRUE(matrix->is_editing());
    // Escape throws the typed text away and, unlike Enter, leaves the current cell where it is.
    editor_key(platform::VK_ESCAPE);
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_EQ(text(2, 1), L"abc");
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 2);
    // Tab commits and moves right; Up commits and moves up.
    typed(L'q');
    // Tab stores into (2, 1) and moves to (2, 2); Up below stores there and moves to row 1.
    editor_key(platform::VK_TAB);
    EXPECT_EQ(text(2, 1), L"q");
    matrix->get_pos(row, col);
    EXPECT_EQ(col, 2);
    typed(L'w');
    editor_key(platform::VK_UP);
    EXPECT_EQ(text(2, 2), L"w");
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 1);
    // Control characters open nothing.
    typed(L'\b');
    EXPECT_FALSE(matrix->is_editing());
}

TEST_F(MatrixTest, F2ShowsTheBeforeEditTextAndAnUnchangedCommitCallsNoHook)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(1, 1, L"abc");
    matrix->before_prefix = L">";
    matrix->SetFocus();
    key(platform::VK_F2);
    ASSERT_TRUE(matrix->is_editing());
    EXPECT_EQ(editor_text(), L">abc");
    int start = -1, end = -1;
    matrix->editor().GetSel(start, end);
    // Start and end are both 4: the caret stands behind the four characters of ">abc" and nothing
    // is selected.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // Leaves through Escape, so that the prefixed text is not stored in the cell.
    editor_key(platform::VK_ESCAPE);
    // Without a changing hook the text comes back unchanged: no validate, no after.
    matrix->before_prefix.clear();
    key(platform::VK_F2);
    // Cleared only after the editor is open, because opening calls the before-edit hook and would
    // leave an entry.
    matrix->events.clear();
    // F2 inside the editor commits, just as it opened the editor from the matrix.
    editor_key(platform::VK_F2);
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_TRUE(matrix->events.empty());
    EXPECT_EQ(text(1, 1), L"abc");
}

TEST_F(MatrixTest, DeleteOpensAnEmptyEditorAndARefusedValueKeepsItOpen)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(1, 1, L"abc");
    matrix->SetFocus();
    key(platform::VK_DELETE);
    ASSERT_TRUE(matrix->is_editing());
    EXPECT_EQ(editor_text(), L"");
    matrix->accept = false;
    // The refusal leaves three things as they were: the editor is open, its text is still empty
    // and the cell keeps "abc".
    editor_key(platform::VK_RETURN);
    EXPECT_TRUE(matrix->is_editing());
    EXPECT_EQ(editor_text(), L"");
    EXPECT_EQ(text(1, 1), L"abc");
    matrix->accept = true;
    editor_key(platform::VK_RETURN);
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_EQ(text(1, 1), L"");
    // A read-only cell opens a read-only editor with its text.
    matrix->set_readonly(2, 1, true);
    // Read-only binds the user's editing, not the program: the text is still set here. Enter has
    // moved the current cell down to this row.
    matrix->set_text(2, 1, L"fixed");
    typed(L'z');
    ASSERT_TRUE(matrix->is_editing());
    EXPECT_NE(matrix->editor().GetStyle() & platform::ES_READONLY, 0u);
    // The typed "z" does not replace the text of a read-only cell, as it would elsewhere.
    EXPECT_EQ(editor_text(), L"fixed");
    editor_key(platform::VK_ESCAPE);
}

TEST_F(MatrixTest, ClicksMoveOpenToggleAndClearTheCurrentCell)
{
    make();
    matrix->set_rowcol_max(5, 4);
    matrix->set_text(2, 2, L"hello");
    matrix->set_cell_type(0, 4, 3);
    matrix->set_readonly(3, 4, true);
    paint_all();
    click(2, 2);
    int row = 0, col = 0;
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    EXPECT_FALSE(matrix->is_editing());
    // A click on the current cell opens the editor with its text.
    click(2, 2);
    ASSERT_TRUE(matrix->is_editing());
    EXPECT_EQ(editor_text(), L"hello");
    // A click elsewhere commits and moves.
    matrix->editor().SetWindowText(L"changed");
    // The open editor is settled first: "changed" goes into (2, 2), and then the current cell
    // moves to (1, 1).
    click(1, 1);
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_EQ(text(2, 2), L"changed");
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 1);
    // Check boxes toggle on their box and with Space; read-only ones do not.
    const int box_x = 200 + 3 + 2, box_y = 16 + 3 + 2;
    // Column 4 starts at x = 200 and its left-aligned box is hit from 3 pixels in, so the point is
    // 2 pixels inside. The cell was not the current one, yet this single click already toggles it.
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, box_x, box_y, platform::MK_LBUTTON);
    send_mouse(*matrix, platform::WM_LBUTTONUP, box_x, box_y);
    EXPECT_EQ(text(1, 4), L"true");
    // The click has made the cell current, so Space acts on it and turns "true" into "false".
    typed(L' ');
    EXPECT_EQ(text(1, 4), L"false");
    // The read-only cell keeps its empty text; Space does not even write "false".
    matrix->set_pos(3, 4);
    typed(L' ');
    EXPECT_EQ(text(3, 4), L"");
    // Below the last row: no current cell.
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 60, 16 + 5 * 18 + 20, platform::MK_LBUTTON);
    send_mouse(*matrix, platform::WM_LBUTTONUP, 60, 16 + 5 * 18 + 20);
    matrix->get_pos(row, col);
    // Row 0 and column 0 together stand for no current cell.
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}

// The matrix in a dialog with a default OK button and another button.
TEST_F(MatrixTest, FocusToAnotherControlDiscardsTheDefaultButtonKeeps)
{
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                                RECT{0, 0, 400, 300}, nullptr, 0));
    CButton ok, other;
    ASSERT_TRUE(ok.Create(L"OK", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_DEFPUSHBUTTON,
                          RECT{10, 260, 80, 285}, &dialog, platform::IDOK));
    ASSERT_TRUE(other.Create(L"Other", platform::WS_CHILD | platform::WS_VISIBLE, RECT{90, 260, 160, 285}, &dialog, 7));
    // Tells the dialog which button is the default one, as the matrix treats a loss of focus to
    // that button differently.
    dialog.SendMessage(platform::DM_SETDEFID, platform::IDOK);
    matrix = std::make_unique<logging_matrix>();
    ASSERT_TRUE(matrix->Create(CRect(0, 0, 400, 250), &dialog, platform::WS_CHILD | platform::WS_VISIBLE));
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(1, 1, L"abc");
    matrix->SetFocus();
    typed(L'x');
    ASSERT_TRUE(matrix->is_editing());
    other.SetFocus();
    // The queue is run before the result is checked, so whatever the focus change has posted is
    // done by then.
    table.run_waiting();
    EXPECT_FALSE(matrix->is_editing());
    // Focus has gone to an ordinary button: the edit is dropped and the old text stays. With the
    // default button below, "y" is stored.
    EXPECT_EQ(text(1, 1), L"abc");
    matrix->SetFocus();
    typed(L'y');
    ASSERT_TRUE(matrix->is_editing());
    ok.SetFocus();
    table.run_waiting();
    EXPECT_FALSE(matrix->is_editing());
    EXPECT_EQ(text(1, 1), L"y");
    // The matrix belongs to the fixture and would outlive the local dialog, so it is released
    // before its parent window is destroyed.
    matrix.reset();
    dialog.DestroyWindow();
}

// ---- clipboard ----

TEST_F(MatrixTest, CopiedTextIsQuotedTabSeparatedWithCrLfAfterEveryRow)
{
    make();
    matrix->set_rowcol_max(2, 2);
    matrix->set_text(1, 1, L"a");
    matrix->set_text(1, 2, L"b\"c");
    matrix->set_text(2, 1, L"d");
    // The header text is set to show that it does not get into the copy.
    matrix->set_text(0, 1, L"header");
    EXPECT_TRUE(matrix->copy());
    const std::wstring copied = clipboard_text();
    // Every field is put in quotes, even an empty one, and a quote inside is doubled: b"c becomes
    // "b""c". The last row ends with a line break as well.
    EXPECT_EQ(copied, L"\"a\"\t\"b\"\"c\"\r\n\"d\"\t\"\"\r\n");
    // Back in mode 0 at (1, 1) of a larger table: the four texts, row 3 untouched.
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(3, 1, L"keep");
    matrix->set_text(1, 3, L"keep too");
    matrix->set_cell_type(1, 1, 3);
    // Marks the cell before the paste to show that read-only does not stop it. The first paste
    // brings an empty field, so the second one below replaces "old" by "4" to prove it.
    matrix->set_readonly(2, 2, true);
    matrix->enable_paste(true);
    matrix->SetFocus();
    key('V', true);
    EXPECT_EQ(text(1, 1), L"a");
    EXPECT_EQ(text(1, 2), L"b\"c");
    EXPECT_EQ(text(2, 1), L"d");
    EXPECT_EQ(text(2, 2), L"");
    EXPECT_EQ(text(3, 1), L"keep");
    EXPECT_EQ(text(1, 3), L"keep too");
    // Texts only: the type stays; read-only cells are written too.
    EXPECT_EQ(matrix->get_cell_type(1, 1), 3);
    matrix->set_text(2, 2, L"old");
    put_clipboard(L"1\t2\r\n3\t4\r\n");
    EXPECT_TRUE(matrix->paste());
    EXPECT_EQ(text(2, 2), L"4");
}

TEST_F(MatrixTest, PasteModesSizeTheMatrixFromTheText)
{
    make();
    struct mode_case
    {
        int mode;
        // The clipboard text has two rows and two columns. Mode 1 takes both sizes from it, mode 2
        // only the rows and so keeps 5 columns, mode 3 only the columns and so keeps 4 rows.
        int rows, cols;
    } const cases[] = {{1, 2, 2}, {2, 2, 5}, {3, 4, 2}};
    for (const mode_case &c : cases)
    {
        matrix->set_rowcol_max(4, 5);
        matrix->set_text(0, 1, L"gone");
        matrix->set_paste_mode(c.mode);
        // The second line is short by one field, which becomes an empty cell, and the closing line
        // break does not count as a third row.
        put_clipboard(L"p\tq\r\nr\r\n");
        matrix->events.clear();
        EXPECT_TRUE(matrix->paste()) << c.mode;
        EXPECT_EQ(matrix->get_row_max(), c.rows) << c.mode;
        EXPECT_EQ(matrix->get_col_max(), c.cols) << c.mode;
        EXPECT_EQ(text(1, 1), L"p");
        EXPECT_EQ(text(1, 2), L"q");
        EXPECT_EQ(text(2, 1), L"r");
        EXPECT_EQ(text(2, 2), L"");
        // The header text set before the paste is gone, since the paste sizes the table anew.
        EXPECT_EQ(text(0, 1), L"");
        // The selection is reported; no edit hook is called.
        ASSERT_FALSE(matrix->events.empty());
        // rfind from position 0 can match only at the start, so this checks that each entry begins
        // with "sel".
        for (const std::string &e : matrix->events)
            EXPECT_EQ(e.rfind("sel", 0), 0u) << e;
    }
    // Empty clipboard, or a mode outside 0-3: false, nothing changed.
    put_clipboard(L"");
    EXPECT_FALSE(matrix->paste());
    put_clipboard(L"z");
    matrix->set_paste_mode(4);
    EXPECT_FALSE(matrix->paste());
    EXPECT_EQ(text(1, 1), L"p");
}

TEST_F(MatrixTest, QuotedFieldsKeepTabsAndLineBreaks)
{
    struct field_case
    {
        const wchar_t *text;
        std::vector<std::wstring> fields;
        // The code that ended each field: 9 for a tab, 10 for a line break and 0 for the end of
        // the text. Quotes have a meaning only at the start of a field; text behind the closing
        // quote is added on, and a lone carriage return is dropped.
        std::vector<int> separators;
    } const cases[] = {
        {L"\"a\tb\"\tc", {L"a\tb", L"c"}, {9, 0}},
        {L"\"line\r\nbreak\"\r\nx", {L"line\r\nbreak", L"x"}, {10, 0}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}, {0}},
        {L"un\"quoted\"", {L"un\"quoted\""}, {0}},
        {L"\"closed\"after", {L"closedafter"}, {0}},
        {L"a\rb\n", {L"ab", L""}, {10, 0}},
        {L"", {L""}, {0}},
    };
    for (const field_case &c : cases)
    {
        std::vector<std::wstring> fields;
        std::vector<int> separators;
        // Takes the text apart field by field. The next pointer is null after the last field,
        // which ends the loop; a text that ends in a line feed therefore yields one more, empty
        // field.
        for (const wchar_t *p = c.text; p != nullptr;)
        {
            std::wstring field;
            const wchar_t *next = nullptr;
            separators.push_back(matrix_text::strdiv(p, field, &next));
            fields.push_back(field);
            p = next;
        }
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(separators, c.separators);
    }
    std::wstring field = L"x";
    const wchar_t *next = L"y";
    // A null text is allowed: it reports the end and resets both outputs, which were filled
    // beforehand to make that visible.
    EXPECT_EQ(matrix_text::strdiv(nullptr, field, &next), 0);
    EXPECT_EQ(field, L"");
    EXPECT_EQ(next, nullptr);
    int64_t breaks = 0, tabs = 0;
    matrix_text::str_to_rowcol(L"a\tb\t\"c\td\"\r\n\"e\nf\"\r\n", breaks, tabs);
    // Only separators outside quotes count. The break between the two lines is one, the quoted
    // line feed and the one closing the text are not counted, and the quoted tab is left out of
    // the two.
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(tabs, 2);
    // Each of the two quotes is doubled, which gives four, and the surrounding pair makes six.
    EXPECT_EQ(matrix_text::strdq_surround(L"\"\""), L"\"\"\"\"\"\"");
}

TEST_F(MatrixTest, CtrlVNeedsPastingEnabledAndAHugePasteIsRefused)
{
    make();
    matrix->set_rowcol_max(2, 2);
    matrix->SetFocus();
    put_clipboard(L"new");
    // Pasting by key is off until it is enabled, so the first Ctrl+V leaves the cell empty.
    key('V', true);
    EXPECT_EQ(text(1, 1), L"");
    matrix->enable_paste(true);
    key('V', true);
    EXPECT_EQ(text(1, 1), L"new");
    // 100,000 lines under a line of 99,999 TABs would be ten billion cells.
    std::wstring huge(99999, L'\t');
    // 99,999 tabs make 100,000 fields in the first line; 99,999 line feeds and the closing word
    // make 100,000 lines.
    huge.append(99999, L'\n');
    huge += L"end";
    put_clipboard(huge);
    matrix->set_paste_mode(1);
    EXPECT_FALSE(matrix->paste());
    EXPECT_EQ(matrix->get_row_max(), 2);
    EXPECT_EQ(matrix->get_col_max(), 2);
    EXPECT_EQ(text(1, 1), L"new");
    // Mode 0 writes what fits inside the matrix and nothing beyond it.
    matrix->set_paste_mode(0);
    EXPECT_TRUE(matrix->paste());
    EXPECT_EQ(matrix->get_row_max(), 2);
    // The first field of the huge text is empty and overwrites "new", which shows that this paste
    // did write.
    EXPECT_EQ(text(1, 1), L"");
    // With no current cell the headers stay.
    matrix->set_text(0, 1, L"head");
    // Removes the current cell. The paste still answers true, but it must not take (0, 0) as its
    // start and write over the headers.
    matrix->set_pos(0, 0);
    put_clipboard(L"x\ty\r\nz\r\n");
    EXPECT_TRUE(matrix->paste());
    EXPECT_EQ(text(0, 1), L"head");
    EXPECT_EQ(text(0, 0), L"");
}

// One line of 16,383 TABs, then 1,023 line feeds: 35 KB of text asking for a table of sixteen
// million cells, more than a gigabyte, though under a bound on the cell count alone.
TEST_F(MatrixTest, APasteIsBoundByTheMemoryTheTableWouldTakeAndARefusalSaysSo)
{
    // The message is compared word for word below, so the English texts have to be loaded first.
    ORVA::egraph_tests::load_english_texts();
    // Static, so the handler can reach it without a capture. It outlives the test body and is
    // therefore emptied before use.
    static std::vector<std::wstring> shown;
    shown.clear();
    const message_box_handler previous = set_message_box_handler(
        [](const wchar_t *text, unsigned)
        {
            shown.emplace_back(text);
            return platform::IDOK;
        });
    make();
    matrix->set_rowcol_max(2, 2);
    matrix->set_text(1, 1, L"kept");
    // 16,383 tabs separate 16,384 columns. The last of the 1,023 line feeds closes the text and
    // opens no further row, so the table would have 1,023 rows.
    std::wstring wide(16383, L'\t');
    wide.append(1023, L'\n');
    put_clipboard(wide);
    matrix->set_paste_mode(1);
    EXPECT_FALSE(matrix->paste());
    EXPECT_EQ(matrix->get_row_max(), 2);
    EXPECT_EQ(matrix->get_col_max(), 2);
    EXPECT_EQ(text(1, 1), L"kept");
    // The refusal is reported once, and the table is neither resized nor written to.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              L"The clipboard text would make a table of 1023 rows and 16384 columns, about 1024 MB; "
              L"a paste takes at most 64 MB. Nothing was pasted.");

    // The bound is the table's memory: the same columns over the two rows there are fit.
    matrix->set_paste_mode(3);
    EXPECT_TRUE(matrix->paste());
    // Mode 3 keeps the two rows, so the table has 2 * 16,384 = 32,768 cells; no second message
    // appears.
    EXPECT_EQ(matrix->get_col_max(), 16384);
    EXPECT_EQ(shown.size(), 1u);
    // Puts the earlier handler back, so that later tests do not write into this list.
    set_message_box_handler(previous);

    // About a million cells fit; sixteen million, or a product past what 64 bits hold, do not.
    EXPECT_LE(matrix_text::paste_bytes(1000, 1000, 500000), matrix_text::kMaxPasteBytes);
    EXPECT_GT(matrix_text::paste_bytes(1024, 16384, 35000), matrix_text::kMaxPasteBytes);
    // The product would be 2 to the power of 80. The estimate must come out above the limit
    // instead of wrapping round to a small number.
    EXPECT_GT(matrix_text::paste_bytes(int64_t(1) << 40, int64_t(1) << 40, 0), matrix_text::kMaxPasteBytes);
    // The length of the text counts as well: a single cell is over the limit when its text alone
    // fills it.
    EXPECT_GT(matrix_text::paste_bytes(1, 1, matrix_text::kMaxPasteBytes), matrix_text::kMaxPasteBytes);
}

// ---- drag-fill ----

TEST_F(MatrixTest, DragFillCopiesTheAnchorTextInItsDirections)
{
    make();
    struct fill_case
    {
        int mode;
        // Both modes are dragged to the same target, (5, 4). Mode 1 fills downwards only and stays
        // in column 2; mode 3 fills the whole block up to column 4.
        int filled_rows_to, filled_cols_to;
    } const cases[] = {{1, 5, 2}, {3, 5, 4}};
    for (const fill_case &c : cases)
    {
        // Every case starts from a freshly written table, since the fill before it has replaced
        // texts.
        fill_small(6, 5);
        matrix->set_text(2, 2, L"S");
        // This cell already holds the anchor's text. It stands for a target that needs no change
        // and should cause no edit hook.
        matrix->set_text(4, 2, L"S");
        matrix->set_readonly(3, 2, true);
        matrix->set_drag_mode(c.mode);
        matrix->set_pos(2, 2);
        paint_all();
        // The fill handle of (2, 2): the last 4 x 4 pixels of 100..150 x 34..52.
        send_mouse(*matrix, platform::WM_LBUTTONDOWN, 148, 50, platform::MK_LBUTTON);
        ASSERT_TRUE(matrix->drag_fill_active());
        const CPoint target = centre(5, 4);
        move_mouse(*matrix, target.x, target.y, platform::MK_LBUTTON);
        paint_all();
        if (c.mode == 3)
            save_png(matrix->m_hWnd, "frame");
        // The fill is carried out when the button is released. Clearing here leaves out the drag
        // reports and keeps only the entries of the fill itself.
        matrix->events.clear();
        send_mouse(*matrix, platform::WM_LBUTTONUP, target.x, target.y);
        EXPECT_FALSE(matrix->drag_fill_active());
        for (int r = 1; r <= 6; ++r)
            for (int col = 1; col <= 5; ++col)
            {
                // The expected block runs from the anchor (2, 2) to the last filled row and
                // column. Cells outside it keep their own "row.column" text.
                const bool in = r >= 2 && r <= c.filled_rows_to && col >= 2 && col <= c.filled_cols_to;
                const std::wstring original = std::to_wstring(r) + L"." + std::to_wstring(col);
                std::wstring expected = in ? L"S" : original;
                if (r == 3 && col == 2)
                    expected = original; // read-only
                if ((r == 2 || r == 4) && col == 2)
                    expected = L"S";
                EXPECT_EQ(text(r, col), expected) << "mode " << c.mode << " " << r << "," << col;
            }
        // The equal cell (4, 2) and the read-only one get no hooks.
        for (const std::string &e : matrix->events)
        {
            EXPECT_NE(e, "before 4,2");
            EXPECT_NE(e, "before 3,2");
        }
    }
}

TEST_F(MatrixTest, DragFillBelowTheViewScrollsFasterEachStep)
{
    make(400, 200);
    matrix->set_rowcol_max(60, 3);
    paint_all();
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 98, 32, platform::MK_LBUTTON);
    ASSERT_TRUE(matrix->drag_fill_active());
    // Hold the pointer below the cells.
    move_mouse(*matrix, 60, 199, platform::MK_LBUTTON);
    // Read after the move, because moving below the cells already scrolls once and the timer
    // continues from there.
    const int first = vpos();
    EXPECT_GT(first, 1);
    // Ticks of 300, 280, 260 ms ... each scroll one row.
    const unsigned delays[] = {300, 280, 260, 240, 220, 200, 180, 160, 140, 120, 100, 80, 60, 60, 60};
    // The waits get shorter by 20 ms a step and stay at 60 ms once they reach it.
    int expected = first;
    for (unsigned d : delays)
    {
        // One millisecond before a tick is due the view must not have moved; the last millisecond
        // must then scroll exactly one row.
        table.advance(d - 1);
        table.run_waiting();
        EXPECT_EQ(vpos(), expected) << d;
        table.advance(1);
        table.run_waiting();
        ++expected;
        EXPECT_EQ(vpos(), expected) << d;
    }
    // Escape cancels without filling.
    key(platform::VK_ESCAPE);
    // The key goes to the matrix itself, as no editor is open during a fill.
    EXPECT_FALSE(matrix->drag_fill_active());
    EXPECT_EQ(text(2, 1), L"");
}

// ---- undo records ----

TEST_F(MatrixTest, ReplayingACellRecordRestoresTheTextAndRecordsItsInverse)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_text(2, 3, L"new");
    CORVAUndoSession forward;
    // The record holds the address and the text to bring back, not a copy of the present "new".
    // Its last argument marks it as the start of a session.
    forward.add(new CORVAMatrixCellUndoInfoImpl(*matrix, 2, 3, L"old", true));
    EXPECT_EQ(static_cast<CORVAMatrixCellUndoInfoImpl &>(*forward.m_actions.front()).m_text, L"old");
    matrix->events.clear();
    // Replaying a record writes its opposite into the session it is given, which is how a redo is
    // obtained from an undo.
    CORVAUndoSession inverse;
    (*forward.m_actions.front())(inverse);
    EXPECT_EQ(text(2, 3), L"old");
    int row = 0, col = 0;
    // The replay also moves the current cell to the restored one, so the user sees what has
    // changed.
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 3);
    ASSERT_EQ(inverse.m_actions.size(), 1u);
    auto &back = static_cast<CORVAMatrixCellUndoInfoImpl &>(*inverse.m_actions.front());
    EXPECT_EQ(back.m_text, L"new");
    // The inverse does not take over the start mark, although the record played had it.
    EXPECT_EQ(back.m_flags & CORVAUndoInfoBaseImpl::session_start_bit, 0);
    EXPECT_EQ(matrix->events.back(), "undo 2,3");
    // Playing the inverse goes back; a record for a missing cell does nothing to the table.
    CORVAUndoSession again;
    // Plays the recorded inverse, which brings "new" back and so closes the circle.
    back(again);
    EXPECT_EQ(text(2, 3), L"new");
    // This form takes no text and reads it from the cell. Cell (9, 9) does not exist, so the text
    // is empty, and replaying the record calls no hook.
    CORVAMatrixCellUndoInfoImpl missing(*matrix, 9, 9, false);
    EXPECT_EQ(missing.m_text, L"");
    matrix->events.clear();
    CORVAUndoSession none;
    missing(none);
    EXPECT_TRUE(matrix->events.empty());
    // The position record is its own inverse.
    CORVAMatrixPositionUndoInfoImpl pos(*matrix, 3, 1);
    CORVAUndoSession pos_inverse;
    // Moves the current cell from (2, 3) to (3, 1). The inverse recorded is again (3, 1), the
    // record's own position and not the one left behind.
    pos(pos_inverse);
    matrix->get_pos(row, col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
    ASSERT_EQ(pos_inverse.m_actions.size(), 1u);
    EXPECT_EQ(static_cast<CORVAMatrixPositionUndoInfoImpl &>(*pos_inverse.m_actions.front()).m_row, 3);
}

TEST_F(MatrixTest, CtrlZAsksTheOwnerAndAGenericControlHandsEveryHookToItsHandler)
{
    // Stands in for the owner of the control. It overrides three hooks, and the others keep the
    // interface's defaults.
    struct handler : IORVAGenericMatrixCtrlHandler
    {
        void on_undo(CORVAMatrixCtrl &, bool redo) override { undo.push_back(redo); }
        bool is_editable(CORVAMatrixCtrl &) override { return editable; }
        void on_after_edit(CORVAMatrixCtrl &, int, int, const wchar_t *text, CString &out) override
        {
            out = CString(L"[") + text + L"]";
        }
        std::vector<bool> undo;
        bool editable = true;
    } h;
    // The control is given a pointer to the handler, which is declared first and so outlives it.
    CORVAGenericMatrixCtrl generic(&h);
    ASSERT_TRUE(generic.Create(CRect(0, 0, 300, 200), host.get(), platform::WS_CHILD | platform::WS_VISIBLE));
    generic.set_rowcol_max(3, 3);
    generic.SetFocus();
    // Does the same as key(), but for this control, which is not the fixture's matrix.
    auto press = [&](int vk, bool ctrl, bool shift) {
        table.set_key_state(platform::VK_CONTROL, ctrl);
        table.set_key_state(platform::VK_SHIFT, shift);
        table.post(generic.m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
        table.set_key_state(platform::VK_CONTROL, false);
        table.set_key_state(platform::VK_SHIFT, false);
    };
    press('Z', true, false);
    press('Z', true, true);
    // Ctrl+Z is handed on with redo false, and with Shift held as well it is handed on with redo
    // true.
    EXPECT_EQ(h.undo, (std::vector<bool>{false, true}));
    // The handler's edit hook shapes the stored text; the defaults keep the rest.
    table.post(generic.m_hWnd, platform::WM_CHAR, L'k', 0);
    table.run_waiting();
    ASSERT_TRUE(generic.is_editing());
    table.post(generic.editor().m_hWnd, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
    table.run_waiting();
    // The editor held "k"; the handler's output with the brackets is what gets stored.
    EXPECT_STREQ(generic.get_text(1, 1), L"[k]");
    // Not editable: Delete, Ctrl+V and Ctrl+Z do nothing, the editor opens read-only.
    h.editable = false;
    press('Z', true, false);
    // Still the two entries from before: a control that is not editable does not pass the key to
    // its handler.
    EXPECT_EQ(h.undo.size(), 2u);
    press(platform::VK_DELETE, false, false);
    EXPECT_FALSE(generic.is_editing());
    generic.DestroyWindow();
}

TEST_F(MatrixTest, CreatedOverAPlaceholderItTakesItsPlaceAndHidesIt)
{
    CStatic placeholder;
    ASSERT_TRUE(placeholder.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, RECT{20, 30, 220, 130}, host.get(), 77));
    matrix = std::make_unique<logging_matrix>();
    // No child has the number 78, so there is no place to take and the creation fails.
    EXPECT_FALSE(matrix->Create(78u, host.get(), platform::WS_CHILD | platform::WS_VISIBLE));
    ASSERT_TRUE(matrix->Create(77u, host.get(), platform::WS_CHILD | platform::WS_VISIBLE));
    const RECT r = table.window_rect(matrix->m_hWnd);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 220);
    EXPECT_EQ(r.bottom, 130);
    EXPECT_FALSE(table.is_visible(placeholder.m_hWnd));
    // The matrix takes over the placeholder's rectangle but not its number, so 77 still belongs to
    // the hidden control alone.
    EXPECT_EQ(matrix->GetDlgCtrlID(), 0);
}

TEST_F(MatrixTest, CancelModeEndsADragFillWithoutFillingAndTheWheelWaits)
{
    make();
    matrix->set_rowcol_max(6, 3);
    matrix->set_text(1, 1, L"S");
    paint_all();
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 98, 32, platform::MK_LBUTTON);
    ASSERT_TRUE(matrix->drag_fill_active());
    const CPoint target = centre(4, 1);
    move_mouse(*matrix, target.x, target.y, platform::MK_LBUTTON);
    EXPECT_EQ(matrix->events.back(), "drag 1,1 to 4,1");
    // The wheel is not taken while the fill runs.
    EXPECT_EQ(matrix->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-120))), 0);
    // Ends the drag from outside. The button release that follows finds no fill running, so rows 2
    // to 6 stay empty.
    matrix->SendMessage(platform::WM_CANCELMODE);
    EXPECT_FALSE(matrix->drag_fill_active());
    send_mouse(*matrix, platform::WM_LBUTTONUP, target.x, target.y);
    for (int r = 2; r <= 6; ++r)
        EXPECT_EQ(text(r, 1), L"");
    // A read-only cell has no handle to start from.
    matrix->set_readonly(1, 1, true);
    // Painted again after the change, so that the picture and the press below both belong to a
    // cell without a handle.
    paint_all();
    send_mouse(*matrix, platform::WM_LBUTTONDOWN, 98, 32, platform::MK_LBUTTON);
    EXPECT_FALSE(matrix->drag_fill_active());
    send_mouse(*matrix, platform::WM_LBUTTONUP, 98, 32);
}
} // namespace
} // namespace ORVA::matrix_tests
