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
#include <orva/ui/property_grid_site.h>

#include <platform/os_path.h>
#include <platform/ui/browser_view.h>
#include <platform/ui/dc.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

namespace ORVA::KML
{
namespace
{
constexpr uintptr_t kReadyTimer = 1;
constexpr uintptr_t kActiveTimer = 2;
constexpr int kWaitingChecks = 10;
constexpr int kBorder = 8;
constexpr int kCorner = 16;
constexpr int kCaption = 25;

int64_t squared_distance(const platform::POINT &a, const platform::POINT &b)
{
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool fits(const platform::RECT &r, const platform::RECT &work)
{
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

platform::RECT at(int left, int top, const platform::SIZE &size)
{
    return {left, top, left + size.cx, top + size.cy};
}

constexpr const wchar_t *kBalloonClass = L"OrvaKmlBalloon";

std::map<platform::HWND, CBalloonDialog *> &balloon_windows()
{
    static std::map<platform::HWND, CBalloonDialog *> windows;
    return windows;
}

int16_t low_word(intptr_t value)
{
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
    explicit seam_balloon_browser(CBalloonDialog &owner) : m_owner(owner) {}
    bool navigate(const wchar_t *url) override { return m_view->navigate(url); }
    void run_script(const wchar_t *script, script_done done) override
    {
        m_view->run_script(script, [done = std::move(done)](bool ok, const std::wstring &result) {
            if (done)
                done(ok, CStringW(result.c_str()));
        });
    }
    void set_bounds(const platform::RECT &client) override { m_view->set_bounds(client); }
    void load_finished() override { m_owner.on_load_finished(); }
    bool before_navigate(const wchar_t *url, const wchar_t *frame_url) override
    {
        return m_owner.on_navigate(url, frame_url);
    }

    CBalloonDialog &m_owner;
    std::unique_ptr<platform::ui::browser_view> m_view;
};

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
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~')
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

platform::SIZE balloon_window_size(int width, int height)
{
    return {std::min(std::max(width + 24, 200), 1024) + 16, std::min(std::max(height + 6, 80), 1024) + 33};
}

platform::RECT balloon_place(const platform::RECT &work, const platform::POINT &anchor, const platform::SIZE &size)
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
    const int left = std::clamp(r.left, work.left, work.right - width);
    const int top = std::clamp(r.top, work.top, work.bottom - height);
    return {left, top, left + width, top + height};
}

bool balloon_foot_points(const platform::RECT &w, const platform::POINT &a, platform::POINT points[3])
{
    if (a.x >= w.left - 10 && a.x < w.right + 10 && a.y >= w.top - 10 && a.y < w.bottom + 10)
        return false;
    const int width = w.right - w.left, height = w.bottom - w.top;
    const platform::POINT bottom{w.left + width * 2 / 3, w.bottom - 1}, top{w.left + width * 2 / 3, w.top};
    const platform::POINT left{w.left, w.top + height / 3}, right{w.right - 1, w.top + height / 3};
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
        points[0] = horizontal ? platform::POINT{chosen->x - 15, chosen->y} : platform::POINT{chosen->x, chosen->y - 15};
        points[1] = horizontal ? platform::POINT{chosen->x + 15, chosen->y} : platform::POINT{chosen->x, chosen->y + 15};
        points[2] = a;
        return true;
    }
    return false;
}

platform::RECT balloon_close_button(int client_width)
{
    return {client_width - 22, 8, client_width - 10, 20};
}

int balloon_hit_test(const platform::RECT &w, const platform::POINT &p)
{
    if (p.y < w.top + kBorder)
        return p.x < w.left + kCorner ? platform::HTTOPLEFT : p.x >= w.right - kCorner ? platform::HTTOPRIGHT : platform::HTTOP;
    if (p.y >= w.bottom - kBorder)
        return p.x < w.left + kCorner    ? platform::HTBOTTOMLEFT
               : p.x >= w.right - kCorner ? platform::HTBOTTOMRIGHT
                                          : platform::HTBOTTOM;
    if (p.x < w.left + kBorder)
        return p.y < w.top + kCorner ? platform::HTTOPLEFT : p.y >= w.bottom - kCorner ? platform::HTBOTTOMLEFT : platform::HTLEFT;
    if (p.x >= w.right - kBorder)
        return p.y < w.top + kCorner    ? platform::HTTOPRIGHT
               : p.y >= w.bottom - kCorner ? platform::HTBOTTOMRIGHT
                                           : platform::HTRIGHT;
    if (p.y >= w.top + kCaption)
        return platform::HTCLIENT;
    const platform::RECT close = balloon_close_button(w.right - w.left);
    const int x = p.x - w.left, y = p.y - w.top;
    const bool on_close = x >= close.left && x < close.right && y >= close.top && y < close.bottom;
    return on_close ? platform::HTCLIENT : platform::HTCAPTION;
}

// --- The window --------------------------------------------------------------------------------

const wchar_t *CBalloonDialog::measure_script()
{
    // Block children are laid out inline one by one to find the widest line of content.
    return L"(function(){var b=document.body,s=document.readyState;if(!b)return '0,0,0,'+s;var w=0;"
           L"for(var i=0;i<b.children.length;i++){var e=b.children[i];"
           L"if(window.getComputedStyle(e).display=='block'){e.style.display='inline';"
           L"w=Math.max(w,e.offsetLeft+e.offsetWidth);e.style.display='block';}}"
           L"return b.scrollWidth+','+b.scrollHeight+','+w+','+s;})()";
}

bool CBalloonDialog::open(CWnd *)
{
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        if (table->find_class(kBalloonClass) == nullptr)
        {
            platform::ui::window_class cls;
            cls.name = kBalloonClass;
            cls.procedure = [](platform::HWND w, unsigned id, platform::WPARAM wp, platform::LPARAM lp) -> platform::LRESULT {
                const auto it = balloon_windows().find(w);
                if (it != balloon_windows().end())
                    return it->second->window_message(id, wp, lp);
                platform::ui::window_table *t = platform::ui::window_table::current();
                return t != nullptr ? t->def_window_proc(w, id, wp, lp) : 0;
            };
            table->register_class(std::move(cls));
        }
        platform::ui::window_params params;
        params.class_name = kBalloonClass;
        params.style = platform::WS_POPUP | platform::WS_CLIPCHILDREN;
        params.rect = {m_anchor.x, m_anchor.y, m_anchor.x + 216, m_anchor.y + 113};
        m_hwnd = table->create_window(params);
        if (m_hwnd != nullptr)
        {
            balloon_windows()[m_hwnd] = this;
            table->set_timer(m_hwnd, kReadyTimer, 1000);
            table->set_timer(m_hwnd, kActiveTimer, 250);
        }
    }
    m_has_window = true;
    m_visible = false;
    m_foot_visible = false;
    m_close_hot = m_close_pressed = false;
    m_timer1 = m_timer2 = true;
    m_browser = create_browser();
    if (m_browser)
        m_browser->navigate(file_url(m_page).c_str());
    return true;
}

void CBalloonDialog::destroy_window()
{
    m_browser.reset();
    if (m_hwnd != nullptr)
    {
        balloon_windows().erase(m_hwnd);
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->destroy_window(m_hwnd);
        m_hwnd = nullptr;
    }
    m_has_window = m_visible = m_foot_visible = false;
    m_timer1 = m_timer2 = false;
    m_close_hot = m_close_pressed = false;
    for (platform::POINT &p : m_foot)
        p = {0, 0};
    apply_window();
    delete_page();
}

platform::RECT CBalloonDialog::work_area() const
{
    const platform::RECT near{m_anchor.x, m_anchor.y, m_anchor.x + 1, m_anchor.y + 1};
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        return table->monitor_work_area(near);
    return {0, 0, 1920, 1080};
}

std::unique_ptr<balloon_browser> CBalloonDialog::create_browser()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr || table->backend() == nullptr)
        return nullptr;
    auto browser = std::make_unique<seam_balloon_browser>(*this);
    browser->m_view = table->backend()->create_browser_view(m_hwnd, browser.get());
    if (!browser->m_view)
        return nullptr;
    return browser;
}

void CBalloonDialog::apply_window()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (m_hwnd == nullptr || table == nullptr)
        return;
    table->set_window_pos(m_hwnd, nullptr, m_window.left, m_window.top, m_window.right - m_window.left,
                          m_window.bottom - m_window.top, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    table->show_window(m_hwnd, m_visible ? platform::SW_SHOW : platform::SW_HIDE);
    table->invalidate(m_hwnd);
}

void CBalloonDialog::draw_close_button(platform::ui::CDC &dc, int client_width) const
{
    constexpr platform::COLORREF grey = 0x808080, light = 0xC0C0C0;
    const platform::RECT c = balloon_close_button(client_width);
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

intptr_t CBalloonDialog::window_message(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    const platform::HWND self = m_hwnd;
    switch (message)
    {
    case platform::WM_PAINT:
    {
        platform::ui::CDC dc;
        dc.CreateWindowDC(self);
        platform::RECT client{};
        table->client_rect(self, client);
        dc.FillSolidRect(0, 0, client.right, client.bottom, m_background);
        draw_close_button(dc, client.right);
        platform::ui::GdiFlush();
        table->validate(self);
        return 0;
    }
    case platform::WM_TIMER:
    {
        const platform::HWND active = table->active_window();
        const bool other = active != nullptr && active != self && !table->is_child(self, active);
        on_timer(wparam, other);
        return 0;
    }
    case platform::WM_KEYDOWN:
        on_key_down(static_cast<unsigned>(wparam));
        return 0;
    case platform::WM_NCHITTEST:
        return hit_test({low_word(lparam), high_word(lparam)});
    case platform::WM_MOUSEMOVE:
        on_mouse_move({low_word(lparam), high_word(lparam)});
        return 0;
    case platform::WM_LBUTTONDOWN:
        on_left_down({low_word(lparam), high_word(lparam)});
        return 0;
    case platform::WM_LBUTTONUP:
        on_left_up({low_word(lparam), high_word(lparam)});
        return 0;
    default:
        return table->def_window_proc(self, message, wparam, lparam);
    }
}

intptr_t CBalloonDialog::open_link(const wchar_t *address)
{
    return reinterpret_cast<intptr_t>(ORVAOpenLink(nullptr, address));
}

void CBalloonDialog::stop_ready_timer()
{
    m_timer1 = false;
    if (m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->kill_timer(m_hwnd, kReadyTimer);
}

void CBalloonDialog::measure(bool fallback)
{
    if (!m_browser)
        return;
    m_browser->run_script(measure_script(), [this, fallback](bool ok, const CStringW &result) {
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
            if (!lay_out(metrics, false) && !m_laid_out)
                return;
            m_laid_out = true;
            stop_ready_timer();
            return;
        }
        lay_out(metrics, false);
    });
}

bool CBalloonDialog::lay_out(const balloon_metrics &metrics, bool fallback)
{
    if (metrics.scroll_width == 0 || metrics.scroll_height == 0)
        return false;
    int width = metrics.content_width, height = metrics.scroll_height;
    if (fallback || width < 1)
    {
        if (!fallback)
        {
            // A 200 x 80 window in place, then the body's own scroll size in it.
            m_window.right = m_window.left + 200;
            m_window.bottom = m_window.top + 80;
            if (m_browser)
                m_browser->set_bounds({8, 25, 200 - 8, 80 - 8});
            apply_window();
            measure(true);
            return true;
        }
        width = metrics.scroll_width;
    }
    m_window = balloon_place(work_area(), {m_anchor.x, m_anchor.y}, balloon_window_size(width, height));
    m_placed = true;
    // The fade-in needs a compositor; without one the window is shown at once.
    m_visible = true;
    if (m_browser)
        m_browser->set_bounds({8, 25, m_window.right - m_window.left - 8, m_window.bottom - m_window.top - 8});
    place_foot();
    apply_window();
    return true;
}

void CBalloonDialog::place_foot()
{
    platform::POINT points[3]{};
    m_foot_visible = m_placed && m_show_foot && balloon_foot_points(m_window, {m_anchor.x, m_anchor.y}, points);
    for (int i = 0; i < 3; ++i)
        m_foot[i] = m_foot_visible ? points[i] : platform::POINT{0, 0};
}

void CBalloonDialog::on_load_finished()
{
    if (!m_has_window)
        return;
    m_laid_out = true;
    stop_ready_timer();
    measure(false);
}

void CBalloonDialog::on_timer(uintptr_t id, bool other_active)
{
    if (!m_has_window)
        return;
    if (id == kReadyTimer && m_timer1 && !m_laid_out)
        measure(false);
    else if (id == kActiveTimer && other_active)
        hide();
}

bool CBalloonDialog::on_navigate(const wchar_t *url, const wchar_t *frame_url)
{
    if (!m_laid_out)
        return true;
    if (frame_url != nullptr && std::wcscmp(frame_url, L"about:blank") == 0)
        return true;
    if (url == nullptr || *url == 0)
        return false;
    if (m_handler != nullptr && m_handler->OpenLinkedFile(url))
        return false;
    const intptr_t result = open_link(url);
    if (result <= 32)
    {
        CStringW text;
        text.Format(L"%s\n%s", url,
                    ORVASEErrorMessage(reinterpret_cast<platform::HINSTANCE>(result)).GetString());
        ORVAMessageBox(text.GetString(), platform::MB_ICONWARNING);
    }
    return false;
}

void CBalloonDialog::on_key_down(unsigned key)
{
    if (key == platform::VK_ESCAPE && m_has_window)
        hide();
}

int CBalloonDialog::hit_test(const platform::POINT &screen) const
{
    return balloon_hit_test(m_window, screen);
}

void CBalloonDialog::on_mouse_move(const platform::POINT &client)
{
    const platform::RECT close = balloon_close_button(m_window.right - m_window.left);
    const bool hot = client.x >= close.left && client.x < close.right && client.y >= close.top && client.y < close.bottom;
    if (hot != m_close_hot && m_hwnd != nullptr)
        if (platform::ui::window_table *table = platform::ui::window_table::current())
            table->invalidate(m_hwnd);
    m_close_hot = hot;
}

void CBalloonDialog::on_left_down(const platform::POINT &client)
{
    on_mouse_move(client);
    m_close_pressed = m_close_hot;
}

void CBalloonDialog::on_left_up(const platform::POINT &client)
{
    on_mouse_move(client);
    const bool close = m_close_hot && m_close_pressed;
    m_close_pressed = false;
    if (close)
        hide();
}

void CBalloonDialog::on_capture_lost()
{
    m_close_hot = false;
}
} // namespace ORVA::KML
