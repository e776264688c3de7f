// Text labels: a text anchored at a position on the terrain, drawn in screen pixels in one of the
// ten shape fonts, with a text colour, an optional background (halo) and frame, a pixel offset, an
// alignment, a bold flag and an automatic size that shrinks the font on coarse terrain tiles.
#pragma once

#include <orva/scene/gls_icon.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
// Which edge of the text's bounds meets the anchor: left, centre or right.
enum gls_text_halign : int32_t
{
    gls_text_halign_left = 0,
    gls_text_halign_center = 1,
    gls_text_halign_right = 2,
};
// Top (the text hangs below the anchor), middle, or bottom (the text stands on it).
enum gls_text_valign : int32_t
{
    gls_text_valign_top = 0,
    gls_text_valign_middle = 1,
    gls_text_valign_bottom = 2,
};

class ORVA_SCENE_EXPORT gls_text : public glshape
{
public:
    using glshape::get_color;
    using glshape::set_color;

    bool create();
    // The text (a null text: empty), the position and the offset (0, 0 unless given); binds to the
    // view. Narrow texts are in the process's ANSI code page; a text that does not convert is
    // refused and the label kept.
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const wchar_t *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const wchar_t *text);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const char *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const char *text);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                  const wchar_t *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                  const wchar_t *text);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                  const char *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const latlon &position, const point2i &offset,
                  const char *text);
    bool set_color(const color_4<float> &text, const color_4<float> &back);
    bool get_color(color_4<float> &text, color_4<float> &back) const;
    bool set_text_color(const color_4<float> &colour);
    bool get_text_color(color_4<float> &colour) const;
    // Alpha 0: no background.
    bool set_back_color(const color_4<float> &colour);
    bool get_back_color(color_4<float> &colour) const;
    bool set_frame_color(const color_4<unsigned char> &colour);
    bool get_frame_color(color_4<unsigned char> &colour) const;
    // A type outside 0 to 9 is stored as 2.
    bool set_font_type(font_type type, bool bold);
    bool get_font_type(font_type &type, bool &bold) const;
    bool set_auto_size(bool on);
    bool is_auto_size() const;
    bool set_offset(const point2i &offset);
    // Horizontal 3 is stored as 0, vertical 3 as 2.
    bool set_align(gls_text_halign horizontal, gls_text_valign vertical);
    bool get_align(gls_text_halign &horizontal, gls_text_valign &vertical) const;
    // The text's extent in the label's font (never shrunk); false unbound or without the font.
    bool get_extent(size2i &extent) const;
    bool clear();
    bool hittest(const gls_hittest_info &info) const;
    // A rectangle icon of the colour over the text's bounds grown by the margin.
    gls_icon create_highlight(const color_4<unsigned char> &colour, int margin) const;
};
} // namespace ORVA
