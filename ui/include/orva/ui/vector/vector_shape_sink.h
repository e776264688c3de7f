// Where the vector formats of the library draw: the compound shape operations that a KML
// document (and the other vector formats after it) calls, behind one interface so that tests can
// record what a document draws. The records are the compound shape's own, so a recording sink and
// the real compound take exactly the same arguments. compound_shape_sink forwards every call to a
// real gls_compound; every item is keyed by its owner's address (the ident), which hit tests
// give back.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/lines.h>
#include <orva/image_buffer.h>
#include <orva/scene/gls_compound.h>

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
    virtual bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                          const __gls_compound_text_style &style) = 0;
    virtual bool remove_icon(const void *ident) = 0;
    virtual bool remove_text(const void *ident) = 0;
    virtual bool move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode) = 0;
    virtual bool set_item_visible(const void *ident, bool visible) = 0;
    virtual bool hittest(const gls_hittest_info &info, ident_set &result) const = 0;
    // Binds the built shape to the view.
    virtual bool finish(const intrusive_ptr<view3d> &view, bool sort) = 0;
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
    bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                  const __gls_compound_text_style &style) override;
    bool remove_icon(const void *ident) override;
    bool remove_text(const void *ident) override;
    bool move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode) override;
    bool set_item_visible(const void *ident, bool visible) override;
    bool hittest(const gls_hittest_info &info, ident_set &result) const override;
    bool finish(const intrusive_ptr<view3d> &view, bool sort) override;

    gls_compound &compound() noexcept { return m_compound; }
    const gls_compound &compound() const noexcept { return m_compound; }

private:
    gls_compound m_compound;
};
} // namespace ORVA
