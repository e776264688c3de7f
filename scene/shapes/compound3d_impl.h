// The state of a free-space compound shape: its keyed polylines, segments and point sets.
#pragma once

#include <orva/scene/gls_compound3d.h>

#include "shapes/compound_impl.h"
#include "shapes/shape_base.h"

#include <map>
#include <vector>

namespace ORVA
{
namespace detail
{
struct polyline3d_item
{
    latlon_range bounds{0, 0, 0, 0};
    std::vector<point_3<double>> points;
    compound_draw_unit line_unit;
    compound_draw_unit wall_unit;
    uint32_t flags = 0;
};

struct segment3d_item
{
    latlon_range bounds{0, 0, 0, 0};
    point_3<double> start{0, 0, 0};
    point_3<double> end{0, 0, 0};
    compound_draw_unit line_unit;
    compound_draw_unit wall_unit;
    uint32_t flags = 0;
};

struct points3d_item
{
    std::vector<point_3<double>> points;
    __gls_compound3d_point_style style{};
    uint32_t size_class = 0;
};
} // namespace detail

class gls_compound3d_impl : public glshape_impl
{
public:
    using key = uintptr_t;

    gls_compound3d_impl() noexcept : glshape_impl(4) {}

    void draw(detail::tile_overlay_context &c) override;

    // Fills both units of an item from one style, so line and wall share visibility, level of
    // detail and ident and differ in kind and in the half of the style they carry: the line style
    // or the fill. It works for an item type that has `flags`, `line_unit` and `wall_unit`.
    template <class Item> static void apply_line_style(Item &item, const __gls_compound_line_style &style)
    {
        // The bits are ORed in: flags set on the item beforehand, whatever they are, stay set.
        item.flags |= (style.outline ? compound_flags::kOutline : 0) | (style.filled ? compound_flags::kFilled : 0) |
                      (style.closed ? compound_flags::kClosed : 0);
        detail::compound_draw_unit &l = item.line_unit;
        l.kind = detail::compound_draw_unit::kLine;
        l.shown = style.visible ? 1 : 0;
        l.lod = style.lod;
        l.ident = style.ident;
        l.line = detail::normalised_line(style.line);
        detail::compound_draw_unit &w = item.wall_unit;
        w.kind = detail::compound_draw_unit::kFillInSpace;
        w.shown = style.visible ? 1 : 0;
        w.lod = style.lod;
        w.ident = style.ident;
        w.fill = detail::normalised_fill(style.fill);
    }
    static bool prepare_group(detail::group_hook_record &record);
    void draw_points(detail::tile_overlay_context &c);

    // A key may hold several polylines or segments, since a multimap accepts duplicates, but at
    // most one point set. Nodes in these containers keep their address while other entries are
    // added or erased, so a pointer to a unit inside an item holds until that item is erased.
    std::multimap<key, detail::polyline3d_item> polylines;
    std::multimap<key, detail::segment3d_item> segments;
    std::map<key, detail::points3d_item> point_sets;
};
} // namespace ORVA
