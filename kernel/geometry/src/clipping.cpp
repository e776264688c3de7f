// The clipping engine over two vertex lists, and the splitting of a ring along a polyline.
#include "orva/geometry/clipping.h"

#include "orva/geometry/polygon.h"

#include "planar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

namespace ORVA::polygon_clipping
{

namespace
{

using planar::evaluate;
using planar::on_line;

enum : uint32_t
{
    f_input = 0x001,
    f_meeting = 0x002,
    f_mark4 = 0x004,
    f_mark8 = 0x008,
    f_visited = 0x010,
    f_end0 = 0x020,
    f_end1 = 0x040,
    f_b_on_a = 0x080,
    f_a_on_b = 0x100,
    f_overlap = 0x200,
    f_crossing = 0x400,
};

struct node
{
    node *prev;
    node *next;
    node *twin;
    uint32_t flags;
    latlon point;
    double alpha;
};

// One outline as a doubly linked list; a ring's list is circular, a polyline's open. The nodes stay
// where they are put (a deque only grows at its end), so links stay valid while meeting points are
// inserted.
class vertex_list
{
public:
    vertex_list(const latlon_line_t &line, bool ring)
    {
        node *last = nullptr;
        for (const latlon &p : line)
        {
            node *n = make(f_input, p, 0);
            if (last)
            {
                last->next = n;
                n->prev = last;
            }
            else
                m_head = n;
            last = n;
        }
        if (ring && last)
        {
            last->next = m_head;
            m_head->prev = last;
        }
    }

    node *head() const { return m_head; }

    node *insert_after(node *at, uint32_t flags, const latlon &p, double alpha)
    {
        node *n = make(flags, p, alpha);
        n->prev = at;
        n->next = at->next;
        if (at->next)
            at->next->prev = n;
        at->next = n;
        return n;
    }

    // Every node once, from the head.
    template <class F> void each(F f) const
    {
        node *n = m_head;
        while (n)
        {
            node *next = n->next;
            f(n);
            n = next == m_head ? nullptr : next;
        }
    }

private:
    node *make(uint32_t flags, const latlon &p, double alpha)
    {
        m_nodes.push_back(node{nullptr, nullptr, nullptr, flags, p, alpha});
        return &m_nodes.back();
    }

    std::deque<node> m_nodes;
    node *m_head = nullptr;
};

double distance_to(const latlon &a0, const latlon &a1, const latlon &p)
{
    const latlon segment[2] = {a0, a1};
    return distance_to_segment(segment, p);
}

// One pair of edges: the first list's edge a0-a1 (input vertices) and the second list's edge b0-b1.
void meet(vertex_list &first, vertex_list &second, node *a0, node *a1, node *b0, node *b1, bool negative)
{
    const latlon &pa0 = a0->point, &pa1 = a1->point, &pb0 = b0->point, &pb1 = b1->point;
    uint32_t bits = 0;
    if (distance_to(pa0, pa1, pb0) < on_line)
        bits |= f_end0 | f_b_on_a;
    if (distance_to(pa0, pa1, pb1) < on_line)
        bits |= f_end1 | f_b_on_a;
    if (distance_to(pb0, pb1, pa0) < on_line)
        bits |= f_a_on_b | (negative ? f_end0 : f_end1);
    if (distance_to(pb0, pb1, pa1) < on_line)
        bits |= f_a_on_b | (negative ? f_end1 : f_end0);
    if ((bits & f_end0) && (bits & f_end1))
    {
        b0->flags |= f_overlap;
        return;
    }
    latlon x;
    uint32_t events = 0;
    if (bits & f_b_on_a)
    {
        x = (bits & f_end0) ? pb0 : pb1;
        events = bits & 0x0E0;
    }
    else if (bits & f_a_on_b)
    {
        x = (bits & f_end0) ? pa0 : pa1;
        events = bits & 0x160;
    }
    else
    {
        const latlon s[2] = {pa0, pa1}, t[2] = {pb0, pb1};
        if (segment_intersection(s, t, x))
            events = f_crossing;
    }
    b0->flags |= events;
    if (events == 0)
        return;

    // The side of the first edge from which the second outline comes: +1 when it passes from the
    // left of the first edge to its right.
    const latlon s[2] = {pa0, pa1};
    const triplet<double> line = line_equation(s);
    int d;
    double v;
    if (events == (f_end0 | f_b_on_a))
    {
        v = evaluate(line, pb1);
        d = v < 0 ? 1 : (v > 0 ? -1 : 0);
    }
    else
    {
        v = evaluate(line, pb0);
        d = v > 0 ? 1 : (v < 0 ? -1 : 0);
    }
    if (std::fabs(v) < on_line)
        d = 0;

    const double alpha = pa0.distance_sqr(x);
    const bool in_front = ((events & f_b_on_a) && d == 1) || ((events & f_a_on_b) && d == -1);
    node *at = a0;
    while (at->next != a1 && (at->next->alpha < alpha || (at->next->alpha == alpha && !in_front)))
        at = at->next;
    node *xa = first.insert_after(at, f_meeting, x, alpha);
    node *xb = second.insert_after(b0, f_meeting, x, 0);
    xa->twin = xb;
    xb->twin = xa;
    if (d == -1)
    {
        xb->flags |= f_mark8;
        xa->flags |= f_mark4;
    }
    else if (d == 1)
    {
        xb->flags |= f_mark4;
        xa->flags |= f_mark8;
    }
}

// Edges whose boxes lie farther apart than this neither touch nor cross, so the pair tests are
// skipped for them. This leaves out only the "crossings" that the line tests alone would report
// between nearly parallel edges far from each other, whose point lies off one of them.
constexpr double box_margin = 1e-9;

latlon_range box_of(const latlon &a, const latlon &b)
{
    return latlon_range(std::min(a.latitude, b.latitude), std::min(a.longitude, b.longitude),
                        std::max(a.latitude, b.latitude), std::max(a.longitude, b.longitude));
}

node *next_input(node *n)
{
    node *m = n->next;
    while (!(m->flags & f_input))
        m = m->next;
    return m;
}

void find_meetings(vertex_list &first, vertex_list &second, bool second_is_ring, sign_type sense)
{
    const bool negative = sense == sign_negative;
    node *a0 = first.head();
    do
    {
        node *a1 = next_input(a0);
        const latlon_range near_a = box_of(a0->point, a1->point).inflate(box_margin, box_margin);
        node *b0 = second.head();
        while (b0)
        {
            node *b1 = b0->next;
            if (!b1)
            {
                // The last node of a polyline starts no edge; only whether it lies on the edge.
                if (distance_to(a0->point, a1->point, b0->point) < on_line)
                    b0->flags |= f_overlap;
                break;
            }
            if (near_a.intersects_close(box_of(b0->point, b1->point)))
                meet(first, second, a0, a1, b0, b1, negative);
            // The part from the meeting point on to b1 is not tested again against this edge.
            b0 = b1;
            if (second_is_ring && b0 == second.head())
                break;
        }
        a0 = a1;
    } while (a0 != first.head());

    // An exit immediately followed by an entry at the same point becomes an entry then an exit, so
    // that a trace passing a touching point stays on its outline.
    second.each([](node *n) {
        node *m = n->next;
        if (!m || !(n->flags & f_mark4) || !(m->flags & f_mark8) || n->point != m->point)
            return;
        std::swap(n->flags, m->flags);
        std::swap(n->twin, m->twin);
        if (n->twin)
            n->twin->twin = n;
        if (m->twin)
            m->twin->twin = m;
    });
}

// Traces rings from the unvisited nodes of the second list that carry the start mark, changing list
// at the jump mark. Whether any ring was started.
bool trace(const vertex_list &second, uint32_t start_mark, uint32_t jump_mark, std::list<latlon_line_t> &out)
{
    bool started = false;
    node *search = second.head();
    while (search)
    {
        node *found = nullptr;
        for (node *n = search; n;)
        {
            if ((n->flags & start_mark) && !(n->flags & f_visited))
            {
                found = n;
                break;
            }
            n = n->next == second.head() ? nullptr : n->next;
        }
        if (!found)
            break;
        search = found;
        started = true;
        out.emplace_back();
        latlon_line_t &ring = out.back();
        for (node *n = found;;)
        {
            if (n->flags & f_visited)
            {
                if (!ring.empty() && n->point != ring.front())
                    ring.clear();
                break;
            }
            n->flags |= f_visited;
            if (n->twin)
                n->twin->flags |= f_visited;
            if (ring.empty() || ring.back() != n->point)
                ring.push_back(n->point);
            if ((n->flags & jump_mark) && n->twin)
                n = n->twin;
            n = n->next;
        }
        while (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() < 3)
            out.pop_back();
    }
    return started;
}

enum class relation
{
    on_boundary,
    contact,
    this_contains_other,
    other_contains_this,
    disjoint,
};

relation relate(const vertex_list &second, const latlon_line_t &ring, const latlon_line_t &other)
{
    bool all_overlap = true, contact = false;
    second.each([&](node *n) {
        all_overlap &= (n->flags & f_overlap) != 0;
        contact |= (n->flags & (f_b_on_a | f_a_on_b | f_overlap | f_crossing)) != 0;
    });
    if (all_overlap)
        return relation::on_boundary;
    if (contact)
        return relation::contact;
    if (point_in_ring(ring.data(), ring.data() + ring.size(), other.front()))
        return relation::this_contains_other;
    if (point_in_ring(other.data(), other.data() + other.size(), ring.front()))
        return relation::other_contains_this;
    return relation::disjoint;
}

// The whole rings that form the intersection and the union when the outlines do not cross.
void clip_by_containment(relation r, const latlon_line_t &ring, const latlon_line_t &other, bool negative,
                         std::list<latlon_line_t> &out)
{
    if (!negative)
        return;
    if (r == relation::on_boundary || r == relation::this_contains_other)
        out.push_back(other);
    else if (r == relation::other_contains_this)
        out.push_back(ring);
}

void merge_by_containment(relation r, const latlon_line_t &ring, const latlon_line_t &other, bool negative,
                          std::list<latlon_line_t> &out)
{
    switch (r)
    {
    case relation::on_boundary:
        if (negative)
            out.push_back(other);
        break;
    case relation::contact:
    case relation::disjoint:
        out.push_back(ring);
        out.push_back(other);
        break;
    case relation::this_contains_other:
        if (negative)
            out.push_back(ring);
        break;
    case relation::other_contains_this:
        out.push_back(other);
        if (!negative)
            out.push_back(ring);
        break;
    }
}

} // namespace

namespace
{

// Clip (intersection) or merge (union) alone.
bool combine(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense,
             bool as_union)
{
    out.clear();
    if (ring.size() < 3 || other.size() < 3)
        return false;
    vertex_list first(ring, true), second(other, true);
    find_meetings(first, second, true, sense);
    if (trace(second, as_union ? f_mark4 : f_mark8, as_union ? f_mark8 : f_mark4, out))
        return true;
    const relation r = relate(second, ring, other);
    if (as_union)
        merge_by_containment(r, ring, other, sense == sign_negative, out);
    else
        clip_by_containment(r, ring, other, sense == sign_negative, out);
    return true;
}

} // namespace

bool clip(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense)
{
    return combine(ring, other, out, sense, false);
}

bool merge(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense)
{
    return combine(ring, other, out, sense, true);
}

bool clip_merge(const latlon_line_t &ring, const latlon_line_t &other, std::list<latlon_line_t> &clipped,
                std::list<latlon_line_t> &merged, sign_type sense)
{
    clipped.clear();
    merged.clear();
    if (ring.size() < 3 || other.size() < 3)
        return false;
    vertex_list first(ring, true), second(other, true);
    find_meetings(first, second, true, sense);
    if (trace(second, f_mark8, f_mark4, clipped))
    {
        first.each([](node *n) { n->flags &= ~uint32_t(f_visited); });
        second.each([](node *n) { n->flags &= ~uint32_t(f_visited); });
        trace(second, f_mark4, f_mark8, merged);
        return true;
    }
    const relation r = relate(second, ring, other);
    clip_by_containment(r, ring, other, sense == sign_negative, clipped);
    merge_by_containment(r, ring, other, sense == sign_negative, merged);
    return true;
}

bool clip_polyline(const latlon_line_t &ring, const latlon_line_t &polyline, std::list<latlon_line_t> &out,
                   sign_type sense)
{
    out.clear();
    if (ring.size() < 3 || polyline.size() < 2)
        return false;
    vertex_list first(ring, true), second(polyline, false);
    // The polyline starts a kept piece when its first point lies on the kept side.
    if (point_in_ring(ring.data(), ring.data() + ring.size(), polyline.front()) == (sense == sign_negative))
        second.head()->flags |= f_mark8;
    find_meetings(first, second, false, sense);

    bool started = false;
    node *search = second.head();
    while (search)
    {
        node *start = search;
        while (start && !((start->flags & f_mark8) && !(start->flags & f_visited)))
            start = start->next;
        if (!start)
            break;
        search = start;
        started = true;
        out.emplace_back();
        latlon_line_t &line = out.back();
        for (node *n = start; n; n = n->next)
        {
            if (n != start && (n->flags & f_mark8))
                return false;
            n->flags |= f_visited;
            if (line.empty() || line.back() != n->point)
                line.push_back(n->point);
            if (n->flags & f_mark4)
                break;
        }
        if (line.size() < 2)
            out.pop_back();
    }
    if (!started)
    {
        bool along = true;
        second.each([&](node *n) { along &= (n->flags & f_overlap) != 0; });
        if (along)
            out.push_back(polyline);
    }
    return true;
}

namespace
{

// A node of the splitting lists: a crossing direction (1 leaving the ring, 2 entering it, 0 none),
// the point, and for cutter nodes the squared distance from the start of their cutter edge.
struct split_node
{
    int32_t mark;
    latlon point;
    double alpha;
};

// The meeting point of the cutter edge s0-s1 with the piece edge e0-e1 and the direction in which
// the cutter passes the piece edge; false when there is none.
bool cutter_meets(const latlon &s0, const latlon &s1, const latlon &e0, const latlon &e1, latlon &x, int32_t &dir)
{
    const latlon ds = s1 - s0, de = e1 - e0;
    const double angle = std::atan2(ds.latitude * de.longitude - ds.longitude * de.latitude,
                                    ds.latitude * de.latitude + ds.longitude * de.longitude);
    if (std::fabs(angle - latlon_pi) <= on_line || std::fabs(angle + latlon_pi) <= on_line)
        return false;
    const bool e0_on = distance_to(s0, s1, e0) < on_line;
    const bool e1_on = distance_to(s0, s1, e1) < on_line;
    const bool s0_on = distance_to(e0, e1, s0) < on_line;
    const bool s1_on = distance_to(e0, e1, s1) < on_line;
    if ((e0_on && e1_on) || (s0_on && s1_on))
        return false;
    if (e0_on)
        x = e0;
    else if (e1_on)
        x = e1;
    else if (s0_on)
        x = s0;
    else if (s1_on)
        x = s1;
    else
    {
        const latlon s[2] = {s0, s1}, t[2] = {e0, e1};
        if (!segment_intersection(s, t, x))
            return false;
    }
    const latlon e[2] = {e0, e1};
    const triplet<double> line = line_equation(e);
    double v;
    if (s0_on)
    {
        v = evaluate(line, s1);
        dir = v < 0 ? 1 : 2;
    }
    else
    {
        v = evaluate(line, s0);
        dir = v < 0 ? 2 : 1;
    }
    return !(std::fabs(v) < on_line) && v == v;
}

using piece_t = std::vector<latlon>;

// Cuts the piece along the stretch of cutter points; false when it cannot be cut there.
bool cut_piece(const piece_t &piece, const std::vector<latlon> &stretch, piece_t &first, piece_t &second)
{
    const latlon &m1 = stretch.front(), &m2 = stretch.back();
    if (m1 == m2)
        return false;
    const size_t n = piece.size();
    size_t i1 = n, i2 = n;
    for (size_t i = 0; i < n; ++i)
    {
        if (i1 == n && piece[i] == m1)
            i1 = i;
        if (i2 == n && piece[i] == m2)
            i2 = i;
    }
    if (i1 == n || i2 == n || i1 == i2)
        return false;
    piece_t side1, side2;
    for (size_t i = (i1 + 1) % n; i != i2; i = (i + 1) % n)
        side1.push_back(piece[i]);
    for (size_t i = (i2 + 1) % n; i != i1; i = (i + 1) % n)
        side2.push_back(piece[i]);
    const size_t k = stretch.size();
    if (side1.size() + k < 3 || side2.size() + k < 3)
        return false;
    first.assign(stretch.rbegin(), stretch.rend());
    first.insert(first.end(), side1.begin(), side1.end());
    second = std::move(side2);
    second.insert(second.end(), stretch.begin(), stretch.end());
    return true;
}

// Whether the cutter segment a-b runs through the inside of the ring, judged at its midpoint.
bool runs_inside(const latlon_line_t &ring, const latlon &a, const latlon &b)
{
    const latlon mid = (a + b) * 0.5;
    if (!point_in_ring(ring.data(), ring.data() + ring.size(), mid))
        return false;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        if (!(distance_to(ring[i], ring[(i + 1) % n], mid) > on_line))
            return false;
    return true;
}

} // namespace

bool split(const latlon_line_t &ring, const latlon_line_t &polyline, std::list<latlon_line_t> &out)
{
    out.clear();
    if (polyline.size() < 2 || ring.size() < 3)
        return false;
    std::list<split_node> cutter, piece;
    for (const latlon &p : polyline)
        if (cutter.empty() || cutter.back().point != p)
            cutter.push_back(split_node{0, p, 0});
    for (const latlon &p : ring)
        if (piece.empty() || piece.back().point != p)
            piece.push_back(split_node{0, p, 0});
    if (cutter.size() < 2 || piece.size() <= 2)
        return false;

    // Meeting points, into the piece and into the cutter, edge by edge of the cutter's own points.
    std::vector<std::list<split_node>::iterator> own;
    for (auto it = cutter.begin(); it != cutter.end(); ++it)
        own.push_back(it);
    for (size_t c = 0; c + 1 < own.size(); ++c)
    {
        const auto s0 = own[c], s1 = own[c + 1];
        for (auto e0 = piece.begin(); e0 != piece.end(); ++e0)
        {
            const auto e1 = std::next(e0) == piece.end() ? piece.begin() : std::next(e0);
            latlon x;
            int32_t dir = 0;
            if (!cutter_meets(s0->point, s1->point, e0->point, e1->point, x, dir))
                continue;
            if (x != e0->point && x != e1->point)
                piece.insert(std::next(e0), split_node{0, x, 0});
            if (x == s0->point)
                s0->mark |= dir;
            else if (x == s1->point)
                s1->mark |= dir;
            else
            {
                auto at = std::next(s0);
                while (at != s1 && at->point != x)
                    ++at;
                if (at != s1)
                    at->mark |= dir;
                else
                {
                    const double alpha = s0->point.distance_sqr(x);
                    auto behind = s0;
                    while (std::next(behind) != s1 && std::next(behind)->alpha <= alpha)
                        ++behind;
                    cutter.insert(std::next(behind), split_node{dir, x, alpha});
                }
            }
        }
    }

    // Walk the cutter from mark to mark and cut every piece along each stretch that runs inside.
    std::list<piece_t> pieces(1);
    for (const split_node &p : piece)
        pieces.front().push_back(p.point);
    auto m1 = cutter.begin();
    while (m1 != cutter.end() && m1->mark == 0)
        ++m1;
    while (m1 != cutter.end())
    {
        auto m2 = std::next(m1);
        while (m2 != cutter.end() && m2->mark == 0)
            ++m2;
        if (m2 == cutter.end())
            break;
        std::vector<latlon> stretch;
        bool inside = false;
        for (auto it = m1;; ++it)
        {
            stretch.push_back(it->point);
            if (it == m2)
                break;
            inside = inside || runs_inside(ring, it->point, std::next(it)->point);
        }
        if (inside)
        {
            for (auto p = pieces.begin(); p != pieces.end();)
            {
                piece_t a, b;
                if (!cut_piece(*p, stretch, a, b))
                {
                    ++p;
                    continue;
                }
                *p = std::move(a);
                p = pieces.insert(std::next(p), std::move(b));
                ++p;
            }
        }
        m1 = m2;
    }
    if (pieces.size() < 2)
        return false;
    for (piece_t &p : pieces)
        out.emplace_back(p.data(), p.data() + p.size());
    return true;
}

} // namespace ORVA::polygon_clipping

namespace ORVA
{

bool latlon_line_t::clip_polygon(const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense) const
{
    return polygon_clipping::clip(*this, other, out, sense);
}

bool latlon_line_t::merge_polygon(const latlon_line_t &other, std::list<latlon_line_t> &out, sign_type sense) const
{
    return polygon_clipping::merge(*this, other, out, sense);
}

bool latlon_line_t::clip_merge_polygon(const latlon_line_t &other, std::list<latlon_line_t> &clipped,
                                       std::list<latlon_line_t> &merged, sign_type sense) const
{
    return polygon_clipping::clip_merge(*this, other, clipped, merged, sense);
}

bool latlon_line_t::clip_polyline(const latlon_line_t &polyline, std::list<latlon_line_t> &out,
                                  sign_type sense) const
{
    return polygon_clipping::clip_polyline(*this, polyline, out, sense);
}

bool latlon_line_t::split_polygon(const latlon_line_t &polyline, std::list<latlon_line_t> &out) const
{
    return polygon_clipping::split(*this, polyline, out);
}

} // namespace ORVA
