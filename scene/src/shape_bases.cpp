// The shape bases' counting, the overlay shape base's default operations and the mesh-sheet bases.
// The map shape base's own operations are with the shapes.
#include <orva/scene/glshape.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/view3d.h>

namespace ORVA
{
// While this is true, redraw() of an overlay shape does nothing, so changes made in that time
// request no new frame.
bool detail::overlay_hook_running = false;

// The view is told to drop the shape before its memory goes.
glshape2d_impl::~glshape2d_impl()
{
    if (view)
    {
        view->detach_overlay_shape(this);
        redraw();
    }
}

void glshape2d_impl::set_alpha(float alpha)
{
    change(color[3], alpha);
}

void glshape2d_impl::redraw() const
{
    if (view && !detail::overlay_hook_running)
        view->redraw();
}

// A shape without a view has nobody to tell; its new values simply stay in its fields.
void glshape2d_impl::changed()
{
    if (!view)
        return;
    view->overlay_shape_changed(this);
    redraw();
}

// Detaches from the old view before view is overwritten, as the old pointer is needed for that.
// Passing the current view only redraws, and null leaves the shape detached.
void glshape2d_impl::set_view(const intrusive_ptr<view3d> &new_view)
{
    if (new_view.get() != view.get())
    {
        if (view)
            view->detach_overlay_shape(this);
        view = new_view;
        if (view)
            view->attach_overlay_shape(this);
    }
    redraw();
}

bool glshape2d_impl::set_color(const color_4<float> &c)
{
    // Exact comparison, so setting the same colour again causes no notification or redraw; the
    // result is true either way.
    if (color[0] == c.r && color[1] == c.g && color[2] == c.b && color[3] == c.a)
        return true;
    color[0] = c.r;
    color[1] = c.g;
    color[2] = c.b;
    color[3] = c.a;
    changed();
    return true;
}

void intrusive_ptr_add_ref(glshape_impl *shape) noexcept
{
    shape->reference_count.fetch_add(1, std::memory_order_relaxed);
}

// The release that brings the count from 1 to 0 deletes the shape. The acquire-release order makes
// other threads' earlier writes visible to the deleting one.
void intrusive_ptr_release(glshape_impl *shape) noexcept
{
    if (shape->reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete shape;
}

void intrusive_ptr_add_ref(glshape2d_impl *shape) noexcept
{
    shape->reference_count.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(glshape2d_impl *shape) noexcept
{
    if (shape->reference_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete shape;
}

mesh_sheet_data::mesh_sheet_data() = default;
mesh_sheet_data::~mesh_sheet_data() = default;
mesh_sheet_handler::mesh_sheet_handler() = default;
mesh_sheet_handler::~mesh_sheet_handler() = default;
void mesh_sheet_handler::on_activate() {}

namespace
{
// The channel's bit; the channel is taken modulo 32 so that the shift stays defined.
uint32_t channel_bit(int channel) noexcept
{
    return 1u << (static_cast<uint32_t>(channel) & 31u);
}
} // namespace

bool mesh_sheet_handler::is_active() const noexcept
{
    return active_mask != 0;
}

bool mesh_sheet_handler::is_active(int channel) const noexcept
{
    return (active_mask & channel_bit(channel)) != 0;
}

// Adds one channel and keeps the others: mask 1 with channel 2 becomes 5. Channel 33 is the same
// bit as channel 1.
void mesh_sheet_handler::activate(int channel)
{
    do_activate(static_cast<int>(active_mask | channel_bit(channel)));
}

void mesh_sheet_handler::deactivate(int channel)
{
    do_activate(static_cast<int>(active_mask & ~channel_bit(channel)));
}

void mesh_sheet_handler::do_activate(int mask)
{
    // on_activate() runs only on a real change of the mask, and after the new mask is stored, so a
    // handler can query is_active() in it.
    if (static_cast<uint32_t>(mask) == active_mask)
        return;
    active_mask = static_cast<uint32_t>(mask);
    on_activate();
}
} // namespace ORVA
