// The progress dialogs headless: scaled ranges on the bar, pumping only when the bar moves,
// cancelling through the question, the quit message, batch mode, the disabled parent and the
// placement in the corners of a reference window; a picture of each dialog at half range.
#include "dialog_picture.h"
#include "exchange_fixture.h"

#include <orva/ui/app.h>
#include <orva/ui/progress_dialog.h>

#include <platform/ui/controls.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using platform::ui::window_table;

// Message numbers from WM_USER up are free for a window's own use, so this one cannot be mistaken
// for a system message that the dialogs cause themselves.
constexpr unsigned kCounted = platform::WM_USER + 77;

// Counts the messages that reach it, to see what a SetPos pumped.
class CountingWnd : public CWnd
{
public:
    // Counts in the window procedure, so a posted message shows up once it has been dispatched,
    // not while it waits in the queue. The message then goes on to the base class like the others.
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == kCounted)
            ++counted;
        return CWnd::WindowProc(message, wparam, lparam);
    }
    // A running total that no test resets: the expected values go up within a test. gtest makes a
    // new fixture for each test, so it starts at 0 there.
    int counted = 0;
};

class BatchApp final : public CORVAApp
{
public:
    BatchApp() { m_batchMode = true; }
};

// Members are destroyed in reverse order, so the window table outlives the box recorder and the
// parent window that depend on it. The parent is a real window of the table because the dialogs
// disable it, centre on it and pump its messages.
class ProgressDialogTest : public ::testing::Test
{
protected:
    window_table table;
    box_recorder boxes;
    CountingWnd parent;

    void SetUp() override
    {
        ASSERT_TRUE(exchange_test::load_english_texts());
        // A window of 600 by 400 pixels with a caption, so its client origin differs from its
        // window origin. The two placement tests need that difference to tell the client area from
        // the whole window.
        ASSERT_TRUE(parent.CreateEx(0, platform::ui::DIALOG_CLASS, L"main",
                                    platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CAPTION,
                                    RECT{100, 80, 700, 480}, nullptr, 0));
    }
    void TearDown() override
    {
        // A quit message a test left goes; then what waits is handled.
        MSG message;
        table.peek(message, nullptr, platform::WM_QUIT, platform::WM_QUIT);
        table.run_waiting();
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // Asks the control itself, so this is the scaled-down bar value. The dialog's GetPos gives the
    // position in the caller's own units.
    int bar_pos(HWND bar) { return static_cast<int>(table.send(bar, platform::PBM_GETPOS, 0, 0)); }
    std::pair<int, int> bar_range(HWND bar)
    {
        // Starts at -1 so that a message which writes nothing cannot pass for the range 0..0 that
        // some rows expect.
        int range[2] = {-1, -1};
        table.send(bar, platform::PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
        return {range[0], range[1]};
    }
    // Posts one counted message; whether the next call pumped shows in the count.
    void post_counted() { table.post(parent.m_hWnd, kCounted); }
};

TEST_F(ProgressDialogTest, TheRangeIsScaledDownToTheSteps)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    HWND bar = dialog.Bar().m_hWnd;
    ASSERT_NE(bar, nullptr);

    // The span max - min is halved by right shifts until it is no larger than the steps. For
    // 0..1000 in 100 steps, a shift of 3 still leaves 125, so it is 4 and the span is 62; position
    // 500 then shows as 500 >> 4 = 31. Negative minimums count from the minimum: in -500..500
    // position 0 lies 500 along, and 500 >> 7 = 3. A reversed range has span 0, and negative steps
    // shift until nothing is left.
    struct row
    {
        int64_t min, max;
        int steps;
        int shift, span;
        int64_t pos;
        int shown;
    } rows[] = {
        {0, 1000, 100, 4, 62, 999, 62},  {0, 1000, 100, 4, 62, 500, 31}, {0, 50, 100, 0, 50, 25, 25},
        {10, 5, 100, 0, 0, 7, 0},        {10, 5, 100, 0, 0, 1000, 0},    {0, 100, -5, 7, 0, 100, 0},
        {-500, 500, 10, 7, 7, 0, 3},     {0, 100, 100, 0, 100, 150, 100},
    };
    for (const row &r : rows)
    {
        dialog.SetRange(r.min, r.max, r.steps);
        EXPECT_EQ(dialog.GetRange().shift, r.shift) << r.min << ".." << r.max << "/" << r.steps;
        EXPECT_EQ(bar_range(bar), std::make_pair(0, r.span));
        // A new range puts the position back to its minimum, which matters here because one dialog
        // serves all the rows.
        EXPECT_EQ(dialog.GetPos(), r.min);
        EXPECT_EQ(bar_pos(bar), 0);
        EXPECT_TRUE(dialog.SetPos(r.pos));
        EXPECT_EQ(bar_pos(bar), r.shown) << r.pos;
        // The inner max is needed because std::clamp requires its lower bound not to exceed the
        // upper one. The reversed row 10..5 becomes 10..10, so both 7 and 1000 are expected to end
        // at 10.
        EXPECT_EQ(dialog.GetPos(), std::clamp(r.pos, r.min, std::max(r.min, r.max)));
    }
    EXPECT_FALSE(parent.IsWindowEnabled());
    dialog.DestroyWindow();
    EXPECT_TRUE(parent.IsWindowEnabled());
}

TEST_F(ProgressDialogTest, MessagesArePumpedOnlyWhenTheBarMoves)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    dialog.SetRange(0, 1000, 100);

    // 0..15 all show bar value 0: nothing pumped; 16 moves the bar and pumps.
    post_counted();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(dialog.SetPos(i));
    EXPECT_EQ(parent.counted, 0);
    EXPECT_TRUE(dialog.SetPos(16));
    EXPECT_EQ(parent.counted, 1);

    // Surplus events: every call pumps.
    dialog.SetSurplusProcessEvents(true);
    post_counted();
    // 17 >> 4 is 1, the value the bar already shows, so without the surplus setting this call
    // would leave the message waiting.
    EXPECT_TRUE(dialog.SetPos(17));
    EXPECT_EQ(parent.counted, 2);

    // Disabled: no call pumps, even when the bar moves.
    dialog.SetSurplusProcessEvents(false);
    dialog.DisableProcessEvents(true);
    post_counted();
    // The bar moves to 900 >> 4 = 56, yet the posted message stays in the queue. It is handled by
    // the IncPos below, where 916 >> 4 = 57 moves the bar again with pumping allowed.
    EXPECT_TRUE(dialog.SetPos(900));
    EXPECT_EQ(parent.counted, 2);
    dialog.DisableProcessEvents(false);
    EXPECT_TRUE(dialog.IncPos(16));
    EXPECT_EQ(parent.counted, 3);
    EXPECT_EQ(dialog.GetPos(), 916);
}

TEST_F(ProgressDialogTest, CancelAsksAndYesStopsTheNextPumpingStep)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    dialog.SetRange(0, 100, 100);
    HWND cancel = table.child_by_id(dialog.m_hWnd, platform::IDCANCEL);
    ASSERT_NE(cancel, nullptr);

    // No: nothing changes.
    boxes.answer({platform::IDNO});
    // Posted, not sent: the click waits until SetPos pumps, and the question is then asked from
    // inside that call. The answer must therefore be set up beforehand. With 100 steps for 0..100
    // the shift is 0, so each new position moves the bar and pumps.
    table.post(dialog.m_hWnd, platform::WM_COMMAND, platform::IDCANCEL, reinterpret_cast<LPARAM>(cancel));
    EXPECT_TRUE(dialog.SetPos(1));
    EXPECT_FALSE(dialog.IsCanceled());
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, std::wstring(view_resource_mgr().getString(218).GetString()));
    EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);

    // Enter does nothing.
    table.post(dialog.m_hWnd, platform::WM_COMMAND, platform::IDOK, 0);
    EXPECT_TRUE(dialog.SetPos(2));
    EXPECT_TRUE(table.is_visible(dialog.m_hWnd));

    // Yes: the step that pumped the click answers false; the flag stays and the dialog is open.
    boxes.answer({platform::IDYES});
    table.post(dialog.m_hWnd, platform::WM_COMMAND, platform::IDCANCEL, reinterpret_cast<LPARAM>(cancel));
    EXPECT_FALSE(dialog.SetPos(3));
    EXPECT_TRUE(dialog.IsCanceled());
    EXPECT_NE(dialog.m_hWnd, nullptr);
    // Once cancelled, Cancel asks nothing more.
    table.send(cancel, platform::BM_CLICK, 0, 0);
    EXPECT_EQ(box_recorder::boxes().size(), 2u);
    dialog.SetCanceled(false);
    EXPECT_FALSE(dialog.IsCanceled());
}

TEST_F(ProgressDialogTest, AQuitMessageStopsTheOperationAndStaysQueued)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    dialog.SetRange(0, 10, 10);
    post_counted();
    // The counted message is queued ahead of the quit message, so the count of 1 shows that what
    // came first was still handled before the operation stopped.
    table.post_quit(3);
    EXPECT_FALSE(dialog.SetPos(5));
    EXPECT_EQ(parent.counted, 1);
    MSG message;
    // PM_NOREMOVE leaves the quit message in the queue, where an outer loop would find it;
    // TearDown takes it out. Its wParam carries the exit code given to post_quit.
    ASSERT_TRUE(table.peek(message, nullptr, 0, 0, platform::PM_NOREMOVE));
    EXPECT_EQ(message.message, platform::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(ProgressDialogTest, BatchModeMakesNoWindow)
{
    BatchApp app;
    ASSERT_TRUE(ORVAGetApp() != nullptr && ORVAGetApp()->IsBatchMode());
    CORVAProgressDialog dialog;
    // Creation reports success without a window, so callers can run the same code in batch mode.
    // Position and range are still kept by the dialog, and the parent is not disabled.
    EXPECT_TRUE(dialog.Create(&parent));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(parent.IsWindowEnabled());
    dialog.SetRange(0, 1000, 10);
    dialog.SetMessage(L"ignored");
    post_counted();
    EXPECT_TRUE(dialog.SetPos(500));
    EXPECT_EQ(dialog.GetPos(), 500);
    // What waits is pumped all the same.
    EXPECT_EQ(parent.counted, 1);
    EXPECT_TRUE(dialog.DestroyWindow());
}

TEST_F(ProgressDialogTest, TheParentIsEnabledAgainAfterAFailedCreation)
{
    CORVAProgressDialog dialog;
    // No dialog comes into being here whose end could enable the parent, so the failing Create has
    // to undo the disabling itself.
    EXPECT_FALSE(dialog.Create(4321, &parent));
    EXPECT_TRUE(parent.IsWindowEnabled());
    // A parent that was disabled before stays so, the dialog's end does not enable it.
    parent.EnableWindow(false);
    {
        // The inner scope ends the dialog through its destructor, without a call to DestroyWindow;
        // the parent's earlier state has to be restored on that path too.
        CORVAMiniProgressDialog mini;
        ASSERT_TRUE(mini.Create(&parent));
    }
    EXPECT_FALSE(parent.IsWindowEnabled());
    parent.EnableWindow(true);
    {
        CORVAMiniProgressDialog mini;
        ASSERT_TRUE(mini.Create(&parent));
        EXPECT_FALSE(parent.IsWindowEnabled());
    }
    EXPECT_TRUE(parent.IsWindowEnabled());
}

TEST_F(ProgressDialogTest, TheBarJumpsAndKeepsItsStep)
{
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    CORVAProgressCtrl &bar = dialog.Bar();
    bar.SetRange32(0, 40);
    // SetPos returns the previous position. 99 is clamped to 40 and -3 to 0, which shows in the
    // value returned by the next call or read from the bar.
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar_pos(bar.m_hWnd), 40);
    EXPECT_EQ(bar_range(bar.m_hWnd), std::make_pair(0, 40));
    EXPECT_EQ(bar.SetPos(99), 40);
    EXPECT_EQ(bar.GetPos(), 40);
    EXPECT_EQ(bar.SetPos(-3), 40);
    EXPECT_EQ(bar_pos(bar.m_hWnd), 0);
    // SetStep returns the previous step and ignores zero and negative values: 10 is still returned
    // after 0 and after -2. The 4 is accepted, so from position 0 one step and an offset of 3 give
    // 7.
    EXPECT_EQ(bar.SetStep(0), 10);
    EXPECT_EQ(bar.GetStep(), 10);
    EXPECT_EQ(bar.SetStep(-2), 10);
    EXPECT_EQ(bar.SetStep(4), 10);
    bar.StepIt();
    bar.OffsetPos(3);
    EXPECT_EQ(bar.GetPos(), 7);
    EXPECT_EQ(bar_pos(bar.m_hWnd), 7);
}

TEST_F(ProgressDialogTest, AlignmentPlacesTheDialogInTheCorners)
{
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are its width and height. Added to the
    // client origin in screen coordinates, they give the far corner from which the dialog's own
    // size is subtracted.
    parent.GetClientRect(&client);
    POINT origin{0, 0};
    parent.ClientToScreen(&origin);
    struct row
    {
        CORVAProgressDialog_Base::Align align;
        bool left, top;
    } rows[] = {
        {CORVAProgressDialog_Base::kAlignTopLeft, true, true},
        {CORVAProgressDialog_Base::kAlignTopRight, false, true},
        {CORVAProgressDialog_Base::kAlignBottomLeft, true, false},
        {CORVAProgressDialog_Base::kAlignBottomRight, false, false},
    };
    for (const row &r : rows)
    {
        CORVAMiniProgressDialog dialog;
        // The owner is null and the parent is passed as the reference window alone, so the
        // placement cannot come from centring on an owner.
        ASSERT_TRUE(dialog.Create(nullptr, &parent, r.align));
        RECT at{};
        dialog.GetWindowRect(&at);
        const int width = at.right - at.left, height = at.bottom - at.top;
        EXPECT_EQ(at.left, r.left ? origin.x : origin.x + client.right - width) << r.align;
        EXPECT_EQ(at.top, r.top ? origin.y : origin.y + client.bottom - height) << r.align;
        EXPECT_TRUE(table.is_visible(dialog.m_hWnd));
    }
}

// Not placed by the caller: centred on its parent (the main frame, disabled meanwhile), not at
// the parent's client origin where the template's coordinates would put it.
TEST_F(ProgressDialogTest, WithoutAlignmentItIsCentredOnItsParent)
{
    RECT over{};
    parent.GetWindowRect(&over);
    CORVAProgressDialog dialog;
    ASSERT_TRUE(dialog.Create(&parent));
    RECT at{};
    dialog.GetWindowRect(&at);
    // Left plus right is twice the centre, which avoids a division. A parent from 100 to 700 sums
    // to 800; a dialog 201 pixels wide can at best sum to 799 or 801, hence the tolerance of 1.
    EXPECT_LE(std::abs((at.left + at.right) - (over.left + over.right)), 1);
    EXPECT_LE(std::abs((at.top + at.bottom) - (over.top + over.bottom)), 1);
    dialog.DestroyWindow();
}

TEST_F(ProgressDialogTest, PicturesAtHalfRange)
{
    CORVAProgressDialog single;
    ASSERT_TRUE(single.Create(&parent));
    single.SetMessage(L"Reading the river network...");
    single.SetRange(0, 200, 100);
    // 200 in 100 steps needs a shift of 1, so the bar shows 50 of 100.
    single.SetPos(100);
    const HWND icon = table.child_by_id(single.m_hWnd, 3040);
    EXPECT_NE(table.send(icon, platform::STM_GETICON, 0, 0), 0);
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, single.m_hWnd, "ProgressDialogTest.Single").empty());
    single.DestroyWindow();

    CORVADualProgressDialog dual;
    ASSERT_TRUE(dual.Create(&parent));
    dual.SetMessage(L"Importing 3 of 6 layers");
    dual.SetMessage2(L"/data/rivers/tone/segments.csv");
    dual.SetRange(0, 6, 100);
    dual.SetPos(3);
    dual.SetRange2(0, 1000, 100);
    EXPECT_TRUE(dual.SetPos2(250));
    // The second bar has a range and shift of its own: 1000 in 100 steps shifts by 4, so 250 shows
    // as 15 of 62 while the first bar stands at 3 of 6.
    EXPECT_EQ(bar_pos(dual.Bar2().m_hWnd), 250 >> 4);
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, dual.m_hWnd, "ProgressDialogTest.Dual").empty());
    dual.DestroyWindow();

    CORVAMiniProgressDialog mini;
    ASSERT_TRUE(mini.Create(&parent));
    mini.SetMessage(L"Drawing...");
    mini.SetRange(0, 10, 10);
    mini.SetPos(5);
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, mini.m_hWnd, "ProgressDialogTest.Mini").empty());

    // Without progress the bar is hidden and the other wait icon shown.
    CORVAProgressDialog waiting;
    // Set before Create, so that the window already comes up with its bar hidden.
    waiting.SetNoProgress(true);
    ASSERT_TRUE(waiting.Create(&parent));
    EXPECT_FALSE(table.is_visible(waiting.Bar().m_hWnd));
    EXPECT_NE(table.send(table.child_by_id(waiting.m_hWnd, 3040), platform::STM_GETICON, 0, 0), 0);
    // Callers can go on reporting positions: the call still answers true, but the hidden bar keeps
    // its value of 0.
    EXPECT_TRUE(waiting.SetPos(50));
    EXPECT_EQ(bar_pos(waiting.Bar().m_hWnd), 0);
    EXPECT_FALSE(exchange_test::write_dialog_picture(table, waiting.m_hWnd, "ProgressDialogTest.NoProgress").empty());
}
} // namespace
} // namespace ORVA
