// Icons: the setters, the per-tile drawing of the picture and its caption, the hit test, the
// rectangle icons and the highlights.
#include "shapes/icon_impl.h"

#include "shapes/label_impl.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <platform/codepage.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace ORVA
{
namespace detail
{
namespace
{
// Draws a picture, with an optional caption above it, at one geographic point, and changes that
// state through the handle methods. A setter first tests m_impl and returns false on an empty
// handle, then stores through place, store_caption or the offset and scale helpers. Drawing runs
// per tile and goes ahead just on a tile whose range contains the position. Solid rectangles and
// highlights take the same path: they are a one-pixel picture whose scale is the wanted size in
// pixels. The caption's extent is zeroed when the text changes and measured again by draw.
gls_icon_impl *icon_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_icon_impl *>(p.get());
}

// A 1 x 1 32-bit picture holding the colour (stored blue, green, red, alpha).
bool one_pixel(const color_4<unsigned char> &colour, image_buffer &out)
{
    // Filled in a local first, so a failed creation leaves the caller's picture as it was.
    image_buffer picture;
    if (!picture.create32({1, 1}))
        return false;
    unsigned char *p = picture.pixels();
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
    p[3] = colour.a;
    out = picture;
    return true;
}

void set_scale_of(gls_icon_impl &s, float x, float y)
{
    change_pair(s, s.scale_x, x, s.scale_y, y);
}

void set_offset_of(gls_icon_impl &s, const point_2<float> &o)
{
    change_pair(s, s.relative_offset.x, o.x, s.relative_offset.y, o.y);
}

// The offset and scale that make the one-pixel picture span w x h pixels with its lower left
// corner at (left - 1, top + 1) from the point.
void fit_rectangle(gls_icon_impl &s, int32_t left, int32_t top, int32_t w, int32_t h)
{
    // The one-pixel picture is later shifted left by half its width, which the 0.5 cancels, and
    // the offset is multiplied by the scale. With left 10 and w 20, x is 9/20 + 0.5 = 0.95; less
    // 0.5 and times 20 that gives 9, which is left - 1. A zero size skips the division.
    const float x = w > 0 ? float(left - 1) / float(w) + 0.5f : float(left) + 0.5f;
    const float y = h > 0 ? float(top + 1) / float(h) : float(top);
    set_offset_of(s, {x, y});
    // A negative size stores the offset but keeps the previous scale.
    if (w >= 0 && h >= 0)
        set_scale_of(s, float(w), float(h));
}

// Both corners of the bounds are the position itself, so the icon occupies a single point of the
// globe whatever its size in pixels.
void place(gls_icon_impl &s, const intrusive_ptr<view3d> &view, const latlon &position)
{
    s.position = latlon(position.latitude, position.longitude);
    s.bounds = latlon_range(position, position);
    s.set_view(view);
}

// A null text counts as empty whatever count says, and clears the caption. The view is set only if
// there is a picture, because draw stops at an empty picture and a caption alone would show
// nothing.
bool store_caption(gls_icon_impl &s, const intrusive_ptr<view3d> &view, const wchar_t *text, size_t count)
{
    s.caption.set_text(text, text != nullptr ? count : 0);
    s.caption_extent = {0, 0};
    if (!s.picture.empty())
        s.set_view(view);
    return true;
}

} // namespace

// Ill-formed bytes come out of the decoder as U+FFFD.
bool decode_ansi(std::string_view bytes, std::wstring &out)
{
    // The text is appended, and the count below covers the whole of out, so out has to be empty on
    // entry. It may already hold text when the result is false.
    if (!platform::append_decoded(platform::CP_ACP, bytes, out))
        return false;
    size_t replaced = 0;
    for (wchar_t ch : out)
        replaced += ch == 0xFFFD ? 1 : 0;
    if (replaced == 0)
        return true;
    // In UTF-8 the replacement character may be written as itself.
    if (platform::get_ansi_code_page() != platform::CP_UTF8)
        return false;
    // Compares the U+FFFD characters produced with the three-byte sequences that spell one in the
    // input. An input holding one such sequence gives 1 and 1 and is accepted; a lone 0xFF byte
    // gives 1 and 0 and is refused.
    size_t written = 0;
    for (size_t at = bytes.find("\xEF\xBF\xBD"); at != std::string_view::npos; at = bytes.find("\xEF\xBF\xBD", at + 3))
        ++written;
    return written == replaced;
}

// An icon off the ground is raised by 5 * float_scale + 10, so a float_scale of 2 lifts it by 20.
// Without a surface the offset alone is the height.
double icon_height(const gls_icon_impl &icon, const tile_overlay_context &c)
{
    const double offset = icon.on_ground ? 0.0 : 5.0 * c.float_scale + 10.0;
    return c.surface ? drape_height(*c.surface, icon.position, offset) : offset;
}
} // namespace detail

using namespace detail;

gls_icon_impl::~gls_icon_impl()
{
    picture = image_buffer();
    caption.clear();
}

void gls_icon_impl::draw(tile_overlay_context &c)
{
    // The range test keeps the icon from being drawn by every tile it overlaps on screen. A zero
    // scale hides the caption as well as the picture.
    if (picture.empty() || scale_x == 0 || scale_y == 0 || !c.range.contains(position) || c.context == nullptr)
        return;
    draw_context &dc = *c.context;
    float zoom_x = scale_x, zoom_y = scale_y;
    if (dc.dpi != 96)
    {
        // 96 dpi is the unit scale: at 144 both zooms are multiplied by 1.5. The stored scale is
        // left alone, since the caption placement below reads it.
        zoom_x *= float(dc.dpi) / 96.0f;
        zoom_y *= float(dc.dpi) / 96.0f;
    }
    const double height = icon_height(*this, c);
    const point_3<double> world = sphere_point(position, height);
    const double length = std::sqrt(world.x * world.x + world.y * world.y + world.z * world.z);
    // World coordinates are measured from the centre of the sphere, so the normalised position is
    // the outward direction at that point.
    const vector_3<double> unit{world.x / length, world.y / length, world.z / length};
    const int32_t width = picture.bi()->biWidth;
    const int32_t rows = picture.bi()->biHeight;

    {
        material_state material{uncounted}; // outlives the image, which holds it
        static_image_primitive image;
        image.position = world;
        image.up = unit;
        image.altitude = height;
        image.picture = picture;
        // Moves the picture left by half its width, so that its bottom centre stands on the point
        // when relative_offset is zero.
        image.offset_x = relative_offset.x - float(width) * 0.5f;
        image.offset_y = relative_offset.y;
        image.zoom_x = zoom_x;
        image.zoom_y = zoom_y;
        image.material = &material;
        image.draw(dc);
        image.material = nullptr;
    }

    const size_t count = caption.length();
    if (count == 0 || dc.resources == nullptr)
        return;
    view_resources &r = *dc.resources;
    // Without a font the picture stays drawn and just the caption is left out.
    glfont_impl *font = label_font(r, 2, false, false);
    if (font == nullptr)
        return;
    const wchar_t *text = reinterpret_cast<const wchar_t *>(caption.text.data());
    caption_extent = font->get_extent(text, count);
    material_state material{uncounted};
    material.mask = kMaterialColor;
    caption.anchor = world;
    caption.up = unit;
    caption.altitude = height;
    // The caption stands on the picture's top edge at the icon's own scale, whatever the resolution.
    caption.pixel_offset = {-(caption_extent.width / 2), int32_t(float(rows) * scale_y)};
    caption.material = &material;
    caption.state = &r.overlay_text_state;
    // The backdrop is drawn first, with the fat font, so that the normal text lands on top of it.
    // Zero alpha or a missing fat font skips this pass.
    if (back_color.a != 0)
    {
        glfont_impl *fat = label_font(r, 2, false, true);
        if (fat != nullptr)
        {
            // Copies the components in one go, which relies on r, g, b and a lying next to each
            // other as floats.
            std::memcpy(material.color, &back_color.r, sizeof material.color);
            caption.font = fat;
            dc.applied_material = 0;
            caption.draw(dc);
        }
    }
    std::memcpy(material.color, color, sizeof material.color);
    caption.font = font;
    // One material object carries both colours in turn, so applied_material is zeroed before each
    // draw, and once more at the end because the object dies on return.
    dc.applied_material = 0;
    caption.draw(dc);
    // The caption outlives this call, while the material is a local and the font is borrowed, so
    // the pointers must not stay behind.
    caption.font = nullptr;
    caption.material = nullptr;
    caption.state = nullptr;
    dc.applied_material = 0;
}

bool gls_icon::create(bool on_ground)
{
    return create_shape<gls_icon_impl>(m_impl, on_ground);
}

// Replaces the picture and the position only; caption, colours, scale and offset stay as they
// were.
bool gls_icon::set_image(const intrusive_ptr<view3d> &view, const latlon &position, const image_buffer &picture)
{
    if (!m_impl)
        return false;
    gls_icon_impl &s = *icon_of(m_impl);
    s.picture = picture;
    place(s, view, position);
    return true;
}

bool gls_icon::set_position(const intrusive_ptr<view3d> &view, const latlon &position)
{
    if (!m_impl)
        return false;
    place(*icon_of(m_impl), view, position);
    return true;
}

bool gls_icon::set_rect_image(const intrusive_ptr<view3d> &view, const latlon &position, const rect2i &rect,
                              const color_4<unsigned char> &colour)
{
    if (!m_impl)
        return false;
    gls_icon_impl &s = *icon_of(m_impl);
    // The picture comes first, so a failure here leaves position, scale and offset untouched. On
    // success fit_rectangle overwrites a scale or offset set earlier.
    if (!one_pixel(colour, s.picture))
        return false;
    place(s, view, position);
    fit_rectangle(s, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

bool gls_icon::set_text(const intrusive_ptr<view3d> &view, const char *text)
{
    // The cast selects the wide overload, where a null text clears the caption.
    if (text == nullptr)
        return set_text(view, static_cast<const wchar_t *>(nullptr), 0u);
    return set_text(view, text, unsigned(std::strlen(text)));
}

bool gls_icon::set_text(const intrusive_ptr<view3d> &view, const char *text, unsigned length)
{
    if (!m_impl)
        return false;
    std::wstring wide;
    // Undecodable text returns before the old caption is touched, whereas a null text leaves wide
    // empty and so clears it.
    if (text != nullptr && !decode_ansi(std::string_view(text, length), wide))
        return false;
    return store_caption(*icon_of(m_impl), view, wide.data(), wide.size());
}

bool gls_icon::set_text(const intrusive_ptr<view3d> &view, const wchar_t *text)
{
    return set_text(view, text, text != nullptr ? unsigned(std::wcslen(text)) : 0u);
}

bool gls_icon::set_text(const intrusive_ptr<view3d> &view, const wchar_t *text, unsigned length)
{
    if (!m_impl)
        return false;
    return store_caption(*icon_of(m_impl), view, text, length);
}

bool gls_icon::set_text_color(const color_4<float> &colour)
{
    return set_color(colour);
}

bool gls_icon::get_text_color(color_4<float> &colour) const
{
    return get_color(colour);
}

bool gls_icon::set_back_color(const color_4<float> &colour)
{
    if (!m_impl)
        return false;
    gls_icon_impl &s = *icon_of(m_impl);
    // Setting the same colour again does not call changed().
    if (!same(s.back_color, colour))
    {
        s.back_color = colour;
        s.changed();
    }
    return true;
}

bool gls_icon::get_back_color(color_4<float> &colour) const
{
    if (!m_impl)
        return false;
    colour = icon_of(m_impl)->back_color;
    return true;
}

bool gls_icon::set_color(const color_4<float> &text, const color_4<float> &back)
{
    if (!m_impl)
        return false;
    set_color(text);
    return set_back_color(back);
}

bool gls_icon::set_scale(float x, float y)
{
    // Negative factors are refused, but zero is accepted and hides the icon from both draw and
    // hittest.
    if (!m_impl || x < 0 || y < 0)
        return false;
    set_scale_of(*icon_of(m_impl), x, y);
    return true;
}

bool gls_icon::set_relative_offset(const point_2<float> &offset)
{
    if (!m_impl)
        return false;
    set_offset_of(*icon_of(m_impl), offset);
    return true;
}

bool gls_icon::get_relative_offset(point_2<float> &offset) const
{
    if (!m_impl)
        return false;
    offset = icon_of(m_impl)->relative_offset;
    return true;
}

// Position, scale, offset and colours survive, so a new picture appears with the old settings.
bool gls_icon::clear()
{
    if (!m_impl)
        return false;
    gls_icon_impl &s = *icon_of(m_impl);
    s.picture = image_buffer();
    s.caption.set_text(nullptr, 0);
    s.caption.font = nullptr;
    s.caption.halo_font = nullptr;
    s.caption.state = nullptr;
    s.caption.material = nullptr;
    s.caption_extent = {0, 0};
    if (s.view)
        s.view->redraw();
    return true;
}

bool gls_icon::hittest(const gls_hittest_info &info) const
{
    if (!m_impl)
        return false;
    const gls_icon_impl &s = *icon_of(m_impl);
    if (s.picture.empty() || s.scale_x == 0 || s.scale_y == 0 || !s.view)
        return false;
    const BITMAPINFOHEADER *bi = s.picture.bi();
    // The box runs from -d to d around the bottom centre of the picture and upwards from 0. A
    // width of 32 at scale 1 gives d = 16.
    const int32_t d = int32_t(float(bi->biWidth) * s.scale_x * 0.5f + 0.5f);
    const platform::RECT rect{-d, 0, d, int32_t(float(bi->biHeight) * s.scale_y + 0.5f)};
    // relative_offset is in picture pixels, so it is scaled before it is used as a window offset.
    const platform::POINT offset{int32_t(s.scale_x * s.relative_offset.x + 0.5f),
                                 int32_t(s.scale_y * s.relative_offset.y + 0.5f)};
    return s.view->hit_anchor_rect_at_terrain(platform::POINT{info.window_point.x, info.window_point.y}, s.position,
                                              rect, offset, info.pane);
}

// The result is an independent icon that copies view and position at this moment and does not
// follow later changes. An icon without a picture, or a failed step, gives an empty handle.
gls_icon gls_icon::create_highlight(const color_4<unsigned char> &colour, int margin) const
{
    gls_icon frame;
    if (!m_impl)
        return frame;
    const gls_icon_impl &s = *icon_of(m_impl);
    if (s.picture.empty() || !frame.create(false))
        return gls_icon();
    gls_icon_impl &f = *icon_of(frame.m_impl);
    if (!one_pixel(colour, f.picture))
        return gls_icon();
    place(f, s.view, s.position);
    const float W = float(s.picture.bi()->biWidth), H = float(s.picture.bi()->biHeight);
    const float sx = s.scale_x, sy = s.scale_y, ox = s.relative_offset.x, oy = s.relative_offset.y;
    // The box the picture covers, as drawn and hit-tested, grown by the margin on every side.
    const int32_t top = int32_t(oy * sy) - margin;
    const int32_t height = int32_t(oy * sy + H * sy) + margin - top;
    const int32_t left = int32_t(ox * sx - W * sx * 0.5f) - margin;
    const int32_t width = int32_t(ox * sx + W * sx * 0.5f) + margin - left;
    fit_rectangle(f, left, top, width, height);
    return frame;
}

namespace detail
{
gls_icon make_point_highlight(const intrusive_ptr<view3d> &view, const latlon &position, int size,
                              const color_4<unsigned char> &colour)
{
    gls_icon icon;
    if (!icon.create(true))
        return gls_icon();
    // The rectangle is shifted to cancel the one-pixel shift in fit_rectangle. Size 10 gives h = 5
    // and the rectangle -4, -6, 6, 4, which is 10 x 10 with its corner at (-5, -5), centred on the
    // point. An odd size is rounded down, so 11 gives the same square.
    const int h = size / 2;
    if (!icon.set_rect_image(view, position, rect2i{1 - h, -1 - h, h + 1, h - 1}, colour))
    {
        icon.detach();
        return gls_icon();
    }
    return icon;
}
} // namespace detail
} // namespace ORVA
