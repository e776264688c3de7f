// The map view host in the main frame over a recording view: what it writes into the view when
// its window is made, its failures, keys, menu loops and command routing, and its popups.
#include "view_fixture.h"

#include <orva/scene/view_resources.h>

#include <platform/ui/menus.h>

#include <cmath>

namespace ORVA::shell_tests
{
namespace
{
using ViewHostTest = ViewFrameTest;

// Seeds each field with a value the standard options do not use, so the test can tell replaced
// fields from kept ones. With all-ones flags, a single bit carried over would break the exact
// match with 0x0030C37A, and cloud_parameter must go from 7 to 500.
view_options distinct_tail()
{
    view_options o;
    o.flags = 0xFFFFFFFF;
    o.flags2 = 0xFFFFFFFF;
    o.cloud_parameter = 7;
    o.center_mark_color[0] = 1;
    o.center_mark_color[3] = 9;
    o.light_angle_1 = 0.25;
    o.light_angle_2 = -0.5;
    o.link_mode = 77;
    o.drag_switches = 3;
    return o;
}

TEST_F(ViewHostTest, CreationBindsTheViewWritesColoursAndTheStandardOptions)
{
    // Has to be in place before open_view, because the host reads and rewrites the view's options
    // while its window is being made.
    recorded->options = distinct_tail();
    ASSERT_TRUE(open_view());
    EXPECT_EQ(view_factory().made, 1);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->view(), recorded.get());
    EXPECT_EQ(host->handler_mgr()->view().get(), recorded.get());
    EXPECT_EQ(recorded->handlers, static_cast<handler_manager *>(host->handler_mgr()));
    EXPECT_EQ(mgr.active_view(), host);
    EXPECT_EQ(recorded->count("initialize"), 1u);

    // Colours arrive as floats, each byte divided by 255, so 128 becomes about 0.502; the fourth
    // element is set to 178 / 255 here and 240 / 255 for the text.
    const float panel[4] = {0.0f, 128 / 255.0f, 128 / 255.0f, 178 / 255.0f};
    const float text[4] = {240 / 255.0f, 1.0f, 1.0f, 240 / 255.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(recorded->initialized_colors.colors[1][i], panel[i]) << i;
        EXPECT_FLOAT_EQ(recorded->initialized_colors.colors[2][i], text[i]) << i;
    }

    // The first write comes before initialise and carries the frame buffer choice; the second
    // holds the standard options and follows only a successful start.
    ASSERT_EQ(recorded->options_written.size(), 2u);
    const view_options &o = recorded->options_written.back();
    EXPECT_EQ(o.flags, 0x0030C37Au);
    EXPECT_EQ(o.light_mode, 0);
    EXPECT_EQ(o.compass_style, 0);
    EXPECT_EQ(o.building_level_a, 12);
    EXPECT_EQ(o.building_level_b, 13);
    uint32_t packed = 0;
    // Reads four raw bytes from this field on as one word, without an aliasing cast. On a
    // little-endian machine 0x0101000F lies in memory as 0F 00 01 01.
    std::memcpy(&packed, &o.min_building_height, 4);
    EXPECT_EQ(packed, 0x0101000Fu);
    EXPECT_EQ(o.cloud_parameter, 500);
    EXPECT_EQ(o.wall_color[0], 23);
    EXPECT_EQ(o.wall_color[1], 10);
    EXPECT_EQ(o.wall_color[2], 0);
    EXPECT_EQ(o.flags2, 0x40u);
    EXPECT_EQ(o.cutaway_distance, 10000.0);
    EXPECT_EQ(o.second_distance, 500.0);
    EXPECT_FLOAT_EQ(o.wall_alpha_factor, 0.8f);
    EXPECT_EQ(o.wall_alpha_enabled, 1);
    // The last four fields as the view had them.
    EXPECT_EQ(o.center_mark_color[0], 1);
    EXPECT_EQ(o.center_mark_color[3], 9);
    EXPECT_EQ(o.light_angle_1, 0.25);
    EXPECT_EQ(o.light_angle_2, -0.5);
    EXPECT_EQ(o.link_mode, 77);
    EXPECT_EQ(o.drag_switches, 3);
    EXPECT_TRUE(message_boxes().empty());
}

// A missing element counts like "true": bit 8 is set only when the setting is explicitly "false".
TEST_F(ViewHostTest, FrameBufferSettingReachesBothFlagWordsBeforeInitialise)
{
    struct row
    {
        const char *settings;
        bool bit_set;
    };
    const row rows[] = {
        {"<configuration><settings/></configuration>", false},
        {"<configuration><settings><noGLFrameBuffer>false</noGLFrameBuffer></settings></configuration>", true},
        {"<configuration><settings><noGLFrameBuffer>true</noGLFrameBuffer></settings></configuration>", false},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.settings);
        ASSERT_TRUE(set_settings(r.settings));
        recorded->options = view_options();
        recorded->options->flags2 = 0x77; // cleared before the choice is applied
        ASSERT_TRUE(open_view());
        ASSERT_TRUE(recorded->options_at_initialize.has_value());
        EXPECT_EQ((recorded->options_at_initialize->flags & 8u) != 0, r.bit_set);
        // Shows that the old word is dropped rather than merged: 0x77 with 8 added would give
        // 0x7F, yet only 8 or 0 is accepted.
        EXPECT_EQ(recorded->options_at_initialize->flags2, r.bit_set ? 8u : 0u);
        // Cleared before the frame is destroyed, so the application does not keep a pointer to a
        // dead window into the next pass.
        app.m_pMainWnd = nullptr;
        frame.reset();
        // Each pass needs a new recording, or options_at_initialize could still hold the previous
        // row's value. The factory hands out view_factory().next, so that pointer must be replaced
        // together with recorded.
        recorded = new ui_test::recording_view3d();
        recorded->default_answer = true;
        view_factory().next = recorded;
    }
}

// The preload_failed output picks the message, while the false return alone stops the start and
// makes open_view fail.
TEST_F(ViewHostTest, InitialiseFailuresShowTheirMessageAndStopTheFrame)
{
    struct row
    {
        bool preload;
        const wchar_t *message;
    };
    const row rows[] = {{true, L"The surfaces of the 3-D view could not be loaded in advance."},
                        {false, L"The 3-D view could not be initialised."}};
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.preload);
        message_boxes().clear();
        // Captures the row by reference, which holds because the callback runs inside open_view in
        // the same pass.
        recorded->on_initialize = [&](bool *preload_failed) {
            *preload_failed = r.preload;
            return false;
        };
        EXPECT_FALSE(open_view());
        ASSERT_EQ(message_boxes().size(), 1u);
        EXPECT_EQ(message_boxes()[0], r.message);
        // Nothing after the failed start: no standard options.
        EXPECT_EQ(recorded->options_written.size(), 1u);
        frame.reset();
        recorded = new ui_test::recording_view3d();
        view_factory().next = recorded;
    }
}

// A module that claims the keys the test names.
class key_module : public test_module
{
public:
    using test_module::test_module;
    void OnKeyDown(unsigned key, unsigned, unsigned, bool &handled) override
    {
        calls().push_back(L"module keydown " + std::to_wstring(key));
        // The call is logged before the key is compared, so a refused key still leaves a trace
        // that the module was asked.
        handled = key == take;
    }
    void OnSysKeyDown(unsigned key, unsigned, unsigned, bool &handled) override
    {
        calls().push_back(L"module syskeydown " + std::to_wstring(key));
        handled = key == take;
    }
    void OnSysKeyUp(unsigned key, unsigned, unsigned, bool &handled) override
    {
        calls().push_back(L"module syskeyup " + std::to_wstring(key));
        handled = key == take;
    }
    // The one key the module claims; 0 matches none of the keys sent here.
    unsigned take = 0;
};

TEST_F(ViewHostTest, KeysReachModulesAndTakenSystemKeysGetNoDefault)
{
    auto *module = new key_module(L"k", mgr, {});
    mgr.add_module(module);
    module->take = 'F';
    ASSERT_TRUE(open_view());
    const std::wstring keydown = std::to_wstring(platform::WM_KEYDOWN);
    const std::wstring syskeydown = std::to_wstring(platform::WM_SYSKEYDOWN);
    const std::wstring syskeyup = std::to_wstring(platform::WM_SYSKEYUP);
    struct row
    {
        unsigned message;
        unsigned key;
        std::vector<std::wstring> expected;
    };
    // Keys are logged as numbers, 'F' as 70 and 'G' as 71. For system keys the module is asked
    // first: 70 equals take, so the default is skipped, while 71 is refused and goes on to it.
    const row rows[] = {
        // Key-down: default first, whatever the module says.
        {platform::WM_KEYDOWN, 'F', {L"default " + keydown, L"module keydown 70"}},
        {platform::WM_SYSKEYDOWN, 'F', {L"module syskeydown 70"}},
        {platform::WM_SYSKEYDOWN, 'G', {L"module syskeydown 71", L"default " + syskeydown}},
        {platform::WM_SYSKEYUP, 'F', {L"module syskeyup 70"}},
        {platform::WM_SYSKEYUP, 'G', {L"module syskeyup 71", L"default " + syskeyup}},
    };
    for (const row &r : rows)
    {
        // Drops what window creation and the previous row logged, since the whole list is compared
        // in order.
        calls().clear();
        host->SendMessage(r.message, r.key, 0);
        EXPECT_EQ(calls(), r.expected) << r.message << " " << r.key;
    }
}

TEST_F(ViewHostTest, MenuLoopStopsLiveRenderingAlsoWhenDismissed)
{
    ASSERT_TRUE(open_view());
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(platform::MF_STRING, 41000, L"First"));
    // Stands in for the user's choice and runs while the menu is open, the only moment when the
    // paused state can be seen. It captures nothing, so it reaches the view through
    // view_factory().
    const auto previous = platform::ui::set_popup_menu_answer([](platform::HMENU, platform::POINT, platform::HWND) {
        EXPECT_EQ(view_factory().next->live_rendering, std::optional<bool>(false));
        return 0u; // dismissed
    });
    recorded->clear_calls();
    EXPECT_EQ(host->TrackPopupMenu(menu, CPoint(10, 20), 0), 0u);
    EXPECT_EQ(recorded->texts({"set_live_rendering"}),
              (std::vector<std::string>{"set_live_rendering(false)", "set_live_rendering(true)"}));
    EXPECT_NE(menu.GetSafeHmenu(), nullptr); // the caller keeps a tracked menu
    // The answer is shared beyond this test, so the earlier one is put back.
    platform::ui::set_popup_menu_answer(previous);
}

// A tool that takes command 41001 while it waits in its step.
constexpr unsigned kToolCommand = 41001;
class taking_handler : public CORVAHandler
{
public:
    using CORVAHandler::CORVAHandler;
    void OnToolCommand() { calls().push_back(L"tool command"); }
    DECLARE_MESSAGE_MAP()

protected:
    void handler_main() override
    {
        // The step is a local object, so it lives only as long as start waits on it; that wait
        // keeps the tool running while the popup is shown.
        CORVAController step(module());
        start(step);
    }
};

BEGIN_MESSAGE_MAP(taking_handler, CCmdTarget)
ON_COMMAND(kToolCommand, OnToolCommand)
END_MESSAGE_MAP()

TEST_F(ViewHostTest, PopupsGiveCommandsToTheRunningToolFirst)
{
    test_module *x = add(L"x", x_commands(), x_resources());
    ASSERT_TRUE(open_view());
    ASSERT_TRUE(host->handler_mgr()->start(new taking_handler(*x)));

    CMenu empty;
    // A menu without a handle is refused, and no command is sent.
    EXPECT_FALSE(host->ShowPopupMenu(empty, CPoint(0, 0), 0));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(platform::MF_STRING, kToolCommand, L"Tool"));
    const auto previous = platform::ui::set_popup_menu_answer(
        [](platform::HMENU, platform::POINT, platform::HWND) { return kToolCommand; });
    calls().clear();
    // Unlike TrackPopupMenu, this reports success rather than the chosen command, which travels by
    // command routing to the tool.
    EXPECT_TRUE(host->ShowPopupMenu(menu, CPoint(5, 5), 0));
    EXPECT_EQ(menu.GetSafeHmenu(), nullptr); // the popup took the handle
    // Lets queued messages run before the count, which must be exactly one: neither lost nor
    // delivered twice.
    pump();
    EXPECT_EQ(std::count(calls().begin(), calls().end(), L"tool command"), 1);
    platform::ui::set_popup_menu_answer(previous);
    // Ends the waiting tool while the host and its frame still exist, before TearDown.
    host->handler_mgr()->terminate();
}
} // namespace
} // namespace ORVA::shell_tests
