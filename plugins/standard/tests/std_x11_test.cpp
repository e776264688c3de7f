// The desktop program with the standard plug-in on the X server: the staged rivoradesk in an
// installation of its own with std64.plg and the probe plug-in stdprobe64.plg. The main frame shows
// a toolbar of the plug-in's commands with their images; over the command socket the probe opens
// the plug-in's settings command, and the settings sheet shows the "Environment" branch. Both are
// kept as screenshots. Skipped when no display answers.
#include <wx_test_support.h>

#include <desktop_process.h>
#include <orva_test_paths.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using orva_test::write_text_file;

// The plug-in's commands on one toolbar, and the settings command in a menu.
const char *const kStdMenuConfig =
    "<configuration><menuBar><popup caption='Tools' mnemonic='t'><item module='Std' command='config'/>"
    "<item module='Std' command='exitApp'/></popup></menuBar><toolBars><toolBar caption='Standard'>"
    "<item module='Std' command='showLatLonLine'/><item module='Std' command='showCompass'/>"
    "<item module='Std' command='showScale'/><item module='Std' command='showLookAt'/><separator/>"
    "<item module='Std' command='gripScroll'/><item module='Std' command='dragScroll'/><separator/>"
    "<item module='Std' command='splitHorizontally'/><item module='Std' command='splitVertically'/>"
    "<item module='Std' command='splitQuads'/><item module='Std' command='cancelSplit'/>"
    "<item module='Std' command='syncPanes'/><separator/><item module='Std' command='measureDistance'/>"
    "<item module='Std' command='measureArea'/><item module='Std' command='crossSection'/>"
    "<item module='Std' command='searchAddress'/><item module='Std' command='latlonJump'/><separator/>"
    "<item module='Std' command='print'/><item module='Std' command='config'/>"
    "<item module='Std' command='refresh'/><item module='Std' command='onlineMap'/>"
    "</toolBar></toolBars></configuration>";

class StdDesktop : public ::testing::Test
{
protected:
    orva_test::private_installation installation{fs::temp_directory_path() /
                                                 ("rivora_std_" + std::to_string(::getpid()))};
    const fs::path &root = installation.root();
    orva_test::desktop_process desktop{installation};
    Display *display = nullptr;

    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display answers";
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        fs::copy_file(fs::path(ORVA_STD_PROGRAM_FOLDER) / "std64.plg", root / "bin" / "std64.plg");
        installation.add_built("stdprobe64.plg", "stdprobe64.plg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml",
                                       "Rivora.res.xml", "std.res.xml"});
        write_text_file(root / "conf" / "Rivora-menu.xml", kStdMenuConfig);
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        // The globe's definition of the staged data folder, which the map view needs to draw.
        write_text_file(root / "data" / "dataset.ini", "[dataset]\n" +
                                                           orva_test::build_path("ORVA_STAGE_DIR") +
                                                           "/data/world.def\n[layers]\n");
        write_text_file(root / "data" / "ORVA.db", "");
        write_text_file(
            root / "conf" / "Rivora.xml",
            "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
            "<UILanguage>ENG</UILanguage><dataset>" +
                (root / "data" / "dataset.ini").string() +
                "</dataset><caption>Std Desktop</caption><maximized>false</maximized></settings>"
                "<plugins><plugin>std</plugin><plugin>stdprobe</plugin></plugins></configuration>");
    }
    void TearDown() override
    {
        desktop.kill();
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

TEST_F(StdDesktop, TheFrameShowsThePluginsToolbarAndTheSettingsItsEnvironmentBranch)
{
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture shown = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(shown, "StdDesktop.Frame"));

    EXPECT_EQ(desktop.send_command(L"[stdprobe(\"config\")]"), 0x8000);
    const std::string sheet = desktop.window_line("Settings", 30);
    ASSERT_FALSE(sheet.empty()) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture settings = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(settings, "StdDesktop.Settings"));

    // The probe module, loaded after the plug-in, saw the branch the plug-in added.
    const std::string log = desktop.log();
    const size_t environment = log.find("tree=Environment\n");
    ASSERT_NE(environment, std::string::npos) << log;
    const size_t display_page = log.find("tree=.Display\n", environment);
    const size_t folder_page = log.find("tree=.Folders\n", environment);
    const size_t layers = log.find("tree=.Layer\n", environment);
    EXPECT_NE(display_page, std::string::npos) << log;
    EXPECT_LT(display_page, folder_page) << log;
    EXPECT_LT(folder_page, layers) << log;
    EXPECT_EQ(layers == std::string::npos, false) << log;
}
} // namespace

namespace
{
// The pointer and keys of a user, through the XTest extension as xdotool sends them.
void user(const std::string &arguments)
{
    std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The frame's client origin on the screen: the absolute position that ends its xwininfo tree line
// ("... 1200x775+1+20  +201+120").
bool frame_origin(const std::string &line, int &x, int &y)
{
    const size_t plus = line.rfind(" +");
    return plus != std::string::npos && std::sscanf(line.c_str() + plus + 1, "+%d+%d", &x, &y) == 2;
}

// The probe's answer to stdprobe("<what>"): the rest of the line "<what>=..." it writes.
bool probe_line(orva_test::desktop_process &desktop, const std::string &what, std::string &rest)
{
    const size_t before = desktop.log().size();
    if (desktop.send_command(L"[stdprobe(\"" + std::wstring(what.begin(), what.end()) + L"\")]") != 0x8000)
        return false;
    for (int i = 0; i < 50; ++i)
    {
        const std::string log = desktop.log();
        const size_t at = log.find(what + "=", before);
        const size_t end = at != std::string::npos ? log.find('\n', at) : std::string::npos;
        if (end != std::string::npos)
        {
            rest = log.substr(at + what.size() + 1, end - at - what.size() - 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The "1:" box on a toolbar, typed into as a user does: Enter takes the view to 1:5,000 (it flies
// from the whole globe down to the sea at 0 N 0 E), which the view's camera shows to the integer,
// and the box shows the view's scale again in its own form ("5,000"; the screenshots are kept).
TEST_F(StdDesktop, TheScaleBoxOnAToolbarTakesTheViewToTheTypedScale)
{
    write_text_file(root / "conf" / "Rivora-menu.xml",
                    "<configuration><menuBar><popup caption='Tools' mnemonic='t'>"
                    "<item module='Std' command='exitApp'/></popup></menuBar><toolBars>"
                    "<toolBar caption='View'><item module='Std' command='scale'/>"
                    "<item module='Std' command='zScale'/></toolBar></toolBars></configuration>");
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    int fx = 0, fy = 0;
    ASSERT_TRUE(frame_origin(frame, fx, fy)) << frame;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const wx_test::x_picture before = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(before, "StdDesktop.ScaleBoxes"));
    // The box is the toolbar's first item, below the menu bar.
    user("mousemove " + std::to_string(fx + 64) + " " + std::to_string(fy + 40) + " click --repeat 3 1");
    user("key ctrl+a");
    user("type 5000");
    user("key Return");
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const wx_test::x_picture after = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(after, "StdDesktop.Scale5000"));
    // The globe filled the right of the view; at 1:5,000 the view shows only the sea.
    int changed = 0, total = 0;
    for (int y = fy + 200; y < std::min(fy + 600, 768); ++y)
        for (int x = fx + 560; x < std::min(fx + 800, 1024); ++x, ++total)
            changed += before.at(x, y) != after.at(x, y) ? 1 : 0;
    EXPECT_GT(changed, total / 2) << "the view did not move";
    std::string scale;
    ASSERT_TRUE(probe_line(desktop, "scale", scale)) << desktop.log();
    EXPECT_EQ(scale, "5000");
}
} // namespace

namespace
{
// The active view's position as the probe tells it, in degrees; false when it does not answer.
bool camera_of(orva_test::desktop_process &desktop, double &latitude, double &longitude)
{
    std::string rest;
    return probe_line(desktop, "camera", rest) && std::sscanf(rest.c_str(), "%lf %lf", &latitude, &longitude) == 2;
}

// Jump to position with the keyboard only: Tab goes from the tab strip into the page's fields and
// on to OK; typed numbers replace the selected values; Enter in a field is the dialog's OK, and the
// view jumps there.
TEST_F(StdDesktop, JumpToPositionTakesTabTypingAndEnterInItsPages)
{
    ASSERT_TRUE(desktop.start());
    ASSERT_FALSE(desktop.window_line("Std Desktop", 60).empty()) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));

    // The dialog opens on its page of degrees, minutes and seconds; a click on the second tab
    // shows the page of decimal degrees and puts the focus on the tab strip.
    const auto open_degrees = [&](const char *picture)
    {
        ASSERT_EQ(desktop.send_command(L"[stdprobe(\"latlonJump\")]"), 0x8000);
        const std::string line = desktop.window_line("Jump to position", 30);
        int dx = 0, dy = 0;
        ASSERT_TRUE(frame_origin(line, dx, dy)) << line;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        user("mousemove " + std::to_string(dx + 128) + " " + std::to_string(dy + 36));
        user("click 1");
        EXPECT_TRUE(wx_test::write_png(
            wx_test::read_window(display, DefaultRootWindow(display), width, height), picture));
    };
    open_degrees("StdDesktop.JumpOpened");
    user("key Tab");
    user("type 35.6812");
    user("key Tab");
    user("type 139.7671");
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.JumpTyped"));
    user("key Return");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double latitude = 0, longitude = 0;
    ASSERT_TRUE(camera_of(desktop, latitude, longitude)) << desktop.log();
    EXPECT_NEAR(latitude, 35.6812, 1e-3);
    EXPECT_NEAR(longitude, 139.7671, 1e-3);

    // Again: Tab from the longitude reaches OK, and Space presses it.
    open_degrees("StdDesktop.JumpAgain");
    user("key Tab");
    user("type -- -33.8688");
    user("key Tab");
    user("type 151.2093");
    user("key Tab");
    user("key space");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.JumpSydney"));
    ASSERT_TRUE(camera_of(desktop, latitude, longitude)) << desktop.log();
    EXPECT_NEAR(latitude, -33.8688, 1e-3);
    EXPECT_NEAR(longitude, 151.2093, 1e-3);
}
} // namespace
