// Ring predicates, the segment and ring tests against a box, the checks made while a ring is drawn,
// and ear-clipping triangulation.
//
// Ear clipping (Meisters 1975): a corner whose triangle turns left and holds no other vertex is an
// ear; cutting it off leaves a ring of one vertex fewer. Every attempt uses one unit of a budget of
// twice the list's length, renewed after each ear, so that rings without ears (wrong sense,
// self-crossing, NaN coordinates) end with false instead of looping.
#include "orva/geometry/polygon.h"

#include "planar.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ORVA
{

namespace
{

using planar::on_line;
using planar::sign;
using planar::turn;

// Takes the sign of the sum that latlon_area halves: negative for a counterclockwise ring with
// east to the right and north up, so (0,0), (0,4), (4,4), (4,0) sums to -32. A zero or NaN sum
// gives sign_zero.
template <class T> sign_type ring_orientation(const T *v, size_t n)
{
    if (n < 3)
        return sign_zero;
    double s = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const T &prev = v[i == 0 ? n - 1 : i - 1];
        const T &next = v[i + 1 == n ? 0 : i + 1];
        s += v[i].longitude * (prev.latitude - next.latitude);
    }
    if (s < 0)
        return sign_negative;
    return s > 0 ? sign_positive : sign_zero;
}

// Each segment has to straddle the other's line. By the rule in segment_side, a touch at the start
// of a segment can count and one at its end does not; segments on one common line do not cross.
bool segments_cross(const latlon *s, const latlon *t)
{
    return segment_side(s, line_equation(t)) && segment_side(t, line_equation(s));
}

template <class T> bool any_equal(const T *v, size_t n)
{
    // The casts select the latlon comparison, so vertices that differ just in altitude count as
    // equal.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (static_cast<const latlon &>(v[i]) == static_cast<const latlon &>(v[j]))
                return true;
    return false;
}

template <class T> bool simple_ring(const T *v, size_t n)
{
    if (n < 2 || any_equal(v, n) || n == 2)
        return false;
    if (n == 3)
        return true;
    for (size_t i = 0; i + 4 <= n; ++i)
    {
        const latlon s[2] = {v[i], v[i + 1]};
        for (size_t j = i + 2; j + 2 <= n; ++j)
        {
            const latlon t[2] = {v[j], v[j + 1]};
            if (segments_cross(s, t))
                return false;
        }
    }
    const latlon closing[2] = {v[n - 1], v[0]};
    // The closing segment skips its two neighbours: with n = 5 it is tested against 1-2 and 2-3.
    for (size_t j = 1; j + 3 <= n; ++j)
    {
        const latlon t[2] = {v[j], v[j + 1]};
        if (segments_cross(closing, t))
            return false;
    }
    return true;
}

template <class T>
bool ear_clip(const T *v, std::vector<size_t> &order, std::vector<triplet<size_t>> &out)
{
    // order must run counterclockwise, as a positive turn is taken for a reflex corner. The list
    // is used up: success leaves at most two entries. Triangles are appended to out, so a false
    // result leaves those cut so far.
    size_t m = order.size();
    size_t budget = 2 * m;
    size_t i = 0;
    while (m > 2)
    {
        if (budget == 0)
            return false;
        --budget;
        // i may have passed the end, either by a step or because the list shrank after its last
        // entry was cut off; C then stands at 0.
        i %= m;
        const size_t ia = i, ib = (i + 1) % m, ic = (i + 2) % m;
        const latlon &a = v[order[ia]];
        const latlon &b = v[order[ib]];
        const latlon &c = v[order[ic]];
        const double cross = turn(a, b, c);
        if (cross > 0)
        {
            ++i;
            continue;
        }
        bool blocked = false;
        // A straight corner is cut without the test, which would divide by 0. It yields a triangle
        // without area, so a list of n >= 3 entries gives n - 2 triangles on success.
        if (cross != 0)
        {
            for (size_t k = 0; k < m && !blocked; ++k)
            {
                if (k == ia || k == ib || k == ic)
                    continue;
                const latlon &p = v[order[k]];
                // s and t are the weights of p along a-b and a-c; p is inside when both are
                // positive and their sum is below 1. With a (0,0), b (0,4), c (4,4) and p (1,2),
                // cross is -16 and both weights are 0.25. Vertices on the triangle's border do not
                // block, so a position that repeats a corner passes.
                const double s = ((p.latitude - a.latitude) * (c.longitude - a.longitude) -
                                  (c.latitude - a.latitude) * (p.longitude - a.longitude)) /
                                 cross;
                const double t = ((b.latitude - a.latitude) * (p.longitude - a.longitude) -
                                  (p.latitude - a.latitude) * (b.longitude - a.longitude)) /
                                 cross;
                blocked = s > 0 && t > 0 && s + t < 1;
            }
        }
        if (blocked)
        {
            ++i;
            continue;
        }
        out.push_back({order[ia], order[ib], order[ic]});
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(ib));
        --m;
        budget = 2 * m;
        // The next attempt starts where B was, now C's place.
        i = ib;
    }
    return true;
}

// Where a ring cut to a box touches itself: entry k lies on the boundary edge from entry i to the
// next one. Returns the position k, or m when there is none.
template <class T> size_t find_touch(const T *v, const std::vector<size_t> &list, size_t i, const latlon_range &box)
{
    const size_t m = list.size();
    const size_t j = (i + 1) % m;
    const latlon &a = v[list[i]];
    const latlon &b = v[list[j]];
    auto scan = [&](auto on_edge) {
        // The scan starts after the edge's end and stops at its start, so neither of the two
        // entries is reported as touching its own edge.
        for (size_t k = (j + 1) % m; k != i; k = (k + 1) % m)
            if (on_edge(v[list[k]]))
                return k;
        return m;
    };
    // The comparison is exact: vertices must carry the box's own bound values to be taken as lying
    // on its edge.
    if (a.latitude == b.latitude && (a.latitude == box.south || a.latitude == box.north))
    {
        const double lo = std::min(a.longitude, b.longitude), hi = std::max(a.longitude, b.longitude);
        const size_t k = scan([&](const latlon &c) {
            return c.latitude == a.latitude && lo <= c.longitude && c.longitude <= hi;
        });
        if (k != m)
            return k;
    }
    if (a.longitude == b.longitude && (a.longitude == box.west || a.longitude == box.east))
    {
        const double lo = std::min(a.latitude, b.latitude), hi = std::max(a.latitude, b.latitude);
        return scan([&](const latlon &c) {
            return c.longitude == a.longitude && lo <= c.latitude && c.latitude <= hi;
        });
    }
    return m;
}

// sense is the ring's own direction. Where a vertex lies on a box edge of the ring, the ring is
// split there before clipping. On false, out keeps the triangles of the pieces that succeeded;
// with n < 3 it is not even cleared.
template <class T>
bool box_triangulate(const T *v, size_t n, sign_type sense, const latlon_range &box, std::vector<triplet<size_t>> &out)
{
    if (n < 3)
        return false;
    out.clear();
    std::vector<std::vector<size_t>> pending(1);
    init_vertex_order(pending[0], n, sense);
    bool all = true;
    // An explicit stack in place of recursion: a ring with many vertices on the box's edges splits
    // once per vertex. The second half is pushed first so that the first is triangulated first.
    while (!pending.empty())
    {
        std::vector<size_t> list = std::move(pending.back());
        pending.pop_back();
        const size_t m = list.size();
        if (m < 3)
            continue;
        bool split = false;
        for (size_t i = 0; m >= 4 && i < m && !split; ++i)
        {
            const size_t k = find_touch(v, list, i, box);
            if (k == m)
                continue;
            const size_t j = (i + 1) % m;
            const auto at = [&](size_t from, size_t to) {
                return std::vector<size_t>(list.begin() + static_cast<std::ptrdiff_t>(from),
                                           list.begin() + static_cast<std::ptrdiff_t>(to));
            };
            std::vector<size_t> first, second;
            // Cuts the ring into k..i and j..k, with k in both. Each part has 2 to m - 1 entries,
            // so the splitting ends. The cases differ in which part runs over the end of the list:
            // m = 6, i = 1, k = 4 gives 0, 1, 4, 5 and 2, 3, 4.
            if (j == 0)
            {
                first = at(k, m);
                second = at(0, k + 1);
            }
            else if (k > j)
            {
                first = at(0, i + 1);
                first.insert(first.end(), list.begin() + static_cast<std::ptrdiff_t>(k), list.end());
                second = at(j, k + 1);
            }
            else
            {
                // Here the second part wraps: m = 6, i = 4, k = 2 gives 2, 3, 4 and 0, 1, 2, 5.
                first = at(k, i + 1);
                second = at(0, k + 1);
                second.insert(second.end(), list.begin() + static_cast<std::ptrdiff_t>(j), list.end());
            }
            pending.push_back(std::move(second));
            pending.push_back(std::move(first));
            split = true;
        }
        if (split)
            continue;
        const size_t before = out.size();
        if (!ear_clip(v, list, out))
        {
            // ear_clip appends triangles before it fails, so the partial ones of this piece are
            // dropped while the other pieces go on.
            out.resize(before);
            all = false;
        }
    }
    return all;
}

template <class T> bool triangulate(const T *v, size_t n, sign_type sense, std::vector<triplet<size_t>> &out)
{
    if (n < 3)
        return false;
    out.clear();
    std::vector<size_t> order;
    init_vertex_order(order, n, sense);
    // Unlike box_triangulate, a false result leaves the triangles cut so far in out.
    return ear_clip(v, order, out);
}

} // namespace

bool is_simple_ring(const latlon *first, const latlon *last)
{
    return simple_ring(first, static_cast<size_t>(last - first));
}

bool is_simple_ring(const latlonalt *first, const latlonalt *last)
{
    return simple_ring(first, static_cast<size_t>(last - first));
}

bool segment_intersection(const latlon *s, const latlon *t, latlon &out)
{
    const triplet<double> ls = line_equation(s);
    const triplet<double> lt = line_equation(t);
    if (!segment_side(s, lt) || !segment_side(t, ls))
        return false;
    // With unit normals det is, up to its sign, the sine of the angle between the lines. Nearly
    // parallel pairs, and NaN through the negated test, end before the division, and out is
    // written just on success.
    const double det = ls.first * lt.second - ls.second * lt.first;
    if (!(std::fabs(det) > on_line))
        return false;
    // Solves the two line equations by Cramer's rule: (0,0)-(4,4) and (0,4)-(4,0) meet at (2,2).
    out = latlon((ls.second * lt.third - lt.second * ls.third) / det,
                 (lt.first * ls.third - ls.first * lt.third) / det);
    return true;
}

// Lists the indices so that the ring runs counterclockwise, as ear_clip expects: sign_negative
// keeps the order, the other senses reverse it, 4 vertices giving 3, 2, 1, 0. Triangles thus still
// refer to the caller's vertex positions.
void init_vertex_order(std::vector<size_t> &order, size_t count, sign_type sense)
{
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = sense == sign_negative ? i : count - 1 - i;
}

// The end pointer is not used: the length comes from order, whose entries must index the array at
// first. order is consumed and out is not cleared.
bool ear_clip_triangulate(const latlon *first, const latlon *, std::vector<size_t> &order,
                          std::vector<triplet<size_t>> &out)
{
    return ear_clip(first, order, out);
}

bool ear_clip_triangulate(const latlonalt *first, const latlonalt *, std::vector<size_t> &order,
                          std::vector<triplet<size_t>> &out)
{
    return ear_clip(first, order, out);
}

sign_type latlon_line_t::orientation() const { return ring_orientation(data(), size()); }

// Reverses just on the opposite sign, so a ring without area keeps its order.
void latlon_line_t::normalize_ccw()
{
    if (orientation() == sign_positive)
        std::reverse(begin(), end());
}

void latlon_line_t::normalize_cw()
{
    if (orientation() == sign_negative)
        std::reverse(begin(), end());
}

// Compares the turns at the vertices: 1 when they go left, -1 when they go right, sign_zero as
// soon as two differ. Straight corners are ignored, so a ring of collinear vertices gives 0.
sign_type latlon_line_t::is_convex() const
{
    const size_t n = size();
    if (n < 3)
        return sign_zero;
    // Starting from the last two vertices brings the corners across the ring's end into the loop.
    const latlon *r = &(*this)[n - 2];
    const latlon *q = &(*this)[n - 1];
    int fixed = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const latlon *p = &(*this)[i];
        const double x = (p->longitude - q->longitude) * (r->latitude - q->latitude) -
                         (r->longitude - q->longitude) * (p->latitude - q->latitude);
        if (x != 0)
        {
            const int s = x > 0 ? 1 : -1;
            if (fixed == 0)
                fixed = s;
            else if (s != fixed)
                return sign_zero;
        }
        r = q;
        q = p;
    }
    return static_cast<sign_type>(fixed);
}

bool latlon_line_t::is_simple() const { return is_simple_ring(data(), data() + size()); }

bool latlon_line_t::is_points_duplicated() const { return any_equal(data(), size()); }

// x0 and x1 must differ; judge_polygon_lower calls it just with the two on opposite sides of the
// bound.
double latlon_line_t::interpolate(double x0, double y0, double x1, double y1, double x)
{
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// One bound of the classification; beyond means below the bound.
latlon_line_t::judge_flag latlon_line_t::judge_polygon_lower(double v, double &c1, double &o1, double &c2,
                                                             double &o2)
{
    // c1 and c2 are the coordinates tested against the bound, o1 and o2 the other coordinates of
    // the same ends.
    if (c1 < v && c2 < v)
        return judge_outside;
    if (c1 == v && c2 == v)
        return judge_on_edge;
    if (c1 == v || c2 == v)
    {
        const bool first_on = c1 == v;
        const double other = first_on ? c2 : c1;
        const judge_flag flag = other < v ? judge_touch : judge_on_edge;
        // The segment collapses to the end on the bound for the remaining edges.
        if (first_on)
        {
            c2 = c1;
            o2 = o1;
        }
        else
        {
            c1 = c2;
            o1 = o2;
        }
        return flag;
    }
    if (c1 > v && c2 < v)
    {
        // o2 is computed before c2 is overwritten, since the interpolation needs the old end. With
        // v = 0, (4, 0) and (-4, 8) the end moves to o2 = 4, and later bounds see just the part
        // kept.
        o2 = interpolate(c1, o1, c2, o2, v);
        c2 = v;
        return judge_cross;
    }
    if (c1 < v && c2 > v)
    {
        o1 = interpolate(c1, o1, c2, o2, v);
        c1 = v;
        return judge_cross;
    }
    return judge_inside;
}

latlon_line_t::judge_flag latlon_line_t::judge_polygon_upper(double v, double &c1, double &o1, double &c2,
                                                             double &o2)
{
    // Mirrored: beyond an upper bound is below its negation.
    double n1 = -c1, n2 = -c2;
    const judge_flag flag = judge_polygon_lower(-v, n1, o1, n2, o2);
    // The ends are copied back because the lower test may have moved one of them to the bound.
    c1 = -n1;
    c2 = -n2;
    return flag;
}

latlon_line_t::judge_flag latlon_line_t::judge_polygon(const latlon_range &box, const latlon &p1, const latlon &p2)
{
    if (p1 == p2)
        return judge_zero;
    double lat1 = p1.latitude, lon1 = p1.longitude, lat2 = p2.latitude, lon2 = p2.longitude;
    // West, south, east, north; each step sees the segment as the steps before left it.
    judge_flag all[4];
    // Clipping bound by bound catches segments that pass a corner. For a box from 0 to 10, the
    // segment (5,-10) to (-10,5) in latitude, longitude is cut at the west bound to latitude -5
    // and then lies south of the box, so it is outside. A bound takes its own coordinate first and
    // the other second.
    if ((all[0] = judge_polygon_lower(box.west, lon1, lat1, lon2, lat2)) == judge_outside ||
        (all[1] = judge_polygon_lower(box.south, lat1, lon1, lat2, lon2)) == judge_outside ||
        (all[2] = judge_polygon_upper(box.east, lon1, lat1, lon2, lat2)) == judge_outside ||
        (all[3] = judge_polygon_upper(box.north, lat1, lon1, lat2, lon2)) == judge_outside)
        return judge_outside;
    // The order of this list is the ranking: a touch at one bound outweighs a crossing at another.
    for (judge_flag rank : {judge_touch, judge_cross, judge_on_edge})
        for (judge_flag f : all)
            if (f == rank)
                return rank;
    return judge_inside;
}

// The OR of the flags of segments 0 .. n-2, and of the closing segment when asked for and the last
// vertex differs from vertex 0.
int latlon_line_t::judge_segments(const latlon_range &box, bool closing) const
{
    const size_t n = size();
    int all = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        all |= judge_polygon(box, (*this)[i], (*this)[i + 1]);
    if (closing && n >= 2 && back() != front())
        all |= judge_polygon(box, back(), front());
    return all;
}

bool latlon_line_t::intersects_polygon(const latlon_range &box) const
{
    const int all = judge_segments(box, true);
    // No segment reaches the box, so it lies either wholly in the ring or wholly out of it, and
    // one corner decides.
    if (all == judge_outside)
        return contains(latlon(box.south, box.west));
    return all != 0;
}

bool latlon_line_t::intersects_polygon(const latlon_range &box, bool &inside) const
{
    inside = false;
    if (size() < 2)
        return false;
    const int all = judge_segments(box, false);
    if (all == 0)
        return false;
    if (all == judge_outside)
        return contains(latlon(box.south, box.west));
    // True when no segment left, touched or crossed the box. A box enclosed by the ring has
    // returned above with inside still false.
    inside = (all & (judge_outside | judge_touch | judge_cross)) == 0;
    return true;
}

bool latlon_line_t::intersects_polyline(const latlon_range &box) const
{
    if (size() < 2)
        return false;
    // Depends on the numeric order of the judge flags, so renumbering them would change this
    // result.
    return judge_segments(box, false) >= judge_touch;
}

bool latlon_line_t::contains_polygon(const latlon_range &box) const
{
    const size_t n = size();
    // Even a touch on the box's border gives false; with the segments outside, one corner settles
    // whether the ring surrounds the box.
    for (size_t i = 0; i + 1 < n; ++i)
        if (judge_polygon(box, (*this)[i], (*this)[i + 1]) != judge_outside)
            return false;
    // Without the comparison of back() and front(), a ring that repeats its first vertex would get
    // judge_zero here, which is not judge_outside, and so fail.
    if (n >= 2 && back() != front() && judge_polygon(box, back(), front()) != judge_outside)
        return false;
    return contains(latlon(box.south, box.west));
}

namespace
{

bool collinear(const latlon &p, const latlon &a, const latlon &b)
{
    // The test is for an exact zero, without a tolerance; p equal to a or b counts as collinear.
    const latlon u = a - p, w = b - p;
    return u.latitude * w.longitude - u.longitude * w.latitude == 0;
}

// For each coordinate the differences to the two ends have opposite signs, or one of them is 0.
bool between(const latlon &p, const latlon &a, const latlon &b)
{
    return sign(p.latitude - a.latitude) * sign(p.latitude - b.latitude) <= 0 &&
           sign(p.longitude - a.longitude) * sign(p.longitude - b.longitude) <= 0;
}

} // namespace

// Decides whether p may be appended to the ring being drawn. With fewer than two vertices nothing
// is tested: a repeat of a single vertex passes and is refused by a == b on the next call.
bool latlon_line_t::check_polygon(const latlon &p, double min_distance) const
{
    const size_t n = size();
    if (n < 2)
        return true;
    const latlon added[2] = {(*this)[n - 1], p};
    // Stops short of the last segment, which shares a vertex with the added one and has its own
    // tests below.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const latlon e[2] = {(*this)[i - 1], (*this)[i]};
        if (segments_cross(added, e))
            return false;
        if (p == e[0])
            return false;
        // p at e[1] is left to the p == e[0] test of the next segment, or to p == a after the
        // loop.
        if (p != e[1] && collinear(p, e[0], e[1]) && between(p, e[0], e[1]))
            return false;
        if (min_distance > distance_to_segment(e, p))
            return false;
    }
    const latlon &a = (*this)[n - 2];
    const latlon &b = (*this)[n - 1];
    if (a == b)
        return false;
    // Refuses a p that doubles back past the start of the last segment: a (0,0), b (0,4), p
    // (0,-2).
    if (p != a && collinear(p, a, b) && sign(p.latitude - a.latitude) * sign(b.latitude - a.latitude) <= 0 &&
        sign(p.longitude - a.longitude) * sign(b.longitude - a.longitude) <= 0)
        return false;
    if (p == a)
        return false;
    if (p == b || !collinear(p, a, b))
        return true;
    // On the line through a and b, going straight on is allowed and stopping short is not: for a
    // (0,0) and b (0,4), p (0,6) passes and (0,2) fails.
    return !between(p, a, b);
}

// Tests just the closing segment. The other pairs are covered when the vertices went through
// check_polygon(p, min_distance) one by one, as in check_polygon_full.
bool latlon_line_t::check_polygon() const
{
    const size_t n = size();
    if (n < 3)
        return false;
    const latlon closing[2] = {(*this)[n - 1], (*this)[0]};
    for (size_t j = 1; j + 3 <= n; ++j)
    {
        const latlon t[2] = {(*this)[j], (*this)[j + 1]};
        if (segments_cross(closing, t))
            return false;
    }
    return true;
}

bool latlon_line_t::check_polygon_full(double min_distance) const
{
    latlon_line_t drawn;
    drawn.reserve(size());
    for (const latlon &v : *this)
    {
        if (!drawn.check_polygon(v, min_distance))
            return false;
        drawn.push_back(v);
    }
    return drawn.check_polygon();
}

// mode picks the crossing: sign_zero takes the first one found, sign_negative the nearest to
// start, sign_positive the nearest to end. out is written just when there is one.
bool latlon_line_t::intersection(const latlon &start, const latlon &end, latlon &out, sign_type mode,
                                 bool closed) const
{
    const size_t n = size();
    const latlon probe[2] = {start, end};
    const latlon &from = mode == sign_negative ? start : end;
    bool found = false;
    double best = 0;
    latlon best_point;
    auto visit = [&](const latlon &s, const latlon &e) {
        const latlon segment[2] = {s, e};
        latlon x;
        if (!segment_intersection(probe, segment, x))
            return false;
        if (mode == sign_zero)
        {
            best_point = x;
            found = true;
            return true;
        }
        // Squared distances are enough, as they are only compared; on a tie the earlier hit stays.
        const double d = from.distance_sqr(x);
        if (!found || d < best)
        {
            best = d;
            best_point = x;
            found = true;
        }
        return false;
    };
    bool done = false;
    // The closing segment is visited first, so with sign_zero a hit on it wins over the others.
    if (closed && n >= 2)
        done = visit((*this)[n - 1], (*this)[0]);
    for (size_t i = 0; !done && i + 1 < n; ++i)
        done = visit((*this)[i], (*this)[i + 1]);
    if (found)
        out = best_point;
    return found;
}

// sense must be the direction of the vertices as stored, which orientation() reports; it decides
// whether the indices are reversed for clipping.
bool latlon_line_t::triangulation(sign_type sense, std::vector<triplet<size_t>> &out) const
{
    return triangulate(data(), size(), sense, out);
}

bool latlon_line_t::triangulation(sign_type sense, const latlon_range &box, std::vector<triplet<size_t>> &out) const
{
    return box_triangulate(data(), size(), sense, box, out);
}

sign_type latlonalt_line_t::orientation() const { return ring_orientation(data(), size()); }

bool latlonalt_line_t::triangulation(sign_type sense, std::vector<triplet<size_t>> &out) const
{
    return triangulate(data(), size(), sense, out);
}

// Altitude plays no part in the choice of triangles: the turns and the box tests read latitude and
// longitude.
bool latlonalt_line_t::triangulation(sign_type sense, const latlon_range &box,
                                     std::vector<triplet<size_t>> &out) const
{
    return box_triangulate(data(), size(), sense, box, out);
}

} // namespace ORVA
