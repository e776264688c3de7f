// Panes read as rectangles: the initial arrangement by layout group, output panes as tabs at the
// bottom that may refuse to close, late panes with the group's initial size, floating by a double
// click on the caption, and the active pane.
#include "frame_fixture.h"

namespace ORVA::shell_tests
{
namespace
{
// Builds panes with chosen layout answers, puts them into a real frame and reads back where they
// landed. Panes made in the module's on_create exist while open() arranges the frame; those made
// afterwards are placed by LayoutPane or RegisterOutputPane. Mouse input is sent as messages
// straight to the pane's container, which owns the caption, the close box and the sizing strip.
// Closing is finished only after pump(), and activation is read after idle(), so the checks follow
// those calls.
class test_pane : public CORVADockablePane
{
public:
    test_pane(CORVAModule &module, PaneLayoutInfo layout, bool attachable = true)
        : CORVADockablePane(module), m_layout(layout), m_attachable(attachable)
    {
    }
    // Panes are locals of the test bodies and go before the fixture's frame, so a window still
    // open is destroyed here. One that the frame has closed already has a null handle and is
    // skipped.
    ~test_pane() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }
    PaneLayoutInfo LayoutInfo() const override { return m_layout; }
    bool IsEnabledAttachToTabWnd() const override { return m_attachable; }
    void OnPaneActivate() override { ++activations; }
    // The edge is a CBRS_ style merged into the window style, and it chooses the side of the
    // frame. The size of the rectangle can matter as well: a width of 220 for the tree becomes the
    // width of its docked column.
    bool make(const wchar_t *caption, uint32_t edge, CRect rect = CRect(0, 0, 200, 150))
    {
        return Create(caption, rect, platform::WS_CHILD | platform::WS_VISIBLE | edge, 0, true, 0, 0);
    }
    // Measures the host window of the pane, not the pane itself, and converts to client
    // coordinates of the frame, so that results can be compared with each other and with the
    // frame's client rectangle.
    CRect rect_in_frame() const
    {
        CRect rect;
        host_window()->GetWindowRect(&rect);
        frame()->ScreenToClient(&rect);
        return rect;
    }
    int activations = 0;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        // White ground and the pane's own title make the panes easy to tell apart in the pictures
        // the tests write.
        if (message == platform::WM_PAINT)
        {
            platform::ui::CDC dc;
            CRect client;
            GetClientRect(&client);
            if (dc.CreateWindowDC(m_hWnd))
            {
                dc.FillSolidRect(&client, platform::ui::RGB(255, 255, 255));
                dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
                CStringW text;
                GetWindowText(text);
                CRect line(6, 6, client.right, 26);
                dc.DrawText(std::wstring_view(text.GetString()), &line, platform::ui::DT_LEFT);
                platform::ui::GdiFlush();
            }
            // The drawing uses a window DC and not BeginPaint, so nothing else validates the area.
            // Without this call WM_PAINT would be sent again and again. It also runs when no DC
            // could be had.
            ValidateRect(nullptr);
            return 0;
        }
        return CORVADockablePane::WindowProc(message, wparam, lparam);
    }

private:
    PaneLayoutInfo m_layout;
    bool m_attachable;
};

class output_pane : public test_pane, public IORVAOutputPane
{
public:
    using test_pane::test_pane;
    CDockablePane *GetPane() override { return this; }
    // The vote on closing. A test changes allow_close between clicks to make the same pane refuse
    // and then agree.
    bool QueryClosePane() override { return allow_close; }
    bool allow_close = true;
};

class PanesTest : public FrameTest
{
protected:
    test_module *module = nullptr;
    // The module is added before any test calls open(), so that a test can still set on_create and
    // have its panes made while the frame is built.
    void SetUp() override
    {
        FrameTest::SetUp();
        module = add(L"x", x_commands(), x_resources());
    }
};

TEST_F(PanesTest, GroupZeroDocksTheTreeAtItsEdgeAndThePropertyPaneBelowIt)
{
    test_pane tree(*module, 0), property(*module, kPaneSecondary), second_tree(*module, 0);
    test_pane legend(*module, 1), graph(*module, 1, false);
    // A failed ASSERT leaves only this lambda and not the test, so the count of five panes below
    // also catches one that was not made.
    module->on_create = [&]
    {
        ASSERT_TRUE(tree.make(L"Layers", CBRS_LEFT, CRect(0, 0, 220, 300)));
        ASSERT_TRUE(property.make(L"Properties", CBRS_LEFT));
        ASSERT_TRUE(second_tree.make(L"Places", CBRS_LEFT));
        ASSERT_TRUE(legend.make(L"Legend", CBRS_RIGHT));
        ASSERT_TRUE(graph.make(L"Graph", CBRS_RIGHT));
    };
    ASSERT_TRUE(open());
    EXPECT_EQ(frame->GetPanes().size(), 5u);
    EXPECT_GE(tree.GetDlgCtrlID(), 201);
    CRect client;
    frame->GetClientRect(&client);
    // The two panes share one column from the top of the frame down to the status bar. The
    // property pane was made with the default width of 200 but takes the 220 of the tree.
    const CRect tree_rect = tree.rect_in_frame(), property_rect = property.rect_in_frame();
    EXPECT_EQ(tree_rect.left, 0);
    EXPECT_EQ(tree_rect.top, 0);
    EXPECT_EQ(tree_rect.Width(), 220);
    EXPECT_EQ(property_rect.left, tree_rect.left);
    EXPECT_EQ(property_rect.right, tree_rect.right);
    EXPECT_EQ(property_rect.top, tree_rect.bottom);
    EXPECT_EQ(property_rect.bottom, client.bottom - CORVAStatusBar::kHeight);
    // The second primary pane of the group is a hidden tab of the first.
    EXPECT_EQ(second_tree.container(), tree.container());
    EXPECT_EQ(tree.container()->active(), &tree);
    // The two calls differ for a hidden tab: its window is not shown, yet the pane still counts as
    // open.
    EXPECT_FALSE(second_tree.IsWindowVisible());
    EXPECT_TRUE(second_tree.IsVisible());
    // Group 1 at the right; a second primary pane that forbids tabs stays undocked.
    EXPECT_EQ(legend.rect_in_frame().right, client.right);
    EXPECT_FALSE(graph.IsDocked());
    // The view host takes the rest.
    CRect view_rect;
    frame->view_host()->GetWindowRect(&view_rect);
    frame->ScreenToClient(&view_rect);
    EXPECT_EQ(view_rect.left, tree_rect.right);
    EXPECT_EQ(view_rect.right, legend.rect_in_frame().left);
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "PanesTest.GroupZero"));
}

TEST_F(PanesTest, OutputPanesGroupAsTabsAndMayRefuseToClose)
{
    ASSERT_TRUE(open());
    output_pane first(*module, 2), second(*module, 2);
    ASSERT_TRUE(first.make(L"Hydrograph", CBRS_BOTTOM));
    ASSERT_TRUE(frame->RegisterOutputPane(&first));
    EXPECT_EQ(first.GetCurrentAlignment(), CBRS_ALIGN_BOTTOM);
    ASSERT_TRUE(second.make(L"Water levels", CBRS_BOTTOM));
    ASSERT_TRUE(frame->RegisterOutputPane(&second));
    // The second pane joins the block of the first and comes to the front, which hides the first
    // without closing it.
    ASSERT_EQ(second.container(), first.container());
    EXPECT_EQ(first.container()->active(), &second);
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_TRUE(write_window_png(table, frame->m_hWnd, "PanesTest.OutputTabs"));

    // The close box of the block asks the shown pane, which refuses.
    second.allow_close = false;
    CORVAPaneContainer *block = second.container();
    // The close box is given in the block's client coordinates, as the message expects them: y in
    // the high 16 bits, x in the low 16. The button going down is enough to ask for the close.
    const CPoint close = block->close_box_rect().CenterPoint();
    block->SendMessage(platform::WM_LBUTTONDOWN, 0, (close.y << 16) | close.x);
    EXPECT_TRUE(second.IsVisible());
    // Floating it does not help.
    second.FloatPane(CRect(300, 300, 600, 500));
    ASSERT_TRUE(second.IsFloating());
    EXPECT_FALSE(frame->OnCloseMiniFrame(second.container()));
    EXPECT_TRUE(second.IsVisible());
    int count = 0;
    frame->EnumOutputPane([&](IORVAOutputPane *) { ++count; });
    EXPECT_EQ(count, 2);
    // The frame closes it without asking.
    EXPECT_TRUE(frame->CloseOutputPane(&second));
    // The pane is hidden at once, but its window is gone only after the messages are pumped, so
    // the handle is checked after pump().
    EXPECT_FALSE(second.IsVisible());
    pump();
    EXPECT_EQ(second.m_hWnd, nullptr);
    count = 0;
    frame->EnumOutputPane([&](IORVAOutputPane *) { ++count; });
    EXPECT_EQ(count, 1);
    // The search ends at the first non-null result of the callback, and the closed pane is no
    // longer offered to it.
    EXPECT_EQ(frame->FindOutputPane([](IORVAOutputPane *pane) { return pane; }), &first);
    // One pane is still registered, so the empty function is really called and throws.
    EXPECT_THROW(frame->EnumOutputPane(std::function<void(IORVAOutputPane *)>()), std::bad_function_call);
}

TEST_F(PanesTest, AFloatingBlockWithARefusingOutputPaneClosesNeitherPane)
{
    ASSERT_TRUE(open());
    output_pane first(*module, 2), second(*module, 2);
    ASSERT_TRUE(first.make(L"Hydrograph", CBRS_BOTTOM));
    ASSERT_TRUE(second.make(L"Water levels", CBRS_BOTTOM));
    ASSERT_TRUE(frame->RegisterOutputPane(&first));
    ASSERT_TRUE(frame->RegisterOutputPane(&second));
    first.FloatPane(CRect(200, 200, 500, 400));
    // Attaching to a floating pane makes the second pane float too, as a tab in the same block.
    second.AttachToTabWnd(&first, true);
    ASSERT_TRUE(second.IsFloating());
    ASSERT_EQ(first.container(), second.container());
    first.allow_close = false;
    // The close box of the floating block asks both panes.
    CORVAPaneContainer *block = first.container();
    const CPoint close = block->close_box_rect().CenterPoint();
    // One refusal keeps the whole block: the second pane would agree, but it must not close alone.
    block->SendMessage(platform::WM_LBUTTONDOWN, 0, (close.y << 16) | close.x);
    pump();
    EXPECT_TRUE(first.IsVisible());
    EXPECT_TRUE(second.IsVisible());
    EXPECT_NE(second.m_hWnd, nullptr);
    // Once both agree, both close.
    first.allow_close = true;
    // The block has neither closed nor moved, so the same point still hits its close box.
    block->SendMessage(platform::WM_LBUTTONDOWN, 0, (close.y << 16) | close.x);
    pump();
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_EQ(second.m_hWnd, nullptr);
}

TEST_F(PanesTest, ALateGroupTwoPaneDocksAtTheInitialSize)
{
    ASSERT_TRUE(open());
    // The size is set before the pane exists and wins over the pane's own rectangle: a height of
    // 400 is asked for and 150 results. A group without a setting reports 0.
    frame->SetInitialPaneSize(2, 150);
    EXPECT_EQ(frame->GetInitialPaneSize(2), 150);
    EXPECT_EQ(frame->GetInitialPaneSize(3), 0);
    test_pane late(*module, 2);
    ASSERT_TRUE(late.make(L"Profile", CBRS_BOTTOM, CRect(0, 0, 300, 400)));
    frame->LayoutPane(&late);
    EXPECT_EQ(late.rect_in_frame().Height(), 150);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(late.rect_in_frame().bottom, client.bottom - CORVAStatusBar::kHeight);
    // A secondary pane of the group that forbids tabs goes to the right of it.
    test_pane side(*module, 2 | kPaneSecondary, false);
    ASSERT_TRUE(side.make(L"Cross-section", CBRS_BOTTOM));
    frame->LayoutPane(&side);
    EXPECT_EQ(side.rect_in_frame().left, late.rect_in_frame().right);
    EXPECT_EQ(side.rect_in_frame().top, late.rect_in_frame().top);
}

TEST_F(PanesTest, ADoubleClickOnTheCaptionFloatsThePaneAndDocksItBack)
{
    test_pane tree(*module, 0);
    module->on_create = [&] { ASSERT_TRUE(tree.make(L"Layers", CBRS_LEFT)); };
    ASSERT_TRUE(open());
    ASSERT_TRUE(tree.IsDocked());
    // A point in the caption, 20 to the right and 5 down, packed as y and x.
    const LPARAM caption = (5 << 16) | 20;
    tree.container()->SendMessage(platform::WM_LBUTTONDBLCLK, 0, caption);
    ASSERT_TRUE(tree.IsFloating());
    // A floating block is a top-level window, no longer a child, and is tied to the frame as its
    // owner.
    EXPECT_EQ(tree.container()->GetStyle() & platform::WS_CHILD, 0u);
    EXPECT_EQ(tree.container()->GetOwner(), frame.get());
    tree.container()->SendMessage(platform::WM_LBUTTONDBLCLK, 0, caption);
    EXPECT_TRUE(tree.IsDocked());
    EXPECT_EQ(tree.rect_in_frame().left, 0);
}

// The pointer resizes a docked block by its inner edge (within limits), and a pane dragged by its
// caption floats where it is let go; a floating block follows its caption.
TEST_F(PanesTest, ThePointerResizesADockedBlockAndDragsAPaneOut)
{
    test_pane tree(*module, 0);
    module->on_create = [&] { ASSERT_TRUE(tree.make(L"Layers", CBRS_LEFT)); };
    ASSERT_TRUE(open());
    ASSERT_TRUE(tree.IsDocked());
    CORVAPaneContainer *block = tree.container();
    const int width = tree.rect_in_frame().Width();
    const CRect strip = block->sizing_rect();
    ASSERT_EQ(strip.Width(), CORVAPaneContainer::kSizingWidth);
    // The pane leaves the strip to the block.
    CRect pane;
    // The pane's own window is measured here, in the client coordinates of the block, because the
    // strip is given in those.
    tree.GetWindowRect(&pane);
    block->ScreenToClient(&pane);
    EXPECT_LE(pane.right, strip.left);
    // The mask matters for points left of the block. An x of -780 would otherwise set all the high
    // bits and overwrite y; masked it is 0xFCF4, which reads back as -780 in 16 signed bits.
    auto at = [](int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); };
    const int x = strip.left + 1, y = 100;
    block->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(x, y));
    block->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at(x + 50, y));
    block->SendMessage(platform::WM_LBUTTONUP, 0, at(x + 50, y));
    EXPECT_EQ(tree.rect_in_frame().Width(), width + 50);
    // Not smaller than its least size, however far it is dragged.
    const int x2 = block->sizing_rect().left + 1;
    block->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(x2, y));
    block->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at(x2 - 1000, y));
    block->SendMessage(platform::WM_LBUTTONUP, 0, at(x2 - 1000, y));
    // The drag asks for far less than nothing, and the width stops at 60 with the pane still
    // docked.
    EXPECT_EQ(tree.rect_in_frame().Width(), 60);
    EXPECT_TRUE(tree.IsDocked());

    // Dragged by the caption, the pane floats where it is let go.
    CRect before;
    tree.container()->GetWindowRect(&before);
    // The pointer goes from (20, 5) to (140, 65), so the floating window must stand 120 to the
    // right of the old place and 60 below it. The container is asked for anew at each message, so
    // that it is the one holding the pane at that moment.
    tree.container()->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(20, 5));
    tree.container()->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at(140, 65));
    tree.container()->SendMessage(platform::WM_LBUTTONUP, 0, at(140, 65));
    ASSERT_TRUE(tree.IsFloating());
    CRect floated;
    tree.container()->GetWindowRect(&floated);
    EXPECT_EQ(floated.left, before.left + 120);
    EXPECT_EQ(floated.top, before.top + 60);
    // A floating block moves with its caption.
    tree.container()->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at(20, 5));
    tree.container()->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at(50, 15));
    tree.container()->SendMessage(platform::WM_LBUTTONUP, 0, at(50, 15));
    CRect moved;
    tree.container()->GetWindowRect(&moved);
    EXPECT_EQ(moved.left, floated.left + 30);
    EXPECT_EQ(moved.top, floated.top + 10);
    EXPECT_TRUE(tree.IsFloating());
}

TEST_F(PanesTest, OnPaneActivateRunsOncePerFocusEntry)
{
    test_pane tree(*module, 0);
    module->on_create = [&] { ASSERT_TRUE(tree.make(L"Layers", CBRS_LEFT)); };
    ASSERT_TRUE(open());
    tree.SetFocus();
    idle();
    // The focus has not moved since the first idle(), so this second pass must not count another
    // activation.
    idle();
    EXPECT_EQ(tree.activations, 1);
    EXPECT_EQ(ORVAGetActivePane(), &tree);
    // With the focus in the view no pane is active, and the return to the tree then counts as a
    // new entry.
    frame->view_host()->SetFocus();
    idle();
    EXPECT_EQ(ORVAGetActivePane(), nullptr);
    tree.SetFocus();
    idle();
    EXPECT_EQ(tree.activations, 2);
}
} // namespace
} // namespace ORVA::shell_tests
