// Window and control utilities on the core's window table: tree items, item data, focus and the
// default button, enabling, dialog keys, message pumping and text fitting.
#include <orva/ui/window_utils.h>

#include <gtest/gtest.h>

#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// A dialog window with OK, Cancel, two edit fields and a third push button, all tab stops.
class recording_dialog : public CWnd
{
public:
    std::vector<unsigned> commands;
    // The style is taken while WM_APP is being handled, which lets a test see the window's state
    // in the middle of pumping.
    std::vector<uint32_t> styles_seen;
    int enable_messages = 0;
    CButton ok, cancel, other;
    CEdit first, second;
    // Clicks only: the edit fields report their focus changes too.
    bool OnCommand(WPARAM wparam, LPARAM) override
    {
        // The high word is the notification code and the low word the control's id. BN_CLICKED is
        // zero, so the commands that Enter and Escape cause are recorded too.
        if (platform::HIWORD(wparam) == platform::BN_CLICKED)
            commands.push_back(platform::LOWORD(wparam));
        // True marks the command as handled, so nothing further is done with it.
        return true;
    }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_APP)
            styles_seen.push_back(GetStyle());
        // Enabling or disabling through the normal call sends this message; the pumping test
        // expects none.
        if (message == platform::WM_ENABLE)
            ++enable_messages;
        return CWnd::WindowProc(message, wparam, lparam);
    }
};

// Members are built in order of declaration and destroyed in reverse, so the window table exists
// before the dialog and outlives it.
class WindowUtilitiesTest : public ::testing::Test
{
protected:
    window_table table;
    recording_dialog dialog;
    void SetUp() override
    {
        ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"dialog",
                                    platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr,
                                    0));
        const uint32_t stop = platform::WS_VISIBLE | platform::WS_TABSTOP;
        // The order of creation is the tab order: 10, 11, OK, Cancel, 12. The focus tests depend
        // on it.
        ASSERT_TRUE(dialog.first.Create(stop, RECT{0, 0, 100, 20}, &dialog, 10));
        ASSERT_TRUE(dialog.second.Create(stop, RECT{0, 30, 100, 50}, &dialog, 11));
        ASSERT_TRUE(dialog.ok.Create(L"OK", stop | platform::BS_PUSHBUTTON, RECT{0, 60, 50, 80}, &dialog,
                                     platform::IDOK));
        ASSERT_TRUE(dialog.cancel.Create(L"Cancel", stop | platform::BS_PUSHBUTTON, RECT{60, 60, 110, 80},
                                         &dialog, platform::IDCANCEL));
        ASSERT_TRUE(dialog.other.Create(L"Other", stop | platform::BS_PUSHBUTTON, RECT{120, 60, 170, 80},
                                        &dialog, 12));
        // Messages left over from creating the windows are worked off here, so that each test sees
        // only its own.
        table.run_waiting();
    }
    void TearDown() override
    {
        // The windows go while the table still exists; then the temporary wrappers are dropped so
        // that none reaches the next test.
        dialog.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // The mask removes the window style bits, leaving a button type that can be compared directly.
    unsigned kind(const CButton &button) const { return button.GetStyle() & platform::BS_TYPEMASK; }
};

TEST_F(WindowUtilitiesTest, TreeItemsReadTheirStateImageAndFindByData)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(platform::WS_VISIBLE, RECT{0, 100, 200, 200}, &dialog, 20));
    // The root is a place to insert under and search from, not an item the tree shows.
    const CTreeItem root(platform::TVI_ROOT, &tree);
    CTreeItem a = root.InsertItem(L"a", 1);
    CTreeItem a1 = a.InsertItem(L"a1", 11);
    CTreeItem b = root.InsertItem(L"b", 2);
    CTreeItem b1 = b.InsertItem(L"b1", 21, 3, 4, nullptr, 2);
    ASSERT_TRUE(b1.IsItem());
    // The last argument of the insertion, 2, is the overlay index, which the item state keeps from
    // bit 8 upwards.
    EXPECT_EQ(b1.GetItemState(platform::TVIS_OVERLAYMASK), 2u << 8);
    // A null text inserts nothing, and the result is an empty item.
    EXPECT_FALSE(root.InsertItem(nullptr, 5).IsItem());

    // State image i reads i - 1 below 4 and i - 4 from 4.
    const int expected[] = {-1, 0, 1, 2, 0, 1, 2, 3};
    for (int image = 0; image < 8; ++image)
    {
        // The state image index sits in the item state from bit 12 upwards; index 5, for example,
        // must read as 5 - 4 = 1.
        tree.SetItemState(a1, static_cast<unsigned>(image) << 12, platform::TVIS_STATEIMAGEMASK);
        EXPECT_EQ(a1.GetState(), expected[image]) << image;
    }
    // Writing goes the other way: state 2 is stored as image 3, which reads back as 3 - 1.
    a1.SetState(2);
    EXPECT_EQ(a1.GetItemState(platform::TVIS_STATEIMAGEMASK), 3u << 12);
    // An item without a tree reads as -1, the same as state image 0.
    EXPECT_EQ(CTreeItem().GetState(), -1);

    EXPECT_EQ(root.FindItem(21).TreeItem(), b1.TreeItem());
    // The search tests its starting item first: no inserted item has data 0, so the root itself is
    // the match.
    EXPECT_EQ(root.FindItem(0).TreeItem(), platform::TVI_ROOT);
    EXPECT_EQ(a.FindItem(21).TreeItem(), b1.TreeItem()); // following siblings are searched too
    EXPECT_FALSE(b.FindItem(11).IsItem());               // but not what comes before
    EXPECT_TRUE(a.ItemHasChildren());
    EXPECT_TRUE(a.DeleteChildren());
    EXPECT_FALSE(a.ItemHasChildren());
    tree.DestroyWindow();
}

TEST_F(WindowUtilitiesTest, ListAndTreeViewsKeepTheirImageListsApart)
{
    CListCtrl list;
    CTreeCtrl tree;
    ASSERT_TRUE(list.Create(platform::WS_VISIBLE, RECT{0, 100, 200, 200}, &dialog, 20));
    ASSERT_TRUE(tree.Create(platform::WS_VISIBLE, RECT{200, 100, 300, 200}, &dialog, 21));
    // The controls are given pointers to these lists, so both windows are destroyed before the
    // lists go out of scope.
    CImageList small, state;
    // The setter returns the list it replaces, which is null the first time.
    EXPECT_EQ(list.SetImageList(&small, platform::LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.SetImageList(&state, platform::LVSIL_STATE), nullptr);
    // One image list may serve two controls; each control still answers for its own slots only.
    EXPECT_EQ(tree.SetImageList(&state, 2), nullptr);
    EXPECT_EQ(list.GetImageList(platform::LVSIL_SMALL), &small);
    EXPECT_EQ(list.GetImageList(platform::LVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(2), &state);
    EXPECT_EQ(tree.GetImageList(0), nullptr);
    EXPECT_EQ(list.SetImageList(nullptr, platform::LVSIL_SMALL), &small); // the previous one comes back
    list.DestroyWindow();
    tree.DestroyWindow();
}

TEST_F(WindowUtilitiesTest, ItemDataSelectsAndStoresInBoxes)
{
    CComboBox box;
    ASSERT_TRUE(
        box.Create(platform::WS_VISIBLE | platform::CBS_DROPDOWNLIST, RECT{0, 100, 100, 200}, &dialog, 21));
    EXPECT_EQ(AddStringData(box, L"one", 100), 0);
    EXPECT_EQ(AddStringData(box, L"two", 200), 1);
    // Inserting at the front moves the others down: the data now read 50, 100, 200, so 200 is
    // found at index 2.
    EXPECT_EQ(InsertStringData(box, 0, L"zero", 50), 0);
    EXPECT_EQ(SelectByItemData(box, 200), 2);
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_EQ(SelectByItemData(box, 999), -1);
    EXPECT_EQ(box.GetCurSel(), 2); // left as it was
    // Position 9 is past the end of three entries, and the failure comes back as a negative index.
    EXPECT_LT(InsertStringData(box, 9, L"far", 1), 0);
    box.DestroyWindow();
}

TEST_F(WindowUtilitiesTest, DisablingTheFocusedControlMovesTheFocusFirst)
{
    dialog.first.SetFocus();
    // The result tells whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(enable_window(&dialog.first, false)); // it was enabled
    // The focus goes to the next tab stop, 11, so that it does not stay on a window that takes no
    // input.
    EXPECT_EQ(CWnd::GetFocus(), &dialog.second);
    EXPECT_FALSE(dialog.first.IsWindowEnabled());
    EXPECT_TRUE(enable_window(&dialog.first, false)); // already so: !enable
    // The window was disabled, so this call has to return true.
    EXPECT_FALSE(enable_window(&dialog.first, true) == false);
    EXPECT_FALSE(enable_window(static_cast<CWnd *>(nullptr), true));
    const unsigned ids[] = {10, 11};
    // The focus is on 11 by now, so the list includes the focused control as well.
    enable_controls(&dialog, ids, 2, false);
    EXPECT_FALSE(dialog.first.IsWindowEnabled());
    EXPECT_FALSE(dialog.second.IsWindowEnabled());
}

TEST_F(WindowUtilitiesTest, TheDefaultButtonMovesAndFollowsTheFocus)
{
    EXPECT_TRUE(SetDefaultButton(dialog.m_hWnd, platform::IDOK));
    EXPECT_EQ(kind(dialog.ok), platform::BS_DEFPUSHBUTTON);
    EXPECT_TRUE(SetDefaultButton(dialog.m_hWnd, 12));
    EXPECT_EQ(kind(dialog.ok), platform::BS_PUSHBUTTON);
    EXPECT_EQ(kind(dialog.other), platform::BS_DEFPUSHBUTTON);
    // The answer to DM_GETDEFID carries a flag in its high word, so only the low word is compared
    // with the id.
    EXPECT_EQ(platform::LOWORD(static_cast<uintptr_t>(dialog.SendMessage(platform::DM_GETDEFID))), 12);
    // A refused id leaves the default at 12, which the focus steps below rely on.
    EXPECT_FALSE(SetDefaultButton(dialog.m_hWnd, 10)); // an edit field
    EXPECT_FALSE(SetDefaultButton(dialog.m_hWnd, 99));

    // A focused push button looks default; an edit field gives the look back to the default.
    SetNextFocus(dialog.second.m_hWnd, dialog.cancel.m_hWnd, false);
    EXPECT_EQ(CWnd::GetFocus(), &dialog.cancel);
    EXPECT_EQ(kind(dialog.cancel), platform::BS_DEFPUSHBUTTON);
    // Only the look has moved to Cancel: the default id is still 12, and that is why the look can
    // come back to it later.
    EXPECT_EQ(kind(dialog.other), platform::BS_PUSHBUTTON);
    // With no target the third argument picks the direction: true goes backwards in tab order,
    // from Cancel to OK.
    SetNextFocus(dialog.cancel.m_hWnd, nullptr, true);
    EXPECT_EQ(CWnd::GetFocus(), &dialog.ok);
    SetNextFocus(dialog.ok.m_hWnd, dialog.first.m_hWnd, false);
    EXPECT_EQ(kind(dialog.cancel), platform::BS_PUSHBUTTON);
    EXPECT_EQ(kind(dialog.other), platform::BS_DEFPUSHBUTTON);
}

TEST_F(WindowUtilitiesTest, TabEnterAndEscapeReachTheDialog)
{
    SetDefaultButton(dialog.m_hWnd, platform::IDOK);
    dialog.first.SetFocus();
    EXPECT_TRUE(ORVAProcessDialogKeys(&dialog.first, platform::VK_TAB));
    EXPECT_EQ(CWnd::GetFocus(), &dialog.second);
    // The key state is held in the table, so Shift stays down until it is released two lines on;
    // left down, it would turn later Tabs around.
    table.set_key_state(platform::VK_SHIFT, true);
    EXPECT_TRUE(ORVAProcessDialogKeys(&dialog.second, platform::VK_TAB));
    table.set_key_state(platform::VK_SHIFT, false);
    EXPECT_EQ(CWnd::GetFocus(), &dialog.first);
    // Enter in an edit field presses the default button, which was set to OK above; Escape sends
    // the cancel id whatever the default is.
    EXPECT_TRUE(ORVAProcessDialogKeys(&dialog.first, platform::VK_RETURN));
    EXPECT_TRUE(ORVAProcessDialogKeys(&dialog.first, platform::VK_ESCAPE));
    EXPECT_EQ(dialog.commands, (std::vector<unsigned>{platform::IDOK, platform::IDCANCEL}));
    // A key without a meaning for dialogs gives false, so the caller can go on processing it.
    EXPECT_FALSE(ORVAProcessDialogKeys(&dialog.first, 'A'));

    // A control outside a dialog: handled, nothing done.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", platform::WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    CEdit lone;
    ASSERT_TRUE(lone.Create(platform::WS_VISIBLE, RECT{0, 0, 10, 10}, &plain, 1));
    EXPECT_TRUE(ORVAProcessDialogKeys(&lone, platform::VK_ESCAPE));
    EXPECT_EQ(dialog.commands.size(), 2u);
    plain.DestroyWindow();
}

TEST_F(WindowUtilitiesTest, PumpingStopsAtQuitAndQueuesItAgain)
{
    dialog.PostMessage(platform::WM_APP);
    EXPECT_TRUE(DoEvents());
    EXPECT_EQ(dialog.styles_seen.size(), 1u);

    // While the events run the window is disabled by its style bit alone.
    dialog.PostMessage(platform::WM_APP);
    EXPECT_TRUE(DoEventsWithDisableWindow(dialog.m_hWnd));
    ASSERT_EQ(dialog.styles_seen.size(), 2u);
    // The second style was recorded by the handler during the call, so the bit was set while
    // events ran; the next check shows that it was cleared afterwards.
    EXPECT_NE(dialog.styles_seen[1] & platform::WS_DISABLED, 0u);
    EXPECT_EQ(dialog.GetStyle() & platform::WS_DISABLED, 0u);
    EXPECT_EQ(dialog.enable_messages, 0);
    // The call set the wait cursor, and it is still the current one after returning.
    EXPECT_EQ(table.cursor(), platform::IDC_WAIT);

    // This message is queued ahead of the quit, so it must still be delivered before pumping
    // stops.
    dialog.PostMessage(platform::WM_APP);
    table.post_quit(3);
    EXPECT_FALSE(DoEvents());
    EXPECT_EQ(dialog.styles_seen.size(), 3u);
    MSG quit;
    // Peeking without removing shows that the quit is waiting in the queue for the loop outside.
    ASSERT_TRUE(table.peek(quit, nullptr, 0, 0, platform::PM_NOREMOVE));
    EXPECT_EQ(quit.message, platform::WM_QUIT);
    // The quit queued again carries 0, not the 3 posted above.
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(WindowUtilitiesTest, AbbreviatingKeepsOnlyTextsNarrowerThanTheWidth)
{
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    platform::ui::CFont font;
    // Point fonts are given in tenths of a point, so 90 is 9 points.
    ASSERT_TRUE(font.CreatePointFont(90, L"MS UI Gothic", &dc));
    dc.SelectObject(&font);
    const CORVAAbbreviateString fitter(dc);
    const CStringW text(L"Abbreviation");
    const int full = dc.GetTextExtent(text.GetString(), text.GetLength()).cx;
    const int dots = fitter.DotsWidth();
    ASSERT_GT(dots, 0);

    // A text is kept only if it is narrower than the width, so one pixel more than its own extent
    // is the smallest width that keeps it.
    EXPECT_STREQ(fitter.Abbreviate(text, full + 1).GetString(), L"Abbreviation");
    const CStringW exact = fitter.Abbreviate(text, full); // an exact fit is shortened
    EXPECT_NE(exact, text);
    EXPECT_EQ(exact.Right(3), CStringW(L"..."));
    // The limit applies to the shortened text with its dots included.
    EXPECT_LE(dc.GetTextExtent(exact.GetString(), exact.GetLength()).cx, full);
    // The same strict rule holds for the dots: at exactly their width nothing is left, and one
    // pixel more gives the dots alone.
    EXPECT_STREQ(fitter.Abbreviate(text, dots).GetString(), L"");
    EXPECT_STREQ(fitter.Abbreviate(text, dots + 1).GetString(), L"...");

    // Here an exact fit counts: at the full width all 12 characters are in, unlike with
    // Abbreviate.
    EXPECT_EQ(CalcPointIndex(dc, text, full), text.GetLength());
    EXPECT_EQ(CalcPointIndex(dc, text, 0), 0);
    EXPECT_EQ(CalcPointIndex(dc, CStringW(), 100), 0);
    // A window's fitter measures with the window's font.
    dialog.first.SetFont(
        reinterpret_cast<platform::HFONT>(static_cast<platform::ui::HGDIOBJ>(font.m_hObject)));
    // The fitter is made after SetFont, so its dots must be as wide as those measured with the
    // same font above.
    const CORVAAbbreviateString window_fitter(&dialog.first);
    EXPECT_EQ(window_fitter.DotsWidth(), dots);
}
TEST_F(WindowUtilitiesTest, CheckListItemsAreAsHighAsTheWindowFontsLines)
{
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    platform::ui::CFont large;
    // 240 is 24 points, large enough that the result cannot be mistaken for the height of a small
    // default font.
    ASSERT_TRUE(large.CreatePointFont(240, L"MS UI Gothic", &dc));
    dc.SelectObject(&large);
    platform::ui::TEXTMETRICW metrics{};
    ASSERT_TRUE(dc.GetTextMetrics(&metrics));
    dialog.first.SetFont(
        reinterpret_cast<platform::HFONT>(static_cast<platform::ui::HGDIOBJ>(large.m_hObject)));

    platform::ui::MEASUREITEMSTRUCT measure;
    // 7 is a marker: with no window the handler must leave the height as it was given.
    measure.itemHeight = 7;
    OnMeasureItem_CheckListBox(nullptr, &measure);
    EXPECT_EQ(measure.itemHeight, 7u);
    OnMeasureItem_CheckListBox(&dialog.first, &measure);
    // The height of a line is the character height plus the gap the font asks for between lines.
    EXPECT_EQ(measure.itemHeight, static_cast<unsigned>(metrics.tmHeight + metrics.tmExternalLeading));
    // This guards the comparison itself: metrics taken from a small font on both sides would agree
    // but fail here.
    EXPECT_GT(measure.itemHeight, 20u);
}
} // namespace
} // namespace ORVA
