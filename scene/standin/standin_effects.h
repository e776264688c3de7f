// Stand-ins of the environment effects the view constructs and initialises: the night sky, the
// cloud field, the transport animation with its manager, the weather effect with the preset table,
// and the water effect with its data. Each keeps the construction the
// view relies on (its textures as effect texture records of the library's pictures) and records
// its calls in the stand-in trace; the drawing is not there.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/scene/texture.h>
#include <orva/string_type.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class glview_impl;

namespace detail
{
struct view_resources;
class draw_context;
}

class night_sky : public reference_counter_impl<night_sky>
{
public:
    static intrusive_ptr<night_sky> create();
    virtual ~night_sky();
    void build();

    // The two time values the sky computed last.
    double time_values[2] = {0, 0};
    // The sun's geocentric position for the view time, as the environment update computed it.
    point_3<double> sun_position{0, 0, 0};
    // The rotation of the star field in degrees, set by the frame's environment update.
    double rotation = 0;
    void update(double rotation_degrees, int64_t view_time_ms);

private:
    night_sky() = default;
};

class cloud_effect : public reference_counter_impl<cloud_effect>
{
public:
    cloud_effect();
    virtual ~cloud_effect();
    void create_clouds(int mode, const latlon_range &range, double value, const point_2<double> &size,
                       const point_2<double> &pair, double factor, bool flag);

    latlon_range range{0, 0, 0, 0};
    glEffect::texture textures[3];
    int32_t parameter = 0;
    bool enabled = false;
};

class transport_mgr : public reference_counter_impl<transport_mgr>
{
public:
    virtual ~transport_mgr();
};

class transport_mgr_impl : public transport_mgr
{
public:
    transport_mgr_impl() = default;
    size_t route_count = 0;
    void *route_slots[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

class transport_effect : public reference_counter_impl<transport_effect>
{
public:
    transport_effect();
    virtual ~transport_effect();
    void load(glview_impl &view);

    glEffect::texture textures[3];
    intrusive_ptr<transport_mgr> manager;
};

class weather : public reference_counter_impl<weather>
{
public:
    virtual ~weather();
};

class glweather_effect_impl : public weather
{
public:
    glweather_effect_impl() = default;
    void initialize(detail::view_resources &resources, glview_impl &view);

    // A running transition between two weather states: its parameter runs from 0 to 1.
    bool transition_running = false;
    double transition = 0;
    // Whether the target state has rain or snow falling (its particles keep animating).
    bool target_falls = false;
    void apply_target();
    void apply_blend(double parameter);

    struct preset
    {
        CStringW name;
    };
    // The library-wide preset table: six records, empty until the weather effect fills it.
    static preset (&presets())[6];
};

// The water effect's data, built by the view's constructor.
struct water_data
{
    latlon_range range{0, 0, 0, 0};
    void *programs[3] = {nullptr, nullptr, nullptr};
    glEffect::texture normal_texture;
    detail::frame_buffer frame_buffers[2];
    glEffect::texture frame_texture;
    image_buffer images[2];
    int32_t texture_width = 0;
    int32_t texture_height = 0;

    water_data();
};

// 2 to the bit length of v: the smallest power of two above v, 1 for 0.
int32_t power_of_two_above(int32_t v) noexcept;

class water_effect : public reference_counter_impl<water_effect>
{
public:
    water_effect();
    virtual ~water_effect();
    virtual bool initialize(glview_impl &view, detail::view_resources &resources);
    void update_wave_maps(detail::draw_context &context);

    std::unique_ptr<water_data> data;
};

} // namespace ORVA
