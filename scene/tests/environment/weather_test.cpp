// The weather effect: the preset table, the blend on the headless host's animation timer with its
// request word, the particles laid out by the runtime's random sequence, and the rain and snow
// draws (alphas by altitude, layer offsets, the guarded draw) on a headless context.
#include "gl_test_kit.h"
#include "weather_effect.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/view_resources.h>

#include <platform/crt_rand.h>
#include <platform/headless_host.h>
#include <platform/win32_codes.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace weather_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double kPreset[6][22] = {
    {0.43137258, 0.52156866, 0.65098041, 0.25882354, 0.47058827, 0.84313732, 0, 0.1, 0.2, 0.1, 0.1,
     0,          0,          0,          0,          0,          0,          0, 1,   0,   0,   0},
    {0.43137258, 0.52156866, 0.65098041, 0.25882354, 0.47058827, 0.84313732, 0, 0.3, 0.2, 0.1, 0.1,
     0.1,        0.1,        0.1,        0.1,        0.1,        0.1,        0, 1,   0,   0,   0},
    {0.5, 0.5, 0.5, 0.7, 0.7, 0.7, 0.9, 1, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.8, 0, 0, 0},
    {0.3, 0.3, 0.3, 0.5, 0.5, 0.5, 1, 1.5, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 0, 0, 0},
    {0.2, 0.2, 0.2, 0.3, 0.3, 0.3, 1, 2, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 1, 0, 0},
    {0.2, 0.2, 0.2, 0.3, 0.3, 0.3, 1, 2, 0.3, 0.2, 0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0, 0.6, 0, 1, 0},
};

// The view side on the headless host: the request word, timer -256 on a window whose procedure
// runs the blend step, and the redraws.
class host_link : public weather_view_link
{
public:
    explicit host_link(platform::headless_host &host) : m_host(host), window(host.create_window(160, 120))
    {
        host.set_procedure(
            window,
            [this](platform::HWND, unsigned id, platform::WPARAM wp, platform::LPARAM) -> platform::LRESULT
            {
                if (id == platform::WM_TIMER && static_cast<intptr_t>(wp) == -256)
                {
                    ++timer_ticks;
                    if (effect != nullptr)
                        effect->animation_tick();
                }
                return 0;
            });
    }
    uint32_t &request_word() override { return word; }
    void start_animation_timer() override { m_host.set_timer(window, -256, 1); }
    void stop_animation_timer() override { m_host.kill_timer(window, -256); }
    void invalidate() override { ++redraws; }

    // Runs n periods of the timer (1 ms asked, the host's floor of 10 ms given); returns how many
    // ticks reached the window.
    int tick(int n)
    {
        const int before = timer_ticks;
        for (int i = 0; i < n; ++i)
        {
            m_host.advance(10);
            m_host.run();
        }
        return timer_ticks - before;
    }

    platform::headless_host &m_host;
    platform::HWND window;
    glweather_effect_impl *effect = nullptr;
    uint32_t word = 0;
    int timer_ticks = 0;
    int redraws = 0;
};

class Weather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        weather_layer_offsets()[0] = -50;
        weather_layer_offsets()[1] = -100;
        weather_layer_offsets()[2] = -50;
        weather_layer_offsets()[3] = -100;
        platform::crt_srand_for_tests(1);
        effect->initialize(&link);
        link.effect = effect.get();
    }

    platform::headless_host host;
    host_link link{host};
    intrusive_ptr<glweather_effect_impl> effect{new glweather_effect_impl};
};

void expect_values(const double *actual, const double *expected, int count)
{
    for (int i = 0; i < count; ++i)
        EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "value " << i;
}
} // namespace

TEST_F(Weather, PresetTableAndNames)
{
    EXPECT_EQ(effect->get_preset_count(), 6);
    for (int i = 0; i < 6; ++i)
        expect_values(glweather_effect_impl::presets()[i].values, kPreset[i], 22);
    // The effect starts with preset 0 in force and no blend.
    expect_values(effect->current, kPreset[0], 22);
    EXPECT_EQ(effect->get_flags(), 0);
    // An index outside the table reads nothing and changes nothing.
    for (int i : {-1, 6, 1000})
    {
        EXPECT_STREQ(effect->get_preset_name(i), L"");
        effect->set_preset(i);
    }
    EXPECT_EQ(link.word, 0u);
    EXPECT_EQ(link.tick(3), 0);
}

TEST_F(Weather, BlendFunction)
{
    double a[22] = {}, b[22] = {}, out[22];
    for (int i = 0; i < 22; ++i)
        out[i] = -7;
    a[0] = 3, b[0] = 0.2;   // (1 - t) a clamps to 1 before the sum, which clamps again
    a[1] = 0.4, b[1] = 0.8; // plain weighted sum
    a[2] = -1, b[2] = 0.5;  // a negative part clamps to 0
    a[6] = 3, b[6] = 5;     // levels blend without clamping
    a[18] = -2, b[18] = 2;
    a[19] = 0, b[19] = 1;
    a[7] = 1, b[7] = 2; // values 7-17 take the target at once
    a[17] = 4, b[17] = 9;
    blend_weather_presets(out, a, b, 0.25);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], 0.75 * 0.4 + 0.25 * 0.8);
    EXPECT_DOUBLE_EQ(out[2], 0.125);
    EXPECT_DOUBLE_EQ(out[6], 3.5);
    EXPECT_DOUBLE_EQ(out[18], -1.0);
    EXPECT_DOUBLE_EQ(out[19], 0.25);
    EXPECT_DOUBLE_EQ(out[7], 2.0);
    EXPECT_DOUBLE_EQ(out[17], 9.0);
    EXPECT_EQ(out[21], -7); // value 21 is not written
}

TEST_F(Weather, SetPresetOfTheCurrentWeatherStartsNoTimer)
{
    effect->set_preset(0);
    EXPECT_EQ(link.word, 0u);
    EXPECT_EQ(effect->current[21], 0);
    EXPECT_EQ(link.tick(5), 0);
}

TEST_F(Weather, BlendEndsAfterAHundredTicks)
{
    // Flags on at the end of the blend: whether the timer keeps running for the particles.
    struct row
    {
        int preset;
        int flags;
        bool keeps_running;
    };
    const row rows[] = {
        {2, 0, false},
        {4, weather_flag_animate, false},
        {4, weather_flag_animate | weather_flag_snow, true}, // rain is on, though only snow would draw
        {4, weather_flag_animate | weather_flag_rain, true},
        {5, weather_flag_rain | weather_flag_snow, false},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.preset * 100 + r.flags);
        SetUp();
        link.word = 0;
        host.kill_timer(link.window, -256);
        effect->flags = r.flags;
        effect->set_preset(r.preset);
        EXPECT_EQ(link.word, 0x80u);
        EXPECT_DOUBLE_EQ(effect->current[21], 0.01);
        expect_values(effect->current, kPreset[0], 7);
        EXPECT_EQ(link.tick(99), 99);
        EXPECT_NEAR(effect->t, 0.99, 1e-12);
        EXPECT_DOUBLE_EQ(effect->current[21], 0.01);
        // Values 7-17 are at the target from the first step on.
        expect_values(effect->current + 7, kPreset[r.preset] + 7, 11);
        EXPECT_EQ(link.tick(1), 1);
        expect_values(effect->current, kPreset[r.preset], 22);
        EXPECT_EQ(effect->t, 0);
        EXPECT_EQ(link.word, r.keeps_running ? 0x80u : 0u);
        EXPECT_EQ(link.tick(3), r.keeps_running ? 3 : 0);
    }
}

TEST_F(Weather, RequestWordIsSharedWithOtherAnimations)
{
    // Another animation holds the timer: the weather neither starts nor stops it.
    link.word = 0x4;
    link.start_animation_timer();
    effect->set_preset(3);
    EXPECT_EQ(link.word, 0x84u);
    link.tick(100);
    EXPECT_EQ(link.word, 0x4u);
    EXPECT_EQ(link.tick(2), 2);
    // set_flags with animation and a particle kind sets the bit; clearing them drops it again.
    link.word = 0;
    link.stop_animation_timer();
    effect->set_flags(weather_flag_animate | weather_flag_snow);
    EXPECT_EQ(link.word, 0x80u);
    EXPECT_EQ(link.tick(2), 2);
    const int redraws = link.redraws;
    effect->set_flags(weather_flag_snow);
    EXPECT_EQ(link.word, 0u);
    EXPECT_EQ(link.tick(2), 0);
    EXPECT_EQ(link.redraws, redraws + 1);
    EXPECT_EQ(effect->get_flags(), weather_flag_snow);
}

TEST_F(Weather, SetPresetDuringABlendRestartsFromTheValuesReached)
{
    effect->set_preset(4);
    link.tick(50);
    double reached[22];
    std::copy(effect->current, effect->current + 22, reached);
    EXPECT_NEAR(reached[0], 0.5 * kPreset[0][0] + 0.5 * kPreset[4][0], 1e-12);
    effect->set_preset(5);
    EXPECT_EQ(effect->t, 0);
    expect_values(effect->from, reached, 22);
    expect_values(effect->to, kPreset[5], 22);
    link.tick(100);
    expect_values(effect->current, kPreset[5], 22);
    // A change while idle-blended flags: clearing animation during a blend keeps the bit.
    effect->set_preset(0);
    effect->set_flags(0);
    EXPECT_EQ(link.word, 0x80u);
}

TEST_F(Weather, ParticlesFollowTheRuntimeSequence)
{
    ASSERT_EQ(effect->rain_buffer.vertex_count(), 4000u);
    ASSERT_EQ(effect->snow_buffer.vertex_count(), 2000u);
    // Seed 1 gives 41, 18467, 6334, 26500: h 41, y -3, x 4, length 0.5.
    const vertex_c4d *v = effect->rain_buffer.vertices();
    EXPECT_EQ(v[0].position[0], 4);
    EXPECT_EQ(v[0].position[1], -3);
    EXPECT_EQ(v[0].position[2], 41);
    EXPECT_EQ(v[1].position[2], 41.5);
    EXPECT_FLOAT_EQ(v[0].color[3], 0.6f);
    EXPECT_FLOAT_EQ(v[1].color[3], 0.1f);
    for (uint32_t i = 0; i < 4000; i += 2)
    {
        ASSERT_EQ(v[i].position[0], v[i + 1].position[0]);
        const double len = v[i + 1].position[2] - v[i].position[2];
        ASSERT_GE(len, 0.5);
        ASSERT_LE(len, 1.4 + 1e-9);
        ASSERT_GE(v[i].position[0], -10);
        ASSERT_LE(v[i].position[0], 9);
    }
    // One group each: lines over all 4000 vertices, points over all 2000.
    const uint32_t *rain = reinterpret_cast<const uint32_t *>(effect->rain_buffer.index_store.data());
    EXPECT_EQ(rain[0], 3u);
    EXPECT_EQ(rain[1], 4000u);
    EXPECT_EQ(rain[4 + 3999], 3999u);
    const uint32_t *snow = reinterpret_cast<const uint32_t *>(effect->snow_buffer.index_store.data());
    EXPECT_EQ(snow[0], 0u);
    EXPECT_EQ(snow[1], 2000u);
}

namespace
{
class WeatherDraw : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        weather_layer_offsets()[0] = -50;
        weather_layer_offsets()[1] = -100;
        weather_layer_offsets()[2] = -50;
        weather_layer_offsets()[3] = -100;
        effect->initialize(nullptr);
    }

    // A camera at the altitude over (0.6, 2.4) looking north along the ground.
    void place_camera(double altitude)
    {
        camera.viewport[2] = camera.window_rect[2] = 160;
        camera.viewport[3] = camera.window_rect[3] = 120;
        camera.aspect = 160.0 / 120.0;
        camera.frame_pose.position = latlon{0.6, 2.4};
        camera.frame_pose.radius = earth_radius + altitude;
        camera.frame_pose.fov = 60;
        vector_3<double> up, north;
        bl2g(camera.frame_pose.position, up);
        bl2g(latlon{0.6 + 0.5 * 3.141592653589793, 2.4}, north);
        const double r = camera.frame_pose.radius;
        camera.eye = {up.x * r, up.y * r, up.z * r};
        camera.target = {camera.eye.x + north.x * 100, camera.eye.y + north.y * 100,
                         camera.eye.z + north.z * 100};
        camera.up = up;
        camera.near_distance = 1;
        camera.far_distance = 1000;
    }

    void draw(double altitude)
    {
        place_camera(altitude);
        draw_context c(&resources, camera.target, false);
        c.camera = &camera;
        c.applied_material = 7;
        c.applied_state = 9;
        draw_weather_guarded(*effect, c, 0);
        applied_after[0] = c.applied_material;
        applied_after[1] = c.applied_state;
    }

    view_resources resources;
    camera_state camera;
    intrusive_ptr<glweather_effect_impl> effect{new glweather_effect_impl};
    uint32_t applied_after[2] = {1, 1};
};

bool throwing_hook(group_hook_record &)
{
    throw std::runtime_error("hook");
}
} // namespace

TEST_F(WeatherDraw, ParticleAlphasFallWithAltitude)
{
    effect->current[19] = 1;
    effect->current[20] = 0.5;
    effect->flags = weather_flag_rain | weather_flag_snow;
    struct row
    {
        double altitude;
        double k;
        bool drawn;
    };
    for (const row &r : {row{0, 1, true}, row{3500, 0.5, true}, row{7000, 0, false}})
    {
        SCOPED_TRACE(r.altitude);
        for (auto *b : {&effect->rain_buffer, &effect->snow_buffer})
            for (uint32_t i = 0; i < b->vertex_count(); ++i)
                b->vertices()[i].color[3] = -1;
        draw(r.altitude);
        const vertex_c4d *rain = effect->rain_buffer.vertices();
        const vertex_c4d *snow = effect->snow_buffer.vertices();
        if (!r.drawn)
        {
            EXPECT_EQ(rain[0].color[3], -1);
            EXPECT_EQ(applied_after[0], 7u);
            continue;
        }
        EXPECT_FLOAT_EQ(rain[0].color[3], static_cast<float>(0.6 * r.k));
        EXPECT_FLOAT_EQ(rain[3999].color[3], static_cast<float>(0.1 * r.k));
        EXPECT_FLOAT_EQ(snow[0].color[3], static_cast<float>(0.6 * r.k * 0.5));
        EXPECT_FLOAT_EQ(snow[1].color[3], static_cast<float>(0.1 * r.k * 0.5));
        EXPECT_EQ(applied_after[0], 0u);
        EXPECT_EQ(applied_after[1], 0u);
        EXPECT_EQ(effect->rain_buffer.state, nullptr);
    }
    // Rain moved twice by 1 m, snow twice by 0.2 m.
    EXPECT_DOUBLE_EQ(weather_layer_offsets()[0], -52);
    EXPECT_DOUBLE_EQ(weather_layer_offsets()[1], -102);
    EXPECT_NEAR(weather_layer_offsets()[2], -50.4, 1e-12);
}

TEST_F(WeatherDraw, RainIsSeenAndLayersWrap)
{
    effect->current[19] = 1;
    effect->flags = weather_flag_rain;
    weather_layer_offsets()[0] = -114.5;
    weather_layer_offsets()[1] = 0;
    draw(0);
    EXPECT_EQ(weather_layer_offsets()[0], 10);
    EXPECT_EQ(weather_layer_offsets()[1], -1);
    const scene_test::image img = win().read();
    save(img);
    // Layer 1 (offset 0) stands on the eye's level, so its streaks show above the horizon (the
    // upper half); layer 0 lies 14.5 m and more below the eye, and only the tops of its farthest
    // streaks come into the view.
    int above = 0, below = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (img.at(x, y).r > 4 && (y >= 64 || y < 56)) // rows off the horizon's smoothed edge
                ++(y >= 64 ? above : below);
    EXPECT_GT(above, 100);
    EXPECT_LT(below, above / 20);
    // Snow without its flag draws nothing, and leaves its layers alone.
    effect->current[20] = 1;
    draw(0);
    EXPECT_EQ(weather_layer_offsets()[2], -50);
}

TEST_F(WeatherDraw, AnExceptionInDrawLeavesTheCachedIdsAtZero)
{
    effect->current[19] = 1;
    effect->flags = weather_flag_rain;
    effect->rain_buffer.hook = &throwing_hook;
    draw(100);
    EXPECT_EQ(applied_after[0], 0u);
    EXPECT_EQ(applied_after[1], 0u);
}

} // namespace weather_tests
