// Fortune's sweep against the defining properties of the Voronoi diagram and the Delaunay
// triangulation: every edge point is as far from its two sites as from each other and no other site
// is nearer; no site lies inside a Delaunay triangle's circumcircle; every cell holds its site.
#include "orva/geometry/voronoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ORVA::voronoi
{
namespace
{

double distance(const point_2<double> &p, const indexed_point2d &s)
{
    return std::hypot(p.x - s.x, p.y - s.y);
}

// Checks one point of a Voronoi edge of sites a and b. The sweep handles a site at the next whole
// number at or after its x, so an edge that starts at a site event starts up to one unit off the
// bisector; the other points of an edge are exact.
void expect_on_edge(const point_2<double> &p, const indexed_point2d &a, const indexed_point2d &b,
                    const std::vector<indexed_point2d> &sites, const std::string &where, double quantum)
{
    // The tolerance grows with the distance to absorb rounding, and quantum adds the unit that a
    // start point may be off. Callers pass 1 for a start and 0 for an end: at da = 99 an end may
    // differ by 1e-5.
    const double da = distance(p, a), db = distance(p, b);
    const double tolerance = 1e-7 * (1 + da) + quantum;
    EXPECT_NEAR(da, db, tolerance) << where;
    // The loop covers a and b too. They need no exception, since a lies at da itself and b has
    // just been held to the same tolerance.
    for (const indexed_point2d &s : sites)
        EXPECT_GE(distance(p, s), da - tolerance) << where << " site " << s.index;
}

TEST(Voronoi, ThreeSites)
{
    const std::vector<indexed_point2d> sites = {{0, 0, 0}, {10, 1, 1}, {3, 10, 2}};
    fortune f;
    f.add_sites(sites);
    // The bounds grow by a fifth of the extent, at least 1, to whole numbers.
    EXPECT_EQ(f.bounds().left, -2);
    // Both extents are 10, so a fifth is 2 and each side moves out by 2: 0 becomes -2 and 10
    // becomes 12.
    EXPECT_EQ(f.bounds().bottom, -2);
    EXPECT_EQ(f.bounds().right, 12);
    EXPECT_EQ(f.bounds().top, 12);
    EXPECT_EQ(f.sline(), -2);
    f.process();
    // F is the right bound plus the width and the height of the bounds, 40 here. A finished sweep
    // leaves its line one unit beyond that, at 41.
    const double F = 12 + 14 + 14;
    EXPECT_EQ(f.sline(), F + 1);

    // An edge may name its two sites in either order. minmax puts the smaller index first, so 0-1
    // and 1-0 become the same entry.
    std::set<std::pair<uint64_t, uint64_t>> pairs;
    for (const fortune::segment &s : f.segments())
    {
        pairs.insert(std::minmax(s.first.index, s.second.index));
        expect_on_edge(s.start, s.first, s.second, sites, "start", 1);
        expect_on_edge(s.end, s.first, s.second, sites, "end", 0);
    }
    EXPECT_EQ(pairs, (std::set<std::pair<uint64_t, uint64_t>>{{0, 1}, {0, 2}, {1, 2}}));

    // The vector starts with a triangle of sites that don't exist, so a size of 1 afterwards shows
    // that get_triangles replaces the contents instead of appending.
    std::vector<triangle> triangles{{9, 9, 9}};
    ASSERT_TRUE(f.get_triangles(triangles));
    ASSERT_EQ(triangles.size(), 1u);
    std::set<uint64_t> corners{triangles[0].first, triangles[0].second, triangles[0].third};
    EXPECT_EQ(corners, (std::set<uint64_t>{0, 1, 2}));

    std::vector<polygon_2<point_2<double>>> cells;
    ASSERT_TRUE(f.get_polygons(cells));
    EXPECT_EQ(cells.size(), 3u);
}

TEST(Voronoi, NoSites)
{
    fortune f;
    f.add_sites(std::vector<indexed_point2d>{});
    f.process();
    // The bounds of no sites are (-1, -1, 1, 1), so F = 5.
    EXPECT_EQ(f.sline(), 6.0) << "once beyond F";
    EXPECT_TRUE(f.segments().empty());
    // Both outputs start non-empty: where there is no result, the getters return false and also
    // empty the vector, so that old entries can't pass for a diagram.
    std::vector<triangle> triangles{{1, 2, 3}};
    EXPECT_FALSE(f.get_triangles(triangles));
    EXPECT_TRUE(triangles.empty());
    std::vector<polygon_2<point_2<double>>> cells(2);
    EXPECT_FALSE(f.get_polygons(cells));
    EXPECT_TRUE(cells.empty());
}

TEST(Voronoi, SitesThatAreMovedOrDropped)
{
    // The two leftmost sites share x: the lower one moves one unit left.
    fortune f;
    // Sites 0 and 1 share the smallest x. Site 1 has the lower y and goes to x = 4; sites 2 and 3
    // share x = 9 but aren't leftmost, so they stay.
    f.add_sites(std::vector<indexed_point2d>{{5, 3, 0}, {5, 1, 1}, {9, 2, 2}, {9, 7, 3}});
    ASSERT_EQ(f.q().size(), 4u);
    const fortune::event_node &first = **f.q().begin();
    EXPECT_EQ(first.x, 4);
    EXPECT_EQ(first.y, 1);
    EXPECT_EQ((*std::next(f.q().begin()))->x, 5) << "the other keeps its place";
    EXPECT_EQ((*std::next(f.q().begin(), 2))->x, 9) << "equal x elsewhere changes nothing";
    f.process();
    // The sweep ran on the moved site, so the check for nearer sites needs site 1 at (4, 1), not
    // at the place given to add_sites.
    const std::vector<indexed_point2d> moved = {{5, 3, 0}, {4, 1, 1}, {9, 2, 2}, {9, 7, 3}};
    for (const fortune::segment &s : f.segments())
    {
        expect_on_edge(s.start, s.first, s.second, moved, "start", 1);
        expect_on_edge(s.end, s.first, s.second, moved, "end", 0);
    }

    // A duplicate and sites that would stall the sweep are dropped.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fortune g;
    // Sites 1, 5 and 7 survive. Site 2 repeats site 1, sites 0 and 6 hold a NaN, site 3 is
    // infinite, and the x of site 4 is finite but as large as 2 to the power 48.
    g.add_sites(std::vector<indexed_point2d>{{nan, 0, 0},
                                             {1, 1, 1},
                                             {1, 1, 2},
                                             {std::numeric_limits<double>::infinity(), 3, 3},
                                             {281474976710656.0, 0, 4},
                                             {-3, 4, 5},
                                             {2, nan, 6},
                                             {6, -2, 7}});
    EXPECT_EQ(g.q().size(), 3u);
    // The survivors span x from -3 to 6, so the margin is 9 / 5 = 1.8 and the bound is floor(-4.8)
    // = -5. Dropped sites don't widen the bounds.
    EXPECT_EQ(g.bounds().left, std::floor(-3 - 1.8));
    g.process();
    for (const fortune::segment &s : g.segments())
    {
        // Of two equal sites the first one given stays, so index 1 may appear in an edge and index
        // 2 may not.
        EXPECT_NE(s.first.index, 2u);
        EXPECT_NE(s.second.index, 2u);
    }
    std::vector<triangle> triangles;
    ASSERT_TRUE(g.get_triangles(triangles));
    EXPECT_EQ(triangles.size(), 1u);
}

// The same seed gives the same sites within one standard library. Indices start at 100, so code
// that confuses a site's index with its position shows up; the position is index - 100.
std::vector<indexed_point2d> random_sites(unsigned seed, size_t count, double size)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> coordinate(0, size);
    std::vector<indexed_point2d> sites;
    for (size_t i = 0; i < count; ++i)
        sites.push_back(indexed_point2d{coordinate(random), coordinate(random), 100 + i});
    return sites;
}

// Moves p to the origin and takes the sign of the in-circle determinant, which is positive for a
// point inside if a, b, c run counter-clockwise and negative if they run clockwise. For (0, 0),
// (1, 0), (0, 1) and p = (0.5, 0.5), orientation is 1 and det is 0.5, so p is inside.
bool in_circumcircle(const indexed_point2d &a, const indexed_point2d &b, const indexed_point2d &c,
                     const indexed_point2d &p)
{
    const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y, cx = c.x - p.x, cy = c.y - p.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orientation = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // The threshold grows with the fourth power of the lengths, as det does, so a point that is on
    // the circle up to rounding doesn't count as inside, whatever the size of the site area.
    const double scale = 1e-9 * (ax * ax + ay * ay) * (bx * bx + by * by + cx * cx + cy * cy);
    return orientation > 0 ? det > scale : det < -scale;
}

// Counts how often a ray from (x, y) towards larger x crosses the outline; an odd count means
// inside. j trails i by one and starts at the last corner, which closes the outline.
bool inside_polygon(const polygon_2<point_2<double>> &poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const point_2<double> &a = poly[i], &b = poly[j];
        // An edge counts if exactly one end lies above y. This rules out horizontal edges before
        // the division by b.y - a.y and keeps a corner at exactly y from counting twice where the
        // outline passes through it.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

TEST(Voronoi, RandomSitesKeepTheDefiningProperties)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        const std::vector<indexed_point2d> sites = random_sites(seed, 60, 100000);
        fortune f;
        f.add_sites(sites);
        f.process();
        EXPECT_EQ(f.sline(), std::floor(f.sline()));
        ASSERT_FALSE(f.segments().empty());
        for (const fortune::segment &s : f.segments())
        {
            const std::string where = "seed " + std::to_string(seed) + " sites " + std::to_string(s.first.index) +
                                      "," + std::to_string(s.second.index);
            expect_on_edge(s.start, s.first, s.second, sites, where + " start", 1);
            expect_on_edge(s.end, s.first, s.second, sites, where + " end", 0);
        }

        std::vector<triangle> triangles;
        ASSERT_TRUE(f.get_triangles(triangles));
        // A triangulation of n points in general position with h on the hull has 2n - 2 - h
        // triangles; at most 2n - 5.
        EXPECT_GE(triangles.size(), sites.size() / 2) << seed;
        // For 60 sites the limits are 30 and 115 triangles.
        EXPECT_LE(triangles.size(), 2 * sites.size() - 5) << seed;
        for (const triangle &t : triangles)
        {
            const indexed_point2d &a = sites[t.first - 100], &b = sites[t.second - 100], &c = sites[t.third - 100];
            for (const indexed_point2d &p : sites)
            {
                // The corners lie on the circle themselves, so testing them would measure nothing
                // but rounding.
                if (p.index == t.first || p.index == t.second || p.index == t.third)
                    continue;
                EXPECT_FALSE(in_circumcircle(a, b, c, p)) << "seed " << seed << " site " << p.index;
            }
        }

        std::vector<polygon_2<point_2<double>>> cells;
        ASSERT_TRUE(f.get_polygons(cells));
        // At least 54 of the 60 cells have to come back; the test doesn't insist on all of them.
        EXPECT_GE(cells.size(), sites.size() * 9 / 10) << seed;
        for (const polygon_2<point_2<double>> &cell : cells)
        {
            size_t held = 0;
            for (const indexed_point2d &s : sites)
                held += inside_polygon(cell, s.x, s.y) ? 1 : 0;
            EXPECT_EQ(held, 1u) << "seed " << seed;
            for (const point_2<double> &p : cell)
            {
                // Only x is held to the bounds here; y isn't checked.
                EXPECT_GE(p.x, f.bounds().left - 1e-9);
                EXPECT_LE(p.x, f.bounds().right + 1e-9);
            }
        }
    }
}

TEST(Voronoi, SteppingGivesTheSameDiagram)
{
    const std::vector<indexed_point2d> sites = random_sites(7, 25, 50);
    fortune whole;
    whole.add_sites(sites);
    whole.process();
    fortune stepped;
    stepped.add_sites(sites);
    // Guards against a sweep that doesn't end: if single_step keeps returning true, the test fails
    // at 100000 steps instead of hanging.
    size_t steps = 0;
    while (stepped.single_step())
    {
        EXPECT_EQ(stepped.sline(), std::floor(stepped.sline()));
        ASSERT_LT(++steps, 100000u);
    }
    std::vector<triangle> a, b;
    ASSERT_TRUE(whole.get_triangles(a));
    ASSERT_TRUE(stepped.get_triangles(b));
    // As sets of corner sets, the triangles compare equal whatever order they come in and
    // whichever corner is named first.
    std::set<std::set<uint64_t>> ta, tb;
    for (const triangle &t : a)
        ta.insert({t.first, t.second, t.third});
    for (const triangle &t : b)
        tb.insert({t.first, t.second, t.third});
    EXPECT_EQ(ta, tb);
}

TEST(Voronoi, CopiesAndClear)
{
    const std::vector<indexed_point2d> sites = random_sites(11, 12, 100);
    fortune f;
    f.add_sites(sites);
    // Five events for twelve sites leave the sweep unfinished, so the copy below is taken while
    // events are still queued.
    for (int i = 0; i < 5; ++i)
        f.process_next_event();
    {
        // A copy shares the beach line; letting it go leaves the original whole.
        const fortune copy(f);
        EXPECT_EQ(copy.arcs().first.get(), f.arcs().first.get());
        EXPECT_EQ(copy.q().size(), f.q().size());
    }
    f.process();
    const size_t segments = f.segments().size();
    ASSERT_GT(segments, 0u);
    // Sweeps the same sites with no copy in between. An equal number of edges shows that
    // destroying the copy took nothing from f.
    fortune reference;
    reference.add_sites(sites);
    reference.process();
    EXPECT_EQ(segments, reference.segments().size());

    fortune moved(std::move(f));
    EXPECT_EQ(moved.segments().size(), segments);
    EXPECT_TRUE(f.segments().empty());
    // The reference turns the next line into a self-assignment. An assignment that cleared its
    // target before copying would lose the edges here.
    fortune &self = moved;
    moved = self;
    EXPECT_EQ(moved.segments().size(), segments);

    const rect_2<double> bounds = moved.bounds();
    moved.clear();
    EXPECT_TRUE(moved.segments().empty());
    EXPECT_TRUE(moved.q().empty());
    EXPECT_FALSE(moved.arcs().first);
    // clear drops the edges, the queue and the beach line but keeps the bounds.
    EXPECT_EQ(moved.bounds().right, bounds.right);
}

// Records what the canvas draws.
struct recording_device : canvas_device
{
    // One string per call in the order made, so a test can compare order, shapes and colours at
    // once. Colours are in decimal: 0xff00ff becomes 16711935.
    std::vector<std::string> calls;
    void fill_ellipse(const rect2i &b, uint32_t brush) override
    {
        calls.push_back("fill_ellipse " + text(b) + " " + std::to_string(brush));
    }
    void outline_ellipse(const rect2i &b) override { calls.push_back("ellipse " + text(b)); }
    void outline_rectangle(const rect2i &b) override { calls.push_back("rectangle " + text(b)); }
    void line(const point2i &a, const point2i &b, uint32_t pen) override
    {
        calls.push_back("line " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
                        std::to_string(b.y) + " " + std::to_string(pen));
    }
    void fill_polygon(const point2i *, size_t count, uint32_t brush) override
    {
        calls.push_back("polygon " + std::to_string(count) + " " + std::to_string(brush));
    }
    static std::string text(const rect2i &r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
};

TEST(Voronoi, Canvas)
{
    recording_device device;
    // 100 by 50 units fit into 400 by 400 pixels at 4 pixels a unit, the smaller of 400 / 100 and
    // 400 / 50. The drawing is then 400 by 200.
    const canvas c(&device, rect_2<double>{0, 0, 100, 50}, rect2i{0, 0, 400, 400});
    EXPECT_EQ(c.scale(), 4);
    EXPECT_EQ(c.rect().left, 0);
    EXPECT_EQ(c.rect().top, 0);
    EXPECT_EQ(c.rect().right, 400);
    EXPECT_EQ(c.rect().bottom, 200);
    // Plane y grows upwards and device y downwards: y = 50 goes to row 0 and y = 0 to row 200. d2g
    // reverses this, so row 100 is 50 - 100 / 4 = 25.
    const point2i top_left = c.g2d(point_2<double>{0, 50});
    EXPECT_EQ(top_left.x, 0);
    EXPECT_EQ(top_left.y, 0);
    const point2i bottom_right = c.g2d(point_2<double>{100, 0});
    EXPECT_EQ(bottom_right.x, 400);
    EXPECT_EQ(bottom_right.y, 200);
    const point_2<double> back = c.d2g(point2i{200, 100});
    EXPECT_EQ(back.x, 50);
    EXPECT_EQ(back.y, 25);

    // (10, 40) lands on pixel (40, 40). The marker reaches 3 pixels each way; the circle's radius
    // of 2.6 units is 10.4 pixels, which gives 30 to 50.
    c.marker(point_2<double>{10, 40}, 0x0000ff);
    c.circle(point_2<double>{10, 40}, 2.6);
    // The flip doesn't reorder the edges: y = 0 becomes 200 in the top field and y = 10 becomes
    // 160 in the bottom field, so top is the larger number.
    c.rectangle(rect_2<double>{0, 0, 10, 10});
    c.line(point_2<double>{0, 0}, point_2<double>{1, 1}, 0xff00ff);
    const point_2<double> triangle_points[3] = {{0, 0}, {1, 0}, {0, 1}};
    c.polygon(triangle_points, 3, 0xffff);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"fill_ellipse 37,37,43,43 255", "ellipse 30,30,50,50",
                                                       "rectangle 0,200,40,160", "line 0,200 4,196 16711935",
                                                       "polygon 3 65535"}));

    // Painting the finished diagram draws its edges in the Voronoi and Delaunay colours.
    fortune f;
    f.add_sites(std::vector<indexed_point2d>{{0, 0, 0}, {10, 1, 1}, {3, 10, 2}});
    f.process();
    device.calls.clear();
    // With these flags paint makes one call for the bounds and then one per segment. The bounds
    // are 14 units wide on 140 pixels, hence 0 to 140.
    f.paint(canvas(&device, f.bounds(), rect2i{0, 0, 140, 140}), 1 | 0x40);
    ASSERT_EQ(device.calls.size(), 1 + f.segments().size());
    EXPECT_EQ(device.calls[0], "rectangle 0,140,140,0");
    for (size_t i = 1; i < device.calls.size(); ++i)
        EXPECT_NE(device.calls[i].find(" 16711935"), std::string::npos) << device.calls[i];
    // Midway the beach line and the queue paint too.
    fortune g;
    g.add_sites(std::vector<indexed_point2d>{{0, 0, 0}, {10, 1, 1}, {3, 10, 2}});
    g.process_next_event();
    g.process_next_event();
    device.calls.clear();
    g.paint(canvas(&device, g.bounds(), rect2i{0, 0, 140, 140}), 0xff);
    EXPECT_GT(device.calls.size(), 4u);
}

} // namespace
} // namespace ORVA::voronoi
