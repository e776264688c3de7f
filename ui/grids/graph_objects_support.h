// What the chart's plot objects share: style comparisons and the pen and brush selection that
// puts the context back when a drawing ends.
#pragma once

#include <orva/ui/graph_ctrl.h>

#include <platform/ui/dc.h>

namespace ORVA::graph_detail
{
using platform::ui::CDC;

inline gobject_axis_impl *series_axis(const intrusive_ptr<graph_object_impl> &axis)
{
    return static_cast<gobject_axis_impl *>(axis.get());
}

inline COLORREF series_rgb(const color_4<uint8_t> &c) { return platform::ui::RGB(c.r, c.g, c.b); }

inline bool same_colour(const color_4<uint8_t> &a, const color_4<uint8_t> &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline bool same_line(const shape_line_style &a, const shape_line_style &b)
{
    return a.style == b.style && a.width == b.width && same_colour(a.colour, b.colour);
}

inline bool same_fill(const shape_fill_style &a, const shape_fill_style &b)
{
    return a.kind == b.kind && a.pattern == b.pattern && same_colour(a.colour, b.colour);
}

template <class T> bool same_value(const T &a, const T &b) { return a == b; }
inline bool same_value(const shape_line_style &a, const shape_line_style &b) { return same_line(a, b); }
inline bool same_value(const shape_fill_style &a, const shape_fill_style &b) { return same_fill(a, b); }

// Stores a changed value and asks the chart to redraw.
template <class T> void store_series(const graph_object_impl *impl, T &field, const T &value)
{
    if (!same_value(field, value))
    {
        field = value;
        impl->request_redraw();
    }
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
} // namespace ORVA::graph_detail

namespace ORVA::graph_detail
{
// Holds the chart's redraws back while many changes are made, then redraws it once (with its
// scroll bar) when the scope ends.
class chart_update_scope
{
public:
    explicit chart_update_scope(CORVAGraphCtrl &chart) : m_chart(chart), m_was(chart.GetRedraw())
    {
        m_chart.SetRedraw(false);
    }
    ~chart_update_scope() { m_chart.SetRedraw(m_was); }
    chart_update_scope(const chart_update_scope &) = delete;
    chart_update_scope &operator=(const chart_update_scope &) = delete;

private:
    CORVAGraphCtrl &m_chart;
    bool m_was;
};
} // namespace ORVA::graph_detail
