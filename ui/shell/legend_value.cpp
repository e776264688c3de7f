// The legend property value: its text and element forms, and the drawing of its items on screen
// and on the printed page.
#include <orva/ui/print.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
namespace
{
color_4<unsigned char> legend_rgba(COLORREF colour) noexcept
{
    return color_4<unsigned char>{static_cast<unsigned char>(colour & 0xFF),
                                  static_cast<unsigned char>((colour >> 8) & 0xFF),
                                  static_cast<unsigned char>((colour >> 16) & 0xFF), 255};
}

COLORREF legend_shadow_colour()
{
    return platform::ui::table().sys_color(platform::COLOR_BTNSHADOW);
}
} // namespace

const wchar_t *CORVAPropertyLegendValue::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    return buf.GetString();
}

const wchar_t *CORVAPropertyLegendValue::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                        const EllipsisInfo *) const
{
    buf = view_resource_mgr().getString(222u);
    return buf.GetString();
}

bool CORVAPropertyLegendValue::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                    const xml::named_node_map_ptr &, const wchar_t *name, uint32_t, int64_t) const
{
    return m_value.save(doc, element, name);
}

bool CORVAPropertyLegendValue::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                    const wchar_t *name, uint32_t, int64_t)
{
    return m_value.load(element, name);
}

void CORVAPropertyLegendValue::DrawItem(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern,
                                        size_t index) const
{
    DrawItemStyle(dc, CRect(rect.left + 2, rect.top, rect.left + 42, rect.bottom), pattern, index);
    CStringW text;
    pattern.get_formatted_display_text(index, text);
    CRect area(rect.left + 44, rect.top + 1, rect.right - 2, rect.bottom);
    if (area.left < area.right)
        dc.DrawText(text.GetString(), text.GetLength(), &area,
                    platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOPREFIX |
                        platform::ui::DT_END_ELLIPSIS);
}

void CORVAPropertyLegendValue::DrawItemStyle(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern,
                                             size_t index) const
{
    draw_style(dc, rect, pattern, index, 96, false);
}

void CORVAPropertyLegendValue::draw_style(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern,
                                          size_t index, int dpi, bool printing) const
{
    const auto scaled = [dpi](int width) { return width * dpi / 96; };
    switch (pattern.get_type())
    {
    case lt_line: {
        shape_line_style line{0, 1, {0, 0, 0, 255}};
        pattern.get_line_style(index, line);
        if (rect.Width() <= 8)
            return;
        const int y = (rect.top + rect.bottom) / 2;
        const POINT points[2] = {{rect.left + 4, y}, {rect.right - 4, y}};
        const int old_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
        draw_styled_polyline(&dc, points, 2, line.style, printing ? scaled(line.width) : line.width,
                             style_rgb(line.colour));
        dc.SetBkMode(old_mode);
        return;
    }
    case lt_fill: {
        shape_line_style line{0, 1, {0, 0, 0, 255}};
        shape_fill_style fill{0, 40, {0, 0, 0, 255}};
        pattern.get_line_style(index, line);
        pattern.get_fill_style(index, fill);
        if (!printing)
        {
            draw_item_fill(&dc, rect, line, fill);
            return;
        }
        line.width = scaled(line.width);
        // The fill sample shrinks its rectangle by a pixel on every side; on paper the swatch
        // keeps its bottom edge.
        draw_item_fill(&dc, CRect(rect.left, rect.top, rect.right, rect.bottom + 1), line, fill);
        return;
    }
    default:
        break;
    }
    const shape_line_style frame{0, printing ? scaled(1) : 1, legend_rgba(legend_shadow_colour())};
    CLegendPatternImpl::color_type colour{0, 0, 0, 255};
    pattern.get_color(index, colour);
    if (pattern.get_interpolation() && index > 0)
    {
        CLegendPatternImpl::color_type previous{0, 0, 0, 255};
        pattern.get_color(index - 1, previous);
        DR_BORDER_TYPE border = DR_BORDER_FRAME;
        if (!m_value.has_borders())
            border = index == 1                         ? DR_BORDER_BOTTOM
                     : index == pattern.legend_count() ? DR_BORDER_TOP
                                                        : DR_BORDER_NONE;
        draw_item_rect(&dc, rect, frame, colour, previous, true, border);
        return;
    }
    if (rect.Width() <= 0)
        return;
    const shape_fill_style fill{0, 0, colour};
    draw_item_rect(&dc, rect, frame, fill);
}

platform::ui::CSize CORVAPropertyLegendValue::GetExtent(CORVAMultiLegendPrintContext &context, const CLegendPatternImpl &pattern,
                                          size_t index) const
{
    CStringW text;
    pattern.get_formatted_display_text(index, text);
    CSize size = context.dc->GetTextExtent(text.GetString(), text.GetLength());
    size.cx += static_cast<int>(context.style_width * context.layout->dpi_y / 72.0 + 0.5);
    return size;
}

void CORVAPropertyLegendValue::Print(CORVAMultiLegendPrintContext &context, const CRect &rect,
                                     const CLegendPatternImpl &pattern) const
{
    const int count = static_cast<int>(pattern.legend_count());
    const int items = static_cast<int>(pattern.size());
    if (count <= 0)
        return;
    const int height = rect.Height();
    for (int r = 0; r < count; ++r)
    {
        const int index = items - 1 - r;
        if (index < 0)
            break;
        const CRect row(rect.left, rect.top + r * height / count, rect.right, rect.top + (r + 1) * height / count);
        PrintItem(context, row, pattern, static_cast<size_t>(index));
    }
}

void CORVAPropertyLegendValue::PrintItem(CORVAMultiLegendPrintContext &context, const CRect &rect,
                                         const CLegendPatternImpl &pattern, size_t index) const
{
    const int swatch = static_cast<int>(context.style_width * context.layout->dpi_y / 72.0 + 0.5);
    const CRect sample(rect.left, rect.top + context.margin_y / 2, rect.left + swatch - context.margin_x,
                       rect.bottom - context.margin_y / 2);
    PrintItemStyle(context, sample, pattern, index);
    CStringW text;
    pattern.get_formatted_display_text(index, text);
    context.DrawTextW(context.item_font, text, CRect(rect.left + swatch, rect.top, rect.right, rect.bottom), 0);
}

void CORVAPropertyLegendValue::PrintItemStyle(CORVAMultiLegendPrintContext &context, const CRect &rect,
                                              const CLegendPatternImpl &pattern, size_t index) const
{
    draw_style(*context.dc, rect, pattern, index, context.layout->dpi_y, true);
}
} // namespace ORVA
