// Draped polygons and ellipses, and the GLU polygon tessellator.
#include "recording_view.h"
#include "shape_tiles.h"
#include "shapes/polygon_impl.h"
#include "shapes/tessellator.h"

#include <orva/geometry/transverse_mercator.h>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>

namespace polygon_tests
{
using namespace ORVA;
using scene_test::group;

namespace
{
// The cast is unchecked and the result dereferenced, so the polygon must have been created first.
// Ellipses may be passed too, as their ring is kept in the same implementation type.
gls_polygon_impl &impl_of(const gls_polygon &p)
{
    return *static_cast<gls_polygon_impl *>(p.impl());
}

// Twice the signed area of a ring in the (longitude, latitude) plane; positive counter-clockwise.
double twice_area(const std::vector<latlon> &ring)
{
    // The shoelace sum; the modulus joins the last point to the first, and an empty ring gives 0.
    // For the square from 0.1 to 0.3 used below, the four terms -0.02, 0.06, 0.06 and -0.02 add up
    // to 0.08, twice its area of 0.04.
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i)
    {
        const latlon &p = ring[i], &q = ring[(i + 1) % n];
        a += p.longitude * q.latitude - q.longitude * p.latitude;
    }
    return a;
}

// Signed area of one triangle, half the cross product of its edges from a, with longitude as x and
// latitude as y. The sign follows twice_area, so a triangle can be compared with the ring it came
// from.
double triangle_area(const latlon &a, const latlon &b, const latlon &c)
{
    return 0.5 * ((b.longitude - a.longitude) * (c.latitude - a.latitude) -
                  (c.longitude - a.longitude) * (b.latitude - a.latitude));
}

// Tests build a shape's entries for a tile they make themselves, so no frame is drawn here; the
// geometry is read straight from the buffers.
class Polygons : public scene_test::shape_view_fixture
{
protected:
    // The slot is local and the entries are returned as a copy, so each call starts with nothing
    // left from an earlier build of the same tile.
    std::vector<detail::overlay_entry> build(glshape_impl &shape, detail::draped_tile &tile)
    {
        detail::tile_overlay_slot slot;
        detail::tile_overlay_context c;
        detail::fill_tile_context(c, tile, *dc, &slot);
        shape.build_tile_overlay(c);
        return slot.entries;
    }
};
} // namespace

TEST_F(Polygons, RingsAreCleanedAndTurned)
{
    const latlon A(0.1, 0.1), B(0.1, 0.2), C(0.2, 0.15);
    gls_polygon p;
    EXPECT_FALSE(p.set_points(as_view(), &A, 1));
    ASSERT_TRUE(p.create(true));
    // The byte is the index of the view's shape list the polygon goes into, which the last line of
    // this test confirms by looking in shape_lists[8].
    EXPECT_EQ(p.impl()->list_byte, 8);
    // Repeated neighbours are dropped before the points are counted: A, B, B shrinks to two points
    // and is refused. A, B, C runs counter-clockwise and is kept as given; A, C, B is turned into
    // B, C, A.
    const struct
    {
        std::vector<latlon> given;
        bool result;
        std::vector<latlon> stored;
    } cases[] = {
        {{A, A, B, C}, true, {A, B, C}},    {{A, B, B}, false, {}}, {{A, B}, false, {}},
        {{A, B, C, A}, true, {A, B, C, A}}, // a closing point equal to the first stays
        {{A, C, B}, true, {B, C, A}},       // clockwise: stored reversed
    };
    for (const auto &c : cases)
    {
        latlon_line_t line;
        line.assign(c.given.begin(), c.given.end());
        EXPECT_EQ(p.set_points(as_view(), line), c.result);
        // A refused ring also removes the one before it: the first case stores A, B, C, and after
        // the second the points are empty.
        EXPECT_EQ(std::vector<latlon>(impl_of(p).points.begin(), impl_of(p).points.end()), c.stored);
        if (c.result)
        {
            // The sign of orientation() runs opposite to twice_area: the counter-clockwise ring A,
            // B, C has a positive area there, but must not be sign_positive here.
            EXPECT_NE(impl_of(p).points.orientation(), sign_positive);
        }
    }
    EXPECT_EQ(p.impl()->bounds, latlon_range(0.1, 0.1, 0.2, 0.2));
    EXPECT_TRUE(view->shape_lists[8].holds(p.impl()));
}

TEST_F(Polygons, FillStylesAreNormalised)
{
    gls_polygon p;
    ASSERT_TRUE(p.create(false));
    const color_4<uint8_t> red{255, 0, 0, 255}, none{0, 0, 0, 0};
    // Fields are kind, pattern and colour. Kind 1 keeps neither pattern nor colour, and kind 0
    // keeps its colour but no pattern. Of the kind 2 patterns, 40 turns into kind 0, 41 into kind
    // 1, and 9 stays as it is.
    const struct
    {
        shape_fill_style given;
        shape_fill_style stored;
    } cases[] = {
        {{1, 7, red}, {1, 0, none}}, {{2, 40, red}, {0, 0, red}}, {{2, 41, red}, {1, 0, none}},
        {{2, 9, red}, {2, 9, red}},  {{0, 5, red}, {0, 0, red}},
    };
    for (const auto &c : cases)
    {
        // The setter returns true even when it stores something else than it was given, so callers
        // that need the effective style must read it back.
        EXPECT_TRUE(p.set_fillstyle(c.given));
        shape_fill_style s;
        ASSERT_TRUE(p.get_fillstyle(s));
        EXPECT_EQ(s.kind, c.stored.kind) << c.given.kind << " " << c.given.pattern;
        EXPECT_EQ(s.pattern, c.stored.pattern);
        EXPECT_EQ(s.colour.r, c.stored.colour.r);
        EXPECT_EQ(s.colour.a, c.stored.colour.a);
    }
}

TEST_F(Polygons, HitTestWithAndWithoutFill)
{
    gls_polygon p;
    ASSERT_TRUE(p.create(false));
    const latlon ring[4] = {{0.1, 0.1}, {0.1, 0.2}, {0.2, 0.2}, {0.2, 0.1}};
    ASSERT_TRUE(p.set_points(as_view(), ring, 4));
    const double tol = 0.001;
    // One point in the middle of the square and one outside its western edge by 0.9 of the
    // tolerance, which just the outline can catch.
    const gls_hittest_info inside{{0, 0}, {0.15, 0.15}, tol, 0},
        near_edge{{0, 0}, {0.15, 0.1 - 0.9 * tol}, tol, 0};
    ASSERT_TRUE(p.set_color({1, 0, 0, 1}));
    EXPECT_FALSE(p.hittest(inside));
    EXPECT_TRUE(p.hittest(near_edge));
    // With alpha 0 the outline is not drawn and no longer catches anything.
    ASSERT_TRUE(p.set_color({1, 0, 0, 0}));
    EXPECT_FALSE(p.hittest(near_edge));
    // The fill colour has alpha 0 as well, and the inside is hit all the same: for the fill, the
    // kind decides and not the alpha. The point beyond the edge still misses, since a fill has no
    // tolerance margin here.
    ASSERT_TRUE(p.set_fillstyle({0, 0, {0, 0, 255, 0}}));
    EXPECT_TRUE(p.hittest(inside));
    EXPECT_FALSE(p.hittest(near_edge));

    // The highlight is a new polygon with a copy of the four points. It does not take over the
    // fill p has by now, and its colour bytes are turned into floats, 255 into 1.0.
    const gls_polygon h = p.create_highlight({0, 255, 0, 255}, 3, true);
    shape_fill_style s;
    ASSERT_TRUE(h.get_fillstyle(s));
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(impl_of(h).width, 4);
    EXPECT_EQ(impl_of(h).points.size(), 4u);
    EXPECT_EQ(h.impl()->color[1], 1.0f);
}

TEST_F(Polygons, EllipseRing)
{
    gls_ellipse e;
    ASSERT_TRUE(e.create(false));
    const latlon centre(0.6, 2.4);
    // Both half-axes must be greater than zero; a refused call leaves no ring behind.
    EXPECT_FALSE(e.set(as_view(), centre, 0, 100, angle_2<double>{0}));
    EXPECT_TRUE(impl_of(e).points.empty());
    EXPECT_FALSE(e.set(as_view(), centre, 100, -1, angle_2<double>{0}));
    ASSERT_TRUE(e.set(as_view(), centre, 1000));
    const latlon_line_t &ring = impl_of(e).points;
    ASSERT_EQ(ring.size(), 32u);
    // In the plane of the centre's zone (2.4 rad = 137.5 degrees: zone 53, northern). The kernel's
    // projection returns to a plane point within about 2 micrometres at 1 km, which bounds the test.
    EXPECT_EQ(detail::utm_zone_of(centre), 53u);
    const CTmUTM utm(53, false);
    const point_2<double> o = utm.bl2xy(centre);
    // Starts below the smallest possible angle, so the first point passes the check that the
    // angles keep rising.
    double previous = -1;
    for (size_t i = 0; i < 32; ++i)
    {
        const point_2<double> p = utm.bl2xy(ring[i]);
        EXPECT_NEAR(std::hypot(p.x - o.x, p.y - o.y), 1000, 5e-6) << i;
        // Angles are counted from the plane's x axis, and atan2 gives negative ones for the lower
        // half. Point 24 comes back as -pi/2; adding a full turn makes it 3 * pi/2, which is 24 *
        // 2 * pi / 32.
        double a = std::atan2(p.y - o.y, p.x - o.x);
        if (a < 0)
            a += 2 * latlon_pi;
        EXPECT_NEAR(a, i * 2 * latlon_pi / 32, 5e-9) << i;
        EXPECT_GT(a, previous);
        previous = a;
    }
    // A turned ellipse: point 0 lies along the angle at distance a, point 8 at b a quarter turn on.
    ASSERT_TRUE(e.set(as_view(), centre, 2000, 500, angle_2<double>{0.3}));
    // A quarter of 32 points is 8, so point 8 is on the second axis. Turned by 0.3, point 0 lies
    // at about (1911, 591) from the centre, and point 8 has x of about -148.
    const point_2<double> p0 = utm.bl2xy(impl_of(e).points[0]), p8 = utm.bl2xy(impl_of(e).points[8]);
    EXPECT_NEAR(p0.x - o.x, 2000 * std::cos(0.3), 1e-5);
    EXPECT_NEAR(p0.y - o.y, 2000 * std::sin(0.3), 1e-5);
    EXPECT_NEAR(p8.x - o.x, -500 * std::sin(0.3), 1e-5);
    // Zones at the edges of the longitude range and a southern centre.
    EXPECT_EQ(detail::utm_zone_of({0, latlon_pi}), 60u);
    // Zones are 6 degrees wide and start at -180, which gives zone 1. The same division at +180
    // would give 61, one past the last zone, so that edge is held in zone 60.
    EXPECT_EQ(detail::utm_zone_of({0, -latlon_pi}), 1u);
    gls_ellipse south;
    ASSERT_TRUE(south.create(false));
    ASSERT_TRUE(south.set(as_view(), {-0.5, 0.1}, 300));
    // The flag is true for the southern hemisphere. Measuring with the northern plane would not
    // match the one the ring was laid out in.
    const CTmUTM utm_south(detail::utm_zone_of({-0.5, 0.1}), true);
    const point_2<double> os = utm_south.bl2xy(latlon(-0.5, 0.1)),
                          ps = utm_south.bl2xy(impl_of(south).points[4]);
    EXPECT_NEAR(std::hypot(ps.x - os.x, ps.y - os.y), 300, 5e-6);
}

TEST_F(Polygons, FillIsTheTrimmedPartOfTheRing)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    detail::draped_tile tile = scene_test::make_tile(4, r);
    tile.surface->mode = 2;
    gls_polygon p;
    ASSERT_TRUE(p.create(true));
    // A triangle sticking out of the tile's north-east corner; its hypotenuse lat + lon = 0.48 cuts
    // the tile's corner.
    const latlon ring[3] = {{0.12, 0.22}, {0.12, 0.36}, {0.26, 0.22}};
    ASSERT_TRUE(p.set_points(as_view(), ring, 3));
    ASSERT_TRUE(p.set_fillstyle({0, 0, {0, 0, 255, 128}}));
    ASSERT_TRUE(p.set_floating_ratio(0));
    const auto entries = build(*p.impl(), tile);
    ASSERT_EQ(entries.size(), 2u); // the fill first, then the outline
    EXPECT_EQ(entries[0].phase, 2);
    // The fill has 12-byte vertices, position without colour, which is why the reads below use a
    // stride of 12.
    const auto &fill = static_cast<detail::line_buffer &>(*entries[0].primitive);
    const auto groups = scene_test::groups_of(fill);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].mode, detail::mode_triangles);
    double area = 0;
    // Adding 2 to k, instead of subtracting from the unsigned size, keeps the test correct for an
    // empty list and skips an incomplete last triangle.
    for (size_t k = 0; k + 2 < groups[0].indices.size(); k += 3)
    {
        const latlon a = scene_test::vertex_at(fill, groups[0].indices[k], 12);
        const latlon b = scene_test::vertex_at(fill, groups[0].indices[k + 1], 12);
        const latlon c = scene_test::vertex_at(fill, groups[0].indices[k + 2], 12);
        // Absolute areas are summed, so triangles of opposite turn cannot cancel out and overlaps
        // would show as an excess.
        area += std::fabs(triangle_area(a, b, c));
    }
    // Ring ∩ tile: the square 0.12..0.2 x 0.22..0.3 less its corner beyond the hypotenuse, a right
    // triangle with legs of 0.02.
    const double analytic = 0.08 * 0.08 - 0.5 * 0.02 * 0.02;
    // The numbers are 0.0064 - 0.0002 = 0.0062. Leaving the ring untrimmed would give its full 0.5
    // * 0.14 * 0.14 = 0.0098.
    EXPECT_NEAR(area, analytic, 1e-5 * analytic);

    // A triangle wholly outside gives no entry; a ring of alpha 0 gives no outline.
    const latlon away[3] = {{0.5, 0.5}, {0.5, 0.6}, {0.6, 0.5}};
    ASSERT_TRUE(p.set_points(as_view(), away, 3));
    EXPECT_TRUE(build(*p.impl(), tile).empty());
    ASSERT_TRUE(p.set_points(as_view(), ring, 3));
    // This alpha belongs to the outline. The fill has its own in the fill style, 128, and remains
    // as the single entry.
    ASSERT_TRUE(p.set_alpha(0));
    EXPECT_EQ(build(*p.impl(), tile).size(), 1u);

    // A ring holding a NaN point is stored and builds without hanging.
    ASSERT_TRUE(p.set_alpha(1));
    // Comparisons with NaN are false, so a trimming loop that waits for one to become true might
    // never end. The entries are ignored; that the build returns is the point.
    const latlon bad[4] = {{0.12, 0.22}, {std::nan(""), 0.3}, {0.18, 0.28}, {0.15, 0.21}};
    ASSERT_TRUE(p.set_points(as_view(), bad, 4));
    build(*p.impl(), tile);
}

TEST(Tessellator, SquareWithAHole)
{
    const latlonalt outer[4] = {{0.1, 0.1, 0}, {0.1, 0.3, 0}, {0.3, 0.3, 0}, {0.3, 0.1, 0}};
    // The hole runs in the same direction as the outer ring, so the winding number inside it is 2.
    // It stays empty under an odd rule, while a nonzero rule would fill it.
    const latlonalt hole[4] = {{0.15, 0.15, 0}, {0.15, 0.2, 0}, {0.2, 0.2, 0}, {0.2, 0.15, 0}};
    detail::polygon_tessellator t;
    ASSERT_TRUE(t.begin(false));
    ASSERT_TRUE(t.add_contour(outer, 4));
    ASSERT_TRUE(t.add_contour(hole, 4));
    ASSERT_TRUE(t.end());
    std::vector<latlonalt> v;
    std::vector<triplet<uint64_t>> tri;
    ASSERT_TRUE(t.get_triangles(v, tri));
    ASSERT_FALSE(tri.empty());
    double area = 0;
    int positive = 0, negative = 0;
    for (const auto &k : tri)
    {
        const double a = triangle_area(v[k.first], v[k.second], v[k.third]);
        area += a;
        (a > 0 ? positive : negative) += 1;
    }
    // The ring is counter-clockwise in (longitude, latitude)? Given (0.1,0.1) -> (0.1,0.3) -> (0.3,0.3):
    // east then north, so counter-clockwise; every triangle turns the same way.
    const double expected = 0.2 * 0.2 - 0.05 * 0.05;
    // 0.04 - 0.0025 = 0.0375. The sum is signed, and the next line rules out mixed turns, so the
    // total cannot hide triangles that cancel each other.
    EXPECT_NEAR(std::fabs(area), expected, 1e-12 * expected);
    EXPECT_TRUE(positive == 0 || negative == 0);
    EXPECT_EQ(area > 0, twice_area({outer[0], outer[1], outer[2], outer[3]}) > 0);

    // Boundary only: the two contours as line loops.
    ASSERT_TRUE(t.begin(true));
    ASSERT_TRUE(t.add_contour(outer, 4));
    ASSERT_TRUE(t.add_contour(hole, 4));
    ASSERT_TRUE(t.end());
    ASSERT_EQ(t.primitives().size(), 2u);
    for (const auto &p : t.primitives())
    {
        // A primitive is a flat list with the GL type first and the vertex indices after it, hence
        // 5 entries for a loop of 4 points.
        EXPECT_EQ(p[0], uint32_t(GL_LINE_LOOP));
        EXPECT_EQ(p.size(), 5u);
    }
    // Written into a buffer: the loops as line-loop groups over lifted vertices.
    static_primitive_buffer_vf buffer;
    // The lift is set after end() and still counts, because it is applied when the vertices are
    // written to the buffer. The contours lie at altitude 0, so the written ones are at 10.
    t.lift = 10;
    t.write_fill(buffer, 7, {});
    const auto groups = scene_test::groups_of(buffer);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].mode, detail::mode_line_loop);
    EXPECT_EQ(groups[0].tag, 7u);
    EXPECT_NEAR(scene_test::vertex_at(buffer, groups[0].indices[0], 12).altitude, 10, 0.5);
}

TEST(Tessellator, TrianglesOfStripsAndFans)
{
    // In a strip every second triangle has two corners swapped, {2, 4, 3} for vertices 2, 3, 4, so
    // that all turn the same way. A fan keeps its first vertex throughout, the seventh index of
    // the plain list is left over and dropped, and a line loop has no area to give.
    const struct
    {
        uint32_t type;
        std::vector<uint32_t> indices;
        std::vector<triplet<uint64_t>> triangles;
    } cases[] = {
        {GL_TRIANGLE_STRIP, {1, 2, 3}, {{1, 2, 3}}},
        {GL_TRIANGLE_STRIP, {1, 2, 3, 4}, {{1, 2, 3}, {2, 4, 3}}},
        {GL_TRIANGLE_STRIP, {1, 2, 3, 4, 5}, {{1, 2, 3}, {2, 4, 3}, {3, 4, 5}}},
        {GL_TRIANGLE_STRIP, {1, 2, 3, 4, 5, 6}, {{1, 2, 3}, {2, 4, 3}, {3, 4, 5}, {4, 6, 5}}},
        {GL_TRIANGLE_FAN, {1, 2, 3, 4}, {{1, 2, 3}, {1, 3, 4}}},
        {GL_TRIANGLES, {1, 2, 3, 4, 5, 6, 7}, {{1, 2, 3}, {4, 5, 6}}},
        {GL_LINE_LOOP, {1, 2, 3}, {}},
    };
    for (const auto &c : cases)
    {
        // The type goes in front of the indices, the same layout that primitives() returns.
        std::vector<uint32_t> primitive{c.type};
        primitive.insert(primitive.end(), c.indices.begin(), c.indices.end());
        std::vector<triplet<uint64_t>> out;
        detail::polygon_tessellator::triangles_of(primitive, out);
        ASSERT_EQ(out.size(), c.triangles.size()) << c.type << " " << c.indices.size();
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].first, c.triangles[i].first);
            EXPECT_EQ(out[i].second, c.triangles[i].second);
            EXPECT_EQ(out[i].third, c.triangles[i].third);
        }
    }
}

TEST(Tessellator, ANonFinitePointSetsTheErrorAndTheNextBeginRecovers)
{
    const latlonalt bad[3] = {{0.1, 0.1, 0}, {std::nan(""), 0.2, 0}, {0.2, 0.1, 0}};
    const latlonalt good[3] = {{0.1, 0.1, 0}, {0.1, 0.2, 0}, {0.2, 0.1, 0}};
    detail::polygon_tessellator t;
    ASSERT_TRUE(t.begin(false));
    // One bad coordinate spoils the whole polygon: the vertices are emptied, no triangles are
    // handed out, and write_fill leaves the buffer untouched instead of writing a part of it.
    EXPECT_FALSE(t.add_contour(bad, 3));
    EXPECT_EQ(t.error(), 100155); // GLU_TESS_COORD_TOO_LARGE
    EXPECT_TRUE(t.vertices().empty());
    std::vector<latlonalt> v;
    std::vector<triplet<uint64_t>> tri;
    EXPECT_FALSE(t.get_triangles(v, tri));
    static_primitive_buffer_vf buffer;
    t.write_fill(buffer, 0, {});
    EXPECT_EQ(buffer.vertex_count(), 0u);
    // A fresh GLU object: the next polygon tessellates.
    ASSERT_TRUE(t.begin(false));
    EXPECT_EQ(t.error(), 0);
    // The same three points with a finite middle one, on the same tessellator, show that nothing
    // of the error is carried over.
    ASSERT_TRUE(t.add_contour(good, 3));
    ASSERT_TRUE(t.end());
    ASSERT_TRUE(t.get_triangles(v, tri));
    EXPECT_EQ(tri.size(), 1u);
}

TEST(Tessellator, ContoursOnTheTerrain)
{
    const latlon_range r{0.1, 0.2, 0.2, 0.3};
    // The height differs from node to node, so a vertex that took its height from the wrong place
    // would be noticed.
    detail::draped_tile tile = scene_test::make_tile(4, r, [](int i, int j) { return 10.0 * i + j; });
    detail::polygon_tessellator t;
    // The surface must be set before contours are added on the terrain, since that is where their
    // heights come from.
    t.surface = tile.surface;
    const latlon ring[3] = {{0.12, 0.22}, {0.12, 0.28}, {0.18, 0.25}};
    ASSERT_TRUE(t.begin(false));
    ASSERT_TRUE(t.add_contour_on_terrain(ring, 3));
    ASSERT_TRUE(t.end());
    // Each height is recomputed at the vertex's own position, so the check does not depend on the
    // order or number of vertices.
    for (const auto &v : t.vertices())
        EXPECT_NEAR(v.altitude, detail::surface_height(*tile.surface, {v.latitude, v.longitude}, 0), 1e-9);
    // The same ring, now with altitudes of its own. In the mode set below they pass through
    // unchanged: exactly 5, with no terrain height added.
    const latlonalt above[3] = {{0.12, 0.22, 5}, {0.12, 0.28, 5}, {0.18, 0.25, 5}};
    tile.surface->mode = 5;
    ASSERT_TRUE(t.begin(false));
    ASSERT_TRUE(t.add_contour_above_terrain(above, 3));
    ASSERT_TRUE(t.end());
    for (const auto &v : t.vertices())
        EXPECT_EQ(v.altitude, 5);
}

} // namespace polygon_tests
