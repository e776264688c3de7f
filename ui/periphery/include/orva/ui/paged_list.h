// A list that shows a fixed number of rows per page under a gradient header, with column widths
// in proportion to their weights, asking its parent for every cell (text -3400 or drawing -3403
// with custom draw) and reporting clicks (-3401) and double-clicks (-3402) on rows. The owner
// pages with buttons of its own.
#pragma once

#include <orva/ui/control_base.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class CORVAPagedListCtrl : public CORVAControlBase
{
public:
    static constexpr int kCellText = -3400;
    static constexpr int kRowClick = -3401;
    static constexpr int kRowDblClick = -3402;
    static constexpr int kCustomDraw = -3403;

    struct cell_text_request
    {
        NMHDR hdr;
        int item;
        int column;
        int page;
        int page_count;
        int64_t user_data;
        CStringW text;
    };
    struct row_notify
    {
        NMHDR hdr;
        int item;
    };
    struct custom_draw_request
    {
        NMHDR hdr;
        CDC *dc;
        RECT rect;
        int item;
        int column;
        int page;
        int page_count;
        int64_t user_data;
    };

    explicit CORVAPagedListCtrl(CORVAMemDC *shared_dc = nullptr);
    ~CORVAPagedListCtrl() override;

    const wchar_t *class_name() const override { return L"ORVA::ORVAPagedListCtrl"; }
    void init_control() override;
    void draw_control(CORVAMemDC &dc) const override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_dblclk(unsigned flags, const CPoint &point) override;
    void on_setfont(platform::HFONT font) override;

    void appned_column(const wchar_t *title, double weight);
    void set_items(unsigned count, int64_t user_data);
    void clear_items();
    unsigned get_page_count() const;
    unsigned get_page() const;
    unsigned get_selected_index() const;
    bool is_visible_selected() const;
    void set_label_height(int height);
    int get_label_height() const;
    void set_item_count_per_page(int count);
    void set_colors(COLORREF background, COLORREF header_text, COLORREF header_end, COLORREF header_start,
                    COLORREF grid, COLORREF item_text, COLORREF selected_text);
    void enable_custom_draw(bool on);
    bool can_move_prev_page() const;
    bool can_move_next_page() const;
    void move_prev_page();
    void move_next_page();
    int64_t get_user_data() const;

    // The pixel span of a column (left, width) and of a page row (top, bottom) for a client size.
    void column_span(int column, int client_width, int &left, int &width) const;
    void row_span(int row, int client_height, int &top, int &bottom) const;

private:
    struct impl;
    int row_at(const CPoint &point) const;
    bool on_click(const CPoint &point, int code);
    std::unique_ptr<impl> m;
};
} // namespace ORVA
