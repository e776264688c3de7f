// The effect settings pane in the main frame under an X server through the native backend: made
// as the plug-in's create event makes it (docked at the bottom, hidden, floated), then shown where
// its first showing puts it, and photographed with the screen around it. Skipped when no display
// answers.
#include "wx_test_support.h"

#include "frame_fixture.h"

#include "std_effect_pane.h"
#include "std_module.h"

#include <orva/ui/frame_wnd.h>

#include <platform/string_resources.h>

platform::HINSTANCE std_module_handle() noexcept
{
    return platform::module_of(reinterpret_cast<const void *>(&std_module_handle));
}

namespace ORVA::shell_tests
{
namespace
{
using wx_test::backend;

class NativeEffectPane : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        load_view_texts();
        ASSERT_TRUE(std_resource_mgr().initialize(nullptr));
        ASSERT_TRUE(load(menu_config, "x11-effect-menu.xml", frame_menu_config(), L"configuration"));
        ASSERT_TRUE(load(settings, "x11-effect-settings.xml", "<configuration><settings/></configuration>",
                         L"configuration"));
    }
    void TearDown() override
    {
        pane.reset();
        app.m_pMainWnd = nullptr;
        frame.reset();
        native_test::TearDown();
    }

    CWinApp app;
    CORVAModuleMgr mgr;
    xml::CConfiguration menu_config, global, settings;
    std::unique_ptr<CORVAFrameWnd> frame;
    std::unique_ptr<CEffectSettingPane> pane;
};

TEST_F(NativeEffectPane, ThePaneFloatsWithItsSheetAndTitleStrip)
{
    auto *module = new test_module(L"Std", mgr, {{L"effectSetting"}});
    mgr.add_module(module);
    module->OnLoadModule();
    pane = std::make_unique<CEffectSettingPane>(*module);
    module->on_create = [this]
    {
        ASSERT_TRUE(pane->Create(std_resource_mgr().getString(125), CRect(0, 0, 400, 300), 0x8200, 0x56000040, true,
                                 32, 15));
        pane->EnableDocking(CBRS_ALIGN_ANY);
        pane->ShowPane(false, false, false);
        pane->FloatPane(CRect(200, 200, 600, 500));
        pane->ShowPane(false, false, false);
    };
    ASSERT_TRUE(load_test_frame(frame, mgr, menu_config, global, settings));
    app.m_pMainWnd = frame.get();
    frame->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(frame->m_hWnd); }));
    ASSERT_TRUE(pane->created());
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_TRUE(pane->IsFloating());

    pane->ShowPane(true, false, true);
    CEffectSettingSheet &sheet = pane->sheet();
    ASSERT_TRUE(run_until([&] { return backend()->has_peer(sheet.m_hWnd); }));
    settle(300);
    // The sheet fills the pane; the transport page is the one shown.
    RECT client{}, area{};
    table->client_rect(pane->m_hWnd, client);
    table->client_rect(sheet.m_hWnd, area);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);
    EXPECT_EQ(sheet.shown(), 0);
    EXPECT_TRUE(table->is_visible(pane->transport_page().m_hWnd));
    EXPECT_FALSE(table->is_visible(pane->weather_page().m_hWnd));

    // The page lies in the page area with its controls inside it.
    const RECT page = table->screen_rect(pane->transport_page().m_hWnd);
    const RECT show = table->screen_rect(table->child_by_id(pane->transport_page().m_hWnd, 3151));
    EXPECT_GE(show.top, page.top);
    EXPECT_LE(show.bottom, page.bottom);
    auto *display = static_cast<Display *>(backend()->native_display());
    CWnd *host = pane->host_window();
    RECT outer{};
    host->GetWindowRect(&outer);
    const wx_test::x_picture picture = wx_test::read_window(display, backend()->native_window(host->m_hWnd),
                                                            outer.right - outer.left, outer.bottom - outer.top);
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(picture, "NativeEffectPane.Floating"));
    const wx_test::x_picture screen = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(screen, "NativeEffectPane.Root"));
    // The strip's left column is the button shadow on the screen too.
    CRect strip = sheet.title_rect();
    sheet.ClientToScreen(&strip);
    const uint32_t p = screen.at(strip.left, (strip.top + strip.bottom) / 2);
    EXPECT_EQ(platform::ui::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF),
              table->sys_color(platform::COLOR_BTNSHADOW));
}
} // namespace
} // namespace ORVA::shell_tests
