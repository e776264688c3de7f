// Great circles, edge planes, terrain-following line strips, curtains and coloured line draping.
#include "shapes/line_draping.h"

#include "camera_math.h"
#include "shapes/draping.h"
#include "shapes/draping_passes.h"

#include <orva/geometry/earth_frame.h>

#include <algorithm>
#include <cmath>

namespace ORVA::detail
{
namespace
{
} // namespace

// --- great circles ---

void densify_great_circle(const point_3<double> &centre, double radius, const latlon &a, const latlon &b,
                          std::vector<point_3<double>> &out)
{
    // Both ends become full vectors from the centre, so the arc is built in the plane they span
    // and not in latitude and longitude. A pair across the 180 degree meridian or over a pole
    // therefore needs no case of its own.
    const vector_3<double> ua = unit_of(a), ub = unit_of(b);
    const vector_3<double> va{ua.x * radius, ua.y * radius, ua.z * radius};
    const vector_3<double> vb{ub.x * radius, ub.y * radius, ub.z * radius};
    const point_3<double> pa{centre.x + va.x, centre.y + va.y, centre.z + va.z};
    const point_3<double> pb{centre.x + vb.x, centre.y + vb.y, centre.z + vb.z};
    const vector_3<double> d{vb.x - va.x, vb.y - va.y, vb.z - va.z};
    // The test is on the straight chord between the two ends. Equal points land here too and give
    // the same position twice, so a caller can count on at least two points for each call.
    if (length(d) < 10)
    {
        out.push_back(pa);
        out.push_back(pb);
        return;
    }
    const vector_3<double> n = cross(va, vb);
    // Both arguments carry the factor radius squared, which cancels in atan2. The result runs from
    // 0 to pi and stays accurate for very short and nearly opposite arcs, where an arc cosine
    // loses digits.
    const double angle = std::atan2(length(n), dot(va, vb));
    // The circle's frame: u towards A, w a quarter turn on towards B, both in the plane of A and B.
    const vector_3<double> u = ua;
    // With A on the x axis and B on the y axis, n points along z and n x u comes out along y,
    // towards B. Swapping the operands would send the arc the long way round. The helper axis
    // below changes from z to x near a pole, because z would be nearly parallel to u there.
    vector_3<double> w = cross(n, u).normalized();
    // Opposite points leave the plane open; any great circle through both will do.
    if (!(length(n) > 0))
        w = cross(std::fabs(u.z) < 0.9 ? vector_3<double>{0, 0, 1} : vector_3<double>{1, 0, 0}, u).normalized();
    // The start is always written; a NaN angle then ends the arc at once.
    for (int k = 0; k == 0 || k * kGreatCircleStep < angle; ++k)
    {
        // The angle is taken from k each time and not summed up, so rounding does not build up
        // along the arc. An arc of 2.5 degrees gives points at 0, 1 and 2 degrees and then B, four
        // in all.
        const double t = k * kGreatCircleStep, c = std::cos(t) * radius, s = std::sin(t) * radius;
        out.push_back({centre.x + c * u.x + s * w.x, centre.y + c * u.y + s * w.y, centre.z + c * u.z + s * w.z});
    }
    // B comes from its own vector and not from the last step, so it falls where the next segment
    // of a line starts, whatever was rounded in the angle.
    out.push_back(pb);
}

void densify_line(const latlon *points, size_t count, std::vector<point_3<double>> &out)
{
    // Here the old content goes, while densify_great_circle appends. As each call writes both its
    // ends, inner points appear twice: A, B, C half a degree apart give A, B, B, C. Fewer than two
    // points leave the output empty.
    out.clear();
    for (size_t i = 1; i < count; ++i)
        densify_great_circle({0, 0, 0}, kSphereRadius, points[i - 1], points[i], out);
}

// --- edge planes ---

centre_plane meridian_plane(double longitude)
{
    // At longitude 0 the normal is (0, 1, 0), so a point at 90 degrees east has a positive
    // distance. The plane holds the whole axis and so contains the opposite meridian as well; the
    // sign alone does not tell the two halves apart.
    return {{-std::sin(longitude), std::cos(longitude), 0}};
}

centre_plane edge_plane(const latlon_range &range, double latitude)
{
    double west = range.west, east = range.east;
    // At a pole the two corners of the edge are the same point, their cross product vanishes and
    // no plane follows from them. Hence the substitute corners.
    if (std::fabs(latitude - latlon_pi_2) < 1e-6 || std::fabs(latitude + latlon_pi_2) < 1e-6)
    {
        // For a tile from 80 to 90 degrees north the plane then passes through the latitude 80
        // points on the far side of the pole. The pole and the tile both lie on its inner side, so
        // nothing of the tile is cut away at its pole edge.
        latitude = latitude > 0 ? range.south : range.north;
        west += latlon_pi;
        east += latlon_pi;
        // Seen from the far side of the pole the turned corners run the other way: without the
        // turn of the normal the whole tile would lie beyond its own pole edge.
        const vector_3<double> n = cross(unit_of({latitude, west}), unit_of({latitude, east}));
        return {{-n.x, -n.y, -n.z}};
    }
    // West crossed with east points north: corners on the equator at 0 and 90 degrees give x cross
    // y = z. This sign holds for tiles less than pi wide; past that the cross product turns over.
    return {cross(unit_of({latitude, west}), unit_of({latitude, east}))};
}

bool clip_segment_to_planes(point_3<double> &p, point_3<double> &q, const centre_plane &plane1,
                            const centre_plane &plane2)
{
    // The distances are scaled by the length of each normal. Only their signs and the ratios of
    // two distances to the same plane are used below, so the normals need no normalising.
    const double s1p = plane1.distance(p), s1q = plane1.distance(q);
    const double s2p = plane2.distance(p), s2q = plane2.distance(q);
    // The test is half open: a point exactly on plane 1 is kept and one exactly on plane 2 is not.
    // Two tiles that share an edge plane thus do not both claim a point on it.
    const bool in_p = s1p >= 0 && s2p < 0, in_q = s1q >= 0 && s2q < 0;
    if (in_p && in_q)
        return true;
    // Only a segment with both ends beyond the same plane is dropped here. One that starts before
    // plane 1 and ends past plane 2 goes on and is cut at both.
    if ((s1p < 0 && s1q < 0) || (s2p >= 0 && s2q >= 0))
        return false;
    // Where the line P-Q meets each plane it crosses (t along P to Q).
    const bool cross1 = (s1p < 0) != (s1q < 0), cross2 = (s2p >= 0) != (s2q >= 0);
    // The divisor cannot be zero, because a plane counts as crossed only when the two distances
    // fall on different sides. Distances of -2 at P and 6 at Q give t = -2 / -8 = 0.25, a quarter
    // of the way to Q.
    const double t1 = cross1 ? s1p / (s1p - s1q) : 0, t2 = cross2 ? s2p / (s2p - s2q) : 0;
    // Copies are needed because p may be overwritten before q is worked out, and both cuts have to
    // be measured on the uncut segment.
    const point_3<double> p0 = p, q0 = q;
    const auto at = [&](double t) {
        return point_3<double>{p0.x + t * (q0.x - p0.x), p0.y + t * (q0.y - p0.y), p0.z + t * (q0.z - p0.z)};
    };
    // Nearer to P is the smaller t, nearer to Q the larger.
    if (!in_p)
        p = at(cross1 && cross2 ? std::min(t1, t2) : cross1 ? t1 : t2);
    if (!in_q)
        q = at(cross1 && cross2 ? std::max(t1, t2) : cross1 ? t1 : t2);
    return true;
}

// --- line strips ---

namespace
{
// A vertex position: the point at a height above the sphere, relative to the origin.
} // namespace

void drape_emitter::write(const latlon &p, double height)
{
    // The vertex is stored relative to origin, so origin must be set before the first write and
    // must agree with the origin given to the buffer that is drawn.
    put_position(add_vertices_checked(*buffer, 1)->position, p, height, origin);
}

void drape_emitter::emit_strip(const latlon *points, size_t count, uint64_t group, bool closed)
{
    if (count < 2)
        return;
    // The buffer may already hold other strips of the tile. The indices count from its beginning,
    // so the first vertex of this strip has to be noted before anything is written.
    const uint32_t start = buffer->vertex_count();
    // A closed ring starts at its last point. Four points are walked as P3, P0, P1, P2, P3, so the
    // strip ends where it began and needs no closing index.
    const latlon &first = closed ? points[count - 1] : points[0];
    write(first, surface ? drape_height(*surface, first, offset) : offset);
    latlonalt_line_t samples;
    // A segment adds what follows its start, as the start is already the latest vertex. With no
    // surface that is the end point alone at the plain offset, and nothing at all for two equal
    // points.
    const auto segment = [&](const latlon &a, const latlon &b) {
        if (surface)
            surface->sample_line(&a, &b, samples, offset);
        else
        {
            // The sample list is reused by all segments of the strip. Without the clear, the end
            // points of earlier segments would be written again.
            samples.clear();
            if (a != b)
                samples.emplace_back(b, offset);
        }
        for (const latlonalt &s : samples)
            write(s, s.altitude);
    };
    if (closed)
        segment(points[count - 1], points[0]);
    for (size_t i = 1; i < count; ++i)
        segment(points[i - 1], points[i]);
    // The group is opened only after the vertices are in, because the terrain sampling decides how
    // many of them each segment adds.
    group_builder g = buffer->begin_group(mode_line_strip, group);
    append_sequential_indices(g, start, buffer->vertex_count() - start);
}

namespace
{
// This general form serves points without an altitude. For latlonalt the plain overload below is
// the better match, which lets one extrude template handle both point types.
template <class P> double own_altitude(const P &) { return 0; }
double own_altitude(const latlonalt &p) { return p.altitude; }

template <class P>
void extrude(drape_emitter &e, const P *points, size_t count, const extrude_style &style, bool closed,
             uint32_t end_flags)
{
    if (count < 2)
        return;
    const uint32_t n = uint32_t(count);
    // The layout is n top vertices followed by n bottom vertices, so point i is found at top + i
    // and bottom + i. The edges and faces below depend on that pairing.
    const uint32_t top = e.buffer->vertex_count();
    // The heights come from the points and the offset alone. A curtain does not follow the
    // terrain, even when the emitter has a surface.
    for (size_t i = 0; i < count; ++i)
        e.write(points[i], own_altitude(points[i]) + e.offset);
    if (style.top_line)
    {
        group_builder g = e.buffer->begin_group(mode_line_strip, style.line_group);
        append_sequential_indices(g, top, n);
        if (closed)
            append_indices(g, &top, 1);
    }
    // Leaving here, before the bottom row is written, keeps unused vertices out of the buffer when
    // no wall part is wanted.
    if (!style.walls || !(style.wall_faces || style.wall_edges))
        return;
    const uint32_t bottom = e.buffer->vertex_count();
    for (size_t i = 0; i < count; ++i)
        e.write(points[i], 0);
    if (style.wall_edges)
    {
        std::vector<uint32_t> edges;
        for (uint32_t i = 0; i < n; ++i)
        {
            // An end that was cut at the tile border gets no upright edge, since the curtain goes
            // on in the next tile. An open run of four points with end flags 1 has uprights at
            // points 0, 1 and 2 but not at 3.
            if (i == 0 && (end_flags & 1) == 0)
                continue;
            // A closed ring has no last end, so bit 1 is not asked for there; its callers need to
            // pass only bit 0.
            if (i == n - 1 && !closed && (end_flags & 2) == 0)
                continue;
            edges.push_back(top + i);
            edges.push_back(bottom + i);
        }
        // A run of two points that was cut at both ends leaves no edges, and then no group is
        // begun.
        if (!edges.empty())
        {
            group_builder g = e.buffer->begin_group(mode_lines, style.face_group);
            append_indices(g, edges.data(), uint32_t(edges.size()));
        }
    }
    if (style.wall_faces)
    {
        group_builder g = e.buffer->begin_group(mode_triangle_strip, style.face_group);
        // Top and bottom indices alternate to form the strip. A closed ring takes one more column,
        // which the modulo leads back to point 0: three points give columns 0, 1, 2, 0 and so
        // three walls.
        for (uint32_t i = 0; i <= n; ++i)
        {
            if (i == n && !closed)
                break;
            const uint32_t pair[2] = {top + i % n, bottom + i % n};
            append_indices(g, pair, 2);
        }
    }
}

bool clip_to_tile(const latlon_range &range, bool closed, const latlon *points, size_t count,
                  std::vector<latlon> &out, std::vector<uint8_t> &codes)
{
    // The four clippers pass their result back and forth between p1 with k1 and the output pair,
    // so the last one ends in the output. Only the first gets the closed flag and no codes; after
    // it the line is an open list whose codes must travel with the points. On false the output may
    // hold an intermediate result and is not to be used.
    std::vector<latlon> p1;
    std::vector<uint8_t> k1;
    return clip_line_north(range, closed, points, nullptr, count, p1, k1) &&
           clip_line_west(range, false, p1.data(), k1.data(), p1.size(), out, codes) &&
           clip_line_south(range, false, out.data(), codes.data(), out.size(), p1, k1) &&
           clip_line_east(range, false, p1.data(), k1.data(), p1.size(), out, codes);
}

bool all_inside(const latlon_range &range, const latlon *points, size_t count)
{
    // An empty range of points would count as inside, so the callers turn away short lines before
    // asking.
    return std::all_of(points, points + count, [&](const latlon &p) { return range.contains_close(p); });
}
} // namespace

void emit_extruded(drape_emitter &e, const latlon *points, size_t count, const extrude_style &style, bool closed,
                   uint32_t end_flags)
{
    extrude(e, points, count, style, closed, end_flags);
}

void emit_extruded(drape_emitter &e, const latlonalt *points, size_t count, const extrude_style &style,
                   bool closed, uint32_t end_flags)
{
    extrude(e, points, count, style, closed, end_flags);
}

void drape_polyline(const latlon_range &range, bool closed, const latlon *points, size_t count, uint64_t group,
                    drape_emitter &e)
{
    if (count < 2)
        return;
    if (all_inside(range, points, count))
    {
        // The closed flag survives only on this path. Once a ring is cut, its pieces are open
        // runs.
        e.emit_strip(points, count, group, closed);
        return;
    }
    std::vector<latlon> out;
    std::vector<uint8_t> codes;
    if (clip_to_tile(range, closed, points, count, out, codes))
        for_each_clipped_run(out, codes,
                     [&](const latlon *run, size_t n, uint8_t, uint8_t) { e.emit_strip(run, n, group, false); });
}

void drape_polyline_extruded(const latlon_range &range, bool closed, const latlon *points, size_t count,
                             const extrude_style &style, drape_emitter &e)
{
    if (count < 2)
        return;
    if (all_inside(range, points, count))
    {
        // A whole ring needs only bit 0, which gives point 0 its upright edge. A whole open line
        // has two real ends and so gets both bits, 3.
        emit_extruded(e, points, count, style, closed, closed ? 1 : 3);
        return;
    }
    std::vector<latlon> out;
    std::vector<uint8_t> codes;
    if (clip_to_tile(range, closed, points, count, out, codes))
        for_each_clipped_run(out, codes, [&](const latlon *run, size_t n, uint8_t first, uint8_t last) {
            // The value 2 in a run's end code marks an end that gets its upright edge. It stays in
            // place for the last point and moves down to bit 0 for the first: codes first 2 and
            // last 0 give flags 1, and both 2 give 3.
            emit_extruded(e, run, n, style, false, uint32_t(last & 2) + uint32_t((first & 2) >> 1));
        });
}

// --- per-vertex colours ---

latloncolor edge_crossing_color(double e, const latloncolor &p1, const latloncolor &p2, bool latitude_edge)
{
    // In the latitude edge's terms: a is the coordinate the edge fixes, b the other.
    const double a1 = latitude_edge ? p1.latitude : p1.longitude, a2 = latitude_edge ? p2.latitude : p2.longitude;
    const double b1 = latitude_edge ? p1.longitude : p1.latitude, b2 = latitude_edge ? p2.longitude : p2.latitude;
    // The two ends must differ in the coordinate that the edge fixes, as their difference is the
    // divisor. Ends (10, 20) and (14, 28) with the edge at 11 give b = 20 + 1 x 8 / 4 = 22.
    const double b = b1 + (e - a1) * (b2 - b1) / (a2 - a1);
    double t;
    // Both formulas give the same t in exact arithmetic; dividing by the larger difference keeps
    // the rounding small. In the example above the second coordinate spans 8 against 4, so t = (22
    // - 20) / 8 = 0.25.
    if (a2 - a1 == 0 && b2 - b1 == 0)
        t = 0.5;
    else if (std::fabs(a2 - a1) >= std::fabs(b2 - b1))
        t = (e - a1) / (a2 - a1);
    else
        t = (b - b1) / (b2 - b1);
    const color_4<uint8_t> c1 = color_bytes(p1.colour), c2 = color_bytes(p2.colour);
    const auto mix = [t](uint8_t x, uint8_t y) {
        // The difference is taken in double, so a falling channel goes below zero correctly: 200
        // to 100 at t = 0.25 gives 175. The test v > 0 also sends a NaN to 0, which keeps the
        // conversion to a byte defined.
        const double v = x + (double(y) - x) * t;
        return uint8_t(v > 0 ? std::min(v, 255.0) : 0.0);
    };
    latloncolor out;
    // The fixed coordinate is set to e itself and not to an interpolated value, so the crossing
    // lies exactly on the edge.
    out.latitude = latitude_edge ? e : b;
    out.longitude = latitude_edge ? b : e;
    out.colour = color_word({mix(c1.r, c2.r), mix(c1.g, c2.g), mix(c1.b, c2.b), mix(c1.a, c2.a)});
    return out;
}

bool clip_colored_line_north(const latlon_range &range, bool closed, const latloncolor *points,
                             const uint8_t *codes, size_t count, std::vector<latloncolor> &out,
                             std::vector<uint8_t> &out_codes)
{
    // North and east are strict comparisons while south and west include the edge. A point on a
    // shared border therefore belongs to the tile north or east of it, and not to both.
    const double e = range.north;
    return clip_polyline_edge(
        closed, points, codes, count, out, out_codes, [e](const latlon &p) { return p.latitude < e; },
        [e](const latloncolor &p, const latloncolor &q) { return edge_crossing_color(e, p, q, true); });
}

bool clip_colored_line_west(const latlon_range &range, bool closed, const latloncolor *points, const uint8_t *codes,
                            size_t count, std::vector<latloncolor> &out, std::vector<uint8_t> &out_codes)
{
    const double e = range.west;
    return clip_polyline_edge(
        closed, points, codes, count, out, out_codes, [e](const latlon &p) { return p.longitude >= e; },
        [e](const latloncolor &p, const latloncolor &q) { return edge_crossing_color(e, p, q, false); });
}

bool clip_colored_line_south(const latlon_range &range, bool closed, const latloncolor *points,
                             const uint8_t *codes, size_t count, std::vector<latloncolor> &out,
                             std::vector<uint8_t> &out_codes)
{
    const double e = range.south;
    return clip_polyline_edge(
        closed, points, codes, count, out, out_codes, [e](const latlon &p) { return p.latitude >= e; },
        [e](const latloncolor &p, const latloncolor &q) { return edge_crossing_color(e, p, q, true); });
}

bool clip_colored_line_east(const latlon_range &range, bool closed, const latloncolor *points, const uint8_t *codes,
                            size_t count, std::vector<latloncolor> &out, std::vector<uint8_t> &out_codes)
{
    const double e = range.east;
    return clip_polyline_edge(
        closed, points, codes, count, out, out_codes, [e](const latlon &p) { return p.longitude < e; },
        [e](const latloncolor &p, const latloncolor &q) { return edge_crossing_color(e, p, q, false); });
}

color_4<uint8_t> faded_color(const latloncolor &p, float alpha_factor) noexcept
{
    color_4<uint8_t> c = color_bytes(p.colour);
    // The cast truncates: alpha 255 with factor 0.5 gives 127. There is no clamp here, so the
    // factor has to lie in 0 to 1 for the result to fit a byte.
    c.a = uint8_t(float(c.a) / 255.0f * alpha_factor * 255.0f);
    return c;
}

color_4<uint8_t> blended_color(const latloncolor &a, const latloncolor &b, const latlon &s,
                               float alpha_factor) noexcept
{
    const color_4<uint8_t> ca = color_bytes(a.colour), cb = color_bytes(b.colour);
    const bool by_latitude = std::fabs(a.latitude - b.latitude) >= std::fabs(a.longitude - b.longitude);
    // With a at 10, b at 14 and the sample at 11, t = (11 - 14) / (10 - 14) = 0.75, so three
    // quarters of the colour come from a. Ends at the same place would divide zero by zero;
    // emit_strip skips such segments before it gets here.
    const double t = by_latitude ? (s.latitude - b.latitude) / (a.latitude - b.latitude)
                                 : (s.longitude - b.longitude) / (a.longitude - b.longitude);
    const auto mix = [t](uint8_t from_end, uint8_t from_start) {
        const double v = from_end + (double(from_start) - from_end) * t;
        return uint8_t(v > 0 ? std::min(v, 255.0) : 0.0);
    };
    // The alpha stays unrounded until the factor has been applied, so it is truncated once and not
    // twice.
    const double alpha = cb.a + (double(ca.a) - cb.a) * t;
    const float a8 = float(alpha) / 255.0f * alpha_factor * 255.0f;
    return {mix(cb.r, ca.r), mix(cb.g, ca.g), mix(cb.b, ca.b), uint8_t(a8 > 0 ? std::min(a8, 255.0f) : 0.0f)};
}

void colored_drape_emitter::emit_strip(const latloncolor *points, size_t count, uint64_t group, bool closed)
{
    if (count < 2)
        return;
    const uint32_t start = buffer->vertex_count();
    const auto put = [&](const latlon &p, double height, const color_4<uint8_t> &c) {
        vertex_c4ubf *v = add_vertices_checked(*buffer, 1);
        put_position(v->position, p, height, origin);
        v->color[0] = c.r;
        v->color[1] = c.g;
        v->color[2] = c.b;
        v->color[3] = c.a;
    };
    const auto height = [&](const latlon &p) { return surface ? drape_height(*surface, p, offset) : offset; };
    const latloncolor &first = closed ? points[count - 1] : points[0];
    put(first, height(first), faded_color(first, alpha_factor));
    latlonalt_line_t samples;
    const auto segment = [&](const latloncolor &a, const latloncolor &b) {
        // The vertex already written at this place keeps its colour, while the next segment blends
        // from the colour of its own start point.
        if (a.latitude == b.latitude && a.longitude == b.longitude)
            return;
        if (surface)
            surface->sample_line(&a, &b, samples, offset);
        else
            samples.assign(1, latlonalt(b, offset));
        for (const latlonalt &s : samples)
            put(s, s.altitude, blended_color(a, b, s, alpha_factor));
    };
    if (closed)
        segment(points[count - 1], points[0]);
    for (size_t i = 1; i < count; ++i)
        segment(points[i - 1], points[i]);
    group_builder g = buffer->begin_group(mode_line_strip, group);
    append_sequential_indices(g, start, buffer->vertex_count() - start);
}

void clip_colored_runs(const latlon_range &range, bool closed, const latloncolor *points, size_t count,
                       colored_run_sink sink, void *receiver)
{
    if (count < 2)
        return;
    if (std::all_of(points, points + count, [&](const latlon &p) { return range.contains_close(p); }))
    {
        // Here the sink gets the caller's own array, with the closed flag unchanged.
        sink(receiver, points, count, closed);
        return;
    }
    // Two pairs of buffers take turns as input and output, and after four clippers the result is
    // in p2 and k2. They die with this function, so a sink must use or copy a run before it
    // returns.
    std::vector<latloncolor> p1, p2;
    std::vector<uint8_t> k1, k2;
    if (!clip_colored_line_north(range, closed, points, nullptr, count, p1, k1) ||
        !clip_colored_line_west(range, false, p1.data(), k1.data(), p1.size(), p2, k2) ||
        !clip_colored_line_south(range, false, p2.data(), k2.data(), p2.size(), p1, k1) ||
        !clip_colored_line_east(range, false, p1.data(), k1.data(), p1.size(), p2, k2))
        return;
    for_each_clipped_run(p2, k2,
                         [&](const latloncolor *run, size_t n, uint8_t, uint8_t) { sink(receiver, run, n, false); });
}

void drape_colored_polyline(const latlon_range &range, bool closed, const latloncolor *points, size_t count,
                            uint64_t group, colored_drape_emitter &e)
{
    // The sink is a plain function pointer and its lambda can capture nothing, so the emitter and
    // the group travel in this struct. It may live on the stack because the runs are delivered
    // before clip_colored_runs returns.
    struct receiver
    {
        colored_drape_emitter &e;
        uint64_t group;
    } r{e, group};
    clip_colored_runs(
        range, closed, points, count,
        [](void *p, const latloncolor *run, size_t n, bool run_closed) {
            auto &rr = *static_cast<receiver *>(p);
            rr.e.emit_strip(run, n, rr.group, run_closed);
        },
        &r);
}
} // namespace ORVA::detail
