// The water effect on the headless context: the parameters, the noise volume and wave synthesis
// against their formulas, the wave images, the height and normal maps read back from the frame
// buffers, the water program's bindings, alpha rule and sun terms, and a rendered water surface.
#include "gl_test_kit.h"
#include "water.h"
#include "weather_effect.h"

#include "effect_parameter.h"
#include "gl_api.h"

#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <platform/crt_rand.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace water_tests
{
using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The offset counts bytes, and memcpy allows it to be unaligned. Values come back in host order,
// so on a little-endian machine the bytes 'B', 'M' read as 0x4D42. There is no bounds check:
// offset + 2 must not exceed the buffer size.
uint16_t u16_at(const xbuffer &b, size_t offset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const char *>(b.data()) + offset, 2);
    return v;
}

uint32_t u32_at(const xbuffer &b, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const char *>(b.data()) + offset, 4);
    return v;
}

// Fixture that owns one effect with its parameters and resources. Effect parts are prepared in
// SetUp, but initialize() is left to each test through init(), so that a test can also look at the
// effect before it.
class Water : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because loading the extensions needs a current context. A
        // failed ASSERT in SetUp makes gtest skip the test body, so the tests need not check the
        // capabilities again.
        gl_test::SetUp();
        support_log().set_disable_output(true);
        load_gl_extensions(0);
        const gl_capabilities &c = capabilities();
        ASSERT_TRUE(c.has_framebuffer_object && c.has_multitexture && c.has_shader_objects && c.has_vertex_program &&
                    c.has_vertex_shader && c.has_fragment_program && c.has_fragment_shader);
        // Size of the refraction texture. The same 256 x 128 is expected in the
        // refraction_texture_size uniform and used for the frame copy in WaterSurfaceOverAScene,
        // so change them together.
        effect->data->texture_width = 256;
        effect->data->texture_height = 128;
        // The smoothed step lives outside the effect and would carry over from the previous test;
        // the clock tests need it to start from 0.
        water_time_step() = 0;
    }

    bool init()
    {
        // The noise volume is drawn from this generator during initialize(), so seeding right
        // before it makes the volume repeatable. NoiseVolumeIsTheSmoothedGeneratorSequence seeds
        // with the same 1 to replay the sequence.
        platform::crt_srand_for_tests(1);
        return effect->initialize(*parameters, resources);
    }

    // The RGBA pixels of a frame buffer.
    std::vector<uint8_t> read_buffer(const frame_buffer &fb)
    {
        // 512 x 512 is the size of the effect's frame buffers. Pixel (x, y) starts at byte (y *
        // 512 + x) * 4, with row 0 at the bottom as OpenGL reads it.
        std::vector<uint8_t> pixels(512 * 512 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fb.name);
        glReadPixels(0, 0, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    // A camera at the origin's side of a plane, for the water uniforms.
    void place_camera(double tilt)
    {
        camera.eye = {0, -10, 3};
        camera.target = {0, 0, 0};
        camera.up = {0, 0, 1};
        // The tilt is set apart from the eye, which stays where it is, so two calls with different
        // tilts isolate the effect of the tilt on the sun terms.
        camera.frame_pose.tilt = tilt;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the effect and the
    // parameters before the resources they were initialised with go away.
    view_resources resources;
    intrusive_ptr<gleffect_parameter_impl> parameters{new gleffect_parameter_impl};
    intrusive_ptr<water_effect> effect{new water_effect};
    camera_state camera;
};

TEST_F(Water, InitializeWritesTheParametersAndBuildsProgramsAndFrameBuffers)
{
    ASSERT_TRUE(init());
    const struct
    {
        const char *name;
        double value;
    } expected[] = {{"height_scale", 38},        {"height_tex1_scale", 0.020713}, {"height_tex2_scale", 0.066},
                    {"normmap_amplitude", 1.79}, {"transparent", 0.1},            {"max_sun_shininess", 84},
                    {"min_sun_shininess", 10.5}, {"max_sun_strength", 11},        {"min_sun_strength", 5},
                    {"refr_r", 0},               {"refr_g", 0.2},                 {"refr_b", 0.6}};
    // The exact count shows that initialize() writes these twelve values and nothing else;
    // sun_shininess and sun_strength appear later, when begin_draw() computes them.
    EXPECT_EQ(parameters->values.size(), std::size(expected));
    for (const auto &e : expected)
        EXPECT_EQ(parameters->get(e.name), e.value) << e.name;

    const water_effect::state &s = *effect->data;
    for (const glsl_program *p : {s.water_program.get(), s.normal_program.get(), s.height_program.get()})
    {
        // Fatal on purpose: the handle is dereferenced on the next lines.
        ASSERT_NE(p, nullptr);
        GLint linked = 0;
        glGetProgramiv(p->handle, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, 1);
    }
    EXPECT_NE(s.height_buffer.name, 0xFFFFFFFFu);
    EXPECT_NE(s.normal_buffer.name, 0xFFFFFFFFu);
    EXPECT_EQ(s.phase, 0);
    EXPECT_EQ(s.frame_texture.slot, -1);
    EXPECT_EQ(s.frame_texture.sampler_flags, 0x1104);
    EXPECT_EQ(u16_at(s.images[0], 0), 0x4D42); // "BM"
}

// The seven extensions count only when listed and with their entry points.
TEST_F(Water, ExtensionsNeedTheirTokensAndEntryPoints)
{
    EXPECT_TRUE(water_effect::extensions_available());
    // A reference to the live function table, so a pointer cleared here is gone for the effect
    // too. Each one is saved and put back by hand, and the checks between are EXPECT, which does
    // not leave the test before the restore.
    gl_api &real = real_gl();
    const auto active = real.glActiveTextureARB;
    real.glActiveTextureARB = nullptr;
    EXPECT_FALSE(water_effect::extensions_available());
    real.glActiveTextureARB = active;
    const auto uniform = real.glUniform2fARB;
    real.glUniform2fARB = nullptr;
    EXPECT_FALSE(water_effect::extensions_available());
    real.glUniform2fARB = uniform;
    EXPECT_TRUE(water_effect::extensions_available());
    for (unsigned hidden : {kDisableFramebufferObject, kDisableFragmentShader, kDisableVertexProgram})
    {
        load_gl_extensions(hidden);
        EXPECT_FALSE(water_effect::extensions_available()) << hidden;
    }
    // Loading with an empty mask brings back what the last pass of the loop hid.
    load_gl_extensions(0);
    EXPECT_TRUE(water_effect::extensions_available());
}

TEST_F(Water, NoiseVolumeIsTheSmoothedGeneratorSequence)
{
    ASSERT_TRUE(init());
    // Seeded again after init(), so that the 65536 draws below (256 slices of 16 x 16) repeat the
    // ones the effect made. This works only while initialize() takes nothing from the generator
    // before the noise.
    platform::crt_srand_for_tests(1);
    std::vector<float> r(65536);
    for (float &v : r)
        v = (static_cast<float>(platform::crt_rand()) / 32767.0f - 0.5f) * 4.0f;
    const float seventh = 0.071428575f;
    // The results are compared exactly after truncation, so the factor must be the same float as
    // 1/14; a last-bit difference could move a product across an integer.
    ASSERT_EQ(seventh, 1.0f / 14.0f);
    int mismatches = 0;
    for (int slice = 0; slice < 256; ++slice)
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col)
            {
                // Sum of the 3 x 3 neighbourhood within one slice, wrapping at its edges. The
                // offsets 15 to 17 stand for -1 to 1 with 16 added, which keeps the modulo operand
                // non-negative: row 0 with dr = 15 gives row 15. The order of the additions
                // matters for the exact float result.
                float sum = 0;
                for (int dr = 15; dr <= 17; ++dr)
                    for (int dc = 15; dc <= 17; ++dc)
                        sum += r[slice * 256 + ((row + dr) % 16) * 16 + (col + dc) % 16];
                const int expected = static_cast<int>(sum * seventh * 16384.0f);
                mismatches += effect->data->noise[slice * 256 + row * 16 + col] != expected;
            }
    EXPECT_EQ(mismatches, 0);
    // The values spread as nine draws of (-2, 2) summed and scaled.
    int64_t squares = 0;
    // 64 bits are needed: a value can reach 9 * 2 / 14 * 16384 = 21065, whose square is about
    // 4.4e8, so a few of them would overflow an int.
    for (int v : effect->data->noise)
        squares += int64_t(v) * v;
    const double rms = std::sqrt(double(squares) / 65536);
    // A uniform draw over a width of 4 has variance 16/12, and nine independent ones add up to 12.
    // The root, 3.464, divided by 14 and scaled by 16384 gives an rms of about 4054, so the
    // tolerance is about 5 percent.
    EXPECT_NEAR(rms, std::sqrt(9 * 16.0 / 12) / 14 * 16384, 200);
}

TEST_F(Water, PhaseOnAnIntegerBlendsTwoSlicesHalfAndHalf)
{
    ASSERT_TRUE(init());
    water_effect::state &s = *effect->data;
    s.phase = 3;
    // Setting the tick to the present removes the time since init(), so the phase stays exactly on
    // the integer 3.
    s.last_tick = platform::GetTickCount(); // dt 0, step stays 0
    effect->synthesize_wave_maps();
    EXPECT_EQ(s.phase, 3);
    for (float w : s.weights)
        EXPECT_EQ(w, 1.0f / 16);
    // a0 = 0 for slice 5; slices 3 and 4 take g / 2 = 512 each.
    for (int k : {0, 7, 15})
        for (int i : {0, 17, 255})
            EXPECT_EQ(s.layers[k][i], ((512 * s.noise[3 * 256 + i]) >> 15) + ((512 * s.noise[4 * 256 + i]) >> 15))
                << k << " " << i;

    // One pixel of map 1 by its four octaves, indices modulo 16.
    const auto L = [&](int layer, int x, int y) { return s.layers[layer][(y % 16) * 16 + x % 16]; };
    // The octaves use cells of 8, 4, 2 and 1 pixels on layers 4 to 7. For x = 45, y = 102 the
    // cells of 8 give 45 = 5 * 8 + 5 and 102 = 12 * 8 + 6, hence corner (5, 12) with fractions 5
    // and 6. The weights add up to 64, 16 and 4, which the shifts by 6, 4 and 2 take out octave by
    // octave.
    const int x = 45, y = 102;
    const int o0 = ((8 - 6) * ((8 - 5) * L(4, 5, 12) + 5 * L(4, 6, 12)) + 6 * ((8 - 5) * L(4, 5, 13) + 5 * L(4, 6, 13))) >> 6;
    const int o1 = ((4 - 2) * ((4 - 1) * L(5, 11, 25) + 1 * L(5, 12, 25)) + 2 * ((4 - 1) * L(5, 11, 26) + 1 * L(5, 12, 26))) >> 4;
    const int o2 = ((2 - 0) * ((2 - 1) * L(6, 22, 51) + 1 * L(6, 23, 51)) + 0 * ((2 - 1) * L(6, 22, 52) + 1 * L(6, 23, 52))) >> 2;
    // With cells of one pixel there is nothing to interpolate; the lambda wraps (45, 102) to (13,
    // 6).
    const int o3 = L(7, x, y);
    EXPECT_EQ(s.wave_maps[1][y * 128 + x], o0 + o1 + o2 + o3);
}

// The step is 0.99 of the previous one plus 0.00001 per elapsed millisecond. After 40 ms it is
// 0.0004 and the phase advances by that much; after 20 ms more it is 0.0002 + 0.000396 = 0.000596.
TEST_F(Water, TimeStepIsSmoothedFromTheMillisecondClock)
{
    ASSERT_TRUE(init());
    water_effect::state &s = *effect->data;
    win().host().advance(40);
    effect->synthesize_wave_maps();
    EXPECT_DOUBLE_EQ(water_time_step(), 0.001 * 0.01 * 40);
    EXPECT_DOUBLE_EQ(s.phase, 0.0004);
    win().host().advance(20);
    effect->synthesize_wave_maps();
    EXPECT_DOUBLE_EQ(water_time_step(), 0.001 * 0.01 * 20 + 0.99 * 0.0004);
}

TEST_F(Water, WaveImagesAreSixteenBitBitmapsWithBoxAveragesFirst)
{
    ASSERT_TRUE(init());
    water_effect::state &s = *effect->data;
    s.phase = 7.25;
    // The maps must be synthesised first, since store_wave_images() packs what is in wave_maps.
    effect->synthesize_wave_maps();
    effect->store_wave_images();
    for (const xbuffer &image : s.images)
    {
        // 54 header bytes (14 for the file header, 40 for the info header) and 128 * 128 * 2 =
        // 32768 bytes of pixels. ASSERT, because the reads below rely on the size.
        ASSERT_EQ(image.size(), 32822u);
        EXPECT_EQ(u16_at(image, 0), 0x4D42);
        EXPECT_EQ(u32_at(image, 2), 32822u);
        EXPECT_EQ(u32_at(image, 10), 54u);
        EXPECT_EQ(u32_at(image, 14), 40u);
        EXPECT_EQ(u32_at(image, 18), 128u);
        EXPECT_EQ(u32_at(image, 22), 128u);
        EXPECT_EQ(u16_at(image, 26), 1u);
        EXPECT_EQ(u16_at(image, 28), 16u);
    }
    for (int m = 0; m < 2; ++m)
    {
        const int32_t *v = s.wave_maps[m];
        // The first 64 * 64 = 4096 pixels hold averages of 2 x 2 blocks of the map. Adding 0x8000
        // moves the signed heights into the unsigned 16-bit range, so height 0 is stored as 32768.
        const uint16_t first = static_cast<uint16_t>(((v[0] + v[1] + v[128] + v[129]) >> 2) + 0x8000);
        EXPECT_EQ(u16_at(s.images[m], 54), first);
        // Pair (i, j) = (5, 63) is pixel 63 * 64 + 5, the last rows keep the map itself.
        const int i = 5, j = 63;
        // Block (5, 63) covers columns 10 and 11 of map rows 126 and 127, and its average lands in
        // image pixel 4037, in the last row of averages.
        const int32_t sum = v[2 * j * 128 + 2 * i] + v[2 * j * 128 + 2 * i + 1] + v[(2 * j + 1) * 128 + 2 * i] +
                            v[(2 * j + 1) * 128 + 2 * i + 1];
        EXPECT_EQ(u16_at(s.images[m], 54 + 2 * (j * 64 + i)), static_cast<uint16_t>((sum >> 2) + 0x8000));
        // Pixel 4096 is the first one past the averages and 16383 the last of the image; together
        // they check both ends of the part copied straight from the map.
        EXPECT_EQ(u16_at(s.images[m], 54 + 2 * 4096), static_cast<uint16_t>(v[4096] + 0x8000));
        EXPECT_EQ(u16_at(s.images[m], 54 + 2 * 16383), static_cast<uint16_t>(v[16383] + 0x8000));
    }
}

// The bilinear, repeating sample of a 16-bit wave image at a texture coordinate, 0 to 1.
double sample(const xbuffer &image, double u, double v)
{
    // Texel centres lie at (i + 0.5) / 128, hence the half-texel shift. At u = 0 this gives x =
    // -0.5, so texels -1 and 0 are mixed half and half.
    const double x = u * 128 - 0.5, y = v * 128 - 0.5;
    const double fx = x - std::floor(x), fy = y - std::floor(y);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    auto at = [&](int i, int j) {
        // The remainder of a negative int is negative in C++, so 128 is added before the second
        // modulo: -1 becomes 127.
        i = ((i % 128) + 128) % 128;
        j = ((j % 128) + 128) % 128;
        return u16_at(image, 54 + 2 * (j * 128 + i)) / 65535.0;
    };
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

TEST_F(Water, HeightMapIsTheSumOfBothWaveTexturesLessAFifth)
{
    ASSERT_TRUE(init());
    water_effect::state &s = *effect->data;
    // Larger waves than the animation makes, so that the texture sampling shows.
    for (int &v : s.noise)
        v *= 40;
    s.phase = 2.5;
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    effect->update_wave_maps(context);
    const std::vector<uint8_t> pixels = read_buffer(s.height_buffer);
    int checked = 0, off = 0;
    double spread_min = 1, spread_max = 0;
    for (int py = 3; py < 512; py += 37)
        for (int px = 5; px < 512; px += 41)
        {
            // Pixel centres mapped to -1 to 1 across the 512 pixels: px = 5 gives 5.5 / 256 - 1 =
            // -0.979. Half of the texture coordinates are therefore negative, which sample()
            // handles by wrapping. The factors below are height_scale, height_tex1_scale and
            // height_tex2_scale.
            const double x = (px + 0.5) / 256 - 1, y = (py + 0.5) / 256 - 1;
            const double h = sample(s.images[0], 38 * x * 0.020713, 38 * y * 0.020713) +
                             sample(s.images[1], 38 * x * 0.066, 38 * y * 0.066) - 0.2;
            // The frame buffer stores 8 bits, so the expected height is clamped to 0 to 1 before
            // scaling; the spread below uses the unclamped value.
            const double expected = std::min(std::max(h, 0.0), 1.0) * 255;
            const int red = pixels[(py * 512 + px) * 4];
            off += std::abs(red - expected) > 2;
            ++checked;
            spread_min = std::min(spread_min, h);
            spread_max = std::max(spread_max, h);
        }
    EXPECT_EQ(off, 0) << "of " << checked;
    // Keeps the comparison meaningful: 0.05 is about 13 of 255 levels, well over the tolerance of
    // 2, so a flat map could not match all samples.
    EXPECT_GT(spread_max - spread_min, 0.05);
}

TEST_F(Water, ConstantHeightsGiveAnUpwardNormal)
{
    ASSERT_TRUE(init());
    water_effect::state &s = *effect->data;
    // Cleared after init(), which fills the noise. Every stored wave pixel is then 0x8000, about
    // 0.5 as a texture value, so the height is 0.5 + 0.5 - 0.2 = 0.8, or 204 in the red channel.
    std::fill(std::begin(s.noise), std::end(s.noise), 0);
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    effect->update_wave_maps(context);
    const std::vector<uint8_t> heights = read_buffer(s.height_buffer);
    EXPECT_NEAR(heights[(100 * 512 + 100) * 4], 0.8 * 255, 2);
    const std::vector<uint8_t> normals = read_buffer(s.normal_buffer);
    int off = 0;
    // The normal (0, 0, 1) is stored as n * 0.5 + 0.5, that is 128, 128, 255. The odd stride of
    // 997 moves the samples through different columns instead of staying in one.
    for (int i = 0; i < 512 * 512; i += 997)
        off += std::abs(normals[4 * i] - 128) > 2 || std::abs(normals[4 * i + 1] - 128) > 2 ||
               std::abs(normals[4 * i + 2] - 255) > 2;
    EXPECT_EQ(off, 0);
    // The caller's viewport and matrices are back, no frame buffer or program is bound.
    GLint viewport[4], framebuffer = -1, program = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(viewport[2], 160);
    EXPECT_EQ(viewport[3], 120);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(program, 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The GL_TEXTURE_2D enable belongs to the active unit, so unit 1 has to be selected to check
    // it, and unit 0 selected again afterwards.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(Water, BeginDrawBindsTheProgramTexturesAndSunTerms)
{
    ASSERT_TRUE(init());
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    // Run before begin_draw() so that the normal map it binds has been rendered.
    effect->update_wave_maps(context);
    context.camera = &camera;
    scene_light light = scene_light_of(context);
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1};
    // A fixed grey replaces the light's colour, so the sun strengths expected below do not depend
    // on the scene's own light.
    std::memcpy(light.colour, grey, sizeof grey);
    intrusive_ptr<glweather_effect_impl> weather(new glweather_effect_impl);

    place_camera(0);
    ASSERT_TRUE(effect->begin_draw(context, platform::RECT{0, 0, 160, 120}, light, weather.get()));
    GLint program = 0, active = 0, unit0 = 0, unit1 = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(GLuint(program), effect->data->water_program->handle);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // begin_draw() leaves unit 1 active, so its binding is read first and unit 0 has to be
    // selected for the other.
    EXPECT_EQ(active, GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit1);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    EXPECT_EQ(GLuint(unit0), resources.textures.find(effect->data->normal_buffer.color->slot)->name);
    EXPECT_EQ(GLuint(unit1), resources.textures.find(effect->data->frame_texture.slot)->name);
    GLint nmap = -1, test = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "nmap"), &nmap);
    glGetUniformiv(program, glGetUniformLocation(program, "test"), &test);
    EXPECT_EQ(nmap, 0);
    EXPECT_EQ(test, 1);
    // The two sun terms run in opposite directions with the tilt: at 0 the shininess is at its
    // maximum and the strength at its minimum, and at a right angle it is the other way round.
    EXPECT_DOUBLE_EQ(parameters->get("sun_shininess"), 84);
    EXPECT_DOUBLE_EQ(parameters->get("sun_strength"), 5);
    GLfloat size[2] = {0, 0};
    glGetUniformfv(program, glGetUniformLocation(program, "refraction_texture_size"), size);
    EXPECT_EQ(size[0], 256);
    EXPECT_EQ(size[1], 128);

    place_camera(kPi / 2);
    ASSERT_TRUE(effect->begin_draw(context, platform::RECT{0, 0, 160, 120}, light, weather.get()));
    EXPECT_DOUBLE_EQ(parameters->get("sun_shininess"), 10.5);
    EXPECT_DOUBLE_EQ(parameters->get("sun_strength"), 11);
    // Same tilt and light as before, so the drop of the strength from 11 to 0 comes from this
    // weather weight alone.
    weather->current[weather_preset::kLevel1] = 1;
    ASSERT_TRUE(effect->begin_draw(context, platform::RECT{0, 0, 160, 120}, light, weather.get()));
    EXPECT_DOUBLE_EQ(parameters->get("sun_strength"), 0);
    glUseProgram(0);
}

TEST_F(Water, BeginDrawNeedsTheRefractionTexture)
{
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    context.camera = &camera;
    // Not initialised: no program and no normal map.
    EXPECT_FALSE(effect->draw(context, platform::RECT{0, 0, 160, 120}, nullptr));
    ASSERT_TRUE(init());
    // Changed after init(), so the programs and the normal map exist and the refraction texture is
    // the one thing that can fail. draw() has to pass the failure on as false.
    effect->data->texture_width = 1 << 20; // beyond any texture size
    EXPECT_FALSE(effect->draw(context, platform::RECT{0, 0, 160, 120}, nullptr));
    EXPECT_FALSE(effect->frame_texture(resources));
}

// Draws a water quad over the lower part of a scene of sky and a far shore, after copying the
// frame into the refraction texture as the scene pass does.
TEST_F(Water, WaterSurfaceOverAScene)
{
    ASSERT_TRUE(init());
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    for (int i = 0; i < 3; ++i)
    {
        win().host().advance(30);
        effect->update_wave_maps(context);
    }
    glViewport(0, 0, 160, 120);
    glClearColor(0.55f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 160.0 / 120.0, 0.5, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The same eye, target and up are put into the camera record further down; the two must agree,
    // since one places the vertices and the other feeds the water uniforms.
    gluLookAt(0, -10, 3, 0, 0, 0, 0, 0, 1);
    // The far shore: a green band standing at y = 40.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    glColor3d(0.25, 0.45, 0.2);
    glVertex3d(-60, 40, -2);
    glVertex3d(60, 40, -2);
    glVertex3d(60, 40, 6);
    glVertex3d(-60, 40, 6);
    glEnd();

    intrusive_ptr<gl_texture> frame = effect->frame_texture(resources);
    ASSERT_TRUE(frame);
    glBindTexture(GL_TEXTURE_2D, frame->name);
    // Copied after the shore and before the water, so the texture holds the scene without the
    // water itself.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 256, 128, 0);

    camera.eye = {0, -10, 3};
    camera.target = {0, 0, 0};
    camera.up = {0, 0, 1};
    camera.frame_pose.tilt = 0.3;
    context.camera = &camera;
    scene_light light{};
    const float colour[4] = {0.6f, 0.6f, 0.6f, 1};
    std::memcpy(light.colour, colour, sizeof colour);
    const float position[4] = {0, 80, 20, 1};
    std::memcpy(light.position, position, sizeof position);
    const float sky_a[3] = {0.3f, 0.5f, 0.6f}, sky_b[3] = {0.6f, 0.75f, 0.95f};
    std::memcpy(light.sky_a, sky_a, sizeof sky_a);
    std::memcpy(light.sky_b, sky_b, sizeof sky_b);
    ASSERT_TRUE(effect->begin_draw(context, platform::RECT{0, 0, 160, 120}, light, nullptr));
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glColor4d(0, 0, 1, 1);
    glTexCoord2d(0, 0);
    // The quad ends at y = 39, just in front of the shore at y = 40.
    glVertex3d(-60, -20, 0);
    glTexCoord2d(12, 0);
    glVertex3d(60, -20, 0);
    glTexCoord2d(12, 12);
    glVertex3d(60, 39, 0);
    glTexCoord2d(0, 12);
    glVertex3d(-60, 39, 0);
    glEnd();
    // These apply to the active unit, which begin_draw() left at 1, so they must come before the
    // return to unit 0.
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);

    const scene_test::image img = win().read();
    save(img);
    // Water below the shore: bluish, darker than the sky; the sky above is untouched.
    const scene_test::rgba w = img.at(80, 20);
    EXPECT_GT(w.b, w.r);
    EXPECT_GT(w.b, 60);
    // The clear colour in bytes: 0.55, 0.7 and 0.9 times 255. Row 115 looks about 4.3 degrees
    // above the level, just over the shore's top edge at 3.4 degrees, so moving the camera or the
    // shore can spoil this probe.
    EXPECT_TRUE(img.near(80, 115, scene_test::rgba{140, 178, 230, 255}, 3));
}

// Vertex alpha 0 keeps alpha 0; any positive alpha writes 1. Drawn into a frame buffer with an
// alpha channel.
TEST_F(Water, VertexAlphaZeroStaysTransparentAndAnyOtherIsOpaque)
{
    ASSERT_TRUE(init());
    draw_context context(&resources, point_3<double>{0, 0, 0}, false);
    effect->update_wave_maps(context);
    place_camera(0.5);
    context.camera = &camera;
    frame_buffer target;
    ASSERT_TRUE(target.create(resources));
    target.begin();
    // A background alpha of 0.25 differs from both expected results, so a quad that was not drawn
    // at all fails the test.
    glClearColor(0, 0, 0, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With blending on, the stored alpha would depend on the background instead of being what the
    // program writes.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    ASSERT_TRUE(effect->draw(context, platform::RECT{0, 0, 512, 512}, nullptr));
    for (const double alpha : {0.0, 0.5})
    {
        // Alpha 0 fills the left half of the target and 0.5 the right half, so the probes at
        // columns 100 and 400 of the 512 each fall into one quad.
        const double x0 = alpha == 0 ? -1 : 0;
        glBegin(GL_QUADS);
        glNormal3d(0, 0, 1);
        glColor4d(0.2, 0.4, 0.6, alpha);
        glTexCoord2d(0, 0);
        glVertex3d(x0, -1, 0);
        glTexCoord2d(1, 0);
        glVertex3d(x0 + 1, -1, 0);
        glTexCoord2d(1, 1);
        glVertex3d(x0 + 1, 1, 0);
        glTexCoord2d(0, 1);
        glVertex3d(x0, 1, 0);
        glEnd();
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    uint8_t left[4], right[4];
    // Both pixels must be read while the target is still bound.
    glReadPixels(100, 256, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(400, 256, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The test pushes no matrix itself; these pops undo the level that target.begin() leaves on
    // each stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    EXPECT_EQ(left[3], 0);
    EXPECT_EQ(right[3], 255);
}
} // namespace

} // namespace water_tests
