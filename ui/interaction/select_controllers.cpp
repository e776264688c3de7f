// The selection tools.
#include <orva/ui/select_controllers.h>

#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>
#include <orva/ui/point_controllers.h>

#include <platform/ui/cursors.h>

namespace ORVA
{
// ---- CORVASelectController ----

CORVASelectController::CORVASelectController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
}

// The copy shares the Info of the original, so a pick made through either one lands in the same
// result. The hook is built anew because it is tied to the controller it serves.
CORVASelectController::CORVASelectController(const CORVASelectController &other)
    : CORVAController(other), m_info(other.m_info), m_hook(*other.m_info->module, this, false)
{
}

CORVASelectController::~CORVASelectController()
{
    // A hook that is still scrolling holds on to this controller, so it is switched off before the
    // object goes.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

// Ends the tool as finished. Capture and hook are let go first, so that neither is still active
// when terminate runs.
void CORVASelectController::term()
{
    release_capture();
    m_hook.enable(false);
    terminate(false, false);
}

// A click in the view is taken even when the pick finds nothing. The tool then stays active and
// the user can click again. Only a hit is copied to m_info->result and ends it.
bool CORVASelectController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view)
        return false;
    pick_hit hit;
    pick_request request;
    request.x = point.x;
    request.y = point.y;
    request.record = &hit;
    if (view->pick(request))
    {
        m_info->result = hit;
        terminate(false, false);
    }
    return true;
}

bool CORVASelectController::OnLButtonUp(unsigned, point2i)
{
    return false;
}

// Finishes without a new pick: m_info->result keeps whatever an earlier click stored.
bool CORVASelectController::OnLButtonDblClk(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    term();
    return true;
}

bool CORVASelectController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
    case platform::VK_ESCAPE:
        // The first argument tells a cancel (true) from a normal finish (false, as in term).
        terminate(true, false);
        return true;
    case platform::VK_RETURN:
        term();
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVASelectController::OnSetCursor(HWND, unsigned, unsigned)
{
    platform::ui::set_module_cursor(LoadPlusCursor());
    return true;
}

// ---- CORVASelectObjectController ----

CORVASelectObjectController::SelectInfo::~SelectInfo() = default;

// By default Return does not finish the selection. A derived SelectInfo returns true here to let
// OnKeyDown end the tool.
bool CORVASelectObjectController::SelectInfo::OnEnter()
{
    return false;
}

// True means there is no earlier step to return to, so back() cancels the tool.
bool CORVASelectObjectController::SelectInfo::OnBack()
{
    return true;
}

CStringW CORVASelectObjectController::SelectInfo::GetGuidanceText()
{
    CStringW text;
    text.LoadString(kGuideSelectObject);
    return text;
}

CORVASelectObjectController::CORVASelectObjectController(Info &info, SelectInfo &select)
    : CORVAController(*info.module), m_info(&info), m_select(&select)
{
}

void CORVASelectObjectController::UpdateGuidance()
{
    const CStringW text = m_select->GetGuidanceText();
    // The flag lets the first text through even when it is empty and equals the stored one. Later
    // calls pass on changed texts only.
    if (m_has_guidance && text == m_last_guidance)
        return;
    m_last_guidance = text;
    m_has_guidance = true;
    set_guidance(text);
}

void CORVASelectObjectController::OnStart()
{
    CORVAController::OnStart();
    UpdateGuidance();
}

// Fills the request only when there is ground under the point. On false it stays as the caller
// made it.
bool CORVASelectObjectController::make_request(point2i point, HitTestRequest &request)
{
    const intrusive_ptr<view3d> &view = active_view3d();
    latlonalt ground;
    if (!detail::tool_ground_at(view, point, ground))
        return false;
    request.point = point;
    request.position = ground;
    // The tolerance is an angle on the ground, taken at the altitude of the point hit, so it
    // follows the view's scale.
    request.tolerance = 2 * view->ground_angle(5.0, ground.altitude, -2);
    request.pane = -2;
    return true;
}

bool CORVASelectObjectController::OnLButtonDown(unsigned, point2i point)
{
    if (!pt_in_view(point))
        return false;
    HitTestRequest request{};
    if (!make_request(point, request))
    {
        detail::tool_beep();
        return false;
    }
    // On a miss the click is not taken, and OnSelect is never called without a hit.
    if (!m_select->HitTest(request))
        return false;
    // False from OnSelect means that more input is wanted: the tool stays and the guidance moves
    // on to the next step.
    if (m_select->OnSelect())
        terminate(false, false);
    else
        UpdateGuidance();
    return true;
}

void CORVASelectObjectController::Move(point2i point)
{
    if (!pt_in_view(point))
        return;
    HitTestRequest request{};
    // The result of HitTest is passed on for misses too, so hover ends when the cursor leaves an
    // object. Without ground under the cursor, hover stays as it was.
    if (make_request(point, request))
        m_select->SetHover(m_select->HitTest(request));
}

bool CORVASelectObjectController::OnMouseMove(unsigned key_flags, point2i point)
{
    // Navigation of the view goes on: the move is never taken.
    if (!(key_flags & platform::MK_LBUTTON))
        Move(point);
    return false;
}

void CORVASelectObjectController::OnUpdateEffect(point2i cursor)
{
    Move(cursor);
}

// Shared by the right button and Backspace. It returns true when the tool was cancelled, false
// when only one step was undone.
bool CORVASelectObjectController::back()
{
    if (m_select->OnBack())
    {
        terminate(true, false);
        return true;
    }
    UpdateGuidance();
    return false;
}

bool CORVASelectObjectController::OnRButtonDown(unsigned, point2i)
{
    return back();
}

bool CORVASelectObjectController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
        return back();
    case platform::VK_RETURN:
        if (m_select->OnEnter())
        {
            terminate(false, false);
            return true;
        }
        UpdateGuidance();
        return false;
    case platform::VK_ESCAPE:
        terminate(true, false);
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVASelectObjectController::OnSetCursor(HWND, unsigned, unsigned)
{
    HitTestRequest request{};
    // The order matters: HitTest needs a filled request, and UpdateCursor is asked only over a
    // hit. Otherwise false leaves the cursor to others.
    return make_request(get_cursor_pos(), request) && m_select->HitTest(request) && m_select->UpdateCursor();
}
} // namespace ORVA
