// A view for the shape tests: a real view that logs the shape calls it receives (shape_changed,
// redraw, invalidate_draped_range) with their arguments and then forwards them; and a small shape
// family that counts what the passes ask of it.
#pragma once

#include "glview_impl.h"
#include "view_test_world.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/glshape.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scene_test
{
class recording_view : public ORVA::glview_impl
{
public:
    using glview_impl::glview_impl;

    struct call
    {
        std::string name;
        const ORVA::glshape_impl *shape;
        ORVA::latlon_range range;
    };

    bool shape_changed(ORVA::glshape_impl *shape) override
    {
        calls.push_back({"shape_changed", shape, {0, 0, 0, 0}});
        return glview_impl::shape_changed(shape);
    }
    // The view's point hit test, answered by hit when it is set.
    bool hit_anchor_rect_at_terrain(const platform::POINT &p, const ORVA::latlon &anchor,
                                    const platform::RECT &rect, const platform::POINT &offset,
                                    int pane) override
    {
        calls.push_back(
            {"hit", nullptr, {anchor.latitude, anchor.longitude, anchor.latitude, anchor.longitude}});
        last_hit_offset = offset;
        if (hit)
            return hit(p, anchor, rect, pane);
        return glview_impl::hit_anchor_rect_at_terrain(p, anchor, rect, offset, pane);
    }
    bool redraw() override
    {
        calls.push_back({"redraw", nullptr, {0, 0, 0, 0}});
        return glview_impl::redraw();
    }
    void invalidate_draped_range(const ORVA::latlon_range &range) override
    {
        calls.push_back({"invalidate_draped_range", nullptr, range});
        glview_impl::invalidate_draped_range(range);
    }

    size_t count(const std::string &name) const
    {
        size_t n = 0;
        for (const call &c : calls)
            n += c.name == name;
        return n;
    }
    // The names of the calls, in order, joined by spaces.
    std::string names() const
    {
        std::string s;
        for (const call &c : calls)
            s += (s.empty() ? "" : " ") + c.name;
        return s;
    }

    std::vector<call> calls;
    std::function<bool(const platform::POINT &, const ORVA::latlon &, const platform::RECT &, int)> hit;
    // The offset of the last point hit test.
    platform::POINT last_hit_offset{0, 0};
};

// A fixture with a ready recording view on a 160 x 120 headless window.
class shape_view_fixture : public view_fixture
{
protected:
    void SetUp() override
    {
        open(160, 120);
        view = ORVA::intrusive_ptr<recording_view>(new recording_view(handlers));
        ASSERT_TRUE(view->initialize(window, datasets, nullptr, ORVA::view3d_colors(), nullptr, nullptr));
        view->calls.clear();
        dc = std::make_unique<ORVA::detail::draw_context>(&view->resources, ORVA::point_3<double>{0, 0, 0},
                                                          false);
    }
    void TearDown() override
    {
        dc.reset();
        if (view)
            view->shutdown();
        view = nullptr;
        close();
    }
    ORVA::intrusive_ptr<ORVA::view3d> as_view() const { return view; }

    ORVA::intrusive_ptr<recording_view> view;
    // A draw context on the view's resources, for the passes and shapes.
    std::unique_ptr<ORVA::detail::draw_context> dc;
};
} // namespace scene_test
