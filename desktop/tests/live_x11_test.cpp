// The staged program as a user meets it, following the user: a copy of the staged tree started with
// its shipped configuration (the window maximised, the sample valley in view), driven by the
// pointer and the keyboard (xdotool) and checked on the screen's pixels. The location panel's
// Cursor rows follow the pointer and its Eye rows the end of a jump; the status bar shows the
// prompt of the command under the pointer, in English and in Japanese; a menu opens while a
// measurement holds the mouse, and the click adds no point; Alt with a letter opens its menu with
// the focus in the 3-D view; Undo and Redo of the menu, the toolbar and the keys take back and redo
// a step of the running tool (the test plug-in's vertex editor). Every step leaves a screenshot.
//
// The places below are those of the shipped layout at the top left of the maximised window (the
// menu bar, the first toolbar, the Tools menu's rows); the location panel sits at the view's top
// right and the status bar along the screen's bottom.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::command_output;
using orva_test::read_text_file;
using orva_test::write_text_file;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A rectangle of the screen.
struct area
{
    int x, y, width, height;
};

class DesktopLive : public orva_test::desktop_test
{
protected:
    DesktopLive() : desktop_test("live", true) {}

    // The menu bar's row and its popups' places, the first toolbar's row and its Measure distance
    // button, the Tools menu's rows.
    static constexpr int kBarY = 31, kEditX = 60, kToolsX = 151;
    static constexpr int kToolBarY = 56, kMeasureButtonX = 233;
    static constexpr int kMenuTextX = 217, kMeasureRowY = 56, kJumpRowY = 132;
    static constexpr int kUndoRowY = 56, kRedoRowY = 81, kUndoButtonX = 124, kRedoButtonX = 147;

    void SetUp() override
    {
        desktop_test::SetUp();
        if (!IsSkipped())
            copy_staged();
    }
    // The test plug-in beside the standard one, with its texts.
    void add_test_plugin() const
    {
        installation.add_built("e2e64.plg", "e2e64.plg");
        for (const char *language : {"ENG", "JPN"})
            fs::copy_file(orva_test::test_program_folder() + "e2e.res.xml", root / "lang" / language / "e2e.res.xml");
        std::string settings = read_text_file(root / "conf" / "Rivora.xml");
        const std::string standard = "<plugin>std</plugin>";
        const size_t at = settings.find(standard);
        ASSERT_NE(at, std::string::npos);
        settings.insert(at + standard.size(), "<plugin>e2e</plugin>");
        write_text_file(root / "conf" / "Rivora.xml", settings);
    }

    // The program in the language given (the installation's setting), its window up and its
    // loop answering.
    void start(const char *language = nullptr)
    {
        if (language != nullptr)
        {
            std::string settings = read_text_file(root / "conf" / "Rivora.xml");
            const size_t at = settings.find("<settings>");
            ASSERT_NE(at, std::string::npos);
            settings.insert(at + 10, std::string("<UILanguage>") + language + "</UILanguage>");
            write_text_file(root / "conf" / "Rivora.xml", settings);
        }
        ASSERT_TRUE(desktop.start());
        ASSERT_FALSE(desktop.window_line("Rivora", 90).empty()) << desktop.log() << desktop.errors();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (desktop.send_command(L"[live]", 10) < 0 && std::chrono::steady_clock::now() < until)
            pause_ms(500);
        pause_ms(4000);
    }

    void xdotool(const std::string &arguments) const { command_output("xdotool " + arguments + " 2>/dev/null"); }
    void move(int x, int y) const
    {
        hand.move(x, y);
        pause_ms(150);
    }
    // A click held about 150 ms, as a user's is.
    void click(int x, int y) const
    {
        move(x, y);
        hand.press_button();
        pause_ms(700);
    }
    void key(const std::string &name) const
    {
        xdotool("key " + name);
        pause_ms(700);
    }

    void screenshot(const std::string &name) const { desktop_test::screenshot("DesktopLive." + name); }

    // The pixels of the screen's area, in rows.
    std::vector<uint32_t> pixels_of(const area &a) const
    {
        const wx_test::x_picture p = screen();
        std::vector<uint32_t> out;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x)
                out.push_back(p.at(x, y));
        return out;
    }
    // The share of the pixels that differ between two reads of one area.
    static double changed_share(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
    {
        if (a.size() != b.size() || a.empty())
            return 1.0;
        size_t changed = 0;
        for (size_t i = 0; i < a.size(); ++i)
            changed += a[i] != b[i] ? 1 : 0;
        return double(changed) / double(a.size());
    }

    // The location panel's rows at the view's top right: the Eye's three value rows and the
    // Cursor's five.
    area eye_rows() const { return {screen_width - 230, 135, 230, 65}; }
    area cursor_rows() const { return {screen_width - 230, 215, 230, 110}; }

    // The right end of the status bar's message: the last column of its first 700 pixels with a
    // dark text pixel in the bar's text rows (the view's dark ground ends above them); 0 for a
    // blank bar.
    int status_text_end() const
    {
        const wx_test::x_picture p = screen();
        int end = 0;
        for (int y = screen_height - 16; y < screen_height - 4; ++y)
            for (int x = 0; x < 700; ++x)
            {
                const uint32_t c = p.at(x, y);
                if ((c >> 16 & 0xFF) < 100 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100)
                    end = std::max(end, x);
            }
        return end;
    }
    // Waits up to the time for the condition, looking again every 250 ms.
    template <class Condition> static bool wait_for(Condition condition, int ms = 10000)
    {
        return orva_test::wait_for(condition, ms);
    }

    // The popup that the action opens: one not on the screen before it; 0 when none shows.
    template <class Action> Window popup_after(Action action) const
    {
        const std::vector<Window> before = orva_test::shown_popups(display);
        action();
        return orva_test::new_popup(display, before, 5000);
    }
};

// The Cursor rows change while the pointer only moves over the view (no click, no wheel), and the
// Eye rows show the place a jump went to once its move has ended, with the pointer left alone.
TEST_F(DesktopLive, TheLocationPanelFollowsThePointerAndTheEndOfAJump)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    move(screen_width * 3 / 5, screen_height / 2);
    pause_ms(1500);
    const std::vector<uint32_t> first = pixels_of(cursor_rows());
    screenshot("PointerFirst");
    move(screen_width * 3 / 5 - 150, screen_height / 2 - 120);
    EXPECT_TRUE(wait_for([&] { return changed_share(first, pixels_of(cursor_rows())) > 0.01; }))
        << "the Cursor rows did not change as the pointer moved";
    screenshot("PointerMoved");

    // Tools, Jump to position, its Degrees page, a latitude and longitude south-west of the
    // valley, OK; the pointer stays where OK was, over the view. The places are the dialog's own,
    // from the top left of its client area once the window manager has framed it.
    const std::vector<uint32_t> eye_before = pixels_of(eye_rows());
    int dx = 0, dy = 0, dw = 0, dh = 0;
    const auto open_jump = [&]
    {
        click(kToolsX, kBarY);
        click(kMenuTextX, kJumpRowY);
        const std::string line = desktop.framed_window_line("Jump to position", 20);
        return orva_test::desktop_process::screen_box(line, dx, dy, dw, dh);
    };
    ASSERT_TRUE(open_jump()) << "the jump dialog did not open";
    screenshot("JumpDialog");
    // Centred on the main window's client area, below its menu bar (the frame's top plus twice the
    // way down to the bar's row). The dialog's frame is placed before the window manager's
    // decoration is known, so its client area may sit up to a caption's height lower; a main
    // window taken to start a caption lower than it does put the dialog twice that low.
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(orva_test::desktop_process::screen_box(desktop.window_line("Rivora", 5), fx, fy, fw, fh));
    const int client_top = fy + 2 * (kBarY - fy);
    EXPECT_NEAR(dx + dw / 2, fx + fw / 2, 4) << "the jump dialog is not centred on the main window";
    EXPECT_NEAR(dy + dh / 2, (client_top + fy + fh) / 2 + 10, 14)
        << "the jump dialog is not centred on the main window's client area";
    click(dx + 160, dy + 35);
    click(dx + 190, dy + 89);
    key("ctrl+a");
    xdotool("type 35.5");
    click(dx + 190, dy + 129);
    key("ctrl+a");
    xdotool("type 139.5");
    screenshot("JumpTyped");
    click(dx + 201, dy + 203);
    EXPECT_TRUE(wait_for([&] { return desktop.window_line("Jump to position", 0).empty(); }))
        << "OK did not close the jump dialog";
    // The move lasts a second (more on a loaded machine or under the sanitizers); the panel must
    // show its end without further input.
    pause_ms(4000);
    std::vector<uint32_t> eye_after = pixels_of(eye_rows());
    for (int i = 0; i < 40 && changed_share(eye_before, eye_after) <= 0.01; ++i)
    {
        pause_ms(500);
        eye_after = pixels_of(eye_rows());
    }
    screenshot("JumpEnded");
    EXPECT_GT(changed_share(eye_before, eye_after), 0.01) << "the Eye rows kept the place before the jump";
    // And it was the move's end: a second jump to the place the dialog now offers (where the
    // camera is) leaves the camera there, and every click on the way brings the panel up to date.
    ASSERT_TRUE(open_jump()) << "the jump dialog did not open again";
    click(dx + 201, dy + 203);
    EXPECT_TRUE(wait_for([&] { return desktop.window_line("Jump to position", 0).empty(); }))
        << "OK did not close the jump dialog the second time";
    pause_ms(4000);
    screenshot("JumpAgain");
    // A digit of difference is a few tens of pixels.
    EXPECT_LT(changed_share(eye_after, pixels_of(eye_rows())) * eye_rows().width * eye_rows().height, 5.0)
        << "the Eye rows showed a place on the way, not the jump's target";
}

// The status bar shows the prompt of the toolbar button and of the menu entry under the pointer,
// and the idle text once the pointer has left them; in English and in Japanese.
TEST_F(DesktopLive, TheStatusBarShowsThePromptOfTheCommandUnderThePointer)
{
    for (const char *language : {"ENG", "JPN"})
    {
        SCOPED_TRACE(language);
        start(language);
        ASSERT_FALSE(HasFatalFailure());
        move(screen_width * 3 / 5, screen_height / 2);
        pause_ms(1000);
        const int idle = status_text_end();
        screenshot(std::string("Idle.") + language);
        EXPECT_GT(idle, 5) << "the idle text shows";
        // "Ready" is short; a command's prompt runs far to the right of it.
        move(kMeasureButtonX - 3, kToolBarY + 1);
        move(kMeasureButtonX, kToolBarY);
        EXPECT_TRUE(wait_for([&] { return status_text_end() > idle + 100; }))
            << "no prompt for the toolbar button under the pointer";
        screenshot(std::string("ButtonPrompt.") + language);
        move(screen_width * 3 / 5, screen_height / 2);
        EXPECT_TRUE(wait_for([&] { return std::abs(status_text_end() - idle) <= 2; }))
            << "the idle text did not come back";

        // The Tools menu (its access key, the same in both languages), the pointer on its first
        // entry.
        click(screen_width * 3 / 5, screen_height / 2);
        const Window menu = popup_after([&] { key("alt+t"); });
        XWindowAttributes a{};
        ASSERT_TRUE(menu != 0 && XGetWindowAttributes(display, menu, &a) != 0) << "the Tools menu did not open";
        move(a.x + 70, a.y + 16);
        move(a.x + 60, a.y + 13);
        EXPECT_TRUE(wait_for([&] { return status_text_end() > idle + 100; }))
            << "no prompt for the menu entry under the pointer";
        screenshot(std::string("MenuPrompt.") + language);
        key("Escape");
        desktop.kill();
    }
}

// While a measurement holds the mouse between its points, a click on the menu bar opens the menu
// and adds no point: the view does not scroll after the pointer and keeps its picture.
TEST_F(DesktopLive, AMenuOpensDuringAMeasurementWithoutAddingAPoint)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    click(kMeasureButtonX, kToolBarY);
    const int px = screen_width * 3 / 5, py = screen_height / 2;
    click(px, py);
    move(px + 150, py + 80);
    pause_ms(1500);
    const area view{320, 120, screen_width - 600, screen_height - 300};
    const std::vector<uint32_t> before = pixels_of(view);
    screenshot("Measuring");
    const Window menu = popup_after([&] { click(kEditX, kBarY); });
    screenshot("MenuDuringMeasurement");
    EXPECT_NE(menu, 0u) << "the Edit menu did not open during the measurement";
    key("Escape");
    pause_ms(2000);
    screenshot("AfterTheMenu");
    EXPECT_LT(changed_share(before, pixels_of(view)), 0.02)
        << "the click on the menu bar changed the view (a point added, the view scrolled)";
}

// Alt+T opens the Tools menu while the 3-D view has the focus.
TEST_F(DesktopLive, AltWithALetterOpensItsMenuWithTheFocusInTheView)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    click(screen_width * 3 / 5, screen_height / 2);
    const Window menu = popup_after([&] { key("alt+t"); });
    screenshot("AltT");
    ASSERT_NE(menu, 0u) << "Alt+T opened no menu with the focus in the view";
    XWindowAttributes a{};
    ASSERT_NE(XGetWindowAttributes(display, menu, &a), 0);
    // The Tools menu drops below its title.
    EXPECT_LT(std::abs(a.x - (kToolsX - 22)), 30) << "the menu that opened is not Tools'";
    key("Escape");
}

// The shell's Undo and Redo follow the steps of the running tool: the test plug-in's vertex editor
// draws a magenta line of two points across the view; a vertex dragged with the pointer is one
// undo step. Before it Undo is greyed, in the Edit menu (a click leaves the menu open) and on the
// toolbar; after it both are live. Edit > Undo puts the vertex back, the toolbar's Redo moves it
// again, Ctrl+Z takes it back and Ctrl+Y moves it once more, each seen on the screen.
TEST_F(DesktopLive, UndoAndRedoTakeBackAndRedoAStepOfTheRunningTool)
{
    add_test_plugin();
    start();
    ASSERT_FALSE(HasFatalFailure());
    const auto is_magenta = [](uint32_t c)
    { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) > 200; };
    // The magenta pixels in a square of 30 pixels around the point.
    const auto magenta_near = [&](int x, int y)
    {
        int n = 0;
        const wx_test::x_picture p = screen();
        for (int v = y - 15; v <= y + 15; ++v)
            for (int u = x - 15; u <= x + 15; ++u)
                n += is_magenta(p.at(u, v)) ? 1 : 0;
        return n;
    };
    // A toolbar button's picture, to tell its greyed look from its live one.
    const auto button = [&](int x) { return pixels_of({x - 8, kToolBarY - 8, 17, 17}); };
    const auto undo_entry_greyed = [&]
    {
        const Window menu = popup_after([&] { click(kEditX, kBarY); });
        if (menu == 0)
            return false;
        click(kMenuTextX, kUndoRowY);
        const bool open = orva_test::viewable(display, menu);
        if (open)
            key("Escape");
        return open;
    };
    ASSERT_EQ(desktop.send_command(L"[e2e(\"editline\")]"), 0x8000) << desktop.log();
    // The first vertex: the leftmost magenta pixel of the view.
    const area view{320, 120, screen_width - 600, screen_height - 300};
    int vx = -1, vy = -1;
    ASSERT_TRUE(wait_for(
        [&]
        {
            const wx_test::x_picture p = screen();
            for (int x = view.x; x < view.x + view.width && vx < 0; ++x)
                for (int y = view.y; y < view.y + view.height && vx < 0; ++y)
                    if (is_magenta(p.at(x, y)))
                        vx = x + 3, vy = y;
            return vx >= 0;
        }))
        << "the tool's line does not show";
    screenshot("ToolLine");
    EXPECT_TRUE(undo_entry_greyed()) << "Edit > Undo is live before any step";
    // Both buttons greyed; a live one differs from its greyed picture.
    const std::vector<uint32_t> undo_greyed = button(kUndoButtonX), redo_greyed = button(kRedoButtonX);
    const auto live = [&](int x, const std::vector<uint32_t> &greyed)
    { return changed_share(greyed, button(x)) > 0.1; };
    const int nx = vx + 40, ny = vy + 140;
    ASSERT_LT(magenta_near(nx, ny), 3) << "the line runs where the vertex goes";
    const int at_old = magenta_near(vx, vy);

    // The vertex dragged down and to the right in steps, as a hand does.
    move(vx, vy);
    xdotool("mousedown 1");
    pause_ms(150);
    for (int i = 1; i <= 10; ++i)
        move(vx + (nx - vx) * i / 10, vy + (ny - vy) * i / 10);
    xdotool("mouseup 1");
    pause_ms(700);
    move(nx + 200, ny + 60);
    const auto moved = [&] { return magenta_near(nx, ny) > 10 && magenta_near(vx, vy) < at_old; };
    const auto back = [&] { return magenta_near(nx, ny) < 3 && magenta_near(vx, vy) >= at_old; };
    EXPECT_TRUE(wait_for(moved)) << "the vertex did not follow the pointer";
    screenshot("VertexMoved");
    EXPECT_TRUE(wait_for([&] { return live(kUndoButtonX, undo_greyed); }))
        << "the Undo button stays greyed after the step";
    EXPECT_FALSE(live(kRedoButtonX, redo_greyed)) << "the Redo button is live with nothing undone";

    click(kEditX, kBarY);
    screenshot("EditMenuAfterTheStep");
    click(kMenuTextX, kUndoRowY);
    EXPECT_TRUE(wait_for(back)) << "Edit > Undo did not put the vertex back";
    screenshot("Undone");
    EXPECT_TRUE(wait_for([&] { return live(kRedoButtonX, redo_greyed) && !live(kUndoButtonX, undo_greyed); }))
        << "after the undo the Redo button is not live, or Undo still is";

    click(kRedoButtonX, kToolBarY);
    EXPECT_TRUE(wait_for(moved)) << "the Redo button did not move the vertex again";
    screenshot("Redone");

    move(nx + 200, ny + 60);
    key("ctrl+z");
    EXPECT_TRUE(wait_for(back)) << "Ctrl+Z did not put the vertex back";
    screenshot("UndoneByKey");
    key("ctrl+y");
    EXPECT_TRUE(wait_for(moved)) << "Ctrl+Y did not move the vertex again";
    screenshot("RedoneByKey");
    key("Escape");
}
} // namespace

namespace
{
// A second start with a KML file hands it to the window started first and ends: one window stays,
// and it shows the file's mark.
TEST_F(DesktopLive, ASecondStartOpensItsKmlInTheFirstWindow)
{
    write_text_file(root / "marks.kml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                    "<Document><name>Handed over</name><Placemark><name>Pin</name><Point>"
                    "<coordinates>140.02,35.99,0</coordinates></Point></Placemark></Document></kml>");
    start();
    ASSERT_FALSE(HasFatalFailure());
    const area view{300, 120, screen_width - 600, screen_height - 250};
    // The pin's yellow head.
    const auto yellow = [&]
    {
        int n = 0;
        for (const uint32_t c : pixels_of(view))
            n += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 170 && (c & 0xFF) < 90 ? 1 : 0;
        return n;
    };
    ASSERT_LT(yellow(), 5) << "the view shows yellow before the file is open";
    const std::vector<std::string> second = installation.run(
        "rivoradesk", "'" + (root / "marks.kml").string() + "'",
        // A second desktop that runs on is ended after a minute (status 124).
        std::string("DISPLAY=") + std::getenv("DISPLAY") + " NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory /usr/bin/timeout 60");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), "status=0") << "the second start did not end by itself";
    move(screen_width / 2, 30);
    EXPECT_TRUE(wait_for([&] { return yellow() > 10; }, 30000)) << "the first window did not open the KML";
    screenshot("SecondStart");
    const std::string tree = command_output("xwininfo -root -tree 2>/dev/null");
    int frames = 0;
    for (size_t at = tree.find("\"Rivora\": ("); at != std::string::npos; at = tree.find("\"Rivora\": (", at + 1))
        ++frames;
    EXPECT_EQ(frames, 1) << "more than one desktop window";
}
} // namespace
