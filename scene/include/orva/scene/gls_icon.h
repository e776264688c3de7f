// Icons: a picture standing upright in screen pixels at a position on the terrain, with an optional
// caption above it in the view's label font over an optional halo; plain coloured rectangles made
// from a one-pixel picture, and the small squares that highlight points.
#pragma once

#include <orva/image_buffer.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_icon : public glshape
{
public:
    using glshape::set_color;

    // On the ground: the picture's anchor lies on the terrain; otherwise it floats above it.
    bool create(bool on_ground);
    // The picture is shared, not copied.
    bool set_image(const intrusive_ptr<view3d> &view, const latlon &position, const image_buffer &picture);
    bool set_position(const intrusive_ptr<view3d> &view, const latlon &position);
    // A rectangle (pixels relative to the anchor, y up from the top edge given) in one colour; false
    // when the one-pixel picture cannot be made.
    bool set_rect_image(const intrusive_ptr<view3d> &view, const latlon &position, const rect2i &rect,
                        const color_4<unsigned char> &colour);
    // Narrow captions are in the process's ANSI code page; a text that does not convert is refused
    // and the caption kept. A null text empties the caption. With no picture the caption is stored
    // without binding.
    bool set_text(const intrusive_ptr<view3d> &view, const char *text);
    bool set_text(const intrusive_ptr<view3d> &view, const char *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const wchar_t *text);
    bool set_text(const intrusive_ptr<view3d> &view, const wchar_t *text, unsigned length);
    bool set_text_color(const color_4<float> &colour);
    bool get_text_color(color_4<float> &colour) const;
    // The halo behind the caption; alpha 0: none.
    bool set_back_color(const color_4<float> &colour);
    bool get_back_color(color_4<float> &colour) const;
    bool set_color(const color_4<float> &text, const color_4<float> &back);
    // False when either is negative; 0 hides the icon.
    bool set_scale(float x, float y);
    // In picture pixels, scaled with the picture.
    bool set_relative_offset(const point_2<float> &offset);
    bool get_relative_offset(point_2<float> &offset) const;
    // Empties the picture and the caption.
    bool clear();
    bool hittest(const gls_hittest_info &info) const;
    // A new floating icon: a frame of the colour, margin pixels larger than this one's picture on
    // every side; an empty icon when this one has no picture.
    gls_icon create_highlight(const color_4<unsigned char> &colour, int margin) const;
};

namespace detail
{
// A filled square of (size / 2) x 2 pixels of the colour on the point, bound to the view; an empty
// icon when it cannot be made.
ORVA_SCENE_EXPORT gls_icon make_point_highlight(const intrusive_ptr<view3d> &view, const latlon &position, int size,
                                                const color_4<unsigned char> &colour);
} // namespace detail
} // namespace ORVA
