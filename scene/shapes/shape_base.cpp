// The shape base: the handle members, the change protocol, binding to a view, the style copy of the
// highlight shapes and the animation timer.
#include "shapes/shape_base.h"

#include "glview_impl.h"

namespace ORVA
{
// --- implementation base ---

glshape_impl::~glshape_impl()
{
    if (view)
    {
        view->detach_shape(this);
        view->redraw();
    }
}

void glshape_impl::build_tile_overlay(detail::tile_overlay_context &) {}
void glshape_impl::release_buffers() {}

void glshape_impl::set_alpha(float alpha)
{
    change(color[3], alpha);
}

void glshape_impl::changed()
{
    // A shape without a view has nothing to refresh: its fields are already set and count once it
    // is attached.
    if (!view)
        return;
    // The view hears of a cached shape's change before the redraw is asked for; other shapes need
    // just the redraw.
    if (cached())
        view->shape_changed(this);
    view->redraw();
}

void glshape_impl::set_view(const intrusive_ptr<view3d> &new_view)
{
    if (new_view.get() == view.get())
    {
        // Setting the same view again works as a refresh: a cached shape is reported as changed,
        // and attached again if the view answers false.
        if (cached() && view && !view->shape_changed(this))
            view->attach_shape(this);
    }
    else
    {
        // The detach has to go through the old pointer, as the assignment below may drop the last
        // reference to that view.
        if (view)
            view->detach_shape(this);
        view = new_view;
        if (view)
            view->attach_shape(this);
    }
    if (view)
        view->redraw();
}

bool glshape_impl::set_color(const color_4<float> &c)
{
    // An equal colour succeeds without a redraw. A NaN component never compares equal, so such a
    // colour counts as a change on each call.
    if (color[0] == c.r && color[1] == c.g && color[2] == c.b && color[3] == c.a)
        return true;
    color[0] = c.r;
    color[1] = c.g;
    color[2] = c.b;
    color[3] = c.a;
    changed();
    return true;
}

void glshape_impl::copy_style_to(glshape_impl &target, const color_4<uint8_t> &c)
{
    // Bytes become fractions of 1: 255 gives 1.0 and 51 gives 0.2.
    target.color[0] = float(c.r / 255.0);
    target.color[1] = float(c.g / 255.0);
    target.color[2] = float(c.b / 255.0);
    target.color[3] = float(c.a / 255.0);
    // These fields are written directly, without the change protocol; the set_view at the end
    // brings the refresh.
    target.bounds = bounds;
    target.level_min = level_min;
    target.level_max = level_max;
    target.floating_ratio = floating_ratio;
    target.pane_mask = pane_mask;
    target.visible = visible;
    if (!view)
        return;
    // If the target is already in this view, set_view takes its refresh branch, so the copied
    // style still shows. When the source has no view, the target keeps its own and no redraw is
    // asked for.
    target.set_view(view);
}

// --- handle ---

glshape::glshape() noexcept = default;
glshape::glshape(const glshape &other) noexcept = default;
glshape::glshape(glshape &&other) noexcept : m_impl(std::move(other.m_impl)) {}
glshape::~glshape() = default;

glshape &glshape::operator=(const glshape &other) noexcept
{
    m_impl = other.m_impl;
    return *this;
}

glshape &glshape::operator=(glshape &&other) noexcept
{
    // Two handles on the same implementation, or a handle moved to itself, stay as they are: the
    // source is not emptied in that case.
    if (m_impl.get() == other.m_impl.get())
        return *this;
    m_impl = std::move(other.m_impl);
    return *this;
}

bool glshape::detach()
{
    if (!m_impl)
        return false;
    // Drops this handle's reference and nothing else. The implementation leaves its view in its
    // destructor, once the last reference is gone.
    m_impl = nullptr;
    return true;
}

bool glshape::set_visible(bool visible)
{
    return m_impl && m_impl->change(m_impl->visible, visible);
}

bool glshape::is_visible() const
{
    return m_impl && m_impl->visible;
}

bool glshape::set_color(const color_4<float> &c)
{
    return m_impl && m_impl->set_color(c);
}

bool glshape::get_color(color_4<float> &c) const
{
    if (!m_impl)
        return false;
    c = {m_impl->color[0], m_impl->color[1], m_impl->color[2], m_impl->color[3]};
    return true;
}

bool glshape::set_level(unsigned minimum, unsigned maximum)
{
    if (!m_impl)
        return false;
    if (m_impl->level_min == minimum && m_impl->level_max == maximum)
        return true;
    m_impl->level_min = minimum;
    m_impl->level_max = maximum;
    m_impl->changed();
    return true;
}

bool glshape::set_floating_ratio(double ratio)
{
    return m_impl && m_impl->change(m_impl->floating_ratio, ratio);
}

bool glshape::set_alpha(float alpha)
{
    if (!m_impl)
        return false;
    m_impl->set_alpha(alpha);
    return true;
}

bool glshape::set_pane_mask(int mask)
{
    return m_impl && m_impl->change(m_impl->pane_mask, int32_t(mask));
}

int glshape::pane_mask() const
{
    // An empty handle answers -1, which is also the value of a mask with all bits set.
    return m_impl ? m_impl->pane_mask : -1;
}

bool glshape::modify_draw_order(const glshape &other)
{
    if (!m_impl)
        return false;
    view3d *v = m_impl->view.get();
    // An empty other handle passes null on to the view, while a shape of another view, or of none,
    // moves nothing. The result is true in these cases too; false means that this handle is empty.
    if (v != nullptr && (!other.m_impl || other.m_impl->view.get() == v))
    {
        if (v->move_shape_before(m_impl.get(), other.m_impl.get()))
            v->redraw();
    }
    return true;
}

bool glshape::modify_draw_order_bottom()
{
    if (!m_impl)
        return false;
    if (view3d *v = m_impl->view.get(); v != nullptr && v->move_shape_to_bottom(m_impl.get()))
        v->redraw();
    return true;
}

// --- animation timer ---

void detail::animation_timer::set_running(bool on)
{
    // The running flag makes repeated calls harmless to the count. The view must stay the same
    // while the timer runs, because the later stop lowers the count of whichever view is held
    // then.
    if (!view || running == on)
        return;
    auto *v = dynamic_cast<glview_impl *>(view.get());
    if (v == nullptr)
        return;
    platform::window_host *host = v->host();
    if (on)
    {
        // The shapes of a view share one timer: the first to run (count 0 to 1) starts it, and a
        // second one just raises the count to 2.
        if (v->animated_shapes == 0 && host != nullptr && v->window != nullptr)
            host->set_timer(v->window, kShapeAnimationTimer, kShapeAnimationPeriod);
        ++v->animated_shapes;
    }
    else
    {
        // Only the step from 1 to 0 stops the timer. The test before the decrement keeps the count
        // from going below zero.
        if (v->animated_shapes > 0 && --v->animated_shapes == 0 && host != nullptr && v->window != nullptr)
            host->kill_timer(v->window, kShapeAnimationTimer);
    }
    running = on;
}
} // namespace ORVA
