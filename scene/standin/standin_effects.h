// Stand-ins of the environment effects the view constructs and initialises: the cloud field, the
// transport animation with its manager, and the water effect with its data. Each keeps the
// construction the view relies on (its textures as effect texture records of the library's
// pictures) and records its calls in the stand-in trace; the drawing is not there.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/image_buffer.h>
#include <orva/scene/texture.h>
#include <orva/string_type.h>

#include <platform/gdi_records.h>

#include "night_sky.h"
#include "weather_effect.h"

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
class night_sky;
class glweather_effect_impl;

class cloud_effect : public reference_counter_impl<cloud_effect>
{
public:
    cloud_effect();
    virtual ~cloud_effect();
    void create_clouds(int mode, const latlon_range &range, double value, const point_2<double> &size,
                       const point_2<double> &pair, double factor, bool flag);
    // The scene pass's cloud step (recorded only).
    void draw(detail::draw_context &context, int64_t view_time, night_sky *sky, glweather_effect_impl *weather);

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
    // The scene pass's transport step (recorded only).
    void draw(detail::draw_context &context, int64_t view_time);

    glEffect::texture textures[3];
    intrusive_ptr<transport_mgr> manager;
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
    // The scene pass's water step (recorded only); true when the tiles' drawing hooks are to run.
    bool draw(detail::draw_context &context, const platform::RECT &viewport, const float (&light_position)[4],
              glweather_effect_impl *weather);

    std::unique_ptr<water_data> data;
    // What the scene pass reads and advances: the switch, the frame copy's texture table slot (-1
    // until first used), its size and internal format, and the animation phase.
    bool enabled = false;
    int32_t frame_texture_slot = -1;
    int32_t frame_width = 0;
    int32_t frame_height = 0;
    int32_t frame_format = 0x1908; // GL_RGBA
    double phase = 0;
};

} // namespace ORVA
