// The state of the coloured triangle sets and of the ground arrow.
#pragma once

#include <orva/scene/gls_triangles3d.h>
#include <orva/scene/view3d.h>

#include <vector>

namespace ORVA
{
namespace detail
{
struct tile_overlay_context;
}

class gls_triangles3d_impl : public glshape_impl
{
public:
    struct point
    {
        // The point's vertex index in the tile buffer being built, 0xFFFFFFFF while it has none.
        uint32_t slot;
        latlonalt position;
        color_4<unsigned char> colour;
    };

    gls_triangles3d_impl() noexcept : glshape_impl(8) {}
    ~gls_triangles3d_impl() override
    {
        // Tile entries hold their own references to the built buffers, so the area has to be
        // invalidated for the triangles to disappear with the shape.
        if (view && !bounds.empty())
            view->invalidate_draped_range(bounds);
    }
    // Empty because the triangles reach the screen through the buffers build_tile_overlay adds to
    // the tiles.
    void draw(detail::tile_overlay_context &) override {}
    void build_tile_overlay(detail::tile_overlay_context &c) override;

    std::vector<point> points;
    std::vector<triplet<uint32_t>> triangles;
};

class gls_arrow2d_impl : public glshape_impl
{
public:
    gls_arrow2d_impl() noexcept : glshape_impl(0) {}
    void draw(detail::tile_overlay_context &c) override;

    latlon position{0, 0};
    // Unit length or zero once set_arrow has run; x goes with longitude, y with latitude.
    vector_2<double> direction{0, 0};
    double length = 0;
    gls_arrow2d::arrow_type type = gls_arrow2d::arrow_from_position;
    bool fixed = false;
    double fixed_pixels = 100.0;
};
} // namespace ORVA
