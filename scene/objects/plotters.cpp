// The model plotter.
#include "objects/plotters.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/primitives.h>
#include <orva/xbuffer.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>

namespace ORVA
{
namespace detail
{
float plot_fade(double d, double far_distance, double fade_length) noexcept
{
    if (!(d <= far_distance))
        return -1;
    const double into = d - (far_distance - fade_length);
    if (!(into > 0) || !(fade_length > 0))
        return 1;
    // The quotient in double, turned into a float before the subtraction.
    return 1.0f - static_cast<float>(into / fade_length);
}
} // namespace detail

void gls_parts_plotter_impl::draw(detail::tile_overlay_context &c)
{
    if (c.context == nullptr || c.context->pass == 1 || handler == nullptr)
        return;
    detail::draw_context &dc = *c.context;
    handler->begin_plot(c);
    try
    {
        std::vector<gls_parts_plotter::plot_item> items;
        if (handler->get_items(items))
            for (const gls_parts_plotter::plot_item &item : items)
            {
                const auto found = models.find(item.id);
                if (found == models.end())
                    continue;
                vector_3<double> unit;
                bl2g(item.place, unit);
                const double r = item.altitude + earth_radius;
                const point_3<double> at{unit.x * r, unit.y * r, unit.z * r};
                float alpha = 1;
                if (dc.camera != nullptr)
                {
                    const point_3<double> &eye = dc.camera->eye;
                    alpha = detail::plot_fade(std::hypot(at.x - eye.x, at.y - eye.y, at.z - eye.z), far_distance,
                                              fade_length);
                    if (alpha < 0)
                        continue;
                }
                found->second.set_alpha(alpha);
                found->second.draw(dc, at, item.direction1, item.direction2);
            }
    }
    catch (const std::bad_alloc &)
    {
    }
    handler->end_plot();
}

void gls_icon_plotter_impl::draw(detail::tile_overlay_context &c)
{
    if (c.context == nullptr || handler == nullptr)
        return;
    detail::draw_context &dc = *c.context;
    handler->begin_plot(c);
    gls_icon_plotter::plot_request request;
    const auto prepare = [&] {
        request.draw = true;
        if (dc.camera != nullptr)
            request.eye = dc.camera->eye;
        request.alpha = 1.0f;
        request.picture = &picture;
        request.always_visible = false;
    };
    prepare();
    // White and opaque before the first icon of the frame.
    if (!picture.empty())
        std::memset(picture.pixels(), 0xFF, size_t(picture.scanline_bytes()) * uint32_t(std::abs(picture.bi()->biHeight)));
    const float zoom = static_cast<float>(dc.dpi / 96.0);
    while (handler->next_icon(request))
    {
        if (request.draw)
        {
            vector_3<double> unit;
            bl2g(request.place, unit);
            const double r = request.place.altitude + earth_radius;
            const point_3<double> at{unit.x * r, unit.y * r, unit.z * r};
            float fade = 1;
            if (dc.camera != nullptr)
            {
                const point_3<double> &eye = dc.camera->eye;
                fade = detail::plot_fade(std::hypot(at.x - eye.x, at.y - eye.y, at.z - eye.z), far_distance,
                                         fade_length);
            }
            if (fade >= 0)
            {
                static_image_primitive icon;
                icon.position = at;
                icon.picture = picture;
                icon.zoom_x = zoom;
                icon.zoom_y = zoom;
                if (!picture.empty())
                {
                    icon.offset_x = -float(picture.bi()->biWidth / 2);
                    icon.offset_y = -float(std::abs(picture.bi()->biHeight) / 2);
                }
                const float a = std::clamp(fade * request.alpha, 0.0f, 1.0f);
                icon.channel_scale[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
                icon.always_shown = request.always_visible;
                icon.draw(dc);
                icon.destroy();
            }
        }
        prepare();
    }
    handler->end_plot();
}

namespace
{
gls_parts_plotter_impl *plotter_of(const intrusive_ptr<glshape_impl> &h) noexcept
{
    return static_cast<gls_parts_plotter_impl *>(h.get());
}
} // namespace

bool gls_parts_plotter::create()
{
    return detail::create_shape<gls_parts_plotter_impl>(m_impl);
}

bool gls_parts_plotter::set_handler(const intrusive_ptr<view3d> &view, iplot_handler *handler)
{
    gls_parts_plotter_impl *p = plotter_of(m_impl);
    if (p == nullptr)
        return false;
    p->set_view(view);
    p->handler = handler;
    return true;
}

bool gls_parts_plotter::register_parts(unsigned id, const xbuffer &data, const vector_3<double> &vector1,
                                       const vector_3<double> &vector2)
{
    gls_parts_plotter_impl *p = plotter_of(m_impl);
    if (p == nullptr || p->models.count(id) != 0)
        return false;
    // A load that fails (no model signature, or data the checks refuse) leaves the id taken by a
    // load-failed model that draws nothing.
    glparts &model = p->models[id];
    if (!model.load(data))
        return false;
    model.set_define_vectors(vector1, vector2);
    return true;
}

bool gls_parts_plotter::register_parts(unsigned id, const pathname &file, const vector_3<double> &vector1,
                                       const vector_3<double> &vector2)
{
    if (!m_impl)
        return false;
    xbuffer data;
    if (!data.load(file))
        return false;
    return register_parts(id, data, vector1, vector2);
}

bool gls_parts_plotter::get_bounds_size(unsigned id, vector_3<double> &size) const
{
    const gls_parts_plotter_impl *p = plotter_of(m_impl);
    if (p == nullptr)
        return false;
    const auto found = p->models.find(id);
    if (found == p->models.end())
        return false;
    point_3<double> c[8];
    if (!found->second.get_original_bounds(c, sizeof c))
        return false;
    point_3<double> lo = c[0], hi = c[0];
    for (const point_3<double> &k : c)
    {
        lo = {std::min(lo.x, k.x), std::min(lo.y, k.y), std::min(lo.z, k.z)};
        hi = {std::max(hi.x, k.x), std::max(hi.y, k.y), std::max(hi.z, k.z)};
    }
    size = vector_3<double>{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    return true;
}

bool gls_parts_plotter::set_render_range(double far_distance, double fade_length)
{
    gls_parts_plotter_impl *p = plotter_of(m_impl);
    if (p == nullptr)
        return false;
    p->far_distance = far_distance;
    p->fade_length = fade_length;
    return true;
}

bool gls_parts_plotter::clear()
{
    gls_parts_plotter_impl *p = plotter_of(m_impl);
    if (p == nullptr)
        return false;
    p->models.clear();
    p->changed();
    return true;
}

namespace
{
gls_icon_plotter_impl *icons_of(const intrusive_ptr<glshape_impl> &h) noexcept
{
    return static_cast<gls_icon_plotter_impl *>(h.get());
}
} // namespace

bool gls_icon_plotter::create()
{
    return detail::create_shape<gls_icon_plotter_impl>(m_impl);
}

bool gls_icon_plotter::set_handler(const intrusive_ptr<view3d> &view, iplot_handler *handler, const size2i &size)
{
    gls_icon_plotter_impl *p = icons_of(m_impl);
    if (p == nullptr)
        return false;
    p->set_view(view);
    p->handler = handler;
    p->picture_size = size;
    image_buffer picture;
    picture.create32(size);
    p->picture = picture;
    return true;
}

bool gls_icon_plotter::set_render_range(double far_distance, double fade_length)
{
    gls_icon_plotter_impl *p = icons_of(m_impl);
    if (p == nullptr)
        return false;
    p->far_distance = far_distance;
    p->fade_length = fade_length;
    return true;
}

bool gls_icon_plotter::clear()
{
    gls_icon_plotter_impl *p = icons_of(m_impl);
    if (p == nullptr)
        return false;
    p->picture = image_buffer();
    if (p->view)
        p->view->redraw();
    return true;
}
} // namespace ORVA
