// The river water surface: wet edges, traverse set-up, profile matching, level updates through the
// handler, the bed strips and the water quads, and a reach drawn on the headless context.
#include "gl_test_kit.h"
#include "objects/stream_water_surface.h"
#include "shapes/draping_passes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/geometry/ellipsoid.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace stream_water_surface_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double kPi = 3.14159265358979323846;
const profile_2f kVee = {{0, 10}, {5, 0}, {10, 10}};

CTransverseMercator projection_at(const latlon &origin)
{
    return CTransverseMercator(CSpheroid::GRS80(), origin, 0.9999, point_2<double>{0, 0});
}

// Depths and colours by ident; a missing ident answers false.
class table_handler : public gls_stream_water_surface::data_handler
{
public:
    bool begin_update() override
    {
        ++begins;
        return answer;
    }
    bool get_traverse(const void *ident, double &depth, uint32_t &colour) override
    {
        ++asked;
        const auto it = depths.find(ident);
        if (it == depths.end())
            return false;
        depth = it->second;
        colour = colours[ident];
        return true;
    }
    void end_update() override { ++ends; }

    std::map<const void *, double> depths;
    std::map<const void *, uint32_t> colours;
    bool answer = true;
    int begins = 0, asked = 0, ends = 0;
};

gls_stream_water_surface_impl &impl_of(gls_stream_water_surface &s)
{
    return *static_cast<gls_stream_water_surface_impl *>(s.impl());
}

// Traverses across a river running north from (35 deg, 139 deg), 100 m apart, lines towards east
// (plane x is the easting).
void add_reach(gls_stream_water_surface &s, int count, const profile_2f &profile, const int *idents)
{
    for (int i = 0; i < count; ++i)
    {
        const latlon origin{(35.0 + i * 100.0 / 6370000.0 * 180 / kPi) * kPi / 180, 139.0 * kPi / 180};
        ASSERT_TRUE(s.push_back(&idents[i], projection_at(origin), point_2<double>{100, 0}, profile));
    }
}

TEST(StreamWaterSurface, WetEdgesOfAValley)
{
    const struct
    {
        float level, left, right;
    } cases[] = {{5, 2.5f, 7.5f}, {20, 0, 10}, {10, 0, 10}, {-1, 0, 10}};
    for (const auto &c : cases)
    {
        float left = -7, right = -7;
        wet_edges(kVee, c.level, left, right);
        EXPECT_FLOAT_EQ(left, c.left) << c.level;
        EXPECT_FLOAT_EQ(right, c.right) << c.level;
    }
    // Two valleys below the level: from the first wet edge to the last.
    float left = 0, right = 0;
    wet_edges({{0, 10}, {5, 0}, {10, 8}, {15, 0}, {20, 10}}, 5, left, right);
    EXPECT_FLOAT_EQ(left, 2.5f);
    EXPECT_FLOAT_EQ(right, 17.5f);
}

TEST(StreamWaterSurface, SegmentCrossings)
{
    point_2<float> x{0, 0};
    EXPECT_TRUE(segment_intersection_2f({0, 0}, {2, 2}, {0, 2}, {2, 0}, x));
    EXPECT_FLOAT_EQ(x.x, 1);
    EXPECT_FLOAT_EQ(x.y, 1);
    EXPECT_TRUE(segment_intersection_2f({1, 1}, {2, 2}, {0, 2}, {2, 0}, x)); // a start on the other line
    EXPECT_FALSE(segment_intersection_2f({0, 0}, {1, 1}, {0, 2}, {2, 0}, x)); // an end on it
    EXPECT_FALSE(segment_intersection_2f({0, 0}, {2, 0}, {0, 1}, {2, 1}, x)); // parallel
    EXPECT_FALSE(segment_intersection_2f({0, 0}, {0.5f, 0.5f}, {0, 2}, {2, 0}, x)); // short of it
}

TEST(StreamWaterSurface, PushBackSetsBoxLevelLowestCentreAndFrame)
{
    gls_stream_water_surface s;
    EXPECT_FALSE(s.push_back(nullptr, projection_at({0.6, 2.4}), {100, 0}, kVee));
    ASSERT_TRUE(s.create());
    int ident = 0;
    EXPECT_FALSE(s.push_back(&ident, projection_at({0.6, 2.4}), {100, 0}, {})); // empty: nothing appended
    const latlon origin{0.6, 2.4};
    ASSERT_TRUE(s.push_back(&ident, projection_at(origin), {100, 0}, kVee));
    ASSERT_TRUE(s.push_back(&ident, projection_at(origin), {100, 0}, {{0, 5}, {2, 0}, {6, 0}, {8, 5}}));
    gls_stream_water_surface_impl &p = impl_of(s);
    ASSERT_EQ(p.traverses.size(), 2u);
    const auto &t = p.traverses[0];
    EXPECT_EQ(t.box[0], 0);
    EXPECT_EQ(t.box[1], 0);
    EXPECT_EQ(t.box[2], 10);
    EXPECT_EQ(t.box[3], 10);
    EXPECT_EQ(t.level, 10);
    EXPECT_EQ(t.lowest_centre, 5);
    EXPECT_EQ(t.wet_left, 0);
    EXPECT_EQ(p.traverses[1].lowest_centre, 4); // the middle of the flat bottom

    // The reference point is the projection's origin on the sphere; z runs up, s towards the
    // direction point.
    vector_3<double> up;
    bl2g(origin, up);
    EXPECT_NEAR(t.reference.x, up.x * 6370000, 1e-6);
    EXPECT_NEAR(t.reference.z, up.z * 6370000, 1e-6);
    const point_3<double> high = t.place(0, 10);
    // Up tilts by the angle of the chord to the direction point (about 100 / 6370000).
    EXPECT_NEAR(high.x - t.reference.x, 10 * up.x, 1e-3);
    EXPECT_NEAR(high.y - t.reference.y, 10 * up.y, 1e-3);
    EXPECT_NEAR(high.z - t.reference.z, 10 * up.z, 1e-3);
    vector_3<double> east_point;
    bl2g(projection_at(origin).xy2bl(point_2<double>{100, 0}), east_point);
    const point_3<double> along = t.place(1, 0);
    const vector_3<double> to_east{east_point.x * 6370000 - t.reference.x, east_point.y * 6370000 - t.reference.y,
                                   east_point.z * 6370000 - t.reference.z};
    const double l = std::hypot(to_east.x, to_east.y, to_east.z);
    EXPECT_NEAR(along.x - t.reference.x, to_east.x / l, 1e-6);
    EXPECT_NEAR(along.y - t.reference.y, to_east.y / l, 1e-6);
    EXPECT_NEAR(along.z - t.reference.z, to_east.z / l, 1e-6);
}

TEST(StreamWaterSurface, MatchingTwoProfilesByRelativeArcLength)
{
    const profile_2f a = {{0, 0}, {1, 0}, {2, 0}}; // 0, 0.5, 1
    const profile_2f b = {{0, 0}, {1, 0}, {4, 0}}; // 0, 0.25, 1
    const profile_2f la = match_sections(a, b, 0), lb = match_sections(a, b, 1);
    ASSERT_EQ(la.size(), 4u);
    ASSERT_EQ(lb.size(), 4u);
    const float expected_a[4] = {0, 0.5f, 1, 2}, expected_b[4] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(la[i].x, expected_a[i]) << i;
        EXPECT_FLOAT_EQ(lb[i].x, expected_b[i]) << i;
    }
    EXPECT_TRUE(match_sections(a, {}, 0).empty());
    EXPECT_EQ(polyline_length({{0, 0}}), 0);
    EXPECT_EQ(polyline_parameters({{1, 1}, {1, 1}}, 0).size(), 1u);

    gls_stream_water_surface s;
    ASSERT_TRUE(s.create());
    const int idents[2] = {0, 1};
    const CTransverseMercator tm = projection_at({0.6, 2.4});
    ASSERT_TRUE(s.push_back(&idents[0], tm, {100, 0}, a));
    ASSERT_TRUE(s.push_back(&idents[1], projection_at({0.6 + 1e-5, 2.4}), {100, 0}, b));
    ASSERT_TRUE(s.finish({}));
    gls_stream_water_surface_impl &p = impl_of(s);
    ASSERT_EQ(p.strips.size(), 1u);
    const auto &strip = *p.strips[0];
    EXPECT_EQ(strip.bed.vertex_count(), 12u);
    EXPECT_EQ(strip.bed.origin.x, p.traverses[0].place(0, 0).x);
    // One triangle strip over the twelve vertices: A1 B1 A0 B0, A2 B2 A1 B1, ...
    const uint32_t *words = reinterpret_cast<const uint32_t *>(strip.bed.index_store.data());
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(words[1], 12u);
    const vertex_nf *v = reinterpret_cast<const vertex_nf *>(strip.bed.vertex_store.data());
    EXPECT_FLOAT_EQ(v[2].position[0], 0); // A0 is the origin
    EXPECT_NEAR(std::hypot(v[0].position[0], v[0].position[1], v[0].position[2]), 0.5, 1e-4); // A1
    // A flat bed's normals point up.
    vector_3<double> up;
    bl2g({0.6, 2.4}, up);
    EXPECT_NEAR(v[0].normal[0], up.x, 1e-4);
    EXPECT_NEAR(v[0].normal[2], up.z, 1e-4);
}

TEST(StreamWaterSurface, OneTraverseBuildsNothingAndASecondBuildsTheStrip)
{
    gls_stream_water_surface s;
    ASSERT_TRUE(s.create());
    const int idents[3] = {0, 1, 2};
    add_reach(s, 1, kVee, idents);
    ASSERT_TRUE(s.finish({}));
    gls_stream_water_surface_impl &p = impl_of(s);
    EXPECT_FALSE(p.built);
    EXPECT_TRUE(p.strips.empty());
    const latlon second{(35.0 + 100.0 / 6370000.0 * 180 / kPi) * kPi / 180, 139.0 * kPi / 180};
    ASSERT_TRUE(s.push_back(&idents[1], projection_at(second), {100, 0}, kVee));
    ASSERT_TRUE(s.finish({}));
    EXPECT_TRUE(p.built);
    ASSERT_EQ(p.strips.size(), 1u);
    // Once built, a third traverse gets no strip until clear.
    const latlon third{(35.0 + 200.0 / 6370000.0 * 180 / kPi) * kPi / 180, 139.0 * kPi / 180};
    ASSERT_TRUE(s.push_back(&idents[2], projection_at(third), {100, 0}, kVee));
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(p.strips.size(), 1u);
    ASSERT_TRUE(s.clear());
    EXPECT_FALSE(p.built);
    EXPECT_TRUE(p.traverses.empty());
    EXPECT_TRUE(p.strips.empty());
}

TEST(StreamWaterSurface, LevelsComeFromTheHandler)
{
    gls_stream_water_surface s;
    ASSERT_TRUE(s.create());
    const int idents[3] = {0, 1, 2};
    add_reach(s, 3, kVee, idents);
    gls_stream_water_surface_impl &p = impl_of(s);

    // No handler: the levels stay at the top of each profile.
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(p.traverses[0].level, 10);

    table_handler h;
    h.depths = {{&idents[0], 5}, {&idents[1], 20}, {&idents[2], 0}};
    ASSERT_TRUE(s.set_handler(&h));
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(h.begins, 1);
    EXPECT_EQ(h.asked, 3);
    EXPECT_EQ(h.ends, 1);
    EXPECT_EQ(p.traverses[0].level, 5);
    EXPECT_FLOAT_EQ(p.traverses[0].wet_left, 2.5f);
    EXPECT_FLOAT_EQ(p.traverses[0].wet_right, 7.5f);
    EXPECT_EQ(p.traverses[1].level, 20);
    EXPECT_FLOAT_EQ(p.traverses[1].wet_left, 0);
    EXPECT_FLOAT_EQ(p.traverses[1].wet_right, 10);
    EXPECT_EQ(p.traverses[2].level, 0); // depth 0: dry

    // An unchanged level recomputes nothing.
    p.traverses[0].wet_left = -99;
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(p.traverses[0].wet_left, -99);

    // No data for a traverse: dry at its lowest point, the edges as they were.
    h.depths.erase(&idents[1]);
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(p.traverses[1].level, 0);
    EXPECT_FLOAT_EQ(p.traverses[1].wet_right, 10);

    // begin_update false: nothing is asked and no end_update.
    h.answer = false;
    ASSERT_TRUE(s.finish({}));
    EXPECT_EQ(h.asked, 9);
    EXPECT_EQ(h.ends, 3);
}

TEST(StreamWaterSurface, WaterQuadsTakeColourEdgesAndFade)
{
    gls_stream_water_surface s;
    ASSERT_TRUE(s.create());
    const int idents[2] = {0, 1};
    add_reach(s, 2, kVee, idents);
    table_handler h;
    h.depths = {{&idents[0], 5}, {&idents[1], 0}};
    h.colours = {{&idents[0], 0xFF102030u}};
    s.set_handler(&h);
    ASSERT_TRUE(s.set_water_color({0.2f, 0.5f, 1.5f, 1}));
    ASSERT_TRUE(s.finish({}));
    gls_stream_water_surface_impl &p = impl_of(s);
    ASSERT_EQ(p.strips.size(), 1u);

    const auto quad = [&](double f) {
        static_primitive_buffer_vc4ubf water;
        p.append_water_quad(water, *p.strips[0], f, point_3<double>{0, 0, 0});
        std::vector<vertex_c4ubf> v(water.vertices(), water.vertices() + water.vertex_count());
        return v;
    };
    std::vector<vertex_c4ubf> v = quad(0.5);
    ASSERT_EQ(v.size(), 4u);
    // A wet (A) and B dry: A's alpha 255 x 0.5, B's 0; colour from the water colour.
    EXPECT_EQ(v[0].color[3], 127);
    EXPECT_EQ(v[2].color[3], 127);
    EXPECT_EQ(v[1].color[3], 0);
    EXPECT_EQ(v[0].color[0], 51); // 0.2 x 255 + 0.5
    EXPECT_EQ(v[0].color[1], 128);
    EXPECT_EQ(v[0].color[2], 255);
    // Positions: A right edge, B right, A left, B left, 1 m above the level; B dry at its lowest
    // centre.
    const auto &ta = p.traverses[0], &tb = p.traverses[1];
    const point_3<double> a_right = ta.place(7.5, 6), a_left = ta.place(2.5, 6), b_centre = tb.place(5, 1);
    EXPECT_NEAR(v[0].position[0], a_right.x, 1);
    EXPECT_NEAR(v[0].position[2], a_right.z, 1);
    EXPECT_NEAR(v[2].position[1], a_left.y, 1);
    EXPECT_NEAR(v[1].position[0], b_centre.x, 1);
    EXPECT_NEAR(v[3].position[2], b_centre.z, 1);

    ASSERT_TRUE(s.use_particular_color(true));
    EXPECT_TRUE(s.is_use_particular_color());
    v = quad(1);
    EXPECT_EQ(v[0].color[0], 0x30);
    EXPECT_EQ(v[0].color[1], 0x20);
    EXPECT_EQ(v[0].color[2], 0x10);
    EXPECT_EQ(v[0].color[3], 255);
}

TEST(StreamWaterSurface, PackRgbAndColoursOfAnEmptyHandle)
{
    EXPECT_EQ(pack_rgb({0, 0.5f, 1, 1}), 0xFF8000u);
    EXPECT_EQ(pack_rgb({-1, 2, 0.999f, 0}), 0xFFFF00u);
    gls_stream_water_surface empty;
    const color_4<float> c = empty.get_water_color();
    EXPECT_EQ(c.r + c.g + c.b + c.a, 0);
    EXPECT_FALSE(empty.set_water_color({1, 1, 1, 1}));
    EXPECT_FALSE(empty.finish({}));
    EXPECT_FALSE(empty.clear());
    EXPECT_FALSE(empty.reserve_traverse(3));
    EXPECT_FALSE(empty.use_particular_color(true));
    gls_stream_water_surface s;
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.get_stream_bed_color().r, 0.5f);
    EXPECT_EQ(s.get_water_color().b, 1.0f);
    EXPECT_TRUE(s.reserve_traverse(10));
}

class StreamWaterDraw : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        ASSERT_TRUE(surface.create());
        add_reach(surface, 3, {{0, 10}, {20, 0}, {40, 10}}, idents);
        handler.depths = {{&idents[0], 5}, {&idents[1], 5}, {&idents[2], 5}};
        surface.set_handler(&handler);
        ASSERT_TRUE(surface.finish({}));
    }

    // Straight down from the height over the middle traverse's deepest point.
    void look_down(double height)
    {
        const auto &t = impl_of(surface).traverses[1];
        const point_3<double> target = t.place(20, 0);
        vector_3<double> up;
        bl2g(latlon{35.0 * kPi / 180, 139.0 * kPi / 180}, up);
        camera.viewport[2] = camera.window_rect[2] = 160;
        camera.viewport[3] = camera.window_rect[3] = 120;
        camera.aspect = 160.0 / 120.0;
        camera.frame_pose.fov = 45;
        camera.frame_pose.tilt = kPi / 2;
        camera.target = target;
        camera.eye = {target.x + up.x * height, target.y + up.y * height, target.z + up.z * height};
        vector_3<double> north;
        bl2g(latlon{35.0 * kPi / 180 + kPi / 2, 139.0 * kPi / 180}, north);
        camera.up = north;
        camera.near_distance = 1;
        camera.far_distance = 2000;
    }

    scene_test::image draw(int pass, double scale_factor = 1, bool with_camera = true)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        look_down(150);
        camera_setup(camera);
        const float white[4] = {1, 1, 1, 1}, dir[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_POSITION, dir);
        glEnable(GL_LIGHT0);
        draw_context dc(&resources, camera.target, false);
        dc.camera = with_camera ? &camera : nullptr;
        dc.pass = pass;
        dc.scale_factor = scale_factor;
        tile_overlay_context c;
        c.context = &dc;
        impl_of(surface).draw(c);
        return win().read();
    }

    view_resources resources;
    camera_state camera;
    gls_stream_water_surface surface;
    table_handler handler;
    const int idents[3] = {0, 1, 2};
};

TEST_F(StreamWaterDraw, TheReachShowsGreyBedAndBlueWaterInTheTranslucentPass)
{
    const scene_test::image img = draw(2);
    save(img);
    // Water in the middle of the view, bed towards the banks (east and west), black beyond.
    const scene_test::rgba mid = img.at(80, 60);
    EXPECT_GT(mid.b, 150);
    EXPECT_LT(mid.r, 90);
    int grey = 0;
    for (int x = 0; x < 160; ++x)
    {
        const scene_test::rgba p = img.at(x, 60);
        grey += p.r > 30 && std::abs(p.r - p.g) <= 3 && std::abs(p.r - p.b) <= 3;
    }
    EXPECT_GT(grey, 10);

    EXPECT_EQ(draw(1).count(scene_test::rgba{0, 0, 0, 255}, 0), 160 * 120); // the opaque pass
    EXPECT_EQ(draw(2, 1, false).count(scene_test::rgba{0, 0, 0, 255}, 0), 160 * 120); // no camera
}

TEST_F(StreamWaterDraw, BedFadesWithTheMapScale)
{
    // The eye is 150 m above the lowest bed point and 160 m from the top segment: a factor makes
    // the scale 0.75 of 50000 (S = 1 looking straight down), and then beyond 50000.
    const auto &strips = impl_of(surface).strips;
    look_down(150);
    const double d = distance_point_segment(camera.eye, strips[0]->top_a, strips[0]->top_b);
    const scene_test::image full = draw(2, 1);
    const scene_test::image half = draw(2, 0.75 * 50000 / d);
    const scene_test::image none = draw(2, 50001 / d);
    save(half, "_half");
    int compared = 0;
    for (int x = 0; x < 160; x += 3)
    {
        const scene_test::rgba f = full.at(x, 60), h = half.at(x, 60);
        if (f.r > 40 && std::abs(f.r - f.b) <= 3)
        {
            EXPECT_NEAR(h.r, f.r / 2.0, 3) << x;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3);
    EXPECT_EQ(none.count(scene_test::rgba{0, 0, 0, 255}, 0), 160 * 120);
}
} // namespace

} // namespace stream_water_surface_tests
