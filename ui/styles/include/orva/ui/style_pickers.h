// Compact owner-drawn buttons that choose a colour, a line style or a fill style: a sample of the
// value with a small drop arrow at the right. A click on the arrow (or Space) opens the colour
// palette or a style panel below the button; a change reaches the parent as a click command
// (WM_COMMAND with the control id, code 0 and the button's handle).
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/ui/controls.h>
#include <orva/ui/data_exchange.h>

#include <platform/ui/dc.h>

namespace ORVA
{
using platform::ui::CDC;
using platform::ui::COLORREF;

class CORVAPickerButton : public CButton
{
public:
    CORVAPickerButton() = default;

    bool PreCreateWindow(CREATESTRUCTW &cs) override;
    void PreSubclassWindow() override;
    void DrawItem(platform::ui::DRAWITEMSTRUCT *item) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    // The drop part's width: (dpi x 9 + 48) / 96 made odd.
    int ButtonWidth() const noexcept { return ((m_dpi * 9 + 48) / 96) | 1; }
    int dpi() const noexcept { return m_dpi; }
    void set_dpi(int dpi) noexcept { m_dpi = dpi; }
    bool is_pressed() const noexcept { return m_pressed; }
    // Draws the whole button into a context (what DrawItem does with the item's context).
    void draw_button(CDC *dc, const CRect &rect, bool disabled);

    virtual void draw_item(CDC *dc, const CRect &rect, bool enabled) = 0;
    // Opens the popup below the window rectangle (screen coordinates); true when the value changed.
    virtual bool on_clicked(const CRect &window_rect) = 0;

protected:
    void clicked();
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnKeyDown(unsigned key);
    void repaint();

private:
    bool m_pressed = false;
    int m_dpi = 96;
};

class CORVAColorPicker : public CORVAPickerButton
{
public:
    CORVAColorPicker() = default;

    // Leaves alpha mode in any case.
    void set_color(COLORREF colour);
    // Enters alpha mode in any case.
    void set_color(const color_4<unsigned char> &colour);
    COLORREF get_color() const noexcept { return m_color; }
    color_4<unsigned char> get_color4ub() const noexcept { return m_color4; }
    bool alpha_mode() const noexcept { return m_alpha_mode; }

    static COLORREF *get_cust_colors() noexcept { return m_cust_colors; }
    // Sixteen red-low colours, white at start, shared by every colour picker, the palette and
    // the list colour cells; kept on the user-interface thread.
    static COLORREF m_cust_colors[16];

    void draw_item(CDC *dc, const CRect &rect, bool enabled) override;
    bool on_clicked(const CRect &window_rect) override;

private:
    COLORREF m_color = 0xFFFFFF;
    color_4<unsigned char> m_color4{255, 255, 255, 255};
    bool m_alpha_mode = false;
};

class CORVALineStylePicker : public CORVAPickerButton
{
public:
    CORVALineStylePicker() = default;
    void set_linestyle(const shape_line_style &style);
    const shape_line_style &get_linestyle() const noexcept { return m_style; }

    void draw_item(CDC *dc, const CRect &rect, bool enabled) override;
    bool on_clicked(const CRect &window_rect) override;

private:
    shape_line_style m_style{0, 1, {0, 0, 0, 255}};
};

class CORVAFillStylePicker : public CORVAPickerButton
{
public:
    CORVAFillStylePicker() = default;
    void set_fillstyle(const shape_fill_style &style);
    const shape_fill_style &get_fillstyle() const noexcept { return m_style; }

    void draw_item(CDC *dc, const CRect &rect, bool enabled) override;
    bool on_clicked(const CRect &window_rect) override;

private:
    shape_fill_style m_style{0, 0, {0, 0, 0, 255}};
};

// Every field, the four colour bytes included.
bool same_line_style(const shape_line_style &a, const shape_line_style &b) noexcept;
bool same_fill_style(const shape_fill_style &a, const shape_fill_style &b) noexcept;
bool same_color4(const color_4<unsigned char> &a, const color_4<unsigned char> &b) noexcept;

void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, COLORREF &value);
void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, color_4<unsigned char> &value);
// Loads the value's red, green and blue (its alpha ignored); saves the picker's with the alpha.
void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, color_4<unsigned char> &value,
                 unsigned char alpha);
void DDX_Control(CDataExchange *dx, int id, CORVALineStylePicker &picker, shape_line_style &value);
} // namespace ORVA
