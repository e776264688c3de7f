// The view's water effect. Every frame it synthesises two tiling wave height images from a noise
// volume (integer arithmetic on small layers enlarged per octave), renders them into a height map
// and that into a normal map in two 512 x 512 frame buffers; in a pane's water pass it binds the
// water program with the normal map, the copy of the rendered frame (the refraction texture) and
// the light and sky colours, while the view draws the water surfaces of its shapes.
//
// The effect needs shader objects and frame buffers; without them, or with the view option 0x8
// off, the view never initialises it and it stays disabled. Everything runs on the view window's
// thread with the view's GL context current.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/glsl.h>
#include <orva/scene/texture.h>
#include <orva/xbuffer.h>

#include <platform/gdi_records.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class gleffect_parameter;
class glview_impl;
class glweather_effect_impl;

namespace detail
{
class draw_context;
struct view_resources;

// The scene light as the water reads it: the position relative to the camera target, the light
// colour, the ambient colour and the two sky colours.
struct scene_light
{
    float position[4];
    float colour[4];
    float ambient[4];
    float sky_a[3];
    float sky_b[3];
};
// The scene light the pane's light set-up left in the draw context.
scene_light scene_light_of(const draw_context &context) noexcept;
} // namespace detail

// 2 to the bit length of v: the smallest power of two above v, 1 for 0 (and below).
int32_t power_of_two_above(int32_t v) noexcept;

class water_effect : public reference_counter_impl<water_effect>
{
public:
    static constexpr int kSide = 128;
    static constexpr int kPixels = kSide * kSide;
    static constexpr int kLayers = 16;
    static constexpr int kLayerCells = 256;
    static constexpr int kSlices = 256;
    // The pixel format of the refraction copy (glCopyTexImage2D).
    static constexpr uint32_t kFramePixelFormat = 0x1908; // GL_RGBA
    static constexpr uint32_t kFrameSamplerFlags = 0x1104;

    struct state
    {
        state();
        std::unique_ptr<glsl_program> water_program;
        std::unique_ptr<glsl_program> normal_program;
        std::unique_ptr<glsl_program> height_program;
        detail::frame_buffer height_buffer;
        detail::frame_buffer normal_buffer;
        // The refraction texture: the copy of the rendered frame, in the view's texture table.
        glEffect::texture frame_texture;
        int32_t wave_maps[2][kPixels] = {};
        int32_t layers[kLayers][kLayerCells] = {};
        int32_t noise[kSlices * kLayerCells] = {};
        float weights[kLayers] = {};
        uint32_t last_tick = 0;
        double phase = 0;
        // Two in-memory 128 x 128 16-bit BMP files.
        xbuffer images[2];
        // The refraction texture's size, fixed at construction.
        int32_t texture_width = 1;
        int32_t texture_height = 1;
        // The view's effect parameters, taken at initialisation.
        intrusive_ptr<gleffect_parameter> parameters;
    };

    // Whether the GL context offers what the effect needs: framebuffer objects, multitexture, and
    // the ARB shader-object, vertex and fragment program and shader extensions, each listed by
    // the driver and with the entry points the loader resolved for it.
    static bool extensions_available() noexcept;

    water_effect();
    water_effect(const water_effect &) = delete;
    water_effect &operator=(const water_effect &) = delete;
    virtual ~water_effect();

    // Builds the programs, writes the effect parameters, prepares the wave data and creates the
    // frame buffers. False leaves the effect off.
    bool initialize(glview_impl &view, detail::view_resources &resources);
    bool initialize(gleffect_parameter &parameters, detail::view_resources &resources);
    // Advances the waves and renders the height map and the normal map.
    void update_wave_maps(detail::draw_context &context);
    // Binds the water program, its uniforms and textures for one pane (viewport left, top, right,
    // bottom); false when the refraction or normal-map texture cannot be had. Unit 1 stays active.
    bool begin_draw(detail::draw_context &context, const platform::RECT &viewport, const detail::scene_light &light,
                    const glweather_effect_impl *weather);
    // begin_draw with the draw context's own scene light: the scene pass's water draw.
    bool draw(detail::draw_context &context, const platform::RECT &viewport, const glweather_effect_impl *weather);
    void set_water_uniforms(detail::draw_context &context, const platform::RECT &viewport,
                            const detail::scene_light &light, const glweather_effect_impl *weather);
    // The refraction texture from the view's texture table, reserving its slot and creating an
    // empty texture of the refraction size on first use; null when GL refuses it.
    intrusive_ptr<detail::gl_texture> frame_texture(detail::view_resources &resources);
    // Advances the animation phase (the scene pass adds a small step per pane).
    void advance_phase(double step) noexcept;

    // The wave synthesis steps.
    void make_wave_noise();
    void synthesize_wave_maps();
    void store_wave_images();

    std::unique_ptr<state> data;

private:
    void render_height_map(detail::view_resources &resources);
    void render_normal_map(detail::view_resources &resources);
};

// The process-wide smoothed time step of the waves, seconds per frame.
double &water_time_step() noexcept;
} // namespace ORVA
