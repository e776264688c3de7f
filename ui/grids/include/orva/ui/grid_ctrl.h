// The list-view grid: a report list view turned into a small editable table with a cell cursor
// (the focused row and a current column), in-place text and date/time editors, an optional
// row-header column, read-only columns, an empty row kept at the end, and a last column that
// stretches to the window. The parent takes part in every edit through the label-edit
// notifications, which carry an LV_GRID_DISPINFO.
#pragma once

#include <orva/ui/controls.h>

#include <cstdint>

namespace ORVA
{
class CORVAGridCtrl;

// The record of the grid's label-edit notifications.
struct LV_GRID_DISPINFO
{
    LV_GRID_DISPINFO() = default;
    LV_GRID_DISPINFO(const LV_GRID_DISPINFO &) = default;
    LV_GRID_DISPINFO(LV_GRID_DISPINFO &&) = default;
    LV_GRID_DISPINFO &operator=(const LV_GRID_DISPINFO &) = default;
    LV_GRID_DISPINFO &operator=(LV_GRID_DISPINFO &&) = default;
    ~LV_GRID_DISPINFO() = default;

    NMHDR hdr;
    LVITEMW item;
    CString text;
    // 0 text, 1 date and time, 2 date, 3 time.
    int edit_type = 0;
};

class CGridEdit : public CEdit
{
public:
    static constexpr unsigned kId = 1;
    explicit CGridEdit(CORVAGridCtrl &grid) : m_grid(grid) {}
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    CORVAGridCtrl &m_grid;
};

class CGridDateTimeCtrl : public CDateTimeCtrl
{
public:
    static constexpr unsigned kId = 101;
    explicit CGridDateTimeCtrl(CORVAGridCtrl &grid) : m_grid(grid) {}
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    CORVAGridCtrl &m_grid;
};

class CORVAGridCtrl : public CListCtrl
{
public:
    // Posted to itself when the date/time editor lost the focus.
    static constexpr unsigned kDateTimeKillFocus = 0x8000 + 1000;

    CORVAGridCtrl();
    ~CORVAGridCtrl() override;

    void PreSubclassWindow() override;
    void DrawItem(platform::ui::DRAWITEMSTRUCT *item);
    virtual void on_change_row(int row);
    virtual void on_change_column(int column);

    int max_row() const;
    int max_column() const;
    int row() const;
    int column() const noexcept { return m_column; }
    bool select_row(int row);
    bool select_column(int column);
    bool select_rowcol(int row, int column);
    int extend_row();
    int move_rows(int from, int to, int mask);

    bool has_label() const noexcept { return m_has_label; }
    void set_has_label(bool on) noexcept { m_has_label = on; }
    bool is_read_only() const noexcept { return m_read_only; }
    void set_read_only(bool on) noexcept { m_read_only = on; }
    bool is_auto_extend() const noexcept { return m_auto_extend; }
    void set_auto_extend(bool on) noexcept { m_auto_extend = on; }
    bool is_extend_line() const noexcept { return m_extend_line; }
    void set_extend_line(bool on) noexcept { m_extend_line = on; }
    int label_format() const noexcept { return m_label_format; }
    void set_label_format(int format) noexcept { m_label_format = format; }
    bool is_auto_sizing() const noexcept { return m_auto_sizing; }
    void set_auto_sizing(bool on);
    // Columns 0 to 31 only.
    void set_column_read_only(int column, bool read_only);
    bool is_column_read_only(int column) const;
    int screen_dpi() const noexcept { return m_dpi; }
    bool is_editing() const;
    CGridEdit &text_editor() noexcept { return m_edit; }
    CGridDateTimeCtrl &date_editor() noexcept { return m_date; }

    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    // For the editors.
    int end_edit(bool cancel, bool keep_focus);
    void edit_escape() { end_edit(true, false); }
    void edit_enter() { end_edit(false, false); }
    void edit_end() { edit_enter(); }
    void edit_up();
    void edit_down();
    void edit_tab(bool back);

private:
    int start_edit(bool with_text, const POINT *point);
    void delete_row();
    int point_item(const POINT &point, int &row, int &column) const;
    bool bounds_rect(int row, int column, RECT &rect) const;
    void paint_item_text(platform::ui::CDC &dc, int row, int column, int alignment, const RECT &rect, bool selected);
    void init_sys_colors();
    void do_auto_sizing(int width);
    int sizing_width() const;
    void focus_row(int row);
    void on_editor_kill_focus();
    int column_format(int column) const;
    int column_width(int column) const;
    LRESULT notify(LV_GRID_DISPINFO &info, unsigned code);

    bool m_has_label = false;
    int m_column = 0;
    platform::COLORREF m_colors[8] = {};
    int m_dpi = 96;
    CGridEdit m_edit;
    CGridDateTimeCtrl m_date;
    int m_edit_row = 0;
    int m_edit_column = 0;
    int m_end_depth = 0;
    bool m_read_only = false;
    bool m_auto_extend = false;
    bool m_extend_line = false;
    int m_label_format = 0;
    bool m_auto_sizing = false;
    int m_last_auto_width = 0;
    uint32_t m_read_only_columns = 0;
    int m_edit_type = 0;
};
} // namespace ORVA
