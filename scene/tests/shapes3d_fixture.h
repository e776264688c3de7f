// A test view for the free 3-D shapes: a real view that logs its shape calls, a camera 20 km above
// a ground point, and the pane pass of one list drawn headless looking straight down at 100 m a
// pixel (160 x 120).
#pragma once

#include "gl_recorder.h"
#include "recording_view.h"
#include "shape_render_fixture.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace scene_test
{
const ORVA::latlon kGround{0.301, 0.501};

class shapes3d_fixture : public view_fixture
{
protected:
    void SetUp() override
    {
        open(W, H);
        view = ORVA::intrusive_ptr<recording_view>(new recording_view(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, ORVA::view3d_colors(), nullptr, nullptr));
        const ORVA::latlon &g = kGround;
        centre = detail::sphere_point(g, 0);
        up = {std::cos(g.latitude) * std::cos(g.longitude), std::cos(g.latitude) * std::sin(g.longitude),
              std::sin(g.latitude)};
        east = {-std::sin(g.longitude), std::cos(g.longitude), 0};
        north = {-std::sin(g.latitude) * std::cos(g.longitude), -std::sin(g.latitude) * std::sin(g.longitude),
                 std::cos(g.latitude)};
        camera.eye = at(0, 0, 20000);
        camera.target = centre;
        camera.frame_pose.radius = detail::kSphereRadius + 20000;
        camera.frame_pose.tilt = ORVA::latlon_pi / 2;
    }
    void TearDown() override
    {
        dc.reset();
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
public:
    ORVA::intrusive_ptr<ORVA::view3d> as_view() const { return view; }

    // The earth-centred point e metres east, n north and h above the ground point (in its plane).
    ORVA::point_3<double> at(double e, double n, double h = 0) const
    {
        return {centre.x + e * east.x + n * north.x + h * up.x, centre.y + e * east.y + n * north.y + h * up.y,
                centre.z + e * east.z + n * north.z + h * up.z};
    }
    // The position e metres east and n north of the ground point at an altitude.
    static ORVA::latlonalt geo(double e, double n, double altitude = 0)
    {
        return ORVA::latlonalt(kGround.latitude + n / detail::kSphereRadius,
                               kGround.longitude + e / (detail::kSphereRadius * std::cos(kGround.latitude)),
                               altitude);
    }
    // The window pixel of a point e metres east and n north of the ground point.
    static std::pair<int, int> pixel(double e, double n)
    {
        return {int(std::floor(W / 2.0 + e / kMetresPerPixel)), int(std::floor(H / 2.0 + n / kMetresPerPixel))};
    }

    // Starts a frame of the phase over a cleared frame: the context's caches hold what GL holds.
    void begin(int pass, rgba clear = rgba{0, 0, 0, 255})
    {
        look_down(up, north, clear);
        dc = std::make_unique<detail::draw_context>(&view->resources, centre, false);
        dc->pass = pass;
        dc->camera = &camera;
        std::copy(std::begin(light), std::end(light), dc->light_position);
    }
    // The pane pass of the shape's list (4 drawn, 12 built into the pane's entries and drawn).
    image draw(int pass, int list = 4, rgba clear = rgba{0, 0, 0, 255})
    {
        begin(pass, clear);
        auto &l = view->shape_lists[list];
        if (list == 12)
        {
            detail::tile_overlay_slot slot;
            detail::build_pane_overlays(slot, 0, l, centre, *dc);
            detail::draw_pane_entries(slot, *dc);
        }
        else
            detail::draw_pane_shapes(0, l, centre, *dc);
        return read_framebuffer(W, H);
    }
    std::string save(const image &img, const char *suffix = "") const { return save_test_image(img, suffix); }

    ORVA::intrusive_ptr<recording_view> view;
    std::unique_ptr<detail::draw_context> dc;
    detail::camera_state camera;
    float light[4] = {0, 0, 1, 0};
    ORVA::point_3<double> centre{0, 0, 0};
    ORVA::vector_3<double> up{0, 0, 0}, east{0, 0, 0}, north{0, 0, 0};
};
} // namespace scene_test
