// What the shape classes share behind their handles: making an implementation in a handle, reaching
// it, asking for a redraw, and the animation timer record of the animated shapes.
#pragma once

#include <orva/scene/draw_context.h>
#include <orva/scene/glshape.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view3d.h>

#include <algorithm>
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

// The implementation behind a handle, as the class of the handle's shape.
template <class Impl> Impl *impl_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<Impl *>(p.get());
}
template <class Impl> Impl *impl_of(const glshape &s) noexcept
{
    return static_cast<Impl *>(s.impl());
}

// A changed shape shows at its view's next frame.
inline void redraw(glshape_impl &s)
{
    if (s.view)
        s.view->redraw();
}

// A shape that set GL material and state itself leaves the context's record of the applied ones stale.
inline void forget_applied(draw_context &c) noexcept
{
    c.applied_material = 0;
    c.applied_state = 0;
}

inline void set_material_color(material_state &m, const float *color)
{
    m.mask |= kMaterialColor;
    std::copy(color, color + 4, m.color);
}

inline bool same(const color_4<float> &a, const color_4<float> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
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
