// The staged rivoradesk with the standard plug-in, as a user meets it on a display with a window
// manager, driven by the pointer and the keyboard (the XTest extension): a toggle of the View menu
// shows its check mark as it changes, a line-style panel of the settings closes on Escape and on a
// click outside it, the program left alone uses next to no processor time, the settings opened
// and cancelled again and again give their memory back, and a movie made from the Tools menu plays
// at its frame rate. Each step leaves a screenshot. Skipped when no display answers.
//
// The installation is a copy of the staged tree with a configuration of its own that names the
// plug-in and a small menu bar; the menu geometry below is that of this menu bar.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::command_output;
using orva_test::read_text_file;
using orva_test::write_text_file;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// AddressSanitizer (of GCC or clang) keeps freed blocks in its quarantine, resident.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryStaysResident = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryStaysResident = true;
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif
// The settings dialog's Cancel button from the dialog's client origin.
constexpr int kSettingsCancelX = 461, kSettingsCancelY = 484;

// The screen position of a top-level window: its id and its client origin, from xwininfo.
struct placed_window
{
    std::string id;
    int x = 0, y = 0;
    bool found = false;
};

placed_window parse_window_line(const std::string &line)
{
    placed_window w;
    const size_t id_at = line.find("0x");
    if (id_at == std::string::npos)
        return w;
    w.id = line.substr(id_at, line.find(' ', id_at) - id_at);
    // "... 768x601+1+20  +129+91": the last pair is the absolute position.
    const size_t absolute = line.rfind(" +");
    if (absolute == std::string::npos || std::sscanf(line.c_str() + absolute, " +%d+%d", &w.x, &w.y) != 2)
        return w;
    w.found = true;
    return w;
}

// The ids of the program's windows that xwininfo lists ("orva" is the program's class).
std::vector<std::string> program_windows()
{
    std::vector<std::string> ids;
    std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);)
        if (line.find("(\"orva\" \"Orva\")") != std::string::npos)
            ids.push_back(parse_window_line(line).id);
    return ids;
}

class DesktopNative : public orva_test::desktop_test
{
protected:
    DesktopNative() : desktop_test("native") {}
    placed_window frame;

    void SetUp() override
    {
        desktop_test::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(hand.has_xtest());
        // The staged programs, plug-in and texts as they are installed.
        const fs::path stage = orva_test::build_path("ORVA_STAGE_DIR");
        copy_staged({"bin", "lang"});
        write_text_file(root / "conf" / "global.res.xml", read_text_file(stage / "conf" / "global.res.xml"));
        write_text_file(
            root / "conf" / "Rivora-menu.xml",
            "<configuration><menuBar>"
            "<popup caption='View' mnemonic='v'><item module='Std' command='showLatLonLine'/>"
            "<item module='Std' command='showCompass'/><item module='Std' command='showScale'/></popup>"
            "<popup caption='Tools' mnemonic='t'><item module='Std' command='config'/>"
            "<item module='Std' command='exitApp'/></popup>"
            "</menuBar></configuration>");
        write_text_file(root / "data" / "dataset.ini",
                        "[dataset]\n" + (stage / "data" / "world.def").string() + "\n[layers]\n");
        write_text_file(root / "conf" / "Rivora.xml",
                        "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                        "<UILanguage>ENG</UILanguage><dataset>" +
                            (root / "data" / "dataset.ini").string() +
                            "</dataset><maximized>false</maximized></settings>"
                            "<plugins><plugin>std</plugin></plugins></configuration>");
    }
    // Starts the program and waits for its frame, placed by the window manager, with the globe's
    // first tiles and the start-up fade done.
    void start_program()
    {
        ASSERT_TRUE(desktop.start());
        ASSERT_TRUE(parse_window_line(desktop.window_line("Rivora", 60)).found) << desktop.log();
        std::this_thread::sleep_for(4s);
        frame = find_window("Rivora");
        ASSERT_TRUE(frame.found);
    }
    void click(int x, int y, unsigned button = 1)
    {
        hand.click(x, y, button);
        std::this_thread::sleep_for(600ms);
    }
    void key(KeySym symbol)
    {
        hand.key(symbol);
        std::this_thread::sleep_for(600ms);
    }
    wx_test::x_picture screen(const std::string &name)
    {
        const wx_test::x_picture shot = desktop_test::screen();
        EXPECT_TRUE(wx_test::write_png(shot, name));
        return shot;
    }
    placed_window find_window(const std::string &title)
    {
        return parse_window_line(desktop.window_line(title, 20));
    }
    // The first entry of Tools, clicked once the menu shows (on a loaded machine a click given
    // before it showed went to the view); the title is clicked again if no menu came.
    void choose_first_tools_item()
    {
        orva_test::click_for_popup(hand, frame.x + 71, frame.y + 12);
        std::this_thread::sleep_for(600ms);
        click(frame.x + 100, frame.y + 37);
    }
    // Tools > Settings...: the settings dialog, waited for.
    placed_window open_settings()
    {
        choose_first_tools_item();
        const placed_window settings = find_window("Settings");
        EXPECT_TRUE(settings.found) << desktop.log();
        return settings;
    }
};

// Dark pixels in the box of a menu item's mark: the check mark drawn there.
int mark_pixels(const wx_test::x_picture &shot, int x, int y)
{
    int dark = 0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
        {
            const uint32_t c = shot.at(x + dx, y + dy);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 90)
                ++dark;
        }
    return dark;
}

// The splash comes on the screen while the program starts, before the frame does.
TEST_F(DesktopNative, TheSplashShowsWhileItStarts)
{
    ASSERT_TRUE(desktop.start());
    // Drawn, not black: the splash's blue over most of it.
    auto drawn = [](const wx_test::x_picture &shot, const placed_window &at)
    {
        int blue = 0;
        for (int y = at.y + 10; y < at.y + 350; y += 10)
            for (int x = at.x + 10; x < at.x + 470; x += 10)
                blue += (shot.at(x, y) & 0xFF) > 0x40;
        return blue > 500;
    };
    bool seen = false, shown = false;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!shown && std::chrono::steady_clock::now() < until)
    {
        std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
        std::string splash;
        bool frame_there = false;
        for (std::string line; std::getline(tree, line);)
        {
            frame_there = frame_there || line.find("\"Rivora\"") != std::string::npos;
            // The splash: the program's window of 480 x 360 without a title.
            if (line.find("(\"orva\" \"Orva\")  480x360") != std::string::npos)
                splash = line;
        }
        if (!splash.empty())
        {
            seen = true;
            const wx_test::x_picture shot =
                wx_test::read_window(display, DefaultRootWindow(display), kScreenWidth, kScreenHeight);
            if (drawn(shot, parse_window_line(splash)))
            {
                shown = true;
                EXPECT_TRUE(wx_test::write_png(shot, "DesktopNative.Splash"));
            }
        }
        else if (frame_there)
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(seen) << desktop.log();
    EXPECT_TRUE(shown) << "the splash was never drawn on the screen";
    EXPECT_TRUE(parse_window_line(desktop.window_line("Rivora", 60)).found);
}

TEST_F(DesktopNative, AToggleShowsItsCheckMarkOnceChosen)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    // The View menu under its title, its items 25 pixels apart, their marks at the left.
    const int view_x = frame.x + 23, view_y = frame.y + 12;
    const int mark_x = frame.x + 14;
    auto item_y = [&](int item) { return frame.y + 37 + 25 * item; };

    const wx_test::x_picture closed = screen("DesktopNative.ViewMenuClosed");
    // The menu is open when the place of its items shows other pixels than before.
    auto menu_open = [&](const wx_test::x_picture &shot)
    {
        int changed = 0;
        for (int item = 0; item < 3; ++item)
            for (int x = frame.x + 30; x < frame.x + 200; x += 4)
                changed += shot.at(x, item_y(item)) != closed.at(x, item_y(item));
        return changed > 30;
    };
    click(view_x, view_y);
    const wx_test::x_picture all_on = screen("DesktopNative.ViewMenuAllOn");
    ASSERT_TRUE(menu_open(all_on));
    // Lines, compass and scale are all shown at start: three marks.
    for (int item = 0; item < 3; ++item)
        EXPECT_GT(mark_pixels(all_on, mark_x, item_y(item)), 8) << item;

    // The user chooses the lines: they go, and the menu opened again shows no mark for them.
    click(frame.x + 80, item_y(0));
    click(view_x, view_y);
    const wx_test::x_picture lines_off = screen("DesktopNative.ViewMenuLinesOff");
    ASSERT_TRUE(menu_open(lines_off));
    EXPECT_LE(mark_pixels(lines_off, mark_x, item_y(0)), 2);
    EXPECT_GT(mark_pixels(lines_off, mark_x, item_y(1)), 8);

    // Chosen again, the lines come back with their mark.
    click(frame.x + 80, item_y(0));
    click(view_x, view_y);
    const wx_test::x_picture lines_on = screen("DesktopNative.ViewMenuLinesOnAgain");
    ASSERT_TRUE(menu_open(lines_on));
    EXPECT_GT(mark_pixels(lines_on, mark_x, item_y(0)), 8);
    key(XK_Escape);
}

// The rows of text in a picture of a menu: the first and last row of each run of rows that hold
// a few dark pixels (the entries' labels, greyed ones too), leaving out the rows that are a line
// across the menu (its separators and border).
std::vector<std::pair<int, int>> text_rows(const wx_test::x_picture &menu, int width, int height)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < height; ++y)
    {
        int dark = 0;
        for (int x = 0; x < width; ++x)
        {
            const uint32_t c = menu.at(x, y);
            dark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 150 ? 1 : 0;
        }
        if (dark < 2 || dark * 2 > width)
            continue;
        // A descender a row or two below its label belongs to it.
        if (!runs.empty() && runs.back().second >= y - 3)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// Tools as the installation lists it, where the update pass drops "Vehicles" as the menu opens
// (no transport drives any): the popup is as tall as the entries it shows, with no empty row of
// menu background below the last one, the first time and again.
TEST_F(DesktopNative, TheToolsMenuIsAsTallAsItsEntries)
{
    write_text_file(root / "conf" / "Rivora-menu.xml",
                    "<configuration><menuBar><popup caption='View' mnemonic='v'>"
                    "<item module='Std' command='showLatLonLine'/></popup>"
                    "<popup caption='Tools' mnemonic='t'><item module='Std' command='measureDistance'/>"
                    "<item module='Std' command='measureArea'/><item module='Std' command='crossSection'/>"
                    "<separator/><item module='Std' command='latlonJump'/>"
                    "<item module='Std' command='searchAddress'/><separator/>"
                    "<item module='Std' command='config'/><separator/>"
                    "<item module='Std' command='effectSetting'/><item module='Std' command='viewVehicle'/>"
                    "</popup></menuBar></configuration>");
    ASSERT_NO_FATAL_FAILURE(start_program());
    for (const char *picture : {"DesktopNative.ToolsFirst", "DesktopNative.ToolsAgain"})
    {
        Window menu = 0;
        for (int attempt = 0; attempt < 3 && menu == 0; ++attempt)
        {
            const std::vector<Window> before = orva_test::shown_popups(display);
            click(frame.x + 71, frame.y + 12);
            menu = orva_test::new_popup(display, before, 10000);
            if (menu == 0)
                key(XK_Escape);
        }
        ASSERT_NE(menu, 0u) << picture << ": no Tools menu";
        std::this_thread::sleep_for(500ms);
        screen(picture);
        XWindowAttributes a{};
        ASSERT_NE(XGetWindowAttributes(display, menu, &a), 0);
        const std::vector<std::pair<int, int>> rows =
            text_rows(wx_test::read_window(display, menu, a.width, a.height), a.width, a.height);
        // Seven entries: the three measures, the jump and the search, the settings, the effects.
        ASSERT_EQ(rows.size(), 7u) << picture << ": " << ::testing::PrintToString(rows);
        const int pitch = rows[1].first - rows[0].first;
        const int below_last = a.height - 1 - rows.back().second;
        const int above_first = rows.front().first;
        EXPECT_LT(below_last, above_first + pitch / 2)
            << picture << ": " << below_last << " rows of background below the last entry in a menu "
            << a.height << " high, its entries " << pitch << " apart";
        key(XK_Escape);
        std::this_thread::sleep_for(500ms);
    }
}

TEST_F(DesktopNative, ALineStylePanelClosesOnEscapeAndOnAClickOutside)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    // Tools > Settings..., its list scrolled to the end, where "View range line" is a line style.
    const placed_window settings = open_settings();
    ASSERT_TRUE(settings.found);
    XTestFakeMotionEvent(display, -1, settings.x + 370, settings.y + 260, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(150ms);
    for (int i = 0; i < 15; ++i)
    {
        XTestFakeButtonEvent(display, 5, True, CurrentTime);
        XTestFakeButtonEvent(display, 5, False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(1s);
    // Opens the panel with the button of the selected value; the window that comes is the panel.
    auto open_panel = [&]() -> std::string
    {
        click(settings.x + 420, settings.y + 338);
        const std::vector<std::string> before = program_windows();
        click(settings.x + 573, settings.y + 340);
        std::this_thread::sleep_for(500ms);
        for (const std::string &id : program_windows())
            if (std::find(before.begin(), before.end(), id) == before.end())
                return id;
        return {};
    };
    auto is_open = [](const std::string &id)
    {
        const std::vector<std::string> now = program_windows();
        return std::find(now.begin(), now.end(), id) != now.end();
    };

    std::string panel = open_panel();
    ASSERT_FALSE(panel.empty());
    screen("DesktopNative.LineStylePanel");
    key(XK_Escape);
    EXPECT_FALSE(is_open(panel)) << "Escape";

    // A click on another window of the program.
    panel = open_panel();
    ASSERT_FALSE(panel.empty());
    click(settings.x + 270, settings.y + 160);
    EXPECT_FALSE(is_open(panel)) << "a click on the settings' list";

    // A click where no window of the program is.
    panel = open_panel();
    ASSERT_FALSE(panel.empty());
    click(kScreenWidth - 10, kScreenHeight - 10);
    EXPECT_FALSE(is_open(panel)) << "a click outside the program";
    screen("DesktopNative.LineStylePanelClosed");
    EXPECT_TRUE(find_window("Settings").found);

    // After one of its sub-panels (the pattern's, its first row) has been open and closed, the
    // panel has the keys and the clicks again: Escape closes it too, and a click outside.
    for (const bool by_escape : {true, false})
    {
        panel = open_panel();
        ASSERT_FALSE(panel.empty());
        const std::string at = command_output("xwininfo -id " + panel + " 2>/dev/null");
        auto number = [&at](const char *label)
        {
            const size_t from = at.find(label);
            return from == std::string::npos ? 0 : std::atoi(at.c_str() + from + std::strlen(label));
        };
        const std::vector<std::string> before_sub = program_windows();
        click(number("Absolute upper-left X:") + 30, number("Absolute upper-left Y:") + 9);
        std::this_thread::sleep_for(500ms);
        std::string sub;
        for (const std::string &id : program_windows())
            if (std::find(before_sub.begin(), before_sub.end(), id) == before_sub.end())
                sub = id;
        screen("DesktopNative.LineStyleSubPanel");
        ASSERT_FALSE(sub.empty()) << "no pattern panel";
        key(XK_Escape);
        EXPECT_FALSE(is_open(sub)) << "Escape in the pattern panel";
        EXPECT_TRUE(is_open(panel)) << "the line-style panel went with its sub-panel";
        if (by_escape)
            key(XK_Escape);
        else
            click(kScreenWidth - 10, kScreenHeight - 10);
        screen(std::string("DesktopNative.LineStyleAfterSubPanel") + (by_escape ? "Escape" : "Click"));
        EXPECT_FALSE(is_open(panel)) << (by_escape ? "Escape" : "a click outside") << " after a sub-panel";
        if (is_open(panel))
            return;
    }
    EXPECT_TRUE(find_window("Settings").found);
}

// While the modal settings dialog runs, the frame's menus take no command: choosing Settings...
// again opens no second dialog.
TEST_F(DesktopNative, AModalDialogLeavesTheFramesMenusWithoutCommands)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    click(frame.x + 71, frame.y + 12);
    click(frame.x + 100, frame.y + 37);
    ASSERT_TRUE(find_window("Settings").found) << desktop.log();
    click(frame.x + 71, frame.y + 12);
    screen("DesktopNative.MenuDuringAModalDialog");
    click(frame.x + 100, frame.y + 37);
    std::this_thread::sleep_for(1s);
    const std::string tree = command_output("xwininfo -root -tree 2>/dev/null");
    size_t dialogs = 0;
    for (size_t at = tree.find("\"Settings\""); at != std::string::npos;
         at = tree.find("\"Settings\"", at + 1))
        ++dialogs;
    EXPECT_EQ(dialogs, 1u);
}

// A page chosen in the settings' tree takes the place of the one before, and the "Layer" folder,
// which holds no page without layers in the dataset, leaves none of the previous page on the
// screen: the Folders page's white list does not stay where the pages go.
TEST_F(DesktopNative, TheLayerFolderOfTheSettingsLeavesNoPreviousPageOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    const placed_window settings = open_settings();
    ASSERT_TRUE(settings.found);
    std::this_thread::sleep_for(1s);
    // The share of white pixels in the middle of the page area (the lists and grids are white,
    // the dialog's face is not).
    auto white_share = [&](const wx_test::x_picture &shot)
    {
        int white = 0, all = 0;
        for (int y = settings.y + 80; y < settings.y + 440; y += 4)
            for (int x = settings.x + 180; x < settings.x + 590; x += 4, ++all)
                if ((shot.at(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    ++white;
        return double(white) / all;
    };
    // The tree's rows: Environment, then Display, Folders and Layer below it.
    click(settings.x + 80, settings.y + 73);
    std::this_thread::sleep_for(1s);
    const double folders = white_share(screen("DesktopNative.SettingsFolders"));
    EXPECT_GT(folders, 0.9) << "the Folders page's list";
    click(settings.x + 76, settings.y + 95);
    std::this_thread::sleep_for(1s);
    const double layer = white_share(screen("DesktopNative.SettingsLayerFolder"));
    EXPECT_LT(layer, 0.1) << "the Folders page stayed under the Layer folder";
    // Display again: its page comes back.
    click(settings.x + 80, settings.y + 51);
    std::this_thread::sleep_for(1s);
    EXPECT_GT(white_share(screen("DesktopNative.SettingsDisplayAgain")), 0.5) << "the Display page's grid";
}

// Tools > Make a movie with the settings as they come (ten seconds at 30 frames a second), OK:
// the movie written plays at 30 frames a second as ffprobe reads it.
TEST_F(DesktopNative, AMovieOfThirtyFramesASecondPlaysAtThirty)
{
    if (command_output("command -v ffprobe").empty())
        GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is needed to read the movie back";
    write_text_file(root / "conf" / "Rivora-menu.xml",
                    "<configuration><menuBar><popup caption='View' mnemonic='v'>"
                    "<item module='Std' command='showLatLonLine'/></popup>"
                    "<popup caption='Tools' mnemonic='t'><item module='Std' command='movieOutput'/>"
                    "<item module='Std' command='exitApp'/></popup></menuBar></configuration>");
    ASSERT_NO_FATAL_FAILURE(start_program());
    choose_first_tools_item();
    const placed_window settings = find_window("Make a movie");
    ASSERT_TRUE(settings.found) << desktop.log();
    std::this_thread::sleep_for(1s);
    screen("DesktopNative.MovieSettings");
    key(XK_Return);
    // The file the settings name, in the user's documents, once the export has ended.
    auto written = [&]() -> fs::path
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            if (it->path().filename() == "Rivora.wmv")
                return it->path();
        return {};
    };
    fs::path movie;
    for (int i = 0; i < 300 && (movie.empty() || find_window("Make a movie").found); ++i)
    {
        std::this_thread::sleep_for(1s);
        movie = written();
        if (i == 5)
            screen("DesktopNative.MovieExporting");
    }
    screen("DesktopNative.MovieDone");
    ASSERT_FALSE(movie.empty()) << "no movie written\n" << desktop.log();
    const std::string rate = command_output("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
                                            "-of default=nw=1:nk=1 '" + movie.string() + "'");
    EXPECT_EQ(rate, "30/1\n");
}

// Left alone on the staged globe, the program waits: under 2 % of a processor over 30 s.
TEST_F(DesktopNative, LeftAloneItUsesNextToNoProcessorTime)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    auto used_ticks = [&]() -> long
    {
        const std::string stat = read_text_file("/proc/" + std::to_string(desktop.pid()) + "/stat");
        // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
        {
            if (i == 12)
                utime = std::stol(field);
            if (i == 13)
                stime = std::stol(field);
        }
        return utime + stime;
    };
    std::this_thread::sleep_for(6s);
    const long before = used_ticks();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(30s);
    const long used = used_ticks() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = double(used) / double(::sysconf(_SC_CLK_TCK)) / seconds;
    screen("DesktopNative.LeftAlone");
    EXPECT_LT(share, 0.02) << used << " ticks in " << seconds << " s";
}

// The settings dialog opened from the menu and cancelled with its button, 30 times: every window
// it had goes with its picture, so the program's resident size after the last time is within a
// few MB of its size after the first (each dialog's windows once kept some 3.6 MB of pictures).
TEST_F(DesktopNative, SettingsOpenedAndCancelledThirtyTimesGiveTheirMemoryBack)
{
    if (kFreedMemoryStaysResident)
        GTEST_SKIP() << "AddressSanitizer keeps freed blocks resident in its quarantine";
    ASSERT_NO_FATAL_FAILURE(start_program());
    auto resident_kb = [&]() -> long
    {
        std::istringstream status(read_text_file("/proc/" + std::to_string(desktop.pid()) + "/status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return -1;
    };
    auto settings_shown = [&]()
    { return command_output("xwininfo -root -tree 2>/dev/null").find("\"Settings\"") != std::string::npos; };
    std::vector<long> sizes;
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE(round);
        const placed_window settings = open_settings();
        ASSERT_TRUE(settings.found);
        std::this_thread::sleep_for(500ms);
        if (round == 0 || round == 29)
            screen("DesktopNative.SettingsRound" + std::to_string(round + 1));
        click(settings.x + kSettingsCancelX, settings.y + kSettingsCancelY);
        for (int i = 0; i < 50 && settings_shown(); ++i)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(settings_shown()) << "Cancel closes the settings";
        sizes.push_back(resident_kb());
    }
    std::this_thread::sleep_for(1s);
    const long last = resident_kb();
    screen("DesktopNative.SettingsCancelledThirtyTimes");
    std::ostringstream all;
    for (long kb : sizes)
        all << " " << kb / 1024;
    EXPECT_LT(last - sizes.front(), 8 * 1024) << "resident MB after each time:" << all.str();
}

// Whether X has the window on the screen now (xwininfo lists unmapped windows too).
bool viewable(const std::string &id)
{
    return command_output("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// The settings' property grid with its caption column made narrow by dragging the divider: a caption
// cut off there shows in full in a tip laid over it once the pointer rests on it, and the tip goes
// when the pointer moves on to a caption that fits.
TEST_F(DesktopNative, APropertyGridShowsACutOffTextInFullOnHover)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    const placed_window settings = open_settings();
    ASSERT_TRUE(settings.found);
    std::this_thread::sleep_for(1s);
    // The Display page's grid: its divider at 335, "Stars" and "Constellation names" at 98 and 170.
    auto move = [&](int x, int y)
    {
        XTestFakeMotionEvent(display, -1, settings.x + x, settings.y + y, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(100ms);
    };
    move(335, 170);
    hand.button_down();
    for (int x = 330; x >= 270; x -= 10)
        move(x, 170);
    hand.button_up();
    std::this_thread::sleep_for(500ms);
    // As a hand moves it: many small steps.
    auto glide = [&](int x0, int y0, int x1, int y1)
    {
        for (int i = 1; i <= 12; ++i)
            move(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
    };
    glide(270, 170, 150, 98);
    std::this_thread::sleep_for(1s);
    const std::vector<std::string> before = program_windows();

    // The pointer comes to rest on the cut-off caption.
    glide(150, 98, 200, 170);
    std::string tip;
    placed_window at;
    for (int i = 0; i < 50 && tip.empty(); ++i)
    {
        std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);)
            if (line.find("(\"orva\" \"Orva\")") != std::string::npos)
            {
                const placed_window w = parse_window_line(line);
                if (std::find(before.begin(), before.end(), w.id) == before.end() && viewable(w.id))
                {
                    tip = w.id;
                    at = w;
                }
            }
        if (tip.empty())
            std::this_thread::sleep_for(100ms);
    }
    screen("DesktopNative.PropertyGridTip");
    ASSERT_FALSE(tip.empty()) << "no tip";
    // Over the caption's text, which starts at 181, and wider than the column the divider left.
    EXPECT_NEAR(at.x, settings.x + 181 - 1, 3);
    EXPECT_NEAR(at.y, settings.y + 170 - 10, 6);
    const std::string size = command_output("xwininfo -id " + tip + " | grep Width");
    int width = 0;
    std::sscanf(size.c_str(), " Width: %d", &width);
    EXPECT_GT(width, 270 - 168) << size;

    // On to "Stars", which fits: no tip.
    glide(200, 170, 150, 98);
    bool gone = false;
    for (int i = 0; i < 30 && !gone; ++i)
    {
        gone = !viewable(tip);
        if (!gone)
            std::this_thread::sleep_for(100ms);
    }
    screen("DesktopNative.PropertyGridTipGone");
    EXPECT_TRUE(gone);
}
} // namespace
