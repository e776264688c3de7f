// Coloured 3-D points: kept as records, built into one point primitive per terrain tile.
#include <orva/scene/gls_point3d.h>

#include "objects/preset_states.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>

#include <new>
#include <vector>

namespace ORVA
{
using namespace detail;

// The shape only keeps records; geometry is made for a tile when build_tile_overlay runs for it.
// The records therefore stay after finish, so that a tile built later can still select its points
// from them.
class gls_point3d_impl : public glshape_impl
{
public:
    struct point
    {
        latlon position;
        double altitude;
        color_4<unsigned char> colour;
    };

    gls_point3d_impl() noexcept : glshape_impl(8) {}
    ~gls_point3d_impl() override
    {
        // The tiles drop the entries built from the set.
        if (view && !bounds.empty())
            view->invalidate_draped_range(bounds);
    }
    void draw(tile_overlay_context &) override {}
    void build_tile_overlay(tile_overlay_context &c) override;

    std::vector<point> points;
};

void gls_point3d_impl::build_tile_overlay(tile_overlay_context &c)
{
    // A tile may ask for its range without wanting entries, so a null list ends the build just as
    // an empty set does.
    if (points.empty() || c.entries == nullptr)
        return;
    intrusive_ptr<primitive_buffer_family<vertex_c4ubf>::inner> buffer(new primitive_buffer_family<vertex_c4ubf>::inner);
    for (const point &p : points)
    {
        if (!c.range.contains(p.position))
            continue;
        const point_3<double> g = sphere_point(p.position, p.altitude);
        vertex_c4ubf *v = add_vertices_checked(*buffer, 1);
        // The subtraction is done in double and only the small difference is narrowed. Near
        // 6,400,000 a float has steps of 0.5, so storing whole earth-centred coordinates would
        // make points jump.
        v->position[0] = float(g.x - c.centre.x);
        v->position[1] = float(g.y - c.centre.y);
        v->position[2] = float(g.z - c.centre.z);
        v->color[0] = p.colour.r;
        v->color[1] = p.colour.g;
        v->color[2] = p.colour.b;
        v->color[3] = p.colour.a;
    }
    const uint32_t n = buffer->vertex_count();
    // When no point falls in this tile, no entry is added and the buffer goes away with its
    // pointer.
    if (n == 0)
        return;
    group_builder g = buffer->begin_group(mode_points, 0);
    append_sequential_indices(g, 0, n);
    buffer->origin = c.centre;
    if (c.context != nullptr && c.context->resources != nullptr)
    {
        buffer->state = &presets::points(*c.context->resources);
        buffer->material = &presets::default_material(*c.context->resources);
    }
    // The point state blends and writes no depth: drawn before the terrain the ground would
    // cover the points, so they are drawn in the pass after it.
    c.entries->push_back({2, buffer});
}

namespace
{
} // namespace

bool gls_point3d::create() { return create_shape<gls_point3d_impl>(m_impl); }

bool gls_point3d::reserve(unsigned n)
{
    gls_point3d_impl *p = impl_of<gls_point3d_impl>(*this);
    if (p == nullptr)
        return false;
    // Catching std::exception also covers the length_error that vector::reserve throws for a count
    // above max_size, not only a failed allocation.
    try
    {
        p->points.reserve(n);
    }
    catch (const std::exception &)
    {
        return false;
    }
    return true;
}

bool gls_point3d::add_point(const latlonalt &position, const color_4<unsigned char> &colour)
{
    gls_point3d_impl *p = impl_of<gls_point3d_impl>(*this);
    if (p == nullptr)
        return false;
    try
    {
        p->points.push_back({latlon(position.latitude, position.longitude), position.altitude, colour});
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

bool gls_point3d::finish(const intrusive_ptr<view3d> &view)
{
    gls_point3d_impl *p = impl_of<gls_point3d_impl>(*this);
    if (p == nullptr)
        return false;
    if (p->points.empty())
        p->bounds = {0, 0, 0, 0};
    else
    {
        // The range is seeded with a real point. Starting from zeros would pull latitude 0,
        // longitude 0 into it: points at latitudes 10 and 20 must give 10 to 20, not 0 to 20.
        const latlon &first = p->points.front().position;
        p->bounds = {first, first};
        for (const auto &q : p->points)
            p->bounds |= q.position;
    }
    // The bounds must be complete before the view is set, since they tell which part of the ground
    // the shape covers.
    p->set_view(view);
    return true;
}

bool gls_point3d::clear()
{
    gls_point3d_impl *p = impl_of<gls_point3d_impl>(*this);
    if (p == nullptr)
        return false;
    p->points.clear();
    p->points.shrink_to_fit();
    p->bounds = {0, 0, 0, 0};
    p->changed();
    return true;
}
} // namespace ORVA
