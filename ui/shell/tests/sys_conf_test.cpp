// The state colours, worked out by hand from the standard system colours.
#include <orva/ui/sys_conf.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

namespace ORVA
{
namespace
{
using platform::ui::RGB;

TEST(SysConf, BlendAndBrightness)
{
    EXPECT_EQ(ORVASysConf::blend(RGB(255, 0, 0), RGB(0, 0, 255), 1, 1), RGB(127, 0, 127));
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
    EXPECT_EQ(conf.selection, RGB(80, 160, 223));
    EXPECT_EQ(conf.state_back_color(1), RGB(205, 227, 245));
    EXPECT_EQ(conf.state_back_color(5), conf.state_back_color(1));
    EXPECT_EQ(conf.state_back_color(4), conf.normal_back);
    EXPECT_EQ(conf.normal_back, RGB(242, 242, 242));
    EXPECT_EQ(conf.state_fore_color(3), RGB(109, 109, 109));
    EXPECT_EQ(conf.state_fore_color(1), conf.highlighted_text);
}
} // namespace
} // namespace ORVA
