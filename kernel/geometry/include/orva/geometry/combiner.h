// The polygon combiner: joins rings that meet along their edges into the outlines of their union.
// Every ring added is cut into directed edges; edges that run along the same stretch in opposite
// directions (the boundary two neighbours share) cancel, fully or in part, and the edges that remain
// are traced into closed rings. Crossing edges are not intersected, so rings that overlap in area
// come back as their separate outlines; clipping and merging with intersections are in clipping.h.
//
// The tolerance (default 1e-10, in the units of the coordinates) is the coordinate tolerance of point
// equality, the distance below which a vertex counts as on a line or segment, and, taken as radians,
// the angle tolerance for opposite directions. A combiner is used by one thread at a time.
//
// At a vertex where several remaining edges start, the trace takes the one that turns most to the
// positive side of the (x, y) plane. Rings that are counter-clockwise in that plane (for latlon
// rings, x = latitude and y = longitude: orientation +1 on the map) therefore come back apart where
// they only touch at a corner; rings of the other sense are joined there into one outline.
#pragma once

#include "orva/geometry/lines.h"
#include "orva/geometry/values.h"

#include <list>
#include <map>
#include <utility>
#include <vector>

namespace ORVA
{

template <class P> class polygon_combiner_2
{
public:
    using edge = std::pair<P, P>;

    explicit polygon_combiner_2(double tolerance = 1e-10);
    polygon_combiner_2(const polygon_combiner_2 &other);
    polygon_combiner_2(polygon_combiner_2 &&other);
    polygon_combiner_2 &operator=(const polygon_combiner_2 &other);
    polygon_combiner_2 &operator=(polygon_combiner_2 &&other);
    ~polygon_combiner_2();

    // Forgets every edge; the tolerance stays.
    void clear();

private:
    friend class latlon_polygon_combiner;

    // The working map of one combination: edge start to edge end. Tolerance equality is not
    // transitive, so it cannot order a map; the entries are kept in the exact order of (x, y), NaN
    // last, with insertion order among equal keys, and the entries nearly equal to a point are found
    // by a scan of the x window around it.
    struct exact_less
    {
        bool operator()(const P &a, const P &b) const;
    };
    using edge_map = std::multimap<P, P, exact_less>;

    bool equal(const P &a, const P &b) const { return equal(a, b, m_tolerance); }
    static bool equal(const P &a, const P &b, double tolerance);
    // The first entry nearly equal to start (in map order) whose end is equal to end.
    typename edge_map::iterator find(edge_map &map, const P &start, const P &end) const;
    // Every entry whose start is nearly equal to p, in map order.
    void equal_range(edge_map &map, const P &p, std::vector<typename edge_map::iterator> &out) const;
    void insert_edges(edge_map &map) const;
    void add_extra_edges();

    std::list<edge> m_edges;
    double m_tolerance;
};

extern template class polygon_combiner_2<point_2<double>>;

// The combiner over latitude/longitude rings: a latlon is read as the point (x = latitude,
// y = longitude) and result rings are written back the same way.
class latlon_polygon_combiner : public polygon_combiner_2<point_2<double>>
{
public:
    using polygon_combiner_2::polygon_combiner_2;

    // Adds the directed edges of one ring, after dropping repeated vertices, vertices on the line
    // through their neighbours and spike tips; a ring left with fewer than 3 vertices adds nothing.
    void add(const latlon_line_t &ring);

    // Empties out and appends one open ring per traced outline, starting each at the smallest
    // remaining start. True when every edge closed into rings and at least one ring came out; false
    // when nothing is left or at a dead end, which keeps the rings completed before it. The stored
    // edges stay, trimmed where they overlapped.
    bool get_result(std::list<latlon_line_t> &out);
};

} // namespace ORVA
