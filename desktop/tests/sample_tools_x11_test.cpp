// The standard plug-in's address and route search on the sample valley, in the staged program on
// the X server: an installation of its own with the standard plug-in, a menu of the two commands,
// the staged data folder's globe and the address database shipped with it. Driven by real input
// (XTest clicks and keys) and checked on the screen's pixels: the address search moves the view
// from the globe to the valley's green floodplain (and refuses a city whose position is no place
// on the earth, with a message naming it), the route search draws a route, and the vertical-scale
// box on a toolbar raises the valley's relief.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::command_output;
using orva_test::write_text_file;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SampleTools : public orva_test::desktop_test
{
protected:
    SampleTools() : desktop_test("sample_tools") {}

    void SetUp() override
    {
        desktop_test::SetUp();
        if (IsSkipped())
            return;
        // The windows looked at come and go (a closed dialog, a menu's popup): a window gone
        // between the look and the question is no error of the test.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        const fs::path stage = orva_test::build_path("ORVA_STAGE_DIR");
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        fs::copy_file(stage / "bin" / "std64.plg", root / "bin" / "std64.plg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml",
                                       "Rivora.res.xml", "std.res.xml"});
        write_menu("");
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_text_file(root / "data" / "dataset.ini",
                        "[dataset]\n" + (stage / "data" / "world.def").string() + "\n[layers]\n");
        fs::copy_file(stage / "data" / "ORVA.db", root / "data" / "ORVA.db");
        write_text_file(root / "conf" / "Rivora.xml",
                        "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                        "<UILanguage>ENG</UILanguage><dataset>" +
                            (root / "data" / "dataset.ini").string() +
                            "</dataset><caption>Sample Tools</caption><maximized>false</maximized></settings>"
                            "<plugins><plugin>std</plugin></plugins></configuration>");
    }
    // The Tools menu of the sample's commands, and the toolbars given.
    void write_menu(const std::string &toolbars)
    {
        std::string items;
        for (const char *command :
             {"searchAddress", "searchRoute", "kmlNew", "kmlAddMark", "kmlMoveMark", "searchAttribute"})
            items += std::string("<item module=\"std\" command=\"") + command + "\"/>";
        write_text_file(root / "conf" / "Rivora-menu.xml",
                        "<configuration><menuBar><popup id=\"sampleTools\" caption=\"Tools\">" + items +
                            "</popup></menuBar>" + toolbars + "</configuration>");
    }
    // The window of the title, with its place on the screen and its size; false when none shows.
    bool find_window(const std::string &title, int seconds, Window &window, int &x, int &y, int &width,
                     int &height)
    {
        const std::string line = desktop.window_line(title, seconds);
        const size_t id = line.find("0x");
        if (id == std::string::npos)
            return false;
        window = static_cast<Window>(std::stoul(line.substr(id), nullptr, 16));
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) == 0)
            return false;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    void click(int x, int y)
    {
        hand.move(x, y);
        pause_ms(150);
        hand.press_button();
        pause_ms(700);
    }

    void key(KeySym symbol)
    {
        hand.key(symbol);
        pause_ms(700);
    }

    // Whether a window of the title shows now.
    static bool shows(const std::string &title)
    {
        return command_output("xwininfo -root -tree 2>/dev/null").find("\"" + title + "\"") !=
               std::string::npos;
    }

    // Enter on a dialog until it closes: on a loaded machine the window manager may give the dialog
    // its focus only after the first key, so a click on its title bar comes before every try.
    bool accept(const std::string &title, int dx, int dy, int dw)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until)
        {
            if (!shows(title))
                return true;
            click(dx + dw / 2, dy - 10);
            key(XK_Return);
        }
        return !shows(title);
    }

    // The balloon windows that show: untitled windows of the program's class.
    static int balloons()
    {
        std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
        int n = 0;
        for (std::string line; std::getline(tree, line);)
            n += orva_test::untitled_program_window(line) ? 1 : 0;
        return n;
    }
    // Whether more balloon windows than the count show within 20 seconds.
    static bool balloon_after(int count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until)
        {
            if (balloons() > count)
                return true;
            pause_ms(200);
        }
        return false;
    }

    // The override-redirect windows on the screen: the menus' popups (the window manager frames
    // every other window).
    std::vector<Window> popups() const { return orva_test::shown_popups(display); }

    // Waits up to the time for the condition, looking again every 250 ms.
    template <class Condition> static bool wait_for(Condition condition, int seconds = 20)
    {
        return orva_test::wait_for(condition, seconds * 1000);
    }

    // The popup that a click at the point opens: one not on the screen before it, once it shows;
    // 0 when none shows within the wait.
    Window popup_of_click(int x, int y)
    {
        const std::vector<Window> before = popups();
        click(x, y);
        Window opened = 0;
        wait_for(
            [&]
            {
                for (Window w : popups())
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        opened = w;
                return opened != 0;
            });
        return opened;
    }

    // Tools, then its item (1-based): the items are 25 pixels apart. The item is clicked once the
    // menu shows, and the menu is gone before the next step.
    void choose(int fx, int fy, int item)
    {
        const Window menu = popup_of_click(fx + 24, fy + 11);
        EXPECT_NE(menu, 0u) << "the Tools menu did not open";
        click(fx + 62, fy + 37 + 25 * (item - 1));
        EXPECT_TRUE(wait_for([&] { return !orva_test::viewable(display, menu); }))
            << "the menu did not close";
    }

    // The frame's picture once it shows what `shows` expects, or the last one after the time.
    template <class Shows>
    wx_test::x_picture frame_when(Window frame, int width, int height, Shows shows, int seconds = 60)
    {
        wx_test::x_picture p;
        wait_for(
            [&]
            {
                p = wx_test::read_window(display, frame, width, height);
                return shows(p);
            },
            seconds);
        return p;
    }

    // Whether most of the view shows the valley's green fields.
    static bool shows_the_valley(const wx_test::x_picture &p, int width, int height)
    {
        return share_of_view(p, width, height, green) > 0.8;
    }

    // Tools, then its first item: the address search, which takes the view to an address of the
    // valley; the frame's picture once the view shows the valley, or the last one after a minute.
    wx_test::x_picture go_to_the_valley(Window frame, int fx, int fy, int fw, int fh)
    {
        wx_test::x_picture at_address;
        [&]
        {
            choose(fx, fy, 1);
            Window dialog = 0;
            int dx = 0, dy = 0, dw = 0, dh = 0;
            ASSERT_TRUE(find_window("Search address", 20, dialog, dx, dy, dw, dh));
            EXPECT_TRUE(wait_for([&] { return orva_test::has_focus_in_top_level(display, dialog); }))
                << "the dialog has the focus";
            wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display),
                                                    DisplayWidth(display, 0), DisplayHeight(display, 0)),
                               "SampleTools.AddressDialog");
            // The prefecture box's field: Down puts the sample's prefecture in it and Enter chooses
            // it; then the city, a town, a block and OK.
            click(dx + 120, dy + 34);
            key(XK_Down);
            key(XK_Return);
            key(XK_Down);
            click(dx + 60, dy + 115);
            click(dx + 210, dy + 115);
            click(dx + 380, dy + 115);
            wx_test::write_png(wx_test::read_window(display, dialog, dw, dh), "SampleTools.AddressChosen");
            click(dx + 363, dy + 534);
            EXPECT_TRUE(wait_for([&] { return !orva_test::viewable(display, dialog); }))
                << "the dialog closed";
            at_address = frame_when(frame, fw, fh,
                                    [&](const wx_test::x_picture &p) { return shows_the_valley(p, fw, fh); });
        }();
        return at_address;
    }

    // The frame's picture once the pin near the point shows, or after 20 seconds: the view repaints
    // what a closed dialog covered in its own time, and the pointer moving over the menu bar makes it
    // draw again.
    wx_test::x_picture picture_with_pin(Window frame, int fx, int fy, int fw, int fh, int x, int y)
    {
        wx_test::x_picture p = wx_test::read_window(display, frame, fw, fh);
        for (int i = 0; i < 40 && orva_test::pin_head_pixels(p, x, y) <= 10; ++i)
        {
            XTestFakeMotionEvent(display, -1, fx + fw / 2 + i % 2 * 10, fy + 30, 0);
            XFlush(display);
            pause_ms(500);
            p = wx_test::read_window(display, frame, fw, fh);
        }
        return p;
    }

    // The program's frame and its place; the view's point of a mark.
    Window frame = 0;
    int fx = 0, fy = 0, fw = 0, fh = 0, ax = 0, ay = 0;

    // The program started, its frame found and its loop answering over the command socket.
    void start_frame()
    {
        ASSERT_TRUE(desktop.start());
        ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
            << orva_test::read_text_file(root / "log.txt");
        ASSERT_TRUE(wait_for([&] { return desktop.send_command(L"[sampleTools]", 10) >= 0; }, 60))
            << "the program runs its loop";
    }

    // The program started, a new KML document and a mark in it at the view's point (ax, ay), where
    // the globe is, with the description typed into its attributes when one is given; the picture
    // of the frame once the pin shows.
    wx_test::x_picture add_mark(const char *description)
    {
        wx_test::x_picture added;
        [&]
        {
            ASSERT_TRUE(desktop.start());
            ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
                << orva_test::read_text_file(root / "log.txt");
            pause_ms(4000);
            choose(fx, fy, 3);
            ax = fw * 5 / 8;
            ay = fh / 2;
            choose(fx, fy, 4);
            click(fx + ax, fy + ay);
            Window dialog = 0;
            int dx = 0, dy = 0, dw = 0, dh = 0;
            ASSERT_TRUE(find_window("Mark attributes", 20, dialog, dx, dy, dw, dh));
            if (description != nullptr)
            {
                pause_ms(1000);
                click(dx + dw / 2, dy + 100);
                for (const char *c = description; *c != 0; ++c)
                    key(static_cast<KeySym>(*c));
                // Enter would break the description's line: the dialog's OK button.
                click(dx + dw - 158, dy + dh - 29);
            }
            ASSERT_TRUE(accept("Mark attributes", dx, dy, dw));
            added = picture_with_pin(frame, fx, fy, fw, fh, ax, ay);
        }();
        return added;
    }

    // The valley's fields.
    static bool green(int r, int g, int b) { return g > r + 10 && g > b + 10; }

    // The share of the view's pixels (the frame's right half, away from its panels) the test gives.
    template <class Test>
    static double share_of_view(const wx_test::x_picture &p, int width, int height, Test test)
    {
        int hits = 0, all = 0;
        for (int y = height / 4; y < height * 3 / 4; y += 4)
            for (int x = width / 2; x < width * 3 / 4; x += 4, ++all)
            {
                const uint32_t c = p.at(x, y);
                if (test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)))
                    ++hits;
            }
        return all > 0 ? double(hits) / all : 0.0;
    }
};

TEST_F(SampleTools, AddressSearchMovesToTheValleyAndRouteSearchDrawsARoute)
{
    ASSERT_NO_FATAL_FAILURE(start_frame());
    pause_ms(4000);
    const double green_before = share_of_view(wx_test::read_window(display, frame, fw, fh), fw, fh, green);

    const wx_test::x_picture at_address = go_to_the_valley(frame, fx, fy, fw, fh);
    ASSERT_FALSE(HasFatalFailure());
    wx_test::write_png(at_address, "SampleTools.AtTheAddress");
    const double green_after = share_of_view(at_address, fw, fh, green);
    EXPECT_LT(green_before, 0.3);
    EXPECT_GT(green_after, 0.8) << "the view shows the valley's fields";

    // Tools, its second item: the route search; a start and a goal on the valley, Enter.
    const auto magenta = [](int r, int g, int b) { return r > 200 && b > 200 && g < 100; };
    EXPECT_EQ(share_of_view(at_address, fw, fh, magenta), 0.0);
    choose(fx, fy, 2);
    click(fx + fw / 2 - 60, fy + fh * 2 / 3);
    click(fx + fw * 3 / 4, fy + fh / 4);
    key(XK_Return);
    const auto route_in = [&](const wx_test::x_picture &p)
    {
        int route = 0;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
            {
                const uint32_t c = p.at(x, y);
                route += magenta(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)) ? 1 : 0;
            }
        return route;
    };
    const wx_test::x_picture p =
        frame_when(frame, fw, fh, [&](const wx_test::x_picture &q) { return route_in(q) > 100; });
    wx_test::write_png(p, "SampleTools.Route");
    EXPECT_GT(route_in(p), 100) << "the route is drawn";
}

// The sample's city at longitude 1e999, which SQLite reads as an infinity: choosing the
// prefecture lists the city and shows a message that names its row; the city still opens its
// towns, but OK does nothing with it chosen.
TEST_F(SampleTools, ACityOffTheEarthIsListedButRefusedWithAMessageNamingIt)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "data" / "ORVA.db").string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE ADDR SET LON = 1e999 WHERE LEVEL = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    ASSERT_NO_FATAL_FAILURE(start_frame());
    pause_ms(2000);
    choose(fx, fy, 1);
    Window dialog = 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(find_window("Search address", 20, dialog, dx, dy, dw, dh));
    // The prefecture: Down in its field chooses it and fills the city list, and the message comes.
    click(dx + 120, dy + 34);
    key(XK_Down);
    std::string box;
    wait_for(
        [&]
        {
            std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
            // The program's box takes its caption: a window of that title other than the frame.
            for (std::string line; std::getline(tree, line);)
                if (const size_t id = line.find("0x");
                    id != std::string::npos && line.find("\"Sample Tools\"") != std::string::npos &&
                    static_cast<Window>(std::stoul(line.substr(id), nullptr, 16)) != frame)
                    box = line.substr(id, line.find(' ', id) - id);
            return !box.empty();
        });
    ASSERT_FALSE(box.empty()) << "no message came";
    pause_ms(500);
    wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), DisplayWidth(display, 0),
                                            DisplayHeight(display, 0)),
                       "SampleTools.CityOffTheEarth");
    // What the user reads, copied from the box as the system's box allows.
    command_output("xdotool windowactivate --sync " + box + " 2>/dev/null");
    command_output("xdotool key --clearmodifiers ctrl+c 2>/dev/null");
    pause_ms(300);
    const std::string text = command_output("xclip -selection clipboard -o 2>/dev/null");
    EXPECT_NE(text.find("川谷市（架空）"), std::string::npos) << text;
    EXPECT_NE(text.find("CODE1 99201, LEVEL 0"), std::string::npos) << text;
    EXPECT_NE(text.find("longitude inf"), std::string::npos) << text;
    command_output("xdotool key --clearmodifiers Return 2>/dev/null");
    const Window box_window = static_cast<Window>(std::stoul(box, nullptr, 16));
    ASSERT_TRUE(wait_for([&] { return !orva_test::viewable(display, box_window); })) << "the message closes";
    // The city opens its towns; OK with it chosen leaves the dialog open.
    click(dx + 60, dy + 115);
    wx_test::write_png(wx_test::read_window(display, dialog, dw, dh), "SampleTools.CityOffTheEarthChosen");
    click(dx + 363, dy + 534);
    pause_ms(1000);
    EXPECT_TRUE(orva_test::viewable(display, dialog)) << "OK takes no city off the earth";
    key(XK_Escape);
    EXPECT_TRUE(wait_for([&] { return !orva_test::viewable(display, dialog); })) << "Escape cancels";
}

// A mark added to a new KML document and moved: the pin shows at its new place at once, and no
// longer at the old one.
TEST_F(SampleTools, AMovedMarkShowsAtItsNewPlace)
{
    const wx_test::x_picture added = add_mark(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    wx_test::write_png(added, "SampleTools.MarkAdded");
    EXPECT_GT(orva_test::pin_head_pixels(added, ax, ay), 10) << "the new mark shows";

    // Moved towards the view's lower right.
    const int bx = fw * 3 / 4, by = fh * 3 / 4;
    choose(fx, fy, 5);
    click(fx + bx, fy + by);
    XTestFakeMotionEvent(display, -1, fx + fw / 2, fy + 30, 0);
    XFlush(display);
    const wx_test::x_picture moved =
        frame_when(frame, fw, fh,
                   [&](const wx_test::x_picture &p)
                   { return orva_test::pin_head_pixels(p, bx, by) > 10 && orva_test::pin_head_pixels(p, ax, ay) == 0; });
    wx_test::write_png(moved, "SampleTools.MarkMoved");
    EXPECT_GT(orva_test::pin_head_pixels(moved, bx, by), 10) << "the mark shows at its new place";
    EXPECT_EQ(orva_test::pin_head_pixels(moved, ax, ay), 0) << "and no longer at the old one";
}

// The attribute search on a mark of the globe: a click on the pin's tip opens the mark's balloon
// (the head, the larger target, is checked in the compound's own tests).
TEST_F(SampleTools, AClickOnAPinOpensItsBalloon)
{
    // A description, so that the mark has a balloon to open.
    const wx_test::x_picture added = add_mark("walk");
    ASSERT_FALSE(HasFatalFailure());
    wx_test::write_png(added, "SampleTools.PinAdded");
    ASSERT_GT(orva_test::pin_head_pixels(added, ax, ay), 10) << "the new mark shows";

    // The attribute search, then a click on the pin's tip, the pixel of the mark's point.
    choose(fx, fy, 6);
    const int before = balloons();
    click(fx + ax, fy + ay);
    const bool opened = balloon_after(before);
    wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), DisplayWidth(display, 0),
                                            DisplayHeight(display, 0)),
                       "SampleTools.Balloon");
    EXPECT_TRUE(opened) << "a click on the pin's tip opens its balloon";
}

// The program's untitled windows (balloons, their feet and hidden helpers) with their places and
// sizes, shown or not.
struct shown_balloon
{
    Window window = 0;
    int x = 0, y = 0, width = 0, height = 0;
};
std::vector<shown_balloon> balloon_windows()
{
    std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
    std::vector<shown_balloon> found;
    for (std::string line; std::getline(tree, line);)
    {
        const size_t id = line.find("0x");
        if (id == std::string::npos || !orva_test::untitled_program_window(line))
            continue;
        // "  0x... (has no name): ("orva" "Orva")  216x113+0+0  +732+300"
        int w = 0, h = 0, rx = 0, ry = 0, ax = 0, ay = 0;
        const size_t geometry = line.find("\"Orva\")");
        if (geometry != std::string::npos &&
            std::sscanf(line.c_str() + geometry + 7, " %dx%d%d%d %d%d", &w, &h, &rx, &ry, &ax, &ay) == 6)
            found.push_back({static_cast<Window>(std::stoul(line.substr(id), nullptr, 16)), ax, ay, w, h});
    }
    return found;
}

// A mark with a description added and its balloon opened with a click on the pin's tip under the
// attribute search; the balloon as it shows.
class SampleToolsBalloon : public SampleTools
{
protected:
    shown_balloon balloon;

    // The balloon: the largest of the windows that showed since the click and show now.
    bool find_balloon(const std::vector<shown_balloon> &before, shown_balloon &found)
    {
        found = {};
        for (const shown_balloon &w : balloon_windows())
            if (std::none_of(before.begin(), before.end(), [&](const shown_balloon &b) { return b.window == w.window; }) &&
                orva_test::viewable(display, w.window) && w.width * w.height > found.width * found.height)
                found = w;
        return found.window != 0;
    }
    // The frame moved by the window manager to the place, and found there again.
    void move_frame(int x, int y, int width, int height)
    {
        const std::string id = std::to_string(frame);
        command_output("xdotool windowsize " + id + " " + std::to_string(width) + " " + std::to_string(height) +
                       " windowmove " + id + " " + std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null");
        const int from_x = fx, from_y = fy;
        ASSERT_TRUE(wait_for(
            [&]
            {
                Window w = 0;
                return find_window("Sample Tools", 5, w, fx, fy, fw, fh) && fw == width && fh == height &&
                       (fx != from_x || fy != from_y);
            }))
            << "the window took its new size and place";
        // The view draws at its new size in its own time.
        pause_ms(3000);
    }
    void open_balloon(bool moved_first = false)
    {
        const wx_test::x_picture added = add_mark("walk");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(orva_test::pin_head_pixels(added, ax, ay), 10) << "the new mark shows";
        // Moved by the window manager before, the frame's place on the screen is the one the
        // program learnt from it, as the later moves are.
        if (moved_first)
            ASSERT_NO_FATAL_FAILURE(move_frame(fx - 100, fy - 60, fw, fh));
        choose(fx, fy, 6);
        earlier = balloon_windows();
        click(fx + ax, fy + ay);
        // Laid out and faded in: its place and size stay.
        shown_balloon last;
        ASSERT_TRUE(wait_for(
            [&]
            {
                const bool same = find_balloon(earlier, balloon) && balloon.width == last.width &&
                                  balloon.height == last.height && balloon.x == last.x && balloon.y == last.y;
                last = balloon;
                return same && balloon.width >= 200;
            }))
            << "a click on the pin's tip opens its balloon";
        pause_ms(500);
    }
    std::vector<shown_balloon> earlier;
    bool balloon_goes()
    {
        return wait_for([&] { return !orva_test::viewable(display, balloon.window); }, 5);
    }
    // The middle of the pin's yellow head in the frame's view (right of the panels): the densest
    // spot of that yellow, then the mean of its pixels within 15 of it; false when none shows.
    static bool pin_head(const wx_test::x_picture &p, int x0, int y0, int width, int height, int &hx, int &hy)
    {
        const auto yellow = [&](int x, int y)
        {
            const uint32_t c = p.at(x, y);
            return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 90;
        };
        int best = 0, bx = 0, by = 0;
        for (int y = y0 + 40; y < y0 + height - 40; y += 2)
            for (int x = x0 + 280; x < x0 + width - 20; x += 2)
            {
                if (!yellow(x, y))
                    continue;
                int n = 0;
                for (int j = -8; j <= 8; ++j)
                    for (int i = -8; i <= 8; ++i)
                        n += yellow(x + i, y + j) ? 1 : 0;
                if (n > best)
                    best = n, bx = x, by = y;
            }
        if (best < 20)
            return false;
        int sx = 0, sy = 0, n = 0;
        for (int y = by - 15; y <= by + 15; ++y)
            for (int x = bx - 15; x <= bx + 15; ++x)
                if (yellow(x, y))
                    sx += x, sy += y, ++n;
        hx = sx / n;
        hy = sy / n;
        return true;
    }
};

// A choice from the program's menu closes the balloon, as a click into the program's window does.
TEST_F(SampleToolsBalloon, AMenuChoiceClosesTheBalloon)
{
    ASSERT_NO_FATAL_FAILURE(open_balloon());
    // Tools, then the attribute search again: the tool stays, only the balloon goes.
    choose(fx, fy, 6);
    const bool gone = balloon_goes();
    screenshot("SampleTools.BalloonAfterMenuChoice");
    EXPECT_TRUE(gone) << "a menu choice closes the balloon";
}

// A click into the balloon's page gives it the keys, as a click into any window of the desktop
// does: Escape then closes the balloon.
TEST_F(SampleToolsBalloon, EscapeAfterAClickInThePageClosesTheBalloon)
{
    ASSERT_NO_FATAL_FAILURE(open_balloon());
    // Into the page below the mark's name, away from the close button and the frame's edges.
    click(balloon.x + balloon.width / 2, balloon.y + balloon.height * 2 / 3);
    screenshot("SampleTools.BalloonPageClicked");
    ASSERT_TRUE(orva_test::viewable(display, balloon.window)) << "a click into the page leaves the balloon open";
    key(XK_Escape);
    const bool gone = balloon_goes();
    screenshot("SampleTools.BalloonAfterEscape");
    EXPECT_TRUE(gone) << "Escape after a click into the page closes the balloon";
}

// The program's window made larger and moved: the view's picture follows its new size, and the
// balloon keeps its place beside the pin, which moved with it.
TEST_F(SampleToolsBalloon, TheBalloonMovesWithTheViewWhenTheWindowIsResized)
{
    ASSERT_NO_FATAL_FAILURE(open_balloon(true));
    wx_test::x_picture shot = screen();
    int hx = 0, hy = 0;
    ASSERT_TRUE(pin_head(shot, fx, fy, fw, fh, hx, hy));
    wx_test::write_png(shot, "SampleTools.BalloonBeforeResize");
    const int from_pin_x = balloon.x - hx, from_pin_y = balloon.y - hy;
    // Larger, so that the panels over the view's corners stay off the pin on a small screen too.
    ASSERT_NO_FATAL_FAILURE(move_frame(20, 40, std::min(fw + 200, DisplayWidth(display, 0) - 60),
                                       std::min(fh + 60, DisplayHeight(display, 0) - 100)));
    shot = screen();
    wx_test::write_png(shot, "SampleTools.BalloonAfterResize");
    ASSERT_TRUE(pin_head(shot, fx, fy, fw, fh, hx, hy)) << "the pin shows after the resize";
    ASSERT_TRUE(find_balloon(earlier, balloon)) << "the resize leaves the balloon open";
    EXPECT_NEAR(balloon.x - hx, from_pin_x, 8) << "the balloon keeps its place beside the pin";
    EXPECT_NEAR(balloon.y - hy, from_pin_y, 8) << "the balloon keeps its place above the pin";
}

// The vertical-scale box on a toolbar, chosen from its list over the valley seen obliquely from
// 250 m: at 1 the valley's sides are a few tens of metres and the ground meets the sky low in the
// view; at 10 the sides stand ten times higher and hide the sky down from there, far up the view.
TEST_F(SampleTools, TheVerticalScaleBoxRaisesTheValleysRelief)
{
    write_menu("<toolBars><toolBar caption=\"View\"><item module=\"std\" command=\"zScale\"/>"
               "</toolBar></toolBars>");
    ASSERT_TRUE(desktop.start());
    ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
        << orva_test::read_text_file(root / "log.txt");
    pause_ms(4000);
    EXPECT_TRUE(shows_the_valley(go_to_the_valley(frame, fx, fy, fw, fh), fw, fh))
        << "the view shows the valley";
    ASSERT_FALSE(HasFatalFailure());
    // The view takes the keys once clicked: Home tilts it towards the horizon a degree a key,
    // Page Down brings it nearer the ground.
    click(fx + fw * 3 / 4, fy + fh * 3 / 4);
    std::system("xdotool key --repeat 80 --delay 40 Home >/dev/null 2>&1");
    std::system("xdotool key --repeat 42 --delay 40 Next >/dev/null 2>&1");
    pause_ms(2000);
    // Where the ground meets the sky: the mean over columns of the view (between the compass and
    // the information panel) of the first row from the view's top that is the valley's green.
    // The sky follows the clock (blue by day, dark blue with white stars by night, red at dusk),
    // so the ground is what is looked for.
    const int top = 52;
    const auto skyline = [&](const wx_test::x_picture &p)
    {
        const auto ground = [](uint32_t c)
        {
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            return g >= 40 && g > r && g > b + 20;
        };
        double sum = 0;
        int columns = 0;
        for (int x = fw * 6 / 10; x < fw * 7 / 10; x += 4, ++columns)
        {
            int y = top;
            while (y < fh && !ground(p.at(x, y)))
                ++y;
            sum += y;
        }
        return columns > 0 ? sum / columns : 0.0;
    };
    // The box's list opened with its arrow and, once it shows, an item of it clicked in the middle
    // of its row: the list is a window of its own with the eleven values 0, 1, 2, 3, 4, 5, 10, 20,
    // 30, 50 and 100 in rows of one height. The view's picture once it shows what is expected, or
    // the last one after a minute.
    const auto choose_scale = [&](int item, const std::string &picture, auto shows)
    {
        const Window list = popup_of_click(fx + 126, fy + 39);
        EXPECT_NE(list, 0u) << "the box's list did not drop";
        XWindowAttributes a{};
        if (list == 0 || XGetWindowAttributes(display, list, &a) == 0)
            return wx_test::x_picture{};
        pause_ms(500);
        wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), DisplayWidth(display, 0),
                                                DisplayHeight(display, 0)),
                           picture + "List");
        click(a.x + a.width / 2, a.y + a.height * (2 * item + 1) / 22);
        EXPECT_TRUE(wait_for([&] { return !orva_test::viewable(display, list); }))
            << "the list did not close";
        const wx_test::x_picture p = frame_when(frame, fw, fh, shows);
        wx_test::write_png(p, picture);
        return p;
    };
    const double at1 =
        skyline(choose_scale(1, "SampleTools.VerticalScale1",
                             [&](const wx_test::x_picture &p) { return skyline(p) > top + 100; }));
    const double at10 =
        skyline(choose_scale(6, "SampleTools.VerticalScale10",
                             [&](const wx_test::x_picture &p) { return skyline(p) < at1 - 50; }));
    EXPECT_GT(at1, top + 100) << "at 1 the sky reaches low into the view";
    EXPECT_LT(at10, at1 - 50) << "at 10 the valley's sides rise far above where the ground met the sky at 1";
}
} // namespace
