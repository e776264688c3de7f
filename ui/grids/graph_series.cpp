// Chart data series: the point array with its data range, the style setters of the handle, and
// drawing as a line, markers or bars against the series' two axes.
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/style_samples.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
using platform::ui::CBrush;
using platform::ui::CDC;
using platform::ui::CPen;

gobject_axis_impl *series_axis(const intrusive_ptr<graph_object_impl> &axis)
{
    return static_cast<gobject_axis_impl *>(axis.get());
}

COLORREF series_rgb(const color_4<uint8_t> &c) { return platform::ui::RGB(c.r, c.g, c.b); }

template <class T> void store_series(const gobject_graph_impl *impl, T &field, const T &value)
{
    if (!(field == value))
    {
        field = value;
        impl->request_redraw();
    }
}

bool same_colour(const color_4<uint8_t> &a, const color_4<uint8_t> &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool same_line(const shape_line_style &a, const shape_line_style &b)
{
    return a.style == b.style && a.width == b.width && same_colour(a.colour, b.colour);
}

bool same_fill(const shape_fill_style &a, const shape_fill_style &b)
{
    return a.kind == b.kind && a.pattern == b.pattern && same_colour(a.colour, b.colour);
}

// The fill of bars and markers; none when the colour is fully transparent.
bool make_series_brush(CBrush &brush, const shape_fill_style &fill)
{
    if (fill.colour.a == 0)
        return false;
    if (fill.kind == 2)
        return brush.CreateHatchBrush(fill.pattern, series_rgb(fill.colour));
    return brush.CreateSolidBrush(series_rgb(fill.colour));
}

// Restores what a drawing selected into the context.
struct series_selection
{
    CDC &dc;
    platform::ui::HGDIOBJ pen = nullptr;
    platform::ui::HGDIOBJ brush = nullptr;
    explicit series_selection(CDC &dc) : dc(dc) {}
    ~series_selection()
    {
        if (pen != nullptr)
            dc.SelectObject(pen);
        if (brush != nullptr)
            dc.SelectObject(brush);
    }
    series_selection(const series_selection &) = delete;
    series_selection &operator=(const series_selection &) = delete;
};
} // namespace

// ---- The point array ----

void gobject_graph_pointarray_impl::push_back(const point_2<double> &point)
{
    if (m_points.empty())
    {
        m_min_x = m_max_x = point.x;
        m_min_y = m_max_y = point.y;
    }
    else
    {
        m_min_x = std::min(m_min_x, point.x);
        m_max_x = std::max(m_max_x, point.x);
        m_min_y = std::min(m_min_y, point.y);
        m_max_y = std::max(m_max_y, point.y);
    }
    m_points.push_back(point);
}

void gobject_graph_pointarray_impl::clear()
{
    m_points.clear();
    m_min_x = m_max_x = m_min_y = m_max_y = 0;
}

void gobject_graph_pointarray_impl::get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const
{
    min_x = m_min_x;
    max_x = m_max_x;
    min_y = m_min_y;
    max_y = m_max_y;
}

// ---- Drawing ----

void gobject_graph_pointarray_impl::draw(graph_draw_context *context)
{
    if (context == nullptr || context->dc == nullptr || !x_axis || !y_axis)
        return;
    switch (graph_style)
    {
    case gobject_graph::style_marker:
        draw_markers(*context);
        break;
    case gobject_graph::style_line:
        draw_line(*context);
        break;
    case gobject_graph::style_line_marker:
        draw_line(*context);
        draw_markers(*context);
        break;
    case gobject_graph::style_bar:
        draw_bars(*context);
        break;
    default:
        break;
    }
}

void gobject_graph_pointarray_impl::draw_line(graph_draw_context &context) const
{
    if (m_points.size() < 2)
        return;
    CDC &dc = *context.dc;
    gobject_axis_impl *xa = series_axis(x_axis);
    gobject_axis_impl *ya = series_axis(y_axis);
    CPen pen;
    make_graph_style_pen(pen, line_style, context.dpi);
    series_selection keep(dc);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    // The plot's clip keeps the segments inside; the axes hold far values within their pixel bounds.
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
    {
        const int x0 = xa->g2p(&context, m_points[i].x), y0 = ya->g2p(&context, m_points[i].y);
        const int x1 = xa->g2p(&context, m_points[i + 1].x), y1 = ya->g2p(&context, m_points[i + 1].y);
        dc.MoveTo(x0, y0);
        if (x1 != x0 || y1 != y0)
            dc.LineTo(x1, y1);
    }
}

void gobject_graph_pointarray_impl::draw_markers(graph_draw_context &context) const
{
    if (m_points.empty())
        return;
    CDC &dc = *context.dc;
    gobject_axis_impl *xa = series_axis(x_axis);
    gobject_axis_impl *ya = series_axis(y_axis);
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    xa->visible_range(x_low, x_high);
    ya->visible_range(y_low, y_high);
    const int size = marker_size * context.dpi / 96;
    const CORVAMarkerRenderer renderer(marker_type, size, marker_line_style, fill_style, std::max(1, context.dpi / 96));
    for (const point_2<double> &p : m_points)
        if (p.x >= x_low && p.x <= x_high && p.y >= y_low && p.y <= y_high)
            renderer.Draw(&dc, POINT{xa->g2p(&context, p.x), ya->g2p(&context, p.y)});
}

void gobject_graph_pointarray_impl::draw_bars(graph_draw_context &context) const
{
    if (m_points.empty())
        return;
    CDC &dc = *context.dc;
    gobject_axis_impl *xa = series_axis(x_axis);
    gobject_axis_impl *ya = series_axis(y_axis);
    shape_line_style pen_style = line_style;
    if (selected)
        pen_style.colour = {static_cast<uint8_t>(255 - pen_style.colour.r),
                            static_cast<uint8_t>(255 - pen_style.colour.g),
                            static_cast<uint8_t>(255 - pen_style.colour.b), pen_style.colour.a};
    CPen pen;
    make_graph_style_pen(pen, pen_style, context.dpi);
    CBrush brush;
    const bool filled = make_series_brush(brush, fill_style);
    series_selection keep(dc);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    if (filled)
        keep.brush = dc.SelectObject(brush.GetSafeHandle());
    else if (platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH))
        keep.brush = hollow->GetSafeHandle();

    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    xa->visible_range(x_low, x_high);
    ya->visible_range(y_low, y_high);
    const double slot = bar_width > 0 ? 2 * bar_width : xa->pitch;
    const int slot_pixels = xa->g2ps(&context, slot);
    const int bar_pixels = static_cast<int>(slot_pixels * bar_width_ratio + 0.5);
    const int half = bar_pixels / 2, rest = bar_pixels - half;
    const int zero = xa->g2p(&context, 0.0);
    const int end = xa->g2p(&context, xa->origin + xa->range);
    const double tenth = (y_high - y_low) / 10;
    const double base = y_low > 0 ? y_low - tenth : 0.0;
    int previous_right = -1;
    for (const point_2<double> &p : m_points)
    {
        if (p.x < x_low || p.x > x_high)
            continue;
        const int px = xa->g2p(&context, p.x);
        const double top_value = p.y > y_high ? y_high + tenth : p.y;
        const int a = ya->g2p(&context, top_value), b = ya->g2p(&context, base);
        const int top = std::min(a, b), bottom = std::max(a, b);
        int left = px - half, right = px + rest + 1;
        if (bar_pixels > 1)
        {
            // Neighbouring bars and the plot's ends meet without a one-pixel gap.
            if (std::abs(left - previous_right) == 1)
                left = previous_right;
            else if (std::abs(left - zero) == 1)
                left = zero;
            if (std::abs(right - zero) == 1)
                right = zero + 1;
            else if (std::abs(right - (end + 1)) == 1)
                right = end;
        }
        dc.Rectangle(left, top, right, bottom + 1);
        previous_right = right - 1;
    }
}

// ---- The handle ----

bool gobject_graph::set_graph_style(graph_style style)
{
    if (empty())
        return false;
    if (graph()->graph_style != style)
    {
        graph()->graph_style = style;
        graph()->selected = false;
        graph()->request_redraw();
    }
    return true;
}

gobject_graph::graph_style gobject_graph::get_graph_style() const
{
    return empty() ? style_marker : static_cast<graph_style>(graph()->graph_style);
}

bool gobject_graph::set_line_style(const shape_line_style &style)
{
    if (empty())
        return false;
    if (!same_line(graph()->line_style, style))
    {
        graph()->line_style = style;
        graph()->request_redraw();
    }
    return true;
}

shape_line_style gobject_graph::get_line_style() const
{
    return empty() ? shape_line_style{0, 1, {}} : graph()->line_style;
}

bool gobject_graph::set_fill_style(const shape_fill_style &style)
{
    if (empty())
        return false;
    if (!same_fill(graph()->fill_style, style))
    {
        graph()->fill_style = style;
        graph()->request_redraw();
    }
    return true;
}

shape_fill_style gobject_graph::get_fill_style() const
{
    return empty() ? shape_fill_style{0, 40, {}} : graph()->fill_style;
}

bool gobject_graph::set_marker_size(int size)
{
    if (empty())
        return false;
    store_series(graph(), graph()->marker_size, std::clamp(size, 3, 16));
    return true;
}

int gobject_graph::get_marker_size() const { return empty() ? 0 : graph()->marker_size; }

bool gobject_graph::set_bar_width(double width)
{
    if (empty())
        return false;
    store_series(graph(), graph()->bar_width, width);
    return true;
}

double gobject_graph::get_bar_width() const { return empty() ? 0.0 : graph()->bar_width; }

bool gobject_graph::set_bar_width_ratio(double ratio)
{
    if (empty())
        return false;
    store_series(graph(), graph()->bar_width_ratio, ratio);
    return true;
}

double gobject_graph::get_bar_width_ratio() const { return empty() ? 0.0 : graph()->bar_width_ratio; }

bool gobject_graph::push_back(const point_2<double> &point)
{
    if (empty())
        return false;
    graph()->push_back(point);
    graph()->request_redraw();
    return true;
}

bool gobject_graph::clear()
{
    if (empty())
        return false;
    // An empty series asks for no redraw.
    if (graph()->count() > 0)
    {
        graph()->clear();
        graph()->request_redraw();
    }
    return true;
}

size_t gobject_graph::count() const { return empty() ? 0 : graph()->count(); }

const point_2<double> *gobject_graph::points() const { return empty() ? nullptr : graph()->points(); }

bool gobject_graph::get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const
{
    if (empty())
        return false;
    graph()->get_data_range(min_x, max_x, min_y, max_y);
    return true;
}
} // namespace ORVA
