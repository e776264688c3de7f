// The ready-made edit procedures on a project item, through a listener that records its calls and
// what it saw of the tool and the hidden drawing when it was called.
#include "tool_runner.h"

#include <orva/scene/gls_polyline.h>
#include <orva/ui/edit_handlers.h>
#include <orva/ui/property_ctrl.h>

#include "test_project.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using tool_test::tool_fixture;
using project_test::test_layer;
using project_test::test_project;

namespace
{
// Stands in for the listeners of all the edit handlers. Each test starts a handler through the
// manager, drives its tool with mouse and key messages, and then checks what was recorded here.
// The overloads all pass through seen(), so count, item, parameter and state are taken alike for
// each kind of edit, and only the points differ in shape. The count is not reset between tools
// started in one test.
struct recording_listener : IORVAEditLocationListener, IORVAEditRectangleListener, IORVALineSegListener,
                            IORVAMeasureListener
{
    CORVAHandlerMgr *mgr = nullptr;
    gls_polyline *drawing = nullptr;
    int calls = 0;
    void *param = nullptr;
    CORVAProjectItemImpl *item = nullptr;
    latlon_line_t points;
    bool tool_running = false;
    bool drawing_visible = false;

    // Samples the manager and the drawing during the callback itself. Once the key message has
    // returned, the tool is gone and the drawing is back whatever the order was, so only a
    // snapshot taken here can show it. tool_running is false both with no active controller and
    // with one that has already terminated.
    void seen(CORVAProjectItemImpl *i, void *p)
    {
        ++calls;
        item = i;
        param = p;
        tool_running = mgr->active_controller() != nullptr && !mgr->active_controller()->is_terminated();
        drawing_visible = drawing != nullptr && drawing->is_visible();
    }
    void OnEditFinished(CORVAProjectItemImpl *i, void *p, const latlon &location) override
    {
        seen(i, p);
        points = {location};
    }
    // One override serves each base interface that declares this signature. The four corners of an
    // edited rectangle arrive here, as does a measured line.
    void OnEditFinished(CORVAProjectItemImpl *i, void *p, const latlon_line_t &line) override
    {
        seen(i, p);
        points = line;
    }
    void OnEditFinished(CORVAProjectItemImpl *i, void *p, const latlon &a, const latlon &b) override
    {
        seen(i, p);
        points = {a, b};
    }
};

// Wires the listener to the manager and to a drawing that stands for the item's own picture. The
// handlers receive that drawing through object(), hide it while their tool runs and show it again
// at the end.
class EditHandlers : public tool_fixture
{
protected:
    EditHandlers()
    {
        listener.mgr = &mgr;
        drawing.create();
        drawing.set_line(view, at(100, 100), at(200, 200));
        listener.drawing = &drawing;
    }

    glsVisibilityObject object() const { return glsVisibilityObject(drawing); }
    // A recognisable pointer value that is only compared, never dereferenced.
    static void *tag() { return reinterpret_cast<void *>(0x1234); }

    test_project project{module, L"Study"};
    // Initialised from project, so it must stay declared after it.
    CORVAProjectItemImpl *layer = project.add_layer(L"Rivers");
    gls_polyline drawing;
    recording_listener listener;
};
} // namespace

TEST_F(EditHandlers, ConfirmedRectangleReportsOnceAfterTheToolAndWithTheDrawingBack)
{
    const latlon_line_t box{at(100, 400), at(500, 400), at(500, 100), at(100, 100)};
    ASSERT_TRUE(mgr.start(new CORVAEditRectangleHandler(layer, &listener, tag(), L"Resize", box, object(), 1,
                                                        shape_line_style{}, 1, 0)));
    EXPECT_EQ(guidance(), L"Resize\nenterToConfirm") << "the handler's text, then the tool's";
    EXPECT_FALSE(drawing.is_visible()) << "hidden while the tool shows its copy";
    EXPECT_EQ(CORVAEditRectangleHandler::ActiveItemPtr(mgr), layer);
    EXPECT_EQ(CORVAEditLocationHandler::ActiveItemPtr(mgr), nullptr) << "another handler class";
    EXPECT_EQ(CORVAEditRectangleHandler::ActiveListenerParam(mgr), tag());
    // Takes the right edge, x 500 between y 100 and 400, at its middle and moves it 50 pixels
    // right. Corner 1 began at (500, 400), so its longitude must become that of x 550. The row
    // passed to at() below plays no part in a longitude.
    drag(500, 250, 550, 250);
    key(platform::VK_RETURN);
    EXPECT_EQ(listener.calls, 1);
    // Both flags were stored inside the callback, so together they prove the order: tool ended,
    // drawing shown, then listener called.
    EXPECT_FALSE(listener.tool_running);
    EXPECT_TRUE(listener.drawing_visible);
    EXPECT_EQ(listener.item, layer);
    EXPECT_EQ(listener.param, tag());
    ASSERT_EQ(listener.points.size(), 4u);
    EXPECT_EQ(listener.points[1].longitude, at(550, 0).longitude);
    EXPECT_EQ(CORVAEditRectangleHandler::ActiveHandler(mgr), nullptr);
}

TEST_F(EditHandlers, EscapeReportsNothingAndShowsTheDrawingAgain)
{
    // This constructor takes a line to start from, so there is something to report; Escape must
    // still leave the listener uncalled.
    ASSERT_TRUE(mgr.start(new CORVAMeasureHandler(layer, &listener, nullptr, L"Measure", 0,
                                                  latlon_line_t{at(1, 1), at(2, 2)}, object(), shape_line_style{},
                                                  {1, 1, 1, 1}, {0, 0, 0, 1}, false, 0, 0, false, 0, 1, 0)));
    EXPECT_FALSE(drawing.is_visible());
    key(platform::VK_ESCAPE);
    EXPECT_EQ(mgr.active_handler(), nullptr);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_TRUE(drawing.is_visible());
}

TEST_F(EditHandlers, MeasureReportsItsLineAfterTheTool)
{
    ASSERT_TRUE(mgr.start(new CORVAMeasureHandler(layer, &listener, nullptr, L"Measure", 0, shape_line_style{},
                                                  {1, 1, 1, 1}, {0, 0, 0, 1}, false, 0, 0, false, 0, 1, 0)));
    press(10, 10);
    press(50, 10);
    release(50, 10);
    key(platform::VK_RETURN);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FALSE(listener.tool_running);
    EXPECT_EQ(listener.points, (latlon_line_t{at(10, 10), at(50, 10)}));
}

TEST_F(EditHandlers, LocationAndSegmentEditsReportTheirPoints)
{
    ASSERT_TRUE(mgr.start(new CORVAEditLocationHandler(layer, &listener, nullptr, L"Where", shape_marker_style{},
                                                       false, false, nullptr)));
    // The query is made per handler class: it gives null while a handler of a different class is
    // active, even though that handler has an item.
    EXPECT_EQ(CORVAEditRectangleHandler::ActiveItemPtr(mgr), nullptr);
    EXPECT_EQ(CORVAEditLocationHandler::ActiveItemPtr(mgr), layer);
    // Finished without a click: the null initial position stands as (0, 0).
    send(platform::WM_LBUTTONDBLCLK, 0, platform::MAKELPARAM(20, 20));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.points, (latlon_line_t{latlon(0, 0)}));

    ASSERT_TRUE(mgr.start(new CORVALineSegHandler(layer, &listener, nullptr, L"Section", shape_line_style{},
                                                  {L"from"}, {L"to"}, nullptr)));
    EXPECT_EQ(guidance(), L"Section\nfrom") << "the tool's guidance is set before it starts";
    press(10, 10);
    press(60, 30);
    key(platform::VK_RETURN);
    // The count runs on from the location edit above, so the segment edit adds one call, not two.
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(listener.points, (latlon_line_t{at(10, 10), at(60, 30)}));
}

TEST_F(EditHandlers, AnItemOfNoProjectEndsTheHandlerWithoutACall)
{
    // The item is built with a null project. The smart pointer keeps it alive to the end of the
    // test, past the handler that was given its raw address.
    intrusive_ptr<CORVAProjectItemImpl> loose(new test_layer(nullptr, L"Loose"));
    mgr.start(new CORVAEditLocationHandler(loose.get(), &listener, nullptr, L"Where", shape_marker_style{}, true,
                                           false, nullptr));
    EXPECT_EQ(mgr.active_handler(), nullptr);
    EXPECT_EQ(mgr.active_controller(), nullptr);
    // A click after the end must find no tool left that could still report a location.
    press(10, 10);
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(EditHandlers, ThePropertyGridShowingTheItemIsRepaintedAtStartAndEnd)
{
    CORVAPropertyCtrl grid;
    ASSERT_TRUE(grid.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 200, 200), CWnd::FromHandle(window),
                            100));
    project.SetPropCtrl(&grid);
    CORVAProjectItemImpl *other = project.add_layer(L"Roads");
    // The edit is on layer in both rounds and only the item in the grid changes, so a repaint is
    // expected in the first round and none in the second.
    for (CORVAProjectItemImpl *shown : {layer, other})
    {
        SCOPED_TRACE(shown == layer ? "the item shown" : "another item shown");
        grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(shown));
        // Showing a property may itself ask for a repaint. Delivering the posted messages first
        // clears it, so that a paint pending later can only come from the handler.
        deliver_posted();
        ASSERT_FALSE(table.paint_pending(grid.m_hWnd));
        ASSERT_TRUE(mgr.start(new CORVAEditLocationHandler(layer, &listener, nullptr, L"Where", shape_marker_style{},
                                                           false, false, nullptr)));
        EXPECT_EQ(table.paint_pending(grid.m_hWnd), shown == layer);
        // Clears the repaint made at the start, otherwise the check after Escape would pass
        // without the end asking for one of its own.
        deliver_posted();
        key(platform::VK_ESCAPE);
        EXPECT_EQ(mgr.active_handler(), nullptr);
        EXPECT_EQ(table.paint_pending(grid.m_hWnd), shown == layer);
    }
    // The grid is a local and dies before the fixture's project, which was given its address, so
    // the project has to let go of it first.
    project.ClearPropCtrl();
    grid.DestroyWindow();
}
