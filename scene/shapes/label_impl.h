// The implementation behind the text label handle.
#pragma once

#include <orva/scene/gls_text.h>
#include <orva/scene/primitives.h>

#include <string>

namespace ORVA
{
namespace detail
{
struct view_resources;
}

// Flag byte 2: never cached, drawn in the single pass after the grid.
class gls_text_impl : public glshape_impl
{
public:
    gls_text_impl() noexcept : glshape_impl(flag_byte(false, 2)) {}
    void draw(detail::tile_overlay_context &c) override;

    static_const_text_primitive primitive;
    std::wstring text;
    color_4<float> back_color{0, 0, 0, 0};
    color_4<unsigned char> frame_color{0, 0, 0, 0};
    point2i offset{0, 0};
    font_type type = 2;
    int32_t halign = 0;
    int32_t valign = 2;
    bool bold = false;
    bool auto_size = false;
};

namespace detail
{
// The type a label of that type draws with on a tile of the level: one size smaller for each of
// 9, 7, 5, 3 and 1 above the level.
font_type label_draw_type(font_type type, bool auto_size, uint32_t level) noexcept;
// The view's font for (type, bold) and the fat font of the same size behind it (none for bold).
glfont_impl *label_font(view_resources &r, font_type type, bool bold, bool background);
// Pixels from the projected position to where the font draws the text, from the text's bounds.
point2i label_anchor_offset(point2i offset, const rect2i &bounds, int32_t halign, int32_t valign, bool bold) noexcept;
} // namespace detail
} // namespace ORVA
