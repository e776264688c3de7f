// Window objects on the core's window table, headless: exceptions that escape handlers, routing
// of commands and notifications from controls, pre-translation, accelerators, the idle update
// pass, registered messages and the kernel's window port.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/controls.h>
#include <orva/ui/winapp.h>

#include <orva/frame.h>
#include <orva/geodata/window_port.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

struct shown_box
{
    // A null text from the caller is stored here as an empty string.
    std::wstring text;
    unsigned type;
};
// Shared by the tests. The fixture's constructor empties it, and a test clears it again before a
// step whose boxes it counts.
std::vector<shown_box> g_boxes;

int record_box(const wchar_t *text, unsigned type)
{
    // Building a std::wstring from a null pointer is undefined, so null becomes L"" first.
    g_boxes.push_back({text != nullptr ? text : L"", type});
    return platform::IDOK;
}

// A fresh window table on a virtual clock, with message boxes recorded.
class WindowsTest : public ::testing::Test
{
protected:
    // Declared first, so it is destroyed last: the destructor body below and the members of
    // derived fixtures still have a live table.
    window_table table;
    // The initializer installs the recorder and keeps the handler it replaced, which the
    // destructor puts back so that later tests are not affected.
    message_box_handler previous_box = set_message_box_handler(record_box);
    WindowsTest() { g_boxes.clear(); }
    ~WindowsTest() override
    {
        set_message_box_handler(previous_box);
        CWnd::DeleteTempMap();
    }
};

constexpr RECT kTestRect{0, 0, 200, 100};

// Each throwing handler raises a different kind of exception. The counters show whether ordinary
// handlers still run afterwards.
class throwing_window : public CWnd
{
public:
    enum class on_create
    {
        succeed,
        throw_error
    };
    on_create create_mode = on_create::succeed;
    int timers = 0;
    int commands = 0;

    void OnThrowDom() { throw platform::xml::dom_error(platform::E_FAIL, L"bad element"); }
    // Thrown as a pointer, where OnThrowDom and OnThrowStd throw objects by value, so the two
    // forms need different catch clauses.
    void OnThrowLibrary() { throw new CORVASimpleException(L"library failure"); }
    void OnThrowStd() { throw std::runtime_error("x"); }
    void OnCancel() { ORVAThrowCancelException(); }
    void OnPlain() { ++commands; }
    void OnTimer(UINT_PTR) { ++timers; }
    // Throws before doing anything to validate the window, so the handler itself leaves the paint
    // request standing.
    void OnPaint() { throw std::bad_alloc(); }
    int OnCreate(CREATESTRUCTW *cs)
    {
        // Throws ahead of the base call, so CWnd::OnCreate does not run in this mode.
        if (create_mode == on_create::throw_error)
            throw std::logic_error("cannot create");
        return CWnd::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(throwing_window, CWnd)
ON_COMMAND(40010, OnThrowDom)
ON_COMMAND(40011, OnThrowLibrary)
ON_COMMAND(40012, OnThrowStd)
ON_COMMAND(40013, OnCancel)
ON_COMMAND(40014, OnPlain)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WindowsTest, AnExceptionFromAHandlerShowsOneWarningAndTheWindowGoesOn)
{
    throwing_window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"frame", platform::WS_OVERLAPPEDWINDOW, kTestRect, nullptr, 0));

    // One row per throwing command, with the text its box must show. The cancel exception must
    // stay silent.
    const struct
    {
        unsigned command;
        const wchar_t *text; // null: no box
    } cases[] = {{40010, L"bad element"}, {40011, L"library failure"}, {40012, L"x"}, {40013, nullptr}};
    for (const auto &c : cases)
    {
        g_boxes.clear();
        // A posted command runs only inside run_waiting, so the exception leaves the handler
        // during the table's own dispatch and must not escape to the test.
        ASSERT_TRUE(table.post(window.m_hWnd, platform::WM_COMMAND, c.command, 0));
        table.run_waiting();
        if (c.text == nullptr)
        {
            EXPECT_TRUE(g_boxes.empty()) << c.command;
            continue;
        }
        ASSERT_EQ(g_boxes.size(), 1u) << c.command;
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_EQ(g_boxes[0].type, platform::MB_ICONWARNING);
    }
    // The window still takes commands, posted and sent, and its timers.
    table.post(window.m_hWnd, platform::WM_COMMAND, 40014, 0);
    table.run_waiting();
    window.SendMessage(platform::WM_COMMAND, 40014);
    // One command was posted and one was sent, which makes two.
    EXPECT_EQ(window.commands, 2);
    window.SetTimer(100, 50);
    // With a period of 50, the timer falls due at 50 and 100 within these 120 ms. The next would
    // be at 150, so two ticks are expected.
    table.advance(120);
    EXPECT_EQ(window.timers, 2);
    window.DestroyWindow();
}

TEST_F(WindowsTest, OutOfMemoryWhilePaintingIsReportedAndLeavesNoPaintPending)
{
    throwing_window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"frame", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE,
                                kTestRect, nullptr, 0));
    // The window is created visible and OnPaint throws on every call, so paints left from creation
    // are run first and their boxes dropped. Only the Invalidate below is then counted.
    table.run_waiting();
    g_boxes.clear();
    window.Invalidate();
    ASSERT_TRUE(table.paint_pending(window.m_hWnd));
    table.run_waiting();
    EXPECT_EQ(g_boxes.size(), 1u);
    // If the failed paint stayed pending, it would be dispatched and reported again and again. The
    // peek below checks the same thing from the queue's side.
    EXPECT_FALSE(table.paint_pending(window.m_hWnd));
    MSG next;
    EXPECT_FALSE(table.peek(next, window.m_hWnd, platform::WM_PAINT, platform::WM_PAINT));
    window.DestroyWindow();
}

TEST_F(WindowsTest, AnExceptionWhileCreatingFailsTheCreation)
{
    // Compared again at the end, to show that the half-created window does not remain in the
    // table.
    const size_t before = table.window_count();
    throwing_window window;
    window.create_mode = throwing_window::on_create::throw_error;
    EXPECT_FALSE(window.CreateEx(0, nullptr, L"frame", platform::WS_OVERLAPPEDWINDOW, kTestRect, nullptr, 0));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
    table.run_waiting();
    EXPECT_EQ(table.window_count(), before);
}

// A window that ends itself from its own handler and frees its object afterwards.
class self_ending_window : public CWnd
{
public:
    // Static, because the object is already deleted when the test reads the count.
    static inline int freed = 0;
    void OnClose() { DestroyWindow(); }
    void PostNcDestroy() override
    {
        ++freed;
        // The object must come from new, and no member may be used after this line.
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(self_ending_window, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST_F(WindowsTest, AWindowThatDestroysItselfInAHandlerIsFreedOnceAndNeverTouched)
{
    // The counter outlives a single test, so each test that reads it starts it from zero.
    self_ending_window::freed = 0;
    auto *window = new self_ending_window;
    ASSERT_TRUE(window->CreateEx(0, nullptr, L"self", platform::WS_POPUP, kTestRect, nullptr, 0));
    // Copied while the object exists. Once the queue has run, the window pointer dangles and only
    // the handle may be used.
    HWND handle = window->m_hWnd;
    table.post(handle, platform::WM_CLOSE, 0, 0);
    table.post(handle, platform::WM_COMMAND, 1, 0); // dropped with the window
    table.run_waiting();
    EXPECT_EQ(self_ending_window::freed, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    EXPECT_FALSE(table.is_window(handle));
}

// Names the handlers in the order they ran. The fixture's SetUp empties it.
std::vector<std::string> g_window_calls;

// A button that handles its own click before its parent sees it, when told to.
class reflecting_button : public CButton
{
public:
    bool take_click = false;
    void OnReflectedClick()
    {
        g_window_calls.push_back("button");
        // With take_click false, OnChildNotify does not pass the click on to the message map, so
        // arriving here would mean the reflection was not held back.
        if (!take_click)
            throw std::logic_error("not reached");
    }
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        // False leaves the notification to the parent. With take_click set, the base class looks
        // up the reflected entry and its result decides whether the parent is passed over.
        return take_click && CButton::OnChildNotify(message, wparam, lparam, result);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(reflecting_button, CButton)
ON_CONTROL_REFLECT(platform::BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class dialog_like_window : public CWnd
{
public:
    reflecting_button ok;
    CEdit edit;
    CButton check, orphan;
    std::vector<WPARAM> commands;
    std::vector<unsigned> key_downs_taken;
    int enter_presses = 0;

    void OnClickedOk() { g_window_calls.push_back("parent"); }
    void OnUndo() { g_window_calls.push_back("undo"); }
    // Affects only the control with id 1. Its command also has a click handler, so the disabled
    // state comes from this call and not from a missing handler.
    void OnUpdateOk(CCmdUI *ui) { ui->Enable(false); }
    void OnUpdateCheck(CCmdUI *ui) { ui->SetCheck(1); }
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        // The second argument asks for buttons without a command handler to be disabled, which is
        // what happens to orphan.
        UpdateDialogControls(this, true);
        return 0;
    }
    // Enter goes to the dialog, not to the focused control.
    bool PreTranslateMessage(MSG *message) override
    {
        if (message->message == platform::WM_KEYDOWN && message->wParam == platform::VK_RETURN)
        {
            ++enter_presses;
            return true;
        }
        return false;
    }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        // A control's notification carries the control's handle in lparam, so zero selects
        // commands from menus, accelerators or direct sends. They are recorded before the message
        // map handles them.
        if (message == platform::WM_COMMAND && lparam == 0)
            commands.push_back(wparam);
        return CWnd::WindowProc(message, wparam, lparam);
    }
    DECLARE_MESSAGE_MAP()
};
// Ids 1 and 3 have update handlers. Id 4, the orphan button, has no entry at all, which the idle
// test depends on.
BEGIN_MESSAGE_MAP(dialog_like_window, CWnd)
ON_BN_CLICKED(1, OnClickedOk)
ON_COMMAND(40001, OnUndo)
ON_UPDATE_COMMAND_UI(1, OnUpdateOk)
ON_UPDATE_COMMAND_UI(3, OnUpdateCheck)
ON_MESSAGE(platform::WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

class EditingWindowsTest : public WindowsTest
{
protected:
    // Destroyed before the base fixture's table, so the controls and their parent go while the
    // table is still there.
    dialog_like_window dialog;
    void SetUp() override
    {
        g_window_calls.clear();
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"dialog", platform::WS_POPUP | platform::WS_VISIBLE,
                                    kTestRect, nullptr, 0));
        const uint32_t child = platform::WS_VISIBLE | platform::WS_TABSTOP;
        ASSERT_TRUE(dialog.ok.Create(L"OK", child | platform::BS_PUSHBUTTON, RECT{0, 0, 50, 20}, &dialog, 1));
        ASSERT_TRUE(dialog.edit.Create(child, RECT{0, 30, 100, 50}, &dialog, 2));
        ASSERT_TRUE(dialog.check.Create(L"check", child | platform::BS_AUTOCHECKBOX, RECT{0, 60, 50, 80},
                                        &dialog, 3));
        ASSERT_TRUE(dialog.orphan.Create(L"other", child | platform::BS_PUSHBUTTON, RECT{60, 60, 90, 80},
                                         &dialog, 4));
        // Runs what creation left in the queue, so that each test starts with none of it.
        table.run_waiting();
    }
    void TearDown() override { dialog.DestroyWindow(); }
};

TEST_F(EditingWindowsTest, AControlsNotificationReachesItsParentUnlessTheControlTakesIt)
{
    dialog.ok.Click();
    EXPECT_EQ(g_window_calls, (std::vector<std::string>{"parent"}));
    g_window_calls.clear();
    // The same click now stops at the button, and "parent" must not appear.
    dialog.ok.take_click = true;
    dialog.ok.Click();
    EXPECT_EQ(g_window_calls, (std::vector<std::string>{"button"}));
}

TEST_F(EditingWindowsTest, TheIdlePassGivesEachControlTheStateItsUpdateHandlerSet)
{
    table.on_idle(0);
    EXPECT_FALSE(dialog.ok.IsWindowEnabled());     // its handler disabled it
    EXPECT_EQ(dialog.check.GetCheck(), 1);         // its handler checked it
    EXPECT_TRUE(dialog.check.IsWindowEnabled());   // a check without enable leaves it enabled
    EXPECT_FALSE(dialog.orphan.IsWindowEnabled()); // a push button whose command nobody handles
    EXPECT_TRUE(dialog.edit.IsWindowEnabled());    // only buttons are disabled for want of a handler
}

TEST_F(EditingWindowsTest, AnAcceleratorTurnsItsKeyIntoACommandTheFocusedControlNeverSees)
{
    // Ctrl+Z as a virtual key, mapped to command 40001, which OnUndo handles.
    const ACCEL undo{static_cast<uint8_t>(platform::FVIRTKEY | platform::FCONTROL), 'Z', 40001};
    platform::HACCEL accelerators = table.create_accelerator_table(&undo, 1);
    ASSERT_NE(accelerators, nullptr);
    table.set_window_accelerators(dialog.m_hWnd, accelerators);
    dialog.edit.SetFocus();

    // Control has to read as down while the key message is translated, so it is released only
    // after the queue is empty.
    table.set_key_state(platform::VK_CONTROL, true);
    ASSERT_TRUE(table.post_key_down('Z'));
    while (table.pending_messages() != 0)
        table.pump_message();
    table.set_key_state(platform::VK_CONTROL, false);

    // The high word 1 marks a command that came from an accelerator; a menu would give 0.
    EXPECT_EQ(dialog.commands, (std::vector<WPARAM>{platform::MAKEWPARAM(40001, 1)}));
    EXPECT_EQ(g_window_calls, (std::vector<std::string>{"undo"}));
    CStringW text;
    dialog.edit.GetWindowText(text);
    // Had the key also reached the focused edit control, it could have left text there.
    EXPECT_TRUE(text.IsEmpty());
    table.destroy_accelerator_table(accelerators);
}

TEST_F(EditingWindowsTest, PreTranslationWalksUpFromTheFocusedControl)
{
    dialog.edit.SetFocus();
    table.post_key_down(platform::VK_RETURN);
    table.post_char(L'a');
    while (table.pending_messages() != 0)
        table.pump_message();
    // The dialog's PreTranslateMessage saw Enter although the edit control had the focus. It
    // returned false for the character, which went on to the control.
    EXPECT_EQ(dialog.enter_presses, 1);
    CStringW text;
    dialog.edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"a"); // other keys reach the control
}

// Zero until the test registers the name. It must be set before the window is sent the message,
// since the map entry names this variable.
unsigned g_windows_terminate = 0;

class registered_window : public CWnd
{
public:
    int terminated = 0;
    int posted_by_kernel = 0;
    LRESULT OnTerminate(WPARAM, LPARAM)
    {
        ++terminated;
        // A nonzero result lets the sender tell this handler from an unhandled message.
        return 1;
    }
    LRESULT OnKernelPost(WPARAM, LPARAM)
    {
        ++posted_by_kernel;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(registered_window, CWnd)
ON_REGISTERED_MESSAGE(g_windows_terminate, OnTerminate)
ON_MESSAGE(platform::WM_APP + 1, OnKernelPost)
END_MESSAGE_MAP()

TEST_F(WindowsTest, RegisteredMessagesShareTheKernelsNumbers)
{
    g_windows_terminate = RegisterWindowMessageW(L"ORVA::TerminateController");
    // Registered messages start at 0xC000, and this name is expected to hold the very first
    // number.
    EXPECT_EQ(g_windows_terminate, 0xC000u);
    const unsigned first = RegisterWindowMessageW(L"ORVA::UiFrameworkTestFirst");
    const unsigned second = RegisterWindowMessageW(L"ORVA::UiFrameworkTestSecond");
    EXPECT_GT(first, 0xC000u);
    EXPECT_EQ(second, first + 1);
    // Names are compared without regard to case, so the lower-case spelling gets the number
    // already given out.
    EXPECT_EQ(RegisterWindowMessageW(L"orva::uiframeworktestfirst"), first);

    registered_window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"view", platform::WS_POPUP, kTestRect, nullptr, 0));
    // The kernel's tools reach the window through the port the library installed.
    EXPECT_EQ(SendMessageW(window.m_hWnd, g_windows_terminate, 0, 0), 1);
    EXPECT_EQ(window.terminated, 1);
    ASSERT_TRUE(PostMessageW(window.m_hWnd, platform::WM_APP + 1, 0, 0));
    // Posting only queues the message, so the handler has not run yet. The send above ran it
    // before returning.
    EXPECT_EQ(window.posted_by_kernel, 0);
    table.run_waiting();
    EXPECT_EQ(window.posted_by_kernel, 1);
    window.DestroyWindow();
}
class closing_application : public CWinApp
{
public:
    closing_application() : CWinApp(L"test application") {}
    bool init_result = true;
    int exits = 0;
    bool InitInstance() override
    {
        if (!init_result)
            return false;
        // Allocated with new because self_ending_window deletes itself in PostNcDestroy.
        auto *frame = new self_ending_window;
        if (!frame->CreateEx(0, nullptr, m_pszAppName, platform::WS_OVERLAPPEDWINDOW, kTestRect, nullptr, 0))
            return false;
        m_pMainWnd = frame;
        // Posted and not sent, so InitInstance returns first and the close is handled by the
        // message loop, which then has a main window to end with.
        frame->PostMessage(platform::WM_CLOSE);
        return true;
    }
    int ExitInstance() override
    {
        ++exits;
        // An arbitrary value that AfxWinMain must hand back as the program's result.
        return 7;
    }
};

TEST_F(WindowsTest, TheApplicationRunsUntilItsMainWindowEnds)
{
    self_ending_window::freed = 0;
    closing_application app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, L"test application");
    EXPECT_EQ(AfxWinMain(0, nullptr), 7);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(self_ending_window::freed, 1);
    // The frame has deleted itself, so the application must no longer point to it.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);

    // A failed InitInstance skips the message loop but still runs ExitInstance, so the result is 7
    // again and exits rises to 2.
    app.init_result = false;
    EXPECT_EQ(AfxWinMain(0, nullptr), 7);
    EXPECT_EQ(app.exits, 2);
}
} // namespace
} // namespace ORVA
