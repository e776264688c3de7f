// The native backend of the user-interface core on wxWidgets with GTK 3 on an X server: shown core
// windows get native peers, native input becomes the core's queued messages, standard controls
// become native widgets bound to the core's control models, and the pictures of the windows the
// core draws (the Cairo surfaces its drawing contexts paint) are shown as they are, so pictures on
// screen are the pictures the headless tests read. It also gives the core the native choosers
// (file, folder, colour), the system clipboard, monitor work areas, the screen's DPI, cursors from
// the modules' cursor resources and the X windows GL surfaces draw into.
//
// The loop stays the core's: the backend is the core's ui_backend, asked to wait where the core's
// loops would wait, so modal loops, DoEvents, idle processing and WM_QUIT behave as without a
// display. The toolkit's own loop runs only inside the choosers, and the core's timers and posted
// messages still go out meanwhile. Geometry is the core's: peers are placed at the core's
// rectangles, and moves and sizes made by the window manager come back as the core's WM_MOVE and
// WM_SIZE. No toolkit type appears here, so code above the core never sees one.
#pragma once

#include <platform/ui/menus.h>
#include <platform/ui/message_box.h>
#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::ui_wx
{
class wx_backend final : public ui::ui_backend
{
public:
    // Starts GTK on X (one device pixel per pixel) and the toolkit without its loop; null when no
    // X display answers. One backend per process: the toolkit cannot start twice.
    static std::unique_ptr<wx_backend> start();
    // Where the toolkit's failed checks go (one line of UTF-8 each, "file(line): ..."): they are
    // never shown to the user as a dialog. Until a report is set they go to standard error; an
    // empty function sets that again.
    using toolkit_report = std::function<void(const std::string &line)>;
    static void set_toolkit_report(toolkit_report report);
    ~wx_backend() override;
    wx_backend(const wx_backend &) = delete;
    wx_backend &operator=(const wx_backend &) = delete;

    // Serves the table on the calling thread: its loops wait through the backend, its visible
    // windows get peers, and the common dialogs and the clipboard are the native ones. Uninstalling
    // drops the peers and gives the table back its headless services.
    void install(ui::window_table &table);
    void uninstall();

    // The system's message box (a GTK message dialog with the type's buttons and icon, modal
    // over its owner's frame) and the answer of the core's popup menus (a native popup at the
    // point, its choice as TrackPopupMenu returns it). The program installs them; they serve
    // while the backend lives and is installed.
    std::unique_ptr<ui::message_box_service> make_message_box();
    ui::popup_menu_answer make_popup_menu_answer();

    // One pass as the core's wait makes it: peers follow the core's windows (made, placed, brought
    // to the models' state, dropped), native events are dispatched (waiting up to timeout_ms for
    // one when none is pending) and queued as messages, and pictures that changed are shown.
    void pump(int timeout_ms) { wait(timeout_ms); }

    // ui::ui_backend
    void wait(int timeout_ms) override;
    void wake() override;
    void window_destroyed(HWND window) override;
    void capture_changed(HWND window) override;
    bool set_cursor(HWND window, int resource_id) override;
    bool set_module_cursor(HWND window, HMODULE module, int resource_id) override;
    void raise(HWND window) override;
    bool can_set_transparent(HWND window) override;
    void *native_display() override;
    unsigned long native_window(HWND window) override;
    unsigned long native_gl_window(HWND window, unsigned long visual_id) override;
    bool work_area(const RECT &near, RECT &area) override;
    int screen_dpi() override;
    bool key_toggled(int virtual_key) override;
    SIZE least_size(const wchar_t *class_name, platform::HFONT font) override;
    std::unique_ptr<ui::browser_view> create_browser_view(HWND window, ui::browser_view_events *events) override;

    bool has_peer(HWND window) const;
    // Whether the peer's input method is asked for digits, as it is while the core window's
    // input-method context is detached.
    bool digits_only(HWND window) const;
    // The toolkit widget of a window's peer (a wxWindow *; for tests), null without one.
    void *native_widget(HWND window) const;
    // The decoration of a window's native frame changed (a menu bar came or went): the next pass
    // places the frame again, so that its client area is where the core has the window.
    void decoration_changed(HWND window);
    // Closes the chooser now open as the user would, with OK or cancel; false when none is open.
    bool close_chooser(bool ok);
    // Runs a toolkit dialog of a caller's own (a GtkWindow *) as the choosers run: transient for
    // the frame of `owner` when it has one, and the core's timers, posted messages and paints go
    // on while `show` holds the toolkit's modal loop, so the windows below it are drawn again.
    // The answer is what `show` returns.
    int run_toolkit_dialog(HWND owner, void *dialog, const std::function<int()> &show);

    // What the backend keeps (its peers, the table, the native loop); only its sources define it.
    struct state;

private:
    wx_backend();
    std::unique_ptr<state> m;
};
} // namespace platform::ui_wx
