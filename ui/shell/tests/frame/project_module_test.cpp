// The project module on the headless frame with a test module whose projects are ".tprj" files:
// new, open, save, save as with a folder of its own, import and the recent projects through
// captured dialogs; the question before a modified project goes; the proposed name; dropped
// files; the enabling of the commands; and the project pane's picture.
#include "frame_fixture.h"

#include "../project_fixture.h"
#include "../project_test_module.h"
#include "../tree_picture.h"

#include <orva/ui/project_module.h>
#include <orva/ui/save_project_dialog.h>

#include <platform/ui/common_dialogs.h>

#include <filesystem>

namespace ORVA::shell_tests
{
namespace
{
namespace fs = std::filesystem;
using project_test::kFirstRecent;
using project_test::kLastRecent;
using project_test::kTreeId;
using project_test::module_project;
using project_test::captured_boxes;
using project_test::next_box_answer;

// Stands in for a menu or toolbar item when a test calls an OnUpdate handler itself: the handler's
// call of Enable lands in enabled, where the test reads it. The flag starts as false, and a record
// used for several handlers keeps the last answer until the next Enable.
struct enable_record final : CCmdUI
{
    void Enable(bool on) override { enabled = on; }
    bool enabled = false;
};

// Goes through the narrow string, which CStringW widens. The temporary CStringW lives until the
// end of the whole return expression, so the pointer from GetString is valid while the pathname is
// constructed.
pathname path_of(const fs::path &p)
{
    return pathname(CStringW(p.string().c_str()).GetString());
}

// Each test gets a frame with one project module, whose save and open folders lie in a scratch
// folder. A test sets the answers first, through script_save_dialog, a scripted file chooser or
// next_box_answer, and then calls the module's command, because the dialogs run inside that call.
class ProjectModuleTest : public FrameTest
{
protected:
    // The module is added and loaded before open(), so that it is there when the frame is made. A
    // failed ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        FrameTest::SetUp();
        module = new project_test::project_module(mgr);
        mgr.add_module(module);
        module->OnLoadModule();
        ASSERT_TRUE(open());
        module->save_folder = path_of(root.path());
        module->open_folder = path_of(root.path());
    }
    // The save-project dialog answered with a name and a folder.
    void script_save_dialog(const std::wstring &name, const std::wstring &place)
    {
        // The script runs only when the dialog opens, after this function has returned, so name
        // and place are captured by value. The click on OK comes last because it ends the dialog
        // with the texts set before it.
        table.set_modal_script({[this, name, place](platform::HWND dialog) {
            table.set_window_text(table.child_by_id(dialog, IDC_SAVE_PROJECT_NAME), name);
            table.set_window_text(table.child_by_id(dialog, IDC_SAVE_PROJECT_PLACE), place);
            table.send(table.child_by_id(dialog, platform::IDOK), platform::BM_CLICK);
        }});
    }
    // A saved project file with one layer, made by the module's own save as.
    pathname saved_project(const std::string &name)
    {
        // The layer goes into whatever project is current, and nothing is reset between calls. A
        // test that wants to start empty calls OnProjectNew after this.
        module->project()->add_layer(L"Rivers");
        fs::create_directories(root.at("saved"));
        // The name is widened character by character, which is right for plain ASCII names.
        script_save_dialog(std::wstring(name.begin(), name.end()), CStringW(root.at("saved").string().c_str()).GetString());
        // An EXPECT, since ASSERT needs a function that returns void. The path is returned even
        // when the save failed.
        EXPECT_TRUE(module->SaveAsProject());
        // Save as puts the file into a folder named like the project: "A" gives saved/A/A.tprj
        // below the scratch folder.
        return path_of(root.at("saved") / name / (name + ".tprj"));
    }

    project_test::capture_boxes boxes;
    project_test::scratch_folder root;
    // Handed to the manager in SetUp and never deleted by the fixture.
    project_test::project_module *module = nullptr;
};

TEST_F(ProjectModuleTest, CreationMakesThePaneAndANewProject)
{
    ASSERT_NE(module->ActiveProject(), nullptr);
    EXPECT_EQ(module->project()->Name(), L"New project");
    // The project works on the module's own tree, not on one it makes itself, so RefreshTree below
    // fills the tree in the pane.
    EXPECT_EQ(module->project()->ProjectTree(), &module->Tree());
    ASSERT_NE(module->Pane().m_hWnd, nullptr);
    EXPECT_EQ(module->Tree().GetDlgCtrlID(), static_cast<int>(kTreeId));
    EXPECT_EQ(module->RecentProjects().first_id(), kFirstRecent);
    EXPECT_EQ(module->RecentProjects().maximum(), 4u);
    // The style is masked with the value it is compared to: all these bits must be set, and other
    // bits are ignored.
    EXPECT_EQ(table.style(module->Pane().m_hWnd) & 0x56000000u, 0x56000000u);
    module->project()->add_layer(L"Rivers");
    // One visible and one hidden layer, so that the picture shows both check states.
    module->project()->add_layer(L"Roads")->SetVisible(false);
    module->project()->RefreshTree();
    pump();
    // The core's tree does not paint itself: its rows are drawn as the user would see them.
    CRect client;
    module->Tree().GetClientRect(&client);
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateWindowDC(module->Tree().m_hWnd));
    dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    tree_picture::draw_tree(dc, module->Tree(), client.Width(), client.Height());
    // Drawing may still be queued; it has to reach the window's pixels before the picture is
    // written from them.
    platform::ui::GdiFlush();
    EXPECT_TRUE(write_window_png(table, module->Pane().host_window()->m_hWnd, "ProjectModuleTest.Pane"));
}

TEST_F(ProjectModuleTest, SuffixesMatchAtTheEndIgnoringCaseAndNeedAName)
{
    struct row
    {
        const wchar_t *file;
        bool match;
    };
    // Finding ".tprj" somewhere in the path is not enough: "a.tprj.bak" fails because more follows
    // it. The bare ".tprj" has no name in front, and "tprj" has no dot.
    for (const row &r : {row{L"/p/a.tprj", true}, row{L"/p/A.TPRJ", true}, row{L"/p/a.tprjx", true},
                         row{L".tprj", false}, row{L"/p/a.tprj.bak", false}, row{L"/p/tprj", false}})
        EXPECT_EQ(module->MatchProjectSuffix(r.file), r.match) << CStringW(r.file).GetString();
}

TEST_F(ProjectModuleTest, NewProjectNamesAvoidTheFoldersOfTheSaveFolder)
{
    fs::create_directories(root.at("New project"));
    fs::create_directories(root.at("New project2"));
    fs::create_directories(root.at("New project x"));
    // "New project" is taken and so is "New project2", the first numbered name, which leaves 3.
    // The folder "New project x" does not count as a numbered one.
    EXPECT_EQ(module->GetSaveName(), L"New project3");
    fs::remove_all(root.at("New project"));
    fs::remove_all(root.at("New project2"));
    fs::create_directories(root.at("New projects"));
    // Only an equal folder name blocks a proposal: "New projects" merely begins with the proposed
    // name, so the plain name is free again.
    EXPECT_EQ(module->GetSaveName(), L"New project");
}

TEST_F(ProjectModuleTest, SaveAsMakesAFolderOfItsOwn)
{
    fs::create_directories(root.at("p"));
    script_save_dialog(L"A", CStringW(root.at("p").string().c_str()).GetString());
    ASSERT_TRUE(module->SaveAsProject());
    // The dialog's place is the parent folder: the name is used twice, for the new folder and for
    // the file in it.
    EXPECT_TRUE(fs::is_regular_file(root.at("p") / "A" / "A.tprj"));
    EXPECT_EQ(module->RecentProjects().size(), 1u);
    EXPECT_EQ(module->project()->Name(), L"A");
    // A saved project with a file name proposes its own name.
    EXPECT_EQ(module->GetSaveName(), L"A");

    // A folder that cannot be made is reported with its path.
    root.write("file", "x");
    // The chosen place is a regular file, so no folder "B" can be made below it and save as has to
    // fail.
    script_save_dialog(L"B", CStringW(root.at("file").string().c_str()).GetString());
    EXPECT_FALSE(module->SaveAsProject());
    ASSERT_EQ(captured_boxes().size(), 1u);
    // A position of 0 means that the text begins with these words. The path stands between them
    // and the ending checked next, so the test need not know the scratch folder's full name.
    EXPECT_EQ(captured_boxes()[0].text.find(L"The folder "), 0u);
    EXPECT_NE(captured_boxes()[0].text.find(L"B could not be created."), std::wstring::npos);
}

TEST_F(ProjectModuleTest, SaveGoesThroughSaveAsWhenTheProjectAsksForIt)
{
    // This save as gives the project a file name, which lets the plain save below write without a
    // dialog.
    const pathname file = saved_project("A");
    module->project()->add_layer(L"Roads");
    module->OnProjectSave();
    EXPECT_FALSE(module->project()->IsModified()) << "saved under its file name";
    // saved_project's script was used up by its own save as, and the plain save has left none
    // waiting.
    EXPECT_FALSE(table.modal_script_pending());

    // Set before the file is opened again, so that the project loaded next is one that asks for
    // save as. The same OnProjectSave then runs the dialog and writes to the new place, although
    // the project has a file name.
    module->save_as_needed = true;
    ASSERT_TRUE(module->OpenProject(file, true));
    fs::create_directories(root.at("q"));
    script_save_dialog(L"C", CStringW(root.at("q").string().c_str()).GetString());
    module->OnProjectSave();
    EXPECT_TRUE(fs::is_regular_file(root.at("q") / "C" / "C.tprj"));
}

TEST_F(ProjectModuleTest, OpenThroughTheFileDialogAndTheRecentList)
{
    const pathname file = saved_project("Open me");
    // Leaves the saved project, so that the name checked after the open can only come from the
    // file. No question comes up here, as the project was just saved.
    module->OnProjectNew();
    EXPECT_EQ(module->project()->Name(), L"New project");
    platform::ui::scripted_dialogs chooser;
    platform::ui::scripted_dialogs::file_attempt pick;
    pick.chosen = {std::wstring(file.c_str())};
    // The chooser has to exist and hold its script before OnProjectOpen runs the file dialog.
    chooser.push(platform::ui::scripted_dialogs::file_script{{pick}, false});
    module->OnProjectOpen();
    ASSERT_EQ(chooser.file_runs().size(), 1u);
    EXPECT_EQ(module->project()->Name(), L"Open me");
    EXPECT_EQ(module->project()->layers.size(), 1u);

    // The recent entry of a file that no longer loads goes from the list; the project stays.
    module->RecentProjects().Add(path_of(root.at("missing.tprj")));
    // The entry added last is at index 0, so kFirstRecent below means the missing file.
    ASSERT_EQ(module->RecentProjects().Get(0), path_of(root.at("missing.tprj")));
    const size_t before = module->RecentProjects().size();
    module->OnProjectMRU(kFirstRecent);
    EXPECT_EQ(module->RecentProjects().size(), before - 1);
    EXPECT_EQ(module->project()->Name(), L"Open me");

    // Entries enable while their index is below the list's size.
    enable_record cmd;
    // Ids count up from kFirstRecent, so the last entry in use has the id first + size - 1. With a
    // single entry that is kFirstRecent itself. One id further is past the end and must be
    // disabled.
    cmd.m_nID = kFirstRecent + static_cast<unsigned>(module->RecentProjects().size()) - 1;
    module->OnUpdateProjectMRU(&cmd);
    EXPECT_TRUE(cmd.enabled);
    cmd.m_nID += 1;
    module->OnUpdateProjectMRU(&cmd);
    EXPECT_FALSE(cmd.enabled);
    // With the missing file gone, index 0 is the saved project again and loads.
    module->OnProjectMRU(kFirstRecent);
    EXPECT_EQ(module->project()->Name(), L"Open me");
}

TEST_F(ProjectModuleTest, CancelInTheQuestionKeepsTheProjectAndRefusesTermination)
{
    module->project()->add_layer(L"Rivers");
    module_project *before = module->project();
    ASSERT_TRUE(before->IsModified());
    // The answer stays in force until it is set again: both the query and the new project below
    // are cancelled by it.
    next_box_answer() = platform::IDCANCEL;
    EXPECT_FALSE(module->OnQueryTerminate());
    module->OnProjectNew();
    // The same pointer, not just the same name: the project was not replaced by a fresh one.
    EXPECT_EQ(module->project(), before);
    ASSERT_EQ(captured_boxes().size(), 2u);
    EXPECT_EQ(captured_boxes()[0].text, L"Do you want to save the changes to New project?");
    EXPECT_EQ(captured_boxes()[0].type, static_cast<unsigned>(platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION));
    // No lets the frame go but saves nothing, so the project is still modified for the next
    // question.
    next_box_answer() = platform::IDNO;
    EXPECT_TRUE(module->OnQueryTerminate());
    // Yes with a save that is cancelled leaves it modified: no termination.
    next_box_answer() = platform::IDYES;
    // This project was never saved, so Yes leads to the save dialog, and its Cancel button is what
    // the script presses.
    table.set_modal_script({[this](platform::HWND dialog) {
        table.send(table.child_by_id(dialog, platform::IDCANCEL), platform::BM_CLICK);
    }});
    EXPECT_FALSE(module->OnQueryTerminate());
}

TEST_F(ProjectModuleTest, DroppedFilesOpenTheFirstProjectOnly)
{
    const pathname first = saved_project("First");
    const pathname second = saved_project("Second");
    // A new project has to be current, or the name could not show which file the drop opened.
    module->OnProjectNew();
    // A file of another kind stands first, so the module has to search the list and not just look
    // at its first entry.
    std::vector<CStringW> files = {CStringW(L"/tmp/notes.txt"), CStringW(first.c_str()), CStringW(second.c_str())};
    EXPECT_TRUE(module->OnDropFiles(files));
    EXPECT_EQ(module->project()->Name(), L"First");
    // The opened file is taken out of the list, and the others stay in their order for whoever
    // handles them next.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], L"/tmp/notes.txt");
    EXPECT_EQ(files[1], CStringW(second.c_str()));
    // Nothing of the project's kind: nothing taken.
    std::vector<CStringW> others = {CStringW(L"/tmp/a.csv")};
    // The result is true whether or not a file was taken; only the list tells the difference.
    EXPECT_TRUE(module->OnDropFiles(others));
    EXPECT_EQ(others.size(), 1u);
}

TEST_F(ProjectModuleTest, ImportAddsTheChosenItems)
{
    const pathname file = saved_project("Source");
    // Starts from an empty project, so the one layer counted at the end must come from the import.
    module->OnProjectNew();
    ASSERT_EQ(module->project()->layers.size(), 0u);
    table.set_modal_script({[this](platform::HWND dialog) {
        EXPECT_EQ(table.class_name(table.child_by_id(dialog, 3086)), L"SysTreeView32");
        EXPECT_FALSE(table.is_enabled(table.child_by_id(dialog, platform::IDOK))) << "nothing is checked at first";
        // The user checks the project's top item: everything below comes with it.
        const HWND tree = table.child_by_id(dialog, 3086);
        // The check is made by hand: the structure is filled as the tree would fill it and sent to
        // the dialog, which gets the tree's notifications as WM_NOTIFY.
        NMORVATREECHECK change;
        change.hdr.hwndFrom = tree;
        change.hdr.idFrom = 3086;
        change.hdr.code = ORVA_TVN_CHECKCHANGED;
        change.item = reinterpret_cast<HTREEITEM>(table.send(tree, platform::TVM_GETNEXTITEM, platform::TVGN_ROOT, 0));
        change.current = 0;
        change.check = true;
        // A failure here leaves only this lambda, and the click on OK below is then skipped.
        ASSERT_NE(change.item, nullptr);
        table.send(dialog, platform::WM_NOTIFY, 3086, reinterpret_cast<LPARAM>(&change));
        // The notification has been handled when send returns, so the button's new state can be
        // read at once.
        EXPECT_TRUE(table.is_enabled(table.child_by_id(dialog, platform::IDOK)));
        table.send(table.child_by_id(dialog, platform::IDOK), platform::BM_CLICK);
    }});
    platform::ui::scripted_dialogs chooser;
    platform::ui::scripted_dialogs::file_attempt pick;
    pick.chosen = {std::wstring(file.c_str())};
    chooser.push(platform::ui::scripted_dialogs::file_script{{pick}, false});
    module->OnProjectImport();
    ASSERT_EQ(chooser.file_runs().size(), 1u);
    EXPECT_EQ(chooser.file_runs()[0].title, L"Import project");
    EXPECT_EQ(module->project()->layers.size(), 1u);
}
TEST_F(ProjectModuleTest, RecentMenuPromptAndCommandStates)
{
    module->RecentProjects().Add(path_of(root.at("one.tprj")));
    module->RecentProjects().Add(path_of(root.at("two.tprj")));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(platform::MF_STRING, 40001, L"Open");
    menu.AppendMenu(platform::MF_STRING, kFirstRecent, L"(recent)");
    menu.AppendMenu(platform::MF_STRING, 40002, L"Exit");
    module->OnInitMenuPopup(&menu, 0, false);
    // Three items, less the placeholder, plus two recent projects make four. They take the
    // placeholder's position, with Exit after them.
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(1), kFirstRecent);
    EXPECT_EQ(menu.GetMenuItemID(2), kFirstRecent + 1);
    CStringW text;
    menu.GetMenuString(1, text, platform::MF_BYPOSITION);
    EXPECT_NE(text.Find(L"two.tprj"), -1) << "the latest first";
    // A system menu is left alone.
    module->OnInitMenuPopup(&menu, 0, true);
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    menu.DestroyMenu();

    CStringW prompt;
    // The list holds two entries, so this id belongs to none of them. The prompt depends on the id
    // range up to kLastRecent, not on the list's size.
    EXPECT_TRUE(module->GetMessageString(kFirstRecent + 2, prompt));
    EXPECT_FALSE(module->GetMessageString(kLastRecent + 1, prompt));

    // New, open and import follow CanDeleteItems, save its CanSaveProject.
    enable_record cmd;
    module->OnUpdateProjectNew(&cmd);
    EXPECT_TRUE(cmd.enabled);
    module->OnUpdateProjectImport(&cmd);
    EXPECT_TRUE(cmd.enabled);
    module->OnUpdateProjectSave(&cmd);
    // Compared with the project's own answer and not with a fixed value. The record still holds
    // true from the import, so an answer of false has to be written by the handler.
    EXPECT_EQ(cmd.enabled, module->project()->CanSaveProject());
}

TEST_F(ProjectModuleTest, ACheckInTheTreeSetsTheItemsVisibility)
{
    project_test::test_layer *layer = module->project()->add_layer(L"Rivers");
    module->project()->RefreshTree();
    const CORVATreeItem node = module->project()->FindNode(layer);
    ASSERT_TRUE(node);
    // The state numbers followed below: 2 for the visible layer, 1 once hidden, 5 when the hidden
    // layer is a radio item and 9 when it has no state.
    EXPECT_EQ(module->Tree().GetTreeItemState(node), 2);
    NMORVATREECHECK change;
    change.hdr.hwndFrom = module->Tree().m_hWnd;
    change.hdr.code = ORVA_TVN_CHECKCHANGED;
    change.item = node.m_hTreeItem;
    change.current = 1;
    change.check = false;
    // Starts at -1, so the 0 checked below must have been written by the handler.
    LRESULT result = -1;
    module->OnProjectTreeCheckStateChanged(&change.hdr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_EQ(module->Tree().GetTreeItemState(node), 1);
    // The flags change without a RefreshTree, and the next read already gives the new number: the
    // state is taken from the item, not from a stored copy.
    layer->radio = true;
    EXPECT_EQ(module->Tree().GetTreeItemState(node), 5);
    layer->has_state = false;
    EXPECT_EQ(module->Tree().GetTreeItemState(node), 9);
    // A double click on an item that does not take it lets the tree expand.
    module->Tree().SelectItem(node.m_hTreeItem);
    // The header names no item, so the handler has to go by the selection made just before.
    module->OnProjectTreeDblClk(&change.hdr, &result);
    EXPECT_EQ(result, 0);
}
TEST_F(ProjectModuleTest, WithoutAProjectFolderSaveAsAsksTheFileDialog)
{
    // Switches off the folder of its own: save as then runs the file dialog instead of the
    // save-project dialog.
    module->project_folder = false;
    module->OnProjectNew();
    platform::ui::scripted_dialogs chooser;
    platform::ui::scripted_dialogs::file_attempt typed;
    typed.folder = CStringW(root.path().string().c_str()).GetString();
    // Typed without an extension; the default extension completes it to Plain.tprj.
    typed.typed_name = L"Plain";
    chooser.push(platform::ui::scripted_dialogs::file_script{{typed}, false});
    module->OnProjectSaveAs();
    ASSERT_EQ(chooser.file_runs().size(), 1u);
    EXPECT_EQ(chooser.file_runs()[0].default_extension, L"tprj") << "the dialogs add their own dot";
    // The file lies directly in the chosen folder, not in Plain/Plain.tprj as it would with a
    // project folder.
    EXPECT_TRUE(fs::is_regular_file(root.at("Plain.tprj")));
    EXPECT_EQ(module->project()->Name(), L"Plain");
    EXPECT_EQ(module->RecentProjects().size(), 1u);
}
} // namespace
} // namespace ORVA::shell_tests
