// How every primitive hands its records to the draw context: a shared record is sent unless it is
// the one applied last, a local default always.
#pragma once

#include <orva/scene/draw_context.h>

namespace ORVA::detail
{
// The one colour that no material has: the next set_material sends its colour again.
inline void invalidate_color(draw_context &context)
{
    for (float &c : context.current_material.color)
        c = -1.0f;
    context.cache_invalid() |= 1u;
}

inline void apply_material(draw_context &c, const material_state *m, const material_state &local,
                           material_state &work)
{
    if (m == nullptr)
        c.set_material(local, work);
    else if (c.applied_material != m->serial)
        c.set_material(*m, work);
}

inline void apply_state(draw_context &c, const render_state *s, const render_state &local, render_state &work)
{
    if (s == nullptr)
        c.set_render_state(local, work);
    else if (c.applied_state != s->serial)
        c.set_render_state(*s, work);
}
} // namespace ORVA::detail
