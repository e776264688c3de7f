// Line reduction by Douglas-Peucker and densification along straight segments, in the
// latitude/longitude plane or in a transverse Mercator plane.
#include "orva/geometry/simplification.h"

#include "orva/geometry/lines.h"
#include "orva/geometry/transverse_mercator.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ORVA
{

namespace
{

// Altitude in radians of a sphere of 6,370,000 m.
constexpr double altitude_scale = 1.5698587127158556e-7;

// The farthest vertex strictly between i and j whose measure exceeds the tolerance (the first of
// equal ones), or j when there is none.
template <class Measure> size_t farthest(size_t i, size_t j, double tolerance, Measure measure)
{
    size_t best = j;
    // Seeding the maximum with the tolerance makes one comparison do both jobs: a vertex exactly
    // at the tolerance is passed over, and so is a NaN measure.
    double best_measure = tolerance;
    for (size_t k = i + 1; k < j; ++k)
    {
        const double m = measure(i, j, k);
        if (m > best_measure)
        {
            best_measure = m;
            best = k;
        }
    }
    return best;
}

// A stack of index spans replaces recursion, so a long line cannot exhaust the call stack. One
// flag per vertex results: 1 stays, 0 goes.
template <class Measure>
void reduce(size_t n, double tolerance, bool ring, std::vector<unsigned char> &keep, Measure measure)
{
    keep.assign(n, 1);
    // Nothing can be spared from so few vertices. The return also covers n = 0, where keep[n - 1]
    // would be out of range.
    if (n <= (ring ? 3u : 2u))
        return;
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<size_t, size_t>> spans;
    if (ring)
    {
        // The first split takes the farthest vertex of all.
        const size_t d = farthest(0, n - 1, -1.0, measure);
        // No distance is below 0, so the tolerance of -1 accepts even a measure of 0, and a ring
        // keeps a third vertex however large the tolerance. NaN measures throughout leave d at n -
        // 1.
        if (d != n - 1)
        {
            keep[d] = 1;
            spans.emplace_back(d, n - 1);
            spans.emplace_back(0, d);
        }
    }
    else
        spans.emplace_back(0, n - 1);
    while (!spans.empty())
    {
        const auto [i, j] = spans.back();
        spans.pop_back();
        if (j - i <= 1)
            continue;
        const size_t d = farthest(i, j, tolerance, measure);
        if (d == j)
            continue;
        keep[d] = 1;
        // The halves share d but do not affect each other, so their order is free. From (0, 4)
        // with d = 2 come (0, 2) and (2, 4), both shorter, so the loop ends.
        spans.emplace_back(d, j);
        spans.emplace_back(i, d);
    }
}

// Distance to the infinite line through vertices i and j, or to vertex i when the two are equal.
template <class T> auto planar_measure(const T *v)
{
    // The cross product is twice the area of the triangle a, b, p; dividing by the base leaves its
    // height. For a = (0, 0), b = (0, 4), p = (3, 1) that is |0 * 1 - 4 * 3| / 4 = 3. Longitude
    // counts as much as latitude, with no cosine.
    return [v](size_t i, size_t j, size_t k) {
        const latlon &a = v[i], &b = v[j], &p = v[k];
        if (a == b)
            return p.distance(a);
        const double dlat = b.latitude - a.latitude, dlon = b.longitude - a.longitude;
        return std::fabs(dlat * (p.longitude - a.longitude) - dlon * (p.latitude - a.latitude)) /
               std::sqrt(dlat * dlat + dlon * dlon);
    };
}

// After the reduction, restores both ends of long edges lying exactly along a parallel or a
// meridian. This pass sets flags and clears none.
template <class T>
void planar_reduce(const T *v, size_t n, double tolerance, double axis_length, bool ring,
                   std::vector<unsigned char> &keep)
{
    reduce(n, tolerance, ring, keep, planar_measure(v));
    // Input this short has its flags set already. A negative or NaN axis_length switches the pass
    // off; 0 does not.
    if (n <= (ring ? 3u : 2u) || !(axis_length >= 0))
        return;
    // Looks at original neighbours, not at survivors. A ring's closing edge needs no turn, as
    // vertices 0 and n - 1 are kept anyway.
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const latlon &a = v[i], &b = v[i + 1];
        if ((a.latitude == b.latitude || a.longitude == b.longitude) && a.distance(b) > axis_length)
            keep[i] = keep[i + 1] = 1;
    }
}

// Gathers into a local line and swaps at the end, so `out` may be the very line being read.
template <class Line> void take_kept(const Line &in, const std::vector<unsigned char> &keep, Line &out)
{
    Line kept;
    for (size_t i = 0; i < in.size(); ++i)
        if (keep[i])
            kept.push_back(in[i]);
    out.swap(kept);
}

// The number of points of a segment of the given length, checked before it becomes an integer: a
// step of 0, a NaN or a count beyond what the line can hold raise the length error.
size_t point_count(double length, double step, const latlon_line_t &out)
{
    if (!(std::isfinite(step) && step > 0))
        throw std::length_error("linearize: the step must be finite and positive");
    // Rounding up keeps the spacing within the step: length 10 with step 4 gives 3 points, 3.33
    // apart. A length of 0 gives no points.
    const double q = std::ceil(length / step);
    const double room = static_cast<double>(out.max_size() - out.size());
    if (!(q >= 0 && q <= room))
        throw std::length_error("linearize: too many points");
    return static_cast<size_t>(q);
}

// `segment` appends its start and the points between but not its end, so a shared vertex comes out
// once. That is why an open line adds its last point, and a closed one does not repeat its first.
template <class Segment>
latlon_line_t densify(const latlon *points, size_t count, bool closed, Segment segment)
{
    latlon_line_t r;
    if (count == 0)
        return r;
    for (size_t i = 0; i + 1 < count; ++i)
        segment(r, i, i + 1);
    if (closed && count > 1)
        segment(r, count - 1, 0);
    else
        r.push_back(points[count - 1]);
    return r;
}

} // namespace

void douglas_peucker(const latlon *v, size_t n, double tolerance, double axis_length, bool ring,
                     std::vector<unsigned char> &keep)
{
    planar_reduce(v, n, tolerance, axis_length, ring, keep);
}

void douglas_peucker(const latlonalt *v, size_t n, double tolerance, double axis_length, bool ring,
                     std::vector<unsigned char> &keep)
{
    planar_reduce(v, n, tolerance, axis_length, ring, keep);
}

// Altitude is scaled to radians so that the three axes share a unit: 6,370 m weighs as much as
// 0.001 rad. There is no axis pass here.
void douglas_peucker_3d(const latlonalt *v, size_t n, double tolerance, bool ring, std::vector<unsigned char> &keep)
{
    reduce(n, tolerance, ring, keep, [v](size_t i, size_t j, size_t k) {
        const double ax = v[i].latitude, ay = v[i].longitude, az = v[i].altitude * altitude_scale;
        const double dx = v[j].latitude - ax, dy = v[j].longitude - ay, dz = v[j].altitude * altitude_scale - az;
        const double px = v[k].latitude - ax, py = v[k].longitude - ay, pz = v[k].altitude * altitude_scale - az;
        const double span = dx * dx + dy * dy + dz * dz;
        // The second test catches lines shorter than 1e-5 rad, about 64 m. Dividing by so small a
        // square would magnify rounding, so the distance to vertex i is used.
        if (v[i] == v[j] || span < 1e-10)
            return std::sqrt(px * px + py * py + pz * pz);
        const double cx = py * dz - pz * dy, cy = pz * dx - px * dz, cz = px * dy - py * dx;
        return std::sqrt((cx * cx + cy * cy + cz * cz) / span);
    });
}

void latlon_line_t::simplify(latlon_line_t &out, double tolerance, double axis_length) const
{
    std::vector<unsigned char> keep;
    douglas_peucker(data(), size(), tolerance, axis_length, false, keep);
    take_kept(*this, keep, out);
}

void latlon_line_t::simplify_polygon(latlon_line_t &out, double tolerance, double axis_length) const
{
    std::vector<unsigned char> keep;
    douglas_peucker(data(), size(), tolerance, axis_length, true, keep);
    take_kept(*this, keep, out);
}

void latlonalt_line_t::simplify(latlonalt_line_t &out, double tolerance, bool three_d, double axis_length) const
{
    std::vector<unsigned char> keep;
    if (three_d)
        douglas_peucker_3d(data(), size(), tolerance, false, keep);
    else
        douglas_peucker(data(), size(), tolerance, axis_length, false, keep);
    take_kept(*this, keep, out);
}

void latlonalt_line_t::simplify_polygon(latlonalt_line_t &out, double tolerance, bool three_d,
                                        double axis_length) const
{
    std::vector<unsigned char> keep;
    if (three_d)
        douglas_peucker_3d(data(), size(), tolerance, true, keep);
    else
        douglas_peucker(data(), size(), tolerance, axis_length, true, keep);
    take_kept(*this, keep, out);
}

// Appends to `out` the start and evenly spaced points, leaving `end` to the next segment. For n =
// 4 the fractions are 0, 0.25, 0.5 and 0.75.
void latlon_line_t::linearize(latlon_line_t &out, const latlon &start, const latlon &end, double step)
{
    const size_t n = point_count(start.distance(end), step, out);
    if (n == 0)
        return;
    out.reserve(out.size() + n);
    const latlon d = end - start;
    for (size_t k = 0; k < n; ++k)
        out.push_back(start + d * (static_cast<double>(k) / static_cast<double>(n)));
}

// The points are evenly spaced in the plane, and so is the step measured. Both ends must come from
// the origin of `tm`, which the way back uses.
void latlon_line_t::linearize(latlon_line_t &out, const point_2<double> &start, const point_2<double> &end,
                              const CTransverseMercator &tm, double step)
{
    const double dx = end.x - start.x, dy = end.y - start.y;
    const size_t n = point_count(std::sqrt(dx * dx + dy * dy), step, out);
    if (n == 0)
        return;
    out.reserve(out.size() + n);
    for (size_t k = 0; k < n; ++k)
    {
        const double f = static_cast<double>(k) / static_cast<double>(n);
        latlon position;
        tm.xy2bl(tm.Origin(), point_2<double>{start.x + dx * f, start.y + dy * f}, position, nullptr);
        out.push_back(position);
    }
}

latlon_line_t latlon_line_t::linearize(const latlon *points, size_t count, bool closed, double step)
{
    return densify(points, count, closed, [&](latlon_line_t &r, size_t a, size_t b) {
        linearize(r, points[a], points[b], step);
    });
}

// Vertices are projected once up front, though most serve two segments. Segment starts make the
// trip to the plane and back, so their last digits can change; the last point of an open line is
// copied as given.
latlon_line_t latlon_line_t::linearize(const latlon *points, size_t count, const CTransverseMercator &tm,
                                       bool closed, double step)
{
    std::vector<point_2<double>> xy(count);
    for (size_t i = 0; i < count; ++i)
        tm.bl2xy(tm.Origin(), points[i], xy[i], nullptr);
    return densify(points, count, closed,
                   [&](latlon_line_t &r, size_t a, size_t b) { linearize(r, xy[a], xy[b], tm, step); });
}

latlon_line_t latlon_line_t::linearize(const latlon_line_t &line, bool closed, double step)
{
    return linearize(line.data(), line.size(), closed, step);
}

latlon_line_t latlon_line_t::linearize(const latlon_line_t &line, const CTransverseMercator &tm, bool closed,
                                       double step)
{
    return linearize(line.data(), line.size(), tm, closed, step);
}

latlon_line_t latlon_line_t::linearize(bool closed, double step) const
{
    return linearize(data(), size(), closed, step);
}

latlon_line_t latlon_line_t::linearize(const CTransverseMercator &tm, bool closed, double step) const
{
    return linearize(data(), size(), tm, closed, step);
}

} // namespace ORVA
