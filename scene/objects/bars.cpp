// Bar charts and value labels at map anchors.
#include "objects/bars.h"
#include "objects/buffer_aids.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include "gl_api.h"
#include "glview_impl.h"
#include "state_codes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/glfont.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view_geometry.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>

namespace ORVA
{
namespace detail
{
namespace
{
constexpr uint8_t kPolygonLine = 1;

// The free top of a rectangle of top t and bottom u among the placed ones (ordered by top).
int32_t free_top(const std::vector<rect2i> &placed, int32_t t, int32_t u)
{
    if (placed.empty())
        return t;
    const int64_t h = int64_t(u) - t;
    struct gap
    {
        int64_t start;
        int64_t end;
    };
    constexpr int64_t kUp = std::numeric_limits<int32_t>::min() * int64_t(4);
    constexpr int64_t kDown = std::numeric_limits<int32_t>::max() * int64_t(4);
    std::vector<gap> gaps;
    gaps.push_back({kUp, placed.front().top});
    for (size_t i = 0; i + 1 < placed.size(); ++i)
        if (int64_t(placed[i + 1].top) - placed[i].bottom >= h)
            gaps.push_back({placed[i].bottom, placed[i + 1].top});
    gaps.push_back({placed.back().bottom, kDown});
    for (const gap &g : gaps)
        if (g.start < t && u < g.end)
            return t;
    const auto score = [&](int64_t y) -> int64_t {
        if (y > u)
            return y - u;
        if (y >= t)
            return y - t;
        return std::llabs(2 * int64_t(t) - u - y);
    };
    int64_t best = 0;
    int64_t best_score = std::numeric_limits<int64_t>::max();
    for (const gap &g : gaps)
    {
        const int64_t y = g.start < t ? g.end - h : g.start;
        const int64_t s = score(y);
        // Gaps come from the top down: the upper one keeps a tie.
        if (s < best_score)
        {
            best_score = s;
            best = y;
        }
    }
    return static_cast<int32_t>(best);
}

// A record's anchor in the overlay's pixels (y upwards), its window depth and its pixel scale.
struct bar_anchor
{
    double x;
    double y;
    double depth;
    double g;
};

// False for a record outside the tile.
template <class Record>
bool project_anchor(const tile_overlay_context &c, const Record &r, double floating_ratio, bar_anchor &out)
{
    if (!c.range.contains(r.position))
        return false;
    const draw_context &dc = *c.context;
    const camera_state &cam = *dc.camera;
    double altitude = r.altitude;
    if (!r.absolute)
    {
        altitude += c.float_scale * floating_ratio;
        if (c.surface && has_heights(*c.surface))
            altitude = surface_height(*c.surface, r.position, altitude);
    }
    vector_3<double> unit;
    bl2g(r.position, unit);
    const double radius = earth_radius + altitude;
    const point_3<double> world{unit.x * radius, unit.y * radius, unit.z * radius};
    const double w = std::hypot(world.x - cam.eye.x, world.y - cam.eye.y, world.z - cam.eye.z);
    const point_3<double> win = cam.world_to_window.transform(world);
    // Window pixels with y from the top of the viewport, turned into the overlay's y upwards
    // (row Y from the top is GL row top - 1 - Y).
    out.x = win.x - cam.window_rect[0] + cam.viewport[0];
    out.y = cam.viewport[3] - 1 - (win.y - cam.window_rect[1]);
    out.depth = -win.z;
    out.g = bar_scale(dc.dpi, r.full_size_scale, w, dc.scale_factor);
    return true;
}

// The leader from the anchor to its scaled offset, unless the style draws none or it has no length.
template <class Record>
void add_leader(static_primitive_buffer_vf &leaders, const shape_line_record &line, const Record &r,
                const bar_anchor &a)
{
    const int32_t ox = bar_round(r.offset_x * a.g), oy = bar_round(r.offset_y * a.g);
    if (line.style == line_none || (ox == 0 && oy == 0))
        return;
    vertex_f *v = leaders.add_vertices(2);
    v[0] = {{float(a.x), float(a.y), float(a.depth)}};
    v[1] = {{float(a.x + ox), float(a.y - oy), float(a.depth)}};
}

void fill_quad_state(render_state &s, const draw_context &c)
{
    s.mask |= kStateDepthFunc | kStateBlendFunc | kStatePolygonOffset | kStateShadeModel;
    const uint32_t on = kCapDepthTest | kCapBlend | kCapPolygonOffsetFill;
    s.enable_bits |= on;
    s.disable_bits &= ~on;
    // Screen-space quads wind clockwise on screen (and either way for items given upside down):
    // with the view's default back-face culling none would show.
    s.enable_bits &= ~kCapCullFace;
    s.disable_bits |= kCapCullFace;
    s.depth_func = overlay_depth_func(c);
    s.blend_src = kBlendSrcAlpha;
    s.blend_dst = kBlendOneMinusSrcAlpha;
    s.polygon_offset_factor = 1.0f;
    s.polygon_offset_units = 1.0f;
    s.shade_model = kShadeSmooth;
}
} // namespace

double bar_scale(int32_t ppi, double full_size_scale, double w, double scale_factor) noexcept
{
    const double base = ppi / 96.0;
    if (full_size_scale >= w * scale_factor)
        return base;
    return base * (full_size_scale / (w * scale_factor));
}

font_type shrink_font(font_type type, double g, int32_t ppi) noexcept
{
    const shape_font_row *row = shape_font(type);
    if (row == nullptr)
        return -1;
    if (!(g < 1))
        return type;
    const int32_t c = bar_round(row->pixel_height * g * 96 / ppi);
    for (;;)
    {
        row = shape_font(type);
        if (row->smaller == type)
            return c < row->pixel_height / 2 ? -1 : type;
        const shape_font_row *next = shape_font(row->smaller);
        if (c >= (row->pixel_height + next->pixel_height) / 2)
            return type;
        type = row->smaller;
    }
}

void layout_labels(std::vector<glsBar::text_item> &labels,
                   const std::function<rect2i(const glsBar::text_item &)> &measure)
{
    std::vector<rect2i> placed;
    for (glsBar::text_item &l : labels)
    {
        const rect2i m = measure(l);
        const int32_t a = m.left - 2, b = m.top - 2, c = m.right + 2, d = m.bottom + 2;
        if (l.h_align == 1)
            l.x -= (a + c) / 2;
        else if (l.h_align == 2)
            l.x -= c;
        else
            l.x -= a;
        if (l.v_align == 0)
            l.y -= d;
        else if (l.v_align == 1)
            l.y -= (b + d) / 2;
        else
            l.y -= b;
        rect2i r{l.x + a, l.y + b, l.x + c, l.y + d};
        std::erase_if(placed, [&](const rect2i &p) { return p.right <= r.left; });
        const int32_t shift = free_top(placed, r.top, r.bottom) - r.top;
        l.y += shift;
        r.top += shift;
        r.bottom += shift;
        placed.insert(std::upper_bound(placed.begin(), placed.end(), r,
                                       [](const rect2i &x, const rect2i &y) { return x.top < y.top; }),
                      r);
    }
}
} // namespace detail

// --- gls_bar_impl ---

void gls_bar_impl::draw(detail::tile_overlay_context &c)
{
    using namespace detail;
    if (records.empty() || c.context == nullptr || c.context->pass == 1 || c.context->camera == nullptr)
        return;
    draw_context &dc = *c.context;
    camera_state &cam = *dc.camera;
    static_primitive_buffer_vf leaders;
    static_primitive_buffer_vc4ubf quads;
    try
    {
        for (const auto &r : records)
        {
            bar_anchor a;
            if (!project_anchor(c, r, floating_ratio, a))
                continue;
            const double x = a.x, y = a.y, depth = a.depth, g = a.g;
            add_leader(leaders, line, r, a);
            for (const glsBar::bar_item &item : r.items)
            {
                const int32_t x0 = bar_round(item.x0 * g), y0 = bar_round(item.y0 * g);
                const int32_t x1 = bar_round(item.x1 * g), y1 = bar_round(item.y1 * g);
                if (x0 == x1 || y0 == y1)
                    continue;
                const int32_t corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
                vertex_c4ubf *q = quads.add_vertices(4);
                for (int k = 0; k < 4; ++k)
                    q[k] = {{float(x + corners[k][0]), float(y - corners[k][1]), float(depth)},
                            {item.color.r, item.color.g, item.color.b, item.color.a}};
            }
        }
    }
    catch (const std::bad_alloc &)
    {
        return;
    }
    if (quads.vertex_count() == 0)
        return;
    const point_3<double> origin = dc.origin;
    dc.origin = point_3<double>{0, 0, 0};
    begin_ortho_overlay(cam);
    draw_leader_lines(c, leaders);

    render_state state(uncounted);
    fill_quad_state(state, dc);
    quads.state = &state;
    quads.material = &dc.resources->default_material;
    group_builder g = quads.begin_group(mode_quads, 0);
    append_sequential_indices(g, 0, quads.vertex_count());
    dc.applied_state = 0;
    dc.applied_material = 0;
    quads.draw(dc);
    // Both live until the buffer lets go of them below.
    render_state outline(uncounted);
    material_state colour(uncounted);
    if (grid_color.a != 0)
    {
        fill_quad_state(outline, dc);
        outline.mask |= kStatePolygonModeFront | kStatePolygonModeBack | kStateLineWidth;
        outline.polygon_mode_front = kPolygonLine;
        outline.polygon_mode_back = kPolygonLine;
        outline.line_width = 1.0f;
        colour.mask |= kMaterialColor;
        colour.color[0] = grid_color.r / 255.0f;
        colour.color[1] = grid_color.g / 255.0f;
        colour.color[2] = grid_color.b / 255.0f;
        colour.color[3] = grid_color.a / 255.0f;
        quads.state = &outline;
        quads.material = &colour;
        dc.applied_state = 0;
        dc.applied_material = 0;
        draw_buffer_positions(quads, dc);
    }
    quads.state = nullptr;
    quads.material = nullptr;
    dc.applied_state = 0;
    dc.applied_material = 0;
    end_ortho_overlay();
    dc.origin = origin;
}

// --- gls_bar_text_impl ---

void gls_bar_text_impl::draw(detail::tile_overlay_context &c)
{
    using namespace detail;
    if (records.empty() || c.context == nullptr || c.context->camera == nullptr || c.context->resources == nullptr)
        return;
    draw_context &dc = *c.context;
    camera_state &cam = *dc.camera;
    view_resources &res = *dc.resources;
    struct placed_label
    {
        const glsBar::text_item *item;
        font_type font;
        point_3<double> at;
    };
    static_primitive_buffer_vf leaders;
    std::vector<placed_label> labels;
    try
    {
        for (const auto &r : records)
        {
            bar_anchor a;
            if (!project_anchor(c, r, floating_ratio, a))
                continue;
            add_leader(leaders, line, r, a);
            for (const glsBar::text_item &l : r.items)
            {
                if (l.text.empty())
                    continue;
                const font_type f = shrink_font(l.font, a.g, dc.dpi);
                if (f < 0)
                    continue;
                labels.push_back({&l, f,
                                  point_3<double>{a.x + bar_round(l.x * a.g), a.y - bar_round(l.y * a.g), a.depth}});
            }
        }
    }
    catch (const std::bad_alloc &)
    {
        return;
    }
    if (labels.empty())
        return;
    const point_3<double> origin = dc.origin;
    dc.origin = point_3<double>{0, 0, 0};
    begin_ortho_overlay(cam);
    draw_leader_lines(c, leaders);

    render_state state(uncounted);
    state.mask |= kStateDepthFunc | kStateBlendFunc;
    state.enable_bits |= kCapDepthTest | kCapBlend;
    state.disable_bits &= ~(kCapDepthTest | kCapBlend);
    state.depth_func = overlay_depth_func(dc);
    state.blend_src = kBlendSrcAlpha;
    state.blend_dst = kBlendOneMinusSrcAlpha;
    for (const placed_label &l : labels)
    {
        static_const_text_primitive text;
        text.font = res.fonts[l.font].horizontal.sets[res.current_set & 1];
        text.anchor = l.at;
        text.frame_color = l.item->frame_color;
        material_state colour(uncounted);
        colour.mask |= kMaterialColor;
        colour.color[0] = l.item->color.r / 255.0f;
        colour.color[1] = l.item->color.g / 255.0f;
        colour.color[2] = l.item->color.b / 255.0f;
        colour.color[3] = l.item->color.a / 255.0f;
        text.material = &colour;
        text.state = &state;
        text.chars = l.item->text.c_str();
        text.count = l.item->text.size();
        dc.applied_state = 0;
        dc.applied_material = 0;
        text.draw(dc);
        text.destroy();
    }
    dc.applied_state = 0;
    dc.applied_material = 0;
    end_ortho_overlay();
    dc.origin = origin;
}

// --- handles ---

namespace
{
template <class T> T *bar_of(const intrusive_ptr<glshape_impl> &h) noexcept
{
    return static_cast<T *>(h.get());
}

template <class T> bool set_bar_linestyle(const intrusive_ptr<glshape_impl> &h, const shape_line_style &style)
{
    T *s = bar_of<T>(h);
    if (s == nullptr)
        return false;
    if (detail::assign_line_style(style, s->line))
        s->changed();
    return true;
}
} // namespace

bool gls_bar::create()
{
    return detail::create_shape<gls_bar_impl>(m_impl);
}

bool gls_bar::set_data(const intrusive_ptr<view3d> &view, const std::list<glsBar::bar_dataT<glsBar::bar_item>> &records)
{
    gls_bar_impl *s = bar_of<gls_bar_impl>(m_impl);
    return s != nullptr && s->set_data(view, records);
}

bool gls_bar::clear()
{
    gls_bar_impl *s = bar_of<gls_bar_impl>(m_impl);
    if (s == nullptr)
        return false;
    s->clear();
    return true;
}

bool gls_bar::set_grid_color(const color_4<unsigned char> &colour)
{
    gls_bar_impl *s = bar_of<gls_bar_impl>(m_impl);
    if (s == nullptr)
        return false;
    const color_4<uint8_t> &g = s->grid_color;
    if (g.r == colour.r && g.g == colour.g && g.b == colour.b && g.a == colour.a)
        return true;
    s->grid_color = colour;
    if (s->view)
        s->view->redraw();
    return true;
}

bool gls_bar::set_linestyle(const shape_line_style &style)
{
    return set_bar_linestyle<gls_bar_impl>(m_impl, style);
}

bool gls_bar_text::create()
{
    return detail::create_shape<gls_bar_text_impl>(m_impl);
}

bool gls_bar_text::set_data(const intrusive_ptr<view3d> &view,
                            const std::list<glsBar::bar_dataT<glsBar::text_item>> &records)
{
    gls_bar_text_impl *s = bar_of<gls_bar_text_impl>(m_impl);
    if (s == nullptr)
        return false;
    s->set_data(view, records);
    // Fonts above 9 are the default type.
    for (auto &r : s->records)
        for (glsBar::text_item &l : r.items)
            if (uint32_t(l.font) > 9)
                l.font = 2;
    auto *gv = dynamic_cast<glview_impl *>(view.get());
    if (gv == nullptr)
        return true;
    detail::view_resources &res = gv->resources;
    for (auto &r : s->records)
        detail::layout_labels(r.items, [&](const glsBar::text_item &l) {
            const intrusive_ptr<glfont_impl> &font = res.fonts[l.font].horizontal.sets[res.current_set & 1];
            if (!font)
                return rect2i{0, 0, 0, 0};
            // The font measures with y upwards from the reference point, the text standing on it
            // and further lines below; the layout counts y downwards, so its top is the font's
            // upper edge and its bottom the lower one.
            const rect2i up = font->get_bounds(l.text.c_str(), l.text.size());
            return rect2i{up.left, -up.bottom, up.right, -up.top};
        });
    return true;
}

bool gls_bar_text::clear()
{
    gls_bar_text_impl *s = bar_of<gls_bar_text_impl>(m_impl);
    if (s == nullptr)
        return false;
    s->clear();
    return true;
}

bool gls_bar_text::set_linestyle(const shape_line_style &style)
{
    return set_bar_linestyle<gls_bar_text_impl>(m_impl, style);
}
} // namespace ORVA
