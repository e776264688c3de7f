// Tool panes on the headless frame: the stacking of open, minimised and closed dialogs, the
// scroll range and its clamping, the close button's press and release, dialogs that may not be
// closed, keeping a tabbed-to control in view, fitting a floating pane, and pictures of it.
#include "frame_fixture.h"

#include <orva/ui/tool_pane.h>

namespace ORVA::shell_tests
{
namespace
{
// A scriptable dialog: the constructor fixes its id and whether it may close, and the overridden
// callbacks append a line to events, so a test can check both which callbacks ran and their order.
class tool_dialog : public CORVAToolPaneDialog
{
public:
    tool_dialog(unsigned id, const wchar_t *caption, bool closable = true)
        : CORVAToolPaneDialog(id, caption), m_id(id), m_closable(closable)
    {
    }
    // With fail set, the short circuit returns false before Create runs, so no window exists for
    // this dialog and the pane sees a creation failure.
    bool CreatePaneDialog(CWnd *parent) override { return !fail && Create(m_id, parent); }
    bool AllowClose() const override { return m_closable; }
    void OnShowDialog(bool from_closed) override { events.push_back(from_closed ? L"show from closed" : L"show"); }
    void OnCloseDialog() override { events.push_back(L"close"); }
    // The focus flag becomes a suffix: EndEdit(1004, true) records "end 1004 focus", EndEdit(1003,
    // false) just "end 1003".
    void EndEdit(int id, bool focus) override { events.push_back(L"end " + std::to_wstring(id) + (focus ? L" focus" : L"")); }
    void CancelEdit(int id) override { events.push_back(L"cancel " + std::to_wstring(id)); }
    std::vector<std::wstring> events;
    bool fail = false;

private:
    unsigned m_id;
    bool m_closable;
};

class tool_pane final : public CORVAToolPane
{
public:
    using CORVAToolPane::CORVAToolPane;
    PaneLayoutInfo LayoutInfo() const override { return 0; }
    bool make() { return Create(L"Tools", CRect(0, 0, 220, 300), platform::WS_CHILD | platform::WS_VISIBLE | CBRS_LEFT, 0, true, 0, 0); }
};

class ToolPaneTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        module = add(L"x", x_commands(), x_resources());
        pane = std::make_unique<tool_pane>(*module);
    }
    void TearDown() override
    {
        // The pane refers to the module and holds the dialogs added to it, so it goes first, while
        // the base fixture is still up and the depth and width members still exist.
        pane.reset();
        FrameTest::TearDown();
    }
    // The frame with the pane and its dialogs, the posted layouts done.
    void make(std::initializer_list<tool_dialog *> dialogs, bool expect = true)
    {
        // Dialogs are added before the pane has a window; their own windows are made later,
        // through CreatePaneDialog, as part of the pane's creation.
        for (tool_dialog *d : dialogs)
            pane->AddDialog(d);
        // Creation is deferred to the module's hook, so the pane is made while the frame is being
        // opened. The expected result is captured by value because the hook outlives this call.
        module->on_create = [this, expect] { EXPECT_EQ(pane->make(), expect); };
        // A failed ASSERT here returns from this helper, not from the test that called it.
        ASSERT_TRUE(open());
        pump();
    }
    // Floats the pane with an inner window of the given client height.
    void float_pane(int client_height)
    {
        // The first rectangle sizes the outer window, borders included, so the inner client height
        // is measured after the layout and the outer height corrected by the difference. With 120
        // wanted and 90 measured, the outer height goes from 120 to 150.
        pane->FloatPane(CRect(300, 200, 560, 200 + client_height));
        pump();
        CRect outer, inner;
        pane->host_window()->GetWindowRect(&outer);
        impl().GetClientRect(&inner);
        pane->host_window()->SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height() + client_height - inner.Height(),
                                          platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        pump();
    }
    CORVAToolPaneImpl &impl() const { return pane->impl(); }
    int client_height() const
    {
        CRect r;
        impl().GetClientRect(&r);
        return r.Height();
    }
    // Window position in the inner window's client coordinates. Scrolling moves the dialogs, so a
    // top above the visible part comes out negative.
    CRect rect_in_impl(const CWnd &w) const
    {
        CRect r;
        w.GetWindowRect(&r);
        impl().ScreenToClient(&r);
        return r;
    }
    platform::ui::SCROLLINFO scroll()
    {
        platform::ui::SCROLLINFO info;
        info.fMask = platform::SIF_ALL;
        table.get_scroll_info(impl().m_hWnd, platform::SB_VERT, info);
        return info;
    }
    // Takes a client point of the inner window, moves the simulated cursor there and then sends
    // the message, so that the cursor position and the message agree. The point is packed with y
    // in the high word: (20, 200) becomes 200 * 65536 + 20, which holds for coordinates that are
    // not negative.
    void mouse(unsigned message, CPoint p)
    {
        POINT screen = p;
        impl().ClientToScreen(&screen);
        table.set_cursor_pos(screen);
        impl().SendMessage(message, message == platform::WM_LBUTTONDOWN ? platform::MK_LBUTTON : 0, (p.y << 16) | p.x);
    }
    int height(const CWnd &w) const
    {
        CRect r;
        w.GetWindowRect(&r);
        return r.Height();
    }

    // Not owned here; set again by SetUp for each test.
    test_module *module = nullptr;
    std::unique_ptr<tool_pane> pane;
    // Declared after the pane, so they would be destroyed before it if TearDown did not reset the
    // pane first.
    tool_dialog depth{1901, L"Depth and velocity"}, width{1902, L"Widths"};
};

// Closed dialogs take no room at all, not even a caption, so the content size is zero in both
// directions.
TEST_F(ToolPaneTest, AllClosedIsAnEmptyFaceWithoutScrollRange)
{
    make({&depth, &width});
    EXPECT_EQ(impl().ContentSize(), CSize(0, 0));
    EXPECT_EQ(scroll().nMax, 0);
    EXPECT_EQ(impl().ScrollPos(), 0);
    EXPECT_FALSE(depth.IsWindowVisible());
    // Painting is forced before the pixel is read; otherwise the sample could come from a window
    // not yet drawn.
    table.update_window(impl().m_hWnd);
    CRect client;
    impl().GetClientRect(&client);
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateWindowDC(impl().m_hWnd));
    EXPECT_EQ(dc.GetPixel(client.Width() / 2, client.Height() / 2), table.sys_color(platform::COLOR_BTNFACE));
    EXPECT_TRUE(write_window_png(table, pane->m_hWnd, "ToolPaneTest.AllClosed"));
}

// A minimised dialog still contributes its caption to the stack, while an open one contributes
// caption and height.
TEST_F(ToolPaneTest, OpenAndMinimisedDialogsStackUnderTheirCaptions)
{
    make({&depth, &width});
    const int caption = impl().CaptionHeight();
    EXPECT_EQ(caption, table.sys_metric(platform::SM_CYCAPTION));
    depth.Show(false);
    width.Minimize();
    // The callbacks are checked before pump because they run inside Show itself, whereas window
    // visibility and position change with the posted layout.
    EXPECT_EQ(depth.events, std::vector<std::wstring>{L"show from closed"});
    EXPECT_TRUE(width.events.empty()) << "minimising has no callback";
    pump();
    EXPECT_TRUE(depth.IsWindowVisible());
    EXPECT_FALSE(width.IsWindowVisible());
    EXPECT_EQ(rect_in_impl(depth).top, caption);
    // Two captions but one dialog height: with captions of 20 and a dialog of 100 the content is
    // 140 high.
    EXPECT_EQ(impl().ContentSize().cy, 2 * caption + height(depth));
    EXPECT_EQ(impl().ContentSize().cx, depth.OriginalSize().cx);
    // The second caption, below the open dialog, toggles its dialog on a double click.
    const int second = 2 * caption + height(depth) - caption / 2;
    // The y value is the middle of the second caption. With the same 20 and 100 it is 130, inside
    // the caption's 120 to 140.
    impl().SendMessage(platform::WM_LBUTTONDBLCLK, 0, (second << 16) | 20);
    EXPECT_EQ(width.State(), CORVAToolPaneDialog::opened);
    // Coming back from minimised reports "show"; "show from closed" is kept for a dialog that was
    // closed.
    EXPECT_EQ(width.events, std::vector<std::wstring>{L"show"});
    pump();
    EXPECT_EQ(rect_in_impl(width).top, 2 * caption + height(depth));
    impl().SendMessage(platform::WM_LBUTTONDBLCLK, 0, ((caption / 2) << 16) | 20);
    EXPECT_EQ(depth.State(), CORVAToolPaneDialog::minimized);
    pump();
    // The first dialog is now reduced to its caption, so the second moves up to just below both
    // captions.
    EXPECT_EQ(rect_in_impl(width).top, 2 * caption);
    // Showing an open dialog again changes nothing; Enter and Escape go to the edits.
    width.Show(false);
    EXPECT_EQ(width.events.size(), 1u);
    width.GetDlgItem(1003)->SetFocus();
    // OK is called on the dialog and Cancel on the inner window, yet both end at the edit that has
    // the focus, 1003. The call order explains why "end" is the last entry but one.
    width.OnOK();
    impl().OnCancel();
    EXPECT_EQ(width.events.back(), L"cancel 1003");
    EXPECT_EQ(width.events[width.events.size() - 2], L"end 1003");
    width.OnEnKillFocusEdit(1004);
    EXPECT_EQ(width.events.back(), L"end 1004 focus");
}

// Both dialogs are opened in a pane 120 high so that the content is taller than the client area,
// and the largest position is content height minus client height.
TEST_F(ToolPaneTest, ScrollingClampsToTheContent)
{
    make({&depth, &width});
    depth.Show(false);
    width.Show(false);
    float_pane(120);
    const int client = client_height();
    const int largest = impl().ContentSize().cy - client;
    // Guards the steps below: a range above 30 leaves room for the 10 pixel line and wheel steps
    // without hitting the end.
    ASSERT_GT(largest, 30);
    EXPECT_EQ(scroll().nMax, impl().ContentSize().cy);
    EXPECT_EQ(static_cast<int>(scroll().nPage), client);
    impl().SendMessage(platform::WM_VSCROLL, platform::SB_LINEDOWN);
    EXPECT_EQ(impl().ScrollPos(), 10);
    impl().SendMessage(platform::WM_VSCROLL, platform::SB_PAGEDOWN);
    // A page is half the client height, added to the 10 already scrolled. At a height of 120 that
    // is 10 + 60 = 70, unless the end of the content comes first.
    EXPECT_EQ(impl().ScrollPos(), std::min(largest, 10 + client * 5 / 10));
    // Far more pages than the content needs, so the later ones must stop at the largest position
    // instead of running past it.
    for (int i = 0; i < 20; ++i)
        impl().SendMessage(platform::WM_VSCROLL, platform::SB_PAGEDOWN);
    EXPECT_EQ(impl().ScrollPos(), largest);
    // At position 0 the dialog's top equals the caption height; scrolling subtracts the position
    // from it.
    EXPECT_EQ(rect_in_impl(depth).top, impl().CaptionHeight() - largest);
    // The wheel: 10 pixels a notch, up for a positive delta.
    impl().SendMessage(platform::WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(impl().ScrollPos(), largest - 10);
    EXPECT_EQ(impl().SendMessage(platform::WM_MOUSEWHEEL, 0, 0), 0) << "a zero delta is not handled";
    // Forty steps of 10 pixels cover 400, and those left over once the top is reached must keep
    // the position at 0.
    for (int i = 0; i < 40; ++i)
        impl().SendMessage(platform::WM_VSCROLL, platform::SB_LINEUP);
    EXPECT_EQ(impl().ScrollPos(), 0);
    EXPECT_TRUE(write_window_png(table, pane->host_window()->m_hWnd, "ToolPaneTest.Scrolled"));
    // When everything fits the position is 0.
    impl().SendMessage(platform::WM_VSCROLL, platform::SB_PAGEDOWN);
    // The page down just before leaves the position above 0, so the final 0 shows that the layout
    // reset it. One caption is all that remains.
    width.Close();
    depth.Minimize();
    pump();
    EXPECT_EQ(impl().ScrollPos(), 0);
}

// A press captures the mouse, and the decision falls at release: letting go elsewhere cancels,
// letting go over the button closes.
TEST_F(ToolPaneTest, CloseButtonClosesOnlyWhenReleasedOverIt)
{
    make({&depth, &width});
    depth.Show(false);
    pump();
    const CRect button = impl().CloseButtonRect(0);
    // One point lies 3 pixels inside the button's corner, the other well below the caption row.
    const CPoint on(button.left + 3, button.top + 3), off(20, 200);
    EXPECT_EQ(impl().HitTest(on).kind, CORVAToolPaneImpl::hit_kind::close_button);
    mouse(platform::WM_LBUTTONDOWN, on);
    EXPECT_EQ(impl().MouseFlags() & CORVAToolPaneImpl::kPressedBit, CORVAToolPaneImpl::kPressedBit);
    EXPECT_EQ(impl().MouseFlags() & CORVAToolPaneImpl::kCapturedBit, CORVAToolPaneImpl::kCapturedBit);
    EXPECT_EQ(CWnd::GetCapture()->m_hWnd, impl().m_hWnd);
    mouse(platform::WM_MOUSEMOVE, off);
    // Leaving the button clears the hot bit while the press continues, which lets the later return
    // push the button again.
    EXPECT_EQ(impl().MouseFlags() & CORVAToolPaneImpl::kHotBit, 0);
    mouse(platform::WM_MOUSEMOVE, on);
    EXPECT_EQ(impl().MouseFlags() & 3, 3) << "pushed again when back over it";
    mouse(platform::WM_MOUSEMOVE, off);
    mouse(platform::WM_LBUTTONUP, off);
    EXPECT_EQ(depth.State(), CORVAToolPaneDialog::opened);
    // The cancelled press must leave no flag or capture behind, or the second press below would
    // start from a stale state.
    EXPECT_EQ(impl().MouseFlags(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    mouse(platform::WM_LBUTTONDOWN, on);
    mouse(platform::WM_LBUTTONUP, on);
    EXPECT_EQ(depth.State(), CORVAToolPaneDialog::closed);
    EXPECT_EQ(depth.events.back(), L"close");
    // The state and the callback change at release; the window is hidden by the layout that pump
    // runs.
    pump();
    EXPECT_FALSE(depth.IsWindowVisible());
}

TEST_F(ToolPaneTest, ADialogThatMayNotCloseStartsOpenWithoutButton)
{
    tool_dialog fixed(1901, L"Always there", false);
    make({&fixed, &width});
    // No Show call was made: creation alone opens the dialog, because it refuses to close, and
    // reports "show from closed".
    EXPECT_EQ(fixed.State(), CORVAToolPaneDialog::opened);
    EXPECT_EQ(fixed.events, std::vector<std::wstring>{L"show from closed"});
    EXPECT_TRUE(fixed.IsWindowVisible());
    const CRect button = impl().CloseButtonRect(0);
    // The button rectangle is still computed, but a hit at the point where the button would be
    // counts as the caption.
    EXPECT_EQ(impl().HitTest(CPoint(button.left + 3, button.top + 3)).kind, CORVAToolPaneImpl::hit_kind::caption);
    EXPECT_NE(fixed.GetStyle() & platform::WS_CLIPCHILDREN, 0u);
    EXPECT_EQ(fixed.ToolPane(), pane.get());
}

TEST_F(ToolPaneTest, AFailingDialogFailsThePane)
{
    width.fail = true;
    // The first dialog succeeds and the second fails, which exercises the clean-up of a half-built
    // pane. The false is what the hook expects from the pane's creation; opening the frame must
    // still succeed.
    make({&depth, &width}, false);
    EXPECT_EQ(pane->m_hWnd, nullptr);
    // The dialog made before it went with the inner window.
    EXPECT_EQ(depth.m_hWnd, nullptr);
    EXPECT_EQ(impl().m_hWnd, nullptr);
}

TEST_F(ToolPaneTest, TabbingBelowTheVisiblePartScrollsJustEnough)
{
    make({&depth, &width});
    depth.Show(false);
    width.Show(false);
    float_pane(120);
    ASSERT_EQ(impl().ScrollPos(), 0);
    CWnd *last = width.GetDlgItem(1004);
    width.GetDlgItem(1003)->SetFocus();
    // The Tab key posts the request to the inner window; it runs once the focus has moved.
    MSG tab{width.m_hWnd, platform::WM_KEYDOWN, platform::VK_TAB, 0, 0, {0, 0}};
    width.PreTranslateMessage(&tab);
    pump();
    ASSERT_EQ(CWnd::GetFocus()->m_hWnd, last->m_hWnd);
    // The control's bottom lands exactly on the client's lower edge, the smallest scroll that
    // shows all of it.
    EXPECT_EQ(rect_in_impl(*last).bottom, client_height());
    // Back to a control above the visible part: its top comes to the top edge.
    depth.GetDlgItem(1001)->SetFocus();
    // Moving the focus by code goes through no Tab key, so the scroll into view is requested
    // explicitly and happens in pump.
    pane->EnsurePaneDialog();
    pump();
    EXPECT_EQ(rect_in_impl(*depth.GetDlgItem(1001)).top, 0);
}

TEST_F(ToolPaneTest, ShowWithFitSizesAFloatingPaneToItsContent)
{
    make({&depth, &width});
    // Starts at a height of 80, so that the fit has to change the size visibly.
    float_pane(80);
    CRect outer;
    pane->host_window()->GetWindowRect(&outer);
    CRect inner;
    pane->GetClientRect(&inner);
    // Border sizes are measured once as outer minus inner and added to the expected sizes, which
    // keeps the test independent of the frame style.
    const int extra_w = outer.Width() - inner.Width(), extra_h = outer.Height() - inner.Height();
    depth.Show(true);
    pump();
    pane->host_window()->GetWindowRect(&outer);
    // The fitted width has a floor of 300: a dialog 220 wide still gives 300 plus the borders. The
    // height is the content plus one pixel.
    EXPECT_EQ(outer.Width(), std::max<int>(300, depth.OriginalSize().cx) + extra_w);
    EXPECT_EQ(outer.Height(), impl().ContentSize().cy + 1 + extra_h);
    EXPECT_EQ(client_height(), impl().ContentSize().cy + 1);
    // Without fit only the layout changes.
    width.Show(false);
    pump();
    CRect after;
    pane->host_window()->GetWindowRect(&after);
    // The content has grown by a whole dialog, yet the floating window must keep its old
    // rectangle.
    EXPECT_EQ(after, outer);
    width.Minimize();
    pane->PaneDialogLayout(true);
    pump();
    EXPECT_TRUE(write_window_png(table, pane->host_window()->m_hWnd, "ToolPaneTest.FloatingFitted"));
}
} // namespace
} // namespace ORVA::shell_tests
