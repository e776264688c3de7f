// The style pickers and the layer list on a real X server through the native backend: a colour
// picker and a fill style picker show their samples and drop arrows on screen as the core painted
// them; a long layer list scrolls with the wheel, the page keys and its scroll bar, its header
// staying on top. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "styles_test_support.h"
#include "wx_test_support.h"

#include <face_host.h>

#include <orva/ui/layer_list.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/sys_conf.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>
#include <filesystem>
#include <functional>
#include <memory>
#include <x11_hand.h>

namespace ORVA::style_x11_tests
{
using wx_test::backend;
using wx_test::run_until;
using wx_test::x_picture;

using ORVA::test_support::face_host;

// What the screen shows over a window of the core.
x_picture read_screen(Display *display, const platform::RECT &r)
{
    return wx_test::read_screen(display, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

uint32_t rgb_of(platform::ui::COLORREF c)
{
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(StylePickersOnScreen, ColourAndFillPickersShowAsPainted)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    platform::ui::window_table table(platform::ui::window_table::clock_kind::system_clock);
    backend()->install(table);
    ORVAGetSysConf().init_colors(table);
    {
        face_host host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"pickers", platform::WS_POPUP | platform::WS_VISIBLE,
                                  RECT{300, 200, 500, 240}, nullptr, 0));
        CORVAColorPicker colour;
        ASSERT_TRUE(colour.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(8, 8, 88, 32), &host, 1));
        colour.set_color(platform::ui::RGB(0, 128, 0));
        CORVAFillStylePicker fill;
        ASSERT_TRUE(fill.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(100, 8, 180, 32), &host, 2));
        fill.set_fillstyle(shape_fill_style{2, 4, {0, 0, 255, 255}});

        auto *display = static_cast<Display *>(backend()->native_display());
        x_picture shot;
        const auto swatch_shown = [&]
        {
            shot = read_screen(display, table.screen_rect(host.m_hWnd));
            return shot.at(8 + 20, 8 + 12) == 0x008000u;
        };
        EXPECT_TRUE(run_until(table, swatch_shown, 10000)) << "the colour swatch";
        EXPECT_TRUE(wx_test::write_png(shot, "StylePickersOnScreen.ColourAndFill"));
        int blue = 0;
        for (int x = 104; x < 168; ++x)
            for (int y = 12; y < 28; ++y)
                blue += shot.at(x, y) == 0x0000FFu ? 1 : 0;
        EXPECT_GT(blue, 20) << "the cross hatch in the fill's colour";
    }
    backend()->uninstall();
}

struct no_events : IORVALayerListCtrlEvent
{
    void OnItemsChanged(unsigned, bool) override {}
    void OnSelectionChanged(unsigned) override {}
};

// A frame the window manager activates, so that keys reach the list in it, with a long layer list.
class LayerListOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        styles_test::english_texts();
        table = std::make_unique<platform::ui::window_table>(platform::ui::window_table::clock_kind::system_clock);
        backend()->install(*table);
        ORVAGetSysConf().init_colors(*table);
        entries.resize(5000);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            entries[i].no = static_cast<uint32_t>(i + 1);
            std::swprintf(entries[i].name, layer_entry::name_length, L"layer %zu", i + 1);
            entries[i].flags = layer_entry::defined;
            entries[i].fill_style = shape_fill_style{0, 7, {0, 0, 128, 255}};
        }
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"Layers",
                                  platform::WS_OVERLAPPED | platform::WS_CAPTION | platform::WS_VISIBLE,
                                  RECT{120, 80, 860, 480}, nullptr, 0));
        list = std::make_unique<CORVALayerListCtrl>(&sink);
        list->SetupColumns();
        ASSERT_TRUE(list->Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::LVS_REPORT,
                                 CRect(10, 10, 710, 360), &host, 88));
        list->PreSubclassWindow();
        list->SetLayerEntries(&entries);
        display = static_cast<Display *>(backend()->native_display());
    }
    void TearDown() override
    {
        if (table == nullptr)
            return;
        list.reset();
        if (host.m_hWnd != nullptr)
            host.DestroyWindow();
        backend()->uninstall();
        table.reset();
    }
    int top_index() const { return static_cast<int>(list->SendMessage(platform::LVM_GETTOPINDEX)); }
    int focused() const { return list->GetNextItem(-1, platform::LVNI_FOCUSED); }
    // The list where the screen shows it (the window manager tells the core where it put the frame).
    platform::RECT on_screen() const { return table->screen_rect(list->m_hWnd); }
    // The list on the screen with its header and the first shown row's number as the core drew them.
    bool shows_header()
    {
        const x_picture shot = read_screen(display, on_screen());
        int face = 0;
        for (int x = 2; x < 300; ++x)
            face += shot.at(x, 2) == rgb_of(table->sys_color(platform::COLOR_BTNFACE)) ? 1 : 0;
        return face > 250;
    }
    void move_to(int x, int y)
    {
        orva_test::x11_hand(display).move(x, y);
        run_until(*table, [] { return false; }, 50);
    }
    void button(unsigned which) { orva_test::x11_hand(display).press_button(which); }
    void key(KeySym sym) { orva_test::x11_hand(display).key(sym); }

    std::unique_ptr<platform::ui::window_table> table;
    std::vector<layer_entry> entries;
    face_host host;
    no_events sink;
    std::unique_ptr<CORVALayerListCtrl> list;
    Display *display = nullptr;
};

TEST_F(LayerListOnScreen, TheWheelPageKeysAndTheBarScrollFiveThousandLayersUnderAHeaderThatStays)
{
    const int page = static_cast<int>(list->SendMessage(platform::LVM_GETCOUNTPERPAGE));
    ASSERT_GT(page, 5);
    ASSERT_TRUE(run_until(*table, [&] { return shows_header(); }, 10000)) << "the list never showed";
    EXPECT_NE(list->GetStyle() & platform::WS_VSCROLL, 0u) << "the rows do not all fit";
    const platform::RECT at = on_screen();

    // Two notches of the wheel down over the rows, three rows each, and one back up.
    move_to(at.left + 200, at.top + 120);
    button(5);
    button(5);
    EXPECT_TRUE(run_until(*table, [&] { return top_index() == 6; }, 5000)) << top_index();
    button(4);
    EXPECT_TRUE(run_until(*table, [&] { return top_index() == 3; }, 5000)) << top_index();

    // A click on a name selects its row; Page Down goes to the last row on show, then a page on,
    // and Page Up back to the first on show.
    const int clicked_row = top_index() + 2;
    RECT r{static_cast<int32_t>(platform::LVIR_BOUNDS), 2, 0, 0};
    list->SendMessage(platform::LVM_GETSUBITEMRECT, static_cast<WPARAM>(clicked_row), reinterpret_cast<LPARAM>(&r));
    move_to(at.left + r.left + 20, at.top + (r.top + r.bottom) / 2);
    button(1);
    ASSERT_TRUE(
        run_until(*table, [&] { return focused() == clicked_row && table->get_focus() == list->m_hWnd; }, 5000))
        << focused();
    key(XK_Next);
    EXPECT_TRUE(run_until(*table, [&] { return focused() == 3 + page - 1; }, 5000)) << focused();
    EXPECT_EQ(top_index(), 3);
    key(XK_Next);
    EXPECT_TRUE(run_until(*table, [&] { return focused() == 3 + 2 * (page - 1); }, 5000)) << focused();
    EXPECT_EQ(top_index(), 3 + page - 1) << "a page on";
    key(XK_Prior);
    EXPECT_TRUE(run_until(*table, [&] { return focused() == top_index(); }, 5000)) << focused();

    // The native bar at the list's right edge follows, and a press low in its trough scrolls down.
    const int bar = table->sys_metric(platform::SM_CXVSCROLL);
    const int before = top_index();
    move_to(at.right - bar / 2 - 1, at.bottom - 40);
    button(1);
    EXPECT_TRUE(run_until(*table, [&] { return top_index() > before + page; }, 5000)) << top_index();

    // End: the last rows on show, under the header, and the bar's thumb at its bottom.
    key(XK_End);
    EXPECT_TRUE(run_until(*table, [&] { return focused() == 4999 && top_index() == 5000 - page; }, 5000))
        << focused() << " " << top_index();
    const platform::ui::COLORREF selected = table->sys_color(platform::COLOR_HIGHLIGHT);
    const auto last_row_selected = [&]
    {
        const x_picture shot = read_screen(display, on_screen());
        RECT last{static_cast<int32_t>(platform::LVIR_BOUNDS), 0, 0, 0};
        list->SendMessage(platform::LVM_GETITEMRECT, 4999, reinterpret_cast<LPARAM>(&last));
        return shot.at(240, (last.top + last.bottom) / 2) == rgb_of(selected);
    };
    EXPECT_TRUE(run_until(*table, [&] { return shows_header() && last_row_selected(); }, 5000))
        << "the header and the selected last row on screen";
    EXPECT_TRUE(wx_test::write_png(read_screen(display, table->screen_rect(host.m_hWnd)), "LayerListOnScreen.End"));
    const x_picture shot = read_screen(display, at);
    const int bar_x = at.right - at.left - bar / 2 - 1, middle = (at.bottom - at.top) / 2;
    int thumb_low = 0, thumb_high = 0;
    for (int y = 4; y < at.bottom - at.top - 4; ++y)
        (y < middle ? thumb_high : thumb_low) += shot.at(bar_x, y) != shot.at(bar_x, middle) ? 1 : 0;
    EXPECT_GT(thumb_low, thumb_high) << "the thumb at the bottom of the bar";
}
} // namespace ORVA::style_x11_tests