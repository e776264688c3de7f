// The view's environment on the headless context: one pane's sky at 320 x 240 (the stars pass,
// the sky dome, the Sun and Moon pass, with the positions of the frame) in frames per second, the
// bright-star rebuild alone in stars per second, the position update alone, and the clouds near
// the ground over the dome.
#include "cloud_field.h"
#include "gl_test_kit.h"
#include "night_sky.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr int64_t kViewTime = int64_t{2460000} * 86400000 + 43200000; // a noon in 2023

void place_camera(camera_state &camera, double altitude)
{
    camera.viewport[2] = camera.window_rect[2] = 320;
    camera.viewport[3] = camera.window_rect[3] = 240;
    camera.aspect = 320.0 / 240.0;
    camera.frame_pose.position = latlon{0.62, 2.44};
    camera.frame_pose.radius = earth_radius + altitude;
    camera.frame_pose.fov = 45;
    vector_3<double> up, north;
    bl2g(camera.frame_pose.position, up);
    bl2g(latlon{0.62 + 1.5707963267948966, 2.44}, north);
    const double r = camera.frame_pose.radius;
    camera.eye = {up.x * r, up.y * r, up.z * r};
    camera.target = {camera.eye.x + north.x * 1000, camera.eye.y + north.y * 1000,
                     camera.eye.z + north.z * 1000};
    camera.up = up;
}

void BM_EnvironmentFrame(benchmark::State &state)
{
    scene_test::gl_window window(320, 240);
    if (!window.ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    view_resources resources;
    resources.options.flags |= 0x10 | 0x20;
    camera_state camera;
    place_camera(camera, static_cast<double>(state.range(0)));
    // Stars, grid, Sun, dome, dome lit by the Sun, constellation lines.
    resources.options.flags |= 0x2 | 0x4 | 0x8 | 0x40000;
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);
    weather->initialize(nullptr);
    int64_t t = kViewTime;
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sky->update_positions(t);
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        const sky_pass pass{&c, sky->precession, t, weather.get()};
        sky->draw_stars(pass);
        sky->draw_horizon(pass);
        sky->draw_sun_and_moon(pass);
        glFinish();
        t += 60000;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnvironmentFrame)->Arg(2)->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The dome and then the clouds seen from 1000 m with cloud count 1000, in the weather preset of
// the argument (0 fine, 3 cloudy); the records are made in the first frame and drawn from then on.
void BM_CloudFrame(benchmark::State &state)
{
    scene_test::gl_window window(320, 240);
    if (!window.ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    view_resources resources;
    resources.options.flags |= 0x10 | 0x20;
    resources.options.cloud_layer_1 = 1;
    resources.options.cloud_layer_2 = 1;
    resources.options.cloud_parameter = 1000;
    camera_state camera;
    place_camera(camera, 1000);
    camera.near_distance = 10;
    intrusive_ptr<night_sky> sky = night_sky::create();
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);
    weather->initialize(nullptr);
    const double *preset = glweather_effect_impl::presets()[state.range(0)].values;
    std::copy(preset, preset + 21, weather->current);
    intrusive_ptr<cloud_effect> clouds(new cloud_effect);
    cloud_effect::create_clouds(clouds->root, 3, latlon_range(-1.5707963267948966, 0, 1.5707963267948966,
                                                              6.2831853071795862),
                                0, 1, true);
    clouds->enabled = true;
    int64_t t = kViewTime;
    sky->update_positions(t);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        sky->draw_horizon(sky_pass{&c, sky->precession, t, weather.get()});
        clouds->draw(c, sky.get(), weather.get());
        glFinish();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CloudFrame)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SunAndMoonPositions(benchmark::State &state)
{
    intrusive_ptr<night_sky> sky = night_sky::create();
    int64_t t = kViewTime;
    for (auto _ : state)
    {
        sky->update_positions(t);
        benchmark::DoNotOptimize(sky->moon_position);
        t += 1000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunAndMoonPositions);

// The per-frame work on the processor: every bright star turned, culled and made a facing square.
void BM_BrightStarRebuild(benchmark::State &state)
{
    scene_test::gl_window window(320, 240);
    if (!window.ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    camera_state camera;
    place_camera(camera, 2);
    // Looking up, so that most of the sky is in view.
    camera.target = {camera.eye.x * (1 + 1e-4), camera.eye.y * (1 + 1e-4), camera.eye.z * (1 + 1e-4)};
    camera.up = {0, 0, 1};
    camera.far_distance = 1.6e10;
    camera.near_distance = 6.4e6;
    camera_setup(camera);
    intrusive_ptr<night_sky> sky = night_sky::create();
    sky->build();
    for (auto _ : state)
    {
        static_primitive_buffer_vtc4d sprites;
        sky->make_star_sprites(camera, sprites);
        benchmark::DoNotOptimize(sprites.vertex_store.data());
        sky->theta_s += 0.01;
    }
    state.counters["stars_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * sky->bright_stars.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrightStarRebuild);
} // namespace
