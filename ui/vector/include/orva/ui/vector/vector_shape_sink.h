// Where the vector formats of the library draw: the compound shape operations that a KML
// document, a shapefile set and the laser point data call, and those of the compound point set,
// the 3-D polyline shape and the coloured 3-D points, each behind an interface of its own so that
// tests can record what a document draws. The records are the shapes' own, so a recording sink and
// the real shape take exactly the same arguments. The *_shape_sink classes forward every call to
// the real shape; every item is keyed by its owner's ident, which hit tests give back.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/lines.h>
#include <orva/image_buffer.h>
#include <orva/scene/gls_compound.h>
#include <orva/scene/gls_compound_points.h>
#include <orva/scene/gls_point3d.h>
#include <orva/scene/gls_polylines3d.h>

#include <list>

namespace ORVA
{
class view3d;

class vector_shape_sink
{
public:
    using ident_set = gls_compound::ident_set;

    virtual ~vector_shape_sink() = default;

    // Drops every item and starts an empty shape of that render order and polygon floating ratio.
    virtual bool create(glsRenderOrder order, double floating_ratio) = 0;
    // Whether create has made the shape.
    virtual bool created() const = 0;
    virtual bool add_icon(const latlonalt &location, const point2i &offset, const image_buffer &image,
                          const __gls_compound_icon_style &style) = 0;
    virtual bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style) = 0;
    virtual bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                             const __gls_compound_fill_style &style) = 0;
    // Lines and polygons of latitudes and longitudes only, on the terrain.
    virtual bool add_polyline(const latlon_line_t &points, const __gls_compound_line_style &style) = 0;
    virtual bool add_polygon(const latlon_line_t &outer, const std::list<latlon_line_t> &holes,
                             const __gls_compound_fill_style &style) = 0;
    virtual bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                          const __gls_compound_text_style &style) = 0;
    virtual bool remove_icon(const void *ident) = 0;
    virtual bool remove_text(const void *ident) = 0;
    virtual bool move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode) = 0;
    virtual bool set_item_visible(const void *ident, bool visible) = 0;
    // The line or fill style of the items drawn under the ident.
    virtual bool set_linestyle(const void *ident, const shape_line_style &style) = 0;
    virtual bool set_fillstyle(const void *ident, const shape_fill_style &style) = 0;
    // Shows or hides the whole shape.
    virtual bool set_visible(bool visible) = 0;
    virtual bool hittest(const gls_hittest_info &info, ident_set &result) const = 0;
    // Binds the built shape to the view.
    virtual bool finish(const intrusive_ptr<view3d> &view, bool sort) = 0;
    // Lets go of the drawn shape: the view drops it.
    virtual bool detach() = 0;
};

// The production sink: a real compound shape.
class compound_shape_sink final : public vector_shape_sink
{
public:
    bool create(glsRenderOrder order, double floating_ratio) override;
    bool created() const override { return m_compound.impl() != nullptr; }
    bool add_icon(const latlonalt &location, const point2i &offset, const image_buffer &image,
                  const __gls_compound_icon_style &style) override;
    bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style) override;
    bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                     const __gls_compound_fill_style &style) override;
    bool add_polyline(const latlon_line_t &points, const __gls_compound_line_style &style) override
    {
        return m_compound.add_polyline(points, style);
    }
    bool add_polygon(const latlon_line_t &outer, const std::list<latlon_line_t> &holes,
                     const __gls_compound_fill_style &style) override
    {
        return m_compound.add_polygon(outer, holes, style);
    }
    bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                  const __gls_compound_text_style &style) override;
    bool remove_icon(const void *ident) override;
    bool remove_text(const void *ident) override;
    bool move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode) override;
    bool set_item_visible(const void *ident, bool visible) override;
    bool set_linestyle(const void *ident, const shape_line_style &style) override;
    bool set_fillstyle(const void *ident, const shape_fill_style &style) override;
    bool set_visible(bool visible) override { return m_compound.set_visible(visible); }
    bool hittest(const gls_hittest_info &info, ident_set &result) const override;
    bool finish(const intrusive_ptr<view3d> &view, bool sort) override;
    bool detach() override { return m_compound.detach(); }

    gls_compound &compound() noexcept { return m_compound; }
    const gls_compound &compound() const noexcept { return m_compound; }

private:
    gls_compound m_compound;
};

// Point markers on the terrain: the operations of the compound point set.
class point_marker_sink
{
public:
    virtual ~point_marker_sink() = default;

    // Drops every point and starts an empty set of that render order.
    virtual bool create(glsRenderOrder order) = 0;
    virtual bool add(const latlon &position, const __gls_compound_point_style &style) = 0;
    // The style of the points added under the record's ident.
    virtual bool set_style(const __gls_compound_point_style &style) = 0;
    virtual bool set_item_visible(const void *ident, bool visible) = 0;
    virtual bool set_visible(bool visible) = 0;
    virtual bool finish(const intrusive_ptr<view3d> &view) = 0;
    virtual bool detach() = 0;
};

class compound_points_shape_sink final : public point_marker_sink
{
public:
    bool create(glsRenderOrder order) override;
    bool add(const latlon &position, const __gls_compound_point_style &style) override
    {
        return m_points.add(position, style);
    }
    bool set_style(const __gls_compound_point_style &style) override { return m_points.set_style(style); }
    bool set_item_visible(const void *ident, bool visible) override
    {
        return m_points.set_item_visible(ident, visible);
    }
    bool set_visible(bool visible) override { return m_points.set_visible(visible); }
    bool finish(const intrusive_ptr<view3d> &view) override { return m_points.finish(view); }
    bool detach() override { return m_points.detach(); }

    gls_compound_points &points() noexcept { return m_points; }

private:
    gls_compound_points m_points;
};

// Lines and polygons with heights: the operations of the 3-D polyline shape.
class polylines3d_sink
{
public:
    virtual ~polylines3d_sink() = default;

    // Drops every item and starts an empty shape.
    virtual bool create() = 0;
    virtual bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style) = 0;
    virtual bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                             const __gls_compound_fill_style &style) = 0;
    virtual bool set_linestyle(const void *ident, const shape_line_style &style) = 0;
    virtual bool set_fillstyle(const void *ident, const shape_fill_style &style) = 0;
    virtual bool set_item_visible(const void *ident, bool visible) = 0;
    virtual bool set_visible(bool visible) = 0;
    virtual bool finish(const intrusive_ptr<view3d> &view) = 0;
    virtual bool detach() = 0;
};

class polylines3d_shape_sink final : public polylines3d_sink
{
public:
    bool create() override;
    bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style) override
    {
        return m_lines.add_polyline(points, style);
    }
    bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                     const __gls_compound_fill_style &style) override
    {
        return m_lines.add_polygon(outer, holes, style);
    }
    bool set_linestyle(const void *ident, const shape_line_style &style) override
    {
        return m_lines.set_linestyle(ident, style);
    }
    bool set_fillstyle(const void *ident, const shape_fill_style &style) override
    {
        return m_lines.set_fillstyle(ident, style);
    }
    bool set_item_visible(const void *ident, bool visible) override { return m_lines.set_item_visible(ident, visible); }
    bool set_visible(bool visible) override { return m_lines.set_visible(visible); }
    bool finish(const intrusive_ptr<view3d> &view) override { return m_lines.finish(view); }
    bool detach() override { return m_lines.detach(); }

    gls_polylines3d &lines() noexcept { return m_lines; }

private:
    gls_polylines3d m_lines;
};

// A coloured point cloud: the operations of the coloured 3-D points.
class point_cloud_sink
{
public:
    virtual ~point_cloud_sink() = default;

    // Drops every point and starts an empty set.
    virtual bool create() = 0;
    // The terrain levels the set is drawn at.
    virtual bool set_level(unsigned minimum, unsigned maximum) = 0;
    virtual bool reserve(unsigned n) = 0;
    virtual bool add_point(const latlonalt &position, const color_4<unsigned char> &colour) = 0;
    virtual bool set_visible(bool visible) = 0;
    virtual bool finish(const intrusive_ptr<view3d> &view) = 0;
    virtual bool detach() = 0;
};

class point3d_shape_sink final : public point_cloud_sink
{
public:
    bool create() override;
    bool set_level(unsigned minimum, unsigned maximum) override { return m_points.set_level(minimum, maximum); }
    bool reserve(unsigned n) override { return m_points.reserve(n); }
    bool add_point(const latlonalt &position, const color_4<unsigned char> &colour) override
    {
        return m_points.add_point(position, colour);
    }
    bool set_visible(bool visible) override { return m_points.set_visible(visible); }
    bool finish(const intrusive_ptr<view3d> &view) override { return m_points.finish(view); }
    bool detach() override { return m_points.detach(); }

    gls_point3d &points() noexcept { return m_points; }

private:
    gls_point3d m_points;
};
} // namespace ORVA
