// The measuring tool.
#include <orva/ui/measure_controller.h>

#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/sphere.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/world_projections.h>
#include <orva/number_format.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/index_map.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/point_controllers.h>
#include <orva/ui/ui_manager.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ORVA
{
namespace
{
// 84 degrees, the limit of the UTM zones.
constexpr double kMeasureZoneLatitudeLimit = 1.4660765716752369;
constexpr double kMeasureMasPerRadian = 3600000.0 * 180.0 / latlon_pi;

const sphere_3 &measure_earth()
{
    static const sphere_3 earth{{0, 0, 0}, 6370000.0};
    return earth;
}

latlon measure_midpoint(const latlon &a, const latlon &b)
{
    latlon m(0, 0);
    measure_earth().point_along_great_circle(a, b, m, 0.5);
    return m;
}

double measure_geodesic(const latlon &a, const latlon &b)
{
    return CSpheroid::GRS80().GeodeticDistance(a, b);
}

// Across the 180-degree meridian the smaller longitude goes round once.
void measure_unwrap(double &x0, double &x1)
{
    if (std::fabs(x0 - x1) > latlon_pi)
    {
        if (x0 < x1)
            x0 += latlon_2pi;
        else
            x1 += latlon_2pi;
    }
}

void measure_sort(rect_2<double> &r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.bottom > r.top)
        std::swap(r.bottom, r.top);
}

// Whole milliarcseconds, so that the grid lines of the mesh are exact.
double measure_snap(double radians, int64_t step)
{
    const int64_t v = std::llround(radians * kMeasureMasPerRadian);
    int64_t r = v % step;
    if (r < 0)
        r += step;
    int64_t snapped = v - r;
    if (2 * r >= step)
        snapped += step;
    return static_cast<double>(snapped) / kMeasureMasPerRadian;
}
} // namespace

// ---- CORVADistanceInfo ----

CORVADistanceInfo::CORVADistanceInfo(const intrusive_ptr<view3d> &view, const color_4<float> &text,
                                     const color_4<float> &back, double metres, const latlon &anchor, bool show)
    : m_distance(metres)
{
    if (!show)
        return;
    m_label.create();
    m_label.set_color(text, back);
    const CStringW caption = format_distance(metres, true);
    m_label.set_text(view, anchor, caption.GetString());
}

void CORVADistanceInfo::clear()
{
    m_distance = 0;
    m_label.clear();
    m_label = gls_text();
}

// ---- Info ----

CORVAMeasureController::Info::Info(CORVAModule &owner, int mode_bits, const shape_line_style &style,
                                   const color_4<float> &text, const color_4<float> &back, bool is_closed,
                                   size_t min_count, size_t max_count, bool extrude, double height, int panes,
                                   unsigned zone_number)
    : module(&owner), text_colour(text), back_colour(back), closed(is_closed), minimum(min_count),
      maximum(max_count), mode(mode_bits), pane_mask(panes), zone(zone_number)
{
    CommonInit(style, extrude, height);
}

CORVAMeasureController::Info::Info(CORVAModule &owner, int mode_bits, const latlon_line_t &initial,
                                   const shape_line_style &style, const color_4<float> &text,
                                   const color_4<float> &back, bool is_closed, size_t min_count, size_t max_count,
                                   bool extrude, double height, int panes, unsigned zone_number)
    : module(&owner), points(initial), text_colour(text), back_colour(back), closed(is_closed), minimum(min_count),
      maximum(max_count), mode(mode_bits), pane_mask(panes), zone(zone_number)
{
    if (!initial.empty())
        mode |= mode_initial_points;
    CommonInit(style, extrude, height);
}

CORVAMeasureController::Info::~Info()
{
    if (index_map != nullptr)
        index_map->clear_line();
}

void CORVAMeasureController::Info::CommonInit(const shape_line_style &style, bool extrude, double height)
{
    if (mode & mode_index_map)
        init_index_map_ctrl();
    if (closed && minimum <= 2)
        minimum = 3;
    else if (minimum < 2)
        minimum = 2;
    if (maximum != 0 && maximum < minimum)
        maximum = minimum;
    if (!closed || (maximum != 0 && maximum < 4))
        mode |= mode_no_rect;
    if (closed)
        mode &= ~mode_check_line;
    else
        mode &= ~mode_simple_polygon;
    line.create(false, gls_render_order_default);
    line.set_linestyle(style);
    if (extrude)
        line.set_extrude(true, height);
    line.set_pane_mask(pane_mask);
    if (index_map != nullptr)
    {
        index_map->clear_line();
        index_map->set_line_close(false);
        index_map->set_line_style(style);
    }
}

void CORVAMeasureController::Info::init_index_map_ctrl()
{
    CORVAUIManager *ui = (mode & mode_index_map) && module != nullptr ? module->mgr().ui_mgr() : nullptr;
    index_map = ui != nullptr ? &ui->index_map_ctrl() : nullptr;
}

void CORVAMeasureController::Info::update_line(const intrusive_ptr<view3d> &view, const latlon &moving)
{
    latlon_line_t with_end = points;
    with_end.push_back(moving);
    line.set_line(view, with_end);
    if (index_map != nullptr)
        index_map->set_line(with_end);
}

void CORVAMeasureController::Info::update_line(const intrusive_ptr<view3d> &view, const latlon_line_t &shown)
{
    line.set_line(view, shown);
    if (index_map != nullptr)
        index_map->set_line(shown);
}

void CORVAMeasureController::Info::clear_line()
{
    line.clear();
    if (index_map != nullptr && !index_map->line().empty())
        index_map->clear_line();
}

void CORVAMeasureController::Info::set_line_close(bool close)
{
    line.set_close(close);
    if (index_map != nullptr)
        index_map->set_line_close(close);
}

void CORVAMeasureController::Info::OnAddPoint(const latlon &) {}
void CORVAMeasureController::Info::OnRemovePoint() {}
void CORVAMeasureController::Info::OnSetPoints(const latlon_line_t &) {}
void CORVAMeasureController::Info::OnClearPoints() {}

double CORVAMeasureController::Info::calc_distance() const
{
    double sum = 0;
    for (const CORVADistanceInfo &s : segments)
        sum += s.distance();
    return sum;
}

double CORVAMeasureController::Info::calc_area(bool &imprecise) const
{
    return CSpheroid::GRS80().GeodeticArea(points, &imprecise);
}

void CORVAMeasureController::Info::clear()
{
    points.clear();
    segments.clear();
    clear_line();
    set_line_close(false);
}

// ---- the controller ----

CORVAMeasureController::CORVAMeasureController(Info &info, bool show_guidance)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    if (info.mode & mode_initial_points)
        info.update_line(active_view3d(), info.points);
    else
    {
        info.points.clear();
        info.OnClearPoints();
    }
    if ((info.mode & mode_rect_only) && !(info.mode & mode_no_rect))
        m_rect_mode = true;
    if (show_guidance)
        update_guidance();
}

CORVAMeasureController::CORVAMeasureController(const CORVAMeasureController &other)
    : CORVAController(other), m_info(other.m_info), m_current(other.m_current), m_total(other.m_total),
      m_hook(*other.m_info->module, this, false), m_corners{other.m_corners[0], other.m_corners[1]},
      m_corner_count(other.m_corner_count), m_rect_mode(other.m_rect_mode), m_pending_click(other.m_pending_click)
{
}

CORVAMeasureController::~CORVAMeasureController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

void CORVAMeasureController::normalize_mic_mesh(latlon &point, int level)
{
    int64_t lat_step = 0, lon_step = 0;
    switch (level)
    {
    case 0x0100:
        lat_step = 2400000, lon_step = 3600000;
        break;
    case 0x0200:
        lat_step = 300000, lon_step = 450000;
        break;
    case 0x0300:
        lat_step = 30000, lon_step = 45000;
        break;
    default:
        return;
    }
    point.latitude = measure_snap(point.latitude, lat_step);
    point.longitude = measure_snap(point.longitude, lon_step);
}

bool CORVAMeasureController::normalize_point(latlon &point, bool clamp)
{
    if (!m_rect_mode)
        return true;
    const int mode = m_info->mode;
    if (mode & mode_mesh)
    {
        normalize_mic_mesh(point, mode & mode_mesh_level);
        return true;
    }
    if (mode & mode_utm)
    {
        if (std::fabs(point.latitude) <= kMeasureZoneLatitudeLimit)
            return true;
        if (!clamp)
            return false;
        point.latitude = std::clamp(point.latitude, -kMeasureZoneLatitudeLimit, kMeasureZoneLatitudeLimit);
    }
    return true;
}

bool CORVAMeasureController::fixup_rect(rect_2<double> &)
{
    return true;
}

void CORVAMeasureController::after_move() {}

bool CORVAMeasureController::can_terminate()
{
    return true;
}

bool CORVAMeasureController::on_term_finalize()
{
    return true;
}

bool CORVAMeasureController::check_polygon()
{
    return check_polygon_core(m_info->points);
}

bool CORVAMeasureController::check_polygon(const latlon &position)
{
    return check_polygon_core(m_info->points, position);
}

bool CORVAMeasureController::check_polygon_core(const latlon_line_t &points)
{
    return points.check_polygon();
}

bool CORVAMeasureController::check_polygon_core(const latlon_line_t &points, const latlon &position)
{
    return points.check_polygon(position, 1e-10);
}

bool CORVAMeasureController::check_rect() const
{
    const latlon_line_t &p = m_info->points;
    if (p.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (p[(i + 3) % 4] == p[i])
            return false;
    return true;
}

void CORVAMeasureController::update_guidance()
{
    const Info &in = *m_info;
    if (m_rect_mode)
    {
        static const unsigned by_corners[3] = {kGuideRectStartPoint, kGuideRectEndPoint, kGuideDblclkOrEnter};
        set_guidance(by_corners[std::clamp(m_corner_count, 0, 2)]);
        return;
    }
    const size_t n = in.points.size();
    if (n == 0)
        set_guidance(in.segments.empty() ? kGuideStartPoint : kGuideStartPointOrEsc);
    else if (n < in.minimum)
    {
        if (in.maximum == n + 1)
            set_guidance(kGuideEndPoint);
        else if (in.minimum == n + 1)
            set_guidance(kGuideNextPointOrDblclk);
        else
            set_guidance(kGuideNextPoint);
    }
    else if (in.maximum != 0 && n >= in.maximum)
        set_guidance(kGuideDblclkOrEnter);
    else
        set_guidance(kGuideNextPointOrDblclkOrEnter);
}

bool CORVAMeasureController::set_rect_mode(bool on)
{
    const int mode = m_info->mode;
    if ((on && (mode & mode_no_rect)) || (!on && (mode & mode_rect_only)))
        return false;
    if (m_rect_mode == on)
        return true;
    if (m_rect_mode ? m_corner_count > 0 : !m_info->points.empty())
        return false;
    m_rect_mode = on;
    m_corner_count = 0;
    update_guidance();
    return true;
}

void CORVAMeasureController::update_distance(const latlon &a, const latlon &b, const point2i *cursor, bool commit)
{
    Info &in = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    const latlon anchor = measure_midpoint(a, b);
    const double d = measure_geodesic(a, b);
    const bool labels = !(in.mode & mode_no_labels);
    if (commit)
    {
        in.segments.emplace_back(view, in.text_colour, in.back_colour, d, anchor, labels);
        m_current.clear();
    }
    else if (d > 0)
        m_current = CORVADistanceInfo(view, in.text_colour, in.back_colour, d, anchor, labels);
    else
        m_current.clear();
    if ((in.mode & mode_no_total) || cursor == nullptr)
        return;
    const double total = in.calc_distance() + m_current.distance();
    latlonalt ground;
    latlon at = b;
    if (detail::tool_ground_at(view, point2i{cursor->x + 10, cursor->y - 10}, ground))
        at = ground;
    m_total = CORVADistanceInfo(view, in.text_colour, in.back_colour, total, at, true);
}

bool CORVAMeasureController::line_from_diagonal(const latlon &first, const latlon &second)
{
    Info &in = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    latlon p[4], m[4];
    double e[4];
    latlon_line_t shown;
    const int mode = in.mode;
    if (mode & mode_mesh)
    {
        double x0 = first.longitude, x1 = second.longitude;
        measure_unwrap(x0, x1);
        rect_2<double> r{x0, first.latitude, x1, second.latitude};
        if (!fixup_rect(r))
            return false;
        p[0] = latlon(r.bottom, r.left);
        p[1] = latlon(r.bottom, r.right);
        p[2] = latlon(r.top, r.right);
        p[3] = latlon(r.top, r.left);
        for (int i = 0; i < 4; ++i)
        {
            const latlon &u = p[i], &v = p[(i + 3) % 4];
            m[i] = (u + v) * 0.5;
            e[i] = measure_geodesic(u, v);
        }
        shown.assign(p, p + 4);
    }
    else if (mode & mode_utm)
    {
        double x0 = first.longitude, x1 = second.longitude;
        measure_unwrap(x0, x1);
        const latlon a(first.latitude, x0), b(second.latitude, x1);
        CTmUTM utm;
        if (!utm.Init(in.zone, false))
            utm.Init(CTmUTM::NearestOrigin((a + b) * 0.5), false);
        const point_2<double> pa = utm.bl2xy(a), pb = utm.bl2xy(b);
        rect_2<double> r{pa.x, pa.y, pb.x, pb.y};
        measure_sort(r);
        if (!fixup_rect(r))
            return false;
        if (!utm.CheckValid(r, p))
            return false;
        const double mx = (r.left + r.right) * 0.5, my = (r.bottom + r.top) * 0.5;
        const point_2<double> mids[4] = {{mx, r.bottom}, {r.right, my}, {mx, r.top}, {r.left, my}};
        for (int i = 0; i < 4; ++i)
        {
            m[i] = latlon(0, 0);
            utm.xy2bl(mids[i], m[i]);
        }
        e[0] = e[2] = r.right - r.left;
        e[1] = e[3] = r.top - r.bottom;
        shown = utm.split(r);
    }
    else
    {
        const latlon c = measure_midpoint(first, second);
        const proj_azeq plane(3185000, 3185000, angle_2<double>{c.latitude}, angle_2<double>{c.longitude},
                              latlon_pi);
        point_2<double> pa{0, 0}, pb{0, 0};
        if (!plane.bl2xy(first, pa, false) || !plane.bl2xy(second, pb, false))
            return false;
        rect_2<double> r{pa.x, pa.y, pb.x, pb.y};
        measure_sort(r);
        if (!fixup_rect(r))
            return false;
        const point_2<double> xy[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
        for (int i = 0; i < 4; ++i)
        {
            p[i] = latlon(0, 0);
            if (!plane.xy2bl(xy[i], p[i], true))
                return false;
        }
        for (int i = 0; i < 4; ++i)
        {
            const latlon &u = p[i], &v = p[(i + 3) % 4];
            m[i] = measure_midpoint(u, v);
            e[i] = measure_geodesic(u, v);
        }
        shown.assign(p, p + 4);
    }
    in.points.assign(p, p + 4);
    in.update_line(view, shown);
    in.segments.clear();
    const bool labels = !(mode & mode_no_labels);
    for (int i = 0; i < 4; ++i)
    {
        m[i].longitude = proj_map::adjust_lambda(angle_2<double>{m[i].longitude}).value;
        in.segments.emplace_back(view, in.text_colour, in.back_colour, e[i], m[i], labels);
    }
    in.OnSetPoints(in.points);
    return true;
}

void CORVAMeasureController::stop_tracking()
{
    release_capture();
    m_hook.enable(false);
}

void CORVAMeasureController::clear_running()
{
    m_current.clear();
    m_total.clear();
}

bool CORVAMeasureController::add(point2i point)
{
    const Info &in = *m_info;
    const bool allowed =
        m_rect_mode ? m_corner_count < 2 : (in.maximum == 0 || in.points.size() < in.maximum);
    latlonalt ground;
    if (!allowed || !detail::tool_ground_at(active_view3d(), point, ground))
    {
        detail::tool_beep();
        return false;
    }
    return add_core(point, ground);
}

bool CORVAMeasureController::add_core(point2i point, latlon position)
{
    if (!normalize_point(position, false))
        return false;
    Info &in = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    if (m_rect_mode)
    {
        if (m_corner_count == 1 && (position.latitude == m_corners[0].latitude ||
                                    position.longitude == m_corners[0].longitude))
            return true;
        if (m_corner_count == 0)
        {
            in.clear();
            in.set_line_close(true);
            hide_information();
        }
        m_corners[m_corner_count++] = position;
        if (m_corner_count == 2 && !(line_from_diagonal(m_corners[0], m_corners[1]) && can_terminate()))
        {
            detail::tool_beep();
            m_corner_count = 1;
            return false;
        }
    }
    else
    {
        if (in.points.empty())
        {
            in.clear();
            hide_information();
        }
        else if (position == in.points.back())
            return true;
        if (in.mode & mode_simple_polygon)
        {
            if ((!in.points.empty() && position == in.points.front()) || !check_polygon(position))
            {
                detail::tool_beep();
                return false;
            }
        }
        if ((in.mode & mode_check_line) && !check_polygon(position))
        {
            detail::tool_beep();
            return false;
        }
        in.points.push_back(position);
        in.OnAddPoint(position);
        in.update_line(view);
        if (in.points.size() >= 2)
            update_distance(in.points[in.points.size() - 2], position, &point, true);
    }
    set_capture();
    m_hook.enable(true);
    update_guidance();
    return true;
}

void CORVAMeasureController::move(point2i point)
{
    Info &in = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    const bool rubber = !m_rect_mode && !in.points.empty() && (in.maximum == 0 || in.points.size() < in.maximum);
    const bool corner = m_rect_mode && m_corner_count == 1;
    if (!rubber && !corner)
        return;
    latlonalt ground;
    if (!detail::tool_ground_at(view, point, ground))
        return;
    latlon position = ground;
    if (!normalize_point(position, true))
        return;
    if (rubber)
    {
        in.update_line(view, position);
        update_distance(in.points.back(), position, &point, false);
    }
    else
        line_from_diagonal(m_corners[0], position);
    after_move();
}

bool CORVAMeasureController::remove(point2i point)
{
    Info &in = *m_info;
    bool nothing_left = false;
    if (m_rect_mode)
    {
        if (m_corner_count == 0)
        {
            terminate(true, true);
            return false;
        }
        --m_corner_count;
        if (m_corner_count == 1)
        {
            move(point);
            update_guidance();
        }
        else
        {
            clear_running();
            in.clear_line();
            in.segments.clear();
            in.points.clear();
            in.OnClearPoints();
            nothing_left = true;
        }
    }
    else
    {
        if (in.points.empty())
        {
            terminate(true, true);
            return false;
        }
        in.points.pop_back();
        in.OnRemovePoint();
        if (!in.segments.empty())
            in.segments.pop_back();
        if (!in.points.empty())
        {
            move(point);
            update_guidance();
        }
        else
        {
            clear_running();
            in.clear_line();
            nothing_left = true;
        }
    }
    if (nothing_left)
    {
        stop_tracking();
        if (!detail::tool_key_down(platform::VK_CONTROL) && !(in.mode & mode_rect_only) && m_rect_mode &&
            m_corner_count == 0)
            m_rect_mode = false;
        after_move();
        update_guidance();
    }
    return true;
}

bool CORVAMeasureController::term()
{
    Info &in = *m_info;
    if (m_rect_mode)
    {
        if (m_corner_count != 2 || ((in.mode & mode_simple_polygon) && !check_rect()) || !can_terminate() ||
            !on_term_finalize())
        {
            detail::tool_beep();
            return false;
        }
    }
    else
    {
        if (in.points.size() < in.minimum || ((in.mode & mode_simple_polygon) && !check_polygon()) ||
            !can_terminate() || !on_term_finalize())
        {
            detail::tool_beep();
            return false;
        }
        in.update_line(active_view3d());
        if (in.closed)
        {
            in.set_line_close(true);
            if (!(in.points.front() == in.points.back()))
                update_distance(in.points.back(), in.points.front(), nullptr, true);
        }
    }
    clear_running();
    stop_tracking();
    terminate(false, false);
    return true;
}

bool CORVAMeasureController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return true;
    const bool has_input = m_rect_mode ? m_corner_count > 0 : !m_info->points.empty();
    if (has_input)
    {
        m_pending_click = true;
        set_capture();
        m_hook.enable(true);
    }
    else
        add(point);
    return true;
}

bool CORVAMeasureController::OnLButtonUp(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return true;
    if (m_pending_click && is_captured() && has_capture())
        add(point);
    m_pending_click = false;
    return true;
}

bool CORVAMeasureController::OnCancelMode()
{
    m_pending_click = false;
    return true;
}

bool CORVAMeasureController::OnLButtonDblClk(unsigned, point2i point)
{
    if (pt_in_view(point))
        term();
    return true;
}

bool CORVAMeasureController::OnRButtonDown(unsigned, point2i point)
{
    if (pt_in_view(point))
        remove(point);
    return true;
}

bool CORVAMeasureController::OnMouseMove(unsigned, point2i point)
{
    move(point);
    return true;
}

void CORVAMeasureController::OnUpdateEffect(point2i cursor)
{
    move(cursor);
}

bool CORVAMeasureController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
        remove(get_cursor_pos());
        return true;
    case platform::VK_RETURN:
        term();
        return true;
    case platform::VK_ESCAPE:
        terminate(true, (m_info->mode & mode_force_escape) != 0);
        return true;
    case platform::VK_CONTROL:
        set_rect_mode(true);
        return false;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVAMeasureController::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    if (key == platform::VK_CONTROL)
    {
        if (!(m_info->mode & mode_rect_only) && m_corner_count == 0)
            set_rect_mode(false);
        return false;
    }
    return CORVAController::OnKeyUp(key, repeat, flags);
}

bool CORVAMeasureController::OnSetCursor(HWND, unsigned, unsigned)
{
    platform::ui::set_module_cursor(LoadPlusCursor());
    return true;
}
} // namespace ORVA
