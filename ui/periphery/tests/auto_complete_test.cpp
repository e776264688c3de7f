// Path completion in a folder of the test's own, typed into edits on a host window.
#include <orva/path_conf.h>
#include <orva/syslog.h>
#include <orva/ui/auto_complete_edit.h>

#include <platform/ui/controls.h>
#include <platform/utf.h>

#include "control_test_support.h"
#include "files_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ORVA;
using namespace ORVA::control_tests;

namespace
{
using words = std::vector<std::wstring>;

// A folder with "a1/", "a2.txt", ".hidden" and a link "a3" to the folder.
class PathCompletion : public ControlTest
{
protected:
    // The link b-link points to a1 and begins with b, so it stays out of the proposals for "a" and
    // can be asked for alone.
    PathCompletion()
    {
        root = files_test::wide(scratch.path());
        ::mkdir((scratch.path() + "/a1").c_str(), 0755);
        std::ofstream(scratch.path() + "/a2.txt") << "x";
        std::ofstream(scratch.path() + "/.hidden") << "x";
        EXPECT_EQ(::symlink((scratch.path() + "/a1").c_str(), (scratch.path() + "/b-link").c_str()), 0);
    }
    // The second edit is a tab stop created after the first, which gives Tab and focus changes
    // somewhere to go.
    void make(unsigned list_options)
    {
        ASSERT_TRUE(edit.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP, RECT{10, 10, 300, 32},
                                host.get(), 21));
        ASSERT_TRUE(other.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP, RECT{10, 40, 300, 62},
                                 host.get(), 22));
        ASSERT_TRUE(edit.Init(33, list_options));
    }
    // Types the text as characters into the edit.
    void type(const std::wstring &text)
    {
        // The old text is replaced in one step, so each call starts from an empty edit. The
        // characters then arrive singly, and the proposals follow the growing text as they would
        // for a user.
        table.set_window_text(edit.GetSafeHwnd(), L"");
        for (wchar_t c : text)
            table.send(edit.GetSafeHwnd(), platform::WM_CHAR, c, 1);
    }
    // An empty result means that no list is showing, whether there is no completion object, the
    // list is closed or nothing matched. Tests that need to tell these apart ask the object
    // itself.
    words shown() const
    {
        const auto *list = edit.AutoComplete2Ptr();
        return list != nullptr && list->drop_down_visible() ? list->items() : words{};
    }

    // Declared before the edits, so it is destroyed after them and no edit outlives the folder it
    // lists.
    platform_test::scratch_folder scratch;
    std::wstring root;
    CORVAAutoCompleteListEditCtrl edit;
    CEdit other;
};
} // namespace

TEST_F(PathCompletion, ProposesTheTypedFolderEntriesInNameOrder)
{
    make(0);
    type(root + L"/a");
    EXPECT_EQ(shown(), (words{root + L"/a1", root + L"/a2.txt"}));
    type(root + L"/.");
    // The directory entries "." and ".." also begin with a dot but are not proposed.
    EXPECT_EQ(shown(), (words{root + L"/.hidden"}));
    type(root + L"/A");
    EXPECT_EQ(shown(), words{}) << "names compare case-sensitively";
    type(root + L"/b");
    EXPECT_EQ(shown(), (words{root + L"/b-link"}));
    type(L"a");
    EXPECT_EQ(shown(), words{}) << "a relative text without a working folder";
}

TEST_F(PathCompletion, FoldersOnlyLeavesFilesAndLinksOut)
{
    // With these options "a" loses a2.txt and "b" loses b-link, both of which are proposed with
    // options 0.
    make(file_system_list::kFileSysOnly | file_system_list::kFileSysDirs);
    type(root + L"/a");
    EXPECT_EQ(shown(), (words{root + L"/a1"}));
    type(root + L"/b");
    EXPECT_EQ(shown(), words{}) << "a link to a folder is not followed";
}

TEST_F(PathCompletion, WorkingFolderMakesRelativeTextsComplete)
{
    make(0);
    ASSERT_TRUE(edit.SetCurrentWorkingDirectory(pathname(root.c_str())));
    // make(0) passed no options; setting a folder is what turns kCurrentDir on.
    EXPECT_EQ(edit.AcList2Ptr()->GetOptions(), file_system_list::kCurrentDir);
    type(L"a");
    // Proposals for a relative text stay relative: a1, not the full path under root.
    EXPECT_EQ(shown(), (words{L"a1", L"a2.txt"}));

    // Neither an empty path nor a file can serve as a folder, yet the call returns true and turns
    // the working folder off. The second round starts with none set, so it shows that a file path
    // does not bring one back.
    for (const std::wstring &target : {std::wstring(), root + L"/a2.txt"})
    {
        EXPECT_TRUE(edit.SetCurrentWorkingDirectory(pathname(target.c_str())));
        EXPECT_EQ(edit.AcList2Ptr()->GetOptions(), file_system_list::kNone);
        // In the first round the list for "a" is still open from above, so the call itself has to
        // close it.
        EXPECT_EQ(shown(), words{}) << "the proposals were reset";
        type(L"a");
        EXPECT_EQ(shown(), words{});
    }
}

TEST_F(PathCompletion, KeysOfTheDropDownAndTab)
{
    make(0);
    type(root + L"/a");
    const HWND window = edit.GetSafeHwnd();
    EXPECT_NE(table.send(window, platform::WM_GETDLGCODE) & platform::DLGC_WANTALLKEYS, 0)
        << "Enter and Escape reach the list while it shows";

    // Enter in the dialog with the list shown takes the proposal; the dialog stays open.
    table.set_focus(window);
    table.send(window, platform::WM_KEYDOWN, platform::VK_DOWN, 1);
    table.send(window, platform::WM_KEYDOWN, platform::VK_DOWN, 1);
    // Rows count from 0: the first Down selects a1, the second a2.txt at index 1.
    EXPECT_EQ(edit.AutoComplete2Ptr()->selected(), 1);
    MSG enter{};
    enter.hwnd = window;
    enter.message = platform::WM_KEYDOWN;
    enter.wParam = platform::VK_RETURN;
    // Cleared so that the loop below sees only the commands that Enter caused.
    log().commands.clear();
    EXPECT_TRUE(platform::ui::is_dialog_message(table, host->GetSafeHwnd(), enter));
    EXPECT_EQ(table.get_window_text(window), root + L"/a2.txt");
    EXPECT_FALSE(edit.AutoComplete2Ptr()->drop_down_visible());
    // The low word of a command's wparam is the control id. An empty log passes too, as Enter need
    // not send any command.
    for (const auto &c : log().commands)
        EXPECT_NE(c.wparam & 0xFFFF, static_cast<WPARAM>(platform::IDOK)) << "no OK for the dialog";
    // Once the list is closed the edit gives up the claim, so Enter and Escape work for the dialog
    // again.
    EXPECT_EQ(table.send(window, platform::WM_GETDLGCODE) & platform::DLGC_WANTALLKEYS, 0u);

    // Tab leaves the edit while the proposals show.
    type(root + L"/a");
    ASSERT_FALSE(shown().empty());
    // The copy keeps the window and WM_KEYDOWN; only the key changes.
    MSG tab = enter;
    tab.wParam = platform::VK_TAB;
    // True means that the message is used up, so the caller must not dispatch the Tab as well.
    EXPECT_TRUE(edit.PreTranslateMessage(&tab));
    EXPECT_EQ(table.get_focus(), other.GetSafeHwnd());

    // Escape closes the list and leaves the text.
    type(root + L"/a");
    table.send(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_EQ(shown(), words{});
    EXPECT_EQ(table.get_window_text(window), root + L"/a");
}

// The proposals show in a popup of the edit's top-level window just below the edit; a click on
// one takes it, and the popup goes with Escape and with the focus.
TEST_F(PathCompletion, TheDropDownShowsInAPopupBelowTheEdit)
{
    make(0);
    const HWND window = edit.GetSafeHwnd();
    table.set_focus(window);
    type(root + L"/a");
    const HWND list = edit.AutoComplete2Ptr()->list_window();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(table.is_visible(list));
    EXPECT_NE(table.style(list) & platform::WS_POPUP, 0u);
    // The owner is the top-level window, not the edit, which is a child window.
    EXPECT_EQ(table.owner(list), table.root(window));
    RECT below{}, at{};
    edit.GetWindowRect(&below);
    CWnd::FromHandle(list)->GetWindowRect(&at);
    // Both rectangles are in screen coordinates, so the edges compare directly: same left and
    // right, and the popup's top on the edit's bottom.
    EXPECT_EQ(at.left, below.left);
    EXPECT_EQ(at.top, below.bottom);
    EXPECT_EQ(at.right, below.right);
    EXPECT_GT(at.bottom - at.top, 2 * 10) << "a row for each of a1 and a2.txt";

    // A click on the second row takes it. The press gives the list the focus first, as a
    // display's backend does; the focus comes back to the edit.
    const int row = (at.bottom - at.top - 2) / 2;
    // Focus moving to the list must not close it, or the press that follows would find no row.
    // Focus moving to another control does close it, as the end of this test shows.
    table.set_focus(list);
    EXPECT_TRUE(table.is_visible(list)) << "the press on the list keeps it";
    // The height less a border pixel at top and bottom, halved, is one row. For a height of 34 a
    // row is 16 and y is 1 + 16 + 8 = 25, the middle of the second row, which spans 17 to 32.
    table.send(list, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MAKELPARAM(5, 1 + row + row / 2));
    EXPECT_EQ(table.get_window_text(window), root + L"/a2.txt");
    EXPECT_FALSE(table.is_visible(list));
    EXPECT_EQ(table.get_focus(), window);

    type(root + L"/a");
    // The handle from the first typing is still good: the popup is hidden and shown again, not
    // created anew.
    EXPECT_TRUE(table.is_visible(list));
    table.send(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_FALSE(table.is_visible(list));

    type(root + L"/a");
    EXPECT_TRUE(table.is_visible(list));
    table.set_focus(other.GetSafeHwnd());
    EXPECT_FALSE(table.is_visible(list)) << "the focus left the edit";
    EXPECT_EQ(shown(), words{});
}

TEST_F(PathCompletion, WithoutInitEachDialogCodeQueryLogsAnInvalidPointer)
{
    syslog &log = ORVAGetSysLog();
    // The log is shared with the other code that calls ORVAGetSysLog(), so the priority is kept
    // here and put back below.
    const syslog_priority priority = log.get_priority();
    log.set_priority(syslog_plain);
    platform_test::scratch_folder logs;
    // Folder, name and extension together give the file edits.log that is read back below.
    ASSERT_TRUE(log.init_path(pathname(files_test::wide(logs.path()).c_str()), syslog::option_quiet, L"edits", L".log"));
    CORVAAutoCompleteEditCtrl plain;
    ASSERT_TRUE(plain.Create(platform::WS_CHILD | platform::WS_VISIBLE, RECT{0, 0, 100, 20}, host.get(), 30));
    // A plain edit with the same styles supplies the expected answer, so the test does not spell
    // out the dialog code bits.
    CEdit reference;
    ASSERT_TRUE(reference.Create(platform::WS_CHILD | platform::WS_VISIBLE, RECT{0, 30, 100, 50}, host.get(), 31));
    const LRESULT expected = table.send(reference.GetSafeHwnd(), platform::WM_GETDLGCODE);
    EXPECT_EQ(table.send(plain.GetSafeHwnd(), platform::WM_GETDLGCODE), expected);
    // The second query shows that the message is logged each time and not just once, hence the two
    // lines expected below.
    EXPECT_EQ(table.send(plain.GetSafeHwnd(), platform::WM_GETDLGCODE), expected);
    std::ifstream in(logs.path() + "/edits.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &line : lines)
        EXPECT_NE(line.find("CORVAAutoCompleteEditCtrl::OnGetDlgCode: Invalid pointer"), std::string::npos) << line;
    log.set_priority(priority);
    log.init_path(pathname(files_test::wide(logs.path()).c_str()), syslog::option_quiet, L"after", L".log");

    CORVAAutoCompleteListEditCtrl list;
    // This edit has had neither Create() nor Init(), and the call fails. After Init() it returns
    // true even for an empty path, so false speaks of the edit's state, not of the folder.
    EXPECT_FALSE(list.SetCurrentWorkingDirectory(pathname(L"/tmp")));
}
