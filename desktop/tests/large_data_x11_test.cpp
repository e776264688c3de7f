// The staged program as installed, with the amounts of data its users load every day: a KML
// document of 20,000 marks (and one of 100,000) opened with File > Open KML..., and a legend
// pattern of 200,000 items imported into the legend settings. Left alone, the program waits
// (at most 2 % of a processor); its menus open and its questions answer at once; the legend
// settings show the big pattern within 2 s and scroll it with the wheel. Driven by the pointer
// and the keys (XTest), each step photographed. The documents are written by the test. Skipped
// when no display answers.
// What is measured is the program's own: its processor time while idle and while it answers,
// which other programs on the machine do not change (CI runs other tests beside these); the
// time on the clock is printed beside it.
#include <wx_test_support.h>

#include <desktop_test.h>
#include <elevation_legend.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

using orva_test::titled_window;
using orva_test::windows_titled;

// A KML document of placemarks on a grid, as a GIS exports them.
void write_marks(const fs::path &file, int count)
{
    std::ofstream out(file);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<kml xmlns='http://www.opengis.net/kml/2.2'>"
           "<Document><name>Marks</name>\n";
    char line[256];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line,
                      "<Placemark><name>Mark %d</name><Point><coordinates>%.4f,%.4f,0</coordinates></Point>"
                      "</Placemark>\n",
                      i, 135 + (i % 200) * 0.01, 35 + (i / 200) * 0.005);
        out << line;
    }
    out << "</Document></kml>\n";
}

// The bounds below tell the program that answers at once from one that rebuilds or searches all it
// holds on every pass (seconds to minutes of processor time with these amounts); the figures
// themselves are printed and measured by the benchmarks. They bound the processor time the
// program spent from the input to its answer: on a machine shared with other tests the answer
// comes later on the clock, for the same work. Under AddressSanitizer every allocation and read
// costs several times as much, so the bounds are wider there.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlower = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlower = 5;
#else
constexpr double kSlower = 1;
#endif
#else
constexpr double kSlower = 1;
#endif

// Blue of a check box in the Objects tree's first rows: the folder of marks is in the tree.
bool tree_shows_marks(const wx_test::x_picture &shot, const titled_window &frame)
{
    int blue = 0;
    for (int y = frame.y + 110; y < frame.y + 150; ++y)
        for (int x = frame.x + 40; x < frame.x + 80; ++x)
        {
            const uint32_t c = shot.at(x, y);
            blue += (c & 0xFF) > 0xB0 && ((c >> 16) & 0xFF) < 0x80;
        }
    return blue > 20;
}

class DesktopLargeData : public orva_test::desktop_test
{
protected:
    DesktopLargeData() : desktop_test("large", true) {}
    titled_window frame;

    void SetUp() override
    {
        desktop_test::SetUp();
        // The staged tree as a whole with its shipped configuration.
        if (!IsSkipped())
            copy_staged();
    }
    void start_program()
    {
        ASSERT_TRUE(desktop.start());
        ASSERT_FALSE(desktop.window_line("Rivora", 60).empty()) << desktop.log();
        // A user waits for the program to finish starting (on a loaded machine or under the
        // sanitizers that takes longer than the frame's first showing) before the first click;
        // the frame's place is read then, once the window manager has framed it.
        std::this_thread::sleep_for(4s);
        ASSERT_TRUE(settled(120)) << "still busy two minutes after the frame showed";
        const std::vector<titled_window> frames = windows_titled("Rivora");
        ASSERT_FALSE(frames.empty());
        frame = frames.back();
    }

    // As a hand does it: the pointer comes to rest, the button is held a moment.
    void click(int x, int y) { hand.click(x, y); }
    void key(KeySym symbol, KeySym modifier = 0)
    {
        if (modifier != 0)
            hand.key(symbol, {modifier});
        else
            hand.key(symbol);
        std::this_thread::sleep_for(300ms);
    }
    void wheel_down(int x, int y, int notches) { hand.wheel(x, y, notches); }
    wx_test::x_picture screen(const std::string &name)
    {
        const wx_test::x_picture shot = desktop_test::screen();
        EXPECT_TRUE(wx_test::write_png(shot, name));
        return shot;
    }
    // A popup (a menu) that came since `before`, looked for every few milliseconds.
    Window popup_after(const std::vector<Window> &before, int ms)
    {
        return orva_test::popup_after(display, before, ms, 2);
    }
    // A window of the title other than the frame, waited for.
    titled_window other_window(const std::string &title, int seconds)
    {
        return orva_test::wait_for_window(display, title, seconds, frame.id);
    }
    XWindowAttributes placed(Window w)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, w, &a);
        return a;
    }
    // The share of a processor the program uses while nothing happens for the time.
    double idle_share(std::chrono::seconds time) { return orva_test::idle_share(desktop.pid(), time); }
    // The program's processor time so far, and the milliseconds of it spent since such a reading.
    double used() const { return orva_test::processor_seconds(desktop.pid()); }
    double used_ms_since(double before) const { return (used() - before) * 1000; }
    // Each thread's processor time, and the threads that ran since such a reading, for a message.
    std::map<pid_t, orva_test::thread_time> threads() const { return orva_test::thread_seconds(desktop.pid()); }
    std::string who_ran(const std::map<pid_t, orva_test::thread_time> &before) const
    {
        return orva_test::busiest_threads(desktop.pid(), before);
    }
    // The open chooser once it is on the screen: on a loaded machine it comes seconds after the
    // click, and keys typed before it go to the window below.
    bool chooser_shown() { return bool(orva_test::wait_for_window(display, "Open", 60, 0, "")); }
    // Waits until the program has run under 5 % of each of eight seconds in a row, and was not
    // waiting for a processor either (the work it was given is done); false when that does not happen within the time. Beside
    // other tests on two processors a frame of 20,000 marks drawn again where a menu or a question
    // was takes several times as long on the clock, so the steps wait up to three minutes.
    bool settled(int seconds) { return orva_test::wait_until_idle(desktop.pid(), seconds); }
    // A file chosen in the open chooser once it is on the screen: its path typed into the location.
    void choose_file(const fs::path &file)
    {
        ASSERT_TRUE(chooser_shown()) << "no chooser";
        std::this_thread::sleep_for(500ms);
        key(XK_l, XK_Control_L);
        hand.type(file.string());
        std::this_thread::sleep_for(300ms);
        key(XK_Return);
    }
    // A document of the marks written, the program started, the document opened with File > Open
    // KML...: it shows in the Objects tree once the program has done (within the seconds), and the
    // program then waits, at most 2 % of a processor over 30 s.
    void open_marks(int count, int seconds, const std::string &shot)
    {
        const fs::path kml = root / ("marks" + std::to_string(count) + ".kml");
        write_marks(kml, count);
        ASSERT_NO_FATAL_FAILURE(start_program());
        ASSERT_NO_FATAL_FAILURE(open_kml(kml));
        ASSERT_TRUE(settled(seconds)) << "still busy " << seconds << " s after the document was chosen";
        ASSERT_TRUE(tree_shows_marks(screen(shot), frame)) << desktop.log();
        const double share = idle_share(30s);
        std::printf("idle with %d marks: %.2f %% of a processor\n", count, share * 100);
        EXPECT_LE(share, 0.02) << "idle with " << count << " marks";
    }
    // File > Open KML... with the document.
    void open_kml(const fs::path &file)
    {
        const std::vector<Window> before = orva_test::shown_popups(display);
        click(frame.x + 18, frame.y + 12);
        const Window menu = popup_after(before, 20000);
        ASSERT_NE(menu, 0u) << "no File menu";
        const XWindowAttributes at = placed(menu);
        click(at.x + 60, at.y + 13);
        ASSERT_NO_FATAL_FAILURE(choose_file(file));
    }
};

TEST_F(DesktopLargeData, TwentyThousandMarksLeaveItQuietItsMenusQuickAndItsQuestionsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(open_marks(20000, 120, "DesktopLargeData.TwentyThousandMarks"));

    // The File menu opens at once.
    std::vector<Window> before = orva_test::shown_popups(display);
    hand.move(frame.x + 18, frame.y + 12);
    const auto threads_before_press = threads();
    const double before_press = used();
    hand.button_down();
    const auto pressed = clock_type::now();
    const Window menu = popup_after(before, 20000);
    const double opened_ms = ms_since(pressed), opening_ms = used_ms_since(before_press);
    hand.button_up();
    ASSERT_NE(menu, 0u);
    std::this_thread::sleep_for(300ms);
    screen("DesktopLargeData.FileMenu");
    std::printf("the File menu opened after %.0f ms, %.0f ms of the program's processor time\n", opened_ms,
                opening_ms);
    EXPECT_LE(opening_ms, 100.0 * kSlower) << "the File menu took " << opening_ms << " ms of processor time ("
                                           << who_ran(threads_before_press) << ")";
    key(XK_Escape);
    // The view draws the marks again where the menu was: on a machine of two processors with a
    // software renderer, seconds that the next click would wait for.
    ASSERT_TRUE(settled(180));

    // Edit > Remove all KML: the question comes, and Escape answers it at once.
    before = orva_test::shown_popups(display);
    click(frame.x + 59, frame.y + 12);
    const Window edit = popup_after(before, 20000);
    ASSERT_NE(edit, 0u) << "no Edit menu";
    const XWindowAttributes at = placed(edit);
    click(at.x + 60, at.y + 62);
    const titled_window question = other_window("Rivora", 30);
    ASSERT_NE(question.id, 0u) << "no question";
    // The user reads the question: the view below, uncovered where the menu was, is drawn again
    // meanwhile.
    ASSERT_TRUE(settled(180));
    screen("DesktopLargeData.RemoveAllQuestion");
    const auto threads_before_escape = threads();
    const double before_escape = used();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
    XFlush(display);
    const auto asked = clock_type::now();
    // The processor time is read before each look, so that the view drawn again where the
    // question was, once it has gone, does not count.
    double answering_ms = 0;
    for (;;)
    {
        answering_ms = used_ms_since(before_escape);
        if (!orva_test::viewable(display, question.id) || ms_since(asked) > 30000)
            break;
        std::this_thread::sleep_for(2ms);
    }
    const double answered_ms = ms_since(asked);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
    XFlush(display);
    ASSERT_FALSE(orva_test::viewable(display, question.id)) << "the question did not answer Escape";
    std::printf("the question answered Escape after %.0f ms, %.0f ms of the program's processor time\n",
                answered_ms, answering_ms);
    EXPECT_LE(answering_ms, 100.0 * kSlower) << "the question took " << answering_ms
                                             << " ms of processor time to answer Escape ("
                                             << who_ran(threads_before_escape) << ")";

    // Asked again, once the view is drawn where the question was, and answered Yes: the marks go.
    ASSERT_TRUE(settled(180));
    before = orva_test::shown_popups(display);
    click(frame.x + 59, frame.y + 12);
    ASSERT_NE(popup_after(before, 20000), 0u);
    click(at.x + 60, at.y + 62);
    ASSERT_NE(other_window("Rivora", 30).id, 0u);
    std::this_thread::sleep_for(500ms);
    key(XK_Return);
    ASSERT_TRUE(settled(180));
    EXPECT_FALSE(tree_shows_marks(screen("DesktopLargeData.MarksRemoved"), frame));
}

TEST_F(DesktopLargeData, AHundredThousandMarksLoadAndLeaveItQuiet)
{
    ASSERT_NO_FATAL_FAILURE(open_marks(100000, 600, "DesktopLargeData.AHundredThousandMarks"));
}

// The legend settings of the land cover's legend (View > Land use > Land cover, then the legend
// pane's menu), a pattern of 200,000 items imported into them.
TEST_F(DesktopLargeData, TheLegendSettingsShowAPatternOf200000ItemsAtOnceAndScrollIt)
{
    // In the program's home folder, so that the chooser's completion of the typed path reads that
    // folder alone, not the temporary folder with the thousands of entries other tests make.
    const fs::path legend = root / "home" / "many.legend";
    fs::create_directories(legend.parent_path());
    orva_test::write_elevation_legend(legend.string(), 200000);
    ASSERT_NO_FATAL_FAILURE(start_program());
    std::vector<Window> before = orva_test::shown_popups(display);
    click(frame.x + 103, frame.y + 12);
    const Window view = popup_after(before, 20000);
    ASSERT_NE(view, 0u) << "no View menu";
    const XWindowAttributes at = placed(view);
    click(at.x + 60, at.y + 87);
    key(XK_Right);
    key(XK_Down);
    key(XK_Return);
    // The land cover and its legend pane come; the user looks before clicking the pane's menu.
    ASSERT_TRUE(settled(180));
    screen("DesktopLargeData.LandCoverLegend");
    // The legend's menu: its pattern, then the settings.
    before = orva_test::shown_popups(display);
    click(frame.x + 187, frame.y + 104);
    ASSERT_NE(popup_after(before, 20000), 0u) << "no legend menu";
    key(XK_Down);
    key(XK_Down);
    key(XK_Return);
    const titled_window settings = other_window("Legend settings", 60);
    ASSERT_NE(settings.id, 0u) << desktop.log();
    ASSERT_TRUE(settled(180));
    EXPECT_LE(idle_share(10s), 0.02) << "idle with the default pattern";

    // Import... and the file: the new tab's rows show within 2 s of the choice.
    click(settings.x + 448, settings.y + 241);
    ASSERT_TRUE(chooser_shown()) << "no chooser";
    std::this_thread::sleep_for(500ms);
    key(XK_l, XK_Control_L);
    hand.type("~/many.legend");
    // The chooser completes the typed path as the keys come; beside other tests it had still been
    // doing so for seconds after the last key (a path through the temporary folder), which counted
    // as the import's work. The user looks at the typed path before pressing Return.
    ASSERT_TRUE(settled(180));
    const int list_x = settings.x + 32, list_y = settings.y + 200, list_w = 340, list_h = 290;
    const wx_test::x_picture default_rows = wx_test::read_screen(display, list_x, list_y, list_w, list_h);
    const auto threads_before_choice = threads();
    const double before_choice = used();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, CurrentTime);
    XFlush(display);
    const auto chosen = clock_type::now();
    auto differs = [&](const wx_test::x_picture &now, const wx_test::x_picture &from)
    {
        int differ = 0;
        for (int y = 0; y < list_h; y += 2)
            for (int x = 0; x < list_w; x += 2)
                differ += now.at(x, y) != from.at(x, y);
        return differ > 500;
    };
    auto changed = [&](const wx_test::x_picture &from)
    { return differs(wx_test::read_screen(display, list_x, list_y, list_w, list_h), from); };
    // Rows are drawn: their colour samples are on the screen (the emptied list before the new
    // pattern's rows has none).
    auto samples = [&](const wx_test::x_picture &now)
    {
        int coloured = 0;
        for (int y = 0; y < list_h; y += 2)
            for (int x = 0; x < list_w; x += 2)
            {
                const uint32_t c = now.at(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
            }
        return coloured > 100;
    };
    // The chooser goes first, the tab of the new pattern comes with an empty list, then the new
    // pattern's rows replace the default's. The program's processor time is read before each
    // look, so that what it does once the rows are shown does not count.
    double shown_ms = 0, showing_ms = 0;
    for (;;)
    {
        showing_ms = used_ms_since(before_choice);
        const wx_test::x_picture now = wx_test::read_screen(display, list_x, list_y, list_w, list_h);
        shown_ms = ms_since(chosen);
        if ((differs(now, default_rows) && samples(now)) || shown_ms > 60000)
            break;
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    const wx_test::x_picture imported = wx_test::read_screen(display, list_x, list_y, list_w, list_h);
    screen("DesktopLargeData.TwoHundredThousandItems");
    // The reading of the 25 MB file and the chooser's own closing (about 0.4 s) take most of it:
    // 1.1 to 1.5 s on a machine shared with other tests, 2.8 to 3.2 s when the file was loaded as
    // one document.
    const std::string ran_to_show = who_ran(threads_before_choice);
    std::printf("the pattern of 200,000 items showed %.0f ms after the file was chosen, %.0f ms of the "
                "program's processor time (%s)\n",
                shown_ms, showing_ms, ran_to_show.c_str());
    EXPECT_LE(showing_ms, 2000.0 * kSlower) << "the pattern took " << showing_ms << " ms of processor time to show";

    // The wheel scrolls the rows at once.
    ASSERT_TRUE(settled(180));
    const auto threads_before_wheel = threads();
    const double before_wheel = used();
    wheel_down(settings.x + 200, settings.y + 400, 5);
    const auto turned = clock_type::now();
    double scrolling_ms = 0;
    for (;;)
    {
        scrolling_ms = used_ms_since(before_wheel);
        if (changed(imported) || ms_since(turned) > 10000)
            break;
        std::this_thread::sleep_for(10ms);
    }
    const double scrolled_ms = ms_since(turned);
    std::this_thread::sleep_for(300ms);
    screen("DesktopLargeData.TwoHundredThousandItemsScrolled");
    std::printf("the rows scrolled %.0f ms after the wheel, %.0f ms of the program's processor time\n", scrolled_ms,
                scrolling_ms);
    EXPECT_LE(scrolling_ms, 500.0 * kSlower) << "the rows took " << scrolling_ms << " ms of processor time to scroll ("
                                             << who_ran(threads_before_wheel) << ")";
    ASSERT_TRUE(settled(180));
    const double share = idle_share(30s);
    std::printf("idle with 200,000 items: %.2f %% of a processor\n", share * 100);
    EXPECT_LE(share, 0.02) << "idle with 200,000 items";

    // Cancel closes it.
    const auto threads_before_cancel = threads();
    const double before_cancel = used();
    click(settings.x + 468, settings.y + 545);
    const auto cancelled = clock_type::now();
    double cancelling_ms = 0;
    for (;;)
    {
        cancelling_ms = used_ms_since(before_cancel);
        if (!orva_test::viewable(display, settings.id) || ms_since(cancelled) > 30000)
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(orva_test::viewable(display, settings.id)) << "Cancel did not close the legend settings";
    std::printf("Cancel closed the legend settings after %.0f ms, %.0f ms of the program's processor time\n",
                ms_since(cancelled), cancelling_ms);
    EXPECT_LE(cancelling_ms, 2000.0 * kSlower) << "Cancel took " << cancelling_ms << " ms of processor time ("
                                               << who_ran(threads_before_cancel) << ")";
}
} // namespace
