// The stand-ins' construction and their trace.
#include "standin_effects.h"
#include "standin_panels.h"
#include "standin_tiles.h"
#include "../src/level_maps.h"
#include "standin_trace.h"

#include <cstdio>

#include <mutex>

namespace ORVA
{
namespace detail
{
namespace
{
std::mutex g_trace_lock;
std::vector<std::string> g_trace;

std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void set_texture(glEffect::texture &t, int32_t resource_id, uint32_t sampler_flags)
{
    t.resource_id = resource_id;
    t.sampler_flags = int32_t(sampler_flags);
}
} // namespace

void standin_record(std::string call)
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    g_trace.push_back(std::move(call));
}

std::vector<std::string> standin_calls()
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    return g_trace;
}

void standin_clear()
{
    std::lock_guard<std::mutex> guard(g_trace_lock);
    g_trace.clear();
}
} // namespace detail

// --- effects ---

cloud_effect::cloud_effect()
{
    detail::set_texture(textures[0], 100, ORVA::detail::kSamplerLinearClampToEdge);
    detail::set_texture(textures[1], 106, ORVA::detail::kSamplerLinearClampToEdge);
    detail::set_texture(textures[2], 107, ORVA::detail::kSamplerLinearClampToEdge);
}

cloud_effect::~cloud_effect() = default;

void cloud_effect::create_clouds(int mode, const latlon_range &r, double value, const point_2<double> &size,
                                 const point_2<double> &pair, double factor, bool flag)
{
    range = r;
    using detail::number;
    detail::standin_record("clouds.create_clouds " + std::to_string(mode) + " " + number(r.south) + " " +
                           number(r.west) + " " + number(r.north) + " " + number(r.east) + " " + number(value) + " " +
                           number(size.x) + " " + number(size.y) + " " + number(pair.x) + " " + number(pair.y) + " " +
                           number(factor) + " " + (flag ? "true" : "false") + " parameter " +
                           std::to_string(parameter));
}

void cloud_effect::draw(detail::draw_context &, int64_t view_time, night_sky *, glweather_effect_impl *)
{
    detail::standin_record("clouds.draw " + std::to_string(view_time));
}

transport_mgr::~transport_mgr() = default;

transport_effect::transport_effect() : manager(new transport_mgr_impl)
{
    for (int i = 0; i < 3; ++i)
        detail::set_texture(textures[i], 103 + i, 4);
}

transport_effect::~transport_effect() = default;

void transport_effect::load(glview_impl &)
{
    detail::standin_record("transport.load");
}

void transport_effect::draw(detail::draw_context &, int64_t view_time)
{
    detail::standin_record("transport.draw " + std::to_string(view_time));
}

water_data::water_data()
{
    detail::set_texture(normal_texture, -1, 0x1104);
    detail::set_texture(frame_texture, -1, 0x1104);
}

int32_t power_of_two_above(int32_t v) noexcept
{
    if (v <= 0)
        return 1;
    int bits = 0;
    for (uint32_t u = uint32_t(v); u != 0; u >>= 1)
        ++bits;
    return bits >= 31 ? INT32_MAX : int32_t(1) << bits;
}

water_effect::water_effect() : data(new water_data) {}

water_effect::~water_effect() = default;

bool water_effect::initialize(glview_impl &, detail::view_resources &)
{
    detail::standin_record("water.initialize");
    return false;
}

void water_effect::update_wave_maps(detail::draw_context &)
{
    detail::standin_record("water.update_wave_maps");
}

bool water_effect::draw(detail::draw_context &, const platform::RECT &, const float (&light_position)[4],
                        glweather_effect_impl *)
{
    detail::standin_record("water.draw w " + detail::number(light_position[3]));
    return false;
}

// --- the sky passes around the dome ---

void night_sky::draw_stars(const detail::sky_pass &pass)
{
    detail::standin_record("sky.draw_stars " + std::to_string(pass.view_time));
}

void night_sky::draw_sun_and_moon(const detail::sky_pass &pass)
{
    detail::standin_record("sky.draw_sun_and_moon " + std::to_string(pass.view_time));
}

// --- panels ---

namespace detail
{
void standin_panel::attach(glview_impl &, view_resources &)
{
    attached = true;
    standin_record("panel.attach " + std::to_string(id));
}

void standin_panel::set_text(const wchar_t *t, unsigned length)
{
    text = t != nullptr ? CStringW(t, int(length)) : CStringW();
}

void standin_panel::set_size(int width, int height)
{
    size = size2i{width, height};
    standin_record("panel.set_size " + std::to_string(id) + " " + std::to_string(width) + " " +
                   std::to_string(height));
}
void standin_panel::set_font(glfont_impl *f, view_resources *r, int index)
{
    font = f;
    font_resources = r;
    font_index = index;
    standin_record("panel.set_font " + std::to_string(id) + " " + std::to_string(index));
}

namespace
{
std::string narrow(const wchar_t *text)
{
    std::string out;
    for (const wchar_t *c = text; c != nullptr && *c != 0; ++c)
        out += *c < 128 ? char(*c) : '?';
    return out;
}
} // namespace

void standin_panel::set_clock_flags(int bits)
{
    clock_flags |= bits;
    standin_record("clock.set_flags " + std::to_string(bits));
}

void standin_panel::clear_clock()
{
    standin_record("clock.clear");
}

void standin_panel::set_clock_value(int index, const systime &time)
{
    standin_record("clock.set_value " + std::to_string(index) + " " + std::to_string(int64_t(time)));
}

void standin_panel::clear_clock_value(int index)
{
    standin_record("clock.clear_value " + std::to_string(index));
}

void standin_panel::set_clock_caption(int index, const wchar_t *caption)
{
    standin_record("clock.set_caption " + std::to_string(index) + " " + narrow(caption));
}
} // namespace detail

// --- landmarks ---

void landmark_list::reset()
{
    detail::standin_record("landmarks.create");
}

void landmark_list::draw(detail::draw_context &, int64_t view_time) const
{
    detail::standin_record("landmarks.draw " + std::to_string(view_time));
}

void landmark_list::load(landmark_list (&)[2], const wchar_t *path)
{
    detail::standin_record("landmarks.load " + detail::narrow(path));
}
} // namespace ORVA
