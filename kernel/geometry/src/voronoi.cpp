// Fortune's sweep for Voronoi diagrams and Delaunay triangles, and the canvas that paints the
// sweep's state for inspection.
//
// The sweep line x = L moves right to whole numbers only. An arc of the site (sx, sy) is the
// parabola of the points as far from the site as from the line: x = L - ((a y + b) y + c) with
// l = L - sx, a = 1/(2l), b = -sy/l, c = sy^2/(2l) + l/2. Two neighbouring arcs meet at a root of
// the difference of their parabolas.
#include "orva/geometry/voronoi.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ORVA::voronoi
{

namespace
{
constexpr uint32_t kWhite = 0xffffff;

// The roots of A y^2 + B y + C by the rule the sweep relies on; false when there is none.
bool solve_quadratic(double A, double B, double C, double &r1, double &r2)
{
    const double D = B * B - 4 * A * C;
    if (D < 0)
        return false;
    if (A != 0 && D != 0)
    {
        const double s = std::sqrt(D);
        r1 = (-B + s) / (2 * A);
        r2 = (-B - s) / (2 * A);
        return true;
    }
    if (A != 0)
    {
        r1 = r2 = -B / (2 * A);
        return true;
    }
    if (B != 0)
    {
        r1 = r2 = -C / B;
        return true;
    }
    return false;
}

struct breakpoint
{
    point_2<double> at;
    double leading;   // the leading coefficient of the difference
    bool double_root; // both roots equal
};

// Where the arc meets the next arc at sweep L; false when the parabolas do not meet.
bool find_breakpoint(fortune::arc &lower, fortune::arc &upper, double L, breakpoint &out)
{
    lower.update(L);
    upper.update(L);
    const double A = lower.a - upper.a;
    double r1, r2;
    if (!solve_quadratic(A, lower.b - upper.b, lower.c - upper.c, r1, r2))
        return false;
    out.at = point_2<double>{lower.x_at(r1), r1};
    out.leading = A;
    out.double_root = r1 == r2;
    return true;
}

point_2<double> to_point(const indexed_point2d &p)
{
    return point_2<double>{p.x, p.y};
}

bool same_position(const point_2<double> &a, const point_2<double> &b)
{
    return a.x == b.x && a.y == b.y;
}

struct point_order
{
    bool operator()(const point_2<double> &a, const point_2<double> &b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};
} // namespace

// The canvas.

canvas::canvas(canvas_device *device, const rect_2<double> &world, const rect2i &device_rect)
    : m_device(device), m_world(world), m_device_rect(device_rect)
{
    const double world_width = world.right - world.left, world_height = world.top - world.bottom;
    m_scale = std::min((device_rect.bottom - device_rect.top) / world_height,
                       (device_rect.right - device_rect.left) / world_width);
    m_device_rect.right = device_rect.left + static_cast<int32_t>(world_width * m_scale + 0.5);
    m_device_rect.bottom = device_rect.top + static_cast<int32_t>(world_height * m_scale + 0.5);
}

point2i canvas::g2d(const point_2<double> &p) const
{
    return point2i{static_cast<int32_t>((p.x - m_world.left) * m_scale) + m_device_rect.left,
                   static_cast<int32_t>((m_world.top - p.y) * m_scale) + m_device_rect.top};
}

rect2i canvas::g2d(const rect_2<double> &r) const
{
    const point2i a = g2d(point_2<double>{r.left, r.bottom});
    const point2i b = g2d(point_2<double>{r.right, r.top});
    return rect2i{a.x, a.y, b.x, b.y};
}

point_2<double> canvas::d2g(const point2i &p) const
{
    return point_2<double>{(p.x - m_device_rect.left) / m_scale + m_world.left,
                           m_world.top - (p.y - m_device_rect.top) / m_scale};
}

void canvas::marker(const point_2<double> &p, uint32_t colour) const
{
    const point2i d = g2d(p);
    m_device->fill_ellipse(rect2i{d.x - 3, d.y - 3, d.x + 3, d.y + 3}, colour);
}

void canvas::circle(const point_2<double> &centre, double radius) const
{
    const point2i d = g2d(centre);
    const int32_t r = static_cast<int32_t>(m_scale * radius);
    m_device->outline_ellipse(rect2i{d.x - r, d.y - r, d.x + r, d.y + r});
}

void canvas::rectangle(const rect_2<double> &r) const
{
    m_device->outline_rectangle(g2d(r));
}

void canvas::line(const point_2<double> &from, const point_2<double> &to, uint32_t colour) const
{
    m_device->line(g2d(from), g2d(to), colour);
}

void canvas::polygon(const point_2<double> *points, size_t count, uint32_t colour) const
{
    std::vector<point2i> d(count);
    for (size_t i = 0; i < count; ++i)
        d[i] = g2d(points[i]);
    m_device->fill_polygon(d.data(), count, colour);
}

// Arcs and events.

void fortune::arc::update(double sweep)
{
    if (sweep == coefficient_sweep)
        return;
    const double l = sweep - site.x;
    a = 1 / (2 * l);
    b = -site.y / l;
    c = site.y * site.y / (2 * l) + l / 2;
    coefficient_sweep = sweep;
}

bool fortune::event_order::operator()(const intrusive_ptr<event_node> &a, const intrusive_ptr<event_node> &b) const
{
    return a->x < b->x || (a->x == b->x && a->y < b->y);
}

void fortune::site_event_node::process(fortune &f)
{
    f.insert_site(indexed_point2d{x, y, index});
}

void fortune::site_event_node::paint(const canvas &c, int flags) const
{
    if (flags & 4)
        c.marker(point_2<double>{x, y}, kWhite);
}

void fortune::circle_event_node::process(fortune &f)
{
    // Hold the arc: removing it drops the beach line's reference and this event's own.
    const intrusive_ptr<arc> vanishing = vanishing_arc;
    f.remove_arc(vanishing, point_2<double>{x - r, y});
}

void fortune::circle_event_node::paint(const canvas &c, int flags) const
{
    if (!(flags & 8))
        return;
    c.marker(point_2<double>{x, y}, kWhite);
    c.circle(point_2<double>{x - r, y}, r);
}

// Copies share the queued events and the beach line.

fortune::fortune(const fortune &o)
    : m_queue(o.m_queue), m_arcs(o.m_arcs), m_sline(o.m_sline), m_bounds(o.m_bounds), m_segments(o.m_segments),
      m_beach_owner(o.m_beach_owner)
{
}

fortune::fortune(fortune &&o)
    : m_queue(o.m_queue), m_arcs(o.m_arcs), m_sline(o.m_sline), m_bounds(o.m_bounds),
      m_segments(std::move(o.m_segments)), m_beach_owner(o.m_beach_owner)
{
    o.m_segments.clear();
}

fortune &fortune::operator=(const fortune &o)
{
    if (this != &o)
    {
        share(o);
        m_segments = o.m_segments;
    }
    return *this;
}

fortune &fortune::operator=(fortune &&o)
{
    if (this != &o)
    {
        share(o);
        m_segments = std::move(o.m_segments);
        o.m_segments.clear();
    }
    return *this;
}

// Takes the other's queue, beach line, sweep position and bounds, letting go of its own first.
void fortune::share(const fortune &o)
{
    release_beach();
    m_queue = o.m_queue;
    m_arcs = o.m_arcs;
    m_beach_owner = o.m_beach_owner;
    m_sline = o.m_sline;
    m_bounds = o.m_bounds;
}

fortune::~fortune()
{
    m_segments.clear();
    release_beach();
}

void fortune::clear()
{
    m_segments.clear();
    release_beach();
    m_beach_owner = std::make_shared<char>(0);
}

// Breaks the links between the arcs and their events one arc at a time, so that nothing is left
// in a cycle and a long beach line is not freed by a deep chain of destructors.
void fortune::unlink_beach()
{
    intrusive_ptr<arc> a = std::move(m_arcs.first);
    while (a)
    {
        intrusive_ptr<arc> next = std::move(a->next);
        a->prev = nullptr;
        a->event = nullptr;
        a = std::move(next);
    }
}

// Lets go of the queue and the beach line, taking the beach line apart when no other builder
// shares it; the queued circle events hold arcs, so the queue goes first.
void fortune::release_beach()
{
    const bool shared = m_beach_owner.use_count() > 1;
    m_queue.clear();
    if (shared)
        m_arcs.first = nullptr;
    else
        unlink_beach();
}

// Feeding sites.

void fortune::init_bounds(const indexed_point2d &p)
{
    m_bounds = rect_2<double>{p.x, p.y, p.x, p.y};
}

void fortune::update_bounds(const indexed_point2d &p, uint64_t index)
{
    if (!acceptable(p))
        return;
    intrusive_ptr<event_node> e(new site_event_node(indexed_point2d{p.x, p.y, index}));
    if (m_queue.find(e) != m_queue.end())
        return; // a site at this position is already queued
    m_bounds.left = std::min(m_bounds.left, p.x);
    m_bounds.bottom = std::min(m_bounds.bottom, p.y);
    m_bounds.right = std::max(m_bounds.right, p.x);
    m_bounds.top = std::max(m_bounds.top, p.y);
    m_queue.insert(e);
}

void fortune::finish_bounds()
{
    // Two arcs of the same x never meet; the lower of the two leftmost sites steps aside.
    if (m_queue.size() >= 2)
    {
        auto first = m_queue.begin();
        auto second = std::next(first);
        if ((*first)->x == (*second)->x)
        {
            intrusive_ptr<event_node> moved = *first;
            m_queue.erase(first);
            moved->x -= 1;
            m_queue.insert(moved);
            m_bounds.left = std::min(m_bounds.left, moved->x);
        }
    }
    const double dy = std::max(0.2 * (m_bounds.top - m_bounds.bottom), 1.0);
    const double dx = std::max(0.2 * (m_bounds.right - m_bounds.left), 1.0);
    m_bounds = rect_2<double>{std::floor(m_bounds.left - dx), std::floor(m_bounds.bottom - dy),
                              std::ceil(m_bounds.right + dx), std::ceil(m_bounds.top + dy)};
    m_sline = m_bounds.left;
}

// The sweep.

double fortune::final_sweep() const
{
    return m_bounds.right + (m_bounds.right - m_bounds.left) + (m_bounds.top - m_bounds.bottom);
}

void fortune::handle(const intrusive_ptr<event_node> &e)
{
    m_sline = std::ceil(std::max(m_sline, e->x));
    e->process(*this);
    test_open_edges();
}

bool fortune::process_next_event()
{
    if (!m_queue.empty())
    {
        const intrusive_ptr<event_node> e = *m_queue.begin();
        m_queue.erase(m_queue.begin());
        handle(e);
        return true;
    }
    const double F = final_sweep();
    if (m_sline > F)
    {
        test_open_edges();
        return false;
    }
    // Far enough right that every remaining edge has left the bounds.
    m_sline = F + 1;
    test_open_edges();
    return true;
}

void fortune::process()
{
    while (process_next_event())
    {
    }
}

bool fortune::single_step()
{
    if (m_queue.empty() || (*m_queue.begin())->x > m_sline)
        m_sline += 1;
    while (!m_queue.empty() && (*m_queue.begin())->x <= m_sline)
    {
        const intrusive_ptr<event_node> e = *m_queue.begin();
        m_queue.erase(m_queue.begin());
        handle(e);
    }
    if (m_sline > m_bounds.right && m_queue.empty())
        test_open_edges();
    return !m_queue.empty() || !(m_sline > final_sweep());
}

void fortune::add_seg(const indexed_point2d &first, const indexed_point2d &second, const point_2<double> &start,
                      const point_2<double> &end)
{
    m_segments.push_back(segment{first, second, start, end});
}

// Takes the arc's pending circle event out of the queue and lets it go.
void fortune::drop_event(arc &a)
{
    if (!a.event)
        return;
    const intrusive_ptr<event_node> e(a.event.get());
    auto [from, to] = m_queue.equal_range(e);
    for (auto it = from; it != to; ++it)
    {
        if (it->get() == e.get())
        {
            m_queue.erase(it);
            break;
        }
    }
    a.event = nullptr;
}

void fortune::insert_site(const indexed_point2d &site)
{
    const double L = m_sline;
    if (!m_arcs.first)
    {
        m_arcs.first = intrusive_ptr<arc>(new arc);
        m_arcs.first->site = site;
        return;
    }
    arc *a = m_arcs.first.get();
    for (; a->next; a = a->next.get())
    {
        if (L <= a->site.x || L <= a->next->site.x)
            continue;
        breakpoint bp;
        if (!find_breakpoint(*a, *a->next, L, bp))
            return; // the parabolas do not meet: the site is lost
        if (site.y >= bp.at.y && !(bp.leading != 0 && bp.double_root))
            continue;
        break;
    }

    // Split a into a, the new arc n and a copy c of a.
    drop_event(*a);
    const intrusive_ptr<arc> n(new arc);
    n->site = site;
    const intrusive_ptr<arc> c(new arc);
    c->site = a->site;
    c->a = a->a;
    c->b = a->b;
    c->c = a->c;
    c->coefficient_sweep = a->coefficient_sweep;
    c->edge_start = a->edge_start;
    c->edge_open = a->edge_open;
    c->next = std::move(a->next);
    if (c->next)
        c->next->prev = c.get();
    c->prev = n.get();
    n->next = c;
    n->prev = a;
    a->next = n;

    intrusive_ptr<arc> a_ref(a);
    recompute_circle(a_ref);
    recompute_circle(c);

    // The new edge starts where the new site's horizontal meets a's parabola.
    a->update(L);
    const point_2<double> start{a->x_at(site.y), site.y};
    a->edge_start = start;
    a->edge_open = true;
    n->edge_start = start;
    n->edge_open = true;
}

void fortune::recompute_circle(const intrusive_ptr<arc> &b)
{
    b->event = nullptr;
    if (!b->prev || !b->next)
        return;
    const double e = b->prev->site.x, f = b->prev->site.y;
    const double d = b->site.x, a0 = b->site.y;
    const double c = b->next->site.x, b0 = b->next->site.y;
    // Only where the three sites turn the right way does the middle arc shrink away.
    if (!((d - c) * (f - a0) - (e - d) * (a0 - b0) > 0))
        return;
    const double g = 2 * ((c - e) * (b0 - a0) - (c - d) * (b0 - f));
    if (g == 0)
        return;
    const double h = (b0 + f) * (b0 - f) + (c - e) * (e + c);
    const double k = (a0 + b0) * (b0 - a0) + (c - d) * (d + c);
    const double cy = -((c - d) * h - (c - e) * k) / g;
    const double cx = (h * (b0 - a0) - k * (b0 - f)) / g;
    const double r = std::hypot(cx - d, cy - a0);
    b->event = intrusive_ptr<circle_event_node>(new circle_event_node(b, cx, cy, r));
    m_queue.insert(intrusive_ptr<event_node>(b->event));
}

void fortune::remove_arc(const intrusive_ptr<arc> &b, const point_2<double> &centre)
{
    // The event being handled is out of the queue already; it no longer needs the arc.
    b->event = nullptr;
    if (b->edge_open && b->next)
        add_seg(b->site, b->next->site, b->edge_start, centre);
    b->edge_open = false;
    const intrusive_ptr<arc> prev(b->prev);
    const intrusive_ptr<arc> next(b->next);
    if (prev)
    {
        if (prev->edge_open)
            add_seg(prev->site, b->site, prev->edge_start, centre);
        prev->edge_start = centre;
        prev->edge_open = true;
        prev->next = next;
    }
    if (next)
        next->prev = prev.get();
    b->prev = nullptr;
    b->next = nullptr;
    if (prev)
    {
        drop_event(*prev);
        recompute_circle(prev);
    }
    if (next)
    {
        drop_event(*next);
        recompute_circle(next);
    }
}

void fortune::test_open_edges()
{
    const double L = m_sline;
    for (arc *a = m_arcs.first.get(); a; a = a->next.get())
    {
        if (!a->edge_open || !a->next || !(a->site.x < L && a->next->site.x < L))
            continue;
        breakpoint bp;
        if (!find_breakpoint(*a, *a->next, L, bp))
            continue;
        const double X = bp.at.x, Y = bp.at.y;
        if ((X < m_bounds.left && a->edge_start.x > X) || Y < m_bounds.bottom || X >= m_bounds.right ||
            Y >= m_bounds.top)
        {
            add_seg(a->site, a->next->site, a->edge_start, bp.at);
            a->edge_open = false;
        }
    }
}

// Painting.

void fortune::paint(const canvas &cv, int flags) const
{
    if (flags & 0x40)
        cv.rectangle(m_bounds);
    if (flags & 0x20)
        cv.line(point_2<double>{m_sline, m_bounds.bottom}, point_2<double>{m_sline, m_bounds.top}, 128);
    if (flags & (4 | 8))
        for (const intrusive_ptr<event_node> &e : m_queue)
            e->paint(cv, flags);
    if (flags & (2 | 0x80))
    {
        const rect_2<double> &view = cv.bounds();
        const double L = m_sline;
        for (arc *a = m_arcs.first.get(); a; a = a->next.get())
        {
            cv.marker(to_point(a->site), 255);
            if ((flags & 0x10) && a->site.x == L)
            {
                // A site on the sweep line is a horizontal ray into the next arc.
                double from = view.left;
                if (a->next && a->next->site.x < L)
                {
                    a->next->update(L);
                    from = a->next->x_at(a->site.y);
                }
                cv.line(point_2<double>{from, a->site.y}, point_2<double>{L, a->site.y}, 0);
            }
            else if ((flags & 0x10) && a->site.x < L)
            {
                double low = view.bottom, high = view.top;
                breakpoint bp;
                if (a->prev && a->prev->site.x < L && find_breakpoint(*a->prev, *a, L, bp))
                    low = std::max(low, bp.at.y);
                if (a->next && a->next->site.x < L && find_breakpoint(*a, *a->next, L, bp))
                    high = std::min(high, bp.at.y);
                a->update(L);
                // Pieces one unit of y long, at most a million of them.
                const double span = high - low;
                const size_t pieces = span > 0 ? static_cast<size_t>(std::min(std::ceil(span), 1048576.0)) : 0;
                point_2<double> last{a->x_at(low), low};
                for (size_t i = 1; i <= pieces; ++i)
                {
                    const double y = std::min(low + static_cast<double>(i), high);
                    const point_2<double> p{a->x_at(y), y};
                    cv.line(last, p, 0);
                    last = p;
                }
            }
            breakpoint bp;
            if ((flags & 2) && a->edge_open && a->next && a->site.x < L && a->next->site.x < L &&
                find_breakpoint(*a, *a->next, L, bp))
                cv.line(a->edge_start, bp.at, 0x800000);
        }
    }
    for (const segment &s : m_segments)
    {
        if (flags & 1)
            cv.line(s.start, s.end, 0xff00ff);
        if (flags & 2)
            cv.line(to_point(s.first), to_point(s.second), 0xffff);
    }
}

// Results.

bool fortune::get_triangles(std::vector<triangle> &out) const
{
    out.clear();
    if (m_segments.empty())
        return false;
    struct link
    {
        indexed_point2d from, to;
    };
    std::multimap<uint64_t, link> adjacency;
    const auto has = [&adjacency](uint64_t from, uint64_t to) {
        auto [lo, hi] = adjacency.equal_range(from);
        for (auto it = lo; it != hi; ++it)
            if (it->second.to.index == to)
                return it;
        return adjacency.end();
    };
    for (const segment &s : m_segments)
    {
        if (has(s.first.index, s.second.index) == adjacency.end())
            adjacency.emplace(s.first.index, link{s.first, s.second});
        if (has(s.second.index, s.first.index) == adjacency.end())
            adjacency.emplace(s.second.index, link{s.second, s.first});
    }
    while (!adjacency.empty())
    {
        const auto db = adjacency.begin();
        const indexed_point2d D = db->second.from, B = db->second.to;
        auto [lo, hi] = adjacency.equal_range(B.index);
        for (auto bc = lo; bc != hi; ++bc)
        {
            const indexed_point2d C = bc->second.to;
            if (C.index == D.index)
                continue;
            const auto cd = has(C.index, D.index);
            if (cd == adjacency.end())
                continue;
            // D, B, C clockwise.
            if ((D.x - B.x) * (C.y - B.y) - (C.x - B.x) * (D.y - B.y) < 0)
            {
                out.push_back(triangle{D.index, B.index, C.index});
                adjacency.erase(bc);
                adjacency.erase(cd);
                break;
            }
        }
        adjacency.erase(adjacency.begin());
    }
    return true;
}

namespace
{
using edge_map = std::multimap<point_2<double>, point_2<double>, point_order>;

edge_map::iterator find_edge(edge_map &m, const point_2<double> &from, const point_2<double> &to)
{
    auto [lo, hi] = m.equal_range(from);
    for (auto it = lo; it != hi; ++it)
        if (same_position(it->second, to))
            return it;
    return m.end();
}

void add_edge(edge_map &m, const point_2<double> &from, const point_2<double> &to)
{
    if (find_edge(m, from, to) == m.end())
        m.emplace(from, to);
}

void remove_edge(edge_map &m, const point_2<double> &from, const point_2<double> &to)
{
    const auto it = find_edge(m, from, to);
    if (it != m.end())
        m.erase(it);
}

// The segment cut to the bounds in place, side by side; false when it lies wholly outside one.
bool clip_segment(point_2<double> &p, point_2<double> &q, const rect_2<double> &r)
{
    const auto at_x = [](const point_2<double> &from, const point_2<double> &to, double s) {
        return point_2<double>{s, (s - from.x) * (to.y - from.y) / (to.x - from.x) + from.y};
    };
    const auto at_y = [](const point_2<double> &from, const point_2<double> &to, double s) {
        return point_2<double>{(s - from.y) * (to.x - from.x) / (to.y - from.y) + from.x, s};
    };
    // One side: beyond(v) and inside(v) for a coordinate v, the cut along the side.
    const auto side = [&p, &q](auto beyond, auto inside, auto coordinate, auto cut) {
        if (beyond(coordinate(p)))
        {
            if (beyond(coordinate(q)))
                return false;
            if (inside(coordinate(q)))
                p = cut(p, q);
        }
        else if (beyond(coordinate(q)) && inside(coordinate(p)))
        {
            q = cut(q, p);
        }
        return true;
    };
    const auto x = [](const point_2<double> &v) { return v.x; };
    const auto y = [](const point_2<double> &v) { return v.y; };
    return side([&r](double v) { return v < r.left; }, [&r](double v) { return v > r.left; }, x,
                [&](const point_2<double> &a, const point_2<double> &b) { return at_x(a, b, r.left); }) &&
           side([&r](double v) { return v < r.bottom; }, [&r](double v) { return v > r.bottom; }, y,
                [&](const point_2<double> &a, const point_2<double> &b) { return at_y(a, b, r.bottom); }) &&
           side([&r](double v) { return v > r.right; }, [&r](double v) { return v < r.right; }, x,
                [&](const point_2<double> &a, const point_2<double> &b) { return at_x(a, b, r.right); }) &&
           side([&r](double v) { return v > r.top; }, [&r](double v) { return v < r.top; }, y,
                [&](const point_2<double> &a, const point_2<double> &b) { return at_y(a, b, r.top); });
}

double cross(const point_2<double> &o, const point_2<double> &a, const point_2<double> &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool strictly_inside(const point_2<double> &p, const rect_2<double> &r)
{
    return p.x > r.left && p.x < r.right && p.y > r.bottom && p.y < r.top;
}
} // namespace

bool fortune::get_polygons(std::vector<polygon_2<point_2<double>>> &out) const
{
    out.clear();
    if (m_segments.empty())
        return false;

    // 1. The clipped edges, both ways.
    edge_map edges;
    for (const segment &s : m_segments)
    {
        point_2<double> p = s.start, q = s.end;
        // An edge of two sites on one vertical has no finite start; it would break the ordering.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y))
            continue;
        if (!clip_segment(p, q, m_bounds) || same_position(p, q))
            continue;
        add_edge(edges, p, q);
        add_edge(edges, q, p);
    }

    // 2. The two halves of an edge that grew both ways from one point become one edge.
    std::vector<point_2<double>> points;
    for (auto it = edges.begin(); it != edges.end(); it = edges.upper_bound(it->first))
        points.push_back(it->first);
    for (const point_2<double> &b : points)
    {
        if (edges.count(b) != 2)
            continue;
        auto it = edges.lower_bound(b);
        const point_2<double> a = it->second, e = std::next(it)->second;
        if (same_position(a, e) || same_position(a, b) || same_position(e, b))
            continue;
        remove_edge(edges, a, b);
        remove_edge(edges, b, a);
        remove_edge(edges, b, e);
        remove_edge(edges, e, b);
        add_edge(edges, a, e);
        add_edge(edges, e, a);
    }

    // 3. and 4. Faces, traced turning left as far as possible; a chain can be no longer than
    // the number of edges, which bounds every walk.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::pair<point_2<double>, point_2<double>>> starts;
        starts.reserve(edges.size());
        for (const auto &e : edges)
            starts.emplace_back(e.first, e.second);
        for (const auto &start : starts)
        {
            if (find_edge(edges, start.first, start.second) == edges.end())
                continue;
            std::vector<std::pair<point_2<double>, point_2<double>>> chain{start};
            bool closed = false;
            while (chain.size() <= edges.size())
            {
                const point_2<double> prev = chain.back().first, q = chain.back().second;
                auto [lo, hi] = edges.equal_range(q);
                const point_2<double> *best = nullptr;
                const point_2<double> *closing = nullptr;
                for (auto it = lo; it != hi; ++it)
                {
                    const point_2<double> &to = it->second;
                    if (same_position(to, prev))
                        continue;
                    if (same_position(to, chain.front().first))
                    {
                        closing = &to;
                        break;
                    }
                    // The first pass turns left or goes straight on only.
                    if (pass == 0 && (q.x - prev.x) * (to.y - q.y) - (q.y - prev.y) * (to.x - q.x) < 0)
                        continue;
                    if (!best || cross(q, *best, to) > 0)
                        best = &to;
                }
                if (closing)
                {
                    chain.emplace_back(q, *closing);
                    closed = true;
                    break;
                }
                if (!best)
                    break;
                chain.emplace_back(q, *best);
            }
            if (!closed && chain.size() > edges.size())
                continue; // a walk that went round without closing; leave it
            polygon_2<point_2<double>> polygon;
            if (closed)
            {
                for (const auto &e : chain)
                    polygon.push_back(e.first);
            }
            else
            {
                if (strictly_inside(chain.front().first, m_bounds) || strictly_inside(chain.back().second, m_bounds))
                    continue;
                polygon.push_back(chain.back().second);
                for (const auto &e : chain)
                    polygon.push_back(e.first);
            }
            for (const auto &e : chain)
                remove_edge(edges, e.first, e.second);
            if (polygon.size() >= 3)
                out.push_back(std::move(polygon));
        }
    }
    return true;
}

} // namespace ORVA::voronoi
