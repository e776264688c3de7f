// Region level of detail: registration with the view, the scale rule and the per-pane evaluation.
#include <orva/scene/gllod.h>

#include "shapes/draping_passes.h"

#include "glview_impl.h"

#include <cmath>
#include <new>

namespace ORVA
{
// Decides for each pane whether a region is shown, by comparing the eye's scaled distance with two
// limits, and keeps the answers as bits in pane_bits. The handle's setters just store location and
// limits and ask for no redraw, so a new value counts from the next evaluate_regions, which walks
// the view's listeners. A region is registered by bare pointer, so set_view and this destructor
// detach it before the view reference is dropped.
glLOD_impl::~glLOD_impl()
{
    if (view)
        view->detach_listener(this);
    view = nullptr;
}

bool glLOD_impl::shown_at(double d) const noexcept
{
    // The minimum scale is the far limit and belongs to the range; the maximum is the near limit
    // and does not. With min 5000 and max 1000, a distance of 5000 is shown and 1000 is not. A
    // limit of 0 or less is off.
    return (min_view_scale <= 0 || d <= min_view_scale) && (max_view_scale <= 0 || d > max_view_scale);
}

void glLOD_impl::evaluate(int pane, const point_3<double> &eye, double scale_factor) noexcept
{
    // One bit of a 32-bit mask per pane: a shift by 32 or more, or by a negative number, would be
    // undefined.
    if (pane < 0 || pane >= 32)
        return;
    bool shown = true;
    if (min_view_scale > 0 || max_view_scale > 0)
    {
        const double dx = eye.x - location.x, dy = eye.y - location.y, dz = eye.z - location.z;
        shown = shown_at(std::sqrt(dx * dx + dy * dy + dz * dz) * scale_factor);
    }
    if (shown)
        pane_bits |= 1u << pane;
    else
        pane_bits &= ~(1u << pane);
}

void intrusive_ptr_add_ref(glLOD_impl *p) noexcept
{
    p->reference_count.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(glLOD_impl *p) noexcept
{
    // The acquire-release order lets the thread that takes the count from 1 to 0 see the writes
    // made before the other releases, ahead of the delete.
    if (p->reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete p;
}

bool glLOD::create()
{
    if (m_impl)
        return true;
    try
    {
        m_impl = new glLOD_impl;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

bool glLOD::set_view(const intrusive_ptr<view3d> &view)
{
    if (!m_impl)
        return false;
    glLOD_impl &s = *m_impl;
    if (s.view.get() == view.get())
        return true;
    if (s.view)
        s.view->detach_listener(&s);
    s.view = view;
    if (view)
        view->attach_listener(&s);
    return true;
}

bool glLOD::set_location(const latlon &position)
{
    if (!m_impl)
        return false;
    m_impl->location = detail::sphere_point(position, 0);
    return true;
}

bool glLOD::set_min_view_scale(int scale)
{
    if (!m_impl)
        return false;
    m_impl->min_view_scale = scale;
    return true;
}

bool glLOD::set_max_view_scale(int scale)
{
    if (!m_impl)
        return false;
    m_impl->max_view_scale = scale;
    return true;
}

void detail::evaluate_regions(view3d &view, int pane, const point_3<double> &eye, double scale_factor)
{
    auto *v = dynamic_cast<glview_impl *>(&view);
    if (v == nullptr)
        return;
    ex_lock guard(v->listener_lock);
    // The view's listener list is its list of regions.
    for (view3d_listener *l = v->listener_first; l != nullptr; l = l->listener_next)
        static_cast<glLOD_impl *>(l)->evaluate(pane, eye, scale_factor);
}
} // namespace ORVA
