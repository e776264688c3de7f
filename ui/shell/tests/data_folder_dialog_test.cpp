// The data-folder dialog driven by script: a folder without "dataset.ini" is refused with the
// library's message and the dialog stays open; the browse button asks the folder chooser with
// its title; a good folder is taken with a trailing "\". Its picture is written as PNG.
#include "../data_folder_dialog.h"
#include "dialog_picture.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/ui/view_resources.h>
#include <orva_test_paths.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
namespace fs = std::filesystem;

// Drives the modal dialog on an in-memory window table. A test stores its steps with
// set_modal_script and they run while Run() is in its modal loop, so checks on live controls sit
// in the lambdas and checks on the outcome follow Run(). Message boxes go to record_box, which
// appends them to g_shown; that list is shared by the whole process, so SetUp empties it. The
// fixture also makes the two folders on disk and loads the English texts.
std::vector<std::wstring> g_shown;
// Joins text and type with a bar so that one comparison checks both: a box of type 48 is stored as
// its text followed by "|48". Answering IDOK at once lets the dialog's code go on without a user.
int record_box(const wchar_t *text, unsigned type)
{
    g_shown.push_back(std::wstring(text) + L"|" + std::to_wstring(type));
    return platform::IDOK;
}

class DataFolderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_shown.clear();
        const pathname lang(CStringW((orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str()));
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(lang, lang));
        ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
        // Removes what an interrupted run with the same process id may have left, so that the bad
        // folder surely has no dataset.ini.
        fs::remove_all(root);
        fs::create_directories(good);
        fs::create_directories(bad);
        std::ofstream(good / "dataset.ini") << "[metadata]\n";
    }
    void TearDown() override
    {
        set_message_box_handler(m_previous);
        fs::remove_all(root);
    }
    platform::HWND child(platform::HWND dialog, int id) const { return table.child_by_id(dialog, id); }
    void type(platform::HWND dialog, const fs::path &folder)
    {
        table.set_window_text(child(dialog, IDC_DATA_FOLDER_EDIT), CStringW(folder.string().c_str()).GetString());
    }
    void click(platform::HWND dialog, int id) { table.send(child(dialog, id), platform::BM_CLICK, 0, 0); }

    // The process id keeps test processes running side by side out of each other's folders. This
    // member must stay above good and bad, whose initializers read it.
    fs::path root = fs::path(::testing::TempDir()) / ("orva_data_folder_" + std::to_string(::getpid()));
    fs::path good = root / "good";
    fs::path bad = root / "bad";
    window_table table;
    // The initializer installs record_box as a side effect while the fixture is constructed,
    // before SetUp, and keeps the handler that TearDown puts back.
    message_box_handler m_previous = set_message_box_handler(record_box);
};

TEST_F(DataFolderDialogTest, AFolderWithoutADatasetStaysOpenAndAGoodOneIsTaken)
{
    platform::ui::scripted_dialogs chooser;
    chooser.push(platform::ui::scripted_dialogs::folder_script{true, CStringW(bad.string().c_str()).GetString()});
    CORVADataFolderDialog dialog;
    std::string png;
    // The first step ends with the dialog still open after the refusal; the second enters the good
    // folder and closes it. The lambdas hold chooser and png by reference, so both must outlive
    // Run().
    table.set_modal_script({
        [&](platform::HWND dlg)
        {
            EXPECT_EQ(table.foreground_window(), dlg);
            EXPECT_EQ(table.stored_text(dlg), L"Data folder");
            EXPECT_EQ(table.stored_text(child(dlg, 3099)), L"Folder of the dataset (dataset.ini):");
            // The browse button fills the field from the folder chooser.
            click(dlg, IDC_DATA_FOLDER_BROWSE);
            // A failed ASSERT leaves only this lambda, not the test, but that is enough to protect
            // the index on the next line.
            ASSERT_EQ(chooser.folder_runs().size(), 1u);
            EXPECT_EQ(chooser.folder_runs()[0].title, L"Select the data folder");
            EXPECT_EQ(table.stored_text(child(dlg, IDC_DATA_FOLDER_EDIT)), CStringW(bad.string().c_str()).GetString());
            png = shell_test::write_dialog_png(table, dlg);
            click(dlg, platform::IDOK);
            ASSERT_EQ(g_shown.size(), 1u);
            EXPECT_EQ(g_shown[0], L"The folder holds no dataset (dataset.ini).|48");
            EXPECT_TRUE(table.in_modal_loop(dlg));
            EXPECT_EQ(table.get_focus(), child(dlg, IDC_DATA_FOLDER_EDIT));
        },
        [&](platform::HWND dlg)
        {
            type(dlg, good);
            click(dlg, platform::IDOK);
        },
    });
    EXPECT_EQ(dialog.Run(), platform::IDOK);
    // Still the one box from the bad folder: the good one was accepted without a message.
    EXPECT_EQ(g_shown.size(), 1u);
    pathname expected(CStringW(good.string().c_str()).GetString());
    expected.append_sepchar(L'\\');
    EXPECT_EQ(dialog.m_folder, expected);
    EXPECT_TRUE(fs::exists(png));
}

// The Japanese texts in the same template, drawn with the Japanese face.
TEST_F(DataFolderDialogTest, JapaneseTextsFitTheTemplate)
{
    const pathname lang(CStringW((orva_test::build_path("ORVA_DATA_LANG_DIR") + "/JPN/").c_str()));
    ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(lang, lang));
    // SetUp has already loaded the English texts, so they are dropped before loading again from
    // the new path.
    view_resource_mgr().cleanup();
    ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
    CORVADataFolderDialog dialog;
    dialog.m_folder = pathname(L"/srv/データ/");
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                EXPECT_EQ(table.stored_text(dlg), L"データフォルダ");
                                EXPECT_EQ(table.stored_text(child(dlg, platform::IDCANCEL)), L"キャンセル");
                                shell_test::write_dialog_png(table, dlg);
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(dialog.Run(), platform::IDCANCEL);
    view_resource_mgr().cleanup();
}

TEST_F(DataFolderDialogTest, CancelKeepsTheFolder)
{
    CORVADataFolderDialog dialog;
    dialog.m_folder = pathname(L"\\somewhere\\");
    table.set_modal_script({[&](platform::HWND dlg)
                            {
                                // Shown as Linux writes it; kept in the settings' own form.
                                EXPECT_EQ(table.stored_text(child(dlg, IDC_DATA_FOLDER_EDIT)), L"/somewhere/");
                                click(dlg, platform::IDCANCEL);
                            }});
    EXPECT_EQ(dialog.Run(), platform::IDCANCEL);
    EXPECT_EQ(dialog.m_folder, pathname(L"\\somewhere\\"));
    EXPECT_TRUE(g_shown.empty());
}
} // namespace
} // namespace ORVA
