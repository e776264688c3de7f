// What the editable graph tests share: an owner that records every call and decides insertions
// and deletions as a test sets it, point lists from coordinates, and a fixture with the control
// in a 400 x 300 window.
#pragma once

#include <orva/path_conf.h>
#include <orva/ui/editable_graph.h>
#include <orva/ui/view_resources.h>

#include "control_test_support.h"
#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ORVA::egraph_tests
{
// The library's English texts (axis names, dialog texts).
inline void load_english_texts()
{
    const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
    const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
    // The folder is set before the resource manager is initialised. If the ASSERT that follows
    // fails, it records the failure and leaves just this helper, so the calling test goes on
    // running.
    CPathConf::InitLangSpecificConfigPath(folder, folder);
    ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
}

inline editable_graph_points make_points(std::initializer_list<point_2<double>> coordinates)
{
    // Each call creates new point objects, so moving a point in one list cannot change another
    // list built from the same coordinates.
    editable_graph_points list;
    for (const auto &c : coordinates)
        list.emplace_back(new CORVAEditableGraphPointImpl(c));
    return list;
}

inline std::vector<point_2<double>> positions(const editable_graph_points &list)
{
    // The coordinates are copied out, so a result taken before a move still holds the old
    // positions after it.
    std::vector<point_2<double>> out;
    for (const auto &p : list)
        out.push_back(p->point());
    return out;
}

// Records the calls by name; inserts in front of the given point and deletes when allowed.
class recording_owner : public IORVAEditableGraph
{
public:
    void OnGraph_ScaleChanged(double scale) override
    {
        calls.push_back("scale");
        last_scale = scale;
    }
    void OnGraph_SelectionChanged(bool, editable_graph_selection &) override { calls.push_back("selection"); }
    // Each move becomes one undo step of the owner's manager.
    void OnGraph_BeforeMovePoints(const editable_graph_selection &selection) override
    {
        // The call is recorded before the check for a control, so a move shows in the log even
        // when no undo step can be made.
        calls.push_back("before");
        if (ctrl == nullptr)
            return;
        // All selected points go into one session, so a drag of several points is taken back by a
        // single undo. The records are made in this callback because the points still have their
        // old positions.
        CORVAUndoSession session;
        for (const auto &entry : selection)
            session.add(new CORVAEGraphUndoMovePointImpl(*ctrl, entry.first));
        undo.commit(session, false);
    }
    void OnGraph_AfterMovePoints(const editable_graph_selection &) override { calls.push_back("after"); }
    editable_graph_point_ptr OnGraph_InsertPoint(const editable_graph_point_ptr &point,
                                                 const point_2<double> &position) override
    {
        calls.push_back("insert");
        // The position is kept even if the insertion is then refused, so a test can check where
        // the control wanted the point. A null result is the refusal.
        inserted_at = position;
        if (!allow_insert || list == nullptr)
            return nullptr;
        // The point is looked up by its pointer, not its coordinates. One that is not in the list
        // gives end(), and the new point is then appended.
        auto it = std::find(list->begin(), list->end(), point);
        editable_graph_point_ptr p(new CORVAEditableGraphPointImpl(position));
        list->insert(it, p);
        return p;
    }
    bool OnGraph_DeletePoints(const editable_graph_selection &selection) override
    {
        calls.push_back("delete");
        if (!allow_delete || list == nullptr)
            return false;
        for (const auto &entry : selection)
            list->remove(entry.first);
        return true;
    }
    void OnGraph_DrawPoints(ORVAEGraphDrawContext &ctx, const editable_graph_point_ptr &, const CPoint &pixel,
                            bool) const override
    {
        ctx.DrawPoint(pixel);
    }
    void OnGraph_Draw(ORVAEGraphDrawContext &) const override {}
    void OnGraph_PointsChanged() override { calls.push_back("points"); }
    bool OnGraph_GetPointLineStyle(const editable_graph_point_ptr &, shape_line_style &) const override
    {
        return false;
    }
    void OnGraph_GetRightDataRange(CValueRange<double> &range) override
    {
        // Without a range set by the test, the control's own value is left untouched.
        if (right_range)
            range = *right_range;
    }
    void OnGraph_DrawRightData(ORVAEGraphDrawContext &) const override {}
    // The bounds stay as they came in; the call is just counted. The callback is const, which is
    // why the counter is mutable.
    void OnGraph_GetExtDataBounds(rect_2<double> &) const override { ++ext_bounds_asked; }
    bool OnGraph_GetXAxisText(CString &, double) const override { return false; }
    bool OnGraph_GetYAxisText(CString &, double) const override { return false; }
    void OnGraph_MouseMove(const CPoint &, const point_2<double> &) override {}

    int count(const std::string &name) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }

    std::vector<std::string> calls;
    mutable int ext_bounds_asked = 0;
    double last_scale = 0;
    bool allow_insert = true;
    bool allow_delete = true;
    point_2<double> inserted_at{0, 0};
    // Not owned. It stays null until set() runs, and until then insertions and deletions are
    // refused whatever the two flags say.
    editable_graph_points *list = nullptr;
    CORVAEditableGraphCtrl *ctrl = nullptr;
    CORVAUndoManager undo;
    std::optional<CValueRange<double>> right_range;
};

// A test calls make() first and then set(), which gives the same list to the control and the
// owner. Points that the owner inserts or deletes are therefore in the list the control shows.
class EditableGraphTest : public control_tests::ControlTest
{
protected:
    // The control goes before the lists of a derived fixture that it shows.
    void TearDown() override { graph.reset(); }
    void make(int width = 400, int height = 300)
    {
        graph = std::make_unique<CORVAEditableGraphCtrl>(owner);
        ASSERT_TRUE(graph->create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, width, height),
                                  host.get(), 77));
        // The owner needs the control to build undo records, and it gets the address once the
        // window has been created.
        owner.ctrl = graph.get();
        paint_all();
    }
    void set(editable_graph_points &list, bool fit = true)
    {
        owner.list = &list;
        graph->set_edit_data(&list, nullptr, fit, true);
        paint_all();
        // Cleared last, so that the calls made by setting and painting the data do not count in a
        // test. The count of bounds queries is kept.
        owner.calls.clear();
    }
    // A new context is built each time, so the pixel matches the window's size and scale at the
    // moment of the call.
    CPoint pixel_of(const point_2<double> &p) const { return graph->g2p(ORVAEGraphDrawContext(*graph), p); }
    void press(const CPoint &p, unsigned keys = 0)
    {
        send_mouse(*graph, platform::WM_LBUTTONDOWN, p.x, p.y, keys);
    }
    void release(const CPoint &p, unsigned keys = 0)
    {
        send_mouse(*graph, platform::WM_LBUTTONUP, p.x, p.y, keys);
    }
    void drag_to(const CPoint &p, unsigned keys = 0)
    {
        send_mouse(*graph, platform::WM_MOUSEMOVE, p.x, p.y, keys);
    }
    void click(const CPoint &p, unsigned keys = 0)
    {
        press(p, keys);
        release(p, keys);
    }
    void key(int vk)
    {
        // The key is posted and the queue is run straight away, so its effects are complete when
        // the helper returns.
        table.post(graph->m_hWnd, platform::WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        table.run_waiting();
    }
    std::vector<point_2<double>> selected_positions() const
    {
        std::vector<point_2<double>> out;
        for (const auto &entry : graph->selected())
            out.push_back(entry.first->point());
        // Sorted by x, so a test need not know the order in which the selection stores its points.
        // Points with equal x may come in either order.
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
        return out;
    }

    // Declared before the control that is constructed with it, so it is also destroyed after it.
    recording_owner owner;
    std::unique_ptr<CORVAEditableGraphCtrl> graph;
};
} // namespace ORVA::egraph_tests
