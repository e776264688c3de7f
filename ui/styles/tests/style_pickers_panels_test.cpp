// The picker buttons and the style panels, headless: the drop part and its arrow at two dpi,
// what a click and Space open, the commands a change posts, alpha mode, the data exchange;
// the panels' item size, checked items, lists and clicks, also through a nested sub-panel.
#include "control_test_support.h"
#include "png_canvas.h"
#include "styles_test_support.h"

#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/style_panels.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/ui_config.h>

#include <algorithm>
#include <functional>

namespace ORVA::picker_tests
{
namespace
{
using control_tests::log;
using platform::ui::RGB;
using rgba = color_4<unsigned char>;

// Exercises the picker buttons and the style panels without a screen, by sending them messages and
// scripting the popups they open. A popup runs its modal loop inside the message or DoModal call
// that opens it, so its script is set first and has to close it again. Picker changes arrive as
// posted commands, which the tests see only after run_waiting. The panel tests build on the picker
// fixture and find their click points by asking a panel for the rectangle of an item; this helper
// packs such points into a message parameter.
LPARAM at_point(CPoint p)
{
    return platform::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}

class StylePickers : public control_tests::ControlTest
{
protected:
    StylePickers()
    {
        styles_test::english_texts();
        table.set_work_area(RECT{0, 0, 1024, 768});
        // These colours are static, so a custom colour left by one test would otherwise show up in
        // the popup of another.
        std::fill(std::begin(CORVAColorPicker::m_cust_colors), std::end(CORVAColorPicker::m_cust_colors), 0xFFFFFF);
    }
    template <class Picker> void create(Picker &picker, unsigned id)
    {
        // The button is 80 by 22 pixels. With a drop part of 9 pixels, client x = 76 hits the
        // arrow and x = 20 the body.
        ASSERT_TRUE(picker.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 90, 32), host.get(), id));
    }
};

TEST_F(StylePickers, TheDropPartAndItsArrowFollowTheDpi)
{
    CORVAColorPicker picker;
    picker.set_dpi(96);
    EXPECT_EQ(picker.ButtonWidth(), 9);
    picker.set_dpi(144);
    EXPECT_EQ(picker.ButtonWidth(), 15);
    ui_test::png_canvas canvas(80, 30);
    ASSERT_TRUE(canvas.ok());
    // The picker has no window here; it draws into the canvas with the dpi set above.
    picker.draw_button(&canvas.dc, CRect(0, 0, 80, 30), false);
    canvas.write();
    const uint32_t ink = 0; // the button text colour of the standard colours
    std::vector<int> rows;
    for (int y = 0; y < 30; ++y)
    {
        // At 144 dpi the drop part is 15 pixels wide, so it covers x = 65 to 79 of the 80. Lines
        // without ink are skipped, so rows holds only the shape of the arrow, not its place.
        const int n = canvas.count(65, y, 80, y + 1, ink);
        if (n > 0)
            rows.push_back(n);
    }
    EXPECT_EQ(rows, (std::vector<int>{9, 7, 5, 3, 1}));
    // The middle of 30 is 15, so the five rows of the arrow run from 13 to 17.
    EXPECT_EQ(canvas.count(65, 13, 80, 14, ink), 9) << "the first row at the middle less 2";
}

TEST_F(StylePickers, ABodyClickTakesTheFocusAndTheArrowOrSpaceOpenThePopup)
{
    CORVAColorPicker picker;
    create(picker, 41);
    int opened = 0;
    const auto cancel = [&](HWND popup) {
        ++opened;
        CWnd::FromHandle(popup)->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    };
    // Set before the body click as well, so that a popup opened there by mistake would be counted.
    // The arrow then uses up this script, and Space needs a new one.
    table.set_modal_script({cancel});
    picker.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at_point(CPoint(20, 10)));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(table.get_focus(), picker.m_hWnd);
    picker.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at_point(CPoint(76, 10)));
    EXPECT_EQ(opened, 1) << "the arrow";
    table.set_modal_script({cancel});
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 0);
    EXPECT_EQ(opened, 2) << "Space";
    // Delivers whatever was posted; without it the empty command log would prove nothing.
    table.run_waiting();
    EXPECT_TRUE(log().commands.empty()) << "cancelled";
}

TEST_F(StylePickers, AChangePostsTheCommandAndALineStylePopupWithoutChangeDoesNot)
{
    CORVAColorPicker colour;
    create(colour, 42);
    table.set_modal_script({[&](HWND popup) {
        // Palette item 13 (blue).
        const LPARAM at = platform::MAKELPARAM(4 + 5 * 18 + 9, 4 + 18 + 9);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
        CWnd::FromHandle(popup)->SendMessage(platform::WM_LBUTTONUP, 0, at);
    }});
    colour.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 0);
    // The command is posted, not sent, so it reaches the parent only when the waiting messages are
    // run.
    table.run_waiting();
    ASSERT_EQ(log().commands.size(), 1u);
    // The low word holds the control id and the high word the notification code, so id 42 with
    // code 0 is simply 42.
    EXPECT_EQ(log().commands[0].wparam, 42u) << "the id and code 0";
    EXPECT_EQ(log().commands[0].lparam, reinterpret_cast<LPARAM>(colour.m_hWnd));
    EXPECT_EQ(colour.get_color(), RGB(0, 0, 255));
    colour.Invalidate();
    paint_all();
    control_tests::save_png(colour.m_hWnd);
    EXPECT_EQ(control_tests::pixel(colour.m_hWnd, 20, 11), RGB(0, 0, 255));

    CORVALineStylePicker line;
    create(line, 43);
    // Setting a style from code posts nothing either: the count below still holds only the colour
    // picker's command.
    line.set_linestyle(shape_line_style{1, 2, {255, 0, 0, 255}});
    table.set_modal_script({[&](HWND popup) { CWnd::FromHandle(popup)->SendMessage(platform::WM_COMMAND, platform::IDCANCEL); }});
    line.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 0);
    table.run_waiting();
    EXPECT_EQ(log().commands.size(), 1u) << "nothing more";
    line.Invalidate();
    paint_all();
    control_tests::save_png(line.m_hWnd);
}

TEST_F(StylePickers, ARedLowColourLeavesAlphaModeSoTheNextPopupIsOpaque)
{
    CORVAColorPicker picker;
    create(picker, 44);
    // A colour given with alpha switches alpha mode on, while a plain RGB value switches it off
    // and leaves the stored alpha byte alone. The stored 128 must therefore not reach the next
    // popup, which has to start with 255.
    picker.set_color(rgba{10, 20, 30, 128});
    EXPECT_TRUE(picker.alpha_mode());
    picker.set_color(RGB(10, 20, 30));
    EXPECT_FALSE(picker.alpha_mode());
    EXPECT_EQ(picker.get_color4ub().a, 128) << "the colour with alpha is kept";
    // Both start with values the test would reject, so a script that never ran cannot pass.
    int alpha = -1;
    bool slider = true;
    table.set_modal_script({[&](HWND popup) {
        // FromHandlePermanent returns the object that owns the window, whereas FromHandle may
        // return a temporary wrapper on which the cast would fail.
        auto *dialog = dynamic_cast<CORVAColorPickerDialog *>(CWnd::FromHandlePermanent(popup));
        ASSERT_NE(dialog, nullptr);
        alpha = dialog->color.a;
        slider = dialog->slider().m_hWnd != nullptr;
        dialog->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    }});
    picker.SendMessage(platform::WM_KEYDOWN, platform::VK_SPACE, 0);
    EXPECT_EQ(alpha, 255);
    EXPECT_FALSE(slider);
}

TEST_F(StylePickers, TheAlphaByteExchangeSavesThePickersColourWithTheGivenAlpha)
{
    CORVAColorPicker picker;
    create(picker, 45);
    CDataExchange load(host.get(), false);
    rgba value{1, 2, 3, 9};
    // Loading passes only red, green and blue to the picker; the 9 in value is not used, and the
    // picker stays out of alpha mode.
    DDX_Control(&load, 45, picker, value, 77);
    EXPECT_EQ(picker.get_color(), RGB(1, 2, 3));
    EXPECT_FALSE(picker.alpha_mode());
    picker.set_color(rgba{4, 5, 6, 200});
    CDataExchange save(host.get(), true);
    DDX_Control(&save, 45, picker, value, 77);
    EXPECT_EQ(value.r, 4);
    EXPECT_EQ(value.g, 5);
    EXPECT_EQ(value.b, 6);
    // The alpha comes from the argument 77, neither from the picker's 200 nor from the old 9.
    EXPECT_EQ(value.a, 77);
}

TEST(StyleUiTable, TheLibraryInstallsItsSamplesAndPopupsAtLoad)
{
    styles_test::english_texts();
    // No fixture and no earlier call installs anything here, so the pointer must have been set
    // when the library was loaded.
    EXPECT_EQ(get_shape_style_ui(), &library_shape_style_ui());
    EXPECT_EQ(shape_color_name(shape_colour{0, 0, 128, 255}), view_resource_mgr().getString(L"colorDarkBlue"));
}

// --- Panels -----------------------------------------------------------------------------------

class StylePanels : public StylePickers
{
protected:
    static CPoint centre(CORVAStratumPanelBase &panel, int item)
    {
        CRect r;
        panel.item_rect(item, r);
        return r.CenterPoint();
    }
    // Press and release fall on the same item, which is what makes it a choice. The panel object
    // belongs to the test and outlives its window, so its result can be read afterwards.
    static void click(CORVAStratumPanelBase &panel, int item)
    {
        panel.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at_point(centre(panel, item)));
        panel.SendMessage(platform::WM_LBUTTONUP, 0, at_point(centre(panel, item)));
    }
    // Runs the script inside the panel's modal loop and returns the panel's answer. Each script
    // ends with a choosing click or IDCANCEL so that the loop finishes.
    intptr_t run(CORVAStratumPanelBase &panel, const std::function<void()> &script)
    {
        table.set_modal_script({[&](HWND) { script(); }});
        return panel.DoModal();
    }
};

TEST_F(StylePanels, AnItemIsFourScaledPixelsTallerThanTheText)
{
    // Four pixels at 120 dpi are 4 * 120 / 96 = 5, and 5 + 13 = 18.
    EXPECT_EQ(stratum_item_height(120, 13), 18);
    EXPECT_EQ(stratum_item_height(96, 12), 16);
    // Set before the panel is constructed, so that it is measured at 120 dpi: the width of 120
    // becomes 150.
    table.set_screen_dpi(120);
    CORVALineWidthPanel panel(POINT{0, 0}, host.get());
    EXPECT_EQ(panel.item_height(), 5 + uiConfig().ui_metrics().tmHeight);
    EXPECT_EQ(panel.item_width(), 150);
    EXPECT_EQ(panel.window_size(), CSize(154, 5 * panel.item_height() + 6));
}

// Every labelled item leaves room for its sample: the items are as wide as their longest label
// needs ("Diagonal lines (down)" is wider than the 120 pixels the platform's short labels took),
// so the black sample shows in the last pixels before the item's right edge. The hollow fill and
// the no-line entry draw none.
TEST_F(StylePanels, EveryLabelLeavesRoomForItsSample)
{
    // Counts pure black pixels in a strip 14 pixels wide that ends 6 pixels before the item's
    // right edge. A label that left no room would push the sample out of this strip.
    const auto inked_at_right = [&](CORVAStratumPanelBase &panel, int item)
    {
        CRect r;
        panel.item_rect(item, r);
        int inked = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.right - 20; x < r.right - 6; ++x)
                inked += control_tests::pixel(panel.m_hWnd, x, y) == RGB(0, 0, 0) ? 1 : 0;
        return inked;
    };
    CORVAFillPatternPanel fills(POINT{100, 100}, host.get());
    fills.kind = 1;
    run(fills, [&] {
        paint_all();
        control_tests::save_png(fills.m_hWnd, "fills");
        for (int item = 0; item < 8; ++item)
            if (item != 1)
                EXPECT_GT(inked_at_right(fills, item), 0) << "fill pattern " << item;
        fills.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    });
    CORVALinePatternPanel lines(POINT{100, 100}, host.get());
    // The no-line entry takes index 0 and moves the five patterns to 1 to 5, which is why the loop
    // below starts at 1.
    lines.add_null_line();
    run(lines, [&] {
        paint_all();
        control_tests::save_png(lines.m_hWnd, "lines");
        for (int item = 1; item < 6; ++item)
            EXPECT_GT(inked_at_right(lines, item), 0) << "line pattern " << item;
        lines.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    });
    CORVALineStylePanel line(POINT{100, 100}, host.get());
    // Black, because the strip count accepts no other colour; the same holds for the fill style
    // further down.
    line.style = shape_line_style{4, 2, {0, 0, 0, 255}};
    run(line, [&] {
        paint_all();
        control_tests::save_png(line.m_hWnd, "style");
        EXPECT_GT(inked_at_right(line, 0), 0) << "the pattern beside its name";
        EXPECT_GT(inked_at_right(line, 1), 0) << "the width beside its name";
        line.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    });
    CORVAFillStylePanel fill(POINT{100, 100}, host.get());
    fill.style = shape_fill_style{2, 0, {0, 0, 0, 255}};
    run(fill, [&] {
        paint_all();
        control_tests::save_png(fill.m_hWnd, "fill");
        EXPECT_GT(inked_at_right(fill, 0), 0) << "the pattern beside its name";
        fill.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    });
}

TEST_F(StylePanels, ThePanelsCheckTheirCurrentValue)
{
    CORVAFillPatternPanel fill(POINT{0, 0}, host.get());
    fill.kind = 2;
    fill.hatch = 4;
    // Solid and hollow come first, so hatch 4 is item 2 + 4 = 6. A hollow fill ignores the hatch.
    EXPECT_EQ(fill.get_selected_index(), 6);
    fill.kind = 1;
    EXPECT_EQ(fill.get_selected_index(), 1);
    CORVALinePatternPanel line(POINT{0, 0}, host.get());
    line.pen_style = 5;
    EXPECT_EQ(line.get_selected_index(), -1) << "no no-line entry";
    line.add_null_line();
    EXPECT_EQ(line.get_selected_index(), 0);
    line.pen_style = 2;
    // Pen style 2 is item 3 because the no-line entry stands before the patterns.
    EXPECT_EQ(line.get_selected_index(), 3);
    CORVALineWidthPanel width(POINT{0, 0}, host.get());
    width.width = 0;
    EXPECT_EQ(width.get_selected_index(), 0) << "0 counts as 1";
    width.width = 6;
    // The widths offered end at 5, so 6 matches no item and nothing is checked.
    EXPECT_EQ(width.get_selected_index(), -1);
    CORVAMarkerStylePanel markers(POINT{0, 0}, 0x801, host.get());
    // Each bit of the mask allows one marker type: 0x801 has bits 0 and 11. Type 11, no marker, is
    // listed first although its number is the highest.
    EXPECT_EQ(markers.items(), (std::vector<int>{11, 0}));
    markers.selected = point_marker_square;
    EXPECT_EQ(markers.get_selected_index(), 1);
    EXPECT_TRUE(CORVAMarkerStylePanel(POINT{0, 0}, 0, host.get()).items().empty());
    // Bits above 11 name no marker, so a full mask gives 12 items and not 32.
    EXPECT_EQ(CORVAMarkerStylePanel(POINT{0, 0}, 0xFFFFFFFF, host.get()).get_item_count(), 12);
}

TEST_F(StylePanels, AClickChoosesButAPressReleasedOutsideDoesNot)
{
    CORVAFillPatternPanel panel(POINT{100, 100}, host.get());
    panel.kind = 0;
    panel.hatch = 41;
    bool open_after_miss = false;
    const intptr_t answer = run(panel, [&] {
        panel.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at_point(centre(panel, 3)));
        panel.SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at_point(centre(panel, 5)));
        panel.SendMessage(platform::WM_LBUTTONUP, 0, at_point(centre(panel, 5)));
        // Has to be read inside the script, since the loop has always ended by the time run
        // returns.
        open_after_miss = table.in_modal_loop(panel.m_hWnd);
        EXPECT_EQ(panel.kind, 0);
        paint_all();
        control_tests::save_png(panel.m_hWnd);
        click(panel, 7);
    });
    EXPECT_TRUE(open_after_miss);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(panel.kind, 2);
    // Item 7 less the two entries before the hatches gives hatch 5.
    EXPECT_EQ(panel.hatch, 5);
}

TEST_F(StylePanels, TheLineStylePanelOpensAWidthPanelThatChangesOnlyTheWidth)
{
    CORVALineStylePanel panel(POINT{100, 100}, host.get());
    panel.style = shape_line_style{2, 1, {255, 0, 0, 200}};
    bool nested = false;
    run(panel, [&] {
        paint_all();
        control_tests::save_png(panel.m_hWnd, "line");
        // Set from within the outer script, because the width panel opens inside the click on item
        // 1 that follows.
        table.set_modal_script({[&](HWND sub) {
            auto *widths = dynamic_cast<CORVALineWidthPanel *>(CWnd::FromHandlePermanent(sub));
            ASSERT_NE(widths, nullptr);
            nested = true;
            paint_all();
            control_tests::save_png(sub, "widths");
            // Item 3 is width 4, as the list begins with width 1.
            click(*widths, 3);
        }});
        click(panel, 1);
        EXPECT_TRUE(table.in_modal_loop(panel.m_hWnd)) << "the line style panel stays open";
        panel.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    });
    EXPECT_TRUE(nested);
    // The new width is kept although the outer panel was closed with IDCANCEL: the sub-panel's
    // choice goes into the style at once.
    EXPECT_EQ(panel.style.width, 4);
    EXPECT_EQ(panel.style.style, 2);
    EXPECT_EQ(panel.style.colour.r, 255);
    EXPECT_EQ(panel.style.colour.a, 200);
}

TEST_F(StylePanels, MarkerAndFontPanelsShowTheirSamples)
{
    CORVAMarkerStylePanel markers(POINT{100, 100}, 0xFFFFFFFF, host.get());
    // Starts on a marker other than the one clicked, so the result below can only come from the
    // click.
    markers.selected = point_marker_circle;
    const intptr_t answer = run(markers, [&] {
        paint_all();
        control_tests::save_png(markers.m_hWnd);
        click(markers, 3);
    });
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(markers.selected, point_marker_triangle_up) << "entry 3 after none, square and cross";
    CORVAFontStylePanel fonts(POINT{100, 100}, host.get());
    run(fonts, [&] {
        paint_all();
        control_tests::save_png(fonts.m_hWnd);
        click(fonts, 5);
    });
    // For fonts the selected value is the index of the item itself.
    EXPECT_EQ(fonts.selected, 5);
}
} // namespace
} // namespace ORVA::picker_tests
