// 3-D arrow fields: the phases built as complete copies in buffers of at most a million arrows,
// and the drawing of the phase the view's animation counter selects.
#include "objects/arrow3d_impl.h"

#include "objects/preset_states.h"
#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"
#include "shapes/strip_builder.h"

#include <orva/scene/view_geometry.h>

#include <cmath>
#include <exception>

namespace ORVA
{
using namespace detail;

namespace
{
// The head's base corners around the z axis, for radius 1.
constexpr double kHeadTemplate[3][2] = {{1, 0}, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}};

void put(vertex_c4ubf *v, const point_3<double> &p, const point_3<double> &origin, const color_4<unsigned char> &c)
{
    v->position[0] = float(p.x - origin.x);
    v->position[1] = float(p.y - origin.y);
    v->position[2] = float(p.z - origin.z);
    v->color[0] = c.r;
    v->color[1] = c.g;
    v->color[2] = c.b;
    v->color[3] = c.a;
}

bool head_filter(group_hook_record &r) { return r.tag == gls_arrow3d_impl::kHeadTag; }
} // namespace

void gls_arrow3d_impl::drop()
{
    for (auto &list : lists)
        list.clear();
    timer.set_running(false);
}

void gls_arrow3d_impl::release_buffers()
{
    for (auto &list : lists)
        for (auto &b : list)
        {
            b->vertex_object = nullptr;
            b->index_object = nullptr;
        }
}

void gls_arrow3d_impl::build_phase(const gls_arrow3d_data &data, int phase, int phases)
{
    const point_3<double> origin = sphere_point(data.range.center(), 0);
    const double speed = data.speed > 0 ? data.speed : 1;
    const size_t total = data.arrows.size();
    std::vector<intrusive_ptr<color_vertex_buffer>> &list = lists[phase];
    const vector_3<double> z_axis{0, 0, 1};
    for (size_t first = 0; first < total; first += kChunk)
    {
        const size_t n = std::min(kChunk, total - first);
        intrusive_ptr<color_vertex_buffer> b;
        new_color_vertex_buffer(b);
        list.push_back(b);
        b->flags |= base_primitive_buffer_impl::kUseBufferObjects;
        b->origin = origin;
        const size_t per_arrow = shafts_only ? 2 : 5;
        b->vertex_store.reserve(per_arrow * 16 * n);
        b->index_store.reserve((shafts_only ? 2 * n + 8 : 14 * n + 8) * 4);
        vertex_c4ubf *v = add_vertices_checked(*b, uint32_t(per_arrow * n));
        for (size_t k = 0; k < n; ++k, v += per_arrow)
        {
            const arrow3d_item &a = data.arrows[first + k];
            point_3<double> from = a.from, to = a.to;
            const vector_3<double> d{to.x - from.x, to.y - from.y, to.z - from.z};
            if (phases > 1)
            {
                // Arrow i of phase p takes shift (p + i) mod n: neighbours are one step apart.
                const int j = int((size_t(phase) + first + k) % size_t(phases));
                const double s = -(phases - 1 - j) * 0.5 / speed;
                if (s != 0)
                {
                    from = {from.x + s * d.x, from.y + s * d.y, from.z + s * d.z};
                    to = {to.x + s * d.x, to.y + s * d.y, to.z + s * d.z};
                }
            }
            put(v, from, origin, a.color);
            put(v + 1, to, origin, a.color);
            if (shafts_only)
                continue;
            const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const vector_3<double> u =
                length > 0 ? vector_3<double>{d.x / length, d.y / length, d.z / length} : vector_3<double>{0, 0, 0};
            const vector_3<double> axis{z_axis.y * u.z - z_axis.z * u.y, z_axis.z * u.x - z_axis.x * u.z,
                                        z_axis.x * u.y - z_axis.y * u.x};
            const double angle = std::atan2(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), u.z);
            const matrix3 turn = matrix3::rotation(axis, angle);
            const point_3<double> base{to.x - u.x * data.head_length, to.y - u.y * data.head_length,
                                       to.z - u.z * data.head_length};
            for (int c = 0; c < 3; ++c)
            {
                const vector_3<double> t = turn.apply(vector_3<double>{kHeadTemplate[c][0] * data.head_radius,
                                                                       kHeadTemplate[c][1] * data.head_radius, 0});
                put(v + 2 + c, {base.x + t.x, base.y + t.y, base.z + t.z}, origin, a.color);
            }
        }
        const uint32_t count = uint32_t(n);
        if (shafts_only)
        {
            group_builder g = b->begin_group(mode_lines, kShaftTag);
            append_sequential_indices(g, 0, 2 * count);
            continue;
        }
        group_builder shafts = b->begin_group(mode_lines, kShaftTag);
        for (uint32_t k = 0; k < count; ++k)
            append_sequential_indices(shafts, 5 * k, 2);
        group_builder heads = b->begin_group(mode_triangles, kHeadTag);
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t tip = 5 * k + 1, b1 = tip + 1, b2 = tip + 2, b3 = tip + 3;
            const uint32_t faces[12] = {tip, b1, b2, tip, b2, b3, tip, b3, b1, b3, b2, b1};
            append_indices(heads, faces, 12);
        }
    }
}

bool gls_arrow3d_impl::build(const intrusive_ptr<view3d> &new_view, const gls_arrow3d_data &data)
{
    drop();
    if (data.arrows.empty())
        return false;
    try
    {
        phase_count = 1;
        shafts_only = data.mode == 1 || data.head_radius <= 0;
        if (data.animate)
        {
            phase_count = 4;
            for (int p = 0; p < 4; ++p)
                build_phase(data, p, 4);
        }
        else
            build_phase(data, 0, 1);
        bounds = data.range;
        set_view(new_view);
        timer.view = view;
        timer.set_running(phase_count > 1);
    }
    catch (const std::exception &)
    {
        drop();
        return false;
    }
    return true;
}

void gls_arrow3d_impl::draw(tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->resources == nullptr)
        return;
    draw_context &dc = *c.context;
    view_resources &r = *dc.resources;
    current_phase = phase_count == 1 ? 0 : int32_t(r.blink_tick % uint32_t(phase_count));
    const auto &list = lists[current_phase];
    if (list.empty())
        return;
    const bool opaque = transparency == 1;
    if ((dc.pass == 2 && opaque) || (dc.pass == 1 && !opaque))
        return;
    render_state &face = presets::face(r);
    presets::set_depth_writes(face, opaque);
    for (const auto &b : list)
    {
        b->state = &face;
        b->material = &presets::scratch_material(r);
        b->hook = nullptr;
        b->draw(dc);
        b->state = nullptr;
        b->material = nullptr;
    }
    if (!edge_lines || shafts_only)
        return;
    intrusive_ptr<material_state> colour(new material_state);
    colour->mask = kMaterialColor;
    for (int i = 0; i < 4; ++i)
        colour->color[i] = edge_color[i] / 255.0f;
    dc.applied_material = 0;
    dc.applied_state = 0;
    render_state &edge = presets::edge(r);
    presets::set_depth_writes(edge, opaque);
    for (const auto &b : list)
    {
        b->state = &edge;
        b->material = colour;
        b->hook = &head_filter;
        draw_buffer_positions(*b, dc);
        b->hook = nullptr;
        b->state = nullptr;
        b->material = nullptr;
    }
}

// --- the handle ---

namespace
{
} // namespace

bool gls_arrow3d::create() { return create_shape<gls_arrow3d_impl>(m_impl); }

bool gls_arrow3d::set_data(const intrusive_ptr<view3d> &view, const gls_arrow3d_data &data)
{
    gls_arrow3d_impl *a = impl_of<gls_arrow3d_impl>(*this);
    return a != nullptr && a->build(view, data);
}

bool gls_arrow3d::clear()
{
    gls_arrow3d_impl *a = impl_of<gls_arrow3d_impl>(*this);
    if (a == nullptr)
        return false;
    a->drop();
    a->bounds = {0, 0, 0, 0};
    a->changed();
    return true;
}

bool gls_arrow3d::set_transparent(bool transparent)
{
    gls_arrow3d_impl *a = impl_of<gls_arrow3d_impl>(*this);
    if (a == nullptr)
        return false;
    const int32_t mode = transparent ? 2 : 1;
    if (a->transparency != mode)
    {
        a->transparency = mode;
        if (a->view)
            a->view->redraw();
    }
    return true;
}

bool gls_arrow3d::show_edge_lines(bool show)
{
    gls_arrow3d_impl *a = impl_of<gls_arrow3d_impl>(*this);
    if (a == nullptr)
        return false;
    if (a->edge_lines != show)
    {
        a->edge_lines = show;
        if (a->view && !a->shafts_only)
            a->view->redraw();
    }
    return true;
}

bool gls_arrow3d::set_edge_line_color(const color_4<float> &colour)
{
    gls_arrow3d_impl *a = impl_of<gls_arrow3d_impl>(*this);
    if (a == nullptr)
        return false;
    const float c[4] = {colour.r, colour.g, colour.b, colour.a};
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && c[i] == a->edge_color[i] / 255.0f;
    if (same)
        return true;
    color_to_bytes(colour, a->edge_color);
    if (a->view && !a->shafts_only)
        a->view->redraw();
    return true;
}
} // namespace ORVA
