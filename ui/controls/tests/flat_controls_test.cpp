// The flat controls, headless: a combo box lit by its edit field, an edit and a spin lit
// together and their look link, owner drawing of a combo box made without the style, and the
// flat static's text layout.
#include "control_test_support.h"

#include <orva/ui/flat_controls.h>
#include <orva/ui/sys_conf.h>

namespace ORVA::control_tests
{
namespace
{
using platform::ui::RGB;

// Checks the flat controls mostly by their pixels: a test moves the pointer, focus or enabled
// state, lets the table paint, then compares single border and button pixels with the shared
// colour configuration. Painting has to come between a change and its probe, since a probe reads
// the window's picture and not its state. Links between an edit and a spin, message routing and
// the state bits are checked directly on the objects.
class FlatControlsTest : public ControlTest
{
protected:
    // The base class has already built the table here, so the colours the controls paint with and
    // the ones the tests expect come from the same source.
    FlatControlsTest() { ORVAGetSysConf().init_colors(table); }
    // Far from every control: over the host's empty corner.
    void leave() { move_mouse(*host, 390, 290); }
    const ORVASysConf &colours() const { return ORVAGetSysConf(); }
};

TEST_F(FlatControlsTest, ComboLightsWhileItsEditIsHoveredAndStaysLitWithTheFocus)
{
    CORVAFlatComboBox combo;
    ASSERT_TRUE(combo.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::CBS_DROPDOWN, CRect(10, 10, 160, 32),
                             host.get(), 7));
    ASSERT_NE(combo.edit_field().m_hWnd, nullptr) << "the edit field is the flat wrapper";
    CRect edit_rect;
    combo.edit_field().GetWindowRect(&edit_rect);
    combo.ScreenToClient(&edit_rect);
    // The combo is 150 wide and its edit ends at 138, leaving 12 pixels for the button. So x = 141
    // at y = 4 probes the button, and x = 145 at y = 0 the frame's top row.
    EXPECT_EQ(edit_rect.right, 150 - 12);
    paint_all();
    EXPECT_EQ(pixel(combo, 145, 0), colours().window);
    EXPECT_EQ(pixel(combo, 141, 4), colours().face) << "the idle button";

    // The pointer is over the child edit, not the combo itself, so the combo can only light up if
    // the edit passes its state on.
    move_mouse(combo.edit_field(), 5, 5);
    EXPECT_TRUE(combo.IsHovering());
    paint_all();
    save_png(combo, "hot");
    EXPECT_EQ(pixel(combo, 145, 0), colours().selection);
    EXPECT_EQ(pixel(combo, 141, 4), colours().back1);

    leave();
    EXPECT_FALSE(combo.IsHovering());
    paint_all();
    EXPECT_EQ(pixel(combo, 145, 0), colours().window);

    combo.edit_field().SetFocus();
    move_mouse(combo.edit_field(), 5, 5);
    leave();
    EXPECT_TRUE(combo.IsHovering());
    // The edit's state sits in the second byte of the combo's state. Leaving cleared the hover bit
    // there and the focus bit alone keeps the combo lit.
    EXPECT_EQ(combo.state(), CORVAFlatComboBox::kFocus << 8);
    paint_all();
    EXPECT_EQ(pixel(combo, 145, 0), colours().selection);
}

TEST_F(FlatControlsTest, EditAndSpinLightTogetherAndADisabledEditShadowsBoth)
{
    CORVAFlatEditCtrl edit;
    CORVAFlatSpinButtonCtrl spin;
    ASSERT_TRUE(edit.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(10, 10, 70, 32), host.get(), 8));
    ASSERT_TRUE(spin.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::UDS_ALIGNRIGHT, CRect(70, 10, 86, 32),
                            host.get(), 9));
    // Linking from the spin's side sets the edit's pointer as well.
    spin.SetBuddyEdit(&edit);
    EXPECT_EQ(edit.GetBuddySpin(), &spin);
    paint_all();
    // The outer edges of the pair: column 0 is the edit's left border, column 15 the right border
    // of the 16 pixel wide spin.
    EXPECT_EQ(pixel(edit, 0, 10), colours().window);
    EXPECT_EQ(pixel(spin, 15, 10), colours().window);

    move_mouse(spin, 8, 5);
    paint_all();
    save_png(spin, "hot");
    EXPECT_EQ(pixel(edit, 0, 10), colours().selection) << "the edit lights with its spin";
    EXPECT_EQ(pixel(spin, 15, 10), colours().selection);
    // Crossing from one to the other must leave both lit, although the spin loses the pointer.
    move_mouse(edit, 5, 5);
    paint_all();
    EXPECT_EQ(pixel(edit, 0, 10), colours().selection);
    EXPECT_EQ(pixel(spin, 15, 10), colours().selection);
    leave();

    edit.EnableWindow(false);
    paint_all();
    save_png(edit, "disabled");
    EXPECT_EQ(pixel(edit, 0, 10), colours().shadow);
    EXPECT_EQ(pixel(spin, 15, 10), colours().shadow);
    move_mouse(spin, 8, 5);
    paint_all();
    EXPECT_EQ(pixel(spin, 15, 10), colours().shadow) << "no hot look while the edit is disabled";
}

TEST_F(FlatControlsTest, LinkingASpinHeldByAnotherEditUnlinksItAndDestroyingTheSpinUnlinksTheEdit)
{
    CORVAFlatEditCtrl first, second;
    // Held by pointer so that the test can end the object's life while both edits still exist.
    auto spin = std::make_unique<CORVAFlatSpinButtonCtrl>();
    ASSERT_TRUE(first.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 40, 20), host.get(), 1));
    ASSERT_TRUE(second.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 30, 40, 50), host.get(), 2));
    ASSERT_TRUE(spin->Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(40, 0, 56, 20), host.get(), 3));
    first.SetBuddySpin(spin.get());
    EXPECT_EQ(spin->GetBuddyEdit(), &first);
    // Taking over the spin has to clear the first edit's pointer too, or two edits would claim the
    // same spin.
    second.SetBuddySpin(spin.get());
    EXPECT_EQ(spin->GetBuddyEdit(), &second);
    EXPECT_EQ(first.GetBuddySpin(), nullptr);
    EXPECT_EQ(second.GetBuddySpin(), spin.get());
    // Destroying the window breaks the link on both sides, while the spin object lives on and can
    // be created again.
    spin->DestroyWindow();
    EXPECT_EQ(second.GetBuddySpin(), nullptr);
    EXPECT_EQ(spin->GetBuddyEdit(), nullptr);
    // Relinked, then the spin object goes without its window being destroyed first.
    ASSERT_TRUE(spin->Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(40, 0, 56, 20), host.get(), 3));
    spin->SetBuddyEdit(&first);
    // An edit that kept its pointer here would refer to a deleted object.
    spin.reset();
    EXPECT_EQ(first.GetBuddySpin(), nullptr);
}

TEST_F(FlatControlsTest, ComboWithoutOwnerDrawStyleDrawsItsSelectionThroughDrawItem)
{
    CORVAFlatComboBox combo;
    ASSERT_TRUE(combo.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::CBS_DROPDOWNLIST,
                             CRect(10, 10, 160, 32), host.get(), 7));
    // Only CBS_DROPDOWNLIST was asked for; the control adds the owner-draw and string styles
    // itself.
    EXPECT_EQ(combo.GetStyle() & (platform::CBS_OWNERDRAWFIXED | platform::CBS_HASSTRINGS),
              platform::CBS_OWNERDRAWFIXED | platform::CBS_HASSTRINGS);
    EXPECT_NE(combo.GetStyle() & platform::WS_CLIPCHILDREN, 0u);
    // Inside the frame and short of the button, so any pixel here unlike the window colour comes
    // from the selection's text. The empty combo gives 0 first, which makes the later count
    // meaningful.
    const RECT field{3, 3, 130, 19};
    paint_all();
    EXPECT_EQ(count_other(combo, field, colours().window), 0);
    combo.AddString(L"Alpha");
    combo.SetCurSel(0);
    combo.Invalidate();
    paint_all();
    save_png(combo);
    EXPECT_GT(count_other(combo, field, colours().window), 20) << "the selection's text";

    // Sent to the host in the form a combo box uses: id 7 in the low word, the code in the high
    // word and the window in lparam. The combo gets it back from the host and handles it, so the
    // log stays empty.
    host->SendMessage(platform::WM_COMMAND, platform::MAKEWPARAM(7, platform::CBN_DROPDOWN),
                      reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_TRUE(combo.is_dropped());
    EXPECT_TRUE(log().commands.empty()) << "the parent does not get the drop-down";
    paint_all();
    EXPECT_EQ(pixel(combo, 141, 4), colours().back9) << "the pressed button";
}

TEST_F(FlatControlsTest, FlatStaticCentresAndEndsWithAnEllipsis)
{
    CORVAFlatStatic label;
    const wchar_t *text = L"A caption far too long for its box";
    ASSERT_TRUE(label.Create(text, platform::WS_CHILD | platform::WS_VISIBLE | platform::SS_CENTER | platform::SS_ENDELLIPSIS,
                             CRect(10, 10, 110, 30), host.get()));
    EXPECT_EQ(label.initial_type(), platform::SS_CENTER);
    // The static types share the bits of SS_TYPEMASK, so SS_OWNERDRAW replaces SS_CENTER, and the
    // control has to remember the type it was created with.
    EXPECT_EQ(label.GetStyle() & platform::SS_TYPEMASK, platform::SS_OWNERDRAW);
    paint_all();
    save_png(label);

    // The same text drawn as the control should: centred, word-wrapped, ending in "...".
    platform::ui::CDC reference;
    // Same size, font, face fill and text colour as the label, so that the two pictures can be
    // compared pixel by pixel.
    ASSERT_TRUE(reference.CreateCompatibleDC(nullptr));
    platform::ui::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&reference, 100, 20));
    reference.SelectObject(&bitmap);
    reference.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    reference.FillSolidRect(0, 0, 100, 20, colours().face);
    reference.SetBkMode(platform::ui::TRANSPARENT);
    reference.SetTextColor(colours().text);
    std::wstring shown = text;
    CRect box(0, 0, 100, 20);
    const unsigned format = platform::ui::DT_WORDBREAK | platform::ui::DT_CENTER | platform::ui::DT_END_ELLIPSIS;
    // Measures without drawing but writes the shortened text into the string, which proves that
    // the caption really overflows. It also changes the box, so the box is set again before the
    // real drawing.
    reference.DrawText(shown, &box, format | platform::ui::DT_CALCRECT | platform::ui::DT_MODIFYSTRING);
    EXPECT_TRUE(shown.ends_with(L"...")) << "the reference shows an ellipsis";
    box = CRect(0, 0, 100, 20);
    reference.DrawText(std::wstring_view(text), &box, format);
    // Counted over all 2000 pixels, so a mismatch gives one failure instead of one per pixel.
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            differing += pixel(label, x, y) != reference.GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(FlatControlsTest, HoveringMeansAnyStateBitAndOnlyZeroToNonZeroCounts)
{
    CORVAFlatControl_Base<CWnd> control;
    EXPECT_FALSE(control.IsHovering());
    // The first argument names bits to clear, the second bits to set; the result is true when the
    // state moves between zero and non-zero.
    EXPECT_TRUE(control.OnStateChange(0, CORVAFlatControl_Base<CWnd>::kFocus));
    EXPECT_TRUE(control.IsHovering());
    EXPECT_FALSE(control.OnStateChange(0, CORVAFlatControl_Base<CWnd>::kHover));
    EXPECT_FALSE(control.OnChildStateChange(0, 1));
    // Both own bits make 0x003 and the child's bit 1 is stored as 0x100.
    EXPECT_EQ(control.state(), 0x103);
    // Clears 0x003, but the child's 0x100 remains, so nothing changes for hovering. Clearing that
    // bit next brings the state to zero and returns true.
    EXPECT_FALSE(control.OnStateChange(0x103 & ~0x100, 0));
    EXPECT_TRUE(control.OnChildStateChange(1, 0));
}
} // namespace
} // namespace ORVA::control_tests
