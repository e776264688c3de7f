// Text labels: the setters, the font choice with its automatic size, the anchor offset from the
// alignment, the per-tile drawing, the hit test and the highlight.
#include "shapes/label_impl.h"

#include "shapes/draping_passes.h"
#include "shapes/icon_impl.h"
#include "shapes/shape_base.h"

#include "glview_impl.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace ORVA
{
namespace detail
{
namespace
{
// Keeps a label's text, point and style, and draws it tile by tile with a font chosen for the
// tile's level. The text setters end in store, which keeps the point as a range with equal
// corners; draw, hittest and create_highlight read it back from the south-west corner. While draw
// takes its fonts from the tile's context, the measuring methods take theirs from the stored view,
// so a view must have been set before they can succeed. Both draw and hittest place the text
// through label_anchor_offset.
gls_text_impl *label_of(const intrusive_ptr<glshape_impl> &p) noexcept
{
    return static_cast<gls_text_impl *>(p.get());
}

// A null view, or one that is not a glview_impl, makes the cast yield null, which callers report
// as failure.
view_resources *resources_of(const gls_text_impl &s) noexcept
{
    auto *v = dynamic_cast<glview_impl *>(s.view.get());
    return v != nullptr ? &v->resources : nullptr;
}

// Uses the type as stored, without the automatic reduction, because that depends on the level of a
// tile and there is none here.
glfont_impl *stored_font(const gls_text_impl &s)
{
    view_resources *r = resources_of(s);
    return r != nullptr ? label_font(*r, s.type, s.bold, false) : nullptr;
}

bool store(gls_text_impl &s, const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
           const wchar_t *text, size_t count)
{
    try
    {
        // The text is assigned first because it is the step that can run out of memory. In that
        // case the string keeps its old value and offset, bounds and view have not been touched. A
        // null or zero-length text is a valid way to empty the label.
        if (text != nullptr && count != 0)
            s.text.assign(text, count);
        else
            s.text.clear();
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    s.offset = offset;
    s.bounds = latlon_range(position, position);
    s.set_view(view);
    return true;
}

bool store_narrow(gls_text_impl &s, const intrusive_ptr<view3d> &view, const latlon &position,
                  const point2i &offset, const char *text, size_t length)
{
    std::wstring wide;
    // Undecodable bytes are refused before anything is stored; a null text goes on as an empty
    // one.
    if (text != nullptr && !decode_ansi(std::string_view(text, length), wide))
        return false;
    return store(s, view, position, offset, wide.data(), wide.size());
}

} // namespace

// At level 4 the steps 9, 7 and 5 exceed the level, so the type shrinks three times; from level 9
// upwards it does not shrink at all. Type 0 ends the reduction, and a type without a row falls to
// 0.
font_type label_draw_type(font_type type, bool auto_size, uint32_t level) noexcept
{
    if (!auto_size)
        return type;
    for (const uint32_t step : {9u, 7u, 5u, 3u, 1u})
        if (step > level && type != 0)
        {
            const shape_font_row *row = shape_font(type);
            type = row != nullptr ? row->smaller : 0;
        }
    return type;
}

// The row lookup also guards the array index: an unknown type returns null before the fonts are
// touched. The result is borrowed from the view's resources, may be null, and must not be released
// by the caller.
glfont_impl *label_font(view_resources &r, font_type type, bool bold, bool background)
{
    const shape_font_row *row = shape_font(type);
    if (row == nullptr)
        return nullptr;
    const int index = bold ? row->bold : int(type);
    const font_row &fonts = background ? r.alt_fonts[index] : r.fonts[index];
    // The mask keeps the index at 0 or 1, whatever the value of current_set.
    return fonts.horizontal.sets[r.current_set & 1].get();
}

// Finds the point of the text bounds that should sit on the anchor and subtracts it from the
// offset. With left 2, right 42 and halign 1 that point is x = 22, so an offset of 0 becomes -22.
// With top -2, bottom 10 and valign 1 it is y = 4.
point2i label_anchor_offset(point2i offset, const rect2i &b, int32_t halign, int32_t valign, bool bold) noexcept
{
    // This alignment returns the offset without using the bounds. Bold text takes the general path
    // even here, and so has its left and top subtracted.
    if (!bold && halign == 0 && valign == 2)
        return offset;
    const int32_t x = halign == 0 ? b.left : halign == 1 ? (b.left + b.right) / 2 : b.right;
    const int32_t y = valign == 0 ? b.bottom : valign == 1 ? (b.top + b.bottom) / 2 : b.top;
    return {offset.x - x, offset.y - y};
}
} // namespace detail

using namespace detail;

void gls_text_impl::draw(tile_overlay_context &c)
{
    // The range test leaves the label to tiles that contain its point, so neighbours the text
    // merely spills into do not draw it again.
    if (text.empty() || !c.range.contains(latlon(bounds.south, bounds.west)) || c.context == nullptr ||
        c.context->resources == nullptr)
        return;
    view_resources &r = *c.context->resources;
    // Without a surface the level counts as 0, at which an automatic size is reduced by all five
    // steps.
    const uint32_t level = c.surface ? tile_level(*c.surface) : 0;
    const font_type a = label_draw_type(type, auto_size, level);
    glfont_impl *font = label_font(r, a, bold, false);
    if (font == nullptr)
        return;
    const latlon position(bounds.south, bounds.west);
    const double offset_height = c.float_scale * floating_ratio;
    const double h = c.surface ? drape_height(*c.surface, position, offset_height) : offset_height;
    const point_3<double> world = sphere_point(position, h);
    const double length = std::sqrt(world.x * world.x + world.y * world.y + world.z * world.z);

    material_state material{uncounted};
    material.mask = kMaterialColor;
    std::memcpy(material.color, color, sizeof material.color);
    primitive.chars = text.data();
    primitive.count = text.size();
    primitive.anchor = world;
    // The position is measured from the sphere's centre, so dividing it by its length gives the
    // outward direction.
    primitive.up = {world.x / length, world.y / length, world.z / length};
    primitive.altitude = h;
    primitive.state = &r.overlay_text_state;
    primitive.font = font;
    primitive.halo_font = nullptr;
    primitive.frame_color = frame_color;
    // Measured with the font actually drawn, so the alignment stays right when the automatic size
    // has picked a smaller one.
    primitive.pixel_offset = label_anchor_offset(this->offset, font->get_bounds(text.data(), text.size()), halign,
                                                 valign, bold);
    // The backdrop travels with the text as a halo in a single draw. If no fat font is found,
    // halo_font stays null and the text is drawn without it.
    if (back_color.a != 0)
        if (glfont_impl *back = label_font(r, a, bold, true))
        {
            primitive.halo_font = back;
            std::memcpy(primitive.halo_color, &back_color.r, sizeof primitive.halo_color);
        }
    primitive.material = &material;
    // The material lives on the stack of this call, so applied_material is zeroed before the draw
    // and again after it, to keep a later draw from taking a dead object for the current one.
    c.context->applied_material = 0;
    primitive.draw(*c.context);
    c.context->applied_material = 0;
    // The primitive is a member and outlives the call, whereas it points at a local material,
    // borrowed fonts and the buffer of text, which the next setter may reallocate.
    primitive.material = nullptr;
    primitive.font = nullptr;
    primitive.halo_font = nullptr;
    primitive.state = nullptr;
    primitive.chars = nullptr;
    primitive.count = 0;
}

bool gls_text::create()
{
    return create_shape<gls_text_impl>(m_impl);
}

// The overloads without an offset store {0, 0}, so they discard one given earlier through
// set_offset.
bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const wchar_t *text,
                        unsigned length)
{
    return set_text(view, position, point2i{0, 0}, text, length);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const wchar_t *text)
{
    return set_text(view, position, point2i{0, 0}, text);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const char *text, unsigned length)
{
    return set_text(view, position, point2i{0, 0}, text, length);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const char *text)
{
    return set_text(view, position, point2i{0, 0}, text);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                        const wchar_t *text, unsigned length)
{
    return m_impl && store(*label_of(m_impl), view, position, offset, text, length);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                        const wchar_t *text)
{
    // A null text is measured as length 0 rather than passed to wcslen, and then empties the
    // label.
    return set_text(view, position, offset, text, text != nullptr ? unsigned(std::wcslen(text)) : 0u);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                        const char *text, unsigned length)
{
    return m_impl && store_narrow(*label_of(m_impl), view, position, offset, text, length);
}

bool gls_text::set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                        const char *text)
{
    return set_text(view, position, offset, text, text != nullptr ? unsigned(std::strlen(text)) : 0u);
}

bool gls_text::set_color(const color_4<float> &text, const color_4<float> &back)
{
    if (!m_impl)
        return false;
    set_color(text);
    return set_back_color(back);
}

bool gls_text::get_color(color_4<float> &text, color_4<float> &back) const
{
    // If the first call fails, back is left unwritten.
    return get_color(text) && get_back_color(back);
}

bool gls_text::set_text_color(const color_4<float> &colour)
{
    return set_color(colour);
}

bool gls_text::get_text_color(color_4<float> &colour) const
{
    return get_color(colour);
}

bool gls_text::set_back_color(const color_4<float> &colour)
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    // changed() is called only on a real difference. Zero alpha switches the halo off in draw.
    if (!same(s.back_color, colour))
    {
        s.back_color = colour;
        s.changed();
    }
    return true;
}

bool gls_text::get_back_color(color_4<float> &colour) const
{
    if (!m_impl)
        return false;
    colour = label_of(m_impl)->back_color;
    return true;
}

bool gls_text::set_frame_color(const color_4<unsigned char> &colour)
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    const color_4<unsigned char> &f = s.frame_color;
    if (f.r != colour.r || f.g != colour.g || f.b != colour.b || f.a != colour.a)
    {
        s.frame_color = colour;
        s.changed();
    }
    return true;
}

bool gls_text::get_frame_color(color_4<unsigned char> &colour) const
{
    if (!m_impl)
        return false;
    colour = label_of(m_impl)->frame_color;
    return true;
}

// A type outside 0 to 9 is not an error: 12 is stored as 2, the initial type, and the call still
// returns true.
bool gls_text::set_font_type(font_type type, bool bold)
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    const font_type t = type >= 0 && type <= 9 ? type : 2;
    change_pair(s, s.type, t, s.bold, bold);
    return true;
}

bool gls_text::get_font_type(font_type &type, bool &bold) const
{
    if (!m_impl)
        return false;
    type = label_of(m_impl)->type;
    bold = label_of(m_impl)->bold;
    return true;
}

bool gls_text::set_auto_size(bool on)
{
    return m_impl && label_of(m_impl)->change(label_of(m_impl)->auto_size, on);
}

// An empty handle also answers false, so false alone does not prove that a label exists.
bool gls_text::is_auto_size() const
{
    return m_impl && label_of(m_impl)->auto_size;
}

bool gls_text::set_offset(const point2i &offset)
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    change_pair(s, s.offset.x, offset.x, s.offset.y, offset.y);
    return true;
}

// The value 3 selects the initial alignment, 0 across and 2 down. It is translated before storing,
// so get_align reports 0 or 2 and never returns the 3.
bool gls_text::set_align(gls_text_halign horizontal, gls_text_valign vertical)
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    const int32_t h = horizontal == 3 ? 0 : int32_t(horizontal);
    const int32_t v = vertical == 3 ? 2 : int32_t(vertical);
    change_pair(s, s.halign, h, s.valign, v);
    return true;
}

bool gls_text::get_align(gls_text_halign &horizontal, gls_text_valign &vertical) const
{
    if (!m_impl)
        return false;
    horizontal = gls_text_halign(label_of(m_impl)->halign);
    vertical = gls_text_valign(label_of(m_impl)->valign);
    return true;
}

// Measures at the stored type, so with automatic size on, a tile may draw the label smaller than
// this. It fails until a suitable view is set and has the font.
bool gls_text::get_extent(size2i &extent) const
{
    if (!m_impl)
        return false;
    const gls_text_impl &s = *label_of(m_impl);
    glfont_impl *font = stored_font(s);
    if (font == nullptr)
        return false;
    extent = font->get_extent(s.text.data(), s.text.size());
    return true;
}

bool gls_text::clear()
{
    if (!m_impl)
        return false;
    gls_text_impl &s = *label_of(m_impl);
    s.text.clear();
    // Drops the primitive's reference to the text along with the text itself. Point, view and
    // style remain, and draw returns early while the text is empty.
    s.primitive.chars = nullptr;
    s.primitive.count = 0;
    s.changed();
    return true;
}

bool gls_text::hittest(const gls_hittest_info &info) const
{
    if (!m_impl)
        return false;
    const gls_text_impl &s = *label_of(m_impl);
    // A font is found only through a view, so the null test below also covers the use of s.view
    // further down.
    glfont_impl *font = stored_font(s);
    if (font == nullptr)
        return false;
    const rect2i b = font->get_bounds(s.text.data(), s.text.size());
    // The rectangle is the raw text bounds, and the alignment is passed separately as the offset,
    // computed as in draw but from the stored type.
    const point2i o = label_anchor_offset(s.offset, b, s.halign, s.valign, s.bold);
    return s.view->hit_anchor_rect_at_terrain(platform::POINT{info.window_point.x, info.window_point.y},
                                              latlon(s.bounds.south, s.bounds.west),
                                              platform::RECT{b.left, b.top, b.right, b.bottom},
                                              platform::POINT{o.x, o.y}, info.pane);
}

gls_icon gls_text::create_highlight(const color_4<unsigned char> &colour, int margin) const
{
    if (!m_impl)
        return gls_icon();
    const gls_text_impl &s = *label_of(m_impl);
    glfont_impl *font = stored_font(s);
    if (font == nullptr)
        return gls_icon();
    const rect2i b = font->get_bounds(s.text.data(), s.text.size());
    gls_icon icon;
    // The icon must exist before it can take the rectangle, and the short circuit keeps that
    // order. Bounds of 40 x 12 with a margin of 3 give a rectangle of 46 x 18.
    if (!icon.create(false) ||
        !icon.set_rect_image(s.view, latlon(s.bounds.south, s.bounds.west),
                             rect2i{b.left - margin, b.top - margin, b.right + margin, b.bottom + margin}, colour))
        return gls_icon();
    return icon;
}
} // namespace ORVA
