// The parts-edit tool.
#include <orva/ui/parts_edit_controller.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/view3d.h>
#include <orva/ui/cursors.h>
#include <orva/ui/module.h>
#include <orva/ui/point_controllers.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
CORVAPartsEditController::Info::Info(CORVAModule &owner, gls_parts &edited, const color_4<float> &first,
                                     const color_4<float> &second, const color_4<float> &third)
    : module(&owner), colours{first, second, third}, place(0, 0, 0), model(&edited)
{
    corner_markers.create(gls_render_order_last);
    corner_markers.set_color(second, third);
    turn_handle.create(gls_render_order_last);
    turn_handle.set_color(color_4<float>{0, 1, 0, 1}, third);
    height_handle.create(gls_render_order_last);
    height_handle.set_color(color_4<float>{1, 1, 0, 1}, third);
    line.create(false, gls_render_order_default);
    // The box holds zeros until a controller's read_box fills it from the model.
    line.set_color(first);
    for (point_3<double> &p : box)
        p = point_3<double>{0, 0, 0};
}

// The height offset is reset with the shapes, so the height handle starts again at its base
// distance.
void CORVAPartsEditController::Info::clear()
{
    corner_markers.clear();
    line.clear();
    turn_handle.clear();
    height_handle.clear();
    height_offset = 0;
}

CORVAPartsEditController::CORVAPartsEditController(Info &info)
    : CORVAController(*info.module), m_info(&info), m_hook(*info.module, this, false)
{
    // The order matters: the handle distance comes from the corners just read, and update_shape
    // needs that distance to place the handles.
    read_box();
    // Takes the larger of the two spans between corners 0 and 2, in degrees: 0.002 in longitude
    // and 0.001 in latitude give 0.002. It is not recomputed during a drag, so the handles keep
    // their distance while the model turns.
    const latlonalt &c0 = info.corners[0], &c2 = info.corners[2];
    info.handle_distance =
        std::max(std::fabs(c0.longitude - c2.longitude), std::fabs(c0.latitude - c2.latitude));
    update_shape();
}

CORVAPartsEditController::~CORVAPartsEditController()
{
    // The timer would otherwise tick into a controller that is gone.
    if (m_hook.is_scrolling())
        m_hook.enable(false);
}

void CORVAPartsEditController::read_box()
{
    Info &in = *m_info;
    in.model->get_bounds(in.box, sizeof in.box);
    for (int i = 0; i < 8; ++i)
        g2bl(in.box[i], in.corners[i]);
}

// Rebuilds the outline and both handles from the model's present place, so it has to follow each
// change to the model or to height_offset.
void CORVAPartsEditController::update_shape()
{
    Info &in = *m_info;
    const intrusive_ptr<view3d> &view = active_view3d();
    vector_3<double> offset{0, 0, 0};
    degree_2<double> heading{0};
    in.model->get_place(in.place, offset, heading);
    // place keeps the altitude without the lift: a model at 30 with an offset of 10 is stored as
    // 20. drag_to adds the offset back before placing the model.
    in.place.altitude -= in.height_offset;
    in.heading = heading.value;
    read_box();
    in.footprint.assign(in.corners, in.corners + 4);
    in.corner_markers.set_points(view, in.footprint.data(), 4);
    // Heading is measured from east towards north: at 0 the turn handle lies d east of the place,
    // at 90 it lies d north.
    const double h = in.heading * latlon_pi / 180, d = in.handle_distance;
    in.turn_position = latlon(in.place.latitude + std::sin(h) * d, in.place.longitude + std::cos(h) * d);
    // The handle's distance east shows the offset, 50 units to each d. With d = 0.002, an offset
    // of 0 puts it at 0.002 and an offset of 25 at 0.003.
    in.height_position = latlon(in.place.latitude, in.place.longitude + d + d * in.height_offset / 50);
    in.turn_handle.set_point(view, in.turn_position);
    in.height_handle.set_point(view, in.height_position);
}

// Returns and stores the same kind: 0 nothing, 1 the body, 2 the turn handle, 3 the height handle.
// The handles are tested before the footprint, so they can still be grabbed where they lie over
// it.
int CORVAPartsEditController::hittest(const latlonalt &position, hittest_info &hit)
{
    hit = hittest_info{};
    const intrusive_ptr<view3d> &view = active_view3d();
    if (!view)
        return 0;
    const double t = view->ground_angle(8.0, position.altitude, -2);
    const Info &in = *m_info;
    if (position.distance(in.turn_position) < 2 * t)
        hit.kind = 2;
    else if (position.distance(in.height_position) < 2 * t)
        hit.kind = 3;
    else if (in.footprint.contains(position))
    {
        hit.kind = 1;
        hit.grab = position;
        // The distance from the grabbed spot to the model's place is kept, so the model does not
        // jump to the cursor. Grabbing at latitude 35.000 with the place at 35.001 and moving to
        // 35.010 gives 35.011.
        hit.offset = latlonalt(in.place.latitude - position.latitude, in.place.longitude - position.longitude,
                               in.place.altitude - position.altitude);
    }
    return hit.kind;
}

// Applies the grabbed kind to a copy of the current placing, sends it to the model, then lets
// update_shape read the result back. With no drag it leaves the model alone.
void CORVAPartsEditController::drag_to(const latlonalt &position)
{
    Info &in = *m_info;
    latlonalt model_place(in.place, in.place.altitude + in.height_offset);
    double heading = in.heading;
    const double d = in.handle_distance;
    switch (m_drag.kind)
    {
    case 1:
        // The altitude is the ground under the cursor plus the lift, so a moved model keeps its
        // height offset over uneven ground.
        model_place = latlonalt(position.latitude + m_drag.offset.latitude,
                                position.longitude + m_drag.offset.longitude, position.altitude + in.height_offset);
        break;
    case 2:
        // Inverse of the turn handle's placing in update_shape: a cursor due north of the place
        // gives 90, one due south gives -90.
        heading = std::atan2(position.latitude - in.place.latitude, position.longitude - in.place.longitude) * 180 /
                  latlon_pi;
        model_place.altitude = position.altitude + in.height_offset;
        break;
    case 3:
        // The offset is found by dividing by d, so a model without any span cannot be lifted this
        // way.
        if (d <= 0)
            return;
        // Inverse of the height handle's placing: with d = 0.002 and the cursor 0.003 east, the
        // offset is 25. A cursor nearer than d gives a negative offset.
        in.height_offset = (position.longitude - in.place.longitude - d) * 50 / d;
        model_place.altitude = in.place.altitude + in.height_offset;
        break;
    default:
        return;
    }
    in.model->set_place(active_view3d(), model_place, vector_3<double>{0, 0, 0}, degree_2<double>{heading}, 0);
    update_shape();
}

bool CORVAPartsEditController::OnLButtonDown(unsigned, point2i point)
{
    // Clearing first means that a press which grabs nothing leaves no drag behind for OnMouseMove
    // to continue.
    m_drag = hittest_info{};
    if (!pt_in_view(point))
        return false;
    latlonalt ground;
    if (!detail::tool_ground_at(active_view3d(), point, ground))
    {
        detail::tool_beep();
        return false;
    }
    if (hittest(ground, m_drag) == 0)
        return false;
    set_capture();
    m_hook.enable(true);
    return true;
}

bool CORVAPartsEditController::OnMouseMove(unsigned, point2i point)
{
    latlonalt ground;
    if (!pt_in_view(point) || !detail::tool_ground_at(active_view3d(), point, ground))
        return false;
    // Without a drag only the hover state is refreshed, which OnSetCursor reads; the move is
    // reported as unhandled.
    if (m_drag.kind == 0)
    {
        hittest(ground, m_hover);
        return false;
    }
    drag_to(ground);
    return true;
}

bool CORVAPartsEditController::OnLButtonUp(unsigned, point2i)
{
    if (m_drag.kind == 0)
        return false;
    m_drag = hittest_info{};
    update_shape();
    release_capture();
    m_hook.enable(false);
    return true;
}

bool CORVAPartsEditController::OnSetCursor(HWND, unsigned, unsigned)
{
    // Indexed by hit kind, so the order must match the values hittest returns. The clamp keeps the
    // index inside the four entries.
    static HCURSOR (*const loaders[4])() = {LoadArrowNormalCursor, LoadMoverCursor, LoadPlusCursor,
                                            LoadPointMoverOffCursor};
    platform::ui::set_module_cursor(loaders[std::clamp(m_hover.kind, 0, 3)]());
    return true;
}

// Finishes with the result kept, passing false where the Escape and Backspace path passes true.
// Capture and hook are let go before the controller is terminated.
void CORVAPartsEditController::term()
{
    release_capture();
    m_hook.enable(false);
    terminate(false, false);
}

bool CORVAPartsEditController::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    switch (key)
    {
    case platform::VK_BACK:
    case platform::VK_ESCAPE:
        terminate(true, false);
        return true;
    case platform::VK_RETURN:
        term();
        return true;
    default:
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
}

bool CORVAPartsEditController::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    if (key == platform::VK_CONTROL)
        return true;
    return CORVAController::OnKeyUp(key, repeat, flags);
}
} // namespace ORVA
