// The shape bases' counting, the overlay shape base's default operations and the mesh-sheet bases.
// The map shape base's own operations are with the shapes.
#include <orva/scene/glshape.h>
#include <orva/scene/mesh_sheet.h>
#include <orva/scene/view3d.h>

namespace ORVA
{
glshape2d_impl::~glshape2d_impl() = default;

void intrusive_ptr_add_ref(glshape_impl *shape) noexcept
{
    shape->reference_count.fetch_add(1, std::memory_order_relaxed);
}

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

mesh_sheet_data::~mesh_sheet_data() = default;
mesh_sheet_handler::~mesh_sheet_handler() = default;
void mesh_sheet_handler::on_activate() {}
} // namespace ORVA
