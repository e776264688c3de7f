// Menus with popups answered headless, the scripted common dialogs, path fitting, the
// clipboard model and the wait cursor.
#include <platform/ui/clipboard_model.h>
#include <platform/ui/common_dialogs.h>
#include <platform/ui/cursors.h>
#include <platform/ui/menus.h>
#include <platform/ui/path_compact.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <vector>

namespace platform::ui
{
namespace
{
TEST(UiMenus, ItemsKeepTheirStatesAndSubMenus)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(file, MF_STRING, 40001, L"&Open"));
    ASSERT_TRUE(AppendMenuW(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(file, MF_STRING | MF_GRAYED, 40002, L"&Save"));
    // For MF_POPUP the id argument carries the handle of the sub-menu. From here on the bar owns
    // the file menu, which is why destroying the bar at the end also ends it.
    ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File"));
    // Position 0 puts the new item before "&Open", so the menu holds New, Open, the separator and
    // Save: the count of 4 below.
    ASSERT_TRUE(InsertMenuW(file, 0, MF_BYPOSITION, 40000, L"&New"));
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 40000u);
    // An item that opens a sub-menu has no command id, and -1 says so.
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<unsigned>(-1));
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    // For an item with a sub-menu the high byte of the state is the number of items in it, here
    // the four of the file menu.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 4u);
    // By command the sub-menus are searched too.
    EXPECT_EQ(CheckMenuItem(bar, 40001, MF_CHECKED), MF_UNCHECKED);
    // The result is the state before the call, so this line also proves that the check mark set
    // just above was stored.
    EXPECT_EQ(CheckMenuItem(bar, 40001, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(file, 40002, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(file, 49999, MF_CHECKED), static_cast<unsigned>(-1));
    // The radio call marks 40002 and clears the rest of the range from 40000 to 40002.
    EXPECT_TRUE(CheckMenuRadioItem(file, 40000, 40002, 40002, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(file, 40002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(file, 40000, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // Room for four characters includes the terminator, so "&New" is cut to "&Ne" and the length
    // returned is 3.
    wchar_t text[4];
    EXPECT_EQ(GetMenuStringW(file, 40000, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, L"&Ne");
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

// The bytes of a menu resource: a header, then per item its flags, the id unless it opens a
// sub-menu, and the UTF-16 text.
struct menu_template_writer
{
    // The header is two 16-bit words, the version and the offset to the first item, both zero
    // here. The test below breaks them through bytes 0 and 2.
    std::vector<unsigned char> bytes{0, 0, 0, 0};
    // Low byte first: 40001 is 0x9C41 and is written as 41 9C. The value must fit in 16 bits, as
    // higher bits are dropped.
    void word(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void item(unsigned flags, unsigned id, const std::u16string &text)
    {
        word(flags);
        // An item with a sub-menu has no id word, so the id passed for it is ignored. The items
        // written next belong to its sub-menu until one carries the end flag.
        if ((flags & MF_POPUP) == 0)
            word(id);
        for (char16_t unit : text)
            word(unit);
        word(0);
    }
};

TEST(UiMenus, MenuTemplatesBecomeMenusAndBrokenOnesNone)
{
    // Marks the last item of its level. On an item that opens a sub-menu it ends the level the
    // item stands in, not the sub-menu that follows.
    constexpr unsigned kEnd = 0x80;
    menu_template_writer t;
    t.item(MF_POPUP, 0, u"&File");
    t.item(0, 40001, u"&Open");
    // No flags, no id and no text: the loader has to turn this into a separator, as checked below.
    t.item(0, 0, u"");
    t.item(MF_GRAYED | kEnd, 40002, u"&Save");
    t.item(MF_POPUP | kEnd, 0, u"ヘルプ(&H)");
    t.item(kEnd, 57664, u"バージョン情報(&A)...");
    HMENU bar = LoadMenuIndirectW(t.bytes.data(), t.bytes.size());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 40001u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(file, 40002, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    wchar_t text[32];
    GetMenuStringW(bar, 1, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"ヘルプ(&H)");
    GetMenuStringW(GetSubMenu(bar, 1), 0, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"バージョン情報(&A)...");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 1), 0), 57664u);
    EXPECT_TRUE(DestroyMenu(bar));

    // Every cut short of the end, a level never closed, another version, an offset past the end.
    for (size_t cut = 0; cut < t.bytes.size(); ++cut)
        EXPECT_EQ(LoadMenuIndirectW(t.bytes.data(), cut), nullptr) << cut;
    // The bar ends with its only item, but the item in the sub-menu has no end flag, so the reader
    // looks for another item where the bytes stop.
    menu_template_writer open;
    open.item(MF_POPUP | kEnd, 0, u"&File");
    open.item(0, 40001, u"&Open");
    EXPECT_EQ(LoadMenuIndirectW(open.bytes.data(), open.bytes.size()), nullptr);
    std::vector<unsigned char> other = t.bytes;
    other[0] = 1;
    EXPECT_EQ(LoadMenuIndirectW(other.data(), other.size()), nullptr);
    other = t.bytes;
    // The offset becomes 255, while the whole template has only 108 bytes.
    other[2] = 0xFF;
    EXPECT_EQ(LoadMenuIndirectW(other.data(), other.size()), nullptr);
    // Nesting deeper than any menu shows.
    menu_template_writer deep;
    // Each level is properly closed, since every popup is the last of its level and the final item
    // ends the innermost one. Only the depth of 40 can make the loader refuse it.
    for (int i = 0; i < 40; ++i)
        deep.item(MF_POPUP | kEnd, 0, u"x");
    deep.item(kEnd, 1, u"y");
    EXPECT_EQ(LoadMenuIndirectW(deep.bytes.data(), deep.bytes.size()), nullptr);
    EXPECT_EQ(LoadMenuIndirectW(nullptr, 4), nullptr);
}

TEST(UiMenus, APopupMenuIsAnsweredByTheTest)
{
    window_table table;
    window_class cls;
    cls.name = L"Owner";
    table.register_class(cls);
    std::vector<unsigned> seen;
    window_params params;
    params.class_name = L"Owner";
    // The list mixes two kinds of number: a WM_INITMENUPOPUP is noted as the message itself, a
    // WM_COMMAND as the id in its low word.
    HWND owner = table.create_window(params, [&](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_INITMENUPOPUP || message == WM_COMMAND)
            seen.push_back(message == WM_COMMAND ? LOWORD(wparam) : message);
        return table.default_handling(w, message, wparam, lparam);
    });
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 100, L"Copy");
    AppendMenuW(popup, MF_STRING | MF_GRAYED, 101, L"Paste");
    POINT asked_at{};
    unsigned answer = 100;
    // The function refers to the local variables, so a new value in answer changes the next reply.
    // For the same reason it is taken out again before the test ends.
    set_popup_menu_answer([&](HMENU, POINT screen, HWND) {
        asked_at = screen;
        return answer;
    });
    // With TPM_RETURNCMD the chosen id is the result and no WM_COMMAND goes to the owner, which
    // the list of seen messages confirms.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 30, 40, owner), 100);
    EXPECT_EQ(asked_at.x, 30);
    EXPECT_EQ(asked_at.y, 40);
    answer = 101; // grayed: no choice
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, owner), 0);
    answer = 100;
    // Without TPM_RETURNCMD the result only tells success, and the choice reaches the owner as a
    // WM_COMMAND once run_waiting has delivered the waiting messages.
    EXPECT_EQ(TrackPopupMenu(popup, 0, 0, 0, owner), 1);
    table.run_waiting();
    // Three menus were opened, so there are three opening messages, even for the grayed choice,
    // but only the last call adds a command.
    EXPECT_EQ(seen, (std::vector<unsigned>{WM_INITMENUPOPUP, WM_INITMENUPOPUP, WM_INITMENUPOPUP, 100}));
    set_popup_menu_answer(nullptr);
    DestroyMenu(popup);
}

TEST(UiCommonDialogs, AFileDialogRunsItsScriptWithTheVetoAndTheAddedControls)
{
    // The object is not passed to the run functions: the scripts pushed on it answer them, and it
    // keeps a record of each run for the checks.
    scripted_dialogs dialogs;
    scripted_dialogs::file_attempt refused;
    refused.typed_name = L"bad";
    scripted_dialogs::file_attempt taken;
    // Control 7 gets its item with id 2, which is an id from the control's list and not a
    // position.
    taken.combo_picks = {{7, 2}};
    taken.buttons = {8};
    taken.folder = L"C:\\data";
    taken.typed_name = L"river";
    // The flag after the attempts says whether the user cancels at the end; here the second
    // attempt is accepted instead.
    dialogs.push(scripted_dialogs::file_script{{refused, taken}, false});

    file_dialog_run run;
    run.save = true;
    run.flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    run.filters = {{L"CSV files", L"*.csv"}, {L"All files", L"*.*"}};
    run.default_extension = L"csv";
    run.initial_folder = L"C:\\start";
    file_dialog_control combo;
    combo.type = file_dialog_control::kind::combo_box;
    combo.id = 7;
    combo.items = {{1, L"UTF-8"}, {2, L"Shift_JIS"}};
    file_dialog_control button;
    button.id = 8;
    button.label = L"Options";
    run.controls = {combo, button};
    std::vector<std::wstring> asked;
    // Returning false is the veto: the dialog stays open and the script goes on with its next
    // attempt. The names arrive complete: "bad" is asked as C:\start\bad.csv, from the initial
    // folder and the default extension, and "river" as C:\data\river.csv, after the change of
    // folder.
    run.file_name_ok = [&](const file_dialog_run &r) {
        asked.push_back(r.files.front());
        return r.files.front().find(L"bad") == std::wstring::npos;
    };
    unsigned picked = 0, pressed = 0;
    run.combo_changed = [&](unsigned, unsigned item) { picked = item; };
    run.button_pressed = [&](unsigned id) { pressed = id; };

    EXPECT_EQ(run_file_dialog(run), IDOK);
    EXPECT_EQ(run.files, std::vector<std::wstring>{L"C:\\data\\river.csv"});
    EXPECT_EQ(run.current_folder, L"C:\\data");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\start\\bad.csv", L"C:\\data\\river.csv"}));
    EXPECT_EQ(picked, 2u);
    EXPECT_EQ(pressed, 8u);
    ASSERT_EQ(dialogs.file_runs().size(), 1u);
    EXPECT_EQ(dialogs.file_runs()[0].flags, OFN_OVERWRITEPROMPT | OFN_EXPLORER);
    EXPECT_EQ(dialogs.file_runs()[0].controls[0].selected, 2u);

    // Several files only with multiple selection; no script left: cancelled.
    scripted_dialogs::file_attempt many;
    many.chosen = {L"a.csv", L"b.csv"};
    dialogs.push(scripted_dialogs::file_script{{many}, false});
    // This run has no flag for multiple selection, so of the two chosen names only one comes back.
    file_dialog_run open;
    EXPECT_EQ(run_file_dialog(open), IDOK);
    EXPECT_EQ(open.files.size(), 1u);
    EXPECT_EQ(run_file_dialog(open), IDCANCEL);
    // The file of the run before must not remain in a reused run that was cancelled.
    EXPECT_TRUE(open.files.empty());

    // A user who browses, presses a button and cancels: the button ran, no file came back.
    scripted_dialogs::file_attempt browse;
    browse.buttons = {8};
    browse.folder = L"C:\\elsewhere";
    browse.typed_name = L"never";
    dialogs.push(scripted_dialogs::file_script{{browse}, true});
    // The callbacks of the first run are still in place and write to these variables, so they are
    // cleared to show only what the cancelled run does.
    pressed = 0;
    asked.clear();
    EXPECT_EQ(run_file_dialog(run), IDCANCEL);
    EXPECT_EQ(pressed, 8u);
    EXPECT_TRUE(run.files.empty());
    EXPECT_TRUE(asked.empty());
    // The folder the user went to is reported even after a cancel, while the typed name is neither
    // asked about nor returned.
    EXPECT_EQ(run.current_folder, L"C:\\elsewhere");
}

TEST(UiCommonDialogs, ColourAndFolderChoosersAnswerFromTheirScripts)
{
    scripted_dialogs dialogs;
    // The script accepts, names the chosen colour and changes custom colour 3, counted from zero.
    dialogs.push(scripted_dialogs::colour_script{true, 0x00FF8000, {{3, 0x123456}}});
    colour_dialog_run colour;
    colour.flags = CC_FULLOPEN | CC_RGBINIT;
    colour.initial = 0x0000FF;
    EXPECT_EQ(run_colour_dialog(colour), IDOK);
    EXPECT_EQ(colour.colour, 0x00FF8000u);
    EXPECT_EQ(colour.custom[3], 0x123456u);
    // The record keeps the colour the caller started with, apart from the one chosen.
    EXPECT_EQ(dialogs.colour_runs()[0].initial, 0x0000FFu);
    EXPECT_EQ(dialogs.colour_runs()[0].flags & CC_FULLOPEN, CC_FULLOPEN);

    dialogs.push(scripted_dialogs::folder_script{false, L""});
    folder_dialog_run folder;
    folder.initial_folder = L"C:\\projects";
    EXPECT_EQ(run_folder_dialog(folder), IDCANCEL);
    dialogs.push(scripted_dialogs::folder_script{true, L"C:\\projects\\tone"});
    EXPECT_EQ(run_folder_dialog(folder), IDOK);
    EXPECT_EQ(folder.folder, L"C:\\projects\\tone");
}

TEST(UiPathCompact, KeepsRootAndNameAndDropsFoldersFromTheEnd)
{
    // Ten pixels a character.
    const text_width_function width = [](std::wstring_view text) { return static_cast<int>(text.size()) * 10; };
    struct compact_case
    {
        const wchar_t *path;
        int width;
        const wchar_t *fitted;
    };
    // Each narrower limit for the first path is one pixel less than the form before it needs. The
    // full path has 20 characters and fits 200; at 199 C:\a\...\file.txt takes 170, so 169 drops
    // one more folder. When not even the name fits, it is cut and gets dots: "file..." needs 70.
    // At 29 the three dots alone, 30 wide, do not fit and nothing is left.
    const compact_case cases[] = {
        {L"C:\\a\\bb\\ccc\\file.txt", 200, L"C:\\a\\bb\\ccc\\file.txt"},
        {L"C:\\a\\bb\\ccc\\file.txt", 199, L"C:\\a\\...\\file.txt"},
        {L"C:\\a\\bb\\ccc\\file.txt", 169, L"C:\\...\\file.txt"},
        {L"C:\\a\\bb\\ccc\\file.txt", 149, L"...\\file.txt"},
        {L"C:\\a\\bb\\ccc\\file.txt", 119, L"file.txt"},
        {L"C:\\a\\bb\\ccc\\file.txt", 79, L"file..."},
        {L"C:\\a\\bb\\ccc\\file.txt", 69, L"fil..."},
        {L"C:\\a\\bb\\ccc\\file.txt", 29, L""},
        {L"\\\\server\\share\\dir\\deep\\f.txt", 240, L"\\\\server\\share\\...\\f.txt"},
        {L"/home/user/projects/f.txt", 150, L"/home/.../f.txt"},
    };
    for (const compact_case &c : cases)
    {
        EXPECT_EQ(compact_path(width, c.path, c.width), c.fitted) << c.width;
        // PathCompactPathW rewrites the text in place, so it works on a copy. It reports success
        // for each case, even the one that ends empty.
        wchar_t buffer[260];
        std::wcsncpy(buffer, c.path, 260);
        EXPECT_TRUE(PathCompactPathW(width, buffer, static_cast<unsigned>(c.width)));
        EXPECT_STREQ(buffer, c.fitted);
    }
}

TEST(UiClipboard, OpenIsExclusiveAndTextEndsAtItsTerminator)
{
    window_table table;
    clipboard_provider *board = get_clipboard_provider();
    // Making the table is enough to make its clipboard the one that get_clipboard_provider
    // returns.
    ASSERT_EQ(board, &table.clipboard());
    ASSERT_TRUE(board->open(nullptr));
    EXPECT_FALSE(board->open(nullptr));
    // Six units, with a zero in the middle and one at the end. All twelve bytes are stored, but
    // reading as text stops at the first zero and gives "ab".
    const char16_t text[] = u"ab\0cd";
    EXPECT_TRUE(board->empty());
    EXPECT_TRUE(board->set_data(CF_UNICODETEXT, text, sizeof text));
    std::u16string read;
    EXPECT_TRUE(read_clipboard_text(*board, read));
    EXPECT_EQ(read, u"ab");
    const unsigned format = board->register_format(L"Rivora Shapes");
    // Registered formats start at 0xC000, clear of the predefined ones such as CF_UNICODETEXT, and
    // the same name gives the same number again.
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(board->register_format(L"Rivora Shapes"), format);
    board->close();
    // Data is accepted only while the clipboard is open.
    EXPECT_FALSE(board->set_data(CF_UNICODETEXT, text, sizeof text));
}

TEST(UiWaitCursor, NestedWaitsRestoreInTurnAndNoTableIsNoFault)
{
    {
        // Made and ended while no table is installed.
        wait_cursor none;
    }
    window_table table;
    table.set_cursor(IDC_IBEAM);
    {
        wait_cursor outer;
        EXPECT_EQ(table.cursor(), IDC_WAIT);
        {
            // Each wait puts back what it found: the inner one found the outer's wait cursor, so
            // the I-beam returns only when the outer ends.
            wait_cursor inner;
            EXPECT_EQ(table.cursor(), IDC_WAIT);
        }
        EXPECT_EQ(table.cursor(), IDC_WAIT);
    }
    EXPECT_EQ(table.cursor(), IDC_IBEAM);
    // Nothing shown before: the arrow afterwards.
    table.set_cursor(0);
    {
        wait_cursor wait;
    }
    EXPECT_EQ(table.cursor(), IDC_ARROW);
}
} // namespace
} // namespace platform::ui
