// The terrain cross-section pane: the line's great-circle arcs, the sampling of the elevation
// provider along them at a pitch row, the distance and elevation axes, the clicked marker on the
// chart and on the globe, and the line shown on the globe while the pane is.
#include <orva/ui/cross_section_pane.h>

#include <orva/frame.h>
#include <orva/geometry/ellipsoid.h>
#include <orva/ui/app.h>
#include <orva/ui/module.h>
#include <orva/ui/progress_dialog.h>
#include <orva/ui/view_resources.h>

#include <platform/win32_codes.h>

#include "graph_objects_support.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

namespace ORVA
{
namespace
{
// Draws the elevation profile along a line of latitude and longitude vertices. OnInitDialog turns
// the line into points on a sphere, creates the axes, graphs and globe line, and posts
// kDisplayMessage; WindowProc hands that message to on_display, and display() then walks the
// points at the chosen pitch and asks the elevation provider at each step. Lengths exist in two
// measures, the chords between the arc points and the GRS80 geodesic, and are converted by their
// ratio. The elevation graph and m_samples are filled and cleared together, so index i means the
// same sample in both.
constexpr uint32_t kTitleElevation = 214;
constexpr uint32_t kTitleDistance = 215;
constexpr uint32_t kNoDataCollected = 216;
constexpr uint32_t kCollectingElevationData = 217;
// Row 6 of kPitches is 50 m. It counts only when the item has no dataPitch row.
constexpr int kDefaultPitchRow = 6;

// The value of the item's row of that name (null when the item has none).
CORVAPropertyValue *cross_section_value(CORVAPropertyItemImpl *item, const wchar_t *name)
{
    if (item == nullptr)
        return nullptr;
    for (const ORVA_PROPERTY_MAP_ENTRY *entry = item->GetPropertyMap().entries; entry != nullptr && entry->offset != -1;
         ++entry)
        if (entry->name != nullptr && std::wcscmp(entry->name, name) == 0)
            return &item->ValueAt(*entry);
    return nullptr;
}

int cross_section_int(CORVAPropertyItemImpl *item, const wchar_t *name, int fallback)
{
    const auto *value = dynamic_cast<CORVAPropertySelectableInt *>(cross_section_value(item, name));
    return value != nullptr ? **value : fallback;
}

// A point of the sphere as latitude and longitude.
latlon cross_section_latlon(const point_3<double> &p)
{
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Written as a negated comparison so that NaN takes this exit along with zero, before the
    // division.
    if (!(length > 0))
        return latlon(0, 0);
    return latlon(std::asin(p.z / length), std::atan2(p.y, p.x));
}

// The inverse of cross_section_latlon for a sphere centred at the origin.
point_3<double> cross_section_on_sphere(const sphere_3 &sphere, const latlon &p)
{
    const double c = std::cos(p.latitude);
    return point_3<double>{sphere.centre.x + sphere.radius * c * std::cos(p.longitude),
                           sphere.centre.y + sphere.radius * c * std::sin(p.longitude),
                           sphere.centre.z + sphere.radius * std::sin(p.latitude)};
}

int clamp_pitch_row(int row) { return std::clamp(row, 0, CORVACrossSectionPane::kPitchCount - 1); }
} // namespace

// Each row holds a pitch in metres and the level and category handed to the elevation provider
// with it. The order from coarse to fine matters: the searches from the last row stop at the
// finest pitch that fits, and the row number is also the value stored in the dataPitch setting,
// whose labels run in the same order.
const CORVACrossSectionPane::pitch_info CORVACrossSectionPane::kPitches[kPitchCount] = {
    {10000, 9, 0}, {5000, 9, 0}, {1000, 9, 0}, {500, 9, 0}, {250, 10, 0}, {100, 11, 0},
    {50, 12, 0},   {25, 13, 1},  {10, 13, 2},  {5, 12, 3},  {1, 12, 4}};

// The pane takes ownership of dem, which the destructor deletes, so the caller must pass an object
// made with new and not delete it. Without an item the pane creates its own default settings.
CORVACrossSectionPane::CORVACrossSectionPane(CORVAModule &module, const latlon_line_t &line, IORVADemMgr *dem,
                                             const intrusive_ptr<CORVAPropertyItemImpl> &item)
    : CORVAGenericGraphPane(module, item ? item
                                         : intrusive_ptr<CORVAPropertyItemImpl>(new CORVACrossSectionPropertyImpl)),
      m_line(line), m_dem_mgr(dem)
{
    if (m_dem_mgr == nullptr)
    {
        // The application's terrain; none before an application with its datasets exists.
        intrusive_ptr<dem_dataset_interface> terrain;
        if (CORVAApp *app = ORVAGetApp(); app != nullptr && app->dataset_mgr())
            terrain = app->dataset_mgr()->dem_dataset();
        m_dem_mgr = new CORVAStdDemMgr(terrain, true);
    }
}

// Frees the provider whether it was passed in or made by the constructor.
CORVACrossSectionPane::~CORVACrossSectionPane()
{
    delete m_dem_mgr;
}

// The order of the steps matters: the arc points must exist before calc_limit_pitch_index measures
// them, and the axes before the graphs drawn on them. Settings missing from the item leave the
// chart's own defaults in place.
bool CORVACrossSectionPane::OnInitDialog()
{
    if (!CORVAGenericGraphPane::OnInitDialog())
        return false;
    CORVAGraphCtrl &chart = GraphCtrl();
    CORVAPropertyItemImpl *item = PropertyItem().get();
    const resource_mgr &texts = view_resource_mgr();

    // Consecutive segments repeat their shared vertex; a segment shorter than a degree of arc is
    // its two ends.
    const sphere_3 sphere{{0, 0, 0}, kSphereRadius};
    m_arc_points.clear();
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty line.
    for (size_t i = 0; i + 1 < m_line.size(); ++i)
    {
        m_arc_points.push_back(cross_section_on_sphere(sphere, m_line[i]));
        sphere.great_circle_points(m_line[i], m_line[i + 1], m_arc_points);
    }

    m_x_axis = chart.create_x_axis();
    m_y_axis = chart.create_y_axis();
    // A provisional range, which update_elevation_axis replaces once there are samples.
    m_y_axis.set_range(1000, 100);
    m_y_axis.set_title(texts.getString(kTitleElevation).GetString());
    m_y_axis.set_unit(L"m");
    setup_x_axis(cross_section_int(item, L"distanceRange", 0));

    m_elevation_graph = chart.create_graph(m_x_axis, m_y_axis);
    m_elevation_graph.set_graph_style(gobject_graph::style_line);
    if (auto *line_style = dynamic_cast<CORVAShapePropertyLineStyle *>(cross_section_value(item, L"lineStyle")))
        m_elevation_graph.set_line_style(**line_style);

    m_ground_fill = chart.create_fill(m_elevation_graph, CORVAGraphCtrl::bottom_x_axis);
    if (auto *gradation = dynamic_cast<CORVAPropertyBool *>(cross_section_value(item, L"useGradation")))
        m_ground_fill.set_geographical_gradation(**gradation);
    if (auto *colour = dynamic_cast<CORVAShapePropertyColor *>(cross_section_value(item, L"fillColor")))
    {
        m_ground_fill.set_fill_style(shape_fill_style{0, 0, **colour});
        m_ground_fill.set_line_style(shape_line_style{0, 0, **colour});
    }

    // The marker is a graph of two points forming a vertical line, filled in by OnGraphClicked.
    // Its y values are the extremes of double and no elevations, so it gets no tooltip.
    m_marker_graph = chart.create_graph(m_x_axis, m_y_axis);
    m_marker_graph.set_graph_style(gobject_graph::style_line);
    m_marker_graph.set_line_style(shape_line_style{2, 1, {0, 0, 0, 255}});
    m_marker_graph.set_tooltip_opt(gobject_graph::tooltip_none);

    m_line_shape.create(false, gls_render_order_default);
    m_line_shape.set_line(module().active_view3d(), m_line);
    m_line_shape.set_linestyle(shape_line_style{0, 3, {255, 128, 0, 255}});

    // The pitch choices stop where the line would need more samples than the limit; a provider
    // that knows its spacing starts at the finest pitch it can answer.
    int limit = calc_limit_pitch_index();
    auto *pitch = dynamic_cast<CORVAPropertySelectableInt *>(cross_section_value(item, L"dataPitch"));
    if (pitch != nullptr)
    {
        if (m_dem_mgr != nullptr && m_dem_mgr->get_precision() > 0)
        {
            // Goes from the finest row to coarser ones until the pitch is no finer than the
            // provider's spacing. With a precision of 30 the pitches 1, 5, 10 and 25 are passed
            // over and row 6, 50 m, is chosen. A spacing above 10000 ends at row 0.
            int row = kPitchCount - 1;
            while (row > 0 && kPitches[row].pitch < m_dem_mgr->get_precision())
                --row;
            **pitch = row;
            // Raises the limit where needed, so that the row just chosen stays selectable even
            // when the sample limit alone would exclude it.
            limit = std::max(limit, row);
        }
        // A stored pitch that is too fine for this line is lowered to the finest one allowed.
        if (limit < **pitch)
            **pitch = limit;
        // Rows 0 to limit are offered, which makes limit + 1 choices.
        if (auto *combo = dynamic_cast<CORVAPropertyGGPCombo *>(pitch))
            combo->SetLimitCount(limit + 1);
    }
    // Posted rather than called, so the sampling with its progress window starts after this method
    // has returned.
    PostMessage(kDisplayMessage, static_cast<WPARAM>(pitch != nullptr ? **pitch : std::min(kDefaultPitchRow, limit)),
                0);
    chart.Refresh();
    return true;
}

// Tries the finest pitch first and returns the first row whose sample count stays below
// kMaxSamples. Row 0 is the answer even when the coarsest pitch exceeds the limit. Needs
// m_arc_points to be filled.
int CORVACrossSectionPane::calc_limit_pitch_index() const
{
    const double arcs = polyline_length(m_arc_points);
    for (int row = kPitchCount - 1; row >= 0; --row)
        if (arcs / kPitches[row].pitch < kMaxSamples)
            return row;
    return 0;
}

// Mode 1 scrolls along the line at a fixed scale; other values fit the whole line into the pane.
// The unit follows from the line's length and not from the mode, so samples already plotted stay
// valid when the mode is switched.
void CORVACrossSectionPane::setup_x_axis(int mode)
{
    CORVAGraphCtrl &chart = GraphCtrl();
    const double length = CSpheroid::GRS80().GeodeticDistance(m_line);
    // Removed in either mode, since only mode 1 sets a scrolling axis again.
    chart.clear_hscroll_axis();
    graph_range nice;
    normalize_scale(nice, 0, length, 10, false);
    // A pitch of a kilometre or more reads better in kilometres.
    const bool kilometres = nice.step >= 1000;
    // The factor from metres to plotted units: 12500 m is plotted at 12.5 when the axis shows
    // kilometres. It must be set before m2dis is used below, and OnGraphClicked divides by it to
    // get metres back.
    m_distance_scale = kilometres ? 0.001 : 1.0;
    m_x_axis.set_title(view_resource_mgr().getString(kTitleDistance).GetString());
    m_x_axis.set_unit(kilometres ? L"km" : L"m");
    const double shown_pitch = m2dis(nice.step);
    if (mode == 1)
    {
        // One nice pitch fills the pane; the rest of the line is scrolled to.
        m_x_axis.set_range_mode(axis_range_scale);
        CRect client;
        if (chart.m_hWnd != nullptr)
            chart.GetClientRect(&client);
        if (shown_pitch > 0)
        {
            // The pane's width in pixels stands for one nice pitch: with a step of 2000 m, a pane
            // 800 pixels wide shows 2 km. The lower bound of 1 keeps the width from being zero.
            m_x_axis.set_scale(std::max(1, client.Width()), shown_pitch);
            graph_range finer;
            // That one pitch is divided again, or the pane would show hardly any guides.
            if (normalize_scale(finer, 0, shown_pitch, 10, false) && finer.step > 0)
                m_x_axis.set_pitch(finer.step);
        }
        chart.set_hscroll_axis(m_x_axis);
        m_x_axis.set_scroll_range(0, m2dis(length));
    }
    else
    {
        m_x_axis.set_range_mode(axis_range_fit);
        // The axis ends at the rounded maximum, which can lie beyond the end of the line.
        m_x_axis.set_range(m2dis(nice.maximum), shown_pitch);
    }
    m_x_axis.set_guide_precision(2);
    m_x_axis.set_origin(0);
}

// Appends to the graph and to m_samples in one place, which keeps their indexes in step for
// update_other_graph. The item's hook receives the distance in plotted units, not in metres.
// Without a provider the elevation is 0.
void CORVACrossSectionPane::sample_point(const sphere_3 &, const point_3<double> &point, double metres,
                                         CORVAPropertyItemImpl *item)
{
    const latlon position = cross_section_latlon(point);
    const double elevation = m_dem_mgr != nullptr ? m_dem_mgr->get_elevation(position) : 0.0;
    m_elevation_graph.push_back({m2dis(metres), elevation});
    m_samples.push_back(position);
    if (auto *own = dynamic_cast<CORVACrossSectionPropertyImpl *>(item))
        own->OnSamplePoint(m2dis(metres), elevation, position);
}

// Returns the number of points plotted, or 0 when the progress window could not be created; in
// that case the previous profile is left as it was. A row outside the table is clamped to its
// nearest end.
int CORVACrossSectionPane::display(int pitch_index)
{
    const pitch_info &row = kPitches[clamp_pitch_row(pitch_index)];
    CORVAProgressDialog progress;
    CWnd *parent = GetParent();
    if (!progress.Create(parent))
        return 0;
    if (progress.m_hWnd != nullptr && parent != nullptr && parent->m_hWnd != nullptr)
    {
        RECT area{}, outer{};
        parent->GetWindowRect(&area);
        progress.GetWindowRect(&outer);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        // Centres the window over the parent: a parent from 100 to 900 and a width of 200 give
        // (1000 - 200) / 2 = 400.
        progress.SetWindowPos(nullptr, (area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, 0,
                              0, platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    progress.SetMessage(view_resource_mgr().getString(kCollectingElevationData).GetString());

    CORVAPropertyItemImpl *item = PropertyItem().get();
    int points = 0;
    {
        // One redraw for the whole profile instead of one a sample.
        graph_detail::chart_update_scope batch(GraphCtrl());
        m_elevation_graph.clear();
        m_samples.clear();
        for (gobject_graph &other : m_other_graphs)
            other.clear();

        const double geodesic = CSpheroid::GRS80().GeodeticDistance(m_line);
        const double arcs = polyline_length(m_arc_points);
        progress.SetRange(0, static_cast<int64_t>(arcs / row.pitch), 1000);
        if (m_dem_mgr != nullptr)
            m_dem_mgr->set_dem_info(row.level, row.category);

        // The samples run over the chords of the arcs and are plotted at their geodesic distance,
        // the scale the click lookup and the end sample use too.
        const sphere_3 sphere{{0, 0, 0}, kSphereRadius};
        // Example: chords of 10000 m and a geodesic of 10020 m give 1.002, so the sample 5000 m
        // along the chords is plotted at 5010 m. A line of practically no length gets 0 instead of
        // a division by zero.
        const double to_geodesic = arcs > 1e-6 ? geodesic / arcs : 0.0;
        for (int64_t n = 0;; ++n)
        {
            // Multiplied from n each time rather than summed up, so rounding errors do not
            // accumulate over a long line.
            const double s = static_cast<double>(n) * row.pitch;
            // Stops short of the end, because the end point is added after the loop and would
            // otherwise appear twice.
            if (!(s < arcs))
                break;
            point_3<double> at{};
            point_on_polyline(m_arc_points, s, at);
            sample_point(sphere, at, s * to_geodesic, item);
            if (!progress.SetPos(n + 1))
                break;
        }
        // The profile always ends at the line's end, also after a cancel.
        if (!m_arc_points.empty())
            sample_point(sphere, m_arc_points.back(), geodesic, item);

        // Must come after the last sample, since the axis is fitted to the plotted data.
        update_elevation_axis(item);
        m_x_axis.set_origin(0);
        m_x_axis.set_scroll_range(0, m2dis(geodesic));
        points = static_cast<int>(m_elevation_graph.count());
    }
    progress.DestroyWindow();
    return points;
}

LRESULT CORVACrossSectionPane::on_display(WPARAM pitch_index, LPARAM)
{
    if (display(static_cast<int>(pitch_index)) == 0)
        ORVAMessageBox(view_resource_mgr().getString(kNoDataCollected).GetString(), platform::MB_ICONEXCLAMATION);
    return 0;
}

// Without samples the axis keeps its present range. Otherwise 5 % of the height plus 1 is added on
// both sides, so that even a flat profile gets a range: 100 to 300 becomes 89 to 311 before
// rounding.
void CORVACrossSectionPane::update_elevation_axis(CORVAPropertyItemImpl *item)
{
    double min_x = 0, max_x = 0, lowest = 0, highest = 0;
    if (m_elevation_graph.count() == 0 || !m_elevation_graph.get_data_range(min_x, max_x, lowest, highest))
        return;
    const double margin = (highest - lowest) * 0.05;
    double lower = lowest - margin - 1, upper = highest + margin + 1;
    // "labelAll" keeps sea level in view.
    if (cross_section_int(item, L"elevationRange", 0) == 0)
    {
        // A profile that reaches both sides of zero needs neither case, as its range already
        // contains sea level.
        if (lowest >= 0)
            lower = 0;
        if (highest < 0)
            upper = 0;
    }
    graph_range nice;
    normalize_scale(nice, lower, upper, 10, false);
    // The range is given as a height and a pitch; the lower end is set separately as the origin.
    m_y_axis.set_range(nice.maximum - nice.minimum, nice.step);
    m_y_axis.set_origin(nice.minimum);
}

// Replays the stored samples through the item's hook, so the item's extra graphs are refilled
// without asking the elevation provider again. The points come from the elevation graph and are
// already in plotted units, as in sample_point.
void CORVACrossSectionPane::update_other_graph()
{
    graph_detail::chart_update_scope batch(GraphCtrl());
    for (gobject_graph &other : m_other_graphs)
        other.clear();
    auto *own = dynamic_cast<CORVACrossSectionPropertyImpl *>(PropertyItem().get());
    const size_t count = std::min<size_t>(m_elevation_graph.count(), m_samples.size());
    if (own != nullptr)
        for (size_t i = 0; i < count; ++i)
        {
            const point_2<double> &p = m_elevation_graph.points()[i];
            own->OnSamplePoint(p.x, p.y, m_samples[i]);
        }
}

// Takes the clicked x back to metres and from geodesic to chord length, finds the point on the
// arcs, and marks it on chart and globe. With a scale of 0.001, x = 5 means 5000 m, multiplied by
// arcs / geodesic. Clicks left of the origin count as 0.
void CORVACrossSectionPane::OnGraphClicked(unsigned, CPoint point)
{
    double x = std::max(0.0, GraphCtrl().get_point(point, m_x_axis, m_y_axis).x);
    const double geodesic = CSpheroid::GRS80().GeodeticDistance(m_line);
    const double arcs = polyline_length(m_arc_points);
    const double along = geodesic <= 1e-6 ? 0.0 : x / m_distance_scale * (arcs / geodesic);
    point_3<double> at{};
    const double excess = point_on_polyline(m_arc_points, along, at);
    // Beyond the end the marker stops at the line's end.
    if (excess > 0)
        x = std::max(0.0, x - excess * (arcs <= 1e-6 ? 0.0 : geodesic / arcs) * m_distance_scale);
    const latlon position = cross_section_latlon(at);

    {
        graph_detail::chart_update_scope batch(GraphCtrl());
        m_marker_graph.clear();
        // From the lowest to the highest double, so the line crosses the whole chart whatever the
        // elevation range is or later becomes.
        m_marker_graph.push_back({x, -std::numeric_limits<double>::max()});
        m_marker_graph.push_back({x, std::numeric_limits<double>::max()});
    }
    if (m_arc_points.empty())
        return;
    m_marker_point.create(gls_render_order_last);
    shape_marker_style style;
    style.fill = color_4<float>{1.0f, 0.50196f, 0.0f, 1.0f};
    style.outline = color_4<float>{1.0f, 1.0f, 1.0f, 0.75294f};
    style.type = point_marker_square;
    style.size = 8;
    m_marker_point.set_style(style);
    m_marker_point.set_point(module().active_view3d(), position);
}

// Keeps the line and the marker on the globe visible only while the pane is.
void CORVACrossSectionPane::OnShowWindow(bool show, unsigned)
{
    m_line_shape.set_visible(show);
    m_marker_point.set_visible(show);
}

// kDisplayMessage is the pane's own and does not reach the base class. WM_SHOWWINDOW goes to the
// base first, and the globe shapes follow afterwards.
LRESULT CORVACrossSectionPane::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == kDisplayMessage)
        return on_display(wparam, lparam);
    const LRESULT result = CORVAGenericGraphPane::WindowProc(message, wparam, lparam);
    if (message == platform::WM_SHOWWINDOW)
        OnShowWindow(wparam != 0, static_cast<unsigned>(lparam));
    return result;
}
} // namespace ORVA
