// The application object in the test program itself: the message loop's counter and forced idle
// pass, the wheel's retargeting, the refused profile sections, message boxes offered to the
// modules first, and the exit command that every module must agree to.
#include <orva/frame.h>
#include <orva/ui/app.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

std::vector<std::wstring> g_boxes;
int capture_box(const wchar_t *text, unsigned)
{
    g_boxes.emplace_back(text);
    return 1;
}

class loop_app : public CORVAApp
{
public:
    using CORVAApp::m_msgCount;
    bool OnIdle(long count) override
    {
        events.push_back(L"idle " + std::to_wstring(count));
        return CORVAApp::OnIdle(count);
    }
    std::vector<std::wstring> events;
};

// Records each message with the counter as it stands while the message is handled.
class loop_window : public CWnd
{
public:
    explicit loop_window(loop_app &app) : m_app(app) {}
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message >= platform::WM_USER && message < platform::WM_USER + 10)
        {
            counts.push_back(m_app.current_msg_count());
            m_app.events.push_back(L"message " + std::to_wstring(message - platform::WM_USER));
            if (wparam == 1)
                m_app.ForceIdle();
            return 0;
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<int32_t> counts;

private:
    loop_app &m_app;
};

class exit_module : public CORVAModule
{
public:
    explicit exit_module(CORVAModuleMgr &mgr) : CORVAModule(L"exit", mgr, nullptr) {}
    bool OnQueryTerminate() override { return agree; }
    int DoMessageBox(const wchar_t *, unsigned, unsigned, bool &handled) override
    {
        handled = answer != 0;
        return answer;
    }
    bool agree = false;
    int answer = 0;
};

class AppTest : public ::testing::Test
{
protected:
    AppTest() { g_boxes.clear(); }
    ~AppTest() override
    {
        set_message_box_handler(m_previous);
        CWnd::DeleteTempMap();
    }
    message_box_handler m_previous = set_message_box_handler(capture_box);
    window_table table;
    loop_app app;
};

TEST_F(AppTest, MessageCounterSkipsZeroAndForcedIdleRunsAtOnce)
{
    loop_window main(app);
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", platform::WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    app.m_pMainWnd = &main;
    EXPECT_EQ(app.current_msg_count(), 1);
    app.m_msgCount = -2;
    // The second message asks for the forced idle pass.
    for (const unsigned index : {0u, 1u, 2u})
        main.PostMessage(platform::WM_USER + index, index == 1 ? 1 : 0, 0);
    table.post_quit(0);
    app.events.clear();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main.counts, std::vector<int32_t>({-1, 1, 2}));
    // The forced pass comes right after the message that asked for it, before the next one.
    ASSERT_GE(app.events.size(), 4u);
    EXPECT_EQ(app.events[0], L"message 0");
    EXPECT_EQ(app.events[1], L"message 1");
    EXPECT_EQ(app.events[2], L"idle 0");
    EXPECT_EQ(app.events[3], L"message 2");
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(AppTest, WheelGoesToTheWindowUnderThePointer)
{
    CWnd focused, under;
    ASSERT_TRUE(focused.CreateEx(0, nullptr, L"a", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE,
                                 CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(under.CreateEx(0, nullptr, L"b", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE,
                               CRect(200, 0, 300, 100), nullptr, 0));
    MSG wheel{};
    wheel.hwnd = focused.m_hWnd;
    wheel.message = platform::WM_MOUSEWHEEL;
    wheel.lParam = (50 << 16) | 250;
    app.PreTranslateMessage(&wheel);
    EXPECT_EQ(wheel.hwnd, under.m_hWnd);
    // Over no window the message keeps its target.
    wheel.hwnd = focused.m_hWnd;
    wheel.lParam = (50 << 16) | 150;
    app.PreTranslateMessage(&wheel);
    EXPECT_EQ(wheel.hwnd, focused.m_hWnd);
    focused.DestroyWindow();
    under.DestroyWindow();
}

// The framework's configuration reaches the application's settings only through what the shell
// installs when the library loads.
TEST_F(AppTest, TheConfigurationTakesThePanelColoursOfTheRunningApplication)
{
    CORVAConfig &config = uiConfig();
    ASSERT_TRUE(app.UserConfig().createDocument(pathname(), nullptr, L"configuration"));
    ASSERT_TRUE(app.UserConfig().putColor4ub(L"colors", L"panel", color_4<unsigned char>{1, 2, 3, 4}));
    config.load();
    EXPECT_EQ(config.panel_color().b, 3);
    EXPECT_EQ(config.panel_color().a, 4);
    config.set_panel_colors(CORVAConfig::kDefaultPanelColor, CORVAConfig::kDefaultPanelTextColor);
}

TEST_F(AppTest, ProfileSectionsWithABackslashAreRefused)
{
    ASSERT_TRUE(app.UserConfig().createDocument(pathname(), nullptr, L"configuration"));
    EXPECT_EQ(app.GetProfileString(L"a\\b", L"k", L"def"), L"def");
    EXPECT_FALSE(app.WriteProfileString(L"a\\b", L"k", L"v"));
    EXPECT_FALSE(app.WriteProfileInt(L"a\\b", L"n", 3));
    EXPECT_EQ(app.GetProfileInt(nullptr, L"n", 9), 9u);
    EXPECT_FALSE(app.UserConfig().is_modified());

    EXPECT_TRUE(app.WriteProfileString(L"window", L"k", L"v"));
    EXPECT_TRUE(app.WriteProfileInt(L"window", L"n", 3));
    EXPECT_EQ(app.GetProfileString(L"window", L"k", L"def"), L"v");
    EXPECT_EQ(app.GetProfileInt(L"window", L"n", 0), 3u);
    EXPECT_TRUE(app.UserConfig().is_modified());

    CRect placement;
    int flags = 0, show = 0;
    EXPECT_FALSE(app.LoadWindowPlacement(placement, flags, show));
    EXPECT_TRUE(app.StoreWindowPlacement(placement, flags, show));
    EXPECT_FALSE(app.InitPrinterMode(9, 1));
}

TEST_F(AppTest, MessageBoxesGoToTheModulesFirstAndExitNeedsEveryModule)
{
    EXPECT_EQ(ORVAGetApp(), &app);
    auto *module = new exit_module(app.module_mgr());
    app.module_mgr().add_module(module);
    EXPECT_EQ(AfxMessageBox(L"shown", platform::MB_ICONERROR), 1);
    EXPECT_EQ(ORVAMessageBox(L"kernel", 0), 1);
    EXPECT_EQ(g_boxes, std::vector<std::wstring>({L"shown", L"kernel"}));
    module->answer = 7;
    EXPECT_EQ(AfxMessageBox(L"taken", 0), 7);
    EXPECT_EQ(g_boxes.size(), 2u);

    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", platform::WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    app.m_pMainWnd = &main;
    EXPECT_TRUE(app.OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(main.IsWindow());
    module->agree = true;
    EXPECT_TRUE(app.OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(main.IsWindow());
    app.m_pMainWnd = nullptr;
}
} // namespace
} // namespace ORVA
