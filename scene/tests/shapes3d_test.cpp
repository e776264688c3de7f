// The free 3-D segment sets, point clouds, surfaces, prisms and spheres: what they store, which
// draw phase and state they draw with, and what they look like drawn headless from 20 km above.
#include "shapes3d_fixture.h"

#include "objects/shapes3d_impl.h"

#include <orva/scene/gls_shapes3d.h>

#include <cmath>
#include <vector>

namespace shapes3d_tests
{
using namespace ORVA;
using scene_test::H;
using scene_test::image;
using scene_test::rgba;
using scene_test::W;

namespace
{
struct group
{
    uint32_t mode;
    uint64_t tag;
    std::vector<uint32_t> indices;
};
// The groups of a buffer's index store.
std::vector<group> groups_of(const detail::base_primitive_buffer_impl &b)
{
    std::vector<group> out;
    const auto *w = reinterpret_cast<const uint32_t *>(b.index_store.cdata());
    const size_t n = b.index_store.size() / 4;
    for (size_t i = 0; i + 4 <= n;)
    {
        group g{w[i], uint64_t(w[i + 2]) | uint64_t(w[i + 3]) << 32, {}};
        g.indices.assign(w + i + 4, w + i + 4 + w[i + 1]);
        i += 4 + w[i + 1];
        out.push_back(std::move(g));
    }
    return out;
}
std::vector<double> draw_counts(const scene_test::gl_recorder &rec)
{
    std::vector<double> out;
    for (const scene_test::gl_call &c : rec.calls_of("glDrawElements"))
        out.push_back(c.args[1]);
    return out;
}
bool blended(const detail::draw_context &c)
{
    return (c.current_state.enable_bits & detail::kCapBlend) != 0;
}
double norm(const float *v)
{
    return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

class Shapes3d : public scene_test::shapes3d_fixture
{
protected:
    // A directional light 0 from straight above (the eye), white, no ambient.
    void light_from_above()
    {
        const float position[4] = {float(up.x), float(up.y), float(up.z), 0};
        const float white[4] = {1, 1, 1, 1};
        const float none[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glEnable(GL_LIGHT0);
    }
    size_t redraws() const { return view->count("redraw"); }
};
} // namespace

// --- segments ---

TEST_F(Shapes3d, SegmentsStoreFinishAndSetData)
{
    gls_linesegs3d s;
    EXPECT_FALSE(s.add({0, 0, 0}, {1, 2, 3, 4}, {0, 0, 0}, {1, 2, 3, 4})) << "an empty handle";
    ASSERT_TRUE(s.create());
    auto &impl = *static_cast<gls_linesegs3d_impl *>(s.impl());
    EXPECT_EQ(impl.list_byte, 4);

    // Without set_offset the points are stored as they are.
    const point_3<double> a = at(-3000, 0, 10), b = at(3000, 0, 10);
    ASSERT_TRUE(s.add(a, {255, 0, 0, 255}, b, {255, 0, 0, 255}));
    const detail::vertex_c4ubf *v = impl.buffer.vertices();
    EXPECT_EQ(v[0].position[0], float(a.x));
    EXPECT_EQ(v[1].position[2], float(b.z));
    EXPECT_EQ(v[1].color[0], 255);

    // A new shape is already transparent: no redraw.
    const size_t before = redraws();
    EXPECT_TRUE(s.set_transparent(true));
    EXPECT_EQ(redraws(), before);

    // Each finish adds one more group over every vertex: the segment is drawn twice.
    ASSERT_TRUE(s.finish(as_view()));
    ASSERT_TRUE(s.finish(as_view()));
    {
        scene_test::gl_recorder rec;
        draw(0);
        EXPECT_EQ(draw_counts(rec), (std::vector<double>{2, 2}));
    }

    // set_data with no records: bound with an empty lines group, nothing drawn.
    gls_linesegs3d e;
    ASSERT_TRUE(e.create());
    ASSERT_TRUE(e.set_data(as_view(), centre, {}));
    auto &ei = *static_cast<gls_linesegs3d_impl *>(e.impl());
    EXPECT_TRUE(ei.view);
    const auto g = groups_of(ei.buffer);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].mode, detail::mode_lines);
    EXPECT_TRUE(g[0].indices.empty());
    s.clear();
    {
        scene_test::gl_recorder rec;
        draw(0);
        EXPECT_TRUE(draw_counts(rec).empty());
    }

    // Records are copied as given, relative to the offset, which becomes the buffer origin.
    const gls_linesegs3d_lineseg rec1{{1, 2, 3, 9, 8, 7, 6}, {4, 5, 6, 5, 4, 3, 2}};
    ASSERT_TRUE(e.set_data(as_view(), centre, {rec1}));
    EXPECT_EQ(ei.buffer.origin.x, centre.x);
    EXPECT_EQ(ei.buffer.vertices()[1].position[1], 5.0f);
    EXPECT_EQ(ei.buffer.vertices()[0].color[3], 6);
    EXPECT_EQ(ei.buffer.vertex_count(), 2u);
}

TEST_F(Shapes3d, SegmentWidthsPhasesAndDrawing)
{
    gls_linesegs3d s;
    ASSERT_TRUE(s.create());
    auto &impl = *static_cast<gls_linesegs3d_impl *>(s.impl());
    const struct
    {
        int32_t given, stored;
    } widths[] = {{0, -1}, {35, 20}, {-3, -3}, {-40, -20}, {5, 5}};
    for (const auto &w : widths)
    {
        ASSERT_TRUE(s.set_linestyle({0, w.given, {255, 0, 0, 255}}));
        EXPECT_EQ(int32_t(impl.line.width), w.stored) << w.given;
    }

    // A red segment across the view, relative to an offset.
    ASSERT_TRUE(s.set_linestyle({0, 3, {255, 0, 0, 255}}));
    ASSERT_TRUE(s.set_offset(centre));
    ASSERT_TRUE(s.add(at(-5000, 0, 10), {255, 0, 0, 255}, at(5000, 0, 10), {255, 0, 0, 255}));
    ASSERT_TRUE(s.finish(as_view()));
    image img = draw(2);
    save(img);
    EXPECT_TRUE(img.near(W / 2, H / 2, rgba{255, 0, 0, 255}, 8));
    EXPECT_FALSE(img.near(W / 2, H / 2 + 6, rgba{255, 0, 0, 255}, 40));
    EXPECT_EQ(draw(1).count(rgba{255, 0, 0, 255}, 40), 0) << "a transparent set stays out of the opaque phase";

    // Opaque mode with a translucent style colour: the opaque phase, blended, depth written.
    ASSERT_TRUE(s.set_transparent(false));
    ASSERT_TRUE(s.set_linestyle({0, 3, {255, 0, 0, 128}}));
    EXPECT_EQ(draw(2).count(rgba{255, 0, 0, 255}, 40), 0);
    img = draw(1);
    EXPECT_GT(img.count(rgba{255, 0, 0, 255}, 8), 0) << "the vertex colours colour the line";
    EXPECT_TRUE(blended(*dc));
    EXPECT_EQ(dc->current_state.depth_mask, 1);
}

// --- points ---

TEST_F(Shapes3d, PointSets)
{
    gls_particle3d p;
    ASSERT_TRUE(p.create());
    auto &impl = *static_cast<gls_particle3d_impl *>(p.impl());
    EXPECT_FALSE(p.add(std::vector<point_3<double>>{at(0, 0), at(1, 0), at(2, 0)},
                       std::vector<color_4<unsigned char>>{{0, 255, 0, 255}, {0, 255, 0, 255}}));
    EXPECT_EQ(impl.buffer.vertex_count(), 0u);

    ASSERT_TRUE(p.set_offset(centre));
    ASSERT_TRUE(p.set_size(8));
    ASSERT_TRUE(p.add(at(0, 0, 10), {0, 255, 0, 255}));
    ASSERT_TRUE(p.add(std::vector<point_3<double>>{at(-4000, 0, 10)}, {0, 255, 0, 255}));
    ASSERT_TRUE(p.finish(as_view()));
    image img = draw(2);
    save(img);
    // A round dot about 8 pixels across at the centre.
    const scene_test::pixel_box b = scene_test::box_of(img, rgba{0, 255, 0, 255}, 60, W / 2 - 20, W / 2 + 20);
    EXPECT_NEAR(b.width(), 8, 1.5);
    EXPECT_NEAR(b.height(), 8, 1.5);
    EXPECT_LT(b.count, b.width() * b.height()) << "round, not square";
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, W / 2, 1.5);

    ASSERT_TRUE(p.finish(as_view()));
    {
        scene_test::gl_recorder rec;
        draw(0);
        EXPECT_EQ(draw_counts(rec), (std::vector<double>{2, 2}));
    }

    // Opaque mode: the opaque phase, still blended and without depth writes.
    ASSERT_TRUE(p.set_transparent(false));
    EXPECT_EQ(draw(2).count(rgba{0, 255, 0, 255}, 60), 0);
    EXPECT_GT(draw(1).count(rgba{0, 255, 0, 255}, 60), 0);
    EXPECT_TRUE(blended(*dc));
    EXPECT_EQ(dc->current_state.depth_mask, 0);

    const size_t before = redraws();
    EXPECT_TRUE(p.set_size(8));
    EXPECT_EQ(redraws(), before);
    EXPECT_TRUE(p.set_size(4));
    EXPECT_EQ(redraws(), before + 1);
    ASSERT_TRUE(p.clear());
    EXPECT_EQ(impl.buffer.vertex_count(), 0u);
    EXPECT_EQ(impl.size, 4.0f);
}

// --- indexed surfaces ---

namespace
{
// A square of two triangles 4 km a side at 10 m, set 2, and a third triangle standing upright
// on its east edge, set 1.
gls_surface3d_data surface_data(const scene_test::shapes3d_fixture &f, const point_3<double> *corners)
{
    gls_surface3d_data d;
    d.range = latlon_range(0.3005, 0.5005, 0.3015, 0.5015);
    for (int i = 0; i < 5; ++i)
        d.vertices.push_back({corners[i], {0, 200, 0, 255}});
    d.triangles2 = {{{0, 1, 2}}, {{0, 2, 3}}};
    d.triangles1 = {{{1, 4, 2}}};
    (void)f;
    return d;
}
} // namespace

TEST_F(Shapes3d, SurfaceBuildNormalsAndChecks)
{
    gls_surface3d s;
    ASSERT_TRUE(s.create());
    auto &impl = *static_cast<gls_surface3d_impl *>(s.impl());
    const point_3<double> c[5] = {at(-2000, -2000, 10), at(2000, -2000, 10), at(2000, 2000, 10),
                                  at(-2000, 2000, 10), at(2000, 0, 2010)};
    gls_surface3d_data d = surface_data(*this, c);
    ASSERT_TRUE(s.set_data(as_view(), d));
    EXPECT_EQ(impl.bounds.south, 0.3005);
    const detail::vertex_nc4ubf *v = impl.buffer.vertices();
    // Vertex 3 is only in the second triangle: its unit normal, straight up.
    EXPECT_NEAR(norm(v[3].normal), 1.0, 1e-6);
    EXPECT_NEAR(v[3].normal[0] * up.x + v[3].normal[1] * up.y + v[3].normal[2] * up.z, 1.0, 1e-6);
    // Vertex 4 is only in the upright triangle; vertex 1 in one flat and the upright one (at right
    // angles): the mean of two unit normals, of length about 0.707.
    EXPECT_NEAR(norm(v[4].normal), 1.0, 1e-6);
    EXPECT_NEAR(norm(v[1].normal), std::sqrt(0.5), 1e-3);
    // Vertices are stored relative to the range's centre on the sphere.
    const point_3<double> o = detail::sphere_point(d.range.center(), 0);
    EXPECT_EQ(impl.buffer.origin.x, o.x);
    EXPECT_NEAR(v[0].position[0], c[0].x - o.x, 0.01);
    const auto g = groups_of(impl.buffer);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].tag, 2u);
    EXPECT_EQ(g[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g[1].tag, 1u);

    // An index at the vertex count is refused and leaves the shape empty.
    d.triangles1 = {{{1, 5, 2}}};
    EXPECT_FALSE(s.set_data(as_view(), d));
    EXPECT_EQ(impl.buffer.vertex_count(), 0u);
    EXPECT_EQ(impl.buffer.word_count(), 0u);
}

TEST_F(Shapes3d, SurfacePhasesDepthWritesAndMasks)
{
    gls_surface3d s;
    ASSERT_TRUE(s.create());
    const point_3<double> c[5] = {at(-2000, -2000, 10), at(2000, -2000, 10), at(2000, 2000, 10),
                                  at(-2000, 2000, 10), at(2000, 0, 2010)};
    ASSERT_TRUE(s.set_data(as_view(), surface_data(*this, c)));
    ASSERT_TRUE(s.enable_lighting(false));
    {
        scene_test::gl_recorder rec;
        const image img = draw(2);
        save(img);
        EXPECT_TRUE(img.near(W / 2 - 10, H / 2, rgba{0, 200, 0, 255}, 8));
        // Set 2 first without depth writes, then set 1 with them; no grid lines.
        std::vector<std::string> order;
        for (const scene_test::gl_call &call : rec.calls)
            if (call.name == "glDrawElements")
                order.push_back("draw");
            else if (call.name == "glDepthMask")
                order.push_back(call.args[0] != 0 ? "on" : "off");
        EXPECT_EQ(order, (std::vector<std::string>{"off", "draw", "on", "draw"}));
    }
    {
        scene_test::gl_recorder rec;
        draw(1);
        EXPECT_TRUE(draw_counts(rec).empty()) << "no surface and no grid lines in the opaque phase";
    }
    // Mask 2 (set 1 only) draws nothing: the surface needs bit 2.
    ASSERT_TRUE(s.set_surface_phase_mask(false, true));
    {
        scene_test::gl_recorder rec;
        draw(0);
        EXPECT_TRUE(draw_counts(rec).empty());
    }
    // Grid lines in the opaque phase: only set 1's edges are drawn there.
    ASSERT_TRUE(s.set_grid_line_phase_mask(false, true));
    ASSERT_TRUE(s.set_grid_line_color({1, 1, 1, 1}));
    {
        scene_test::gl_recorder rec;
        const image img = draw(1);
        save(img, "_grid");
        EXPECT_EQ(draw_counts(rec), (std::vector<double>{3}));
        EXPECT_GT(img.count(rgba{255, 255, 255, 255}, 8), 0);
    }
    // Surface and triangle set 1 with lighting: light 0 is put back afterwards.
    ASSERT_TRUE(s.set_surface_phase_mask(true, true));
    ASSERT_TRUE(s.enable_lighting(true));
    draw(2);
    float now[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, now);
    // GL keeps the position in eye coordinates: the restored one went through the same matrix.
    begin(2);
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    float expected[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(now[i], expected[i], 1e-4);
}

// --- depth-sorted surfaces ---

namespace
{
gls_dynsurface3d_data::triangle flat_triangle(float e, float n, float h, float size, color_4<unsigned char> c,
                                              const scene_test::shapes3d_fixture &f)
{
    (void)f;
    gls_dynsurface3d_data::triangle t{};
    const float corners[3][2] = {{e - size, n - size}, {e + size, n - size}, {e, n + size}};
    for (int k = 0; k < 3; ++k)
        t.corner[k] = {corners[k][0], corners[k][1], h, 0, 0, 1, c.r, c.g, c.b, c.a};
    return t;
}
// The triangle order of the index store.
std::vector<uint32_t> triangle_order(const gls_dynsurface3d_impl &s)
{
    std::vector<uint32_t> out;
    const std::vector<group> g = groups_of(s.buffer);
    for (uint32_t i : g[0].indices)
        if (i % 3 == 0)
            out.push_back(i / 3);
    return out;
}
} // namespace

TEST_F(Shapes3d, DynamicSurfacePartsAndSorting)
{
    gls_dynsurface3d s;
    ASSERT_TRUE(s.create());
    auto &impl = *static_cast<gls_dynsurface3d_impl *>(s.impl());
    // Eight flat triangles stacked along z, two of them (5 and 7) at the same height.
    gls_dynsurface3d_data d;
    const float heights[8] = {30, 10, 0, 20, 40, 60, 20, 60};
    for (float h : heights)
        d.triangles.push_back(flat_triangle(0, 0, h, 100, {255, 255, 255, 128}, *this));
    d.part_starts = {5, 3, 10};
    const point_3<double> offset{0, 0, 0};
    ASSERT_TRUE(s.set_data(as_view(), offset, d));
    EXPECT_EQ(impl.part_bounds, (std::vector<uint64_t>{0, 5, 8}));

    // Mode 1 with a still eye above: one sort, farthest (lowest) first within each part, equal
    // depths by index.
    camera.eye = {0, 0, 1000};
    ASSERT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_moving));
    draw(2);
    draw(2);
    EXPECT_EQ(impl.sorts, 1u);
    EXPECT_EQ(triangle_order(impl), (std::vector<uint32_t>{2, 1, 3, 0, 4, 6, 5, 7}));
    EXPECT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_moving));
    draw(2);
    EXPECT_EQ(impl.sorts, 1u) << "the same mode again does nothing";
    // The eye below: the order turns round within the parts.
    camera.eye = {0, 0, -1000};
    draw(2);
    EXPECT_EQ(impl.sorts, 2u);
    EXPECT_EQ(triangle_order(impl), (std::vector<uint32_t>{4, 0, 3, 1, 2, 5, 7, 6}));

    // Mode 2 sorts once per request, also for the same mode again.
    ASSERT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_once));
    draw(2);
    draw(2);
    ASSERT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_once));
    draw(2);
    EXPECT_EQ(impl.sorts, 4u);
    // Mode 0 goes back to the input order; nothing is drawn in the opaque phase.
    ASSERT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_none));
    EXPECT_EQ(triangle_order(impl), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    {
        scene_test::gl_recorder rec;
        draw(1);
        EXPECT_TRUE(draw_counts(rec).empty());
        draw(2);
        EXPECT_EQ(draw_counts(rec), (std::vector<double>{24})) << "no grid lines with the default colour";
    }
}

TEST_F(Shapes3d, DynamicSurfaceCompositesBackToFront)
{
    gls_dynsurface3d s;
    ASSERT_TRUE(s.create());
    // A translucent red triangle 100 m above a translucent blue one, the near one given first,
    // in a frame whose z is the local vertical.
    gls_dynsurface3d_data d;
    const auto lifted = [&](float h, color_4<unsigned char> c) {
        gls_dynsurface3d_data::triangle t{};
        const double corners[3][2] = {{-3000, -3000}, {3000, -3000}, {0, 3000}};
        for (int k = 0; k < 3; ++k)
        {
            const point_3<double> p = at(corners[k][0], corners[k][1], h);
            t.corner[k] = {float(p.x - centre.x), float(p.y - centre.y), float(p.z - centre.z), float(up.x),
                           float(up.y), float(up.z), c.r, c.g, c.b, c.a};
        }
        return t;
    };
    d.triangles = {lifted(200, {255, 0, 0, 128}), lifted(100, {0, 0, 255, 128})};
    ASSERT_TRUE(s.set_data(as_view(), centre, d));
    const auto probe = [&](const char *suffix) {
        begin(2);
        light_from_above();
        detail::draw_pane_shapes(0, view->shape_lists[4], centre, *dc);
        const image img = scene_test::read_framebuffer(W, H);
        save(img, suffix);
        return img.at(W / 2, H / 2 - 10);
    };
    const rgba unsorted = probe("_input_order");
    EXPECT_GT(unsorted.b, unsorted.r) << "blue drawn last, over red";
    ASSERT_TRUE(s.set_sort_mode(gls_dynsurface3d_sort_moving));
    const rgba sorted = probe("_sorted");
    EXPECT_GT(sorted.r, sorted.b) << "the far blue first, the near red over it";
    glDisable(GL_LIGHT0);
}

// --- prisms ---

namespace
{
// A square of 2 km a side around the ground point, clockwise (east, then south) or not.
std::vector<latlon> square(const scene_test::shapes3d_fixture &, bool clockwise)
{
    using F = scene_test::shapes3d_fixture;
    const latlonalt c[4] = {F::geo(-1000, -1000), F::geo(1000, -1000), F::geo(1000, 1000), F::geo(-1000, 1000)};
    std::vector<latlon> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(clockwise ? latlon(c[3 - i]) : latlon(c[i]));
    return out;
}
} // namespace

TEST_F(Shapes3d, PrismOrderApexesCapsAndHatches)
{
    gls_prism3d p;
    ASSERT_TRUE(p.create());
    auto &impl = *static_cast<gls_prism3d_impl *>(p.impl());
    const std::vector<latlon> cw = square(*this, true);
    const color_4<unsigned char> red{255, 0, 0, 255};
    EXPECT_FALSE(p.set_data(as_view(), cw.data(), 2, 0, 100, 0, red, 0)) << "fewer than 3 points";

    // Clockwise: reversed, so the first wall vertex is the last input point; walls face out.
    const auto outward = [&](int vertex) {
        const detail::vertex_nc4ubf &v = impl.buffer.vertices()[vertex];
        const point_3<double> o = impl.buffer.origin;
        const double d[3] = {o.x + v.position[0] - centre.x, o.y + v.position[1] - centre.y,
                             o.z + v.position[2] - centre.z};
        return v.normal[0] * d[0] + v.normal[1] * d[1] + v.normal[2] * d[2];
    };
    const auto first_point = [&]() {
        const detail::vertex_nc4ubf &v = impl.buffer.vertices()[1];
        const point_3<double> o = impl.buffer.origin;
        latlonalt g;
        g2bl(point_3<double>{o.x + v.position[0], o.y + v.position[1], o.z + v.position[2]}, g);
        return latlon(g);
    };
    ASSERT_TRUE(p.set_data(as_view(), cw.data(), 4, 0, 100, 0, red, 0));
    EXPECT_NEAR(first_point().latitude, cw[3].latitude, 1e-9);
    EXPECT_NEAR(first_point().longitude, cw[3].longitude, 1e-9);
    EXPECT_GT(outward(0), 0);
    ASSERT_TRUE(p.set_data(as_view(), cw.data(), 4, 0, 100, 0, red, 0x40));
    EXPECT_NEAR(first_point().longitude, cw[0].longitude, 1e-9);
    EXPECT_LT(outward(0), 0) << "kept clockwise, the walls face in";

    // Both caps: a strip of 2n + 2 indices and two polygons, the bottom one reversed.
    ASSERT_TRUE(p.set_data(as_view(), square(*this, false).data(), 4, 50, 100, 40, red, 2 | 4));
    auto g = groups_of(impl.buffer);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].mode, detail::mode_quad_strip);
    EXPECT_EQ(g[0].indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_EQ(g[1].mode, detail::mode_polygon);
    EXPECT_EQ(g[1].indices, (std::vector<uint32_t>{8, 9, 10, 11}));
    EXPECT_EQ(g[2].indices, (std::vector<uint32_t>{15, 14, 13, 12}));
    // The top ring at 150 m, the bottom one at 10 m, the origin at the base altitude.
    const auto radius = [&](int vertex) {
        const detail::vertex_nc4ubf &v = impl.buffer.vertices()[vertex];
        const point_3<double> o = impl.buffer.origin;
        return std::sqrt(std::pow(o.x + v.position[0], 2) + std::pow(o.y + v.position[1], 2) +
                         std::pow(o.z + v.position[2], 2));
    };
    EXPECT_NEAR(radius(0), detail::kSphereRadius + 150, 0.05);
    EXPECT_NEAR(radius(1), detail::kSphereRadius + 10, 0.05);
    EXPECT_NEAR(std::sqrt(impl.buffer.origin.x * impl.buffer.origin.x + impl.buffer.origin.y * impl.buffer.origin.y +
                          impl.buffer.origin.z * impl.buffer.origin.z),
                detail::kSphereRadius + 50, 1e-6);

    // Apex flags 0x10 and 0x20 together: only the top apex.
    gls_prism3d_data tip{cw.data(), 4, 0, 100, 50, red, 0x10 | 0x20, latlon(geo(0, 0))};
    ASSERT_TRUE(p.set_data(as_view(), tip));
    const detail::vertex_nc4ubf *v = impl.buffer.vertices();
    EXPECT_EQ(v[0].position[0], v[2].position[0]) << "every top vertex is the apex";
    EXPECT_NE(v[1].position[0], v[3].position[0]) << "the bottom ring keeps its corners";

    // The vector form: the first record's base altitude gives the origin; each keeps its own.
    const std::vector<latlon> ccw = square(*this, false);
    const std::vector<gls_prism3d_data> two{{ccw.data(), 4, 20, 10, 0, red, 0, latlon(0, 0)},
                                            {ccw.data(), 4, 500, 10, 0, red, 0, latlon(0, 0)}};
    ASSERT_TRUE(p.set_data(as_view(), two));
    EXPECT_NEAR(radius(0), detail::kSphereRadius + 30, 0.05);
    EXPECT_NEAR(radius(8), detail::kSphereRadius + 510, 0.05);
    EXPECT_FALSE(p.set_data(as_view(), std::vector<gls_prism3d_data>{}));

    // Hatches: 0 is solid (no stipple), 41 stipples with 41, 42 is refused.
    ASSERT_TRUE(p.set_data(as_view(), ccw.data(), 4, 0, 100, 0, red, 2));
    ASSERT_TRUE(p.set_hatch_pattern(0));
    EXPECT_EQ(impl.hatch, 40);
    begin(1);
    light_from_above();
    detail::draw_pane_shapes(0, view->shape_lists[4], centre, *dc);
    const image img = scene_test::read_framebuffer(W, H);
    save(img);
    EXPECT_GT(img.at(W / 2, H / 2).r, 150) << "the lit top cap in the vertex colour";
    EXPECT_EQ(dc->current_state.enable_bits & detail::kCapPolygonStipple, 0u);
    EXPECT_EQ(dc->current_state.depth_mask, 1);
    ASSERT_TRUE(p.set_hatch_pattern(41));
    draw(1);
    EXPECT_NE(dc->current_state.enable_bits & detail::kCapPolygonStipple, 0u);
    EXPECT_EQ(dc->current_state.polygon_stipple, 41);
    EXPECT_FALSE(p.set_hatch_pattern(42));
    EXPECT_FALSE(p.set_hatch_pattern(-1));
    EXPECT_EQ(impl.hatch, 41);
    glDisable(GL_LIGHT0);
}

// --- spheres ---

TEST_F(Shapes3d, SphereMeshPhaseAndMoves)
{
    gls_sphere3d s;
    ASSERT_TRUE(s.create());
    auto &impl = *static_cast<gls_sphere3d_impl *>(s.impl());
    // The current radius (none) and centre: true, nothing bound.
    EXPECT_TRUE(s.set_radius(as_view(), {0, 0, 0}, -1));
    EXPECT_FALSE(impl.view);

    ASSERT_TRUE(s.set_radius(as_view(), at(0, 0, 10), 1500));
    EXPECT_TRUE(impl.view);
    EXPECT_EQ(impl.buffer.vertex_count(), 210u);
    const auto g = groups_of(impl.buffer);
    ASSERT_EQ(g.size(), 14u);
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ(g[k].mode, detail::mode_triangle_strip);
        EXPECT_EQ(g[k].indices.size(), 34u);
    }
    EXPECT_EQ((std::vector<uint32_t>(g[0].indices.begin(), g[0].indices.begin() + 4)),
              (std::vector<uint32_t>{18, 2, 19, 3}));
    std::vector<uint32_t> south{0, 17};
    for (uint32_t i = 16; i >= 2; --i)
        south.push_back(i);
    south.push_back(17);
    std::vector<uint32_t> north{1};
    for (uint32_t i = 194; i <= 209; ++i)
        north.push_back(i);
    north.push_back(194);
    EXPECT_EQ(g[12].mode, detail::mode_triangle_fan);
    EXPECT_EQ(g[12].indices, south);
    EXPECT_EQ(g[13].indices, north);
    EXPECT_NEAR(norm(impl.buffer.vertices()[100].position), 1500, 0.01);

    // Lit in the shape's colour, in the opaque phase only, whatever the alpha.
    ASSERT_TRUE(s.set_color({1, 1, 0, 0.5f}));
    begin(1);
    light_from_above();
    detail::draw_pane_shapes(0, view->shape_lists[4], centre, *dc);
    const image img = scene_test::read_framebuffer(W, H);
    save(img);
    const rgba mid = img.at(W / 2, H / 2);
    EXPECT_GT(mid.r, 100);
    EXPECT_GT(mid.g, 100);
    EXPECT_LT(mid.b, 60);
    EXPECT_EQ(img.at(W / 2 + 30, H / 2).r, 0) << "1.5 km is 15 pixels";
    {
        scene_test::gl_recorder rec;
        draw(2);
        EXPECT_TRUE(draw_counts(rec).empty());
    }

    // A new centre moves it without a rebuild; the same radius and centre change nothing.
    const size_t before = redraws();
    EXPECT_TRUE(s.set_radius(as_view(), at(0, 0, 10), 1500));
    EXPECT_EQ(redraws(), before);
    EXPECT_TRUE(s.set_center(at(3000, 0, 10)));
    EXPECT_EQ(redraws(), before + 1);
    EXPECT_EQ(impl.buffer.origin.x, at(3000, 0, 10).x);
    EXPECT_TRUE(s.clear());
    EXPECT_EQ(impl.radius, -1);
    EXPECT_EQ(impl.buffer.vertex_count(), 0u);
    glDisable(GL_LIGHT0);
}

} // namespace shapes3d_tests
