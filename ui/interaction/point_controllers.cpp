// The location tools.
#include <orva/ui/point_controllers.h>

#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

namespace ORVA
{
namespace detail
{
// Stays silent when the thread has no current window table.
void tool_beep()
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        table->message_beep(platform::MB_OK);
}

bool tool_key_down(int virtual_key)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    // As with Win32 GetKeyState, a negative value means that the key is down.
    return table != nullptr && table->get_key_state(virtual_key) < 0;
}

// Returns false for a null view as well as for a point that gives no location, so callers may use
// ground only after true.
bool tool_ground_at(const intrusive_ptr<view3d> &view, point2i point, latlonalt &ground)
{
    return view && view->window_to_latlonalt(platform::POINT{point.x, point.y}, &ground, -2);
}
} // namespace detail

// ---- CORVAPointController ----

CORVAPointController::Info::Info(CORVAModule &owner, const shape_marker_style &style, bool finish, bool track,
                                 const latlon *initial, bool acceptable)
    : module(&owner), location(initial ? *initial : latlon(0, 0)), position(0, 0, 0), finish_on_click(finish),
      track_drag(track), has_initial(initial != nullptr), initial_acceptable(initial != nullptr && acceptable)
{
    marker.create(gls_render_order_last);
    marker.set_style(style);
}

void CORVAPointController::Info::clear()
{
    marker.clear();
}

CORVAPointController::CORVAPointController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    update_guidance();
}

// The copy shares the other's Info, but its hook is built anew and bound to this controller, so
// its callbacks do not go to the original.
CORVAPointController::CORVAPointController(const CORVAPointController &other)
    : CORVAController(other), m_info(other.m_info), m_placed(other.m_placed), m_hook(*other.m_info->module, this, false),
      m_term_key(other.m_term_key)
{
}

CORVAPointController::~CORVAPointController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

void CORVAPointController::update_guidance()
{
    // A placed point outranks an acceptable initial one. The last case offers no Enter, matching
    // OnKeyDown, which then ignores that key.
    if (m_placed)
        set_guidance(kGuideEnterLocation);
    else if (m_info->initial_acceptable)
        set_guidance(kGuideFirstLocationOrEnter);
    else
        set_guidance(kGuideFirstLocation);
}

// Accepts every location. Both the press and the drag ask here before storing, so a narrower rule
// would hold for both.
bool CORVAPointController::is_valid_location(const latlon &)
{
    return true;
}

// Ends capture and hook together. term also calls it when no drag was begun.
void CORVAPointController::stop_tracking()
{
    release_capture();
    m_hook.enable(false);
}

void CORVAPointController::term()
{
    stop_tracking();
    terminate(false, false);
}

bool CORVAPointController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    latlonalt ground;
    // A refused location beeps and leaves the earlier one in place; the press still counts as
    // handled.
    if (!detail::tool_ground_at(active_view3d(), point, ground) || !is_valid_location(ground))
    {
        detail::tool_beep();
        return true;
    }
    Info &in = *m_info;
    in.marker.clear();
    in.location = ground;
    in.position = ground;
    in.screen_point = point;
    // The marker is skipped when this very click ends the tool, since nobody would get to see it.
    if (!in.finish_on_click || in.track_drag)
        in.marker.set_point(active_view3d(), in.location);
    // update_point works only under capture, so without this the later moves would change nothing.
    if (in.track_drag)
    {
        set_capture();
        m_hook.enable(true);
    }
    m_placed = true;
    // Once a point is placed, the initial location is no longer what Enter accepts.
    in.initial_acceptable = false;
    update_guidance();
    // With tracking on, finishing waits for OnLButtonUp, so that the user can still drag the
    // point.
    if (in.finish_on_click && !in.track_drag)
        term();
    return true;
}

// The result says whether a drag is running, not whether the point changed. Over an invalid spot
// the last good location is kept without a beep, and true is still returned.
bool CORVAPointController::update_point(point2i point)
{
    if (!is_captured() || !has_capture())
        return false;
    latlonalt ground;
    if (pt_in_view(point) && detail::tool_ground_at(active_view3d(), point, ground) && is_valid_location(ground))
    {
        Info &in = *m_info;
        in.location = ground;
        in.position = ground;
        in.screen_point = point;
        in.marker.set_point(active_view3d(), in.location);
    }
    return true;
}

bool CORVAPointController::OnMouseMove(unsigned, point2i point)
{
    return update_point(point);
}

// Takes the same path as a mouse move, so a call outside a drag has no effect.
void CORVAPointController::OnUpdateEffect(point2i cursor)
{
    update_point(cursor);
}

bool CORVAPointController::OnLButtonUp(unsigned, point2i point)
{
    // The release position is taken as the last update before tracking stops.
    if (update_point(point))
    {
        stop_tracking();
        update_guidance();
    }
    // m_placed is tested so that releasing after a refused press leaves the tool open for another
    // try.
    if (m_info->finish_on_click && m_placed)
        term();
    return true;
}

bool CORVAPointController::OnLButtonDblClk(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    term();
    return true;
}

bool CORVAPointController::OnRButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    terminate(true, false);
    return true;
}

bool CORVAPointController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (key == platform::VK_BACK || key == platform::VK_ESCAPE)
    {
        // Records which of the two keys cancelled the tool; this has to be done before
        // terminating.
        m_term_key = key;
        terminate(true, false);
        return true;
    }
    if (key == platform::VK_RETURN)
    {
        // initial_acceptable can be true only if an initial location was given, so Enter cannot
        // accept the (0, 0) that Info stores when there was none. With nothing to accept, the key
        // is swallowed.
        if (m_placed || m_info->initial_acceptable)
            term();
        return true;
    }
    return CORVAController::OnKeyDown(key, repeat, flags);
}

bool CORVAPointController::OnSetCursor(HWND, unsigned, unsigned)
{
    platform::ui::set_module_cursor(LoadPlusCursor());
    return true;
}

void CORVAPointController::OnPostStart()
{
    CORVAController::OnPostStart();
    // An initial location is shown even if Enter may not accept it.
    if (m_info->has_initial)
        m_info->marker.set_point(active_view3d(), m_info->location);
}

// ---- CORVAPointsController ----

CORVAPointsController::Info::Info(CORVAModule &owner, const shape_marker_style &style, size_t min_count,
                                  size_t max_count)
    : module(&owner), minimum(min_count), maximum(max_count)
{
    markers.create(gls_render_order_last);
    markers.set_style(style);
}

void CORVAPointsController::Info::clear()
{
    markers.clear();
}

// An empty list clears the markers instead of passing set_points a count of zero.
void CORVAPointsController::Info::update_shape(const intrusive_ptr<view3d> &view)
{
    if (locations.empty())
        markers.clear();
    else
        markers.set_points(view, locations.data(), static_cast<unsigned>(locations.size()));
}

CORVAPointsController::CORVAPointsController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    update_guidance();
}

// Both controllers work on the same Info and so on the same list of locations; only the hook is
// separate.
CORVAPointsController::CORVAPointsController(const CORVAPointsController &other)
    : CORVAController(other), m_info(other.m_info), m_hook(*other.m_info->module, this, false)
{
}

CORVAPointsController::~CORVAPointsController()
{
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

bool CORVAPointsController::is_valid_location(const latlon &)
{
    return true;
}

bool CORVAPointsController::add_location(const latlon &location)
{
    std::vector<latlon> &list = m_info->locations;
    // Only the last location is compared, so clicking one spot twice adds one point, while A, B,
    // C, A can still return to its start.
    if (!list.empty() && list.back() == location)
        return false;
    // A maximum of 0 means no limit.
    if (m_info->maximum != 0 && list.size() >= m_info->maximum)
        return false;
    list.push_back(location);
    return true;
}

// The empty case must come first: with a maximum of 0, an empty list would otherwise look full.
// For minimum 2 and maximum 0, the counts 0, 1 and 2 ask for the first location, the next one, and
// the next one or Enter.
void CORVAPointsController::update_guidance()
{
    const size_t n = m_info->locations.size();
    if (n == 0)
        set_guidance(kGuideFirstLocation);
    else if (n == m_info->maximum)
        set_guidance(kGuideEnterLocation);
    else if (n < m_info->minimum)
        set_guidance(kGuideNextLocation);
    else
        set_guidance(kGuideNextLocationOrEnter);
}

bool CORVAPointsController::add(point2i point)
{
    latlonalt ground;
    if (!detail::tool_ground_at(active_view3d(), point, ground) || !is_valid_location(ground))
    {
        detail::tool_beep();
        return false;
    }
    // A repeated point or a full list is refused without a beep, unlike a spot with no valid
    // location.
    if (!add_location(ground))
        return false;
    // Capture and hook start with the first point and last until the list is emptied or the tool
    // ends.
    set_capture();
    m_info->update_shape(active_view3d());
    update_guidance();
    m_hook.enable(true);
    return true;
}

bool CORVAPointsController::remove_back()
{
    std::vector<latlon> &list = m_info->locations;
    // Stepping back with nothing left ends the tool. This is the one place that passes true for
    // both arguments.
    if (list.empty())
    {
        terminate(true, true);
        return false;
    }
    list.pop_back();
    // With the last point gone the tool returns to its state before the first click, without
    // capture or hook.
    if (list.empty())
    {
        release_capture();
        m_hook.enable(false);
    }
    m_info->update_shape(active_view3d());
    update_guidance();
    return true;
}

bool CORVAPointsController::term()
{
    const Info &in = *m_info;
    // A maximum below the minimum wins: with minimum 3 and maximum 2, two points are enough,
    // because add_location would refuse a third. With maximum 0 the minimum counts.
    const size_t needed = in.maximum != 0 && in.maximum <= in.minimum ? in.maximum : in.minimum;
    if (in.locations.size() < needed)
    {
        detail::tool_beep();
        return false;
    }
    release_capture();
    m_hook.enable(false);
    terminate(false, false);
    return true;
}

bool CORVAPointsController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    add(point);
    return true;
}

// Adds no point of its own: the first press of the double-click has already gone through
// OnLButtonDown. With too few points, term beeps and the tool goes on.
bool CORVAPointsController::OnLButtonDblClk(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    term();
    return true;
}

bool CORVAPointsController::OnRButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    remove_back();
    return true;
}

bool CORVAPointsController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    // Backspace takes back one point, whereas Escape gives up the whole line at once.
    case platform::VK_BACK:
        remove_back();
        return true;
    case platform::VK_RETURN:
        term();
        return true;
    case platform::VK_ESCAPE:
        terminate(true, false);
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVAPointsController::OnSetCursor(HWND, unsigned, unsigned)
{
    platform::ui::set_module_cursor(LoadPlusCursor());
    return true;
}
} // namespace ORVA
