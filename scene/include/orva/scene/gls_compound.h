// The compound shape: one cached map shape that carries a whole geographic document as lines,
// polygons with holes, text labels and icons. Every item is keyed by a caller's pointer (the
// ident, compared by address and never dereferenced) and carries its own style, visibility,
// altitude mode and level-of-detail region. The geometry is built per terrain tile; the built
// groups point at the items' style records, so style and visibility changes cost a redraw.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/image_buffer.h>
#include <orva/scene/glshape.h>
#include <orva/scene/gllod.h>
#include <orva/scene/gls_polygon.h>
#include <orva/scene/gls_polyline.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>
#include <list>
#include <set>

namespace ORVA
{
// How an item's altitudes are used; only the low two bits are stored.
enum gls_altitude_mode : int32_t
{
    gls_altitude_drape = 0,    // on the terrain, following it between the vertices
    gls_altitude_clamp = 1,    // vertices on the terrain, straight between them
    gls_altitude_relative = 2, // above the terrain
    gls_altitude_absolute = 3, // above the sphere of radius 6370000 m
};

struct __gls_compound_line_style
{
    shape_line_style line;
    shape_fill_style fill; // the extruded wall under the line
    int altitude_mode;
    const void *ident;
    bool closed;
    bool simplify;
    bool extrude; // altitude modes 2 and 3 only
    bool visible;
    bool outline; // the wall's vertical edges
    bool filled;  // the wall
    bool blend;
    bool terrain_for_missing_altitude; // mode 3: an altitude of exactly -99999 lies on the terrain
    // 1: great circles; 0: when a segment is longer than half a degree; anything else: never.
    int8_t great_circle;
    glLOD lod;
};

struct __gls_compound_fill_style
{
    shape_line_style line;
    shape_fill_style fill;
    int altitude_mode;
    const void *ident;
    bool simplify;
    bool extrude;
    bool visible;
    bool outline;
    bool filled;
    bool blend;
    glLOD lod;
};

struct __gls_compound_text_style
{
    shape_line_style line; // the leader line of an extruded label
    int altitude_mode;
    color_4<unsigned char> color;
    color_4<unsigned char> halo_color;  // alpha 0: no halo
    color_4<unsigned char> frame_color; // alpha 0: no box
    font_type font;                     // above 9: 2
    const void *ident;
    bool vertical;
    bool extrude;
    bool visible;
    // 0 normal; 1 the second set of text states; 2 drawn over nearby terrain.
    uint8_t depth_mode;
    glLOD lod;
    // 0 starts at the anchor, 1 centred, 2 ends at it, 3 or more: the pixel offset given.
    int halign;
    int valign;
};

struct __gls_compound_icon_style
{
    shape_line_style line; // the leader line of an extruded icon
    int altitude_mode;
    color_4<unsigned char> color; // tint
    float scale_x;
    float scale_y;
    const void *ident;
    glLOD lod;
    bool extrude;
    bool visible;
    bool hittable;
    bool skip_occlusion_probe;
    bool scale_with_exaggeration;
};

// The order of idents by address.
struct __gls_compound_compare_ident
{
    bool operator()(const void *a, const void *b) const noexcept
    {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    }
};

class ORVA_SCENE_EXPORT gls_compound : public glshape
{
public:
    using ident_set = std::set<const void *, __gls_compound_compare_ident>;

    bool create(glsRenderOrder order = gls_render_order_default);
    bool clear();
    // Rebuilds the polygon draw order (sorted when asked), the bounds, and binds the shape.
    bool finish(const intrusive_ptr<view3d> &view, bool sort);

    bool add_polyline(const latlonalt *points, unsigned count, const __gls_compound_line_style &style);
    bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style);
    bool add_polyline(const latlon *points, unsigned count, const __gls_compound_line_style &style);
    bool add_polyline(const latlon_line_t &points, const __gls_compound_line_style &style);

    bool add_polygon(const latlonalt *points, unsigned count, const __gls_compound_fill_style &style);
    bool add_polygon(const latlonalt_line_t &outer, const __gls_compound_fill_style &style);
    bool add_polygon(const latlonalt_line_t &outer, const std::list<latlonalt_line_t> &holes,
                     const __gls_compound_fill_style &style);
    bool add_polygon(const latlon *points, unsigned count, const __gls_compound_fill_style &style);
    bool add_polygon(const latlon_line_t &outer, const __gls_compound_fill_style &style);
    bool add_polygon(const latlon_line_t &outer, const std::list<latlon_line_t> &holes,
                     const __gls_compound_fill_style &style);

    bool add_text(const latlonalt &location, const wchar_t *text, const __gls_compound_text_style &style);
    bool add_text(const latlonalt &location, const wchar_t *text, unsigned length,
                  const __gls_compound_text_style &style);
    bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text,
                  const __gls_compound_text_style &style);
    bool add_text(const latlonalt &location, const point2i &offset, const wchar_t *text, unsigned length,
                  const __gls_compound_text_style &style);
    bool add_icon(const latlonalt &location, const point2i &offset, const image_buffer &image,
                  const __gls_compound_icon_style &style);

    bool remove_polyline(const void *ident);
    bool remove_polygon(const void *ident);
    bool remove_text(const void *ident);
    bool remove_icon(const void *ident);
    bool exists(const void *ident) const;
    bool get_first_item_visible(const void *ident) const;

    bool set_item_visible(const void *ident, bool visible);
    bool set_linestyle(const void *ident, const shape_line_style &style);
    bool set_fillstyle(const void *ident, const shape_fill_style &style);
    bool set_text_color(const void *ident, const color_4<unsigned char> &text, const color_4<unsigned char> &halo);
    bool set_icon_color(const void *ident, const color_4<unsigned char> &tint);
    bool set_polygon_floating_ratio(double ratio);
    bool move_point_location(const void *ident, const latlonalt &location, gls_altitude_mode mode);

    uint64_t polyline_count() const;
    uint64_t polygon_count() const;
    uint64_t text_count() const;
    uint64_t icon_count() const;

    gls_polyline create_highlight_polyline(const void *ident, const color_4<unsigned char> &colour, int width) const;
    gls_polygon create_highlight_polygon(const void *ident, const color_4<unsigned char> &colour, int width) const;
    // The idents of the hittable icons under the window point.
    bool hittest(const gls_hittest_info &info, ident_set &result) const;
    bool get_text_extent(size2i &out, const wchar_t *text, font_type type, bool vertical) const;
};

// Adds one point symbol of the marker set, size metres across and turned by the rotation
// (counter-clockwise from east), as polygon and line items of the ident on the terrain; a type
// above 10 adds nothing. The caller calls finish afterwards.
ORVA_SCENE_EXPORT void glDrawPointShape(gls_compound &compound, point_marker_type type, const void *ident,
                                        const latlon &position, double size, const angle_2<double> &rotation,
                                        const shape_line_style &line, const shape_fill_style &fill);
} // namespace ORVA
