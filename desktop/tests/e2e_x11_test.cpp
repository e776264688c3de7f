// The desktop program started as a process on the X server: the staged rivoradesk in an
// installation of its own with the test plug-in e2e64.plg, a small data folder and a private
// runtime folder for its command socket. The test finds its top-level window with xwininfo,
// takes a screenshot, talks to it over the command socket and reads the test module's log.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace
{
namespace fs = std::filesystem;
using orva_test::read_text_file;
using orva_test::write_text_file;

using orva_test::command_output;

class DesktopProcess : public orva_test::desktop_test
{
protected:
    DesktopProcess() : desktop_test("e2e") {}

    void SetUp() override
    {
        desktop_test::SetUp();
        if (IsSkipped())
            return;
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        installation.add_built("e2e64.plg", "e2e64.plg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml", "Rivora.res.xml"});
        fs::copy_file(orva_test::test_program_folder() + "e2e.res.xml", root / "lang" / "ENG" / "e2e.res.xml");
        write_text_file(root / "conf" / "Rivora-menu.xml",
                 "<configuration><menuBar><popup id=\"e2eMenu\" module=\"e2e\"><item module=\"e2e\" "
                 "command=\"e2eAbout\"/></popup></menuBar></configuration>");
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_staged_dataset();
    }

    void write_settings(const std::string &settings, const std::string &dataset = "",
                        const std::string &more_plugins = "")
    {
        write_text_file(root / "conf" / "Rivora.xml",
                        "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                        "<UILanguage>ENG</UILanguage><dataset>" +
                            (dataset.empty() ? (root / "data" / "dataset.ini").string() : dataset) +
                            "</dataset>" + settings + "</settings><plugins>" + more_plugins +
                            "<plugin>e2e</plugin></plugins></configuration>");
    }

    void start() { ASSERT_TRUE(desktop.start()); }
    std::string window_line(const std::string &title, int seconds) { return desktop.window_line(title, seconds); }
    int send_command(const std::wstring &command) { return desktop.send_command(command); }
    int wait_exit(int seconds) { return desktop.wait_exit(seconds); }
};

TEST_F(DesktopProcess, StartsTalksOverItsSocketAndShutsDownInOrder)
{
    write_settings("<caption>E2E Desktop</caption><maximized>false</maximized>");
    start();
    const std::string line = window_line("E2E Desktop", 60);
    ASSERT_FALSE(line.empty()) << read_text_file(root / "log.txt");
    // Not maximised, the frame has its normal size, smaller than the screen, whatever its size.
    const int screen_width = DisplayWidth(display, DefaultScreen(display));
    const int screen_height = DisplayHeight(display, DefaultScreen(display));
    int width = 0, height = 0;
    const size_t size_at = line.find_first_of("0123456789", line.find(')'));
    ASSERT_NE(size_at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + size_at, "%dx%d", &width, &height), 2) << line;
    EXPECT_LT(width, screen_width) << line;
    EXPECT_LT(height, screen_height) << line;
    EXPECT_GT(width, 400) << line;
    // The program's icon group gives the window its icons.
    const std::string window_id = line.substr(line.find("0x"), line.find(' ', line.find("0x")) - line.find("0x"));
    const std::string icons = command_output("xprop -id " + window_id + " _NET_WM_ICON 2>/dev/null");
    EXPECT_NE(icons.find("Icon (16 x 16)"), std::string::npos) << icons.substr(0, 200);
    EXPECT_NE(icons.find("Icon (32 x 32)"), std::string::npos) << icons.substr(0, 200);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture screen =
        wx_test::read_window(display, DefaultRootWindow(display), screen_width, screen_height);
    EXPECT_TRUE(wx_test::write_png(screen, "DesktopProcess.Root"));

    EXPECT_EQ(send_command(L"[e2e(\"ping\")]"), 0x8000);
    EXPECT_EQ(send_command(L"[e2e(\"close\")]"), 0x8000);
    EXPECT_EQ(wait_exit(30), 0);

    const std::string log = read_text_file(root / "log.txt");
    const size_t pre = log.find("module=OnPreDestroy");
    const size_t destroy = log.find("module=OnDestroy");
    const size_t exit = log.find("module=OnExitInstance");
    // The test module is deleted before the UI manager, which goes last.
    const size_t deleted = log.find("module=deleted|uimgr=alive");
    EXPECT_NE(log.find("module=OnDdeExecute|ping"), std::string::npos) << log;
    ASSERT_NE(pre, std::string::npos) << log;
    ASSERT_NE(deleted, std::string::npos) << log;
    EXPECT_LT(pre, destroy);
    EXPECT_LT(destroy, exit);
    EXPECT_LT(exit, deleted);
    EXPECT_NE(read_text_file(root / "home" / "data" / "Kestrow" / "Rivora" / "e2e.xml").find("by the test module"),
              std::string::npos);
}

// Every seam that the libraries and the plug-in declare (a setter of a factory, service, answer or
// provider, or the kernel's message-box hook) has its native implementation in the started
// program, so a seam added later cannot be left at its headless default: the test module asks
// each one in the running program, and this test finds the setters in the headers.
TEST_F(DesktopProcess, EverySeamHasItsNativeImplementation)
{
    // Members of one object, set by their owners as they are made: no start-up seam.
    const std::set<std::string> per_object = {"set_view_host_factory", "set_pane_anchor_provider"};
    const std::regex setter(
        R"(\b(set_\w+_(?:factory|service|answer|provider)|Set\w*Factory|set_message_box_handler)\s*\()");
    std::set<std::string> declared;
    const fs::path source(ORVA_SOURCE_DIR);
    std::vector<fs::path> folders = {"platform/include", "platform/ui/include", "kernel/base/include",
                                     "plugins/standard"};
    // The user-interface library's headers: one tree a folder of ui/.
    for (const fs::directory_entry &ui_folder : fs::directory_iterator(source / "ui"))
        if (fs::is_directory(ui_folder.path() / "include"))
            folders.push_back(fs::relative(ui_folder.path() / "include", source));
    for (const fs::path &folder : folders)
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(source / folder))
        {
            if (entry.path().extension() != ".h")
                continue;
            const std::string text = read_text_file(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), setter), end; m != end; ++m)
                if (per_object.count((*m)[1].str()) == 0)
                    declared.insert((*m)[1].str());
        }
    ASSERT_GE(declared.size(), 10u) << "the headers were not found under " << source;

    // With the standard plug-in, whose seams count too.
    write_settings("<caption>E2E Desktop</caption><maximized>false</maximized>", "", "<plugin>std</plugin>");
    fs::copy_file(orva_test::build_path("ORVA_LIB_DIR") + "/std64.plg", root / "bin" / "std64.plg");
    installation.add_texts("ENG", {"std.res.xml"});
    start();
    ASSERT_FALSE(window_line("E2E Desktop", 60).empty()) << read_text_file(root / "log.txt");
    EXPECT_EQ(send_command(L"[e2e(\"seams\")]"), 0x8000);
    EXPECT_EQ(send_command(L"[e2e(\"close\")]"), 0x8000);
    EXPECT_EQ(wait_exit(30), 0);
    const std::string log = read_text_file(root / "log.txt");
    for (const std::string &name : declared)
    {
        EXPECT_NE(log.find("module=seam|" + name + "|"), std::string::npos)
            << name << " is declared but the test module does not ask it";
        EXPECT_EQ(log.find("module=seam|" + name + "|default"), std::string::npos)
            << name << " is at its headless default in rivoradesk";
    }
}

// A dataset definition that cannot be loaded: the test module's message box gets
// "loadDatasetFailed" with the path, no frame window appears and the program ends.
TEST_F(DesktopProcess, ADatasetThatCannotLoadShowsNoFrame)
{
    const fs::path broken = root / "broken" / "dataset.ini";
    write_text_file(broken, "");
    write_settings("<caption>E2E Desktop</caption><maximized>false</maximized>", broken.string());
    start();
    bool frame_seen = false;
    int code = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (code < 0 && std::chrono::steady_clock::now() < until)
    {
        frame_seen = frame_seen ||
                     command_output("xwininfo -root -tree 2>/dev/null").find("\"E2E Desktop\"") != std::string::npos;
        code = wait_exit(1);
    }
    const std::string log = read_text_file(root / "log.txt");
    EXPECT_GE(code, 0) << log;
    EXPECT_FALSE(frame_seen);
    const size_t box = log.find("module=DoMessageBox|");
    ASSERT_NE(box, std::string::npos) << log;
    EXPECT_NE(log.find(broken.string(), box), std::string::npos) << log;
    EXPECT_EQ(log.find("module=OnCreate"), std::string::npos) << log;
}
} // namespace
