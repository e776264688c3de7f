// The geometry of a pane: its background quad and border ring, the clears, the ground angle and
// map scale, the terrain height under a position, the rectangles anchored at projected points, the
// ground point under a window point and the camera placed from a location and a view; and the
// view operations that ask a pane for them.
#include "camera_math.h"
#include "glview_impl.h"
#include "scene_constants.h"

#include <orva/geodata/dataset.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ORVA
{
namespace
{
using detail::kGlobeRadius;
using detail::kPi;
// Millimetres per pixel at 96 dpi.
constexpr double kMillimetresPerPixel = 0.26458333333333334;
// Metres of ground resolution per radian of tile width (a 256-sample tile on the sphere).
constexpr double kResolutionPerRadian = 9549.29658551372;
// The unnormalised normals of the ring's inner corners: lit, the ring looks bevelled.
constexpr float kBevel = 1.7320508f;

using detail::on_globe;

double length_of(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// Into (-pi, pi].
double wrapped_to_pi(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a > kPi)
        a -= 2 * kPi;
    else if (a <= -kPi)
        a += 2 * kPi;
    return a;
}

// floor(v) as a 32-bit integer; a value outside that range becomes the smallest one.
int32_t floor_to_int32(double v)
{
    const double f = std::floor(v);
    if (!(f >= double(std::numeric_limits<int32_t>::min()) &&
          f <= double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::min();
    return int32_t(f);
}

void set_vertex(float *position, double x, double y, double z)
{
    position[0] = float(x);
    position[1] = float(y);
    position[2] = float(z);
}

// The four corners (left, bottom), (right, bottom), (right, top), (left, top) at z = -1 as one quad.
void fill_quad(static_fixed_primitive_buffer_vf<4, 4, 1> &quad, double left, double bottom, double right,
               double top)
{
    quad.empty();
    detail::vertex_f *v = quad.add_vertices(4);
    set_vertex(v[0].position, left, bottom, -1);
    set_vertex(v[1].position, right, bottom, -1);
    set_vertex(v[2].position, right, top, -1);
    set_vertex(v[3].position, left, top, -1);
    static constexpr uint32_t kIndices[4] = {0, 1, 2, 3};
    quad.begin_group(detail::mode_quads, 0);
    quad.append_indices(kIndices, 4);
}

// Draws a quad with a temporary material and state: depth always passes and is written, so the
// quad at the far plane also resets the depth of what it covers. The context's applied ids are
// reset so that both records are sent.
void draw_clear_quad(detail::draw_context &context, detail::base_fixed_primitive_buffer_impl &quad,
                     const float colour[4], bool blend)
{
    detail::render_state state{detail::uncounted};
    state.enable_bits = detail::kCapDepthTest;
    state.mask = detail::kStateDepthFunc | detail::kStateDepthMask;
    state.depth_func = 7; // GL_ALWAYS
    state.depth_mask = 1;
    if (blend)
    {
        state.enable_bits |= detail::kCapBlend;
        state.mask |= detail::kStateBlendFunc;
        state.blend_src = 4; // GL_SRC_ALPHA
        state.blend_dst = 5; // GL_ONE_MINUS_SRC_ALPHA
    }
    detail::material_state material{detail::uncounted};
    material.mask = detail::kMaterialColor;
    std::copy(colour, colour + 4, material.color);

    quad.material = &material;
    quad.state = &state;
    context.applied_material = 0;
    context.applied_state = 0;
    quad.draw(context);
    quad.material = nullptr;
    quad.state = nullptr;
}

// The black of a clear; OpenGL clamps the alpha to 0.
constexpr float kClearColour[4] = {0, 0, 0, -1.0f};

// What a loaded tile tells of a position: its width in longitude and its surface's height there.
struct loaded_height
{
    double longitude_span = 0;
    double height = 0;
};

// The tile (level, x, y) of the pane's level maps, looked up without a request.
bool find_loaded_height(view_pane &pane, uint32_t level, int32_t x, int32_t y, const latlon &position, int flags,
                        loaded_height &out)
{
    const intrusive_ptr<terrain_tile> t = pane.find_or_request_tile(level, uint32_t(x), uint32_t(y), 0, 0);
    if (!t || !t->elevation || !t->elevation->dem)
        return false;
    const dem_header h = t->elevation->dem->cheader();
    out.longitude_span = h.east - h.west;
    out.height = t->elevation->ground_height(position, flags);
    return true;
}
} // namespace

namespace detail
{
// The column and row of the quadtree grid (c columns from longitude -180 degrees, r rows from the
// north pole) under a position in radians; both angles wrap into (-pi, pi] first.
void tile_cell_of(const latlon &position, uint32_t columns, uint32_t rows, int32_t &x, int32_t &y)
{
    const double lat = wrapped_to_pi(position.latitude);
    const double lon = wrapped_to_pi(position.longitude);
    const double e = std::clamp(kPi / 2 - lat, 0.0, kPi);
    const double f = std::clamp(lon + kPi, 0.0, 2 * kPi);
    x = std::min(floor_to_int32(columns * f / (2 * kPi)), int32_t(columns) - 1);
    y = std::min(floor_to_int32(rows * e / kPi), int32_t(rows) - 1);
}
} // namespace detail

// --- the pane's buffers and clears ---

void view_pane::place_pane_buffers()
{
    // The viewport record holds (left, bottom, right, top) in GL window coordinates.
    const double l = viewport.left, b = viewport.top, r = viewport.right, t = viewport.bottom;
    fill_quad(background_quad, l, b, r, t);

    border_ring.empty();
    detail::vertex_nf *v = border_ring.add_vertices(8);
    const double corners[8][2] = {{l, b},         {r, b},         {r, t},         {l, t},
                                  {l + 3, b + 3}, {r - 3, b + 3}, {r - 3, t - 3}, {l + 3, t - 3}};
    const float normals[8][3] = {{0, 0, 1},
                                 {0, 0, 1},
                                 {0, 0, 1},
                                 {0, 0, 1},
                                 {kBevel, kBevel, kBevel},
                                 {-kBevel, kBevel, kBevel},
                                 {-kBevel, -kBevel, kBevel},
                                 {kBevel, -kBevel, kBevel}};
    for (int i = 0; i < 8; ++i)
    {
        set_vertex(v[i].position, corners[i][0], corners[i][1], 0);
        std::copy(normals[i], normals[i] + 3, v[i].normal);
    }
    static constexpr uint32_t kStrip[10] = {4, 0, 5, 1, 6, 2, 7, 3, 4, 0};
    border_ring.begin_group(detail::mode_quad_strip, 0);
    border_ring.append_indices(kStrip, 10);
}

void view_pane::draw_background(detail::draw_context &context, bool inset)
{
    if (!inset)
    {
        draw_clear_quad(context, background_quad, kClearColour, false);
        return;
    }
    float colour[4] = {0, 0, 0, 0};
    if (view != nullptr)
    {
        const view3d_colors *colours = view->get_colors();
        std::copy(colours->colors[1], colours->colors[1] + 4, colour);
    }
    colour[3] *= 0.45f;
    draw_clear_quad(context, background_quad, colour, true);
}

void view_pane::clear_subviewport(detail::draw_context &context, const platform::RECT &r)
{
    static_fixed_primitive_buffer_vf<4, 4, 1> quad;
    fill_quad(quad, r.left, r.top, r.right, r.bottom);
    draw_clear_quad(context, quad, kClearColour, false);
}

void view_pane::reset_camera_and_tiles()
{
    camera = &camera_state;
    active_level_maps = &level_maps;
}

// --- heights, angles and scales ---

double view_pane::terrain_height(const latlon &position, int surface_flags)
{
    double resolution = 0;
    return terrain_height(position, &resolution, surface_flags);
}

double view_pane::terrain_height(const latlon &position, double *resolution, int surface_flags)
{
    if (resolution != nullptr)
        *resolution = 0;
    if (datasets == nullptr || !*datasets)
        return 0.0;
    const intrusive_ptr<dem_dataset_interface> dem = (*datasets)->dem_dataset();
    if (!dem)
        return 0.0;
    for (uint32_t level = dem->level_count(0); level-- > 0;)
    {
        const intrusive_ptr<metadata_impl> set = dem->get_metadata(0, level, 0);
        if (!set || set->tiles().width <= 0 || set->tiles().height <= 0)
            continue;
        int32_t x = 0, y = 0;
        detail::tile_cell_of(position, uint32_t(set->tiles().width), uint32_t(set->tiles().height), x, y);
        loaded_height found;
        if (find_loaded_height(*this, level, x, y, position, surface_flags, found))
        {
            if (resolution != nullptr)
                *resolution = found.longitude_span * kResolutionPerRadian;
            return found.height;
        }
    }
    return 0.0;
}

double view_pane::ground_angle(double pixels, double height) const
{
    const int viewport_height = viewport.bottom - viewport.top;
    if (viewport_height == 0)
        return 0.0;
    const detail::camera_state &s = *camera;
    const double r = length_of(s.eye.x, s.eye.y, s.eye.z);
    const double ground = height + kGlobeRadius;
    const double half_fov = s.frame_pose.fov * kPi / 360;
    return std::abs(std::atan(std::tan(half_fov) * std::max(std::abs(r - ground), 1.0) / ground)) * pixels /
           viewport_height;
}

double view_pane::view_scale()
{
    const detail::camera_state &s = *camera;
    const double g = centre_ground_distance();
    const double h = (viewport.bottom - viewport.top) * kMillimetresPerPixel;
    if (h == 0)
        return -1.0;
    return std::tan(s.frame_pose.fov * kPi / 360) * 2 * g * 1000 / h;
}

// --- anchored rectangles and window points ---

bool view_pane::hit_anchor_rect(const platform::POINT &p, const latlonalt &anchor, const platform::RECT &rect,
                                const platform::POINT &offset)
{
    const detail::camera_state &s = *camera;
    const point_3<double> a = on_globe(anchor);
    // The far side of the globe, and everything outside the camera's view.
    if ((a.x - s.eye.x) * a.x + (a.y - s.eye.y) * a.y + (a.z - s.eye.z) * a.z >= 0)
        return false;
    if (s.frustum.outside(a, 0))
        return false;
    const point_3<double> w = s.world_to_window.transform(a);
    const double x = offset.x - 1 + w.x;
    const double y = w.y - (offset.y + 1);
    return x + rect.left <= p.x && p.x <= x + rect.right && y - rect.bottom <= p.y && p.y <= y - rect.top;
}

bool view_pane::hit_anchor_rect_on_terrain(const platform::POINT &p, const latlon &anchor,
                                           double height_offset, double resolution_factor,
                                           const platform::RECT &rect, const platform::POINT &offset)
{
    double resolution = 0;
    const double h = terrain_height(anchor, &resolution, 3) + height_offset + resolution * resolution_factor;
    return hit_anchor_rect(p, latlonalt(anchor, h), rect, offset);
}

bool view_pane::window_to_latlonalt(const platform::POINT &p, latlonalt &out)
{
    detail::camera_state &s = *camera;
    if (s.cameras[s.camera_kind] == nullptr)
        return false;
    const point_3<double> g = s.camera().window_to_ground(s, p.x, p.y, -1.0);
    if (g.x == 0 && g.y == 0 && g.z == 0)
        return false;
    g2bl(g, out);
    return true;
}

// --- camera placement ---

void view_pane::set_camera(const camera_place &place, bool animate, bool flag)
{
    detail::camera_state &s = *camera;
    // The location's frame: z up, x towards the south and y towards the east, so that the second
    // angle 0 puts the eye south of the point, looking north, and the first angle pi/2 above it.
    const double slat = std::sin(place.latitude), clat = std::cos(place.latitude);
    const double slon = std::sin(place.longitude), clon = std::cos(place.longitude);
    const vector_3<double> up{clat * clon, clat * slon, slat};
    const vector_3<double> south{slat * clon, slat * slon, -clat};
    const vector_3<double> east{-slon, clon, 0};
    const double r = place.height + kGlobeRadius;
    const point_3<double> t{up.x * r, up.y * r, up.z * r};

    // The offset in the location's frame: rotation about z by the second angle, about y by
    // pi/2 - the first angle, translation along z by the distance, applied to the origin.
    const double d = place.distance;
    const double ox = d * std::cos(place.angle_1) * std::cos(place.angle_2);
    const double oy = d * std::cos(place.angle_1) * std::sin(place.angle_2);
    const double oz = d * std::sin(place.angle_1);
    vector_3<double> o{south.x * ox + east.x * oy + up.x * oz, south.y * ox + east.y * oy + up.y * oz,
                       south.z * ox + east.z * oy + up.z * oz};
    const double n = length_of(o.x, o.y, o.z);
    if (n > 0)
        o = vector_3<double>{o.x / n, o.y / n, o.z / n};
    const point_3<double> eye{t.x + o.x * d, t.y + o.y * d, t.z + o.z * d};

    latlonalt e;
    g2blx(eye, e);
    camera_pose pose;
    pose.position = latlon(e.latitude, e.longitude);
    pose.radius = e.altitude;
    pose.tilt = place.angle_1;
    pose.heading = place.angle_2;
    pose.fov = 60;
    if (s.cameras[s.camera_kind] != nullptr)
        s.camera().move_to(s, pose, animate, false, 1000, flag);
    invalidate();
}

// --- the view operations ---

bool glview_impl::set_camera_pose(const camera_place &place, bool animate, bool flag, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    p->set_camera(place, animate, flag);
    return true;
}

bool glview_impl::window_to_latlonalt(const platform::POINT &point, latlonalt *out, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr || out == nullptr)
        return false;
    return p->window_to_latlonalt(point, *out);
}

double glview_impl::terrain_height(const latlon &point, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->terrain_height(point, nullptr, 6) : 0.0;
}

bool glview_impl::hit_anchor_rect(const platform::POINT &pt, const latlonalt &anchor, double factor,
                                  const platform::RECT &rect, const platform::POINT &offset, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    double resolution = 0;
    p->terrain_height(latlon(anchor.latitude, anchor.longitude), &resolution, 3);
    return p->hit_anchor_rect(
        pt, latlonalt(anchor.latitude, anchor.longitude, anchor.altitude + resolution * factor), rect,
        offset);
}

bool glview_impl::hit_anchor_rect_on_terrain(const platform::POINT &pt, const latlon &anchor,
                                             double height_offset, double factor, const platform::RECT &rect,
                                             const platform::POINT &offset, int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr && p->hit_anchor_rect_on_terrain(pt, anchor, height_offset, factor, rect, offset);
}

double glview_impl::ground_angle(double pixels, double height, int pane)
{
    const view_pane *p = ready ? pane_of(pane) : nullptr;
    return p != nullptr ? p->ground_angle(pixels, height) : 0.0;
}
} // namespace ORVA
