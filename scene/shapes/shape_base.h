// What the shape classes share behind their handles: making an implementation in a handle, and the
// animation timer record of the animated shapes.
#pragma once

#include <orva/scene/glshape.h>
#include <orva/scene/view3d.h>

#include <new>
#include <utility>

namespace ORVA::detail
{
// The create step of every handle: a handle that holds an implementation keeps it; otherwise a new
// one is made (false, the handle empty, when memory runs out).
template <class Impl, class... Args> bool create_shape(intrusive_ptr<glshape_impl> &handle, Args &&...args)
{
    if (handle)
        return true;
    try
    {
        handle = new Impl(std::forward<Args>(args)...);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The view's 200 ms timer of animated shapes, identifier -253, runs while one of them runs.
inline constexpr intptr_t kShapeAnimationTimer = -253;
inline constexpr uint32_t kShapeAnimationPeriod = 200;

// A member of an animated shape: its view and whether it counts among the view's running ones.
struct animation_timer
{
    intrusive_ptr<view3d> view;
    bool running = false;

    animation_timer() = default;
    animation_timer(const animation_timer &) = delete;
    animation_timer &operator=(const animation_timer &) = delete;
    ~animation_timer() { set_running(false); }

    void set_running(bool on);
};
} // namespace ORVA::detail
