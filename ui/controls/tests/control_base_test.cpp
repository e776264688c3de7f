// The custom-drawn control base: the back buffer's size, redrawing switched off and on, keys taken
// before the window procedure, a memory context shared by two controls; the sub-button state,
// the tooltip records and the popup base's float-status answer.
#include "control_test_support.h"

#include <orva/ui/control_base.h>

namespace ORVA::control_tests
{
namespace
{
using platform::ui::RGB;

// Fills itself with its colour and counts its drawings; takes the key F2 only.
class counting_control : public CORVAControlBase
{
public:
    // With a shared context passed in, the control draws into that one, which get_memdc() then
    // returns.
    explicit counting_control(COLORREF colour, CORVAMemDC *shared = nullptr)
        : CORVAControlBase(shared), m_colour(colour)
    {
        // The class has to be registered before create() can make a window of it.
        register_class();
    }
    const wchar_t *class_name() const override { return L"ORVATestCountingControl"; }
    void draw_control(CORVAMemDC &dc) const override
    {
        ++draws;
        dc.FillSolidRect(0, 0, client_size().cx, client_size().cy, m_colour);
    }
    // Returning true means that the key is taken and goes no further.
    bool on_keydown(WPARAM key, LPARAM) override { return key == platform::VK_F2; }
    // Records each key that gets as far as the window procedure, then lets the base class handle
    // it as usual.
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_KEYDOWN)
            keys_reaching_procedure.push_back(static_cast<int>(wparam));
        return CORVAControlBase::WindowProc(message, wparam, lparam);
    }
    void set_colour(COLORREF colour) { m_colour = colour; }

    // Mutable because draw_control is const yet has to count its calls.
    mutable int draws = 0;
    std::vector<int> keys_reaching_procedure;

private:
    COLORREF m_colour;
};

using ControlBaseTest = ControlTest;

TEST_F(ControlBaseTest, ZeroSizeGivesOnePixelAndALaterEmptySizeKeepsTheBuffer)
{
    counting_control control(RGB(10, 20, 30));
    // All four edges are 5, so the requested size is zero. The control raises it to one pixel,
    // which gives it a buffer it can draw into.
    ASSERT_TRUE(control.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(5, 5, 5, 5), host.get(), 7));
    EXPECT_EQ(control.client_size(), CSize(1, 1));
    EXPECT_GE(control.get_memdc().width(), 1);
    EXPECT_GE(control.get_memdc().height(), 1);
    control.MoveWindow(5, 5, 40, 30);
    EXPECT_EQ(control.client_size(), CSize(40, 30));
    // An lparam of 0 reports a width and height of 0. The client size follows it, but the buffer
    // keeps its 40 by 30 pixels and is not shrunk to nothing.
    control.SendMessage(platform::WM_SIZE, 0, 0);
    EXPECT_EQ(control.client_size(), CSize(0, 0));
    EXPECT_EQ(control.get_memdc().size(), CSize(40, 30));
}

TEST_F(ControlBaseTest, RedrawOffLeavesTheScreenAndOnDrawsOnceAndShows)
{
    counting_control control(RGB(200, 0, 0));
    ASSERT_TRUE(control.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 70, 50), host.get(), 7));
    paint_all();
    EXPECT_EQ(pixel(control, 30, 20), RGB(200, 0, 0));
    // Later counts are compared with this one, so it does not matter how many drawings creating
    // and showing the control took.
    const int drawn = control.draws;

    control.SetRedraw(false);
    // The new colour makes any drawing done while redrawing is off visible on screen.
    control.set_colour(RGB(0, 0, 200));
    control.refresh();
    control.refresh(true);
    paint_all();
    EXPECT_EQ(control.draws, drawn);
    EXPECT_EQ(pixel(control, 30, 20), RGB(200, 0, 0));

    control.SetRedraw(true);
    // Switching on draws at once, before any painting is run, and the two suppressed refreshes
    // lead to a single drawing.
    EXPECT_EQ(control.draws, drawn + 1);
    paint_all();
    EXPECT_EQ(pixel(control, 30, 20), RGB(0, 0, 200));
    save_png(control);
}

TEST_F(ControlBaseTest, AKeyTheHandlerTakesNeverReachesTheProcedure)
{
    counting_control control(RGB(0, 0, 0));
    ASSERT_TRUE(control.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 20, 20), host.get(), 7));
    // The keys are posted and not sent, because the handler sees them in the message loop, before
    // they are dispatched. A sent message would go straight to the window procedure.
    table.post(control, platform::WM_KEYDOWN, platform::VK_F2, 0);
    table.post(control, platform::WM_KEYDOWN, platform::VK_F3, 0);
    table.run_waiting();
    EXPECT_EQ(control.keys_reaching_procedure, std::vector<int>{platform::VK_F3});
}

TEST_F(ControlBaseTest, TwoDirtyControlsSharingOneBufferShowTheirOwnPictures)
{
    // Declared before both controls, so it is destroyed after them and neither is left with a
    // dangling pointer.
    CORVAMemDC shared;
    counting_control left(RGB(255, 0, 0), &shared), right(RGB(0, 160, 0), &shared);
    ASSERT_TRUE(left.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 50, 40), host.get(), 1));
    ASSERT_TRUE(right.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(60, 0, 110, 40), host.get(), 2));
    left.refresh();
    // This drawing goes over the left control's picture in the same buffer. When painting starts,
    // a left control that merely copied the buffer would come out green, so it has to draw itself
    // again first.
    right.refresh();
    paint_all();
    EXPECT_EQ(pixel(left, 25, 20), RGB(255, 0, 0));
    EXPECT_EQ(pixel(right, 25, 20), RGB(0, 160, 0));
    EXPECT_EQ(&left.get_memdc(), &shared);
}

TEST(ButtonStateTest, HoverTakesTheCaptureAndItsEndReleasesItAndZeroesTheParameter)
{
    window_table table;
    HWND window = table.create_window(
        platform::ui::window_params{.class_name = L"Static", .style = platform::WS_POPUP, .rect = {0, 0, 10, 10}});
    CORVAButtonState state;
    state.SetParam(42);
    EXPECT_TRUE(state.SetHover(true, 3));
    // Setting the same hover again reports no change, so a caller can use the result to decide
    // whether to redraw.
    EXPECT_FALSE(state.SetHover(true, 3));
    // Index 3 has its hover flag at bit 6, so the state is 64, and the pushed flag of the same
    // index is a separate one.
    EXPECT_EQ(state.GetState(), 1 << 6);
    EXPECT_TRUE(state.IsHover(3));
    EXPECT_FALSE(state.IsPushed(3));
    EXPECT_TRUE(state.UpdateMouseCapture(window));
    EXPECT_EQ(table.get_capture(), window);
    // The capture already matches the state, so there is nothing to change and the answer is
    // false.
    EXPECT_FALSE(state.UpdateMouseCapture(window));
    EXPECT_TRUE(state.SetHover(false, 3));
    EXPECT_TRUE(state.UpdateMouseCapture(window));
    EXPECT_EQ(table.get_capture(), nullptr);
    EXPECT_EQ(state.GetState(), 0);
    // The 42 set at the start is gone as well: a parameter does not outlast the hover it belonged
    // to.
    EXPECT_EQ(state.GetParam(), 0);
}

TEST(ToolTipInfoTest, RowsKeepTheirLastLinesAndEqualityNeedsATitleOrRows)
{
    CORVAToolTipCtrl::tooltip_info a;
    a.append_field(L"first\nsecond", L"1.5", L"m");
    ASSERT_EQ(a.fields.size(), 1u);
    // Of a name with several lines only the last is kept.
    EXPECT_EQ(a.fields[0].name, CString(L"second"));
    EXPECT_EQ(a.fields[0].value, CString(L"1.5"));
    EXPECT_EQ(a.fields[0].unit, CString(L"m"));

    CORVAToolTipCtrl::tooltip_info empty1, empty2;
    empty1.key = empty2.key = 3;
    empty1.tool_rect = empty2.tool_rect = RECT{1, 2, 3, 4};
    // Key and rectangle agree, yet with neither a title nor rows the two are not equal, so an
    // empty tooltip never counts as the one already shown.
    EXPECT_FALSE(empty1 == empty2);
    empty1.title = empty2.title = L"title";
    EXPECT_TRUE(empty1 == empty2);
    empty2.hold_rect = RECT{0, 0, 9, 9};
    // The hold rectangle takes no part in the comparison, while the tool rectangle changed below
    // does.
    EXPECT_TRUE(empty1 == empty2);
    empty2.tool_rect.left = 0;
    EXPECT_FALSE(empty1 == empty2);

    CORVAToolTipCtrl::tooltip_info b = a;
    EXPECT_TRUE(a == b);
    b.fields[0].unit = L"km";
    EXPECT_TRUE(a != b);
    CORVAToolTipCtrl::tooltip_info moved(std::move(b));
    EXPECT_EQ(moved.fields.size(), 1u);
    // Moving takes the rows along and leaves the source without any, rather than copying them.
    EXPECT_TRUE(b.fields.empty());
}

TEST_F(ControlBaseTest, FloatStatusAnswersOneOnlyForSyncActive)
{
    CORVASyncActiveWnd<CWnd> popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, L"", platform::WS_POPUP, RECT{0, 0, 10, 10}, host.get(), 0));
    EXPECT_EQ(popup.SendMessage(platform::WM_FLOATSTATUS, platform::FS_SYNCACTIVE), 1);
    EXPECT_EQ(popup.SendMessage(platform::WM_FLOATSTATUS, platform::FS_ACTIVATE), 0);
}
} // namespace
} // namespace ORVA::control_tests
