// The main frame headless: its creation passes over recording modules, the command line, the
// window class, command routing with inhibited commands, closing, the title at idle time, the
// status-bar prompt and progress, and the events it hands to the modules.
#include "frame_fixture.h"

#include <platform/ui/menus.h>

namespace ORVA::shell_tests
{
namespace
{
// Runs the main frame on a headless window table with modules that log what they are asked into
// calls(), then compares that log or the state of the windows. Modules and their hooks are set up
// before open(), because the creation passes run inside it. Tests that look at later events clear
// the log after open(), so that the creation entries do not mix in. Timers, posted keys and idle
// work are driven by hand through the table. This helper drops the log entries that begin with a
// prefix and keeps the others in order.
std::vector<std::wstring> calls_without(const wchar_t *prefix)
{
    std::vector<std::wstring> kept;
    for (const std::wstring &call : calls())
        if (call.rfind(prefix, 0) != 0)
            kept.push_back(call);
    return kept;
}

TEST_F(FrameTest, CreationRunsTheModulePassesInOrderWithTheMenuBarBeforePostCreate)
{
    test_module *a = add(L"x", x_commands(), x_resources());
    add(L"b");
    bool menu_before_post_create = false;
    // Runs inside open(), when the fixture's frame pointer is already set but LoadFrame has not
    // returned; that is why the hook may use frame.
    a->on_post_create0 = [&] { menu_before_post_create = frame->menu_bar().menu() != nullptr; };
    ASSERT_TRUE(open({L"-flag", L"data.rivora"}));
    // The names alternate because each pass goes over both modules before the next pass starts.
    // The two arguments reach ProcessCommandLine together, logged with a space between them.
    const std::vector<std::wstring> expected = {
        L"x OnPreCreate",   L"b OnPreCreate",   L"x OnCreate",      L"b OnCreate",
        L"x OnInitToolBarImages", L"b OnInitToolBarImages", L"x OnPostCreate0", L"b OnPostCreate0",
        L"x OnPostCreate1", L"b OnPostCreate1", L"x ProcessCommandLine -flag data.rivora",
        L"b ProcessCommandLine -flag data.rivora"};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(menu_before_post_create);
    EXPECT_EQ(table.menu(frame->m_hWnd), frame->menu_bar().menu());
    // The nine characters are the first line, "> &File" with its line break, and the blank that
    // begins the line after it. The ampersand comes from the mnemonic 'f' in the menu
    // configuration.
    EXPECT_EQ(std::wstring(dump_menu(frame->menu_bar().menu()).GetString()).substr(0, 9), L"> &File\n ");
    // The view host fills what the status bar leaves.
    CRect client, view_rect;
    frame->GetClientRect(&client);
    frame->view_host()->GetWindowRect(&view_rect);
    // GetWindowRect gives screen coordinates, so they are converted before being compared with the
    // client area.
    frame->ScreenToClient(&view_rect);
    EXPECT_EQ(view_rect, CRect(0, 0, client.right, client.bottom - CORVAStatusBar::kHeight));
    EXPECT_EQ(frame->view_host()->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(CWnd::GetFocus(), frame->view_host());
}

TEST_F(FrameTest, ShortcutKeysOfTheModulesBecomeTheFramesAccelerators)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    x->AddShortcutKey(platform::FVIRTKEY | platform::FCONTROL, 'S', static_cast<uint16_t>(x->id(L"save")));
    x->handled_command = x->id(L"save");
    ASSERT_TRUE(open());
    frame->SetFocus();
    calls().clear();
    // The key is only posted here and handled in run_waiting(), so Control has to stay down until
    // that returns.
    table.set_key_state(platform::VK_CONTROL, true);
    table.post_key_down('S');
    table.run_waiting();
    table.set_key_state(platform::VK_CONTROL, false);
    // Guards back() against an empty log. The last entry is the one compared because the view host
    // logs the command before the module does.
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back(), L"x command " + std::to_wstring(x->id(L"save")));
}

TEST_F(FrameTest, AModuleRefusingPreCreateStopsTheCreation)
{
    add(L"a")->refuse_pre_create = false;
    // The refusing module comes second, so the log shows that both are asked and that neither goes
    // on to OnCreate.
    add(L"b")->refuse_pre_create = true;
    EXPECT_FALSE(open());
    EXPECT_EQ(frame->m_hWnd, nullptr);
    // The failed window still gets its destruction, which the modules hear of.
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"a OnPreCreate", L"b OnPreCreate", L"a OnDestroy", L"b OnDestroy"}));
}

TEST_F(FrameTest, TheCommandLineCanStopTheStartOrBeIgnored)
{
    add(L"a")->refuse_command_line = true;
    EXPECT_FALSE(open({L"one"}));
    // The failed frame goes before the log is cleared, so nothing it causes while being destroyed
    // ends up among the entries of the second opening.
    frame.reset();
    calls().clear();
    // The module still refuses command lines, so this opening can succeed only because it is not
    // asked.
    EXPECT_TRUE(open({L"one"}, true));
    for (const std::wstring &call : calls())
        EXPECT_EQ(call.find(L"ProcessCommandLine"), std::wstring::npos) << std::string(call.begin(), call.end());
}

TEST_F(FrameTest, NoMenuBarElementGivesNoMenuBarAndNoCloseRemovesTheCloseBox)
{
    // Replaces the configurations loaded by SetUp. This has to come before open(), which hands
    // their addresses to the frame.
    ASSERT_TRUE(load(menu_config, "frame-bare.xml", "<configuration/>", L"configuration"));
    ASSERT_TRUE(load(settings, "frame-noclose.xml", "<configuration><settings><noClose>true</noClose></settings>"
                                                     "</configuration>",
                     L"configuration"));
    add(L"a");
    ASSERT_TRUE(open());
    EXPECT_EQ(frame->menu_bar().menu(), nullptr);
    EXPECT_EQ(table.menu(frame->m_hWnd), nullptr);
    EXPECT_NE(table.class_style(frame->m_hWnd) & platform::CS_NOCLOSE, 0u);
    // The first frame's environment points at the same settings object, so that frame is destroyed
    // before the object is loaded anew.
    frame.reset();
    ASSERT_TRUE(load(settings, "frame-close.xml", "<configuration><settings/></configuration>", L"configuration"));
    ASSERT_TRUE(open());
    EXPECT_EQ(table.class_style(frame->m_hWnd) & platform::CS_NOCLOSE, 0u);
    EXPECT_NE(frame->GetExStyle() & platform::WS_EX_ACCEPTFILES, 0u);
}

TEST_F(FrameTest, CommandsGoToTheViewThenTheModulesInLoadOrder)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    test_module *b = add(L"b");
    ASSERT_TRUE(open());
    const unsigned open_id = x->id(L"open"), save_id = x->id(L"save");
    x->handled_command = open_id;
    // Both modules would take the command; that only x logs it shows that routing stops at the
    // first one that handles it.
    b->handled_command = open_id;
    b->inhibited = 0;
    calls().clear();
    frame->SendMessage(platform::WM_COMMAND, open_id);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"view command " + std::to_wstring(open_id),
                                                  L"x command " + std::to_wstring(open_id)}));
    // The view host takes what it handles.
    view->handled = save_id;
    // The module would take this command too, so the lack of an entry from x shows that the view
    // host's answer ended the routing.
    x->handled_command = save_id;
    calls().clear();
    frame->SendMessage(platform::WM_COMMAND, save_id);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"view command " + std::to_wstring(save_id)}));
}

TEST_F(FrameTest, AnInhibitedCommandIsDisabledInMenusAndOnToolbars)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    test_module *b = add(L"b");
    x->on_post_create0 = [&] { frame->load_toolbars(); };
    ASSERT_TRUE(open());
    const unsigned open_id = x->id(L"open");
    x->handled_command = open_id;
    platform::HMENU file = platform::ui::GetSubMenu(frame->menu_bar().menu(), 0);
    // No menu is really opened, so the message that precedes its display is sent by hand; the
    // frame sets the state of the items in answer to it. Toolbar buttons are brought up to date by
    // the idle pass instead, hence the separate idle() call.
    frame->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_EQ(platform::ui::GetMenuState(file, open_id, platform::MF_BYCOMMAND) & platform::MF_GRAYED, 0u);
    // The front toolbar is "Standard", the first in the menu configuration, and its button 0 is
    // the "open" command.
    CORVAToolBar *standard = frame->toolbars().toolbars().front();
    idle();
    EXPECT_EQ(standard->GetButton(0)->GetStyle() & TBBS_DISABLED, 0u);

    b->inhibited = open_id;
    frame->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_NE(platform::ui::GetMenuState(file, open_id, platform::MF_BYCOMMAND) & platform::MF_GRAYED, 0u);
    idle();
    EXPECT_NE(standard->GetButton(0)->GetStyle() & TBBS_DISABLED, 0u);
    // An inhibited command is not run from its menu either.
    calls().clear();
    frame->SendMessage(platform::WM_COMMAND, open_id);
    // The view host may still log the command when it is offered, so only entries from others
    // count as running it.
    EXPECT_TRUE(calls_without(L"view").empty());
}

TEST_F(FrameTest, CloseAsksEveryModuleAfterPreCommandOnAll)
{
    add(L"a");
    test_module *b = add(L"b");
    ASSERT_TRUE(open());
    b->refuse_terminate = true;
    calls().clear();
    // Windows uses the low four bits of a system command for itself, so they must be masked before
    // comparing: SC_CLOSE is 0xF060, with 2 added it is 0xF062, and 0xF062 & 0xFFF0 is 0xF060
    // again.
    frame->SendMessage(platform::WM_SYSCOMMAND, SC_CLOSE | 2);
    EXPECT_TRUE(frame->IsWindow());
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"a OnPreCommand", L"b OnPreCommand", L"a OnQueryTerminate",
                                                  L"b OnQueryTerminate"}));
    // An answer of 0 tells Windows that the session may not end, so the module's refusal holds for
    // a shutdown as well as for the close box.
    EXPECT_EQ(frame->SendMessage(platform::WM_QUERYENDSESSION), 0);
    b->refuse_terminate = false;
    calls().clear();
    frame->SendMessage(platform::WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(frame->m_hWnd, nullptr);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"a OnPreCommand", L"b OnPreCommand", L"a OnQueryTerminate",
                                                  L"b OnQueryTerminate", L"a OnDestroy", L"b OnDestroy"}));
}

TEST_F(FrameTest, TheTitleShowsTheDocumentAndItsMarkAtTheNextIdle)
{
    add(L"a");
    ASSERT_TRUE(open());
    // Reads the text of the window itself, which shows when a change really arrives:
    // SetWindowTitle acts at once, while the document name and the mark wait for idle().
    const auto title = [this] {
        CStringW text;
        frame->GetWindowText(text);
        return std::wstring(text.GetString());
    };
    frame->SetWindowTitle(L"T");
    EXPECT_EQ(title(), L"T");
    frame->SetDocumentName(L"D");
    EXPECT_EQ(title(), L"T");
    idle();
    EXPECT_EQ(title(), L"T - D");
    frame->UpdateModifiedMark(true);
    idle();
    EXPECT_EQ(title(), L"T - * D");
    frame->ShowDocumentTitle(false);
    idle();
    EXPECT_EQ(title(), L"T");
    frame->ShowDocumentTitle(true);
    frame->SetDocumentName(L"");
    idle();
    EXPECT_EQ(title(), L"T");
    // The same name again does not mark the title: a title changed behind the frame's back stays.
    frame->SetDocumentName(L"D");
    idle();
    frame->SetWindowText(L"other");
    frame->SetDocumentName(L"D");
    idle();
    EXPECT_EQ(title(), L"other");
}

TEST_F(FrameTest, ThePromptIsTheGuidanceOrTheFirstLineOfTheModuleText)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    ASSERT_TRUE(open());
    CStringW text;
    frame->GetMessageString(x->id(L"exit"), text);
    EXPECT_EQ(std::wstring(text.GetString()), L"Ends the program");
    x->message_text = L"First line\nSecond line";
    frame->GetMessageString(x->id(L"open"), text);
    EXPECT_EQ(std::wstring(text.GetString()), L"First line");
    frame->m_idle_text = L"Waiting";
    // The idle message id is answered from m_idle_text and not from a module's text.
    frame->GetMessageString(AFX_IDS_IDLEMESSAGE, text);
    EXPECT_EQ(std::wstring(text.GetString()), L"Waiting");
}

// The menu item under the cursor and the toolbar button under the pointer put their prompt on
// the status bar; a closed menu brings the idle text back, and a running progress keeps its own.
TEST_F(FrameTest, MenuItemsAndButtonsUnderThePointerShowTheirPrompt)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    ASSERT_TRUE(open());
    frame->m_idle_text = L"Waiting";
    const auto shown = [this] { return std::wstring(frame->StatusBar().GetMessageText().GetString()); };
    frame->SendMessage(platform::WM_MENUSELECT,
                       platform::MAKEWPARAM(static_cast<uint16_t>(x->id(L"exit")), 0));
    EXPECT_EQ(shown(), L"Ends the program");
    // Flags of 0xFFFF with no menu handle are how Windows reports that the menu has closed, not
    // that an item was selected.
    frame->SendMessage(platform::WM_MENUSELECT, platform::MAKEWPARAM(0, 0xFFFF));
    EXPECT_EQ(shown(), L"Waiting");
    frame->SendMessage(platform::WM_SETMESSAGESTRING, x->id(L"exit"));
    EXPECT_EQ(shown(), L"Ends the program");
    frame->SendMessage(platform::WM_EXITMENULOOP);
    EXPECT_EQ(shown(), L"Waiting");
    {
        CORVAFrameProgress progress(false);
        ASSERT_TRUE(progress.Start(L"Loading", 100, 10));
        frame->SendMessage(platform::WM_SETMESSAGESTRING, x->id(L"exit"));
        EXPECT_EQ(shown(), L"Loading");
    }
}

// The CAP, NUM and SCRL panes follow the lock keys at the next idle pass.
TEST_F(FrameTest, TheLockKeyPanesFollowTheKeys)
{
    add(L"a");
    ASSERT_TRUE(open());
    idle();
    EXPECT_EQ(frame->StatusBar().IndicatorStates(), 0u);
    table.set_key_toggled(platform::VK_CAPITAL, true);
    table.set_key_toggled(platform::VK_SCROLL, true);
    idle();
    // Caps Lock sets bit 1 and Scroll Lock bit 3, so the value is 2 + 8 = 10; bit 2 stays clear
    // because Num Lock was not touched.
    EXPECT_EQ(frame->StatusBar().IndicatorStates(), (1u << 1) | (1u << 3));
    table.set_key_toggled(platform::VK_CAPITAL, false);
    EXPECT_EQ(frame->StatusBar().IndicatorStates(), 1u << 3);
}

TEST_F(FrameTest, ProgressScalesALargeRangeToTheStepLimit)
{
    add(L"a");
    CORVAFrameProgress early;
    // Refused because Start has not been called; at this point there is not even a frame to show
    // progress on.
    EXPECT_FALSE(early.SetPos(5));
    ASSERT_TRUE(open());
    const auto shown = [this] { return static_cast<int>(frame->progress().SendMessage(platform::PBM_GETPOS)); };
    {
        CORVAFrameProgress progress(false);
        EXPECT_FALSE(progress.SetPos(1));
        ASSERT_TRUE(progress.Start(L"Loading", 1000000, 500));
        // The range is halved until it fits the limit of 500 steps: 1000000 >> 10 is 976, still
        // too many, and 1000000 >> 11 is 488. The control therefore gets 488 as its range.
        EXPECT_EQ(progress.shift(), 11);
        EXPECT_EQ(progress.control_range(), 488);
        EXPECT_EQ(frame->progress().SendMessage(platform::PBM_GETRANGE, 0), 488);
        EXPECT_TRUE(frame->progress().IsWindowVisible());
        EXPECT_EQ(std::wstring(frame->StatusBar().GetMessageText().GetString()), L"Loading");
        // One step of the control stands for 2048 positions: 2047 >> 11 is still 0, 2048 >> 11 is
        // 1, and the full 1000000 lands exactly on the range end, 488.
        EXPECT_TRUE(progress.SetPos(2047));
        EXPECT_EQ(progress.shown_step(), 0);
        EXPECT_TRUE(progress.SetPos(2048));
        EXPECT_EQ(shown(), 1);
        EXPECT_TRUE(progress.SetPos(1000000));
        EXPECT_EQ(shown(), 488);
        EXPECT_TRUE(progress.SetRange(100, 0));
        EXPECT_EQ(progress.control_range(), 0);
        EXPECT_TRUE(progress.End());
        // After End the object refuses positions just as it did before Start.
        EXPECT_FALSE(progress.SetPos(3));
        EXPECT_FALSE(frame->progress().IsWindowVisible());
    }
    // Without a maximum of steps below the range, nothing is scaled.
    CORVAFrameProgress small(L"Small", 50, 500, false);
    EXPECT_EQ(small.shift(), 0);
    EXPECT_EQ(small.control_range(), 50);
}

TEST_F(FrameTest, ProtectedIdleTextsRestoreInReverseOrder)
{
    add(L"a");
    ASSERT_TRUE(open());
    frame->m_idle_text = L"Ready";
    {
        // Each guard restores on destruction what it found on construction, so guards must end
        // innermost first; the nested blocks ensure that order.
        CORVAProtectIdleMessage outer;
        outer.SetIdleText(L"Outer");
        {
            CORVAProtectIdleMessage inner;
            inner.SetIdleText(L"Inner");
            frame->UpdateIdleMessage();
            // While protected, the new text is held in m_idle_text, but UpdateIdleMessage does not
            // bring it to the status bar.
            EXPECT_NE(std::wstring(frame->StatusBar().GetMessageText().GetString()), L"Inner");
        }
        // The inner guard puts back the state it found, which was already protected by the outer
        // one, so the flag stays set and the text is "Outer" again.
        EXPECT_TRUE(frame->m_idle_text_protected);
        EXPECT_EQ(std::wstring(frame->m_idle_text.GetString()), L"Outer");
    }
    EXPECT_FALSE(frame->m_idle_text_protected);
    EXPECT_EQ(std::wstring(frame->m_idle_text.GetString()), L"Ready");
    // No UpdateIdleMessage is called here: the end of the outermost guard brings the restored text
    // to the bar.
    EXPECT_EQ(std::wstring(frame->StatusBar().GetMessageText().GetString()), L"Ready");
}

TEST_F(FrameTest, EventsReachTheModules)
{
    test_module *a = add(L"a");
    ASSERT_TRUE(open());
    // A maximized position right of and below the corner moves out by the frame's border.
    platform::ui::MINMAXINFO info;
    // The y of 0 counts as well: both coordinates are replaced by the negative border size, not
    // just the one above zero.
    info.ptMaxPosition = {4, 0};
    frame->SendMessage(platform::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, -table.sys_metric(platform::SM_CXFRAME));
    EXPECT_EQ(info.ptMaxPosition.y, -table.sys_metric(platform::SM_CYFRAME));
    // Timers of the modules reach their owner; other ids are ignored.
    const unsigned timer = a->set_timer(10);
    calls().clear();
    // Advancing by the timer's full period makes it due once. The message with id 7 that follows
    // must add no entry, so the log holds a single OnTimer.
    table.advance(10);
    frame->SendMessage(platform::WM_TIMER, 7);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"a OnTimer " + std::to_wstring(timer)}));
    // A registered message a module handles answers 0 without default processing.
    const unsigned message = 0xC123;
    ASSERT_TRUE(frame->register_message_notify(a, message));
    EXPECT_EQ(frame->SendMessage(message, 1, 2), 0);
    // Menu loops switch live rendering off and on again.
    calls().clear();
    frame->SendMessage(platform::WM_ENTERMENULOOP);
    frame->SendMessage(platform::WM_EXITMENULOOP);
    EXPECT_EQ(calls(), (std::vector<std::wstring>{L"view live off", L"view live on"}));
    // Dropped files.
    platform::ui::drop_tag drop{{L"/data/a.tif"}};
    frame->SendMessage(platform::WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
}
} // namespace
} // namespace ORVA::shell_tests
