// The standard controls' models: state through their messages, the user's actions, and the
// notifications their parent gets.
#include <platform/ui/clipboard_model.h>
#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/ui/ui_backend.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace platform::ui
{
namespace
{
// What a parent window hears from a child, cut down to the child's id and the notification code.
// The fixture's parent adds one for each control WM_COMMAND and each WM_NOTIFY; a test clears the
// record, acts on a control and compares the whole sequence, so the order and the number of
// messages count as much as the codes.
struct notification
{
    int id;
    unsigned code;
    // Needed by EXPECT_EQ on whole vectors and by std::count, which looks for one id and code
    // pair.
    bool operator==(const notification &) const = default;
};

// A dialog-like parent that records the notifications of its children.
struct Controls : ::testing::Test
{
    window_table table;
    HWND parent = nullptr;
    std::vector<notification> got;
    // The parent's reply to WM_NOTIFY, set by tests that play an owner; while it is empty the
    // parent answers 0. It runs while the control is still sending, so it can veto a change
    // through its result or write into the notification's structure.
    std::function<LRESULT(const NMHDR &)> answer_notify;

    // Googletest makes a new fixture object for each test and calls this first, so the table, the
    // parent window and the record start afresh every time.
    void SetUp() override
    {
        window_params params;
        params.class_name = DIALOG_CLASS;
        params.style = WS_VISIBLE | WS_POPUP;
        params.rect = RECT{0, 0, 400, 300};
        parent = table.create_window(params,
                                     [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT
                                     {
                                         // A control puts its window handle in lparam, while a
                                         // menu or accelerator command has 0 there, so the latter
                                         // are not recorded. The low word of wparam is the id and
                                         // the high word the code: a click on control 2 is kept as
                                         // {2, BN_CLICKED}.
                                         if (message == WM_COMMAND && lparam != 0)
                                             got.push_back({LOWORD(wparam), HIWORD(wparam)});
                                         if (message == WM_NOTIFY)
                                         {
                                             // The larger notification structures begin with an
                                             // NMHDR, so the recorder can read any of them through
                                             // it, and answer_notify can cast the same address
                                             // back to the full type.
                                             const auto *header = reinterpret_cast<const NMHDR *>(lparam);
                                             // Recorded before answer_notify is asked, so a change
                                             // that the parent then refuses still shows up in the
                                             // record.
                                             got.push_back({static_cast<int>(header->idFrom), header->code});
                                             if (answer_notify)
                                                 return answer_notify(*header);
                                             return 0;
                                         }
                                         // A recorded WM_COMMAND comes through here too. The
                                         // dialog tests depend on this call: their DM_GETDEFID,
                                         // DM_SETDEFID and WM_NEXTDLGCTL messages to the parent
                                         // are answered by it.
                                         return table.default_handling(w, message, wparam, lparam);
                                     });
    }
    // Makes a visible child that is 200 x 100 (10 to 210 and 10 to 110). Every control gets this
    // same place, so several of them overlap; that does not matter to tests that send messages
    // straight to a window. Tests that need another place or another parent fill in window_params
    // themselves.
    HWND control(const wchar_t *cls, int id, uint32_t style, const wchar_t *text = L"")
    {
        window_params params;
        params.class_name = cls;
        params.text = text;
        params.style = WS_CHILD | WS_VISIBLE | style;
        params.rect = RECT{10, 10, 210, 110};
        params.parent = parent;
        params.id = id;
        return table.create_window(params);
    }
    // Leaves the ids out, for tests where one control is at work and the order of the codes is the
    // point.
    std::vector<unsigned> codes() const
    {
        std::vector<unsigned> out;
        for (const notification &n : got)
            out.push_back(n.code);
        return out;
    }
};

// A click on an auto radio button moves the check within its own group, and clicks reach the
// parent as BN_CLICKED; setting a check by message is preparation and is cleared from the record.
TEST_F(Controls, RadioButtonsOfAGroupCheckOneAndClicksNotifyTheParent)
{
    // WS_GROUP begins a group that runs to the next control with that style, so a and b belong
    // together and other_group starts another one.
    HWND a = control(BUTTON_CLASS, 1, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND b = control(BUTTON_CLASS, 2, BS_AUTORADIOBUTTON);
    HWND other_group = control(BUTTON_CLASS, 3, BS_AUTORADIOBUTTON | WS_GROUP);
    HWND box = control(BUTTON_CLASS, 4, BS_AUTOCHECKBOX);
    HWND group_box = control(BUTTON_CLASS, 5, BS_GROUPBOX);
    table.send(a, BM_SETCHECK, BST_CHECKED);
    table.send(other_group, BM_SETCHECK, BST_CHECKED);
    got.clear();
    table.send(b, BM_CLICK);
    EXPECT_EQ(table.send(a, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(table.send(b, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(table.send(other_group, BM_GETCHECK), BST_CHECKED);
    table.send(box, BM_CLICK);
    // The second click takes the check away again, yet both clicks are reported: the expected list
    // holds two entries for id 4.
    table.send(box, BM_CLICK);
    EXPECT_EQ(table.send(box, BM_GETCHECK), BST_UNCHECKED);
    // Neither this click on a group box nor the later one on the disabled check box may notify;
    // the expected list stops after the three real clicks.
    table.send(group_box, BM_CLICK);
    table.enable_window(box, false);
    table.send(box, BM_CLICK);
    const std::vector<notification> expected{{2, BN_CLICKED}, {4, BN_CLICKED}, {4, BN_CLICKED}};
    EXPECT_EQ(got, expected);
    // A group box is only a frame, so it lets the mouse through to the controls that stand inside
    // it.
    EXPECT_EQ(table.send(group_box, WM_NCHITTEST), HTTRANSPARENT);
}

// Typing goes through the model as a user's would, character by character, and each character is
// accepted or refused on its own; the counts of notifications and beeps show which.
TEST_F(Controls, EditTypingKeepsTheLimitTheReadOnlyStateAndNumbersOnly)
{
    HWND edit = control(EDIT_CLASS, 10, ES_AUTOHSCROLL, L"start");
    auto *model = table.model_as<edit_model>(edit);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(table.get_window_text(edit), L"start");
    table.send(edit, EM_LIMITTEXT, 7);
    // The range 0 to -1 selects all the text, so the first typed character replaces "start"
    // instead of being added after it.
    table.send(edit, EM_SETSEL, 0, -1);
    got.clear();
    // Nine characters against a limit of seven: a to g go in with one EN_CHANGE each, h and i are
    // refused with one EN_MAXTEXT each.
    model->type(table, L"abcdefghi");
    EXPECT_EQ(table.get_window_text(edit), L"abcdefg");
    EXPECT_EQ(std::count(got.begin(), got.end(), notification{10, EN_CHANGE}), 7);
    EXPECT_EQ(std::count(got.begin(), got.end(), notification{10, EN_MAXTEXT}), 2);
    EXPECT_EQ(table.send(edit, EM_GETMODIFY), 1);

    // The range is half open: 1 to 3 covers "bc" of "abcdefg", and putting X in its place gives
    // "aXdefg".
    table.send(edit, EM_SETSEL, 1, 3);
    uint32_t start = 0, end = 0;
    // The two ends come back through pointers to 32-bit values, the start through wparam and the
    // end through lparam.
    table.send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    table.send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"X"));
    EXPECT_EQ(table.get_window_text(edit), L"aXdefg");

    // The table keeps adding to its list of beeps, so the test compares with the count taken here.
    // Each of the two characters refused by the read-only edit adds one.
    const size_t beeps = table.beeps().size();
    table.send(edit, EM_SETREADONLY, 1);
    model->type(table, L"zz");
    EXPECT_EQ(table.get_window_text(edit), L"aXdefg");
    EXPECT_EQ(table.beeps().size(), beeps + 2);

    HWND lines = control(EDIT_CLASS, 12, ES_MULTILINE);
    table.set_window_text(lines, L"first\r\nsecond line\r\n");
    EXPECT_EQ(table.send(lines, EM_GETLINECOUNT), 3);
    EXPECT_EQ(table.send(lines, EM_LINEINDEX, 1), 7);
    EXPECT_EQ(table.send(lines, EM_LINEFROMCHAR, 9), 1);
    // EM_LINELENGTH takes a character index, not a line number: index 7 lies in "second line",
    // which is 11 characters long.
    EXPECT_EQ(table.send(lines, EM_LINELENGTH, 7), 11);
    // EM_GETLINE reads the buffer's size from its first element, here 7 characters, before it
    // overwrites it. The copied text gets no terminator, so the check below builds its string with
    // an explicit length.
    wchar_t line[8] = {7};
    EXPECT_EQ(table.send(lines, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 7);
    EXPECT_EQ(std::wstring(line, 7), L"second ");

    HWND number = control(EDIT_CLASS, 11, ES_NUMBER);
    table.model_as<edit_model>(number)->type(table, L"1a2");
    EXPECT_EQ(table.get_window_text(number), L"12");
}

// Another program's text may lack a terminator, so the reported byte size has to end it; reading
// on to a terminator would run past the data.
TEST_F(Controls, PastedTextFromOtherProgramsStopsAtTheSizeTheClipboardReports)
{
    HWND edit = control(EDIT_CLASS, 10, 0);
    const std::u16string text = u"abcdef";
    // The clipboard holds UTF-16, two bytes a character whatever the width of wchar_t, hence a
    // char16_t text and size() * 2, which is 12 bytes here.
    std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char *>(text.data()),
                                     reinterpret_cast<const unsigned char *>(text.data()) + text.size() * 2);
    // No terminator, and a size that covers three characters only.
    table.clipboard().put_from_outside(CF_UNICODETEXT, bytes, 6);
    table.send(edit, WM_PASTE);
    EXPECT_EQ(table.get_window_text(edit), L"abc");

    // Copying takes the selected "ab" alone and leaves the clipboard closed, so that others can
    // open it.
    table.send(edit, EM_SETSEL, 0, 2);
    table.send(edit, WM_COPY);
    EXPECT_EQ(table.clipboard().text(), u"ab");
    EXPECT_FALSE(table.clipboard().is_open());
    // Ctrl+A then Ctrl+X as characters: all of it goes to the clipboard.
    table.model_as<edit_model>(edit)->type(table, L"\x01\x18");
    EXPECT_EQ(table.clipboard().text(), u"abc");
    EXPECT_EQ(table.get_window_text(edit), L"");
}

// The order ignores case: Apple, apricot, banana, pear. The indexes used in the rest of the test
// refer to that order, not to the order in which the items were added.
TEST_F(Controls, ListBoxSortsFindsWithoutCaseAndNotifiesOnlyWithTheStyle)
{
    HWND quiet = control(LISTBOX_CLASS, 20, LBS_SORT);
    HWND list = control(LISTBOX_CLASS, 21, LBS_SORT | LBS_NOTIFY);
    for (HWND box : {quiet, list})
        for (const wchar_t *text : {L"pear", L"Apple", L"banana", L"apricot"})
            table.send(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    wchar_t buffer[32];
    table.send(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, L"Apple");
    // A search starts after the given index, so -1 begins at the first item. From 0 it goes on to
    // "apricot" at 1; from 1 it passes banana and pear and comes round to "Apple" at 0.
    EXPECT_EQ(table.send(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"AP")), 0);
    EXPECT_EQ(table.send(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(L"ap")), 1);
    EXPECT_EQ(table.send(list, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(L"ap")), 0); // wraps
    // The exact search wants the whole text to match, and no item reads just "ap".
    EXPECT_EQ(table.send(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ap")),
              LB_ERR);
    table.send(list, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(table.send(list, LB_GETITEMDATA, 2), 77);
    // Four items have the indexes 0 to 3, so 9 is refused with LB_ERR.
    EXPECT_EQ(table.send(list, LB_SETCURSEL, 9), LB_ERR);
    got.clear();
    // A selection made by message is the program's own act and is not reported, unlike the picks
    // below, which stand for the user.
    table.send(list, LB_SETCURSEL, 3);
    EXPECT_TRUE(got.empty());
    // The list without LBS_NOTIFY stays silent on the same pick. The last argument of the next
    // pick makes it a double click, reported after the change of selection.
    table.model_as<listbox_model>(quiet)->pick(table, 1);
    table.model_as<listbox_model>(list)->pick(table, 1, true);
    EXPECT_EQ(got, (std::vector<notification>{{21, LBN_SELCHANGE}, {21, LBN_DBLCLK}}));
    // Item 1 was selected. With item 0 gone the same item, "apricot", is at 0, and the selection
    // moves down with it.
    table.send(list, LB_DELETESTRING, 0);
    EXPECT_EQ(table.send(list, LB_GETCURSEL), 0);
    got.clear();
    table.send(list, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(table.send(list, LB_GETCURSEL), 1);
    EXPECT_EQ(got, (std::vector<notification>{{21, LBN_SELCHANGE}}));
}

// With CBS_DROPDOWN the text lives in an edit child, and the combo box passes on that edit's
// changes under its own codes; with CBS_DROPDOWNLIST there is no edit and the text is that of the
// selected item.
TEST_F(Controls, ComboBoxHasItsEditChildAndNotifiesPicksAndEdits)
{
    HWND combo = control(COMBOBOX_CLASS, 30, CBS_DROPDOWN);
    auto *model = table.model_as<combobox_model>(combo);
    ASSERT_NE(model->edit(), nullptr);
    EXPECT_EQ(table.id(model->edit()), COMBO_EDIT_ID);
    EXPECT_EQ(table.parent(model->edit()), combo);
    table.send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    table.send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
    got.clear();
    // Selecting by message copies the item's text into the edit without telling the parent, even
    // though the edit's text changes.
    table.send(combo, CB_SETCURSEL, 1);
    EXPECT_EQ(table.get_window_text(combo), L"two");
    EXPECT_TRUE(got.empty());
    // A pick by the user is reported as the full course of an opened list: dropped down, selection
    // changed, selection accepted, closed.
    model->pick(table, 0);
    EXPECT_EQ(codes(), (std::vector<unsigned>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(table.send(combo, CB_GETCURSEL), 0);
    got.clear();
    table.model_as<edit_model>(model->edit())->type(table, L"x");
    EXPECT_EQ(codes(), (std::vector<unsigned>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    // The pick selected the edit's whole text, so the typing replaced it.
    EXPECT_EQ(table.get_window_text(combo), L"x");
    // Typed text cuts the link to the picked item, so no item counts as selected any more.
    EXPECT_EQ(table.send(combo, CB_GETCURSEL), CB_ERR);

    HWND plain = control(COMBOBOX_CLASS, 31, CBS_DROPDOWNLIST);
    EXPECT_EQ(table.model_as<combobox_model>(plain)->edit(), nullptr);
    table.send(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"alpha"));
    // Without an edit, setting the text means selecting the item that has it, case ignored:
    // "ALPHA" finds "alpha" at index 0.
    EXPECT_EQ(table.send(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ALPHA")), 1);
    EXPECT_EQ(table.send(plain, CB_GETCURSEL), 0);
    table.send(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"beta"));
    got.clear();
    // The first Down goes from alpha to beta; the second is already at the last item and changes
    // nothing, so the parent hears of one change, not two.
    table.send(plain, WM_KEYDOWN, VK_DOWN);
    table.send(plain, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(table.get_window_text(plain), L"beta");
    EXPECT_EQ(got, (std::vector<notification>{{31, CBN_SELCHANGE}}));
}

// Rows carry a text per column and a number of the caller's; selecting another row in a
// single-selection list has to clear the old one, and the parent is asked about both changes.
TEST_F(Controls, ReportListKeepsCellsDataAndOneSelectionWithItsNotifications)
{
    HWND list = control(LISTVIEW_CLASS, 40, LVS_REPORT | LVS_SINGLESEL);
    LVCOLUMNW column;
    // The mask names the fields that are filled in, so the text and the width are taken from this
    // structure. The same structure serves for both columns, with just the text changed.
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t *>(L"Name");
    column.cx = 80;
    table.send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<wchar_t *>(L"Size");
    table.send(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i)
    {
        std::wstring name = L"item" + std::to_wstring(i);
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        // The item points at the string's own buffer, so the string has to live until the message
        // has been handled.
        item.pszText = name.data();
        item.lParam = 100 + i;
        // The insert returns the row's index, which equals i because rows are added at the end.
        EXPECT_EQ(table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
        std::wstring size = std::to_wstring(i * 10);
        // Sub-item 1 is the second column. LVM_SETITEMTEXTW takes the row from wparam, and the
        // text is i * 10, so row 2 reads "20".
        item.iSubItem = 1;
        item.pszText = size.data();
        table.send(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    auto *model = table.model_as<listview_model>(list);
    EXPECT_EQ(model->text(table, 2, 1), L"20");
    EXPECT_EQ(model->data(1), 101);
    LVFINDINFOW find;
    // The search compares the caller's number instead of the text: 102 was given to row 2 (100 +
    // 2). The -1 in the call starts it before the first row.
    find.flags = LVFI_PARAM;
    find.lParam = 102;
    EXPECT_EQ(table.send(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);

    LVITEMW select;
    // stateMask says which bits to change and state gives their new values; with both set to
    // LVIS_SELECTED the row is selected and its other bits stay.
    select.stateMask = select.state = LVIS_SELECTED;
    table.send(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    got.clear();
    // Row 0 loses the selection and row 2 gains it. Both changes are put to the parent before
    // either is reported as done, so the codes come as two questions and then two results.
    table.send(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(codes(),
              (std::vector<unsigned>{LVN_ITEMCHANGING, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGED}));
    EXPECT_EQ(table.send(list, LVM_GETSELECTEDCOUNT), 1);
    EXPECT_EQ(table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    // A parent that refuses the change keeps the state as it was.
    answer_notify = [](const NMHDR &h) -> LRESULT { return h.code == LVN_ITEMCHANGING ? 1 : 0; };
    table.send(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(table.send(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
}

// With LVS_OWNERDATA the list stores a row count but no texts, and fetches a cell's text from the
// parent when it is wanted.
TEST_F(Controls, OwnerDataListAsksTheParentForTexts)
{
    HWND list = control(LISTVIEW_CLASS, 41, LVS_REPORT | LVS_OWNERDATA);
    table.send(list, LVM_SETITEMCOUNT, 1000);
    std::wstring answer;
    answer_notify = [&](const NMHDR &h) -> LRESULT
    {
        if (h.code == LVN_GETDISPINFOW)
        {
            // The reply goes into the sender's structure, which is why the const of the recorded
            // header has to be cast away.
            auto &info = const_cast<NMLVDISPINFOW &>(reinterpret_cast<const NMLVDISPINFOW &>(h));
            answer = L"row " + std::to_wstring(info.item.iItem) + L"/" + std::to_wstring(info.item.iSubItem);
            // The text is copied into the buffer that the list supplies, and cchTextMax bounds the
            // copy to the room in it.
            wcsncpy(info.item.pszText, answer.c_str(), static_cast<size_t>(info.item.cchTextMax));
        }
        return 0;
    };
    EXPECT_EQ(table.send(list, LVM_GETITEMCOUNT), 1000);
    // The row and the sub-item both reach the parent, for the last row too: 999 of the rows 0 to
    // 999.
    EXPECT_EQ(table.model_as<listview_model>(list)->text(table, 999, 2), L"row 999/2");
    LVITEMW select;
    select.stateMask = select.state = LVIS_SELECTED;
    // The list does keep the selection itself, although it holds no row data.
    table.send(list, LVM_SETITEMSTATE, 500, reinterpret_cast<LPARAM>(&select));
    EXPECT_EQ(table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 500);
}

// Follows a root, child and grandchild chain through state bits, a check, a selection and a
// deletion. The later steps build on the earlier ones: the item selected by the user is the one
// that the deletion takes away.
TEST_F(Controls, TreeKeepsStateBitsChecksAndSelectsWithNotifications)
{
    HWND tree = control(TREEVIEW_CLASS, 50, TVS_CHECKBOXES | TVS_HASBUTTONS);
    // Adds an item as the last child of its parent and returns the handle, which the tree gives
    // back as the message's result.
    auto insert = [&](HTREEITEM parent, const wchar_t *text, LPARAM data)
    {
        TVINSERTSTRUCTW in;
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = const_cast<wchar_t *>(text);
        in.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(
            table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    };
    HTREEITEM root = insert(TVI_ROOT, L"root", 1);
    HTREEITEM child = insert(root, L"child", 2);
    HTREEITEM grandchild = insert(child, L"grandchild", 3);
    EXPECT_EQ(table.send(tree, TVM_GETCOUNT), 3);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  table.send(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))),
              child);
    // A new item of a check-box tree starts unchecked (state image 1).
    EXPECT_EQ(table.send(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(child), TVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));

    TVITEMW set;
    set.mask = TVIF_STATE;
    set.hItem = child;
    set.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
    // The state image is in bits 12 to 15 and the overlay in bits 8 to 11, so images 5 and 3 make
    // 0x5000 | 0x0300 = 0x5300. Reading back with 0xFF00 takes in both fields.
    set.state = INDEXTOSTATEIMAGEMASK(5) | INDEXTOOVERLAYMASK(3);
    table.send(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(table.send(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(child), 0xFF00), 0x5300);

    auto *model = table.model_as<treeview_model>(tree);
    got.clear();
    // In a check-box tree state image 1 is unchecked and 2 is checked, so one toggle of the new
    // root ends at 2.
    model->toggle_check(table, root);
    EXPECT_EQ(state_image_index(model->find(root)->state), 2u);
    EXPECT_EQ(codes(), (std::vector<unsigned>{TVN_ITEMCHANGEDW, NM_CLICK}));

    unsigned action = 0;
    answer_notify = [&](const NMHDR &h) -> LRESULT
    {
        // The selection notification says how it came about, and the answer is kept to show that a
        // user's selection is reported as made by the mouse.
        if (h.code == TVN_SELCHANGEDW)
            action = reinterpret_cast<const NMTREEVIEWW &>(h).action;
        return 0;
    };
    got.clear();
    EXPECT_TRUE(model->select_by_user(table, grandchild));
    EXPECT_EQ(action, TVC_BYMOUSE);
    EXPECT_EQ(model->selection(), grandchild);
    // The selected item is shown, so its parents opened on the way.
    EXPECT_NE(model->find(child)->state & TVIS_EXPANDED, 0u);

    std::vector<LPARAM> deleted;
    answer_notify = [&](const NMHDR &h) -> LRESULT
    {
        // The item that goes away is described in itemOld; its lParam is the number given at
        // insertion, so the list shows which items went and in what order.
        if (h.code == TVN_DELETEITEMW)
            deleted.push_back(reinterpret_cast<const NMTREEVIEWW &>(h).itemOld.lParam);
        return 0;
    };
    // Deleting a branch reports the items below before the one above: the grandchild (3), then the
    // child (2). The grandchild was selected, so the selection ends up empty instead of naming an
    // item that is gone.
    table.send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(deleted, (std::vector<LPARAM>{3, 2}));
    EXPECT_EQ(table.send(tree, TVM_GETCOUNT), 1);
    EXPECT_EQ(model->selection(), nullptr);
}

// What a native backend reads to push a window only when it changed: the window's change count
// moves with each change and stays while only questions are asked, also the ones the idle updates
// ask of every control again and again.
TEST_F(Controls, TheChangeCountMovesWithChangesOnly)
{
    HWND button = control(BUTTON_CLASS, 60, BS_AUTOCHECKBOX, L"Show");
    HWND list = control(LISTVIEW_CLASS, 61, LVS_REPORT);
    HWND tree = control(TREEVIEW_CLASS, 62, 0);
    // The cases run from top to bottom on the same three windows, and each one finds what the
    // earlier ones left. "The same text again" depends on the button still reading "Show", so it
    // has to come before the case that changes the text.
    const struct
    {
        const char *what;
        HWND window;
        std::function<void()> act;
        bool moves;
    } cases[] = {
        {"the same text again", button, [&] { table.set_window_text(button, L"Show"); }, false},
        {"another text", button, [&] { table.set_window_text(button, L"Hide"); }, true},
        {"its check asked", button, [&] { table.send(button, BM_GETCHECK); }, false},
        {"its check set", button, [&] { table.send(button, BM_SETCHECK, BST_CHECKED); }, true},
        {"the idle update", button, [&] { table.send(button, WM_IDLEUPDATECMDUI, 1); }, false},
        {"the same place", button, [&] { table.move_window(button, table.window_rect(button), false); }, false},
        {"another place", button, [&] { table.move_window(button, RECT{0, 0, 90, 20}, false); }, true},
        {"disabled", button, [&] { table.enable_window(button, false); }, true},
        {"a repaint of the button asked", button, [&] { table.invalidate(button); }, false},
        {"a repaint of the list asked (its parent's rows)", list, [&] { table.invalidate(list); }, true},
        {"the list's selection asked", list,
         [&] { table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); }, false},
        {"the list's count asked", list, [&] { table.send(list, LVM_GETITEMCOUNT); }, false},
        {"a column added", list,
         [&]
         {
             LVCOLUMNW column;
             column.mask = LVCF_WIDTH;
             column.cx = 80;
             table.send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
         },
         true},
        {"the tree's root asked", tree, [&] { table.send(tree, TVM_GETNEXTITEM, TVGN_ROOT); }, false},
        {"the tree's count asked", tree, [&] { table.send(tree, TVM_GETCOUNT); }, false},
        {"an item added", tree,
         [&]
         {
             TVINSERTSTRUCTW in;
             in.hParent = TVI_ROOT;
             in.hInsertAfter = TVI_LAST;
             in.item.mask = TVIF_TEXT;
             in.item.pszText = const_cast<wchar_t *>(L"KML");
             table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in));
         },
         true},
        {"the tree's indent set", tree, [&] { table.send(tree, TVM_SETINDENT, 12); }, true},
    };
    for (const auto &c : cases)
    {
        // Taken just before each action, so a case is judged by its own effect. Only a difference
        // is tested, not its size: an action may move the count by more than one.
        const uint64_t before = table.change_count(c.window);
        c.act();
        EXPECT_EQ(table.change_count(c.window) != before, c.moves) << c.what;
    }
}

// A tree tells its changes in the order they were made, with the places inserts went to, so a
// native tree applies them without reading the whole model; its handles and siblings are found
// without a search.
TEST_F(Controls, ATreeTellsItsChangesInOrder)
{
    HWND tree = control(TREEVIEW_CLASS, 63, 0);
    auto *model = table.model_as<treeview_model>(tree);
    // The caller names the neighbour to insert after, or TVI_FIRST or TVI_LAST, as the reported
    // position has to be right for all three.
    auto insert = [&](HTREEITEM parent, HTREEITEM after, const wchar_t *text)
    {
        TVINSERTSTRUCTW in;
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<wchar_t *>(text);
        return reinterpret_cast<HTREEITEM>(table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    };
    using kind = treeview_model::change::kind;
    std::vector<treeview_model::change> changes;
    // Takes the changes waiting in the model and turns them into tuples that EXPECT_EQ can compare
    // in one go. Taking them empties the model's list, so each call covers what happened since the
    // last one.
    auto told = [&]
    {
        std::vector<std::tuple<kind, HTREEITEM, HTREEITEM, size_t>> out;
        EXPECT_TRUE(model->take_changes(changes));
        for (const auto &c : changes)
            out.emplace_back(c.what, c.item, c.parent, c.position);
        return out;
    };
    using told_list = std::vector<std::tuple<kind, HTREEITEM, HTREEITEM, size_t>>;
    HTREEITEM b = insert(TVI_ROOT, TVI_LAST, L"b");
    HTREEITEM c = insert(TVI_ROOT, TVI_LAST, L"c");
    HTREEITEM a = insert(TVI_ROOT, TVI_FIRST, L"a");
    HTREEITEM b1 = insert(b, TVI_LAST, L"b1");
    HTREEITEM b0 = insert(b, TVI_FIRST, L"b0");
    HTREEITEM bb = insert(TVI_ROOT, b, L"bb");
    // A position is the index among the siblings at the time of the insert. The roots grow as b; b
    // c; a b c; and bb after b gives a b bb c, position 2. Replaying the changes in order
    // therefore rebuilds the tree. A top-level item has nullptr as its parent, not TVI_ROOT.
    EXPECT_EQ(told(), (told_list{{kind::inserted, b, nullptr, 0},
                                 {kind::inserted, c, nullptr, 1},
                                 {kind::inserted, a, nullptr, 0},
                                 {kind::inserted, b1, b, 0},
                                 {kind::inserted, b0, b, 0},
                                 {kind::inserted, bb, nullptr, 2}}));
    EXPECT_EQ(told(), told_list{});

    TVITEMW set;
    set.mask = TVIF_TEXT;
    set.hItem = c;
    // The new text "0" makes c sort before a and bb, so the sort really moves something.
    set.pszText = const_cast<wchar_t *>(L"0");
    table.send(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
    table.send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(b));
    table.send(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Children go before their parent.
    table.send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
    // Opening b counts as an edit of it. A sort is one change that names the parent whose children
    // moved, nullptr for the top level, so a reader has to fetch the new order itself. The
    // position is 0 in changes that are not inserts.
    EXPECT_EQ(told(), (told_list{{kind::edited, c, nullptr, 0},
                                 {kind::edited, b, nullptr, 0},
                                 {kind::reordered, nullptr, nullptr, 0},
                                 {kind::removed, b0, b, 0},
                                 {kind::removed, b1, b, 0},
                                 {kind::removed, b, nullptr, 0}}));
    // The handle of a deleted item is simply not found, so a late reader can ask about it.
    EXPECT_EQ(model->find(b1), nullptr);
    auto next = [&](HTREEITEM item, unsigned relation)
    { return reinterpret_cast<HTREEITEM>(table.send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item))); };
    // Sorted: "0" (was c), a, bb.
    EXPECT_EQ(next(nullptr, TVGN_ROOT), c);
    EXPECT_EQ(next(c, TVGN_NEXT), a);
    EXPECT_EQ(next(a, TVGN_NEXT), bb);
    EXPECT_EQ(next(bb, TVGN_NEXT), nullptr);
    EXPECT_EQ(next(bb, TVGN_PREVIOUS), a);

    // Many siblings, the first ones taken away: the rest are still each other's neighbours.
    std::vector<HTREEITEM> many;
    // Enough children to show whether positions kept for the siblings are still right after many
    // removals at the front.
    for (int i = 0; i < 300; ++i)
        many.push_back(insert(a, TVI_LAST, L"m"));
    for (int i = 0; i < 100; ++i)
        table.send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(many[static_cast<size_t>(i)]));
    EXPECT_EQ(next(a, TVGN_CHILD), many[100]);
    // Stops one short of the end, since each step looks at the following item. ASSERT ends the
    // test at the first broken link instead of reporting each one after it.
    for (size_t i = 100; i + 1 < many.size(); ++i)
        ASSERT_EQ(next(many[i], TVGN_NEXT), many[i + 1]) << i;
    EXPECT_EQ(next(many[100], TVGN_PREVIOUS), nullptr);

    // All at once: every item is told gone and the count is 0.
    model->take_changes(changes);
    table.send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(table.send(tree, TVM_GETCOUNT), 0);
    EXPECT_TRUE(model->take_changes(changes));
    // The 200 children left under a and the three roots c, a and bb are each told as removed.
    EXPECT_EQ(changes.size(), 200u + 3u);
    EXPECT_EQ(next(nullptr, TVGN_ROOT), nullptr);

    // Changes nobody takes are not kept for ever: the reader is told to read the whole tree.
    HTREEITEM only = insert(TVI_ROOT, TVI_LAST, L"x");
    set.hItem = only;
    // Each message counts as an edit although the text stays the same, so 5000 changes pile up
    // that nobody takes.
    for (int i = 0; i < 5000; ++i)
        table.send(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
    // False means that the changes are no longer complete and the list is left empty, so the
    // reader must read the tree anew. That one answer settles it: the next call returns true
    // again.
    EXPECT_FALSE(model->take_changes(changes));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(model->take_changes(changes));
}

// A list tells its row changes in order; a change of all rows comes as one.
TEST_F(Controls, AListTellsItsRowChangesInOrder)
{
    HWND list = control(LISTVIEW_CLASS, 64, LVS_REPORT);
    auto *model = table.model_as<listview_model>(list);
    auto insert = [&](int at, const wchar_t *text)
    {
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = at;
        item.pszText = const_cast<wchar_t *>(text);
        table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    };
    using kind = listview_model::change::kind;
    std::vector<listview_model::change> changes;
    auto told = [&]
    {
        std::vector<std::pair<kind, int>> out;
        EXPECT_TRUE(model->take_changes(changes));
        for (const auto &c : changes)
            out.emplace_back(c.what, c.index);
        return out;
    };
    using told_list = std::vector<std::pair<kind, int>>;
    // Clears what making the list and its window may have left, so the comparison starts with the
    // first insert.
    model->take_changes(changes);
    insert(0, L"a");
    insert(1, L"b");
    insert(0, L"c");
    table.send(list, LVM_DELETEITEM, 1);
    LVITEMW text;
    text.pszText = const_cast<wchar_t *>(L"B");
    table.send(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text));
    LVITEMW select;
    select.stateMask = select.state = LVIS_SELECTED;
    table.send(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    // The rows run a; a b; c a b. Removing index 1 takes a out and leaves c b, the new text goes
    // to index 1, and selecting row 0 counts as an edit of it. An index is valid at its point in
    // the sequence, so the changes must be applied in order.
    EXPECT_EQ(told(), (told_list{{kind::inserted, 0},
                                 {kind::inserted, 1},
                                 {kind::inserted, 0},
                                 {kind::removed, 1},
                                 {kind::edited, 1},
                                 {kind::edited, 0}}));
    insert(2, L"d");
    table.send(list, LVM_DELETEALLITEMS);
    // Emptying the list makes the insert before it pointless, so both come out as a single reset.
    EXPECT_EQ(told(), (told_list{{kind::reset, 0}}));

    HWND owner = control(LISTVIEW_CLASS, 65, LVS_REPORT | LVS_OWNERDATA);
    auto *owned = table.model_as<listview_model>(owner);
    owned->take_changes(changes);
    // The new count is told as one reset, not as 200000 inserts. The redraw of rows 5 to 6 adds an
    // edit for each of them, which makes three changes with row 6 last.
    table.send(owner, LVM_SETITEMCOUNT, 200000);
    table.send(owner, LVM_REDRAWITEMS, 5, 6);
    EXPECT_TRUE(owned->take_changes(changes));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].what, kind::reset);
    EXPECT_EQ(changes[2].what, kind::edited);
    EXPECT_EQ(changes[2].index, 6);
}

// Four controls that hold a position: each keeps it inside its range, and those that ask the
// parent before a change obey the answer.
TEST_F(Controls, TabProgressUpDownAndScrollBarKeepTheirRanges)
{
    HWND tab = control(TABCONTROL_CLASS, 60, 0);
    for (const wchar_t *text : {L"General", L"Colours"})
    {
        TCITEMW item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t *>(text);
        // Index 9 is past the end, so the tab is added as the last one. The first tab added
        // becomes the current one without being selected.
        table.send(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(table.send(tab, TCM_GETCURSEL), 0);
    // A non-zero answer to TCN_SELCHANGING refuses the change: the pick fails. With the handler
    // removed the same pick goes through and TCN_SELCHANGE follows the question.
    answer_notify = [](const NMHDR &h) -> LRESULT { return h.code == TCN_SELCHANGING ? 1 : 0; };
    EXPECT_FALSE(table.model_as<tab_model>(tab)->pick(table, 1));
    answer_notify = nullptr;
    got.clear();
    EXPECT_TRUE(table.model_as<tab_model>(tab)->pick(table, 1));
    EXPECT_EQ(codes(), (std::vector<unsigned>{TCN_SELCHANGING, TCN_SELCHANGE}));

    HWND bar = control(PROGRESS_CLASS, 61, 0);
    table.send(bar, PBM_SETRANGE32, 0, 50);
    table.send(bar, PBM_SETSTEP, 20);
    for (int i = 0; i < 3; ++i)
        table.send(bar, PBM_STEPIT);
    // The third step would reach 60; the 10 beyond the upper end of 50 count from the start of the
    // range.
    EXPECT_EQ(table.send(bar, PBM_GETPOS), 10); // 20, 40, then past 50 from the start
    // The result is the position before the call, 10, while the new one, 99, is held at the upper
    // end, 50.
    EXPECT_EQ(table.send(bar, PBM_SETPOS, 99), 10);
    EXPECT_EQ(table.send(bar, PBM_GETPOS), 50);

    HWND buddy = control(EDIT_CLASS, 62, 0);
    HWND spin = control(UPDOWN_CLASS, 63, UDS_SETBUDDYINT);
    // The low word is the upper end and the high word the lower one, so a new up-down control runs
    // from 100 to 0 until it is given a range.
    EXPECT_EQ(table.send(spin, UDM_GETRANGE), MAKELRESULT(0, 100));
    table.send(spin, UDM_SETRANGE32, 0, 5000);
    table.send(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy));
    // From 999 one step reaches 1000, the first value whose text needs a thousands separator in
    // the buddy.
    table.send(spin, UDM_SETPOS32, 0, 999);
    auto *updown = table.model_as<updown_model>(spin);
    got.clear();
    updown->spin(table, 1);
    EXPECT_EQ(table.get_window_text(buddy), L"1,000");
    EXPECT_EQ(updown->position(), 1000);
    // UDN_DELTAPOS is the first thing the parent hears of a step. Just the front entry is
    // compared, so whatever else the step makes it hear is left open.
    EXPECT_EQ(got.front(), (notification{63, UDN_DELTAPOS}));

    HWND scroll = control(SCROLLBAR_CLASS, 64, SBS_VERT);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 200;
    // The last position is the one where the final page is still full: 99 - 10 + 1 = 90, so the
    // asked 200 becomes 90.
    EXPECT_EQ(table.send(scroll, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&info)), 90);
}

// Turns a rectangle into a vector, which googletest can compare and print side by side.
std::vector<int32_t> corners(const RECT &r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// A display whose native tab strip is 39 pixels high and whose up-down widget is 34 x 17.
struct least_sizes_backend final : ui_backend
{
    void wait(int) override {}
    void wake() override {}
    SIZE least_size(const wchar_t *class_name, platform::HFONT) override
    {
        // A view compares the characters, where the bare pointers would compare addresses. A 0 in
        // either direction asks for no least size, so a tab control is bound in height alone and
        // other classes not at all.
        const std::wstring_view name(class_name);
        return name == TABCONTROL_CLASS ? SIZE{0, 39} : name == UPDOWN_CLASS ? SIZE{34, 17} : SIZE{0, 0};
    }
};

// Headless the tab strip is 21 pixels high; with a native one higher, the display area of the
// pages starts below it. An up-down control made or moved narrower than the native arrows grows
// to them on the side away from its field.
TEST_F(Controls, TabStripsAndUpDownsTakeTheNativeLeastSizes)
{
    // Gives the top of the display area for a control whose window starts at 0. The second
    // message, with wparam 1, goes the other way, from display area to window, and has to lead
    // back to 0; so both directions must use the same strip height.
    const auto page_top = [&](HWND tab)
    {
        RECT area{0, 0, 200, 100};
        table.send(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&area));
        RECT back = area;
        table.send(tab, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.top, 0);
        return area.top;
    };
    // Makes an up-down control at a place of the caller's choosing, as its width is what the test
    // is about.
    const auto updown_at = [&](uint32_t style, RECT rect)
    {
        window_params params;
        params.class_name = UPDOWN_CLASS;
        params.style = WS_CHILD | WS_VISIBLE | style;
        params.rect = rect;
        params.parent = parent;
        return table.create_window(params);
    };
    const HWND headless_tab = control(TABCONTROL_CLASS, 60, 0);
    // The pages start 2 pixels below the strip, here and with the native strip, where 39 + 2 gives
    // 41.
    EXPECT_EQ(page_top(headless_tab), tab_model::tab_height + 2);
    const HWND headless_spin = updown_at(0, RECT{100, 10, 116, 31});
    EXPECT_EQ(corners(table.window_rect(headless_spin)), corners(RECT{100, 10, 116, 31}));

    least_sizes_backend native;
    table.set_backend(&native);
    const HWND tab = control(TABCONTROL_CLASS, 61, 0);
    EXPECT_EQ(page_top(tab), 39 + 2);
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t *>(L"Degrees");
    table.send(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    RECT first{};
    ASSERT_NE(table.send(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)), 0);
    // The tabs fill the native strip's height, so their rectangles agree with the display area
    // that starts below them.
    EXPECT_EQ(first.bottom, 39);
    struct placing
    {
        uint32_t style;
        RECT asked, given;
    };
    // The least size is 34 x 17. A control 16 wide keeps its right edge and starts at 116 - 34 =
    // 82; with UDS_ALIGNLEFT it keeps its left edge and ends at 100 + 34 = 134. One 40 x 10 is
    // wide enough and grows downwards to 10 + 17 = 27.
    for (const placing &c : {placing{0, RECT{100, 10, 116, 31}, RECT{82, 10, 116, 31}},
                             placing{UDS_ALIGNLEFT, RECT{100, 10, 116, 31}, RECT{100, 10, 134, 31}},
                             placing{0, RECT{100, 10, 140, 20}, RECT{100, 10, 140, 27}}})
    {
        const HWND spin = updown_at(c.style, c.asked);
        EXPECT_EQ(corners(table.window_rect(spin)), corners(c.given)) << c.style;
        // Moved narrower again later: the same.
        table.move_window(spin, c.asked);
        EXPECT_EQ(corners(table.window_rect(spin)), corners(c.given)) << c.style;
    }
    // The backend is a local object and the table belongs to the fixture, which lives on after the
    // test body, so the table must let go of it here.
    table.set_backend(nullptr);
}

// The styles the dialog templates give their arrows: the field made just before is the buddy
// (UDS_AUTOBUDDY); the arrows take their width off its right side and sit there, a wider native
// pair growing away from the field (UDS_ALIGNRIGHT); a step starts from the number the field
// shows (UDS_SETBUDDYINT); Up and Down in the field step too (UDS_ARROWKEYS).
TEST_F(Controls, UpDownsTakeTheirFieldAsTheTemplatesAsk)
{
    least_sizes_backend native;
    // The first round runs headless and the second with the native sizes. The casts give both
    // entries one pointer type, without which the list has no common type to loop over.
    for (platform::ui::ui_backend *backend : {static_cast<platform::ui::ui_backend *>(nullptr),
                                              static_cast<platform::ui::ui_backend *>(&native)})
    {
        table.set_backend(backend);
        window_params field_params;
        field_params.class_name = EDIT_CLASS;
        field_params.style = WS_CHILD | WS_VISIBLE | ES_NUMBER;
        field_params.rect = RECT{80, 110, 140, 128};
        field_params.parent = parent;
        // The field has to be made before the arrows, because UDS_AUTOBUDDY takes the window that
        // was made just before.
        const HWND field = table.create_window(field_params);
        window_params arrows_params;
        arrows_params.class_name = UPDOWN_CLASS;
        arrows_params.style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS;
        arrows_params.rect = RECT{140, 110, 155, 128};
        arrows_params.parent = parent;
        const HWND arrows = table.create_window(arrows_params);
        EXPECT_EQ(reinterpret_cast<HWND>(table.send(arrows, UDM_GETBUDDY)), field);
        // The arrows ask for 140 to 155, a width of 15, and the field gives up just that: its
        // right edge goes from 140 to 125. The wider native arrows take nothing more from it; they
        // run from 125 to 159.
        EXPECT_EQ(corners(table.window_rect(field)), corners(RECT{80, 110, 125, 128}));
        const int width = backend != nullptr ? 34 : 15;
        EXPECT_EQ(corners(table.window_rect(arrows)), corners(RECT{125, 110, 125 + width, 128}));

        table.send(arrows, UDM_SETRANGE32, 0, 90);
        // The text is set behind the arrows' back, so the step to 31 shows that they start from
        // what the field reads and not from a position of their own.
        table.set_window_text(field, L"30");
        table.model_as<updown_model>(arrows)->spin(table, 1);
        EXPECT_EQ(table.get_window_text(field), L"31");
        table.send(field, WM_KEYDOWN, VK_UP, 1);
        EXPECT_EQ(table.get_window_text(field), L"32");
        // Two steps down from 32 lead back to 30, the value that must then survive a key press
        // once the arrows are gone.
        table.send(field, WM_KEYDOWN, VK_DOWN, 1);
        table.send(field, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_EQ(table.get_window_text(field), L"30");
        table.destroy_window(arrows);
        // The field outlives its arrows: its keys are its own again.
        table.send(field, WM_KEYDOWN, VK_UP, 1);
        EXPECT_EQ(table.get_window_text(field), L"30");
        // Clears the round's field away, so the next round starts with a parent that has no
        // leftovers of this one.
        table.destroy_window(field);
    }
    table.set_backend(nullptr);
}

// First the formatter on its own, then the picker that shows its text through it and watches over
// the allowed range and the "no date" state.
TEST_F(Controls, DateTimeFormatsFieldsAndQuotedLiterals)
{
    // The day of the week is not filled in, yet the formats below show Tuesday: it is worked out
    // from the date.
    SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 14;
    t.wMinute = 7;
    t.wSecond = 9;
    struct format_case
    {
        const wchar_t *format;
        const wchar_t *shown;
    };
    // Three y give the full year as four do; h counts 14 as 2 and H as 14; tt gives PM and t just
    // P. Text in single quotes is copied as it is, and a doubled quote stands for one apostrophe,
    // inside a quoted part and outside it.
    const format_case cases[] = {
        {L"yyy/MM/dd HH:mm", L"2024/03/05 14:07"},
        {L"yy-M-d h:m:s tt", L"24-3-5 2:7:9 PM"},
        {L"dddd, MMMM d", L"Tuesday, March 5"},
        {L"ddd MMM", L"Tue Mar"},
        {L"'Day' d 'o''clock' H", L"Day 5 o'clock 14"},
        {L"''yyyy''", L"'2024'"},
        {L"hh t", L"02 P"},
    };
    for (const format_case &c : cases)
        EXPECT_EQ(format_date_time(t, c.format), c.shown) << c.format;

    HWND picker = control(DATETIMEPICK_CLASS, 70, DTS_SHOWNONE);
    table.send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    table.send(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyy/MM/dd HH:mm"));
    EXPECT_EQ(table.get_window_text(picker), L"2024/03/05 14:07");
    SYSTEMTIME back;
    EXPECT_EQ(table.send(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&back)), GDT_VALID);
    // The picker fills in the weekday by itself; days count from Sunday as 0, so Tuesday is 2.
    EXPECT_EQ(back.wDayOfWeek, 2);
    // Both ends of the range start as t and the upper one is moved to 2025, which puts the year
    // 2030 outside; the picker answers 0 to that date.
    SYSTEMTIME range[2] = {t, t};
    range[1].wYear = 2025;
    table.send(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    SYSTEMTIME outside = t;
    outside.wYear = 2030;
    EXPECT_EQ(table.send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&outside)), 0);
    got.clear();
    // The last argument sets the picker to "no date", which DTS_SHOWNONE allows. It is reported
    // like any other change, and asking for the date then gives GDT_NONE.
    EXPECT_TRUE(table.model_as<datetime_model>(picker)->set_by_user(table, t, true));
    EXPECT_EQ(codes(), std::vector<unsigned>{DTN_DATETIMECHANGE});
    EXPECT_EQ(table.send(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&back)), GDT_NONE);
}

// A callback field is the parent's: its text, its widest size and what a key does come from the
// notifications; the other fields step and wrap by themselves, and the spin of DTS_UPDOWN steps
// the current field as the arrow keys do.
TEST_F(Controls, DateTimeCallbackFieldsAndTheSpinStepTheCurrentField)
{
    std::wstring queried;
    answer_notify = [&](const NMHDR &header) -> LRESULT
    {
        if (header.code == DTN_FORMATW)
        {
            auto &ask = const_cast<NMDATETIMEFORMATW &>(reinterpret_cast<const NMDATETIMEFORMATW &>(header));
            // The owner's text counts hours across days: day 1 at 5 o'clock shows as 1 * 24 + 5 =
            // 29.
            std::swprintf(ask.szDisplay, 64, L"%d", ask.st.wDay * 24 + ask.st.wHour);
        }
        if (header.code == DTN_FORMATQUERYW)
        {
            auto &ask = const_cast<NMDATETIMEFORMATQUERYW &>(
                reinterpret_cast<const NMDATETIMEFORMATQUERYW &>(header));
            queried = ask.pszFormat;
            ask.szMax = SIZE{21, 13};
        }
        if (header.code == DTN_WMKEYDOWNW)
        {
            auto &ask =
                const_cast<NMDATETIMEWMKEYDOWNW &>(reinterpret_cast<const NMDATETIMEWMKEYDOWNW &>(header));
            // The owner steps the value by writing the new time into the structure. It does so for
            // Up alone, so any other key leaves the time as it was.
            if (ask.nVirtKey == VK_UP)
                ask.st.wHour = static_cast<uint16_t>(ask.st.wHour + 1);
        }
        return 0;
    };
    HWND picker = control(DATETIMEPICK_CLASS, 71, DTS_UPDOWN);
    auto *model = table.model_as<datetime_model>(picker);
    ASSERT_NE(model->spin(), nullptr);
    const RECT spin_rect = table.window_rect(model->spin());
    EXPECT_EQ(spin_rect.right - spin_rect.left, 16) << "the spin stands at the right edge";
    // The fields are year, month, day of the week, day, hour, minute, second and milliseconds, so
    // this is day 1 at 05:58.
    SYSTEMTIME t{1900, 1, 1, 1, 5, 58, 0, 0};
    table.send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    // The format has three parts: 0 is the callback field XX, 1 the quoted colon and 2 the
    // minutes. The field numbers below count literals as well.
    table.send(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"XX':'mm"));
    EXPECT_EQ(queried, L"XX");
    ASSERT_EQ(model->callback_sizes().size(), 1u);
    EXPECT_EQ(model->callback_sizes()[0].cx, 21);
    EXPECT_EQ(table.get_window_text(picker), L"29:58");
    EXPECT_EQ(model->current_field(), 0);

    got.clear();
    table.send(picker, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.get_window_text(picker), L"30:58") << "the parent stepped the hour";
    // A minimum rather than an exact count, because requests for the callback field's text are
    // recorded as well. The first two entries are fixed: the key is offered to the owner, then the
    // change is reported.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].code, DTN_WMKEYDOWNW);
    EXPECT_EQ(got[1].code, DTN_DATETIMECHANGE);
    table.send(picker, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(table.get_window_text(picker), L"30:58") << "a key the parent leaves changes nothing";
    updown_model *spin = table.model_as<updown_model>(model->spin());
    spin->spin(table, 1);
    EXPECT_EQ(table.get_window_text(picker), L"30:58") << "the spin leaves a callback field to its owner";

    table.send(picker, WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(model->current_field(), 2) << "the literal is skipped";
    // Minutes go from 58 to 59 and then to 00 while the hours stay at 30: a field that wraps does
    // not carry into its neighbour.
    table.send(picker, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.get_window_text(picker), L"30:59");
    table.send(picker, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.get_window_text(picker), L"30:00") << "minutes wrap within their field";
    spin->spin(table, -1);
    EXPECT_EQ(table.get_window_text(picker), L"30:59");
    EXPECT_EQ(spin->position(), 50) << "the picker keeps its spin in the middle";
    table.send(picker, WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(table.get_window_text(picker), L"30:00");
    table.send(picker, WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(model->current_field(), 0) << "Right wraps to the first field";

    // Dates step within their month, and the month's end holds the day.
    table.send(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy/MM/dd"));
    // The day is the fourth value, 31; the third is the day of the week. In this format the fields
    // are 0 for the year, 2 for the month and 4 for the day, with the slashes at 1 and 3.
    SYSTEMTIME jan31{2024, 1, 3, 31, 0, 0, 0, 0};
    table.send(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&jan31));
    EXPECT_FALSE(model->select_field(table, 1)) << "a literal is no field";
    model->select_field(table, 4);
    table.send(picker, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.get_window_text(picker), L"2024/01/01") << "the day wraps within its month";
    // Down wraps from 1 back to 31, which the month test below needs: only a day past the end of
    // February shows that it is held.
    table.send(picker, WM_KEYDOWN, VK_DOWN);
    table.send(picker, WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(model->current_field(), 0);
    model->select_field(table, 2);
    // January 31 becomes February 29, as 2024 is a leap year. End then goes to December and keeps
    // the 29: the earlier 31 is not remembered.
    table.send(picker, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.get_window_text(picker), L"2024/02/29") << "a shorter month holds the day at its end";
    table.send(picker, WM_KEYDOWN, VK_END);
    EXPECT_EQ(table.get_window_text(picker), L"2024/12/29");
}

// Two tools side by side on the parent, one with a text of its own and one whose text is asked for
// when needed.
TEST_F(Controls, TooltipFindsTheToolUnderAPointAndAsksForCallbackTexts)
{
    HWND tip = control(TOOLTIPS_CLASS, 0, 0);
    TOOLINFOW tool;
    tool.hwnd = parent;
    tool.uId = 1;
    tool.rect = RECT{0, 0, 50, 20};
    tool.lpszText = const_cast<wchar_t *>(L"Zoom in");
    table.send(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.uId = 2;
    tool.rect = RECT{50, 0, 100, 20};
    // This marker instead of a text makes the tooltip send TTN_GETDISPINFOW to the tool's window
    // each time the tip is looked up here. The answer points at a string literal, which stays
    // valid after the handler has returned.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    table.send(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    answer_notify = [](const NMHDR &h) -> LRESULT
    {
        if (h.code == TTN_GETDISPINFOW)
            const_cast<NMTTDISPINFOW &>(reinterpret_cast<const NMTTDISPINFOW &>(h)).lpszText =
                const_cast<wchar_t *>(L"Zoom out");
        return 0;
    };
    auto *model = table.model_as<tooltip_model>(tip);
    std::wstring text;
    EXPECT_TRUE(model->tip_at(table, parent, POINT{10, 10}, text));
    EXPECT_EQ(text, L"Zoom in");
    EXPECT_TRUE(model->tip_at(table, parent, POINT{60, 10}, text));
    EXPECT_EQ(text, L"Zoom out");
    // Both tools end at y = 20, so a point at 30 belongs to neither.
    EXPECT_FALSE(model->tip_at(table, parent, POINT{60, 30}, text));
    EXPECT_EQ(table.send(tip, TTM_GETTOOLCOUNT), 2);
}

// The tip of a tool shows once the pointer has rested on it for the initial delay, below the
// pointer unless the tool's window places it (TTN_SHOW answered), and each way of ending it hides
// it and tells the tool's window (TTN_POP).
TEST_F(Controls, TooltipShowsTheRestingPointersToolAndHidesWhenItEnds)
{
    enum class ending
    {
        pointer_leaves,
        button,
        tool_deleted,
        deactivated,
        pointer_elsewhere
    };
    // Each way of ending a tip gets a round with its own tooltip window, and all of them must
    // leave the same two notifications.
    for (const ending end : {ending::pointer_leaves, ending::button, ending::tool_deleted, ending::deactivated,
                             ending::pointer_elsewhere})
    {
        SCOPED_TRACE(static_cast<int>(end));
        window_params params;
        params.class_name = TOOLTIPS_CLASS;
        params.style = WS_POPUP;
        params.parent = parent;
        HWND tip = table.create_window(params);
        table.send(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
        TOOLINFOW tool;
        tool.hwnd = parent;
        tool.uId = 7;
        tool.rect = RECT{0, 0, 50, 20};
        tool.lpszText = const_cast<wchar_t *>(L"Zoom in");
        table.send(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // The round that ends with a button press also covers a tip placed by the tool's window;
        // the others use the default place.
        const bool placed = end == ending::button;
        answer_notify = [&](const NMHDR &h) -> LRESULT
        {
            if (h.code != TTN_SHOW || !placed)
                return 0;
            // Moves the tip from inside its own TTN_SHOW. Answering 1 tells the tooltip that the
            // place is settled; with 0 it puts itself below the pointer.
            table.set_window_pos(h.hwndFrom, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 1;
        };
        // Acts as the tool's window passing on a mouse message. The table's cursor is moved too,
        // in screen coordinates, as the tooltip also looks at the pointer itself; the message
        // carries client coordinates.
        auto relay = [&](unsigned message, int x, int y)
        {
            POINT screen{x, y};
            table.client_to_screen(parent, screen);
            table.set_cursor_pos(screen);
            MSG m{};
            m.hwnd = parent;
            m.message = message;
            m.lParam = MAKELPARAM(x, y);
            table.send(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        };
        got.clear();
        relay(WM_MOUSEMOVE, 10, 10);
        table.advance(250);
        relay(WM_MOUSEMOVE, 12, 10); // the same tool: the delay goes on
        // 250 and 100 pass the delay of 300 only if the second move did not restart it; a fresh
        // start would have reached just 100 and the tip would still be hidden.
        table.advance(100);
        ASSERT_TRUE(table.is_visible(tip));
        EXPECT_EQ(table.model_as<tooltip_model>(tip)->shown()->id, 7u);
        const RECT at = table.window_rect(tip);
        POINT pointer{12, 10};
        table.client_to_screen(parent, pointer);
        if (placed)
            EXPECT_EQ(std::make_pair(at.left, at.top), std::make_pair(5, 6));
        else
            EXPECT_EQ(std::make_pair(at.left, at.top), std::make_pair(pointer.x, pointer.y + 20));
        EXPECT_GT(at.right - at.left, 20);
        EXPECT_GT(at.bottom - at.top, 5);

        switch (end)
        {
        case ending::pointer_leaves:
            // The tool ends at x = 50, so 60 is off it although still within the same window.
            relay(WM_MOUSEMOVE, 60, 10);
            break;
        case ending::button:
            relay(WM_LBUTTONDOWN, 12, 10);
            break;
        case ending::tool_deleted:
            table.send(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            break;
        case ending::deactivated:
            table.send(tip, TTM_ACTIVATE, 0);
            break;
        case ending::pointer_elsewhere: {
            // Over another window, which relays nothing: the tip looks at the pointer itself.
            table.set_cursor_pos(POINT{390, 290});
            table.advance(150);
            break;
        }
        }
        EXPECT_FALSE(table.is_visible(tip));
        EXPECT_EQ(codes(), (std::vector<unsigned>{TTN_SHOW, TTN_POP}));
        // Removes the tip before the next round makes its own, so two tooltips never watch the
        // parent at once.
        table.destroy_window(tip);
    }
}

// The default id is a value stored in the dialog, and the focus follows the controls that have
// WS_TABSTOP; the static between the two stops is passed over.
TEST_F(Controls, DialogKeepsItsDefaultIdAndMovesAlongTabStops)
{
    HWND first = control(EDIT_CLASS, 1, WS_TABSTOP, L"text");
    control(STATIC_CLASS, 2, 0);
    HWND ok = control(BUTTON_CLASS, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP);
    // A button with BS_DEFPUSHBUTTON does not set the stored id: the answer is 0 until DM_SETDEFID
    // is sent, and from then on carries DC_HASDEFID in its high word.
    EXPECT_EQ(table.send(parent, DM_GETDEFID), 0);
    table.send(parent, DM_SETDEFID, IDOK);
    EXPECT_EQ(table.send(parent, DM_GETDEFID), MAKELRESULT(IDOK, DC_HASDEFID));
    // Children are in the order they were made, which is the tab order, wrapping round.
    EXPECT_EQ(next_dialog_tab_item(table, parent, ok, false), first);
    EXPECT_EQ(next_dialog_tab_item(table, parent, first, false), ok);
    table.set_focus(ok);
    table.send(parent, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(table.get_focus(), first);
    // The start is 9 beforehand so that the 0 written by the edit can be told from no answer.
    // Entering an edit through the dialog selects its whole text, 0 to 4 for "text".
    uint32_t start = 9, end = 0;
    table.send(first, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
}
// Tab, Enter and Escape are taken out of the message stream by is_dialog_message and turned into
// focus moves and button presses. A true result means that the message is used up and must not be
// dispatched again.
TEST_F(Controls, DialogKeysMoveTheFocusPressTheDefaultButtonAndCancel)
{
    HWND name = control(EDIT_CLASS, 1, WS_TABSTOP);
    HWND notes = control(EDIT_CLASS, 2, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN);
    control(BUTTON_CLASS, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP);
    control(BUTTON_CLASS, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP);
    table.set_focus(name);
    auto key = [&](HWND to, int vk)
    {
        MSG m;
        m.hwnd = to;
        m.message = WM_KEYDOWN;
        m.wParam = static_cast<WPARAM>(vk);
        return is_dialog_message(table, parent, m);
    };
    EXPECT_TRUE(key(name, VK_TAB));
    EXPECT_EQ(table.get_focus(), notes);
    got.clear();
    // The focus is on notes by now, but the message is addressed to name: the window in the
    // message decides, and a single-line edit leaves Enter to the default button.
    EXPECT_TRUE(key(name, VK_RETURN));
    EXPECT_TRUE(key(name, VK_ESCAPE));
    EXPECT_EQ(got, (std::vector<notification>{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
    // A multi-line edit that wants Enter gets it as a key of its own.
    got.clear();
    EXPECT_TRUE(key(notes, VK_RETURN));
    // The edit gets its Enter through the queue, so nothing has changed when is_dialog_message
    // returns; the waiting messages must run first.
    table.run_waiting();
    EXPECT_EQ(got, (std::vector<notification>{{2, EN_UPDATE}, {2, EN_CHANGE}}));
    EXPECT_EQ(table.get_window_text(notes), L"\r\n");
    // Shift turns Tab round. The key state belongs to the table and lasts until it is set back, so
    // it is released once the backward move is done.
    table.set_key_state(VK_SHIFT, true);
    EXPECT_TRUE(key(notes, VK_TAB));
    EXPECT_EQ(table.get_focus(), name);
    table.set_key_state(VK_SHIFT, false);
    MSG other;
    // A message for no window cannot be the dialog's and has to go on to the normal dispatch.
    other.hwnd = nullptr;
    EXPECT_FALSE(is_dialog_message(table, parent, other));
}

// The controls of a page (a DS_CONTROL dialog, or any WS_EX_CONTROLPARENT child) are the
// dialog's own: Tab goes into and out of the page, and Enter in a page's field presses the
// dialog's default button, not the page's.
TEST_F(Controls, DialogKeysGoThroughItsPages)
{
    HWND strip = control(TABCONTROL_CLASS, 3125, WS_TABSTOP);
    // Makes a holder for fields in one of the two kinds that Tab enters: a dialog with DS_CONTROL
    // or any window with WS_EX_CONTROLPARENT.
    auto page_of = [&](uint32_t style, uint32_t ex_style, const wchar_t *cls)
    {
        window_params params;
        params.class_name = cls;
        params.style = WS_CHILD | style;
        params.ex_style = ex_style;
        params.rect = RECT{10, 30, 200, 100};
        params.parent = parent;
        return table.create_window(params);
    };
    HWND page = page_of(WS_VISIBLE | DS_CONTROL, 0, DIALOG_CLASS);
    // Not visible, so Tab must step over its field although that field itself has WS_VISIBLE and
    // WS_TABSTOP.
    HWND hidden_page = page_of(DS_CONTROL, 0, DIALOG_CLASS);
    auto field = [&](HWND holder, int id)
    {
        window_params params;
        params.class_name = EDIT_CLASS;
        params.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        params.rect = RECT{10, 10, 100, 30};
        params.parent = holder;
        params.id = id;
        return table.create_window(params);
    };
    HWND latitude = field(page, 3184);
    HWND longitude = field(page, 3185);
    field(hidden_page, 3186);
    HWND panel = page_of(WS_VISIBLE, WS_EX_CONTROLPARENT, STATIC_CLASS);
    HWND panel_field = field(panel, 3190);
    HWND ok = control(BUTTON_CLASS, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP);
    HWND cancel = control(BUTTON_CLASS, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP);
    table.send(parent, DM_SETDEFID, IDOK);
    // The order is strip, latitude, longitude, panel_field, ok, cancel and back to strip. The
    // holders are no stops themselves; their fields take their place in the order.
    EXPECT_EQ(next_dialog_tab_item(table, parent, strip, false), latitude);
    EXPECT_EQ(next_dialog_tab_item(table, parent, latitude, true), strip);
    EXPECT_EQ(next_dialog_tab_item(table, parent, panel_field, false), ok);
    EXPECT_EQ(next_dialog_tab_item(table, parent, cancel, false), strip);

    // The page's own key handling (as its window's is asked first) still acts on the dialog.
    auto key = [&](HWND dialog, HWND to, int vk)
    {
        MSG m;
        m.hwnd = to;
        m.message = WM_KEYDOWN;
        m.wParam = static_cast<WPARAM>(vk);
        return is_dialog_message(table, dialog, m);
    };
    table.set_focus(strip);
    EXPECT_TRUE(key(parent, strip, VK_TAB));
    EXPECT_EQ(table.get_focus(), latitude);
    EXPECT_TRUE(key(page, latitude, VK_TAB));
    EXPECT_EQ(table.get_focus(), longitude);
    // The page is named as the dialog, yet Tab leaves it from its last field, skips the hidden
    // page and lands in the panel.
    EXPECT_TRUE(key(page, longitude, VK_TAB));
    EXPECT_EQ(table.get_focus(), panel_field);
    EXPECT_TRUE(key(panel, panel_field, VK_TAB));
    EXPECT_EQ(table.get_focus(), ok);
    table.set_key_state(VK_SHIFT, true);
    // Backwards from ok the panel's field comes first and then the page's last field, so a page
    // entered from behind is entered at its end.
    EXPECT_TRUE(key(parent, ok, VK_TAB));
    EXPECT_TRUE(key(panel, panel_field, VK_TAB));
    EXPECT_EQ(table.get_focus(), longitude);
    table.set_key_state(VK_SHIFT, false);
    got.clear();
    // Escape reaches the dialog's Cancel in the same way, although the page holds neither button.
    EXPECT_TRUE(key(page, latitude, VK_RETURN));
    EXPECT_TRUE(key(page, longitude, VK_ESCAPE));
    EXPECT_EQ(got, (std::vector<notification>{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
}

TEST_F(Controls, WindowScrollBarsKeepThePositionInsideRangeLessPage)
{
    HWND pane = control(STATIC_CLASS, 80, WS_VSCROLL);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 199;
    info.nPage = 50;
    info.nPos = 180;
    // The last position is 199 - 50 + 1 = 150. The asked 180 is held there, and the result is the
    // position really set, which a caller should use for its own scrolling.
    EXPECT_EQ(table.set_scroll_info(pane, SB_VERT, info), 150);
    SCROLLINFO back;
    back.fMask = SIF_ALL;
    ASSERT_TRUE(table.get_scroll_info(pane, SB_VERT, back));
    EXPECT_EQ(back.nPos, 150);
    EXPECT_EQ(back.nPage, 50u);
    EXPECT_EQ(back.nMax, 199);
}

// Setting a window's scroll information shows its bar while the range is more than a page, also
// on a window made without the bar's style; a range that fits hides it, and a larger one brings
// it back.
TEST_F(Controls, AWindowsScrollBarFollowsItsScrollInformation)
{
    HWND chart = control(STATIC_CLASS, 81, 0);
    struct step
    {
        unsigned mask;
        int max;
        unsigned page;
        // Each step works on what the one before left. 0 to 20 is 21 positions and fits a page of
        // 50; 350 do not. Setting just the position keeps the bar. The last step gives no page
        // size, so the page of 1 from the step before still counts and 350 positions exceed it.
        bool shown;
    } steps[] = {{SIF_RANGE | SIF_PAGE, 20, 50, false},
                 {SIF_RANGE | SIF_PAGE, 349, 50, true},
                 {SIF_POS, 0, 0, true},
                 {SIF_RANGE | SIF_PAGE, 40, 50, false},
                 {SIF_RANGE | SIF_PAGE, 0, 1, false},
                 {SIF_RANGE, 349, 0, true}};
    for (const step &s : steps)
    {
        SCROLLINFO info;
        info.fMask = s.mask;
        info.nMin = 0;
        info.nMax = s.max;
        info.nPage = s.page;
        info.nPos = 10;
        table.set_scroll_info(chart, SB_HORZ, info);
        EXPECT_EQ(table.scroll_bar_shown(chart, SB_HORZ), s.shown) << s.mask << " " << s.max;
        // The vertical bar must stay away throughout: the two directions are kept apart.
        EXPECT_FALSE(table.scroll_bar_shown(chart, SB_VERT));
    }
}

// An icon static draws the icon it is given at its top-left corner over its face; a bitmap given
// to it is not taken for an icon.
TEST_F(Controls, AnIconStaticShowsItsIcon)
{
    // One 4 x 4 icon image at 24 bits, all red, nothing masked out.
    std::vector<unsigned char> image(40, 0);
    image[0] = 40;
    image[4] = 4;
    image[8] = 8; // colour and mask rows
    image[12] = 1;
    image[14] = 24;
    // Sixteen pixels of three bytes, in the order blue, green, red, so 200 in the last byte is the
    // red checked below. A row is 12 bytes, already a multiple of 4, and needs no padding.
    for (int i = 0; i < 16; ++i)
        image.insert(image.end(), {0, 0, 200});
    // The mask has one bit a pixel, but its rows are padded to 4 bytes, so four rows take 16. Zero
    // bits let the icon's own pixels show.
    image.insert(image.end(), 16, 0);
    HICON icon = create_icon(image.data(), static_cast<uint32_t>(image.size()), 0, 0);
    ASSERT_NE(icon, nullptr);
    HWND shown = control(STATIC_CLASS, 5, SS_ICON);
    HWND bitmap = control(STATIC_CLASS, 6, SS_ICON);
    EXPECT_EQ(table.send(shown, STM_SETICON, reinterpret_cast<WPARAM>(icon)), 0);
    // The same handle is sent under another image type, so the type alone decides, and this static
    // has to stay blank.
    table.send(bitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(icon));
    for (HWND w : {shown, bitmap})
        table.update_window(w);
    CDC dc;
    ASSERT_TRUE(dc.CreateWindowDC(shown));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(200, 0, 0));
    // (3, 3) is the icon's last pixel and (4, 4) the first beyond it, so the icon is drawn in its
    // own size and not stretched.
    EXPECT_EQ(dc.GetPixel(4, 4), table.sys_color(COLOR_BTNFACE));
    CDC other;
    ASSERT_TRUE(other.CreateWindowDC(bitmap));
    EXPECT_EQ(other.GetPixel(0, 0), table.sys_color(COLOR_BTNFACE));
    table.destroy_window(shown);
    table.destroy_window(bitmap);
    // The icon goes after the windows that were given it, so none of them is left with a destroyed
    // handle.
    DestroyIcon(icon);
}

// A negative result puts a first, so the larger number comes first. It compares instead of
// subtracting, because the difference of two LPARAM values may not fit an int.
int sort_by_data_descending(LPARAM a, LPARAM b, LPARAM)
{
    return a > b ? -1 : (a < b ? 1 : 0);
}

// The sort hands the caller's function the numbers stored with the items, not their indexes; the
// hit tests then have to find the rows at their new places.
TEST_F(Controls, ListAndTreeSortByTheCallerAndHitTestTheirRows)
{
    HWND list = control(LISTVIEW_CLASS, 90, LVS_REPORT);
    table.send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    column.cx = 60;
    table.send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    table.send(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i)
    {
        LVITEMW item;
        item.mask = LVIF_PARAM;
        item.iItem = i;
        item.lParam = i + 1;
        table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    table.send(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&sort_by_data_descending));
    auto *model = table.model_as<listview_model>(list);
    EXPECT_EQ(model->data(0), 3);
    EXPECT_EQ(model->data(2), 1);
    LVHITTESTINFO hit;
    // The columns are 60 wide, so x = 70 lies in the second one, and y is 3 pixels into the second
    // row. The result is therefore row 1, sub-item 1.
    hit.pt = POINT{70, listview_model::header_height + listview_model::row_height + 3};
    EXPECT_EQ(table.send(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // With check boxes the left end of a row is the state icon, so x = 5 does not count as the
    // label.
    hit.pt = POINT{5, listview_model::header_height + 1};
    EXPECT_EQ(table.send(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
    // There are three rows and this is where a sixth would be: still inside the window but on no
    // item.
    hit.pt = POINT{5, listview_model::header_height + 5 * listview_model::row_height};
    EXPECT_EQ(table.send(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, LVHT_NOWHERE);

    HWND tree = control(TREEVIEW_CLASS, 91, TVS_CHECKBOXES);
    std::vector<HTREEITEM> items;
    for (LPARAM data : {1, 2, 3})
    {
        TVINSERTSTRUCTW in;
        in.hParent = TVI_ROOT;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = const_cast<wchar_t *>(L"node");
        in.item.lParam = data;
        items.push_back(
            reinterpret_cast<HTREEITEM>(table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in))));
    }
    TVSORTCB sort;
    sort.hParent = TVI_ROOT;
    sort.lpfnCompare = &sort_by_data_descending;
    table.send(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    auto *tmodel = table.model_as<treeview_model>(tree);
    EXPECT_EQ(tmodel->roots(), (std::vector<HTREEITEM>{items[2], items[1], items[0]}));
    TVHITTESTINFO thit;
    // The second row from the top. After the sort it holds the item with the number 2, items[1],
    // and x = 4 is on its check box.
    thit.pt = POINT{4, treeview_model::row_height + 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(table.send(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&thit))),
              items[1]);
    EXPECT_EQ(thit.flags, TVHT_ONITEMSTATEICON);
    thit.pt = POINT{30, 2};
    table.send(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&thit));
    EXPECT_EQ(thit.flags, TVHT_ONITEMLABEL);
    EXPECT_EQ(thit.hItem, items[2]);
}
// Mouse and key messages go to the windows directly, and the result is read back by message or
// from the model, so the path from a point or a key to a change of state is covered.
TEST_F(Controls, TheMouseAndKeysWorkListsTreesAndTabs)
{
    HWND list = control(LISTVIEW_CLASS, 95, LVS_REPORT | LVS_SINGLESEL);
    table.send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    table.send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i)
    {
        LVITEMW item;
        item.iItem = i;
        table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // A point 2 pixels below the top of the given row, in the control's client coordinates and
    // narrowed to the 16 bits that a mouse message has for y.
    auto row_y = [](int row)
    { return static_cast<uint16_t>(listview_model::header_height + row * listview_model::row_height + 2); };
    // x = 5 is on the check box, so the click turns state image 1 into 2, checked.
    table.send(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, row_y(1)));
    EXPECT_EQ(
        state_image_index(static_cast<unsigned>(table.send(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK))),
        2u);
    // x = 50 is past the check box, so this click selects the row and also takes the focus, which
    // the key press below would need from a user.
    table.send(list, WM_LBUTTONDOWN, 0, MAKELPARAM(50, row_y(2)));
    EXPECT_EQ(table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(table.get_focus(), list);
    table.send(list, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(table.send(list, LVM_GETSELECTEDCOUNT), 1);

    HWND tree = control(TREEVIEW_CLASS, 96, TVS_HASBUTTONS | TVS_LINESATROOT);
    TVINSERTSTRUCTW in;
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<wchar_t *>(L"parent");
    auto parent_item =
        reinterpret_cast<HTREEITEM>(table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    in.hParent = parent_item;
    in.item.pszText = const_cast<wchar_t *>(L"child");
    auto child_item =
        reinterpret_cast<HTREEITEM>(table.send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    auto *model = table.model_as<treeview_model>(tree);
    // The button left of the label opens the item; the label of the row below selects the child.
    table.send(tree, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 3));
    EXPECT_NE(model->find(parent_item)->state & TVIS_EXPANDED, 0u);
    table.send(tree, WM_LBUTTONDOWN, 0, MAKELPARAM(60, treeview_model::row_height + 3));
    EXPECT_EQ(model->selection(), child_item);
    // Up goes to the row above as it is shown, which for the first child is its parent.
    table.send(tree, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(model->selection(), parent_item);

    HWND tab = control(TABCONTROL_CLASS, 97, 0);
    for (int i = 0; i < 3; ++i)
    {
        TCITEMW item;
        table.send(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // Two whole tabs and 5 pixels lie to the left, so the point is in the third tab, index 2.
    table.send(tab, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<uint16_t>(tab_model::tab_width * 2 + 5), 5));
    EXPECT_EQ(table.send(tab, TCM_GETCURSEL), 2);
}
// A report list of 40 rows in a window that shows 4 of them.
struct LongList : Controls
{
    HWND list = nullptr;
    void SetUp() override
    {
        // The base has to run first: it makes the parent that control() puts the list into.
        Controls::SetUp();
        // The fixed height of 100 leaves room for the header and four whole rows, on which the
        // numbers in the tests below rest.
        list = control(LISTVIEW_CLASS, 98, LVS_REPORT | LVS_SINGLESEL);
        LVCOLUMNW column;
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 120;
        column.pszText = const_cast<wchar_t *>(L"Name");
        table.send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < 40; ++i)
        {
            LVITEMW item;
            item.iItem = i;
            table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    int top() { return static_cast<int>(table.send(list, LVM_GETTOPINDEX)); }
    int focused() { return static_cast<int>(table.send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)); }
    // Asks for all parts of the vertical bar. The list keeps them up to date itself, so tests
    // compare them with top().
    SCROLLINFO bar()
    {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        table.get_scroll_info(list, SB_VERT, info);
        return info;
    }
};

// Range, page and position of the bar follow the number of rows, the window's height and the first
// row shown, whichever of them changes.
TEST_F(LongList, ItsBarShowsTheRowsOnShowAndGoesWhenAllFit)
{
    const int page = static_cast<int>(table.send(list, LVM_GETCOUNTPERPAGE));
    ASSERT_EQ(page, 4);
    EXPECT_NE(table.style(list) & WS_VSCROLL, 0u);
    EXPECT_EQ(bar().nMin, 0);
    // The range's end is the last row's index, not the number of rows: 40 rows end at 39.
    EXPECT_EQ(bar().nMax, 39);
    EXPECT_EQ(bar().nPage, 4u);
    EXPECT_EQ(bar().nPos, 0);
    table.send(list, LVM_ENSUREVISIBLE, 20);
    // The list scrolls no further than needed, so row 20 becomes the last of the four shown: 20 -
    // 4 + 1 = 17.
    EXPECT_EQ(top(), 17);
    EXPECT_EQ(bar().nPos, 17) << "the bar follows the rows";
    // The list made taller: the last page stays full.
    table.move_window(list, RECT{10, 10, 210, 24 + 17 * 30 + 10});
    EXPECT_EQ(top(), 10);
    // From the end backwards, so that each index still names the row meant after the one before
    // has gone. Rows 0 to 2 remain, which fit.
    for (int i = 39; i >= 3; --i)
        table.send(list, LVM_DELETEITEM, static_cast<WPARAM>(i));
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(table.style(list) & WS_VSCROLL, 0u) << "all rows fit";
}

TEST_F(LongList, TheBarsMessagesTheWheelAndThePageKeysScrollByWholeRows)
{
    struct scroll_case
    {
        const char *what;
        int from;
        unsigned code;
        int track;
        int top;
    };
    // A page is the four rows on show, so page down goes from 5 to 9 and page up from 5 to 1. The
    // last full page begins at 40 - 4 = 36, which also holds back a thumb at 39.
    const scroll_case scrolls[] = {
        {"line down", 0, SB_LINEDOWN, 0, 1},      {"line up at the top", 0, SB_LINEUP, 0, 0},
        {"page down", 5, SB_PAGEDOWN, 0, 9},      {"page up", 5, SB_PAGEUP, 0, 1},
        {"to the bottom", 0, SB_BOTTOM, 0, 36},   {"to the top", 20, SB_TOP, 0, 0},
        {"the thumb dragged", 0, SB_THUMBTRACK, 30, 30}, {"the thumb past the end", 0, SB_THUMBPOSITION, 39, 36},
    };
    for (const scroll_case &c : scrolls)
    {
        // Brings each case to its own starting row by the bar's messages alone, whatever the one
        // before left.
        table.send(list, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        for (int i = 0; i < c.from; ++i)
            table.send(list, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        SCROLLINFO track;
        track.fMask = SIF_TRACKPOS;
        // A dragged thumb is read from the bar's tracking position, so the test puts it there
        // before it sends the message, whose own position is left at 0.
        track.nTrackPos = c.track;
        table.set_scroll_info(list, SB_VERT, track, false);
        table.send(list, WM_VSCROLL, MAKEWPARAM(static_cast<uint16_t>(c.code), 0), 0);
        EXPECT_EQ(top(), c.top) << c.what;
        EXPECT_EQ(bar().nPos, c.top) << c.what;
    }

    // Three rows a notch; half notches add up.
    table.send(list, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    // A notch is 120 and negative is downwards; the cast puts the sign into the 16-bit high word.
    // One notch moves 3 rows, the first half notch none, and the second completes another 3 to
    // reach 6. The 240 upwards are two notches, 6 rows back to the top.
    table.send(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-120)), 0);
    EXPECT_EQ(top(), 3);
    table.send(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-60)), 0);
    EXPECT_EQ(top(), 3);
    table.send(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-60)), 0);
    EXPECT_EQ(top(), 6);
    table.send(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(top(), 0);

    // Page Down goes to the last row on show, then a page on; Page Up back to the first on show.
    struct key_case
    {
        int key;
        int focused;
        int top;
    };
    // From row 0, Page Down stops at row 3, the last on show, and then moves on by 3 to 6 and 9,
    // so one row of the old page stays in view. Page Up first goes to the top row on show, 6,
    // without scrolling, and then back by 3.
    const key_case keys[] = {{VK_NEXT, 3, 0}, {VK_NEXT, 6, 3}, {VK_NEXT, 9, 6}, {VK_PRIOR, 6, 6},
                             {VK_PRIOR, 3, 3}, {VK_END, 39, 36}, {VK_PRIOR, 36, 36}, {VK_HOME, 0, 0}};
    table.send(list, WM_KEYDOWN, VK_HOME);
    for (const key_case &k : keys)
    {
        table.send(list, WM_KEYDOWN, static_cast<WPARAM>(k.key));
        EXPECT_EQ(focused(), k.focused) << k.key;
        EXPECT_EQ(top(), k.top) << k.key;
        EXPECT_EQ(table.send(list, LVM_GETSELECTEDCOUNT), 1);
    }
}

// An owner-drawn report list draws its header over the rows whatever row is first.
TEST_F(Controls, AnOwnerDrawnReportListDrawsItsHeaderAboveTheScrolledRows)
{
    int drawn_rows = 0;
    HWND list = control(LISTVIEW_CLASS, 99, LVS_REPORT | LVS_OWNERDRAWFIXED);
    // Declared before it is assigned, because the new procedure holds a reference to it and passes
    // on whatever it does not handle.
    window_procedure previous;
    previous = table.set_procedure(parent,
                        [&](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT
                        {
                            // Other messages still reach the fixture's procedure, so its recording
                            // and default handling go on.
                            if (message != WM_DRAWITEM)
                                return previous(w, message, wparam, lparam);
                            const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lparam);
                            CDC *dc = CDC::FromHandle(static_cast<HDC>(item->hDC));
                            // A colour that neither the header's face nor its text has: a row
                            // drawn over the header would show at once in the pixels read below.
                            dc->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
                            ++drawn_rows;
                            return 1;
                        });
    for (const wchar_t *title : {L"x", L"y"})
    {
        LVCOLUMNW column;
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 90;
        column.pszText = const_cast<wchar_t *>(title);
        table.send(list, LVM_INSERTCOLUMNW, title[0] == L'x' ? 0 : 1, reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < 20; ++i)
    {
        LVITEMW item;
        item.iItem = i;
        table.send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Scrolls to the end, so the first row on show is no longer row 0 and the rows above it must
    // not be drawn, least of all over the header.
    table.send(list, WM_KEYDOWN, VK_END);
    table.invalidate(list);
    table.update_window(list);
    EXPECT_EQ(drawn_rows, 4) << "the rows on show";
    CDC dc;
    ASSERT_TRUE(dc.CreateWindowDC(list));
    const COLORREF face = table.sys_color(COLOR_BTNFACE);
    // Counts the pixels of a title in a stretch of the header: those that are not the face colour
    // and have a low red value. Two lines at the top and the bottom are left out, so that the
    // header's edges are not taken for text.
    const auto dark_in = [&](int left, int right)
    {
        int dark = 0;
        for (int x = left; x < right; ++x)
            for (int y = 2; y < listview_model::header_height - 2; ++y)
            {
                const COLORREF c = dc.GetPixel(x, y);
                dark += c != face && (c & 0xFF) < 0x80 ? 1 : 0;
            }
        return dark;
    };
    // A point in the first column well to the right of its short title, where the plain header
    // must show and not the rows' blue.
    EXPECT_EQ(dc.GetPixel(60, 3), face) << "the header's face";
    EXPECT_GT(dark_in(6, 30), 3) << "the title x";
    // The second column starts at 90, so its title is looked for at the same distance from the
    // column's edge as the first: 6 to 30 and 96 to 120.
    EXPECT_GT(dark_in(96, 120), 3) << "the title y";
    EXPECT_EQ(dc.GetPixel(60, listview_model::header_height + 2), RGB(0, 0, 255)) << "the rows below it";
}
} // namespace
} // namespace platform::ui
