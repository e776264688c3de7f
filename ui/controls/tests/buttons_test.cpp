// The library's buttons, headless: the colour button's gradient, pressed and disabled looks and
// tinted images (also larger than the button), the icon button's hot spot and icon ownership,
// the default-refusing button, the group box's background, and the owner-drawn and repeatable
// buttons' presses, checks, radio groups and repeats.
#include "control_test_support.h"

#include <orva/ui/buttons.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/dc.h>

#include <cstring>

namespace ORVA::control_tests
{
namespace
{
using platform::ui::RGB;

using ButtonsTest = ControlTest;

// The starting bounds are inverted: left and top begin at 1 << 20 = 1048576 and right and bottom
// at -1, so the first pixel found sets all four. With nothing found, left stays greater than right
// and count is 0, so check the count before trusting the bounds.
struct ink_box
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};

// Pixels near white: the colour button's text.
ink_box white_ink(HWND window, const RECT &area)
{
    ink_box box;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            const COLORREF c = pixel(window, x, y);
            // Blue is left out on purpose of this test, because the button's gradient can itself
            // have blue at 255. A gradient pixel such as (0, 80, 255) fails on red, while white
            // text passes on both red and green.
            if (platform::ui::GetRValue(c) > 200 && platform::ui::GetGValue(c) > 200)
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    return box;
}

// A 32-bit image (rows stored bottom-up) whose left half is opaque grey and right half opaque red.
image_buffer grey_and_red(int width, int height, unsigned char grey)
{
    image_buffer image;
    image.create32(size2i{width, height});
    unsigned char *p = image.pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are scanline_bytes() apart, which need not be width * 4, so the row offset has
            // to use the image's own figure.
            unsigned char *q = p + static_cast<size_t>(y) * image.scanline_bytes() + static_cast<size_t>(x) * 4;
            // Integer division sets the border: with a width of 20, columns 0 to 9 are grey and 10
            // to 19 are red.
            const bool left = x < width / 2;
            // The bytes of a pixel run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red
            // and three equal values are grey.
            q[0] = left ? grey : 0;
            q[1] = left ? grey : 0;
            q[2] = left ? grey : 255;
            q[3] = 255;
        }
    return image;
}

TEST_F(ButtonsTest, ColourButtonGradientBlendsTowardTheHighlightWhenPressedAndTheTextMoves)
{
    table.set_sys_color(platform::COLOR_HIGHLIGHT, RGB(0, 120, 215));
    CORVAColorButtonEx button;
    ASSERT_TRUE(button.Create(L"Run", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 110, 50), host.get(), 5));
    // Create was given no button type, so the owner-draw type read back here is added by the
    // button itself.
    EXPECT_EQ(button.GetStyle() & platform::BS_TYPEMASK, platform::BS_OWNERDRAW);
    paint_all();
    EXPECT_EQ(pixel(button, 50, 1), RGB(0, 80, 255));
    EXPECT_EQ(pixel(button, 0, 20), RGB(0, 0, 0)) << "the frame";
    // The button is 100 by 40, and this area leaves out its one-pixel frame.
    const ink_box released = white_ink(button, RECT{1, 1, 99, 39});
    save_png(button, "released");

    send_mouse(button, platform::WM_LBUTTONDOWN, 50, 20, platform::MK_LBUTTON);
    paint_all();
    // Each channel is halfway between the released colour and the highlight: (80 + 120) / 2 = 100
    // green and (255 + 215) / 2 = 235 blue.
    EXPECT_EQ(pixel(button, 50, 1), RGB(0, 100, 235));
    const ink_box pressed = white_ink(button, RECT{1, 1, 99, 39});
    save_png(button, "pressed");
    // Without text the bounds are only the starting values of ink_box, so the comparisons below
    // need some ink to mean anything.
    ASSERT_GT(released.count, 10);
    EXPECT_EQ(pressed.left, released.left + 1);
    EXPECT_EQ(pressed.top, released.top + 1);
    // An equal count shows that the text moved as a whole by (1, 1), with no part clipped or drawn
    // differently.
    EXPECT_EQ(pressed.count, released.count);
    // The release ends the press before the button is destroyed.
    send_mouse(button, platform::WM_LBUTTONUP, 50, 20);
}

// The highest red value is (109 + 255) / 4 = 91, reached where a glyph covers a pixel fully. For
// the gradient's last band the integer arithmetic gives 1584 / 32 = 49 green and 2080 / 32 = 65
// blue, with the fractions dropped.
TEST_F(ButtonsTest, DisabledColourButtonMixesItsTextWithGreyText)
{
    table.set_sys_color(platform::COLOR_GRAYTEXT, RGB(109, 109, 109));
    CORVAColorButtonEx button;
    ASSERT_TRUE(button.Create(L"Off", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 110, 50), host.get(), 5));
    // The button is disabled after Create, since EnableWindow needs an existing window, and before
    // the first painting, so no enabled look is ever on its surface.
    button.EnableWindow(false);
    paint_all();
    save_png(button);
    EXPECT_EQ(white_ink(button, RECT{1, 1, 99, 39}).count, 0);
    // The text is (grey + white) / 4 = 91 at most; the gradient has no red at all.
    int text_pixels = 0, brightest = 0;
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 99; ++x)
        {
            const int red = platform::ui::GetRValue(pixel(button, x, y));
            // The gradient has no red, so red alone separates text from background. The limit of
            // 40 leaves out the faintest edge pixels of the smoothed glyphs.
            text_pixels += red > 40 ? 1 : 0;
            brightest = std::max(brightest, red);
        }
    EXPECT_GT(text_pixels, 10);
    EXPECT_EQ(brightest, 91);
    // The last band (row 31 of 40): 31 parts of back colour 2 quartered, one part halved.
    EXPECT_EQ(pixel(button, 50, 31), RGB(0, (48 * 31 + 96) / 32, (63 * 31 + 127) / 32));
}

TEST_F(ButtonsTest, OnlyTheGreyPixelsOfAnImageAreDrawnTinted)
{
    // Grey 255 is full lightness, so the tint comes out as exactly the image colour and can be
    // compared without rounding.
    image_buffer image = grey_and_red(20, 20, 255);
    CORVAColorButtonEx button;
    button.set_image_color(RGB(255, 0, 0));
    // The image is passed by address. It is declared before the button and is therefore destroyed
    // after it, so the address stays valid for the button's whole life.
    button.set_image(&image, CPoint(0, 0), CSize(20, 20));
    ASSERT_TRUE(button.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 50, 50), host.get(), 5));
    paint_all();
    save_png(button);
    // Image at (10, 10): its grey half tinted red at full lightness, its red half not drawn.
    EXPECT_EQ(pixel(button, 14, 20), RGB(255, 0, 0));
    // The image is centred at (40 - 20) / 2 = 10, so x = 25 is image column 15, in the red half.
    // The values expected there, no red and full blue, are those of the gradient showing through,
    // whereas the image's own pixel would give red 255. The probe at x = 14 is column 4, in the
    // grey half.
    const COLORREF beside = pixel(button, 25, 20);
    EXPECT_EQ(platform::ui::GetRValue(beside), 0);
    EXPECT_EQ(platform::ui::GetBValue(beside), 255);
}

TEST_F(ButtonsTest, AnImageLargerThanTheTargetStaysInsideIt)
{
    // Centred at a negative offset and running past the right and bottom: nothing outside the
    // section's rows may be written (the sanitizer build checks the memory).
    image_buffer image = grey_and_red(64, 48, 128);
    CORVADIBSection section;
    // Ten pixels of 3 bytes fill 30 bytes of a row. What the stride adds after them is padding,
    // which the drawing must not touch.
    ASSERT_TRUE(section.create24(CSize(10, 6)));
    // The pattern 0x11 marks every byte first, so a later difference shows where something was
    // written.
    std::memset(section.bits(), 0x11, section.stride() * 6);
    // These are the offsets that centre the image: (10 - 64) / 2 = -27 and (6 - 48) / 2 = -21. All
    // four sides have to be clipped.
    draw_tinted_image(section, -27, -21, image, CPoint(0, 0), CSize(64, 48), RGB(0, 255, 0));
    // Starting at (5, 3), only 5 columns and 3 rows of the section are left for an image of 64 by
    // 48.
    draw_tinted_image(section, 5, 3, image, CPoint(0, 0), CSize(64, 48), RGB(0, 255, 0));
    // Here the source is the limit: from (60, 40) the image has 4 columns and 8 rows left, though
    // 64 by 48 are asked for, so the copy must stop at the image's edge as well.
    draw_tinted_image(section, 0, 0, image, CPoint(60, 40), CSize(64, 48), RGB(0, 255, 0));
    // The section stores its rows bottom-up, so memory row 5 is the top row of the picture. Byte 1
    // of a pixel is its green channel, the one that a green tint changes.
    const auto *bytes = static_cast<const unsigned char *>(section.bits());
    // Row padding beyond the 30 bytes of pixels of every row stays as it was.
    for (int row = 0; row < 6; ++row)
        for (uint32_t b = 30; b < section.stride(); ++b)
            EXPECT_EQ(bytes[row * section.stride() + b], 0x11);
    // The grey half was drawn at the top-left, tinted green.
    EXPECT_NE(bytes[5 * section.stride() + 1], 0x11);
}

TEST_F(ButtonsTest, IconButtonHotSpotScalesToTheIconAndCrossesItFromItsBottom)
{
    image_buffer white;
    white.create32(size2i{16, 16});
    // 0xFF in every byte makes each pixel white and opaque, so the black dots of the cross stand
    // out against it.
    std::memset(white.pixels(), 0xFF, white.scanline_bytes() * 16);
    // The count is taken before the first icon exists, so that the check at the end can tell
    // whether replacing an icon frees the old one.
    const size_t icons_before = platform::ui::live_icon_count();
    CORVAIconButton button;
    // The icon's ownership goes to the button with this call; the test keeps no handle and
    // destroys nothing itself.
    button.SetIcon(white.create_icon(16), 16);
    ASSERT_NE(button.GetIcon(), nullptr);
    // The point is given for a 32 by 32 picture and scaled to the 16-pixel icon: 16 * 16 / 32 = 8
    // across and 8 * 16 / 32 = 4 down.
    button.SetHotSpot(CSize(32, 32), CPoint(16, 8));
    EXPECT_EQ(button.GetHotSpot(), CPoint(8, 4));
    // A picture size with a zero side cannot be scaled from, so the call changes nothing and the
    // earlier (8, 4) remains.
    button.SetHotSpot(CSize(0, 32), CPoint(1, 1));
    EXPECT_EQ(button.GetHotSpot(), CPoint(8, 4));
    ASSERT_TRUE(button.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 50, 50), host.get(), 5));
    paint_all();
    save_png(button);
    // Icon at (12, 12) .. (27, 27): the horizontal line 4 above its bottom row, the vertical one 8
    // right of its left edge, every other pixel, black over the white icon.
    const int hy = 12 + 15 - 4, hx = 12 + 8;
    // The lines meet at hx = 20 and hy = 23. Each spans 16 pixels with every other one black, so
    // about 8 are expected. The range of 7 to 9 allows for either starting pixel and for the
    // crossing.
    int black_on_row = 0, black_on_column = 0;
    for (int x = 12; x < 28; ++x)
        black_on_row += pixel(button, x, hy) == RGB(0, 0, 0) ? 1 : 0;
    for (int y = 12; y < 28; ++y)
        black_on_column += pixel(button, hx, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GE(black_on_row, 7);
    EXPECT_LE(black_on_row, 9);
    EXPECT_GE(black_on_column, 7);
    EXPECT_LE(black_on_column, 9);
    // One row above the horizontal line and one column beside the vertical line the icon is still
    // white, so the lines are one pixel thick there.
    EXPECT_EQ(pixel(button, 14, hy - 1), RGB(255, 255, 255));
    EXPECT_EQ(pixel(button, hx + 1, 14), RGB(255, 255, 255));

    // A new icon: the old one goes and so does the hot spot.
    button.SetIcon(white.create_icon(16), 16);
    // One icon more than at the start: the second is alive and the first was destroyed by SetIcon.
    // Had the button kept or leaked the first, the count would be two higher.
    EXPECT_EQ(platform::ui::live_icon_count(), icons_before + 1);
    // (-1, -1) stands for no hot spot. A point scaled for the old icon is not carried over to the
    // new one.
    EXPECT_EQ(button.GetHotSpot(), CPoint(-1, -1));
}

TEST_F(ButtonsTest, PreventDefaultButtonKeepsThePushLookWhileTheFocusMoves)
{
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                                RECT{0, 0, 200, 100}, nullptr, 0));
    CButton first;
    CORVAButton refusing, plain;
    ASSERT_TRUE(first.Create(L"A", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP, CRect(0, 0, 50, 20),
                             &dialog, 10));
    ASSERT_TRUE(refusing.Create(L"B", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP,
                                CRect(60, 0, 110, 20), &dialog, 11));
    ASSERT_TRUE(plain.Create(L"C", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP,
                             CRect(120, 0, 170, 20), &dialog, 12));
    // This has to be set before the focus starts moving, because the dialog hands out the default
    // look as the focus reaches a button.
    refusing.PreventDefaultButton(true);
    first.SetFocus();
    bool plain_was_default = false;
    // There are three tab stops, so six steps go round twice and bring the focus to every button,
    // including the step from the last back to the first.
    for (int step = 0; step < 6; ++step)
    {
        dialog.SendMessage(platform::WM_NEXTDLGCTL, 0, 0);
        // The low four bits of the style hold the button type. The check runs after every step, as
        // a default look could come and go between two steps.
        EXPECT_NE(refusing.GetStyle() & 0xF, static_cast<uint32_t>(platform::BS_DEFPUSHBUTTON));
        // The result is accumulated, since the look moves on with the focus and is normally gone
        // from this button by the end of the loop.
        plain_was_default |= (plain.GetStyle() & 0xF) == platform::BS_DEFPUSHBUTTON;
    }
    // This is the counter-check: if the dialog never gave any button the default look, the
    // refusing button would pass for the wrong reason.
    EXPECT_TRUE(plain_was_default) << "the dialog does give the look to a focused push button";
}

// A parent that erases in its own colour.
class coloured_parent : public CWnd
{
public:
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override
    {
        // Everything except erasing takes the usual route, so the window otherwise behaves like a
        // plain CWnd.
        if (message != platform::WM_ERASEBKGND)
            return CWnd::OnWndMsg(message, wparam, lparam, result);
        // WM_ERASEBKGND carries the device context to erase in its wparam.
        CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam));
        CRect client;
        GetClientRect(&client);
        // A colour per half, so the probe shows the box took its own part of the parent.
        dc->FillSolidRect(0, 0, client.Width() / 2, client.Height(), RGB(30, 140, 60));
        // The right half takes the remaining width and not a second Width() / 2, so an odd width
        // leaves no gap: 201 splits into 100 and 101.
        dc->FillSolidRect(client.Width() / 2, 0, client.Width() - client.Width() / 2, client.Height(),
                          RGB(200, 80, 20));
        *result = 1;
        // Returning true ends the handling here, so the base class cannot erase over the two
        // colours. The result of 1 tells the sender that the background is done.
        return true;
    }
};

// The parent changes colour at x = 100 and the box starts at x = 80. Box column 5 is thus parent
// column 85, in the left half, and box column 30 is parent column 110, in the right half. A box
// that took the parent's background from its origin would show the left colour at both.
TEST_F(ButtonsTest, GroupBoxShowsItsParentsBackground)
{
    coloured_parent parent;
    ASSERT_TRUE(parent.Create(nullptr, L"", platform::WS_CHILD | platform::WS_VISIBLE, RECT{0, 0, 200, 100}, host.get(), 3));
    CORVAGroupBox box;
    ASSERT_TRUE(box.Create(L"Group", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_GROUPBOX,
                           CRect(80, 10, 180, 90), &parent, 4));
    paint_all();
    save_png(box);
    EXPECT_EQ(pixel(box, 5, 40), RGB(30, 140, 60));
    EXPECT_EQ(pixel(box, 30, 40), RGB(200, 80, 20));
}

// A standard button with BS_OWNERDRAW: the core's button model asks for the drawing, which comes
// back to the button as its DrawItem.
class plain_owner_drawn : public CButton
{
public:
    // Each request is recorded before it is drawn, and the fill depends only on the selected flag,
    // so the pixel on screen and the last recorded state can be checked against each other.
    void DrawItem(DRAWITEMSTRUCT *item) override
    {
        states.push_back(item->itemState);
        types.push_back(item->CtlType);
        CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC))
            ->FillSolidRect(&item->rcItem, (item->itemState & platform::ODS_SELECTED) != 0 ? RGB(90, 0, 0) : RGB(0, 90, 0));
    }
    std::vector<unsigned> states;
    std::vector<unsigned> types;
};

TEST_F(ButtonsTest, StandardOwnerDrawnButtonGetsItsDrawingRecordFromTheCore)
{
    plain_owner_drawn button;
    ASSERT_TRUE(button.Create(L"", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_OWNERDRAW, CRect(0, 0, 30, 20),
                              host.get(), 61));
    paint_all();
    // This must stop the test when nothing was drawn, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(button.states.empty());
    EXPECT_EQ(button.types.back(), platform::ODT_BUTTON);
    EXPECT_EQ(pixel(button, 5, 5), RGB(0, 90, 0));
    // SetState gives the pressed look without any mouse message, so no click is involved in this
    // redraw.
    button.SetState(true);
    paint_all();
    EXPECT_NE(button.states.back() & platform::ODS_SELECTED, 0u);
    EXPECT_EQ(pixel(button, 5, 5), RGB(90, 0, 0));
}

// ---- owner-drawn and repeatable buttons ----

class drawn_button : public CORVAOwnerDrawButton
{
public:
    // The selected state is looked at first, so a checked button that is held down shows black and
    // not green.
    void DrawItem(DRAWITEMSTRUCT *item) override
    {
        ++draws;
        CDC *dc = CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC));
        dc->FillSolidRect(&item->rcItem, (item->itemState & platform::ODS_SELECTED) != 0 ? RGB(0, 0, 0)
                                         : is_checked()                                  ? RGB(0, 200, 0)
                                                                                          : RGB(220, 220, 220));
    }
    // Counts calls of DrawItem, which shows that the drawing really passes through the override.
    int draws = 0;
};

// Gives the pressed values in the order in which the host received them, skipping other
// notifications. The log must have been told to keep sizeof(NMORVAOWNERDRAWBUTTON) bytes per
// record before the mouse messages are sent, since that many are read back here.
std::vector<int> pressed_states()
{
    std::vector<int> states;
    for (const auto &n : log().notifies)
        if (n.code == CORVAOwnerDrawButton::kPressedNotification)
        {
            NMORVAOWNERDRAWBUTTON record;
            // The log holds raw bytes, so the record is copied into a real structure instead of
            // being read through a cast pointer.
            std::memcpy(&record, n.record.data(), sizeof record);
            states.push_back(record.pressed);
        }
    return states;
}

TEST_F(ButtonsTest, AttachedPushButtonIsDrawnByDrawItemAndPostsACommandWithoutControl)
{
    // The window is created through the table by class name and not by the button object, so the
    // test covers a button that attaches to an existing control.
    HWND raw = table.create_window(platform::ui::window_params{.class_name = L"Button",
                                                               .text = L"Go",
                                                               .style = platform::WS_CHILD | platform::WS_VISIBLE,
                                                               .rect = {0, 0, 40, 20},
                                                               .parent = host->m_hWnd,
                                                               .id = 21});
    drawn_button button;
    ASSERT_TRUE(button.SubclassWindow(raw));
    // The style passed in had no owner-draw type, so attaching must have switched it on; otherwise
    // DrawItem would not be asked to draw.
    EXPECT_EQ(button.GetStyle() & platform::BS_TYPEMASK, platform::BS_OWNERDRAW);
    button.Invalidate();
    paint_all();
    EXPECT_GT(button.draws, 0);
    EXPECT_EQ(pixel(button, 5, 5), RGB(220, 220, 220));
    send_mouse(button, platform::WM_LBUTTONDOWN, 5, 5, platform::MK_LBUTTON);
    paint_all();
    EXPECT_EQ(pixel(button, 5, 5), RGB(0, 0, 0));
    send_mouse(button, platform::WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(log().commands.size(), 1u);
    // The whole wparam is compared: the id 21 in the low word and 0, the code of a plain click, in
    // the high word. The lparam of 0 below means that the command does not name the sending
    // control, unlike the repeatable button's.
    EXPECT_EQ(log().commands[0].wparam, 21u);
    EXPECT_EQ(log().commands[0].lparam, 0);
    // The object lets go of the window first, and then the test destroys the window that it
    // created itself.
    button.UnsubclassWindow();
    table.destroy_window(raw);
}

TEST_F(ButtonsTest, CheckBoxReleasedOutsideStaysUncheckedAndStillReportsBothStates)
{
    // The size must be set before the first press, as the host copies each record while the
    // notification is being delivered.
    log().record_size = sizeof(NMORVAOWNERDRAWBUTTON);
    drawn_button box;
    ASSERT_TRUE(box.Create(L"Box", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_AUTOCHECKBOX,
                           CRect(10, 10, 60, 30), host.get(), 22));
    EXPECT_EQ(box.kind(), CORVAOwnerDrawButton::kind_check);
    send_mouse(box, platform::WM_LBUTTONDOWN, 5, 5, platform::MK_LBUTTON);
    // The point (80, 40) lies outside the 50 by 20 box. With the mouse button still held, the box
    // loses its selected look but the press is not over yet.
    move_mouse(box, 80, 40, platform::MK_LBUTTON);
    EXPECT_EQ(box.item_state() & platform::ODS_SELECTED, 0u);
    send_mouse(box, platform::WM_LBUTTONUP, 80, 40);
    EXPECT_FALSE(box.is_checked());
    EXPECT_TRUE(log().commands.empty());
    // One press and one release are reported, although the release was outside and brought neither
    // a check nor a command. Leaving the box does not add a second 0.
    EXPECT_EQ(pressed_states(), (std::vector<int>{1, 0}));

    // Released over it: checked.
    send_mouse(box, platform::WM_LBUTTONDOWN, 5, 5, platform::MK_LBUTTON);
    send_mouse(box, platform::WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(box.is_checked());
    // The message gives the same answer as is_checked(), so code that knows only the standard
    // button protocol sees the check too.
    EXPECT_EQ(box.SendMessage(platform::BM_GETCHECK), 1);
}

// WS_GROUP on the first and the last button marks where groups begin, so first, second and plain
// form one group and outside starts the next. The group mixes both kinds of radio button, and the
// unchecking has to reach the standard one as well.
TEST_F(ButtonsTest, CheckingARadioButtonPostsUnchecksToItsGroupIncludingPlainRadios)
{
    drawn_button first, second;
    CButton plain;
    CButton outside;
    ASSERT_TRUE(first.Create(L"1", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_GROUP |
                                       platform::BS_AUTORADIOBUTTON,
                             CRect(0, 0, 40, 20), host.get(), 31));
    ASSERT_TRUE(second.Create(L"2", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_AUTORADIOBUTTON,
                              CRect(0, 20, 40, 40), host.get(), 32));
    ASSERT_TRUE(plain.Create(L"3", platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_AUTORADIOBUTTON,
                             CRect(0, 40, 40, 60), host.get(), 33));
    ASSERT_TRUE(outside.Create(L"4", platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_GROUP |
                                         platform::BS_AUTORADIOBUTTON,
                               CRect(0, 60, 40, 80), host.get(), 34));
    EXPECT_EQ(first.SendMessage(platform::WM_GETDLGCODE), platform::DLGC_BUTTON | platform::DLGC_RADIOBUTTON);
    second.SetCheck(1);
    plain.SetCheck(1);
    outside.SetCheck(1);
    // The unchecks are posted, so they must be delivered before first is checked. Otherwise the
    // one from second could still be waiting and clear first afterwards.
    table.run_waiting();
    first.SetCheck(1);
    table.run_waiting();
    EXPECT_TRUE(first.is_checked());
    EXPECT_FALSE(second.is_checked());
    EXPECT_EQ(plain.GetCheck(), 0);
    // It belongs to the following group, so its check survives.
    EXPECT_EQ(outside.GetCheck(), 1);
}

TEST_F(ButtonsTest, DoubleClickGivesTwoPressesAndTwoClicks)
{
    log().record_size = sizeof(NMORVAOWNERDRAWBUTTON);
    drawn_button button;
    ASSERT_TRUE(button.Create(L"B", platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 40, 20), host.get(), 41));
    send_mouse(button, platform::WM_LBUTTONDOWN, 5, 5, platform::MK_LBUTTON);
    send_mouse(button, platform::WM_LBUTTONUP, 5, 5);
    // The second press of a double click arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN. It
    // has to count as a full press, or quick clicking would lose every second click.
    send_mouse(button, platform::WM_LBUTTONDBLCLK, 5, 5, platform::MK_LBUTTON);
    send_mouse(button, platform::WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(pressed_states(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(log().commands.size(), 2u);
}

TEST_F(ButtonsTest, HeldRepeatableButtonRepeatsAfter300ThenEvery30Milliseconds)
{
    CORVARepeatableButton button;
    ASSERT_TRUE(button.Create(L"+", platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 20, 20), host.get(), 51));
    send_mouse(button, platform::WM_LBUTTONDOWN, 5, 5, platform::MK_LBUTTON);
    // The first repeat command is sent by the press itself, before any timer has run.
    ASSERT_EQ(log().commands.size(), 1u);
    EXPECT_EQ(platform::HIWORD(log().commands[0].wparam), CORVARepeatableButton::kRepeatCode);
    EXPECT_EQ(log().commands[0].lparam, reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_TRUE(table.has_timer(button, CORVARepeatableButton::kRepeatTimer));
    // One millisecond before the first delay ends, nothing more may have been sent.
    table.advance(299);
    EXPECT_EQ(log().commands.size(), 1u);
    table.advance(701);
    // The time is now 299 + 701 = 1000. Repeats fall at 300, 330 and so on up to 990, which is
    // (990 - 300) / 30 + 1 = 24. The command sent by the press is not in this count.
    EXPECT_EQ(button.GetRepeatCount(), 24);
    send_mouse(button, platform::WM_LBUTTONUP, 5, 5);
    // If the timer survived the release, these 200 milliseconds would add about seven more
    // repeats.
    table.advance(200);
    int repeats = 0, clicks = 0;
    for (const auto &c : log().commands)
        (platform::HIWORD(c.wparam) == CORVARepeatableButton::kRepeatCode ? repeats : clicks) += 1;
    // The 24 timed repeats and the one sent on the press.
    EXPECT_EQ(repeats, 25);
    ASSERT_EQ(clicks, 1);
    // The ordinary click comes last, after the repeats, and the repeat count is still readable
    // after it.
    EXPECT_EQ(platform::HIWORD(log().commands.back().wparam), platform::BN_CLICKED);
    EXPECT_EQ(button.GetRepeatCount(), 24);
}
TEST_F(ButtonsTest, BrowseButtonTellsItsParentFirstAndPassesAnEmptyExtensionAsNone)
{
    // The scripted choosers stand in for the real file dialog and must exist, with an answer
    // pushed, before the button is clicked.
    platform::ui::scripted_dialogs choosers;
    CEdit edit;
    ASSERT_TRUE(edit.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 100, 20), host.get(), 30));
    // The first argument, 30, is the id of the edit that receives the chosen path. The start
    // folder is given with forward slashes and comes back with backslashes and one added at the
    // end.
    CORVABrowseFileNameButton button(30, 1, L"", L"Text (*.txt)|*.txt||", pathname(L"/srv/data/in"));
    EXPECT_EQ(std::wstring(button.GetInitialDir().c_str()), L"\\srv\\data\\in\\");
    ASSERT_TRUE(button.Create(L"...", platform::WS_CHILD | platform::WS_VISIBLE, CRect(100, 0, 120, 20), host.get(), 31));
    // The value 99 cannot be mistaken for a result: if the parent is never told, it remains and
    // the comparison with 0 fails.
    size_t runs_when_told = 99;
    // The callback refers to local variables, so it is removed from the log again before they go
    // out of scope.
    log().on_command = [&](WPARAM wparam, LPARAM)
    {
        if (platform::LOWORD(wparam) == 31)
            runs_when_told = choosers.file_runs().size();
    };
    choosers.push(platform::ui::scripted_dialogs::file_script{{{.chosen = {L"/srv/data/in/notes.txt"}}}});
    button.SendMessage(platform::BM_CLICK);
    // The first command is the button's; the edit's change notifications follow.
    ASSERT_GE(log().commands.size(), 1u);
    EXPECT_EQ(platform::LOWORD(log().commands[0].wparam), 31u);
    EXPECT_EQ(platform::HIWORD(log().commands[0].wparam), CORVABrowseFileNameButton::kBrowseCode);
    EXPECT_EQ(log().commands[0].lparam, reinterpret_cast<LPARAM>(button.m_hWnd));
    for (size_t i = 1; i < log().commands.size(); ++i)
        EXPECT_EQ(platform::LOWORD(log().commands[i].wparam), 30u);
    log().on_command = nullptr;
    // No chooser had run when the parent got the command, so a parent can still prepare something
    // before the dialog opens.
    EXPECT_EQ(runs_when_told, 0u);
    ASSERT_EQ(choosers.file_runs().size(), 1u);
    EXPECT_EQ(choosers.file_runs()[0].default_extension, L"");
    EXPECT_FALSE(choosers.file_runs()[0].save);
    CStringW text;
    edit.GetWindowText(text);
    // The chosen path reaches the edit as the chooser gave it, with its forward slashes kept.
    EXPECT_EQ(std::wstring(text.GetString()), L"/srv/data/in/notes.txt");
}
} // namespace
} // namespace ORVA::control_tests
