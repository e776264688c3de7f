// The sky dome on a headless context at 160 x 120: colours of the day, sunset and night sky by
// pixel probes, the light colours it leaves, the option bits, and its detail by eye height.
#include "gl_test_kit.h"
#include "night_sky.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace sky_dome_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr rgba kClear{0, 0, 0, 255};

class SkyDome : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        resources.options.flags |= 0x10 | 0x20;
    }

    // An eye at the altitude over (0.3, 1.0) looking north, 10 degrees up, so that the horizon lies
    // in the lower part of the pane.
    void place_camera(double altitude, double look_up = 10)
    {
        camera.viewport[2] = camera.window_rect[2] = 160;
        camera.viewport[3] = camera.window_rect[3] = 120;
        camera.aspect = 160.0 / 120.0;
        camera.frame_pose.position = latlon{0.3, 1.0};
        camera.frame_pose.radius = earth_radius + altitude;
        camera.frame_pose.fov = 60;
        bl2g(camera.frame_pose.position, up);
        bl2g(latlon{0.3 + kPi / 2, 1.0}, north);
        const double r = camera.frame_pose.radius;
        camera.eye = {up.x * r, up.y * r, up.z * r};
        const double a = look_up * kPi / 180;
        const vector_3<double> d{north.x * std::cos(a) + up.x * std::sin(a),
                                 north.y * std::cos(a) + up.y * std::sin(a),
                                 north.z * std::cos(a) + up.z * std::sin(a)};
        camera.target = {camera.eye.x + d.x * 1000, camera.eye.y + d.y * 1000, camera.eye.z + d.z * 1000};
        camera.up = up;
    }

    // The Sun at an elevation (degrees) in the north.
    void place_sun(double elevation)
    {
        const double a = elevation * kPi / 180, d = 1.496e10;
        sky->sun_position = {camera.eye.x + d * (north.x * std::cos(a) + up.x * std::sin(a)),
                             camera.eye.y + d * (north.y * std::cos(a) + up.y * std::sin(a)),
                             camera.eye.z + d * (north.z * std::cos(a) + up.z * std::sin(a))};
    }

    scene_test::image draw()
    {
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        sky_pass pass{&c, {0, 0, 0, 0.409}, 0, weather.get()};
        sky->draw_horizon(pass);
        return win().read();
    }

    view_resources resources;
    camera_state camera;
    intrusive_ptr<night_sky> sky = night_sky::create();
    intrusive_ptr<glweather_effect_impl> weather{new glweather_effect_impl};
    vector_3<double> up{0, 0, 0}, north{0, 0, 0};
};

// Rows of the pane (bottom first): just above the horizon, which lies 10 degrees below the centre
// (row 39 is its last sky row), and high in the sky.
constexpr int kHorizonProbeY = 41;
constexpr int kHighProbeY = 110;
} // namespace

TEST_F(SkyDome, NoonIsBlueAndLightsTheView)
{
    weather->initialize(nullptr);
    place_camera(1000);
    place_sun(80);
    const scene_test::image img = draw();
    save(img);
    const rgba h = img.at(80, kHorizonProbeY), z = img.at(80, kHighProbeY);
    EXPECT_GT(h.b, h.r) << int(h.r) << " " << int(h.g) << " " << int(h.b);
    EXPECT_GT(z.b, z.r);
    EXPECT_GT(h.b, 60);
    // The brightest vertex lights the view white.
    EXPECT_GT(sky->sunlight[0], 0.9f);
    EXPECT_FLOAT_EQ(sky->ambient[0], sky->sunlight[0] * 0.1f);
    EXPECT_EQ(sky->sunlight[3], 1.0f);
}

TEST_F(SkyDome, SunsetGlowsOrangeTowardsTheSun)
{
    weather->initialize(nullptr);
    place_camera(1000);
    place_sun(0);
    const scene_test::image img = draw();
    save(img);
    const rgba p = img.at(80, kHorizonProbeY);
    EXPECT_GT(p.r, p.b) << int(p.r) << " " << int(p.g) << " " << int(p.b);
    EXPECT_GT(p.r, 80);
}

TEST_F(SkyDome, NightSkyIsTransparent)
{
    weather->initialize(nullptr);
    place_camera(1000);
    // Normalised elevation -0.1 or less: the horizon dip from 1 km is tiny, so 10 degrees down
    // is well past it.
    place_sun(-10);
    const scene_test::image img = draw();
    save(img);
    EXPECT_EQ(img.count(kClear, 2), 160 * 120);
    EXPECT_EQ(sky->sunlight[0], 0.0f);
}

TEST_F(SkyDome, OptionBits)
{
    weather->initialize(nullptr);
    place_camera(1000);
    place_sun(-10);
    // Without the sky option nothing is drawn and the colours of the last frame stay.
    resources.options.flags &= ~0x10u;
    sky->sunlight[0] = 0.25f;
    sky->zenith_color[1] = 0.125f;
    scene_test::image img = draw();
    EXPECT_EQ(img.count(kClear, 0), 160 * 120);
    EXPECT_EQ(sky->sunlight[0], 0.25f);
    EXPECT_EQ(sky->zenith_color[1], 0.125f);
    // Without the sun-lit option the dome is drawn (the Sun below the horizon does not matter)
    // and the light is plain white with a tenth of it as ambient.
    resources.options.flags |= 0x10;
    resources.options.flags &= ~0x20u;
    img = draw();
    save(img);
    EXPECT_LT(img.count(kClear, 2), 160 * 120 / 2);
    const float sun[4] = {1, 1, 1, 1}, amb[4] = {0.1f, 0.1f, 0.1f, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sky->sunlight[i], sun[i]);
        EXPECT_EQ(sky->ambient[i], amb[i]);
    }
}

TEST_F(SkyDome, DetailFollowsTheEyeHeight)
{
    weather->initialize(nullptr);
    // At or below 5 m (also below the surface): 30 segments and 12 rings more than the pixel
    // rings; 180 segments from hn = 0.25; never more than 19 rings of 181 vertices.
    struct row
    {
        double altitude;
        int segments;
        bool near_ground;
    };
    for (const row &r : {row{5, 30, true}, row{-50, 30, true}, row{0.25 * earth_radius, 180, false},
                         row{4 * earth_radius, 180, false}})
    {
        SCOPED_TRACE(r.altitude);
        place_camera(r.altitude, -20);
        place_sun(30);
        draw();
        EXPECT_EQ(sky->horizon_count, r.segments + 1);
        if (r.near_ground)
            EXPECT_GE(sky->dome_rings, 13);
        else
            EXPECT_LE(sky->dome_rings, 6);
        EXPECT_LE(sky->dome_rings, 18);
    }
    // From 5 m, 100 km span more than 30 pixels: rb = 6, Rt = 18.
    place_camera(5);
    draw();
    EXPECT_EQ(sky->dome_rings, 18);
}

} // namespace sky_dome_tests
