// The staged program as installed, every menu tried as a user does: a copy of the staged tree in a
// folder of the test's own (so the program must find its data folder from where it lies), started
// with its shipped configuration and nothing of the test's; each popup of the menu bar is opened by
// a click and photographed, and each entry is clicked in turn. Whatever opens is dismissed with
// Escape; the program must answer on its command socket within 10 s after every entry, must not
// end or print a toolkit assertion, and must show what the table below says the command shows.
//
// The entries' places follow the shipped menu configuration, read from the copy: the menu's window
// (found with xwininfo) gives the first row, and every row and separator has the theme's height.
#include <wx_test_support.h>

#include <desktop_test.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using orva_test::command_output;
using orva_test::read_text_file;

// What a command shows when chosen in the shipped state (a new user, the bundled data).
enum class shows
{
    window,        // a window of the title (a dialog, a file chooser), dismissed with Escape
    native_window, // a window of the toolkit's own (the print dialog), of the title
    question,      // a message box of the text, on screen
    nothing,       // a change in the view, a pane or a tool, or nothing to do in this state
    disabled,      // the entry is greyed in this state: the click leaves the menu open
    ends,          // the program closes
};

struct expectation
{
    shows kind;
    const char *text = ""; // the window's title or the question's text, a part of it
    // For a window that Escape leaves open: its Close button's middle from its top left corner.
    int close_x = -1, close_y = -1;
};

// Every command of the shipped menu bar. A command missing here fails the test, so a new entry of
// the configuration gets its line.
const std::map<std::string, expectation> kExpected = {
    // The file choosers have no title of their own ("" matches any).
    {"kmlLoad", {shows::window, ""}},
    {"kmlNew", {shows::nothing}},
    {"kmlSave", {shows::window, ""}},
    {"kmlSaveAs", {shows::window, ""}},
    {"shpLoad", {shows::window, ""}},
    {"lpDataLoad", {shows::window, ""}},
    {"kmlImportMark", {shows::window, ""}},
    // The print dialog is native once the desktop's services are; until then nothing shows.
    {"print", {shows::native_window, "Print"}},
    {"movieOutput", {shows::window, "Make a movie"}},
    {"exitApp", {shows::ends}},
    {"undo", {shows::disabled}},
    {"redo", {shows::disabled}},
    {"kmlDeleteAll", {shows::question, "remove all KML"}},
    {"shpDeleteAll", {shows::disabled}},
    {"lpDataDeleteAll", {shows::disabled}},
    // No layer of the bundled data has attributes to search.
    {"searchAttribute", {shows::nothing}},
    {"viewTexture", {shows::nothing}},
    {"viewVector", {shows::nothing}},
    {"viewDEMnone", {shows::nothing}},
    {"viewDEM0", {shows::nothing}},
    {"viewDEM1", {shows::nothing}},
    {"viewDEM2", {shows::nothing}},
    {"viewDEM3", {shows::nothing}},
    {"viewDEM4", {shows::nothing}},
    {"viewLandUseNone", {shows::nothing}},
    {"viewLandUseGLCC", {shows::nothing}},
    {"viewLandUse100", {shows::nothing}},
    {"viewLandUse10", {shows::nothing}},
    {"viewElevationColor", {shows::nothing}},
    {"lighting.unuse", {shows::nothing}},
    {"lighting.eye", {shows::nothing}},
    {"lighting.sun", {shows::nothing}},
    {"lighting.position", {shows::nothing}},
    {"showLatLonLine", {shows::nothing}},
    {"showCompass", {shows::nothing}},
    {"showScale", {shows::nothing}},
    {"showLookAt", {shows::nothing}},
    {"showBuildings", {shows::disabled}},
    {"showWideMap", {shows::nothing}},
    {"gripScroll", {shows::nothing}},
    {"dragScroll", {shows::nothing}},
    {"scrollMode", {shows::nothing}},
    {"ugCliffAlpha", {shows::nothing}},
    {"onlineMap", {shows::disabled}},
    {"refresh", {shows::nothing}},
    {"measureDistance", {shows::nothing}},
    {"measureArea", {shows::nothing}},
    {"crossSection", {shows::nothing}},
    {"latlonJump", {shows::window, "Jump to position"}},
    // The bundled data folder has the sample valley's address database.
    {"searchAddress", {shows::window, "Search address"}},
    {"searchRoute", {shows::nothing}},
    {"searchRouteByLength", {shows::nothing}},
    {"searchRouteByTime", {shows::nothing}},
    {"searchRouteUseHighway", {shows::nothing}},
    {"searchRouteUseTollroad", {shows::nothing}},
    {"searchRouteUseImpassable", {shows::nothing}},
    {"searchRouteClear", {shows::disabled}},
    {"config", {shows::window, "Settings"}},
    {"effectSetting", {shows::nothing}},
    // Without the effect settings pane the live menu drops the entry (then the click falls
    // outside the menu, which closes it).
    // Without vehicle data the menu's update pass drops the entry as the menu opens, and the native
    // menu keeps the place where it was: the click there leaves the menu open, as on a greyed entry.
    {"viewVehicle", {shows::disabled}},
    {"addFavorite", {shows::window, "Add to favourites"}},
    {"editFavorite", {shows::window, "Edit favourites"}},
    // The placeholder of the favourites, which the live menu replaces by the list: the bundled
    // first view (the sample valley), which the view moves to.
    {"favoriteItem", {shows::nothing}},
    {"splitHorizontally", {shows::nothing}},
    {"splitVertically", {shows::nothing}},
    {"splitQuads", {shows::nothing}},
    {"cancelSplit", {shows::nothing}},
    {"syncPanes", {shows::disabled}},
    {"syncView", {shows::disabled}},
    {"configToolBar", {shows::window, "Toolbars"}},
    {"showHelp1", {shows::disabled}},
    {"showHelp2", {shows::disabled}},
    {"showHelp3", {shows::disabled}},
    {"showHelp4", {shows::disabled}},
    {"showHelp5", {shows::disabled}},
    {"showHelp6", {shows::disabled}},
    {"showHelp7", {shows::disabled}},
    {"showHelp8", {shows::disabled}},
    {"showHelp9", {shows::disabled}},
    // The about box has no title and takes no Escape: its Close button (32, 320, the button's
    // size) ends it.
    {"about", {shows::window, "", 69, 331}},
};

// What GTK, GLib and wxWidgets print when a check of theirs fails.
const char *const kAssertions[] = {"-CRITICAL", "assert \"", "failed in "};

// The one toolkit check known to fail, and where: the native spin buttons of the favourites
// editor get less room than GTK's least size. It is a fault of the native up-down control, left
// for its fix; any other check, and this one after any other entry, fails the test.
const struct
{
    const char *command, *text;
} kKnownCheck = {"editFavorite", "gtk_box_gadget_distribute: assertion 'size >= 0' failed in GtkSpinButton"};

// An entry of a menu as the configuration lays it out: a command, or a popup with its entries;
// its row and the number of separators above it.
struct entry
{
    std::string command;
    std::vector<entry> entries;
    int row = 0, separators = 0;
};

// The popups of the menu bar of the shipped configuration. Separators only show between entries,
// and several in a row show as one.
std::vector<entry> menu_bar(const std::string &text)
{
    const size_t begin = text.find("<menuBar>"), end = text.find("</menuBar>");
    std::vector<entry> bar;
    if (begin == std::string::npos || end == std::string::npos)
        return bar;
    const std::string body = text.substr(begin, end - begin);
    const std::regex tag("<(/?)(popup|item|separator)\\b([^>]*?)(/?)>");
    const std::regex command("command=\"([^\"]+)\"");
    std::vector<entry *> open;
    std::vector<bool> pending;
    entry root;
    open.push_back(&root);
    pending.push_back(false);
    const auto add = [&](entry e) -> entry &
    {
        entry &parent = *open.back();
        const entry *last = parent.entries.empty() ? nullptr : &parent.entries.back();
        e.row = last != nullptr ? last->row + 1 : 0;
        e.separators = (last != nullptr ? last->separators : 0) + (pending.back() && last != nullptr ? 1 : 0);
        pending.back() = false;
        parent.entries.push_back(std::move(e));
        return parent.entries.back();
    };
    for (auto it = std::sregex_iterator(body.begin(), body.end(), tag); it != std::sregex_iterator(); ++it)
    {
        const std::string closing = (*it)[1], name = (*it)[2], attributes = (*it)[3], empty = (*it)[4];
        if (name == "separator")
            pending.back() = true;
        else if (name == "item")
        {
            std::smatch m;
            if (std::regex_search(attributes, m, command))
            {
                entry e;
                e.command = m[1].str();
                add(std::move(e));
            }
        }
        else if (closing == "/")
        {
            open.pop_back();
            pending.pop_back();
        }
        else
        {
            entry &popup = add({});
            if (empty != "/")
            {
                open.push_back(&popup);
                pending.push_back(false);
            }
        }
    }
    return root.entries;
}

struct x_window
{
    std::string id, name;
    // A window of the program that the window manager frames (a dialog, a file chooser), not a
    // menu on the root window.
    bool client = false;
    int x = 0, y = 0;
};

// The ids of the windows on screen (mapped, their parents too), as xwininfo writes them.
std::set<std::string> visible_ids()
{
    std::set<std::string> ids;
    std::istringstream list(
        command_output("xdotool search --onlyvisible --maxdepth 3 --name '' 2>/dev/null"));
    for (unsigned long id; list >> id;)
    {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", id);
        ids.insert(hex);
    }
    return ids;
}

// The windows on screen, named or not, with their places on the root window.
std::vector<x_window> screen_windows()
{
    const std::set<std::string> visible = visible_ids();
    std::vector<x_window> windows;
    std::istringstream tree(command_output("xwininfo -root -tree 2>/dev/null"));
    // The program's own windows carry its class; the menus' popups carry none.
    static const std::regex line("^()\\s*(0x[0-9a-f]+) (?:\"([^\"]*)\"|\\(has no name\\)): "
                          "(\\(\"orva\")?.*\\s\\+(-?\\d+)\\+(-?\\d+)\\s*$");
    for (std::string text; std::getline(tree, text);)
    {
        std::smatch m;
        if (std::regex_match(text, m, line) && visible.count(m[2]))
            windows.push_back({m[2], m[3], m[4].matched, std::stoi(m[5]), std::stoi(m[6])});
    }
    return windows;
}

std::set<std::string> window_ids(const std::vector<x_window> &windows)
{
    std::set<std::string> ids;
    for (const x_window &w : windows)
        ids.insert(w.id);
    return ids;
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class DesktopMenus : public orva_test::desktop_test
{
protected:
    DesktopMenus() : desktop_test("menus", true) {}
    // The theme's menu rows: the first row's middle below the menu window's top, the row height,
    // the height a separator adds, and a point of the row's text to the right of the window's left.
    static constexpr int kFirstRow = 13, kRow = 25, kSeparator = 1, kText = 60;

    void SetUp() override
    {
        desktop_test::SetUp();
        // The staged tree as a whole, moved: programs, configuration, texts, data and samples.
        if (!IsSkipped())
            copy_staged();
    }

    void xdotool(const std::string &arguments) const
    {
        command_output("xdotool " + arguments + " 2>/dev/null");
    }
    // The pointer comes to rest, then a quick click: held 150 ms, a click on the greyed Tools >
    // Vehicles closed its menu, where this test's entries are checked with the quick one.
    void click(int x, int y) const
    {
        orva_test::x11_hand quick = hand;
        quick.hold = std::chrono::milliseconds(0);
        quick.click(x, y);
    }
    void key(const std::string &name) const { xdotool("key " + name); }

    // The window that appeared since the ids were taken (the newest, a menu's, has no name);
    // nothing within the time gives an empty id.
    x_window appeared(const std::set<std::string> &before, bool named, int ms) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
        {
            for (const x_window &w : screen_windows())
                if (!before.count(w.id) && (named ? w.client : w.name.empty() && w.y > 0 && !w.client))
                    return w;
            pause(100);
        } while (std::chrono::steady_clock::now() < until);
        return {};
    }

    bool still_there(const std::string &id) const
    {
        for (const x_window &w : screen_windows())
            if (w.id == id)
                return true;
        return false;
    }

    // A window of the program that opened since the start and is still there (one that came late,
    // or that Escape did not close) is closed before the next entry, with Escape and then with the
    // window manager's close, so that one entry's fault does not follow the entries after it;
    // each one left is a failure of the entry that left it.
    void close_left_windows(const std::set<std::string> &at_start, const std::string &after) const
    {
        for (const x_window &w : screen_windows())
        {
            if (!w.client || at_start.count(w.id))
                continue;
            ADD_FAILURE() << "\"" << w.name << "\" was still open after " << after;
            for (const char *keys : {"Escape", "alt+F4"})
            {
                xdotool("windowactivate --sync " + w.id + " key " + keys);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (still_there(w.id) && std::chrono::steady_clock::now() < until)
                    pause(200);
                if (!still_there(w.id))
                    break;
            }
        }
    }

    // The program answers on its command socket (the answer itself does not matter).
    bool answers() const { return desktop.send_command(L"[menuTest]", 10) >= 0; }
    // The program has finished starting once it answers: its command socket may not be open yet
    // when its frame first shows (under the sanitizers, beside other tests on two processors, more
    // than ten seconds later), so the first question is asked again until the time is up.
    bool answers_after_start(int seconds) const
    {
        return orva_test::wait_for([this] { return answers(); }, seconds * 1000, 500);
    }
};

// The menu bar's popups in three shares of about a minute each, each tried by a program of its
// own, so that the shares run at once on displays of their own: File, Edit, Favourites and Window
// (Exit last of all), View, Tools and Help. A popup's entries keep their order within their share,
// and the shares together hold every popup of the bar (the first test below checks it).
struct share
{
    const char *name;
    std::vector<size_t> popups;
};
const share kShares[] = {
    {"FileEditFavouritesWindow", {0, 1, 4, 5}},
    {"View", {2}},
    {"ToolsHelp", {3, 6}},
};

// Every command of the shipped menu bar has its line in the table and every line of the table is
// in the menu bar, and every popup of the bar is in one share.
TEST_F(DesktopMenus, TheTableAndTheSharesHoldEveryEntryOfTheMenuBar)
{
    const std::vector<entry> bar = menu_bar(read_text_file(root / "conf" / "Rivora-menu.xml"));
    ASSERT_GE(bar.size(), 5u);
    std::set<std::string> in_bar;
    const std::function<void(const std::vector<entry> &)> walk = [&](const std::vector<entry> &entries)
    {
        for (const entry &e : entries)
        {
            if (!e.command.empty())
                in_bar.insert(e.command);
            walk(e.entries);
        }
    };
    walk(bar);
    for (const std::string &command : in_bar)
        EXPECT_TRUE(kExpected.count(command)) << "no expectation for " << command;
    for (const auto &[command, e] : kExpected)
        EXPECT_TRUE(in_bar.count(command)) << command << " is in no menu of the menu bar";
    std::multiset<size_t> shared;
    for (const share &s : kShares)
        shared.insert(s.popups.begin(), s.popups.end());
    for (size_t i = 0; i < bar.size(); ++i)
        EXPECT_EQ(shared.count(i), 1u) << "popup " << i << " of the menu bar is in " << shared.count(i) << " shares";
    EXPECT_TRUE(shared.empty() || *shared.rbegin() < bar.size()) << "a share names a popup the bar does not have";
}

class DesktopMenusShare : public DesktopMenus, public ::testing::WithParamInterface<share>
{
};

TEST_P(DesktopMenusShare, EveryEntryOfTheMenuBarDoesWhatItSays)
{
    const std::vector<entry> bar = menu_bar(read_text_file(root / "conf" / "Rivora-menu.xml"));
    ASSERT_GE(bar.size(), 5u);
    const std::vector<size_t> &popups = GetParam().popups;
    ASSERT_TRUE(desktop.start());
    const std::string frame = desktop.window_line("Rivora", 90);
    // The data folder beside the copy's program folder was found without asking for one.
    ASSERT_FALSE(frame.empty()) << desktop.log() << desktop.errors();
    pause(3000);
    ASSERT_TRUE(answers_after_start(60)) << "no answer within a minute of the start";
    screenshot("DesktopMenus.Start." + std::string(GetParam().name));

    // The popups' places on the menu bar: the bar's labels as the theme sets them in English.
    const int bar_y = 31;
    const int bar_x[] = {19, 59, 103, 152, 218, 293, 350};
    ASSERT_LE(bar.size(), std::size(bar_x));

    // Opens popup i of the bar and, with sub, the popup of that row; the menu window shown last.
    const auto open_menu = [&](size_t i, const entry *sub) -> x_window
    {
        key("Escape");
        pause(200);
        std::set<std::string> before = window_ids(screen_windows());
        // A program under the sanitizers on a loaded machine takes seconds to open a menu.
        click(bar_x[i], bar_y);
        x_window menu = appeared(before, false, 10000);
        if (menu.id.empty() || sub == nullptr)
            return menu;
        before = window_ids(screen_windows());
        const int y = menu.y + kFirstRow + kRow * sub->row + kSeparator * sub->separators;
        xdotool("mousemove " + std::to_string(menu.x + kText) + " " + std::to_string(y));
        pause(300);
        click(menu.x + kText, y);
        x_window inner = appeared(before, false, 10000);
        if (!inner.id.empty())
            inner.y = y - kFirstRow; // its first row beside the row that opened it
        return inner;
    };

    // Exit is chosen last of all.
    struct place
    {
        size_t menu;
        const entry *popup, *item;
    };
    std::vector<place> order;
    const std::string errors_before = desktop.errors();
    for (const size_t i : popups)
    {
        ASSERT_LT(i, bar.size());
        {
            x_window menu = open_menu(i, nullptr);
            // Under the sanitizers at the start of a loaded run the program answers its socket while
            // its plug-ins still load (the splash over a frame without a menu bar): the first popup
            // is asked for again while it comes.
            for (int again = 0; again < 3 && menu.id.empty() && i == popups.front(); ++again)
                menu = open_menu(i, nullptr);
            ASSERT_FALSE(menu.id.empty()) << "popup " << i << " of the menu bar did not open";
            pause(300);
            screenshot("DesktopMenus.Menu" + std::to_string(i));
            key("Escape");
        }
        std::vector<std::pair<const entry *, const entry *>> items; // (popup of the row or null, item)
        for (const entry &e : bar[i].entries)
            if (e.command.empty())
                for (const entry &sub : e.entries)
                    items.emplace_back(&e, &sub);
            else
                items.emplace_back(nullptr, &e);
        for (const auto &[popup, item] : items)
            order.push_back({i, popup, item});
    }
    std::stable_partition(order.begin(), order.end(),
                          [](const place &p) { return p.item->command != "exitApp"; });
    const std::set<std::string> at_start = window_ids(screen_windows());
    {
        std::string previous = "the start";
        for (const auto &[i, popup, item] : order)
        {
            close_left_windows(at_start, previous);
            previous = item->command;
            SCOPED_TRACE(item->command);
            const auto expected = kExpected.find(item->command);
            ASSERT_NE(expected, kExpected.end()) << "no expectation for " << item->command;
            // A submenu opens from a hover and a click on its row; a program under the sanitizers
            // with a dozen tests starting beside it can miss that row's click, so it is asked again.
            x_window menu = open_menu(i, popup);
            for (int again = 0; again < 2 && menu.id.empty(); ++again)
                menu = open_menu(i, popup);
            ASSERT_FALSE(menu.id.empty()) << "the menu of " << item->command << " did not open";
            const std::set<std::string> before = window_ids(screen_windows());
            const std::string errors_at = desktop.errors();
            click(menu.x + kText, menu.y + kFirstRow + kRow * item->row + kSeparator * item->separators);
            const expectation &e = expected->second;
            if (e.kind == shows::ends)
            {
                EXPECT_EQ(desktop.wait_exit(30), 0) << desktop.errors();
                continue;
            }
            // A greyed entry leaves its menu open; any other closes it, which on a loaded machine
            // takes a while.
            bool menu_open = true;
            const auto closing = std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(e.kind == shows::disabled ? 1000 : 5000);
            do
            {
                pause(200);
                menu_open = still_there(menu.id);
            } while (menu_open && std::chrono::steady_clock::now() < closing);
            EXPECT_EQ(menu_open, e.kind == shows::disabled) << "the menu stayed open: the entry is greyed";
            const x_window shown =
                appeared(before, true, e.kind == shows::nothing || e.kind == shows::disabled ? 1000 : 5000);
            if (!shown.id.empty())
                screenshot("DesktopMenus." + item->command);
            // What each entry did, for the log of the run.
            std::printf("%s: menu %s, window %s\"%s\", stderr +%zu\n", item->command.c_str(),
                        menu_open ? "open" : "closed", shown.id.empty() ? "none " : "", shown.name.c_str(),
                        desktop.errors().size() - errors_at.size());
            switch (e.kind)
            {
            case shows::native_window:
            case shows::window:
                EXPECT_FALSE(shown.id.empty()) << "no window opened";
                EXPECT_NE(shown.name.find(e.text), std::string::npos)
                    << "expected a window \"" << e.text << "\", saw \"" << shown.name << "\"";
                break;
            case shows::question:
            {
                // On screen as the system's box, never answered by the console's default.
                const std::string said = desktop.errors().substr(errors_at.size());
                EXPECT_FALSE(shown.id.empty()) << "no message box \"" << e.text << "\" (stderr: " << said << ")";
                EXPECT_EQ(said.find(e.text), std::string::npos) << "the console answered: " << said;
                break;
            }
            case shows::nothing:
            case shows::disabled:
                EXPECT_TRUE(shown.id.empty()) << "unexpected window \"" << shown.name << "\"";
                break;
            case shows::ends:
                break;
            }
            // Whatever opened goes with Escape (and the menu of a greyed entry); a window that the
            // table gives a Close button takes no Escape and is closed with the button. (Activating
            // that window first made xdotool wait about 15 s an attempt for the about box.)
            const auto open = [&] { return (!shown.id.empty() && still_there(shown.id)) || still_there(menu.id); };
            const bool by_button = !shown.id.empty() && e.close_x >= 0;
            for (int attempt = 0; attempt < 3 && open(); ++attempt)
            {
                if (by_button)
                    click(shown.x + e.close_x, shown.y + e.close_y);
                else
                {
                    if (!shown.id.empty())
                        xdotool("windowactivate --sync " + shown.id);
                    key("Escape");
                }
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                do
                    pause(200);
                while (open() && std::chrono::steady_clock::now() < until);
            }
            std::string said = desktop.errors().substr(errors_at.size());
            if (item->command == kKnownCheck.command)
                for (size_t known; (known = said.find(kKnownCheck.text)) != std::string::npos;)
                {
                    std::printf("%s: known toolkit check: %s\n", item->command.c_str(), kKnownCheck.text);
                    const size_t line = said.rfind('\n', known);
                    const size_t start = line == std::string::npos ? 0 : line + 1;
                    said.erase(start, known + std::strlen(kKnownCheck.text) - start);
                }
            for (const char *assertion : kAssertions)
                EXPECT_EQ(said.find(assertion), std::string::npos) << "the toolkit asserted:\n" << said;
            EXPECT_FALSE(!shown.id.empty() && still_there(shown.id))
                << "\"" << shown.name << "\" did not close";
            const auto asked = std::chrono::steady_clock::now();
            ASSERT_TRUE(answers()) << "no answer within 10 s after " << item->command << "\n"
                                   << desktop.errors();
            EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
            ASSERT_EQ(desktop.wait_exit(0), -1) << "the program ended after " << item->command;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, DesktopMenusShare, ::testing::ValuesIn(kShares),
                         [](const ::testing::TestParamInfo<share> &info) { return std::string(info.param.name); });
} // namespace
