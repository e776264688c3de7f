// Embankments and pipes along a line: their widths, bounds and highlights, the geometry they
// build, and how they draw headless from 20 km above.
#include "shapes3d_fixture.h"

#include "objects/solids_impl.h"

#include <orva/scene/gls_trapezoid.h>

#include <cmath>
#include <vector>

namespace solids_tests
{
using namespace ORVA;
using scene_test::H;
using scene_test::image;
using scene_test::rgba;
using scene_test::W;

namespace
{
constexpr double R = 6370000.0;

struct group
{
    uint32_t mode;
    uint32_t count;
};
std::vector<group> groups_of(const detail::base_primitive_buffer_impl &b)
{
    std::vector<group> out;
    const auto *w = reinterpret_cast<const uint32_t *>(b.index_store.cdata());
    const size_t n = b.index_store.size() / 4;
    for (size_t i = 0; i + 4 <= n; i += 4 + w[i + 1])
        out.push_back({w[i], w[i + 1]});
    return out;
}

class Solids : public scene_test::shapes3d_fixture
{
protected:
    std::vector<gls_latlon_alt> line(std::initializer_list<std::array<double, 4>> points) const
    {
        std::vector<gls_latlon_alt> out;
        for (const auto &p : points)
        {
            const latlonalt g = geo(p[0], p[1]);
            out.push_back({g.latitude, g.longitude, p[2], p[3]});
        }
        return out;
    }
    // The radius of a built vertex.
    static double radius_of(const detail::base_primitive_buffer_impl &b, const detail::vertex_nf &v)
    {
        const double x = b.origin.x + v.position[0], y = b.origin.y + v.position[1], z = b.origin.z + v.position[2];
        return std::sqrt(x * x + y * y + z * z);
    }
    void light_from_north()
    {
        const float position[4] = {float(north.x + up.x), float(north.y + up.y), float(north.z + up.z), 0};
        const float white[4] = {1, 1, 1, 1};
        const float none[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glEnable(GL_LIGHT0);
    }
};
} // namespace

TEST_F(Solids, EmbankmentWidthsBoundsAndHighlight)
{
    gls_trapezoid t;
    EXPECT_FALSE(t.set_width(1, 1));
    ASSERT_TRUE(t.create(false));
    auto &impl = *static_cast<gls_trapezoid_impl *>(t.impl());
    EXPECT_EQ(impl.list_byte, 4);
    ASSERT_TRUE(t.set_width(10, 30));
    EXPECT_DOUBLE_EQ(impl.crest_half, std::asin(10 / R) / 2);
    EXPECT_DOUBLE_EQ(impl.base_half, std::asin(30 / R) / 2);
    ASSERT_TRUE(t.set_line(as_view(), line({{-3000, 0, 20, 0}, {3000, 0, 20, 0}})));
    const size_t before = view->count("redraw");
    EXPECT_TRUE(t.set_width(10, 30));
    EXPECT_EQ(view->count("redraw"), before);
    ASSERT_TRUE(t.set_width(-5, -1));
    EXPECT_EQ(impl.crest_half, 0);
    EXPECT_EQ(impl.base_half, 0);

    // Bounds: no points give the invalid box; no wrapping across longitudes.
    latlon_range r{1, 1, 1, 1};
    get_bounds(r, {});
    latlon_range invalid{1, 1, 1, 1};
    invalid.invalidate();
    EXPECT_EQ(r.south, invalid.south);
    EXPECT_EQ(r.north, invalid.north);
    get_bounds(r, {{0.3, 0.1, 0, 0}, {0.31, -0.2, 0, 0}});
    EXPECT_EQ(r.west, -0.2);
    EXPECT_EQ(r.east, 0.1);

    // The highlight: 2 m higher, each half-width larger by asin(2 / R) / 2, unlit, in the colour.
    ASSERT_TRUE(t.set_width(10, 30));
    gls_trapezoid h = t.create_highlight({255, 128, 0, 255}, 2, true);
    ASSERT_NE(h.impl(), nullptr);
    auto &hi = *static_cast<gls_trapezoid_impl *>(h.impl());
    EXPECT_EQ(hi.list_byte, 12);
    EXPECT_DOUBLE_EQ(hi.crest_half, impl.crest_half + std::asin(2 / R) / 2);
    EXPECT_DOUBLE_EQ(hi.base_half, impl.base_half + std::asin(2 / R) / 2);
    EXPECT_EQ(hi.points[1].altitude, 22);
    EXPECT_EQ(hi.points[1].base_altitude, 0);
    EXPECT_FALSE(hi.lit_flag);
    EXPECT_FLOAT_EQ(hi.color[1], 128 / 255.0f);
    EXPECT_EQ(hi.view.get(), impl.view.get());
    EXPECT_EQ(gls_trapezoid().create_highlight({0, 0, 0, 255}, 2, false).impl(), nullptr);
    h.detach();
    t.detach();
}

TEST_F(Solids, EmbankmentGeometryAndDrawing)
{
    gls_trapezoid t;
    ASSERT_TRUE(t.create(false));
    auto &impl = *static_cast<gls_trapezoid_impl *>(t.impl());
    ASSERT_TRUE(t.set_width(1000, 3000));
    // The second point's base altitude (50) lies above its altitude (20): its crest is at 50.
    ASSERT_TRUE(t.set_line(as_view(), line({{-4000, 0, 20, 0}, {0, 0, 20, 50}, {4000, 1000, 30, 0}})));
    static_primitive_buffer_vnf b;
    b.origin = impl.buffer_origin();
    impl.build(b);
    // Per segment a crest strip and two slopes; a start face on the first and an end face on the last.
    const auto g = groups_of(b);
    ASSERT_EQ(g.size(), 8u);
    for (const group &x : g)
    {
        EXPECT_EQ(x.mode, detail::mode_triangle_strip);
        EXPECT_EQ(x.count, 4u);
    }
    const detail::vertex_nf *v = b.vertices();
    EXPECT_NEAR(radius_of(b, v[0]), R + 20, 0.01) << "crest right start";
    EXPECT_NEAR(radius_of(b, v[1]), R + 50, 0.01) << "crest right end";
    EXPECT_NEAR(radius_of(b, v[4]), R + 0, 0.01) << "base right start";
    // The crest half-width is 500 m to each side, the right one to the south (travelling east).
    const auto north_of = [&](const detail::vertex_nf &x) {
        const double d[3] = {b.origin.x + x.position[0] - centre.x, b.origin.y + x.position[1] - centre.y,
                             b.origin.z + x.position[2] - centre.z};
        return d[0] * north.x + d[1] * north.y + d[2] * north.z;
    };
    EXPECT_NEAR(north_of(v[0]), -500, 1);
    EXPECT_NEAR(north_of(v[2]), 500, 1);
    // The crest's normals are the verticals of its corners.
    EXPECT_NEAR(v[0].normal[0] * up.x + v[0].normal[1] * up.y + v[0].normal[2] * up.z, 1, 1e-3);

    // Lit, it draws in the opaque phase only; one point or no width draws nothing.
    ASSERT_TRUE(t.set_color({0, 1, 0, 1}));
    begin(1);
    light_from_north();
    detail::draw_pane_shapes(0, view->shape_lists[4], centre, *dc);
    image img = scene_test::read_framebuffer(W, H);
    save(img);
    EXPECT_GT(img.at(pixel(-2000, 0).first, pixel(-2000, 0).second).g, 100);
    EXPECT_EQ(draw(2).count(rgba{0, 0, 0, 255}, 0), W * H);
    ASSERT_TRUE(t.set_line(as_view(), line({{0, 0, 20, 0}})));
    EXPECT_EQ(draw(1).count(rgba{0, 0, 0, 255}, 0), W * H);
    ASSERT_TRUE(t.set_line(as_view(), line({{-4000, 0, 20, 0}, {4000, 0, 20, 0}})));
    ASSERT_TRUE(t.set_width(0, 0));
    EXPECT_EQ(draw(1).count(rgba{0, 0, 0, 255}, 0), W * H);

    // An unlit translucent copy draws in the translucent phase.
    ASSERT_TRUE(t.set_width(1000, 3000));
    gls_trapezoid h = t.create_highlight({255, 0, 0, 128}, 2, false);
    ASSERT_TRUE(t.clear());
    EXPECT_EQ(draw(1).count(rgba{0, 0, 0, 255}, 0), W * H);
    img = draw(2);
    EXPECT_NEAR(img.at(W / 2, H / 2).r, 128, 3);
    h.detach();
    t.detach();
    glDisable(GL_LIGHT0);
}

TEST_F(Solids, PipeGeometryCacheAndLight)
{
    gls_cylinder p;
    ASSERT_TRUE(p.create());
    auto &impl = *static_cast<gls_cylinder_impl *>(p.impl());
    EXPECT_EQ(impl.list_byte, 12);
    EXPECT_EQ(impl.radius, 1.0);
    latlonalt_line_t two;
    two.push_back(geo(-4000, 0, 500));
    two.push_back(geo(4000, 0, 500));
    ASSERT_TRUE(p.set_line(as_view(), two));
    ASSERT_TRUE(p.set_radius(800));
    static_primitive_buffer_vnf b;
    b.origin = impl.buffer_origin();
    impl.build(b);
    // Two points: the tube and two discs, no sphere.
    auto g = groups_of(b);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].mode, detail::mode_triangle_strip);
    EXPECT_EQ(g[0].count, 34u);
    EXPECT_EQ(g[1].mode, detail::mode_triangle_fan);
    EXPECT_EQ(g[1].count, 18u);
    EXPECT_EQ(g[2].count, 18u);
    EXPECT_NEAR(radius_of(b, b.vertices()[32]), R + 500, 0.5) << "the start disc's centre on the axis";

    // Three points: one sphere at the middle point.
    latlonalt_line_t three = two;
    three.insert(three.begin() + 1, geo(0, 2000, 500));
    ASSERT_TRUE(p.set_line(as_view(), three));
    static_primitive_buffer_vnf b3;
    b3.origin = impl.buffer_origin();
    impl.build(b3);
    g = groups_of(b3);
    size_t strips = 0, fans = 0;
    for (const group &x : g)
        (x.mode == detail::mode_triangle_strip ? strips : fans) += 1;
    EXPECT_EQ(strips, 2u + 12u);
    EXPECT_EQ(fans, 2u + 2u);
    EXPECT_EQ(b3.vertex_count(), 2u * 32 + 2 * 17 + 210);

    // Cached: built into the pane's entries, in the opaque phase; lit from light 0's side.
    ASSERT_TRUE(p.set_line(as_view(), two));
    ASSERT_TRUE(p.set_color({1, 1, 1, 1}));
    begin(1);
    light_from_north();
    detail::tile_overlay_slot slot;
    detail::build_pane_overlays(slot, 0, view->shape_lists[12], centre, *dc);
    ASSERT_EQ(slot.entries.size(), 1u);
    EXPECT_EQ(slot.entries[0].phase, 1);
    // Kept: the next frame of the pane draws the same buffer without building again.
    const detail::primitive_impl *built = slot.entries[0].primitive.get();
    detail::build_pane_overlays(slot, 0, view->shape_lists[12], centre, *dc);
    ASSERT_EQ(slot.entries.size(), 1u);
    EXPECT_EQ(slot.entries[0].primitive.get(), built);
    detail::draw_pane_entries(slot, *dc);
    const image img = scene_test::read_framebuffer(W, H);
    save(img);
    const rgba towards = img.at(W / 2, H / 2 + 5), away = img.at(W / 2, H / 2 - 5);
    EXPECT_GT(towards.r, away.r + 40) << "north side " << int(towards.r) << ", south side " << int(away.r);
    EXPECT_EQ(img.at(W / 2, H / 2 + 12).r, 0) << "800 m is 8 pixels";

    ASSERT_TRUE(p.set_radius(-2));
    EXPECT_EQ(impl.radius, 0);
    detail::tile_overlay_slot none;
    detail::build_pane_overlays(none, 0, view->shape_lists[12], centre, *dc);
    EXPECT_TRUE(none.entries.empty());
    ASSERT_TRUE(p.clear());
    EXPECT_TRUE(impl.points.empty());
    p.detach();
    glDisable(GL_LIGHT0);
}

} // namespace solids_tests
