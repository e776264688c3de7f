// Drawing a buffer with a material and a render state of the caller's, for one draw: the context's
// applied ids are reset first so that both records are sent, and the buffer lets go of them after.
#pragma once

#include <orva/scene/draw_context.h>
#include <orva/scene/primitive_buffer.h>

namespace ORVA::detail
{
inline void draw_with_records(draw_context &context, base_primitive_buffer_impl &buffer, material_state *material,
                              render_state *state)
{
    buffer.material = material;
    buffer.state = state;
    context.applied_material = 0;
    context.applied_state = 0;
    buffer.draw(context);
    buffer.material = nullptr;
    buffer.state = nullptr;
}
} // namespace ORVA::detail
