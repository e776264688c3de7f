// The terrain height services: the interpolated height against the drawn mesh and a pick ray
// through it, the edge cases of the grid services, the heights along segments, and the draped line
// strips of a trimmed polyline.
#include "gl_test_kit.h"
#include "terrain_fixture.h"

#include <orva/geometry/trimming.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/hit_test.h>
#include <orva/scene/terrain_surface.h>
#include <orva/scene/view_resources.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace terrain_heights_tests
{
using namespace ORVA;
using namespace terrain_test;

namespace
{
double len(const point_3<double> &p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

point_3<double> vertex_world(const detail::base_primitive_buffer_impl &b, uint32_t i)
{
    const float *f = reinterpret_cast<const float *>(b.vertex_store.cdata() + size_t(i) * b.layout().record_size);
    return {b.origin.x + f[0], b.origin.y + f[1], b.origin.z + f[2]};
}

// The height where the ray from the globe centre along u meets the plane of the triangle.
double plane_height(const point_3<double> &a, const point_3<double> &b, const point_3<double> &c,
                    const point_3<double> &u)
{
    const vector_3<double> e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const vector_3<double> n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const double t = (n.x * a.x + n.y * a.y + n.z * a.z) / (n.x * u.x + n.y * u.y + n.z * u.z);
    return t - kR;
}

double interpolated(const intrusive_ptr<dem_data> &dem, const latlon &p, double offset = 0)
{
    return interpolate_dem_height(&dem, &p, offset);
}

class TerrainPick : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        detail::load_gl_extensions(0);
    }
    detail::view_resources resources;
};
} // namespace

TEST_F(TerrainPick, InterpolationIsTheDrawnMesh)
{
    std::mt19937 random(1086);
    // Steps between samples stay small: the radial lines through the vertices spread by
    // (height / R), which shifts the drawn triangle against the interpolation by about
    // (height step)^2 / R, 0.1 mm for 30 m.
    std::uniform_real_distribution<double> h(-20, 30);
    std::vector<double> heights(33 * 33);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = (i % 37 == 5) ? dem_no_data : std::round(h(random) * 100) / 100;
    auto dem = make_dem(33, 33, [&](int r, int c) { return heights[size_t(r) * 33 + c]; });
    ASSERT_TRUE(dem);
    auto s = make_surface(dem, 0);
    ASSERT_TRUE(s->build(resources));
    const detail::base_primitive_buffer_impl &mesh = *s->mesh;
    const dem_header hd = dem->cheader();
    std::uniform_real_distribution<double> lat(hd.south, hd.north), lon(hd.west, hd.east);
    double worst_mesh = 0, worst_pick = 0;
    for (int n = 0; n < 1000; ++n)
    {
        const latlon p(lat(random), lon(random));
        const double expected = interpolated(dem, p);
        // The triangle of the cell under p: south-east when fx >= fy.
        const double fx = (p.longitude - hd.west) / dem->gridw(), fy = (p.latitude - hd.south) / dem->gridh();
        const int cx = std::min(int(fx), 29), cy = std::min(int(fy), 29);
        auto index = [](int r, int c) { return uint32_t((r - 1) * 31 + (c - 1)); };
        const uint32_t sw = index(cy + 1, cx + 1), se = index(cy + 1, cx + 2), ne = index(cy + 2, cx + 2),
                       nw = index(cy + 2, cx + 1);
        const point_3<double> u = world(p.latitude, p.longitude, 1 - kR);
        const bool south_east = fx - cx >= fy - cy;
        const double got = plane_height(vertex_world(mesh, sw), vertex_world(mesh, south_east ? se : ne),
                                        vertex_world(mesh, south_east ? ne : nw), u);
        worst_mesh = std::max(worst_mesh, std::fabs(got - expected));

        if (n % 5 == 0)
        {
            const point_3<double> from = world(p.latitude, p.longitude, 2000);
            const vector_3<double> down{-u.x, -u.y, -u.z};
            detail::intersection_context context(from, down, &resources.default_state, {0, 0, 0}, 0);
            s->mesh->intersect(context);
            ASSERT_LT(context.nearest, 1e300) << "the pick ray misses at " << n;
            const point_3<double> hit{from.x + down.x * context.nearest, from.y + down.y * context.nearest,
                                      from.z + down.z * context.nearest};
            worst_pick = std::max(worst_pick, std::fabs(len(hit) - kR - expected));
        }
    }
    // Float positions relative to the tile centre, about 1.2 km away: rounding of a few 1e-4 m.
    EXPECT_LT(worst_mesh, 2e-3);
    EXPECT_LT(worst_pick, 2e-3);
}

namespace
{
// Samples (row, column) of value 10 row + column, but for a few chosen ones.
double grid_value(int r, int c)
{
    if (r == 3 && c == 3)
        return dem_no_data;
    if (r == 6 && c == 6)
        return 500;
    return 10.0 * r + c;
}
} // namespace

TEST(TerrainHeights, GridServicesEdgeCases)
{
    auto dem = make_dem(9, 9, grid_value);
    const dem_data &d = *dem;
    auto at = [&](double row, double column) { return grid_position(d, row, column); };
    // Cell with south-west sample (4, 4): SW 44, SE 45, NW 54, NE 55.
    struct interpolation_case
    {
        const char *name;
        latlon p;
        double expected;
    } cases[] = {
        {"a grid sample", at(4, 5), 45},
        {"a border sample", at(1, 7), 17},
        {"the cell centre: mean of SW and NE", at(4.5, 4.5), (44 + 55) / 2.0},
        {"fx = fy on the diagonal", at(4.25, 4.25), 44 + (55 - 44) * 0.25},
        {"fx > fy: south-east triangle", at(4.2, 4.7), 44 + (45 - 44) * 0.7 + (55 - 45) * 0.2},
        {"fx < fy: north-west triangle", at(4.7, 4.2), 44 + (55 - 54) * 0.2 + (54 - 44) * 0.7},
        // Cell (2, 2)..(3, 3) with its NE corner missing: read as 0.
        {"a missing corner reads 0", at(2.5, 2.5), (22 + 0) / 2.0},
    };
    for (const interpolation_case &c : cases)
    {
        EXPECT_NEAR(interpolated(dem, c.p), c.expected, 1e-9) << c.name;
        EXPECT_NEAR(interpolated(dem, c.p, 12.5), c.expected + 12.5, 1e-9) << c.name;
    }
    // Far outside and NaN positions clamp to the border cell and read nothing outside the grid.
    EXPECT_TRUE(std::isfinite(interpolated(dem, latlon(d.cheader().south - 1, d.cheader().east + 2))));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    (void)interpolated(dem, latlon(nan, nan));

    auto s = make_surface(dem, 0);
    // max_height_around: all nine, nine missing, one of -20 among missing ones.
    EXPECT_EQ(s->max_height_around(6, 5), 500);
    auto none = make_dem(9, 9, [](int r, int c) { return (r == 4 && c == 4) ? -20.0 : dem_no_data; });
    auto s_none = make_surface(none, 0);
    EXPECT_EQ(s_none->max_height_around(2, 2), 0.0);
    EXPECT_EQ(s_none->max_height_around(4, 5), -20.0);
    EXPECT_EQ(s_none->height_at(grid_position(*none, 4.5, 4.5), 3), -20.0 + 3);
    EXPECT_EQ(s->height_at(at(5.5, 5.5), 1), 500.0 + 1);

    // height_at and ground_height flags by mode.
    for (int mode : {2, 5})
    {
        auto flat = make_surface(none, mode);
        EXPECT_EQ(flat->height_at(at(4.5, 4.5), 7.5), 7.5) << mode;
        EXPECT_EQ(flat->ground_height(at(4.5, 4.5), 1), 0.0) << mode;
        EXPECT_EQ(flat->ground_height(at(4.4, 4.5), 0), -20.0) << mode;
    }
    auto doubled = dem->generate_scale(2);
    intrusive_ptr<surface_elevation> scaled(new surface_elevation);
    scaled->dem = doubled;
    scaled->dem_unscaled = dem;
    scaled->set_rectangle();
    const latlon p = at(4.2, 4.7);
    const double tri = 44 + 0.7 + 10 * 0.2;
    EXPECT_NEAR(scaled->ground_height(p, 2), 2 * tri, 1e-6);
    EXPECT_NEAR(scaled->ground_height(p, 2 | 4), tri, 1e-6);
    EXPECT_EQ(scaled->ground_height(p, 0), 2 * 55.0);
    EXPECT_EQ(scaled->ground_height(p, 4 | 1), 55.0);
    // Positions outside (-pi, pi] are reduced first.
    EXPECT_NEAR(scaled->ground_height(latlon(p.latitude, p.longitude + 4 * kPi), 2 | 4), tri, 1e-6);
}

namespace
{
intrusive_ptr<dem_data> linear_dem(const latlon_range &r = tile_rectangle(kLevel, kX, kY))
{
    return make_dem(r, 17, 17, [](int row, int c) { return 3.0 * row + 7.0 * c; });
}

bool on_segment(const latlonalt &q, const latlon &a, const latlon &b)
{
    const double cross = (q.latitude - a.latitude) * (b.longitude - a.longitude) -
                         (q.longitude - a.longitude) * (b.latitude - a.latitude);
    const double scale = std::hypot(b.latitude - a.latitude, b.longitude - a.longitude);
    return std::fabs(cross) <= 1e-9 * scale;
}
} // namespace

TEST(SampleLine, CasesOfTheSegment)
{
    auto dem = linear_dem();
    auto s = make_surface(dem, 0);
    const dem_data &d = *dem;
    auto at = [&](double row, double column) { return grid_position(d, row, column); };
    latlonalt_line_t out;

    const latlon a = at(3.3, 2.6);
    s->sample_line(&a, &a, out, 0);
    EXPECT_TRUE(out.empty());

    // Constant latitude: only column and diagonal crossings, all at that latitude.
    const latlon w = at(5.37, 2.2), e = at(5.37, 9.9);
    s->sample_line(&w, &e, out, 0);
    ASSERT_GE(out.size(), 8u);
    for (const latlonalt &q : out)
        EXPECT_NEAR(q.latitude, w.latitude, 1e-13);
    EXPECT_EQ(out.back(), latlonalt(e, interpolated(dem, e)));

    // Constant longitude, north to south.
    const latlon n = at(12.1, 4.44), so = at(2.5, 4.44);
    s->sample_line(&n, &so, out, 0);
    ASSERT_GE(out.size(), 10u);
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_NEAR(out[i].longitude, n.longitude, 1e-13);
        if (i > 0)
        {
            EXPECT_LE(out[i].latitude, out[i - 1].latitude);
        }
    }

    // East to west: descending longitude.
    const latlon from = at(6.1, 11.7), to = at(7.3, 1.4);
    s->sample_line(&from, &to, out, 0);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(out[i].longitude, out[i - 1].longitude) << i;
    EXPECT_EQ(out.back().longitude, to.longitude);

    // A tile within 0.1 degree of the pole: the two end points only, with their heights.
    const latlon_range polar(kPi / 2 - 0.01, 1.0, kPi / 2 - 0.0017, 1.01);
    auto pole_dem = linear_dem(polar);
    auto pole = make_surface(pole_dem, 0);
    const latlon p0 = grid_position(*pole_dem, 2.5, 2.5), p1 = grid_position(*pole_dem, 12.5, 13.5);
    pole->sample_line(&p0, &p1, out, 4);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], latlonalt(p0, interpolated(pole_dem, p0, 4)));
    EXPECT_EQ(out[1], latlonalt(p1, interpolated(pole_dem, p1, 4)));
    pole->sample_line_fast(&p0, &p1, out, 4);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(latlon(out[0]), p0);

    // Flat modes give the offset everywhere.
    auto flat = make_surface(dem, 5);
    flat->sample_line(&from, &to, out, 2.5);
    ASSERT_FALSE(out.empty());
    for (const latlonalt &q : out)
        EXPECT_EQ(q.altitude, 2.5);
}

// A surface whose elevation grid is missing or not loaded yet has nothing to index: it answers as
// a flat tile does (the end point at the offset), where it used to read an empty grid.
TEST(SampleLine, ATileWithoutLoadedHeightsAnswersFlat)
{
    auto loaded = linear_dem();
    const latlon a = grid_position(*loaded, 3.2, 2.7), b = grid_position(*loaded, 11.6, 9.1);
    intrusive_ptr<surface_elevation> none(new surface_elevation);
    intrusive_ptr<surface_elevation> unloaded(new surface_elevation);
    unloaded->dem = new dem_data(datum_id(kLevel, kX, kY), nullptr, nullptr);
    for (const auto &[name, s] : {std::pair{"no grid", none}, std::pair{"grid not loaded", unloaded}})
    {
        latlonalt_line_t out;
        s->sample_line(&a, &b, out, 4.5);
        ASSERT_EQ(out.size(), 1u) << name;
        EXPECT_EQ(out[0], latlonalt(b, 4.5)) << name;
        s->sample_line_fast(&a, &b, out, 4.5);
        ASSERT_EQ(out.size(), 1u) << name;
        EXPECT_EQ(out[0], latlonalt(b, 4.5)) << name;
        EXPECT_EQ(s->height_at(a, 4.5), 4.5) << name;
        EXPECT_EQ(s->max_height_around(3, 3), 0.0) << name;
        EXPECT_EQ(s->grid_height(3, 3), 0.0) << name;
        EXPECT_EQ(s->ground_height(a, 2), 0.0) << name;
    }
}

TEST(SampleLine, HeightsOnLinearAndRandomTiles)
{
    std::mt19937 random(8601);
    auto dem = linear_dem();
    auto s = make_surface(dem, 0);
    const dem_header h = dem->cheader();
    std::uniform_real_distribution<double> lat(h.south, h.north), lon(h.west, h.east);
    latlonalt_line_t out;
    // Heights linear in row and column: h = 3 row + 7 column, exactly.
    double worst = 0;
    for (int n = 0; n < 200; ++n)
    {
        const latlon a(lat(random), lon(random)), b(lat(random), lon(random));
        s->sample_line(&a, &b, out, 1.5);
        for (const latlonalt &q : out)
        {
            const double row = (q.latitude - h.south) / dem->gridh() + 1;
            const double column = (q.longitude - h.west) / dem->gridw() + 1;
            worst = std::max(worst, std::fabs(q.altitude - (3 * row + 7 * column + 1.5)));
            worst = std::max(worst, std::fabs(q.altitude - interpolated(dem, q, 1.5)));
            ASSERT_TRUE(on_segment(q, a, b));
        }
    }
    EXPECT_LT(worst, 1e-6);

    // Random heights: points in order from start to end, no consecutive duplicates; the fast
    // variant's heights are conservative.
    std::uniform_real_distribution<double> height(0, 400);
    for (int tile = 0; tile < 3; ++tile)
    {
        std::vector<double> v(17 * 17);
        for (double &x : v)
            x = std::round(height(random));
        auto rough = make_dem(17, 17, [&](int r, int c) { return v[size_t(r) * 17 + c]; });
        auto rs = make_surface(rough, 0);
        for (int n = 0; n < 100; ++n)
        {
            const latlon a(lat(random), lon(random)), b(lat(random), lon(random));
            rs->sample_line(&a, &b, out, 0);
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(latlon(out.back()), b);
            const double total = std::hypot(b.latitude - a.latitude, b.longitude - a.longitude);
            double previous = -1;
            for (size_t i = 0; i < out.size(); ++i)
            {
                const double along = std::hypot(out[i].latitude - a.latitude, out[i].longitude - a.longitude);
                EXPECT_GE(along, previous - 1e-15 * total) << n << " " << i;
                EXPECT_LE(along, total * (1 + 1e-12));
                if (i > 0)
                {
                    EXPECT_NE(out[i], out[i - 1]);
                }
                previous = along;
            }
            rs->sample_line_fast(&a, &b, out, 2);
            for (const latlonalt &q : out)
                EXPECT_GE(q.altitude, interpolated(rough, q, 2) - 1e-9) << n;
        }
    }
}

TEST(DrapedLines, PolylineRunsBecomeStrips)
{
    auto dem = linear_dem();
    auto s = make_surface(dem, 0);
    const dem_data &d = *dem;
    auto at = [&](double row, double column) { return grid_position(d, row, column); };
    // The tile box cuts the line into two pieces: in, out through the east edge, back in.
    const latlon_range box(d.cheader().south, d.cheader().west, d.cheader().north, d.cheader().east);
    const latlon line[5] = {at(3, 3), at(5, 7), at(8, 20), at(11, 8), at(13, 4)};
    std::vector<latlonedge> edges;
    trim_polyline(line, 5, box, edges, false);
    ASSERT_GE(edges.size(), 4u);

    static_primitive_buffer_vf buffer;
    const point_3<double> origin = world(at(8, 8).latitude, at(8, 8).longitude, 0);
    buffer.origin = origin;
    detail::draped_line_builder builder{&buffer, origin, s.get(), 5.0};
    builder.append_polyline(edges.data(), edges.size(), 77, false);

    // One line-strip group per run, each beginning at the run's first vertex on the ground.
    const uint32_t *w = reinterpret_cast<const uint32_t *>(buffer.index_store.cdata());
    std::vector<uint32_t> firsts;
    uint32_t groups = 0;
    for (uint32_t at_word = 0; at_word < buffer.word_count(); ++groups)
    {
        EXPECT_EQ(w[at_word], uint32_t(detail::mode_line_strip));
        EXPECT_EQ(w[at_word + 2] | (uint64_t(w[at_word + 3]) << 32), 77u);
        firsts.push_back(w[at_word + 4]);
        at_word += 4 + w[at_word + 1];
    }
    size_t runs = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i].edge && (i == 0 || !edges[i - 1].edge))
            ++runs;
    EXPECT_EQ(groups, runs);
    EXPECT_EQ(groups, 2u);
    const float *v = reinterpret_cast<const float *>(buffer.vertex_store.cdata());
    const point_3<double> first{origin.x + v[0], origin.y + v[1], origin.z + v[2]};
    const point_3<double> expected = world(line[0].latitude, line[0].longitude, interpolated(dem, line[0], 5));
    EXPECT_NEAR(first.x, expected.x, 0.01);
    EXPECT_NEAR(first.z, expected.z, 0.01);

    // A closed line whose last entry is flagged gets a closing strip (last, first).
    std::vector<latlonedge> ring = {{at(3, 3), true}, {at(3, 9), true}, {at(9, 9), true}};
    static_primitive_buffer_vf closed;
    detail::draped_line_builder closing{&closed, origin, s.get(), 0.0};
    closing.append_polyline(ring.data(), ring.size(), 5, true);
    const uint32_t *cw = reinterpret_cast<const uint32_t *>(closed.index_store.cdata());
    const uint32_t first_count = cw[1];
    ASSERT_LT(4 + first_count, closed.word_count());
    const uint32_t *second = cw + 4 + first_count;
    EXPECT_EQ(second[0], uint32_t(detail::mode_line_strip));
    const uint32_t start = second[4];
    const float *cv = reinterpret_cast<const float *>(closed.vertex_store.cdata());
    const point_3<double> closing_start{origin.x + cv[3 * start], origin.y + cv[3 * start + 1],
                                        origin.z + cv[3 * start + 2]};
    const point_3<double> last = world(ring[2].latitude, ring[2].longitude, interpolated(dem, ring[2]));
    EXPECT_NEAR(closing_start.x, last.x, 0.01);
    EXPECT_NEAR(closing_start.y, last.y, 0.01);
    const point_3<double> tail{origin.x + cv[3 * (closed.vertex_count() - 1)],
                               origin.y + cv[3 * (closed.vertex_count() - 1) + 1],
                               origin.z + cv[3 * (closed.vertex_count() - 1) + 2]};
    const point_3<double> head = world(ring[0].latitude, ring[0].longitude, interpolated(dem, ring[0]));
    EXPECT_NEAR(tail.x, head.x, 0.01);
    EXPECT_NEAR(tail.z, head.z, 0.01);
    // Fewer than two entries add nothing.
    static_primitive_buffer_vf empty;
    detail::draped_line_builder none{&empty, origin, s.get(), 0.0};
    none.append_polyline(ring.data(), 1, 5, true);
    EXPECT_EQ(empty.word_count(), 0u);
}

} // namespace terrain_heights_tests
