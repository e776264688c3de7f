// The flex grid on a real X server through the native backend: a table with merged cells, colours
// and texts shows on screen as the core painted it; a large table shows both scroll bars, which
// scroll it with the mouse, as the wheel does. The screenshots are written as PNG. Skipped when
// no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "wx_test_support.h"

#include <orva/ui/flex_grid.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <x11_hand.h>

namespace ORVA::flex_x11_tests
{
using wx_test::backend;
using wx_test::run_until;
using wx_test::x_picture;

x_picture read_screen(platform::ui::window_table &table, platform::HWND window)
{
    const platform::RECT r = table.screen_rect(window);
    return wx_test::read_screen(static_cast<Display *>(backend()->native_display()), r.left, r.top,
                                r.right - r.left, r.bottom - r.top);
}

// A grid filling a host popup of 400 x 300 on the backend.
class FlexGridOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        backend()->install(*table);
        installed = true;
        ORVAGetSysConf().init_colors(*table);
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"flex grid", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{200, 150, 600, 450}, nullptr, 0));
        ASSERT_TRUE(grid.create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1));
    }
    void TearDown() override
    {
        if (!installed)
            return;
        if (grid.m_hWnd != nullptr)
            grid.DestroyWindow();
        if (host.m_hWnd != nullptr)
            host.DestroyWindow();
        backend()->uninstall();
    }
    x_picture shot() { return read_screen(*table, host.m_hWnd); }

    // The table comes first: the grid is made on it.
    std::unique_ptr<platform::ui::window_table> table =
        std::make_unique<platform::ui::window_table>(platform::ui::window_table::clock_kind::system_clock);
    bool installed = false;
    CWnd host;
    CORVAFlexGridCtrl grid;
};

TEST_F(FlexGridOnScreen, MergedCellsShowAsPainted)
{
    grid.resize(12, 5);
    grid.union_cells(ORVAFlexGridRange(1, 1, 3, 2));
    grid.set_string(ORVAFlexGridRange(1, 1), L"Merged block");
    grid.set_align(ORVAFlexGridRange(1, 1), 18);
    grid.set_back_color(ORVAFlexGridRange(1, 1), color_3<unsigned char>{255, 220, 160});
    grid.union_cells(ORVAFlexGridRange(5, 0, 5, 3));
    grid.set_string(ORVAFlexGridRange(5, 0), L"A whole row merged");
    grid.set_lines(ORVAFlexGridRange(5, 0), 15);
    grid.set_string(ORVAFlexGridRange(0, 0, 0, 4), L"head");
    grid.set_fore_color(ORVAFlexGridRange(0, 0, 0, 4), color_3<unsigned char>{0, 0, 200});
    grid.set_selection({7, 3});
    // On screen once the block's colour shows inside it.
    x_picture seen;
    EXPECT_TRUE(run_until(*table, [&] { seen = shot(); return !grid.is_dirty() && seen.at(150, 40) == 0xFFDCA0u; },
                          10000));
    EXPECT_TRUE(wx_test::write_png(seen, "FlexGridOnScreen.MergedCells"));
    // The merged block's colour inside it, the ruled line round the merged row.
    EXPECT_EQ(seen.at(150, 40), 0xFFDCA0u);
    EXPECT_EQ(seen.at(250, 80), 0xFFDCA0u);
    EXPECT_EQ(seen.at(72 + 4 * 72 - 1, 18 + 5 * 18 + 8), 0x000000u);
    EXPECT_EQ(seen.at(200, 18 + 5 * 18 - 1), 0x000000u);
}

TEST_F(FlexGridOnScreen, ALargeTableShowsBothBarsThatScrollItWithTheMouseAndTheWheel)
{
    grid.resize(2000, 20);
    for (int32_t r = 0; r < 2000; r += 7)
        grid.set_string(ORVAFlexGridRange(r, 0), std::to_wstring(r).c_str());
    ASSERT_TRUE(table->scroll_bar_shown(grid.m_hWnd, platform::SB_VERT));
    ASSERT_TRUE(table->scroll_bar_shown(grid.m_hWnd, platform::SB_HORZ));
    auto *display = static_cast<Display *>(backend()->native_display());
    const int across = table->sys_metric(platform::SM_CXVSCROLL), high = table->sys_metric(platform::SM_CYHSCROLL);
    // The bars' strips are not the grid's picture: the native bars lie over them.
    const platform::ui::COLORREF window = table->sys_color(platform::COLOR_WINDOW);
    const uint32_t white = (window & 0xFF) << 16 | (window & 0xFF00) | ((window >> 16) & 0xFF);
    x_picture seen;
    const auto bars_shown = [&]
    {
        seen = shot();
        return !grid.is_dirty() && seen.at(400 - across / 2, 150) != white && seen.at(200, 300 - high / 2) != white &&
               seen.at(200, 150) == white;
    };
    EXPECT_TRUE(run_until(*table, bars_shown, 10000));
    EXPECT_TRUE(wx_test::write_png(seen, "FlexGridOnScreen.LargeTable"));
    const platform::RECT at = table->screen_rect(grid.m_hWnd);
    const auto click = [&](int x, int y, unsigned button) { orva_test::x11_hand(display).click(x, y, button); };
    // A notch of the wheel: three rows.
    click(at.left + 200, at.top + 150, 5);
    EXPECT_TRUE(run_until(*table, [&] { return grid.top_row() == 3; })) << grid.top_row();
    // Presses low in the vertical trough and far right in the horizontal one.
    click(at.right - across / 2 - 1, at.bottom - high - 20, 1);
    EXPECT_TRUE(run_until(*table, [&] { return grid.top_row() > 100; })) << grid.top_row();
    click(at.right - across - 20, at.bottom - high / 2 - 1, 1);
    EXPECT_TRUE(run_until(*table, [&] { return grid.left_col() > 5; })) << grid.left_col();
    // The screen follows the core's picture, the bars' strips aside.
    EXPECT_TRUE(run_until(*table, [&]
                          { return wx_test::screen_shows_picture(*table, grid.m_hWnd, RECT{0, 0, 400 - across, 300 - high}); }));
    EXPECT_TRUE(wx_test::write_png(shot(), "FlexGridOnScreen.LargeTableScrolled"));
}
} // namespace ORVA::flex_x11_tests
