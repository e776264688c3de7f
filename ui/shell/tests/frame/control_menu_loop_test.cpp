// A menu opened over a custom-drawn control pauses the main frame's 3-D view until it closes.
#include "frame_fixture.h"

#include <orva/ui/control_base.h>

namespace ORVA::shell_tests
{
namespace
{
// Sends menu-loop messages to a child control and reads from calls() whether the main frame turned
// them into the view's live rendering going off and on. The one test walks through three states in
// turn: a host that reports no view, a host that reports one, and an application without a main
// window. The control has just what creation needs, a class registered in its constructor and a
// flat grey fill.
class plain_control : public CORVAControlBase
{
public:
    plain_control() { register_class(); }
    const wchar_t *class_name() const override { return L"ORVATestPlainControl"; }
    void draw_control(CORVAMemDC &dc) const override
    {
        dc.FillSolidRect(0, 0, client_size().cx, client_size().cy, platform::ui::RGB(200, 200, 200));
    }
};

using ControlMenuLoopTest = FrameTest;

TEST_F(ControlMenuLoopTest, AMenuLoopOverAControlPausesTheViewOnlyWhenThereIsOne)
{
    ASSERT_TRUE(open());
    plain_control control;
    ASSERT_TRUE(control.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 40, 20), frame.get(), 77));
    calls().clear();
    control.SendMessage(platform::WM_ENTERMENULOOP, 1);
    control.SendMessage(platform::WM_EXITMENULOOP, 1);
    EXPECT_TRUE(calls().empty()) << "a frame without a view: nothing happens";

    ASSERT_NE(view, nullptr);
    // Being non-null is all that matters here, since the pointer only tells that a view exists; it
    // must not be dereferenced.
    view->shown_view = reinterpret_cast<view3d *>(view);
    control.SendMessage(platform::WM_ENTERMENULOOP, 1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0], L"view live off");
    control.SendMessage(platform::WM_EXITMENULOOP, 1);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1], L"view live on");
    view->shown_view = nullptr;

    // Without a main frame: nothing.
    app.m_pMainWnd = nullptr;
    control.SendMessage(platform::WM_ENTERMENULOOP, 1);
    EXPECT_EQ(calls().size(), 2u);
}
} // namespace
} // namespace ORVA::shell_tests
