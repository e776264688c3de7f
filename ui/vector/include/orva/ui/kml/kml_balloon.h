// The balloon of a KML feature: the request that travels down the feature tree, the plug-in's
// handler of linked KML, KMZ and shapefiles, and the document's balloon window with its page.
//
// Balloon texts come from documents (also downloaded ones) and are written into the page as they
// are. The page is shown with page scripts off; once the page is measured every navigation it
// starts is vetoed and goes to the handler, or else to the link opener's fixed rules.
#pragma once

#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>

#include <platform/gdi_records.h>
#include <platform/win32_codes.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ORVA
{
class CWnd;
}

namespace platform::ui
{
class CDC;
}

namespace ORVA::KML
{
class Kml;
class Feature;

// Implemented by the plug-in's object-tree manager.
class KMLFileHandler
{
public:
    virtual ~KMLFileHandler() = default;
    // True when the handler opened the link itself (".kml", ".kmz" and ".shp"; a part after "#"
    // is an anchor).
    virtual bool OpenLinkedFile(const wchar_t *address) = 0;
};

// A balloon request; only the feature named answers it.
class CBalloonInfo
{
public:
    Kml *kml = nullptr;
    CWnd *view = nullptr;
    const Feature *feature = nullptr;
    point2i screen_point{0, 0};
    KMLFileHandler *handler = nullptr;
    // The balloon points at screen_point; false when it is merely placed at the view's centre.
    bool at_point = false;
};

// The browser view of a balloon window: it shows pages with page scripts off, runs the host's own
// scripts, and tells its window when the top-level page has loaded (on_load_finished) and before
// every navigation (on_navigate, whose answer allows or vetoes it).
class balloon_browser
{
public:
    virtual ~balloon_browser() = default;
    virtual bool navigate(const wchar_t *url) = 0;
    // The file URL of the folder whose files the page may show as images; empty for none.
    virtual void set_file_image_folder(const wchar_t * /*folder_url*/) {}
    // The script's result as text, later, on the user-interface thread; false when it failed.
    using script_done = std::function<void(bool ok, const CStringW &result)>;
    virtual void run_script(const wchar_t *script, script_done done) = 0;
    // The browser's rectangle in the window's client coordinates.
    virtual void set_bounds(const platform::RECT &) {}
};

// The page's body metrics read by the measuring script.
struct balloon_metrics
{
    int scroll_width = 0;
    int scroll_height = 0;
    int content_width = 0; // widest block child laid out inline; 0 when there is none
    CStringW ready_state;
};
// Reads "scroll width,scroll height,content width,ready state"; false for any other text.
bool parse_balloon_metrics(const CStringW &text, balloon_metrics &metrics);

// The window size for a content size: never below 216 x 113, never above 1040 x 1057.
platform::SIZE balloon_window_size(int width, int height);
// The window's rectangle in the work area: above the anchor, else right of it, left of it, below
// it or centred on it, then moved and shrunk into the work area.
platform::RECT balloon_place(const platform::RECT &work, const platform::POINT &anchor,
                             const platform::SIZE &size);
// The foot's base ends and tip (the anchor) for the window, false when no edge is far enough from
// the anchor or the anchor lies in the window enlarged by 10.
bool balloon_foot_points(const platform::RECT &window, const platform::POINT &anchor,
                         platform::POINT points[3]);
// Where an anchor in a view goes when the view's client area (screen coordinates) moves or changes
// size: the view keeps its camera, whose middle stays in the middle and whose vertical angle of
// view stays, so the anchor's offset from the middle scales with the height.
platform::POINT balloon_anchor_in_view(const platform::POINT &anchor, const platform::RECT &before,
                                       const platform::RECT &after);
// The hit-test answer (HT*) of a screen point in the borderless window.
int balloon_hit_test(const platform::RECT &window, const platform::POINT &point);
// The close button in the window's client coordinates.
platform::RECT balloon_close_button(int client_width);

// The balloon's pointer: an invisible popup window owned by the view that, once shown, is the
// triangle from the balloon's edge to the anchor (its window region), filled with the balloon's
// background. It never takes the activation or a click.
class CBalloonFoot
{
public:
    CBalloonFoot() = default;
    CBalloonFoot(const CBalloonFoot &) = delete;
    CBalloonFoot &operator=(const CBalloonFoot &) = delete;
    ~CBalloonFoot() { destroy(); }

    // The window, hidden (registered plain class, no title); false without a window table.
    bool create(platform::HWND owner);
    void destroy();
    // Hidden with its points cleared.
    void reset();
    // A changed triangle: the triangle's bounding rectangle and the triangle as region, shown
    // without activation.
    void place(const platform::POINT points[3]);
    platform::HWND hwnd() const noexcept { return m_hwnd; }
    intptr_t window_message(unsigned message, uintptr_t wparam, intptr_t lparam);

    uint32_t color = 0x00FFFFFF;
    platform::POINT points[3]{};
    int cursor = platform::IDC_ARROW;

private:
    platform::HWND m_hwnd = nullptr;
};

// The balloon window of one document and the page it shows. The object lives with the document;
// hiding destroys only the window, and the page file goes with the window or the object.
class CBalloonDialog
{
public:
    CBalloonDialog();
    CBalloonDialog(const CBalloonDialog &) = delete;
    CBalloonDialog &operator=(const CBalloonDialog &) = delete;
    virtual ~CBalloonDialog();

    // Deletes the previous page and starts over with this one.
    void prepare(const pathname &page, KMLFileHandler *handler, const point2i &anchor, bool show_foot,
                 uint32_t background);
    // Creates the foot and the dialog (template 2003) on the page, both owned by the view's
    // window: starts timers 1 and 2 and navigates the browser to the page.
    virtual bool open(CWnd *owner);
    bool has_window() const noexcept { return m_has_window; }
    // Destroys the window (and its foot), when there is one, and deletes the page.
    void destroy_window();

    // --- What the window and its browser report ---------------------------------------------------
    void on_load_finished();
    // Timer 1 (every second): the ready state until the page is measured. Timer 2 (every 250 ms):
    // other_active says another window of the process is active, which hides the balloon once it
    // is shown.
    void on_timer(uintptr_t id, bool other_active = false);
    // True allows the navigation: the page's own load and "about:blank". Every other one is
    // vetoed; only one the user started with a click on a link goes on, to the handler, else (an
    // http, https or mailto address only) to the link opener. A refresh, a redirect or a frame of
    // the page goes nowhere.
    bool on_navigate(const wchar_t *url, const wchar_t *frame_url, bool user_click);
    // The folder whose files the page may show as images (the document's); empty for none.
    void set_image_folder(const pathname &folder) { m_image_folder = folder; }
    const pathname &image_folder() const noexcept { return m_image_folder; }
    void on_key_down(unsigned key);
    // The close button, in client coordinates.
    void on_mouse_move(const platform::POINT &client);
    void on_left_down(const platform::POINT &client);
    void on_left_up(const platform::POINT &client);
    void on_capture_lost();
    int hit_test(const platform::POINT &screen) const;
    // A new size of the window: its rounded shape, the browser at (8, 25) and the foot again.
    void on_size(int width, int height);

    // --- The window's state ----------------------------------------------------------------------
    const platform::RECT &window_rect() const noexcept { return m_window; }
    bool visible() const noexcept { return m_visible; }
    bool timer_running(uintptr_t id) const noexcept { return id == 1 ? m_timer1 : id == 2 && m_timer2; }
    bool foot_visible() const noexcept { return m_foot_visible; }
    const platform::POINT *foot_points() const noexcept { return m_foot; }
    bool close_hot() const noexcept { return m_close_hot; }
    bool close_pressed() const noexcept { return m_close_pressed; }
    balloon_browser *browser() const noexcept { return m_browser.get(); }
    platform::HWND hwnd() const noexcept { return m_hwnd; }
    const CBalloonFoot &foot() const noexcept { return m_foot_window; }
    // The size or move started from a hit zone and not yet ended (0: none).
    int tracking_zone() const noexcept { return m_track_zone; }
    // The owner's client area moved or changed size since the last look (every check of timer 2):
    // the anchor goes where the view now shows its point, and the balloon with it.
    void follow_view();
    // The dialog's messages: paint, size, timers, keys, activation, hit-testing, the close button
    // and moving or sizing from the frame. False leaves a message to the dialog.
    bool window_message(unsigned message, uintptr_t wparam, intptr_t lparam, intptr_t &result);

    // The measuring script: scroll size, content width and ready state as parse_balloon_metrics
    // reads them.
    static const wchar_t *measure_script();
    // The file URL the browser is given for a page or folder (bytes beyond the unreserved ones
    // percent-encoded).
    static std::wstring page_url(const pathname &path);

    const pathname &page() const noexcept { return m_page; }
    KMLFileHandler *handler() const noexcept { return m_handler; }
    const point2i &anchor() const noexcept { return m_anchor; }
    bool show_foot() const noexcept { return m_show_foot; }
    uint32_t background() const noexcept { return m_background; }
    bool laid_out() const noexcept { return m_laid_out; }
    bool placed() const noexcept { return m_placed; }
    int waiting_seconds() const noexcept { return m_waiting_seconds; }

protected:
    void delete_page();
    // The browser of a new window: the backend's view in the popup, none headless (tests give
    // a scripted one).
    virtual std::unique_ptr<balloon_browser> create_browser();
    // The work area of the monitor nearest the anchor.
    virtual platform::RECT work_area() const;
    // Applies the rectangle, the window's rounded shape and the foot's triangle to native windows.
    virtual void apply_window();
    // Opens an address the handler declined; a shell-execute result.
    virtual intptr_t open_link(const wchar_t *address);

    void stop_ready_timer();
    void draw_close_button(platform::ui::CDC &dc, int client_width) const;
    void measure(bool fallback);
    bool lay_out(const balloon_metrics &metrics, bool fallback);
    void place_foot();
    void hide() { destroy_window(); }
    // Shows the placed window: faded in over 200 ms where windows can be blended, else at once.
    void show_faded();
    // Moving or sizing from the frame (the system command of a hit zone), by the pointer.
    void start_tracking(int zone, const platform::POINT &screen);
    void track(const platform::POINT &screen);
    void end_tracking();

    std::unique_ptr<balloon_browser> m_browser;
    // The dialog on template 2003, when there is a window table (the backend gives it its native
    // form); the object stays after its window until the next one, as a procedure of it may
    // still be running when it goes.
    std::unique_ptr<class balloon_dialog_window> m_dialog;
    platform::HWND m_hwnd = nullptr;
    // The view's window and its client area on the screen when last looked at.
    platform::HWND m_owner = nullptr;
    platform::RECT m_view{0, 0, 0, 0};
    CBalloonFoot m_foot_window;
    int m_fade_alpha = 255;
    int m_track_zone = 0;
    platform::POINT m_track_from{0, 0};
    platform::RECT m_track_rect{0, 0, 0, 0};
    bool m_has_window = false;
    bool m_visible = false;
    bool m_timer1 = false;
    bool m_timer2 = false;
    bool m_close_hot = false;
    bool m_close_pressed = false;
    bool m_foot_visible = false;
    platform::RECT m_window{0, 0, 0, 0};
    platform::POINT m_foot[3]{};

    pathname m_page;
    pathname m_image_folder;
    KMLFileHandler *m_handler = nullptr;
    point2i m_anchor{0, 0};
    bool m_show_foot = false;
    uint32_t m_background = 0x00FFFFFF;
    bool m_laid_out = false;
    bool m_placed = false;
    // The browser was let go to the page: once, whatever was measured before.
    bool m_page_allowed = false;
    int m_waiting_seconds = 0;
};

// The page head of a balloon with the colours (0x00BBGGRR values) written red first, and the base
// of its relative addresses when one is given (a file URL of a folder, ending in "/").
CStringA balloon_page_head(uint32_t text_color, uint32_t background, const std::wstring &base_url = {});
} // namespace ORVA::KML
