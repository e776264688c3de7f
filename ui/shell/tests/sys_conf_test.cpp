// The state colours, worked out by hand from the standard system colours.
#include <orva/desktop_utils.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using platform::ui::RGB;

// Checks colours, fonts and metrics against values set in a window table, which serves as the
// source of system settings while it is alive. Tests first set colours or metrics on the table and
// then call init(), which reads them. One test runs with no table and expects the built-in
// standard values. The last one works on the shared UI configuration and sets its colours and
// fonts again at the end.
TEST(SysConf, BlendAndBrightness)
{
    // The weights belong to the colours in order, and the division truncates: (255 + 0) / 2 = 127.
    EXPECT_EQ(ORVASysConf::blend(RGB(255, 0, 0), RGB(0, 0, 255), 1, 1), RGB(127, 0, 127));
    // With weights 1 and 2 the channels are (240 + 0) / 3 = 80, (240 + 240) / 3 = 160 and (240 +
    // 430) / 3 = 223.
    EXPECT_EQ(ORVASysConf::blend(RGB(240, 240, 240), RGB(0, 120, 215), 1, 2), RGB(80, 160, 223));
    EXPECT_EQ(ORVASysConf::brightness(RGB(255, 255, 255)), 255);
    EXPECT_EQ(ORVASysConf::brightness(RGB(0, 0, 0)), 0);
}

TEST(SysConf, StateColoursFromTheStandardColours)
{
    platform::ui::window_table table;
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(240, 240, 240));
    table.set_sys_color(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215));
    table.set_sys_color(platform::COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255));
    table.set_sys_color(platform::COLOR_BTNTEXT, RGB(0, 0, 0));
    table.set_sys_color(platform::COLOR_GRAYTEXT, RGB(109, 109, 109));
    ORVASysConf conf;
    conf.init();
    // A light highlight text: selected text stays the button text, on (2 S + 5 white) / 7.
    EXPECT_EQ(conf.highlighted_text, RGB(0, 0, 0));
    // The same 1 to 2 blend of button face and highlight as in the test before.
    EXPECT_EQ(conf.selection, RGB(80, 160, 223));
    // From the selection (80, 160, 223): (160 + 1275) / 7 = 205, (320 + 1275) / 7 = 227 and (446 +
    // 1275) / 7 = 245, each cut down to a whole number.
    EXPECT_EQ(conf.state_back_color(1), RGB(205, 227, 245));
    // States 1 and 5 share the selected background, state 4 has the normal one, and state 3 takes
    // its text colour from the grey text.
    EXPECT_EQ(conf.state_back_color(5), conf.state_back_color(1));
    EXPECT_EQ(conf.state_back_color(4), conf.normal_back);
    EXPECT_EQ(conf.normal_back, RGB(242, 242, 242));
    EXPECT_EQ(conf.state_fore_color(3), RGB(109, 109, 109));
    EXPECT_EQ(conf.state_fore_color(1), conf.highlighted_text);
}
} // namespace
} // namespace ORVA

namespace ORVA
{
namespace
{
TEST(SysConf, MenuFontHeightAndFaceBrush)
{
    platform::ui::window_table table;
    table.set_sys_metric(platform::SM_CYMENU, 23);
    table.set_sys_color(platform::COLOR_BTNFACE, RGB(200, 210, 220));
    ORVASysConf conf;
    conf.init();
    EXPECT_EQ(conf.menu_height, 23);
    // A negative height asks for the character height without internal leading, here 12 pixels.
    EXPECT_EQ(conf.menu_logfont.lfHeight, -12);
    EXPECT_NE(conf.menu_font.GetSafeHandle(), nullptr);
    // The font is kept while its description stays the same.
    const auto *font = conf.menu_font.GetSafeHandle();
    // Reading the metrics again without a change must not make a new font, so a handle taken
    // earlier stays good.
    conf.init_metrics();
    EXPECT_EQ(conf.menu_font.GetSafeHandle(), font);
    ASSERT_NE(conf.face_brush.GetSafeHandle(), nullptr);
    EXPECT_EQ(conf.face, RGB(200, 210, 220));
}

TEST(SysConf, WithoutAWindowTableTheStandardColoursServe)
{
    // Tables of other tests must be gone by now, otherwise their colours would be read instead of
    // the standard ones.
    ASSERT_EQ(platform::ui::window_table::current(), nullptr);
    ORVASysConf conf;
    // init() is not called here: construction alone already gives usable values.
    EXPECT_EQ(conf.face, RGB(240, 240, 240));
    EXPECT_EQ(conf.highlighted_text, RGB(0, 0, 0));
    EXPECT_EQ(conf.state_back_color(1), RGB(205, 227, 245));
    EXPECT_EQ(conf.menu_height, 20);
}

TEST(UIConfig, NinePointFontsFromTheKernelFacesAndPanelColours)
{
    platform::ui::window_table table;
    ASSERT_TRUE(ORVASetUIFontFaceName(L"DejaVu Sans", 1));
    ASSERT_TRUE(ORVASetMenuFontFaceName(L"DejaVu Serif", 0));
    CORVAConfig &config = uiConfig();
    // The font descriptions are built from the kernel faces, so the faces have to be set before
    // this call.
    config.init_font();
    EXPECT_EQ(config.ui_logfont().lfHeight, -12);
    EXPECT_EQ(std::wstring(config.ui_logfont().lfFaceName), L"DejaVu Sans");
    EXPECT_EQ(config.ui_logfont().lfCharSet, 1);
    EXPECT_EQ(config.ui_logfont().lfWeight, 0);
    EXPECT_EQ(config.bold_logfont().lfWeight, 700);
    EXPECT_EQ(std::wstring(config.menu_logfont().lfFaceName), L"DejaVu Serif");
    EXPECT_EQ(config.menu_logfont().lfCharSet, 0);
    // Measured on a screen context: 12-pixel DejaVu Sans is 14 pixels high with its descent.
    EXPECT_GE(config.ui_metrics().tmHeight, 12);
    EXPECT_LE(config.ui_metrics().tmHeight, 16);
    EXPECT_GT(config.bold_metrics().tmAveCharWidth + config.bold_metrics().tmMaxCharWidth, 0);

    xml::CConfiguration settings;
    ASSERT_TRUE(settings.createDocument(pathname(), nullptr, L"configuration"));
    // The document is empty, so the load yields the default panel colours.
    config.load(settings);
    EXPECT_EQ(config.panel_color().g, 128);
    EXPECT_EQ(config.panel_color().a, 178);
    EXPECT_EQ(config.panel_text_color().r, 240);
    ASSERT_TRUE(settings.putColor4ub(L"colors", L"panel", color_4<unsigned char>{1, 2, 3, 4}));
    // A stored colour takes effect at the next load; blue 3 and alpha 4 show that the channel
    // order is kept.
    config.load(settings);
    EXPECT_EQ(config.panel_color().b, 3);
    EXPECT_EQ(config.panel_color().a, 4);
    // The configuration and the kernel faces outlive this test, so colours and faces are set
    // again, and init_font() makes the fonts follow.
    config.set_panel_colors(CORVAConfig::kDefaultPanelColor, CORVAConfig::kDefaultPanelTextColor);
    ORVASetUIFontFaceName(L"MS UI Gothic", 128);
    ORVASetMenuFontFaceName(L"MS UI Gothic", 128);
    config.init_font();
}
} // namespace
} // namespace ORVA
