// The colour, line style and fill style picker buttons and their data exchange.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/style_panels.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

COLORREF CORVAColorPicker::m_cust_colors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

// Alpha takes part in the comparison, so two colours that look the same in a sample but differ in
// opacity count as different.
bool same_color4(const color_4<unsigned char> &a, const color_4<unsigned char> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The setter uses this to skip needless repaints, and on_clicked uses it to tell whether the panel
// changed anything.
bool same_line_style(const shape_line_style &a, const shape_line_style &b) noexcept
{
    return a.style == b.style && a.width == b.width && same_color4(a.colour, b.colour);
}

// The pattern is compared whatever the kind is, so a new pattern under an unchanged solid fill
// still counts as a change.
bool same_fill_style(const shape_fill_style &a, const shape_fill_style &b) noexcept
{
    return a.kind == b.kind && a.pattern == b.pattern && same_color4(a.colour, b.colour);
}

// --- Base -------------------------------------------------------------------------------------

bool CORVAPickerButton::PreCreateWindow(CREATESTRUCTW &cs)
{
    // The low four bits hold the button type as one value, not as separate flags, so they are
    // cleared first. Or-ing owner-draw (0xB) onto type 0x4 would give 0xF, a different type.
    cs.style = static_cast<int32_t>((static_cast<uint32_t>(cs.style) & ~0xFu) | platform::BS_OWNERDRAW);
    return CButton::PreCreateWindow(cs);
}

// Controls made from a dialog template are attached by subclassing and never pass through
// PreCreateWindow, so the owner-draw type is set again here. Without it DrawItem would not be
// called for them.
void CORVAPickerButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->set_style(m_hWnd, (GetStyle() & ~0xFu) | platform::BS_OWNERDRAW);
    // draw_button scales the arrow and the sample margin from this value, which is read once when
    // the window is attached.
    m_dpi = GetDPI(m_hWnd);
}

// The null check lets the setters run before the control has a window. UpdateWindow paints at once
// rather than when the queue is idle, so the pressed look is on screen before a modal panel opens.
void CORVAPickerButton::repaint()
{
    if (m_hWnd != nullptr)
    {
        Invalidate(false);
        UpdateWindow();
    }
}

// The drop part stays pressed for as long as the modal on_clicked runs. The parent is told just
// when on_clicked reports a change.
void CORVAPickerButton::clicked()
{
    m_pressed = true;
    repaint();
    CRect window;
    GetWindowRect(&window);
    // The high word of wParam stays 0, which is BN_CLICKED, so the parent sees an ordinary button
    // click: control 1005 sends wParam 1005. Posting rather than sending means the parent handles
    // it after the button has been released and repainted.
    if (on_clicked(window))
        if (CWnd *parent = GetParent())
            parent->PostMessage(platform::WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF),
                                reinterpret_cast<LPARAM>(m_hWnd));
    m_pressed = false;
    repaint();
}

// A press on the sample just takes the focus; the drop part opens the picker. With a client width
// of 100 and a ButtonWidth of 16, x from 84 to 99 opens it, as PtInRect leaves out the right and
// bottom edges.
void CORVAPickerButton::OnLButtonDown(unsigned, CPoint point)
{
    SetFocus();
    CRect client;
    GetClientRect(&client);
    if (point.x >= client.right - ButtonWidth() && client.PtInRect(point))
        clicked();
}

void CORVAPickerButton::OnKeyDown(unsigned key)
{
    if (key == platform::VK_SPACE)
        clicked();
}

// Mouse and key messages are answered here and kept from CButton, whose own press tracking would
// otherwise run beside m_pressed and report clicks of its own.
bool CORVAPickerButton::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    // Claiming the background is erased avoids flicker; draw_button fills the whole rectangle
    // anyway.
    case platform::WM_ERASEBKGND:
        if (result != nullptr)
            *result = 1;
        return true;
    case platform::WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<unsigned>(wparam), CPoint(platform::GET_X_LPARAM(lparam), platform::GET_Y_LPARAM(lparam)));
        if (result != nullptr)
            *result = 0;
        return true;
    // The second press of a double click arrives as WM_LBUTTONDBLCLK and is swallowed, so it does
    // not open the picker again.
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
        if (result != nullptr)
            *result = 0;
        return true;
    // Keys other than space are consumed too and do not reach CButton.
    case platform::WM_KEYDOWN:
        OnKeyDown(static_cast<unsigned>(wparam));
        if (result != nullptr)
            *result = 0;
        return true;
    default:
        return CButton::OnWndMsg(message, wparam, lparam, result);
    }
}

// Just the disabled bit is taken from the item state. The pressed look comes from m_pressed,
// because the control's native press handling is bypassed.
void CORVAPickerButton::DrawItem(platform::ui::DRAWITEMSTRUCT *item)
{
    CDC *dc = CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC));
    draw_button(dc, CRect(item->rcItem), (item->itemState & platform::ODS_DISABLED) != 0);
}

// Splits the rectangle into a sample area and a drop part of ButtonWidth at the right, then leaves
// the sample to the derived class through draw_item.
void CORVAPickerButton::draw_button(CDC *dc, const CRect &rect, bool disabled)
{
    const COLORREF light = detail::property_sys_color(platform::COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    const COLORREF text = detail::property_sys_color(platform::COLOR_BTNTEXT);
    dc->FillSolidRect(&rect, detail::property_sys_color(platform::COLOR_BTNFACE));
    CRect body = rect, drop = rect;
    drop.left = rect.right - ButtonWidth();
    body.right = drop.left;
    dc->Draw3dRect(&body, light, shadow);
    if (m_pressed)
        dc->Draw3dRect(&drop, shadow, light);
    else
        dc->Draw3dRect(&drop, light, shadow);
    // Three pixels at 96 dpi, rounded to the nearest: 120 dpi gives 408 / 96 = 4 and 144 dpi gives
    // 480 / 96 = 5.
    const int n = (m_dpi * 3 + 48) / 96;
    const int top = (drop.top + drop.bottom) / 2 - (m_dpi * 3 + 48) / 192;
    const int middle = (drop.left + drop.right) / 2;
    const COLORREF ink = disabled ? shadow : text;
    // The arrow is a stack of one-pixel bars, two pixels shorter on each row. For n = 3 the widths
    // are 5, 3 and 1, starting at middle - 2, middle - 1 and middle.
    for (int row = 0; row < n; ++row)
        dc->FillSolidRect(middle - n + 1 + row, top + row, 2 * n - 1 - 2 * row, 1, ink);
    body.DeflateRect(n, n);
    draw_item(dc, body, !disabled);
}

// --- Colour -----------------------------------------------------------------------------------

void CORVAColorPicker::set_color(COLORREF colour)
{
    if (colour != m_color)
    {
        m_color = colour;
        repaint();
    }
    // The mode is set even when the colour is unchanged, because on_clicked decides by it whether
    // the dialog gets an alpha slider.
    m_alpha_mode = false;
}

// The opaque m_color is derived from the new value, since draw_item paints from m_color and shows
// no alpha.
void CORVAColorPicker::set_color(const color_4<unsigned char> &colour)
{
    if (!same_color4(colour, m_color4))
    {
        m_color4 = colour;
        m_color = RGB(colour.r, colour.g, colour.b);
        repaint();
    }
    m_alpha_mode = true;
}

void CORVAColorPicker::draw_item(CDC *dc, const CRect &rect, bool enabled)
{
    const COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    platform::ui::CBrush frame(shadow);
    dc->FrameRect(&rect, &frame);
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    if (enabled)
        dc->FillSolidRect(&inside, m_color);
    else
        fill_halftone(dc, inside, m_color, shadow);
}

// Opens the dialog at the button's lower left corner. A cancel leaves both stored colours alone
// and returns false, so clicked posts nothing to the parent.
bool CORVAColorPicker::on_clicked(const CRect &window_rect)
{
    CORVAColorPickerDialog dialog(POINT{window_rect.left, window_rect.bottom}, this);
    if (m_alpha_mode)
    {
        dialog.color = m_color4;
        dialog.add_alpha_slider();
    }
    else
        dialog.color = color_4<unsigned char>{GetRValue(m_color), GetGValue(m_color), GetBValue(m_color), 255};
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // Without alpha mode the dialog was given a made-up alpha of 255, so its four-channel result
    // is not stored.
    if (m_alpha_mode)
        m_color4 = dialog.color;
    m_color = RGB(dialog.color.r, dialog.color.g, dialog.color.b);
    repaint();
    return true;
}

// --- Line style -------------------------------------------------------------------------------

void CORVALineStylePicker::set_linestyle(const shape_line_style &style)
{
    if (same_line_style(style, m_style))
        return;
    m_style = style;
    repaint();
}

void CORVALineStylePicker::draw_item(CDC *dc, const CRect &rect, bool enabled)
{
    const COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    platform::ui::CBrush frame(shadow);
    dc->FrameRect(&rect, &frame);
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    // The halftone is just a ground here; the sample line is drawn over it in the disabled state
    // too.
    if (!enabled)
        fill_halftone(dc, inside, style_rgb(m_style.colour), shadow);
    draw_linestyle_sample(dc, inside, m_style.style, m_style.width, style_rgb(m_style.colour), false);
}

// The result of DoModal is ignored. The panel works on a copy of the style, and comparing that
// copy with m_style decides whether the parent is notified.
bool CORVALineStylePicker::on_clicked(const CRect &window_rect)
{
    CORVALineStylePanel panel(POINT{window_rect.left, window_rect.bottom}, this, 120);
    panel.style = m_style;
    panel.DoModal();
    if (same_line_style(panel.style, m_style))
        return false;
    m_style = panel.style;
    repaint();
    return true;
}

// --- Fill style -------------------------------------------------------------------------------

void CORVAFillStylePicker::set_fillstyle(const shape_fill_style &style)
{
    if (same_fill_style(style, m_style))
        return;
    m_style = style;
    repaint();
}

void CORVAFillStylePicker::draw_item(CDC *dc, const CRect &rect, bool enabled)
{
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    platform::ui::CBrush frame(detail::property_sys_color(platform::COLOR_WINDOW));
    dc->FrameRect(&rect, &frame);
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    // A disabled picker shows a halftone of the fill colour in place of the pattern.
    if (enabled)
        draw_fillstyle_sample(dc, inside, m_style, style_rgb(m_style.colour), false);
    else
        fill_halftone(dc, inside, style_rgb(m_style.colour), detail::property_sys_color(platform::COLOR_BTNSHADOW));
}

bool CORVAFillStylePicker::on_clicked(const CRect &window_rect)
{
    CORVAFillStylePanel panel(POINT{window_rect.left, window_rect.bottom}, this, 120);
    panel.style = m_style;
    panel.DoModal();
    // Closing the panel without a change returns false, so the parent gets no command.
    if (same_fill_style(panel.style, m_style))
        return false;
    m_style = panel.style;
    repaint();
    return true;
}

// --- Data exchange ----------------------------------------------------------------------------

void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, COLORREF &value)
{
    // The window is attached before the value moves, so the repaint inside set_color reaches a
    // real control during loading.
    DDX_Control(dx, id, static_cast<CWnd &>(picker));
    if (dx->m_bSaveAndValidate)
        value = picker.get_color();
    else
        picker.set_color(value);
}

// Loading through this overload turns alpha mode on, so the dialog offers the alpha slider.
void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, color_4<unsigned char> &value)
{
    DDX_Control(dx, id, static_cast<CWnd &>(picker));
    if (dx->m_bSaveAndValidate)
        value = picker.get_color4ub();
    else
        picker.set_color(value);
}

// For values whose alpha the user may not edit: the picker runs in opaque mode and saving writes
// the given alpha. Loading {10, 20, 30, 128} and saving with alpha 255 yields {10, 20, 30, 255}.
void DDX_Control(CDataExchange *dx, int id, CORVAColorPicker &picker, color_4<unsigned char> &value,
                 unsigned char alpha)
{
    DDX_Control(dx, id, static_cast<CWnd &>(picker));
    if (dx->m_bSaveAndValidate)
    {
        const COLORREF c = picker.get_color();
        value = color_4<unsigned char>{GetRValue(c), GetGValue(c), GetBValue(c), alpha};
    }
    else
        picker.set_color(RGB(value.r, value.g, value.b));
}

void DDX_Control(CDataExchange *dx, int id, CORVALineStylePicker &picker, shape_line_style &value)
{
    DDX_Control(dx, id, static_cast<CWnd &>(picker));
    if (dx->m_bSaveAndValidate)
        value = picker.get_linestyle();
    else
        picker.set_linestyle(value);
}
} // namespace ORVA
