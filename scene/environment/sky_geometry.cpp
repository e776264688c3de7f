#include "sky_geometry.h"

#include <orva/scene/view_geometry.h>

#include <algorithm>

namespace ORVA::detail
{
bool frustum::all_outside(const point_3<double> *points, size_t n) const
{
    if (count == 0)
        return false;
    if (n == 0)
        return true;
    for (int i = 0; i < count; ++i)
    {
        const plane &p = planes[i];
        const bool outside =
            std::none_of(points, points + n, [&](const point_3<double> &q) { return p.value(q) >= 0; });
        if (outside)
            return true;
    }
    return false;
}

void copy_camera_record(camera_state &d, const camera_state &s)
{
    if (&d == &s)
        return;
    d.debug_diagram = s.debug_diagram;
    d.pane = s.pane;
    std::copy(std::begin(s.viewport), std::end(s.viewport), d.viewport);
    std::copy(std::begin(s.window_rect), std::end(s.window_rect), d.window_rect);
    d.aspect = s.aspect;
    d.frame_pose = s.frame_pose;
    d.pose = s.pose;
    d.held_pose = s.held_pose;
    d.view_direction = s.view_direction;
    d.eye = s.eye;
    d.target = s.target;
    d.up = s.up;
    d.near_distance = s.near_distance;
    d.far_distance = s.far_distance;
    d.view_extent_angle = s.view_extent_angle;
    d.pixel_factor = s.pixel_factor;
    d.changed = s.changed;
    d.animation_type = s.animation_type;
    d.animation_start = s.animation_start;
    d.animation_last = s.animation_last;
    d.animation_duration = s.animation_duration;
    d.start_pose = s.start_pose;
    d.target_pose = s.target_pose;
    d.peak_radius = s.peak_radius;
    d.flags = s.flags;
    d.globe_radius = s.globe_radius;
    d.frustum = s.frustum;
    d.world_to_window = s.world_to_window;
    d.window_to_world = s.window_to_world;
    d.world_to_viewport = s.world_to_viewport;
    std::copy(std::begin(s.bookmarks), std::end(s.bookmarks), d.bookmarks);
    d.camera_kind = s.camera_kind;
    // intrusive_ptr assignment counts the new reference up and releases the old one.
    std::copy(std::begin(s.cameras), std::end(s.cameras), d.cameras);
}
} // namespace ORVA::detail
