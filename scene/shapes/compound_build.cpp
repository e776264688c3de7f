// The compound shape's build for one terrain tile: its lines, polygon outlines and fills into two
// shared vertex buffers whose groups point at the items' style records, the texts and icons into a
// compound primitive, and the draw callback that reads the styles at draw time.
#include "shapes/compound_impl.h"

#include "shapes/edge_clip.h"
#include "shapes/tessellator.h"

#include "camera_math.h"
#include "glview_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/trimming.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ORVA
{
namespace cf = compound_flags;

namespace detail
{
namespace
{
// In radians. Two points closer than this get no points between them, which also keeps a zero
// cross product from being normalised when they coincide.
constexpr double kOneArcSecond = 4.84813681109536e-6;
// Marks a point without an altitude. It is compared for exact equality, so it has to reach emit()
// unchanged.
constexpr double kMissingAltitude = -99999.0;

} // namespace

// Replaces `out` with the points of the great-circle path. Each segment adds its inner points and
// its end point, and the first segment also adds the start, so shared vertices appear once. Fewer
// than two points leave `out` empty. The results are earth-centred positions at a radius of
// kSphereRadius plus altitude.
void compound_subdivide(const latlonalt *points, size_t count, std::vector<point_3<double>> &out)
{
    out.clear();
    const auto at = [](const vector_3<double> &u, double r) { return point_3<double>{u.x * r, u.y * r, u.z * r}; };
    for (size_t i = 1; i < count; ++i)
    {
        const latlonalt &a = points[i - 1], &b = points[i];
        const double ra = kSphereRadius + a.altitude, rb = kSphereRadius + b.altitude;
        const vector_3<double> ua = unit_of(a), ub = unit_of(b);
        if (i == 1)
            out.push_back(at(ua, ra));
        const vector_3<double> n{ua.y * ub.z - ua.z * ub.y, ua.z * ub.x - ua.x * ub.z, ua.x * ub.y - ua.y * ub.x};
        const double sine = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // atan2 of sine and cosine stays accurate for tiny angles, where an arc cosine would lose
        // nearly all its digits.
        const double angle = std::atan2(sine, ua.x * ub.x + ua.y * ub.y + ua.z * ub.z);
        if (angle >= kOneArcSecond)
        {
            // The circle's frame: u towards A, w a quarter turn on towards B.
            vector_3<double> w{n.y * ua.z - n.z * ua.y, n.z * ua.x - n.x * ua.z, n.x * ua.y - n.y * ua.x};
            // The cross product has the length of the sine of the angle, so it must be brought to
            // unit length before it can serve as an axis of the circle.
            w = w.normalized();
            // Steps stop strictly before the end point, which is added after the loop. An angle of
            // 2.5 steps gives inner points at 1 and 2 steps; an angle of exactly 2 steps gives one
            // at 1, so the end is not doubled.
            for (int k = 1; k * kGreatCircleStep < angle; ++k)
            {
                const double t = k * kGreatCircleStep, c = std::cos(t), s = std::sin(t);
                const vector_3<double> u{c * ua.x + s * w.x, c * ua.y + s * w.y, c * ua.z + s * w.z};
                // The radius runs linearly with the angle: halfway between altitudes 100 and 300
                // the point lies at 200.
                out.push_back(at(u, ra + (rb - ra) * t / angle));
            }
        }
        out.push_back(at(ub, rb));
    }
}
} // namespace detail

using namespace detail;

namespace
{
using alt_points = std::vector<latlonalt>;

// What a piece of line draws: the line (or outline) unit, the wall (or fill) unit and the parts.
struct draw_control
{
    compound_draw_unit *line = nullptr;
    compound_draw_unit *wall = nullptr;
    bool draw_line = true;
    bool extrude = false;
    bool wall_fill = false;
    bool wall_edges = false;
};

// The tag is the unit's address, which draw_group() casts back to read the style at draw time. The
// unit must therefore stay alive and in place for as long as a buffer with this tag can be drawn.
uint64_t tag_of(compound_draw_unit *unit) noexcept
{
    return reinterpret_cast<uint64_t>(unit);
}

// The per-build state: the tile's context, both buffers (made when first written), the lift.
struct compound_build
{
    tile_overlay_context &c;
    gls_compound_impl &shape;
    intrusive_ptr<line_buffer> lines;
    intrusive_ptr<line_buffer> fills;
    double lift = 0;     // L = float scale x floating ratio
    double eye_altitude = 0;
    // The largest deviation allowed when lines are simplified, as an angle: build_tile_overlay()
    // sets it to 0.002 of the tile's height in latitude.
    double tolerance = 0;
    // Window pixels taken by tiny great-circle lines, packed as x and y in one key. The set is
    // shared by the lines of one build and starts empty for the next tile.
    std::unordered_set<uint64_t> used_pixels;

    // Creates the buffer at first use, so a pointer that is still null after the build means
    // nothing was written and the buffer is skipped. The origin is the same centre that write()
    // hands to the emitter, since the vertices are taken relative to it.
    line_buffer &line_store()
    {
        if (!lines)
        {
            line_buffer::create(lines);
            lines->origin = c.centre;
        }
        return *lines;
    }
    line_buffer &fill_store()
    {
        if (!fills)
        {
            line_buffer::create(fills);
            fills->origin = c.centre;
        }
        return *fills;
    }
    bool flat() const { return !c.surface || !has_heights(*c.surface); }
    // Without a surface the offset alone is the height, as if the ground lay at zero.
    double terrain(const latlon &p, double d) const { return c.surface ? drape_height(*c.surface, p, d) : d; }
    // Adds one vertex to the line buffer. Callers read vertex_count() first and then count on
    // consecutive indices, so nothing else may write to that buffer in between.
    void write(const latlon &p, double height)
    {
        drape_emitter e;
        e.buffer = &line_store();
        e.origin = c.centre;
        e.write(p, height);
    }

    // One piece of n >= 2 points through the emitter of the altitude mode; end flags bit 0 / 1: the
    // first / last point is a vertex of the item.
    void emit(const latlonalt *p, size_t n, bool closed, uint32_t end_flags, uint32_t flags, const draw_control &dc);
};

// Mode 0 hands the whole strip to the drape emitter, which works from the surface, and has no
// walls. The other modes write one vertex per point, then index these for the line, and a second
// row at height 0 for the wall. The top row is written even when no line is wanted, because the
// wall uses it too.
void compound_build::emit(const latlonalt *p, size_t n, bool closed, uint32_t end_flags, uint32_t flags,
                          const draw_control &dc)
{
    if (n < 2)
        return;
    line_buffer &buffer = line_store();
    const uint32_t mode = flags & cf::kModeMask;
    if (mode == 0)
    {
        if (!dc.draw_line)
            return;
        // The conversion drops the altitudes, which have no meaning for a draped line.
        latlon_line_t plain(p, p + n);
        drape_emitter e;
        e.buffer = &buffer;
        e.origin = c.centre;
        e.surface = c.surface;
        e.offset = lift;
        e.emit_strip(plain.data(), plain.size(), tag_of(dc.line), closed);
        return;
    }
    const uint32_t top = buffer.vertex_count();
    // Only mode 3 with its flag puts points lacking an altitude on the terrain; without the flag
    // the marker value is used as an ordinary altitude.
    const bool missing = mode == 3 && (flags & cf::kTerrainForMissingAltitude) != 0;
    for (size_t i = 0; i < n; ++i)
    {
        // With no surface, a lift of 5 and an altitude of 100, mode 1 gives 5 and modes 2 and 3
        // give 105. Over a surface, modes 1 and 2 go through the terrain height, while mode 3
        // ignores it unless the altitude is missing.
        double h;
        if (mode == 1)
            h = terrain(p[i], lift);
        else if (mode == 2)
            h = terrain(p[i], lift + p[i].altitude);
        else if (missing && p[i].altitude == kMissingAltitude)
            h = terrain(p[i], lift);
        else
            h = p[i].altitude + lift;
        write(p[i], h);
    }
    const uint32_t count = uint32_t(n);
    if (dc.draw_line)
    {
        group_builder g = buffer.begin_group(mode_line_strip, tag_of(dc.line));
        append_sequential_indices(g, top, count);
        // A strip does not close by itself, so the first vertex is indexed again after the last.
        if (closed)
            append_indices(g, &top, 1);
    }
    // A line of mode 1 lies on the terrain and has no wall under it. For modes 2 and 3 the wall
    // also needs the extrude flag and at least one of its parts, fill or edges.
    if (mode < 2 || !dc.extrude || !(dc.wall_fill || dc.wall_edges))
        return;
    const uint32_t bottom = buffer.vertex_count();
    // The foot of the wall is at height 0 on the sphere, not on the terrain, so the wall reaches
    // down whatever the ground does in between.
    for (size_t i = 0; i < n; ++i)
        write(p[i], 0);
    if (dc.wall_edges)
    {
        // Vertical edges only at the item's own vertices, never at clip points.
        const uint32_t s = (end_flags & 1) != 0 ? 0 : 1;
        // Edges run from s up to but not including g. An open piece of 4 points with end flags 1
        // has s = 0 and g = 3: the last point came from clipping and gets no edge. With two points
        // and flags 0 both are 1, and no group is opened.
        const uint32_t g = closed || (end_flags & 2) != 0 ? count : count - 1;
        if (s < g)
        {
            group_builder edges = buffer.begin_group(mode_lines, tag_of(dc.line));
            for (uint32_t i = s; i < g; ++i)
            {
                const uint32_t pair[2] = {top + i, bottom + i};
                append_indices(edges, pair, 2);
            }
        }
    }
    if (dc.wall_fill)
    {
        group_builder wall = buffer.begin_group(mode_triangle_strip, tag_of(dc.wall));
        // Top and bottom alternate, so n points give 2(n - 1) triangles. Repeating the first pair
        // below adds the two that close a ring.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t pair[2] = {top + i, bottom + i};
            append_indices(wall, pair, 2);
        }
        if (closed)
        {
            const uint32_t pair[2] = {top, bottom};
            append_indices(wall, pair, 2);
        }
    }
}

// --- the four edge clippers over points with altitudes ---

latlonalt cross_latitude(const latlonalt &p, const latlonalt &q, double latitude)
{
    // The fraction of the way from p to q. The two latitudes must differ, which holds for a side
    // whose ends lie on opposite sides of the edge. The result takes the given latitude itself
    // rather than an interpolated one, so it lies exactly on the edge.
    const double t = (latitude - p.latitude) / (q.latitude - p.latitude);
    return latlonalt(latlon(latitude, p.longitude + (q.longitude - p.longitude) * t),
                     p.altitude + (q.altitude - p.altitude) * t);
}
latlonalt cross_longitude(const latlonalt &p, const latlonalt &q, double longitude)
{
    const double t = (longitude - p.longitude) / (q.longitude - p.longitude);
    return latlonalt(latlon(p.latitude + (q.latitude - p.latitude) * t, longitude),
                     p.altitude + (q.altitude - p.altitude) * t);
}

// Clips by north, west, south and east in turn, and stops as soon as one step reports false. The
// steps swap between the local pair of vectors and the output pair, so the fourth ends in `out`
// and `codes`; adding or removing a step would break that. South and west belong to the tile,
// north and east do not. Only the first step is told of a closed ring, and the later ones work on
// its point list and codes.
bool clip_to_tile(const latlon_range &range, bool closed, const latlonalt *points, size_t count, alt_points &out,
                  std::vector<clip_code> &codes)
{
    alt_points p1;
    std::vector<clip_code> k1;
    const double n = range.north, w = range.west, s = range.south, e = range.east;
    return clip_polyline_edge(
               closed, points, nullptr, count, p1, k1, [n](const latlonalt &p) { return p.latitude < n; },
               [n](const latlonalt &p, const latlonalt &q) { return cross_latitude(p, q, n); }) &&
           clip_polyline_edge(
               false, p1.data(), k1.data(), p1.size(), out, codes,
               [w](const latlonalt &p) { return p.longitude >= w; },
               [w](const latlonalt &p, const latlonalt &q) { return cross_longitude(p, q, w); }) &&
           clip_polyline_edge(
               false, out.data(), codes.data(), out.size(), p1, k1,
               [s](const latlonalt &p) { return p.latitude >= s; },
               [s](const latlonalt &p, const latlonalt &q) { return cross_latitude(p, q, s); }) &&
           clip_polyline_edge(
               false, p1.data(), k1.data(), p1.size(), out, codes, [e](const latlonalt &p) { return p.longitude < e; },
               [e](const latlonalt &p, const latlonalt &q) { return cross_longitude(p, q, e); });
}

// The clipping steps: the whole line when every point lies in the closed range, else the runs of the
// four edge clippers; then the emitter of the item's mode.
void clipped_line(compound_build &b, const latlonalt *points, size_t count, bool closed, uint32_t flags,
                  const draw_control &dc)
{
    if (count < 2)
        return;
    const latlon_range &range = b.c.range;
    if (std::all_of(points, points + count, [&](const latlonalt &p) { return range.contains_close(p); }))
    {
        // A whole open line has vertices of the item at both ends, hence 3. For a ring, bit 0 is
        // enough, because emit() treats the last point of a closed piece as a vertex anyway.
        b.emit(points, count, closed, closed ? 1 : 3, flags, dc);
        return;
    }
    alt_points out;
    std::vector<clip_code> codes;
    if (clip_to_tile(range, closed, points, count, out, codes))
        for_each_clipped_run(out, codes, [&](const latlonalt *run, size_t n, clip_code first, clip_code last) {
            // Bit 1 of a clip code becomes the end flags: the last point's stays in bit 1 and the
            // first point's moves to bit 0. Codes first = 2 and last = 0 give 1. Runs are sent as
            // open pieces even for a ring, since joining their ends would draw a line across the
            // tile.
            b.emit(run, n, false, uint32_t(last & 2) + uint32_t((first & 2) >> 1), flags, dc);
        });
}

// Turns an earth-centred position into latitude, longitude and height over the sphere. The
// position must not be the centre itself, as the radius is a divisor.
latlonalt back_to_latlonalt(const point_3<double> &p)
{
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return latlonalt(latlon(std::asin(p.z / r), std::atan2(p.y, p.x)), r - kSphereRadius);
}

// Whether a great-circle line of two points falls on a pixel already drawn in this build.
bool same_pixel_drawn(compound_build &b, const point_3<double> &p, const point_3<double> &q)
{
    // Without a camera there are no pixels to compare, so no line is dropped.
    const camera_state *camera = b.c.context != nullptr ? b.c.context->camera : nullptr;
    if (camera == nullptr)
        return false;
    const point_3<double> wp = camera->world_to_window.transform(p), wq = camera->world_to_window.transform(q);
    // A point on or behind the eye plane projects to NaN: such a line is simply drawn.
    if (!std::isfinite(wp.x) || !std::isfinite(wp.y) || !std::isfinite(wq.x) || !std::isfinite(wq.y))
        return false;
    // Rounds to the nearest pixel for positive values: 10.4 gives 10 and 10.6 gives 11.
    const auto pixel = [](double v) { return int64_t(std::trunc(v + 0.5)); };
    const int64_t x = pixel(wp.x), y = pixel(wp.y);
    if (x != pixel(wq.x) || y != pixel(wq.y) || std::fabs(double(x)) > 2e9 || std::fabs(double(y)) > 2e9)
        return false;
    // Both coordinates fit in 32 bits after the limit above. The casts to unsigned keep a negative
    // y from spreading its sign into the half of x: x = 1, y = -1 gives 0x00000001FFFFFFFF.
    const uint64_t key = uint64_t(uint32_t(int32_t(x))) << 32 | uint32_t(int32_t(y));
    // insert() reports whether the key was new, so the first line on a pixel is drawn and later
    // ones are dropped.
    return !b.used_pixels.insert(key).second;
}

// Subdivides the line in space, cuts each short chord by the planes of the tile's edges and emits
// what is left as separate two-point pieces. Clipping happens in earth-centred coordinates, so
// latitudes and longitudes are recomputed for each piece.
void great_circle_line(compound_build &b, compound_line_item &item, const alt_points &points, const draw_control &dc)
{
    std::vector<point_3<double>> arc;
    compound_subdivide(points.data(), points.size(), arc);
    // Without a tile the level becomes the largest value, which switches the pixel test off.
    const uint32_t level = has_tile(b.c.surface.get()) ? tile_level(*b.c.surface) : 0xFFFFFFFFu;
    // Only a line that needed no inner points is tested, on levels up to 8, where many short lines
    // can fall on one pixel. The test also records the pixel, so it must come last in the
    // condition.
    if (level <= 8 && arc.size() == 2 && same_pixel_drawn(b, arc[0], arc[1]))
        return;
    const centre_plane west = meridian_plane(b.c.range.west), east = meridian_plane(b.c.range.east);
    const centre_plane south = edge_plane(b.c.range, b.c.range.south), north = edge_plane(b.c.range, b.c.range.north);
    const bool closed = (item.flags & cf::kClosed) != 0;
    uint32_t flags = item.flags;
    if ((flags & cf::kModeMask) != 3)
        flags &= ~cf::kTerrainForMissingAltitude;
    // Both points are taken by value because clipping moves them to the planes; the neighbouring
    // pieces still need the unclipped ones.
    const auto piece = [&](point_3<double> p, point_3<double> q) {
        if (!clip_segment_to_planes(p, q, west, east) || !clip_segment_to_planes(p, q, south, north))
            return;
        const latlonalt pair[2] = {back_to_latlonalt(p), back_to_latlonalt(q)};
        // End flags 0 with two points means walls get their fill but no vertical edges here, since
        // inner points of the arc are not vertices of the item.
        b.emit(pair, 2, false, 0, flags, dc);
    };
    if (closed && arc.size() >= 2)
        piece(arc.back(), arc.front());
    for (size_t i = 1; i < arc.size(); ++i)
        piece(arc[i - 1], arc[i]);
}

void build_lines(compound_build &b)
{
    for (auto &[k, item] : b.shape.lines)
    {
        if (!item.bounds.intersects_close(b.c.range))
            continue;
        if (!item.line_unit.visible())
        {
            // No vertices are made for a hidden item, so showing it again takes a new build of the
            // tile. The mark on the unit records that.
            item.line_unit.shown = compound_draw_unit::kHiddenAtBuild;
            continue;
        }
        const bool closed = (item.flags & cf::kClosed) != 0;
        const alt_points *points = &item.points;
        latlonalt_line_t simplified;
        // From a low eye the full line is kept, and so is a line too short to lose a point: an
        // open one of 2 points or a ring of 3. `simplified` is declared outside the block because
        // `points` may refer to it until the item is emitted.
        if ((item.flags & cf::kSimplify) != 0 && b.eye_altitude > 50000 && item.points.size() > (closed ? 3u : 2u))
        {
            item.points.simplify(simplified, b.tolerance, false, -1);
            points = &simplified;
        }
        // The line unit also draws the wall's vertical edges, so kOutline decides about those
        // edges and not about the line, which is drawn regardless.
        const draw_control dc{&item.line_unit, &item.wall_unit, true, (item.flags & cf::kExtrude) != 0,
                              (item.flags & cf::kFilled) != 0, (item.flags & cf::kOutline) != 0};
        if ((item.flags & cf::kGreatCircle) != 0)
            great_circle_line(b, item, *points, dc);
        else
            clipped_line(b, points->data(), points->size(), closed, item.flags, dc);
    }
}

// --- polygons ---

bool same_fill(const compound_draw_unit &a, const compound_draw_unit &b) noexcept
{
    // Decides whether two polygons may share one group. The ident is part of the comparison, so
    // polygons that look alike but have different idents stay apart.
    return a.ident == b.ident && a.kind == b.kind && a.fill.kind == b.fill.kind && a.fill.pattern == b.fill.pattern &&
           a.fill.colour.r == b.fill.colour.r && a.fill.colour.g == b.fill.colour.g &&
           a.fill.colour.b == b.fill.colour.b && a.fill.colour.a == b.fill.colour.a;
}

// Carried from one polygon to the next in build_polygons(), so that consecutive in-space fills of
// the same style can go on in one group.
struct fill_group_state
{
    polygon_tessellator::open_group group;
    const compound_draw_unit *owner = nullptr;
};

// The cell triangle cut by the polygon triangle's three edges, what is left appended as vertices.
struct draped_fill
{
    compound_build &b;
    const latlonalt (&t)[3];

    // Cuts the piece by one edge of `t` and recurses to the next; after the third, the remaining
    // triangle is written. Just the latitudes and longitudes of `t` count, as the heights come
    // from the piece. Inside is the left of an edge, with longitude to the right and latitude up,
    // so `t` must run counterclockwise. For an edge from longitude 0 to 1 at latitude 0, f is
    // simply the latitude.
    void clip(const latlonalt (&piece)[3], int edge)
    {
        if (edge == 3)
        {
            for (const latlonalt &v : piece)
                b.write(v, v.altitude);
            return;
        }
        const latlonalt &s = t[edge], &e = t[(edge + 1) % 3];
        double a = e.longitude - s.longitude, bb = s.latitude - e.latitude;
        double c = -(a * s.latitude + bb * s.longitude);
        // Scaling makes f a true distance from the edge. An edge of almost no length is left as it
        // is, to avoid dividing by zero.
        if (const double length = std::sqrt(a * a + bb * bb); length >= 1e-10)
        {
            a /= length;
            bb /= length;
            c /= length;
        }
        double f[3];
        int inside = 0;
        for (int i = 0; i < 3; ++i)
        {
            f[i] = a * piece[i].latitude + bb * piece[i].longitude + c;
            // A corner exactly on the edge counts as outside, so pieces that merely touch it are
            // dropped.
            inside += f[i] > 0 ? 1 : 0;
        }
        if (inside == 0)
            return;
        if (inside == 3)
        {
            clip(piece, edge + 1);
            return;
        }
        // Where the side from u to v meets the edge line, with the height of the side there: the
        // piece's corners lie on the cell's triangle of the drawn terrain, and so does every
        // point of its sides. (The height along the polygon's own edge would be the straight line
        // between two of its vertices, in the air or under the ground across the cells between.)
        const auto cross = [&](int u, int v) {
            // u is the inside corner in each call, so f[u] > 0 and f[v] <= 0 and the divisor is
            // positive. With f[u] = 3 and f[v] = -1, k is 0.75.
            const double k = f[u] / (f[u] - f[v]);
            const latlon at(piece[u].latitude + k * (piece[v].latitude - piece[u].latitude),
                            piece[u].longitude + k * (piece[v].longitude - piece[u].longitude));
            return latlonalt(at, piece[u].altitude + k * (piece[v].altitude - piece[u].altitude));
        };
        if (inside == 1)
        {
            const int i = f[0] > 0 ? 0 : f[1] > 0 ? 1 : 2;
            // Going round cyclically keeps the winding of the piece.
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            const latlonalt next[3] = {piece[i], cross(i, j), cross(i, k)};
            clip(next, edge + 1);
            return;
        }
        // One corner is out, leaving a quadrilateral i, j, cj, ci, which is split along i to cj.
        // Each edge can thus double the pieces, up to eight from one cell triangle.
        const int o = f[0] <= 0 ? 0 : f[1] <= 0 ? 1 : 2;
        const int i = (o + 1) % 3, j = (o + 2) % 3;
        const latlonalt ci = cross(i, o), cj = cross(j, o);
        const latlonalt first[3] = {piece[i], piece[j], cj};
        const latlonalt second[3] = {piece[i], cj, ci};
        clip(first, edge + 1);
        clip(second, edge + 1);
    }
};

// Lays a triangle on the terrain by visiting the elevation cells under its bounding box and
// clipping both triangles of each cell against it. The fill then follows the ground cell by cell,
// and vertices are written without a group: polygon_fill() indexes them afterwards.
void drape_fill_triangle(compound_build &b, const latlonalt (&t)[3], double lift)
{
    double south = t[0].latitude, north = south, west = t[0].longitude, east = west;
    for (const latlonalt &v : t)
    {
        if (!std::isfinite(v.latitude) || !std::isfinite(v.longitude))
            return;
        south = std::min(south, v.latitude);
        north = std::max(north, v.latitude);
        west = std::min(west, v.longitude);
        east = std::max(east, v.longitude);
    }
    if (north == south || east == west || !has_tile(b.c.surface.get()))
        return;
    const surface_elevation &surface = *b.c.surface;
    const dem_data &dem = *surface.dem;
    const latlon_range tile = tile_range(surface);
    // Cell c uses samples c + 1 and c + 2, so one row or column of samples on each border stays
    // out. A width of 8 gives cells 0 to 4, which read samples 1 to 6.
    const int last_row = int(dem.cheader().height) - 4, last_column = int(dem.cheader().width) - 4;
    if (last_row < 0 || last_column < 0)
        return;
    // Clamped in double before the conversion, so no far-off coordinate overflows an int.
    const auto cell = [](double v, int last) { return int(std::trunc(std::clamp(v, 0.0, double(last)))); };
    const int r0 = cell((south - tile.south) * dem.igridh(), last_row);
    const int r1 = cell((north - tile.south) * dem.igridh(), last_row);
    const int c0 = cell((west - tile.west) * dem.igridw(), last_column);
    const int c1 = cell((east - tile.west) * dem.igridw(), last_column);
    const bool heights = has_heights(surface);
    const auto z = [&](int column, int row) {
        if (!heights)
            return lift;
        const double e = dem.elevation(column, row);
        // Samples without data count as height 0, so the fill has no holes there.
        return (e == dem_no_data || std::isnan(e) ? 0.0 : e) + lift;
    };
    draped_fill fill{b, t};
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
        {
            const double s = tile.south + r * dem.gridh(), n = s + dem.gridh();
            const double w = tile.west + c * dem.gridw(), e = w + dem.gridw();
            const latlonalt sw(latlon(s, w), z(c + 1, r + 1)), se(latlon(s, e), z(c + 2, r + 1));
            const latlonalt nw(latlon(n, w), z(c + 1, r + 2)), ne(latlon(n, e), z(c + 2, r + 2));
            // Both triangles share the diagonal from south-west to north-east and run
            // counterclockwise, the orientation of the cell's triangles that the clipped heights
            // rely on.
            const latlonalt first[3] = {sw, ne, nw};
            const latlonalt second[3] = {sw, se, ne};
            fill.clip(first, 0);
            fill.clip(second, 0);
        }
}

// Trims the rings to the tile and tessellates them. Modes 0 and 1 are cut along the terrain cells
// into the line buffer; the others go as flat triangles into the fill buffer. If the outer ring
// vanishes in trimming, or the tessellator fails, nothing is drawn for this polygon in this tile.
void polygon_fill(compound_build &b, compound_polygon_item &item, const latlonalt_line_t &outer,
                  const std::list<latlonalt_line_t> &holes, polygon_tessellator &tess, fill_group_state &open)
{
    std::vector<latlonalt> trimmed;
    trim_polygon(outer.data(), outer.size(), b.c.range, trimmed);
    const uint32_t mode = item.flags & cf::kModeMask;
    std::vector<std::vector<latlonalt>> trimmed_holes;
    for (const latlonalt_line_t &h : holes)
    {
        std::vector<latlonalt> t;
        trim_polygon(h.data(), h.size(), b.c.range, t);
        // A hole that does not reach into the tile is left out.
        if (!t.empty())
            trimmed_holes.push_back(std::move(t));
    }
    const auto feed = [&](const std::vector<latlonalt> &ring) {
        if (mode == 1)
        {
            latlon_line_t plain(ring.begin(), ring.end());
            tess.add_contour_on_terrain(plain.data(), plain.size());
        }
        else if (mode == 2)
            tess.add_contour_above_terrain(ring.data(), ring.size());
        else
            tess.add_contour(ring.data(), ring.size());
    };
    // A clamped fill (mode 1) lies on the ground as a draped one does: its vertices are on the
    // terrain, and a plane between them would cut through every fold of the slope under it.
    if (mode <= 1)
    {
        if (trimmed.empty())
            return;
        tess.begin(false);
        tess.add_contour(trimmed.data(), trimmed.size());
        for (const auto &h : trimmed_holes)
            tess.add_contour(h.data(), h.size());
        if (!tess.end() || tess.error() != 0)
            return;
        std::vector<latlonalt> vertices;
        std::vector<triplet<uint64_t>> triangles;
        if (!tess.get_triangles(vertices, triangles))
            return;
        // Slightly less than the full lift used for draped lines, so outlines stay above the fill:
        // a lift of 10 puts the fill at 9.
        const double lift = 0.9 * b.lift;
        line_buffer &buffer = b.line_store();
        // Taken before the triangles are written, so that the range from here to the final count
        // is exactly this polygon's vertices. No group is made if clipping left none.
        const uint32_t first = buffer.vertex_count();
        for (const triplet<uint64_t> &tri : triangles)
        {
            if (tri.first >= vertices.size() || tri.second >= vertices.size() || tri.third >= vertices.size())
                continue;
            latlonalt t[3] = {vertices[tri.first], vertices[tri.second], vertices[tri.third]};
            for (latlonalt &v : t)
                v.altitude = b.terrain(v, lift);
            drape_fill_triangle(b, t, lift);
        }
        if (buffer.vertex_count() > first)
        {
            group_builder g = buffer.begin_group(mode_triangles, tag_of(&item.fill_unit));
            append_sequential_indices(g, first, buffer.vertex_count() - first);
        }
        return;
    }
    if (trimmed.empty())
        return;
    tess.begin(false);
    feed(trimmed);
    for (const auto &h : trimmed_holes)
        feed(h);
    if (!tess.end() || tess.error() != 0)
        return;
    line_buffer &fills = b.fill_store();
    // A fill unlike the previous one starts from an empty group; otherwise write_fill() receives
    // the group it returned last time.
    if (!(open.group.open && open.owner != nullptr && same_fill(*open.owner, item.fill_unit)))
        open.group = polygon_tessellator::open_group{};
    open.owner = &item.fill_unit;
    tess.lift = b.lift * b.shape.polygon_floating_ratio;
    open.group = tess.write_fill(fills, tag_of(&item.fill_unit), open.group);
}

void build_polygons(compound_build &b)
{
    if (b.shape.polygon_order.empty())
        return;
    polygon_tessellator tess;
    tess.surface = b.c.surface;
    tess.origin = b.c.centre;
    // The floating ratio is already in b.lift, so the two ratios multiply: a scale of 10, a
    // floating ratio of 2 and a polygon ratio of 0.5 give 10. Outlines take b.lift without the
    // polygon ratio.
    tess.lift = b.lift * b.shape.polygon_floating_ratio;
    fill_group_state open;
    // Follows the shape's own order list, so this order decides how the polygons follow each other
    // in the buffers.
    for (compound_polygon_item *p : b.shape.polygon_order)
    {
        compound_polygon_item &item = *p;
        if (!item.bounds.intersects_open(b.c.range))
            continue;
        // The outline unit decides for the whole polygon: when it is hidden, the fill and walls
        // are not built either.
        if (!item.outline_unit.visible())
        {
            item.outline_unit.shown = compound_draw_unit::kHiddenAtBuild;
            continue;
        }
        const latlonalt_line_t *outer = &item.outer;
        const std::list<latlonalt_line_t> *holes = &item.holes;
        latlonalt_line_t simple_outer;
        std::list<latlonalt_line_t> simple_holes;
        if ((item.flags & cf::kSimplify) != 0 && b.eye_altitude > 50000 && item.outer.size() > 3)
        {
            item.outer.simplify_polygon(simple_outer, b.tolerance, false, -1);
            for (const latlonalt_line_t &h : item.holes)
            {
                simple_holes.emplace_back();
                h.simplify_polygon(simple_holes.back(), b.tolerance, false, -1);
            }
            outer = &simple_outer;
            holes = &simple_holes;
        }
        // The missing-altitude rule is for lines; a polygon in mode 3 takes its altitudes as
        // given.
        const uint32_t flags = item.flags & ~cf::kTerrainForMissingAltitude;
        // Extrusion alone also comes here, for the walls. With kExtrude and kFilled but not
        // kOutline, the walls are filled and neither the outline nor the vertical edges are drawn.
        if ((item.flags & (cf::kOutline | cf::kExtrude)) != 0)
        {
            const draw_control dc{&item.outline_unit, &item.fill_unit, (item.flags & cf::kOutline) != 0,
                                  (item.flags & cf::kExtrude) != 0, (item.flags & cf::kFilled) != 0,
                                  (item.flags & cf::kOutline) != 0};
            // Without holes the outer ring is the outline. With holes the tessellator is run for
            // boundaries alone, and each resulting ring is clipped as a closed line.
            if (holes->empty())
                clipped_line(b, outer->data(), outer->size(), true, flags, dc);
            else if (tess.begin(true))
            {
                tess.add_contour(outer->data(), outer->size());
                for (const latlonalt_line_t &h : *holes)
                    tess.add_contour(h.data(), h.size());
                if (tess.end() && tess.error() == 0)
                {
                    // The boundary contours, overlaps resolved by the odd rule; entry 0 is the type.
                    const auto primitives = tess.primitives();
                    const auto vertices = tess.vertices();
                    for (const std::vector<uint32_t> &contour : primitives)
                    {
                        // With the type in entry 0, this asks for at least two vertices.
                        if (contour.size() <= 2)
                            continue;
                        alt_points ring;
                        for (size_t i = 1; i < contour.size(); ++i)
                        {
                            if (contour[i] >= vertices.size())
                                continue;
                            const auto &v = vertices[contour[i]];
                            ring.emplace_back(latlon(v.latitude, v.longitude), v.altitude);
                        }
                        clipped_line(b, ring.data(), ring.size(), true, flags, dc);
                    }
                }
            }
        }
        if ((item.flags & cf::kFilled) != 0)
            polygon_fill(b, item, *outer, *holes, tess, open);
    }
}

// --- texts and icons ---

// The anchor height of a text or icon: h = (F + 1) x S, then the mode's altitude and terrain.
double anchor_height(const compound_build &b, const latlonalt &at, uint32_t flags, double h)
{
    // Modes 0 and 1 ignore the altitude. With h = 20, an altitude of 100 and flat ground they give
    // 20, while modes 2 and 3 give 120. Over terrain, mode 3 alone leaves the ground out.
    const uint32_t mode = flags & cf::kModeMask;
    if (mode == 3)
        return h + at.altitude;
    if (mode == 2)
        h += at.altitude;
    return b.flat() ? h : b.terrain(at, h);
}

void leader_line(compound_build &b, const latlonalt &at, double h, compound_draw_unit &unit)
{
    line_buffer &buffer = b.line_store();
    const uint32_t first = buffer.vertex_count();
    // The line's top is one float scale below the anchor. With F = 2 and S = 10 an anchor on flat
    // ground is at 30 and the line ends at 20, which is the lift used for lines.
    b.write(at, h - b.c.float_scale);
    b.write(at, 0);
    group_builder g = buffer.begin_group(mode_lines, tag_of(&unit));
    append_sequential_indices(g, first, 2);
}

glfont_impl *font_of(view_resources &r, int32_t type, bool vertical, bool fat)
{
    // The unsigned cast makes a negative type a huge number, so one comparison rejects everything
    // outside 0 to 9.
    if (uint32_t(type) > 9)
        return nullptr;
    const font_row &row = fat ? r.alt_fonts[type] : r.fonts[type];
    return (vertical ? row.vertical : row.horizontal).sets[r.current_set & 1].get();
}

void build_texts(compound_build &b, compound_primitive_impl &out)
{
    // Without the view's resources (no draw context) the anchors are still placed, fontless.
    view_resources *r = b.c.context != nullptr ? b.c.context->resources : nullptr;
    const double h0 = (b.shape.floating_ratio + 1) * b.c.float_scale;
    const int32_t dpi = r != nullptr ? r->current_dpi : 96;
    const double k = dpi == 96 ? 1.0 : dpi / 96.0;
    for (auto &[key, item] : b.shape.texts)
    {
        // The anchor alone assigns a text to the tile; the text is not clipped and may extend past
        // the edge.
        if (!b.c.range.contains(item.location))
            continue;
        if (!item.leader_unit.visible())
        {
            item.leader_unit.shown = compound_draw_unit::kHiddenAtBuild;
            continue;
        }
        text_primitive_impl &p = *item.primitive;
        const double h = anchor_height(b, item.location, item.flags, h0);
        p.anchor = sphere_point(item.location, h);
        // The vector from the earth's centre to the anchor points straight up; it is not of unit
        // length.
        p.up = vector_3<double>{p.anchor.x, p.anchor.y, p.anchor.z};
        p.altitude = h;
        const bool translucent = item.color.a != 255 || item.halo_color.a != 255 || item.frame_color.a != 255;
        const bool vertical = (item.flags & cf::kVerticalWriting) != 0;
        // The primitive belongs to the item and is filled again by each build, so fonts from an
        // earlier build are cleared first.
        p.halo_font = nullptr;
        p.font = nullptr;
        if (r == nullptr)
            p.state = nullptr;
        else if ((item.flags & cf::kAlternateDepth) != 0)
            p.state = translucent ? &r->state_44 : &r->state_43;
        else
            p.state = translucent ? &r->state_42 : &r->overlay_text_state;
        if (r != nullptr && item.halo_color.a != 0)
        {
            const shape_font_row *row = shape_font(item.font);
            // A halo needs a fat font, which is looked up just for font rows of weight 0. If none
            // is found, the text is drawn without a halo.
            glfont_impl *fat = row != nullptr && row->weight == 0 ? font_of(*r, item.font, vertical, true) : nullptr;
            if (fat != nullptr && fat->is_fat())
            {
                p.halo_font = fat;
                // Reads the four colour bytes through the address of r, so they must lie next to
                // each other in that order. A byte of 51 becomes 0.2.
                for (int i = 0; i < 4; ++i)
                    p.halo_color[i] = float((&item.halo_color.r)[i]) / 255.0f;
            }
        }
        if (r != nullptr)
            p.font = font_of(*r, item.font, vertical, false);
        // At 144 dpi k is 1.5, and an offset of 5 becomes 7.5 + 0.5, that is 8.
        const auto scaled = [k](int32_t v) { return int32_t(std::trunc(v * k + 0.5)); };
        // Alignment 3 means a given pixel offset. When it is set on both axes, the text need not
        // be measured.
        if (item.halign == 3 && item.valign == 3)
            p.pixel_offset = {scaled(item.offset.x), scaled(item.offset.y)};
        else
        {
            rect2i ink{0, 0, 0, 0};
            if (p.font)
                ink = p.font->get_bounds(reinterpret_cast<const wchar_t *>(p.text.cdata()), p.length());
            // Shifts the ink box so that its left edge, middle or right edge meets the anchor. For
            // ink from 2 to 42 the shifts are -2, -22 and -42. Without a font the box is empty and
            // these shifts are 0.
            const int32_t x = item.halign == 0   ? -ink.left
                              : item.halign == 1 ? -((ink.left + ink.right) / 2)
                              : item.halign == 2 ? -ink.right
                                                 : scaled(item.offset.x);
            const int32_t y = item.valign == 0   ? -ink.bottom
                              : item.valign == 1 ? -((ink.top + ink.bottom) / 2)
                              : item.valign == 2 ? -ink.top
                                                 : scaled(item.offset.y);
            p.pixel_offset = {x, y};
        }
        p.frame_color = item.frame_color;
        out.children.push_back(item.primitive);
        if ((item.flags & cf::kExtrude) != 0)
            leader_line(b, item.location, h, item.leader_unit);
    }
}

void build_icons(compound_build &b, compound_primitive_impl &out)
{
    view_resources *r = b.c.context != nullptr ? b.c.context->resources : nullptr;
    const double h0 = (b.shape.floating_ratio + 1) * b.c.float_scale;
    const int32_t dpi = b.c.context != nullptr ? b.c.context->dpi : 96;
    for (auto &[key, item] : b.shape.icons)
    {
        if (!b.c.range.contains(item.location))
            continue;
        if (!item.leader_unit.visible())
        {
            item.leader_unit.shown = compound_draw_unit::kHiddenAtBuild;
            continue;
        }
        image_primitive_impl &p = *item.primitive;
        // At 144 dpi a scale of 1 becomes 1.5; at 96 the value is passed on without arithmetic.
        p.zoom_x = dpi == 96 ? item.scale_x : float(item.scale_x * dpi / 96.0);
        p.zoom_y = dpi == 96 ? item.scale_y : float(item.scale_y * dpi / 96.0);
        const double h = anchor_height(b, item.location, item.flags, h0);
        p.position = sphere_point(item.location, h);
        bl2g(item.location, p.up);
        p.altitude = h;
        if (r != nullptr)
            p.state = &r->state_45;
        out.children.push_back(item.primitive);
        if ((item.flags & cf::kExtrude) != 0)
            leader_line(b, item.location, h, item.leader_unit);
    }
}
} // namespace

// Builds the lines, then polygons, then labels for one tile, and hands over the buffers that hold
// something. The vertices are fixed here, but colours and widths are not: draw_group() reads them
// from the units when a group is drawn.
void gls_compound_impl::build_tile_overlay(tile_overlay_context &c)
{
    if (c.entries == nullptr)
        return;
    try
    {
        // The members are initialised by position, so a field added to compound_build in the
        // middle would shift the values after it.
        compound_build b{c, *this, {}, {}, c.float_scale * floating_ratio, 0, 0, {}};
        if (c.context != nullptr && c.context->camera != nullptr)
        {
            // Without a camera the eye altitude stays 0, which turns simplification off.
            const point_3<double> &eye = c.context->camera->eye;
            b.eye_altitude = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z) - kSphereRadius;
        }
        b.tolerance = (c.range.north - c.range.south) * 0.002;
        build_lines(b);
        build_polygons(b);
        intrusive_ptr<compound_primitive_impl> labels;
        if (!texts.empty() || !icons.empty())
        {
            labels = new compound_primitive_impl;
            build_texts(b, *labels);
            build_icons(b, *labels);
        }
        // Fills are appended before lines, so lines and outlines follow them in the entry list.
        for (line_buffer *buffer : {b.fills.get(), b.lines.get()})
        {
            if (buffer == nullptr || (buffer->vertex_count() == 0 && buffer->word_count() == 0))
                continue;
            buffer->origin = c.centre;
            buffer->hook = &gls_compound_impl::draw_group;
            // This is a plain pointer and holds no reference, so the shape must outlive the
            // buffers that carry it.
            buffer->callback_value = reinterpret_cast<uint64_t>(this);
            c.entries->push_back({0, intrusive_ptr<primitive_impl>(buffer)});
        }
        // Labels go to the separate late list; if the caller gives none, they are dropped.
        if (labels && !labels->children.empty() && c.late_entries != nullptr)
            c.late_entries->push_back(labels);
    }
    catch (...)
    {
        // Memory exhaustion or a container limit: the tile keeps what was appended.
    }
}

// Called for a group when it is drawn. It finds the style through the tag, fills in the record's
// material and state and returns true, or returns false when the group is hidden, fully
// transparent or not meant for this pass.
bool gls_compound_impl::draw_group(group_hook_record &record)
{
    const auto *unit = reinterpret_cast<const compound_draw_unit *>(record.tag);
    draw_context *c = record.context;
    if (unit == nullptr || c == nullptr || !unit->visible())
        return false;
    // The level-of-detail test applies only when the unit has such an object and the context has a
    // pane.
    if (const glLOD_impl *lod = unit->lod.impl(); lod != nullptr && c->pane != nullptr && !lod->shown_in(c->pane->index))
        return false;
    view_resources *r = c->resources;
    if (r == nullptr)
        return false;
    const auto phase_allows = [c](bool blended) {
        // Pass 1 takes opaque groups and pass 2 blended ones; another pass value lets both
        // through.
        return !((c->pass == 2 && !blended) || (c->pass == 1 && blended));
    };
    if (unit->kind == compound_draw_unit::kLine)
    {
        const shape_line_style &line = unit->line;
        // Fully transparent or styled as none: there is nothing to draw, whatever the pass.
        if (line.colour.a == 0 || line.style == line_none)
            return false;
        const bool blended = (unit->blend & 1) != 0 || line.colour.a != 255;
        if (!phase_allows(blended))
            return false;
        // The width may be negative (times the pixel scale, which is 1 here): GL gets pixels.
        shape_line_style pixels = line;
        pixels.width = std::abs(line.width);
        const bool force = (unit->blend & 1) != 0;
        make_line_state(*r, pixels, record.material, record.state, force, force);
    }
    else if (unit->kind == compound_draw_unit::kFillInSpace || unit->kind == compound_draw_unit::kFillDraped)
    {
        const shape_fill_style &fill = unit->fill;
        if (fill.colour.a == 0 || fill.kind == 1)
            return false;
        // A draped fill writes no depth, so the terrain drawn after the opaque pass would paint
        // over it: it is laid on the terrain in the pass after it, as a blended fill is.
        const bool draped = unit->kind == compound_draw_unit::kFillDraped;
        const bool blended = (unit->blend & 1) != 0 || fill.colour.a != 255;
        if (!phase_allows(blended || draped))
            return false;
        make_fill_state(r->material_47, r->state_52, fill, unit->kind == compound_draw_unit::kFillInSpace ? 0 : 2,
                        record.material, record.state);
    }
    else
        return false;
    // Clears what the context notes as applied, so this group's material and state are not
    // mistaken for ones already set.
    c->applied_material = 0;
    c->applied_state = 0;
    return true;
}
} // namespace ORVA
