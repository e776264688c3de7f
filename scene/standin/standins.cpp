// The stand-ins' construction and their trace.
#include "standin_effects.h"
#include "standin_panels.h"
#include "standin_tiles.h"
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

intrusive_ptr<night_sky> night_sky::create()
{
    return intrusive_ptr<night_sky>(new night_sky);
}

night_sky::~night_sky() = default;

void night_sky::build()
{
    detail::standin_record("sky.build");
}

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

weather::~weather() = default;

void glweather_effect_impl::initialize(detail::view_resources &, glview_impl &)
{
    detail::standin_record("weather.initialize");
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

void night_sky::update(double rotation_degrees, int64_t view_time_ms)
{
    rotation = rotation_degrees;
    detail::standin_record("sky.update " + detail::number(rotation_degrees) + " " + std::to_string(view_time_ms));
}

void water_effect::update_wave_maps(detail::draw_context &)
{
    detail::standin_record("water.update_wave_maps");
}

void glweather_effect_impl::apply_target()
{
    detail::standin_record("weather.apply_target");
}

void glweather_effect_impl::apply_blend(double parameter)
{
    detail::standin_record("weather.apply_blend " + detail::number(parameter));
}

// --- panels ---

glpanel_value::~glpanel_value() = default;

glpanel::~glpanel() = default;
bool glpanel::wants_input()
{
    return false;
}
bool glpanel::wants_ticks()
{
    return false;
}
platform::LRESULT glpanel::on_message(unsigned, platform::WPARAM, platform::LPARAM, bool &)
{
    return 0;
}
void glpanel::on_tick(uint32_t) {}
void glpanel::on_state_change(int, int) {}

namespace detail
{
void standin_panel::attach(glview_impl &, view_resources &)
{
    attached = true;
    standin_record("panel.attach " + std::to_string(id));
}

void standin_panel::layout_text()
{
    standin_record("panel.layout_text " + std::to_string(id) + " " + std::to_string(min_width) + " " +
                   std::to_string(max_width));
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

bool glpanel_set::add(int id, const intrusive_ptr<glpanel> &panel, int window_level, int anchor_flags,
                      int slide_flags, int stack)
{
    if (!panel || m_entries.count(id) != 0)
        return false;
    panel->owner = this;
    m_entries.emplace(id, entry{panel, window_level, anchor_flags, slide_flags, stack});
    detail::standin_record("panel.add " + std::to_string(id));
    return true;
}

glpanel *glpanel_set::find(int id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() ? it->second.panel.get() : nullptr;
}

bool glpanel_set::show(int id, bool animate)
{
    detail::standin_record("panel.show " + std::to_string(id) + (animate ? " animated" : ""));
    glpanel *p = find(id);
    if (p == nullptr || p->state == 0)
        return false;
    const int old = p->state;
    p->state = animate ? 2 : 0;
    p->on_state_change(old, p->state);
    return true;
}

bool glpanel_set::hide(int id)
{
    detail::standin_record("panel.hide " + std::to_string(id));
    glpanel *p = find(id);
    if (p == nullptr)
        return false;
    if (p->state == 1 || p->state == 3)
        return true;
    const int old = p->state;
    p->state = 3;
    p->on_state_change(old, 3);
    return true;
}

void glpanel_set::set_view(glview_impl *v, detail::view_resources *r)
{
    view = v;
    resources = r;
}

bool glpanel_set::draw(glview_impl &, detail::draw_context &, const view3d_colors &, const platform::RECT &)
{
    return animating;
}

void glpanel_set::attach_all()
{
    if (view == nullptr || resources == nullptr)
        return;
    for (auto &[id, e] : m_entries)
        e.panel->attach(*view, *resources);
}

// --- landmarks ---

void landmark_list::reset()
{
    detail::standin_record("landmarks.create");
}

void landmark_list::load(landmark_list (&)[2], const wchar_t *path)
{
    detail::standin_record("landmarks.load " + detail::narrow(path));
}
} // namespace ORVA
