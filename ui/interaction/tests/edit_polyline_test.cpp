// The poly-line edit tool on the flat ground of the recording view, driven by mouse and key
// messages through the handler manager, over the undoable and the plain lat/lon stores.
#include "tool_runner.h"

#include <orva/ui/edit_polyline_controller.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ORVA;
using tool_test::tool_fixture;

namespace
{
using Tool = CORVAEditPolyLineController;
using Hit = Tool::HitTestInfo;

struct wp
{
    int x, y;
};

class EditPolyLine : public tool_fixture
{
protected:
    // A tool over the window points, in an undoable store (limit 0) or a plain one.
    void open_tool(std::vector<wp> points, bool closed, Tool::EditMode mode = Tool::EditVertices,
                   bool polygon_check = false, bool undoable = true)
    {
        line.clear();
        for (const wp &p : points)
            line.push_back(to_ground(p.x, p.y));
        const unsigned long options = polygon_check ? Tool::DataInfo::PolygonCheck : 0;
        if (undoable)
            store = std::make_unique<Tool::UndoableLatLonDataInfo>(line, 0, options);
        else
            store = std::make_unique<Tool::LatLonDataInfo>(line, options);
        info =
            std::make_unique<Tool::Info>(module, mode, store.get(), shape_line_style{},
                                         color_4<float>{1, 0, 0, 1}, color_4<float>{1, 1, 1, 1}, closed, 0.0);
        tool = std::make_unique<Tool>(*info);
        run(*tool);
    }
    // The ground under a window point at the view's present origin and scale.
    latlon to_ground(int x, int y) const
    {
        const double s = view->ground.radians_per_pixel;
        return latlon(view->ground.origin.latitude - y * s, view->ground.origin.longitude + x * s);
    }
    latlon point(size_t i) const { return (*store)[i]; }
    size_t count() const { return store->Count(); }

    latlon_line_t line;
    std::unique_ptr<Tool::DataInfo> store;
    std::unique_ptr<Tool::Info> info;
    std::unique_ptr<Tool> tool;
};

const std::vector<wp> kSquare = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
} // namespace

TEST_F(EditPolyLine, CtrlClickDeletesExceptAtTheMinimumWhichIsSilent)
{
    const struct
    {
        const char *name;
        std::vector<wp> points;
        bool closed;
        size_t after;
    } cases[] = {
        {"open at two", {{100, 100}, {300, 100}}, false, 2},
        {"closed at three", {{100, 100}, {300, 100}, {300, 300}}, true, 3},
        {"open above two", {{100, 100}, {300, 100}, {300, 300}}, false, 2},
        {"closed above three", kSquare, true, 3},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        open_tool(c.points, c.closed);
        const size_t beeps_before = beeps();
        press(100, 100, platform::MK_CONTROL);
        release(100, 100);
        EXPECT_EQ(count(), c.after);
        EXPECT_EQ(beeps(), beeps_before);
        EXPECT_FALSE(view->captured) << "no drag";
        key(platform::VK_RETURN);
        EXPECT_EQ(result, true);
    }
}

TEST_F(EditPolyLine, PolygonCheckRefusesACrossingMoveOnlyOnClosedRings)
{
    const struct
    {
        const char *name;
        bool closed;
        bool check;
        bool accepted;
    } cases[] = {
        {"closed, checked", true, true, false},
        {"closed, unchecked", true, false, true},
        {"open, checked", false, true, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        open_tool(kSquare, c.closed, Tool::EditVertices, c.check);
        const size_t beeps_before = beeps();
        // Vertex 0 below the far edge: its edges then cross edge 2-3.
        press(100, 100);
        EXPECT_TRUE(view->captured);
        move(200, 400);
        EXPECT_EQ(point(0), at(100, 100)) << "the store waits for the release";
        EXPECT_EQ(info->line.impl() != nullptr, true);
        release(200, 400);
        EXPECT_EQ(point(0), c.accepted ? at(200, 400) : at(100, 100));
        EXPECT_EQ(beeps(), beeps_before + (c.accepted ? 0 : 1));
        EXPECT_FALSE(view->captured);
        key(platform::VK_RETURN);
    }
}

TEST_F(EditPolyLine, HitsPreferTheLowerVertexAndInsertionsFollowTheSegment)
{
    // Two vertices within one box: the first is dragged.
    open_tool({{100, 100}, {110, 100}, {300, 300}}, false);
    drag(105, 100, 50, 50);
    EXPECT_EQ(point(0), at(50, 50));
    EXPECT_EQ(point(1), at(110, 100));
    key(platform::VK_RETURN);

    // Near the closing segment of a ring: inserted at Count().
    open_tool(kSquare, true);
    press(102, 200);
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(point(4), at(102, 200));
    EXPECT_EQ(tool->active_hit().kind, Hit::HitVertex) << "a plain click drags the new vertex";
    EXPECT_EQ(tool->active_hit().index, 4u);
    EXPECT_TRUE(view->captured);
    move(90, 210);
    release(90, 210);
    EXPECT_EQ(point(4), at(90, 210));
    EXPECT_EQ(count(), 5u);
    key(platform::VK_RETURN);

    // Shift: the foot of the perpendicular on the segment's line, no drag.
    open_tool({{100, 100}, {300, 200}}, false);
    table.set_key_state(platform::VK_SHIFT, true);
    press(200, 140);
    table.set_key_state(platform::VK_SHIFT, false);
    ASSERT_EQ(count(), 3u);
    const latlon a = at(100, 100), b = at(300, 200), p = at(200, 140);
    const double dx = b.latitude - a.latitude, dy = b.longitude - a.longitude;
    const double t =
        ((p.latitude - a.latitude) * dx + (p.longitude - a.longitude) * dy) / (dx * dx + dy * dy);
    EXPECT_NEAR(point(1).latitude, a.latitude + t * dx, 1e-15);
    EXPECT_NEAR(point(1).longitude, a.longitude + t * dy, 1e-15);
    EXPECT_NE(point(1), p);
    EXPECT_FALSE(view->captured);
    EXPECT_EQ(tool->active_hit().kind, Hit::HitNone);
    release(200, 140);
    EXPECT_NEAR(point(1).latitude, a.latitude + t * dx, 1e-15) << "the release moves nothing";
    key(platform::VK_RETURN);
}

TEST_F(EditPolyLine, MoveVerticesOnlyRedrawsOnSegmentsAndDragsOnCtrlClick)
{
    open_tool(kSquare, true, Tool::MoveVertices);
    EXPECT_EQ(info->mode, Tool::EditVertices);
    EXPECT_FALSE(info->insertable);
    EXPECT_FALSE(info->deletable);
    EXPECT_EQ(guidance(), L"enterToConfirm");
    const size_t beeps_before = beeps();
    view->clear_calls();
    press(200, 100);
    release(200, 100);
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(beeps(), beeps_before);
    EXPECT_GT(view->count("ground_angle_zero_height"), 0u) << "redrawn, its bounds taken again";
    EXPECT_EQ(cursor_at(200, 100), 101) << "the plain arrow where nothing can be inserted";

    press(300, 300, platform::MK_CONTROL);
    EXPECT_TRUE(view->captured);
    move(320, 320);
    release(320, 320);
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(point(2), at(320, 320));
    key(platform::VK_RETURN);

    open_tool(kSquare, true);
    EXPECT_EQ(guidance(), L"enterToConfirmOrDelete");
    EXPECT_EQ(cursor_at(200, 100), 111) << "the point selector over a segment";
    EXPECT_EQ(cursor_at(100, 100), 109) << "the point mover over a vertex";
    table.set_key_state(platform::VK_CONTROL, true);
    EXPECT_EQ(cursor_at(100, 100), 105) << "the cross where Ctrl deletes";
    table.set_key_state(platform::VK_CONTROL, false);
    EXPECT_EQ(cursor_at(200, 200), 101);
    key(platform::VK_RETURN);
}

TEST_F(EditPolyLine, DesignationNeedsALocationToConfirmAndTheRightButtonStepsBack)
{
    open_tool({{100, 100}, {300, 100}, {300, 300}}, false, Tool::DesignateLocation);
    EXPECT_EQ(guidance(), L"designateLocation");
    key(platform::VK_RETURN);
    EXPECT_FALSE(result.has_value()) << "Enter without a location does nothing";
    EXPECT_EQ(mgr.active_controller(), tool.get());

    press(200, 104);
    release(200, 104);
    EXPECT_TRUE(info->located);
    // The nearest point of the segment as drawn: the great circle through its ends, which at its
    // middle stands tan(lat) = tan(lat0) / cos(half the span) north of their parallel.
    const double half_span = (at(300, 0).longitude - at(100, 0).longitude) / 2;
    EXPECT_NEAR(info->location.latitude, std::atan(std::tan(at(0, 100).latitude) / std::cos(half_span)),
                1e-13)
        << "the nearest point of the segment";
    EXPECT_NEAR(info->location.longitude, at(200, 0).longitude, 1e-13);
    EXPECT_EQ(count(), 3u) << "the points stay";
    EXPECT_EQ(guidance(), L"designateLocationOrEnter");
    EXPECT_EQ(cursor_at(300, 200), 105);

    mouse(platform::WM_RBUTTONDOWN, 10, 10);
    EXPECT_FALSE(info->located);
    EXPECT_EQ(guidance(), L"designateLocation");
    EXPECT_FALSE(result.has_value());
    mouse(platform::WM_RBUTTONDOWN, 10, 10);
    EXPECT_EQ(result, false) << "the right button without a location cancels";

    open_tool({{100, 100}, {300, 100}}, false, Tool::DesignateLocation);
    press(200, 100);
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
}

TEST_F(EditPolyLine, UndoNeedsAnUndoableStoreAndNoDrag)
{
    open_tool(kSquare, true, Tool::EditVertices, false, false);
    drag(200, 100, 200, 100);
    ASSERT_EQ(count(), 5u);
    ctrl_key('Z');
    EXPECT_EQ(count(), 5u);
    EXPECT_FALSE(tool->CanUndo());
    EXPECT_FALSE(tool->CanRedo());
    key(platform::VK_RETURN);

    open_tool(kSquare, true);
    drag(200, 100, 200, 90);
    ASSERT_EQ(count(), 5u);
    drag(300, 300, 310, 310);
    EXPECT_TRUE(tool->CanUndo());
    ctrl_key('Z');
    EXPECT_EQ(point(3), at(300, 300)) << "the move is one step";
    EXPECT_EQ(count(), 5u);
    // The insertion and the drag that placed the new vertex are one edit for the user: one step.
    ctrl_key('Z');
    EXPECT_EQ(count(), 4u);
    EXPECT_FALSE(tool->CanUndo());
    EXPECT_TRUE(tool->CanRedo());
    ctrl_key('Y');
    ASSERT_EQ(count(), 5u);
    EXPECT_EQ(point(1), at(200, 90)) << "redone where the drag left it";
    ctrl_key('Y');
    EXPECT_EQ(point(3), at(310, 310));
    // An insertion whose drag moves nothing stays a step of its own, and the next edit is not
    // joined to it.
    drag(200, 300, 200, 300);
    ASSERT_EQ(count(), 6u);
    drag(100, 100, 90, 90);
    ctrl_key('Z');
    EXPECT_EQ(point(0), at(100, 100));
    EXPECT_EQ(count(), 6u);
    ctrl_key('Z');
    EXPECT_EQ(count(), 5u);
    ctrl_key('Y');
    ctrl_key('Y');

    // While a vertex is held the history stays put.
    press(100, 100);
    EXPECT_TRUE(tool->is_dragging());
    EXPECT_FALSE(tool->CanUndo());
    ctrl_key('Z');
    EXPECT_EQ(count(), 6u);
    release(100, 100);
    EXPECT_TRUE(tool->CanUndo());
    key(platform::VK_RETURN);
}

TEST_F(EditPolyLine, EmptyStoreAndGroundlessClicksChangeNothing)
{
    open_tool({}, false);
    Hit hit;
    EXPECT_FALSE(tool->HitTest(latlonalt(at(200, 200), 0), hit));
    const size_t beeps_before = beeps();
    press(200, 200);
    release(200, 200);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(beeps(), beeps_before);
    key(platform::VK_RETURN);

    open_tool(kSquare, true);
    view->ground.enabled = false;
    press(200, 100);
    EXPECT_EQ(beeps(), beeps_before + 1) << "no ground under the click";
    EXPECT_EQ(count(), 4u);
    view->ground.enabled = true;
    key(platform::VK_RETURN);
}

TEST_F(EditPolyLine, TheToolDrawsTheDragBeforeTheStoreHasIt)
{
    open_tool(kSquare, true);
    EXPECT_EQ(info->vertex_markers.get_points().size(), 4u);
    press(100, 100);
    move(150, 150);
    EXPECT_EQ(info->vertex_markers.get_points()[0], at(150, 150));
    EXPECT_EQ(point(0), at(100, 100));
    // The hook scrolls while the pointer is beyond the pane, and ending stops it.
    move(700, 150);
    EXPECT_TRUE(table.has_timer(window, CORVAAutoScrollHook::kTimerId));
    key(platform::VK_RETURN);
    EXPECT_EQ(result, true);
    tool.reset();
    EXPECT_FALSE(table.has_timer(window, CORVAAutoScrollHook::kTimerId));
}

namespace
{
// A record that takes 'A' (end as a cancel), 'B' (end) and 'C' (kept) and may forbid cancelling.
class keyed_info : public Tool::Info
{
public:
    using Info::Info;
    bool CanTerminate() const override { return may_cancel; }
    bool OnKeyDown(unsigned key, bool &end, bool &cancel) override
    {
        seen.push_back(key);
        if (key != 'A' && key != 'B' && key != 'C')
            return false;
        end = key != 'C';
        cancel = key == 'A';
        return true;
    }
    bool may_cancel = true;
    std::vector<unsigned> seen;
};
} // namespace

TEST_F(EditPolyLine, TheRecordSeesKeysFirstAndCtrlShowsWhereADeletionWouldGo)
{
    const struct
    {
        const char *name;
        unsigned key;
        bool may_cancel;
        Tool::EditMode mode;
        std::optional<bool> result;
    } cases[] = {
        {"kept", 'C', true, Tool::EditVertices, std::nullopt},
        {"end as a cancel", 'A', true, Tool::EditVertices, false},
        {"cancel refused: confirmed", 'A', false, Tool::EditVertices, true},
        {"end", 'B', false, Tool::EditVertices, true},
        {"Escape refused", platform::VK_ESCAPE, false, Tool::EditVertices, std::nullopt},
        {"Backspace outside designation", platform::VK_BACK, true, Tool::EditVertices, std::nullopt},
        {"Backspace in designation", platform::VK_BACK, true, Tool::DesignateLocation, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        line = latlon_line_t{at(100, 100), at(300, 100), at(300, 300)};
        Tool::UndoableLatLonDataInfo data(line, 0, 0);
        keyed_info keyed(module, c.mode, &data, shape_line_style{}, color_4<float>{1, 0, 0, 1},
                         color_4<float>{1, 1, 1, 1}, false, 0.0);
        keyed.may_cancel = c.may_cancel;
        Tool step(keyed);
        run(step);
        key(c.key);
        EXPECT_EQ(keyed.seen, std::vector<unsigned>{c.key});
        EXPECT_EQ(result, c.result);
        if (!result)
        {
            keyed.may_cancel = true;
            key('A');
            EXPECT_EQ(result, false);
        }
    }

    open_tool({{100, 100}, {300, 100}, {300, 300}}, false);
    move(100, 100, 0);
    ASSERT_EQ(tool->hover_hit().kind, Hit::HitVertex);
    platform::ui::set_module_cursor(LoadFingerCursor());
    key(platform::VK_CONTROL);
    EXPECT_EQ(table.module_cursor().second, 105);
    send(platform::WM_KEYUP, platform::VK_CONTROL, 1);
    EXPECT_EQ(table.module_cursor().second, 109);
    key(platform::VK_RETURN);

    // At the minimum Ctrl shows no cross: nothing would be deleted.
    open_tool({{100, 100}, {300, 100}}, false);
    move(100, 100, 0);
    platform::ui::set_module_cursor(LoadFingerCursor());
    key(platform::VK_CONTROL);
    EXPECT_EQ(table.module_cursor().second, 116);
    key(platform::VK_RETURN);
}

// On a far view a long segment is drawn as the great circle between its ends, well north of the
// straight line between their latitudes and longitudes: a click hits what the user sees.
TEST_F(EditPolyLine, ClicksHitTheSegmentsAsTheyAreDrawn)
{
    // A segment 1.2 radians long at 45 degrees north, the view 2 milliradians a pixel.
    constexpr double s = 2e-3, lat = latlon_pi / 4;
    view->ground.radians_per_pixel = s;
    view->ground.origin = latlonalt(lat + 300 * s, 1.0, 0);
    open_tool({{20, 300}, {620, 300}}, false);
    // The arc's middle stands tan(top) = tan(lat) / cos(half the span) above the ends' parallel.
    const double top = std::atan(std::tan(lat) / std::cos(300 * s));
    const int arc_y = 300 - static_cast<int>(std::lround((top - lat) / s));
    ASSERT_LT(arc_y, 300 - 40) << "the arc bulges well beyond the tools' tolerance";

    press(320, 300);
    release(320, 300);
    EXPECT_EQ(count(), 2u) << "the straight line is not drawn; nothing is inserted there";
    press(320, arc_y + 8);
    release(320, arc_y + 8);
    ASSERT_EQ(count(), 3u) << "8 pixels from the drawn line";
    EXPECT_EQ(point(1), to_ground(320, arc_y + 8));
    key(platform::VK_RETURN);
}
