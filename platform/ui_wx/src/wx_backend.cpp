// Native peers of the core's windows on wxWidgets (GTK 3, X11), and the bridge from the native
// event loop to the core's queue.
#include <platform/ui_wx/wx_backend.h>

#include <platform/ui/dc.h>
#include <platform/vk_keys.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/popupwin.h>
#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace platform::ui_wx
{
namespace
{
// The keys whose characters the core's loop makes from their key-downs itself; a native character
// of such a key would come twice.
bool wx_backend_core_translates(int vk)
{
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == 0x20 || vk == 0x0D || vk == 0x08 ||
           vk == 0x09 || vk == VK_ESCAPE;
}

uint16_t wx_backend_word(int v)
{
    return static_cast<uint16_t>(static_cast<int16_t>(v));
}

class wx_backend_canvas;
} // namespace

// A core window's native form: a top-level peer (frame or popup) holds a canvas of the window's
// client size; a child is a canvas inside its parent's canvas.
struct wx_backend_peer
{
    HWND window = nullptr;
    HWND parent = nullptr;
    wxWindow *top = nullptr;
    wxWindow *canvas = nullptr;
    RECT placed{0, 0, -1, -1};
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

struct wx_backend::state
{
    ui::window_table *table = nullptr;
    ui::wait_hook previous_wait;
    wxGUIEventLoop *loop = nullptr;
    std::map<HWND, wx_backend_peer> peers;
    unsigned buttons = 0;
    bool placing = false;

    void post(HWND window, unsigned message, WPARAM w, LPARAM l)
    {
        if (table != nullptr && table->exists(window))
            table->post(window, message, w, l);
    }
    unsigned mk_bits(const wxMouseState &s) const
    {
        unsigned bits = buttons;
        if (s.ShiftDown())
            bits |= MK_SHIFT;
        if (s.ControlDown())
            bits |= MK_CONTROL;
        return bits;
    }

    void sync();
    void make_peer(HWND window);
    void drop_peer(HWND window);
    void place(wx_backend_peer &p);
    void show_picture(wx_backend_peer &p);
    void apply_input_purpose(wx_backend_peer &p);
};

namespace
{
class wx_backend_canvas final : public wxWindow
{
public:
    wx_backend_canvas(wxWindow *parent, wx_backend::state &s, HWND window, const wxPoint &at,
                      const wxSize &size)
        : wxWindow(parent, wxID_ANY, at, size, wxBORDER_NONE | wxWANTS_CHARS), s(s), window(window)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &wx_backend_canvas::on_paint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent &e) { button(e, MK_LBUTTON, WM_LBUTTONDOWN, true); });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent &e) { button(e, MK_LBUTTON, WM_LBUTTONUP, false); });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent &e) { button(e, MK_LBUTTON, WM_LBUTTONDBLCLK, true); });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent &e) { button(e, MK_RBUTTON, WM_RBUTTONDOWN, true); });
        Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent &e) { button(e, MK_RBUTTON, WM_RBUTTONUP, false); });
        Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent &e) { button(e, MK_MBUTTON, WM_MBUTTONDOWN, true); });
        Bind(wxEVT_MIDDLE_UP, [this](wxMouseEvent &e) { button(e, MK_MBUTTON, WM_MBUTTONUP, false); });
        Bind(wxEVT_MOTION, &wx_backend_canvas::on_motion, this);
        Bind(wxEVT_MOUSEWHEEL, &wx_backend_canvas::on_wheel, this);
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent &e) { key(e, true); });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent &e) { key(e, false); });
        Bind(wxEVT_CHAR, &wx_backend_canvas::on_char, this);
        Bind(wxEVT_SET_FOCUS,
             [this](wxFocusEvent &e)
             {
                 ui::window_table *table = this->s.table;
                 if (table != nullptr && table->exists(this->window) && table->get_focus() != this->window)
                     table->set_focus(this->window);
                 e.Skip();
             });
    }

    std::vector<uint32_t> *pixels = nullptr;
    int width = 0, height = 0;

private:
    void on_paint(wxPaintEvent &)
    {
        wxPaintDC dc(this);
        auto *cr = static_cast<cairo_t *>(dc.GetImpl()->GetCairoContext());
        if (cr == nullptr || pixels == nullptr || pixels->empty())
            return;
        // The core's picture as it is: the same rows the headless tests read.
        cairo_surface_t *picture = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(pixels->data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
    }
    void button(wxMouseEvent &e, unsigned bit, unsigned message, bool down)
    {
        if (down)
            s.buttons |= bit;
        else
            s.buttons &= ~bit;
        if (down && !HasCapture())
            SetFocus();
        s.post(window, message, s.mk_bits(e),
               MAKELPARAM(wx_backend_word(e.GetX()), wx_backend_word(e.GetY())));
    }
    void on_motion(wxMouseEvent &e)
    {
        if (s.table == nullptr || !s.table->exists(window))
            return;
        s.table->set_cursor_pos(POINT{ClientToScreen(e.GetPosition()).x, ClientToScreen(e.GetPosition()).y});
        s.table->send(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        s.post(window, WM_MOUSEMOVE, s.mk_bits(e),
               MAKELPARAM(wx_backend_word(e.GetX()), wx_backend_word(e.GetY())));
    }
    void on_wheel(wxMouseEvent &e)
    {
        const int delta = e.GetWheelDelta() > 0 ? e.GetWheelRotation() * 120 / e.GetWheelDelta() : 0;
        if (delta == 0 || e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
            return;
        // The wheel alone carries screen coordinates.
        const wxPoint screen = ClientToScreen(e.GetPosition());
        s.post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<uint16_t>(s.mk_bits(e)), wx_backend_word(delta)),
               MAKELPARAM(wx_backend_word(screen.x), wx_backend_word(screen.y)));
    }
    void key(wxKeyEvent &e, bool down)
    {
        const int vk = virtual_key_of(e.GetRawKeyCode());
        if (vk == 0 || s.table == nullptr)
        {
            e.Skip();
            return;
        }
        s.table->set_key_state(vk, down);
        s.post(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk),
               down ? 1 : static_cast<LPARAM>(0xC0000001));
        last_vk = down ? vk : 0;
        // Skipped, so that GTK makes the character (and its input method runs).
        e.Skip();
    }
    void on_char(wxKeyEvent &e)
    {
        const wxChar c = e.GetUnicodeKey();
        if (c == WXK_NONE || wx_backend_core_translates(last_vk))
            return;
        s.post(window, WM_CHAR, static_cast<WPARAM>(c), 1);
    }

    wx_backend::state &s;
    HWND window;
    int last_vk = 0;
};
} // namespace

void wx_backend::state::make_peer(HWND window)
{
    const HWND parent = table->parent(window);
    const RECT r = table->window_rect(window);
    const wxSize size(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
    wx_backend_peer p;
    p.window = window;
    p.parent = parent;
    if (parent == nullptr)
    {
        const uint32_t style = table->style(window);
        const uint32_t ex = table->ex_style(window);
        const bool caption = (style & WS_CAPTION) == WS_CAPTION;
        if ((style & WS_POPUP) != 0 && !caption && table->owner(window) != nullptr)
        {
            // Owned popups (lists, panels, tooltips) are override-redirect.
            auto *popup = new wxPopupWindow(nullptr, wxBORDER_NONE);
            popup->SetPosition(wxPoint(r.left, r.top));
            popup->SetClientSize(size);
            p.top = popup;
        }
        else
        {
            long frame_style = 0;
            if (caption)
                frame_style |= wxCAPTION;
            if ((style & WS_SYSMENU) != 0)
                frame_style |= wxSYSTEM_MENU | wxCLOSE_BOX;
            if ((style & WS_THICKFRAME) != 0)
                frame_style |= wxRESIZE_BORDER;
            if ((ex & WS_EX_TOOLWINDOW) != 0)
                frame_style |= wxFRAME_TOOL_WINDOW;
            if (!caption)
                frame_style |= wxBORDER_NONE;
            auto *frame = new wxFrame(nullptr, wxID_ANY, wxString(table->stored_text(window).c_str()),
                                      wxPoint(r.left, r.top), wxDefaultSize, frame_style);
            frame->SetClientSize(size);
            frame->Bind(wxEVT_CLOSE_WINDOW,
                        [this, window](wxCloseEvent &e)
                        {
                            // The window manager's close is the core's WM_CLOSE; the core decides.
                            if (e.CanVeto())
                                e.Veto();
                            post(window, WM_CLOSE, 0, 0);
                        });
            p.top = frame;
        }
        auto *canvas = new wx_backend_canvas(p.top, *this, window, wxPoint(0, 0), size);
        p.canvas = canvas;
        p.top->Show();
    }
    else
    {
        const auto host = peers.find(parent);
        if (host == peers.end())
            return;
        p.canvas = new wx_backend_canvas(host->second.canvas, *this, window, wxPoint(r.left, r.top), size);
        p.canvas->Show();
    }
    p.placed = r;
    peers.emplace(window, std::move(p));
    // The first picture comes from the core's paint.
    table->invalidate(window);
}

void wx_backend::state::drop_peer(HWND window)
{
    const auto it = peers.find(window);
    if (it == peers.end())
        return;
    // Children first: their native windows go with their parent's.
    std::vector<HWND> children;
    for (const auto &[w, p] : peers)
        if (p.parent == window)
            children.push_back(w);
    for (HWND child : children)
        drop_peer(child);
    wx_backend_peer &p = peers.at(window);
    if (p.top != nullptr)
        p.top->Destroy();
    else if (p.canvas != nullptr)
        p.canvas->Destroy();
    peers.erase(window);
}

void wx_backend::state::place(wx_backend_peer &p)
{
    const RECT r = table->window_rect(p.window);
    if (std::memcmp(&r, &p.placed, sizeof r) == 0)
        return;
    p.placed = r;
    const wxSize size(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
    placing = true;
    if (p.top != nullptr)
    {
        p.top->SetPosition(wxPoint(r.left, r.top));
        p.top->SetClientSize(size);
        p.canvas->SetSize(0, 0, size.x, size.y);
    }
    else
        p.canvas->SetSize(r.left, r.top, size.x, size.y);
    placing = false;
}

void wx_backend::state::show_picture(wx_backend_peer &p)
{
    ui::CBitmap *picture = ui::window_picture(p.window);
    if (picture == nullptr)
        return;
    const ui::CSize size = picture->GetBitmapDimension();
    // The picture is copied through a top-down DIB of ours, whose rows Cairo shows as they are.
    ui::dib_layout layout;
    layout.width = size.cx;
    layout.height = size.cy;
    layout.bits_per_pixel = 32;
    layout.bottom_up = false;
    ui::CBitmap copy;
    void *bits = nullptr;
    if (!copy.CreateDIB(layout, nullptr, &bits) || bits == nullptr)
        return;
    ui::CDC from, to;
    if (!from.CreateWindowDC(p.window) || !to.CreateCompatibleDC(nullptr))
        return;
    ui::CBitmap *old = to.SelectObject(&copy);
    to.BitBlt(0, 0, size.cx, size.cy, &from, 0, 0, ui::SRCCOPY);
    ui::GdiFlush();
    to.SelectObject(old);
    const auto *rows = static_cast<const uint32_t *>(bits);
    const size_t count = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
    if (p.width == size.cx && p.height == size.cy && std::equal(rows, rows + count, p.pixels.begin()))
        return;
    p.pixels.assign(rows, rows + count);
    p.width = size.cx;
    p.height = size.cy;
    auto *canvas = static_cast<wx_backend_canvas *>(p.canvas);
    canvas->pixels = &p.pixels;
    canvas->width = p.width;
    canvas->height = p.height;
    canvas->Refresh(false);
}

void wx_backend::state::sync()
{
    if (table == nullptr)
        return;
    std::vector<HWND> gone;
    for (const auto &[w, p] : peers)
        if (!table->exists(w) || table->is_dead(w) || !table->is_visible(w) || table->parent(w) != p.parent)
            gone.push_back(w);
    for (HWND w : gone)
        drop_peer(w);
    // Top down, so that a child's parent has its canvas first.
    std::vector<HWND> next = table->top_level_windows();
    while (!next.empty())
    {
        std::vector<HWND> deeper;
        for (HWND w : next)
        {
            if (!table->is_visible(w))
                continue;
            if (peers.find(w) == peers.end())
                make_peer(w);
            const auto it = peers.find(w);
            if (it == peers.end())
                continue;
            place(it->second);
            show_picture(it->second);
            apply_input_purpose(it->second);
            for (HWND child : table->children(w))
                deeper.push_back(child);
        }
        next = std::move(deeper);
    }
}

namespace
{
GtkIMContext *wx_backend_im_context(const wx_backend_peer &p)
{
    return p.canvas != nullptr ? p.canvas->m_imContext : nullptr;
}
} // namespace

// A window without an input-method context takes no composed text: the input method (an on-screen
// keyboard, for one) is asked for digits instead.
void wx_backend::state::apply_input_purpose(wx_backend_peer &p)
{
    GtkIMContext *im = wx_backend_im_context(p);
    if (im == nullptr)
        return;
    const GtkInputPurpose wanted =
        table->input_context(p.window) == nullptr ? GTK_INPUT_PURPOSE_DIGITS : GTK_INPUT_PURPOSE_FREE_FORM;
    GtkInputPurpose now = GTK_INPUT_PURPOSE_FREE_FORM;
    g_object_get(im, "input-purpose", &now, nullptr);
    if (now != wanted)
        g_object_set(im, "input-purpose", wanted, nullptr);
}

wx_backend::wx_backend() : m(std::make_unique<state>()) {}

std::unique_ptr<wx_backend> wx_backend::start()
{
    // Pixels are the core's pixels, and windows are X windows (XWayland on a Wayland desktop).
    ::setenv("GDK_SCALE", "1", 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    Display *probe = XOpenDisplay(nullptr);
    if (probe == nullptr)
        return nullptr;
    XCloseDisplay(probe);
    wxApp::SetInstance(new wxApp());
    static char program[] = "orva";
    static char *arguments[] = {program, nullptr};
    int count = 1;
    if (!wxEntryStart(count, arguments))
        return nullptr;
    delete wxLog::SetActiveTarget(new wxLogStderr());
    std::unique_ptr<wx_backend> backend(new wx_backend());
    backend->m->loop = new wxGUIEventLoop();
    wxEventLoopBase::SetActive(backend->m->loop);
    return backend;
}

wx_backend::~wx_backend()
{
    uninstall();
    if (wxTheApp != nullptr)
        wxTheApp->ProcessIdle();
    wxEventLoopBase::SetActive(nullptr);
    delete m->loop;
    wxEntryCleanup();
}

void wx_backend::install(ui::window_table &table)
{
    uninstall();
    m->table = &table;
    m->previous_wait = table.set_wait_hook(
        [this]
        {
            if (m->previous_wait && m->previous_wait())
                return true;
            // Short waits, so that messages posted from other threads and due timers come soon.
            pump(10);
            return true;
        });
}

void wx_backend::uninstall()
{
    if (m->table == nullptr)
        return;
    std::vector<HWND> tops;
    for (const auto &[w, p] : m->peers)
        if (p.parent == nullptr || m->peers.find(p.parent) == m->peers.end())
            tops.push_back(w);
    for (HWND w : tops)
        m->drop_peer(w);
    if (wxTheApp != nullptr)
        wxTheApp->ProcessIdle();
    m->table->set_wait_hook(std::move(m->previous_wait));
    m->previous_wait = nullptr;
    m->table = nullptr;
}

void wx_backend::pump(int timeout_ms)
{
    m->sync();
    if (m->loop->Pending())
    {
        while (m->loop->Pending())
            m->loop->Dispatch();
    }
    else if (timeout_ms > 0)
        m->loop->DispatchTimeout(static_cast<unsigned long>(timeout_ms));
    // Objects whose deletion the toolkit put off.
    wxTheApp->ProcessIdle();
    m->sync();
}

void *wx_backend::native_display() const
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

unsigned long wx_backend::native_window(HWND window) const
{
    const auto it = m->peers.find(window);
    if (it == m->peers.end())
        return 0;
    GtkWidget *widget = it->second.canvas->GetHandle();
    GdkWindow *native = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (native == nullptr || !gdk_window_ensure_native(native))
        return 0;
    return gdk_x11_window_get_xid(native);
}

bool wx_backend::has_peer(HWND window) const
{
    return m->peers.find(window) != m->peers.end();
}

bool wx_backend::digits_only(HWND window) const
{
    const auto it = m->peers.find(window);
    GtkIMContext *im = it != m->peers.end() ? wx_backend_im_context(it->second) : nullptr;
    if (im == nullptr)
        return false;
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    g_object_get(im, "input-purpose", &purpose, nullptr);
    return purpose == GTK_INPUT_PURPOSE_DIGITS;
}
} // namespace platform::ui_wx
