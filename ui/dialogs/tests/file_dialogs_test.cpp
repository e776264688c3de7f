// The file and folder choosers over scripted chooser runs: the flags they ask with, the encoding
// choice, the default extension and the overwrite question under the final name, multiple
// selections and the folder picker's new-folder command. Message boxes are recorded and answered.
#include "exchange_fixture.h"

#include <orva/ui/chooser_dialogs.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using platform::ui::file_dialog_control;
using platform::ui::scripted_dialogs;

// Google Test builds a new fixture object for each test, so scripts are queued from the start and
// run records are counted from index 0. A test first queues its scripts in choosers, then calls
// DoModal, which takes the next script, and last compares the recorded runs and message boxes with
// what it expects.
class FileDialogsTest : public ::testing::Test
{
protected:
    box_recorder boxes;
    scripted_dialogs choosers;
    platform_test::scratch_folder scratch;

    // A fatal failure here keeps the test body from running. Without the texts the comparisons
    // through text() would mean nothing, and with an empty scratch path at("data.csv") would name
    // "/data.csv" in the root folder.
    void SetUp() override
    {
        ASSERT_TRUE(exchange_test::load_english_texts());
        ASSERT_FALSE(scratch.path().empty());
    }
    // Gives the full path of a name in the scratch folder. An empty name gives the folder itself
    // without a closing slash, which matters because the tests compare whole strings and append
    // "\\" plus a name themselves.
    std::wstring at(const std::string &relative) const
    {
        return files_test::wide(scratch.path() + (relative.empty() ? "" : "/" + relative));
    }
    // Reads the expected text from the same resources as the dialogs, so the tests hold ids and no
    // wording. With an empty argument the string is taken as it stands and is not formatted.
    std::wstring text(unsigned id, const std::wstring &argument = {}) const
    {
        return argument.empty()
                   ? std::wstring(view_resource_mgr().getString(id).GetString())
                   : std::wstring(view_resource_mgr().formatString(id, argument.c_str()).GetString());
    }
    static bool is_folder(const std::wstring &path)
    {
        // The struct keyword is needed because stat is also the name of the function called below.
        struct stat st
        {
        };
        // Each wide character is cut to one char, so the path is expected to be ASCII.
        const std::string narrow(path.begin(), path.end());
        // A path that does not exist makes stat fail and gives false; st is read after a
        // successful call and not otherwise.
        return ::stat(narrow.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
};

TEST_F(FileDialogsTest, DefaultFlagsAskTheChooserForTheOverwriteQuestionAndExistingFiles)
{
    // A script holds the user's attempts and then whether the run ends in a cancel. Here there are
    // no attempts and both runs are cancelled, which is enough to record what the chooser was
    // asked with.
    choosers.push(scripted_dialogs::file_script{{}, true});
    choosers.push(scripted_dialogs::file_script{{}, true});
    CORVAFileDialog save(0, L"csv", L"out", L"CSV (*.csv)|*.csv||");
    CORVAFileDialog open(1);
    EXPECT_EQ(save.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(open.DoModal(), platform::IDCANCEL);
    // A fatal check, since the lines below index both runs.
    ASSERT_EQ(choosers.file_runs().size(), 2u);
    // The whole value is compared as well as the one bit, so a change to any default flag shows up
    // here.
    EXPECT_EQ(choosers.file_runs()[0].flags, 0x80080Eu);
    EXPECT_NE(choosers.file_runs()[0].flags & platform::OFN_OVERWRITEPROMPT, 0u);
    EXPECT_TRUE(choosers.file_runs()[0].save);
    EXPECT_EQ(choosers.file_runs()[0].file_name, L"out");
    // The filter string is made of name and pattern pairs parted by bars. "CSV (*.csv)|*.csv||" is
    // one pair, and the closing bars must not add an empty second filter.
    ASSERT_EQ(choosers.file_runs()[0].filters.size(), 1u);
    EXPECT_EQ(choosers.file_runs()[0].filters[0].patterns, L"*.csv");
    EXPECT_EQ(choosers.file_runs()[1].flags, 0x80180Cu);
    EXPECT_FALSE(choosers.file_runs()[1].save);
    // No code page was set on this dialog, so it adds no encoding choice.
    EXPECT_TRUE(choosers.file_runs()[1].controls.empty());
}

TEST_F(FileDialogsTest, TheEncodingChoiceIsAGroupWithACombo)
{
    // UTF-8 asked: the group (the next generated id), its combo 1 with both items, UTF-8 selected;
    // the user picks ANSI, which reads back as 0.
    scripted_dialogs::file_attempt pick;
    // The pair is the id of the combo and the entry picked in it: combo 1, entry 0, which is ANSI.
    pick.combo_picks = {{1, 0}};
    pick.chosen = {at("a.csv")};
    choosers.push(scripted_dialogs::file_script{{pick}, false});
    CORVAFileDialog dialog(1, nullptr, nullptr, nullptr, 0);
    dialog.m_codePage = 65001;
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_codePage, 0);
    // This refers into the recorded runs, so it is used up before the next DoModal adds a run,
    // which may move them.
    const std::vector<file_dialog_control> &asked = choosers.file_runs()[0].controls;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].type, file_dialog_control::kind::group);
    EXPECT_EQ(asked[0].id, 2u);
    EXPECT_EQ(asked[0].label, text(342));
    // The group lists its members by id, which ties combo 1 to the group's label.
    EXPECT_EQ(asked[0].members, std::vector<unsigned>{1});
    EXPECT_EQ(asked[1].type, file_dialog_control::kind::combo_box);
    EXPECT_EQ(asked[1].id, 1u);
    const std::vector<std::pair<unsigned, std::wstring>> items = {{0, L"ANSI"}, {65001, L"UTF-8"}};
    EXPECT_EQ(asked[1].items, items);
    // The record is read after the run and holds the user's pick: the combo was asked with 65001
    // and ends at 0.
    EXPECT_EQ(choosers.file_runs()[0].controls[1].selected, 0u);

    // Cancelled, the value stays what it was asked with.
    choosers.push(scripted_dialogs::file_script{{pick}, true});
    CORVAFileDialog cancelled(1);
    // The script makes the same ANSI pick before it cancels, so a dialog that copied the pick back
    // regardless of the answer would end at 0 here.
    cancelled.m_codePage = 65001;
    EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(cancelled.m_codePage, 65001);

    // Any other code page adds nothing and becomes -1.
    choosers.push(scripted_dialogs::file_script{{}, true});
    CORVAFileDialog other(1);
    other.m_codePage = 932;
    // The run is cancelled and its answer does not matter: an unknown code page turns into -1
    // without an OK.
    other.DoModal();
    EXPECT_EQ(other.m_codePage, -1);
    EXPECT_TRUE(choosers.file_runs()[2].controls.empty());
}

TEST_F(FileDialogsTest, TheDefaultExtensionIsAppendedUnlessThePathEndsInItInAnyCase)
{
    // A typed extension that the filter list offers stays (it chooses the type); a name without
    // one gets the chosen filter's extension.
    const wchar_t *both = L"KMZ files (*.kmz)|*.kmz|KML files (*.kml)|*.kml|";
    // Each row is one run: the name typed, the extra flags, the default extension, the filter
    // list, the filter chosen (counted from 1, with 0 where there is no list) and the name that
    // must come back. "data.txt" appears with 0x1 and 0x0 to show that the extra flag turns the
    // appending on. "marks.v2.txt" under filter 2 gets ".kml" although the default is "kmz", while
    // "marks-saved.kml" gets ".kmz" added when the list does not offer KML.
    struct row
    {
        const wchar_t *typed;
        uint32_t extra;
        const wchar_t *default_extension;
        const wchar_t *filter;
        int chosen_filter;
        const char *expected;
    } rows[] = {
        {L"data", 0x1, L"csv", nullptr, 0, "data.csv"},
        {L"DATA.CSV", 0x1, L"csv", nullptr, 0, "DATA.CSV"},
        {L"data.txt", 0x1, L"csv", nullptr, 0, "data.txt.csv"},
        {L"data.txt", 0x0, L"csv", nullptr, 0, "data.txt"},
        {L"marks-saved.kml", 0x1, L"kmz", both, 1, "marks-saved.kml"},
        {L"marks-saved.KML", 0x1, L"kmz", both, 1, "marks-saved.KML"},
        {L"marks-saved.kml", 0x1, L"kmz", L"KMZ files (*.kmz)|*.kmz|", 1, "marks-saved.kml.kmz"},
        {L"marks.v2.txt", 0x1, L"kmz", both, 2, "marks.v2.txt.kml"},
    };
    for (const row &r : rows)
    {
        // Names the row in a failure message, as the checks in the loop are the same for all rows.
        SCOPED_TRACE(r.expected);
        scripted_dialogs::file_attempt typed;
        typed.folder = at("");
        typed.typed_name = r.typed;
        typed.filter_index = r.chosen_filter;
        choosers.push(scripted_dialogs::file_script{{typed}, false});
        CORVAFileDialogEx dialog(0, r.default_extension, nullptr, r.filter, r.extra);
        ASSERT_EQ(dialog.DoModal(), platform::IDOK);
        // A typed name is joined to its folder with a backslash, while the folder part keeps its
        // slashes.
        EXPECT_EQ(std::wstring(dialog.GetPathName().c_str()), at("") + L"\\" + files_test::wide(r.expected));
    }
    // No file with one of these names was made in the scratch folder, so there is nothing to ask
    // about.
    EXPECT_TRUE(box_recorder::boxes().empty());
}

TEST_F(FileDialogsTest, TheOverwriteQuestionIsAskedUnderTheFinalName)
{
    // The file on disk has the extension and the typed name "data" does not, so a question about
    // the typed name would find no file to overwrite.
    files_test::write_file(scratch.path() + "/data.csv", "x");
    const std::wstring final_name = at("") + L"\\data.csv";

    // The chooser's own question is off (it would ask about "data"); ours asks text 48 with the
    // final path. No keeps the chooser open for the next try, Yes closes it with OK.
    scripted_dialogs::file_attempt typed;
    typed.folder = at("");
    typed.typed_name = L"data";
    choosers.push(scripted_dialogs::file_script{{typed, typed}, false});
    // The answers are used in order: No turns down the first attempt, and Yes accepts the second.
    boxes.answer({platform::IDNO, platform::IDYES});
    CORVAFileDialogEx dialog(0, L"csv", nullptr, nullptr, CORVAFileDialogEx::kAppendExtension);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(choosers.file_runs()[0].flags & platform::OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(dialog.GetExtraFlags(), 0x3u);
    ASSERT_EQ(box_recorder::boxes().size(), 2u);
    EXPECT_EQ(box_recorder::boxes()[0].text, text(48, final_name));
    EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(std::wstring(dialog.GetPathName().c_str()), final_name);

    // Two tries both answered No: the chooser is cancelled in the end.
    choosers.push(scripted_dialogs::file_script{{typed, typed}, false});
    // Both attempts are used up by the refusals. Although the script itself does not cancel, no
    // accepted path is left and the run ends as a cancel.
    boxes.answer({platform::IDNO, platform::IDNO});
    CORVAFileDialogEx refused(0, L"csv", nullptr, nullptr, CORVAFileDialogEx::kAppendExtension);
    EXPECT_EQ(refused.DoModal(), platform::IDCANCEL);

    // Without the extra flag the chooser keeps its own question and ours is not asked.
    box_recorder::boxes().clear();
    choosers.push(scripted_dialogs::file_script{{typed}, false});
    CORVAFileDialogEx plain(0, L"csv", nullptr, nullptr, 0);
    EXPECT_EQ(plain.DoModal(), platform::IDOK);
    // This is the third run on the same recorder, hence index 2.
    EXPECT_NE(choosers.file_runs()[2].flags & platform::OFN_OVERWRITEPROMPT, 0u);
    EXPECT_TRUE(box_recorder::boxes().empty());
}

TEST_F(FileDialogsTest, AMultipleSelectionComesBackInOrderAndItsFolderIsKept)
{
    // Both folders must exist: "start" because a missing folder is not passed on as the initial
    // one, and "in" as the folder of the chosen names. The csv files themselves are not created.
    ASSERT_EQ(::mkdir((scratch.path() + "/in").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((scratch.path() + "/start").c_str(), 0700), 0);
    scripted_dialogs::file_attempt many;
    many.chosen = {at("in/c.csv"), at("in/a.csv"), at("in/b.csv")};
    choosers.push(scripted_dialogs::file_script{{many}, false});
    // The flags an open dialog asks with by default, with multiple selection added.
    CORVAFileDialog dialog(1, nullptr, nullptr, nullptr, 0x80180C | platform::OFN_ALLOWMULTISELECT);
    // This argument goes both ways: it enters as the start folder and after OK holds the folder of
    // the selection.
    pathname folder(at("start").c_str());
    ASSERT_EQ(dialog.DoModal(folder), platform::IDOK);
    EXPECT_EQ(choosers.file_runs()[0].initial_folder, at("start"));
    std::list<pathname> files;
    ASSERT_TRUE(dialog.GetFiles(files));
    ASSERT_EQ(files.size(), 3u);
    auto it = files.begin();
    // The names were chosen as c, a, b, so a sorted list would fail here.
    EXPECT_EQ(std::wstring((it++)->c_str()), at("in/c.csv"));
    EXPECT_EQ(std::wstring((it++)->c_str()), at("in/a.csv"));
    EXPECT_EQ(std::wstring((it++)->c_str()), at("in/b.csv"));
    // With several files selected, the single path is the first one chosen.
    EXPECT_EQ(std::wstring(dialog.GetPathName().c_str()), at("in/c.csv"));
    EXPECT_EQ(std::wstring(folder.c_str()), at("in"));

    // A folder that is not there is not the initial one, and a cancelled run leaves it alone.
    choosers.push(scripted_dialogs::file_script{{}, true});
    CORVAFileDialog cancelled(1);
    pathname missing(at("gone").c_str());
    EXPECT_EQ(cancelled.DoModal(missing), platform::IDCANCEL);
    EXPECT_EQ(choosers.file_runs()[1].initial_folder, L"");
    EXPECT_EQ(std::wstring(missing.c_str()), at("gone"));
    // The list still holds the three files of the first dialog. After a cancelled run GetFiles
    // must succeed and leave it empty, not append to it or keep the old names.
    EXPECT_TRUE(cancelled.GetFiles(files));
    EXPECT_TRUE(files.empty());
}

TEST_F(FileDialogsTest, AddedButtonsReachTheCallbackWhichMayCloseTheDialog)
{
    scripted_dialogs::file_attempt press;
    // The button is pressed before the file is chosen, so the script would end in OK with x.txt if
    // the callback did not close the dialog.
    press.buttons = {5};
    press.chosen = {at("x.txt")};
    choosers.push(scripted_dialogs::file_script{{press}, false});
    CORVAFileDialog dialog(1);
    // The first generated id is 2, the same number the encoding group gets, which keeps it apart
    // from the encoding combo's 1.
    const unsigned id = dialog.GenerateControlId();
    EXPECT_EQ(id, 2u);
    dialog.AddPushButton(5, L"Options");
    std::vector<uint32_t> pressed;
    // The lambda holds references to dialog and pressed, so both must live until DoModal returns.
    dialog.m_onButtonClicked = [&](uint32_t button)
    {
        pressed.push_back(button);
        // Closing with false makes the run a cancel, and the file chosen in the script is not
        // taken over.
        dialog.Close(false);
    };
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(pressed, std::vector<uint32_t>{5});
    EXPECT_TRUE(dialog.GetPathName().empty());
}

// ---- folder picker ----

class RefusingCheck final : public IORVACheckFolderSelectable
{
public:
    // Records the question before refusing it, so a test can check which folders were asked about
    // and in what order.
    bool ok(const pathname &folder) override
    {
        asked.emplace_back(folder.c_str());
        return false;
    }
    std::vector<std::wstring> asked;
};

TEST_F(FileDialogsTest, NewFolderWithoutSelectionOrNameAsksForANameAndMakesNothing)
{
    scripted_dialogs::folder_script script;
    // The user cancels after pressing the button, so an OK could come from nothing but the
    // new-folder command.
    script.ok = false;
    script.current_folder = at("");
    script.buttons = {1};
    choosers.push(script);
    // The last argument asks for the new-folder button. The flags given as 0xFFFFFFFF are not used
    // as they stand: GetFlags returns 0x800008 below.
    CORVAFolderPickerDialog picker(at("").c_str(), 0xFFFFFFFF, nullptr, nullptr, true);
    EXPECT_EQ(picker.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(picker.GetFlags(), 0x800008u);
    ASSERT_EQ(choosers.folder_runs().size(), 1u);
    ASSERT_EQ(choosers.folder_runs()[0].controls.size(), 1u);
    EXPECT_EQ(choosers.folder_runs()[0].controls[0].id, 1u);
    EXPECT_EQ(choosers.folder_runs()[0].controls[0].label, text(364));
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, text(365));
    EXPECT_EQ(box_recorder::boxes()[0].type, platform::MB_ICONEXCLAMATION);
    EXPECT_TRUE(picker.GetPathName().empty());

    // Without the flag there is no button.
    choosers.push(scripted_dialogs::folder_script{true, at("")});
    CORVAFolderPickerDialog plain(at("").c_str(), 0, nullptr, nullptr, false);
    EXPECT_EQ(plain.DoModal(), platform::IDOK);
    EXPECT_TRUE(choosers.folder_runs()[1].controls.empty());
    EXPECT_EQ(std::wstring(plain.GetPathName().c_str()), at(""));
}

TEST_F(FileDialogsTest, ATypedNewFolderIsMadeWithItsParentsAndChosen)
{
    scripted_dialogs::folder_script script;
    script.ok = false;
    script.current_folder = at("");
    script.typed_name = L"sub/new";
    script.buttons = {1};
    choosers.push(script);
    CORVAFolderPickerDialog picker(at("").c_str(), 0xFFFFFFFF, nullptr, nullptr, true);
    // The script ends in a cancel, so this OK comes from the picker closing itself once the folder
    // is made.
    EXPECT_EQ(picker.DoModal(), platform::IDOK);
    EXPECT_TRUE(is_folder(at("sub/new")));
    // The typed part keeps its slash behind the joining backslash, while on disk the folder is
    // found under sub/new.
    EXPECT_EQ(std::wstring(picker.GetPathName().c_str()), at("") + L"\\sub/new");
    EXPECT_TRUE(box_recorder::boxes().empty());
}

TEST_F(FileDialogsTest, ANewFolderThatCannotBeMadeShowsWhy)
{
    // An ordinary file takes the name, so no folder "plain" can be made, nor one below it.
    files_test::write_file(scratch.path() + "/plain", "x");
    scripted_dialogs::folder_script script;
    script.ok = false;
    script.current_folder = at("");
    script.typed_name = L"plain";
    script.buttons = {1};
    choosers.push(script);
    // A name under a file cannot be made for any other reason: text 51.
    script.typed_name = L"plain/below";
    choosers.push(script);
    CORVAFolderPickerDialog picker(at("").c_str(), 0xFFFFFFFF, nullptr, nullptr, true);
    // The same picker runs twice and each run takes the next script: first "plain", then
    // "plain/below".
    EXPECT_EQ(picker.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(picker.DoModal(), platform::IDCANCEL);
    ASSERT_EQ(box_recorder::boxes().size(), 2u);
    // A name already taken by a file has its own text, 52, which carries the full path just as 51
    // does.
    EXPECT_EQ(box_recorder::boxes()[0].text, text(52, at("") + L"\\plain"));
    EXPECT_EQ(box_recorder::boxes()[1].text, text(51, at("") + L"\\plain/below"));
}

TEST_F(FileDialogsTest, AFolderTheCheckRefusesKeepsThePickerOpenAndAMadeOneStays)
{
    RefusingCheck check;
    // The new folder is made, refused, and the picker stays open; the user then picks another
    // folder, refused too, so the picker opens again at that folder, where the user cancels.
    scripted_dialogs::folder_script make;
    make.ok = true;
    make.folder = at("");
    // No name is typed here; the new folder's path comes from the selection, which does not exist
    // yet.
    make.selection = at("made");
    make.buttons = {1};
    choosers.push(make);
    choosers.push(scripted_dialogs::folder_script{false, L""});
    CORVAFolderPickerDialog picker(at("").c_str(), 0xFFFFFFFF, nullptr, &check, true);
    EXPECT_EQ(picker.DoModal(), platform::IDCANCEL);
    // The refusal does not undo the making: the folder stays on disk.
    EXPECT_TRUE(is_folder(at("made")));
    const std::vector<std::wstring> asked = {at("made"), at("")};
    // Each folder is asked about once, the new one first and then the one the user confirmed with
    // OK.
    EXPECT_EQ(check.asked, asked);
    ASSERT_EQ(choosers.folder_runs().size(), 2u);
    EXPECT_EQ(choosers.folder_runs()[1].initial_folder, at(""));
    // Neither refused folder may be left behind as the result.
    EXPECT_TRUE(picker.GetPathName().empty());
}
} // namespace
} // namespace ORVA
