// The editable graph's one drawing routine with its layers (grid and labels, extra graphs,
// vertical lines, the polylines, selection and drag feedback, text boxes, scale texts or legend),
// the screen picture with the rubber band, the clipboard copy and printing.
#include <orva/ui/editable_graph.h>

#include <orva/desktop_utils.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/print.h>
#include <orva/ui/window_dc.h>

#include <platform/clipboard.h>
#include <platform/ui/picture_output.h>
#include <platform/ui/printer.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::CBrush;
using platform::ui::COLORREF;
using platform::ui::CPen;
using platform::ui::RGB;

// Paints an editable graph through one routine, draw(), which serves the screen, the clipboard and
// the printer; the context passed along carries the device, its resolution, the rectangles and
// whether it is a print. On screen the picture is kept in a memory DC, and OnPaint lays the rubber
// band over a copy of it. Printing replaces the view's origin, pitch and scale for the duration of
// draw() and then puts them back. The right axis and a fixed y axis are fitted anew at the start
// of each drawing, so those members hold the values of the drawing made last.
constexpr COLORREF kPrintGrid = 0x808080;
// A COLORREF stores blue in its high byte, so this value is blue and not red.
constexpr COLORREF kGuideBlue = 0xFF0000;
// Bounds the grid loops, which would otherwise not end if the pitch were too small to change the
// value it is added to.
constexpr int kMaxGridLines = 10000;

COLORREF egraph_sys_colour(int index)
{
    return platform::ui::table().sys_color(index);
}

// The style's alpha is dropped, since a COLORREF has none.
COLORREF egraph_style_colour(const shape_line_style &style)
{
    return RGB(style.colour.r, style.colour.g, style.colour.b);
}

// The geometric flat-capped pen and the solid brush of a line style.
struct egraph_style_tools
{
    // The pen is at least one unit wide, also for a width of 0 or a fraction.
    explicit egraph_style_tools(const shape_line_style &style)
    {
        platform::ui::LOGBRUSH lb{platform::ui::BS_SOLID, egraph_style_colour(style), 0};
        pen.CreatePen(style.style | platform::ui::PS_GEOMETRIC | platform::ui::PS_ENDCAP_FLAT,
                      std::max(1, static_cast<int>(style.width)), &lb);
        brush.CreateSolidBrush(egraph_style_colour(style));
    }
    CPen pen;
    CBrush brush;
};

// Selects a pen (and brush) for a scope.
class egraph_selection_scope
{
public:
    // Declare the scope after the tools it selects: locals are destroyed in reverse order, so the
    // old pen and brush are back in the DC before the new ones are deleted.
    egraph_selection_scope(CDC &dc, CPen *pen, CBrush *brush = nullptr) : m_dc(dc)
    {
        m_pen = dc.SelectObject(pen);
        if (brush != nullptr)
            m_brush = dc.SelectObject(brush);
    }
    ~egraph_selection_scope()
    {
        m_dc.SelectObject(m_pen);
        // The brush is restored only if one was replaced.
        if (m_brush != nullptr)
            m_dc.SelectObject(m_brush);
    }
    // Not copyable, because a second destructor would select the old objects again at the wrong
    // time.
    egraph_selection_scope(const egraph_selection_scope &) = delete;
    egraph_selection_scope &operator=(const egraph_selection_scope &) = delete;

private:
    CDC &m_dc;
    CPen *m_pen = nullptr;
    CBrush *m_brush = nullptr;
};

// LineTo leaves out the end pixel of a thin line, which is why several callers pass an end one
// pixel further.
void egraph_line(CDC &dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// A text centred in a box: left + (width - text) / 2 + 1, top + (height - text) / 2 + 1.
void egraph_text_in_box(CDC &dc, const CString &text, int left, int top, int right, int bottom)
{
    const CSize e = dc.GetTextExtent(text.GetString(), text.GetLength());
    dc.TextOut(left + (right - left - e.cx) / 2 + 1, top + (bottom - top - e.cy) / 2 + 1, text.GetString(),
               text.GetLength());
}

// The rectangle is in data units with y growing upwards, so top is the larger value. Points on the
// edge count as inside.
bool egraph_inside(const rect_2<double> &r, const point_2<double> &p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

// The axis fit of the right and the fixed-y axis: the range widened by 5 % (0.5 for a flat one),
// rounded by the nice scale; origin 0, pitch 0.1 over (0, 1) when that fails.
void egraph_fit_following_axis(double min, double max, int intervals, double &origin, double &pitch,
                               double &lower, double &upper)
{
    double lo = min, hi = max;
    // A flat range has no width to take 5 % of, so it is widened by a fixed amount: 7 to 7 becomes
    // 6.5 to 7.5, while 10 to 20 becomes 9.5 to 20.5.
    if (std::fabs(max - min) < 1e-5)
    {
        lo -= 0.5;
        hi += 0.5;
    }
    else
    {
        lo -= (max - min) * 0.05;
        hi += (max - min) * 0.05;
    }
    graph_range r;
    if (normalize_scale(r, lo, hi, intervals, false))
    {
        pitch = r.step;
        origin = r.minimum;
        lower = r.minimum;
        upper = r.maximum;
    }
    else
    {
        origin = 0;
        pitch = 0.1;
        // These limits keep upper - lower above zero, as the callers divide by it.
        lower = 0;
        upper = 1;
    }
}
} // namespace

// ---- extra content ----

void CORVAEditableGraphCtrl::append_ext_graph(const CString &name, const CString &display,
                                              const std::vector<point_2<double>> &input,
                                              const shape_line_style &style, ExtGraphDisplayType type,
                                              bool show_values)
{
    const std::wstring key(name.GetString());
    // A graph of the same name is removed first, because emplace would leave the existing entry in
    // place.
    m_ext_graphs.erase(key);
    CORVAEditableGraphExtGraphData graph;
    graph.line_style = style;
    graph.display_type = type;
    graph.show_values = show_values;
    graph.display_text = display;
    graph.set_points(input);
    m_ext_graphs.emplace(key, std::move(graph));
    redraw_request();
}

void CORVAEditableGraphCtrl::remove_ext_graph(const CString &name)
{
    m_ext_graphs.erase(std::wstring(name.GetString()));
    redraw_request();
}

// Replaces the points and keeps the style, display type and text. An unknown name gives false and
// no redraw.
bool CORVAEditableGraphCtrl::set_ext_graph_points(const CString &name,
                                                  const std::vector<point_2<double>> &input)
{
    auto it = m_ext_graphs.find(std::wstring(name.GetString()));
    if (it == m_ext_graphs.end())
        return false;
    it->second.set_points(input);
    redraw_request();
    return true;
}

void CORVAEditableGraphCtrl::remove_all_ext()
{
    m_ext_graphs.clear();
    redraw_request();
}

// The position is in data units and is converted at each drawing, so the line follows scrolling
// and zooming. Several lines at the same x are kept side by side.
void CORVAEditableGraphCtrl::append_vertical_line(double x, const shape_line_style &style)
{
    m_vertical_lines.push_back({x, style});
    redraw_request();
}

void CORVAEditableGraphCtrl::remove_all_vertical_line()
{
    m_vertical_lines.clear();
    redraw_request();
}

void CORVAEditableGraphCtrl::append_text_box(const point_2<double> &position, const CString &text,
                                             unsigned long background)
{
    m_text_boxes.push_back({position, text, static_cast<COLORREF>(background)});
    redraw_request();
}

void CORVAEditableGraphCtrl::remove_all_text_box()
{
    m_text_boxes.clear();
    redraw_request();
}

// ---- axes that follow the data of each drawing ----

void CORVAEditableGraphCtrl::calc_right_axis(const ORVAEGraphDrawContext &ctx, double min, double max) const
{
    const int gh = ctx.graph_rect.Height();
    double lower = 0, upper = 1;
    egraph_fit_following_axis(min, max, 1 + gh * 96 / std::max(1, ctx.dpi) / 100, m_right_origin,
                              m_right_pitch, lower, upper);
    m_right_scale = gh / (upper - lower);
}

// With a fixed y scale, the y origin, pitch and scale are taken from the extra graphs and the
// view's own values are overwritten; otherwise nothing is touched. Without extra points the fit
// starts from 0 to 0 and becomes a range around zero.
void CORVAEditableGraphCtrl::calc_ext_graphs_axis(const ORVAEGraphDrawContext &ctx) const
{
    if (!m_y_fixed_scale)
        return;
    bool any = false;
    double min = 0, max = 0;
    for (const auto &[name, graph] : m_ext_graphs)
        for (const auto &p : graph.points)
        {
            // The first point sets both limits, so the initial zeros do not widen the range.
            min = any ? std::min(min, p.y) : p.y;
            max = any ? std::max(max, p.y) : p.y;
            any = true;
        }
    const int gh = ctx.graph_rect.Height();
    double lower = 0, upper = 1;
    egraph_fit_following_axis(min, max, std::max(3, 1 + gh * 96 / std::max(1, ctx.dpi) / 100), m_origin.y,
                              m_pitch.y, lower, upper);
    m_scale.y = gh / (upper - lower);
}

// ---- the drawing ----

ORVAEGraphDrawContext CORVAEditableGraphCtrl::screen_draw_context(CDC &dc) const
{
    ORVAEGraphDrawContext ctx;
    ctx.dc = &dc;
    ctx.dpi = 96;
    const CSize size = client_size();
    ctx.client_rect = CRect(0, 0, size.cx, size.cy);
    ctx.client_size = size;
    ctx.graph_rect = CRect(m_margin_left, m_margin_top, size.cx - m_margin_right, size.cy - m_margin_bottom);
    ctx.printing = false;
    return ctx;
}

void CORVAEditableGraphCtrl::draw_control(CORVAMemDC &dc) const
{
    const CSize size = client_size();
    dc.FillSolidRect(0, 0, size.cx, size.cy, egraph_sys_colour(platform::COLOR_WINDOW));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    ORVAEGraphDrawContext ctx = screen_draw_context(dc);
    // Kept for OnPaint, which clips the rubber band to this area without drawing the graph again.
    m_screen_graph_area = ctx.graph_rect;
    draw(ctx);
}

// Works in data units and shortens a and b in place to their visible part. The return value tells
// whether anything is left to draw.
bool CORVAEditableGraphCtrl::segment_visible(const rect_2<double> &visible, point_2<double> &a,
                                             point_2<double> &b)
{
    if (egraph_inside(visible, a) && egraph_inside(visible, b))
        return true;
    // The rectangle only carries the two ends through clip_segment: left and bottom are a, right
    // and top are b. They are not sorted, so left may be greater than right.
    rect_2<double> segment{a.x, a.y, b.x, b.y};
    if (!clip_segment(segment, visible))
        return false;
    a = {segment.left, segment.bottom};
    b = {segment.right, segment.top};
    return true;
}

// Clips before converting to pixels, so ends far outside the view do not become huge device
// coordinates. The points are taken by value because the clipping moves them. The visible
// rectangle must belong to the same axis as the right flag. False means that nothing was drawn and
// that the array in drawn was not written.
bool CORVAEditableGraphCtrl::draw_segment(ORVAEGraphDrawContext &ctx, const rect_2<double> &visible,
                                          point_2<double> a, point_2<double> b, bool right,
                                          CPoint *drawn) const
{
    if (!segment_visible(visible, a, b))
        return false;
    const CPoint p0 = right ? g2p_right(ctx, a) : g2p(ctx, a);
    const CPoint p1 = right ? g2p_right(ctx, b) : g2p(ctx, b);
    // Ends falling on the same pixel would draw nothing, so the segment is reported as not drawn.
    if (p0.x == p1.x && p0.y == p1.y)
        return false;
    egraph_line(*ctx.dc, p0.x, p0.y, p1.x, p1.y);
    if (drawn != nullptr)
    {
        drawn[0] = p0;
        drawn[1] = p1;
    }
    return true;
}

// The order of the calls is the stacking order, as later layers cover earlier ones. The axes are
// calculated first because the conversions to pixels below depend on them. Selection lines come
// between the edited lines and their points, so the points stay on top.
void CORVAEditableGraphCtrl::draw(ORVAEGraphDrawContext &ctx) const
{
    CDC &dc = *ctx.dc;
    // Ties the brush pattern to the data's zero point, so hatching moves with the graph when it
    // scrolls. GDI hatches repeat every 8 pixels, hence the remainder.
    dc.SetBrushOrg(g2p_x(ctx, 0) % 8, g2p_y(ctx, 0) % 8);
    CValueRange<double> right_range{0, 1};
    m_graph.OnGraph_GetRightDataRange(right_range);
    calc_right_axis(ctx, right_range.min, right_range.max);
    calc_ext_graphs_axis(ctx);
    draw_guide(ctx);
    draw_vertical_lines(ctx);
    {
        // The saved state confines the hook's painting to the graph area; RestoreDC lifts the
        // clipping again for the layers that follow.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&ctx.graph_rect);
        CFont *font = dc.SelectObject(const_cast<CFont *>(&m_font));
        m_graph.OnGraph_Draw(ctx);
        dc.SelectObject(font);
        dc.RestoreDC(saved);
    }
    draw_ext_graphs(ctx);
    {
        // The original points are drawn before the edited ones, so an edited line covers the
        // original where they coincide.
        egraph_style_tools original(m_original_linestyle);
        egraph_selection_scope scope(dc, &original.pen, &original.brush);
        draw_graph_line(ctx, original_points(), false);
        draw_graph_point(ctx, original_points(), false);
    }
    egraph_style_tools edit(m_edit_linestyle);
    CPen selection_pen(platform::ui::PS_SOLID, 1, RGB(255, 0, 0));
    {
        egraph_selection_scope scope(dc, &edit.pen, &edit.brush);
        draw_graph_line(ctx, points(), true);
    }
    {
        egraph_selection_scope scope(dc, &selection_pen);
        draw_graph_select_line(ctx);
    }
    {
        egraph_selection_scope scope(dc, &edit.pen, &edit.brush);
        draw_graph_point(ctx, points(), true);
    }
    if (m_show_right_axis)
        m_graph.OnGraph_DrawRightData(ctx);
    draw_text_boxs(ctx);
    const CRect &g = ctx.graph_rect;
    // While selected points are being dragged, a preview at the shifted position replaces the
    // ordinary selection marks.
    if (m_dragging && m_hover.kind == ORVAEditableGraphHittestInfo::hit_selected_point)
    {
        CPen guide(platform::ui::PS_SOLID, 1, kGuideBlue);
        if (m_drag_guide == 1 || m_drag_guide == 2)
        {
            egraph_selection_scope scope(dc, &guide);
            // Guide 1 is a vertical line through the x of the drag's anchor, guide 2 a horizontal
            // line through its y.
            if (m_drag_guide == 1)
            {
                const int x = g2p_x(ctx, m_drag_anchor.x);
                egraph_line(dc, x, g.top + 1, x, g.top + 1 + g.Height() - 1);
            }
            else
            {
                const int y = g2p_y(ctx, m_drag_anchor.y);
                egraph_line(dc, g.left + 1, y, g.left + 1 + g.Width() - 1, y);
            }
        }
        CPen drag_pen(platform::ui::PS_DOT, 1, RGB(0, 0, 0));
        {
            egraph_selection_scope scope(dc, &drag_pen);
            draw_graph_drag_line(ctx);
        }
        egraph_selection_scope scope(dc, &selection_pen);
        draw_graph_drag_point(ctx);
    }
    else
    {
        egraph_selection_scope scope(dc, &selection_pen);
        draw_graph_select_point(ctx);
    }
    if (ctx.printing)
    {
        // A control that is unlinked or the primary of a linked pair prints its scales; the other
        // one prints a legend of its extra graphs instead.
        if (m_link_ctrl == nullptr || m_link_primary)
            draw_scale_texts(ctx);
        else
        {
            CFont *font = dc.SelectObject(const_cast<CFont *>(&m_font));
            CSize cell(0, 0);
            // Starts at -1 so that even an empty text is measured. The cell size comes from the
            // text with the most characters and is used for every row.
            int longest = -1;
            for (const auto &[name, graph] : m_ext_graphs)
                if (graph.display_text.GetLength() > longest)
                {
                    longest = graph.display_text.GetLength();
                    cell = dc.GetTextExtent(graph.display_text.GetString(), graph.display_text.GetLength());
                }
            int row = 0;
            for (const auto &[name, graph] : m_ext_graphs)
                draw_legend(ctx, cell, row++, graph);
            dc.SelectObject(font);
        }
    }
}

// Draws the margins, the frame, the grid with its ticks and labels, the zero lines and the axis
// titles. Label texts come from the graph's hooks, with three decimals when a hook gives none.
void CORVAEditableGraphCtrl::draw_guide(ORVAEGraphDrawContext &ctx) const
{
    CDC &dc = *ctx.dc;
    CFont *font = dc.SelectObject(const_cast<CFont *>(&m_font));
    // Lengths given for 96 dpi and scaled to the device: at 300 dpi, t4 is 300 * 4 / 96 = 12
    // pixels.
    const int t3 = ctx.dpi * 3 / 96, t4 = ctx.dpi * 4 / 96, t5 = ctx.dpi * 5 / 96, t6 = ctx.dpi * 6 / 96;
    const CRect &g = ctx.graph_rect;
    const CRect &c = ctx.client_rect;
    if (!ctx.printing)
    {
        // The margins are painted as four strips on screen only; a print keeps the colour of its
        // background there.
        const COLORREF face = egraph_sys_colour(platform::COLOR_BTNFACE);
        dc.FillSolidRect(c.left, c.top, m_margin_left, c.Height(), face);
        dc.FillSolidRect(c.left, c.bottom - m_margin_bottom, c.Width(), m_margin_bottom, face);
        dc.FillSolidRect(c.right - m_margin_right, c.top, m_margin_right, c.Height(), face);
        dc.FillSolidRect(c.left, c.top, c.Width(), m_margin_top, face);
    }
    const COLORREF frame = ctx.printing ? RGB(0, 0, 0) : egraph_sys_colour(platform::COLOR_BTNSHADOW);
    const COLORREF grid = ctx.printing ? kPrintGrid : egraph_sys_colour(platform::COLOR_BTNFACE);
    dc.Draw3dRect(g.left, g.top, g.Width() + 1, g.Height() + 1, frame, frame);
    CPen frame_pen(platform::ui::PS_SOLID, 1, frame);
    CPen grid_pen(platform::ui::PS_SOLID, 1, grid);
    const auto label = [this](bool x_axis, double v)
    {
        CString text;
        if (!(x_axis ? m_graph.OnGraph_GetXAxisText(text, v) : m_graph.OnGraph_GetYAxisText(text, v)))
            text.Format(L"%.3f", v);
        return text;
    };
    // X grid, ticks and labels.
    if (g.right >= 0 && m_scale.x * m_base_scale > 0 && m_pitch.x > 0)
    {
        // Starts at a multiple of the pitch so that the labels are round values: with a pitch of
        // 1, an origin of 2.5 starts at 2. fmod keeps the sign, so -2.5 starts at -2. A line left
        // of the graph is skipped by the test below.
        double v = m_origin.x - std::fmod(m_origin.x, m_pitch.x);
        for (int n = 0; n < kMaxGridLines; ++n, v += m_pitch.x)
        {
            const int x = g2p_x(ctx, v);
            if (x >= g.left && x <= g.right)
            {
                // No grid line on the frame itself, though the tick and the label are still drawn
                // there.
                if (g.left < x && x < g.right - 1)
                {
                    egraph_selection_scope scope(dc, &grid_pen);
                    egraph_line(dc, x, g.top + 1, x, g.bottom);
                }
                {
                    egraph_selection_scope scope(dc, &frame_pen);
                    egraph_line(dc, x, g.bottom + 1, x, g.bottom + 1 + t4);
                }
                const CString text = label(true, v);
                const CSize e = dc.GetTextExtent(text.GetString(), text.GetLength());
                dc.TextOut(x - e.cx / 2, g.bottom + t5 + 1, text.GetString(), text.GetLength());
            }
            // The values grow to the right, so the lines that follow would be outside as well.
            if (x > g.right)
                break;
        }
    }
    {
        const int x0 = g2p_x(ctx, 0);
        if (x0 >= g.left && x0 <= g.right)
        {
            egraph_selection_scope scope(dc, &frame_pen);
            egraph_line(dc, x0, g.top + 1, x0, g.bottom + t4);
        }
    }
    // Y grid, ticks and labels; H follows the height of the labels drawn.
    int H = 0;
    // The base scale applies to y only while the y axis is not fixed; draw_scale_texts makes the
    // same distinction.
    const double ey = m_y_fixed_scale ? m_scale.y : m_scale.y * m_base_scale;
    if (ey > 0 && m_pitch.y > 0)
    {
        double v = m_origin.y - std::fmod(m_origin.y, m_pitch.y);
        for (int n = 0; n < kMaxGridLines; ++n, v += m_pitch.y)
        {
            const int y = g2p_y(ctx, v);
            if (y >= g.top && y <= g.bottom)
            {
                if (g.top < y && y < g.bottom - 1)
                {
                    egraph_selection_scope scope(dc, &grid_pen);
                    egraph_line(dc, g.left + 1, y, g.right, y);
                }
                {
                    egraph_selection_scope scope(dc, &frame_pen);
                    egraph_line(dc, g.left - t4, y, g.left, y);
                }
                const CString text = label(false, v);
                const CSize e = dc.GetTextExtent(text.GetString(), text.GetLength());
                dc.TextOut(g.left - t4 - e.cx, y - e.cy / 2, text.GetString(), text.GetLength());
                H = e.cy;
            }
            // Larger values lie higher up, so the loop ends once it has passed the top of the
            // device.
            if (y < 0)
                break;
        }
    }
    {
        const int y0 = g2p_y(ctx, 0);
        if (y0 >= g.top && y0 <= g.bottom)
        {
            egraph_selection_scope scope(dc, &frame_pen);
            egraph_line(dc, g.left - t4, y0, g.left - t4 + g.Width() + t4, y0);
        }
    }
    // The right axis has ticks and labels but no grid lines, which would mix with those of the
    // left axis.
    if (m_show_right_axis && m_right_scale > 0 && m_right_pitch > 0)
    {
        double v = m_right_origin - std::fmod(m_right_origin, m_right_pitch);
        for (int n = 0; n < kMaxGridLines; ++n, v += m_right_pitch)
        {
            const int y = g2p_y_right(ctx, v);
            if (y >= g.top && y <= g.bottom)
            {
                {
                    egraph_selection_scope scope(dc, &frame_pen);
                    egraph_line(dc, g.right, y, g.right + t4, y);
                }
                CString text;
                text.Format(L"%.3f", v);
                const CSize e = dc.GetTextExtent(text.GetString(), text.GetLength());
                dc.TextOut(g.right + t4, y - e.cy / 2, text.GetString(), text.GetLength());
                H = e.cy;
            }
            if (y < 0)
                break;
        }
        egraph_text_in_box(dc, m_right_label.display, c.right - t3 - m_margin_right, c.top + 1, c.right - t3,
                           c.top + H + t4);
    }
    {
        const CString &text = m_y_label.display;
        const CSize e = dc.GetTextExtent(text.GetString(), text.GetLength());
        // Centres the title in the left margin while it fits. A margin of 60 and a text of 30 give
        // an offset of 14; a text of 50 raises the width to 66, so the offset is 7 and the title
        // runs on into the graph instead of starting left of the control.
        dc.TextOut(c.left + 2 +
                       (std::max(static_cast<int>(m_margin_left), static_cast<int>(e.cx) + 16) - e.cx - 1) /
                           2,
                   c.top + 2 + (H + t4 - e.cy - 1) / 2, text.GetString(), text.GetLength());
    }
    egraph_text_in_box(dc, m_x_label.display, c.right - m_margin_right - m_margin_left - t4,
                       c.bottom - H - t6, c.right - m_margin_right - t3, c.bottom - t3);
    dc.SelectObject(font);
}

// Draws the list as one polyline, segment by segment. With styles set, the graph may give a
// segment its own pen; otherwise the pen selected by the caller is used.
void CORVAEditableGraphCtrl::draw_graph_line(ORVAEGraphDrawContext &ctx, const editable_graph_points &list,
                                             bool styles) const
{
    if (list.size() < 2)
        return;
    const rect_2<double> visible = p2g(ctx, ctx.graph_rect);
    for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
    {
        if (styles)
        {
            shape_line_style style{0, 1, {0, 0, 0, 255}};
            // The style is asked for the segment's end point: in A, B, C the style of B applies to
            // the piece from A to B, and A's own is not asked for.
            if (m_graph.OnGraph_GetPointLineStyle(*next, style))
            {
                egraph_style_tools tools(style);
                egraph_selection_scope scope(*ctx.dc, &tools.pen);
                draw_segment(ctx, visible, (*it)->point(), (*next)->point(), false);
                continue;
            }
        }
        draw_segment(ctx, visible, (*it)->point(), (*next)->point(), false);
    }
}

void CORVAEditableGraphCtrl::draw_right_graph_line(ORVAEGraphDrawContext &ctx,
                                                   const std::list<point_2<double>> &list) const
{
    if (list.size() < 2)
        return;
    // The visible part is calculated on the right axis, matching the conversion that draw_segment
    // uses for these points.
    const rect_2<double> visible = p2g_right(ctx, ctx.graph_rect);
    for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
        draw_segment(ctx, visible, *it, *next, true);
}

void CORVAEditableGraphCtrl::draw_graph_point(ORVAEGraphDrawContext &ctx, const editable_graph_points &list,
                                              bool edited) const
{
    const CRect &g = ctx.graph_rect;
    for (const auto &p : list)
    {
        const CPoint at = g2p(ctx, p->point());
        // Points on the edge are included. The test uses the centre only, so a symbol there may
        // reach over the frame.
        if (at.x >= g.left && at.x <= g.right && at.y >= g.top && at.y <= g.bottom)
            m_graph.OnGraph_DrawPoints(ctx, p, at, edited);
    }
}

void CORVAEditableGraphCtrl::draw_graph_select_line(ORVAEGraphDrawContext &ctx) const
{
    // Mode 1 selects segments, each stored as a pair of end points; mode 0 selects single points
    // and uses only the first of the pair.
    if (m_select_mode != 1)
        return;
    const rect_2<double> visible = p2g(ctx, ctx.graph_rect);
    for (const auto &entry : m_selected)
        if (entry.first != nullptr && entry.second != nullptr)
            draw_segment(ctx, visible, entry.first->point(), entry.second->point(), false);
}

void CORVAEditableGraphCtrl::draw_selection_mark(ORVAEGraphDrawContext &ctx, const point_2<double> &p) const
{
    const CRect &g = ctx.graph_rect;
    const CPoint at = g2p(ctx, p);
    if (at.x < g.left || at.x > g.right || at.y < g.top || at.y > g.bottom)
        return;
    const int t3 = ctx.dpi * 3 / 96;
    // Rectangle leaves out its right and bottom edge, hence the + 1: at 96 dpi the mark runs from
    // -3 to +3 and is 7 pixels wide, with the point in its middle.
    ctx.dc->Rectangle(at.x - t3, at.y - t3, at.x + t3 + 1, at.y + t3 + 1);
}

void CORVAEditableGraphCtrl::draw_graph_select_point(ORVAEGraphDrawContext &ctx) const
{
    if (m_select_mode != 0)
        return;
    for (const auto &entry : m_selected)
        if (entry.first != nullptr)
            draw_selection_mark(ctx, entry.first->point());
}

// Previews the drag without changing the points. Only segments with a selected end are drawn: if B
// is selected in A, B, C, the lines run from A to the shifted B and from there to C. Where both
// ends are selected, the segment moves as a whole.
void CORVAEditableGraphCtrl::draw_graph_drag_line(ORVAEGraphDrawContext &ctx) const
{
    const editable_graph_points &list = points();
    if (list.size() < 2)
        return;
    const rect_2<double> visible = p2g(ctx, ctx.graph_rect);
    const auto moved = [this](const editable_graph_point_ptr &p, bool selected)
    {
        const point_2<double> &q = p->point();
        return selected ? point_2<double>{q.x + m_drag_offset.x, q.y + m_drag_offset.y} : q;
    };
    for (auto it = list.begin(), next = std::next(it); next != list.end(); ++it, ++next)
    {
        const bool s0 = is_selected(*it), s1 = is_selected(*next);
        if (s0 || s1)
            draw_segment(ctx, visible, moved(*it, s0), moved(*next, s1), false);
    }
}

void CORVAEditableGraphCtrl::draw_graph_drag_point(ORVAEGraphDrawContext &ctx) const
{
    for (const auto &entry : m_selected)
        if (entry.first != nullptr)
        {
            const point_2<double> &q = entry.first->point();
            draw_selection_mark(ctx, {q.x + m_drag_offset.x, q.y + m_drag_offset.y});
        }
}

void CORVAEditableGraphCtrl::draw_ext_graphs(ORVAEGraphDrawContext &ctx) const
{
    CFont *font = ctx.dc->SelectObject(const_cast<CFont *>(&m_font));
    for (const auto &[name, graph] : m_ext_graphs)
    {
        egraph_style_tools tools(graph.line_style);
        egraph_selection_scope scope(*ctx.dc, &tools.pen, &tools.brush);
        // Values are written for step graphs only, and only when asked for.
        draw_ext_graph(ctx, graph.points, graph.display_type == ext_graph_step && graph.show_values);
    }
    ctx.dc->SelectObject(font);
}

// Fewer than two points make no line and draw nothing. With values set, each horizontal piece gets
// its y value written above it.
void CORVAEditableGraphCtrl::draw_ext_graph(ORVAEGraphDrawContext &ctx,
                                            const std::vector<point_2<double>> &list, bool values) const
{
    if (list.size() < 2)
        return;
    const rect_2<double> visible = p2g(ctx, ctx.graph_rect);
    for (size_t i = 1; i < list.size(); ++i)
    {
        CPoint drawn[2];
        // The test that draws comes first, because drawn is filled only when it succeeds. The y
        // values are compared exactly, so a piece with the slightest slope gets no text.
        if (!draw_segment(ctx, visible, list[i - 1], list[i], false, drawn) || !values ||
            list[i - 1].y != list[i].y)
            continue;
        CString text;
        // Up to 15 significant digits without trailing zeros, so 2.50 appears as 2.5.
        text.Format(L"%.*g", 15, list[i].y);
        const CSize e = ctx.dc->GetTextExtent(text.GetString(), text.GetLength());
        // Centred on the clipped ends, which keeps the text over the visible part of a step that
        // reaches beyond the view.
        ctx.dc->TextOut((drawn[0].x + drawn[1].x - e.cx) / 2, drawn[0].y - e.cy, text.GetString(),
                        text.GetLength());
    }
}

void CORVAEditableGraphCtrl::draw_vertical_lines(ORVAEGraphDrawContext &ctx) const
{
    const CRect &g = ctx.graph_rect;
    for (const auto &line : m_vertical_lines)
    {
        const int x = g2p_x(ctx, line.x);
        if (x < g.left || x > g.right)
            continue;
        egraph_style_tools tools(line.style);
        egraph_selection_scope scope(*ctx.dc, &tools.pen);
        egraph_line(*ctx.dc, x, g.top + 1, x, g.bottom - 1);
    }
}

// Draws the boxes just above the graph at their x position; the y position is not used. The
// rectangles are recorded in m_drawn_boxes, and because boxes out of view are skipped, an index
// there need not match the one in m_text_boxes.
void CORVAEditableGraphCtrl::draw_text_boxs(ORVAEGraphDrawContext &ctx) const
{
    CDC &dc = *ctx.dc;
    CFont *font = dc.SelectObject(const_cast<CFont *>(&m_font));
    const CRect &g = ctx.graph_rect;
    m_drawn_boxes.clear();
    bool has_previous = false;
    int previous_right = 0;
    int overlaps = 0;
    CPen black(platform::ui::PS_SOLID, 1, RGB(0, 0, 0));
    for (const auto &box : m_text_boxes)
    {
        const int x = g2p_x(ctx, box.position.x);
        if (x < g.left || x > g.right)
            continue;
        const CSize e = dc.GetTextExtent(box.text.GetString(), box.text.GetLength());
        CRect r(x - e.cx / 2 - 2, g.top - e.cy - 3, x + e.cx / 2, g.top - 1);
        // Each box is compared only with the one drawn before it, so the staggering works for
        // boxes appended from left to right.
        if (has_previous && r.left < previous_right)
        {
            // Overlapping boxes take turns: every other one stands a row higher.
            if (overlaps++ % 2 == 0)
                r.OffsetRect(0, -(e.cy + 2));
        }
        dc.FillSolidRect(&r, box.background);
        {
            egraph_selection_scope scope(dc, &black);
            dc.MoveTo(r.left, r.top);
            dc.LineTo(r.right, r.top);
            dc.LineTo(r.right, r.bottom);
            dc.LineTo(r.left, r.bottom);
            dc.LineTo(r.left, r.top);
        }
        dc.TextOut(r.left + 2, r.top + 2, box.text.GetString(), box.text.GetLength());
        m_drawn_boxes.push_back(r);
        has_previous = true;
        previous_right = r.right;
    }
    dc.SelectObject(font);
}

// Prints the two map-style scales in the lower right corner of the graph, x above y, both starting
// where the wider text needs it.
void CORVAEditableGraphCtrl::draw_scale_texts(ORVAEGraphDrawContext &ctx) const
{
    CDC &dc = *ctx.dc;
    CFont *font = dc.SelectObject(const_cast<CFont *>(&m_font));
    const CRect &g = ctx.graph_rect;
    const double dots_per_mm = ctx.dpi / 25.4;
    // Divides the length shown, with data units taken as metres, by its length on paper in metres.
    // At 254 dpi there are 10 dots per mm; 1000 pixels at 0.1 pixels per unit are 10000 m on 0.1 m
    // of paper, which gives 1 / 100000. The 0.5 rounds the value when it is cut to an integer, and
    // a scale of 0 is replaced by 1.
    const auto denominator = [&](int pixels, double scale)
    { return (pixels / (scale == 0 ? 1.0 : scale)) / ((pixels / dots_per_mm) / 1000) + 0.5; };
    const double ey = m_y_fixed_scale ? m_scale.y : m_scale.y * m_base_scale;
    CString x_text, y_text;
    x_text.Format(L"%s: 1 / %d", m_x_label.name.GetString(),
                  static_cast<int>(denominator(g.Width(), m_base_scale * m_scale.x)));
    y_text.Format(L"%s: 1 / %d", m_y_label.name.GetString(), static_cast<int>(denominator(g.Height(), ey)));
    const CSize ex = dc.GetTextExtent(x_text.GetString(), x_text.GetLength());
    const CSize eyt = dc.GetTextExtent(y_text.GetString(), y_text.GetLength());
    const int W = std::max(ex.cx, eyt.cx), H = std::max(ex.cy, eyt.cy);
    dc.TextOut(g.right - W, g.bottom - 2 * H, x_text.GetString(), x_text.GetLength());
    dc.TextOut(g.right - W, g.bottom - H, y_text.GetString(), y_text.GetLength());
    dc.SelectObject(font);
}

// One row of the legend: a short sample of the line, then the text. With 96 dpi and a cell 14
// pixels high, row 1 starts 14 + 2 = 16 pixels below the top of the graph.
void CORVAEditableGraphCtrl::draw_legend(ORVAEGraphDrawContext &ctx, const CSize &cell, int row,
                                         const CORVAEditableGraphExtGraphData &graph) const
{
    CDC &dc = *ctx.dc;
    const CRect &g = ctx.graph_rect;
    const int d = ctx.dpi * 2 / 96;
    const int x = g.right - cell.cx - d;
    const int y = row * cell.cy + g.top + d;
    {
        egraph_style_tools tools(graph.line_style);
        egraph_selection_scope scope(dc, &tools.pen);
        egraph_line(dc, x - d - ctx.dpi * 16 / 96, y + cell.cy / 2, x - d, y + cell.cy / 2);
    }
    dc.TextOut(x, y, graph.display_text.GetString(), graph.display_text.GetLength());
}

// ---- the screen picture ----

bool CORVAEditableGraphCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    switch (message)
    {
    case platform::WM_SIZE:
        // The sizes are handled here, and the message still goes on to the base class.
        OnSize(static_cast<unsigned>(wparam),
               static_cast<int16_t>(platform::LOWORD(static_cast<uintptr_t>(lparam))),
               static_cast<int16_t>(platform::HIWORD(static_cast<uintptr_t>(lparam))));
        break;
    case platform::WM_PAINT:
        // Only a rubber-band drag is painted by OnPaint; panning, dragging selected points and
        // ordinary repaints are left to the base class.
        if (m_dragging && m_cursor_mode != mode_pan &&
            m_hover.kind != ORVAEditableGraphHittestInfo::hit_selected_point)
        {
            OnPaint();
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    case platform::WM_TIMER:
        if (on_timer(static_cast<UINT_PTR>(wparam)))
        {
            if (result != nullptr)
                *result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
}

void CORVAEditableGraphCtrl::OnPaint()
{
    // Created before anything can return, because in Win32 this is what marks the window as
    // painted; otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    CORVAMemDC &memory = get_memdc();
    // Mouse moves alone only recompose the band over the last picture.
    if (m_auto_scrolling || m_rescaled)
    {
        draw_control(memory);
        // Reset after the drawing, so the next mouse move reuses the picture.
        m_rescaled = false;
    }
    const CSize size = client_size();
    CORVAScreenDC picture;
    if (!picture.create(size))
        return;
    // The band goes onto a copy, which leaves the memory picture clean for the next position of
    // the mouse.
    picture.BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, platform::ui::SRCCOPY);
    const ORVAEGraphDrawContext ctx = screen_context();
    const CRect &g = m_screen_graph_area;
    // The band's fixed corner stays at the client's edge once its data position left the view.
    CPoint start = g2p(ctx, m_drag_start);
    const point_2<double> top_right = p2g(ctx, CPoint(size.cx, 0));
    if (m_drag_start.x < m_origin.x)
        start.x = 0;
    else if (m_drag_start.x > top_right.x)
        start.x = size.cx;
    // Pixel rows count downwards, so a start below the visible data belongs at the bottom edge,
    // size.cy.
    if (m_drag_start.y < m_origin.y)
        start.y = size.cy;
    else if (m_drag_start.y > top_right.y)
        start.y = 0;
    // The user can drag in any direction, so the corners are sorted here.
    CRect band(std::min(start.x, m_drag_pixel.x), std::min(start.y, m_drag_pixel.y),
               std::max(start.x, m_drag_pixel.x), std::max(start.y, m_drag_pixel.y));
    CORVAAlphaDC alpha;
    if (alpha.create(size))
    {
        constexpr COLORREF key = 0xC0C0C0;
        alpha.FillSolidRect(0, 0, size.cx, size.cy, key);
        const int saved = alpha.SaveDC();
        alpha.IntersectClipRect(&g);
        const COLORREF h = egraph_sys_colour(platform::COLOR_HIGHLIGHT);
        // Mixes five parts of the colour with one part of white: 0 becomes 42, 120 becomes 142,
        // and 255 stays 255.
        const auto light = [](int c) { return (5 * c + 255) / 6; };
        const COLORREF fill = RGB(light(platform::ui::GetRValue(h)), light(platform::ui::GetGValue(h)),
                                  light(platform::ui::GetBValue(h)));
        alpha.FillSolidRect(&band, fill);
        alpha.Draw3dRect(&band, h, h);
        alpha.RestoreDC(saved);
        CRect area;
        // Limited to the graph and to the bitmap, since AlphaBlend fails when its source rectangle
        // reaches outside the source.
        area.IntersectRect(band, g);
        area.IntersectRect(CRect(area), CRect(0, 0, alpha.width(), alpha.height()));
        if (alpha.fill_alpha(200, key, area))
        {
            // AC_SRC_ALPHA uses the alpha of each pixel, and the constant 200 of 255 reduces it
            // further.
            platform::ui::BLENDFUNCTION blend{platform::ui::AC_SRC_OVER, 0, 200, platform::ui::AC_SRC_ALPHA};
            picture.AlphaBlend(area.left, area.top, area.Width(), area.Height(), &alpha, area.left, area.top,
                               area.Width(), area.Height(), blend);
        }
    }
    // The finished picture reaches the window in one copy, so its intermediate steps are not seen.
    dc.BitBlt(0, 0, size.cx, size.cy, &picture, 0, 0, platform::ui::SRCCOPY);
}

// ---- clipboard and printing ----

void CORVAEditableGraphCtrl::draw_print_fitted(ORVAEGraphDrawContext &ctx)
{
    const point_2<double> origin = m_origin;
    const vector_2<double> pitch = m_pitch, scale = m_scale;
    const double base = m_base_scale;
    const rect_2<double> b = get_bounds();
    const double w = b.right - b.left, h = b.top - b.bottom;
    if (!(w == 0 && h == 0))
    {
        // A margin of 5 % on each side, or 1 where the data has no extent in that direction. A
        // width of 100 gets 5 on both sides, so 1100 pixels give a scale of 10.
        const double mx = w == 0 ? 1 : w * 0.05, my = h == 0 ? 1 : h * 0.05;
        const int gw = ctx.graph_rect.Width(), gh = ctx.graph_rect.Height();
        const int dpi = std::max(1, ctx.dpi);
        graph_range r;
        if (normalize_scale(r, b.left - mx, b.right + mx, 1 + gw * 96 / dpi / 100, false))
        {
            m_pitch.x = r.step;
            // Only the step is taken from the rounded range; the origin stays at the exact edge of
            // the margin so that the data fills the area.
            m_origin.x = b.left - mx;
            m_scale.x = gw / (w + 2 * mx);
        }
        if (normalize_scale(r, b.bottom - my, b.top + my, 1 + gh * 96 / dpi / 100, false))
        {
            m_pitch.y = r.step;
            m_origin.y = b.bottom - my;
            m_scale.y = gh / (h + 2 * my);
        }
        // The scales above already are pixels per unit, so the screen's zoom must not be
        // multiplied in.
        m_base_scale = 1;
    }
    // With a fixed y scale, draw() replaces the y values set here by the fit to the extra graphs.
    draw(ctx);
    m_origin = origin;
    m_pitch = pitch;
    m_scale = scale;
    m_base_scale = base;
}

// Puts the graph on the clipboard as SVG and as PNG. Both pictures must succeed before the
// clipboard is opened, so a failed rendering leaves its present contents alone.
bool CORVAEditableGraphCtrl::copy_metafile()
{
    platform::clipboard_provider *clipboard = platform::get_clipboard_provider();
    if (clipboard == nullptr)
        return false;
    const CSize size = client_size();
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    // One drawing into a surface of the control's size at 96 dpi, for each of the two formats.
    const auto render = [this, size](CDC &dc)
    {
        // Comes before the margins are read, and is repeated for the memory DC after both pictures
        // so that the screen gets its own sizes back.
        calc_font_size(&dc, 96);
        ORVAEGraphDrawContext ctx;
        ctx.dc = &dc;
        ctx.dpi = 96;
        ctx.client_rect = CRect(0, 0, size.cx, size.cy);
        ctx.client_size = size;
        ctx.graph_rect =
            CRect(m_margin_left, m_margin_top, size.cx - m_margin_right, size.cy - m_margin_bottom);
        // The copy counts as a print, so it has the print colours, no grey margins, and the scale
        // texts or the legend.
        ctx.printing = true;
        dc.SetBkMode(platform::ui::TRANSPARENT);
        draw_print_fitted(ctx);
    };
    std::vector<unsigned char> svg, png;
    {
        platform::ui::vector_picture picture(size.cx, size.cy);
        if (picture.dc() == nullptr)
            return false;
        CDC dc;
        dc.Attach(picture.dc());
        dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
        render(dc);
        // The device belongs to the picture. Detaching it keeps the CDC's destructor from deleting
        // it before finish() is done.
        dc.Detach();
        if (!picture.finish(svg))
            svg.clear();
    }
    {
        CORVAScreenDC image;
        if (image.create(size))
        {
            image.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
            render(image);
            if (!platform::ui::encode_png(image.GetSafeHdc(), png))
                png.clear();
        }
    }
    // Placed before the check of the results, so the screen's font is restored even when one of
    // the pictures failed.
    calc_font_size(&get_memdc(), -1);
    if (svg.empty() || png.empty())
        return false;
    const unsigned svg_format = clipboard->register_format(L"image/svg+xml");
    const unsigned png_format = clipboard->register_format(L"image/png");
    // Opening comes last in the condition, so the clipboard is not left open when a format could
    // not be registered.
    if (svg_format == 0 || png_format == 0 || !clipboard->open(m_hWnd))
        return false;
    // The calls stop at the first failure, and the clipboard is closed in either case.
    const bool ok = clipboard->empty() && clipboard->set_data(svg_format, svg.data(), svg.size()) &&
                    clipboard->set_data(png_format, png.data(), png.size());
    clipboard->close();
    return ok;
}

// Prints onto the whole printable page, with an optional title line above the graph.
void CORVAEditableGraphCtrl::draw_print(CDC *dc, const CString &title, int dpi)
{
    dc->SetBkMode(platform::ui::TRANSPARENT);
    calc_font_size(dc, -1);
    // Takes the unprintable border off twice, once for each side: a width of 4960 with an offset
    // of 100 leaves 4760. The same border is assumed on opposite sides.
    CRect page(0, 0,
               dc->GetDeviceCaps(platform::ui::PHYSICALWIDTH) -
                   2 * dc->GetDeviceCaps(platform::ui::PHYSICALOFFSETX),
               dc->GetDeviceCaps(platform::ui::PHYSICALHEIGHT) -
                   2 * dc->GetDeviceCaps(platform::ui::PHYSICALOFFSETY));
    if (!title.IsEmpty())
    {
        CFont title_font;
        // The size is in tenths of a point, so this is 12 pt.
        title_font.CreatePointFont(120, ORVAGetUIFontFaceName(), dc);
        CFont *previous = dc->SelectObject(&title_font);
        const CSize e = dc->GetTextExtent(title.GetString(), title.GetLength());
        const COLORREF colour = dc->SetTextColor(RGB(0, 0, 0));
        CRect strip(page.left, page.top, page.right, page.top + e.cy);
        dc->DrawText(std::wstring_view(title.GetString(), title.GetLength()), &strip,
                     platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        dc->SetTextColor(colour);
        // The title font must be out of the DC before it is destroyed at the end of this block.
        dc->SelectObject(previous);
        // The graph's page starts below the title, and the height left for it shrinks accordingly.
        page.top += e.cy;
    }
    ORVAEGraphDrawContext ctx;
    ctx.dc = dc;
    ctx.dpi = dpi;
    ctx.client_rect = page;
    ctx.client_size = CSize(page.Width(), page.Height());
    ctx.graph_rect = CRect(page.left + m_margin_left, page.top + m_margin_top, page.right - m_margin_right,
                           page.bottom - m_margin_bottom);
    ctx.printing = true;
    m_last_print_graph_rect = ctx.graph_rect;
    draw_print_fitted(ctx);
    calc_font_size(&get_memdc(), -1);
}

// Fits the graph into a rectangle chosen by the caller, without a title. Unlike the version for a
// whole page, it leaves m_last_print_graph_rect unchanged.
void CORVAEditableGraphCtrl::draw_print(CDC *dc, int dpi, const CRect &rect, const CSize &size)
{
    dc->SetBkMode(platform::ui::TRANSPARENT);
    calc_font_size(dc, -1);
    ORVAEGraphDrawContext ctx;
    ctx.dc = dc;
    ctx.dpi = dpi;
    ctx.client_rect = rect;
    ctx.client_size = size;
    ctx.graph_rect = CRect(rect.left + m_margin_left, rect.top + m_margin_top, rect.right - m_margin_right,
                           rect.bottom - m_margin_bottom);
    ctx.printing = true;
    draw_print_fitted(ctx);
    calc_font_size(&get_memdc(), -1);
}

// Prints with the origin and scale given by the caller instead of fitting the data, so a chosen
// scale is kept on paper. Only the grid pitch is worked out here, and the view is restored at the
// end.
void CORVAEditableGraphCtrl::draw_print(CORVAEditableGraphPrintInfo &info)
{
    CDC *dc = info.dc;
    dc->SetBkMode(platform::ui::TRANSPARENT);
    calc_font_size(dc, -1);
    const point_2<double> origin = m_origin;
    const vector_2<double> pitch = m_pitch, scale = m_scale;
    const double base = m_base_scale;
    // Makes info.scale the final number of pixels per unit, free of the screen's zoom.
    m_base_scale = 1;
    m_origin = info.origin;
    m_scale = info.scale;
    ORVAEGraphDrawContext ctx;
    ctx.dc = dc;
    ctx.dpi = info.dpi;
    ctx.client_rect = info.rect;
    ctx.client_size = info.size;
    ctx.graph_rect = CRect(info.rect.left + m_margin_left, info.rect.top + m_margin_top,
                           info.rect.right - m_margin_right, info.rect.bottom - m_margin_bottom);
    ctx.printing = true;
    const int dpi = std::max(1, info.dpi);
    const int gw = ctx.graph_rect.Width(), gh = ctx.graph_rect.Height();
    graph_range r;
    // The visible span follows from the scale: 1000 pixels at 0.5 pixels per unit cover 2000 units
    // from the origin. At least 3 intervals are asked for, and if no step is found the current
    // pitch stays.
    if (normalize_scale(r, m_origin.x, m_origin.x + gw / (m_scale.x == 0 ? 1 : m_scale.x),
                        std::max(3, 1 + gw * 96 / dpi / 100), false))
        m_pitch.x = r.step;
    if (normalize_scale(r, m_origin.y, m_origin.y + gh / (m_scale.y == 0 ? 1 : m_scale.y),
                        std::max(3, 1 + gh * 96 / dpi / 100), false))
        m_pitch.y = r.step;
    draw(ctx);
    m_origin = origin;
    m_pitch = pitch;
    m_scale = scale;
    m_base_scale = base;
    calc_font_size(&get_memdc(), -1);
}

// Prints one document of one page. True means that both the page and the document were ended
// successfully.
bool CORVAEditableGraphCtrl::print(CORVAPrintDialog &dialog, const CString &document, const CString &title)
{
    const platform::ui::HDC handle = dialog.GetPrinterDC();
    if (handle == nullptr)
        return false;
    CORVAPrintDC printer(handle, true);
    printer.EnableShowMessage(false);
    if (!printer.StartDocW(document.GetString()))
        return false;
    if (!printer.StartPage())
    {
        // A document already started has to be ended even though its page could not be.
        printer.EndDoc(true);
        return false;
    }
    // The horizontal resolution is used for both directions.
    draw_print(&printer.dc(), title, printer->GetDeviceCaps(platform::ui::LOGPIXELSX));
    const bool page_ok = printer.EndPage();
    // The flag is set when the page failed, as in the call above for a page that did not start.
    const bool doc_ok = printer.EndDoc(!page_ok);
    return page_ok && doc_ok;
}
} // namespace ORVA
