// What the backend's sources share: the peers of the core's windows, the binders of native
// widgets to the control models, and the state of the backend.
#pragma once

#include <platform/clipboard.h>
#include <platform/ui/common_dialogs.h>
#include <platform/ui/window_table.h>
#include <platform/ui_wx/wx_backend.h>

#include <wx/evtloop.h>
#include <wx/font.h>
#include <wx/scrolbar.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::ui_wx
{
struct wx_backend_peer;

// A native widget bound to a control model: the model is the truth. push() brings the widget to
// the model's state with setters that raise no events (or under the backend's guard); the
// widget's own events change the model first, and the model sends the notifications.
class wx_binder
{
public:
    virtual ~wx_binder() = default;
    virtual void push() = 0;
    // The widget's size for the core's: the core's, unless the toolkit cannot draw the widget that
    // small (the combo box's rectangle holds its dropped list; GTK's spin buttons and notebooks
    // have a least size).
    virtual wxSize fitted(const wxSize &core) const { return core; }
    // Whether the control's child windows are part of the widget (the combo box's edit) and get
    // no peers of their own.
    virtual bool owns_children() const { return false; }
    // Whether the widget's own state that the push follows moved since the last push (the rows a
    // list shows after the user scrolled it), though the core changed nothing.
    virtual bool moved() const { return false; }
    wxWindow *widget = nullptr;
};

// A core window's native form: a top-level peer (frame or popup) holds the window's client area;
// a child is a widget inside its parent's client area.
struct wx_backend_peer
{
    HWND window = nullptr;
    HWND parent = nullptr;
    wxWindow *top = nullptr;
    // The client area: a canvas showing the core's picture, or the bound native widget.
    wxWindow *client = nullptr;
    bool canvas = false;
    std::unique_ptr<wx_binder> binder;
    RECT placed{0, 0, -1, -1};
    // The window's change count (with its parts' for a widget that holds them) at the last push:
    // while it stays, the peer shows what the core has and the pass leaves it alone.
    uint64_t pushed = 0;
    // From the core's rectangle to the widget's: the positions of controls between the window and
    // the canvas that holds it.
    wxPoint offset;
    bool enabled = true;
    HFONT font = nullptr;
    std::wstring caption;
    // The X child window of GL surfaces on this window (0: none yet).
    unsigned long gl_window = 0;
    bool grabbed = false;
    // A browser view lives in it (or in a child): the native window stays, hidden, while the
    // core's window is invisible, so the page loads and lays out before it is shown.
    bool keep = false;
    // The window region and opacity last given to the native window.
    std::vector<RECT> shape;
    uint8_t alpha = 255;
    // The core's small and big icons last given to the native window.
    void *icons[2] = {nullptr, nullptr};
    bool maximized = false;
    // A canvas's native scroll bars (SB_HORZ, SB_VERT) for the core's bars of a window with
    // WS_HSCROLL or WS_VSCROLL: children of the canvas at its bottom and right edges.
    wxScrollBar *bars[2] = {nullptr, nullptr};
    // The corner between the two bars, in the face colour as the platform fills it.
    wxWindow *bar_corner = nullptr;
};

struct wx_backend::state
{
    wx_backend &self;
    ui::window_table *table = nullptr;
    wxGUIEventLoop *loop = nullptr;
    std::map<HWND, wx_backend_peer> peers;
    unsigned buttons = 0;
    // Above zero while the backend itself changes widgets: their events are not the user's.
    int pushing = 0;
    bool placing = false;
    HWND focus_pushed = nullptr;
    HWND tracked_leave = nullptr;
    std::map<std::pair<HINSTANCE, int>, std::unique_ptr<class wxCursor>> cursors;
    ui::common_dialog_service *previous_dialogs = nullptr;
    platform::clipboard_provider *previous_clipboard = nullptr;
    std::unique_ptr<ui::common_dialog_service> dialogs;
    std::unique_ptr<class wx_clipboard> clipboard;
    // The chooser now open and the response that closes it with OK.
    wxWindow *open_chooser = nullptr;
    int chooser_ok_response = 0;
    // The event filter that turns exposes of the views' GL windows into paints is installed.
    bool gl_expose_filter = false;

    explicit state(wx_backend &owner) : self(owner) {}

    void post(HWND window, unsigned message, WPARAM w, LPARAM l)
    {
        if (table != nullptr && table->exists(window))
            table->post(window, message, w, l);
    }

    void sync();
    // The change count that tells whether the peer must be pushed again: the window's, and for a
    // widget that holds its child windows (the combo box's edit) the latest of theirs too.
    uint64_t change_count(const wx_backend_peer &p) const;
    // The capture holder's native pointer capture, and, for a popup that takes keys, the grab of
    // pointer and keyboard; again on later passes while its popup is not yet on the screen.
    void hold_capture(HWND window);
    void make_peer(HWND window);
    // The peer of the window, made (with its parents') when missing, also for an invisible
    // window, and kept from then on; null when the window cannot have one.
    wx_backend_peer *kept_peer(HWND window);
    void drop_peer(HWND window);
    void place(wx_backend_peer &p);
    void refresh(wx_backend_peer &p);
    void show_picture(wx_backend_peer &p);
    void push_scroll_bars(wx_backend_peer &p);
    void push_focus();
    // Native focus came to the window's widget (clicked: by a press of the user's).
    void focus_in(HWND window, bool clicked = false);
    void focus_out(HWND window, wxWindow *to);
    // Where a key that came to the window's widget goes: the core's focus when that is in a popup
    // the window's frame owns (a drop-down list takes no keyboard focus of its own, so its keys
    // come to the owner's frame), else the window itself.
    HWND key_target(HWND window) const;
    // The native peer that holds the window, or null.
    wx_backend_peer *peer_of(HWND window);
    wx_backend_peer *host_of(HWND window, wxPoint &offset);
    wxWindow *owner_widget(HWND owner);
    // The core's loop inside the toolkit's modal loop of a chooser: timers and posted messages
    // still go out while it is open.
    int run_chooser(wxWindow *chooser, int ok_response, const std::function<int()> &show);
    // Closes the open chooser as the user would; false when none is open.
    bool close_chooser(bool ok);
};

// The binder of a standard control's window; null for windows shown as canvases.
std::unique_ptr<wx_binder> wx_make_binder(wx_backend::state &s, HWND window, wxWindow *parent,
                                          const wxRect &at);
// The least size of the native widget of a standard control class with the font (zero where the
// core's sizes hold): the tab strip's height, the up-down widget with both arrows.
SIZE wx_least_size(const std::wstring &class_name, HFONT font);
// The toolkit font of a core font handle (the face through the face table, at pixel height).
wxFont wx_font_of(HFONT font);
wxString wx_text(const std::wstring &text);
std::wstring wx_wide(const wxString &text);
// A toolkit label as it reads: the mnemonic's underline marker gone, also a bracketed one
// ("(_Y)").
std::string wx_without_mnemonic(const std::string &label);
// Keys that the core's dialogs handle (Tab, Enter, Escape) go to the core as key messages.
bool wx_forward_dialog_key(wx_backend::state &s, HWND window, int raw_key, bool down);

std::unique_ptr<ui::common_dialog_service> wx_make_dialogs(wx_backend::state &s);
// The system clipboard through the toolkit: Unicode text, and named formats ("PNG" as image/png).
// What is put while open goes on the clipboard at close, as one set of formats.
class wx_clipboard final : public platform::clipboard_provider
{
public:
    bool open(HWND owner) override;
    void close() override;
    bool empty() override;
    bool set_data(unsigned format, const void *bytes, size_t size) override;
    bool get_data(unsigned format, const void **bytes, size_t *size) override;
    unsigned register_format(const wchar_t *name) override;

private:
    bool m_open = false;
    bool m_emptied = false;
    std::map<unsigned, std::vector<unsigned char>> m_put;
    std::map<unsigned, std::vector<unsigned char>> m_read;
    std::map<std::wstring, unsigned> m_names;
};
} // namespace platform::ui_wx
