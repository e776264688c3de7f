// The save-project dialog driven by script: the name trimmed of blanks and dots at its ends, names
// that are empty or no file name refused, the OK state and preview without a folder, a missing
// folder asked once, an existing project folder asked before it is overwritten; its picture.
#include "dialog_picture.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/ui/save_project_dialog.h>
#include <orva/ui/view_resources.h>
#include <orva_test_paths.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
namespace fs = std::filesystem;

// Runs the real dialog in its modal loop while a script set beforehand types, clicks and reads
// controls through the window table. Message boxes do not appear: a handler records their text and
// flags in a global list and returns a global answer, which a script may change between two
// clicks. The fixture resets both globals before a test and puts the former handler back
// afterwards. DoModal returns once the script has closed the dialog, and the checks on result,
// fields and disk follow.
struct save_box_record
{
    std::wstring text;
    unsigned type;
};
std::vector<save_box_record> g_save_boxes;
int g_save_answer = platform::IDYES;
// The handler is a free function that gets no more than text and flags, so records and answer have
// to be globals.
int record_save_box(const wchar_t *text, unsigned type)
{
    g_save_boxes.push_back({text, type});
    return g_save_answer;
}

std::wstring wide(const fs::path &p)
{
    return CStringW(p.string().c_str()).GetString();
}

class SaveProjectDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_save_boxes.clear();
        g_save_answer = platform::IDYES;
        // The English texts are chosen because the tests compare messages word for word.
        const pathname lang(CStringW((orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str()));
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(lang, lang));
        ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
        // Clears what an earlier run with the same process id may have left; a missing folder is
        // no error here. The tests then find a folder "p" with a project folder "Existing" in it.
        fs::remove_all(root);
        fs::create_directories(root / "p" / "Existing");
    }
    void TearDown() override
    {
        // Runs after a failed test as well, so record_save_box does not stay installed for later
        // tests.
        set_message_box_handler(m_previous);
        fs::remove_all(root);
    }
    platform::HWND child(platform::HWND dialog, int id) const { return table.child_by_id(dialog, id); }
    // Replaces the whole text at once instead of sending keystrokes; the dialog still brings its
    // preview and OK state up to date.
    void type(platform::HWND dialog, int id, const std::wstring &text) { table.set_window_text(child(dialog, id), text); }
    void click(platform::HWND dialog, int id) { table.send(child(dialog, id), platform::BM_CLICK, 0, 0); }
    std::wstring guide(platform::HWND dialog) { return table.get_window_text(child(dialog, IDC_SAVE_PROJECT_GUIDE)); }

    // The process id keeps test runs side by side out of each other's folders.
    fs::path root = fs::path(::testing::TempDir()) / ("orva_save_project_" + std::to_string(::getpid()));
    window_table table;
    // Initialising this member is what installs the recording handler, before SetUp runs; the
    // value kept is the handler it replaced.
    message_box_handler m_previous = set_message_box_handler(record_save_box);
};

TEST_F(SaveProjectDialogTest, NameIsTrimmedOfBlanksAndDotsAtItsEnds)
{
    CORVASaveProjectDialog dialog;
    dialog.m_name = L"Proposal";
    dialog.m_place = pathname(wide(root / "p").c_str());
    std::string png;
    // The script has to be set before DoModal, which does not return until the dialog closes.
    // Capturing locals by reference works because the script runs inside that call.
    table.set_modal_script({[&](platform::HWND dlg) {
        EXPECT_EQ(table.stored_text(dlg), L"Save project");
        EXPECT_EQ(table.get_window_text(child(dlg, IDC_SAVE_PROJECT_NAME)), L"Proposal");
        // The preview shows the path as Linux writes it.
        const std::wstring shown = wide(root / "p");
        EXPECT_EQ(guide(dlg), L"The project is saved to " + shown + L"/Proposal");
        // Blank, tab and dot go at the front, and blank, line break and dot at the end, while the
        // dot inside stays: "My.Project" is left.
        type(dlg, IDC_SAVE_PROJECT_NAME, L" \t.My.Project.\r\n ");
        EXPECT_EQ(guide(dlg), L"The project is saved to " + shown + L"/My.Project");
        // The picture is taken before OK, while the dialog window still exists.
        png = shell_test::write_dialog_png(table, dlg);
        click(dlg, platform::IDOK);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // No question is due: "p" exists and "p/My.Project" does not.
    EXPECT_TRUE(g_save_boxes.empty());
    EXPECT_EQ(dialog.m_name, L"My.Project");
    pathname place(wide(root / "p").c_str());
    // The dialog hands the folder back with backslashes, so the expected path is converted in the
    // same way.
    place.slash_to_backsl();
    EXPECT_EQ(dialog.m_place, place);
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(SaveProjectDialogTest, RefusedNamesKeepTheDialogOpen)
{
    struct row
    {
        const wchar_t *name;
        const wchar_t *message;
    };
    const row rows[] = {{L" . .. ", L"No project name is given."},
                        {L"a/b", L"The project name cannot be used as a folder name."},
                        {L"..\\up", L"The project name cannot be used as a folder name."}};
    for (const row &r : rows)
    {
        // Cleared for each row, so that the count of one below belongs to this name.
        g_save_boxes.clear();
        CORVASaveProjectDialog dialog;
        dialog.m_place = pathname(wide(root / "p").c_str());
        table.set_modal_script({[&](platform::HWND dlg) {
            type(dlg, IDC_SAVE_PROJECT_NAME, r.name);
            // The button is a help only: OK as Enter sends it is checked all the same.
            table.send(dlg, platform::WM_COMMAND, platform::IDOK, 0);
            EXPECT_TRUE(table.in_modal_loop(dlg));
            EXPECT_EQ(table.get_focus(), child(dlg, IDC_SAVE_PROJECT_NAME));
            // A refused name leaves the dialog in its loop, so the script has to cancel for
            // DoModal to return.
            click(dlg, platform::IDCANCEL);
        }});
        EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
        ASSERT_EQ(g_save_boxes.size(), 1u) << CStringW(r.name).GetString();
        EXPECT_EQ(g_save_boxes[0].text, r.message);
        // The icon flag stands alone because a plain OK box adds no bits to it.
        EXPECT_EQ(g_save_boxes[0].type, platform::MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(fs::directory_iterator(root / "p")->path().filename(), "Existing") << "nothing was made";
}

TEST_F(SaveProjectDialogTest, WithoutAFolderOkIsOffAndThePreviewSaysSo)
{
    CORVASaveProjectDialog dialog;
    dialog.m_name = L"A";
    table.set_modal_script({[&](platform::HWND dlg) {
        EXPECT_FALSE(table.is_enabled(child(dlg, platform::IDOK)));
        EXPECT_EQ(guide(dlg), L"The project is saved to <No folder is given.>");
        // The name "A" was valid from the start, so giving the folder is enough to switch OK on.
        type(dlg, IDC_SAVE_PROJECT_PLACE, wide(root / "p"));
        EXPECT_TRUE(table.is_enabled(child(dlg, platform::IDOK)));
        // ".." trims to an empty name, which switches OK off again although the folder is still
        // given.
        type(dlg, IDC_SAVE_PROJECT_NAME, L"..");
        EXPECT_FALSE(table.is_enabled(child(dlg, platform::IDOK)));
        EXPECT_NE(guide(dlg).find(L"<No project name is given.>"), std::wstring::npos);
        click(dlg, platform::IDCANCEL);
    }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

TEST_F(SaveProjectDialogTest, MissingFolderAndExistingProjectFolderAreAsked)
{
    const std::wstring missing = wide(root / "new");
    CORVASaveProjectDialog dialog;
    dialog.m_name = L"A";
    dialog.m_place = pathname(missing.c_str());
    table.set_modal_script({
        [&](platform::HWND dlg) {
            // Answering No keeps the dialog open. The second click asks again, as the earlier
            // answer is not remembered, and Yes then closes it with two boxes recorded.
            g_save_answer = platform::IDNO;
            click(dlg, platform::IDOK);
            ASSERT_EQ(g_save_boxes.size(), 1u);
            EXPECT_EQ(g_save_boxes[0].type, static_cast<unsigned>(platform::MB_YESNO | platform::MB_ICONQUESTION));
            EXPECT_EQ(g_save_boxes[0].text.find(L"The folder "), 0u);
            EXPECT_TRUE(table.in_modal_loop(dlg));
            g_save_answer = platform::IDYES;
            click(dlg, platform::IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(g_save_boxes.size(), 2u) << "asked once a try";
    // After Yes the folder is still missing, so making it is left to whoever opened the dialog.
    EXPECT_FALSE(fs::exists(root / "new")) << "the dialog creates nothing";

    g_save_boxes.clear();
    CORVASaveProjectDialog again;
    again.m_name = L"Existing";
    // The folder "p" exists this time, so the one question concerns the project folder inside it.
    // No leaves the dialog open until the script cancels.
    again.m_place = pathname(wide(root / "p").c_str());
    table.set_modal_script({[&](platform::HWND dlg) {
        g_save_answer = platform::IDNO;
        click(dlg, platform::IDOK);
        ASSERT_EQ(g_save_boxes.size(), 1u);
        EXPECT_NE(g_save_boxes[0].text.find(L"Existing already exists."), std::wstring::npos);
        EXPECT_TRUE(table.in_modal_loop(dlg));
        click(dlg, platform::IDCANCEL);
    }});
    EXPECT_EQ(again.DoModal(), platform::IDCANCEL);
}
} // namespace
} // namespace ORVA
