// Cutting lines and rings to a box. Rings are cut by Sutherland-Hodgman (1974): one pass per box
// edge, each keeping what lies on the inner side and putting the crossing points in place of what
// lies beyond. A vertex entering a pass with the crossing of an edge that leaves the box takes the
// flag false, because the edge from it to the next output vertex runs along the box.
#include "orva/geometry/trimming.h"

#include "orva/geometry/lines.h"

#include <utility>

namespace ORVA
{

namespace
{

// y at x on the straight line through (x0, y0) and (x1, y1).
double crossing(double x0, double y0, double x1, double y1, double x)
{
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

template <class T> bool overlap(const T *points, size_t count, const latlon_range &box)
{
    if (count == 0)
        return false;
    bool north_of_south = false, south_of_north = false, east_of_west = false, west_of_east = false;
    for (size_t i = 0; i < count; ++i)
    {
        const latlon &p = points[i];
        north_of_south |= p.latitude >= box.south;
        south_of_north |= p.latitude <= box.north;
        east_of_west |= p.longitude >= box.west;
        west_of_east |= p.longitude <= box.east;
    }
    return north_of_south && south_of_north && east_of_west && west_of_east;
}

// A ring vertex while it is cut: latlonedge, or a position with altitude and flag.
struct altedge : latlonalt
{
    bool edge;
};

bool same(const latlonedge &a, const latlonedge &b) { return static_cast<const latlon &>(a) == b; }
bool same(const altedge &a, const altedge &b) { return static_cast<const latlonalt &>(a) == b; }

// The point where prev-cur meets the bound: in latitude (across = true) or in longitude.
latlonedge cut(const latlonedge &prev, const latlonedge &cur, bool latitude, double bound, bool flag)
{
    latlonedge r(prev, flag);
    if (latitude)
    {
        r.longitude = crossing(prev.latitude, prev.longitude, cur.latitude, cur.longitude, bound);
        r.latitude = bound;
    }
    else
    {
        r.latitude = crossing(prev.longitude, prev.latitude, cur.longitude, cur.latitude, bound);
        r.longitude = bound;
    }
    return r;
}

altedge cut(const altedge &prev, const altedge &cur, bool latitude, double bound, bool flag)
{
    altedge r = prev;
    r.edge = flag;
    // The altitude moves by the same fraction as the coordinate that is interpolated.
    if (latitude)
    {
        r.longitude = crossing(prev.latitude, prev.longitude, cur.latitude, cur.longitude, bound);
        r.altitude = crossing(prev.latitude, prev.altitude, cur.latitude, cur.altitude, bound);
        r.latitude = bound;
    }
    else
    {
        r.latitude = crossing(prev.longitude, prev.latitude, cur.longitude, cur.latitude, bound);
        r.altitude = crossing(prev.longitude, prev.altitude, cur.longitude, cur.altitude, bound);
        r.longitude = bound;
    }
    return r;
}

template <class W> void emit(std::vector<W> &out, const W &v)
{
    if (!out.empty() && same(out.back(), v))
        out.back().edge = v.edge;
    else
        out.push_back(v);
}

// One pass against one box edge. side 0 south, 1 east, 2 north, 3 west.
template <class W> void clip_pass(const std::vector<W> &in, std::vector<W> &out, const latlon_range &box, int side)
{
    out.clear();
    const size_t n = in.size();
    if (n == 0)
        return;
    const bool latitude = side == 0 || side == 2;
    const double bound = side == 0 ? box.south : side == 1 ? box.east : side == 2 ? box.north : box.west;
    auto outside = [&](const W &v) {
        switch (side)
        {
        case 0: return v.latitude < box.south;
        case 1: return v.longitude > box.east;
        case 2: return v.latitude > box.north;
        default: return v.longitude < box.west;
        }
    };
    const W *prev = &in[n - 1];
    for (size_t i = 0; i < n; ++i)
    {
        const W &cur = in[i];
        const bool prev_out = outside(*prev), cur_out = outside(cur);
        if (!(prev_out && cur_out))
        {
            W a = *prev, b = cur;
            if (prev_out)
                a = cut(*prev, cur, latitude, bound, prev->edge);
            else if (cur_out)
                b = cut(*prev, cur, latitude, bound, false);
            emit(out, a);
            emit(out, b);
        }
        prev = &cur;
    }
}

// Four passes, south, east, north, west, alternating between out (which holds the input) and the
// scratch vector, so that the result ends in out.
template <class W> void clip_ring(std::vector<W> &out, const latlon_range &box)
{
    std::vector<W> scratch;
    scratch.reserve(out.capacity());
    clip_pass(out, scratch, box, 0);
    clip_pass(scratch, out, box, 1);
    clip_pass(out, scratch, box, 2);
    clip_pass(scratch, out, box, 3);
    if (out.size() >= 2 && same(out.front(), out.back()))
        out.pop_back();
    if (out.size() <= 2)
        out.clear();
}

template <class T> void flagged_ring(const T *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out)
{
    out.clear();
    if (count <= 2 || !may_overlap_range(points, count, box))
        return;
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(points[i], true);
    clip_ring(out, box);
}

} // namespace

bool may_overlap_range(const latlon *points, size_t count, const latlon_range &box)
{
    return overlap(points, count, box);
}

bool may_overlap_range(const latlonedge *points, size_t count, const latlon_range &box)
{
    return overlap(points, count, box);
}

bool may_overlap_range(const latlonalt *points, size_t count, const latlon_range &box)
{
    return overlap(points, count, box);
}

void latlon_range::clip_segment(const latlon &start, const latlon &end, std::vector<latlonedge> &out) const
{
    latlon s = start, e = end;
    // One side: beyond(p) tells whether p lies beyond it; an end beyond moves to the crossing. False
    // when the whole segment lies beyond.
    auto side = [&](bool latitude, double bound, auto beyond) {
        auto cut = [&](latlon &moved) {
            const latlon a = s, b = e;
            if (latitude)
                moved = latlon(bound, crossing(a.latitude, a.longitude, b.latitude, b.longitude, bound));
            else
                moved = latlon(crossing(a.longitude, a.latitude, b.longitude, b.latitude, bound), bound);
        };
        if (beyond(s))
        {
            if (beyond(e))
                return false;
            cut(s);
        }
        else if (beyond(e))
            cut(e);
        return true;
    };
    // South, west, north, east, each on the segment as clipped before.
    if (!side(true, south, [&](const latlon &p) { return p.latitude < south; }) ||
        !side(false, west, [&](const latlon &p) { return p.longitude < west; }) ||
        !side(true, north, [&](const latlon &p) { return p.latitude > north; }) ||
        !side(false, east, [&](const latlon &p) { return p.longitude > east; }))
        return;

    if (out.empty() || static_cast<const latlon &>(out.back()) != s)
        out.emplace_back(s, true);
    else
        out.back().edge = true;
    if (static_cast<const latlon &>(out.back()) == e)
        out.back().edge = false;
    else
        out.emplace_back(e, false);
}

void trim_polyline(const latlon *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out,
                   bool closed)
{
    out.clear();
    if (!may_overlap_range(points, count, box) || count < (closed ? 3u : 2u))
        return;
    if (closed)
        box.clip_segment(points[count - 1], points[0], out);
    for (size_t i = 0; i + 1 < count; ++i)
        box.clip_segment(points[i], points[i + 1], out);
    if (closed && out.size() >= 2 && static_cast<const latlon &>(out.front()) == out.back())
        out.pop_back();
    if (out.size() < 2)
        out.clear();
}

void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out)
{
    flagged_ring(points, count, box, out);
}

void trim_polygon(const latlonedge *points, size_t count, const latlon_range &box, std::vector<latlonedge> &out)
{
    // The input may be a ring trimmed before into out itself, so it is read before out changes.
    if (count <= 2 || !may_overlap_range(points, count, box))
    {
        out.clear();
        return;
    }
    std::vector<latlonedge> ring;
    ring.reserve(2 * count);
    ring.assign(points, points + count);
    clip_ring(ring, box);
    out.swap(ring);
}

void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlon> &out,
                  std::vector<bool> &flags)
{
    std::vector<latlonedge> ring;
    flagged_ring(points, count, box, ring);
    out.assign(ring.begin(), ring.end());
    flags.resize(ring.size());
    for (size_t i = 0; i < ring.size(); ++i)
        flags[i] = ring[i].edge;
}

void trim_polygon(const latlon *points, size_t count, const latlon_range &box, std::vector<latlon> &out)
{
    std::vector<latlonedge> ring;
    flagged_ring(points, count, box, ring);
    out.assign(ring.begin(), ring.end());
}

void trim_polygon(const latlonalt *points, size_t count, const latlon_range &box, std::vector<latlonalt> &out)
{
    out.clear();
    if (count <= 2 || !may_overlap_range(points, count, box))
        return;
    std::vector<altedge> ring;
    ring.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
        ring.push_back(altedge{points[i], true});
    clip_ring(ring, box);
    out.assign(ring.begin(), ring.end());
}

void latlon_line_t::trim_polyline(const latlon_range &box, std::vector<latlonedge> &out, bool closed) const
{
    ORVA::trim_polyline(data(), size(), box, out, closed);
}

void latlon_line_t::trim_polygon(const latlon_range &box, std::vector<latlonedge> &out) const
{
    ORVA::trim_polygon(data(), size(), box, out);
}

void latlon_line_t::trim_polygon(const latlon_range &box, std::vector<latlon> &out) const
{
    ORVA::trim_polygon(data(), size(), box, out);
}

void latlon_line_t::trim_polygon(const latlon_range &box, std::vector<latlon> &out, std::vector<bool> &flags) const
{
    ORVA::trim_polygon(data(), size(), box, out, flags);
}

} // namespace ORVA
