// Route search on the road network: tile fetches for a search generation, counterparts and the
// corridor, the bidirectional search, the nearest node and link point, and the route's steps.
#include <orva/geodata/drm_pathfinder.h>

#include <orva/geometry/ellipsoid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace ORVA
{
using ORVADRM::search_node;

namespace
{
// Every find_init takes the next value, so two in a row always differ and tiles are prepared again
// however quickly they follow each other. 0xFFFFFFFF is a fresh tile's stamp and never a generation.
std::atomic<uint32_t> g_generation{0};

uint32_t next_generation()
{
    uint32_t g;
    do
        g = g_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    while (g == ORVADRM::mesh::unprepared);
    return g;
}

// The column and row counts of the level's first category-0 tile set; false without one.
bool level_grid(const drm_pathfinder_impl &pf, uint32_t level, double &nx, double &ny)
{
    if (!pf.dataset)
        return false;
    const intrusive_ptr<metadata_impl> set = pf.dataset->get_metadata(0, level, 0);
    if (!set || set->tiles().width <= 0 || set->tiles().height <= 0)
        return false;
    nx = set->tiles().width;
    ny = set->tiles().height;
    return true;
}

// The fractional tile position; false for a position that is not finite.
bool fractional(const latlon &p, double nx, double ny, double &fx, double &fy)
{
    fx = (p.longitude + latlon_pi) / latlon_2pi * nx;
    fy = (latlon_pi_2 - p.latitude) / latlon_pi * ny;
    return std::isfinite(fx) && std::isfinite(fy);
}

// The tile of a position at a level, (0, 0) without a tile set; false when the position is not
// finite. Far positions are held a little outside the grid, which is as far as the corridor looks.
bool tile_of(const drm_pathfinder_impl &pf, uint32_t level, const latlon &p, int64_t &x, int64_t &y)
{
    double nx, ny, fx, fy;
    if (!level_grid(pf, level, nx, ny))
    {
        x = y = 0;
        return true;
    }
    if (!fractional(p, nx, ny, fx, fy))
        return false;
    x = int64_t(std::clamp(std::trunc(fx), -2.0, nx + 1));
    y = int64_t(std::clamp(std::trunc(fy), -2.0, ny + 1));
    return true;
}

// The tiles a nearest search looks at: the columns and rows within half a tile of the position,
// clamped to the grid. False when the level has no tile set or the position is not finite.
bool nearby_tiles(const drm_pathfinder_impl &pf, uint32_t level, const latlon &p, uint32_t &x0, uint32_t &x1,
                  uint32_t &y0, uint32_t &y1)
{
    double nx, ny, fx, fy;
    if (!level_grid(pf, level, nx, ny) || !fractional(p, nx, ny, fx, fy))
        return false;
    const double lx = std::max(std::trunc(fx - 0.5), 0.0), hx = std::min(std::trunc(fx + 0.5), nx - 1);
    const double ly = std::max(std::trunc(fy - 0.5), 0.0), hy = std::min(std::trunc(fy + 0.5), ny - 1);
    if (lx > hx || ly > hy)
        return false;
    x0 = uint32_t(lx);
    x1 = uint32_t(hx);
    y0 = uint32_t(ly);
    y1 = uint32_t(hy);
    return true;
}

// The tile of (category 0, key), indexed and prepared for the pathfinder's generation: blocked bits
// cleared, then the callback. Null when the tile is missing.
intrusive_ptr<drm_data> fetch(const drm_pathfinder_impl &pf, const datum_id &key)
{
    if (!pf.dataset)
        return {};
    intrusive_ptr<drm_data> tile = pf.dataset->get_datum(0, key);
    if (!tile)
        return {};
    ORVADRM::mesh &mesh = tile->mesh();
    mesh.build_index();
    if (mesh.indexed() && mesh.stamp() != pf.generation)
    {
        for (uint32_t i = 0; i < mesh.node_count(); ++i)
        {
            const ORVADRM::node record = mesh.node(i)->record;
            for (uint32_t k = 0; k < record.link_count(); ++k)
                record.link(k).set_blocked(false);
        }
        mesh.set_stamp(pf.generation);
        if (pf.callback != nullptr)
            pf.callback(&mesh, pf.user);
    }
    return tile;
}

// Calls f with every present tile a nearest search looks at, level 5 to last.
template <class F>
void for_each_nearby_tile(const drm_pathfinder_impl &pf, uint32_t last, const latlon &p, F f)
{
    for (uint32_t level = 5; level <= last; ++level)
    {
        uint32_t x0, x1, y0, y1;
        if (!nearby_tiles(pf, level, p, x0, x1, y0, y1))
            continue;
        for (uint32_t x = x0; x <= x1; ++x)
            for (uint32_t y = y0; y <= y1; ++y)
                if (const intrusive_ptr<drm_data> tile = fetch(pf, datum_id(level, x, y)))
                    f(tile);
    }
}

// Whether a tile may take part in the direction whose end position is p.
bool in_corridor(const drm_pathfinder_impl &pf, uint32_t level, uint32_t x, uint32_t y, const latlon &p)
{
    int64_t ax, ay, bx, by;
    if (level == 5)
    {
        if (!tile_of(pf, 5, pf.start, ax, ay) || !tile_of(pf, 5, pf.goal, bx, by))
            return false;
        return std::min(ax, bx) - 1 <= x && x <= std::max(ax, bx) + 1 && std::min(ay, by) - 1 <= y &&
               y <= std::max(ay, by) + 1;
    }
    if (level >= 6 && level <= 8)
    {
        if (!tile_of(pf, level, p, ax, ay))
            return false;
        return ax - 1 <= x && x <= ax + 1 && ay - 1 <= y && y <= ay + 1;
    }
    return false;
}

// The node of that key in tile (level, x, y), when the tile passes the corridor and is present.
drm_node keyed_node(const drm_pathfinder_impl &pf, uint32_t level, uint32_t x, uint32_t y,
                    const ORVADRM::key &key, const latlon *p)
{
    if (p != nullptr && !in_corridor(pf, level, x, y, *p))
        return {};
    const intrusive_ptr<drm_data> tile = fetch(pf, datum_id(level, x, y));
    if (!tile)
        return {};
    return drm_node(tile->mesh().find(key));
}

drm_node counterpart_of(const drm_pathfinder_impl &pf, const search_node *node, const latlon *p)
{
    const ORVADRM::counterpart kind = node->record.counterpart();
    if (kind == ORVADRM::counterpart::none)
        return {};
    const datum_id &id = node->mesh->tile()->id();
    const uint32_t level = id.level();
    uint32_t x = id.x();
    uint32_t y = id.y();
    if (kind == ORVADRM::counterpart::upper)
    {
        const ORVADRM::key key = node->record.upper_key();
        if (level <= 5)
            return keyed_node(pf, level, x, y, key, p);
        for (uint32_t l = level - 1; l >= 5; --l)
        {
            x /= 2;
            y /= 2;
            if (drm_node found = keyed_node(pf, l, x, y, key, p))
                return found;
        }
        return {};
    }
    double nx, ny;
    if (!level_grid(pf, level, nx, ny))
        return {};
    switch (kind)
    {
    case ORVADRM::counterpart::west:
        x = x == 0 ? uint32_t(nx) - 1 : x - 1;
        break;
    case ORVADRM::counterpart::east:
        x = uint32_t((uint64_t(x) + 1) % uint64_t(nx));
        break;
    case ORVADRM::counterpart::south:
        y = uint32_t((uint64_t(y) + 1) % uint64_t(ny));
        break;
    case ORVADRM::counterpart::north:
        y = y == 0 ? uint32_t(ny) - 1 : y - 1;
        break;
    default:
        break;
    }
    return keyed_node(pf, level, x, y, node->record.neighbour_key(), p);
}

double squared(double v)
{
    return v * v;
}

// The nearest point of segment a-b to p in the plane of latitude and longitude.
latlon nearest_on_segment(const latlon &p, const latlon &a, const latlon &b)
{
    const double dx = b.latitude - a.latitude, dy = b.longitude - a.longitude;
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0)
    {
        const double t = ((p.latitude - a.latitude) * dx + (p.longitude - a.longitude) * dy) / len2;
        if (t >= 0 && t <= 1)
            return latlon(a.latitude + t * dx, a.longitude + t * dy);
    }
    const double da = squared(p.latitude - a.latitude) + squared(p.longitude - a.longitude);
    const double db = squared(p.latitude - b.latitude) + squared(p.longitude - b.longitude);
    return db < da ? b : a;
}

// The cost of turning at q from the previous node into q's link k: the turn angle t runs from 0
// straight on to 180 for a U-turn, whichever way the road runs, and more than 30 degrees costs
// 10 + |t| * 5 / 90. Nothing without a previous node in q's tile or a link back to it other than k.
double turn_cost(const search_node *q, uint32_t k, const search_node *previous)
{
    if (previous == nullptr || previous->mesh != q->mesh)
        return 0;
    const uint32_t back = q->mesh->index_of(previous);
    for (uint32_t j = 0; j < q->record.link_count(); ++j)
    {
        if (j == k || q->record.link(j).target() != back)
            continue;
        int t = int(q->record.link(k).bearing()) - int(q->record.link(j).bearing()) + 180;
        t = ((t % 360) + 360) % 360;
        if (t > 180)
            t -= 360;
        const int turn = std::abs(t);
        return turn > 30 ? 10 + turn * 5.0 / 90 : 0.0;
    }
    return 0;
}

// The turn at a node where the two searches meet, which neither direction's cost holds: from its
// forward parent into its first link toward its backward parent.
double meeting_turn_cost(const search_node *q)
{
    const search_node *ahead = q->parent[1];
    if (ahead == nullptr || ahead->mesh != q->mesh)
        return 0;
    const uint32_t target = q->mesh->index_of(ahead);
    for (uint32_t k = 0; k < q->record.link_count(); ++k)
        if (q->record.link(k).target() == target)
            return turn_cost(q, k, q->parent[0]);
    return 0;
}

// One route search: the open sets and closed lists of both directions, the best meeting, and the
// tiles the search has reached, held until it ends.
class route_search
{
public:
    route_search(drm_pathfinder_impl &pf, uint32_t mode) : m_pf(pf), m_mode(mode) {}
    route_search(const route_search &) = delete;
    route_search &operator=(const route_search &) = delete;
    ~route_search() { reset(); }

    void hold(const intrusive_ptr<drm_data> &tile)
    {
        if (tile && m_held_set.insert(tile.get()).second)
            m_held.push_back(tile);
    }

    void run(search_node *start, search_node *goal)
    {
        start->cost[0] = 0;
        start->parent[0] = nullptr;
        m_open[0].insert(start);
        goal->cost[1] = 0;
        goal->parent[1] = nullptr;
        m_open[1].insert(goal);
        while (!m_open[0].empty() || !m_open[1].empty())
        {
            phase(0);
            phase(1);
        }
    }

    // Leaves every node the search touched with membership none in both directions.
    void reset()
    {
        for (int d = 0; d < 2; ++d)
        {
            m_open[d].clear();
            m_closed[d].clear();
        }
    }

    search_node *meeting() const { return m_meeting; }
    uint64_t settled() const { return m_settled; }
    std::vector<intrusive_ptr<drm_data>> &held() { return m_held; }

private:
    void phase(int d)
    {
        const int o = 1 - d;
        const bool other_open = !m_open[o].empty();
        const double bound = other_open ? m_open[o].front()->cost[o] : 0.0;
        if (!m_open[d].empty())
            expand(d);
        while (!m_open[d].empty() && (m_open[o].empty() || m_open[d].front()->cost[d] < bound))
            expand(d);
    }

    // The cost of leaving q through its link k in direction d; negative when the link is not usable.
    double link_cost(const search_node *q, uint32_t k, int d) const
    {
        const ORVADRM::link link = q->record.link(k);
        uint32_t a = link.attributes();
        if (d == 1)
            a = (a & ~ORVADRM::attribute_closed) | (link.reverse_closed() ? ORVADRM::attribute_closed : 0);
        if ((a & ~(m_mode & drm_mode_attributes)) != 0)
            return -1;
        const double length = link.length();
        double cost;
        if ((m_mode & drm_mode_time) != 0)
        {
            // A slowdown that would reach a divisor of 0 or less counts as the slowest road.
            const int divisor = int(link.speed_class()) + 5 - int(link.slowdown());
            cost = length / std::max(divisor, 1);
        }
        else
        {
            cost = length * 0.25;
        }
        return cost + turn_cost(q, k, q->parent[d]);
    }

    void relax(search_node *n, double e, search_node *q, int d)
    {
        const ORVAASTAR::membership state = n->state(d);
        if (state == ORVAASTAR::membership::closed)
        {
            if (e >= n->cost[d])
                return;
            m_closed[d].remove(n);
        }
        else if (state == ORVAASTAR::membership::open)
        {
            if (e >= n->cost[d])
                return;
            m_open[d].remove(n);
        }
        n->cost[d] = e;
        n->parent[d] = q;
        m_open[d].insert(n);
    }

    void expand(int d)
    {
        search_node *q = m_open[d].pop_front();
        ++m_settled;
        // Closed before its links are relaxed, so a link or counterpart back to q itself finds it
        // closed at no greater cost instead of putting it in the open set twice.
        m_closed[d].push(q);
        const uint32_t n = q->record.link_count();
        for (uint32_t k = 0; k < n; ++k)
        {
            const double cost = link_cost(q, k, d);
            if (cost < 0)
                continue;
            const double e = q->cost[d] + cost;
            if (m_meeting != nullptr && e > m_total)
                continue;
            relax(q->mesh->node(q->record.link(k).target()), e, q, d);
        }
        if (q->record.counterpart() != ORVADRM::counterpart::none)
        {
            const drm_node other = counterpart_of(m_pf, q, d == 0 ? &m_pf.start : &m_pf.goal);
            if (other)
            {
                hold(other.tile());
                relax(other.get(), q->cost[d], q, d);
            }
        }
        if (q->state(1 - d) == ORVAASTAR::membership::closed)
        {
            const double total = q->cost[0] + q->cost[1] + meeting_turn_cost(q);
            if (m_meeting == nullptr || total < m_total)
            {
                m_meeting = q;
                m_total = total;
            }
        }
    }

    drm_pathfinder_impl &m_pf;
    uint32_t m_mode;
    ORVAASTAR::open_set<search_node> m_open[2]{ORVAASTAR::open_set<search_node>(0),
                                               ORVAASTAR::open_set<search_node>(1)};
    ORVAASTAR::closed_list<search_node> m_closed[2]{ORVAASTAR::closed_list<search_node>(0),
                                                    ORVAASTAR::closed_list<search_node>(1)};
    search_node *m_meeting = nullptr;
    double m_total = -1.0;
    uint64_t m_settled = 0;
    std::vector<intrusive_ptr<drm_data>> m_held;
    std::unordered_set<const drm_data *> m_held_set;
};

// The link a step takes, in route direction; the opposite entry stands in when the record of the
// nearer node lacks it, so that the step still has its geometry.
ORVADRM::link step_link(const search_node *from, const search_node *to)
{
    if (from->mesh != to->mesh)
        return {};
    if (ORVADRM::link link = from->mesh->find_link(from, to))
        return link;
    return from->mesh->find_link(to, from);
}

// Appends the points of the step's link geometry, from `from` to `to`: in stored order when the
// record starts at `from`, else reversed.
void append_step_points(const search_node *from, const search_node *to, latlon_line_t &line)
{
    if (from == nullptr || to == nullptr)
        return;
    const ORVADRM::link link = step_link(from, to);
    if (!link)
        return;
    const ORVADRM::link_data record = from->mesh->tile()->link_data_at(link.geometry_offset());
    if (!record)
        return;
    const size_t m = size_t(record.point_count());
    const bool forward = record.node_a() == from->mesh->index_of(from);
    for (size_t i = 0; i < m; ++i)
        line.push_back(record.point(forward ? i : m - 1 - i));
}

void build_route(drm_path_impl &path, search_node *meeting)
{
    std::vector<drm_route_step> toward_start;
    for (search_node *n = meeting; n->parent[0] != nullptr; n = n->parent[0])
        toward_start.push_back({n->parent[0], n});
    path.steps.assign(toward_start.rbegin(), toward_start.rend());
    for (search_node *n = meeting; n->parent[1] != nullptr; n = n->parent[1])
        path.steps.push_back({n, n->parent[1]});

    latlon_line_t points;
    for (drm_route_step &step : path.steps)
    {
        const ORVADRM::link link = step_link(step.from, step.to);
        if (!link)
            continue;
        step.colour_1 = (link.attributes() & ORVADRM::attribute_colour_1) != 0;
        step.colour_2 = (link.attributes() & ORVADRM::attribute_colour_2) != 0;
        const ORVADRM::link_data record = step.from->mesh->tile()->link_data_at(link.geometry_offset());
        if (!record)
            continue;
        record.points(points);
        const double length = CSpheroid::GRS80().GeodeticDistance(points);
        const double v = 30 + 10 * (std::min(std::max(int(link.speed_class()), 1), 7) - 1);
        path.distance += length;
        path.time += length / (v / 3.6);
    }
}
} // namespace

// --- pathfinder ------------------------------------------------------------------------------------

drm_pathfinder::drm_pathfinder(const intrusive_ptr<dataset_manager_interface> &manager)
{
    if (manager)
        static_cast<intrusive_ptr<drm_pathfinder_impl> &>(*this) =
            new drm_pathfinder_impl(manager->drm_dataset());
}

bool drm_pathfinder::find_init()
{
    if (!*this)
        return false;
    get()->generation = next_generation();
    return true;
}

bool drm_pathfinder::set_callback_func(drm_tile_callback callback, uint64_t user)
{
    if (!*this)
        return false;
    get()->callback = callback;
    get()->user = user;
    return true;
}

ORVADRM::search_node *drm_pathfinder::get_node(const drm_node_id &id) const
{
    if (!*this)
        return nullptr;
    const intrusive_ptr<drm_data> tile = fetch(*get(), id.tile());
    return tile ? tile->mesh().node(id.index) : nullptr;
}

ORVADRM::search_node *drm_pathfinder::get_ref_node(ORVADRM::search_node *node, const latlon *position) const
{
    if (!*this || node == nullptr)
        return nullptr;
    return counterpart_of(*get(), node, position).get();
}

ORVADRM::link_data drm_pathfinder::get_link_data(const drm_node_id &from, const drm_node_id &to) const
{
    if (!*this || from.tile() != to.tile())
        return {};
    const intrusive_ptr<drm_data> tile = fetch(*get(), from.tile());
    if (!tile)
        return {};
    ORVADRM::mesh &mesh = tile->mesh();
    const ORVADRM::link link = mesh.find_link(mesh.node(from.index), mesh.node(to.index));
    return link ? tile->link_data_at(link.geometry_offset()) : ORVADRM::link_data();
}

ORVADRM::link_data drm_pathfinder::get_link_data(const drm_link_data_id &id,
                                                 intrusive_ptr<drm_data> &tile) const
{
    if (!*this)
        return {};
    tile = fetch(*get(), datum_id(id.level, id.x, id.y));
    return tile ? tile->link_data_at(id.offset) : ORVADRM::link_data();
}

drm_point_list *drm_pathfinder::points() const
{
    return *this ? &get()->points : nullptr;
}
drm_point_list *drm_pathfinder::points_start() const
{
    return *this ? &get()->points_start : nullptr;
}
drm_point_list *drm_pathfinder::points_end() const
{
    return *this ? &get()->points_end : nullptr;
}

bool drm_pathfinder::find_nearest_node(const latlon &position, uint32_t mode, drm_node &result) const
{
    if (!*this)
        return false;
    const bool skip_restricted = (mode & 3) == 0;
    search_node *best = nullptr;
    intrusive_ptr<drm_data> best_tile;
    double best_score = 0;
    for_each_nearby_tile(
        *get(), 9, position,
        [&](const intrusive_ptr<drm_data> &tile)
        {
            ORVADRM::mesh &mesh = tile->mesh();
            for (uint32_t i = 0; i < mesh.node_count(); ++i)
            {
                search_node *n = mesh.node(i);
                if (skip_restricted)
                {
                    bool touches = false;
                    for (uint32_t k = 0; k < n->record.link_count() && !touches; ++k)
                        touches = (n->record.link(k).attributes() &
                                   (ORVADRM::attribute_restricted | ORVADRM::attribute_blocked)) != 0;
                    if (touches)
                        continue;
                }
                const latlon p = n->record.position();
                const double score =
                    squared(p.latitude - position.latitude) + squared(p.longitude - position.longitude);
                if (best == nullptr || !(score > best_score))
                {
                    best = n;
                    best_tile = tile;
                    best_score = score;
                }
            }
        });
    if (best == nullptr)
        return false;
    result = drm_node(best);
    return true;
}

bool drm_pathfinder::find_nearest_node(const latlon &position, uint32_t mode, drm_node_id &result) const
{
    drm_node node;
    if (!find_nearest_node(position, mode, node))
        return false;
    result = node.id();
    return true;
}

bool drm_pathfinder::find_nearest_link_data(const latlon &position, uint32_t mode, double,
                                            drm_link_data &result) const
{
    if (!*this)
        return false;
    const uint32_t allowed = mode & drm_mode_attributes;
    auto fits = [allowed](const ORVADRM::link &link) { return link && (link.attributes() & ~allowed) == 0; };
    bool found = false;
    double b = 0;
    intrusive_ptr<drm_data> best_tile;
    ORVADRM::link_data best_record;
    latlon best_point(0, 0);
    int32_t best_index = 0;
    for_each_nearby_tile(
        *get(), 8, position,
        [&](const intrusive_ptr<drm_data> &tile)
        {
            for (uint32_t r = 0; r < tile->link_data_count(); ++r)
            {
                const ORVADRM::link_data record = tile->link_data(r);
                if (found)
                {
                    const double w = std::sqrt(b);
                    const latlon_range box = record.range();
                    if (position.latitude < box.south - w || position.latitude > box.north + w ||
                        position.longitude < box.west - w || position.longitude > box.east + w)
                        continue;
                }
                const ORVADRM::node a = tile->node(record.node_a());
                const ORVADRM::node bn = tile->node(record.node_b());
                if (!fits(a.find_link(record.node_b())) && !fits(bn.find_link(record.node_a())))
                    continue;
                const int32_t m = record.point_count();
                if (m < 2)
                    continue;
                for (int32_t i = 1; i < m; ++i)
                {
                    const latlon q =
                        nearest_on_segment(position, record.point(size_t(i) - 1), record.point(size_t(i)));
                    const double g =
                        squared(q.latitude - position.latitude) + squared(q.longitude - position.longitude);
                    if (!found || g < b)
                    {
                        found = true;
                        b = g;
                        best_tile = tile;
                        best_record = record;
                        best_point = q;
                        best_index = i;
                    }
                }
            }
        });
    if (!found)
        return false;
    result = drm_link_data(best_tile, best_record, best_point, best_index, drm_direction_forward);
    return true;
}

bool drm_pathfinder::find_nearest_link_data(const latlon &position, uint32_t mode, double unused,
                                            drm_link_data_id &result) const
{
    drm_link_data link;
    if (!find_nearest_link_data(position, mode, unused, link))
        return false;
    result = link.id();
    return true;
}

bool drm_pathfinder::find_path(const drm_node_id &start, const drm_node_id &goal, uint32_t mode,
                               drm_path &path)
{
    if (!*this)
        return false;
    drm_pathfinder_impl &pf = *get();
    pf.points.clear();
    pf.points_start.clear();
    pf.points_end.clear();
    const drm_node s(get_node(start));
    const drm_node g(get_node(goal));
    if (!s || !g)
        return false;
    pf.start = s.position();
    pf.goal = g.position();
    if (!path)
        static_cast<intrusive_ptr<drm_path_impl> &>(path) = new drm_path_impl(&pf);
    path.clear();

    route_search search(pf, mode);
    search.hold(s.tile());
    search.hold(g.tile());
    search.run(s.get(), g.get());
    search.reset();
    pf.settled = search.settled();
    if (search.meeting() == nullptr)
        return false;
    build_route(*path, search.meeting());
    path->tiles = std::move(search.held());
    return true;
}

bool drm_pathfinder::intersects(double x0, double y0, double x1, double y1, const point_2<double> &p,
                                const point_2<double> &q)
{
    if ((p.x < x0 && q.x < x0) || (p.y < y0 && q.y < y0) || (p.x > x1 && q.x > x1) || (p.y > y1 && q.y > y1))
        return false;
    auto inside = [&](const point_2<double> &a) { return a.x >= x0 && a.x <= x1 && a.y >= y0 && a.y <= y1; };
    if (inside(p) || inside(q))
        return true;
    // Both ends outside: the segment meets the rectangle where it crosses one of the four border
    // lines strictly between its ends within the other axis's extent. Every line is tried, since a
    // segment may cross x = x0 beside the rectangle and still enter it through y = y1.
    auto crosses = [](double a, double b, double c) { return (a < c && c < b) || (b < c && c < a); };
    for (const double c : {x0, x1})
        if (crosses(p.x, q.x, c))
        {
            const double y = p.y + (q.y - p.y) * (c - p.x) / (q.x - p.x);
            if (y >= y0 && y <= y1)
                return true;
        }
    for (const double c : {y0, y1})
        if (crosses(p.y, q.y, c))
        {
            const double x = p.x + (q.x - p.x) * (c - p.y) / (q.y - p.y);
            if (x >= x0 && x <= x1)
                return true;
        }
    return false;
}

// --- handles made through a pathfinder ----------------------------------------------------------------

drm_node::drm_node(const drm_pathfinder &pathfinder, const drm_node_id &id)
    : drm_node(pathfinder.get_node(id))
{
}

drm_link_data::drm_link_data(const drm_pathfinder &pathfinder, const drm_link_data_id &id)
    : intrusive_ptr(new drm_link_data_impl)
{
    drm_link_data_impl &impl = *get();
    impl.position = id.position;
    impl.index = id.index;
    impl.direction = id.direction;
    impl.record = pathfinder.get_link_data(id, impl.tile);
}

// --- path ------------------------------------------------------------------------------------------

drm_path::drm_path(const drm_pathfinder &pathfinder) : intrusive_ptr(new drm_path_impl(pathfinder.get())) {}

void drm_path::clear()
{
    if (drm_path_impl *impl = get())
    {
        impl->steps.clear();
        impl->tiles.clear();
        impl->distance = 0;
        impl->time = 0;
    }
}

bool drm_path::empty() const
{
    return get() == nullptr || get()->steps.empty();
}
double drm_path::distance() const
{
    return get() != nullptr ? get()->distance : 0.0;
}
double drm_path::time() const
{
    return get() != nullptr ? get()->time : 0.0;
}

void drm_path::polyline(latlon_line_t &line) const
{
    line.clear();
    if (get() == nullptr)
        return;
    for (const drm_route_step &step : get()->steps)
        append_step_points(step.from, step.to, line);
}

void drm_path::polyline(const ORVADRM::search_node *from, const ORVADRM::search_node *to,
                        latlon_line_t &line) const
{
    line.clear();
    append_step_points(from, to, line);
}

bool drm_path::create_colored_linesegs(drm_path_shape_helper &helper) const
{
    if (get() == nullptr)
        return false;
    helper.begin_shape();
    latlon_line_t points;
    for (const drm_route_step &step : get()->steps)
    {
        polyline(step.from, step.to, points);
        if (points.size() < 2)
            continue;
        const uint32_t colour = step.colour_1 ? colour_1 : step.colour_2 ? colour_2 : colour_plain;
        for (size_t i = 1; i < points.size(); ++i)
            helper.add_segment(points[i - 1], colour, points[i], colour);
    }
    helper.end_shape();
    return true;
}
} // namespace ORVA
