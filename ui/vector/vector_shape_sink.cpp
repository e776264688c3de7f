// The production drawing sinks of the vector formats: every call goes to the real shape.
#include <orva/ui/vector/vector_shape_sink.h>

namespace ORVA
{
// Passes drawing calls on to shape objects held as members, handing the library's own success flag
// back unchanged. A create call comes first in each build: it empties the held shape, puts a fresh
// one in its place and opens that. For the compound shape, items are then added, changed or
// removed by ident, and finish takes the view.
bool compound_shape_sink::create(glsRenderOrder order, double floating_ratio)
{
    // The old content goes before the new shape is known to work, so a failed create does not
    // bring the previous drawing back.
    m_compound.clear();
    m_compound = gls_compound();
    // The ratio is set on each create because the shape is new; when create fails, the && skips it
    // and the result is false.
    return m_compound.create(order) && m_compound.set_polygon_floating_ratio(floating_ratio);
}

bool compound_shape_sink::add_icon(const latlonalt &location, const point2i &offset, const image_buffer &image,
                                   const __gls_compound_icon_style &style)
{
    return m_compound.add_icon(location, offset, image, style);
}

bool compound_shape_sink::add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style)
{
    return m_compound.add_polyline(points, style);
}

bool compound_shape_sink::add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                                      const __gls_compound_fill_style &style)
{
    return m_compound.add_polygon(outer, holes, style);
}

bool compound_shape_sink::add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                                   const __gls_compound_text_style &style)
{
    return m_compound.add_text(location, offset, text, style);
}

// Icons and texts have separate removal calls, so the caller must know which kind an ident belongs
// to.
bool compound_shape_sink::remove_icon(const void *ident)
{
    return m_compound.remove_icon(ident);
}

bool compound_shape_sink::remove_text(const void *ident)
{
    return m_compound.remove_text(ident);
}

bool compound_shape_sink::move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode)
{
    return m_compound.move_point_location(ident, location, mode);
}

bool compound_shape_sink::set_item_visible(const void *ident, bool visible)
{
    return m_compound.set_item_visible(ident, visible);
}

bool compound_shape_sink::set_linestyle(const void *ident, const shape_line_style &style)
{
    return m_compound.set_linestyle(ident, style);
}

bool compound_shape_sink::set_fillstyle(const void *ident, const shape_fill_style &style)
{
    return m_compound.set_fillstyle(ident, style);
}

// Hits go into the caller's set; the return value is the shape's own.
bool compound_shape_sink::hittest(const gls_hittest_info &info, ident_set &result) const
{
    return m_compound.hittest(info, result);
}

bool compound_shape_sink::finish(const intrusive_ptr<view3d> &view, bool sort)
{
    return m_compound.finish(view, sort);
}

// A new build replaces the shape wholesale: the old one is emptied first, so a view that still
// holds it draws nothing of it.
bool compound_points_shape_sink::create(glsRenderOrder order)
{
    m_points.clear();
    m_points = gls_compound_points();
    return m_points.create(order);
}

bool polylines3d_shape_sink::create()
{
    m_lines.clear();
    m_lines = gls_polylines3d();
    return m_lines.create();
}

bool point3d_shape_sink::create()
{
    m_points.clear();
    m_points = gls_point3d();
    return m_points.create();
}
} // namespace ORVA
