// Folder and file browsing with scripted choosers, message boxes answered through the kernel's
// hook, and real folders under a private scratch folder; the UTM zone through a scripted modal run
// of the numeric input dialog.
#include "dialog_picture.h"
#include "exchange_fixture.h"

#include <orva/ui/browse.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <platform/ui/common_dialogs.h>
#include <platform/ui/controls.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ORVA
{
namespace
{
using exchange_test::box_recorder;
using platform::ui::scripted_dialogs;
using platform::ui::window_table;

constexpr int kPathEdit = 3001;

class BrowseTest : public ::testing::Test
{
protected:
    window_table table;
    box_recorder boxes;
    scripted_dialogs choosers;
    platform_test::scratch_folder scratch;
    CWnd dialog;
    CEdit edit;

    void SetUp() override
    {
        ASSERT_TRUE(exchange_test::load_english_texts());
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_TRUE(dialog.CreateEx(0, platform::ui::DIALOG_CLASS, L"paths",
                                    platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr,
                                    0));
        ASSERT_TRUE(edit.Create(platform::WS_VISIBLE, RECT{0, 0, 200, 20}, &dialog, kPathEdit));
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // A path under the scratch folder.
    pathname at(const std::string &relative) const
    {
        return pathname(files_test::wide(scratch.path() + (relative.empty() ? "" : "/" + relative)).c_str());
    }
    void make_folder(const std::string &relative)
    {
        ASSERT_EQ(::mkdir((scratch.path() + "/" + relative).c_str(), 0700), 0);
    }
    std::wstring edit_text() { return table.get_window_text(edit.m_hWnd); }
    std::wstring text(unsigned id, const wchar_t *argument)
    {
        return view_resource_mgr().formatString(id, argument).GetString();
    }
};

TEST_F(BrowseTest, AFolderThatMustExistIsAskedForOrCreated)
{
    files_test::write_file(scratch.path() + "/plain.txt", "x");
    make_folder("good");

    // A file in place of the folder: message 52, then the browser, whose folder is taken.
    pathname folder = at("plain.txt");
    choosers.push(scripted_dialogs::folder_script{true, at("good").c_str()});
    EXPECT_TRUE(ORVASelectSpecificFolder(folder, L"data folder", nullptr, &dialog));
    EXPECT_STREQ(folder.c_str(), at("good").c_str());
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, text(52, at("plain.txt")));
    EXPECT_EQ(box_recorder::boxes()[0].type, 0x31u);
    ASSERT_EQ(choosers.folder_runs().size(), 1u);
    EXPECT_EQ(choosers.folder_runs()[0].title, L"Select the data folder");
    EXPECT_EQ(choosers.folder_runs()[0].initial_folder, at("plain.txt").c_str());
    EXPECT_EQ(choosers.folder_runs()[0].flags, 0x800008u);
    EXPECT_EQ(choosers.folder_runs()[0].owner, dialog.m_hWnd);

    // Yes to message 50 creates the folder with its parents, without the browser.
    box_recorder::boxes().clear();
    boxes.answer({platform::IDYES});
    folder = at("new/sub");
    EXPECT_TRUE(ORVASelectSpecificFolder(folder, L"data folder", nullptr, &dialog));
    EXPECT_TRUE(at("new/sub").is_directory());
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_EQ(box_recorder::boxes()[0].text, text(50, at("new/sub")));
    EXPECT_EQ(box_recorder::boxes()[0].type, 0x23u);
    EXPECT_EQ(choosers.folder_runs().size(), 1u);

    // No browses; a cancelled browser ends with false. Cancel ends at once.
    box_recorder::boxes().clear();
    boxes.answer({platform::IDNO});
    folder = at("missing");
    EXPECT_FALSE(ORVASelectSpecificFolder(folder, L"data folder", nullptr, &dialog));
    EXPECT_EQ(choosers.folder_runs().size(), 2u);
    EXPECT_FALSE(at("missing").exists());
    boxes.answer({platform::IDCANCEL});
    folder = pathname();
    EXPECT_FALSE(ORVASelectSpecificFolder(folder, L"data folder", nullptr, &dialog));
    EXPECT_EQ(box_recorder::boxes().back().text, text(49, L"data folder"));
    EXPECT_EQ(choosers.folder_runs().size(), 2u);

    // A folder that cannot be made: message 53, then the browser.
    box_recorder::boxes().clear();
    boxes.answer({platform::IDYES, platform::IDOK});
    choosers.push(scripted_dialogs::folder_script{true, at("good").c_str()});
    folder = at("plain.txt/below");
    EXPECT_TRUE(ORVASelectSpecificFolder(folder, L"data folder", nullptr, &dialog));
    ASSERT_EQ(box_recorder::boxes().size(), 2u);
    EXPECT_EQ(box_recorder::boxes()[1].text, text(53, at("plain.txt/below")));
    EXPECT_STREQ(folder.c_str(), at("good").c_str());
}

TEST_F(BrowseTest, TheEditChangesOnlyForAnotherFolder)
{
    make_folder("Data");
    make_folder("other");
    const std::wstring shown = at("Data").c_str();
    edit.SetWindowText((L"  " + shown + L" ").c_str());

    // The same folder in other case and with the other separator is no change.
    std::wstring same = shown;
    for (wchar_t &c : same)
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(c));
    choosers.push(scripted_dialogs::folder_script{true, same});
    EXPECT_FALSE(ORVABrowseFolder(&dialog, kPathEdit, L"Folder", nullptr, pathname(), true));
    EXPECT_EQ(edit_text(), L"  " + shown + L" ");
    ASSERT_EQ(choosers.folder_runs().size(), 1u);
    EXPECT_EQ(choosers.folder_runs()[0].initial_folder, shown);
    EXPECT_EQ(choosers.folder_runs()[0].title, L"Folder");

    choosers.push(scripted_dialogs::folder_script{true, at("other").c_str()});
    EXPECT_TRUE(ORVABrowseFolder(&dialog, kPathEdit, L"Folder", nullptr, pathname(), true));
    EXPECT_EQ(edit_text(), at("other").c_str());

    // An empty edit starts at the default folder; cancelling leaves the edit.
    edit.SetWindowText(L"");
    choosers.push(scripted_dialogs::folder_script{false, L""});
    EXPECT_FALSE(ORVABrowseFolder(&dialog, kPathEdit, L"Folder", nullptr, at("Data"), false));
    EXPECT_EQ(choosers.folder_runs().back().initial_folder, shown);
    EXPECT_EQ(edit_text(), L"");
}

TEST_F(BrowseTest, ThePickerAsksTheCheckBeforeItAcceptsAFolder)
{
    make_folder("full");
    make_folder("empty");
    files_test::write_file(scratch.path() + "/full/result.csv", "old");

    CORVACheckOverwriteFolder any(L"");
    EXPECT_FALSE(any.ok(pathname()));
    EXPECT_TRUE(any.ok(at("full")));

    // An existing file is overwritten only when the user agrees: No refuses the folder, so the
    // picker stays open and the next choice is taken.
    CORVACheckOverwriteFolder check(L"result.csv");
    boxes.answer({platform::IDNO});
    choosers.push(scripted_dialogs::folder_script{true, at("full").c_str()});
    choosers.push(scripted_dialogs::folder_script{true, at("empty").c_str()});
    const pathname chosen = ORVABrowseFolder(&dialog, at("").c_str(), L"Export to", &check, false);
    EXPECT_STREQ(chosen.c_str(), at("empty").c_str());
    ASSERT_EQ(choosers.folder_runs().size(), 2u);
    EXPECT_EQ(choosers.folder_runs()[1].initial_folder, at("full").c_str());
    ASSERT_EQ(box_recorder::boxes().size(), 1u);
    EXPECT_NE(box_recorder::boxes()[0].text.find(L"result.csv"), std::wstring::npos);
}

TEST_F(BrowseTest, TheFileDialogStartsAtTheEditsPath)
{
    make_folder("in");
    files_test::write_file(scratch.path() + "/in/a.csv", "1");
    const pathname base = at("");

    // An edit naming a folder opens the dialog there with no file name.
    edit.SetWindowText(L" in ");
    choosers.push(scripted_dialogs::file_script{{{.chosen = {at("in/a.csv").c_str()}}}});
    EXPECT_TRUE(ORVABrowseFileName(&dialog, kPathEdit, true, L"csv",
                                   L"CSV files (*.csv)|*.csv|All files (*.*)|*.*||", base, 0xFFFFFFFF, true));
    ASSERT_EQ(choosers.file_runs().size(), 1u);
    const platform::ui::file_dialog_run &run = choosers.file_runs()[0];
    EXPECT_EQ(run.initial_folder, std::wstring(at("in").c_str()) + L"\\");
    EXPECT_EQ(run.file_name, L"");
    EXPECT_EQ(run.flags, 0x80180Cu);
    EXPECT_FALSE(run.save);
    ASSERT_EQ(run.filters.size(), 2u);
    EXPECT_EQ(run.filters[1].patterns, L"*.*");
    EXPECT_EQ(run.default_extension, L"csv");
    // With relative the edit receives the path relative to the base.
    EXPECT_EQ(edit_text(), L"in/a.csv");

    // A file's path splits into folder and name; saving has its own defaults; without relative
    // the full path comes back.
    choosers.push(scripted_dialogs::file_script{{{.chosen = {at("in/b.csv").c_str()}}}});
    EXPECT_TRUE(ORVABrowseFileName(&dialog, kPathEdit, false, L"csv", L"", base, 0xFFFFFFFF, false));
    EXPECT_EQ(choosers.file_runs()[1].initial_folder, std::wstring(at("in").c_str()) + L"\\");
    EXPECT_EQ(choosers.file_runs()[1].file_name, L"a.csv");
    EXPECT_EQ(choosers.file_runs()[1].flags, 0x80080Eu);
    EXPECT_TRUE(choosers.file_runs()[1].save);
    EXPECT_EQ(edit_text(), at("in/b.csv").c_str());

    // An empty edit starts at the base; cancelling leaves the edit.
    edit.SetWindowText(L"");
    choosers.push(scripted_dialogs::file_script{{}, true});
    EXPECT_FALSE(ORVABrowseFileName(&dialog, kPathEdit, true, nullptr, nullptr, base, 0x1000, false));
    EXPECT_EQ(choosers.file_runs()[2].initial_folder, base.c_str());
    // The process folder is never changed, whatever the caller's flags say.
    EXPECT_EQ(choosers.file_runs()[2].flags, 0x1000u | platform::OFN_NOCHANGEDIR);
    EXPECT_EQ(edit_text(), L"");
}

TEST_F(BrowseTest, TheUtmZoneIsAskedThroughAScriptedNumericInput)
{
    auto field = [&](HWND dlg) { return table.child_by_id(dlg, CORVANumericInputDialog::kEditId); };
    auto type = [&](HWND dlg, const wchar_t *typed)
    {
        HWND edit_field = field(dlg);
        table.send(edit_field, platform::EM_SETSEL, 0, -1);
        table.model_as<platform::ui::edit_model>(edit_field)->type(table, typed);
        // The delayed update of OK's state runs before the user can click.
        table.run_waiting();
    };
    auto click = [&](HWND dlg, int id) { table.send(table.child_by_id(dlg, id), platform::BM_CLICK, 0, 0); };

    std::wstring caption, label, initial;
    table.set_modal_script(
        {[&](HWND dlg)
         {
             caption = table.stored_text(dlg);
             label = table.stored_text(table.child_by_id(dlg, CORVANumericInputDialog::kLabelId));
             initial = table.get_window_text(field(dlg));
             type(dlg, L"33");
             EXPECT_FALSE(
                 exchange_test::write_dialog_picture(table, dlg, "BrowseTest.UtmZoneDialog").empty());
             click(dlg, platform::IDOK);
         }});
    EXPECT_EQ(GetUtmZone(0, &dialog), 33u);
    EXPECT_EQ(caption, L"UTM zone");
    EXPECT_EQ(label, L"Zone (1-60)");
    EXPECT_EQ(initial, L"");

    // The field takes digits only; a zone outside 1 to 60 keeps the dialog open; Cancel gives 0.
    size_t beeps = 0;
    table.set_modal_script({[&](HWND dlg)
                            {
                                initial = table.get_window_text(field(dlg));
                                const size_t before = table.beeps().size();
                                type(dlg, L"-6a1");
                                beeps = table.beeps().size() - before;
                                click(dlg, platform::IDOK);
                                EXPECT_TRUE(table.in_modal_loop(dlg));
                            },
                            [&](HWND dlg)
                            {
                                type(dlg, L"5");
                                click(dlg, platform::IDOK);
                            }});
    EXPECT_EQ(GetUtmZone(12, &dialog), 5u);
    EXPECT_EQ(initial, L"12");
    EXPECT_EQ(beeps, 2u);
    table.set_modal_script({[&](HWND dlg) { click(dlg, platform::IDCANCEL); }});
    EXPECT_EQ(GetUtmZone(12, &dialog), 0u);
}
} // namespace
} // namespace ORVA
