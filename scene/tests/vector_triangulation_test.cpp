// The vector fills' triangulation against hand-worked rings: areas (analytic), orientation, no
// triangle over a gap, the split at a border touch, and rings that fail adding nothing.
#include "vector_triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace vector_triangulation_tests
{
namespace
{
using namespace ORVA;
using namespace ORVA::detail;
using tri = triplet<uint32_t>;

// Points from (x = longitude, y = latitude) pairs.
std::vector<latlon> ring(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<latlon> r;
    for (const auto &[x, y] : xy)
        r.emplace_back(y, x);
    return r;
}

std::vector<uint32_t> all(const std::vector<latlon> &r)
{
    std::vector<uint32_t> i(r.size());
    std::iota(i.begin(), i.end(), 0u);
    return i;
}

// Twice the signed area in the (longitude, latitude) plane: positive counter-clockwise.
double twice_area(const std::vector<latlon> &p, const tri &t)
{
    const latlon &a = p[t.first], &b = p[t.second], &c = p[t.third];
    return (b.longitude - a.longitude) * (c.latitude - a.latitude) -
           (c.longitude - a.longitude) * (b.latitude - a.latitude);
}

bool covers(const std::vector<latlon> &p, const std::vector<tri> &ts, double x, double y)
{
    for (const tri &t : ts)
    {
        const latlon q(y, x);
        const latlon v[3] = {p[t.first], p[t.second], p[t.third]};
        double s[3];
        for (int k = 0; k < 3; ++k)
        {
            const latlon &a = v[k], &b = v[(k + 1) % 3];
            s[k] = (b.longitude - a.longitude) * (q.latitude - a.latitude) -
                   (q.longitude - a.longitude) * (b.latitude - a.latitude);
        }
        if (s[0] > 0 && s[1] > 0 && s[2] > 0)
            return true;
    }
    return false;
}

double total_area(const std::vector<latlon> &p, const std::vector<tri> &ts)
{
    double a = 0;
    for (const tri &t : ts)
    {
        EXPECT_GE(twice_area(p, t), 0) << "every triangle keeps the ring's counter-clockwise turn";
        a += twice_area(p, t) / 2;
    }
    return a;
}

TEST(VectorTriangulation, EarClippingCoversTheRing)
{
    struct ring_case
    {
        const char *name;
        std::vector<latlon> points;
        double area;
        std::vector<std::pair<double, double>> outside; // points in the ring's hull but not in it
    };
    const ring_case table[] = {
        {"square", ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1.0, {}},
        {"L shape", ring({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 3.0, {{1.5, 1.5}}},
        {"comb",
         ring({{0, 0},
               {5, 0},
               {5, 2},
               {4, 2},
               {4, 1},
               {3, 1},
               {3, 2},
               {2, 2},
               {2, 1},
               {1, 1},
               {1, 2},
               {0, 2}}),
         8.0, // 5 x 2 less two unit notches
         {{1.5, 1.5}, {3.5, 1.5}}},
        {"collinear point", ring({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}), 2.0, {}},
    };
    for (const ring_case &c : table)
    {
        std::vector<uint32_t> indices = all(c.points);
        std::vector<tri> triangles;
        ASSERT_TRUE(triangulate_polygon(c.points.data(), indices, triangles)) << c.name;
        EXPECT_EQ(indices.size(), 2u) << c.name;
        EXPECT_EQ(triangles.size(), c.points.size() - 2) << c.name;
        EXPECT_NEAR(total_area(c.points, triangles), c.area, 1e-12) << c.name;
        for (const auto &[x, y] : c.outside)
            EXPECT_FALSE(covers(c.points, triangles, x, y)) << c.name << " " << x << "," << y;
    }
}

TEST(VectorTriangulation, ClockwiseRingsFailAndTheBorderVariantAddsNothing)
{
    const std::vector<latlon> cw = ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    std::vector<uint32_t> indices = all(cw);
    std::vector<tri> triangles;
    EXPECT_FALSE(triangulate_polygon(cw.data(), indices, triangles));
    indices = all(cw);
    triangles = {{7, 8, 9}};
    EXPECT_FALSE(triangulate_border_polygon(cw.data(), indices, latlon_range(0, 0, 1, 1), triangles));
    ASSERT_EQ(triangles.size(), 1u) << "what was there before stays, nothing is added";
    EXPECT_EQ(triangles[0].first, 7u);
}

TEST(VectorTriangulation, BorderTouchSplitsTheRing)
{
    // Two unit squares joined by a zero-width run along the range's south border (latitude 0), as
    // cutting a U-shaped area to the tile leaves them: ring (0,0) (4,0) (4,1) (3,1) (3,0) (1,0)
    // (1,1) (0,1). Point (3,0) lies on the border edge (0,0)-(4,0).
    const std::vector<latlon> p = ring({{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 0}, {1, 0}, {1, 1}, {0, 1}});
    const latlon_range range(0, -1, 5, 5);

    std::vector<uint32_t> first, second;
    split_ring(all(p), 0, 4, first, second);
    EXPECT_EQ(first, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(second, (std::vector<uint32_t>{4, 5, 6, 7, 0}));

    std::vector<uint32_t> indices = all(p);
    std::vector<tri> triangles;
    ASSERT_TRUE(triangulate_border_polygon(p.data(), indices, range, triangles));
    EXPECT_NEAR(total_area(p, triangles), 2.0, 1e-12);
    EXPECT_FALSE(covers(p, triangles, 2.0, 0.5)) << "nothing over the gap between the squares";
    EXPECT_TRUE(covers(p, triangles, 0.3, 0.6));
    EXPECT_TRUE(covers(p, triangles, 3.3, 0.6));

    // The same ring away from the border is not split (the touch is not on the range's edge).
    const latlon_range elsewhere(-1, -1, 5, 5);
    indices = all(p);
    std::vector<tri> unsplit;
    triangulate_border_polygon(p.data(), indices, elsewhere, unsplit);
    std::vector<uint32_t> plain = all(p);
    std::vector<tri> clipped;
    const bool ok = triangulate_polygon(p.data(), plain, clipped);
    EXPECT_EQ(unsplit.size(), ok ? clipped.size() : 0u);
}
} // namespace

} // namespace vector_triangulation_tests
