// The ray/triangle test with its tolerance and culling, the culling sign of a buffer's state, how
// each group mode is tested, the recording of the nearest hit, and the vertex test.
#include "gl_test_kit.h"

#include <orva/scene/hit_test.h>
#include <orva/scene/primitive_buffer.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace hit_tests
{
using namespace ORVA::detail;
using ORVA::point_3;
using ORVA::vector_3;

namespace
{
// The triangle V0 (0, 0, 0), V1 (1, 0, 0), V2 (0, 1, 0) under a ray straight down: u is the weight
// of V1 (the x coordinate), v the weight of V2 (y). E1 . (D x E2) is +1 for this order.
const point_3<double> kV0{0, 0, 0};
const point_3<double> kV1{1, 0, 0};
const point_3<double> kV2{0, 1, 0};
const vector_3<double> kDown{0, 0, -1};
constexpr double kTolerance = 1e-6;

bool hits(double x, double y, int sign, double *t = nullptr)
{
    double distance = -1;
    const bool hit = intersect_ray_triangle(kV0, kV1, kV2, point_3<double>{x, y, 2}, kDown, sign, kTolerance, distance);
    if (t != nullptr)
        *t = distance;
    return hit;
}
} // namespace

TEST(RayTriangle, EdgesToleranceAndCulling)
{
    // Two-sided and culled tests alike take every edge with the tolerance outside it.
    struct row
    {
        const char *name;
        double x, y;
        bool hit;
    };
    const row rows[] = {
        {"inside", 0.25, 0.25, true},
        {"edge V0-V2 (u = 0)", 0, 0.5, true},
        {"edge V0-V1 (v = 0)", 0.5, 0, true},
        {"edge V1-V2 (u + v = 1)", 0.5, 0.5, true},
        {"just outside V0-V2 within the tolerance", -5e-7, 0.5, true},
        {"outside V0-V2 beyond the tolerance", -2e-6, 0.5, false},
        {"outside V0-V1 beyond the tolerance", 0.5, -2e-6, false},
        {"outside V1-V2", 0.6, 0.6, false},
        {"corner V0", 0, 0, true},
    };
    for (const row &r : rows)
    {
        EXPECT_EQ(hits(r.x, r.y, 0), r.hit) << r.name;
        EXPECT_EQ(hits(r.x, r.y, 1), r.hit) << r.name;
        // det is +1: a sign of -1 wants det < 0 and never hits this order.
        EXPECT_FALSE(hits(r.x, r.y, -1)) << r.name;
    }
    double t = 0;
    ASSERT_TRUE(hits(0.25, 0.25, 0, &t));
    EXPECT_DOUBLE_EQ(t, 2.0);

    // The reversed order has det -1: hit with sign -1 only.
    double distance = 0;
    EXPECT_TRUE(intersect_ray_triangle(kV0, kV2, kV1, {0.25, 0.25, 2}, kDown, -1, kTolerance, distance));
    EXPECT_FALSE(intersect_ray_triangle(kV0, kV2, kV1, {0.25, 0.25, 2}, kDown, 1, kTolerance, distance));

    // Edge-on (det = 0) never hits; a triangle behind the ray origin (t < 0) is not hit.
    for (int sign : {-1, 0, 1})
    {
        EXPECT_FALSE(intersect_ray_triangle(kV0, kV1, kV2, {-1, 0.25, 0}, {1, 0, 0}, sign, kTolerance, distance))
            << sign;
        EXPECT_FALSE(intersect_ray_triangle(kV0, kV1, kV2, {0.25, 0.25, -1}, kDown, sign, kTolerance, distance))
            << sign;
    }
}

TEST(RayTriangle, BoxOverlap)
{
    EXPECT_TRUE(triangle_box_overlap({0.5, 0.5, -1}, {2, 2, 1}, kV0, kV1, kV2));
    EXPECT_TRUE(triangle_box_overlap({1, 1, 0}, {2, 2, 0}, kV0, kV1, kV2)) << "touching on each axis";
    EXPECT_FALSE(triangle_box_overlap({1.01, 0, -1}, {2, 2, 1}, kV0, kV1, kV2));
    EXPECT_FALSE(triangle_box_overlap({0, 0, 0.1}, {2, 2, 1}, kV0, kV1, kV2));
}

namespace
{
class HitTest : public scene_test::gl_test
{
protected:
    std::unique_ptr<intersection_context> pick(const point_3<double> &from, const vector_3<double> &direction)
    {
        return std::make_unique<intersection_context>(from, direction, &resources.default_state,
                                                      point_3<double>{0, 0, 0}, kTolerance);
    }
    // A culling state: cull face on or off, cull face index (0 front, 1 back), front face (0 CCW).
    static ORVA::intrusive_ptr<render_state> culling(bool on, uint8_t cull, uint8_t front)
    {
        ORVA::intrusive_ptr<render_state> s(new render_state);
        (on ? s->enable_bits : s->disable_bits) = kCapCullFace;
        s->mask = kStateCullFace | kStateFrontFace;
        s->cull_face = cull;
        s->front_face = front;
        return s;
    }

    view_resources resources;
};

// A buffer of float records with one group of the mode over the points.
struct group_buffer
{
    group_buffer(uint32_t mode, const std::vector<point_3<double>> &points, uint64_t tag = 0)
    {
        vertex_f *v = buffer.add_vertices(static_cast<uint32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            v[i] = {{static_cast<float>(points[i].x), static_cast<float>(points[i].y), static_cast<float>(points[i].z)}};
        group_builder g = buffer.begin_group(mode, tag);
        append_sequential_indices(g, 0, static_cast<uint32_t>(points.size()));
    }
    ORVA::static_primitive_buffer_vf buffer;
};
} // namespace

TEST_F(HitTest, ContextCapturesCullingAndStartsEmpty)
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    auto c = pick({0, 0, 1}, kDown);
    EXPECT_EQ(c->current_state.enable_bits, kCapCullFace);
    EXPECT_EQ(c->current_state.cull_face, 0);
    EXPECT_EQ(c->current_state.front_face, 1);
    EXPECT_EQ(c->nearest, DBL_MAX);
    EXPECT_FALSE(c->has_pick_box());
    EXPECT_EQ(c->last_state, nullptr);
    EXPECT_NE(c->state_serial, 0u);
    // A buffer without a state first keeps what was captured: front culling, clockwise fronts, so
    // GL draws the counter-clockwise backs: +1.
    EXPECT_EQ(c->culling_sign(nullptr), 1);
}

TEST_F(HitTest, CullingSignOfAState)
{
    struct row
    {
        bool on;
        uint8_t cull;
        uint8_t front;
        int sign;
    };
    const row rows[] = {{false, 1, 0, 0}, {true, 1, 0, 1}, {true, 1, 1, -1}, {true, 0, 0, -1}, {true, 0, 1, 1}};
    auto c = pick({0, 0, 1}, kDown);
    // All alive at once: the context tells states apart by their address.
    std::vector<ORVA::intrusive_ptr<render_state>> states;
    for (const row &r : rows)
    {
        states.push_back(culling(r.on, r.cull, r.front));
        EXPECT_EQ(c->culling_sign(states.back().get()), r.sign) << r.on << int(r.cull) << int(r.front);
    }
    // A state that names neither takes the view's default: culling on, back faces, CCW.
    ORVA::intrusive_ptr<render_state> silent(new render_state);
    EXPECT_EQ(c->culling_sign(silent.get()), 1);

    // Back-face culling with counter-clockwise fronts: (V0, V1, V2), counter-clockwise seen from
    // the ray's origin above it, is a front face and hit; the reversed triangle is not.
    auto back = culling(true, 1, 0);
    for (bool reversed : {false, true})
    {
        std::vector<point_3<double>> points = {kV0, kV1, kV2};
        if (reversed)
            std::swap(points[1], points[2]);
        group_buffer b(mode_triangles, points, 4);
        b.buffer.state = back;
        auto ray = pick({0.25, 0.25, 1}, kDown);
        b.buffer.intersect(*ray);
        EXPECT_EQ(ray->nearest < DBL_MAX, !reversed) << reversed;
    }
}

TEST_F(HitTest, GroupModes)
{
    // A strip of two squares side by side in z = 0: indices 0 (0,0) 1 (0,1) 2 (1,0) 3 (1,1)
    // 4 (2,0) 5 (2,1). Its first triangle as tested is (a0, b0, a1) = (0, 2, 1).
    const std::vector<point_3<double>> strip = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    struct row
    {
        const char *name;
        uint32_t mode;
        std::vector<point_3<double>> points;
        double x, y;
        bool hit;
    };
    const row rows[] = {
        {"points", mode_points, {kV0, kV1, kV2}, 0.25, 0.25, false},
        {"line strip", mode_line_strip, {kV0, kV1, kV2}, 0.25, 0.25, false},
        {"lines", mode_lines, {kV0, kV1, kV2, kV0}, 0.25, 0.25, false},
        {"line loop", mode_line_loop, {kV0, kV1, kV2}, 0.25, 0.25, false},
        {"triangles", mode_triangles, {kV0, kV1, kV2}, 0.25, 0.25, true},
        {"triangles, a partial triple", mode_triangles, {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}, kV0, kV1}, 0.25, 0.25, false},
        {"fan", mode_triangle_fan, {kV0, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.2, 0.7, true},
        {"polygon", mode_polygon, {kV0, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.7, 0.2, true},
        {"quads, second triangle", mode_quads, {kV0, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.2, 0.7, true},
        {"strip of 3", mode_triangle_strip, {strip[0], strip[1], strip[2]}, 0.2, 0.2, false},
        {"strip of 4, first square", mode_triangle_strip, {strip[0], strip[1], strip[2], strip[3]}, 0.3, 0.3, true},
        {"strip of 5: the triangle of its odd index", mode_triangle_strip,
         {strip[0], strip[1], strip[2], strip[3], strip[4]}, 1.2, 0.2, false},
        {"strip of 5: its first square", mode_triangle_strip,
         {strip[0], strip[1], strip[2], strip[3], strip[4]}, 0.8, 0.8, true},
        {"strip of 6, second square", mode_triangle_strip, strip, 1.3, 0.3, true},
    };
    for (const row &r : rows)
    {
        group_buffer b(r.mode, r.points, 7);
        b.buffer.state = culling(false, 1, 0);
        auto ray = pick({r.x, r.y, 1}, kDown);
        b.buffer.intersect(*ray);
        EXPECT_EQ(ray->nearest < DBL_MAX, r.hit) << r.name;
        if (r.hit)
        {
            EXPECT_DOUBLE_EQ(ray->nearest, 1.0) << r.name;
            EXPECT_EQ(ray->hit_index, 7u) << r.name << ": the group's tag";
        }
    }
}

// Every face mode drawn by GL and picked with the same culling, as given and mirrored (which turns
// every winding round): a ray hits exactly where GL put pixels. The samples lie inside single
// triangles, and one lies exactly on the diagonal a quad's two triangles share (u = 0 in both).
TEST_F(HitTest, PicksTheFacesGlDraws)
{
    struct sample
    {
        double x, y;
    };
    struct shape
    {
        const char *name;
        uint32_t mode;
        GLenum gl_mode;
        std::vector<point_3<double>> points;
        std::vector<sample> samples;
    };
    const std::vector<point_3<double>> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const std::vector<point_3<double>> strip = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    const shape shapes[] = {
        {"triangles", mode_triangles, GL_TRIANGLES, {{0.2, 0.1, 0}, {1.8, 0.1, 0}, {0.2, 0.9, 0}}, {{0.5, 0.3}}},
        {"quads", mode_quads, GL_QUADS, square, {{1.5, 0.3}, {0.5, 0.7}, {1.0, 0.5}}},
        {"fan", mode_triangle_fan, GL_TRIANGLE_FAN, square, {{1.5, 0.3}, {0.5, 0.7}}},
        {"polygon", mode_polygon, GL_POLYGON, square, {{1.5, 0.3}, {0.5, 0.7}}},
        {"triangle strip", mode_triangle_strip, GL_TRIANGLE_STRIP, strip,
         {{0.3, 0.3}, {0.7, 0.7}, {1.3, 0.3}, {1.7, 0.7}}},
        {"quad strip", mode_quad_strip, GL_QUAD_STRIP, strip, {{0.5, 0.5}, {1.5, 0.5}}},
    };
    struct culling_row
    {
        bool on;
        uint8_t cull; // 0 front, 1 back
        uint8_t front; // 0 counter-clockwise
    };
    const culling_row cullings[] = {{false, 1, 0}, {true, 1, 0}, {true, 1, 1}, {true, 0, 0}, {true, 0, 1}};

    // x from -0.5 to 2.5 and y from -0.5 to 1.75 over the 160 x 120 window, looking down -z.
    const double left = -0.5, right = 2.5, bottom = -0.5, top = 1.75;
    const int w = win().width(), h = win().height();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);

    for (const shape &sh : shapes)
        for (const culling_row &cr : cullings)
        {
            bool drawn_either[2] = {false, false};
            for (bool mirrored : {false, true})
            {
                std::vector<point_3<double>> points = sh.points;
                if (mirrored)
                    for (point_3<double> &p : points)
                        p.x = 2 - p.x;
                (cr.on ? glEnable : glDisable)(GL_CULL_FACE);
                glCullFace(cr.cull == 0 ? GL_FRONT : GL_BACK);
                glFrontFace(cr.front == 0 ? GL_CCW : GL_CW);
                glClear(GL_COLOR_BUFFER_BIT);
                glBegin(sh.gl_mode);
                for (const point_3<double> &p : points)
                    glVertex3d(p.x, p.y, p.z);
                glEnd();
                const scene_test::image img = win().read();

                group_buffer b(sh.mode, points, 5);
                b.buffer.state = culling(cr.on, cr.cull, cr.front);
                for (const sample &at : sh.samples)
                {
                    const double x = mirrored ? 2 - at.x : at.x;
                    const int px = static_cast<int>((x - left) / (right - left) * w);
                    const int py = static_cast<int>((at.y - bottom) / (top - bottom) * h);
                    const bool drawn = img.at(px, py).r > 128;
                    auto ray = pick({x, at.y, 1}, kDown);
                    b.buffer.intersect(*ray);
                    EXPECT_EQ(ray->nearest < DBL_MAX, drawn)
                        << sh.name << (mirrored ? " mirrored" : "") << ", culling " << cr.on << " cull "
                        << int(cr.cull) << " front " << int(cr.front) << " at " << x << ", " << at.y;
                    drawn_either[mirrored] = drawn_either[mirrored] || drawn;
                }
            }
            // GL itself: both windings drawn without culling, exactly one with it.
            if (cr.on)
                EXPECT_NE(drawn_either[0], drawn_either[1]) << sh.name;
            else
                EXPECT_TRUE(drawn_either[0] && drawn_either[1]) << sh.name;
        }
    glDisable(GL_CULL_FACE);
}

TEST_F(HitTest, PickBoxSkipsStripTrianglesOnly)
{
    const std::vector<point_3<double>> square = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    const std::vector<point_3<double>> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct row
    {
        uint32_t mode;
        const std::vector<point_3<double>> *points;
        bool hit;
    };
    const row rows[] = {{mode_triangle_strip, &square, false}, {mode_quad_strip, &square, false},
                        {mode_quads, &quad, true}, {mode_polygon, &quad, true}};
    for (const row &r : rows)
    {
        group_buffer b(r.mode, *r.points);
        b.buffer.state = culling(false, 1, 0);
        auto ray = pick({0.6, 0.3, 1}, kDown);
        ray->pick_box_low = {5, 5, -1};
        ray->pick_box_high = {6, 6, 1};
        b.buffer.intersect(*ray);
        EXPECT_EQ(ray->nearest < DBL_MAX, r.hit) << r.mode;
        ray->pick_box_low = {0.4, 0.4, -1};
        ray->pick_box_high = {0.6, 0.6, 1};
        b.buffer.intersect(*ray);
        EXPECT_LT(ray->nearest, DBL_MAX) << r.mode << ": inside the box";
    }
}

TEST_F(HitTest, NearestHitAndSharedStates)
{
    auto shared = culling(false, 1, 0);
    group_buffer near_one(mode_triangles, {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}}, 11);
    group_buffer far_one(mode_triangles, {kV0, kV1, kV2}, 12);
    group_buffer same_distance(mode_triangles, {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}}, 13);
    near_one.buffer.callback_value = 1;
    far_one.buffer.callback_value = 2;
    same_distance.buffer.callback_value = 3;
    for (group_buffer *b : {&near_one, &far_one, &same_distance})
        b->buffer.state = shared;
    // The buffers' origins move them; the context's origin is added too.
    far_one.buffer.origin = {0, 0, -1};

    auto ray = pick({0.25, 0.25, 1}, kDown);
    ray->kind = 3;
    near_one.buffer.intersect(*ray);
    EXPECT_DOUBLE_EQ(ray->nearest, 0.5);
    EXPECT_EQ(ray->hit_kind, 3);
    EXPECT_EQ(ray->hit_object, reinterpret_cast<void *>(1));
    EXPECT_EQ(ray->hit_index, 11u);
    EXPECT_EQ(ray->last_state, shared.get());

    // The state's culling is merged once per pick: the context compares the pointer, so a change
    // between two buffers of one state is not seen.
    shared->enable_bits = kCapCullFace;
    shared->disable_bits = 0;
    ray->kind = 2;
    far_one.buffer.intersect(*ray);
    EXPECT_EQ(ray->hit_index, 11u) << "farther: not recorded";
    same_distance.buffer.intersect(*ray);
    EXPECT_DOUBLE_EQ(ray->nearest, 0.5);
    EXPECT_EQ(ray->hit_object, reinterpret_cast<void *>(3)) << "a later hit at the same distance replaces";
    EXPECT_EQ(ray->hit_kind, 2);
    EXPECT_EQ(ray->hit_index, 13u);
    EXPECT_EQ(ray->culling_sign(shared.get()), 0) << "still the merged state";

    auto fresh = pick({0.25, 0.25, 1}, kDown);
    EXPECT_EQ(fresh->culling_sign(shared.get()), 1) << "a new pick merges the changed state";
}

TEST_F(HitTest, WordLimitAndDamagedStreams)
{
    group_buffer b(mode_triangles, {kV0, kV1, kV2, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}});
    b.buffer.state = culling(false, 1, 0);
    // A second group over the far triangle, then limit the words to the first group's 10.
    group_builder g = b.buffer.begin_group(mode_triangles, 2);
    append_sequential_indices(g, 3, 3);
    auto far_ray = [&] {
        auto ray = pick({5.2, 5.2, 1}, kDown);
        b.buffer.intersect(*ray);
        return ray->nearest < DBL_MAX;
    };
    EXPECT_TRUE(far_ray());
    b.buffer.word_limit = 10;
    EXPECT_TRUE(far_ray()) << "the first group holds all six and starts below the limit";
    b.buffer.word_limit = 0;
    EXPECT_FALSE(far_ray());
    b.buffer.word_limit = 0xFFFFFFFFu;
    // An index past the records names no vertex.
    reinterpret_cast<uint32_t *>(b.buffer.index_store.data())[4 + 3] = 99;
    EXPECT_FALSE(b.buffer.index_store.empty());
    EXPECT_TRUE(far_ray()) << "the second group still hits";
    reinterpret_cast<uint32_t *>(b.buffer.index_store.data())[10 + 1] = 50;
    EXPECT_FALSE(far_ray()) << "a count past the stream ends the walk";
}

TEST_F(HitTest, ExtBuffersTagByMaterialIndex)
{
    std::vector<vertex_f> vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    std::vector<uint32_t> stream = {mode_lines, 2, 0, 0, 1, mode_triangles, 3, 6, 0, 1, 2};
    ORVA::static_ext_primitive_buffer_vf b;
    ASSERT_TRUE(b.attach(vertices.data(), 3, stream.data(), static_cast<uint32_t>(stream.size()), nullptr, 0, nullptr, 0));
    b.state = culling(false, 1, 0);
    int marker = 0;
    b.hit_value = &marker;
    auto ray = pick({0.25, 0.25, 1}, kDown);
    b.intersect(*ray);
    EXPECT_DOUBLE_EQ(ray->nearest, 1.0);
    EXPECT_EQ(ray->hit_object, &marker);
    EXPECT_EQ(ray->hit_index, 6u);
    vertex_pick_record record{};
    record.best_depth = 10;
    b.intersect_vertices(record);
    EXPECT_EQ(record.best_depth, 10) << "ext buffers have no vertex test";
}

TEST(VertexPick, DepthPlanesAndLimits)
{
    // Depth along -z from z = 10: d = 10 - z.
    const double depth[4] = {0, 0, -1, 10};
    const double planes[1][4] = {{1, 0, 0, 1}}; // x + 1 >= minimum depth (1): x >= 0
    ORVA::static_primitive_buffer_vd b;
    b.origin = {0, 0, 1};
    vertex_d *v = b.add_vertices(4);
    v[0] = {{0, 0, 4}};  // depth 5
    v[1] = {{0, 0, 6}};  // depth 3
    v[2] = {{-1, 0, 8}}; // depth 1, outside the plane
    v[3] = {{0, 0, 20}}; // depth -11, below the minimum
    auto record = [&](uint32_t limit, double best) {
        vertex_pick_record r{};
        r.depth_plane = depth;
        r.pick_planes = planes;
        r.plane_count = 1;
        r.offset = {0, 0, 0};
        r.vertex_limit = limit;
        r.best_depth = best;
        r.minimum_depth = 1;
        return r;
    };
    struct row
    {
        uint32_t limit;
        double best;
        double expected;
    };
    const row rows[] = {
        {0, 100, 100},  // a limit of 0 tests nothing
        {1, 100, 5},    // only the first vertex
        {4, 100, 3},    // the nearest inside the planes and above the minimum
        {4, 3, 3},      // a vertex at the best depth does not replace it
        {1, 5, 5},
        {0xFFFFFFFFu, 100, 3},
    };
    for (const row &r : rows)
    {
        vertex_pick_record rec = record(r.limit, r.best);
        b.intersect_vertices(rec);
        EXPECT_EQ(rec.best_depth, r.expected) << r.limit << " " << r.best;
    }
    // The record's offset is added with the buffer's origin.
    vertex_pick_record moved = record(2, 100);
    moved.offset = {0, 0, -2};
    b.intersect_vertices(moved);
    EXPECT_EQ(moved.best_depth, 5);
}

} // namespace hit_tests
