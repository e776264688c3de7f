// Shape style property values: number texts, cell samples and the drop button's popups through
// the installed style table.
#include <orva/number_list.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/dc.h>

#include <atomic>

namespace ORVA
{
namespace
{
// Holds a borrowed pointer that nothing here frees, so an installed table must live as long as it
// can be used.
std::atomic<const shape_style_ui *> g_style_ui{nullptr};

const shape_style_ui &style_ui()
{
    // Stands in when no table is installed. Its function pointers are all null, so callers test
    // the one member they need and never the table.
    static const shape_style_ui none{};
    const shape_style_ui *table = g_style_ui.load();
    return table != nullptr ? *table : none;
}

// Reads four numbers from v and keeps the low 8 bits of each: 300 becomes 44 and -1 becomes 255.
shape_colour colour_of(const int *v)
{
    return shape_colour{static_cast<unsigned char>(v[0] & 0xFF), static_cast<unsigned char>(v[1] & 0xFF),
                        static_cast<unsigned char>(v[2] & 0xFF), static_cast<unsigned char>(v[3] & 0xFF)};
}

// Writes the order that read_two_and_colour reads, and the two must be changed together or stored
// texts will be misread.
const wchar_t *two_and_colour_text(int32_t first, int32_t second, const shape_colour &c, CStringW &buf)
{
    buf.Format(L"%d %d %d %d %d %d", first, second, c.r, c.g, c.b, c.a);
    return buf.GetString();
}

// Six integers: the record's two, then the colour; each colour number keeps its low 8 bits.
bool read_two_and_colour(const wchar_t *text, int32_t &first, int32_t &second, shape_colour &colour)
{
    // Parsed into a local array first, so a text that fails leaves all three outputs unchanged.
    int v[6];
    if (parse_numbers(text, v, 6) != 6)
        return false;
    first = v[0];
    second = v[1];
    colour = colour_of(v + 2);
    return true;
}

// The drop-button part of the active cell, in screen coordinates.
CRect popup_anchor(IORVAPropertyGridSite &grid)
{
    // The button's rectangle is in the grid window's client coordinates. Without a window it is
    // returned unconverted.
    CRect anchor = grid.get_item_button_rect();
    if (CWnd *window = grid.window())
        window->ClientToScreen(&anchor);
    return anchor;
}

void invalidate_item(IORVAPropertyGridSite &grid, const CRect &area)
{
    if (CWnd *window = grid.window())
        window->InvalidateRect(&area);
}

void fill_window(CDC &dc, const CRect &rect)
{
    dc.FillSolidRect(&rect, detail::property_sys_color(platform::COLOR_WINDOW));
}

// The white, framed sample box of the two style values.
void draw_style_frame(CDC &dc, const CRect &area)
{
    dc.FillSolidRect(&area, platform::ui::RGB(255, 255, 255));
    const platform::ui::COLORREF shadow = detail::property_sys_color(platform::COLOR_BTNSHADOW);
    dc.Draw3dRect(&area, shadow, shadow);
}

bool disabled(uint32_t style)
{
    return (style & ORVA_PROP_DISABLED) != 0;
}

// The fill values' shared texts: numbers, and the display text of a hollow or solid fill.
bool read_fill(const wchar_t *text, shape_fill_style &fill)
{
    return read_two_and_colour(text, fill.kind, fill.pattern, fill.colour);
}

const wchar_t *fill_display_text(const shape_fill_style &fill, const CStringW &name, CStringW &buf)
{
    // Kind 1 is the hollow fill, which shows a fixed resource text. Any other kind shows the
    // colour name passed in.
    buf = fill.kind == 1 ? view_resource_mgr().getString(124) : name;
    return buf.GetString();
}

bool same_colour(const shape_colour &a, const shape_colour &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A style panel's run: asked with the style, the anchor and the width at the grid's dpi; a
// chosen style replaces the value and is applied only when a field changed.
template <class Request, class Style, class Pick, class Same>
bool run_style_panel(IORVAPropertyGridSite &grid, CORVAPropertyValue &value, Style &style, Request &request,
                     Pick pick, Same same)
{
    // The result tells whether a style was accepted, not whether it differs. It is false without a
    // picker or after a cancel, and style is then unchanged here.
    if (pick == nullptr)
        return false;
    // The anchor and the item's area are read before OnDeactivate, while the cell is still the
    // active one.
    request.anchor = popup_anchor(grid);
    const CRect area = grid.get_item_rect();
    value.OnDeactivate(grid, false);
    // 120 pixels at 96 dpi, scaled; the 48 rounds to the nearest pixel. At 97 dpi, 11688 / 96
    // gives 121.
    request.width = (120 * grid.dpi() + 48) / 96;
    // Copied after OnDeactivate, so the panel starts from whatever value that call leaves.
    request.style = style;
    if (!pick(grid, request))
        return false;
    // Kept for the comparison below. The new style is stored before the exchange is built, since
    // the exchange refers to the value itself.
    const Style before = style;
    style = request.style;
    invalidate_item(grid, area);
    if (!same(before, style))
    {
        CORVAPropertyExchange px(&value);
        grid.after_edit(px);
    }
    return true;
}
} // namespace

const shape_style_ui *get_shape_style_ui() noexcept
{
    return g_style_ui.load();
}

// Returns the previous table, so a caller can put it back later. Null returns the values to their
// built-in fallbacks.
const shape_style_ui *set_shape_style_ui(const shape_style_ui *table) noexcept
{
    return g_style_ui.exchange(table);
}

// Without a naming function the name is the three colour numbers, such as "255, 0, 0". Alpha is
// left out.
CStringW shape_color_name(const shape_colour &colour)
{
    if (const auto name = style_ui().color_name)
        return name(colour);
    CStringW text;
    text.Format(L"%d, %d, %d", colour.r, colour.g, colour.b);
    return text;
}

// The part of a cell that a sample fills: left-aligned, at most 160 pixels wide at 96 dpi, and
// centred vertically when the cell is taller than the sample. A smaller cell is used in full.
CRect shape_sample_area(const CRect &cell, int dpi)
{
    CRect area = cell;
    const int widest = (dpi * 160 + 48) / 96;
    if (area.Width() > widest)
        area.right = area.left + widest;
    // At 96 dpi this is 99 * 16 / 96, or 16. A cell 22 high then gets 3 pixels above and 3 below.
    // At 120 dpi the height is 20.
    const int highest = (dpi + 3) * 16 / 96;
    if (cell.Height() > highest)
    {
        area.top = cell.top + (cell.Height() - highest) / 2;
        area.bottom = area.top + highest;
    }
    return area;
}

// --- colour --------------------------------------------------------------------------------------

CORVAShapePropertyColor::CORVAShapePropertyColor(const shape_colour &value)
    : CORVAPropertyValueT(value), m_name(shape_color_name(value))
{
}

// Red, green, blue and alpha, in the order SetTextRaw reads them.
const wchar_t *CORVAShapePropertyColor::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%d %d %d %d", m_value.r, m_value.g, m_value.b, m_value.a);
    return buf.GetString();
}

bool CORVAShapePropertyColor::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    int v[4];
    if (parse_numbers(text, v, 4) != 4)
        return false;
    m_value = colour_of(v);
    // m_name is a kept copy of the colour's name that the drawing code uses, so each change of
    // m_value has to be followed by this call.
    update_name();
    return true;
}

void CORVAShapePropertyColor::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                       int64_t, bool) const
{
    fill_window(dc, rect);
    const auto draw = style_ui().draw_color_sample;
    // Without a sample painter the cell still shows the colour's name as text.
    if (draw == nullptr)
    {
        detail::draw_value_text(grid, dc, rect, style, m_name.GetString());
        return;
    }
    draw(dc, shape_sample_area(rect, grid.dpi()), m_value, m_name.GetString(), disabled(style));
}

void CORVAShapePropertyColor::OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t)
{
    const auto pick = style_ui().pick_color;
    if (pick == nullptr)
        return;
    shape_colour_request request;
    // As in run_style_panel, both rectangles are taken before OnDeactivate and the colour after
    // it.
    request.anchor = popup_anchor(grid);
    const CRect area = grid.get_item_rect();
    OnDeactivate(grid, false);
    request.colour = m_value;
    request.alpha_slider = (style & 1u) != 0;
    // Without the slider the user cannot set alpha, so the request starts opaque instead of
    // carrying over a hidden transparency.
    if (!request.alpha_slider)
        request.colour.a = 255;
    if (!pick(grid, request))
        return;
    m_value = request.colour;
    update_name();
    invalidate_item(grid, area);
    // Applied after every accepted choice, even when the same colour was picked. The style panels
    // compare first.
    CORVAPropertyExchange px(this);
    grid.after_edit(px);
}

// --- line style ----------------------------------------------------------------------------------

const wchar_t *CORVAShapePropertyLineStyle::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return two_and_colour_text(m_value.style, m_value.width, m_value.colour, buf);
}

// The first two numbers are the line's style and width: "0 2 255 0 0 255" is style 0, width 2,
// opaque red.
bool CORVAShapePropertyLineStyle::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return read_two_and_colour(text, m_value.style, m_value.width, m_value.colour);
}

void CORVAShapePropertyLineStyle::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                           int64_t data, bool focused) const
{
    fill_window(dc, rect);
    const auto draw = style_ui().draw_linestyle_sample;
    if (draw == nullptr)
    {
        // The base class draws the value when no sample painter is installed.
        CORVAPropertyValue::DrawItem(grid, dc, rect, style, data, focused);
        return;
    }
    const CRect area = shape_sample_area(rect, grid.dpi());
    draw_style_frame(dc, area);
    draw(dc, area, m_value.style, m_value.width, m_value.colour, nullptr);
}

void CORVAShapePropertyLineStyle::OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t)
{
    shape_line_request request;
    request.no_line_entry = false;
    // The lowest style bit decides whether alpha can be edited, as for the plain colour value.
    request.alpha_editable = (style & 1u) != 0;
    // The result is not needed: this value keeps no name that would have to follow the style.
    run_style_panel(grid, *this, m_value, request, style_ui().pick_line_style,
                    [](const shape_line_style &a, const shape_line_style &b)
                    { return a.style == b.style && a.width == b.width && same_colour(a.colour, b.colour); });
}

// --- fill colour ---------------------------------------------------------------------------------

CORVAShapePropertyFillColor::CORVAShapePropertyFillColor(const shape_fill_style &value)
    : CORVAPropertyValueT(value), m_name(shape_color_name(value.colour))
{
}

const wchar_t *CORVAShapePropertyFillColor::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return two_and_colour_text(m_value.kind, m_value.pattern, m_value.colour, buf);
}

bool CORVAShapePropertyFillColor::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    if (!read_fill(text, m_value))
        return false;
    // Only reached when the text was accepted, so the name and the colour stay in step.
    update_name();
    return true;
}

// A hollow fill reads "fillStyleHollow"; a solid one its colour's name.
const wchar_t *CORVAShapePropertyFillColor::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                           const EllipsisInfo *) const
{
    return fill_display_text(m_value, m_name, buf);
}

void CORVAShapePropertyFillColor::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                           int64_t data, bool focused) const
{
    fill_window(dc, rect);
    const auto draw = style_ui().draw_color_sample;
    // A hollow fill has no colour to show, so it is drawn as text even when a sample painter is
    // installed.
    if (m_value.kind == 1 || draw == nullptr)
    {
        CORVAPropertyValue::DrawItem(grid, dc, rect, style, data, focused);
        return;
    }
    draw(dc, shape_sample_area(rect, grid.dpi()), m_value.colour, m_name.GetString(), disabled(style));
}

void CORVAShapePropertyFillColor::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    const auto pick = style_ui().pick_color;
    if (pick == nullptr)
        return;
    shape_colour_request request;
    request.anchor = popup_anchor(grid);
    const CRect area = grid.get_item_rect();
    OnDeactivate(grid, false);
    request.colour = m_value.colour;
    request.alpha_slider = true;
    request.no_selection_button = true;
    // The picker opens with "no selection" already set when the fill is hollow.
    request.no_selection = m_value.kind == 1;
    if (!pick(grid, request))
        return;
    // Choosing no colour makes the fill hollow and resets its colour to opaque white, so the
    // earlier colour is not kept. A chosen colour makes the kind 0. The pattern is left alone
    // either way.
    if (request.no_selection)
    {
        m_value.kind = 1;
        m_value.colour = shape_colour{255, 255, 255, 255};
    }
    else
    {
        m_value.kind = 0;
        m_value.colour = request.colour;
    }
    update_name();
    invalidate_item(grid, area);
    CORVAPropertyExchange px(this);
    grid.after_edit(px);
}

// --- fill style ----------------------------------------------------------------------------------

CORVAShapePropertyFillStyle::CORVAShapePropertyFillStyle(const shape_fill_style &value)
    : CORVAPropertyValueT(value), m_name(shape_color_name(value.colour))
{
}

const wchar_t *CORVAShapePropertyFillStyle::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return two_and_colour_text(m_value.kind, m_value.pattern, m_value.colour, buf);
}

bool CORVAShapePropertyFillStyle::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    if (!read_fill(text, m_value))
        return false;
    update_name();
    return true;
}

const wchar_t *CORVAShapePropertyFillStyle::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                           const EllipsisInfo *) const
{
    return fill_display_text(m_value, m_name, buf);
}

void CORVAShapePropertyFillStyle::DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style,
                                           int64_t data, bool focused) const
{
    fill_window(dc, rect);
    const auto draw = style_ui().draw_fillstyle_sample;
    // Unlike the fill colour value, a hollow fill is also passed to the painter, which receives
    // the whole style.
    if (draw == nullptr)
    {
        CORVAPropertyValue::DrawItem(grid, dc, rect, style, data, focused);
        return;
    }
    const CRect area = shape_sample_area(rect, grid.dpi());
    draw_style_frame(dc, area);
    draw(dc, area, m_value, nullptr);
}

void CORVAShapePropertyFillStyle::OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t, int64_t)
{
    shape_fill_request request;
    request.alpha_editable = true;
    // A cancelled panel leaves m_value alone, so the name needs refreshing only after an accepted
    // one. The comparison covers each field that the raw text stores.
    if (run_style_panel(grid, *this, m_value, request, style_ui().pick_fill_style,
                        [](const shape_fill_style &a, const shape_fill_style &b)
                        { return a.kind == b.kind && a.pattern == b.pattern && same_colour(a.colour, b.colour); }))
        update_name();
}
} // namespace ORVA
