// Picking: what lies under a window point of a pane. One ray goes from the camera eye through the
// point and meets the landmark models, the terrain surfaces and the extruded buildings of the
// tiles drawn in the last frame; every hit shortens the ray, so the nearest one wins. The ground
// under many rays at once and the vector features near a point (lines, areas, names) come from
// the same tiles.
#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/hit_test.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ORVA
{
namespace
{
// Shared by all the ray contexts built below, so single picks, ray batches and landmark rays are
// tested with the same tolerance.
constexpr double kPickTolerance = 1e-6;
// Features within this many pixels of the pick are collected.
constexpr double kFeaturePixels = 4;
using detail::kOptionLandmarks;

// A pointer into the view's own resources, so a context holding it must not outlive the view; null
// for a pane without a view.
const detail::render_state *default_state_of(const view_pane &pane)
{
    return pane.view != nullptr ? &pane.view->resources.default_state : nullptr;
}

// The per-tile callbacks of the walks.
void surface_test(terrain_tile &tile, detail::intersection_context &context, bool drawn_only)
{
    tile.intersect_surface(context, drawn_only);
}
void feature_test(terrain_tile &tile, detail::intersection_context &context, bool)
{
    // The walk hands its flag to both callbacks of this shape; the building test has no use for
    // it.
    tile.intersect_features(context);
}
void surface_test_many(terrain_tile &tile, void *context)
{
    // The cast is unchecked: whoever starts the walk must pass the address of exactly this context
    // type, as terrain_points does.
    tile.intersect_surface_many(*static_cast<detail::multiple_intersection_context *>(context));
}
void feature_collect(terrain_tile &tile, void *query)
{
    tile.collect_features(*static_cast<detail::vector_feature_query *>(query));
}

// Both landmark lists, when the view shows landmarks.
void offer_landmarks(view_pane &pane, detail::intersection_context &context)
{
    glview_impl *view = pane.view;
    if (view == nullptr || (view->resources.options.flags & kOptionLandmarks) == 0)
        return;
    for (int list = 0; list < 2; ++list)
        view->landmarks[list].hittest(pane, context, list, view->drawn_view_time);
}

// Meaningful only once nearest has dropped below DBL_MAX. From origin (0, 0, 10) along (0, 0, -1),
// a nearest of 4 gives (0, 0, 6).
point_3<double> along(const detail::intersection_context &c)
{
    return {c.ray_origin.x + c.nearest * c.ray_direction.x, c.ray_origin.y + c.nearest * c.ray_direction.y,
            c.ray_origin.z + c.nearest * c.ray_direction.z};
}

feature_entry entry_of(const detail::vector_feature_entry &e)
{
    feature_entry out;
    out.type = e.type;
    out.distance = e.distance;
    out.category = e.category;
    out.level = e.level;
    out.id[0] = e.id.x;
    out.id[1] = e.id.y;
    out.id[2] = e.id.layer;
    out.id[3] = e.id.serial;
    return out;
}

// The vector tile among the pane's drawn tiles that a building hit names; null for any other
// object, so that nothing but a tile of this pane is read.
const vector_tile *drawn_vector_tile(const view_pane &pane, const void *object)
{
    const vector_tile *found = nullptr;
    // The object is only compared by address and never dereferenced, so a stale or foreign pointer
    // yields null. The result is a bare pointer that holds no reference.
    detail::for_each_drawn(*pane.active_level_maps, pane.frame_time,
                           [&](uint32_t, const detail::tile_key &, const terrain_tile &t) {
                               for (const intrusive_ptr<vector_tile> &v : t.vectors)
                                   if (v && v.get() == object)
                                       found = v.get();
                           });
    return found;
}
} // namespace

// A strict order (the stable sort keeps equal keys in the order found): a negative distance means
// inside an area or on a name.
void detail::sort_features(std::vector<vector_feature_entry> &entries)
{
    // Types 6 and 8 come first whatever their distance, then distances from 0 up, then the
    // negative ones. Type 6 at 9, lines at 3 and 1 and an area at -1 end up as type 6, 1, 3, -1. A
    // NaN distance fails the >= test and lands in the last group, where distances are not
    // compared, so the order stays strict.
    auto group = [](const vector_feature_entry &e) {
        if (e.type == 6 || e.type == 8)
            return 0;
        return e.distance >= 0 ? 1 : 2;
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const vector_feature_entry &a, const vector_feature_entry &b) {
                         const int ga = group(a), gb = group(b);
                         if (ga != gb)
                             return ga < gb;
                         // Two entries of group 0 or 2 compare as equal both ways, which leaves
                         // them to the stable sort.
                         return ga == 1 && a.distance < b.distance;
                     });
}

// --- per tile ---

void terrain_tile::intersect_surface(detail::intersection_context &context, bool drawn_only)
{
    surface_elevation *s = elevation.get();
    if (s == nullptr || (drawn_only && !s->drawn))
        return;
    // A ray already shortened to 0 cannot be beaten; the negated test turns away a NaN as well.
    if (!s->built || !s->mesh || !(context.nearest > 0))
        return;
    // The box spares the mesh test for tiles the ray misses; an origin inside the box also lets
    // the mesh be tested.
    if (s->ray_hits_box(context) || s->contains_point(context))
        s->mesh->intersect(context);
}

// Runs the single-ray mesh test for each ray in turn by loading it into the context's own ray
// fields. Those fields are scratch space here: afterwards they hold the last ray tested, and the
// results are in ray_nearest.
void terrain_tile::intersect_surface_many(detail::multiple_intersection_context &context)
{
    surface_elevation *s = elevation.get();
    if (s == nullptr || !s->built || !s->mesh || context.rays.empty())
        return;
    // The rays share their origin: whether it lies inside the box is decided once.
    context.ray_origin = context.rays[0].origin;
    context.ray_direction = context.rays[0].direction;
    const bool inside = s->contains_point(context);
    for (size_t i = 0; i < context.rays.size(); ++i)
    {
        if (!(context.ray_nearest[i] > 0))
            continue;
        context.ray_origin = context.rays[i].origin;
        context.ray_direction = context.rays[i].direction;
        // Starts from the ray's best distance over the tiles walked so far, so a farther surface
        // in this tile cannot replace a nearer one found earlier.
        context.nearest = context.ray_nearest[i];
        if (inside || s->ray_hits_box(context))
        {
            s->mesh->intersect(context);
            context.ray_nearest[i] = context.nearest;
        }
    }
    // A low of 0 above a high of -1 leaves the box without any x inside it.
    context.pick_box_low.x = 0;
    context.pick_box_high.x = -1.0;
}

void terrain_tile::intersect_features(detail::intersection_context &context)
{
    // Only extruded buildings have faces to hit; lines and names are found by the collection.
    for (const intrusive_ptr<vector_tile> &v : vectors)
    {
        // Checked before each vector tile, because a hit in the previous one may have used up the
        // ray.
        if (!(context.nearest > 0))
            return;
        if (v && v->built && (v->variant & 2) != 0 && v->buildings)
            v->buildings->intersect(context);
    }
}

void terrain_tile::collect_features(detail::vector_feature_query &query)
{
    for (const intrusive_ptr<vector_tile> &v : vectors)
        if (v)
            v->hittest(query);
}

// --- per pane ---

bool view_pane::pick(const platform::POINT &w, point_3<double> &point, pick_hit *record, double *distance,
                     int flags)
{
    detail::camera_state &s = cam();
    // Only the direction from the eye matters, so the depth of 0.5 merely selects some point on
    // the pixel's line of sight.
    const point_3<double> q = s.window_to_world.transform(point_3<double>{double(w.x), double(w.y), 0.5});
    const point_3<double> eye = s.eye;
    const vector_3<double> direction = vector_3<double>{q.x - eye.x, q.y - eye.y, q.z - eye.z}.normalized();
    detail::intersection_context c(eye, direction, default_state_of(*this), {0, 0, 0}, kPickTolerance);

    // Bit 1 leaves out the landmarks, bit 4 the buildings and nearby features, and bit 8 limits
    // the terrain to surfaces marked as drawn. Bit 2 makes a terrain hit count as a miss, but only
    // at the end.
    if ((flags & 1) == 0)
    {
        c.kind = 4;
        offer_landmarks(*this, c);
    }
    // With 2 and 4 both set, neither terrain nor buildings could be reported, so both walks are
    // skipped and only landmarks count: flags 6 gives 6 & 6 = 6. With 2 alone the terrain is still
    // tested, since it must hide buildings behind it.
    if ((flags & 6) != 6)
    {
        c.kind = 2;
        detail::for_each_drawn(*active_level_maps, frame_time, &surface_test, c, (flags & 8) != 0);
        if ((flags & 4) == 0)
        {
            c.kind = 3;
            detail::for_each_drawn(*active_level_maps, frame_time, &feature_test, c, false);
        }
    }
    // DBL_MAX means that no walk shortened the ray; the output arguments keep their old values.
    if (c.nearest == DBL_MAX)
        return false;

    // A feature near a terrain hit is what the user points at. The collection asks the camera for
    // the ground, which picks without features, so it never comes back here.
    if (c.hit_kind == 2 && (flags & 4) == 0)
    {
        std::vector<feature_entry> found;
        feature_query query;
        query.layer_filter = -1;
        query.x = w.x;
        query.y = w.y;
        query.entries = &found;
        if (collect_features(query))
        {
            // The position stays that of the terrain hit, not of the feature. This path returns
            // true even with bit 2 set.
            point = along(c);
            if (distance != nullptr)
                *distance = c.nearest;
            if (record != nullptr)
            {
                record->kind = 3;
                // collect_features returns true only after adding an entry, so front() exists, and
                // the sort has put the preferred feature there.
                record->feature = found.front();
            }
            return true;
        }
    }

    point = along(c);
    if (distance != nullptr)
        *distance = c.nearest;
    if (record != nullptr)
    {
        record->kind = c.hit_kind;
        if (c.hit_kind == 3)
        {
            // Reset first, so that a tile or object that can't be found leaves a blank entry
            // instead of the caller's old one.
            record->feature = feature_entry();
            const vector_tile *v = drawn_vector_tile(*this, c.hit_object);
            if (const vobj_header *h = v != nullptr ? v->object_at(c.hit_index) : nullptr)
                record->feature = entry_of({h->type(), 0, v->category(), v->level(), h->id()});
        }
        else if (c.hit_kind == 4)
            record->landmark = uint32_t(reinterpret_cast<uintptr_t>(c.hit_object));
    }
    // A terrain hit refused by bit 2 has already filled the point, the distance and the record;
    // callers must go by the return value.
    return !(c.hit_kind == 2 && (flags & 2) != 0);
}

bool view_pane::pick(int x, int y, int flags, point_3<double> &hit)
{
    double distance = 0;
    return pick(platform::POINT{x, y}, hit, nullptr, &distance, flags);
}

bool view_pane::collect_features(const feature_query &query)
{
    detail::camera_state &s = cam();
    if (query.entries == nullptr || s.cameras[s.camera_kind] == nullptr)
        return false;
    const point_3<double> g = s.camera().window_to_ground(s, query.x, query.y, -1.0);
    // The all-zero point stands for no ground; it is the globe's centre, which no surface point
    // can be.
    if (g.x == 0 && g.y == 0 && g.z == 0)
        return false;
    latlonalt ground;
    g2bl(g, ground);

    std::vector<detail::vector_feature_entry> entries;
    detail::vector_feature_query q;
    q.layer_filter = query.layer_filter;
    q.x = query.x;
    q.y = query.y;
    q.position = latlon(ground.latitude, ground.longitude);
    q.camera = &s;
    q.pixel_size = s.pixel_factor * 96;
    // The search radius is an angle on the globe, so it grows with the eye's distance. With a 60
    // degree field of view, 600 pixels of viewport height and an eye 1000 units above the ground,
    // 4 pixels span about 3.85 units of ground, divided by the ground's radius.
    q.radius = ground_angle(kFeaturePixels, ground.altitude);
    q.entries = &entries;
    detail::for_each_drawn(*active_level_maps, frame_time, &feature_collect, &q);

    detail::sort_features(entries);
    // Appends without clearing, so a caller that relies on the first entry must pass an empty
    // list, as pick and pick_all do.
    for (const detail::vector_feature_entry &e : entries)
        query.entries->push_back(entry_of(e));
    // Tells whether this call found something, whatever the caller's list held before.
    return !entries.empty();
}

// Writes only the elements of rays that hit: hits gets a 1 there and never a 0, and points keeps
// its old values for a miss. The caller has to clear hits beforehand.
void view_pane::terrain_points(const point_3<double> &origin, const vector_3<double> *directions,
                               point_3<double> *points, char *hits, size_t count)
{
    if (count == 0 || directions == nullptr)
        return;
    detail::multiple_intersection_context c(origin, directions, count, default_state_of(*this), {0, 0, 0},
                                            kPickTolerance);
    c.kind = 2;
    detail::for_each_drawn(*active_level_maps, frame_time, &surface_test_many, &c);
    for (size_t j = 0; j < count; ++j)
    {
        if (c.ray_nearest[j] == DBL_MAX)
            continue;
        const detail::multiple_intersection_context::ray &r = c.rays[j];
        if (hits != nullptr)
            hits[j] = 1;
        if (points != nullptr)
            points[j] = {r.origin.x + c.ray_nearest[j] * r.direction.x, r.origin.y + c.ray_nearest[j] * r.direction.y,
                         r.origin.z + c.ray_nearest[j] * r.direction.z};
    }
}

bool view_pane::intersect_terrain(const point_3<double> &origin, const vector_3<double> &direction,
                                  point_3<double> &hit)
{
    // Normalising here lets callers pass a direction of any length except zero, such as the
    // eye-to-target vector of centre_ground_distance.
    detail::intersection_context c(origin, direction.normalized(), default_state_of(*this), {0, 0, 0},
                                   kPickTolerance);
    c.kind = 2;
    detail::for_each_drawn(*active_level_maps, frame_time, &surface_test, c, false);
    if (c.nearest == DBL_MAX)
        return false;
    hit = along(c);
    return true;
}

double view_pane::centre_ground_distance()
{
    const detail::camera_state &s = *camera;
    const vector_3<double> towards{s.target.x - s.eye.x, s.target.y - s.eye.y, s.target.z - s.eye.z};
    const double to_target = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    point_3<double> hit;
    // Falls back to the target's distance when no terrain is met. A zero distance is caught first
    // because it gives no direction to normalise.
    if (!(to_target > 0) || !intersect_terrain(s.eye, towards, hit))
        return to_target;
    const double dx = hit.x - s.eye.x, dy = hit.y - s.eye.y, dz = hit.z - s.eye.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool view_pane::landmark_ray_hit(const point_3<double> &origin, const vector_3<double> &direction,
                                 point_3<double> &hit)
{
    detail::intersection_context c(origin, direction.normalized(), default_state_of(*this), {0, 0, 0},
                                   kPickTolerance);
    c.kind = 4;
    // Finds nothing while the view's landmark option is off, even if landmarks are loaded.
    offer_landmarks(*this, c);
    if (c.nearest == DBL_MAX)
        return false;
    hit = along(c);
    return true;
}

// --- the view operations ---

bool glview_impl::pick(pick_request &request)
{
    if (!ready)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        view_pane &p = panes[i];
        if (!p.visible() || !p.contains(request.x, request.y))
            continue;
        // The first visible pane containing the point decides alone; if its rectangle is empty,
        // the later panes are not tried.
        if (p.viewport.right <= p.viewport.left || p.viewport.bottom <= p.viewport.top)
            return false;
        double distance = 0;
        // Flags 0 test everything and leave bit 2 off, so false here means that nothing was hit.
        const bool hit = p.pick(platform::POINT{request.x, request.y}, request.hit, request.record, &distance, 0);
        if (hit && request.distance != nullptr)
            *request.distance = distance;
        return hit;
    }
    return false;
}

bool glview_impl::pick_all(feature_query &query)
{
    if (query.entries == nullptr)
        return false;
    // Cleared before the ready test, so a false return never leaves entries of an earlier query
    // behind.
    query.entries->clear();
    if (!ready)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        view_pane &p = panes[i];
        if (p.visible() && p.contains(query.x, query.y))
            return p.collect_features(query);
    }
    return false;
}

bool glview_impl::window_to_latlonalt_any(const platform::POINT &point, latlonalt *out, int *pane_out,
                                          bool terrain_only)
{
    if (!ready)
        return false;
    for (int i = 0; i < 5; ++i)
    {
        view_pane &p = panes[i];
        if (!p.visible() || !p.contains(point.x, point.y))
            continue;
        // Set before the pick, so the caller learns the pane even when the ray meets nothing.
        if (pane_out != nullptr)
            *pane_out = i;
        point_3<double> hit{0, 0, 0};
        double distance = 0;
        // Flag 4 drops buildings and features but keeps landmarks, so the hit may lie on a model.
        if (!p.pick(point, hit, nullptr, &distance, 4))
            return false;
        if (out != nullptr)
        {
            g2bl(hit, *out);
            // The hit supplies only latitude and longitude; its altitude is replaced by the
            // terrain height there, which is 0 when no loaded tile covers the place.
            out->altitude = p.terrain_height(latlon(out->latitude, out->longitude), nullptr, terrain_only ? 2 : 6);
        }
        return true;
    }
    return false;
}

bool glview_impl::terrain_points(const point_3<double> &origin, const vector_3<double> *directions,
                                 point_3<double> *out_points, char *out_hits, size_t count, int pane)
{
    // Done before the pane is looked up, since the pane only ever writes ones; a false return
    // leaves all zeros.
    if (out_hits != nullptr)
        std::fill(out_hits, out_hits + count, char(0));
    view_pane *p = ready ? pane_of(pane) : nullptr;
    if (p == nullptr)
        return false;
    p->terrain_points(origin, directions, out_points, out_hits, count);
    // True means that the rays were handed to a pane, not that any of them hit; out_hits tells
    // that for each ray.
    return true;
}

bool glview_impl::intersect(const point_3<double> &origin, const vector_3<double> &direction, point_3<double> *hit,
                            int pane)
{
    view_pane *p = ready ? pane_of(pane) : nullptr;
    // A local point keeps the caller's hit untouched on a miss and allows hit to be null.
    point_3<double> at{0, 0, 0};
    if (p == nullptr || !p->intersect_terrain(origin, direction, at))
        return false;
    if (hit != nullptr)
        *hit = at;
    return true;
}
} // namespace ORVA
