// The meshed surface base (radii, hexahedron, eye distance, near-plane estimate, pick pre-tests),
// the bowl mesh and the four mesh builders of the terrain tiles.
#include <orva/scene/terrain_surface.h>

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/view_resources.h>

#include "camera_math.h"
#include "terrain_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace ORVA
{
// The corners stay at the globe's centre until build_surface_bounds fills them, so the box tests
// mean nothing before that.
meshed_surface_impl::meshed_surface_impl() noexcept
{
    for (point_3<double> &p : corner_directions)
        p = {0, 0, 0};
    for (point_3<double> &p : corners)
        p = {0, 0, 0};
}

meshed_surface_impl::~meshed_surface_impl() = default;

namespace detail
{
namespace
{
using terrain::add;
using terrain::direction;
using terrain::kRadius;
using terrain::mid;
using terrain::scaled;

struct plane4
{
    vector_3<double> n;
    double d;
    // The signed distance of p, as long as n has unit length; it is positive on the side n points
    // to.
    double value(const point_3<double> &p) const { return n.x * p.x + n.y * p.y + n.z * p.z + d; }
};

// The plane through p0, p1, p2 with the unit normal of (p1 - p0) x (p2 - p0).
plane4 plane_through(const point_3<double> &p0, const point_3<double> &p1, const point_3<double> &p2)
{
    // The order of the points decides which way the normal faces, and surface_contains_point
    // depends on that.
    const vector_3<double> n = cross(diff(p1, p0), diff(p2, p0)).normalized();
    return {n, -(n.x * p0.x + n.y * p0.y + n.z * p0.z)};
}

// Moves the edge (p1, p2) away from (q1, q2) on the plane, out to where the direction u meets it.
void widen(const plane4 &plane, const vector_3<double> &u, point_3<double> &p1, point_3<double> &p2,
           const point_3<double> &q1, const point_3<double> &q2)
{
    // A direction parallel to the plane never meets it, so the edge is left where it is.
    const double nu = dot(plane.n, u);
    if (nu == 0)
        return;
    // Solves n . (u * lambda) + d = 0, which puts x on the ray from the globe's centre and on the
    // plane.
    const double lambda = -plane.d / nu;
    const point_3<double> x{u.x * lambda, u.y * lambda, u.z * lambda};
    const point_3<double> mp = mid(p1, p2);
    // The factor 1.001 carries the edge slightly past x, so that rounding does not leave x
    // outside.
    const double r = 1.001 * length(diff(x, mp));
    const double s = length(diff(mp, mid(q1, q2)));
    if (s == 0 || r == 0)
        return;
    // Both ends move along their own sides by the same fraction, which shifts the edge's middle by
    // r. If the edges are 10 apart and x is 0.5 out, r is 0.5005 and each side grows by 5.005
    // percent.
    const double f = r / s;
    const vector_3<double> a = diff(p1, q1), b = diff(p2, q2);
    p1 = add(p1, scaled(a, f));
    p2 = add(p2, scaled(b, f));
}

// The six faces by corner index: top, south, west, north, east, bottom.
constexpr int kFaces[6][4] = {{1, 3, 5, 7}, {0, 1, 7, 6}, {2, 3, 1, 0}, {4, 5, 3, 2}, {6, 7, 5, 4}, {0, 6, 4, 2}};

// An angle into [0, 2 pi).
double reduced(double a)
{
    // fmod keeps the sign of its argument, so a negative remainder still needs one turn added: -pi
    // / 2 becomes 3 pi / 2.
    a = std::fmod(a, 2 * latlon_pi);
    if (a < 0)
        a += 2 * latlon_pi;
    return a;
}

// Tells whether an angle lies on the arc that runs upward from low to high, ends included, also
// when the arc passes through 0. In degrees, 350 to 10 becomes 350 to 370; an angle of 5 becomes
// 365 and is inside, 20 becomes 380 and is outside.
bool on_arc(double a, double low, double high)
{
    a = reduced(a);
    low = reduced(low);
    high = reduced(high);
    if (high < low)
        high += 2 * latlon_pi;
    if (a < low)
        a += 2 * latlon_pi;
    return a <= high;
}
} // namespace

void set_surface_radii(meshed_surface_impl &s, double tangent_altitude, double corner_altitude)
{
    const vector_3<double> c = direction((s.north + s.south) / 2, (s.east + s.west) / 2);
    const vector_3<double> se = direction(s.south, s.east);
    const vector_3<double> d = direction(s.south, s.west);
    const double cd = dot(c, d);
    // The tangent plane over the tile's centre meets the corner direction at this radius, since cd
    // is the cosine of the angle between the two. At 60 degrees and altitude 0 it would be 6370000
    // / 0.5 = 12740000.
    const double outer = (kRadius + tangent_altitude) / cd;
    const double inner = dot(c, se) * (kRadius + corner_altitude) / cd;
    // Clamped in double first, because converting a value outside the range of uint32_t is
    // undefined.
    s.outer_radius = static_cast<uint32_t>(std::clamp(outer, 0.0, 4294967295.0));
    s.inner_radius = static_cast<uint32_t>(std::clamp(inner, 0.0, 4294967295.0));
}

void set_surface_range(meshed_surface_impl &s, double east, double west, double north, double south,
                       int32_t altitude)
{
    s.east = east;
    s.west = west;
    s.north = north;
    s.south = south;
    // Must follow the four edges above, which set_surface_radii reads back from s.
    set_surface_radii(s, 0, altitude);
    s.max_elevation = 0;
    s.min_elevation = altitude;
}

// Builds the eight corners of a box around the tile from its edges and radii, so set_surface_range
// or set_surface_radii must have run. Straight box edges cut inside the curved tile, and the widen
// calls push them outward to make up for that.
bool build_surface_bounds(meshed_surface_impl &s)
{
    const vector_3<double> v[4] = {direction(s.south, s.west), direction(s.north, s.west),
                                   direction(s.north, s.east), direction(s.south, s.east)};
    for (int i = 0; i < 4; ++i)
        s.corner_directions[i] = {v[i].x, v[i].y, v[i].z};
    // The radii get 100 of slack on both sides; the test keeps a small inner radius from turning
    // negative.
    const double lower = s.inner_radius >= 100 ? double(s.inner_radius) - 100 : 0.0;
    const double upper = double(s.outer_radius) + 100;
    point_3<double> *c = s.corners;
    for (int i = 0; i < 4; ++i)
    {
        // Even indices are lower corners and odd ones upper, in the order south-west, north-west,
        // north-east, south-east. kFaces and the calls below rely on this numbering.
        c[2 * i] = {v[i].x * lower, v[i].y * lower, v[i].z * lower};
        c[2 * i + 1] = {v[i].x * upper, v[i].y * upper, v[i].z * upper};
    }
    // Both planes are taken before the widening. The corners then slide along their sides within
    // these planes.
    const plane4 bottom = plane_through(c[0], c[4], c[2]);
    const plane4 top = plane_through(c[1], c[5], c[3]);
    const double mid_lon = (s.east + s.west) / 2, mid_lat = (s.north + s.south) / 2;
    const vector_3<double> d06 = diff(c[0], c[6]), d24 = diff(c[2], c[4]);
    // Compares the south edge with the north edge. The longer one is nearer the equator, and there
    // the parallel bows outside the straight line between the corners, so that edge is moved. At
    // the other edge the parallel bows inward.
    if (dot(d06, d06) > dot(d24, d24))
    {
        const vector_3<double> u = direction(s.south, mid_lon);
        widen(bottom, u, c[0], c[6], c[2], c[4]);
        widen(top, u, c[1], c[7], c[3], c[5]);
    }
    else
    {
        const vector_3<double> u = direction(s.north, mid_lon);
        widen(bottom, u, c[2], c[4], c[0], c[6]);
        widen(top, u, c[3], c[5], c[1], c[7]);
    }
    const vector_3<double> uw = direction(mid_lat, s.west);
    // In each call the first corner is paired with the third and the second with the fourth, as
    // the ends of the sides to be lengthened.
    widen(bottom, uw, c[0], c[2], c[6], c[4]);
    widen(top, uw, c[1], c[3], c[7], c[5]);
    const vector_3<double> ue = direction(mid_lat, s.east);
    widen(bottom, ue, c[4], c[6], c[2], c[0]);
    widen(top, ue, c[5], c[7], c[3], c[1]);
    return true;
}

bool eye_over_rectangle(const latlon &eye, double south, double north, double west, double east)
{
    return on_arc(eye.latitude, south, north) && on_arc(eye.longitude, west, east);
}

double surface_eye_distance(const meshed_surface_impl &s, const camera_state &camera)
{
    const latlon &p = camera.frame_pose.position;
    // Over the tile the distance is simply the eye's height above the ground. Elsewhere it is the
    // distance to the tile's centre, stretched by the viewing angle.
    if (eye_over_rectangle(p, s.south, s.north, s.west, s.east))
        return camera.frame_pose.radius - (kRadius + s.ground_height(p, 1));
    const vector_3<double> c = direction((s.north + s.south) / 2, (s.east + s.west) / 2);
    const point_3<double> m{c.x * (kRadius + s.min_elevation), c.y * (kRadius + s.min_elevation),
                            c.z * (kRadius + s.min_elevation)};
    const double r = length(diff(camera.eye, m));
    const vector_3<double> &dir = camera.view_direction;
    // The arc tangent of cross and dot product stays accurate for nearly parallel directions,
    // where an arc cosine loses digits.
    double theta = std::atan2(length(cross(dir, c)), dot(dir, c));
    // Folding the angle makes looking along the centre direction and against it count the same.
    if (theta > latlon_pi_2)
        theta = latlon_pi - theta;
    // The angle is capped at 45 degrees, so the distance grows by a factor of at most about 1.414
    // and never divides by a cosine near zero. With r = 1000 and 60 degrees the result is about
    // 1414.
    return r / std::cos(std::min(theta, latlon_pi / 4));
}

// Lowers near_depth if the mesh has a nearer vertex that counts, and otherwise leaves it. The box
// corners serve as a cheap test before the vertices are visited.
void cull_surface(const meshed_surface_impl &s, bool built, const camera_state &camera, double &near_depth,
                  double threshold, uint32_t vertex_limit)
{
    if (!built || !(near_depth > 0) || !s.mesh)
        return;
    const vector_3<double> &n = camera.view_direction;
    // The plane through the eye across the view direction; its value at a point is the depth in
    // front of the eye.
    const double eye_plane[4] = {n.x, n.y, n.z, -(n.x * camera.eye.x + n.y * camera.eye.y + n.z * camera.eye.z)};
    bool negative = false, positive = false;
    double nearest = DBL_MAX;
    for (const point_3<double> &p : s.corners)
    {
        const double d = eye_plane[0] * p.x + eye_plane[1] * p.y + eye_plane[2] * p.z + eye_plane[3];
        if (d < 0)
            negative = true;
        else
        {
            positive = true;
            nearest = std::min(nearest, d);
        }
    }
    // Depth is linear, so no point of the box is nearer than its nearest corner, and a box wholly
    // beyond near_depth cannot improve it. With every corner behind the eye, nearest is still
    // DBL_MAX and the tile is dropped as well. A box on both sides of the eye plane always goes
    // on.
    if (!(negative && positive) && nearest > near_depth)
        return;
    double planes[6][4];
    // The clamp keeps the copy inside the six rows of planes.
    const int count = std::clamp(camera.frustum.count, 0, 6);
    for (int i = 0; i < count; ++i)
    {
        const plane &q = camera.frustum.planes[i];
        planes[i][0] = q.a;
        planes[i][1] = q.b;
        planes[i][2] = q.c;
        planes[i][3] = q.d;
    }
    // The record is handed the local arrays eye_plane and planes, so it must not be used after
    // this function returns.
    vertex_pick_record record{eye_plane, planes, uint32_t(count), {0, 0, 0}, vertex_limit, near_depth, threshold};
    s.mesh->intersect_vertices(record);
    near_depth = std::min(near_depth, record.best_depth);
}

bool surface_ray_hits_box(const meshed_surface_impl &s, const intersection_context &context)
{
    const point_3<double> *c = s.corners;
    // The loop stops at 5, so the bottom, the last entry of kFaces, is not tested. Each face is
    // split into two triangles along the line between its first and third corner.
    for (int f = 0; f < 5; ++f)
    {
        const int *k = kFaces[f];
        double t = 0;
        if (intersect_ray_triangle(c[k[0]], c[k[1]], c[k[2]], context.ray_origin, context.ray_direction, -1,
                                   context.tolerance, t) ||
            intersect_ray_triangle(c[k[2]], c[k[3]], c[k[0]], context.ray_origin, context.ray_direction, -1,
                                   context.tolerance, t))
            return true;
    }
    return false;
}

bool surface_contains_point(const meshed_surface_impl &s, const intersection_context &context)
{
    const point_3<double> *c = s.corners;
    // The corner order in kFaces turns the normals inward, so a negative value means outside that
    // face. A point exactly on a face gives 0 and counts as contained.
    for (const int(&k)[4] : kFaces)
        if (plane_through(c[k[0]], c[k[1]], c[k[2]]).value(context.ray_origin) < 0)
            return false;
    return true;
}
} // namespace detail

// --- the bowl ---

double bowel_mesh::grid_height(int32_t, int32_t) const
{
    return min_elevation;
}

double bowel_mesh::ground_height(const latlon &, int32_t) const
{
    return min_elevation;
}

int32_t bowel_mesh::altitude_of(uint32_t level) noexcept
{
    // Level 0 gives -18000, level 3 gives -12000 and level 8 gives -2000; deeper levels stay at
    // -1000. Testing the level first also keeps the product small.
    return level > 8 ? -1000 : int32_t(2000 * level) - 18000;
}

void bowel_mesh::build(uint32_t level, uint32_t x, uint32_t y, detail::view_resources &resources)
{
    // The globe has 5 * 2^level rows and twice as many columns, so a tile spans equal angles both
    // ways. At level 0 that is 36 degrees: tile (0, 0) runs from longitude -180 to -144 and from
    // latitude 90 down to 54.
    const double rows = 5.0 * std::ldexp(1.0, int(std::min(level, 30u)));
    const double columns = 2 * rows;
    const double west_edge = x * 2 * latlon_pi / columns - latlon_pi;
    const double east_edge = (x + 1.0) * 2 * latlon_pi / columns - latlon_pi;
    const double north_edge = latlon_pi_2 - y * latlon_pi / rows;
    const double south_edge = latlon_pi_2 - (y + 1.0) * latlon_pi / rows;
    const int32_t altitude = altitude_of(level);
    // The range must be set before the mesh is built, since the mesh takes its edges from it and
    // its heights from min_elevation through grid_height.
    set_range(east_edge, west_edge, north_edge, south_edge, altitude);
    // An 8 by 8 grid has 6 by 6 surface vertices. The skirt altitude cannot be 0, which would mean
    // no skirt, because the altitude is -1000 or lower.
    build_mesh_lit(*this, &resources.bowl_material, &resources.bowl_state, 8, 8, altitude - 100.0);
    if (build_bounds())
        built = true;
}

// --- the mesh builders ---

namespace detail
{
namespace
{
using terrain::kRadius;

// These two tests let one build_mesh serve the four vertex formats: a part that needs a normal or
// a colour is compiled only for formats with such a member.
template <class V> constexpr bool has_normal = requires(V v) { v.normal; };
template <class V> constexpr bool has_colour = requires(V v) { v.color; };

void put3(float (&to)[3], const vector_3<double> &v)
{
    to[0] = static_cast<float>(v.x);
    to[1] = static_cast<float>(v.y);
    to[2] = static_cast<float>(v.z);
}

// The rows and columns of the grid with their cosines and sines.
struct grid_frame
{
    // Samples 1 and rows - 2 lie on the tile's south and north edges, and the outermost ones a
    // step beyond. With 8 rows there are 5 steps, so sample 6 is at south + 5 * dlat, the north
    // edge. Counts of 3 would divide by zero; build_mesh refuses fewer than 5.
    grid_frame(const meshed_surface_impl &s, int32_t rows, int32_t columns)
        : R(rows), C(columns), dlat((s.north - s.south) / (rows - 3)), dlon((s.east - s.west) / (columns - 3))
    {
        const vector_3<double> c = terrain::direction((s.north + s.south) / 2, (s.east + s.west) / 2);
        origin = {c.x * kRadius, c.y * kRadius, c.z * kRadius};
        // Cosines and sines are kept per row and per column, so a grid needs rows + columns of
        // them instead of one set per point.
        lat_cos.resize(rows);
        lat_sin.resize(rows);
        lon_cos.resize(columns);
        lon_sin.resize(columns);
        for (int32_t r = 0; r < rows; ++r)
        {
            const double lat = s.south + (r - 1) * dlat;
            lat_cos[r] = std::cos(lat);
            lat_sin[r] = std::sin(lat);
        }
        for (int32_t k = 0; k < columns; ++k)
        {
            const double lon = s.west + (k - 1) * dlon;
            lon_cos[k] = std::cos(lon);
            lon_sin[k] = std::sin(lon);
        }
    }
    // World point of sample (r, c) at height h.
    point_3<double> world(int32_t r, int32_t c, double h) const
    {
        const double d = kRadius + h;
        return {lat_cos[r] * lon_cos[c] * d, lat_cos[r] * lon_sin[c] * d, lat_sin[r] * d};
    }
    vector_3<double> relative(const point_3<double> &p) const { return diff(p, origin); }
    vector_3<double> relative_at(double lat, double lon, double h) const
    {
        return relative(terrain::at(lat, lon, h));
    }
    // Numbers the surface vertices row by row without the outer ring. In an 8 by 8 grid sample (2,
    // 3) is 1 * 6 + 2 = 8. The vertex loop in build_mesh has to run in this same order.
    uint32_t index(int32_t r, int32_t c) const { return uint32_t((r - 1) * (C - 2) + (c - 1)); }

    int32_t R, C;
    double dlat, dlon;
    point_3<double> origin;
    std::vector<double> lat_cos, lat_sin, lon_cos, lon_sin;
};

// The face normals n_A (2c) and n_B (2c + 1) of every cell row.
std::vector<vector_3<double>> face_normals(const meshed_surface_impl &s, const grid_frame &g)
{
    const int32_t R = g.R, C = g.C;
    std::vector<point_3<double>> p(size_t(R) * C);
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c)
            p[size_t(r) * C + c] = g.world(r, c, s.grid_height(r, c));
    std::vector<vector_3<double>> n(size_t(R - 1) * 2 * (C - 1));
    for (int32_t r = 0; r < R - 1; ++r)
        for (int32_t c = 0; c < C - 1; ++c)
        {
            const point_3<double> &sw = p[size_t(r) * C + c], &se = p[size_t(r) * C + c + 1];
            const point_3<double> &nw = p[size_t(r + 1) * C + c], &ne = p[size_t(r + 1) * C + c + 1];
            const size_t at = size_t(r) * 2 * (C - 1) + 2 * size_t(c);
            // The first normal belongs to the north-west triangle of the cell and the second to
            // the south-east one, split along the same diagonal as the drawn strips. The order of
            // the factors makes both point away from the globe.
            n[at] = cross(diff(ne, sw), diff(nw, sw)).normalized();
            n[at + 1] = cross(diff(se, sw), diff(ne, sw)).normalized();
        }
    return n;
}

// Lays down the surface vertices, one strip per row of cells, then optionally a skirt hanging from
// the four edges down to skirt_altitude. The outer ring of samples is not drawn; it only feeds the
// normals.
template <class V>
bool build_mesh(meshed_surface_impl &s, material_state *material, render_state *state, int32_t R, int32_t C,
                double skirt_altitude, get_elevation_color_interface *colours)
{
    if (R < 5 || C < 5)
        return false;
    const bool skirt = skirt_altitude != 0;
    const uint64_t interior = uint64_t(R - 2) * uint64_t(C - 2);
    const uint64_t vertex_total = interior + (skirt ? 2 * uint64_t(R - 2) + 2 * uint64_t(C - 2) : 0);
    // Leaves room for four words per strip beyond its own indices. An 8 by 8 grid with a skirt has
    // 5 strips of 12 and a ring of 48, 108 in all, and 4 * 6 more make 132.
    const uint64_t word_total = skirt ? 2 * (uint64_t(C) * (R - 1) + 2 * uint64_t(R - 2) - 2)
                                      : 2 * uint64_t(C) * uint64_t(R - 3);
    // The sizes are computed in 64 bits so that this comparison sees the true value. Returning
    // here, or above for a small grid, leaves the surface's former mesh in place.
    if (vertex_total * V::layout.record_size > 0xFFFFFFFFull || word_total * 4 > 0xFFFFFFFFull)
        return false;

    using buffer = typename primitive_buffer_family<V>::inner;
    intrusive_ptr<buffer> b(new buffer);
    s.mesh = b;
    const grid_frame g(s, R, C);
    b->origin = g.origin;
    b->material = material;
    b->state = state;
    b->vertex_store.reserve(size_t(vertex_total) * V::layout.record_size);
    b->index_store.reserve(size_t(word_total) * 4);

    std::vector<vector_3<double>> normals;
    if constexpr (has_normal<V>)
        normals = face_normals(s, g);
    const size_t cell_row = 2 * size_t(C - 1);
    auto n_a = [&](int32_t r, int32_t c) -> const vector_3<double> & { return normals[r * cell_row + 2 * c]; };
    auto n_b = [&](int32_t r, int32_t c) -> const vector_3<double> & { return normals[r * cell_row + 2 * c + 1]; };

    V *v = b->add_vertices(uint32_t(interior));
    for (int32_t r = 1; r <= R - 2; ++r)
        for (int32_t c = 1; c <= C - 2; ++c, ++v)
        {
            double h;
            if constexpr (has_colour<V>)
            {
                color_4<unsigned char> colour{0, 0, 0, 0};
                const double from_colours = colours->query(r, c, colour);
                // A lit format takes its height from the grid, because its normals were computed
                // from those heights; an unlit one uses the height that came with the colour.
                h = has_normal<V> ? s.grid_height(r, c) : from_colours;
                v->color[0] = colour.r;
                v->color[1] = colour.g;
                v->color[2] = colour.b;
                v->color[3] = colour.a;
            }
            else
                h = s.grid_height(r, c);
            put3(v->position, g.relative(g.world(r, c, h)));
            v->texcoord[0] = static_cast<float>(double(c - 1) / (C - 3));
            v->texcoord[1] = static_cast<float>(double(r - 1) / (R - 3));
            if constexpr (has_normal<V>)
            {
                vector_3<double> sum{0, 0, 0};
                // The six triangles that meet at this vertex: both of the south-west and
                // north-east cells, and one each of the other two. Vertices on the tile's edge
                // reach into the outer ring here.
                for (const vector_3<double> *t : {&n_a(r - 1, c - 1), &n_b(r - 1, c - 1), &n_a(r - 1, c),
                                                  &n_b(r, c - 1), &n_a(r, c), &n_b(r, c)})
                    sum = {sum.x + t->x, sum.y + t->y, sum.z + t->z};
                put3(v->normal, {sum.x / 6, sum.y / 6, sum.z / 6});
            }
        }

    std::vector<uint32_t> strip(2 * size_t(C - 2));
    for (int32_t r = 2; r <= R - 2; ++r)
    {
        for (int32_t c = 1; c <= C - 2; ++c)
        {
            // Northern vertex first, then southern, so each cell is cut from its south-west to its
            // north-east corner. Changing this order would part the drawn surface from the heights
            // that interpolate returns.
            strip[2 * size_t(c - 1)] = g.index(r, c);
            strip[2 * size_t(c - 1) + 1] = g.index(r - 1, c);
        }
        group_builder gb = b->begin_group(mode_triangle_strip, 0);
        append_indices(gb, strip.data(), uint32_t(strip.size()));
    }
    // Taken before the skirt is added, so it marks where the surface's words end and the skirt's
    // begin.
    s.surface_index_length = int32_t(b->word_count());
    if (!skirt)
        return true;

    // The skirt copies the colour of the surface vertex on its edge.
    const V *surface = b->vertices();
    auto skirt_vertex = [&](V &out, double lat, double lon, float s_coord, float t_coord, uint32_t edge_vertex,
                            const vector_3<double> *normal) {
        put3(out.position, g.relative_at(lat, lon, skirt_altitude));
        out.texcoord[0] = s_coord;
        out.texcoord[1] = t_coord;
        if constexpr (has_normal<V>)
            put3(out.normal, *normal);
        if constexpr (has_colour<V>)
            for (int k = 0; k < 4; ++k)
                out.color[k] = surface[edge_vertex].color[k];
        (void)edge_vertex;
        (void)normal;
    };
    // Stands in for the normal in formats without one, where the list of normals is empty and must
    // not be indexed.
    static const vector_3<double> none{0, 0, 0};
    const uint32_t V0 = uint32_t(interior);
    // Skirt vertices come in pairs after the surface: west and east for every row from V0, then
    // south and north for every column from V1. For 8 by 8 these start at 36 and 48, with 60
    // vertices in total.
    const uint32_t V1 = V0 + 2 * uint32_t(R - 2);
    v = b->add_vertices(uint32_t(vertex_total - interior));
    // Fetched again, because add_vertices may have moved the store since the pointer was first
    // taken.
    surface = b->vertices();
    for (int32_t r = 1; r <= R - 2; ++r, v += 2)
    {
        const double lat = s.south + (r - 1) * g.dlat;
        const float t = static_cast<float>(double(r - 1) / (R - 3));
        skirt_vertex(v[0], lat, s.west, 0, t, g.index(r, 1), has_normal<V> ? &n_b(r, 1) : &none);
        skirt_vertex(v[1], lat, s.east, 1, t, g.index(r, C - 2), has_normal<V> ? &n_b(r, C - 2) : &none);
    }
    for (int32_t c = 1; c <= C - 2; ++c, v += 2)
    {
        const double lon = s.west + (c - 1) * g.dlon;
        const float sc = static_cast<float>(double(c - 1) / (C - 3));
        skirt_vertex(v[0], s.south, lon, sc, 0, g.index(1, c), has_normal<V> ? &n_b(1, c - 1) : &none);
        skirt_vertex(v[1], s.north, lon, sc, 1, g.index(R - 2, c), has_normal<V> ? &n_b(R - 2, c - 1) : &none);
    }

    std::vector<uint32_t> ring;
    ring.reserve(4 * (size_t(R - 2) + size_t(C - 2)));
    // The ring goes east along the south edge, north along the east edge, back along the north
    // edge and down the west edge, alternating surface and skirt vertices. A corner appears once
    // for each edge it is on, which gives triangles without area there, and the last pair meets
    // the first to close the wall.
    for (int32_t c = 1; c <= C - 2; ++c)
        ring.insert(ring.end(), {g.index(1, c), V1 + 2 * uint32_t(c - 1)});
    for (int32_t r = 1; r <= R - 2; ++r)
        ring.insert(ring.end(), {g.index(r, C - 2), V0 + 2 * uint32_t(r - 1) + 1});
    for (int32_t c = C - 2; c >= 1; --c)
        ring.insert(ring.end(), {g.index(R - 2, c), V1 + 2 * uint32_t(c - 1) + 1});
    for (int32_t r = R - 2; r >= 1; --r)
        ring.insert(ring.end(), {g.index(r, 1), V0 + 2 * uint32_t(r - 1)});
    group_builder gb = b->begin_group(mode_triangle_strip, 0);
    append_indices(gb, ring.data(), uint32_t(ring.size()));
    return true;
}
} // namespace

bool build_mesh_textured(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                         int32_t columns, double skirt_altitude)
{
    // No colour source is needed: build_mesh reads colours only for formats with a colour member.
    return build_mesh<vertex_tf>(s, material, state, rows, columns, skirt_altitude, nullptr);
}

bool build_mesh_lit(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                    int32_t columns, double skirt_altitude)
{
    return build_mesh<vertex_ntf>(s, material, state, rows, columns, skirt_altitude, nullptr);
}

bool build_mesh_coloured(meshed_surface_impl &s, material_state *material, render_state *state, int32_t rows,
                         int32_t columns, double skirt_altitude, get_elevation_color_interface &colours)
{
    // This format has no normal, so the heights come from the colour source and not from
    // grid_height.
    return build_mesh<vertex_tc4ubf>(s, material, state, rows, columns, skirt_altitude, &colours);
}

bool build_mesh_lit_coloured(meshed_surface_impl &s, material_state *material, render_state *state,
                             int32_t rows, int32_t columns, double skirt_altitude,
                             get_elevation_color_interface &colours)
{
    // With normals present the colour source supplies the colours alone; the height it returns is
    // ignored.
    return build_mesh<vertex_ntc4ubf>(s, material, state, rows, columns, skirt_altitude, &colours);
}

void new_lit_textured_buffer(intrusive_ptr<primitive_buffer3<vertex_ntf>::inner> &target)
{
    primitive_buffer3<vertex_ntf>::inner::create(target);
}
} // namespace detail
} // namespace ORVA
