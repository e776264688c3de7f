// Chart data series: the point array with its edge flags and data range, drawing as a line,
// markers or bars against the series' two axes, the legend swatch, hit tests with their tooltips,
// bar groups and the style setters of the handle.
#include <orva/desktop_utils.h>
#include <orva/geometry/trimming.h>
#include <orva/ui/editable_graph.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/style_samples.h>

#include "graph_objects_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ORVA
{
namespace
{
using namespace graph_detail;
using platform::ui::CBrush;
using platform::ui::CDC;
using platform::ui::CPen;

} // namespace

// The return value tells callers whether brush holds anything: for a fully transparent fill no
// brush is made, and the drawing code selects the stock NULL_BRUSH instead. Any other alpha paints
// opaque, since just the red, green and blue parts reach the brush.
bool make_graph_style_brush(CBrush &brush, const shape_fill_style &fill)
{
    if (fill.colour.a == 0)
        return false;
    // Kind 2 is a hatch using the fill's pattern; the remaining kinds fall through to a solid
    // brush and ignore the pattern.
    if (fill.kind == 2)
        return brush.CreateHatchBrush(fill.pattern, series_rgb(fill.colour));
    return brush.CreateSolidBrush(series_rgb(fill.colour));
}

// ---- Series and groups ----

gobject_graph_impl::gobject_graph_impl(graph_data_container *owner) : graph_object_impl(owner)
{
    index_font.face = ORVAGetUIFontFaceName();
}

// The group keeps raw pointers to its series as map keys, so a dying series has to take itself
// out. remove() also closes the gap in the numbering that the remaining bars are placed by.
gobject_graph_impl::~gobject_graph_impl()
{
    if (group != nullptr)
        group->remove(this);
}

// Defaults for series without a line or an area: out is left as the caller passed it.
void gobject_graph_impl::collect_line_points(graph_draw_context *, std::vector<POINT> &) {}
void gobject_graph_impl::area_polygon(graph_draw_context *, std::vector<POINT> &) {}

// A series belongs to at most one group. One that already has a group is refused, even if it is
// this group, so its number can't change by being added twice.
bool gobject_group_impl::add(gobject_graph_impl *graph)
{
    if (graph == nullptr || graph->group != nullptr)
        return false;
    // The right side is evaluated before the map inserts the key, so the first series gets 0 and
    // the next one 1. split_for_group relies on numbers from 0 to the member count less one.
    members[graph] = static_cast<int64_t>(members.size());
    graph->group = this;
    return true;
}

// Returns false and changes nothing for a series that is not a member. With members numbered 0, 1
// and 2, removing number 1 turns 2 into 1 and leaves 0 alone.
bool gobject_group_impl::remove(gobject_graph_impl *graph)
{
    auto it = members.find(graph);
    if (it == members.end())
        return false;
    const int64_t number = it->second;
    members.erase(it);
    graph->group = nullptr;
    // The later members move down, so the numbers keep running from 0.
    for (auto &member : members)
        if (member.second > number)
            --member.second;
    return true;
}

// The back pointers are reset before the map is emptied; otherwise a series destroyed later would
// still call remove() on this group.
void gobject_group_impl::clear()
{
    for (auto &member : members)
        member.first->group = nullptr;
    members.clear();
}

// ---- The point array ----

void gobject_graph_pointarray_impl::widen(const point_2<double> *added, size_t n)
{
    // Expects the n points to be in m_points already, because the array's size is what tells a
    // first batch from a later one.
    for (size_t i = 0; i < n; ++i)
    {
        const point_2<double> &point = added[i];
        // When the batch is the whole array, its first point seeds the range. Without this, the
        // zeros left by clear() would count as data: points from 50 to 60 would give a range of 0
        // to 60.
        if (m_points.size() == n && i == 0)
        {
            m_min_x = m_max_x = point.x;
            m_min_y = m_max_y = point.y;
            continue;
        }
        m_min_x = std::min(m_min_x, point.x);
        m_max_x = std::max(m_max_x, point.x);
        m_min_y = std::min(m_min_y, point.y);
        m_max_y = std::max(m_max_y, point.y);
    }
}

// Flags and points are separate arrays that must grow together. If flagged and unflagged calls are
// mixed on one series, their lengths differ and edges() treats the series as having no flags at
// all.
void gobject_graph_pointarray_impl::push_back(const point_2<double> &point, bool flag)
{
    m_edges.push_back(flag ? 1 : 0);
    push_back(point);
}

void gobject_graph_pointarray_impl::push_back(const point_2<double> &point)
{
    m_points.push_back(point);
    widen(&m_points.back(), 1);
}

// Expects n flags to match the n points; the unflagged overload then stores the points and widens
// the range.
void gobject_graph_pointarray_impl::append(const point_2<double> *added, const bool *flags, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        m_edges.push_back(flags[i] ? 1 : 0);
    append(added, n);
}

void gobject_graph_pointarray_impl::append(const point_2<double> *added, size_t n)
{
    if (n == 0)
        return;
    // The whole block goes in first, then one pass widens the range.
    m_points.insert(m_points.end(), added, added + n);
    // The pointer is taken after the insert, since growing the vector may move its storage.
    widen(m_points.data() + (m_points.size() - n), n);
}

// A cleared series reports 0 for its four bounds. The next point added replaces them instead of
// widening them.
void gobject_graph_pointarray_impl::clear()
{
    m_points.clear();
    m_edges.clear();
    m_min_x = m_max_x = m_min_y = m_max_y = 0;
}

void gobject_graph_pointarray_impl::reserve(size_t n, bool with_flags)
{
    m_points.reserve(n);
    if (with_flags)
        m_edges.reserve(n);
}

// Gives the flags just when there is exactly one for each point, and null otherwise, which
// flagged() reads as everything being shown. The pointer holds until the arrays next change.
const uint8_t *gobject_graph_pointarray_impl::edges() const
{
    return !m_edges.empty() && m_edges.size() == m_points.size() ? m_edges.data() : nullptr;
}

// The index is not checked, so callers keep i below the point count.
bool gobject_graph_pointarray_impl::flagged(size_t i) const
{
    const uint8_t *flags = edges();
    return flags == nullptr || flags[i] != 0;
}

// In edge mode flag i belongs to the segment from point i to i + 1; otherwise a segment needs both
// of its end points flagged. With flags 1, 0, 1 edge mode draws the first segment and not the
// second, while the other mode draws neither. Callers must keep i + 1 inside the array.
bool gobject_graph_pointarray_impl::segment_drawn(size_t i) const
{
    return edge_mode ? flagged(i) : flagged(i) && flagged(i + 1);
}

void gobject_graph_pointarray_impl::get_data_range(double &min_x, double &max_x, double &min_y,
                                                   double &max_y) const
{
    min_x = m_min_x;
    max_x = m_max_x;
    min_y = m_min_y;
    max_y = m_max_y;
}

// Finds the y range that shows between x0 and x1, both ends included. When it returns false, min_y
// and max_y hold the reversed start values DBL_MAX and -DBL_MAX, so callers must check the result
// before using them.
bool gobject_graph_pointarray_impl::get_y_data_range(double x0, double x1, double &min_y, double &max_y) const
{
    min_y = DBL_MAX;
    max_y = -DBL_MAX;
    const auto take = [&](const point_2<double> &p)
    {
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    };
    // last is the index of the latest point inside, which is the lone point itself when inside is
    // 1.
    size_t inside = 0, last = 0;
    for (size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].x >= x0 && m_points[i].x <= x1)
        {
            take(m_points[i]);
            ++inside;
            last = i;
        }
    // Markers and bars show nothing between their points, so for them the points inside the
    // interval decide alone.
    if (graph_style != gobject_graph::style_line && graph_style != gobject_graph::style_line_marker)
        return inside > 0;
    // A line is seen between its points: the neighbours of a lone point inside count, and an
    // interval between two points shows the segment that crosses it.
    if (inside == 1)
    {
        // The neighbours count with their full y, not with the value where the line crosses the
        // interval's edge. For (0, 0), (10, 5), (20, 100) and the interval 8 to 12 the result is 0
        // to 100, not 5 to 5.
        if (last > 0)
            take(m_points[last - 1]);
        if (last + 1 < m_points.size())
            take(m_points[last + 1]);
    }
    else if (inside == 0 && m_points.size() >= 2)
    {
        // No point lies inside here, so the pair that encloses x0 also reaches past x1 and one
        // match is enough. The test looks for x rising from one point to the next.
        for (size_t i = 0; i + 1 < m_points.size(); ++i)
            if (m_points[i].x <= x0 && x0 <= m_points[i + 1].x)
            {
                take(m_points[i]);
                take(m_points[i + 1]);
                return true;
            }
    }
    return inside > 0;
}

// ---- Drawing ----

namespace
{
// The visible ranges of a series' two axes, read once so that one drawing or hit test uses the
// same bounds throughout. The constructor dereferences both axes, so the public entry points check
// them before building a frame.
struct series_frame
{
    gobject_axis_impl *x;
    gobject_axis_impl *y;
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    series_frame(const gobject_graph_impl &series)
        : x(series_axis(series.x_axis)), y(series_axis(series.y_axis))
    {
        x->visible_range(x_low, x_high);
        y->visible_range(y_low, y_high);
    }
    // The bounds are inclusive, and a NaN coordinate fails the comparisons, so missing values
    // count as outside.
    bool inside(const point_2<double> &p) const
    {
        return p.x >= x_low && p.x <= x_high && p.y >= y_low && p.y <= y_high;
    }
    POINT pixel(const graph_draw_context &context, const point_2<double> &p) const
    {
        return POINT{x->g2p(&context, p.x), y->g2p(&context, p.y)};
    }
};

// Puts a tracer into the context for one tracing and takes it out again.
struct series_tracer_scope
{
    // The previous tracer comes back on every way out of the scope, so a tracing may run while
    // another tracer is installed.
    graph_draw_context &context;
    draw_funcs *previous;
    series_tracer_scope(graph_draw_context &c, draw_funcs *tracer) : context(c), previous(c.tracer)
    {
        c.tracer = tracer;
    }
    ~series_tracer_scope() { context.tracer = previous; }
    series_tracer_scope(const series_tracer_scope &) = delete;
    series_tracer_scope &operator=(const series_tracer_scope &) = delete;
};

// Alpha is kept, so the inverted colour is as opaque as the original: red (255, 0, 0) becomes cyan
// (0, 255, 255).
color_4<uint8_t> inverted(const color_4<uint8_t> &c)
{
    return {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b),
            c.a};
}

// The gradient box of a cylinder bar: lighter towards the middle, the edges in the colour.
void draw_series_gradient_box(CDC &dc, int left, int top, int right, int bottom, const color_4<uint8_t> &c)
{
    // FillSolidRect changes the context's background colour, so it is saved here and put back at
    // the end.
    const COLORREF background = dc.GetBkColor();
    const int d = right - left;
    // Each pass paints a rectangle one pixel narrower on both sides over the previous one, so one
    // column per side of each pass stays visible. A box less than two pixels wide skips the loop
    // and gets just its edges.
    for (int i = 0; i < d / 2; ++i)
    {
        // Blends the channel towards 255 as i grows. At i = 0 it is v itself; for v = 100 and d =
        // 10 the innermost pass, i = 4, gives (1000 + 1020) / 14 = 144.
        const auto mix = [&](int v) { return (v * d + 255 * i) / (d + i); };
        dc.FillSolidRect(left + i, top, d - 2 * i + 1, bottom - top,
                         platform::ui::RGB(mix(c.r), mix(c.g), mix(c.b)));
    }
    const COLORREF edge = series_rgb(c);
    // The frame includes the right column and the bottom row, hence the + 1 in the lengths. It is
    // painted last so that the gradient doesn't cover it.
    dc.FillSolidRect(left, top, d + 1, 1, edge);
    dc.FillSolidRect(left, bottom, d + 1, 1, edge);
    dc.FillSolidRect(left, top, 1, bottom - top + 1, edge);
    dc.FillSolidRect(right, top, 1, bottom - top + 1, edge);
    dc.SetBkColor(background);
}
} // namespace

// Picks the drawing by style; an unknown style draws nothing. Where a style has several parts the
// line goes first, then the markers, then their numbers, so that later parts stay readable on top.
void gobject_graph_pointarray_impl::draw(graph_draw_context *context)
{
    if (context == nullptr || context->dc == nullptr || !x_axis || !y_axis)
        return;
    switch (graph_style)
    {
    case gobject_graph::style_marker:
        draw_markers(*context);
        draw_numbers(*context);
        break;
    case gobject_graph::style_line:
        draw_line(*context);
        break;
    case gobject_graph::style_line_marker:
        draw_line(*context);
        draw_markers(*context);
        draw_numbers(*context);
        break;
    case gobject_graph::style_bar:
        draw_bars(*context);
        break;
    default:
        break;
    }
}

namespace
{
bool finite_point(const point_2<double> &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

// Walks the visible part of the line and hands it to the context's tracer, so the same walk serves
// drawing and point collection. A tracer must be installed first, as draw_line and
// collect_line_points do.
void gobject_graph_pointarray_impl::trace_line(graph_draw_context &context) const
{
    if (m_points.size() < 2)
        return;
    const series_frame frame(*this);
    draw_funcs &out = *context.tracer;
    const auto segment = [&](const point_2<double> &a, const point_2<double> &b)
    {
        const POINT start = frame.pixel(context, a), end = frame.pixel(context, b);
        // Each segment starts with its own move_to, so gaps need no special handling. One whose
        // ends fall on the same pixel gives no line_to.
        out.move_to(&context, start.x, start.y);
        if (end.x != start.x || end.y != start.y)
            out.line_to(&context, end.x, end.y);
    };
    // A vertical marker line: a lone x spanning the whole value range.
    if (m_points.size() == 2 && m_points[0].x == m_points[1].x &&
        ((m_points[0].y == DBL_MAX && m_points[1].y == -DBL_MAX) ||
         (m_points[0].y == -DBL_MAX && m_points[1].y == DBL_MAX)))
    {
        // The DBL_MAX ends are replaced by the visible y range. The return below is taken even
        // when x is out of view, so those huge values never reach the clipping.
        if (m_points[0].x >= frame.x_low && m_points[0].x <= frame.x_high)
            segment({m_points[0].x, frame.y_low}, {m_points[0].x, frame.y_high});
        return;
    }
    const rect_2<double> box{frame.x_low, frame.y_low, frame.x_high, frame.y_high};
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
    {
        if (!segment_drawn(i))
            continue;
        const point_2<double> &a = m_points[i], &b = m_points[i + 1];
        // A missing value (NaN or infinite) breaks the line there: both of its segments are left
        // out, as a pixel for it would land on the plot's edge.
        if (!finite_point(a) || !finite_point(b))
            continue;
        // The visible range is a rectangle, so a segment with both ends inside lies inside
        // completely and needs no clipping.
        if (frame.inside(a) && frame.inside(b))
        {
            segment(a, b);
            continue;
        }
        // A segment may cross the plot with both ends outside, so it is cut rather than dropped.
        // The cut is made in chart values, before the conversion to pixels.
        rect_2<double> cut{a.x, a.y, b.x, b.y};
        if (CORVAEditableGraphCtrl::clip_segment(cut, box))
            segment({cut.left, cut.bottom}, {cut.right, cut.top});
    }
}

void gobject_graph_pointarray_impl::collect_line_points(graph_draw_context *context, std::vector<POINT> &out)
{
    if (context == nullptr || !x_axis || !y_axis)
        return;
    // The collector is declared before the scope, so the old tracer is back in the context before
    // the collector is destroyed. No device context is needed, as nothing is painted.
    collect_points_func collect(out);
    series_tracer_scope scope(*context, &collect);
    trace_line(*context);
}

// Closes the line down to the bottom of the visible range, trims the shape to the plot and appends
// it to out in pixels. Edge flags are not consulted, so the area runs on under segments that the
// line leaves out.
void gobject_graph_pointarray_impl::area_polygon(graph_draw_context *context, std::vector<POINT> &out)
{
    if (context == nullptr || !x_axis || !y_axis || m_points.empty())
        return;
    const series_frame frame(*this);
    // Chart points go through the polygon trimming as (x, y) in place of (latitude, longitude).
    std::vector<latlon> ring;
    // Two more than the points, for the corners at the bottom.
    ring.reserve(m_points.size() + 2);
    // Missing values are left out of the area, as the line leaves them out.
    for (const point_2<double> &p : m_points)
        if (finite_point(p))
            ring.emplace_back(p.x, p.y);
    if (ring.empty())
        return;
    // Both x values are read before the corners go in, since back() would then name a corner.
    // Points (0, 3) and (10, 5) over a visible low of 0 give the ring (0, 3), (10, 5), (10, 0),
    // (0, 0).
    const double first_x = ring.front().latitude, last_x = ring.back().latitude;
    ring.emplace_back(last_x, frame.y_low);
    ring.emplace_back(first_x, frame.y_low);
    std::vector<latlonedge> trimmed;
    trim_polygon(ring.data(), ring.size(),
                 latlon_range{latlon{frame.x_low, frame.y_low}, latlon{frame.x_high, frame.y_high}}, trimmed);
    for (const latlonedge &v : trimmed)
        out.push_back(frame.pixel(*context, {v.latitude, v.longitude}));
}

void gobject_graph_pointarray_impl::draw_line(graph_draw_context &context) const
{
    if (m_points.size() < 2)
        return;
    CDC &dc = *context.dc;
    draw_funcs plain;
    series_tracer_scope scope(context, &plain);
    series_selection keep(dc);
    // Selection is a screen matter, so a printed chart shows a selected line in its normal style.
    if (selected && !context.printing)
    {
        // The highlight: a wide band in the line colour with the line inverted over it, at
        // screen widths whatever the dpi.
        shape_line_style wide = line_style;
        // The band is two wider than the line, leaving about a pixel on each side: width 2 gives a
        // band of 4 under a line of 2, and width 0 gives 3 under 1.
        wide.width = line_style.width >= 1 ? line_style.width + 2 : 3;
        shape_line_style inner = line_style;
        inner.width = std::max(1, static_cast<int>(line_style.width));
        inner.colour = inverted(line_style.colour);
        CPen wide_pen, inner_pen;
        make_graph_style_pen(wide_pen, wide, 96);
        make_graph_style_pen(inner_pen, inner, 96);
        // This call's return value is the caller's pen and has to be kept. The later SelectObject
        // for inner_pen returns wide_pen, which is not needed.
        keep.pen = dc.SelectObject(wide_pen.GetSafeHandle());
        trace_line(context);
        dc.SelectObject(inner_pen.GetSafeHandle());
        trace_line(context);
        // The caller's pen goes back before the two pens are destroyed, because a pen should not
        // be deleted while selected. Clearing keep.pen stops the destructor from selecting it a
        // second time.
        dc.SelectObject(keep.pen);
        keep.pen = nullptr;
        return;
    }
    CPen pen;
    make_graph_style_pen(pen, line_style, context.dpi);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    trace_line(context);
}

void gobject_graph_pointarray_impl::draw_markers(graph_draw_context &context) const
{
    if (m_points.empty())
        return;
    CDC &dc = *context.dc;
    const series_frame frame(*this);
    // Whole pixels per 96 dpi unit, rounded down: 1 at 96 and 144 dpi, 2 at 192, and 0 below 96,
    // which is why the renderer gets at least 1. The size multiplies first and so keeps more
    // precision: 5 at 144 dpi becomes 7.
    const int unit = context.dpi / 96;
    const int size = marker_size * context.dpi / 96;
    // Markers on the plot's edge are drawn whole: the clip grows by a marker on every side.
    RECT clip{};
    dc.GetClipBox(&clip);
    // SelectClipRgn replaces the clip instead of narrowing it, so the caller's clip can come back
    // just through the saved state.
    const int saved = dc.SaveDC();
    platform::ui::CRgn grown;
    grown.CreateRectRgn(clip.left - unit - size, clip.top - unit - size, clip.right + unit + size,
                        clip.bottom + unit + size);
    dc.SelectClipRgn(&grown);
    shape_line_style line = marker_line_style;
    // The minimum of 1 applies before the scaling, so a width of 0 at 192 dpi draws as 2 pixels.
    line.width = std::max(1, static_cast<int>(marker_line_style.width)) * context.dpi / 96;
    const CORVAMarkerRenderer renderer(marker_type, size, line, fill_style, std::max(1, unit));
    // The grown clip is for markers centred at the edge; points outside the visible range are
    // still skipped, so none of them shows in the added margin.
    for (size_t i = 0; i < m_points.size(); ++i)
        if (flagged(i) && frame.inside(m_points[i]))
            renderer.Draw(&dc, frame.pixel(context, m_points[i]));
    dc.RestoreDC(saved);
}

// Draws a number above each visible marker. A negative origin turns the numbers off.
void gobject_graph_pointarray_impl::draw_numbers(graph_draw_context &context)
{
    if (marker_index_origin < 0 || m_points.empty())
        return;
    CDC &dc = *context.dc;
    const series_frame frame(*this);
    // The numbers may run over the plot's edge: drawn without the clip.
    const int saved = dc.SaveDC();
    // A null region removes the clip. RestoreDC below brings it back together with the font, text
    // colour and background mode.
    dc.SelectClipRgn(nullptr);
    index_font.realize(&context);
    dc.SelectObject(index_font.font.GetSafeHandle());
    dc.SetBkMode(platform::ui::TRANSPARENT);
    dc.SetTextColor(platform::ui::RGB(0, 0, 0));
    RECT last{};
    bool any = false;
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        if (!flagged(i) || !frame.inside(m_points[i]))
            continue;
        const POINT at = frame.pixel(context, m_points[i]);
        CStringW text;
        // The number follows the position in the whole array, so hidden or skipped points use up
        // theirs. With an origin of 1 the third point is 3 even if the second is not shown.
        text.Format(L"%d", marker_index_origin + static_cast<int>(i));
        const CSize extent = dc.GetTextExtent(text.GetString(), text.GetLength());
        // The text is centred on the point and its bottom edge sits one text height above it,
        // which leaves room for the marker.
        const RECT box{at.x - extent.cx / 2, at.y - 2 * extent.cy, at.x - extent.cx / 2 + extent.cx,
                       at.y - extent.cy};
        // A number that would overlap the last one drawn is left out, and last then stays as it
        // was, so a dense series thins out its numbers. Boxes that merely touch don't count as
        // overlapping.
        if (any && box.left < last.right && last.left < box.right && box.top < last.bottom &&
            last.top < box.bottom)
            continue;
        dc.TextOut(box.left, box.top, text.GetString(), text.GetLength());
        last = box;
        any = true;
    }
    dc.RestoreDC(saved);
}

// Narrows a bar's pixel span to this series' share of it, so that grouped series stand side by
// side. A series without a group keeps the full span.
void gobject_graph_pointarray_impl::split_for_group(int &left, int &right) const
{
    if (group == nullptr)
        return;
    auto it = group->members.find(const_cast<gobject_graph_pointarray_impl *>(this));
    if (it == group->members.end())
        return;
    // The 64-bit types keep the products below from overflowing. A span from 10 to 22 shared by
    // three gives 10 to 14, 14 to 18 and 18 to 22: one share's right is the next one's left, so
    // rounding leaves no gaps.
    const int64_t k = it->second, n = static_cast<int64_t>(group->members.size());
    const int64_t w = right - left;
    const int new_left = static_cast<int>(left + w * k / n);
    int new_right = static_cast<int>(left + w * (k + 1) / n);
    // With more members than pixels a share can shrink to nothing; it then gets one pixel, so the
    // bar still shows.
    if (new_right == new_left)
        ++new_right;
    left = new_left;
    right = new_right;
}

// Draws one bar per point from the base value to the point's y, without consulting the edge flags.
// hit_bars repeats the slot, base and group arithmetic, so a change to the geometry here belongs
// there too.
void gobject_graph_pointarray_impl::draw_bars(graph_draw_context &context) const
{
    if (m_points.empty())
        return;
    CDC &dc = *context.dc;
    const series_frame frame(*this);
    gobject_axis_impl *xa = frame.x;
    gobject_axis_impl *ya = frame.y;
    shape_line_style pen_style = line_style;
    if (selected)
        pen_style.colour = inverted(pen_style.colour);
    CPen pen;
    make_graph_style_pen(pen, pen_style, context.dpi);
    CBrush brush;
    const bool filled = make_graph_style_brush(brush, fill_style);
    const int saved = dc.SaveDC();
    RECT clip{};
    dc.GetClipBox(&clip);
    // Unless the y axis is reversed, the lowest pixel row of the clip is kept free of bars.
    // RestoreDC undoes the narrower clip.
    if (!ya->is_reverse_mode())
        --clip.bottom;
    dc.IntersectClipRect(&clip);
    series_selection keep(dc);
    keep.pen = dc.SelectObject(pen.GetSafeHandle());
    // Either way keep.brush gets the brush that was selected before. The hollow brush makes an
    // unfilled bar show just its outline.
    if (filled)
        keep.brush = dc.SelectObject(brush.GetSafeHandle());
    else if (platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH))
        keep.brush = hollow->GetSafeHandle();

    // A positive bar_width is half a slot in x units, so the slot is twice that; otherwise the
    // axis pitch is the slot. The ratio then sets how much of the slot the bar takes.
    const double slot = bar_width > 0 ? 2 * bar_width : xa->pitch;
    const int slot_pixels = xa->g2ps(&context, slot);
    // Adding 0.5 rounds to the nearest pixel: a slot of 20 at a ratio of 0.8 gives 16. An odd
    // width puts its spare pixel in rest, so 15 splits into 7 and 8.
    const int bar_pixels = static_cast<int>(slot_pixels * bar_width_ratio + 0.5);
    const int half = bar_pixels / 2, rest = bar_pixels - half;
    // The pixels of x = 0 and of the axis' upper end, which flat bars snap to below.
    const int zero = xa->g2p(&context, 0.0);
    const int end = xa->g2p(&context, xa->origin + xa->range);
    // If the visible range starts above 0, the bar starts a tenth of the range below it instead of
    // at its edge. For 20 to 120 the base is 10, and values over 120 are cut to 130, so a bar that
    // runs out of view ends beyond the range.
    const double tenth = (frame.y_high - frame.y_low) / 10;
    const double base = frame.y_low > 0 ? frame.y_low - tenth : 0.0;
    int previous_right = -1;
    for (const point_2<double> &p : m_points)
    {
        if (p.x < frame.x_low || p.x > frame.x_high)
            continue;
        const int px = xa->g2p(&context, p.x);
        const double top_value = p.y > frame.y_high ? frame.y_high + tenth : p.y;
        const int a = ya->g2p(&context, top_value), b = ya->g2p(&context, base);
        // A negative value or a reversed axis puts the value's pixel below the base, so the two
        // are sorted before use.
        const int top = std::min(a, b), bottom = std::max(a, b);
        // right is exclusive, as Rectangle leaves out its right and bottom edges; the + 1 here and
        // on bottom includes the last column and row.
        int left = px - half, right = px + rest + 1;
        if (bar_gradation == gobject_graph::bar_flat)
        {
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
            // Snapping works on the full bar and the split comes after it, so a group's outer
            // edges follow the snapped span.
            split_for_group(left, right);
            dc.Rectangle(left, top, right, bottom + 1);
            previous_right = right - 1;
        }
        else if (bar_gradation == gobject_graph::bar_cylinder)
        {
            // Cylinder bars are not snapped and use neither the pen nor the brush: the box is
            // painted straight from the fill colour.
            split_for_group(left, right);
            draw_series_gradient_box(dc, left, top, right, bottom + 1, fill_style.colour);
        }
    }
    // Pen and brush go back by hand and the fields are cleared, so keep's destructor does nothing
    // after RestoreDC.
    dc.SelectObject(keep.pen);
    if (keep.brush != nullptr)
        dc.SelectObject(keep.brush);
    keep.pen = keep.brush = nullptr;
    dc.RestoreDC(saved);
}

// ---- Hit tests and tooltips ----

bool gobject_graph_pointarray_impl::hit_test(graph_draw_context *context, POINT point,
                                             graph_hit_request &request)
{
    if (context == nullptr || !x_axis || !y_axis)
        return false;
    switch (graph_style)
    {
    case gobject_graph::style_line:
        return hit_line(*context, point, request);
    case gobject_graph::style_line_marker:
        // With the markers-only option the line is passed over when a tooltip is wanted, but a
        // plain hit test still finds it. Otherwise the line comes first, so near a marker the
        // answer can be an interpolated value.
        if (!(request.content != nullptr && (tooltip_opt & gobject_graph::tooltip_markers_only) != 0) &&
            hit_line(*context, point, request))
            return true;
        return hit_markers(*context, point, request);
    case gobject_graph::style_marker:
        return hit_markers(*context, point, request);
    case gobject_graph::style_bar:
        return hit_bars(*context, point, request);
    default:
        return false;
    }
}

bool gobject_graph_pointarray_impl::hit_markers(graph_draw_context &context, POINT point,
                                                graph_hit_request &request) const
{
    const series_frame frame(*this);
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        if (!flagged(i))
            continue;
        const POINT at = frame.pixel(context, m_points[i]);
        // The target is a fixed box of 10 by 10 pixels around the point, whatever the marker's
        // size, and the first match in array order wins. For a point at x = 100 it covers 95 to
        // 104.
        if (point.x >= at.x - 5 && point.x < at.x + 5 && point.y >= at.y - 5 && point.y < at.y + 5)
        {
            fill_tooltip(request, m_points[i], m_points[i], CPoint(at.x, point.y - 5));
            return true;
        }
    }
    return false;
}

// Finds the drawn segment nearest to the cursor and reports the value at that place on the line,
// interpolated between its two points.
bool gobject_graph_pointarray_impl::hit_line(graph_draw_context &context, POINT point,
                                             graph_hit_request &request) const
{
    if (m_points.size() < 2)
        return false;
    const series_frame frame(*this);
    bool found = false;
    size_t best = 0;
    double best_distance = 0, best_t = 0;
    POINT best_pixel{};
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
    {
        if (!segment_drawn(i))
            continue;
        const POINT a = frame.pixel(context, m_points[i]), b = frame.pixel(context, m_points[i + 1]);
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        // u is the cursor's projection on the segment, from 0 at a to 1 at b. Clamping keeps the
        // nearest place on the segment itself, and a segment of no length uses its start instead
        // of dividing by zero.
        double u = length2 > 0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / length2 : 0.0;
        u = std::clamp(u, 0.0, 1.0);
        const POINT nearest{static_cast<int>(std::lround(a.x + u * dx)),
                            static_cast<int>(std::lround(a.y + u * dy))};
        // The reach is 4 pixels in either direction, measured from the rounded nearest pixel.
        if (std::abs(nearest.x - point.x) > 4 || std::abs(nearest.y - point.y) > 4)
            continue;
        const double distance = std::hypot(nearest.x - point.x, nearest.y - point.y);
        // At equal distance the earlier segment is kept.
        if (found && distance >= best_distance)
            continue;
        // The share along the segment on the axis of its larger pixel extent.
        double t = 0;
        // Using the longer extent keeps the divisor away from zero on steep or flat segments. From
        // x = 100 to 200 with the nearest pixel at 125, t is 0.25.
        if (std::abs(dx) >= std::abs(dy) && dx != 0)
            t = (nearest.x - a.x) / dx;
        else if (dy != 0)
            t = (nearest.y - a.y) / dy;
        if (!std::isfinite(t) || t < 0)
            t = 0;
        if (t > 1)
            t = 1;
        found = true;
        best = i;
        best_distance = distance;
        best_t = t;
        best_pixel = nearest;
    }
    if (!found)
        return false;
    const point_2<double> &a = m_points[best], &b = m_points[best + 1];
    // Interpolates in chart values, not pixels: y values of 10 and 30 at a share of 0.25 give 15.
    const point_2<double> at{a.x * (1 - best_t) + b.x * best_t, a.y * (1 - best_t) + b.y * best_t};
    fill_tooltip(request, at, at, CPoint(best_pixel.x, best_pixel.y));
    return true;
}

bool gobject_graph_pointarray_impl::hit_bars(graph_draw_context &context, POINT point,
                                             graph_hit_request &request) const
{
    const series_frame frame(*this);
    gobject_axis_impl *xa = frame.x;
    gobject_axis_impl *ya = frame.y;
    const double slot = bar_width > 0 ? 2 * bar_width : xa->pitch;
    // The difference of two positions may be negative on a reversed axis, so its absolute value is
    // the slot's width.
    const int slot_pixels = std::abs(xa->g2p(&context, slot) - xa->g2p(&context, 0.0));
    const int bar_pixels = static_cast<int>(slot_pixels * bar_width_ratio + 0.5);
    const int half = bar_pixels / 2, rest = bar_pixels - half;
    const double tenth = (frame.y_high - frame.y_low) / 10;
    const double base = frame.y_low > 0 ? frame.y_low - tenth : 0.0;
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        const point_2<double> &p = m_points[i];
        const int px = xa->g2p(&context, p.x);
        const double top_value = p.y > frame.y_high ? frame.y_high + tenth : p.y;
        const int a = ya->g2p(&context, top_value), b = ya->g2p(&context, base);
        // The + 2 here and on right reaches one pixel past the bar as drawn, which makes thin bars
        // easier to hit.
        const int top = std::min(a, b), bottom = std::max(a, b) + 2;
        int left = px - half, right = px + rest + 2;
        // The same share as in draw_bars, so a hit in a group finds the series whose bar is under
        // the cursor.
        split_for_group(left, right);
        if (point.x >= left && point.x < right && point.y >= top && point.y < bottom)
        {
            // Bars pass the previous point as the reference for formatting the values; the first
            // bar is its own reference.
            fill_tooltip(request, p, i > 0 ? m_points[i - 1] : m_points[0],
                         CPoint((left + right) / 2, (top + bottom) / 2));
            return true;
        }
    }
    return false;
}

// The last step of a successful hit test. The anchor is set in any case; the text is built just
// when the request brings a content object to fill.
void gobject_graph_pointarray_impl::fill_tooltip(graph_hit_request &request, const point_2<double> &point,
                                                 const point_2<double> &reference, CPoint anchor) const
{
    request.anchor = anchor;
    if (request.content == nullptr)
        return;
    gobject_axis_impl *xa = series_axis(x_axis);
    gobject_axis_impl *ya = series_axis(y_axis);
    graph_tooltip_info info;
    info.graph = gobject_graph(const_cast<gobject_graph_pointarray_impl *>(this));
    info.point = point;
    info.anchor = anchor;
    // The series' own title goes before the axis title, so series on a shared axis can be labelled
    // differently.
    info.x_title = x_title.IsEmpty() ? xa->title : x_title;
    info.x_value = xa->format_value(2, point.x, reference.x, nullptr);
    // The flag decides, not the text, so an empty tooltip unit that was set on purpose hides the
    // axis unit.
    info.x_unit = xa->tooltip_unit_set ? xa->tooltip_unit : xa->unit;
    info.y_title = y_title.IsEmpty() ? ya->title : y_title;
    info.y_value = ya->format_value(2, point.y, reference.y, nullptr);
    info.y_unit = ya->tooltip_unit_set ? ya->tooltip_unit : ya->unit;
    // The chart's handler runs before the fields are copied into content, so it can still adjust
    // them. The extra field is not filled in here and appears just when both its title and value
    // are present.
    if (owner != nullptr && owner->owner != nullptr)
        owner->owner->OnDisplayToolTip(info);
    CORVAToolTipCtrl::tooltip_info &content = *request.content;
    if ((tooltip_opt & gobject_graph::tooltip_with_name) != 0 && !name.IsEmpty())
        content.append_field(name, L"", L"");
    content.append_field(info.x_title, info.x_value, info.x_unit);
    content.append_field(info.y_title, info.y_value, info.y_unit);
    if (!info.extra_title.IsEmpty() && !info.extra_value.IsEmpty())
        content.append_field(info.extra_title, info.extra_value, info.extra_unit);
}

// ---- The handle ----

bool gobject_graph::set_graph_style(graph_style style)
{
    if (empty())
        return false;
    // A real change of style also drops the selection; setting the same style again keeps it and
    // asks for no redraw.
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
    // store_series compares first, so setting an equal style costs no redraw. The other setters
    // built on it behave the same way.
    store_series(graph(), graph()->line_style, style);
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
    store_series(graph(), graph()->fill_style, style);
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
    // Sizes outside 3 to 16 are pulled to the nearest limit, and the call still succeeds: 40 is
    // stored as 16.
    store_series(graph(), graph()->marker_size, std::clamp(size, 3, 16));
    return true;
}

int gobject_graph::get_marker_size() const
{
    return empty() ? 0 : graph()->marker_size;
}

bool gobject_graph::set_bar_width(double width)
{
    if (empty())
        return false;
    // Half the slot's width in x units; zero or less makes the bars follow the axis pitch.
    store_series(graph(), graph()->bar_width, width);
    return true;
}

double gobject_graph::get_bar_width() const
{
    return empty() ? 0.0 : graph()->bar_width;
}

bool gobject_graph::set_bar_width_ratio(double ratio)
{
    if (empty())
        return false;
    // The share of the slot that a bar fills: 1 makes neighbouring bars meet. The value is stored
    // without a range check.
    store_series(graph(), graph()->bar_width_ratio, ratio);
    return true;
}

double gobject_graph::get_bar_width_ratio() const
{
    return empty() ? 0.0 : graph()->bar_width_ratio;
}

bool gobject_graph::push_back(const point_2<double> &point)
{
    if (empty())
        return false;
    graph()->push_back(point);
    // Each added point asks for a redraw. For long runs use append(), or hold the chart in a
    // chart_update_scope.
    graph()->request_redraw();
    return true;
}

bool gobject_graph::push_back(const point_2<double> &point, bool flag)
{
    if (empty())
        return false;
    graph()->push_back(point, flag);
    graph()->request_redraw();
    return true;
}

bool gobject_graph::append(const point_2<double> *added, size_t n)
{
    if (empty())
        return false;
    graph()->append(added, n);
    graph()->request_redraw();
    return true;
}

bool gobject_graph::append(const point_2<double> *added, const bool *flags, size_t n)
{
    if (empty())
        return false;
    graph()->append(added, flags, n);
    graph()->request_redraw();
    return true;
}

bool gobject_graph::reserve(size_t n, bool with_flags)
{
    if (empty())
        return false;
    // Reserving changes nothing that is shown, so no redraw is requested.
    graph()->reserve(n, with_flags);
    return true;
}

const uint8_t *gobject_graph::edges() const
{
    return empty() ? nullptr : graph()->edges();
}

bool gobject_graph::get_y_data_range(double x0, double x1, double &min_y, double &max_y) const
{
    // For an empty handle the outputs are not touched; otherwise a false result leaves the
    // reversed start values in them.
    return !empty() && graph()->get_y_data_range(x0, x1, min_y, max_y);
}

bool gobject_graph::set_marker_style(point_marker_type type)
{
    if (empty())
        return false;
    store_series(graph(), graph()->marker_type, type);
    return true;
}

point_marker_type gobject_graph::get_marker_style() const
{
    return empty() ? static_cast<point_marker_type>(11) : graph()->marker_type;
}

bool gobject_graph::set_marker_line_style(const shape_line_style &style)
{
    if (empty())
        return false;
    store_series(graph(), graph()->marker_line_style, style);
    return true;
}

shape_line_style gobject_graph::get_marker_line_style() const
{
    return empty() ? shape_line_style{0, 1, {0, 0, 0, 255}} : graph()->marker_line_style;
}

bool gobject_graph::set_bar_gradation(graph_bar_gradation gradation)
{
    if (empty())
        return false;
    // The cast is needed because store_series deduces one type from both the field and the value.
    store_series(graph(), graph()->bar_gradation, static_cast<int32_t>(gradation));
    return true;
}

bool gobject_graph::set_marker_index_origin(int origin)
{
    if (empty())
        return false;
    // Any negative origin switches the numbers off, and an empty handle reports -1 to match.
    store_series(graph(), graph()->marker_index_origin, origin);
    return true;
}

int gobject_graph::get_marker_index_origin() const
{
    return empty() ? -1 : graph()->marker_index_origin;
}

// These take effect at the next redraw or hit test.
bool gobject_graph::set_tooltip_opt(int32_t options)
{
    if (empty())
        return false;
    graph()->tooltip_opt = options;
    return true;
}

int32_t gobject_graph::get_tooltip_opt() const
{
    return empty() ? 0 : graph()->tooltip_opt;
}

bool gobject_graph::set_sensitive(bool sensitive)
{
    if (empty())
        return false;
    graph()->sensitive = sensitive;
    return true;
}

bool gobject_graph::is_sensitive() const
{
    return !empty() && graph()->sensitive;
}

bool gobject_graph::set_edge_mode(bool on)
{
    if (empty())
        return false;
    // The stored flags stay as they are; just their reading changes, from flags for points to
    // flags for segments or back.
    graph()->edge_mode = on;
    return true;
}

bool gobject_graph::get_edge_mode() const
{
    return !empty() && graph()->edge_mode;
}

bool gobject_graph::set_x_title(const wchar_t *title)
{
    if (empty())
        return false;
    // A null title is stored as an empty one, which makes the tooltip fall back to the axis title.
    graph()->x_title = title != nullptr ? title : L"";
    return true;
}

const wchar_t *gobject_graph::get_x_title() const
{
    // The text belongs to the series, so the pointer is good until the title changes or the series
    // goes away.
    return empty() ? nullptr : graph()->x_title.GetString();
}

bool gobject_graph::set_y_title(const wchar_t *title)
{
    if (empty())
        return false;
    graph()->y_title = title != nullptr ? title : L"";
    return true;
}

const wchar_t *gobject_graph::get_y_title() const
{
    return empty() ? nullptr : graph()->y_title.GetString();
}

// Draws a small sample of the series into rect with its own pens and brush, at 96 dpi widths. A
// line with markers passes through two of the blocks below, so its marker lies over the line.
void gobject_graph::draw_legend(CDC &dc, const CRect &rect) const
{
    if (empty())
        return;
    const gobject_graph_impl &g = *graph();
    // The centre of the swatch, set slightly up and left: a rectangle of 20 by 10 at the origin
    // gives (9, 4).
    const int cx = (rect.left + rect.right - 1) / 2, cy = (rect.top + rect.bottom) / 2 - 1;
    series_selection keep(dc);
    if (g.graph_style == style_line || g.graph_style == style_line_marker)
    {
        CPen pen;
        make_graph_style_pen(pen, g.line_style, 96);
        keep.pen = dc.SelectObject(pen.GetSafeHandle());
        dc.MoveTo(rect.left, cy);
        dc.LineTo(rect.right - 1, cy);
        // The old pen returns before this block's pen is destroyed, and the cleared field lets the
        // next block use keep again.
        dc.SelectObject(keep.pen);
        keep.pen = nullptr;
    }
    CBrush brush;
    const bool filled = make_graph_style_brush(brush, g.fill_style);
    // Selects the fill, or the hollow brush when there is none, and returns the brush that was
    // selected before so the caller can put it back.
    const auto select_brush = [&]
    {
        if (filled)
            return dc.SelectObject(brush.GetSafeHandle());
        platform::ui::CGdiObject *hollow = dc.SelectStockObject(platform::ui::NULL_BRUSH);
        return hollow != nullptr ? hollow->GetSafeHandle() : platform::ui::HGDIOBJ(nullptr);
    };
    if (g.graph_style == style_bar)
    {
        CPen pen;
        make_graph_style_pen(pen, g.line_style, 96);
        keep.pen = dc.SelectObject(pen.GetSafeHandle());
        keep.brush = select_brush();
        dc.Rectangle(rect.left, rect.top, rect.right - 1, rect.bottom);
        dc.SelectObject(keep.pen);
        if (keep.brush != nullptr)
            dc.SelectObject(keep.brush);
        keep.pen = keep.brush = nullptr;
    }
    if (g.graph_style == style_marker || g.graph_style == style_line_marker)
    {
        CPen pen;
        make_graph_style_pen(pen, g.marker_line_style, 96);
        keep.pen = dc.SelectObject(pen.GetSafeHandle());
        keep.brush = select_brush();
        // The marker is limited to the swatch's height, so a large one doesn't spill into the
        // neighbouring legend rows.
        draw_item_marker(&dc, POINT{cx, cy}, g.marker_type, std::min<int>(g.marker_size, rect.Height()));
        dc.SelectObject(keep.pen);
        if (keep.brush != nullptr)
            dc.SelectObject(keep.brush);
        keep.pen = keep.brush = nullptr;
    }
}

// ---- The group handle ----

bool gobject_group::add_graph(gobject_graph graph)
{
    // Also false when the series is in a group already; it has to be removed from that one first.
    return !empty() && !graph.empty() && group()->add(graph.graph());
}

bool gobject_group::remove_graph(gobject_graph graph)
{
    return !empty() && !graph.empty() && group()->remove(graph.graph());
}

bool gobject_group::clear()
{
    if (empty())
        return false;
    group()->clear();
    return true;
}

size_t gobject_group::count() const
{
    return empty() ? 0 : group()->members.size();
}

bool gobject_group::set_bar_width(double width)
{
    if (empty())
        return false;
    // Goes through the handle's setter, so a redraw is requested just for members whose width
    // changes. Series added later keep their own width.
    for (auto &member : group()->members)
        gobject_graph(member.first).set_bar_width(width);
    return true;
}

bool gobject_group::set_bar_width_ratio(double ratio)
{
    if (empty())
        return false;
    for (auto &member : group()->members)
        gobject_graph(member.first).set_bar_width_ratio(ratio);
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

size_t gobject_graph::count() const
{
    return empty() ? 0 : graph()->count();
}

const point_2<double> *gobject_graph::points() const
{
    // Points into the series' own array, so adding points or clearing the series can invalidate
    // it.
    return empty() ? nullptr : graph()->points();
}

bool gobject_graph::get_data_range(double &min_x, double &max_x, double &min_y, double &max_y) const
{
    if (empty())
        return false;
    // A cleared series still returns true here, with its bounds at 0, so check count() to tell it
    // from real data.
    graph()->get_data_range(min_x, max_x, min_y, max_y);
    return true;
}
} // namespace ORVA
