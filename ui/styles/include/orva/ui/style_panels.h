// Popup menus of style samples: a column of drawn items with the current choice checked, the item
// under the mouse highlighted in the application's menu look, and a click choosing. The line and
// fill style panels open further panels (pattern, width, colour) beside the clicked item; the
// single-choice panels end with IDOK on a click.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/scene/shape_styles.h>
#include <orva/ui/property_panel.h>

#include <vector>

namespace ORVA
{
class CORVAStratumPanelBase : public CORVAPropertyPanel
{
public:
    CORVAStratumPanelBase(const POINT &pt, CWnd *parent, int width);
    CORVAStratumPanelBase(const RECT &rc, int beside, CWnd *parent, int width);

    void end_dialog(bool cancel) { EndDialog(cancel ? platform::IDCANCEL : platform::IDOK); }
    void item_rect(int index, CRect &rect) const;
    void item_invalidate(int index, bool erase);
    int item_width() const noexcept { return m_item_width; }
    int item_height() const noexcept { return m_item_height; }
    int hot_item() const noexcept { return m_hot; }
    int pressed_item() const noexcept { return m_pressed; }
    CSize window_size() { return calc_win_size(); }

    virtual int get_item_count() const = 0;
    virtual void draw_item(CDC *dc, const CRect &rect, int index) const = 0;
    virtual void on_item_click(int index) = 0;
    virtual int get_selected_index() const { return -1; }

protected:
    CSize calc_win_size() override;
    // Widens the items so that a label drawn `before` pixels into an item leaves room for its
    // sample beside it (the width given to the constructor is for the platform's short labels).
    void fit_label(const CStringW &label, int before = 0);
    void on_lbuttondown(unsigned flags, CPoint point) override;
    void on_lbuttonup(unsigned flags, CPoint point) override;
    void on_mousemove(unsigned flags, CPoint point) override;
    void on_paint(platform::ui::CDC &dc) override;

private:
    void init(CWnd *parent, int width);
    int item_at(const CPoint &point) const;

    int m_item_width = 120;
    int m_item_height = 18;
    int m_hot = -1;
    int m_pressed_inside = -1;
    int m_pressed = -1;
    int m_selected = -1;
};

// The item height of a panel at a dpi for a text height: (dpi x 4 + 48) / 96 + text height.
constexpr int stratum_item_height(int dpi, int text_height) noexcept
{
    return (dpi * 4 + 48) / 96 + text_height;
}

class CORVALineStylePanel : public CORVAStratumPanelBase
{
public:
    CORVALineStylePanel(const POINT &pt, CWnd *parent, int width = 120);
    CORVALineStylePanel(const RECT &rc, int beside, CWnd *parent, int width = 120);
    void add_null_line() noexcept { m_null_line = true; }
    void enable_alpha(bool on) noexcept { m_alpha = on; }

    shape_line_style style{0, 3, {0, 0, 0, 1}};

    int get_item_count() const override { return 3; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;

protected:
    CSize calc_win_size() override;

private:
    bool m_null_line = false;
    bool m_alpha = false;
};

class CORVAFillStylePanel : public CORVAStratumPanelBase
{
public:
    CORVAFillStylePanel(const POINT &pt, CWnd *parent, int width = 120);
    CORVAFillStylePanel(const RECT &rc, int beside, CWnd *parent, int width = 120);
    void enable_alpha(bool on) noexcept { m_alpha = on; }

    shape_fill_style style{0, 0, {0, 0, 0, 1}};

    int get_item_count() const override { return 2; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;

protected:
    CSize calc_win_size() override;

private:
    bool m_alpha = false;
};

class CORVAFillPatternPanel : public CORVAStratumPanelBase
{
public:
    CORVAFillPatternPanel(const POINT &pt, CWnd *parent);
    CORVAFillPatternPanel(const RECT &rc, int beside, CWnd *parent);

    int kind = 0;
    int hatch = 41;
    color_4<unsigned char> colour{0, 0, 0, 1};

    int get_item_count() const override { return 8; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;
    int get_selected_index() const override;

protected:
    CSize calc_win_size() override;
};

class CORVALinePatternPanel : public CORVAStratumPanelBase
{
public:
    CORVALinePatternPanel(const POINT &pt, CWnd *parent);
    CORVALinePatternPanel(const RECT &rc, int beside, CWnd *parent);
    void add_null_line() noexcept { m_null_line = true; }

    int pen_style = 0;

    int get_item_count() const override { return m_null_line ? 6 : 5; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;
    int get_selected_index() const override;

protected:
    CSize calc_win_size() override;

private:
    int style_of(int index) const noexcept;
    bool m_null_line = false;
};

class CORVALineWidthPanel : public CORVAStratumPanelBase
{
public:
    CORVALineWidthPanel(const POINT &pt, CWnd *parent);
    CORVALineWidthPanel(const RECT &rc, int beside, CWnd *parent);

    int width = 1;

    int get_item_count() const override { return 5; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;
    int get_selected_index() const override;
};

class CORVAFontStylePanel : public CORVAStratumPanelBase
{
public:
    CORVAFontStylePanel(const POINT &pt, CWnd *parent);
    CORVAFontStylePanel(const RECT &rc, int beside, CWnd *parent);

    font_type selected = 2;

    int get_item_count() const override { return 10; }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;
    int get_selected_index() const override { return selected; }
};

class CORVAMarkerStylePanel : public CORVAStratumPanelBase
{
public:
    // Bit 11 adds the entry for no marker (11) first, then bits 0-10 the marker types 0-10.
    CORVAMarkerStylePanel(const POINT &pt, uint32_t flags, CWnd *parent);
    CORVAMarkerStylePanel(const RECT &rc, int beside, uint32_t flags, CWnd *parent);

    point_marker_type selected = point_marker_square;
    const std::vector<int> &items() const noexcept { return m_items; }

    int get_item_count() const override { return static_cast<int>(m_items.size()); }
    void draw_item(CDC *dc, const CRect &rect, int index) const override;
    void on_item_click(int index) override;
    int get_selected_index() const override;

private:
    void build(uint32_t flags);
    std::vector<int> m_items;
};
} // namespace ORVA
