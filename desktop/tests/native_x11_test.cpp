// The staged rivoradesk with the standard plug-in on an X server with a window manager, driven as a
// user drives it: pointer clicks and keys through the XTest extension (xdotool), the system's
// boxes read by copying them (Ctrl+C, read back with xclip), files written by the program read by
// other programs (pdfinfo, unzip). Each step leaves a screenshot in the test output folder.
//
// The installation takes its menu bar and toolbar from a configuration of its own, written here:
// a File menu (New KML, New folder, Print..., Exit) and a toolbar whose view button has a drop-down.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <regex>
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

// A top-level window as xwininfo lists it: its id, title and client rectangle on the screen.
struct top_window
{
    std::string id;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

std::vector<top_window> top_windows()
{
    std::vector<top_window> found;
    std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);)
    {
        const size_t id = line.find("0x");
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find("\":", open + 1);
        if (id == std::string::npos || close == std::string::npos)
            continue;
        top_window w;
        w.id = line.substr(id, line.find(' ', id) - id);
        w.title = line.substr(open + 1, close - open - 1);
        // "WxH+x+y  +X+Y": the size, then the position in the parent, then on the screen.
        const size_t size_at = line.find_first_of("0123456789", line.find(')', close));
        int px = 0, py = 0;
        if (size_at == std::string::npos || std::sscanf(line.c_str() + size_at, "%dx%d%d%d %d%d", &w.width,
                                                        &w.height, &px, &py, &w.x, &w.y) != 6)
            continue;
        found.push_back(w);
    }
    return found;
}

void xdotool(const std::string &arguments)
{
    command_output("xdotool " + arguments + " 2>/dev/null");
}

// The windows the window manager manages, bottom to top, with their places on the screen: a
// window made override-redirect is not among them.
// A window's title and place on the screen, as xwininfo tells them; its id empty when it is not
// on the screen.
top_window window_info(const std::string &id)
{
    top_window w;
    w.id = id;
    const std::string info = command_output("xwininfo -id " + id + " 2>/dev/null");
    auto number = [&info](const char *label)
    {
        const size_t from = info.find(label);
        return from == std::string::npos ? 0 : std::atoi(info.c_str() + from + std::strlen(label));
    };
    w.x = number("Absolute upper-left X:");
    w.y = number("Absolute upper-left Y:");
    w.width = number("Width:");
    w.height = number("Height:");
    if (const size_t open = info.find("\""), close = info.rfind("\"\n");
        open != std::string::npos && close != std::string::npos && close > open)
        w.title = info.substr(open + 1, close - open - 1);
    if (info.find("Map State: IsViewable") == std::string::npos)
        w.id.clear();
    return w;
}

std::vector<top_window> managed_windows()
{
    std::vector<top_window> found;
    const std::string list = command_output("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
        if (const top_window w = window_info(list.substr(at, list.find_first_of(", \n", at) - at)); !w.id.empty())
            found.push_back(w);
    return found;
}

// Where a client window is in the server's stacking order: the place among the root's children
// of the window the window manager framed it in (bottom 0), or -1.
int stacking_place(Display *display, Window client)
{
    const orva_test::quiet_x_errors quiet(display);
    const Window root_window = DefaultRootWindow(display);
    Window top = client;
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) == 0)
            return -1;
        if (children != nullptr)
            XFree(children);
        if (parent == root_window || parent == 0)
            break;
        top = parent;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int place = -1;
    if (XQueryTree(display, root_window, &root, &parent, &children, &count) != 0)
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top)
                place = static_cast<int>(i);
    if (children != nullptr)
        XFree(children);
    return place;
}

class NativeDesktop : public orva_test::desktop_test
{
protected:
    NativeDesktop() : desktop_test("native") {}
    fs::path previous_folder = fs::current_path();
    top_window frame;

    void SetUp() override
    {
        desktop_test::SetUp();
        if (IsSkipped())
            return;
        if (command_output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") ==
            std::string::npos)
            GTEST_SKIP() << "no window manager runs on the display";
        fs::copy_file(orva_test::build_path("RIVORADESK_PROGRAM"), root / "bin" / "rivoradesk");
        fs::copy_file(orva_test::build_path("ORVA_LIB_DIR") + "/std64.plg", root / "bin" / "std64.plg");
        installation.add_texts("ENG", {"orvacore.res.xml", "orvascene.res.xml", "orvaview.res.xml",
                                       "Rivora.res.xml", "std.res.xml"});
        write_text_file(root / "conf" / "global.res.xml", "<configuration/>");
        write_text_file(
            root / "conf" / "Rivora-menu.xml",
            "<configuration><menuBar><popup caption=\"File\">"
            "<item module=\"std\" command=\"kmlNew\"/><item module=\"std\" command=\"kmlNewFolder\"/>"
            "<item module=\"std\" command=\"print\"/><separator/><item module=\"std\" command=\"exitApp\"/>"
            "<item module=\"std\" command=\"movieOutput\"/><item module=\"std\" command=\"about\"/>"
            "<item module=\"std\" command=\"latlonJump\"/><item module=\"std\" command=\"addFavorite\"/>"
            "<item module=\"std\" command=\"editFavorite\"/><item module=\"std\" command=\"kmlLoad\"/>"
            "<item module=\"std\" command=\"kmlSaveAs\"/></popup>"
            "<popup caption=\"Favourites\"><item module=\"std\" command=\"addFavorite\"/>"
            "<item module=\"std\" command=\"editFavorite\"/><separator/>"
            "<item module=\"std\" command=\"favoriteItem\"/></popup></menuBar>"
            "<toolBars><toolBar id=\"main\" module=\"std\"><item module=\"std\" command=\"print\"/>"
            "<item module=\"std\" command=\"showLatLonLine\" menuId=\"viewDrop\"/>"
            "<item module=\"std\" command=\"surfaceAlpha\"/><item module=\"std\" command=\"globalTime\"/>"
            "</toolBar></toolBars>"
            "<popupMenus><popup id=\"viewDrop\"><item module=\"std\" command=\"showCompass\"/>"
            "<item module=\"std\" command=\"showLatLonLine\"/></popup></popupMenus></configuration>");
        write_staged_dataset();
    }
    void TearDown() override
    {
        desktop.kill();
        fs::current_path(previous_folder);
        desktop_test::TearDown();
    }

    void write_settings(const std::string &dataset)
    {
        write_text_file(root / "conf" / "Rivora.xml",
                        "<?xml version=\"1.0\"?><configuration><settings><UILanguages>ENG</UILanguages>"
                        "<UILanguage>ENG</UILanguage><dataset>" +
                            dataset +
                            "</dataset><maximized>false</maximized></settings>"
                            "<plugins><plugin>std</plugin></plugins></configuration>");
    }

    // Started in the installation's folder, where a print to a file goes unless the user picks
    // another one.
    void start()
    {
        fs::current_path(root);
        ASSERT_TRUE(desktop.start());
    }

    // The first window with the title that the predicate takes, waited for.
    template <class Pred> top_window wait_window(const std::string &title, Pred take, int seconds = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            for (const top_window &w : top_windows())
                if (w.title == title && take(w))
                    return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }
    void wait_frame()
    {
        frame = wait_window("Rivora", [](const top_window &w) { return w.width > 600; });
        ASSERT_FALSE(frame.id.empty()) << read_text_file(desktop.log_path());
        // The first pictures and the toolbar's layout; then the frame is the active window, as
        // the user's first click would make it.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        xdotool("windowactivate --sync " + frame.id);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Where the window manager has placed it by now.
        for (const top_window &w : top_windows())
            if (w.id == frame.id)
                frame = w;
    }
    // The system's box over the program: a window with the program's title that is not the frame.
    top_window wait_box(int seconds = 20)
    {
        return wait_window(
            "Rivora", [this](const top_window &w) { return w.id != frame.id && w.width < 800; }, seconds);
    }
    bool box_open()
    {
        for (const top_window &w : top_windows())
            if (w.title == "Rivora" && w.id != frame.id && w.width < 800)
                return true;
        return false;
    }
    // The program's chooser with that title once it is on the screen, made the active window, as
    // a user waits for it before typing: on a loaded machine it came seconds after the click, and
    // keys typed before went to the frame.
    top_window wait_chooser(const std::string &title, int seconds = 30)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until)
        {
            for (const top_window &w : managed_windows())
                if (w.title == title)
                {
                    xdotool("windowactivate --sync " + w.id);
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    return w;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }
    // What the user reads in the box, copied from it as the system's box allows.
    std::string box_text(const top_window &box)
    {
        xdotool("windowactivate --sync " + box.id);
        xdotool("key --clearmodifiers ctrl+c");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return command_output("xclip -selection clipboard -o 2>/dev/null");
    }
    void key_to(const top_window &w, const std::string &key)
    {
        xdotool("windowactivate --sync " + w.id);
        xdotool("key --clearmodifiers " + key);
    }
    // A click at a point of the window's client area, the button held a moment as a hand holds it:
    // a popup opened by the press then takes the release as the end of that click.
    void click(const top_window &w, int x, int y, int button = 1)
    {
        hand.click(w.x + x, w.y + y, static_cast<unsigned>(button));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    // A popup menu of the program's that opened after `before` was listed (the window titles the
    // toolkit gives its menus), or an empty window after `seconds`.
    std::vector<std::string> window_ids()
    {
        std::vector<std::string> ids;
        for (const top_window &w : top_windows())
            ids.push_back(w.id);
        return ids;
    }
    top_window wait_new_menu(const std::vector<std::string> &before, int seconds = 10)
    {
        for (int i = 0; i < seconds * 5; ++i)
        {
            for (const top_window &w : top_windows())
                if (w.title == "orva" && w.height > 40 &&
                    std::find(before.begin(), before.end(), w.id) == before.end())
                    return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }
    // File, then its entry (the items in the order of the configuration) once the menu shows: on
    // a loaded machine a click given before it showed went to the view. The title is clicked again
    // if no menu came.
    void choose_file_item(int index)
    {
        orva_test::click_for_popup(hand, frame.x + 21, frame.y + 12);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        click(frame, 49, 37 + 25 * index + (index >= 3 ? 1 : 0));
    }
    void shot(const std::string &name) { EXPECT_TRUE(wx_test::write_png(screen(), "NativeDesktop." + name)); }
    // What was on the display when a try saw no popup, for the failure message: the buttons held,
    // where the keyboard focus is, the popups shown and the clients connected, and what the
    // program wrote to its standard error.
    std::string display_state()
    {
        std::ostringstream state;
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
        state << "pointer at " << rx << "," << ry << " mask 0x" << std::hex << mask << std::dec;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        state << "; focus 0x" << std::hex << focus << std::dec << " in the frame: "
              << orva_test::has_focus_in_top_level(display, std::stoul(frame.id, nullptr, 16));
        state << "; popups shown: " << orva_test::shown_popups(display).size() << "\n";
        state << "clients:\n" << command_output("xlsclients -l 2>&1");
        state << "mapped top levels:\n";
        {
            const orva_test::quiet_x_errors quiet(display);
            Window parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
                for (unsigned i = 0; i < count; ++i)
                {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(display, children[i], &a) == 0 || a.map_state != IsViewable)
                        continue;
                    state << "  0x" << std::hex << children[i] << std::dec << " " << a.width << "x" << a.height
                          << "+" << a.x << "+" << a.y << (a.override_redirect ? " override-redirect" : "") << "\n";
                }
            if (children != nullptr)
                XFree(children);
        }
        state << "program's errors:\n" << desktop.errors();
        return state.str();
    }
    // Up to three clicks at a point of the frame, each followed by 20 s for a new popup; a try
    // without one leaves a picture (`picture` and the try's number), what was on the display in
    // `tries`, and Escape.
    top_window click_for_popup(int x, int y, int button, const std::vector<std::string> &windows_before,
                               const std::string &picture, std::string &tries)
    {
        top_window menu;
        for (int attempt = 0; attempt < 3 && menu.id.empty(); ++attempt)
        {
            click(frame, x, y, button);
            menu = wait_new_menu(windows_before, 20);
            if (menu.id.empty())
            {
                shot(picture + std::to_string(attempt));
                tries += "try " + std::to_string(attempt) + ": " + display_state();
                xdotool("key Escape");
            }
        }
        return menu;
    }
    // The program's exit code once it has ended (kept: the process is reaped only once).
    int exit_code = -1;
    int wait_exit(int seconds)
    {
        if (exit_code < 0)
            exit_code = desktop.wait_exit(seconds);
        return exit_code;
    }
    // Still running a second later.
    bool running() { return wait_exit(1) < 0; }
};

// A dataset that cannot be loaded: the system's box shows the error over the splash; once the
// user dismisses it the program ends without a frame.
TEST_F(NativeDesktop, ALoadErrorShowsTheSystemsBox)
{
    const fs::path broken = root / "broken" / "dataset.ini";
    write_text_file(broken, "");
    write_settings(broken.string());
    start();
    const top_window box = wait_window("Rivora", [](const top_window &w) { return w.width < 800; });
    ASSERT_FALSE(box.id.empty()) << read_text_file(desktop.log_path());
    shot("LoadError");
    const std::string text = box_text(box);
    EXPECT_NE(text.find(broken.string()), std::string::npos) << text;
    EXPECT_NE(text.find("could not be loaded"), std::string::npos) << text;
    EXPECT_TRUE(running()) << "the program waits for the user";
    key_to(box, "Return");
    EXPECT_EQ(wait_exit(30), 1);
}

// A modified KML document: File > Exit and the title bar's close both ask first; Cancel keeps
// the program open, and Yes saves the document (through the save chooser) before the program ends.
TEST_F(NativeDesktop, ClosingAModifiedDocumentAsksFirst)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(0); // New KML
    choose_file_item(1); // New folder: the document is modified
    shot("Modified");

    choose_file_item(3); // Exit
    top_window box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "File > Exit closed without asking";
    shot("ExitAsks");
    EXPECT_NE(box_text(box).find("Do you want to save the changes to"), std::string::npos);
    key_to(box, "Escape");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(running()) << "Cancel must keep the program open";
    EXPECT_FALSE(box_open());

    // The window manager's close button, at the right end of the title bar.
    xdotool("mousemove --sync " + std::to_string(frame.x + frame.width - 10) + " " +
            std::to_string(frame.y - 10) + " click 1");
    box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "the title bar's close closed without asking";
    shot("TitleBarCloseAsks");
    EXPECT_NE(box_text(box).find("Do you want to save the changes to"), std::string::npos);
    key_to(box, "Escape");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(running()) << "Cancel must keep the program open";

    choose_file_item(3);
    box = wait_box();
    ASSERT_FALSE(box.id.empty());
    key_to(box, "Return"); // Yes, the default button
    // A new document has no file yet: the save chooser asks for one.
    const fs::path saved = root / "saved.kmz";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    xdotool("type --delay 30 " + saved.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    shot("SaveChooser");
    for (int i = 0; i < 5 && running() && !fs::exists(saved); ++i)
    {
        xdotool("key Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const int code = wait_exit(30);
    if (code != 0)
        shot("AfterSave");
    EXPECT_EQ(code, 0) << desktop.log() << desktop.errors();
    ASSERT_TRUE(fs::exists(saved));
    const std::string listing = command_output("unzip -l '" + saved.string() + "' 2>&1");
    EXPECT_NE(listing.find("doc.kml"), std::string::npos) << listing;
    const std::string kml = command_output("unzip -p '" + saved.string() + "' doc.kml 2>&1");
    EXPECT_NE(kml.find("New folder"), std::string::npos) << kml;
}

// File > Print... opens GTK's print dialog; "Print to File" writes the map as a PDF.
TEST_F(NativeDesktop, PrintWritesAPdfThroughTheSystemsPrintDialog)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(2);
    const top_window dialog = wait_window(
        "Print", [](const top_window &) { return true; }, 20);
    ASSERT_FALSE(dialog.id.empty()) << "no print dialog";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("PrintDialog");
    // The printer list's first row, "Print to File"; then Print.
    click(dialog, 83, 86);
    shot("PrintToFile");
    key_to(dialog, "Return");
    const fs::path pdf = root / "output.pdf";
    for (int i = 0; i < 60 && !fs::exists(pdf); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(fs::exists(pdf)) << read_text_file(desktop.log_path());
    // The printing window closes once the page is out.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string info = command_output("pdfinfo '" + pdf.string() + "' 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +1\n"))) << info;
    EXPECT_TRUE(running());
}

// The print dialog's Page Setup tab chooses the paper and its orientation, and the page comes out
// on them (pdfinfo reads the size); while the dialog is open the view is drawn again where it
// was; the next print opens on "Print to File" with its file, so that Print is ready at once.
TEST_F(NativeDesktop, PrintsOnThePaperChosenInThePrintDialogAndKeepsPrintToFile)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    const fs::path pdf = root / "output.pdf";
    // File > Print... and the dialog it opens; a drop-down list of the dialog's Page Setup tab
    // (at its row) changed with keys once its list is open; Print, and what pdfinfo reads.
    auto open_dialog = [&]
    {
        choose_file_item(2);
        return wait_window(
            "Print", [](const top_window &) { return true; }, 20);
    };
    auto choose_in_list = [&](const top_window &dialog, int y, const std::string &keys)
    {
        click(dialog, 139, 13);
        click(dialog, 518, y);
        xdotool("key --delay 80 " + keys + " Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    };
    auto print_and_read = [&](const top_window &dialog, const std::string &picture)
    {
        shot(picture);
        click(dialog, dialog.width - 55, dialog.height - 30);
        for (int i = 0; i < 60 && !fs::exists(pdf); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The printing window closes once the page is out.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return command_output("pdfinfo '" + pdf.string() + "' 2>&1");
    };

    // The view where the dialog will be, before it opens.
    const wx_test::x_picture before = screen();
    top_window dialog = open_dialog();
    ASSERT_FALSE(dialog.id.empty()) << "no print dialog";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The dialog dragged by its title bar to the left, off the view's right part.
    const top_window opened = dialog;
    std::string drag = "mousemove --sync " + std::to_string(opened.x + 100) + " " +
                       std::to_string(opened.y - 10) + " mousedown 1 sleep 0.15";
    for (int step = 1; step <= 10; ++step)
        drag += " mousemove --sync " + std::to_string(opened.x + 100 - 19 * step) + " " +
                std::to_string(opened.y - 10) + " sleep 0.05";
    xdotool(drag + " mouseup 1");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    dialog = window_info(dialog.id);
    ASSERT_LT(dialog.x, opened.x - 150) << "the dialog was not moved";
    shot("PrintDialogMoved");
    const wx_test::x_picture moved = screen();
    // The rows of a part of the screen that are not as they were before the dialog opened: more
    // than a tenth of the row differs (the view's stars twinkle, a pixel here and there).
    auto stale_rows = [&](int left, int top, int right, int bottom)
    {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y)
        {
            int differing = 0;
            for (int x = left; x < right; ++x)
                differing += before.at(x, y) != moved.at(x, y) ? 1 : 0;
            if (differing * 10 > right - left)
                rows.push_back(y);
        }
        return ::testing::PrintToString(rows);
    };
    // Where the dialog was and no longer is, down to the border of its frame below its client;
    // and the frame below the dialog (the panes' and the view's bottom, the status bar), where
    // a strip left as the dialog's bottom edge had it would show.
    const int edge = 8;
    ASSERT_GT(opened.x + opened.width - (dialog.x + dialog.width), 150);
    EXPECT_EQ(stale_rows(dialog.x + dialog.width + edge, opened.y, opened.x + opened.width + edge,
                         opened.y + opened.height + edge),
              "{}")
        << "the view was not drawn again where the dialog was";
    ASSERT_LT(dialog.y + dialog.height + edge, frame.y + frame.height - 20);
    EXPECT_EQ(stale_rows(frame.x, dialog.y + dialog.height + edge, frame.x + frame.width, frame.y + frame.height),
              "{}")
        << "the frame below the dialog was not drawn again";

    // A4 upright on "Print to File".
    click(dialog, 83, 86);
    choose_in_list(dialog, 248, "Up");
    std::string info = print_and_read(dialog, "PrintA4Portrait");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(\nPage size: +595\.[0-9]+ x 841\.[0-9]+ pts \(A4\))")))
        << info;
    ASSERT_TRUE(fs::exists(pdf)) << read_text_file(desktop.log_path());
    fs::rename(pdf, root / "first.pdf");

    // Again: the dialog opens on "Print to File" and its file; A3, still upright.
    dialog = open_dialog();
    ASSERT_FALSE(dialog.id.empty()) << "no print dialog the second time";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("PrintDialogAgain");
    choose_in_list(dialog, 208, "Up Up Up Up Up Up Up");
    info = print_and_read(dialog, "PrintA3");
    ASSERT_TRUE(fs::exists(pdf)) << "the second print wrote nothing: Print to File was forgotten";
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(\nPage size: +841\.[0-9]+ x 1190\.[0-9]+ pts \(A3\))")))
        << info;
    EXPECT_TRUE(running());
}

// File > Open KML... is titled as the system titles its choosers, and opens in the folder of the
// last KML file, which the settings kept from an earlier run (a name typed alone is found there);
// File > Save KML As... is titled too.
TEST_F(NativeDesktop, TheKmlChooserIsTitledAndOpensInTheFolderOfTheLastFile)
{
    write_settings((root / "data" / "dataset.ini").string());
    const fs::path kept = root / "kept";
    write_text_file(kept / "a.kml", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                                    "<Document><name>Kept</name></Document></kml>");
    write_text_file(root / "home" / "data" / "Kestrow" / "Rivora" / "Rivora.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><configuration><folders><std.defaultKml>" +
                        kept.string() + "</std.defaultKml></folders></configuration>");
    start();
    wait_frame();
    // The tree's row below "KML", where an opened document shows.
    auto document_row = [this]
    {
        const wx_test::x_picture picture = screen();
        std::vector<uint32_t> pixels;
        for (int y = frame.y + 92; y < frame.y + 106; ++y)
            for (int x = frame.x + 20; x < frame.x + 250; ++x)
                pixels.push_back(picture.at(x, y));
        return pixels;
    };
    const std::vector<uint32_t> empty_row = document_row();
    const std::vector<std::string> before = window_ids();
    choose_file_item(9);
    top_window chooser;
    for (int i = 0; i < 50 && chooser.id.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        for (const top_window &w : managed_windows())
            if (w.id != frame.id && std::find(before.begin(), before.end(), w.id) == before.end())
                chooser = w;
    ASSERT_FALSE(chooser.id.empty()) << "no chooser";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("OpenKmlChooser");
    EXPECT_EQ(chooser.title, "Open");
    xdotool("type --delay 30 a.kml");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    xdotool("key Return");
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        closed = window_info(chooser.id).id.empty();
    EXPECT_TRUE(closed) << "a.kml was not found where the chooser opened";
    // The tree once the document is in (the frame drawn again and where it now is).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    frame = window_info(frame.id);
    shot("OpenedFromTheKeptFolder");
    EXPECT_NE(document_row(), empty_row) << "no document opened";

    // File > Save KML As... of a new document (selected once made) is titled as the system
    // titles its save choosers.
    choose_file_item(0); // New KML
    choose_file_item(10);
    const top_window save = wait_chooser("Save As");
    shot("SaveKmlAsChooser");
    EXPECT_FALSE(save.id.empty()) << "no chooser titled \"Save As\": "
                                  << (managed_windows().empty() ? "" : managed_windows().back().title);
    xdotool("key Escape");
}

// A pane floated by a double click on its caption is a tool window the window manager keeps above
// the frame; the print dialog and the file chooser opened while it floats come above it, where
// the two overlap (the server's stacking order of their frames).
TEST_F(NativeDesktop, ThePrintDialogAndTheChooserOpenAboveAFloatingPane)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    // The windows the window manager manages (an untitled one too), and a new one among them.
    auto managed_ids = []
    {
        std::vector<std::string> ids;
        for (const top_window &w : managed_windows())
            ids.push_back(w.id);
        return ids;
    };
    auto wait_new_window = [&](const std::vector<std::string> &known)
    {
        for (int i = 0; i < 50; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
            for (const top_window &w : managed_windows())
                if (w.id != frame.id && std::find(known.begin(), known.end(), w.id) == known.end())
                    return w;
        return top_window{};
    };
    // The Objects pane's caption, clicked twice (each click held as a hand holds it); the pane
    // floats in a window of its own on the screen (one the window manager frames, or not).
    auto mapped_tops = [this]
    {
        std::vector<Window> tops;
        const orva_test::quiet_x_errors quiet(display);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
            for (unsigned i = 0; i < count; ++i)
                if (XWindowAttributes a{}; XGetWindowAttributes(display, children[i], &a) != 0 &&
                                           a.map_state == IsViewable && a.width > 200 && a.height > 200)
                    tops.push_back(children[i]);
        if (children != nullptr)
            XFree(children);
        return tops;
    };
    const std::vector<Window> tops_docked = mapped_tops();
    xdotool("mousemove --sync " + std::to_string(frame.x + 60) + " " + std::to_string(frame.y + 60) +
            " mousedown 1 sleep 0.1 mouseup 1 sleep 0.08 mousedown 1 sleep 0.1 mouseup 1");
    Window pane_window = 0;
    for (int i = 0; i < 50 && pane_window == 0; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        for (const Window w : mapped_tops())
            if (std::find(tops_docked.begin(), tops_docked.end(), w) == tops_docked.end())
                pane_window = w;
    ASSERT_NE(pane_window, 0u) << "the pane did not float";
    char pane_id[32];
    std::snprintf(pane_id, sizeof pane_id, "0x%lx", static_cast<unsigned long>(pane_window));
    const top_window pane = window_info(pane_id);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("PaneFloating");
    const std::vector<std::string> with_pane = managed_ids();

    // The dialog is above the floating pane where the two overlap.
    auto expect_above = [&](const top_window &opened, const std::string &picture)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        shot(picture);
        const top_window dialog = window_info(opened.id), floating = window_info(pane.id);
        ASSERT_FALSE(floating.id.empty()) << "the floating pane went";
        const int overlap_x = std::min(dialog.x + dialog.width, floating.x + floating.width) -
                              std::max(dialog.x, floating.x);
        const int overlap_y = std::min(dialog.y + dialog.height, floating.y + floating.height) -
                              std::max(dialog.y, floating.y);
        ASSERT_TRUE(overlap_x > 50 && overlap_y > 50) << picture << ": the two do not overlap";
        const auto id = [](const top_window &w) { return static_cast<Window>(std::stoul(w.id, nullptr, 16)); };
        EXPECT_GT(stacking_place(display, id(dialog)), stacking_place(display, id(floating)))
            << picture << ": the floating pane covers the dialog";
        key_to(dialog, "Escape");
        for (int i = 0; i < 40 && !window_info(dialog.id).id.empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        EXPECT_TRUE(window_info(dialog.id).id.empty()) << picture << ": Escape left the dialog open";
    };
    choose_file_item(2); // Print...
    const top_window print = wait_window(
        "Print", [](const top_window &) { return true; }, 20);
    ASSERT_FALSE(print.id.empty()) << "no print dialog";
    expect_above(print, "PrintAboveTheFloatingPane");

    choose_file_item(9); // Open KML...
    const top_window chooser = wait_new_window(with_pane);
    ASSERT_FALSE(chooser.id.empty()) << "no chooser";
    EXPECT_EQ(chooser.title, "Open");
    expect_above(chooser, "ChooserAboveTheFloatingPane");
    EXPECT_TRUE(running());
}

// A toolbar button's drop-down is the system's popup menu at the button; the item chosen there
// is the command that runs (the latitude and longitude lines go off the globe).
TEST_F(NativeDesktop, AToolbarDropDownIsANativePopup)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    const wx_test::x_picture before = screen();
    const std::vector<std::string> windows_before = window_ids();
    // On a machine that has not shown a menu yet the popup takes a while: a click before it is up
    // lands on the window below. A click on the arrow while the program was still busy starting
    // (seen under the sanitizers) is given again, after 20 s: a second click on a popup that came
    // late closed it again. A try without a popup ends with Escape and a picture.
    std::string tries;
    const top_window menu = click_for_popup(52, 44, 1, windows_before, "NoDropDown", tries);
    ASSERT_FALSE(menu.id.empty()) << "no popup opened\n" << tries;
    shot("DropDown");
    // The popup's second item, below the button.
    click(frame, 129, 94);
    // The globe at the middle of the view: its grid lines are gone once the view has drawn again.
    auto changed_pixels = [&]
    {
        const wx_test::x_picture after = screen();
        int changed = 0;
        for (int y = frame.y + frame.height / 3; y < frame.y + frame.height * 2 / 3; ++y)
            for (int x = frame.x + frame.width / 2 - 100; x < frame.x + frame.width / 2 + 100; ++x)
                changed += before.at(x, y) != after.at(x, y) ? 1 : 0;
        return changed;
    };
    int changed = changed_pixels();
    for (int i = 0; i < 20 && changed <= 200; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        changed = changed_pixels();
    }
    shot("LinesOff");
    EXPECT_GT(changed, 200) << "the chosen command did not run";
    EXPECT_TRUE(running());
}

// The tip of a toolbar button goes when the button's drop-down opens: it does not stay over the
// menu's first entry.
TEST_F(NativeDesktop, AToolbarTooltipGoesWhenItsDropDownOpens)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    // The tip: a small window of the program's on the screen.
    auto shown_tip = [this]() -> std::string
    {
        for (const top_window &w : top_windows())
            if (w.title == "orva" && w.height > 5 && w.height < 30 &&
                command_output("xwininfo -id " + w.id + " 2>/dev/null").find("IsViewable") != std::string::npos)
                return w.id;
        return {};
    };
    const std::vector<std::string> windows_before = window_ids();
    // The pointer rests on the view button's arrow until its tip shows.
    for (int x = 80; x >= 52; x -= 4)
    {
        xdotool("mousemove --sync " + std::to_string(frame.x + x) + " " + std::to_string(frame.y + 44));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::string tip;
    for (int i = 0; i < 50 && tip.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        tip = shown_tip();
    shot("TooltipOverButton");
    ASSERT_FALSE(tip.empty()) << "no tip over the button";
    std::string tries;
    const top_window menu = click_for_popup(52, 44, 1, windows_before, "NoDropDownForTip", tries);
    ASSERT_FALSE(menu.id.empty()) << "no popup opened\n" << tries;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    shot("TooltipDropDown");
    EXPECT_EQ(shown_tip(), "") << "the tip stayed over the drop-down";
    xdotool("key Escape");
}

// A right click on a document of the Objects tree opens the document's menu, the system's popup at
// the pointer; the entry chosen there acts on that document (New folder: the tree shows the folder).
TEST_F(NativeDesktop, ARightClickOnTheObjectsTreeOpensItsMenu)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    // The tree's rows from `top` to `bottom` below the frame's top.
    auto rows = [this](const wx_test::x_picture &picture, int top, int bottom)
    {
        std::vector<uint32_t> pixels;
        for (int y = frame.y + top; y < frame.y + bottom; ++y)
            for (int x = frame.x + 20; x < frame.x + 250; ++x)
                pixels.push_back(picture.at(x, y));
        return pixels;
    };
    // New KML: "New object" under "KML", the second row of the tree. On a busy machine the row
    // shows seconds later, and a click while the File menu was still opening chose nothing: the
    // row is waited for, and the command chosen once more if it never came.
    const std::vector<uint32_t> empty_row = rows(screen(), 92, 106);
    bool listed = false;
    for (int attempt = 0; attempt < 2 && !listed; ++attempt)
    {
        choose_file_item(0);
        for (int i = 0; i < 40 && !listed; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(500)))
            listed = rows(screen(), 92, 106) != empty_row;
    }
    ASSERT_TRUE(listed) << "no new document in the tree";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("ObjectsTree");
    // The tree's rows below the document, where a new folder comes.
    const std::vector<uint32_t> before = rows(screen(), 110, 160);
    const std::vector<std::string> windows_before = window_ids();

    // The menu: a window of the program's that was not there before, at the pointer. A right
    // click that came while the program was busy drawing is given again, after 20 s (under the
    // sanitizers on a loaded machine a menu took more than 10 s, and a second click closed a menu
    // that came late); a try without a menu ends with Escape and a picture.
    std::string tries;
    const top_window menu = click_for_popup(100, 99, 3, windows_before, "ObjectsNoMenu", tries);
    ASSERT_FALSE(menu.id.empty()) << "no menu opened\n" << tries;
    shot("ObjectsMenu");
    EXPECT_NEAR(menu.x, frame.x + 100, 8);
    EXPECT_NEAR(menu.y, frame.y + 99, 8);

    // Save KML, Save KML as..., a separator, New folder.
    click(menu, 60, 67);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("ObjectsMenuChosen");
    bool closed = true;
    for (const top_window &w : top_windows())
        closed = closed && w.id != menu.id;
    EXPECT_TRUE(closed);
    const std::vector<uint32_t> after = rows(screen(), 110, 160);
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    EXPECT_GT(changed, 100u) << "the tree shows no new folder";
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// File > Make a movie, OK: the export's progress box is a dialog of the frame's, managed by the
// window manager and centred on the frame. Its Cancel asks first; the question is above the box
// (a click on its Yes reaches it) and the answer ends the export: the box goes.
TEST_F(NativeDesktop, CancelDuringAMovieExportAnsweredOnScreenEndsIt)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(4);
    const top_window settings = wait_window(
        "Make a movie", [](const top_window &) { return true; }, 20);
    ASSERT_FALSE(settings.id.empty()) << "no movie settings";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("MovieSettings");
    key_to(settings, "Return");
    // The progress box: a managed window of the program's, neither the frame nor the settings.
    auto progress_box = [this]
    {
        for (const top_window &w : managed_windows())
            if (w.id != frame.id && w.title != "Make a movie" && w.width > 200 && w.width < 800 &&
                w.height < 300)
                return w;
        return top_window{};
    };
    top_window progress;
    for (int i = 0; i < 100 && progress.id.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        progress = progress_box();
    shot("MovieProgress");
    ASSERT_FALSE(progress.id.empty()) << "no managed progress box\n" << display_state();
    EXPECT_NEAR(progress.x + progress.width / 2, frame.x + frame.width / 2, 40);
    EXPECT_NEAR(progress.y + progress.height / 2, frame.y + frame.height / 2, 60);

    // Cancel, in the middle of the box's bottom row.
    click(progress, progress.width / 2, progress.height * 80 / 100);
    const top_window box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "Cancel asked nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot("MovieCancelAsks");
    const std::vector<top_window> stacking = managed_windows();
    size_t box_at = stacking.size(), progress_at = stacking.size();
    for (size_t i = 0; i < stacking.size(); ++i)
    {
        box_at = stacking[i].id == box.id ? i : box_at;
        progress_at = stacking[i].id == progress.id ? i : progress_at;
    }
    ASSERT_LT(box_at, stacking.size());
    EXPECT_TRUE(progress_at == stacking.size() || box_at > progress_at) << "the question is below the box";
    // Yes, the left one of the box's two buttons; with the pointer, as the user answers. The export
    // (ten seconds of movie) takes far longer than the five seconds it has to end in.
    const top_window asked = [&]
    {
        for (const top_window &w : managed_windows())
            if (w.id == box.id)
                return w;
        return box;
    }();
    click(asked, asked.width / 4, asked.height - 20);
    bool ended = false;
    for (int i = 0; i < 25 && !ended; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
        ended = progress_box().id.empty() && !box_open();
    shot("MovieCancelled");
    EXPECT_TRUE(ended) << "the export goes on\n" << display_state();
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// File > About: the about box is a dialog the window manager manages and gives the keyboard, so
// Escape closes it, as Enter does when it is opened again.
TEST_F(NativeDesktop, TheAboutBoxTakesTheKeys)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    const std::vector<top_window> before = managed_windows();
    auto about_box = [&]
    {
        for (const top_window &w : managed_windows())
            if (std::none_of(before.begin(), before.end(), [&w](const top_window &b) { return b.id == w.id; }) &&
                w.width >= 400 && w.width < 700)
                return w;
        return top_window{};
    };
    for (const char *key : {"Escape", "Return"})
    {
        choose_file_item(5);
        top_window about;
        for (int i = 0; i < 50 && about.id.empty(); ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
            about = about_box();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        shot(std::string("About") + key);
        ASSERT_FALSE(about.id.empty()) << "no managed about box\n" << display_state();
        EXPECT_TRUE(orva_test::has_focus_in_top_level(display, std::stoul(about.id, nullptr, 16)));
        // The key as the user presses it, to the window that has the keyboard.
        xdotool(std::string("key --clearmodifiers ") + key);
        bool closed = false;
        for (int i = 0; i < 25 && !closed; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(200)))
            closed = about_box().id.empty();
        EXPECT_TRUE(closed) << key << " left the about box open";
        if (!closed)
            return;
    }
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// In Jump to position, Shift+Tab moves the focus back: from the second field to the first, where
// the typed digits then go.
TEST_F(NativeDesktop, ShiftTabMovesBackInJumpToPosition)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(6);
    const top_window dialog = wait_window(
        "Jump to position", [](const top_window &) { return true; }, 20);
    ASSERT_FALSE(dialog.id.empty()) << "no Jump to position";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The page of degrees: two plain fields, latitude above longitude.
    click(dialog, 160, 35);
    shot("JumpDegrees");
    auto field_text = [&](int y)
    {
        click(dialog, 170, y);
        xdotool("key --clearmodifiers ctrl+a ctrl+c");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return command_output("xclip -selection clipboard -o 2>/dev/null");
    };
    const std::string latitude_before = field_text(88);
    click(dialog, 170, 124);
    xdotool("key --clearmodifiers shift+Tab");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("key --clearmodifiers ctrl+a");
    xdotool("type --delay 50 12.5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot("JumpShiftTab");
    EXPECT_EQ(field_text(88), "12.5") << "before: " << latitude_before;
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// Edit favourites, on the favourite just added: the arrows beside Tilt step its number, with the
// pointer and with Up in the field.
TEST_F(NativeDesktop, TheArrowsBesideTiltStepIt)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(7);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    xdotool("type --delay 50 Home");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot("AddFavourite");
    xdotool("key --clearmodifiers Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    choose_file_item(8);
    const top_window dialog = wait_window(
        "Edit favourites", [](const top_window &) { return true; }, 20);
    ASSERT_FALSE(dialog.id.empty()) << "no Edit favourites";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shot("EditFavourites");
    auto tilt = [&]
    {
        click(dialog, 165, 261);
        xdotool("key --clearmodifiers ctrl+a ctrl+c");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return command_output("xclip -selection clipboard -o 2>/dev/null");
    };
    const std::string before = tilt();
    click(dialog, 217, 261); // the arrows' "+"
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot("TiltStepped");
    EXPECT_EQ(tilt(), std::to_string(std::stoi(before) + 1)) << "before: " << before;
    xdotool("key --clearmodifiers Up");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(tilt(), std::to_string(std::stoi(before) + 2)) << "before: " << before;
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// A menu that gains entries as it opens (the favourites, listed when the Favourites menu opens)
// shows them all the first time: it opens as tall as when it is opened again.
TEST_F(NativeDesktop, TheFavouritesMenuOpensWholeAfterAddingFavourites)
{
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    // Opened once while it lists nothing, as a user looks first.
    // The menu: a popup that came on the screen with the click (GTK shows the same native window
    // each time the menu opens).
    auto click_favourites = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const std::vector<Window> before = orva_test::shown_popups(display);
            click(frame, 70, 12);
            if (const Window menu = orva_test::new_popup(display, before, 10000); menu != 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                char id[32];
                std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(menu));
                return window_info(id);
            }
            xdotool("key Escape");
        }
        return top_window{};
    };
    auto open_favourites = [&](const std::string &picture)
    {
        const top_window menu = click_favourites();
        shot(picture);
        xdotool("key Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return menu;
    };
    const top_window empty = open_favourites("FavouritesEmpty");
    ASSERT_FALSE(empty.id.empty()) << "no Favourites menu";
    for (const char *name : {"Home", "Work", "Harbour"})
    {
        // Favourites > Add to favourites..., its first entry.
        const top_window menu = click_favourites();
        ASSERT_FALSE(menu.id.empty()) << "no Favourites menu";
        shot("FavouritesToAdd");
        click(menu, 60, 12);
        const top_window add = wait_window(
            "Add to favourites", [](const top_window &) { return true; }, 20);
        ASSERT_FALSE(add.id.empty()) << "no Add to favourites at " << menu.x << "," << menu.y << " " << menu.width
                                     << "x" << menu.height;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool(std::string("type --delay 50 ") + name);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool("key --clearmodifiers Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const top_window first = open_favourites("FavouritesFirst");
    const top_window again = open_favourites("FavouritesAgain");
    ASSERT_FALSE(first.id.empty());
    ASSERT_FALSE(again.id.empty());
    EXPECT_GT(again.height, empty.height) << "the favourites are not listed";
    EXPECT_EQ(first.height, again.height) << "the first opening was cut off";
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// Started under ja_JP.UTF-8 the toolkit speaks Japanese: the close question's buttons (copied from
// the box with Ctrl+C, as the system's box gives them) and the save chooser's that follows.
TEST_F(NativeDesktop, InJapaneseTheSystemsDialogsSpeakJapanese)
{
    if (command_output("locale -a 2>/dev/null").find("ja_JP.utf8") == std::string::npos)
        GTEST_SKIP() << "the locale ja_JP.UTF-8 is not made (scripts/install-deps makes it)";
    desktop.environment_changes = {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"};
    write_settings((root / "data" / "dataset.ini").string());
    start();
    wait_frame();
    choose_file_item(0); // New KML
    choose_file_item(1); // New folder: the document is modified
    choose_file_item(3); // Exit
    const top_window box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "File > Exit closed without asking";
    shot("JapaneseQuestion");
    const std::string text = box_text(box);
    EXPECT_NE(text.find("Do you want to save the changes to"), std::string::npos) << text;
    for (const char *label : {"\xE3\x81\xAF\xE3\x81\x84", "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88",
                              "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"})
        EXPECT_NE(text.find(label), std::string::npos) << "no " << label << " in\n" << text; // はい, いいえ, キャンセル
    key_to(box, "Return"); // Yes: the save chooser asks for a file
    std::this_thread::sleep_for(std::chrono::seconds(3));
    shot("JapaneseSaveChooser");
    xdotool("key Escape");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(running());
}
} // namespace

namespace
{
// A name refused with "No" to "... already exists. Replace it?" brings the save chooser back in
// the refused file's own folder (typed as a path into the name field), where the next name goes.
TEST_F(NativeDesktop, ARefusedNameBringsTheChooserBackInItsOwnFolder)
{
    write_settings((root / "data" / "dataset.ini").string());
    const fs::path other = root / "elsewhere";
    write_text_file(other / "taken.kmz", "kept");
    start();
    wait_frame();
    choose_file_item(0); // New KML
    choose_file_item(1); // New folder: the document is modified
    choose_file_item(3); // Exit
    top_window box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "File > Exit closed without asking";
    key_to(box, "Return"); // Yes: the save chooser asks for a file
    top_window chooser = wait_chooser("Save As");
    ASSERT_FALSE(chooser.id.empty()) << "no save chooser";
    // The path from the folder on show, where the program started: a path through the system's
    // temporary folder made GTK list that crowded folder for its completion as the keys came,
    // which on a loaded machine held the chooser for more than the question's 20 s.
    xdotool("type --delay 30 elsewhere/taken.kmz");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    shot("TakenTyped");
    xdotool("key Return");
    box = wait_box();
    ASSERT_FALSE(box.id.empty()) << "no question about the file that exists";
    shot("ReplaceQuestion");
    EXPECT_NE(box_text(box).find("already exists"), std::string::npos);
    // No, the right one of the two buttons, with the pointer.
    for (const top_window &w : managed_windows())
        if (w.id == box.id)
            box = w;
    click(box, box.width * 3 / 4, box.height - 20);
    chooser = wait_chooser("Save As");
    ASSERT_FALSE(chooser.id.empty()) << "the chooser did not come back after No";
    shot("ChooserAgain");
    xdotool("key ctrl+a");
    xdotool("type --delay 30 second.kmz");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    xdotool("key Return");
    for (int i = 0; i < 40 && !fs::exists(other / "second.kmz"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    shot("SavedBesideTheRefused");
    EXPECT_TRUE(fs::exists(other / "second.kmz")) << "saved elsewhere";
    EXPECT_EQ(read_text_file(other / "taken.kmz"), "kept");
    EXPECT_EQ(wait_exit(30), 0) << desktop.log() << desktop.errors();
}
} // namespace
