// Douglas-Peucker reduction and densification.
#include "orva/geometry/lines.h"
#include "orva/geometry/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace ORVA
{
namespace
{

TEST(Simplification, PlanarReduction)
{
    latlon_line_t out;
    latlon_line_t{{0, 0}, {0.001, 0.5}, {0, 1}}.simplify(out, 0.01, -1);
    EXPECT_EQ(out, (latlon_line_t{{0, 0}, {0, 1}})) << "the middle vertex lies within the tolerance";
    latlon_line_t{{0, 0}, {0.1, 0.5}, {0, 1}}.simplify(out, 0.01, -1);
    EXPECT_EQ(out.size(), 3u);

    // A straight run along a parallel: the axis rule keeps the ends of every segment longer than the
    // axis length, and a negative length turns it off.
    const latlon_line_t parallel{{0, 0}, {0, 1}, {0, 2}};
    struct row
    {
        double axis;
        size_t kept;
    };
    for (const row r : {row{0, 3}, row{0.5, 3}, row{1, 2}, row{-1, 2}})
    {
        parallel.simplify(out, 0.1, r.axis);
        EXPECT_EQ(out.size(), r.kept) << r.axis;
    }

    // Short lines are copied.
    latlon_line_t{{0, 0}, {5, 5}}.simplify(out, 100, -1);
    EXPECT_EQ(out.size(), 2u);
}

TEST(Simplification, RingReductionSplitsAtFarthestVertexFirst)
{
    // The vertices between the ends lie within the tolerance of the line through the ends, so a line
    // keeps only its ends; a ring keeps the farthest of them whatever its distance.
    const latlon_line_t thin{{0, 0}, {0.5, 0.01}, {1, 0.002}, {1.5, 0.01}};
    latlon_line_t out;
    thin.simplify(out, 0.1, -1);
    EXPECT_EQ(out.size(), 2u);
    thin.simplify_polygon(out, 0.1, -1);
    EXPECT_EQ(out, (latlon_line_t{{0, 0}, {0.5, 0.01}, {1.5, 0.01}}));
    latlon_line_t{{0, 0}, {1, 1}, {2, 0}}.simplify_polygon(out, 10, -1);
    EXPECT_EQ(out.size(), 3u) << "a triangle is copied";

    // A zig-zag within the tolerance keeps its ends only, one beyond it every vertex.
    latlon_line_t zigzag;
    for (int i = 0; i < 2000; ++i)
        zigzag.emplace_back((i % 2) * 1e-6, i * 1e-3);
    zigzag.simplify(out, 1e-5, -1);
    EXPECT_EQ(out.size(), 2u);
    zigzag.simplify(out, 1e-7, -1);
    EXPECT_EQ(out.size(), zigzag.size());
}

TEST(Simplification, ThreeDimensionalReduction)
{
    // The altitude counts in radians of a sphere of 6,370,000 m.
    const double k = 1.5698587127158556e-7;
    const double tolerance = 1e-4;
    latlonalt_line_t out;
    for (const double alt : {1000.0, 500.0})
    {
        const latlonalt_line_t line{{0, 0, 0}, {0, 0.005, alt}, {0, 0.01, 0}};
        line.simplify(out, tolerance, true, -1);
        EXPECT_EQ(out.size(), alt * k > tolerance ? 3u : 2u) << alt;
        line.simplify(out, tolerance, false, -1);
        EXPECT_EQ(out.size(), 2u) << "flat in latitude and longitude";
    }
    const latlonalt_line_t kept{{0, 0, 7}, {0.5, 0.5, 8}, {0, 1, 9}};
    kept.simplify(out, 0.01, false, -1);
    EXPECT_EQ(out, kept) << "the planar reduction keeps the altitudes";
    kept.simplify_polygon(out, 0.01, true, -1);
    EXPECT_EQ(out, kept);
}

TEST(Densification, SegmentsAndLines)
{
    latlon_line_t out;
    latlon_line_t::linearize(out, latlon(0, 0), latlon(0, 2.5), 1.0);
    ASSERT_EQ(out.size(), 3u) << "start and two inner points";
    EXPECT_EQ(out[0], latlon(0, 0));
    EXPECT_EQ(out[1], latlon(0, 2.5 * (1.0 / 3))) << "start + k/n of the difference";
    latlon_line_t::linearize(out, latlon(1, 1), latlon(1, 1), 1.0);
    EXPECT_EQ(out.size(), 3u) << "a zero-length segment adds nothing";

    const latlon_line_t open{{0, 0}, {0, 0}, {0, 1}};
    const latlon_line_t dense = open.linearize(false, 0.5);
    EXPECT_EQ(dense, (latlon_line_t{{0, 0}, {0, 0.5}, {0, 1}})) << "the last vertex once";

    const latlon_line_t ring{{0, 0}, {0, 1}, {1, 1}};
    const latlon_line_t around = latlon_line_t::linearize(ring, true, 1.0);
    EXPECT_EQ(around, (latlon_line_t{{0, 0}, {0, 1}, {1, 1}, {0.5, 0.5}})) << "vertex 0 is not repeated";
    EXPECT_TRUE(latlon_line_t::linearize(nullptr, 0, true, 1.0).empty());
}

TEST(Densification, BadStepThrowsBeforeAppending)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double step : {0.0, -1.0, nan, inf, 1e-300})
    {
        latlon_line_t out{{5, 5}};
        EXPECT_THROW(latlon_line_t::linearize(out, latlon(0, 0), latlon(0, 1), step), std::length_error) << step;
        EXPECT_EQ(out.size(), 1u) << step;
    }
    latlon_line_t out{{5, 5}};
    EXPECT_THROW(latlon_line_t::linearize(out, latlon(0, 0), latlon(nan, 1), 1.0), std::length_error);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_THROW((latlon_line_t{{0, 0}, {0, 1}}.linearize(false, 0.0)), std::length_error);
}

TEST(Densification, InProjectionPlane)
{
    const CTmJGD tm(CTmJPRCS::GetOrigin(9));
    const latlon a = tm.Origin() + latlon(0.001, -0.002), b = tm.Origin() + latlon(0.004, 0.003);
    const point_2<double> pa = tm.bl2xy(a), pb = tm.bl2xy(b);
    const double length = std::hypot(pb.x - pa.x, pb.y - pa.y);
    latlon_line_t out;
    latlon_line_t::linearize(out, pa, pb, tm, length / 4.5);
    ASSERT_EQ(out.size(), 5u);
    // Straight and evenly spaced in the plane: each point maps back to its fraction of the segment.
    for (size_t k = 0; k < out.size(); ++k)
    {
        const point_2<double> p = tm.bl2xy(out[k]);
        EXPECT_NEAR(p.x, pa.x + (pb.x - pa.x) * double(k) / 5, 1e-6) << k;
        EXPECT_NEAR(p.y, pa.y + (pb.y - pa.y) * double(k) / 5, 1e-6) << k;
    }
    const latlon_line_t line = latlon_line_t{a, b}.linearize(tm, false, length / 4.5);
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line.back(), b) << "the last vertex unchanged";
    EXPECT_NEAR(line[0].latitude, a.latitude, 1e-12);
    EXPECT_NEAR(line[0].longitude, a.longitude, 1e-12);
}

} // namespace
} // namespace ORVA
