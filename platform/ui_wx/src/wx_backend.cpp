// Native peers of the core's windows on wxWidgets (GTK 3, X11), and the bridge from the native
// event loop to the core's queue.
#include "wx_internal.h"

#include <platform/binary_resources.h>
#include <platform/font_faces.h>
#include <platform/ui/controls.h>
#include <platform/ui/dc.h>
#include <platform/vk_keys.h>

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/nonownedwnd.h>
#include <wx/popupwin.h>
#include <wx/region.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr uint16_t wx_backend_rt_cursor = 1;

// Files dropped on a top-level window: the toolkit decodes the text/uri-list to local paths, the
// core window gets them as WM_DROPFILES when it accepts files. Nothing of the files is opened here.
class wx_backend_file_drop final : public wxFileDropTarget
{
public:
    explicit wx_backend_file_drop(HWND window) : m_window(window) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString &names) override
    {
        ui::window_table *table = ui::window_table::current();
        if (table == nullptr || !table->exists(m_window) ||
            (table->ex_style(m_window) & WS_EX_ACCEPTFILES) == 0)
            return false;
        ui::drop_tag drop;
        for (const wxString &name : names)
            drop.paths.push_back(name.ToStdWstring());
        if (drop.paths.empty())
            return false;
        table->send(m_window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
        return true;
    }

private:
    HWND m_window;
};

// The standard cursors of the platform's numbering.
wxStockCursor wx_backend_stock_cursor(int id)
{
    switch (id)
    {
    case IDC_ARROW:
        return wxCURSOR_ARROW;
    case IDC_IBEAM:
        return wxCURSOR_IBEAM;
    case 32514: // wait
        return wxCURSOR_WAIT;
    case 32515: // cross
        return wxCURSOR_CROSS;
    case 32642: // size north-west to south-east
        return wxCURSOR_SIZENWSE;
    case 32643:
        return wxCURSOR_SIZENESW;
    case 32644:
        return wxCURSOR_SIZEWE;
    case 32645:
        return wxCURSOR_SIZENS;
    case 32646:
        return wxCURSOR_SIZING;
    case 32648:
        return wxCURSOR_NO_ENTRY;
    case 32649:
        return wxCURSOR_HAND;
    case 32650:
        return wxCURSOR_ARROWWAIT;
    default:
        return wxCURSOR_NONE;
    }
}

// A window the core draws itself: its paint shows the core's picture of the window, and its input
// becomes the core's messages.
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
        Bind(wxEVT_RIGHT_DCLICK, [this](wxMouseEvent &e) { button(e, MK_RBUTTON, WM_RBUTTONDBLCLK, true); });
        Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent &e) { button(e, MK_MBUTTON, WM_MBUTTONDOWN, true); });
        Bind(wxEVT_MIDDLE_UP, [this](wxMouseEvent &e) { button(e, MK_MBUTTON, WM_MBUTTONUP, false); });
        Bind(wxEVT_MOTION, &wx_backend_canvas::on_motion, this);
        Bind(wxEVT_LEAVE_WINDOW, &wx_backend_canvas::on_leave, this);
        Bind(wxEVT_MOUSEWHEEL, &wx_backend_canvas::on_wheel, this);
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent &e) { key(e, true); });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent &e) { key(e, false); });
        Bind(wxEVT_CHAR, &wx_backend_canvas::on_char, this);
        Bind(wxEVT_SET_FOCUS,
             [this](wxFocusEvent &e)
             {
                 this->s.focus_in(this->window);
                 e.Skip();
             });
        Bind(wxEVT_KILL_FOCUS,
             [this](wxFocusEvent &e)
             {
                 this->s.focus_out(this->window, e.GetWindow());
                 e.Skip();
             });
        Bind(wxEVT_MOUSE_CAPTURE_LOST,
             [this](wxMouseCaptureLostEvent &)
             {
                 // The grab went elsewhere (another program, the window manager): the core's
                 // capture ends with WM_CAPTURECHANGED.
                 if (this->s.table != nullptr && this->s.table->get_capture() == this->window)
                     this->s.table->release_capture();
             });
    }

    // The copy of the core's picture it shows, its own: a canvas whose deletion the toolkit puts
    // off may still paint after its peer went.
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ui::picture_version version;

private:
    void on_paint(wxPaintEvent &)
    {
        wxPaintDC dc(this);
        auto *cr = static_cast<cairo_t *>(dc.GetImpl()->GetCairoContext());
        if (cr == nullptr || pixels.empty())
            return;
        // The core's picture as it is: the same rows the headless tests read.
        cairo_surface_t *picture = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char *>(pixels.data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
    }
    unsigned mk_bits(const wxMouseState &e) const
    {
        unsigned bits = s.buttons;
        if (e.ShiftDown())
            bits |= MK_SHIFT;
        if (e.ControlDown())
            bits |= MK_CONTROL;
        return bits;
    }
    void button(wxMouseEvent &e, unsigned bit, unsigned message, bool down)
    {
        if (down)
            s.buttons |= bit;
        else
            s.buttons &= ~bit;
        if (down && !HasCapture() && takes_focus_on(message))
        {
            SetFocus();
            s.focus_in(window, true);
        }
        s.post(window, message, mk_bits(e), MAKELPARAM(wx_backend_word(e.GetX()), wx_backend_word(e.GetY())));
    }
    // As on the platform, a child window is asked first whether the click activates it: one that
    // answers no (a toolbar) leaves the keyboard focus where it was, with the view.
    bool takes_focus_on(unsigned message) const
    {
        if (s.table == nullptr || !s.table->exists(window) || (s.table->style(window) & WS_CHILD) == 0)
            return true;
        const LRESULT answer = s.table->send(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(s.table->root(window)),
                                             MAKELPARAM(HTCLIENT, message));
        return answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT;
    }
    void on_motion(wxMouseEvent &e)
    {
        if (s.table == nullptr || !s.table->exists(window))
            return;
        const wxPoint screen = ClientToScreen(e.GetPosition());
        s.table->set_cursor_pos(POINT{screen.x, screen.y});
        // The window under the pointer chooses the cursor, as the platform asks it to.
        s.table->send(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        s.post(window, WM_MOUSEMOVE, mk_bits(e),
               MAKELPARAM(wx_backend_word(e.GetX()), wx_backend_word(e.GetY())));
    }
    void on_leave(wxMouseEvent &e)
    {
        e.Skip();
        // A leave the core has not seen yet (the pointer left for no window of ours) ends the
        // tracking here.
        if (s.table != nullptr && s.table->mouse_leave_tracked() == window)
        {
            ui::TRACKMOUSEEVENT cancel;
            cancel.dwFlags = TME_LEAVE | TME_CANCEL;
            cancel.hwndTrack = window;
            s.table->track_mouse_event(cancel);
            s.post(window, WM_MOUSELEAVE, 0, 0);
        }
    }
    void on_wheel(wxMouseEvent &e)
    {
        const int delta = e.GetWheelDelta() > 0 ? e.GetWheelRotation() * 120 / e.GetWheelDelta() : 0;
        if (delta == 0 || e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
            return;
        // The wheel alone carries screen coordinates.
        const wxPoint screen = ClientToScreen(e.GetPosition());
        s.post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<uint16_t>(mk_bits(e)), wx_backend_word(delta)),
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
        // The key's state changes when the core takes this message from its queue, not now: keys
        // that come faster than the core handles them (Ctrl let go before its Z is handled) keep
        // their order.
        s.post(s.key_target(window), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk),
               down ? 1 : static_cast<LPARAM>(0xC0000001));
        last_vk = down ? vk : 0;
        // Skipped, so that GTK makes the character (and its input method runs).
        e.Skip();
    }
    void on_char(wxKeyEvent &e)
    {
        // Alt with a letter is the menu bar's access key, which the toolkit finds once the
        // character is left to it.
        if (e.AltDown() && !e.ControlDown())
        {
            e.Skip();
            return;
        }
        const wxChar c = e.GetUnicodeKey();
        if (c == WXK_NONE || wx_backend_core_translates(last_vk))
            return;
        s.post(s.key_target(window), WM_CHAR, static_cast<WPARAM>(c), 1);
    }

    wx_backend::state &s;
    HWND window;
    int last_vk = 0;
};

// The frame's offset from its outer position to its client area's (the decoration): borders on
// the sides and the bottom alike, the caption on top. Nothing without a window manager.
wxPoint wx_backend_frame_offset(const wx_backend_peer &p)
{
    if (p.top == nullptr)
        return wxPoint(0, 0);
    const wxSize outer = p.top->GetSize(), client = p.top->GetClientSize();
    const int side = std::max((outer.x - client.x) / 2, 0);
    return wxPoint(side, std::max(outer.y - client.y - side, 0));
}

bool wx_backend_mapped(wxWindow *w)
{
    return w != nullptr && w->GetHandle() != nullptr && gtk_widget_get_mapped(w->GetHandle());
}

// Only the windows that come and go with a click or a key (lists, popup panels, tooltips) are
// popups of their own that the window manager never sees. An owned window without a caption is
// otherwise a dialog (a progress box, the about box, a balloon: the dialog class) or a floating
// tool window (a pane), which the window manager stacks, focuses and keeps above its owner. A
// balloon is activated as it shows and by a click into its page, as on the platform: a window the
// window manager never focuses would leave its keys (Escape) with the view.
bool wx_backend_true_popup(const ui::window_table &table, HWND window)
{
    const uint32_t style = table.style(window);
    if ((style & WS_POPUP) == 0 || (style & WS_CAPTION) == WS_CAPTION || table.owner(window) == nullptr)
        return false;
    if (table.class_name(window) == ui::TOOLTIPS_CLASS)
        return true;
    const uint32_t ex = table.ex_style(window);
    if ((ex & WS_EX_TOOLWINDOW) != 0)
        return false;
    return table.class_name(window) != ui::DIALOG_CLASS;
}
} // namespace

wxString wx_text(const std::wstring &text)
{
    return wxString(text.c_str());
}

std::wstring wx_wide(const wxString &text)
{
    return text.ToStdWstring();
}

wxFont wx_font_of(HFONT font)
{
    ui::CFont *f = ui::CFont::FromHandle(static_cast<ui::HGDIOBJ>(font));
    ui::LOGFONTW request{};
    if (f == nullptr || !f->GetLogFont(&request))
        return wxNullFont;
    const std::wstring face(request.lfFaceName);
    const char *family = platform::aliased_family(face);
    const std::string family_name =
        family != nullptr ? std::string(family) : std::string(wx_text(face).utf8_str());
    const int weight = request.lfWeight > 0 ? static_cast<int>(request.lfWeight) : 400;
    if (request.lfHeight > 0)
    {
        // A cell height: the toolkit finds the size whose line is that high.
        wxFontInfo info(wxSize(0, static_cast<int>(request.lfHeight)));
        info.FaceName(wxString::FromUTF8(family_name)).Weight(weight).Italic(request.lfItalic != 0);
        info.Underlined(request.lfUnderline != 0).Strikethrough(request.lfStrikeOut != 0);
        return wxFont(info);
    }
    // A character height (or the default 12): the em at that many pixels, as the drawing context
    // asks Pango for it. The toolkit styles widgets by points, so the pixels become points at the
    // resolution GTK renders with.
    const int pixels = request.lfHeight < 0 ? -static_cast<int>(request.lfHeight) : 12;
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    if (dpi <= 0)
        dpi = 96;
    wxFontInfo info(static_cast<float>(pixels * 72.0 / dpi));
    info.FaceName(wxString::FromUTF8(family_name)).Weight(weight).Italic(request.lfItalic != 0);
    info.Underlined(request.lfUnderline != 0).Strikethrough(request.lfStrikeOut != 0);
    return wxFont(info);
}

wx_backend_peer *wx_backend::state::peer_of(HWND window)
{
    const auto it = peers.find(window);
    return it == peers.end() ? nullptr : &it->second;
}

wx_backend_peer *wx_backend::state::host_of(HWND window, wxPoint &offset)
{
    // Native widgets hold no children of their own: a child of a control (a page on a tab
    // control) lives in the nearest canvas above it, moved by the controls in between.
    offset = wxPoint(0, 0);
    for (HWND up = table->parent(window); up != nullptr; up = table->parent(up))
    {
        wx_backend_peer *p = peer_of(up);
        if (p == nullptr)
            return nullptr;
        if (p->canvas)
            return p;
        if (p->binder && p->binder->owns_children())
            return nullptr;
        const RECT r = table->window_rect(up);
        offset += wxPoint(r.left, r.top);
    }
    return nullptr;
}

wxWindow *wx_backend::state::owner_widget(HWND owner)
{
    if (owner == nullptr || table == nullptr)
        return nullptr;
    wx_backend_peer *p = peer_of(table->root(owner));
    return p != nullptr ? p->top : nullptr;
}

void wx_backend::state::focus_in(HWND window, bool clicked)
{
    if (table == nullptr || !table->exists(window))
        return;
    focus_pushed = window;
    // A popup takes no keyboard focus of its own: when an active one shows (a popup panel), the
    // toolkit hands the focus back to its owner's frame, which had it all along. Only a click
    // there makes the owner active again.
    const HWND root = table->root(window);
    clicked = clicked || wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY);
    if (!clicked)
    {
        for (HWND up = table->active_window(); up != nullptr && up != root; up = table->owner(up))
            if (const HWND owner = table->owner(up); owner != nullptr && table->root(owner) == root)
                return;
    }
    // A click activates the window's frame even where its focus already was.
    else if (table->active_window() != root)
        table->set_active_window(root);
    if (table->get_focus() != window)
        table->set_focus(window);
}

HWND wx_backend::state::key_target(HWND window) const
{
    const HWND focus = table != nullptr ? table->get_focus() : nullptr;
    if (focus == nullptr || focus == window || !table->exists(focus) || !table->exists(window))
        return window;
    // Up the chain of owned popups from the focus (a list may open from a panel) to the frame.
    const HWND root = table->root(window);
    HWND popup = table->root(focus);
    if (popup == root)
        return window;
    while (popup != root && (table->style(popup) & WS_POPUP) != 0 && table->owner(popup) != nullptr)
        popup = table->root(table->owner(popup));
    return popup == root ? focus : window;
}

void wx_backend::state::focus_out(HWND window, wxWindow *to)
{
    // Focus that goes to another program (no window of ours gets it) leaves the core's windows.
    if (to == nullptr && table != nullptr && table->get_focus() == window && pushing == 0)
    {
        focus_pushed = nullptr;
        table->set_focus(nullptr);
    }
}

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
        if (wx_backend_true_popup(*table, window))
        {
            // Owned popups (lists, panels, tooltips) are override-redirect. They have no native
            // parent: the core decides when they go, not the toolkit with their owner's frame.
            auto *popup = new wxPopupWindow(nullptr, wxBORDER_NONE);
            popup->SetPosition(wxPoint(r.left, r.top));
            popup->SetClientSize(size);
            p.top = popup;
            // A tip laid over what it explains takes no input: the pointer goes on acting on the
            // window below, which decides when the tip goes.
            if (table->class_name(window) == ui::TOOLTIPS_CLASS)
            {
                gtk_widget_realize(popup->GetHandle());
                if (GdkWindow *native = gtk_widget_get_window(popup->GetHandle()))
                {
                    cairo_region_t *nothing = cairo_region_create();
                    gdk_window_input_shape_combine_region(native, nothing, 0, 0);
                    cairo_region_destroy(nothing);
                }
            }
        }
        else
        {
            long frame_style = 0;
            if (caption)
                frame_style |= wxCAPTION;
            if ((style & WS_SYSMENU) != 0)
                frame_style |= wxSYSTEM_MENU | wxCLOSE_BOX;
            if ((style & WS_THICKFRAME) != 0)
                frame_style |= wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX;
            if ((ex & WS_EX_TOOLWINDOW) != 0)
                frame_style |= wxFRAME_TOOL_WINDOW;
            if (!caption)
                frame_style |= wxBORDER_NONE;
            auto *frame = new wxFrame(nullptr, wxID_ANY, wx_text(table->stored_text(window)),
                                      wxPoint(r.left, r.top), wxDefaultSize, frame_style);
            frame->SetClientSize(size);
            frame->Bind(wxEVT_CLOSE_WINDOW,
                        [this, window](wxCloseEvent &e)
                        {
                            // The window manager's close is the system menu's Close, as on the
                            // window's own title bar: the core decides (and may ask first).
                            if (e.CanVeto())
                                e.Veto();
                            post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                        });
            // Moves and sizes made by the window manager or the user are the core's.
            auto reported_place = [this, window]
            {
                wx_backend_peer *q = peer_of(window);
                if (placing || q == nullptr || table == nullptr || !table->exists(window) ||
                    q->client == nullptr || !wx_backend_mapped(q->top))
                    return;
                // Where the client area is on the screen, asked of the X server: the toolkit's
                // own frame position is the one of its last configure event, which may predate
                // the window manager's frame (then it is the client window's, and adding the
                // decoration puts the client a caption's height too low). The core's client is
                // the toolkit's client window, below a frame's menu bar: its offset in the
                // top-level window is the toolkit's layout, always current.
                wxPoint at = q->top->ClientToScreen(wxPoint(0, 0));
                GtkWidget *const top_widget = q->top->GetHandle();
                int dx = 0, dy = 0;
                if (q->client->GetHandle() != nullptr && gtk_widget_get_window(top_widget) != nullptr &&
                    gtk_widget_translate_coordinates(q->client->GetHandle(), top_widget, 0, 0, &dx, &dy))
                {
                    int ox = 0, oy = 0;
                    gdk_window_get_origin(gtk_widget_get_window(top_widget), &ox, &oy);
                    at = wxPoint(ox + dx, oy + dy);
                }
                const wxSize client = q->top->GetClientSize();
                const RECT now{at.x, at.y, at.x + client.x, at.y + client.y};
                if (std::memcmp(&now, &q->placed, sizeof now) == 0)
                    return;
                q->placed = now;
                placing = true;
                q->client->SetSize(0, 0, client.x, client.y);
                table->set_window_pos(window, nullptr, now.left, now.top, client.x, client.y,
                                      SWP_NOZORDER | SWP_NOACTIVATE);
                placing = false;
            };
            auto reported = [reported_place](wxEvent &e)
            {
                e.Skip();
                reported_place();
            };
            frame->Bind(wxEVT_SIZE, reported);
            frame->Bind(wxEVT_MOVE, reported);
            // The window manager's own configure notice, once it has framed the window, moves the
            // client area by the decoration without a move of the toolkit's frame position, which
            // sends no wx event: it is watched for as well. So is the frame's layout, which moves
            // the client below a menu bar or toolbar added after the frame was placed.
            g_signal_connect_data(
                frame->GetHandle(), "configure-event",
                G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer data) -> gboolean
                           {
                               (*static_cast<std::function<void()> *>(data))();
                               return FALSE;
                           }),
                new std::function<void()>(reported_place),
                [](gpointer data, GClosure *) { delete static_cast<std::function<void()> *>(data); },
                G_CONNECT_AFTER);
            g_signal_connect_data(
                frame->GetHandle(), "size-allocate",
                G_CALLBACK(+[](GtkWidget *, GdkRectangle *, gpointer data)
                           { (*static_cast<std::function<void()> *>(data))(); }),
                new std::function<void()>(reported_place),
                [](gpointer data, GClosure *) { delete static_cast<std::function<void()> *>(data); },
                G_CONNECT_AFTER);
            // An owned window (a dialog, also one without a caption, or a floating pane) stays
            // above its owner, as the window manager keeps a transient window above the one it
            // is for; it is not the toolkit's child, so the core alone decides when it goes. The
            // window manager manages it (focus, stacking, its questions above it) as the dialog
            // or tool window it is.
            if (const HWND owner = table->owner(window); owner != nullptr)
            {
                if ((ex & WS_EX_TOOLWINDOW) == 0)
                    gtk_window_set_type_hint(GTK_WINDOW(frame->GetHandle()), GDK_WINDOW_TYPE_HINT_DIALOG);
                gtk_window_set_skip_taskbar_hint(GTK_WINDOW(frame->GetHandle()), TRUE);
                if (wx_backend_peer *above = peer_of(table->root(owner));
                    above != nullptr && above->top != nullptr)
                    gtk_window_set_transient_for(GTK_WINDOW(frame->GetHandle()),
                                                 GTK_WINDOW(above->top->GetHandle()));
            }
            p.top = frame;
        }
        p.client = new wx_backend_canvas(p.top, *this, window, wxPoint(0, 0), size);
        p.canvas = true;
        if (dynamic_cast<wxFrame *>(p.top) != nullptr)
            p.client->SetDropTarget(new wx_backend_file_drop(window));
    }
    else
    {
        wxPoint offset;
        wx_backend_peer *host = host_of(window, offset);
        if (host == nullptr)
            return;
        p.offset = offset;
        const wxRect at(r.left + offset.x, r.top + offset.y, size.x, size.y);
        p.binder = wx_make_binder(*this, window, host->client, at);
        if (p.binder)
        {
            p.client = p.binder->widget;
            p.client->SetSize(at.x, at.y, p.binder->fitted(size).x, p.binder->fitted(size).y);
        }
        else
        {
            p.client = new wx_backend_canvas(host->client, *this, window, at.GetPosition(), size);
            p.canvas = true;
        }
    }
    p.placed = r;
    p.enabled = table->is_enabled(window);
    p.client->Enable(p.enabled);
    auto placed = peers.emplace(window, std::move(p));
    wx_backend_peer &made = placed.first->second;
    refresh(made);
    // A kept window made while invisible stays hidden until the core shows it.
    if (made.top != nullptr)
        made.top->Show(table->is_visible(window));
    else
        made.client->Show((table->style(window) & WS_VISIBLE) != 0);
    // The first picture comes from the core's paint.
    if (made.canvas)
        table->invalidate(window);
}

wx_backend_peer *wx_backend::state::kept_peer(HWND window)
{
    if (table == nullptr || !table->exists(window))
        return nullptr;
    if (const HWND parent = table->parent(window); parent != nullptr && kept_peer(parent) == nullptr)
        return nullptr;
    if (peer_of(window) == nullptr)
        make_peer(window);
    wx_backend_peer *p = peer_of(window);
    if (p != nullptr)
        p->keep = true;
    return p;
}

void wx_backend::state::drop_peer(HWND window)
{
    if (peer_of(window) == nullptr)
        return;
    // Children first: their native windows go with their parent's.
    std::vector<HWND> children;
    for (const auto &[w, p] : peers)
        if (p.parent == window)
            children.push_back(w);
    for (HWND child : children)
        drop_peer(child);
    wx_backend_peer &p = peers.at(window);
    // The grab goes before the window, or GTK keeps the pointer.
    if (p.grabbed)
    {
        if (GdkDisplay *display = gdk_display_get_default())
            gdk_seat_ungrab(gdk_display_get_default_seat(display));
        p.grabbed = false;
    }
    if (p.client != nullptr && p.client->HasCapture())
        p.client->ReleaseMouse();
    if (p.gl_window != 0)
        XDestroyWindow(gdk_x11_display_get_xdisplay(gdk_display_get_default()), p.gl_window);
    if (focus_pushed == window)
        focus_pushed = nullptr;
    ++pushing;
    if (p.top != nullptr)
        p.top->Destroy();
    else if (p.client != nullptr)
    {
        // A child goes at once, with its pending calls, while its binder still answers them.
        p.client->DeletePendingEvents();
        delete p.client;
    }
    p.binder.reset();
    --pushing;
    peers.erase(window);
}

void wx_backend::state::place(wx_backend_peer &p)
{
    const RECT r = table->window_rect(p.window);
    wxPoint offset;
    if (p.top == nullptr)
        host_of(p.window, offset);
    if (std::memcmp(&r, &p.placed, sizeof r) == 0 && offset == p.offset)
        return;
    p.placed = r;
    p.offset = offset;
    const wxSize size(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
    placing = true;
    if (p.top != nullptr)
    {
        // The core's rectangle is the client area's; the toolkit places the frame around it.
        const wxPoint offset = wx_backend_frame_offset(p);
        wxPoint at = wxPoint(r.left, r.top) - offset;
        wxSize client = size;
        // A frame's menu bar sits above its client area, so a client at the top of the screen
        // (a maximised frame with no window manager to place it) would put the bar above the
        // screen: the frame is kept on its screen and the core learns where its client went.
        if (dynamic_cast<wxFrame *>(p.top) != nullptr)
        {
            const int display = wxDisplay::GetFromPoint(wxPoint(r.left + size.x / 2, r.top + size.y / 2));
            const wxRect area =
                wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
            if (at.y < area.y || at.x < area.x)
            {
                at.x = std::max(at.x, area.x);
                at.y = std::max(at.y, area.y);
                client.x = std::max(std::min(client.x, area.GetRight() + 1 - at.x - offset.x), 1);
                client.y = std::max(std::min(client.y, area.GetBottom() + 1 - at.y - offset.y), 1);
            }
        }
        p.top->SetPosition(at);
        p.top->SetClientSize(client);
        p.client->SetSize(0, 0, client.x, client.y);
        const wxPoint placed_at = at + offset;
        if (placed_at != wxPoint(r.left, r.top) || client != size)
        {
            p.placed = RECT{placed_at.x, placed_at.y, placed_at.x + client.x, placed_at.y + client.y};
            table->set_window_pos(p.window, nullptr, placed_at.x, placed_at.y, client.x, client.y,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    else
    {
        const wxSize fitted = p.binder ? p.binder->fitted(size) : size;
        p.client->SetSize(r.left + offset.x, r.top + offset.y, fitted.x, fitted.y);
    }
    if (p.gl_window != 0)
        XResizeWindow(gdk_x11_display_get_xdisplay(gdk_display_get_default()), p.gl_window,
                      static_cast<unsigned>(size.x), static_cast<unsigned>(size.y));
    placing = false;
}

namespace
{
// The window's icons (WM_SETICON) as the native window's: the window manager picks the size it
// shows from the set.
void wx_backend_push_icons(ui::window_table &table, wx_backend_peer &p)
{
    auto *frame = dynamic_cast<wxTopLevelWindow *>(p.top);
    void *const icons[2] = {table.window_icon(p.window, false), table.window_icon(p.window, true)};
    if (frame == nullptr || (icons[0] == p.icons[0] && icons[1] == p.icons[1]))
        return;
    p.icons[0] = icons[0];
    p.icons[1] = icons[1];
    wxIconBundle bundle;
    for (void *icon : icons)
    {
        std::vector<uint32_t> argb;
        ui::CSize size;
        if (icon == nullptr || !ui::icon_pixels(icon, argb, size) || size.cx <= 0 || size.cy <= 0)
            continue;
        wxImage picture(size.cx, size.cy);
        picture.InitAlpha();
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
            {
                const uint32_t c =
                    argb[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)];
                picture.SetRGB(x, y, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
                picture.SetAlpha(x, y, static_cast<unsigned char>(c >> 24));
            }
        wxIcon native;
        native.CopyFromBitmap(wxBitmap(picture));
        bundle.AddIcon(native);
    }
    frame->SetIcons(bundle);
}
} // namespace

// Enable state, font, caption and the model's state, as the core has them now.
void wx_backend::state::refresh(wx_backend_peer &p)
{
    ++pushing;
    const bool enabled = table->is_enabled(p.window);
    if (enabled != p.enabled)
    {
        p.enabled = enabled;
        p.client->Enable(enabled);
        // GTK takes the keys' widget from a window it disables (a popup panel while its own
        // sub-panel runs): enabled again, the popup's keys go to its canvas again, which its
        // grab sends them to, and not to the popup's bare native window.
        if (enabled && dynamic_cast<wxPopupWindow *>(p.top) != nullptr)
            gtk_window_set_focus(GTK_WINDOW(p.top->GetHandle()), p.client->GetConnectWidget());
    }
    const HFONT font = table->stored_font(p.window);
    if (font != p.font && !p.canvas)
    {
        p.font = font;
        const wxFont native = font != nullptr ? wx_font_of(font) : wxNullFont;
        p.client->SetFont(native.IsOk() ? native : wxNullFont);
    }
    if (p.top != nullptr)
    {
        const std::wstring &caption = table->stored_text(p.window);
        if (caption != p.caption)
        {
            p.caption = caption;
            p.top->SetLabel(wx_text(caption));
        }
    }
    if (p.binder)
        p.binder->push();
    if (p.top != nullptr)
    {
        // The window region as the native window's shape: outside it the window is not drawn
        // and takes no pointer (the X shape extension; no compositor needed).
        std::vector<RECT> shape;
        table->window_region(p.window, shape);
        if (shape.size() != p.shape.size() ||
            !std::equal(shape.begin(), shape.end(), p.shape.begin(),
                        [](const RECT &a, const RECT &b) { return std::memcmp(&a, &b, sizeof a) == 0; }))
        {
            wxRegion native;
            for (const RECT &r : shape)
                native.Union(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (auto *shaped = dynamic_cast<wxNonOwnedWindow *>(p.top))
            {
                // The toolkit asks for the shaped style, which only one of its ports needs.
                shaped->SetWindowStyleFlag(shaped->GetWindowStyleFlag() | wxFRAME_SHAPED);
                shaped->SetShape(native);
            }
            p.shape = std::move(shape);
        }
        wx_backend_push_icons(*table, p);
        // A maximised window is one for the window manager too, which then reports the size it gave.
        const bool maximized = (table->style(p.window) & WS_MAXIMIZE) != 0;
        if (auto *frame = dynamic_cast<wxTopLevelWindow *>(p.top);
            frame != nullptr && maximized != p.maximized)
        {
            p.maximized = maximized;
            frame->Maximize(maximized);
        }
        // Opacity needs a compositor; without one the window stays opaque.
        const uint8_t alpha = table->window_alpha(p.window);
        if (alpha != p.alpha)
        {
            p.alpha = alpha;
            if (auto *frame = dynamic_cast<wxTopLevelWindow *>(p.top);
                frame != nullptr && frame->CanSetTransparent())
                frame->SetTransparent(alpha);
            else if (p.top->GetHandle() != nullptr && gdk_screen_is_composited(gdk_screen_get_default()))
                gtk_widget_set_opacity(p.top->GetHandle(), alpha / 255.0);
        }
    }
    --pushing;
}

SIZE wx_backend::least_size(const wchar_t *class_name, platform::HFONT font)
{
    return class_name != nullptr ? wx_least_size(class_name, font) : SIZE{0, 0};
}

bool wx_backend::can_set_transparent(HWND window)
{
    if (m->peer_of(window) == nullptr && m->table != nullptr && !m->table->exists(window))
        return false;
    GdkScreen *screen = gdk_screen_get_default();
    return screen != nullptr && gdk_screen_is_composited(screen);
}

void wx_backend::state::show_picture(wx_backend_peer &p)
{
    if (!p.canvas)
        return;
    ui::CBitmap *picture = ui::window_picture(p.window);
    if (picture == nullptr)
        return;
    // Copied only when something was drawn into it since.
    auto *canvas = static_cast<wx_backend_canvas *>(p.client);
    const ui::picture_version version = ui::window_picture_version(p.window);
    if (version == canvas->version && !canvas->pixels.empty())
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
    canvas->version = ui::window_picture_version(p.window);
    if (canvas->width == size.cx && canvas->height == size.cy &&
        std::equal(rows, rows + count, canvas->pixels.begin()))
        return;
    canvas->pixels.assign(rows, rows + count);
    canvas->width = size.cx;
    canvas->height = size.cy;
    canvas->Refresh(false);
}

void wx_backend::state::push_scroll_bars(wx_backend_peer &p)
{
    if (!p.canvas || p.client == nullptr)
        return;
    const HWND window = p.window;
    const bool shown[2] = {table->scroll_bar_shown(window, SB_HORZ), table->scroll_bar_shown(window, SB_VERT)};
    const wxSize size = p.client->GetClientSize();
    const int across = std::max(table->sys_metric(SM_CXVSCROLL), 1);
    const int high = std::max(table->sys_metric(SM_CYHSCROLL), 1);
    ++pushing;
    for (int bar : {SB_HORZ, SB_VERT})
    {
        wxScrollBar *&native = p.bars[bar];
        if (!shown[bar])
        {
            if (native != nullptr && native->IsShown())
                native->Hide();
            continue;
        }
        if (native == nullptr)
        {
            native = new wxScrollBar(p.client, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     bar == SB_VERT ? wxSB_VERTICAL : wxSB_HORIZONTAL);
            // The user's scrolling goes to the window as the messages of its own bar; the whole
            // thumb position goes with the bar's information, as the message holds 16 bits.
            const unsigned message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
            auto to_core = [this, window, bar, message](unsigned code, int thumb)
            {
                if (pushing > 0 || table == nullptr || !table->exists(window))
                    return;
                ui::SCROLLINFO info;
                info.fMask = SIF_RANGE;
                table->get_scroll_info(window, bar, info);
                const int position = thumb + info.nMin;
                if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
                {
                    ui::SCROLLINFO track;
                    track.fMask = SIF_TRACKPOS;
                    track.nTrackPos = position;
                    table->set_scroll_info(window, bar, track, false);
                }
                post(window, message, MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(std::clamp(position, 0, 0xFFFF))), 0);
            };
            const std::pair<wxEventTypeTag<wxScrollEvent>, unsigned> codes[] = {
                {wxEVT_SCROLL_LINEUP, SB_LINEUP},         {wxEVT_SCROLL_LINEDOWN, SB_LINEDOWN},
                {wxEVT_SCROLL_PAGEUP, SB_PAGEUP},         {wxEVT_SCROLL_PAGEDOWN, SB_PAGEDOWN},
                {wxEVT_SCROLL_TOP, SB_TOP},               {wxEVT_SCROLL_BOTTOM, SB_BOTTOM},
                {wxEVT_SCROLL_THUMBTRACK, SB_THUMBTRACK}, {wxEVT_SCROLL_THUMBRELEASE, SB_THUMBPOSITION},
                {wxEVT_SCROLL_CHANGED, SB_ENDSCROLL}};
            for (const auto &[type, code] : codes)
                native->Bind(type, [to_core, code = code](wxScrollEvent &e) { to_core(code, e.GetPosition()); });
        }
        const wxRect place = bar == SB_VERT ? wxRect(size.x - across, 0, across, size.y - (shown[SB_HORZ] ? high : 0))
                                            : wxRect(0, size.y - high, size.x - (shown[SB_VERT] ? across : 0), high);
        if (native->GetRect() != place)
            native->SetSize(place);
        ui::SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        table->get_scroll_info(window, bar, info);
        const int range = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(info.nMax) - info.nMin + 1, INT32_MAX));
        const int page = std::max(static_cast<int>(info.nPage), 1);
        const int position = info.nPos - info.nMin;
        if (native->GetRange() != range || native->GetThumbSize() != page || native->GetThumbPosition() != position)
            native->SetScrollbar(position, page, range, page);
        if (!native->IsShown())
            native->Show();
    }
    const bool corner = shown[SB_HORZ] && shown[SB_VERT];
    if (corner && p.bar_corner == nullptr)
        p.bar_corner = new wxWindow(p.client, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    if (p.bar_corner != nullptr)
    {
        const ui::COLORREF face = table->sys_color(COLOR_BTNFACE);
        const wxColour colour(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF);
        if (p.bar_corner->GetBackgroundColour() != colour)
            p.bar_corner->SetBackgroundColour(colour);
        const wxRect place(size.x - across, size.y - high, across, high);
        if (corner && p.bar_corner->GetRect() != place)
            p.bar_corner->SetSize(place);
        if (corner != p.bar_corner->IsShown())
            p.bar_corner->Show(corner);
    }
    --pushing;
}

void wx_backend::state::push_focus()
{
    const HWND focus = table->get_focus();
    if (focus == focus_pushed)
        return;
    // A part of a widget (the combo box's edit) has no peer of its own: the widget that holds it
    // takes the focus, or the keys would go nowhere until a click.
    wx_backend_peer *p = peer_of(focus);
    for (HWND up = focus != nullptr ? table->parent(focus) : nullptr; p == nullptr && up != nullptr;
         up = table->parent(up))
        if (wx_backend_peer *holder = peer_of(up); holder != nullptr)
        {
            if (holder->binder && holder->binder->owns_children())
                p = holder;
            break;
        }
    // A window whose peer is not made yet (a dialog shown on the modal loop's first pass) gets
    // the focus on a later pass.
    if (p == nullptr && focus != nullptr)
        return;
    focus_pushed = focus;
    if (p == nullptr || p->client == nullptr || wxWindow::FindFocus() == p->client)
        return;
    ++pushing;
    p->client->SetFocus();
    --pushing;
}

namespace
{
// The input method of a peer: a bound entry's own, else the canvas window's.
GtkInputPurpose wx_backend_input_purpose(const wx_backend_peer &p)
{
    GtkWidget *widget = p.client != nullptr ? p.client->GetHandle() : nullptr;
    if (widget != nullptr && GTK_IS_ENTRY(widget))
        return gtk_entry_get_input_purpose(GTK_ENTRY(widget));
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    if (p.canvas && p.client != nullptr && p.client->m_imContext != nullptr)
        g_object_get(p.client->m_imContext, "input-purpose", &purpose, nullptr);
    return purpose;
}

// A window without an input-method context takes no composed text: the input method (an on-screen
// keyboard, for one) is asked for digits instead.
void wx_backend_apply_input_purpose(ui::window_table &table, wx_backend_peer &p)
{
    const GtkInputPurpose wanted =
        table.input_context(p.window) == nullptr ? GTK_INPUT_PURPOSE_DIGITS : GTK_INPUT_PURPOSE_FREE_FORM;
    // Bound edits take theirs from the model with its style (the controls' binders).
    if (!p.canvas || p.client == nullptr || p.client->m_imContext == nullptr ||
        wx_backend_input_purpose(p) == wanted)
        return;
    g_object_set(p.client->m_imContext, "input-purpose", wanted, nullptr);
}
} // namespace

uint64_t wx_backend::state::change_count(const wx_backend_peer &p) const
{
    uint64_t count = table->change_count(p.window);
    if (p.binder && p.binder->owns_children())
        for (HWND part : table->children(p.window))
            count = std::max(count, table->change_count(part));
    return count;
}

void wx_backend::state::sync()
{
    if (table == nullptr)
        return;
    std::vector<HWND> gone;
    for (auto &[w, p] : peers)
    {
        if (!table->exists(w) || table->is_dead(w) || table->parent(w) != p.parent)
            gone.push_back(w);
        else if (!table->is_visible(w))
        {
            if (!p.keep)
                gone.push_back(w);
            else if (p.top != nullptr && p.top->IsShown())
                p.top->Hide();
        }
    }
    for (HWND w : gone)
        drop_peer(w);
    // Top down, so that a child's parent has its peer first. A window is pushed again only when
    // its change count or its widget's own state moved since its last push; the children of a
    // moved control (a page on a tab control) are placed again, as their offsets go with it.
    std::vector<std::pair<HWND, bool>> next;
    for (HWND w : table->top_level_windows())
        next.emplace_back(w, false);
    while (!next.empty())
    {
        std::vector<std::pair<HWND, bool>> deeper;
        for (const auto &[w, parent_moved] : next)
        {
            if (!table->exists(w) || !table->is_visible(w))
                continue;
            if (peer_of(w) == nullptr)
                make_peer(w);
            wx_backend_peer *p = peer_of(w);
            if (p == nullptr)
                continue;
            // A kept window shown again.
            if (p->top != nullptr && !p->top->IsShown())
                p->top->Show();
            const uint64_t count = change_count(*p);
            const bool moved = parent_moved || count != p->pushed || (p->binder && p->binder->moved());
            if (moved)
            {
                // Taken before the push: what the push itself changes in the core (a frame kept on
                // its screen) comes round once more.
                p->pushed = count;
                place(*p);
                refresh(*p);
                push_scroll_bars(*p);
                wx_backend_apply_input_purpose(*table, *p);
            }
            // The picture's own version says whether anything was drawn since it was copied.
            show_picture(*p);
            if (p->canvas || !p->binder || !p->binder->owns_children())
                for (HWND child : table->children(w))
                    deeper.emplace_back(child, moved && !p->canvas);
        }
        next = std::move(deeper);
    }
    if (const HWND holder = table->get_capture(); holder != nullptr)
        hold_capture(holder);
    push_focus();
}

int wx_backend::state::run_chooser(wxWindow *chooser, int ok_response, const std::function<int()> &show)
{
    wxWindow *outer = open_chooser;
    const int outer_ok = chooser_ok_response;
    open_chooser = chooser;
    chooser_ok_response = ok_response;
    // The toolkit's modal loop runs the chooser; the core's messages still go out from a timer.
    wxTimer ticker;
    bool fitted = false;
    ticker.Bind(
        wxEVT_TIMER,
        [this, chooser, &fitted](wxTimerEvent &)
        {
            // Once shown, within the work area of its monitor: GTK's choosers size themselves
            // larger than small screens.
            GtkWidget *native = chooser != nullptr ? chooser->GetHandle() : nullptr;
            if (!fitted && native != nullptr && GTK_IS_WINDOW(native) && gtk_widget_get_mapped(native))
            {
                fitted = true;
                GdkRectangle area{};
                gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gtk_widget_get_display(native),
                                                                           gtk_widget_get_window(native)),
                                         &area);
                int w = 0, h = 0;
                gtk_window_get_size(GTK_WINDOW(native), &w, &h);
                if (w > area.width * 9 / 10 || h > area.height * 9 / 10)
                {
                    w = std::min(w, area.width * 9 / 10);
                    h = std::min(h, area.height * 9 / 10);
                    gtk_window_resize(GTK_WINDOW(native), w, h);
                    gtk_window_move(GTK_WINDOW(native), area.x + (area.width - w) / 2,
                                    area.y + (area.height - h) / 2);
                }
            }
            if (table == nullptr)
                return;
            table->run_waiting();
            sync();
        });
    ticker.Start(10);
    const int result = show();
    ticker.Stop();
    open_chooser = outer;
    chooser_ok_response = outer_ok;
    return result;
}

wx_backend::wx_backend() : m(std::make_unique<state>(*this)) {}

namespace
{
wx_backend::toolkit_report &wx_backend_report()
{
    static wx_backend::toolkit_report report;
    return report;
}

// The toolkit's checks are for its developers: a user is never shown one, the program's log gets
// it, and the program carries on as the toolkit does after the check.
void wx_backend_failed_check(const wxString &file, int line, const wxString &function,
                             const wxString &condition, const wxString &message)
{
    wxString text = wxString::Format("%s(%d): assert \"%s\" failed", file, line, condition);
    if (!function.empty())
        text += " in " + function + "()";
    if (!message.empty())
        text += ": " + message;
    const std::string utf8 = text.ToStdString(wxConvUTF8);
    if (wx_backend_report())
        wx_backend_report()(utf8);
    else
        std::fprintf(stderr, "%s\n", utf8.c_str());
}
} // namespace

void wx_backend::set_toolkit_report(toolkit_report report)
{
    wx_backend_report() = std::move(report);
}

namespace
{
// A view's GL window lies over its canvas's whole client area, so the canvas hears no expose of
// it: a dialog or a menu that went from over the view left its pixels there until the view
// changed. An expose of a GL window invalidates its core window, whose paint draws the view again.
GdkFilterReturn wx_backend_gl_expose(GdkXEvent *native, GdkEvent *, gpointer data)
{
    const auto *event = static_cast<const XEvent *>(native);
    auto &s = *static_cast<wx_backend::state *>(data);
    if (event->type != Expose || s.table == nullptr)
        return GDK_FILTER_CONTINUE;
    for (const auto &[window, peer] : s.peers)
        if (peer.gl_window != 0 && peer.gl_window == event->xexpose.window)
        {
            if (s.table->exists(window))
                s.table->invalidate(window);
            break;
        }
    return GDK_FILTER_CONTINUE;
}
} // namespace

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
    wxSetAssertHandler(wx_backend_failed_check);
    wxInitAllImageHandlers();
    std::unique_ptr<wx_backend> backend(new wx_backend());
    backend->m->loop = new wxGUIEventLoop();
    wxEventLoopBase::SetActive(backend->m->loop);
    return backend;
}

wx_backend::~wx_backend()
{
    uninstall();
    if (m->gl_expose_filter)
        gdk_window_remove_filter(nullptr, wx_backend_gl_expose, m.get());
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
    table.set_backend(this);
    m->dialogs = wx_make_dialogs(*m);
    m->previous_dialogs = ui::set_common_dialog_service(m->dialogs.get());
    m->clipboard = std::make_unique<wx_clipboard>();
    m->previous_clipboard = platform::set_clipboard_provider(m->clipboard.get());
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
    platform::set_clipboard_provider(m->previous_clipboard);
    ui::set_common_dialog_service(m->previous_dialogs);
    m->clipboard.reset();
    m->dialogs.reset();
    m->cursors.clear();
    m->table->set_backend(nullptr);
    m->table = nullptr;
    m->focus_pushed = nullptr;
}

void wx_backend::wait(int timeout_ms)
{
    m->sync();
    if (m->loop->Pending())
    {
        // What a native event's handlers queued for after it (CallAfter) runs before the next
        // event: a typed character's caret is set once GTK is done with that key, not after
        // the keys that follow.
        while (m->loop->Pending())
        {
            m->loop->Dispatch();
            wxTheApp->ProcessPendingEvents();
        }
    }
    else if (timeout_ms != 0)
        // Without a deadline the wait still ends now and then, so the peers follow the core's
        // windows even when nothing comes.
        m->loop->DispatchTimeout(
            static_cast<unsigned long>(timeout_ms < 0 ? 250 : std::min(timeout_ms, 250)));
    // Objects whose deletion the toolkit put off.
    wxTheApp->ProcessIdle();
    m->sync();
}

void wx_backend::wake()
{
    // Safe from any thread: it wakes the GLib main context the loop waits in.
    wxWakeUpIdle();
}

void wx_backend::window_destroyed(HWND window)
{
    // Hidden at once; the peer itself goes at the next pass, outside any handler of its widgets.
    wx_backend_peer *p = m->peer_of(window);
    if (p == nullptr || p->top == nullptr || !p->top->IsShown())
        return;
    ++m->pushing;
    p->top->Hide();
    --m->pushing;
    gdk_display_flush(gdk_display_get_default());
}

void wx_backend::capture_changed(HWND window)
{
    // The previous holder lets go first: its grab must not outlive the capture.
    for (auto &[w, p] : m->peers)
        if (w != window && p.client != nullptr && (p.grabbed || p.client->HasCapture()))
        {
            if (p.grabbed)
                gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
            p.grabbed = false;
            if (p.client->HasCapture())
                p.client->ReleaseMouse();
        }
    if (window != nullptr)
        m->hold_capture(window);
}

void wx_backend::state::hold_capture(HWND window)
{
    wx_backend_peer *p = peer_of(window);
    if (p == nullptr || p->client == nullptr)
        return;
    // A popup that takes keys holds pointer and keyboard; tooltips take nothing.
    const HWND top = table->root(window);
    wx_backend_peer *root = peer_of(top);
    const bool popup = root != nullptr && root->top != nullptr &&
                       dynamic_cast<wxPopupWindow *>(root->top) != nullptr &&
                       table->class_name(top) != ui::TOOLTIPS_CLASS;
    if (!popup)
    {
        // Taken while a button is held, the toolkit's own capture follows the drag wherever it
        // goes. Without one (a map tool that keeps the capture between its clicks, or once the
        // drag's button is up) the grab leaves the program's other windows their pointer: the
        // menu bar and the toolbars still take their clicks, and only the pointer outside the
        // program comes to the holder. A press elsewhere then changes nothing: it is theirs.
        if (p->grabbed)
            return;
        if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        {
            if (!p->client->HasCapture())
                p->client->CaptureMouse();
            return;
        }
        if (p->client->HasCapture())
            p->client->ReleaseMouse();
        GdkWindow *native = p->client->GTKGetDrawingWindow();
        if (native == nullptr)
            native = gtk_widget_get_window(p->client->GetHandle());
        if (native == nullptr || !gdk_window_is_viewable(native) ||
            gdk_seat_grab(gdk_display_get_default_seat(gdk_display_get_default()), native,
                          GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr,
                          nullptr) != GDK_GRAB_SUCCESS)
            return;
        p->grabbed = true;
        // A grab that goes elsewhere (a menu that opens, the window hidden) ends the core's
        // capture with WM_CAPTURECHANGED, as the toolkit's own capture does when it is lost.
        GtkWidget *widget = p->client->GetHandle();
        const auto broken = +[](GtkWidget *w, GdkEvent *, gpointer data) -> gboolean
        {
            auto *self = static_cast<wx_backend::state *>(data);
            for (auto &[hwnd, peer] : self->peers)
                if (peer.client != nullptr && peer.client->GetHandle() == w && peer.grabbed)
                {
                    peer.grabbed = false;
                    if (self->table != nullptr && self->table->get_capture() == hwnd)
                        self->table->release_capture();
                    break;
                }
            return FALSE;
        };
        if (g_signal_handler_find(widget, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0,
                                  0, nullptr, reinterpret_cast<gpointer>(broken), this) == 0)
            g_signal_connect(widget, "grab-broken-event", G_CALLBACK(broken), this);
        return;
    }
    if (p->grabbed)
        return;
    // The native window must be on the screen to take the grab; a capture set before its popup
    // was shown (a popup panel takes it in its initialisation) comes at a later pass. The grab is
    // the popup's alone: every click and key, also those over the program's other windows, comes
    // to it, so that a click outside or Escape can close it. The toolkit's own capture would be
    // broken by this grab and take the core's capture with it, so it is not taken too.
    GdkWindow *native = p->client->GTKGetDrawingWindow();
    if (native == nullptr)
        native = gtk_widget_get_window(p->client->GetHandle());
    if (native == nullptr || !gdk_window_is_viewable(native))
        return;
    if (gdk_seat_grab(gdk_display_get_default_seat(gdk_display_get_default()), native,
                      GDK_SEAT_CAPABILITY_ALL, FALSE, nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS)
        p->grabbed = true;
}

namespace
{
std::unique_ptr<wxCursor> wx_backend_make_cursor(const ui::cursor_picture &picture)
{
    wxImage image(picture.width, picture.height);
    image.InitAlpha();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const uint32_t argb = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            image.SetRGB(x, y, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            image.SetAlpha(x, y, static_cast<unsigned char>(argb >> 24));
        }
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, picture.hot_x);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, picture.hot_y);
    return std::make_unique<wxCursor>(image);
}
} // namespace

bool wx_backend::set_module_cursor(HWND window, HMODULE module, int resource_id)
{
    if (m->table == nullptr || resource_id <= 0 || resource_id > 0xFFFF)
        return false;
    // Kept apart from the numbered cursors of the same module.
    const auto key = std::make_pair(module, resource_id + 0x10000);
    auto found = m->cursors.find(key);
    if (found == m->cursors.end())
    {
        const unsigned char *bytes = nullptr;
        size_t size = 0;
        if (!find_binary_resource(module, resource_key{nullptr, 12},
                                  resource_key{nullptr, static_cast<uint16_t>(resource_id)}, &bytes, &size) ||
            size < 22)
            return false;
        // A CUR file: the first entry's hot spot and picture make a cursor resource's form.
        const uint32_t length =
            bytes[14] | (bytes[15] << 8) | (bytes[16] << 16) | (uint32_t(bytes[17]) << 24);
        const uint32_t offset =
            bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | (uint32_t(bytes[21]) << 24);
        if (offset > size || length > size - offset)
            return false;
        std::vector<unsigned char> resource = {bytes[10], bytes[11], bytes[12], bytes[13]};
        resource.insert(resource.end(), bytes + offset, bytes + offset + length);
        ui::cursor_picture picture;
        if (!ui::decode_cursor(resource.data(), resource.size(), picture))
            return false;
        std::unique_ptr<wxCursor> made = wx_backend_make_cursor(picture);
        if (!made->IsOk())
            return false;
        found = m->cursors.emplace(key, std::move(made)).first;
    }
    wx_backend_peer *p = window != nullptr ? m->peer_of(window) : nullptr;
    if (p == nullptr)
        return true;
    p->client->SetCursor(*found->second);
    gdk_display_flush(gdk_display_get_default());
    return true;
}

bool wx_backend::set_cursor(HWND window, int resource_id)
{
    if (m->table == nullptr)
        return false;
    const HINSTANCE module = window != nullptr ? m->table->module(window) : nullptr;
    const auto key = std::make_pair(module, resource_id);
    auto found = m->cursors.find(key);
    if (found == m->cursors.end())
    {
        std::unique_ptr<wxCursor> made;
        const unsigned char *bytes = nullptr;
        size_t size = 0;
        const resource_key type{nullptr, wx_backend_rt_cursor};
        const resource_key name{nullptr, static_cast<uint16_t>(resource_id)};
        ui::cursor_picture picture;
        if (resource_id > 0 && resource_id <= 0xFFFF &&
            (find_binary_resource(module, type, name, &bytes, &size) ||
             find_binary_resource(nullptr, type, name, &bytes, &size)) &&
            ui::decode_cursor(bytes, size, picture))
            made = wx_backend_make_cursor(picture);
        else if (const wxStockCursor stock = wx_backend_stock_cursor(resource_id); stock != wxCURSOR_NONE)
            made = std::make_unique<wxCursor>(stock);
        if (!made || !made->IsOk())
            return false;
        found = m->cursors.emplace(key, std::move(made)).first;
    }
    // The window under the pointer shows it, with its top-level window's client area.
    wx_backend_peer *p = window != nullptr ? m->peer_of(window) : nullptr;
    if (p == nullptr)
        return true;
    p->client->SetCursor(*found->second);
    gdk_display_flush(gdk_display_get_default());
    return true;
}

void wx_backend::raise(HWND window)
{
    wx_backend_peer *p = m->peer_of(window);
    if (p == nullptr || p->top == nullptr)
        return;
    p->top->Raise();
    p->client->SetFocus();
}

void *wx_backend::native_display()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

unsigned long wx_backend::native_window(HWND window)
{
    wx_backend_peer *p = m->peer_of(window);
    if (p == nullptr || p->client == nullptr)
        return 0;
    GtkWidget *widget = p->client->GetHandle();
    // A widget not shown yet has no GDK window until it is realized.
    if (widget != nullptr && gtk_widget_get_window(widget) == nullptr)
        gtk_widget_realize(widget);
    GdkWindow *native = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (native == nullptr || !gdk_window_ensure_native(native))
        return 0;
    return gdk_x11_window_get_xid(native);
}

unsigned long wx_backend::native_gl_window(HWND window, unsigned long visual_id)
{
    // A view binds its GL surface when its window is made, before the core shows it: its native
    // form (and its ancestors') is made now and kept, hidden until the core shows the window.
    m->kept_peer(window);
    wx_backend_peer *p = m->peer_of(window);
    const unsigned long host = native_window(window);
    if (p == nullptr || host == 0)
        return 0;
    if (p->gl_window != 0)
        return p->gl_window;
    Display *d = static_cast<Display *>(native_display());
    XVisualInfo wanted{};
    wanted.visualid = visual_id;
    int found = 0;
    XVisualInfo *visual = visual_id != 0 ? XGetVisualInfo(d, VisualIDMask, &wanted, &found) : nullptr;
    if (visual == nullptr)
        return host;
    // A child of the GL format's visual over the whole client area. It selects no input, so the
    // pointer's events go on to the canvas and become the core's messages as for any window.
    const Window root = RootWindow(d, visual->screen);
    XSetWindowAttributes a{};
    a.colormap = XCreateColormap(d, root, visual->visual, AllocNone);
    a.border_pixel = 0;
    a.background_pixmap = None;
    const wxSize size = p->client->GetClientSize();
    const Window child = XCreateWindow(
        d, host, 0, 0, static_cast<unsigned>(std::max(size.x, 1)), static_cast<unsigned>(std::max(size.y, 1)),
        0, visual->depth, InputOutput, visual->visual, CWColormap | CWBorderPixel | CWBackPixmap, &a);
    XFree(visual);
    if (child == 0)
        return host;
    // Its exposes only: its input stays the canvas's.
    XSelectInput(d, child, ExposureMask);
    if (!m->gl_expose_filter)
    {
        gdk_window_add_filter(nullptr, wx_backend_gl_expose, m.get());
        m->gl_expose_filter = true;
    }
    XMapWindow(d, child);
    XSync(d, False);
    p->gl_window = child;
    return child;
}

bool wx_backend::work_area(const RECT &near, RECT &area)
{
    const unsigned count = wxDisplay::GetCount();
    if (count == 0)
        return false;
    const wxPoint centre((near.left + near.right) / 2, (near.top + near.bottom) / 2);
    int index = wxDisplay::GetFromPoint(centre);
    if (index == wxNOT_FOUND)
    {
        // The monitor nearest the point: the least distance to its rectangle.
        long best = -1;
        for (unsigned i = 0; i < count; ++i)
        {
            const wxRect g = wxDisplay(i).GetGeometry();
            const long dx =
                std::max({0L, static_cast<long>(g.x - centre.x), static_cast<long>(centre.x - g.GetRight())});
            const long dy = std::max(
                {0L, static_cast<long>(g.y - centre.y), static_cast<long>(centre.y - g.GetBottom())});
            if (best < 0 || dx * dx + dy * dy < best)
            {
                best = dx * dx + dy * dy;
                index = static_cast<int>(i);
            }
        }
    }
    const wxRect client = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    area = RECT{client.x, client.y, client.x + client.width, client.y + client.height};
    return true;
}

int wx_backend::screen_dpi()
{
    // As the X11 backend: 96 unless the X resources' Xft.dpi says otherwise.
    int dpi = 96;
    Display *d = static_cast<Display *>(native_display());
    XrmInitialize();
    if (const char *resources = d != nullptr ? XResourceManagerString(d) : nullptr)
        if (XrmDatabase db = XrmGetStringDatabase(resources))
        {
            char *type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) == True && value.addr != nullptr)
            {
                const int given = static_cast<int>(std::strtod(value.addr, nullptr) + 0.5);
                if (given > 0)
                    dpi = given;
            }
            XrmDestroyDatabase(db);
        }
    return dpi;
}

bool wx_backend::digits_only(HWND window) const
{
    const auto it = m->peers.find(window);
    return it != m->peers.end() && wx_backend_input_purpose(it->second) == GTK_INPUT_PURPOSE_DIGITS;
}

bool wx_backend::has_peer(HWND window) const
{
    return m->peers.find(window) != m->peers.end();
}

void wx_backend::decoration_changed(HWND window)
{
    if (wx_backend_peer *p = m->peer_of(window))
    {
        p->placed = RECT{0, 0, -1, -1};
        p->pushed = 0;
    }
    wake();
}

void *wx_backend::native_widget(HWND window) const
{
    const auto it = m->peers.find(window);
    return it == m->peers.end() ? nullptr : static_cast<void *>(it->second.client);
}

bool wx_backend::close_chooser(bool ok)
{
    return m->close_chooser(ok);
}

int wx_backend::run_toolkit_dialog(HWND owner, void *dialog, const std::function<int()> &show)
{
    auto *widget = static_cast<GtkWidget *>(dialog);
    if (wxWindow *frame = m->owner_widget(owner); frame != nullptr && widget != nullptr && GTK_IS_WINDOW(widget))
        if (GtkWidget *native = frame->GetHandle(); native != nullptr && GTK_IS_WINDOW(native))
            gtk_window_set_transient_for(GTK_WINDOW(widget), GTK_WINDOW(native));
    return m->run_chooser(nullptr, 0, show);
}

bool wx_backend::state::close_chooser(bool ok)
{
    if (open_chooser == nullptr)
        return false;
    GtkWidget *widget = open_chooser->GetHandle();
    if (widget == nullptr || !GTK_IS_DIALOG(widget))
        return false;
    gtk_dialog_response(GTK_DIALOG(widget), ok ? chooser_ok_response : GTK_RESPONSE_CANCEL);
    return true;
}
} // namespace platform::ui_wx
