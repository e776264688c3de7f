// The style panels: the menu-like base and its seven panels.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/style_panels.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/visual_manager.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

namespace
{
// The order in which the line pattern panel lists the pen styles. The 5 in front is the null line,
// which style_of() skips unless the panel offers it; new styles must go behind it.
constexpr int kLinePatternOrder[] = {5, 0, 1, 2, 3, 4};

int ui_text_height()
{
    return uiConfig().ui_metrics().tmHeight;
}

// The width of a label in the font the panels draw with.
int label_width(const CStringW &label)
{
    // A memory DC is enough for measuring, so this works before the panel has a window. Without a
    // DC the width counts as 0 and the label does not widen the panel.
    platform::ui::CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return 0;
    platform::ui::CFont *old = dc.SelectObject(&uiConfig().ui_font());
    const int width = dc.GetTextExtent(label.GetString(), label.GetLength()).cx;
    // The shared font must be out of the DC before the DC is destroyed.
    dc.SelectObject(old);
    return width;
}

// What a colour sample draws before its name: the swatch, twice the inner item height wide.
int swatch_room(int item_height)
{
    // With an item height of 20 this gives 2 * 18 + 4 = 40 pixels.
    return 2 * (item_height - 2) + 4;
}
} // namespace

CORVAStratumPanelBase::CORVAStratumPanelBase(const POINT &pt, CWnd *parent, int width)
    : CORVAPropertyPanel(pt, parent)
{
    init(parent, width);
}

CORVAStratumPanelBase::CORVAStratumPanelBase(const RECT &rc, int beside, CWnd *parent, int width)
    : CORVAPropertyPanel(rc, beside, parent)
{
    init(parent, width);
}

// Puts the panel into its idle state, where -1 means no item, and fixes the item size. The width
// is given for 96 dpi and rounded: 50 at 120 dpi gives (6000 + 48) / 96 = 63 pixels. Zero or less
// selects 120. The parent is not used.
void CORVAStratumPanelBase::init(CWnd *, int width)
{
    m_hot = m_pressed = m_pressed_inside = -1;
    if (width <= 0)
        width = 120;
    m_item_width = (dpi() * width + 48) / 96;
    m_item_height = stratum_item_height(dpi(), ui_text_height());
}

// Items are stacked without gaps, 1 pixel from the left and 2 from the top. At a height of 20,
// item 1 covers 22 up to 42. Painting, hit testing and the placing of sub-panels all rely on this
// one layout.
void CORVAStratumPanelBase::item_rect(int index, CRect &rect) const
{
    rect = CRect(1, 2 + index * m_item_height, m_item_width + 1, 2 + (index + 1) * m_item_height);
}

// Accepts -1, so the mouse handlers can pass the old and the new item without checking whether
// there is one. Before the window exists there is nothing to repaint.
void CORVAStratumPanelBase::item_invalidate(int index, bool erase)
{
    if (index < 0 || m_hWnd == nullptr)
        return;
    CRect r;
    item_rect(index, r);
    InvalidateRect(&r, erase);
}

// PtInRect leaves out the bottom edge, so a point on the border of two items belongs to the lower
// one alone.
int CORVAStratumPanelBase::item_at(const CPoint &point) const
{
    for (int i = 0, n = get_item_count(); i < n; ++i)
    {
        CRect r;
        item_rect(i, r);
        if (r.PtInRect(point))
            return i;
    }
    return -1;
}

// Panels with labels of their own call fit_label() first and then come here, because the width is
// read at this moment.
CSize CORVAStratumPanelBase::calc_win_size()
{
    return CSize(m_item_width + 4, get_item_count() * m_item_height + 6);
}

void CORVAStratumPanelBase::fit_label(const CStringW &label, int before)
{
    // The item's edge and the label's margin, the label, the gap before the sample, the sample
    // (line samples end 4 pixels in), and the item's edge.
    const int sample = (dpi() * 24 + 48) / 96;
    // The width can grow but not shrink, so repeated calls end at the widest label. At 96 dpi a
    // label of 100 pixels with nothing before it needs 1 + 2 + 100 + 4 + 24 + 4 + 1 = 136.
    m_item_width = std::max(m_item_width, 1 + 2 + before + label_width(label) + 4 + sample + 4 + 1);
}

// A press replaces the hover: m_pressed remembers the item until the button is released, and
// m_pressed_inside says whether it is drawn as pressed. The old hot item is repainted without its
// highlight.
void CORVAStratumPanelBase::on_lbuttondown(unsigned, CPoint point)
{
    const int under = item_at(point);
    if (under < 0)
        return;
    item_invalidate(m_hot, false);
    m_pressed = m_pressed_inside = under;
    m_hot = -1;
    item_invalidate(under, false);
}

void CORVAStratumPanelBase::on_mousemove(unsigned, CPoint point)
{
    // While the button is held, just the pressed item reacts: it loses its pressed look when the
    // pointer leaves and regains it on return. Other items do not become hot.
    if (m_pressed >= 0)
    {
        CRect r;
        item_rect(m_pressed, r);
        const int inside = r.PtInRect(point) ? m_pressed : -1;
        if (inside != m_pressed_inside)
        {
            m_pressed_inside = inside;
            item_invalidate(m_pressed, false);
        }
        return;
    }
    const int under = item_at(point);
    // Repaints happen on a change of item alone, which avoids flicker while the pointer moves
    // within one.
    if (under != m_hot)
    {
        item_invalidate(m_hot, false);
        m_hot = under;
        item_invalidate(m_hot, false);
    }
}

// A click counts when the button is released over the item it was pressed on; letting go elsewhere
// cancels it.
void CORVAStratumPanelBase::on_lbuttonup(unsigned, CPoint point)
{
    if (m_pressed < 0)
        return;
    const int pressed = m_pressed;
    // The state is cleared before on_item_click(), which may run a nested modal panel or end this
    // one; repaints in the meantime then show no pressed item. The index is kept in a local for
    // that reason.
    m_pressed = m_pressed_inside = -1;
    CRect r;
    item_rect(pressed, r);
    if (!r.PtInRect(point))
    {
        item_invalidate(pressed, false);
        return;
    }
    item_invalidate(pressed, false);
    on_item_click(pressed);
}

void CORVAStratumPanelBase::on_paint(platform::ui::CDC &dc)
{
    CORVAVisualManager *vm = CORVAVisualManager::GetInstance();
    // Asked again at each paint, so a changed value moves the check mark without any notification.
    m_selected = get_selected_index();
    for (int i = 0, n = get_item_count(); i < n; ++i)
    {
        CRect r;
        item_rect(i, r);
        COLORREF text = vm->GetMenuItemTextColor(false, false);
        const bool checked = i == m_selected, pressed = i == m_pressed_inside;
        // The background goes first, then the hover highlight, which may also supply another text
        // colour, and the derived panel's sample last, on top of both.
        if (checked || pressed)
            vm->OnFillHighlightedButton(&dc, r, checked, pressed);
        if (i == m_hot)
            text = vm->OnHighlightMenuItem(&dc, r, text);
        const COLORREF old = dc.SetTextColor(text);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        draw_item(&dc, inner, i);
        // The DC is shared by all items, so the colour is put back before the next one.
        dc.SetTextColor(old);
    }
}

// --- Line style panel -------------------------------------------------------------------------

CORVALineStylePanel::CORVALineStylePanel(const POINT &pt, CWnd *parent, int width)
    : CORVAStratumPanelBase(pt, parent, width)
{
}

CORVALineStylePanel::CORVALineStylePanel(const RECT &rc, int beside, CWnd *parent, int width)
    : CORVAStratumPanelBase(rc, beside, parent, width)
{
}

// The panel is sized for what it may show later and not just for the present style, because
// choosing a pattern or width in a sub-panel redraws the row without resizing the window. The
// colour's name is measured as it is now.
CSize CORVALineStylePanel::calc_win_size()
{
    // Every pattern the sub-panel may give, the widths, and the colour's name.
    for (const int pen_style : kLinePatternOrder)
        fit_label(line_style_name(pen_style));
    // Stands for the width labels; the width panel offers 1 to 5.
    fit_label(L"5px");
    CStringW name;
    get_color_name(style_rgb(style.colour), name);
    fit_label(name, swatch_room(item_height()));
    return CORVAStratumPanelBase::calc_win_size();
}

void CORVALineStylePanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    switch (index)
    {
    case 0:
        draw_linestyle_sample(dc, rect, style.style, 2, RGB(0, 0, 0), true);
        break;
    case 1:
        draw_linewidth_sample(dc, rect, style.width);
        break;
    case 2:
        draw_color_sample(dc, rect, style_rgb(style.colour), true, false);
        break;
    default:
        break;
    }
}

// Each row opens its sub-panel beside itself, filled with the present value, and takes the result
// back on IDOK alone. The panel stays open afterwards, so several parts of the style can be
// changed in one visit.
void CORVALineStylePanel::on_item_click(int index)
{
    CRect r;
    item_rect(index, r);
    // The sub-panel is a window of its own and needs the row in screen coordinates.
    ClientToScreen(&r);
    switch (index)
    {
    case 0: {
        CORVALinePatternPanel sub(r, 1, this);
        sub.pen_style = style.style;
        // The null line has to be added before DoModal(), as it changes the number of items and
        // therefore the size.
        if (m_null_line)
            sub.add_null_line();
        if (sub.DoModal() == platform::IDOK)
        {
            style.style = sub.pen_style;
            // Repaints the row from the style just stored, with the background erased so that no
            // part of the old sample remains.
            item_invalidate(0, true);
        }
        break;
    }
    case 1: {
        CORVALineWidthPanel sub(r, 1, this);
        sub.width = style.width;
        if (sub.DoModal() == platform::IDOK)
        {
            style.width = sub.width;
            item_invalidate(1, true);
        }
        break;
    }
    case 2: {
        CORVAColorPickerDialog sub(r, this, 1);
        sub.color = style.colour;
        if (m_alpha)
            sub.add_alpha_slider();
        if (sub.DoModal() == platform::IDOK)
        {
            style.colour = sub.color;
            item_invalidate(2, true);
        }
        break;
    }
    default:
        break;
    }
}

// --- Fill style panel -------------------------------------------------------------------------

CORVAFillStylePanel::CORVAFillStylePanel(const POINT &pt, CWnd *parent, int width)
    : CORVAStratumPanelBase(pt, parent, width)
{
}

CORVAFillStylePanel::CORVAFillStylePanel(const RECT &rc, int beside, CWnd *parent, int width)
    : CORVAStratumPanelBase(rc, beside, parent, width)
{
}

// Takes in the names of all eight patterns, since any of them may be chosen while the panel is
// open.
CSize CORVAFillStylePanel::calc_win_size()
{
    for (int pattern = 0; pattern < 8; ++pattern)
        fit_label(fill_pattern_name(pattern));
    CStringW name;
    get_color_name(style_rgb(style.colour), name);
    fit_label(name, swatch_room(item_height()));
    return CORVAStratumPanelBase::calc_win_size();
}

void CORVAFillStylePanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    if (index == 0)
        draw_fillstyle_sample(dc, rect, style, RGB(0, 0, 0), true);
    else if (index == 1)
        draw_color_sample(dc, rect, style_rgb(style.colour), true, false);
}

void CORVAFillStylePanel::on_item_click(int index)
{
    CRect r;
    item_rect(index, r);
    ClientToScreen(&r);
    if (index == 0)
    {
        CORVAFillPatternPanel sub(r, 1, this);
        sub.kind = style.kind;
        sub.hatch = style.pattern;
        // The colour is lent to the sub-panel for its samples; kind and pattern are what comes
        // back.
        sub.colour = style.colour;
        if (sub.DoModal() == platform::IDOK)
        {
            style.kind = sub.kind;
            style.pattern = sub.hatch;
            item_invalidate(0, true);
        }
    }
    else if (index == 1)
    {
        CORVAColorPickerDialog sub(r, this, 1);
        sub.color = style.colour;
        if (m_alpha)
            sub.add_alpha_slider();
        if (sub.DoModal() == platform::IDOK)
        {
            style.colour = sub.color;
            item_invalidate(1, true);
        }
    }
}

// --- Fill pattern panel -----------------------------------------------------------------------

CORVAFillPatternPanel::CORVAFillPatternPanel(const POINT &pt, CWnd *parent) : CORVAStratumPanelBase(pt, parent, 120)
{
}

CORVAFillPatternPanel::CORVAFillPatternPanel(const RECT &rc, int beside, CWnd *parent)
    : CORVAStratumPanelBase(rc, beside, parent, 120)
{
}

CSize CORVAFillPatternPanel::calc_win_size()
{
    for (int pattern = 0; pattern < 8; ++pattern)
        fit_label(fill_pattern_name(pattern));
    return CORVAStratumPanelBase::calc_win_size();
}

void CORVAFillPatternPanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    // The eight items join kind and hatch into one list: 0 and 1 are the kinds without a hatch,
    // and 2 to 7 are kind 2 with hatch 0 to 5. Item 5, for instance, is kind 2 with hatch 3.
    const shape_fill_style fill{std::min(index, 2), index >= 2 ? index - 2 : 0, colour};
    draw_fillstyle_sample(dc, rect, fill, RGB(0, 0, 0), true);
}

void CORVAFillPatternPanel::on_item_click(int index)
{
    // The same split as in draw_item(), so what was drawn is what gets chosen. The fields are set
    // before the dialog ends because the opener reads them after DoModal().
    kind = std::min(index, 2);
    hatch = index >= 2 ? index - 2 : 0;
    end_dialog(false);
}

// The reverse of the split: kind 2 with hatch 3 gives item 5. A hatch beyond the list, such as 9,
// gives 11 and so -1, which leaves all items unchecked.
int CORVAFillPatternPanel::get_selected_index() const
{
    const int p = kind == 2 ? hatch + 2 : kind;
    return p >= 0 && p <= 7 ? p : -1;
}

// --- Line pattern panel -----------------------------------------------------------------------

CORVALinePatternPanel::CORVALinePatternPanel(const POINT &pt, CWnd *parent) : CORVAStratumPanelBase(pt, parent, 120)
{
}

CORVALinePatternPanel::CORVALinePatternPanel(const RECT &rc, int beside, CWnd *parent)
    : CORVAStratumPanelBase(rc, beside, parent, 120)
{
}

// Turns an item into a pen style. Without the null line the items start at the second table entry,
// so item 0 is style 0; with it, item 0 is style 5. Without the null line the index must not
// exceed 4, or the read would pass the end of the table.
int CORVALinePatternPanel::style_of(int index) const noexcept
{
    return kLinePatternOrder[m_null_line ? index : index + 1];
}

CSize CORVALinePatternPanel::calc_win_size()
{
    for (int i = 0, n = get_item_count(); i < n; ++i)
        fit_label(line_style_name(style_of(i)));
    return CORVAStratumPanelBase::calc_win_size();
}

void CORVALinePatternPanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    draw_linestyle_sample(dc, rect, style_of(index), 2, RGB(0, 0, 0), true);
}

void CORVALinePatternPanel::on_item_click(int index)
{
    pen_style = style_of(index);
    end_dialog(false);
}

// Goes through style_of() so that the check mark follows the same order as the drawing. A null
// line in a panel that does not offer it is not found and gives -1.
int CORVALinePatternPanel::get_selected_index() const
{
    for (int i = 0, n = get_item_count(); i < n; ++i)
        if (style_of(i) == pen_style)
            return i;
    return -1;
}

// --- Line width panel -------------------------------------------------------------------------

CORVALineWidthPanel::CORVALineWidthPanel(const POINT &pt, CWnd *parent) : CORVAStratumPanelBase(pt, parent, 120) {}

CORVALineWidthPanel::CORVALineWidthPanel(const RECT &rc, int beside, CWnd *parent)
    : CORVAStratumPanelBase(rc, beside, parent, 120)
{
}

// Item 0 is a width of 1, here and in on_item_click(), and get_selected_index() takes the 1 off
// again.
void CORVALineWidthPanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    draw_linewidth_sample(dc, rect, index + 1);
}

void CORVALineWidthPanel::on_item_click(int index)
{
    width = index + 1;
    end_dialog(false);
}

int CORVALineWidthPanel::get_selected_index() const
{
    // A stored width of 0 is treated as 1 and checks the first item; widths above 5 check none.
    const int w = width == 0 ? 1 : width;
    return w >= 1 && w <= 5 ? w - 1 : -1;
}

// --- Font panel -------------------------------------------------------------------------------

CORVAFontStylePanel::CORVAFontStylePanel(const POINT &pt, CWnd *parent) : CORVAStratumPanelBase(pt, parent, 64) {}

CORVAFontStylePanel::CORVAFontStylePanel(const RECT &rc, int beside, CWnd *parent)
    : CORVAStratumPanelBase(rc, beside, parent, 64)
{
}

// The item number is the font number itself, so on_item_click() can store it without a table. A
// number without a name draws nothing.
void CORVAFontStylePanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    const wchar_t *name = get_shape_font_name(index);
    if (name == nullptr)
        return;
    platform::ui::CFont *old = nullptr;
    // Regular fonts are drawn with whatever font the DC already has, and old stays null to show
    // that nothing needs to be put back.
    if (get_shape_font_bold(index))
        old = dc->SelectObject(&uiConfig().bold_font());
    // Transparent text keeps the highlight that on_paint() has filled in behind it; the mode is
    // restored for the next item.
    const int mode = dc->SetBkMode(platform::ui::TRANSPARENT);
    CRect r(rect.left + 2, rect.top, rect.right, rect.bottom);
    dc->DrawText(name, -1, &r, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX);
    dc->SetBkMode(mode);
    if (old != nullptr)
        dc->SelectObject(old);
}

void CORVAFontStylePanel::on_item_click(int index)
{
    selected = index;
    end_dialog(false);
}

// --- Marker panel -----------------------------------------------------------------------------

CORVAMarkerStylePanel::CORVAMarkerStylePanel(const POINT &pt, uint32_t flags, CWnd *parent)
    : CORVAStratumPanelBase(pt, parent, 50)
{
    build(flags);
}

CORVAMarkerStylePanel::CORVAMarkerStylePanel(const RECT &rc, int beside, uint32_t flags, CWnd *parent)
    : CORVAStratumPanelBase(rc, beside, parent, 50)
{
    build(flags);
}

// Turns the flags into the list of marker types on offer, one bit per type. Type 11, the entry
// drawn as text, comes first, and the rest follow in ascending order: flags 0x805 give 11, 0 and
// 2. Item numbers are positions in this list and not marker types.
void CORVAMarkerStylePanel::build(uint32_t flags)
{
    m_items.clear();
    if ((flags & 0x800) != 0)
        m_items.push_back(11);
    for (int type = 0; type <= 10; ++type)
        if ((flags & (1u << type)) != 0)
            m_items.push_back(type);
}

void CORVAMarkerStylePanel::draw_item(CDC *dc, const CRect &rect, int index) const
{
    if (index < 0 || index >= get_item_count())
        return;
    const int value = m_items[static_cast<size_t>(index)];
    // Type 11 has no shape to render, so a centred text from the resources takes its place.
    if (value == 11)
    {
        const CStringW none = view_resource_mgr().getString(60u);
        CRect r = rect;
        const int mode = dc->SetBkMode(platform::ui::TRANSPARENT);
        dc->DrawText(none.GetString(), none.GetLength(), &r,
                     platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                         platform::ui::DT_END_ELLIPSIS | platform::ui::DT_NOPREFIX);
        dc->SetBkMode(mode);
        return;
    }
    // Half the height, but at most 6: a rectangle 18 high gives 6 and one 10 high gives 5.
    const int size = std::min(rect.Height() / 2, 6);
    const shape_line_style line{0, 1, {0, 0, 0, 255}};
    const shape_fill_style fill{0, 0, {255, 255, 255, 255}};
    const CORVAMarkerRenderer marker(static_cast<point_marker_type>(value), size, line, fill, 1);
    CRect r = rect;
    r.DeflateRect(1, 1);
    marker.Draw(dc, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// An index outside the list is ignored and the panel stays open; otherwise the type is stored
// before the dialog ends.
void CORVAMarkerStylePanel::on_item_click(int index)
{
    if (index < 0 || index >= get_item_count())
        return;
    selected = static_cast<point_marker_type>(m_items[static_cast<size_t>(index)]);
    end_dialog(false);
}

// A type that the flags left out is not in the list, so -1 comes back and no item is checked.
int CORVAMarkerStylePanel::get_selected_index() const
{
    const auto it = std::find(m_items.begin(), m_items.end(), static_cast<int>(selected));
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}
} // namespace ORVA
