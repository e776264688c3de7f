// The records of the bar shapes (bar charts and text boxes in window pixels at map anchors), the
// record store both shapes share, and the drawing of their leader lines.
#pragma once

#include <orva/scene/gls_bar.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>
#include <list>
#include <vector>

namespace ORVA::detail
{
struct tile_overlay_context;
}

namespace ORVA
{
namespace detail
{
// The depth function of the screen-space decorations: always-pass from a pane tilt of pi/3 on,
// less-or-equal below it and without a camera.
uint8_t overlay_depth_func(const draw_context &context) noexcept;
// The leader lines' render state: blending, depth test always-pass from a pane tilt of pi/3 on
// (less-or-equal below it and without a camera), smoothing, the style's stipple with repeat =
// width clamped to 1..256 (styles outside 1 to 4 solid), a negative width -w as w times the pixel
// scale, lighting off.
void fill_leader_state(render_state &s, const shape_line_record &line, const draw_context &context,
                       int32_t pixel_scale);
// Draws the pairs of end points in the buffer as separate lines in the line style; nothing for an
// empty buffer. The context's cached state and material ids are cleared first, so both are sent.
void draw_leader_lines(tile_overlay_context &c, static_primitive_buffer_vf &lines, const shape_line_record &line);
} // namespace detail

// The record store of gls_bar and gls_bar_text; the concrete shapes add their drawing.
template <class Record> class gls_bar_implT : public glshape_impl
{
public:
    using record_type = Record;
    explicit gls_bar_implT(uint8_t flags) noexcept : glshape_impl(flags) {}

    // Replaces the records by copies of the list, in order; the bounds become the union of the
    // anchors and the shape is bound to the view. An empty list clears. True.
    bool set_data(const intrusive_ptr<view3d> &v, const std::list<Record> &list)
    {
        if (list.empty())
        {
            clear();
            return true;
        }
        records.assign(list.begin(), list.end());
        latlon_range range(records.front().position, records.front().position);
        for (const Record &r : records)
            range |= r.position;
        bounds = range;
        set_view(v);
        return true;
    }
    // Drops every record and empties the bounds; a bound shape reports the change and redraws.
    void clear()
    {
        records.clear();
        bounds = latlon_range{0, 0, 0, 0};
        changed();
    }
    void draw_leader_lines(detail::tile_overlay_context &c, static_primitive_buffer_vf &lines)
    {
        detail::draw_leader_lines(c, lines, line);
    }

    std::vector<Record> records;
    detail::shape_line_record line{0, 1, {0, 0, 0, 255}};
};
} // namespace ORVA
