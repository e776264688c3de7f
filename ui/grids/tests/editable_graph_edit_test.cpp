// Editing the graph by mouse and key messages through a recording owner: segment clicks and
// insertions, rubber bands, Ctrl toggles, the drag threshold, Shift and range limits, deletion,
// cursors and undo through the owner's undo manager.
#include "editable_graph_test_support.h"

#include <orva/ui/cursors.h>

#include <platform/ui/cursors.h>

#include <cmath>

namespace ORVA::egraph_tests
{
namespace
{
using hit = ORVAEditableGraphHittestInfo;

// Drives a graph of three points and two segments with mouse and key messages. The helpers turn
// data positions into pixels, and the recording owner notes its callbacks by name, so a test can
// check both the changed list and how often the owner was asked or told.
class EditableGraphEditing : public EditableGraphTest
{
protected:
    void SetUp() override
    {
        make();
        set(list, true);
        graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
        // Setting up the graph may already have reached the owner; clearing the record lets the
        // counts start with the test's own actions.
        owner.calls.clear();
    }
    // Selects the points at these positions with Ctrl-clicks.
    void select_all_three()
    {
        // Ctrl adds each point to the selection. It also switches a selected point off, so this
        // must start with none of the three selected.
        for (const auto &p : positions(list))
            click(pixel_of(p), platform::MK_CONTROL);
        ASSERT_EQ(graph->selected().size(), 3u);
        owner.calls.clear();
    }
    bool cursor_is(platform::HCURSOR cursor) const
    {
        // Compares module and resource number instead of handles. A handle without a record gives
        // false.
        const platform::ui::cursor_record *r = platform::ui::cursor_info(cursor);
        return r != nullptr && table.module_cursor() == std::make_pair(r->module, r->resource_id);
    }

    editable_graph_points list = make_points({{0, 0}, {100, 10}, {200, 5}});
    // On the first segment, far from both of its points.
    const point_2<double> on_segment{50, 5};
};

TEST_F(EditableGraphEditing, ASegmentClickWithoutInsertionSelectsNothingAndStartsNoDrag)
{
    click(pixel_of({100, 10}));
    ASSERT_EQ(graph->selected().size(), 1u);
    // With this value a click on a segment does not ask the owner to insert, as the count of 0
    // below shows.
    graph->SetEditFlags(1);
    owner.calls.clear();
    // Ctrl keeps the selection.
    press(pixel_of(on_segment), platform::MK_CONTROL);
    EXPECT_FALSE(graph->dragging());
    EXPECT_EQ(graph->selected().size(), 1u);
    release(pixel_of(on_segment), platform::MK_CONTROL);
    press(pixel_of(on_segment));
    EXPECT_FALSE(graph->dragging());
    EXPECT_TRUE(graph->selected().empty());
    // One notice in all: the Ctrl click changed nothing, and only the plain click emptied the
    // selection.
    EXPECT_EQ(owner.count("selection"), 1);
    EXPECT_EQ(owner.count("insert"), 0);
    release(pixel_of(on_segment));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(EditableGraphEditing, AnInsertionGoesToTheFootOfThePerpendicularAndCanBeDraggedAtOnce)
{
    // Selects a point first, so that the refused insertion has a selection to empty.
    click(pixel_of({200, 5}));
    owner.allow_insert = false;
    click(pixel_of(on_segment));
    EXPECT_EQ(owner.count("insert"), 1);
    EXPECT_TRUE(graph->selected().empty()) << "a refused insertion still empties the selection";
    EXPECT_EQ(list.size(), 3u);

    owner.allow_insert = true;
    // A click 3 pixels off the line: the new point lies on the segment, under the click's foot.
    const CPoint a = pixel_of({0, 0}), b = pixel_of({100, 10});
    const CPoint at = pixel_of(on_segment);
    owner.calls.clear();
    press(CPoint(at.x, at.y - 3));
    ASSERT_EQ(list.size(), 4u);
    // The new point belongs between the ends of the clicked segment, so it is second in the list.
    const point_2<double> inserted = (*std::next(list.begin()))->point();
    const ORVAEGraphDrawContext ctx(*graph);
    // Converting the rounded pixels back gives the line that the inserted point has to lie on; (0,
    // 0) and (100, 10) themselves could miss it by a fraction of a pixel.
    const point_2<double> pa = graph->p2g(ctx, a), pb = graph->p2g(ctx, b);
    // On the line through the pixel ends: the cross product vanishes.
    EXPECT_NEAR((inserted.x - pa.x) * (pb.y - pa.y) - (inserted.y - pa.y) * (pb.x - pa.x), 0, 1e-6);
    EXPECT_EQ(owner.count("points"), 1);
    ASSERT_EQ(graph->selected().size(), 1u);
    // Compares the objects, not their positions: the selection must hold the very point that the
    // list holds.
    EXPECT_EQ(graph->selected().begin()->first.get(), std::next(list.begin())->get());
    // The button is still down, so the press that inserted the point has also begun its drag.
    EXPECT_TRUE(graph->dragging());
    EXPECT_EQ(graph->hover().kind, hit::hit_selected_point);
    // 20 pixels above the press is well past the drag threshold. Rows count downwards while y
    // grows upwards, so the point's y must increase.
    drag_to(CPoint(at.x, at.y - 23));
    release(CPoint(at.x, at.y - 23));
    EXPECT_GT((*std::next(list.begin()))->point().y, inserted.y);
}

TEST_F(EditableGraphEditing, ARubberBandSelectsWhatItCoversAndAnUnmovedOneEmptiesTheSelection)
{
    click(pixel_of({100, 10}));
    ASSERT_EQ(graph->selected().size(), 1u);
    // At x = 150 the second segment is at y = 7.5, so 0.5 hits neither a point nor a segment.
    const CPoint empty_space = pixel_of({150, 0.5});
    press(empty_space);
    EXPECT_TRUE(graph->dragging());
    EXPECT_EQ(graph->hover().kind, hit::hit_none);
    release(empty_space);
    EXPECT_FALSE(graph->dragging());
    EXPECT_TRUE(graph->selected().empty());

    // A band from left of the first point to right of the second, below the third.
    press(pixel_of({-5, 11}));
    // The band spans x from -5 to 120 and y from -0.2 to 11. The third point at (200, 5) is within
    // it in y and is left out by its x alone.
    drag_to(pixel_of({120, -0.2}));
    paint_all();
    control_tests::save_png(*graph, "band");
    release(pixel_of({120, -0.2}));
    const auto chosen = selected_positions();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].x, 0);
    EXPECT_EQ(chosen[1].x, 100);
    // With Ctrl a band adds.
    press(pixel_of({190, 6}), platform::MK_CONTROL);
    // No move comes between press and release, so the release position itself has to serve as the
    // band's far corner.
    release(pixel_of({210, 4}), platform::MK_CONTROL);
    EXPECT_EQ(graph->selected().size(), 3u);
}

TEST_F(EditableGraphEditing, CtrlClickTogglesAndAShortDragMovesNothing)
{
    click(pixel_of({0, 0}), platform::MK_CONTROL);
    click(pixel_of({200, 5}), platform::MK_CONTROL);
    EXPECT_EQ(graph->selected().size(), 2u);
    // The second Ctrl click on the same point takes it out again and leaves the other one
    // selected.
    click(pixel_of({0, 0}), platform::MK_CONTROL);
    ASSERT_EQ(selected_positions().size(), 1u);
    EXPECT_EQ(selected_positions()[0].x, 200);

    owner.calls.clear();
    const CPoint p = pixel_of({200, 5});
    press(p);
    // Two pixels each way stay below the drag threshold, so the release counts as a click.
    drag_to(CPoint(p.x + 2, p.y - 2));
    release(CPoint(p.x + 2, p.y - 2));
    EXPECT_EQ(list.back()->point().x, 200);
    EXPECT_EQ(list.back()->point().y, 5);
    // The call that precedes a real move is missing, while the notice about the points still comes
    // once.
    EXPECT_EQ(owner.count("before"), 0);
    EXPECT_EQ(owner.count("points"), 1);
}

TEST_F(EditableGraphEditing, ShiftLetsTheLargerMovementWinAndEqualMovementsGoHorizontal)
{
    const struct
    {
        int dx, dy;
        bool moves_x, moves_y;
        // The expected guide is 2 when the movement is held horizontal and 1 when it is held
        // vertical.
        int guide;
    } cases[] = {{20, -8, true, false, 2}, {6, -20, false, true, 1}, {12, -12, true, false, 2}};
    for (const auto &c : cases)
    {
        // New points for each case keep an earlier move from shifting the start of the next one.
        auto points = make_points({{0, 0}, {100, 10}, {200, 5}});
        set(points, true);
        graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
        const CPoint p = pixel_of({100, 10});
        click(p);
        // Shift is set in the key state table, not in the message flags, and only after the click,
        // so that the selection is made without it.
        table.set_key_state(platform::VK_SHIFT, true);
        press(p);
        drag_to(CPoint(p.x + c.dx, p.y + c.dy));
        EXPECT_EQ(graph->drag_guide(), c.guide) << c.dx << "," << c.dy;
        if (c.dx == 20)
        {
            paint_all();
            control_tests::save_png(*graph, "shift_drag");
        }
        release(CPoint(p.x + c.dx, p.y + c.dy));
        // The table outlasts the loop pass; with the key still down the next case would begin its
        // click with Shift.
        table.set_key_state(platform::VK_SHIFT, false);
        const point_2<double> moved = (*std::next(points.begin()))->point();
        // The comparison is exact on purpose: the locked coordinate must keep its value to the
        // last bit, not just nearly.
        EXPECT_EQ(moved.x != 100, c.moves_x) << c.dx << "," << c.dy;
        EXPECT_EQ(moved.y != 10, c.moves_y) << c.dx << "," << c.dy;
        // The points are local to this pass, so the graph has to let go of them before they are
        // destroyed.
        graph->clear_edit_data();
    }
}

TEST_F(EditableGraphEditing, DragsStopAtTheRangesAndKeepRelativePositions)
{
    select_all_three();
    graph->SetXRange({-10, 220});
    graph->SetYRange({-2, 12});
    const CPoint p = pixel_of({100, 10});
    press(p);
    drag_to(CPoint(p.x + 300, p.y - 300));
    // The selection moves as one. The point at x = 200 reaches 220 after 20 units and the one at y
    // = 10 reaches 12 after 2, and these smallest rooms limit all three points.
    EXPECT_NEAR(graph->drag_offset().x, 20, 1e-9);
    EXPECT_NEAR(graph->drag_offset().y, 2, 1e-9);
    release(CPoint(p.x + 300, p.y - 300));
    const auto moved = positions(list);
    EXPECT_NEAR(moved[0].x, 20, 1e-9);
    EXPECT_NEAR(moved[2].x, 220, 1e-9);
    EXPECT_NEAR(moved[1].y, 12, 1e-9);
    EXPECT_NEAR(moved[2].y - moved[0].y, 5, 1e-9);
    // The other way: the minimum bounds.
    graph->fit();
    paint_all();
    press(pixel_of(moved[1]));
    drag_to(CPoint(-500, 900));
    // The points now start at x = 20 and y = 2. The minimum of -10 allows -30 in x, and the
    // minimum of -2 allows -4 in y.
    EXPECT_NEAR(graph->drag_offset().x, -30, 1e-9);
    EXPECT_NEAR(graph->drag_offset().y, -4, 1e-9);
    release(CPoint(-500, 900));
}

TEST_F(EditableGraphEditing, TheDragOffsetShowsAboveTheAxisAndGoesASecondAfterTheRelease)
{
    // The axis names and "labelShift" come from the library's texts, read when the graph is made.
    load_english_texts();
    // SetUp made its graph before the texts were loaded, so the graph is made again to pick them
    // up.
    make();
    set(list, true);
    graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
    const CPoint p = pixel_of({100, 10});
    click(p);
    // The pointer stays over the graph, so only the release's delay hides the offset.
    POINT screen{p.x, p.y};
    // The cursor position is kept in screen coordinates, while the mouse helpers take client
    // pixels.
    table.client_to_screen(graph->m_hWnd, screen);
    table.set_cursor_pos(screen);
    press(p);
    // The drag is purely horizontal, which is why the second offset is expected as 0.000.
    drag_to(CPoint(p.x + 40, p.y));
    const CORVAToolTipCtrl &tip = graph->m_tooltip;
    ASSERT_TRUE(tip.is_visible());
    const CORVAToolTipCtrl::tooltip_info &info = tip.last_info();
    EXPECT_EQ(info.tool_rect.left, graph->margin_left());
    EXPECT_EQ(info.tool_rect.top, graph->client_size().cy);
    // The first field is the heading; the other two hold the offsets in x and y under the names of
    // the axes.
    ASSERT_EQ(info.fields.size(), 3u);
    EXPECT_EQ(info.fields[0].value, L"Shift");
    CString dx;
    dx.Format(L"%.3f", graph->drag_offset().x);
    EXPECT_EQ(info.fields[1].name, L"Distance");
    EXPECT_EQ(info.fields[2].name, L"Elevation");
    EXPECT_EQ(info.fields[1].value, dx);
    EXPECT_EQ(info.fields[1].unit, L"m");
    EXPECT_EQ(info.fields[2].value, L"0.000");
    control_tests::save_png(tip.m_hWnd, "drag_offset");
    release(CPoint(p.x + 40, p.y));
    // 999 ms and then one more pin the delay to exactly 1000 ms after the release.
    table.advance(999);
    EXPECT_TRUE(tip.is_visible());
    table.advance(1);
    EXPECT_FALSE(tip.is_visible());
}

TEST_F(EditableGraphEditing, DeletionIsTheOwnersAndNeverInSegmentMode)
{
    click(pixel_of({100, 10}));
    owner.allow_delete = false;
    key(platform::VK_DELETE);
    // The owner was asked and refused, so the point stays selected and the next key press can ask
    // again.
    EXPECT_EQ(owner.count("delete"), 1);
    EXPECT_EQ(graph->selected().size(), 1u);
    owner.allow_delete = true;
    graph->SetEditFlags(2);
    key(platform::VK_DELETE);
    // The count is unchanged: with this flag value the key does not even reach the owner.
    EXPECT_EQ(owner.count("delete"), 1);
    graph->SetEditFlags(0);
    key(platform::VK_DELETE);
    EXPECT_EQ(owner.count("delete"), 2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(graph->selected().empty());

    graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_line);
    EXPECT_FALSE(graph->IsPointSelectMode());
    // With the middle point deleted, one segment from (0, 0) to (200, 5) is left, and its middle
    // is (100, 2.5).
    click(pixel_of({100, 2.5}));
    ASSERT_EQ(graph->selected().size(), 1u);
    // A selection entry is a pair of points; a second point that is not null marks a segment.
    EXPECT_NE(graph->selected().begin()->second, nullptr) << "a segment";
    key(platform::VK_DELETE);
    EXPECT_EQ(owner.count("delete"), 2);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(EditableGraphEditing, UndoAfterMovingThreePointsRestoresAndSelectsExactlyThese)
{
    select_all_three();
    const CPoint p = pixel_of({100, 10});
    press(p);
    drag_to(CPoint(p.x + 30, p.y + 25));
    release(CPoint(p.x + 30, p.y + 25));
    // The three points move as one step, with a single call before and a single call after it.
    EXPECT_EQ(owner.count("before"), 1);
    EXPECT_EQ(owner.count("after"), 1);
    // Without a real move the checks after the undo would pass even if it did nothing.
    ASSERT_NE(positions(list)[0].x, 0);
    // Empties the selection so that what is selected later can only come from the undo.
    graph->release_select_all();
    // A fourth point not touched by the move.
    list.emplace_back(new CORVAEditableGraphPointImpl(point_2<double>{300, 1}));
    // The added point at x = 300 must neither move nor become selected, hence the exact count of
    // three below.
    graph->Undo(owner.undo, true);
    const auto back = positions(list);
    EXPECT_EQ(back[0].x, 0);
    EXPECT_EQ(back[1].y, 10);
    EXPECT_EQ(back[2].x, 200);
    const auto chosen = selected_positions();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[2].x, 200);
    // One undo used up the whole record, so the drag had been stored as a single step.
    EXPECT_FALSE(owner.undo.can_undo());
    graph->Redo(owner.undo, false);
    EXPECT_NE(positions(list)[0].x, 0);
    EXPECT_EQ(graph->selected().size(), 3u);
}

TEST_F(EditableGraphEditing, TheInsertAndRemoveActionsReverseEachOther)
{
    CORVAUndoSession session;
    // This pointer keeps the point alive while it is out of the list, so the same object can be
    // recognised when it returns.
    editable_graph_point_ptr middle = *std::next(list.begin());
    CORVAEGraphUndoInsertPointImpl insert(*graph, list, middle);
    // Running the action takes the point out of the list and records the opposite action in the
    // session.
    insert(session);
    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(session.m_actions.size(), 1u);
    // Playing the recorded remove puts it back before its follower and selects it.
    CORVAUndoSession again;
    (*session.m_actions.front())(again);
    // The point returns as the same object and to its old place in the middle, not to the end.
    EXPECT_EQ(std::next(list.begin())->get(), middle.get());
    ASSERT_EQ(again.m_actions.size(), 1u);
    // The null stands in the place of the follower: with none to go before, the point is added at
    // the end.
    CORVAEGraphUndoRemovePointImpl last(
        *graph, list, editable_graph_point_ptr(new CORVAEditableGraphPointImpl(point_2<double>{9, 9})),
        nullptr);
    last(again);
    EXPECT_EQ(list.back()->point().x, 9);
}

TEST_F(EditableGraphEditing, CursorsFollowWhatLiesUnderTheMouse)
{
    // No button is down, so this is a plain mouse move that only updates what lies under the
    // pointer.
    drag_to(pixel_of({100, 10}));
    EXPECT_EQ(graph->hover().kind, hit::hit_point);
    EXPECT_TRUE(graph->on_setcursor(graph.get(), platform::HTCLIENT, platform::WM_MOUSEMOVE));
    EXPECT_TRUE(cursor_is(LoadBlackArrowCursor()));
    drag_to(pixel_of(on_segment));
    EXPECT_EQ(graph->hover().kind, hit::hit_line_seg);
    graph->on_setcursor(graph.get(), platform::HTCLIENT, platform::WM_MOUSEMOVE);
    EXPECT_TRUE(cursor_is(LoadPointSelectorCursor()));
    click(pixel_of({100, 10}));
    // The click selected the point. Moving over it again updates the hover state, and the cursor
    // changes from the arrow to the mover.
    drag_to(pixel_of({100, 10}));
    graph->on_setcursor(graph.get(), platform::HTCLIENT, platform::WM_MOUSEMOVE);
    EXPECT_TRUE(cursor_is(LoadPointMoverOffCursor()));
    graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_pan);
    graph->on_setcursor(graph.get(), platform::HTCLIENT, platform::WM_MOUSEMOVE);
    // The pointer is still over the selected point, but in pan mode the mode alone decides the
    // cursor.
    EXPECT_TRUE(cursor_is(LoadGripOffCursor()));
    // Panning moves the data with the mouse.
    const double x = graph->origin().x;
    press(CPoint(200, 150));
    drag_to(CPoint(180, 150));
    release(CPoint(180, 150));
    // Pulling the data 20 pixels to the left brings later x values to the left edge, so the origin
    // grows.
    EXPECT_GT(graph->origin().x, x);
    // Escape releases the selection; the arrows move the view by a tenth of the pitch.
    const double before = graph->origin().x;
    key(platform::VK_RIGHT);
    EXPECT_NEAR(graph->origin().x - before, graph->pitch().x / 10, 1e-9);
    key(platform::VK_ESCAPE);
    EXPECT_TRUE(graph->selected().empty());
}
} // namespace
} // namespace ORVA::egraph_tests

namespace ORVA::egraph_tests
{
namespace
{
// Holds the same three points for tests of scrolling, zooming and linked views. The owner's record
// is not cleared in SetUp, so a test that counts calls here has to clear it first.
class EditableGraphViewInput : public EditableGraphTest
{
protected:
    void SetUp() override
    {
        make();
        set(list, true);
        graph->set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
    }
    editable_graph_points list = make_points({{0, 0}, {100, 10}, {200, 5}});
};

TEST_F(EditableGraphViewInput, ADragPastTheRightEdgeScrollsByAFifthOfTheOvershoot)
{
    const CPoint p = pixel_of({200, 5});
    click(p);
    press(p);
    const CRect g = graph->screen_graph_area();
    drag_to(CPoint(g.right + 50, p.y));
    const ORVAEGraphDrawContext ctx(*graph);
    // 50 pixels past the edge give a step of 10 pixels, expressed in data units. It is computed
    // before the timer runs, while the view is still the old one.
    const double step = (graph->p2g_x(ctx, g.right + 50) - graph->p2g_x(ctx, g.right)) / 5;
    const double before = graph->origin().x;
    // The core's timers wait at least 10 ms.
    table.advance(10);
    // Advancing the clock and then running what waits delivers one tick, so the origin moves by
    // exactly one step.
    table.run_waiting();
    EXPECT_NEAR(graph->origin().x - before, step, 1e-9);
    // Back inside, the timer stops and the view stays.
    drag_to(CPoint(g.right - 10, p.y));
    table.advance(10);
    table.run_waiting();
    EXPECT_FALSE(graph->m_auto_scrolling);
    const double settled = graph->origin().x;
    table.advance(30);
    table.run_waiting();
    // Another 30 ms would be room for several ticks; an unchanged origin shows that none came.
    EXPECT_EQ(graph->origin().x, settled);
    release(CPoint(g.right - 10, p.y));
    // The release is left of the edge on screen, but the view has scrolled, so the point still
    // ends beyond its old x of 200.
    EXPECT_GT(list.back()->point().x, 200);
}

// Exposes where a segment click inserts.
class insert_probe : public CORVAEditableGraphCtrl
{
public:
    using CORVAEditableGraphCtrl::CORVAEditableGraphCtrl;
    using CORVAEditableGraphCtrl::insert_position;
};

TEST(EditableGraphInsertion, EndsOnOnePixelInsertAtTheClickOrAtTheCommonPosition)
{
    recording_owner owner;
    insert_probe probe(owner);
    // Origin and scale are set by hand, so no window or drawing is needed. One pixel is one unit,
    // and row 277 of 300 means y = 300 - 277 = 23.
    probe.m_origin = {0, 0};
    probe.m_scale = {1, 1};
    ORVAEGraphDrawContext ctx;
    ctx.graph_rect = CRect(0, 0, 400, 300);
    ORVAEditableGraphHittestInfo hit;
    hit.kind = ORVAEditableGraphHittestInfo::hit_line_seg;
    // 0.2 and 0.4 both round up to pixel 1: the ends coincide in pixels but not in data.
    hit.first = new CORVAEditableGraphPointImpl(point_2<double>{10.2, 20});
    hit.second = new CORVAEditableGraphPointImpl(point_2<double>{10.4, 20});
    // Ends on one pixel give no direction for a perpendicular. Their data still differ, so the
    // click's own position (14, 23) is used.
    const point_2<double> at_click = probe.insert_position(ctx, hit, CPoint(14, 277));
    EXPECT_EQ(at_click.x, 14);
    EXPECT_EQ(at_click.y, 23);
    hit.second = new CORVAEditableGraphPointImpl(point_2<double>{10.2, 20});
    // Here both ends are equal in the data too, and the new point takes their common position
    // whatever the click was.
    const point_2<double> at_start = probe.insert_position(ctx, hit, CPoint(14, 277));
    EXPECT_EQ(at_start.x, 10.2);
    EXPECT_EQ(at_start.y, 20);
    // A horizontal segment: straight below the click.
    hit.first = new CORVAEditableGraphPointImpl(point_2<double>{0, 50});
    hit.second = new CORVAEditableGraphPointImpl(point_2<double>{100, 50});
    // Row 247 is y = 53, three units above the segment at 50; the foot keeps the click's x of 30.
    const point_2<double> foot = probe.insert_position(ctx, hit, CPoint(30, 247));
    EXPECT_NEAR(foot.x, 30, 1e-9);
    EXPECT_NEAR(foot.y, 50, 1e-9);
}

TEST_F(EditableGraphViewInput, ALinkedGraphFollowsPansAndTakesTheWheelOfItsSecondary)
{
    recording_owner other_owner;
    CORVAEditableGraphCtrl primary(other_owner);
    ASSERT_TRUE(
        primary.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), host.get(), 78));
    editable_graph_points other = make_points({{0, 1}, {200, 2}});
    primary.set_edit_data(&other, nullptr, true, true);
    graph->set_link_ctrl(&primary, false);
    // Only the secondary is fitted; the primary has to take over both its x origin and its x
    // scale.
    graph->fit();
    EXPECT_EQ(primary.origin().x, graph->origin().x);
    EXPECT_EQ(primary.scale().x, graph->scale().x);
    // The secondary's wheel zooms the primary, which has no link back.
    CPoint at = graph->graph_center();
    // Wheel messages carry screen coordinates, unlike the other mouse positions used here.
    graph->ClientToScreen(&at);
    EXPECT_TRUE(graph->on_mouse_wheel(0, -120, at));
    // One notch backwards divides the scale by the square root of 2, so two notches would halve
    // it. The secondary's own base scale stays at 1.
    EXPECT_NEAR(primary.base_scale(), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(graph->base_scale(), 1.0);
    // An arrow key pans the secondary and the primary follows.
    key(platform::VK_LEFT);
    EXPECT_EQ(primary.origin().x, graph->origin().x);
    EXPECT_EQ(graph->GetPointIndex(pixel_of({100, 10})), 1u);
    // A position with no point under it gives the largest size_t, so callers must compare with
    // that value before using the index.
    EXPECT_EQ(graph->GetPointIndex(CPoint(2, 2)), static_cast<size_t>(-1));
    // The primary is a local object and ends before the fixture's graph, so the link is removed
    // first.
    graph->set_link_ctrl(nullptr, false);
    primary.DestroyWindow();
}
} // namespace
} // namespace ORVA::egraph_tests
