// The implementation behind the icon handle.
#pragma once

#include <orva/scene/gls_icon.h>
#include <orva/scene/primitives.h>

#include <string>
#include <string_view>

namespace ORVA
{
// Render order 2, never cached: the view draws icons per tile after the other shapes and the grid.
class gls_icon_impl : public glshape_impl
{
public:
    explicit gls_icon_impl(bool on_ground) noexcept : glshape_impl(flag_byte(false, 2)), on_ground(on_ground) {}
    ~gls_icon_impl() override;
    void draw(detail::tile_overlay_context &c) override;

    // The caption's characters and its drawing record.
    static_text_primitive caption;
    // Measured at every draw; cleared by every caption change.
    size2i caption_extent{0, 0};
    image_buffer picture;
    latlon position{0, 0};
    point_2<float> relative_offset{0, 0};
    color_4<float> back_color{0, 0, 0, 0};
    float scale_x = 1;
    float scale_y = 1;
    bool on_ground;
};
} // namespace ORVA

namespace ORVA::detail
{
struct tile_overlay_context;
// Metres above the sphere at which the icon's anchor stands in the tile: on the ground 0, floating
// 5 x the float scale + 10; plus the terrain height unless the surface carries none.
double icon_height(const gls_icon_impl &icon, const tile_overlay_context &c);
// Bytes of the ANSI code page to wide text; false for a code page that cannot be read or bytes
// that are not text in it, so nothing half-converted is stored.
bool decode_ansi(std::string_view bytes, std::wstring &out);
// The change protocol on a pair of fields: unchanged only when both are equal.
template <class A, class B> void change_pair(glshape_impl &s, A &a, const A &new_a, B &b, const B &new_b)
{
    if (a == new_a && b == new_b)
        return;
    a = new_a;
    b = new_b;
    s.changed();
}
} // namespace ORVA::detail
