// Draped polylines: great-circle densification, edge planes, tile clipping, terrain following,
// curtains, the setters and hit test, and the per-vertex-colour draping.
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/polyline_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace polyline_tests
{
using namespace ORVA;
using scene_test::group;

namespace
{
constexpr double kDegree = 0.017453292519943295;
constexpr double R = 6370000.0;

vector_3<double> unit(const latlon &p)
{
    vector_3<double> u;
    bl2g(p, u);
    return u;
}
double dot(const vector_3<double> &a, const point_3<double> &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double norm(const point_3<double> &p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// The point reached from a by an arc of angle along the great circle towards the bearing direction d
// (a unit vector perpendicular to a's unit vector).
latlon along(const latlon &a, const vector_3<double> &d, double angle)
{
    const vector_3<double> u = unit(a);
    const point_3<double> p{u.x * std::cos(angle) + d.x * std::sin(angle), u.y * std::cos(angle) + d.y * std::sin(angle),
                            u.z * std::cos(angle) + d.z * std::sin(angle)};
    return latlon(std::asin(p.z / norm(p)), std::atan2(p.y, p.x));
}

// A shape's geometry for one tile, built as the cached build does, and read back.
struct tile_geometry
{
    intrusive_ptr<detail::line_buffer> buffer;
    std::vector<group> groups;
    latlonalt vertex(uint32_t k) const { return scene_test::vertex_at(*buffer, k, 12); }
};

class Polylines : public scene_test::shape_view_fixture
{
protected:
    void SetUp() override
    {
        shape_view_fixture::SetUp();
        dc->camera = &camera;
        camera.eye = {R + 1000, 0, 0};
    }
    tile_geometry build(glshape_impl &shape, detail::draped_tile &tile)
    {
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context c;
        detail::fill_tile_context(c, tile, *dc, &slot);
        shape.build_tile_overlay(c);
        tile_geometry g;
        if (!slot.entries.empty())
        {
            EXPECT_EQ(slot.entries.size(), 1u);
            EXPECT_EQ(slot.entries[0].phase, 2);
            g.buffer = static_cast<detail::line_buffer *>(slot.entries[0].primitive.get());
            g.groups = scene_test::groups_of(*g.buffer);
        }
        return g;
    }

    detail::camera_state camera;};

latloncolor point(double lat, double lon, color_4<uint8_t> c)
{
    latloncolor p;
    p.latitude = lat;
    p.longitude = lon;
    p.colour = detail::color_word(c);
    return p;
}

gls_polyline_impl &impl_of(const gls_polyline &p)
{
    return *static_cast<gls_polyline_impl *>(p.impl());
}
} // namespace

TEST(GreatCircle, DensifiesInDegreeStepsOnTheCircle)
{
    const latlon a(0.3, 0.2);
    // A bearing at a: the unit east vector turned 30 degrees towards north.
    const vector_3<double> east{-std::sin(0.2), std::cos(0.2), 0};
    const vector_3<double> north{-std::sin(0.3) * std::cos(0.2), -std::sin(0.3) * std::sin(0.2), std::cos(0.3)};
    const vector_3<double> d{east.x * std::cos(0.5236) + north.x * std::sin(0.5236),
                             east.y * std::cos(0.5236) + north.y * std::sin(0.5236),
                             east.z * std::cos(0.5236) + north.z * std::sin(0.5236)};
    const latlon b = along(a, d, 3.5 * kDegree);
    std::vector<point_3<double>> out;
    detail::densify_great_circle({0, 0, 0}, R, a, b, out);
    ASSERT_EQ(out.size(), 5u);
    const vector_3<double> ua = unit(a), ub = unit(b);
    vector_3<double> n{ua.y * ub.z - ua.z * ub.y, ua.z * ub.x - ua.x * ub.z, ua.x * ub.y - ua.y * ub.x};
    n = n.normalized();
    for (size_t k = 0; k < out.size(); ++k)
    {
        EXPECT_LT(std::fabs(dot(n, out[k])), 1e-6) << k;
        EXPECT_NEAR(norm(out[k]), R, 1e-6);
        const double angle = std::acos(std::clamp(dot(ua, out[k]) / R, -1.0, 1.0));
        EXPECT_NEAR(angle, k < 4 ? k * kDegree : 3.5 * kDegree, 1e-9) << k;
    }
    EXPECT_NEAR(out.back().x, ub.x * R, 1e-9);

    // Under 10 m: the two ends only; and a centre moves every point.
    out.clear();
    const latlon c = along(a, d, 5.0 / R);
    detail::densify_great_circle({10, 20, 30}, R, a, c, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].x, ua.x * R + 10, 1e-9);
    EXPECT_NEAR(out[1].z, unit(c).z * R + 30, 1e-9);

    // A NaN end gives the two ends and stops.
    out.clear();
    detail::densify_great_circle({0, 0, 0}, R, a, latlon(std::nan(""), 0), out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(GreatCircle, EdgePlanesAndSegmentClipping)
{
    const latlon_range r{0.1, 0.2, 0.3, 0.4};
    const auto w = detail::meridian_plane(r.west), e = detail::meridian_plane(r.east);
    const auto s = detail::edge_plane(r, r.south), n = detail::edge_plane(r, r.north);
    const auto g = [](double lat, double lon) {
        const vector_3<double> u = unit({lat, lon});
        return point_3<double>{u.x * R, u.y * R, u.z * R};
    };
    // The tile's corners lie on its planes; its centre is inside both pairs.
    EXPECT_NEAR(w.distance(g(0.1, 0.2)), 0, 1e-6);
    EXPECT_NEAR(n.distance(g(0.3, 0.4)), 0, 1e-6);
    EXPECT_NEAR(s.distance(g(0.1, 0.4)), 0, 1e-6);
    point_3<double> p = g(0.2, 0.3), q = g(0.25, 0.35);
    EXPECT_TRUE(detail::clip_segment_to_planes(p, q, w, e));
    // A segment from inside to beyond the east edge ends on the east meridian.
    p = g(0.2, 0.3);
    q = g(0.2, 0.5);
    ASSERT_TRUE(detail::clip_segment_to_planes(p, q, w, e));
    EXPECT_NEAR(std::atan2(q.y, q.x), 0.4, 1e-12);
    // Beyond one plane at both ends: nothing.
    p = g(0.2, 0.45);
    q = g(0.25, 0.5);
    EXPECT_FALSE(detail::clip_segment_to_planes(p, q, w, e));
    // Across the whole tile: both ends move, each onto its nearer plane.
    p = g(0.2, 0.1);
    q = g(0.2, 0.5);
    ASSERT_TRUE(detail::clip_segment_to_planes(p, q, w, e));
    EXPECT_NEAR(std::atan2(p.y, p.x), 0.2, 1e-12);
    EXPECT_NEAR(std::atan2(q.y, q.x), 0.4, 1e-12);
    // At a pole the opposite edge's corners turned by pi keep the plane defined, and the tile inside.
    for (const latlon_range polar : {latlon_range{1.4, 0.2, latlon_pi_2, 0.4}, latlon_range{-latlon_pi_2, 0.2, -1.4, 0.4}})
    {
        const auto lower = detail::edge_plane(polar, polar.south), upper = detail::edge_plane(polar, polar.north);
        for (const double f : {0.05, 0.5, 0.95})
        {
            const point_3<double> inner = g(polar.south + f * polar.height(), 0.3);
            EXPECT_GE(lower.distance(inner), 0) << polar.south << " " << f;
            EXPECT_LT(upper.distance(inner), 0) << polar.south << " " << f;
        }
    }
}

TEST_F(Polylines, SettersAndBounds)
{
    gls_polyline line;
    EXPECT_FALSE(line.set_width(3));
    EXPECT_EQ(line.get_width(), 1);
    EXPECT_EQ(line.get_stipple(), 0xFFFF);
    ASSERT_TRUE(line.create(true, gls_render_order_first));
    EXPECT_EQ(line.impl()->list_byte, 9);
    for (const auto &[w, stored] : {std::pair{0, -1}, {25, 20}, {-25, -20}, {INT_MIN, -1}, {5, 5}})
    {
        EXPECT_TRUE(line.set_width(w));
        EXPECT_EQ(line.get_width(), stored) << w;
    }
    // One point: no great-circle points and null bounds; without great circles the point itself.
    const latlon p(0.2, 0.3);
    ASSERT_TRUE(line.set_line(as_view(), &p, 1));
    EXPECT_TRUE(impl_of(line).great_circle_points.empty());
    EXPECT_TRUE(line.impl()->bounds.is_null());
    EXPECT_TRUE(view->shape_lists[9].holds(line.impl()));
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(line.set_line(as_view(), &p, 1));
    EXPECT_EQ(line.impl()->bounds, latlon_range(0.2, 0.3, 0.2, 0.3));
    detail::draped_tile tile = scene_test::make_tile(3, {0.1, 0.2, 0.3, 0.4});
    EXPECT_FALSE(build(*line.impl(), tile).buffer);

    // Line styles: colour / 255, the clamped width and the type's stipple; style 5 still draws.
    view->calls.clear();
    ASSERT_TRUE(line.set_linestyle({2, 30, {255, 0, 51, 128}}));
    color_4<float> c{};
    ASSERT_TRUE(line.get_color(c));
    EXPECT_EQ(c.b, float(51 / 255.0));
    EXPECT_EQ(line.get_width(), 20);
    EXPECT_EQ(line.get_stipple(), 0xAAAA);
    ASSERT_TRUE(line.set_linestyle({5, 30, {255, 0, 51, 128}}));
    EXPECT_EQ(line.get_stipple(), 0xFFFF);
    EXPECT_TRUE(line.set_extrude(true, 10));
    const size_t calls = view->calls.size();
    EXPECT_TRUE(line.set_extrude(true, 10));
    EXPECT_EQ(view->calls.size(), calls);

    // Great-circle mode changes only when the points are set again.
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_default));
    EXPECT_TRUE(impl_of(line).great_circle_points.empty());
    ASSERT_TRUE(line.set_line(as_view(), latlon(0.1, 0.1), latlon(0.1, 0.2)));
    EXPECT_EQ(impl_of(line).great_circle_points.size(), 7u);
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    EXPECT_EQ(impl_of(line).great_circle_points.size(), 7u);
    // Great-circle bounds: a west-east arc bulges towards the pole.
    EXPECT_GT(line.impl()->bounds.north, 0.1);
    EXPECT_TRUE(line.clear());
    EXPECT_TRUE(line.impl()->bounds.is_null());
    EXPECT_TRUE(impl_of(line).great_circle_points.empty());
}

TEST_F(Polylines, ClosedLineJoinsItsEndsWithAChord)
{
    gls_polyline line;
    ASSERT_TRUE(line.create(true, gls_render_order_default));
    ASSERT_TRUE(line.set_close(true));
    const latlon pts[3] = {{0.11, 0.21}, {0.115, 0.25}, {0.14, 0.23}};
    ASSERT_TRUE(line.set_line(as_view(), pts, 3));
    const auto &gc = impl_of(line).great_circle_points;
    std::vector<point_3<double>> ab, bc;
    detail::densify_great_circle({0, 0, 0}, R, pts[0], pts[1], ab);
    detail::densify_great_circle({0, 0, 0}, R, pts[1], pts[2], bc);
    EXPECT_EQ(gc.size(), ab.size() + bc.size());
    // In a tile that holds it, every segment is its own strip, the closing one straight from C to A.
    ASSERT_TRUE(line.set_floating_ratio(0));
    detail::draped_tile tile = scene_test::make_tile(3, {0.1, 0.2, 0.3, 0.4});
    tile.surface->mode = 2;
    const tile_geometry g = build(*line.impl(), tile);
    ASSERT_TRUE(g.buffer);
    // The closing chord first, then one strip per pair of consecutive great-circle points.
    ASSERT_EQ(g.groups.size(), gc.size());
    const latlonalt first = g.vertex(g.groups[0].indices.front()), last = g.vertex(g.groups[0].indices.back());
    EXPECT_NEAR(first.latitude, 0.14, 1e-7);
    EXPECT_NEAR(first.longitude, 0.23, 1e-7);
    EXPECT_NEAR(last.latitude, 0.11, 1e-7);
    EXPECT_NEAR(last.longitude, 0.21, 1e-7);
    for (const group &gr : g.groups)
        EXPECT_EQ(gr.mode, detail::mode_line_strip);
}

TEST_F(Polylines, TileClippingAndTerrainFollowing)
{
    // A terrain of h = 20 i + 7 j over a tile of 0.1 rad; the plain lat/lon path (great circle off).
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(4, r, [](int i, int j) { return 20.0 * i + 7.0 * j; });
    gls_polyline line;
    ASSERT_TRUE(line.create(true, gls_render_order_default));
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(line.set_floating_ratio(0.5));
    const double lift = 0.5 * r.width() * detail::kFloatScalePerRadian;

    // Inside the tile: one strip whose vertices are the points and exactly the grid crossings.
    const latlon inside[3] = {{0.12, 0.21}, {0.17, 0.26}, {0.13, 0.29}};
    ASSERT_TRUE(line.set_line(as_view(), inside, 3));
    tile_geometry g = build(*line.impl(), tile);
    ASSERT_EQ(g.groups.size(), 1u);
    std::vector<latlon> expected{inside[0]};
    for (int i = 1; i < 3; ++i)
    {
        latlonalt_line_t s;
        tile.surface->sample_line(&inside[i - 1], &inside[i], s, lift);
        expected.insert(expected.end(), s.begin(), s.end());
    }
    ASSERT_EQ(g.groups[0].indices.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        const latlonalt v = g.vertex(g.groups[0].indices[k]);
        EXPECT_NEAR(v.latitude, expected[k].latitude, 2e-8) << k;
        EXPECT_NEAR(v.longitude, expected[k].longitude, 2e-8) << k;
        EXPECT_NEAR(v.altitude, detail::surface_height(*tile.surface, v, lift), 0.01) << k;
    }

    // Across the west edge: the strip starts on the edge.
    const latlon across[2] = {{0.15, 0.15}, {0.16, 0.25}};
    ASSERT_TRUE(line.set_line(as_view(), across, 2));
    g = build(*line.impl(), tile);
    ASSERT_EQ(g.groups.size(), 1u);
    const latlonalt start = g.vertex(g.groups[0].indices.front());
    EXPECT_NEAR(start.longitude, r.west, 2e-8);
    EXPECT_NEAR(start.latitude, 0.15 + 0.01 * 0.5, 2e-8);
    EXPECT_NEAR(start.altitude, detail::surface_height(*tile.surface, start, lift), 0.01);

    // In and out twice: two strips.
    const latlon zigzag[4] = {{0.15, 0.15}, {0.15, 0.25}, {0.25, 0.25}, {0.15, 0.28}};
    ASSERT_TRUE(line.set_line(as_view(), zigzag, 4));
    EXPECT_EQ(build(*line.impl(), tile).groups.size(), 2u);
    // Outside: nothing.
    const latlon away[2] = {{0.5, 0.5}, {0.6, 0.6}};
    ASSERT_TRUE(line.set_line(as_view(), away, 2));
    EXPECT_FALSE(build(*line.impl(), tile).buffer);
}

TEST_F(Polylines, CurtainStandsAtItsHeight)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(4, r, [](int, int) { return 300.0; });
    for (bool great_circle : {false, true})
    {
        gls_polyline line;
        ASSERT_TRUE(line.create(true, gls_render_order_default));
        ASSERT_TRUE(line.set_use_gcr_mode(great_circle ? use_gcr_on : use_gcr_off));
        ASSERT_TRUE(line.set_floating_ratio(0));
        ASSERT_TRUE(line.set_extrude(true, 1500));
        const latlon pts[3] = {{0.12, 0.21}, {0.13, 0.22}, {0.15, 0.21}};
        ASSERT_TRUE(line.set_line(as_view(), pts, 3));
        const tile_geometry g = build(*line.impl(), tile);
        ASSERT_TRUE(g.buffer);
        size_t tops = 0, walls = 0;
        for (const group &gr : g.groups)
        {
            if (gr.mode == detail::mode_line_strip)
            {
                ++tops;
                for (uint32_t k : gr.indices)
                    EXPECT_NEAR(g.vertex(k).altitude, 1500, 0.01);
            }
            else
            {
                ASSERT_EQ(gr.mode, detail::mode_triangle_strip);
                ++walls;
                ASSERT_EQ(gr.indices.size() % 2, 0u);
                for (size_t k = 0; k < gr.indices.size(); k += 2)
                {
                    EXPECT_NEAR(g.vertex(gr.indices[k]).altitude, 1500, 0.01);
                    EXPECT_NEAR(g.vertex(gr.indices[k + 1]).altitude, 0, 0.01);
                }
            }
        }
        EXPECT_EQ(tops, walls);
        EXPECT_EQ(tops, great_circle ? impl_of(line).great_circle_points.size() - 1 : 1u);
    }
}

TEST_F(Polylines, SimplifiesOnlyFromHigh)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(4, r);
    tile.surface->mode = 2;
    gls_polyline line;
    ASSERT_TRUE(line.create(true, gls_render_order_default));
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    ASSERT_TRUE(line.set_simplify(true));
    // A straight line with wiggles far below the tolerance (0.2 % of the tile's height).
    latlon_line_t pts;
    for (int k = 0; k <= 40; ++k)
        pts.push_back({0.15 + (k % 2) * 1e-7, 0.21 + 0.002 * k});
    ASSERT_TRUE(line.set_line(as_view(), pts));
    const auto count_at = [&](double height) {
        camera.eye = {R + height, 0, 0};
        return build(*line.impl(), tile).groups[0].indices.size();
    };
    const size_t low = count_at(50000), high = count_at(60000);
    EXPECT_EQ(low, count_at(1000));
    EXPECT_GT(low, 40u);
    // Two points are left, with the surface's crossings between them.
    latlonalt_line_t crossings;
    tile.surface->sample_line(&pts.front(), &pts.back(), crossings, 0);
    EXPECT_GT(crossings.size(), 13u);
    EXPECT_EQ(high, 1 + crossings.size());
}

TEST_F(Polylines, HitTestAndHighlight)
{
    gls_polyline line;
    ASSERT_TRUE(line.create(false, gls_render_order_default));
    ASSERT_TRUE(line.set_use_gcr_mode(use_gcr_off));
    const latlon pts[2] = {{0.1, 0.1}, {0.1, 0.2}};
    ASSERT_TRUE(line.set_line(as_view(), pts, 2));
    const double tol = 0.001;
    gls_hittest_info info{{0, 0}, {0.1 + 0.9 * tol, 0.15}, tol, 0};
    EXPECT_TRUE(line.hittest(info));
    info.position.latitude = 0.1 + tol;
    EXPECT_FALSE(line.hittest(info));
    EXPECT_FALSE(gls_polyline().hittest(info));

    ASSERT_TRUE(line.set_width(4));
    ASSERT_TRUE(line.set_stipple(0xAAAA));
    ASSERT_TRUE(line.set_close(true));
    const gls_polyline h = line.create_highlight({255, 255, 0, 255}, 2, true);
    ASSERT_TRUE(h.impl());
    EXPECT_EQ(h.get_width(), 6);
    EXPECT_EQ(h.get_stipple(), 0xFFFF);
    EXPECT_TRUE(h.is_close());
    EXPECT_EQ(impl_of(h).points.size(), 2u);
    EXPECT_TRUE(view->shape_lists[8].holds(h.impl()));
    EXPECT_FALSE(gls_polyline().create_highlight({0, 0, 0, 0}, 1, false).impl());
}

TEST(ColoredDraping, CrossingColours)
{
    const latloncolor a = point(0.0, 0.0, {0, 100, 255, 10}), b = point(1.0, 0.5, {200, 0, 255, 250});
    // A latitude edge at 0.25 of a steep segment: t from the latitude.
    latloncolor x = detail::edge_crossing_color(0.25, a, b, true);
    EXPECT_EQ(x.latitude, 0.25);
    EXPECT_EQ(x.longitude, 0.125);
    const color_4<uint8_t> c = detail::color_bytes(x.colour);
    EXPECT_EQ(c.r, 50);
    EXPECT_EQ(c.g, 75);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 70);
    // A longitude edge of the same segment: t still along the dominant latitude (0.4 of the way).
    x = detail::edge_crossing_color(0.2, a, b, false);
    EXPECT_EQ(x.longitude, 0.2);
    EXPECT_NEAR(x.latitude, 0.4, 1e-15);
    EXPECT_EQ(detail::color_bytes(x.colour).r, 80);
    // Truncation towards zero: 0 + 200 x 1/3 is 66.
    x = detail::edge_crossing_color(1.0 / 3, a, b, true);
    EXPECT_EQ(detail::color_bytes(x.colour).r, 66);
}

TEST(ColoredDraping, StripColoursRunAlongEachSegment)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(4, r);
    static_primitive_buffer_vc4ubf buffer;
    detail::colored_drape_emitter e;
    e.buffer = &buffer;
    e.surface = tile.surface;
    e.alpha_factor = 0.5f;
    // West to east across grid columns every 0.1 / 16 rad; from the west edge, half of it outside.
    const latloncolor line[2] = {point(0.15, 0.15, {0, 0, 0, 255}), point(0.15, 0.25, {255, 100, 0, 55})};
    detail::drape_colored_polyline(r, false, line, 2, 0, e);
    const auto groups = scene_test::groups_of(buffer);
    ASSERT_EQ(groups.size(), 1u);
    const auto *v = reinterpret_cast<const detail::vertex_c4ubf *>(buffer.vertex_store.data());
    // The run starts at the west edge with the crossing's colour, about the half-way blend.
    const color_4<uint8_t> s = detail::color_bytes(detail::edge_crossing_color(0.2, line[0], line[1], false).colour);
    EXPECT_NEAR(s.r, 127, 1);
    EXPECT_NEAR(s.a, 155, 1);
    for (uint32_t k : groups[0].indices)
    {
        const latlonalt p = scene_test::vertex_at(buffer, k, 16);
        // t is 0 at the edge and 1 at the end. Truncated: at most 1 below the exact blend.
        const double t = (p.longitude - 0.2) / 0.05;
        const double exact[3] = {s.r + (255.0 - s.r) * t, s.g + (100.0 - s.g) * t, (s.a + (55.0 - s.a) * t) * 0.5};
        const int channel[3] = {0, 1, 3};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_LE(v[k].color[channel[i]], exact[i] + 1e-3) << k << " " << i;
            EXPECT_GT(v[k].color[channel[i]], exact[i] - 1 - 1e-3) << k << " " << i;
        }
    }
    EXPECT_EQ(v[groups[0].indices.back()].color[0], 255);
    EXPECT_EQ(v[groups[0].indices.back()].color[3], 27);
    EXPECT_EQ(v[groups[0].indices.front()].color[0], s.r);
}

} // namespace polyline_tests
