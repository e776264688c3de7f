// The matrix control: a spreadsheet-like table of text and check-box cells under a row of column
// headers and beside a column of row headers, with one current cell, an in-place editor, copy and
// paste as tab-separated quoted text, drag-fill from a cell's fill handle and the two undo records
// an owner keeps for its cell changes.
//
// Rows and columns count from 1; row 0 addresses the column headers, column 0 the row headers and
// (0, 0) the corner. The control draws itself into its memory context (own or shared) whose bitmap
// only grows; the scroll bars hold the top row and the left column.
#pragma once

#include <orva/ui/control_base.h>
#include <orva/ui/controls.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/undo_manager.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ORVA
{
using platform::COLORREF;
using platform::ui::CBrush;
using platform::ui::CFont;
class CORVAMatrixCtrl;

struct matrix_cell
{
    // 0 the row's default type, 1 the column's, 2 text, 3 check box.
    enum cell_type : int
    {
        type_row = 0,
        type_col = 1,
        type_text = 2,
        type_check = 3
    };
    // 0 the row's default alignment, 1 the column's, 2 left, 3 centre, 4 right.
    enum align : int
    {
        align_row = 0,
        align_col = 1,
        align_left = 2,
        align_center = 3,
        align_right = 4
    };

    // Colours from the system colours of the moment.
    matrix_cell();

    int type = type_text;
    int alignment = align_left;
    bool readonly = false;
    bool editable = true;
    COLORREF text_color = 0;
    COLORREF back_color = 0;
    std::wstring text;
    int limit = -1;
    int edit_flags = 0;
};

struct matrix_header_info
{
    // The defaults of a new row or column record are plain left-aligned text, so a cell that
    // refers to its row or column before either was set up still has a defined look.
    int default_alignment = 0;
    int default_type = 0;
    int header_alignment = matrix_cell::align_center;
    int size = 0;
    std::wstring text;
};

struct matrix_font_info
{
    matrix_font_info();
    // False when the font exists and nothing it was made from changed.
    bool realize(int dpi);

    int size = 90; // tenths of a point
    std::wstring face;
    int escapement = 0;
    CFont font;
    int realized_size = 0;
    std::wstring realized_face;
    int realized_escapement = 0;
    int realized_dpi = 0;
};

// The table behind the control.
class matrix_data_container
{
public:
    matrix_data_container(CORVAMatrixCtrl *owner, int dpi);

    // rows x cols default cells with their row and column records; the headers become empty;
    // current cell, top row and left column 1.
    void reset_cells(int rows, int cols);
    // The 100 x 100 cells of a new control with headers "1".."100" and "A", "B", ... "BA", ...
    void initial_contents();
    // The header text of a new control's column.
    static std::wstring column_label(int col);

    bool is_cell(int row, int col) const noexcept
    {
        return row >= 1 && row <= rows && col >= 1 && col <= cols;
    }
    matrix_cell &cell(int row, int col) { return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)]; }
    const matrix_cell &cell(int row, int col) const
    {
        return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)];
    }
    matrix_header_info &row_info(int row);
    matrix_header_info &column_info(int col);
    // The size without making a record: the default when none exists.
    int row_height(int row) const;
    int column_width(int col) const;
    int default_row_height() const noexcept { return (6 * dpi + 48) / 96 + 9 * dpi / 72; }
    int default_column_width() const noexcept { return (dpi * 50 + 48) / 96; }
    // The type and alignment with 0 and 1 resolved through the row's and the column's defaults.
    int resolved_type(int row, int col) const;
    int resolved_alignment(int row, int col) const;

    std::vector<std::vector<matrix_cell>> cells;
    std::map<int, matrix_header_info> row_records;
    std::map<int, matrix_header_info> col_records;
    int rows = 0;
    int cols = 0;
    int dpi = 96;
    int cur_row = 0;
    int cur_col = 0;
    int top_row = 1;
    int left_col = 1;
    int row_header_width = 50;
    int col_header_height = 16;
    matrix_cell corner;
    bool end_ellipsis = false;
    CORVAMatrixCtrl *owner = nullptr;
    bool redraw = true;
    COLORREF header_face = 0;
    COLORREF header_light = 0;
    COLORREF header_dark = 0;
    COLORREF selection = 0;
    matrix_font_info header_font;
    matrix_font_info cell_font;
    int visible_rows = 0;
    int visible_cols = 0;
    CToolTipCtrl tooltip;
    int tip_row = -1;
    int tip_col = -1;
};

struct matrix_hittest_info
{
    enum : int
    {
        none = 0,
        row_header = 1,
        col_header = 2,
        cell = 3,
        fill_handle = 4,
        check_box = 5,
        col_border = 7,
        corner = 8,
        row_header_border = 9
    };
    int kind = none;
    int row = 0;
    int col = 0;
};

// The in-place editor: a filtering edit whose window lives only while a cell is edited.
class CORVAMatrixEdit : public CORVAEditCtrl
{
public:
    static constexpr unsigned kEditId = 1000;

    explicit CORVAMatrixEdit(CORVAMatrixCtrl &control);
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    // Arrows, Tab, all keys and characters.
    unsigned OnGetDlgCode() const { return 0x87; }

private:
    // True when the key was taken.
    bool on_key_down(unsigned key);

    CORVAMatrixCtrl &m_control;
    CBrush m_brush;
};

// Pieces of the table text, shared by paste and its checks.
namespace matrix_text
{
// One field from text: 9 after a TAB, 10 after a line feed, 0 at the end; next behind the
// separator (null at the end). Quoted fields keep TAB, CR and LF; "" inside quotes is one quote;
// a CR outside quotes is dropped.
int strdiv(const wchar_t *text, std::wstring &field, const wchar_t **next);
// Line breaks outside quotes that more text follows, and the most field-separating TABs of a line.
void str_to_rowcol(const wchar_t *text, int64_t &breaks, int64_t &tabs);
// The text in double quotes with inner quotes doubled.
std::wstring strdq_surround(const wchar_t *text);
// The most memory a paste that sizes the table may make the table take: 64 MiB, about a million
// cells. The cell count alone is no bound: a 35 KB text of TABs and line feeds asks for sixteen
// million cells, over a gigabyte.
inline constexpr int64_t kMaxPasteBytes = int64_t(64) << 20;
// The memory of a rows x cols table filled from a text of text_length characters, in bytes: the
// cells, the rows that hold them and, at most, the text once more in the cells' own strings. A
// double, which no count a text can ask for overflows.
double paste_bytes(int64_t rows, int64_t cols, int64_t text_length);
} // namespace matrix_text

class CORVAMatrixCtrl : public CORVAControlBase
{
public:
    using cell_type = int;
    using align = int;
    // Bit 1: a drag-fill extends over rows; bit 2: over columns.
    using drag_mode = int;
    // 0 at the current cell; 1 rows and columns, 2 rows only, 3 columns only resized to the text.
    using paste_mode = int;
    static constexpr UINT_PTR kScrollTimer = 100;

    explicit CORVAMatrixCtrl(CORVAMemDC *shared_dc = nullptr);
    ~CORVAMatrixCtrl() override;

    const wchar_t *class_name() const override { return L"ORVAMatrixCtrl"; }
    bool Create(const RECT &rect, CWnd *parent, uint32_t style, uint32_t ex_style = 0);
    // Over the parent's child placeholder_id, which is hidden; false without one.
    bool Create(unsigned placeholder_id, CWnd *parent, uint32_t style, uint32_t ex_style = 0);
    void PreSubclassWindow() override;
    bool DrawDC(CDC &, int, const CSize &, const wchar_t *, int) { return true; }

    // ---- size and redraw ----
    bool set_rowcol_max(int rows, int cols);
    int get_row_max() const noexcept { return m_data.rows; }
    int get_col_max() const noexcept { return m_data.cols; }
    void append_row();
    void delete_row(int row);
    void SetRedraw(bool on);

    // ---- contents ----
    bool set_text(int row, int col, const wchar_t *text);
    const wchar_t *get_text(int row, int col) const;
    bool set_text_align(int row, int col, align alignment, bool keep);
    align get_text_align(int row, int col) const;
    bool set_cell_type(int row, int col, cell_type type);
    cell_type get_cell_type(int row, int col) const;
    bool set_back_color(int row, int col, COLORREF colour);
    bool set_text_color(int row, int col, COLORREF colour);
    COLORREF get_back_color(int row, int col) const;
    COLORREF get_text_color(int row, int col) const;
    bool set_width(int col, int width);
    bool set_height(int row, int height);
    int get_width(int col) const;
    int get_height(int row) const;
    bool set_value(int row, int col, bool value);
    bool get_value_bool(int row, int col) const;
    bool set_readonly(int row, int col, bool value);
    bool set_editable(int row, int col, bool value);
    bool set_limit(int row, int col, int value);
    bool set_edit_flags(int row, int col, int value);
    bool get_readonly(int row, int col) const;
    bool get_editable(int row, int col) const;
    bool end_ellipsis() const noexcept { return m_data.end_ellipsis; }
    void set_end_ellipsis(bool on) noexcept { m_data.end_ellipsis = on; }
    CSize get_text_extent(const wchar_t *text);
    matrix_header_info &column_info(int col) { return m_data.column_info(col); }
    matrix_header_info &row_info(int row) { return m_data.row_info(row); }

    // ---- current cell and scrolling ----
    void get_pos(int &row, int &col) const noexcept
    {
        row = m_data.cur_row;
        col = m_data.cur_col;
    }
    void set_pos(int row, int col);
    int get_top_row() const noexcept { return m_data.top_row; }
    int get_left_col() const noexcept { return m_data.left_col; }
    bool set_top_row(int row);
    bool set_left_col(int col);
    COLORREF current_cell_color(bool blend) const;
    void move_current(int drow, int dcol, bool jump);

    // ---- options ----
    bool allow_width_change() const noexcept { return m_allow_width; }
    void set_allow_width_change(bool on) noexcept { m_allow_width = on; }
    bool allow_row_header_width_change() const noexcept { return m_allow_row_header_width; }
    void set_allow_row_header_width_change(bool on) noexcept { m_allow_row_header_width = on; }
    paste_mode get_paste_mode() const noexcept { return m_paste_mode; }
    void set_paste_mode(paste_mode mode) noexcept { m_paste_mode = mode; }
    bool is_enable_paste() const noexcept { return m_paste_enabled; }
    void enable_paste(bool on) noexcept { m_paste_enabled = on; }
    drag_mode get_drag_mode() const noexcept { return m_drag_mode; }
    bool set_drag_mode(drag_mode mode) noexcept
    {
        m_drag_mode = mode;
        return true;
    }

    // ---- painting, hits and widths ----
    bool hittest(const POINT &point, const CSize &client, matrix_hittest_info &info) const;
    bool cell_rect(int row, int col, RECT &rect) const;
    bool edit_rect(int row, int col, RECT &rect) const;
    matrix_hittest_info fill_target(const POINT &point) const;
    int effective_cell_type(int row, int col) const { return m_data.resolved_type(row, col); }
    CFont &header_font();
    bool adjust_column_width(int col, int min_width, double ratio);
    bool adjust_all_column_widths(int min_width, double ratio);
    bool adjust_header_width(int col, int min_width);
    bool adjust_all_header_widths(int min_width);
    // The tooltip's text for an armed column header: its text when the column cuts it, else empty.
    std::wstring header_tip_text(int col);
    int tip_col() const noexcept { return m_data.tip_col; }
    HWND tooltip_window() const noexcept { return m_data.tooltip.m_hWnd; }
    bool width_drag_active() const noexcept { return m_width_drag; }
    bool drag_fill_active() const noexcept { return m_drag_active; }
    void draw_control(CORVAMemDC &dc) const override;

    // ---- editing, clipboard, drag-fill ----
    bool copy();
    bool paste();
    std::wstring get_range_text(int row1, int col1, int row2, int col2) const;
    bool is_editing() const;
    CORVAMatrixEdit &editor() noexcept { return m_edit; }
    // For the editor.
    int end_edit(bool cancel, bool keep_focus, bool refocus_on_reject);
    void edit_escape();
    void edit_move(int drow, int dcol);

    // ---- hooks, in their slot order ----
    virtual void on_after_undo(int row, int col);
    virtual void on_before_edit(int row, int col, const wchar_t *text, CString &out);
    virtual void on_after_edit(int row, int col, const wchar_t *text, CString &out);
    virtual bool on_validate_edit(int row, int col, const wchar_t *text);
    virtual void on_selchanged(int row, int col, int old_row, int old_col) const;
    virtual void on_setup_edit(int row, int col, CORVAMatrixEdit &edit);
    virtual bool on_delkey(int row, int col);
    virtual void on_undo(bool redo);
    virtual void on_before_drag_apply();
    virtual void on_after_drag_apply();
    virtual bool on_drag_apply(int row, int col, int end_row, int end_col);
    virtual void on_drag_move(int row, int col, int end_row, int end_col);
    virtual void on_drag_end(int row, int col);
    virtual bool on_copy();
    virtual bool on_paste();
    virtual bool is_editable();

    // ---- messages ----
    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool on_keydown(WPARAM key, LPARAM flags) override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_up(unsigned flags, const CPoint &point) override;
    bool on_lbutton_dblclk(unsigned flags, const CPoint &point) override;
    bool on_mouse_move(unsigned flags, const CPoint &point) override;
    bool on_hscroll(unsigned code, unsigned position) override;
    bool on_vscroll(unsigned code, unsigned position) override;
    bool on_mouse_wheel(unsigned flags, short delta, CPoint point) override;
    bool on_setcursor(CWnd *window, unsigned hit_test, unsigned message) override;
    bool on_timer(UINT_PTR id) override;

protected:
    matrix_data_container &container() noexcept { return m_data; }
    const matrix_data_container &container() const noexcept { return m_data; }
    bool ensurevisible(int row, int col);
    void calc_scroll();
    void draw_headers(CDC &dc, const CSize &client) const;
    void draw_header_cell(CDC &dc, int x, int y, int w, int h, const std::wstring &text, int alignment) const;
    void draw_cells(CDC &dc, const CSize &client) const;
    void draw_fill_frame(CDC &dc, int row1, int col1, int row2, int col2) const;

private:
    void repaint();
    // The border, the tooltip and the bars of a window made by Create or taken from a template.
    void attach_steps();
    CSize client() const;
    bool get_bar(int bar, platform::ui::SCROLLINFO &info) const;
    void set_bar_pos(int bar, int pos);
    void set_bar(int bar, int min, int max, int page, int pos);
    void scroll_message(int bar, unsigned code, unsigned position);
    bool key_held(int vk) const;
    bool on_char(unsigned character);
    bool character_goes_to_editor(unsigned character) const;
    void toggle_check(int row, int col);
    int start_edit(bool with_text, const POINT *point);
    void on_edit_kill_focus(HWND new_focus);
    bool drag_start(int row, int col);
    bool drag_hittest(const POINT &point, matrix_hittest_info &info);
    bool drag_move(int flags, const POINT &point);
    bool drag_end(int flags, const POINT &point);
    void drag_apply();
    bool drag_cancel();
    int adjust_column_width(CDC &dc, int col, int min_width, double ratio);
    int get_header_text_width(CDC &dc, int col);
    int get_max_width(CDC &dc, int col);
    int get_max_column_width(int col) const;
    void width_drag_start(int col, const POINT &point);
    void width_drag_move(const POINT &point);
    void width_drag_end();
    bool width_drag_cancel();
    void update_tooltip(const POINT &point);
    bool tooltip_notify(NMHDR *header, LRESULT *result);

    matrix_data_container m_data;
    CORVAMatrixEdit m_edit;
    int m_edit_row = 0;
    int m_edit_col = 0;
    int m_busy = 0;
    int m_anchor_row = 0;
    int m_anchor_col = 0;
    int m_end_row = 0;
    int m_end_col = 0;
    int m_scroll_steps = 0;
    bool m_timer_pending = false;
    bool m_drag_active = false;
    bool m_allow_width = false;
    bool m_allow_row_header_width = false;
    bool m_width_drag = false;
    int m_width_col = 0;
    CPoint m_width_ref{0, 0};
    paste_mode m_paste_mode = 0;
    bool m_paste_enabled = false;
    drag_mode m_drag_mode = 1;
    std::wstring m_tip_text;
};

// One cell's text for undo: playing it puts its inverse into the session and writes the text.
class CORVAMatrixCellUndoInfoImpl : public CORVAUndoInfoBaseImpl
{
public:
    // The cell's present text (empty when the cell does not exist).
    CORVAMatrixCellUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col, bool select);
    CORVAMatrixCellUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col, const wchar_t *text, bool select);
    void operator()(CORVAUndoSession &session) override;

    CORVAMatrixCtrl &m_control;
    int m_row;
    int m_col;
    std::wstring m_text;
    bool m_select;
};

// The current cell for undo; its own inverse.
class CORVAMatrixPositionUndoInfoImpl : public CORVAUndoInfoBaseImpl
{
public:
    CORVAMatrixPositionUndoInfoImpl(CORVAMatrixCtrl &control, int row, int col);
    void operator()(CORVAUndoSession &session) override;

    CORVAMatrixCtrl &m_control;
    int m_row;
    int m_col;
};

// What a generic matrix control hands its hooks to. Every operation does what the matrix control
// does by default, so a handler overrides only what it needs.
class IORVAGenericMatrixCtrlHandler
{
public:
    virtual void on_before_edit(CORVAMatrixCtrl &control, int row, int col, const wchar_t *text, CString &out);
    virtual void on_after_edit(CORVAMatrixCtrl &control, int row, int col, const wchar_t *text, CString &out);
    virtual bool on_validate_edit(CORVAMatrixCtrl &control, int row, int col, const wchar_t *text);
    virtual void on_selchanged(const CORVAMatrixCtrl &control, int row, int col, int old_row, int old_col);
    virtual bool on_delkey(CORVAMatrixCtrl &control, int row, int col);
    virtual void on_before_drag_apply(CORVAMatrixCtrl &control);
    virtual void on_after_drag_apply(CORVAMatrixCtrl &control);
    virtual void on_setup_edit(CORVAMatrixCtrl &control, int row, int col, CORVAMatrixEdit &edit);
    virtual bool on_drag_apply(CORVAMatrixCtrl &control, int row, int col, int end_row, int end_col);
    virtual void on_undo(CORVAMatrixCtrl &control, bool redo);
    virtual void on_after_undo(CORVAMatrixCtrl &control, int row, int col);
    virtual void on_drag_move(CORVAMatrixCtrl &control, int row, int col, int end_row, int end_col);
    virtual void on_drag_end(CORVAMatrixCtrl &control, int row, int col);
    virtual bool on_copy(CORVAMatrixCtrl &control);
    virtual bool on_paste(CORVAMatrixCtrl &control);
    virtual bool is_editable(CORVAMatrixCtrl &control);

protected:
    ~IORVAGenericMatrixCtrlHandler() = default;
};

// A matrix control whose hooks go to a handler (not owned; it must outlive the control).
class CORVAGenericMatrixCtrl : public CORVAMatrixCtrl
{
public:
    CORVAGenericMatrixCtrl(IORVAGenericMatrixCtrlHandler *handler, CORVAMemDC *shared_dc = nullptr);

    void on_after_undo(int row, int col) override;
    void on_before_edit(int row, int col, const wchar_t *text, CString &out) override;
    void on_after_edit(int row, int col, const wchar_t *text, CString &out) override;
    bool on_validate_edit(int row, int col, const wchar_t *text) override;
    void on_selchanged(int row, int col, int old_row, int old_col) const override;
    void on_setup_edit(int row, int col, CORVAMatrixEdit &edit) override;
    bool on_delkey(int row, int col) override;
    void on_undo(bool redo) override;
    void on_before_drag_apply() override;
    void on_after_drag_apply() override;
    bool on_drag_apply(int row, int col, int end_row, int end_col) override;
    void on_drag_move(int row, int col, int end_row, int end_col) override;
    void on_drag_end(int row, int col) override;
    bool on_copy() override;
    bool on_paste() override;
    bool is_editable() override;

private:
    IORVAGenericMatrixCtrlHandler *m_handler;
};
} // namespace ORVA
