// The stand-ins' construction and their trace.
#include "standin_panels.h"
#include "standin_tiles.h"
#include "../src/level_maps.h"
#include "standin_trace.h"

#include <mutex>

namespace ORVA
{
namespace detail
{
namespace
{
std::mutex g_trace_lock;
std::vector<std::string> g_trace;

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

void landmark_list::hittest(view_pane &, detail::intersection_context &context, int list, const systime &) const
{
    detail::standin_record("landmarks.hittest " + std::to_string(list));
    for (const placed_model &m : models)
        if (m.model)
        {
            m.model->id = m.pick_id;
            m.model->hittest(context);
        }
}
} // namespace ORVA
