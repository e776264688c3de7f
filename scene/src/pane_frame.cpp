// A pane's share of a window frame: its camera made ready for the viewport and applied. The scene
// pass draws into it once its camera is set.
#include "glview_impl.h"

#include <orva/scene/view_geometry.h>

namespace ORVA
{
namespace
{
// The viewport record holds (left, bottom, right, top) in GL window coordinates.
bool empty_viewport(const platform::RECT &v) noexcept
{
    return v.right <= v.left || v.bottom <= v.top;
}
} // namespace

bool view_pane::prepare_frame(detail::pane_frame &frame, const platform::RECT &pane_rect,
                              const platform::RECT &vp, int)
{
    if (!visible() || empty_viewport(vp) || !has_cameras())
        return false;
    const int viewport_record[4] = {vp.left, vp.top, vp.right, vp.bottom};
    const int window_rect[4] = {pane_rect.left, pane_rect.top, pane_rect.right, pane_rect.bottom};
    cam().camera().prepare_frame(cam(), viewport_record, window_rect);
    detail::camera_setup(cam());
    frame.context->camera = &cam();
    return true;
}

bool view_pane::draw_scene(detail::pane_frame &frame, const platform::RECT &vp, detail::time_budget &)
{
    if (!visible() || empty_viewport(vp) || !has_cameras())
        return false;
    frame_time = *frame.frame_time;
    detail::camera_setup(cam());
    frame.context->camera = &cam();
    frame.context->pane = this;
    return true;
}
} // namespace ORVA
