// The editable graph's data records, its conversions between data values and pixels, the view
// operations (fit, aspect fit, zoom, ratio, ranges, labels, linking) and the static point-list and
// segment routines.
#include <orva/ui/editable_graph.h>

#include <orva/desktop_utils.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/view_resources.h>

#include <platform/glyph_raster.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <tuple>

namespace ORVA
{
namespace
{
// The extended range of an extent: 5 % each side, 1 for an extent of 0.
double egraph_margin(double extent)
{
    return extent == 0 ? 1.0 : extent * 0.05;
}

// Lets a division by a zero scale or extent go through with 1 instead of giving an infinite or
// undefined value.
double egraph_divisor(double d)
{
    return d == 0 ? 1.0 : d;
}

// One axis of a fit: the nice pitch over the extended range, the origin at its low end and the
// scale that fills the pixels; the axis keeps its values when no pitch can be formed.
void egraph_fit_axis(double low, double extent, double margin, int intervals, int pixels, double &pitch,
                     double &origin, double &scale)
{
    graph_range r;
    // All three outputs change together or not at all. For an extent of 100 with a margin of 5 and
    // 550 pixels, the scale becomes 550 / 110 = 5 pixels per unit.
    if (!normalize_scale(r, low - margin, low + extent + margin, intervals, false))
        return;
    pitch = r.step;
    origin = low - margin;
    scale = pixels / (extent + 2 * margin);
}

double egraph_length(const point_2<double> &a, const point_2<double> &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}
} // namespace

// The list the editable graph shows while it has no points of an owner.
editable_graph_points CORVAEditableGraphCtrl::m_empty_points;

// ---- records ----

void ORVAEditableGraphAxisLabel::Init(const CString &label_name, const CString &label_unit)
{
    // The unit is trimmed first, so one made of blanks counts as empty and the name stands alone,
    // without brackets. Otherwise "Elevation" and "m" give "Elevation(m)".
    name = label_name;
    unit = label_unit;
    unit.Trim();
    if (unit.IsEmpty())
        display = name;
    else
        display.Format(L"%s(%s)", name.GetString(), unit.GetString());
}

// The graph rectangle is taken from the control, not computed here, so it is as recent as the last
// value stored there.
ORVAEGraphDrawContext::ORVAEGraphDrawContext(const CORVAEditableGraphCtrl &ctrl)
    : client_rect(0, 0, ctrl.client_size().cx, ctrl.client_size().cy), client_size(ctrl.client_size()),
      graph_rect(ctrl.screen_graph_area())
{
}

void ORVAEGraphDrawContext::DrawPoint(const CPoint &p) const
{
    if (dc == nullptr)
        return;
    // Half the side of the square, 3 pixels at 96 dpi. Rectangle leaves out its right and bottom
    // edge, so 1 is added there to centre the square on p: 7 pixels wide at 96 dpi, 13 at 192.
    const int c = dpi * 3 / 96;
    dc->Rectangle(p.x - c, p.y - c, p.x + c + 1, p.y + c + 1);
}

void ORVAEGraphDrawContext::DrawMarker(const CPoint &p, point_marker_type type) const
{
    if (dc == nullptr)
        return;
    draw_item_marker(dc, POINT{p.x, p.y}, type, dpi * 4 / 96);
}

// Any display type other than a line turns the points into steps: each value holds until the next
// x. (0, 1), (2, 3), (5, 4) become (0, 1), (2, 1), (2, 3), (5, 3). The last y is not drawn, and
// fewer than two points give nothing. display_type has to be set before the call.
void CORVAEditableGraphExtGraphData::set_points(const std::vector<point_2<double>> &input)
{
    if (display_type == ext_graph_line)
    {
        points = input;
        return;
    }
    points.clear();
    // Written as i + 1 < size, because size() - 1 would wrap around for an empty input.
    for (size_t i = 0; i + 1 < input.size(); ++i)
    {
        points.push_back(input[i]);
        points.push_back({input[i + 1].x, input[i].y});
    }
}

// ---- construction ----

CORVAEditableGraphCtrl::CORVAEditableGraphCtrl(IORVAEditableGraph &owner) : m_graph(owner)
{
    register_class();
    const resource_mgr &res = view_resource_mgr();
    m_x_label.Init(res.getString(L"labelDistance"), L"m");
    m_y_label.Init(res.getString(L"labelElevation"), L"m");
    m_right_label.Init(res.getString(L"labelRoughnessCoefficient"), L"");
}

CORVAEditableGraphCtrl::~CORVAEditableGraphCtrl()
{
    // Destroyed here, while the drawing is still this class's: a focused window paints once more
    // when it loses the focus on its way out.
    if (m_tooltip.m_hWnd != nullptr)
        m_tooltip.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CORVAEditableGraphCtrl::init_control()
{
    ModifyStyle(0, platform::WS_CLIPCHILDREN);
    // Start values for the time before the first fit. The scales are not zero, so conversions
    // already work.
    m_origin = {0, 0};
    m_pitch = {100, 100};
    m_scale = {1, 1};
    m_right_origin = 0;
    m_right_pitch = 0.1;
    m_right_scale = 1;
    calc_font_size(&get_memdc(), -1);
    // The tip is created once, so a repeated call keeps the existing window.
    if (m_tooltip.m_hWnd == nullptr)
        m_tooltip.create(this);
}

// ---- data ----

void CORVAEditableGraphCtrl::set_edit_data(editable_graph_points *edited, editable_graph_points *original,
                                           bool fit_view, bool extend_ranges)
{
    // Only the pointers are kept. The caller's lists must live until clear_edit_data or the next
    // call here. The selection refers to points of the old list and goes with it.
    m_points = edited;
    m_original_points = original;
    m_selected.clear();
    // Starts again from the allowed maximum ranges and widens them where points lie outside, with
    // 5 % of the extent added. With a range of 0 to 100 and points from 0 to 120, the margin is 6
    // and the range becomes -6 to 126.
    if (extend_ranges)
    {
        m_x_range = m_x_range_max;
        m_y_range = m_y_range_max;
        if (!points().empty())
        {
            const rect_2<double> b = get_bounds(points());
            const double mx = (b.right - b.left) * 0.05;
            const double my = (b.top - b.bottom) * 0.05;
            m_x_range.min = std::min(m_x_range.min, b.left - mx);
            m_x_range.max = std::max(m_x_range.max, b.right + mx);
            m_y_range.min = std::min(m_y_range.min, b.bottom - my);
            m_y_range.max = std::max(m_y_range.max, b.top + my);
        }
    }
    // Comes before fit, because fit asks the owner for the bounds of its extra data, and the owner
    // may have to bring these up to date first.
    m_graph.OnGraph_PointsChanged();
    if (fit_view)
        fit();
    redraw_request();
}

void CORVAEditableGraphCtrl::clear_edit_data()
{
    m_points = nullptr;
    m_original_points = nullptr;
    m_selected.clear();
    redraw_request();
}

// Bounds for fitting the view. An axis on which all points agree is widened by 0.5 to each side,
// so values that are all 7 give 6.5 to 7.5. The owner may then change the rectangle. Without
// points the result is all zeros and the owner is not asked, which the fit methods take as nothing
// to show.
rect_2<double> CORVAEditableGraphCtrl::get_bounds() const
{
    if (points().empty())
        return {0, 0, 0, 0};
    rect_2<double> b = get_bounds(points());
    if (b.right - b.left == 0)
    {
        b.left -= 0.5;
        b.right += 0.5;
    }
    if (b.top - b.bottom == 0)
    {
        b.bottom -= 0.5;
        b.top += 0.5;
    }
    m_graph.OnGraph_GetExtDataBounds(b);
    return b;
}

// Widens the current range at once but does not narrow it. A smaller maximum takes effect when
// set_edit_data next rebuilds the ranges.
void CORVAEditableGraphCtrl::SetXRangeMax(CValueRange<double> range)
{
    m_x_range_max = range;
    m_x_range.min = std::min(m_x_range.min, range.min);
    m_x_range.max = std::max(m_x_range.max, range.max);
}

void CORVAEditableGraphCtrl::SetYRangeMax(CValueRange<double> range)
{
    m_y_range_max = range;
    m_y_range.min = std::min(m_y_range.min, range.min);
    m_y_range.max = std::max(m_y_range.max, range.max);
}

// ---- view ----

void CORVAEditableGraphCtrl::fit()
{
    const rect_2<double> b = get_bounds();
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    // Both extents are 0 when there are no points, so the view then stays as it was.
    if (w == 0 && h == 0)
        return;
    const double mx = egraph_margin(w);
    const double my = egraph_margin(h);
    const CSize size = client_size();
    // Asks for about one grid interval per 100 pixels: a client width of 800 gives 9. The scale
    // uses the width between the margins less 1, so the highest value falls on the last pixel
    // inside and not one past it.
    egraph_fit_axis(b.left, w, mx, size.cx / 100 + 1, size.cx - m_margin_right - m_margin_left - 1, m_pitch.x,
                    m_origin.x, m_scale.x);
    egraph_fit_axis(b.bottom, h, my, size.cy / 100 + 1, size.cy - m_margin_top - m_margin_bottom - 1,
                    m_pitch.y, m_origin.y, m_scale.y);
    m_base_scale = 1;
    m_graph.OnGraph_ScaleChanged(1.0);
    // While this is set, OnSize adapts the scales to a new window size. Zooming, aspect_fit and
    // set_scale clear it.
    m_fitted = true;
    apply_link_ctrl();
    redraw_request();
}

// Fits the x axis and gives y the same scale and pitch, so shapes keep their proportions. The y
// extent is centred and may reach beyond the graph if it is too tall.
void CORVAEditableGraphCtrl::aspect_fit()
{
    const rect_2<double> b = get_bounds();
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    if (w == 0 && h == 0)
        return;
    const double mx = egraph_margin(w);
    const double my = egraph_margin(h);
    const CSize size = client_size();
    egraph_fit_axis(b.left, w, mx, size.cx / 100 + 1, size.cx - m_margin_right - m_margin_left - 1, m_pitch.x,
                    m_origin.x, m_scale.x);
    m_scale.y = m_scale.x;
    m_pitch.y = m_pitch.x;
    m_fitted = false;
    m_base_scale = 1;
    const double graph_height = size.cy - m_margin_top - m_margin_bottom;
    // Half of the difference between the needed and the visible height goes below the data. With
    // 110 units needed and 400 pixels at a scale of 2, 200 are visible, so the origin lies 45
    // units under the low end and 45 remain above the data.
    m_origin.y = ((h + 2 * my) - graph_height / egraph_divisor(m_scale.y)) * 0.5 + (b.bottom - my);
    m_graph.OnGraph_ScaleChanged(1.0);
    apply_link_ctrl();
    redraw_request();
}

void CORVAEditableGraphCtrl::rescale(const CPoint &pixel, double zoom)
{
    // Written as a negated range test so that a NaN is rejected too. A rejected zoom changes
    // nothing and does not reach the owner.
    if (!(zoom >= 0.01 && zoom <= 100))
        return;
    ORVAEGraphDrawContext ctx(*this);
    const point_2<double> before = p2g(ctx, pixel);
    m_fitted = false;
    m_base_scale = zoom;
    m_graph.OnGraph_ScaleChanged(zoom);
    // The same context gives another result now, because the conversion reads the new zoom. Moving
    // the origin by the difference keeps the value under the pixel in place: 100 pixels from the
    // left edge at scale 1 and origin 0 is 100; at zoom 2 it reads 50, so the origin moves to 50.
    const point_2<double> after = p2g(ctx, pixel);
    m_origin.x += before.x - after.x;
    m_origin.y += before.y - after.y;
    // Has to follow the origin change, since the pitch is derived from the range that is now
    // visible.
    calc_pitch();
    m_rescaled = true;
    redraw_request();
}

// Chooses the grid steps for the current view. If no step can be formed for an axis, it keeps its
// old pitch. A fixed y scale does not take part in the zoom.
void CORVAEditableGraphCtrl::calc_pitch()
{
    const CSize size = client_size();
    graph_range r;
    const double dx = egraph_divisor(m_scale.x * m_base_scale);
    if (normalize_scale(r, m_origin.x, m_origin.x + (size.cx - m_margin_left) / dx, size.cx / 100 + 1, false))
        m_pitch.x = r.step;
    const double dy = egraph_divisor(m_y_fixed_scale ? m_scale.y : m_scale.y * m_base_scale);
    if (normalize_scale(r, m_origin.y, m_origin.y + (size.cy - m_margin_bottom) / dy, size.cy / 100 + 1,
                        false))
        m_pitch.y = r.step;
}

void CORVAEditableGraphCtrl::set_scale(vector_2<double> ratio)
{
    const rect_2<double> b = get_bounds();
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    const double mx = egraph_margin(w);
    const double my = egraph_margin(h);
    // W and H are the extents with their margins, and are 0 only when there is nothing to show. In
    // that case the origins are left alone below.
    const double W = w == 0 && h == 0 ? 0 : w + 2 * mx;
    const double H = w == 0 && h == 0 ? 0 : h + 2 * my;
    m_base_scale = 1;
    const vector_2<double> unit = normalize_vector(ratio);
    // A ratio with a zero or negative part has no scale to follow.
    if (!(unit.x > 0 && unit.y > 0))
        return;
    const CSize size = client_size();
    const int gw = size.cx - m_margin_right - m_margin_left;
    const int gh = size.cy - m_margin_top - m_margin_bottom;
    // ratio gives the pixels per unit of x against those of y. The axis with the smaller share is
    // fitted and the other derived from it. For a ratio of 1 to 10 with 550 usable pixels and W =
    // 110, x gets a scale of 5 and y one of 50.
    if (unit.x <= unit.y)
    {
        m_scale.x = (gw - 1) / egraph_divisor(W);
        m_scale.y = unit.y / unit.x * m_scale.x;
    }
    else
    {
        m_scale.y = (gh - 1) / egraph_divisor(H);
        m_scale.x = unit.x / unit.y * m_scale.y;
    }
    m_fitted = false;
    calc_pitch();
    // Centres the data: half of the surplus width goes before it. When the extent is larger than
    // the view, the surplus is negative and the middle of the data is shown.
    if (W != 0)
        m_origin.x = (b.left - mx) - (gw / m_scale.x - W) * 0.5;
    if (H != 0)
        m_origin.y = (b.bottom - my) - (gh / m_scale.y - H) * 0.5;
    m_graph.OnGraph_ScaleChanged(1.0);
    redraw_request();
    apply_link_ctrl();
}

CPoint CORVAEditableGraphCtrl::graph_center() const
{
    const CSize size = client_size();
    return CPoint((m_margin_left + size.cx - m_margin_right) / 2,
                  (m_margin_top + size.cy - m_margin_bottom) / 2);
}

// Keeps a fitted view fitted by adapting the scales alone; the origin already lies at the low end
// and the pitch stays. The size comes from the arguments. Views the user zoomed or set by ratio
// are not touched.
void CORVAEditableGraphCtrl::OnSize(unsigned, int cx, int cy)
{
    if (!m_fitted)
        return;
    const rect_2<double> b = get_bounds();
    const double w = b.right - b.left;
    const double h = b.top - b.bottom;
    if (w == 0 || h == 0)
        return;
    m_scale.x = (cx - m_margin_right - m_margin_left - 1) / (w + 2 * egraph_margin(w));
    m_scale.y = (cy - m_margin_top - m_margin_bottom - 1) / (h + 2 * egraph_margin(h));
}

void CORVAEditableGraphCtrl::show_right_axis(bool show)
{
    m_show_right_axis = show;
    // The right axis carries numbers like the left one and gets the same width. The new margin
    // changes the graph's width, so a fitted view is fitted again.
    m_margin_right = show ? m_margin_left : 16;
    if (m_fitted)
        fit();
    redraw_request();
}

void CORVAEditableGraphCtrl::set_y_axis_fixed_scale(bool fixed)
{
    m_y_fixed_scale = fixed;
    redraw_request();
}

void CORVAEditableGraphCtrl::set_x_axis_label(const CString &name, const CString &unit)
{
    m_x_label.Init(name, unit);
    redraw_request();
}

void CORVAEditableGraphCtrl::set_y_axis_label(const CString &name, const CString &unit)
{
    m_y_label.Init(name, unit);
    redraw_request();
}

void CORVAEditableGraphCtrl::set_right_axis_label(const CString &name, const CString &unit)
{
    m_right_label.Init(name, unit);
    redraw_request();
}

// Links in one direction only; for a mutual link each control needs its own call. Just the pointer
// is kept, so the link has to be removed with null before the other control goes away.
void CORVAEditableGraphCtrl::set_link_ctrl(CORVAEditableGraphCtrl *other, bool primary)
{
    m_link_ctrl = other;
    m_link_primary = primary;
}

// Shares the horizontal view and the zoom; the vertical origin, scale and pitch stay separate. The
// members are written directly instead of calling the other's methods, so two controls linked to
// each other do not trigger one another without end.
void CORVAEditableGraphCtrl::apply_link_ctrl()
{
    if (m_link_ctrl == nullptr)
        return;
    m_link_ctrl->m_origin.x = m_origin.x;
    m_link_ctrl->m_scale.x = m_scale.x;
    m_link_ctrl->m_pitch.x = m_pitch.x;
    m_link_ctrl->m_base_scale = m_base_scale;
    m_link_ctrl->redraw_request();
}

// ---- conversions ----

int CORVAEditableGraphCtrl::round_pixel(double v)
{
    // Rounds away from zero, except for a tiny excess: 2.1 gives 3 and -2.1 gives -3, but
    // 2.000000001 stays 2, so calculation errors do not shift a pixel. Converting a value to a
    // pixel and back can therefore differ by up to one pixel.
    return static_cast<int>(v >= 0 ? std::floor(v + 0.99999999) : std::ceil(v - 0.99999999));
}

// Equals left + s * (x - origin). With left 60, scale 2, zoom 1 and origin 10, the value 35 lies
// at pixel 110.
int CORVAEditableGraphCtrl::g2p_x(const ORVAEGraphDrawContext &ctx, double x) const
{
    const double s = m_scale.x * m_base_scale;
    return round_pixel((ctx.graph_rect.left - s * m_origin.x) + m_scale.x * x * m_base_scale);
}

// Pixels grow downwards and values upwards, hence the subtraction from the bottom. With bottom
// 300, scale 2 and origin 0, the value 50 lies at pixel 200. dp2g_y must choose the effective
// scale in the same way, or the two would no longer be inverse.
int CORVAEditableGraphCtrl::g2p_y(const ORVAEGraphDrawContext &ctx, double y) const
{
    const double ey = m_y_fixed_scale ? m_scale.y : m_scale.y * m_base_scale;
    return round_pixel(ctx.graph_rect.bottom + ey * m_origin.y - ey * y);
}

// The right axis has its own origin and scale and ignores the zoom.
int CORVAEditableGraphCtrl::g2p_y_right(const ORVAEGraphDrawContext &ctx, double y) const
{
    return round_pixel(m_right_scale * m_right_origin + ctx.graph_rect.bottom - m_right_scale * y);
}

CPoint CORVAEditableGraphCtrl::g2p(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const
{
    return CPoint(g2p_x(ctx, p.x), g2p_y(ctx, p.y));
}

CPoint CORVAEditableGraphCtrl::g2p_right(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const
{
    return CPoint(g2p_x(ctx, p.x), g2p_y_right(ctx, p.y));
}

// Inverse of g2p_x without its rounding. It accepts fractions of a pixel, which insert_position
// needs for its foot point.
double CORVAEditableGraphCtrl::dp2g_x(const ORVAEGraphDrawContext &ctx, double px) const
{
    const double s = m_scale.x * m_base_scale;
    return (px - (ctx.graph_rect.left - s * m_origin.x)) / egraph_divisor(s);
}

double CORVAEditableGraphCtrl::dp2g_y(const ORVAEGraphDrawContext &ctx, double py) const
{
    const double ey = m_y_fixed_scale ? m_scale.y : m_scale.y * m_base_scale;
    return (ctx.graph_rect.bottom + ey * m_origin.y - py) / egraph_divisor(ey);
}

double CORVAEditableGraphCtrl::p2g_y_right(const ORVAEGraphDrawContext &ctx, int py) const
{
    return (m_right_scale * m_right_origin + ctx.graph_rect.bottom - py) / egraph_divisor(m_right_scale);
}

point_2<double> CORVAEditableGraphCtrl::p2g(const ORVAEGraphDrawContext &ctx, const CPoint &p) const
{
    return {dp2g_x(ctx, p.x), dp2g_y(ctx, p.y)};
}

point_2<double> CORVAEditableGraphCtrl::p2g_right(const ORVAEGraphDrawContext &ctx, const CPoint &p) const
{
    return {dp2g_x(ctx, p.x), p2g_y_right(ctx, p.y)};
}

point_2<double> CORVAEditableGraphCtrl::dp2g(const ORVAEGraphDrawContext &ctx, const point_2<double> &p) const
{
    return {dp2g_x(ctx, p.x), dp2g_y(ctx, p.y)};
}

// The lower pixel edge supplies the bottom value and the upper one the top, so with positive
// scales the result has bottom <= top, as the clipping and selection routines expect.
rect_2<double> CORVAEditableGraphCtrl::p2g(const ORVAEGraphDrawContext &ctx, const CRect &r) const
{
    return {dp2g_x(ctx, r.left), dp2g_y(ctx, r.bottom), dp2g_x(ctx, r.right), dp2g_y(ctx, r.top)};
}

rect_2<double> CORVAEditableGraphCtrl::p2g_right(const ORVAEGraphDrawContext &ctx, const CRect &r) const
{
    return {dp2g_x(ctx, r.left), p2g_y_right(ctx, r.bottom), dp2g_x(ctx, r.right), p2g_y_right(ctx, r.top)};
}

// The n of a print scale 1:n, for data in metres. At 254 dpi there are 10 pixels per millimetre;
// 1000 pixels at 2 pixels per unit show 500 m on 0.1 m of paper, which gives 5000, returned as
// 5000.5. The added half lets a truncating caller round to nearest. pixels cancels out but must
// not be 0.
double CORVAEditableGraphCtrl::reduced_scale(int dpi, double scale, int pixels)
{
    return pixels / scale / (pixels / (dpi / 25.4) / 1000) + 0.5;
}

double CORVAEditableGraphCtrl::calc_reduced_scale(int dpi, int pixels, int denominator)
{
    return 1 / ((pixels / (dpi / 25.4) / 1000) * denominator / pixels);
}

// ---- layout ----

void CORVAEditableGraphCtrl::calc_font_size(CDC *dc, int dpi)
{
    // The font object is used again for each call, so the old font has to be released before a new
    // one is created. Font and margins change together, and a call for another device leaves both
    // set for that device.
    m_font.DeleteObject();
    if (dpi < 1)
    {
        // The size is in tenths of a point, so this is the same 9-point text that the other branch
        // builds. -1 means that the resolution is read from the device context.
        m_font.CreatePointFont(90, ORVAGetUIFontFaceName(), dc);
        if (dpi == -1)
            dpi = dc->GetDeviceCaps(platform::ui::LOGPIXELSX);
    }
    else
    {
        platform::LOGFONTW lf{};
        // 9 points in device pixels, for example 12 at 96 dpi. The structure starts zeroed, so
        // after a copy of at most 31 characters the name still ends with a zero.
        lf.lfHeight = static_cast<int32_t>(dpi / 72.0 * 9);
        lf.lfWeight = 400;
        lf.lfCharSet = ORVAGetUIFontCharSet();
        std::wcsncpy(lf.lfFaceName, ORVAGetUIFontFaceName(), 31);
        m_font.CreateFontIndirect(&lf);
    }
    // The previous font is selected back after measuring, since a font still selected in a device
    // context must not be deleted, as the next call will do.
    CFont *previous = dc->SelectObject(&m_font);
    // A sample number sets the left margin: labels longer than these nine characters need more
    // room than is reserved.
    const CSize extent = dc->GetTextExtent(L"10000.000", 9);
    dc->SelectObject(previous);
    const int t4 = 4 * dpi / 96;
    m_margin_left = extent.cx + t4;
    m_margin_bottom = 3 * extent.cy + t4;
    // Two rows of text boxes (a raised one over a normal one) stand in the top margin; a row is
    // the font's line height where that exceeds the 9 points, as it does with this system's faces.
    m_margin_top = 5 * dpi / 96 + 2 * std::max(9 * dpi / 72, static_cast<int>(extent.cy));
    m_margin_right = m_show_right_axis ? m_margin_left : 16 * dpi / 96;
}

// Finds the graph area inside rect with the text size of the given device. The area is computed
// before the second calc_font_size, which brings the shared font and margins back to the memory
// context used for the screen.
CRect CORVAEditableGraphCtrl::calc_graph_area(CDC *dc, const CRect &rect)
{
    calc_font_size(dc, -1);
    const CRect area(rect.left + m_margin_left, rect.top + m_margin_top, rect.right - m_margin_right,
                     rect.bottom - m_margin_bottom);
    calc_font_size(&get_memdc(), -1);
    return area;
}

// ---- point-list utilities ----

void CORVAEditableGraphCtrl::set_work_flag(editable_graph_points &list, bool on)
{
    for (auto &p : list)
        p->set_work_flag(on);
}

// Tells whether the flagged points form one unbroken run in list order. Flags of 0, 1, 1, 0 pass;
// 1, 0, 1 fail at the second run. A list without a flagged point, or an empty one, gives false.
bool CORVAEditableGraphCtrl::check_consecutive_flags(const editable_graph_points &list)
{
    enum
    {
        before,
        inside,
        after
    } state = before;
    for (const auto &p : list)
    {
        const bool flag = p->get_work_flag();
        if (state == before && flag)
            state = inside;
        else if (state == inside && !flag)
            state = after;
        else if (state == after && flag)
            return false;
    }
    return state != before;
}

// The plain extent of the points, which may have zero width or height; the member version without
// arguments widens it for display.
rect_2<double> CORVAEditableGraphCtrl::get_bounds(const editable_graph_points &list)
{
    if (list.empty())
        return {0, 0, 0, 0};
    const point_2<double> &first = list.front()->point();
    rect_2<double> b{first.x, first.y, first.x, first.y};
    for (const auto &item : list)
    {
        const point_2<double> &p = item->point();
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

void CORVAEditableGraphCtrl::normalize_position(editable_graph_points &list)
{
    if (list.empty())
        return;
    // Copied by value on purpose: the loop sets the first point to (0, 0), and through a reference
    // the following points would then be shifted by nothing.
    const point_2<double> first = list.front()->point();
    if (first.x == 0 && first.y == 0)
        return;
    for (auto &item : list)
    {
        const point_2<double> &p = item->point();
        item->set_point({p.x - first.x, p.y - first.y});
    }
}

// Maps the points into 0 to 1 on each axis. With x from 10 to 30, 15 becomes 0.25. On an axis
// without extent the divisor is 1 and each value becomes 0.
void CORVAEditableGraphCtrl::normalize(editable_graph_points &list)
{
    const rect_2<double> b = get_bounds(list);
    const double w = egraph_divisor(b.right - b.left);
    const double h = egraph_divisor(b.top - b.bottom);
    for (auto &item : list)
    {
        const point_2<double> &p = item->point();
        item->set_point({(p.x - b.left) / w, (p.y - b.bottom) / h});
    }
}

// Adds to xs without clearing it, so the x values of several lists can be collected in one sorted
// set.
void CORVAEditableGraphCtrl::enum_unique_x(const editable_graph_points &list, std::set<double> &xs)
{
    for (const auto &item : list)
        xs.insert(item->point().x);
}

// Reads the curve at x by linear interpolation, for points in ascending x. Left of the first point
// the first y holds, right of the last point the last y. Between (0, 0) and (10, 5), x = 4 gives
// 2. An empty list gives false and leaves y unchanged.
bool CORVAEditableGraphCtrl::get_y(const editable_graph_points &list, double x, double &y)
{
    if (list.empty())
        return false;
    auto it = list.begin();
    point_2<double> a = (*it)->point();
    if (x < a.x)
    {
        y = a.y;
        return true;
    }
    for (++it; it != list.end(); ++it)
    {
        const point_2<double> &c = (*it)->point();
        if (a.x <= x && x <= c.x)
        {
            // Two points at the same x have no single y between them. At a step inside the curve
            // the segment that ends at this x has already answered, with the y before the step.
            if (c.x - a.x <= 0)
                return false;
            y = a.y + (x - a.x) / (c.x - a.x) * (c.y - a.y);
            return true;
        }
        a = c;
    }
    y = list.back()->point().y;
    return true;
}

// Demands strictly rising x: equal neighbours fail, and so does a NaN through the negated test.
// One point alone passes, an empty list does not.
bool CORVAEditableGraphCtrl::is_x_monotonically(const editable_graph_points &list)
{
    if (list.empty())
        return false;
    auto it = list.begin();
    double last = (*it)->point().x;
    for (++it; it != list.end(); ++it)
    {
        const double x = (*it)->point().x;
        if (!(x > last))
            return false;
        last = x;
    }
    return true;
}

point_2<double> CORVAEditableGraphCtrl::point_at_length_ratio(const std::vector<point_2<double>> &points,
                                                              double ratio)
{
    point_2<double> result{0, 0};
    if (points.empty())
        return result;
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += egraph_length(points[i - 1], points[i]);
    double s = total * ratio;
    result = points.front();
    if (s <= 0 || points.size() < 2)
        return result;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const point_2<double> &a = points[i - 1];
        const point_2<double> &b = points[i];
        const double length = egraph_length(a, b);
        // Strictly greater, so a way that ends exactly on a point returns that point itself.
        // Segments of length 0 are also stepped over, so the direction is never taken from a zero
        // vector.
        if (length > s)
        {
            const vector_2<double> u = normalize_vector({b.x - a.x, b.y - a.y});
            return {a.x + u.x * s, a.y + u.y * s};
        }
        result = b;
        s -= length;
        if (s == 0)
            break;
    }
    return result;
}

// Blends two curves by matching positions at the same fraction of their lengths; ratio 0 follows a
// and 1 follows b. Take a from (0, 0) to (10, 0), b through (0, 10), (5, 20), (10, 10) and ratio
// 0.5: the middle point of b lies at fraction 0.5, meets (5, 0) on a and gives (5, 10).
bool CORVAEditableGraphCtrl::merge(const editable_graph_points &a, const editable_graph_points &b,
                                   double ratio, std::vector<point_2<double>> &out)
{
    std::vector<point_2<double>> pa, pb;
    for (const auto &p : a)
        pa.push_back(p->point());
    for (const auto &p : b)
        pb.push_back(p->point());
    out.clear();
    // With one curve missing there is nothing to blend: the other one is the answer.
    if (pa.empty() || pb.empty())
    {
        out = pa.empty() ? pb : pa;
        return true;
    }
    // (parameter, source 0 for a and 1 for b) -> that source's own point.
    std::map<std::pair<double, int>, point_2<double>> breaks;
    const auto add_interior = [&breaks](const std::vector<point_2<double>> &curve, int source)
    {
        double total = 0;
        for (size_t i = 1; i < curve.size(); ++i)
            total += egraph_length(curve[i - 1], curve[i]);
        // A curve of length 0 has no parameter along it.
        if (total <= 0)
            return;
        double run = 0;
        for (size_t i = 1; i + 1 < curve.size(); ++i)
        {
            run += egraph_length(curve[i - 1], curve[i]);
            breaks.emplace(std::make_pair(run / total, source), curve[i]);
        }
    };
    // The source is part of the key, so interior points of both curves at the same fraction are
    // both kept.
    add_interior(pa, 0);
    add_interior(pb, 1);
    breaks.emplace(std::make_pair(0.0, 0), pa.front());
    breaks.emplace(std::make_pair(1.0, 0), pa.back());
    // The map is sorted by fraction, so the output runs from start to end. A curve's own point is
    // used as stored, and just the partner on the other curve is computed, which keeps corners
    // free of rounding.
    for (const auto &[key, own] : breaks)
    {
        const point_2<double> p = key.second == 0 ? own : point_at_length_ratio(pa, key.first);
        const point_2<double> q = key.second == 1 ? own : point_at_length_ratio(pb, key.first);
        out.push_back({(1 - ratio) * p.x + ratio * q.x, (1 - ratio) * p.y + ratio * q.y});
    }
    return true;
}

// Cuts the segment to the box side by side, each step working on what the earlier ones left. Left
// and bottom are the first end, right and top the second, in any order. Returns false when nothing
// remains; segment may then be partly changed. In a box with x from 0 to 10 and y from 0 to 20,
// (-5, 0) to (5, 10) starts at (0, 5) after the left side.
bool CORVAEditableGraphCtrl::clip_segment(rect_2<double> &segment, const rect_2<double> &box)
{
    // Sides in the order left, bottom, right, top: the axis (0 x, 1 y), the value and whether the
    // inside lies above it.
    const std::tuple<int, double, bool> sides[4] = {
        {0, box.left, true}, {1, box.bottom, true}, {0, box.right, false}, {1, box.top, false}};
    for (const auto &side : sides)
    {
        // Named copies: the lambdas below capture them.
        const int axis = std::get<0>(side);
        const double value = std::get<1>(side);
        const bool above = std::get<2>(side);
        double *p0[2] = {&segment.left, &segment.bottom};
        double *p1[2] = {&segment.right, &segment.top};
        // Both values are copied before cut writes to the segment, since the fraction t needs the
        // ends as they were.
        const double v0 = *p0[axis];
        const double v1 = *p1[axis];
        const auto inside = [&](double v) { return above ? v > value : v < value; };
        const auto cut = [&](double *end[2])
        {
            const double t = (value - v0) / (v1 - v0);
            const int other = 1 - axis;
            *end[other] = *p0[other] + (*p1[other] - *p0[other]) * t;
            *end[axis] = value;
        };
        // A first end exactly on the side needs no cut. A segment lying along the side is kept,
        // while one that only touches it from outside is rejected, here and in the next branch
        // alike.
        if (v0 == value)
        {
            if (!(inside(v1) || v1 == value))
                return false;
        }
        else if (!inside(v0))
        {
            if (!inside(v1))
                return false;
            cut(p0);
        }
        else if (!inside(v1) && v1 != value)
            cut(p1);
    }
    return true;
}

// Distance from p to the segment and not to its endless line. at0 and at1 are the signed positions
// of the two ends measured from p along the segment's direction; opposite signs mean that the foot
// of the perpendicular lies between them.
double CORVAEditableGraphCtrl::segment_distance(const rect_2<double> &segment, const point_2<double> &p)
{
    const double x0 = segment.left, y0 = segment.bottom, x1 = segment.right, y1 = segment.top;
    double a = y1 - y0, b = x0 - x1;
    double c = -a * x0 - b * y0;
    const double n = std::hypot(a, b);
    if (n >= 1e-10)
    {
        a /= n;
        b /= n;
        c /= n;
    }
    // The perpendicular through p.
    double pa = x1 - x0, pb = y1 - y0;
    double pc = -pa * p.x - pb * p.y;
    const double pn = std::hypot(pa, pb);
    if (pn >= 1e-10)
    {
        pa /= pn;
        pb /= pn;
        pc /= pn;
    }
    const auto zeroed = [](double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; };
    const double at0 = zeroed(pa * x0 + pb * y0 + pc);
    const double at1 = zeroed(pa * x1 + pb * y1 + pc);
    // The foot lies outside, or on the second end, so the nearer end decides. For (0, 0) to (10,
    // 0), p = (13, 4) has at0 = -13 and at1 = -3 and gives 5; p = (4, 3) has -4 and 6 and goes on
    // to the line distance 3. A segment shrunk to one point ends here too, as both positions are
    // 0.
    if (at1 == 0 || (at0 != 0 && (at0 > 0) == (at1 > 0)))
        return std::min(std::hypot(p.x - x0, p.y - y0), std::hypot(p.x - x1, p.y - y1));
    return std::fabs(a * p.x + b * p.y + c) / egraph_divisor(std::hypot(a, b));
}

// A zero vector is returned unchanged instead of being divided by 0; set_scale relies on this to
// recognise a ratio it cannot use.
vector_2<double> CORVAEditableGraphCtrl::normalize_vector(const vector_2<double> &v)
{
    const double l = std::hypot(v.x, v.y);
    if (l == 0)
        return v;
    return {v.x / l, v.y / l};
}
} // namespace ORVA
