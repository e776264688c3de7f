// The matrix control headless on a 400 x 300 window at 96 dpi: its table and addressing, keys and
// scrolling, the picture (PNG) and its hits, widths and tooltips; then editing, the clipboard,
// drag-fill and the undo records, driven by messages.
#include <orva/ui/matrix_ctrl.h>

#include "control_test_support.h"

#include <orva/desktop_utils.h>

#include <platform/ui/clipboard_model.h>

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

    void on_selchanged(int row, int col, int old_row, int old_col) const override
    {
        events.push_back("sel " + std::to_string(row) + "," + std::to_string(col) + " from " +
                         std::to_string(old_row) + "," + std::to_string(old_col));
    }
    void on_before_edit(int row, int col, const wchar_t *text, CString &out) override
    {
        events.push_back("before " + std::to_string(row) + "," + std::to_string(col));
        out = before_prefix.empty() ? CString(text) : CString((before_prefix + text).c_str());
    }
    void on_after_edit(int row, int col, const wchar_t *text, CString &out) override
    {
        events.push_back("after " + std::to_string(row) + "," + std::to_string(col));
        out = text;
    }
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
    void make(int width = 400, int height = 300)
    {
        matrix = std::make_unique<logging_matrix>();
        ASSERT_TRUE(matrix->Create(CRect(0, 0, width, height), host.get(), platform::WS_CHILD | platform::WS_VISIBLE));
        paint_all();
    }
    void key(int vk, bool ctrl = false, bool shift = false)
    {
        table.set_key_state(platform::VK_CONTROL, ctrl);
        table.set_key_state(platform::VK_SHIFT, shift);
        table.post(matrix->m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
        table.set_key_state(platform::VK_CONTROL, false);
        table.set_key_state(platform::VK_SHIFT, false);
    }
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
    std::wstring text(int row, int col) const
    {
        const wchar_t *t = matrix->get_text(row, col);
        return t != nullptr ? t : L"<null>";
    }
    void put_clipboard(const std::wstring &text)
    {
        std::vector<unsigned char> bytes;
        for (wchar_t c : text)
        {
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        table.clipboard().put_from_outside(platform::CF_UNICODETEXT, bytes, bytes.size());
    }
    std::wstring clipboard_text()
    {
        return std::wstring(CORVAClipboard(matrix->m_hWnd).GetString().GetString());
    }
    void fill_small(int rows, int cols)
    {
        matrix->set_rowcol_max(rows, cols);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                matrix->set_text(r, c, (std::to_wstring(r) + L"." + std::to_wstring(c)).c_str());
        paint_all();
    }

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
    make();
    EXPECT_EQ(matrix->get_row_max(), 100);
    EXPECT_EQ(matrix->get_col_max(), 100);
    EXPECT_EQ(text(0, 0), L"");
    EXPECT_EQ(text(1, 0), L"1");
    EXPECT_EQ(text(100, 0), L"100");
    const struct
    {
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
    EXPECT_EQ(text(4, 1), L"<null>");
    EXPECT_EQ(text(1, 3), L"<null>");
}

TEST_F(MatrixTest, AddressesOutsideTheMatrixChangeNothing)
{
    make();
    matrix->set_rowcol_max(3, 2);
    const struct
    {
        int row, col;
    } outside[] = {{4, 1}, {1, 3}, {-1, 1}, {1, -1}, {0, 3}, {4, 0}};
    for (const auto &o : outside)
    {
        EXPECT_FALSE(matrix->set_text(o.row, o.col, L"x")) << o.row << "," << o.col;
        EXPECT_FALSE(matrix->set_text_align(o.row, o.col, 4, false));
        EXPECT_FALSE(matrix->set_back_color(o.row, o.col, 0x123456));
        EXPECT_EQ(matrix->get_text_align(o.row, o.col), 2);
        EXPECT_EQ(matrix->get_cell_type(o.row, o.col), 2);
        EXPECT_FALSE(matrix->get_value_bool(o.row, o.col));
    }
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
    EXPECT_TRUE(matrix->set_text_align(0, 2, 4, false));
    EXPECT_EQ(text(0, 2), L"Name");
    EXPECT_EQ(matrix->get_width(2), 80);
    EXPECT_EQ(matrix->get_text_align(0, 2), 4);
    EXPECT_EQ(matrix->column_info(2).default_alignment, 4);
    for (int r = 1; r <= 3; ++r)
    {
        EXPECT_EQ(matrix->get_text_align(r, 2), 1);
        EXPECT_EQ(matrix->get_text_align(r, 1), 2);
    }
    EXPECT_TRUE(matrix->set_text_align(1, 2, 2, false));
    EXPECT_EQ(matrix->get_text_align(1, 2), 2);
    EXPECT_EQ(matrix->get_text_align(2, 2), 1);
    // keep leaves the cells alone.
    EXPECT_TRUE(matrix->set_text_align(0, 3, 3, true));
    EXPECT_EQ(matrix->get_text_align(1, 3), 2);
    EXPECT_TRUE(matrix->set_text_align(2, 0, 3, false));
    EXPECT_EQ(matrix->get_text_align(2, 0), 3);
    EXPECT_EQ(matrix->get_text_align(2, 1), 0);

    EXPECT_TRUE(matrix->set_cell_type(0, 1, 3));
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
    matrix->set_text(1, 1, L"TRUE");
    EXPECT_FALSE(matrix->get_value_bool(1, 1));
    EXPECT_FALSE(matrix->set_value(0, 1, true));
}

TEST_F(MatrixTest, ACellPointingAtAnUnsetRecordIsPlainLeftAlignedText)
{
    make();
    matrix->set_rowcol_max(2, 2);
    matrix->set_text_align(1, 1, 0, false);
    EXPECT_TRUE(matrix->set_cell_type(1, 1, 1));
    EXPECT_EQ(matrix->effective_cell_type(1, 1), 0);
    // Painting such a cell draws its background only; it must not reach a missing record.
    paint_all();
    EXPECT_EQ(matrix->column_info(7).size, 50);
    EXPECT_EQ(matrix->row_info(9).size, 18);
}

TEST_F(MatrixTest, AppendedRowsTakeTypeAndAlignmentFromAboveAndDeletionMovesTheCurrentCell)
{
    make();
    matrix->set_rowcol_max(3, 2);
    matrix->set_cell_type(0, 1, 3);
    matrix->set_back_color(3, 1, 0x0000FF);
    matrix->set_readonly(3, 1, true);
    matrix->set_text_align(3, 2, 4, false);
    matrix->append_row();
    EXPECT_EQ(matrix->get_row_max(), 4);
    EXPECT_EQ(matrix->get_cell_type(4, 1), 1);
    EXPECT_EQ(matrix->effective_cell_type(4, 1), 3);
    EXPECT_EQ(matrix->get_text_align(4, 2), 4);
    EXPECT_EQ(matrix->get_back_color(4, 1), table.sys_color(platform::COLOR_WINDOW));
    EXPECT_FALSE(matrix->get_readonly(4, 1));
    EXPECT_EQ(matrix->get_height(4), 18);

    matrix->set_rowcol_max(3, 1);
    for (int r = 1; r <= 3; ++r)
        matrix->set_text(r, 0, (L"row" + std::to_wstring(r)).c_str());
    matrix->set_height(3, 30);
    matrix->set_pos(3, 1);
    matrix->events.clear();
    matrix->delete_row(2);
    EXPECT_EQ(matrix->get_row_max(), 2);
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
        bool hook;
    } const steps[] = {
        {platform::VK_DOWN, false, 2, 1, true},  {platform::VK_RETURN, false, 3, 1, true},
        {platform::VK_RIGHT, false, 3, 2, true}, {platform::VK_UP, false, 2, 2, true},
        {platform::VK_LEFT, false, 2, 1, true},  {platform::VK_LEFT, false, 2, 1, false},
        {platform::VK_DOWN, true, 30, 1, true},  {platform::VK_DOWN, false, 30, 1, false},
        {platform::VK_RIGHT, true, 30, 12, true}, {platform::VK_LEFT, true, 30, 1, true},
        {platform::VK_UP, true, 1, 1, true},
    };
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
    EXPECT_EQ(vpos(), 6);
    EXPECT_TRUE(matrix->ensurevisible(20, 20));
    // The picture reads the origin back from the bars.
    matrix->set_text(1, 1, L"");
    paint_all();
    EXPECT_EQ(matrix->get_left_col(), 20 - hp + 1);
    EXPECT_EQ(matrix->get_top_row(), 20 - vp + 1);
    EXPECT_TRUE(matrix->ensurevisible(1, 1));
    matrix->set_text(1, 1, L"");
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 1);
    EXPECT_EQ(matrix->get_left_col(), 1);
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
    matrix->SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(platform::SB_THUMBTRACK, 10));
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 10);
    matrix->SendMessage(platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, static_cast<uint16_t>(-360)));
    paint_all();
    EXPECT_EQ(matrix->get_top_row(), 11);
    matrix->SendMessage(platform::WM_HSCROLL, platform::SB_LINEDOWN);
    paint_all();
    EXPECT_EQ(matrix->get_left_col(), 2);
    EXPECT_TRUE(matrix->set_top_row(500));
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
    matrix->set_pos(2, 3);
    matrix->SetFocus();
    paint_all();
    save_png(matrix->m_hWnd, "focused");

    const COLORREF window = table.sys_color(platform::COLOR_WINDOW);
    const COLORREF highlight = table.sys_color(platform::COLOR_HIGHLIGHT);
    const COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    auto blend = [](COLORREF a, COLORREF b) {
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
    EXPECT_EQ(cell.left, 150);
    EXPECT_EQ(cell.top, 34);
    EXPECT_EQ(cell.right, 200);
    EXPECT_EQ(cell.bottom, 52);
    EXPECT_EQ(pixel(*matrix, 155, 40), blend(window, highlight));
    // The fill handle.
    EXPECT_EQ(pixel(*matrix, 198, 50), 0u);
    // A plain cell and the grid lines.
    EXPECT_EQ(pixel(*matrix, 60, 20), window);
    EXPECT_EQ(pixel(*matrix, 99, 20), table.sys_color(platform::COLOR_BTNFACE));
    // Cell text is drawn inside: the left text near the left, the right one near the right.
    EXPECT_GT(count_other(*matrix, RECT{103, 17, 125, 33}, window), 0);
    EXPECT_EQ(count_other(*matrix, RECT{126, 17, 148, 33}, window), 0);
    EXPECT_EQ(count_other(*matrix, RECT{103, 53, 118, 69}, window), 0);
    EXPECT_GT(count_other(*matrix, RECT{120, 53, 146, 69}, window), 0);
    // The row header of the coloured row is not coloured: the colour is the cells'.
    EXPECT_EQ(pixel(*matrix, 60, 16 + 3 * 18 + 9), 0xC0FFFFu);

    key(platform::VK_TAB); // nothing; focus goes elsewhere next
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
    matrix->set_readonly(2, 1, true);
    paint_all();
    // Column 2 spans 100..150; its check box is centred: x + 3 + (50 - 18 + 1) / 2 = x + 19.
    struct row
    {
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
    matrix->set_pos(3, 3);
    paint_all();
    save_png(matrix->m_hWnd);
    const COLORREF window = table.sys_color(platform::COLOR_WINDOW);
    // The box of the cell at x = 100 starts at 100 + 3 + 14 = 117, 15 pixels square from y + 1.
    const int x0 = 117, y0 = 16 + 1;
    EXPECT_EQ(pixel(*matrix, x0 - 1, y0 + 7), window);
    EXPECT_NE(pixel(*matrix, x0, y0 + 7), window);
    EXPECT_NE(pixel(*matrix, x0 + 14, y0 + 7), window);
    EXPECT_EQ(pixel(*matrix, x0 + 15, y0 + 7), window);
    // Checked draws a tick inside, unchecked none.
    EXPECT_GT(count_other(*matrix, RECT{x0 + 2, y0 + 2, x0 + 13, y0 + 13}, window), 0);
    EXPECT_EQ(count_other(*matrix, RECT{x0 + 2, y0 + 18 + 2, x0 + 13, y0 + 18 + 13}, window), 0);
}

TEST_F(MatrixTest, AReadOnlyCurrentCellHasNoFillHandle)
{
    make();
    matrix->set_rowcol_max(3, 3);
    matrix->set_readonly(1, 1, true);
    paint_all();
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
    const CSize c = client();
    EXPECT_EQ(static_cast<int>(v.nPage), (c.cy - 16) / 18);
    EXPECT_EQ(static_cast<int>(h.nPage), (c.cx - 50) / 50);
    EXPECT_EQ(v.nMin, 1);
    EXPECT_EQ(v.nMax, 10);
    // The cut row is painted to the edge.
    const int cut_y = 16 + static_cast<int>(v.nPage) * 18 + 1;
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
    EXPECT_EQ(matrix->header_tip_text(1), L"A very long column title");
    EXPECT_EQ(matrix->header_tip_text(2), L"");
    EXPECT_EQ(matrix->header_tip_text(3), L"");
    // The text stays inside its cell: the next cell is untouched.
    EXPECT_EQ(count_other(*matrix, RECT{101, 17, 148, 33}, table.sys_color(platform::COLOR_WINDOW)), 0);
    // Moving over a header arms that column; over a cell nothing.
    move_mouse(*matrix, 70, 5);
    EXPECT_EQ(matrix->tip_col(), 1);
    move_mouse(*matrix, 120, 5);
    EXPECT_EQ(matrix->tip_col(), 2);
    move_mouse(*matrix, 120, 40);
    EXPECT_EQ(matrix->tip_col(), -1);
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
    EXPECT_EQ(matrix->get_width(1), std::max(2 * header + 8, 30));
    EXPECT_EQ(matrix->get_width(2), matrix->get_text_extent(L"Header of two").cx + 8);
    EXPECT_EQ(matrix->get_width(3), 30);
    EXPECT_FALSE(matrix->adjust_column_width(4, 0, 0));
    // Without a ratio the content wins, but never beyond the client width.
    EXPECT_TRUE(matrix->adjust_column_width(1, 0, 0));
    EXPECT_LE(matrix->get_width(1), client().cx - 2 - 50);
    EXPECT_TRUE(matrix->adjust_header_width(2, 0));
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
    EXPECT_EQ(matrix->get_width(1), 70);
    // Left of the column's own left edge: 2 pixels.
    move_mouse(*matrix, 20, 5, platform::MK_LBUTTON);
    EXPECT_EQ(matrix->get_width(1), 2);
    move_mouse(*matrix, 2000, 5, platform::MK_LBUTTON);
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
    send_mouse(*matrix, platform::WM_LBUTTONDBLCLK, matrix->get_width(1) + 50 + 10, 5);
    EXPECT_EQ(matrix->get_width(2), matrix->get_text_extent(L"Column").cx + 8);
}
} // namespace
} // namespace ORVA::matrix_tests
