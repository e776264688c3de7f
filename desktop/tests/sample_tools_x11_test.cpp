// The standard plug-in's address and route search on the sample valley, in the staged program on
// the X server: an installation of its own with the standard plug-in, a menu of the two commands,
// the staged data folder's globe and the address database shipped with it. Driven by real input
// (XTest clicks and keys) and checked on the screen's pixels: the address search moves the view
// from the globe to the valley's green floodplain, and the route search draws a route.
#include <wx_test_support.h>

#include <desktop_process.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using orva_test::command_output;
using orva_test::write_text_file;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SampleTools : public ::testing::Test
{
protected:
    orva_test::private_installation installation{fs::temp_directory_path() /
                                                 ("rivora_sample_tools_" + std::to_string(::getpid()))};
    const fs::path &root = installation.root();
    orva_test::desktop_process desktop{installation};
    Display *display = nullptr;

    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display answers";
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
        for (const char *command : {"searchAddress", "searchRoute", "kmlNew", "kmlAddMark", "kmlMoveMark"})
            items += std::string("<item module=\"std\" command=\"") + command + "\"/>";
        write_text_file(root / "conf" / "Rivora-menu.xml",
                        "<configuration><menuBar><popup id=\"sampleTools\" caption=\"Tools\">" + items +
                            "</popup></menuBar>" + toolbars + "</configuration>");
    }
    void TearDown() override
    {
        desktop.kill();
        if (display != nullptr)
            XCloseDisplay(display);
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
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XFlush(display);
        pause_ms(300);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        pause_ms(700);
    }

    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
        pause_ms(700);
    }

    // Tools, then its item (1-based): the items are 25 pixels apart.
    void choose(int fx, int fy, int item)
    {
        click(fx + 24, fy + 11);
        click(fx + 62, fy + 37 + 25 * (item - 1));
    }

    // Tools, then its first item: the address search, which takes the view to an address of the
    // valley.
    void go_to_the_valley(int fx, int fy)
    {
        choose(fx, fy, 1);
        Window dialog = 0;
        int dx = 0, dy = 0, dw = 0, dh = 0;
        ASSERT_TRUE(find_window("Search address", 20, dialog, dx, dy, dw, dh));
        wx_test::write_png(wx_test::read_window(display, DefaultRootWindow(display), DisplayWidth(display, 0),
                                                DisplayHeight(display, 0)),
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
        pause_ms(6000);
    }

    // The pin's yellow head in the box around a point of the frame's picture.
    static int yellow_near(const wx_test::x_picture &p, int x, int y)
    {
        int n = 0;
        for (int j = y - 40; j <= y + 5; ++j)
            for (int i = x - 10; i <= x + 30; ++i)
            {
                const uint32_t c = p.at(i, j);
                n += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 90 ? 1 : 0;
            }
        return n;
    }

    // The share of the view's pixels (the frame's right half, away from its panels) the test gives.
    template <class Test> double share_of_view(Window frame, int width, int height, Test test)
    {
        const wx_test::x_picture p = wx_test::read_window(display, frame, width, height);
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
    ASSERT_TRUE(desktop.start());
    Window frame = 0;
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
        << orva_test::read_text_file(root / "log.txt");
    pause_ms(4000);
    const auto green = [](int r, int g, int b) { return g > r + 10 && g > b + 10; };
    const double green_before = share_of_view(frame, fw, fh, green);

    go_to_the_valley(fx, fy);
    wx_test::write_png(wx_test::read_window(display, frame, fw, fh), "SampleTools.AtTheAddress");
    const double green_after = share_of_view(frame, fw, fh, green);
    EXPECT_LT(green_before, 0.3);
    EXPECT_GT(green_after, 0.8) << "the view shows the valley's fields";

    // Tools, its second item: the route search; a start and a goal on the valley, Enter.
    const auto magenta = [](int r, int g, int b) { return r > 200 && b > 200 && g < 100; };
    EXPECT_EQ(share_of_view(frame, fw, fh, magenta), 0.0);
    choose(fx, fy, 2);
    click(fx + fw / 2 - 60, fy + fh * 2 / 3);
    click(fx + fw * 3 / 4, fy + fh / 4);
    key(XK_Return);
    pause_ms(3000);
    wx_test::write_png(wx_test::read_window(display, frame, fw, fh), "SampleTools.Route");
    const wx_test::x_picture p = wx_test::read_window(display, frame, fw, fh);
    int route = 0;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
        {
            const uint32_t c = p.at(x, y);
            route += magenta(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)) ? 1 : 0;
        }
    EXPECT_GT(route, 100) << "the route is drawn";
}

// A mark added to a new KML document and moved: the pin shows at its new place at once, and no
// longer at the old one.
TEST_F(SampleTools, AMovedMarkShowsAtItsNewPlace)
{
    ASSERT_TRUE(desktop.start());
    Window frame = 0;
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
        << orva_test::read_text_file(root / "log.txt");
    pause_ms(4000);
    choose(fx, fy, 3);
    // The mark where the globe is: the middle of the view, then its attributes' OK.
    const int ax = fw * 5 / 8, ay = fh / 2;
    choose(fx, fy, 4);
    click(fx + ax, fy + ay);
    Window dialog = 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(find_window("Mark attributes", 20, dialog, dx, dy, dw, dh));
    key(XK_Return);
    pause_ms(2000);
    const wx_test::x_picture added = wx_test::read_window(display, frame, fw, fh);
    wx_test::write_png(added, "SampleTools.MarkAdded");
    EXPECT_GT(yellow_near(added, ax, ay), 10) << "the new mark shows";

    // Moved towards the view's lower right.
    const int bx = fw * 3 / 4, by = fh * 3 / 4;
    choose(fx, fy, 5);
    click(fx + bx, fy + by);
    XTestFakeMotionEvent(display, -1, fx + fw / 2, fy + 30, 0);
    XFlush(display);
    pause_ms(2000);
    const wx_test::x_picture moved = wx_test::read_window(display, frame, fw, fh);
    wx_test::write_png(moved, "SampleTools.MarkMoved");
    EXPECT_GT(yellow_near(moved, bx, by), 10) << "the mark shows at its new place";
    EXPECT_EQ(yellow_near(moved, ax, ay), 0) << "and no longer at the old one";
}

// The vertical-scale box on a toolbar, chosen from its list over the valley seen obliquely from
// 250 m: at 1 the valley's sides are a few tens of metres and the ground meets the sky low in the
// view; at 10 the sides stand ten times higher and hide the sky down from there, far up the view.
TEST_F(SampleTools, TheVerticalScaleBoxRaisesTheValleysRelief)
{
    write_menu("<toolBars><toolBar caption=\"View\"><item module=\"std\" command=\"zScale\"/>"
               "</toolBar></toolBars>");
    ASSERT_TRUE(desktop.start());
    Window frame = 0;
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(find_window("Sample Tools", 60, frame, fx, fy, fw, fh))
        << orva_test::read_text_file(root / "log.txt");
    pause_ms(4000);
    go_to_the_valley(fx, fy);
    // The view takes the keys once clicked: Home tilts it towards the horizon a degree a key,
    // Page Down brings it nearer the ground.
    click(fx + fw * 3 / 4, fy + fh * 3 / 4);
    std::system("xdotool key --repeat 80 --delay 40 Home >/dev/null 2>&1");
    std::system("xdotool key --repeat 42 --delay 40 Next >/dev/null 2>&1");
    pause_ms(2000);
    // The box's list opened with its arrow and an item of it clicked: 0, 1, 2, 3, 4, 5, 10, ...
    // 30 pixels apart below the box.
    const auto choose = [&](int item, const char *picture)
    {
        click(fx + 126, fy + 39);
        click(fx + 111, fy + 83 + 30 * item);
        pause_ms(4000);
        const wx_test::x_picture p = wx_test::read_window(display, frame, fw, fh);
        wx_test::write_png(p, picture);
        return p;
    };
    // Where the ground meets the sky: the mean over columns of the view (between the compass and
    // the information panel) of the first row from the view's top that is not sky blue.
    const int top = 52;
    const auto skyline = [&](const wx_test::x_picture &p)
    {
        const auto sky = [](uint32_t c)
        {
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            return b > r + 60 && b > g + 30;
        };
        double sum = 0;
        int columns = 0;
        for (int x = fw * 6 / 10; x < fw * 7 / 10; x += 4, ++columns)
        {
            int y = top;
            while (y < fh && sky(p.at(x, y)))
                ++y;
            sum += y;
        }
        return columns > 0 ? sum / columns : 0.0;
    };
    const double at1 = skyline(choose(1, "SampleTools.VerticalScale1"));
    const double at10 = skyline(choose(6, "SampleTools.VerticalScale10"));
    EXPECT_GT(at1, top + 100) << "at 1 the sky reaches low into the view";
    EXPECT_LT(at10, at1 - 50) << "at 10 the valley's sides rise far above where the ground met the sky at 1";
}
} // namespace
