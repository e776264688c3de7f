// 3-D grids and 3-D arrow fields: the checks on a grid, the mesh of each presentation, the arrow
// field's buffers, phases and heads, and both drawn once per pane on the headless context looking
// straight down at the tile centre (100 m a pixel).
#include "objects/arrow3d_impl.h"
#include "objects/grid3d_impl.h"
#include "shape_render_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace grid3d_tests
{
using namespace ORVA;
using scene_test::image;
using scene_test::rgba;

namespace
{
using bla_data = gls_grid3d_data<gls_bla_grid_element>;
using xyz_data = gls_grid3d_data<gls_xyz_grid_element>;

// A grid of nx x ny x nz elements around the tile centre, 1e-4 rad and 100 m apart, each element
// flagged `flags` and coloured by its index.
bla_data grid(uint32_t nx, uint32_t ny, uint32_t nz, int mode, uint32_t flags)
{
    bla_data d;
    d.size_x = nx;
    d.size_y = ny;
    d.size_z = nz;
    d.mode = mode;
    for (uint32_t z = 0; z < nz; ++z)
        for (uint32_t y = 0; y < ny; ++y)
            for (uint32_t x = 0; x < nx; ++x)
                d.elements.push_back({0.3005 + y * 1e-4, 0.5005 + x * 1e-4, z * 100.0,
                                      {uint8_t(x + 10 * y), uint8_t(z), 7, 255}, flags});
    return d;
}

class Grid3d : public scene_test::shape_render_fixture
{
protected:
    void SetUp() override
    {
        shape_render_fixture::SetUp();
        ASSERT_TRUE(shape.create());
    }
    gls_grid3d_impl &impl() { return *static_cast<gls_grid3d_impl *>(shape.impl()); }
    // Draws the shape once at pane level in the phase.
    image draw_pane(int phase)
    {
        begin_frame();
        dc->pass = phase;
        detail::tile_overlay_context c;
        c.context = dc.get();
        c.centre = centre;
        shape.impl()->draw(c);
        return scene_test::read_framebuffer(scene_test::W, scene_test::H);
    }
    static std::vector<scene_test::group> groups(const detail::base_primitive_buffer_impl &b)
    {
        return scene_test::groups_of(b);
    }
    gls_grid3d shape;
};

TEST_F(Grid3d, GridsAreCheckedAndEachModeBuildsItsMesh)
{
    struct
    {
        const char *name;
        bla_data data;
        bool accepted;
        // Element buffer: vertices, then the groups' modes and index counts.
        uint32_t vertices;
        std::vector<std::pair<uint32_t, size_t>> groups;
    } cases[] = {
        {"nx 1", grid(1, 3, 3, 0, 2), false, 0, {}},
        {"2x2x1 mode 0", grid(2, 2, 1, 0, 2), false, 0, {}},
        {"2x2x1 mode 1", grid(2, 2, 1, 1, 0x1C), false, 0, {}},
        {"2x2x1 mode 2", grid(2, 2, 1, 2, 2), false, 0, {}},
        {"2x2x1 mode 3", grid(2, 2, 1, 3, 2), false, 0, {}},
        {"2x2x1 mode 4", grid(2, 2, 1, 4, 2), true, 4, {{detail::mode_quads, 4}}},
        {"2x2x1 mode 5", grid(2, 2, 1, 5, 0), true, 4, {{detail::mode_quad_strip, 4}}},
        {"too few elements", [] { bla_data d = grid(3, 3, 3, 0, 2); d.elements.pop_back(); return d; }(), false, 0, {}},
        // One quad per set face flag of the one cell (2 x 2 x 2): 0x4 and 0x10.
        {"mode 1", grid(2, 2, 2, 1, 0x14), true, 8, {{detail::mode_quads, 8}}},
        {"mode 2", grid(2, 3, 2, 2, 2), true, 12, {{detail::mode_points, 12}}},
        {"mode 2 unflagged", grid(2, 3, 2, 2, 1), true, 0, {}},
        // Flags ignored: three rows of four give two strips of eight.
        {"mode 5", grid(4, 3, 2, 5, 0), true, 12, {{detail::mode_quad_strip, 8}, {detail::mode_quad_strip, 8}}},
        // Every cell of 3 x 3 x 3: 8 cells, 3 faces each, 7 vertices each.
        {"cubes", grid(3, 3, 3, 0, 2), true, 56, {{detail::mode_quads, 96}}},
    };
    for (auto &k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(shape.set_data(as_view(), k.data), k.accepted);
        EXPECT_EQ(impl().elements.vertex_count(), k.vertices);
        std::vector<std::pair<uint32_t, size_t>> got;
        for (const auto &g : groups(impl().elements))
            got.push_back({g.mode, g.indices.size()});
        EXPECT_EQ(got, k.groups);
        EXPECT_EQ(impl().elements.flags & detail::base_primitive_buffer_impl::kUseBufferObjects, 1);
    }
}

TEST_F(Grid3d, AGridWhoseElementCountWrapsIn32BitsIsRefused)
{
    bla_data d;
    d.size_x = 65536;
    d.size_y = 65536;
    d.size_z = 2;
    EXPECT_FALSE(shape.set_data(as_view(), d));
    xyz_data x;
    x.size_x = 65536;
    x.size_y = 65536;
    x.size_z = 2;
    x.mode = 4;
    EXPECT_FALSE(shape.set_data(as_view(), x));
    EXPECT_TRUE(impl().empty());
}

TEST_F(Grid3d, FacesCornersColoursAndHiddenNeighbours)
{
    // Mode 1, flag 0x4: face 4 of the cell, corners 0, 4, 5, 1 = elements (0,0,0), (0,0,1), (1,0,1),
    // (1,0,0); the cell element's colour unless vertex colours are asked for.
    for (bool corner_colours : {false, true})
    {
        bla_data d = grid(2, 2, 2, 1, 0);
        d.elements[0].flags = 0x4;
        d.vertex_colors = corner_colours;
        ASSERT_TRUE(shape.set_data(as_view(), d));
        ASSERT_EQ(impl().elements.vertex_count(), 4u);
        const size_t expected[4] = {0, 4, 5, 1};
        for (uint32_t v = 0; v < 4; ++v)
        {
            const gls_bla_grid_element &e = d.elements[expected[v]];
            const latlonalt p = scene_test::vertex_at(impl().elements, v, 16);
            EXPECT_NEAR(p.latitude, e.latitude, 1e-9);
            EXPECT_NEAR(p.longitude, e.longitude, 1e-9);
            EXPECT_NEAR(p.altitude, e.altitude, 0.5);
            const uint8_t red = reinterpret_cast<const uint8_t *>(impl().elements.vertex_store.data())[16 * v + 12];
            EXPECT_EQ(red, corner_colours ? e.color.r : d.elements[0].color.r);
        }
    }
    // Two cells along x: the second has only 0x1, so it hides the shared face and is not drawn.
    bla_data d = grid(3, 2, 2, 0, 0);
    d.elements[0].flags = 2;
    d.elements[1].flags = 1;
    ASSERT_TRUE(shape.set_data(as_view(), d));
    EXPECT_EQ(groups(impl().elements).at(0).indices.size(), 20u);
    EXPECT_EQ(impl().elements.vertex_count(), 8u);
    // Mode 2 takes every point's own colour whatever vertex_colors says.
    bla_data p = grid(2, 2, 2, 2, 2);
    p.vertex_colors = false;
    ASSERT_TRUE(shape.set_data(as_view(), p));
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(impl().elements.vertex_store.data())[16 * 3 + 12],
              p.elements[3].color.r);
}

TEST_F(Grid3d, WireFrameAndExtraTriangles)
{
    // Mode 3 over a 2 x 2 x 2 grid from layer 0: rows, columns and floor, every vertex colour 0.
    bla_data d = grid(2, 2, 2, 3, 0);
    ASSERT_TRUE(shape.set_data(as_view(), d));
    EXPECT_TRUE(impl().grid_lines);
    const auto lines = groups(impl().elements);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mode, detail::mode_lines);
    // Per side pair: 2 layers x (2 row lines) + 2 uprights x 2 = 8 indices x ... counted by hand:
    // rows 2 x 2 lines + 2 x 2 uprights, columns the same, floor 4 lines: 20 lines.
    EXPECT_EQ(lines[0].indices.size(), 40u);
    for (uint32_t v = 0; v < impl().elements.vertex_count(); ++v)
        EXPECT_EQ(std::memcmp(impl().elements.vertex_store.data() + 16 * v + 12, "\0\0\0\0", 4), 0);
    // A base layer at or beyond the layers: no lines, and the grid-line flag still set.
    ASSERT_TRUE(shape.clear());
    impl().grid_lines = false;
    d.base_layer = 2;
    ASSERT_TRUE(shape.set_data(as_view(), d));
    EXPECT_TRUE(impl().elements.index_store.empty());
    EXPECT_TRUE(impl().grid_lines);
    EXPECT_TRUE(shape.show_grid_lines(false));
    EXPECT_TRUE(impl().grid_lines);

    // Extra triangles: a tag-6 group over all corners, a tag-3 lines group for the flagged ones.
    bla_data t = grid(2, 2, 1, 4, 2);
    const gls_bla_grid_element a = t.elements[0], b = t.elements[1], c = t.elements[2];
    auto flagged = [](gls_bla_grid_element e, uint32_t f) {
        e.flags = f;
        return e;
    };
    t.triangles = {{flagged(a, 0), flagged(b, 0), flagged(c, 0)}, {flagged(a, 0), flagged(b, 0), flagged(c, 5)}};
    ASSERT_TRUE(shape.set_data(as_view(), t));
    auto tg = groups(impl().triangles);
    ASSERT_EQ(tg.size(), 2u);
    EXPECT_EQ(tg[0].mode, detail::mode_triangles);
    EXPECT_EQ(tg[0].tag, 6u);
    EXPECT_EQ(tg[0].indices.size(), 6u);
    EXPECT_EQ(tg[1].mode, detail::mode_lines);
    EXPECT_EQ(tg[1].tag, 3u);
    EXPECT_EQ(tg[1].indices, (std::vector<uint32_t>{5, 3}));
    t.triangles.pop_back();
    ASSERT_TRUE(shape.set_data(as_view(), t));
    EXPECT_EQ(groups(impl().triangles).size(), 1u);
}

TEST_F(Grid3d, XyzGridsTakeTheirRangeAndOriginFromTheCornersAndTheMiddleElement)
{
    bla_data g = grid(3, 3, 2, 0, 2);
    xyz_data d;
    d.size_x = 3;
    d.size_y = 3;
    d.size_z = 2;
    for (const gls_bla_grid_element &e : g.elements)
    {
        const point_3<double> p = detail::sphere_point({e.latitude, e.longitude}, e.altitude);
        d.elements.push_back({p.x, p.y, p.z, e.color, e.flags});
    }
    ASSERT_TRUE(shape.set_data(as_view(), d));
    const latlon_range r = impl().bounds;
    EXPECT_NEAR(r.south, 0.3005, 1e-9);
    EXPECT_NEAR(r.north, 0.3007, 1e-9);
    EXPECT_NEAR(r.west, 0.5005, 1e-9);
    EXPECT_NEAR(r.east, 0.5007, 1e-9);
    const gls_xyz_grid_element &m = d.elements[4];
    point_3<double> mean{0, 0, 0};
    for (size_t i : {0, 2, 6, 8})
        mean = {mean.x + d.elements[i].x / 4, mean.y + d.elements[i].y / 4, mean.z + d.elements[i].z / 4};
    EXPECT_NEAR(impl().origin.x, (mean.x + m.x) / 2, 1e-6);
    EXPECT_NEAR(impl().origin.z, (mean.z + m.z) / 2, 1e-6);
    // The same mesh as the geographic form, apart from the positions.
    const uint32_t n = impl().elements.vertex_count();
    ASSERT_TRUE(shape.set_data(as_view(), g));
    EXPECT_EQ(impl().elements.vertex_count(), n);
}

TEST_F(Grid3d, DrawPhasesGridLinesUpdatesAndBufferObjects)
{
    const rgba kRed{255, 0, 0, 255};
    bla_data d = grid(2, 2, 1, 4, 2);
    for (auto &e : d.elements)
        e.color = {255, 0, 0, 255};
    ASSERT_TRUE(shape.set_data(as_view(), d));
    const auto [x, y] = pixel({0.30055, 0.50055});
    // New: transparent, so the translucent phase.
    EXPECT_TRUE(draw_pane(2).near(x, y, kRed, 40)) << save(draw_pane(2), "new");
    EXPECT_FALSE(draw_pane(1).near(x, y, kRed, 40));
    ASSERT_TRUE(shape.set_alpha(255));
    EXPECT_TRUE(draw_pane(1).near(x, y, kRed, 40));
    EXPECT_FALSE(draw_pane(2).near(x, y, kRed, 40));
    ASSERT_TRUE(shape.set_transparent(true));
    ASSERT_TRUE(shape.set_transparent(false));
    EXPECT_TRUE(draw_pane(1).near(x, y, kRed, 40));

    // Grid lines in white over an invisible fill: drawn for mode 4, never for points.
    const rgba kWhite{255, 255, 255, 255};
    ASSERT_TRUE(shape.set_grid_line_color({1, 1, 1, 1}));
    ASSERT_TRUE(shape.set_alpha(0));
    ASSERT_TRUE(shape.set_transparent(true));
    ASSERT_TRUE(shape.show_grid_lines(true));
    const image lines = draw_pane(2);
    save(lines, "lines");
    EXPECT_GT(scene_test::box_of(lines, kWhite, 40).count, 0);
    bla_data p = grid(2, 2, 2, 2, 2);
    for (auto &e : p.elements)
        e.color = {0, 0, 0, 0};
    ASSERT_TRUE(shape.set_data(as_view(), p));
    EXPECT_EQ(scene_test::box_of(draw_pane(2), kWhite, 40).count, 0) << save(draw_pane(2), "points");

    // update_element: an index equal to the vertex count changes nothing.
    ASSERT_TRUE(shape.set_data(as_view(), d));
    const std::vector<char> before(impl().elements.vertex_store.data(),
                                   impl().elements.vertex_store.data() + impl().elements.vertex_store.size());
    gls_xyz_grid_element out_of_range{1, 2, 3, {9, 9, 9, 9}, impl().elements.vertex_count()};
    view->calls.clear();
    ASSERT_TRUE(shape.update_element(&out_of_range, 1));
    EXPECT_EQ(std::memcmp(before.data(), impl().elements.vertex_store.data(), before.size()), 0);
    EXPECT_EQ(view->count("redraw"), 1u);
    const point_3<double> o = impl().elements.origin;
    gls_xyz_grid_element moved{o.x + 1, o.y + 2, o.z + 3, {9, 8, 7, 6}, 2};
    ASSERT_TRUE(shape.update_element(&moved, 1));
    const auto *v = reinterpret_cast<const detail::vertex_c4ubf *>(impl().elements.vertex_store.data()) + 2;
    EXPECT_EQ(v->position[0], 1.0f);
    EXPECT_EQ(v->position[2], 3.0f);
    EXPECT_EQ(v->color[3], 6);

    // Released buffer objects are uploaded again at the next draw.
    if (detail::buffer_objects_available())
    {
        draw_pane(2);
        EXPECT_TRUE(impl().elements.vertex_object);
        impl().release_buffers();
        EXPECT_FALSE(impl().elements.vertex_object);
        draw_pane(2);
        EXPECT_TRUE(impl().elements.vertex_object);
    }
    gls_grid3d none;
    EXPECT_FALSE(none.set_data(as_view(), d));
    EXPECT_FALSE(none.set_alpha(3));
}

// --- arrow fields ---

class Arrow3d : public Grid3d
{
protected:
    gls_arrow3d_impl &arrows() { return *static_cast<gls_arrow3d_impl *>(field.impl()); }
    image draw_field(int phase)
    {
        begin_frame();
        dc->pass = phase;
        detail::tile_overlay_context c;
        c.context = dc.get();
        c.centre = centre;
        field.impl()->draw(c);
        return scene_test::read_framebuffer(scene_test::W, scene_test::H);
    }
    // A field whose vertex origin is the tile centre.
    gls_arrow3d_data data_of(std::vector<arrow3d_item> items) const
    {
        gls_arrow3d_data d;
        d.arrows = std::move(items);
        d.range = scene_test::kTile;
        return d;
    }
    static point_3<double> vertex(const detail::color_vertex_buffer &b, uint32_t k)
    {
        const auto *v = reinterpret_cast<const detail::vertex_c4ubf *>(b.vertex_store.data()) + k;
        return {b.origin.x + v->position[0], b.origin.y + v->position[1], b.origin.z + v->position[2]};
    }
    gls_arrow3d field;
};

TEST_F(Arrow3d, FieldsAreSplitIntoBuffersOfAMillionArrowsPerPhase)
{
    ASSERT_TRUE(field.create());
    const arrow3d_item a{centre, {centre.x + 10, centre.y, centre.z}, {1, 2, 3, 4}};
    gls_arrow3d_data d = data_of(std::vector<arrow3d_item>(2500000, a));
    ASSERT_TRUE(field.set_data(as_view(), d));
    ASSERT_EQ(arrows().lists[0].size(), 3u);
    EXPECT_EQ(arrows().lists[0][0]->vertex_count(), 2000000u);
    EXPECT_EQ(arrows().lists[0][1]->vertex_count(), 2000000u);
    EXPECT_EQ(arrows().lists[0][2]->vertex_count(), 1000000u);
    EXPECT_TRUE(arrows().shafts_only);
    EXPECT_EQ(arrows().phase_count, 1);
    EXPECT_FALSE(arrows().timer.running);
    const auto g = scene_test::groups_of(*arrows().lists[0][2]);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].mode, detail::mode_lines);
    EXPECT_EQ(g[0].tag, 3u);
    // With animation: four complete copies, registered with the view's animation timer.
    d.arrows.resize(1000001);
    d.animate = true;
    ASSERT_TRUE(field.set_data(as_view(), d));
    for (int p = 0; p < 4; ++p)
    {
        ASSERT_EQ(arrows().lists[p].size(), 2u);
        EXPECT_EQ(arrows().lists[p][1]->vertex_count(), 2u);
    }
    EXPECT_TRUE(arrows().lists[4].empty());
    EXPECT_TRUE(arrows().timer.running);
    EXPECT_EQ(view->animated_shapes, 1u);
    EXPECT_TRUE(field.clear());
    EXPECT_FALSE(arrows().timer.running);
    EXPECT_EQ(view->animated_shapes, 0u);
    // No arrows: false, nothing left.
    EXPECT_FALSE(field.set_data(as_view(), data_of({})));
    EXPECT_TRUE(arrows().lists[0].empty());
}

TEST_F(Arrow3d, PhaseShiftsAndHeads)
{
    ASSERT_TRUE(field.create());
    const vector_3<double> d{100, 0, 0};
    std::vector<arrow3d_item> items;
    for (int i = 0; i < 5; ++i)
        items.push_back({{centre.x, centre.y + i * 50, centre.z}, {centre.x + d.x, centre.y + i * 50, centre.z}, {}});
    gls_arrow3d_data data = data_of(items);
    data.animate = true;
    data.speed = 2;
    data.head_radius = 0; // shafts only
    ASSERT_TRUE(field.set_data(as_view(), data));
    const double expected[5] = {-0.75, -0.5, -0.25, 0, -0.75};
    for (int i = 0; i < 5; ++i)
    {
        const point_3<double> from = vertex(*arrows().lists[0][0], 2 * i);
        EXPECT_NEAR(from.x - centre.x, expected[i] * d.x, 1e-3) << i;
        EXPECT_NEAR(from.y - centre.y, i * 50, 1e-3);
    }
    // Phase 1 is one step on: the first arrow takes the second's shift.
    EXPECT_NEAR(vertex(*arrows().lists[1][0], 0).x - centre.x, -0.5 * d.x, 1e-3);

    // Heads: coinciding ends and an arrow along -z keep the template unrotated; along +x it turns.
    const double r = 4, h = 10;
    const point_3<double> o = centre;
    data = data_of({{o, o, {}},
                    {{o.x, o.y, o.z + 50}, {o.x, o.y, o.z}, {}},
                    {o, {o.x + 100, o.y, o.z}, {}}});
    data.head_radius = r;
    data.head_length = h;
    ASSERT_TRUE(field.set_data(as_view(), data));
    const auto &b = *arrows().lists[0][0];
    ASSERT_EQ(b.vertex_count(), 15u);
    const double tmpl[3][2] = {{r, 0}, {-0.5 * r, 0.8660254037844386 * r}, {-0.5 * r, -0.8660254037844386 * r}};
    for (int c = 0; c < 3; ++c)
    {
        const point_3<double> p0 = vertex(b, 2 + c), p1 = vertex(b, 7 + c);
        EXPECT_NEAR(p0.x - o.x, tmpl[c][0], 1e-3);
        EXPECT_NEAR(p0.y - o.y, tmpl[c][1], 1e-3);
        EXPECT_NEAR(p0.z - o.z, 0, 1e-3);
        EXPECT_NEAR(p1.x - o.x, tmpl[c][0], 1e-3);
        EXPECT_NEAR(p1.y - o.y, tmpl[c][1], 1e-3);
        EXPECT_NEAR(p1.z - o.z, h, 1e-3);
        // Along +x: the base plane is x = 100 - h, at the radius from the axis.
        const point_3<double> p2 = vertex(b, 12 + c);
        EXPECT_NEAR(p2.x - o.x, 100 - h, 1e-3);
        EXPECT_NEAR(std::hypot(p2.y - o.y, p2.z - o.z), r, 1e-3);
    }
    const auto g = scene_test::groups_of(b);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].indices, (std::vector<uint32_t>{0, 1, 5, 6, 10, 11}));
    EXPECT_EQ(g[1].tag, 6u);
    EXPECT_EQ(std::vector<uint32_t>(g[1].indices.begin(), g[1].indices.begin() + 12),
              (std::vector<uint32_t>{1, 2, 3, 1, 3, 4, 1, 4, 2, 4, 3, 2}));
}

TEST_F(Arrow3d, EdgeSettingsOfShaftsOnlyFieldsDoNotRedraw)
{
    ASSERT_TRUE(field.create());
    gls_arrow3d_data data = data_of({{centre, {centre.x + 100, centre.y, centre.z}, {}}});
    data.head_radius = 0;
    ASSERT_TRUE(field.set_data(as_view(), data));
    view->calls.clear();
    EXPECT_TRUE(field.show_edge_lines(true));
    EXPECT_TRUE(field.set_edge_line_color({1, 0, 0, 1}));
    EXPECT_EQ(view->count("redraw"), 0u);
    data.head_radius = 5;
    ASSERT_TRUE(field.set_data(as_view(), data));
    view->calls.clear();
    EXPECT_TRUE(field.set_edge_line_color({1, 0, 0, 1}));
    EXPECT_EQ(view->count("redraw"), 0u);
    EXPECT_TRUE(field.set_edge_line_color({0, 1, 0, 1}));
    EXPECT_EQ(view->count("redraw"), 1u);
    EXPECT_EQ(arrows().edge_color[1], 255);
    gls_arrow3d none;
    EXPECT_FALSE(none.set_data(as_view(), data));
    EXPECT_FALSE(none.show_edge_lines(true));
}

TEST_F(Arrow3d, TheDrawnPhaseFollowsTheAnimationCounterAndEdgesOutlineOnlyTheHeads)
{
    ASSERT_TRUE(field.create());
    // An arrow lying east along the ground, 6 km long with a 1 km head, invisible itself.
    const latlon c = scene_test::kTile.center();
    const double km = 1000;
    const point_3<double> from{centre.x - 3 * km * east.x, centre.y - 3 * km * east.y, centre.z - 3 * km * east.z};
    const point_3<double> to{centre.x + 3 * km * east.x, centre.y + 3 * km * east.y, centre.z + 3 * km * east.z};
    gls_arrow3d_data data = data_of({{from, to, {0, 0, 0, 0}}});
    data.head_radius = 400;
    data.head_length = km;
    data.animate = true;
    ASSERT_TRUE(field.set_data(as_view(), data));
    ASSERT_TRUE(field.show_edge_lines(true));
    ASSERT_TRUE(field.set_edge_line_color({1, 1, 1, 1}));
    ASSERT_TRUE(field.set_transparent(false));
    view->resources.blink_tick = 6;
    const image img = draw_field(1);
    EXPECT_EQ(arrows().current_phase, 2);
    EXPECT_EQ(draw_field(2).at(0, 0).r, scene_test::kClear.r);
    // Phase 2 moves the arrow back by a quarter of its length (speed 1: -0.5).
    const double shift = -0.5 * 6 * km / scene_test::kMetresPerPixel;
    const scene_test::pixel_box box = scene_test::box_of(img, {255, 255, 255, 255}, 60);
    save(img, "edges");
    ASSERT_GT(box.count, 0);
    const int tip = scene_test::W / 2 + int(30 + shift);
    EXPECT_NEAR(box.x1, tip, 2) << save(img, "edges");
    // Nothing of the shaft west of the head's base.
    EXPECT_GE(box.x0, tip - 10 - 2) << save(img, "edges");
    (void)c;
}
} // namespace

} // namespace grid3d_tests
