// The view's weather effect: the preset table, the blend of the current weather towards a chosen
// preset on the view's animation timer, and the rain streaks and snow flakes drawn in boxes close in
// front of the eye while the eye is below 7000 m.
#pragma once

#include <orva/scene/primitive_buffer.h>
#include <orva/scene/weather.h>
#include <orva/string_type.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class glview_impl;

namespace detail
{
class draw_context;
struct view_resources;

// Values 0-2 colour1, 3-5 colour2, 6 level1, 7-17 params, 18 level2, 19 rain, 20 snow, 21 spare
// (in the effect's current state: the blend step).
struct weather_preset
{
    double values[22];
    CStringW name;

    static constexpr int kLevel1 = 6;
    static constexpr int kLevel2 = 18;
    static constexpr int kRain = 19;
    static constexpr int kSnow = 20;
    static constexpr int kSpare = 21;
};

// Writes values 0-20 of out (not 21) and returns out. Colours clamp each weighted part to 0..1 and
// then the sum; values 6, 18, 19 and 20 are plain linear blends; 7-17 take b's value.
double *blend_weather_presets(double *out, const double *a, const double *b, double t);

// What the weather needs of its view: the animation request word shared with the view's other
// animations, the 1 ms animation timer (-256) and a redraw.
class weather_view_link
{
public:
    virtual ~weather_view_link() = default;
    virtual uint32_t &request_word() = 0;
    virtual void start_animation_timer() = 0;
    virtual void stop_animation_timer() = 0;
    // Invalidates the view window without erasing; nothing without a window.
    virtual void invalidate() = 0;
};

// The four layer offsets (rain 0, rain 1, snow 0, snow 1), process-wide, in metres.
double (&weather_layer_offsets())[4];
} // namespace detail

class glweather_effect_impl : public weather
{
public:
    using preset = detail::weather_preset;
    static constexpr uint32_t kRequestBit = 0x80;
    static constexpr double kBlendStep = 0.01;
    static constexpr double kTopAltitude = 7000;

    glweather_effect_impl();
    ~glweather_effect_impl() override;

    int get_preset_count() override;
    const wchar_t *get_preset_name(int i) override;
    void set_preset(int i) override;
    int get_flags() override;
    void set_flags(int flags) override;

    // Called by the view when it prepares its GL resources.
    void initialize(detail::view_resources &resources, glview_impl &view);
    // The same with any link (not owned), for views other than glview_impl.
    void initialize(detail::weather_view_link *link);
    // One tick of the view's animation timer: advances a running blend. False when no blend runs
    // (request bit 0x80 clear or blend step 0), so nothing changed.
    bool animation_tick();
    // Draws rain and snow for the draw context's camera; the value is not used.
    void draw(detail::draw_context &context, uintptr_t value);

    // The process-wide table of six presets; names empty until a weather effect is initialised.
    static preset (&presets())[6];

    double from[22] = {};
    double to[22] = {};
    double t = 0;
    // Values 0-20 of the weather now in force, then the blend step (0 idle, 0.01 blending).
    double current[22] = {};
    static_primitive_buffer_vc4d rain_buffer;
    static_primitive_buffer_vc4d snow_buffer;
    int32_t flags = 0;

private:
    void request_animation();
    void release_animation();
    void draw_kind(detail::draw_context &context, static_primitive_buffer_vc4d &buffer, double amount,
                   bool rain, double *layers, double layer_step, bool &stop);

    detail::weather_view_link *m_link = nullptr;
    std::unique_ptr<detail::weather_view_link> m_view_link;
};

namespace detail
{
// Calls draw; when an exception escapes, the context's cached material and render-state ids are
// set to 0 and the call returns normally.
void draw_weather_guarded(glweather_effect_impl &weather, draw_context &context, uintptr_t value) noexcept;
} // namespace detail
} // namespace ORVA
