// The native backend of the user-interface core on wxWidgets with GTK 3 on an X server: shown core
// windows get native peers, native input becomes the core's queued messages, and each window's
// picture (the Cairo surface the core's drawing contexts paint) is shown in its peer as it is, so
// pictures on screen are the pictures the headless tests read.
//
// The loop stays the core's: the backend answers the core's wait hook by dispatching pending
// native events (waiting a short while for one), so modal loops, idle processing and WM_QUIT
// behave as without a display. The toolkit's own loop never runs. Geometry is the core's: peers
// are placed at the core's rectangles. No toolkit type appears here, so code above the core never
// sees one.
#pragma once

#include <platform/ui/window_table.h>

#include <memory>

namespace platform::ui_wx
{
class wx_backend final
{
public:
    // Starts GTK on X (one device pixel per pixel) and the toolkit without its loop; null when no
    // X display answers. One backend per process: the toolkit cannot start twice.
    static std::unique_ptr<wx_backend> start();
    ~wx_backend();
    wx_backend(const wx_backend &) = delete;
    wx_backend &operator=(const wx_backend &) = delete;

    // Serves the table: its loops wait through the backend, its visible windows get peers.
    // Uninstalling drops the peers and puts back the wait hook that was there.
    void install(ui::window_table &table);
    void uninstall();

    // One pass: peers follow the core's windows (made, placed, dropped), native events are
    // dispatched (waiting up to timeout_ms for one when none is pending) and queued as messages,
    // and pictures that changed are shown.
    void pump(int timeout_ms);

    // The X display and the X window of a window's peer (0 without one).
    void *native_display() const;
    unsigned long native_window(HWND window) const;
    bool has_peer(HWND window) const;
    // Whether the peer's input method is asked for digits, as it is while the core window's
    // input-method context is detached.
    bool digits_only(HWND window) const;

    // What the backend keeps (its peers, the table, the native loop); only its source defines it.
    struct state;

private:
    wx_backend();
    std::unique_ptr<state> m;
};
} // namespace platform::ui_wx
