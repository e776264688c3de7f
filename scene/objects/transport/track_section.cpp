// Track sections: their meshes, culling, track and ground passes, and the route's track lines.
#include "objects/transport/track_section.h"

#include "objects/frustum_cull.h"

#include <orva/geodata/dem_data.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/texture.h>

#include <algorithm>
#include <cmath>

namespace ORVA::detail
{
namespace
{
// Turns one route record into a drawable stretch of track and cuts terrain to fit its covered
// kind. The constructor copies the record's lines and derives the eight culling corners;
// build_meshes then fills the three vertex buffers and ground_boxes, so it has to run before draw
// or draw_ground has anything to show. Both passes first ask visible. Line points, meshes and box
// planes are relative to the section's origin, while the culling corners are earth-centred, so
// code that needs an up direction or a latitude adds the origin back first.
constexpr double kTextureLength = 11.5;
constexpr double kDrawDistance = 1000;
// Subtracted from each signed distance, so a vertex lying exactly on a plane counts as outside and
// cut edges end this far inside the box.
constexpr double kInsidePlane = 1e-4;

struct vec
{
    double x, y, z;
};
vec operator+(const vec &a, const vec &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
vec operator-(const vec &a, const vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
vec operator*(double s, const vec &a)
{
    return {s * a.x, s * a.y, s * a.z};
}
vec cross(const vec &a, const vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const vec &a, const vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double norm(const vec &a)
{
    return std::sqrt(dot(a, a));
}
// A zero vector comes back unchanged instead of dividing by zero, so a degenerate face gets a zero
// normal rather than NaNs.
vec unit(const vec &a)
{
    const double l = norm(a);
    return l > 0 ? (1 / l) * a : a;
}
vec v(const point_3<double> &p)
{
    return {p.x, p.y, p.z};
}
point_3<double> p3(const vec &a)
{
    return {a.x, a.y, a.z};
}

// Appends vertices to a buffer and groups over them.
class mesh
{
public:
    explicit mesh(static_primitive_buffer_vntd &b) : m_buffer(b) {}
    // The count is read before the vertex is added, because the new vertex takes that number as
    // its index; callers collect the results for group.
    uint32_t add(const vec &p, const vec &n, double s, double t)
    {
        const uint32_t index = m_buffer.vertex_count();
        vertex_ntd *r = m_buffer.add_vertices(1);
        *r = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {s, t}};
        return index;
    }
    void group(uint32_t mode, const std::vector<uint32_t> &indices)
    {
        group_builder g = m_buffer.begin_group(mode, 0);
        append_indices(g, indices.data(), static_cast<uint32_t>(indices.size()));
    }

private:
    static_primitive_buffer_vntd &m_buffer;
};

// A wall quad from a to b between the heights low and high along each point's own up, seen from
// the side of its face normal, and the same face seen from behind.
void wall(mesh &m, const vec &origin, const vec &a, const vec &b, double low, double high)
{
    // Each end rises along its own up, so the top edge follows the curve of the earth and the two
    // ends are not exactly parallel.
    const vec ua = unit(origin + a), ub = unit(origin + b);
    // The texture restarts at 0 on every segment: one of 2.25 m spans 2.25 / 11.5, about 0.196 of
    // it.
    const double u = norm(b - a) / kTextureLength;
    const auto face = [&m, u](const vec (&q)[4]) {
        const vec n = unit(cross(q[1] - q[0], q[2] - q[0]));
        std::vector<uint32_t> idx;
        // Walls use the upper half of the side texture, t from 0.5 to 1; the arched lining drawn
        // into the same buffer uses 0 to 0.5.
        const double st[4][2] = {{0, 0.5}, {u, 0.5}, {u, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            idx.push_back(m.add(q[i], n, st[i][0], st[i][1]));
        m.group(mode_triangle_fan, idx);
    };
    face({a + low * ua, b + low * ub, b + high * ub, a + high * ua});
    // The second face has its own four vertices because its normal points the other way; swapping
    // a and b reverses the winding.
    face({b + low * ub, a + low * ua, a + high * ua, b + high * ub});
}

// The plane through three points, positive on the side from which they turn clockwise.
void plane_through(double (&out)[4], const vec &a, const vec &b, const vec &c)
{
    // The normal is scaled to length one so that side_of returns a true distance. For a = (0,0,0),
    // b = (1,0,0), c = (0,1,0) it is (0,0,-1): seen from +z the points turn counterclockwise, so
    // that side is negative.
    const vec n = unit(cross(c - a, b - a));
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = -dot(n, a);
}

double side_of(const double (&pl)[4], const point_3<double> &p)
{
    return pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3];
}

// Finds where the edge crosses distance zero. The distances must have opposite signs, which also
// keeps the divisor from being zero: da = 3 and db = -1 give t = 0.75, three quarters of the way
// to b.
point_3<double> cut(const point_3<double> &a, const point_3<double> &b, double da, double db)
{
    const double t = da / (da - db);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// The index of the first sample line at or after a box edge, and one past the last one before
// it, from distances in cells; clamped in double so that any box converts safely.
int sample_from(double cells, int limit)
{
    // Row 1 lies on the tile's edge, so 2.3 cells gives index 3, the line at 2 cells. The floor of
    // 1 keeps the margin sample 0 out.
    return std::max(static_cast<int>(std::clamp(cells, -1.0, static_cast<double>(limit))) + 1, 1);
}
int sample_to(double cells, int samples)
{
    // The cap of samples - 1, with the caller's r + 1 < r1 test, makes samples - 2 the highest
    // index read, so the far margin sample stays unused.
    return std::min(static_cast<int>(std::clamp(cells, -2.0, static_cast<double>(samples))) + 2, samples - 1);
}
} // namespace

std::array<point_3<double>, 12> arch_outline(const point_3<double> &pp, const point_3<double> &qq,
                                             const vector_3<double> &up)
{
    const vec p = v(pp), q = v(qq), u{up.x, up.y, up.z};
    const vec across = unit(q - p);
    const double w = norm(q - p);
    // The opening leaves 0.4 at each side. A width of 10 gives r = 4.6 and a crown at 4.6 + 3.5 =
    // 8.1, below the 9 of the wall tops.
    const double r = (w - 0.8) / 2;
    std::array<point_3<double>, 12> out;
    out[0] = p3(q - 0.4 * across);
    out[1] = p3(q - 0.4 * across + 3.5 * u);
    // The arc runs from the q side towards p and stops at k = 7, because the point for k = 8 is
    // the one out[10] sets.
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * latlon_pi / 8;
        out[2 + k] = p3(q - (r - r * std::cos(a) + 0.4) * across + (r * std::sin(a) + 3.5) * u);
    }
    out[10] = p3(p + 0.4 * across + 3.5 * u);
    out[11] = p3(p + 0.4 * across);
    return out;
}

void clip_triangles_to_box(const ground_box &box, std::vector<box_triangle> &triangles)
{
    std::vector<box_triangle> kept;
    // The size is read again on each pass because two-inside cuts append to this same list, and
    // those pieces must be visited too.
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        // This is a copy, not a reference, since the push_back below may reallocate the list.
        box_triangle tri = triangles[t];
        bool alive = true;
        for (; alive && tri.plane < 6; ++tri.plane)
        {
            const double(&pl)[4] = box.planes[tri.plane];
            double d[3];
            int inside = 0;
            for (int i = 0; i < 3; ++i)
            {
                d[i] = side_of(pl, tri.v[i]) - kInsidePlane;
                inside += d[i] >= 0 ? 1 : 0;
            }
            // With all three vertices inside, none of the branches applies and the triangle goes
            // on to the next plane unchanged.
            if (inside == 0)
                alive = false;
            else if (inside == 1)
            {
                // Rotate so that vertex 0 is the inside one, keeping the winding.
                int k = d[0] >= 0 ? 0 : d[1] >= 0 ? 1 : 2;
                const point_3<double> a = tri.v[k], b = tri.v[(k + 1) % 3], c = tri.v[(k + 2) % 3];
                // The distances are rotated together with the vertices, so each still belongs to
                // its point when the edges are cut.
                const double da = d[k], db = d[(k + 1) % 3], dc = d[(k + 2) % 3];
                tri.v[0] = a;
                tri.v[1] = cut(a, b, da, db);
                tri.v[2] = cut(a, c, da, dc);
            }
            else if (inside == 2)
            {
                // Vertex k is the outside one; the inside quadrilateral b, c, c', b' in winding order.
                int k = d[0] < 0 ? 0 : d[1] < 0 ? 1 : 2;
                const point_3<double> a = tri.v[k], b = tri.v[(k + 1) % 3], c = tri.v[(k + 2) % 3];
                const double da = d[k], db = d[(k + 1) % 3], dc = d[(k + 2) % 3];
                const point_3<double> ab = cut(b, a, db, da), ac = cut(c, a, dc, da);
                tri.v[0] = ab;
                tri.v[1] = b;
                tri.v[2] = c;
                // Both halves already satisfy the current plane, so this one starts at the next
                // and the loop's increment does the same for tri. A piece made at plane 5 starts
                // at 6 and is kept without further tests.
                box_triangle second{{ab, c, ac}, tri.plane + 1};
                triangles.push_back(second);
            }
        }
        if (alive)
            kept.push_back(tri);
    }
    triangles.swap(kept);
}

track_section::track_section(const route_record &r)
    : kind(r.id == 189 ? 0 : r.id == 190 ? 1 : 2), origin(r.origin), centre_line(r.centre_line),
      side_line_left(r.side_line_left), side_line_right(r.side_line_right), track_line_right(r.track_line_right),
      track_line_left(r.track_line_left), range(r.range)
{
    // The order goes round the range, so c[k % 4] puts corners 0 to 3 at the bottom and 4 to 7
    // above them in the same order.
    const latlon c[4] = {{range.south, range.west}, {range.south, range.east}, {range.north, range.east},
                         {range.north, range.west}};
    for (int k = 0; k < 8; ++k)
    {
        vector_3<double> u;
        bl2g(c[k % 4], u);
        // The margin of 10 leaves room for walls that reach from 3 below the side lines to 9 above
        // them.
        const double radius = earth_radius + (k < 4 ? r.lowest_altitude - 10 : r.highest_altitude + 10);
        corners[k] = {u.x * radius, u.y * radius, u.z * radius};
    }
    // All three buffers share the section's origin because their vertices are stored relative to
    // it.
    bed.origin = side.origin = end.origin = origin;
}

// Call this once per section: it appends to the buffers and to ground_boxes without clearing them,
// so a second call would double everything.
void track_section::build_meshes()
{
    const vec o = v(origin);
    // Only points present on both side lines form segments. Testing i + 1 < segments also copes
    // with zero points, where segments - 1 would wrap round.
    const size_t segments = std::min(side_line_left.size(), side_line_right.size());
    mesh bed_mesh(bed), side_mesh(side), end_mesh(end);
    const bool arched = kind != 0;
    for (size_t i = 0; i + 1 < segments; ++i)
    {
        const vec l0 = v(side_line_left[i]), l1 = v(side_line_left[i + 1]);
        const vec r0 = v(side_line_right[i]), r1 = v(side_line_right[i + 1]);
        const auto up = [&o](const vec &p) { return unit(o + p); };
        // On a curve the two sides differ in length, so each gets its own texture run.
        const double ul = norm(l1 - l0) / kTextureLength;
        const double ur = norm(r1 - r0) / kTextureLength;
        bed_mesh.group(mode_triangle_fan, {bed_mesh.add(l0, up(l0), 0, 0), bed_mesh.add(l1, up(l1), ul, 0),
                                           bed_mesh.add(r1, up(r1), ur, 1), bed_mesh.add(r0, up(r0), 0, 1)});
        // Open track gets low walls; the covered kinds need walls as high as the 9 that their end
        // walls and ground boxes reach.
        const double top = arched ? 9 : 1.8;
        wall(side_mesh, o, l0, l1, -3, top);
        wall(side_mesh, o, r0, r1, -3, top);
        if (!arched)
            continue;

        // The lining: the outline at the start and, walked backwards, at the end.
        const auto vp = [](const vec &a) { return vector_3<double>{a.x, a.y, a.z}; };
        const std::array<point_3<double>, 12> start = arch_outline(p3(l0), p3(r0), vp(up(l0)));
        std::array<point_3<double>, 12> finish = arch_outline(p3(r1), p3(l1), vp(up(r1)));
        // finish was built from r1 to l1 and so starts at the l1 side; reversed, finish[0] faces
        // start[0] at the right side. Without this the strip would cross over inside the tunnel.
        std::reverse(finish.begin(), finish.end());
        // Texture heights rise from one foot to 0.5 at index 6, the crown, and fall again to the
        // other foot.
        static constexpr double kV[12] = {0, 0.25, 0.3, 0.4, 0.45, 0.49, 0.5, 0.45, 0.4, 0.3, 0.25, 0};
        std::vector<uint32_t> strip;
        for (int j = 0; j < 12; ++j)
        {
            // The last point has no following one, so it reuses the normal of panel 10.
            const int a = j < 11 ? j : 10;
            const vec n = unit(cross(v(finish[a]) - v(start[a]), v(start[a + 1]) - v(start[a])));
            strip.push_back(side_mesh.add(v(start[j]), n, 0, kV[j]));
            strip.push_back(side_mesh.add(v(finish[j]), n, ul, kV[j]));
        }
        side_mesh.group(mode_triangle_strip, strip);

        // The end walls around the opening.
        const auto end_wall = [&](const vec &p, const vec &q, const vec &n) {
            const vec u = up(p);
            const vec across = unit(q - p);
            const double w = norm(q - p);
            const double r = (w - 0.8) / 2;
            const auto arc = [&](double a) { return q - (r - r * std::cos(a) + 0.4) * across + (r * std::sin(a) + 3.5) * u; };
            // The wall is split at its middle into two fans, since one fan could not go round the
            // concave opening.
            const vec middle = 0.5 * (p + q) + 9 * u;
            std::vector<uint32_t> fan = {end_mesh.add(p + 9 * u, n, 0, 9), end_mesh.add(middle, n, w / 2, 9)};
            for (int k = 4; k <= 7; ++k)
            {
                const double a = k * latlon_pi / 8;
                // Texture coordinates here are plain metres: s is the distance from the nearer
                // side, so it mirrors about w / 2, and t is the height above the base.
                fan.push_back(end_mesh.add(arc(a), n, w - (r - r * std::cos(a) + 0.4), r * std::sin(a) + 3.5));
            }
            fan.push_back(end_mesh.add(p + 0.4 * across + 3.5 * u, n, 0.4, 3.5));
            fan.push_back(end_mesh.add(p + 0.4 * across, n, 0.4, 0));
            fan.push_back(end_mesh.add(p, n, 0, 0));
            end_mesh.group(mode_triangle_fan, fan);
            fan = {end_mesh.add(q + 9 * u, n, 0, 9), end_mesh.add(q, n, 0, 0), end_mesh.add(q - 0.4 * across, n, 0.4, 0),
                   end_mesh.add(q - 0.4 * across + 3.5 * u, n, 0.4, 3.5)};
            for (int k = 0; k <= 4; ++k)
            {
                const double a = k * latlon_pi / 8;
                fan.push_back(end_mesh.add(arc(a), n, r - r * std::cos(a) + 0.4, r * std::sin(a) + 3.5));
            }
            fan.push_back(end_mesh.add(middle, n, w / 2, 9));
            end_mesh.group(mode_triangle_fan, fan);
        };
        if (i == 0)
            end_wall(l0, r0, unit(l0 - l1));
        // The last segment closes the section with p and q exchanged and the normal pointing
        // forward; a section of a single segment gets both end walls.
        if (i + 2 == segments)
            end_wall(r1, l1, unit(r1 - r0));

        // The ground box of the segment.
        ground_box box;
        const vec t_l0 = l0 + 9 * up(l0), t_l1 = l1 + 9 * up(l1), t_r0 = r0 + 9 * up(r0), t_r1 = r1 + 9 * up(r1);
        // Order of the planes: floor, top, start, finish, right, left. The point order of each one
        // puts the box's interior on its positive side, given a bed fan that turns
        // counterclockwise from above. Exchanging two points would turn a plane inside out and
        // clip everything away.
        plane_through(box.planes[0], l0, r0, r1);
        plane_through(box.planes[1], t_l0, t_l1, t_r1);
        plane_through(box.planes[2], t_l0, t_r0, l0);
        plane_through(box.planes[3], t_r1, t_l1, l1);
        plane_through(box.planes[4], t_r0, t_r1, r1);
        plane_through(box.planes[5], t_l1, t_l0, l0);
        const vec corner[8] = {l0, l1, r1, r0, t_l0, t_l1, t_r1, t_r0};
        box.origin = origin;
        for (int k = 0; k < 8; ++k)
        {
            box.corners[k] = p3(corner[k]);
            latlonalt g;
            // The conversion needs earth-centred points, so the origin is added back.
            g2bl(p3(o + corner[k]), g);
            // The first corner starts the range and the others widen it, so nothing but real
            // corners contributes.
            if (k == 0)
                box.range = latlon_range(g, g);
            else
                box.range |= g;
        }
        ground_boxes.push_back(box);
    }
}

bool track_section::visible(const draw_context &context) const
{
    // Without a camera there is nothing to cull by, so the section counts as visible.
    if (context.camera == nullptr)
        return true;
    if (all_outside(context.camera->frustum, corners, 8))
        return false;
    const point_3<double> &eye = context.camera->eye;
    // The centre line is relative to the origin, so the eye is moved into that frame before
    // measuring.
    const point_3<double> local{eye.x - origin.x, eye.y - origin.y, eye.z - origin.z};
    return distance_to_polyline(centre_line, local) <= kDrawDistance;
}

void track_section::draw(const transport_draw_parameters &parameters)
{
    draw_context &context = *parameters.context;
    if (!visible(context))
        return;
    static_primitive_buffer_vntd *buffers[3] = {&bed, &side, &end};
    for (static_primitive_buffer_vntd *b : buffers)
        b->state = parameters.states[0];
    for (int k = 0; k < 3; ++k)
    {
        static_primitive_buffer_vntd &b = *buffers[k];
        if (parameters.textures[k] != nullptr && context.resources != nullptr)
            b.texture = parameters.textures[k]->get(*context.resources);
        b.draw(context);
        b.texture = nullptr;
        b.texture_environment = 1;
    }
    // The states come from the caller's parameters and are detached here, so the buffers don't
    // carry them beyond this pass.
    for (static_primitive_buffer_vntd *b : buffers)
        b->state = nullptr;
}

void track_section::draw_ground(const ground_tile &tile, draw_context &context)
{
    if (kind != 2 || tile.rows < 4 || tile.columns < 4 || !visible(context))
        return;
    // Two of the rows are margin, which leaves rows - 3 cells: 7 rows make 4 cells, with row 1 at
    // the south edge and row 5 at the north. Fewer than 4 rows would make the divisor zero or
    // negative, hence the test above.
    const double cell_lat = (tile.north - tile.south) / (tile.rows - 3);
    const double cell_lon = (tile.east - tile.west) / (tile.columns - 3);
    const latlon_range extent(tile.south, tile.west, tile.north, tile.east);
    static_primitive_buffer_vd ground;
    ground.origin = end.origin;
    const vec o = v(end.origin);
    const auto sample_point = [&](int row, int column) {
        double h = tile.dem.elevation(column, row);
        // Missing or non-finite heights are taken as 0, which keeps bad samples from spreading
        // NaNs through the clipping.
        if (h == dem_no_data || !std::isfinite(h))
            h = 0;
        const latlon at(tile.south + (row - 1) * cell_lat, tile.west + (column - 1) * cell_lon);
        vector_3<double> u;
        bl2g(at, u);
        const double r = earth_radius + h + 0.01;
        return point_3<double>{u.x * r - o.x, u.y * r - o.y, u.z * r - o.z};
    };
    for (const ground_box &box : ground_boxes)
    {
        // This skips boxes away from the tile before any sample is computed.
        if (!box.range.intersects_close(extent))
            continue;
        const int r0 = sample_from((box.range.south - tile.south) / cell_lat, tile.rows);
        const int r1 = sample_to((box.range.north - tile.south) / cell_lat, tile.rows);
        const int c0 = sample_from((box.range.west - tile.west) / cell_lon, tile.columns);
        const int c1 = sample_to((box.range.east - tile.west) / cell_lon, tile.columns);
        std::vector<box_triangle> triangles;
        for (int r = r0; r + 1 < r1; ++r)
            for (int c = c0; c + 1 < c1; ++c)
            {
                const point_3<double> sw = sample_point(r, c), se = sample_point(r, c + 1);
                const point_3<double> nw = sample_point(r + 1, c), ne = sample_point(r + 1, c + 1);
                // Each cell is split along its south-west to north-east diagonal; both halves turn
                // counterclockwise seen from above and start at plane 0.
                triangles.push_back({{sw, se, ne}, 0});
                triangles.push_back({{sw, ne, nw}, 0});
            }
        clip_triangles_to_box(box, triangles);
        for (const box_triangle &t : triangles)
        {
            vertex_d *out = ground.add_vertices(3);
            for (int i = 0; i < 3; ++i)
                out[i] = {{t.v[i].x, t.v[i].y, t.v[i].z}};
        }
    }
    if (ground.vertex_count() == 0)
        return;
    group_builder g = ground.begin_group(mode_triangles, 0);
    // Triangles share no vertices, so the indices simply count up through the buffer.
    append_sequential_indices(g, 0, ground.vertex_count());
    ground.draw(context);
}
} // namespace ORVA::detail
