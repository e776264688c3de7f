// The backend's browser view on WebKitGTK under a real X server: a page from outside shows its
// table but none of its scripts run, the host's own scripts do and answer asynchronously, the
// loaded page is reported, and a click on a link in the page is asked about first and, vetoed,
// goes nowhere. Skipped when no display answers.
#include "wx_test_support.h"

#include <platform/ui/browser_view.h>
#include <platform/ui/dc.h>

#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace wx_browser_tests
{
using namespace platform;
using namespace platform::ui;
using wx_test::backend;

class recording_events final : public browser_view_events
{
public:
    void load_finished() override { ++loaded; }
    bool before_navigate(const wchar_t *url, const wchar_t *frame_url, bool user_click) override
    {
        asked.push_back({url, frame_url != nullptr ? frame_url : L""});
        clicks.push_back(user_click);
        // The page's own load passes; everything after it is vetoed.
        return loaded == 0;
    }
    int loaded = 0;
    std::vector<std::pair<std::wstring, std::wstring>> asked;
    std::vector<bool> clicks;
};

class WxBrowser : public wx_test::native_test
{
protected:
    void SetUp() override
    {
        native_test::SetUp();
        if (table == nullptr)
            return;
        ASSERT_TRUE(register_class(L"OrvaWxBrowserHost",
                                   [this](HWND w, unsigned id, WPARAM wp, LPARAM lp) -> LRESULT
                                   {
                                       if (id == WM_PAINT)
                                       {
                                           CDC dc;
                                           dc.CreateWindowDC(w);
                                           RECT r{};
                                           table->client_rect(w, r);
                                           dc.FillSolidRect(0, 0, r.right, r.bottom, RGB(200, 220, 255));
                                           GdiFlush();
                                           table->validate(w);
                                           return 0;
                                       }
                                       return table->def_window_proc(w, id, wp, lp);
                                   }));
        window = make_window(L"OrvaWxBrowserHost", WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(run_until([this] { return backend()->has_peer(window); }));
        settle();
    }
    // The script's answer, after running the loop until it comes.
    std::wstring evaluate(browser_view &view, const wchar_t *script)
    {
        bool done = false;
        std::wstring answer = L"(failed)";
        view.run_script(script,
                        [&](bool ok, const std::wstring &result)
                        {
                            done = true;
                            if (ok)
                                answer = result;
                        });
        EXPECT_TRUE(run_until([&] { return done; }, 10000)) << "no answer to the script";
        return answer;
    }
    HWND window = nullptr;
};

TEST_F(WxBrowser, PagesShowWithoutTheirScriptsAndLinksAreAskedAbout)
{
    const std::filesystem::path folder =
        std::filesystem::path(wx_test::png_path("WxBrowser.page")).parent_path() / "wx_browser_page";
    std::filesystem::create_directories(folder);
    const std::filesystem::path page = folder / "page.html";
    std::ofstream(page)
        << "<html><head><style>body{font-family:sans-serif;background:#ffffff;color:#000000}"
           "td{border:1px solid black;padding:4px}</style></head><body>"
           "<table id=\"t\"><tr><td>cell one</td><td>cell two</td></tr><tr><td>3</td><td>4</td></tr>"
           "</table><script>document.body.innerHTML='<h1>SCRIPT RAN</h1>';</script>"
           "<img src=\"missing.png\" onerror=\"document.title='ONERROR'\">"
           "<p><a id=\"k\" href=\"other.kmz#p\" style=\"font-size:24px\">other.kmz</a></p></body></html>";
    const std::wstring url = L"file://" + page.wstring();

    recording_events events;
    std::unique_ptr<browser_view> view = backend()->create_browser_view(window, &events);
    ASSERT_NE(view, nullptr);
    view->set_bounds(RECT{8, 25, 392, 292});
    ASSERT_TRUE(view->navigate(url.c_str()));
    ASSERT_TRUE(run_until([&] { return events.loaded > 0; }, 15000)) << "the page never loaded";
    ASSERT_FALSE(events.asked.empty()) << "the page's own load is asked about";
    EXPECT_EQ(events.asked[0].first, url);
    EXPECT_FALSE(events.clicks[0]) << "the host's own navigation is no click";

    EXPECT_EQ(evaluate(*view, L"location.href+' '+document.readyState"), url + L" complete");
    // The host's script runs; the page's script element and script attribute did not.
    EXPECT_EQ(evaluate(*view, L"(document.getElementById('t')?'table':'no table')+','+document.title+','+"
                              L"(document.body.innerHTML.indexOf('SCRIPT RAN')<0?'no script':'script ran')"),
              L"table,,no script");
    const wx_test::x_picture shot = read_core_when(window, 400, 300,
                                                   [](const wx_test::x_picture &p) { return p.at(2, 2) == 0xC8DCFFu; });

    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(shot, "WxBrowser.PagesShowWithoutTheirScriptsAndLinksAreAskedAbout"));
    EXPECT_EQ(shot.at(2, 2), 0xC8DCFFu) << "the window's own picture around the view";
    // The table is laid out in the view. (Its pixels are not asserted: WebKitGTK draws nothing
    // into the X window on Xvfb here, so the screenshot shows the host window's colour only.)
    EXPECT_EQ(evaluate(*view, L"(function(){var t=document.getElementById('t');"
                              L"return (t.offsetWidth>50&&t.offsetHeight>20)?'laid out':'empty';})()"),
              L"laid out");

    // A real click on the link: asked about, vetoed, the page stays.
    const std::wstring box =
        evaluate(*view, L"(function(){var r=document.getElementById('k').getBoundingClientRect();"
                        L"return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
    const int x = std::stoi(box), y = std::stoi(box.substr(box.find(L',') + 1));
    const size_t before = events.asked.size();
    // Where the window manager has put the window.
    const RECT at = table->screen_rect(window);
    XTestFakeMotionEvent(display(), -1, at.left + 8 + x, at.top + 25 + y, CurrentTime);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XFlush(display());
    ASSERT_TRUE(run_until([&] { return events.asked.size() > before; }, 10000))
        << "the click was not asked about";
    const std::wstring &asked = events.asked.back().first;
    EXPECT_EQ(asked.substr(asked.size() - 11), L"other.kmz#p");
    EXPECT_EQ(events.asked.back().second, url) << "the top-level frame's current address";
    EXPECT_TRUE(events.clicks.back()) << "a click on a link says so";
    settle(300);
    EXPECT_EQ(evaluate(*view, L"location.href"), url) << "vetoed: the page stays";
    view.reset();
    std::filesystem::remove_all(folder);
}
} // namespace wx_browser_tests
