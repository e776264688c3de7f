// The water effect: wave synthesis, the height-map and normal-map passes and the water program.
#include "water.h"

#include "gl_api.h"
#include "weather_effect.h"

#include "../src/effect_parameter.h"
#include "../src/glview_impl.h"
#include "scene_constants.h"

#include <orva/binary_resource.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/render_state.h>
#include <orva/scene/view_geometry.h>
#include <orva/scene/view_resources.h>

#include <platform/crt_rand.h>
#include <platform/string_resources.h>
#include <platform/window_host.h>

#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>

namespace ORVA
{
namespace
{
using detail::gl;
using detail::gl_api;

using detail::kPi;
constexpr int kBitmapHeaderBytes = 54;
// The texture table indices of GL_LUMINANCE16, GL_LUMINANCE and GL_UNSIGNED_SHORT.
constexpr uint32_t kLuminance16 = 11;
constexpr uint32_t kLuminance = 9;
constexpr uint32_t kUnsignedShort = 3;

platform::HMODULE shader_module()
{
    static const char anchor = 0;
    return platform::module_of(&anchor);
}

// The source of a shader from the library's gzip-compressed table; false when it is missing or
// does not inflate.
bool shader_source(const wchar_t *name, xbuffer &out)
{
    binary_resource resource;
    if (!resource.load(shader_module(), name, L"GZ"))
        return false;
    return out.inflate(resource.data(), static_cast<size_t>(resource.size())) && out.size() != 0;
}

// Compiles and links a program from its two table entries. A missing or undecodable entry leaves
// the program without shaders; a compile or link failure throws.
void attach_sources(glsl_program &program, const wchar_t *vertex_name, const wchar_t *fragment_name)
{
    xbuffer vertex;
    if (!shader_source(vertex_name, vertex))
        return;
    xbuffer fragment;
    if (!shader_source(fragment_name, fragment))
        return;
    program.attach(static_cast<const char *>(vertex.data()), static_cast<int>(vertex.size()),
                   static_cast<const char *>(fragment.data()), static_cast<int>(fragment.size()));
}

GLint uniform(const glsl_program &program, const char *name)
{
    return gl().glGetUniformLocationARB(program.handle, name);
}

void set_float(const glsl_program &program, const char *name, double v)
{
    gl().glUniform1fARB(uniform(program, name), static_cast<float>(v));
}

void set_int(const glsl_program &program, const char *name, int v)
{
    gl().glUniform1iARB(uniform(program, name), v);
}

void set_vec2(const glsl_program &program, const char *name, float x, float y)
{
    gl().glUniform2fARB(uniform(program, name), x, y);
}

void set_vec3(const glsl_program &program, const char *name, const float *v)
{
    gl().glUniform3fARB(uniform(program, name), v[0], v[1], v[2]);
}

void set_vec4(const glsl_program &program, const char *name, float x, float y, float z, float w)
{
    gl().glUniform4fARB(uniform(program, name), x, y, z, w);
}

// The framing of both passes: the square (-1, -1) to (1, 1) at z = 0 fills the target.
void frame_unit_square()
{
    gl_api &api = gl();
    api.glMatrixMode(GL_PROJECTION);
    api.glLoadIdentity();
    gluPerspective(40.0, 1.0, 1.0, 1000.0);
    api.glMatrixMode(GL_MODELVIEW);
    api.glLoadIdentity();
    gluLookAt(0, 0, 1.0 / std::tan(20.0 * kPi / 180.0), 0, 0, 0, 0, 1, 0);
    api.glPushMatrix();
}

void draw_unit_square()
{
    gl_api &api = gl();
    api.glBegin(GL_QUADS);
    api.glColor3d(1, 1, 1);
    api.glTexCoord2d(0, 0);
    api.glVertex3d(-1, -1, 0);
    api.glTexCoord2d(1, 0);
    api.glVertex3d(1, -1, 0);
    api.glTexCoord2d(1, 1);
    api.glVertex3d(1, 1, 0);
    api.glTexCoord2d(0, 1);
    api.glVertex3d(-1, 1, 0);
    api.glEnd();
}

// Ends a pass: textures off, unit 0, no program, the frame buffer unbound and the caller's
// viewport and matrices back.
void end_pass(const detail::frame_buffer &target)
{
    gl_api &api = gl();
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glDisable(GL_TEXTURE_2D);
    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    api.glUseProgramObjectARB(0);
    api.glPopMatrix();
    api.glFlush();
    api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    api.glViewport(target.viewport[0], target.viewport[1], target.viewport[2], target.viewport[3]);
    api.glMatrixMode(GL_PROJECTION);
    api.glPopMatrix();
    api.glMatrixMode(GL_MODELVIEW);
    api.glPopMatrix();
}

// sin^2(x pi / 3) / 1.5 of the weight g, truncated. Single precision, as the layer weights are:
// a phase on an integer then splits g into two exact halves (in double, sin^2(pi / 3) falls just
// short of 0.75 and the truncation loses one).
int32_t blend_weight(double x, float g)
{
    const float s = std::sin(static_cast<float>(x) * static_cast<float>(kPi) / 3.0f);
    return static_cast<int32_t>(s * s / 1.5f * g);
}

// Layer cell (x, y), both modulo 16.
int32_t cell(const int32_t *layer, int x, int y)
{
    return layer[(y & 15) * 16 + (x & 15)];
}

// The layer enlarged by 2^shift_bits / 2 per axis: bilinear between cells with fractions of
// `bits` bits; shift 6 for 8 times, 4 for 4 times, 2 for 2 times.
int32_t enlarged(const int32_t *layer, int x, int y, int bits)
{
    const int scale = 1 << bits;
    const int mask = scale - 1;
    const int x0 = x >> bits, y0 = y >> bits;
    const int fx = x & mask, fy = y & mask;
    const int32_t top = (scale - fx) * cell(layer, x0, y0) + fx * cell(layer, x0 + 1, y0);
    const int32_t bottom = (scale - fx) * cell(layer, x0, y0 + 1) + fx * cell(layer, x0 + 1, y0 + 1);
    return ((scale - fy) * top + fy * bottom) >> (2 * bits);
}

void put_u16(char *at, uint32_t v)
{
    const auto p = static_cast<uint16_t>(v & 0xFFFF);
    std::memcpy(at, &p, sizeof p);
}
} // namespace

namespace detail
{
scene_light scene_light_of(const draw_context &context) noexcept
{
    scene_light light{};
    std::memcpy(light.position, context.light_position, sizeof light.position);
    std::memcpy(light.colour, context.light_ambient, sizeof light.colour);
    std::memcpy(light.ambient, context.light_diffuse, sizeof light.ambient);
    std::memcpy(light.sky_a, context.sky_vector_a, sizeof light.sky_a);
    std::memcpy(light.sky_b, context.sky_vector_b, sizeof light.sky_b);
    return light;
}
} // namespace detail

int32_t power_of_two_above(int32_t v) noexcept
{
    if (v <= 0)
        return 1;
    int bits = 0;
    for (uint32_t u = uint32_t(v); u != 0; u >>= 1)
        ++bits;
    return bits >= 31 ? INT32_MAX : int32_t(1) << bits;
}

double &water_time_step() noexcept
{
    static double step = 0;
    return step;
}

bool water_effect::extensions_available() noexcept
{
    const detail::gl_capabilities &c = detail::capabilities();
    if (!(c.has_framebuffer_object && c.has_multitexture && c.has_shader_objects && c.has_vertex_program &&
          c.has_vertex_shader && c.has_fragment_program && c.has_fragment_shader))
        return false;
    const gl_api &t = detail::real_gl();
#define ORVA_WATER_ENTRY(result, name, params, args) &&t.name != nullptr
    return true ORVA_GL_SHADER_FUNCTIONS(ORVA_WATER_ENTRY) ORVA_GL_FRAMEBUFFER_FUNCTIONS(ORVA_WATER_ENTRY)
        ORVA_GL_MULTITEXTURE_FUNCTIONS(ORVA_WATER_ENTRY);
#undef ORVA_WATER_ENTRY
}

water_effect::state::state()
{
    frame_texture.slot = -1;
    frame_texture.resource_id = -1;
    frame_texture.sampler_flags = static_cast<int32_t>(kFrameSamplerFlags);
}

water_effect::water_effect() : data(new state) {}

water_effect::~water_effect() = default;

bool water_effect::initialize(glview_impl &view, detail::view_resources &resources)
{
    if (!view.effect_parameter)
        view.effect_parameter = new gleffect_parameter_impl;
    return initialize(*view.effect_parameter, resources);
}

bool water_effect::initialize(gleffect_parameter &parameters, detail::view_resources &resources)
{
    state &s = *data;
    s.water_program = std::make_unique<glsl_program>();
    s.normal_program = std::make_unique<glsl_program>();
    s.height_program = std::make_unique<glsl_program>();

    s.parameters = intrusive_ptr<gleffect_parameter>(&parameters);
    static const struct
    {
        const char *name;
        double value;
    } kParameters[] = {{"height_scale", 38},        {"height_tex1_scale", 0.020713}, {"height_tex2_scale", 0.066},
                       {"normmap_amplitude", 1.79}, {"transparent", 0.1},            {"max_sun_shininess", 84},
                       {"min_sun_shininess", 10.5}, {"max_sun_strength", 11},        {"min_sun_strength", 5},
                       {"refr_r", 0},               {"refr_g", 0.2},                 {"refr_b", 0.6}};
    for (const auto &p : kParameters)
        parameters.set(p.name, p.value);

    try
    {
        attach_sources(*s.height_program, L"heightmap.slv", L"heightmap.slf");
        attach_sources(*s.normal_program, L"normmap.slv", L"normmap.slf");
        attach_sources(*s.water_program, L"water.slv", L"water.slf");
    }
    catch (const std::exception &)
    {
        return false;
    }

    detail::bitmap_file_header(s.images[0]);
    detail::bitmap_file_header(s.images[1]);
    s.last_tick = platform::GetTickCount();
    s.phase = 0;
    make_wave_noise();

    if (!s.normal_buffer.create(resources))
        return false;
    return s.height_buffer.create(resources);
}

void water_effect::make_wave_noise()
{
    constexpr int n = kSlices * kLayerCells;
    std::unique_ptr<float[]> r(new float[n]);
    for (int i = 0; i < n; ++i)
        r[i] = (static_cast<float>(platform::crt_rand()) / 32767.0f - 0.5f) * 4.0f;
    constexpr float kSeventh = 1.0f / 14.0f;
    for (int slice = 0; slice < kSlices; ++slice)
    {
        const float *f = &r[slice * kLayerCells];
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column)
            {
                float sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        sum += f[((row + dr) & 15) * 16 + ((column + dc) & 15)];
                data->noise[slice * kLayerCells + row * 16 + column] =
                    static_cast<int32_t>(sum * kSeventh * 16384.0f);
            }
    }
}

void water_effect::synthesize_wave_maps()
{
    state &s = *data;
    float total = 0;
    for (int k = 0; k < kLayers; ++k)
        total += 1.0f; // p^k with p = 1
    for (int k = 0; k < kLayers; ++k)
        s.weights[k] = 1.0f / total;

    const uint32_t now = platform::GetTickCount();
    const uint32_t dt = now - s.last_tick;
    s.last_tick = now;
    double &step = water_time_step();
    step = 0.001 * 0.01 * dt + 0.99 * step;
    s.phase += step;

    const double whole = std::floor(s.phase);
    const double frac = s.phase - whole;
    const auto f = static_cast<int64_t>(whole);
    const auto slice = [f](int64_t offset) { return static_cast<int>(((f + offset) % kSlices + kSlices) % kSlices); };
    const int32_t *n0 = &s.noise[slice(0) * kLayerCells];
    const int32_t *n1 = &s.noise[slice(1) * kLayerCells];
    const int32_t *n2 = &s.noise[slice(2) * kLayerCells];
    for (int k = 0; k < kLayers; ++k)
    {
        const float g = s.weights[k] * 16384.0f;
        const int32_t a0 = blend_weight(frac, g), a1 = blend_weight(frac + 1, g), a2 = blend_weight(frac + 2, g);
        for (int i = 0; i < kLayerCells; ++i)
            s.layers[k][i] = ((a0 * n2[i]) >> 15) + ((a2 * n0[i]) >> 15) + ((a1 * n1[i]) >> 15);
    }

    for (int m = 0; m < 2; ++m)
    {
        const int32_t *l0 = s.layers[4 * m], *l1 = s.layers[4 * m + 1], *l2 = s.layers[4 * m + 2],
                      *l3 = s.layers[4 * m + 3];
        int32_t *out = s.wave_maps[m];
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out[y * kSide + x] = enlarged(l0, x, y, 3) + enlarged(l1, x, y, 2) + enlarged(l2, x, y, 1) +
                                     cell(l3, x, y);
    }
}

void water_effect::store_wave_images()
{
    state &s = *data;
    for (int m = 0; m < 2; ++m)
    {
        xbuffer &image = s.images[m];
        if (image.size() < static_cast<size_t>(kBitmapHeaderBytes + 2 * kPixels))
            detail::bitmap_file_header(image);
        char *pixels = static_cast<char *>(image.data()) + kBitmapHeaderBytes;
        const int32_t *v = s.wave_maps[m];
        for (int i = 0; i < kPixels; ++i)
            put_u16(pixels + 2 * i, static_cast<uint32_t>(v[i] + 0x8000));
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i)
            {
                const int32_t sum = v[2 * j * kSide + 2 * i] + v[2 * j * kSide + 2 * i + 1] +
                                    v[(2 * j + 1) * kSide + 2 * i] + v[(2 * j + 1) * kSide + 2 * i + 1];
                put_u16(pixels + 2 * (j * 64 + i), static_cast<uint32_t>((sum >> 2) + 0x8000));
            }
    }
}

void water_effect::update_wave_maps(detail::draw_context &context)
{
    if (!data || context.resources == nullptr)
        return;
    detail::render_state off;
    off.disable_bits = 0xFFFF;
    off.enable_bits = 0;
    off.mask = detail::kStatePolygonModeFront | detail::kStatePolygonModeBack | detail::kStateLineWidth |
               detail::kStatePointSize;
    off.polygon_mode_front = off.polygon_mode_back = 2;
    off.line_width = 1;
    off.point_size = 1;
    detail::render_state effective{detail::uncounted};
    context.applied_state = context.set_render_state(off, effective);

    synthesize_wave_maps();
    store_wave_images();
    render_height_map(*context.resources);
    render_normal_map(*context.resources);
}

void water_effect::render_height_map(detail::view_resources &)
{
    state &s = *data;
    if (!s.height_program || s.height_buffer.name == 0xFFFFFFFFu)
        return;
    gl_api &api = gl();
    // The wave textures first: without either the pass is left out for this frame.
    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    const intrusive_ptr<detail::gl_texture> t0 =
        detail::create_gl_texture(kLuminance16, kLuminance, kUnsignedShort, detail::kSamplerLinearRepeat, kSide, kSide,
                                  static_cast<const char *>(s.images[0].data()) + kBitmapHeaderBytes);
    api.glActiveTextureARB(GL_TEXTURE1_ARB);
    const intrusive_ptr<detail::gl_texture> t1 =
        detail::create_gl_texture(kLuminance16, kLuminance, kUnsignedShort, detail::kSamplerLinearRepeat, kSide, kSide,
                                  static_cast<const char *>(s.images[1].data()) + kBitmapHeaderBytes);
    if (!t0 || !t1)
    {
        api.glBindTexture(GL_TEXTURE_2D, 0);
        api.glActiveTextureARB(GL_TEXTURE0_ARB);
        api.glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }

    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    s.height_buffer.begin();
    frame_unit_square();
    const glsl_program &p = *s.height_program;
    api.glUseProgramObjectARB(p.handle);
    set_float(p, "scale", s.parameters ? s.parameters->get("height_scale") : 0);
    set_float(p, "tex1_scale", s.parameters ? s.parameters->get("height_tex1_scale") : 0);
    set_float(p, "tex2_scale", s.parameters ? s.parameters->get("height_tex2_scale") : 0);
    set_int(p, "N0", 0);
    set_int(p, "N1", 1);
    // Texturing is switched on and off on unit 0; unit 1 only holds its texture for the sampler.
    api.glEnable(GL_TEXTURE_2D);
    api.glBindTexture(GL_TEXTURE_2D, t0->name);
    api.glActiveTextureARB(GL_TEXTURE1_ARB);
    api.glBindTexture(GL_TEXTURE_2D, t1->name);
    draw_unit_square();
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    end_pass(s.height_buffer);
    // The temporary textures end with their last references here.
}

void water_effect::render_normal_map(detail::view_resources &resources)
{
    state &s = *data;
    if (!s.normal_program || s.normal_buffer.name == 0xFFFFFFFFu)
        return;
    const intrusive_ptr<detail::gl_texture> heights = resources.textures.find(s.height_buffer.color->slot);
    if (!heights)
        return;
    gl_api &api = gl();
    s.normal_buffer.begin();
    frame_unit_square();
    const glsl_program &p = *s.normal_program;
    api.glUseProgramObjectARB(p.handle);
    set_float(p, "inv_mapsize_x", 0.05);
    set_float(p, "inv_mapsize_y", 0.05);
    set_float(p, "amplitude", s.parameters ? s.parameters->get("normmap_amplitude") : 0);
    set_vec4(p, "corner00", -1, -1, 0, 1);
    set_vec4(p, "corner01", 1, -1, 0, 1);
    set_vec4(p, "corner10", -1, 1, 0, 1);
    set_vec4(p, "corner11", 1, 1, 0, 1);
    set_int(p, "hsampler", 0);
    api.glEnable(GL_TEXTURE_2D);
    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    api.glBindTexture(GL_TEXTURE_2D, heights->name);
    draw_unit_square();
    end_pass(s.normal_buffer);
}

intrusive_ptr<detail::gl_texture> water_effect::frame_texture(detail::view_resources &resources)
{
    glEffect::texture &t = data->frame_texture;
    detail::texture_cache &table = resources.textures;
    if (t.slot == -1)
        t.slot = table.next_slot();
    intrusive_ptr<detail::gl_texture> texture = table.find(t.slot);
    if (!texture)
        texture = table.create(t.slot, data->texture_width, data->texture_height,
                               static_cast<uint32_t>(t.sampler_flags));
    return texture;
}

void water_effect::advance_phase(double step) noexcept
{
    if (data)
        data->phase += step;
}

bool water_effect::draw(detail::draw_context &context, const platform::RECT &viewport,
                        const glweather_effect_impl *weather)
{
    return begin_draw(context, viewport, detail::scene_light_of(context), weather);
}

bool water_effect::begin_draw(detail::draw_context &context, const platform::RECT &viewport,
                              const detail::scene_light &light, const glweather_effect_impl *weather)
{
    if (!data || context.resources == nullptr || !data->water_program)
        return false;
    const intrusive_ptr<detail::gl_texture> refraction = frame_texture(*context.resources);
    if (!refraction)
        return false;
    const intrusive_ptr<detail::gl_texture> normals = context.resources->textures.find(data->normal_buffer.color->slot);
    if (!normals)
        return false;
    gl_api &api = gl();
    const glsl_program &p = *data->water_program;
    api.glUseProgramObjectARB(p.handle);
    set_water_uniforms(context, viewport, light, weather);
    api.glActiveTextureARB(GL_TEXTURE0_ARB);
    api.glBindTexture(GL_TEXTURE_2D, normals->name);
    set_int(p, "nmap", 0);
    api.glActiveTextureARB(GL_TEXTURE1_ARB);
    api.glBindTexture(GL_TEXTURE_2D, refraction->name);
    set_int(p, "test", 1);
    api.glEnable(GL_TEXTURE_1D);
    api.glEnable(GL_TEXTURE_2D);
    return true;
}

void water_effect::set_water_uniforms(detail::draw_context &context, const platform::RECT &viewport,
                                      const detail::scene_light &light, const glweather_effect_impl *weather)
{
    state &s = *data;
    const glsl_program &p = *s.water_program;
    const detail::camera_state *camera = context.camera;

    float light_position[3] = {0, 0, 0};
    if (camera != nullptr)
    {
        const detail::matrix4 look = detail::matrix4::look_at(camera->eye, camera->target, camera->up);
        const point_3<double> at{light.position[0] + camera->target.x, light.position[1] + camera->target.y,
                                 light.position[2] + camera->target.z};
        const point_3<double> q = look.transform(at);
        light_position[0] = static_cast<float>(q.x);
        light_position[1] = static_cast<float>(q.y);
        light_position[2] = static_cast<float>(q.z);
    }
    set_vec3(p, "light_position", light_position);
    set_vec3(p, "light_color", light.colour);
    set_vec4(p, "view_position", 0, 0, 0, 1);
    // The rectangle may come top-down or as the GL viewport record (bottom before top): its
    // height is the distance between the two.
    set_vec2(p, "win_size", static_cast<float>(std::abs(viewport.right - viewport.left)),
             static_cast<float>(std::abs(viewport.bottom - viewport.top)));
    set_vec2(p, "refraction_texture_size", static_cast<float>(s.texture_width), static_cast<float>(s.texture_height));

    gleffect_parameter *parameters = s.parameters.get();
    const auto get = [parameters](const char *name) { return parameters != nullptr ? parameters->get(name) : 0.0; };
    const double refr[3] = {get("refr_r"), get("refr_g"), get("refr_b")};

    const bool sky_light = context.resources != nullptr && context.resources->options.light_mode == 2;
    const double d = sky_light ? static_cast<double>(0.17320508f) : static_cast<double>(1.0392305f);
    const double k = std::sqrt(double(light.colour[0]) * light.colour[0] + double(light.colour[1]) * light.colour[1] +
                               double(light.colour[2]) * light.colour[2]) /
                     d;
    float sky[3], refraction[3];
    for (int i = 0; i < 3; ++i)
    {
        sky[i] = static_cast<float>(0.5 * k * light.sky_b[i]);
        refraction[i] = static_cast<float>(k * (0.75 * refr[i] + 0.25 * light.sky_a[i]));
    }
    set_vec3(p, "skyrefl_color", sky);
    set_vec3(p, "refr_color", refraction);
    set_float(p, "transparent", get("transparent"));

    const double tilt = camera != nullptr ? camera->frame_pose.tilt : 0.0;
    const double half_pi = kPi / 2;
    const double level1 = weather != nullptr ? weather->current[detail::weather_preset::kLevel1] : 0.0;
    const double shininess =
        (get("max_sun_shininess") - get("min_sun_shininess")) * (half_pi - tilt) / half_pi + get("min_sun_shininess");
    const double strength =
        (tilt / half_pi * (get("max_sun_strength") - get("min_sun_strength")) + get("min_sun_strength")) *
        (1 - level1);
    if (parameters != nullptr)
    {
        parameters->set("sun_shininess", shininess);
        parameters->set("sun_strength", strength);
    }
    set_float(p, "sun_shininess", shininess);
    set_float(p, "sun_strength", strength);
}
} // namespace ORVA
