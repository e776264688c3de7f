// The colour palette: its forty entries and names, and scripted modal runs of the popup that
// open, choose, cancel, use the full colour dialog of the common-dialog service and the
// transparency slider.
#include "control_test_support.h"
#include "styles_test_support.h"

#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/style_pickers.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/controls.h>

#include <algorithm>
#include <functional>

namespace ORVA::palette_tests
{
namespace
{
using platform::ui::RGB;
using rgba = color_4<unsigned char>;

// The expected table has the palette's own order, so one index i ties together a colour, the
// string number 61 + i, the key and a place in rows of eight. Entry 13, for example, is pure blue
// with string 74 and sits in row 1, column 5, both counted from 0. Inserting or moving an entry
// shifts the numbers and places of those behind it, and the index printed with a failure tells
// where that begins.
TEST(ColorPalette, FortyEntriesWithRowsNamesAndKeys)
{
    styles_test::english_texts();
    const struct
    {
        int r, g, b;
        const wchar_t *key;
    } expected[kPaletteSize] = {
        {0, 0, 0, L"colorBlack"},           {153, 51, 0, L"colorBrown"},          {51, 51, 0, L"colorOlive"},
        {0, 51, 0, L"colorDarkGreen"},      {0, 51, 102, L"colorDarkTeal"},       {0, 0, 128, L"colorDarkBlue"},
        {51, 51, 153, L"colorIndigo"},      {51, 51, 51, L"colorGray80"},         {128, 0, 0, L"colorDarkRed"},
        {255, 102, 0, L"colorOrange"},      {128, 128, 0, L"colorDarkYellow"},    {0, 128, 0, L"colorGreen"},
        {0, 128, 128, L"colorTeal"},        {0, 0, 255, L"colorBlue"},            {102, 102, 153, L"colorBlueGray"},
        {128, 128, 128, L"colorGray50"},    {255, 0, 0, L"colorRed"},             {255, 153, 0, L"colorLightOrange"},
        {153, 204, 0, L"colorLime"},        {51, 153, 102, L"colorSeaGreen"},     {51, 204, 204, L"colorAqua"},
        {51, 102, 255, L"colorLightBlue"},  {128, 0, 128, L"colorViolet"},        {150, 150, 150, L"colorGray40"},
        {255, 0, 255, L"colorPink"},        {255, 204, 0, L"colorGold"},          {255, 255, 0, L"colorYellow"},
        {0, 255, 0, L"colorBrightGreen"},   {0, 255, 255, L"colorTurquoise"},     {0, 204, 255, L"colorSkyBlue"},
        {153, 51, 102, L"colorPlum"},       {192, 192, 192, L"colorGray25"},      {255, 153, 204, L"colorRose"},
        {255, 204, 153, L"colorTan"},       {255, 255, 153, L"colorLightYellow"}, {204, 255, 204, L"colorLightGreen"},
        {204, 255, 255, L"colorLightTurquoise"}, {153, 204, 255, L"colorPaleBlue"}, {204, 153, 255, L"colorLavender"},
        {255, 255, 255, L"colorWhite"},
    };
    platform::ui::window_table table;
    // The dialog is not run here: get_item_rect answers from the layout alone, before DoModal has
    // been called.
    CORVAColorPickerDialog dialog(POINT{0, 0}, nullptr);
    RECT first{};
    // Positions are measured from entry 0, so the popup's margins do not enter into the check.
    // Without this rectangle the later ones cannot be judged, hence the assert.
    ASSERT_TRUE(dialog.get_item_rect(0, first));
    for (int i = 0; i < kPaletteSize; ++i)
    {
        const palette_entry &e = palette_entries()[i];
        EXPECT_EQ(e.colour, RGB(expected[i].r, expected[i].g, expected[i].b)) << i;
        EXPECT_EQ(e.string_id, static_cast<unsigned>(61 + i)) << i;
        EXPECT_STREQ(e.key, expected[i].key) << i;
        // The key names that string in the library's table.
        EXPECT_FALSE(view_resource_mgr().getString(e.key).IsEmpty()) << i;
        // Key and number must lead to the same text; the check above keeps two empty texts from
        // passing as equal.
        EXPECT_EQ(view_resource_mgr().getString(e.key), view_resource_mgr().getString(e.string_id)) << i;
        RECT r{};
        ASSERT_TRUE(dialog.get_item_rect(i, r));
        // Cells are 18 pixels apart in both directions. Entry 13 lies 18 pixels below and 90 to
        // the right of entry 0, which gives 18 / 18 = 1 = 13 / 8 and 90 / 18 = 5 = 13 % 8.
        EXPECT_EQ((r.top - first.top) / 18, i / 8) << i;
        EXPECT_EQ((r.left - first.left) / 18, i % 8) << i;
    }
}

// get_color_name fills the caller's string and also returns the text, and both ways are checked. A
// palette name needs an exact match; otherwise the decimal channels are joined in the order red,
// green, blue.
TEST(ColorPalette, NamesComeFromThePaletteOrAreTheThreeNumbers)
{
    styles_test::english_texts();
    CStringW out;
    EXPECT_EQ(CStringW(get_color_name(RGB(0, 0, 128), out)), view_resource_mgr().getString(L"colorDarkBlue"));
    // Dark blue is entry 5, so its string number is 61 + 5 = 66.
    EXPECT_EQ(out, view_resource_mgr().getString(66u));
    EXPECT_STREQ(get_color_name(RGB(1, 2, 3), out), L"1, 2, 3");
    // One step away from white in a single channel is enough to lose the name: the nearest entry
    // is not taken.
    EXPECT_STREQ(get_color_name(RGB(255, 255, 254), out), L"255, 255, 254");
}

// Runs the popup against the fixture's window table. The custom colours are static and shared by
// the popups, so they are set to white, which marks a free slot, before each test and again after
// it; otherwise a colour stored by one test would change the slots and selections another one
// sees.
class ColorPopup : public control_tests::ControlTest
{
protected:
    ColorPopup()
    {
        styles_test::english_texts();
        table.set_work_area(RECT{0, 0, 1024, 768});
        std::fill(std::begin(CORVAColorPicker::m_cust_colors), std::end(CORVAColorPicker::m_cust_colors), 0xFFFFFF);
    }
    ~ColorPopup() override
    {
        std::fill(std::begin(CORVAColorPicker::m_cust_colors), std::end(CORVAColorPicker::m_cust_colors), 0xFFFFFF);
    }

    // Runs the popup with the script as its first step; the answer.
    intptr_t run(CORVAColorPickerDialog &popup, const std::function<void(CORVAColorPickerDialog &)> &script)
    {
        // The step captures the script and the popup by reference, which holds because DoModal
        // returns before this function does. A script that closes nothing ends the run with
        // IDCANCEL, as the first test below relies on.
        table.set_modal_script({[&](HWND) { script(popup); }});
        return popup.DoModal();
    }
    static CPoint centre_of(CORVAColorPickerDialog &popup, int item)
    {
        RECT r{};
        // EXPECT is used because a fatal assertion can only stand in a function that returns void.
        EXPECT_TRUE(popup.get_item_rect(item, r));
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void press(CORVAColorPickerDialog &popup, int item) { mouse(popup, platform::WM_LBUTTONDOWN, centre_of(popup, item)); }
    static void release(CORVAColorPickerDialog &popup, int item) { mouse(popup, platform::WM_LBUTTONUP, centre_of(popup, item)); }
    // The popup chooses on the release, and only if it falls on the item that was pressed, so a
    // choice needs both messages in this order.
    static void click(CORVAColorPickerDialog &popup, int item)
    {
        press(popup, item);
        release(popup, item);
    }
    static void mouse(CORVAColorPickerDialog &popup, unsigned message, CPoint p)
    {
        // The button flag accompanies the press alone, since the button is already up when a
        // release is reported. The casts keep negative coordinates intact: -40 is packed as
        // 0xFFD8, which reads as -40 again when taken as a signed 16-bit value.
        popup.SendMessage(message, message == platform::WM_LBUTTONDOWN ? platform::MK_LBUTTON : 0,
                          platform::MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    }
    // Client coordinates left of and above the popup stand for a press outside it. The press alone
    // ends the popup; no release is sent.
    static void click_outside(CORVAColorPickerDialog &popup) { mouse(popup, platform::WM_LBUTTONDOWN, CPoint(-40, -40)); }
};

// Three cases of the opening colour: it is a palette entry, it is unknown while a custom slot is
// free, and it is unknown while no slot is free.
TEST_F(ColorPopup, OpeningSelectsThePaletteEntryOrStoresTheColourAsACustomOne)
{
    {
        CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
        popup.color = rgba{255, 0, 0, 255};
        // The start value -2 differs from -1, the answer for no selection, so a script that did
        // not run cannot pass for one that found nothing.
        int selected = -2;
        EXPECT_EQ(run(popup, [&](CORVAColorPickerDialog &p) { selected = p.selected_item(); }), platform::IDCANCEL);
        // Red is entry 16, the first cell of the third row.
        EXPECT_EQ(selected, 16);
    }
    // Slot 0 is taken, so the new colour has to go to slot 1.
    CORVAColorPicker::m_cust_colors[0] = RGB(9, 9, 9);
    // The second pass opens with the colour already stored by the first; it must find slot 1 again
    // instead of filling slot 2.
    for (int pass = 0; pass < 2; ++pass)
    {
        CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
        popup.color = rgba{1, 2, 3, 255};
        int selected = -2, count = 0;
        run(popup, [&](CORVAColorPickerDialog &p) {
            selected = p.selected_item();
            count = p.item_count();
        });
        // Custom slots start at item 41, behind the forty palette entries and item 40, so slot 1
        // is item 42. Sixteen slots take items 41 to 56, which makes the count 57.
        EXPECT_EQ(selected, 42) << "the first white entry, pass " << pass;
        EXPECT_EQ(count, 57);
        EXPECT_EQ(CORVAColorPicker::m_cust_colors[1], RGB(1, 2, 3));
        EXPECT_EQ(CORVAColorPicker::m_cust_colors[2], 0xFFFFFFu) << "stored once";
    }
    // With no white slot left, the colour replaces none of the stored ones in order to be
    // selected, and the selection is empty.
    std::fill(std::begin(CORVAColorPicker::m_cust_colors), std::end(CORVAColorPicker::m_cust_colors), RGB(9, 9, 9));
    CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
    popup.color = rgba{1, 2, 3, 255};
    int selected = -2;
    run(popup, [&](CORVAColorPickerDialog &p) { selected = p.selected_item(); });
    EXPECT_EQ(selected, -1) << "no white entry";
}

TEST_F(ColorPopup, AChoiceEndsWithOkButAPressReleasedElsewhereChoosesNothing)
{
    CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
    // The unusual alpha 17 makes it visible at the end that a choice without the slider sets the
    // alpha anew.
    popup.color = rgba{255, 0, 0, 17};
    bool still_open = false;
    const intptr_t answer = run(popup, [&](CORVAColorPickerDialog &p) {
        // Press and release fall on neighbouring cells. The popup must stay open with its
        // selection on red, and must forget the pressed item so that it does not carry over into
        // the click on 13.
        press(p, 3);
        release(p, 4);
        still_open = p.IsWindowVisible() && table.in_modal_loop(p.m_hWnd);
        EXPECT_EQ(p.selected_item(), 16);
        EXPECT_EQ(p.pressed_item(), -1);
        click(p, 13);
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(popup.color.r, 0);
    EXPECT_EQ(popup.color.g, 0);
    EXPECT_EQ(popup.color.b, 255);
    EXPECT_EQ(popup.color.a, 255) << "opaque without the slider";
}

TEST_F(ColorPopup, TheFullDialogCancelledKeepsThePopupAndConfirmedChoosesItsColour)
{
    platform::ui::scripted_dialogs dialogs;
    // The scripted answers are used in the order they are pushed: the first full dialog is
    // cancelled, the second confirms 10, 20, 30 and also changes custom colour 5.
    dialogs.push(platform::ui::scripted_dialogs::colour_script{false, 0, {}});
    dialogs.push(platform::ui::scripted_dialogs::colour_script{true, RGB(10, 20, 30), {{5, RGB(7, 7, 7)}}});
    CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
    popup.color = rgba{0, 0, 128, 255};
    int after_cancel = -2;
    bool open_after_cancel = false;
    const intptr_t answer = run(popup, [&](CORVAColorPickerDialog &p) {
        click(p, CORVAColorPickerDialog::kMoreColors);
        // Item 5 is the dark blue the popup opened with; cancelling the full dialog must leave it
        // selected.
        after_cancel = p.selected_item();
        open_after_cancel = table.in_modal_loop(p.m_hWnd);
        click(p, CORVAColorPickerDialog::kMoreColors);
    });
    EXPECT_EQ(after_cancel, 5);
    EXPECT_TRUE(open_after_cancel);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(popup.color.r, 10);
    EXPECT_EQ(popup.color.g, 20);
    EXPECT_EQ(popup.color.b, 30);
    EXPECT_EQ(popup.color.a, 255);
    // The line below takes element 0, so the size is asserted first.
    ASSERT_EQ(dialogs.colour_runs().size(), 2u);
    const platform::ui::colour_dialog_run &asked = dialogs.colour_runs()[0];
    // CC_RGBINIT makes the common dialog start from the given colour, here the popup's own, and
    // CC_FULLOPEN shows its custom colour part at once.
    EXPECT_EQ(asked.flags, platform::CC_FULLOPEN | platform::CC_RGBINIT);
    EXPECT_EQ(asked.initial, RGB(0, 0, 128));
    EXPECT_EQ(CORVAColorPicker::m_cust_colors[5], RGB(7, 7, 7)) << "the custom colour it changed";
}

// The slider counts transparency in percent, the opposite of alpha: 128 is shown as (255 - 128) /
// 255, rounded to 50. An outside click answers IDCANCEL while the slider is untouched, but IDOK
// once it has moved, because the new alpha would otherwise be lost.
TEST_F(ColorPopup, TheSliderShowsTheTransparencyAndAnOutsideClickKeepsOrCancelsIt)
{
    {
        CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
        popup.add_alpha_slider();
        popup.color = rgba{51, 102, 255, 128};
        int transparency = -1;
        unsigned id = 0;
        const intptr_t answer = run(popup, [&](CORVAColorPickerDialog &p) {
            transparency = p.transparency();
            id = static_cast<unsigned>(p.slider().GetDlgCtrlID());
            click_outside(p);
        });
        EXPECT_EQ(transparency, 50);
        EXPECT_EQ(id, 3004u);
        EXPECT_EQ(answer, platform::IDCANCEL);
    }
    CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
    popup.add_alpha_slider();
    popup.color = rgba{51, 102, 255, 128};
    const intptr_t answer = run(popup, [&](CORVAColorPickerDialog &p) {
        CORVASliderCtrl::notify_info info{};
        // The notification is built by hand with the slider's real window and id, as the popup
        // would receive it from a dragged gripper.
        info.hdr.hwndFrom = p.slider().m_hWnd;
        info.hdr.idFrom = 3004;
        info.hdr.code = static_cast<unsigned>(CORVASliderCtrl::kMoved);
        info.gripper = 1;
        info.position = 70;
        p.SendMessage(platform::WM_NOTIFY, 3004, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(p.transparency(), 50) << "only gripper 0 counts";
        info.gripper = 0;
        info.position = 20;
        p.SendMessage(platform::WM_NOTIFY, 3004, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(p.transparency(), 20);
        paint_all();
        control_tests::save_png(p.m_hWnd);
        click_outside(p);
    });
    EXPECT_EQ(answer, platform::IDOK);
    // 20 percent transparency leaves 80 percent of 255, which is 204; the colour channels stay as
    // they were.
    EXPECT_EQ(popup.color.a, 204);
    EXPECT_EQ(popup.color.r, 51);
    EXPECT_EQ(popup.color.b, 255);
}

TEST_F(ColorPopup, TheNoSelectionButtonMovesEveryItemOneRowDown)
{
    CORVAColorPickerDialog plain(POINT{200, 200}, host.get());
    CORVAColorPickerDialog with(POINT{200, 200}, host.get());
    with.add_no_select_button();
    for (int item : {0, 39, 40, 41, 56})
    {
        RECT a{}, b{};
        with.get_item_rect(item, a);
        plain.get_item_rect(item, b);
        if (item <= 40)
            EXPECT_EQ(a.top - b.top, 18) << item;
    }
    // The button adds one row of 18 pixels to the height and leaves the width alone.
    EXPECT_EQ(with.window_size().cy - plain.window_size().cy, 18);
    EXPECT_EQ(with.window_size().cx, plain.window_size().cx);
    with.color = rgba{0, 0, 0, 255};
    bool shown = false;
    const intptr_t answer = run(with, [&](CORVAColorPickerDialog &p) {
        RECT r{};
        // The button takes the top of the popup, where the first row of cells would otherwise be.
        shown = p.get_item_rect(CORVAColorPickerDialog::kNoSelect, r) && r.top == 4;
        paint_all();
        control_tests::save_png(p.m_hWnd);
        click(p, CORVAColorPickerDialog::kNoSelect);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, platform::IDOK);
    // table_pick_color copies this flag into its request after IDOK, so the choice has to arrive
    // here and not in the colour.
    EXPECT_TRUE(with.no_select);
}

TEST_F(ColorPopup, SelectedCellsHaveTheTwoFramesAndTooltipsNameTheItems)
{
    CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
    popup.color = rgba{255, 0, 0, 255};
    run(popup, [&](CORVAColorPickerDialog &p) {
        paint_all();
        control_tests::save_png(p.m_hWnd);
        RECT r{};
        p.get_item_rect(16, r);
        // The cell is read along one line from its left edge: outer frame at 1, inner frame at 2
        // and the colour itself at 5. The line lies 5 pixels below the top, clear of the frames'
        // upper edges.
        EXPECT_EQ(control_tests::pixel(p.m_hWnd, r.left + 1, r.top + 5), RGB(239, 72, 16));
        EXPECT_EQ(control_tests::pixel(p.m_hWnd, r.left + 2, r.top + 5), RGB(225, 226, 148));
        EXPECT_EQ(control_tests::pixel(p.m_hWnd, r.left + 5, r.top + 5), RGB(255, 0, 0));
        p.get_item_rect(13, r);
        EXPECT_EQ(control_tests::pixel(p.m_hWnd, r.left + 5, r.top + 5), RGB(0, 0, 255));
        platform::ui::TOOLINFOW info;
        // Tool numbers are the item number plus one, so item 13 answers 14 and -1 stays free for a
        // point on no item.
        EXPECT_EQ(p.tool_hit_test(centre_of(p, 13), &info), 14);
        EXPECT_EQ(info.uFlags & 0x40000000u, 0x40000000u);
        EXPECT_EQ(p.tool_text(14), view_resource_mgr().getString(74u));
        // Tool 41 is item 40, which has its own text. Tool 42 is the first custom colour; item 45
        // further down gives the same text, 114.
        EXPECT_EQ(p.tool_text(41), view_resource_mgr().getString(113u));
        EXPECT_EQ(p.tool_text(42), view_resource_mgr().getString(114u));
        EXPECT_EQ(p.tool_hit_test(CPoint(1, 1), nullptr), -1);
        // The popup's tooltip window asks the popup for the texts.
        auto *tips = table.model_as<platform::ui::tooltip_model>(p.tooltip().m_hWnd);
        ASSERT_NE(tips, nullptr);
        EXPECT_NE(table.style(p.tooltip().m_hWnd) & platform::TTS_ALWAYSTIP, 0u);
        std::wstring text;
        // The same texts are asked for again through the tooltip window, which covers the way from
        // a point in the popup to the text shown.
        EXPECT_TRUE(tips->tip_at(table, p.m_hWnd, centre_of(p, 13), text));
        EXPECT_EQ(CStringW(text.c_str()), view_resource_mgr().getString(74u));
        EXPECT_TRUE(tips->tip_at(table, p.m_hWnd, centre_of(p, 45), text));
        EXPECT_EQ(CStringW(text.c_str()), view_resource_mgr().getString(114u));
        EXPECT_FALSE(tips->tip_at(table, p.m_hWnd, CPoint(1, 1), text));
    });
}
// A colour chosen from the palette keeps the alpha it had while the slider stays where it opened
// (the legend item dialog opens at alpha 128, which came back as 127); a moved slider gives the
// rounded share of 255 of its whole percentage.
TEST_F(ColorPopup, AChosenColourKeepsItsAlphaUnlessTheSliderMoved)
{
    struct row
    {
        unsigned char alpha;
        int slider; // -1: not moved
        unsigned char expected;
    };
    // The unmoved rows are values that a trip through whole percentages can spoil: 200 shows as 22
    // percent, and 78 percent of 255 rounds to 199; 1 shows as 100 percent and would come back as
    // 0. Of the moved rows, 50 gives 127.5, rounded up to 128, and 49 gives 130.05, rounded to
    // 130. The last two cover both ends, where the result no longer depends on the opening alpha.
    for (const row &r : {row{128, -1, 128}, row{200, -1, 200}, row{1, -1, 1}, row{255, 50, 128},
                         row{128, 49, 130}, row{0, 0, 255}, row{255, 100, 0}})
    {
        CORVAColorPickerDialog popup(POINT{200, 200}, host.get());
        popup.add_alpha_slider();
        popup.color = rgba{51, 102, 255, r.alpha};
        const intptr_t answer = run(popup, [&](CORVAColorPickerDialog &p) {
            if (r.slider >= 0)
            {
                CORVASliderCtrl::notify_info info{};
                info.hdr.hwndFrom = p.slider().m_hWnd;
                info.hdr.idFrom = 3004;
                info.hdr.code = static_cast<unsigned>(CORVASliderCtrl::kMoved);
                info.gripper = 0;
                info.position = r.slider;
                p.SendMessage(platform::WM_NOTIFY, 3004, reinterpret_cast<LPARAM>(&info));
            }
            // The slider moves before the choice because the click ends the popup.
            click(p, 13);
        });
        EXPECT_EQ(answer, platform::IDOK);
        EXPECT_EQ(popup.color.b, 255);
        EXPECT_EQ(popup.color.a, r.expected) << "alpha " << int(r.alpha) << ", slider " << r.slider;
    }
}

} // namespace
} // namespace ORVA::palette_tests
