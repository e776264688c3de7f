// Coloured 3-D triangle sets (built per terrain tile) and the flat ground arrow (drawn per tile).
#include "objects/triangles3d_impl.h"

#include "glview_impl.h"
#include "objects/preset_states.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <cmath>
#include <new>
#include <vector>

namespace ORVA
{
using namespace detail;

// Builds this tile's share of the set as one buffer and hands it to the tile's entries; nothing is
// drawn here. Each point's slot is scratch space for the call, so two tiles must not be built from
// the same object at once.
void gls_triangles3d_impl::build_tile_overlay(tile_overlay_context &c)
{
    if (points.empty() || c.entries == nullptr)
        return;
    intrusive_ptr<primitive_buffer_family<vertex_c4ubf>::inner> buffer(new primitive_buffer_family<vertex_c4ubf>::inner);
    group_builder g = buffer->begin_group(mode_triangles, 0);
    // Slots index the buffer of one tile only. One left over from the previous tile would point at
    // a vertex this new buffer does not have.
    for (point &p : points)
        p.slot = 0xFFFFFFFFu;
    const size_t n = points.size();
    for (const triplet<uint32_t> &t : triangles)
    {
        const uint32_t corners[3] = {t.first, t.second, t.third};
        // An index the points do not reach leaves the triangle out.
        if (corners[0] >= n || corners[1] >= n || corners[2] >= n)
            continue;
        // One corner inside the tile's range is enough, and the triangle is then added whole,
        // without clipping. A triangle with corners in two tiles therefore goes into both.
        if (!c.range.contains(points[corners[0]].position) && !c.range.contains(points[corners[1]].position) &&
            !c.range.contains(points[corners[2]].position))
            continue;
        for (uint32_t k : corners)
        {
            point &p = points[k];
            // A point becomes a vertex the first time a kept triangle uses it, and later triangles
            // reuse its slot. Triangles (0, 1, 2) and (2, 1, 3) give four vertices and the indices
            // 0 1 2 2 1 3.
            if (p.slot == 0xFFFFFFFFu)
            {
                // The count before the append is the index of the new vertex, so it must be read
                // first.
                p.slot = buffer->vertex_count();
                const point_3<double> e = sphere_point(p.position, p.position.altitude);
                vertex_c4ubf *v = add_vertices_checked(*buffer, 1);
                // The subtraction is done in double and only the small difference is narrowed. A
                // float near 6,400,000, the earth's radius in metres, has steps of 0.5. The
                // buffer's origin carries the centre that was taken off.
                v->position[0] = float(e.x - c.centre.x);
                v->position[1] = float(e.y - c.centre.y);
                v->position[2] = float(e.z - c.centre.z);
                v->color[0] = p.colour.r;
                v->color[1] = p.colour.g;
                v->color[2] = p.colour.b;
                v->color[3] = p.colour.a;
            }
            append_indices(g, &p.slot, 1);
        }
    }
    // With no triangle in this tile, no entry is added and the buffer goes away with its pointer.
    if (buffer->vertex_count() == 0)
        return;
    buffer->origin = c.centre;
    if (c.context != nullptr && c.context->resources != nullptr)
    {
        buffer->state = &presets::wire(*c.context->resources);
        buffer->material = &presets::default_material(*c.context->resources);
    }
    c.entries->push_back({2, buffer});
}

// Rebuilds the arrow's seven vertices on each call, so changed fields show at the next draw
// without any cached geometry to refresh.
void gls_arrow2d_impl::draw(tile_overlay_context &c)
{
    // Length 0 means hidden, and it hides a fixed-size arrow too, although that one does not take
    // its size from length.
    if (length == 0 || c.context == nullptr)
        return;
    const bool opaque = color[3] == 1.0f;
    // An opaque arrow skips pass 2 and a translucent one skips pass 1, so it is not drawn in both.
    // Only an alpha of exactly 1 counts as opaque; 0.5 is drawn in pass 2.
    if ((c.context->pass == 2 && opaque) || (c.context->pass == 1 && !opaque))
        return;
    try
    {
        // The outline points along +y, so a quarter turn is taken off the direction's angle: for
        // (1, 0) the angle is -90 degrees and the tip (0, 1) lands on (1, 0). Type 1 turns the
        // other way, which puts the tip at (-1, 0).
        const float a = float(std::atan2(direction.y, direction.x) + (type == 1 ? M_PI / 2 : -M_PI / 2));
        const float s = std::sin(a), co = std::cos(a);
        double f = length;
        if (fixed)
        {
            view_pane *pane = c.context->pane;
            if (pane == nullptr)
                return;
            // The pixel size is converted anew for the pane being drawn, so the angle follows that
            // pane's current view.
            f = pane->ground_angle(fixed_pixels, 0);
        }
        // An arrow of length 1 with its tail at the origin: three points for the head, then four
        // for the shaft in strip order. The shaft ends at 0.25, where the head begins.
        static const double outline[7][2] = {{0, 1},         {-0.25, 0.25}, {0.25, 0.25}, {-0.08, 0.25},
                                             {-0.08, 0},     {0.08, 0.25},  {0.08, 0}};
        double x[7], y[7];
        for (int i = 0; i < 7; ++i)
        {
            x[i] = (outline[i][0] * co - outline[i][1] * s) * f;
            y[i] = (outline[i][0] * s + outline[i][1] * co) * f;
        }
        const double tx = x[0], ty = y[0];
        double h = c.float_scale * floating_ratio;
        // The height is taken once, at the arrow's position, and used for all seven points, so the
        // arrow stays level instead of following the terrain.
        if (c.surface && has_tile(c.surface.get()) && has_heights(*c.surface))
            h = surface_height(*c.surface, position, h);
        static_primitive_buffer_vf buffer;
        vertex_f *v = add_vertices_checked(buffer, 7);
        for (int i = 0; i < 7; ++i)
        {
            latlon p(position.latitude + y[i], position.longitude + x[i]);
            // Moving every point by the tip's offset puts the tip on the position. With direction
            // (1, 0) and size 0.01 the tail then lies at longitude + 0.01 and the arrow points
            // back at the position; other types keep the tail there.
            if (type == 1)
                p = latlon(p.latitude - ty, p.longitude - tx);
            const point_3<double> e = sphere_point(p, h);
            v[i].position[0] = float(e.x - c.centre.x);
            v[i].position[1] = float(e.y - c.centre.y);
            v[i].position[2] = float(e.z - c.centre.z);
        }
        group_builder head = buffer.begin_group(mode_triangles, 0);
        append_sequential_indices(head, 0, 3);
        group_builder shaft = buffer.begin_group(mode_triangle_strip, 0);
        append_sequential_indices(shaft, 3, 4);
        buffer.origin = c.centre;
        intrusive_ptr<material_state> material(new material_state);
        material->mask = kMaterialColor;
        for (int i = 0; i < 4; ++i)
            material->color[i] = color[i];
        intrusive_ptr<render_state> state(new render_state);
        state->enable_bits = kCapDepthTest;
        state->mask = kStateDepthFunc | kStateDepthMask;
        state->depth_func = 7;
        if (opaque)
        {
            state->disable_bits = kCapBlend;
            state->depth_mask = 1;
        }
        else
        {
            state->enable_bits |= kCapBlend;
            state->mask |= kStateBlendFunc;
            state->blend_src = 4;
            state->blend_dst = 5;
            state->depth_mask = 0;
        }
        buffer.material = material;
        buffer.state = state;
        c.context->applied_material = 0;
        c.context->applied_state = 0;
        buffer.draw(*c.context);
    }
    catch (const std::exception &)
    {
    }
}

namespace
{
using tri = gls_triangles3d_impl;
using arrow = gls_arrow2d_impl;

// Turns both failures of reserve, too little memory and a count beyond max_size, into false. The
// vector is then unchanged and can still be added to.
template <class V> bool reserve_in(V &v, unsigned n)
{
    try
    {
        v.reserve(n);
    }
    catch (const std::exception &)
    {
        return false;
    }
    return true;
}
} // namespace

bool gls_triangles3d::create() { return create_shape<gls_triangles3d_impl>(m_impl); }

bool gls_triangles3d::reserve_points(unsigned n)
{
    tri *p = impl_of<tri>(*this);
    return p != nullptr && reserve_in(p->points, n);
}

// Here n counts triangles, not single indices: ten triangles need 10, not 30.
bool gls_triangles3d::reserve_indices(unsigned n)
{
    tri *p = impl_of<tri>(*this);
    return p != nullptr && reserve_in(p->triangles, n);
}

// A point's place in the order of these calls, from 0, is the index add_index refers to. The
// bounds do not include it until finish runs.
bool gls_triangles3d::add_point(const latlonalt &position, const color_4<unsigned char> &colour)
{
    tri *p = impl_of<tri>(*this);
    if (p == nullptr)
        return false;
    try
    {
        p->points.push_back({0xFFFFFFFFu, position, colour});
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// The indices are not checked against the points here but when a tile is built, so triangles may
// be added before their points.
bool gls_triangles3d::add_index(unsigned a, unsigned b, unsigned c)
{
    tri *p = impl_of<tri>(*this);
    if (p == nullptr)
        return false;
    try
    {
        p->triangles.push_back({a, b, c});
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

// Call this after the last add_point: it computes the bounds from the points present and then
// attaches the view.
bool gls_triangles3d::finish(const intrusive_ptr<view3d> &view)
{
    tri *p = impl_of<tri>(*this);
    if (p == nullptr)
        return false;
    if (p->points.empty())
        p->bounds = {0, 0, 0, 0};
    else
    {
        // Starting from the first point keeps (0, 0) out of the bounds; growing from zeros would
        // stretch them to there.
        const latlon first = p->points.front().position;
        p->bounds = {first, first};
        for (const auto &q : p->points)
            p->bounds |= latlon(q.position);
    }
    p->set_view(view);
    return true;
}

bool gls_triangles3d::clear()
{
    tri *p = impl_of<tri>(*this);
    if (p == nullptr)
        return false;
    // The vectors keep their capacity, so an earlier reservation still serves a refill.
    p->points.clear();
    p->triangles.clear();
    p->bounds = {0, 0, 0, 0};
    p->changed();
    return true;
}

bool gls_arrow2d::create() { return create_shape<gls_arrow2d_impl>(m_impl); }

bool gls_arrow2d::set_arrow(const intrusive_ptr<view3d> &view, const latlon &position,
                            const vector_2<double> &direction, double length)
{
    arrow *p = impl_of<arrow>(*this);
    if (p == nullptr)
        return false;
    p->position = position;
    const double d = std::hypot(direction.x, direction.y);
    // Only the angle matters, so (3, 4) becomes (0.6, 0.8). A zero vector is kept to avoid
    // dividing by zero; draw then gets angle 0 from atan2 and treats it like (1, 0).
    p->direction = d != 0 ? vector_2<double>{direction.x / d, direction.y / d} : direction;
    p->length = length;
    p->bounds = {position, position};
    p->set_view(view);
    return true;
}

bool gls_arrow2d::set_type(arrow_type type)
{
    arrow *p = impl_of<arrow>(*this);
    if (p == nullptr)
        return false;
    p->type = type;
    return true;
}

bool gls_arrow2d::enable_fixed(double pixels)
{
    arrow *p = impl_of<arrow>(*this);
    if (p == nullptr)
        return false;
    // The length is left alone, so disable_fixed returns to the size given to set_arrow.
    p->fixed_pixels = pixels;
    p->fixed = true;
    return true;
}

bool gls_arrow2d::disable_fixed()
{
    arrow *p = impl_of<arrow>(*this);
    if (p == nullptr)
        return false;
    p->fixed = false;
    return true;
}

bool gls_arrow2d::clear()
{
    arrow *p = impl_of<arrow>(*this);
    if (p == nullptr)
        return false;
    // This hides the arrow but keeps its position, direction, type and fixed size; set_arrow with
    // a nonzero length shows it again.
    p->length = 0;
    p->bounds = {p->position, p->position};
    if (p->view)
        p->view->redraw();
    return true;
}
} // namespace ORVA
