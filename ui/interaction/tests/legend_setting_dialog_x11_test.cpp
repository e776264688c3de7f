// The legend setting dialog under an X server through the native backend: two patterns as two
// tabs with the first one's items listed; real pointer clicks on the second tab's header and back
// on the first show each pattern's items, with the clicked tab highlighted, the swatches of that
// pattern and every control still on show above the tab page (a screen shot after each switch);
// real clicks on New and Add open their dialogs; Export opens the file chooser, which is answered
// with a typed path (the file reads back as the pattern) and then cancelled (nothing is written);
// a real click on OK ends the dialog with the legend written back. Skipped when no display answers.
#include "native_dialog_run.h"

#include <orva/ui/legend_setting_dialog.h>
#include <orva/ui/winapp.h>

#include "exchange_fixture.h"

#include <platform/ui/controls.h>

#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using wx_test::backend;

constexpr int kTab = 3077, kList = 3035, kNew = 3052, kExport = 3043, kAdd = 3048;

// Runs the core and the native events for up to ms milliseconds, or until done answers true.
template <class F> void settle(window_table &table, int ms, F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && !done())
    {
        backend()->pump(5);
        table.run_waiting();
    }
}

// The notebook the dialog's tab control shows as.
wxNotebook *shown_notebook()
{
    for (wxWindow *top : wxTopLevelWindows)
    {
        std::vector<wxWindow *> open{top};
        while (!open.empty())
        {
            wxWindow *w = open.back();
            open.pop_back();
            if (auto *book = dynamic_cast<wxNotebook *>(w); book != nullptr && book->GetPageCount() > 1)
                return book;
            for (wxWindow *child : w->GetChildren())
                open.push_back(child);
        }
    }
    return nullptr;
}

// The screen rectangle of a tab's header: the notebook's own hit test along its strip.
platform::RECT tab_on_screen(int tab)
{
    platform::RECT found{0, 0, 0, 0};
    wxNotebook *book = shown_notebook();
    if (book == nullptr)
        return found;
    bool any = false;
    for (int y = 1; y < book->GetSize().y; ++y)
        for (int x = 1; x < book->GetSize().x; ++x)
            if (book->HitTest(wxPoint(x, y)) == tab)
            {
                const wxPoint at = book->ClientToScreen(wxPoint(x, y));
                if (!any)
                    found = platform::RECT{at.x, at.y, at.x + 1, at.y + 1};
                found.left = std::min<int>(found.left, at.x);
                found.top = std::min<int>(found.top, at.y);
                found.right = std::max<int>(found.right, at.x + 1);
                found.bottom = std::max<int>(found.bottom, at.y + 1);
                any = true;
            }
    return found;
}

void click_at(int x, int y)
{
    wxUIActionSimulator user;
    user.MouseMove(x, y);
    user.MouseClick();
}

// How many pixels of a colour a rectangle of the shot holds.
int pixels_of(const wx_test::x_picture &shot, const platform::RECT &box, const platform::RECT &whole,
              uint32_t colour)
{
    int n = 0;
    for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
        for (int x = box.left - whole.left; x < box.right - whole.left; ++x)
            n += shot.at(x, y) == colour ? 1 : 0;
    return n;
}

// The theme's mark of the chosen tab: strongly blue pixels in the header's rectangle.
int blue_pixels(const wx_test::x_picture &shot, const platform::RECT &box, const platform::RECT &whole)
{
    int n = 0;
    for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
        for (int x = box.left - whole.left; x < box.right - whole.left; ++x)
        {
            const uint32_t c = shot.at(x, y);
            const int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
            n += blue > red + 80 && blue > green + 40 ? 1 : 0;
        }
    return n;
}

// The top-level windows on show that are large enough to be dialogs (GTK also maps small helper
// windows of its own); the display has no window manager to say which one is active.
std::set<Window> shown_windows()
{
    std::set<Window> ids;
    if (Display *own = XOpenDisplay(nullptr))
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(own, DefaultRootWindow(own), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes a{};
                if (XGetWindowAttributes(own, children[i], &a) != 0 && a.map_state == IsViewable && a.width >= 200 &&
                    a.height >= 200)
                    ids.insert(children[i]);
            }
            XFree(children);
        }
        XCloseDisplay(own);
    }
    return ids;
}

// Whether a window is on show that was not among `before`.
bool new_window_shown(const std::set<Window> &before)
{
    for (Window w : shown_windows())
        if (before.count(w) == 0)
            return true;
    return false;
}

// The whole screen kept as a picture of the test's output.
void keep_screen(const std::string &picture)
{
    if (Display *own = XOpenDisplay(nullptr))
    {
        wx_test::write_png(wx_test::read_window(own, DefaultRootWindow(own), DisplayWidth(own, DefaultScreen(own)),
                                                DisplayHeight(own, DefaultScreen(own))),
                           picture);
        XCloseDisplay(own);
    }
}

void xdotool(const std::string &command)
{
    std::system(("xdotool " + command + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// A user at the file chooser, on a thread of its own while the dialog's run waits for it: once a
// window beside `before` is on show (the chooser), either the path is typed into the name
// field and Enter given, or (no path) `key` alone; the screen is kept as the picture before that
// key. Only the file's name is typed, the chooser opening in the working folder: on a busy machine
// GTK's completion of a typed folder inserted its guesses amid the keys (a key, or half the path,
// went), and the chooser then stayed open saying the folder was not there. Should the file still not
// be written, the user closes such a message and types again, and at last cancels the chooser, so
// that a failure ends the test instead of leaving the chooser's run waiting for good.
std::thread answer_chooser(std::set<Window> before, std::filesystem::path path, std::string key,
                           std::string picture, std::atomic<bool> &done)
{
    return std::thread(
        [before = std::move(before), path = std::move(path), key = std::move(key), picture = std::move(picture), &done]
        {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < until && !new_window_shown(before))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The chooser takes keys once its name field is shown.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (path.empty())
            {
                keep_screen(picture);
                xdotool("key " + key);
                done = true;
                return;
            }
            for (int attempt = 0; attempt < 4; ++attempt)
            {
                xdotool("key ctrl+a");
                xdotool("type --delay 20 '" + path.filename().string() + "'");
                keep_screen(picture);
                xdotool("key " + key);
                until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (std::chrono::steady_clock::now() < until && !std::filesystem::exists(path))
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (std::filesystem::exists(path))
                    break;
                xdotool("key Return"); // the chooser's message about the mistyped folder
            }
            if (!std::filesystem::exists(path))
                xdotool("key Escape");
            done = true;
        });
}

// How many colours the shot shows inside a control's screen rectangle: a covered control is one
// flat colour.
size_t distinct_colours(const wx_test::x_picture &shot, const platform::RECT &box,
                        const platform::RECT &whole)
{
    std::set<uint32_t> seen;
    for (int y = box.top - whole.top; y < box.bottom - whole.top; ++y)
        for (int x = box.left - whole.left; x < box.right - whole.left; ++x)
            seen.insert(shot.at(x, y));
    return seen.size();
}

intrusive_ptr<CLegendPatternImpl> x11_pattern(const wchar_t *name, int count)
{
    intrusive_ptr<CLegendPatternImpl> pattern(new CLegendPatternImpl());
    pattern->set_name(name);
    pattern->set_type(lt_color);
    pattern->set_value_type(lvt_int32);
    pattern->set_boundary(lb_less);
    pattern->set_fieldname(L"depth");
    pattern->set_unit(L"m");
    for (int i = 0; i < count; ++i)
    {
        const std::wstring value = std::to_wstring(i * 10);
        pattern->append(value.c_str(), L"",
                        color_4<unsigned char>{static_cast<unsigned char>(250 - 60 * i), 120,
                                               static_cast<unsigned char>(60 * i), 255},
                        lvc_value);
    }
    return pattern;
}

TEST(LegendSettingDialogX11, TwoPatternsShowAsTabsAndARealClickOnOkWritesTheLegendBack)
{
    if (backend() == nullptr)
        GTEST_SKIP() << "no X display answers";
    ASSERT_TRUE(exchange_test::load_english_texts());
    window_table table(window_table::clock_kind::system_clock);
    backend()->install(table);
    CWinApp app(L"Rivora");
    CLegendValue legend;
    legend.patterns() = {x11_pattern(L"Depth", 4), x11_pattern(L"Speed", 2)};
    CORVAPropertyLegendValue value(legend);
    CORVALegendSettingDialog dialog(value);
    dialog.set_field_name(lvt_int32, L"depth");
    bool shown = false;
    table.set_modal_script(
        {[&](platform::HWND dlg)
         {
             ::ORVA::CWnd::FromHandle(dlg)->SetWindowPos(nullptr, 120, 60, 0, 0,
                                                         platform::SWP_NOSIZE | platform::SWP_NOZORDER);
             auto *tabs = table.model_as<platform::ui::tab_model>(table.child_by_id(dlg, kTab));
             auto *rows = table.model_as<platform::ui::listview_model>(table.child_by_id(dlg, kList));
             ASSERT_NE(tabs, nullptr);
             ASSERT_NE(rows, nullptr);
             EXPECT_EQ(tabs->tabs().size(), 2u);
             EXPECT_EQ(rows->count(), 4);
             const platform::RECT whole = table.screen_rect(dlg);
             const platform::RECT list = table.screen_rect(table.child_by_id(dlg, kList));
             // The sample column, which the dialog draws itself, at the left of the list.
             const platform::RECT samples{list.left, list.top, list.left + 48, list.bottom};
             // Depth's top row is its last item (70 120 180), then 130 120 120.
             const auto swatches_shown = [&](const wx_test::x_picture &p) {
                 return pixels_of(p, samples, whole, 0x4678B4u) > 20 &&
                        pixels_of(p, samples, whole, 0x827878u) > 20;
             };
             const wx_test::x_picture shot = dialog_test::shot_when_shown(table, dlg, swatches_shown);
             shown = !shot.pixels.empty();
             ASSERT_TRUE(shown);
             EXPECT_TRUE(wx_test::write_png(shot, "LegendSettingDialogX11.Shown"));
             EXPECT_GT(pixels_of(shot, samples, whole, 0x4678B4u), 20) << "the sample column shows no swatch";
             EXPECT_GT(pixels_of(shot, samples, whole, 0x827878u), 20);

             // A tab clicked with the pointer where its header is drawn; after the switch the
             // clicked header is the highlighted one, the list shows that pattern's swatches and
             // every control still shows over the tab page.
             struct switch_case
             {
                 int tab;
                 int rows;
                 std::wstring top_value;
                 std::vector<uint32_t> swatches, not_there;
                 const char *picture;
             };
             const switch_case switches[] = {
                 // Speed: 10 (190 120 60) on top, its 0 the no-class entry without a swatch.
                 {1,
                  2,
                  L"10",
                  {0xBE783Cu},
                  {0x4678B4u, 0x827878u, 0xFA7800u},
                  "LegendSettingDialogX11.SecondTab"},
                 {0,
                  4,
                  L"30",
                  {0x4678B4u, 0x827878u, 0xBE783Cu},
                  {0xFA7800u},
                  "LegendSettingDialogX11.BackToFirstTab"},
             };
             for (const switch_case &c : switches)
             {
                 SCOPED_TRACE(c.picture);
                 const platform::RECT header = tab_on_screen(c.tab), other = tab_on_screen(1 - c.tab);
                 ASSERT_GT(header.right, header.left) << "no header of tab " << c.tab << " on the screen";
                 click_at((header.left + header.right) / 2, (header.top + header.bottom) / 2);
                 settle(table, 10000, [&] { return tabs->current() == c.tab; });
                 EXPECT_EQ(tabs->current(), c.tab);
                 EXPECT_EQ(rows->count(), c.rows);
                 EXPECT_EQ(rows->text(table, 0, 1), c.top_value);
                 // The pointer leaves the strip, so that what shows is the choice, not the hover.
                 {
                     wxUIActionSimulator user;
                     user.MouseMove(whole.left + 10, whole.bottom - 10);
                 }
                 // Read until it shows all that is checked (on a loaded machine the switch is
                 // painted in its own time).
                 const auto switched = [&](const wx_test::x_picture &p)
                 {
                     if (blue_pixels(p, header, whole) <= 20 || blue_pixels(p, other, whole) != 0)
                         return false;
                     for (uint32_t colour : c.swatches)
                         if (pixels_of(p, samples, whole, colour) <= 20)
                             return false;
                     for (uint32_t colour : c.not_there)
                         if (pixels_of(p, samples, whole, colour) != 0)
                             return false;
                     for (int id : {kList, kNew, kExport, kAdd})
                         if (distinct_colours(p, table.screen_rect(table.child_by_id(dlg, id)), whole) <= 2)
                             return false;
                     return true;
                 };
                 const wx_test::x_picture after = dialog_test::shot_when_shown(table, dlg, switched);
                 ASSERT_FALSE(after.pixels.empty());
                 EXPECT_TRUE(wx_test::write_png(after, c.picture));
                 EXPECT_GT(blue_pixels(after, header, whole), 20) << "the clicked tab is not marked";
                 EXPECT_EQ(blue_pixels(after, other, whole), 0) << "the other tab is still marked";
                 for (uint32_t colour : c.swatches)
                     EXPECT_GT(pixels_of(after, samples, whole, colour), 20) << std::hex << colour;
                 for (uint32_t colour : c.not_there)
                     EXPECT_EQ(pixels_of(after, samples, whole, colour), 0) << std::hex << colour;
                 EXPECT_GT(distinct_colours(after, list, whole), 2)
                     << "the list is covered after the tab change";
                 for (int id : {kNew, kExport, kAdd})
                     EXPECT_GT(distinct_colours(after, table.screen_rect(table.child_by_id(dlg, id)), whole),
                               2)
                         << "control " << id << " is covered after the tab change";
             }

             // New and Add open their dialogs, which are cancelled with their own Cancel button.
             for (int id : {kNew, kAdd})
             {
                 bool opened = false;
                 table.set_modal_script({[&](platform::HWND inner)
                                         {
                                             opened = true;
                                             dialog_test::shot_when_shown(table, inner, dialog_test::painted);
                                             dialog_test::click_until_closed(
                                                 table, table.child_by_id(inner, platform::IDCANCEL), inner);
                                         }});
                 const platform::RECT at = table.screen_rect(table.child_by_id(dlg, id));
                 click_at((at.left + at.right) / 2, (at.top + at.bottom) / 2);
                 settle(table, 20000, [&] { return opened; });
                 EXPECT_TRUE(opened) << "button " << id << " opens its dialog";
             }

             // Export opens the file chooser for the shown pattern (Depth): a name typed into its
             // name field and Enter write the pattern there, in the folder the chooser opens on (the
             // working folder); Escape writes nothing.
             const std::filesystem::path folder = std::filesystem::current_path();
             const std::string prefix = "legend_x11_" + std::to_string(::getpid()) + "_";
             struct export_case
             {
                 const char *file;
                 const char *key; // after the path, when one is typed
                 bool written;
             };
             const export_case exports[] = {{"depth.legend", "Return", true},
                                            {"never.legend", "Escape", false}};
             for (const export_case &c : exports)
             {
                 SCOPED_TRACE(c.file);
                 const std::filesystem::path target = folder / (prefix + c.file);
                 std::filesystem::remove(target);
                 std::atomic<bool> answered{false};
                 std::thread user = answer_chooser(shown_windows(), c.written ? target : std::filesystem::path(),
                                                   c.key, std::string("LegendSettingDialogX11.Export.") + c.key,
                                                   answered);
                 const platform::RECT at = table.screen_rect(table.child_by_id(dlg, kExport));
                 click_at((at.left + at.right) / 2, (at.top + at.bottom) / 2);
                 // The chooser's own run waits inside the click; afterwards the dialog goes on.
                 settle(table, 60000, [&] { return answered.load(); });
                 settle(table, 1000, [] { return false; });
                 user.join();
                 EXPECT_TRUE(answered.load());
                 ASSERT_EQ(std::filesystem::exists(target), c.written);
                 if (c.written)
                 {
                     CStringW message;
                     const auto read =
                         CORVALegendSettingDialog::import_pattern(pathname(target.wstring().c_str()), message);
                     ASSERT_TRUE(read) << CStringA(message).GetString();
                     EXPECT_EQ(read->get_name(), CStringW(L"Depth"));
                     EXPECT_EQ(read->size(), 4u);
                 }
             }
             for (const export_case &c : exports)
                 std::filesystem::remove(folder / (prefix + c.file));
             // The dialog still answers: the shown tab is Depth's.
             EXPECT_EQ(tabs->current(), 0);
             dialog_test::click_until_closed(table, table.child_by_id(dlg, platform::IDOK), dlg);
         }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_TRUE(shown);
    ASSERT_EQ(value->patterns().size(), 2u);
    // The value holds the dialog's copy, equal to what it was.
    EXPECT_TRUE(value->equals(legend, false));
    EXPECT_NE(value->patterns()[0].get(), legend.patterns()[0].get());
    backend()->uninstall();
}
} // namespace
} // namespace ORVA
