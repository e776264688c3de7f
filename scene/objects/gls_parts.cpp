// Placed models.
#include "objects/gls_parts_impl.h"

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/xbuffer.h>

#include <cmath>

namespace ORVA
{
namespace
{
// In metres, like the distances fade_alpha compares it with.
constexpr double kDefaultFade = 2500;
// The model is opaque up to this share of the fade distance.
constexpr double kOpaqueShare = 0.6;

// An empty handle yields a null pointer, so callers test the result before use. The cast relies on
// create() having put a gls_parts_impl in the handle.
gls_parts_impl *parts_of(const intrusive_ptr<glshape_impl> &h) noexcept
{
    return static_cast<gls_parts_impl *>(h.get());
}
} // namespace

float gls_parts_impl::fade_alpha(double d, double fade) noexcept
{
    const double far = fade > 0 ? fade : kDefaultFade;
    // Written as a negated test so that a NaN distance also counts as out of range. A distance
    // equal to the limit is not drawn either.
    if (!(d < far))
        return -1;
    // With a fade distance of 1000 the ramp starts at 600, so d = 800 gives 1 - 200 / 400 = 0.5.
    // An alpha of 0 is not reached here, since d stays below far.
    const double near = kOpaqueShare * far;
    if (d < near)
        return 1;
    // The quotient in double, the step from 1 in single precision.
    return 1.0f - static_cast<float>((d - near) / (far - near));
}

void gls_parts_impl::place(const intrusive_ptr<view3d> &v, const latlonalt &where)
{
    vector_3<double> unit;
    bl2g(where, unit);
    // Altitude counts from the sphere of earth_radius, so the scaled direction gives a point in
    // the same earth-centred frame as the eye in draw().
    const double r = where.altitude + earth_radius;
    anchor = point_3<double>{unit.x * r, unit.y * r, unit.z * r};
    // The bounds are the single anchor point; the extent of the model is not included.
    bounds = latlon_range(where, where);
    set_view(v);
}

void gls_parts_impl::draw(detail::tile_overlay_context &c)
{
    detail::draw_context &dc = *c.context;
    if (dc.pass == 2 || dc.camera == nullptr)
        return;
    const point_3<double> &eye = dc.camera->eye;
    const double d = std::hypot(eye.x - anchor.x, eye.y - anchor.y, eye.z - anchor.z);
    // The distance runs from the eye to the anchor, not to the nearest part of the model, so a
    // large model fades as a whole.
    const float alpha = fade_alpha(d, fade_distance);
    if (alpha < 0)
        return;
    model.set_alpha(alpha);
    // The flag records which set_place form ran last. Only the explicit form passes the anchor and
    // directions; otherwise the model draws from the place it was given itself.
    if (explicit_orientation)
        model.draw(dc, anchor, direction1, direction2);
    else
        model.draw(dc);
}

bool gls_parts::create()
{
    return detail::create_shape<gls_parts_impl>(m_impl);
}

bool gls_parts::load(const xbuffer &data)
{
    gls_parts_impl *p = parts_of(m_impl);
    return p != nullptr && p->model.load(data);
}

bool gls_parts::load(const pathname &path)
{
    // Tested before the file is read, so an empty handle costs no disk access.
    if (!m_impl)
        return false;
    xbuffer data;
    if (!data.load(path))
        return false;
    return load(data);
}

bool gls_parts::set_define_vectors(const vector_3<double> &vector1, const vector_3<double> &vector2)
{
    gls_parts_impl *p = parts_of(m_impl);
    return p != nullptr && p->model.set_define_vectors(vector1, vector2);
}

bool gls_parts::set_scale(double x, double y, double z)
{
    gls_parts_impl *p = parts_of(m_impl);
    return p != nullptr && p->model.set_scale(x, y, z);
}

bool gls_parts::set_place(const intrusive_ptr<view3d> &view, const latlonalt &place, const vector_3<double> &offset,
                          const degree_2<double> &heading, double fade_distance)
{
    gls_parts_impl *p = parts_of(m_impl);
    if (p == nullptr)
        return false;
    p->model.set_place(place, offset, heading);
    p->fade_distance = fade_distance;
    p->place(view, place);
    p->explicit_orientation = false;
    return true;
}

bool gls_parts::set_place(const intrusive_ptr<view3d> &view, const latlonalt &anchor,
                          const vector_3<double> &direction1, const vector_3<double> &direction2)
{
    gls_parts_impl *p = parts_of(m_impl);
    if (p == nullptr)
        return false;
    p->explicit_orientation = true;
    // Zero selects the default fade distance and replaces one left by the other form.
    p->fade_distance = 0;
    p->direction1 = direction1;
    p->direction2 = direction2;
    p->place(view, anchor);
    return true;
}

bool gls_parts::get_place(latlonalt &place, vector_3<double> &offset, degree_2<double> &heading) const
{
    const gls_parts_impl *p = parts_of(m_impl);
    return p != nullptr && p->model.get_place(place, offset, heading);
}

bool gls_parts::get_bounds(point_3<double> *corners, unsigned size) const
{
    const gls_parts_impl *p = parts_of(m_impl);
    return p != nullptr && p->model.get_bounds(corners, size);
}
} // namespace ORVA
