// The Voronoi diagram and the Delaunay triangulation of plane sites by Fortune's sweep-line method
// (S. Fortune, "A sweepline algorithm for Voronoi diagrams", Algorithmica 2, 1987). The sweep
// line is vertical and moves towards increasing x, always to whole numbers; the beach line is a
// sequence of parabolic arcs x(y) ordered by increasing y. Every finished Voronoi edge is recorded
// with the two sites it separates, so one record list yields the Voronoi edges, the Delaunay
// edges, the Delaunay triangles and the Voronoi cells.
//
// A builder runs on the caller's thread and keeps no global state. Copies share the queued
// events and the beach line; only the last builder holding a beach line takes it apart.
#pragma once

#include "orva/geometry/values.h"

#include <orva/geodata/intrusive_ptr.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace ORVA
{

// A plane polygon: its corners in order, the closing edge implied.
template <class P> using polygon_2 = std::vector<P>;

namespace voronoi
{

// A site and the caller's index for it.
struct indexed_point2d
{
    double x;
    double y;
    uint64_t index;
};

// A Delaunay triangle by site indices.
struct triangle
{
    uint64_t first;
    uint64_t second;
    uint64_t third;
};

// What a canvas draws on: device coordinates (y down), colours as 0x00BBGGRR. The outlines use the
// device's current pen; the user interface's drawing context implements it.
class canvas_device
{
public:
    virtual ~canvas_device() = default;
    virtual void fill_ellipse(const rect2i &box, uint32_t brush) = 0;
    virtual void outline_ellipse(const rect2i &box) = 0;
    virtual void outline_rectangle(const rect2i &box) = 0;
    // A solid pen of width 0.
    virtual void line(const point2i &from, const point2i &to, uint32_t pen) = 0;
    virtual void fill_polygon(const point2i *points, size_t count, uint32_t brush) = 0;
};

// A world rectangle shown in a device rectangle at one scale (device units per world unit).
class canvas
{
public:
    // The scale that fits the whole world rectangle; the device rectangle shrinks to the world's
    // aspect from its left top corner.
    canvas(canvas_device *device, const rect_2<double> &world, const rect2i &device_rect);
    canvas(const canvas &) = default;
    canvas &operator=(const canvas &) = default;

    const rect2i &rect() const { return m_device_rect; }
    const rect_2<double> &bounds() const { return m_world; }
    double scale() const { return m_scale; }

    point2i g2d(const point_2<double> &p) const;
    // left and top from the rectangle's left and lower y, right and bottom from its right and
    // upper y.
    rect2i g2d(const rect_2<double> &r) const;
    point_2<double> d2g(const point2i &p) const;

    void marker(const point_2<double> &p, uint32_t colour) const;
    void circle(const point_2<double> &centre, double radius) const;
    void rectangle(const rect_2<double> &r) const;
    void line(const point_2<double> &from, const point_2<double> &to, uint32_t colour) const;
    void polygon(const point_2<double> *points, size_t count, uint32_t colour) const;

private:
    canvas_device *m_device;
    rect_2<double> m_world;
    rect2i m_device_rect;
    double m_scale;
};

class fortune
{
public:
    // One finished Voronoi edge and the two sites it separates (their Delaunay edge).
    struct segment
    {
        indexed_point2d first;
        indexed_point2d second;
        point_2<double> start;
        point_2<double> end;
    };

    class event_node;
    struct arc;

    // Queued events by x, then y; equal positions keep their order of arrival.
    struct event_order
    {
        bool operator()(const intrusive_ptr<event_node> &a, const intrusive_ptr<event_node> &b) const;
    };
    using event_queue = std::multiset<intrusive_ptr<event_node>, event_order>;

    class event_node : public reference_counter_impl<event_node>
    {
    public:
        event_node(double x, double y) : x(x), y(y) {}
        virtual void process(fortune &f) = 0;
        virtual void paint(const canvas &c, int flags) const = 0;
        virtual ~event_node() = default;

        double x;
        double y;
    };

    class site_event_node : public event_node
    {
    public:
        explicit site_event_node(const indexed_point2d &site) : event_node(site.x, site.y), index(site.index) {}
        // Inserts the site into the beach line at the sweep position.
        void process(fortune &f) override;
        // Flag 4: a white marker at the site.
        void paint(const canvas &c, int flags) const override;

        uint64_t index;
    };

    class circle_event_node : public event_node
    {
    public:
        circle_event_node(const intrusive_ptr<arc> &vanishing, double centre_x, double centre_y, double radius)
            : event_node(centre_x + radius, centre_y), vanishing_arc(vanishing), r(radius)
        {
        }
        // Removes the arc at the circle's centre.
        void process(fortune &f) override;
        // Flag 8: a white marker at the event and the circle around its centre.
        void paint(const canvas &c, int flags) const override;

        intrusive_ptr<arc> vanishing_arc;
        double r;
    };

    // One arc of the beach line; its edge runs along its upper breakpoint, with the next arc.
    struct arc : reference_counter_impl<arc>
    {
        arc *prev = nullptr;
        intrusive_ptr<arc> next;
        indexed_point2d site{};
        intrusive_ptr<circle_event_node> event;
        point_2<double> edge_start{0, 0};
        bool edge_open = false;
        // The parabola x = L - ((a y + b) y + c) at the sweep position coefficient_sweep.
        double a = 0, b = 0, c = 0;
        double coefficient_sweep = 1.7976931348623157e308;

        // Recomputes the coefficients when the sweep position differs from the cached one.
        void update(double sweep);
        double x_at(double y) const { return coefficient_sweep - ((a * y + b) * y + c); }
    };

    // The beach line from the lowest y up.
    struct arc_list
    {
        intrusive_ptr<arc> first;
    };

    fortune() = default;
    fortune(const fortune &o);
    fortune(fortune &&o);
    fortune &operator=(const fortune &o);
    fortune &operator=(fortune &&o);
    ~fortune();

    // Queues the sites: the bounds grow to include every site, a site at the position of one
    // already queued is dropped, and so is one with a coordinate that is not finite or of
    // magnitude 2^48 or more, where whole-number sweep steps no longer advance.
    template <class Range> void add_sites(const Range &sites)
    {
        bool first = true;
        for (const indexed_point2d &p : sites)
        {
            if (!acceptable(p))
                continue;
            if (first)
                init_bounds(p);
            first = false;
            update_bounds(p, p.index);
        }
        finish_bounds();
    }

    // Advances the sweep by one unit and handles the events passed; true while work remains.
    bool single_step();
    // Handles the next event, or finishes the sweep; false when nothing remains.
    bool process_next_event();
    void process();
    void add_seg(const indexed_point2d &first, const indexed_point2d &second, const point_2<double> &start,
                 const point_2<double> &end);
    // Removes the segments, the beach line and the queue; the bounds and the sweep position stay.
    void clear();

    // Flags: 1 Voronoi edges, 2 Delaunay edges and open edges, 4 queued sites, 8 queued circles,
    // 0x10 parabolas, 0x20 the sweep line, 0x40 the bounds, 0x80 the beach line's sites.
    void paint(const canvas &c, int flags) const;
    // False when there are no segments.
    bool get_triangles(std::vector<triangle> &out) const;
    // The Voronoi cells cut to the bounds; false when there are no segments.
    bool get_polygons(std::vector<polygon_2<point_2<double>>> &out) const;

    const event_queue &q() const { return m_queue; }
    const arc_list &arcs() const { return m_arcs; }
    double sline() const { return m_sline; }
    const rect_2<double> &bounds() const { return m_bounds; }
    const std::vector<segment> &segments() const { return m_segments; }

    static bool acceptable(const indexed_point2d &p)
    {
        constexpr double limit = 281474976710656.0; // 2^48
        return std::fabs(p.x) < limit && std::fabs(p.y) < limit;
    }

private:
    void init_bounds(const indexed_point2d &p);
    void update_bounds(const indexed_point2d &p, uint64_t index);
    void finish_bounds();

    void handle(const intrusive_ptr<event_node> &e);
    double final_sweep() const;
    void insert_site(const indexed_point2d &site);
    void remove_arc(const intrusive_ptr<arc> &a, const point_2<double> &centre);
    void recompute_circle(const intrusive_ptr<arc> &a);
    void drop_event(arc &a);
    void test_open_edges();
    void unlink_beach();
    void release_beach();
    void share(const fortune &o);

    event_queue m_queue;
    arc_list m_arcs;
    double m_sline = 0;
    rect_2<double> m_bounds{0, 0, 0, 0};
    std::vector<segment> m_segments;
    // Shared by the builders that share the beach line.
    std::shared_ptr<char> m_beach_owner = std::make_shared<char>(0);
};

} // namespace voronoi
} // namespace ORVA
