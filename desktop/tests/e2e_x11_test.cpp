// The desktop program started as a process on the X server: the staged rivoradesk in an
// installation of its own with the test plug-in e2e64.plg, a small data folder and a private
// runtime folder for its command socket. The test finds its top-level window with xwininfo,
// takes a screenshot, talks to it over the command socket and reads the test module's log.
#include <wx_test_support.h>

#include <desktop_process.h>
#include <orva_test_paths.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using orva_test::file_text;
using orva_test::put_file;

class DesktopProcess : public ::testing::Test
{
protected:
    fs::path root = fs::temp_directory_path() / ("rivora_e2e_" + std::to_string(::getpid()));
    orva_test::desktop_process desktop{root};
    Display *display = nullptr;

    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display answers";
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string built(self, n > 0 ? static_cast<size_t>(n) : 0);
        fs::copy_file(built.substr(0, built.rfind('/') + 1) + "e2e64.plg", root / "bin" / "e2e64.plg");
        const fs::path lang = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG";
        for (const char *texts :
             {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml", "Rivora.res.xml"})
            fs::copy_file(lang / texts,
                          (fs::create_directories(root / "lang" / "ENG"), root / "lang" / "ENG" / texts));
        fs::copy_file(built.substr(0, built.rfind('/') + 1) + "e2e.res.xml",
                      root / "lang" / "ENG" / "e2e.res.xml");
        put_file(root / "conf" / "Rivora-menu.xml",
                 "<configuration><menuBar><popup id=\"e2eMenu\" module=\"e2e\"><item module=\"e2e\" "
                 "command=\"e2eAbout\"/></popup></menuBar></configuration>");
        put_file(root / "conf" / "global.res.xml", "<configuration/>");
        // The globe's definition of the staged data folder, which the map view needs to draw.
        put_file(root / "data" / "dataset.ini",
                 "[dataset]\n" + orva_test::build_path("ORVA_STAGE_DIR") + "/data/world.def\n[layers]\n");
        put_file(root / "data" / "ORVA.db", "");
        desktop.make_folders();
    }
    void TearDown() override
    {
        desktop.kill();
        if (display != nullptr)
            XCloseDisplay(display);
        fs::remove_all(root);
    }

    void write_settings(const std::string &settings)
    {
        put_file(root / "conf" / "Rivora.xml",
                 "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                 "<UILanguage>ENG</UILanguage><dataset>" +
                     (root / "data" / "dataset.ini").string() + "</dataset>" + settings +
                     "</settings><plugins><plugin>e2e</plugin></plugins></configuration>");
    }

    void start()
    {
        ASSERT_TRUE(desktop.start(root / "bin" / "rivoradesk", orva_test::build_path("ORVA_LIB_DIR")));
    }
    std::string window_line(const std::string &title, int seconds) { return desktop.window_line(title, seconds); }
    int send_command(const std::wstring &command) { return desktop.send_command(command); }
    int wait_exit(int seconds) { return desktop.wait_exit(seconds); }
};

TEST_F(DesktopProcess, StartsTalksOverItsSocketAndShutsDownInOrder)
{
    write_settings("<caption>E2E Desktop</caption><maximized>false</maximized>");
    start();
    const std::string line = window_line("E2E Desktop", 60);
    ASSERT_FALSE(line.empty()) << file_text(root / "log.txt");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture screen = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(screen, "DesktopProcess.Root"));

    EXPECT_EQ(send_command(L"[e2e(\"ping\")]"), 0x8000);
    EXPECT_EQ(send_command(L"[e2e(\"close\")]"), 0x8000);
    EXPECT_EQ(wait_exit(30), 0);

    const std::string log = file_text(root / "log.txt");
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
    EXPECT_NE(file_text(root / "home" / "data" / "Kestrow" / "Rivora" / "e2e.xml").find("by the test module"),
              std::string::npos);
}
} // namespace
