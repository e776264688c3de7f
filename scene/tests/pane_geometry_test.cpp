// The geometry of a pane on a 160 x 120 view: viewports with the background quad and border ring,
// the background clear (drawn and read back), ground angle and map scale, terrain cells, window
// points to ground points, anchored rectangles and the camera placed from a location and a view.
#include "gl_test_kit.h"
#include "glview_impl.h"
#include "standin_trace.h"
#include "view_test_world.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pane_geometry_tests
{
using namespace ORVA;

namespace
{
constexpr double kR = 6370000.0;
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

class GeometryTest : public scene_test::view_fixture
{
protected:
    void SetUp() override
    {
        open(160, 120);
        view = intrusive_ptr<glview_impl>(new glview_impl(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, view3d_colors(), nullptr, nullptr));
        host->run();
    }
    void TearDown() override
    {
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    // Empties every pane's level maps: no terrain is loaded until the next frame.
    void unload_tiles()
    {
        for (view_pane &p : view->panes)
            for (auto &level : p.level_maps)
                level.clear();
    }
    bool redrawn()
    {
        const bool pending = host->paint_pending(window);
        host->run();
        return pending;
    }
    // Pane 0 looking straight down from 10 km over (35, 139) degrees, its frame prepared.
    detail::camera_state &look_down(double tilt = kPi / 2)
    {
        view_pane &p = view->panes[0];
        detail::camera_state &s = p.cam();
        camera_pose pose;
        pose.position = latlon(35 * kDegree, 139 * kDegree);
        pose.radius = kR + 10000;
        pose.tilt = tilt;
        pose.heading = 0;
        pose.fov = 60;
        s.camera().move_to(s, pose, false, false, 0, false);
        s.camera().prepare_frame(s, s.viewport, s.window_rect);
        detail::camera_setup(s);
        // The frustum from 1 m, as the frame preparation leaves it: the clip distances of the frame
        // are for drawing, and the queries test against the whole view.
        detail::update_frustum(s, 1);
        return s;
    }
    scene_test::image read() const
    {
        scene_test::image img;
        img.width = 160;
        img.height = 120;
        img.pixels.resize(size_t(160) * 120 * 4);
        glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        return img;
    }
    void save(const scene_test::image &img, const char *suffix) const
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." +
                                      info->name() + suffix + ".png");
    }
    // Window pixels, depth from -1 (far) to 1 (near) in z.
    static void pixel_projection()
    {
        glViewport(0, 0, 160, 120);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 160, 0, 120, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    intrusive_ptr<glview_impl> view;
};

struct fixed_provider : view3d_anchor_provider
{
    bool anchor_point(int, const point_3<double> &, const point_3<double> &, point_3<double> *out) override
    {
        if (mode == 2)
            throw std::runtime_error("provider failed");
        *out = point_3<double>{7, 8, 9};
        return mode == 1;
    }
    int mode = 1;
};
} // namespace

TEST_F(GeometryTest, ViewportsRewriteTheQuadAndTheRing)
{
    view_pane &p = view->panes[0];
    p.set_viewport_rect(platform::RECT{10, 20, 110, 100}, platform::RECT{0, 0, 160, 120});
    EXPECT_EQ(p.viewport.left, 10);
    EXPECT_EQ(p.viewport.top, 20); // the GL bottom: 120 - 100
    EXPECT_EQ(p.viewport.right, 110);
    EXPECT_EQ(p.viewport.bottom, 100); // the GL top: 120 - 20

    ASSERT_EQ(p.background_quad.vertex_count, 4u);
    const float quad[4][3] = {{10, 20, -1}, {110, 20, -1}, {110, 100, -1}, {10, 100, -1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p.background_quad.vertices()[i].position[k], quad[i][k]) << i << "," << k;
    const uint32_t quad_words[8] = {detail::mode_quads, 4, 0, 0, 0, 1, 2, 3};
    ASSERT_EQ(p.background_quad.word_count, 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.background_quad.words()[i], quad_words[i]) << i;

    const float s = 1.7320508f;
    const float ring[8][6] = {{10, 20, 0, 0, 0, 1},    {110, 20, 0, 0, 0, 1}, {110, 100, 0, 0, 0, 1},
                              {10, 100, 0, 0, 0, 1},   {13, 23, 0, s, s, s},  {107, 23, 0, -s, s, s},
                              {107, 97, 0, -s, -s, s}, {13, 97, 0, s, -s, s}};
    ASSERT_EQ(p.border_ring.vertex_count, 8u);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(p.border_ring.vertices()[i].position[k], ring[i][k]) << i << "," << k;
            EXPECT_EQ(p.border_ring.vertices()[i].normal[k], ring[i][3 + k]) << i << "," << k;
        }
    const uint32_t ring_words[14] = {detail::mode_quad_strip, 10, 0, 0, 4, 0, 5, 1, 6, 2, 7, 3, 4, 0};
    ASSERT_EQ(p.border_ring.word_count, 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(p.border_ring.words()[i], ring_words[i]) << i;

    // The inset pane keeps 3 pixels off every side, but never past the opposite edge; its buffers
    // keep the viewport before the shrink.
    view_pane &inset = view->panes[4];
    inset.set_viewport_rect(platform::RECT{0, 0, 5, 50}, platform::RECT{0, 0, 160, 120});
    EXPECT_EQ(inset.viewport.left, 3);
    EXPECT_EQ(inset.viewport.right, 3);
    EXPECT_EQ(inset.viewport.top, 73);
    EXPECT_EQ(inset.viewport.bottom, 117);
    EXPECT_EQ(inset.background_quad.vertices()[1].position[0], 5.0f);
}

TEST_F(GeometryTest, BackgroundClearsThePaneAndResetsItsDepth)
{
    view_pane &p = view->panes[0];
    p.set_viewport_rect(platform::RECT{40, 30, 120, 90},
                        platform::RECT{0, 0, 160, 120}); // GL 40..120 x 30..90
    pixel_projection();
    glClearColor(1, 0, 0, 1);
    glClearDepth(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        detail::draw_context context(&view->resources, point_3<double>{0, 0, 0}, false);
        p.draw_background(context, false);
    }
    const scene_test::image cleared = read();
    save(cleared, "");
    EXPECT_TRUE(cleared.near(80, 60, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(cleared.near(41, 31, {0, 0, 0, 255}, 2));
    EXPECT_TRUE(cleared.near(20, 60, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(cleared.near(80, 100, {255, 0, 0, 255}, 2));

    // A depth-tested quad over the whole window at z = 0.5 draws only where the clear reset the
    // depth.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor4f(0, 1, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0.5f);
    glVertex3f(160, 0, 0.5f);
    glVertex3f(160, 120, 0.5f);
    glVertex3f(0, 120, 0.5f);
    glEnd();
    const scene_test::image after = read();
    save(after, ".depth");
    EXPECT_TRUE(after.near(80, 60, {0, 255, 0, 255}, 2));
    EXPECT_TRUE(after.near(20, 60, {255, 0, 0, 255}, 2));
    EXPECT_EQ(after.count({0, 255, 0, 255}, 2), 80 * 60);

    // The inset form blends the panel fill (0, 0.5, 0.5, 0.7) at 0.45 of its alpha.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        detail::draw_context context(&view->resources, point_3<double>{0, 0, 0}, false);
        p.draw_background(context, true);
    }
    const scene_test::image inset = read();
    save(inset, ".inset");
    const double a = 0.7 * 0.45;
    const auto channel = [a](double c) { return uint8_t(std::lround((c * a + (1 - a)) * 255)); };
    EXPECT_TRUE(inset.near(80, 60, {channel(0), channel(0.5), channel(0.5), 255}, 3));
    EXPECT_TRUE(inset.near(20, 60, {255, 255, 255, 255}, 2));
}

TEST_F(GeometryTest, GroundAngleAndViewScale)
{
    view_pane &p = view->panes[0];
    detail::camera_state &s = p.cam();
    const int height = p.viewport.bottom - p.viewport.top;
    ASSERT_EQ(height, 120);
    s.frame_pose.fov = 60;
    // The eye at the ground height: a height difference of 1 m.
    s.eye = point_3<double>{kR + 500, 0, 0};
    EXPECT_DOUBLE_EQ(view->ground_angle(10, 500, 0),
                     std::atan(std::tan(kPi / 6) * 1 / (kR + 500)) * 10 / 120);
    s.eye = point_3<double>{0, 0, kR + 10000};
    EXPECT_DOUBLE_EQ(view->ground_angle(12, 0, 0), std::atan(std::tan(kPi / 6) * 10000 / kR) * 12 / 120);
    EXPECT_DOUBLE_EQ(view->ground_angle_zero_height(12, 0), view->ground_angle(12, 0, 0));
    EXPECT_EQ(view->ground_angle(12, 0, 5), 0.0);

    // The test tiles drawn last frame stand a little above the sphere: the centre ray meets them
    // before the target.
    s.target = point_3<double>{0, 0, kR};
    EXPECT_LT(p.centre_ground_distance(), 10000);
    EXPECT_GT(p.centre_ground_distance(), 9990);
    // No tile is hit: the distance to the target.
    unload_tiles();
    EXPECT_NEAR(p.view_scale(), std::tan(kPi / 6) * 2 * 10000 * 1000 / (120 * 0.26458333333333334), 1e-6);

    p.viewport.bottom = p.viewport.top; // empty
    EXPECT_EQ(view->ground_angle(12, 0, 0), 0.0);
    EXPECT_EQ(p.view_scale(), -1.0);
}

TEST_F(GeometryTest, TerrainCellsWrapBeforeTheClamp)
{
    struct row
    {
        double lat, lon;
        int32_t x, y;
    };
    const row rows[] = {
        {0, 0, 5, 2},
        {kPi / 2, 0, 5, 0},
        {-kPi / 2, 0, 5, 4},       // the south pole: the last row
        {0, kPi, 9, 2},            // the date line: the last column
        {0, -kPi, 9, 2},           // -pi wraps to pi
        {100.0, 0, 5, 3},          // 100 rad wraps to -0.531 rad
        {0.3, -3 * kPi / 2, 7, 2}, // -270 degrees is 90 degrees east
    };
    for (const row &r : rows)
    {
        int32_t x = -7, y = -7;
        detail::tile_cell_of(latlon(r.lat, r.lon), 10, 5, x, y);
        EXPECT_EQ(x, r.x) << r.lat << "," << r.lon;
        EXPECT_EQ(y, r.y) << r.lat << "," << r.lon;
    }
    // No level has a tile loaded: height and resolution 0.
    unload_tiles();
    double resolution = -1;
    EXPECT_EQ(view->panes[0].terrain_height(latlon(0.6, 2.4), &resolution, 3), 0.0);
    EXPECT_EQ(resolution, 0.0);
    EXPECT_EQ(view->terrain_height(latlon(100.0, 0), 0), 0.0);
}

TEST_F(GeometryTest, WindowPointsToGroundPoints)
{
    look_down();
    // On the sphere: the test tiles' terrain would be hit first now that the pass draws them.
    unload_tiles();
    latlonalt g;
    ASSERT_TRUE(view->window_to_latlonalt(platform::POINT{80, 60}, &g, 0));
    EXPECT_NEAR(g.latitude, 35 * kDegree, 2e-5);
    EXPECT_NEAR(g.longitude, 139 * kDegree, 2e-5);
    EXPECT_NEAR(g.altitude, 0, 1e-3);
    EXPECT_FALSE(view->window_to_latlonalt(platform::POINT{80, 60}, &g, 5));

    // Looking at the horizon, the top of the pane is sky.
    look_down(0.0);
    EXPECT_FALSE(view->window_to_latlonalt(platform::POINT{80, 1}, &g, 0));
}

TEST_F(GeometryTest, AnchoredRectangles)
{
    look_down();
    // Without loaded terrain the anchors' resolution term is 0.
    unload_tiles();
    view_pane &p = view->panes[0];
    // The window position of a point, y downwards.
    auto window_of = [&](const latlonalt &a)
    {
        vector_3<double> u;
        bl2g(a, u);
        const double r = kR + a.altitude;
        double w[2] = {0, 0};
        view->world_to_window(point_3<double>{u.x * r, u.y * r, u.z * r}, w, 0, nullptr);
        return point_2<double>{w[0], w[1]};
    };
    const latlonalt anchor(35 * kDegree, 139 * kDegree, 0);
    const point_2<double> w = window_of(anchor);
    EXPECT_NEAR(w.x, 80, 1);
    EXPECT_NEAR(w.y, 60, 1);
    const platform::RECT rect{-5, -10, 5, 0};
    const platform::POINT offset{0, 0};
    // X = wx - 1 and Y = wy - 1: the rectangle spans X - 5 .. X + 5 and Y .. Y + 10.
    const double X = w.x - 1, Y = w.y - 1;
    const int left = int(std::ceil(X - 5)), right = int(std::floor(X + 5));
    const int top = int(std::ceil(Y)), bottom = int(std::floor(Y + 10));
    struct probe
    {
        int x, y;
        bool hit;
    };
    const probe probes[] = {{left, top, true},       {right, bottom, true},  {left - 1, top, false},
                            {right + 1, top, false}, {left, top - 1, false}, {left, bottom + 1, false}};
    for (const probe &pr : probes)
    {
        EXPECT_EQ(view->hit_anchor_rect(platform::POINT{pr.x, pr.y}, anchor, 1.0, rect, offset, 0), pr.hit)
            << pr.x << "," << pr.y;
        EXPECT_EQ(view->hit_anchor_rect_at_terrain(platform::POINT{pr.x, pr.y},
                                                   latlon(anchor.latitude, anchor.longitude), rect, offset,
                                                   0),
                  pr.hit)
            << pr.x << "," << pr.y;
    }
    // The offset moves the rectangle: x by ox, y by -oy.
    EXPECT_TRUE(view->hit_anchor_rect(platform::POINT{left + 20, top + 30}, anchor, 1.0, rect,
                                      platform::POINT{20, -30}, 0));
    EXPECT_FALSE(view->hit_anchor_rect(platform::POINT{left, top}, anchor, 1.0, rect, offset, 5));

    // The far side of the globe and a point beside the view are never hit.
    const latlonalt antipode(-35 * kDegree, -41 * kDegree, 0);
    const latlonalt beside(35 * kDegree, 139.5 * kDegree, 0);
    const platform::RECT everywhere{-100000, -100000, 100000, 100000};
    EXPECT_TRUE(view->hit_anchor_rect(platform::POINT{80, 60}, anchor, 1.0, everywhere, offset, 0));
    EXPECT_FALSE(view->hit_anchor_rect(platform::POINT{80, 60}, antipode, 1.0, everywhere, offset, 0));
    EXPECT_FALSE(view->hit_anchor_rect(platform::POINT{80, 60}, beside, 1.0, everywhere, offset, 0));

    // On terrain the height offset lifts the anchor: off the centre it projects elsewhere.
    const latlon off(35.01 * kDegree, 139.01 * kDegree);
    const point_2<double> low = window_of(latlonalt(off, 0));
    const point_2<double> high = window_of(latlonalt(off, 3000));
    ASSERT_GT(std::abs(low.x - high.x), 4);
    const platform::RECT small{-1, -1, 1, 1};
    const platform::POINT at_high{int(std::lround(high.x - 1)), int(std::lround(high.y - 1))};
    EXPECT_TRUE(p.hit_anchor_rect(at_high, latlonalt(off, 3000), small, offset));
    EXPECT_TRUE(p.hit_anchor_rect_on_terrain(at_high, off, 3000, 5, small, offset));
    EXPECT_FALSE(p.hit_anchor_rect_on_terrain(at_high, off, 0, 5, small, offset));
}

TEST_F(GeometryTest, CameraPlacedFromALocationAndAView)
{
    view_options o = *view->get_view_options();
    o.flags |= 0x200; // animated camera moves
    ASSERT_TRUE(view->set_view_options(o));
    host->run();

    camera_place place;
    place.latitude = 35 * kDegree;
    place.longitude = 139 * kDegree;
    place.height = 0;
    place.angle_1 = 60 * kDegree;
    place.angle_2 = 0;
    place.distance = 10000;
    EXPECT_FALSE(view->set_camera_pose(place, true, false, 5));
    ASSERT_TRUE(view->set_camera_pose(place, true, false, 0));
    EXPECT_TRUE(redrawn());

    const detail::camera_state &s = view->panes[0].cam();
    EXPECT_NE(s.animation_type, 0);
    const camera_pose &t = s.target_pose;
    EXPECT_DOUBLE_EQ(t.tilt, 60 * kDegree);
    EXPECT_DOUBLE_EQ(t.heading, 0);
    EXPECT_EQ(t.fov, 60);
    vector_3<double> unit;
    bl2g(latlonalt(t.position, 0), unit);
    const point_3<double> eye{unit.x * t.radius, unit.y * t.radius, unit.z * t.radius};
    bl2g(latlonalt(place.latitude, place.longitude, 0), unit);
    const point_3<double> ground{unit.x * kR, unit.y * kR, unit.z * kR};
    const double dx = eye.x - ground.x, dy = eye.y - ground.y, dz = eye.z - ground.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 10000, 1e-3);
    // 60 degrees above the horizon, south of the point: looking north and down.
    EXPECT_NEAR((dx * unit.x + dy * unit.y + dz * unit.z) / 10000, std::sin(60 * kDegree), 1e-9);
    EXPECT_LT(t.position.latitude, place.latitude);
    EXPECT_NEAR(t.position.longitude, place.longitude, 1e-12);

    // Over 1000 ms when the move is short enough to slide.
    if (s.animation_type == 5 || s.animation_type == 4)
    {
        EXPECT_EQ(s.animation_duration, 1000u);
    }
}

TEST_F(GeometryTest, AnchorPointFromTheProviderOrStored)
{
    view_pane &p = view->panes[1];
    p.anchor = point_3<double>{1, 2, 3};
    const point_3<double> eye{0, 0, 0}, target{0, 0, 0};
    auto is = [](const point_3<double> &a, double x, double y, double z)
    { return a.x == x && a.y == y && a.z == z; };
    EXPECT_TRUE(is(p.anchor_point(eye, target), 1, 2, 3));
    fixed_provider provider;
    ASSERT_TRUE(view->set_pane_anchor_provider(&provider, 1));
    EXPECT_TRUE(is(p.anchor_point(eye, target), 7, 8, 9));
    provider.mode = 0;
    EXPECT_TRUE(is(p.anchor_point(eye, target), 1, 2, 3));
    provider.mode = 2;
    EXPECT_TRUE(is(p.anchor_point(eye, target), 1, 2, 3));
}

} // namespace pane_geometry_tests
