// A 160 x 120 view for drawing terrain tiles and their overlays directly: a camera placed over a
// position, a draw context for it, and the pixels read back and saved as PNG.
#pragma once

#include "gl_test_kit.h"
#include "glview_impl.h"
#include "terrain_fixture.h"
#include "view_test_world.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/terrain_surface.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace terrain_test
{
using namespace ORVA;

// Tests call place() or look_down() first, then clear(), draw through context(), and take the
// pixels with read(). The context takes its origin from the camera's target, so the camera must be
// placed before it is made.
class terrain_view : public scene_test::view_fixture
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
        // The view is null if SetUp stopped early. It is shut down and released before close(),
        // because it was initialised with the window that close() takes away.
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }

    view_pane &pane() { return view->panes[0]; }
    // Places pane 0's camera (kind 0 over ground, 2 the underground camera) at the eye, looking at
    // the target, and sets up GL for it.
    detail::camera_state &place(const latlon &eye, double height, const point_3<double> &target,
                                const vector_3<double> &up, int kind = 0)
    {
        detail::camera_state &s = pane().cam();
        s.camera_kind = kind;
        s.frame_pose.position = eye;
        s.frame_pose.radius = kR + height;
        s.frame_pose.fov = 60;
        s.eye = world(eye.latitude, eye.longitude, height);
        s.target = target;
        s.up = up;
        // The eye and the target must differ, or this vector has no direction to normalise.
        const vector_3<double> d{target.x - s.eye.x, target.y - s.eye.y, target.z - s.eye.z};
        s.view_direction = d.normalized();
        s.viewport[0] = 0, s.viewport[1] = 0, s.viewport[2] = 160, s.viewport[3] = 120;
        s.window_rect[0] = 0, s.window_rect[1] = 0, s.window_rect[2] = 160, s.window_rect[3] = 120;
        s.aspect = 160.0 / 120.0;
        s.near_distance = 1;
        s.far_distance = 100000;
        // Comes last, once the pose, viewport and distances above are filled in; a field changed
        // later needs another call.
        detail::camera_setup(s);
        return s;
    }
    // Straight down from a height over a position, north up.
    detail::camera_state &look_down(const latlon &p, double height)
    {
        // Looking straight down, the local vertical is parallel to the view and cannot serve as
        // the camera's up vector. North is at right angles to it.
        return place(p, height, world(p.latitude, p.longitude, 0), north_at(p));
    }
    // The derivative of the unit position by latitude, which has length 1. At latitude 0 and
    // longitude 0 it is (0, 0, 1).
    static vector_3<double> north_at(const latlon &p)
    {
        return {-std::sin(p.latitude) * std::cos(p.longitude), -std::sin(p.latitude) * std::sin(p.longitude),
                std::cos(p.latitude)};
    }
    static vector_3<double> up_at(const latlon &p)
    {
        // A height of 1 - kR puts the point at distance 1 from the earth's centre, so its
        // coordinates are the unit vertical.
        const point_3<double> u = world(p.latitude, p.longitude, 1 - kR);
        return {u.x, u.y, u.z};
    }
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        // glClear leaves the depth buffer alone while depth writes are off, and earlier drawing
        // may have turned them off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::unique_ptr<detail::draw_context> context(detail::camera_state &s)
    {
        auto c = std::make_unique<detail::draw_context>(&view->resources, s.target, false);
        // The context keeps a plain pointer to the camera state, so the state must outlive it.
        c->camera = &s;
        c->pane = &pane();
        return c;
    }
    scene_test::image read() const
    {
        scene_test::image img;
        img.width = 160;
        img.height = 120;
        img.pixels.resize(size_t(160) * 120 * 4);
        // OpenGL returns the bottom row first. A row is 640 bytes, a multiple of the default pack
        // alignment of 4, so the rows have no padding.
        glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
        return img;
    }
    void save(const scene_test::image &img, const char *suffix = "") const
    {
        // Works only while a test runs, as the file is named after it. Two saves in one test need
        // different suffixes, or the second overwrites the first.
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        scene_test::save_png(img, scene_test::output_dir() + "/" + info->test_suite_name() + "." +
                                      info->name() + suffix + ".png");
    }
    intrusive_ptr<surface_elevation> built(const intrusive_ptr<dem_data> &dem, int mode)
    {
        auto s = make_surface(dem, mode);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed build is
        // recorded and the surface is still returned.
        EXPECT_TRUE(s->build(view->resources));
        return s;
    }
    static latlon centre_of(const dem_data &d)
    {
        const dem_header h = d.cheader();
        return latlon((h.south + h.north) / 2, (h.west + h.east) / 2);
    }

    intrusive_ptr<glview_impl> view;
};
} // namespace terrain_test
