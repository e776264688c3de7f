// The rectangle edit tool.
#include <orva/ui/edit_rectangle_controller.h>

#include <orva/geometry/sphere.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/geometry/world_projections.h>
#include <orva/scene/camera.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
constexpr double kRectEarthRadius = 6370000.0;
// 0.001 m on the sphere, the least span a geographic rectangle keeps.
constexpr double kRectMinSpanRadians = 1.5698587127158557e-10;
// The least span in a plane, metres.
constexpr double kRectMinSpanPlane = 0.001;
// 84 degrees, the limit of the UTM zones.
constexpr double kRectZoneLatitudeLimit = 1.4660765716752369;
constexpr double kRectPi = latlon_pi;
constexpr double kRectTwoPi = latlon_2pi;
constexpr int kRectActivePane = -2;

const sphere_3 &rect_earth()
{
    static const sphere_3 earth{{0, 0, 0}, kRectEarthRadius};
    return earth;
}

latlon rect_midpoint(const latlon &a, const latlon &b)
{
    latlon m;
    rect_earth().point_along_great_circle(a, b, m, 0.5);
    return m;
}

double rect_wrap(double longitude)
{
    return proj_map::adjust_lambda(angle_2<double>{longitude}).value;
}

// A latitude/longitude rectangle as drawn: the view joins points by great circles, so the south
// and north edges are laid along their parallels in steps of at most a degree, where the hit test
// and the middle handles have them.
latlon_line_t rect_parallels_outline(const rect_2<double> &r)
{
    constexpr double kStep = kRectPi / 180;
    const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(r.right - r.left) / kStep)), 1, 360);
    latlon_line_t outline;
    outline.reserve(2 * steps + 2);
    for (int i = 0; i <= steps; ++i)
        outline.emplace_back(r.bottom, r.left + (r.right - r.left) * i / steps);
    for (int i = steps; i >= 0; --i)
        outline.emplace_back(r.top, r.left + (r.right - r.left) * i / steps);
    return outline;
}

// Into (-pi, pi], as the hit test compares the edges.
double rect_wrap_half_open(double longitude)
{
    double l = std::fmod(longitude, kRectTwoPi);
    if (l > kRectPi)
        l -= kRectTwoPi;
    else if (l <= -kRectPi)
        l += kRectTwoPi;
    return l;
}

// Shifted by whole turns into [middle - pi, middle + pi].
double rect_turn_near(double longitude, double middle)
{
    while (longitude < middle - kRectPi)
        longitude += kRectTwoPi;
    while (longitude > middle + kRectPi)
        longitude -= kRectTwoPi;
    return longitude;
}

bool rect_equal(const rect_2<double> &a, const rect_2<double> &b)
{
    return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

bool rect_valid_zone(unsigned zone)
{
    return zone >= 1 && zone <= 60;
}

point_2<double> rect_zone_xy(const CTmUTM &utm, const latlon &p)
{
    point_2<double> xy{};
    utm.bl2xy(p, xy);
    return xy;
}

latlon rect_zone_bl(const CTmUTM &utm, double x, double y)
{
    latlon p(0, 0);
    utm.xy2bl(point_2<double>{x, y}, p);
    return p;
}

point_2<double> rect_plane_xy(const proj_azeq &plane, const latlon &p)
{
    point_2<double> xy{0, 0};
    plane.bl2xy(p, xy, true);
    return xy;
}

latlon rect_plane_bl(const proj_azeq &plane, double x, double y)
{
    latlon p(0, 0);
    plane.xy2bl(point_2<double>{x, y}, p, true);
    return p;
}

// The plane bounding box of the points (left = right = 0 for none).
template <class F> rect_2<double> rect_plane_bounds(const latlon_line_t &line, F to_plane)
{
    rect_2<double> r{0, 0, 0, 0};
    bool first = true;
    for (const latlon &p : line)
    {
        const point_2<double> xy = to_plane(p);
        if (first)
        {
            r = {xy.x, xy.y, xy.x, xy.y};
            first = false;
            continue;
        }
        r.left = std::min(r.left, xy.x);
        r.bottom = std::min(r.bottom, xy.y);
        r.right = std::max(r.right, xy.x);
        r.top = std::max(r.top, xy.y);
    }
    return r;
}

// The plane rule of a drag: the dragged side follows, 0.001 short of the opposite one.
void rect_drag_plane_sides(rect_2<double> &r, unsigned sides, const point_2<double> &xy)
{
    using H = CORVAEditRectangleController::HitTestInfo;
    if (sides & H::west)
        r.left = std::min(xy.x, r.right - kRectMinSpanPlane);
    else if (sides & H::east)
        r.right = std::max(xy.x, r.left + kRectMinSpanPlane);
    if (sides & H::south)
        r.bottom = std::min(xy.y, r.top - kRectMinSpanPlane);
    else if (sides & H::north)
        r.top = std::max(xy.y, r.bottom + kRectMinSpanPlane);
}

// The plane hit rule: west before east, south before north.
unsigned rect_plane_hit(const rect_2<double> &r, double px, double py, double tx, double ty)
{
    using H = CORVAEditRectangleController::HitTestInfo;
    unsigned sides = 0;
    if (std::fabs(px - r.left) <= tx)
        sides |= H::west;
    else if (std::fabs(px - r.right) <= tx)
        sides |= H::east;
    if (std::fabs(py - r.bottom) <= ty)
        sides |= H::south;
    else if (std::fabs(py - r.top) <= ty)
        sides |= H::north;
    return sides;
}
} // namespace

CORVAEditRectangleController::Info::Info(CORVAModule &owner, int mode_bits, const latlon_line_t &points,
                                         const shape_line_style &style, int pane_mask,
                                         unsigned int zone_number)
    : module(&owner), mode(mode_bits), line(points), zone(zone_number), rect{0, 0, 0, 0}, centre(0, 0)
{
    outline.create(false, gls_render_order_default);
    outline.set_linestyle(style);
    outline.set_pane_mask(pane_mask);
    outline.set_close(true);
    handles.create(gls_render_order_last);
    handles.set_marker_type(static_cast<point_marker_type>(0), 8);
    handles.set_color(color_4<float>{1, 1, 1, 1}, color_4<float>{0, 0, 0, 1});
    handles.set_pane_mask(pane_mask);
}

CORVAEditRectangleController::Info::~Info() = default;

CORVAEditRectangleController::frame_kind CORVAEditRectangleController::frame_of(int mode) noexcept
{
    if (mode & 1)
        return frame_geographic;
    if (mode & 2)
        return frame_zone;
    return frame_azimuthal;
}

CORVAEditRectangleController::CORVAEditRectangleController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    InitRect();
}

CORVAEditRectangleController::~CORVAEditRectangleController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

proj_azeq CORVAEditRectangleController::azimuthal_plane() const
{
    return proj_azeq(3185000, 3185000, angle_2<double>{m_info->centre.latitude},
                     angle_2<double>{m_info->centre.longitude}, kRectPi);
}

void CORVAEditRectangleController::InitRect()
{
    Info &in = *m_info;
    const latlon_line_t &line = in.line;
    switch (frame_of(in.mode))
    {
    case frame_geographic:
    {
        const latlon_range b = line.get_bounds();
        if (line.empty())
        {
            in.rect = {0, 0, 0, 0};
            break;
        }
        if (b.east - b.west > kRectPi)
        {
            // Across the 180-degree meridian: from the eastern group of points round to the western.
            in.rect.left = b.east;
            in.rect.right = b.west + kRectTwoPi;
        }
        else
        {
            in.rect.left = b.west;
            in.rect.right = b.east;
        }
        in.rect.bottom = b.south;
        in.rect.top = b.north;
        break;
    }
    case frame_zone:
    {
        if (!rect_valid_zone(in.zone))
        {
            if (line.size() == 4)
            {
                const unsigned a = CTmUTM::NearestZone((line[0] + line[2]) * 0.5);
                const unsigned b = CTmUTM::NearestZone((line[1] + line[3]) * 0.5);
                in.zone = b;
                if (a != b)
                {
                    // The zone in which the written rectangle's second corner comes back nearer.
                    auto corner_error = [&](unsigned zone)
                    {
                        const CTmUTM utm(zone, false);
                        const point_2<double> p0 = rect_zone_xy(utm, line[0]);
                        const point_2<double> p2 = rect_zone_xy(utm, line[2]);
                        return rect_zone_bl(utm, p2.x, p0.y).distance(line[1]);
                    };
                    if (corner_error(a) < corner_error(b))
                        in.zone = a;
                }
            }
            else
                in.zone = CTmUTM::NearestZone(line.get_bounds().center());
        }
        if (line.empty())
            break;
        const CTmUTM utm(in.zone, false);
        if (line.size() == 4)
        {
            const point_2<double> p0 = rect_zone_xy(utm, line[0]);
            const point_2<double> p2 = rect_zone_xy(utm, line[2]);
            in.rect = {p0.x, p0.y, p2.x, p2.y};
        }
        else
            in.rect = rect_plane_bounds(line, [&](const latlon &p) { return rect_zone_xy(utm, p); });
        break;
    }
    case frame_azimuthal:
    {
        latlon c = line.size() == 4 ? rect_midpoint(line[0], line[2]) : line.get_bounds().center();
        c.longitude = rect_wrap(c.longitude);
        in.centre = c;
        const proj_azeq plane = azimuthal_plane();
        if (line.size() == 4)
        {
            const point_2<double> p0 = rect_plane_xy(plane, line[0]);
            const point_2<double> p2 = rect_plane_xy(plane, line[2]);
            in.rect = {p0.x, p0.y, p2.x, p2.y};
        }
        else
            in.rect = rect_plane_bounds(line, [&](const latlon &p) { return rect_plane_xy(plane, p); });
        break;
    }
    }
}

bool CORVAEditRectangleController::HitTest(const point2i &window_point, HitTestInfo &hit)
{
    hit.sides = 0;
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view || !pt_in_view(window_point))
        return false;
    latlonalt ground;
    if (!view->window_to_latlonalt(platform::POINT{window_point.x, window_point.y}, &ground, kRectActivePane))
        return false;
    const double t = 2 * view->ground_angle(8.0, ground.altitude, kRectActivePane);
    const Info &in = *m_info;
    switch (frame_of(in.mode))
    {
    case frame_geographic:
    {
        const double x0 = rect_wrap_half_open(in.rect.left);
        const double x1 = rect_wrap_half_open(in.rect.right);
        if (std::fabs(ground.longitude - x0) <= t)
            hit.sides |= HitTestInfo::west;
        else if (std::fabs(ground.longitude - x1) <= t)
            hit.sides |= HitTestInfo::east;
        if (std::fabs(ground.latitude - in.rect.bottom) <= t)
            hit.sides |= HitTestInfo::south;
        else if (std::fabs(ground.latitude - in.rect.top) <= t)
            hit.sides |= HitTestInfo::north;
        break;
    }
    case frame_zone:
    {
        const CTmUTM utm(in.zone, false);
        const point_2<double> reach =
            rect_zone_xy(utm, latlon(utm.Origin().latitude + t, utm.Origin().longitude + t));
        const double tx = reach.x - utm.Offset().x;
        const double ty = reach.y - utm.Offset().y;
        const point_2<double> p = rect_zone_xy(utm, ground);
        hit.sides = rect_plane_hit(in.rect, p.x, p.y, tx, ty);
        break;
    }
    case frame_azimuthal:
    {
        const proj_azeq plane = azimuthal_plane();
        const point_2<double> reach =
            rect_plane_xy(plane, latlon(in.centre.latitude + t, in.centre.longitude + t));
        const point_2<double> p = rect_plane_xy(plane, ground);
        hit.sides = rect_plane_hit(in.rect, p.x, p.y, std::fabs(reach.x), std::fabs(reach.y));
        break;
    }
    }
    return hit.sides != 0;
}

bool CORVAEditRectangleController::UpdateRectangle(latlon position)
{
    if (!NormalizePoint(position))
        return false;
    Info &in = *m_info;
    rect_2<double> r = in.rect;
    const unsigned sides = m_hit.sides;
    switch (frame_of(in.mode))
    {
    case frame_geographic:
    {
        const double e = kRectMinSpanRadians;
        if (sides & HitTestInfo::west)
        {
            const double lon = std::min(rect_turn_near(position.longitude, r.left), r.right - e);
            r.left = std::max(lon, r.right - kRectPi);
        }
        else if (sides & HitTestInfo::east)
        {
            const double lon = std::max(rect_turn_near(position.longitude, r.right), r.left + e);
            r.right = std::min(lon, r.left + kRectPi);
        }
        if (sides & (HitTestInfo::west | HitTestInfo::east))
        {
            if (r.left > kRectPi)
            {
                r.left -= kRectTwoPi;
                r.right -= kRectTwoPi;
            }
            else if (r.right < -kRectPi)
            {
                r.left += kRectTwoPi;
                r.right += kRectTwoPi;
            }
        }
        if (sides & HitTestInfo::south)
            r.bottom = std::min(position.latitude, r.top - e);
        else if (sides & HitTestInfo::north)
            r.top = std::max(position.latitude, r.bottom + e);
        break;
    }
    case frame_zone:
    {
        const CTmUTM utm(in.zone, false);
        rect_drag_plane_sides(r, sides, rect_zone_xy(utm, position));
        latlon corners[4];
        if (!utm.CheckValid(r, corners))
            return false;
        break;
    }
    case frame_azimuthal:
        rect_drag_plane_sides(r, sides, rect_plane_xy(azimuthal_plane(), position));
        break;
    }
    if (!FixupRect(r))
        return false;
    if (rect_equal(r, in.rect))
        return false;
    in.rect = r;
    UpdateShape();
    return true;
}

void CORVAEditRectangleController::UpdateShape()
{
    Info &in = *m_info;
    in.line.resize(4);
    latlon *c = in.line.data();
    const rect_2<double> &r = in.rect;
    latlon handles[8];
    const intrusive_ptr<view3d> &view = active_view3d();
    switch (frame_of(in.mode))
    {
    case frame_geographic:
        c[0] = latlon(r.bottom, r.left);
        c[1] = latlon(r.bottom, r.right);
        c[2] = latlon(r.top, r.right);
        c[3] = latlon(r.top, r.left);
        // Averaged before wrapping, so that a middle handle stays on its edge across the
        // 180-degree meridian.
        for (int i = 0; i < 4; ++i)
            handles[4 + i] = (c[i] + c[(i + 1) % 4]) * 0.5;
        break;
    case frame_zone:
    {
        const CTmUTM utm(in.zone, false);
        c[0] = rect_zone_bl(utm, r.left, r.bottom);
        c[1] = rect_zone_bl(utm, r.right, r.bottom);
        c[2] = rect_zone_bl(utm, r.right, r.top);
        c[3] = rect_zone_bl(utm, r.left, r.top);
        const double mx = (r.left + r.right) * 0.5, my = (r.bottom + r.top) * 0.5;
        handles[4] = rect_zone_bl(utm, mx, r.bottom);
        handles[5] = rect_zone_bl(utm, r.right, my);
        handles[6] = rect_zone_bl(utm, mx, r.top);
        handles[7] = rect_zone_bl(utm, r.left, my);
        break;
    }
    case frame_azimuthal:
    {
        c[0] = rect_plane_bl(azimuthal_plane(), r.left, r.bottom);
        c[2] = rect_plane_bl(azimuthal_plane(), r.right, r.top);
        // The plane follows the rectangle, so that it stays centred on it.
        in.centre = rect_midpoint(c[0], c[2]);
        const proj_azeq plane = azimuthal_plane();
        const point_2<double> p0 = rect_plane_xy(plane, c[0]);
        const point_2<double> p2 = rect_plane_xy(plane, c[2]);
        in.rect = {p0.x, p0.y, p2.x, p2.y};
        c[1] = rect_plane_bl(plane, p2.x, p0.y);
        c[3] = rect_plane_bl(plane, p0.x, p2.y);
        for (int i = 0; i < 4; ++i)
            handles[4 + i] = rect_midpoint(c[i], c[(i + 1) % 4]);
        break;
    }
    }
    for (int i = 0; i < 4; ++i)
        handles[i] = c[i];
    for (latlon &h : handles)
        h.longitude = rect_wrap(h.longitude);
    if (frame_of(in.mode) == frame_zone)
        in.outline.set_line(view, CTmUTM(in.zone, false).split(r));
    else if (frame_of(in.mode) == frame_geographic)
        in.outline.set_line(view, rect_parallels_outline(r));
    else
        in.outline.set_line(view, in.line);
    in.handles.set_points(view, handles, 8);
}

void CORVAEditRectangleController::BeginDrag()
{
    set_capture();
    m_hook.enable(true);
}

void CORVAEditRectangleController::EndDrag()
{
    m_hit.sides = 0;
    release_capture();
    m_hook.enable(false);
}

void CORVAEditRectangleController::UpdateGuidance()
{
    set_guidance(292u);
}

bool CORVAEditRectangleController::NormalizePoint(latlon &position)
{
    if (m_info->mode & 2)
        position.latitude = std::clamp(position.latitude, -kRectZoneLatitudeLimit, kRectZoneLatitudeLimit);
    return true;
}

bool CORVAEditRectangleController::FixupRect(rect_2<double> &)
{
    return true;
}

bool CORVAEditRectangleController::drag_to(point2i point)
{
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view)
        return false;
    clamp_to_view(point);
    latlonalt ground;
    if (!view->window_to_latlonalt(platform::POINT{point.x, point.y}, &ground, kRectActivePane))
        return false;
    UpdateRectangle(ground);
    return true;
}

bool CORVAEditRectangleController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (key == platform::VK_RETURN)
    {
        terminate(false, false);
        return true;
    }
    if (key == platform::VK_ESCAPE)
    {
        terminate(true, false);
        return true;
    }
    return CORVAController::OnKeyDown(key, repeat, flags);
}

bool CORVAEditRectangleController::OnLButtonDown(unsigned, point2i point)
{
    HitTestInfo hit;
    if (!HitTest(point, hit))
        return false;
    m_hit = hit;
    BeginDrag();
    return true;
}

bool CORVAEditRectangleController::OnLButtonUp(unsigned, point2i)
{
    if (m_hit.sides == 0)
        return false;
    EndDrag();
    return true;
}

bool CORVAEditRectangleController::OnMouseMove(unsigned, point2i point)
{
    if (m_hit.sides == 0)
        return false;
    return drag_to(point);
}

bool CORVAEditRectangleController::OnCancelMode()
{
    if (m_hit.sides != 0)
        EndDrag();
    return true;
}

bool CORVAEditRectangleController::OnSetCursor(HWND, unsigned, unsigned)
{
    HitTestInfo hit;
    if (!HitTest(get_cursor_pos(), hit))
        return false;
    const bool we = (hit.sides & (HitTestInfo::west | HitTestInfo::east)) != 0;
    const bool sn = (hit.sides & (HitTestInfo::south | HitTestInfo::north)) != 0;
    int index = 0;
    if (we && sn)
    {
        const bool sw = hit.sides == (HitTestInfo::south | HitTestInfo::west);
        const bool ne = hit.sides == (HitTestInfo::north | HitTestInfo::east);
        index = sw || ne ? 3 : 1;
    }
    else
        index = we ? 2 : 0;
    double heading = 0;
    camera_location location;
    if (const intrusive_ptr<view3d> &view = active_view3d())
        if (view->get_camera_location(&location, kRectActivePane))
            heading = location.pose.heading;
    heading = std::fmod(-heading, kRectTwoPi);
    if (heading < 0)
        heading += kRectTwoPi;
    const int k = (static_cast<int>(std::floor((heading * 180 / kRectPi + 22.5) / 45)) + index) & 3;
    static HCURSOR (*const loaders[4])() = {LoadSizeNSCursor, LoadSizeNWSECursor, LoadSizeWECursor,
                                            LoadSizeNESWCursor};
    platform::ui::set_module_cursor(loaders[k]());
    return true;
}

void CORVAEditRectangleController::OnUpdateEffect(point2i cursor)
{
    if (m_hit.sides != 0)
        drag_to(cursor);
}

void CORVAEditRectangleController::OnStart()
{
    CORVAController::OnStart();
    UpdateShape();
    UpdateGuidance();
}
} // namespace ORVA
