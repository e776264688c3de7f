// The small vocabulary the map shapes share with the user interface: the line types and their
// stipple patterns, the ten shape font sizes, the render orders and the record of a pick.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/export.h>

#include <cstdint>

namespace ORVA
{
// The style field of a shape_line_style: 0 solid, 1 to 4 dash patterns, 5 no line.
enum line_styles : int32_t
{
    line_solid = 0,
    line_dash = 1,
    line_dot = 2,
    line_dash_dot = 3,
    line_dash_dot_dot = 4,
    line_none = 5,
};

// The shape fonts 0 to 9 (pixel heights 10, 12, 14, 14 bold, 18, 18 bold, 24, 24 bold, 36, 36 bold),
// the type of the layers' font field.
using font_type = int32_t;

// Where a shape's lists come in the frame: 1 first, 0 the default, 2 on top of everything draped.
enum glsRenderOrder : int32_t
{
    gls_render_order_default = 0,
    gls_render_order_first = 1,
    gls_render_order_last = 2,
};

// A pick at a window point, built by the user interface: the point in client coordinates, the
// ground position under it, the pick radius as an angle on the ground (radians) and the pane.
struct gls_hittest_info
{
    point2i window_point;
    latlon position;
    double tolerance;
    int32_t pane;
};

// The 16-bit glLineStipple pattern of a line type; anything outside 1 to 4 is solid.
ORVA_SCENE_EXPORT uint16_t line_stipple(const shape_line_style &style);
ORVA_SCENE_EXPORT uint16_t line_stipple(line_styles style);
// The first type 0 to 4 with that pattern; 0 when none has it.
ORVA_SCENE_EXPORT line_styles line_stipple_style(unsigned short pattern);

// The font table; a type outside 0 to 9 gives an empty name, 0.0, 0 and false.
ORVA_SCENE_EXPORT const wchar_t *get_shape_font_name(font_type type);
ORVA_SCENE_EXPORT double get_shape_font_size(font_type type);
ORVA_SCENE_EXPORT int get_shape_font_pixel_height(font_type type);
ORVA_SCENE_EXPORT bool get_shape_font_bold(font_type type);
// The type nearest to a size in points (at 96 dots per inch); a tie goes to the smaller type. With
// bold, that type's bold counterpart. A NaN size matches none: 10.
ORVA_SCENE_EXPORT font_type get_shape_font_type(double points, bool bold);

namespace detail
{
// The line record of the shapes that keep one: style, width (1 to 20 pixels, or -1 to -20 times
// the pixel scale) and colour.
struct shape_line_record
{
    int32_t style = 0;
    int32_t width = 1;
    color_4<uint8_t> colour{0, 0, 0, 0};
};

// The width rule of the line shapes: 1 or more clamped to 1..20, 0 or less to -20..-1.
int32_t clamp_line_width(int32_t width) noexcept;
// Normalises source into target (an invisible line becomes style 5 with colour 0); true when the
// record changed.
bool assign_line_style(const shape_line_style &source, shape_line_record &target);
// The font table's rows.
struct shape_font_row
{
    int32_t pixel_height;
    int32_t weight;
    const wchar_t *name;
    int32_t smaller;
    int32_t bold;
};
const shape_font_row *shape_font(font_type type) noexcept;
} // namespace detail
} // namespace ORVA
