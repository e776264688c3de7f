// A shape for the pass and base tests: it counts the draws and builds it is asked for, per tile
// level, and appends one marker entry per build.
#pragma once

#include "shapes/draping_passes.h"
#include "shapes/shape_base.h"

#include <orva/scene/glshape.h>

#include <functional>
#include <string>
#include <vector>

namespace scene_test
{
// A primitive that only counts its draws.
class counting_primitive : public ORVA::detail::primitive_impl
{
public:
    // Each draw raises the counter; the text line, for example "a pass 2", is added only when a
    // log is set.
    void draw(ORVA::detail::draw_context &c) override
    {
        ++draws;
        if (log != nullptr)
            log->push_back(name + " pass " + std::to_string(c.pass));
    }
    void intersect(ORVA::detail::intersection_context &) override {}
    void intersect_vertices(ORVA::detail::vertex_pick_record &) override {}
    int draws = 0;
    std::vector<std::string> *log = nullptr;
    std::string name;
};

// Pointing the logs of several shapes and primitives at one vector gives a single list in call
// order, which shows how their draws and builds interleave.
class counting_shape_impl : public ORVA::glshape_impl
{
public:
    using glshape_impl::glshape_impl;
    void draw(ORVA::detail::tile_overlay_context &c) override
    {
        // A call without a surface is stored as 0xFFFFFFFF, so the vector's size still equals the
        // number of calls.
        draws.push_back(c.surface ? ORVA::detail::tile_level(*c.surface) : 0xFFFFFFFFu);
        if (log != nullptr)
            log->push_back(name + " draw pass " + std::to_string(c.context->pass));
        // Runs after the records are made, so the hook already sees this draw counted. Calling an
        // empty std::function would throw, hence the test.
        if (on_draw)
            on_draw();
    }
    void build_tile_overlay(ORVA::detail::tile_overlay_context &c) override
    {
        builds.push_back(c.surface ? ORVA::detail::tile_level(*c.surface) : 0xFFFFFFFFu);
        if (log != nullptr)
            log->push_back(name + " build");
        // The default of -1 adds no entry; 0 or more is used as the phase of the entry. The late
        // list is independent, so with both set one build puts the same primitive in both lists.
        if (entry_phase >= 0)
            c.entries->push_back({entry_phase, ORVA::intrusive_ptr<ORVA::detail::primitive_impl>(primitive)});
        if (late)
            c.late_entries->push_back(ORVA::intrusive_ptr<ORVA::detail::primitive_impl>(primitive));
    }
    std::vector<uint32_t> draws;
    std::vector<uint32_t> builds;
    int entry_phase = -1;
    bool late = false;
    // A plain pointer that holds no reference itself; set it before a build that appends entries.
    counting_primitive *primitive = nullptr;
    std::vector<std::string> *log = nullptr;
    std::string name;
    std::function<void()> on_draw;
};

class counting_shape : public ORVA::glshape
{
public:
    bool create(bool cached, int order)
    {
        return ORVA::detail::create_shape<counting_shape_impl>(m_impl, ORVA::glshape_impl::flag_byte(cached, order));
    }
    // Passes the byte on as given, without flag_byte, so a test can choose every bit.
    bool create_with_byte(uint8_t byte) { return ORVA::detail::create_shape<counting_shape_impl>(m_impl, byte); }
    // A data setter: stores the bounds and binds the shape.
    bool set_bounds(const ORVA::intrusive_ptr<ORVA::view3d> &view, const ORVA::latlon_range &bounds)
    {
        if (!m_impl)
            return false;
        // Bounds go in before the view is bound, so whatever set_view does already finds the new
        // ones.
        m_impl->bounds = bounds;
        m_impl->set_view(view);
        return true;
    }
    // The cast is valid because both create methods here make a counting_shape_impl.
    counting_shape_impl *get() const { return static_cast<counting_shape_impl *>(m_impl.get()); }
};
} // namespace scene_test
