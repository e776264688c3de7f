// The polygon tessellator on rings with holes and crossing edges, checked through invariants
// (areas, index ranges, nothing inside holes), never through the order GLU happens to choose; and
// the primitive-to-triangle conversion by itself.
#include <orva/scene/tesselator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tesselator_tests
{
namespace
{
using namespace ORVA;
using tri = triplet<size_t>;

std::vector<point_2<double>> square(double x0, double y0, double side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

double signed_area(const std::vector<point_2<double>> &p, const tri &t)
{
    const point_2<double> &a = p[t.first], &b = p[t.second], &c = p[t.third];
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

bool inside(const std::vector<point_2<double>> &p, const tri &t, point_2<double> q)
{
    const point_2<double> &a = p[t.first], &b = p[t.second], &c = p[t.third];
    auto side = [&q](const point_2<double> &u, const point_2<double> &v)
    { return (v.x - u.x) * (q.y - u.y) - (q.x - u.x) * (v.y - u.y); };
    const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

TEST(Tesselator, SquareWithHoleCoversTheRingAreaAndNothingInsideTheHole)
{
    CTesselator t;
    ASSERT_TRUE(t.begin());
    ASSERT_TRUE(t.addRing(square(0, 0, 4)));
    ASSERT_TRUE(t.addRing(square(1, 1, 2))); // same orientation: odd winding still makes it a hole
    ASSERT_TRUE(t.finish());
    std::vector<point_2<double>> points;
    std::vector<tri> triangles;
    ASSERT_TRUE(t.getTriangles(points, triangles));
    ASSERT_EQ(points.size(), 8u); // no edge crosses: no combined vertex
    double area = 0;
    for (const tri &x : triangles)
    {
        ASSERT_LT(x.first, points.size());
        ASSERT_LT(x.second, points.size());
        ASSERT_LT(x.third, points.size());
        area += std::abs(signed_area(points, x));
        for (point_2<double> q : {point_2<double>{2, 2}, {1.5, 2.5}, {2.9, 1.1}})
            EXPECT_FALSE(inside(points, x, q));
    }
    EXPECT_NEAR(area, 16.0 - 4.0, 1e-12);

    // The same object takes the next polygon, in 3-D with float input: z is kept.
    ASSERT_TRUE(t.begin());
    ASSERT_TRUE(t.addRing(std::vector<point_3<float>>{{0, 0, 5}, {2, 0, 5}, {0, 2, 5}}));
    ASSERT_TRUE(t.finish());
    std::vector<point_3<double>> points3;
    ASSERT_TRUE(t.getTriangles(points3, triangles));
    ASSERT_EQ(points3.size(), 3u);
    ASSERT_EQ(triangles.size(), 1u);
    for (const point_3<double> &p : points3)
        EXPECT_EQ(p.z, 5.0);
    // The 2-D form of the same result drops z.
    ASSERT_TRUE(t.getTriangles(points, triangles));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 2.0);
    EXPECT_EQ(points[2].y, 2.0);
}

TEST(Tesselator, BowTieGetsACombinedVertexAfterTheRingPoints)
{
    CTesselator t;
    ASSERT_TRUE(t.begin());
    ASSERT_TRUE(t.addRing(std::vector<point_2<float>>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
    ASSERT_TRUE(t.finish());
    std::vector<point_2<double>> points;
    std::vector<tri> triangles;
    ASSERT_TRUE(t.getTriangles(points, triangles));
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[4].x, 1.0, 1e-12);
    EXPECT_NEAR(points[4].y, 1.0, 1e-12);
    double area = 0;
    bool uses_crossing = false;
    for (const tri &x : triangles)
    {
        area += std::abs(signed_area(points, x));
        uses_crossing = uses_crossing || x.first == 4 || x.second == 4 || x.third == 4;
    }
    EXPECT_NEAR(area, 2.0, 1e-12); // two triangles of base 2 and height 1
    EXPECT_TRUE(uses_crossing);
}

TEST(Tesselator, NoResultBeforeBeginOrAfterAFailedPolygon)
{
    const std::vector<point_2<double>> keep_points{{7, 7}};
    const std::vector<tri> keep_triangles{{1, 2, 3}};
    std::vector<point_2<double>> points = keep_points;
    std::vector<tri> triangles = keep_triangles;

    CTesselator fresh;
    EXPECT_FALSE(fresh.addRing(square(0, 0, 1)));
    EXPECT_FALSE(fresh.finish());
    EXPECT_FALSE(fresh.getTriangles(points, triangles));

    // A coordinate beyond GLU's limit is reported (GLU_TESS_COORD_TOO_LARGE): the polygon fails,
    // and the next begin starts afresh on the same object.
    CTesselator failed;
    ASSERT_TRUE(failed.begin());
    ASSERT_TRUE(failed.addRing(std::vector<point_2<double>>{{0, 0}, {1e200, 0}, {0, 1}}));
    EXPECT_FALSE(failed.finish());
    EXPECT_FALSE(failed.getTriangles(points, triangles));
    ASSERT_TRUE(failed.begin());
    ASSERT_TRUE(failed.addRing(square(0, 0, 1)));
    EXPECT_TRUE(failed.finish());
    std::vector<point_2<double>> good;
    std::vector<tri> good_triangles;
    EXPECT_TRUE(failed.getTriangles(good, good_triangles));
    EXPECT_EQ(good_triangles.size(), 2u);

    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 7.0);
    EXPECT_EQ(triangles[0].second, 2u);
}

TEST(Tesselator, PrimitivesBecomeTriangles)
{
    struct conversion
    {
        std::vector<uint64_t> primitive;
        std::vector<tri> triangles;
    };
    const conversion table[] = {
        {{4, 0, 1, 2, 3, 4, 5, 6}, {{0, 1, 2}, {3, 4, 5}}},      // an incomplete triple is dropped
        {{5, 0, 1, 2, 3, 4}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}}, // odd strip triangles swapped
        {{6, 9, 1, 2, 3}, {{9, 1, 2}, {9, 2, 3}}},               // fans share the first vertex
        {{5, 0, 1}, {}},                                         // too short for a triangle
        {{2, 0, 1, 2}, {}},                                      // a line loop gives none
        {{4}, {}},
    };
    for (const conversion &c : table)
    {
        std::vector<tri> out{{7, 7, 7}};
        CTesselatorImpl::appendTriangles(c.primitive, out);
        ASSERT_EQ(out.size(), c.triangles.size() + 1) << "type " << c.primitive[0];
        for (size_t i = 0; i < c.triangles.size(); ++i)
        {
            EXPECT_EQ(out[i + 1].first, c.triangles[i].first);
            EXPECT_EQ(out[i + 1].second, c.triangles[i].second);
            EXPECT_EQ(out[i + 1].third, c.triangles[i].third);
        }
    }
}
} // namespace

} // namespace tesselator_tests
