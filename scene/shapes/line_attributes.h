// The line attributes that the line shapes share (width, stipple and a whole line style), written
// once for every implementation with `width` and `stipple` fields.
#pragma once

#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>

namespace ORVA::detail
{
// Width 1..20 pixels, or -1..-20 (0 counts as -1) for a width times the target's pixel scale.
template <class Impl> bool set_line_width(glshape_impl *s, int width)
{
    return s != nullptr && s->change(static_cast<Impl *>(s)->width, clamp_line_width(width));
}
template <class Impl> bool set_line_stipple(glshape_impl *s, unsigned short pattern)
{
    return s != nullptr && s->change(static_cast<Impl *>(s)->stipple, uint16_t(pattern));
}
// Three steps, each with its own change protocol: the colour (the style's bytes / 255), the width,
// and the pattern of the style's line type (solid for any type outside 0 to 4, "no line" included).
template <class Impl> bool set_line_style(glshape_impl *s, const shape_line_style &style)
{
    if (s == nullptr)
        return false;
    s->set_color({float(style.colour.r / 255.0), float(style.colour.g / 255.0), float(style.colour.b / 255.0),
                  float(style.colour.a / 255.0)});
    set_line_width<Impl>(s, int32_t(style.width));
    set_line_stipple<Impl>(s, line_stipple(style));
    return true;
}
template <class Impl> int get_line_width(const glshape_impl *s)
{
    return s != nullptr ? static_cast<const Impl *>(s)->width : 1;
}
template <class Impl> unsigned short get_line_stipple(const glshape_impl *s)
{
    return s != nullptr ? static_cast<const Impl *>(s)->stipple : 0xFFFF;
}
} // namespace ORVA::detail
