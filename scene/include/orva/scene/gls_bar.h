// Bar charts and value labels in window pixels at map anchors: gls_bar draws coloured rectangles
// with optional outlines, gls_bar_text text labels laid out so that the labels of one anchor do
// not overlap; both an optional leader line. They keep their pixel size up to each record's
// full-size map scale and shrink in proportion beyond it.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace ORVA::glsBar
{
// A rectangle in window pixels relative to the anchor (x right, y down), before scaling.
struct bar_item
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    color_4<uint8_t> color{0, 0, 0, 0};
};

// A label at a pixel offset: h_align 1 centre, 2 right, else left; v_align 0 above the point,
// 1 centred, else below. frame_color is the box behind the text (none with alpha 0).
struct text_item
{
    int32_t x = 0;
    int32_t y = 0;
    std::wstring text;
    font_type font = 0;
    color_4<uint8_t> color{0, 0, 0, 0};
    color_4<uint8_t> frame_color{0, 0, 0, 0};
    int32_t h_align = 0;
    int32_t v_align = 0;
};

// One anchor. With absolute the altitude is the anchor's; otherwise it is added to the tile's lift
// and the terrain height. The decoration keeps its full pixel size up to the map scale
// full_size_scale; the offsets are the leader line's end, pixels right of and below the anchor.
template <class Item> struct bar_dataT
{
    latlon position{0, 0};
    double altitude = 0;
    bool absolute = false;
    double full_size_scale = 0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    std::vector<Item> items;
};
} // namespace ORVA::glsBar

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_bar : public glshape
{
public:
    bool create();
    // Copies of the records in order, the bounds their anchors' union, the shape bound to the view;
    // an empty list clears.
    bool set_data(const intrusive_ptr<view3d> &view, const std::list<glsBar::bar_dataT<glsBar::bar_item>> &records);
    bool clear();
    // The outline colour of the rectangles; none with alpha 0.
    bool set_grid_color(const color_4<unsigned char> &colour);
    // The leader line's style; style 5 draws none.
    bool set_linestyle(const shape_line_style &style);
};

class ORVA_SCENE_EXPORT gls_bar_text : public glshape
{
public:
    bool create();
    // As gls_bar's, then the labels of each record are laid out so that they do not overlap.
    bool set_data(const intrusive_ptr<view3d> &view, const std::list<glsBar::bar_dataT<glsBar::text_item>> &records);
    bool clear();
    bool set_linestyle(const shape_line_style &style);
};
} // namespace ORVA
