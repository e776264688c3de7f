// The balloon of a placemark under an X server through the native backend: the page loads in the
// dialog's browser while the dialog is still hidden, the window is measured, placed above the
// clicked point with its rounded shape and its foot, the description's table is there and its
// script never ran, a real click on a ".kmz" link is vetoed and reaches the plug-in's handler, a
// click into the view hides it, and the screen is written as a picture. Skipped when no display
// answers.
#include "kml_test_support.h"

#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/winapp.h>
#include <orva/ui/wnd.h>

#include <platform/link_opener.h>
#include <platform/ui/dc.h>

#include "wx_test_support.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <x11_hand.h>

namespace
{
using namespace ORVA;
using namespace ORVA::KML;
using platform::ui::window_table;
using wx_test::backend;

struct spawned
{
    std::string program;
    std::vector<std::string> arguments;
};
std::vector<spawned> g_spawned;
int record_spawn(const std::string &program, const std::vector<std::string> &arguments)
{
    g_spawned.push_back({program, arguments});
    return 0;
}

constexpr platform::COLORREF kViewColour = 0xE0C8B4; // 0x00BBGGRR: the view's light blue
// The same on the screen, as 0x00RRGGBB.
constexpr uint32_t kViewOnScreen = 0xB4C8E0;

class recording_handler final : public KMLFileHandler
{
public:
    bool OpenLinkedFile(const wchar_t *address) override
    {
        seen.emplace_back(address);
        const std::wstring text(address);
        const std::wstring file = text.substr(0, text.find(L'#'));
        return file.size() > 4 && file.compare(file.size() - 4, 4, L".kmz") == 0;
    }
    std::vector<std::wstring> seen;
};

class KmlBalloonX11 : public kml_test::fixture
{
protected:
    void SetUp() override
    {
        fixture::SetUp();
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        const char *old = std::getenv("TMPDIR");
        had_tmpdir = old != nullptr;
        saved_tmpdir = old != nullptr ? old : "";
        setenv("TMPDIR", folder.path().c_str(), 1);
        table = std::make_unique<window_table>(window_table::clock_kind::system_clock);
        backend()->install(*table);
    }
    void TearDown() override
    {
        if (table != nullptr)
        {
            for (platform::HWND w : table->top_level_windows())
                table->destroy_window(w);
            backend()->uninstall();
            table.reset();
        }
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fixture::TearDown();
    }
    bool run_until(const std::function<bool()> &done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            platform::ui::MSG message{};
            while (table->peek(message))
                if (!table->pre_translate(message))
                {
                    table->translate_message(message);
                    table->dispatch(message);
                }
            if (done())
                return true;
            backend()->pump(5);
        }
        return done();
    }
    std::wstring evaluate(balloon_browser &browser, const wchar_t *script)
    {
        bool done = false;
        std::wstring answer = L"(failed)";
        browser.run_script(script,
                           [&](bool ok, const CStringW &result)
                           {
                               done = true;
                               if (ok)
                                   answer = result.GetString();
                           });
        EXPECT_TRUE(run_until([&] { return done; }, 10000)) << "no answer to the script";
        return answer;
    }
    Display *display() { return static_cast<Display *>(backend()->native_display()); }
    void click(int x, int y) { orva_test::x11_hand(display()).click(x, y); }

    // The program's view: a light-blue window of 1024 x 768 that the user has clicked, so it has
    // the focus, as for a placemark.
    platform::HWND open_view(CWnd &view)
    {
        platform::ui::window_class cls;
        cls.name = L"OrvaKmlTestView";
        cls.procedure = [this](platform::HWND w, unsigned id, platform::WPARAM wp,
                               platform::LPARAM lp) -> platform::LRESULT
        {
            if (id == platform::WM_PAINT)
            {
                platform::ui::CDC dc;
                dc.CreateWindowDC(w);
                platform::RECT r{};
                table->client_rect(w, r);
                dc.FillSolidRect(0, 0, r.right, r.bottom, kViewColour);
                platform::ui::GdiFlush();
                table->validate(w);
                return 0;
            }
            return table->def_window_proc(w, id, wp, lp);
        };
        if (!table->register_class(std::move(cls)))
            return nullptr;
        platform::ui::window_params params;
        params.class_name = L"OrvaKmlTestView";
        params.style = platform::WS_POPUP | platform::WS_VISIBLE;
        params.rect = {0, 0, 1024, 768};
        const platform::HWND view_window = table->create_window(params);
        if (view_window == nullptr)
            return nullptr;
        view.Attach(view_window);
        if (!run_until([&] { return backend()->has_peer(view_window); }, 30000))
            return nullptr;
        // On the screen (a window manager maps and places it a little later), then the user clicks
        // the view first, as for a placemark: the view has the focus. The screen is read where the
        // view is: asking for its canvas's X window would make that a native window, which the
        // toolkit then no longer repaints.
        const wx_test::x_picture shown = orva_test::read_core_window_when(
            display(), *table, view_window, 200, 200,
            [](const wx_test::x_picture &p) { return p.at(100, 100) == kViewOnScreen; },
            [&] { run_until([] { return false; }, 20); }, 30000);
        if (shown.at(100, 100) != kViewOnScreen)
            return nullptr;
        run_until([] { return false; }, 300);
        click(100, 100);
        EXPECT_TRUE(run_until([&] { return table->get_focus() == view_window; }, 30000))
            << "the view has the focus";
        return view_window;
    }

    std::unique_ptr<window_table> table;
    bool had_tmpdir = false;
    std::string saved_tmpdir;
};

TEST_F(KmlBalloonX11, APlacemarkBalloonShowsItsTableNotItsScriptAndSendsKmzLinksToTheHandler)
{
    CWinApp app(L"Rivora");
    CWnd view;
    const platform::HWND view_window = open_view(view);
    ASSERT_NE(view_window, nullptr);

    kml_test::write_file(
        at("doc.kml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
        "<Document><Placemark><name>Gauge</name><description><![CDATA["
        "<table id=\"t\"><tr><th>Level</th><td>3.2 m</td></tr><tr><th>Flow</th><td>41 m3/s</td></tr></table>"
        "<script>document.body.innerHTML='<h1>SCRIPT RAN</h1>';</script>"
        "<p><a id=\"k\" href=\"other.kmz#p\" style=\"font-size:20px\">other.kmz</a></p>"
        "]]></description></Placemark></Document></kml>");
    intrusive_ptr<Kml> kml(new Kml);
    ASSERT_TRUE(kml->load(kml_test::wide(at("doc.kml")), nullptr));
    auto *container = dynamic_cast<Container *>(kml->feature().get());
    ASSERT_NE(container, nullptr);
    ASSERT_FALSE(container->features.empty());
    recording_handler handler;
    const point2i anchor{500, 520};
    ASSERT_TRUE(kml->show_balloon(&view, anchor, true, container->features.front().get(), &handler));
    CBalloonDialog *balloon = kml->balloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(balloon->browser(), nullptr) << "the backend's browser in the dialog's control 3088";

    // Loaded and measured while hidden, then placed, shaped and shown.
    ASSERT_TRUE(run_until([&] { return balloon->placed(); }, 20000)) << "the page was never measured";
    const platform::HWND w = balloon->hwnd();
    ASSERT_TRUE(table->is_visible(w));
    const platform::RECT r = table->window_rect(w);
    const int width = r.right - r.left, height = r.bottom - r.top;
    EXPECT_GE(width, 216);
    EXPECT_GE(height, 113);
    EXPECT_LT(width, 600) << "a small table gives a small balloon";
    EXPECT_EQ(r.bottom, anchor.y - 50) << "above the point";
    EXPECT_EQ(r.left, anchor.x - width / 2) << "centred on it";
    ASSERT_TRUE(balloon->foot_visible());
    EXPECT_TRUE(table->is_visible(balloon->foot().hwnd()));

    // The description's table is there; its script never ran.
    EXPECT_EQ(evaluate(*balloon->browser(),
                       L"(document.getElementById('t')?'table':'no table')+','+"
                       L"(document.body.innerHTML.indexOf('SCRIPT RAN')<0?'no script':'script ran')"),
              L"table,no script");

    // The window's shape: its corner pixel shows the view, a pixel on its edge the balloon; the
    // foot's triangle reaches the anchor. The page is drawn in the browser at (8, 25): the
    // heading's and the table's dark pixels on the page's white (an unpainted browser is black
    // all over). All read from the screen once the window manager has mapped the balloon and the
    // view below has painted again round its shape.
    const uint32_t view_pixel = 0xB4C8E0;
    const platform::POINT *foot = balloon->foot_points();
    const int mid_x = (foot[0].x + foot[1].x + foot[2].x) / 3,
              mid_y = (foot[0].y + foot[1].y + foot[2].y) / 3;
    const int page_area = (width - 16) * (height - 33);
    const auto dark_in = [&](const wx_test::x_picture &p)
    {
        int dark = 0;
        for (int y = r.top + 25; y < r.bottom - 8; ++y)
            for (int x = r.left + 8; x < r.right - 8; ++x)
                if ((p.at(x, y) & 0xFFFF) < 0x6060 && (p.at(x, y) >> 16) < 0x60)
                    ++dark;
        return dark;
    };
    const wx_test::x_picture screen = orva_test::read_window_when(
        display(), DefaultRootWindow(display()), 1024, 768,
        [&](const wx_test::x_picture &p)
        {
            return p.at(r.left, r.top) == view_pixel && p.at(r.left + 2, r.top + 12) == 0xFFFFFFu &&
                   p.at(mid_x, mid_y) == 0xFFFFFFu && p.at(anchor.x + 40, anchor.y - 5) == view_pixel &&
                   dark_in(p) > 100 && dark_in(p) < page_area / 4;
        },
        [&] { run_until([] { return false; }, 20); });
    ASSERT_FALSE(screen.pixels.empty());
    EXPECT_TRUE(wx_test::write_png(
        screen, "KmlBalloonX11.APlacemarkBalloonShowsItsTableNotItsScriptAndSendsKmzLinksToTheHandler"));
    EXPECT_EQ(screen.at(r.left, r.top), view_pixel) << "the rounded corner is cut";
    EXPECT_EQ(screen.at(r.left + 2, r.top + 12), 0xFFFFFFu) << "the balloon's background";
    EXPECT_EQ(screen.at(mid_x, mid_y), 0xFFFFFFu) << "inside the foot";
    EXPECT_EQ(screen.at(anchor.x + 40, anchor.y - 5), view_pixel) << "beside the foot";
    EXPECT_GT(dark_in(screen), 100) << "the page's text and borders";
    EXPECT_LT(dark_in(screen), page_area / 4) << "the page's white";

    // A real click on the link: vetoed, and the handler has it.
    const std::wstring box = evaluate(
        *balloon->browser(), L"(function(){var r=document.getElementById('k').getBoundingClientRect();"
                             L"return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
    ASSERT_NE(box.find(L','), std::wstring::npos) << "the link is laid out";
    const int x = std::stoi(box), y = std::stoi(box.substr(box.find(L',') + 1));
    click(r.left + 8 + x, r.top + 25 + y);
    ASSERT_TRUE(run_until([&] { return !handler.seen.empty(); }, 10000))
        << "the click never reached the handler";
    const std::wstring &seen = handler.seen.back();
    ASSERT_GE(seen.size(), 11u);
    EXPECT_EQ(seen.substr(seen.size() - 11), L"other.kmz#p");
    run_until([] { return false; }, 300);
    EXPECT_TRUE(balloon->has_window()) << "the balloon stays";

    // A real click into the view, where the focus still is, hides the balloon.
    click(100, 100);
    EXPECT_TRUE(run_until([&] { return !balloon->has_window(); }, 5000))
        << "a click elsewhere in the program";
    EXPECT_FALSE(table->is_window(w));
    EXPECT_EQ(kml->balloon(), balloon) << "the object stays with the document";
    view.Detach();
}

TEST_F(KmlBalloonX11, ABalloonLoadsItsImagesAndNothingElseAndOnlyAClickedLinkLeavesIt)
{
    CWinApp app(L"Rivora");
    CWnd view;
    const platform::HWND view_window = open_view(view);
    ASSERT_NE(view_window, nullptr);
    const auto previous_spawn = platform::set_spawn_function(record_spawn);
    g_spawned.clear();

    // Everything the description asks the loopback server for is counted there.
    const std::string paths[] = {"/ok.bmp",      "/refresh",    "/style.css", "/import.css", "/frame.html",
                                 "/object.html", "/embed.html", "/font.woff", "/bg.bmp"};
    for (const std::string &path : paths)
        server.set(path,
                   http_test::route{
                       200, {}, path == "/ok.bmp" || path == "/bg.bmp" ? kml_test::bmp(0, 0, 255) : "x"});
    const auto url = [&](const char *path) { return server.url(path); };
    kml_test::write_file(at("doc/pic.bmp"), kml_test::bmp(255, 0, 0));
    kml_test::write_file(at("outside.bmp"), kml_test::bmp(0, 255, 0));
    const std::string folder_url = "file://" + at("doc/");
    // The links first, so that they are inside the balloon also on a small screen.
    const std::string description =
        "<p><a id=\"mail\" href=\"mailto:someone@example.invalid\">mail</a> "
        "<a id=\"site\" href=\"https://example.invalid/\" style=\"font-size:20px\">site</a></p>"
        "<meta http-equiv=\"refresh\" content=\"0;url=" +
        url("/refresh") +
        "\">"
        "<link rel=\"stylesheet\" href=\"" +
        url("/style.css") +
        "\">"
        "<style>@import url(" +
        url("/import.css") + "); @font-face{font-family:f;src:url(" + url("/font.woff") +
        ")} p{font-family:f} #b{background:url(" + url("/bg.bmp") +
        ");width:10px;height:10px}</style>"
        "<p>Gauge 3.2 m</p><div id=\"b\"></div>"
        "<img id=\"web\" src=\"" +
        url("/ok.bmp") + "\"><img id=\"local\" src=\"" + folder_url +
        "pic.bmp\">"
        "<img id=\"outside\" src=\"file://" +
        at("outside.bmp") +
        "\">"
        "<iframe src=\"" +
        url("/frame.html") +
        "\"></iframe><iframe id=\"pw\" src=\"file:///etc/passwd\"></iframe>"
        "<object data=\"" +
        url("/object.html") + "\"></object><embed src=\"" + url("/embed.html") + "\">";
    kml_test::write_file(at("doc/doc.kml"),
                         "<kml><Document><Placemark><name>Gauge</name><description><![CDATA[" + description +
                             "]]></description></Placemark></Document></kml>");
    intrusive_ptr<Kml> kml(new Kml);
    ASSERT_TRUE(kml->load(kml_test::wide(at("doc/doc.kml")), nullptr));
    auto *container = dynamic_cast<Container *>(kml->feature().get());
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(
        kml->show_balloon(&view, point2i{500, 520}, true, container->features.front().get(), nullptr));
    CBalloonDialog *balloon = kml->balloon();
    ASSERT_NE(balloon->browser(), nullptr);
    ASSERT_TRUE(run_until([&] { return balloon->placed(); }, 20000))
        << "the page was never measured: "
        << CStringA(evaluate(*balloon->browser(),
                             L"location.href+' '+document.readyState+' '+document.body.scrollHeight")
                        .c_str())
               .GetString();
    // Long enough for the refresh (0 s) and every load to have happened.
    run_until([] { return false; }, 2000);

    EXPECT_EQ(server.count("/ok.bmp"), 1) << "a web image loads";
    EXPECT_EQ(server.count("/bg.bmp"), 1) << "an image of the page's own style too";
    for (const std::string &path : {"/refresh", "/style.css", "/import.css", "/frame.html", "/object.html",
                                    "/embed.html", "/font.woff"})
        EXPECT_EQ(server.count(path), 0) << path;
    EXPECT_TRUE(g_spawned.empty()) << "no process without a click";
    EXPECT_TRUE(balloon->has_window());
    EXPECT_EQ(evaluate(*balloon->browser(), L"location.href").substr(0, 7), L"file://") << "the page stays";
    EXPECT_EQ(evaluate(*balloon->browser(), L"['web','local','outside'].map(function(i){return "
                                            L"document.getElementById(i).naturalWidth;}).join()"),
              L"2,2,0")
        << "images from the web and the document's folder, none from another folder";
    EXPECT_EQ(evaluate(*balloon->browser(),
                       L"(function(){try{var d=document.getElementById('pw').contentDocument;"
                       L"return d&&d.body&&d.body.innerText.indexOf('root:')>=0?'passwd':'nothing';}"
                       L"catch(e){return 'nothing';}})()"),
              L"nothing");
    // A standards-mode page: the body is as tall as its content, not as the view.
    EXPECT_EQ(evaluate(*balloon->browser(), L"document.compatMode"), L"CSS1Compat");

    // The picture of the screen once the balloon is on it, for a person to look at.
    const wx_test::x_picture screen = orva_test::read_window_when(
        display(), DefaultRootWindow(display()), 1024, 768,
        [&](const wx_test::x_picture &p)
        {
            const platform::RECT b = table->window_rect(balloon->hwnd());
            return p.at(b.left + 2, b.top + 12) == 0xFFFFFFu;
        },
        [&] { run_until([] { return false; }, 20); });
    EXPECT_TRUE(wx_test::write_png(
        screen, "KmlBalloonX11.ABalloonLoadsItsImagesAndNothingElseAndOnlyAClickedLinkLeavesIt"));

    // A real click on the https link goes to the desktop's opener, and the balloon stays.
    const platform::RECT r = table->window_rect(balloon->hwnd());
    const std::wstring box = evaluate(
        *balloon->browser(), L"(function(){var r=document.getElementById('site').getBoundingClientRect();"
                             L"return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
    ASSERT_NE(box.find(L','), std::wstring::npos);
    const int x = std::stoi(box), y = std::stoi(box.substr(box.find(L',') + 1));
    ASSERT_GE(y, 0) << "the link is inside the balloon";
    click(r.left + 8 + x, r.top + 25 + y);
    ASSERT_TRUE(run_until([&] { return !g_spawned.empty(); }, 10000)) << "the click never reached the opener";
    EXPECT_EQ(g_spawned.front().program, "xdg-open");
    EXPECT_EQ(g_spawned.front().arguments, std::vector<std::string>{"https://example.invalid/"});
    EXPECT_EQ(g_spawned.size(), 1u);
    EXPECT_TRUE(balloon->has_window());

    platform::set_spawn_function(previous_spawn);
    // Escape, with the focus in the page after that click, hides the balloon; the window manager
    // and the toolkit move the focus there some time after the click, and the core may not hear of
    // it first (the page is the browser's own widget): so the wait only gives them their time, and
    // what is checked is that Escape hides the balloon.
    const platform::HWND page = balloon->hwnd();
    run_until(
        [&]
        {
            const platform::HWND focus = table->get_focus();
            return focus != nullptr && (focus == page || table->is_child(page, focus));
        },
        5000);
    orva_test::x11_hand(display()).key(XK_Escape);
    EXPECT_TRUE(run_until([&] { return !balloon->has_window(); }, 20000)) << "Escape in the page";
    view.Detach();
}
} // namespace
