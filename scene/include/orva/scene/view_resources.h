// The view's drawing defaults that every draw context reaches: the default material and render
// state, which supply every field a record leaves out. Both are uncounted and set every field.
#pragma once

#include <orva/scene/render_state.h>

namespace ORVA::detail
{
struct view_resources
{
    view_resources() noexcept
    {
        default_material.set_defaults();
        default_state.set_defaults();
    }

    material_state default_material{uncounted};
    render_state default_state{uncounted};
};
} // namespace ORVA::detail
