// The one-colour pass over a float vertex buffer: positions only, in the buffer's material (the
// records' normals and colours unused), for the outlines and wire frames the 3-D shapes draw over
// their ordinary drawing.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/gls_shape2d.h>

namespace ORVA::detail
{
// Draws the buffer's groups with only the vertex array enabled, through buffer objects when the
// buffer asks for them (flag 0x1), the context allows them and the entry points exist. An upload
// that fails sets flag 0x2 (vertices) or 0x4 (indices) and is not tried again for that buffer.
// The buffer's records must hold float positions at their start.
void draw_positions(base_primitive_buffer_impl &buffer, draw_context &context);

// The two named forms: 16-byte (position, colour bytes) and 28-byte (position, normal, colour bytes).
inline void draw_buffer_positions(primitive_buffer_family<vertex_c4ubf>::inner &buffer, draw_context &context)
{
    draw_positions(buffer, context);
}
inline void draw_normal_buffer_positions(static_primitive_buffer_vnc4ubf &buffer, draw_context &context)
{
    draw_positions(buffer, context);
}

// A counted float-vertex plus colour-byte buffer (the records of static_primitive_buffer_vc4ubf).
using color_vertex_buffer = primitive_buffer_family<vertex_c4ubf>::inner;
} // namespace ORVA::detail
