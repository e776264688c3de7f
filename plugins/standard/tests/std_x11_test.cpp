// The desktop program with the standard plug-in on the X server: the staged rivoradesk in an
// installation of its own with std64.plg and the probe plug-in stdprobe64.plg. The main frame shows
// a toolbar of the plug-in's commands with their images; over the command socket the probe opens
// the plug-in's settings command, and the settings sheet shows the "Environment" branch. Both are
// kept as screenshots. Skipped when no display answers.
#include <wx_test_support.h>

#include <desktop_test.h>
#include <orva_test_paths.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

class StdDesktop : public orva_test::desktop_test
{
protected:
    StdDesktop() : desktop_test("std") {}

    void SetUp() override
    {
        desktop_test::SetUp();
        if (IsSkipped())
            return;
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        fs::copy_file(fs::path(ORVA_STD_PROGRAM_FOLDER) / "std64.plg", root / "bin" / "std64.plg");
        installation.add_built("stdprobe64.plg", "stdprobe64.plg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml",
                                       "Rivora.res.xml", "std.res.xml"});
        write_text_file(root / "conf" / "Rivora-menu.xml", kStdMenuConfig);
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_staged_dataset();
        write_text_file(
            root / "conf" / "Rivora.xml",
            "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
            "<UILanguage>ENG</UILanguage><dataset>" +
                (root / "data" / "dataset.ini").string() +
                "</dataset><caption>Std Desktop</caption><maximized>false</maximized></settings>"
                "<plugins><plugin>std</plugin><plugin>stdprobe</plugin></plugins></configuration>");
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

// The size and screen position of a window from its xwininfo tree line ("... 1200x775+1+20  +201+120").
constexpr auto window_box = orva_test::desktop_process::screen_box;

// What the probe writes for a command, the line "<name>=<answer>" without its name; false when it
// does not answer within five seconds.
bool probe_answer(orva_test::desktop_process &desktop, const std::string &name, std::string &answer)
{
    const size_t before = desktop.log().size();
    const std::wstring command = L"[stdprobe(\"" + std::wstring(name.begin(), name.end()) + L"\")]";
    if (desktop.send_command(command) != 0x8000)
        return false;
    for (int i = 0; i < 50; ++i)
    {
        const std::string log = desktop.log();
        const size_t at = log.find(name + "=", before);
        const size_t end = at != std::string::npos ? log.find('\n', at) : std::string::npos;
        if (end != std::string::npos)
        {
            answer = log.substr(at + name.size() + 1, end - at - name.size() - 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The program with a toolbar of the view's value boxes, started; the frame's client origin.
void start_with_value_boxes(orva_test::desktop_process &desktop, const fs::path &root,
                            const std::string &items, int &fx, int &fy)
{
    write_text_file(root / "conf" / "Rivora-menu.xml",
                    "<configuration><menuBar><popup caption='Tools' mnemonic='t'>"
                    "<item module='Std' command='exitApp'/></popup></menuBar><toolBars>"
                    "<toolBar caption='View'>" +
                        items + "</toolBar></toolBars></configuration>");
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    ASSERT_TRUE(orva_test::desktop_process::screen_origin(frame, fx, fy)) << frame;
    std::this_thread::sleep_for(std::chrono::seconds(2));
}

// Whether most of the view's right part changed between the pictures: the globe filled it, and at
// a scale of a few thousands the view shows only the sea.
bool view_moved(const wx_test::x_picture &before, const wx_test::x_picture &after, int fx, int fy)
{
    int changed = 0, total = 0;
    for (int y = fy + 200; y < std::min(fy + 600, 768); ++y)
        for (int x = fx + 560; x < std::min(fx + 800, 1024); ++x, ++total)
            changed += before.at(x, y) != after.at(x, y) ? 1 : 0;
    return changed > total / 2;
}

// The "1:" box on a toolbar, typed into as a user does: Enter takes the view to 1:5,000 (it flies
// from the whole globe down to the sea at 0 N 0 E), which the view's camera shows to the integer,
// and the box shows the view's scale again in its own form ("5,000"; the screenshots are kept).
TEST_F(StdDesktop, TheScaleBoxOnAToolbarTakesTheViewToTheTypedScale)
{
    int fx = 0, fy = 0;
    start_with_value_boxes(
        desktop, root, "<item module='Std' command='scale'/><item module='Std' command='zScale'/>", fx, fy);
    if (HasFatalFailure())
        return;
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
    EXPECT_TRUE(view_moved(before, after, fx, fy)) << "the view did not move";
    std::string scale;
    ASSERT_TRUE(probe_answer(desktop, "scale", scale)) << desktop.log();
    EXPECT_EQ(scale, "5000");
}

// The windows straight under the root that are mapped now, by id, with their places.
std::map<std::string, std::string> root_children()
{
    std::map<std::string, std::string> found;
    std::istringstream lines(orva_test::command_output("xwininfo -root -children 2>/dev/null"));
    for (std::string line; std::getline(lines, line);)
    {
        const size_t id = line.find("0x");
        if (id != std::string::npos)
            found[line.substr(id, line.find(' ', id) - id)] = line;
    }
    return found;
}

// The scale box's list dropped with a click on its arrow, and "20,000" picked from it with the
// pointer: the view goes to 1:20,000 as it does for a pick with the keys.
TEST_F(StdDesktop, AScalePickedWithThePointerFromTheScaleBoxsListTakesTheViewThere)
{
    int fx = 0, fy = 0;
    start_with_value_boxes(desktop, root, "<item module='Std' command='scale'/>", fx, fy);
    if (HasFatalFailure())
        return;
    const wx_test::x_picture before = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    const std::map<std::string, std::string> shown = root_children();
    // The box's arrow at the right end of the toolbar's first item.
    user("mousemove " + std::to_string(fx + 116) + " " + std::to_string(fy + 40) + " click 1");
    // The dropped list: a window of its own that was not there before, with the fifteen scales.
    int lx = 0, ly = 0, lw = 0, lh = 0;
    for (int i = 0; i < 50 && lh == 0; ++i)
    {
        for (const auto &[id, line] : root_children())
            if (shown.find(id) == shown.end())
            {
                int x = 0, y = 0, w = 0, h = 0;
                if (window_box(line, x, y, w, h) && h > 150)
                    lx = x, ly = y, lw = w, lh = h;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.ScaleListDropped"));
    ASSERT_GT(lh, 0) << "no list dropped";
    // "20,000", the fifth of the fifteen rows.
    user("mousemove " + std::to_string(lx + lw / 2) + " " + std::to_string(ly + lh * 9 / 30) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const wx_test::x_picture after = wx_test::read_window(display, DefaultRootWindow(display), 1024, 768);
    EXPECT_TRUE(wx_test::write_png(after, "StdDesktop.Scale20000"));
    EXPECT_TRUE(view_moved(before, after, fx, fy)) << "the view did not move";
}
} // namespace

namespace
{
// The active view's position as the probe tells it, in degrees; false when it does not answer.
bool camera_of(orva_test::desktop_process &desktop, double &latitude, double &longitude)
{
    std::string answer;
    return probe_answer(desktop, "camera", answer) &&
           std::sscanf(answer.c_str(), "%lf %lf", &latitude, &longitude) == 2;
}

// The jump dialog opened through the probe on the frame of the box (fx, fy, fw, fh): it opens on its
// page of degrees, minutes and seconds, and a click on the second tab shows the page of decimal
// degrees and puts the focus on the tab strip; the screen's picture is written.
void open_jump_degrees(orva_test::desktop_process &desktop, Display *display, int fx, int fy, int fw, int fh,
                       const char *picture)
{
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    ASSERT_EQ(desktop.send_command(L"[stdprobe(\"latlonJump\")]"), 0x8000);
    const std::string line = desktop.framed_window_line("Jump to position", 30);
    int dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(window_box(line, dx, dy, dw, dh)) << line;
    // It opens centred on the frame: on the core's frame, which starts below the native menu
    // bar that the window manager's client window holds too.
    EXPECT_NEAR(dx + dw / 2, fx + fw / 2, 4) << line;
    EXPECT_NEAR(dy + dh / 2, fy + fh / 2, 40) << line;
    // The theme marks the chosen tab's header with a blue line below its label: the first
    // header's half of the strip, then the second's.
    const auto marked = [&](int left, int right)
    {
        const wx_test::x_picture p = wx_test::read_window(display, DefaultRootWindow(display), width, height);
        int blue = 0;
        for (int y = dy + 20; y < dy + 56; ++y)
            for (int x = dx + left; x < dx + right; ++x)
            {
                const uint32_t c = p.at(x, y);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                blue += b > r + 80 && b > g + 40 ? 1 : 0;
            }
        return blue > 20;
    };
    const auto within = [](int seconds, auto condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return condition();
    };
    // Clicked once the dialog is drawn (on a loaded machine that takes seconds), the pointer
    // coming to the header from inside the dialog, as a user's does.
    EXPECT_TRUE(within(60, [&] { return marked(10, 120); })) << "the dialog is not drawn";
    user("mousemove " + std::to_string(dx + dw / 2) + " " + std::to_string(dy + dh / 2));
    user("mousemove " + std::to_string(dx + 128) + " " + std::to_string(dy + 36));
    user("click 1");
    EXPECT_TRUE(within(20, [&] { return marked(124, 205) && !marked(10, 120); })) << "the tab did not switch";
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   picture));
}

// Jump to position with the keyboard only: Tab goes from the tab strip into the page's fields and
// on to OK; typed numbers replace the selected values; Enter in a field is the dialog's OK, and the
// view jumps there.
TEST_F(StdDesktop, JumpToPositionTakesTabTypingAndEnterInItsPages)
{
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(window_box(frame, fx, fy, fw, fh)) << frame;

    const auto open_degrees = [&](const char *picture)
    { open_jump_degrees(desktop, display, fx, fy, fw, fh, picture); };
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

namespace
{
// Jump to position in the Japanese texts opens centred on the frame; its screenshot is kept to look
// at (tab labels, fields with their arrows and buttons whole).
TEST_F(StdDesktop, JumpToPositionInJapaneseOpensCentredOnTheFrame)
{
    installation.add_texts("JPN", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml",
                                   "Rivora.res.xml", "std.res.xml"});
    std::string settings = orva_test::read_text_file(root / "conf" / "Rivora.xml");
    for (const char *tag : {"<UILanguages>ENG</UILanguages>", "<UILanguage>ENG</UILanguage>"})
    {
        std::string japanese = tag;
        japanese.replace(japanese.find("ENG"), 3, "JPN");
        settings.replace(settings.find(tag), std::string(tag).size(), japanese);
    }
    write_text_file(root / "conf" / "Rivora.xml", settings);
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(window_box(frame, fx, fy, fw, fh)) << frame;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::map<std::string, std::string> shown = root_children();
    ASSERT_EQ(desktop.send_command(L"[stdprobe(\"latlonJump\")]"), 0x8000);
    // The dialog: the new window of the frame's size class, its title in Japanese.
    int dx = 0, dy = 0, dw = 0, dh = 0;
    for (int i = 0; i < 100 && dw == 0; ++i)
    {
        const std::string tree = orva_test::command_output("xwininfo -root -tree 2>/dev/null");
        std::istringstream lines(tree);
        for (std::string line; std::getline(lines, line);)
            if (line.find("(\"orva\" \"Orva\")") != std::string::npos &&
                line.find("Std Desktop") == std::string::npos && window_box(line, dx, dy, dw, dh) &&
                dw > 200 && dh > 150)
                break;
            else
                dw = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(dw, 0) << "no dialog";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.JumpJapanese"));
    EXPECT_NEAR(dx + dw / 2, fx + fw / 2, 4);
    EXPECT_NEAR(dy + dh / 2, fy + fh / 2, 40);
    user("key Escape");
}

struct shown_control
{
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};

// The line that ends the probe's answer to a command ("controls-end", "panes-end").
std::string platform_end_line(const std::wstring &command)
{
    return std::string(command.begin(), command.end()) + "-end\n";
}

// The controls the probe tells of for a command (the active window's, or the panes'), by id, in
// screen coordinates; empty when it does not answer.
std::map<int, shown_control> controls_of(orva_test::desktop_process &desktop,
                                         const std::wstring &command = L"controls")
{
    std::map<int, shown_control> controls;
    const size_t before = desktop.log().size();
    if (desktop.send_command(L"[stdprobe(\"" + command + L"\")]") != 0x8000)
        return controls;
    const std::string end_line = platform_end_line(command);
    for (int i = 0; i < 50; ++i)
    {
        const std::string log = desktop.log();
        const size_t end = log.find(end_line, before);
        if (end != std::string::npos)
        {
            std::istringstream lines(log.substr(before, end - before));
            for (std::string line; std::getline(lines, line);)
            {
                shown_control c;
                int id = 0, consumed = 0;
                if (std::sscanf(line.c_str(), "control=%d %d %d %d %d %n", &id, &c.left, &c.top, &c.right,
                                &c.bottom, &consumed) >= 5)
                {
                    c.text = line.substr(static_cast<size_t>(consumed));
                    controls[id] = c;
                }
            }
            return controls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return controls;
}

// Until the window manager's active window is a file chooser: titled as the toolkit titles a chooser
// its caller gave no title ("Open", "Save As") and as large as one.
bool chooser_active(int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until)
    {
        const std::string out =
            orva_test::command_output("xdotool getactivewindow getwindowname getwindowgeometry 2>/dev/null");
        int w = 0, h = 0;
        const size_t at = out.find("Geometry: ");
        const std::string name = out.substr(0, out.find('\n'));
        if ((name == "Open" || name == "Save As") && at != std::string::npos &&
            std::sscanf(out.c_str() + at, "Geometry: %dx%d", &w, &h) == 2 && w > 400 && h > 300)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Whether a radio button shows as checked: the theme fills a checked indicator, at the left of
// the button, with its blue.
bool looks_checked(const wx_test::x_picture &shot, const shown_control &radio)
{
    int blue = 0;
    for (int y = radio.top; y < radio.bottom; ++y)
        for (int x = radio.left; x < std::min(radio.left + 20, radio.right); ++x)
        {
            const uint32_t p = shot.at(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>(p & 0xFF);
            blue += b > 150 && b - r > 80 ? 1 : 0;
        }
    return blue > 20;
}

// Open point data as a user does: the file chooser takes the typed path, the import dialog shows
// its lists and its "..." whole (GTK reports no button too narrow for its caption), "..." opens
// the coordinate system's dialog with no choice shown until the user clicks one, and then only
// that one; its OK takes the choice into the import dialog.
TEST_F(StdDesktop, OpenPointDataShowsItsDialogsWholeAndOneChoiceOfSystem)
{
    const fs::path points = root / "survey points.txt";
    write_text_file(points, "1 -35000.0 -12000.0 12.5\n2 -35001.0 -12001.0 12.7\n3 -35002.0 -12002.0 12.9\n");
    ASSERT_TRUE(desktop.start());
    ASSERT_FALSE(desktop.window_line("Std Desktop", 60).empty()) << desktop.log();
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));

    ASSERT_EQ(desktop.send_command(L"[stdprobe(\"lpDataLoad\")]"), 0x8000);
    ASSERT_TRUE(chooser_active(30)) << "no file chooser";
    user("type --delay 40 '" + points.string() + "'");
    user("key Return");
    // The controls' places are read once the window manager has framed the dialog: on a busy
    // machine it was listed at its first place for a while, a title bar higher, and the click on
    // "..." fell on the group's edge above it.
    ASSERT_FALSE(desktop.framed_window_line("Import LP data", 30).empty()) << desktop.log();
    std::map<int, shown_control> lp;
    for (int i = 0; i < 20 && lp.count(3022) == 0; ++i)
        lp = controls_of(desktop);
    ASSERT_EQ(lp.count(3022), 1u) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    lp = controls_of(desktop);
    ASSERT_EQ(lp.count(3022), 1u) << desktop.log();
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.PointData"));
    EXPECT_EQ(desktop.errors().find("Negative content width"), std::string::npos) << desktop.errors();
    EXPECT_EQ(lp[3021].text, "Undefined");

    const shown_control &choose = lp[3022];
    user("mousemove " + std::to_string((choose.left + choose.right) / 2) + " " +
         std::to_string((choose.top + choose.bottom) / 2) + " click 1");
    ASSERT_FALSE(desktop.framed_window_line("Coordinate system", 30).empty()) << desktop.log();
    std::map<int, shown_control> cs;
    for (int i = 0; i < 20 && cs.count(3013) == 0; ++i)
        cs = controls_of(desktop);
    ASSERT_EQ(cs.count(3013), 1u) << desktop.log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cs = controls_of(desktop);
    ASSERT_EQ(cs.count(3013), 1u) << desktop.log();
    const wx_test::x_picture opened =
        wx_test::read_window(display, DefaultRootWindow(display), width, height);
    EXPECT_TRUE(wx_test::write_png(opened, "StdDesktop.CoordinateSystem"));
    const auto checked = [&](const wx_test::x_picture &shot)
    {
        std::vector<int> ids;
        for (int id = 3010; id <= 3015; ++id)
            if (looks_checked(shot, cs[id]))
                ids.push_back(id);
        return ids;
    };
    EXPECT_EQ(checked(opened), std::vector<int>{});

    // The plane zones on the Japanese datum.
    const shown_control &tokyo = cs[3013];
    user("mousemove " + std::to_string(tokyo.left + 8) + " " +
         std::to_string((tokyo.top + tokyo.bottom) / 2) + " click 1");
    std::vector<int> after;
    for (int i = 0; i < 25 && after != std::vector<int>{3013}; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        after = checked(wx_test::read_window(display, DefaultRootWindow(display), width, height));
    }
    EXPECT_EQ(after, std::vector<int>{3013});
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.CoordinateSystemChosen"));
    const shown_control &ok = cs[1];
    user("mousemove " + std::to_string((ok.left + ok.right) / 2) + " " +
         std::to_string((ok.top + ok.bottom) / 2) + " click 1");
    std::string system;
    for (int i = 0; i < 25 && (system.empty() || system == "Undefined"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        system = controls_of(desktop)[3021].text;
    }
    EXPECT_NE(system.find("1"), std::string::npos) << "the plane zone chosen: " << system;
    const shown_control &skip = lp[2];
    user("mousemove " + std::to_string((skip.left + skip.right) / 2) + " " +
         std::to_string((skip.top + skip.bottom) / 2) + " click 1");
}

// The program with its settings sheet open through the probe; sx and sy are the sheet's client
// origin on the screen, once it is painted.
class StdSettingsSheet : public StdDesktop
{
protected:
    void open_sheet()
    {
        ASSERT_TRUE(desktop.start());
        ASSERT_FALSE(desktop.window_line("Std Desktop", 60).empty()) << desktop.log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_EQ(desktop.send_command(L"[stdprobe(\"config\")]"), 0x8000);
        ASSERT_FALSE(desktop.framed_window_line("Settings", 30).empty()) << desktop.log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Read once the sheet has been framed and placed: on a busy machine the sheet is listed
        // at its first place for a while, and clicks there missed it.
        ASSERT_TRUE(orva_test::desktop_process::screen_origin(desktop.framed_window_line("Settings", 30), sx, sy)) << desktop.log();
    }
    // A point of the sheet's client area as xdotool's mousemove takes it.
    std::string at(int x, int y) const { return std::to_string(sx + x) + " " + std::to_string(sy + y); }
    wx_test::x_picture screen() const
    {
        return wx_test::read_window(display, DefaultRootWindow(display),
                                    DisplayWidth(display, DefaultScreen(display)),
                                    DisplayHeight(display, DefaultScreen(display)));
    }
    int sx = 0, sy = 0;
};

// Whether the sheet is still there a while after a key: a cancelled sheet is gone by then.
bool settings_stay(const orva_test::desktop_process &desktop)
{
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return !desktop.window_line("Settings", 1).empty();
}

// Escape in a choice row's selector belongs to the selector: with its list open it closes the list
// only, and in the closed selector it does nothing. The sheet and what was chosen in it stay.
TEST_F(StdSettingsSheet, EscapeInASelectorOfTheSettingsLeavesTheSheetOpen)
{
    ASSERT_NO_FATAL_FAILURE(open_sheet());
    // The display page's second row, "Stars": the first click makes it the active row, the second
    // opens its list.
    user("mousemove " + at(399, 98) + " click 1");
    user("click 1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(wx_test::write_png(screen(), "StdDesktop.SelectorOpen"));
    user("key Down");
    user("key Escape");
    EXPECT_TRUE(settings_stay(desktop)) << "Escape in the open list closed the sheet";
    user("key Escape");
    EXPECT_TRUE(settings_stay(desktop)) << "Escape in the closed selector closed the sheet";
    EXPECT_TRUE(wx_test::write_png(screen(), "StdDesktop.SelectorClosed"));
}
} // namespace

namespace
{
// The cross-section of a short line on the globe: its pane docks below the view at the size of
// its template. A pane made smaller squeezes the chart and the property list by the same pixels
// (both are anchored to the pane's bottom), so their heights no longer keep the template's ratio
// of 162 to 144 dialog units.
TEST_F(StdDesktop, TheCrossSectionPaneTakesTheSizeOfItsTemplate)
{
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Std Desktop", 60);
    ASSERT_FALSE(frame.empty()) << desktop.log();
    int fx = 0, fy = 0;
    ASSERT_TRUE(orva_test::desktop_process::screen_origin(frame, fx, fy)) << frame;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(desktop.send_command(L"[stdprobe(\"crossSection\")]"), 0x8000);
    // The command is posted to the frame, and a busy program handles the clicks queued on the
    // display first: a click before the tool runs moves the view instead of starting the line.
    std::string tool;
    for (int i = 0; i < 50 && tool != "1"; ++i)
    {
        if (!probe_answer(desktop, "tool", tool))
            tool.clear();
        if (tool != "1")
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(tool, "1") << "the cross-section tool did not start\n" << desktop.log();
    // Two points a little apart near the middle of the globe, then Enter. The globe fills the
    // view's height, and on a loaded machine the window came up a title bar's height shorter:
    // points near the globe's rim fell beside it then, and a click beside the globe adds no point.
    user("mousemove " + std::to_string(fx + 530) + " " + std::to_string(fy + 300) + " click 1");
    user("mousemove " + std::to_string(fx + 542) + " " + std::to_string(fy + 306) + " click 1");
    user("key Return");
    std::map<int, shown_control> controls;
    for (int i = 0; i < 60 && controls.count(3121) == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        controls = controls_of(desktop, L"panes");
    }
    ASSERT_EQ(controls.count(3121), 1u) << "no cross-section pane\n" << desktop.log();
    ASSERT_EQ(controls.count(3119), 1u);
    ASSERT_EQ(controls.count(3122), 1u);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.CrossSectionPane"));
    const double chart = controls[3119].bottom - controls[3119].top;
    const double list = controls[3122].bottom - controls[3122].top;
    ASSERT_GT(list, 0);
    EXPECT_NEAR(chart / list, 162.0 / 144.0, 0.03) << "chart " << chart << ", list " << list;
}

// The text of the window with the keyboard focus, as the probe tells it; "?" when it does not
// answer.
std::string focus_text(orva_test::desktop_process &desktop)
{
    std::string text;
    return probe_answer(desktop, "focus", text) ? text : "?";
}

// Top-level windows of the title on the screen.
int windows_titled(const std::string &title)
{
    std::istringstream tree(orva_test::command_output("xwininfo -root -tree 2>/dev/null"));
    int count = 0;
    for (std::string line; std::getline(tree, line);)
        count += line.find("\"" + title + "\"") != std::string::npos ? 1 : 0;
    return count;
}

// A number row of the settings takes digits only: letters typed into its editor are refused, the
// digits replace the selected value, and a number beyond the row's range is named in a message.
TEST_F(StdSettingsSheet, TheNumberRowsOfTheSettingsTakeOnlyNumbersOfTheirRange)
{
    ASSERT_NO_FATAL_FAILURE(open_sheet());
    // "Clouds" (the eighth row) shown makes "Number of clouds" (the eleventh) editable: its list
    // opens with the second click, "Show" is the list's first row.
    user("mousemove " + at(399, 242) + " click 1");
    user("click 1");
    user("mousemove " + at(359, 267) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A click on the number opens its editor with "500" selected.
    user("mousemove " + at(399, 362) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(focus_text(desktop), "500");
    user("type abc");
    EXPECT_EQ(focus_text(desktop), "500") << "letters went into the number";
    user("type 12x");
    EXPECT_EQ(focus_text(desktop), "12") << "the digits go over the selected value";
    EXPECT_TRUE(wx_test::write_png(screen(), "StdDesktop.NumberTyped"));
    // 5000 is more clouds than the row takes: a message names the row and its range.
    const int before = windows_titled("Std Desktop");
    user("key ctrl+a");
    user("type 5000");
    user("key Return");
    bool said = false;
    for (int i = 0; i < 50 && !said; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        said = windows_titled("Std Desktop") > before;
    EXPECT_TRUE(said) << "no message about the range";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(wx_test::write_png(screen(), "StdDesktop.NumberOutOfRange"));
}
} // namespace

namespace
{
// The settings asked for again while the sheet is open (here the command reaching the frame over
// the socket; the menu and the toolbar are greyed or disabled then) bring the open sheet to the
// front: no second, empty sheet opens over the same pages.
TEST_F(StdSettingsSheet, SettingsAskedForAgainBringTheOpenSheetToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(open_sheet());
    EXPECT_EQ(desktop.send_command(L"[stdprobe(\"config\")]"), 0x8000);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(windows_titled("Settings"), 1);
    EXPECT_TRUE(wx_test::write_png(screen(), "StdDesktop.SettingsAgain"));
    // The one sheet still answers: Cancel ends it (a click that only activates the raised sheet
    // is followed by another).
    bool gone = false;
    for (int attempt = 0; attempt < 3 && !gone; ++attempt)
    {
        user("mousemove " + at(461, 484) + " click 1");
        for (int i = 0; i < 25 && !gone; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
            gone = windows_titled("Settings") == 0;
    }
    EXPECT_TRUE(gone) << "the sheet did not end";
}
} // namespace

namespace
{
// The folder page's column titles on screen: "Name" and "Folder" stand on the header's face, as
// the rest of their boxes; no band of the boxes' shadow colour lies behind the text.
TEST_F(StdSettingsSheet, TheFolderPagesColumnTitlesStandOnTheHeadersFace)
{
    ASSERT_NO_FATAL_FAILURE(open_sheet());
    // The strip's rows inside its frame lines, over each title (the line between the boxes left
    // out): the face's colour where the text is not, and next to none of the shadow's.
    struct title_box
    {
        int left, faced, shadowed, total;
    };
    const auto read_titles = [&](const wx_test::x_picture &shown)
    {
        const uint32_t face = shown.at(sx + 290, sy + 50);
        std::vector<title_box> boxes;
        for (const int left : {sx + 172, sx + 306})
        {
            title_box box{left - sx, 0, 0, 0};
            for (int y = sy + 44; y < sy + 58; ++y)
                for (int x = left; x < left + 100; ++x, ++box.total)
                {
                    const uint32_t pixel = shown.at(x, y);
                    box.faced += pixel == face ? 1 : 0;
                    box.shadowed += pixel == 0xA0A0A0u ? 1 : 0;
                }
            boxes.push_back(box);
        }
        return boxes;
    };
    const auto on_face = [](const std::vector<title_box> &boxes)
    {
        if (boxes.empty())
            return false;
        for (const title_box &box : boxes)
            if (box.faced <= box.total * 3 / 4 || box.shadowed >= 10)
                return false;
        return true;
    };
    // "Folders", the tree's third row; on a busy machine the page is drawn seconds after the
    // click, and a click while the sheet still lays itself out is given again.
    wx_test::x_picture shown;
    std::vector<title_box> boxes;
    for (int attempt = 0; attempt < 3 && !on_face(boxes); ++attempt)
    {
        user("mousemove " + at(80, 73) + " click 1");
        for (int i = 0; i < 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(500)))
        {
            shown = screen();
            boxes = read_titles(shown);
            if (on_face(boxes))
                break;
        }
    }
    EXPECT_TRUE(wx_test::write_png(shown, "StdDesktop.Folders"));
    for (const title_box &box : boxes)
    {
        EXPECT_GT(box.faced, box.total * 3 / 4) << box.left;
        EXPECT_LT(box.shadowed, 10) << box.left;
    }
}
} // namespace

namespace
{
// The pins of a KML document around the globe, each jumped to with the jump dialog and brought to
// 1:5,000 with the scale box: away from the sample valley the data folder has imagery only down
// to level 3 and heights only at level 0, so there the view draws coarse tiles in place of the
// missing finer ones, and a pin must still stand on the ground under the eye. The last pin is in
// the valley, where every level has its data.
struct pin_place
{
    const char *name;
    double latitude, longitude;
};
constexpr pin_place kPins[] = {{"Germany", 50, 10},
                               {"Amazon", -10, -60},
                               {"Australia", -30, 145},
                               {"Nebraska", 40, -100},
                               {"Valley", 36.013, 140.02}};

// A KML document opened as a user does: the probe gives the Open command, whose file chooser takes
// the typed path.
void open_kml(orva_test::desktop_process &desktop, const fs::path &path)
{
    ASSERT_EQ(desktop.send_command(L"[stdprobe(\"kmlLoad\")]"), 0x8000);
    ASSERT_TRUE(chooser_active(30)) << "no file chooser";
    user("type --delay 40 '" + path.string() + "'");
    user("key Return");
    // Loaded once the frame is the active window again; a command posted while the document loads
    // would run inside the loading's progress.
    for (int i = 0; i < 100; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (orva_test::command_output("xdotool getactivewindow getwindowname 2>/dev/null") == "Std Desktop\n")
            break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
}

// The active pane's box on the screen, as the probe tells it.
bool pane_box(orva_test::desktop_process &desktop, int &left, int &top, int &right, int &bottom)
{
    std::string answer;
    return probe_answer(desktop, "pane", answer) &&
           std::sscanf(answer.c_str(), "%d %d %d %d", &left, &top, &right, &bottom) == 4;
}

// The view jumped to a position with the jump dialog and brought to 1:5,000 with the scale box
// (the toolbar's first item at the frame's client origin fx, fy); false when the view's scale did
// not come to 5,000.
bool jump_at_5000(orva_test::desktop_process &desktop, Display *display, int fx, int fy, double latitude,
                  double longitude, const std::string &picture)
{
    const std::string frame = desktop.window_line("Std Desktop", 10);
    int wx = 0, wy = 0, fw = 0, fh = 0;
    if (!window_box(frame, wx, wy, fw, fh))
        return false;
    open_jump_degrees(desktop, display, wx, wy, fw, fh, picture.c_str());
    user("key Tab");
    user("type -- " + std::to_string(latitude));
    user("key Tab");
    user("type -- " + std::to_string(longitude));
    user("key Return");
    // The jump is an animated move, which a loaded machine draws in fewer, later frames: the scale
    // is typed once the camera has arrived, and typed again if the box missed the first keys.
    double at_latitude = 0, at_longitude = 0;
    for (int i = 0; i < 80; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (camera_of(desktop, at_latitude, at_longitude) && std::abs(at_latitude - latitude) < 1e-3 &&
            std::abs(at_longitude - longitude) < 1e-3)
            break;
    }
    std::string scale;
    for (int attempt = 0; attempt < 3 && scale != "5000"; ++attempt)
    {
        user("mousemove " + std::to_string(fx + 64) + " " + std::to_string(fy + 40) + " click --repeat 3 1");
        user("key ctrl+a");
        user("type 5000");
        user("key Return");
        for (int i = 0; i < 40 && scale != "5000"; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            probe_answer(desktop, "scale", scale);
        }
    }
    return scale == "5000";
}

TEST_F(StdDesktop, EveryPinOfADocumentShowsAtOneToFiveThousand)
{
    std::string placemarks;
    for (const pin_place &pin : kPins)
        placemarks += std::string("<Placemark><name>") + pin.name + "</name><Point><coordinates>" +
                      std::to_string(pin.longitude) + "," + std::to_string(pin.latitude) +
                      ",0</coordinates></Point></Placemark>";
    const fs::path kml = root / "five pins.kml";
    write_text_file(kml,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                    "<Document><name>Pins</name>" +
                        placemarks + "</Document></kml>");
    int fx = 0, fy = 0;
    start_with_value_boxes(desktop, root, "<item module='Std' command='scale'/>", fx, fy);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(open_kml(desktop, kml));
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    EXPECT_TRUE(wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), width, height),
                                   "StdDesktop.PinsOpened"));
    for (const pin_place &pin : kPins)
    {
        SCOPED_TRACE(pin.name);
        EXPECT_TRUE(jump_at_5000(desktop, display, fx, fy, pin.latitude, pin.longitude,
                                 std::string("StdDesktop.PinJump") + pin.name));
        double latitude = 0, longitude = 0;
        ASSERT_TRUE(camera_of(desktop, latitude, longitude)) << desktop.log();
        EXPECT_NEAR(latitude, pin.latitude, 1e-3);
        EXPECT_NEAR(longitude, pin.longitude, 1e-3);
        // Looking straight down, the pin's tip is at the pane's centre; the tiles of the place load
        // in their own time, and the pointer moving over the menu bar makes the view draw again.
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(pane_box(desktop, left, top, right, bottom)) << desktop.log();
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        wx_test::x_picture shot;
        for (int i = 0; i < 40; ++i)
        {
            shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
            if (orva_test::pin_head_pixels(shot, cx, cy) > 10)
                break;
            user("mousemove " + std::to_string(fx + 200 + i % 2 * 10) + " " + std::to_string(fy + 5));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(wx_test::write_png(shot, std::string("StdDesktop.Pin") + pin.name));
        EXPECT_GT(orva_test::pin_head_pixels(shot, cx, cy), 10) << "no pin at " << cx << "," << cy;
    }
}
} // namespace

namespace
{
// The share of the pixels of the box that the test takes, every second pixel of every second row.
template <class Test>
double share_of_box(const wx_test::x_picture &p, int left, int top, int right, int bottom, Test test)
{
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2, ++all)
        {
            const uint32_t c = p.at(x, y);
            hits += test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)) ? 1 : 0;
        }
    return all > 0 ? double(hits) / all : 0.0;
}


// A filled polygon clamped to the ground over the valley's north slope, its relief raised ten times
// with the vertical-scale box, seen from above at 1:5,000 and tilted towards the horizon: its fill
// lies on the terrain that is drawn, with no hole of the terrain showing through it, at both tilts.
// The ring is irregular, so that its triangles run across the slope's folds in every direction.
TEST_F(StdDesktop, AFilledPolygonOnTheValleysSlopeHasNoHoles)
{
    std::string ring;
    constexpr double kCentre[2] = {36.026, 140.022};
    for (int i = 0; i <= 14; ++i)
    {
        const double angle = 2 * 3.141592653589793 * (i % 14) / 14, radius = i % 2 == 0 ? 0.03 : 0.022;
        ring += std::to_string(kCentre[1] + radius * 1.25 * std::cos(angle)) + "," +
                std::to_string(kCentre[0] + radius * std::sin(angle)) + ",0 ";
    }
    const fs::path kml = root / "slope.kml";
    write_text_file(kml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                         "<Document><name>Slope</name><Style id=\"fill\"><PolyStyle><color>ffff00ff</color>"
                         "<outline>0</outline></PolyStyle></Style><Placemark><name>Field</name>"
                         "<styleUrl>#fill</styleUrl><Polygon><tessellate>1</tessellate><outerBoundaryIs><LinearRing><coordinates>" +
                             ring + "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
                                    "</Document></kml>");
    int fx = 0, fy = 0;
    start_with_value_boxes(desktop, root, "<item module='Std' command='scale'/><item module='Std' command='zScale'/>",
                           fx, fy);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(open_kml(desktop, kml));
    ASSERT_TRUE(jump_at_5000(desktop, display, fx, fy, kCentre[0], kCentre[1], "StdDesktop.SlopeJump"));
    // The vertical-scale box's list, dropped with its arrow: 10 is the seventh of its eleven rows.
    const std::vector<Window> before = orva_test::shown_popups(display);
    user("mousemove " + std::to_string(fx + 263) + " " + std::to_string(fy + 40) + " click 1");
    const Window list = orva_test::new_popup(display, before, 20000);
    ASSERT_NE(list, 0u) << "the vertical-scale list did not drop";
    XWindowAttributes a{};
    ASSERT_NE(XGetWindowAttributes(display, list, &a), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    user("mousemove " + std::to_string(a.x + a.width / 2) + " " + std::to_string(a.y + a.height * 13 / 22) +
         " click 1");
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(pane_box(desktop, left, top, right, bottom)) << desktop.log();
    const int w = right - left, h = bottom - top;
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    // The fill's magenta over the box in the middle of the pane, left of the navigation and the
    // information panels, where the view shows only the polygon at both tilts.
    const auto fill_share = [&](const wx_test::x_picture &p)
    {
        return share_of_box(p, left + w / 5, top + h * 2 / 5, left + w / 2, top + h * 3 / 4,
                            [](int r, int g, int b) { return r > 200 && b > 200 && g < 90; });
    };
    const auto look = [&](const std::string &picture)
    {
        wx_test::x_picture shot;
        for (int i = 0; i < 40; ++i)
        {
            shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
            if (fill_share(shot) > 0.99)
                break;
            user("mousemove " + std::to_string(fx + 200 + i % 2 * 10) + " " + std::to_string(fy + 5));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(wx_test::write_png(shot, picture));
        return fill_share(shot);
    };
    EXPECT_GT(look("StdDesktop.SlopeFromAbove"), 0.99) << "the terrain shows through the fill";
    // The view takes the keys once clicked (in its upper part, away from the box): Home tilts it
    // towards the horizon a degree a key.
    user("mousemove " + std::to_string(left + w / 3) + " " + std::to_string(top + h / 8) + " click 1");
    std::system("xdotool key --repeat 40 --delay 40 Home >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_GT(look("StdDesktop.SlopeTilted"), 0.99) << "the terrain shows through the fill";
}
} // namespace

namespace
{
// A picture of one colour, as a PNG file.
void write_picture(const fs::path &path, int width, int height, uint32_t colour)
{
    orva_test::x_picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    ASSERT_TRUE(orva_test::write_png_file(p, path.string())) << path;
}

// The pixels of the screen within 12 of the colour in each of its channels.
int pixels_near(const wx_test::x_picture &p, uint32_t colour)
{
    int n = 0;
    for (const uint32_t c : p.pixels)
    {
        const auto near = [&](int shift) { return std::abs(int(c >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 12; };
        n += near(16) && near(8) && near(0) ? 1 : 0;
    }
    return n;
}

// A placemark's balloon whose description shows a picture by a relative name: beside a ".kml"
// file in its folder, and inside a ".kmz" file (in a folder of the archive). Each document opened
// as a user does, its pin jumped to at 1:5,000 and clicked with the attribute search: the balloon
// shows the picture, and is as tall as its text wraps at the balloon's width.
TEST_F(StdDesktop, BalloonsShowTheirDocumentsPicturesByRelativeNames)
{
    constexpr uint32_t kBeside = 0x20C040, kInside = 0x2060E0;
    // Forty words, a few lines at the balloon's width.
    static const std::string kWords = [] {
        std::string words;
        for (int i = 0; i < 40; ++i)
            words += " word";
        return words;
    }();
    const fs::path folder = root / "photos doc";
    fs::create_directories(folder / "kmz" / "files");
    ASSERT_NO_FATAL_FAILURE(write_picture(folder / "field.png", 80, 60, kBeside));
    ASSERT_NO_FATAL_FAILURE(write_picture(folder / "kmz" / "files" / "gauge.png", 80, 60, kInside));
    const auto document = [](const char *name, double latitude, double longitude, const char *picture)
    {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                           "<Document><Placemark><name>") +
               name + "</name><description><![CDATA[<p>" + name + kWords + "</p><img src=\"" + picture +
               "\" width=\"80\" height=\"60\">]]></description><Point><coordinates>" + std::to_string(longitude) +
               "," + std::to_string(latitude) + ",0</coordinates></Point></Placemark></Document></kml>";
    };
    struct shown
    {
        fs::path file;
        double latitude, longitude;
        uint32_t colour;
    };
    write_text_file(folder / "field.kml", document("Field", 36.013, 140.02, "field.png"));
    write_text_file(folder / "kmz" / "doc.kml", document("Gauge", 36.016, 140.03, "files/gauge.png"));
    orva_test::command_output("cd '" + (folder / "kmz").string() +
                              "' && zip -q -r ../gauge.kmz doc.kml files && cd .. && rm -r kmz");
    ASSERT_TRUE(fs::exists(folder / "gauge.kmz"));
    const shown documents[] = {{folder / "field.kml", 36.013, 140.02, kBeside},
                               {folder / "gauge.kmz", 36.016, 140.03, kInside}};
    int fx = 0, fy = 0;
    start_with_value_boxes(desktop, root, "<item module='Std' command='scale'/>", fx, fy);
    if (HasFatalFailure())
        return;
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    for (const shown &d : documents)
    {
        SCOPED_TRACE(d.file.filename().string());
        ASSERT_NO_FATAL_FAILURE(open_kml(desktop, d.file));
        EXPECT_TRUE(jump_at_5000(desktop, display, fx, fy, d.latitude, d.longitude, "StdDesktop.BalloonJump"));
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(pane_box(desktop, left, top, right, bottom)) << desktop.log();
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        wx_test::x_picture shot;
        for (int i = 0; i < 40 && orva_test::pin_head_pixels(shot, cx, cy) <= 10; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
        }
        ASSERT_GT(orva_test::pin_head_pixels(shot, cx, cy), 10) << "no pin at " << cx << "," << cy;
        // The attribute search, then a click on the pin's head, the middle of its yellow.
        int hx = 0, hy = 0, n = 0;
        for (int y = cy - 40; y <= cy + 5; ++y)
            for (int x = cx - 10; x <= cx + 30; ++x)
            {
                const uint32_t c = shot.at(x, y);
                if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 90)
                    hx += x, hy += y, ++n;
            }
        ASSERT_GT(n, 0);
        // The command switches the tool on and off, and the Escape that closed the previous balloon
        // was the balloon's own: the tool may still run.
        std::string tool;
        ASSERT_TRUE(probe_answer(desktop, "tool", tool)) << desktop.log();
        if (tool != "1")
        {
            ASSERT_EQ(desktop.send_command(L"[stdprobe(\"searchAttribute\")]"), 0x8000);
            for (int i = 0; i < 50 && tool != "1"; ++i)
                probe_answer(desktop, "tool", tool);
        }
        ASSERT_EQ(tool, "1") << "the attribute search runs";
        user("mousemove " + std::to_string(hx / n) + " " + std::to_string(hy / n) + " click 1");
        for (int i = 0; i < 80 && pixels_near(shot, d.colour) < 80 * 60 * 3 / 4; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            shot = wx_test::read_window(display, DefaultRootWindow(display), width, height);
        }
        EXPECT_TRUE(wx_test::write_png(shot, "StdDesktop.Balloon" + d.file.extension().string().substr(1)));
        EXPECT_GE(pixels_near(shot, d.colour), 80 * 60 * 3 / 4) << "the balloon shows no picture";
        // The balloon is as tall as its text at its own width (about ten lines) and the picture,
        // not as tall as the text a word a line (forty lines, the screen's height): the
        // largest of the program's untitled windows that show (hidden helpers are untitled too).
        int tallest = 0;
        std::istringstream tree(orva_test::command_output("xwininfo -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);)
        {
            int x = 0, y = 0, w = 0, h = 0;
            const size_t id = line.find("0x");
            if (id != std::string::npos && orva_test::untitled_program_window(line) &&
                window_box(line, x, y, w, h) && w < 1000 &&
                orva_test::viewable(display, std::stoul(line.substr(id), nullptr, 16)))
                tallest = std::max(tallest, h);
        }
        EXPECT_GT(tallest, 150) << "no balloon window";
        EXPECT_LT(tallest, 450) << "the balloon is taller than its text";
        user("key Escape");
    }
}
} // namespace
