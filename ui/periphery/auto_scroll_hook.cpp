// The auto-scroll hook of the map tools.
#include <orva/ui/auto_scroll_hook.h>
#include <orva/scene/view3d.h>

#include <cmath>
#include <cstdint>

namespace ORVA
{
CORVAAutoScrollHook::CORVAAutoScrollHook(CORVAModule &module, CORVAController *controller, bool enabled)
    : CORVAControllerHook(module, controller, enabled)
{
}

CORVAAutoScrollHook::~CORVAAutoScrollHook()
{
    stop_timer();
}

// The flag keeps repeated mouse moves outside the view from setting the timer again.
void CORVAAutoScrollHook::start_timer()
{
    if (m_scrolling)
        return;
    set_timer(kTimerId, kTimerPeriodMs);
    m_scrolling = true;
}

void CORVAAutoScrollHook::stop_timer()
{
    if (!m_scrolling)
        return;
    kill_timer(kTimerId);
    m_scrolling = false;
}

// Enabling starts no timer; the next mouse move outside the view does.
void CORVAAutoScrollHook::enable(bool enabled)
{
    if (!enabled)
        stop_timer();
    CORVAControllerHook::enable(enabled);
}

bool CORVAAutoScrollHook::OnMouseMove(unsigned, point2i point)
{
    rect2i r{};
    if (!ctrlr().get_view_rect(r))
        return false;
    // The right and bottom edges count as outside.
    const bool inside = point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    if (inside)
    {
        stop_timer();
        return false;
    }
    start_timer();
    // Screen y grows downwards, the camera's upwards.
    double dx = point.x - (r.left + r.right) / 2;
    double dy = (r.top + r.bottom) / 2 - point.y;
    // Scaling to length 1 makes the direction independent of the distance. For a view of 0,0 to
    // 800,600 and the pointer at 700,-100, dx is 300, dy 400 and the length 500, giving 0.6, 0.8.
    const double length = std::sqrt(dx * dx + dy * dy);
    // An empty view rectangle can put the outside pointer exactly on the centre.
    if (length != 0)
    {
        dx /= length;
        dy /= length;
    }
    m_direction[0] = dx;
    m_direction[1] = dy;
    return false;
}

// Each tick reuses the last stored direction, so scrolling goes on while the mouse rests outside.
bool CORVAAutoScrollHook::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return false;
    if (m_scrolling)
        if (const auto &view = active_view3d())
            view->camera_move_by(m_direction, 0, static_cast<int64_t>(reinterpret_cast<intptr_t>(this)));
    return true;
}
} // namespace ORVA
