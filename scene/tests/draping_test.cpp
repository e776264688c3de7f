// Draping on DEM tiles written here, range clipping through a recording builder, and the segment
// helpers against hand-worked geometry.
#include "dem_tile_writer.h"
#include "shapes/draping.h"

#include <orva/geometry/earth_frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace draping_tests
{
namespace
{
using namespace ORVA;
using namespace ORVA::detail;
using tri = triplet<uint64_t>;

constexpr double kSouth = 0.6, kWest = 2.4, kSpan = 0.001;

// A DEM tile of n x n samples over (kSouth, kWest) + kSpan with heights h(i, j) in metres
// (dem_no_data for a missing sample), stored in centimetres.
intrusive_ptr<dem_data> make_dem(int n, const std::function<double(int, int)> &h)
{
    dem_test::dem_layout s;
    s.width = s.height = static_cast<uint16_t>(n);
    s.south = kSouth;
    s.north = kSouth + kSpan;
    s.west = kWest;
    s.east = kWest + kSpan;
    s.raw = [&h, &s](int i, int j) {
        const double v = h(i, j);
        return v == dem_no_data ? 0u : static_cast<uint32_t>(s.base + std::lround(v * s.steps));
    };
    intrusive_ptr<dem_data> d(new dem_data(datum_id(), nullptr, nullptr));
    EXPECT_TRUE(d->load(dem_test::write_dem(s)));
    return d;
}

// Grid point (row r, column c) of the tile, r and c from 0 at the south-west corner.
latlon grid(const dem_data &d, double r, double c)
{
    return latlon(kSouth + r * d.gridh(), kWest + c * d.gridw());
}

// The terrain height written as the plane of the cell triangle under the position: the cell is
// split from its south-west to its north-east corner; missing samples are 0.
double terrain(const dem_data &d, const latlon &p)
{
    const int cells = d.cheader().width - 3;
    const double x = (p.longitude - kWest) / d.gridw();
    const double y = (p.latitude - kSouth) / d.gridh();
    const int cx = std::clamp(static_cast<int>(std::floor(x)), 0, cells - 1);
    const int cy = std::clamp(static_cast<int>(std::floor(y)), 0, cells - 1);
    const double fx = x - cx, fy = y - cy;
    const auto z = [&d](int c, int r) {
        const double e = d.elevation(c + 1, r + 1);
        return e == dem_no_data ? 0.0 : e;
    };
    const double sw = z(cx, cy), se = z(cx + 1, cy), nw = z(cx, cy + 1), ne = z(cx + 1, cy + 1);
    if (fx >= fy)
        return sw + fx * (se - sw) + fy * (ne - se);
    return sw + fy * (nw - sw) + fx * (ne - nw);
}

// Signed area in the latitude/longitude plane.
double area(const latlon &a, const latlon &b, const latlon &c)
{
    return 0.5 * ((b.latitude - a.latitude) * (c.longitude - a.longitude) -
                  (c.latitude - a.latitude) * (b.longitude - a.longitude));
}

latlonalt back(const point_3<double> &p)
{
    latlonalt r;
    g2bl(p, r);
    return r;
}

struct precise_run
{
    static_primitive_buffer_vd buffer;
    std::vector<latlonalt> vertices; // converted back, origin 0

    precise_run(const dem_data &d, int32_t mode, double offset, const std::vector<latlon> &points,
                const std::vector<tri> &triangles)
    {
        precise_drape_target t{buffer, 0, 0, 0, {d, mode}, offset};
        drape_triangles(t, points.data(), points.size(), triangles);
        for (uint32_t i = 0; i < buffer.vertex_count(); ++i)
        {
            const double *p = buffer.vertices()[i].position;
            vertices.push_back(back({p[0], p[1], p[2]}));
        }
    }
};

TEST(Draping, OneCellTriangleAndDiagonalCrossing)
{
    const auto d = make_dem(9, [](int i, int j) { return 10.0 * i + 3.0 * j * j; });
    // Strictly inside the north-west triangle of cell (2, 3): one piece, the subject itself.
    const std::vector<latlon> inside = {grid(*d, 2.6, 3.1), grid(*d, 2.9, 3.2), grid(*d, 2.9, 3.05)};
    precise_run one(*d, 0, 1.5, inside, {{0, 1, 2}});
    ASSERT_EQ(one.vertices.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(one.vertices[i].latitude, inside[i].latitude, 1e-15);
        EXPECT_NEAR(one.vertices[i].longitude, inside[i].longitude, 1e-15);
        EXPECT_NEAR(one.vertices[i].altitude, terrain(*d, inside[i]) + 1.5, 1e-6);
    }

    // Across the diagonal of cell (2, 3), one vertex on the north-west side: one piece there and
    // two on the south-east side, the crossings at the height along the diagonal.
    const std::vector<latlon> across = {grid(*d, 2.8, 3.2), grid(*d, 2.1, 3.3), grid(*d, 2.2, 3.9)};
    precise_run two(*d, 0, 0, across, {{0, 1, 2}});
    ASSERT_EQ(two.vertices.size(), 9u);
    int north_west = 0, south_east = 0;
    for (size_t k = 0; k < 9; k += 3)
    {
        const latlon c((two.vertices[k].latitude + two.vertices[k + 1].latitude + two.vertices[k + 2].latitude) / 3,
                       (two.vertices[k].longitude + two.vertices[k + 1].longitude + two.vertices[k + 2].longitude) /
                           3);
        const double fx = (c.longitude - kWest) / d->gridw() - 3, fy = (c.latitude - kSouth) / d->gridh() - 2;
        (fx >= fy ? south_east : north_west) += 1;
    }
    EXPECT_EQ(north_west, 1);
    EXPECT_EQ(south_east, 2);
    for (const latlonalt &v : two.vertices)
        EXPECT_NEAR(v.altitude, terrain(*d, v), 1e-6);
}

TEST(Draping, RandomTrianglesLieOnTheTerrainAndKeepTheirArea)
{
    std::mt19937 rng(87);
    std::uniform_real_distribution<double> height(-50, 900), unit(0, 1);
    for (int n : {5, 9, 17})
    {
        const auto d = make_dem(n, [&](int, int) { return unit(rng) < 0.05 ? dem_no_data : height(rng); });
        std::vector<latlon> points;
        std::vector<tri> triangles;
        // Well-shaped triangles: on slivers the rounding of the stored floats alone moves the
        // area by more than the tolerance.
        while (triangles.size() < 60)
        {
            latlon p[3];
            for (latlon &q : p)
                q = latlon(kSouth + unit(rng) * kSpan, kWest + unit(rng) * kSpan);
            double longest = 0;
            for (int i = 0; i < 3; ++i)
                longest = std::max(longest, std::hypot(p[i].latitude - p[(i + 1) % 3].latitude,
                                                       p[i].longitude - p[(i + 1) % 3].longitude));
            if (std::fabs(area(p[0], p[1], p[2])) < 0.2 * longest * longest)
                continue;
            const uint64_t k = points.size();
            points.insert(points.end(), p, p + 3);
            triangles.push_back({k, k + 1, k + 2});
        }
        for (const tri &t : triangles)
        {
            const std::vector<tri> one = {t};
            precise_run precise(*d, 0, 2.0, points, one);
            ASSERT_EQ(precise.vertices.size() % 3, 0u);
            const double subject = area(points[t.first], points[t.second], points[t.third]);
            for (size_t k = 0; k < precise.vertices.size(); k += 3)
            {
                const double a = area(precise.vertices[k], precise.vertices[k + 1], precise.vertices[k + 2]);
                EXPECT_GE(a * subject, 0.0) << "winding of piece " << k / 3;
            }
            double exact_sum = 0;
            for (size_t k = 0; k < precise.vertices.size(); k += 3)
                exact_sum += area(precise.vertices[k], precise.vertices[k + 1], precise.vertices[k + 2]);
            EXPECT_NEAR(exact_sum / subject, 1.0, 1e-9) << "n " << n;
            for (const latlonalt &v : precise.vertices)
                ASSERT_NEAR(v.altitude, terrain(*d, v) + 2.0, 1e-6) << "n " << n;

            // The areas again on the stored floats, with the origin added back.
            static_primitive_buffer_vf buffer;
            vector_3<double> o;
            bl2g(latlon(kSouth + kSpan / 2, kWest + kSpan / 2), o);
            drape_target target{buffer, o.x * earth_radius, o.y * earth_radius, o.z * earth_radius, {*d, 0}, 2.0};
            drape_triangles(target, points.data(), points.size(), one);
            ASSERT_EQ(buffer.vertex_count(), precise.vertices.size());
            double sum = 0;
            for (uint32_t k = 0; k < buffer.vertex_count(); k += 3)
            {
                latlonalt v[3];
                for (int i = 0; i < 3; ++i)
                {
                    const float *p = buffer.vertices()[k + i].position;
                    v[i] = back({target.origin_x + p[0], target.origin_y + p[1], target.origin_z + p[2]});
                }
                sum += area(v[0], v[1], v[2]);
            }
            EXPECT_NEAR(sum / subject, 1.0, 1e-6) << "n " << n;
        }
    }
}

TEST(Draping, FlatModesMissingCornersAndStoredValues)
{
    const auto d = make_dem(9, [](int i, int j) { return i == 3 && j == 3 ? dem_no_data : 100.0 + i + j; });
    const std::vector<latlon> points = {grid(*d, 1.2, 1.1), grid(*d, 2.7, 1.9), grid(*d, 1.4, 2.9)};
    const std::vector<tri> triangles = {{0, 1, 2}};
    for (int32_t mode : {2, 5})
    {
        precise_run flat(*d, mode, 7.5, points, triangles);
        ASSERT_GT(flat.vertices.size(), 3u) << "mode " << mode;
        for (const latlonalt &v : flat.vertices)
            EXPECT_NEAR(v.altitude, 7.5, 1e-6) << "mode " << mode;
    }
    // Sample (3, 3) is the corner at grid point (2, 2), inside the triangle: it reads as 0.
    precise_run missing(*d, 0, 7.5, points, triangles);
    bool corner_seen = false;
    for (const latlonalt &v : missing.vertices)
    {
        EXPECT_NEAR(v.altitude, terrain(*d, v) + 7.5, 1e-6);
        const latlon corner = grid(*d, 2, 2);
        if (std::fabs(v.latitude - corner.latitude) < 1e-12 && std::fabs(v.longitude - corner.longitude) < 1e-12)
        {
            corner_seen = true;
            EXPECT_NEAR(v.altitude, 7.5, 1e-6);
        }
    }
    EXPECT_TRUE(corner_seen);

    // The floats are the double positions rounded once; the colour word goes into every vertex
    // and the index store stays as it was.
    static_primitive_buffer_vd exact;
    static_primitive_buffer_vc4ubf colored;
    begin_group(colored.index_store, 6, 42);
    const size_t index_bytes = colored.index_store.size();
    precise_drape_target pt{exact, 1000.5, -2000.25, 3000.125, {*d, 0}, 7.5};
    colored_drape_target ct{{colored, 1000.5, -2000.25, 3000.125, {*d, 0}, 7.5}, {12, 34, 56, 78}};
    drape_triangles(pt, points.data(), points.size(), triangles);
    drape_line_segments(ct, points.data(), points.size(), triangles);
    ASSERT_EQ(colored.vertex_count(), exact.vertex_count());
    EXPECT_EQ(colored.index_store.size(), index_bytes);
    for (uint32_t i = 0; i < exact.vertex_count(); ++i)
    {
        const double *p = exact.vertices()[i].position;
        const latlonalt v = back({p[0] + 1000.5, p[1] - 2000.25, p[2] + 3000.125});
        vector_3<double> u;
        bl2g(v, u);
        const double r = earth_radius + v.altitude;
        EXPECT_NEAR(p[0], u.x * r - 1000.5, 1e-8);
        EXPECT_NEAR(p[2], u.z * r - 3000.125, 1e-8);
        const vertex_c4ubf &c = colored.vertices()[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.position[k], static_cast<float>(p[k]));
        EXPECT_EQ((std::vector<int>{c.color[0], c.color[1], c.color[2], c.color[3]}),
                  (std::vector<int>{12, 34, 56, 78}));
    }
}

TEST(Draping, TrianglesThatGiveNothing)
{
    const auto d = make_dem(9, [](int, int) { return 5.0; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<latlon> points = {grid(*d, 1, 1), grid(*d, 1, 3), grid(*d, 3, 1),   grid(*d, 3, 3),
                                        latlon(nan, kWest), grid(*d, 1.5, 1.5)};
    struct
    {
        const char *name;
        tri t;
    } cases[] = {
        {"no latitude extent", {0, 1, 1}}, {"no longitude extent", {0, 2, 2}}, {"index not below count", {0, 1, 99}},
        {"NaN coordinate", {0, 4, 3}},
    };
    for (const auto &c : cases)
    {
        precise_run run(*d, 0, 0, points, {c.t});
        EXPECT_TRUE(run.vertices.empty()) << c.name;
    }
    // A point far off the tile is clamped to the border cells: only the part over the tile comes out.
    const std::vector<latlon> far = {grid(*d, 1, 1), latlon(kSouth + 0.5, kWest), latlon(kSouth, kWest - 0.5)};
    precise_run clamped(*d, 0, 0, far, {{0, 1, 2}});
    for (const latlonalt &v : clamped.vertices)
    {
        EXPECT_GE(v.latitude, kSouth - 1e-12);
        EXPECT_LE(v.latitude, kSouth + kSpan + 1e-12);
        EXPECT_GE(v.longitude, kWest - 1e-12);
        EXPECT_LE(v.longitude, kWest + kSpan + 1e-12);
    }
    EXPECT_FALSE(clamped.vertices.empty());
}

// Records what clip_line_to_range hands over.
struct recording_builder
{
    struct run
    {
        std::vector<latlon> points;
        uint64_t tag;
    };
    std::vector<run> runs;
    void append_run(const latlon *points, unsigned count, uint64_t tag)
    {
        runs.push_back({std::vector<latlon>(points, points + count), tag});
    }
};

TEST(RangeClipping, RunsTable)
{
    const latlon_range *range = new latlon_range(0, 0, 1, 1);
    struct
    {
        const char *name;
        std::vector<latlon> line;
        std::vector<std::vector<latlon>> runs;
    } cases[] = {
        {"on the north edge: closed test, one whole run",
         {{1, 0.2}, {1, 0.5}, {1, 0.8}},
         {{{1, 0.2}, {1, 0.5}, {1, 0.8}}}},
        {"north-edge points lost once one point is outside",
         {{1, 0.2}, {1, 0.5}, {0.5, 0.5}, {0.5, 1.5}},
         {{{1, 0.5}, {0.5, 0.5}, {0.5, 1}}}},
        {"segment through the middle: two crossings", {{0.5, -1}, {0.5, 2}}, {{{0.5, 0}, {0.5, 1}}}},
        {"leaving and re-entering: two runs",
         {{0.5, 0.2}, {0.5, 1.5}, {0.7, 1.5}, {0.7, 0.2}},
         {{{0.5, 0.2}, {0.5, 1}}, {{0.7, 1}, {0.7, 0.2}}}},
        {"across a corner and out through the south",
         {{1.5, 0.5}, {0.5, 0.5}, {-0.5, 0.5}},
         {{{1, 0.5}, {0.5, 0.5}, {0, 0.5}}}},
        {"wholly outside", {{2, 2}, {3, 3}}, {}},
    };
    const uint64_t tag = 0xDEADBEEF12345678u;
    for (const auto &c : cases)
    {
        recording_builder out;
        if (c.line.size() == 2)
            clip_segment_to_range(range, c.line.data(), tag, out);
        else
            clip_line_to_range(range, c.line.data(), static_cast<unsigned>(c.line.size()), tag, out);
        ASSERT_EQ(out.runs.size(), c.runs.size()) << c.name;
        for (size_t r = 0; r < c.runs.size(); ++r)
        {
            EXPECT_EQ(out.runs[r].tag, tag) << c.name;
            EXPECT_EQ(out.runs[r].points, c.runs[r]) << c.name << ", run " << r;
        }
    }
    delete range;
}

TEST(RangeClipping, EdgeClipperCodes)
{
    const latlon_range range(0, 0, 1, 1);
    std::vector<latlon> out;
    std::vector<clip_code> codes;
    // A closed square crossing the north edge: walked from its last point, which is inside.
    const latlon square[4] = {{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.8}, {0.5, 0.8}};
    ASSERT_TRUE(clip_line_north(range, true, square, nullptr, 4, out, codes));
    EXPECT_EQ(out, (std::vector<latlon>{{0.5, 0.8}, {0.5, 0.2}, {1, 0.2}, {1, 0.8}, {0.5, 0.8}}));
    EXPECT_EQ(codes, (std::vector<clip_code>{3, 3, 0, 1, 3}));

    // A point whose bit 0 is clear ends its run: the segment from it is not clipped, only its end
    // point comes out, and the point before it loses bit 0.
    const latlon line[3] = {{0.2, 0.2}, {0.4, 0.4}, {0.6, 0.6}};
    const clip_code in[3] = {3, 2, 3};
    ASSERT_TRUE(clip_line_west(range, false, line, in, 3, out, codes));
    EXPECT_EQ(codes, (std::vector<clip_code>{3, 2, 3}));
    EXPECT_FALSE(clip_line_east(range, false, line, in, 1, out, codes));
    const latlon outside[2] = {{0.5, 2}, {0.6, 3}};
    EXPECT_FALSE(clip_line_east(range, false, outside, nullptr, 2, out, codes));
    EXPECT_TRUE(out.empty());
}

TEST(SegmentHelpers, OffsetsAndLines)
{
    const auto same = [](const segment_record &a, const segment_record &b) {
        return std::fabs(a.x0 - b.x0) < 1e-15 && std::fabs(a.y0 - b.y0) < 1e-15 && std::fabs(a.x1 - b.x1) < 1e-15 &&
               std::fabs(a.y1 - b.y1) < 1e-15;
    };
    const segment_record north{0, 0, 2, 0};
    EXPECT_TRUE(same(offset_segment(north, 1, -1), {0, 1, 2, 1})) << "side -1: right of the direction";
    EXPECT_TRUE(same(offset_segment(north, 1, 1), {0, -1, 2, -1}));
    const segment_record point{3, 4, 3, 4};
    EXPECT_TRUE(same(offset_segment(point, 5, 1), point)) << "zero length";

    const line_record l = line_from_segment({0, 0, 3, 4});
    EXPECT_NEAR(l.a, 0.8, 1e-15);
    EXPECT_NEAR(l.b, -0.6, 1e-15);
    EXPECT_NEAR(l.c, 0, 1e-15);
    const line_record tiny = line_from_segment({0, 2, 1e-11, 2});
    EXPECT_EQ(tiny.a, 0);
    EXPECT_EQ(tiny.b, -1e-11);
    EXPECT_EQ(tiny.c, 2e-11) << "shorter than 1e-10: not normalised";
    const line_record p = line_from_points(latlon(1, 1), latlon(1, 4));
    EXPECT_NEAR(p.a * 2 + p.b * 1 + p.c, 1.0, 1e-15) << "unit distance, positive on the left";

    // The clip edge from P1 to P2 crossed by the segment A-B, altitude interpolated along P1-P2.
    const latlonalt x = intersect_segment_line({0, 1, 0}, {2, 1, 0}, {1, 0, 10}, {1, 4, 30});
    EXPECT_NEAR(x.latitude, 1, 1e-15);
    EXPECT_NEAR(x.longitude, 1, 1e-15);
    EXPECT_NEAR(x.altitude, 15, 1e-12);
}

TEST(SegmentHelpers, PolylineOffsetMitres)
{
    const double d = 0.1;
    latlon s, e;
    // North, then east: the right-hand offsets meet at the inner corner.
    const latlon a(0, 0), b(1, 0), c(1, 1), f(1, 2), g(2, 1);
    offset_polyline_segment(&a, b, c, &g, d, -1, s, e);
    EXPECT_NEAR(s.latitude, 1 - d, 1e-15);
    EXPECT_NEAR(s.longitude, d, 1e-15);
    EXPECT_NEAR(e.latitude, 1 - d, 1e-15);
    EXPECT_NEAR(e.longitude, 1 + d, 1e-15) << "east then north: the outer corner";
    // Straight on, and at the ends of the line: the plain offset.
    offset_polyline_segment(&b, c, f, nullptr, d, 1, s, e);
    EXPECT_NEAR(s.latitude, 1 + d, 1e-15);
    EXPECT_NEAR(s.longitude, 1, 1e-15);
    EXPECT_NEAR(e.latitude, 1 + d, 1e-15);
    EXPECT_NEAR(e.longitude, 2, 1e-15);
}
} // namespace

} // namespace draping_tests
