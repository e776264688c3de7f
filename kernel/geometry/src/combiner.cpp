// The polygon combiner: edge cancellation and tracing of the remaining edges into rings.
#include "orva/geometry/combiner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVA
{

namespace
{

using point = point_2<double>;

// Exact order with NaN after every number, so that the map's order is strict and weak whatever the
// coordinates.
bool number_less(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

point minus(const point &a, const point &b) { return point{a.x - b.x, a.y - b.y}; }

// The signed angle from u to v.
double angle(const point &u, const point &v) { return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y); }

// Distance from p to the segment s0-s1, as for latitude/longitude segments.
double to_segment(const point &s0, const point &s1, const point &p)
{
    const latlon segment[2] = {latlon(s0.x, s0.y), latlon(s1.x, s1.y)};
    return distance_to_segment(segment, latlon(p.x, p.y));
}

} // namespace

template <class P> bool polygon_combiner_2<P>::exact_less::operator()(const P &a, const P &b) const
{
    if (number_less(a.x, b.x))
        return true;
    if (number_less(b.x, a.x))
        return false;
    return number_less(a.y, b.y);
}

template <class P> polygon_combiner_2<P>::polygon_combiner_2(double tolerance) : m_tolerance(tolerance) {}

template <class P>
polygon_combiner_2<P>::polygon_combiner_2(const polygon_combiner_2 &other)
    : m_edges(other.m_edges), m_tolerance(other.m_tolerance)
{
}

template <class P>
polygon_combiner_2<P>::polygon_combiner_2(polygon_combiner_2 &&other)
    : m_edges(other.m_edges), m_tolerance(other.m_tolerance)
{
}

template <class P> polygon_combiner_2<P> &polygon_combiner_2<P>::operator=(const polygon_combiner_2 &other)
{
    if (this != &other)
    {
        m_edges = other.m_edges;
        m_tolerance = other.m_tolerance;
    }
    return *this;
}

template <class P> polygon_combiner_2<P> &polygon_combiner_2<P>::operator=(polygon_combiner_2 &&other)
{
    return *this = static_cast<const polygon_combiner_2 &>(other);
}

template <class P> polygon_combiner_2<P>::~polygon_combiner_2() = default;

template <class P> void polygon_combiner_2<P>::clear() { m_edges.clear(); }

template <class P> bool polygon_combiner_2<P>::equal(const P &a, const P &b, double tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

template <class P>
void polygon_combiner_2<P>::equal_range(edge_map &map, const P &p,
                                        std::vector<typename edge_map::iterator> &out) const
{
    out.clear();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each x in the window is one run of the map; within it only the y window is read.
    auto it = map.lower_bound(P{p.x - m_tolerance, -inf});
    while (it != map.end() && it->first.x < p.x + m_tolerance)
    {
        const double x = it->first.x;
        for (it = map.lower_bound(P{x, p.y - m_tolerance}); it != map.end() && it->first.x == x &&
                                                            it->first.y < p.y + m_tolerance;
             ++it)
            if (equal(it->first, p))
                out.push_back(it);
        it = map.upper_bound(P{x, nan});
    }
}

template <class P>
typename polygon_combiner_2<P>::edge_map::iterator polygon_combiner_2<P>::find(edge_map &map, const P &start,
                                                                               const P &end) const
{
    std::vector<typename edge_map::iterator> candidates;
    equal_range(map, start, candidates);
    for (auto it : candidates)
        if (equal(it->second, end))
            return it;
    return map.end();
}

template <class P> void polygon_combiner_2<P>::insert_edges(edge_map &map) const
{
    for (const edge &e : m_edges)
    {
        if (equal(e.first, e.second))
            continue;
        // The same stretch the other way round cancels.
        const auto reverse = find(map, e.second, e.first);
        if (reverse != map.end())
        {
            map.erase(reverse);
            continue;
        }
        map.emplace(e.first, e.second);
    }
}

template <class P> void polygon_combiner_2<P>::add_extra_edges()
{
    const double tol = m_tolerance;
    // Edges whose boxes are farther apart than this can be neither equal nor on each other, so the
    // pair test can be skipped for them; the margin keeps rounding of the distances out of it.
    const double margin = 2 * tol;
    auto apart = [margin](const edge &a, const edge &b) {
        return std::max(a.first.x, a.second.x) + margin < std::min(b.first.x, b.second.x) ||
               std::max(b.first.x, b.second.x) + margin < std::min(a.first.x, a.second.x) ||
               std::max(a.first.y, a.second.y) + margin < std::min(b.first.y, b.second.y) ||
               std::max(b.first.y, b.second.y) + margin < std::min(a.first.y, a.second.y);
    };
    for (auto a = m_edges.begin(); a != m_edges.end();)
    {
        bool a_erased = false;
        size_t fresh = 0;
        for (auto b = std::next(a); b != m_edges.end();)
        {
            if (apart(*a, *b))
            {
                ++b;
                continue;
            }
            const P a0 = a->first, a1 = a->second, b0 = b->first, b1 = b->second;
            if (equal(a0, b1) && equal(a1, b0))
            {
                auto after = std::next(a);
                if (after == b)
                    after = std::next(b);
                m_edges.erase(b);
                m_edges.erase(a);
                a = after;
                a_erased = true;
                break;
            }
            const double t = angle(minus(a1, a0), minus(b1, b0));
            if (!((t < 0 ? std::fabs(t + latlon_pi) : std::fabs(t - latlon_pi)) <= tol))
            {
                ++b;
                continue;
            }
            const int code = (to_segment(b0, b1, a0) < tol) << 3 | (to_segment(b0, b1, a1) < tol) << 2 |
                             (to_segment(a0, a1, b0) < tol) << 1 | (to_segment(a0, a1, b1) < tol);
            // The stretch both edges cover is removed from both. Columns: a0 on B, a1 on B, b0 on A,
            // b1 on A.
            auto erase_a = [&]() {
                auto after = std::next(a);
                m_edges.erase(a);
                a = after;
                a_erased = true;
            };
            switch (code)
            {
            case 0b1010:
                if (!equal(a0, b0))
                {
                    *a = edge(b0, a1);
                    *b = edge(a0, b1);
                }
                ++b;
                break;
            case 0b1011:
                b = m_edges.erase(b);
                *a = edge(b0, a1);
                break;
            case 0b0101:
                if (!equal(a1, b1))
                {
                    *a = edge(a0, b1);
                    *b = edge(b0, a1);
                }
                ++b;
                break;
            case 0b0111:
                b = m_edges.erase(b);
                *a = edge(a0, b1);
                break;
            case 0b1110:
                *b = edge(a0, b1);
                erase_a();
                break;
            case 0b1101:
                *b = edge(b0, a1);
                erase_a();
                break;
            case 0b1111:
                m_edges.erase(b);
                erase_a();
                break;
            case 0b1100:
                *b = edge(b0, a1);
                m_edges.insert(std::next(b), edge(a0, b1));
                erase_a();
                break;
            case 0b0011:
                b = m_edges.erase(b);
                *a = edge(a0, b1);
                // Right behind A, and not compared again in this pass.
                m_edges.insert(std::next(a), edge(b0, a1));
                ++fresh;
                break;
            default:
                ++b;
                break;
            }
            if (a_erased)
                break;
        }
        if (!a_erased)
        {
            a = std::next(a);
            for (; fresh > 0 && a != m_edges.end(); --fresh)
                ++a;
        }
    }
}

template class polygon_combiner_2<point_2<double>>;

void latlon_polygon_combiner::add(const latlon_line_t &ring)
{
    const size_t n = ring.size();
    if (n == 0)
        return;
    // The ring as a circular list of indices, from which vertices on the line through their current
    // neighbours are dropped in one pass.
    std::vector<size_t> prev(n), next(n);
    std::vector<unsigned char> alive(n, 1);
    for (size_t i = 0; i < n; ++i)
    {
        prev[i] = i == 0 ? n - 1 : i - 1;
        next[i] = i + 1 == n ? 0 : i + 1;
    }
    auto at = [&](size_t i) { return point{ring[i].latitude, ring[i].longitude}; };
    size_t remaining = n;
    for (size_t i = 0; i < n; ++i)
    {
        const point p = at(prev[i]), q = at(next[i]), v = at(i);
        double a = q.y - p.y, b = p.x - q.x, c = -a * p.x - b * p.y;
        const double norm = std::sqrt(a * a + b * b);
        if (norm >= 1e-10)
        {
            a /= norm;
            b /= norm;
            c /= norm;
        }
        // A spike tip (p equal to q) gives 0/0, which compares false and goes as well.
        if (std::fabs(a * v.x + b * v.y + c) / std::sqrt(a * a + b * b) > m_tolerance)
            continue;
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        alive[i] = 0;
        --remaining;
    }
    if (remaining < 3)
        return;
    const size_t first = static_cast<size_t>(std::find(alive.begin(), alive.end(), 1) - alive.begin());
    const size_t last = prev[first];
    m_edges.emplace_back(at(last), at(first));
    for (size_t i = first; i != last; i = next[i])
        m_edges.emplace_back(at(i), at(next[i]));
}

bool latlon_polygon_combiner::get_result(std::list<latlon_line_t> &out)
{
    out.clear();
    add_extra_edges();
    edge_map map;
    insert_edges(map);
    std::vector<edge_map::iterator> candidates;
    while (!map.empty())
    {
        out.emplace_back();
        latlon_line_t &ring = out.back();
        auto entry = map.begin();
        const point first = entry->first;
        point c = entry->second;
        ring.emplace_back(first.x, first.y);
        map.erase(entry);
        for (;;)
        {
            if (!map.empty())
            {
                ring.emplace_back(c.x, c.y);
                equal_range(map, c, candidates);
            }
            if (map.empty() || candidates.empty())
            {
                // A dead end: the unfinished ring and what is left of the map go.
                out.pop_back();
                return false;
            }
            // The edge that turns most to the positive side; the first of equal ones.
            const latlon &before = ring[ring.size() - 2];
            const point u{c.x - before.latitude, c.y - before.longitude};
            auto chosen = candidates.front();
            double best = angle(u, minus(chosen->second, c));
            for (size_t k = 1; k < candidates.size(); ++k)
            {
                const double t = angle(u, minus(candidates[k]->second, c));
                if (t > best)
                {
                    best = t;
                    chosen = candidates[k];
                }
            }
            c = chosen->second;
            map.erase(chosen);
            if (equal(c, first))
                break;
        }
    }
    return !out.empty();
}

} // namespace ORVA
