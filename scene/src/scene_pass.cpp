// The scene pass of one pane: sky, camera and light, bowls, landmarks, the regions' level of detail,
// the shape passes around the terrain walks, the grid and the environment, in a fixed order. Every
// per-tile step visits the tiles the refinement stamped with the pane's frame time, level by level
// and each level in key order; every shape list is walked under its own lock, never two at once.
#include "glview_impl.h"

#include "camera_math.h"
#include "gl_api.h"
#include "scene_constants.h"
#include "tile_shapes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/gllod.h>
#include <orva/scene/view_geometry.h>

#include <algorithm>
#include <cmath>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;
// The grid label anchor's latitude is at most 70 degrees.
constexpr double kLabelLatitudeCap = 1.2217304763960306;
using detail::kOptionLandmarks;
constexpr uint32_t kOptionGraticule = 0x40;
constexpr uint32_t kPaneSheet = 0x4;

using detail::empty_viewport;

using detail::cross;

// The point transform of a rotation applied to a direction (NaN where w falls below 1e-10).
vector_3<double> rotated(const vector_3<double> &v, const vector_3<double> &axis, double angle)
{
    // A rotation has no translation part, so passing the direction through as a point gives the
    // turned direction.
    detail::matrix4 r;
    detail::matrix4::rotation(r, axis, angle);
    const point_3<double> p = r.transform(point_3<double>{v.x, v.y, v.z});
    return {p.x, p.y, p.z};
}

using detail::set4;

int64_t view_time_of(const detail::pane_frame &f)
{
    // A frame without a view time counts as time 0.
    return f.view_time != nullptr ? int64_t(*f.view_time) : 0;
}

} // namespace

namespace detail
{
// Light mode 3: the view direction turned by the two light angles about the camera's own axes.
vector_3<double> camera_light_direction(const vector_3<double> &view, const vector_3<double> &up, double a1,
                                        double a2)
{
    const vector_3<double> side = cross(view, up);
    // This axis points opposite to the part of up that is perpendicular to the view, so the first
    // turn swings the light sideways.
    const vector_3<double> axis = cross(view, side);
    // View and side get the same first turn, which keeps them perpendicular for the second one
    // about s1. With both angles 0 the half turn alone remains and the result is the reversed
    // view, a light from the eye's side.
    const vector_3<double> v1 = rotated(view, axis, latlon_pi - a1);
    const vector_3<double> s1 = rotated(side, axis, latlon_pi - a1);
    return rotated(v1, s1, a2);
}

graticule_choice choose_graticule(const camera_state &cs, int pane)
{
    graticule_choice g;
    const point_3<double> &e = cs.eye;
    const double r = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    // The distance is from the globe's centre, so the limits are heights of 500, 1500 and 6000 km.
    // At 1000 km, r is 7370000 and the step is 2 degrees.
    g.step = r < 6870000 ? 1 : r < 7870000 ? 2 : r < 12370000 ? 5 : 10;
    // The pole on the side the camera looks towards: inside the whole frustum, the meridians thin
    // out to every 10 degrees.
    const point_3<double> pole{0, 0, cs.view_direction.z < 0 ? kGlobeRadius : -kGlobeRadius};
    bool inside = true;
    // The plane count is clamped before it is used as an index. With no planes the pole counts as
    // inside and the meridians go to 10 degrees.
    for (int i = 0; i < std::clamp(cs.frustum.count, 0, 6); ++i)
        inside = inside && cs.frustum.planes[i].value(pole) >= 0;
    g.lon_step = inside ? 10 : g.step;
    const double h = cs.view_extent_angle;
    // The anchor sits a little north and west of the view's position, in proportion to the view's
    // angular extent, so the labels keep their place on screen at different zooms.
    g.anchor = latlon(std::min(cs.frame_pose.position.latitude + 0.15 * h, kLabelLatitudeCap),
                      cs.frame_pose.position.longitude - 0.25 * h);
    // Only a wrap on the western side is needed, since the offset is subtracted: -3.2 becomes
    // about 3.083.
    if (g.anchor.longitude < -latlon_pi)
        g.anchor.longitude += 2 * latlon_pi;
    // Labels stop at 10000 km above the globe, and pane 4, which draw_scene() treats as the inset,
    // has none.
    g.labels = r < 16370000 && pane != 4;
    return g;
}
} // namespace detail

// --- the tiles of this frame ---

namespace
{
// f(level, tile, records) for the tiles drawn in the pane's frame; records is null for a tile
// without an elevation tile.
template <class F> void each_drawn(view_pane &p, F &&f)
{
    // Tiles are chosen by p.frame_time, so draw_scene() has to set it before anything here is
    // called.
    detail::for_each_drawn(*p.active_level_maps, p.frame_time,
                           [&](uint32_t level, const auto &, terrain_tile &t)
                           { f(level, t, detail::shape_records(t)); });
}

template <class F> void each_draped(view_pane &p, F &&f)
{
    each_drawn(p,
               [&](uint32_t, terrain_tile &, detail::tile_shape_records *r)
               {
                   if (r != nullptr)
                       f(r->draped);
               });
}

detail::tile_overlay_slot &list12_entries(view_pane &p)
{
    // The slot is created on first use. It belongs to the pane and not to a tile, because list 12
    // is built per pane.
    if (!p.entry_records[0])
        p.entry_records[0] = std::make_unique<detail::tile_overlay_slot>();
    return *p.entry_records[0];
}
} // namespace

// --- the shape passes ---

void view_pane::build_tile_shapes(detail::draw_context &c, detail::time_budget &b)
{
    // Refreshes the kept entries of one draped list, which draw_draped() later draws. The guard
    // lives inside the lambda, so a list's lock is released before the next list is taken.
    auto rebuild = [&](int list, int order)
    {
        detail::shape_list<glshape_impl> &l = view->shape_lists[list];
        ex_lock guard(l.lock);
        if (l.count == 0)
            return;
        each_draped(*this,
                    [&](detail::draped_tile &t) { detail::build_tile_overlays(t, index, l, order, c, b); });
    };
    rebuild(9, 1);
    {
        detail::shape_list<glshape_impl> &l = view->shape_lists[12];
        ex_lock guard(l.lock);
        // The camera is tested here because its target is read in the next call.
        if (l.count != 0 && c.camera != nullptr)
            detail::build_pane_overlays(list12_entries(*this), index, l, c.camera->target, c);
    }
    rebuild(8, 0);
    rebuild(10, 2);
}

void view_pane::draw_tile_shape_list(detail::draw_context &c, int list, detail::time_budget &b)
{
    // Lists 0 to 2 are drawn tile by tile directly from the shapes; lists 8 to 10 go through kept
    // entries and draw_draped().
    if (list < 0 || list > 2)
        return;
    detail::shape_list<glshape_impl> &l = view->shape_lists[list];
    ex_lock guard(l.lock);
    if (l.count == 0)
        return;
    each_draped(*this, [&](detail::draped_tile &t) { detail::draw_tile_shapes(t, index, l, c, b); });
}

void view_pane::draw_whole_shape_list(detail::draw_context &c, int order)
{
    // Order 0 selects list 4 and order 2 selects list 6, the two that draw_scene() asks for.
    detail::shape_list<glshape_impl> &l = view->shape_lists[order | 4];
    ex_lock guard(l.lock);
    if (l.count == 0 || c.camera == nullptr)
        return;
    detail::draw_pane_shapes(index, l, c.camera->target, c);
}

namespace
{
// The tiles' kept entries of one draped list: the draw entries of the context's pass (and of pass
// 0), or the object entries.
void draw_draped(view_pane &p, int list, int order, bool objects, detail::draw_context &c,
                 detail::time_budget &b)
{
    // Lists 8, 9 and 10 go with orders 0, 1 and 2, the same pairing build_tile_shapes() used to
    // make the entries; a different pairing would look for entries that were never built.
    detail::shape_list<glshape_impl> &l = p.view->shape_lists[list];
    ex_lock guard(l.lock);
    if (l.count == 0)
        return;
    each_draped(p,
                [&](detail::draped_tile &t)
                {
                    if (objects)
                        detail::draw_tile_late_entries(t, order, c, b);
                    else
                        detail::draw_tile_entries(t, order, c, b);
                });
}
} // namespace

// The shapes run under the given pass, then the pass is put back to 0 before the object entries,
// which are drawn in the second pass alone.
void view_pane::draw_order1_shapes(detail::draw_context &c, int pass, detail::time_budget &b)
{
    c.pass = pass;
    draw_tile_shape_list(c, 1, b);
    draw_draped(*this, 9, 1, false, c, b);
    c.pass = 0;
    if (pass == 2)
        draw_draped(*this, 9, 1, true, c, b);
}

void view_pane::draw_order0_shapes(detail::draw_context &c, int pass, detail::time_budget &b)
{
    c.pass = pass;
    {
        // The inner block ends the lock on list 12 before the following calls lock lists of their
        // own.
        detail::shape_list<glshape_impl> &l = view->shape_lists[12];
        ex_lock guard(l.lock);
        if (l.count != 0)
            detail::draw_pane_entries(list12_entries(*this), c);
    }
    draw_whole_shape_list(c, 0);
    draw_draped(*this, 8, 0, false, c, b);
    draw_tile_shape_list(c, 0, b);
    c.pass = 0;
    // As with order 1, the object entries wait for the second pass and see pass 0.
    if (pass == 2)
        draw_draped(*this, 8, 0, true, c, b);
}

// --- light ---

void view_pane::setup_light(detail::pane_frame &f)
{
    detail::draw_context &c = *f.context;
    night_sky *sky = f.sky != nullptr ? f.sky->get() : nullptr;
    if (sky != nullptr)
        for (int i = 0; i < 3; ++i)
        {
            c.sky_vector_a[i] = sky->zenith_color[i];
            c.sky_vector_b[i] = sky->horizon_color[i];
        }
    const detail::camera_state &cs = cam();
    const ORVA::view_options &options = view->resources.options;
    switch (options.light_mode)
    {
    case 2:
    {
        // The light body the sky placed last: its scene point, seen as a direction.
        const point_3<double> body = sky != nullptr ? sky->sun_position : point_3<double>{0, 0, 0};
        // A fourth component of 0 makes the light directional: the vector gives a direction and
        // distance plays no part.
        set4(c.light_position, float(body.x - cs.target.x), float(body.y - cs.target.y),
             float(body.z - cs.target.z), 0);
        // Without a sky the ambient and diffuse colours stay as the context already had them.
        if (sky != nullptr)
        {
            std::copy(sky->ambient, sky->ambient + 4, c.light_ambient);
            std::copy(sky->sunlight, sky->sunlight + 4, c.light_diffuse);
        }
        break;
    }
    case 3:
    {
        const vector_3<double> v{cs.target.x - cs.eye.x, cs.target.y - cs.eye.y, cs.target.z - cs.eye.z};
        const vector_3<double> l =
            detail::camera_light_direction(v, cs.up, options.light_angle_1, options.light_angle_2);
        set4(c.light_position, float(l.x), float(l.y), float(l.z), 0);
        set4(c.light_ambient, 0.1f, 0.1f, 0.1f, 1);
        set4(c.light_diffuse, 1, 1, 1, 1);
        break;
    }
    default:
        // Here the fourth component is 1, so the light has a place: the eye itself, given relative
        // to the camera target because the scene's origin is moved there.
        set4(c.light_position, float(cs.eye.x - cs.target.x), float(cs.eye.y - cs.target.y),
             float(cs.eye.z - cs.target.z), 1);
        set4(c.light_ambient, 0.6f, 0.6f, 0.6f, 1);
        set4(c.light_diffuse, 1, 1, 1, 1);
        break;
    }
    detail::gl_api &api = detail::gl();
    api.glLightfv(GL_LIGHT0, GL_POSITION, c.light_position);
    api.glLightfv(GL_LIGHT0, GL_AMBIENT, c.light_ambient);
    api.glLightfv(GL_LIGHT0, GL_DIFFUSE, c.light_diffuse);
    api.glEnable(GL_LIGHT0);
}

// --- the grid ---

void view_pane::draw_graticule(detail::draw_context &c)
{
    if (c.camera == nullptr)
        return;
    const detail::camera_state &cs = *c.camera;
    const point_3<double> &e = cs.eye;
    const double r = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    // Written as a negated comparison so that a NaN distance is rejected along with 0, before the
    // divisions by r.
    if (!(r > 0))
        return;
    detail::view_resources &res = view->resources;

    static_clip_plane clip;
    // The plane through the horizon circle, which separates the near cap of the globe from the far
    // side. Its normal is the unit vector to the eye and it lies R * R / r from the centre. For an
    // eye at twice the radius, r is 12740000 and the plane lies at 3185000, which keeps the cap
    // within 60 degrees of the point below the eye.
    clip.planes[0][0] = e.x / r;
    clip.planes[0][1] = e.y / r;
    clip.planes[0][2] = e.z / r;
    clip.planes[0][3] = -(kGlobeRadius * kGlobeRadius) / r;
    clip.plane_flags = 1;

    static_text_primitive label;
    label.font = res.panel_fonts[2].sets[res.current_set != 0 ? 1 : 0];
    intrusive_ptr<detail::material_state> material(new detail::material_state);
    material->mask = detail::kMaterialColor;
    // The grid colour is stored as 0 to 255 and the material wants 0 to 1.
    for (int i = 0; i < 4; ++i)
        material->color[i] = res.grid_color[i] / 255.0f;
    label.material = material;
    const detail::grid_style style{res.grid_color, res.grid_color_zero, &res.panel_text_state};
    // The labels take the grid's state, whose depth test always passes, as its lines do: the
    // terrain at their height would otherwise cover their glyphs.
    label.state = style.state;

    const detail::graticule_choice g = detail::choose_graticule(cs, index);
    each_drawn(*this,
               [&](uint32_t, terrain_tile &, detail::tile_shape_records *records)
               {
                   if (records == nullptr || !detail::has_tile(records->draped.surface.get()))
                       return;
                   // The anchor is passed as a null pointer when labels are off; the lines are
                   // drawn either way.
                   detail::latlon_grid::draw(records->grid, detail::tile_range(*records->draped.surface), index, c,
                                             style,
                                             clip, label, g.labels ? &g.anchor : nullptr, g.step, g.lon_step);
               });
    label.material = nullptr;
    label.state = nullptr;
    label.font = nullptr;
}

// --- the pass ---

bool view_pane::draw_scene(detail::pane_frame &f, const platform::RECT &vp, detail::time_budget &b)
{
    // Refused before the context, the frame time or any GL state is touched.
    if (empty_viewport(vp) || !visible() || !has_cameras())
        return false;
    detail::draw_context &c = *f.context;
    // Must come before every tile walk: each_drawn() and the bowl test both compare stamps against
    // it.
    frame_time = *f.frame_time;
    // Called again after the sky, so that the scene continues with this pane's camera whatever the
    // sky pass left in the context.
    auto set_camera = [&]
    {
        c.camera = camera;
        c.scale_factor = c.dpi * camera->pixel_factor;
    };
    set_camera();
    c.pane = this;
    view->resources.apply_pane_alpha(alpha);
    const int64_t time = view_time_of(f);
    glweather_effect_impl *weather = f.weather != nullptr ? f.weather->get() : nullptr;
    night_sky *sky = f.sky != nullptr ? f.sky->get() : nullptr;
    const bool inset = index == 4;
    const uint32_t options = view->resources.options.flags;

    if (!inset && sky != nullptr)
    {
        detail::sky_pass pass{&c, {0, 0, 0, 0}, time, weather};
        detail::calc_precession(pass.precession, time);
        sky->draw_stars(pass);
        sky->draw_horizon(pass);
        sky->draw_sun_and_moon(pass);
        set_camera();
    }

    // The origin moves to the camera target before the camera and light are set up, since the
    // light position is computed relative to that point.
    c.origin = camera->target;
    detail::camera_setup(*camera);
    setup_light(f);

    // Bowls need a stamp from this frame and a finished mesh; one still being built is skipped
    // until a later frame.
    for (uint32_t level = 0; level < bowl_level_maps.size(); ++level)
        for (auto &[key, entry] : bowl_level_maps[level])
            if (entry && int64_t(entry->last_drawn) >= int64_t(frame_time) && entry->mesh &&
                entry->mesh->built && entry->mesh->mesh)
                entry->mesh->mesh->draw(c);

    if (!inset && (options & kOptionLandmarks) != 0)
        view->landmarks[0].draw(*this, c, 0, systime(time));

    detail::evaluate_regions(*view, index, camera->eye, c.scale_factor);

    // Entries are brought up to date once, before the first pass draws them; both passes then use
    // the same ones.
    build_tile_shapes(c, b);
    // Pass 1 of the shapes comes before the terrain and pass 2 after it. Order 1 goes first in
    // both.
    c.pass = 1;
    draw_tile_shape_list(c, 1, b);
    draw_draped(*this, 9, 1, false, c, b);
    c.pass = 0;
    draw_order0_shapes(c, 1, b);

    // The mesh sheet: the handler's own form when it asks for it, else the coloured one.
    bool sheet_flag = false;
    // The pane's mesh-sheet handler is the data sheet's source; the sheets use the view's state.
    detail::mesh_sheet_source sheet_source(binding.get(), view->resources.depth_class_colors);
    const detail::sheet_pane sheet = detail::sheet_pane_of(*this, &sheet_source, nullptr);
    if (!inset)
    {
        // The handler is asked only when the pane has the sheet flag and a non-empty binding;
        // otherwise the coloured sheet is used. Panes above 4 ask as -1.
        if ((flags & kPaneSheet) != 0 && binding && !binding->is_empty())
            sheet_flag = binding->pane_flag(index > 4 ? -1 : index);
        each_draped(*this,
                    [&](detail::draped_tile &t) {
                        sheet_flag ? detail::update_mesh_sheet(t, sheet)
                                   : detail::update_mesh_sheet_plain(t, sheet);
                    });
    }

    // A reference to the frame's own masks, so bits are added to what is already there and nothing
    // here clears them.
    uint32_t(&masks)[2] = *f.overlay_masks;
    each_drawn(*this,
               [&](uint32_t, terrain_tile &t, detail::tile_shape_records *)
               {
                   t.draw_surface(c);
                   // The range test keeps the shift within 32 bits, beyond which it would be
                   // undefined. Category 5 sets bit 0x20.
                   if (t.texture && t.texture->category >= 0 && t.texture->category < 32)
                       masks[0] |= 1u << t.texture->category;
               });
    // Separate walks rather than one: a stage is finished for all drawn tiles before the next
    // begins, so a neighbour's ground cannot be painted over an overlay already drawn.
    each_drawn(*this, [&](uint32_t, terrain_tile &t, detail::tile_shape_records *)
               { detail::terrain_lod::draw_elevation(t, c); });
    each_drawn(*this, [&](uint32_t, terrain_tile &t, detail::tile_shape_records *)
               { detail::terrain_lod::draw_surfaces(t, *this, c, masks); });
    // The vector tiles' symbols and names, the road surface and the land use of each tile drawn
    // this frame, in that order.
    each_drawn(*this,
               [&](uint32_t, terrain_tile &t, detail::tile_shape_records *)
               {
                   detail::draw_vector_overlays(t, t.vectors, c);
                   detail::draw_road_surface(t, c);
                   detail::draw_draped_entry(t, c);
               });

    if ((options & kOptionGraticule) != 0)
        draw_graticule(c);

    draw_order1_shapes(c, 2, b);
    draw_order0_shapes(c, 2, b);
    // The remaining order 2 shapes have no second pass and are drawn once, over everything above.
    c.pass = 0;
    draw_whole_shape_list(c, 2);
    draw_tile_shape_list(c, 2, b);
    draw_draped(*this, 10, 2, false, c, b);
    draw_draped(*this, 10, 2, true, c, b);

    if (!inset)
    {
        detail::gl_api &api = detail::gl();
        if (f.clouds != nullptr && *f.clouds)
            (*f.clouds)->draw(c, sky, weather);
        // From here the ambient light equals the diffuse one, so the transport is lit evenly from
        // all sides. It is not put back in this function; the next setup_light() sets it again.
        api.glLightfv(GL_LIGHT0, GL_AMBIENT, c.light_diffuse);
        if (f.transport != nullptr && *f.transport)
            (*f.transport)->draw(c, int32_t(time));
        // Set again because the clouds and the transport have drawn in between and the landmarks
        // need the pane's own camera.
        detail::camera_setup(*camera);
        if ((options & kOptionLandmarks) != 0)
            view->landmarks[1].draw(*this, c, 1, systime(time));
        // With the handler's own form the sheet is not drawn here; its hook is called after the
        // water instead.
        if (!sheet_flag)
            each_draped(*this, [&](detail::draped_tile &t) { detail::draw_mesh_sheet(t, sheet, c); });
        water_effect *water = f.water != nullptr ? f.water->get() : nullptr;
        if (water != nullptr && view->water_active)
        {
            // The refraction copy of the frame drawn so far.
            const intrusive_ptr<detail::gl_texture> frame = water->frame_texture(view->resources);
            if (frame)
            {
                // The copy is taken from the lower left corner of the framebuffer at the size of
                // the water's texture, and has to precede the water so that it shows the scene
                // without it.
                api.glBindTexture(GL_TEXTURE_2D, frame->name);
                api.glCopyTexImage2D(GL_TEXTURE_2D, 0, water_effect::kFramePixelFormat, 0, 0,
                                     water->data->texture_width, water->data->texture_height, 0);
            }
            // The water is drawn only with the sheet flag set, and the hooks run only if that draw
            // reports success.
            if (sheet_flag && water->draw(c, vp, weather))
                each_draped(*this, [&](detail::draped_tile &t) { detail::call_mesh_sheet_hook(t, sheet, c); });
            // Texturing, the shader program and the active texture unit are put back so that the
            // weather does not inherit them. The two extension entry points can be null where the
            // driver lacks them.
            api.glDisable(GL_TEXTURE_1D);
            api.glDisable(GL_TEXTURE_2D);
            if (api.glUseProgramObjectARB != nullptr)
                api.glUseProgramObjectARB(0);
            if (api.glActiveTextureARB != nullptr)
                api.glActiveTextureARB(GL_TEXTURE0);
            // The phase moves by a fixed amount per drawn pane, not by elapsed time, so the waves
            // run faster at a higher frame rate.
            water->advance_phase(0.001);
        }
        if (weather != nullptr)
            detail::draw_weather_guarded(*weather, c, uintptr_t(time));
    }
    c.pass = 0;
    return true;
}
} // namespace ORVA
