// The popup colour palette: forty named colours in eight columns, a button that opens the full
// colour dialog of the common-dialog service, the sixteen custom colours the whole process
// shares, and optionally a no-selection button and a transparency slider. It is a popup panel:
// it closes on a choice or on a click outside it. The same forty colours name colours for
// get_color_name.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/property_panel.h>
#include <orva/ui/slider_ctrl.h>

#include <platform/ui/records.h>

namespace ORVA
{
// One entry of the palette: its colour (red low) and the library text of its name.
struct palette_entry
{
    COLORREF colour;
    unsigned string_id;
    const wchar_t *key;
};
inline constexpr int kPaletteSize = 40;
const palette_entry *palette_entries() noexcept;

// The palette's name of the colour (exact match of red, green and blue), else "r, g, b"; the
// text of out.
const wchar_t *get_color_name(COLORREF colour, CStringW &out);

class CORVAColorPickerDialog : public CORVAPropertyPanel
{
public:
    // Items: 0-39 the palette, 40 the full dialog, 41-56 the custom colours, 256 no selection,
    // 257 the slider.
    static constexpr int kMoreColors = 40;
    static constexpr int kFirstCustom = 41;
    static constexpr int kNoSelect = 256;
    static constexpr int kSlider = 257;
    static constexpr unsigned kSliderId = 3004;

    CORVAColorPickerDialog(const POINT &top_left, CWnd *parent);
    CORVAColorPickerDialog(const RECT &anchor, CWnd *parent, int beside);

    void add_no_select_button() noexcept { m_with_no_select = true; }
    void add_alpha_slider() noexcept { m_with_slider = true; }

    // In: the colour shown selected; out after IDOK: the colour chosen.
    color_4<unsigned char> color{255, 255, 255, 255};
    // In: start with no selection chosen; out: no selection was chosen.
    bool no_select = false;

    // Readers of the running popup (tests and the tooltip host).
    int selected_item() const noexcept { return m_selected; }
    int hot_item() const noexcept { return m_hot; }
    int pressed_item() const noexcept { return m_pressed; }
    int item_count() const noexcept { return m_item_count; }
    int transparency() const noexcept { return m_transparency; }
    CORVASliderCtrl &slider() noexcept { return m_slider; }
    CToolTipCtrl &tooltip() noexcept { return m_tooltip; }
    bool get_item_rect(int index, RECT &rect) const { return item_rect(index, rect); }
    CSize window_size() { return calc_win_size(); }
    // The tool under a client point: its id (index + 1) and rectangle with the always-tip flag;
    // -1 when the point is on no item.
    intptr_t tool_hit_test(const CPoint &point, platform::ui::TOOLINFOW *info) const;
    // The text of a tool id, at most 80 characters.
    CStringW tool_text(UINT_PTR id) const;

protected:
    CSize calc_win_size() override;
    void on_initdialog() override;
    void on_lbuttondown(unsigned flags, CPoint point) override;
    void on_lbuttonup(unsigned flags, CPoint point) override;
    void on_mousemove(unsigned flags, CPoint point) override;
    void on_paint(platform::ui::CDC &dc) override;
    void lbuttondown_end(unsigned flags, CPoint point) override;
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void init_fields();
    bool item_rect(int index, RECT &rect) const;
    COLORREF item_color(int index) const;
    int hittest(const CPoint &point) const;
    void invalidate_item(int index);
    void paint_item(platform::ui::CDC &dc, int index);
    bool get_slider_pos(CRect &rect, bool label) const;
    int row_of(int row) const noexcept { return m_with_no_select ? row + 1 : row; }
    unsigned char alpha_of_transparency() const noexcept;
    void end_with_colour(COLORREF rgb);
    void add_tools();

    COLORREF *m_cust_colors = nullptr;
    int m_transparency = 0;
    int m_item_count = 41;
    int m_hot = -1;
    int m_selected = -1;
    int m_pressed = -1;
    int m_down = -1;
    bool m_with_no_select = false;
    bool m_with_slider = false;
    CORVASliderCtrl m_slider;
    CToolTipCtrl m_tooltip;
    int m_transparency_at_open = 0;
    int m_cell_w = 18, m_cell_h = 18, m_margin_x = 4, m_margin_y = 4;
};
} // namespace ORVA
