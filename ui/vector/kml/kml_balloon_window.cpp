// The balloon window's logic: measuring the page through the browser's host script, sizing and
// placing the window beside its anchor inside the work area, the foot's triangle, hit-testing of
// the borderless frame, the close button, hiding, and where links go.
//
// Pages come from documents. Their scripts never run (the browser parses with scripts off); once
// the page is measured, every navigation it starts is vetoed and its address is either taken by
// the plug-in's handler or opened by the link opener's fixed rules.
#include <orva/ui/kml/kml_balloon.h>

#include <orva/frame.h>
#include <orva/message_texts.h>
#include <orva/ui/dialog.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/wnd.h>

#include <platform/os_path.h>
#include <platform/ui/browser_view.h>
#include <platform/ui/dc.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <map>
#include <string>

namespace ORVA::KML
{
namespace
{
// The timers share the balloon's window and are told apart by these ids in WM_TIMER: measuring the
// page, watching the view and the active window, and the fade.
constexpr uintptr_t kReadyTimer = 1;
constexpr uintptr_t kActiveTimer = 2;
constexpr uintptr_t kFadeTimer = 3;
constexpr uint32_t kFadeStepMs = 20;
constexpr int kFadeMs = 200;
constexpr unsigned kBalloonTemplate = 2003;
constexpr int kBrowserControl = 3088;
constexpr int kCornerEllipse = 20;
constexpr int kWaitingChecks = 10;
// The frame around the browser: 8 pixels at the left, right and bottom and 25 at the top. The 16
// and 33 in balloon_window_size and on_size are its sums (8 + 8 and 25 + 8) and have to change
// with it.
constexpr int kBorder = 8;
constexpr int kCorner = 16;
constexpr int kCaption = 25;

int64_t squared_distance(const platform::POINT &a, const platform::POINT &b)
{
    // The squares are 64-bit, since a difference of 46341 pixels already overflows a 32-bit
    // square.
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool fits(const platform::RECT &r, const platform::RECT &work)
{
    // Right and bottom are exclusive, so a rectangle that touches the edge of the work area still
    // fits.
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

platform::RECT at(int left, int top, const platform::SIZE &size)
{
    return {left, top, left + size.cx, top + size.cy};
}

// The window classes of the template's browser control and of the foot: plain windows.
constexpr const wchar_t *kBrowserClass = L"OrvaBalloonBrowser";
constexpr const wchar_t *kFootClass = L"OrvaBalloonFoot";

// Leads from a window handle to its foot object, which the plain procedure of the window class
// cannot know otherwise. CBalloonFoot::create adds the entry and destroy takes it out.
std::map<platform::HWND, CBalloonFoot *> &balloon_feet()
{
    static std::map<platform::HWND, CBalloonFoot *> feet;
    return feet;
}

// Each class is registered once per table, so create and open can both call this freely.
void register_balloon_classes(platform::ui::window_table &table)
{
    if (table.find_class(kBrowserClass) == nullptr)
    {
        platform::ui::window_class cls;
        cls.name = kBrowserClass;
        table.register_class(std::move(cls));
    }
    if (table.find_class(kFootClass) == nullptr)
    {
        platform::ui::window_class cls;
        cls.name = kFootClass;
        cls.procedure = [](platform::HWND w, unsigned id, platform::WPARAM wp,
                           platform::LPARAM lp) -> platform::LRESULT
        {
            // Messages sent while the window is being made or destroyed find no entry, because
            // create adds it afterwards and destroy removes it beforehand. They get the default
            // handling.
            const auto it = balloon_feet().find(w);
            if (it != balloon_feet().end())
                return it->second->window_message(id, wp, lp);
            platform::ui::window_table *t = platform::ui::window_table::current();
            return t != nullptr ? t->def_window_proc(w, id, wp, lp) : 0;
        };
        table.register_class(std::move(cls));
    }
}

// The window's paint: filled with its colour, then what more it draws.
void paint_filled(platform::ui::window_table &table, platform::HWND window, platform::COLORREF colour,
                  const std::function<void(platform::ui::CDC &, int width)> &more = {})
{
    platform::ui::CDC dc;
    dc.CreateWindowDC(window);
    platform::RECT client{};
    table.client_rect(window, client);
    dc.FillSolidRect(0, 0, client.right, client.bottom, colour);
    if (more)
        more(dc, client.right);
    platform::ui::GdiFlush();
    // Marks the window as painted; without it the window would stay invalid and WM_PAINT would
    // come again.
    table.validate(window);
}

// Packs a point as mouse messages carry it. Negative coordinates, as on a monitor left of the main
// one, survive: x = -5 is stored as 0xFFFB, and low_word reads it back as -5.
platform::LPARAM point_lparam(int x, int y)
{
    return static_cast<platform::LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                         static_cast<uint32_t>(x & 0xFFFF));
}

int16_t low_word(intptr_t value)
{
    // The cast to 16 signed bits brings back the sign; a plain mask would turn -5 into 65531.
    return static_cast<int16_t>(value & 0xFFFF);
}

int16_t high_word(intptr_t value)
{
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}

// The backend's browser view as the balloon's browser; its reports go to the balloon.
class seam_balloon_browser final : public balloon_browser, public platform::ui::browser_view_events
{
public:
    // The view is filled in after construction, because creating it needs this object as the
    // receiver of its events. create_browser hands the object out only once m_view is set, so the
    // calls below use it without a check.
    explicit seam_balloon_browser(CBalloonDialog &owner) : m_owner(owner) {}
    bool navigate(const wchar_t *url) override { return m_view->navigate(url); }
    void set_file_image_folder(const wchar_t *folder_url) override
    {
        m_view->set_file_image_folder(folder_url);
    }
    void run_script(const wchar_t *script, script_done done) override
    {
        // The page's answer comes back through the callback, perhaps after run_script has
        // returned, so the callback is moved into the lambda and kept there. An empty callback is
        // allowed.
        m_view->run_script(script,
                           [done = std::move(done)](bool ok, const std::wstring &result)
                           {
                               if (done)
                                   done(ok, CStringW(result.c_str()));
                           });
    }
    void set_bounds(const platform::RECT &client) override { m_view->set_bounds(client); }
    void load_finished() override { m_owner.on_load_finished(); }
    bool before_navigate(const wchar_t *url, const wchar_t *frame_url, bool user_click) override
    {
        return m_owner.on_navigate(url, frame_url, user_click);
    }
    // Escape in the page does what it does on the balloon's frame. Later: the balloon may go
    // with this browser.
    void escape_pressed() override
    {
        platform::ui::window_table *table = platform::ui::window_table::current();
        if (table != nullptr && m_owner.hwnd() != nullptr)
            table->post(m_owner.hwnd(), platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
    }

    CBalloonDialog &m_owner;
    std::unique_ptr<platform::ui::browser_view> m_view;
};

// The window's client area in screen coordinates; empty without the window.
platform::RECT view_rect(platform::ui::window_table &table, platform::HWND window)
{
    // An empty rectangle stands for a missing window; balloon_anchor_in_view then uses a scale of
    // 1.
    platform::RECT client{};
    if (window == nullptr || !table.client_rect(window, client))
        return {0, 0, 0, 0};
    platform::POINT top_left{client.left, client.top}, bottom_right{client.right, client.bottom};
    table.client_to_screen(window, top_left);
    table.client_to_screen(window, bottom_right);
    return {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// A file URL of a local path: bytes outside the unreserved set and "/" percent-encoded.
std::wstring file_url(const pathname &path)
{
    std::string os;
    if (!platform::to_os_name(path.c_str(), os))
        return std::wstring();
    std::wstring url = L"file://";
    static const char digits[] = "0123456789ABCDEF";
    for (const unsigned char c : os)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~')
            url.push_back(static_cast<wchar_t>(c));
        else
        {
            url.push_back(L'%');
            url.push_back(static_cast<wchar_t>(digits[c >> 4]));
            url.push_back(static_cast<wchar_t>(digits[c & 15]));
        }
    }
    return url;
}
} // namespace

// --- Geometry ----------------------------------------------------------------------------------

bool parse_balloon_metrics(const CStringW &text, balloon_metrics &metrics)
{
    // Reads what measure_script returns: "640,300,512,complete" gives scroll width 640, scroll
    // height 300, content width 512 and the state "complete". Each number needs a comma right
    // after it, so "300.5" fails. The upper limit keeps later sums within int, and metrics stays
    // untouched unless the three numbers are good.
    int values[3] = {0, 0, 0};
    const wchar_t *p = text.GetString();
    for (int &value : values)
    {
        wchar_t *end = nullptr;
        const long number = std::wcstol(p, &end, 10);
        if (end == p || *end != L',' || number < 0 || number > 1000000)
            return false;
        value = static_cast<int>(number);
        p = end + 1;
    }
    metrics.scroll_width = values[0];
    metrics.scroll_height = values[1];
    metrics.content_width = values[2];
    metrics.ready_state = p;
    return true;
}

// Adds some room to the content, limits the page area to 200..1024 by 80..1024 and then adds the
// frame. Content of 300 x 200 gives 324 x 206 for the page and 340 x 239 for the window.
// measure_script lays the page out with the same 24, 200 and 1024; if they differ, the height is
// measured for another width.
platform::SIZE balloon_window_size(int width, int height)
{
    return {std::min(std::max(width + 24, 200), 1024) + 16, std::min(std::max(height + 6, 80), 1024) + 33};
}

// Prefers a place 50 pixels above the anchor, then right, left and below, and last centred over
// it. With a work area of 1920 x 1080, an anchor at (960, 200) and a size of 340 x 239, the top
// above would be -89, so the window goes to the right at (1010, 81). Above is tested at its top
// edge alone; the clamp below slides it sideways.
platform::RECT balloon_place(const platform::RECT &work, const platform::POINT &anchor,
                             const platform::SIZE &size)
{
    const int centre_left = anchor.x - size.cx / 2;
    const int middle_top = anchor.y - size.cy / 2;
    platform::RECT r = at(centre_left, anchor.y - size.cy - 50, size);
    if (r.top < work.top)
    {
        const platform::RECT right = at(anchor.x + 50, middle_top, size);
        const platform::RECT left = at(anchor.x - size.cx - 50, middle_top, size);
        const platform::RECT below = at(centre_left, anchor.y + 50, size);
        if (fits(right, work))
            r = right;
        else if (fits(left, work))
            r = left;
        else if (fits(below, work))
            r = below;
        else
            r = at(centre_left, middle_top, size);
    }
    // Into the work area, and no larger than it.
    const int width = std::min(size.cx, work.right - work.left);
    const int height = std::min(size.cy, work.bottom - work.top);
    // The size was cut to the work area first, so the upper bound is not below the lower one, as
    // std::clamp requires.
    const int left = std::clamp(r.left, work.left, work.right - width);
    const int top = std::clamp(r.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

// Finds the triangle from an edge of the window to the anchor: two base points 30 pixels apart and
// the tip. Within 10 pixels of the window, or inside it, there is no room for a foot and the
// result is false.
bool balloon_foot_points(const platform::RECT &w, const platform::POINT &a, platform::POINT points[3])
{
    if (a.x >= w.left - 10 && a.x < w.right + 10 && a.y >= w.top - 10 && a.y < w.bottom + 10)
        return false;
    const int width = w.right - w.left, height = w.bottom - w.top;
    // The base sits two thirds along the top and bottom edges and one third down the sides. Right
    // and bottom are exclusive, hence the -1 that keeps the base on the window's last pixels.
    const platform::POINT bottom{w.left + width * 2 / 3, w.bottom - 1}, top{w.left + width * 2 / 3, w.top};
    const platform::POINT left{w.left, w.top + height / 3}, right{w.right - 1, w.top + height / 3};
    // Edges at least 50 pixels from the anchor are tried first, then those at least 10 away. For a
    // window (100, 100)-(400, 300) and an anchor at (250, 400) just the bottom edge qualifies, and
    // the points are (285, 299), (315, 299) and (250, 400). An anchor 30 pixels below would get
    // its edge in the second round.
    for (const int margin : {50, 10})
    {
        // Bottom, left, right, top: a later edge wins when it is not farther.
        const struct
        {
            bool qualifies;
            platform::POINT base;
            bool horizontal;
        } edges[] = {{a.y >= w.bottom + margin, bottom, true},
                     {a.x <= w.left - margin, left, false},
                     {a.x >= w.right + margin, right, false},
                     {a.y <= w.top - margin, top, true}};
        const platform::POINT *chosen = nullptr;
        bool horizontal = false;
        int64_t best = 0;
        for (const auto &edge : edges)
        {
            if (!edge.qualifies)
                continue;
            const int64_t d = squared_distance(a, edge.base);
            if (chosen == nullptr || d <= best)
                chosen = &edge.base, horizontal = edge.horizontal, best = d;
        }
        if (chosen == nullptr)
            continue;
        points[0] = horizontal ? platform::POINT{chosen->x - 15, chosen->y}
                               : platform::POINT{chosen->x, chosen->y - 15};
        points[1] = horizontal ? platform::POINT{chosen->x + 15, chosen->y}
                               : platform::POINT{chosen->x, chosen->y + 15};
        points[2] = a;
        return true;
    }
    return false;
}

// Keeps the anchor at the same place relative to the middle of the view. Both axes scale by the
// change in height, so widening the view alone shifts the anchor without spreading it. From 800 x
// 600 to 1600 x 1200, both at the origin, (500, 300) becomes (1000, 600). If either height is
// zero, the anchor just moves along with the middle.
platform::POINT balloon_anchor_in_view(const platform::POINT &anchor, const platform::RECT &before,
                                       const platform::RECT &after)
{
    const double scale = before.bottom > before.top && after.bottom > after.top
                             ? double(after.bottom - after.top) / double(before.bottom - before.top)
                             : 1.0;
    // Twice the middles, so that odd sizes lose no half pixel.
    const auto moved = [scale](int value, int low, int high, int new_low, int new_high)
    { return static_cast<int>(std::lround((new_low + new_high + (2.0 * value - low - high) * scale) / 2)); };
    return {moved(anchor.x, before.left, before.right, after.left, after.right),
            moved(anchor.y, before.top, before.bottom, after.top, after.bottom)};
}

// A 12 x 12 square in client coordinates: for a width of 340 it covers x 318..330 and y 8..20.
// Drawing, hit-testing and the mouse code share it, and it lies clear of the 8 pixel sizing
// border, which would otherwise take its clicks.
platform::RECT balloon_close_button(int client_width)
{
    return {client_width - 22, 8, client_width - 10, 20};
}

// Maps a screen point to a hit code. The border is 8 pixels thick, but a corner reaches 16 along
// both of its edges so that it is easier to grab. For a window at (100, 100), both (110, 104) and
// (104, 112) are the top left corner, while (104, 200) is the left edge. In the caption strip the
// close button counts as client area, so it gets ordinary mouse messages.
int balloon_hit_test(const platform::RECT &w, const platform::POINT &p)
{
    if (p.y < w.top + kBorder)
        return p.x < w.left + kCorner     ? platform::HTTOPLEFT
               : p.x >= w.right - kCorner ? platform::HTTOPRIGHT
                                          : platform::HTTOP;
    if (p.y >= w.bottom - kBorder)
        return p.x < w.left + kCorner     ? platform::HTBOTTOMLEFT
               : p.x >= w.right - kCorner ? platform::HTBOTTOMRIGHT
                                          : platform::HTBOTTOM;
    if (p.x < w.left + kBorder)
        return p.y < w.top + kCorner       ? platform::HTTOPLEFT
               : p.y >= w.bottom - kCorner ? platform::HTBOTTOMLEFT
                                           : platform::HTLEFT;
    if (p.x >= w.right - kBorder)
        return p.y < w.top + kCorner       ? platform::HTTOPRIGHT
               : p.y >= w.bottom - kCorner ? platform::HTBOTTOMRIGHT
                                           : platform::HTRIGHT;
    if (p.y >= w.top + kCaption)
        return platform::HTCLIENT;
    const platform::RECT close = balloon_close_button(w.right - w.left);
    const int x = p.x - w.left, y = p.y - w.top;
    const bool on_close = x >= close.left && x < close.right && y >= close.top && y < close.bottom;
    return on_close ? platform::HTCLIENT : platform::HTCAPTION;
}

// --- The foot ----------------------------------------------------------------------------------

bool CBalloonFoot::create(platform::HWND owner)
{
    // A foot left from an earlier balloon goes first, so calling this again leaves no second
    // window behind.
    destroy();
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return false;
    register_balloon_classes(*table);
    platform::ui::window_params params;
    params.class_name = kFootClass;
    params.style = platform::WS_POPUP;
    params.owner = owner;
    m_hwnd = table->create_window(params);
    if (m_hwnd != nullptr)
        balloon_feet()[m_hwnd] = this;
    return m_hwnd != nullptr;
}

void CBalloonFoot::destroy()
{
    if (m_hwnd == nullptr)
        return;
    // The handle and the map entry go before the window does, so messages sent during its
    // destruction no longer reach this object, and a second call returns at once. The window may
    // already have gone with its owner, hence the is_window test.
    const platform::HWND window = m_hwnd;
    m_hwnd = nullptr;
    balloon_feet().erase(window);
    if (platform::ui::window_table *table = platform::ui::window_table::current();
        table != nullptr && table->is_window(window))
        table->destroy_window(window);
}

void CBalloonFoot::reset()
{
    // The zeroed points also make the next place() see a change; otherwise the same triangle would
    // be taken as already shown and the foot would stay hidden.
    for (platform::POINT &p : points)
        p = {0, 0};
    if (m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->show_window(m_hwnd, platform::SW_HIDE);
}

void CBalloonFoot::place(const platform::POINT triangle[3])
{
    // place_foot runs on each move and size change, so an unchanged triangle is dropped here
    // without touching the window.
    if (std::equal(triangle, triangle + 3, points,
                   [](const platform::POINT &a, const platform::POINT &b)
                   { return a.x == b.x && a.y == b.y; }))
        return;
    std::copy(triangle, triangle + 3, points);
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr)
        return;
    int l = points[0].x, t = points[0].y, r = l, b = t;
    for (const platform::POINT &p : points)
    {
        l = std::min(l, p.x), t = std::min(t, p.y);
        r = std::max(r, p.x), b = std::max(b, p.y);
    }
    // The bounding rectangle holds the tip's and the base's own pixels.
    ++r, ++b;
    // A window region is relative to the window's own corner. The points (285, 299), (315, 299)
    // and (250, 400) give a window of 66 x 102 at (250, 299) and local points (35, 0), (65, 0) and
    // (0, 101).
    platform::POINT local[3];
    for (int i = 0; i < 3; ++i)
        local[i] = {points[i].x - l, points[i].y - t};
    platform::ui::CRgn triangle_region;
    triangle_region.CreatePolygonRgn(local, 3, platform::ui::WINDING);
    table->set_window_pos(m_hwnd, nullptr, l, t, r - l, b - t,
                          platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    table->set_window_region(m_hwnd, triangle_region.GetRects());
    // Shown after its region is set, so the bounding rectangle does not flash up, and without
    // being activated: an active foot would count as another window in
    // CBalloonDialog::window_message and hide the balloon.
    table->show_window(m_hwnd, platform::SW_SHOWNA);
}

intptr_t CBalloonFoot::window_message(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    switch (message)
    {
    case platform::WM_PAINT:
        paint_filled(*table, m_hwnd, color);
        return 0;
    case platform::WM_SETCURSOR:
        table->set_cursor(cursor);
        // Tells the system that the cursor is set, so that it does not put the class cursor back.
        return 1;
    case platform::WM_MOUSEACTIVATE:
        // Neither activated nor given the click.
        return platform::MA_NOACTIVATEANDEAT;
    default:
        return table->def_window_proc(m_hwnd, message, wparam, lparam);
    }
}

// --- The window --------------------------------------------------------------------------------

// The dialog on template 2003: its messages go to the balloon first.
class balloon_dialog_window final : public CDialog
{
public:
    explicit balloon_dialog_window(CBalloonDialog &balloon) : m_balloon(balloon) {}
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        intptr_t result = 0;
        // When the balloon reports a message as handled, its result is final; otherwise the
        // message goes on to the dialog's own handling, for instance WM_SIZE after on_size.
        if (m_balloon.window_message(message, wparam, lparam, result))
            return result;
        return CDialog::WindowProc(message, wparam, lparam);
    }
    // The browser takes no focus when the dialog is made: the view keeps it until the balloon
    // is shown.
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        return false;
    }
    // Escape reaches a dialog as IDCANCEL; Enter does nothing.
    void OnCancel() override { m_balloon.on_key_down(platform::VK_ESCAPE); }
    void OnOK() override {}

private:
    CBalloonDialog &m_balloon;
};

CBalloonDialog::CBalloonDialog() = default;

CBalloonDialog::~CBalloonDialog()
{
    // Closes the browser and the windows first, so the page is no longer on show when it is
    // deleted.
    destroy_window();
    delete_page();
}

// Returns "scroll width,height,content width,state", the form parse_balloon_metrics reads. Without
// a body the sizes are 0, which lay_out refuses. Direct children of the body that are not blocks
// are not counted, so a page of bare text gives content width 0 and takes the fallback in lay_out.
// The changed styles are put back before the script returns.
const wchar_t *CBalloonDialog::measure_script()
{
    // Block children are laid out inline one by one to find the widest line of content. The
    // sizes are then read with the page laid out at the width its browser will have (the window
    // of balloon_window_size less its frame): the hidden window's browser may still be a word
    // wide, and the text would be as many lines tall as it has words. The height counts the
    // body's margins.
    return L"(function(){var d=document.documentElement,b=document.body,s=document.readyState;"
           L"if(!b)return '0,0,0,'+s;var w=0;"
           L"for(var i=0;i<b.children.length;i++){var e=b.children[i];"
           L"if(window.getComputedStyle(e).display=='block'){e.style.display='inline';"
           L"w=Math.max(w,e.offsetLeft+e.offsetWidth);e.style.display='block';}}"
           L"var o=d.style.width;d.style.width=Math.min(Math.max((w>0?w:b.scrollWidth)+24,200),1024)+'px';"
           L"var c=window.getComputedStyle(b),h=b.scrollHeight+Math.ceil(parseFloat(c.marginTop)+"
           L"parseFloat(c.marginBottom));var r=b.scrollWidth+','+h+','+w+','+s;d.style.width=o;return r;})()";
}

// Builds the hidden balloon and starts loading its page; it appears later, when lay_out has the
// page's size. The page, image folder, anchor and background have to be set before, since they are
// used from here on.
bool CBalloonDialog::open(CWnd *owner)
{
    m_has_window = true;
    m_visible = false;
    m_foot_visible = false;
    m_close_hot = m_close_pressed = false;
    m_track_zone = 0;
    m_fade_alpha = 255;
    m_timer1 = m_timer2 = true;
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        register_balloon_classes(*table);
        const platform::HWND owner_window = owner != nullptr ? owner->m_hWnd : nullptr;
        m_owner = owner_window;
        // The view's rectangle at opening is what follow_view compares with to notice that the
        // view has moved.
        m_view = view_rect(*table, owner_window);
        m_foot_window.color = m_background;
        m_foot_window.create(owner_window);
        // A new object for the new window: the old one's procedure may be what hid it.
        m_dialog = std::make_unique<balloon_dialog_window>(*this);
        {
            // The template is looked up in the view module; the scope ends right after Create, so
            // later lookups are not affected.
            scoped_resource_module view(view_module_handle());
            m_dialog->Create(kBalloonTemplate, owner);
        }
        m_hwnd = m_dialog->m_hWnd;
        if (m_hwnd != nullptr)
        {
            m_window = table->window_rect(m_hwnd);
            // The ready check runs once a second, which is what m_waiting_seconds counts; the view
            // and the active window are checked four times a second.
            table->set_timer(m_hwnd, kReadyTimer, 1000);
            table->set_timer(m_hwnd, kActiveTimer, 250);
        }
    }
    // Comes after m_hwnd is set, because the browser is created in a child control of that window.
    m_browser = create_browser();
    if (m_hwnd != nullptr)
    {
        // The template's sizes give way to the balloon's frame.
        const platform::RECT r = m_window;
        // Called directly so that the control and the browser have their places before the page
        // loads.
        on_size(r.right - r.left, r.bottom - r.top);
    }
    if (m_browser)
    {
        std::wstring folder = m_image_folder.empty() ? std::wstring() : file_url(m_image_folder);
        if (!folder.empty() && folder.back() != L'/')
            folder += L'/';
        // Set before navigating, so the folder is known when the page asks for its images.
        m_browser->set_file_image_folder(folder.c_str());
        m_browser->navigate(file_url(m_page).c_str());
    }
    return true;
}

// Runs on the active timer and carries the balloon along when the view's window moves or changes
// size. The anchor is kept in screen coordinates, so it has to be worked out anew from the old and
// the new rectangle.
void CBalloonDialog::follow_view()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr || m_owner == nullptr || !table->is_window(m_owner))
        return;
    const platform::RECT now = view_rect(*table, m_owner);
    if (now.left == m_view.left && now.top == m_view.top && now.right == m_view.right &&
        now.bottom == m_view.bottom)
        return;
    const platform::RECT before = m_view;
    // The view and the anchor are stored even when the balloon is not placed yet; otherwise the
    // same move would be applied again at the next tick.
    m_view = now;
    const platform::POINT anchor = balloon_anchor_in_view({m_anchor.x, m_anchor.y}, before, now);
    const int dx = anchor.x - m_anchor.x, dy = anchor.y - m_anchor.y;
    m_anchor = {anchor.x, anchor.y};
    // Not placed yet: it is placed beside the new anchor once its page is measured.
    if (!m_placed || (dx == 0 && dy == 0))
        return;
    // Moved as far as the anchor (also where the user dragged it), and kept in the work area.
    const int width = m_window.right - m_window.left, height = m_window.bottom - m_window.top;
    // Asked for after the anchor has changed, so a view dragged to another monitor brings the
    // balloon into that monitor's work area.
    const platform::RECT work = work_area();
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // wider than the work area; it then sits at the left edge. With a width of 340 and a right
    // edge of 1920, a left of 1700 becomes 1580.
    const int left = std::clamp(m_window.left + dx, work.left, std::max(work.left, work.right - width));
    const int top = std::clamp(m_window.top + dy, work.top, std::max(work.top, work.bottom - height));
    m_window = {left, top, left + width, top + height};
    apply_window();
}

// Takes down what open built. The browser goes first because it lives in a child of the window,
// and m_hwnd is cleared before the window is destroyed, so that messages sent meanwhile skip
// window_message. Clearing m_has_window makes late script results and timer ticks do nothing. The
// dialog object stays until the next open.
void CBalloonDialog::destroy_window()
{
    m_browser.reset();
    if (m_hwnd != nullptr)
    {
        const platform::HWND window = m_hwnd;
        m_hwnd = nullptr;
        if (platform::ui::window_table *table = platform::ui::window_table::current();
            table != nullptr && table->is_window(window))
        {
            if (table->get_capture() == window)
                table->release_capture();
            table->destroy_window(window);
        }
    }
    m_foot_window.destroy();
    for (platform::POINT &p : m_foot_window.points)
        p = {0, 0};
    m_has_window = m_visible = m_foot_visible = false;
    m_timer1 = m_timer2 = false;
    m_close_hot = m_close_pressed = false;
    m_track_zone = 0;
    for (platform::POINT &p : m_foot)
        p = {0, 0};
    delete_page();
}

platform::RECT CBalloonDialog::work_area() const
{
    // One pixel at the anchor selects its monitor. Without a window table a fixed 1920 x 1080 area
    // is used.
    const platform::RECT near{m_anchor.x, m_anchor.y, m_anchor.x + 1, m_anchor.y + 1};
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        return table->monitor_work_area(near);
    return {0, 0, 1920, 1080};
}

// Returns null when the window, the backend, the control or the view is missing. The balloon then
// stays open without a browser, and measure does nothing.
std::unique_ptr<balloon_browser> CBalloonDialog::create_browser()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr || table->backend() == nullptr)
        return nullptr;
    const platform::HWND control = table->child_by_id(m_hwnd, kBrowserControl);
    if (control == nullptr)
        return nullptr;
    auto browser = std::make_unique<seam_balloon_browser>(*this);
    // The adapter exists before its view because the view reports to it from the start. If no view
    // comes back, the adapter is dropped with it.
    browser->m_view = table->backend()->create_browser_view(control, browser.get());
    if (!browser->m_view)
        return nullptr;
    return browser;
}

void CBalloonDialog::apply_window()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr)
    {
        // Without a window the position is still kept in m_window, and the foot's state is worked
        // out from it.
        place_foot();
        return;
    }
    // Size changes re-shape the window and place the browser and the foot (WM_SIZE).
    table->set_window_pos(m_hwnd, nullptr, m_window.left, m_window.top, m_window.right - m_window.left,
                          m_window.bottom - m_window.top,
                          platform::SWP_NOZORDER | platform::SWP_NOACTIVATE | platform::SWP_FRAMECHANGED);
    // Needed besides WM_SIZE, which does not come when the size stays the same.
    place_foot();
}

// Marks the balloon as shown, which lets the active timer hide it from now on, then shows and
// activates the window. lay_out calls this each time it places the balloon, so a second layout
// starts the fade again.
void CBalloonDialog::show_faded()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    m_visible = true;
    if (m_hwnd == nullptr || table == nullptr)
        return;
    // Blended in over 200 ms where the display can blend windows; without a compositor the
    // window appears at once.
    if (table->can_set_transparent(m_hwnd))
    {
        // Fully transparent before it is shown, so the window does not flash up solid ahead of the
        // first step.
        m_fade_alpha = 0;
        table->set_window_alpha(m_hwnd, 0);
        table->set_timer(m_hwnd, kFadeTimer, kFadeStepMs);
    }
    else
        m_fade_alpha = 255;
    table->show_window(m_hwnd, platform::SW_SHOW);
    table->set_active_window(m_hwnd);
    table->invalidate(m_hwnd);
}

// Fits everything to a new size, whether it came from layout, the user or the window manager: the
// rounded shape, the browser and the foot. m_window is read back from the system, since the size
// granted may differ from the size asked for.
void CBalloonDialog::on_size(int width, int height)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd != nullptr && table != nullptr)
    {
        m_window = table->window_rect(m_hwnd);
        platform::ui::CRgn rounded;
        rounded.CreateRoundRectRgn(0, 0, width, height, kCornerEllipse, kCornerEllipse);
        table->set_window_region(m_hwnd, rounded.GetRects(), false);
        table->invalidate(m_hwnd);
        // Takes the frame off again: a window of 340 x 239 leaves 324 x 206 for the browser, what
        // balloon_window_size allowed for it. The max keeps tiny windows from giving negative
        // sizes.
        const int cx = std::max(width - 16, 0), cy = std::max(height - 33, 0);
        if (const platform::HWND control = table->child_by_id(m_hwnd, kBrowserControl))
            table->set_window_pos(control, nullptr, 8, kCaption, cx, cy,
                                  platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        // The view is placed inside its control, so its bounds start at 0, 0 and not at the
        // control's position.
        if (m_browser)
            m_browser->set_bounds({0, 0, cx, cy});
    }
    // A window without any area, as when it is minimised, has no edge for a foot to start from.
    if (width == 0 || height == 0)
    {
        m_foot_visible = false;
        for (platform::POINT &p : m_foot)
            p = {0, 0};
        m_foot_window.reset();
        return;
    }
    place_foot();
}

void CBalloonDialog::draw_close_button(platform::ui::CDC &dc, int client_width) const
{
    constexpr platform::COLORREF grey = 0x808080, light = 0xC0C0C0;
    const platform::RECT c = balloon_close_button(client_width);
    // In a client area 340 wide the button is (318, 8)-(330, 20) and the cross is centred on (324,
    // 14). The grey pixels lie on rows 13 to 15, the light ones a row higher.
    const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
    // Two diagonals of three grey pixels, each pixel with a light one above it.
    for (int i = -1; i <= 1; ++i)
        for (const int x : {cx + i, cx - i})
        {
            dc.FillSolidRect(x, cy + i - 1, 1, 1, light);
            dc.FillSolidRect(x, cy + i, 1, 1, grey);
        }
    if (!m_close_hot)
        return;
    // Raised while hot, sunken while pressed.
    const platform::COLORREF top_left = m_close_pressed ? grey : light;
    const platform::COLORREF bottom_right = m_close_pressed ? light : grey;
    const int w = c.right - c.left, h = c.bottom - c.top;
    dc.FillSolidRect(c.left, c.top, w, 1, top_left);
    dc.FillSolidRect(c.left, c.top, 1, h, top_left);
    dc.FillSolidRect(c.left, c.bottom - 1, w, 1, bottom_right);
    dc.FillSolidRect(c.right - 1, c.top, 1, h, bottom_right);
}

// True means handled, with result as the answer; false leaves the message to the dialog. While the
// dialog is being created m_hwnd is still null, so the creation messages go straight through. The
// handle is copied because a handler may hide the balloon and clear m_hwnd.
bool CBalloonDialog::window_message(unsigned message, uintptr_t wparam, intptr_t lparam, intptr_t &result)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    const platform::HWND self = m_hwnd;
    if (self == nullptr || table == nullptr)
        return false;
    result = 0;
    const auto screen_of = [&](intptr_t value)
    {
        platform::POINT p{low_word(value), high_word(value)};
        table->client_to_screen(self, p);
        return p;
    };
    switch (message)
    {
    case platform::WM_PAINT:
        paint_filled(*table, self, m_background,
                     [this](platform::ui::CDC &dc, int width) { draw_close_button(dc, width); });
        return true;
    case platform::WM_SIZE:
        // Sizes are unsigned, so the mask takes off the sign that the word helpers put on: 40000
        // stays 40000 and does not turn negative.
        on_size(low_word(lparam) & 0xFFFF, high_word(lparam) & 0xFFFF);
        return false;
    case platform::WM_MOVE:
        // Moved (also by the window manager): the foot follows.
        m_window = table->window_rect(self);
        place_foot();
        return false;
    case platform::WM_TIMER:
    {
        if (wparam == kFadeTimer)
        {
            // One step adds 255 * 20 / 200 + 1 = 26, so ten steps of 20 ms reach 255. The +1 makes
            // up for the rounded division, which would need an eleventh step.
            m_fade_alpha = std::min(255, m_fade_alpha + 255 * static_cast<int>(kFadeStepMs) / kFadeMs + 1);
            table->set_window_alpha(self, static_cast<uint8_t>(m_fade_alpha));
            if (m_fade_alpha >= 255)
                table->kill_timer(self, kFadeTimer);
            return true;
        }
        if (wparam == kActiveTimer)
            follow_view();
        const platform::HWND active = table->active_window();
        // Another window counts when it is neither the balloon, nor a child such as the browser's
        // control, nor a window that has the balloon as parent. No active window at all does not
        // count.
        const bool other = active != nullptr && active != self && !table->is_child(self, active) &&
                           table->get_parent(active) != self;
        on_timer(wparam, other);
        return true;
    }
    case platform::WM_ACTIVATE:
    {
        // Deactivated in favour of another window of this program (a window of another one is
        // no window of the table here).
        const auto other = reinterpret_cast<platform::HWND>(lparam);
        if ((wparam & 0xFFFF) == platform::WA_INACTIVE && other != nullptr && other != self &&
            table->is_window(other) && !table->is_child(self, other) && table->get_parent(other) != self)
        {
            hide();
            return true;
        }
        return false;
    }
    case platform::WM_KEYDOWN:
        on_key_down(static_cast<unsigned>(wparam));
        return true;
    case platform::WM_NCHITTEST:
        // The point of WM_NCHITTEST is in screen coordinates already, unlike that of the mouse
        // messages below.
        result = hit_test({low_word(lparam), high_word(lparam)});
        return true;
    case platform::WM_MOUSEMOVE:
        // A drag is followed in screen coordinates, because the window moves under the mouse and
        // client coordinates would shift with it.
        if (m_track_zone != 0)
            track(screen_of(lparam));
        else
            on_mouse_move({low_word(lparam), high_word(lparam)});
        return true;
    case platform::WM_LBUTTONDOWN:
    {
        // A press on the frame or the caption starts the system's size or move for that part.
        const platform::POINT screen = screen_of(lparam);
        // The zone is worked out again here and turned into a system command, which comes back as
        // WM_SYSCOMMAND and starts the tracking. What is left, including the close button, is an
        // ordinary press.
        const int zone = hit_test(screen);
        if (zone == platform::HTCAPTION)
            table->send(self, platform::WM_SYSCOMMAND, platform::SC_MOVE | platform::HTCAPTION,
                        point_lparam(screen.x, screen.y));
        else if (zone >= platform::HTLEFT && zone <= platform::HTBOTTOMRIGHT)
            table->send(self, platform::WM_SYSCOMMAND,
                        platform::SC_SIZE | static_cast<unsigned>(zone - platform::HTLEFT + 1),
                        point_lparam(screen.x, screen.y));
        else
            on_left_down({low_word(lparam), high_word(lparam)});
        return true;
    }
    case platform::WM_LBUTTONUP:
        if (m_track_zone != 0)
            end_tracking();
        else
            on_left_up({low_word(lparam), high_word(lparam)});
        return true;
    case platform::WM_SYSCOMMAND:
    {
        // The low four bits carry the part and are masked off to get the command itself. Commands
        // other than move and size go on to the dialog.
        const unsigned command = static_cast<unsigned>(wparam) & 0xFFF0;
        if (command != platform::SC_MOVE && command != platform::SC_SIZE)
            return false;
        // The order is that of the hit codes from HTLEFT to HTBOTTOMRIGHT, so the part sent by a
        // press leads back to its zone: the top edge is sent as 3, and sides[2] is HTTOP. A size
        // command with part 0 or above 8 names no edge; it is consumed and starts nothing.
        static constexpr int sides[] = {platform::HTLEFT,       platform::HTRIGHT,      platform::HTTOP,
                                        platform::HTTOPLEFT,    platform::HTTOPRIGHT,   platform::HTBOTTOM,
                                        platform::HTBOTTOMLEFT, platform::HTBOTTOMRIGHT};
        const unsigned part = static_cast<unsigned>(wparam) & 0xF;
        const int zone = command == platform::SC_MOVE ? platform::HTCAPTION
                         : part >= 1 && part <= 8     ? sides[part - 1]
                                                      : 0;
        if (zone != 0)
            start_tracking(zone, {low_word(lparam), high_word(lparam)});
        return true;
    }
    case platform::WM_CAPTURECHANGED:
        // Capture given up or taken by another window ends a drag, since its moves and its release
        // would no longer arrive here.
        if (reinterpret_cast<platform::HWND>(lparam) != self)
        {
            m_track_zone = 0;
            on_capture_lost();
        }
        return true;
    default:
        return false;
    }
}

void CBalloonDialog::start_tracking(int zone, const platform::POINT &screen)
{
    // track works from this fixed start and not from step to step, so a drag beyond the smallest
    // size and back meets the mouse again where it left it.
    m_track_zone = zone;
    m_track_from = screen;
    m_track_rect = m_window;
    if (m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->set_capture(m_hwnd);
}

void CBalloonDialog::track(const platform::POINT &screen)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_track_zone == 0 || m_hwnd == nullptr || table == nullptr)
        return;
    const int dx = screen.x - m_track_from.x, dy = screen.y - m_track_from.y;
    platform::RECT r = m_track_rect;
    const int zone = m_track_zone;
    if (zone == platform::HTCAPTION)
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    else
    {
        // The frame keeps room for its corners and the caption strip.
        if (zone == platform::HTLEFT || zone == platform::HTTOPLEFT || zone == platform::HTBOTTOMLEFT)
            r.left = std::min(r.left + dx, r.right - 2 * kCorner);
        if (zone == platform::HTRIGHT || zone == platform::HTTOPRIGHT || zone == platform::HTBOTTOMRIGHT)
            r.right = std::max(r.right + dx, r.left + 2 * kCorner);
        if (zone == platform::HTTOP || zone == platform::HTTOPLEFT || zone == platform::HTTOPRIGHT)
            r.top = std::min(r.top + dy, r.bottom - kCaption - kBorder);
        if (zone == platform::HTBOTTOM || zone == platform::HTBOTTOMLEFT || zone == platform::HTBOTTOMRIGHT)
            r.bottom = std::max(r.bottom + dy, r.top + kCaption + kBorder);
    }
    m_window = r;
    table->set_window_pos(m_hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    place_foot();
}

void CBalloonDialog::end_tracking()
{
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds the drag
    // already over.
    m_track_zone = 0;
    if (m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current();
            table != nullptr && table->get_capture() == m_hwnd)
            table->release_capture();
}

intptr_t CBalloonDialog::open_link(const wchar_t *address)
{
    return reinterpret_cast<intptr_t>(ORVAOpenLink(nullptr, address));
}

void CBalloonDialog::stop_ready_timer()
{
    // The flag is cleared as well as the timer, because a tick already in the queue can still
    // arrive; on_timer tests the flag.
    m_timer1 = false;
    if (m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->kill_timer(m_hwnd, kReadyTimer);
}

// Asks the page for its sizes and lays the balloon out when the answer comes, which may be after
// this call has returned. The balloon may be closed by then, so m_has_window is tested first. A
// failed script or an unreadable answer changes nothing, and a ready timer that is still running
// asks again.
void CBalloonDialog::measure(bool fallback)
{
    if (!m_browser)
        return;
    m_browser->run_script(measure_script(),
                          [this, fallback](bool ok, const CStringW &result)
                          {
                              balloon_metrics metrics;
                              if (!m_has_window || !ok || !parse_balloon_metrics(result, metrics))
                                  return;
                              if (fallback)
                              {
                                  lay_out(metrics, true);
                                  return;
                              }
                              if (!m_laid_out)
                              {
                                  // A complete page is laid out at once. An interactive one, which
                                  // may still wait for images, gets nine more chances and is laid
                                  // out as it is at the tenth check. In another state the count
                                  // starts again.
                                  if (metrics.ready_state == L"complete")
                                      m_laid_out = true;
                                  else if (metrics.ready_state == L"interactive")
                                  {
                                      if (++m_waiting_seconds < kWaitingChecks)
                                          return;
                                  }
                                  else
                                  {
                                      m_waiting_seconds = 0;
                                      return;
                                  }
                                  // An interactive page without a size waits for the next tick. A
                                  // complete one is settled even so, because m_laid_out was set
                                  // above, and its timer stops.
                                  if (!lay_out(metrics, false) && !m_laid_out)
                                      return;
                                  m_laid_out = true;
                                  stop_ready_timer();
                                  return;
                              }
                              // The load has finished, so the page is laid out whatever its state,
                              // even if the timer already placed an earlier version.
                              lay_out(metrics, false);
                          });
}

// Turns the measured sizes into a placed and visible window. False means that the page has no size
// yet and nothing was changed.
bool CBalloonDialog::lay_out(const balloon_metrics &metrics, bool fallback)
{
    if (metrics.scroll_width == 0 || metrics.scroll_height == 0)
        return false;
    int width = metrics.content_width, height = metrics.scroll_height;
    if (fallback || width < 1)
    {
        // No content width was found. A scroll width is not smaller than the room the page has, so
        // the window is first made small and the page measured once more. That second round comes
        // with fallback set and uses the scroll width, so this cannot repeat.
        if (!fallback)
        {
            // A 200 x 80 window in place, then the body's own scroll size in it.
            m_window.right = m_window.left + 200;
            m_window.bottom = m_window.top + 80;
            apply_window();
            measure(true);
            return true;
        }
        width = metrics.scroll_width;
    }
    m_window = balloon_place(work_area(), {m_anchor.x, m_anchor.y}, balloon_window_size(width, height));
    // Set before apply_window, since place_foot shows no foot for a balloon that is not placed.
    m_placed = true;
    apply_window();
    show_faded();
    place_foot();
    return true;
}

// Works out the foot from the current window and anchor, so it has to run after either of them
// changes. m_foot is zeroed when no foot is shown, and it is kept up to date even without a foot
// window.
void CBalloonDialog::place_foot()
{
    platform::POINT points[3]{};
    m_foot_visible =
        m_placed && m_show_foot && balloon_foot_points(m_window, {m_anchor.x, m_anchor.y}, points);
    for (int i = 0; i < 3; ++i)
        m_foot[i] = m_foot_visible ? points[i] : platform::POINT{0, 0};
    if (m_foot_window.hwnd() == nullptr)
        return;
    if (m_foot_visible)
        m_foot_window.place(m_foot);
    else
        m_foot_window.reset();
}

void CBalloonDialog::on_load_finished()
{
    if (!m_has_window)
        return;
    // Set before measuring, so the answer leads straight to layout without waiting for a ready
    // state, and a tick still in the queue does not measure again.
    m_laid_out = true;
    stop_ready_timer();
    measure(false);
}

void CBalloonDialog::on_timer(uintptr_t id, bool other_active)
{
    if (!m_has_window)
        return;
    // A tick that was queued before the timer stopped is dropped by the flag, and nothing is
    // measured here once the balloon is laid out.
    if (id == kReadyTimer && m_timer1 && !m_laid_out)
        measure(false);
    else if (id == kActiveTimer && other_active && m_visible)
        // Only once shown: until then the view's own window is the active one, and a page slower
        // than one check would never appear.
        hide();
}

std::wstring CBalloonDialog::page_url(const pathname &path)
{
    return file_url(path);
}

// The browser asks here before it goes anywhere: true lets it go on, false stops it. Only the
// blank page and the balloon's own page get true; a link the user clicks is opened elsewhere, so
// the balloon keeps its page.
bool CBalloonDialog::on_navigate(const wchar_t *url, const wchar_t *frame_url, bool user_click)
{
    (void)frame_url;
    if (url == nullptr || *url == 0)
        return false;
    if (std::wcscmp(url, L"about:blank") == 0)
        return true;
    // The page itself: before it is laid out, and the first time in any case. A browser that
    // starts slowly asks about the page only after the ready timer has measured its empty
    // document, which lays the balloon out; refusing the page then left the balloon blank.
    if (!m_page.empty() && url == file_url(m_page) && (!m_laid_out || !m_page_allowed))
    {
        m_page_allowed = true;
        return true;
    }
    // A refresh, a redirect, a frame or a form of the page: vetoed, and it goes nowhere else.
    if (!user_click)
        return false;
    // The handler is asked before the scheme is looked at, so it can take addresses that the rules
    // below refuse.
    if (m_handler != nullptr && m_handler->OpenLinkedFile(url))
        return false;
    const auto has_scheme = [url](const wchar_t *scheme)
    { return ::wcsncasecmp(url, scheme, std::wcslen(scheme)) == 0; };
    CStringW reason;
    if (has_scheme(L"http://") || has_scheme(L"https://") || has_scheme(L"mailto:"))
    {
        const intptr_t result = open_link(url);
        // The opener's result follows the ShellExecute convention: above 32 is success, anything
        // else is an error code, which is turned into the message shown.
        if (result > 32)
            return false;
        reason = ORVASEErrorMessage(reinterpret_cast<platform::HINSTANCE>(result));
    }
    else
        reason = L"Only http, https and mailto links of a balloon are opened.";
    CStringW text;
    text.Format(L"%s\n%s", url, reason.GetString());
    ORVAMessageBox(text.GetString(), platform::MB_ICONWARNING);
    return false;
}

void CBalloonDialog::on_key_down(unsigned key)
{
    if (key == platform::VK_ESCAPE && m_has_window)
        hide();
}

int CBalloonDialog::hit_test(const platform::POINT &screen) const
{
    // Relies on m_window being the window's current place on the screen; WM_MOVE, on_size and
    // track keep it so.
    return balloon_hit_test(m_window, screen);
}

// Keeps m_close_hot in step with the mouse. Repainting and capture happen just when the state
// changes, so moves within the button or outside it cost nothing.
void CBalloonDialog::on_mouse_move(const platform::POINT &client)
{
    const platform::RECT close = balloon_close_button(m_window.right - m_window.left);
    const bool hot =
        client.x >= close.left && client.x < close.right && client.y >= close.top && client.y < close.bottom;
    if (hot == m_close_hot)
        return;
    m_close_hot = hot;
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr)
        return;
    table->invalidate(m_hwnd);
    // Over the button the mouse is held, so that leaving it is seen; let go once it is left,
    // unless the button is pressed.
    if (hot && table->get_capture() != m_hwnd)
        table->set_capture(m_hwnd);
    else if (!hot && !m_close_pressed && table->get_capture() == m_hwnd)
        table->release_capture();
}

void CBalloonDialog::on_left_down(const platform::POINT &client)
{
    // The state is brought up to date at the point of the press, since a press can come without a
    // move before it.
    on_mouse_move(client);
    m_close_pressed = m_close_hot;
}

void CBalloonDialog::on_left_up(const platform::POINT &client)
{
    on_mouse_move(client);
    // Closes when both the press and the release were on the button, so sliding off before letting
    // go cancels it.
    const bool close = m_close_hot && m_close_pressed;
    m_close_pressed = false;
    if (close)
    {
        hide();
        return;
    }
    // The capture kept during the press is given back when the release is off the button; over the
    // button it stays, so that leaving is still noticed.
    if (!m_close_hot && m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current();
            table != nullptr && table->get_capture() == m_hwnd)
            table->release_capture();
}

void CBalloonDialog::on_capture_lost()
{
    // Without the capture the mouse can leave the button unnoticed, so the hot state ends here.
    m_close_hot = false;
}
} // namespace ORVA::KML
