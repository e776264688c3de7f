// The poly-line edit tool and the default rules of its point store.
#include <orva/ui/edit_polyline_controller.h>

#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <cmath>
#include <limits>

namespace ORVA
{
using Ctl = CORVAEditPolyLineController;

namespace
{
constexpr int kPolyActivePane = -2;
constexpr double kPolyMinDistance = 1e-10;

void poly_beep()
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->message_beep(platform::MB_OK);
}

bool poly_key_down(int virtual_key)
{
    // As with the Windows GetKeyState, the sign bit means the key is down, hence the test for a
    // negative value. Without a window table the key counts as up.
    platform::ui::window_table *table = platform::ui::window_table::current();
    return table != nullptr && table->get_key_state(virtual_key) < 0;
}

void poly_set_cursor(HCURSOR cursor)
{
    platform::ui::set_module_cursor(cursor);
}

// The intersection of two lines a*x + b*y + c = 0; false when they are parallel within 1e-10.
bool poly_intersect(const triplet<double> &l, const triplet<double> &m, latlon &out)
{
    // Cramer's rule, with x as latitude and y as longitude. The lines (1, 0, -2) and (0, 1, -3),
    // that is latitude 2 and longitude 3, give det = 1 and meet at (2, 3).
    const double det = l.first * m.second - l.second * m.first;
    if (std::fabs(det) <= kPolyMinDistance)
        return false;
    out = latlon((l.second * m.third - m.second * l.third) / det,
                 (m.first * l.third - l.first * m.third) / det);
    return true;
}
point_3<double> poly_unit(const latlon &p)
{
    const double c = std::cos(p.latitude);
    return {c * std::cos(p.longitude), c * std::sin(p.longitude), std::sin(p.latitude)};
}

// The inverse of poly_unit. It works from ratios, so the vector need not have unit length, just
// not be zero; callers pass projected or interpolated points as they are. The longitude comes back
// within plus or minus pi.
latlon poly_position(const point_3<double> &v)
{
    return latlon(std::atan2(v.z, std::hypot(v.x, v.y)), std::atan2(v.y, v.x));
}

point_3<double> poly_cross(const point_3<double> &a, const point_3<double> &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double poly_dot(const point_3<double> &a, const point_3<double> &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The arctangent of cross length and dot product stays accurate for tiny angles, where an
// arccosine of the dot product would lose its digits.
double poly_angle(const point_3<double> &a, const point_3<double> &b)
{
    return std::atan2(std::sqrt(poly_dot(poly_cross(a, b), poly_cross(a, b))), poly_dot(a, b));
}

// The angle on the unit sphere from p to the great-circle arc from a to b, and the arc's point
// nearest to p; an end point when the foot on the circle lies outside the arc.
double poly_arc_nearest(const latlon &a, const latlon &b, const latlon &p, latlon &nearest)
{
    const point_3<double> va = poly_unit(a), vb = poly_unit(b), vp = poly_unit(p);
    const point_3<double> normal = poly_cross(va, vb);
    const double length = std::sqrt(poly_dot(normal, normal));
    // The cross product vanishes when the ends coincide or lie opposite each other. No plane is
    // defined then, and the nearer end is used below.
    if (length > kPolyMinDistance)
    {
        const point_3<double> u{normal.x / length, normal.y / length, normal.z / length};
        // off is the sine of the angle between p and the circle's plane, and foot is p projected
        // onto that plane. For a at (0, 0), b at (0, 90) and p at (30, 45) degrees, u is (0, 0,
        // 1), off is 0.5, the result 30 degrees and the nearest point (0, 45).
        const double off = poly_dot(vp, u);
        const point_3<double> foot{vp.x - off * u.x, vp.y - off * u.y, vp.z - off * u.z};
        // Neither cross product may point against u if foot is to lie between a and b. A zero foot
        // means p is a pole of the circle, equally far from the whole arc, and has no direction to
        // convert.
        if (poly_dot(poly_cross(va, foot), u) >= 0 && poly_dot(poly_cross(foot, vb), u) >= 0 &&
            poly_dot(foot, foot) > 0)
        {
            nearest = poly_position(foot);
            // Longitudes stay on the side of the segment's own, across the 180-degree meridian too.
            nearest.longitude = a.longitude + std::remainder(nearest.longitude - a.longitude, 2 * latlon_pi);
            // Rounding can push off slightly past 1, where asin would return NaN.
            return std::asin(std::min(1.0, std::fabs(off)));
        }
    }
    const double da = poly_angle(vp, va), db = poly_angle(vp, vb);
    nearest = da < db ? a : b;
    return std::min(da, db);
}

// A segment's great-circle arc bulges beyond its ends' latitudes; points along it, for the bounds.
void poly_add_arc_points(const latlon &a, const latlon &b, latlon_line_t &out)
{
    constexpr int kSteps = 16;
    const point_3<double> va = poly_unit(a), vb = poly_unit(b);
    for (int k = 1; k < kSteps; ++k)
    {
        const double t = double(k) / kSteps;
        // A point on the straight chord, which poly_position projects onto the arc. Between
        // longitudes 0 and 90 on latitude 60 the middle one is (0.25, 0.25, 0.866), at about
        // latitude 67.8, well beyond both ends.
        const point_3<double> v{va.x + (vb.x - va.x) * t, va.y + (vb.y - va.y) * t, va.z + (vb.z - va.z) * t};
        // Near the centre of the sphere, as halfway between opposite ends, a chord point has no
        // usable direction.
        if (poly_dot(v, v) <= kPolyMinDistance)
            continue;
        latlon q = poly_position(v);
        // Keeps the longitudes continuous with a, or the bounds would span the globe: with a at
        // 179 degrees, a point at -179 becomes 181.
        q.longitude = a.longitude + std::remainder(q.longitude - a.longitude, 2 * latlon_pi);
        out.push_back(q);
    }
}
} // namespace

// ---- the store's defaults ----

latlon_line_t Ctl::DataInfo::copy_points() const
{
    latlon_line_t points;
    const size_t n = Count();
    points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        points.push_back((*this)[i]);
    return points;
}

latlon_line_t Ctl::DataInfo::Points()
{
    return copy_points();
}

// An open line, or a store without PolygonCheck, takes any shape; otherwise CheckPolygon judges
// the candidate, a copy, before the store changes.
bool Ctl::DataInfo::test_candidate(const latlon_line_t &candidate, bool closed) const
{
    if (!closed || !(m_options & PolygonCheck))
        return true;
    return CheckPolygon(candidate);
}

bool Ctl::DataInfo::IsInsertable(size_t index, const latlon &point, bool closed) const
{
    // An index equal to Count appends, so a store of 4 points takes 0 to 4 here, while deleting
    // and moving take 0 to 3.
    if (index > Count())
        return false;
    if (!closed || !(m_options & PolygonCheck))
        return true; // no candidate ring is built when it would not be tested
    latlon_line_t candidate = copy_points();
    candidate.insert(candidate.begin() + static_cast<std::ptrdiff_t>(index), point);
    return test_candidate(candidate, closed);
}

// The minimum number of points is not tested here; the tool asks at_minimum before it calls this.
bool Ctl::DataInfo::IsDeletable(size_t index, bool closed) const
{
    if (index >= Count())
        return false;
    if (!closed || !(m_options & PolygonCheck))
        return true; // no candidate ring is built when it would not be tested
    latlon_line_t candidate = copy_points();
    candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(index));
    return test_candidate(candidate, closed);
}

bool Ctl::DataInfo::IsMovable(size_t index, const latlon &point, bool closed) const
{
    if (index >= Count())
        return false;
    if (!closed || !(m_options & PolygonCheck))
        return true; // no candidate ring is built when it would not be tested
    latlon_line_t candidate = copy_points();
    candidate[index] = point;
    return test_candidate(candidate, closed);
}

double Ctl::DataInfo::Distance(const latlon &point, latlon_position &position, latlon &nearest,
                               bool closed) const
{
    // The view draws each segment as the great circle between its ends, so the segment a click is
    // near, and the nearest point, are those of the arc; the distance is the angle on the globe.
    // The closing segment of a ring comes first; ties keep the earlier segment.
    position.clear();
    const size_t n = Count();
    // -1 with a cleared position means there is no segment to measure. A closed store with one
    // point still has its closing segment, from the point to itself, and yields the distance to
    // that point.
    if (n < 2 && !(closed && n >= 1))
        return -1;
    double best = -1;
    const auto visit = [&](size_t index, const latlon &a, const latlon &b)
    {
        latlon on_arc;
        const double d = poly_arc_nearest(a, b, point, on_arc);
        if (best < 0 || best > d)
        {
            best = d;
            nearest = on_arc;
            position.init(index, a, b, on_arc);
        }
    };
    // The closing segment has index n - 1. A ring of 4 visits segment 3, from point 3 to 0, and
    // then 0, 1 and 2.
    if (closed)
        visit(n - 1, (*this)[n - 1], (*this)[0]);
    for (size_t i = 0; i + 1 < n; ++i)
        visit(i, (*this)[i], (*this)[i + 1]);
    return best;
}

void Ctl::DataInfo::Divide(const latlon &) {}

// Applied to a point before it is inserted or shown in a drag; the default leaves it as it is.
latlon Ctl::DataInfo::Normalize(const latlon &point)
{
    return point;
}

bool Ctl::DataInfo::CheckPolygon(const latlon_line_t &points) const
{
    latlon_line_t ring;
    ring.reserve(points.size());
    for (const latlon &p : points)
    {
        // The point is tested against the ring built so far, before it joins it, so the first
        // refused point ends the check. The call without arguments comes last, when the ring is
        // complete.
        if (!ring.check_polygon(p, kPolyMinDistance))
            return false;
        ring.push_back(p);
    }
    return ring.check_polygon();
}

void Ctl::DataInfo::OnPointClicked(size_t) {}

// ---- Info ----

Ctl::Info::Info(CORVAModule &owner, EditMode edit_mode, DataInfo *store, const shape_line_style &style,
                const color_4<float> &first_colour, const color_4<float> &second_colour, bool is_closed,
                double floating_ratio)
    : module(&owner), mode(edit_mode), data(store), closed(is_closed)
{
    // MoveVertices becomes EditVertices with inserting and deleting switched off, so the rest of
    // the tool has two modes to tell apart and must look at the two flags.
    if (mode == MoveVertices)
    {
        insertable = false;
        deletable = false;
        mode = EditVertices;
    }
    vertex_markers.create(gls_render_order_last);
    vertex_markers.set_color(first_colour, second_colour);
    line.create(false, gls_render_order_default);
    line.set_linestyle(style);
    line.set_close(closed);
    line.set_floating_ratio(floating_ratio);
    location_marker.create(gls_render_order_last);
    location_marker.set_color(first_colour, second_colour);
    location_marker.set_marker_type(static_cast<point_marker_type>(1), 16);
    location_marker.set_floating_ratio(floating_ratio);
}

bool Ctl::Info::CanTerminate() const
{
    return true;
}

bool Ctl::Info::OnKeyDown(unsigned, bool &, bool &)
{
    return false;
}

// ---- the tool ----

Ctl::CORVAEditPolyLineController(Info &info)
    : CORVAController(*info.module), m_module(info.module), m_info(&info), m_hook(*info.module, this, false)
{
    UpdateGuidance();
    UpdateShape(false);
}

Ctl::~CORVAEditPolyLineController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

bool Ctl::ground_at(point2i point, latlonalt &ground) const
{
    const intrusive_ptr<view3d> &view = active_view3d();
    return view && view->window_to_latlonalt(platform::POINT{point.x, point.y}, &ground, kPolyActivePane);
}

bool Ctl::at_minimum() const
{
    return m_info->data->Count() <= (m_info->closed ? 3u : 2u);
}

bool Ctl::HitTest(const latlonalt &point, HitTestInfo &hit) const
{
    const intrusive_ptr<view3d> &view = active_view3d();
    const double tolerance = view ? 2 * view->ground_angle(8.0, point.altitude, kPolyActivePane) : 0.0;
    hit.kind = HitTestInfo::HitNone;
    hit.index = ~uint64_t(0);
    // A cheap rejection before the points are walked. m_bounds comes from UpdateShape, so a change
    // of the store must be followed by that call, or new parts of the line could not be hit.
    if (!m_bounds.contains(point))
        return false;
    const DataInfo &data = *m_info->data;
    if (m_info->mode == EditVertices)
    {
        // Vertices come before segments, since a vertex also lies on the segments that meet there
        // and would otherwise be hidden by them. The first vertex whose tolerance box holds the
        // point is taken, not the nearest.
        for (size_t i = 0, n = data.Count(); i < n; ++i)
        {
            const latlon &vertex = data[i];
            if (latlon_range(vertex, tolerance, tolerance).contains(point))
            {
                hit.kind = HitTestInfo::HitVertex;
                hit.index = i;
                hit.position = vertex;
                return true;
            }
        }
    }
    latlon_position position;
    latlon nearest;
    const double distance = data.Distance(point, position, nearest, m_info->closed);
    // Distance returns -1 when there is no segment; isValid rejects that case, whatever the
    // tolerance. The strict comparison gives no segment hit without a view, when the tolerance is
    // 0.
    if (tolerance > std::fabs(distance) && position.isValid())
    {
        hit.kind = HitTestInfo::HitEdge;
        hit.index = position.index;
        return true;
    }
    return false;
}

void Ctl::UpdateShape(bool)
{
    Info &info = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    latlon_line_t points = info.data->Points();
    if (info.mode == EditVertices && m_active.kind == HitTestInfo::HitVertex &&
        m_active.index < points.size())
        points[m_active.index] = m_active.position; // the drag is shown before it is committed
    info.line.set_line(view, points);
    if (info.mode == EditVertices)
    {
        const size_t count = std::min<size_t>(points.size(), std::numeric_limits<uint32_t>::max());
        info.vertex_markers.set_points(view, points.data(), static_cast<unsigned>(count));
    }
    else if (info.located)
    {
        info.location_marker.set_point(view, info.location);
        info.location_marker.set_visible(true);
    }
    else
        info.location_marker.set_visible(false);
    // Widens the bounds so that a click just beside an outermost point still gets past the first
    // test in HitTest.
    const double margin = view ? 2 * view->ground_angle_zero_height(5.0, kPolyActivePane) : 0.0;
    // The bounds hold the drawn arcs, which reach beyond their end points' latitudes.
    latlon_line_t drawn = points;
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i)
        poly_add_arc_points(points[i], points[i + 1], drawn);
    // With two points the closing arc would retrace the one segment already added.
    if (info.closed && n > 2)
        poly_add_arc_points(points[n - 1], points[0], drawn);
    m_bounds = drawn.get_bounds();
    m_bounds.inflate(margin, margin);
}

void Ctl::UpdateGuidance()
{
    const Info &info = *m_info;
    unsigned id = 0;
    if (info.mode == DesignateLocation)
        id = info.located ? 290u : 289u;
    else
        id = info.insertable && info.deletable ? 291u : 292u;
    set_guidance(id);
}

bool Ctl::CanTerminate() const
{
    return m_info->CanTerminate();
}

void Ctl::OnUpdatePoint(HitTestInfo &hit, unsigned, point2i &)
{
    DataInfo &data = *m_info->data;
    // A vertex that did not move is no edit, so a plain click calls no Move on the store.
    if (hit.index >= data.Count() || data[hit.index] == hit.position)
        return;
    if (data.IsMovable(hit.index, hit.position, m_info->closed))
        data.Move(hit.index, hit.position);
    else
        poly_beep(); // the vertex springs back on the next redraw
}

bool Ctl::Term()
{
    if (m_info->mode == DesignateLocation && !m_info->located)
        return false;
    if (m_dragging)
    {
        m_dragging = false;
        release_capture();
    }
    m_hook.enable(false);
    terminate(false, false);
    return true;
}

bool Ctl::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    bool end = false, cancel = false;
    // The info sees the key first; a true result without end means it used the key and the tool
    // goes on.
    if (m_info->OnKeyDown(key, end, cancel))
    {
        if (!end)
            return true;
        if (cancel && m_info->CanTerminate())
            terminate(true, false);
        else
            Term();
        return true;
    }
    switch (key)
    {
    case platform::VK_BACK:
        if (m_info->mode != DesignateLocation)
            return false;
        if (CanTerminate())
            terminate(true, false);
        return true;
    case platform::VK_RETURN:
        Term();
        return true;
    case platform::VK_CONTROL:
        // Pressing Ctrl moves no mouse, so the cursor is switched here, from the vertex the last
        // mouse move left in m_hover; OnKeyUp switches it back.
        if (m_info->mode == EditVertices && m_hover.kind == HitTestInfo::HitVertex && !at_minimum())
            poly_set_cursor(LoadCrossCursor());
        return true;
    case platform::VK_ESCAPE:
        if (CanTerminate())
            terminate(true, false);
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool Ctl::OnKeyUp(unsigned key, unsigned, unsigned)
{
    if (key != platform::VK_CONTROL || m_info->mode != EditVertices)
        return false;
    if (m_hover.kind == HitTestInfo::HitVertex)
        poly_set_cursor(LoadPointMoverOffCursor());
    return true;
}

bool Ctl::OnLButtonDown(unsigned key_flags, point2i point)
{
    m_active = HitTestInfo();
    if (!pt_in_view(point))
        return true;
    latlonalt ground;
    if (!ground_at(point, ground))
    {
        poly_beep();
        return false;
    }
    Info &info = *m_info;
    DataInfo &data = *info.data;
    HitTestInfo hit;
    if (info.mode == DesignateLocation)
    {
        if (HitTest(ground, hit))
        {
            latlon_position position;
            // HitTest reports which segment was hit but not the nearest point on it, so the
            // distance is taken again, this time writing the point into info.location.
            data.Distance(ground, position, info.location, info.closed);
            if (position.isValid())
            {
                info.located = true;
                info.location_marker.set_visible(true);
                UpdateShape(false);
                UpdateGuidance();
            }
        }
        return true;
    }
    if (!HitTest(ground, hit))
        return true;
    if (hit.kind == HitTestInfo::HitVertex)
    {
        data.OnPointClicked(hit.index);
        if ((key_flags & platform::MK_CONTROL) && info.deletable)
        {
            m_active = HitTestInfo();
            // Deleting shifts the indices behind the vertex, so no remembered hit may survive.
            m_hover = HitTestInfo();
            if (hit.index >= data.Count() || at_minimum())
                return true; // at its minimum a line keeps its points without a sound
            if (data.IsDeletable(hit.index, info.closed))
            {
                data.Delete(hit.index);
                UpdateShape(false);
            }
            else
                poly_beep();
            return true;
        }
        // The store is not touched during the drag: m_active carries the position, UpdateShape
        // draws it, and OnLButtonUp commits it.
        m_active = hit;
        m_dragging = set_capture();
        m_hook.enable(true);
        UpdateGuidance();
        return true;
    }
    // A segment.
    const size_t count = data.Count();
    if (hit.index < count && info.insertable)
    {
        // The new point goes behind the segment's start. On the closing segment of a ring of 4,
        // index 3, this is 4 and appends, while the modulo below wraps the segment's end to point
        // 0.
        const size_t at = hit.index + 1;
        if (poly_key_down(platform::VK_SHIFT))
        {
            // Exactly on the segment's line: the foot of the perpendicular, which may lie beyond
            // the segment's ends.
            const latlon segment[2] = {data[hit.index], data[(hit.index + 1) % count]};
            const triplet<double> l = line_equation(segment);
            // The line's normal turned by 90 degrees, with the constant chosen so that it passes
            // through the ground point. For l = (1, 0, -2) and ground (5, 3) it is (0, 1, -3), and
            // the two meet at (2, 3).
            triplet<double> perp{-l.second, l.first, l.second * ground.latitude - l.first * ground.longitude};
            const double length = std::sqrt(perp.first * perp.first + perp.second * perp.second);
            if (length >= kPolyMinDistance)
                perp = {perp.first / length, perp.second / length, perp.third / length};
            latlon foot;
            if (poly_intersect(l, perp, foot))
            {
                foot = data.Normalize(foot);
                if (data.IsInsertable(at, foot, info.closed))
                    data.Insert(at, foot);
                else
                    poly_beep();
            }
            // No drag follows, since it would pull the new point off the line.
            m_active = HitTestInfo();
        }
        else
        {
            const latlon p = data.Normalize(ground);
            if (data.IsInsertable(at, p, info.closed))
            {
                data.Insert(at, p);
                // The drag that follows places the new vertex: undone together with its insertion.
                if (IUndoable *store = undoable())
                    store->join_next_edit(true);
                // The new vertex becomes the active one, so the same press goes on as a drag that
                // OnLButtonUp ends.
                m_active.kind = HitTestInfo::HitVertex;
                m_active.index = at;
                m_active.position = p;
                m_dragging = set_capture();
                m_hook.enable(true);
            }
            else
            {
                poly_beep();
                m_active = HitTestInfo();
            }
        }
        UpdateGuidance();
    }
    UpdateShape(false);
    return true;
}

bool Ctl::OnMouseMove(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return true;
    latlonalt ground;
    if (!ground_at(point, ground))
        return false;
    if (m_info->mode == EditVertices && m_active.kind == HitTestInfo::HitVertex)
    {
        const latlon p = m_info->data->Normalize(ground);
        if (m_active.index < m_info->data->Count() && p != m_active.position)
        {
            m_active.position = p;
            UpdateShape(true);
        }
        return true;
    }
    HitTest(ground, m_hover);
    return true;
}

bool Ctl::OnLButtonUp(unsigned key_flags, point2i point)
{
    if (m_info->mode != EditVertices || m_active.kind != HitTestInfo::HitVertex)
        return false;
    // m_active is copied and cleared first; the final UpdateShape would otherwise draw the dragged
    // position over the store's, even after a refused move.
    HitTestInfo hit = m_active;
    m_active = HitTestInfo();
    if (m_dragging)
    {
        m_dragging = false;
        release_capture();
    }
    m_hook.enable(false);
    UpdateGuidance();
    OnUpdatePoint(hit, key_flags, point);
    // Comes after the commit, so that the move still joins the insertion before it, and runs
    // without a move too, so that a later edit stays separate.
    if (IUndoable *store = undoable())
        store->join_next_edit(false);
    UpdateShape(false);
    return true;
}

bool Ctl::OnLButtonDblClk(unsigned, point2i)
{
    // Windows sends the second press of a double click as this message in place of a button down,
    // so taking it here keeps a second vertex from being inserted.
    return true;
}

bool Ctl::OnRButtonDown(unsigned, point2i)
{
    if (m_info->mode != DesignateLocation)
        return true;
    // The first right click withdraws the chosen location, the next one cancels the tool.
    if (m_info->located)
    {
        m_info->location_marker.set_visible(false);
        m_info->located = false;
        UpdateGuidance();
    }
    else
        terminate(true, false);
    return true;
}

bool Ctl::OnSetCursor(HWND, unsigned, unsigned)
{
    const point2i cursor = get_cursor_pos();
    latlonalt ground;
    HitTestInfo hit;
    if (!pt_in_view(cursor) || !ground_at(cursor, ground) || !HitTest(ground, hit))
    {
        poly_set_cursor(LoadArrowNormalCursor());
        return true;
    }
    if (m_info->mode == DesignateLocation)
        poly_set_cursor(LoadCrossCursor());
    else if (hit.kind == HitTestInfo::HitVertex)
        poly_set_cursor(poly_key_down(platform::VK_CONTROL) && !at_minimum() ? LoadCrossCursor()
                                                                             : LoadPointMoverOffCursor());
    else
        poly_set_cursor(m_info->insertable ? LoadPointSelectorCursor() : LoadArrowNormalCursor());
    return true;
}

void Ctl::OnUpdateEffect(point2i) {}

Ctl::IUndoable *Ctl::undoable() const
{
    // Undo is optional for a store: one that does not implement IUndoable gives null here, and the
    // callers then skip the undo work.
    return dynamic_cast<IUndoable *>(m_info->data);
}

bool Ctl::undo_blocked() const
{
    // During a drag m_active holds an index into the store, which an undo could shift or remove.
    // The capture is asked too, so a drag that lost it does not block undo.
    return m_dragging && has_capture();
}

bool Ctl::OnUndo()
{
    IUndoable *store = undo_blocked() ? nullptr : undoable();
    if (store == nullptr)
        return false;
    store->OnUndo();
    // The points may have changed in number and place; this refreshes the drawing and the bounds
    // that HitTest relies on.
    UpdateShape(false);
    return true;
}

bool Ctl::OnRedo()
{
    IUndoable *store = undo_blocked() ? nullptr : undoable();
    if (store == nullptr)
        return false;
    store->OnRedo();
    UpdateShape(false);
    return true;
}

bool Ctl::CanUndo() const
{
    const IUndoable *store = undo_blocked() ? nullptr : undoable();
    return store != nullptr && store->CanUndo();
}

bool Ctl::CanRedo() const
{
    const IUndoable *store = undo_blocked() ? nullptr : undoable();
    return store != nullptr && store->CanRedo();
}
} // namespace ORVA
