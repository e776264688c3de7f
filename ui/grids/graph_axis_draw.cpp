// Measuring and drawing chart axes: each axis draws outward from the plot at the running position
// of its side, stacked with the other axes of that side, and leaves the position beyond itself.
#include <orva/ui/graph_ctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::CDC;
using platform::ui::CPen;

void make_zero_pen(CPen &pen, COLORREF colour, int dpi)
{
    pen.CreatePen(platform::ui::PS_SOLID, dpi / 96, colour);
}

int tick_pixels(const gobject_axis_impl &axis, int dpi)
{
    return graph_mm_to_pixels(dpi, axis.tick_length);
}

guide_text_context make_guide_context(const gobject_axis_impl &axis, SIZE largest, int dpi)
{
    guide_text_context context;
    context.index = 0;
    context.max_label = largest;
    context.pitch_pixels = axis.scale * axis.pitch;
    context.dpi = dpi;
    return context;
}

void draw_lines(CDC &dc, const text_block &block, POINT at)
{
    for (const text_block::line &line : block.lines)
        dc.TextOut(at.x + line.offset.x, at.y + line.offset.y, line.text, line.text.GetLength());
}

// The guide labels of one axis in drawing order, drawn once all are placed. Labels that would
// come closer than a space to each other are thinned evenly: every k-th label is drawn (k the
// smallest step that keeps them apart), starting with the first; the ticks of the others stay.
// A short axis thus shows every other label, or every fifth, at even steps instead of a smear of
// digits or an uneven choice.
class label_row
{
public:
    // low and high: the label's extent along the axis, in either order.
    void add(text_block block, POINT at, int low, int high)
    {
        m_labels.push_back({std::move(block), at, std::min(low, high), std::max(low, high)});
    }
    void draw(CDC &dc, int gap) const
    {
        const size_t step = step_for(gap);
        for (size_t i = 0; i < m_labels.size(); i += step)
            draw_lines(dc, m_labels[i].block, m_labels[i].at);
    }

private:
    struct label
    {
        text_block block;
        POINT at;
        int low, high;
    };
    bool apart(const label &a, const label &b, int gap) const
    {
        return std::max(a.low, b.low) - std::min(a.high, b.high) >= gap;
    }
    size_t step_for(int gap) const
    {
        for (size_t step = 1; step < m_labels.size(); ++step)
        {
            bool fits = true;
            for (size_t i = 0; fits && i + step < m_labels.size(); i += step)
                fits = apart(m_labels[i], m_labels[i + step], gap);
            if (fits)
                return step;
        }
        return std::max<size_t>(1, m_labels.size());
    }
    std::vector<label> m_labels;
};

// The room a space takes in the guide font: the least gap between two labels.
int space_width(CDC &dc)
{
    return std::max<int>(1, dc.GetTextExtent(L" ", 1).cx);
}

RECT normalized(int left, int top, int right, int bottom)
{
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Saves the pen and font of a DC and puts them back when drawing ends.
struct selection_guard
{
    CDC &dc;
    platform::ui::HGDIOBJ pen;
    platform::ui::HGDIOBJ font;
    selection_guard(CDC &dc, CPen &axis_pen, CFont &guide_font)
        : dc(dc), pen(dc.SelectObject(axis_pen.GetSafeHandle())),
          font(dc.SelectObject(guide_font.GetSafeHandle()))
    {
    }
    ~selection_guard()
    {
        dc.SelectObject(pen);
        dc.SelectObject(font);
    }
};
} // namespace

void make_graph_style_pen(platform::ui::CPen &pen, const shape_line_style &style, int dpi)
{
    platform::ui::LOGBRUSH brush{};
    brush.lbStyle = platform::ui::BS_SOLID;
    brush.lbColor = platform::ui::RGB(style.colour.r, style.colour.g, style.colour.b);
    int width = std::max(1, static_cast<int>(style.width));
    if (dpi != 96)
        width = width * dpi / 96;
    pen.CreatePen(style.style | platform::ui::PS_GEOMETRIC | platform::ui::PS_ENDCAP_FLAT, width, &brush);
}

// ---- Horizontal axes ----

void gobject_x_axis_impl::measure(SIZE &out, graph_draw_context *context)
{
    out = SIZE{0, 0};
    if (!display_axis)
        return;
    const int mm = graph_mm_to_pixels(context->dpi, 1.0);
    int height = 0;
    if (display_title)
    {
        SIZE title_size;
        measure_text_block(title_size, context, title_font, display_title_text());
        height = title_size.cy + mm;
    }
    if (display_guide)
        height += tick_pixels(*this, context->dpi) + max_label_extent(context).cy;
    const double last = range_mode == axis_range_fit ? first_guide() + range : scroll_max;
    SIZE last_size;
    measure_text_block(last_size, context, guide_font, format_value(0, last, last, nullptr));
    out = SIZE{last_size.cx / 2, height};
}

POINT gobject_x_axis_impl::place_label(POINT t, const text_block &block) const
{
    const int bw = block.size.cx, bh = block.size.cy;
    const POINT &A = block.a, &B = block.b, &C = block.c, &D = block.d;
    const int esc = guide_font.escapement;
    const bool bottom = align == axis_align_near;
    const bool corner = guide_text_align != axis_text_center && esc != 0;
    if (!corner)
    {
        if (esc >= 0)
            return bottom ? POINT{t.x - bw / 2, t.y + bh - A.y} : POINT{t.x - bw / 2, t.y - A.y};
        return bottom ? POINT{t.x - bw / 2 + A.x, t.y} : POINT{t.x - bw / 2 + A.x, t.y - bh};
    }
    if (esc > 0)
        return bottom ? POINT{t.x - (D.x - B.x) / 2 - B.x + A.x, t.y + B.y - A.y}
                      : POINT{t.x - (C.x - A.x) / 2, t.y + C.y - A.y};
    return bottom ? POINT{t.x + (A.x - C.x) / 2, t.y}
                  : POINT{t.x + (B.x - D.x) / 2 - B.x + A.x, t.y + D.y - A.y};
}

void gobject_x_axis_impl::draw(graph_draw_context *context)
{
    const RECT plot = context->plot;
    if (!(plot.left < plot.right))
        return;
    CDC &dc = *context->dc;
    const int dpi = context->dpi;
    const int mm = graph_mm_to_pixels(dpi, 1.0);
    const bool bottom = align == axis_align_near;
    const int y = context->axis_y;

    CPen axis_pen;
    make_graph_style_pen(axis_pen, axis_line_style, dpi);
    title_font.realize(context);
    guide_font.realize(context);
    int outer = y;
    {
        selection_guard guard(dc, axis_pen, guide_font.font);
        if (display_axis)
        {
            dc.MoveTo(plot.left, y);
            dc.LineTo(plot.right, y);
            const int tick_end = bottom ? y + tick_pixels(*this, dpi) : y - tick_pixels(*this, dpi);
            if (display_guide)
            {
                dc.SetTextColor(guide_text_color);
                const SIZE largest = max_label_extent(context);
                guide_text_context labels = make_guide_context(*this, largest, dpi);
                if (usefulness == axis_plain || usefulness == axis_intervals)
                {
                    label_row row;
                    for_each_guide(guide_end(),
                                   [&](double value, double previous)
                                   {
                                       const int x = g2p(context, value);
                                       if (x < plot.left || x > plot.right)
                                           return true;
                                       const CStringW label = format_value(0, value, previous, &labels);
                                       if (!label.IsEmpty())
                                       {
                                           dc.MoveTo(x, y);
                                           dc.LineTo(x, tick_end);
                                           text_block block;
                                           SIZE size;
                                           measure_text_block(size, context, guide_font, label, &block);
                                           dc.SelectObject(guide_font.font.GetSafeHandle());
                                           const POINT at = place_label(POINT{x, tick_end}, block);
                                           row.add(std::move(block), at, at.x, at.x + size.cx);
                                       }
                                       ++labels.index;
                                       return true;
                                   });
                    dc.SelectObject(guide_font.font.GetSafeHandle());
                    row.draw(dc, space_width(dc));
                }
                outer = bottom ? tick_end + largest.cy : tick_end - largest.cy;
            }
        }

        if (plot.top < plot.bottom)
        {
            if ((display_guide_line || display_emphasis_guide_line) && usefulness != axis_no_guides)
            {
                CPen guide_pen, emphasis_pen;
                make_graph_style_pen(guide_pen, guide_line_style, dpi);
                make_graph_style_pen(emphasis_pen, emphasis_guide_line_style, dpi);
                dc.SelectObject(guide_pen.GetSafeHandle());
                guide_text_context lines = make_guide_context(*this, max_label_extent(context), dpi);
                for_each_guide(guide_end(),
                               [&](double value, double previous)
                               {
                                   const int x = g2p(context, value);
                                   if (x <= plot.left || x >= plot.right)
                                       return true;
                                   bool emphasised = false;
                                   if (display_emphasis_guide_line)
                                   {
                                       if (absolute_time || text_handler == nullptr)
                                           emphasised = true;
                                       else
                                       {
                                           const bool usable = lines.max_label.cx != 0 &&
                                                               lines.max_label.cy != 0 &&
                                                               lines.pitch_pixels != 0;
                                           CStringW text;
                                           emphasised = text_handler->get_guide_text(
                                                            gobject_axis(this), 0, value, previous,
                                                            usable ? &lines : nullptr, text) &&
                                                        !text.IsEmpty();
                                       }
                                   }
                                   if (emphasised)
                                   {
                                       dc.SelectObject(emphasis_pen.GetSafeHandle());
                                       dc.MoveTo(x, plot.top);
                                       dc.LineTo(x, plot.bottom);
                                       dc.SelectObject(guide_pen.GetSafeHandle());
                                   }
                                   else if (display_guide_line)
                                   {
                                       dc.MoveTo(x, plot.top);
                                       dc.LineTo(x, plot.bottom);
                                   }
                                   ++lines.index;
                                   return true;
                               });
                dc.SelectObject(axis_pen.GetSafeHandle());
            }
            if (zero_line)
            {
                const int x0 = g2p(context, 0);
                if (x0 >= plot.left && x0 <= plot.right)
                    draw_zero_line(context, x0, plot.top, x0, plot.bottom);
            }
        }

        if (display_axis && display_title)
        {
            dc.SetTextColor(title_text_color);
            dc.SelectObject(title_font.font.GetSafeHandle());
            const CStringW text = display_title_text();
            text_block block;
            SIZE size;
            measure_text_block(size, context, title_font, text, &block);
            dc.SelectObject(title_font.font.GetSafeHandle());
            outer += bottom ? mm : -mm;
            const int h = bottom ? block.size.cy : -block.size.cy;
            dc.TextOut((plot.left + plot.right) / 2 + block.origin_offset.x,
                       outer + h / 2 - block.origin_offset.y, text, text.GetLength());
            outer += h;
        }
    }
    if (display_axis)
    {
        hit_rect = normalized(plot.left, y, plot.right, outer);
        context->axis_y = outer;
    }
    else
        hit_rect = RECT{};
}

void gobject_axis_impl::draw_zero_line(graph_draw_context *context, int x1, int y1, int x2, int y2) const
{
    CPen pen;
    make_zero_pen(pen, zero_line_color, context->dpi);
    CDC &dc = *context->dc;
    const platform::ui::HGDIOBJ previous = dc.SelectObject(pen.GetSafeHandle());
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(previous);
}

void gobject_x_axis_impl::draw_front(graph_draw_context *context)
{
    if (!zero_line || !zero_line_in_front)
        return;
    const RECT plot = context->plot;
    const int x0 = g2p(context, 0);
    if (x0 >= plot.left && x0 <= plot.right)
        draw_zero_line(context, x0, plot.top, x0, plot.bottom);
}

// ---- Vertical axes ----

void gobject_y_axis_impl::measure(SIZE &out, graph_draw_context *context)
{
    out = SIZE{0, 0};
    if (!display_axis)
        return;
    int width = 0;
    if (display_title)
    {
        SIZE title_size;
        measure_text_block(title_size, context, title_font, display_title_text());
        width = title_size.cx + graph_mm_to_pixels(context->dpi, 1.0);
    }
    if (display_guide)
        width += max_label_extent(context).cx + tick_pixels(*this, context->dpi);
    out = SIZE{width, 0};
}

POINT gobject_y_axis_impl::place_label(POINT t, const text_block &block) const
{
    const int bw = block.size.cx, bh = block.size.cy;
    const POINT &A = block.a, &B = block.b, &C = block.c, &D = block.d;
    const int esc = guide_font.escapement;
    const bool left = align == axis_align_near;
    const int c = left ? bw : -1;
    const bool corner = guide_text_align != axis_text_center && esc != 0;
    if (!corner)
    {
        if (esc >= 0)
            return POINT{t.x - c, t.y + bh / 2 - A.y + C.y};
        return POINT{t.x - C.x - c + A.x, t.y - bh / 2};
    }
    if (esc > 0)
        return left ? POINT{t.x - bw, t.y - (B.y - D.y) / 2 - A.y + B.y} : POINT{t.x, t.y - (A.y - C.y) / 2};
    return left ? POINT{A.x - bw - C.x + t.x, (A.y - C.y) / 2 - bh + t.y}
                : POINT{A.x - C.x + t.x, t.y - (A.y - C.y) / 2};
}

void gobject_y_axis_impl::draw(graph_draw_context *context)
{
    const RECT plot = context->plot;
    if (!(plot.top < plot.bottom))
        return;
    CDC &dc = *context->dc;
    const int dpi = context->dpi;
    const int mm = graph_mm_to_pixels(dpi, 1.0);
    const bool left = align == axis_align_near;
    const int x = context->axis_x;

    CPen axis_pen;
    make_graph_style_pen(axis_pen, axis_line_style, dpi);
    title_font.realize(context);
    guide_font.realize(context);
    int outer = x;
    {
        selection_guard guard(dc, axis_pen, guide_font.font);
        if (display_axis)
        {
            dc.MoveTo(x, plot.top);
            dc.LineTo(x, plot.bottom);
            const int tick_end = left ? x - tick_pixels(*this, dpi) : x + tick_pixels(*this, dpi);
            if (display_guide)
            {
                dc.SetTextColor(guide_text_color);
                const SIZE largest = max_label_extent(context);
                const int column = left ? tick_end - largest.cx : tick_end;
                guide_text_context labels = make_guide_context(*this, largest, dpi);
                label_row row;
                for_each_guide(guide_end(),
                               [&](double value, double previous)
                               {
                                   const int y = g2p(context, value);
                                   if (y < plot.top || y > plot.bottom)
                                       return true;
                                   if (usefulness != axis_no_guides)
                                   {
                                       dc.MoveTo(x, y);
                                       dc.LineTo(tick_end, y);
                                       const CStringW label = format_value(0, value, previous, &labels);
                                       if (!label.IsEmpty())
                                       {
                                           text_block block;
                                           SIZE size;
                                           measure_text_block(size, context, guide_font, label, &block);
                                           dc.SelectObject(guide_font.font.GetSafeHandle());
                                           // The first line starts exactly at the placed position.
                                           if (!block.lines.empty())
                                               block.lines.front().offset = POINT{0, 0};
                                           const POINT at = place_label(POINT{tick_end, y}, block);
                                           row.add(std::move(block), at, at.y, at.y + size.cy);
                                       }
                                   }
                                   ++labels.index;
                                   return true;
                               });
                dc.SelectObject(guide_font.font.GetSafeHandle());
                row.draw(dc, space_width(dc));
                outer = left ? column : column + largest.cx;
            }
        }

        if (plot.left < plot.right)
        {
            if (display_guide_line && usefulness == axis_plain)
            {
                CPen guide_pen;
                make_graph_style_pen(guide_pen, guide_line_style, dpi);
                dc.SelectObject(guide_pen.GetSafeHandle());
                for_each_guide(guide_end(),
                               [&](double value, double)
                               {
                                   const int y = g2p(context, value);
                                   if (y > plot.top && y < plot.bottom)
                                   {
                                       dc.MoveTo(plot.left, y);
                                       dc.LineTo(plot.right, y);
                                   }
                                   return true;
                               });
                dc.SelectObject(axis_pen.GetSafeHandle());
            }
            if (zero_line)
            {
                const int y0 = g2p(context, 0);
                if (y0 >= plot.top && y0 <= plot.bottom)
                    draw_zero_line(context, plot.left, y0, plot.right, y0);
            }
        }

        if (display_axis && display_title)
        {
            dc.SetTextColor(title_text_color);
            const CStringW text = display_title_text();
            text_block block;
            SIZE size;
            measure_text_block(size, context, title_font, text, &block);
            dc.SelectObject(title_font.font.GetSafeHandle());
            outer += left ? -mm : mm;
            const int w = left ? -block.size.cx : block.size.cx;
            dc.TextOut(outer + w / 2 + block.origin_offset.x,
                       (plot.top + plot.bottom) / 2 - block.origin_offset.y, text, text.GetLength());
            outer += w;
        }
    }
    if (display_axis)
    {
        hit_rect = normalized(x, plot.top, outer, plot.bottom);
        context->axis_x = outer;
    }
    else
        hit_rect = RECT{};
}

void gobject_y_axis_impl::draw_front(graph_draw_context *context)
{
    if (!zero_line || !zero_line_in_front)
        return;
    const RECT plot = context->plot;
    const int y0 = g2p(context, 0);
    if (y0 >= plot.top && y0 <= plot.bottom)
        draw_zero_line(context, plot.left, y0, plot.right, y0);
}
} // namespace ORVA
