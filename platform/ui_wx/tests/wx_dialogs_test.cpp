// The native choosers run inside the toolkit's modal loop while the core's timers still fire: a
// core timer closes each one as the user would. A screenshot of the file chooser with its added
// controls is taken from inside that loop.
#include "wx_test_support.h"

#include <platform/ui/common_dialogs.h>
#include <platform/ui/dc.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace wx_dialogs_tests
{
using namespace platform;
using namespace platform::ui;
using wx_test::backend;

// A small window whose timer does what the test asks while a chooser is open.
class WxChoosers : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        ASSERT_TRUE(register_class(L"OrvaWxTimerHost",
                                   [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
                                   {
                                       if (id == WM_TIMER)
                                       {
                                           ++ticks;
                                           if (on_tick && on_tick(ticks))
                                               table->kill_timer(w, static_cast<intptr_t>(wp));
                                           return 0;
                                       }
                                       if (id == WM_PAINT)
                                       {
                                           table->validate(w);
                                           return 0;
                                       }
                                       return table->def_window_proc(w, id, wp, lp);
                                   }));
        // In the middle of the screen: the choosers open centred on their owner.
        host = make_window(L"OrvaWxTimerHost", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                           RECT{482, 364, 542, 404});
        ASSERT_NE(host, nullptr);
        // An empty folder of the test's own: the choosers list nothing but what a test puts there.
        folder = std::filesystem::temp_directory_path() /
                 ("orva_wx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder);
        // No chooser may fail one of the toolkit's checks.
        platform::ui_wx::wx_backend::set_toolkit_report([this](const std::string &line)
                                                        { checks.push_back(line); });
        settle();
    }
    // Closes the open chooser from a core timer after a few ticks (the chooser maps meanwhile);
    // before closing, `look` runs once.
    void close_later(bool ok, std::function<void()> look = {})
    {
        // Counted from this chooser's own start: a count left from the chooser before closed the
        // next one at its first tick, before it had mapped, where the close can be lost (a save
        // chooser then stayed open for good, its timer stopped).
        ticks = 0;
        on_tick = [this, ok, look](int tick)
        {
            if (tick < 30)
                return false;
            if (look)
                look();
            return backend()->close_chooser(ok);
        };
        table->set_timer(host, 1, 10);
    }

    void TearDown() override
    {
        platform::ui_wx::wx_backend::set_toolkit_report({});
        EXPECT_TRUE(checks.empty()) << checks.front();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
        native_test::TearDown();
    }

    HWND host = nullptr;
    std::filesystem::path folder;
    int ticks = 0;
    std::function<bool(int)> on_tick;
    std::vector<std::string> checks;
};

TEST_F(WxChoosers, FileChooserWithAddedControlsClosedNotOkGivesCancel)
{
    file_dialog_run run;
    run.owner = host;
    run.title = L"Open layer";
    run.initial_folder = folder.wstring();
    run.filters = {{L"Comma separated (*.csv)", L"*.csv"}, {L"All files (*.*)", L"*.*"}};
    file_dialog_control combo;
    combo.type = file_dialog_control::kind::combo_box;
    combo.id = 7;
    combo.label = L"Encoding";
    combo.items = {{1, L"UTF-8"}, {2, L"Shift_JIS"}};
    combo.selected = 2;
    run.controls.push_back(combo);
    close_later(false,
                [this]
                {
                    // The chooser as the user sees it, with its combo box.
                    const wx_test::x_picture shot =
                        wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768);
                    EXPECT_TRUE(wx_test::write_png(shot, "WxChoosers.FileChooserWithAddedControls"));
                });
    EXPECT_EQ(run_file_dialog(run), IDCANCEL);
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_TRUE(run.files.empty());
    EXPECT_GE(ticks, 30);
}

TEST_F(WxChoosers, SaveChooserClosedOkGivesTheTypedNameWithTheDefaultExtension)
{
    file_dialog_run run;
    run.save = true;
    run.owner = host;
    run.title = L"Save layer";
    run.initial_folder = folder.wstring();
    run.file_name = L"rivers";
    run.default_extension = L"csv";
    run.filters = {{L"Comma separated (*.csv)", L"*.csv"}};
    file_dialog_control button;
    button.type = file_dialog_control::kind::push_button;
    button.id = 9;
    button.label = L"Options...";
    run.controls.push_back(button);
    int asked = 0;
    run.file_name_ok = [&](const file_dialog_run &) { return ++asked > 0; };
    close_later(true);
    EXPECT_EQ(run_file_dialog(run), IDOK);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(run.files[0]), folder / "rivers.csv");
    EXPECT_EQ(std::filesystem::path(run.current_folder), folder);
    EXPECT_EQ(run.filter_index, 1);
    EXPECT_EQ(asked, 1);
}

// A second save proposes the first one's whole path: the chooser opens in its folder with the
// name alone in its name field.
TEST_F(WxChoosers, AProposedNameWithItsFolderOpensThereAndGivesThatFile)
{
    std::filesystem::create_directories(folder / "kml");
    file_dialog_run run;
    run.save = true;
    run.owner = host;
    run.title = L"Save KML as";
    run.initial_folder = folder.wstring();
    run.file_name = (folder / "kml" / "marks.kml").wstring();
    run.filters = {{L"KML (*.kml)", L"*.kml"}};
    close_later(true);
    EXPECT_EQ(run_file_dialog(run), IDOK);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(run.files[0]), folder / "kml" / "marks.kml");
    EXPECT_EQ(run.file_name, L"marks.kml");
}

// The title of the file chooser now open, as the window manager shows it.
std::string open_chooser_title()
{
    std::string title = "(no chooser)";
    GList *windows = gtk_window_list_toplevels();
    for (GList *w = windows; w != nullptr; w = w->next)
        if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
        {
            const char *text = gtk_window_get_title(GTK_WINDOW(w->data));
            title = text != nullptr ? text : "";
        }
    g_list_free(windows);
    return title;
}

// A chooser the caller gives no title is titled as the platform titles its own; a folder written
// with the system's separators (as the settings keep the last folder) is where it opens.
TEST_F(WxChoosers, AnUntitledChooserIsTitledAndOpensInAFolderOfTheSystemsSeparators)
{
    std::filesystem::create_directories(folder / "kml");
    std::wstring kept = (folder / "kml").wstring();
    for (wchar_t &c : kept)
        if (c == L'/')
            c = L'\\';
    for (const bool save : {false, true})
    {
        file_dialog_run run;
        run.save = save;
        run.owner = host;
        run.initial_folder = kept;
        run.file_name = save ? L"marks.kml" : L"";
        run.filters = {{L"KML (*.kml)", L"*.kml"}};
        std::string title;
        close_later(save, [&title] { title = open_chooser_title(); });
        EXPECT_EQ(run_file_dialog(run), save ? IDOK : IDCANCEL);
        EXPECT_EQ(title, save ? "Save As" : "Open");
        // A chooser in another folder would not save where the test closes it: the test ends here.
        ASSERT_EQ(std::filesystem::path(run.current_folder), folder / "kml") << save;
        if (save)
        {
            ASSERT_EQ(run.files.size(), 1u);
            EXPECT_EQ(std::filesystem::path(run.files[0]), folder / "kml" / "marks.kml");
        }
    }
}

TEST_F(WxChoosers, FolderChooserClosedOkGivesItsFolder)
{
    folder_dialog_run run;
    run.owner = host;
    run.title = L"Output folder";
    run.initial_folder = folder.wstring();
    close_later(true);
    EXPECT_EQ(run_folder_dialog(run), IDOK);
    EXPECT_EQ(std::filesystem::path(run.folder), folder);
}

TEST_F(WxChoosers, ColourChooserClosedNotOkLeavesTheCustomColours)
{
    colour_dialog_run run;
    run.owner = host;
    run.flags = CC_FULLOPEN | CC_RGBINIT;
    run.initial = RGB(10, 120, 200);
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i)
        custom[i] = run.custom[i] = RGB(i * 16, 255 - i * 16, 40);
    close_later(false,
                [this]
                {
                    const wx_test::x_picture shot =
                        wx_test::read_window(display(), DefaultRootWindow(display()), 1024, 768);
                    EXPECT_TRUE(wx_test::write_png(shot, "WxChoosers.ColourChooser"));
                });
    EXPECT_EQ(run_colour_dialog(run), IDCANCEL);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(run.custom[i], custom[i]) << i;
    EXPECT_GE(ticks, 30);
}
} // namespace wx_dialogs_tests
