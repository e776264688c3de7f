// Draping triangles on a tile's DEM cells and cutting polylines to a tile's box.
#include "shapes/draping.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/terrain_surface.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ORVA::detail
{
namespace
{
// Lays triangles on a tile's terrain and cuts polylines to its box, working in the
// latitude/longitude plane and forming earth-centred vertices at the end. drape gives each input
// point a height, then clip_by_triangle cuts each triangle against the two halves of the DEM cells
// under its bounding box, and emit_piece appends what is left. The line helpers supply the inside
// test, the crossings and the mitred offsets. Polylines go another way: clip_runs_to_range feeds
// four edge clippers in turn and hands the visible runs to a sink.
constexpr double kMinLineLength = 1e-10;

// The DEM sample with a missing value read as 0.
double sample(const dem_data &dem, int column, int row)
{
    const double e = dem.elevation(column, row);
    return e == dem_no_data || std::isnan(e) ? 0.0 : e;
}

// Has no general definition, so draping into a target type without its own specialisation fails to
// compile.
template <class T> struct target_traits;
template <> struct target_traits<drape_target>
{
    static void write(drape_target &, vertex_f &v, const double (&p)[3])
    {
        for (int i = 0; i < 3; ++i)
            v.position[i] = static_cast<float>(p[i]);
    }
};
template <> struct target_traits<precise_drape_target>
{
    static void write(precise_drape_target &, vertex_d &v, const double (&p)[3])
    {
        for (int i = 0; i < 3; ++i)
            v.position[i] = p[i];
    }
};
template <> struct target_traits<colored_drape_target>
{
    static void write(colored_drape_target &t, vertex_c4ubf &v, const double (&p)[3])
    {
        for (int i = 0; i < 3; ++i)
            v.position[i] = static_cast<float>(p[i]);
        std::memcpy(v.color, &t.color, 4);
    }
};

template <class Target> void emit_piece(Target &target, const latlonalt (&s)[3])
{
    auto *v = target.buffer.add_vertices(3);
    for (int i = 0; i < 3; ++i)
    {
        vector_3<double> unit;
        bl2g(s[i], unit);
        const double r = earth_radius + s[i].altitude;
        // The origin is subtracted while the numbers are still double. A coordinate can be about
        // 6.4 million metres, where a float steps by 0.5, so narrowing first could shift a vertex
        // by a quarter of a metre.
        const double p[3] = {unit.x * r - target.origin_x, unit.y * r - target.origin_y, unit.z * r - target.origin_z};
        target_traits<Target>::write(target, v[i], p);
    }
}

// The inside part of the subject from edge k on. The cases keep the subject's winding: one vertex
// inside leaves a triangle, two leave a quadrilateral split into two triangles.
template <class Target>
void clip_by_triangle(Target &target, const latlonalt (&s)[3], const latlonalt (&c)[3], int k)
{
    // Edges with the whole subject inside are passed over; the first one that cuts it hands the
    // pieces to calls starting at k + 1, so from k = 0 the calls nest at most three deep.
    for (; k < 3; ++k)
    {
        const latlonalt &c0 = c[k];
        const latlonalt &c1 = c[(k + 1) % 3];
        // With north up and east to the right, the inside lies left of c0 -> c1, so the clip
        // triangle must run counter-clockwise. For a clockwise one no point is inside all three
        // edges and nothing comes out.
        const line_record l = line_from_points(c0, c1);
        const auto inside = [&l](const latlon &p) { return l.a * p.latitude + l.b * p.longitude + l.c > 0; };
        // Bit i stands for vertex i: with s[0] and s[2] inside the code is 1 + 4 = 5.
        const int code = (inside(s[0]) ? 1 : 0) | (inside(s[1]) ? 2 : 0) | (inside(s[2]) ? 4 : 0);
        if (code == 7)
            continue;
        if (code == 0)
            return;
        // The crossing is measured along the clip edge, so its altitude comes from the clip
        // triangle and not from the subject's slope. Each call below pairs an inside vertex with
        // an outside one, so the side does cross the line.
        const auto cut = [&](int p, int q) { return intersect_segment_line(s[p], s[q], c0, c1); };
        const auto next = [&](const latlonalt &a, const latlonalt &b, const latlonalt &d) {
            const latlonalt piece[3] = {a, b, d};
            clip_by_triangle(target, piece, c, k + 1);
        };
        switch (code)
        {
        case 1:
            next(s[0], cut(0, 1), cut(0, 2));
            break;
        case 2:
            next(s[1], cut(1, 2), cut(1, 0));
            break;
        case 4:
            next(s[2], cut(2, 0), cut(2, 1));
            break;
        // s[2] is outside, which leaves the quadrilateral s[0], s[1], cut(1, 2), i02, split from
        // s[1] to i02. Computing i02 once gives both halves exactly the same vertex. Cases 5 and 6
        // are this one with the indices turned.
        case 3: {
            const latlonalt i02 = cut(0, 2);
            next(s[0], s[1], i02);
            next(s[1], cut(1, 2), i02);
            break;
        }
        case 5: {
            const latlonalt i21 = cut(2, 1);
            next(s[2], s[0], i21);
            next(s[0], cut(0, 1), i21);
            break;
        }
        default: { // 6
            const latlonalt i10 = cut(1, 0);
            next(s[1], s[2], i10);
            next(s[2], cut(2, 0), i10);
            break;
        }
        }
        // The nested calls have finished the pieces; staying in the loop would go on to treat the
        // uncut subject as a result too.
        return;
    }
    emit_piece(target, s);
}

// A grid index from a coordinate's distance in cells, clamped in double first so that a point far
// off the tile converts safely.
int cell_index(double cells, int limit)
{
    // The cast cuts towards zero: -0.4 becomes 0, but -1 and below become -1. A triangle a cell or
    // more beyond the south or west border thus gets an upper index of -1 and an empty loop.
    return static_cast<int>(std::clamp(cells, -1.0, static_cast<double>(limit)));
}

template <class Target>
void drape(Target &target, const latlon *points, uint64_t count, triangle_list triangles)
{
    const dem_data &dem = target.surface.dem;
    const bool flat = target.surface.flat();
    const double offset = target.height_offset;

    std::vector<latlonalt> heights(count);
    // A vertex that survives the cutting keeps this height, while a crossing takes its height from
    // the cell corners. Both are given the same offset, in flat mode too.
    for (uint64_t i = 0; i < count; ++i)
        heights[i] = latlonalt(points[i], flat ? offset : dem_surface_height(dem, points[i], offset));

    const dem_header h = dem.cheader();
    const double lat0 = h.south;
    const double lon0 = h.west;
    const int rows = h.height;
    const int columns = h.width;
    const double dlat = dem.gridh();
    const double dlon = dem.gridw();
    const double idlat = dem.igridh();
    const double idlon = dem.igridw();

    for (const triplet<uint64_t> &t : triangles)
    {
        if (t.first >= count || t.second >= count || t.third >= count)
            continue;
        const latlonalt &p0 = heights[t.first];
        const latlonalt &p1 = heights[t.second];
        const latlonalt &p2 = heights[t.third];
        const latlonalt subject[3] = {p0, p1, p2};
        // std::clamp lets a NaN through and converting it to int is undefined, so such a triangle
        // must be dropped before cell_index sees it.
        bool finite = true;
        for (const latlonalt &p : subject)
            finite = finite && !std::isnan(p.latitude) && !std::isnan(p.longitude);
        if (!finite)
            continue;
        const double min_lat = std::min({p0.latitude, p1.latitude, p2.latitude});
        const double max_lat = std::max({p0.latitude, p1.latitude, p2.latitude});
        const double min_lon = std::min({p0.longitude, p1.longitude, p2.longitude});
        const double max_lon = std::max({p0.longitude, p1.longitude, p2.longitude});
        if (min_lat == max_lat || min_lon == max_lon)
            continue;

        const int c0 = std::max(0, cell_index((min_lon - lon0) * idlon, columns));
        // Cell c has samples c + 1 and c + 2 as its corners, so the outermost samples are not
        // used. With 20 columns the cells run from 0 to 16 and the samples from 1 to 18; fewer
        // than four columns give an empty loop.
        const int c1 = std::min(columns - 4, cell_index((max_lon - lon0) * idlon, columns));
        const int r0 = std::max(0, cell_index((min_lat - lat0) * idlat, rows));
        const int r1 = std::min(rows - 4, cell_index((max_lat - lat0) * idlat, rows));

        double south = lat0 + r0 * dlat;
        for (int r = r0; r <= r1; ++r)
        {
            const double north = south + dlat;
            double west = lon0 + c0 * dlon;
            for (int c = c0; c <= c1; ++c)
            {
                const double east = west + dlon;
                double e00 = 0, e01 = 0, e10 = 0, e11 = 0;
                if (!flat)
                {
                    e00 = sample(dem, c + 1, r + 1);
                    e01 = sample(dem, c + 2, r + 1);
                    e10 = sample(dem, c + 1, r + 2);
                    e11 = sample(dem, c + 2, r + 2);
                }
                const latlonalt k00(south, west, e00 + offset);
                const latlonalt k01(south, east, e01 + offset);
                const latlonalt k10(north, west, e10 + offset);
                const latlonalt k11(north, east, e11 + offset);
                // Both halves run counter-clockwise, as the clipper needs, and share the
                // south-west to north-east diagonal, which shapes the surface: with a height of 8
                // at the north-east corner and 0 at the others the cell's middle lies at 4, where
                // the other diagonal would give 0.
                const latlonalt upper[3] = {k00, k11, k10};
                const latlonalt lower[3] = {k00, k01, k11};
                clip_by_triangle(target, subject, upper, 0);
                clip_by_triangle(target, subject, lower, 0);
                // The next cell starts from this very value and not from a fresh product, so
                // within one triangle neighbouring cells share their edge exactly.
                west = east;
            }
            south = north;
        }
    }
}

line_record normalised(double a, double b, double c)
{
    const double length = std::sqrt(a * a + b * b);
    if (length >= kMinLineLength)
        return {a / length, b / length, c / length};
    // Coinciding points give a = b = c = 0, so the line's value is 0 everywhere and no point tests
    // as inside; dividing by the length would give NaN.
    return {a, b, c};
}

// Crossings of a parallel (constant latitude) and of a meridian, linear in latitude/longitude.
latlon cross_latitude(const latlon &p, const latlon &q, double latitude)
{
    // The points must differ in latitude for the division to work. The crossing takes the given
    // latitude itself, so it lies exactly on the edge: from (0.1, 0.2) to (0.3, 0.6) at latitude
    // 0.2 it is (0.2, 0.4).
    return latlon(latitude, p.longitude + (q.longitude - p.longitude) * (latitude - p.latitude) /
                                              (q.latitude - p.latitude));
}
latlon cross_longitude(const latlon &p, const latlon &q, double longitude)
{
    return latlon(p.latitude + (q.latitude - p.latitude) * (longitude - p.longitude) / (q.longitude - p.longitude),
                  longitude);
}
} // namespace

void drape_triangles(drape_target &target, const latlon *points, uint64_t count, triangle_list triangles)
{
    drape(target, points, count, triangles);
}

void drape_triangles(precise_drape_target &target, const latlon *points, uint64_t count, triangle_list triangles)
{
    drape(target, points, count, triangles);
}

void drape_colored_triangles(colored_drape_target &target, const latlon *points, uint64_t count,
                             triangle_list triangles)
{
    drape(target, points, count, triangles);
}

void clip_triangle_by_triangle(drape_target &target, const latlonalt (&subject)[3], const latlonalt (&clip)[3],
                               int edge)
{
    clip_by_triangle(target, subject, clip, edge);
}

void clip_triangle_by_triangle(precise_drape_target &target, const latlonalt (&subject)[3],
                               const latlonalt (&clip)[3], int edge)
{
    clip_by_triangle(target, subject, clip, edge);
}

void clip_colored_triangle_by_triangle(colored_drape_target &target, const latlonalt (&subject)[3],
                                       const latlonalt (&clip)[3], int edge)
{
    clip_by_triangle(target, subject, clip, edge);
}

// From (0, 0) due east to (0, 2), a = 2 and b = 0 are scaled to 1 and 0, so a point at latitude
// 0.5 scores +0.5 and north is the positive side.
line_record line_from_points(const latlon &p1, const latlon &p2)
{
    const double a = p2.longitude - p1.longitude;
    const double b = p1.latitude - p2.latitude;
    return normalised(a, b, -a * p1.latitude - b * p1.longitude);
}

line_record line_from_segment(const segment_record &s)
{
    const double a = s.y1 - s.y0;
    const double b = s.x0 - s.x1;
    return normalised(a, b, -a * s.x0 - b * s.y0);
}

latlonalt intersect_segment_line(const latlonalt &a, const latlonalt &b, const latlonalt &p1, const latlonalt &p2)
{
    // t is the cross product of A - P1 with B - A over that of P2 - P1 with B - A, and it is not
    // held between 0 and 1. For A (1, 0.5), B (-1, 0.5), P1 (0, 0) and P2 (0, 2) it is 1/4, giving
    // (0, 0.5); altitudes 10 and 30 give 15.
    const double t = ((a.latitude - p1.latitude) * (b.longitude - a.longitude) -
                      (a.longitude - p1.longitude) * (b.latitude - a.latitude)) /
                     ((p2.latitude - p1.latitude) * (b.longitude - a.longitude) -
                      (p2.longitude - p1.longitude) * (b.latitude - a.latitude));
    return latlonalt(p1.latitude + t * (p2.latitude - p1.latitude), p1.longitude + t * (p2.longitude - p1.longitude),
                     p1.altitude + t * (p2.altitude - p1.altitude));
}

segment_record offset_segment(const segment_record &s, double distance, int side)
{
    double dx = s.x1 - s.x0;
    double dy = s.y1 - s.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length != 0)
    {
        dx /= length;
        dy /= length;
    }
    // Going due east the direction is (0, 1): side -1 gives the normal (-1, 0), to the south, and
    // any other side (1, 0), to the north.
    const double nx = side == -1 ? -dy : dy;
    const double ny = side == -1 ? dx : -dx;
    return {s.x0 + distance * nx, s.y0 + distance * ny, s.x1 + distance * nx, s.y1 + distance * ny};
}

void offset_polyline_segment(const latlon *previous, const latlon &current, const latlon &next,
                             const latlon *next_but_one, double distance, int side, latlon &start, latlon &end)
{
    const auto offset = [distance, side](const latlon &p, const latlon &q) {
        return offset_segment({p.latitude, p.longitude, q.latitude, q.longitude}, distance, side);
    };
    // The crossing of two offset lines, or false when they are (nearly) parallel.
    const auto mitre = [](const segment_record &s, const segment_record &t, latlon &at) {
        const line_record l = line_from_segment(s);
        const line_record m = line_from_segment(t);
        // For unit normals this is the sine of the angle between the lines: 1 or -1 at a right
        // angle, 0 where the polyline runs straight on or a segment has no length. In the last two
        // cases `at` keeps the plain offset stored before the call.
        const double det = l.a * m.b - m.a * l.b;
        if (std::fabs(det) <= 1e-10)
            return;
        at = latlon((l.b * m.c - m.b * l.c) / det, (m.a * l.c - l.a * m.c) / det);
    };
    const segment_record here = offset(current, next);
    start = latlon(here.x0, here.y0);
    end = latlon(here.x1, here.y1);
    if (previous != nullptr)
        mitre(offset(*previous, current), here, start);
    if (next_but_one != nullptr)
        mitre(here, offset(next, *next_but_one), end);
}

// The tests are strict at north and east but not at south and west, so a point on the border of
// two adjoining tiles is inside just one of them.
bool clip_line_north(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                     size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes)
{
    const double edge = range.north;
    return clip_polyline_edge(
        closed, points, codes, count, out_points, out_codes, [edge](const latlon &p) { return p.latitude < edge; },
        [edge](const latlon &p, const latlon &q) { return cross_latitude(p, q, edge); });
}

bool clip_line_west(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                    size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes)
{
    const double edge = range.west;
    return clip_polyline_edge(
        closed, points, codes, count, out_points, out_codes, [edge](const latlon &p) { return p.longitude >= edge; },
        [edge](const latlon &p, const latlon &q) { return cross_longitude(p, q, edge); });
}

bool clip_line_south(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                     size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes)
{
    const double edge = range.south;
    return clip_polyline_edge(
        closed, points, codes, count, out_points, out_codes, [edge](const latlon &p) { return p.latitude >= edge; },
        [edge](const latlon &p, const latlon &q) { return cross_latitude(p, q, edge); });
}

bool clip_line_east(const latlon_range &range, bool closed, const latlon *points, const clip_code *codes,
                    size_t count, std::vector<latlon> &out_points, std::vector<clip_code> &out_codes)
{
    const double edge = range.east;
    return clip_polyline_edge(
        closed, points, codes, count, out_points, out_codes, [edge](const latlon &p) { return p.longitude < edge; },
        [edge](const latlon &p, const latlon &q) { return cross_longitude(p, q, edge); });
}

void clip_runs_to_range(const latlon_range &range, const latlon *points, unsigned count, clip_run_sink sink,
                        void *receiver)
{
    // A line within the closed range goes out as the caller's own array, uncopied. This keeps a
    // line along the north or east border, which the strict tests below would drop. A count of 0
    // also passes and reaches the sink as an empty run.
    if (std::all_of(points, points + count, [&range](const latlon &p) { return range.contains_close(p); }))
    {
        sink(receiver, points, count);
        return;
    }
    // Two pairs of vectors take turns as input and output, so no clipper reads what it is filling,
    // and the result ends in p2 and k2. The codes go along because they mark gaps that the next
    // clipper must not bridge.
    std::vector<latlon> p1, p2;
    std::vector<clip_code> k1, k2;
    if (!clip_line_north(range, false, points, nullptr, count, p1, k1) ||
        !clip_line_west(range, false, p1.data(), k1.data(), p1.size(), p2, k2) ||
        !clip_line_south(range, false, p2.data(), k2.data(), p2.size(), p1, k1) ||
        !clip_line_east(range, false, p1.data(), k1.data(), p1.size(), p2, k2))
        return;
    // These vectors die on return, so a sink that needs the points later has to copy them.
    for_each_clipped_run(p2, k2, [&](const latlon *run, size_t n, clip_code, clip_code) {
        sink(receiver, run, static_cast<unsigned>(n));
    });
}
} // namespace ORVA::detail
