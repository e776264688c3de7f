// The view's drawing resources that every draw context reaches: the default material and render
// state, which supply every field a record leaves out (both uncounted, every field set), the
// current texture set (0 the window's context, 1 an off-screen context) and the texture table.
#pragma once

#include <orva/scene/render_state.h>
#include <orva/scene/texture.h>

namespace ORVA::detail
{
struct view_resources
{
    view_resources() noexcept
    {
        default_material.set_defaults();
        default_state.set_defaults();
    }
    view_resources(const view_resources &) = delete;
    view_resources &operator=(const view_resources &) = delete;

    material_state default_material{uncounted};
    render_state default_state{uncounted};
    uint64_t current_set = 0;
    texture_cache textures{&current_set};
};
} // namespace ORVA::detail
