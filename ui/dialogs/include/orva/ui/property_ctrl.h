// The property grid: the rows of one property item's map in two columns, caption and value,
// painted by the grid itself. One row is active at a time; its value takes the mouse and the keys
// and may open an in-place editor over its cell. Every change runs through the item's exchange
// hooks and the grid's own virtual hooks. The columns always share the client width by a ratio
// that the divider changes; cut-off texts show in full in an in-place tooltip.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/property_item.h>

#include <platform/ui/dc.h>

#include <vector>

namespace ORVA
{
class CORVAPropertyCtrl;
class CORVAPropertyPanel;
class CDialog;

// The divider drag over one window (the header strip or the grid's rows).
class CResizePropertyCtrlHeader
{
public:
    explicit CResizePropertyCtrlHeader(CWnd *window) noexcept : m_window(window) {}
    void init_prop_ctrl(CORVAPropertyCtrl *grid) noexcept { m_grid = grid; }
    bool OnLButtonDown(unsigned flags, CPoint point);
    bool OnLButtonUp(unsigned flags, CPoint point);
    bool OnMouseMove(unsigned flags, CPoint point);
    bool OnSetCursor(CWnd *window, unsigned hit_test, unsigned message);
    bool dragging() const noexcept { return m_dragging; }

private:
    CWnd *m_window;
    CORVAPropertyCtrl *m_grid = nullptr;
    bool m_dragging = false;
};

// The strip of the two column captions over the rows. It never sorts, selects or reorders: the
// mouse goes to its divider resizer only.
class CORVAPropertyHeaderCtrl : public CWnd
{
public:
    CORVAPropertyHeaderCtrl() : m_resizer(this) {}
    bool create_header(CORVAPropertyCtrl &grid, int height);
    CResizePropertyCtrlHeader &resizer() noexcept { return m_resizer; }

protected:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    CORVAPropertyCtrl *m_grid = nullptr;
    CResizePropertyCtrlHeader m_resizer;
};

class CORVAPropertyCtrl : public CORVACtrl_Base<CListCtrl>, public IORVAPropertyGridSite
{
public:
    // The active row.
    struct item
    {
        CORVAPropertyValue *value = nullptr;
        unsigned long style = 0;
        int64_t data = 0;
        int row = -1;
        CWnd *param = nullptr;
        void init(CORVAPropertyValue *v, unsigned long s, int64_t d, int r) noexcept
        {
            value = v;
            style = s;
            data = d;
            row = r;
            param = nullptr;
        }
        void clear() noexcept
        {
            value = nullptr;
            data = 0;
            row = -1;
            param = nullptr;
        }
        explicit operator bool() const noexcept { return value != nullptr; }
    };

    CORVAPropertyCtrl();
    ~CORVAPropertyCtrl() override;

    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id);
    void OnInitOnce() override;

    bool set_header_text(int column, const wchar_t *text);
    CStringW header_caption(int column) const;
    // The margin the tooltip keeps around its text on every side.
    static constexpr int tooltip_margin = 1;
    void set_column0_ratio(double ratio) noexcept { m_ratio = ratio; }
    double column0_ratio() const noexcept { return m_ratio; }
    void set_margin(int caption_left, int caption_right, int value_left, int value_right);

    void SetProperty(const intrusive_ptr<CORVAPropertyItemImpl> &item);
    const intrusive_ptr<CORVAPropertyItemImpl> &GetCurrentProperty() const noexcept { return m_item; }
    bool refresh_item(const CORVAPropertyItemImpl *item, const CORVAPropertyValue *value);
    bool select_item(const CORVAPropertyItemImpl *item, const CORVAPropertyValue *value);
    void enable_prop(bool enable);
    bool is_prop_enabled() const noexcept { return m_enabled; }
    const platform::ui::TEXTMETRICW &tm() const noexcept { return m_tm; }

    // The row count and a row's map entry (null outside).
    int row_count() const noexcept { return static_cast<int>(m_rows.size()); }
    const ORVA_PROPERTY_MAP_ENTRY *row_entry(int row) const noexcept;
    int row_height() const noexcept { return m_row_height; }
    int header_height() const noexcept { return m_header_height; }
    int top_index() const noexcept { return m_top; }
    // The vertical scroll bar (no window while every row fits).
    const CScrollBar &scroll_bar() const noexcept { return m_scroll; }
    // The raw cell of a row and column in client coordinates.
    CRect cell_rect(int row, int column) const;
    // The row and column under a client point; false outside the rows.
    bool hit_test(CPoint point, int &row, int &column) const;
    int column_width(int column) const noexcept { return m_widths[column == 0 ? 0 : 1]; }
    bool has_header() const noexcept { return m_header.IsWindow(); }
    CORVAPropertyHeaderCtrl &header() noexcept { return m_header; }
    const item &active() const noexcept { return m_active; }
    int button_gap() const noexcept { return m_button_gap; }

    // Activation.
    CORVAPropertyValue *activate_item(int row);
    void activate_item(CORVAPropertyValue *value, unsigned long style, int64_t data, int row);
    void kill_focus(CWnd *window) override;
    bool is_descendants(CWnd *window) const;
    int do_modal(CDialog &dialog);
    int do_modal(CORVAPropertyPanel &panel);

    // Columns and divider.
    void adjust_column_width(int total);
    void adjust_column_width();
    void set_column_width(int x);

    // Tooltip: the cell under the mouse, and the text and screen rectangle the tooltip shows
    // for it (an empty text when it fits its cell).
    void OnToolTipMouseMove(CPoint point);
    bool tool_need_text(CStringW &text) const;
    bool tool_show_rect(CRect &screen) const;
    int tool_row() const noexcept { return m_tip_row; }
    int tool_column() const noexcept { return m_tip_column; }
    CToolTipCtrl &tooltip() noexcept { return m_tooltip; }

    // Paints every visible row into the context (the grid's WM_PAINT does this on its picture).
    void paint(CDC &dc);

    // IORVAPropertyGridSite.
    void before_edit(CORVAPropertyExchange &px) override;
    bool validate(CORVAPropertyExchange &px) override;
    void before_apply(CORVAPropertyExchange &px) override;
    void after_edit(CORVAPropertyExchange &px) override;
    void button_clicked(CORVAPropertyExchange &px) override;
    uint32_t get_item_style() const override { return static_cast<uint32_t>(m_active.style); }
    int64_t get_item_data() const override { return m_active.data; }
    CStringW get_item_caption() const override;
    CWnd *get_item_param() const override { return m_active.param; }
    void set_item_param(CWnd *editor) override { m_active.param = editor; }
    CRect get_item_rect() const override;
    CRect get_item_edit_rect() const override;
    CRect get_item_button_rect() const override;
    void deactivate_item(bool cancel) override;
    platform::HFONT font() const override { return GetFontHandle(); }
    int text_height() const override { return m_tm.tmHeight; }
    int dpi() const override { return m_dpi; }
    int button_width() const override { return m_button_width; }
    CORVAPropertyItemImpl *shown_item() const override { return m_item.get(); }
    CWnd *window() const override { return const_cast<CORVAPropertyCtrl *>(this); }
    CWnd *modal_parent() const override;
    CORVAPropertyEditCtrl *create_edit(CORVAPropertyValue &value, const CRect &rect) override;
    CORVAPropertyComboBox *create_selector(CORVAPropertyComboValue &value, const CRect &rect) override;
    CORVAPropertyDateTimeCtrl *create_date_time(CORVAPropertyDateTime &value, const CRect &rect,
                                                int format) override;
    void release_editor(CWnd *editor) override;

    // Colours of the grid: lines and group rows, and group texts.
    static platform::ui::COLORREF grid_color();
    static platform::ui::COLORREF group_text_color();

protected:
    virtual bool on_propvalidate(CORVAPropertyExchange &px, bool agreed);
    virtual void on_after_propvalidate(CORVAPropertyExchange &px);
    virtual void on_before_edit(CORVAPropertyExchange &px);
    virtual void on_after_edit(CORVAPropertyExchange &px);
    virtual void on_label_color(CORVAPropertyValue *value, bool focused, platform::ui::COLORREF &text,
                                platform::ui::COLORREF &back);
    virtual void on_before_apply(CORVAPropertyExchange &px);

    bool PreTranslateMessage(MSG *message) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    friend class CResizePropertyCtrlHeader;
    bool item_rect(int row, int column, bool with_button, CRect &text_area, CRect *cell) const;
    bool item_button_rect(int row, CRect &rect) const;
    void release_button();
    bool row_focused(int row) const;
    bool value_disabled(const ORVA_PROPERTY_MAP_ENTRY &entry, uint32_t &style) const;
    void draw_group(CDC &dc, int row, const CRect &bounds);
    void draw_cell(CDC &dc, int row, int column);
    void draw_header(CDC &dc);
    void on_item_changed(int row, unsigned old_state, unsigned new_state);
    void select_row(int row);
    void set_top(int top);
    int page_rows() const;
    void on_lbutton_down(unsigned flags, CPoint point);
    void on_lbutton_up(unsigned flags, CPoint point);
    void on_mouse_move(unsigned flags, CPoint point);
    bool on_key_down(unsigned key, LPARAM lparam);
    void on_delay_size();
    void refresh_client();
    // The vertical scroll bar: a child at the right edge while the rows pass the page, which
    // then takes its width from the columns.
    void update_scroll_bar();
    void on_vscroll(unsigned code, int position);
    void on_mouse_wheel(int delta);
    void free_released();
    CStringW cell_text(int row, int column) const;

    intrusive_ptr<CORVAPropertyItemImpl> m_item;
    int m_dpi = 96;
    CRect m_client;
    CWnd *m_modal = nullptr;
    item m_active;
    int m_pressed_row = -1;
    bool m_pressed_look = false;
    bool m_activating = false;
    bool m_deactivating = false;
    bool m_enabled = true;
    int m_caption_left = 8, m_caption_right = 3;
    int m_value_left = 3, m_value_right = 4;
    int m_button_width = 16;
    int m_button_gap = 4;
    double m_ratio = 0.5;
    platform::ui::TEXTMETRICW m_tm{};
    CStringW m_header_text[2];
    CORVAPropertyHeaderCtrl m_header;
    CResizePropertyCtrlHeader m_resizer;
    CToolTipCtrl m_tooltip;
    int m_tip_row = -1, m_tip_column = -1;
    CStringW m_tip_text;
    bool m_tip_tool = false;
    // Own geometry of the rows: the model keeps the rows' data and states, the grid their places.
    std::vector<const ORVA_PROPERTY_MAP_ENTRY *> m_rows;
    int m_widths[2] = {0, 0};
    int m_row_height = 20;
    int m_header_height = 0;
    int m_top = 0;
    CScrollBar m_scroll;
    bool m_scroll_shown = false;
    int m_wheel_rest = 0;
    std::vector<CWnd *> m_released;
};
} // namespace ORVA
