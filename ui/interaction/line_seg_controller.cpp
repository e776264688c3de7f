// The line-segment tool.
#include <orva/ui/line_seg_controller.h>

#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>
#include <orva/ui/point_controllers.h>

#include <platform/ui/cursors.h>

namespace ORVA
{
// Builds a line segment from two clicks on the ground, then lets either end be dragged until
// Return accepts it. Info holds the state that counts: both points, how many of them are placed,
// the line and its markers. The controller changes points and count, then calls UpdateLine to
// bring the picture into step. count runs from 0 to 2: Add raises it, Remove lowers it, and Term
// accepts only 2. While it is 1, points[1] is provisional and follows the cursor through Move.
CORVALineSegController::Info::Info(CORVAModule &owner, const shape_line_style &style, const PointInfo &first,
                                   const PointInfo &second, IValidator *check, int pane_mask)
    : module(&owner), validator(check)
{
    line.create(false, gls_render_order_default);
    line.set_linestyle(style);
    line.set_pane_mask(pane_mask);
    InitPointInfo(0, first, pane_mask);
    InitPointInfo(1, second, pane_mask);
}

CORVALineSegController::Info::~Info() = default;

void CORVALineSegController::Info::InitPointInfo(int index, const PointInfo &point, int pane_mask)
{
    texts[index] = point.text;
    // An end without a marker keeps an empty gls_point, which UpdateLine recognises by its missing
    // impl and skips.
    if (point.marker_type == kNoMarker)
        return;
    gls_point &m = markers[index];
    m.create(gls_render_order_last);
    m.set_pane_mask(pane_mask);
    m.set_color(point.colour, point.second_colour);
    m.set_marker_type(static_cast<point_marker_type>(point.marker_type), point.marker_size);
    // Hidden until UpdateLine finds the end placed.
    m.set_visible(false);
}

// With count 1 the line already runs to the provisional points[1], but marker 1 stays hidden until
// the second click.
void CORVALineSegController::Info::UpdateLine(const intrusive_ptr<view3d> &view)
{
    if (count == 0)
        line.clear();
    else
        line.set_line(view, points[0], points[1]);
    for (int i = 0; i < 2; ++i)
    {
        if (!markers[i].impl())
            continue;
        if (i < count)
        {
            markers[i].set_point(view, points[i]);
            markers[i].set_visible(true);
        }
        else
            markers[i].set_visible(false);
    }
}

CORVALineSegController::CORVALineSegController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
}

// The copy shares Info, and so the points, with the original, but its hook is bound to the copy
// itself.
CORVALineSegController::CORVALineSegController(const CORVALineSegController &other)
    : CORVAController(other), m_info(other.m_info), m_hook(*other.m_info->module, this, false), m_drag(other.m_drag),
      m_hover(other.m_hover)
{
}

CORVALineSegController::~CORVALineSegController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

bool CORVALineSegController::can_terminate()
{
    return true;
}

void CORVALineSegController::UpdateGuidance()
{
    const Info &in = *m_info;
    // texts has an entry only for the first and second point, so count can index it while a point
    // is still to be placed.
    if (in.count < 2)
        set_guidance(in.texts[in.count]);
    else
        set_guidance(26u);
}

void CORVALineSegController::stop_tracking()
{
    release_capture();
    m_hook.enable(false);
}

// Returns the placed end under the position, or -1. The box grows by twice the ground angle of 8
// pixels, so the reach follows the zoom; where both boxes overlap, end 0 wins.
int CORVALineSegController::HitTest(const latlonalt &position)
{
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view)
        return -1;
    const double t = view->ground_angle(8.0, position.altitude, -2);
    for (int i = 0; i < m_info->count; ++i)
    {
        latlon_range box(m_info->points[i], m_info->points[i]);
        box.inflate(2 * t, 2 * t);
        if (box.contains(position))
            return i;
    }
    return -1;
}

bool CORVALineSegController::Add(point2i point)
{
    const intrusive_ptr<view3d> &view = active_view3d();
    latlonalt ground;
    if (!detail::tool_ground_at(view, point, ground))
    {
        detail::tool_beep();
        return false;
    }
    Info &in = *m_info;
    // With both ends placed a click adds nothing: it grabs the end it hits, and OnLButtonUp lets
    // it go.
    if (in.count == 2)
    {
        const int hit = HitTest(ground);
        if (hit < 0)
            return true;
        m_drag = m_hover = hit;
        set_capture();
        m_hook.enable(true);
        platform::ui::set_module_cursor(LoadPointMoverOffCursor());
        return true;
    }
    // A repeated click on the first point is swallowed, so it cannot finish a segment of no
    // length. Altitude does not count in the comparison.
    if (in.count > 0 && in.points[in.count - 1] == static_cast<const latlon &>(ground))
        return true;
    in.points[in.count++] = ground;
    // Gives UpdateLine a valid second end before the mouse has moved.
    if (in.count == 1)
        in.points[1] = ground;
    in.UpdateLine(view);
    if (in.count == 2)
    {
        stop_tracking();
        m_hover = 1;
        platform::ui::set_module_cursor(LoadPointMoverOffCursor());
    }
    else
    {
        set_capture();
        m_hook.enable(true);
    }
    UpdateGuidance();
    return true;
}

// If the cursor is off the ground, everything stays at its last position.
void CORVALineSegController::Move(point2i point)
{
    Info &in = *m_info;
    if (in.count == 0)
        return;
    const intrusive_ptr<view3d> &view = active_view3d();
    latlonalt ground;
    if (!detail::tool_ground_at(view, point, ground))
        return;
    if (in.count == 2)
    {
        if (m_drag >= 0)
            in.points[m_drag] = ground;
        else
            m_hover = HitTest(ground);
    }
    else
        in.points[1] = ground;
    in.UpdateLine(view);
}

bool CORVALineSegController::Remove(point2i point)
{
    // A point is not taken back in mid-drag, as m_drag still indexes it.
    if (m_drag >= 0)
        return true;
    Info &in = *m_info;
    if (in.count == 0)
    {
        terminate(true, false);
        return false;
    }
    --in.count;
    // Going from 2 to 1 makes the second end follow the cursor again; going from 1 to 0 clears the
    // line.
    if (in.count == 1)
        Move(point);
    else
    {
        in.UpdateLine(active_view3d());
        stop_tracking();
    }
    m_hover = -1;
    UpdateGuidance();
    return true;
}

bool CORVALineSegController::Term()
{
    Info &in = *m_info;
    if (in.count != 2)
    {
        detail::tool_beep();
        return false;
    }
    in.UpdateLine(active_view3d());
    stop_tracking();
    // A refusal keeps the tool running with both ends in place, so they can be dragged and Return
    // pressed again.
    if (in.validator && !in.validator->Validate(in.points[0], in.points[1]))
        return false;
    terminate(false, false);
    return true;
}

bool CORVALineSegController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    Add(point);
    return true;
}

bool CORVALineSegController::OnLButtonUp(unsigned, point2i)
{
    // Releasing the button after the first click ends nothing: capture and scrolling go on until
    // the second point is placed.
    if (m_drag < 0)
        return false;
    m_drag = -1;
    stop_tracking();
    return true;
}

bool CORVALineSegController::OnCancelMode()
{
    m_drag = -1;
    m_hook.enable(false);
    return true;
}

bool CORVALineSegController::OnRButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    Remove(point);
    return true;
}

bool CORVALineSegController::OnMouseMove(unsigned, point2i point)
{
    Move(point);
    return m_info->count > 0;
}

void CORVALineSegController::OnUpdateEffect(point2i cursor)
{
    Move(cursor);
}

bool CORVALineSegController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
        // A key press carries no position, and Remove needs one to put the provisional end under
        // the cursor.
        Remove(get_cursor_pos());
        return true;
    case platform::VK_RETURN:
        Term();
        return true;
    case platform::VK_ESCAPE:
        terminate(true, false);
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVALineSegController::OnSetCursor(HWND, unsigned, unsigned)
{
    const bool over_end = m_info->count == 2 && (m_drag >= 0 || m_hover >= 0);
    platform::ui::set_module_cursor(over_end ? LoadPointMoverOffCursor() : LoadPlusCursor());
    return true;
}
} // namespace ORVA
